// The database layer on embedded Firebird in a temporary folder.
#include "QelFDDB.h"
#include "QelLogger.h"
#include "QelSQL.h"
#include "QelTypes.h"

#include "DataSet.h"
#include "Exceptions.h"
#include "FDConnection.h"
#include "Fields.h"
#include "Params.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Collects the context text of the notifications it gets, in order, so a test can compare the
// whole list. It lives on the test's stack and has to be detached before it goes out of scope.
class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    QStringList Texts;
    void UpdateObserver(IQelSubject*, const QString& AContext) override { Texts << AContext; }
};

// Gives each test a database of its own. SetUp only fills in the connection parameters; the
// connection is opened later, by the test itself or by the first statement it runs.
class QelFDDB : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // An empty id asks for the default adapter. The static_cast relies on that default being
        // the FD one; another default adapter would make it invalid.
        connection.reset(static_cast<TQelFDDBConnection*>(DBAdapterRegistry()->GetDBAdapter(QString())->CreateDBConnection()));
        TFDConnection* fd = connection->FDConnection();
        fd->Params().Add(QStringLiteral("DriverID=FB"));
        // Nothing here makes the db subfolder, so opening the connection has to bring about both
        // the folder and the file.
        fd->Params().Add(QStringLiteral("Database=") + dir.filePath(QStringLiteral("db/test.fdb")));
        fd->Params().Add(QStringLiteral("User_Name=SYSDBA"));
        fd->Params().Add(QStringLiteral("CreateDatabase=Yes"));
    }
    // The table name is pasted into the statement unquoted, so pass plain names only.
    int Count(const QString& ATable)
    {
        return connection->GetSingletonValue(QStringLiteral("select count(*) from ") + ATable).ToInteger();
    }
    // Members are destroyed in reverse order: the connection goes first and lets go of the
    // database file before the folder is removed. Keep dir declared above connection.
    QTemporaryDir dir;
    std::unique_ptr<TQelFDDBConnection> connection;
};

} // namespace

TEST_F(QelFDDB, DefaultAdapterOpensAndLogsAtLevelFour)
{
    EXPECT_NE(dynamic_cast<TQelFDDBAdapter*>(DBAdapterRegistry()->GetDBAdapter(QStringLiteral("FD"))), nullptr);
    TQelLogger* logger = GlobalLogger();
    Recorder recorder;
    // The logger is global, so its level is kept here and put back below for the tests that
    // follow.
    const int level = logger->LogLevel();
    logger->SetLogLevel(4);
    logger->AttachObserver(&recorder);
    connection->Open();
    EXPECT_TRUE(connection->IsOpen());
    EXPECT_EQ(connection->GetConnection(), connection->FDConnection());
    connection->Close();
    // The logger holds a pointer to the local recorder, so this must come before the recorder is
    // destroyed.
    logger->DetachObserver(&recorder);
    logger->SetLogLevel(level);
    EXPECT_EQ(recorder.Texts,
              QStringList({QStringLiteral("Opening DB connection."), QStringLiteral("Closing DB connection.")}));
}

TEST_F(QelFDDB, RefusedConnectionDoesNotShowThePassword)
{
    // This connection lacks CreateDatabase and points into a folder that does not exist, so
    // opening it has to fail.
    TQelFDDBConnection refused;
    refused.FDConnection()->Params().Add(QStringLiteral("DriverID=FB"));
    refused.FDConnection()->Params().Add(QStringLiteral("Database=") + dir.filePath(QStringLiteral("none/x.fdb")));
    refused.FDConnection()->Params().Add(QStringLiteral("Password=s3cr3t-Pw"));
    try {
        refused.Open();
        // FAIL records a failure and returns from the test; it throws nothing, so the handler
        // below does not see it.
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message is streamed out only when the check fails.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("s3cr3t-Pw"))) << e.Message().toStdString();
    }
}

TEST_F(QelFDDB, NestedTransactionsOnTheEngine)
{
    connection->ExecuteImmediate(QStringLiteral("create table T (ID integer not null primary key)"));
    struct Case
    {
        const char* name;
        const char* steps; // s start, c commit, r rollback, i insert
        int rows;          // rows in T afterwards
        bool raises;
    } cases[] = {
        {"commit", "siic", 2, false},
        {"nested commit", "sisicc", 2, false},
        {"outer rollback", "sisicr", 0, false},
        {"inner rollback rolls back the whole", "sisirc", 0, true},
    };
    // The cases share one connection and one table, so a transaction left open by one case would
    // spoil the next; the IsInTransaction check guards against that.
    for (const Case& c : cases) {
        connection->ExecuteImmediate(QStringLiteral("delete from T"));
        // Numbers can start again at 1 because the table was just emptied; within a case they must
        // differ, as ID is the primary key.
        int id = 0;
        // Stays true once set: an error at any step of the case counts.
        bool raised = false;
        // Trace of "sisirc": start, insert 1, nested start, insert 2, inner rollback, then a
        // commit that raises. The insert made before the nested start is lost too, which leaves 0
        // rows. In "sisicr" both inserts go as well, since the inner commit makes nothing final
        // while the outer level is open.
        for (const char* p = c.steps; *p; ++p) {
            try {
                switch (*p) {
                case 's': connection->StartTransaction(); break;
                case 'c': connection->CommitTransaction(); break;
                case 'r': connection->RollbackTransaction(); break;
                default: connection->ExecuteImmediate(QStringLiteral("insert into T values (%1)").arg(++id));
                }
            } catch (const EQelError&) {
                raised = true;
            }
        }
        EXPECT_EQ(raised, c.raises) << c.name;
        EXPECT_FALSE(connection->IsInTransaction()) << c.name;
        EXPECT_EQ(Count(QStringLiteral("T")), c.rows) << c.name;
    }
}

