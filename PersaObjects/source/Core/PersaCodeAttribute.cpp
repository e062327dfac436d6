/*
 * Models one attribute of a class: its metadata, the tailor that carries it into code, and the
 * text line it is read from and written to. Type, storage and options live in the metadata, while
 * visibility, singular name and a fallback default mark live in the attribute. Metadata and tailor
 * are created on first use, and changes of name, type or visibility reach the tailor. Reading sets
 * the name, then the type, then the options. Field, property and method names are computed from
 * the attribute's name, and the host class is searched by them.
 */
#include "PersaCodeAttribute.h"

#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaObject.h"
#include "Reflection.h"
#include "Strings.h"

namespace {

// Writes `text` right of the margin, its own line breaks (inside quoted
// values) taken as they are: no margin is put into a value.
void WriteVerbatim(TPersaCodeWriter& writer, const QString& text)
{
    // The margin is written once, up front. The qualified call below then runs the base class's
    // WriteChar even if the code writer overrides it.
    writer.WriteMargin();
    for (QChar ch : text)
        writer.TPersaTextWriter::WriteChar(ch);
}

// A value between single quotes, its quotes doubled, so that the string
// value reader gives it back unchanged.
QString Quoted(const QString& value)
{
    // O'Neil becomes 'O''Neil': the inner quote is doubled first, then the outer pair is added, so
    // the outer quotes are not doubled themselves.
    QString result = value;
    result.replace(u'\'', QStringLiteral("''"));
    return u'\'' + result + u'\'';
}

// " keyword 'value'".
QString Option(const char* keyword, const QString& value)
{
    return u' ' + QString::fromLatin1(keyword) + u' ' + Quoted(value);
}

// Whether a quoted literal follows (after spaces); nothing is consumed but
// the spaces.
bool AtStringLiteral(TPersaCodeReader& reader)
{
    reader.SkipSpace();
    // The end of the text is tested first, so no next character is asked for when there is none.
    return !reader.Eof() && reader.IsQuoteChar(reader.NextChar());
}

bool IsVowel(QChar ch)
{
    // Lower case only, and y counts as a consonant.
    return ch == u'a' || ch == u'e' || ch == u'i' || ch == u'o' || ch == u'u';
}

// A null class gives false, so a type without an attribute class is neither complex, container nor
// enumeration.
bool AttributeClassDerivesFrom(const TClassInfo* attributeClass, const TClassInfo& base)
{
    return attributeClass && attributeClass->InheritsFrom(base);
}

} // namespace

const TClassInfo& TPersaCodeAttribute::ClassInfo()
{
    using C = TPersaCodeAttribute;
    // Built on the first call and kept for the rest of the run, so each caller gets a reference to
    // the same object.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaCodeAttribute").Parent<TPersaCodeObject>().Factory());
    return info;
}

TPersaCodeAttribute::~TPersaCodeAttribute()
{
    // The tailor was built with a pointer to this attribute, so it goes first, while the attribute
    // and its metadata are still whole.
    FTailor.reset();
    if (TPersaCodeMetadataInfo* info = Owner())
        info->RemoveAttribute(this);
    // An item of the class metadata leaves it with the attribute, so that
    // the class never lists an attribute that is gone, nor names it as its
    // default container.
    TPersaAttributeMetadata* metadata = FMetadata;
    // The default mark is cleared while the metadata is still alive. If Metadata() was never
    // called the pointer is null, this step is skipped and the delete below does nothing.
    if (metadata && metadata->IsDefault())
        metadata->SetIsDefault(false);
    // Cleared before the delete, so the member does not point to a half-destroyed object while the
    // metadata's destructor runs.
    FMetadata = nullptr;
    delete metadata;
}

void TPersaCodeAttribute::AfterCreate()
{
    TPersaCodeObject::AfterCreate();
    if (TPersaCodeMetadataInfo* info = Owner())
        info->InsertAttribute(this);
    // Set directly and not through SetVisibility, which would notify the tailor and so create it
    // at this early point.
    FVisibility = TPersaCodeVisibility::viPublished;
}

