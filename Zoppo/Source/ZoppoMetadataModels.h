#pragma once

#include "ZoppoMetadata.h"
#include "ZoppoStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <utility>

class TZModel;
class TZModelField;
class TZModelFields;
class TZModelDetailReference;
class TZModelDetailReferences;
class TZModels;
class TZRule;
class TZRules;

using TZModelFieldPredicate = std::function<bool(TZModelField*)>;
using TZModelFieldProc = std::function<void(TZModelField*)>;
using TZModelClass = const TClassInfo*;

// What a field's spec text ("String(50) not null", "Reference(Customer)")
// says.
struct TZFieldSpec
{
    QString TypeName;
    int Size = 0;
    int Scale = 0;
    bool IsRequired = false; // " not null"
    bool IsKey = false;      // " primary key"
    QString ReferencedModelName;
};

// The field's value read as a field spec. A size or scale that is not an
// integer raises the platform's conversion error; a type name no data type
// knows is read as a plain type with size and scale.
TZFieldSpec ParseFieldSpec(TQelNode* AField);
TZFieldSpec ParseFieldSpec(const QString& AText);

// "CUSTOMER_NAME" and "CUSTOMER" give "Customer Name" and "Customer";
// "CustomerName" gives "Customer Name".
QString BeautifyDBName(const QString& AName);
// "Category" gives "Categories", "Customer" "Customers", "Address" stays.
QString MakePlural(const QString& AName);
// "{date}", "{time}", "{datetime}" and "{now}" (the whole value, any case)
// give the moment; any other value is returned unchanged.
Variant ExpandDefaultValueMacros(const Variant& AValue);

// The data type of reference fields: its value is the referenced record's key.
class TZReferenceDataType : public TQelDataType
{
    TAVORIN_CLASS_INFO
public:
    QString GetTypeName() const override { return QStringLiteral("Reference"); }
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode,
                                 const TFormatSettings& AFormatSettings) override;
    bool SupportsEmptyAsNull() const override { return true; }
    bool GetDefaultEmptyAsNull() const override { return true; }
};

// A model: one database table of a web application.
class TZModel : public TZMetadata
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    void BeforeSave() override;
    QString GetClassNameForResourceURI() const override { return QStringLiteral("Model"); }
    virtual QString BeautifyName(const QString& AName);

    TZModels* Catalog() const;
    QString ModelName() const { return PersistentName(); }
    QString PhysicalName();
    QString DefaultPhysicalName() const { return ModelName(); }
    QString DBTableName();
    QString DisplayLabel();
    QString DefaultDisplayLabel();
    QString PluralDisplayLabel();
    QString DefaultPluralDisplayLabel();
    QString PluralModelName();
    QString DefaultPluralModelName() const;
    QString ImageName();
    QString DefaultImageName() const { return QStringLiteral("default_model"); }
    bool IsLarge();
    bool IsReadOnly();
    QString DefaultFilter();
    QString DefaultSorting();
    QString DefaultDefaultSorting();
    QString LookupSorting();
    QString CaptionFieldName();
    TZModelField* CaptionField();
    TZModelField* DefaultCaptionField() { return FindDefaultCaptionField(); }
    QString DatabaseName();

    TZModelFields* Fields();
    int FieldCount();
    TZModelField* GetField(int I);
    TZModelField* FieldByName(const QString& AName);
    TZModelField* FindField(const QString& AName);
    TZModelField* FindFieldByPhysicalName(const QString& APhysicalName);
    void EnumFields(const TZModelFieldProc& AProc);
    void EnumPhysicalFields(const TZModelFieldProc& AProc);

    QStringList GetKeyFieldNames();
    QStringList GetKeyDBColumnNames(bool AQualify, bool AAlias);
    int KeyFieldCount();
    TZModelField* GetKeyField(int I);

    TZModelField* FindCaptionField();
    TZModelField* FindDefaultCaptionField();

    TZModelField* FindReferenceField(const QString& AForeignKeyName);
    TZModelField* FindReferenceField(const QString& AModelName, const QStringList& AFieldNames);
    TZModelField* FindReferenceField(TZModel* AModel);

    TZModelDetailReferences* DetailReferences();
    int DetailReferenceCount();
    TZModelDetailReference* GetDetailReference(int I);
    TZModelDetailReference* DetailReferenceByName(const QString& AName);
    TZModelDetailReference* FindDetailReference(const QString& AName);
    TZModelDetailReference* FindDetailReferenceByPhysicalName(const QString& APhysicalName);
    TZModelDetailReference* FindDetailReferenceByModel(TZModel* AModel);
    TZModelDetailReference* FindDetailReferenceByModelName(const QString& AModelName);
    TZModelDetailReference* FindDetailReferenceByField(TZModelField* AField);

    TZRules* Rules();

    // Record persistence of a model: hooks for descendants that keep the
    // records of their model somewhere; here nothing is loaded or saved.
    virtual int LoadRecords(TZStore* AStore, const QString& AFilterExpression, const QString& ASortExpression,
                            int AStart, int ALimit, const TZRecordProc& AForEachRecord = {});
    virtual void SaveRecords(TZStore* AStore, const TZRecordProc& APersist, const TZRecordProc& AAfterPersist,
                             bool AUseTransaction);
    virtual void SaveRecord(TZRecord* ARecord, const TZRecordProc& APersist, const TZRecordProc& AAfterPersist,
                            bool AUseTransaction);
    virtual void BeforeNewRecord(TZRecord* ARecord, bool AIsCloned) {}
    virtual void AfterNewRecord(TZRecord* ARecord) {}
};

