// The SQL builder: statement texts compared with what is expected and run on
// embedded Firebird in a temporary folder.
#include "ZoppoSQL.h"

#include "QelDB.h"
#include "QelFDDB.h"
#include "QelTree.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataViews.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoStore.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"
#include "DataSet.h"
#include "FDConnection.h"
#include "Fields.h"
#include "Params.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// The bytes are decoded as UTF-8, so an accented name in a test table arrives as whole characters,
// provided the compiler stores its literals in that encoding.
QString text(const char* AText)
{
    return QString::fromUtf8(AText);
}

// A statement as the query holds it, without the line break the access
// layer's statement lines end with.
std::string sql(const QString& AText)
{
    // Line breaks are chopped at the end only. Those inside the statement and all trailing blanks
    // stay, which is why the expected texts spell out "\r\n" and double blanks.
    QString result = AText;
    while (result.endsWith(u'\n') || result.endsWith(u'\r'))
        result.chop(1);
    return result.toStdString();
}

// The statements run in this order, so a table or row comes before those that refer to it. The
// rows are picked for their edge cases: customer 3 has no city, order 11 has no stock, stock code
// C1 exists at two sites, and stock A/C2 is inactive. "Order Heads" and its note column have names
// that need quoting.
const char* const schema[] = {
    "create table CUSTOMERS (CUSTOMERID integer not null primary key, NAME varchar(50) not null, "
    "CITY varchar(30))",
    "create table STOCK (SITE varchar(4) not null, CODE varchar(10) not null, LABEL varchar(30), "
    "ACTIVE boolean, OWNER_ID integer, primary key (SITE, CODE))",
    "create table \"Order Heads\" (ORDERID integer not null primary key, CUSTOMER_ID integer not null "
    "references CUSTOMERS, STOCK_SITE varchar(4), STOCK_CODE varchar(10), \"Note \"\"x\"\"\" varchar(40), "
    "TOTAL numeric(18,4), foreign key (STOCK_SITE, STOCK_CODE) references STOCK)",
    "create table ORDERLINE (ORDERID integer not null references \"Order Heads\", LINENUM integer not null, "
    "ARTICLE varchar(20), QTY integer, primary key (ORDERID, LINENUM))",
    "insert into CUSTOMERS values (1, 'Ada', 'Roma')",
    "insert into CUSTOMERS values (2, 'l''ultimo', 'Milano')",
    "insert into CUSTOMERS values (3, 'Bob', null)",
    "insert into STOCK values ('A', 'C1', 'Chairs', true, 1)",
    "insert into STOCK values ('A', 'C2', 'Tables', false, 2)",
    "insert into STOCK values ('X', 'C1', 'Lamps', true, 1)",
    "insert into STOCK values ('A', 'C3', 'Cabinets', true, 2)",
    "insert into STOCK values ('A', 'C4', 'Carpets', true, 1)",
    "insert into \"Order Heads\" values (10, 1, 'A', 'C1', 'first', 12.5)",
    "insert into \"Order Heads\" values (11, 2, null, null, null, null)",
    "insert into \"Order Heads\" values (12, 2, 'A', 'C2', 'third', 1)",
    "insert into ORDERLINE values (10, 1, 'nails', 5)",
    "insert into ORDERLINE values (10, 2, 'screws', 7)",
    "insert into ORDERLINE values (12, 1, 'glue', 1)",
};

