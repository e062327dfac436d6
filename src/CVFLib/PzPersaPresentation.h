#pragma once

// The library's object data sets: field attributes from the model classes and
// the default dictionary component, an inclusion policy for dotted reference
// paths, field attributes that follow the current object, reference
// properties edited through their "Id" field, change counting, and for the
// selector a PQL command built from a where condition and an order clause.

#include "Component.h"
#include "DataSet.h"
#include "PersaPresentation.h"

#include <QString>
#include <functional>
#include <memory>

class TPzPersaObject;
class TPersaClassMetadata;

// Lets an application restrict fields (visibility, editability) per class;
// nothing is installed by default.
using TPzFieldSecurityProc = std::function<void(const TClassInfo* objectClass, TField* field)>;
// Called with true just before a selector is activated and with false when
// the activation finished or failed.
using TPzSelectorActivationProc = std::function<void(bool starting)>;
extern TPzFieldSecurityProc FieldSecurityProc;
extern TPzSelectorActivationProc SelectorActivationProc;

using TSubjectChangeEvent = std::function<void(TPersaExposer* sender, TObject* subject)>;

// The field-inclusion policy of a library data set.
class TPzIncludeFieldOptions : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    // EInvalidCast when the owner is no object data set.
    explicit TPzIncludeFieldOptions(TComponent* owner);

    TPersaCustomExposer* OwnerExposer() const { return FOwnerExposer; }
    bool AllDetailFields() const { return FAllDetailFields; }
    void SetAllDetailFields(bool value);
    int ReferenceStopLevel() const { return FReferenceStopLevel; }
    void SetReferenceStopLevel(int value);
    void Assign(const TPersistent* source) override;

private:
    void OptionsChanged();

    TPersaCustomExposer* FOwnerExposer;
    bool FAllDetailFields = false;
    int FReferenceStopLevel = 1;
};

// True when the name from its fourth character on is "_Description"
// (ignoring case) and its first three characters are an enabled language.
bool IsLocalizedDescriptionName(const QString& name);
// The display label, edit caption and column title of the model class for
// the property at Path.
void ApplyModelLabels(TField* field, const QString& path, const TClassInfo* aClass);

// The behaviour the exposer and the selector share, over either parent.
template <class Base>
class TPzPersaDataSet : public Base
{
public:
    explicit TPzPersaDataSet(TComponent* owner);
    ~TPzPersaDataSet() override;