// The Fields node of a model or of a reference field.
class TZModelFields : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;

    int FieldCount() const { return ChildCount(); }
    TZModelField* GetField(int I) const;
    TZModelField* ParentField() const;
    TZModelField* FieldByName(const QString& AName);
    TZModelField* FindField(const QString& AName);
    TZModelField* FindFieldByPhysicalName(const QString& APhysicalName);
    TZModelField* FindFieldByPredicate(const TZModelFieldPredicate& APredicate);
    QStringList GetFieldNames() const;
    QStringList GetDBColumnNames();
};

// One field of a model; its value is its spec text.
class TZModelField : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;
    void BeforeSave() override;
    bool GetEmptyAsNull() override;
    QString GetResourceURI() override;
    virtual QString BeautifyName(const QString& AName);

    TZModel* Model();
    QString FieldName() const { return Name(); }
    TZModelField* ParentField() const;
    bool IsContained() const { return ParentField() != nullptr; }
    QString PhysicalName();
    QString DBColumnName();
    QString DBColumnNameOrExpression();
    QString QualifiedDBColumnName();
    QString QualifiedDBColumnNameOrExpression();
    QString AliasedDBColumnName();
    QString AliasedDBColumnNameOrExpression();
    QString FieldNameOrExpression();

    // The field's data type as its field spec (or, for a sub-field of a
    // reference, the referenced key) gives it. The node's value itself keeps
    // converting through the node's own type (TQelNode::DataType), so the
    // spec text reads and writes as the text it is.
    TQelDataType* DataType();
    TQelDataType* GetActualDataType();
    int Size();
    int DecimalPrecision();
    bool IsRequired();
    bool IsKey();
    QString ReferencedModelName();
    bool IsReference();
    TZModel* ReferencedModel();
    QStringList ReferenceFieldNames();
    QList<TZModelField*> GetReferenceFields();

    QString EditFormat();
    QString DisplayTemplate();
    QString DefaultFilter();
    QString LookupFilter();
    QString Expression();
    QString FileNameField();
    QString DisplayFormat();
    QString DefaultFilterConnector();
    bool IsVisible();
    bool IsReadOnly();
    bool IsComputed();
    bool IsGenerated();
    bool BlankValue();
    int AutoCompleteMinChars();
    bool CanActuallyModify();
    bool CanInsert();
    bool CanUpdate();
    bool EmptyAsNull() { return GetEmptyAsNull(); }
    bool DefaultEmptyAsNull();
    TQelPairs AllowedValues();
    QString DisplayLabel();
    QString DefaultDisplayLabel();
    QString DisplayLabel_Form();
    QString DisplayLabel_Grid();
    QString Hint();
    int DisplayWidth();
    int DefaultDisplayWidth();
    Variant DefaultValue();

    TZModelFields* Fields();
    int FieldCount();
    TZModelField* GetField(int I);
    TZModelField* FieldByName(const QString& AName);
    TZModelField* FindField(const QString& AName);
    TZModelField* FindFieldByPhysicalName(const QString& APhysicalName);
    TZModelField* FindFieldByPredicate(const TZModelFieldPredicate& APredicate);
    QStringList GetFieldNames();
    QStringList GetDBColumnNames();
    QList<std::pair<TZModelField*, QString>> GetFilterByFields();

    TZRules* Rules();

