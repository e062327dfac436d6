/*
 * Keeps the description of persistent classes and their attributes, and works out from it which
 * attributes a class has and in which table each is stored. A model holds class entries; each
 * class entry holds attribute entries and finds its parent by name in the same collection on first
 * use. Attribute maps are built on demand by walking from a class up its parents, are cached in
 * the class, and are dropped for the whole collection when classes or attributes come or go.
 * Attribute classes and validators are reached through the class registry, so the registration at
 * the end has to run before a model is read.
 */
#include "PersaMetadata.h"

#include "FileUtils.h"
#include "PersaPersistence.h"
#include "PersaStandardValidators.h"
#include "PersaValidation.h"
#include "Reflection.h"
#include "Streams.h"
#include "Strings.h"

#include <QHash>

#include <array>
#include <atomic>

namespace {

// The attribute class of each attribute type, by name: the classes live in
// the attribute units and are found through the class registry.
constexpr std::array<const char*, 17> AttributeClassNames = {
    nullptr,           "TPersaInteger",   "TPersaFloat",   "TPersaCurrency", "TPersaBoolean", "TPersaString",
    "TPersaDateTime",  "TPersaBlob",      "TPersaMemo",    "TPersaGraphic",  "TPersaPart",    "TPersaReference",
    "TPersaParts",     "TPersaReferences", "TPersaDate",   "TPersaTime",     "TPersaEnum"};
// The table is indexed by the numeric value of TPersaAttributeType, so its order has to follow the
// enum: value 3, for instance, gives "TPersaCurrency". This check compares only the sizes; two
// swapped names would still compile and create the wrong attribute class. Slot 0 has no class,
// which is why the searches by name further down start at 1.
static_assert(AttributeClassNames.size() == EnumCount<TPersaAttributeType>());

const QString ElementClassName = QStringLiteral("TPersaElement");
const QString ContainerClassName = QStringLiteral("TPersaContainer");
const QString ResourceName = QStringLiteral("PERSAOBJECTS.MODEL");

} // namespace

// ---- TPersaValidator ---------------------------------------------------------------------

const TClassInfo& TPersaValidator::ClassInfo()
{
    // CreateValidator is registered as a class method, so a validator class can register its own
    // under the same name and be created in its own way. DefaultCreateValidator is the one that
    // this base class offers.
    static const TClassInfo info(TClassInfoBuilder<TPersaValidator>("TPersaValidator")
                                     .Parent<TObject>()
                                     .ClassMethod("CreateValidator", &TPersaValidator::DefaultCreateValidator));
    return info;
}

TPersaValidator::~TPersaValidator() = default;

// Looks the creating method up by name in the given class and calls it with that class, which
// gives the effect of a virtual constructor. The result is null when no such method is found, or
// when the method itself gives null.
TPersaValidator* TPersaValidator::CreateValidator(const TClassInfo& validatorClass, TPersaAttributeMetadata* metadata)
{
    const TMethodInfo* method = validatorClass.FindClassMethod(QStringLiteral("CreateValidator"));
    if (!method)
        return nullptr;
    return method->InvokeClass<TPersaValidator*, TPersaAttributeMetadata*>(validatorClass, metadata);
}

TPersaValidator* TPersaValidator::DefaultCreateValidator(const TClassInfo& validatorClass,
                                                         TPersaAttributeMetadata* metadata)
{
    TObject* created = validatorClass.Create();
    // The class info may describe a class that is no validator. The cast finds that out, and the
    // object just made is deleted so that the null result leaks nothing.
    auto* validator = dynamic_cast<TPersaValidator*>(created);
    if (!validator) {
        delete created;
        return nullptr;
    }
    // The metadata is set only after construction, so the constructor of a validator class cannot
    // use FMetadata yet.
    validator->FMetadata = metadata;
    return validator;
}

// Turns the yes or no answer of IsValid into an exception, using the text that IsValid filled in
// as the message. An accepted value has no other effect here.
void TPersaValidator::Validate(TObject* attribute, const QString& value)
{
    QString text;
    if (!IsValid(attribute, value, text))
        throw EPersaValidationError(text);
}

// ---- TPersaMetadata, TPersaMetadatas ---------------------------------------------------------

const TClassInfo& TPersaMetadata::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaMetadata>("TPersaMetadata").Parent<TPersaCollectionItem>().Factory<TCollection*>());
    return info;
}

TPersaMetadata::TPersaMetadata(TCollection* collection) : TPersaCollectionItem(collection) {}

TPersaMetadata::~TPersaMetadata() = default;

// Two entries count as equal by name alone; their other properties are not compared. A null entry
// equals nothing.
bool TPersaMetadata::InternalEquals(const TPersaMetadata* other) const
{
    return other && SameText(Name(), other->Name());
}

const TClassInfo& TPersaMetadatas::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaMetadatas>("TPersaMetadatas").Parent<TPersaOwnedCollection>());
    return info;
}

TPersaMetadatas::TPersaMetadatas(TPersistent* owner, const TClassInfo& itemClass)
    : TPersaOwnedCollection(owner, itemClass)
{
}

TPersaMetadatas::~TPersaMetadatas() = default;

TPersaMetadata* TPersaMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaMetadata*>(TPersaCollection::Find(name));
}

TPersaMetadata* TPersaMetadatas::Items(int index) const
{
    return static_cast<TPersaMetadata*>(TPersaCollection::Items(index));
}

void TPersaMetadatas::SetItems(int index, const TPersaMetadata* value)
{
    TCollection::SetItems(index, value);
}

// ---- TPersaClassMetadata ------------------------------------------------------------------

