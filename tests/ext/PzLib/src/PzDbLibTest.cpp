/*
 * The tests fix the exact texts and values PzDbLib gives back: column types for each SQL dialect,
 * the statements cut out of a script, INSERT and UPDATE texts, and the differences found between
 * dictionary and database definitions. Most of them walk a local table of cases and compare
 * strings letter for letter, down to the CRLF line ends. The fixture puts the current language and
 * DataLanguages into a known state before each test, because messages and translated columns
 * depend on them. The table of expected column types serves twice: once as plain text, and once
 * near the end, where a Firebird database creates real columns from the same types. The last test
 * runs the built statements on Firebird too.
 */
#include "PzDbLib.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "FbTestDatabase.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "IndexDefs.h"
#include "PzMultiLanguage.h"
#include "StringList.h"

#include <QRegularExpression>
#include <array>
#include <gtest/gtest.h>

namespace {

using enum TFieldType;
using enum TSQLType;

class PzDbLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected messages are English texts, so the language is set for each test anew; a
        // test that switches to Italian does not influence the next one.
        StartPzMultiLanguage();
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        FSavedDataLanguages = DataLanguages;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown also after a failed ASSERT, so the list of languages is put
        // back even when a test that changed it stops halfway.
        DataLanguages = FSavedDataLanguages;
        FinishPzMultiLanguage();
    }

private:
    // Value of DataLanguages before the test. The update tests overwrite it with "ITA;ENG".
    QString FSavedDataLanguages;
};

// Copies the statements into a QStringList, which compares with == against the expected lists of
// the cases.
QStringList Split(const QString& script, const QString& terminator)
{
    TStringList statements;
    // An entry from an earlier use of the list. No expected result holds it, so SplitSQLScript has
    // to empty the list first, even for a script without any statement.
    statements.Add(QStringLiteral("left over"));
    SplitSQLScript(script, terminator, statements);
    QStringList result;
    for (int i = 0; i < statements.Count(); ++i)
        result << statements[i];
    return result;
}

// A client data set with the given string fields, open and empty.
std::unique_ptr<TClientDataSet> DataSetWith(const QStringList& names)
{
    // The definitions go in before CreateDataSet, which makes the fields from them. The order of
    // the names is also the order in which the statement builders write the columns.
    auto ds = std::make_unique<TClientDataSet>();
    for (const QString& name : names)
        ds->FieldDefs().Add(name, ftString, 20);
    ds->CreateDataSet();
    return ds;
}

// Column types with size 4 and precision 15, one column per dialect in the
// order of TSQLType.
struct DdlRow
{
    // Equals the position of the row in ExpectedDdl; the test asserts this for each row.
    TFieldType Type;
    // Indexed by the numeric value of TSQLType, so a dialect inserted in the middle of that enum
    // shifts the meaning of the columns.
    std::array<const char*, 5> Texts;
};

