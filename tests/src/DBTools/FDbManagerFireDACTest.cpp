/*
 * Drives a database console form through its own controls and actions, against a real ORDERS
 * database, and checks grids, memo text, page visibility, dialogs and transaction state. Each test
 * starts from a form built on a freshly written connection file; those that need data then connect
 * and create a three-row CUSTOMERS table. Statements typed in the editor run on the form's
 * SQLMetadata connection, while committed results are counted over a second connection. Dialog
 * answers and file names are set before the action that asks for them, because the action consumes
 * them while it runs.
 */
#include "FDbManagerFireDAC.h"

#include "PzXDbGrid.h"
#include "DbWindowsSupport.h"
#include "SQLEditor.h"

#include "PzFDMetadata.h"
#include "PzFireDAC.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "DBStdCtrls.h"
#include "ExtCtrls.h"
#include "ProgressBar.h"
#include "Grids.h"
#include "StdCtrls.h"

#include "DataSet.h"
#include "Fields.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <memory>

namespace {

// Owns the form under test and the helpers that the tests share. The base fixture supplies paths,
// ini files and message capture, so it has to be set up before the form and torn down after it.
class DbWindowsConsoleTest : public DbWindowsFixture
{
protected:
    void SetUp() override
    {
        // The order matters: the ini file must exist before the form is pointed at it, since
        // setting the name loads the aliases at once.
        DbWindowsFixture::SetUp();
        WriteDefaultIni();
        Console.reset(NewForm<TfmDbManagerFireDAC>(nullptr));
        Console->SetConnectionIniFileName(IniPath());
        Console->Show();
    }
    void TearDown() override
    {
        // Destroys the form, and with it its connection, while the base fixture is still in place.
        Console.reset();
        DbWindowsFixture::TearDown();
    }
    void Select(const QString& alias)
    {
        // Sets the index and then calls the click handler directly, so the alias summary is
        // refreshed without relying on the list to raise the event itself.
        Console->lbAlias->SetItemIndex(Console->lbAlias->Items()->IndexOf(alias));
        Console->lbAliasClick(nullptr);
    }
    // Connects to ORDERS with a table of three rows.
    void ConnectOrders()
    {
        Select(QStringLiteral("ORDERS"));
        Console->Connect();
        Exec(QStringLiteral("CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40), NOTE BLOB SUB_TYPE 1)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (1, 'Anna', 'prima riga')"));
        Exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (2, 'Bruno', NULL)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMERS VALUES (3, 'Carla', NULL)"));
        // The table list was opened by the connection, before CUSTOMERS existed. Reopening reads
        // the catalog again, so that later Locate calls can find the new table.
        Console->tbTabelle->Close();
        Console->tbTabelle->Open();
    }
    void Exec(const QString& sql) { ExecSQLInTransaction(Console->SQLMetadata, sql); }
    // Counts rows over a separate connection, which doesn't see uncommitted work of the console. A
    // test can therefore tell a commit from a change still pending in the form's transaction.
    int Count(const QString& table)
    {
        TPzFDConnection other;
        other.SetConnectionDefName(QStringLiteral("ORDERS"));
        // Replaces the database of the connection definition, whose path holds a {DictionaryPath}
        // placeholder, with the actual file in the test folder.
        other.Params().SetValues(QStringLiteral("Database"), Path(QStringLiteral("orders.fdb")));
        other.Open();
        const TFDResultSet rs = other.Execute(QStringLiteral("SELECT COUNT(*) FROM ") + table, {});
        return rs.Rows[0][0].Value.ToString().toInt();
    }
    QStringList MemoLines() const
    {
        QStringList lines;
        for (int i = 0; i < Console->QueryMemo->Lines()->Count(); ++i)
            lines << Console->QueryMemo->Lines()->Get(i);
        return lines;
    }
    // Counts the statements that reported a row count, not the rows: a script of three successful
    // statements gives 3, whatever number each line carries.
    int RowsLines() const { return int(MemoLines().filter(QStringLiteral("La query ha interessato")).size()); }
    // Action states are recomputed by UpdateActions, so it has to run before the flag is read;
    // otherwise the answer could date from before the last step.
    bool Enabled(TAction* a)
    {
        Console->UpdateActions();
        return a->Enabled();
    }

