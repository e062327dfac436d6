/*
 * Answers questions about data models and their fields from a tree of named nodes: labels, column
 * names, types, keys, references between models, and default values. Little is cached here; most
 * getters read their node again and work out a default when it is empty. A field's type comes from
 * its own text or, for a sub-field of a reference, from the matching key of the referenced model,
 * so a simple question such as IsReference can travel across the catalog. The default model class
 * and the model registry are shared by the whole process, and a per-thread counter bounds the
 * reference lookups. RegisterZoppoModels has to run before a reference specification can be
 * parsed.
 */
#include "ZoppoMetadataModels.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "ZoppoConfig.h"
#include "ZoppoDatabaseRouter.h"

#include "DateTime.h"
#include "Fields.h"
#include "Format.h"
#include "Numbers.h"
#include "Strings.h"

#include <algorithm>
#include <initializer_list>
#include <memory>

namespace {

// The child class choice, the getters and the cleanup before a save all use these constants, so
// that a node is found, typed and dropped under the same name.
const QString fieldsName = QStringLiteral("Fields");
const QString detailReferencesName = QStringLiteral("DetailReferences");
const QString rulesName = QStringLiteral("Rules");
const QString allowedValuesName = QStringLiteral("AllowedValues");

// The variable lives inside the function, so it is set up on first use and does not depend on the
// start-up order of other static objects. The reference returned lets the setters below replace
// the class.
TZModelClass& modelClass()
{
    static TZModelClass cls = &TZModel::ClassInfo();
    return cls;
}

// Starts out empty. ModelRegistry fills it on demand and UnregisterZoppoModels empties it again,
// so callers that need an object go through ModelRegistry.
std::unique_ptr<TZModelRegistry>& registryInstance()
{
    static std::unique_ptr<TZModelRegistry> registry;
    return registry;
}

// With alternative labels on, "DisplayLabel" becomes "DisplayLabel2". The label getters read only
// the node named here: an empty alternative label leads to the computed default, not to the plain
// label.
QString labelNode(const QString& AName)
{
    return TZConfig::UseAltLabels() ? AName + u'2' : AName;
}

[[noreturn]] void fieldNotFound(const QString& AName)
{
    // The template is translated before the name goes in, so the translation key stays the same
    // for every field.
    throw EZError(Format(TranslateText(QStringLiteral("Field %s not found.")), {AName}));
}

// A node that holds nothing a user wrote: no children, no value and no
// comment above it. Only such nodes are dropped before a save.
bool isBare(TQelNode* ANode)
{
    return ANode->ChildCount() == 0 && ANode->AnnotationCount() == 0 && ANode->AsString().isEmpty();
}

// Every bare child of one of these names (a hand-edited file may repeat a
// name), so that a second save finds nothing more to drop.
void removeBareChildren(TQelTree* ATree, std::initializer_list<QString> ANames)
{
    // Runs from the last child to the first, because removing a child shifts the index of those
    // after it and a forward loop would skip one.
    for (int i = ATree->ChildCount() - 1; i >= 0; --i) {
        TQelNode* child = ATree->GetChild(i);
        const bool named = std::any_of(ANames.begin(), ANames.end(),
                                       [child](const QString& name) { return SameText(child->Name(), name); });
        if (named && isBare(child))
            ATree->RemoveChild(child);
    }
}

// Accepts null, which counts as not a reference.
bool isReferenceType(TQelDataType* AType)
{
    return AType && AType->InheritsFrom(TZReferenceDataType::ClassInfo());
}

// A hand-edited key may lead back to itself through references (a sub-field
// of a reference to its own model): resolving it would never end.
thread_local int referenceDepth = 0;
// Counts nested guards on one thread, whatever model they belong to: 32 may be open at once and
// the next one raises. A legitimate chain of references has to stay below that.
constexpr int maxReferenceDepth = 32;

// Held for as long as a lookup stays inside a referenced model. The destructor gives the level
// back on a normal return and on an exception alike.
class TReferenceDepthGuard
{
public:
    explicit TReferenceDepthGuard(TZModelField* AField)
    {
        // Checked before the increment: a constructor that throws gets no destructor call, so
        // counting first would leave the counter one too high for good.
        if (referenceDepth >= maxReferenceDepth) {
            // The field may stand outside a model, and the message then carries an empty model
            // name.
            TZModel* model = AField->Model();
            throw EZError(Format(TranslateText(QStringLiteral("The key of field %s in model %s refers back to itself.")),
                                 {AField->FieldName(), model ? model->ModelName() : QString()}));
        }
        ++referenceDepth;
    }
    ~TReferenceDepthGuard() { --referenceDepth; }
    // A copy would lower the counter a second time for a single increase.
    TReferenceDepthGuard(const TReferenceDepthGuard&) = delete;
    TReferenceDepthGuard& operator=(const TReferenceDepthGuard&) = delete;
};

} // namespace

// ---------------------------------------------------------------------------
// Name operations and field specifications
// ---------------------------------------------------------------------------

TZFieldSpec ParseFieldSpec(TQelNode* AField)
{
    // A field's specification is the node's own value, while its other properties are child nodes.
    Assert(AField != nullptr, QStringLiteral("ParseFieldSpec: Assigned(AField)"));
    return ParseFieldSpec(AField->AsString());
}

// Splits a text such as "Decimal(10,2) not null primary key" into type Decimal, size 10, scale 2,
// required and key. "Reference(Customer)" gives a referenced model name instead of a size. A size
// or scale that is not a number makes StrToInt raise EConvertError, which TZModelField::Spec
// catches to add the field's name.
TZFieldSpec ParseFieldSpec(const QString& AText)
{
    TZFieldSpec spec;
    const QString notNull = QStringLiteral(" not null");
    const QString primaryKey = QStringLiteral(" primary key");
    // Both flags are read from the full text, before the endings are cut off below.
    spec.IsRequired = AText.contains(notNull, Qt::CaseInsensitive);
    spec.IsKey = AText.contains(primaryKey, Qt::CaseInsensitive);
    QString text = AText;
    // The key ending goes first because it stands last: only once it is gone does " not null" end
    // the text and get cut too. In the other order "String(10) not null primary key" would keep "
    // not null" in the text to be split.
    if (text.endsWith(primaryKey, Qt::CaseInsensitive))
        text.chop(primaryKey.size());
    if (text.endsWith(notNull, Qt::CaseInsensitive))
        text.chop(notNull.size());
    QStringList pieces = SplitText(text, QStringLiteral("(,)"));
    // A closing parenthesis can leave an empty piece at the end, which must not be taken for a
    // scale.
    while (!pieces.isEmpty() && Trim(pieces.last()).isEmpty())
        pieces.removeLast();
    // Text without a type, such as an empty value or a bare " not null", means a String. The flags
    // set above are kept.
    if (pieces.isEmpty()) {
        spec.TypeName = QStringLiteral("String");
        return spec;
    }
    spec.TypeName = pieces.first();
    if (pieces.size() < 2)
        return spec;
    const TQelClassRef typeClass = DataTypeRegistry()->FindClass(spec.TypeName);
    // The registered class decides, not the word "Reference", so a type derived from the reference
    // type is parsed the same way. If the type were not registered, the model name would fall
    // through to StrToInt and raise.
    if (typeClass && typeClass->InheritsFrom(TZReferenceDataType::ClassInfo())) {
        // The -1 keeps a reference apart from a scale of 0, which DecimalPrecision turns into 2.
        spec.Scale = -1;
        spec.ReferencedModelName = pieces.at(1);
        return spec;
    }
    spec.Size = StrToInt(Trim(pieces.at(1)));
    // "Decimal(10)" has two pieces and gets scale 0, "Decimal(10,3)" has three and gets scale 3.
    spec.Scale = pieces.size() > 2 ? StrToInt(Trim(pieces.at(2))) : 0;
    return spec;
}

