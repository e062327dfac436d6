/*
 * Drives the main window's tools, such as unit and model generation, help, translations and
 * printing, on a temporary copy of the sample dictionary. A test first sets the globals a tool
 * reads, then queues the answers to its questions and registers callbacks for the dialogs it will
 * open, and only then executes the action, since Execute returns after those dialogs are over. The
 * results are read from the files written, the recorded questions, the log that was shown and the
 * state of the data sets. The fixture keeps the settings it saved in SetUp and puts them back in
 * TearDown, so one test's prefix, key or folder does not reach the next.
 */
#include "FGryphelNv.h"

#include "MainWindowTestSupport.h"

#include "FDConnection.h"
#include "FLogResult.h"
#include "FProgressForm.h"
#include "MFramework.h"
#include "PzPersaPersistence.h"
#include "TavorinHelpGen.h"
#include "ZoppoConfig.h"

#include "FPzSelectOptions.h"
#include "FRichEditor.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzMSAzureTranslator.h"
#include "PzMultiLanguage.h"
#include "PzMultiLanguageMessages.h"
#include "PzPersaExplorer.h"
#include "PzWin32.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DataSource.h"
#include "DateUtils.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "RichEdit.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QDir>
#include <QRegularExpression>
#include <QTest>
#include <QTemporaryDir>
#include <QStandardPaths>
#include <QProcess>
#include <QTimer>
#include <QUrl>
#include <memory>

namespace {

// Answers the option dialog with its line `index`; `initial` gets the line
// it opened on.
void AnswerOption(int index, QStringList* shown = nullptr, int* initial = nullptr)
{
    // This only registers a condition and what to do once it holds. The dialog does not exist yet
    // at this point, so the call has to come before the Execute that opens it.
    WhenReady([] { return ModalForm<TfmSelectOption>() != nullptr; },
              [index, shown, initial] {
                  TfmSelectOption* dialog = ModalForm<TfmSelectOption>();
                  // Read before the selection is changed further down; afterwards it would only
                  // give back `index`.
                  if (initial)
                      *initial = dialog->rgOptions->ItemIndex();
                  // The caption comes first and the options follow in their order, so a dialog
                  // with one option gives two entries. The list is appended to, not cleared.
                  if (shown) {
                      *shown << dialog->Caption();
                      for (int i = 0; i < dialog->rgOptions->Items()->Count(); ++i)
                          *shown << dialog->rgOptions->Items()->Strings(i);
                  }
                  dialog->rgOptions->SetItemIndex(index);
                  // The click ends the dialog with the line just set. An index of -1 leaves no
                  // line selected, which the help test uses as its way to cancel.
                  dialog->bbSelect->Click();
              });
}

// Presses Esc in the progress dialog once it shows, after `before`.
void StopWhenProgressShows(std::function<void()> before = nullptr)
{
    // The pointer is tested first because it is null while no run is in progress.
    WhenReady([] { return fmProgressForm && fmProgressForm->Visible(); },
              [before = std::move(before)] {
                  // Runs before the key press, so whatever it does, such as adding a log line,
                  // happens while the run is still going. The default is an empty function, and
                  // calling that would throw, hence the test.
                  if (before)
                      before();
                  QTest::keyClick(fmProgressForm->Widget(), Qt::Key_Escape);
              });
}

// Decodes the bytes as UTF-8 without parsing them, so entities stay as written: a ">" in a text is
// still "&gt;" here. The tests also read generated Pascal units with it.
QString Xml(const QString& fileName)
{
    return QString::fromUtf8(FileBytes(fileName));
}

// Fixture for the tool tests. It replaces what would leave the test, the URL opener and the
// database windows, with recorders or failures, and it saves the globals the tools read so that
// tests can change them freely.
class MainWindowToolsTest : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        MainWindowOnSampleTest::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would go on to use a form that may not have been made.
        if (HasFatalFailure())
            return;
        savedChildPrefix = ChildPrefix;
        savedZoppo = ZoppoHomeFolder;
        savedKey = AzureSubscriptionKey;
        savedHelpMenuMode = HelpMenuMode;
        savedHelpPrefix = HelpContextPrefix;
        // Records the address in place of opening it. Returning true tells the window that a
        // program took it; the test of the failing opener installs one that returns false.
        form->OnOpenUrl = [this](const QString& url) {
            opened << url;
            return true;
        };
        // By default an opened database window is a failure. The test that expects these windows
        // puts its own handlers in place of both.
        form->OnShowDBStructure = [](bool, bool) { ADD_FAILURE() << "the structure window opened"; };
        form->OnShowDbManager = [](const QString&, TFont*, bool, const TFDConnectionLoginEvent&) {
            ADD_FAILURE() << "the SQL console opened";
        };
        // The log viewer closes as soon as it shows; what it showed is kept.
        logs.Start();
        showTablesContext();
    }
    // The form is destroyed while the test's settings still hold, and the globals get their
    // earlier values only after that. The dialog hooks are cleared first, so no queued answer or
    // hook of this test is left for the next one.
    void TearDown() override
    {
        logs.Stop();
        EndProgress();
        FreeTranslatorClient();
        TDialogTestHook::Reset();
        TCommonDialog::SetTestHook(nullptr);
        form.reset();
        ChildPrefix = savedChildPrefix;
        ZoppoHomeFolder = savedZoppo;
        AzureSubscriptionKey = savedKey;
        HelpMenuMode = savedHelpMenuMode;
        HelpContextPrefix = savedHelpPrefix;
        WorkspaceTest::TearDown();
    }
    // Calls the update handler by hand, because a test does not wait for the idle time in which
    // actions are normally refreshed. Without the call, Enabled would give the state of the last
    // refresh and not that of the settings just changed.
    bool enabled(const char* name)
    {
        TCustomAction* a = action(name);
        a->OnUpdate(a);
        return a->Enabled();
    }
    // The button is found by the number of its context, so the side bar's buttons must stand in
    // the order of TTavContext.
    void showModules() { form->SideBar->Buttons(int(TTavContext::cxModelli))->Click(); }
    // Files are sorted by name within each folder, and the main folder comes before Billing. The
    // order is the same on each call, which lets tests compare two lists taken before and after a
    // run.
    QStringList dictionaryFiles() const
    {
        QStringList files;
        for (const QString& folder : {QStringLiteral("XMLClasses/"), QStringLiteral("Billing/XMLClasses/")})
            for (const QString& name : QDir(root + folder).entryList(QDir::Files, QDir::Name))
                files << root + folder + name;
        return files;
    }
    // The second-language texts the files hold, one "file: tag=text" each.
    QStringList secondLanguageTexts(const QString& onlyFile = QString()) const
    {
        // The text needs at least one character, so an element that is empty, or missing, gives no
        // entry. An emptied dictionary therefore gives an empty list.
        static const QRegularExpression texts(QStringLiteral("<(Description2|FldColTit2|FldEditCap2)>([^<]+)<"));
        QStringList found;
        for (const QString& file : dictionaryFiles()) {
            // Compared with the end of the path, so a bare file name is enough. An empty name
            // takes in all the dictionary's files.
            if (!onlyFile.isEmpty() && !file.endsWith(onlyFile))
                continue;
            // One file can give several entries, each with its tag, for example
            // "TDictTable.TORDER.1.xml: Description2=" followed by the text.
            auto it = texts.globalMatch(Xml(file));
            while (it.hasNext()) {
                const auto match = it.next();
                found << QFileInfo(file).fileName() + QStringLiteral(": ") + match.captured(1) + u'='
                             + match.captured(2);
            }
        }
        return found;
    }
    // The questions and warnings asked so far, in order. They pile up until
    // TDialogTestHook::Reset, so a test that compares the whole list after an earlier run resets
    // first.
    QStringList recordedTexts() const
    {
        QStringList texts;
        for (const TMessageDialogRequest& request : TDialogTestHook::Recorded())
            texts << request.Text;
        return texts;
    }

    TLogWindowCloser logs;
    // Another name for the closer's own list, not a copy: a log shown during an action can be read
    // here right after it.
    QStringList& logsShown = logs.Shown;
    QStringList opened;
    QString savedChildPrefix, savedZoppo, savedKey, savedHelpPrefix;
    bool savedHelpMenuMode = false;
};