    // Reset explicitly in TearDown instead of being left to the destructor, which would run after
    // the base fixture's TearDown.
    std::unique_ptr<TfmDbManagerFireDAC> Console;
};

TEST_F(DbWindowsConsoleTest, SummaryListsEveryPairWithThePasswordsMasked)
{
    EXPECT_EQ(Console->lbAlias->Items()->Count(), 3);
    EXPECT_EQ(Console->lbAlias->Items()->Get(0), QStringLiteral("EMPTY"));
    // Only the current page shows.
    EXPECT_TRUE(Console->tsSummary->Widget()->isVisible());
    EXPECT_FALSE(Console->tsStructure->Widget()->isVisible());
    EXPECT_FALSE(Console->tsSQL->Widget()->isVisible());
    Select(QStringLiteral("ORDERS"));
    TStringGrid* g = Console->sgRiepilogo;
    EXPECT_EQ(g->Cells(0, 0), QStringLiteral("Parametro"));
    EXPECT_EQ(g->Cells(1, 0), QStringLiteral("Valore"));
    QStringList shown;
    // Row 0 holds the headings checked above, so the pairs start at row 1.
    for (int r = 1; r < g->RowCount(); ++r)
        shown << g->Cells(0, r) + u'=' + g->Cells(1, r);
    // Masking reaches inside a composite value too: in ODBCAdvanced the Pwd part is starred while
    // App stays readable. The database placeholder is shown unexpanded.
    EXPECT_EQ(shown, (QStringList{"DriverID=FB", "Database={DictionaryPath}\\orders.fdb", "CreateDatabase=Yes",
                                  "User_Name=SYSDBA", "Password=********", "BlobStreamFormat=sfXML",
                                  "ODBCAdvanced=Pwd=********;App=Tavorin"}));
}

TEST_F(DbWindowsConsoleTest, BadConnectionFilesAndAliasesNameWhatIsWrong)
{
    EXPECT_TRUE(MessageOf([&] { Console->SetConnectionIniFileName(Path(QStringLiteral("none.ini"))); })
                    .contains(QStringLiteral("none.ini")));
    // A failed load clears the list; the three aliases loaded in SetUp don't survive it.
    EXPECT_EQ(Console->lbAlias->Items()->Count(), 0);
    WriteIni(QStringLiteral("[A]\r\nDriverID=FB\r\nthis line is wrong\r\n"));
    const QString parse = MessageOf([&] { Console->SetConnectionIniFileName(IniPath()); });
    // The malformed text is the third line of the file, after the section header and DriverID, and
    // the message has to carry that number.
    EXPECT_TRUE(parse.contains(QStringLiteral("FDconnections.ini")) && parse.contains(u'3')) << parse.toStdString();
    // The valid section before the bad line isn't kept either: a parse error leaves no alias at
    // all.
    EXPECT_EQ(Console->lbAlias->Items()->Count(), 0);

    WriteDefaultIni();
    Console->SetConnectionIniFileName(IniPath());
    // EMPTY appears in the list, yet connecting to it is refused as not found, and the message
    // gives the full path of the ini file.
    Select(QStringLiteral("EMPTY"));
    EXPECT_EQ(MessageOf([&] { Console->Connect(); }),
              QStringLiteral("Alias EMPTY non trovato nel file di configurazione ") + IniPath());
    EXPECT_FALSE(Console->SQLMetadata->Connected());
}

TEST_F(DbWindowsConsoleTest, ConnectingAsksOnlyWithoutAPasswordAndShowsThePagesAndTheCatalog)
{
    int asked = 0;
    // Counts the login requests. ORDERS has a password in the file, so connecting to it must leave
    // the counter at 0.
    Console->SQLMetadata->OnLogin = [&](TFDConnection*, TStrings&) { ++asked; };
    EXPECT_FALSE(Enabled(Console->acConnect));
    ConnectOrders();
    EXPECT_EQ(asked, 0);
    Console->UpdateActions();
    EXPECT_FALSE(Console->lbAlias->Enabled());
    EXPECT_TRUE(Console->tsStructure->TabVisible());
    EXPECT_TRUE(Console->tsSQL->TabVisible());
    EXPECT_FALSE(Console->acConnect->Enabled());
    EXPECT_TRUE(Console->acDisconnect->Enabled());
    EXPECT_EQ(Console->SQLScriptSeparator(), QStringLiteral(";"));

    // The table list shows CUSTOMERS and its details; the name columns of
    // the catalog are hidden.
    ASSERT_TRUE(Console->tbTabelle->Locate(QStringLiteral("TABLE_NAME"), QStringLiteral("CUSTOMERS"), {}));
    EXPECT_TRUE(Console->tbCampiTabella->Active());
    // Two different threes: here the columns ID, NAME and NOTE, on the next line the rows Anna,
    // Bruno and Carla.
    EXPECT_EQ(Console->tbCampiTabella->RecordCount(), 3);
    EXPECT_EQ(Console->tbDati->RecordCount(), 3);
    EXPECT_EQ(Console->dgElenco->DataSource()->DataSet(), Console->tbDati);
    TDBGridColumns* columns = Console->dgTabelle->Columns();
    ASSERT_GT(columns->Count(), 2);
    for (int c = 0; c < columns->Count(); ++c) {
        const QString name = columns->Items(c)->FieldName();
        EXPECT_EQ(columns->Items(c)->Visible(), name != "CATALOG_NAME" && name != "SCHEMA_NAME") << name.toStdString();
        EXPECT_LE(columns->Items(c)->Width(), 150);
    }
    // Unticking the box closes the details at once.
    Console->cbShowDetails->SetChecked(false);
    EXPECT_FALSE(Console->tbCampiTabella->Active());
    EXPECT_FALSE(Console->tbDati->Active());

    Console->Disconnect();
    Console->UpdateActions();
    EXPECT_TRUE(Console->lbAlias->Enabled());
    EXPECT_FALSE(Console->tsSQL->TabVisible());

    // Without a password the login runs once; a reconnection asks no more.
    Select(QStringLiteral("NOPW"));
    Console->Connect();
    EXPECT_EQ(asked, 1);
    // Closes and reopens the connection object itself, not through the form's Disconnect and
    // Connect, and the counter has to stay at 1.
    Console->SQLMetadata->Close();
    Console->SQLMetadata->Open();
    EXPECT_EQ(asked, 1);
}

TEST_F(DbWindowsConsoleTest, CancelledLoginEndsSilentlyWithTheConnectionClosed)
{
    // Abort raises EAbort, which the VCL treats as a silent exception. Connect must let it through
    // and leave the connection closed.
    Console->SQLMetadata->OnLogin = [](TFDConnection*, TStrings&) { Abort(); };
    Select(QStringLiteral("NOPW"));
    EXPECT_THROW(Console->Connect(), EAbort);
    EXPECT_FALSE(Console->SQLMetadata->Connected());
}

TEST_F(DbWindowsConsoleTest, ScriptOfInsertSelectUpdateRunsInOneTransaction)
{
    ConnectOrders();
    // Mixes the cases that the splitter must handle: a select in lower case with leading blanks,
    // line breaks after the separators, and a last statement with no separator.
    Console->QueryEditor->SetText(QStringLiteral("INSERT INTO CUSTOMERS (ID, NAME) VALUES (4, 'Dario');\r\n"
                                                 "  select ID, NAME from CUSTOMERS order by ID;\r\n"
                                                 "UPDATE CUSTOMERS SET NAME = 'Ada' WHERE ID = 1"));
    EXPECT_TRUE(Enabled(Console->acExecuteScript));
    EXPECT_FALSE(Enabled(Console->actnCommit));
    Console->acExecuteScript->Execute();
    EXPECT_EQ(RowsLines(), 3);
    // Four rows are the three of the setup plus Dario, so the select runs in the same transaction
    // as the insert and sees it before the commit.
    EXPECT_TRUE(MemoLines().contains(QStringLiteral("La query ha interessato 4 righe")));
    EXPECT_EQ(Console->dgQuery->DataSource()->DataSet(), Console->tbQuery);
    // The select's result stays open although an update ran after it.
    EXPECT_EQ(Console->tbQuery->RecordCount(), 4);
    Console->tbQuery->Last();
    EXPECT_EQ(Console->tbQuery->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Dario"));
    EXPECT_TRUE(Console->SQLMetadata->InTransaction());
    EXPECT_TRUE(Enabled(Console->actnCommit));
    EXPECT_TRUE(Enabled(Console->actnCloseQuery));
    EXPECT_FALSE(Console->paGauge->Visible());
    // The bar advances one step per statement, so three statements end at 3.
    EXPECT_EQ(Console->pbElaborazione->Position(), 3);

    // The commit asks for confirmation, so the answer is queued before the action runs.
    TDialogTestHook::QueueAnswers({mrYes});
    Console->actnCommit->Execute();
    EXPECT_FALSE(Console->SQLMetadata->InTransaction());
    EXPECT_EQ(Count(QStringLiteral("CUSTOMERS")), 4);
}

TEST_F(DbWindowsConsoleTest, AFailingStatementIsReportedAndTheScriptGoesOn)
{
    ConnectOrders();
    Console->QueryEditor->SetText(QStringLiteral("DELETE FROM CUSTOMERS WHERE ID = 3;"
                                                 "INSERT INTO NOWHERE VALUES (1);"
                                                 "DELETE FROM CUSTOMERS WHERE ID = 2"));
    TDialogTestHook::QueueAnswers({mrOk});
    Console->acExecuteScript->Execute();
    // Stops the test here if no dialog came up, because the next lines index the first record.
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.startsWith(QStringLiteral("Errore operazione SQL:\r\n")));
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.contains(QStringLiteral("NOWHERE")));
    // Only the two deletes report a count; the failed insert between them adds no such line.
    EXPECT_EQ(RowsLines(), 2);
    // Rolled back: nothing of the script reached the table.
    TDialogTestHook::QueueAnswers({mrYes});
    Console->actnRollBack->Execute();
    EXPECT_EQ(Count(QStringLiteral("CUSTOMERS")), 3);
}

