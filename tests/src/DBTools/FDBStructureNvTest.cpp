/*
 * Drives the database structure window through its own actions, on a copy of the Orders sample and
 * embedded Firebird databases in a temporary folder. A test opens or connects the window, queues
 * the answers to the dialogs it expects, and starts an action through Run(), which records and
 * closes the log windows that block it. Results are then read from the catalog, the dictionary and
 * the recorded logs. Answers and timers must be in place before the action starts, because control
 * comes back only when the action has ended. The window, the data module and several global
 * settings are shared state that each test has to leave as it found it.
 */
#include "FDBStructureNv.h"

#include "DbWindowsSupport.h"
#include "FLogResult.h"
#include "FProgressForm.h"

#include "DCVDbManagerFireDAC.h"
#include "DCVDbManagerFireDACMessages.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "ExtDictRegistration.h"
#include "GryGlobal.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "PzFireDAC.h"
#include "PzXActnList.h"
#include "PzXDbGrid.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "FPzSelectOptions.h"
#include "Forms.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "ProgressBar.h"
#include "StdCtrls.h"

#include "DataSet.h"
#include "Fields.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace GryGlobal;

namespace {

// What a log window showed.
struct TShown
{
    QString Caption;
    QStringList Lines;
};

class DbWindowsStructureTest : public DbWindowsFixture
{
protected:
    // Runs once for each suite, not for each test. The suite derived from this class at the end
    // inherits both functions, so start-up and shutdown take place again for it. The persistence
    // layer is started before any class is registered with it.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
        RegisterDictModelPersistentClasses();
        RegisterExtDictPersistentClasses();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }

    void SetUp() override
    {
        DbWindowsFixture::SetUp();
        PersaCreateObjectNotifiers();
        // Expected texts are compared in English; TearDown() goes back to Italian.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        Root = Path(QStringLiteral("Orders")) + u'/';
        const QString from = QStringLiteral(TAVORIN_SAMPLES "/Orders");
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = it.next();
            // The relative path keeps the sample's subfolders, and mkpath comes before the copy
            // because QFile::copy does not create folders.
            const QString target = Root + QDir(from).relativeFilePath(file);
            QDir().mkpath(QFileInfo(target).path());
            ASSERT_TRUE(QFile::copy(file, target));
            // QFile::copy also copies the permissions, so a read-only sample would give files that
            // the tests could not change.
            QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        }
        QFile ini(Root + QStringLiteral("FDconnections.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[ORDERS]\r\nDriverID=FB\r\nDatabase={DictionaryPath}\\orders.fdb\r\nCreateDatabase=Yes\r\n"
                                 "User_Name=SYSDBA\r\nPassword=Se;cret\r\nCharacterSet=UTF8\r\nBlobStreamFormat=sfXML\r\n"
                                 "[OTHER]\r\nDriverID=FB\r\nDatabase=%1\r\nCreateDatabase=Yes\r\nUser_Name=SYSDBA\r\n"
                                 "Password=x\r\nCharacterSet=UTF8\r\n")
                      .arg(Path(QStringLiteral("other.fdb")))
                      .toUtf8());
        ini.close();
        // Created only now, when the dictionary files and the connection file are in place for it
        // to open.
        dmTavorin = CreateDataModule<TdmTavorin>(nullptr);
        dmTavorin->SetDictionaryDir(Root);
        dmTavorin->OpenXMLRepository(Root);
        ::DictionaryDir = dmTavorin->DictionaryDir();
        // Counts the calls, so that tests can tell whether an import asked for a reconnect and how
        // often.
        SetReconnectHandler([this] { ++Reconnected; });
    }
    void TearDown() override
    {
        // Goes backwards through SetUp(): the window first, as it works on the data module, then
        // the handler, which holds this fixture, then the data module and last the object
        // notifiers.
        Window.reset();
        EndProgress();
        SetReconnectHandler({});
        delete dmTavorin;
        dmTavorin = nullptr;
        PersaFreeObjectNotifiers();
        ::DictionaryDir.clear();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        DbWindowsFixture::TearDown();
    }
    void Open()
    {
        // Shown without a modal loop, so that the test keeps control and can work on the controls
        // directly.
        Window.reset(NewForm<TfmDBStructureNv>(nullptr));
        Window->Show();
    }
    // A failed ASSERT in a helper leaves only the helper; the test itself goes on to its next
    // line.
    void Connect()
    {
        Open();
        Window->OpenDB->Execute();
        ASSERT_TRUE(Window->Manager()->SQLMetaData->Connected());
    }
    // Runs an action; every log window it opens is recorded and closed.
    QList<TShown> Run(TAction* action)
    {
        QList<TShown> shown;
        // A modal log window keeps Execute() from returning, but its event loop still fires
        // timers. This function therefore looks for the window at each turn of the loop and queues
        // itself again while Watching is set.
        std::function<void()> watch = [&] {
            if (fmLogResult && fmLogResult->IsModal()) {
                TShown s{fmLogResult->Caption(), {}};
                for (int i = 0; i < fmLogResult->meVerifyResult->Lines()->Count(); ++i)
                    s.Lines << fmLogResult->meVerifyResult->Lines()->Get(i);
                // The lines are copied before the window is told to close, as they belong to its
                // memo.
                shown << s;
                fmLogResult->SetModalResult(mrCancel);
            }
            if (Watching)
                QTimer::singleShot(0, watch);
        };
        // Set before the first timer can fire; with the flag still false the watch would look once
        // and stop.
        Watching = true;
        QTimer::singleShot(0, watch);
        try {
            action->Execute();
        } catch (...) {
            // The queued timer refers to locals of this function. Clearing the flag stops it from
            // queuing itself again, and processEvents lets the last one fire while those locals
            // still exist. The normal way out does the same.
            Watching = false;
            QCoreApplication::processEvents();
            throw;
        }
        Watching = false;
        QCoreApplication::processEvents();
        return shown;
    }
    // Gives the first column of each row only, with NULL as an empty string.
    QStringList Rows(const QString& sql)
    {
        QStringList out;
        const TFDResultSet rs = Window->Manager()->SQLMetaData->Execute(sql, {});
        for (const auto& row : rs.Rows)
            out << (row[0].IsNull() ? QString() : row[0].Value.ToString());
        return out;
    }
    QStringList Tables()
    {
        // Firebird pads catalog names with blanks, hence the TRIM. Views are left out by their
        // BLR, and the order makes the list comparable with a fixed one.
        return Rows(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                                   "AND RDB$VIEW_BLR IS NULL ORDER BY 1"));
    }
    void GoToTable(const QString& name)
    {
        ASSERT_TRUE(Window->Manager()->tbTabelle->Locate(QStringLiteral("TABLE_NAME"), Variant(name), {}));
    }
    void Exec(const QString& sql) { ExecSQLInTransaction(Window->Manager()->SQLMetaData, sql); }
    // Answers the option dialog with its line `index` (0-based).
    static void AnswerOption(int index)
    {
        // Queued before the action starts and fired once, inside the modal loop of the option
        // dialog. Call it again for each dialog to be answered.
        QTimer::singleShot(0, [index] {
            for (int i = 0; i < Screen->FormCount(); ++i)
                if (auto* f = dynamic_cast<TfmSelectOption*>(Screen->Forms(i)); f && f->IsModal()) {
                    f->rgOptions->SetItemIndex(index);
                    f->bbSelect->Click();
                }
        });
    }

    QString Root;
    int Reconnected = 0;
    bool Watching = false;
    std::unique_ptr<TfmDBStructureNv> Window;
};