// Each group changes one condition at a time and asks for the state again, so that a wrong result
// points at the condition that caused it.
TEST_F(MainWindowToolsTest, EnabledStatesFollowTheSettingsThePageAndTheDataSets)
{
    struct Case
    {
        const char* Action;
        bool ModulesPage;
        QString Setting;
        bool Enabled;
    };
    const Case cases[] = {
        {"POGenerate", true, QStringLiteral("CV"), true},
        {"POGenerate", true, QString(), false},
        {"POGenerate", false, QStringLiteral("CV"), false},
        {"AddUpdateZoppoPrj", true, QStringLiteral("/zoppo/home/"), true},
        {"AddUpdateZoppoPrj", true, QString(), false},
        {"AddUpdateZoppoPrj", false, QStringLiteral("/zoppo/home/"), false},
    };
    for (const Case& c : cases) {
        // Both settings are filled before one of them is overwritten with the case's value. For
        // POGenerate with an empty setting, the prefix is empty while the home folder is still
        // set, so the disabled state can only come from the prefix.
        ChildPrefix = QStringLiteral("CV");
        ZoppoHomeFolder = QStringLiteral("/zoppo/home/");
        (QLatin1String(c.Action) == QLatin1String("POGenerate") ? ChildPrefix : ZoppoHomeFolder) = c.Setting;
        form->SideBar->Buttons(int(c.ModulesPage ? TTavContext::cxModelli : TTavContext::cxTabelle))->Click();
        EXPECT_EQ(enabled(c.Action), c.Enabled) << c.Action << " modules page " << c.ModulesPage << " setting \""
                                                << c.Setting.toStdString() << '"';
    }
    // Only while the modules are browsed.
    showModules();
    ASSERT_TRUE(enabled("POGenerate"));
    // Puts the modules in edit state, which must disable both generators although page and
    // settings still allow them. Cancel below ends the edit without changing the record.
    dm->tbModels->Edit();
    EXPECT_FALSE(enabled("POGenerate"));
    EXPECT_FALSE(enabled("AddUpdateZoppoPrj"));
    dm->tbModels->Cancel();

    // The import needs the translation repository beside the dictionary
    // folder, on the tables page.
    form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();
    // The path is checked before the folder is made from it. The action is then asked before and
    // after mkpath, so only the folder's existence can explain the change.
    ASSERT_EQ(form->TralsationDir(), temp.path() + QStringLiteral("/TrxRepository/"));
    EXPECT_FALSE(enabled("actnImportFromTrxRepos"));
    ASSERT_TRUE(QDir().mkpath(form->TralsationDir()));
    EXPECT_TRUE(enabled("actnImportFromTrxRepos"));
    showModules();
    EXPECT_FALSE(enabled("actnImportFromTrxRepos"));

    // Translating needs the service's key; emptying does not.
    form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();
    AzureSubscriptionKey.clear();
    EXPECT_FALSE(enabled("acUpdateTranslations"));
    EXPECT_TRUE(enabled("acEmptyTranslations"));
    // One character is enough: the state depends on the key being there, and no service is called
    // to check it.
    AzureSubscriptionKey = QStringLiteral("k");
    EXPECT_TRUE(enabled("acUpdateTranslations"));
    form->pcMain->SetActivePage(form->tsIndex);
    EXPECT_FALSE(enabled("acUpdateTranslations"));
    EXPECT_FALSE(enabled("acEmptyTranslations"));
    EXPECT_TRUE(enabled("acDbManager"));
    EXPECT_TRUE(enabled("Print"));
    showModules();
    EXPECT_FALSE(enabled("Print"));
    EXPECT_TRUE(enabled("DBStruct"));
    // While a table is edited only the SQL console stays at hand.
    form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();
    form->pcMain->SetActivePage(form->tsTables);
    ASSERT_TRUE(enabled("AggHelp"));
    // The edit state alone makes the difference here: AggHelp was enabled on this page just
    // before, and acEmptyTranslations is enabled again once the edit is cancelled.
    dm->tbTables->Edit();
    for (const char* name : {"AggHelp", "Print", "DBStruct", "acUpdateVirtualContainers", "acUpdateTranslations",
                             "acEmptyTranslations"})
        EXPECT_FALSE(enabled(name)) << name;
    EXPECT_TRUE(enabled("acDbManager"));
    dm->tbTables->Cancel();
    EXPECT_TRUE(enabled("acEmptyTranslations"));
    EXPECT_EQ(action("POGenerate")->Hint(), QStringLiteral("Generazione automatica sorgenti con classi PersaObject"));
    EXPECT_EQ(action("acUpdateTranslations")->Hint(), QStringLiteral("Translate fields descriptions"));
}

