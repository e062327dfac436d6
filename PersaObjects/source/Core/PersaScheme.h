/*
 * Holds the table model as nested owned collections: a scheme owns its tables, and a table owns
 * its fields and indexes. The scheme also owns one catalog, which keeps a plain pointer back to it
 * and fills its table collection when it is set. Lookups by name or index return pointers into
 * these collections, so callers do not free them and must not keep them after the tables are
 * cleared.
 */
#pragma once

// The relational picture of a store: tables with their fields and indexes.
// A catalog fills a scheme; the model catalog derives the tables from the
// class model, a broker's catalog reads them from a database.

#include "FieldTypes.h"
#include "PersaMetadata.h"
#include "PersaTypes.h"

#include <QString>
#include <functional>
#include <memory>

// Needed ahead of their definitions because fields and indexes return their table, a table returns
// its scheme, and a scheme holds a catalog.
class TPersaScheme;
class TPersaCatalog;
class TPersaTableMetadata;

using TPersaDataTypes = TSet<TPersaDataType>;
using TPersaWarningEvent = std::function<void(TObject* sender, const QString& warningText)>;

// One column of a table. Type, size and options are plain values: setting one neither checks nor
// adjusts the others.
class TPersaFieldMetadata : public TPersaMetadata
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaFieldMetadata(TCollection* collection = nullptr);
    ~TPersaFieldMetadata() override;

    TPersaDataType DataType() const { return FDataType; }
    void SetDataType(TPersaDataType value) { FDataType = value; }
    TPersaFieldOptions Options() const { return FOptions; }
    void SetOptions(TPersaFieldOptions value) { FOptions = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    // Further types accepted as a match when fields are compared; they do not change the field's
    // own type.
    TPersaDataTypes AlternateDataTypes() const { return FAlternateDataTypes; }
    void SetAlternateDataTypes(TPersaDataTypes value) { FAlternateDataTypes = value; }
    TPersaTableMetadata* TableMetadata() const;

    void Assign(const TPersistent* source) override;
    // Equal types, or either type among the other's alternates.
    bool DataTypesEqual(const TPersaFieldMetadata* other) const;

protected:
    // Names (ignoring case), types by DataTypesEqual, and sizes for strings.
    bool InternalEquals(const TPersaMetadata* other) const override;

private:
    // A new field is an integer of size 0 without options until told otherwise.
    TPersaDataType FDataType = TPersaDataType::dtInteger;
    TPersaFieldOptions FOptions;
    int FSize = 0;
    TPersaDataTypes FAlternateDataTypes;
};

// One index of a table. It refers to its fields by name only, so renaming or removing a field does
// not update it.
class TPersaIndexMetadata : public TPersaMetadata
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaIndexMetadata(TCollection* collection = nullptr);
    ~TPersaIndexMetadata() override;

    // Field names separated by ";".
    const QString& Fields() const { return FFields; }
    void SetFields(const QString& value) { FFields = value; }
    TIndexOptions Options() const { return FOptions; }
    void SetOptions(TIndexOptions value) { FOptions = value; }
    TPersaTableMetadata* TableMetadata() const;

    void Assign(const TPersistent* source) override;
    // The field lists split at ";", trimmed, compared ignoring case.
    bool IsFieldIndexed(const TPersaFieldMetadata* field) const;

protected:
    // Names and field lists ignoring case, and identical options.
    bool InternalEquals(const TPersaMetadata* other) const override;

private:
    QString FFields;
    TIndexOptions FOptions;
};

// The fields of one table. Add, Find and Items hide the base versions to return the field type
// without a cast at the call.
class TPersaFieldMetadatas : public TPersaMetadatas
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaFieldMetadatas(TPersistent* owner = nullptr);
    ~TPersaFieldMetadatas() override;

    TPersaFieldMetadata* Add();
    TPersaFieldMetadata* AddFieldMetadata(const QString& name, TPersaDataType dataType, int size,
                                          TPersaFieldOptions options);
    TPersaFieldMetadata* Find(const QString& name) const;
    TPersaFieldMetadata* Items(int index) const;
};

// The indexes of one table, typed in the same way as the field collection.
class TPersaIndexMetadatas : public TPersaMetadatas
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaIndexMetadatas(TPersistent* owner = nullptr);
    ~TPersaIndexMetadatas() override;

    TPersaIndexMetadata* Add();
    TPersaIndexMetadata* AddIndexMetadata(const QString& name, const QString& fields, TIndexOptions options);
    TPersaIndexMetadata* Find(const QString& name) const;
    TPersaIndexMetadata* Items(int index) const;
    bool IsFieldIndexed(const TPersaFieldMetadata* field) const;
};

// One table with its fields and indexes. The count and find methods cope with collections that do
// not exist yet, so a const table can be inspected without changing it.
class TPersaTableMetadata : public TPersaMetadata
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaTableMetadata(TCollection* collection = nullptr);
    ~TPersaTableMetadata() override;

    // Created on first use.
    TPersaFieldMetadatas* FieldMetadatas();
    TPersaIndexMetadatas* IndexMetadatas();
    int FieldMetadataCount() const { return FFieldMetadatas ? FFieldMetadatas->Count() : 0; }
    int IndexMetadataCount() const { return FIndexMetadatas ? FIndexMetadatas->Count() : 0; }
    TPersaFieldMetadata* FindFieldMetadata(const QString& name) const;
    TPersaIndexMetadata* FindIndexMetadata(const QString& name) const;
    // The owner of the table's collection when that is a scheme.
    TPersaScheme* Scheme() const;

    void Assign(const TPersistent* source) override;

