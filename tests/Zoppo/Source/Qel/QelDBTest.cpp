// The database layer's shared behaviour over a small adapter whose queries
// read a client data set.
#include "QelDB.h"
#include "QelLogger.h"
#include "QelTypes.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Params.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Shared by a connection and its queries, which hold only a pointer to it, so it must outlive
// them. One list for both shows how their calls interleave.
struct TCalls
{
    QStringList Log;
};

// A query that never interprets its text: whatever the statement or the parameters, it reads the
// client data set passed in, which it does not own. The text shows up only in the log.
class TTestQuery : public TQelDBQuery
{
public:
    TTestQuery(TClientDataSet* AData, TCalls* ACalls) : FData(AData), FCalls(ACalls) {}
    QString GetCommandText() override { return FText; }
    void SetCommandText(const QString& AValue) override { FText = AValue; }
    bool GetPrepared() override { return false; }
    void SetPrepared(bool) override {}
    TParams* GetParams() override { return &FParams; }
    void SetParams(TParams* AValue) override { FParams.Assign(AValue); }
    TDataSource* GetMasterSource() override { return nullptr; }
    void SetMasterSource(TDataSource*) override {}
    TDataSet* GetDataSet() override { return FData; }
    // Rewinds the shared data set, so a newly opened query starts at the first row wherever an
    // earlier one stopped.
    void Open() override
    {
        FCalls->Log << QStringLiteral("query open ") + FText;
        FOpen = true;
        FData->First();
    }
    // Leaves the data set open and its position alone, because other queries and the fixture use
    // the same one.
    void Close() override
    {
        FCalls->Log << QStringLiteral("query close");
        FOpen = false;
    }
    bool IsOpen() override { return FOpen; }
    TParams FParams;

private:
    TClientDataSet* FData;
    TCalls* FCalls;
    QString FText;
    bool FOpen = false;
};

// Logs the calls that get through to the engine level. Opening on demand, counting of nested
// transactions and log messages are left to the base class, so the log shows what the base class
// decides to pass on.
class TTestConnection : public TQelDBConnection
{
public:
    TTestConnection(TClientDataSet* AData, TCalls* ACalls) : FData(AData), FCalls(ACalls) {}
    // Has to be done here: once this destructor has finished, virtual calls no longer reach the
    // overrides of this class. It may still write "close", so the log must exist at that point.
    ~TTestConnection() override { CloseIfOpen(); }
    bool IsOpen() override { return FOpen; }
    int ExecuteImmediate(const QString&) override { return 0; }
    bool IsInTransaction() override { return FInTransaction; }
    qint64 FetchSequenceGeneratorValue(const QString&) override { return 0; }
    qint64 GetLastAutoincValue(const QString&) override { return 0; }
    // A query is also a command, so one class serves for both.
    TQelDBCommand* CreateDBCommand() override { return CreateDBQuery(); }
    TQelDBQuery* CreateDBQuery() override
    {
        // The caller owns the query; the tests hold it in a unique_ptr.
        auto* query = new TTestQuery(FData, FCalls);
        query->SetConnection(this);
        return query;
    }
    TObject* GetConnection() override { return nullptr; }

protected:
    void InternalOpen() override
    {
        FCalls->Log << QStringLiteral("open");
        FOpen = true;
    }
    void InternalClose() override
    {
        FCalls->Log << QStringLiteral("close");
        FOpen = false;
    }
    TQelDBInfo* InternalCreateDBInfo() override { return nullptr; }
    // Keeps a plain flag, not a depth: the base class is expected to call this for the outermost
    // start only.
    void InternalStartTransaction() override
    {
        FCalls->Log << QStringLiteral("start");
        FInTransaction = true;
    }
    void InternalCommitTransaction() override
    {
        FCalls->Log << QStringLiteral("commit");
        FInTransaction = false;
    }
    void InternalRollbackTransaction() override
    {
        FCalls->Log << QStringLiteral("rollback");
        FInTransaction = false;
    }

private:
    TClientDataSet* FData;
    TCalls* FCalls;
    bool FOpen = false;
    bool FInTransaction = false;
};

