/*
 * Runs the window that compares a database with the dictionary, updates, empties, deletes, fills
 * or exports it, and copies table structures back into the dictionary. Connections come from an
 * ini file; once connected, whole-database commands pack a title, a step total and a manager call
 * into a TOperation, which RunOperation confirms, tracks and reports. dmCVDbManager does the
 * database work and holds the log, the script and the data sets behind the grids. The manager must
 * be given the dictionary with SetDictionaryParams first, which FormShow and Connect both do.
 */
#include "FDBStructureNv.h"

#include "DbToolsCommon.h"
#include "FLogResult.h"
#include "FLogin.h"
#include "FProgressForm.h"

#include "DCVDbManagerFireDAC.h"
#include "DDBStructureFireDAC.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "GryGlobal.h"

#include "DPzXActionResourcesVCL.h"
#include "FPzSelectOptions.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"
#include "PzXActnList.h"
#include "PzXDbGrid.h"
#include "PzXMenus.h"
#include "PzXMessage.h"
#include "PersaXML.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Grids.h"
#include "Keys.h"
#include "StdCtrls.h"

#include "DataSource.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "FileUtils.h"
#include "Format.h"
#include "IndexDefs.h"
#include "IniFiles.h"
#include "Reflection.h"
#include "StringList.h"

#include <QRegularExpression>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmDBStructureNv, TfmTrxBase)

using namespace GryGlobal;

namespace FDBStructureNvMessages {
// The messages are functions, so the text is looked up at each call. The Italian and the English
// text must keep the same placeholders in the same order, because the callers hand Format one list
// of arguments for both; here it is the table name.
QString ERR_NOME_TABELLA_NON_IMPORTABILE()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("ERR_NOME_TABELLA_NON_IMPORTABILE"),
                               QStringLiteral("Tabella \"%s\" non importata: il nome non è un identificatore"),
                               QStringLiteral("Table \"%s\" not imported: its name is not an identifier"));
}

QString WARN_VISTA_NON_IMPORTATA()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("WARN_VISTA_NON_IMPORTATA"),
                               QStringLiteral("\"%s\" è una vista del database: l'importazione delle strutture "
                                              "importa solo tabelle"),
                               QStringLiteral("\"%s\" is a view of the database: the structure import imports "
                                              "tables only"));
}

// Takes the name of the setting first and then the value it holds, so the user sees both where to
// look and what was not found.
QString ERR_IMPOSTAZIONE_IMPORTAZIONE()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("ERR_IMPOSTAZIONE_IMPORTAZIONE"),
                               QStringLiteral("Importazione non eseguita: l'impostazione %s nomina \"%s\", che "
                                              "non esiste in questo dizionario"),
                               QStringLiteral("Nothing imported: the setting %s names \"%s\", which does not exist "
                                              "in this dictionary"));
}

// The arguments are the table, the first array column found and its type with " ARRAY" added.
// ImportTable logs this and leaves the whole table out.
QString WARN_TABELLA_CON_ARRAY()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("WARN_TABELLA_CON_ARRAY"),
                               QStringLiteral("Tabella \"%s\" non importata: la colonna %s è di tipo %s, che il "
                                              "dizionario non può tenere"),
                               QStringLiteral("Table \"%s\" not imported: column %s is of type %s, which the "
                                              "dictionary cannot hold"));
}

// Unlike the messages that reject a table, this one reports the loss of a single default: the
// table and the column are still imported. The third argument is the default as the database gave
// it, before the conversion emptied it.
QString WARN_DEFAULT_TESTO_NON_IMPORTATO()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("WARN_DEFAULT_TESTO_NON_IMPORTATO"),
                               QStringLiteral("Tabella \"%s\", colonna %s: il valore predefinito %s non è un testo "
                                              "che il dizionario possa tenere e non è importato"),
                               QStringLiteral("Table \"%s\", column %s: the default %s is not a text the dictionary "
                                              "can hold and is not imported"));
}

// The five numbers follow the order of the queries in CatalogCounts: tables, indexes, views,
// triggers, procedures. Changing the order in one place means changing it in the other and in both
// languages.
QString STR_NUOVI_OGGETTI()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("STR_NUOVI_OGGETTI"),
                               QStringLiteral("%s: nuovi nel database %d tabelle, %d indici, %d viste, %d trigger, "
                                              "%d procedure"),
                               QStringLiteral("%s: new in the database %d tables, %d indexes, %d views, %d triggers, "
                                              "%d procedures"));
}

QString STR_NESSUNA_DIFFERENZA()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("STR_NESSUNA_DIFFERENZA"),
                               QStringLiteral("%s: nessuna differenza tra il database e il dizionario"),
                               QStringLiteral("%s: no difference between the database and the dictionary"));
}
QString STR_SOLO_MODULO()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("STR_SOLO_MODULO"),
                               QStringLiteral("Solo il modulo \"%s\""),
                               QStringLiteral("Module \"%s\" only"));
}
QString STR_CONNESSO()
{
    return GetMsgMultiLanguage(QStringLiteral("FDBStructureNv"), QStringLiteral("STR_CONNESSO"),
                               QStringLiteral("Connesso al database \"%s\""),
                               QStringLiteral("Connected to the database \"%s\""));
}
} // namespace FDBStructureNvMessages