// The program's class prefix for one test.
struct TProgramClassPrefix
{
    // Saved is filled before StartMFramework runs, so the destructor gives back the prefix held
    // before that call. It also runs when a failed ASSERT leaves the test early.
    TProgramClassPrefix() : Saved(POClassPrefix) { StartMFramework(); }
    ~TProgramClassPrefix() { POClassPrefix = Saved; }
    QString Saved;
};

// The outputs of the main window's generators, checked by the programs that
// read them.
class OutputConsumers : public MainWindowToolsTest
{
};

// Runs the unit generator, writes a small program that uses each generated unit and has Free
// Pascal compile it. A unit with a syntax error or a missing reference makes the compiler's exit
// code non-zero.
TEST_F(OutputConsumers, EveryUnitTheSampleGeneratesCompilesWithFreePascal)
{
    // The program's own class prefix and child prefix.
    const TProgramClassPrefix prefix;
    ChildPrefix = QStringLiteral("CV");
    showModules();
    ASSERT_TRUE(enabled("POGenerate"));
    TDialogTestHook::QueueAnswers({mrYes});
    action("POGenerate")->Execute();
    // Nothing reported but what was written: the folder, its files and the
    // line of counts.
    ASSERT_EQ(logsShown.size(), 1);
    // The log ends with a line break. Trimming it first makes last() the line of counts and not an
    // empty string.
    const QStringList logLines = logsShown[0].trimmed().split(QStringLiteral("\r\n"));
    EXPECT_TRUE(logLines.first().startsWith(QStringLiteral("In the folder \""))) << logsShown[0].toStdString();
    EXPECT_EQ(logLines.last(), QStringLiteral("23 files written for 6 modules."));
    // Skips the first line, the folder, and the last, the counts: with 5 lines, i runs from 1 to
    // 3.
    for (int i = 1; i + 1 < logLines.size(); ++i)
        EXPECT_TRUE(logLines[i].startsWith(QStringLiteral("  M")) && logLines[i].endsWith(QStringLiteral(".pas")))
            << logLines[i].toStdString();

    // Model units, resources units and child units alike: one program that
    // uses them all is compiled against the stubs.
    const QString units = temp.path() + QStringLiteral("/src/");
    QStringList names = QDir(units).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    // Cuts ".pas" off, so "MOrder.pas" becomes "MOrder", the name a uses clause needs.
    for (QString& name : names)
        name.chop(4);
    // The list comes from the folder itself, so a unit that was not generated would just be absent
    // from the program, and the compilation would still succeed. These names make such a gap
    // visible.
    for (const char* unit : {"MBilling", "MBillingConsts", "MCredits", "MCreditNote", "MCustomers", "MCustomer",
                             "MOrders", "MOrder", "MOrderLine", "MProducts", "MProduct", "MInvoice"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(unit))) << unit << " in " << names.join(u',').toStdString();
    QFile program(units + QStringLiteral("AllUnits.dpr"));
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // The names are joined with a comma and a line break, and the semicolon after the placeholder
    // ends the clause: "uses", then "MBilling," and so on up to the last name.
    program.write(QStringLiteral("program AllUnits;\r\n\r\nuses\r\n  %1;\r\n\r\nbegin\r\nend.\r\n")
                      .arg(names.join(QStringLiteral(",\r\n  ")))
                      .toLatin1());
    // Closing writes out the buffered text; the compiler reads the file from disk.
    program.close();
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "Free Pascal (fpc) is not installed: scripts/install-deps installs fp-compiler";
    QTemporaryDir out;
    const QString stubs = QStringLiteral(TAVORIN_TEST_DATA "/unitgen/stubs");
    QProcess p;
    // Errors and normal output arrive in one stream, so the failure message below holds all the
    // compiler said.
    p.setProcessChannelMode(QProcess::MergedChannels);
    // Compiles in Delphi mode and shows errors and warnings. -Fu and -Fi name the folders searched
    // for units and include files, while -FU and -FE send the compiled units and the program to
    // the temporary folder, away from the sources.
    p.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-vew"), QStringLiteral("-Fu") + stubs,
                  QStringLiteral("-Fi") + stubs, QStringLiteral("-Fu") + units, QStringLiteral("-FU") + out.path(),
                  QStringLiteral("-FE") + out.path(), program.fileName()});
    // -1 waits without a time limit. The result is also false when the compiler could not be
    // started.
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    // Every unit was compiled, none left out.
    for (const QString& name : names)
        EXPECT_TRUE(QFile::exists(out.path() + u'/' + name.toLower() + QStringLiteral(".ppu")) ||
                    QFile::exists(out.path() + u'/' + name + QStringLiteral(".ppu")))
            << name.toStdString();
}