// Creates the metadata on the first call, and the owner at that moment decides where it lives: in
// the class metadata's list, or on its own when there is no owner. It starts as a string type
// under the current name, and later renames reach it through SetName.
TPersaAttributeMetadata* TPersaCodeAttribute::Metadata()
{
    if (!FMetadata) {
        if (TPersaCodeMetadataInfo* info = Owner()) {
            FMetadata = info->Metadata()->AttributeMetadatas()->Add();
            FFreeMetadata = false;
        } else {
            FMetadata = new TPersaAttributeMetadata;
            FFreeMetadata = true;
        }
        FMetadata->SetAttributeType(TPersaAttributeType::atString);
        FMetadata->SetName(Name());
    }
    return FMetadata;
}

TPersaCodeMetadataInfo* TPersaCodeAttribute::Owner() const
{
    // Gives null both when there is no owner and when the owner is of another type, and callers
    // test for that.
    return dynamic_cast<TPersaCodeMetadataInfo*>(TPersaCodeObject::Owner());
}

TPersaCodeClass* TPersaCodeAttribute::HostClass() const
{
    const TPersaCodeMetadataInfo* info = Owner();
    return info ? info->Owner() : nullptr;
}

void TPersaCodeAttribute::SetAttributeType(TPersaAttributeType value)
{
    // Must be read before the metadata changes, because IsContainer answers from the current type.
    const bool wasContainer = IsContainer();
    Metadata()->SetAttributeType(value);
    TypeChanged(wasContainer);
}

// Expects the new type to be in the metadata already. Only crossing the container border moves the
// visibility: published becomes public when a string turns into a container, and public becomes
// published on the way back. A change between two types that are not containers keeps a chosen
// public, and a visibility other than these two is left alone.
void TPersaCodeAttribute::TypeChanged(bool wasContainer)
{
    const bool isContainer = IsContainer();
    Tailor()->SetIsArray(isContainer);
    if (isContainer != wasContainer
        && (FVisibility == TPersaCodeVisibility::viPublic || FVisibility == TPersaCodeVisibility::viPublished))
        SetVisibility(isContainer ? TPersaCodeVisibility::viPublic : TPersaCodeVisibility::viPublished);
}

void TPersaCodeAttribute::SetAttributeTypeName(const QString& value)
{
    // Compared with the type before the name: a container read from its
    // line becomes public, as a published array property does not compile.
    const bool wasContainer = IsContainer();
    Metadata()->SetAttributeTypeName(value);
    TypeChanged(wasContainer);
}

// The class metadata answers when there is one; the attribute's own flag counts only for metadata
// that stands outside a class.
bool TPersaCodeAttribute::GetIsDefault()
{
    TPersaAttributeMetadata* metadata = Metadata();
    return metadata->ClassMetadata() ? metadata->IsDefault() : FIsDefault;
}

void TPersaCodeAttribute::SetIsDefault(bool value)
{
    TPersaAttributeMetadata* metadata = Metadata();
    if (metadata->ClassMetadata())
        metadata->SetIsDefault(value);
    // Kept in both cases, since it is the only record of the mark while there is no class
    // metadata.
    FIsDefault = value;
}

void TPersaCodeAttribute::SetStorageKind(TPersaStorageKind value)
{
    // The check uses the current type, so the type has to be set before the storage kind. It
    // throws before anything is changed, which leaves the old kind in place.
    if (AttributeType() == TPersaAttributeType::atReference && value != TPersaStorageKind::skEmbedded
        && value != TPersaStorageKind::skForeignKeys)
        throw Exception(QStringLiteral("Error assigning StorageKind for Metadata of Reference: only \"skForeignKeys\" "
                                       "or \"skEmbedded\" are accepted."));
    Metadata()->SetStorageKind(value);
}

void TPersaCodeAttribute::SetVisibility(TPersaCodeVisibility value)
{
    FVisibility = value;
    NotifyTailor();
}

TPersaCodeAttributeTailor* TPersaCodeAttribute::Tailor()
{
    if (!FTailor) {
        // Stored in the member before SetIsArray is called, so a call to Tailor() from there would
        // find this object and not build a second one.
        FTailor = std::make_unique<TPersaCodeAttributeTailor>(this);
        // A type given before the tailor existed (through the metadata)
        // counts as well.
        FTailor->SetIsArray(IsContainer());
    }
    return FTailor.get();
}

