/*
 * Builds the main window of a dictionary workbench entirely in code and keeps it in step with the
 * workspace held by dmTavorin. The constructor creates the actions first, then the frame and the
 * pages, and afterwards the toolbar, menus and icon lists that look those actions up by name. Each
 * page comes from two text tables, one for grid columns and one for editors, and the editors are
 * placed by a flow layout that runs again on resize and when an editor is shown or hidden. The
 * first action update pass opens the repository through CambiaDir; later passes enable or disable
 * commands from the state of the data sets. Changing folder, reconnecting and closing all go
 * through CloseRepository, so the module tree drops its objects before the repository goes.
 */
#include "FGryphelNv.h"

#include "FAboutGryphel.h"
#include "WorkbenchIcons.h"

#include "DTavorin.h"
#include "DictModel.h"
#include "FDBStructureNv.h"
#include "FLogResult.h"
#include "FProgressForm.h"
#include "GryGlobal.h"
#include "GryGlobalAppearance.h"

#include "DPzXActionResourcesVCL.h"
#include "FPzSelectOptions.h"
#include "FPzXSelectFont.h"
#include "FSplash.h"
#include "FVCLThemeSelector.h"
#include "PzCommonMessages.h"
#include "PzError.h"
#include "PzMultiLanguage.h"
#include "PzMultiLanguageMessages.h"
#include "PzPersaXML.h"
#include "PzXActnList.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXDBCtrls.h"
#include "PzXDBCtrls2.h"
#include "PzXDbGrid.h"
#include "PzXMenus.h"
#include "PzXMessage.h"
#include "PzXTypes.h"
#include "PzDB.h"
#include "PzWin32.h"
#include "PzPersaPresentation.h"
#include "PzFields.h"
#include "PzPersaExplorer.h"
#include "PersaContainer.h"
#include "Fields.h"
#include "PzLibMessages.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DBGrids.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Font.h"
#include "ImgList.h"
#include "Keys.h"
#include "Menus.h"
#include "StdActns.h"
#include "StdCtrls.h"
#include "Styles.h"

#include "DataSource.h"
#include "FileUtils.h"
#include "Format.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <functional>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmGryphelNv, TfmTrxBase)

using namespace GryGlobal;

TfmGryphelNv* fmGryphelNv = nullptr;

namespace {

// Sets the name and hands the same pointer back, so a component can be created, named and stored
// in one expression. The names matter beyond display: BuildPages, for one, finds a caption label
// again through FindComponent.
template <class T>
T* Named(T* component, const QString& name)
{
    component->SetName(name);
    return component;
}

// Rounds to the nearest whole number and multiplies in floating point, so the product cannot
// overflow an int. A size of 24 going from 96 to 144 gives 36, and 36 going back from 144 to 96
// gives 24. A zero denominator leaves the value as it was.
int ScaleBy(int value, int numerator, int denominator)
{
    return denominator == 0 ? value : int(std::lround(double(value) * numerator / denominator));
}

// One editor of a page, read from its entry "Kind Name FIELD Caption":
// E edit, U upper-case edit, D disabled edit, B button edit, M memo,
// K code memo, C check box holding "T"/"F", c check box with the control's
// values, L<source> lookup on a list source, R<items> radio group with
// "caption=value" items joined by ","; "[~Panel~Flag" starts a panel of
// one row (with a language flag when named) holding the entries up to "]".
struct TEditorEntry
{
    QChar Kind;
    // Whatever follows the kind letter in the first part: "LdsTbType" gives kind L and argument
    // dsTbType, while "E" gives an empty argument.
    QString Argument;
    QString Name;
    QString Field;
    QString Caption;
};

// Entries are separated by "|" and their parts by "~", so neither character can stand in a
// caption. Missing parts come back empty: "]" yields just a kind, and "[~paTable2~Im3" yields kind
// [, name paTable2 and field Im3, which for a panel is the name of its flag. The order of the
// result is the order in which the editors are created and laid out.
std::vector<TEditorEntry> ParseEditors(const char* editors)
{
    std::vector<TEditorEntry> result;
    for (const QString& entry : QString::fromUtf8(editors).split(u'|', Qt::SkipEmptyParts)) {
        const QStringList parts = entry.split(u'~');
        TEditorEntry e;
        // Takes the first character of the first part, so an entry must not begin with "~"; there
        // would be no character to read.
        e.Kind = parts.value(0).at(0);
        e.Argument = parts.value(0).mid(1);
        e.Name = parts.value(1);
        e.Field = parts.value(2);
        e.Caption = parts.value(3);
        result.push_back(e);
    }
    return result;
}

// Turns the argument of an L entry into a data source of the workspace. The comparison is exact,
// and an unknown name or an absent workspace gives nullptr, which AttachLookupLists treats as a
// lookup without a list. A new list source in the editor tables needs its own branch here.
TDataSource* ListSourceByName(const QString& name)
{
    if (!dmTavorin)
        return nullptr;
    if (name == QLatin1String("dsTbType"))
        return static_cast<TDataSource*>(dmTavorin->dsTbType);
    if (name == QLatin1String("dsTbKind"))
        return static_cast<TDataSource*>(dmTavorin->dsTbKind);
    if (name == QLatin1String("dsTpTrigger"))
        return static_cast<TDataSource*>(dmTavorin->dsTpTrigger);
    if (name == QLatin1String("dstpScripts"))
        return static_cast<TDataSource*>(dmTavorin->dstpScripts);
    return nullptr;
}

// The kind O is a combo box on the page's own data source; LoadCompanies fills its items and
// values. The two path edits start disabled by their kind D, and ActionsUpdate enables them by
// name while a module is being edited.
const char* const ModelsEditors =
    "E~edMODNAME~MODNAME~Nome Modulo/Unit|D~edSOURCEPATH~SOURCEPATH~Cartella dei sorgenti del modulo|"
    "D~edREPOSITORYPATH~REPOSITORYPATH~Cartella dei files XML del modulo (se vuota è la corrente)|"
    "E~edModDescription~DESCRIPTION~Descrizione|E~edCHILDUNITPREFIX~CHILDUNITPREFIX~Lettera prefisso unit classi|"
    "O~cbCompany~Company~Società|E~edConnectionName~ConnectionName~Nome connessione|"
    "c~cbSkipUpdateDB~SkipUpdateDB~Non aggiornare DB|c~cbUsePrimaryKey~UsePrimaryKey~Usa le Primary Keys";
// Several of these names are asked for elsewhere as text, such as deRecordType and deTabDesciption
// in ShowRecordType and deTabPhName in ApplyStorageNameCase. A lookup that finds nothing is
// skipped without a message, so a renamed entry must be renamed there too, letter for letter.
const char* const TablesEditors =
    "E~deIDHelp~ID_HELP~Indice|E~deTabLgName~TABLGNAME~Nome Classe PersaObject|"
    "U~deTabPhName~TABPHNAME~Nome fisico tabella (storage)|C~cbTabCache~TABCACHE~Embedded|"
    "E~deTabDesciption~DESCRIPTION~Descrizione Classe|E~deRecordType~RECORDTYPE~Record type|"
    "B~edPARENTCLASSNAME~PARENTCLASSNAME~Classe da cui eredita|D~deModuleName~MODULENAME~Modulo di appartenenza|"
    "[~paTable2~Im3|E~deTabDescription2~DESCRIPTION2~Altra descrizione per la classe|]|"
    "C~cbTabInMem~TABINMEM~Classe di sistema (i dati vengono gestiti in formato XML nella cartella CONFIG)|"
    "C~cbTabReadOnly~TABREADONLY~Classe ReadOnly (i dati sono predefiniti nella lista sottostante)|"
    "M~meTabNote~NOTE~Note|"
    "K~dmRecords~TIMRECORDS~Valori preimpostati degli oggetti della classe (per classi ReadOnly)";
// The L entries name a reference field, and NewPage binds the control to that field's Id: FLDTYPE
// becomes FLDTYPE.Id. The panel paNeonAttribute has an empty third part and so gets no flag,
// whereas paAttrib2 creates the flag Im2. The caption label of edHint is looked up later to place
// im1 before it.
const char* const FieldsEditors =
    "E~deFldLgName~FLDLGNAME~Nome attributo della classe|U~edPhysicalName~FLDPHNAME~Nome Fisico Campo (storage)|"
    "LdsTbType~lcType~FLDTYPE~Tipo di dato|E~edLength~FLDLEN~Lunghezza|E~edDecimals~FLDDEC~Decimali|"
    "E~edPrecision~FLDPRCSN~Precisione|E~edValidChars~FLDDSPFMT~Caratteri validi|"
    "E~edEditMask~FLDEDTMASK~Maschera di input|E~edHint~DESCRIPTION~Descrizione estesa per i messaggi e gli Hint|"
    "C~cbFldRdOnly~FLDRDONLY~Non editabile|C~cbFldRqd~FLDRQD~Obbligatorio|C~cbFldHidden~FLDHIDDEN~Nascosto|"
    "C~cbMultilingua~FLDLOCALIZED~Multilingua|E~deDefault~FLDDFLVAL~Valore di default|"
    "E~deMin~FLDMINVAL~Minimo|E~deMax~FLDMAXVAL~Massimo|E~meNumeroCampo~FLDNUMFLD~N°|"
    "B~beLookup~FLDLKCLASS~Classe a cui fa riferimento|E~edFldColTit~FLDCOLTIT~Titolo in elenco|"
    "E~edFldEditCap~FLDEDITCAP~Descrizione in mappa|E~edDispWidth~FLDDISPWIDTH~Caratteri in mappa|"
    "B~beContenitore~FLDCONTAINER~Contenitore|LdsTbKind~lcKind~FLDKIND~Modalità campo|"
    "B~edFldLkTable~FLDLKTABLE~Tabella a cui fa riferimento|"
    "RReferences=0,Dates=1,Integers=2,Currencies=3,Floats=4,Strings=5~rgContentType~FldContentType~Tipo Multivalore|"
    "RNormal=0,UpperCase=1,LowerCase=2~rgCharCase~FldCharCase~Tipo valore|"
    "U~edForeignKeys~ForeignKeys~Elenco dei campi Foreign Keys|C~cbIsPrimaryKey~IsPrimaryKey~Fa parte della Primary Key|"
    "C~cbIsDescription~IsDescription~E' il campo descrittivo|C~cbFldSkipBuild~FldSkipBuild~Salta creazione|"
    "[~paAttrib2~Im2|E~edFldDescription2~DESCRIPTION2~Altra descrizione estesa per i messaggi e gli Hint|"
    "E~edFldEditCap2~FLDEDITCAP2~Altra descrizione in mappa|E~edFldColTit2~FLDCOLTIT2~Altro titolo in elenco|]|"
    "[~paNeonAttribute~|E~edFldJSONName~FldJSONName~Nome JSON|C~cbFldNoSerialize~FLDNOSERIALIZE~Non serializzare JSON|]|"
    "M~meFldNote~NOTE~Note";
const char* const IndexEditors =
    "U~deKeyLgName~KEYLGNAME~Nome Indice|E~deKeyDescription~DESCRIPTION~Descrizione Indice|"
    "C~cbPrimary~KEYPRIMARY~Primary Key|C~cbKeyUnique~KEYUNIQUE~Unique|C~cbKeyDscndg~KEYDSCNDG~Descending|"
    "C~cbKeyCaseSen~KEYCASESEN~Case Sensitive|M~meKeyNote~NOTE~Note";
const char* const LayoutsEditors =
    "E~deLayLgName~LAYLGNAME~Nome Layout|RMappa=M,Elenco=E~rgLayObject~LAYOBJECT~Oggetto del Layout|"
    "E~deLayDescription~DESCRIPTION~Descrizione|"
    "RLeft-Middle=L,Top-Left=T,Custom=C~rgLayStdType~LAYSTDTYPE~Standard Layout|"
    "K~meCustomLayout~LAYCUSTOMLAYOUT~Layout";
const char* const RelationsEditors =
    "U~deRelName~RELNAME~Nome Relazione:|RIn cascata=C,Bloccata=B~rgRelUpdMode~RELUPDMODE~Modifica relazione|"
    "RIn cascata=C,Bloccata=B~rgRelDelMode~RELDELMODE~Cancellazione relazione|C~cbRelActive~RELACTIVE~Attiva|"
    "C~cbRelWithCheck~RELWITHCHECK~Verifica in creazione|E~deRelDesc~DESCRIPTION~Descrizione|"
    "B~deRelMasterTable~RELLOOKTAB~Nome Tabella di Lookup o Master|M~meRelNote~NOTE~Note";
const char* const TriggersEditors =
    "U~edNomeTrigger~TRGNAME~Nome Trigger|E~edTrgDescription~DESCRIPTION~Descrizione|"
    "LdsTpTrigger~cbTrigger~TrgAuto~Tipologia trigger|E~edPosition~POSITION~Posizione Trigger";
const char* const StoredProcEditors =
    "U~deProcName~SPLGNAME~Nome Procedura:|E~deProcDescription~DESCRIPTION~Descrizione|"
    "E~deProcIdHelp~ID_HELP~Indice|D~deProcModule~MODULENAME~Modulo di appartenenza";
const char* const ViewsEditors =
    "U~deViewName~VILGNAME~Nome Vista:|E~deViewDescription~DESCRIPTION~Descrizione|"
    "E~deViewIdHelp~ID_HELP~Indice|D~deViewModule~MODULENAME~Modulo di appartenenza";
const char* const ScriptsEditors =
    "U~deScriptName~ScLgName~Nome Script:|E~deScriptDescription~DESCRIPTION~Descrizione|"
    "E~deScriptOrder~Id_Help~Ordine|D~deScriptModule~MODULENAME~Modulo di appartenenza|"
    "LdstpScripts~cbScriptType~ScriptType~Tipologia script|B~edScriptObject~ScriptObject~Tabella a cui fa riferimento";

// The side bar: the context buttons one under the other, as wide as the bar.
class TSideToolBar : public TToolBar
{
public:
    using TToolBar::TToolBar;

protected:
    // Replaces the toolbar's own flow with a single column. Hidden buttons take no room, so the
    // ones below move up. With a button height of 42 and the bar at the top, the buttons start at
    // 2, 46 and 90. The width is 4 less than the bar but at least 20, so a very narrow bar still
    // gives the buttons a usable size.
    void AlignControls(QRect rect) override
    {
        int y = rect.y() + 2;
        for (int i = 0; i < ControlCount(); ++i) {
            TControl* c = Controls(i);
            if (!c->Visible())
                continue;
            c->SetBounds(rect.x() + 2, y, std::max(rect.width() - 4, 20), ButtonHeight());
            y += ButtonHeight() + 2;
        }
    }
};

// The words of `text` on as many lines as keep each line within `width`
// pixels (a word wider than that stands on its own line).
QString WrapWords(const QString& text, const QFontMetrics& metrics, int width)
{
    // Fills each line greedily and measures the whole candidate line, space included, instead of
    // adding up word widths. Runs of spaces collapse because empty parts are skipped, and an empty
    // text returns an empty string.
    QStringList lines;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.last() + u' ' + word) <= width)
            lines.last() += u' ' + word;
        else
            lines << word;
    }
    return lines.join(u'\n');
}

