// A private Firebird server on a free loopback port, reached through the
// same client as the embedded engine.
#include "Exceptions.h"
#include "FDConnection.h"
#include "FDPhysFB.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The installed Firebird tree. The test only links to parts of it and keeps its own configuration
// elsewhere.
const QString kFirebirdRoot = QStringLiteral("/usr/lib/x86_64-linux-gnu/firebird/3.0");

// Binding to port 0 lets the system pick a free port, which getsockname then reads back. The
// socket is closed before returning so the server can bind that port; 0 means no port was found.
int freeLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

// Tells whether something listens by making a real connection and closing it at once.
bool portAccepts(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A failed ASSERT returns from the enclosing function only, which is why this helper has to be
// void. The file is flushed and closed when f goes out of scope.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
}

} // namespace

// Builds a private Firebird root, creates a security database with one user, starts the server on
// it, then creates and uses a database over TCP. The security database has to come first, since
// logins are checked against it.
TEST(DacServer, APrivateServerOnLoopbackThroughTheSameClient)
{
    if (!QFileInfo::exists(QStringLiteral(FIREBIRD_SERVER_BINARY)) || !QFileInfo::exists(QStringLiteral("/usr/bin/isql-fb")))
        GTEST_SKIP() << "the Firebird server or isql is not installed";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("fb"));
    ASSERT_TRUE(QDir().mkpath(root));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("lock"))));
    for (const char* entry : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf"})
        QFile::link(kFirebirdRoot + u'/' + QLatin1String(entry), root + u'/' + QLatin1String(entry));
    const int port = freeLoopbackPort();
    ASSERT_GT(port, 0);
    const QString security = dir.filePath(QStringLiteral("security.fdb"));
    // The server listens on loopback only, and both sides are limited to Srp, the same plugin that
    // creates the user below.
    writeText(root + QStringLiteral("/firebird.conf"),
              QStringLiteral("RemoteServicePort = %1\nRemoteBindAddress = 127.0.0.1\nSecurityDatabase = %2\n"
                             "AuthServer = Srp\nAuthClient = Srp\nUserManager = Srp\nWireCrypt = Enabled\n")
                  .arg(port)
                  .arg(security));
    // Opened through the alias sec, the security database is its own security database, so the
    // user created over that connection is stored in it.
    writeText(root + QStringLiteral("/databases.conf"),
              QStringLiteral("sec = %1\n{\n  SecurityDatabase = sec\n}\n").arg(security));
    // The changed variables go to the two child processes only; the test's own environment stays
    // as it was.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FIREBIRD"), root);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dir.filePath(QStringLiteral("lock")));

    // The security database, made embedded by a process of its own.
    QProcess isql;
    isql.setProcessEnvironment(env);
    isql.start(QStringLiteral("/usr/bin/isql-fb"), {QStringLiteral("-q")});
    ASSERT_TRUE(isql.waitForStarted());
    isql.write(QStringLiteral("CREATE DATABASE '%1' USER 'SYSDBA';\nCOMMIT;\nCONNECT 'sec' USER 'SYSDBA';\n"
                              "CREATE USER SYSDBA PASSWORD 'Srv-pw1' USING PLUGIN Srp;\nCOMMIT;\nQUIT;\n")
                   .arg(security)
                   .toUtf8());
    // Ends the script's input, so isql cannot sit waiting for more.
    isql.closeWriteChannel();
    ASSERT_TRUE(isql.waitForFinished(60000));
    ASSERT_EQ(isql.exitCode(), 0) << isql.readAllStandardError().toStdString() << isql.readAllStandardOutput().toStdString();

    QProcess server;
    server.setProcessEnvironment(env);
    server.start(QStringLiteral(FIREBIRD_SERVER_BINARY), {});
    ASSERT_TRUE(server.waitForStarted());
    // Taken while the server runs: processId returns 0 after it ends, and kill with 0 would signal
    // the test's whole process group.
    const qint64 pid = server.processId();
    // Stops the server however the test ends, including a failed ASSERT. Being declared after dir
    // and server, it is destroyed first, so the process is gone before its folder is removed.
    // SIGKILL follows only if 30 seconds of SIGTERM were not enough.
    struct Stop
    {
        QProcess& server;
        qint64 pid;
        ~Stop()
        {
            ::kill(pid_t(pid), SIGTERM);
            if (!server.waitForFinished(30000)) {
                ::kill(pid_t(pid), SIGKILL);
                server.waitForFinished(5000);
            }
        }
    } stop{server, pid};
    bool up = false;
    // Up to 600 tries with a 50 ms wait, about 30 seconds in all. The wait doubles as the check
    // for a server that has already quit.
    for (int i = 0; i < 600 && !up; ++i) {
        up = portAccepts(port);
        if (!up && server.waitForFinished(50))
            break; // the server ended instead of listening
    }
    ASSERT_TRUE(up) << server.readAllStandardError().toStdString();

    const QString database = dir.filePath(QStringLiteral("srv.fdb"));
    // The host and port in front of the path send the request through the server instead of the
    // embedded engine.
    FDFirebirdCreateDatabase(QStringLiteral("localhost/%1:%2").arg(port).arg(database), QStringLiteral("SYSDBA"),
                             QStringLiteral("Srv-pw1"));
    TFDConnection c;
    c.Params().AddStrings(QStringList{"DriverID=FB", "Server=localhost", QStringLiteral("Port=%1").arg(port),
                                      "Database=" + database, "User_Name=SYSDBA", "Password=Srv-pw1"});
    c.Open();
    c.ExecSQL(QStringLiteral("CREATE TABLE T (AMOUNT NUMERIC(18,4), NOTE BLOB SUB_TYPE 1)"));
    c.ExecSQL(QStringLiteral("INSERT INTO T VALUES (1234567890123.4567, 'Ωmega')"));
    const TFDResultSet rs = c.Execute(QStringLiteral("SELECT AMOUNT, NOTE FROM T"), {});
    ASSERT_EQ(rs.Rows.size(), 1u);
    EXPECT_EQ(rs.Rows[0][0].Value.ToString(), QStringLiteral("1234567890123.4567"));
    EXPECT_EQ(rs.Rows[0][1].Value.ToString(), QStringLiteral("Ωmega"));
    c.Close();

    // Only the password differs from the connection that just worked, so the error must come from
    // the login.
    TFDConnection wrong;
    wrong.Params().AddStrings(QStringList{"DriverID=FB", "Server=localhost", QStringLiteral("Port=%1").arg(port),
                                          "Database=" + database, "User_Name=SYSDBA", "Password=nope"});
    EXPECT_THROW(wrong.Open(), EDatabaseError);
}