void TPersaCodeAttribute::NotifyTailor()
{
    Tailor()->Changed();
}

void TPersaCodeAttribute::IncludeMethodTypes(TPersaCodeContainerMethodTypes methodTypes, bool include)
{
    const TPersaCodeContainerMethodTypes current = MethodTypes();
    // Set union or difference: the types not named in the argument keep their state.
    SetMethodTypes(include ? current + methodTypes : current - methodTypes);
}

// Brings the set in line with the host class: a type is included if a method of its computed name
// exists and removed if not. For "Orders" with only AddOrder and ClearOrders present, mtAdd and
// mtClear remain. Without a host class nothing is found, so each type is removed. The loop relies
// on the enumeration running from 0 without gaps.
void TPersaCodeAttribute::DetectMethodTypes()
{
    for (int i = 0; i < int(EnumCount<TPersaCodeContainerMethodType>()); ++i) {
        const auto methodType = TPersaCodeContainerMethodType(i);
        IncludeMethodTypes({methodType}, FindMethod(methodType) != nullptr);
    }
}

void TPersaCodeAttribute::Realize()
{
    Tailor()->Apply();
}

QString TPersaCodeAttribute::GetValueGetterCode()
{
    return Tailor()->ValueGetterCode();
}

QString TPersaCodeAttribute::GetValueSetterCode()
{
    return Tailor()->ValueSetterCode();
}

// A singular name set by hand wins; otherwise it is derived from the plural by English endings.
// The tests are case-sensitive, and a name that is empty or does not end in a small s is returned
// as it is.
QString TPersaCodeAttribute::GetSingularName()
{
    if (!FSingularName.isEmpty())
        return FSingularName;
    const QString name = Name();
    const qsizetype n = name.size();
    if (n == 0 || name[n - 1] != u's')
        return name;
    // "Categories" has r before "ies" and gives "Category". The length test keeps the index n - 4
    // inside the name.
    if (n > 3 && name.endsWith(QLatin1String("ies")) && !IsVowel(name[n - 4]))
        return name.left(n - 3) + u'y';
    // "Boxes" gives "Box" and "Classes" gives "Class". After h the whole "es" is dropped only for
    // "ch" and "sh": "Branches" gives "Branch", but "Clothes" falls through and gives "Clothe".
    if (n > 3 && name.endsWith(QLatin1String("es"))) {
        const QChar before = name[n - 3];
        if ((before == u'h' || before == u's' || before == u'x')
            && (before != u'h' || name[n - 4] == u'c' || name[n - 4] == u's'))
            return name.left(n - 2);
    }
    // The plain case: "Orders" gives "Order".
    return name.left(n - 1);
}

void TPersaCodeAttribute::SetSingularName(const QString& value)
{
    if (value != FSingularName)
        FSingularName = value;
}

bool TPersaCodeAttribute::IsComplex()
{
    return AttributeClassDerivesFrom(AttributeClass(), TPersaComplex::ClassInfo());
}

bool TPersaCodeAttribute::IsContainer()
{
    return AttributeClassDerivesFrom(AttributeClass(), TPersaContainer::ClassInfo());
}

bool TPersaCodeAttribute::IsEnum()
{
    return AttributeClassDerivesFrom(AttributeClass(), TPersaEnum::ClassInfo());
}

// Builds the type as it stands after the colon in the attribute's line, with an argument in
// parentheses where there is one. A string of size 30 gets "(30)", one of size 0 gets no
// parentheses, and a complex type gets them even if its class name is empty. An unknown type gives
// an empty text.
QString TPersaCodeAttribute::AttributeTypeText()
{
    const TPersaAttributeType type = AttributeType();
    if (type == TPersaAttributeType::atUnknown)
        return QString();
    QString result = Metadata()->AttributeTypeName();
    QString argument;
    if (IsComplex())
        argument = ObjectClassName();
    else if ((type == TPersaAttributeType::atString || type == TPersaAttributeType::atMemo) && Metadata()->Size() > 0)
        argument = QString::number(Metadata()->Size());
    else if (type == TPersaAttributeType::atEnum)
        argument = Metadata()->EnumName();
    // An enumeration without its type name reads back only without
    // parentheses: "Enum()" is refused.
    if (!argument.isEmpty() || IsComplex())
        result += u'(' + argument + u')';
    return result;
}

