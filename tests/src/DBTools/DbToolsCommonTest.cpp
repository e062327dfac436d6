/*
 * Checks the text helpers used by the database windows: masking of passwords, conversion of column
 * defaults, choice of the catalog schema, and file names made from table names. Each test walks an
 * array of inputs with their expected results and prints the input that failed. No database is
 * opened.
 */
#include "DbToolsCommon.h"

#include "DbWindowsSupport.h"

#include "StringList.h"

#include <gtest/gtest.h>

namespace {

// Parameter names match in any case, and the mask has eight characters whatever the length, while
// an empty password stays empty. In ODBCAdvanced only the part after "pwd =" up to the next
// semicolon is replaced, so " a=b " goes as a whole although it holds an equals sign.
TEST(DbWindowsCommon, SecretsAreMaskedAndNothingElse)
{
    struct Case
    {
        const char *Name, *Value, *Shown;
    };
    const Case cases[] = {
        {"Password", "Se;cret", "********"},
        {"password", "x", "********"},
        {"Password", "", ""},
        {"ODBCAdvanced", "Pwd=Hidden;App=Tavorin", "Pwd=********;App=Tavorin"},
        {"ODBCAdvanced", "App=T; pwd = a=b ;Trusted=No", "App=T; pwd =********;Trusted=No"},
        {"ODBCAdvanced", "App=Tavorin", "App=Tavorin"},
        {"User_Name", "Password", "Password"},
        {"Database", "Pwd=1", "Pwd=1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownParamValue(QString::fromUtf8(c.Name), QString::fromUtf8(c.Value)), QString::fromUtf8(c.Shown))
            << c.Name << " " << c.Value;
}

// A default that is one whole literal loses its outer quotes and has doubled quotes halved: four
// quotes in a row give a single one. "user" comes back as CURRENT_USER, while an expression such
// as 'a' || 'b' gives an empty default.
TEST(DbWindowsCommon, TextDefaultsLoseTheirQuotesForTheDictionary)
{
    struct Case
    {
        TFieldType Type;
        const char *Database, *Dictionary;
    };
    const Case cases[] = {
        {TFieldType::ftString, "'abc'", "abc"},
        {TFieldType::ftWideString, " 'it''s' ", "it's"},
        {TFieldType::ftFixedChar, "''", ""},
        {TFieldType::ftFixedWideChar, "''''", "'"},
        // Not one whole literal: the dictionary quotes a text default, so
        // an expression cannot be held (see the refusals below).
        {TFieldType::ftString, "'a' || 'b'", ""},
        {TFieldType::ftString, "'", ""},
        {TFieldType::ftString, "CURRENT_USER", "CURRENT_USER"},
        {TFieldType::ftString, "user", "CURRENT_USER"},
        {TFieldType::ftString, "CURRENT_ROLE", "CURRENT_ROLE"},
        // DEFAULT NULL is no default, on every column.
        {TFieldType::ftString, "NULL", ""},
        {TFieldType::ftFixedChar, " null ", ""},
        {TFieldType::ftInteger, "NULL", ""},
        // Other columns keep their default as the database writes it.
        {TFieldType::ftDate, "'2000-12-31'", "'2000-12-31'"},
        {TFieldType::ftMemo, "'abc'", "'abc'"},
        {TFieldType::ftInteger, "7", "7"},
        {TFieldType::ftString, "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DictionaryDefaultValue(c.Type, QString::fromUtf8(c.Database)), QString::fromUtf8(c.Dictionary))
            << c.Database;
}

// Firebird has no schema and SQL Server uses dbo whoever logs in. Oracle takes the user in upper
// case unless MetaDefSchema is given, Db2 keeps the user as typed, and NexusDB takes the database
// name.
TEST(DbWindowsCommon, CatalogSchemaFollowsTheDialect)
{
    struct Case
    {
        TSQLType Type;
        QStringList Params;
        QString Schema;
    };
    const Case cases[] = {
        {TSQLType::TSQLFirebird, {"User_Name=SYSDBA"}, QString()},
        {TSQLType::TSQLMsSQL, {"User_Name=sa"}, QStringLiteral("dbo")},
        {TSQLType::TSQLOracle, {"User_Name=scott"}, QStringLiteral("SCOTT")},
        {TSQLType::TSQLOracle, {"User_Name=scott", "MetaDefSchema=hr"}, QStringLiteral("HR")},
        {TSQLType::TSQLDb2, {"User_Name=db2inst1"}, QStringLiteral("db2inst1")},
        {TSQLType::TSQLNexusDB, {"User_Name=u", "Database=Shop"}, QStringLiteral("Shop")},
    };
    for (const Case& c : cases) {
        // A fresh list for each case keeps MetaDefSchema of one from reaching the next.
        TStringList params;
        params.AddStrings(c.Params);
        EXPECT_EQ(MetadataSchemaOf(c.Type, params), c.Schema) << int(c.Type);
    }
}

// Separators and non-ASCII letters are dropped, then leading dots: "../../etc/passwd" ends as
// "etcpasswd". A dot inside the name stays, and a name with nothing left becomes "table".
TEST(DbWindowsCommon, FileNamesFromTableNamesKeepOnlySafeCharacters)
{
    struct Case
    {
        const char *Table, *File;
    };
    const Case cases[] = {
        {"CUSTOMERS", "CUSTOMERS"},   {"bad name", "badname"}, {"../../etc/passwd", "etcpasswd"},
        {"A\\B:C*D?", "ABCD"},        {"..", "table"},         {"dbo.Orders", "dbo.Orders"},
        {"T$1-x", "T$1-x"},           {"", "table"},           {"Città", "Citt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileSafeName(QString::fromUtf8(c.Table)), QString::fromUtf8(c.File)) << c.Table;
}

} // namespace
