#pragma once

#include "ActnList.h"
#include "DBActns.h"

#include "FieldTypes.h"
#include "Variant.h"

#include <functional>
#include <memory>

class TClientDataSet;
class TDataSet;

class TPzXActionList : public TActionList
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXActionList(TComponent* owner);
};

class TPzActionAccessControlOptions : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    bool ManageVisible = false;
    bool ManageEnabled = false;
    void Assign(const TPersistent* source) override;
};

// The general action: descriptive properties, access-control options and
// a hint that falls back on Caption and Description.
class TPzAction : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzAction(TComponent* owner);
    ~TPzAction() override;

    const QString& FunctionName() const { return FFunctionName; }
    void SetFunctionName(const QString& value) { FFunctionName = value; }
    const QString& Parameters() const { return FParameters; }
    void SetParameters(const QString& value) { FParameters = value; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& value);
    TPzActionAccessControlOptions* AccessControlOptions() const { return FAccessControlOptions.get(); }
    // Copies ManageVisible and ManageEnabled into the owned options.
    void SetAccessControlOptions(TPzActionAccessControlOptions* value);
    TObject* MenuLink = nullptr;

    // The stored hint; else Caption, a blank and Description; else Caption.
    QString Hint() const override;

private:
    QString FFunctionName;
    QString FParameters;
    QString FDescription;
    std::unique_ptr<TPzActionAccessControlOptions> FAccessControlOptions;
};

#define TAVORIN_PZ_ROLE_ACTION(Name)                                          \
    class Name : public TPzAction                                             \
    {                                                                         \
        TAVORIN_CLASS_INFO                                                    \
    public:                                                                   \
        explicit Name(TComponent* owner);                                     \
    }

TAVORIN_PZ_ROLE_ACTION(TPzCreate);
TAVORIN_PZ_ROLE_ACTION(TPzDelete);
TAVORIN_PZ_ROLE_ACTION(TPzSearch);
TAVORIN_PZ_ROLE_ACTION(TPzStore);
TAVORIN_PZ_ROLE_ACTION(TPzModalResultOK);
TAVORIN_PZ_ROLE_ACTION(TPzModalResultCancel);

#undef TAVORIN_PZ_ROLE_ACTION

class TPzDataSetSearch;

// What the search dialog answers: the field, the value and the options.
struct TPzSearchRequest
{
    QString SearchField;
    QString SearchValue;
    TLocateOptions SearchOptions;
};
// Shows the search dialog for `action` over `dataSet`; false when cancelled.
using TPzSearchDialogRunner = std::function<bool(TPzDataSetSearch& action, TDataSet* dataSet, TPzSearchRequest& request)>;
// The search dialog's unit installs its runner here.
void SetPzSearchDialogRunner(TPzSearchDialogRunner runner);

class TPzDataSetSearch : public TDataSetAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSetSearch(TComponent* owner);

    bool ShowParamDialog() const { return FShowParamDialog; }
    void SetShowParamDialog(bool value) { FShowParamDialog = value; }
    bool Found = false;
    QString KeyFields;
    Variant KeyValues = Variant::Null();
    TLocateOptions Options{TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey};

    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;

private:
    bool FShowParamDialog = true;
};

#define TAVORIN_PZ_DATASET_ACTION(Name, Base)                                 \
    class Name : public Base                                                  \
    {                                                                         \
        TAVORIN_CLASS_INFO                                                    \
    public:                                                                   \
        explicit Name(TComponent* owner);                                     \
    }

TAVORIN_PZ_DATASET_ACTION(TPzDataSetFirst, TDataSetFirst);
TAVORIN_PZ_DATASET_ACTION(TPzDataSetPrior, TDataSetPrior);
TAVORIN_PZ_DATASET_ACTION(TPzDataSetNext, TDataSetNext);
TAVORIN_PZ_DATASET_ACTION(TPzDataSetLast, TDataSetLast);
TAVORIN_PZ_DATASET_ACTION(TPzDataSetRefresh, TDataSetRefresh);

#undef TAVORIN_PZ_DATASET_ACTION

// The data-set actions that tell BeforeExecute (the action, its target) first.
#define TAVORIN_PZ_BEFORE_ACTION(Name, Base)                                  \
    class Name : public Base                                                  \
    {                                                                         \
        TAVORIN_CLASS_INFO                                                    \
    public:                                                                   \
        explicit Name(TComponent* owner);                                     \
        void ExecuteTarget(TObject* target) override;                         \
        TTargetNotifyEvent BeforeExecute;                                     \
    }

TAVORIN_PZ_BEFORE_ACTION(TPzDataSetDelete, TDataSetDelete);
TAVORIN_PZ_BEFORE_ACTION(TPzDataSetEdit, TDataSetEdit);
TAVORIN_PZ_BEFORE_ACTION(TPzDataSetPost, TDataSetPost);
TAVORIN_PZ_BEFORE_ACTION(TPzDataSetCancel, TDataSetCancel);

#undef TAVORIN_PZ_BEFORE_ACTION

class TPzDataSetInsert : public TDataSetInsert
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDataSetInsert(TComponent* owner);
    bool AppendRecord() const { return FAppendRecord; }
    void SetAppendRecord(bool value) { FAppendRecord = value; }
    void ExecuteTarget(TObject* target) override;
    TTargetNotifyEvent BeforeExecute;

private:
    bool FAppendRecord = false;
};

// Actions on a client data set's pending changes.
class TPzClientDataSetAction : public TDataSetAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClientDataSetAction(TComponent* owner);
    bool AllDataSets() const { return FAllDataSets; }
    void SetAllDataSets(bool value) { FAllDataSets = value; }
    TTargetNotifyEvent BeforeExecute;

    bool HandlesTarget(TObject* target) override;
    TClientDataSet* GetClientDataSet(TObject* target) const;

protected:
    // The target's client data set, or with AllDataSets and an owner every
    // client data set of that owner.
    QList<TClientDataSet*> Affected(TObject* target) const;

private:
    bool FAllDataSets = false;
};

// In browse state, with changes and somewhere to send them (a provider or a file).
bool HasPendingChanges(const TClientDataSet* dataSet);

class TPzClientDataSetApplyUpdates : public TPzClientDataSetAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClientDataSetApplyUpdates(TComponent* owner);
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};

class TPzClientDataSetCancelUpdates : public TPzClientDataSetAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClientDataSetCancelUpdates(TComponent* owner);
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};

class TPzClientDataSetSaveToFile : public TPzClientDataSetAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzClientDataSetSaveToFile(TComponent* owner);
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override;
};

// The stored format for a file: XML when the file name (not its folder)
// holds "XML" in any case, else binary.
TDataPacketFormat SaveFormatForFile(const QString& fileName);

void RegisterPzXActnListClasses();