// Turns a name into a readable label in one of two ways. Names with an underscore or without lower
// case letters are split at the underscores and capitalized; the others get a space before each
// capital, so "OrderDate" becomes "Order Date".
QString BeautifyDBName(const QString& AName)
{
    if (AName.contains(u'_') || AName == UpperCase(AName))
        return CapitalizeWords(UnderscoreToSpaced(AName));
    QString result;
    for (qsizetype i = 0; i < AName.size(); ++i) {
        const QChar c = AName.at(i);
        if (i > 0 && c == c.toUpper())
            result += u' ';
        result += c;
    }
    return result;
}

// Works on the text inside a "_(...)" wrapper if there is one: "_(Category)" gives "Categories". A
// name that already ends in s stays as it is, and an empty name stays empty.
QString MakePlural(const QString& AName)
{
    QString result = StripSuffix(StripPrefix(AName, QStringLiteral("_(")), QStringLiteral(")"));
    if (!result.isEmpty()) {
        if (result.endsWith(u'y', Qt::CaseInsensitive))
            result = result.chopped(1) + QStringLiteral("ies");
        else if (!result.endsWith(u's', Qt::CaseInsensitive))
            result += u's';
    }
    // The endings are added in lower case, so a name in capitals is raised again as a whole:
    // "CITY" becomes "CITies" and then "CITIES". The test uses the name as passed in, wrapper
    // included.
    if (AName == UpperCase(AName))
        result = UpperCase(result);
    return result;
}

// Replaces a macro only when it is the whole text, in upper or lower case, and returns a date or
// time value instead of a string. "{date}" is expanded, "from {date}" comes back unchanged, and so
// does a value that is not a string.
Variant ExpandDefaultValueMacros(const Variant& AValue)
{
    if (!VarIsStr(AValue))
        return AValue;
    const QString text = VarToStr(AValue);
    if (SameText(text, QStringLiteral("{date}")))
        return Variant::FromDateTime(Date());
    if (SameText(text, QStringLiteral("{time}")))
        return Variant::FromDateTime(Time());
    if (SameText(text, QStringLiteral("{datetime}")) || SameText(text, QStringLiteral("{now}")))
        return Variant::FromDateTime(Now());
    return AValue;
}

// ---------------------------------------------------------------------------
// TZReferenceDataType
// ---------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TZReferenceDataType, TQelDataType)

void TZReferenceDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetValue(AField->Value());
}

// A value cannot be converted from its Yaml text through the reference type itself. Code that
// handles values should ask for GetActualDataType, which follows the reference to the type of a
// real key.
void TZReferenceDataType::InternalYamlValueToNode(const QString&, TQelNode*, const TFormatSettings&)
{
    throw EQelError(Format(TranslateText(QStringLiteral("%s.InternalYamlValueToNode: Unsupported call.")),
                           {ClassName()}));
}

// ---------------------------------------------------------------------------
// TZModel
// ---------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TZModel, TZMetadata)
TAVORIN_DEFINE_CLASS_INFO(TZModelFields, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZModelField, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZModelSubobject, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZModelDetailReference, TZModelSubobject)
TAVORIN_DEFINE_CLASS_INFO(TZModelDetailReferences, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZRules, TZMetadataItem)
TAVORIN_DEFINE_CLASS_INFO(TZRule, TZMetadataItem)

const TClassInfo& TZModel::GetChildClass(const QString& AName)
{
    // Decides which class a child node gets, and the getters below cast to exactly these classes.
    // A new typed child needs a branch here as well as its getter.
    if (SameText(AName, fieldsName))
        return TZModelFields::ClassInfo();
    if (SameText(AName, detailReferencesName))
        return TZModelDetailReferences::ClassInfo();
    if (SameText(AName, rulesName))
        return TZRules::ClassInfo();
    return TZMetadata::GetChildClass(AName);
}

void TZModel::BeforeSave()
{
    TZMetadata::BeforeSave();
    // The getters make these nodes on first use; left empty they go again,
    // so reading a model never changes its file.
    removeBareChildren(this, {detailReferencesName, rulesName});
}

QString TZModel::BeautifyName(const QString& AName)
{
    return BeautifyDBName(AName);
}

TZModels* TZModel::Catalog() const
{
    return static_cast<TZModels*>(TZMetadata::Catalog());
}

// May be empty, unlike the same property of a field. DBTableName supplies the default, so use that
// one to build SQL.
QString TZModel::PhysicalName()
{
    return GetString(QStringLiteral("PhysicalName"));
}

QString TZModel::DBTableName()
{
    const QString name = PhysicalName();
    return name.isEmpty() ? DefaultPhysicalName() : name;
}

// The stored label wins and the beautified model name is the fallback, so "OrderLine" without a
// label shows as "Order Line".
QString TZModel::DisplayLabel()
{
    const QString label = GetString(labelNode(QStringLiteral("DisplayLabel")));
    return label.isEmpty() ? DefaultDisplayLabel() : label;
}

QString TZModel::DefaultDisplayLabel()
{
    return BeautifyName(ModelName());
}

QString TZModel::PluralDisplayLabel()
{
    const QString label = GetString(labelNode(QStringLiteral("PluralDisplayLabel")));
    return label.isEmpty() ? DefaultPluralDisplayLabel() : label;
}

// Builds on the display label, not on the model name, so a custom label also changes the plural:
// "Entry" gives "Entries".
QString TZModel::DefaultPluralDisplayLabel()
{
    return MakePlural(DisplayLabel());
}

QString TZModel::PluralModelName()
{
    const QString name = GetString(QStringLiteral("PluralModelName"));
    return name.isEmpty() ? DefaultPluralModelName() : name;
}

// Built from the model name alone, so that changing or switching labels does not alter it.
QString TZModel::DefaultPluralModelName() const
{
    return MakePlural(ModelName());
}