    int ThoroughLevels() const { return FIncludeFieldOptions->ReferenceStopLevel(); }
    bool GetDictionaryAttributes() const { return FGetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value);
    bool ApplyFieldSecurityAttributes() const { return FApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { FApplyFieldSecurityAttributes = value; }
    const QString& RefreshLayoutFields() const { return FRefreshLayoutFields; }
    void SetRefreshLayoutFields(const QString& value) { FRefreshLayoutFields = value; }
    QString PzClassName() const { return const_cast<TPzPersaDataSet*>(this)->ObjectClassName(); }
    TPzIncludeFieldOptions* IncludeFieldOptions() const { return FIncludeFieldOptions.get(); }
    // Read with every CR LF shown as " - ".
    QString ContentDescription() const;
    void SetContentDescription(const QString& value) { FContentDescription = value; }
    bool DictionaryAttrUpdated() const { return FDictionaryAttrUpdated; }
    bool UpdatingFieldsAttributes() const { return FUpdatingFieldsAttributes; }

    TDataSetNotifyEvent OnCreateNestedDataSet;
    TDataSetNotifyEvent AfterCreateFields;
    bool UndoInProgress = false;

    // 0 with eoAutoApply; else the changed objects of the content.
    int ChangeCount();
    bool UpdatesPending();
    void ApplyAllChanges();
    void UpdateFieldsDescriptions();
    // EComponentError ERR_DEFAULT_DICT_NOT_FOUND without a default dictionary.
    void LoadDictionaryAttributes();
    void SetFieldSecurityAttributes();
    // Synchronises the field attributes with the current object; one
    // deLayoutChange event when anything changed.
    void ExposerFieldsUpdate();
    // Re-reads the field definitions (the inclusion policy changed).
    void RefreshFieldDefs() { this->InternalInitFieldDefs(); }
    // Hands the dictionary and inclusion settings down to nested data sets.
    void PropagateSettings();
    std::unique_ptr<TStream> CreateBlobStream(TField* field, TBlobStreamMode mode) override;
    void DataEvent(TDataEvent event, intptr_t info) override;
    TDataSet* CreateNestedDataSet(TDataSetField* field) override;

protected:
    void CreateFields() override;
    void DoAfterCancel() override;
    void DoAfterScroll() override;
    void DoBeforeOpen() override;
    void DoBeforePost() override;
    TFieldClass GetFieldClass(TFieldType type) const override;
    void InternalInitFieldDefs() override;
    void DoAfterPostField(TField* field) override;
    void DoIncludeField(const QString& fieldName, bool& include) override;
    void InitField(TField* field) override;
    void InitFieldDef(TFieldDef* fieldDef) override;
    void SaveField(TField* field) override;
    void UndoRecordBuffer() override;
    void WritePropertyValue(TField* field, TObject* object, const Variant& value) override;
    bool DoAddClassFieldDef(const QString& fieldName) override;

    // The class whose attributes the dictionary and the model describe.
    virtual const TClassInfo* RecordClass() { return this->ObjectClass(); }
    virtual QString RecordClassName() { return this->ObjectClassName(); }
    // The connector through which references are looked up.
    virtual TPersaConnector* ReferenceConnector() = 0;
    QString RefreshList();

    bool FGetDictionaryAttributes = true;
    bool FDictionaryAttrUpdated = false;
    QString FRefreshLayoutFields;
    std::unique_ptr<TPzIncludeFieldOptions> FIncludeFieldOptions;
    QString FContentDescription;
    bool FApplyFieldSecurityAttributes = true;
    bool FUpdatingFieldsAttributes = false;
};

class TPzPersaExposer : public TPzPersaDataSet<TPersaExposer>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaExposer(TComponent* owner = nullptr);
    ~TPzPersaExposer() override;

    TSubjectChangeEvent OnChangingSubject;

protected:
    void DoSetSubject(TObject* value) override;
    const TClassInfo* RecordClass() override;
    QString RecordClassName() override;
    TPersaConnector* ReferenceConnector() override;
};

class TPzPersaSelector : public TPzPersaDataSet<TPersaSelector>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaSelector(TComponent* owner = nullptr);
    ~TPzPersaSelector() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);
    const QString& WhereCondition() const { return FWhereCondition; }
    void SetWhereCondition(const QString& value);
    const QString& OrderByClause() const { return FOrderByClause; }
    void SetOrderByClause(const QString& value);
    // The order property when the class publishes it, else empty.
    QString OrderPropName();
    bool IsOrderDescending() const { return FOrderByClause.contains(QStringLiteral(" DESC")); }
    const QString& HiddenParams() const { return FHiddenParams; }

    TDataSetNotifyEvent OnGetParamValues;

    void SetAutoCommand(const QString& whereCond, const QString& orderBy, const QString& contentDesc);
    // Stores every object of the content in one transaction; a failure rolls
    // back and is raised with the Ids of the objects already stored.
    void StoreAllObjects();
    void UpdateParamsFromClass();
    void UpdateParams() override;
    void SetActive(bool value) override;

protected:
    void InternalOpen() override;
    TGetResult InternalGetRecord(TRecordBuffer buffer, TGetMode mode, bool doCheck) override;
    TPersaConnector* ReferenceConnector() override { return this->Connector(); }

private:
    void BuildAutoCommand();
    void MasterChanged();
    TPersaExposerLink* SelectorLink();

    std::unique_ptr<TPersaExposerLink> FMasterLink;
    bool FUniDirectional = false;
    QString FWhereCondition;
    QString FOrderByClause;
    QString FHiddenParams;
};

// Redirects a multi-language memo to its translation in the data language.
class TPzPersaBlobStream : public TPersaBlobStream
{
public:
    TPzPersaBlobStream(TField* field, TBlobStreamMode mode);
    int64_t Write(const void* buffer, int64_t count) override;

private:
    static TPersaBlob* Redirect(TField* field, TPersaBlob* master);

