#pragma once

// The model synchroniser: plans, per dictionary table of a module, a new
// model or the changes that bring the table's model in line with it, as a
// tree of update actions, and executes them on a catalog of models held in
// memory. The caller saves the catalog.

#include "PersaObject.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDictField;
class TDictModule;
class TDictTable;
class TPersaConnector;
class TQelTree;
class TStringList;
class TZModel;
class TZModelDetailReference;
class TZModelField;
class TZModels;

using TAllowModelEvent = std::function<void(const QString& ATableName, bool& AAllow)>;
using TModelLogEvent = std::function<void(const QString& AText)>;

struct TModelUpdateOptions
{
    TAllowModelEvent FOnAllowedModel;
    // A column left out of its model (no data type, no model to refer to),
    // or a module's entry whose Id names no file: the line that says so, for
    // the user's log.
    std::function<void(const QString&)> FOnSkipped;
    TPersaConnector* FConnector = nullptr;
    bool AddModels = false;
    QString ModelNameFilter;
    bool UpdateModels = false;
    bool DeleteModels = false;
    bool DeleteFields = false;
    bool DeleteReferences = false;
    bool AddDetails = false;
    QString DetailNameFilter;
    bool DeleteDetails = false;
    bool UseViews = false;
    bool AutoClassDefine = false;
    bool PreservePhisicalNames = false;

    bool IsNewModelAllowed(const QString& AName) const;
    bool IsUpdateModelAllowed(const QString& AName) const;
    bool IsDeleteModelAllowed(const QString& AName) const;
    bool IsDetailForeignKey(const QString& AForeignKeyName) const;
    bool SamePhisicalName(const QString& AName, const QString& APhisicalName) const;
};

class TModelUpdateAction;

// Owns its actions.
class TModelUpdateList
{
public:
    TModelUpdateList() = default;
    ~TModelUpdateList();
    TModelUpdateList(const TModelUpdateList&) = delete;
    TModelUpdateList& operator=(const TModelUpdateList&) = delete;

    int Count() const { return int(FItems.size()); }
    TModelUpdateAction* Get(int I) const { return FItems.at(size_t(I)).get(); }
    TModelUpdateAction* operator[](int I) const { return Get(I); }
    void Add(std::unique_ptr<TModelUpdateAction> AAction);
    void Clear();
    // Runs the actions in order; every logged line goes to OnLog.
    void Execute();

    TModelLogEvent OnLog;

private:
    std::vector<std::unique_ptr<TModelUpdateAction>> FItems;
};

class TModelUpdateAction
{
public:
    TModelUpdateAction(TZModels* AModels, TZModel* AModel);
    virtual ~TModelUpdateAction();
    TModelUpdateAction(const TModelUpdateAction&) = delete;
    TModelUpdateAction& operator=(const TModelUpdateAction&) = delete;

    TZModels* Models() const { return FModels; }
    TZModel* Model() const { return FModel; }
    void SetModel(TZModel* AValue) { FModel = AValue; }
    TModelUpdateList* SubActions() const { return FSubActions.get(); }
    QString AsString() { return GetAsString(); }
    int ImageIndex() const { return GetImageIndex(); }
    bool IsActive() const { return FIsActive; }
    void SetIsActive(bool AValue) { FIsActive = AValue; }
    const TModelLogEvent& OnLog() const { return FOnLog; }
    void SetOnLog(TModelLogEvent AValue) { FOnLog = std::move(AValue); }
    // The planned values; made on first use.
    TQelTree* Metadata();

    void Execute();

protected:
    virtual void InternalExecute() {}
    virtual QString GetAsString();
    virtual int GetImageIndex() const { return 4; }
    virtual void FillMetadata() {}

    void Log(const QString& AText);
    // The format translated, then filled.
    void LogFmt(const QString& AFormat, std::initializer_list<QString> AArgs);
    void AddSubAction(std::unique_ptr<TModelUpdateAction> AAction);

    TZModels* FModels = nullptr;
    TZModel* FModel = nullptr;

private:
    std::unique_ptr<TQelTree> FMetadata;
    std::unique_ptr<TModelUpdateList> FSubActions;
    bool FIsActive = true;
    TModelLogEvent FOnLog;
};

