/*
 * Checks the parts of the manager that need no dictionary: reading an alias from the
 * connection-definition file, expanding the folder macro in its database path, counting log lines
 * and creating a manager through a class reference. The alias tests write the ini text first,
 * build a manager after it, and then look at what InitDBParams left in its reference arguments or
 * in the connection's parameters. The log tests work on the manager held by the fixture. The
 * class-reference test stands outside the fixture; it changes a setting shared by the whole
 * process and puts it back to null at its end.
 */
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"

namespace {

// One row of the table: the lines added under [TEST] and the two flags they must lead to. Extra is
// also printed when a check fails, so the failure names its row.
struct ParamsCase
{
    const char* Extra;
    bool BlobXML;
    bool UseAlter;
};

} // namespace

using DbManagerParams = DbManagerFixture;

TEST_F(DbManagerParams, AliasKeysGiveTheUpgradeModeAndBlobFormat)
{
    // The rows without UseAlterTable or BlobStreamFormat fix the defaults, which are true for both
    // flags. The mixed-case rows fix that values are compared without regard to case.
    const ParamsCase cases[] = {
        {"", true, true},
        {"UseAlterTable=No\n", true, false},
        {"UseAlterTable=nO\n", true, false},
        {"UseAlterTable=Yes\n", true, true},
        {"BlobStreamFormat=sfXML\n", true, true},
        {"BlobStreamFormat=SFxml\n", true, true},
        {"BlobStreamFormat=sfBinary\n", false, true},
        {"ActiveCompany=ACME\n", true, true},
    };
    for (const ParamsCase& c : cases) {
        WriteIni(QStringLiteral("[TEST]\nDriverID=FB\nDatabase=x.fdb\n") + QString::fromUtf8(c.Extra));
        auto m = NewManager(false);
        // Each argument starts with a value the call has to change: with "UseAlterTable=No" alter
        // starts as true and must come back false. A call that left an argument untouched would
        // fail here.
        bool xml = !c.BlobXML, alter = !c.UseAlter;
        QString company = QStringLiteral("old");
        m->InitDBParams(QStringLiteral("TEST"), xml, alter, company);
        EXPECT_EQ(xml, c.BlobXML) << c.Extra;
        EXPECT_EQ(alter, c.UseAlter) << c.Extra;
        // Without an ActiveCompany line the "old" text must be replaced by an empty string, not
        // kept.
        EXPECT_EQ(company, QString::fromUtf8(c.Extra).contains(u"ACME") ? QStringLiteral("ACME") : QString()) << c.Extra;
        EXPECT_EQ(m->DbConnectionName(), QStringLiteral("TEST"));
    }
}

TEST_F(DbManagerParams, DictionaryPathMacroIsExpandedExceptForOracleSpelledExactly)
{
    // The macro's own case does not matter, but the driver's does: "ora" gets an expanded path and
    // "Ora" does not.
    struct Case
    {
        const char* Driver;
        const char* Database;
        bool Expanded;
    } cases[] = {
        {"FB", "{DictionaryPath}..\\db.fdb", true},
        {"ora", "{DICTIONARYPATH}..\\db.fdb", true},
        {"Ora", "{DictionaryPath}..\\db.fdb", false},
    };
    for (const Case& c : cases) {
        WriteIni(QStringLiteral("[TEST]\nDriverID=%1\nDatabase=%2\n").arg(QString::fromUtf8(c.Driver), QString::fromUtf8(c.Database)));
        auto m = NewManager(false);
        bool xml = false, alter = false;
        QString company;
        m->InitDBParams(QStringLiteral("TEST"), xml, alter, company);
        // InitDBParams has no argument for the path, so it is read from the connection's
        // parameters.
        const QString database = m->SQLMetaData->Params().Values(QStringLiteral("Database"));
        if (c.Expanded) {
            EXPECT_FALSE(database.contains(u'{')) << database.toStdString();
            EXPECT_TRUE(database.endsWith(u"db.fdb")) << database.toStdString();
            // "..\\db.fdb" lies in the parent folder's "db.fdb".
            EXPECT_EQ(QDir::cleanPath(database).toStdString(), QDir::cleanPath(QFileInfo(FDir.path()).absolutePath() + QStringLiteral("/db.fdb")).toStdString());
        } else {
            // For "Ora" the Database parameter stays empty: neither the text with its macro nor an
            // expanded path is passed on.
            EXPECT_TRUE(database.isEmpty()) << database.toStdString();
        }
    }
}

