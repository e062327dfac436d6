/*
 * Drives the log window of the database tools as a user would and checks what it shows, filters,
 * loads, saves and prints. The fixture holds four log lines, two of them starting with the warning
 * prefix, and a temporary folder for the files. Show queues a callback and then calls
 * ShowLogResult, whose modal loop runs that callback on the global fmLogResult. File dialogs are
 * answered by a hook on TCommonDialog, so a test must set its hook before it presses a button that
 * opens one.
 */
#include "FLogResult.h"

#include "DCVDbManagerFireDACMessages.h"

#include "Dialogs.h"
#include "Printers.h"
#include "StdCtrls.h"

#include "StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DbWindowsLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without a
        // usable folder.
        ASSERT_TRUE(Dir.isValid());
        Lines.Add(QStringLiteral("Check table CUSTOMERS"));
        Lines.Add(Warning() + QStringLiteral(": column NOTE is longer"));
        Lines.Add(QStringLiteral("ERRORE: Check table ORDERS"));
        Lines.Add(Warning() + QStringLiteral(": index IX_A missing"));
    }
    // The hook is static and outlives the test, while the hooks set below capture locals of the
    // test body by reference. Clearing it keeps a later dialog from calling into variables that
    // are gone.
    void TearDown() override { TCommonDialog::SetTestHook({}); }

    static QString Warning() { return DCVDbManagerFireDACMessages::WARNING_PREFIX(); }
    QString Path(const QString& name) const { return QDir(Dir.path()).filePath(name); }

    // Shows the lines; `user` acts on the modal window, which is closed after.
    bool Show(const QString& database, const QString& action, const std::function<void(TfmLogResult&)>& user)
    {
        bool shown = false;
        // The timer has to be queued before ShowLogResult, because that call does not return until
        // the window is closed. The callback fires once the modal loop runs; if no loop runs,
        // shown stays false and the caller's ASSERT_TRUE fails.
        QTimer::singleShot(0, [&] {
            shown = true;
            user(*fmLogResult);
            // The callback may have closed the window itself, so the button is clicked just when
            // the loop is still running.
            if (fmLogResult->IsModal())
                fmLogResult->bbClose->Click();
        });
        ShowLogResult(database, Dir.path(), action, &Lines);
        return shown;
    }
    // As the user does: the state changes, then the click handler runs.
    static void Toggle(TCheckBox* box) { box->SetChecked(!box->Checked()); }
    // Copies the text out of the memo, so that a test can compare it after the filter has changed
    // or the window has closed.
    static QStringList MemoLines(TfmLogResult& f)
    {
        QStringList l;
        for (int i = 0; i < f.meVerifyResult->Lines()->Count(); ++i)
            l << f.meVerifyResult->Lines()->Get(i);
        return l;
    }

    QTemporaryDir Dir;
    TStringList Lines;
};

TEST_F(DbWindowsLogTest, NothingIsShownForNoLines)
{
    TStringList empty;
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // The form may not exist at all here, so the pointer is tested before it is used. If a
        // window did come up it is cancelled, and the test fails instead of hanging.
        shown = fmLogResult && fmLogResult->IsModal();
        if (shown)
            fmLogResult->SetModalResult(mrCancel);
    });
    ShowLogResult(QStringLiteral("db"), Dir.path(), QStringLiteral("Verifica"), &empty);
    // Without a modal loop nothing has run the timer yet. Handling the events now makes the
    // callback look for a window while its captured locals are still alive; otherwise shown would
    // be false merely because nobody looked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(shown);
}

