/*
 * Holds the SQL text builders to stored expected files, one set for each dialect, and checks the
 * builders' refusals of bad names and missing definitions directly. Nothing runs on a database:
 * the connections only carry a driver name, and the builders that take a run flag get false and
 * return their text. One report function strings together the builders' output, another the lists
 * left by AlignFieldDefsToDialect, and compareWithExpected sets each report against its file.
 * Field definitions and defaults are separate lists joined only by position, so they must change
 * together.
 */
#include "PzFireDACSupport.h"

#include "ClientDataSet.h"
#include "FieldDefs.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzCommonMessages.h"
#include "PzFDMetadata.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace {

const TSQLType kDialects[] = {TSQLType::TSQLNexusDB, TSQLType::TSQLFirebird, TSQLType::TSQLMsSQL, TSQLType::TSQLOracle,
                              TSQLType::TSQLDb2};
// Indexed by the numeric value of a TSQLType, not by the position in kDialects. The names must
// therefore stand in the order of the enum; a wrong one would pick both the wrong dialect and the
// wrong expected file, as the name is also part of the file name.
const char* const kDrivers[] = {"NexusDB1", "FB", "MSSQL", "Ora", "DB2"};

// Add is called without a precision, so it is set afterwards on the definition just appended, the
// one at Count() - 1.
void addDef(TFieldDefs& defs, const char* name, TFieldType type, int size, bool required, int precision = 0)
{
    defs.Add(QString::fromUtf8(name), type, size, required);
    defs.Items(defs.Count() - 1)->SetPrecision(precision);
}

// The table every builder case works on: a column of each common kind,
// one with lower-case letters.
void targetDefs(TFieldDefs& defs)
{
    using enum TFieldType;
    addDef(defs, "ID", ftInteger, 0, true);
    addDef(defs, "CODE", ftString, 30, true);
    addDef(defs, "Descr", ftString, 40, false);
    addDef(defs, "AMOUNT", ftCurrency, 0, false);
    // For a BCD field the size is the number of decimals, so this is a column of 15 digits with 4
    // of them after the point.
    addDef(defs, "PRICE", ftFMTBcd, 4, false, 15);
    addDef(defs, "RATE", ftFloat, 0, false);
    addDef(defs, "NOTE", ftMemo, 0, false);
    addDef(defs, "STAMP", ftDateTime, 0, false);
    addDef(defs, "FLAG", ftBoolean, 0, true);
    addDef(defs, "NEWCOL", ftInteger, 0, false);
}

// One entry for each column of targetDefs, in the same order; an empty one means no default. The
// last, "=0", belongs to NEWCOL and is a copy expression: it gives a value while data is copied
// and is no DEFAULT clause.
QStringList targetDefaults()
{
    return {"", "'X'", "", "0", "", "", "", "CURRENT_TIMESTAMP", "1", "=0"};
}

// The older shape of the table, for the copy statements. CODE is longer here (40 against 30), and
// PRICE, NOTE, STAMP, FLAG and NEWCOL do not exist, so the copy must shorten one column and find
// values for others.
void sourceDefs(TFieldDefs& defs)
{
    using enum TFieldType;
    addDef(defs, "ID", ftInteger, 0, true);
    addDef(defs, "CODE", ftString, 40, true);
    addDef(defs, "Descr", ftString, 40, false);
    addDef(defs, "AMOUNT", ftCurrency, 0, false);
    addDef(defs, "RATE", ftFloat, 0, false);
}

