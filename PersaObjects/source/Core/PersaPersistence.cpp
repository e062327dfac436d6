/*
 * Holds the process-wide state of the persistence layer (registered classes, class model, default
 * connector, picture classes) and the lookups that work on it. PersaPersistenceStartup fills that
 * state and loads the model resource, and PersaPersistenceShutdown empties it. In between, names
 * are resolved to classes through the class registry and to metadata through the design project or
 * the model. The remaining functions map attribute types to data types and field types, recognise
 * picture formats and walk attribute paths. The state has no locking, and its lists and model are
 * built on first use, so a call made after shutdown builds them again, empty.
 */
#include "PersaPersistence.h"

#include "Component.h"
#include "Graphics.h"
#include "PersaObjectReference.h"
#include "PersaAttribute.h"
#include "PersaCode.h"
#include "PersaComplex.h"
#include "PersaConnector.h"
#include "PersaStandardValidators.h"
#include "PersaValidation.h"
#include "Reflection.h"
#include "Streams.h"
#include "Strings.h"

#include <array>
#include <memory>

namespace {

const QString PersaObjectClassName = QStringLiteral("TPersaObject");
const QString ModelResourceName = QStringLiteral("PersaObjects.Model");

// The lists and the model are owned here. The class infos and the default connector are plain
// pointers that are never freed from here.
struct PersistenceState {
    std::unique_ptr<QList<const TClassInfo*>> registeredClasses;
    std::unique_ptr<QList<const TClassInfo*>> connectorClasses;
    std::unique_ptr<TPersaModel> model;
    TComponent* defaultConnector = nullptr;
    // Indexed by the code that PersaGraphicFormat returns, so the two must change together. An
    // entry left null means that no class loads that format.
    std::array<const TClassInfo*, 10> graphicClasses{};
};

PersistenceState& state()
{
    // A local static is built on first use, so classes can be registered from the static
    // initialisers of other units, whatever their order.
    static PersistenceState s;
    return s;
}

QList<const TClassInfo*>& registeredClasses()
{
    auto& list = state().registeredClasses;
    if (!list)
        list = std::make_unique<QList<const TClassInfo*>>();
    return *list;
}

} // namespace

const TClassInfo& TPersaObjectList::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectList>("TPersaObjectList").Parent<TObjectList>().Factory());
    return info;
}

TPersaObjectList::~TPersaObjectList()
{
    // Emptied here, while Notify is still this class's own.
    Clear();
}

void TPersaObjectList::Notify(void* item, TListNotification action)
{
    if (OwnsObjects() && action == TListNotification::lnDeleted) {
        // The base class would free the item itself on lnDeleted, a second time, so this branch
        // goes past it straight to TList::Notify. Other actions, and lists that don't own their
        // objects, take the base path below.
        TPersaObject::Free(static_cast<TPersaObject*>(item));
        TList::Notify(item, action);
        return;
    }
    TObjectList::Notify(item, action);
}

// Tries the typed attribute classes in turn so that the variant takes the type of the value; a
// class not listed falls back to its own Value(). A null attribute gives an empty variant.
Variant PersaAttributeToVariant(TPersaAttribute* attribute)
{
    if (!attribute)
        return Variant();
    if (auto* text = dynamic_cast<TPersaString*>(attribute))
        return Variant(text->GetValue());
    if (auto* integer = dynamic_cast<TPersaInteger*>(attribute))
        return Variant(integer->GetValue());
    if (auto* floating = dynamic_cast<TPersaFloat*>(attribute))
        return Variant(floating->GetValue());
    if (auto* money = dynamic_cast<TPersaCurrency*>(attribute))
        return Variant(money->GetValue());
    if (auto* boolean = dynamic_cast<TPersaBoolean*>(attribute))
        return Variant(boolean->GetValue());
    if (auto* dateTime = dynamic_cast<TPersaCustomDateTime*>(attribute))
        return Variant::FromDateTime(dateTime->GetValue());
    return attribute->Value();
}

QString PersaClassNamePrefix()
{
    return QStringLiteral("T");
}

// Enters the class both in the general registry, which PersaFindClass searches by name, and in the
// list behind PersaGetRegisteredClasses. Registering the same class again leaves a single entry in
// the list.
void PersaRegisterClass(const TClassInfo& aClass)
{
    RegisterClass(aClass);
    QList<const TClassInfo*>& list = registeredClasses();
    if (!list.contains(&aClass))
        list.append(&aClass);
}