TEST_F(DbWindowsStructureTest, OpeningTakesTheSettingsTheSummaryAndTheWorkspaceFilters)
{
    // A global setting, put back as soon as the window is open. The box is still ticked
    // afterwards, so the value is taken at opening.
    const bool savedRelations = DropCreateRelations;
    DropCreateRelations = true;
    // Moves to the first module, because the name read below is that of the current one.
    dmTavorin->tbModels->First();
    dmTavorin->SetModuleFilterEnabled(true);
    const QString module = dmTavorin->CurrentModule()->ModName();
    Open();
    DropCreateRelations = savedRelations;
    EXPECT_TRUE(Window->cbPO->Checked());
    EXPECT_FALSE(Window->cbPO->Enabled());
    EXPECT_TRUE(Window->cbUpdateRelations->Checked());
    EXPECT_TRUE(Window->cbUpdateViews->Checked());
    EXPECT_FALSE(Window->cbScript->Checked());
    EXPECT_TRUE(Window->cbUsaFiltroModuli->Checked());
    EXPECT_EQ(Window->lbModulo->Caption(), module);
    EXPECT_FALSE(Window->cbUsaFiltroAttivo->Checked());
    EXPECT_TRUE(Window->lbFiltroAttivo->Caption().isEmpty());

    // The first alias is selected; its password is masked, sfXML ticks the box.
    ASSERT_EQ(Window->lbAlias->Count(), 2);
    EXPECT_EQ(Window->lbAlias->ItemIndex(), 0);
    TStringGrid* g = Window->sgRiepilogo;
    EXPECT_EQ(g->Cells(0, 0), STR_PARAMETRO());
    QStringList shown;
    // Row 0 holds the headings, so the parameters start at row 1.
    for (int r = 1; r < g->RowCount(); ++r)
        shown << g->Cells(0, r) + u'=' + g->Cells(1, r);
    EXPECT_TRUE(shown.contains(QStringLiteral("Password=********")));
    // Searches the whole grid, so the password may not turn up in another row either.
    EXPECT_FALSE(shown.join(u'\n').contains(QStringLiteral("Se;cret")));
    EXPECT_TRUE(Window->cbBlobXml->Checked());
    // The handler is called by hand after the selection changes. OTHER has no BlobStreamFormat, so
    // the tick set for ORDERS must go away.
    Window->lbAlias->SetItemIndex(1);
    Window->lbAliasClick(nullptr);
    EXPECT_FALSE(Window->cbBlobXml->Checked());
    // Brings the enabled states up to date before they are read. Without a connection only opening
    // is possible.
    Window->UpdateActions();
    EXPECT_TRUE(Window->OpenDB->Enabled());
    EXPECT_FALSE(Window->acVerificaDB->Enabled());
    EXPECT_FALSE(Window->CloseDB->Enabled());
}