// A project of its own (the fixture models in its Metadata/Models folder)
// and a database with the fixture's tables.
class ZoppoSQL : public ::testing::Test
{
protected:
    // The home path is switched first, then the models, the views and the configuration file are
    // written, and only then is the configuration instance asked for its connection. A fatal
    // assertion here skips the test body, while TearDown still runs.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        TZConfig::SetAppHomePath(dir.path());
        for (const char* folder : {"Models/", "Views/"}) {
            // The metadata path is asked for after the home path was set, so the copies are meant
            // for the temporary folder and not for the real home.
            const QString target = TZConfig::GetMetadataPath() + QLatin1String(folder);
            ASSERT_TRUE(QDir().mkpath(target));
            const QString source = QStringLiteral(TAVORIN_TEST_DATA "/zoppo/sql/") + QLatin1String(folder);
            for (const QString& name : QDir(source).entryList(QDir::Files))
                ASSERT_TRUE(QFile::copy(source + name, target + name));
        }
        // the configuration's database, which the stores of the views use
        // too
        qputenv("ZOPPO_SQL_TEST_DB", dir.filePath(QStringLiteral("db/sql.fdb")).toLocal8Bit());
        // The configuration names the database file through an environment variable, which has to
        // be set before the connection is opened. CreateDatabase lets the first connection create
        // the file, so each test starts from an empty database.
        QFile config(TZConfig::GetMetadataPath() + QStringLiteral("Config.yaml"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("DefaultDatabaseName: Main\n"
                     "Databases:\n"
                     "  Main: FD\n"
                     "    Connection:\n"
                     "      DriverID: FB\n"
                     "      Database: %ZOPPO_SQL_TEST_DB%\n"
                     "      User_Name: SYSDBA\n"
                     "      CreateDatabase: Yes\n");
        // Closing flushes what QFile still buffers. Without it the configuration could be read
        // while the file is empty or cut short.
        config.close();
        // The connection belongs to the configuration, so the fixture keeps a plain pointer and
        // does not delete it.
        connection = TZConfig::Instance()->DefaultDBConnection();
        ASSERT_NE(connection, nullptr);
        for (const char* statement : schema)
            connection->ExecuteImmediate(text(statement));
        // One query serves the whole test. Each build call replaces its statement, and rows()
        // closes it again after reading.
        query.reset(connection->CreateDBQuery());
    }
    // The query goes before the configuration instance, because it works on the connection that
    // this instance supplies. The variable and the home path are process-wide and are put back for
    // the tests that follow.
    void TearDown() override
    {
        query.reset();
        TZConfig::DestroyInstance();
        qunsetenv("ZOPPO_SQL_TEST_DB");
        TZConfig::SetAppHomePath(savedHome);
    }
    // The name is that of a model in the copied metadata, which may differ from its table: "Order"
    // stands for the table "Order Heads".
    TZModel* model(const char* AName) { return TZConfig::Instance()->Models()->ModelByName(text(AName)); }
    // The view has to exist and be a data view, since the result of the cast is used at once. The
    // table returned is part of the configuration's metadata and must not be deleted.
    TZViewTable* table(const char* AViewName)
    {
        return As<TZDataView>(TZConfig::Instance()->Views()->ViewByName(text(AViewName)))->MainTable();
    }
    // The rows of the query, each row's values as texts joined by "|", the
    // rows by line breaks.
    std::string rows()
    {
        // An empty result gives an empty string, so a comparison with "" means that no row was
        // found. An exception from Open passes through to the caller, which is what the
        // EXPECT_THROW checks rely on.
        QStringList result;
        query->Open();
        TDataSet* data = query->DataSet();
        while (!data->Eof()) {
            QStringList values;
            // Null is written as a word, so that it can be told from an empty text.
            for (int i = 0; i < data->FieldCount(); ++i)
                values << (data->Fields()[i]->IsNull() ? QStringLiteral("null") : data->Fields()[i]->AsString());
            result << values.join(u'|');
            data->Next();
        }
        query->Close();
        return result.join(u'\n').toStdString();
    }

    // The folder is removed when the fixture is destroyed. That comes after TearDown, when the
    // query and the configuration have been released.
    QTemporaryDir dir;
    QString savedHome;
    TQelDBConnection* connection = nullptr;
    std::unique_ptr<TQelDBQuery> query;
};

} // namespace

