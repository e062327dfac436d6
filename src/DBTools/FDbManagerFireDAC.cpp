/*
 * Builds and runs a window that lists the connections of an ini file, opens one, shows the
 * structure and data of its tables and runs SQL typed in an editor. SetConnectionIniFileName fills
 * the alias list from which Connect picks. Once connected, the current row of the table list
 * drives ShowDetails, which ends in IndexChanged; FBrowsing keeps the data-change handlers from
 * re-entering this chain. SQL passes through RunStatement, which either shows rows or works in a
 * transaction that waits for Commit, Rollback or the question asked at closing. The action list's
 * update pass enables the commands and calls UpdateWindow.
 */
#include "FDbManagerFireDAC.h"

#include "DbToolsCommon.h"
#include "SQLEditor.h"

#include "DPzXActionResourcesVCL.h"
#include "PzDbLib.h"
#include "PzFDMetadata.h"
#include "PzFireDAC.h"
#include "PzStrUtils.h"
#include "PzWin32.h"
#include "PzXDbGrid.h"
#include "PzXMessage.h"
#include "fmTrxBase.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "DBNavigator.h"
#include "DBStdCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "Keys.h"
#include "Menus.h"
#include "ProgressBar.h"
#include "Splitter.h"
#include "StdCtrls.h"

#include "DataSource.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "StringList.h"

#include <QApplication>
#include <QFileInfo>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmDbManagerFireDAC, TForm)

#include "PzMultiLanguage.h"