void PersaRegisterClasses(std::initializer_list<const TClassInfo*> classes)
{
    for (const TClassInfo* aClass : classes)
        if (aClass)
            PersaRegisterClass(*aClass);
}

const TClassInfo* PersaFindClass(const QString& className)
{
    // The general registry also holds classes that aren't persistent, such as the metadata classes
    // registered at start-up; those count as not found here.
    const TClassInfo* found = FindClass(className);
    return found && found->InheritsFrom(PersaObjectClassName) ? found : nullptr;
}

const TClassInfo& PersaGetClass(const QString& className)
{
    const TClassInfo* found = PersaFindClass(className);
    if (!found)
        throw EPersaError(QStringLiteral("Classe %s non registrata"), {className});
    return *found;
}

// Appends to `list` without clearing it. A null `aClass` selects the descendants of TPersaObject.
// Classes registered with RegisterClass alone, as TPersaObject is at start-up, don't appear.
void PersaGetRegisteredClasses(QList<const TClassInfo*>* list, const TClassInfo* aClass)
{
    if (!list)
        return;
    for (const TClassInfo* registered : registeredClasses())
        if (aClass ? registered->InheritsFrom(*aClass) : registered->InheritsFrom(PersaObjectClassName))
            list->append(registered);
}

QString PersaAddClassPrefix(const QString& name)
{
    return PersaClassNamePrefix() + name;
}

QString PersaRemoveClassPrefix(const QString& name)
{
    const QString prefix = PersaClassNamePrefix();
    // The comparison ignores case and only one prefix is removed: "TOrder" and "torder" become
    // "Order" and "order", while "Order" stays as it is.
    if (name.size() >= prefix.size() && SameText(name.left(prefix.size()), prefix))
        return name.mid(prefix.size());
    return name;
}

TPersaModel* PersaModel()
{
    auto& model = state().model;
    if (!model)
        model = std::make_unique<TPersaModel>();
    return model.get();
}

TPersaClassMetadata* PersaFindClassMetadata(const QString& name)
{
    // A design environment's source project answers first, and alone.
    if (TPersaCodeProject* project = PersaCodeDesignProject())
        return project->FindClassMetadata(name);
    return PersaModel()->ClassMetadatas()->Find(name);
}

TPersaClassMetadata* PersaGetClassMetadata(const QString& name)
{
    TPersaClassMetadata* found = PersaFindClassMetadata(name);
    if (!found)
        throw EPersaError(QStringLiteral("Classe %s non registrata"), {name});
    return found;
}

// Merges the storage maps of the stored classes by map name: if two classes each have a map named
// "Items", the result has one "Items" map with the attributes of both, added through AddUnique. A
// null argument means the global model. The caller owns the result.
TPersaAttributeMaps* PersaCreateStorageMaps(TPersaClassMetadatas* classMetadatas)
{
    if (!classMetadatas)
        classMetadatas = PersaModel()->ClassMetadatas();
    auto result = std::make_unique<TPersaAttributeMaps>();
    for (int i = 0; i < classMetadatas->Count(); ++i) {
        TPersaClassMetadata* classMetadata = classMetadatas->Items(i);
        if (!classMetadata->IsStored())
            continue;
        TPersaAttributeMaps* maps = classMetadata->StorageMaps();
        for (int m = 0; m < maps->Count(); ++m) {
            TPersaAttributeMap* source = maps->Items(m);
            TPersaAttributeMap* target = result->EnsureMap(source->Name());
            for (int a = 0; a < source->Count(); ++a)
                target->AddUnique(source->Items(a));
        }
    }
    return result.release();
}

TComponent* PersaGetDefaultConnector()
{
    return state().defaultConnector;
}

void PersaSetDefaultConnector(TComponent* connector)
{
    state().defaultConnector = connector;
}

// Writes the default connector into the caller's variable when that is null, so the variable keeps
// this connector even if the default changes later. Throws when there is neither.
TComponent* PersaResolveConnector(TComponent*& connector)
{
    if (!connector)
        connector = PersaGetDefaultConnector();
    if (!connector)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    return connector;
}

void PersaRequireConnection(const TObject* connection)
{
    if (!connection)
        throw EPersaError(QStringLiteral("Connessione non assegnata"));
}

QList<const TClassInfo*>& PersaConnectorClasses()
{
    auto& list = state().connectorClasses;
    if (!list)
        list = std::make_unique<QList<const TClassInfo*>>();
    return *list;
}