// After the login the summary says that the window is connected, and to what.
TEST_F(DbWindowsStructureTest, TheSummaryEndsWithTheConnection)
{
    Connect();
    TStringGrid* g = Window->sgRiepilogo;
    const QString alias = Window->lbAlias->Items()->Get(Window->lbAlias->ItemIndex());
    // The connection line is the last row, after the parameters of the alias.
    EXPECT_EQ(g->Cells(1, g->RowCount() - 1), Format(FDBStructureNvMessages::STR_CONNESSO(), {alias}));
    // Italian and English, as written for this program.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(Format(FDBStructureNvMessages::STR_CONNESSO(), {QStringLiteral("ORDERS")}),
              QStringLiteral("Connesso al database \"ORDERS\""));
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(Format(FDBStructureNvMessages::STR_CONNESSO(), {QStringLiteral("ORDERS")}),
              QStringLiteral("Connected to the database \"ORDERS\""));
}

// A check that finds nothing says so in one line; a run limited to the
// current module names it in the log's first line.
TEST_F(DbWindowsStructureTest, ACleanCheckSaysSoAndAModuleRunNamesTheModule)
{
    Connect();
    // Answers are queued before the action that asks for them. Each must be used up, as the
    // fixture's tear-down counts those left.
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    // The check uses its title again inside the result line, so the expected text is built from
    // both messages.
    const QString title = Format(VERIFICA_DATABASE(), {QStringLiteral("ORDERS")});
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> clean = Run(Window->acVerificaDB);
    ASSERT_EQ(clean.size(), 1);
    EXPECT_EQ(clean[0].Lines, QStringList{Format(FDBStructureNvMessages::STR_NESSUNA_DIFFERENZA(), {title})});

    Window->cbUsaFiltroModuli->SetChecked(true);
    // The caption is set by hand and serves as the module name of the run, which the first line of
    // the log repeats.
    Window->lbModulo->SetCaption(QStringLiteral("MOrders"));
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> limited = Run(Window->acVerificaDB);
    ASSERT_EQ(limited.size(), 1);
    // Two lines in this order: first the limit to the module, then the result.
    EXPECT_EQ(limited[0].Lines,
              (QStringList{Format(FDBStructureNvMessages::STR_SOLO_MODULO(), {QStringLiteral("MOrders")}),
                           Format(FDBStructureNvMessages::STR_NESSUNA_DIFFERENZA(), {title})}));
    // The texts, as written for this program.
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(Format(FDBStructureNvMessages::STR_SOLO_MODULO(), {QStringLiteral("MOrders")}),
              QStringLiteral("Solo il modulo \"MOrders\""));
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(Format(FDBStructureNvMessages::STR_NESSUNA_DIFFERENZA(), {QStringLiteral("Check")}),
              QStringLiteral("Check: no difference between the database and the dictionary"));
}

TEST_F(DbWindowsStructureTest, ScriptOnlyLeavesTheDatabaseAndShowsTheScriptTheExecutedCreateRuns)
{
    Connect();
    EXPECT_TRUE(Tables().isEmpty());
    // On an empty database the script-only run changes nothing.
    Window->cbScript->SetChecked(true);
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> first = Run(Window->acCreaDB);
    ASSERT_EQ(first.size(), 1);
    // The caption tells the two kinds of window apart: this one lists SQL, while the executed run
    // below shows the log of the creation.
    EXPECT_EQ(first[0].Caption, GENERAZIONE_SCRIPT_SQL());
    EXPECT_TRUE(first[0].Lines.join(u'\n').contains(QStringLiteral("CUSTOMER")));
    EXPECT_TRUE(Tables().isEmpty());

    Window->cbScript->SetChecked(false);
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> created = Run(Window->acCreaDB);
    for (const TShown& s : created)
        EXPECT_EQ(s.Caption, Format(CREAZIONE_DATABASE(), {QStringLiteral("ORDERS")}));
    const QStringList tables = Tables();
    EXPECT_TRUE(tables.contains(QStringLiteral("CUSTOMER")));

    // On the built database: the script shown is the one the executed run
    // then runs, and showing it changed nothing.
    const QStringList objects = Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0"));
    Window->cbScript->SetChecked(true);
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> shown = Run(Window->acCreaDB);
    ASSERT_EQ(shown.size(), 1);
    // Kept in a local because the executed run below fills SQLScript() again.
    const QString script = Window->Manager()->SQLScript().Text();
    EXPECT_EQ(shown[0].Lines.size(), Window->Manager()->SQLScript().Count());
    // The same number of columns in the catalog as before the run: showing the script altered no
    // table.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0")), objects);
    Window->cbScript->SetChecked(false);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    // The same statements; a trigger the dictionary names twice is dropped
    // once when executed (the second drop fails and is not scripted).
    auto statements = [](const QString& text) {
        // Statements are separated by a line with a lone semicolon. Only repeated ones are
        // removed, the first of each staying in place, so the comparison still checks the order.
        QStringList list = text.split(QStringLiteral("\r\n;\r\n"));
        list.removeDuplicates();
        return list;
    };
    EXPECT_EQ(statements(Window->Manager()->SQLScript().Text()), statements(script));

    // A column dropped behind the dictionary's back: the check shows it.
    Exec(QStringLiteral("ALTER TABLE COUNTRY DROP COUNTRYNAME"));
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> verified = Run(Window->acVerificaDB);
    ASSERT_EQ(verified.size(), 1);
    const QString log = verified[0].Lines.join(u'\n');
    // The error must name the table too; a prefix alone could come from some other difference.
    EXPECT_TRUE(log.contains(DCVDbManagerFireDACMessages::ERROR_PREFIX()) && log.contains(QStringLiteral("\"COUNTRY\"")))
        << log.toStdString();
    Window->UpdateActions();
    EXPECT_TRUE(Window->acVisualizzaLog->Enabled());
}