    TPersaBlob* FTranslationAttr = nullptr;
};

void RegisterPzPersaPresentationClasses();

// ---------------------------------------------------------------------------
// Object-aware client data set

#include "PzDBClient.h"

// The order column and direction of a local order clause ("NAME" or
// "NAME DESC"): the field text before " DESC", or the whole clause.
struct TPzOrderClause
{
    QString Fields;
    bool Descending = false;
};
TPzOrderClause ParseOrderClause(const QString& clause);
// The alias a statement gives the column: the text in double quotes after
// `column` followed by one character and "as \"" (ignoring case); empty
// without one.
QString FindColumnAlias(const QString& statement, const QString& column);

// A row data set whose current record can be backed by a persistent object
// named by its "ID" and "CLASS" columns.
class TPzPersaClientDataSet : public TPzClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPersaClientDataSet(TComponent* owner = nullptr);
    ~TPzPersaClientDataSet() override;

    TPersaConnector* Connector() const { return FConnector; }
    void SetConnector(TPersaConnector* value);
    TPzPersaObject* CurrentObject() const { return FCurrentObject; }
    bool GetDictionaryAttributes() const { return FGetDictionaryAttributes; }
    void SetGetDictionaryAttributes(bool value) { FGetDictionaryAttributes = value; }
    bool ApplyFieldSecurityAttributes() const { return FApplyFieldSecurityAttributes; }
    void SetApplyFieldSecurityAttributes(bool value) { FApplyFieldSecurityAttributes = value; }
    const QString& ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString& value);
    const TClassInfo* ObjectClass() const;
    bool AutoLoadCurrentObject() const { return FAutoLoadCurrentObject; }
    void SetAutoLoadCurrentObject(bool value);
    bool AutoUpdateRecordContent() const { return FAutoUpdateRecordContent; }
    void SetAutoUpdateRecordContent(bool value) { FAutoUpdateRecordContent = value; }
    const QString& OrderByClause() const { return FOrderByClause; }
    // EDatabaseError naming the clause when it names no field; the index
    // that was current stays.
    void SetOrderByClause(const QString& value);

    // The record's class: ObjectClass, or the class its "CLASS" column names,
    // which must be ObjectClass or a registered descendant (EPersaError).
    const TClassInfo* RecordClass();
    void LoadCurrentObject();
    void FreeCurrentObject();
    virtual void UpdateCurrentObject();
    void LoadDictionaryAttributes();
    void UpdateFieldsDescriptions();
    void SetFieldSecurityAttributes();
    void ExposerFieldsUpdate();
    void DataEvent(TDataEvent event, intptr_t info) override;

protected:
    void CloseCursor() override;
    void CreateFields() override;
    void DoAfterCancel() override;
    void DoAfterOpen() override;
    void DoAfterPost() override;
    void DoAfterScroll() override;
    void DoBeforeCancel() override;
    void DoBeforeOpen() override;
    void DoOnNewRecord() override;
    TFieldClass GetFieldClass(TFieldType type) const override;
    void InternalDelete() override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    void HookObject(TPzPersaObject* object);
    void UnhookObject(TPzPersaObject* object);
    void WriteField(TField* field, const Variant& value);
    void AttributeChanged(TPersaAttribute* attribute);
    void IdChanged(const QString& id);
    void StoreAction(bool before);
    void FillFromObject(TPzPersaObject* object);
    QString RefreshList() const;
    TField* IdField() const;
    TField* ClassField() const;

    TPersaConnector* FConnector = nullptr;
    QString FObjectClassName;
    TPzPersaObject* FCurrentObject = nullptr;
    bool FGetDictionaryAttributes = true;
    bool FDictionaryAttrUpdated = false;
    bool FApplyFieldSecurityAttributes = true;
    bool FAutoLoadCurrentObject = false;
    QString FOrderByClause;
    bool FUpdatingContent = false;
    bool FAutoUpdateRecordContent = true;
    TField* FIdField = nullptr;
    TField* FClassField = nullptr;
};