TEST_F(DbWindowsLogTest, WarningFilterHidesOnlyWarningLinesAndCheckingRestoresTheCallersLines)
{
    const QStringList all{Lines.Get(0), Lines.Get(1), Lines.Get(2), Lines.Get(3)};
    QStringList shown, filtered, restored, afterLoad, refiltered;
    // A saved log to load: its warning line stays until the box is clicked.
    TStringList saved;
    saved.Add(QStringLiteral("loaded line"));
    saved.Add(Warning() + QStringLiteral(": loaded warning"));
    saved.SaveToFile(Path(QStringLiteral("saved.txt")));
    // Returning true stands for the user accepting the dialog. The cast to a reference throws if
    // the window opens another kind of dialog.
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        auto& open = dynamic_cast<TOpenDialog&>(d);
        EXPECT_EQ(open.InitialDir, Dir.path());
        open.FileName = Path(QStringLiteral("saved.txt"));
        return true;
    });
    ASSERT_TRUE(Show(QStringLiteral("db"), QString(), [&](TfmLogResult& f) {
        EXPECT_EQ(f.Caption(), QString());
        EXPECT_TRUE(f.cbWarning->Checked());
        shown = MemoLines(f);
        Toggle(f.cbWarning);
        filtered = MemoLines(f);
        Toggle(f.cbWarning);
        restored = MemoLines(f);
        f.bbCarica->Click();
        afterLoad = MemoLines(f);
        // Two clicks filter and then restore. What comes back is the caller's four lines, not the
        // two from the loaded file, since the filter starts again from the list given to
        // ShowLogResult.
        Toggle(f.cbWarning);
        Toggle(f.cbWarning);
        refiltered = MemoLines(f);
    }));
    EXPECT_EQ(shown, all);
    EXPECT_EQ(filtered, (QStringList{Lines.Get(0), Lines.Get(2)}));
    EXPECT_EQ(restored, all);
    EXPECT_EQ(afterLoad, (QStringList{QStringLiteral("loaded line"), Warning() + QStringLiteral(": loaded warning")}));
    EXPECT_EQ(refiltered, all);
    // The form outlives the call, but the list belongs to the caller, so the form must not keep a
    // pointer to it.
    EXPECT_EQ(fmLogResult->LogResult, nullptr);
}

TEST_F(DbWindowsLogTest, ProposedSaveNames)
{
    // The file itself is never created; it is enough that its folder exists. Such a path gives the
    // fixed word Database in the file name instead of the path.
    const QString local = Path(QStringLiteral("orders.fdb"));
    struct Case
    {
        QString Database, Folder, File;
    };
    // For the other names a colon and a slash each become an underscore: "host:/data/x.fdb" gives
    // "host__data_x.fdb". A backslash stays, as it is an ordinary character in a file name here.
    const Case cases[] = {
        {QStringLiteral("ORDERS"), Dir.path(), QStringLiteral("Verifica_ORDERS.txt")},
        {local, Dir.path(), QStringLiteral("Verifica_Database.txt")},
        // A folder that is not here, and a server name: plain file names.
        {QStringLiteral("host:/data/x.fdb"), Dir.path(), QStringLiteral("Verifica_host__data_x.fdb.txt")},
        {QStringLiteral("/no/such/folder/x.fdb"), Dir.path(), QStringLiteral("Verifica__no_such_folder_x.fdb.txt")},
        {QStringLiteral("C:\\db\\x.fdb"), Dir.path(), QStringLiteral("Verifica_C_\\db\\x.fdb.txt")},
    };
    // The form is never shown, and it has no owner, so the test deletes it at the end.
    auto* f = NewForm<TfmLogResult>(nullptr);
    for (const Case& c : cases) {
        f->DatabaseName = c.Database;
        f->DefaultDir = Dir.path();
        f->Action = QStringLiteral("Verifica");
        QString folder, file;
        f->ProposedSaveName(folder, file);
        EXPECT_EQ(folder, c.Folder) << c.Database.toStdString();
        EXPECT_EQ(file, c.File) << c.Database.toStdString();
    }
    // The operation titles of the generation runs hold a slash and quotes:
    // the proposed name is a plain file name in the proposed folder.
    const Case titled[] = {
        {QStringLiteral("Orders"), Dir.path(), QStringLiteral("Create - update database Orders_Orders.txt")},
        {local, Dir.path(), QStringLiteral("Create - update database Orders_Database.txt")},
    };
    for (const Case& c : titled) {
        f->DatabaseName = c.Database;
        f->DefaultDir = Dir.path();
        // In the title the slash becomes a hyphen and the quotes are dropped, giving "Create -
        // update database Orders". The database part then follows after an underscore.
        f->Action = QStringLiteral("Create / update database \"Orders\"");
        QString folder, file;
        f->ProposedSaveName(folder, file);
        EXPECT_EQ(folder, c.Folder) << c.Database.toStdString();
        EXPECT_EQ(file, c.File) << c.Database.toStdString();
        EXPECT_FALSE(file.contains(u'/') || file.contains(u'"')) << file.toStdString();
    }
    delete f;
}

