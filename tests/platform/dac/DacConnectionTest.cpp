/*
 * Tests the data access layer from its text parsers up to opening a connection. The parsers for
 * SQL markers, definition files and ODBC strings are called directly with tables of cases. The
 * manager and the connection work on files in temporary folders or on a local port where no server
 * is needed. Where an error is expected, most tests turn it into its message and compare the text,
 * as that is what users get to see.
 */
#include "DacTestSupport.h"
#include "Exceptions.h"
#include "FDDataSet.h"
#include "FDPhysODBC.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace {

// The fixed answer for a call that raises nothing keeps a missing error apart from an error with
// an empty message. Exceptions of other types pass through and fail the test.
QString messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("(no exception)");
}

// A failed ASSERT leaves only this helper, not the test that called it. The helper returns void
// because ASSERT needs that.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(DacParams, MarkersOutsideLiteralsAndCommentsBecomePlaceholders)
{
    struct Case
    {
        const char* sql;
        const char* text;
        QStringList names;
    } cases[] = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_2", "SELECT * FROM T WHERE A = ? AND B = ?", {"A", "b_2"}},
        {"SELECT ':X', \":Y\" FROM T -- :Z\nWHERE C = :C", "SELECT ':X', \":Y\" FROM T -- :Z\nWHERE C = ?", {"C"}},
        {"SELECT 'it''s :no' FROM T /* :Q */ WHERE D=:D", "SELECT 'it''s :no' FROM T /* :Q */ WHERE D=?", {"D"}},
        {"SELECT CAST(X AS TIME) FROM T WHERE Y = :Y1 OR Y = :Y1", "SELECT CAST(X AS TIME) FROM T WHERE Y = ? OR Y = ?", {"Y1", "Y1"}},
        {"SELECT a::int, '12:30' FROM T", "SELECT a::int, '12:30' FROM T", {}},
    };
    // Names holds one entry per placeholder, in order and spelled as in the statement, so :Y1 used
    // twice is listed twice. A line comment ends at the line break: :Z stays as it is, and :C on
    // the next line is replaced. The double colon of a cast and the colon in '12:30' are no
    // markers.
    for (const Case& c : cases) {
        const TFDParsedSQL parsed = FDParseSQLParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.Text, QString::fromUtf8(c.text)) << c.sql;
        EXPECT_EQ(parsed.Names, c.names) << c.sql;
    }
}

TEST(DacConnectionDefs, ReadsSectionsAsAliasesAndReportsBadLines)
{
    const auto defs = FDParseConnectionDefs(
        QStringLiteral("; comment\n[Orders]\nDriverID=FB\nDatabase = /x/y.fdb \n\n[MS]\nDriverID=MSSQL\n"), QStringLiteral("f.ini"));
    // The comment and the blank line leave no trace, and blanks around the equals sign and at the
    // end of the value are removed.
    ASSERT_EQ(defs.size(), 2);
    EXPECT_EQ(defs[0].first, QStringLiteral("Orders"));
    EXPECT_EQ(defs[0].second, (QStringList{"DriverID=FB", "Database=/x/y.fdb"}));
    EXPECT_EQ(defs[1].second, (QStringList{"DriverID=MSSQL"}));

    // The expected text is the file name with the line number, counted from 1. The cases are a
    // line without an equals sign, a parameter before any section, an unclosed bracket, an empty
    // parameter name and a blank section name.
    struct Bad
    {
        const char* text;
        const char* where;
    } bad[] = {
        {"[A]\nDriverID=FB\njunk line\n", "f.ini(3)"},
        {"DriverID=FB\n", "f.ini(1)"},
        {"[A\nx=1\n", "f.ini(1)"},
        {"[A]\n=value\n", "f.ini(2)"},
        {"[ ]\n", "f.ini(1)"},
    };
    for (const Bad& b : bad) {
        const QString m = messageOf([&] { FDParseConnectionDefs(QString::fromUtf8(b.text), QStringLiteral("f.ini")); });
        EXPECT_TRUE(m.startsWith(QString::fromUtf8(b.where))) << b.text << " -> " << m.toStdString();
    }
}