namespace {

// Holds the one handler the window and SetReconnectHandler share. Being a local static, it is made
// on first use and does not depend on the initialization order of other units. It is empty until
// somebody sets it, so it has to be tested before it is called.
std::function<void()>& ReconnectHandler()
{
    static std::function<void()> handler;
    return handler;
}

// Hands back the pointer with its own type, so that creating, naming and storing a component fit
// in one expression without a cast.
template <class T>
T* Named(T* component, const QString& name)
{
    component->SetName(name);
    return component;
}

TTabSheet* NewPage(TComponent* owner, TPageControl* control, const QString& name, const QString& caption)
{
    auto* page = Named(new TTabSheet(owner), name);
    page->SetPageControl(control);
    page->SetCaption(caption);
    return page;
}

TPzXDbGrid* NewGrid(TComponent* owner, TWinControl* parent, const QString& name, TAlign align)
{
    auto* grid = Named(new TPzXDbGrid(owner), name);
    grid->SetParent(parent);
    grid->SetAlign(align);
    grid->SetReadOnly(true);
    return grid;
}

// Accepts ASCII letters, digits and underscores, with no digit in front: "ORDERS_2" passes, while
// "2ORDERS", "MY TABLE" and "A$B" do not. An empty name fails as well, since the first character
// is required.
bool IsIdentifier(const QString& name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

const QString ExportFilter = QStringLiteral("ClientDataSet XML (*.xml)|*.xml|ClientDataSet (*.cds)|*.cds");

} // namespace

// Describes one run for RunOperation. The defaults fit a command that asks first and shows its
// result afterwards; an action sets just what differs. The closures copy the helpers they need, so
// the description does not depend on variables of the action that built it.
struct TfmDBStructureNv::TOperation
{
    // When true the user has to confirm the title before anything starts; the separate drop and
    // create commands turn it off.
    bool Asks = true;
    QString Title;
    // The length of the progress bar in steps, estimated from the dictionary's counts before the
    // run. It steers the display and does not limit the work.
    int Total = 0;
    bool Detail = false;
    bool ShowResult = true;
    // Takes the data sources off the manager's data sets for the length of the run, so the grids
    // do not follow what the manager does with them.
    bool Unbind = false;
    // The module the run was limited to (the log's first line names it).
    QString Module;
    // A check: a log without entries says that nothing differs.
    bool SaysClean = false;
    // A create: the log ends with the objects the run added.
    bool CountsNew = false;
    // The work itself. It returns false when it was stopped, which RunOperation turns into an
    // error, and it may raise; in both cases no result window appears.
    std::function<bool(const TPzProgressEvent&)> Call;
};

TfmDBStructureNv::TfmDBStructureNv(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmDBStructureNv"));
    SetCaption(QStringLiteral("Gestione Database"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(1040);
    SetClientHeight(660);
    SetKeyPreview(true);
    // The manager is made before the controls are used, as BindSources and the page change handler
    // reach directly into its data sets. It gets the window as its owner.
    dmCVDbManager = CreateDBManager(this);
    BuildComponents();
    BuildActions();
    OnShow = [this](TObject* sender) { FormShow(sender); };
    OnKeyDown = [this](TObject* sender, TWord& key, const TShiftState& shift) { FormKeyDown(sender, key, shift); };
    OnClose = [this](TObject*, TCloseAction&) { Disconnect(); };
    ReadState(QStringLiteral("fmDBStructureNv"));
    FActiveCompany.clear();
    // The manager reports which of its lists was opened, and the event's number picks the grid to
    // lay out in SetupGrid. The order of the event's values and of the cases there must therefore
    // agree.
    dmCVDbManager->OnCallBackEvent = [this](TCallBackEvent event) { SetupGrid(int(event)); };
    pcStruttura->SetActivePageIndex(0);
    pcDatabase->SetActivePageIndex(0);
    // Binding comes last, when the grids, the sources and the layout callback are all in place.
    BindSources(true);
}

TfmDBStructureNv::~TfmDBStructureNv()
{
    // The sources and then the grids are disconnected before the connection closes. Otherwise
    // closing the data sets would send notifications to grids of a window that is being taken
    // apart.
    BindSources(false);
    for (TPzXDbGrid* grid : {dgTabelle, dgColumns, dgIndexes, dgIndexFields, dgElenco})
        grid->SetDataSource(nullptr);
    // An exception leaving a destructor would end the program, so a failure while closing is
    // swallowed and the rest of the teardown goes on.
    try {
        dmCVDbManager->SQLMetaData->Close();
    } catch (...) {
    }
    if (XMLDictionaryBrevaneConnector->Connected())
        XMLDictionaryBrevaneConnector->SetConnected(false);
}

void TfmDBStructureNv::Loaded()
{
    SetParentFont(true);
    TfmTrxBase::Loaded();
}

void TfmDBStructureNv::BuildComponents()
{
    TDmActionResources::Singleton();
    ilStruttura = Named(new TSvgIconImageList(this), QStringLiteral("ilStruttura"));
    auto* images = ilStruttura;
    toStruttura = Named(new TToolBar(this), QStringLiteral("toStruttura"));
    toStruttura->SetParent(this);
    toStruttura->SetImages(images);
    toStruttura->SetShowCaptions(false);
    toStruttura->SetAlign(TAlign::alTop);

    paLeft = Named(new TPanel(this), QStringLiteral("paLeft"));
    paLeft->SetParent(this);
    paLeft->SetWidth(200);
    paLeft->SetAlign(TAlign::alLeft);
    paLeft->SetShowCaption(false);
    auto* title = Named(new TLabel(this), QStringLiteral("lbElencoDatabase"));
    title->SetParent(paLeft);
    title->SetAlign(TAlign::alTop);
    title->SetCaption(QStringLiteral("Elenco database"));
    lbAlias = Named(new TListBox(this), QStringLiteral("lbAlias"));
    lbAlias->SetParent(paLeft);
    lbAlias->SetAlign(TAlign::alClient);
    lbAlias->OnClick = [this](TObject* sender) { lbAliasClick(sender); };
    lbAlias->OnDblClick = [this](TObject*) { Connect(); };

    gbOpzioni = Named(new TGroupBox(this), QStringLiteral("gbOpzioni"));
    gbOpzioni->SetParent(this);
    gbOpzioni->SetHeight(118);
    gbOpzioni->SetAlign(TAlign::alBottom);
    gbOpzioni->SetCaption(QStringLiteral("Opzioni di aggiornamento database"));
    // The boxes fill columns of four, in the order they are made. Slot 3 lands at left 12 and top
    // 20 + 3 * 22 = 86, slot 4 starts the next column at left 222 and top 20. Inserting a box
    // moves all later ones, and the two filter labels follow because they are placed from their
    // boxes.
    int slot = 0;
    auto box = [&](const QString& name, const QString& caption) {
        auto* b = Named(new TCheckBox(this), name);
        b->SetParent(gbOpzioni);
        b->SetBounds(12 + (slot / 4) * 210, 20 + (slot % 4) * 22, 200, 19);
        b->SetCaption(caption);
        ++slot;
        return b;
    };
    cbPO = box(QStringLiteral("cbPO"), QStringLiteral("Supporto PersaObjects"));
    cbPO->SetEnabled(false);
    cbMultiLanguage = box(QStringLiteral("cbMultiLanguage"), QStringLiteral("Supporto Multilingua"));
    cbBlobXml = box(QStringLiteral("cbBlobXml"), QStringLiteral("PO Blob streaming in XML"));
    cbBlobXml->SetEnabled(false);
    cbUseAlterTable = box(QStringLiteral("cbUseAlterTable"), QStringLiteral("Usa \"Alter Table\""));
    cbUpdateViews = box(QStringLiteral("cbUpdateViews"), QStringLiteral("Elimina/Ricrea Viste"));
    cbUpdateTriggers = box(QStringLiteral("cbUpdateTriggers"), QStringLiteral("Elimina/Ricrea Triggers"));
    cbUpdateSP = box(QStringLiteral("cbUpdateSP"), QStringLiteral("Elimina/Ricrea Stored Proc."));
    cbUpdateRelations = box(QStringLiteral("cbUpdateRelations"), QStringLiteral("Elimina/Ricrea Relazioni"));
    cbExecuteScripts = box(QStringLiteral("cbExecuteScripts"), QStringLiteral("Esegue Scripts SQL"));
    cbScript = box(QStringLiteral("cbScript"), QStringLiteral("Solo creazione script SQL"));
    cbUsaFiltroAttivo = box(QStringLiteral("cbUsaFiltroAttivo"), QStringLiteral("solo tabella corrente:"));
    lbFiltroAttivo = Named(new TLabel(this), QStringLiteral("lbFiltroAttivo"));
    lbFiltroAttivo->SetParent(gbOpzioni);
    lbFiltroAttivo->SetBounds(cbUsaFiltroAttivo->Left() + 190, cbUsaFiltroAttivo->Top() + 2, 200, 17);
    cbUsaFiltroModuli = box(QStringLiteral("cbUsaFiltroModuli"), QStringLiteral("Solo modulo corrente:"));
    lbModulo = Named(new TLabel(this), QStringLiteral("lbModulo"));
    lbModulo->SetParent(gbOpzioni);
    lbModulo->SetBounds(cbUsaFiltroModuli->Left() + 190, cbUsaFiltroModuli->Top() + 2, 200, 17);
    // The label is more than decoration: its caption is the table name the actions pass as their
    // filter. It is taken at the click, so choosing another table in the dictionary afterwards
    // does not change the filter until the box is clicked again. Without a current table the
    // caption, and so the filter, is empty.
    cbUsaFiltroAttivo->OnClick = [this](TObject*) {
        TDictTable* table = dmTavorin ? dmTavorin->CurrentTable() : nullptr;
        lbFiltroAttivo->SetCaption(cbUsaFiltroAttivo->Checked() && table ? table->TabPhName() : QString());
    };
    // Works like the table filter: the caption set here is the module name handed to the manager
    // and written at the top of the log.
    cbUsaFiltroModuli->OnClick = [this](TObject*) {
        TDictModule* module = dmTavorin ? dmTavorin->CurrentModule() : nullptr;
        lbModulo->SetCaption(cbUsaFiltroModuli->Checked() && module ? module->ModName() : QString());
    };

    pcDatabase = Named(new TPageControl(this), QStringLiteral("pcDatabase"));
    pcDatabase->SetParent(this);
    pcDatabase->SetAlign(TAlign::alClient);
    tsRiepilogo = NewPage(this, pcDatabase, QStringLiteral("tsRiepilogo"), QStringLiteral("Riepilogo"));
    sgRiepilogo = Named(new TStringGrid(this), QStringLiteral("sgRiepilogo"));
    sgRiepilogo->SetParent(tsRiepilogo);
    sgRiepilogo->SetAlign(TAlign::alClient);
    sgRiepilogo->SetColCount(2);
    sgRiepilogo->SetFixedCols(0);
    sgRiepilogo->SetDefaultColWidth(240);
    tsStrutture = NewPage(this, pcDatabase, QStringLiteral("tsStrutture"), QStringLiteral("Strutture dati"));
    dgTabelle = NewGrid(this, tsStrutture, QStringLiteral("dgTabelle"), TAlign::alLeft);
    dgTabelle->SetWidth(340);
    {
        // Multiple selection is what lets ImportStructures take several tables at once from this
        // grid's selected rows. The options are changed in a copy and set as a whole.
        TDBGridOptions options = dgTabelle->Options();
        options.Include(TDBGridOption::dgMultiSelect);
        options.Include(TDBGridOption::dgRowSelect);
        dgTabelle->SetOptions(options);
    }
    pcStruttura = Named(new TPageControl(this), QStringLiteral("pcStruttura"));
    pcStruttura->SetParent(tsStrutture);
    pcStruttura->SetAlign(TAlign::alClient);
    tsColonne = NewPage(this, pcStruttura, QStringLiteral("tsColonne"), QStringLiteral("Colonne"));
    dgColumns = NewGrid(this, tsColonne, QStringLiteral("dgColumns"), TAlign::alClient);
    tsIndici = NewPage(this, pcStruttura, QStringLiteral("tsIndici"), QStringLiteral("Indici"));
    dgIndexes = NewGrid(this, tsIndici, QStringLiteral("dgIndexes"), TAlign::alTop);
    dgIndexes->SetHeight(200);
    dgIndexFields = NewGrid(this, tsIndici, QStringLiteral("dgIndexFields"), TAlign::alClient);
    tsDati = NewPage(this, pcStruttura, QStringLiteral("tsDati"), QStringLiteral("Dati"));
    dgElenco = NewGrid(this, tsDati, QStringLiteral("dgElenco"), TAlign::alClient);
    // The data of a table is read when its page is opened, not while the user moves through the
    // list. Leaving the page closes the data set again, because the close comes before the test of
    // the active page.
    pcStruttura->OnChange = [this](TObject*) {
        TPzFDTable* data = dmCVDbManager->tbDati;
        data->Close();
        if (pcStruttura->ActivePage() == tsDati && dmCVDbManager->tbTabelle->Active()) {
            const QString table = CurrentTable();
            if (!table.isEmpty()) {
                // The data set is reused for one table after another. Definitions left from the
                // last table would describe the wrong columns and indexes, so they are cleared
                // before the new name is set and the table opened.
                data->FieldDefs().Clear();
                data->IndexDefs().Clear();
                data->SetTableName(table);
                data->Open();
            }
        }
    };

    auto source = [this](const QString& name) { return Named(new TDataSource(this), name); };
    dsTabelle = source(QStringLiteral("dsTabelle"));
    dsCampiTabella = source(QStringLiteral("dsCampiTabella"));
    dsIndiciTabella = source(QStringLiteral("dsIndiciTabella"));
    dsIndiciTabellaCampi = source(QStringLiteral("dsIndiciTabellaCampi"));
    dsDati = source(QStringLiteral("dsDati"));
    dgTabelle->SetDataSource(dsTabelle);
    dgColumns->SetDataSource(dsCampiTabella);
    dgIndexes->SetDataSource(dsIndiciTabella);
    dgIndexFields->SetDataSource(dsIndiciTabellaCampi);
    dgElenco->SetDataSource(dsDati);
    // The data of a table the manager opened: its columns are made afresh.
    dsDati->OnStateChange = [this](TObject*) {
        const bool open = dsDati->State() != TDataSetState::dsInactive;
        // The columns are made on the change from closed to open. Later state changes, such as
        // from browsing to editing, find FDataShown set and leave the layout alone.
        if (open && !FDataShown)
            ShowFieldsOf(dgElenco);
        FDataShown = open;
    };

    pmActions = Named(new TPzXPopupMenu(this), QStringLiteral("pmActions"));
    // The menu is filled again from the toolbar each time it opens; without the clearing, the
    // entries would pile up with every opening.
    pmActions->OnPopup = [this](TObject*) {
        pmActions->Items()->Clear();
        pmActions->FillFromToolbar(toStruttura, QString());
    };
    pcDatabase->SetPopupMenu(pmActions);

    // This pair reads a second dictionary during a structure import. Here it is merely prepared:
    // ImportStructures gives it its folder, links the accessor to the connector and connects it,
    // if a path is configured.
    XMLDictionaryBrevane = Named(new TPzXMLFilesAccessor(this), QStringLiteral("XMLDictionaryBrevane"));
    XMLDictionaryBrevane->SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    XMLDictionaryBrevane->SetClassNamePrefix(QStringLiteral("TDict"));
    XMLDictionaryBrevaneConnector = Named(new TPersaXMLConnector(this), QStringLiteral("XMLDictionaryBrevaneConnector"));

    sdExport = Named(new TSaveDialog(this), QStringLiteral("sdExport"));
    sdExport->Filter = ExportFilter;
    sdExport->DefaultExt = QStringLiteral("*.xml");
    sdExport->Options.Include(TOpenOption::ofOverwritePrompt);
    odImport = Named(new TOpenDialog(this), QStringLiteral("odImport"));
    odImport->Filter = ExportFilter;
    odImport->DefaultExt = QStringLiteral("*.xml");
}

// Connects the five sources to the manager's data sets, or releases them all. Calls must come in
// pairs around an operation: a release without a later bind would leave the grids empty for the
// rest of the window's life.
void TfmDBStructureNv::BindSources(bool bind)
{
    dsTabelle->SetDataSet(bind ? dmCVDbManager->tbTabelle : nullptr);
    dsCampiTabella->SetDataSet(bind ? dmCVDbManager->tbCampiTabella : nullptr);
    dsIndiciTabella->SetDataSet(bind ? dmCVDbManager->tbIndiciTabella : nullptr);
    dsIndiciTabellaCampi->SetDataSet(bind ? dmCVDbManager->tbIndiciTabellaCampi : nullptr);
    dsDati->SetDataSet(bind ? dmCVDbManager->tbDati : nullptr);
}

void TfmDBStructureNv::SetupGrid(int kind)
{
    // The kinds are 0 for tables, 1 for columns, 2 for indexes and 3 for index fields; other
    // events change no grid. The hidden fields would repeat the same catalog, schema or table name
    // in each row.
    switch (kind) {
    case 0:
        FitGridColumns(dgTabelle, 300, QStringLiteral("CATALOG_NAME;SCHEMA_NAME"));
        break;
    case 1:
        FitGridColumns(dgColumns, 100, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
        break;
    case 2:
        FitGridColumns(dgIndexes, 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
        break;
    case 3:
        FitGridColumns(dgIndexFields, 150, QStringLiteral("CATALOG_NAME;SCHEMA_NAME;TABLE_NAME"));
        break;
    default:
        break;
    }
}

bool TfmDBStructureNv::OnStructurePage() const
{
    return pcDatabase->ActivePage() == tsStrutture;
}

// Answers with an empty string when the list is closed or has no rows. The single-table commands
// take that as nothing to do and return before asking or changing anything.
QString TfmDBStructureNv::CurrentTable() const
{
    TDataSet* tables = dmCVDbManager->tbTabelle;
    if (!tables->Active() || tables->IsEmpty())
        return QString();
    return tables->FieldByName(QStringLiteral("TABLE_NAME"))->AsString();
}

QString TfmDBStructureNv::DataPumpFolder() const
{
    // The folder name is appended directly, so the manager's directory has to end with a
    // separator.
    return dmCVDbManager->DictionaryDir() + QStringLiteral("DataPump/");
}

QString TfmDBStructureNv::ClassNameOfTable(const QString& tableName)
{
    // A name with at least one lowercase ASCII letter is taken as already well cased: "OrderLines"
    // gives "TOrderLines". Otherwise the part after the first character is lowered: "ORDER_LINES"
    // gives "TOrder_lines".
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    if (tableName.contains(lower))
        return u'T' + tableName;
    return u'T' + tableName.left(1) + tableName.mid(1).toLower();
}

void TfmDBStructureNv::BuildActions()
{
    alStruttura = Named(new TActionList(this), QStringLiteral("alStruttura"));
    alStruttura->SetImages(ilStruttura);
    // Makes a named action in the list and moves the given function into its handler. The icon is
    // set by name and by index, the index being looked up in the image list that the toolbar uses
    // too.
    auto action = [this](const QString& name, const QString& caption, const QString& image,
                         std::function<void()> run) {
        auto* a = Named(new TAction(this), name);
        a->SetActionList(alStruttura);
        a->SetCaption(caption);
        a->SetImageName(image);
        a->SetImageIndex(ilStruttura->IconIndex(image));
        a->OnExecute = [run = std::move(run)](TObject*) { run(); };
        return a;
    };
    // These small functions read the manager and the controls when they are called, not when the
    // actions are built. An action therefore works with the connection, the filters and the boxes
    // as they stand at that moment.
    auto manager = [this] { return dmCVDbManager; };
    auto alias = [this] { return lbAlias->ItemIndex() >= 0 ? lbAlias->Items()->Get(lbAlias->ItemIndex()) : QString(); };
    // An unchecked box gives an empty name, which is how the absence of a filter is passed to the
    // manager. The module filter follows the same rule.
    auto onlyTable = [this] { return cbUsaFiltroAttivo->Checked() ? lbFiltroAttivo->Caption() : QString(); };
    auto onlyModule = [this] { return cbUsaFiltroModuli->Checked() ? lbModulo->Caption() : QString(); };

    DBConnections = action(QStringLiteral("DBConnections"), QStringLiteral("Leggi file connessioni"),
                           QStringLiteral("refresh"), [this] { ReadConnections(); });
    OpenDB = action(QStringLiteral("OpenDB"), QStringLiteral("Connetti"), QStringLiteral("network-outline"),
                    [this] { Connect(); });
    CloseDB = action(QStringLiteral("CloseDB"), QStringLiteral("Disconnetti"), QStringLiteral("network-off-outline"),
                     [this] { Disconnect(); });
    WindowClose = action(QStringLiteral("WindowClose"), QStringLiteral("Esci"), QStringLiteral("door"),
                         [this] { Close(); });

    acVerificaDB = action(QStringLiteral("acVerificaDB"), QStringLiteral("Verifica database"),
                          QStringLiteral("magnify"), [=, this] {
                              TOperation op;
                              op.Title = Format(VERIFICA_DATABASE(), {alias()});
                              // The bar counts one step for each table, stored procedure and view
                              // of the dictionary: 100 tables, 5 procedures and 10 views make 115.
                              // The filters do not shorten it.
                              op.Total = manager()->GetTablesCount() + manager()->GetStoredProcCount()
                                         + manager()->GetViewsCount();
                              // The grids are released during the check and bound again afterwards
                              // by RunOperation, whether the call succeeds or raises.
                              op.Unbind = true;
                              op.Module = onlyModule();
                              op.SaysClean = true;
                              op.Call = [=, this](const TPzProgressEvent& progress) {
                                  return manager()->VerifyDB(cbPO->Checked(), cbMultiLanguage->Checked(),
                                                             cbBlobXml->Checked(), onlyTable(), onlyModule(),
                                                             FActiveCompany, progress);
                              };
                              RunOperation(op);
                          });
    acCreaDB = action(QStringLiteral("acCreaDB"), QStringLiteral("Creazione database"),
                      QStringLiteral("plus-circle"), [=, this] {
                          TOperation op;
                          op.Title = Format(CREAZIONE_DATABASE(), {alias()});
                          const int tables = manager()->GetTablesCount();
                          // Tables count once; each checked box adds its share. With 100 tables,
                          // 10 views, 5 procedures, 3 scripts and all five boxes checked, the
                          // total is 100 + 20 + 20 + 200 + 200 + 6 = 546. Relations and triggers
                          // are counted by table, as their number is not asked for here.
                          op.Total = tables + (cbUpdateViews->Checked() ? 2 * manager()->GetViewsCount() : 0)
                                     + (cbUpdateSP->Checked() ? 4 * manager()->GetStoredProcCount() : 0)
                                     + (cbUpdateRelations->Checked() ? 2 * tables : 0)
                                     + (cbUpdateTriggers->Checked() ? 2 * tables : 0)
                                     + (cbExecuteScripts->Checked() ? 2 * manager()->GetScriptsCount() : 0);
                          op.Unbind = true;
                          op.Module = onlyModule();
                          op.CountsNew = true;
                          op.Call = [=, this](const TPzProgressEvent& progress) {
                              TdmCVDBManagerFireDAC::TCreateDBOptions options;
                              options.UpdateViews = cbUpdateViews->Checked();
                              options.UpdateSP = cbUpdateSP->Checked();
                              options.UpdateRelations = cbUpdateRelations->Checked();
                              options.UpdateTriggers = cbUpdateTriggers->Checked();
                              options.ExecuteScriptSQL = cbExecuteScripts->Checked();
                              // The window has no boxes for these three, so this command passes
                              // them as off.
                              options.ExecuteTablesToCopy = false;
                              options.ExecuteTablesToReplace = false;
                              options.ExecuteTablesTranslated = false;
                              // The alter table box picks between changing tables in place and the
                              // mode with temporary tables. The script box is inverted on the way:
                              // checked means that statements are collected and not executed.
                              return manager()->CreateDB(
                                  cbUseAlterTable->Checked() ? TUpgradeMode::umAlterTable : TUpgradeMode::umTempTables,
                                  cbPO->Checked(), cbMultiLanguage->Checked(), cbBlobXml->Checked(), options,
                                  !cbScript->Checked(), onlyTable(), onlyModule(), FActiveCompany, progress);
                          };
                          RunOperation(op);
                      });
    // One function serves both view actions. The create flag is the opposite of the drop flag, so
    // a run does one of the two and the title follows the same choice. These commands start
    // without a question.
    auto passOnViews = [=, this](bool drop) {
        TOperation op;
        op.Asks = false;
        op.Title = drop ? ELIMINAZIONE_VISTE() : CREAZIONE_VISTE();
        op.Total = manager()->GetViewsCount();
        op.Call = [=, this](const TPzProgressEvent& progress) {
            return manager()->ComputeViews(drop, !drop, !cbScript->Checked(), onlyModule(), FActiveCompany, progress);
        };
        RunOperation(op);
    };
    acEliminaViste = action(QStringLiteral("acEliminaViste"), QStringLiteral("Elimina viste"), QStringLiteral("close-box-outline"),
                            [=] { passOnViews(true); });
    acCreaViste = action(QStringLiteral("acCreaViste"), QStringLiteral("Crea Viste"), QStringLiteral("view-grid"),
                         [=] { passOnViews(false); });
    // Built like the view passes, with the table filter added. The bar is as long as the list of
    // tables, since the triggers are handled table by table.
    auto passOnTriggers = [=, this](bool drop) {
        TOperation op;
        op.Asks = false;
        op.Title = drop ? ELIMINAZIONE_TRIGGERS() : CREAZIONE_TRIGGERS();
        op.Total = manager()->GetTablesCount();
        op.Call = [=, this](const TPzProgressEvent& progress) {
            return manager()->ComputeTriggers(drop, !drop, !cbScript->Checked(), onlyTable(), onlyModule(),
                                              FActiveCompany, progress);
        };
        RunOperation(op);
    };
    acEliminaTriggers = action(QStringLiteral("acEliminaTriggers"), QStringLiteral("Elimina Triggers"),
                               QStringLiteral("close-octagon"), [=] { passOnTriggers(true); });
    acCreaTriggers = action(QStringLiteral("acCreaTriggers"), QStringLiteral("Crea Triggers"), QStringLiteral("flash"),
                            [=] { passOnTriggers(false); });
    // The relations also depend on the PersaObjects box, which is read when the run starts and
    // passed on with the filters.
    auto passOnRelations = [=, this](bool drop) {
        TOperation op;
        op.Asks = false;
        op.Title = drop ? ELIMINAZIONE_RELAZIONI() : CREAZIONE_RELAZIONI();
        op.Total = manager()->GetTablesCount();
        op.Call = [=, this](const TPzProgressEvent& progress) {
            return manager()->ComputeRelations(drop, !drop, cbPO->Checked(), !cbScript->Checked(), onlyTable(),
                                               onlyModule(), FActiveCompany, progress);
        };
        RunOperation(op);
    };
    acEliminaRelazioni = action(QStringLiteral("acEliminaRelazioni"), QStringLiteral("Elimina relazioni"),
                                QStringLiteral("hand-back-left-off"), [=] { passOnRelations(true); });
    acCreaRelazioni = action(QStringLiteral("acCreaRelazioni"), QStringLiteral("Crea relazioni"),
                             QStringLiteral("open-in-new"), [=] { passOnRelations(false); });
    auto passOnProcedures = [=, this](bool drop) {
        TOperation op;
        op.Asks = false;
        op.Title = drop ? ELIMINAZIONE_SP() : CREAZIONE_SP();
        op.Total = manager()->GetStoredProcCount();
        op.Call = [=, this](const TPzProgressEvent& progress) {
            // Two manager calls make up one run, and they are joined with a short-circuit: if the
            // user stops the first pass, the second does not start and the run counts as
            // interrupted. The third argument selects the system procedures when it is true and
            // the others when it is false.
            const bool execute = !cbScript->Checked();
            // The system procedures are dropped last and made first: the
            // others may call them.
            if (drop)
                return manager()->ComputeStoredProc(true, false, false, execute, onlyModule(), FActiveCompany, progress)
                       && manager()->ComputeStoredProc(true, false, true, execute, onlyModule(), FActiveCompany,
                                                       progress);
            return manager()->ComputeStoredProc(false, true, true, execute, onlyModule(), FActiveCompany, progress)
                   && manager()->ComputeStoredProc(false, true, false, execute, onlyModule(), FActiveCompany, progress);
        };
        RunOperation(op);
    };
    acEliminaSP = action(QStringLiteral("acEliminaSP"), QStringLiteral("Elimina Stored Procedures"),
                         QStringLiteral("file-remove"), [=] { passOnProcedures(true); });
    acCreaSP = action(QStringLiteral("acCreaSP"), QStringLiteral("Crea Stored Procedures"),
                      QStringLiteral("file-code"), [=] { passOnProcedures(false); });
    acDateZeroNull = action(QStringLiteral("acDateZeroNull"), QStringLiteral("Date: da Zero a Null"),
                            QStringLiteral("calendar"), [=, this] {
                                TOperation op;
                                op.Title = Format(AGG_DATE_ZERO_TO_NULL(), {alias()});
                                op.Total = manager()->GetTablesCount();
                                op.Call = [=, this](const TPzProgressEvent& progress) {
                                    return manager()->UpdateZeroDatesToNullDB(cbPO->Checked(), cbMultiLanguage->Checked(),
                                                                              cbBlobXml->Checked(), progress);
                                };
                                RunOperation(op);
                            });
    acReadOnlyData = action(QStringLiteral("acReadOnlyData"), QStringLiteral("Recupera i dati delle tabelle readonly"),
                            QStringLiteral("folder-download"), [=, this] {
                                TOperation op;
                                op.Title = Format(GET_DATA_FOR_READONLY_TABLES(), {alias()});
                                op.Total = manager()->GetTablesCount();
                                // The collected data is the result here, so no log or script
                                // window opens at the end. The log can still be opened from its
                                // own command if it has entries.
                                op.ShowResult = false;
                                op.Call = [=, this](const TPzProgressEvent& progress) {
                                    return manager()->GetReadOnlyTablesData(cbPO->Checked(), cbMultiLanguage->Checked(),
                                                                            cbBlobXml->Checked(), progress);
                                };
                                RunOperation(op);
                            });
    acSvuota = action(QStringLiteral("acSvuota"), QStringLiteral("Svuota tabella/database"),
                      QStringLiteral("broom"), [=, this] {
                          // The command has two meanings. On the structures page it acts on the
                          // current table; on another page it goes on to the whole database.
                          // Deleting, importing and exporting split in the same way, and each of
                          // the two paths asks its own question.
                          if (OnStructurePage()) {
                              EmptyCurrentTable();
                              return;
                          }
                          TOperation op;
                          op.Title = SVUOTAMENTO_DATABASE();
                          const int tables = manager()->GetTablesCount();
                          // Tables and views count once, relations and triggers twice per table
                          // when their boxes are checked. With 50 tables, 10 views and both boxes
                          // the bar has 50 + 10 + 100 + 100 = 260 steps.
                          op.Total = tables + manager()->GetViewsCount() + (cbUpdateRelations->Checked() ? 2 * tables : 0)
                                     + (cbUpdateTriggers->Checked() ? 2 * tables : 0);
                          op.Call = [=, this](const TPzProgressEvent& progress) {
                              return manager()->EmptyDB(cbPO->Checked(), cbUpdateRelations->Checked(),
                                                        cbUpdateTriggers->Checked(), !cbScript->Checked(), progress);
                          };
                          RunOperation(op);
                      });
    acCancella = action(QStringLiteral("acCancella"), QStringLiteral("Cancella tabella/database"),
                        QStringLiteral("file-remove"), [=, this] {
                            if (OnStructurePage()) {
                                DeleteCurrentTable();
                                return;
                            }
                            TOperation op;
                            op.Title = Format(ELMINAZIONE_DATABASE(), {alias()});
                            const int tables = manager()->GetTablesCount();
                            // Here relations and triggers count once per table, against twice when
                            // the database is emptied: 50 tables, 10 views and both boxes give 160
                            // steps.
                            op.Total = tables + manager()->GetViewsCount() + (cbUpdateRelations->Checked() ? tables : 0)
                                       + (cbUpdateTriggers->Checked() ? tables : 0);
                            op.Call = [=, this](const TPzProgressEvent& progress) {
                                return manager()->DeleteDB(cbPO->Checked(), cbUpdateRelations->Checked(),
                                                           cbUpdateTriggers->Checked(), !cbScript->Checked(), progress);
                            };
                            RunOperation(op);
                        });
    acImportaXML = action(QStringLiteral("acImportaXML"), QStringLiteral("Importa tabella XML"),
                          QStringLiteral("file-import"), [=, this] {
                              if (OnStructurePage()) {
                                  ImportCurrentTable();
                                  return;
                              }
                              // The mode is asked before the operation is described, so closing
                              // the choice leaves without a confirmation, a progress window or a
                              // cleared log. The starting value is replaced as soon as the user
                              // picks an option.
                              TPzAppendMode mode = TPzAppendMode::amAppendIfEmpty;
                              if (!AskImportMode(mode))
                                  return;
                              TOperation op;
                              op.Title = Format(IMPORT_XML_INTO_DB(), {alias()});
                              const int tables = manager()->GetTablesCount();
                              op.Total = tables + (cbUpdateRelations->Checked() ? 2 * tables : 0)
                                         + (cbUpdateTriggers->Checked() ? 2 * tables : 0);
                              op.Detail = true;
                              op.Call = [=, this](const TPzProgressEvent& progress) {
                                  // The second progress bar is driven through the sign of the
                                  // step. A negative step opens a new bar of that length, so -250
                                  // starts one of 250 steps, and the answer is to go on. Other
                                  // steps advance it, and the answer of StepDetailProgress is
                                  // returned. Detail has to be set for the operation so that the
                                  // bar exists.
                                  const TPzProgressEvent detail = [](const QString& text, int step) {
                                      if (step < 0) {
                                          StartDetailProgress(text, -step, true, 0);
                                          return true;
                                      }
                                      return StepDetailProgress(step, text);
                                  };
                                  return manager()->ImportXMLTablesIntoDB(cbPO->Checked(), cbUpdateRelations->Checked(),
                                                                          cbUpdateTriggers->Checked(), DataPumpFolder(),
                                                                          mode, !cbScript->Checked(), progress, detail);
                              };
                              RunOperation(op);
                          });
    acEsportaXML = action(QStringLiteral("acEsportaXML"), QStringLiteral("Esporta tabella XML"),
                          QStringLiteral("file-export"), [=, this] {
                              if (OnStructurePage()) {
                                  ExportCurrentTable();
                                  return;
                              }
                              TOperation op;
                              op.Title = Format(EXPORT_DB_TO_XML(), {alias()});
                              // The export goes by the tables found in the database and not by the
                              // dictionary, so its bar is as long as the open table list, or 0
                              // without one.
                              op.Total = manager()->tbTabelle->Active() ? manager()->tbTabelle->RecordCount() : 0;
                              op.Call = [=, this](const TPzProgressEvent& progress) {
                                  return manager()->ExportXMLTablesFromDB(DataPumpFolder(), !cbScript->Checked(),
                                                                          progress);
                              };
                              RunOperation(op);
                          });
    ImportaTabelle = action(QStringLiteral("ImportaTabelle"), QStringLiteral("Importa struttura nel dizionario"),
                            QStringLiteral("table-large"), [this] { ImportStructures(); });
    acVisualizzaLog = action(QStringLiteral("acVisualizzaLog"), QStringLiteral("Visualizza log"),
                             QStringLiteral("note-text"), [this] { ShowLog(); });
    acVisualizzaScript = action(QStringLiteral("acVisualizzaScript"), QStringLiteral("Visualizza Script SQL"),
                                QStringLiteral("file-document"), [this] { ShowScript(); });

    acRicerca = Named(new TPzDataSetSearch(this), QStringLiteral("acRicerca"));
    acRicerca->SetActionList(alStruttura);
    acRicerca->SetCaption(QStringLiteral("Ricerca"));
    acRicerca->SetImageName(QStringLiteral("magnify"));
    acRicerca->SetImageIndex(ilStruttura->IconIndex(QStringLiteral("magnify")));
    acRicerca->SetDataSource(dsTabelle);

    // Decides for each action whether it can be used now, asking the manager's connection and data
    // sets each time. Marking the action as handled ends the update; the search returns before
    // that and keeps its own logic.
    alStruttura->OnUpdate = [this](TBasicAction* a, bool& handled) {
        // The search decides for itself from its data set.
        if (a == acRicerca)
            return;
        auto* action = static_cast<TCustomAction*>(a);
        const bool connected = dmCVDbManager->SQLMetaData->Connected();
        TDataSet* tables = dmCVDbManager->tbTabelle;
        bool enabled = true;
        if (a == OpenDB)
            enabled = lbAlias->ItemIndex() >= 0 && !lbAlias->Items()->Get(lbAlias->ItemIndex()).isEmpty() && !connected;
        else if (a == DBConnections)
            enabled = !connected;
        else if (a == CloseDB) {
            // The update of this one action also keeps the window in step with the connection: the
            // connection list is locked and the structures page shown while connected. Both are
            // set only when they differ, as this code runs again and again and would otherwise
            // keep touching the controls.
            enabled = connected;
            // Enabled and connected being equal is the wrong state: the list is open while
            // connected, or locked while not.
            if (lbAlias->Enabled() == connected)
                lbAlias->SetEnabled(!connected);
            if (tsStrutture->TabVisible() != connected)
                tsStrutture->SetTabVisible(connected);
        } else if (a == ImportaTabelle)
            enabled = tables->Active() && !tables->IsEmpty();
        else if (a == acCancella || a == acEsportaXML || a == acImportaXML)
            enabled = tables->Active();
        else if (a == acVisualizzaLog)
            enabled = dmCVDbManager->LogResult().Count() > 0;
        else if (a == acVisualizzaScript)
            enabled = dmCVDbManager->SQLScript().Count() > 0;
        else if (a == WindowClose)
            enabled = true;
        else
            enabled = connected;
        // Actions not named above, such as the checks and the create commands, take the last
        // branch and need a connection.
        action->SetEnabled(enabled);
        handled = true;
    };

    // The list gives the order of the buttons. The context menu is filled from this toolbar, so an
    // action added here appears there as well.
    for (TAction* a : {DBConnections, OpenDB, CloseDB, acVerificaDB, acCreaDB, acSvuota, acCancella, acEsportaXML,
                       acImportaXML, ImportaTabelle, acVisualizzaLog, acVisualizzaScript, WindowClose}) {
        auto* button = new TToolButton(this);
        button->SetParent(toStruttura);
        button->SetAction(a);
    }
    auto* menu = Named(new TMainMenu(this), QStringLiteral("mmStruttura"));
    // An entry with an action takes its caption from it, so the caption argument matters just for
    // the headings, which come without one.
    auto add = [this](TMenuItem* parent, const QString& caption, TBasicAction* a) {
        auto* item = new TMenuItem(this);
        if (a)
            item->SetAction(a);
        else
            item->SetCaption(caption);
        parent->Add(item);
        return item;
    };
    TMenuItem* database = add(menu->Items(), QStringLiteral("Database"), nullptr);
    for (TAction* a : {DBConnections, OpenDB, CloseDB, acVisualizzaLog, acVisualizzaScript, WindowClose})
        add(database, QString(), a);
    TMenuItem* operations = add(menu->Items(), QStringLiteral("Operazioni"), nullptr);
    for (TAction* a : {acVerificaDB, acCreaDB, acEliminaViste, acCreaViste, acEliminaTriggers, acCreaTriggers,
                       acEliminaRelazioni, acCreaRelazioni, acEliminaSP, acCreaSP, acDateZeroNull, acReadOnlyData})
        add(operations, QString(), a);
    TMenuItem* structures = add(menu->Items(), QStringLiteral("Strutture dati"), nullptr);
    for (TAction* a : {acSvuota, acCancella, acEsportaXML, acImportaXML, ImportaTabelle})
        add(structures, QString(), a);
    add(structures, QString(), acRicerca);
    SetMenu(menu);
}

void TfmDBStructureNv::FormKeyDown(TObject*, TWord& key, const TShiftState& shift)
{
    // The form sees the key before the focused control because key preview is on. Setting it to 0
    // uses it up, so the control does not handle Escape as well.
    if (key == VK_ESCAPE && shift.IsEmpty()) {
        key = 0;
        Close();
    }
}

void TfmDBStructureNv::FormShow(TObject*)
{
    // Each showing starts from the configured settings and not from what the boxes last held.
    // Script mode is always switched off here, so a run executes its statements unless the user
    // asks for the script alone.
    cbPO->SetChecked(PersaObjectSupport);
    cbUpdateViews->SetChecked(DropCreateView);
    cbUpdateTriggers->SetChecked(DropCreateTriggers);
    cbUpdateSP->SetChecked(DropCreateStoredProc);
    cbUpdateRelations->SetChecked(DropCreateRelations);
    cbExecuteScripts->SetChecked(ExecScriptSQL);
    cbScript->SetChecked(false);
    // This has to come before ReadConnections, which asks the manager for the ini file name set
    // here.
    dmCVDbManager->SetDictionaryParams(::DictionaryDir, FConnectionIniFileName,
                                       dmTavorin ? dmTavorin->icDictXML : nullptr);
    ReadConnections();
    SetFilterBoxes();
    // The pages can be hidden only now that the window is being shown, since the showing itself
    // makes the inactive ones visible.
    HideInactivePages(this);
}

void TfmDBStructureNv::SetFilterBoxes()
{
    const bool tableFilter = dmTavorin && !dmTavorin->TableFilter().isEmpty();
    cbUsaFiltroAttivo->SetChecked(tableFilter);
    // The handler is called directly so that the label is filled even when the box already had
    // this state and setting it changes nothing. The state has to be set first, as the handler
    // reads it.
    cbUsaFiltroAttivo->OnClick(cbUsaFiltroAttivo);
    const bool moduleFilter = dmTavorin && dmTavorin->ModuleFilterEnabled();
    cbUsaFiltroModuli->SetChecked(moduleFilter);
    cbUsaFiltroModuli->OnClick(cbUsaFiltroModuli);
}

void TfmDBStructureNv::ReadConnections()
{
    // The old list is dropped before the file is read. If parsing raises, the window is left with
    // no connections and no ini object, and lbAliasClick then returns at once instead of showing
    // values of the earlier file.
    ConnIni.reset();
    lbAlias->Clear();
    sgRiepilogo->SetRowCount(1);
    const QString fileName = dmCVDbManager->ConnectionIniFileName();
    // The file is parsed first: one that is missing or broken lists nothing
    // and is named with its line.
    FDParseConnectionDefs(QString::fromUtf8(LoadBytesFromFile(fileName)), fileName);
    ConnIni = std::make_unique<TMemIniFile>(fileName);
    TStringList sections;
    ConnIni->ReadSections(sections);
    lbAlias->Items()->AddStrings(sections);
    // The first connection is selected for the user. The click handler is called by hand so that
    // the summary, the blob box and the active company match the selection.
    if (lbAlias->Count() > 0) {
        lbAlias->SetItemIndex(0);
        lbAliasClick(lbAlias);
    }
}

void TfmDBStructureNv::lbAliasClick(TObject*)
{
    // Company and blob format belong to one connection. Both are reset before the section is read,
    // so a connection that lacks the entries does not inherit those of the one selected before.
    FActiveCompany.clear();
    const int index = lbAlias->ItemIndex();
    if (index < 0 || !ConnIni)
        return;
    TStringList pairs;
    ConnIni->ReadSectionValues(lbAlias->Items()->Get(index), pairs);
    // The pairs go through the masking of ShownParamValue on their way to the grid, so passwords
    // do not appear in the summary.
    FillParamsGrid(sgRiepilogo, pairs, STR_PARAMETRO(), STR_VALORE());
    cbBlobXml->SetChecked(false);
    for (int i = 0; i < pairs.Count(); ++i) {
        // Name and value are compared without case: "blobstreamformat=SFXML" checks the box too. A
        // missing entry or another value leaves it unchecked.
        if (pairs.Names(i).compare(u"BlobStreamFormat", Qt::CaseInsensitive) == 0
            && pairs.ValueFromIndex(i).compare(u"sfXML", Qt::CaseInsensitive) == 0)
            cbBlobXml->SetChecked(true);
        if (pairs.Names(i).compare(u"ActiveCompany", Qt::CaseInsensitive) == 0)
            FActiveCompany = pairs.ValueFromIndex(i);
    }
}

void TfmDBStructureNv::Connect()
{
    const int index = lbAlias->ItemIndex();
    if (index < 0)
        return;
    // The dictionary is handed over again at each connection, so a directory or an ini file
    // changed since the window was shown is taken into account.
    dmCVDbManager->SetDictionaryParams(::DictionaryDir, FConnectionIniFileName,
                                       dmTavorin ? dmTavorin->icDictXML : nullptr);
    bool blobXml = false, alterTable = false;
    QString company;
    TFDConnectionLoginEvent login;
    // The login form takes part only if it exists; otherwise the handler stays empty and the
    // manager gets no login callback from this window.
    if (fmLoginDB)
        login = [](TFDConnection* connection, TStrings& params) { fmLoginDB->FireDACLogin(connection, params); };
    dmCVDbManager->OpenDB(lbAlias->Items()->Get(index), blobXml, alterTable, company, login);
    // The boxes are changed after OpenDB has returned. If connecting raises, they keep what the
    // selected section gave them, and no line is added to the summary.
    cbBlobXml->SetChecked(blobXml);
    cbUseAlterTable->SetChecked(alterTable);
    // The summary ends with the connection just made.
    const int row = sgRiepilogo->RowCount();
    // The old row count is the index of the new last row: with 7 rows, numbered 0 to 6, the
    // message goes into row 7. Choosing a connection again fills the grid anew and removes it.
    sgRiepilogo->SetRowCount(row + 1);
    sgRiepilogo->SetCells(0, row, QString());
    sgRiepilogo->SetCells(1, row, Format(FDBStructureNvMessages::STR_CONNESSO(), {lbAlias->Items()->Get(index)}));
}

void TfmDBStructureNv::Disconnect()
{
    dmCVDbManager->SQLMetaData->Close();
}

bool TfmDBStructureNv::StepHandler(const QString& text, int step)
{
    // The manager reports the text first and the step second, while the progress window wants them
    // the other way round. The answer goes back to the manager as the sign to go on or stop.
    return StepProgress(step, text);
}

void TfmDBStructureNv::RunOperation(const TOperation& op)
{
    // The question comes before anything is counted, cleared or opened. A refusal leaves by
    // exception, so there is nothing to undo.
    if (op.Asks)
        WarningOrAbortFmt(CONFERMA_OP(), {op.Title});
    const bool executeImmediate = !cbScript->Checked();
    // A run that merely writes the script adds nothing to the database, so comparing the catalog
    // before and after would report zeros.
    const bool counting = op.CountsNew && executeImmediate;
    const QList<int> before = counting ? CatalogCounts() : QList<int>();
    // From here the progress window is open, and the outer try makes sure that it is closed on
    // failures as well.
    StartProgress(op.Title, op.Total, true, 0, 1, op.Detail);
    try {
        // Log and script of the last run are emptied, so what is shown at the end belongs to this
        // run alone.
        dmCVDbManager->ClearResults();
        if (op.Unbind)
            BindSources(false);
        bool completed = false;
        // The inner try puts the grids back on their data sets before the error travels on. The
        // outer one then closes the progress window, so both are in order when the message
        // appears.
        try {
            completed = op.Call([this](const QString& text, int step) { return StepHandler(text, step); });
        } catch (...) {
            if (op.Unbind)
                BindSources(true);
            throw;
        }
        if (op.Unbind)
            BindSources(true);
        // Stopping is turned into an error inside the outer try. The progress window is closed on
        // the way, and the log lines, the counts and the result window below are skipped.
        if (!completed)
            RaiseError(ERR_OP_INTERROTTA());
    } catch (...) {
        EndProgress();
        throw;
    }
    EndProgress();
    TStringList& log = dmCVDbManager->LogResult();
    // This test must come before the module line is inserted. With that line in the log, the count
    // would no longer be 0 and a check without differences would not say so.
    if (op.SaysClean && log.Count() == 0)
        log.Add(Format(FDBStructureNvMessages::STR_NESSUNA_DIFFERENZA(), {op.Title}));
    if (!op.Module.isEmpty())
        log.Insert(0, Format(FDBStructureNvMessages::STR_SOLO_MODULO(), {op.Module}));
    if (counting) {
        const QList<int> after = CatalogCounts();
        // Either list is empty when the catalog could not be counted, for instance on a server
        // other than Firebird. The line is then left out, as there are no numbers to compare.
        if (after.size() == 5 && before.size() == 5) {
            QList<int> added;
            for (int i = 0; i < 5; ++i)
                added << std::max(0, after[i] - before[i]);
            // Objects that became fewer count as none added: 40 tables before and 42 after give 2,
            // while 12 triggers before and 10 after give 0 and not -2. These are net numbers, so
            // an object dropped and made again does not show.
            log.Add(Format(FDBStructureNvMessages::STR_NUOVI_OGGETTI(),
                           {op.Title, added[0], added[1], added[2], added[3], added[4]}));
        }
    }
    if (!op.ShowResult)
        return;
    // An executed run shows its log, headed by the connection's name. A run in script mode shows
    // the statements instead, since they are its product.
    if (executeImmediate)
        ShowLogResult(lbAlias->ItemIndex() >= 0 ? lbAlias->Items()->Get(lbAlias->ItemIndex()) : QString(),
                      dmCVDbManager->DictionaryDir(), op.Title, &dmCVDbManager->LogResult());
    else
        ShowScript();
}

QList<int> TfmDBStructureNv::CatalogCounts() const
{
    // Tables, indexes, views, triggers and procedures of the user, as the
    // catalog counts them; read where the catalog's layout is known.
    QList<int> counts;
    // The queries below use Firebird's system tables, so another server or a closed connection
    // gets an empty list. Callers recognize that by the size.
    if (!dmCVDbManager || !dmCVDbManager->SQLMetaData || !dmCVDbManager->SQLMetaData->Connected()
        || dmCVDbManager->SQLType() != TSQLType::TSQLFirebird)
        return counts;
    // A system flag of 0 or null marks an object of the user, hence the COALESCE. Tables and views
    // share RDB$RELATIONS and are told apart by the view definition, which is null for a table.
    const char* const queries[] = {
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL",
        "SELECT COUNT(*) FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT COUNT(*) FROM RDB$RELATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL",
        "SELECT COUNT(*) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
        "SELECT COUNT(*) FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    };
    for (const char* query : queries) {
        const TFDResultSet rows = dmCVDbManager->SQLMetaData->Execute(QString::fromLatin1(query), {});
        // A query without a row counts as 0, so the list keeps its five places and the positions
        // keep their meaning.
        counts << (rows.Rows.empty() || rows.Rows[0].empty() ? 0 : rows.Rows[0][0].Value.ToInteger());
    }
    return counts;
}

void TfmDBStructureNv::ShowLog()
{
    ShowLogResult(lbAlias->ItemIndex() >= 0 ? lbAlias->Items()->Get(lbAlias->ItemIndex()) : QString(),
                  dmCVDbManager->DictionaryDir(), QString(), &dmCVDbManager->LogResult());
}

void TfmDBStructureNv::ShowScript()
{
    // Uses the same window as the log, but with the script and without a connection name. The list
    // belongs to the manager and is passed by address.
    ShowLogResult(QString(), dmCVDbManager->DictionaryDir(), GENERAZIONE_SCRIPT_SQL(), &dmCVDbManager->SQLScript());
}

void TfmDBStructureNv::EmptyCurrentTable()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    // The name is fixed before the question is shown, so the table the user confirms is the one
    // that gets emptied. A refusal leaves here by exception.
    WarningOrAbortFmt(CONFERMA_OP(), {Format(SVUOTAMENTO_TABELLA(), {table})});
    dmCVDbManager->EmptySQLTable(table);
}

void TfmDBStructureNv::DeleteCurrentTable()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    WarningOrAbortFmt(CONFERMA_OP(), {Format(ELMINAZIONE_TABELLA(), {table})});
    dmCVDbManager->DeleteSQLTable(table, !cbScript->Checked());
    // The connection is closed and opened again so that the table list is read anew and no longer
    // holds the deleted table. The list has to be opened after the connection.
    dmCVDbManager->SQLMetaData->Close();
    dmCVDbManager->SQLMetaData->Open();
    dmCVDbManager->tbTabelle->Open();
}

void TfmDBStructureNv::ExportCurrentTable()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    sdExport->InitialDir = DataPumpFolder();
    // A table name may hold characters that a file name should not, so the suggestion is filtered:
    // "A/B" is offered as "AB". The user can still choose another name.
    sdExport->FileName = FileSafeName(table);
    if (!sdExport->Execute())
        return;
    {
        // The inner block ends the wait cursor before the message box opens.
        TCursorGuard hourglass;
        dmCVDbManager->ExportToClientDataSet(table, sdExport->FileName);
    }
    InfoMessageFmt(ESPORTAZIONE_CDS_OK(), {sdExport->FileName});
}

bool TfmDBStructureNv::AskImportMode(TPzAppendMode& mode)
{
    // The answer is the position in this text, one option per line. The lines and the cases below
    // must stay in the same order. Another answer, such as a cancelled dialog, returns false and
    // leaves the caller's mode untouched.
    const QString options = IMPORT_DATA_IF_EMPTY() + QStringLiteral("\r\n") + APPEND_DATA() + QStringLiteral("\r\n")
                            + REPLACE_DATA();
    switch (SelectOption(options, Font(), false, IMPORT_MODE_TITLE(), 0, -1)) {
    case 0:
        mode = TPzAppendMode::amAppendIfEmpty;
        return true;
    case 1:
        mode = TPzAppendMode::amAppend;
        return true;
    case 2:
        mode = TPzAppendMode::amReplace;
        return true;
    default:
        return false;
    }
}

void TfmDBStructureNv::ImportCurrentTable()
{
    const QString table = CurrentTable();
    if (table.isEmpty())
        return;
    TPzAppendMode mode = TPzAppendMode::amAppendIfEmpty;
    if (!AskImportMode(mode))
        return;
    odImport->InitialDir = DataPumpFolder();
    // The current table supplies the suggested file name; the manager is then handed the file the
    // user chose, the mode and the open connection.
    odImport->FileName = FileSafeName(table) + QStringLiteral(".xml");
    if (!odImport->Execute())
        return;
    {
        TCursorGuard hourglass;
        dmCVDbManager->ImportFromClientDataSet(odImport->FileName, mode, dmCVDbManager->SQLMetaData, false, {});
    }
    InfoMessageFmt(IMPORTAZIONE_CDS_OK(), {odImport->FileName});
}

// The module and the parent class the imported tables get must exist:
// otherwise every table would fail alike, naming neither table nor setting.
void TfmDBStructureNv::CheckClassImportSettings()
{
    // The caller has already made sure that dmTavorin exists. Both lookups go to the dictionary
    // that receives the tables, with the names in upper case.
    TPersaConnector* connector = dmTavorin->icDictXML;
    TPersaObjectPtr<TDictModule> module(
        TDictModule::Retrieve(UpperCase(ClassImportModuleName), false, false, connector));
    if (!module)
        throw EDictionaryError(Format(FDBStructureNvMessages::ERR_IMPOSTAZIONE_IMPORTAZIONE(),
                                      {QStringLiteral("[ClassImport] ModuleName"), ClassImportModuleName}));
    // The parent class is optional. It is checked when PersaObjects are supported and a name is
    // set; an empty one passes without a lookup.
    if (PersaObjectSupport && !ClassImportParentClassName.isEmpty()) {
        TPersaObjectPtr<TDictTable> parent(
            TDictTable::Retrieve(UpperCase(ClassImportParentClassName), false, false, connector));
        if (!parent)
            throw EDictionaryError(Format(FDBStructureNvMessages::ERR_IMPOSTAZIONE_IMPORTAZIONE(),
                                          {QStringLiteral("[ClassImport] ParentClassName"), ClassImportParentClassName}));
    }
}

void TfmDBStructureNv::ImportStructures()
{
    TDataSet* tables = dmCVDbManager->tbTabelle;
    if (!dmTavorin || !tables->Active())
        return;
    // Bookmarks collect what will be imported: the selected rows on the structures page, the
    // complete list from another page. If no row is selected there, the method ends without a
    // question.
    QList<TBookmark> marks;
    if (OnStructurePage()) {
        for (int i = 0; i < dgTabelle->SelectedRows()->Count(); ++i)
            marks << dgTabelle->SelectedRows()->Items(i);
    } else {
        // Collecting walks through the whole list, so the user's position is kept and restored,
        // and the controls are switched off to spare the grid the moves. An empty bookmark means
        // there is no position to return to.
        const TBookmark current = tables->Bookmark();
        tables->DisableControls();
        for (tables->First(); !tables->Eof(); tables->Next())
            marks << tables->Bookmark();
        if (!current.isEmpty())
            tables->GotoBookmark(current);
        tables->EnableControls();
    }
    if (marks.isEmpty())
        return;
    const QString title = IMPORTAZIONE_STRUTTURE_TABELLE();
    WarningOrAbortFmt(CONFERMA_OP(), {title + Format(QStringLiteral(" - N°: %d"), {int(marks.size())})});
    // The settings are checked after the confirmation but before anything is connected, disabled
    // or cleared. An error raised here needs no cleanup.
    CheckClassImportSettings();
    bool externalConnected = false;
    // The second dictionary is used only if a path is set. The flag remembers that it was
    // connected: it decides whether ImportTable receives the connector and whether the end has to
    // disconnect it.
    if (!ClassImportDictionaryPath.isEmpty()) {
        XMLDictionaryBrevane->SetRootFolder(IncludeTrailingPathDelimiter(ClassImportDictionaryPath));
        XMLDictionaryBrevaneConnector->SetAccessor(XMLDictionaryBrevane);
        XMLDictionaryBrevaneConnector->SetConnected(true);
        externalConnected = true;
    }
    dmTavorin->ClearLogMessages();
    // The import moves through the table list and reads definitions, so all four metadata sets
    // stop notifying their grids until the end.
    TDataSet* metadata[] = {dmCVDbManager->tbTabelle, dmCVDbManager->tbCampiTabella, dmCVDbManager->tbIndiciTabella,
                            dmCVDbManager->tbIndiciTabellaCampi};
    for (TDataSet* d : metadata)
        d->DisableControls();
    bool completed = true;
    // The dictionary's tables' list is read again once, after the last table.
    dmTavorin->BeginTableImport();
    // The cleanup is shared by the normal and the failing way out, so a new step that has to be
    // undone belongs here. The reconnect handler is called on both ways too, provided one was set.
    auto finish = [&] {
        for (TDataSet* d : metadata)
            d->EnableControls();
        EndProgress();
        if (ReconnectHandler())
            ReconnectHandler()();
        if (externalConnected)
            XMLDictionaryBrevaneConnector->SetConnected(false);
        dmTavorin->EndTableImport();
    };
    StartProgress(title, int(marks.size()), true, 0, 1, false);
    try {
        dmCVDbManager->ClearResults();
        // One counter serves the whole batch. It is passed by reference from table to table, so
        // the numbers given can go on from the last one without being looked up again.
        int lastTableNumber = dmTavorin->LastTableNumber();
        // Names first: moving in the list must not change what is imported.
        QStringList names;
        // The bookmarks are turned into plain names in a loop of their own, before the first table
        // is imported. After that the position in the list no longer matters.
        for (const TBookmark& mark : marks) {
            tables->GotoBookmark(mark);
            names << tables->FieldByName(QStringLiteral("TABLE_NAME"))->AsString();
        }
        for (const QString& name : names) {
            // A stop ends the loop before the named table is touched. Tables imported up to then
            // are not taken back, and the log window is not opened by itself.
            if (!StepProgress(1, name)) {
                completed = false;
                break;
            }
            ImportTable(name, lastTableNumber, externalConnected ? XMLDictionaryBrevaneConnector : nullptr);
        }
    } catch (...) {
        finish();
        throw;
    }
    finish();
    if (completed)
        ShowLogResult(lbAlias->ItemIndex() >= 0 ? lbAlias->Items()->Get(lbAlias->ItemIndex()) : QString(),
                      dmCVDbManager->DictionaryDir(), title, dmTavorin->LogMessages());
}

void TfmDBStructureNv::ImportTable(const QString& tableName, int& lastTableNumber, TPersaConnector* external)
{
    // The name becomes a class name, an Id and file names: only a plain
    // identifier may.
    if (!IsIdentifier(tableName)) {
        dmTavorin->AddLogError(Format(FDBStructureNvMessages::ERR_NOME_TABELLA_NON_IMPORTABILE(), {tableName}));
        return;
    }
    TFieldDefs fieldDefs(nullptr);
    TIndexDefs indexDefs(nullptr);
    // The columns' defaults in the database, one per field in field order,
    // become the dictionary fields' default values, in the dictionary's form.
    TStringList defaultValues;
    bool isView = false, isProcedure = false;
    // Fills the fields, the indexes and the defaults in one call, and tells whether the name
    // belongs to a view. The tests below depend on it, so it has to come first.
    dmCVDbManager->GetSQLTableDef(tableName, isView, isProcedure, &defaultValues, fieldDefs, indexDefs);
    // A view made into a dictionary table would be created as an empty table.
    if (isView) {
        dmTavorin->AddLogError(Format(FDBStructureNvMessages::WARN_VISTA_NON_IMPORTATA(), {tableName}));
        return;
    }
    // An array column reads as a scalar of its element type, and its data
    // cannot be read: such a table is left out.
    if (dmCVDbManager->SQLType() == TSQLType::TSQLFirebird) {
        // A dimension count above 0 marks an array column. The table name is bound as a parameter
        // and not put into the text. The order by position makes the message name the first such
        // column, and the trimming removes the padding of catalog names, so that the lookup below
        // can match.
        const TFDResultSet arrays = dmCVDbManager->SQLMetaData->Execute(
            QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS RF "
                           "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                           "WHERE RF.RDB$RELATION_NAME = ? AND COALESCE(F.RDB$DIMENSIONS, 0) > 0 "
                           "ORDER BY RF.RDB$FIELD_POSITION"),
            {TFDValue{TFieldType::ftString, Variant(tableName), {}}});
        if (!arrays.Rows.empty()) {
            const QString column = arrays.Rows[0][0].Value.ToString();
            // The definition gives the element type for the message. If the column is not found
            // there, the type part stays empty and the message just says " ARRAY".
            const TFieldDef* def = FindFieldDefByName(fieldDefs, column);
            const QString element = def ? GetSQLColumnType(def->DataType(), TSQLType::TSQLFirebird, def->Size(),
                                                           def->Precision())
                                        : QString();
            dmTavorin->AddLogError(Format(FDBStructureNvMessages::WARN_TABELLA_CON_ARRAY(),
                                          {tableName, column, element + QStringLiteral(" ARRAY")}));
            return;
        }
    }
    // Defaults and fields are paired by position, so the loop ends with the shorter list and reads
    // beyond neither.
    for (int i = 0; i < defaultValues.Count() && i < fieldDefs.Count(); ++i) {
        bool refused = false;
        // The original text is kept aside because the next line overwrites the entry. For an
        // integer column a default of 0 stays 0; for a text column 'new' becomes new, and
        // UPPER('x') becomes empty with refused set, which is when the original is needed for the
        // log.
        const QString database = defaultValues.Strings(i);
        defaultValues.SetStrings(i, DictionaryDefaultValue(fieldDefs.Items(i)->DataType(), database, &refused));
        if (refused)
            dmTavorin->AddLogError(Format(FDBStructureNvMessages::WARN_DEFAULT_TESTO_NON_IMPORTATO(),
                                          {tableName, fieldDefs.Items(i)->Name(), database}));
    }
    // The class name keeps the case of the database name where it has one, while the physical name
    // is raised: "OrderLines" is stored as class "TOrderLines" with the table "ORDERLINES".
    // Without a second dictionary the external connector is null.
    dmTavorin->AddNewTableDefinition(ClassNameOfTable(tableName), tableName.toUpper(), ClassImportModuleName,
                                     &fieldDefs, &indexDefs, lastTableNumber, true, ClassImportParentClassName,
                                     external, &defaultValues);
}

void ShowDBStructure(bool forPersaObjects, bool multilanguage)
{
    // The window has no owner, so the unique_ptr is what frees it, also when ShowModal raises. Its
    // destructor then closes the database connection.
    std::unique_ptr<TfmDBStructureNv> window(NewForm<TfmDBStructureNv>(nullptr));
    window->cbPO->SetChecked(forPersaObjects);
    window->cbMultiLanguage->SetChecked(multilanguage);
    window->ShowModal();
}

void SetReconnectHandler(std::function<void()> handler)
{
    // Replaces the handler set before; an empty function switches the call off. It applies to
    // structure imports that finish after this point.
    ReconnectHandler() = std::move(handler);
}

void InitDBStructureUnit()
{
    // Chooses the class of manager the window works with. It has to run before a window is built,
    // since the constructor creates its manager at once; RegisterDBToolsClasses takes care of
    // that.
    SetDBManagerClass(&TdmDBStructureFireDAC::ClassInfo());
}
