// Indexes that back a primary or unique constraint belong to the table
// whatever the engine named them (RDB$PRIMARYnn, RDB$nn); the names below
// follow the rule of ConstraintIndexName, written by hand.

#include "PzFireDACSupport.h"

#include "FieldDefs.h"
#include "IndexDefs.h"
#include "PzDbLib.h"

// Adds nothing to the database fixture but the name of the suite; FConnection and Exec come from
// the base class.
class OutsideSchemaRoundTrip : public PzFireDACDatabase
{
};

TEST_F(OutsideSchemaRoundTrip, ConstraintIndexNamesFollowOneRule)
{
    // A primary key becomes PK_ and the table, a unique one UQ_, the table and its columns joined
    // with underscores. In the cut case UQ_ takes 3 characters, the table 24 and the underscore 1,
    // which leaves 3 of the 31 for SOME_COLUMN.
    const struct
    {
        TSQLType dialect;
        const char *table, *index;
        bool primary;
        QStringList columns;
        const char* expected;
    } cases[] = {
        {TSQLType::TSQLFirebird, "COUNTRY", "RDB$PRIMARY3", true, {"CODE"}, "PK_COUNTRY"},
        {TSQLType::TSQLFirebird, "COUNTRY", "RDB$4", false, {"NAME"}, "UQ_COUNTRY_NAME"},
        {TSQLType::TSQLFirebird, "ORDER_LINE", "RDB$9", false, {"ORDER_NO", "LINE_NO"}, "UQ_ORDER_LINE_ORDER_NO_LINE_NO"},
        // Cut to the 31 characters of a Firebird name.
        {TSQLType::TSQLFirebird, "A_RATHER_LONG_TABLE_NAME", "RDB$5", false, {"SOME_COLUMN"},
         "UQ_A_RATHER_LONG_TABLE_NAME_SOM"},
        // A name of the user's own stays.
        {TSQLType::TSQLFirebird, "CUSTOMER", "UQ_CUSTOMER_CODE", false, {"CODE"}, "UQ_CUSTOMER_CODE"},
        {TSQLType::TSQLFirebird, "CUSTOMER", "PK_CUSTOMER", true, {"ID"}, "PK_CUSTOMER"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConstraintIndexName(c.dialect, QString::fromLatin1(c.table), QString::fromLatin1(c.index), c.primary,
                                      c.columns),
                  QString::fromLatin1(c.expected))
            << c.index;
}

// Reads back keys declared without a name, where Firebird makes up the index names itself.
TEST_F(OutsideSchemaRoundTrip, TheIndexReaderKeepsTheIndexesOfUnnamedKeys)
{
    Exec(QStringLiteral("CREATE TABLE COUNTRY (CODE CHAR(2) NOT NULL PRIMARY KEY, NAME VARCHAR(40) NOT NULL UNIQUE)"));
    // Firebird makes three indexes here: for the unnamed primary key, for UQ_CITY and for the
    // reference to COUNTRY.
    Exec(QStringLiteral("CREATE TABLE CITY (ID INTEGER NOT NULL, COUNTRY CHAR(2) REFERENCES COUNTRY (CODE), "
                        "NAME VARCHAR(40), PRIMARY KEY (ID), CONSTRAINT UQ_CITY UNIQUE (COUNTRY, NAME))"));
    TIndexDefs defs(nullptr);
    ReadIndexDefs(FConnection.get(), QString(), QStringLiteral("COUNTRY"), defs, true);
    QStringList seen;
    for (int i = 0; i < defs.Count(); ++i)
        seen << defs.Items(i)->Name() + u'=' + defs.Items(i)->Fields() +
                    (defs.Items(i)->Options().Contains(TIndexOption::ixPrimary) ? QStringLiteral(" primary") : QString());
    // Sorted, so the test does not depend on the order in which the reader returns the indexes.
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"PK_COUNTRY=CODE primary", "UQ_COUNTRY_NAME=NAME"}));
    // The foreign key's index stays out; only the primary one without includeAll.
    ReadIndexDefs(FConnection.get(), QString(), QStringLiteral("CITY"), defs, true);
    // Only the test's own list is cleared. The definitions are passed on as they are, so the
    // reader has to drop the entries of COUNTRY itself.
    seen.clear();
    for (int i = 0; i < defs.Count(); ++i)
        seen << defs.Items(i)->Name() + u'=' + defs.Items(i)->Fields();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"PK_CITY=ID", "UQ_CITY=COUNTRY;NAME"}));
    ReadIndexDefs(FConnection.get(), QString(), QStringLiteral("CITY"), defs, false);
    // An ASSERT, because the next line reads the first item.
    ASSERT_EQ(defs.Count(), 1);
    EXPECT_EQ(defs.Items(0)->Name(), QStringLiteral("PK_CITY"));
}

// A copy expression is never stored in the database, so a dictionary default of "=0" and a column
// without a default are no difference. An empty result of CompareFieldDefs means that the two
// agree.
TEST_F(OutsideSchemaRoundTrip, ACopyExpressionDefaultComparesAsNoDatabaseDefault)
{
    TFieldDefs dict(nullptr), db(nullptr);
    dict.Add(QStringLiteral("QTY"), TFieldType::ftInteger, 0, false);
    db.Add(QStringLiteral("QTY"), TFieldType::ftInteger, 0, false);
    EXPECT_EQ(CompareFieldDefs(*dict.Items(0), *db.Items(0), 0, false, false, QStringLiteral("=0"), QString()), QString());
    // A real default in the database is still reported, even though its value is the 0 of the
    // expression.
    EXPECT_NE(CompareFieldDefs(*dict.Items(0), *db.Items(0), 0, false, false, QStringLiteral("=0"), QStringLiteral("0")),
              QString());
}