// FormatSettings is global, and the web application's configuration brings formats of its own. The
// test sets known values, runs the model generation and checks that the same values are there
// afterwards.
TEST_F(OutputConsumers, AModelsRunKeepsTheWorkbenchsFormatSettings)
{
    // The web application's own formats, which its configuration reads.
    const QString savedHome = TZConfig::GetAppHomePath();
    const QString home = temp.path() + QStringLiteral("/Web/");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("Metadata/Models/")));
    QFile config(home + QStringLiteral("Metadata/Config.yaml"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // Both formats differ from the workbench's in pattern and separator, "-" against "/" and "."
    // against ":", so a format that stayed behind after the run would show.
    config.write("UserFormats:\n  Date: d-m-yy\n  Time: hh.nn\n");
    config.close();
    ZoppoHomeFolder = home;
    // Made before the first change, so it holds the settings the test started with and gives them
    // back at the end of the scope.
    const ScopedFormatSettings restore(FormatSettings);
    FormatSettings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    FormatSettings.DateSeparator = u'/';
    FormatSettings.ShortTimeFormat = QStringLiteral("hh:nn");
    FormatSettings.TimeSeparator = u':';
    // A copy, not a reference: comparing the global with itself would prove nothing.
    const TFormatSettings before = FormatSettings;
    showModules();
    ASSERT_TRUE(enabled("AddUpdateZoppoPrj"));
    TDialogTestHook::QueueAnswers({mrYes});
    action("AddUpdateZoppoPrj")->Execute();
    // Put back ahead of the checks, so the earlier home path is in force again whatever they find.
    TZConfig::SetAppHomePath(savedHome);
    EXPECT_FALSE(QDir(home + QStringLiteral("Metadata/Models/")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(FormatSettings.ShortDateFormat, before.ShortDateFormat);
    EXPECT_EQ(FormatSettings.DateSeparator, before.DateSeparator);
    EXPECT_EQ(FormatSettings.ShortTimeFormat, before.ShortTimeFormat);
    EXPECT_EQ(FormatSettings.TimeSeparator, before.TimeSeparator);
    EXPECT_EQ(FormatSettings.DecimalSeparator, before.DecimalSeparator);
    // "ddddd" stands for the short date format, so this checks the settings in use: 4 March 2026
    // gives 04/03/2026 with dd/mm/yyyy, where d-m-yy would give 4-3-26.
    EXPECT_EQ(FormatDateTime(QStringLiteral("ddddd"), EncodeDate(2026, 3, 4)), QStringLiteral("04/03/2026"));
}

// The generator needs all the tables and lifts the user's filter while it works. The test looks at
// the filter during the run and after it, then once more after a declined run.
TEST_F(MainWindowToolsTest, TheTableFilterSurvivesAUnitGenerationRun)
{
    const TProgramClassPrefix prefix;
    ChildPrefix = QStringLiteral("CV");
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    action("acFilterTable")->Execute();
    ASSERT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
    showModules();
    ASSERT_TRUE(enabled("POGenerate"));
    // The units go where the modules' relative source paths lead: beside
    // the test's copy of the dictionary.
    const QString units = temp.path() + QStringLiteral("/src/");
    // The folder must not be there yet; otherwise the units found later could be from something
    // other than this run.
    ASSERT_FALSE(QDir(units).exists());
    // Starts as false and is set only from the callback, so the check also fails if the progress
    // dialog never shows.
    bool filterCleared = false;
    WhenReady([] { return fmProgressForm && fmProgressForm->Visible(); },
              [&] { filterCleared = dm->TableFilter().isEmpty(); });

    TDialogTestHook::QueueAnswers({mrYes});
    action("POGenerate")->Execute();

    EXPECT_EQ(recordedTexts(), QStringList{Format(GryGlobal::CONFERMA_OP(), {GryGlobal::GENERAZIONE_SORGENTI_PO()})});
    EXPECT_TRUE(filterCleared);
    // Every module's unit, each with its own classes.
    const QStringList written = QDir(units).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name);
    for (const char* unit : {"MBilling.pas", "MCustomers.pas", "MFramework.pas", "MOrders.pas", "MProducts.pas"})
        EXPECT_TRUE(written.contains(QString::fromLatin1(unit))) << unit << " in " << written.join(u',').toStdString();
    EXPECT_TRUE(Xml(units + QStringLiteral("MCustomers.pas")).contains(QStringLiteral("TCustomer")));
    EXPECT_TRUE(Xml(units + QStringLiteral("MBilling.pas")).contains(QStringLiteral("TInvoice")));
    // From here on the run's temporary state must be gone: the dialog freed, the computing flag
    // down, the controls attached again and the list on its first module.
    EXPECT_EQ(fmProgressForm, nullptr);
    EXPECT_FALSE(dm->Computing);
    EXPECT_FALSE(dm->tbModels->ControlsDisabled());
    EXPECT_TRUE(dm->tbModels->Bof());
    EXPECT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
    // The filter's text alone could be back without being applied, so the rows are counted as
    // well: only the one table is visible.
    EXPECT_EQ(visible(dm->tbTables), 1);
    // The log says what was written, every module's units included.
    ASSERT_EQ(logsShown.size(), 1);
    EXPECT_TRUE(logsShown[0].endsWith(QStringLiteral("23 files written for 6 modules.\r\n")))
        << logsShown[0].toStdString();

    // Declined: nothing runs and the filter stays.
    TDialogTestHook::Reset();
    // Removed so that its absence after the declined run shows that nothing was written. The file
    // of the first run would hide that.
    QFile::remove(units + QStringLiteral("MOrders.pas"));
    TDialogTestHook::QueueAnswers({mrNo});
    // Answering no raises EAbort, the exception that the VCL style of program ends an action with
    // silently, so the action does not simply return.
    EXPECT_THROW(action("POGenerate")->Execute(), EAbort);
    EXPECT_FALSE(QFile::exists(units + QStringLiteral("MOrders.pas")));
    EXPECT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
}

// Esc during the run must end it with an exception, and the clean-up and the log viewer must still
// happen on the way out.
TEST_F(MainWindowToolsTest, AStopRaisesTheAbortAndStillShowsTheLog)
{
    ChildPrefix = QStringLiteral("CV");
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    action("acFilterTable")->Execute();
    showModules();
    // Gives the log a line before the key press, so there is something to look for in the log
    // shown after the stop.
    StopWhenProgressShows([this] { dm->AddLogError(QStringLiteral("reported before the stop")); });
    TDialogTestHook::QueueAnswers({mrYes});
    ExpectRaisesWith<Exception>([&] { action("POGenerate")->Execute(); },
                                {PzLibMessages::ERR_OP_INTERROTTA()});
    EXPECT_EQ(fmProgressForm, nullptr);
    ASSERT_EQ(logsShown.size(), 1);
    EXPECT_TRUE(logsShown[0].contains(QStringLiteral("reported before the stop")));
    EXPECT_FALSE(dm->Computing);
    EXPECT_FALSE(dm->tbModels->ControlsDisabled());
    EXPECT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
    // Stopped at the first class: no unit was written.
    EXPECT_TRUE(QDir(temp.path() + QStringLiteral("/src/")).entryList({QStringLiteral("*.pas")}, QDir::Files).isEmpty());
}

TEST_F(MainWindowToolsTest, AfterAStoppedRunTheExplorerShowsTheModuleTheListIsOn)
{
    ChildPrefix = QStringLiteral("CV");
    showModules();
    // Moves off the first module, and the next check makes sure that there is more than one.
    // Otherwise the list would not move during the run and the explorer would match without having
    // followed it.
    dm->tbModels->Last();
    ASSERT_FALSE(dm->tbModels->Bof());
    ASSERT_EQ(form->ieDictClassList->RootObject(), dm->CurrentModule()->_DictClassList);
    StopWhenProgressShows([] {});
    TDialogTestHook::QueueAnswers({mrYes});
    EXPECT_THROW(action("POGenerate")->Execute(), Exception);
    // The run leaves the list on its first module, and the explorer with it.
    ASSERT_TRUE(dm->tbModels->Bof());
    ASSERT_NE(dm->CurrentModule(), nullptr);
    EXPECT_EQ(form->ieDictClassList->RootObject(), dm->CurrentModule()->_DictClassList);
}

TEST_F(MainWindowToolsTest, HelpOfTheDataModelAndOfTheMenuIsWrittenIntoTheDictionaryFolder)
{
    ASSERT_EQ(GryGlobal::DIZIONARIO_VUOTO(), QStringLiteral("EmptyHelp.md"));
    // Without its template the error names the file, and nothing is written
    // (the sample ships the template: this copy goes without it).
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("EmptyHelp.md")));
    // No answer to a message is queued here, because the run fails on the template before it
    // reaches its closing question.
    AnswerOption(1);
    ExpectRaisesWith<Exception>([&] { action("AggHelp")->Execute(); }, {root + QStringLiteral("EmptyHelp.md")});
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("OrdersModel.md")));
    EXPECT_EQ(fmProgressForm, nullptr);
    const QByteArray helpTemplate = "# **ApplicationName** data model\r\n\r\nThe tables of **APPLICATIONNAME**.\r\n";
    {
        // The block closes the file at its end, so the template is complete on disk before the
        // action reads it.
        QFile file(root + QStringLiteral("EmptyHelp.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(helpTemplate);
    }
    ASSERT_TRUE(enabled("AggHelp"));
    QStringList shown;
    // Neither a line number nor -1 for no selection, so the 0 expected later can only have come
    // from the dialog.
    int initial = -2;
    AnswerOption(1, &shown, &initial);
    TDialogTestHook::QueueAnswers({mrYes});
    action("AggHelp")->Execute();
    EXPECT_EQ(initial, 0);

    EXPECT_EQ(shown, (QStringList{GryGlobal::GENERATE_HELP_TITLE(),
                                  Format(GryGlobal::GENERATE_HELP_APP(), {GryGlobal::HELPUTENTE_VUOTO()}),
                                  Format(GryGlobal::GENERATE_HELP_MODEL(), {GryGlobal::DIZIONARIO_VUOTO()})}));
    EXPECT_FALSE(HelpMenuMode);
    EXPECT_EQ(HelpContextPrefix, QStringLiteral("Rodezode"));
    // The sample's HELPDOC is "OrdersModel.chm".
    const QString output = root + QStringLiteral("OrdersModel.md");
    EXPECT_EQ(FileBytes(output),
              FileBytes(QStringLiteral(TAVORIN_SAMPLES "/../tests/data/workbench/tools/OrdersModel.md")));
    const QString index = QString::fromUtf8(FileBytes(root + QStringLiteral("OrdersModel_Index.md")));
    EXPECT_TRUE(index.contains(QStringLiteral("Orders"))) << index.toStdString();
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("1000.md")));
    EXPECT_EQ(fmProgressForm, nullptr);
    // Opened through the desktop's opener, as a file URL.
    // The closing question names the folder and the number of pages, here
    // counted as the numbered page files the run left in the folder.
    const int pages = int(QDir(root).entryList({QStringLiteral("[0-9]*.md")}, QDir::Files).size());
    // The pattern takes names that begin with a digit, such as 1000.md, and leaves out
    // OrdersModel.md and the template. Without this check, a run that wrote no pages would still
    // match its message with a count of 0.
    EXPECT_GT(pages, 0);
    EXPECT_EQ(recordedTexts(),
              QStringList{Format(GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("STR_HELP_SCRITTO"),
                                                     QStringLiteral("Scritte %d pagine di help nella cartella \"%s\"."),
                                                     QStringLiteral("%d help pages written into the folder \"%s\".")),
                                 {pages, root})
                          + QStringLiteral("\r\n") + Format(PzCommonMessages::STR_ASK_TO_OPEN_FILE(), {output})});
    // The expected text above is built by the same message function the window may use. Here the
    // English words are written out, so a wrong translation or a wrong order of the arguments
    // shows too.
    EXPECT_TRUE(recordedTexts().value(0).startsWith(QString::number(pages) + QStringLiteral(" help pages written into the folder \"") + root))
        << recordedTexts().value(0).toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("file:///"))) << opened[0].toStdString();
    // Turned back into a local path, because the URL form may have characters encoded that the
    // path holds as they are.
    EXPECT_EQ(QUrl(opened[0]).toLocalFile(), output);

    // The user guide: its own template and file, in menu mode.
    {
        QFile file(root + GryGlobal::HELPUTENTE_VUOTO());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# **ApplicationName** user guide\r\n");
    }
    AnswerOption(0);
    TDialogTestHook::QueueAnswers({mrNo});
    action("AggHelp")->Execute();
    EXPECT_TRUE(HelpMenuMode);
    // The sample's HELPFILE is "OrdersHelp.chm".
    EXPECT_EQ(FileBytes(root + QStringLiteral("OrdersHelp.md")), QByteArray("# **Orders** user guide\r\n"));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("OrdersHelp_Index.md")));
    EXPECT_EQ(opened.size(), 1) << "declined: not opened";

    // Cancelled: nothing is written again.
    QFile::remove(output);
    // Without a selected line the action returns normally, with no exception, and the page removed
    // just above is not written again.
    AnswerOption(-1);
    action("AggHelp")->Execute();
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(MainWindowToolsTest, AWrittenPageNoDesktopProgramOpensIsNamed)
{
    {
        QFile file(root + QStringLiteral("EmptyHelp.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# **ApplicationName**\r\n");
    }
    // Takes the place of the fixture's opener and reports that no program took the page.
    form->OnOpenUrl = [this](const QString& url) {
        opened << url;
        return false;
    };
    AnswerOption(1);
    // The answers are used in the order of the questions: yes to opening the page, then OK to the
    // warning that follows when opening fails.
    TDialogTestHook::QueueAnswers({mrYes, mrOk});
    action("AggHelp")->Execute();
    const QString output = root + QStringLiteral("OrdersModel.md");
    EXPECT_TRUE(QFile::exists(output));
    ASSERT_EQ(opened.size(), 1);
    // The closing question, then the warning naming the page (the text is
    // the message's English form, written out here).
    ASSERT_EQ(recordedTexts().size(), 2) << recordedTexts().join(u'|').toStdString();
    EXPECT_EQ(recordedTexts()[1], QStringLiteral("No program of this desktop opens the file \"") + output
                                      + QStringLiteral("\"."));
    EXPECT_EQ(TDialogTestHook::Recorded()[1].DlgType, TMsgDlgType::mtWarning);
}

TEST_F(MainWindowToolsTest, AStoppedHelpRunWritesNoHelpFile)
{
    // Stopped: the abort, the dialog closed and no help file.
    {
        QFile file(root + QStringLiteral("EmptyHelp.md"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# **ApplicationName**\r\n");
    }
    AnswerOption(1);
    // The two callbacks wait for different forms, the option dialog and then the progress dialog
    // that its answer leads to.
    StopWhenProgressShows();
    ExpectRaisesWith<Exception>([&] { action("AggHelp")->Execute(); }, {PzLibMessages::ERR_OP_INTERROTTA()});
    EXPECT_EQ(fmProgressForm, nullptr);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("OrdersModel.md")));
}

TEST_F(MainWindowToolsTest, EmptyingTranslationsAsksAboutThePageAndEmptiesTheTexts)
{
    // Taken before any run, and it must not be empty, or the checks for emptied texts would pass
    // without any work done.
    const QStringList before = secondLanguageTexts();
    ASSERT_FALSE(before.isEmpty());
    form->pcMain->SetActivePage(form->tsTables);
    ASSERT_TRUE(enabled("acEmptyTranslations"));

    TDialogTestHook::QueueAnswers({mrNo});
    // Answering no simply returns here. The generators and the container conversion raise EAbort
    // for the same answer.
    action("acEmptyTranslations")->Execute();
    EXPECT_EQ(secondLanguageTexts(), before);

    // The fields page: the current table only.
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->UpdatePagesForContext();
    form->pcMain->SetActivePage(form->tsFields);
    // Drops the question recorded for the declined run, so the list compared below holds this
    // run's question only.
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrYes});
    action("acEmptyTranslations")->Execute();
    EXPECT_EQ(recordedTexts(), QStringList{Format(PzCommonMessages::STR_ASK_TO_EMPTY_TRX(), {QStringLiteral("TOrder")})});
    EXPECT_TRUE(secondLanguageTexts(QStringLiteral("TDictTable.TORDER.1.xml")).isEmpty());
    // Another table still has its texts, which shows that only the current table was emptied from
    // the fields page.
    EXPECT_FALSE(secondLanguageTexts(QStringLiteral("TDictTable.TCUSTOMER.1.xml")).isEmpty());

    // The tables page: every table, asked by the page's caption.
    form->pcMain->SetActivePage(form->tsTables);
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrYes});
    action("acEmptyTranslations")->Execute();
    EXPECT_EQ(recordedTexts(),
              QStringList{Format(PzCommonMessages::STR_ASK_TO_EMPTY_TRX(), {form->tsTables->Caption()})});
    EXPECT_EQ(secondLanguageTexts(), QStringList());
    EXPECT_EQ(fmProgressForm, nullptr);
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    // The open data set must show the empty text as well, not only the files on disk.
    EXPECT_TRUE(dm->tbTables->FieldByName(QStringLiteral("Description2"))->AsString().isEmpty());
}