TEST_F(DbWindowsLogTest, SaveWritesTheShownLinesAndPrintGoesToThePrinter)
{
    QString proposed;
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        auto& save = dynamic_cast<TSaveDialog&>(d);
        // The proposal is recorded before the next line replaces the file name. Joining folder and
        // name lets one comparison check both.
        proposed = QDir(save.InitialDir).filePath(save.FileName);
        save.FileName = Path(QStringLiteral("out.txt"));
        return true;
    });
    // Printer() is shared by the whole program. The output file is cleared again after the window
    // closes, so that later printing does not go to this path.
    Printer()->OutputFileName = Path(QStringLiteral("log.pdf"));
    ASSERT_TRUE(Show(QStringLiteral("ORDERS"), QStringLiteral("Crea"), [&](TfmLogResult& f) {
        // Filtering first makes the saved file tell shown lines from all lines: two are expected,
        // where the full log has four.
        Toggle(f.cbWarning);
        f.bbSave->Click();
        f.bbStampa->Click();
    }));
    Printer()->OutputFileName.clear();
    EXPECT_EQ(proposed, Path(QStringLiteral("Crea_ORDERS.txt")));
    TStringList written;
    written.LoadFromFile(Path(QStringLiteral("out.txt")));
    ASSERT_EQ(written.Count(), 2);
    EXPECT_EQ(written.Get(1), Lines.Get(2));
    QFile pdf(Path(QStringLiteral("log.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // A PDF file starts with these five bytes, so this shows that a real document was written,
    // without checking its content.
    EXPECT_TRUE(pdf.read(5) == "%PDF-");
}

TEST_F(DbWindowsLogTest, AFileThatCannotBeReadNamesTheFileAndKeepsTheLines)
{
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        dynamic_cast<TOpenDialog&>(d).FileName = Path(QStringLiteral("missing.txt"));
        return true;
    });
    QString message;
    QStringList kept;
    ASSERT_TRUE(Show(QStringLiteral("db"), QStringLiteral("x"), [&](TfmLogResult& f) {
        try {
            // The handler is called directly so that its exception reaches the catch below. It
            // must not leave the callback, as Qt does not support exceptions thrown through its
            // event loop.
            f.acCaricaExecute(nullptr);
        } catch (const Exception& e) {
            message = e.Message();
        }
        kept = MemoLines(f);
    }));
    EXPECT_TRUE(message.contains(QStringLiteral("missing.txt"))) << message.toStdString();
    EXPECT_EQ(kept.size(), 4);

    // Nor written: a folder that is not there.
    const QString unwritable = Path(QStringLiteral("no/such/folder/out.txt"));
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        dynamic_cast<TSaveDialog&>(d).FileName = unwritable;
        return true;
    });
    message.clear();
    ASSERT_TRUE(Show(QStringLiteral("db"), QStringLiteral("x"), [&](TfmLogResult& f) {
        try {
            f.acSalvaExecute(nullptr);
        } catch (const Exception& e) {
            message = e.Message();
        }
        kept = MemoLines(f);
    }));
    EXPECT_TRUE(message.contains(unwritable)) << message.toStdString();
    EXPECT_EQ(kept.size(), 4);
    // A failed save must not leave a file behind.
    EXPECT_FALSE(QFile::exists(unwritable));
}

} // namespace