const TClassInfo& TPersaClassMetadata::ClassInfo()
{
    using C = TPersaClassMetadata;
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaClassMetadata")
                                     .Parent<TPersaMetadata>()
                                     .Factory<TCollection*>()
                                     .Property("DefaultContainerName", &C::DefaultContainerName,
                                               &C::SetDefaultContainerName)
                                     .Property("ParentName", &C::ParentName, &C::SetParentName)
                                     .Property("Persistence", &C::Persistence, &C::SetPersistence)
                                     .Property("StorageName", &C::StorageName, &C::SetStorageName));
    return info;
}

TPersaClassMetadata::TPersaClassMetadata(TCollection* collection) : TPersaMetadata(collection) {}

TPersaClassMetadata::~TPersaClassMetadata()
{
    // Set before anything else, because the steps below reach back into the collection:
    // ForgetClass and DropCaches skip a class with this flag, and the attribute collection, which
    // empties itself when it goes, then leaves the caches of the other classes alone.
    FDestroying = true;
    if (TPersaClassMetadatas* classes = Collection())
        classes->ForgetClass(this);
    // The maps hold plain pointers to attribute entries, so they go before the attributes do.
    FMemberMap.reset();
    FStorageMap.reset();
    FStorageMaps.reset();
    FAttributeMetadatas.reset();
}

TPersaClassMetadatas* TPersaClassMetadata::Collection() const
{
    return dynamic_cast<TPersaClassMetadatas*>(TPersaMetadata::Collection());
}

void TPersaClassMetadata::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TPersaClassMetadata*>(source)) {
        SetName(other->Name());
        FDefaultContainerName = other->FDefaultContainerName;
        FStorageName = other->FStorageName;
        FPersistence = other->FPersistence;
        // The parent is copied as a name and not as a pointer. The copy may live in another
        // collection, and Parent() then finds the class of that name there.
        SetParentName(other->ParentName());
        auto* self = this;
        // AttributeMetadatas() creates the collection when there is none, so it cannot be const.
        // The test below keeps two classes without attributes from each getting an empty
        // collection, yet a source without attributes still empties a target that has some.
        auto* otherMutable = const_cast<TPersaClassMetadata*>(other);
        if (otherMutable->AttributeMetadataCount() > 0 || self->AttributeMetadataCount() > 0)
            AttributeMetadatas()->Assign(otherMutable->AttributeMetadatas());
        return;
    }
    TPersaMetadata::Assign(source);
}

// A resolved parent is asked for its current name, so renaming the parent shows here at once. The
// stored name counts only while the parent is unresolved.
QString TPersaClassMetadata::ParentName() const
{
    return FParent ? FParent->Name() : FParentName;
}

void TPersaClassMetadata::SetParentName(const QString& value)
{
    if (value == ParentName())
        return;
    // Only the name is kept; the class is looked up on the next call of Parent(), so a parent may
    // be named before it is in the collection.
    FParent = nullptr;
    FParentName = value;
    // Descendants list inherited attributes in their own maps, so a new parent makes their caches
    // stale as well as those of this class. Without a collection there is only this class to
    // clear.
    if (auto* classes = Collection())
        classes->DropCaches();
    else
        DropCaches();
}

// Resolves the parent name on first use and keeps the pointer. A name that is not found is looked
// up again on the next call, so the order in which classes are loaded does not matter.
TPersaClassMetadata* TPersaClassMetadata::Parent()
{
    if (!FParent && !FParentName.isEmpty()) {
        if (auto* classes = Collection()) {
            // Example: A names B as parent and B names A. A.Parent() finds B, whose FParent is
            // still null, and keeps it. B.Parent() then finds A, follows A to B, meets itself and
            // stays without a parent, while its ParentName() still gives "A".
            TPersaClassMetadata* found = classes->Find(FParentName);
            // A class is never its own ancestor; a cycle of names stays unresolved.
            for (TPersaClassMetadata* p = found; p; p = p->FParent)
                if (p == this) {
                    found = nullptr;
                    break;
                }
            FParent = found;
        }
    }
    return FParent;
}

void TPersaClassMetadata::SetParent(TPersaClassMetadata* value)
{
    if (value == Parent())
        return;
    FParent = value;
    // The pointer now decides, and ParentName() reads the name from it. When the parent leaves the
    // collection, ForgetClass writes its name back here.
    FParentName.clear();
    if (auto* classes = Collection())
        classes->DropCaches();
    else
        DropCaches();
}

// Created on first use. Code that only wants to know whether there are attributes asks
// AttributeMetadataCount(), which creates nothing.
TPersaAttributeMetadatas* TPersaClassMetadata::AttributeMetadatas()
{
    if (!FAttributeMetadatas)
        FAttributeMetadatas = std::make_unique<TPersaAttributeMetadatas>(this);
    return FAttributeMetadatas.get();
}

int TPersaClassMetadata::AttributeMetadataCount() const
{
    return FAttributeMetadatas ? FAttributeMetadatas->Count() : 0;
}

// A parent name or a default container name does not count here: a class that has only those is
// still reported as empty.
bool TPersaClassMetadata::IsEmpty() const
{
    return FPersistence == TPersaPersistence::peEmbedded && AttributeMetadataCount() == 0 && FStorageName.isEmpty();
}

QString TPersaClassMetadata::TableName() const
{
    if (!FStorageName.isEmpty())
        return FStorageName;
    return PersaRemoveClassPrefix(Name());
}

// A name that equals the class name once the prefix is added is not stored. TableName() then
// derives it, and the table name goes on following the class name if the class is renamed.
void TPersaClassMetadata::SetTableName(const QString& value)
{
    if (PersaAddClassPrefix(value) == Name())
        FStorageName.clear();
    else
        FStorageName = value;
    // The table name is also the name of the cached storage maps, both here and in descendants
    // that list this table in their StorageMaps().
    if (auto* classes = Collection())
        classes->DropCaches();
}

