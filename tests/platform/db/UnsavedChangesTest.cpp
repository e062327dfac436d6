/*
 * Destroys or closes client data sets that hold unsaved rows and checks where the rows end up and
 * who is told. WithChanges builds the data set, a folder in the place of the file (or a missing
 * folder) makes the save fail, and Names loads the recovery file back to prove it is complete.
 * HookCatcher collects the messages that a destructor can only report through the global error
 * hook. The catcher therefore has to be in place before the data set is destroyed.
 */
#include "DbTestSupport.h"

#include "ErrorHook.h"
#include "Exceptions.h"
#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Catches what reaches the error hook while it lives.
class HookCatcher
{
public:
    HookCatcher()
    {
        // The hook holds the address of this catcher, so the object must not move while installed.
        FPrevious = SetErrorHook([this](const Exception& e) { Messages << e.Message(); });
    }
    // Puts back the hook found at construction, so nested catchers have to end in reverse order of
    // their creation.
    ~HookCatcher() { SetErrorHook(FPrevious); }
    QStringList Messages;

private:
    TErrorHook FPrevious;
};

// An open data set on `fileName` with two posted rows that were never saved.
std::unique_ptr<TClientDataSet> WithChanges(const QString& fileName)
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds->CreateDataSet();
    // From here a close or the destructor has a place to save the rows to.
    ds->SetFileName(fileName);
    AddRow(*ds, 1, QStringLiteral("Rossi"));
    AddRow(*ds, 2, QString::fromUtf8("Müller"));
    return ds;
}

// Loads the file into a data set of its own, so a file that is damaged or in a wrong form fails
// here as well.
QString Names(const QString& packetFile)
{
    TClientDataSet ds;
    ds.LoadFromFile(packetFile);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << ds.FieldByName(QStringLiteral("NAME"))->AsString();
    return names.join(u',');
}

class UnsavedChanges : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(FDir.isValid()); }
    QString Path(const char* name) const { return FDir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir FDir;
};

// A folder in the place of the file makes every save of it fail.
TEST_F(UnsavedChanges, AFailedSaveOnDestructionGoesToTheRecoveryFileAndTheHook)
{
    struct Case
    {
        const char* what;
        QStringList existing;  // recovery files already there
        const char* expected;  // the recovery file written
    };
    // The first free name is taken: with .unsaved and .unsaved.1 present the next one is
    // .unsaved.2.
    const Case cases[] = {
        {"first recovery", {}, "data.xml.unsaved"},
        {"one already there", {QStringLiteral("data.xml.unsaved")}, "data.xml.unsaved.1"},
        {"two already there",
         {QStringLiteral("data.xml.unsaved"), QStringLiteral("data.xml.unsaved.1")},
         "data.xml.unsaved.2"},
    };
    const QString target = Path("data.xml");
    ASSERT_TRUE(QDir().mkpath(target));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left. The filter lists files but not folders, so the folder
        // standing in for the target stays.
        for (const QString& name : QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(FDir.filePath(name));
        for (const QString& name : c.existing)
            SaveBytesToFile(FDir.filePath(name), "earlier recovery");
        HookCatcher hook;
        // The data set is destroyed in this statement, so its failing save has already run when
        // the checks begin.
        WithChanges(target).reset();
        const QString recovery = Path(c.expected);
        ASSERT_TRUE(QFile::exists(recovery));
        EXPECT_EQ(Names(recovery), QString::fromUtf8("Rossi,Müller"));
        EXPECT_TRUE(LoadBytesFromFile(recovery).startsWith("<?xml")) << "kept in the form of the target";
        for (const QString& name : c.existing)
            EXPECT_EQ(LoadBytesFromFile(FDir.filePath(name)), "earlier recovery");
        ASSERT_EQ(hook.Messages.size(), 1);
        EXPECT_TRUE(hook.Messages[0].contains(QStringLiteral("\"%1\"").arg(target))) << hook.Messages[0].toStdString();
        EXPECT_TRUE(hook.Messages[0].contains(QStringLiteral("\"%1\"").arg(recovery))) << hook.Messages[0].toStdString();
        // Hidden files are counted too, so a leftover temporary file would show. With two earlier
        // recoveries exactly three files are expected.
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.existing.size() + 1)
            << "no temporary file is left";
    }
}

TEST_F(UnsavedChanges, AnExplicitCloseStillRaisesAndDestructionThenRecovers)
{
    const QString target = Path("data.xml");
    ASSERT_TRUE(QDir().mkpath(target));
    HookCatcher hook;
    auto ds = WithChanges(target);
    // A failed Close keeps the rows in memory, which is why the later reset can still write them
    // to the recovery file.
    EXPECT_THROW(ds->Close(), EDatabaseError);
    EXPECT_TRUE(hook.Messages.isEmpty()) << "the caller was told";
    EXPECT_FALSE(QFile::exists(Path("data.xml.unsaved")));
    ds.reset();
    EXPECT_EQ(Names(Path("data.xml.unsaved")), QString::fromUtf8("Rossi,Müller"));
    EXPECT_EQ(hook.Messages.size(), 1);
}

TEST_F(UnsavedChanges, AFolderThatIsGoneSendsTheRecoveryToTheTemporaryFolder)
{
    // A null result means the variable was not set, as opposed to set but empty; the restore below
    // keeps that difference.
    const QByteArray savedTmp = qgetenv("TMPDIR");
    const QString temp = Path("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    qputenv("TMPDIR", QFile::encodeName(temp));
    HookCatcher hook;
    // The folder gone was never made, so neither the file nor a recovery file beside it can be
    // written.
    WithChanges(Path("gone/data.cds")).reset();
    // Restored before the first assertion, since a fatal failure would leave the test with TMPDIR
    // pointing into a folder about to be removed.
    if (savedTmp.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", savedTmp);
    const QString recovery = temp + QStringLiteral("/data.cds.unsaved");
    ASSERT_TRUE(QFile::exists(recovery));
    EXPECT_TRUE(LoadBytesFromFile(recovery).startsWith("TVDP")) << "kept in the form of the target";
    EXPECT_EQ(Names(recovery), QString::fromUtf8("Rossi,Müller"));
    ASSERT_EQ(hook.Messages.size(), 1);
    EXPECT_TRUE(hook.Messages[0].contains(recovery)) << hook.Messages[0].toStdString();
}

TEST_F(UnsavedChanges, NothingIsReportedWhenTheSaveWorksOrNothingChanged)
{
    HookCatcher hook;
    WithChanges(Path("data.xml")).reset();
    EXPECT_EQ(Names(Path("data.xml")), QString::fromUtf8("Rossi,Müller"));
    {
        // Opened and left unchanged. Its file is then swapped for a folder, so an attempt to save
        // on destruction would fail and reach the hook.
        TClientDataSet ds;
        ds.SetFileName(Path("data.xml"));
        ds.Open();
        ASSERT_TRUE(QFile::remove(Path("data.xml")) && QDir().mkpath(Path("data.xml")))
            << "a save now would fail";
    }
    EXPECT_TRUE(hook.Messages.isEmpty());
    // The saved file was removed and data.xml is now a folder, hence an empty list of files.
    EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