TEST_F(DbWindowsConsoleTest, OneStatementLowerCaseSelectAndSelection)
{
    ConnectOrders();
    Console->QueryEditor->SetText(QStringLiteral("   \r\n  select * from CUSTOMERS where ID > 1\r\nDELETE FROM CUSTOMERS"));
    // Only the selected line runs: the select, not the delete.
    Console->QueryEditor->SetSelection(1, 0, 1, 38);
    ASSERT_TRUE(Console->QueryEditor->SelAvail());
    EXPECT_EQ(Console->TextToRun(), QStringLiteral("  select * from CUSTOMERS where ID > 1"));
    Console->actnExecuteQuery->Execute();
    EXPECT_EQ(Console->tbQuery->RecordCount(), 2);
    // The whole memo is compared: an empty line, then the count. The setup statements ran directly
    // on the connection and left no trace here.
    EXPECT_EQ(MemoLines(), (QStringList{QString(), QStringLiteral("La query ha interessato 2 righe")}));
    // A select run on its own leaves no transaction open, unlike the update further down.
    EXPECT_FALSE(Console->SQLMetadata->InTransaction());
    Console->UpdateActions();
    EXPECT_TRUE(Console->tsResults->TabVisible());
    EXPECT_EQ(Console->pcQuery->ActivePage(), Console->tsResults);

    // A memo column shows in the data-aware memo; another column hides it.
    Console->QueryEditor->SetText(QStringLiteral("SELECT ID, NOTE FROM CUSTOMERS ORDER BY ID"));
    Console->actnExecuteQuery->Execute();
    Console->dgQuery->SetSelectedIndex(1);
    // Guards the dereferences that follow; the column count is printed to help when no field is
    // selected.
    ASSERT_NE(Console->dgQuery->SelectedField(), nullptr) << Console->dgQuery->Columns()->Count();
    EXPECT_EQ(Console->dgQuery->SelectedField()->FieldName(), QStringLiteral("NOTE"))
        << int(Console->dgQuery->SelectedField()->DataType());
    Console->QueryGridColEnter();
    EXPECT_TRUE(Console->MemoField->Visible());
    // ORDER BY ID puts the cursor on Anna's row, the one row whose NOTE isn't null.
    EXPECT_EQ(Console->MemoField->Text().trimmed(), QStringLiteral("prima riga"));
    Console->dgQuery->SetSelectedIndex(0);
    Console->QueryGridColEnter();
    EXPECT_FALSE(Console->MemoField->Visible());

    // A command closes the results and opens the transaction.
    Console->QueryEditor->SetText(QStringLiteral("update CUSTOMERS set NAME = NAME"));
    Console->actnExecuteQuery->Execute();
    EXPECT_EQ(MemoLines().last(), QStringLiteral("La query ha interessato 3 righe"));
    EXPECT_TRUE(Console->SQLMetadata->InTransaction());
    Console->UpdateActions();
    EXPECT_FALSE(Console->tsResults->TabVisible());
}