TEST_F(DbWindowsStructureTest, AStopEndsWithTheMessageAndKeepsTheLog)
{
    Connect();
    TDialogTestHook::QueueAnswers({mrYes});
    // The user presses Esc as soon as the progress shows.
    QTimer::singleShot(0, [] {
        // Clearing the flag is how a stop is requested. The form is tested first because the timer
        // does not depend on its existence.
        if (fmProgressForm)
            fmProgressForm->ActiveProgress = false;
    });
    // Run() passes the exception on after its own clean-up, and MessageOf() turns it into text
    // that can be compared.
    EXPECT_EQ(MessageOf([&] { Run(Window->acCreaDB); }), ERR_OP_INTERROTTA());
    // The progress form must be gone although the action ended with an exception, and the
    // connection must have survived it.
    EXPECT_EQ(fmProgressForm, nullptr);
    EXPECT_TRUE(Window->Manager()->SQLMetaData->Connected());
}

TEST_F(DbWindowsStructureTest, EmptyAndDropActOnTheCurrentTableOnTheStructurePage)
{
    Connect();
    Exec(QStringLiteral("CREATE TABLE ALPHA (ID INTEGER)"));
    Exec(QStringLiteral("CREATE TABLE BETA (ID INTEGER)"));
    Exec(QStringLiteral("INSERT INTO ALPHA VALUES (1)"));
    Exec(QStringLiteral("INSERT INTO BETA VALUES (2)"));
    // The tables were made with direct SQL, so the window's list has to be read again before a row
    // can be found in it.
    Window->Manager()->ReopenMetadata();
    // The page decides what the actions work on: here it is the current table and not the whole
    // database.
    Window->pcDatabase->SetActivePage(Window->tsStrutture);
    GoToTable(QStringLiteral("ALPHA"));
    // The grids show what the catalog holds, without its name columns.
    TDBGridColumns* tables = Window->dgTabelle->Columns();
    ASSERT_GT(tables->Count(), 2);
    for (int c = 0; c < tables->Count(); ++c) {
        const QString name = tables->Items(c)->FieldName();
        EXPECT_EQ(tables->Items(c)->Visible(), name != "CATALOG_NAME" && name != "SCHEMA_NAME") << name.toStdString();
        // Catalog names can be long, so the width of a column is capped.
        EXPECT_LE(tables->Items(c)->Width(), 300);
    }
    // As a click on the tab does: the page changes, then the change handler runs.
    Window->UpdateActions();
    EXPECT_TRUE(Window->acRicerca->Enabled());
    Window->pcStruttura->SetActivePage(Window->tsDati);
    Window->pcStruttura->OnChange(Window->pcStruttura);
    ASSERT_TRUE(Window->Manager()->tbDati->Active());
    // ALPHA has a single column, so exactly one shows that the grid follows the current table.
    ASSERT_EQ(Window->dgElenco->Columns()->Count(), 1);
    EXPECT_EQ(Window->dgElenco->Columns()->Items(0)->FieldName(), QStringLiteral("ID"));
    Window->pcStruttura->SetActivePage(Window->tsColonne);
    Window->pcStruttura->OnChange(Window->pcStruttura);
    // Leaving the data page closes the table's data again, so it is not held open while the
    // actions below change the table.
    EXPECT_FALSE(Window->Manager()->tbDati->Active());
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acSvuota);
    // ALPHA lost its row and BETA kept its own: the action touched the current table alone.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ALPHA")), QStringList{"0"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM BETA")), QStringList{"1"});
    // One question was asked, and its text names the table about to be emptied.
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.contains(QStringLiteral("ALPHA")));

    GoToTable(QStringLiteral("BETA"));
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCancella);
    EXPECT_EQ(Tables(), (QStringList{"ALPHA"}));
    // The list of tables must be open again after the drop, ready for the next action.
    EXPECT_TRUE(Window->Manager()->tbTabelle->Active());

    // A No ends the action silently.
    GoToTable(QStringLiteral("ALPHA"));
    TDialogTestHook::QueueAnswers({mrNo});
    // EAbort is the exception that ends an action without a message. Nothing is queued for an
    // error dialog, so one would make the test fail.
    EXPECT_THROW(Window->acCancella->Execute(), EAbort);
    EXPECT_EQ(Tables(), (QStringList{"ALPHA"}));
}