TEST_F(DbManagerParams, MissingAliasNamesTheAliasAndTheFile)
{
    auto m = NewManager(false);
    bool xml = false, alter = false;
    QString company;
    const QString message = ExceptionMessage([&] { m->OpenDB(QStringLiteral("NOPE"), xml, alter, company); });
    EXPECT_TRUE(message.contains(u"NOPE")) << message.toStdString();
    // The full path is expected and not just the file name, so the message tells which file was
    // searched.
    EXPECT_TRUE(message.contains(FDir.filePath(QStringLiteral("FDconnections.ini")))) << message.toStdString();
    EXPECT_FALSE(m->SQLMetaData->Connected());
}

TEST_F(DbManagerParams, ConnectionIniFileWithAFolderIsTakenAsItIs)
{
    auto m = std::make_unique<TTestDbManager>();
    const QString full = FDir.filePath(QStringLiteral("FDconnections.ini"));
    // The file name already has a folder, so "/elsewhere/" must play no part in the result.
    m->SetDictionaryParams(QStringLiteral("/elsewhere/"), full, nullptr);
    EXPECT_EQ(m->ConnectionIniFileName(), full);
    // A bare name is joined to the folder instead, and both calls end in the same path.
    m->SetDictionaryParams(FDir.path() + u'/', QStringLiteral("FDconnections.ini"), nullptr);
    EXPECT_EQ(m->ConnectionIniFileName(), full);
}

using DbManagerLog = DbManagerFixture;

TEST_F(DbManagerLog, ErrorAndWarningLinesCarryTheirPrefixAndAreCounted)
{
    FManager->AppendMsg(QStringLiteral("plain"));
    FManager->AppendErrorFmt(QStringLiteral("table %s"), {QStringLiteral("T1")});
    FManager->AppendWarning(QStringLiteral("careful"));
    FManager->AppendError(QStringLiteral("again"));
    EXPECT_EQ(FManager->Errors(), 2);
    EXPECT_EQ(FManager->Warnings(), 1);
    const QStringList lines = FManager->LogResult().Text().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // This check is fatal because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], DCVDbManagerFireDACMessages::ERROR_PREFIX() + QStringLiteral(": table T1"));
    EXPECT_EQ(lines[2], DCVDbManagerFireDACMessages::WARNING_PREFIX() + QStringLiteral(": careful"));
    FManager->AddScript(QStringLiteral("SELECT 1 FROM RDB$DATABASE"));
    // One statement takes three script lines: its text, the separator and an empty line. Other
    // tests count statements by this rule.
    EXPECT_EQ(FManager->SQLScript().Count(), 3);
    EXPECT_EQ(FManager->SQLScript().Strings(1), QStringLiteral(";"));
    EXPECT_EQ(FManager->SQLScript().Strings(2), QString());
    FManager->ClearResults();
    EXPECT_EQ(FManager->Errors(), 0);
    EXPECT_EQ(FManager->Warnings(), 0);
    EXPECT_EQ(FManager->LogResult().Count(), 0);
    EXPECT_EQ(FManager->SQLScript().Count(), 0);
}

TEST_F(DbManagerLog, ScriptSeparatorComesFromTheAliasOrTheDialect)
{
    WriteIni(QStringLiteral("[TEST]\nDriverID=FB\nDatabase=%1\nCreateDatabase=Yes\nSQLScriptSeparator=^\n")
                 .arg(FDir.filePath(QStringLiteral("u.fdb"))));
    auto m = NewManager();
    EXPECT_EQ(m->SQLScriptSeparator(), QStringLiteral("^"));
    // The fixture's manager existed before this ini file was written, so it still has the ";" used
    // when the alias names no separator.
    EXPECT_EQ(FManager->SQLScriptSeparator(), QStringLiteral(";"));
}

TEST(DbManagerClassRef, TheWorkbenchCreatesTheClassSet)
{
    // With no class set the factory has nothing to create and throws; it does not return null.
    SetDBManagerClass(nullptr);
    EXPECT_THROW(CreateDBManager(nullptr), EComponentError);
    SetDBManagerClass(&TdmCVDBManagerFireDAC::ClassInfo());
    // The caller owns the new manager, so it goes straight into a unique_ptr.
    std::unique_ptr<TdmCVDBManagerFireDAC> m(CreateDBManager(nullptr));
    ASSERT_TRUE(m);
    EXPECT_EQ(m->ClassName(), QStringLiteral("TdmCVDBManagerFireDAC"));
    // The base knows no dictionary.
    EXPECT_THROW(m->IsDictionaryView(QStringLiteral("V")), Exception);
    // Unlike the view question, the module question has an answer without a dictionary: the module
    // counts as active.
    EXPECT_TRUE(m->isModuleActive(QStringLiteral("M"), QString()));
    SetDBManagerClass(nullptr);
}
