// Defaults reach the database's statements only in forms that cannot change
// what the statement does. The refused texts are the ones that, written as
// they stand after DEFAULT, gave a live table an extra column or a script a
// statement of their own.

#include "PzFireDACSupport.h"

#include "FieldDefs.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzDbLib.h"
#include "StringList.h"

namespace {

// The precision is set on the definition just appended, as Add does not receive it.
void addDef(TFieldDefs& defs, const char* name, TFieldType type, int size, bool required, int precision = 0)
{
    defs.Add(QString::fromUtf8(name), type, size, required);
    defs.Items(defs.Count() - 1)->SetPrecision(precision);
}

// One connection shared by its callers and never opened here, so it serves only for calls that
// return text. The driver name alone makes it a Firebird one.
TFDConnection& firebirdText()
{
    static TFDConnection con;
    con.SetDriverName(QStringLiteral("FB"));
    return con;
}

// Each text would do more than give a value or is not a form on the list: a second column, a
// closed parenthesis, a comment, an expression, a subquery. NOW is here because it lacks its
// quotes. The first two entries are also used by index below, so they must keep their places.
const char* const kHostile[] = {
    "0 NOT NULL, INJECTED INTEGER",
    "0); DROP TABLE CUSTOMER; CREATE TABLE JUNK (A INTEGER",
    "0 --",
    "1 /* x */",
    "'a'); DROP TABLE T; --",
    "'a' || 'b'",
    "(SELECT 1 FROM RDB$DATABASE)",
    "NOW",
    "CURRENT_TIMESTAMP, X INTEGER",
    "1;",
};

// Builds the expected message from the same template as the library, in the order value, table,
// field. The tests thus check which names are reported and not the wording.
QString refusal(const QString& value, const QString& table, const QString& field)
{
    return Format(PzDbLibMessages::ERR_DEFAULT_NON_AMMESSO(), {value, table, field});
}

} // namespace

TEST(NoSilentLossDefaults, TheAllowedFormsAreNumbersQuotedTextsKeywordsAndTheTimeStampCast)
{
    // Keywords count in either case, and CURRENT TIMESTAMP with a blank is the spelling of Db2.
    // The cast is accepted only to TIMESTAMP. In 'it's' the second quote already ends the text and
    // leaves s' over, while the doubled quote in 'it''s' stays inside it.
    const std::pair<const char*, bool> cases[] = {
        {"0", true},
        {"-12.50", true},
        {"+3", true},
        {"1E20", true},
        {".5", true},
        {"'NOW'", true},
        {"'TODAY'", true},
        {"'it''s'", true},
        {"''", true},
        {"NULL", true},
        {"null", true},
        {"CURRENT_TIMESTAMP", true},
        {"CURRENT_DATE", true},
        {"CURRENT_USER", true},
        {"CURRENT_ROLE", true},
        {"USER", true},
        {"TRUE", true},
        {"CURRENT TIMESTAMP", true},
        {"CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", true},
        {"CAST(CURRENT_TIMESTAMP AS DATE)", false},
        {"'it's'", false},
        {"1 2", false},
        {"1.2.3", false},
        {"", false},
    };
    for (const auto& [value, allowed] : cases)
        EXPECT_EQ(IsAllowedSQLDefault(QString::fromUtf8(value)), allowed) << value;
    for (const char* value : kHostile)
        EXPECT_FALSE(IsAllowedSQLDefault(QString::fromUtf8(value))) << value;
}

