/*
 * Tests the dictionary's free functions mostly through tables of cases: SQL column types, name
 * rules, field type and kind names, date strings, text formatting, text files, templates and
 * message texts. No shared fixture is used, so the tests that need files make their own temporary
 * folder. The template test also sets the program folder, which outlives the test unless it is
 * cleared again at the end.
 */
#include "BvPersaObject.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace BvFieldType;

TEST(ExtDictSqlTypes, ColumnTypesPerDialectWithAndWithoutSizes)
{
    const TDBType none = TDBType::TDbUNKNOW, fb = TDBType::TDbINTERBASE, ms = TDBType::TDbMSSQL,
                  ora = TDBType::TDbOracle, db2 = TDBType::TDbDB2;
    struct Case
    {
        // The type is a plain int, so named constants and bare ordinals mix in the table. Ordinal
        // 45 on Interbase expects an empty string, not an exception.
        int type;
        TDBType db;
        // For strings the size is the length, but for ftBCD it is the scale and precision is the
        // total of digits: size 2 with precision 15 gives NUMERIC(15,2). A precision of 0 comes
        // out as 1, giving DECIMAL(1,2).
        int size, precision;
        // With sizes off, VARCHAR loses its length, while the DB2 bytes type keeps its fixed 16.
        // The boolAsChar flag turns a boolean into VARCHAR(1), and keepN keeps the national type,
        // NVARCHAR2(3), where a wide string otherwise becomes a plain VARCHAR.
        bool sizes, boolAsChar, keepN;
        const char* expected;
    } cases[] = {
        {ftString, ms, 40, 0, true, false, false, "VARCHAR(40)"},
        {ftString, ora, 40, 0, true, false, false, "VARCHAR2(40 CHAR)"},
        {ftBCD, db2, 2, 15, true, false, false, "NUMERIC(15,2)"},
        {ftWideString, ms, 10, 0, true, false, false, "VARCHAR(10)"},
        {ftBoolean, fb, 0, 0, true, true, false, "VARCHAR(1)"},
        {ftFixedChar, ora, 3, 0, true, false, false, "CHAR(3 CHAR)"},
        {ftWideString, ora, 3, 0, true, false, true, "NVARCHAR2(3)"},
        {ftBCD, ms, 2, 0, true, false, false, "DECIMAL(1,2)"},
        {ftMemo, fb, 10, 0, true, false, false, "BLOB SUB_TYPE 1"},
        {ftMemo, ora, 10, 0, true, false, false, "CLOB"},
        {ftString, fb, 40, 0, false, false, false, "VARCHAR"},
        {ftCurrency, fb, 0, 0, true, false, false, "DECIMAL(18,4)"},
        {ftBytes, db2, 0, 0, false, false, false, "CHARacter (16) FOR BIT DATA"},
        {39, none, 0, 0, false, false, false, "TEXT"},
        {37, db2, 2, 10, true, false, false, "number(10,2)"},
        {45, fb, 0, 0, true, false, false, ""},
        {ftBoolean, ms, 0, 0, true, false, false, "BIT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSQLFieldType(c.type, c.db, c.size, c.precision, c.sizes, c.boolAsChar, c.keepN).toStdString(),
                  c.expected)
            << c.type << " " << int(c.db);
}

TEST(ExtDictNames, ValidNamesAndTableNameRules)
{
    // A valid name starts with an ASCII letter and goes on with ASCII letters, digits or
    // underscores; the empty name fails.
    struct Case
    {
        const char* name;
        bool valid;
    } cases[] = {{"", false}, {"A", true}, {"a1_", true}, {"_A", false}, {"1A", false}, {"CAFÉ", false},
                 {"A-B", false}, {"Abc_9", true}};
    // Decoding as UTF-8 makes É one accented letter, so the case tests a letter outside ASCII and
    // not two stray characters.
    for (const Case& c : cases)
        EXPECT_EQ(IsValidDictName(QString::fromUtf8(c.name)), c.valid) << c.name;


    try {
        // The reserved prefix is matched without regard to case, while the message repeats the
        // name as it was typed.
        CheckTableName(QStringLiteral("sysTab"));
        // Reached only if nothing was thrown; without it a check that accepts the name would pass
        // silently.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Il nome della tabella sysTab inizia con il prefisso riservato SYS."));
    }
    try {
        CheckTableName(QStringLiteral("dtproperties"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Il nome della tabella dtproperties è riservato."));
    }
    // Shorter than the three-letter prefix, so the prefix test must cope with a name that ends
    // early.
    EXPECT_NO_THROW(CheckTableName(QStringLiteral("SY")));
    EXPECT_THROW(CheckTableName(QStringLiteral("1X")), Exception);
    try {
        // The names differ only in case and still count as equal. The message puts the second
        // argument first and the table name after it.
        CheckTableSubName(QStringLiteral("CLIENTI"), QStringLiteral("clienti"));
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Il nome di clienti della tabella CLIENTI è uguale al nome della tabella a cui "
                                 "appartiene."));
    }
    EXPECT_THROW(CheckStoredProcName(QStringLiteral("SP-1")), Exception);
    EXPECT_NO_THROW(CheckViewName(QStringLiteral("V_1")));
    // A name check turned into the model's error keeps its message.
    try {
        CheckAsBvError([] { CheckScriptName(QStringLiteral("9")); });
        // Only EBvPersaError is caught below, so a plain Exception leaving the wrapper unconverted
        // would fail the test.
        ADD_FAILURE();
    } catch (const EBvPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Il nome dello script 9 non è accettato."));
    }
    EXPECT_EQ(GetHistoryTableName(QStringLiteral("CLIENTI")), QStringLiteral("ST_CLIENTI"));
    // The action goes between the prefix and the table name.
    EXPECT_EQ(GetAuditObjectName(QStringLiteral("CLIENTI"), QStringLiteral("INS")), QStringLiteral("AU_INS_CLIENTI"));
}

TEST(ExtDictNames, FieldTypeAndKindNames)
{
    // Names are matched whatever their case, and an empty name gives ordinal 0 instead of an
    // error.
    struct Case
    {
        const char* name;
        int ordinal;
    } types[] = {{"string", 1}, {"sqltimestamp", 36}, {"", 0}, {"BCD", 8}, {"Single", 51}, {"WIDESTRING", 24}};
    for (const Case& c : types)
        EXPECT_EQ(StrToFieldType(QLatin1String(c.name)), c.ordinal) << c.name;
    try {
        // An unknown name throws, so it cannot be confused with the 0 of an empty one.
        StrToFieldType(QStringLiteral("Text"));
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("La stringa \"Text\" non corrisponde a nessun tipo di campo!"));
    }
    EXPECT_EQ(StrToFieldKind(QStringLiteral("lookup")), 2);
    // Unlike a field type, an empty field kind is an error.
    EXPECT_THROW(StrToFieldKind(QString()), EConvertError);
    EXPECT_THROW(StrToFieldKind(QStringLiteral("Other")), EConvertError);
    EXPECT_EQ(FieldTypeToStr(40), QStringLiteral("SQLTimeStamp"));
    EXPECT_EQ(FieldKindToStr(3), QStringLiteral("InternalCalc"));
    // The array is indexed by the ordinal of TDBType, so its entries must stay in the order of the
    // enum.
    EXPECT_EQ(QString::fromLatin1(DialectNames[int(TDBType::TDbDB2)]), QStringLiteral("IBM-DB2"));
}