private:
    bool IsReferenceSubField();
    TZFieldSpec Spec();
    // Adds the model and the field to the message of an error about them.
    [[noreturn]] void RethrowNamingField(Exception& AError);
};

// A node below a model that knows its model.
class TZModelSubobject : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    TZModel* Model();
};

// A master-detail link: its value names the detail model.
class TZModelDetailReference : public TZModelSubobject
{
    TAVORIN_CLASS_INFO
public:
    virtual QString BeautifyName(const QString& AName);

    QString DetailReferenceName() const { return Name(); }
    QString DetailModelName();
    TZModel* DetailModel();
    QString PhysicalName();
    QString DBForeignKeyName() { return PhysicalName(); }
    QString ReferenceFieldName();
    TZModelField* ReferenceField();
    QString DisplayLabel();
};

class TZModelDetailReferences : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;

    int DetailReferenceCount() const { return ChildCount(); }
    TZModelDetailReference* GetDetailReference(int I) const;
    TZModelDetailReference* DetailReferenceByName(const QString& AName);
    TZModelDetailReference* FindDetailReference(const QString& AName);
    TZModelDetailReference* FindDetailReferenceByPhysicalName(const QString& APhysicalName);
    TZModelDetailReference* FindDetailReferenceToModel(TZModel* AModel);
    TZModelDetailReference* FindDetailReferenceToModel(const QString& AModelName);
    TZModelDetailReference* FindDetailReferenceToField(TZModelField* AField);
};

class TZRules : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
public:
    const TClassInfo& GetChildClass(const QString& AName) override;

    int RuleCount() const { return ChildCount(); }
    TZRule* GetRule(int AIndex) const;
    bool HasRule(TZRule* ARule);
};

// Its name selects a rule implementation; its children are the parameters.
class TZRule : public TZMetadataItem
{
    TAVORIN_CLASS_INFO
};

class TZModelRegistry : public TZMetadataRegistry
{
protected:
    void BeforeRegisterClass(const QString& AId, TQelClassRef AClass) override;
};

// The catalog of the models folder.
class TZModels : public TZMetadataCatalog
{
public:
    int ModelCount() const { return ObjectCount(); }
    TZModel* GetModel(int I);
    TZModel* FindModel(const QString& AName);
    TZModel* ModelByName(const QString& AName);
    TZModel* FindModelByNode(TQelNode* ANode);
    TZModel* ModelByNode(TQelNode* ANode);
    TZModel* FindModelByPhysicalName(const QString& APhysicalName);

    // The class of the models the catalog creates.
    static void SetDefaultModelClassType(TZModelClass AValue);
    static void ResetDefaultModelClassType();

protected:
    TZMetadataClass GetObjectClassType() const override;
    TZMetadataRegistry* GetMetadataRegistry() const override;
};

TZModelRegistry* ModelRegistry();
void RegisterZoppoModels();
void UnregisterZoppoModels();
