#pragma once

#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"
#include "ZoppoRules.h"
#include "ZoppoStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TZDataView;
class TZViewTable;
class TZViewTables;
class TZViewFields;
class TZViewField;
class TZViewTableStore;
class TZViewTableRecord;
class TZViewTableField;
class TZViewTableRecords;

// A field whose choices are filtered by the value of another field.
struct TZFilterByViewField
{
    TZViewField* DestinationField = nullptr;
    TZViewField* SourceField = nullptr;
    QString ForeignFieldName;
};

using TZViewFieldPredicate = std::function<bool(TZViewField*)>;
using TZFilterByPredicate = std::function<bool(const TZFilterByViewField&)>;

// A text naming a file that the framework stores in its upload folder.
class TZFileReferenceDataType : public TQelStringDataType
{
    TAVORIN_CLASS_INFO
public:
    QString GetTypeName() const override { return QStringLiteral("FileReference"); }
};

class TZHTMLMemoDataType : public TQelMemoDataType
{
    TAVORIN_CLASS_INFO
public:
    QString GetTypeName() const override { return QStringLiteral("HTMLMemo"); }
};

// A view of the records of one model, with detail tables to any depth.
class TZDataView : public TZView
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;

    TZViewTable* MainTable();
    // The database the view's "DatabaseRouter" chooses; empty without one.
    QString DatabaseName();

protected:
    QString GetDisplayLabel() override;
    QString GetDefaultImageName() override;
    QString GetImageName() override;
};

// A table of a data view. Every property its node does not state is read
// from its model's node of the same path.
class TZViewTable : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    // Own nodes first, then the model's (not while a lookup on this table
    // is already falling back, which stops the recursion of ModelName).
    TQelNode* FindNode(const QString& APath, bool ACreateMissingNodes = false) override;
    using TZMetadataItem::FindNode;
    QString GetResourceURI() override;
    bool IsAccessGranted(const QString& AMode) override;

    // Structure
    TZDataView* View();
    TZViewTable* MasterTable();
    bool IsDetail();
    TZViewFields* FieldsNode();
    int FieldCount();
    TZViewField* Fields(int I);
    TZViewTables* DetailTablesNode();
    int DetailTableCount();
    TZViewTable* DetailTables(int I);
    TZRules* Rules();

    // Model
    QString ModelName();
    TZModel* Model();
    bool HasModelName();
    QString ModelDetailReferenceName();
    TZModelDetailReference* ModelDetailReference();

    // Presentation
    QString DisplayLabel();
    QString GetDefaultDisplayLabel();
    QString PluralDisplayLabel();
    QString ImageName();
    bool IsLarge();
    bool IsReadOnly();
    QString DefaultFilter();
    QString DefaultSorting();
    QString DatabaseName();

    // Fields
    TZViewField* FindField(const QString& AName);
    TZViewField* FieldByName(const QString& AName);
    TZViewField* FindFieldByAliasedName(const QString& AAliasedName);
    TZViewField* FieldByAliasedName(const QString& AAliasedName);
    TZViewField* FindFieldByDBColumnName(const QString& ADBColumnName);
    TZViewField* FieldByDBColumnName(const QString& ADBColumnName);
    TZViewField* FindFieldByModelField(TZModelField* AModelField);
    TZViewField* FieldByModelField(TZModelField* AModelField);
    QList<TZViewField*> FieldsByModelFields(const QList<TZModelField*>& AModelFields);
    TZViewField* FindParentField(const QString& AFieldName);
    QString ApplyFieldAliasedName(const QString& AFieldName);
    QStringList GetFieldNames();
    QStringList GetKeyFieldAliasedNames();
    QList<TZViewField*> GetFieldArray(const TZViewFieldPredicate& AFilter);
    QList<TZFilterByViewField> GetFilterByFields(const TZFilterByPredicate& APredicate = {});

    // Detail tables
    TZViewTable* DetailTableByName(const QString& AName);
    int GetDetailTableIndex(TZViewTable* AViewTable);
    void AddDetailTable(TZViewTable* AViewTable);

    QStringList GetNamePath();
    TZLayout* FindLayout(const QString& AKind);
    bool IsFieldVisible(TZViewField* AField);
    // A new node, owned by the caller, with the fields' default values.
    TQelNode* GetDefaultValues(bool AKeyOnly);
    // A new store of this table's records, owned by the caller.
    TZViewTableStore* CreateStore();
    // The table's own rules, then the model's that the table does not name.
    void ApplyRules(const TZRuleApplyProc& AApplyProc);