TEST_F(DbWindowsStructureTest, OneTableExportedThenImportedInEachMode)
{
    Connect();
    // The primary key gives the append below something to clash with.
    Exec(QStringLiteral("CREATE TABLE GAMMA (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
    Exec(QStringLiteral("INSERT INTO GAMMA VALUES (1, 'uno')"));
    Exec(QStringLiteral("INSERT INTO GAMMA VALUES (2, 'due')"));
    Window->Manager()->ReopenMetadata();
    Window->pcDatabase->SetActivePage(Window->tsStrutture);
    GoToTable(QStringLiteral("GAMMA"));
    QDir().mkpath(Window->DataPumpFolder());
    const QString file = Window->DataPumpFolder() + QStringLiteral("GAMMA.xml");
    QString proposed;
    // Stands in for the file dialog: it notes the folder and name proposed, puts in the test's
    // file and returns true as if confirmed. The same hook serves the export and the imports, and
    // the fixture removes it afterwards.
    TCommonDialog::SetTestHook([&](TCommonDialog& d) {
        auto& dialog = dynamic_cast<TOpenDialog&>(d);
        proposed = dialog.InitialDir + u'|' + dialog.FileName;
        dialog.FileName = file;
        return true;
    });
    TDialogTestHook::QueueAnswers({mrOk});
    Run(Window->acEsportaXML);
    // The export proposes the bare table name, while the import below proposes it with the .xml
    // extension.
    EXPECT_EQ(proposed, Window->DataPumpFolder() + QStringLiteral("|GAMMA"));
    ASSERT_TRUE(QFileInfo::exists(file));

    struct Case
    {
        int Line;
        int Rows;
    };
    // If empty (it is not: nothing), append (the keys clash: nothing new), replace.
    const Case cases[] = {{0, 2}, {1, 2}, {2, 2}};
    for (const Case& c : cases) {
        // Both answers are prepared before Run(): the timer picks the line in the option dialog,
        // and the queue serves the message that follows.
        AnswerOption(c.Line);
        TDialogTestHook::QueueAnswers({mrOk});
        Run(Window->acImportaXML);
        EXPECT_EQ(proposed, Window->DataPumpFolder() + QStringLiteral("|GAMMA.xml"));
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM GAMMA")), QStringList{QString::number(c.Rows)})
            << c.Line;
    }
    // After the table is emptied, "if empty" brings the rows back.
    Exec(QStringLiteral("DELETE FROM GAMMA"));
    AnswerOption(0);
    TDialogTestHook::QueueAnswers({mrOk});
    Run(Window->acImportaXML);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM GAMMA ORDER BY ID")), (QStringList{"uno", "due"}));
}

TEST_F(DbWindowsStructureTest, StructureImportTakesTheSelectedTablesAndSkipsNamesThatAreNoIdentifiers)
{
    Connect();
    // TITLE has a default and ID has none, so both outcomes can be checked in the dictionary at
    // the end.
    Exec(QStringLiteral("CREATE TABLE NEWTABLE (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(30) DEFAULT 'x')"));
    Exec(QStringLiteral("CREATE TABLE \"bad name\" (ID INTEGER)"));
    Window->Manager()->ReopenMetadata();
    Window->pcDatabase->SetActivePage(Window->tsStrutture);
    // Nothing selected: nothing happens.
    Run(Window->ImportaTabelle);
    // An import without a selection must not ask for a reconnect either.
    EXPECT_EQ(Reconnected, 0);
    // The target module is a global setting, so it is saved here and put back right after the run.
    const QString savedModule = ClassImportModuleName;
    ClassImportModuleName = QStringLiteral("MPRODUCTS");
    GoToTable(QStringLiteral("bad name"));
    // Marks the row the cursor is on, which is why a GoToTable() comes before each selection.
    Window->dgTabelle->SelectedRows()->SetCurrentRowSelected(true);
    GoToTable(QStringLiteral("NEWTABLE"));
    Window->dgTabelle->SelectedRows()->SetCurrentRowSelected(true);
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> shown = Run(Window->ImportaTabelle);
    ClassImportModuleName = savedModule;
    // Once for the whole import, although two tables were selected.
    EXPECT_EQ(Reconnected, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Caption, IMPORTAZIONE_STRUTTURE_TABELLE());
    // The skipped table is named in the log, so the user learns that it was left out.
    EXPECT_TRUE(shown[0].Lines.join(u'\n').contains(QStringLiteral("bad name"))) << shown[0].Lines.join(u'\n').toStdString();
    dmTavorin->RefreshData();
    EXPECT_TRUE(dmTavorin->tbTables->Locate(QStringLiteral("TabPhName"), Variant(QStringLiteral("NEWTABLE")),
                                            {TLocateOption::loCaseInsensitive}))
        << shown[0].Lines.join(u'\n').toStdString();
    EXPECT_EQ(dmTavorin->CurrentTable()->ModuleName(), QStringLiteral("MPRODUCTS"));
    // The column's default in the database is the field's default value;
    // a column without one has none.
    TDictField* title = dmTavorin->CurrentTable()->GetFieldByPhName(QStringLiteral("TITLE"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->FldDflVal(), QStringLiteral("x"));
    TDictField* id = dmTavorin->CurrentTable()->GetFieldByPhName(QStringLiteral("ID"));
    ASSERT_NE(id, nullptr);
    EXPECT_EQ(id->FldDflVal(), QString());
    // A T, then the name with a capital first letter and the rest in lower case when it was all
    // capitals; "Orders" keeps its spelling.
    EXPECT_EQ(TfmDBStructureNv::ClassNameOfTable(QStringLiteral("CUSTOMERS")), QStringLiteral("TCustomers"));
    EXPECT_EQ(TfmDBStructureNv::ClassNameOfTable(QStringLiteral("Orders")), QStringLiteral("TOrders"));
}

} // namespace

namespace {

// Every column of a table as the catalog has it: name, type, length, scale,
// required and default.
QStringList CatalogColumns(TFDConnection* connection, const QString& table)
{
    // Callers pick the cells by position: 0 name, 1 type, 2 length, 3 scale, 4 subtype, 5 required
    // flag, 6 default. COALESCE turns missing numbers into 0, and the default is cast because
    // Firebird stores its source as a blob.
    const TFDResultSet rs = connection->Execute(
        QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE, COALESCE(F.RDB$CHARACTER_LENGTH, 0), "
                       "COALESCE(F.RDB$FIELD_SCALE, 0), COALESCE(F.RDB$FIELD_SUB_TYPE, 0), "
                       "COALESCE(RF.RDB$NULL_FLAG, 0), CAST(RF.RDB$DEFAULT_SOURCE AS VARCHAR(200)) "
                       "FROM RDB$RELATION_FIELDS RF JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                       "WHERE RF.RDB$RELATION_NAME = '%1' ORDER BY RF.RDB$FIELD_POSITION")
            .arg(table),
        {});
    QStringList out;
    for (const auto& row : rs.Rows) {
        QStringList cells;
        for (const auto& v : row)
            cells << (v.IsNull() ? QString() : v.Value.ToString().trimmed());
        out << cells.join(u'|');
    }
    return out;
}

} // namespace

TEST_F(DbWindowsStructureTest, ImportedStructureCreatesTheSameTableOnANewDatabaseThatVerifiesClean)
{
    Connect();
    Exec(QStringLiteral("CREATE TABLE RT_ALL (K INTEGER NOT NULL, S SMALLINT DEFAULT 7, B BIGINT, "
                        "N NUMERIC(18,4) DEFAULT 1.5, D DOUBLE PRECISION, DT DATE, T TIME, TS TIMESTAMP, "
                        "V VARCHAR(40) DEFAULT 'it''s' NOT NULL, M BLOB SUB_TYPE 1, G BLOB, F BOOLEAN, "
                        "TD TIMESTAMP DEFAULT CURRENT_TIMESTAMP, "
                        "CONSTRAINT RT_ALL_PK PRIMARY KEY (K))"));
    Exec(QStringLiteral("CREATE INDEX RT_ALL_V ON RT_ALL (V)"));
    Exec(QStringLiteral("CREATE UNIQUE INDEX RT_ALL_SB ON RT_ALL (S, B)"));
    // Read before the import, as the reference for the table built later on the other database.
    const QStringList original = CatalogColumns(Window->Manager()->SQLMetaData, QStringLiteral("RT_ALL"));
    Window->Manager()->ReopenMetadata();
    // Every table of the list on the summary page: the one table.
    const QString savedModule = ClassImportModuleName;
    ClassImportModuleName = QStringLiteral("MPRODUCTS");
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> imported = Run(Window->ImportaTabelle);
    ClassImportModuleName = savedModule;
    for (const TShown& s : imported)
        EXPECT_FALSE(s.Lines.join(u'\n').contains(DCVDbManagerFireDACMessages::ERROR_PREFIX())) << s.Lines.join(u'\n').toStdString();

    dmTavorin->RefreshData();
    ASSERT_TRUE(dmTavorin->tbTables->Locate(QStringLiteral("TabPhName"), Variant(QStringLiteral("RT_ALL")), {}))
        << imported.size() << (imported.isEmpty() ? std::string() : imported[0].Lines.join(u'\n').toStdString());
    // A second new database gets the table from the dictionary.
    Window->CloseDB->Execute();
    // OTHER points at a file of its own that no step has filled yet, so the table can come only
    // from the dictionary.
    Window->lbAlias->SetItemIndex(1);
    Window->lbAliasClick(nullptr);
    Window->OpenDB->Execute();
    // Limits the create to RT_ALL; the other tables of the sample stay out of this database.
    Window->cbUsaFiltroAttivo->SetChecked(true);
    Window->lbFiltroAttivo->SetCaption(QStringLiteral("RT_ALL"));
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    const QStringList created = CatalogColumns(Window->Manager()->SQLMetaData, QStringLiteral("RT_ALL"));
    // The columns of the database table come back in their order with their
    // required flags, and the text column with its length; the persistence
    // columns the dictionary adds come first.
    auto nameAndFlag = [](const QStringList& columns) {
        QStringList out;
        for (const QString& c : columns) {
            const QStringList cells = c.split(u'|');
            // The length is compared for type 37 only, the text column: V gives "V|1|40", while K
            // gives just "K|1".
            out << cells[0] + u'|' + cells[5] + (cells[1] == QStringLiteral("37") ? u'|' + cells[2] : QString());
        }
        return out;
    };
    // Without this a shorter list would give mid() a negative start below.
    ASSERT_GE(created.size(), original.size()) << Window->Manager()->LogResult().Text().toStdString();
    // The added columns come first, so the tail is compared: with 13 original columns and, say, 15
    // created, mid(2) gives the last 13.
    EXPECT_EQ(nameAndFlag(created.mid(created.size() - original.size())), nameAndFlag(original));
    // The defaults came through the dictionary to the new database.
    auto nameAndDefault = [](const QStringList& columns) {
        QStringList out;
        for (const QString& c : columns) {
            const QStringList cells = c.split(u'|');
            out << cells[0] + u'|' + cells[6];
        }
        return out;
    };
    EXPECT_EQ(nameAndDefault(created.mid(created.size() - original.size())), nameAndDefault(original));
    // Makes sure that the equality above did not hold just because no default was read. The
    // doubled quote has to survive the way into the dictionary and back.
    EXPECT_TRUE(nameAndDefault(original).contains(QStringLiteral("V|DEFAULT 'it''s'")))
        << nameAndDefault(original).join(u',').toStdString();
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> verified = Run(Window->acVerificaDB);
    for (const TShown& s : verified)
        EXPECT_FALSE(s.Lines.join(u'\n').contains(DCVDbManagerFireDACMessages::ERROR_PREFIX()))
            << s.Lines.join(u'\n').toStdString();
    // Holds even when no log window opened, a case in which the loop above checks nothing.
    EXPECT_EQ(Window->Manager()->Errors(), 0) << Window->Manager()->LogResult().Text().toStdString();
}

namespace {

// By hand, under Xvfb: saves the structure window connected to the sample's database.
TEST_F(DbWindowsStructureTest, DISABLED_Screenshot)
{
    // GoogleTest skips tests whose name starts with DISABLED_ unless it is told to run them too.
    Connect();
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acCreaDB);
    Window->SetBounds(0, 0, 1100, 720);
    // Lets the pending layout and paint events run before the window is grabbed.
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral("screenshots"));
    Window->Grab().save(QStringLiteral("screenshots/db-structure-summary.png"));
    Window->pcDatabase->SetActivePage(Window->tsStrutture);
    GoToTable(QStringLiteral("CUSTOMER"));
    QCoreApplication::processEvents();
    Window->Grab().save(QStringLiteral("screenshots/db-structure-tables.png"));
}

TEST_F(DbWindowsStructureTest, ShowDBStructureKeepsTheLanguageFlagAndTakesPersaObjectsFromTheSettings)
{
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // Runs inside the modal loop of ShowDBStructure, which is why it is queued before that
        // call. The Esc at the end is what lets the call return.
        for (int i = 0; i < Screen->FormCount(); ++i)
            if (auto* w = dynamic_cast<TfmDBStructureNv*>(Screen->Forms(i)); w && w->IsModal()) {
                shown = true;
                EXPECT_TRUE(w->cbMultiLanguage->Checked());
                EXPECT_EQ(w->cbPO->Checked(), PersaObjectSupport);
                EXPECT_EQ(w->lbAlias->Count(), 2);
                // Esc anywhere closes the window.
                QTest::keyClick(w->Widget(), Qt::Key_Escape);
            }
    });
    // Passes the opposite of the global setting. If the box followed the argument, the comparison
    // inside the timer would fail.
    ShowDBStructure(!PersaObjectSupport, true);
    // Without this the test would also pass when the window was not found and none of the checks
    // ran.
    EXPECT_TRUE(shown);
}

} // namespace