QString TZModel::ImageName()
{
    const QString name = GetString(QStringLiteral("ImageName"));
    return name.isEmpty() ? DefaultImageName() : name;
}

bool TZModel::IsLarge()
{
    return GetBoolean(QStringLiteral("IsLarge"), false);
}

bool TZModel::IsReadOnly()
{
    return GetBoolean(QStringLiteral("IsReadOnly"), false);
}

QString TZModel::DefaultFilter()
{
    return GetString(QStringLiteral("DefaultFilter"));
}

QString TZModel::DefaultSorting()
{
    const QString sorting = GetString(QStringLiteral("DefaultSorting"));
    return sorting.isEmpty() ? DefaultDefaultSorting() : sorting;
}

// Sorts by the key columns, qualified with the table and without aliases, as in "ORDERS.Id,
// ORDERS.Line". A model without a key yields an empty string here, because GetKeyDBColumnNames
// does not raise.
QString TZModel::DefaultDefaultSorting()
{
    return GetKeyDBColumnNames(true, false).join(QStringLiteral(", "));
}

// Without a stored sorting the caption field is used, by its expression if it has one. That path
// needs a model with at least one field, since CaptionField asserts that it found one.
QString TZModel::LookupSorting()
{
    const QString sorting = GetString(QStringLiteral("LookupSorting"));
    return sorting.isEmpty() ? CaptionField()->DBColumnNameOrExpression() : sorting;
}

QString TZModel::CaptionFieldName()
{
    return GetString(QStringLiteral("CaptionField"));
}

TZModelField* TZModel::CaptionField()
{
    TZModelField* field = FindCaptionField();
    Assert(field != nullptr, QStringLiteral("TZModel.CaptionField: Assigned(Result)"));
    return field;
}

// A DatabaseRouter node takes precedence over the configured database. Its value selects the
// router, and the node itself is passed along with the model.
QString TZModel::DatabaseName()
{
    if (TQelNode* router = FindChild(QStringLiteral("DatabaseRouter")))
        return DatabaseRouterFactory()->GetDatabaseName(router->AsString(), this, router);
    return TZConfig::Instance()->DatabaseName();
}

// Creates the node when it is absent, so the result can be used at once, even for a model without
// fields.
TZModelFields* TZModel::Fields()
{
    return As<TZModelFields>(FindChild(fieldsName, true));
}

int TZModel::FieldCount()
{
    return Fields()->FieldCount();
}

TZModelField* TZModel::GetField(int I)
{
    return Fields()->GetField(I);
}

TZModelField* TZModel::FieldByName(const QString& AName)
{
    return Fields()->FieldByName(AName);
}

TZModelField* TZModel::FindField(const QString& AName)
{
    return Fields()->FindField(AName);
}

TZModelField* TZModel::FindFieldByPhysicalName(const QString& APhysicalName)
{
    return Fields()->FindFieldByPhysicalName(APhysicalName);
}

// The count is taken once, before the first call, so AProc must not add or remove fields. A null
// AProc does nothing.
void TZModel::EnumFields(const TZModelFieldProc& AProc)
{
    if (!AProc)
        return;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i)
        AProc(GetField(i));
}

// Visits what has a column of its own: a field with sub-fields is replaced by those sub-fields.
// For Id, Customer (CustomerId, CustomerSite) and Date the calls are Id, CustomerId, CustomerSite,
// Date. Only one level is opened.
void TZModel::EnumPhysicalFields(const TZModelFieldProc& AProc)
{
    if (!AProc)
        return;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        const int subCount = field->FieldCount();
        if (subCount == 0) {
            AProc(field);
            continue;
        }
        for (int j = 0; j < subCount; ++j)
            AProc(field->GetField(j));
    }
}

// Lists the key names in the order of the fields, and that order carries meaning: sub-field number
// i of a reference is paired with name number i of this list. Reordering the key fields of a model
// therefore changes what the references to it resolve to. Raises if there is no key at all.
QStringList TZModel::GetKeyFieldNames()
{
    QStringList names;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        // A reference has no key column itself, so its sub-fields are listed instead. They take
        // IsKey from the reference, so either all of them are listed or none.
        if (field->IsReference()) {
            const int subCount = field->FieldCount();
            for (int j = 0; j < subCount; ++j)
                if (field->GetField(j)->IsKey())
                    names << field->GetField(j)->FieldName();
        } else if (field->IsKey()) {
            names << field->FieldName();
        }
    }
    if (names.isEmpty())
        throw EZError(Format(TranslateText(QStringLiteral("Model %s has no primary key.")), {ModelName()}));
    return names;
}

// Walks the fields exactly as GetKeyFieldNames does, so both lists run in parallel, but returns an
// empty list for a model without a key instead of raising.
QStringList TZModel::GetKeyDBColumnNames(bool AQualify, bool AAlias)
{
    QStringList names;
    auto add = [&](TZModelField* AField) {
        QString name = AQualify ? AField->QualifiedDBColumnName() : AField->DBColumnName();
        // The alias is added only where it says something new: column CUST_ID of field CustId
        // gives "CUST_ID CustId", while a column that matches the field name apart from case
        // stands alone.
        if (AAlias && !SameText(AField->DBColumnName(), AField->FieldName()))
            name += u' ' + AField->FieldName();
        names << name;
    };
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        if (field->IsReference()) {
            const int subCount = field->FieldCount();
            for (int j = 0; j < subCount; ++j)
                if (field->GetField(j)->IsKey())
                    add(field->GetField(j));
        } else if (field->IsKey()) {
            add(field);
        }
    }
    return names;
}

// Raises for a model without a key, through GetKeyFieldNames, so callers do not get 0.
int TZModel::KeyFieldCount()
{
    return int(GetKeyFieldNames().size());
}

// Key names can belong to sub-fields of a reference, which is why the field is looked up by name
// and not by its index in the model.
TZModelField* TZModel::GetKeyField(int I)
{
    const QStringList names = GetKeyFieldNames();
    Assert(I >= 0 && I < names.size(), QStringLiteral("TZModel.GetKeyField: I < KeyFieldCount"));
    return FieldByName(names.at(I));
}

// A caption name that matches no field is passed over without an error, and the default caption
// field is chosen.
TZModelField* TZModel::FindCaptionField()
{
    const QString name = CaptionFieldName();
    if (!name.isEmpty())
        if (TZModelField* field = FindField(name))
            return field;
    return FindDefaultCaptionField();
}

// Prefers the first visible field that is neither a reference nor a key, then the first visible
// key, then simply the first field. With Id as key, Customer as reference and Name, the result is
// Name. Null is returned only for a model without fields.
TZModelField* TZModel::FindDefaultCaptionField()
{
    const int count = FieldCount();
    TZModelField* firstCandidate = nullptr;
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        if (!field->IsVisible() || field->IsReference())
            continue;
        if (!field->IsKey())
            return field;
        if (!firstCandidate)
            firstCandidate = field;
    }
    if (firstCandidate)
        return firstCandidate;
    return count > 0 ? GetField(0) : nullptr;
}

