#pragma once

// Catalog listings of the database tools, with required flags and default
// values of a table's columns read from the system catalogs.

#include "FDDataSet.h"
#include "PzDbLib.h"

class TFieldDefs;
class TStrings;

class TPzFDMetadata : public TFDMetaInfoQuery
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFDMetadata(TComponent* owner = nullptr);
    ~TPzFDMetadata() override;
    // The definitions named by the listed columns take the catalog's
    // required flag.
    void UpdateFieldDefsRequired(TSQLType sqlType, TFieldDefs& fieldDefs);
    // One entry per listed column: its cleaned default text, or empty.
    void UpdateDefaultValues(TSQLType sqlType, TStrings& sqlDefaultValues);
    TFieldClass GetFieldClass(TFieldType type) const override;
};

// The catalog statement of the required flags (withDefaults: and default
// texts) of one table's columns; the table is bound as :OBJECT_NAME. Empty
// for NexusDB and Db2.
QString PzFDColumnCatalogSQL(TSQLType sqlType, bool withDefaults);
// A catalog default text as the tools compare it.
QString PzFDCleanDefaultValue(TSQLType sqlType, const QString& text);
