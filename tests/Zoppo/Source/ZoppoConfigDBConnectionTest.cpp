// Database connections made from the configuration, on embedded Firebird.
#include "ZoppoConfig.h"

#include "QelDB.h"
#include "QelFDDB.h"

#include "FDConnection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The document written by SetUp has one entry that works and three that fail in different ways:
// Other names an adapter type that is not registered, Bare has no Connection node, and Refused
// fails when it is opened.
class ZoppoConfigDBConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        savedHome = TZConfig::GetAppHomePath();
        TZConfig::SetAppHomePath(dir.path());
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Metadata"))));
        // The Database entry below holds this variable's name between percent signs, so it has to
        // be set before a connection is made. SetUp creates just the Metadata folder; the db
        // folder is left to the connection.
        qputenv("ZOPPO_TEST_DB_PATH", dir.filePath(QStringLiteral("db/main.fdb")).toLocal8Bit());
        QFile file(dir.filePath(QStringLiteral("Metadata/Config.yaml")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("DefaultDatabaseName: Main\n"
                   "Databases:\n"
                   "  Main: FD\n"
                   "    Connection:\n"
                   "      DriverID: FB\n"
                   "      Database: %ZOPPO_TEST_DB_PATH%\n"
                   "      User_Name: SYSDBA\n"
                   "      CreateDatabase: Yes\n"
                   "  Other: NOSUCH\n"
                   "    Connection:\n"
                   "      DriverID: FB\n"
                   "  Bare: FD\n"
                   "  Refused: FD\n"
                   "    Connection:\n"
                   "      DriverID: FB\n"
                   "      Database: /nonexistent-folder/x.fdb\n"
                   "      Password: pw-Secret-42\n");
    }
    void TearDown() override
    {
        // The instance goes first because it was built from this folder's document; the next
        // test's Instance() call then reads its own.
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(savedHome);
        qunsetenv("ZOPPO_TEST_DB_PATH");
    }
    QTemporaryDir dir;
    QString savedHome;
};

} // namespace

TEST_F(ZoppoConfigDBConnection, ConnectionsComeFromTheConfiguration)
{
    TZConfig* config = TZConfig::Instance();
    TQelDBConnection* main = config->DefaultDBConnection();
    ASSERT_NE(main, nullptr);
    // DefaultDatabaseName is Main, and asking for that name again gives the same object, not a
    // second connection.
    EXPECT_EQ(config->GetDBConnection(QStringLiteral("Main")), main);
    EXPECT_NE(dynamic_cast<TQelFDDBConnection*>(main), nullptr);
    main->ExecuteImmediate(QStringLiteral("create table T (ID integer)"));
    main->ExecuteImmediate(QStringLiteral("insert into T values (5)"));
    EXPECT_EQ(main->GetSingletonValue(QStringLiteral("select ID from T")).ToInteger(), 5);
    // the database file is where the environment variable says
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("db/main.fdb"))));
}

TEST_F(ZoppoConfigDBConnection, BadEntriesGiveClearErrors)
{
    TZConfig* config = TZConfig::Instance();
    struct Case
    {
        const char* database;
        const char* message; // a part of the error text
    } cases[] = {
        {"Other", "DB connection type \"NOSUCH\" for database \"Other\" not available"},
        // no entry: the default adapter, but no connection parameters
        {"Missing", "Missing/Connection"},
        {"Bare", "Bare/Connection"},
    };
    for (const Case& c : cases) {
        try {
            config->GetDBConnection(QString::fromLatin1(c.database));
            // ADD_FAILURE records the failure without leaving the test, so the remaining entries
            // are still tried.
            ADD_FAILURE() << "no error for " << c.database;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.message))) << e.Message().toStdString();
        }
    }
    // Getting this connection is expected to succeed, so the call stands outside the try block.
    // The error belongs to Open(), since the folder of the database does not exist.
    TQelDBConnection* refused = config->GetDBConnection(QStringLiteral("Refused"));
    try {
        refused->Open();
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The error may name the database, but the configured password must not show up in its
        // text.
        EXPECT_FALSE(e.Message().contains(QStringLiteral("pw-Secret-42"))) << e.Message().toStdString();
    }
}