TEST_F(MainWindowToolsTest, VirtualContainersAskFirstAndAStopRaisesTheAbort)
{
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml");
    // Matches a field kind whose Id is 1, whatever white space the file has between the elements.
    static const QRegularExpression readOnlyKind(
        QStringLiteral("<TDictFieldKind>\\s*<Id>1</Id>\\s*</TDictFieldKind>"));
    const QByteArray before = FileBytes(file);
    // Counted before any run, because the sample may already hold such fields. The last check
    // expects one more than this over both the stopped run and the full one.
    const qsizetype readOnlyBefore = Xml(file).count(readOnlyKind);
    ASSERT_TRUE(enabled("acUpdateVirtualContainers"));

    TDialogTestHook::QueueAnswers({mrNo});
    EXPECT_THROW(action("acUpdateVirtualContainers")->Execute(), EAbort);
    EXPECT_EQ(FileBytes(file), before);

    TDialogTestHook::QueueAnswers({mrYes});
    StopWhenProgressShows();
    ExpectRaisesWith<Exception>([&] { action("acUpdateVirtualContainers")->Execute(); },
                                {PzLibMessages::ERR_OP_INTERROTTA()});
    EXPECT_EQ(fmProgressForm, nullptr);

    // Runs to the end on the data the stopped run left, so a stop must leave the tool usable.
    TDialogTestHook::QueueAnswers({mrYes});
    action("acUpdateVirtualContainers")->Execute();
    EXPECT_EQ(recordedTexts().last(), GryGlobal::TRASFORMA_CONTENITORI_IN_VIRTUALI());
    // The order's lines container is read-only now.
    EXPECT_EQ(Xml(file).count(readOnlyKind), readOnlyBefore + 1);
}

