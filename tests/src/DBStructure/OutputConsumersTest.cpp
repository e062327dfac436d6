// The scripts the database manager writes, run by Firebird's own isql on an
// empty database: every statement is accepted, and the catalog they give is
// the one the direct create gives.

#include "DbManagerDictSupport.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

class OutputConsumers : public DbManagerDictFixture
{
protected:
    void SetUp() override
    {
        DbManagerDictFixture::SetUp();
        FIsql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
        ASSERT_FALSE(FIsql.isEmpty()) << "isql-fb is not installed: scripts/install-deps installs firebird3.0-utils";
    }
    // Runs isql on the database with `arguments`; its output, errors included.
    QString Isql(const QString& database, const QStringList& arguments, int* exitCode = nullptr)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(FIsql, QStringList{QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA")} +
                           arguments + QStringList{database});
        EXPECT_TRUE(p.waitForFinished(-1));
        if (exitCode)
            *exitCode = p.exitCode();
        return QString::fromUtf8(p.readAll());
    }
    // The database's definitions as isql extracts them, without the lines
    // that name the file.
    QString Extract(const QString& database)
    {
        QStringList lines = Isql(database, {QStringLiteral("-x")}).split(u'\n');
        lines.removeIf([](const QString& line) {
            return line.startsWith(QLatin1String("/* CREATE DATABASE")) ||
                   line.startsWith(QLatin1String("CREATE DATABASE")) || line.contains(QLatin1String("Extract Database"));
        });
        return lines.join(u'\n');
    }
    QString FIsql;
};

TEST_F(OutputConsumers, TheSampleCreateScriptRunsInIsqlToTheCatalogOfTheDirectCreate)
{
    CopySample(QStringLiteral("Orders"));
    OpenDictionary();
    // The script of the script-only mode, written against the empty database.
    Open(QStringLiteral("OTHER"));
    EXPECT_TRUE(Create(false));
    const QString script = Script();
    ASSERT_FALSE(script.isEmpty());
    FManager.reset();
    // The direct create, on a database of its own.
    Open(QStringLiteral("TEST"));
    EXPECT_TRUE(Create(true));
    FManager.reset();

    const QString scriptFile = FTemp.filePath(QStringLiteral("create.sql"));
    QFile file(scriptFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(script.toUtf8());
    file.close();
    const QString scripted = FTemp.filePath(QStringLiteral("o.fdb"));
    int exitCode = -1;
    const QString output = Isql(scripted, {QStringLiteral("-i"), scriptFile}, &exitCode);
    EXPECT_FALSE(output.contains(QLatin1String("Statement failed"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QLatin1String("SQLSTATE"))) << output.toStdString();
    EXPECT_EQ(exitCode, 0) << output.toStdString();

    const QString direct = Extract(FTemp.filePath(QStringLiteral("t.fdb")));
    EXPECT_TRUE(direct.contains(QLatin1String("CREATE TABLE ORDERS"))) << direct.toStdString();
    EXPECT_EQ(Extract(scripted).toStdString(), direct.toStdString());
}

} // namespace