// Ctrl+A and typing over the selection empties it: F5 and Ctrl+F5 run the
// typed text, not an empty selection.
TEST_F(DbWindowsConsoleTest, TypingOverTheWholeSelectionRunsWhatWasTyped)
{
    ConnectOrders();
    QsciScintilla* editor = Console->QueryEditor->Editor();
    // The first pass runs the single query, the second the script. The select changes nothing, so
    // both passes find three rows.
    for (const bool script : {false, true}) {
        // The old text is a DELETE on purpose: if it ran instead of the typed select, the
        // transaction check at the end of the pass would show it.
        Console->QueryEditor->SetText(QStringLiteral("DELETE FROM CUSTOMERS"));
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        ASSERT_TRUE(Console->QueryEditor->SelAvail());
        QTest::keyClicks(editor, QStringLiteral("select * from CUSTOMERS"));
        EXPECT_FALSE(Console->QueryEditor->SelAvail()) << script;
        EXPECT_EQ(Console->TextToRun(), QStringLiteral("select * from CUSTOMERS")) << script;
        // Drops dialogs recorded earlier, so that the emptiness check below covers this run alone.
        TDialogTestHook::Reset();
        if (script)
            Console->acExecuteScript->Execute();
        else
            Console->actnExecuteQuery->Execute();
        EXPECT_TRUE(TDialogTestHook::Recorded().isEmpty()) << script;
        EXPECT_EQ(Console->tbQuery->RecordCount(), 3) << script;
        EXPECT_FALSE(Console->SQLMetadata->InTransaction()) << script;
    }
}