TEST_F(QelFDDB, PagingRunsOnTheEngine)
{
    connection->ExecuteImmediate(QStringLiteral("create table P (ID integer not null primary key)"));
    // One command object serves all 40 inserts; only the parameter value changes between runs.
    std::unique_ptr<TQelDBCommand> insert(connection->CreateDBCommand());
    insert->SetCommandText(QStringLiteral("insert into P values (:ID)"));
    for (int i = 1; i <= 40; ++i) {
        insert->Params()->ParamByName(QStringLiteral("ID"))->SetValue(Variant(i));
        // Execute returns the number of rows affected, here one per insert.
        EXPECT_EQ(insert->Execute(), 1);
    }
    struct Case
    {
        // from is the number of rows to skip and count the number to take, with 0 meaning no
        // limit. IDs run from 1 to 40, so {20, 10} gives 21 to 30, {35, 0} gives 36 to 40, and
        // {38, 10} finds only 39 and 40.
        int from, count;
        int first, rows;
    } cases[] = {{20, 10, 21, 10}, {35, 0, 36, 5}, {0, 0, 1, 40}, {38, 10, 39, 2}};
    TQelDBEngineType* engine = connection->DBEngineType();
    for (const Case& c : cases) {
        std::unique_ptr<TQelDBQuery> query(connection->CreateDBQuery());
        // The statement is handed over in pieces so that the engine type can put its limit text in
        // the right place; the null QString is the missing where clause.
        query->SetCommandText(engine->AddLimitClause(QStringLiteral("select ID"), QStringLiteral("from P"), QString(),
                                                     QStringLiteral("order by ID"), c.from, c.count));
        query->Open();
        QList<int> ids;
        for (TDataSet* ds = query->DataSet(); !ds->Eof(); ds->Next())
            ids << ds->Fields()[0]->AsInteger();
        query->Close();
        // This is an ASSERT because first() may not be called on an empty list.
        ASSERT_EQ(ids.size(), c.rows) << c.from << " " << c.count;
        EXPECT_EQ(ids.first(), c.first);
    }
    // a command with nothing to run sends nothing
    std::unique_ptr<TQelDBCommand> empty(connection->CreateDBCommand());
    EXPECT_EQ(empty->Execute(), 0);
}

TEST_F(QelFDDB, SequencesAndLastValues)
{
    connection->ExecuteImmediate(QStringLiteral("create sequence GEN_T"));
    EXPECT_EQ(connection->FetchSequenceGeneratorValue(QStringLiteral("GEN_T")), 1);
    // The lower-case name reaches the same sequence: it continues with 2 instead of failing or
    // starting at 1.
    EXPECT_EQ(connection->FetchSequenceGeneratorValue(QStringLiteral("gen_t")), 2);
    // None of these is a bare identifier: empty, followed by more SQL, starting with a digit,
    // holding a blank, or quoted.
    for (const char* bad : {"", "GEN_T, 1) from rdb$database union select 1", "1GEN", "GEN T", "\"GEN_T\""})
        EXPECT_THROW(connection->FetchSequenceGeneratorValue(QString::fromUtf8(bad)), EQelError) << bad;
    EXPECT_THROW(connection->GetLastAutoincValue(QStringLiteral("T")), EQelError);
}

TEST_F(QelFDDB, ClauseRoutineResultsPrepare)
{
    connection->ExecuteImmediate(QStringLiteral("create table C (A integer, B varchar(20))"));
    // The statements are chosen to mislead a plain search for keywords: a tab or a closing bracket
    // right before where, keywords inside a string literal, a where that belongs to a subquery,
    // and a union with a condition in only one half.
    const char* statements[] = {
        "select * from C",
        "select * from C where A = 1 order by B",
        "select A from C where A = 1 union select A from C group by A",
        "select * from C\twhere A = 1",
        "select * from (select A from C)where A = 1",
        "select * from C where B = 'where x order by y' order by A",
        "select * from C where A in (select A from C where B = 'x') order by A",
    };
    for (const char* sql : statements) {
        // Two rewrites are tried per statement: one adds a condition, the other replaces the where
        // clause with nothing.
        for (const QString& text : {AppendWhereCondition(QString::fromUtf8(sql), QStringLiteral("A > 0"), QStringLiteral("and")),
                                    ReplaceWhereClause(QString::fromUtf8(sql), QString())}) {
            std::unique_ptr<TQelDBQuery> query(connection->CreateDBQuery());
            query->SetCommandText(text);
            // Preparing makes the engine parse the text without running it. This proves that the
            // statement is valid, not that the condition landed where it gives the right rows.
            EXPECT_NO_THROW(query->SetPrepared(true)) << text.toStdString();
        }
    }
}