// The console's messages, in Italian and English; other languages come from
// the unit's translation file.
namespace FDbManagerFireDACMessages {

// The Id is used twice: as the function name and, turned into a string, as the key handed to
// GetMsgMultiLanguage. Renaming a message therefore also changes the key it is looked up by.
#define DBMANAGER_MESSAGE(Id, ItalianText, EnglishText)                                                  \
    QString Id()                                                                                       \
    {                                                                                                  \
        return GetMsgMultiLanguage(QStringLiteral("FDbManagerFireDAC"), QStringLiteral(#Id),            \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText));          \
    }

// Callers fill the placeholders by position through Format, so the Italian and English texts must
// hold the same ones in the same order. ERR_ALIAS_NON_TROVATO, for example, takes the alias first
// and the file second.
DBMANAGER_MESSAGE(ERR_FILE_CONFIGURAZIONE, "Il file di configurazione %s non esiste",
                  "The configuration file %s does not exist")
DBMANAGER_MESSAGE(ERR_ALIAS_NON_TROVATO, "Alias %s non trovato nel file di configurazione %s",
                  "Alias %s not found in the configuration file %s")
DBMANAGER_MESSAGE(STR_PARAMETRO, "Parametro", "Parameter")
DBMANAGER_MESSAGE(STR_VALORE, "Valore", "Value")
DBMANAGER_MESSAGE(STR_RIGHE_INTERESSATE, "La query ha interessato %d righe", "The query affected %d rows")
DBMANAGER_MESSAGE(ERR_OPERAZIONE_SQL, "Errore operazione SQL:%s%s", "SQL operation error:%s%s")
DBMANAGER_MESSAGE(ASK_COMMIT, "Ci sono operazioni pendenti sul database: confermi registrazione (SQL commit)?",
                  "There are pending operations on the database: do you confirm saving them (SQL commit)?")
DBMANAGER_MESSAGE(ASK_ROLLBACK, "Ci sono operazioni pendenti sul database: confermi abbandono (SQL Rollback)?",
                  "There are pending operations on the database: do you confirm discarding them (SQL Rollback)?")
DBMANAGER_MESSAGE(ASK_USCIRE_DATI_NON_MEMORIZZATI,
                  "Attenzione: i dati non sono stati memorizzati! Uscire ugualmente?",
                  "Warning: the data have not been saved! Exit anyway?")
DBMANAGER_MESSAGE(ASK_COMMIT_ROLLBACK_USCITA,
                  "Ci sono operazioni pendenti sul database non registrate. "
                  "Registrarle (Sì: SQL commit) o abbandonarle (No: SQL rollback)?",
                  "There are pending operations on the database that are not saved. "
                  "Save them (Yes: SQL commit) or discard them (No: SQL rollback)?")

#undef DBMANAGER_MESSAGE

} // namespace FDbManagerFireDACMessages

using namespace FDbManagerFireDACMessages;

namespace {

// A dialog filter is a row of pairs split by bars, description first and then its mask, so an
// entry must be added as two parts.
const QString ScriptFilter = QStringLiteral("SQL script (*.sql)|*.sql|All files|*.*");
// Goes between the heading of ERR_OPERAZIONE_SQL and the database's own message, so that the
// latter starts on a new line.
const QString LineBreak = QStringLiteral("\r\n");

// Hands the component back with its own type, so a control can be made, named and stored in one
// expression.
template <class T>
T* Named(T* component, const QString& name)
{
    component->SetName(name);
    return component;
}

// Pages take their index from the order of these calls within one page control. The constructor
// relies on that when it selects index 0, so a new page placed before the first would become the
// opening one.
TTabSheet* NewPage(TComponent* owner, TPageControl* control, const QString& name, const QString& caption)
{
    auto* page = Named(new TTabSheet(owner), name);
    page->SetPageControl(control);
    page->SetCaption(caption);
    return page;
}

// Grids start read-only. A grid meant for editing has to lift that itself, as dgElenco does in
// BuildComponents. The source may be null for a grid that is attached later.
TPzXDbGrid* NewGrid(TComponent* owner, TWinControl* parent, const QString& name, TDataSource* source, TAlign align)
{
    auto* grid = Named(new TPzXDbGrid(owner), name);
    grid->SetParent(parent);
    grid->SetAlign(align);
    grid->SetReadOnly(true);
    grid->SetDataSource(source);
    return grid;
}

TDataSource* NewSource(TComponent* owner, const QString& name, TDataSet* dataSet)
{
    auto* source = Named(new TDataSource(owner), name);
    source->SetDataSet(dataSet);
    return source;
}

// Decides by the first six letters after trimming, whatever their case: "  select * from T" gives
// "SELECT" and is run as a query. A text that begins with WITH or with a comment gives other
// letters and takes the ExecSQL route of RunStatement.
bool StartsWithSelect(const QString& text)
{
    return Trim(text).toUpper().left(6) == QStringLiteral("SELECT");
}

} // namespace

// The build order matters: BuildActions assigns actions to buttons made by BuildComponents,
// BuildMenus uses the actions, and BuildMemoField needs the results page and has to add its
// controls last.
TfmDbManagerFireDAC::TfmDbManagerFireDAC(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmDbManagerFireDAC"));
    SetCaption(QStringLiteral("Varunel Database Manager"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(1000);
    SetClientHeight(640);
    BuildComponents();
    BuildActions();
    BuildMenus();
    BuildMemoField();
    OnCloseQuery = [this](TObject* sender, bool& canClose) { FormCloseQuery(sender, canClose); };
    OnShow = [this](TObject*) { HideInactivePages(this); };
    ReadState(QStringLiteral("fmDbManagerFireDAC"));
    TranslateWindow(this);
    // The first pages are selected after ReadState, so this choice has the last word over whatever
    // was selected before.
    pcDatabase->SetActivePageIndex(0);
    pcStruttura->SetActivePageIndex(0);
    pcQuery->SetActivePageIndex(0);
}

TfmDbManagerFireDAC::~TfmDbManagerFireDAC()
{
    // The grids and the memo let go of their data sets, the data sets of the
    // connection, before any of them is freed.
    for (TPzXDbGrid* grid : {dgTabelle, dgColumns, dgIndexes, dgFieldsIndex, dgElenco, dgQuery})
        grid->SetDataSource(nullptr);
    MemoField->SetDataSource(nullptr);
    DBNavigator->SetDataSource(nullptr);
    // Closing the connection runs handlers that close data sets. With the flag up, a data change
    // reported meanwhile returns at once from ShowDetails and IndexChanged instead of reopening
    // details.
    FBrowsing = true;
    try {
        SQLMetadata->Close();
    } catch (...) {
    }
}

// Creates the connection, data sets, sources and visible controls, with this window as owner of
// them all. Data objects come first because the grids are given their sources on creation. Parents
// must likewise exist before the controls placed on them.
void TfmDbManagerFireDAC::BuildComponents()
{
    SQLMetadata = Named(new TPzFDConnection(this), QStringLiteral("SQLMetadata"));
    // Macro handling is off so that characters such as & and ! in a typed statement reach the
    // database as they are, instead of being taken for FireDAC macros.
    SQLMetadata->ResourceOptions().MacroCreate = false;
    SQLMetadata->ResourceOptions().MacroExpand = false;
    // Statements are executed without a separate prepare step, which suits SQL text that is typed
    // once and run once.
    SQLMetadata->ResourceOptions().DirectExecute = true;
    SQLMetadata->SetLoginPrompt(false);
    // The separator belongs to the connection definition, so it is read again at each connect. A
    // definition without SQLScriptSeparator falls back to the semicolon, which also replaces a
    // separator left by the previous connection.
    SQLMetadata->AfterConnect = [this](TFDConnection*) {
        FSQLScriptSeparator = SQLMetadata->ConnectionParams().Values(QStringLiteral("SQLScriptSeparator"));
        if (FSQLScriptSeparator.isEmpty())
            FSQLScriptSeparator = QStringLiteral(";");
    };
    SQLMetadata->BeforeDisconnect = [this](TFDConnection*) { tbTabelle->Close(); };
    SQLMetadata->AfterDisconnect = [this](TFDConnection*) {
        // The flag is raised around the closes because each of them can report a data change, and
        // a handler running halfway would try to open details on a connection that is gone. It is
        // lowered afterwards so that the next connect can show details.
        FBrowsing = true;
        for (TDataSet* d : std::initializer_list<TDataSet*>{tbTabelle, tbCampiTabella, tbIndiciTabella, tbCampiIndici,
                                                            tbDati, tbQuery})
            d->Close();
        FBrowsing = false;
    };
    // The four metadata sets differ only in the kind of catalog information they return. The
    // schema and object names are filled in later, by Connect, ShowDetails and IndexChanged.
    auto metadata = [this](const QString& name, TFDPhysMetaInfoKind kind) {
        auto* m = Named(new TPzFDMetadata(this), name);
        m->SetConnection(SQLMetadata);
        m->SetMetaInfoKind(kind);
        return m;
    };
    tbTabelle = metadata(QStringLiteral("tbTabelle"), TFDPhysMetaInfoKind::mkTables);
    tbCampiTabella = metadata(QStringLiteral("tbCampiTabella"), TFDPhysMetaInfoKind::mkTableFields);
    tbIndiciTabella = metadata(QStringLiteral("tbIndiciTabella"), TFDPhysMetaInfoKind::mkIndexes);
    tbCampiIndici = metadata(QStringLiteral("tbCampiIndici"), TFDPhysMetaInfoKind::mkIndexFields);
    tbDati = Named(new TPzFDTable(this), QStringLiteral("tbDati"));
    tbDati->SetConnection(SQLMetadata);
    // Edits made in the data grid are kept in memory and reach the database only through
    // ApplyDataUpdates. DataUpdatesPending counts them to enable the buttons and to warn at
    // closing.
    tbDati->SetCachedUpdates(true);
    tbQuery = Named(new TPzFDSimpleDataSet(this), QStringLiteral("tbQuery"));
    tbQuery->SetConnection(SQLMetadata);
    dsTabelle = NewSource(this, QStringLiteral("dsTabelle"), tbTabelle);
    dsCampiTabella = NewSource(this, QStringLiteral("dsCampiTabella"), tbCampiTabella);
    dsIndiciTabella = NewSource(this, QStringLiteral("dsIndiciTabella"), tbIndiciTabella);
    dsCampiIndici = NewSource(this, QStringLiteral("dsCampiIndici"), tbCampiIndici);
    dsDati = NewSource(this, QStringLiteral("dsDati"), tbDati);
    dsQuery = NewSource(this, QStringLiteral("dsQuery"), tbQuery);
    // A null field means that the record as a whole changed, as when the user moves to another
    // table. A change of a single field names that field and needs no new details.
    dsTabelle->OnDataChange = [this](TObject*, TField* field) {
        if (!field)
            ShowDetails();
    };
    dsIndiciTabella->OnDataChange = [this](TObject*, TField* field) {
        if (!field)
            IndexChanged();
    };
    tbTabelle->AfterOpen = [this](TDataSet*) { FitGridColumns(dgTabelle, 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME")); };
    tbCampiTabella->AfterOpen = [this](TDataSet*) {
        FitGridColumns(dgColumns, 100, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
    };
    tbIndiciTabella->AfterOpen = [this](TDataSet*) {
        FitGridColumns(dgIndexes, 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
    };
    tbCampiIndici->AfterOpen = [this](TDataSet*) {
        FitGridColumns(dgFieldsIndex, 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
    };

    TDmActionResources::Singleton();
    // Must exist before the toolbars below and before BuildActions, which asks it for the index of
    // each icon.
    ilConsole = Named(new TSvgIconImageList(this), QStringLiteral("ilConsole"));
    auto* images = ilConsole;
    tbMain = Named(new TToolBar(this), QStringLiteral("tbMain"));
    tbMain->SetParent(this);
    tbMain->SetImages(images);
    tbMain->SetShowCaptions(false);
    tbMain->SetAlign(TAlign::alTop);

    paLeft = Named(new TPanel(this), QStringLiteral("paLeft"));
    paLeft->SetParent(this);
    paLeft->SetWidth(200);
    paLeft->SetAlign(TAlign::alLeft);
    paLeft->SetCaption(QStringLiteral("Database List"));
    paLeft->SetShowCaption(false);
    auto* lbTitle = Named(new TLabel(this), QStringLiteral("lbDatabaseList"));
    lbTitle->SetParent(paLeft);
    lbTitle->SetAlign(TAlign::alTop);
    lbTitle->SetCaption(QStringLiteral("Database List"));
    lbAlias = Named(new TListBox(this), QStringLiteral("lbAlias"));
    lbAlias->SetParent(paLeft);
    lbAlias->SetAlign(TAlign::alClient);
    // Sorting means that a position in the list does not match the order of the sections in the
    // ini file, so an alias is looked up by its text and not by its index.
    lbAlias->SetSorted(true);
    lbAlias->OnClick = [this](TObject* sender) { lbAliasClick(sender); };
    lbAlias->OnDblClick = [this](TObject*) { Connect(); };

    pcDatabase = Named(new TPageControl(this), QStringLiteral("pcDatabase"));
    pcDatabase->SetParent(this);
    pcDatabase->SetAlign(TAlign::alClient);
    tsSummary = NewPage(this, pcDatabase, QStringLiteral("tsSummary"), QStringLiteral("Summary"));
    sgRiepilogo = Named(new TStringGrid(this), QStringLiteral("sgRiepilogo"));
    sgRiepilogo->SetParent(tsSummary);
    sgRiepilogo->SetAlign(TAlign::alClient);
    sgRiepilogo->SetColCount(2);
    sgRiepilogo->SetFixedCols(0);
    sgRiepilogo->SetDefaultColWidth(220);

    tsStructure = NewPage(this, pcDatabase, QStringLiteral("tsStructure"), QStringLiteral("Data structure"));
    auto* paTables = Named(new TPanel(this), QStringLiteral("paTables"));
    paTables->SetParent(tsStructure);
    paTables->SetShowCaption(false);
    paTables->SetBevelOuter(TBevelCut::bvNone);
    paTables->SetWidth(320);
    paTables->SetAlign(TAlign::alLeft);
    cbShowDetails = Named(new TCheckBox(this), QStringLiteral("cbShowDetails"));
    cbShowDetails->SetParent(paTables);
    cbShowDetails->SetAlign(TAlign::alTop);
    cbShowDetails->SetCaption(QStringLiteral("Show fields, indexes and data of selected table/view"));
    // The box is ticked before its handler is assigned, so this does not run ShowDetails while the
    // window is still being built.
    cbShowDetails->SetChecked(true);
    cbShowDetails->OnClick = [this](TObject*) { ShowDetails(); };
    dgTabelle = NewGrid(this, paTables, QStringLiteral("dgTabelle"), dsTabelle, TAlign::alClient);
    {
        // The option set is copied, changed and written back, which keeps the options the grid
        // already had.
        TDBGridOptions options = dgTabelle->Options();
        options.Include(TDBGridOption::dgMultiSelect);
        options.Include(TDBGridOption::dgRowSelect);
        dgTabelle->SetOptions(options);
    }
    dgTabelle->SetIncrementalSearch(true);
    dgTabelle->SetShowSortOrder(true);
    pcStruttura = Named(new TPageControl(this), QStringLiteral("pcStruttura"));
    pcStruttura->SetParent(tsStructure);
    pcStruttura->SetAlign(TAlign::alClient);
    tsColumns = NewPage(this, pcStruttura, QStringLiteral("tsColumns"), QStringLiteral("Columns"));
    dgColumns = NewGrid(this, tsColumns, QStringLiteral("dgColumns"), dsCampiTabella, TAlign::alClient);
    tsIndexes = NewPage(this, pcStruttura, QStringLiteral("tsIndexes"), QStringLiteral("Indexes"));
    dgIndexes = NewGrid(this, tsIndexes, QStringLiteral("dgIndexes"), dsIndiciTabella, TAlign::alTop);
    dgIndexes->SetHeight(200);
    dgFieldsIndex = NewGrid(this, tsIndexes, QStringLiteral("dgFieldsIndex"), dsCampiIndici, TAlign::alClient);
    tsData = NewPage(this, pcStruttura, QStringLiteral("tsData"), QStringLiteral("Data"));
    auto* paData = Named(new TPanel(this), QStringLiteral("paData"));
    paData->SetParent(tsData);
    paData->SetShowCaption(false);
    paData->SetBevelOuter(TBevelCut::bvNone);
    paData->SetHeight(32);
    paData->SetAlign(TAlign::alTop);
    DBNavigator = Named(new TDBNavigator(this), QStringLiteral("DBNavigator"));
    DBNavigator->SetParent(paData);
    DBNavigator->SetBounds(4, 4, 240, 25);
    DBNavigator->SetDataSource(dsDati);
    btApplyUpdates = Named(new TButton(this), QStringLiteral("btApplyUpdates"));
    btApplyUpdates->SetParent(paData);
    btApplyUpdates->SetBounds(252, 4, 100, 25);
    btUndo = Named(new TButton(this), QStringLiteral("btUndo"));
    btUndo->SetParent(paData);
    btUndo->SetBounds(356, 4, 80, 25);
    dgElenco = NewGrid(this, tsData, QStringLiteral("dgElenco"), dsDati, TAlign::alClient);
    dgElenco->SetReadOnly(false);
    pcStruttura->OnChange = [this](TObject*) { UpdateWindow(); };
    // Entering the structure page always starts on its first inner page, Columns, whatever was
    // open there before.
    pcDatabase->OnChange = [this](TObject*) {
        if (pcDatabase->ActivePage() == tsStructure)
            pcStruttura->SetActivePageIndex(0);
    };

    tsSQL = NewPage(this, pcDatabase, QStringLiteral("tsSQL"), QStringLiteral("SQL Script"));
    tbEditor = Named(new TToolBar(this), QStringLiteral("tbEditor"));
    tbEditor->SetParent(tsSQL);
    tbEditor->SetImages(images);
    tbEditor->SetShowCaptions(false);
    tbEditor->SetAlign(TAlign::alTop);
    paGauge = Named(new TPanel(this), QStringLiteral("paGauge"));
    paGauge->SetParent(tsSQL);
    paGauge->SetShowCaption(false);
    paGauge->SetHeight(22);
    paGauge->SetAlign(TAlign::alTop);
    // Hidden until ExecuteScript needs it; that method hides it again on both its normal and its
    // failing way out.
    paGauge->SetVisible(false);
    pbElaborazione = Named(new TProgressBar(this), QStringLiteral("pbElaborazione"));
    pbElaborazione->SetParent(paGauge);
    pbElaborazione->SetAlign(TAlign::alClient);
    pcQuery = Named(new TPageControl(this), QStringLiteral("pcQuery"));
    pcQuery->SetParent(tsSQL);
    pcQuery->SetHeight(260);
    pcQuery->SetAlign(TAlign::alBottom);
    QueryEditor = Named(new TSQLEditor(this), QStringLiteral("QueryEditor"));
    QueryEditor->SetParent(tsSQL);
    QueryEditor->SetAlign(TAlign::alClient);
    tsResults = NewPage(this, pcQuery, QStringLiteral("tsResults"), QStringLiteral("Query results"));
    // Starts without a source. RunStatement attaches dsQuery after a successful SELECT, and
    // ResultShown reads that link to tell whether there are rows to show.
    dgQuery = NewGrid(this, tsResults, QStringLiteral("dgQuery"), nullptr, TAlign::alClient);
    // Entering the grid and moving between its columns both check for a memo column, while leaving
    // the grid puts the memo panel away.
    dgQuery->OnColEnter = [this](TObject*) { QueryGridColEnter(); };
    dgQuery->OnEnter() = [this](TObject*) { QueryGridColEnter(); };
    dgQuery->OnExit() = [this](TObject*) { QueryGridExit(); };
    tsMessages = NewPage(this, pcQuery, QStringLiteral("tsMessages"), QStringLiteral("Messages"));
    QueryMemo = Named(new TMemo(this), QStringLiteral("QueryMemo"));
    QueryMemo->SetParent(tsMessages);
    QueryMemo->SetAlign(TAlign::alClient);
    QueryMemo->SetReadOnly(true);
    QueryMemo->SetScrollBars(TScrollStyle::ssBoth);

    odConfig = Named(new TOpenDialog(this), QStringLiteral("odConfig"));
    odConfig->DefaultExt = QStringLiteral("*.ini");
    odConfig->Filter = QStringLiteral("Connection ini file (.ini)|*.ini|All files|*.*");
    odScript = Named(new TOpenDialog(this), QStringLiteral("odScript"));
    odScript->DefaultExt = QStringLiteral("*.sql");
    odScript->Filter = ScriptFilter;
    sdScript = Named(new TSaveDialog(this), QStringLiteral("sdScript"));
    sdScript->DefaultExt = QStringLiteral("*.sql");
    sdScript->Filter = ScriptFilter;
    sdScript->Options.Include(TOpenOption::ofOverwritePrompt);
}

// Made last: the window layer's tab chain loops once a hidden multi-line
// edit sits in it and another control is added after.
void TfmDbManagerFireDAC::BuildMemoField()
{
    MemoField = Named(new TDBMemo(this), QStringLiteral("MemoField"));
    MemoField->SetParent(tsResults);
    MemoField->SetWidth(260);
    MemoField->SetAlign(TAlign::alRight);
    MemoField->SetReadOnly(true);
    spMemo = Named(new TSplitter(this), QStringLiteral("spMemo"));
    spMemo->SetParent(tsResults);
    spMemo->SetAlign(TAlign::alRight);
    // Both stay hidden until QueryGridColEnter meets a memo column.
    MemoField->SetVisible(false);
    spMemo->SetVisible(false);
}

// Makes the actions, the rule that enables them and the two toolbars. Captions, icons, shortcuts
// and the enabled state live in the action, so buttons and menu items that share one stay in step.
void TfmDbManagerFireDAC::BuildActions()
{
    alConsole = Named(new TActionList(this), QStringLiteral("alConsole"));
    alConsole->SetImages(ilConsole);
    // The callable is moved into the action's handler, so it lives as long as the action does. An
    // empty image name leaves the action without an icon.
    auto action = [this](const QString& name, const QString& caption, TShortCut shortCut, const QString& image,
                         std::function<void()> run) {
        auto* a = Named(new TAction(this), name);
        a->SetActionList(alConsole);
        a->SetCaption(caption);
        a->SetShortCut(shortCut);
        if (!image.isEmpty()) {
            a->SetImageName(image);
            a->SetImageIndex(ilConsole->IconIndex(image));
        }
        a->OnExecute = [run = std::move(run)](TObject*) { run(); };
        return a;
    };
    const TShiftState ctrl{TShiftStateFlag::ssCtrl};
    acOpenConfig = action(QStringLiteral("acOpenConfig"), QStringLiteral("&Open configuration..."), scNone,
                          QStringLiteral("folder-download"), [this] {
                              if (odConfig->Execute())
                                  SetConnectionIniFileName(odConfig->FileName);
                          });
    acConnect = action(QStringLiteral("acConnect"), QStringLiteral("Connect"), scNone, QStringLiteral("network-outline"),
                       [this] { Connect(); });
    acDisconnect = action(QStringLiteral("acDisconnect"), QStringLiteral("Disconnect"), scNone,
                          QStringLiteral("network-off-outline"), [this] { Disconnect(); });
    // Function keys have consecutive codes, so VK_F1 + 4 is F5. The script action below uses the
    // same key with Ctrl, and commit uses VK_F1 + 9, which is F10.
    actnExecuteQuery = action(QStringLiteral("actnExecuteQuery"), QStringLiteral("Esegui la query"), ShortCut(VK_F1 + 4, {}),
                              QStringLiteral("arrow-right-bold"), [this] { ExecuteQuery(); });
    acExecuteScript = action(QStringLiteral("acExecuteScript"), QStringLiteral("Esegui Script"), ShortCut(VK_F1 + 4, ctrl),
                             QStringLiteral("arrow-right-bold-box-outline"), [this] { ExecuteScript(); });
    actnCommit = action(QStringLiteral("actnCommit"), QStringLiteral("Commit operazioni"), ShortCut(VK_F1 + 9, {}),
                        QStringLiteral("check"), [this] { Commit(); });
    actnRollBack = action(QStringLiteral("actnRollBack"), QStringLiteral("Rollback operazioni"), ShortCut('U', ctrl),
                          QStringLiteral("cancel"), [this] { Rollback(); });
    actnCloseQuery = action(QStringLiteral("actnCloseQuery"), QStringLiteral("Close results"), scNone,
                            QStringLiteral("close"), [this] { CloseResults(); });
    actnFileOpen = action(QStringLiteral("actnFileOpen"), QStringLiteral("Open..."), ShortCut('O', ctrl),
                          QStringLiteral("folder-open"), [this] { OpenScript(); });
    actnFileSaveAs = action(QStringLiteral("actnFileSaveAs"), QStringLiteral("Salva come..."), scNone,
                            QStringLiteral("content-save"), [this] { SaveScriptAs(); });
    acEditCut = action(QStringLiteral("acEditCut"), QStringLiteral("Cut"), ShortCut('X', ctrl),
                       QStringLiteral("content-cut"), [this] { QueryEditor->CutToClipboard(); });
    acEditCopy = action(QStringLiteral("acEditCopy"), QStringLiteral("Copy"), ShortCut('C', ctrl),
                        QStringLiteral("content-copy"), [this] { QueryEditor->CopyToClipboard(); });
    acEditPaste = action(QStringLiteral("acEditPaste"), QStringLiteral("Paste"), ShortCut('V', ctrl),
                         QStringLiteral("content-paste"), [this] { QueryEditor->PasteFromClipboard(); });
    acEditUndo = action(QStringLiteral("acEditUndo"), QStringLiteral("Undo"), ShortCut('Z', ctrl),
                        QStringLiteral("undo"), [this] { QueryEditor->Undo(); });
    acClientDataSetApply = action(QStringLiteral("acClientDataSetApply"), QStringLiteral("Apply Updates"), scNone,
                                  QStringLiteral("content-save"), [this] { ApplyDataUpdates(); });
    acClientDataSetUndo = action(QStringLiteral("acClientDataSetUndo"), QStringLiteral("Undo"), scNone,
                                 QStringLiteral("undo-variant"), [this] { UndoDataUpdates(); });
    acFileExit = action(QStringLiteral("acFileExit"), QStringLiteral("E&xit"), scNone, QStringLiteral("door"),
                        [this] { Close(); });
    // The buttons take over caption, enabled state and handler from the actions, which is why
    // BuildComponents gives them only a place and a size.
    btApplyUpdates->SetAction(acClientDataSetApply);
    btUndo->SetAction(acClientDataSetUndo);

    // Runs for each action of the list on an update pass and derives its state afresh, so no
    // method has to enable or disable commands itself. An action not named in the chain, such as
    // acOpenConfig, stays enabled. Work added here is repeated often and should stay cheap.
    alConsole->OnUpdate = [this](TBasicAction* a, bool& handled) {
        auto* action = static_cast<TCustomAction*>(a);
        const bool connected = SQLMetadata->Connected();
        bool enabled = true;
        if (a == acConnect)
            enabled = lbAlias->ItemIndex() >= 0 && !connected;
        else if (a == acDisconnect)
            enabled = connected;
        else if (a == actnExecuteQuery)
            enabled = !QueryEditor->GetText().isEmpty();
        else if (a == acExecuteScript)
            enabled = QueryEditor->GetText().contains(FSQLScriptSeparator);
        else if (a == actnCommit || a == actnRollBack)
            enabled = SQLMetadata->InTransaction();
        else if (a == actnCloseQuery)
            enabled = ResultShown();
        else if (a == acEditCut || a == acEditCopy)
            enabled = QueryEditor->SelAvail();
        else if (a == acEditPaste)
            enabled = QueryEditor->CanPaste();
        else if (a == acEditUndo)
            enabled = QueryEditor->CanUndo();
        else if (a == acClientDataSetApply || a == acClientDataSetUndo)
            enabled = DataUpdatesPending();
        else if (a == acFileExit) {
            enabled = Visible();
            // The pass over the exit action doubles as the window's refresh, so pages and the
            // alias list follow the connection state. Taking acFileExit out of the list would stop
            // that refresh.
            UpdateWindow();
        }
        action->SetEnabled(enabled);
        handled = true;
    };

    // The order of the names in these two lists is the order in which the buttons are created.
    for (TAction* a : {acOpenConfig, acConnect, acDisconnect, actnCommit, actnRollBack, acFileExit}) {
        auto* button = new TToolButton(this);
        button->SetParent(tbMain);
        button->SetAction(a);
    }
    for (TAction* a : {actnFileOpen, actnFileSaveAs, actnExecuteQuery, acExecuteScript, actnCloseQuery, acEditCut,
                       acEditCopy, acEditPaste, acEditUndo}) {
        auto* button = new TToolButton(this);
        button->SetParent(tbEditor);
        button->SetAction(a);
    }
}

void TfmDbManagerFireDAC::BuildMenus()
{
    auto* menu = Named(new TMainMenu(this), QStringLiteral("MainMenu"));
    // The caption counts only for items without an action, which are the top entries. The others
    // pass an empty caption and take their text from the action.
    auto add = [this](TMenuItem* parent, const QString& caption, TBasicAction* action) {
        auto* item = new TMenuItem(this);
        if (action)
            item->SetAction(action);
        else
            item->SetCaption(caption);
        parent->Add(item);
        return item;
    };
    TMenuItem* database = add(menu->Items(), QStringLiteral("Database"), nullptr);
    for (TAction* a : {acOpenConfig, acConnect, acDisconnect, actnCommit, actnRollBack, acFileExit})
        add(database, QString(), a);
    TMenuItem* script = add(menu->Items(), QStringLiteral("SQL Script"), nullptr);
    for (TAction* a : {actnFileOpen, actnFileSaveAs, actnExecuteQuery, acExecuteScript, actnCloseQuery})
        add(script, QString(), a);
    SetMenu(menu);
}

// Replaces the whole alias list. The old list, ini object and summary rows are dropped before the
// new file is read, so a failure leaves an empty list and not one that belongs to another file. An
// empty name just clears the window.
void TfmDbManagerFireDAC::SetConnectionIniFileName(const QString& value)
{
    FConnectionIniFileName = value;
    ConnIni.reset();
    lbAlias->Clear();
    sgRiepilogo->SetRowCount(1);
    if (value.isEmpty())
        return;
    // The definitions are read first: a file that is missing or does not
    // parse raises naming it (and its line), and no alias is listed.
    OpenDefinitions(value);
    ConnIni = std::make_unique<TMemIniFile>(value);
    TStringList sections;
    ConnIni->ReadSections(sections);
    lbAlias->Items()->AddStrings(sections);
}

void TfmDbManagerFireDAC::OpenDefinitions(const QString& fileName)
{
    // A folder of that name fails the test just as a missing file does.
    if (!QFileInfo(fileName).isFile())
        throw EFOpenError(Format(ERR_FILE_CONFIGURAZIONE(), {fileName}));
    TFDManager& manager = FDManager();
    // The manager is closed before its definition file is changed and opened again after loading,
    // so definitions of the previous file do not stay in use. A failure on the way leaves by
    // exception before SetConnectionIniFileName lists a single alias.
    manager.Close();
    manager.SetConnectionDefFileName(fileName);
    manager.LoadConnectionDefFile();
    manager.Open();
}

// Shows the parameters as written in the ini file, without connecting. Nothing happens when no
// alias is selected or no file has been read.
void TfmDbManagerFireDAC::lbAliasClick(TObject*)
{
    const int index = lbAlias->ItemIndex();
    if (index < 0 || !ConnIni)
        return;
    TStringList pairs;
    ConnIni->ReadSectionValues(lbAlias->Items()->Get(index), pairs);
    FillParamsGrid(sgRiepilogo, pairs, STR_PARAMETRO(), STR_VALORE());
}

// Opens the selected alias, then points the metadata at its schema and fills the table list. It
// first closes what is open, so it also serves to switch connection. A failed open leaves by
// exception with no table list shown.
void TfmDbManagerFireDAC::Connect()
{
    const int index = lbAlias->ItemIndex();
    if (index < 0)
        return;
    const QString alias = lbAlias->Items()->Get(index);
    TCursorGuard hourglass;
    SQLMetadata->Close();
    // Values set for the previous alias, such as the expanded Database below, are cleared before
    // the new definition is named, or they would carry over into it.
    SQLMetadata->Params().Clear();
    SQLMetadata->SetConnectionDefName(alias);
    // No parameters at all is taken to mean that the definition is unknown, and the message names
    // both the alias and the file.
    if (SQLMetadata->ConnectionParams().Count() == 0)
        throw EFOpenError(Format(ERR_ALIAS_NON_TROVATO(),
                                 {alias, FConnectionIniFileName}));
    TStringList params;
    SQLMetadata->GetResultParams(params);
    const QString database = params.Values(QStringLiteral("Database"));
    // Path macros in the Database value are expanded here, and the result overrides the definition
    // for this connection only. An empty value is left alone.
    if (!database.isEmpty())
        SQLMetadata->Params().SetValues(QStringLiteral("Database"), ExpandPathMacros(0, database));
    // The login is asked for when either the user name or the password is missing. A definition
    // with User_Name but no Password therefore still prompts.
    SQLMetadata->SetLoginPrompt(params.Values(QStringLiteral("User_Name")).isEmpty()
                                || params.Values(QStringLiteral("Password")).isEmpty());
    SQLMetadata->ResourceOptions().AutoReconnect = true;
    try {
        SQLMetadata->Open();
    } catch (...) {
        // The prompt is switched off on both the failing and the normal path, so it holds just for
        // this one open.
        SQLMetadata->SetLoginPrompt(false);
        throw;
    }
    SQLMetadata->SetLoginPrompt(false);
    // Read a second time, now that the database name has been replaced and the connection is open,
    // because the schema is worked out from these values.
    SQLMetadata->GetResultParams(params);
    const QString schema = MetadataSchemaOf(GetSQLType(SQLMetadata), params);
    // The schema has to be set before the first open, since the table list below and the details
    // after it are read with it.
    for (TPzFDMetadata* m : {tbTabelle, tbCampiTabella, tbIndiciTabella, tbCampiIndici})
        m->SetSchemaName(schema);
    tbDati->SetSchemaName(schema);
    tbTabelle->Open();
    ShowDetails();
}

void TfmDbManagerFireDAC::Disconnect()
{
    SQLMetadata->Close();
}

// Reloads columns, indexes and data for the current table, or closes them when the box is unticked
// or there is no table. Called from the table list's data change, the check box and Connect.
void TfmDbManagerFireDAC::ShowDetails()
{
    if (FBrowsing)
        return;
    // Opening the sets below fires data-change handlers. The flag makes them return at once, so
    // the index fields are not reloaded for each event but once, by the call at the end.
    FBrowsing = true;
    try {
        if (cbShowDetails->Checked() && tbTabelle->Active() && !tbTabelle->IsEmpty()) {
            TCursorGuard hourglass;
            const QString table = tbTabelle->FieldByName(QStringLiteral("TABLE_NAME"))->AsString();
            tbCampiTabella->Close();
            tbCampiTabella->SetObjectName(table);
            tbCampiTabella->Open();
            tbIndiciTabella->Close();
            tbIndiciTabella->SetObjectName(table);
            tbIndiciTabella->Open();
            tbDati->Close();
            // The definitions describe the table shown before. They are cleared so that the fields
            // and indexes of the new table are read afresh.
            tbDati->FieldDefs().Clear();
            tbDati->IndexDefs().Clear();
            tbDati->SetTableName(table);
            tbDati->Open();
            ShowFieldsOf(dgElenco);
        } else {
            tbCampiTabella->Close();
            tbIndiciTabella->Close();
            tbCampiIndici->Close();
            tbDati->Close();
        }
    } catch (...) {
        // The flag must come down here too. Left up after an error, it would stop every later
        // refresh of the details.
        FBrowsing = false;
        throw;
    }
    FBrowsing = false;
    // Must follow the lowering of the flag, because IndexChanged returns without doing anything
    // while it is set.
    IndexChanged();
}

// Loads the fields of the current index. Without an index the list is closed, so the fields of a
// previously shown table do not remain.
void TfmDbManagerFireDAC::IndexChanged()
{
    if (FBrowsing)
        return;
    if (!tbIndiciTabella->Active() || tbIndiciTabella->IsEmpty()) {
        tbCampiIndici->Close();
        return;
    }
    tbCampiIndici->Close();
    tbCampiIndici->FieldDefs().Clear();
    // An index is identified by its own name and by its table as the base object, so both are set
    // before opening.
    tbCampiIndici->SetObjectName(tbIndiciTabella->FieldByName(QStringLiteral("INDEX_NAME"))->AsString());
    tbCampiIndici->SetBaseObjectName(tbIndiciTabella->FieldByName(QStringLiteral("TABLE_NAME"))->AsString());
    tbCampiIndici->Open();
}

// A selection takes precedence, so one statement out of a longer text can be run by selecting it.
// ExecuteQuery and ExecuteScript both take their text from here.
QString TfmDbManagerFireDAC::TextToRun() const
{
    return QueryEditor->SelAvail() ? QueryEditor->SelText() : QueryEditor->GetText();
}

// Both conditions count: RunStatement detaches the grid before a query, so a SELECT that fails
// does not pass for a result.
bool TfmDbManagerFireDAC::ResultShown() const
{
    return dgQuery->DataSource() == dsQuery && tbQuery->Active();
}

void TfmDbManagerFireDAC::AddRowsMessage(int rows)
{
    QueryMemo->Lines()->Add(QString());
    QueryMemo->Lines()->Add(Format(STR_RIGHE_INTERESSATE(), {rows}));
}

// Runs one statement and returns whether it succeeded. Database errors are shown and turned into
// false, while other exceptions go on to the caller. With alone set, a statement that is not a
// SELECT first clears the rows of an earlier query.
bool TfmDbManagerFireDAC::RunStatement(const QString& text, bool alone)
{
    try {
        if (!StartsWithSelect(text)) {
            // In a script the last query's rows stay in the grid.
            if (alone)
                CloseResults();
            // A transaction is started only if none is open, so consecutive changes share one.
            // After an INSERT and then an UPDATE, a single Rollback undoes both.
            if (!SQLMetadata->InTransaction())
                SQLMetadata->StartTransaction();
            AddRowsMessage(SQLMetadata->ExecSQL(text));
        } else {
            TCursorGuard wait(crSQLWait);
            tbQuery->Close();
            // The grid is detached while the query opens and runs to its end, so it does not
            // follow each move. It is attached again only when the rows are there.
            dgQuery->SetDataSource(nullptr);
            tbQuery->SQL().SetText(text);
            tbQuery->Open();
            // Going to the last record makes FireDAC fetch all rows. Without it RecordCount could
            // give just the rows fetched so far, and the message would report too few.
            tbQuery->Last();
            dgQuery->SetDataSource(dsQuery);
            const int rows = tbQuery->RecordCount();
            tbQuery->First();
            FitGridColumns(dgQuery, 200, QString());
            AddRowsMessage(rows);
        }
        return true;
    } catch (const EDatabaseError& e) {
        InfoMessage(Format(ERR_OPERAZIONE_SQL(), {LineBreak, e.Message()}));
        QApplication::beep();
        return false;
    }
}

// Sends the text as one statement, without splitting it. The page to show then follows from
// ResultShown: rows bring up the results, while a change or a failed SELECT leaves the messages.
void TfmDbManagerFireDAC::ExecuteQuery()
{
    QueryMemo->Lines()->Clear();
    RunStatement(TextToRun(), true);
    if (ResultShown()) {
        pcQuery->SetActivePage(tsResults);
        if (dgQuery->CanFocus())
            dgQuery->SetFocus();
        else if (QueryMemo->CanFocus())
            QueryMemo->SetFocus();
    } else {
        pcQuery->SetActivePage(tsMessages);
        if (QueryMemo->CanFocus())
            QueryMemo->SetFocus();
    }
}

// Splits the text at the connection's separator and runs the parts in order. The return value of
// RunStatement is not used, so after a database error has been shown the next statement still
// runs. The messages of all parts gather in the memo, which is cleared once at the start.
void TfmDbManagerFireDAC::ExecuteScript()
{
    TStringList statements;
    SplitSQLScript(TextToRun(), FSQLScriptSeparator, statements);
    pbElaborazione->SetMin(0);
    // The bar moves one step per statement: with four statements the maximum is 4, and it is full
    // when the last one begins.
    pbElaborazione->SetMax(statements.Count());
    pbElaborazione->SetStep(1);
    pbElaborazione->SetPosition(0);
    paGauge->SetVisible(true);
    QueryMemo->Lines()->Clear();
    try {
        for (int i = 0; i < statements.Count(); ++i) {
            pbElaborazione->StepIt();
            // Passing false keeps the rows of a SELECT on screen when later statements change
            // data. In a script of SELECT and then UPDATE, the grid still shows the SELECT.
            RunStatement(statements.Get(i), false);
        }
    } catch (...) {
        paGauge->SetVisible(false);
        throw;
    }
    paGauge->SetVisible(false);
    pcQuery->SetActivePage(ResultShown() ? tsResults : tsMessages);
}

// No answer is tested here, so a refusal can prevent the commit only by an exception from the
// question. Rollback is built the same way.
void TfmDbManagerFireDAC::Commit()
{
    ConfirmOrAbort(ASK_COMMIT());
    SQLMetadata->Commit();
}

void TfmDbManagerFireDAC::Rollback()
{
    WarningOrAbort(ASK_ROLLBACK());
    SQLMetadata->Rollback();
}

void TfmDbManagerFireDAC::OpenScript()
{
    odScript->InitialDir = ExtractFilePath(FSQLScriptFileName);
    odScript->FileName = ExtractFileName(FSQLScriptFileName);
    if (!odScript->Execute())
        return;
    // The name is stored only after the dialog is accepted. OpenScript and SaveScriptAs both use
    // it to propose a folder and a file name.
    FSQLScriptFileName = odScript->FileName;
    QueryEditor->SetText(ReadTextFile(FSQLScriptFileName, true));
}

void TfmDbManagerFireDAC::SaveScriptAs()
{
    sdScript->InitialDir = ExtractFilePath(FSQLScriptFileName);
    sdScript->FileName = ExtractFileName(FSQLScriptFileName);
    if (!sdScript->Execute())
        return;
    // Written whole beside the old file first: a failed write keeps it.
    WriteTextFile(QueryEditor->GetText(), sdScript->FileName, true);
}

// The memo is unlinked first, then the grid, and the query is closed last, so neither control is
// attached to it when it closes.
void TfmDbManagerFireDAC::CloseResults()
{
    QueryGridExit();
    dgQuery->SetDataSource(nullptr);
    tbQuery->Close();
}

// A record still being edited or inserted counts as pending although it is not yet among the
// cached updates. A closed table has nothing pending.
bool TfmDbManagerFireDAC::DataUpdatesPending() const
{
    if (!tbDati->Active())
        return false;
    return tbDati->PendingUpdateCount() > 0 || tbDati->State() == TDataSetState::dsEdit
           || tbDati->State() == TDataSetState::dsInsert;
}

void TfmDbManagerFireDAC::ApplyDataUpdates()
{
    // The record being edited enters the cached updates only when posted, so without this step the
    // latest change would be missing from the apply.
    if (tbDati->State() == TDataSetState::dsEdit || tbDati->State() == TDataSetState::dsInsert)
        tbDati->Post();
    // Zero is the number of errors tolerated, so the apply stops at the first record that fails.
    tbDati->ApplyUpdates(0);
}

void TfmDbManagerFireDAC::UndoDataUpdates()
{
    // The open edit is dropped first, then the changes already posted to the cache.
    if (tbDati->State() == TDataSetState::dsEdit || tbDati->State() == TDataSetState::dsInsert)
        tbDati->Cancel();
    tbDati->CancelUpdates();
}

// Text too long for a grid cell is shown in a side panel when the current column is a memo. Any
// other column, or none, hides the panel again.
void TfmDbManagerFireDAC::QueryGridColEnter()
{
    TField* field = dgQuery->SelectedField();
    if (field && (field->DataType() == TFieldType::ftMemo || field->DataType() == TFieldType::ftWideMemo)) {
        MemoField->SetDataSource(dsQuery);
        MemoField->SetDataField(field->FieldName());
        MemoField->SetVisible(true);
        spMemo->SetVisible(true);
        // Both controls are aligned to the right, so their order depends on their left edges. With
        // the memo at 700 and a splitter 3 wide, the splitter goes to 697, between grid and memo.
        spMemo->SetLeft(MemoField->Left() - spMemo->Width());
    } else {
        QueryGridExit();
    }
}

void TfmDbManagerFireDAC::QueryGridExit()
{
    MemoField->SetDataField(QString());
    MemoField->SetDataSource(nullptr);
    MemoField->SetVisible(false);
    spMemo->SetVisible(false);
}

// Matches the visible pages and the alias list to the connection and query state. Called from the
// action update pass and when the inner structure page changes.
void TfmDbManagerFireDAC::UpdateWindow()
{
    const bool connected = SQLMetadata->Connected();
    // Only changes reach the page control: every update pass runs this.
    auto show = [](TTabSheet* page, bool visible) {
        if (page->TabVisible() != visible)
            page->SetTabVisible(visible);
    };
    show(tsResults, ResultShown());
    // The list should be enabled exactly when there is no connection, so equal values mean it is
    // out of step. Connected and still enabled, for example, gives true on both sides and disables
    // it.
    if (lbAlias->Enabled() == connected)
        lbAlias->SetEnabled(!connected);
    show(tsStructure, connected);
    show(tsSQL, connected);
}

// Up to two questions are asked: first about unsaved grid edits, then about an open transaction.
// Either can keep the window open, and the second is skipped when the first already does.
void TfmDbManagerFireDAC::FormCloseQuery(TObject*, bool& canClose)
{
    if (DataUpdatesPending()) {
        // Yes means leaving without the edits, as nothing is applied here. No, Cancel or closing
        // the dialog keeps the window open.
        canClose = MessageDialog(ASK_USCIRE_DATI_NON_MEMORIZZATI(),
                                 TMsgDlgType::mtWarning,
                                 {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel})
                   == mrYes;
        if (!canClose)
            return;
    }
    if (SQLMetadata->Connected() && SQLMetadata->InTransaction()) {
        const int answer = MessageDialog(
            ASK_COMMIT_ROLLBACK_USCITA(),
            TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel});
        // Yes commits and No rolls back, and both let the window close. Any other answer leaves
        // the transaction open and the window on screen.
        if (answer == mrYes)
            SQLMetadata->Commit();
        else if (answer == mrNo)
            SQLMetadata->Rollback();
        else
            canClose = false;
    }
}

void ShowDbManager(const QString& connectionIniFileName, TFont* font, bool maximized,
                   const TFDConnectionLoginEvent& onLogin)
{
    // The window is owned by this pointer and freed on each way out, including an exception raised
    // while the configuration file is read, in which case it is never shown.
    std::unique_ptr<TfmDbManagerFireDAC> console(NewForm<TfmDbManagerFireDAC>(nullptr));
    console->SetConnectionIniFileName(connectionIniFileName);
    if (font)
        console->Font()->Assign(font);
    if (maximized)
        console->SetWindowState(TWindowState::wsMaximized);
    // Set before the window is shown, because the user connects from within the modal loop and the
    // login may be asked for there.
    console->SQLMetadata->OnLogin = onLogin;
    console->ShowModal();
}
