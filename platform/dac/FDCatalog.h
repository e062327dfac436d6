#pragma once

// Catalog reads per dialect. Every name is bound (":SCHEMA_NAME",
// ":OBJECT_NAME", ":BASE_OBJECT_NAME"), one statement per kind; each kind
// also reads a whole schema in one statement.

#include "FDPhys.h"

class TFDConnection;

// The statement of a kind: for one object, or for every object of the schema.
QString FDCatalogSQL(TFDRDBMSKind rdbms, TFDPhysMetaInfoKind kind, bool wholeSchema);

// Runs the catalog statement and gives the listing with the columns of
// TFDMetaInfoQuery (RECNO first; COLUMN_DATATYPE for table fields).
TFDResultSet FDReadMetaInfo(TFDConnection& connection, TFDPhysMetaInfoKind kind, const QString& objectName,
                            const QString& baseObjectName, const QString& schemaName, bool wholeSchema = false);

// Every table, column, index and index column of a schema: four statements.
struct TFDSchemaSnapshot
{
    TFDResultSet Tables, Columns, Indexes, IndexColumns;
};
TFDSchemaSnapshot FDReadSchemaSnapshot(TFDConnection& connection, const QString& schemaName);

// The field type of a catalog column type (a Firebird type code, or the
// type name of the other dialects).
TFieldType FDFieldTypeOfCatalog(TFDRDBMSKind rdbms, int typeCode, int subType, const QString& typeName,
                                int precision, int scale);

// The column of a result by name (ignoring case), -1 when absent.
int FDColumnIndex(const TFDResultSet& result, const QString& name);