TPersaDataType PersaAttributeTypeToDataType(TPersaAttributeType attributeType, bool nonBinaryBlobs)
{
    using T = TPersaAttributeType;
    using D = TPersaDataType;
    switch (attributeType) {
    case T::atInteger:
        return D::dtInteger;
    case T::atFloat:
        return D::dtFloat;
    case T::atCurrency:
        return D::dtCurrency;
    case T::atBoolean:
        return D::dtBoolean;
    case T::atDateTime:
        return D::dtDateTime;
    case T::atBlob:
    case T::atGraphic:
        return D::dtBlob;
    case T::atMemo:
        return D::dtMemo;
    // Parts and lists of references are stored as a whole in one column, as text if the database
    // can't take binary blobs. A single reference is stored as a string, below.
    case T::atPart:
    case T::atParts:
    case T::atReferences:
        return nonBinaryBlobs ? D::dtMemo : D::dtBlob;
    case T::atDate:
        return D::dtDate;
    case T::atTime:
        return D::dtTime;
    case T::atEnum:
        return D::dtEnum;
    case T::atUnknown:
    case T::atString:
    case T::atReference:
        break;
    }
    return D::dtString;
}

// dtEnum, which PersaAttributeTypeToDataType gives for atEnum, has no field type and ends in the
// exception, so a caller must handle enums before coming here. `useUnicode` affects only strings
// and memos.
int PersaDataTypeToFieldType(TPersaDataType dataType, bool useUnicode)
{
    // Ordinals of the platform's field types.
    constexpr int ftString = 1, ftInteger = 3, ftBoolean = 5, ftFloat = 6, ftCurrency = 7, ftDate = 9,
                  ftTime = 10, ftDateTime = 11, ftBlob = 15, ftMemo = 16, ftWideString = 24, ftWideMemo = 39;
    using D = TPersaDataType;
    switch (dataType) {
    case D::dtInteger:
        return ftInteger;
    case D::dtFloat:
        return ftFloat;
    case D::dtCurrency:
        return ftCurrency;
    case D::dtBoolean:
        return ftBoolean;
    case D::dtString:
        return useUnicode ? ftWideString : ftString;
    case D::dtMemo:
        return useUnicode ? ftWideMemo : ftMemo;
    case D::dtDateTime:
        return ftDateTime;
    case D::dtBlob:
        return ftBlob;
    case D::dtDate:
        return ftDate;
    case D::dtTime:
        return ftTime;
    case D::dtEnum:
        break;
    }
    throw EPersaError(QStringLiteral("Datatype non supportato: %s"), {EnumName(dataType)});
}

QString PersaNoLockHint(bool flag)
{
    // The leading blank lets the hint be appended directly to a table name. With it SQL Server
    // reads without shared locks and may return uncommitted rows.
    return flag ? QStringLiteral(" WITH(NOLOCK)") : QString();
}

// Recognises a picture by its first ten bytes and returns the index of its class for
// PersaGraphicClass, or 0 if unknown. The stream is left at the start of the picture: position 0,
// except for a bitmap behind an eight-byte header, where it is 8. Codes 2, 5 and 6 are recognised
// but have no class registered at start-up.
int PersaGraphicFormat(TStream* stream)
{
    if (!stream)
        return 0;
    const int64_t size = stream->Size();
    stream->SetPosition(0);
    quint8 b[10] = {};
    const int64_t got = stream->Read(b, 10);
    stream->SetPosition(0);
    // A shorter stream is never recognised, which also keeps the comparisons below from running on
    // bytes that were not read.
    if (got < 10)
        return 0;
    auto is = [&](int from, std::initializer_list<int> bytes) {
        int i = from;
        for (int v : bytes)
            if (b[i++] != quint8(v))
                return false;
        return true;
    };
    if (is(0, {'B', 'M'}))
        return 1;
    if (is(0, {0x49, 0x49, 0x2A, 0x00}) || is(0, {0x4D, 0x4D, 0x00, 0x2A}))
        return 2;
    if (is(6, {'J', 'F', 'I', 'F'}) || is(6, {'E', 'x', 'i', 'f'}))
        return 3;
    if (is(0, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}))
        return 4;
    if (is(0, {0xB1, 0x68, 0xDE, 0x3A}))
        return 5;
    if (b[0] == 0x0A)
        return 6;
    if (is(0, {0xD7, 0xCD, 0xC6, 0x9A}) || is(0, {0x01, 0x00, 0x00, 0x00}))
        return 7;
    if (is(0, {'G', 'I', 'F'}))
        return 8;
    if (is(0, {0x00, 0x00, 0x01, 0x00}))
        return 9;
    if (is(0, {0x01, 0x00, 0x00, 0x01})) {
        // Bytes 4 to 7 hold the length of the data after the header, low byte first. E8 03 00 00
        // is 1000, accepted only if the whole stream has 1008 bytes; otherwise the result is 0 and
        // the position stays at 0.
        const int64_t length = int64_t(b[4]) | int64_t(b[5]) << 8 | int64_t(b[6]) << 16 | int64_t(b[7]) << 24;
        if (length + 8 == size) {
            stream->SetPosition(8);
            return 1;
        }
    }
    return 0;
}