// Its connections get no data set, so they can be created and asked for their state, but a query
// on them must not be opened. They log into the adapter's own Calls and therefore must not outlive
// the adapter.
class TTestAdapter : public TQelDBAdapter
{
public:
    TQelDBConnection* InternalCreateDBConnection() override { return new TTestConnection(nullptr, &Calls); }
    TCalls Calls;
};

// Keeps the texts sent by the logger in order of arrival.
class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    QStringList Texts;
    void UpdateObserver(IQelSubject*, const QString& AContext) override { Texts << AContext; }
};

// Supplies an empty in-memory table with ID and NAME and a connection whose queries all read it.
class QelDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0);
        data.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        data.CreateDataSet();
    }
    // A null AName leaves the field unset, which makes it a null field, while an empty but
    // non-null string is stored as a value. The tests on field values depend on this difference.
    void AddRow(int AId, const QString& AName)
    {
        data.Append();
        data.FieldByName(QStringLiteral("ID"))->SetAsInteger(AId);
        if (!AName.isNull())
            data.FieldByName(QStringLiteral("NAME"))->SetAsString(AName);
        data.Post();
    }
    // The connection points to both members above it and may log while being destroyed, so it must
    // stay declared last.
    TClientDataSet data;
    TCalls calls;
    TTestConnection connection{&data, &calls};
};

} // namespace

TEST(QelDBAdapterRegistry, DefaultLookupAndRemoval)
{
    TQelDBAdapterRegistry registry;
    auto* a = new TTestAdapter;
    auto* b = new TTestAdapter;
    registry.RegisterDBAdapter(QStringLiteral("A"), a);
    registry.RegisterDBAdapter(QStringLiteral("B"), b);
    // With an empty id the registry returns its default, which is the adapter registered first.
    EXPECT_EQ(registry.GetDBAdapter(QString()), a);
    EXPECT_EQ(registry.GetDBAdapter(QStringLiteral("B")), b);
    // Ids are matched with their case, so "a" does not find "A".
    EXPECT_THROW(registry.GetDBAdapter(QStringLiteral("a")), EListError);
    EXPECT_THROW(registry.RegisterDBAdapter(QStringLiteral("A"), new TTestAdapter), EListError);
    EXPECT_EQ(registry.DBAdapterCount(), 2);
    EXPECT_EQ(registry.GetDBAdapterByIndex(1), b);
    EXPECT_THROW(registry.GetDBAdapterByIndex(2), EListError);
    // Removes the default. B is still registered but does not take over, so the lookup with an
    // empty id throws below. Removing an unknown id is ignored.
    registry.UnregisterDBAdapter(QStringLiteral("A"));
    registry.UnregisterDBAdapter(QStringLiteral("none"));
    EXPECT_EQ(registry.DBAdapterCount(), 1);
    EXPECT_THROW(registry.GetDBAdapter(QString()), EListError);
    // a new registration while there is no default becomes the default
    auto* c = new TTestAdapter;
    registry.RegisterDBAdapter(QStringLiteral("C"), c);
    EXPECT_EQ(registry.GetDBAdapter(QString()), c);
    // Declared after the registry and so destroyed before it. Creating a connection does not open
    // it.
    std::unique_ptr<TQelDBConnection> connection(c->CreateDBConnection());
    EXPECT_FALSE(connection->IsOpen());
}