// The fixed table of type names is asked first. Only when it has no entry do complex types give
// their object class and enumerations their type name; what is left gives an empty text.
QString TPersaCodeAttribute::PropTypeName()
{
    const QString name = PersaCodeAttributeTypeToPropTypeName(AttributeType());
    if (!name.isEmpty())
        return name;
    if (AttributeClass()) {
        if (IsComplex())
            return ObjectClassName();
        if (IsEnum())
            return Metadata()->EnumName();
    }
    return QString();
}

void TPersaCodeAttribute::SetPropTypeName(const QString& value)
{
    const TPersaAttributeType type = PersaCodePropTypeNameToAttributeType(value);
    // A name that stands for no attribute type is ignored, and the attribute keeps the type it
    // had.
    if (type != TPersaAttributeType::atUnknown)
        SetAttributeType(type);
}

QString TPersaCodeAttribute::FieldName()
{
    return PersaAttributeFieldPrefix() + Name();
}

QString TPersaCodeAttribute::ValuePropName()
{
    return Name();
}

QString TPersaCodeAttribute::CountPropName()
{
    return SingularName() + QStringLiteral("Count");
}

// Clear acts on the whole container and so takes the full name, while the others take the
// singular: "Orders" gives ClearOrders but AddOrder. DetectMethodTypes finds existing methods by
// these names, so changing the scheme here would make it miss methods named the old way.
QString TPersaCodeAttribute::GetMethodName(TPersaCodeContainerMethodType methodType)
{
    using M = TPersaCodeContainerMethodType;
    switch (methodType) {
    case M::mtAdd:
        return QStringLiteral("Add") + SingularName();
    case M::mtClear:
        return QStringLiteral("Clear") + Name();
    case M::mtDelete:
        return QStringLiteral("Delete") + SingularName();
    case M::mtIndexOf:
        return QStringLiteral("IndexOf") + SingularName();
    case M::mtInsert:
        return QStringLiteral("Insert") + SingularName();
    case M::mtRemove:
        return QStringLiteral("Remove") + SingularName();
    }
    return QString();
}

TPersaCodeClass* TPersaCodeAttribute::ObjectClass()
{
    TPersaCodeProject* project = Project();
    return project ? project->FindClass(ObjectClassName()) : nullptr;
}

// Searched anew by the current name on each call, as are the properties and methods below. After a
// rename a field still declared under the old name is no longer found.
TPersaCodeField* TPersaCodeAttribute::FindField()
{
    TPersaCodeClass* host = HostClass();
    return host ? host->FindField(FieldName()) : nullptr;
}

TPersaCodeProperty* TPersaCodeAttribute::FindValueProp()
{
    TPersaCodeClass* host = HostClass();
    return host ? host->FindProperty(ValuePropName()) : nullptr;
}

TPersaCodeProperty* TPersaCodeAttribute::FindCountProp()
{
    TPersaCodeClass* host = HostClass();
    return host ? host->FindProperty(CountPropName()) : nullptr;
}

TPersaCodeMethod* TPersaCodeAttribute::FindMethod(TPersaCodeContainerMethodType methodType)
{
    TPersaCodeClass* host = HostClass();
    return host ? host->FindMethod(GetMethodName(methodType)) : nullptr;
}

void TPersaCodeAttribute::Delete()
{
    TPersaCodeObject::Delete();
    TPersaCodeClass* host = HostClass();
    if (!host)
        return;
    // These members are found through names computed from Name and SingularName, so both must
    // still be the ones the members were declared under.
    host->DeleteObject(FindField());
    host->DeleteObject(FindValueProp());
    host->DeleteObject(FindCountProp());
}

bool TPersaCodeAttribute::CanHaveStorageName()
{
    // A part qualifies whatever its storage kind; other types only when embedded.
    return StorageKind() == TPersaStorageKind::skEmbedded || AttributeType() == TPersaAttributeType::atPart;
}

bool TPersaCodeAttribute::CanHaveExternalStorageName()
{
    return StorageKind() == TPersaStorageKind::skExternal;
}