// One editor of a page's flow, with the caption above it.
struct TFlowItem
{
    TControl* Control = nullptr;
    TControl* Label = nullptr;
    // A language flag before the caption.
    TControl* Flag = nullptr;
    // The same object as Control, already cast, for radio groups; null for other editors. Width
    // and height depend on its items, so both NeededWidth and LayoutEditors need the radio type.
    TPzXDBRadioGroup* Radio = nullptr;
    // The designed width and height; the control's top under the row's.
    int Width = 290;
    int Height = 23;
    // Used by editors without a caption above. Check boxes have 17 here, the same distance
    // LayoutEditors puts between a caption's top and its editor, so a check box lines up with the
    // edits beside it.
    int Top = 0;
    bool FullRow = false;
};

// Tells the window when an editor is shown or hidden: the others move up
// or make room, and its caption follows it.
class TFlowWatcher : public QObject
{
public:
    explicit TFlowWatcher(std::function<void(QObject*)> changed) : FChanged(std::move(changed)) {}

protected:
    // Qt sends these two events when a widget itself is shown or hidden within its parent, not
    // when a whole page goes out of sight with its tab. Switching tabs therefore causes no layout
    // through this path. Returning false lets the event go on to the widget.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            FChanged(watched);
        return false;
    }

private:
    std::function<void(QObject*)> FChanged;
};

// The width an editor needs to show its caption whole.
int NeededWidth(const TFlowItem& item)
{
    // Starts from the designed width and grows it for the caption, with 4 pixels to spare and 28
    // more for a visible flag: 24 for the picture and 4 for the gap. A check box needs 28 beside
    // its text. A radio group with 3 columns whose widest item is 70 pixels needs 3 * (70 + 32) +
    // 12 = 318, which exceeds the designed 290 and makes LayoutEditors give it two columns.
    int need = item.Width;
    if (item.Label) {
        const QFontMetrics fm(item.Label->Widget()->font());
        need = std::max(need, fm.horizontalAdvance(item.Label->Caption()) + 4
                                  + (item.Flag && item.Flag->Visible() ? 28 : 0));
    }
    const QFontMetrics fm(item.Control->Widget()->font());
    if (dynamic_cast<TPzXDBCheckBox*>(item.Control))
        need = std::max(need, fm.horizontalAdvance(item.Control->Caption()) + 28);
    if (item.Radio) {
        int widest = 0;
        for (int i = 0; i < item.Radio->Items()->Count(); ++i)
            widest = std::max(widest, int(fm.horizontalAdvance(item.Radio->Items()->Get(i))));
        const int columns = std::max(1, item.Radio->Columns());
        need = std::max({need, columns * (widest + 32) + 12, int(fm.horizontalAdvance(item.Radio->Caption())) + 24});
    }
    return need;
}

} // namespace

// The editors of one host in layout order. The scroll box of a page has one and so does each panel
// inside it; FEditorFlows maps the host control to its flow.
struct TfmGryphelNv::TEditorFlow
{
    std::vector<TFlowItem> Items;
    // A panel's language flag, before its editors.
    TControl* Flag = nullptr;
};

// The message goes in with a plain text replacement after the translation is chosen, so percent
// signs inside the message stay as they are and are not taken for further placeholders.
QString UnexpectedErrorText(const QString& message)
{
    return GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("ERR_INATTESO"),
                               QStringLiteral("Si è verificato un errore inatteso nel programma.\n\n%s"
                                              "\n\nSi consiglia di uscire dal programma e riavviarlo (i dati "
                                              "già registrati non andranno perduti)\nSe l'errore dovesse "
                                              "persistere contattare il supporto tecnico"),
                               QStringLiteral("An unexpected error occurred in the program.\n\n%s"
                                              "\n\nPlease exit the program and start it again (the data already "
                                              "saved will not be lost)\nIf the error persists, contact technical "
                                              "support"))
        .replace(QStringLiteral("%s"), message);
}

// The order of the build steps matters. The toolbar and menus find actions by name, so
// BuildActions comes first; the pages go into pcMain, which BuildFrame creates; BuildImageLists
// assigns its lists to the toolbar, the menu and the popup, so those must exist by then. The pages
// are finished before paMain gets the window as its parent.
TfmGryphelNv::TfmGryphelNv(TComponent* owner) : TfmTrxBase(owner)
{
    RegisterWorkbenchIcons();
    SetName(QStringLiteral("fmGryphelNv"));
    SetCaption(QStringLiteral("Tavorin"));
    SetClientWidth(1200);
    SetClientHeight(800);
    // The window opens maximized and is never made smaller than 1200 x 800
    // (nor than the screen, on a smaller one).
    const QRect available = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                             : QRect(0, 0, 1200, 800);
    Widget()->setMinimumSize(std::min(1200, available.width()), std::min(800, available.height()));
    JumpList = std::make_unique<TStringList>();
    BuildActions();
    BuildFrame();
    BuildPages();
    paMain->SetParent(this);
    BuildToolBar();
    BuildMenus();
    BuildImageLists();
    OnShow = [this](TObject* s) { FormShow(s); };
    OnCloseQuery = [this](TObject*, bool& canClose) { FormCloseQuery(canClose); };
    OnClose = [this](TObject*, TCloseAction&) { CloseRepository(); };
    // Both sizes are scaled from their current value by the ratio of the new to the old
    // resolution, so repeated moves between screens build on each other: 24 becomes 36 from 96 to
    // 144, then 24 again on the way back.
    OnAfterMonitorDpiChanged = [this](TObject*, int oldDpi, int newDpi) {
        FSmallIconSize = ScaleBy(FSmallIconSize, newDpi, oldDpi);
        FLargeIconSize = ScaleBy(FLargeIconSize, newDpi, oldDpi);
        ApplyFont();
    };

    // Creation steps.
    if (Application)
        Application->OnException = [this](TObject* s, const Exception& e) { ApplicationExceptionHandler(s, e); };
    acStyleSelection->SetVisible(false);
    if (Application) {
        // Kept before UpdateMainCaption replaces the application's title. That method composes its
        // text from AppTitle each time; starting from the composed title would add the suffix
        // again on every call.
        AppTitle = Application->Title();
        Application->SetShowHint(false);
        Application->SetHintWindowClass(QStringLiteral("TPzHintBalloonWindow"));
        Application->SetShowHint(true);
        const QString help = QDir::cleanPath(ExtractFilePath(ParamStr(0)) + QStringLiteral("../Help/Tavorin.chm"));
        Application->SetHelpFile(help);
    }
    JumpPosition = -1;
    // Sets the two icon sizes that ApplyIconSize works from further down, so it has to come before
    // that call. Without a screen object the base resolution of 96 is assumed.
    ScaleForPPI(Screen ? Screen->PixelsPerInch() : 96);
    BuildSideBar();
    pcMain->SetActivePage(tsTables);
    for (const TBodyPages& body : FBodies)
        body.Control->SetActivePage(body.Firebird);
    // The restored size: the minimum size holds over the narrower width.
    if (Screen && Screen->Width() >= 1024) {
        // On a screen at least 1200 wide the minimum width wins over 900, so the restored window
        // is 1200 wide; on a 1920 pixel screen its left edge is then (1920 - 1200) / 2 = 360. The
        // height branch is reached when the screen is narrower than 1024.
        SetWidth(std::max(900, Widget()->minimumWidth()));
        SetLeft((Screen->Width() - Width()) / 2);
    } else if (Screen && Screen->Height() >= 800) {
        SetHeight(std::max(700, Widget()->minimumHeight()));
        SetTop((Screen->Height() - Height()) / 2);
    }
    // Maximized where the screen holds the minimum size; a smaller screen
    // shows the window at the restored size, kept within the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen();
        screen && screen->availableGeometry().width() >= 1200 && screen->availableGeometry().height() >= 800)
        SetWindowState(TWindowState::wsMaximized);
    WireData();
    paTitle->Font()->SetHeight(std::max(paTitle->Height() - 4, 8));
    paTitle->Font()->SetColor(clHighlightText);
    TFontStyles styles = paTitle->Font()->Style();
    styles.Include(TFontStyle::fsBold);
    paTitle->Font()->SetStyle(styles);
    // Needs the pages to be complete, since FCodeMemos is filled while they are built.
    SetCodeMemoFonts(false);
    UpdatePagesForContext();
    ApplyIconSize(LargeIcons);
    ApplyStyleColors();
    // Hands the library a callback into this window. The destructor replaces it with nullptr, as
    // the captured pointer is of no use after that.
    SetReconnectHandler([this] { Reconnect(); });
    // The window's level is read once every text of the window is set: the
    // translator's update pass records what the window shows.
    ReadState(QStringLiteral("fmGryphelNv"));
    // The first window built becomes the global one; a further instance leaves the pointer alone,
    // and the destructor clears it just when it refers to the window being destroyed.
    if (!fmGryphelNv)
        fmGryphelNv = this;
}

TfmGryphelNv::~TfmGryphelNv()
{
    // Editors hidden while the window is taken down lay nothing out.
    delete FFlowWatcher;
    FFlowWatcher = nullptr;
    // The pages are taken down after this window's own members: their
    // events must not reach it any more.
    for (TControl* control : FResizeWatched)
        control->OnResize = nullptr;
    pcMain->OnChange = nullptr;
    Actions->OnUpdate = nullptr;
    SetReconnectHandler(nullptr);
    if (Application)
        Application->OnException = nullptr;
    if (fmGryphelNv == this)
        fmGryphelNv = nullptr;
    UnwireEditing();
    ieDictClassList->OnGetNodeText = nullptr;
    // The tree shows objects that belong to the current module in the workspace, so it is emptied
    // while they still exist.
    ieDictClassList->SetRootObject(nullptr);
    if (dmTavorin) {
        // The workspace is not destroyed here. Callbacks left in it would go on pointing at this
        // window, so they are emptied along with the window's own events.
        dmTavorin->NotifyDataSetScroll = nullptr;
        dmTavorin->NotifyDataSetPost = nullptr;
        dmTavorin->NotifyDataSetDelete = nullptr;
    }
    // The grids and editors let go of the workspace's sources first.
    for (auto& [page, grid] : FGrids)
        grid->SetDataSource(nullptr);
    // FEditors also holds panels and images. The cast gives nullptr for an image, which has no
    // window of its own, and a panel passes the null source on to the controls inside it.
    for (auto& [name, control] : FEditors)
        SetDataSourceRecursive(dynamic_cast<TWinControl*>(control), nullptr);
}

void TfmGryphelNv::Loaded()
{
    // The parent font is switched off first so that the name and height set next are the window's
    // own. Without an AppFont the window keeps its current font, and ApplyFont then spreads
    // whichever one holds after the inherited loading has finished.
    SetParentFont(false);
    if (AppFont) {
        Font()->SetName(AppFont->Name());
        Font()->SetHeight(AppFont->Height());
    }
    TfmTrxBase::Loaded();
    ApplyFont();
}

void TfmGryphelNv::ApplyFont()
{
    ApplyApplicationFont(this, Font());
}

// ---- Building --------------------------------------------------------------