TEST(DacConnectionDefs, AFailedReloadKeepsTheDefinitionsLoadedBefore)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("FDconnections.ini"));
    writeFile(file, "[Orders]\nDriverID=FB\nDatabase=/tmp/a.fdb\n");
    TFDManager manager;
    manager.SetConnectionDefFileName(file);
    manager.LoadConnectionDefFile();
    // The bad line comes last, after a valid section and parameter, so a loader that replaced its
    // list while reading would already have lost the old Database value.
    writeFile(file, "[Orders]\nDriverID=FB\nbroken\n");
    const QString m = messageOf([&] { manager.LoadConnectionDefFile(); });
    EXPECT_TRUE(m.contains(file + QStringLiteral("(3)"))) << m.toStdString();
    TStringList params;
    // The alias is written Orders in the file and asked for as orders and ORDERS: lookups ignore
    // case.
    manager.GetConnectionDefParams(QStringLiteral("orders"), params);
    EXPECT_EQ(params.Values(QStringLiteral("Database")), QStringLiteral("/tmp/a.fdb"));
    EXPECT_TRUE(manager.IsConnectionDef(QStringLiteral("ORDERS")));
    EXPECT_FALSE(manager.IsConnectionDef(QStringLiteral("Other")));
    // Close drops the definitions, so the loop below starts from an empty manager.
    manager.Close();
    EXPECT_FALSE(manager.IsConnectionDef(QStringLiteral("Orders")));

    // Written by a Windows editor: Windows-1252, CR LF; or UTF-8 with a BOM.
    for (const QByteArray& bytes : {QByteArray("[Caff\xe8]\r\nDatabase=/d/caff\xe8.fdb\r\n"),
                                    QByteArray("\xef\xbb\xbf[Caff\xc3\xa8]\r\nDatabase=/d/caff\xc3\xa8.fdb\r\n")}) {
        // The byte E8 alone is è in Windows-1252, and C3 A8 after the byte order mark is the same
        // letter in UTF-8. Both files must therefore give the same alias and the same path.
        writeFile(file, bytes);
        manager.LoadConnectionDefFile();
        TStringList p;
        manager.GetConnectionDefParams(QStringLiteral("Caffè"), p);
        EXPECT_EQ(p.Values(QStringLiteral("Database")), QStringLiteral("/d/caffè.fdb"));
    }
}

TEST(DacConnection, TransactionsOnAClosedConnectionNameIt)
{
    TFDConnection c;
    c.SetName(QStringLiteral("conOrders"));
    // All three operations must fail in the same way, with the component's name in front, so that
    // a log shows which connection was meant.
    for (const auto& op : std::vector<std::function<void()>>{[&] { c.StartTransaction(); }, [&] { c.Commit(); },
                                                            [&] { c.Rollback(); }}) {
        const QString m = messageOf(op);
        EXPECT_EQ(m, QStringLiteral("conOrders: Cannot perform this operation on a closed connection"));
    }
}

TEST(DacConnection, DriversOfTheDialects)
{
    struct Case
    {
        const char* driver;
        const char* message; // empty: the driver exists here
    } cases[] = {
        {"NexusDB1", "Driver \"NexusDB1\" not available here"},
        {"SQLite", "Driver \"SQLite\" not supported"},
    };
    // The two messages differ on purpose in what they tell: the first driver name is recognised
    // but cannot be used here, the second is not known at all. Either way the connection stays
    // closed.
    for (const Case& k : cases) {
        TFDConnection c;
        c.SetDriverName(QString::fromUtf8(k.driver));
        EXPECT_EQ(messageOf([&] { c.Open(); }), QString::fromUtf8(k.message));
        EXPECT_FALSE(c.Connected());
    }
    // Driver names match without regard to case but only as a whole: ora is Oracle, while DB is
    // not taken as short for DB2.
    EXPECT_EQ(FDKindOfDriver(QStringLiteral("ora")), TFDRDBMSKind::mkOracle);
    EXPECT_EQ(FDKindOfDriver(QStringLiteral("DB")), TFDRDBMSKind::mkUnknown);
}