TEST_F(MainWindowToolsTest, TranslatingKeepsTheKeyToTheClientAndAStopRaisesTheAbort)
{
    // A text that no caption, hint or message would hold by chance, so finding it anywhere means
    // the key was shown.
    const QString key = QStringLiteral("KEY-7f3a-never-shown");
    AzureSubscriptionKey = key;
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->UpdatePagesForContext();
    form->pcMain->SetActivePage(form->tsFields);
    TDialogTestHook::QueueAnswers({mrYes});
    action("acEmptyTranslations")->Execute();
    // With the texts gone, whatever is found after the next action was written by the translation.
    ASSERT_TRUE(secondLanguageTexts(QStringLiteral("TDictTable.TORDER.1.xml")).isEmpty());

    QStringList visibleTexts;
    // Stands in for the service, so no request is sent. It returns the languages and the text it
    // was given: "Numero" becomes "it>en:Numero", which the file holds with "&gt;". Being called
    // in the middle of the run, it can also read what the progress dialog shows at that moment.
    dm->TranslateFunction = [&](const QString& text, const QString& from, const QString& to) {
        if (fmProgressForm)
            visibleTexts << fmProgressForm->Caption() << fmProgressForm->lbOperazione->Caption()
                         << fmProgressForm->lbDescrizione->Caption();
        return from + u'>' + to + u':' + text;
    };
    ASSERT_TRUE(enabled("acUpdateTranslations"));
    action("acUpdateTranslations")->Execute();
    EXPECT_TRUE(TranslatorClientExists());
    const QStringList texts = secondLanguageTexts(QStringLiteral("TDictTable.TORDER.1.xml"));
    EXPECT_TRUE(texts.contains(QStringLiteral("TDictTable.TORDER.1.xml: Description2=it&gt;en:Numero")))
        << texts.join(u'|').toStdString();
    // Makes sure the progress dialog was seen at least once; an empty list would pass the search
    // for the key without proving anything.
    ASSERT_FALSE(visibleTexts.isEmpty());
    visibleTexts << form->Caption() << recordedTexts() << dm->LogMessages()->Text();
    if (Application)
        visibleTexts << Application->Title();
    for (const char* name : {"acUpdateTranslations", "acEmptyTranslations"})
        visibleTexts << action(name)->Caption() << action(name)->Hint();
    for (const QString& text : visibleTexts)
        EXPECT_FALSE(text.contains(key)) << text.toStdString();

    // A stop is an error, as in the other runs.
    form->pcMain->SetActivePage(form->tsTables);
    StopWhenProgressShows();
    ExpectRaisesWith<Exception>([&] { action("acUpdateTranslations")->Execute(); },
                                {PzLibMessages::ERR_OP_INTERROTTA()});
    EXPECT_EQ(fmProgressForm, nullptr);
}