bool TPersaCodeAttribute::CanHaveForeignKeyFields()
{
    return StorageKind() == TPersaStorageKind::skForeignKeys && AttributeType() == TPersaAttributeType::atReference;
}

bool TPersaCodeAttribute::CanBeExternal()
{
    const TPersaAttributeType type = AttributeType();
    return type == TPersaAttributeType::atPart || type == TPersaAttributeType::atParts
           || type == TPersaAttributeType::atReferences;
}

void TPersaCodeAttribute::Assign(const TPersistent* source)
{
    TPersaCodeObject::Assign(source);
    auto* other = dynamic_cast<const TPersaCodeAttribute*>(source);
    if (!other)
        return;
    // The getters used below are not const, and Metadata() may even create the source's metadata,
    // so the const has to be cast away.
    auto* from = const_cast<TPersaCodeAttribute*>(other);
    SetIsDefault(from->IsDefault());
    SetIsDescription(from->IsDescription());
    SetIsIndexed(from->IsIndexed());
    SetIsRequired(from->IsRequired());
    SetIsUnique(from->IsUnique());
    SetIsPrimaryKey(from->IsPrimaryKey());
    SetReadOnly(from->ReadOnly());
    // The field is copied, not the getter's result. Copying a derived "Order" would fix it as a
    // name set by hand, and it would stay "Order" after the attribute was renamed to "Items".
    SetSingularName(from->FSingularName);
    // Taken over as it is: the type below arrives without TypeChanged, so the visibility is not
    // adjusted to it.
    SetVisibility(from->Visibility());
    Metadata()->Assign(from->Metadata());
    // The type came with the metadata, past SetAttributeType.
    Tailor()->SetIsArray(IsContainer());
}

void TPersaCodeAttribute::SetName(const QString& value)
{
    if (value == Name())
        return;
    TPersaAttributeMetadata* metadata = Metadata();
    // Read before either name changes, so that the mark can be set again under the new name.
    const bool isDefault = metadata->IsDefault();
    TPersaCodeObject::SetName(value);
    metadata->SetName(value);
    // The class's default container follows the rename.
    if (isDefault)
        metadata->SetIsDefault(true);
    NotifyTailor();
}

// Reads "name: type", then what the type's processor takes, then the options. The type is set
// before the processor runs, so the processor fills metadata that already has its type.
void TPersaCodeAttribute::InternalRead(TPersaCodeReader& reader)
{
    SetName(reader.ReadToken());
    const TPersaTextPos saved = reader.Position();
    if (reader.ReadToken() != u':') {
        // Steps back over the wrong token, so that the error is raised where the colon was
        // expected.
        reader.SetPosition(saved);
        reader.ErrorExpected(QStringLiteral(":"), true);
    }
    const QString typeName = reader.ReadToken();
    TTypeProcessor* processor = PersaCodeFindTypeProcessor(typeName);
    // ErrorMessage must not return here, because the processor is used right after.
    if (!processor)
        reader.ErrorMessage(QStringLiteral("Unknown type: ") + typeName);
    SetAttributeTypeName(typeName);
    processor->Read(&reader, Metadata());
    ReadOptions(reader, processor);
}

