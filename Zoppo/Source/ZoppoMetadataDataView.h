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

private:
    QStringList NameParts() const;
    QString LabelPath(const QString& AName) const;
    [[noreturn]] void RethrowNamingView(Exception& AError);
};

TZDataView* AsDataView(TZView* AView);
void RegisterZoppoMetadataDataView();
void UnregisterZoppoMetadataDataView();