// Collects attributes from this class upwards. AddUnique keeps the first entry of a name, so an
// attribute of a descendant hides one of the same name in an ancestor. With allAncestors false the
// walk ends below the nearest stored parent. Example: C is stored, its parent B is not, and B's
// parent A is. With true the map gets C, B and A; with false it gets C and B, as A has storage of
// its own.
void TPersaClassMetadata::BuildAttributeMap(TPersaAttributeMap& map, bool allAncestors)
{
    // The walk up the parents is bounded by the number of classes, so a
    // cycle in the parent names cannot make it endless.
    TPersaClassMetadata* current = this;
    // With three classes in the collection at most four steps are made. A class outside a
    // collection takes one step, which lists its own attributes.
    int steps = Collection() ? Collection()->Count() + 1 : 1;
    while (current && steps-- > 0) {
        for (int i = 0; i < current->AttributeMetadataCount(); ++i)
            map.AddUnique(current->AttributeMetadatas()->Items(i));
        TPersaClassMetadata* parent = current->Parent();
        if (!parent || (!allAncestors && parent->IsStored()))
            break;
        current = parent;
    }
}

// Lists the attributes of the class together with all inherited ones, for lookups that do not care
// about tables. The pointer is valid only until the caches are dropped, so callers should not keep
// it across changes to the model.
TPersaAttributeMap* TPersaClassMetadata::MemberMap()
{
    if (!FMemberMap) {
        // Built aside and moved in when complete: an exception during the walk leaves the cache
        // empty, not half filled, and the next call starts again.
        auto map = std::make_unique<TPersaAttributeMap>(this);
        BuildAttributeMap(*map, true);
        FMemberMap = std::move(map);
    }
    return FMemberMap.get();
}

// Lists what this class puts in its own table: its attributes and those of the unstored ancestors
// directly above it, which have no table to hold them. A class that is not stored has no such map,
// and the result is null.
TPersaAttributeMap* TPersaClassMetadata::StorageMap()
{
    if (!IsStored())
        return nullptr;
    if (!FStorageMap) {
        auto map = std::make_unique<TPersaAttributeMap>(this);
        map->SetName(TableName());
        BuildAttributeMap(*map, false);
        FStorageMap = std::move(map);
    }
    return FStorageMap.get();
}

// Gives one map per table that an object of this class is spread over, the class's own table first
// and those of its ancestors after it. Where C and A are stored and B between them is not, the
// result has C's table, with B's attributes in it, and then A's table.
TPersaAttributeMaps* TPersaClassMetadata::StorageMaps()
{
    if (!IsStored())
        return nullptr;
    if (!FStorageMaps) {
        auto maps = std::make_unique<TPersaAttributeMaps>(this);
        TPersaClassMetadata* current = this;
        int steps = Collection() ? Collection()->Count() + 1 : 1;
        while (current && steps-- > 0) {
            if (current->IsStored()) {
                // EnsureMap goes by table name, so stored classes that share a table end up in one
                // map, where the attribute nearest to this class wins. StorageMap() cannot be null
                // here, as current was just found to be stored.
                TPersaAttributeMap* target = maps->EnsureMap(current->TableName());
                TPersaAttributeMap* own = current->StorageMap();
                for (int i = 0; i < own->Count(); ++i)
                    target->AddUnique(own->Items(i));
            }
            current = current->Parent();
        }
        FStorageMaps = std::move(maps);
    }
    return FStorageMaps.get();
}

// Frees the maps, so pointers got earlier from MemberMap(), StorageMap() or StorageMaps() are dead
// after this. The next request builds them anew.
void TPersaClassMetadata::DropCaches()
{
    FMemberMap.reset();
    FStorageMap.reset();
    FStorageMaps.reset();
}

// The order is part of the format: properties first, then the attribute collection if it has
// entries, then the end of the list. ReadObject relies on the collection being last.
void TPersaClassMetadata::WriteObject(TPersaWriter& writer)
{
    writer.WritePropertyEntries(*this);
    if (AttributeMetadataCount() > 0)
        writer.WriteObject(FAttributeMetadatas.get());
    writer.WriteListEnd();
}

void TPersaClassMetadata::ReadObject(TPersaReader& reader)
{
    // Property entries and the nested collection both start with a name:
    // the name of an attribute collection class starts the collection.
    while (!reader.EndOfList()) {
        // Reads the next name only to look at it and goes back, because ReadProperty and
        // ReadObject both expect to read that name themselves.
        const int64_t position = reader.Position();
        const QString name = reader.ReadStr();
        reader.SetPosition(position);
        // A property of this class takes precedence over a registered class of the same name. A
        // name that is neither a property nor an attribute collection goes to ReadProperty as
        // well, which has to deal with the unknown name.
        const TClassInfo* nested = GetPropInfo(ClassType(), name) ? nullptr : FindClass(name);
        if (!nested || !nested->InheritsFrom(TPersaAttributeMetadatas::ClassInfo())) {
            reader.ReadProperty(*this);
        } else {
            reader.ReadObject(AttributeMetadatas(), this);
            // Nothing but the end of the list may follow the attributes, so the loop ends here.
            break;
        }
    }
    reader.ReadListEnd();
}

// ---- TPersaClassMetadatas ----------------------------------------------------------------------

const TClassInfo& TPersaClassMetadatas::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaClassMetadatas>("TPersaClassMetadatas")
                                     .Parent<TPersaMetadatas>()
                                     .Factory<TPersistent*>());
    return info;
}