void TfmGryphelNv::BuildActions()
{
    Actions = Named(new TActionList(this), QStringLiteral("Actions"));
    Actions->SetImages(TDmActionResources::GetSingletonActionImageList());
    // Each action passes through here and is stored in FActions under its component name. That map
    // serves ActionByName, and through it the toolbar and the menus, as well as the collection of
    // icon names. Just the image name is set now; BuildImageLists turns it into an index once the
    // image list is filled.
    auto add = [this](TCustomAction* a, const char* name, const char* caption, const char* category,
                      TShortCut shortCut, const char* image) {
        a->SetName(QString::fromLatin1(name));
        a->SetCaption(QString::fromUtf8(caption));
        a->SetCategory(QString::fromLatin1(category));
        a->SetShortCut(shortCut);
        a->SetImageName(QString::fromLatin1(image));
        a->SetActionList(Actions);
        FActions[a->Name()] = a;
        return a;
    };
    // Makes an action with no behaviour of its own. As long as nothing assigns its OnExecute,
    // ActionsUpdate keeps it disabled, so a new plain action stays grey until it is given a
    // handler.
    auto plain = [&](const char* name, const char* caption, const char* category, TShortCut shortCut,
                     const char* image) { return add(new TPzAction(this), name, caption, category, shortCut, image); };
    const TShiftState none;
    const TShiftState ctrl{TShiftStateFlag::ssCtrl};

    CambiaDirectory = plain("CambiaDirectory", "Cartella dati...", "", 0, "folder-open");
    Esci = add(new TWindowClose(this), "Esci", "Esci", "Window", 0, "door-open");
    // The function keys have consecutive key codes, so VK_F1 + 7 is F8, and in the same way VK_F1
    // + 3 is F4 and VK_F1 + 10 is F11.
    plain("acFiltraOggetti", "Attiva/Disattiva filtro", "Moduli", ShortCut(TWord(VK_F1 + 7), none), "filter");
    CambiaFont = plain("CambiaFont", "Cambia font", "Settings", 0, "format-font");
    PzDataSetSearch = add(new TPzDataSetSearch(this), "PzDataSetSearch", "Ricerca", "PzDataSet",
                          ShortCut(TWord(VK_F1 + 6), none), "PZ_RBFIND");
    auto* insert = new TPzDataSetInsert(this);
    insert->SetAppendRecord(true);
    PzDataSetInsert = add(insert, "PzDataSetInsert", "Nuovo", "PzDataSet", ShortCut(TWord(VK_F1 + 3), none), "DBN_INSERT");
    PzDataSetDelete = add(new TPzDataSetDelete(this), "PzDataSetDelete", "Cancella", "PzDataSet",
                          ShortCut(TWord(VK_F1 + 5), none), "DBN_DELETE");
    PzDataSetEdit = add(new TPzDataSetEdit(this), "PzDataSetEdit", "Modifica", "PzDataSet", ShortCut(TWord(VK_F1 + 4), none),
                        "DBN_EDIT");
    PzDataSetPost = add(new TPzDataSetPost(this), "PzDataSetPost", "Conferma", "PzDataSet", 0, "DBN_POST");
    PzDataSetCancel = add(new TPzDataSetCancel(this), "PzDataSetCancel", "Annulla", "PzDataSet", 0, "DBN_CANCEL");
    ViewLog = plain("ViewLog", "Visualizza log file", "", 0, "text-box-outline");
    plain("POGenerate", "Genera classi PersaObject", "Generate", 0, "cog");
    plain("Defindice", "Definizione indice", "", 0, "key");
    plain("DefCampiSorgenti", "Definizione campi sorgenti", "", 0, "key-link");
    plain("DefCampiLookup", "Definizione campi lookup", "", 0, "key-link");
    plain("RecordDown", "Sposta giù", "", ShortCut(VK_DOWN, ctrl), "arrow-down");
    plain("RecordUp", "Sposta sù", "", ShortCut(VK_UP, ctrl), "arrow-up");
    plain("JumpToReference", "Vai alla tabella referenziata", "", 0, "link");
    plain("JumpPrior", "Indietro", "", 0, "arrow-left");
    plain("JumpNext", "Avanti", "", 0, "arrow-right");
    plain("ActnJump", "Vai a", "", 0, "");
    plain("ActnGotoInherited", "Risali", "Classi", 0, "arrow-up-bold");
    actnHelp = plain("actnHelp", "Aiuto...", "", ShortCut(TWord(VK_F1), none), "help-circle");
    plain("actnMoveClass", "Sposta in modulo...", "Classi", 0, "file-move");
    plain("actnClone", "Duplica Classe/Tabella", "Classi", 0, "content-copy");
    plain("AggHelp", "Aggiorna Help file", "Generate", 0, "help-box");
    plain("Print", "Stampa...", "", 0, "printer");
    plain("DBStruct", "Gestione strutture dati", "Generate", 0, "database-cog");
    add(new TFileSaveAs(this), "acExportExcel", "Esporta in Excel", "", 0, "file-excel");
    add(new TFileOpen(this), "acImportClass", "Importa Classe", "Classi", 0, "file-import");
    // F8 is held by the filter toggle, which has a menu item: a shortcut
    // held twice would fire neither.
    PzDataSetFirst = add(new TPzDataSetFirst(this), "PzDataSetFirst", "Primo record", "PzDataSet", 0, "DBN_FIRST");
    PzDataSetPrior = add(new TPzDataSetPrior(this), "PzDataSetPrior", "Record precedente", "PzDataSet",
                         ShortCut(TWord(VK_F1 + 8), none), "DBN_PRIOR");
    PzDataSetNext = add(new TPzDataSetNext(this), "PzDataSetNext", "Record successivo", "PzDataSet",
                        ShortCut(TWord(VK_F1 + 9), none), "DBN_NEXT");
    PzDataSetLast = add(new TPzDataSetLast(this), "PzDataSetLast", "Ultimo record", "PzDataSet",
                        ShortCut(TWord(VK_F1 + 10), none), "DBN_LAST");
    plain("actnModuloPrec", "Tabella/Modulo precedente", "Moduli", 0, "skip-previous");
    plain("actnModuloSucc", "Tabella/Modulo successivo", "Moduli", 0, "skip-next");
    actnTrxForm = plain("actnTrxForm", "Cambia lingua", "Traduzione", 0, "translate");
    plain("acFilterTable", "Filtra tabella/classe...", "", 0, "filter-variant");
    plain("acRefresh", "Aggiorna", "Classi", 0, "DBN_REFRESH");
    acStyleSelection = plain("acStyleSelection", "Cambia tema (chiaro o scuro)", "Settings", 0, "palette");
    plain("acUpdateVirtualContainers", "Trasforma in contenitori virtuali...", "Utility", 0, "");
    acSetBigIcons = plain("acSetBigIcons", "Icone grandi", "Settings", 0, "");
    acSetSmallIcons = plain("acSetSmallIcons", "Icone piccole", "Settings", 0, "");
    plain("acUpdateTranslations", "Traduci le descrizioni dei campi", "Utility", 0, "translate");
    plain("AddUpdateZoppoPrj", "Genera Model di Zoppo", "Generate", 0, "cogs");
    plain("actnImportFromTrxRepos", "Importa da dizionario traduzioni", "", 0, "");
    plain("acEmptyTranslations", "Svuota le traduzioni in lingua", "Utility", 0, "");
    plain("acDbManager", "Gestione dati/scripting SQL", "", 0, "database-edit");

    // The argument false means a change asked for by the user: the command line is ignored and the
    // folder dialog opens. The first update pass calls the same method with true.
    CambiaDirectory->OnExecute = [this](TObject*) { CambiaDir(false); };
    CambiaFont->OnExecute = [this](TObject*) { ChangeFont(); };
    acStyleSelection->OnExecute = [this](TObject*) { SelectStyle(); };
    acSetBigIcons->OnExecute = [this](TObject*) {
        ApplyIconSize(true);
        SetLargeIcons(true);
    };
    acSetSmallIcons->OnExecute = [this](TObject*) {
        ApplyIconSize(false);
        SetLargeIcons(false);
    };
    actnTrxForm->OnExecute = [this](TObject*) { ChangeLanguage(); };
    ViewLog->OnExecute = [this](TObject*) { ShowLastLog(); };
    actnHelp->OnExecute = [](TObject*) {
        // A help page no viewer can show is named, never passed over.
        if (Application && !Application->HelpContext(10))
            RaiseError(Format(GetMsgMultiLanguage(QStringLiteral("FGryphelNv"), QStringLiteral("ERR_HELP_NON_TROVATO"),
                                                  QStringLiteral("La pagina di help \"%s\" non esiste."),
                                                  QStringLiteral("The help page \"%s\" does not exist.")),
                              {ExtractFilePath(Application->HelpFile()) + QStringLiteral("10.md")}));
    };
    // The list's update event comes once for each action, so the window's own refresh hangs on a
    // single one of them to run once per round. Reporting the event as not handled leaves each
    // action free to update itself as well.
    Actions->OnUpdate = [this](TBasicAction* action, bool& handled) {
        if (action == CambiaDirectory)
            ActionsUpdate();
        handled = false;
    };
}

TCustomAction* TfmGryphelNv::ActionByName(const QString& name) const
{
    // An unknown name gives nullptr, not an error. BuildToolBar and BuildMenus depend on that to
    // leave out an entry whose action does not exist.
    const auto it = FActions.find(name);
    return it == FActions.end() ? nullptr : it->second;
}

TControl* TfmGryphelNv::EditorByName(const QString& name) const
{
    // Besides the editors themselves the map holds the group panels, the language flags and the
    // memos of the SQL bodies, so callers cast the result to the type they need.
    const auto it = FEditors.find(name);
    return it == FEditors.end() ? nullptr : it->second;
}

TPzXDbGrid* TfmGryphelNv::GridOf(TTabSheet* page) const
{
    const auto it = FGrids.find(page);
    return it == FGrids.end() ? nullptr : it->second;
}

void TfmGryphelNv::BuildFrame()
{
    toFile = Named(new TToolBar(this), QStringLiteral("toFile"));
    toFile->SetParent(this);
    toFile->SetAlign(TAlign::alTop);
    toFile->SetButtonWidth(32);
    toFile->SetButtonHeight(32);
    // Icons only: each button's caption is its hint.
    toFile->SetShowCaptions(false);
    toFile->SetImages(TDmActionResources::GetSingletonActionImageList());

    paButtons = Named(new TPanel(this), QStringLiteral("paButtons"));
    paButtons->SetParent(this);
    paButtons->SetAlign(TAlign::alBottom);
    paButtons->SetHeight(38);
    paButtons->SetCaption(QString());
    paRegistra = Named(new TPanel(this), QStringLiteral("paRegistra"));
    paRegistra->SetParent(paButtons);
    paRegistra->SetAlign(TAlign::alRight);
    // The exact room for two buttons of the designed size: 8 of margin, 90, a gap of 6, 90 and 6
    // at the end. FitPostCancelButtons uses the same sum with measured widths.
    paRegistra->SetWidth(200);
    paRegistra->SetCaption(QString());
    btAnnulla = Named(new TPzXButton(this), QStringLiteral("btAnnulla"));
    btAnnulla->SetParent(paRegistra);
    btAnnulla->SetBounds(8, 6, 90, 26);
    btConferma = Named(new TPzXButton(this), QStringLiteral("btConferma"));
    btConferma->SetParent(paRegistra);
    btConferma->SetBounds(104, 6, 90, 26);
    paProgressBar = Named(new TPanel(this), QStringLiteral("paProgressBar"));
    paProgressBar->SetParent(paButtons);
    paProgressBar->SetAlign(TAlign::alClient);
    paProgressBar->SetCaption(QString());
    sb = Named(new TStatusBar(this), QStringLiteral("sb"));
    sb->SetParent(paProgressBar);
    sb->SetAlign(TAlign::alClient);

    SideBarPanel = Named(new TPanel(this), QStringLiteral("SideBarPanel"));
    SideBarPanel->SetParent(this);
    SideBarPanel->SetAlign(TAlign::alLeft);
    SideBarPanel->SetWidth(90);
    SideBarPanel->SetCaption(QString());
    SideBar = Named(new TSideToolBar(this), QStringLiteral("SideBar"));
    SideBar->SetParent(SideBarPanel);
    SideBar->SetAlign(TAlign::alClient);
    SideBar->SetShowCaptions(true);
    // The bar stays disabled until ActionsUpdate finds an open dictionary with nothing pending or
    // being edited, since changing context in the middle of an edit would take its page away.
    SideBar->SetEnabled(false);

    // The pages are built apart from the window and placed in it at once:
    // the window's tab order is made once instead of for every editor.
    paMain = Named(new TPanel(this), QStringLiteral("paMain"));
    paMain->SetAlign(TAlign::alClient);
    paMain->SetCaption(QString());
    paTitle = Named(new TPanel(this), QStringLiteral("paTitle"));
    paTitle->SetParent(paMain);
    paTitle->SetAlign(TAlign::alTop);
    paTitle->SetHeight(24);
    paTitle->SetCaption(QString());
    paTitle->SetColor(clHighlight);
    // The panel must stop taking its parent's background, or the highlight colour set just above
    // would not show.
    paTitle->SetParentBackground(false);
    lbTitle = Named(new TLabel(this), QStringLiteral("lbTitle"));
    lbTitle->SetParent(paTitle);
    lbTitle->SetAlign(TAlign::alClient);
    lbTitle->SetCaption(QString());
    dtTabella = Named(new TPzXDBText(this), QStringLiteral("dtTabella"));
    dtTabella->SetParent(paTitle);
    dtTabella->SetAlign(TAlign::alRight);
    dtTabella->SetWidth(300);
    dtTabella->SetDataField(QStringLiteral("TABLGNAME"));
    pcMain = Named(new TPageControl(this), QStringLiteral("pcMain"));
    pcMain->SetParent(paMain);
    pcMain->SetAlign(TAlign::alClient);
    pcMain->OnChange = [this](TObject* s) { pcMainChange(s); };
}