// A name stays plain when it starts with an ASCII letter and goes on with letters, digits, "_" or
// "$". The other names in the table are put in double quotes, and a quote inside is doubled, so
// Note "x" becomes "Note ""x""". A leading underscore or digit needs quotes too, as Firebird does
// not take it at the start of a plain name.
TEST(ZoppoSQLNames, PlainNamesStandOthersAreQuoted)
{
    const struct
    {
        const char* name;
        const char* sql;
    } cases[] = {
        {"CUSTOMERS", "CUSTOMERS"},
        {"Order_Id$2", "Order_Id$2"},
        {"_ROW", "\"_ROW\""},
        {"Order Heads", "\"Order Heads\""},
        {"Note \"x\"", "\"Note \"\"x\"\"\""},
        {"2ND", "\"2ND\""},
        {"A;drop table T", "\"A;drop table T\""},
        {"caf\u00e9", "\"caf\u00e9\""},
        {"T.C", "\"T.C\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sql(SQLName(text(c.name))), c.sql);
    // The mark {Q} stands for the qualifier together with its dot. With an empty qualifier both
    // vanish, so the same expression serves statements with and without joins.
    EXPECT_EQ(ApplyQualification(QStringLiteral("{Q}A + {Q}B"), QStringLiteral("T")), QStringLiteral("T.A + T.B"));
    EXPECT_EQ(ApplyQualification(QStringLiteral("{Q}A + {Q}B"), QString()), QStringLiteral("A + B"));
}

// Each row gives a fragment, the text it must turn into and the values that must be bound, in the
// order of their parameters.
TEST(ZoppoSQLPlaceholders, BecomeParametersAndLiteralsKeepTheirMeaning)
{
    // The record supplies the placeholder values. The name contains quotes and an "or", so a value
    // pasted into the text instead of bound would change the statement.
    TZStore store;
    TZHeader* header = store.Header();
    header->AddField(QStringLiteral("Id"))->SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("Integer")));
    header->AddField(QStringLiteral("Name"))->SetDataType(DataTypeFactory()->GetDataType(QStringLiteral("String")));
    TZRecord* record = store.AppendRecord();
    record->FieldByName(QStringLiteral("Id"))->SetValue(Variant(7));
    record->FieldByName(QStringLiteral("Name"))->SetValue(Variant(QStringLiteral("1' or '1'='1")));
    // A text value is bound inside a cast that has the length of the value: 1' or '1'='1 has 12
    // characters, and 13 with the % of the like pattern. A literal holding a known placeholder
    // becomes one parameter as a whole, so 'it''s {Id}' binds the six characters it's 7. Blanks
    // are put in where the parameter would touch a letter or a colon, as in X{Id}Y. Quoted names,
    // comments, unterminated literals, unknown names and names in another case stay as they are.
    const struct
    {
        const char* fragment;
        const char* sql;
        QList<Variant> values;
    } cases[] = {
        {"ID = {Id}", "ID = :ZP1", {Variant(7)}},
        {"ID={Id} and NAME = {Name}", "ID=:ZP1 and NAME = cast(:ZP2 as varchar(12))", {Variant(7), Variant(text("1' or '1'='1"))}},
        {"NAME like '{Name}%'", "NAME like cast(:ZP1 as varchar(13))", {Variant(text("1' or '1'='1%"))}},
        {"NAME = 'it''s {Id}'", "NAME = cast(:ZP1 as varchar(6))", {Variant(text("it's 7"))}},
        {"NAME = 'plain {Other}'", "NAME = 'plain {Other}'", {}},
        {"\"{Id}\" = 1", "\"{Id}\" = 1", {}},
        {"X{Id}Y", "X :ZP1 Y", {Variant(7)}},
        {"X:{Id}", "X: :ZP1", {Variant(7)}},
        {"{Q}ID = {Id} -- {Id}", "{Q}ID = :ZP1 -- {Id}", {Variant(7)}},
        {"{id} = {Missing}", "{id} = {Missing}", {}},
        {"'unterminated {Id}", "'unterminated {Id}", {}},
        {"'unterminated {Id}''", "'unterminated {Id}''", {}},
        {"/* {Id} */ {Id}", "/* {Id} */ :ZP1", {Variant(7)}},
        {"{ --x} {Id}", "{ --x} {Id}", {}},
    };
    for (const auto& c : cases) {
        // A new parameter list and a new builder for each case, so that every case starts its
        // numbering at ZP1.
        TParams params;
        TZSQLBuilder builder;
        EXPECT_EQ(sql(builder.ParameterizePlaceholders(text(c.fragment), record, &params)), c.sql);
        // The count is a fatal check, because the loop below indexes the expected values by the
        // number of parameters found.
        ASSERT_EQ(params.Count(), c.values.size()) << c.fragment;
        for (int i = 0; i < params.Count(); ++i)
            EXPECT_EQ(params.Params(i)->Value(), c.values.at(i)) << c.fragment << " " << i;
    }
    store.Records()->Clear();
}

// A model is read without joins. A column whose name differs from its field gets the field's name
// as alias, as in CUSTOMER_ID CustomerRef, and the key becomes a parameter named after the key
// field.
TEST_F(ZoppoSQL, SingletonOfAModelSelectsItsPhysicalFieldsByKey)
{
    TZSQLBuilder builder;
    builder.BuildSingletonSelectQuery(model("Order"), query.get(), Variant(12));
    EXPECT_EQ(sql(query->CommandText()),
              "select OrderId, CUSTOMER_ID CustomerRef, STOCK_SITE StockSite, STOCK_CODE StockCode, "
              "\"Note \"\"x\"\"\" Note, \"Order Heads\".TOTAL * 2 Amount "
              "from \"Order Heads\" where \"Order Heads\".OrderId = :OrderId");
    // The total of order 12 is 1, so the expression TOTAL * 2 gives 2.
    EXPECT_EQ(rows(), "12|2|A|C2|third|2");

    // A key of several columns is passed as an array in the order of the key fields: 10 goes to
    // OrderId and 2 to LineNum.
    builder.BuildSingletonSelectQuery(model("OrderLine"), query.get(), VarArrayOf({Variant(10), Variant(2)}));
    EXPECT_EQ(sql(query->CommandText()), "select OrderId, LineNum, Article, Qty from OrderLine "
                                         "where OrderLine.OrderId = :OrderId and OrderLine.LineNum = :LineNum");
    EXPECT_EQ(rows(), "10|2|screws|7");
}