TPersaClassMetadatas::TPersaClassMetadatas(TPersistent* owner)
    : TPersaMetadatas(owner, TPersaClassMetadata::ClassInfo())
{
}

TPersaClassMetadatas::~TPersaClassMetadatas()
{
    // Emptied here and not left to the base class, because only while this destructor runs is the
    // object still a TPersaClassMetadatas: the leaving items find it by a cast in Collection() and
    // call ForgetClass on it, and Notify still reaches the override below.
    Clear();
}

TPersaClassMetadata* TPersaClassMetadatas::Add()
{
    return static_cast<TPersaClassMetadata*>(TCollection::Add());
}

TPersaClassMetadata* TPersaClassMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaClassMetadata*>(TPersaMetadatas::Find(name));
}

TPersaClassMetadata* TPersaClassMetadatas::Items(int index) const
{
    return static_cast<TPersaClassMetadata*>(TPersaMetadatas::Items(index));
}

void TPersaClassMetadatas::DropCaches()
{
    for (int i = 0; i < Count(); ++i)
        if (!Items(i)->FDestroying)
            Items(i)->DropCaches();
}

// Called when a class is destroyed or taken out, while its name can still be read. Children go
// back from a pointer to the name, so none points to a dead class, and a class added later under
// that name becomes their parent. Their maps go too, since they may list attributes of the leaving
// class.
void TPersaClassMetadatas::ForgetClass(TPersaClassMetadata* leaving)
{
    for (int i = 0; i < Count(); ++i) {
        TPersaClassMetadata* other = Items(i);
        if (other == leaving || other->FDestroying)
            continue;
        if (other->FParent == leaving) {
            other->FParentName = leaving->Name();
            other->FParent = nullptr;
        }
        other->DropCaches();
    }
}

void TPersaClassMetadatas::Notify(TCollectionItem* item, TCollectionNotification action)
{
    if (action == TCollectionNotification::cnAdded) {
        // A new item may still be under construction: only the others are
        // touched. A moved item forgot its parent when it left.
        for (int i = 0; i < Count(); ++i) {
            TCollectionItem* other = TCollection::Items(i);
            if (other != item && !static_cast<TPersaClassMetadata*>(other)->FDestroying)
                static_cast<TPersaClassMetadata*>(other)->DropCaches();
        }
    } else if (auto* classItem = dynamic_cast<TPersaClassMetadata*>(item); classItem && !classItem->FDestroying) {
        // An item that is being destroyed has told the others already and
        // can no longer be asked anything (nor cast: it is no class metadata
        // any more).
        ForgetClass(classItem);
        // The pointer belongs to the collection that the class is leaving. A parent name it still
        // holds is kept, and Parent() looks that name up in the next collection.
        classItem->FParent = nullptr;
        classItem->DropCaches();
    }
    TPersaMetadatas::Notify(item, action);
}

// ---- TPersaAttributeMetadata --------------------------------------------------------------------

const TClassInfo& TPersaAttributeMetadata::ClassInfo()
{
    using A = TPersaAttributeMetadata;
    // AttributeTypeName is another view of AttributeType and is therefore not stored.
    // ClassMetadata has no setter, as it follows from the collection the attribute is in.
    static const TClassInfo info(
        TClassInfoBuilder<A>("TPersaAttributeMetadata")
            .Parent<TPersaMetadata>()
            .Factory<TCollection*>()
            .Property("AttributeType", &A::AttributeType, &A::SetAttributeType).Default(TPersaAttributeType::atUnknown)
            .Property("AttributeTypeName", &A::AttributeTypeName, &A::SetAttributeTypeName).Stored(false)
            .Property("ClassMetadata", &A::ClassMetadata)
            .Property("DefaultValue", &A::DefaultValue, &A::SetDefaultValue)
            .Property("UseNull", &A::UseNull, &A::SetUseNull).Default(false)
            .Property("DisplayWidth", &A::DisplayWidth, &A::SetDisplayWidth).Default(0)
            .Property("DisplayLabel", &A::DisplayLabel, &A::SetDisplayLabel)
            .Property("EditMask", &A::EditMask, &A::SetEditMask)
            .Property("ExternalStorageName", &A::ExternalStorageName, &A::SetExternalStorageName)
            .Property("StorageKind", &A::StorageKind, &A::SetStorageKind).Default(TPersaStorageKind::skEmbedded)
            .Property("IsDescription", &A::IsDescription, &A::SetIsDescription).Default(false)
            .Property("IsIndexed", &A::IsIndexed, &A::SetIsIndexed)
            .Property("IsRequired", &A::IsRequired, &A::SetIsRequired)
            .Property("IsLocalized", &A::IsLocalized, &A::SetIsLocalized).Default(false)
            .Property("IsUnique", &A::IsUnique, &A::SetIsUnique)
            .Property("IsPrimaryKey", &A::IsPrimaryKey, &A::SetIsPrimaryKey).Default(false)
            .Property("IndexName", &A::IndexName, &A::SetIndexName)
            .Property("ObjectClassName", &A::ObjectClassName, &A::SetObjectClassName)
            .Property("Size", &A::Size, &A::SetSize).Default(0)
            .Property("StorageName", &A::StorageName, &A::SetStorageName)
            .Property("ForeignKeyFields", &A::ForeignKeyFields, &A::SetForeignKeyFields)
            .Property("ValidCharsString", &A::ValidCharsString, &A::SetValidCharsString)
            .Property("EnumName", &A::EnumName, &A::SetEnumName));
    return info;
}

TPersaAttributeMetadata::TPersaAttributeMetadata(TCollection* collection) : TPersaMetadata(collection) {}