// Compares with the physical name of the reference. A reference that stores none answers with its
// field name, so that can match as well.
TZModelField* TZModel::FindReferenceField(const QString& AForeignKeyName)
{
    Assert(!AForeignKeyName.isEmpty(), QStringLiteral("TZModel.FindReferenceField: AForeignKeyName <> ''"));
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        if (field->IsReference() && SameText(field->PhysicalName(), AForeignKeyName))
            return field;
    }
    return nullptr;
}

// Finds a reference by target model and names. One name is taken as the name of the reference
// field itself; several are taken as its sub-fields, in whatever order they come.
TZModelField* TZModel::FindReferenceField(const QString& AModelName, const QStringList& AFieldNames)
{
    Assert(!AModelName.isEmpty(), QStringLiteral("TZModel.FindReferenceField: AModelName <> ''"));
    Assert(!AFieldNames.isEmpty(), QStringLiteral("TZModel.FindReferenceField: Length(AFieldNames) > 0"));
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        if (!field->IsReference() || !SameText(field->ReferencedModelName(), AModelName))
            continue;
        if (AFieldNames.size() == 1) {
            if (SameText(field->FieldName(), AFieldNames.first()))
                return field;
            continue;
        }
        // Comparing the counts first rejects a reference that has only part of the names or more
        // of them. It also keeps FindField, which creates a missing Fields node, away from
        // references without sub-fields.
        if (field->FieldCount() != AFieldNames.size())
            continue;
        const bool all = std::all_of(AFieldNames.begin(), AFieldNames.end(),
                                     [field](const QString& name) { return field->FindField(name) != nullptr; });
        if (all)
            return field;
    }
    return nullptr;
}

// Returns the reference to AModel only if there is exactly one. With two of them, such as a
// billing and a shipping customer, the answer would be arbitrary, so null is returned and the
// caller has to decide by name.
TZModelField* TZModel::FindReferenceField(TZModel* AModel)
{
    // Looking up a missing model gives null, so a null AModel would match every broken reference.
    Assert(AModel != nullptr, QStringLiteral("TZModel.FindReferenceField: Assigned(AModel)"));
    TZModelField* found = nullptr;
    const int count = FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = GetField(i);
        if (!field->IsReference() || !Catalog())
            continue;
        // A reference to a model that is missing refers to no model.
        if (Catalog()->FindModel(field->ReferencedModelName()) != AModel)
            continue;
        if (found)
            return nullptr;
        found = field;
    }
    return found;
}

TZModelDetailReferences* TZModel::DetailReferences()
{
    return As<TZModelDetailReferences>(FindChild(detailReferencesName, true));
}

int TZModel::DetailReferenceCount()
{
    return DetailReferences()->DetailReferenceCount();
}

TZModelDetailReference* TZModel::GetDetailReference(int I)
{
    return DetailReferences()->GetDetailReference(I);
}

TZModelDetailReference* TZModel::DetailReferenceByName(const QString& AName)
{
    return DetailReferences()->DetailReferenceByName(AName);
}

TZModelDetailReference* TZModel::FindDetailReference(const QString& AName)
{
    return DetailReferences()->FindDetailReference(AName);
}

TZModelDetailReference* TZModel::FindDetailReferenceByPhysicalName(const QString& APhysicalName)
{
    return DetailReferences()->FindDetailReferenceByPhysicalName(APhysicalName);
}

TZModelDetailReference* TZModel::FindDetailReferenceByModel(TZModel* AModel)
{
    return DetailReferences()->FindDetailReferenceToModel(AModel);
}

TZModelDetailReference* TZModel::FindDetailReferenceByModelName(const QString& AModelName)
{
    return DetailReferences()->FindDetailReferenceToModel(AModelName);
}

TZModelDetailReference* TZModel::FindDetailReferenceByField(TZModelField* AField)
{
    return DetailReferences()->FindDetailReferenceToField(AField);
}

TZRules* TZModel::Rules()
{
    return As<TZRules>(FindChild(rulesName, true));
}

// The base versions of loading and saving do nothing: no record is read, no callback is called,
// and the count is 0.
int TZModel::LoadRecords(TZStore*, const QString&, const QString&, int, int, const TZRecordProc&)
{
    return 0;
}

void TZModel::SaveRecords(TZStore*, const TZRecordProc&, const TZRecordProc&, bool) {}

void TZModel::SaveRecord(TZRecord*, const TZRecordProc&, const TZRecordProc&, bool) {}

// ---------------------------------------------------------------------------
// TZModelFields
// ---------------------------------------------------------------------------

const TClassInfo& TZModelFields::GetChildClass(const QString&)
{
    return TZModelField::ClassInfo();
}

TZModelField* TZModelFields::GetField(int I) const
{
    return As<TZModelField>(GetChild(I));
}

// Null for the fields directly under a model, because their parent is the model and not a field.
// The inheritance of key and required flags from a reference rests on this.
TZModelField* TZModelFields::ParentField() const
{
    return dynamic_cast<TZModelField*>(Parent());
}

TZModelField* TZModelFields::FieldByName(const QString& AName)
{
    if (TZModelField* field = FindField(AName))
        return field;
    // This call does not return, so no value is needed after it.
    fieldNotFound(AName);
}

// A direct child first, then depth first into each child's sub-fields.
// The search does not create the Fields nodes it looks into.
TZModelField* TZModelFields::FindField(const QString& AName)
{
    if (TQelNode* child = FindChild(AName))
        return As<TZModelField>(child);
    for (int i = 0; i < FieldCount(); ++i)
        if (auto* sub = dynamic_cast<TZModelFields*>(GetField(i)->FindChild(fieldsName)))
            if (TZModelField* found = sub->FindField(AName))
                return found;
    return nullptr;
}

TZModelField* TZModelFields::FindFieldByPhysicalName(const QString& APhysicalName)
{
    return FindFieldByPredicate(
        [&APhysicalName](TZModelField* AField) { return SameText(AField->PhysicalName(), APhysicalName); });
}

// Tests all fields of this level before any sub-field, so a match near the root wins over an
// earlier but deeper one. The predicate may run twice on nothing but different fields, and the
// first hit ends the search.
TZModelField* TZModelFields::FindFieldByPredicate(const TZModelFieldPredicate& APredicate)
{
    Assert(static_cast<bool>(APredicate), QStringLiteral("TZModelFields.FindFieldByPredicate: Assigned(APredicate)"));
    for (int i = 0; i < FieldCount(); ++i)
        if (APredicate(GetField(i)))
            return GetField(i);
    for (int i = 0; i < FieldCount(); ++i)
        if (auto* sub = dynamic_cast<TZModelFields*>(GetField(i)->FindChild(fieldsName)))
            if (TZModelField* found = sub->FindFieldByPredicate(APredicate))
                return found;
    return nullptr;
}