// Row n belongs to the field type with value n, so a new enumerator needs its row at its own
// position. Size 4 and precision 15 show which argument lands where: ftString uses the size as
// length, VARCHAR(4), while ftFMTBcd uses precision before size, NUMERIC(15,4). Other types ignore
// both and have fixed numbers, such as NUMERIC(18,4) for ftCurrency in Firebird.
const DdlRow ExpectedDdl[] = {
    {TFieldType::ftUnknown, {"", "", "", "", ""}},
    {TFieldType::ftString, {"VARCHAR(4)", "VARCHAR(4)", "VARCHAR(4)", "VARCHAR2(4 CHAR)", "VARCHAR(4)"}},
    {TFieldType::ftSmallint, {"SMALLINT", "SMALLINT", "SMALLINT", "NUMBER(5)", "SMALLINT"}},
    {TFieldType::ftInteger, {"INTEGER", "INTEGER", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftWord, {"SMALLINT", "SMALLINT", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftBoolean, {"BOOLEAN", "SMALLINT", "BIT", "NUMBER(1)", "CHARACTER(1)"}},
    {TFieldType::ftFloat, {"REAL", "DOUBLE PRECISION", "FLOAT", "NUMBER(28,15)", "FLOAT"}},
    {TFieldType::ftCurrency, {"MONEY", "NUMERIC(18,4)", "MONEY", "NUMBER(18,4)", "DECIMAL(18,4)"}},
    {TFieldType::ftBCD, {"MONEY", "NUMERIC(18,4)", "DECIMAL(15,4)", "NUMBER(18,4)", "DECIMAL(19,4)"}},
    {TFieldType::ftDate, {"DATE", "DATE", "DATE", "DATE", "DATE"}},
    {TFieldType::ftTime, {"TIME", "TIME", "TIME(0)", "DATE", "TIME"}},
    {TFieldType::ftDateTime, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftBytes, {"BLOB", "BLOB SUB_TYPE 0", "BINARY", "RAW(16)", "CHARACTER (16) FOR BIT DATA"}},
    {TFieldType::ftVarBytes, {"VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftAutoInc, {"INTEGER", "INTEGER", "INTEGER IDENTITY", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftBlob, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftGraphic, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftFmtMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftParadoxOle, {"CHAR", "CHAR", "CHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftDBaseOle, {"", "", "", "", ""}},
    {TFieldType::ftTypedBinary, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftCursor, {"", "", "", "", ""}},
    {TFieldType::ftFixedChar, {"CHAR(4)", "CHAR(4)", "CHAR(4)", "CHAR(4 CHAR)", "CHAR(4)"}},
    {TFieldType::ftWideString, {"VARCHAR(4)", "VARCHAR(4)", "VARCHAR(4)", "VARCHAR2(4 CHAR)", "VARCHAR(4)"}},
    {TFieldType::ftLargeint, {"INTEGER", "INTEGER", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftADT, {"", "", "", "", ""}},
    {TFieldType::ftArray, {"", "", "", "", ""}},
    {TFieldType::ftReference, {"", "", "", "", ""}},
    {TFieldType::ftDataSet, {"BLOB", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "", "", ""}},
    {TFieldType::ftOraBlob, {"", "", "", "", ""}},
    {TFieldType::ftOraClob, {"", "", "", "", ""}},
    {TFieldType::ftVariant, {"", "", "", "", ""}},
    {TFieldType::ftInterface, {"", "", "", "", ""}},
    {TFieldType::ftIDispatch, {"", "", "", "", ""}},
    {TFieldType::ftGuid, {"", "", "", "", ""}},
    {TFieldType::ftTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftFMTBcd, {"REAL(15,4)", "NUMERIC(15,4)", "BCD(15,4)", "NUMBER(15,4)", "DECIMAL(15,4)"}},
    {TFieldType::ftFixedWideChar, {"CHAR", "CHAR", "CHAR", "CHAR", "CHAR"}},
    {TFieldType::ftWideMemo, {"TEXT", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftOraTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftOraInterval, {"", "", "", "", "TIMESTAMP"}},
    {TFieldType::ftLongWord, {"", "", "", "", ""}},
    {TFieldType::ftShortint, {"", "", "", "", ""}},
    {TFieldType::ftByte, {"", "", "", "", ""}},
    {TFieldType::ftExtended, {"", "", "", "", ""}},
    {TFieldType::ftConnection, {"", "", "", "", ""}},
    {TFieldType::ftParams, {"", "", "", "", ""}},
    {TFieldType::ftStream, {"", "", "", "", ""}},
    {TFieldType::ftTimeStampOffset, {"", "", "", "", ""}},
    {TFieldType::ftObject, {"", "", "", "", ""}},
    {TFieldType::ftSingle, {"", "", "", "", ""}},
};

} // namespace

TEST_F(PzDbLibTest, ColumnTypeOfEveryFieldTypeInEveryDialect)
{
    // Catches an enumerator without a row. With the check of the position inside the loop it
    // proves that the values from 0 up are each covered once.
    ASSERT_EQ(std::size(ExpectedDdl), EnumCount<TFieldType>());
    for (int i = 0; i < int(std::size(ExpectedDdl)); ++i) {
        const DdlRow& row = ExpectedDdl[i];
        // Fatal on purpose: after a misplaced row the rows behind it would report differences that
        // only come from the shift.
        ASSERT_EQ(int(row.Type), i);
        for (int d = 0; d < 5; ++d) {
            // One EXPECT line serves all the combinations, so the trace tells which field type and
            // dialect failed.
            SCOPED_TRACE(EnumName(row.Type).toStdString() + " / " + SQLTypeToStr(TSQLType(d)).toStdString());
            EXPECT_EQ(GetSQLColumnType(row.Type, TSQLType(d), 4, 15), QString::fromLatin1(row.Texts[d]));
        }
    }
}

TEST_F(PzDbLibTest, ColumnTypeSizesFromTheCaller)
{
    // Other numbers than in the table, to show that they are taken from the arguments, size first
    // and precision second. For ftFMTBcd the size is the scale: 4 and 15 give NUMERIC(15,4). The
    // DB2 memo keeps its 1000K even with size 0.
    EXPECT_EQ(GetSQLColumnType(ftString, TSQLFirebird, 40, 0), QStringLiteral("VARCHAR(40)"));
    EXPECT_EQ(GetSQLColumnType(ftString, TSQLOracle, 40, 0), QStringLiteral("VARCHAR2(40 CHAR)"));
    EXPECT_EQ(GetSQLColumnType(ftFMTBcd, TSQLFirebird, 4, 15), QStringLiteral("NUMERIC(15,4)"));
    EXPECT_EQ(GetSQLColumnType(ftMemo, TSQLDb2, 0, 0), QStringLiteral("CLOB( 1000K )"));
}

TEST_F(PzDbLibTest, FieldTypeNamesAndDescriptions)
{
    // The names are not simply the enumerators without their prefix: ftOraBlob gives "HugeBlob",
    // and ftTimeStamp and ftOraTimeStamp share "SQLTimeStamp". A name can therefore not be turned
    // back into one field type.
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftUnknown), QStringLiteral("Unknown"));
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftOraBlob), QStringLiteral("HugeBlob"));
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftTimeStamp), QStringLiteral("SQLTimeStamp"));
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftOraTimeStamp), QStringLiteral("SQLTimeStamp"));
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftOraInterval), QStringLiteral("String"));
    EXPECT_EQ(PzDbLib::FieldTypeToStr(ftSingle), QStringLiteral("Single"));
    EXPECT_EQ(PzDbLib::FieldKindToStr(TFieldKind::fkInternalCalc), QStringLiteral("InternalCalc"));
    EXPECT_EQ(SQLTypeToStr(TSQLDb2), QStringLiteral("TSQLDb2"));
    EXPECT_EQ(PzDbLib::GetPrimaryKeyName(QStringLiteral("ORDERS")), QStringLiteral("PK_ORDERS"));

    // Some types have no readable description and give their enumerator name, even in English.
    EXPECT_EQ(GetFieldTypeDescription(ftWord), QStringLiteral("ftWord"));
    EXPECT_EQ(GetFieldTypeDescription(ftAutoInc), QStringLiteral("ftAutoInc"));
    EXPECT_EQ(GetFieldTypeDescription(ftVarBytes), QStringLiteral("Character (Multi Values)"));
    EXPECT_EQ(GetFieldTypeDescription(ftOraBlob), QStringLiteral("Character (file name)"));
    EXPECT_EQ(GetFieldTypeDescription(ftParadoxOle), QStringLiteral("Color"));
    EXPECT_NE(GetFieldTypeDescription(ftLargeint), GetFieldTypeDescription(ftParadoxOle));
    // The language changes after descriptions were already read in English, so this also shows
    // that the text is chosen at each call.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(GetFieldTypeDescription(ftString), QStringLiteral("Carattere"));
    EXPECT_NE(GetFieldTypeDescription(ftLargeint), GetFieldTypeDescription(ftParadoxOle));
    // English has to stay last in this list, because the check behind the loop expects the English
    // text for access code 1. Codes 2 and 255 give the same Italian text in both languages.
    for (TAppLanguage language : {TAppLanguage::mlItalian, TAppLanguage::mlEnglish}) {
        SetCurrentLanguage(language);
        EXPECT_EQ(GetFieldAccessDescription(2), QStringLiteral("Non utilizzato"));
        EXPECT_EQ(GetFieldAccessDescription(255), QStringLiteral("Non utilizzato"));
    }
    EXPECT_EQ(GetFieldAccessDescription(1), QStringLiteral("Readonly field"));
}