// Calls the builders one after the other and joins their texts. The order of the calls is the
// order in the expected file, so a case added in the middle moves all that follows it.
QString builderReport(TSQLType dialect)
{
    TFDConnection con;
    // The driver name is all the builders get to choose the dialect from; the connection is not
    // opened.
    con.SetDriverName(QString::fromUtf8(kDrivers[int(dialect)]));
    QString out;
    // Each text stands under a title written as an SQL comment. A builder that returns nothing for
    // a dialect still leaves its title, so the empty answer is visible in the expected file.
    auto add = [&](const char* title, const QString& text) {
        out += QStringLiteral("-- ") + QString::fromUtf8(title) + QStringLiteral("\r\n") + text + QStringLiteral("\r\n\r\n");
    };
    TFieldDefs target(nullptr), source(nullptr);
    targetDefs(target);
    sourceDefs(source);
    TStringList defaults;
    defaults.AddStrings(targetDefaults());

    // The last argument false asks for the text without running it. The flag after the definitions
    // tells the builder to ignore the required flags, which the next case turns on.
    add("create table", CreateTableSQL(&con, "T_ORDERS", "", target, false, &defaults, false));
    add("create table, required flags ignored", CreateTableSQL(&con, "T_ORDERS", "", target, true, &defaults, false));
    add("create table without defaults, in a tablespace", CreateTableSQL(&con, "T_ORDERS", "TS_DATA", target, false, nullptr, false));
    // Columns the source lacks can be filled from the defaults: FLAG takes 1 and NEWCOL takes 0
    // from its "=0". The next case passes no list and shows the statement without these values.
    add("copy data", CopyDataSQL(&con, "T_OLD", "T_ORDERS", source, target, &defaults, false));
    add("copy data without defaults", CopyDataSQL(&con, "T_OLD", "T_ORDERS", source, target, nullptr, false));
    // The word is passed with its own blanks on both sides.
    add("identity on", SwitchIdentityInsertSQL(&con, " ON ", "T_ORDERS", false));
    add("identity off", SwitchIdentityInsertSQL(&con, " OFF ", "T_ORDERS", false));
    add("drop table", DropTableSQL(&con, "T_ORDERS", false));
    add("delete data", DeleteTableDataSQL(&con, "T_ORDERS", false));

    // Four shapes of index: a primary key, a unique descending one over two columns, a plain one
    // and one with no fields at all. Each goes through both the create and the drop builder, since
    // a primary key may need other statements than an index.
    TIndexDefs indexes(nullptr);
    indexes.Add("PK_T_ORDERS", "ID", TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
    indexes.Add("UX_CODE", "CODE;Descr", TIndexOptions{TIndexOption::ixUnique, TIndexOption::ixDescending});
    indexes.Add("IX_STAMP", "STAMP", TIndexOptions{});
    indexes.Add("IX_EMPTY", "", TIndexOptions{});
    for (int i = 0; i < indexes.Count(); ++i) {
        add("create index", CreateIndexSQL(&con, "T_ORDERS", *indexes.Items(i), false));
        add("drop index", DropIndexSQL(&con, "T_ORDERS", *indexes.Items(i), false));
    }
    // The referenced table comes first and the table that gets the constraint second. The two
    // letters are the update and the delete rule, and the flag after them asks for a check of the
    // existing rows.
    add("foreign key, cascades", AddForeignKeySQL(&con, "T_CUSTOMERS", "T_ORDERS", "ID;Descr", "ID;Descr",
                                                  "FK_ORDERS_CUSTOMERS_BY_ID", "C", "C", true, false));
    add("foreign key, no check, other modes", AddForeignKeySQL(&con, "T_CUSTOMERS", "T_ORDERS", "ID", "ID",
                                                               "FK_ORD_CUST", "c", "N", false, false));
    add("drop foreign key", DropForeignKeySQL(&con, "T_ORDERS", "FK_ORDERS_CUSTOMERS_BY_ID", false));
    add("create trigger", CreateTriggerSQL(&con, "TR_ORDERS_BI", "T_ORDERS", "BODY TEXT", false));
    add("drop trigger", DropTriggerSQL(&con, "TR_ORDERS_BI", false));
    add("create procedure", CreateProcedureSQL(&con, "SP_TOTAL", "BODY TEXT", false));
    add("drop procedure", DropProcedureSQL(&con, "SP_TOTAL", false));
    add("create view", CreateViewSQL(&con, "CREATE VIEW V_ORDERS AS SELECT * FROM T_ORDERS", false));
    add("drop view", DropViewSQL(&con, "V_ORDERS", false));
    add("statement", ExecuteSQLStatement(&con, "UPDATE T_ORDERS SET FLAG = 0", false));
    add("default constraint name", DefaultConstraintName("T_ORDERS", "CODE"));
    // These default builders take the column before the table, the reverse of
    // DefaultConstraintName just above and of the column builders below. Swapped arguments would
    // still compile, as both are texts.
    add("drop default", DropDefaultSQL(&con, "CODE", "T_ORDERS", "", false));
    add("drop default, named", DropDefaultSQL(&con, "CODE", "T_ORDERS", "DF_MINE", false));
    add("drop default, lower-case column", DropDefaultSQL(&con, "Descr", "T_ORDERS", "", false));
    add("set default", SetDefaultSQL(&con, "CODE", "T_ORDERS", "'X'", "", false));
    add("set default, named", SetDefaultSQL(&con, "CODE", "T_ORDERS", "'X'", "DF_MINE", false));
    add("set default, empty", SetDefaultSQL(&con, "CODE", "T_ORDERS", "", "", false));

    // The same index reads the definitions and the defaults, so both lists need the same length.
    for (int i = 0; i < target.Count(); ++i) {
        const TFieldDef* def = target.Items(i);
        QString defaultClause, nullness;
        // Returns the type and hands back the default clause and the nullness through its last two
        // arguments. AddColumnSQL needs all three, so this call has to come first.
        const QString type = ColumnDefinitionSQL(dialect, def, defaults.Strings(i), false, defaultClause, nullness);
        // The bars keep the three parts apart, so an empty clause can be told from one that
        // slipped into its neighbour.
        add("column definition", type + u'|' + defaultClause + u'|' + nullness);
        add("add column", AddColumnSQL(dialect, "T_ORDERS", def->Name(), type, defaultClause, nullness));
        add("alter nullability", AlterNullabilitySQL(dialect, "T_ORDERS", def->Name(), def));
        add("alter column type", AlterColumnTypeSQL(dialect, "T_ORDERS", def->Name(), def));
        add("set not null", SetNotNullSQL(dialect, "T_ORDERS", def->Name(), def));
    }
    add("rename column", RenameColumnSQL(dialect, "T_ORDERS", "CODE", "CODE2"));
    add("drop column", DropColumnSQL(dialect, "T_ORDERS", "CODE"));
    // Takes no dialect and no connection, so this section reads the same in each expected file.
    add("update column", UpdateColumnSQL("T_ORDERS", "NEWCOL", "0"));
    return out;
}

// One line for each definition, in list order. The two texts go into a single arg call, which
// fills %1 and %2 in one pass; a percent sign in a name is therefore not taken for a later marker.
QString fieldDefsText(const TFieldDefs& defs)
{
    QString out;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* d = defs.Items(i);
        out += QStringLiteral("%1 %2 size %3 precision %4\r\n")
                   .arg(d->Name(), EnumName(d->DataType()))
                   .arg(d->Size())
                   .arg(d->Precision());
    }
    return out;
}

