/*
 * Builds, looks up, copies and compares the description of tables, fields and indexes. Control
 * starts in the scheme: taking a catalog connects its warnings and hands it the scheme's table
 * collection to fill. The model catalog turns the storage maps of the class model into tables,
 * adding separate link tables for externally stored lists. Id type, id size and blob format are
 * read during that fill, so they must be set before the catalog is; later changes leave existing
 * tables as they are. Items find their table or scheme through the owner of the collection they
 * sit in.
 */
#include "PersaScheme.h"

#include "PersaPersistence.h"
#include "Reflection.h"
#include "Strings.h"

namespace {

// "ParentClass; ParentId" gives "ParentClass" and "ParentId". An empty part between two separators
// is kept as an empty name.
QStringList IndexFieldNames(const QString& fields)
{
    QStringList names;
    for (const QString& part : fields.split(u';'))
        names << Trim(part);
    return names;
}

} // namespace

// ---- Field metadata -------------------------------------------------------------------------

const TClassInfo& TPersaFieldMetadata::ClassInfo()
{
    // Built on the first call and shared afterwards. The two factories match the two ways to
    // construct an item: alone, or inside a collection.
    static const TClassInfo info(TClassInfoBuilder<TPersaFieldMetadata>("TPersaFieldMetadata")
                                     .Parent<TPersaMetadata>()
                                     .Factory()
                                     .Factory<TCollection*>());
    return info;
}

TPersaFieldMetadata::TPersaFieldMetadata(TCollection* collection) : TPersaMetadata(collection) {}
TPersaFieldMetadata::~TPersaFieldMetadata() = default;

// Goes from the item to its collection and on to that collection's owner. The result is nullptr
// for an item outside a collection, or when the owner is not a table.
TPersaTableMetadata* TPersaFieldMetadata::TableMetadata() const
{
    auto* collection = dynamic_cast<TPersaOwnedCollection*>(Collection());
    return collection ? dynamic_cast<TPersaTableMetadata*>(collection->Owner()) : nullptr;
}

// Copies the description but not the membership: the target stays in its own collection. A source
// of another class is left to the base class.
void TPersaFieldMetadata::Assign(const TPersistent* source)
{
    if (auto* field = dynamic_cast<const TPersaFieldMetadata*>(source)) {
        SetName(field->Name());
        FDataType = field->FDataType;
        FAlternateDataTypes = field->FAlternateDataTypes;
        FOptions = field->FOptions;
        FSize = field->FSize;
        return;
    }
    TPersaMetadata::Assign(source);
}

// Symmetric but not transitive: two fields that both list a third type as alternate each match a
// field of that type, yet need not match one another. Do not group or sort fields by it. A nullptr
// never matches.
bool TPersaFieldMetadata::DataTypesEqual(const TPersaFieldMetadata* other) const
{
    return other
           && (FDataType == other->FDataType || other->FAlternateDataTypes.Contains(FDataType)
               || FAlternateDataTypes.Contains(other->FDataType));
}

bool TPersaFieldMetadata::InternalEquals(const TPersaMetadata* other) const
{
    auto* field = dynamic_cast<const TPersaFieldMetadata*>(other);
    if (!field || !SameText(Name(), field->Name()) || !DataTypesEqual(field))
        return false;
    // The size counts only when this field is a dtString: strings of 32 and 40 differ, while
    // integers declared with 0 and 32 are equal.
    return FDataType != TPersaDataType::dtString || FSize == field->FSize;
}

// ---- Index metadata --------------------------------------------------------------------------

const TClassInfo& TPersaIndexMetadata::ClassInfo()
{
    // Fields is the one property this class registers itself; the options are reachable through
    // the C++ accessors only.
    static const TClassInfo info(TClassInfoBuilder<TPersaIndexMetadata>("TPersaIndexMetadata")
                                     .Parent<TPersaMetadata>()
                                     .Factory()
                                     .Factory<TCollection*>()
                                     .Property("Fields", &TPersaIndexMetadata::Fields, &TPersaIndexMetadata::SetFields));
    return info;
}

