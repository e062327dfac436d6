#pragma once

#include "FDPhys.h"

#include <QPair>

class TStrings;

// The ODBC driver name used for a driver identifier ("MSSQL", "Ora",
// "DB2") when the alias names none in "ODBCDriver".
QString FDDefaultODBCDriverName(const QString& driverID);

// The ODBC connection string of an alias: every value in braces (a "}"
// doubled), "ODBCAdvanced" appended as written.
QString FDBuildODBCConnectionString(const QString& driverID, const TStrings& params);
// The attributes of a connection string, in order; braced values unquoted.
QList<QPair<QString, QString>> FDParseODBCConnectionString(const QString& text);

// SQL Server, Oracle and Db2 through Qt's ODBC driver.
std::unique_ptr<TFDPhysConnection> FDCreateODBCConnection(const QString& driverID, const TStrings& params);
