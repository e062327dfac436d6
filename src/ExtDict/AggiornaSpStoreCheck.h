#pragma once

// Generation of the check, store and apply procedures of a table from SQL
// templates (TBvDictStoredProc::AggiornaSpStoreCheck).

#include "BvPersaObject.h"

class TPersaConnector;

// The folder a generated procedure file goes to when the procedure names
// none: "Scripts/<dialect>/StoredProcedures" under ScriptsBaseFolder, or
// under the external dictionary's folder while that setting is empty.
// EBvPersaError naming `objectName` when there is no such folder at all.
QString SpScriptsDefaultFolder(TDBType dbType, TPersaConnector* connector,
                               const QString& objectName);