TEST_F(QelDB, OpenAndCloseAreLoggedAtLevelFour)
{
    TQelLogger* logger = GlobalLogger();
    ASSERT_NE(logger, nullptr);
    Recorder recorder;
    const int level = logger->LogLevel();
    // Level 4 is the lowest at which the texts show up: at level 3, further down, the same call
    // leaves none.
    logger->SetLogLevel(4);
    logger->AttachObserver(&recorder);
    connection.Open();
    connection.Open(); // already open: opened again without a log line
    connection.Close();
    logger->SetLogLevel(3);
    connection.Open();
    // The recorder is local and the logger global, so it is detached before the test ends.
    logger->DetachObserver(&recorder);
    logger->SetLogLevel(level);
    EXPECT_EQ(recorder.Texts, QStringList({QStringLiteral("Opening DB connection."), QStringLiteral("Closing DB connection.")}));
    // Three opens reach the engine but only the first is logged: the second finds the connection
    // already open, and the third runs at level 3.
    EXPECT_EQ(calls.Log, QStringList({QStringLiteral("open"), QStringLiteral("open"), QStringLiteral("close"),
                                      QStringLiteral("open")}));
}

TEST_F(QelDB, EngineTypeIsMadeOnRequestAndDroppedOnClose)
{
    // Asking for the engine type opens the connection by itself; until it is closed the same
    // object is returned.
    TQelDBEngineType* engine = connection.DBEngineType();
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.DBEngineType(), engine);
    connection.Close();
    // The old pointer is not compared with the new one: after the close that object is gone, and a
    // new one may happen to get the same address.
    EXPECT_NE(connection.DBEngineType(), nullptr);
    EXPECT_TRUE(connection.IsOpen());
    EXPECT_EQ(connection.StandardFormatSettings().DecimalSeparator, u'.');
    EXPECT_EQ(connection.StandardFormatSettings().DateSeparator, u'-');
    EXPECT_EQ(connection.StandardFormatSettings().TimeSeparator, u':');
}

TEST_F(QelDB, NestedTransactions)
{
    struct Case
    {
        const char* name;
        const char* steps; // s start, c commit, r rollback
        // What must reach the engine, joined with blanks; "open" comes from the first start, as
        // the connection begins closed.
        const char* calls;
        bool raises;       // the last step raises
    } cases[] = {
        {"single commit", "sc", "open start commit", false},
        {"nested commit", "sscc", "open start commit", false},
        {"nested, one commit keeps it open", "ssc", "open start", false},
        {"outer rollback", "ssrr", "open start rollback", false},
        {"inner rollback makes the commit roll back", "ssrc", "open start rollback", true},
        {"inner rollback, inner commit", "sssrcc", "open start rollback", true},
        {"after a failed commit a new one works", "ssrcsc", "open start rollback start commit", false},
    };
    // Trace of "ssrc": two starts give one engine start, the inner rollback spoils the whole, and
    // the commit that follows ends in a rollback and raises. In "sssrcc" two commits follow the
    // inner rollback, yet the engine still sees a single rollback.
    for (const Case& c : cases) {
        // A log and a connection per case, so the nesting count begins at zero. The log comes
        // first because the connection's destructor still writes to it.
        TCalls log;
        TTestConnection conn(&data, &log);
        const QString steps = QString::fromLatin1(c.steps);
        bool raised = false;
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Cleared before each step, so only the last one decides. In "ssrcsc" the commit at
            // the fourth step raises, but the new transaction after it succeeds, and the case
            // expects no error.
            raised = false;
            try {
                switch (steps.at(i).toLatin1()) {
                case 's': conn.StartTransaction(); break;
                case 'c': conn.CommitTransaction(); break;
                default: conn.RollbackTransaction(); break;
                }
            } catch (const EQelError&) {
                raised = true;
            }
        }
        log.Log.removeAll(QStringLiteral("close"));
        EXPECT_EQ(log.Log.join(u' '), QString::fromLatin1(c.calls)) << c.name;
        EXPECT_EQ(raised, c.raises) << c.name;
        // Two starts and one commit leave one level open. The text is compared through std::string
        // because comparing the char pointers would compare addresses.
        if (std::string(c.steps) == "ssc")
            EXPECT_EQ(conn.TransactionCount(), 1);
        else
            EXPECT_EQ(conn.TransactionCount(), 0) << c.name;
    }
}