TPersaIndexMetadata::TPersaIndexMetadata(TCollection* collection) : TPersaMetadata(collection) {}
TPersaIndexMetadata::~TPersaIndexMetadata() = default;

TPersaTableMetadata* TPersaIndexMetadata::TableMetadata() const
{
    auto* collection = dynamic_cast<TPersaOwnedCollection*>(Collection());
    return collection ? dynamic_cast<TPersaTableMetadata*>(collection->Owner()) : nullptr;
}

void TPersaIndexMetadata::Assign(const TPersistent* source)
{
    if (auto* index = dynamic_cast<const TPersaIndexMetadata*>(source)) {
        SetName(index->Name());
        FFields = index->FFields;
        FOptions = index->FOptions;
        return;
    }
    TPersaMetadata::Assign(source);
}

// The position in the list does not matter: an index on "Class;Id" covers Id as well as Class.
bool TPersaIndexMetadata::IsFieldIndexed(const TPersaFieldMetadata* field) const
{
    if (!field)
        return false;
    for (const QString& name : IndexFieldNames(FFields))
        if (SameText(name, field->Name()))
            return true;
    return false;
}

// Compares the field list as one text, without splitting it: "A;B" differs from "B;A" and also
// from "A; B", although IsFieldIndexed treats the last two spellings of a name alike.
bool TPersaIndexMetadata::InternalEquals(const TPersaMetadata* other) const
{
    auto* index = dynamic_cast<const TPersaIndexMetadata*>(other);
    return index && SameText(Name(), index->Name()) && FOptions == index->FOptions
           && SameText(FFields, index->FFields);
}

// ---- Collections ------------------------------------------------------------------------------

const TClassInfo& TPersaFieldMetadatas::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaFieldMetadatas>("TPersaFieldMetadatas").Parent<TPersaMetadatas>());
    return info;
}

// The class info passed here decides what the collection creates, and the static_casts in Add,
// Find and Items rely on it. Change them together.
TPersaFieldMetadatas::TPersaFieldMetadatas(TPersistent* owner)
    : TPersaMetadatas(owner, TPersaFieldMetadata::ClassInfo())
{
}

TPersaFieldMetadatas::~TPersaFieldMetadatas() = default;

TPersaFieldMetadata* TPersaFieldMetadatas::Add()
{
    return static_cast<TPersaFieldMetadata*>(TPersaMetadatas::Add());
}

// Appends without looking for a field of that name first. The returned item already belongs to the
// collection, so callers must not insert it again.
TPersaFieldMetadata* TPersaFieldMetadatas::AddFieldMetadata(const QString& name, TPersaDataType dataType, int size,
                                                            TPersaFieldOptions options)
{
    TPersaFieldMetadata* field = Add();
    field->SetName(name);
    field->SetDataType(dataType);
    field->SetSize(size);
    field->SetOptions(options);
    return field;
}

TPersaFieldMetadata* TPersaFieldMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaFieldMetadata*>(TPersaMetadatas::Find(name));
}

TPersaFieldMetadata* TPersaFieldMetadatas::Items(int index) const
{
    return static_cast<TPersaFieldMetadata*>(TPersaMetadatas::Items(index));
}

const TClassInfo& TPersaIndexMetadatas::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaIndexMetadatas>("TPersaIndexMetadatas").Parent<TPersaMetadatas>());
    return info;
}

TPersaIndexMetadatas::TPersaIndexMetadatas(TPersistent* owner)
    : TPersaMetadatas(owner, TPersaIndexMetadata::ClassInfo())
{
}

TPersaIndexMetadatas::~TPersaIndexMetadatas() = default;

TPersaIndexMetadata* TPersaIndexMetadatas::Add()
{
    return static_cast<TPersaIndexMetadata*>(TPersaMetadatas::Add());
}