namespace {

TEST_F(DbWindowsStructureTest, ABrokenConnectionFileListsNothingAndNamesTheFileAndLine)
{
    QFile ini(Root + QStringLiteral("FDconnections.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The third line has no equals sign. The section above it is well formed, yet no alias at all
    // may be listed.
    ini.write("[ORDERS]\r\nDriverID=FB\r\nno equals sign here\r\n");
    ini.close();
    TDialogTestHook::QueueAnswers({mrOk});
    Open();
    EXPECT_EQ(Window->lbAlias->Count(), 0);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    const QString text = TDialogTestHook::Recorded()[0].Text;
    // One message was shown, and it must give both the file name and the line number 3.
    EXPECT_TRUE(text.contains(QStringLiteral("FDconnections.ini")) && text.contains(u'3')) << text.toStdString();
    Window->UpdateActions();
    EXPECT_FALSE(Window->OpenDB->Enabled());
}

} // namespace

namespace {

TEST_F(DbWindowsStructureTest, WholeDatabaseToTheDataPumpAndBackWithTheDetailBar)
{
    Connect();
    // A table of the dictionary: only those go to the data pump.
    Exec(QStringLiteral("CREATE TABLE COUNTRY (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))"));
    for (int i = 1; i <= 3; ++i)
        Exec(QStringLiteral("INSERT INTO COUNTRY VALUES (%1, 'r%1')").arg(i));
    Window->Manager()->ReopenMetadata();
    QDir().mkpath(Window->DataPumpFolder());
    Window->cbUpdateTriggers->SetChecked(false);
    TDialogTestHook::QueueAnswers({mrYes});
    // The summary page is still active, so the action takes the whole database and needs no file
    // dialog.
    Run(Window->acEsportaXML);
    ASSERT_TRUE(QFileInfo::exists(Window->DataPumpFolder() + QStringLiteral("COUNTRY.xml")))
        << Window->Manager()->LogResult().Text().toStdString();

    Exec(QStringLiteral("DELETE FROM COUNTRY"));
    bool detailShown = false;
    int detailMax = 0;
    std::function<void()> watch = [&] {
        // Counts the detail bar as shown only when its panel is visible and has a text, so an
        // empty panel does not pass.
        if (fmProgressForm && fmProgressForm->paDetail->Visible()
            && !fmProgressForm->lbOperazioneDetail->Caption().isEmpty()) {
            detailShown = true;
            detailMax = fmProgressForm->pbDetail->Position();
        }
        // Watching is set and cleared by Run(), so this watch starts and ends with the import, and
        // the last queued call fires before Run() returns.
        if (Watching)
            QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    AnswerOption(0);
    TDialogTestHook::QueueAnswers({mrYes});
    Run(Window->acImportaXML);
    EXPECT_TRUE(detailShown);
    EXPECT_GE(detailMax, 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT NAME FROM COUNTRY ORDER BY ID")), (QStringList{"r1", "r2", "r3"}))
        << Window->Manager()->LogResult().Text().toStdString();
}

} // namespace

namespace {

TEST_F(DbWindowsStructureTest, AStructureImportStoppedAtTheThirdTableKeepsTheFirstTwoAndShowsNoLog)
{
    Connect();
    // Three tables, so that one lies after the stop and can be seen to be missing.
    for (const char* name : {"IMP_A", "IMP_B", "IMP_C"})
        Exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER NOT NULL PRIMARY KEY, TITLE VARCHAR(10))").arg(QLatin1String(name)));
    Window->Manager()->ReopenMetadata();
    Window->pcDatabase->SetActivePage(Window->tsStrutture);
    for (const char* name : {"IMP_A", "IMP_B", "IMP_C"}) {
        GoToTable(QString::fromLatin1(name));
        Window->dgTabelle->SelectedRows()->SetCurrentRowSelected(true);
    }
    const QString savedModule = ClassImportModuleName;
    ClassImportModuleName = QStringLiteral("MPRODUCTS");
    // The user presses Esc while the second table is being imported.
    std::function<void()> watch = [&] {
        // The caption names the table in progress. A stop requested during IMP_B takes effect
        // after that table, so it is still imported and IMP_C is not.
        if (fmProgressForm && fmProgressForm->lbDescrizione->Caption() == QStringLiteral("IMP_B"))
            fmProgressForm->ActiveProgress = false;
        if (Watching)
            QTimer::singleShot(0, watch);
    };
    QTimer::singleShot(0, watch);
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> shown = Run(Window->ImportaTabelle);
    ClassImportModuleName = savedModule;
    // A stop ends the import without its log window, unlike a run that reaches the end.
    EXPECT_TRUE(shown.isEmpty());
    // Two tables did reach the dictionary, so the reconnect is due even after a stop.
    EXPECT_EQ(Reconnected, 1);
    EXPECT_EQ(fmProgressForm, nullptr);
    dmTavorin->RefreshData();
    auto imported = [&](const char* name) {
        // Locate gives false when no row matches, so the result says directly whether the table
        // was imported.
        return dmTavorin->tbTables->Locate(QStringLiteral("TabPhName"), Variant(QString::fromLatin1(name)), {});
    };
    EXPECT_TRUE(imported("IMP_A"));
    EXPECT_TRUE(imported("IMP_B"));
    EXPECT_FALSE(imported("IMP_C"));
}

// The database window's runs say what they did.
class SaysWhatItDidOnTheDatabase : public DbWindowsStructureTest
{
};

TEST_F(SaysWhatItDidOnTheDatabase, ACreateOnAnEmptyDatabaseEndsWithWhatItAdded)
{
    Connect();
    // Everything found afterwards must be new, or the totals of the catalog would not equal what
    // the run added.
    ASSERT_TRUE(Tables().isEmpty());
    const QString title = Format(CREAZIONE_DATABASE(), {QStringLiteral("ORDERS")});
    TDialogTestHook::QueueAnswers({mrYes});
    const QList<TShown> created = Run(Window->acCreaDB);
    ASSERT_EQ(created.size(), 1);
    ASSERT_FALSE(created[0].Lines.isEmpty());
    // Derived by hand from the sample: the classes stored in a table of
    // their own (TCountry, TCustomer, TCategory, TProduct, TOrder,
    // TOrderLine, TShipment, TInvoice, TCreditNote, TPzPersaObject; the
    // cached TAddress and the in-memory TAppUser have none); the other
    // counts are those the catalog holds after the run.
    const auto count = [&](const char* sql) { return Rows(QString::fromLatin1(sql)).value(0).toInt(); };
    const int tables = count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                             "RDB$VIEW_BLR IS NULL");
    EXPECT_EQ(tables, 10);
    // The summary is the last line of the log. Its numbers are compared with the catalog and not
    // with fixed ones, apart from the ten tables; RDB$INDICES also holds the indexes behind the
    // keys, so these count as well.
    EXPECT_EQ(created[0].Lines.last(),
              Format(QStringLiteral("%s: new in the database %d tables, %d indexes, %d views, %d triggers, %d procedures"),
                     {title, tables, count("SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                      count("SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                            "RDB$VIEW_BLR IS NOT NULL"),
                      count("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0"),
                      count("SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0")}))
        << created[0].Lines.join(u'\n').toStdString();
    // No drop of an object the empty database did not hold is an error.
    for (const QString& line : created[0].Lines)
        EXPECT_FALSE(line.contains(QStringLiteral("ERROR"), Qt::CaseInsensitive)) << line.toStdString();

    // Again: nothing new, and the line says so with its zeros.
    TDialogTestHook::QueueAnswers({mrYes});
    // The same action on a database that is already complete. Its summary counts what is new and
    // not what exists, so all five numbers are zero.
    const QList<TShown> again = Run(Window->acCreaDB);
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again[0].Lines.last(),
              Format(QStringLiteral("%s: new in the database %d tables, %d indexes, %d views, %d triggers, %d procedures"),
                     {title, 0, 0, 0, 0, 0}))
        << again[0].Lines.join(u'\n').toStdString();
}

} // namespace