TTabSheet* TfmGryphelNv::NewPage(const char* name, const char* caption, int helpContext, TDataSource* source,
                                 const char* columns, const char* editors)
{
    // Builds a full page from text: the grid on top, below it a scrolling panel of editors, all
    // bound to one data source, which may be null. The page name must begin with a two-letter
    // prefix, because the other names are made by cutting two characters: tsFields gives dgFields,
    // paFieldsEditors and sbFieldsEditors.
    auto* page = Named(new TTabSheet(this), QString::fromLatin1(name));
    page->SetPageControl(pcMain);
    page->SetCaption(QString::fromUtf8(caption));
    page->SetHelpContext(helpContext);

    auto* grid = Named(new TPzXDbGrid(this), QStringLiteral("dg") + page->Name().mid(2));
    grid->SetParent(page);
    grid->SetAlign(TAlign::alTop);
    grid->SetReadOnly(true);
    // The page's own columns: kept when the grid is bound to its data set
    // (a layout of the grid's own would list every field instead).
    grid->SetLayout(TPzXColumnsLayout::clNativeLayout);
    grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
    // A column is a field name with an optional title in parentheses. For "RelActive(Attiva)" the
    // parenthesis is at 9, so the field is RelActive and the title is what follows without its
    // last character. Without parentheses no title is set. The list is split at commas first, so a
    // title cannot contain one.
    for (const QString& column : QString::fromUtf8(columns).split(u',', Qt::SkipEmptyParts)) {
        const int paren = column.indexOf(u'(');
        TColumn* c = grid->Columns()->Add();
        c->SetFieldName(paren < 0 ? column : column.left(paren));
        if (paren >= 0)
            c->Title()->SetCaption(column.mid(paren + 1).chopped(1));
    }
    grid->SetDataSource(source);
    FGrids[page] = grid;

    // One watcher serves every page. It is created with the first page, and its callback finds the
    // page to lay out again by asking which scroll box contains the widget that changed.
    if (!FFlowWatcher)
        FFlowWatcher = new TFlowWatcher([this](QObject* watched) {
            for (auto& [sheet, host] : FEditorHosts)
                if (host->Widget()->isAncestorOf(qobject_cast<QWidget*>(watched)))
                    LayoutPageEditors(sheet);
        });
    FFlowWatcher->setParent(Widget());
    auto WatchVisibility = [this](TControl* control) { control->Widget()->installEventFilter(FFlowWatcher); };
    auto* panel = Named(new TPanel(this), QStringLiteral("pa") + page->Name().mid(2) + QStringLiteral("Editors"));
    panel->SetParent(page);
    panel->SetAlign(TAlign::alClient);
    panel->SetCaption(QString());
    // The editors scroll when the page is too low for them.
    auto* box = Named(new TScrollBox(this), QStringLiteral("sb") + page->Name().mid(2) + QStringLiteral("Editors"));
    box->SetParent(panel);
    box->SetAlign(TAlign::alClient);
    box->SetBorderStyle(TBorderStyle::bsNone);
    FEditorHosts[page] = box;
    // Two pointers are kept: pageFlow is the page's list throughout, while flow is where the next
    // editor goes. They are the same outside a panel; "[" points flow at a new list and "]" brings
    // it back.
    auto pageFlow = std::make_shared<TEditorFlow>();
    FEditorFlows[box] = pageFlow;
    std::shared_ptr<TEditorFlow> flow = pageFlow;
    TPanel* group = nullptr;
    for (const TEditorEntry& e : ParseEditors(editors)) {
        TControl* control = nullptr;
        const char kind = char(e.Kind.unicode());
        if (kind == '[') {
            group = Named(new TPanel(this), e.Name);
            group->SetParent(box);
            group->SetCaption(QString());
            group->SetBevelOuter(TBevelCut::bvNone);
            FEditors[e.Name] = group;
            // The panel takes part in the page's flow as one full-width item. The height in this
            // item is a placeholder, as LayoutEditors replaces it with the height its inner
            // editors turn out to need.
            TFlowItem item;
            item.Control = group;
            item.FullRow = true;
            pageFlow->Items.push_back(item);
            flow = std::make_shared<TEditorFlow>();
            FEditorFlows[group] = flow;
            WatchVisibility(group);
            if (!e.Field.isEmpty()) {
                auto* flag = Named(new TImage(this), e.Field);
                flag->SetParent(group);
                flag->SetCenter(true);
                // The flag is registered by name so that BuildPages can find Im2 and Im3 again. It
                // is watched too, because showing or hiding it shifts the panel's editors
                // sideways.
                FEditors[e.Field] = flag;
                flow->Flag = flag;
                WatchVisibility(flag);
            }
            continue;
        }
        if (kind == ']') {
            group = nullptr;
            flow = pageFlow;
            continue;
        }
        TWinControl* host = group ? static_cast<TWinControl*>(group) : box;
        TFlowItem item;
        // The same widths as the columns in LayoutEditors, 276 inside a panel and 290 on the page.
        // If one pair changes, the other must follow, or plain edits would claim two columns.
        item.Width = group ? 276 : 290;
        item.Height = 23;
        bool labelled = true;
        switch (kind) {
        case 'E':
        case 'U':
        case 'D': {
            auto* edit = new TPzXDBEdit(this);
            edit->SetParent(host);
            edit->SetDataSource(source);
            edit->SetDataField(e.Field);
            // This is the starting state. For the names listed in ApplyStorageNameCase the setting
            // of the dictionary replaces it each time a folder is opened.
            if (kind == 'U')
                edit->SetCharCase(TEditCharCase::ecUpperCase);
            if (kind == 'D')
                edit->SetEnabled(false);
            control = edit;
            break;
        }
        case 'B': {
            auto* edit = new TPzXDBButtonEdit(this);
            edit->SetParent(host);
            edit->SetDataSource(source);
            edit->SetDataField(e.Field);
            control = edit;
            break;
        }
        case 'O': {
            auto* combo = new TPzXDBComboBox(this);
            combo->SetParent(host);
            combo->SetDataSource(source);
            combo->SetDataField(e.Field);
            control = combo;
            break;
        }
        case 'M':
        case 'K': {
            auto* memo = new TPzXDBMemo(this);
            memo->SetParent(host);
            memo->SetDataSource(source);
            memo->SetDataField(e.Field);
            item.FullRow = kind == 'K';
            item.Height = kind == 'K' ? 90 : 70;
            if (kind == 'K')
                FCodeMemos.push_back(memo);
            control = memo;
            break;
        }
        case 'C':
        case 'c': {
            auto* check = new TPzXDBCheckBox(this);
            check->SetParent(host);
            check->SetDataSource(source);
            check->SetDataField(e.Field);
            check->SetCaption(e.Caption);
            if (kind == 'C') {
                // The field holds the letters T and F as text. Kind c leaves the control's own
                // checked and unchecked values, for fields that are not stored as letters.
                check->SetValueChecked(QStringLiteral("T"));
                check->SetValueUnchecked(QStringLiteral("F"));
            }
            labelled = false;
            item.Top = 17;
            control = check;
            break;
        }
        case 'L': {
            auto* lookup = new TPzXDBLookupComboBox(this);
            lookup->SetParent(host);
            lookup->SetDataSource(source);
            // A reference is chosen by the Id of the listed object: the
            // data set assigns the reference from its Id field.
            lookup->SetDataField(e.Field + QStringLiteral(".Id"));
            lookup->Lookup()->SetKeyField(QStringLiteral("Id"));
            lookup->Lookup()->SetListField(QStringLiteral("DESCRIPTION"));
            // The list source is remembered by name and not assigned yet: AttachLookupLists can
            // judge it just when the repository is open and the data sets have their fields.
            FLookups.emplace_back(lookup, e.Argument);
            control = lookup;
            break;
        }
        case 'R': {
            auto* radio = new TPzXDBRadioGroup(this);
            radio->SetParent(host);
            radio->SetDataSource(source);
            radio->SetDataField(e.Field);
            radio->SetCaption(e.Caption);
            // Captions and stored values go into two lists that must stay parallel:
            // "Mappa=M,Elenco=E" shows Mappa and Elenco and writes M or E.
            for (const QString& entry : e.Argument.split(u',')) {
                radio->Items()->Add(entry.section(u'=', 0, 0));
                radio->Values()->Add(entry.section(u'=', 1));
            }
            // Short groups stay on one line and longer ones wrap after three. The six content
            // types make two rows, for which LayoutEditors computes a height of 24 + 2 * 20 = 64.
            radio->SetColumns(std::min(3, int(radio->Items()->Count())));
            item.Height = 44;
            item.Radio = radio;
            labelled = false;
            control = radio;
            break;
        }
        default:
            // Inside the switch this continues the loop over the entries, so an unknown kind
            // leaves no control, caption or registration behind.
            continue;
        }
        control->SetName(e.Name);
        control->SetHint(e.Caption);
        item.Control = control;
        if (labelled) {
            // The caption label is named after its editor with "lb" in front, so edHint has the
            // label lbedHint, the name BuildPages searches for. Check boxes and radio groups carry
            // their caption themselves and get no label.
            auto* label = Named(new TLabel(this), QStringLiteral("lb") + e.Name);
            label->SetParent(host);
            label->SetCaption(e.Caption);
            if (auto* win = dynamic_cast<TWinControl*>(control))
                label->SetFocusControl(win);
            item.Label = label;
        }
        WatchVisibility(control);
        flow->Items.push_back(item);
        FEditors[e.Name] = control;
    }
    // Both the page and its editor panel lead to the same method, because either can change size
    // without the other. FResizing stops the calls that the method causes itself. The two controls
    // are remembered so that the destructor can take the events off again.
    panel->OnResize = [this, page](TObject*) { ResizePage(page); };
    page->OnResize = [this, page](TObject*) { ResizePage(page); };
    FResizeWatched.push_back(panel);
    FResizeWatched.push_back(page);
    return page;
}

TfmGryphelNv::TBodyPages TfmGryphelNv::NewBodyPages(TWinControl* parent, const char* name, const char* kind,
                                                    const char* fields, const char* memos)
{
    // Adds four tabs with a code memo each, one per database dialect. The lists of fields and memo
    // names are read in step with the dialects in the order Firebird, MS-SQL, Oracle, DB2, so each
    // must have exactly four entries in that order: for triggers, TRGMSSQL goes with dmMSSQL on
    // the second tab.
    TBodyPages body;
    body.Control = Named(new TPageControl(this), QString::fromLatin1(name));
    body.Control->SetParent(parent);
    body.Control->SetAlign(TAlign::alBottom);
    body.Control->SetHeight(200);
    const QStringList fieldList = QString::fromLatin1(fields).split(u',');
    const QStringList memoList = QString::fromLatin1(memos).split(u',');
    const QStringList dialects{QStringLiteral("Firebird"), QStringLiteral("MS-SQL"), QStringLiteral("Oracle"),
                               QStringLiteral("DB2")};
    TTabSheet** pageSlots[] = {&body.Firebird, &body.MsSql, &body.Oracle, &body.Db2};
    TDataSource* source = nullptr;
    if (auto* editors = dynamic_cast<TPanel*>(parent->Controls(parent->ControlCount() - 1)))
        (void)editors;
    // The memos edit the same records as the page's grid, so the source is taken from there. The
    // parent must already have been built by NewPage; for any other parent no grid matches and the
    // memos stay unbound.
    for (auto& [page, grid] : FGrids)
        if (page == parent)
            source = grid->DataSource();
    for (int i = 0; i < 4; ++i) {
        auto* sheet = Named(new TTabSheet(this), QStringLiteral("ts") + memoList[i]);
        sheet->SetPageControl(body.Control);
        sheet->SetCaption(QString::fromUtf8(kind) + dialects[i]);
        auto* memo = Named(new TPzXDBMemo(this), memoList[i]);
        memo->SetParent(sheet);
        memo->SetAlign(TAlign::alClient);
        memo->SetDataSource(source);
        memo->SetDataField(fieldList[i]);
        FCodeMemos.push_back(memo);
        FEditors[memo->Name()] = memo;
        *pageSlots[i] = sheet;
    }
    FBodies.push_back(body);
    return body;
}