TPersaAttributeMetadata::~TPersaAttributeMetadata() = default;

void TPersaAttributeMetadata::Assign(const TPersistent* source)
{
    if (const auto* o = dynamic_cast<const TPersaAttributeMetadata*>(source)) {
        SetName(o->Name());
        FAttributeType = o->FAttributeType;
        FDefaultValue = o->FDefaultValue;
        FUseNull = o->FUseNull;
        FDisplayWidth = o->FDisplayWidth;
        FDisplayLabel = o->FDisplayLabel;
        FEditMask = o->FEditMask;
        FExternalStorageName = o->FExternalStorageName;
        FStorageKind = o->FStorageKind;
        FIsDescription = o->FIsDescription;
        FIsIndexed = o->FIsIndexed;
        FIsRequired = o->FIsRequired;
        FIsLocalized = o->FIsLocalized;
        FIsUnique = o->FIsUnique;
        FIsPrimaryKey = o->FIsPrimaryKey;
        FIndexName = o->FIndexName;
        FObjectClassName = o->FObjectClassName;
        FSize = o->FSize;
        FStorageName = o->FStorageName;
        FForeignKeyFields = o->FForeignKeyFields;
        // Goes through the setter, unlike the fields around it, because a validator already built
        // for the old characters has to be discarded.
        SetValidCharsString(o->FValidCharsString);
        FEnumName = o->FEnumName;
        return;
    }
    TPersaMetadata::Assign(source);
}

QString TPersaAttributeMetadata::AttributeTypeName() const
{
    // Cuts off the two letter prefix of the enum name: atUnknown gives "Unknown", and
    // SetAttributeTypeName puts "at" in front again. The leading :: is needed because EnumName is
    // also a property of this class.
    return ::EnumName(FAttributeType).mid(2);
}

void TPersaAttributeMetadata::SetAttributeTypeName(const QString& value)
{
    // An empty name leaves the type as it is, while a name that matches no type throws and also
    // leaves it unchanged.
    if (value.isEmpty())
        return;
    TPersaAttributeType type;
    if (!EnumFromName(QStringLiteral("at") + value, type))
        throw EPersaError(QStringLiteral("Tipo non supportato: %s"), {value});
    FAttributeType = type;
}

// The result is null for an attribute that is in no collection, or in one without a class as
// owner. Callers in this unit test for that.
TPersaClassMetadata* TPersaAttributeMetadata::ClassMetadata() const
{
    auto* collection = dynamic_cast<TPersaAttributeMetadatas*>(Collection());
    return collection ? collection->Owner() : nullptr;
}

// This setter and the next two keep one rule: a primary key is required, and a required attribute
// does not use null. The last call wins. Starting from a primary key, SetUseNull(true) clears both
// other flags; SetIsPrimaryKey(true) then sets required again and clears UseNull. Switching a flag
// off sets no other flag on.
void TPersaAttributeMetadata::SetUseNull(bool value)
{
    FUseNull = value;
    if (value) {
        FIsRequired = false;
        FIsPrimaryKey = false;
    }
}

void TPersaAttributeMetadata::SetIsRequired(bool value)
{
    FIsRequired = value;
    if (value)
        FUseNull = false;
    else
        FIsPrimaryKey = false;
}

void TPersaAttributeMetadata::SetIsPrimaryKey(bool value)
{
    FIsPrimaryKey = value;
    if (value) {
        FIsRequired = true;
        FUseNull = false;
    }
}

void TPersaAttributeMetadata::SetValidCharsString(const QString& value)
{
    if (value == FValidCharsString)
        return;
    // The validator is built on first use and then kept, so it has to go when the characters it
    // may depend on change. ValidateAttribute makes a new one.
    FValidator.reset();
    FValidCharsString = value;
}

// Derived from the ancestry of the attribute class, not from the type value. A type whose class is
// not registered is therefore acUnknown, even if the type itself is set.
TPersaAttributeCategory TPersaAttributeMetadata::Category() const
{
    const TClassInfo* attributeClass = AttributeClass();
    if (!attributeClass)
        return TPersaAttributeCategory::acUnknown;
    if (attributeClass->InheritsFrom(ElementClassName))
        return TPersaAttributeCategory::acElement;
    if (attributeClass->InheritsFrom(ContainerClassName))
        return TPersaAttributeCategory::acContainer;
    return TPersaAttributeCategory::acSimple;
}

QString TPersaAttributeMetadata::ClassMetadataName() const
{
    const TPersaClassMetadata* owner = ClassMetadata();
    return owner ? owner->Name() : QStringLiteral("[Non assegnato]");
}

QString TPersaAttributeMetadata::FieldName() const
{
    return FStorageName.isEmpty() ? Name() : FStorageName;
}

// A field name equal to the attribute name is not stored, so the field keeps following the
// attribute when that is renamed.
void TPersaAttributeMetadata::SetFieldName(const QString& value)
{
    if (value == Name())
        FStorageName.clear();
    else
        FStorageName = value;
}

// The default is kept as a name in the owning class, so making one attribute the default takes it
// from the one before. Without an owner the answer is false.
bool TPersaAttributeMetadata::IsDefault() const
{
    const TPersaClassMetadata* owner = ClassMetadata();
    return owner && !owner->DefaultContainerName().isEmpty() && owner->DefaultContainerName() == Name();
}

void TPersaAttributeMetadata::SetIsDefault(bool value)
{
    TPersaClassMetadata* owner = ClassMetadata();
    // Because of this test, false clears the owner's default only when this attribute is the
    // current one; for another attribute it does nothing.
    if (value == IsDefault() || !owner)
        return;
    owner->SetDefaultContainerName(value ? Name() : QString());
}