TEST_F(DbWindowsConsoleTest, ClosingWithPendingEditsOrAnOpenTransactionAsks)
{
    ConnectOrders();
    ASSERT_TRUE(Console->tbTabelle->Locate(QStringLiteral("TABLE_NAME"), QStringLiteral("CUSTOMERS"), {}));
    Console->tbDati->Edit();
    Console->tbDati->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Zoe"));
    // Post keeps the edit in the dataset as a pending update; it isn't written to the database
    // until it is applied.
    Console->tbDati->Post();
    EXPECT_TRUE(Enabled(Console->acClientDataSetApply));
    TDialogTestHook::QueueAnswers({mrNo});
    Console->Close();
    EXPECT_TRUE(Console->Visible());
    EXPECT_TRUE(Console->DataUpdatesPending());
    EXPECT_EQ(Console->tbDati->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Zoe"));
    // Discards the pending edit, so the closes below ask about the transaction and not about the
    // data.
    Console->acClientDataSetUndo->Execute();
    EXPECT_FALSE(Console->DataUpdatesPending());

    Console->QueryEditor->SetText(QStringLiteral("DELETE FROM CUSTOMERS"));
    Console->actnExecuteQuery->Execute();
    ASSERT_TRUE(Console->SQLMetadata->InTransaction());
    // Cancel keeps the window and the transaction; No rolls back and closes.
    TDialogTestHook::QueueAnswers({mrCancel});
    Console->Close();
    EXPECT_TRUE(Console->Visible());
    EXPECT_TRUE(Console->SQLMetadata->InTransaction());
    TDialogTestHook::QueueAnswers({mrNo});
    Console->Close();
    EXPECT_FALSE(Console->Visible());
    EXPECT_FALSE(Console->SQLMetadata->InTransaction());
    EXPECT_EQ(Count(QStringLiteral("CUSTOMERS")), 3);
}

TEST_F(DbWindowsConsoleTest, ScriptFilesAndTheEditor)
{
    EXPECT_EQ(Console->QueryEditor->RightEdge(), 120);
    const QString file = Path(QStringLiteral("job.sql"));
    // Stands in for the user: fills in the name and returns true as if the dialog had been
    // confirmed. The same hook serves saving and opening, so both dialogs must derive from
    // TOpenDialog, or the reference cast throws.
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        dynamic_cast<TOpenDialog&>(d).FileName = file;
        return true;
    });
    Console->QueryEditor->SetText(QStringLiteral("SELECT 1 FROM RDB$DATABASE;\r\n"));
    Console->actnFileSaveAs->Execute();
    // Saving under a name doesn't make that file the current script; opening it does, as checked
    // below.
    EXPECT_TRUE(Console->SQLScriptFileName().isEmpty());
    // Emptied so that the text compared after opening can only come from the file. An empty editor
    // also disables execution.
    Console->QueryEditor->SetText(QString());
    EXPECT_FALSE(Enabled(Console->actnExecuteQuery));
    Console->actnFileOpen->Execute();
    EXPECT_EQ(Console->SQLScriptFileName(), file);
    EXPECT_EQ(Console->QueryEditor->GetText(), QStringLiteral("SELECT 1 FROM RDB$DATABASE;\r\n"));
    EXPECT_TRUE(Enabled(Console->acExecuteScript));

    // A write that fails names the file and leaves the old one as it was.
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        // The folder doesn't exist, so the write cannot succeed.
        dynamic_cast<TOpenDialog&>(d).FileName = Path(QStringLiteral("missing/dir/job.sql"));
        return true;
    });
    EXPECT_TRUE(MessageOf([&] { Console->SaveScriptAs(); }).contains(QStringLiteral("job.sql")));
}

} // namespace