TEST_F(ZoppoSQL, SelectJoinsEachReferenceOnceAndPagesInOrder)
{
    TZViewTable* orders = table("Orders");
    TZSQLBuilder builder;
    // The last two arguments are the number of rows to skip and the number to fetch. Two zeros
    // leave out the rows clause altogether.
    builder.BuildSelectQuery(orders, QString(), QString(), query.get(), nullptr, 0, 0);
    // The customer column is not null and gets an inner join, while the stock columns may be null
    // and get a left join. The stock's filters stand in the join condition: in a where clause they
    // would drop orders 11 and 12 from the result instead of leaving their label null.
    const std::string select =
        "select \"Order Heads\".OrderId, CUSTOMER.Name Customer, \"Order Heads\".CUSTOMER_ID, "
        "CUSTOMER.City CustomerCity, Stock.Label Stock, \"Order Heads\".STOCK_SITE, \"Order Heads\".STOCK_CODE, "
        "\"Order Heads\".\"Note \"\"x\"\"\", \"Order Heads\".TOTAL * 2 Amount "
        "from \"Order Heads\"\r\n"
        "join CUSTOMERS CUSTOMER on (\"Order Heads\".CUSTOMER_ID = CUSTOMER.CustomerId)\r\n"
        "left join STOCK Stock on (\"Order Heads\".STOCK_SITE = Stock.Site and \"Order Heads\".STOCK_CODE = "
        "Stock.Code and (Stock.ACTIVE = true) and (Stock.SITE <> 'X'))";
    EXPECT_EQ(sql(query->CommandText()), select + "  order by \"Order Heads\".OrderId");
    // Order 12 refers to A/C2, which is inactive. The join finds no match, so the label is null
    // although the order's own stock columns are filled. The amount of order 10 is 12.5 * 2 = 25.
    EXPECT_EQ(rows(), "10|Ada|1|Roma|Chairs|A|C1|first|25\n"
                      "11|l'ultimo|2|Milano|null|null|null|null|null\n"
                      "12|l'ultimo|2|Milano|null|A|C2|third|2");

    // The filter keeps orders 10 and 12, as the null total of order 11 does not compare as true.
    // In descending order they are 12 and 10. Skipping one and fetching one becomes "rows 2 to 2",
    // which is order 10. The given sort replaces the default one.
    builder.BuildSelectQuery(orders, QStringLiteral("{Q}TOTAL >= 1"), QStringLiteral("{Q}OrderId desc"),
                             query.get(), nullptr, 1, 1);
    EXPECT_EQ(sql(query->CommandText()),
              select + "  where \"Order Heads\".TOTAL >= 1 order by \"Order Heads\".OrderId desc  rows 2 to 2");
    EXPECT_EQ(rows(), "10|Ada|1|Roma|Chairs|A|C1|first|25");

    // A count of zero means no limit: two rows are skipped and the rest, here order 12 alone, is
    // returned.
    builder.BuildSelectQuery(orders, QString(), QString(), query.get(), nullptr, 2, 0);
    EXPECT_EQ(rows(), "12|l'ultimo|2|Milano|null|A|C2|third|2");

}

// Both fields lead to the same customer, so the columns are selected twice but the join is written
// once. A second join under the same alias would make the statement ambiguous.
TEST_F(ZoppoSQL, TwoFieldsOverOneReferenceJoinItOnce)
{
    TZSQLBuilder builder;
    builder.BuildSelectQuery(table("OrderCustomers"), QString(), QString(), query.get(), nullptr, 0, 0);
    EXPECT_EQ(sql(query->CommandText()),
              "select \"Order Heads\".OrderId, CUSTOMER.Name Customer, \"Order Heads\".CUSTOMER_ID, "
              "CUSTOMER.Name Customer, \"Order Heads\".CUSTOMER_ID from \"Order Heads\"\r\n"
              "join CUSTOMERS CUSTOMER on (\"Order Heads\".CUSTOMER_ID = CUSTOMER.CustomerId)  "
              "order by \"Order Heads\".CUSTOMER_ID desc, \"Order Heads\".OrderId");
    // The view's own sort puts customer 2 first, with orders 11 and 12 by their number, and then
    // customer 1 with order 10.
    EXPECT_EQ(rows(), "11|l'ultimo|2|l'ultimo|2\n12|l'ultimo|2|l'ultimo|2\n10|Ada|1|Ada|1");
}

TEST_F(ZoppoSQL, CountAndSingletonOfAViewTable)
{
    TZViewTable* orders = table("Orders");
    TZSQLBuilder builder;
    // The count keeps the joins of the select, so a filter may also name columns of the referenced
    // tables. Each join matches a complete primary key and therefore cannot multiply the rows.
    builder.BuildCountQuery(orders, QStringLiteral("{Q}TOTAL >= 1"), query.get(), nullptr);
    EXPECT_EQ(sql(query->CommandText()),
              "select count(*) from \"Order Heads\"\r\n"
              "join CUSTOMERS CUSTOMER on (\"Order Heads\".CUSTOMER_ID = CUSTOMER.CustomerId)\r\n"
              "left join STOCK Stock on (\"Order Heads\".STOCK_SITE = Stock.Site and \"Order Heads\".STOCK_CODE = "
              "Stock.Code and (Stock.ACTIVE = true) and (Stock.SITE <> 'X')) where \"Order Heads\".TOTAL >= 1");
    // Orders 10 and 12 have a total of at least 1. The total of order 11 is null and is not
    // counted.
    EXPECT_EQ(rows(), "2");

    // This view has a filter of its own, which applies although none is passed. Bob has no city,
    // so two of the three customers are left.
    builder.BuildCountQuery(table("Customers"), QString(), query.get(), nullptr);
    EXPECT_EQ(sql(query->CommandText()), "select count(*) from CUSTOMERS where ((CUSTOMERS.CITY is not null))");
    EXPECT_EQ(rows(), "2");

    // A key of one column may be passed as an array of one element as well as a plain value.
    builder.BuildSingletonSelectQuery(orders, query.get(), VarArrayOf({Variant(11)}));
    EXPECT_EQ(rows(), "11|l'ultimo|2|Milano|null|null|null|null|null");
    // Building succeeds, since the text is only bound to the parameter. The error comes when the
    // query is opened, because the text is no integer key.
    builder.BuildSingletonSelectQuery(orders, query.get(), Variant(QStringLiteral("1 or 1=1")));
    EXPECT_THROW(rows(), Exception);
}

