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
// Marks every connector's module-membership index stale: run whenever a
// module is stored or deleted.
void InvalidateModuleIndexes();