QStringList TZModelFields::GetFieldNames() const
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i)
        names << GetChild(i)->Name();
    return names;
}

// Gives one column for each direct child, without opening the sub-fields of a reference.
QStringList TZModelFields::GetDBColumnNames()
{
    QStringList names;
    for (int i = 0; i < FieldCount(); ++i)
        names << GetField(i)->DBColumnName();
    return names;
}

// ---------------------------------------------------------------------------
// TZModelField
// ---------------------------------------------------------------------------

const TClassInfo& TZModelField::GetChildClass(const QString& AName)
{
    if (SameText(AName, rulesName))
        return TZRules::ClassInfo();
    if (SameText(AName, fieldsName))
        return TZModelFields::ClassInfo();
    return TZMetadataItem::GetChildClass(AName);
}

void TZModelField::BeforeSave()
{
    TZMetadataItem::BeforeSave();
    // Looking up a sub-field or asking for the rules creates these nodes, so those still bare are
    // dropped again.
    removeBareChildren(this, {fieldsName, allowedValuesName, rulesName});
}

QString TZModelField::BeautifyName(const QString& AName)
{
    return BeautifyDBName(AName);
}

// Null while the field is not in a model's tree. The methods below handle that case, so keep the
// check when adding new ones.
TZModel* TZModelField::Model()
{
    return dynamic_cast<TZModel*>(GetRoot());
}

// The direct parent is the Fields node, so the owning field is two levels up. Null for a field
// directly under the model.
TZModelField* TZModelField::ParentField() const
{
    auto* fields = dynamic_cast<TZModelFields*>(Parent());
    return fields ? fields->ParentField() : nullptr;
}

QString TZModelField::PhysicalName()
{
    return GetString(QStringLiteral("PhysicalName"), FieldName());
}

// A PhysicalName node that exists but is empty can still yield an empty string, hence the second
// fallback to the field name.
QString TZModelField::DBColumnName()
{
    const QString name = PhysicalName();
    return name.isEmpty() ? FieldName() : name;
}

QString TZModelField::DBColumnNameOrExpression()
{
    const QString expression = Expression();
    return expression.isEmpty() ? DBColumnName() : expression;
}

// Without a model the part before the dot is empty.
QString TZModelField::QualifiedDBColumnName()
{
    TZModel* model = Model();
    return (model ? model->DBTableName() : QString()) + u'.' + DBColumnName();
}

QString TZModelField::QualifiedDBColumnNameOrExpression()
{
    const QString expression = Expression();
    return expression.isEmpty() ? QualifiedDBColumnName() : expression;
}

// Adds the field name as an alias only when the column is called something else, so the result set
// carries the field names: CUST_ID becomes "CUST_ID CustId".
QString TZModelField::AliasedDBColumnName()
{
    const QString column = DBColumnName();
    return SameText(column, FieldName()) ? column : column + u' ' + FieldName();
}

QString TZModelField::AliasedDBColumnNameOrExpression()
{
    const QString column = DBColumnNameOrExpression();
    return SameText(column, FieldName()) ? column : column + u' ' + FieldName();
}

QString TZModelField::FieldNameOrExpression()
{
    const QString expression = Expression();
    return expression.isEmpty() ? FieldName() : expression;
}

// Call this only from inside a catch block: the bare throw raises the exception being handled
// again with its original type, and without one the program ends. The message is changed in place,
// so AError has to be the caught object itself and not a copy.
void TZModelField::RethrowNamingField(Exception& AError)
{
    TZModel* model = Model();
    AError.SetMessage(AError.Message() +
                      Format(TranslateText(QStringLiteral(" (model %s, field %s)")),
                             {model ? model->ModelName() : QString(), FieldName()}));
    throw;
}

// Parses the text again on each call, so an edited value takes effect at once. The model and field
// are added to a conversion error here, because the parser does not know them.
TZFieldSpec TZModelField::Spec()
{
    try {
        return ParseFieldSpec(this);
    } catch (EConvertError& e) {
        RethrowNamingField(e);
    }
}

bool TZModelField::IsReferenceSubField()
{
    TZModelField* parent = ParentField();
    return parent && parent->IsReference();
}

// Resolves the type in one of three ways. Without a catalog no reference can be followed, so the
// node's own type is used. A sub-field of a reference takes the type of the key at its position,
// and any other field the type named in its specification.
TQelDataType* TZModelField::DataType()
{
    TZModel* model = Model();
    if (!model || !model->Catalog())
        return TQelNode::DataType();
    if (IsReferenceSubField()) {
        TReferenceDepthGuard guard(this);
        TZModel* referenced = ParentField()->ReferencedModel();
        const QStringList keys = referenced->GetKeyFieldNames();
        // Pairs by position: if the referenced model has the keys Id and Site, sub-field 0 gets
        // the type of Id, sub-field 1 that of Site, and sub-field 2 raises.
        if (Index() >= keys.size())
            throw EZError(Format(TranslateText(QStringLiteral("Field %s of model %s has no matching key in model %s.")),
                                 {FieldName(), model->ModelName(), referenced->ModelName()}));
        // The key may itself be a sub-field of a reference to a third model. The call then repeats
        // there, and the guard above ends a circle.
        return referenced->FieldByName(keys.at(Index()))->GetActualDataType();
    }
    const QString typeName = Spec().TypeName;
    try {
        return DataTypeFactory()->GetDataType(typeName);
    } catch (EQelError& e) {
        RethrowNamingField(e);
    }
}

// Follows a reference to the type its value really has, which is the type of the first key of the
// referenced model. DataType stops at the reference type instead. Further keys are reached only
// through the sub-fields.
TQelDataType* TZModelField::GetActualDataType()
{
    TQelDataType* type = DataType();
    if (!isReferenceType(type))
        return type;
    TReferenceDepthGuard guard(this);
    TZModel* referenced = ReferencedModel();
    Assert(referenced != nullptr, QStringLiteral("TZModelField.GetActualDataType: Assigned(ReferencedModel)"));
    return referenced->GetKeyField(0)->GetActualDataType();
}

// A sub-field takes its size from the paired key, so a key String(20) makes the column that refers
// to it 20 wide whatever its own text says.
int TZModelField::Size()
{
    if (IsReferenceSubField()) {
        TReferenceDepthGuard guard(this);
        TZModel* referenced = ParentField()->ReferencedModel();
        const QStringList keys = referenced->GetKeyFieldNames();
        if (Index() < keys.size())
            return referenced->FieldByName(keys.at(Index()))->Size();
        DataType(); // raises the missing key
    }
    return Spec().Size;
}