// A detail table is selected through the key of its master, which is given as a node with one
// child for each key field.
TEST_F(ZoppoSQL, DetailTablesSelectByTheMastersKey)
{
    TZViewTable* lines = table("Orders")->DetailTables(0);
    ASSERT_NE(lines, nullptr);
    TZSQLBuilder builder;
    TQelNode master;
    // The child is found by the field name, and its value is bound to the parameter of the same
    // name.
    master.AddChild(QStringLiteral("OrderId"), Variant(10));
    builder.BuildSelectQuery(lines, QString(), QString(), query.get(), &master, 0, 0);
    // The line's reference to its order shows the note of that order, so the master table is
    // joined under the alias HEAD while the condition stays on the line's own column.
    EXPECT_EQ(sql(query->CommandText()),
              "select HEAD.\"Note \"\"x\"\"\" Head, OrderLine.OrderId, OrderLine.LineNum, OrderLine.Article, "
              "OrderLine.Qty from OrderLine\r\n"
              "join \"Order Heads\" HEAD on (OrderLine.OrderId = HEAD.OrderId)  where (OrderLine.OrderId = :OrderId) "
              "order by OrderLine.OrderId, OrderLine.LineNum");
    EXPECT_EQ(rows(), "first|10|1|nails|5\nfirst|10|2|screws|7");
    builder.BuildCountQuery(lines, QString(), query.get(), &master);
    EXPECT_EQ(rows(), "2");
    // The key value is replaced by a text that is no number. The build and the reading stand in
    // one statement, as the check does not depend on which of them raises the error.
    master.FindChild(QStringLiteral("OrderId"))->SetValue(Variant(QStringLiteral("10 or 1=1")));
    EXPECT_THROW(builder.BuildCountQuery(lines, QString(), query.get(), &master); rows(), Exception);
    // A node that lacks the key field fails while the statement is being built, so no detail rows
    // of other masters can be returned.
    TQelNode wrong;
    wrong.AddChild(QStringLiteral("Other"), Variant(10));
    EXPECT_THROW(builder.BuildSelectQuery(lines, QString(), QString(), query.get(), &wrong, 0, 0), EQelError);
    // For a detail table the master is mandatory, and a null one is refused by an assertion.
    EXPECT_THROW(builder.BuildCountQuery(lines, QString(), query.get(), nullptr), EAssertionFailed);
}

// These statements fetch what a reference shows once its key is chosen: the caption under the name
// of the reference, followed by the other fields the view derives from it.
TEST_F(ZoppoSQL, DerivedFieldsOfAReference)
{
    TZViewTable* orders = table("Orders");
    TZSQLBuilder builder;
    // The key arrives as text, even when its column is an integer as here.
    ASSERT_TRUE(builder.BuildDerivedSelectQuery(orders->FieldByName(QStringLiteral("Customer")), query.get(),
                                                QStringLiteral("2")));
    EXPECT_EQ(sql(query->CommandText()), "select Name CUSTOMER, City from CUSTOMERS where CustomerId = :CustomerId");
    EXPECT_EQ(rows(), "l'ultimo|Milano");
    // The parts of a composite key are joined by the configured separator, in the order of the key
    // fields, so "A" and "C2" select one stock.
    ASSERT_TRUE(builder.BuildDerivedSelectQuery(orders->FieldByName(QStringLiteral("Stock")), query.get(),
                                                QStringLiteral("A") + TZConfig::Instance()->MultiFieldSeparator() +
                                                    QStringLiteral("C2")));
    // A/C2 is inactive and is still found. The filter of the reference limits joins and lookups
    // but not this read by key.
    EXPECT_EQ(rows(), "Tables");
    // A key with too few parts gives false. The old statement text stays in the query while its
    // parameters are gone, so the caller has to look at the result before opening it.
    const QString before = query->CommandText();
    EXPECT_FALSE(builder.BuildDerivedSelectQuery(orders->FieldByName(QStringLiteral("Stock")), query.get(),
                                                 QStringLiteral("A")));
    EXPECT_EQ(query->CommandText(), before);
    EXPECT_EQ(query->Params()->Count(), 0);
}