TEST(ExtDictText, DateStringsWithSeparators)
{
    // Only the shape is checked, four, two and two digits with the given separator between them:
    // 2024/02/30 passes although February has no such day. The separator may be empty or longer
    // than one character.
    struct Case
    {
        const char* text;
        const char* separator;
        bool expected;
    } cases[] = {{"2024/02/30", "/", true}, {"2024/2/30", "/", false}, {"2024/02/3", "/", false},
                 {"20240230", "", true},    {"2024-02-30", "/", false}, {"abcd/02/30", "/", false},
                 {"2024--02--30", "--", true}, {"", "", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsDateStringWithSeparator(QLatin1String(c.text), QLatin1String(c.separator)), c.expected) << c.text;
}

TEST(ExtDictText, FieldLinesKeepBlankLinesAndSeparateNames)
{
    // The separator follows each line but the last, and the result ends with a line break even if
    // the input did not. In the second case the blank line counts as a line of its own and carries
    // the comma in place of A. With nulls set, the first %s takes NULL and the second the trimmed
    // name.
    struct Case
    {
        const char* lines;
        const char* mask;
        bool nulls;
        const char* expected;
    } cases[] = {
        {"A\r\nB", "  %s", false, "  A,\r\n  B\r\n"},
        {"A\r\n\r\nB\r\n", "%s", false, "A\r\n,\r\nB\r\n"},
        {" A \n", "%s AS %s", true, "NULL AS A\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFieldLines(QLatin1String(c.lines), QLatin1String(c.mask), QStringLiteral(","), c.nulls)
                      .toStdString(),
                  c.expected)
            << c.lines;
}

TEST(ExtDictText, TextFilesKeepTheirLineStructure)
{
    QTemporaryDir dir;
    struct Case
    {
        // A hex escape takes in every hex digit after it, so the letter following the byte order
        // mark must not be one of A to F; X ends the escape.
        QByteArray bytes;
        // Line feeds become CRLF in either mode. The flag only adds the break missing after the
        // last line, and an empty file stays empty even then.
        bool closeEveryLine;
        const char* expected;
    } cases[] = {
        {"A\r\nB\r\n", false, "A\r\nB\r\n"}, {"A\nB\n", false, "A\r\nB\r\n"}, {"A\nB", false, "A\r\nB"},
        {"A\nB", true, "A\r\nB\r\n"},       {"", true, ""},                   {"\xEF\xBB\xBFX", false, "X"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString name = dir.path() + QStringLiteral("/f%1.sql").arg(n++);
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing writes out the buffered bytes before LoadTextFile opens the same file by name.
        file.close();
        EXPECT_EQ(LoadTextFile(name, c.closeEveryLine).toStdString(), c.expected) << c.bytes.toStdString();
    }
    try {
        LoadTextFile(dir.path() + QStringLiteral("/missing.sql"), false);
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        // Only the end of the message, with the file name in brackets, is pinned; the text before
        // it is left open.
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral(" (") + dir.path() + QStringLiteral("/missing.sql)")))
            << e.Message().toStdString();
    }
}

TEST(ExtDictText, TemplatesBesideTheProgramThenInsideIt)
{
    QTemporaryDir dir;
    const QString program = dir.path() + QStringLiteral("/bin");
    QDir().mkpath(program);
    // Templates are looked for in the Templates folder next to bin first, then in the one inside
    // bin. The files are created in the opposite order, so each load shows which folder answered.
    SetExtDictProgramFolder(program);
    // Neither folder: the name under the program's own folder.
    try {
        LoadSQLTemplate(QStringLiteral("SpCheck"));
        ADD_FAILURE();
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Errore: file \"%1/Templates/SpCheck.sql\" non trovato!").arg(program));
    }
    auto write = [](const QString& name, const QByteArray& text) {
        QDir().mkpath(QFileInfo(name).absolutePath());
        QFile file(name);
        // The assertion returns from the lambda only, not from the test, and needs the lambda to
        // return void.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(program + QStringLiteral("/Templates/SpCheck.sql"), "inside\n");
    // The line feed is converted as in LoadTextFile, and the next template, which has no final
    // break, is returned without one.
    EXPECT_EQ(LoadSQLTemplate(QStringLiteral("SpCheck")), QStringLiteral("inside\r\n"));
    // Beside the program wins, the name's case ignored.
    write(dir.path() + QStringLiteral("/Templates/SPCHECK.SQL"), "beside");
    EXPECT_EQ(LoadSQLTemplate(QStringLiteral("SpCheck")), QStringLiteral("beside"));
    // Clears the setting so that later tests in the same process do not look in a deleted folder.
    SetExtDictProgramFolder(QString());
}

TEST(ExtDictMessages, TextsOfTheCatalogue)
{
    // These functions return the format itself, with %s and %d still unfilled.
    EXPECT_EQ(DictGlobal::TABLE_NOT_FOUND(), QStringLiteral("Errore: tabella \"%s\" inesistente."));
    EXPECT_EQ(DictGlobal::ERR_STORICO_DISALLINEATO(),
              QStringLiteral("Errore nel trigger di storicizzazione %s.\r\nLa struttura dell'archivio storico %s è "
                             "disallineata rispetto alla tabella %s:"));
    EXPECT_EQ(DictGlobal::ID_HELP_FUORI_RANGE(),
              QStringLiteral("L'ID Help %d di %s non rientra nei limiti consentiti: minimo: %d; massimo: %d."));
}

} // namespace