void TfmGryphelNv::BuildPages()
{
    TdmTavorin* dm = dmTavorin;
    // Fetches a source of the workspace by member pointer. Without a workspace it gives nullptr,
    // so the window can still be built with pages that show no data.
    auto src = [dm](TPzDataSource* TdmTavorin::*member) {
        return dm ? static_cast<TDataSource*>(dm->*member) : nullptr;
    };
    tsModels = NewPage("tsModels", "Moduli/Units", 105, src(&TdmTavorin::dsModels),
                       "ModName,SourcePath,RepositoryPath,Description,ChildUnitPrefix,Company,ConnectionName,"
                       "SkipUpdateDB,UsePrimaryKey",
                       ModelsEditors);
    tsTables = NewPage("tsTables", "Classi/Tabelle", 70, src(&TdmTavorin::dsTables),
                       "Id_help,TabLgName,TabPhName,Description,Description2,ParentClassName,ModuleName,TabCache,"
                       "TabInMem,Note",
                       TablesEditors);
    tsFields = NewPage("tsFields", "Attributi/Campi", 80, src(&TdmTavorin::dsFields),
                       "FldInherited,FldNumFld,FldLgName,DesType,FldLkClass,Description,Description2,FldRqd,"
                       "FldPhName,FldLkTable,FldContainer,FldLen,FldDec,FldPrcsn,FldDispWidth,FldDflVal,FldDspFmt,"
                       "FldEdtMask,FldRdOnly,Id_help",
                       FieldsEditors);
    tsIndex = NewPage("tsIndex", "Indici SQL aggiuntivi", 100, src(&TdmTavorin::dsIndex),
                      "KeyPrimary,KeyLgName,Description,KeyFlds,KeyUnique,KeyDscndg,KeyCaseSen", IndexEditors);
    tsLayouts = NewPage("tsLayouts", "Layouts mappe/elenchi", 120, src(&TdmTavorin::dsLayouts),
                        "LayLgName,LayObject,LayStdType", LayoutsEditors);
    tsRelations = NewPage("tsRelations", "Relazioni SQL aggiuntive", 90, src(&TdmTavorin::dsRelations),
                          "RelActive(Attiva),RelName,RelLgTFlds,RelLookTab(Nome Tabella di Lookup o Master),"
                          "Description,RelLkTFlds",
                          RelationsEditors);
    tsTriggers = NewPage("tsTriggers", "Triggers SQL", 102, src(&TdmTavorin::dsTriggers),
                         "TrgName,Position,Description", TriggersEditors);
    tsStoredProc = NewPage("tsStoredProc", "Procedure SQL", 104, src(&TdmTavorin::dsStoredProc),
                           "SpLgName,Description,ModuleName,Id_Help", StoredProcEditors);
    tsViews = NewPage("tsViews", "Viste SQL", 107, src(&TdmTavorin::dsViews), "ViLgName,Description,ModuleName,Id_Help",
                      ViewsEditors);
    tsScripts = NewPage("tsScripts", "Scripts SQL", 103, src(&TdmTavorin::dsScripts),
                        "ScLgName,Description,ModuleName,Id_Help(Ordine)", ScriptsEditors);
    dgModels = GridOf(tsModels);
    dgTables = GridOf(tsTables);
    dgFields = GridOf(tsFields);
    dgIndex = GridOf(tsIndex);
    dgLayouts = GridOf(tsLayouts);
    dgRelations = GridOf(tsRelations);
    dgTriggers = GridOf(tsTriggers);
    dgStoredProc = GridOf(tsStoredProc);
    dgViews = GridOf(tsViews);
    dgScripts = GridOf(tsScripts);
    // The classes are listed in the order of one column, which shows it.
    dgTables->SetShowSortOrder(true);

    pcTriggers = NewBodyPages(tsTriggers, "pcTriggers", "Corpo del Trigger ", "TRGIB,TRGMSSQL,TRGORACLE,TRGDB2",
                              "dmIB,dmMSSQL,dmOracle,dmDB2")
                     .Control;
    pcStoredProc = NewBodyPages(tsStoredProc, "pcStoredProc", "Corpo della procedura ", "SPIB,SPMSSQL,SPORACLE,SPDB2",
                                "spIB,spSQL,spOracle,spDB2")
                       .Control;
    pcViews = NewBodyPages(tsViews, "pcViews", "Corpo della vista ", "VIIB,VIMSSQL,VIORACLE,VIDB2",
                           "VistaIB,VistaSQL,VistaOracle,VistaDB2")
                  .Control;
    pcScripts = NewBodyPages(tsScripts, "pcScripts", "Corpo dello script ", "ScIB,ScMsSql,ScOracle,ScDb2",
                             "ScriptIB,ScriptMsSql,ScriptOracle,ScriptDB2")
                    .Control;

    // The module page's explorer of the module's dictionary objects.
    paExplorer = Named(new TPanel(this), QStringLiteral("paExplorer"));
    paExplorer->SetParent(tsModels);
    paExplorer->SetAlign(TAlign::alRight);
    paExplorer->SetWidth(400);
    paExplorer->SetCaption(QString());
    auto* explorerTitle = Named(new TLabel(this), QStringLiteral("lbExplorerTitle"));
    explorerTitle->SetParent(paExplorer);
    explorerTitle->SetAlign(TAlign::alTop);
    explorerTitle->SetCaption(QStringLiteral("Elenco oggetti del dizionario gestiti dal questo modulo"));
    btRiparaModulo = Named(new TPzXButton(this), QStringLiteral("btRiparaModulo"));
    btRiparaModulo->SetParent(paExplorer);
    btRiparaModulo->SetAlign(TAlign::alBottom);
    btRiparaModulo->SetCaption(QStringLiteral("Ripara"));
    ieDictClassList = Named(NewExplorer<TPzPersaExplorer>(this), QStringLiteral("ieDictClassList"));
    ieDictClassList->SetParent(paExplorer);
    ieDictClassList->SetAlign(TAlign::alClient);
    ieDictClassList->SetLayout(TPersaExplorerLayout::loTreeOnly);
    ieDictClassList->SetReadOnly(true);
    ieDictClassList->OnGetNodeText = [](TObject*, TPersaExplorerNodeData* data, QString& text) {
        // The module's list of objects, as the root or under its module.
        auto* container = data ? dynamic_cast<TPersaContainer*>(data->Instance()) : nullptr;
        if (container && container->Name() == QLatin1String("DictClassList"))
            text = STR_OGGETTI();
    };
    // The members set here and below are shortcuts to controls created from the editor tables. The
    // casts give nullptr when a name is missing or has another type, and users such as
    // LoadCompanies and ShowLanguageFlags test for that.
    cbCompany = dynamic_cast<TPzXDBComboBox*>(EditorByName(QStringLiteral("cbCompany")));
    BuildFieldLists();

    // The second-language and JSON panels, their flags, and the flag of the
    // first language beside the fields' description.
    paTable2 = dynamic_cast<TPanel*>(EditorByName(QStringLiteral("paTable2")));
    paAttrib2 = dynamic_cast<TPanel*>(EditorByName(QStringLiteral("paAttrib2")));
    paNeonAttribute = dynamic_cast<TPanel*>(EditorByName(QStringLiteral("paNeonAttribute")));
    Im2 = dynamic_cast<TImage*>(EditorByName(QStringLiteral("Im2")));
    Im3 = dynamic_cast<TImage*>(EditorByName(QStringLiteral("Im3")));
    if (TControl* json = EditorByName(QStringLiteral("edFldJSONName")))
        json->SetHint(QStringLiteral("Se vuoto verrà usato il (Nome attributo della classe)"));
    // This flag stands before the caption of a single editor and not at the head of a panel, so it
    // cannot come from an editor entry. It is created next to the label and tied to that label's
    // flow item, and from then on LayoutEditors places it and moves the caption 28 pixels to the
    // right.
    if (auto* hint = dynamic_cast<TControl*>(FindComponent(QStringLiteral("lbedHint")))) {
        im1 = Named(new TImage(this), QStringLiteral("im1"));
        im1->SetParent(hint->Parent());
        im1->SetCenter(true);
        FEditors[im1->Name()] = im1;
        im1->Widget()->installEventFilter(FFlowWatcher);
        for (TFlowItem& item : FEditorFlows[FEditorHosts[tsFields]]->Items)
            if (item.Label == hint)
                item.Flag = im1;
    }
}

void TfmGryphelNv::BuildImageLists()
{
    auto make = [this](const char* name) {
        return Named(new TSvgIconImageList(this), QString::fromLatin1(name));
    };
    VirtualImageListAction = make("VirtualImageListAction");
    VirtualImageListPages = make("VirtualImageListPages");
    VirtualImageListSideBar = make("VirtualImageListSideBar");
    VirtualImageListLanguages = make("VirtualImageListLanguages");
    // Pictures are picked by position. ShowLanguageFlags takes 0 for an Italian first description,
    // 1 otherwise, and the number of the second language for the others, so this order has to
    // follow the language numbers.
    VirtualImageListLanguages->AddIcons({QStringLiteral("it"), QStringLiteral("gb"), QStringLiteral("de"),
                                         QStringLiteral("es"), QStringLiteral("fr"), QStringLiteral("pt")});
    // The side bar buttons use their context number as image index, so these five icons stand in
    // the order of the TTavContext values.
    VirtualImageListSideBar->AddIcons({QStringLiteral("shape"), QStringLiteral("table-large"),
                                       QStringLiteral("database-sync"), QStringLiteral("database-search"),
                                       QStringLiteral("database-edit")});
    // Collects each icon name once, ignoring case, so actions that share a picture, such as the
    // two with key-link, also share one image.
    QStringList actionIcons;
    for (auto& [name, action] : FActions)
        if (!action->ImageName().isEmpty() && !actionIcons.contains(action->ImageName(), Qt::CaseInsensitive))
            actionIcons << action->ImageName();
    VirtualImageListAction->AddIcons(actionIcons);
    const std::pair<TTabSheet*, const char*> pages[] = {
        {tsModels, "shape"},        {tsTables, "table-large"},      {tsFields, "table-edit"},
        {tsIndex, "key-plus"},      {tsLayouts, "monitor-cellphone-star"}, {tsRelations, "key-change"},
        {tsTriggers, "flash-alert"}, {tsStoredProc, "database-sync"}, {tsViews, "database-search"},
        {tsScripts, "database-edit"}};
    QStringList pageIcons;
    for (const auto& [page, icon] : pages) {
        const QString name = QString::fromLatin1(icon);
        if (!pageIcons.contains(name))
            pageIcons << name;
        page->SetImageIndex(int(pageIcons.indexOf(name)));
    }
    VirtualImageListPages->AddIcons(pageIcons);
    if (TdmTavorin* dm = dmTavorin) {
        // The shared collections hold what this window shows; those made
        // before the artwork was registered draw it now.
        if (dm->SVGIconImageAction->Count() == 0)
            dm->SVGIconImageAction->AddIcons(actionIcons);
        if (dm->SVGIconImagePages->Count() == 0)
            dm->SVGIconImagePages->AddIcons(pageIcons);
        for (TSvgIconImageList* list : {dm->SVGIconImageSideBar, dm->LanguageListCollection})
            list->SetSize(list->Size());
    }
    Actions->SetImages(VirtualImageListAction);
    mmMain->SetImages(VirtualImageListAction);
    pmActions->SetImages(VirtualImageListAction);
    toFile->SetImages(VirtualImageListAction);
    SideBar->SetImages(VirtualImageListSideBar);
    // Resolved last, when the list has been filled and handed to the toolbar and menus. An action
    // without an image name gets -1, which RefreshIcons takes as nothing to redraw.
    for (auto& [name, action] : FActions)
        action->SetImageIndex(action->ImageName().isEmpty() ? -1
                                                            : VirtualImageListAction->IndexOfName(action->ImageName()));
}

void TfmGryphelNv::RefreshIcons()
{
    // Each linked tool button and menu item takes its action's icon again.
    for (auto& [name, action] : FActions) {
        // Redraws the icons after a change of size or colour. The index goes to -1 and back to its
        // old value because the number itself is unchanged, and setting it to the same value would
        // give the linked buttons and items no change to react to.
        const int index = action->ImageIndex();
        if (index < 0)
            continue;
        action->SetImageIndex(-1);
        action->SetImageIndex(index);
    }
    const QSize actionSize(VirtualImageListAction->Width(), VirtualImageListAction->Height());
    for (int i = 0; i < toFile->ButtonCount(); ++i)
        toFile->Buttons(i)->ButtonWidget()->setIconSize(actionSize);
    toFile->SetImages(VirtualImageListAction);
    const QSize sideSize(VirtualImageListSideBar->Width(), VirtualImageListSideBar->Height());
    for (int i = 0; i < SideBar->ButtonCount(); ++i)
        SideBar->Buttons(i)->ButtonWidget()->setIconSize(sideSize);
    SideBar->SetImages(VirtualImageListSideBar);
    QTabWidget* tabs = pcMain->TabWidget();
    tabs->setIconSize(QSize(VirtualImageListPages->Width(), VirtualImageListPages->Height()));
    for (int i = 0; i < pcMain->PageCount(); ++i) {
        TTabSheet* page = pcMain->Pages(i);
        // The widget's tab position is asked for instead of using i, since the two numberings need
        // not agree; a page without a tab gives -1 and is passed over.
        const int tab = tabs->indexOf(page->Widget());
        if (tab >= 0)
            tabs->setTabIcon(tab, VirtualImageListPages->GetIcon(page->ImageIndex()));
    }
}

void TfmGryphelNv::BuildToolBar()
{
    // Action names in toolbar order, with "-" for a separator. This list also feeds the context
    // menu, which is filled from the buttons placed here, so leaving an action out removes it from
    // both.
    const char* const order[] = {
        "CambiaDirectory", "-", "acStyleSelection", "CambiaFont", "ViewLog", "AddUpdateZoppoPrj", "POGenerate",
        "DBStruct", "acDbManager", "AggHelp", "-", "Print", "acFilterTable", "-", "PzDataSetSearch", "PzDataSetInsert", "PzDataSetEdit", "PzDataSetDelete",
        "acRefresh", "-", "actnClone", "actnMoveClass", "acImportClass", "RecordDown", "RecordUp", "-",
        "ActnGotoInherited", "JumpToReference", "JumpPrior", "JumpNext", "-", "acFiltraOggetti", "actnModuloPrec",
        "actnModuloSucc", "-", "PzDataSetFirst", "PzDataSetPrior", "PzDataSetNext", "PzDataSetLast"};
    pmJumpPrior = Named(new TPopupMenu(this), QStringLiteral("pmJumpPrior"));
    pmJumpNext = Named(new TPopupMenu(this), QStringLiteral("pmJumpNext"));
    for (const char* name : order) {
        auto* button = new TToolButton(this);
        button->SetParent(toFile);
        if (QLatin1String(name) == QLatin1String("-")) {
            button->SetStyle(TToolButtonStyle::tbsSeparator);
            continue;
        }
        TCustomAction* action = ActionByName(QString::fromLatin1(name));
        if (!action) { // wired when its tool lands
            delete button;
            continue;
        }
        button->SetName(QStringLiteral("tb") + action->Name());
        button->SetAction(action);
    }
    pmActions = Named(new TPzXPopupMenu(this), QStringLiteral("pmActions"));
    // The context menu is emptied and filled again each time it opens, from the toolbar and for
    // two action categories. The category text given in BuildActions therefore decides whether a
    // command can appear here.
    pmActions->OnPopup = [this](TObject*) {
        pmActions->Items()->Clear();
        pmActions->FillFromToolbar(toFile, QStringLiteral("PzDataSet"));
        pmActions->FillFromToolbar(toFile, QStringLiteral("Moduli"));
    };
    SetPopupMenu(pmActions);
}