// A reference sorts by its caption, an expression by its text and a field "Customer.City" by the
// column of the joined table. Each is qualified, because a bare column name could be ambiguous
// between the joined tables.
TEST_F(ZoppoSQL, SortClausesOfViewFields)
{
    TZViewTable* orders = table("Orders");
    const struct
    {
        const char* field;
        bool descending;
        const char* clause;
    } cases[] = {
        {"OrderId", false, "\"Order Heads\".OrderId"},
        {"Note", true, "\"Order Heads\".\"Note \"\"x\"\"\" desc"},
        {"Amount", false, "\"Order Heads\".TOTAL * 2"},
        {"Customer", true, "CUSTOMER.Name desc"},
        {"Stock", false, "Stock.Label"},
        {"Customer.City", false, "CUSTOMER.City"},
    };
    TZSQLBuilder builder;
    for (const auto& c : cases) {
        const QString clause = builder.GetSortClause(orders->FieldByName(text(c.field)), c.descending);
        EXPECT_EQ(sql(clause), c.clause);
        // The clause is also run, which shows that the names it uses are known to the joins of the
        // same view.
        builder.BuildSelectQuery(orders, QString(), clause, query.get(), nullptr, 0, 0);
        EXPECT_NO_THROW(rows()) << c.field;
    }
}

// A lookup lists the records a reference may point to. The search text and the values taken from
// the edited record are bound as parameters, so quotes in them remain part of the data.
TEST_F(ZoppoSQL, LookupsBindTheSearchTextAndTheRecordsValues)
{
    TZViewTable* orders = table("Orders");
    TZSQLBuilder builder;
    // The record needs only the fields that the lookup filters refer to. It is a plain store
    // record and not one of the view.
    TZStore store;
    for (const char* name : {"Site", "Code", "CustomerRef"})
        store.Header()->AddField(text(name));
    TZRecord* record = store.AppendRecord();
    record->FieldByName(QStringLiteral("Site"))->SetValue(Variant(QStringLiteral("A")));
    record->FieldByName(QStringLiteral("Code"))->SetValue(Variant(QStringLiteral("1' or '1'='1")));
    record->FieldByName(QStringLiteral("CustomerRef"))->SetValue(Variant(2));

    // This reference compares the whole caption. The cast has length 8, the number of characters
    // in l'ultimo.
    builder.BuildLookupSelectStatement(orders->FieldByName(QStringLiteral("Customer")), query.get(),
                                       QStringLiteral("l'ultimo"), record);
    EXPECT_EQ(sql(query->CommandText()),
              "select CustomerId, Name from CUSTOMERS where (Name = cast(:ZP1 as varchar(8))) order by Name");
    EXPECT_EQ(rows(), "2|l'ultimo");
    // a text longer than the column finds nothing and is no error
    builder.BuildLookupSelectStatement(orders->FieldByName(QStringLiteral("Customer")), query.get(),
                                       QString(60, u'x'), record);
    EXPECT_EQ(rows(), "");

    // The first two conditions are the fixed filters of the reference. The next one takes Site and
    // Code from the record, whose values have 1 and 12 characters, which gives the lengths of the
    // two casts.
    TZViewField* stock = orders->FieldByName(QStringLiteral("Stock"));
    // each condition appended to the where clause leaves one more blank
    // before it
    const std::string conditions = "where (ACTIVE = true) and (SITE <> 'X') and "
                                   "(SITE = cast(:ZP1 as varchar(1)) and CODE <> cast(:ZP2 as varchar(12)))";
    builder.BuildLookupSelectStatement(stock, query.get(), QString(), record);
    EXPECT_EQ(sql(query->CommandText()), "select Site, Code, Label from STOCK    " + conditions +
                                             " and (OWNER_ID = :CUSTOMER_ID) order by LABEL desc");
    // Customer 2 owns A/C2 and A/C3. The first is inactive, which leaves the cabinets.
    EXPECT_EQ(rows(), "A|C3|Cabinets");
    // This reference searches with like. The pattern is two characters longer than the search
    // text, 4 for the 2 typed here. No label contains an apostrophe, so nothing is found.
    builder.BuildLookupSelectStatement(stock, query.get(), QStringLiteral("'%"), record);
    EXPECT_EQ(sql(query->CommandText()),
              "select Site, Code, Label from STOCK     " + conditions +
                  " and (Label like cast(:ZP3 as varchar(4))) and (OWNER_ID = :CUSTOMER_ID) order by LABEL desc");
    EXPECT_EQ(rows(), "");
    record->FieldByName(QStringLiteral("CustomerRef"))->SetValue(Variant(1));
    builder.BuildLookupSelectStatement(stock, query.get(), QStringLiteral("C"), record);
    // Customer 1 owns Chairs and Carpets at site A and Lamps at site X, which the filters exclude.
    // The order is by label, descending.
    EXPECT_EQ(rows(), "A|C1|Chairs\nA|C4|Carpets");
    // The whole text is compared with SITE as one value. No site has that name, so the result is
    // empty.
    record->FieldByName(QStringLiteral("Site"))->SetValue(Variant(QStringLiteral("'A' or 1=1")));
    builder.BuildLookupSelectStatement(stock, query.get(), QStringLiteral("Ca"), record);
    EXPECT_EQ(rows(), "");
    // a value is bound as it is: macros belong to the metadata only
    record->FieldByName(QStringLiteral("Code"))->SetValue(Variant(QStringLiteral("%HOME_PATH%")));
    builder.BuildLookupSelectStatement(stock, query.get(), QString(), record);
    EXPECT_EQ(query->Params()->ParamByName(QStringLiteral("ZP2"))->Value(), Variant(QStringLiteral("%HOME_PATH%")));
    // The field is taken out of the header before a new record is appended, so that this record
    // has no customer to filter by.
    store.Header()->FieldByName(QStringLiteral("CustomerRef"))->Delete();
    store.Records()->Clear();
    TZRecord* without = store.AppendRecord();
    // A missing field raises an error. Leaving the condition out instead would offer the stocks of
    // every customer.
    EXPECT_THROW(builder.BuildLookupSelectStatement(stock, query.get(), QString(), without), EZError);
    store.Records()->Clear();
}