TEST_F(PzDbLibTest, IndexOptionsText)
{
    EXPECT_EQ(IndexOptionsToStr({}), QString());
    // The options are passed with ixDescending first, yet the text starts with "Primary": the
    // function has its own fixed order and joins the names with "; ".
    EXPECT_EQ(IndexOptionsToStr({TIndexOption::ixDescending, TIndexOption::ixPrimary}),
              QStringLiteral("Primary; Descending"));
}

TEST_F(PzDbLibTest, DefaultWidthsAndAlignments)
{
    // A Size of 0 asks for the default width of the type; any other size in these cases is
    // returned as the width itself.
    struct Case { TFieldType Type; int Size; int Width; TAlignment Alignment; };
    // ftSmallint with size 0 gives its default 4, while ftInteger with size 3 gives 3. Types
    // without a default, such as ftBytes or ftString, give 0 when no size is passed. The alignment
    // depends on the type alone, and ftLargeint is aligned left, unlike the smaller integers.
    const Case cases[] = {
        {ftSmallint, 0, 4, TAlignment::taRightJustify},
        {ftBoolean, 0, 4, TAlignment::taCenter},
        {ftLargeint, 0, 8, TAlignment::taLeftJustify},
        {ftTime, 0, 8, TAlignment::taCenter},
        {ftBCD, 0, 12, TAlignment::taRightJustify},
        {ftTimeStamp, 0, 16, TAlignment::taCenter},
        {ftParadoxOle, 0, 20, TAlignment::taLeftJustify},
        {ftGuid, 0, 28, TAlignment::taLeftJustify},
        {ftBytes, 0, 0, TAlignment::taLeftJustify},
        {ftSingle, 0, 0, TAlignment::taLeftJustify},
        {ftString, 0, 0, TAlignment::taLeftJustify},
        {ftString, 30, 30, TAlignment::taLeftJustify},
        {ftInteger, 3, 3, TAlignment::taRightJustify},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.Type).toStdString());
        EXPECT_EQ(GetDefaultFieldWidth(c.Type, c.Size), c.Width);
        EXPECT_EQ(GetFieldTypeAlignment(c.Type), c.Alignment);
    }
}

TEST_F(PzDbLibTest, DialectRules)
{
    // Longer than the Firebird, Oracle and DB2 limits. The last argument is the number of
    // characters kept free, for instance for a prefix: Firebird leaves 31 - 4 = 27, Oracle 30 - 4
    // = 26 and DB2 18 - 4 = 14. For the other two dialects 40 characters pass uncut.
    const QString name40(40, QLatin1Char('N'));
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLFirebird, 4).size(), 27);
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLOracle, 4).size(), 26);
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLDb2, 4).size(), 14);
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLMsSQL, 4).size(), 40);
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLNexusDB, 4).size(), 40);
    // Keeping 30 characters free exceeds the 18 that DB2 allows, so nothing of the name remains,
    // instead of a negative length.
    EXPECT_EQ(LimitIdentifierLength(name40, TSQLDb2, 30), QString());

    // The lower-case name shows that case is ignored. The prefixes belong to a dialect: the one
    // accepted here for Firebird is refused for Oracle below.
    EXPECT_TRUE(IsSystemObjectName(TSQLFirebird, QStringLiteral("rdb$relations")));
    EXPECT_TRUE(IsSystemObjectName(TSQLMsSQL, QStringLiteral("_WA_Sys_1")));
    EXPECT_TRUE(IsSystemObjectName(TSQLOracle, QStringLiteral("BIN$x")));
    EXPECT_FALSE(IsSystemObjectName(TSQLOracle, QStringLiteral("RDB$x")));
    EXPECT_TRUE(SQLTypeHasCaseSensitiveIndexes(TSQLNexusDB));
    EXPECT_TRUE(SQLTypeHasCaseSensitiveIndexes(TSQLFirebird));
    EXPECT_FALSE(SQLTypeHasCaseSensitiveIndexes(TSQLOracle));
}