TEST_F(MainWindowToolsTest, DatabaseToolsOpenWithTheDictionarysSettings)
{
    QList<std::pair<bool, bool>> structures;
    // The first flag follows the child prefix and the second the number of data languages: "CV"
    // with "ITA;ENG" gives true and true, an empty prefix with "ITA" gives false and false.
    form->OnShowDBStructure = [&](bool forPersaObjects, bool multilanguage) {
        structures << std::make_pair(forPersaObjects, multilanguage);
    };
    ASSERT_TRUE(enabled("DBStruct"));
    ChildPrefix = QStringLiteral("CV");
    DataLanguages = QStringLiteral("ITA;ENG");
    action("DBStruct")->Execute();
    ChildPrefix.clear();
    DataLanguages = QStringLiteral("ITA");
    action("DBStruct")->Execute();
    EXPECT_EQ(structures, (QList<std::pair<bool, bool>>{{true, true}, {false, false}}));

    QString connections;
    // These start with the opposite of what is expected, so the checks fail if the handler is
    // never called.
    TFont* font = nullptr;
    bool maximized = true;
    bool login = false;
    form->OnShowDbManager = [&](const QString& file, TFont* f, bool m, const TFDConnectionLoginEvent& l) {
        connections = file;
        font = f;
        maximized = m;
        // Only tells whether a login handler was passed along; the handler itself is not called.
        login = bool(l);
    };
    // Cleared so that the last check shows the action setting the dictionary path to the folder in
    // use before it opens the console.
    SetDictionaryPath(QString());
    ASSERT_TRUE(enabled("acDbManager"));
    action("acDbManager")->Execute();
    EXPECT_EQ(connections, root + QStringLiteral("FDconnections.ini"));
    EXPECT_EQ(font, form->Font());
    EXPECT_FALSE(maximized);
    EXPECT_TRUE(login);
    EXPECT_EQ(GetDictionaryPath(), root);
}