TEST_F(QelDB, SingletonValueAndLookup)
{
    // A query without rows gives a null value, not an error.
    EXPECT_TRUE(connection.GetSingletonValue(QStringLiteral("select 1")).IsNull());
    EXPECT_THROW(connection.GetSingletonValue(QString()), EAssertionFailed);
    AddRow(7, QStringLiteral("seven"));
    AddRow(8, QStringLiteral("eight"));
    // The result is the first field of the first row; the statement text plays no part with this
    // query class.
    EXPECT_EQ(connection.GetSingletonValue(QStringLiteral("select id")).ToInteger(), 7);
    TParams params;
    // The value 5 matches no row. It has no effect here, as the test query does not filter, so the
    // lookup returns the first row.
    params.CreateParam(TFieldType::ftInteger, QStringLiteral("ID"), TParamType::ptInput)->SetValue(Variant(5));
    const Variant row = connection.SQLLookup(QStringLiteral("select id, name"), &params);
    ASSERT_TRUE(row.IsArray());
    // One element per field, counted from 0, so two fields give a high bound of 1.
    EXPECT_EQ(VarArrayHighBound(row, 1), 1);
    EXPECT_EQ(row[0].ToInteger(), 7);
    EXPECT_EQ(row[1].ToString(), QStringLiteral("seven"));
    // every query opened is closed again
    EXPECT_EQ(calls.Log.count(QStringLiteral("query close")), 3);
}

TEST_F(QelDB, FieldValuesAsStringsKeepTheRowAndEveryValue)
{
    struct Case
    {
        QStringList names; // a null QString is a null field
        // Null and empty values before the first real text are dropped, while later ones keep
        // their place as empty entries: null, "", "a", null, "b" gives "a", "", "b".
        QStringList expected;
    } cases[] = {
        {{}, {}},
        {{QString(), QStringLiteral(""), QStringLiteral("a"), QString(), QStringLiteral("b")},
         {QStringLiteral("a"), QString(), QStringLiteral("b")}},
        // a value holding the separator of joined texts stays whole
        {{QStringLiteral("x\u00a7y"), QStringLiteral("z")}, {QStringLiteral("x\u00a7y"), QStringLiteral("z")}},
    };
    for (const Case& c : cases) {
        // Clears the rows of the previous case. Starting from the first row lets the repeated
        // delete work through the whole set.
        data.First();
        while (!data.IsEmpty())
            data.Delete();
        int id = 0;
        for (const QString& name : c.names)
            AddRow(++id, name);
        std::unique_ptr<TQelDBQuery> query(connection.CreateDBQuery());
        query->Open();
        // Moves off the first row, so the test can tell a position that was restored from one that
        // was just rewound. With a single row or none there is nowhere to move.
        if (id > 1)
            data.Next();
        const int before = data.FieldByName(QStringLiteral("ID"))->AsInteger();
        const QStringList values = query->GetFieldValuesAsStrings(data.FieldByName(QStringLiteral("NAME")));
        EXPECT_EQ(values.size(), c.expected.size());
        // A difference in size is only recorded above and does not stop the test, so the loop is
        // bounded by both lists. QString treats null and empty as equal, so this comparison does
        // not tell them apart.
        for (qsizetype i = 0; i < values.size() && i < c.expected.size(); ++i)
            EXPECT_EQ(values.at(i), c.expected.at(i).isNull() ? QString() : c.expected.at(i));
        EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), before);
    }
}