QString indexDefsText(const TIndexDefs& defs)
{
    QString out;
    for (int i = 0; i < defs.Count(); ++i) {
        const TIndexDef* d = defs.Items(i);
        QStringList options;
        // The options are asked for in a fixed order, so the text does not depend on how the set
        // stores them.
        for (TIndexOption o : {TIndexOption::ixPrimary, TIndexOption::ixUnique, TIndexOption::ixDescending,
                               TIndexOption::ixCaseInsensitive})
            if (d->Options().Contains(o))
                options << EnumName(o);
        out += d->Name() + u' ' + d->Fields() + u' ' + options.join(u',') + QStringLiteral("\r\n");
    }
    return out;
}

// Gives AlignFieldDefsToDialect a dictionary side and a database side and prints all five lists
// after the call, so a change made in place to any of them shows. The dictionary fields are named
// D0 to D19 and the database fields B0 to B16; no name occurs on both sides, so no pair matches by
// name here.
QString alignmentReport(TSQLType dialect, bool forPersaObjects)
{
    using enum TFieldType;
    TFieldDefs dict(nullptr), db(nullptr);
    // The position in this list is also the position of the field's default below: 8 is the
    // ftSmallint, 13 the ftBoolean, and 15 to 19 are the strings. A type put in the middle would
    // shift those defaults onto other fields.
    const TFieldType dictTypes[] = {ftGraphic, ftLargeint, ftVarBytes, ftArray, ftOraBlob, ftOraClob, ftFmtMemo,
                                    ftWideMemo, ftSmallint, ftFloat, ftDateTime, ftDate, ftTime, ftBoolean,
                                    ftCurrency, ftString, ftString, ftString, ftString, ftString};
    for (std::size_t i = 0; i < std::size(dictTypes); ++i)
        addDef(dict, QStringLiteral("D%1").arg(i).toUtf8().constData(), dictTypes[i], dictTypes[i] == ftString ? 20 : 8,
               false, 18);
    // Types as a database driver may report them. Several cases differ only in size or precision,
    // such as ftFMTBcd with 4 decimals and 18 or 19 digits, so a mapping that depends on these
    // numbers gives lines that can be compared.
    struct DbCase
    {
        TFieldType type;
        int size, precision;
    } dbCases[] = {{ftWideString, 30, 0}, {ftBlob, 8, 0},   {ftMemo, 1, 0},     {ftWideMemo, 9, 0},
                   {ftGraphic, 0, 0},     {ftFMTBcd, 4, 18}, {ftFMTBcd, 4, 19}, {ftFMTBcd, 0, 10},
                   {ftFMTBcd, 0, 5},      {ftFMTBcd, 0, 1},  {ftFMTBcd, 8, 32}, {ftBCD, 4, 18},
                   {ftFloat, 0, 16},      {ftCurrency, 0, 19}, {ftOraClob, 0, 0}, {ftOraBlob, 0, 0},
                   {ftBCD, 0, 10}};
    int n = 0;
    for (const DbCase& c : dbCases)
        addDef(db, QStringLiteral("B%1").arg(n++).toUtf8().constData(), c.type, c.size, false, c.precision);
    TIndexDefs dictIdx(nullptr), dbIdx(nullptr);
    // The dictionary's primary key is called PK_OLD while the call below passes PK_T, so the
    // report shows what becomes of the old name.
    dictIdx.Add("PK_OLD", "ID", TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
    dictIdx.Add("IX_A", "A", TIndexOptions{TIndexOption::ixCaseInsensitive});
    // SQL Server gives its automatic statistics names that begin with _WA_Sys_, and Firebird names
    // the index of an unnamed primary key RDB$PRIMARY and a number. IX_A stands on both sides, and
    // _wa_lower tries the first prefix in small letters.
    dbIdx.Add("_WA_Sys_1", "A", TIndexOptions{});
    dbIdx.Add("RDB$PRIMARY1", "ID", TIndexOptions{TIndexOption::ixPrimary, TIndexOption::ixUnique});
    dbIdx.Add("IX_A", "A", TIndexOptions{TIndexOption::ixCaseInsensitive});
    dbIdx.Add("_wa_lower", "B", TIndexOptions{});
    TStringList defaults;
    QStringList d;
    // Fills the list with one empty default for each field first, since the assignments by index
    // below need the entry to exist.
    for (int i = 0; i < dict.Count(); ++i)
        d << QString();
    d[13] = QStringLiteral("True");
    d[8] = QStringLiteral("FALSE");
    d[10] = QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    d[15] = QStringLiteral("abc");
    d[16] = QStringLiteral("it's");
    // A copy expression on a text field, next to plain texts such as it's, which holds a quote of
    // its own.
    d[17] = QStringLiteral("=0");
    d[18] = QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    d[2] = QStringLiteral("now"); // a string field after alignment
    d[9] = QStringLiteral("1.5");
    defaults.AddStrings(d);
    AlignFieldDefsToDialect(dialect, dict, dictIdx, db, dbIdx, QStringLiteral("PK_T"), defaults, forPersaObjects);
    QString out = QStringLiteral("-- dictionary fields\r\n") + fieldDefsText(dict) + QStringLiteral("-- database fields\r\n") +
                  fieldDefsText(db) + QStringLiteral("-- dictionary indexes\r\n") + indexDefsText(dictIdx) +
                  QStringLiteral("-- database indexes\r\n") + indexDefsText(dbIdx) + QStringLiteral("-- defaults\r\n");
    for (int i = 0; i < defaults.Count(); ++i)
        out += QStringLiteral("%1: %2\r\n").arg(i).arg(defaults.Strings(i));
    return out;
}

// Compares a report with its stored file, or writes that file when the environment variable is
// set. In writing mode nothing is compared. A failed ASSERT leaves only this function, so the
// caller's loop goes on with the next file.
void compareWithExpected(const QString& name, const QString& actual)
{
    const QString path = TestDataDir() + QStringLiteral("/ext/PzLib/PzFireDAC/") + name;
    if (qEnvironmentVariableIsSet("TAVORIN_WRITE_EXPECTED")) {
        // Opened without text mode, here and for reading, so the \r\n of the reports is kept byte
        // for byte on each platform.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(actual.toUtf8());
        return;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    const QString expected = QString::fromUtf8(f.readAll());
    EXPECT_EQ(actual.toStdString(), expected.toStdString()) << path.toStdString();
}

} // namespace

// One file for each dialect, for example builders-FB.sql for Firebird.
TEST(PzFireDACBuilders, TextsOfEveryDialectMatchTheExpectedFiles)
{
    for (TSQLType dialect : kDialects)
        compareWithExpected(QStringLiteral("builders-%1.sql").arg(QString::fromUtf8(kDrivers[int(dialect)])),
                            builderReport(dialect));
}

// Two files for each dialect, one for each value of the last flag: align-FB.txt and
// align-FB-persa.txt.
TEST(PzFireDACBuilders, AlignmentOfEveryDialectMatchesTheExpectedFiles)
{
    for (TSQLType dialect : kDialects)
        for (bool po : {false, true})
            compareWithExpected(QStringLiteral("align-%1%2.txt").arg(QString::fromUtf8(kDrivers[int(dialect)]),
                                                                     po ? QStringLiteral("-persa") : QString()),
                                alignmentReport(dialect, po));
}

// Each case pairs a call with the name it must be refused for. They cover names in different
// roles: table, column, index field, constraint, trigger, view and procedure.
TEST(PzFireDACBuilders, NamesThatAreNotPlainAreRefusedBeforeAnyText)
{
    TFDConnection con;
    con.SetDriverName(QStringLiteral("FB"));
    TFieldDefs defs(nullptr);
    addDef(defs, "ID", TFieldType::ftInteger, 0, true);
    TFieldDefs bad(nullptr);
    addDef(bad, "ID; DROP TABLE X", TFieldType::ftInteger, 0, true);
    TIndexDef index(nullptr);
    index.SetName(QStringLiteral("IX_A"));
    // The field list is split at semicolons, so A passes and the next part, B) without its
    // trailing blank, is the one the message must name.
    index.SetFields(QStringLiteral("A;B) ; DROP TABLE T; --"));
    // A name fails for a blank, a quote, a sign, a first digit as in 9T, or one dot too many as in
    // A.B.C.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"T; DROP TABLE X", [&] { CreateTableSQL(&con, "T; DROP TABLE X", "", defs, false, nullptr, false); }},
        {"ID; DROP TABLE X", [&] { CreateTableSQL(&con, "T", "", bad, false, nullptr, false); }},
        {"B)", [&] { CreateIndexSQL(&con, "T", index, false); }},
        {"X'Y", [&] { DropTableSQL(&con, "X'Y", false); }},
        {"A.B.C", [&] { DeleteTableDataSQL(&con, "A.B.C", false); }},
        {"FK 1", [&] { AddForeignKeySQL(&con, "L", "T", "ID", "ID", "FK 1", "C", "C", true, false); }},
        {"ID)--", [&] { AddForeignKeySQL(&con, "L", "T", "ID)--", "ID", "FK_1", "C", "C", true, false); }},
        {"TR\"X", [&] { DropTriggerSQL(&con, "TR\"X", false); }},
        {"V;", [&] { DropViewSQL(&con, "V;", false); }},
        {"P P", [&] { DropProcedureSQL(&con, "P P", false); }},
        {"C-1", [&] { SetDefaultSQL(&con, "C-1", "T", "0", "", false); }},
        {"9T", [&] { UpdateColumnSQL("9T", "C", "0"); }},
        {"T2 x", [&] { CopyDataSQL(&con, "T1", "T2 x", defs, defs, nullptr, false); }},
    };
    for (const auto& [name, call] : cases) {
        const QString m = ExceptionMessage(call);
        EXPECT_TRUE(m.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(name)))) << m.toStdString();
        // The text in the last parentheses of the message is cut out and put back into the
        // template. The test thus fixes the template and the refused name but leaves that text
        // free.
        EXPECT_EQ(m, Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {QString::fromUtf8(name), m.section(u'(', -1).chopped(1)}))
            << m.toStdString();
    }
    // A schema part is allowed in table names.
    EXPECT_EQ(DropTableSQL(&con, "DBO.T_X", false), QStringLiteral("DROP TABLE DBO.T_X"));
}

// What the column builders do with a null definition depends on whether the statement needs one.
TEST(PzFireDACBuilders, ColumnEvolutionNeedsItsDefinitions)
{
    QString a, b;
    EXPECT_EQ(ExceptionMessage([&] { ColumnDefinitionSQL(TSQLType::TSQLFirebird, nullptr, {}, false, a, b); }),
              PzFireDACMessages::ERROR_FIELDDEF_NOT_ASSIGNED());
    // SQL Server repeats the column's type when it changes nullability, so without a definition
    // there is nothing to write and the message names table and column.
    EXPECT_EQ(ExceptionMessage([&] { SetNotNullSQL(TSQLType::TSQLMsSQL, "T", "C", nullptr); }),
              Format(PzFireDACMessages::ERROR_RETRIEVING_FIELD_INFO(), {QStringLiteral("T"), QStringLiteral("C")}));
    // Firebird's statement needs the two names only, so a null definition is accepted.
    EXPECT_EQ(SetNotNullSQL(TSQLType::TSQLFirebird, "T", "C", nullptr), QStringLiteral("ALTER TABLE \"T\" ALTER \"C\" SET not null"));
}