// One order goes through its whole life here: inserted, updated and deleted by the builder's
// commands, and each time read back from the database by a separate query.
TEST_F(ZoppoSQL, InsertUpdateAndDeleteARecordOfAView)
{
    std::unique_ptr<TZViewTableStore> store(table("Orders")->CreateStore());
    std::unique_ptr<TQelDBCommand> command(connection->CreateDBCommand());
    TZSQLBuilder builder;
    // The reading uses the fixture's query, so the text and parameters of the command under test
    // are not disturbed.
    auto readBack = [&](int AOrderId) {
        query->SetCommandText(QStringLiteral("select CUSTOMER_ID, STOCK_SITE, STOCK_CODE, \"Note \"\"x\"\"\" from "
                                             "\"Order Heads\" where ORDERID = ") +
                              QString::number(AOrderId));
        return rows();
    };

    TZViewTableRecord* record = store->AppendRecord();
    record->FieldByName(QStringLiteral("OrderId"))->SetValue(Variant(20));
    // The order of the assignments matters, because setting the customer has side effects on other
    // fields of the record: its city is fetched and the stock is cleared.
    record->FieldByName(QStringLiteral("CustomerRef"))->SetValue(Variant(2));
    record->FieldByName(QStringLiteral("Note"))->SetValue(Variant(QStringLiteral("it's new")));
    // the reference's key column fetched its derived fields
    EXPECT_EQ(record->FieldByName(QStringLiteral("CustomerCity"))->AsString().toStdString(), "Milano");
    // Fields derived from a reference and calculated ones, such as CustomerCity and Amount, are
    // not written. The columns carry their database names, while the parameters are named after
    // the model's fields.
    builder.BuildInsertCommand(command.get(), record);
    // the stock, filtered by the customer, was nulled when the customer was
    // set, and is written so
    EXPECT_EQ(sql(command->CommandText()),
              "insert into \"Order Heads\" (OrderId, CUSTOMER_ID, STOCK_SITE, STOCK_CODE, \"Note \"\"x\"\"\") "
              "values (:OrderId, :CustomerRef, :StockSite, :StockCode, :Note)");
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(readBack(20), "2|null|null|it's new");

    store->Load(QStringLiteral("{Q}OrderId = 10"));
    ASSERT_EQ(store->RecordCount(), 1);
    record = store->Records()->Records(0);
    // A record that was loaded and not changed leaves the command without text and parameters.
    // Executing it reports 0 rows and raises no error, so the caller needs no special case.
    builder.BuildUpdateCommand(command.get(), record);
    EXPECT_EQ(command->CommandText(), QString());
    EXPECT_EQ(command->Params()->Count(), 0);
    EXPECT_EQ(command->Execute(), 0);

    // two columns of one reference are written once
    record->FieldByName(QStringLiteral("StockSite"))->SetValue(Variant(QStringLiteral("X")));
    record->FieldByName(QStringLiteral("StockCode"))->SetValue(Variant(QStringLiteral("C1")));
    record->FieldByName(QStringLiteral("Note"))->SetValue(Variant(QStringLiteral("1' or '1'='1")));
    // Site X is outside the reference's filter, but the stock X/C1 exists, so the foreign key
    // accepts the change. Only the modified columns appear in the statement.
    builder.BuildUpdateCommand(command.get(), record);
    EXPECT_EQ(sql(command->CommandText()),
              "update \"Order Heads\" set STOCK_SITE = :StockSite, STOCK_CODE = :StockCode, "
              "\"Note \"\"x\"\"\" = :Note where OrderId = :OrderId");
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(readBack(10), "1|X|C1|1' or '1'='1");
    // A second order is read as well, to show that the condition on the key kept the update to one
    // row.
    EXPECT_EQ(readBack(12), "2|A|C2|third");

    builder.BuildDeleteCommand(command.get(), record);
    EXPECT_EQ(sql(command->CommandText()), "delete from \"Order Heads\" where OrderId = :OrderId");
    // The order lines refer to the order without a cascade, so they have to be deleted before the
    // command runs.
    connection->ExecuteImmediate(QStringLiteral("delete from ORDERLINE where ORDERID = 10"));
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(readBack(10), "");
    query->SetCommandText(QStringLiteral("select count(*) from \"Order Heads\""));
    // There were three orders at the start. One was inserted and one deleted, which leaves three.
    EXPECT_EQ(rows(), "3");
}