TEST_F(PzDbLibTest, SplitSQLScript)
{
    struct Case { const char* Script; const char* Terminator; QStringList Expected; };
    const Case cases[] = {
        {"a; b;", ";", {"a", "b"}},
        {"/* x */ select 1;", ";", {"select 1"}},
        {"select 1\r\ngo\r\nselect 2\r\nGO\r\n", "GO", {"select 1", "select 2"}},
        {"select\r\n  1\r\n;", ";", {"select\r\n  1"}},
        {"select 1\nfrom t;\rselect 2", ";", {"select 1\r\nfrom t", "select 2"}},
        {"-- a comment; with a separator\nselect 1;", ";", {"select 1"}},
        {"   \n\nselect 1;\n  \n", ";", {"select 1"}},
        {"select /* one\nline; two\n*/ 1;", ";", {"select \r\n 1"}},
        {"select 1 -- trailing; note\n;", ";", {"select 1 -- trailing; note"}},
        {"insert into t values ('a;b');", ";", {"insert into t values ('a;b')"}},
        {"insert into t values ('a\n;b');", ";", {"insert into t values ('a\r\n;b')"}},
        {"select \"x;y\" from t;", ";", {"select \"x;y\" from t"}},
        {"select 1 -- it's fine\n;select 'x';", ";", {"select 1 -- it's fine", "select 'x'"}},
        {"select '/* no comment */' from t;", ";", {"select '/* no comment */' from t"}},
        {"select 1\ngo\nselect '\ngo\n'\ngo", "GO", {"select 1", "select '\r\ngo\r\n'"}},
        {"", ";", {}},
        {";;", ";", {}},
        // A comment left behind the last terminator is no statement.
        {"select 1; -- done", ";", {"select 1"}},
        {"select 1; -- done\n;", ";", {"select 1"}},
        {"select 1; -- note\nfrom t;", ";", {"select 1", "-- note\r\nfrom t"}},
        {"select '--' from t; -- done", ";", {"select '--' from t"}},
    };
    for (const Case& c : cases) {
        // The script itself identifies the failing case.
        SCOPED_TRACE(c.Script);
        EXPECT_EQ(Split(QString::fromLatin1(c.Script), QString::fromLatin1(c.Terminator)), c.Expected);
    }
}

TEST_F(PzDbLibTest, SplitSQLScriptWithSetTerm)
{
    // The bodies contain semicolons that must not cut them while "^" is the terminator, and "^"
    // also appears in a comment and in a literal, where it must not cut either. The comment is
    // removed, which leaves the blank before it at the end of "X = 1; ". Once the lower-case
    // directive has restored ";", the last line splits into two statements again.
    const char* procedures =
        "CREATE TABLE T (A INTEGER);\n"
        "SET TERM ^ ;\n"
        "CREATE PROCEDURE P1 AS\n"
        "DECLARE X INTEGER;\n"
        "BEGIN\n"
        "  X = 1; /* a ^ in a comment */\n"
        "  INSERT INTO T VALUES ('^;');\n"
        "END^\n"
        "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.A = 2; END ^\n"
        "set term ; ^\n"
        "INSERT INTO T VALUES (3); INSERT INTO T VALUES (4);\n";
    // Terminator is only the one in force at the start of the script; a directive inside the
    // script replaces it from there on.
    struct Case { const char* Script; const char* Terminator; QStringList Expected; };
    // A directive has the form SET TERM, new terminator, current terminator, and yields no
    // statement. Text that only resembles one is handled as ordinary SQL: "SET TERM ^ ^;" with ";"
    // in force comes out as the statement "SET TERM ^ ^", and ";" stays the terminator for the
    // SELECT behind it.
    const Case cases[] = {
        {procedures, ";",
         {"CREATE TABLE T (A INTEGER)",
          "CREATE PROCEDURE P1 AS\r\nDECLARE X INTEGER;\r\nBEGIN\r\n  X = 1; \r\n  INSERT INTO T VALUES ('^;');\r\nEND",
          "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.A = 2; END", "INSERT INTO T VALUES (3)",
          "INSERT INTO T VALUES (4)"}},
        // The directive's terminator may stick to the new one; a longer one is
        // matched inside a line too.
        {"SET TERM !!;\nSELECT 1; SELECT 2 !! SELECT 3!!\nSET TERM ;!!\nSELECT 4;", ";",
         {"SELECT 1; SELECT 2", "SELECT 3", "SELECT 4"}},
        // A statement left open before the directive ends there.
        {"SELECT 1\nSET TERM ^ ;\nSELECT 2^", ";", {"SELECT 1", "SELECT 2"}},
        // From "GO" to an inline terminator and back to lines of "GO".
        {"SELECT 1\nGO\nSET TERM ^ GO\nSELECT 2 ^ SELECT 3^\nSET TERM GO ^\nSELECT 4\nGO", "GO",
         {"SELECT 1", "SELECT 2", "SELECT 3", "SELECT 4"}},
        // A terminator made of a word ends no identifier holding it.
        {"SET TERM GO ;\nSELECT CATEGORY FROM T GO SELECT 2 go\nSET TERM ; GO\nSELECT 3;", ";",
         {"SELECT CATEGORY FROM T", "SELECT 2", "SELECT 3"}},
        // Not directives: a closing terminator other than the current one,
        // a quote or comment mark, text inside a literal or a comment.
        {"SET TERM ^ ^;\nSELECT 1;", ";", {"SET TERM ^ ^", "SELECT 1"}},
        {"SET TERM */ ;\nSELECT 1;", ";", {"SET TERM */", "SELECT 1"}},
        {"SELECT '\nSET TERM ^ ;\n';", ";", {"SELECT '\r\nSET TERM ^ ;\r\n'"}},
        {"/*\nSET TERM ^ ;\n*/ SELECT 1;", ";", {"SELECT 1"}},
        {"-- SET TERM ^ ;\nSELECT 1;", ";", {"SELECT 1"}},
        {"SETTERM ^ ;\nSELECT 1;", ";", {"SETTERM ^", "SELECT 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Script);
        EXPECT_EQ(Split(QString::fromLatin1(c.Script), QString::fromLatin1(c.Terminator)), c.Expected);
    }
}

TEST_F(PzDbLibTest, InsertStatementText)
{
    auto ds = DataSetWith({"A", "B"});
    // Column names are quoted while the parameter markers are not. Each stands on its own CRLF
    // line, with a comma behind all but the last.
    EXPECT_EQ(BuildInsertSQL(ds->Fields(), QStringLiteral("T")),
              QStringLiteral("INSERT INTO T\r\n(\r\n\"A\",\r\n\"B\"\r\n)\r\nVALUES\r\n(\r\n:A,\r\n:B\r\n)"));
}

TEST_F(PzDbLibTest, UpdateStatementText)
{
    // The names probe the choice of translated columns. ENG_DESCR and ITA_X start with a language
    // code and an underscore; DESCR has no code, and ENGX has the code without the underscore, so
    // neither counts as a translation.
    auto ds = DataSetWith({"CLASS", "ID", "NAME", "ENG_DESCR", "DESCR", "ITA_X", "ENGX"});
    DataLanguages = QStringLiteral("ITA;ENG");
    // COALESCE takes the stored value first, so the parameter fills only columns that are still
    // NULL and an existing translation survives. The columns follow the order of the fields, not
    // that of DataLanguages.
    EXPECT_EQ(BuildUpdateSQL(ds->Fields(), QStringLiteral("T"), {"CLASS", "ID"}, TPzAppendMode::amTranslations),
              QStringLiteral("UPDATE T SET \"ENG_DESCR\" = COALESCE(\"ENG_DESCR\",:ENG_DESCR),\r\n"
                             "\"ITA_X\" = COALESCE(\"ITA_X\",:ITA_X)\r\n\r\n"
                             " WHERE (CLASS = :CLASS) and (ID = :ID)"));
    // A merge overwrites every field that is not a key. The keys are recognised regardless of
    // case, since "class" and "Id" keep CLASS and ID out of the SET list, but the WHERE clause
    // repeats them as the caller wrote them.
    EXPECT_EQ(BuildUpdateSQL(ds->Fields(), QStringLiteral("T"), {"class", "Id"}, TPzAppendMode::amMerge),
              QStringLiteral("UPDATE T SET \"NAME\" = :NAME,\r\n\"ENG_DESCR\" = :ENG_DESCR,\r\n"
                             "\"DESCR\" = :DESCR,\r\n\"ITA_X\" = :ITA_X,\r\n\"ENGX\" = :ENGX\r\n\r\n"
                             " WHERE (class = :class) and (Id = :Id)"));
    // Without key fields there would be no condition and the UPDATE would reach the whole table,
    // so the builder refuses with an assertion instead of returning a text.
    EXPECT_THROW(BuildUpdateSQL(ds->Fields(), QStringLiteral("T"), {}, TPzAppendMode::amMerge), EAssertionFailed);
    // Nothing to set: no statement.
    auto plain = DataSetWith({"CLASS", "ID", "NAME"});
    // An empty text is the normal answer here, not an error, so a caller has to test for it before
    // running the statement.
    EXPECT_EQ(BuildUpdateSQL(plain->Fields(), QStringLiteral("T"), {"CLASS", "ID"}, TPzAppendMode::amTranslations),
              QString());
    auto keys = DataSetWith({"CLASS", "ID"});
    EXPECT_EQ(BuildUpdateSQL(keys->Fields(), QStringLiteral("T"), {"CLASS", "ID"}, TPzAppendMode::amMerge), QString());
}

TEST_F(PzDbLibTest, BuildersRefuseNamesThatAreNotPlain)
{
    auto ds = DataSetWith({"A", "B C"});
    auto plain = DataSetWith({"A"});
    // Each name breaks the rule in another way: foreign characters, a quote, no name, a digit in
    // front, more than one dot. The check at the end of the test shows the other side: one schema
    // prefix, and digits, underscores and dollar signs behind the first letter, are accepted.
    const char* badTables[] = {"T; DROP TABLE X", "T\"", "", "1T", "A.B.C", "T--"};
    for (const char* table : badTables) {
        SCOPED_TRACE(table);
        EXPECT_THROW(BuildInsertSQL(plain->Fields(), QString::fromLatin1(table)), EDatabaseError);
        EXPECT_THROW(BuildUpdateSQL(plain->Fields(), QString::fromLatin1(table), {"A"}, TPzAppendMode::amMerge),
                     EDatabaseError);
    }
    // The message is examined, which EXPECT_THROW does not allow. FAIL leaves the test by a return
    // and not by an exception, so the catch block cannot hide it.
    try {
        BuildInsertSQL(ds->Fields(), QStringLiteral("T"));
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The error has to name both the offending field, in quotes, and the table.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"B C\""))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("T"))) << e.Message().toStdString();
    }
    // Key names go into the WHERE clause without quotes, as in (ID = :ID), so they are held to the
    // same rule as the table name.
    EXPECT_THROW(BuildUpdateSQL(plain->Fields(), QStringLiteral("T"), {"A) or (1=1"}, TPzAppendMode::amMerge),
                 EDatabaseError);
    EXPECT_NO_THROW(BuildInsertSQL(plain->Fields(), QStringLiteral("SCHEMA1.T_$1")));
}

