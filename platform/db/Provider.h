#pragma once

#include "Component.h"

class TDataSet;
class TClientDataSet;

// Hands the records of a data set to a client data set, and applies the
// client's pending changes back to it.
class TDataSetProvider : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TDataSetProvider(TComponent* owner = nullptr);
    ~TDataSetProvider() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* dataSet);

    // Fills `client` (closed, without data) with the source's field
    // definitions and, unless `metadataOnly`, every record of the source.
    // The source is opened when needed and its position kept.
    void Fetch(TClientDataSet& client, bool metadataOnly);
    // Applies the pending changes of `client` to the source, in their order:
    // records are found by their key fields (pfInKey), else by every field
    // of their earlier values. Stops after more than `maxErrors` failures
    // (-1: never); returns the number of failures. Applied changes leave the
    // change log.
    int ApplyUpdates(TClientDataSet& client, int maxErrors);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TDataSet* FDataSet = nullptr;
};