const TClassInfo* TPersaAttributeMetadata::ObjectClass() const
{
    if (FObjectClassName.isEmpty())
        return FindClass(QStringLiteral("TPersaObject"));
    // A registered persistent class stays registered under its name: each
    // name is looked up once per thread (every reference set asks), a name
    // of no such class again each time, with its error.
    thread_local QHash<QString, const TClassInfo*> found;
    if (const auto it = found.constFind(FObjectClassName); it != found.cend())
        return *it;
    const TClassInfo* objectClass = &PersaGetClass(FObjectClassName);
    constexpr qsizetype maxNames = 4096;
    // Bounds the memory each thread spends on names. Once 4096 are held, further names still
    // resolve, but through PersaGetClass on each call.
    if (found.size() < maxNames)
        found.insert(FObjectClassName, objectClass);
    return objectClass;
}

TPersaClassMetadata* TPersaAttributeMetadata::ObjectClassMetadata() const
{
    return PersaFindClassMetadata(FObjectClassName);
}

QString TPersaAttributeMetadata::TableName() const
{
    const TPersaClassMetadata* owner = ClassMetadata();
    return owner ? owner->TableName() : QString();
}

const TClassInfo* TPersaAttributeMetadata::AttributeClass() const
{
    // A registered class stays registered under its name: each one is
    // looked up once, a missing one again until it is there.
    static std::array<std::atomic<const TClassInfo*>, AttributeClassNames.size()> found{};
    const std::size_t type = std::size_t(FAttributeType);
    if (const TClassInfo* known = found[type].load(std::memory_order_acquire))
        return known;
    const char* name = AttributeClassNames[type];
    const TClassInfo* registered = name ? FindClass(QString::fromLatin1(name)) : nullptr;
    if (registered)
        found[type].store(registered, std::memory_order_release);
    return registered;
}

// The name has to match exactly, so a class derived from one in the table gives atUnknown, as does
// null. "TPersaFloat" is found at index 2 and becomes the type with value 2.
void TPersaAttributeMetadata::SetAttributeClass(const TClassInfo* value)
{
    FAttributeType = TPersaAttributeType::atUnknown;
    if (!value)
        return;
    for (std::size_t i = 1; i < AttributeClassNames.size(); ++i)
        if (value->Name() == QLatin1String(AttributeClassNames[i])) {
            FAttributeType = TPersaAttributeType(i);
            return;
        }
}

QString TPersaAttributeMetadata::AttributeClassName() const
{
    const TClassInfo* attributeClass = AttributeClass();
    if (attributeClass)
        return attributeClass->Name();
    // An unregistered class is still named from the table, so that error messages can tell which
    // class was expected. Only a type without a class gives an empty name.
    const char* name = AttributeClassNames[std::size_t(FAttributeType)];
    return name ? QString::fromLatin1(name) : QString();
}

void TPersaAttributeMetadata::SetAttributeClassName(const QString& value)
{
    FAttributeType = TPersaAttributeType::atUnknown;
    for (std::size_t i = 1; i < AttributeClassNames.size(); ++i)
        if (SameText(value, QString::fromLatin1(AttributeClassNames[i]))) {
            FAttributeType = TPersaAttributeType(i);
            return;
        }
}

// Creates the attribute object that belongs to this entry and hands it both the object and the
// entry. A type without a registered class, or a class that is no attribute, ends in the same
// exception.
TPersaAbstractAttribute* TPersaAttributeMetadata::CreateAttribute(TPersaAbstractObject* object)
{
    const TClassInfo* attributeClass = AttributeClass();
    TObject* created = attributeClass
        ? attributeClass->CreateWith<TPersaAbstractObject*, TCollectionItem*>(object, this)
        : nullptr;
    auto* attribute = dynamic_cast<TPersaAbstractAttribute*>(created);
    if (!attribute) {
        delete created;
        throw EPersaError(QStringLiteral("Tipo non supportato: %s"), {AttributeTypeName()});
    }
    // The object is complete now: its own Initialize can run.
    try {
        attribute->Initialize();
    } catch (...) {
        // The caller never gets the pointer when Initialize fails, so the attribute has to be
        // deleted here before the error goes on.
        delete attribute;
        throw;
    }
    return attribute;
}

// A derived class counts as a match: the question is whether this attribute can be used as the
// given class.
bool TPersaAttributeMetadata::IsAttributeClass(const TClassInfo* attributeClass) const
{
    const TClassInfo* own = AttributeClass();
    return own && attributeClass && own->InheritsFrom(*attributeClass);
}

void TPersaAttributeMetadata::CheckAttributeClass(const TClassInfo* attributeClass) const
{
    // A null class means that the caller asks for no particular class, so the check passes.
    if (!attributeClass || IsAttributeClass(attributeClass))
        return;
    throw EPersaError(
        QStringLiteral("Classe inaspettata per l'attributo %s('%s') nella classe %s. Avrebbe dovuto essere %s"),
        {AttributeClassName(), Name(), ClassMetadataName(), attributeClass->Name()});
}

void TPersaAttributeMetadata::CheckCategory(TPersaAttributeCategory category) const
{
    const TPersaAttributeCategory actual = Category();
    if (actual == category)
        return;
    throw EPersaError(QStringLiteral("Categoria dell'attributo %s inaspettata per %s('%s') nella classe %s. "
                                     "Avrebbe dovuto essere %s"),
                      {::EnumName(actual), AttributeClassName(), Name(), ClassMetadataName(), ::EnumName(category)});
}

void TPersaAttributeMetadata::CheckIsIndexed() const
{
    if (FIsIndexed)
        return;
    throw EPersaError(QStringLiteral("L'attributo %s('%s') nella classe %s non è indicizzato"),
                      {AttributeClassName(), Name(), ClassMetadataName()});
}