void TfmGryphelNv::BuildMenus()
{
    mmMain = Named(new TMainMenu(this), QStringLiteral("mmMain"));
    // Handles three cases by the last argument: "-" makes a separator, a name links the item to
    // that action, and nullptr makes a plain item with the given caption. An unknown action name
    // returns nullptr and adds nothing, so menus can list an action before it exists. The plain
    // form does return an item, which is why its result can be passed on to Named.
    auto item = [this](TMenuItem* parent, const QString& caption, const char* action) {
        auto* menuItem = new TMenuItem(this);
        if (action && QLatin1String(action) == QLatin1String("-"))
            menuItem->SetCaption(QStringLiteral("-"));
        else if (action) {
            TCustomAction* a = ActionByName(QString::fromLatin1(action));
            if (!a) {
                delete menuItem;
                return static_cast<TMenuItem*>(nullptr);
            }
            menuItem->SetAction(a);
        } else
            menuItem->SetCaption(caption);
        parent->Add(menuItem);
        return menuItem;
    };
    auto menu = [&](const char* caption, std::initializer_list<const char*> actions) {
        TMenuItem* top = item(mmMain->Items(), QString::fromUtf8(caption), nullptr);
        top->SetGroupIndex(5);
        for (const char* a : actions)
            item(top, QString(), a);
        return top;
    };
    menu("File", {"CambiaDirectory", "Esci"});
    menu("Operazioni", {"ViewLog", "AggHelp", "-", "AddUpdateZoppoPrj", "POGenerate", "DBStruct", "-", "acDbManager",
                        "acUpdateVirtualContainers", "-", "acUpdateTranslations", "acEmptyTranslations",
                        "actnImportFromTrxRepos"});
    menu("Dati", {"PzDataSetInsert", "PzDataSetEdit", "PzDataSetDelete", "acRefresh", "-", "Print", "PzDataSetSearch",
                  "acFilterTable", "-", "acFiltraOggetti", "actnModuloPrec", "actnModuloSucc", "-", "acExportExcel"});
    menu("Record", {"actnMoveClass", "actnClone", "-", "RecordDown", "RecordUp"});
    menu("Impostazioni", {"CambiaFont", "acStyleSelection", "actnTrxForm", "-", "acSetBigIcons", "acSetSmallIcons"});
    TMenuItem* help = menu("Aiuto", {"actnHelp"});
    // Replaces the caption the item took from its action, and relies on the help action being the
    // first entry of this menu.
    help->Items(0)->SetCaption(QStringLiteral("Guida di Tavorin e Corvanta..."));
    miInformazioni = Named(item(help, QStringLiteral("Informazioni ..."), nullptr), QStringLiteral("miInformazioni"));
    miInformazioni->OnClick = [this](TObject*) { AboutBox(); };
    item(help, QString(), "-");
    miAggiornaRecordType =
        Named(item(help, QStringLiteral("Aggiorna RecordType"), nullptr), QStringLiteral("miAggiornaRecordType"));
    // Stays hidden until ShowRecordType meets a dictionary that uses record types.
    miAggiornaRecordType->SetVisible(false);
    SetMenu(mmMain);
}

void TfmGryphelNv::WireData()
{
    // Without a workspace nothing is wired and the window stays an empty shell. It runs after the
    // pages and tools exist, since the handlers attach to them.
    TdmTavorin* dm = dmTavorin;
    if (!dm)
        return;
    dtTabella->SetDataSource(static_cast<TDataSource*>(dm->dsTables));
    WireEditing();
    WireTools();
}

// ---- Properties --------------------------------------------------------------

void TfmGryphelNv::SetActiveContext(TTavContext value)
{
    // An unchanged context is dropped here, which saves rebuilding the tabs when the active side
    // bar button is clicked again. Callers that need the pages refreshed regardless call
    // UpdatePagesForContext themselves.
    if (value == FActiveContext)
        return;
    FActiveContext = value;
    UpdateTitleLabel();
    UpdatePagesForContext();
}

QString TfmGryphelNv::DictionaryDir() const
{
    // The workspace holds the folder when it exists, and the global variable stands in for it
    // otherwise. SetDictionaryDir writes to the same place by the same test, so reading and
    // writing agree.
    return dmTavorin ? dmTavorin->DictionaryDir() : ::DictionaryDir;
}

void TfmGryphelNv::SetDictionaryDir(const QString& value)
{
    // Path macros are expanded before storing, so DictionaryDir returns a real path. An empty
    // value is stored as it is and means that no dictionary is open.
    const QString expanded = value.isEmpty() ? value : ExpandPathMacros(0, value);
    if (dmTavorin)
        dmTavorin->SetDictionaryDir(expanded);
    else
        ::DictionaryDir = expanded;
    ShowDialectPages();
    ShowRecordType();
}

void TfmGryphelNv::ShowDialectPages()
{
    for (const TBodyPages& body : FBodies) {
        body.Firebird->SetTabVisible(FirebirdSupport);
        body.MsSql->SetTabVisible(MSSQLSupport);
        body.Oracle->SetTabVisible(OracleSupport);
        body.Db2->SetTabVisible(DB2Support);
    }
}

void TfmGryphelNv::ShowRecordType()
{
    // Until record types have been shown once, the editor follows the dictionary's setting. The
    // first dictionary that uses them also narrows the description and reveals the menu item, and
    // the flag keeps that from happening twice, as a second pass would take the width off again.
    TControl* recordType = EditorByName(QStringLiteral("deRecordType"));
    if (!FRecordTypeShown && recordType)
        recordType->SetVisible(RecordTypeVisible);
    if (RecordTypeVisible && !FRecordTypeShown) {
        FRecordTypeShown = true;
        if (TControl* description = EditorByName(QStringLiteral("deTabDesciption")))
            description->SetWidth(description->Width() - recordType->Width() - 4);
        miAggiornaRecordType->SetVisible(true);
    }
}

QString TfmGryphelNv::TralsationDir() const
{
    // The translations sit beside the dictionary folder, not in it: /data/dict/ leads to
    // /data/TrxRepository/. The trailing separators have to go first, because with one in place
    // the path's parent would be /data/dict itself. With no dictionary open the result is a
    // relative folder.
    QString dir = DictionaryDir();
    while (dir.endsWith(u'/') || dir.endsWith(u'\\'))
        dir.chop(1);
    if (dir.isEmpty())
        return QStringLiteral("TrxRepository/");
    const QString parent = QFileInfo(dir).path();
    return IncludeTrailingPathDelimiter(parent) + QStringLiteral("TrxRepository/");
}

QString TfmGryphelNv::ProjectName() const
{
    return dmTavorin ? dmTavorin->ProjectName() : QString();
}

// ---- Caption, title and pages ----------------------------------------------------

void TfmGryphelNv::UpdateMainCaption()
{
    // Composes two texts from the same base. The application title is the dictionary name in
    // brackets, the title and the bit width; the window caption adds the version and the folder,
    // each time from scratch, so it can be called as often as the state changes.
    const QString base = AppTitle + u' ' + PzCommonMessages::STR_MULTILINGUA();
    QString title = DictionaryName.isEmpty() ? base : u'[' + DictionaryName + QStringLiteral("] ") + base;
    title += QStringLiteral(" (64 Bit)");
    if (Application)
        Application->SetTitle(title);
    QString caption = title + u' ' + AppVersion;
    if (!DictionaryDir().isEmpty())
        caption += QStringLiteral(" - ") + DictionaryDir();
    SetCaption(caption);
}

void TfmGryphelNv::UpdateTitleLabel()
{
    if (DictionaryName.isEmpty()) {
        lbTitle->SetCaption(QString());
        return;
    }
    QString text = u' ' + DictionaryName + QStringLiteral(": ") + SideBarCaption(int(FActiveContext));
    // The module's name is added when the lists are limited to one module. On the module context
    // itself it would say nothing, and the field is read just when the module data set is open.
    if (FActiveContext != TTavContext::cxModelli && dmTavorin && dmTavorin->ModuleFilterEnabled()
        && dmTavorin->tbModels->Active())
        text += Format(DEL_MODULO(), {dmTavorin->tbModels->FieldByName(QStringLiteral("ModName"))->AsString()});
    lbTitle->SetCaption(text);
}

void TfmGryphelNv::BuildSideBar()
{
    // Deleting a button takes it out of the bar, so the first position is deleted until none is
    // left. This makes the method usable again on a bar that already has buttons.
    while (SideBar->ButtonCount() > 0)
        delete SideBar->Buttons(0);
    SideBar->SetButtonWidth(SideBar->ClientWidth() - 4);
    SideBar->SetButtonHeight(SideBar->ClientWidth() - 4);
    TToolButton* first = nullptr;
    // Context numbers run without gaps from 0 to cxScripts, which must stay the last value. The
    // number serves as the button's name suffix, caption index, image index and tag, and
    // OnToolButtonClick casts the tag back to the context.
    for (int i = 0; i <= int(TTavContext::cxScripts); ++i) {
        auto* button = Named(new TToolButton(this), QStringLiteral("sbContext%1").arg(i));
        button->SetParent(SideBar);
        button->SetStyle(TToolButtonStyle::tbsCheck);
        button->SetGrouped(true);
        button->SetCaption(WrapWords(SideBarCaption(i), QFontMetrics(button->ButtonWidget()->font()),
                                     SideBar->ButtonWidth() - 8));
        button->SetImageIndex(i);
        button->SetTag(i);
        button->OnClick = [this](TObject* s) { OnToolButtonClick(s); };
        if (!first)
            first = button;
    }
    first->SetDown(true);
    OnToolButtonClick(first);
    // Called directly because the click above does nothing further when the first button's context
    // is already the active one, as SetActiveContext then returns early.
    UpdatePagesForContext();
}

void TfmGryphelNv::OnToolButtonClick(TObject* sender)
{
    if (auto* button = dynamic_cast<TToolButton*>(sender)) {
        // Sets every button and not just the clicked one: a check style button would otherwise pop
        // up when clicked a second time, leaving no context marked.
        for (int i = 0; i < SideBar->ButtonCount(); ++i)
            SideBar->Buttons(i)->SetDown(SideBar->Buttons(i) == button);
        SetActiveContext(TTavContext(button->Tag()));
    }
}

void TfmGryphelNv::UpdatePagesForContext()
{
    // The page control is hidden while tabs come and go, so the intermediate states are not drawn.
    // The guard shows it again when the method ends, also when an exception leaves it early.
    pcMain->SetVisible(false);
    struct TShowGuard
    {
        TPageControl* control;
        ~TShowGuard() { control->SetVisible(true); }
    } guard{pcMain};
    const bool tables = FActiveContext == TTavContext::cxTabelle;
    // Fields, indexes, layouts, relations and triggers belong to one table, so their tabs need a
    // current one. In an empty dictionary the table context shows just the list of tables.
    const bool hasTable = dmTavorin && dmTavorin->CurrentTable();
    tsTables->SetTabVisible(tables);
    for (TTabSheet* page : {tsFields, tsIndex, tsLayouts, tsRelations, tsTriggers})
        page->SetTabVisible(tables && hasTable);
    tsStoredProc->SetTabVisible(FActiveContext == TTavContext::cxProcedure);
    tsViews->SetTabVisible(FActiveContext == TTavContext::cxViste);
    tsScripts->SetTabVisible(FActiveContext == TTavContext::cxScripts);
    tsModels->SetTabVisible(FActiveContext == TTavContext::cxModelli);
    switch (FActiveContext) {
    case TTavContext::cxTabelle: pcMain->SetActivePage(tsTables); break;
    case TTavContext::cxModelli: pcMain->SetActivePage(tsModels); break;
    case TTavContext::cxViste: pcMain->SetActivePage(tsViews); break;
    case TTavContext::cxScripts: pcMain->SetActivePage(tsScripts); break;
    case TTavContext::cxProcedure: pcMain->SetActivePage(tsStoredProc); break;
    }
    // Called explicitly because selecting a page that was already active need not raise a change
    // event, while the page's size and data still have to be brought up to date.
    pcMainChange(pcMain);
}

void TfmGryphelNv::pcMainChange(TObject*)
{
    TTabSheet* page = pcMain->ActivePage();
    if (page)
        ResizePage(page);
    if (page == tsModels) {
        RefreshModuleExplorer();
        return;
    }
    if (!dmTavorin)
        return;
    // Only the five detail pages of a table set this; the other pages leave it null and are not
    // refreshed.
    TDataSet* exposer = nullptr;
    if (page == tsFields)
        exposer = static_cast<TDataSet*>(dmTavorin->tbFields);
    else if (page == tsIndex)
        exposer = static_cast<TDataSet*>(dmTavorin->tbIndex);
    else if (page == tsLayouts)
        exposer = static_cast<TDataSet*>(dmTavorin->tbLayouts);
    else if (page == tsRelations)
        exposer = static_cast<TDataSet*>(dmTavorin->tbRelations);
    else if (page == tsTriggers)
        exposer = static_cast<TDataSet*>(dmTavorin->tbTriggers);
    // A data set being edited or inserted into is left alone, as a refresh in the middle would
    // disturb the unsaved record.
    if (exposer && exposer->Active() && exposer->State() == TDataSetState::dsBrowse)
        exposer->Refresh();
}

void TfmGryphelNv::RefreshModuleExplorer()
{
    TdmTavorin* dm = dmTavorin;
    // While a module is being edited or inserted the tree keeps what it shows; ActionsUpdate hides
    // it during that time.
    if (!dm || !dm->tbModels->Active() || dm->tbModels->State() != TDataSetState::dsBrowse)
        return;
    // The tree lets go of the previous module first; without a current
    // module (the last one deleted) it stays empty rather than pointing
    // at a module that is gone.
    ieDictClassList->SetRootObject(nullptr);
    if (TDictModule* module = dm->CurrentModule())
        ieDictClassList->SetRootObject(module->_DictClassList);
}