TEST(QelDBEngineType, LimitClause)
{
    struct Case
    {
        // Rows to skip and rows to take, where 0 means none to skip and no limit. Skipping 20 and
        // taking 10 gives rows 21 to 30, that is from + 1 to from + count. With a skip alone the
        // form changes to offset 5 rows.
        int from, count;
        const char* orderBy;
        const char* expected; // null: refused
    } cases[] = {
        {0, 0, "order by a", "select a from t where b=1 order by a"},
        {0, 0, "", "select a from t where b=1 "},
        {20, 10, "order by a", "select a from t where b=1 order by a  rows 21 to 30"},
        {0, 10, "order by a", "select a from t where b=1 order by a  rows 1 to 10"},
        {5, 0, "order by a", "select a from t where b=1 order by a  offset 5 rows"},
        {20, 10, "", nullptr},
        {5, 0, "", nullptr},
    };
    // With both numbers 0 the pieces are just joined with blanks, which explains the trailing one
    // when order by is empty. Once a limit applies, an order by is required, because without it
    // the rows of a page would not be determined.
    TQelDBEngineType engine;
    for (const Case& c : cases) {
        // A lambda, so that the same call can be compared in one branch and run inside the try
        // block in the other.
        auto build = [&] {
            return engine.AddLimitClause(QStringLiteral("select a"), QStringLiteral("from t"),
                                         QStringLiteral("where b=1"), QString::fromLatin1(c.orderBy), c.from, c.count);
        };
        if (c.expected)
            EXPECT_EQ(build(), QString::fromLatin1(c.expected)) << c.from << " " << c.count;
        else {
            try {
                build();
                // Unlike FAIL this does not return, so the remaining cases still run.
                ADD_FAILURE() << "no error for " << c.from << " " << c.count;
            } catch (const EQelError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("Cannot add limit clause without order by clause."));
            }
        }
    }
}

TEST(QelDBEngineType, CommandTextAndDates)
{
    TQelDBEngineType engine;
    // The macro names are found in any mix of case, and the text around them is left alone.
    EXPECT_EQ(engine.ExpandCommandText(QStringLiteral("select %db.current_date% %DB.FROM_DUAL% a %Db.Concat% b")),
              QStringLiteral("select current_date FROM DUAL a || b"));
    // A date without a time part is written as the date alone. Otherwise the milliseconds follow,
    // padded to three digits: 42 becomes .042.
    EXPECT_EQ(engine.FormatDateTime(EncodeDate(2024, 2, 9)), QStringLiteral("2024-02-09"));
    EXPECT_EQ(engine.FormatDateTime(EncodeDateTime(2024, 2, 9, 7, 5, 3, 42)), QStringLiteral("2024-02-09 07:05:03.042"));
}