private:
    // The messages of a table's bad metadata name the view they are in.
    [[noreturn]] void RethrowNamingView(Exception& AError);
    bool FFindingNode = false;
};

// The "DetailTables" node: its children named "Table" are view tables.
class TZViewTables : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TZViewTable* Table() const;
    TZView* View();
};

// The "Fields" node: every child is a view field.
class TZViewFields : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TZViewTable* Table() const;
    int FieldCount() const { return ChildCount(); }
    TZViewField* Fields(int I) const;
};

// One field of a view table: a field of the table's model ("Name") or,
// through a reference of it, of the referenced model ("Customer.Name").
// Its value is its alias; what it does not state comes from the model field.
class TZViewField : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TQelNode* FindNode(const QString& APath, bool ACreateMissingNodes = false) override;
    using TZMetadataItem::FindNode;
    bool GetEmptyAsNull() override;
    QString GetResourceURI() override;
    bool IsAccessGranted(const QString& AMode) override;

    // Structure and model
    TZViewTable* Table() const;
    TZModel* Model();
    QString ModelName();
    TZModelField* ModelField();
    TZModelField* FindModelField();
    bool HasModelField();
    QString FieldName();
    QString ReferenceName();
    TZModelField* ReferenceField();
    bool IsReference();
    bool IsDetailReference();
    bool IsKey();
    bool IsAutoAddField() const;

    // Names
    QString Alias();
    QString AliasedName();
    QString DBName();
    QString AliasedDBName();
    QString QualifiedDBName();
    QString QualifiedAliasedDBName();
    QString DBNameOrExpression();
    QString QualifiedDBNameOrExpression();
    QString QualifiedAliasedDBNameOrExpression();
    QString FieldNamesForUpdate();
    QString GetURLFieldName();
    static bool IsURLFieldName(const QString& AFieldName);

    // Types. The field's data type as the view or the model states it; the
    // node's own value (the alias) keeps converting through the node's type.
    TQelDataType* DataType();
    TQelDataType* ActualDataType();
    TFieldType FieldType();
    bool IsBlob();

    // Presentation and behaviour as stated, else the model field's
    QString DisplayLabel();
    QString DisplayLabel_Form();
    QString DisplayLabel_Grid();
    QString Hint();
    QString DisplayTemplate();
    QString DisplayFormat();
    QString EditFormat();
    int DisplayWidth();
    int DecimalPrecision();
    int Size();
    QString DefaultFilter();
    QString DefaultFilterConnector();
    QString LookupFilter();
    QString FileNameField();
    TQelPairs AllowedValues();
    TQelPairs GetColorsAsPairs();
    bool BlankValue();
    int AutoCompleteMinChars();
    bool EmptyAsNull() { return GetEmptyAsNull(); }
    bool IsRequired();
    bool CanInsert();
    bool CanUpdate();
    bool IsReadOnly();
    bool IsVisible();
    bool IsPassword();
    bool IsPicture();
    QString Expression();
    TZRules* Rules();

    bool CanEditField(bool AInsertOperation);
    Variant DefaultValue();
    void AppendDefaultValues(TQelNode* ANode);
    QList<TZFilterByViewField> GetFilterByFields();
    QList<TZViewField*> GetDerivedFields();
    bool DerivedFieldsExist();
    bool HasRules();
    void ApplyRules(const TZRuleApplyProc& AApplyProc);
    // The ORDER BY term of this field.
    QString BuildSortClause(bool AIsDescending);
    // New stores, owned by the caller (references only). The reference
    // store holds the referenced model's key and caption columns and no
    // record.
    TZStore* CreateReferenceStore();
    // The referenced row for AKeyValues, a variant array in key order.
    TZStore* CreateReferencedModelStore(const Variant& AKeyValues);
    // The derived fields' values for the referenced key AKeyValues (several
    // key values joined by the multi-field separator).
    TZStore* CreateDerivedFieldsStore(const QString& AKeyValues);