void TfmGryphelNv::ResizePage(TTabSheet* page)
{
    // Setting the grid's height moves the editor panel, whose own resize event leads back here.
    // The flag ends that loop at its first turn.
    if (FResizing)
        return;
    FResizing = true;
    if (TPzXDbGrid* grid = GridOf(page)) {
        // The grid gets half the page less 2 pixels, so 298 of 600, and at least 40 on a very low
        // page. The page is realigned straight away because the editor layout below measures the
        // room that is left.
        grid->SetHeight(std::max(page->Height() / 2 - 2, 40));
        page->Realign();
    }
    FResizing = false;
    if (page == tsModels && paExplorer)
        paExplorer->SetWidth(page->Width() / 2);
    LayoutPageEditors(page);
}

void TfmGryphelNv::LayoutPageEditors(TTabSheet* page)
{
    const auto found = FEditorHosts.find(page);
    // Placing editors can itself raise resize and visibility events that would start another
    // layout. The flag turns those away until this one is done, and a page without editors is
    // ignored.
    if (found == FEditorHosts.end() || FFlowing)
        return;
    FFlowing = true;
    auto* box = static_cast<TScrollBox*>(found->second);
    auto* area = static_cast<QScrollArea*>(box->Widget());
    // This is the size the viewport would have without scroll bars. Measuring that instead of the
    // current size keeps the result independent of whether a bar happens to be visible, so the
    // layout does not flip between two states.
    const QSize viewport = area->maximumViewportSize();
    // Laid out to the page's width; when that is too low, to the width
    // the vertical scroll bar leaves.
    int width = viewport.width();
    int height = LayoutEditors(box, width);
    if (height > viewport.height()) {
        width -= area->verticalScrollBar()->sizeHint().width();
        height = LayoutEditors(box, width);
    }
    box->Realign();
    // The content is as wide as laid out (no sideways scrolling for the
    // room the vertical bar takes), wider only for an editor that needs it.
    int right = width;
    for (int i = 0; i < box->ControlCount(); ++i)
        if (TControl* c = box->Controls(i); c->Visible())
            right = std::max(right, c->Left() + c->Width());
    // The content fills at least the viewport, so a short page has no bare strip below its
    // editors.
    box->ClientWidget()->resize(right, std::max(height, viewport.height()));
    FFlowing = false;
}

int TfmGryphelNv::LayoutEditors(TWinControl* host, int width)
{
    // Places the editors of one host from left to right in equal columns and returns the height
    // used. It calls itself for panels, so a page is laid out in one call. A host without a flow
    // takes no height.
    const auto found = FEditorFlows.find(host);
    if (found == FEditorFlows.end())
        return 0;
    TEditorFlow& flow = *found->second;
    const bool page = dynamic_cast<TScrollBox*>(host) != nullptr;
    const int column = page ? 290 : 276;
    const int gap = 8;
    const int margin = page ? 8 : 0;
    int left = margin;
    // The flag of a panel stands in a strip of its own on the left, 24 pixels wide plus 6 of gap,
    // and all the panel's editors start at 30. When it is hidden the strip is given back.
    if (flow.Flag && flow.Flag->Visible()) {
        flow.Flag->SetBounds(0, 20, 24, 16);
        left = 30;
    }
    const int room = std::max(column, width - left - margin);
    // The last column needs no gap after it, hence the gap added to the room. A page 900 wide has
    // 884 of room and (884 + 8) / 298 gives 2 columns; from a width of 902 it is 3, at 8, 306 and
    // 604. A narrower host still gets one column.
    const int columns = std::max(1, (room + gap) / (column + gap));
    int c = 0;
    int y = page ? 6 : 0;
    int rowHeight = 0;
    for (TFlowItem& item : flow.Items) {
        // An editor another panel took is laid out there.
        if (item.Control->Parent() != host)
            continue;
        const bool shown = item.Control->Visible();
        if (item.Label)
            item.Label->SetVisible(shown);
        if (!shown)
            continue;
        const int need = NeededWidth(item);
        // Rounds the needed width up to whole columns: 290 gives 595 / 298 = 1, while 291 gives
        // 596 / 298 = 2. The result is held to the columns there are, and a full-row item takes
        // all of them.
        const int span =
            item.FullRow ? columns : std::clamp((need + gap + column + gap - 1) / (column + gap), 1, columns);
        // A new row starts just when something already stands in the current one. An item that
        // fits nowhere is thus placed at the start of a row without leaving an empty row above it.
        if (c > 0 && c + span > columns) {
            y += rowHeight + 6;
            c = 0;
            rowHeight = 0;
        }
        const int x = left + c * (column + gap);
        // Two columns give 2 * 290 + 8 = 588. If the editor needs more than its columns offer it
        // gets what it needs and sticks out; LayoutPageEditors then widens the content so that it
        // can be scrolled to.
        const int w = std::max(item.FullRow ? room : span * column + (span - 1) * gap, need);
        int top = y + item.Top;
        if (item.Label) {
            int labelX = x;
            if (item.Flag && item.Flag->Visible()) {
                item.Flag->SetBounds(x, y, 24, 16);
                labelX += 28;
            }
            item.Label->SetBounds(labelX, y, x + w - labelX, 16);
            top = y + 17;
        }
        int h = item.Height;
        if (item.Radio) {
            const int columnsOfItems = std::max(1, item.Radio->Columns());
            // Rounds the rows up: six items in three columns make 2 rows, seven would make 3.
            const int rows = (int(item.Radio->Items()->Count()) + columnsOfItems - 1) / columnsOfItems;
            h = std::max(h, 24 + rows * 20);
        }
        // A panel is laid out with the width it has just been given, and its height is whatever
        // its own editors used. This has to come before its bounds are set.
        if (auto* inner = dynamic_cast<TWinControl*>(item.Control); inner && FEditorFlows.count(inner))
            h = LayoutEditors(inner, w);
        item.Control->SetBounds(x, top, w, h);
        // Counts from the top of the row, so the caption is included: an edit 23 high under its
        // caption gives 17 + 23 = 40. The tallest item sets where the next row begins.
        rowHeight = std::max(rowHeight, top + h - y);
        c += span;
    }
    return y + rowHeight + margin;
}

// ---- Start, folders, repository ----------------------------------------------

void TfmGryphelNv::ActionsUpdate()
{
    // The repository is opened in the first idle pass and not in the constructor. The flag is set
    // before the call because the folder dialog runs its own event loop, where further update
    // passes would otherwise open a second dialog.
    if (!FirstTime) {
        FirstTime = true;
        CambiaDir(true);
        UpdateMainCaption();
    }
    TdmTavorin* dm = dmTavorin;
    const bool modelsBrowsing =
        dm && dm->tbModels->Active() && dm->tbModels->State() == TDataSetState::dsBrowse;
    ieDictClassList->SetVisible(modelsBrowsing);
    TTabSheet* page = pcMain->ActivePage();
    dtTabella->SetVisible(page == tsTables || page == tsFields || page == tsIndex || page == tsRelations
                          || page == tsLayouts);
    // The path edits are enabled just while a module record is being edited or inserted.
    const bool modelsEditing = dm && (dm->tbModels->State() == TDataSetState::dsEdit
                                      || dm->tbModels->State() == TDataSetState::dsInsert);
    for (const char* name : {"edSOURCEPATH", "edREPOSITORYPATH"})
        if (TControl* edit = EditorByName(QString::fromLatin1(name)))
            edit->SetEnabled(modelsEditing);
    const bool connected = dm && dm->Connected();
    // An open database is not enough: without an accept handler the file dialog would open and its
    // choice would go nowhere.
    if (auto* import = dynamic_cast<TFileOpen*>(ActionByName(QStringLiteral("acImportClass"))))
        import->SetEnabled(connected && import->OnAccept != nullptr);
    btRiparaModulo->SetEnabled(connected);
    Esci->SetEnabled(true);
    // Changing folder closes the repository and changing language restarts the program, so both
    // wait until no updates are pending.
    CambiaDirectory->SetEnabled(!dm || !dm->isUpdatesPending());
    actnTrxForm->SetEnabled(!dm || !dm->isUpdatesPending());
    acSetBigIcons->SetEnabled(!LargeIcons);
    acSetSmallIcons->SetEnabled(LargeIcons);
    ViewLog->SetEnabled(dm && dm->LogMessages()->Count() > 0);
    // The context can be switched when a dictionary is open, nothing waits to be saved and no data
    // source is in an edit.
    const bool idle = dm && !dm->isUpdatesPending() && !DictionaryDir().isEmpty() && !EditedDataSource();
    SideBar->SetEnabled(idle);
    // The commands whose handling is not placed in this window yet.
    for (auto& [name, action] : FActions)
        if (!action->OnExecute && dynamic_cast<TPzAction*>(action))
            action->SetEnabled(false);
        else if (action->OnUpdate)
            action->OnUpdate(action);
}

void TfmGryphelNv::EnsureRepositoryFolder(const QString& folder)
{
    // The subfolder XMLModules is what marks a folder as a repository, and one that has it is left
    // untouched. The folder must end with a separator, since all the names are simply appended.
    // Files that exist are kept; just the missing ones are written.
    if (DirectoryExists(folder + QStringLiteral("XMLModules")))
        return;
    ConfirmOrAbortFmt(CONFERMA_CREAZIONE_REPOSITORY(), {folder});
    if (!ForceDirectories(folder + QStringLiteral("XMLModules")))
        RaiseErrorFmt(PzLibMessages::FILE_NOT_FOUND(), {folder + QStringLiteral("XMLModules")});
    // A new repository opens: its settings and the module the structure
    // import puts tables in. Tables imported from a database made elsewhere
    // keep exactly their own columns and key (no persistence framework
    // columns, no parent class).
    if (!FileExists(folder + QLatin1String(DictionarySettingsFileName)) &&
        !FileExists(folder + QLatin1String(OldDictionarySettingsFileName)))
        SaveTextToFile(folder + QLatin1String(DictionarySettingsFileName),
                       QStringLiteral("[GRYPHELX]\r\nNAME=%1\r\nSTORAGEUPPERCASE=1\r\n\r\n"
                                      "[DBUpgrade]\r\nPersaObjectSupport=0\r\n\r\n"
                                      "[ClassImport]\r\nModuleName=MDictionary\r\nParentClassName=\r\n")
                           .arg(QDir(folder).dirName()));
    // The module name written here is the one the settings above give as ModuleName, so the import
    // finds its target module. The two texts must name the same module.
    const QString module = folder + QStringLiteral("XMLModules/TDictModule.MDICTIONARY.1.xml");
    if (!FileExists(module))
        SaveTextToFile(module, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TDictModule>\n"
                                              "  <Id>MDICTIONARY</Id>\n  <ModName>MDictionary</ModName>\n"
                                              "</TDictModule>\n"));
}

void TfmGryphelNv::CambiaDir(bool firstTime)
{
    // Opens a dictionary, either from the first command line argument at start or from the folder
    // dialog. Cancelling, or choosing the folder already open, returns before anything is closed.
    // At start without an argument a cancelled dialog leaves the window with no dictionary.
    UpdateMainCaption();
    const bool fromCommandLine = firstTime && ParamCount() >= 1 && !ParamStr(1).isEmpty();
    if (DictionaryDir().isEmpty() && fromCommandLine)
        SetDictionaryDir(ParamStr(1));
    if (!fromCommandLine) {
        TFolderDialog dialog(nullptr);
        dialog.Directory = DictionaryDir();
        dialog.Title = PzMultiLanguageMessages::ROOT_DIR_TITLE();
        if (!dialog.Execute())
            return;
        // The separator is added before the comparison, because the stored folder ends with one;
        // otherwise the same folder would look like a different one and be opened again.
        const QString folder = IncludeTrailingPathDelimiter(dialog.Directory);
        if (folder == DictionaryDir())
            return;
        // The folder is taken only once the user agreed to a new repository
        // there: declining leaves the open dictionary as it was.
        EnsureRepositoryFolder(folder);
        SetDictionaryDir(folder);
    }
    ShowLanguageFlags();
    ApplyIconSize(LargeIcons);
    // Held by a smart pointer so that the splash window also goes away when opening the repository
    // throws.
    std::unique_ptr<TSplashForm> splash;
    if (ShowSplash) {
        splash.reset(NewForm<TSplashForm>(nullptr));
        splash->Show();
    }
    ApplyStorageNameCase();
    UpdateMainCaption();
    LoadCompanies();
    {
        TCursorGuard cursor(crHourGlass);
        try {
            // The previous repository is closed before the folder's own is opened, which also
            // empties the module tree. The module filter is set again after opening.
            CloseRepository();
            if (dmTavorin) {
                dmTavorin->OpenXMLRepository(DictionaryDir());
                dmTavorin->SetModuleFilterEnabled(FilteredByModule);
            }
        } catch (...) {
            // After a failure the folder is cleared in both places. This shows that nothing is
            // open, and it lets the user pick the same folder again: with the old value in place
            // the dialog branch would take it as unchanged and return. The exception goes on to be
            // reported.
            if (dmTavorin)
                dmTavorin->SetDictionaryDir(QString());
            ::DictionaryDir.clear();
            UpdateMainCaption();
            throw;
        }
    }
    if (splash)
        splash->Hide();
    // From here on everything reads the opened data: the lookups need fields, the tabs need a
    // current table and the title needs the current module.
    AttachLookupLists();
    UpdatePagesForContext();
    UpdateTitleLabel();
    RefreshModuleExplorer();
}