namespace {

TEST_F(DbWindowsConsoleTest, ShowDbManagerRunsModallyOnTheFileWithTheLoginGiven)
{
    int asked = 0;
    bool shown = false;
    // Scheduled before ShowDbManager because that call blocks in its modal loop; the timer fires
    // once the loop is processing events.
    QTimer::singleShot(0, [&] {
        // The fixture's own form has the same type, so the IsModal test picks out the one that
        // ShowDbManager opened.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* console = dynamic_cast<TfmDbManagerFireDAC*>(Screen->Forms(i)); console && console->IsModal()) {
                shown = true;
                EXPECT_EQ(console->ConnectionIniFileName(), IniPath());
                EXPECT_EQ(console->lbAlias->Items()->Count(), 3);
                console->lbAlias->SetItemIndex(console->lbAlias->Items()->IndexOf(QStringLiteral("NOPW")));
                console->Connect();
                // Ends the modal loop, which lets ShowDbManager return to the test.
                console->acFileExit->Execute();
            }
    });
    ShowDbManager(IniPath(), nullptr, false, [&](TFDConnection*, TStrings&) { ++asked; });
    // Without this check the test could pass with the expectations in the timer never reached.
    EXPECT_TRUE(shown);
    EXPECT_EQ(asked, 1);
}

// By hand, under Xvfb: saves what the console shows after a query.
TEST_F(DbWindowsConsoleTest, DISABLED_Screenshot)
{
    ConnectOrders();
    // Makes the pages that depend on the connection visible before one of them is selected.
    Console->UpdateActions();
    Console->SetBounds(0, 0, 1100, 700);
    Console->pcDatabase->SetActivePage(Console->tsSQL);
    Console->QueryEditor->SetText(QStringLiteral("SELECT ID, NAME, NOTE\r\n  FROM CUSTOMERS\r\n ORDER BY ID"));
    Console->actnExecuteQuery->Execute();
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("screenshots"));
    // Refreshes the page visibility after the query, so that the results page is shown in the
    // picture.
    Console->UpdateActions();
    Console->Grab().save(QStringLiteral("screenshots/sql-console.png"));
    Console->pcDatabase->SetActivePage(Console->tsStructure);
    // Lets the page change be laid out and painted before the second picture is taken.
    QCoreApplication::processEvents();
    Console->Grab().save(QStringLiteral("screenshots/sql-console-structure.png"));
}

} // namespace