int TZModelField::DecimalPrecision()
{
    int precision = 0;
    if (IsReferenceSubField()) {
        TReferenceDepthGuard guard(this);
        TZModel* referenced = ParentField()->ReferencedModel();
        const QStringList keys = referenced->GetKeyFieldNames();
        if (Index() >= keys.size())
            DataType(); // raises the missing key
        precision = referenced->FieldByName(keys.at(Index()))->DecimalPrecision();
    } else {
        precision = Spec().Scale;
    }
    // A scale of 0, written or left out, counts as 2. The -1 of a reference passes through, so a
    // caller has to expect a negative number.
    return precision == 0 ? 2 : precision;
}

// Sub-fields follow the field above them and their own text is not consulted: the columns of one
// reference are required together or not at all.
bool TZModelField::IsRequired()
{
    if (TZModelField* parent = ParentField())
        return parent->IsRequired();
    return Spec().IsRequired;
}

// Inherited from the field above in the same way, which is what lets the key lists take all
// sub-fields of a key reference.
bool TZModelField::IsKey()
{
    if (TZModelField* parent = ParentField())
        return parent->IsKey();
    return Spec().IsKey;
}

// A sub-field names the model its parent refers to, although IsReference on the sub-field itself
// tells about the type of the paired key.
QString TZModelField::ReferencedModelName()
{
    if (IsReferenceSubField())
        return ParentField()->ReferencedModelName();
    return Spec().ReferencedModelName;
}

bool TZModelField::IsReference()
{
    return isReferenceType(DataType());
}

// Null for a field that is not a reference. A reference whose model cannot be found raises
// instead, with the name of the field added, so a non-null result can be relied on after
// IsReference.
TZModel* TZModelField::ReferencedModel()
{
    if (!IsReference())
        return nullptr;
    const QString name = ReferencedModelName();
    try {
        return Model()->Catalog()->ModelByName(name);
    } catch (EZError& e) {
        RethrowNamingField(e);
    }
}

QStringList TZModelField::ReferenceFieldNames()
{
    if (!IsReference())
        return {};
    return As<TZModelFields>(ChildByName(fieldsName))->GetFieldNames();
}

QList<TZModelField*> TZModelField::GetReferenceFields()
{
    QList<TZModelField*> fields;
    if (!IsReference())
        return fields;
    auto* node = As<TZModelFields>(ChildByName(fieldsName));
    for (int i = 0; i < node->FieldCount(); ++i)
        fields << node->GetField(i);
    return fields;
}

QString TZModelField::EditFormat() { return GetString(QStringLiteral("EditFormat")); }
QString TZModelField::DisplayTemplate() { return GetString(QStringLiteral("DisplayTemplate")); }
QString TZModelField::DefaultFilter() { return GetString(QStringLiteral("DefaultFilter")); }
QString TZModelField::LookupFilter() { return GetString(QStringLiteral("LookupFilter")); }
QString TZModelField::Expression() { return GetString(QStringLiteral("Expression")); }
QString TZModelField::FileNameField() { return GetString(QStringLiteral("FileNameField")); }

QString TZModelField::DisplayFormat()
{
    const QString format = GetString(QStringLiteral("DisplayFormat"));
    if (!format.isEmpty() || !DataType()->HasScale())
        return format;
    // The scale sets the number of zeros: precision 3 gives ",0.000". The lower bound of 0 covers
    // the -1 that a reference reports.
    return QStringLiteral(",0.") + QString(std::max(0, DecimalPrecision()), u'0');
}

QString TZModelField::DefaultFilterConnector()
{
    return GetString(QStringLiteral("DefaultFilterConnector"), QStringLiteral("and"));
}

bool TZModelField::IsVisible() { return GetBoolean(QStringLiteral("IsVisible"), true); }
bool TZModelField::IsReadOnly() { return GetBoolean(QStringLiteral("IsReadOnly"), false); }
bool TZModelField::IsComputed() { return GetBoolean(QStringLiteral("IsComputed"), false); }
bool TZModelField::IsGenerated() { return GetBoolean(QStringLiteral("IsGenerated"), false); }
bool TZModelField::BlankValue() { return GetBoolean(QStringLiteral("BlankValue"), false); }
int TZModelField::AutoCompleteMinChars() { return GetInteger(QStringLiteral("AutoCompleteMinChars"), 4); }

// A field with an expression or a computed one has no column to write to. The two methods below
// let a node restrict writing further, but not lift this limit.
bool TZModelField::CanActuallyModify()
{
    return Expression().isEmpty() && !IsComputed();
}

bool TZModelField::CanInsert()
{
    // The node is checked for presence first, because an absent one means yes here, while a stored
    // false has to mean no.
    if (HasChild(QStringLiteral("CanInsert")))
        return GetBoolean(QStringLiteral("CanInsert")) && CanActuallyModify();
    return CanActuallyModify();
}

bool TZModelField::CanUpdate()
{
    if (HasChild(QStringLiteral("CanUpdate")))
        return GetBoolean(QStringLiteral("CanUpdate")) && CanActuallyModify();
    return CanActuallyModify();
}

bool TZModelField::GetEmptyAsNull()
{
    if (DataType()->SupportsEmptyAsNull())
        return DefaultEmptyAsNull();
    return TZMetadataItem::GetEmptyAsNull();
}

// Settles the setting in a fixed order: a type that does not support it says no, then a sub-field
// follows its parent, then the field's own node counts, and last the default of the type. A node
// on a sub-field therefore has no effect.
bool TZModelField::DefaultEmptyAsNull()
{
    TQelDataType* type = DataType();
    if (!type->SupportsEmptyAsNull())
        return false;
    if (TZModelField* parent = ParentField())
        return parent->EmptyAsNull();
    if (HasChild(QStringLiteral("EmptyAsNull")))
        return GetBoolean(QStringLiteral("EmptyAsNull"));
    return type->GetDefaultEmptyAsNull();
}

// Looks without creating the node, so a field with no list gives an empty result and leaves the
// tree unchanged.
TQelPairs TZModelField::AllowedValues()
{
    TQelNode* node = FindChild(allowedValuesName);
    return node ? node->GetChildPairs(false) : TQelPairs();
}

QString TZModelField::DisplayLabel()
{
    const QString label = GetString(labelNode(QStringLiteral("DisplayLabel")));
    return label.isEmpty() ? DefaultDisplayLabel() : label;
}

QString TZModelField::DefaultDisplayLabel()
{
    return BeautifyName(FieldName());
}

// Falls back in steps, from the form label to the general label and from there to the beautified
// field name. The grid label works the same way.
QString TZModelField::DisplayLabel_Form()
{
    const QString label = GetString(labelNode(QStringLiteral("DisplayLabel_Form")));
    return label.isEmpty() ? DisplayLabel() : label;
}