TEST_F(MainWindowToolsTest, PrintShowsTheTablesHelpPageInTheRichTextEditor)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    ASSERT_TRUE(enabled("Print"));
    QString fileName, text;
    bool modified = true;
    QStringList shown;
    AnswerOption(0, &shown);
    // Registered next to the answer for the option dialog, since the editor opens during the same
    // Execute.
    WhenReady([] { return ModalForm<TfmRichEditor>() != nullptr; },
              [&] {
                  // All values are copied out before Close, because the editor may no longer exist
                  // once the action returns.
                  TfmRichEditor* editor = ModalForm<TfmRichEditor>();
                  fileName = editor->FileName();
                  text = editor->Editor->Lines()->Text();
                  modified = editor->Editor->Modified();
                  editor->Close();
              });
    action("Print")->Execute();
    EXPECT_EQ(shown, (QStringList{GryGlobal::SCELTA_STAMPA(), GryGlobal::STAMPA_RTF()}));
    EXPECT_EQ(fileName, QStringLiteral("TCustomer.rtf"));
    EXPECT_TRUE(text.contains(QStringLiteral("TCustomer"))) << text.toStdString();
    EXPECT_FALSE(modified);
}

TEST_F(MainWindowToolsTest, ImportFromTheTranslationRepositoryStartsThere)
{
    // The action is disabled without this folder.
    ASSERT_TRUE(QDir().mkpath(form->TralsationDir()));
    form->pcMain->SetActivePage(form->tsTables);
    ASSERT_TRUE(enabled("actnImportFromTrxRepos"));
    QString start, title;
    // The hook gets the dialog in place of the user. Returning false cancels it, so this first run
    // only shows which folder and title the dialog starts with. The cast relies on this action
    // opening a folder dialog.
    TCommonDialog::SetTestHook([&](TCommonDialog& dialog) {
        auto& folder = static_cast<TFolderDialog&>(dialog);
        start = folder.Directory;
        title = folder.Title;
        return false;
    });
    const QByteArray before = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml"));
    action("actnImportFromTrxRepos")->Execute();
    EXPECT_EQ(start, form->TralsationDir());
    EXPECT_EQ(title, PzMultiLanguageMessages::ROOT_DIR_TITLE());

    // A repository without the second language's units: the error names
    // the folder looked for, and nothing changes.
    const QString chosen = temp.path() + QStringLiteral("/TrxRepository");
    // Returning true accepts the dialog with the folder set here. It has no slash at the end,
    // while the error is expected to name it with one.
    TCommonDialog::SetTestHook([&](TCommonDialog& dialog) {
        static_cast<TFolderDialog&>(dialog).Directory = chosen;
        return true;
    });
    ExpectRaisesWith<Exception>([&] { action("actnImportFromTrxRepos")->Execute(); }, {chosen + u'/'});
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml")), before);
}

TEST_F(MainWindowToolsTest, ZoppoModelsAreWrittenUnderTheZoppoHomeFolder)
{
    const QString savedHome = TZConfig::GetAppHomePath();
    const QString home = temp.path() + QStringLiteral("/Web/");
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("Metadata/Models/")));
    ZoppoHomeFolder = home;
    // A line that must not turn up later: the run has to clear the log before it adds its own
    // lines.
    dm->AddLogError(QStringLiteral("left from an earlier run"));
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    action("acFilterTable")->Execute();
    showModules();
    ASSERT_TRUE(enabled("AddUpdateZoppoPrj"));
    // Declined: nothing is written.
    TDialogTestHook::QueueAnswers({mrNo});
    EXPECT_THROW(action("AddUpdateZoppoPrj")->Execute(), EAbort);
    EXPECT_TRUE(QDir(home + QStringLiteral("Metadata/Models/")).entryList(QDir::Files).isEmpty());
    TDialogTestHook::Reset();
    // Set during the run, as in the unit generation test, so it stays false if the progress dialog
    // never shows.
    bool filterCleared = false;
    WhenReady([] { return fmProgressForm && fmProgressForm->Visible(); },
              [&] { filterCleared = dm->TableFilter().isEmpty(); });
    TDialogTestHook::QueueAnswers({mrYes});
    action("AddUpdateZoppoPrj")->Execute();
    TZConfig::SetAppHomePath(savedHome);
    EXPECT_TRUE(filterCleared);
    EXPECT_FALSE(dm->Computing);
    EXPECT_FALSE(dm->tbModels->ControlsDisabled());
    EXPECT_EQ(recordedTexts(), QStringList{Format(GryGlobal::CONFERMA_OP(), {GryGlobal::GENERAZIONE_MODELS_ZOPPO()})});
    EXPECT_FALSE(QDir(home + QStringLiteral("Metadata/Models/")).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(fmProgressForm, nullptr);
    EXPECT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
    // The log shows this run only: the one column of the sample that no
    // model can hold (a reference to the in-memory user class), then the
    // files written under their folder and the line of counts.
    ASSERT_EQ(logsShown.size(), 1);
    EXPECT_FALSE(logsShown.first().contains(QStringLiteral("left from an earlier run"))) << logsShown.first().toStdString();
    const QStringList lines = logsShown.first().trimmed().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.value(0),
              QStringLiteral("Field Agent of table CUSTOMER skipped: TAppUser is kept in memory and has no model."));
    EXPECT_EQ(lines.value(1), Format(QStringLiteral("In the folder \"%s\":"), {home + QStringLiteral("Metadata/Models/")}));
    // Three of the lines are not files: the skipped field, the folder and the counts themselves. A
    // log of 10 lines therefore has to report 7 files.
    EXPECT_EQ(lines.last(), Format(QStringLiteral("%d files written for 6 modules."), {int(lines.size()) - 3}));
}

} // namespace
