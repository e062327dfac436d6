// The generation and tool actions of the main window: the persistent-class
// units and the Zoppo models, the Markdown help of the data model or of the
// application's menu, the printable help page of one table, the database
// structure window and the SQL console, virtual containers and the
// second-language texts. Long runs show the progress dialog with the
// window's progress handler; a run the user stopped ends in the error
// "operation aborted by the user".

#include "FGryphelNv.h"

#include "DPersaHelpFunzioniNv.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "FDBStructureNv.h"
#include "FDbManagerFireDAC.h"
#include "FLogin.h"
#include "FProgressForm.h"
#include "GryGlobal.h"
#include "TavorinHelpGen.h"

#include "FPzSelectOptions.h"
#include "FRichEditor.h"
#include "PzCommonMessages.h"
#include "PzHelpMarkdown.h"
#include "PzLibMessages.h"
#include "PzMSAzureTranslator.h"
#include "PzMultiLanguage.h"
#include "PzMultiLanguageMessages.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "PzXActnList.h"
#include "PzXMessage.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "RichEdit.h"

#include "DataSet.h"
#include "FileUtils.h"
#include "Format.h"
#include "StringList.h"

#include <QDesktopServices>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <memory>

using namespace GryGlobal;

namespace {

// A null or closed dataset counts as not browsing, and so does one in edit or insert: the actions
// that depend on this are disabled while a change is pending.
bool Browsing(const TDataSet* dataSet)
{
    return dataSet && dataSet->Active() && dataSet->State() == TDataSetState::dsBrowse;
}

// Used for the maximum of the progress dialog: a closed dataset counts as 0, and a negative count
// is raised to 0 too.
int RecordsOf(TDataSet* dataSet)
{
    return dataSet && dataSet->Active() ? std::max(dataSet->RecordCount(), 0) : 0;
}

// The long operations return false when the user has stopped them; this turns that result into an
// error, so that the caller's remaining steps are skipped. It does not return, which lets callers
// use it as a last statement.
[[noreturn]] void RaiseStopped()
{
    RaiseError(PzLibMessages::ERR_OP_INTERROTTA());
}

// Runs `body`, then `after`, also when `body` fails; an error of `after`
// then does not hide the first one.
template <class Body, class After>
void RunThen(Body&& body, After&& after)
{
    // `after` runs once on either path. If `body` fails, an error of `after` is swallowed by the
    // inner catch, and the plain throw then passes on the error of `body`.
    try {
        body();
    } catch (...) {
        try {
            after();
        } catch (...) {
        }
        throw;
    }
    // Outside the try block: when `body` has succeeded, an error of `after` is the only one and
    // reaches the caller.
    after();
}

} // namespace