QString TZModelField::DisplayLabel_Grid()
{
    const QString label = GetString(labelNode(QStringLiteral("DisplayLabel_Grid")));
    return label.isEmpty() ? DisplayLabel() : label;
}

QString TZModelField::Hint()
{
    return GetString(labelNode(QStringLiteral("Hint")));
}

// A width of 0 counts as not set and gives way to the width that the data type derives from the
// size.
int TZModelField::DisplayWidth()
{
    const int width = GetInteger(QStringLiteral("DisplayWidth"), 0);
    return width != 0 ? width : DefaultDisplayWidth();
}

int TZModelField::DefaultDisplayWidth()
{
    return DataType()->GetDefaultDisplayWidth(Size());
}

// Expands in two stages: first a macro that makes up the whole value, then, for string fields
// only, those of the configured engine inside the text. Other types keep the value as it is, so a
// date macro remains a date.
Variant TZModelField::DefaultValue()
{
    TQelNode* node = FindChild(QStringLiteral("DefaultValue"));
    const Variant value = ExpandDefaultValueMacros(node ? node->Value() : Variant::Null());
    if (!DataType()->InheritsFrom(TQelStringDataType::ClassInfo()))
        return value;
    // From here on the result is text, so a string field without a default returns a string and
    // not Null.
    QString text = VarToStr(value);
    TZConfig::Instance()->MacroExpansionEngine()->Expand(text);
    return Variant(text);
}

// Appends the field name to the address of the model, and stays empty when the model has none, so
// that no address starts with a bare slash.
QString TZModelField::GetResourceURI()
{
    TZModel* model = Model();
    const QString uri = model ? model->GetResourceURI() : QString();
    return uri.isEmpty() ? QString() : uri + u'/' + FieldName();
}

TZModelFields* TZModelField::Fields()
{
    return As<TZModelFields>(FindChild(fieldsName, true));
}

int TZModelField::FieldCount()
{
    // Counting does not create the Fields node.
    TQelNode* fields = FindChild(fieldsName);
    return fields ? fields->ChildCount() : 0;
}

// Goes through Fields, which creates the node. Loops bounded by FieldCount avoid this, since they
// do not get here when there is nothing to read.
TZModelField* TZModelField::GetField(int I)
{
    return Fields()->GetField(I);
}

TZModelField* TZModelField::FieldByName(const QString& AName)
{
    return Fields()->FieldByName(AName);
}

TZModelField* TZModelField::FindField(const QString& AName)
{
    return Fields()->FindField(AName);
}

TZModelField* TZModelField::FindFieldByPhysicalName(const QString& APhysicalName)
{
    return Fields()->FindFieldByPhysicalName(APhysicalName);
}

TZModelField* TZModelField::FindFieldByPredicate(const TZModelFieldPredicate& APredicate)
{
    return Fields()->FindFieldByPredicate(APredicate);
}

QStringList TZModelField::GetFieldNames()
{
    return Fields()->GetFieldNames();
}

QStringList TZModelField::GetDBColumnNames()
{
    return Fields()->GetDBColumnNames();
}

// Pairs each child of FilterBy with its text, in the order of the nodes. The name is resolved by
// FieldByName of this field, which raises for a name it cannot find.
QList<std::pair<TZModelField*, QString>> TZModelField::GetFilterByFields()
{
    QList<std::pair<TZModelField*, QString>> result;
    TQelNode* filterBy = FindChild(QStringLiteral("FilterBy"));
    if (!filterBy)
        return result;
    for (TQelNode* child : filterBy->NodeList())
        result.append({FieldByName(child->Name()), child->AsString()});
    return result;
}

TZRules* TZModelField::Rules()
{
    return As<TZRules>(FindChild(rulesName, true));
}

// ---------------------------------------------------------------------------
// Sub-objects, detail references and rules
// ---------------------------------------------------------------------------

TZModel* TZModelSubobject::Model()
{
    // Climbs until the parent is no longer a node, which is the root of the tree. Unlike the same
    // method of a field, this asserts that the root is a model, so the callers below do not check
    // for null.
    TQelTree* ancestor = Parent();
    while (auto* node = dynamic_cast<TQelNode*>(ancestor))
        ancestor = node->Parent();
    auto* model = dynamic_cast<TZModel*>(ancestor);
    Assert(model != nullptr, QStringLiteral("TZModelSubobject.Model: the root is a TZModel"));
    return model;
}

QString TZModelDetailReference::BeautifyName(const QString& AName)
{
    return BeautifyDBName(AName);
}

// The node's value is the name of the detail model, while the name of the node is the name of the
// reference.
QString TZModelDetailReference::DetailModelName()
{
    return AsString();
}

TZModel* TZModelDetailReference::DetailModel()
{
    TZModel* model = Model();
    Assert(model->Catalog() != nullptr, QStringLiteral("TZModelDetailReference.DetailModel: Assigned(Catalog)"));
    return model->Catalog()->ModelByName(DetailModelName());
}

QString TZModelDetailReference::PhysicalName()
{
    return GetString(QStringLiteral("PhysicalName"));
}

QString TZModelDetailReference::ReferenceFieldName()
{
    return GetString(QStringLiteral("ReferenceField"));
}

// Finds the field in the detail model that points back to this master. A single such field needs
// no setting. If an order refers to a customer twice, through BillTo and ShipTo, the automatic
// search gives null and the ReferenceField node has to name one of them.
TZModelField* TZModelDetailReference::ReferenceField()
{
    TZModel* master = Model();
    TZModel* detail = DetailModel();
    if (TZModelField* field = detail->FindReferenceField(master))
        return field;
    const QString name = ReferenceFieldName();
    if (!name.isEmpty()) {
        TZModelField* field = detail->FieldByName(name);
        // The named field must really refer to this master; a wrong name ends in the error below
        // instead of joining unrelated models.
        if (field->IsReference() && detail->Catalog()->FindModel(field->ReferencedModelName()) == master)
            return field;
    }
    throw EZError(Format(
        TranslateText(QStringLiteral("No reference field in detail model %s to detail reference %s in master model %s.")),
        {detail->ModelName(), DetailReferenceName(), master->ModelName()}));
}

// Uses its own label, then that of the detail model, then its own name. The model is looked up
// with FindModel, so a label can be shown even if the detail model is missing.
QString TZModelDetailReference::DisplayLabel()
{
    const QString label = GetString(labelNode(QStringLiteral("DisplayLabel")));
    if (!label.isEmpty())
        return label;
    TZModel* master = Model();
    if (master->Catalog())
        if (TZModel* detail = master->Catalog()->FindModel(DetailModelName())) {
            const QString detailLabel = detail->DisplayLabel();
            if (!detailLabel.isEmpty())
                return detailLabel;
        }
    return BeautifyName(DetailReferenceName());
}