// A reference held on a persistent object for as long as an action lives.
template <class T>
TPersaObjectPtr<T> HoldPersaObject(T* AObject)
{
    if (AObject)
        AObject->AddRef();
    return TPersaObjectPtr<T>(AObject);
}

class TDictTableModelUpdateAction : public TModelUpdateAction
{
public:
    TDictTableModelUpdateAction(TPersaConnector* AConnector, TZModels* AModels, TDictTable* ADictTable,
                                const TModelUpdateOptions& AOptions);
    ~TDictTableModelUpdateAction() override;

    const TModelUpdateOptions& Options() const { return FOptions; }
    TDictTable* DictTable() const { return FDictTable.get(); }
    TPersaConnector* Connector() const { return FConnector; }

protected:
    QString GetAsString() override;
    void FillMetadata() override;

    // The plan's steps; each says whether it appended an action.
    bool PlanColumns();
    bool PlanDeletedColumns();
    bool PlanReferenceColumns();
    bool PlanDeletedReferenceColumns();
    bool PlanDetailReferences();
    bool PlanDeletedDetailReferences();
    TZModelField* FindModelField(const QString& APhysicalName);

    TModelUpdateOptions FOptions;
    TPersaObjectPtr<TDictTable> FDictTable;
    TPersaConnector* FConnector = nullptr;
    // The class column of the plan, never stored.
    TPersaObjectPtr<TDictField> FClassColumn;
};

class TAddModel : public TDictTableModelUpdateAction
{
public:
    TAddModel(TPersaConnector* AConnector, TZModels* AModels, TDictTable* ADictTable,
              const TModelUpdateOptions& AOptions);

protected:
    void InternalExecute() override;
    int GetImageIndex() const override { return 5; }

private:
    void BuildSubActions();
};

class TModifyModel : public TDictTableModelUpdateAction
{
public:
    TModifyModel(TZModels* AModels, TZModel* AModel, TPersaConnector* AConnector, TDictTable* ADictTable,
                 const TModelUpdateOptions& AOptions);
    bool IsEffective() const { return FIsEffective; }

protected:
    void InternalExecute() override;
    int GetImageIndex() const override { return 7; }

private:
    void BuildEffectiveSubActions();
    bool FIsEffective = false;
};

class TModelFieldUpdateAction : public TModelUpdateAction
{
public:
    TModelFieldUpdateAction(TZModels* AModels, TZModel* AModel, TZModelField* AField);
    TZModelField* Field() const { return FField; }

protected:
    virtual void InitMetadata() { FillMetadata(); }
    // The label, flag and caption nodes shared by the field actions.
    void FillFieldMetadata(TDictField* AColumn);
    void ApplyModelMetadata(TZModelField* AField);
    // The metadata of a plain field's column (both field actions).
    void FillPlainFieldMetadata(TDictField* AColumn);
    // Value, labels, width and default of a plain field.
    void WriteField(TZModelField* AField);
    // A column whose type the framework has no data type for is left out:
    // true after a log line naming its table and field.
    bool SkippedForItsType(TDictField* AColumn, const TModelUpdateOptions& AOptions);

    TZModelField* FField = nullptr;
};

class TAddField : public TModelFieldUpdateAction
{
public:
    TAddField(TZModels* AModels, TZModel* AModel, TDictField* AColumnInfo, const TModelUpdateOptions& AOptions);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 8; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FColumnInfo;
    TModelUpdateOptions FOptions;
};

class TModifyField : public TModelFieldUpdateAction
{
public:
    TModifyField(TZModels* AModels, TZModel* AModel, TZModelField* AField, TDictField* AColumnInfo,
                 const TModelUpdateOptions& AOptions);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 10; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FColumnInfo;
    TModelUpdateOptions FOptions;
};

class TDeleteField : public TModelFieldUpdateAction
{
public:
    TDeleteField(TZModels* AModels, TZModel* AModel, TZModelField* AField);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 9; }
};