TEST(DacConnection, LoginEventSeesTheParametersAndItsAnswerIsKeptForReconnections)
{
    QTemporaryDir dir;
    TFDConnection c;
    c.Params().Add(QStringLiteral("DriverID=FB"));
    c.Params().Add(QStringLiteral("Database=") + dir.filePath(QStringLiteral("l.fdb")));
    // The database file does not exist yet, so the first Open has to create it.
    c.Params().Add(QStringLiteral("CreateDatabase=Yes"));
    int asked = 0;
    // The handler fills in user and password at login. The counter shows how often it was called.
    c.OnLogin = [&](TFDConnection*, TStrings& params) {
        ++asked;
        params.SetValues(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
        params.SetValues(QStringLiteral("Password"), QStringLiteral("secret"));
    };
    c.SetLoginPrompt(true);
    c.Open();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(c.Params().Values(QStringLiteral("Password")).isEmpty()); // the answer is not written back
    c.Close();
    // With the prompt off and no password in Params, the second Open can succeed only with the
    // answer kept from the first login. The counter staying at 1 proves that the handler was not
    // asked again.
    c.SetLoginPrompt(false);
    c.Open();
    EXPECT_EQ(asked, 1);
    c.Close();

    c.SetLoginPrompt(true);
    // Cancelling the login must reach the caller as the same EAbort and not as a connection error,
    // and must leave the connection closed.
    c.OnLogin = [](TFDConnection*, TStrings&) { throw EAbort(QStringLiteral("cancelled")); };
    EXPECT_THROW(c.Open(), EAbort);
    EXPECT_FALSE(c.Connected());
}

// ---------------------------------------------------------------------------
// ODBC, without a server.

TEST(DacODBC, ConnectionStringsBraceEveryValue)
{
    struct Case
    {
        const char* driver;
        QStringList params;
        const char* expected;
    } cases[] = {
        {"MSSQL", {"Server=db1", "Database=Orders", "User_Name=sa", "Password=p;w}d"},
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER={db1};DATABASE={Orders};UID={sa};PWD={p;w}}d};"},
        {"MSSQL", {"Server=db1", "Port=1433", "ODBCDriver=FreeTDS", "ODBCAdvanced=TrustServerCertificate=yes"},
         "DRIVER={FreeTDS};SERVER={db1,1433};TrustServerCertificate=yes"},
        {"MSSQL", {"Server=db1", "User_Name=sa", "Password=x", "OSAuthent=yes"},
         "DRIVER={ODBC Driver 18 for SQL Server};SERVER={db1};Trusted_Connection={Yes};"},
        {"Ora", {"Database=ORCL", "User_Name=scott", "OSAuthent=Yes"}, "DRIVER={Oracle 21 ODBC driver};DBQ={ORCL};UID={scott};"},
        {"DB2", {"Database=SAMPLE", "Server=h", "Port=50000"},
         "DRIVER={IBM DB2 ODBC DRIVER};DATABASE={SAMPLE};HOSTNAME={h};PORT={50000};PROTOCOL={TCPIP};"},
    };
    // A closing brace inside a value is doubled, so p;w}d becomes {p;w}}d}. The port joins the
    // server after a comma for MSSQL but is an attribute of its own for DB2. OSAuthent replaces
    // user and password for MSSQL, whereas the Oracle case keeps its UID. ODBCAdvanced is appended
    // as written, without braces.
    for (const Case& k : cases) {
        TStringList params;
        params.AddStrings(k.params);
        const QString text = FDBuildODBCConnectionString(QString::fromUtf8(k.driver), params);
        EXPECT_EQ(text, QString::fromUtf8(k.expected));
    }
    // The way back: a semicolon inside braces does not end the value, and a doubled brace becomes
    // one again. Values without braces are accepted as well, and the attributes keep their order.
    const auto attrs = FDParseODBCConnectionString(
        QStringLiteral("DRIVER={ODBC Driver 18 for SQL Server};PWD={p;w}}d};X=plain"));
    ASSERT_EQ(attrs.size(), 3);
    EXPECT_EQ(attrs[1].second, QStringLiteral("p;w}d"));
    EXPECT_EQ(attrs[2].second, QStringLiteral("plain"));
}

TEST(DacODBC, AClosedPortFailsWithTheDriversMessageAndNoPassword)
{
    ASSERT_TRUE(QSqlDatabase::isDriverAvailable(QStringLiteral("QODBC")));
    const QString freeTds = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    // The driver is a system library that may not be installed, so its absence skips the test. A
    // missing Qt plugin, checked above, fails it.
    if (!QFileInfo::exists(freeTds))
        GTEST_SKIP() << "FreeTDS (tdsodbc) is not installed";
    TFDConnection c;
    // The password contains a semicolon and a closing brace, the two characters that could make a
    // simple search for its end stop too early.
    c.Params().AddStrings(QStringList{"DriverID=MSSQL", "Server=127.0.0.1", "Port=1", "Database=Orders",
                                      "User_Name=sa", "Password=Top;Secret}1", "ODBCDriver=" + freeTds});
    const QString m = messageOf([&] { c.Open(); });
    EXPECT_FALSE(m.isEmpty());
    EXPECT_NE(m, QStringLiteral("(no exception)"));
    EXPECT_FALSE(m.contains(QStringLiteral("Top;Secret"))) << m.toStdString();
    // Catches a message from which only the part up to the semicolon was removed: the rest,
    // Secret}1, would pass the check before this one.
    EXPECT_FALSE(m.contains(QStringLiteral("Secret}"))) << m.toStdString();
    EXPECT_FALSE(c.Connected());
}