const TClassInfo& TZModelDetailReferences::GetChildClass(const QString&)
{
    return TZModelDetailReference::ClassInfo();
}

TZModelDetailReference* TZModelDetailReferences::GetDetailReference(int I) const
{
    return As<TZModelDetailReference>(GetChild(I));
}

TZModelDetailReference* TZModelDetailReferences::DetailReferenceByName(const QString& AName)
{
    return As<TZModelDetailReference>(ChildByName(AName));
}

TZModelDetailReference* TZModelDetailReferences::FindDetailReference(const QString& AName)
{
    return As<TZModelDetailReference>(FindChild(AName));
}

TZModelDetailReference* TZModelDetailReferences::FindDetailReferenceByPhysicalName(const QString& APhysicalName)
{
    for (int i = 0; i < DetailReferenceCount(); ++i)
        if (SameText(GetDetailReference(i)->PhysicalName(), APhysicalName))
            return GetDetailReference(i);
    return nullptr;
}

// Returns the reference only if it is the only one to that model, the same rule as
// FindReferenceField. Comparing resolved models needs a catalog, and without one nothing matches.
TZModelDetailReference* TZModelDetailReferences::FindDetailReferenceToModel(TZModel* AModel)
{
    TZModelDetailReference* found = nullptr;
    for (int i = 0; i < DetailReferenceCount(); ++i) {
        TZModelDetailReference* reference = GetDetailReference(i);
        TZModels* catalog = reference->Model()->Catalog();
        // A reference to a model that is missing refers to no model.
        if (!catalog || catalog->FindModel(reference->DetailModelName()) != AModel)
            continue;
        if (found)
            return nullptr;
        found = reference;
    }
    return found;
}

// Compares the stored names only, so it works without a catalog and for a model that does not
// exist. Two references to the same name again give null.
TZModelDetailReference* TZModelDetailReferences::FindDetailReferenceToModel(const QString& AModelName)
{
    TZModelDetailReference* found = nullptr;
    for (int i = 0; i < DetailReferenceCount(); ++i) {
        TZModelDetailReference* reference = GetDetailReference(i);
        if (!SameText(reference->DetailModelName(), AModelName))
            continue;
        if (found)
            return nullptr;
        found = reference;
    }
    return found;
}

// ReferenceField raises when it cannot resolve, so the references up to the match all have to be
// resolvable.
TZModelDetailReference* TZModelDetailReferences::FindDetailReferenceToField(TZModelField* AField)
{
    for (int i = 0; i < DetailReferenceCount(); ++i)
        if (GetDetailReference(i)->ReferenceField() == AField)
            return GetDetailReference(i);
    return nullptr;
}

const TClassInfo& TZRules::GetChildClass(const QString&)
{
    return TZRule::ClassInfo();
}

TZRule* TZRules::GetRule(int AIndex) const
{
    return As<TZRule>(GetChild(AIndex));
}

// Compares by name, not by object: a rule from another model counts as present if one of the same
// name is here. Null gives false.
bool TZRules::HasRule(TZRule* ARule)
{
    return ARule && FindChild(ARule->Name()) != nullptr;
}

// ---------------------------------------------------------------------------
// Registry and catalog
// ---------------------------------------------------------------------------

void TZModelRegistry::BeforeRegisterClass(const QString& AId, TQelClassRef AClass)
{
    // Refusing other classes at registration matters because the catalog getters below cast what
    // they find to TZModel. A null class is refused too and reported with an empty name.
    if (!AClass || !AClass->InheritsFrom(TZModel::ClassInfo()))
        throw EZError(Format(TranslateText(QStringLiteral("Cannot register class %s (Id %s). Class is not a %s subclass.")),
                             {AClass ? AClass->Name() : QString(), AId, QStringLiteral("TZModel")}));
}

TZModel* TZModels::GetModel(int I)
{
    return As<TZModel>(GetObject(I));
}

TZModel* TZModels::FindModel(const QString& AName)
{
    return As<TZModel>(FindObject(AName));
}

TZModel* TZModels::ModelByName(const QString& AName)
{
    return As<TZModel>(ObjectByName(AName));
}

TZModel* TZModels::FindModelByNode(TQelNode* ANode)
{
    return As<TZModel>(FindObjectByNode(ANode));
}

TZModel* TZModels::ModelByNode(TQelNode* ANode)
{
    return As<TZModel>(ObjectByNode(ANode));
}

// A model that stores no physical name is matched by its model name. Objects of another class are
// passed over.
TZModel* TZModels::FindModelByPhysicalName(const QString& APhysicalName)
{
    return As<TZModel>(FindObjectByPredicate([&APhysicalName](TZMetadata* AObject) {
        auto* model = dynamic_cast<TZModel*>(AObject);
        if (!model)
            return false;
        const QString name = model->PhysicalName().isEmpty() ? model->ModelName() : model->PhysicalName();
        return SameText(name, APhysicalName);
    }));
}

// Applies to every catalog in the process, because the class is kept outside the objects. The
// check keeps out null and unrelated classes, on which the casts to TZModel rely.
void TZModels::SetDefaultModelClassType(TZModelClass AValue)
{
    Assert(AValue && AValue->InheritsFrom(TZModel::ClassInfo()),
           QStringLiteral("TZModels.SetDefaultModelClassType: AValue inherits from TZModel"));
    modelClass() = AValue;
}

void TZModels::ResetDefaultModelClassType()
{
    modelClass() = &TZModel::ClassInfo();
}

// Read anew on each call, so a change of the default class reaches catalogs that already exist.
TZMetadataClass TZModels::GetObjectClassType() const
{
    return modelClass();
}

TZMetadataRegistry* TZModels::GetMetadataRegistry() const
{
    return ModelRegistry();
}

// Creates the registry on first use and keeps ownership of it. The pointer is valid until
// UnregisterZoppoModels runs; a call after that makes a new, empty registry.
TZModelRegistry* ModelRegistry()
{
    auto& registry = registryInstance();
    if (!registry)
        registry = std::make_unique<TZModelRegistry>();
    return registry.get();
}

// Makes the Reference type known, which ParseFieldSpec needs to tell a model name from a size. It
// may be called again, as the type is registered only if absent, but each call also resets the
// default model class, so set a custom class afterwards.
void RegisterZoppoModels()
{
    TZModels::ResetDefaultModelClassType();
    if (!DataTypeRegistry()->HasClass(QStringLiteral("Reference")))
        DataTypeRegistry()->RegisterClass(QStringLiteral("Reference"), &TZReferenceDataType::ClassInfo());
}

// Destroys the registry with its registered classes, so pointers obtained from ModelRegistry must
// no longer be used. The default model class stays as it is until it is set or reset.
void UnregisterZoppoModels()
{
    DataTypeRegistry()->UnregisterClass(QStringLiteral("Reference"));
    registryInstance().reset();
}