// `name` may be empty, as it is for the primary keys the model catalog adds. `fields` is stored as
// given and split only when IsFieldIndexed needs the names.
TPersaIndexMetadata* TPersaIndexMetadatas::AddIndexMetadata(const QString& name, const QString& fields,
                                                            TIndexOptions options)
{
    TPersaIndexMetadata* index = Add();
    index->SetName(name);
    index->SetFields(fields);
    index->SetOptions(options);
    return index;
}

TPersaIndexMetadata* TPersaIndexMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaIndexMetadata*>(TPersaMetadatas::Find(name));
}

TPersaIndexMetadata* TPersaIndexMetadatas::Items(int index) const
{
    return static_cast<TPersaIndexMetadata*>(TPersaMetadatas::Items(index));
}

// True as soon as one index names the field, alone or together with others.
bool TPersaIndexMetadatas::IsFieldIndexed(const TPersaFieldMetadata* field) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->IsFieldIndexed(field))
            return true;
    return false;
}

const TClassInfo& TPersaTableMetadatas::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaTableMetadatas>("TPersaTableMetadatas").Parent<TPersaMetadatas>());
    return info;
}

TPersaTableMetadatas::TPersaTableMetadatas(TPersistent* owner)
    : TPersaMetadatas(owner, TPersaTableMetadata::ClassInfo())
{
}

TPersaTableMetadatas::~TPersaTableMetadatas()
{
    // Done here, while the object is still a complete TPersaTableMetadatas; in the base
    // destructors its dynamic type would already be that of the base.
    Clear();
}

TPersaTableMetadata* TPersaTableMetadatas::Add()
{
    return static_cast<TPersaTableMetadata*>(TPersaMetadatas::Add());
}

TPersaTableMetadata* TPersaTableMetadatas::Find(const QString& name) const
{
    return static_cast<TPersaTableMetadata*>(TPersaMetadatas::Find(name));
}

TPersaTableMetadata* TPersaTableMetadatas::Items(int index) const
{
    return static_cast<TPersaTableMetadata*>(TPersaMetadatas::Items(index));
}

// ---- Table metadata ---------------------------------------------------------------------------

const TClassInfo& TPersaTableMetadata::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaTableMetadata>("TPersaTableMetadata")
                                     .Parent<TPersaMetadata>()
                                     .Factory()
                                     .Factory<TCollection*>());
    return info;
}

TPersaTableMetadata::TPersaTableMetadata(TCollection* collection) : TPersaMetadata(collection) {}
TPersaTableMetadata::~TPersaTableMetadata() = default;

TPersaFieldMetadatas* TPersaTableMetadata::FieldMetadatas()
{
    // Passing `this` as owner is what lets TableMetadata() of a field lead back to this table.
    if (!FFieldMetadatas)
        FFieldMetadatas = std::make_unique<TPersaFieldMetadatas>(this);
    return FFieldMetadatas.get();
}

TPersaIndexMetadatas* TPersaTableMetadata::IndexMetadatas()
{
    if (!FIndexMetadatas)
        FIndexMetadatas = std::make_unique<TPersaIndexMetadatas>(this);
    return FIndexMetadatas.get();
}

// Looks without creating: a table whose fields were never asked for answers nullptr and stays
// unchanged.
TPersaFieldMetadata* TPersaTableMetadata::FindFieldMetadata(const QString& name) const
{
    return FFieldMetadatas ? FFieldMetadatas->Find(name) : nullptr;
}

TPersaIndexMetadata* TPersaTableMetadata::FindIndexMetadata(const QString& name) const
{
    return FIndexMetadatas ? FIndexMetadatas->Find(name) : nullptr;
}

// nullptr for a table created on its own, or held by a collection whose owner is not a scheme.
TPersaScheme* TPersaTableMetadata::Scheme() const
{
    auto* collection = dynamic_cast<TPersaOwnedCollection*>(Collection());
    return collection ? dynamic_cast<TPersaScheme*>(collection->Owner()) : nullptr;
}