void TfmGryphelNv::WireTools()
{
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return;
    // Ties an action to its method and its condition, as the helper of the same name does for the
    // field lists. A null hint leaves the action's own hint in place.
    auto on = [this](const char* name, const char* hint, std::function<void()> run, std::function<bool()> enabled) {
        TCustomAction* action = ActionByName(QString::fromLatin1(name));
        if (hint)
            action->SetHint(QString::fromUtf8(hint));
        action->OnExecute = [run = std::move(run)](TObject*) { run(); };
        action->OnUpdate = [action, enabled = std::move(enabled)](TObject*) { action->SetEnabled(enabled()); };
        return action;
    };
    // True if the active page of the main window is one of those listed.
    auto page = [this](std::initializer_list<TTabSheet*> pages) {
        TTabSheet* active = pcMain->ActivePage();
        return std::find(pages.begin(), pages.end(), active) != pages.end();
    };
    // The data module is read again at each update and tested for null, so the actions go off when
    // it is no longer there.
    auto modelsBrowsing = [] { return dmTavorin && Browsing(dmTavorin->tbModels); };
    auto tablesBrowsing = [] { return dmTavorin && Browsing(dmTavorin->tbTables); };

    // The conditions run long after this method has returned, so they take copies of the helper
    // lambdas; references to them would dangle.
    on("POGenerate", "Generazione automatica sorgenti con classi PersaObject", [this] { GenerateSources(false); },
       [=, this] { return page({tsModels}) && modelsBrowsing() && !ChildPrefix.isEmpty(); });
    on("AddUpdateZoppoPrj", "Generazione automatica file dei model per Zoppo...", [this] { GenerateSources(true); },
       [=, this] { return page({tsModels}) && modelsBrowsing() && !ZoppoHomeFolder.isEmpty(); });
    on("AggHelp", "Aggiorna Help file di tipo HelpScribble", [this] { UpdateHelpFile(); }, tablesBrowsing);
    // Depends on the active context, not on the page, because PrintCurrentTable tests the same
    // context.
    on("Print", "Stampa struttura tabella corrente", [this] { PrintCurrentTable(); },
       [=, this] { return FActiveContext == TTavContext::cxTabelle && tablesBrowsing(); });
    on("DBStruct", "Gestione strutture dati di un database esistente", [this] { OpenDBStructure(); },
       tablesBrowsing);
    // Needs no open dataset: the SQL console works from its own connections file.
    on("acDbManager", nullptr, [this] { OpenDbManager(); }, [] { return true; });
    on("acUpdateVirtualContainers", nullptr, [this] { UpdateVirtualContainers(); }, tablesBrowsing);
    // Translating needs the service key, while emptying the texts below does not. Both are limited
    // to the two pages that TranslationTarget can tell apart.
    on("acUpdateTranslations", "Translate fields descriptions", [this] { TranslateDescriptions(); },
       [=, this] { return tablesBrowsing() && !AzureSubscriptionKey.isEmpty() && page({tsFields, tsTables}); });
    on("acEmptyTranslations", nullptr, [this] { EmptyTranslations(); },
       [=, this] { return tablesBrowsing() && page({tsFields, tsTables}); });
    // The folder is looked for at each update, so the action becomes available as soon as the
    // folder exists.
    on("actnImportFromTrxRepos", nullptr, [this] { ImportFromTrxRepository(); },
       [=, this] { return page({tsTables}) && modelsBrowsing() && DirectoryExists(TralsationDir()); });
}

// ---- Units and models --------------------------------------------------------

void TfmGryphelNv::GenerateSources(bool zoppo)
{
    TdmTavorin* dm = dmTavorin;
    const QString operation = zoppo ? GENERAZIONE_MODELS_ZOPPO() : GENERAZIONE_SORGENTI_PO();
    // Asked while nothing has been changed yet, so a refusal has nothing to restore.
    WarningOrAbortFmt(CONFERMA_OP(), {operation});
    // The filter is removed so that the run covers all the tables, not just those shown. It is
    // saved first and put back at the end.
    const QString savedFilter = dm->TableFilter();
    dm->SetTableFilter(QString());
    dm->Computing = true;
    dm->tbModels->DisableControls();
    // Two levels of cleanup: the inner one closes the progress dialog and shows the log, the outer
    // one restores the datasets. Both run after a success, a stop or an error, in that order.
    RunThen(
        [&] {
            RunThen(
                [&] {
                    // Counted after the filter has been removed, so that the maximum fits the
                    // work. The models take two steps for each module, 5 modules giving 10; the
                    // units take one for each table, 40 tables giving 40.
                    const int max = zoppo ? 2 * RecordsOf(dm->tbModels) : RecordsOf(dm->tbTables);
                    StartProgress(operation, max, true, 0, 1, false);
                    // The handler's result goes back to the generator, which is how a stop asked
                    // for in the dialog reaches it.
                    const TPzProgressEvent progress = [this](const QString& text, int step) {
                        return ProgressHandler(text, step);
                    };
                    bool done = false;
                    if (zoppo) {
                        // The log shows what this run reported, nothing older.
                        dm->ClearLogMessages();
                        done = dm->GeneraModelsZoppo(progress, ZoppoHomeFolder);
                    } else {
                        done = dm->GeneraPOUnits(progress, ChildPrefix, dm->DictionaryDir(), DataLanguages);
                    }
                    // Raised inside the body, so that both cleanups still run before the error
                    // leaves.
                    if (!done)
                        RaiseStopped();
                },
                [this] {
                    // The progress dialog is closed before the log appears. The log is shown after
                    // a failed run too, when its messages are most needed.
                    EndProgress();
                    ShowLastLog();
                });
        },
        [&] {
            // The order matters: the move to the first module is made while Computing is still
            // set, then the flag is cleared and the filter put back, and the last call brings the
            // window up to date once for all of it.
            dm->tbModels->EnableControls();
            dm->tbModels->First();
            dm->Computing = false;
            if (!savedFilter.isEmpty())
                dm->SetTableFilter(savedFilter);
            // The move to the first module happened while scrolls were not
            // followed: the explorer and the title show that module now.
            DataSetAfterScroll(dm->tbModels);
        });
}