// The field's type decides on top of the form. A string takes any text, but a memo does not: abc
// is refused there and 'abc' accepted. An empty default means none and passes, although
// IsAllowedSQLDefault refuses the empty text.
TEST(NoSilentLossDefaults, AFieldTakesWhatItsTypeCanHold)
{
    using enum TFieldType;
    // For the copy expressions the parentheses matter: the comma in =COALESCE(A, 0) stands inside
    // a pair, the one in =1, 2 does not, and =0); closes one that was never opened.
    const struct
    {
        TFieldType type;
        const char* value;
        bool allowed;
    } cases[] = {
        {ftString, "0 NOT NULL, INJECTED INTEGER", true}, // a text: quoted when written
        {ftString, "it's", true},
        {ftInteger, "0 NOT NULL, INJECTED INTEGER", false},
        {ftInteger, "0", true},
        {ftInteger, "True", false},
        {ftBoolean, "True", true},
        {ftBoolean, "false", true},
        {ftBoolean, "1", true},
        {ftBoolean, "T", false},
        {ftDateTime, "'NOW'", true},
        {ftDateTime, "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", true},
        {ftDate, "'TODAY'", true},
        {ftMemo, "abc", false},
        {ftMemo, "'abc'", true},
        {ftFloat, "=0", true},
        {ftFloat, "=COALESCE(A, 0)", true},
        {ftFloat, "=0); DROP TABLE T; --", false},
        {ftFloat, "=1, 2", false},
        {ftInteger, "", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAllowedFieldDefault(c.type, QString::fromUtf8(c.value)), c.allowed)
            << TFieldTypeNames[int(c.type)] << " " << c.value;
}

// Sends each hostile text through the three builders that write defaults. The default belongs to
// the second field, so a message that names QTY proves that the right position was reported.
TEST(NoSilentLossDefaults, TheBuildersRefuseAHostileDefaultNamingTableAndField)
{
    TFDConnection& con = firebirdText();
    TFieldDefs defs(nullptr);
    addDef(defs, "ID", TFieldType::ftInteger, 0, true);
    addDef(defs, "QTY", TFieldType::ftInteger, 0, false);
    // The source has no QTY, so the copy cannot take the column from there and has to turn to its
    // default.
    TFieldDefs source(nullptr);
    addDef(source, "ID", TFieldType::ftInteger, 0, true);
    for (const char* raw : kHostile) {
        const QString value = QString::fromUtf8(raw);
        TStringList defaults;
        defaults.AddStrings(QStringList{QString(), value});
        EXPECT_EQ(ExceptionMessage([&] { CreateTableSQL(&con, "ORDERS", "", defs, false, &defaults, false); }),
                  refusal(value, "ORDERS", "QTY"));
        EXPECT_EQ(ExceptionMessage([&] { SetDefaultSQL(&con, "QTY", "ORDERS", value, "", false); }),
                  refusal(value, "ORDERS", "QTY"));
        EXPECT_EQ(ExceptionMessage([&] { CopyDataSQL(&con, "OLD", "ORDERS", source, defs, &defaults, false); }),
                  refusal(value, "ORDERS", "QTY"));
        // The same through a copy expression.
        TStringList expressions;
        expressions.AddStrings(QStringList{QString(), u'=' + value});
        // With "=" in front, some of the texts may count as valid copy expressions. For those no
        // refusal is expected, so they are left out.
        if (!IsCopyExpressionDefault(u'=' + value)) {
            EXPECT_EQ(ExceptionMessage([&] { CopyDataSQL(&con, "OLD", "ORDERS", source, defs, &expressions, false); }),
                      refusal(u'=' + value, "ORDERS", "QTY"));
        }
    }
    // Db2 writes the clause too; SQL Server takes its defaults through SetDefaultSQL.
    TFDConnection db2;
    db2.SetDriverName(QStringLiteral("DB2"));
    TStringList defaults;
    defaults.AddStrings(QStringList{QString(), QString::fromUtf8(kHostile[0])});
    EXPECT_EQ(ExceptionMessage([&] { CreateTableSQL(&db2, "ORDERS", "", defs, false, &defaults, false); }),
              refusal(QString::fromUtf8(kHostile[0]), "ORDERS", "QTY"));
    TFDConnection mssql;
    mssql.SetDriverName(QStringLiteral("MSSQL"));
    EXPECT_EQ(ExceptionMessage([&] { SetDefaultSQL(&mssql, "QTY", "ORDERS", QString::fromUtf8(kHostile[1]), "", false); }),
              refusal(QString::fromUtf8(kHostile[1]), "ORDERS", "QTY"));
}

// Expected texts written by hand: the default clauses isql-fb -x shows for
// columns made with DEFAULT 'NOW', CURRENT_TIMESTAMP, NULL and CURRENT_USER.
TEST(NoSilentLossDefaults, AlignmentKeepsKeywordsAndQuotesOnlyTexts)
{
    using enum TFieldType;
    // Defaults go with the dictionary fields by position, but database fields are found by name:
    // FLAG and DONE stand in the opposite order on the two sides.
    TFieldDefs dict(nullptr), db(nullptr);
    addDef(dict, "WHO", ftString, 31, false);
    addDef(dict, "ROLE_NAME", ftString, 31, false);
    addDef(dict, "NAME", ftString, 31, false);
    addDef(dict, "KIND", ftString, 10, false);
    addDef(dict, "STAMP", ftDateTime, 0, false);
    addDef(dict, "MADE", ftDateTime, 0, false);
    addDef(dict, "ACTIVE", ftBoolean, 0, false);
    addDef(dict, "FLAG", ftBoolean, 0, false);
    addDef(dict, "DONE", ftBoolean, 0, false);
    addDef(db, "ACTIVE", ftBoolean, 0, false); // a real BOOLEAN column
    addDef(db, "DONE", ftBoolean, 0, false);
    addDef(db, "FLAG", ftSmallint, 0, false); // the SMALLINT a dictionary Boolean becomes
    TIndexDefs dictIdx(nullptr), dbIdx(nullptr);
    TStringList defaults;
    // CURRENT_USER is kept as a keyword, while User in mixed case on a string field is taken as a
    // text.
    defaults.AddStrings(QStringList{"CURRENT_USER", "CURRENT_ROLE", "User", "it's", "'NOW'",
                                    "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)", "True", "1", "0"});
    AlignFieldDefsToDialect(TSQLType::TSQLFirebird, dict, dictIdx, db, dbIdx, "PK_T", defaults, false);
    // The three Booleans show the effect of the database column. ACTIVE and DONE are real BOOLEAN
    // columns, so True becomes TRUE and 0 becomes FALSE; FLAG is a SMALLINT, so its 1 stays a
    // number.
    EXPECT_EQ(defaults.ToStringList(), (QStringList{"CURRENT_USER", "CURRENT_ROLE", "'User'", "'it''s'", "'NOW'",
                                                    "CURRENT_TIMESTAMP", "TRUE", "1", "FALSE"}));
}

// Adds a look at the live table's columns, so a test can prove that a refused statement changed
// nothing.
class NoSilentLossDefaultsDatabase : public PzFireDACDatabase
{
protected:
    // Gives the column names in table order and an empty list for a table that does not exist. The
    // catalog pads its names with blanks, hence the TRIM. The table name must be given as the
    // catalog stores it, in capitals for an unquoted name.
    QStringList ColumnsOf(const QString& table)
    {
        QStringList names;
        const TFDResultSet rs = FConnection->Execute(
            QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = ? "
                           "ORDER BY RDB$FIELD_POSITION"),
            {TFDValue{TFieldType::ftString, Variant(table), {}}});
        for (const auto& row : rs.Rows)
            names << row[0].Value.ToString();
        return names;
    }
};