void TPersaAttributeMetadata::ValidateAttribute(TObject* attribute, const QString& value)
{
    // Most of the cost is in making the validator, so it is made at the first validation and used
    // again for later values until SetValidCharsString drops it.
    if (!FValidator)
        FValidator.reset(PersaValidatorFactory()->CreateValidator(this));
    FValidator->Validate(attribute, value);
}

// ---- TPersaAttributeMetadatas --------------------------------------------------------------------

const TClassInfo& TPersaAttributeMetadatas::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaAttributeMetadatas>("TPersaAttributeMetadatas")
                                     .Parent<TPersaMetadatas>()
                                     .Factory<TPersistent*>());
    return info;
}

TPersaAttributeMetadatas::TPersaAttributeMetadatas(TPersistent* owner)
    : TPersaMetadatas(owner, TPersaAttributeMetadata::ClassInfo())
{
}

TPersaAttributeMetadatas::~TPersaAttributeMetadatas()
{
    // As in the class collection, the items have to go while this is still a
    // TPersaAttributeMetadatas, so that Notify below runs and drops the maps that point to them.
    Clear();
}

TPersaAttributeMetadata* TPersaAttributeMetadatas::Add()
{
    return static_cast<TPersaAttributeMetadata*>(TCollection::Add());
}

void TPersaAttributeMetadatas::Assign(const TPersistent* source)
{
    const auto* other = dynamic_cast<const TPersaAttributeMetadatas*>(source);
    if (!other) {
        TPersaMetadatas::Assign(source);
        return;
    }
    // Assigning a collection to itself would otherwise clear the source before anything is copied.
    if (other == this)
        return;
    // BeginUpdate and EndUpdate have to stay paired on every way out, hence the outer catch. The
    // old items are not restored on failure: if the third copy fails, the collection holds the
    // first two.
    BeginUpdate();
    try {
        Clear();
        for (int i = 0; i < other->Count(); ++i) {
            TPersaAttributeMetadata* item = Add();
            try {
                item->Assign(other->Items(i));
            } catch (...) {
                // Deleting the item also takes it out of the collection, so no half copied
                // attribute stays behind.
                delete item;
                throw;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TPersaAttributeMetadata* TPersaAttributeMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaAttributeMetadata*>(TPersaMetadatas::Find(name));
}

TPersaAttributeMetadata* TPersaAttributeMetadatas::Items(int index) const
{
    return static_cast<TPersaAttributeMetadata*>(TPersaMetadatas::Items(index));
}

TPersaClassMetadata* TPersaAttributeMetadatas::Owner() const
{
    return dynamic_cast<TPersaClassMetadata*>(TPersaOwnedCollection::Owner());
}

void TPersaAttributeMetadatas::Notify(TCollectionItem* item, TCollectionNotification action)
{
    // Maps of descendants list this class's attributes too: drop them all.
    if (TPersaClassMetadata* owner = Owner(); owner && !owner->FDestroying) {
        if (TPersaClassMetadatas* classes = owner->Collection())
            classes->DropCaches();
        else
            owner->DropCaches();
    }
    TPersaMetadatas::Notify(item, action);
}

// ---- TPersaAttributeMap, TPersaAttributeMaps ---------------------------------------------------------

const TClassInfo& TPersaAttributeMap::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAttributeMap>("TPersaAttributeMap").Parent<TPersaNamedList>());
    return info;
}

TPersaAttributeMap::TPersaAttributeMap(TPersaClassMetadata* classMetadata) : FClassMetadata(classMetadata) {}

TPersaAttributeMap::~TPersaAttributeMap() = default;

// Gives -1 and adds nothing for null or for a name that is already listed. The first entry stays,
// which is what lets descendants hide the attributes of their ancestors.
int TPersaAttributeMap::AddUnique(TPersaAttributeMetadata* item)
{
    if (!item || Find(item->Name()))
        return -1;
    return Add(item);
}

TPersaAttributeMetadata* TPersaAttributeMap::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (TPersaAttributeMetadata* item = Items(i); item && SameText(item->Name(), name))
            return item;
    return nullptr;
}

TPersaAttributeMetadata* TPersaAttributeMap::Items(int index) const
{
    return static_cast<TPersaAttributeMetadata*>(TList::Items(index));
}

// True when the map carries the table name of the class it was made for. In a StorageMaps() result
// this tells the class's own table from those of its ancestors.
bool TPersaAttributeMap::IsRootMap() const
{
    return FClassMetadata && FName == FClassMetadata->TableName();
}

const TClassInfo& TPersaAttributeMaps::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAttributeMaps>("TPersaAttributeMaps").Parent<TObject>());
    return info;
}

TPersaAttributeMaps::TPersaAttributeMaps(TPersaClassMetadata* classMetadata)
    : FClassMetadata(classMetadata), FMaps(true)
{
}

TPersaAttributeMaps::~TPersaAttributeMaps() = default;

TPersaAttributeMap* TPersaAttributeMaps::Items(int index) const
{
    return static_cast<TPersaAttributeMap*>(FMaps.Items(index));
}

TPersaAttributeMap* TPersaAttributeMaps::Add()
{
    auto* map = new TPersaAttributeMap(FClassMetadata);
    FMaps.Add(map);
    return map;
}

int TPersaAttributeMaps::Add(TPersaAttributeMap* map)
{
    return FMaps.Add(map);
}

// Names are compared with SameText in Find, so a request that differs from an existing map in that
// sense only gets the existing one.
TPersaAttributeMap* TPersaAttributeMaps::EnsureMap(const QString& name)
{
    if (TPersaAttributeMap* map = Find(name))
        return map;
    TPersaAttributeMap* map = Add();
    map->SetName(name);
    return map;
}