const TClassInfo* PersaGraphicClass(int code)
{
    if (code < 0 || code >= int(state().graphicClasses.size()))
        return nullptr;
    return state().graphicClasses[std::size_t(code)];
}

void PersaLoadModelResource()
{
    std::unique_ptr<TPersaResourceStream> stream;
    try {
        stream = std::make_unique<TPersaResourceStream>(ModelResourceName);
    } catch (const EResNotFound&) {
        // A program without a model resource is valid and starts with an empty model. Only the
        // opening is guarded, so an error while reading the resource still reaches the caller.
        return;
    }
    stream->ReadObject(PersaModel()->ClassMetadatas(), nullptr);
}

void PersaPersistenceStartup()
{
    registeredClasses();
    const TClassInfo* streamed[] = {&TPersaClassMetadatas::ClassInfo(), &TPersaClassMetadata::ClassInfo(),
                                    &TPersaAttributeMetadatas::ClassInfo(), &TPersaAttributeMetadata::ClassInfo(),
                                    &TPersaObjectReference::ClassInfo(), &TPersaConnectionDefs::ClassInfo(),
                                    &TPersaConnectionDef::ClassInfo()};
    // Registered before PersaLoadModelResource reads the model, which is made of these metadata
    // classes. RegisterClass keeps them out of the list of persistent classes.
    for (const TClassInfo* aClass : streamed)
        RegisterClass(*aClass);
    RegisterClass(TPersaObject::ClassInfo());
    // The graphic classes that load each picture format.
    auto& graphics = state().graphicClasses;
    graphics[9] = &TIcon::ClassInfo();
    graphics[1] = &TBitmap::ClassInfo();
    graphics[7] = &TMetafile::ClassInfo();
    graphics[3] = &TJPEGImage::ClassInfo();
    graphics[4] = &TPngImage::ClassInfo();
    graphics[8] = &TGIFImage::ClassInfo();
    PersaLoadModelResource();
    PersaCreateObjectNotifiers();
    PersaStandardValidatorsStartup();
    PersaCodeStartup();
}

void PersaPersistenceShutdown()
{
    // Code support and validators go first, in the reverse of their start-up order, while the
    // model and the notifiers still exist.
    PersaCodeShutdown();
    PersaStandardValidatorsShutdown();
    PersistenceState& s = state();
    s.registeredClasses.reset();
    s.connectorClasses.reset();
    s.model.reset();
    PersaFreeObjectNotifiers();
    s.defaultConnector = nullptr;
    s.graphicClasses.fill(nullptr);
    PersaValidationShutdown();
}

// Follows a dotted path from `object`. For "Customer.City" it finds Customer on `object`, moves to
// the object that element holds and finds City there. An empty path or a null object gives nullptr
// even with `raiseWhenMissing`, which only selects AttributeByName for the lookups.
TPersaAttribute* PersaFindAttribute(const QString& path, TPersaObject* object, bool raiseWhenMissing)
{
    if (path.isEmpty() || !object)
        return nullptr;
    const QStringList parts = path.split(u'.');
    TPersaAttribute* attribute = nullptr;
    TPersaObject* current = object;
    // An empty part ends the path, so "Customer." and "Customer..City" both give Customer. The
    // walk also ends at an element that holds no object, and the result is then that element's
    // attribute.
    for (int step = 0; step < parts.size() && !parts.at(step).isEmpty() && current; ++step) {
        const QString& name = parts.at(step);
        attribute = raiseWhenMissing ? current->AttributeByName(name) : current->FindAttribute(name);
        if (!attribute)
            return nullptr;
        const bool more = step + 1 < parts.size() && !parts.at(step + 1).isEmpty();
        if (!more)
            break;
        if (auto* element = dynamic_cast<TPersaElement*>(attribute))
            current = element->Value();
        // After any other attribute the next part is looked up on the same object.
    }
    return attribute;
}