TEST(QelDBSchemaInfo, LookupsAndForeignKeys)
{
    // The model is built by hand, without a database, so the lookups are tested apart from any
    // fetching.
    TQelDBSchemaInfo schema;
    auto* orders = new TQelDBTableInfo;
    orders->SetName(QStringLiteral("ORDERS"));
    auto* nodes = new TQelDBTableInfo;
    nodes->SetName(QStringLiteral("NODES"));
    // AddTable returns the index of the new table, counted from 0.
    EXPECT_EQ(schema.AddTable(orders), 0);
    EXPECT_EQ(schema.AddTable(nodes), 1);
    for (const char* name : {"ID", "CUSTOMER", "BRANCH"}) {
        auto* column = new TQelDBColumnInfo;
        column->SetName(QString::fromLatin1(name));
        // Only BRANCH is required; the IsRequired checks on the keys below rest on this.
        column->SetIsRequired(std::string(name) == "BRANCH");
        orders->AddColumn(column);
    }
    // ColumnNames gives access to the list itself, so streaming into it changes the key.
    orders->PrimaryKey()->ColumnNames() << QStringLiteral("ID");
    auto* composite = new TQelDBForeignKeyInfo;
    composite->SetName(QStringLiteral("FK_ORDERS_CUSTOMER"));
    composite->ColumnNames() << QStringLiteral("CUSTOMER") << QStringLiteral("BRANCH");
    composite->ForeignColumnNames() << QStringLiteral("ID") << QStringLiteral("BRANCH");
    composite->SetForeignTableName(QStringLiteral("CUSTOMERS"));
    orders->AddForeignKey(composite);

    auto* parent = new TQelDBColumnInfo;
    parent->SetName(QStringLiteral("PARENT"));
    nodes->AddColumn(parent);
    auto* self = new TQelDBForeignKeyInfo;
    self->SetName(QStringLiteral("FK_NODES_PARENT"));
    self->ColumnNames() << QStringLiteral("PARENT");
    // The key points back to its own table. Its foreign column names stay empty, which the lookups
    // used here do not mind.
    self->SetForeignTableName(QStringLiteral("NODES"));
    nodes->AddForeignKey(self);

    EXPECT_EQ(schema.FindTable(QStringLiteral("orders")), orders);
    EXPECT_EQ(schema.FindTable(QStringLiteral("none")), nullptr);
    EXPECT_EQ(schema.FindForeignKey(QString()), nullptr);
    EXPECT_EQ(schema.FindForeignKey(QStringLiteral("fk_nodes_parent")), self);
    // Adding the column also linked it to its table. Names are matched without regard to case.
    EXPECT_EQ(orders->FindColumn(QStringLiteral("customer"))->TableInfo(), orders);
    // A column holds no key flag of its own: the answer follows from the names listed in the
    // table's primary key, and likewise for foreign keys.
    EXPECT_TRUE(orders->FindColumn(QStringLiteral("id"))->IsKey());
    EXPECT_FALSE(orders->FindColumn(QStringLiteral("ID"))->IsForeignKey());
    EXPECT_TRUE(orders->FindColumn(QStringLiteral("BRANCH"))->IsForeignKey());
    // Required through BRANCH, although CUSTOMER may be null; the key on PARENT has no required
    // column.
    EXPECT_TRUE(composite->IsRequired());
    EXPECT_FALSE(self->IsRequired());
    EXPECT_EQ(composite->ColumnCount(), 2);
    // Two tables have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(schema.GetTables(2), EListError);

    // The list starts with an entry to show that results are added to it and nothing is cleared;
    // callers that want only the new keys must empty it first.
    QList<TQelDBForeignKeyInfo*> keys{composite};
    nodes->GetReferencingForeignKeys(&keys);
    EXPECT_EQ(keys, (QList<TQelDBForeignKeyInfo*>{composite, self}));
    keys.clear();
    // Matches the name of the foreign table only: CUSTOMERS itself was never added to this schema.
    orders->GetForeignKeysTo(QStringLiteral("customers"), &keys);
    EXPECT_EQ(keys, QList<TQelDBForeignKeyInfo*>{composite});

    auto* stray = new TQelDBForeignKeyInfo;
    // The table has no such column. IsRequired needs the column to answer, so it raises an
    // assertion instead of returning false.
    stray->ColumnNames() << QStringLiteral("MISSING");
    nodes->AddForeignKey(stray);
    EXPECT_THROW(stray->IsRequired(), EAssertionFailed);
}

namespace {

// Counts the fetches and puts the count in the table name, T1, T2 and so on, so the content shows
// which fetch it came from.
class TCountingInfo : public TQelDBInfo
{
public:
    int Fetches = 0;

protected:
    void InternalFetchInfo(TQelDBSchemaInfo* ASchemaInfo) override
    {
        ++Fetches;
        auto* table = new TQelDBTableInfo;
        table->SetName(QStringLiteral("T") + QString::number(Fetches));
        ASchemaInfo->AddTable(table);
    }
};

} // namespace

TEST(QelDBInfo, FetchesOnceUntilInvalidated)
{
    TCountingInfo info;
    EXPECT_FALSE(info.ViewsAsTables());
    EXPECT_EQ(info.Schema()->TableCount(), 1);
    // The second request is answered from what the first one fetched, which is why the counter
    // stays at 1.
    EXPECT_EQ(info.Schema()->TableCount(), 1);
    EXPECT_EQ(info.Fetches, 1);
    info.InvalidateInfo();
    TQelDBSchemaInfo* schema = info.Schema();
    EXPECT_EQ(info.Fetches, 2);
    // Still one table: the second fetch replaced the first result and did not add to it. An
    // ASSERT, because the next line reads index 0.
    ASSERT_EQ(schema->TableCount(), 1);
    EXPECT_EQ(schema->GetTables(0)->Name(), QStringLiteral("T2"));
}