// ---- Help --------------------------------------------------------------------

void TfmGryphelNv::UpdateHelpFile()
{
    // One option to a line, and the answer is the line's index: 0 for the help of the application,
    // 1 for that of the data model.
    const QString options = Format(GENERATE_HELP_APP(), {HELPUTENTE_VUOTO()}) + QStringLiteral("\r\n")
                            + Format(GENERATE_HELP_MODEL(), {DIZIONARIO_VUOTO()});
    const int chosen = SelectOption(options, Font(), false, GENERATE_HELP_TITLE(), 0, 0);
    // Any other answer, such as that of a closed dialog, ends here with nothing written.
    if (chosen != 0 && chosen != 1)
        return;
    GenerateHelp(chosen == 0);
}

// Reads a template, lets one of two generators add its pages to it, saves the result with an index
// and offers to open it. The path of the written file is returned whatever the user answers.
QString TfmGryphelNv::GenerateHelp(bool userGuide)
{
    TdmTavorin* dm = dmTavorin;
    const QString dir = dm->DictionaryDir();
    // The mode and the context prefix are set before the template is read and the pages are
    // generated.
    HelpMenuMode = userGuide;
    const QString templateFile = dir + (userGuide ? HELPUTENTE_VUOTO() : DIZIONARIO_VUOTO());
    const auto help = std::make_unique<TMDHelpStructure>();
    HelpContextPrefix = QStringLiteral("Rodezode");
    help->ReadHelpFile(templateFile);

    // Tables count twice: 10 procedures, 40 tables and 5 views give 10 + 80 + 5 = 95 steps.
    const int max = RecordsOf(dm->tbStoredProc) + 2 * RecordsOf(dm->tbTables) + RecordsOf(dm->tbViews);
    StartProgress(GENERAZIONE_HELP_SCRIBBLE(), max, true, 0, 1, false);
    RunThen(
        [&] {
            const TPzProgressEvent progress = [this](const QString& text, int step) {
                return ProgressHandler(text, step);
            };
            bool done = false;
            // Both generators fill the same help object, so all that follows is common to the two
            // kinds of help.
            if (userGuide) {
                TdmPersaHelpFunzioni menuHelp(nullptr);
                done = menuHelp.CreaHelpMenu(dm->DictCacheList(), dm->icDictXML, dir, 1000, DictionaryName,
                                             help.get(), progress);
            } else {
                done = GenerateSchemaHelp(dm->icDictXML, 1000, DictionaryName, help.get(), progress);
            }
            // A stop leaves before anything is saved, so the help files of an earlier run stay as
            // they were.
            if (!done)
                RaiseStopped();
        },
        [] { EndProgress(); });

    // The generated file takes its base name from the setting for the chosen kind: "Guide.hlp"
    // gives "Guide.md".
    const QString output = dir + ChangeFileExt(userGuide ? HelpFileName : HelpDocName, QStringLiteral(".md"));
    // The new ending replaces ".md" with its dot, so "Guide.md" gets the index "Guide_Index.md"
    // beside it.
    const QString indexFile = ChangeFileExt(output, QStringLiteral("_Index.md"));
    help->SaveToFile(output, indexFile);
    // The placeholder is replaced in the saved page file, in upper or lower case alike; the index
    // file and the help object are left as they are.
    QString text = ReadTextFile(output, true);
    text.replace(QStringLiteral("**ApplicationName**"), QStringLiteral("**") + DictionaryName + QStringLiteral("**"),
                 Qt::CaseInsensitive);
    WriteTextFile(text, output, true);
    // The closing question says where the pages went and how many they are.
    const QString written = Format(GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("STR_HELP_SCRITTO"),
                                                       QStringLiteral("Scritte %d pagine di help nella cartella \"%s\"."),
                                                       QStringLiteral("%d help pages written into the folder \"%s\".")),
                                   {int(help->Topics().size()), ExtractFilePath(output)});
    if (ConfirmMessage(written + QStringLiteral("\r\n") + Format(PzCommonMessages::STR_ASK_TO_OPEN_FILE(), {output})))
        OpenDocument(output);
    return output;
}