void TPersaTableMetadata::Assign(const TPersistent* source)
{
    auto* table = dynamic_cast<const TPersaTableMetadata*>(source);
    if (!table) {
        TPersaMetadata::Assign(source);
        return;
    }
    SetName(table->Name());
    // The accessors create the target's collections when needed, so a copy has both even if the
    // source has none.
    FieldMetadatas()->Clear();
    // The count is 0 when the source has no collection, which keeps the direct use of its pointer
    // from touching a nullptr. New items are created here and filled by their own Assign, so the
    // two tables share no items.
    for (int i = 0; i < table->FieldMetadataCount(); ++i)
        FieldMetadatas()->Add()->Assign(table->FFieldMetadatas->Items(i));
    IndexMetadatas()->Clear();
    for (int i = 0; i < table->IndexMetadataCount(); ++i)
        IndexMetadatas()->Add()->Assign(table->FIndexMetadatas->Items(i));
}

// ---- Scheme ---------------------------------------------------------------------------------

const TClassInfo& TPersaScheme::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaScheme>("TPersaScheme").Parent<TPersaStreamable>().Factory());
    return info;
}

TPersaScheme::TPersaScheme() = default;

TPersaScheme::~TPersaScheme()
{
    // Members would otherwise be destroyed in reverse order of declaration, the tables before the
    // catalog. The explicit order lets the catalog, which was given those tables to fill, go
    // first.
    FCatalog.reset();
    FTableMetadataCollection.reset();
}

void TPersaScheme::SetCatalog(TPersaCatalog* value)
{
    // The scheme owns the catalog from here on. Passing nullptr only frees the old one; the tables
    // it added stay.
    FCatalog.reset(value);
    if (!value)
        return;
    // Connected before the fill, so that warnings raised while the tables are read are passed on.
    // FOnWarning is looked up at the time of the warning, so a handler set later on the scheme is
    // used too, and it receives the scheme as sender instead of the catalog.
    value->SetOnWarning([this](TObject*, const QString& text) {
        if (FOnWarning)
            FOnWarning(this, text);
    });
    value->InitTableMetadatas(TableMetadataCollection());
}

TPersaTableMetadatas* TPersaScheme::TableMetadataCollection()
{
    if (!FTableMetadataCollection)
        FTableMetadataCollection = std::make_unique<TPersaTableMetadatas>(this);
    return FTableMetadataCollection.get();
}

TPersaTableMetadata* TPersaScheme::TableMetadatas(int index) const
{
    // Before the collection exists there is no valid index, not even 0. Afterwards the range is
    // left to the collection.
    if (!FTableMetadataCollection)
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    return FTableMetadataCollection->Items(index);
}

TPersaTableMetadata* TPersaScheme::FindTableMetadata(const QString& name) const
{
    return FTableMetadataCollection ? FTableMetadataCollection->Find(name) : nullptr;
}

// The flag is true for any blob format other than sfBinary. Columns for embedded parts and lists
// get their type through this call, so the format influences them.
TPersaDataType TPersaScheme::AttributeTypeToDataType(TPersaAttributeType attributeType) const
{
    return PersaAttributeTypeToDataType(attributeType, FBlobStreamFormat != TPersaStreamFormat::sfBinary);
}

// ---- Catalogs ---------------------------------------------------------------------------------

const TClassInfo& TPersaCatalog::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCatalog>("TPersaCatalog").Parent<TObject>());
    return info;
}

TPersaCatalog::TPersaCatalog(TPersaScheme* scheme) : FScheme(scheme) {}
TPersaCatalog::~TPersaCatalog() = default;

// Tables, columns and indexes by default; a catalog that reads something else overrides this.
TPersaCatalogFeatures TPersaCatalog::Features() const
{
    return {TPersaCatalogFeature::cfReadTableInfo, TPersaCatalogFeature::cfReadColumnInfo,
            TPersaCatalogFeature::cfReadIndexInfo};
}