private:
    QStringList NameParts() const;
    QString LabelPath(const QString& AName) const;
    [[noreturn]] void RethrowNamingView(Exception& AError);
};

// ---------------------------------------------------------------------------
// Records of a view table in memory
// ---------------------------------------------------------------------------

class TZViewTableHeaderField : public TZHeaderField
{
    TAVORIN_CLASS_INFO
public:
    TZViewField* ViewField() const { return FViewField; }
    bool ViewFieldIsPassword() const { return FViewFieldIsPassword; }
    const QString& ViewFieldDisplayTemplate() const { return FViewFieldDisplayTemplate; }
    TZModelField* ModelField() const { return FModelField; }
    int ViewFieldDecimalPrecision() const { return FViewFieldDecimalPrecision; }
    // Keeps the view field's password flag, display template and decimals, and takes
    // AOverrideDataType (else the view field's data type) as its own.
    TZViewTableHeaderField* SetViewField(TZViewField* AValue, TQelDataType* AOverrideDataType = nullptr);
    TZViewTableHeaderField* SetModelField(TZModelField* AValue);
    // The column of this field in a query result (see TZViewTableRecord).
    QString DataSetFieldName();

private:
    TZViewField* FViewField = nullptr;
    bool FViewFieldIsPassword = false;
    QString FViewFieldDisplayTemplate;
    int FViewFieldDecimalPrecision = 2;
    bool FDataTypeLocked = false;
    TZModelField* FModelField = nullptr;
    QString FDataSetFieldName;
    bool FHasDataSetFieldName = false;
};

class TZViewTableHeader : public TZHeader
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    TZViewTableHeaderField* AddField(const QString& AFieldName);
    TZViewTableHeaderField* FindField(const QString& AFieldName);
    TZViewTableHeaderField* FieldByName(const QString& AFieldName);
    TZViewTableHeaderField* Fields(int I) const;
};

class TZViewTableField : public TZField
{
    TAVORIN_CLASS_INFO
public:
    bool GetEmptyAsNull() override;
    int GetDecimalPrecision() override;
    // For display: a password shows as asterisks, a display template is
    // filled with the value and the record's other fields.
    QString GetAsJSONValue(bool AForDisplay, bool AQuote, bool AEmptyNulls) override;
    // For display a password shows as asterisks here too.
    QString GetAsXMLValue(bool AForDisplay, bool AEmptyNulls) override;

    TZViewTableRecord* ParentRecord() const;
    TZViewTableHeaderField* HeaderField() const;
    TZViewField* ViewField() const;
    TZModelField* ModelField() const;
    bool IsPhysicalPartOfReference();
    // The value's text for JSON before escaping, nulls as "null" (with
    // AIsNull set) or, with AEmptyNulls, as an empty text.
    QString GetJSONText(bool AForDisplay, bool AEmptyNulls, bool& AIsNull);
};