void TfmGryphelNv::OpenDocument(const QString& fileName)
{
    // A file URL: the opener never takes the path for an option or for
    // another scheme.
    const QUrl url = QUrl::fromLocalFile(ExpandFileName(fileName));
    // A handler in OnOpenUrl takes the place of the desktop's opener, and its result is treated in
    // the same way.
    const bool opened = OnOpenUrl ? OnOpenUrl(url.toString()) : QDesktopServices::openUrl(url);
    // A desktop with no program for the file says so, naming it: the file
    // is written all the same.
    if (!opened)
        MessageDialog(Format(GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("ERR_APERTURA_DOCUMENTO"),
                                                 QStringLiteral("Nessun programma del desktop apre il file \"%s\"."),
                                                 QStringLiteral("No program of this desktop opens the file \"%s\".")),
                             {url.toLocalFile()}),
                      TMsgDlgType::mtWarning, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---- Print -------------------------------------------------------------------

void TfmGryphelNv::PrintCurrentTable()
{
    // Tested again because the method can be called without the action that checks it.
    if (FActiveContext != TTavContext::cxTabelle)
        return;
    if (SelectOption(STAMPA_RTF(), Font(), false, SCELTA_STAMPA(), 0, 0) != 0)
        return;
    TdmTavorin* dm = dmTavorin;
    // The help ids are assigned before the table is taken, because its Id_help is the number under
    // which the page is generated and then read back.
    dm->AssignIdHelp();
    TDictTable* table = dm->CurrentTable();
    if (!table)
        return;
    TStringList lines;
    {
        TCursorGuard cursor(crHourGlass);
        // The help is built in memory for this one table. The page's lines are copied out, so the
        // help object and the hourglass cursor are gone before the editor opens.
        TMDHelpStructure help;
        const int pageId = table->Id_help();
        GenerateTableHelp(table, pageId, &help);
        help.GetHelpPage(pageId, lines);
    }
    // The form is created without an owner, so the pointer frees it when the method ends, also
    // after an error.
    std::unique_ptr<TfmRichEditor> editor(NewForm<TfmRichEditor>(nullptr));
    editor->SetFileName(table->TabLgName() + QStringLiteral(".rtf"));
    // The page is Markdown: the editor shows it formatted (headings, bold,
    // lists), the way it is printed, not its markup.
    // A table's delimiter cells get three hyphens: the page's "|-|" is a
    // delimiter row to GitHub's reader, Qt's wants at least three.
    static const QRegularExpression delimiterRow(QStringLiteral("^\\|(\\s*:?-+:?\\s*\\|)+\\s*$"));
    // Each run of hyphens in a delimiter row becomes three and the colons stay: "|-|:-:|" turns
    // into "|---|:---:|". A data row such as "| a-b | c |" does not match the first pattern and
    // keeps its hyphens.
    static const QRegularExpression hyphens(QStringLiteral("-+"));
    QStringList text;
    for (int i = 0; i < lines.Count(); ++i) {
        QString line = lines.Get(i);
        if (delimiterRow.match(line).hasMatch())
            line.replace(hyphens, QStringLiteral("---"));
        text << line;
    }
    QTextDocument page;
    page.setMarkdown(text.join(u'\n'), QTextDocument::MarkdownDialectGitHub);
    editor->Editor->SetDocument(RichTextOfDocument(&page));
    // Filling the editor is not an edit by the user: the page opens as unmodified.
    editor->Editor->SetModified(false);
    editor->ShowModal();
}

// ---- Database tools --------------------------------------------------------------

void TfmGryphelNv::OpenDBStructure()
{
    const bool forPersaObjects = !ChildPrefix.isEmpty();
    // A semicolon means that more than one language is listed: "IT;EN" gives true, "IT" gives
    // false.
    const bool multilanguage = DataLanguages.contains(u';');
    // A handler, if set, receives the same two flags in place of the window.
    if (OnShowDBStructure)
        OnShowDBStructure(forPersaObjects, multilanguage);
    else
        ShowDBStructure(forPersaObjects, multilanguage);
}

void TfmGryphelNv::OpenDbManager()
{
    // The dictionary path is set before the console opens, and the connections file is taken from
    // the same folder.
    SetDictionaryPath(DictionaryDir());
    const QString connections = DictionaryDir() + QStringLiteral("FDconnections.ini");
    // The login form is created at the first login and kept in fmLoginDB for the later ones, with
    // the application as its owner. The function captures nothing of this window, so it can
    // outlive it.
    const TFDConnectionLoginEvent login = [](TFDConnection* connection, TStrings& params) {
        if (!fmLoginDB)
            fmLoginDB = NewForm<TfmLoginDB>(Application);
        fmLoginDB->FireDACLogin(connection, params);
    };
    if (OnShowDbManager)
        OnShowDbManager(connections, Font(), false, login);
    else
        ShowDbManager(connections, Font(), false, login);
}

// ---- Virtual containers -----------------------------------------------------------

void TfmGryphelNv::UpdateVirtualContainers()
{
    TdmTavorin* dm = dmTavorin;
    // The question comes before the progress dialog opens, so a refusal leaves no dialog to close.
    ConfirmOrAbort(TRASFORMA_CONTENITORI_IN_VIRTUALI());
    StartProgress(TRASFORMA_CONTENITORI_IN_VIRTUALI(), RecordsOf(dm->tbTables), true, 0, 1, false);
    RunThen(
        [&] {
            // The handler's answer goes back to the update, and a false result becomes the error
            // of a stopped run, after which the progress dialog is still closed.
            if (!dm->UpdateContainersToVirtual(
                    [this](const QString& text, int step) { return ProgressHandler(text, step); }))
                RaiseStopped();
        },
        [] { EndProgress(); });
}

// ---- Second-language texts ----------------------------------------------------------

bool TfmGryphelNv::TranslationTarget(QString& className, QString& shown, int& max) const
{
    // Works out what the two translation actions apply to: the class name for the data module, the
    // text shown in the question and the number of progress steps. False means that there is
    // nothing to work on.
    TdmTavorin* dm = dmTavorin;
    // Emptied first because the tables page leaves it so, and an empty name stands for all the
    // tables.
    className.clear();
    if (pcMain->ActivePage() == tsFields) {
        // The fields page without a table: nothing to work on (an empty
        // class name would mean every table).
        TDictTable* table = dm->CurrentTable();
        if (!table)
            return false;
        className = table->TabLgName();
        shown = className;
        // For a single class the steps are its fields; for the whole list, below, they are the
        // tables.
        max = RecordsOf(dm->tbFields);
    } else {
        // Any page other than the fields page is taken as the tables page; the conditions of both
        // actions admit no third one.
        shown = tsTables->Caption();
        max = RecordsOf(dm->tbTables);
    }
    return true;
}

// Common to translating and emptying, which differ in the last argument alone. The progress title
// is the hint of the translation action in both cases.
void TfmGryphelNv::RunTranslations(const QString& className, int max, bool emptying)
{
    TdmTavorin* dm = dmTavorin;
    StartProgress(ActionByName(QStringLiteral("acUpdateTranslations"))->Hint(), max, true, 0, 1, false);
    RunThen(
        [&] {
            if (!dm->UpdateTranslations(
                    className, [this](const QString& text, int step) { return ProgressHandler(text, step); },
                    emptying))
                RaiseStopped();
        },
        [] { EndProgress(); });
}

void TfmGryphelNv::TranslateDescriptions()
{
    // The key goes to the translation client and nowhere else.
    InitTranslatorClient(AzureSubscriptionKey);
    QString className;
    QString shown;
    int max = 0;
    // Without a table on the fields page the method ends quietly, with no progress dialog.
    if (TranslationTarget(className, shown, max))
        RunTranslations(className, max, false);
}

void TfmGryphelNv::EmptyTranslations()
{
    QString className;
    QString shown;
    int max = 0;
    if (!TranslationTarget(className, shown, max))
        return;
    // Emptying removes texts, so unlike translating it asks first. The question names the class,
    // or carries the caption of the tables page when all the tables are meant.
    if (!ConfirmMessageFmt(PzCommonMessages::STR_ASK_TO_EMPTY_TRX(), {shown}))
        return;
    RunTranslations(className, max, true);
}

void TfmGryphelNv::ImportFromTrxRepository()
{
    TFolderDialog dialog(nullptr);
    // The dialog opens on the folder whose existence enables the action, but the user may choose
    // another one.
    dialog.Directory = TralsationDir();
    dialog.Title = PzMultiLanguageMessages::ROOT_DIR_TITLE();
    if (!dialog.Execute())
        return;
    TCursorGuard cursor(crHourGlass);
    // The folder is passed with its closing separator, so "/data/trx" becomes "/data/trx/" and one
    // that already ends with it is unchanged.
    dmTavorin->LoadTrxRepository(IncludeTrailingPathDelimiter(dialog.Directory));
}