// Dropped silently without a handler. For a catalog held by a scheme, the handler is the one set
// in SetCatalog, which passes the text on.
void TPersaCatalog::Warning(const QString& text)
{
    if (FOnWarning)
        FOnWarning(this, text);
}

const TClassInfo& TPersaModelCatalog::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaModelCatalog>("TPersaModelCatalog").Parent<TPersaCatalog>());
    return info;
}

TPersaModelCatalog::TPersaModelCatalog(TPersaScheme* scheme, TPersaModel* model) : TPersaCatalog(scheme), FModel(model)
{
}

namespace {

// An object pointer takes two columns: "Owner" becomes "OwnerClass" and "OwnerId", both with the
// same options.
void AddClassAndIdFields(TPersaFieldMetadatas* fields, const QString& name, const TPersaScheme& scheme,
                         TPersaFieldOptions options)
{
    // Asks the scheme for the string type, so an override of AttributeTypeToDataType also applies
    // to the class column.
    fields->AddFieldMetadata(name + QStringLiteral("Class"),
                             scheme.AttributeTypeToDataType(TPersaAttributeType::atString), 32, options);
    fields->AddFieldMetadata(name + QStringLiteral("Id"), scheme.IdDataType(), scheme.IdSize(), options);
}

// A table that ties parents to children, both given as a class and id pair, so neither side is
// bound to a single class table. It joins the same collection as the class tables.
void AddLinkTable(TPersaTableMetadatas* tables, const QString& name, const TPersaScheme& scheme)
{
    using enum TPersaFieldOption;
    TPersaTableMetadata* link = tables->Add();
    link->SetName(name);
    TPersaFieldMetadatas* fields = link->FieldMetadatas();
    fields->AddFieldMetadata(QStringLiteral("Id"), scheme.IdDataType(), scheme.IdSize(), {foRequired, foIndexed});
    fields->AddFieldMetadata(QStringLiteral("ParentClass"), TPersaDataType::dtString, 32, {});
    fields->AddFieldMetadata(QStringLiteral("ParentId"), scheme.IdDataType(), scheme.IdSize(), {});
    fields->AddFieldMetadata(QStringLiteral("ChildClass"), TPersaDataType::dtString, 32, {});
    fields->AddFieldMetadata(QStringLiteral("ChildId"), scheme.IdDataType(), scheme.IdSize(), {});
    fields->AddFieldMetadata(QStringLiteral("SequenceNo"), TPersaDataType::dtInteger, 32, {});
    // The link row has an id of its own, which alone is the key; class tables use class and id
    // together.
    link->IndexMetadatas()->AddIndexMetadata(QString(), QStringLiteral("Id"),
                                             {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    // Not unique, since one parent may have many rows. A link table "PersonPhones" gets the index
    // "PersonPhones_PL".
    link->IndexMetadatas()->AddIndexMetadata(name + QStringLiteral("_PL"), QStringLiteral("ParentClass;ParentId"), {});
}

} // namespace

void TPersaModelCatalog::InitTableMetadatas(TPersaTableMetadatas* tableMetadatas)
{
    using enum TPersaFieldOption;
    using enum TPersaAttributeType;
    if (!tableMetadatas || !FModel)
        return;
    // The maps live only for this call; what the tables need from them is copied into the new
    // items.
    std::unique_ptr<TPersaAttributeMaps> maps(PersaCreateStorageMaps(FModel->ClassMetadatas()));
    if (!maps)
        return;
    // The catalog must have been created with a scheme: it is dereferenced here as soon as there
    // is a model with maps.
    const TPersaScheme& scheme = *Scheme();
    for (int m = 0; m < maps->Count(); ++m) {
        TPersaAttributeMap* map = maps->Items(m);
        // Added before its attributes are visited, so a class table comes ahead of the link tables
        // its lists bring along.
        TPersaTableMetadata* table = tableMetadatas->Add();
        table->SetName(map->Name());
        TPersaFieldMetadatas* fields = table->FieldMetadatas();
        TPersaIndexMetadatas* indexes = table->IndexMetadatas();
        fields->AddFieldMetadata(QStringLiteral("Class"), TPersaDataType::dtString, 32, {foRequired, foIndexed});
        fields->AddFieldMetadata(QStringLiteral("Id"), scheme.IdDataType(), scheme.IdSize(), {foRequired, foIndexed});
        fields->AddFieldMetadata(QStringLiteral("UpdateCount"), TPersaDataType::dtInteger, 0, {});
        // The key is the pair, so the same Id may occur under two classes stored in one table.
        indexes->AddIndexMetadata(QString(), QStringLiteral("Class;Id"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});

        for (int a = 0; a < map->Count(); ++a) {
            const TPersaAttributeMetadata* attribute = map->Items(a);
            const QString fieldName = attribute->FieldName();
            const TPersaAttributeType type = attribute->AttributeType();
            const TPersaStorageKind kind = attribute->StorageKind();
            const TPersaFieldOptions required =
                attribute->IsRequired() ? TPersaFieldOptions{foRequired} : TPersaFieldOptions{};
            // References always become a class and id pair; the storage kind is not consulted.
            if (type == atReference) {
                AddClassAndIdFields(fields, fieldName, scheme, required);
            } else if (type == atPart) {
                // An embedded part is stored inside the owner's row, in one column; an external
                // one is pointed to like a reference. Any other storage kind adds no column.
                if (kind == TPersaStorageKind::skEmbedded)
                    fields->AddFieldMetadata(fieldName, scheme.AttributeTypeToDataType(type), attribute->Size(), {});
                else if (kind == TPersaStorageKind::skExternal)
                    AddClassAndIdFields(fields, fieldName, scheme, required);
            } else if (type == atParts || type == atReferences) {
                // An external list leaves no column in this table, because its rows in the link
                // table carry the parent's class and id. The link table takes its name from the
                // attribute, not from the map.
                if (kind == TPersaStorageKind::skEmbedded)
                    fields->AddFieldMetadata(fieldName, scheme.AttributeTypeToDataType(type), attribute->Size(), {});
                else if (kind == TPersaStorageKind::skExternal)
                    AddLinkTable(tableMetadatas, attribute->ExternalStorageName(), scheme);
            } else {
                TPersaFieldOptions options;
                if (attribute->IsIndexed()) {
                    // Without a name of its own the index is called after map and field: "Person"
                    // and "Name" give "PersonName".
                    const QString indexName =
                        attribute->IndexName().isEmpty() ? map->Name() + fieldName : attribute->IndexName();
                    TIndexOptions indexOptions;
                    // The strictest case is tested first; with the plain unique test ahead of it,
                    // a primary key would be caught there and lose its primary mark.
                    if (attribute->IsUnique() && attribute->IsPrimaryKey()) {
                        indexOptions = {TIndexOption::ixPrimary, TIndexOption::ixUnique};
                        options = {foIndexed, foUnique, foPrimaryKey};
                    } else if (attribute->IsUnique()) {
                        indexOptions = {TIndexOption::ixUnique};
                        options = {foIndexed, foUnique};
                    } else {
                        options = {foIndexed};
                    }
                    indexes->AddIndexMetadata(indexName, fieldName, indexOptions);
                } else if (attribute->IsRequired()) {
                    options = {foRequired};
                }
                // Must follow the branches above: they assign the whole set, which would wipe out
                // an option included earlier.
                if (attribute->IsLocalized())
                    options.Include(foMultiLanguage);
                fields->AddFieldMetadata(fieldName, scheme.AttributeTypeToDataType(type), attribute->Size(), options);
            }
        }
    }
}