class TZViewTableRecord : public TZRecord
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    void AfterReadFromNode() override;
    QString GetDataSetFieldName(const QString& AFieldName) override;
    QString GetXMLTagName() override;
    void FieldChanging(TZField* AField, const Variant& AOldValue, Variant& ANewValue, bool& ADoIt) override;
    void FieldChanged(TZField* AField, const Variant& AOldValue, const Variant& ANewValue) override;
    void ExpandExpression(QString& AExpression) override;

    TZViewTableRecords* Records() const;
    TZViewTableStore* Store() const;
    TZViewTable* ViewTable() const;
    TZViewTableField* Fields(int I) const;
    TZViewTableField* FieldByName(const QString& AFieldName) const;
    TZViewTableField* FindField(const QString& AFieldName) const;
    TZViewTableStore* DetailStores(int I) const;
    TZViewTableStore* AddDetailStore(TZViewTableStore* AStore);

    void EnsureDetailStores();
    void LoadDetailStores();
    TZViewTableStore* FindDetailStoreByModelName(const QString& AModelName, bool AForceLoad = false);
    TZViewTableStore* GetDetailStoreByModelName(const QString& AModelName, bool AForceLoad = false);
    void SetDetailFieldValues(TZViewTableRecord* AMasterRecord);
    // Reads the record's row again; with AStrict a row that is gone raises.
    void Refresh(bool AStrict);

    void ApplyNewRecordRules();
    void ApplyEditRecordRules();
    void ApplyAfterShowEditWindowRules();
    void ApplyDuplicateRecordRules();
    // By state, with the values restored when a rule refuses.
    void ApplyBeforeRules();
    void ApplyAfterRules();

    // Deletes the files that emptied file-reference fields name; only files
    // inside the configuration's upload folder.
    void HandleDeleteFileInstructions();
    void ExpandFieldJSONValues(QString& AText, TZViewField* ASender);

private:
    friend class TZViewTableField;
    void ApplyStateRules(bool ABefore);
    TZViewField* FReferenceViewFieldBeingChanged = nullptr;
    // Fields whose display template is being filled, so templates that name
    // each other end.
    QList<TZField*> FFieldsBeingDisplayed;
};

class TZViewTableRecords : public TZRecords
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    QString GetXMLTagName() override;
    TZViewTableRecord* Append();
    TZViewTableRecord* AppendAndInitialize();
    TZViewTableRecord* FindRecord(TQelNode* AValues) const;
    TZViewTableRecord* GetRecord(TQelNode* AValues) const;
    TZViewTableRecord* Records(int I) const;
    TZViewTableStore* Store() const;
};

// The records of one view table, with its master record for a detail table.
class TZViewTableStore : public TZStore
{
    TAVORIN_CLASS_INFO
public:
    explicit TZViewTableStore(TZViewTable* AViewTable);
    const TClassInfo& GetChildClass(const QString& AName) override;

    TZViewTable* ViewTable() const { return FViewTable; }
    TZViewTableRecord* MasterRecord() const { return FMasterRecord; }
    void SetMasterRecord(TZViewTableRecord* AValue) { FMasterRecord = AValue; }
    TZViewTableHeader* Header();
    TZViewTableRecords* Records();

    // Replaces the records by the view table's rows; a page (AFrom rows
    // skipped, AFor rows) answers the total number of matching rows,
    // otherwise the number of records loaded.
    int Load(const QString& AFilter = QString(), const QString& ASort = QString(), int AFrom = 0, int AFor = 0,
             const TZRecordProc& AForEachRecord = {});
    TZViewTableRecord* AppendRecord(TQelNode* AValues = nullptr);
    TZViewTableRecord* GetRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                                 int AValueIndex = -1);
    TZViewTableRecord* FindRecord(const QJsonObject* AKey, const TFormatSettings& AFormatSettings,
                                  int AValueIndex = -1);

private:
    void AddHeaderField(const QString& AName, TQelDataType* ADataType, bool AIsKey, bool AIsReadable,
                        TZViewField* AViewField, TZModelField* AModelField);
    TNameTranslator KeyNameTranslator();
    TZViewTableRecord* FMasterRecord = nullptr;
    TZViewTable* FViewTable;
};

TZDataView* AsDataView(TZView* AView);
void RegisterZoppoMetadataDataView();
void UnregisterZoppoMetadataDataView();