TEST_F(QelFDDB, SchemaInformation)
{
    // Order matters: ORDERS refers to CUSTOMERS and the view reads ORDERS, so what is referred to
    // is created first.
    for (const char* sql : {
             "create table CUSTOMERS (ID integer not null, BRANCH integer not null, NAME varchar(40), "
             "constraint PK_CUSTOMERS primary key (ID, BRANCH))",
             "create table ORDERS (ID integer not null primary key, CUSTOMER integer, BRANCH integer not null, "
             "AMOUNT numeric(18,4), "
             "constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER, BRANCH) references CUSTOMERS (ID, BRANCH))",
             "create table NODES (ID integer not null primary key, PARENT integer, "
             "constraint FK_NODES_PARENT foreign key (PARENT) references NODES (ID))",
             "create view V_ORDERS as select ID from ORDERS",
         })
        connection->ExecuteImmediate(QString::fromUtf8(sql));
    std::unique_ptr<TQelDBInfo> info(connection->CreateDBInfo());
    TQelDBSchemaInfo* schema = info->Schema();
    // The view is not counted, and the next check does not find it, until SetViewsAsTables is
    // turned on below.
    EXPECT_EQ(schema->TableCount(), 3);
    EXPECT_EQ(schema->FindTable(QStringLiteral("v_orders")), nullptr);
    TQelDBTableInfo* orders = schema->FindTable(QStringLiteral("orders"));
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->ColumnCount(), 4);
    EXPECT_TRUE(orders->FindColumn(QStringLiteral("ID"))->IsKey());
    EXPECT_TRUE(orders->FindColumn(QStringLiteral("ID"))->IsRequired());
    EXPECT_FALSE(orders->FindColumn(QStringLiteral("CUSTOMER"))->IsRequired());
    // For numeric(18,4) Size is the total number of digits, 18, and Scale the digits after the
    // point, 4.
    EXPECT_EQ(orders->FindColumn(QStringLiteral("AMOUNT"))->Size(), 18);
    EXPECT_EQ(orders->FindColumn(QStringLiteral("AMOUNT"))->Scale(), 4);
    EXPECT_EQ(orders->FindColumn(QStringLiteral("AMOUNT"))->DataType()->GetTypeName(), QStringLiteral("Decimal"));
    EXPECT_EQ(orders->FindColumn(QStringLiteral("ID"))->DataType()->GetTypeName(), QStringLiteral("Integer"));
    TQelDBForeignKeyInfo* composite = schema->FindForeignKey(QStringLiteral("FK_ORDERS_CUSTOMER"));
    ASSERT_NE(composite, nullptr);
    // The two name lists pair up by position: CUSTOMER refers to ID, and BRANCH to BRANCH.
    EXPECT_EQ(composite->ColumnNames(), QStringList({QStringLiteral("CUSTOMER"), QStringLiteral("BRANCH")}));
    EXPECT_EQ(composite->ForeignColumnNames(), QStringList({QStringLiteral("ID"), QStringLiteral("BRANCH")}));
    EXPECT_EQ(composite->ForeignTableName(), QStringLiteral("CUSTOMERS"));
    // CUSTOMER may be null, but the not-null BRANCH is enough to make the whole key required.
    EXPECT_TRUE(composite->IsRequired());
    EXPECT_EQ(schema->FindTable(QStringLiteral("CUSTOMERS"))->PrimaryKey()->ColumnNames(),
              QStringList({QStringLiteral("ID"), QStringLiteral("BRANCH")}));
    TQelDBTableInfo* nodes = schema->FindTable(QStringLiteral("NODES"));
    QList<TQelDBForeignKeyInfo*> referencing;
    // NODES refers to itself, so its own key has to appear among the keys that refer to it.
    nodes->GetReferencingForeignKeys(&referencing);
    ASSERT_EQ(referencing.size(), 1);
    EXPECT_EQ(referencing.first()->Name(), QStringLiteral("FK_NODES_PARENT"));
    info->SetViewsAsTables(true);
    // The schema was already fetched without views; dropping it makes the next Schema() call read
    // it again under the new setting.
    info->InvalidateInfo();
    EXPECT_NE(info->Schema()->FindTable(QStringLiteral("V_ORDERS")), nullptr);
    // The three tables plus the view.
    EXPECT_EQ(info->Schema()->TableCount(), 4);
}
