#pragma once

#include "ActnList.h"

class TDataSet;
class TDataSource;

// The data-set actions: each works on the data set of its DataSource, or,
// without one, of the first data source that a control of its form offers.
class TDataSetAction : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TDataSetAction(TComponent* owner);
    ~TDataSetAction() override;

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* value);
    // The data set of a target this action handles.
    virtual TDataSet* GetDataSet(TObject* target) const;

    bool HandlesTarget(TObject* target) override;
    TObject* OwnTarget() const override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSource* FDataSource = nullptr;
};

#define TAVORIN_DATASET_ACTION(Name)                                          \
    class Name : public TDataSetAction                                        \
    {                                                                         \
        TAVORIN_CLASS_INFO                                                    \
    public:                                                                   \
        explicit Name(TComponent* owner);                                     \
        void ExecuteTarget(TObject* target) override;                         \
        void UpdateTarget(TObject* target) override;                          \
    }

TAVORIN_DATASET_ACTION(TDataSetFirst);
TAVORIN_DATASET_ACTION(TDataSetPrior);
TAVORIN_DATASET_ACTION(TDataSetNext);
TAVORIN_DATASET_ACTION(TDataSetLast);
TAVORIN_DATASET_ACTION(TDataSetInsert);
TAVORIN_DATASET_ACTION(TDataSetDelete);
TAVORIN_DATASET_ACTION(TDataSetEdit);
TAVORIN_DATASET_ACTION(TDataSetPost);
TAVORIN_DATASET_ACTION(TDataSetCancel);
TAVORIN_DATASET_ACTION(TDataSetRefresh);

#undef TAVORIN_DATASET_ACTION
