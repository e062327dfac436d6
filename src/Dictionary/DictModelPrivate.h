#pragma once

// Helpers shared by the implementation files of the dictionary model.

#include <QString>
#include <functional>

class TPersaConnector;
class TPersaObject;

// Runs "SELECT * FROM <className>" on the connector and calls `visit` with
// each object in the query's order until it answers false. The query is
// freed on every path.
void ForEachStoredObject(TPersaConnector* connector, const QString& className,
                         const std::function<bool(TPersaObject*)>& visit);
int CountStoredObjects(TPersaConnector* connector, const QString& className);

// While one is alive for a connector, the fields made on it (those read
// with a table) share one fetch of the default field type and kind instead
// of reading both from the store for every field.
class TDictFieldDefaultsScope
{
public:
    explicit TDictFieldDefaultsScope(TPersaConnector* connector);
    ~TDictFieldDefaultsScope();
    TDictFieldDefaultsScope(const TDictFieldDefaultsScope&) = delete;
    TDictFieldDefaultsScope& operator=(const TDictFieldDefaultsScope&) = delete;

private:
    TPersaConnector* FConnector;
};
// Marks every connector's module-membership index stale: run whenever a
// module is stored or deleted.
void InvalidateModuleIndexes();