TPersaAttributeMap* TPersaAttributeMaps::Find(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return Items(i);
    return nullptr;
}

// Tells which table holds an attribute. StorageMaps() adds tables from the class upwards, so with
// the same name in two tables the one nearest to the class is found.
TPersaAttributeMap* TPersaAttributeMaps::FindMap(const QString& attributeName) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Find(attributeName))
            return Items(i);
    return nullptr;
}

TPersaAttributeMap* TPersaAttributeMaps::RootMap() const
{
    if (!FClassMetadata)
        return nullptr;
    // The table name is read at the time of the call and compared with the names the maps were
    // given when built, so no match gives null.
    const QString table = FClassMetadata->TableName();
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Name() == table)
            return Items(i);
    return nullptr;
}

// ---- TPersaModel --------------------------------------------------------------------------------

const TClassInfo& TPersaModel::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaModel>("TPersaModel").Parent<TPersistent>().Factory());
    return info;
}

TPersaModel::TPersaModel() = default;

TPersaModel::~TPersaModel() = default;

TPersaClassMetadatas* TPersaModel::ClassMetadatas()
{
    // The class collection is created on first use and has no owner in the persistence sense; the
    // model holds it and frees it.
    if (!FClassMetadatas)
        FClassMetadatas = std::make_unique<TPersaClassMetadatas>(nullptr);
    return FClassMetadatas.get();
}

void TPersaModel::LoadFromFile(const QString& fileName, TPersaStreamFormat format)
{
    TPersaFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    // JSON has the model itself as its root object, the other formats have the class collection.
    // SaveToFile makes the same choice, and the two have to change together.
    if (format == TPersaStreamFormat::sfJSON)
        PersaReadObject(&stream, format, this);
    else
        PersaReadObject(&stream, format, ClassMetadatas());
}

// The model files are made in memory and replace the old file as a whole:
// a write that fails or does not fit on the device leaves the file there was.
void TPersaModel::SaveToFile(const QString& fileName, TPersaStreamFormat format)
{
    TBytesStream bytes;
    {
        TPersaStream stream(&bytes);
        if (format == TPersaStreamFormat::sfJSON)
            PersaWriteObject(&stream, format, this);
        else
            PersaWriteObject(&stream, format, ClassMetadatas());
    }
    SaveBytesToFile(fileName, bytes.Bytes());
}

void TPersaModel::LoadFromResFile(const QString& fileName)
{
    TPersaFileStream stream(fileName, fmOpenRead);
    // The header comes before the object and has to be read first; SaveToResFile writes the two in
    // the same order.
    stream.ReadResourceFileHeader();
    stream.ReadObjectRes(ClassMetadatas(), nullptr);
}

void TPersaModel::SaveToResFile(const QString& fileName)
{
    TBytesStream bytes;
    {
        TPersaStream stream(&bytes);
        stream.WriteResourceFileHeader();
        stream.WriteObjectRes(ResourceName, ClassMetadatas());
    }
    SaveBytesToFile(fileName, bytes.Bytes());
}

// Merges class by class, not attribute by attribute. With A and B in this model and B and C in the
// file, A stays as it is, B takes all its values and attributes from the file, and C is added.
void TPersaModel::MergeFromResFile(const QString& fileName)
{
    TPersaModel loaded;
    // The whole file is read into a separate model first, so a file that cannot be read leaves
    // this model untouched. An error in the loop below is different: classes merged before it stay
    // merged.
    loaded.LoadFromResFile(fileName);
    TPersaClassMetadatas* source = loaded.ClassMetadatas();
    TPersaClassMetadatas* target = ClassMetadatas();
    for (int i = 0; i < source->Count(); ++i) {
        TPersaClassMetadata* item = source->Items(i);
        if (TPersaClassMetadata* existing = target->Find(item->Name())) {
            existing->Assign(item);
            continue;
        }
        TPersaClassMetadata* added = target->Add();
        try {
            // Assign copies the parent as a name, so a class may come before its parent in the
            // file and still find it once the merge is done.
            added->Assign(item);
        } catch (...) {
            // Removes the new entry again, so that no class without its full contents remains in
            // the model.
            delete added;
            throw;
        }
    }
}

// Makes the classes known by name. TPersaClassMetadata::ReadObject depends on it: it recognises
// the nested attribute collection by finding its class name in the registry, and without the
// registration would take that name for a property.
void RegisterPersaMetadataClasses()
{
    RegisterClass(TPersaValidator::ClassInfo());
    RegisterClass(TPersaMetadata::ClassInfo());
    RegisterClass(TPersaMetadatas::ClassInfo());
    RegisterClass(TPersaClassMetadata::ClassInfo());
    RegisterClass(TPersaClassMetadatas::ClassInfo());
    RegisterClass(TPersaAttributeMetadata::ClassInfo());
    RegisterClass(TPersaAttributeMetadatas::ClassInfo());
    RegisterClass(TPersaAttributeMap::ClassInfo());
    RegisterClass(TPersaAttributeMaps::ClassInfo());
    RegisterClass(TPersaModel::ClassInfo());
    RegisterClass(TPersaValidatorList::ClassInfo());
    RegisterClass(TPersaValidatorFactory::ClassInfo());
    RegisterClass(TPersaCharSetPieceValidator::ClassInfo());
    RegisterClass(TPersaCharsPieceValidator::ClassInfo());
    RegisterClass(TPersaCharRangePieceValidator::ClassInfo());
    RegisterClass(TPersaCharSetValidator::ClassInfo());
}
