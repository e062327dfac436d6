/*
 * Gives tests one shared table layout by adding twelve field definitions to a client data set.
 * Only the definitions are filled in, so a test may add more of its own and must then call
 * CreateDataSet before it can use fields or records.
 */
#pragma once

#include "ClientDataSet.h"
#include "DataSource.h"

#include <QStringList>
#include <memory>

// A client data set with one field of each common kind; the shared tables
// and their event recorder.
#include "DataSetTables.h"

inline void DefineTenFields(TClientDataSet& ds)
{
    // ID is marked as required, so a test gives it a value before posting a record.
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("SMALL"), TFieldType::ftSmallint);
    ds.FieldDefs().Add(QStringLiteral("FLAG"), TFieldType::ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("RATIO"), TFieldType::ftFloat);
    ds.FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftCurrency);
    // For a BCD field the size is the number of decimals, here 4.
    ds.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftBCD, 4);
    ds.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds.FieldDefs().Add(QStringLiteral("BIG"), TFieldType::ftLargeint);
    ds.FieldDefs().Add(QStringLiteral("WIDE"), TFieldType::ftWideString, 10);
}