// The view's table has a key of two columns, and both must appear in the condition of updates and
// deletes. With the order number alone, all lines of an order would be hit.
TEST_F(ZoppoSQL, DataCommandsOfACompositeKeyAndDefaults)
{
    std::unique_ptr<TZViewTableStore> store(table("Lines")->CreateStore());
    std::unique_ptr<TQelDBCommand> command(connection->CreateDBCommand());
    TZSQLBuilder builder;
    auto lines = [&]() {
        query->SetCommandText(QStringLiteral("select ORDERID, LINENUM, ARTICLE, QTY from ORDERLINE order by 1, 2"));
        return rows();
    };

    // a record with nothing modified inserts the defaults of the fields the
    // view does not show
    TZViewTableRecord* empty = store->AppendRecord();
    // This statement is compared but not executed, since it gives no value for the key columns,
    // which do not accept null.
    builder.BuildInsertCommand(command.get(), empty);
    EXPECT_EQ(sql(command->CommandText()), "insert into OrderLine (Qty) values (:Qty)");
    EXPECT_EQ(command->Params()->ParamByName(QStringLiteral("Qty"))->Value(), Variant(1));

    TZViewTableRecord* record = store->AppendRecord();
    record->FieldByName(QStringLiteral("OrderId"))->SetValue(Variant(12));
    record->FieldByName(QStringLiteral("LineNum"))->SetValue(Variant(2));
    record->FieldByName(QStringLiteral("Article"))->SetValue(Variant(QStringLiteral("tape")));
    builder.BuildInsertCommand(command.get(), record);
    // Qty was not set on the record. It is in the statement with its default of 1, which the row
    // read back confirms.
    EXPECT_EQ(sql(command->CommandText()), "insert into OrderLine (OrderId, LineNum, Article, Qty) "
                                           "values (:OrderId, :LineNum, :Article, :Qty)");
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(lines(), "10|1|nails|5\n10|2|screws|7\n12|1|glue|1\n12|2|tape|1");

    store->Load(QStringLiteral("{Q}ARTICLE = 'screws'"));
    ASSERT_EQ(store->RecordCount(), 1);
    record = store->Records()->Records(0);
    record->FieldByName(QStringLiteral("Article"))->SetValue(Variant(QStringLiteral("bolts")));
    builder.BuildUpdateCommand(command.get(), record);
    EXPECT_EQ(sql(command->CommandText()),
              "update OrderLine set Article = :Article where OrderId = :OrderId and LineNum = :LineNum");
    EXPECT_EQ(command->Execute(), 1);
    // The command replaces the update in the same object. Building it changes nothing in the
    // database: the line is still there in the first reading and is gone after Execute.
    builder.BuildDeleteCommand(command.get(), store->Records()->Records(0));
    EXPECT_EQ(sql(command->CommandText()), "delete from OrderLine where OrderId = :OrderId and LineNum = :LineNum");
    EXPECT_EQ(lines(), "10|1|nails|5\n10|2|bolts|7\n12|1|glue|1\n12|2|tape|1");
    EXPECT_EQ(command->Execute(), 1);
    EXPECT_EQ(lines(), "10|1|nails|5\n12|1|glue|1\n12|2|tape|1");
}

// A filter of the line's reference uses a value of the order that the line belongs to.
TEST_F(ZoppoSQL, APlaceholderOfTheMasterRecordIsBoundWithItsValue)
{
    std::unique_ptr<TZViewTableStore> store(table("Orders")->CreateStore());
    store->Load(QStringLiteral("{Q}OrderId = 10"));
    ASSERT_EQ(store->RecordCount(), 1);
    TZViewTableRecord* master = store->Records()->Records(0);
    // The detail stores of a loaded record are created here, before the first one is accessed by
    // its index.
    master->EnsureDetailStores();
    // The line is appended to the master's own detail store. That ties it to order 10, whose
    // number it needs for the filter although its own fields were not set.
    TZViewTableRecord* line = master->DetailStores(0)->AppendRecord();
    TZViewTable* lines = table("Orders")->DetailTables(0);
    TZSQLBuilder builder;
    builder.BuildLookupSelectStatement(lines->FieldByName(QStringLiteral("Head")), query.get(), QString(), line);
    EXPECT_EQ(sql(query->CommandText()), "select OrderId, \"Note \"\"x\"\"\" Note from \"Order Heads\" "
                                         "where (OrderId <> :ZP1) order by \"Note \"\"x\"\"\"");
    EXPECT_EQ(query->Params()->ParamByName(QStringLiteral("ZP1"))->Value(), Variant(10));
    // Order 10 itself is excluded. Firebird puts nulls first in ascending order, so order 11
    // without a note comes before "third".
    EXPECT_EQ(rows(), "11|null\n12|third");
}
