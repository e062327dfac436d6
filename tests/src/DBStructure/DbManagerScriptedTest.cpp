/*
 * Tests the creation of a SQL Server table with no server, by replacing the factory that supplies
 * physical connections. The substitute connection reports itself as MSSQL, answers each SELECT
 * with an empty cursor, so the table appears not to exist, and records other statements in a list
 * of the fixture. The test then compares that list with the script the manager wrote.
 */
#include "DbManagerSupport.h"

#include "FDPhys.h"

namespace {

// A SQL Server without tables: catalog reads answer no rows and every
// other statement is recorded.
class EmptyServer final : public TFDPhysConnection
{
public:
    // The list is borrowed, not owned, and has to outlive the connection.
    explicit EmptyServer(QStringList* log) : FLog(log) {}
    void Open() override {}
    void Close() override {}
    bool InTransaction() const override { return FTx; }
    void StartTransaction(TFDTxIsolation) override { FTx = true; }
    void Commit() override { FTx = false; }
    void Rollback() override { FTx = false; }
    TFDRDBMSKind Kind() const override { return TFDRDBMSKind::mkMSSQL; }
    TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>&) override
    {
        TFDResultSet rs;
        // The reply has no rows but still describes its columns, so a reader can look them up by
        // name. The match is on the exact start of the text: a query in lower case or with a
        // leading blank would be recorded as a statement.
        if (sql.startsWith(u"SELECT")) {
            rs.HasCursor = true;
            for (const char* name : {"SCHEMA_NAME", "TABLE_NAME", "TABLE_TYPE", "COLUMN_NAME", "INDEX_NAME"}) {
                TFDColumnDesc d;
                d.Name = QString::fromLatin1(name);
                d.DataType = TFieldType::ftString;
                d.Size = 100;
                rs.Columns.append(d);
            }
            return rs;
        }
        *FLog << sql;
        return rs;
    }

private:
    QStringList* FLog;
    bool FTx = false;
};

} // namespace

class DbManagerScripted : public DbManagerFixture
{
protected:
    void SetUp() override
    {
        // The base SetUp is not called, since it would open the Firebird alias. The factory has to
        // be in place before OpenDB asks for a connection.
        ASSERT_TRUE(FDir.isValid());
        WriteIni(QStringLiteral("[SQL]\nDriverID=MSSQL\nServer=nowhere\nDatabase=db\nUser_Name=u\n"));
        FDSetPhysFactory([this](const QString&, const TStrings&) { return std::make_unique<EmptyServer>(&FExecuted); });
        FManager = std::make_unique<TTestDbManager>();
        FManager->SetDictionaryParams(FDir.path() + u'/', QStringLiteral("FDconnections.ini"), nullptr);
        bool xml = false, alter = false;
        QString company;
        FManager->OpenDB(QStringLiteral("SQL"), xml, alter, company);
    }
    void TearDown() override
    {
        // The manager goes first, while the list its connection writes to still exists. The
        // factory is shared by the whole process, so it is then reset for the tests that follow.
        FManager.reset();
        FDSetPhysFactory({});
    }
    QStringList FExecuted;
};

// A new SQL Server table takes its defaults as named constraints, and every
// statement executed is the statement scripted, in the same order.
TEST_F(DbManagerScripted, NewSqlServerTableGetsItsDefaultConstraints)
{
    TTestTable t;
    t.Fields = {TTestTable::Field{"ID", TFieldType::ftInteger, 0, true},
                TTestTable::Field{"CODE", TFieldType::ftString, 10, true, "X"},
                TTestTable::Field{"QTY", TFieldType::ftInteger, 0, false, "1"},
                TTestTable::Field{"COPIED", TFieldType::ftInteger, 0, false, "=0"}};
    t.Indexes = {{"PK_ITEMS", "ID", {TIndexOption::ixPrimary, TIndexOption::ixUnique}}};
    FManager->Tables[QStringLiteral("ITEMS")] = t;
    // Drops whatever opening the database executed, so that the list begins with the statements of
    // this table.
    FExecuted.clear();
    FManager->CreateOrUpdateTable(TUpgradeMode::umAlterTable, "ITEMS", "ITEMS", QString(), false, false, false, true, {});
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    QStringList scripted;
    // Each statement takes three script entries: its text, GO, and one that is skipped here.
    // Statements therefore sit at 0, 3, 6 and so on.
    for (int i = 0; i < FManager->SQLScript().Count(); i += 3) {
        scripted << FManager->SQLScript().Strings(i);
        EXPECT_EQ(FManager->SQLScript().Strings(i + 1), QStringLiteral("GO"));
    }
    EXPECT_EQ(FExecuted.join(u'\n').toStdString(), scripted.join(u'\n').toStdString());
    CompareWithExpected(QStringLiteral("create-items-MSSQL.sql"), Script());
}