// Accepts the options in any order and in any letter case until the statement ends or no token is
// left. A repeated option is simply applied again. Keywords not handled here, such as the storage
// kinds that InternalWrite puts out, are offered to the type's processor, and only if it refuses
// them is an error raised.
void TPersaCodeAttribute::ReadOptions(TPersaCodeReader& reader, TTypeProcessor* processor)
{
    TPersaAttributeMetadata* metadata = Metadata();
    while (!reader.Finished()) {
        if (reader.ReadEndOfStatement(false))
            break;
        const QString token = reader.ReadToken();
        if (token.isEmpty())
            break;
        const QString option = LowerCase(token);
        if (option == u"stored") {
            metadata->SetStorageName(reader.ReadStringValue());
        } else if (option == u"default") {
            // With a value, the default value; alone, the default container.
            if (AtStringLiteral(reader))
                metadata->SetDefaultValue(reader.ReadStringValue());
            else
                SetIsDefault(true);
        } else if (option == u"description") {
            metadata->SetIsDescription(true);
        } else if (option == u"usenull") {
            metadata->SetUseNull(true);
        } else if (option == u"index") {
            metadata->SetIndexName(reader.ReadStringValue().trimmed());
            metadata->SetIsIndexed(true);
        } else if (option == u"required") {
            metadata->SetIsRequired(true);
        } else if (option == u"localized") {
            metadata->SetIsLocalized(true);
        } else if (option == u"unique") {
            metadata->SetIsUnique(true);
        } else if (option == u"primarykey") {
            metadata->SetIsPrimaryKey(true);
        } else if (option == u"mask") {
            metadata->SetEditMask(reader.ReadStringValue());
        } else if (option == u"valid") {
            metadata->SetValidCharsString(reader.ReadStringValue());
        } else if (option == u"width") {
            metadata->SetDisplayWidth(reader.ReadInteger());
        } else if (option == u"label") {
            metadata->SetDisplayLabel(reader.ReadStringValue());
        } else if (!processor->ProcessOption(option)) {
            // The storage options of the type may also follow the others.
            reader.ErrorMessage(QStringLiteral("Unknown parameter: ") + option);
        }
    }
}

void TPersaCodeAttribute::InternalWrite(TPersaCodeWriter& writer)
{
    TPersaAttributeMetadata* metadata = Metadata();
    // The line is built whole and written at the end. An attribute Total with type text T, default
    // value 0 and the required flag gives "Total: T default '0' required;". Empty values and a
    // width of 0 are left out.
    QString line = Name() + QStringLiteral(": ") + AttributeTypeText();
    // The own storage name is written for every storage kind: leaving it
    // out would lose it when the line is read back.
    if (!metadata->StorageName().isEmpty())
        line += Option("stored", metadata->StorageName());
    // A reference or part may carry the name of the kind it had before
    // (foreign keys, then external, or the other way round): that name comes
    // first, so that the kind written last is the one read back.
    switch (metadata->StorageKind()) {
    case TPersaStorageKind::skExternal:
        if (!metadata->ForeignKeyFields().isEmpty())
            line += Option("foreignkeyfields", metadata->ForeignKeyFields());
        // Written even when the name is empty, since the keyword itself tells the storage kind;
        // the same holds for the virtual and foreign key cases.
        line += Option("external", metadata->ExternalStorageName());
        break;
    case TPersaStorageKind::skVirtual:
        line += Option("virtual", metadata->ExternalStorageName());
        break;
    case TPersaStorageKind::skForeignKeys:
        if (!metadata->ExternalStorageName().isEmpty())
            line += Option("external", metadata->ExternalStorageName());
        line += Option("foreignkeyfields", metadata->ForeignKeyFields());
        break;
    case TPersaStorageKind::skEmbedded:
        break;
    }
    if (!metadata->DefaultValue().isEmpty())
        line += Option("default", metadata->DefaultValue());
    if (!metadata->EditMask().isEmpty())
        line += Option("mask", metadata->EditMask());
    if (metadata->HasValidChars())
        line += Option("valid", metadata->ValidCharsString());
    if (metadata->DisplayWidth() != 0)
        line += QStringLiteral(" width ") + QString::number(metadata->DisplayWidth());
    if (metadata->HasDisplayLabel())
        line += Option("label", metadata->DisplayLabel());
    if (metadata->IsIndexed()) {
        line += QStringLiteral(" index");
        if (!metadata->IndexName().isEmpty())
            line += u' ' + Quoted(metadata->IndexName());
    }
    // The bare "default" must stay last, right before the semicolon. ReadOptions takes a quoted
    // literal after that word as the default value, so a quoted text following it would change its
    // meaning.
    const std::pair<bool, const char*> flags[] = {
        {metadata->IsDescription(), " description"}, {metadata->IsUnique(), " unique"},
        {metadata->IsPrimaryKey(), " primarykey"},   {metadata->IsRequired(), " required"},
        {metadata->IsLocalized(), " localized"},     {metadata->UseNull(), " usenull"},
        {IsDefault(), " default"},
    };
    for (const auto& [set, text] : flags)
        if (set)
            line += QString::fromLatin1(text);
    line += u';';
    WriteVerbatim(writer, line);
}