namespace {

// The two sides of a structure comparison. The data sets are only holders for their FieldDefs and
// are not opened; the default values lie in separate lists, where position n belongs to field
// definition n.
struct DefsPair
{
    TClientDataSet Dict, Db;
    TStringList DictDefaults, DbDefaults;
};

} // namespace

TEST_F(PzDbLibTest, FieldStructureComparison)
{
    DefsPair p;
    p.Dict.FieldDefs().Add(QStringLiteral("ID"), ftInteger, 0, true);
    p.Dict.FieldDefs().Add(QStringLiteral("NAME"), ftString, 20);
    // The lower-case name checks that field names are compared without regard to case.
    p.Db.FieldDefs().Add(QStringLiteral("id"), ftInteger, 0, true);
    p.Db.FieldDefs().Add(QStringLiteral("NAME"), ftMemo, 30);
    // All differences of a field are collected into one text, size before type, with no separator
    // between the sentences.
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[1], *p.Db.FieldDefs()[1], 1, false, false, "", ""),
              QStringLiteral("Size of field NAME differs: dictionary:20; Database:30"
                             "Type of field NAME differs: dictionary:String; Database:Memo"));
    // A different name ends the comparison: type and size differ here as well but are not
    // mentioned. The number in "n.0" is the position passed as third argument.
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[1], 0, false, false, "", ""),
              QStringLiteral("Field name n.0 differs: dictionary:ID; Database:NAME"));
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[0], 0, false, false, "0", "1"),
              QStringLiteral("Default value for field ID differs: dictionary:'0'; Database:'1'"));
    // The first flag switches off the comparison of default values; the same "0" and "1" were a
    // difference one check earlier.
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[0], 0, true, false, "0", "1"), QString());
    // Default values are compared without regard to case.
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[0], 0, false, false, "Abc", "aBC"), QString());
    // Precision and the required flag, in that order behind size and type; the
    // flag is not compared for a view or a stored procedure.
    p.Db.FieldDefs()[0]->SetPrecision(9);
    p.Db.FieldDefs()[0]->SetRequired(false);
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[0], 0, false, false, "", ""),
              QStringLiteral("Precision of field ID differs: dictionary:0; Database:9"
                             "Requirement of field ID differs: dictionary:Yes; Database:No"));
    // The second flag marks the view or stored procedure; the difference in precision is still
    // reported.
    EXPECT_EQ(CompareFieldDefs(*p.Dict.FieldDefs()[0], *p.Db.FieldDefs()[0], 0, false, true, "", "1"),
              QStringLiteral("Precision of field ID differs: dictionary:0; Database:9"));
    // Takes back both changes, so that the checks below see only the differences they make
    // themselves.
    p.Db.FieldDefs()[0]->SetPrecision(0);
    p.Db.FieldDefs()[0]->SetRequired(true);
    // A structure compared with itself: the last argument asks for an exception on a difference,
    // and with none the function returns true.
    EXPECT_TRUE(CheckFieldDefsStructure(p.Dict.FieldDefs(), p.Dict.FieldDefs(), false, false, p.DictDefaults,
                                        p.DictDefaults, true));

    // One dictionary field missing in the database.
    p.Db.FieldDefs()[1]->SetName(QStringLiteral("OTHER"));
    // The same difference is tried with both settings of the last argument: false makes the
    // function return false, true makes it throw the collected text.
    EXPECT_FALSE(CheckFieldDefsStructure(p.Dict.FieldDefs(), p.Db.FieldDefs(), false, false, p.DictDefaults,
                                         p.DbDefaults, false));
    try {
        CheckFieldDefsStructure(p.Dict.FieldDefs(), p.Db.FieldDefs(), false, false, p.DictDefaults, p.DbDefaults,
                                true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The search goes from the dictionary to the database, so only the missing NAME is listed
        // and the unknown OTHER is not.
        EXPECT_EQ(e.Message(), QStringLiteral("Fields structure differs:\r\n"
                                            "Field NAME not found in the table into database\r\n"));
    }
    // Different counts: only the counts are reported.
    p.Db.FieldDefs().Add(QStringLiteral("EXTRA"), ftString, 5);
    try {
        CheckFieldDefsStructure(p.Dict.FieldDefs(), p.Db.FieldDefs(), false, false, p.DictDefaults, p.DbDefaults,
                                true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Number of fields differs: dictionary:2; Database:3\r\n"));
    }
}

TEST_F(PzDbLibTest, FieldStructureDefaultsFollowThePositionOfTheDatabaseField)
{
    DefsPair p;
    p.Dict.FieldDefs().Add(QStringLiteral("A"), ftInteger);
    p.Dict.FieldDefs().Add(QStringLiteral("B"), ftInteger);
    p.Db.FieldDefs().Add(QStringLiteral("B"), ftInteger);
    p.Db.FieldDefs().Add(QStringLiteral("A"), ftInteger);
    p.DictDefaults.Add(QStringLiteral("1"));
    p.DictDefaults.Add(QStringLiteral("2"));
    p.DbDefaults.Add(QStringLiteral("2"));
    p.DbDefaults.Add(QStringLiteral("1"));
    // Fields are paired by name, so their order may differ. A is at position 0 in the dictionary
    // and at 1 in the database, and its default has to be read at 0 from one list and at 1 from
    // the other: "1" against "1". Reading both lists at position 0 would compare "1" with "2".
    EXPECT_TRUE(CheckFieldDefsStructure(p.Dict.FieldDefs(), p.Db.FieldDefs(), false, false, p.DictDefaults,
                                        p.DbDefaults, true));
}

TEST_F(PzDbLibTest, IndexStructureComparison)
{
    TClientDataSet dict, db;
    dict.IndexDefs().Add(QStringLiteral("PK_T"), QStringLiteral("ID"), {TIndexOption::ixPrimary});
    // Same field and option as PK_T but another name, as Firebird gives a primary key that was
    // declared without one.
    db.IndexDefs().Add(QStringLiteral("RDB$PRIMARY1"), QStringLiteral("id"), {TIndexOption::ixPrimary});
    db.IndexDefs().Add(QStringLiteral("IX_NAME"), QStringLiteral("NAME"), {});
    // Both searches ignore case and return the definition inside the collection itself, or nullptr
    // when none fits.
    EXPECT_EQ(FindIndexDefByFields(db.IndexDefs(), QStringLiteral("ID")), db.IndexDefs()[0]);
    EXPECT_EQ(FindIndexDefByName(db.IndexDefs(), QStringLiteral("ix_name")), db.IndexDefs()[1]);
    EXPECT_EQ(FindIndexDefByName(db.IndexDefs(), QStringLiteral("none")), nullptr);
    EXPECT_FALSE(CheckIndexDefsStructure(dict.IndexDefs(), db.IndexDefs(), false, false, false));
    try {
        CheckIndexDefsStructure(dict.IndexDefs(), db.IndexDefs(), false, false, true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // The indexes were paired by their fields, ID with id, which is why the differing name can
        // be reported at all. The additional IX_NAME in the database is not mentioned.
        EXPECT_EQ(e.Message(), QStringLiteral("Indexes structure differs:\r\n"
                                            "Index name differs: dictionary:PK_T; Database:RDB$PRIMARY1"));
    }
    // The first flag leaves the names out of the comparison. The result is true although the
    // database has two indexes and the dictionary one: additional database indexes are no
    // difference.
    EXPECT_TRUE(CheckIndexDefsStructure(dict.IndexDefs(), db.IndexDefs(), true, false, true));

    // Index names, too, are equal when they differ only in case.
    db.IndexDefs()[0]->SetName(QStringLiteral("pk_t"));
    EXPECT_TRUE(CheckIndexDefsStructure(dict.IndexDefs(), db.IndexDefs(), false, false, true));
    // The options have to match exactly, so an added ixUnique counts as a difference even though a
    // primary key is unique anyway.
    db.IndexDefs()[0]->SetOptions({TIndexOption::ixPrimary, TIndexOption::ixUnique});
    EXPECT_EQ(CompareIndexDefs(*dict.IndexDefs()[0], *db.IndexDefs()[0]),
              QStringLiteral("Options of index PK_T are different: dictionary:Primary; Database:Primary; Unique"));
    // A dictionary index whose fields no database index has.
    TClientDataSet other;
    // The database has an index of this name, but on NAME alone. The search goes by the complete
    // field list, so "NAME;ID" finds nothing.
    other.IndexDefs().Add(QStringLiteral("IX_NAME"), QStringLiteral("NAME;ID"), {});
    other.IndexDefs().Add(QStringLiteral("IX_ID"), QStringLiteral("ID"), {});
    EXPECT_FALSE(CheckIndexDefsStructure(other.IndexDefs(), db.IndexDefs(), false, false, false));
    try {
        CheckIndexDefsStructure(other.IndexDefs(), db.IndexDefs(), false, false, true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        // IX_ID finds pk_t through its field and differs from it in name and options, yet the text
        // holds only the missing index: such details are reported only when every dictionary index
        // has a partner.
        EXPECT_EQ(e.Message(), QStringLiteral("Index IX_NAME not found into database\r\n"));
    }
    EXPECT_EQ(CompareIndexDefs(*other.IndexDefs()[0], *other.IndexDefs()[0]), QString());
    EXPECT_EQ(CompareIndexDefs(*other.IndexDefs()[0], *db.IndexDefs()[1]),
              QStringLiteral("Fields of index n.0 are different: dictionary:NAME;ID; Database:NAME"));
    // Now the dictionary has three indexes against two in the database. In this direction the
    // count is a difference of its own, and it is reported alone, without naming IX_X or IX_Y.
    dict.IndexDefs().Add(QStringLiteral("IX_X"), QStringLiteral("X"), {});
    dict.IndexDefs().Add(QStringLiteral("IX_Y"), QStringLiteral("Y"), {});
    try {
        CheckIndexDefsStructure(dict.IndexDefs(), db.IndexDefs(), false, false, true);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Numer of indexes differs: dictionary:3; Database:2\r\n"));
    }
}

TEST_F(PzDbLibTest, FieldValueWithoutEventsRestoresHandlersAlsoOnError)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("N"), ftInteger);
    ds.CreateDataSet();
    // Puts the data set into insert state, in which its fields can take values.
    ds.Append();
    TField* field = ds.FieldByName(QStringLiteral("N"));
    // Counts the calls of both handlers together.
    int changes = 0;
    field->OnChange = [&](TField*) { ++changes; };
    field->OnValidate = [&](TField*) { ++changes; };
    field->OnGetText = [](TField*, QString& text, bool) { text = QStringLiteral("hidden"); };
    // The helper has to lift this for its own write and set it again afterwards.
    field->SetReadOnly(true);

    SetFieldValueNoEvents(field, Variant(42));
    EXPECT_EQ(field->AsInteger(), 42);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(field->ReadOnly());
    // The raw texts bypass OnGetText. DisplayText, checked last, still gives "hidden", so the
    // handler was not lost on the way.
    EXPECT_EQ(GetFieldDisplayTextRaw(field), QStringLiteral("42"));
    EXPECT_EQ(GetFieldEditTextRaw(field), QStringLiteral("42"));
    EXPECT_EQ(field->DisplayText(), QStringLiteral("hidden"));

    // The text does not convert to an integer, so the assignment fails while handlers and
    // read-only flag are put aside. The checks below prove that they come back on this path as
    // well.
    EXPECT_ANY_THROW(SetFieldValueNoEvents(field, Variant(QStringLiteral("not a number"))));
    EXPECT_TRUE(field->ReadOnly());
    ASSERT_TRUE(field->OnChange);
    ASSERT_TRUE(field->OnValidate);
    // An ordinary assignment follows, which a read-only field would refuse.
    field->SetReadOnly(false);
    field->SetValue(Variant(7));
    // One assignment calls OnValidate and OnChange once each, which makes 2. The handlers are thus
    // the original ones, and neither the silent write nor the failed one had counted.
    EXPECT_EQ(changes, 2);
}

namespace {

// The test helper runs no parameterised statement: put a literal for each
// ":NAME" marker of a builder's text.
QString WithLiterals(QString sql, const QMap<QString, QString>& values)
{
    // The pattern knows nothing of quotes and would also replace a marker inside a literal. That
    // suits the builders' texts, where a colon appears only before a parameter name.
    static const QRegularExpression marker(QStringLiteral(":([A-Za-z_][A-Za-z0-9_$]*)"));
    QString result;
    // End of the part already copied; the text between two markers is taken over unchanged.
    int last = 0;
    auto it = marker.globalMatch(sql);
    while (it.hasNext()) {
        const auto m = it.next();
        result += sql.mid(last, m.capturedStart() - last);
        // A name missing from the map gives a null QString and becomes NULL, while an empty but
        // not null string becomes ''. The tests use this to leave a column unset.
        const QString value = values.value(m.captured(1));
        // The value goes between the quotes as it stands, so the test values must not contain an
        // apostrophe.
        result += value.isNull() ? QStringLiteral("NULL") : QLatin1Char('\'') + value + QLatin1Char('\'');
        last = m.capturedEnd();
    }
    // The rest behind the last marker, or the whole text when there was none.
    return result + sql.mid(last);
}

} // namespace

TEST_F(PzDbLibTest, FirebirdColumnTypesCreateColumns)
{
    FbTestDatabase db;
    // Catalogue type codes the engine gives each column type.
    const QMap<QString, int> codes = {
        {"VARCHAR(4)", 37}, {"SMALLINT", 7}, {"INTEGER", 8}, {"DOUBLE PRECISION", 27},
        {"NUMERIC(18,4)", 16}, {"NUMERIC(15,4)", 16}, {"DATE", 12}, {"TIME", 13}, {"TIMESTAMP", 35},
        {"BLOB SUB_TYPE 0", 261}, {"BLOB SUB_TYPE 1", 261}, {"BLOB SUB_TYPE 1 SEGMENT SIZE 80", 261},
        {"CHAR", 14}, {"CHAR(4)", 14}};
    QStringList columns;
    QMap<QString, int> expected;
    for (const DdlRow& row : ExpectedDdl) {
        // Same size and precision as in the expected table, so the result is one of the keys of
        // the code map.
        const QString type = GetSQLColumnType(row.Type, TSQLFirebird, 4, 15);
        // A VARCHAR without a length is no column type: checked as text above.
        if (type.isEmpty() || row.Type == ftVarBytes)
            continue;
        // Without this check an unlisted type would get code 0 from the map and fail later with a
        // less telling message.
        ASSERT_TRUE(codes.contains(type)) << type.toStdString();
        // The number of the field type makes the column name unique and leads back to the type:
        // ftString has value 1 and becomes "C_1 VARCHAR(4)".
        const QString column = QStringLiteral("C_") + QString::number(int(row.Type));
        columns << column + QLatin1Char(' ') + type;
        expected.insert(column, codes.value(type));
    }
    EXPECT_EQ(GetSQLColumnType(ftVarBytes, TSQLFirebird, 4, 15), QStringLiteral("VARCHAR"));
    // All columns go into one statement, so a single type that the engine rejects prevents the
    // whole table.
    db.Execute(QStringLiteral("CREATE TABLE ALL_TYPES (") + columns.join(QStringLiteral(", ")) + QLatin1Char(')'));
    // The catalogue pads its names with blanks, and without TRIM they would not be found in the
    // expected map. The table name is in upper case because Firebird stores unquoted identifiers
    // that way.
    const auto rows = db.Query(QStringLiteral(
        "SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
        "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
        "WHERE RF.RDB$RELATION_NAME = 'ALL_TYPES'"));
    // The loop below visits only the columns that came back; this comparison notices one that is
    // absent.
    ASSERT_EQ(rows.size(), expected.size());
    for (const QStringList& r : rows)
        EXPECT_EQ(r[1].toInt(), expected.value(r[0])) << r[0].toStdString();
}

TEST_F(PzDbLibTest, FirebirdRunsTheInsertAndUpdateTexts)
{
    FbTestDatabase db;
    // The names are in upper case because the builders quote the columns, and a quoted name in
    // Firebird has to match the stored one exactly.
    db.Execute(QStringLiteral("CREATE TABLE ITEMS (CLASS VARCHAR(10) NOT NULL, ID VARCHAR(10) NOT NULL, "
                              "NAME VARCHAR(20), ENG_DESCR VARCHAR(20), PRIMARY KEY (CLASS, ID))"));
    auto ds = DataSetWith({"CLASS", "ID", "NAME", "ENG_DESCR"});
    const QString insert = BuildInsertSQL(ds->Fields(), QStringLiteral("ITEMS"));
    // ENG_DESCR is left out and is stored as NULL; the second row gets a value, so the two rows
    // start with different states for the updates.
    db.Execute(WithLiterals(insert, {{"CLASS", "C"}, {"ID", "1"}, {"NAME", "first"}}));
    db.Execute(WithLiterals(insert, {{"CLASS", "C"}, {"ID", "2"}, {"NAME", "second"}, {"ENG_DESCR", "kept"}}));

    const QString merge = BuildUpdateSQL(ds->Fields(), QStringLiteral("ITEMS"), {"CLASS", "ID"}, TPzAppendMode::amMerge);
    // A merge sets every column outside the key, so all of them need a value here; one left out
    // would be overwritten with NULL.
    db.Execute(WithLiterals(merge, {{"CLASS", "C"}, {"ID", "1"}, {"NAME", "renamed"}, {"ENG_DESCR", "one"}}));

    // Has to precede the next builder call, which reads the languages while it puts the text
    // together.
    DataLanguages = QStringLiteral("ITA;ENG");
    const QString translations =
        BuildUpdateSQL(ds->Fields(), QStringLiteral("ITEMS"), {"CLASS", "ID"}, TPzAppendMode::amTranslations);
    // Row 2 already has "kept", so COALESCE ignores "new".
    db.Execute(WithLiterals(translations, {{"CLASS", "C"}, {"ID", "2"}, {"ENG_DESCR", "new"}}));
    // The opposite case: the parameter is NULL and the stored "one" remains, so a missing
    // translation erases nothing.
    db.Execute(WithLiterals(translations, {{"CLASS", "C"}, {"ID", "1"}}));

    const auto rows = db.Query(QStringLiteral("SELECT ID, NAME, ENG_DESCR FROM ITEMS ORDER BY ID"));
    // Fatal because the next lines access both rows by index; ORDER BY in the query fixes which is
    // which.
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], QStringList({"1", "renamed", "one"}));
    EXPECT_EQ(rows[1], QStringList({"2", "second", "kept"}));
}