class TReferenceFieldUpdateAction : public TModelFieldUpdateAction
{
public:
    using TModelFieldUpdateAction::TModelFieldUpdateAction;

protected:
    // Moves or creates the sub-fields of a new reference field.
    void AddSubFields(TZModelField* AReference, TDictField* AColumn, const TModelUpdateOptions& AOptions);
    void WriteReference(TZModelField* AField, TDictField* AColumn);
    void FillReferenceMetadata(TDictField* AColumn);

    TModelUpdateOptions FOptions;
};

class TAddReferenceField : public TReferenceFieldUpdateAction
{
public:
    TAddReferenceField(TZModels* AModels, TZModel* AModel, TDictField* AForeignKeyInfo,
                       const TModelUpdateOptions& AOptions);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 11; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FForeignKeyInfo;
};

class TModifyReferenceField : public TReferenceFieldUpdateAction
{
public:
    TModifyReferenceField(TZModels* AModels, TZModel* AModel, TZModelField* AReferenceField,
                          TDictField* AForeignKeyInfo, const TModelUpdateOptions& AOptions);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 13; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FForeignKeyInfo;
};

class TDeleteReferenceField : public TReferenceFieldUpdateAction
{
public:
    TDeleteReferenceField(TZModels* AModels, TZModel* AModel, TZModelField* AField);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 12; }
};

class TDetailReferenceUpdateAction : public TModelUpdateAction
{
public:
    TDetailReferenceUpdateAction(TPersaConnector* AConnector, TZModels* AModels, TZModel* AModel,
                                 TZModelDetailReference* ADetailReference);
    TZModelDetailReference* DetailReference() const { return FDetailReference; }
    TPersaConnector* Connector() const { return FConnector; }

protected:
    virtual void InitMetadata() { FillMetadata(); }

    TZModelDetailReference* FDetailReference = nullptr;
    TPersaConnector* FConnector = nullptr;
};

class TAddDetailReference : public TDetailReferenceUpdateAction
{
public:
    TAddDetailReference(TPersaConnector* AConnector, TZModels* AModels, TZModel* AModel,
                        TDictField* AForeignKeyInfo);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 14; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FForeignKeyInfo;
};

class TModifyDetailReference : public TDetailReferenceUpdateAction
{
public:
    TModifyDetailReference(TPersaConnector* AConnector, TZModels* AModels, TZModel* AModel,
                           TZModelDetailReference* ADetailReference, TDictField* AForeignKeyInfo);

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 16; }
    void FillMetadata() override;

    TPersaObjectPtr<TDictField> FForeignKeyInfo;
};

class TDeleteDetailReference : public TDetailReferenceUpdateAction
{
public:
    using TDetailReferenceUpdateAction::TDetailReferenceUpdateAction;

protected:
    void InternalExecute() override;
    QString GetAsString() override;
    int GetImageIndex() const override { return 15; }
};

class TModelCreator
{
public:
    TModelCreator() = default;
    TModelCreator(const TModelCreator&) = delete;
    TModelCreator& operator=(const TModelCreator&) = delete;

    // The update actions of the module's tables, for the caller.
    std::unique_ptr<TModelUpdateList> CreateModelUpdateList(TPersaConnector* AConnector, TZModels* AModels,
                                                            TDictModule* ADictModule,
                                                            const TModelUpdateOptions& AOptions);

    // Of the classes stored in one physical table, the one whose model the
    // table gets: the class none of the others derives it from (its parent
    // is no class of the table), the first by logical name when there are
    // several. Cached and in-memory classes take no part.
    QString TableModelClass(TDictTable* ATable);

private:
    void ProcessTable(TModelUpdateList* AList, TDictTable* ATable);

    TModelUpdateOptions FOptions;
    TZModels* FModels = nullptr;
    TDictModule* FDictModule = nullptr;
    TPersaConnector* FConnector = nullptr;
    // Keys in lower case: the names compare ignoring case.
    QSet<QString> FProcessedTableNames;
    // Physical table (upper case) to the class that writes its model; read
    // once from the dictionary.
    QHash<QString, QString> FTableModelClasses;
    bool FTableModelClassesRead = false;
};