// The same refusals with the run flag true: the exception must come before the statement reaches
// the database.
TEST_F(NoSilentLossDefaultsDatabase, AHostileDefaultGivesTheLiveTableNoColumnAndDropsNothing)
{
    TPzFDConnection* con = FConnection.get();
    Exec(QStringLiteral("CREATE TABLE CUSTOMER (ID INTEGER)"));
    Exec(QStringLiteral("INSERT INTO CUSTOMER VALUES (1)"));
    TFieldDefs defs(nullptr);
    addDef(defs, "ID", TFieldType::ftInteger, 0, true);
    addDef(defs, "QTY", TFieldType::ftInteger, 0, false);
    TStringList defaults;
    defaults.AddStrings(QStringList{QString(), QStringLiteral("0 NOT NULL, INJECTED INTEGER")});
    EXPECT_EQ(ExceptionMessage([&] { CreateTableSQL(con, "ORDERS", "", defs, false, &defaults, true); }),
              refusal(defaults.Strings(1), "ORDERS", "QTY"));
    // No columns in the catalog means that the table was not created at all.
    EXPECT_TRUE(ColumnsOf(QStringLiteral("ORDERS")).isEmpty());

    // Made by hand, since the refused call left no table for SetDefaultSQL to work on.
    Exec(QStringLiteral("CREATE TABLE ORDERS (ID INTEGER NOT NULL, QTY INTEGER)"));
    const QString drop = QStringLiteral("0; DROP TABLE CUSTOMER");
    EXPECT_EQ(ExceptionMessage([&] { SetDefaultSQL(con, "QTY", "ORDERS", drop, "", true); }),
              refusal(drop, "ORDERS", "QTY"));
    EXPECT_EQ(ColumnsOf(QStringLiteral("ORDERS")), (QStringList{"ID", "QTY"}));
    // CUSTOMER still exists and has its one row, so the second statement in the text did not run.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM CUSTOMER")), QStringLiteral("1"));

    // The forms that are kept run as they stand.
    TFieldDefs kept(nullptr);
    addDef(kept, "ID", TFieldType::ftInteger, 0, true);
    addDef(kept, "MADE", TFieldType::ftDateTime, 0, false);
    addDef(kept, "DAYDATE", TFieldType::ftDate, 0, false);
    addDef(kept, "STAMP", TFieldType::ftDateTime, 0, false);
    addDef(kept, "WHO", TFieldType::ftString, 31, false);
    addDef(kept, "NOTE", TFieldType::ftString, 10, false);
    addDef(kept, "RATE", TFieldType::ftFloat, 0, false);
    // An empty database side: no column exists yet for alignment to compare with.
    TFieldDefs none(nullptr);
    TIndexDefs a(nullptr), b(nullptr);
    TStringList keptDefaults;
    keptDefaults.AddStrings(QStringList{QString(), "'NOW'", "'TODAY'", "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)",
                                        "CURRENT_USER", "NULL", "-1.5"});
    // Alignment has to come before the table is created, because it rewrites the defaults in
    // place, for example the cast into CURRENT_TIMESTAMP, and CreateTableSQL then writes the
    // changed list.
    AlignFieldDefsToDialect(TSQLType::TSQLFirebird, kept, a, none, b, "PK_KEPT", keptDefaults, false);
    CreateTableSQL(con, "KEPT", "", kept, false, &keptDefaults, true);
    // Names only ID, so the other columns are filled by their defaults.
    Exec(QStringLiteral("INSERT INTO KEPT (ID) VALUES (1)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT WHO FROM KEPT")), Scalar(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE")));
    // Guards the comparison above, which two empty results would also pass.
    EXPECT_FALSE(Scalar(QStringLiteral("SELECT WHO FROM KEPT")).isEmpty());
    // The text column's NULL is the text, as every other text default.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT NOTE FROM KEPT")), QStringLiteral("NULL"));
    // One row counts only if the three dates were filled and RATE is right. The float can be
    // compared with = because -1.5 has an exact binary form.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM KEPT WHERE MADE IS NOT NULL AND DAYDATE IS NOT NULL "
                                    "AND STAMP IS NOT NULL AND RATE = -1.5")),
              QStringLiteral("1"));
}