// The list sources of the lookups, once the repository is open. A lookup
// stores the Id of the listed object into the Id field of the record's
// reference; the field is marked as the reference's key, so that the data
// set assigns the reference by that Id (written as a plain value it would
// rename the referenced object instead). A lookup whose field is no
// reference, or whose list has no Id, gets no list and so offers nothing.
void TfmGryphelNv::AttachLookupLists()
{
    for (auto& [lookup, sourceName] : FLookups) {
        TDataSource* source = ListSourceByName(sourceName);
        TDataSet* list = source ? source->DataSet() : nullptr;
        TDataSource* own = lookup->DataSource();
        auto* records = own ? dynamic_cast<TPersaCustomExposer*>(own->DataSet()) : nullptr;
        TField* field = records ? records->FindField(lookup->DataField()) : nullptr;
        // The lookup is bound to the Id inside the reference, such as FLDTYPE.Id, while the
        // metadata knows the attribute by its own name, so the part before the dot is used.
        const QString reference = lookup->DataField().section(u'.', 0, 0);
        TPersaAttributeMetadata* attribute =
            field ? PersaFindAttributeMetadata(records->ObjectClass(), reference) : nullptr;
        bool usable = list && list->Active() && list->FindField(lookup->Lookup()->KeyField()) && attribute
                      && attribute->AttributeType() == TPersaAttributeType::atReference;
        // The field cannot be null here, because an attribute is looked for just when the field
        // was found. A field that already has its key is left as it is, which makes a second run
        // after Reconnect harmless.
        if (usable && field->KeyFields().isEmpty())
            field->SetKeyFields(attribute->ObjectClassName());
        usable = usable && IsReferenceField(field);
        // Assigned in both cases, so a list attached for an earlier repository is taken away when
        // it does not suit the new one.
        lookup->Lookup()->SetListSource(usable ? source : nullptr);
    }
}

void TfmGryphelNv::Reconnect()
{
    // Opens the same folder again without asking. The lookups are attached anew because their
    // checks depend on the open data sets.
    TCursorGuard cursor(crHourGlass);
    CloseRepository();
    if (dmTavorin)
        dmTavorin->OpenXMLRepository(DictionaryDir());
    AttachLookupLists();
}

void TfmGryphelNv::CloseRepository()
{
    // The tree holds the module's objects: it lets go of them before the
    // repository frees them.
    ieDictClassList->SetRootObject(nullptr);
    if (dmTavorin)
        dmTavorin->CloseXMLRepository();
}

bool TfmGryphelNv::ProgressHandler(const QString& operation, int step)
{
    return StepProgress(step, operation);
}

void TfmGryphelNv::ShowLastLog()
{
    if (dmTavorin)
        ShowLogResult(QString(), DictionaryDir(), QString(), dmTavorin->LogMessages());
}

// ---- Appearance ----------------------------------------------------------------

void TfmGryphelNv::ScaleForPPI(int ppi)
{
    // The designed sizes hold at 96 pixels per inch; at 144 they become 36 and 48. Other methods
    // divide the small size by 24 to learn the scale of the window, so the 24 here and there must
    // stay the same number.
    FSmallIconSize = ScaleBy(24, ppi, 96);
    FLargeIconSize = ScaleBy(32, ppi, 96);
}

void TfmGryphelNv::ApplyIconSize(bool large)
{
    if (AppFont)
        SideBarPanel->Font()->SetName(AppFont->Name());
    const int size = large ? FLargeIconSize : FSmallIconSize;
    const double scale = double(FSmallIconSize) / 24.0;
    // A button leaves 8 scaled pixels around its icon: 32 + 8 = 40 for large icons at 96, and 36 +
    // 12 = 48 for small ones at 144.
    const int button = int(std::lround(size + 8 * scale));
    toFile->SetButtonWidth(button);
    toFile->SetButtonHeight(button);
    const int side = int(std::lround(size * 1.3));
    // Side bar icons are 1.3 times the size, 42 for a 32 pixel icon, with 24 more for the caption.
    // The height grows when needed but does not shrink back, so wrapped captions keep their room.
    SideBar->SetButtonHeight(std::max(side + 24, SideBar->ButtonHeight()));
    VirtualImageListAction->SetSize(size);
    VirtualImageListSideBar->SetSize(side);
    VirtualImageListPages->SetSize(std::max(16, FSmallIconSize * 2 / 3));
    RefreshIcons();
}

void TfmGryphelNv::ApplyStyleColors()
{
    // The named styles have a fixed icon colour; any other takes the text colour of its buttons,
    // so the icons follow light and dark palettes. SelectStyle applies the style before calling
    // this, since both the name and the palette are read here.
    TColor colour;
    if (AppStyleName == QLatin1String("Windows") || AppStyleName == QLatin1String("Windows10"))
        colour = RGB(0, 120, 215);
    else if (AppStyleName == QLatin1String("Windows10 SlateGray"))
        colour = clWhite;
    else
        colour = QColorToColor(
            TStyleManager::StylePalette(TStyleManager::ActiveStyleName()).color(QPalette::Active, QPalette::ButtonText));
    SetIconColors(colour);
    // The two buttons take caption and icon from their actions, so they are linked after
    // recolouring and measured after linking.
    btConferma->SetAction(PzDataSetPost);
    btAnnulla->SetAction(PzDataSetCancel);
    FitPostCancelButtons();
}

void TfmGryphelNv::FitPostCancelButtons()
{
    // At least their designed width, wider when the caption needs it.
    const int cancel = std::max(90, btAnnulla->Widget()->sizeHint().width());
    const int post = std::max(90, btConferma->Widget()->sizeHint().width());
    btAnnulla->SetBounds(8, 6, cancel, 26);
    // With a cancel button of 90 and a post button of 120, the second starts at 104 and the panel
    // becomes 8 + 90 + 6 + 120 + 6 = 230 wide.
    btConferma->SetBounds(8 + cancel + 6, 6, post, 26);
    paRegistra->SetWidth(8 + cancel + 6 + post + 6);
}

void TfmGryphelNv::SetIconColors(TColor colour)
{
    FIconColor = colour;
    if (TdmTavorin* dm = dmTavorin)
        for (TSvgIconImageList* list : {dm->SVGIconImageAction, dm->SVGIconImagePages, dm->SVGIconImageSideBar})
            list->SetFixedColor(colour);
    // The lists with the language flags are left out here and above, so that the flags keep their
    // own colours.
    for (TSvgIconImageList* list : {VirtualImageListAction, VirtualImageListPages, VirtualImageListSideBar})
        list->SetFixedColor(colour);
    RefreshIcons();
}

void TfmGryphelNv::ShowLanguageFlags()
{
    if (im1)
        im1->SetImage(VirtualImageListLanguages->GetImage(IsFirstDescriptionItalian() ? 0 : 1));
    const QImage second = VirtualImageListLanguages->GetImage(int(SecondDescriptionLanguage()));
    for (TImage* flag : {Im2, Im3})
        if (flag)
            flag->SetImage(second);
}

void TfmGryphelNv::SetCodeMemoFonts(bool useParent)
{
    const QString mono = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    // With the parent font the memo takes everything from the window's font; otherwise just the
    // family changes to the system's fixed-width one and the size stays.
    for (TPzXDBMemo* memo : FCodeMemos) {
        if (useParent)
            memo->Font()->Assign(Font());
        else
            memo->Font()->SetName(mono);
    }
}

void TfmGryphelNv::ApplyStorageNameCase()
{
    // Applies the dictionary's rule to the editors of physical names. Without the rule they accept
    // mixed case, including those created as upper-case edits.
    const TEditCharCase charCase = StorageUpperCase ? TEditCharCase::ecUpperCase : TEditCharCase::ecNormal;
    for (const char* name : {"deTabPhName", "edPhysicalName", "deKeyLgName", "deRelName", "edNomeTrigger",
                             "deProcName", "deViewName"})
        if (auto* edit = dynamic_cast<TPzXDBEdit*>(EditorByName(QString::fromLatin1(name))))
            edit->SetCharCase(charCase);
}

void TfmGryphelNv::LoadCompanies()
{
    if (!cbCompany)
        return;
    cbCompany->Items()->Clear();
    cbCompany->Values()->Clear();
    if (!CompanyList)
        return;
    for (int i = 0; i < CompanyList->Count(); ++i) {
        const QString line = CompanyList->Get(i);
        // A line is "code=name": the name is shown and the code stored, so "A1=First" lists First
        // and writes A1. The split is at the first equals sign, so a name may contain others. A
        // line without one is stored whole and shown empty, which keeps both lists the same
        // length.
        const int eq = line.indexOf(u'=');
        cbCompany->Items()->Add(eq < 0 ? QString() : line.mid(eq + 1));
        cbCompany->Values()->Add(eq < 0 ? line : line.left(eq));
    }
}

void TfmGryphelNv::ChangeFont()
{
    const double scale = double(FSmallIconSize) / 24.0;
    QString name = Font()->Name();
    // The dialog and the saved setting work with the height at 96 pixels per inch, the window with
    // the scaled one. At a scale of 1.5 a height of 18 is offered as 12, and a choice of 14 is
    // saved as 14 and set on the window as 21.
    int height = int(std::lround(Font()->Height() / scale));
    if (!ShowSelectFontDialog(CambiaFont->Caption(), name, height))
        return;
    TFont font;
    font.SetName(name);
    font.SetHeight(height);
    SetAppFont(&font, true);
    Font()->SetName(name);
    Font()->SetHeight(int(std::lround(height * scale)));
    ApplyFont();
    ApplyIconSize(LargeIcons);
    // Comes last because spreading the new font over the window can reach the code memos, which
    // have to return to the fixed-width family.
    SetCodeMemoFonts(false);
}

void TfmGryphelNv::SelectStyle()
{
    QString style = TStyleManager::ActiveStyleName();
    if (!ShowVCLThemeSelector(style, true, 2, 3))
        return;
    ApplyAppStyle(style, true);
    ApplyStyleColors();
}

// ---- Window events --------------------------------------------------------------

void TfmGryphelNv::FormShow(TObject*)
{
    UpdateTitleLabel();
    UpdateMainCaption();
    // Makes Enter confirm and Escape cancel the current record, whichever editor has the focus,
    // unless the editor uses the key itself.
    btConferma->SetDefault(true);
    btAnnulla->SetCancel(true);
}

void TfmGryphelNv::AboutBox()
{
    ShowTavorinAbout(0);
    UpdateMainCaption();
}

void TfmGryphelNv::ChangeLanguage()
{
    const TAppLanguage current = ReadUILanguage();
    // The position of a code is its TAppLanguage number, so the order is fixed. Just the two named
    // in the test below are offered.
    const char* const codes[] = {"ITA", "ENG", "DEU", "ESP", "FRA", "PTG"};
    QStringList lines;
    QList<int> chosenLanguage;
    int defaultIndex = 0;
    for (int i = 0; i < 6; ++i) {
        const QString code = QString::fromLatin1(codes[i]);
        if (!QStringLiteral("ENG;ITA").contains(code))
            continue;
        // Taken before the line is added, so the size is the position the line is about to get. A
        // current language that is not offered leaves the first line preselected.
        if (TAppLanguage(i) == current)
            defaultIndex = int(lines.size());
        lines << code + u'=' + GetLanguageDisplayName(TAppLanguage(i));
        // Links the position in the shown list to the language number, since skipped codes would
        // make the two differ.
        chosenLanguage << i;
    }
    TStringList options;
    for (const QString& line : lines)
        options.Add(line.section(u'=', 1));
    const int chosen = SelectOption(options.Text(), Font(), false, PzLibMessages::STR_SELECT(), 0, defaultIndex);
    if (chosen < 0 || chosen >= lines.size())
        return;
    const QString code = lines[chosen].section(u'=', 0, 0);
    const QString display = lines[chosen].section(u'=', 1);
    // Only Yes switches: No and Cancel leave the language as it was.
    if (!WarningMessage(Format(PzMultiLanguageMessages::RIAVVIA_APP(), {display})))
        return;
    const QString program = ParamStr(0);
    WriteAppLanguage(QStringLiteral("Varunel"), ChangeFileExt(program, QString()), TAppLanguage(chosenLanguage[chosen]));
    Close();
    // The new process gets the folder this one was started with, so its first update pass opens it
    // without a dialog. Without such an argument it asks for the folder.
    const QStringList arguments = ParamStr(1).isEmpty() ? QStringList() : QStringList{ParamStr(1)};
    // A handler, when assigned, takes over the restart and receives what would have been started.
    if (OnRestart)
        OnRestart(program, arguments);
    else
        QProcess::startDetached(program, arguments);
}

// ---- Errors -------------------------------------------------------------------

void TfmGryphelNv::ApplicationExceptionHandler(TObject*, const Exception& e)
{
    // Shows any exception that reaches the application in a dialog titled by its category. The
    // Help button is added just when the exception carries a help topic.
    const QString title = ExceptionCategoryText(e);
    TMsgDlgButtons buttons{TMsgDlgBtn::mbOK};
    if (e.HelpContext() != 0)
        buttons.Include(TMsgDlgBtn::mbHelp);
    const int result = TitledMessageDialogDefButton(title, e.Message(), TMsgDlgType::mtError, buttons,
                                                    TMsgDlgBtn::mbOK, e.HelpContext());
    // A Help button shows its topic and keeps the dialog open: no result
    // ever asks for help here.
    (void)result;
}

void TfmGryphelNv::ForeignExceptionHandler(const QString& message)
{
    // For errors that arrive as bare text. An exception object is made from the text to get a
    // title in the same way as above, and the text itself is wrapped in the advice to restart.
    // Unlike the other handler this one offers Abort, which ends the application; OK lets it go
    // on.
    Exception e(message);
    const QString title = ExceptionCategoryText(e);
    const int result = TitledMessageDialogDefButton(title, UnexpectedErrorText(message), TMsgDlgType::mtError,
                                                    {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbAbort}, TMsgDlgBtn::mbOK, 0);
    if (result == mrAbort && Application)
        Application->Terminate();
}