private:
    // nullptr until the accessor is first called; use the accessor or the counts instead of
    // reading these directly.
    std::unique_ptr<TPersaFieldMetadatas> FFieldMetadatas;
    std::unique_ptr<TPersaIndexMetadatas> FIndexMetadatas;
};

// The tables of a scheme. With a scheme as owner, a table can find its way back through Scheme().
class TPersaTableMetadatas : public TPersaMetadatas
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaTableMetadatas(TPersistent* owner = nullptr);
    ~TPersaTableMetadatas() override;

    TPersaTableMetadata* Add();
    TPersaTableMetadata* Find(const QString& name) const;
    TPersaTableMetadata* Items(int index) const;
};

// The root of the model, and the source of the settings a catalog uses while it fills the tables:
// id type, id size and blob format.
class TPersaScheme : public TPersaStreamable
{
    TAVORIN_CLASS_INFO

public:
    TPersaScheme();
    ~TPersaScheme() override;

    TPersaCatalog* Catalog() const { return FCatalog.get(); }
    // Frees the previous catalog and takes this one, which adds its tables
    // to the scheme's (without clearing them first).
    void SetCatalog(TPersaCatalog* value);

    // Creates the collection on first use, unlike the count and find methods below, which answer 0
    // or nullptr while there is none.
    TPersaTableMetadatas* TableMetadataCollection();
    int TableMetadataCount() const { return FTableMetadataCollection ? FTableMetadataCollection->Count() : 0; }
    // Raises EPersaRangeError for any index while no collection exists.
    TPersaTableMetadata* TableMetadatas(int index) const;
    TPersaTableMetadata* FindTableMetadata(const QString& name) const;

    TPersaStreamFormat BlobStreamFormat() const { return FBlobStreamFormat; }
    void SetBlobStreamFormat(TPersaStreamFormat value) { FBlobStreamFormat = value; }
    TPersaDataType IdDataType() const { return FIdDataType; }
    void SetIdDataType(TPersaDataType value) { FIdDataType = value; }
    int IdSize() const { return FIdSize; }
    void SetIdSize(int value) { FIdSize = value; }
    const TPersaWarningEvent& OnWarning() const { return FOnWarning; }
    void SetOnWarning(const TPersaWarningEvent& value) { FOnWarning = value; }

    // Virtual so that a scheme for a particular database can choose other column types; the model
    // catalog asks here for attribute columns.
    virtual TPersaDataType AttributeTypeToDataType(TPersaAttributeType attributeType) const;

private:
    TPersaWarningEvent FOnWarning;
    // TPersaCatalog is still incomplete at this point, so the destructor and SetCatalog, which
    // delete it, have to stay in the .cpp file.
    std::unique_ptr<TPersaCatalog> FCatalog;
    std::unique_ptr<TPersaTableMetadatas> FTableMetadataCollection;
    TPersaStreamFormat FBlobStreamFormat = TPersaStreamFormat::sfBinary;
    // Together with the type below, the form of id columns by default: a string of size 32. Change
    // both when ids are of another kind.
    int FIdSize = 32;
    TPersaDataType FIdDataType = TPersaDataType::dtString;
};

// A source of table descriptions. Copying is disabled; a catalog handed to a scheme is freed by
// that scheme and must not be freed elsewhere.
class TPersaCatalog : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCatalog(TPersaScheme* scheme);
    ~TPersaCatalog() override;
    TPersaCatalog(const TPersaCatalog&) = delete;
    TPersaCatalog& operator=(const TPersaCatalog&) = delete;

    TPersaScheme* Scheme() const { return FScheme; }
    virtual TPersaCatalogFeatures Features() const;
    const TPersaWarningEvent& OnWarning() const { return FOnWarning; }
    // SetCatalog on the scheme replaces a handler set here with its own; to hear warnings after
    // that, set the handler on the scheme.
    void SetOnWarning(const TPersaWarningEvent& value) { FOnWarning = value; }

    // Called by the scheme from SetCatalog. Implementations append to the collection they are
    // given, which may already hold tables from an earlier catalog.
    virtual void InitTableMetadatas(TPersaTableMetadatas* tableMetadatas) = 0;

protected:
    void Warning(const QString& text);

private:
    // Not owned: the scheme normally owns the catalog, so freeing it from here would run in a
    // circle.
    TPersaScheme* FScheme;
    TPersaWarningEvent FOnWarning;
};

// Derives tables from the class model alone, without a database connection.
class TPersaModelCatalog : public TPersaCatalog
{
    TAVORIN_CLASS_INFO

public:
    TPersaModelCatalog(TPersaScheme* scheme, TPersaModel* model);

    TPersaModel* Model() const { return FModel; }
    void InitTableMetadatas(TPersaTableMetadatas* tableMetadatas) override;

private:
    // Not owned; it has to be alive when the tables are filled. With nullptr no tables are added.
    TPersaModel* FModel;
};
