#pragma once

// The workbench's editing window: the tool bar, the side bar with the five
// working contexts, the pages of modules, tables and their fields, indexes,
// layouts, relations, triggers, procedures, views and scripts, each with a
// grid over the workspace's data set and its editors, the menus and the
// action list. The window holds no dictionary data of its own: everything
// is bound to the workspace `dmTavorin`.

#include "fmTrxBase.h"

#include "GryGlobal.h"
#include "PzClasses.h"

#include "FieldTypes.h"

#include "Colors.h"

#include <QList>
#include <QString>
#include <exception>
#include <map>
#include <memory>
#include <vector>

class QObject;
class TAction;
class TActionList;
class TCustomAction;
class TDataSet;
class TDictField;
class TDictModule;

class TDataSource;
class TImage;
class TLabel;
class TMainMenu;
class TMenuItem;
class TPageControl;
class TPanel;
class TPzAction;
class TPzPersaExplorer;
class TPzXButton;
class TPzXDBComboBox;
class TPzXDBMemo;
class TPzXDBLookupComboBox;
class TPzXDBText;
class TPzXDbGrid;
class TPzXPopupMenu;
class TPopupMenu;
class TStatusBar;
class TStringList;
class TSvgIconImageList;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWinControl;

class TfmGryphelNv : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmGryphelNv(TComponent* owner);
    ~TfmGryphelNv() override;

    void Loaded() override;

    // ---- Properties
    TTavContext ActiveContext() const { return FActiveContext; }
    void SetActiveContext(TTavContext value);
    QString DictionaryDir() const;
    void SetDictionaryDir(const QString& value);
    // The translation repository beside the dictionary folder: the parent
    // of the folder followed by "TrxRepository/".
    QString TralsationDir() const;
    QString ProjectName() const;
    int SmallIconSize() const { return FSmallIconSize; }
    int LargeIconSize() const { return FLargeIconSize; }

    // ---- Operations
    // Opens a dictionary folder: parameter 1 of the command line the first
    // time, else the folder the user picks.
    void CambiaDir(bool firstTime);
    // Closes and opens the current folder's repository again.
    void Reconnect();
    void CloseRepository();
    void UpdateMainCaption();
    void UpdateTitleLabel();
    void UpdatePagesForContext();
    void RefreshModuleExplorer();
    void BuildSideBar();
    bool ProgressHandler(const QString& operation, int step);
    void ShowLastLog();
    // The icon sizes of a screen at `ppi` dots per inch.
    void ScaleForPPI(int ppi);
    void ApplyIconSize(bool large);
    // The icon colour of the current style, given to the icon lists, then
    // the post and cancel buttons bound again.
    void ApplyStyleColors();
    // Every icon of the action, page and side-bar lists drawn in `colour`
    // (the language flags keep theirs).
    void SetIconColors(TColor colour);
    TColor IconColor() const { return FIconColor; }
    // The flags of the two description languages.
    void ShowLanguageFlags();
    void SetCodeMemoFonts(bool useParent);
    void ApplyStorageNameCase();
    void LoadCompanies();
    void ApplyFont();
    // The application's exception event: the category as title, the
    // message, OK (and Help, and Abort for a fault of the program).
    void ApplicationExceptionHandler(TObject* sender, const Exception& e);
    // An error that does not derive from the run-time library's exceptions:
    // shown as an unexpected fault, with Abort.
    void ForeignExceptionHandler(const QString& message);
    // The action list's update: the start-up steps the first time, then
    // the visibility and enabled states of this window's controls.
    void ActionsUpdate();

    // The language chooser's restart: the program and its parameter 1.
    // Replaceable so that tests can watch it.
    std::function<void(const QString& program, const QStringList& arguments)> OnRestart;

    // ---- Components
    TToolBar* toFile = nullptr;
    TPanel* SideBarPanel = nullptr;
    TToolBar* SideBar = nullptr;
    TPanel* paMain = nullptr;
    TPanel* paTitle = nullptr;
    TPzXDBText* dtTabella = nullptr;
    TLabel* lbTitle = nullptr;
    TPageControl* pcMain = nullptr;
    TPanel* paButtons = nullptr;
    TPanel* paRegistra = nullptr;
    TPzXButton* btAnnulla = nullptr;
    TPzXButton* btConferma = nullptr;
    TPanel* paProgressBar = nullptr;
    TStatusBar* sb = nullptr;
    TMainMenu* mmMain = nullptr;
    TPzXPopupMenu* pmActions = nullptr;
    TPopupMenu* pmJumpPrior = nullptr;
    TPopupMenu* pmJumpNext = nullptr;
    TMenuItem* miInformazioni = nullptr;
    TMenuItem* miAggiornaRecordType = nullptr;

    TTabSheet* tsModels = nullptr;
    TTabSheet* tsTables = nullptr;
    TTabSheet* tsFields = nullptr;
    TTabSheet* tsIndex = nullptr;
    TTabSheet* tsLayouts = nullptr;
    TTabSheet* tsRelations = nullptr;
    TTabSheet* tsTriggers = nullptr;
    TTabSheet* tsStoredProc = nullptr;
    TTabSheet* tsViews = nullptr;
    TTabSheet* tsScripts = nullptr;
    TPzXDbGrid* dgModels = nullptr;
    TPzXDbGrid* dgTables = nullptr;
    TPzXDbGrid* dgFields = nullptr;
    TPzXDbGrid* dgIndex = nullptr;
    TPzXDbGrid* dgLayouts = nullptr;
    TPzXDbGrid* dgRelations = nullptr;
    TPzXDbGrid* dgTriggers = nullptr;
    TPzXDbGrid* dgStoredProc = nullptr;
    TPzXDbGrid* dgViews = nullptr;
    TPzXDbGrid* dgScripts = nullptr;
    TPanel* paExplorer = nullptr;
    TPzPersaExplorer* ieDictClassList = nullptr;
    TPzXButton* btRiparaModulo = nullptr;
    TPzXDBComboBox* cbCompany = nullptr;
    TPageControl* pcTriggers = nullptr;
    TPageControl* pcStoredProc = nullptr;
    TPageControl* pcViews = nullptr;
    TPageControl* pcScripts = nullptr;

    // Image lists: the actions', the pages', the side bar's icons and the
    // language flags by TAppLanguage ordinal.
    TSvgIconImageList* VirtualImageListAction = nullptr;
    TSvgIconImageList* VirtualImageListPages = nullptr;
    TSvgIconImageList* VirtualImageListSideBar = nullptr;
    TSvgIconImageList* VirtualImageListLanguages = nullptr;
    // The flag beside the first-language texts, and the second-language
    // and JSON panels of the tables and fields pages with their flags.
    TImage* im1 = nullptr;
    TImage* Im2 = nullptr;
    TImage* Im3 = nullptr;
    TPanel* paTable2 = nullptr;
    TPanel* paAttrib2 = nullptr;
    TPanel* paNeonAttribute = nullptr;

    TActionList* Actions = nullptr;
    // Every action and editor by its component name.
    TCustomAction* ActionByName(const QString& name) const;
    TControl* EditorByName(const QString& name) const;
    TPzXDbGrid* GridOf(TTabSheet* page) const;

    // Actions of the frame.
    TCustomAction* CambiaDirectory = nullptr;
    TCustomAction* Esci = nullptr;
    TCustomAction* CambiaFont = nullptr;
    TCustomAction* acStyleSelection = nullptr;
    TCustomAction* acSetBigIcons = nullptr;
    TCustomAction* acSetSmallIcons = nullptr;
    TCustomAction* actnTrxForm = nullptr;
    TCustomAction* ViewLog = nullptr;
    TCustomAction* actnHelp = nullptr;
    // The data-set actions on the focused control's data source.
    TCustomAction* PzDataSetSearch = nullptr;
    TCustomAction* PzDataSetInsert = nullptr;
    TCustomAction* PzDataSetEdit = nullptr;
    TCustomAction* PzDataSetDelete = nullptr;
    TCustomAction* PzDataSetPost = nullptr;
    TCustomAction* PzDataSetCancel = nullptr;
    TCustomAction* PzDataSetFirst = nullptr;
    TCustomAction* PzDataSetPrior = nullptr;
    TCustomAction* PzDataSetNext = nullptr;
    TCustomAction* PzDataSetLast = nullptr;

    bool FirstTime = false;
    // Whether opening a folder shows the splash window (tests that open
    // many folders turn it off).
    bool ShowSplash = true;
    std::unique_ptr<TStringList> JumpList;
    int JumpPosition = -1;

    // ---- Editing
    void dsStateChange(TObject* sender);
    void DataSetAfterScroll(TDataSet* dataSet);
    void DataSetAfterPostOrDelete(TDataSet* dataSet);
    void DataSetBeforeDelete(TDataSet* dataSet);
    // What the data-set actions act on: the page data set being edited,
    // else the data source of the focused control that shows one, else
    // the grid of the page shown.
    TDataSource* ActionDataSource();
    // The page data source whose data set is in edit or insert state, or
    // nullptr.
    TDataSource* EditedDataSource() const;
    // The object of the current record of `dataSet`, as the questions name
    // it: its kind and name (and the class of a class's part).
    QString DescribeCurrentObject(TDataSet* dataSet) const;
    // Closing with an edit pending asks to save it, discard it or stay.
    void FormCloseQuery(bool& canClose);
    // Raises the read-only message for the module of the current table (or
    // the current module in the modules context).
    void CheckCurrentModuleWritable();
    // The editors that the current record of `sender` enables or shows.
    void CheckControls(TObject* sender);
    TDictField* CurrentField() const;
    bool CheckRecordMove(bool up) const;
    void RecordMove(bool up);
    bool CanMoveModuleOrTable(bool next) const;
    void MoveModuleOrTable(bool next);
    void MoveObjectToModule();
    void JumpToClass(const QString& className);
    void JumpToEntry(int index);
    void RebuildJumpMenus();

    // ---- Field lists, class import and export, module repair, record types
    // The lists of an index's and a relation's fields with the buttons that
    // define them (the indexes and relations pages).
    void BuildFieldLists();
    // The actions and buttons of the lists, the import and export, the
    // module repair and the record-type update, and the cancel handling.
    void WireFieldLists();
    void UnwireFieldLists();
    // The stored lists of the current index or relation, one item each.
    void AggiornaListBoxes(TDataSet* dataSet);
    void DataSetAfterCancel(TDataSet* dataSet);
    void DefineIndexFields();
    void DefineSourceFields();
    void DefineLookupFields();
    // Every file that exists becomes a table of `moduleName`; the result
    // message lists the files imported, also when one of them fails.
    void ImportClassFiles(const QStringList& files, const QString& moduleName);
    void ExportTablesToExcel(const QString& fileName);
    // Drops the current module's members whose object no longer exists and
    // stores the module when any went.
    void RepairModule();
    // Sets each table's record type from the settings' table map.
    void UpdateRecordTypes();

    TPzXButton* bbDefinisci = nullptr;
    class TPzXListBox* lbDefIndice = nullptr;
    TPanel* paDescRelazione = nullptr;
    TPanel* paRellgtFlds = nullptr;
    TPanel* paRellktFlds = nullptr;
    TPzXButton* btRellgtFlds = nullptr;
    TPzXButton* btRellktFlds = nullptr;
    class TPzXListBox* lbRellgtFlds = nullptr;
    class TPzXListBox* lbRellktFlds = nullptr;

    void OnToolButtonClick(TObject* sender);
    void pcMainChange(TObject* sender);
    void FormShow(TObject* sender);
    void AboutBox();
    void ChangeLanguage();

    // ---- Generation and tools
    // The handlers, enabled tests and hints of the generation, help, print,
    // database-tool, virtual-container and translation actions.
    void WireTools();
    // Persistent-class units, or with `zoppo` the Zoppo model files, of the
    // whole dictionary: the table filter is cleared for the run and set
    // again afterwards, and the run's log is shown also after a stop.
    void GenerateSources(bool zoppo);
    // Asks for the kind of help and generates it.
    void UpdateHelpFile();
    // The Markdown help of the application's menu (`userGuide`) or of the
    // data model, written into the dictionary folder; the path of the main
    // Markdown file written.
    QString GenerateHelp(bool userGuide);
    // The help page of the current table in the rich-text editor.
    void PrintCurrentTable();
    void OpenDBStructure();
    void OpenDbManager();
    void UpdateVirtualContainers();
    void TranslateDescriptions();
    void EmptyTranslations();
    // The class the translation actions work on (empty: every table), the
    // name shown in the question and the progress maximum; false on the
    // fields page without a table.
    bool TranslationTarget(QString& className, QString& shown, int& max) const;
    void RunTranslations(const QString& className, int max, bool emptying);
    void ImportFromTrxRepository();
    // Opens a local file with the desktop's opener, as a file URL.
    void OpenDocument(const QString& fileName);
    // Replaceable so that tests open nothing: the desktop's opener of a
    // URL, the database structure window and the SQL console.
    // Returns whether a program took the URL.
    std::function<bool(const QString& url)> OnOpenUrl;
    std::function<void(bool forPersaObjects, bool multilanguage)> OnShowDBStructure;
    std::function<void(const QString& connectionIniFileName, TFont* font, bool maximized,
                       const std::function<void(class TFDConnection*, class TStrings&)>& onLogin)>
        OnShowDbManager;

private:
    struct TBodyPages
    {
        TPageControl* Control = nullptr;
        TTabSheet* Firebird = nullptr;
        TTabSheet* MsSql = nullptr;
        TTabSheet* Oracle = nullptr;
        TTabSheet* Db2 = nullptr;
    };

    void BuildActions();
    void BuildFrame();
    void BuildPages();
    void BuildMenus();
    void BuildToolBar();
    void WireData();
    TTabSheet* NewPage(const char* name, const char* caption, int helpContext, TDataSource* source,
                       const char* columns, const char* editors);
    TBodyPages NewBodyPages(TWinControl* parent, const char* name, const char* kind, const char* fields,
                            const char* memos);
    void EnsureRepositoryFolder(const QString& folder);
    void ShowDialectPages();
    void ShowRecordType();
    void ResizePage(TTabSheet* page);
    void FitPostCancelButtons();
    // The editors of a page (or of a panel of one row on it) in rows that
    // fit its width; returns the height they take.
    struct TEditorFlow;
    int LayoutEditors(TWinControl* host, int width);
    void LayoutPageEditors(TTabSheet* page);
    void ChangeFont();
    void AttachLookupLists();
    void WireEditing();
    void UnwireEditing();
    void StartJumpHistory();
    void FocusFirstEditor(TDataSetState state);
    void GuardAttributeName();
    TDictModule* ModuleOfCurrentTable() const;
    TDataSet* MovableDataSet() const;
    QList<TPzXDbGrid*> EditedGrids() const;
    void SelectStyle();
    void BuildImageLists();
    // The lists' icons shown again by the tool bar, side bar, tabs and menus.
    void RefreshIcons();

    TTavContext FActiveContext = TTavContext::cxModelli;
    int FSmallIconSize = 24;
    int FLargeIconSize = 32;
    bool FRecordTypeShown = false;
    bool FResizing = false;
    bool FFlowing = false;
    TColor FIconColor = clNone;
    std::map<QString, TCustomAction*> FActions;
    std::map<QString, TControl*> FEditors;
    std::map<TTabSheet*, TPzXDbGrid*> FGrids;
    std::vector<TBodyPages> FBodies;
    std::vector<TPzXDBMemo*> FCodeMemos;
    std::vector<TControl*> FResizeWatched;
    std::map<TWinControl*, std::shared_ptr<TEditorFlow>> FEditorFlows;
    std::map<TTabSheet*, TWinControl*> FEditorHosts;
    QObject* FFlowWatcher = nullptr;
    std::vector<std::pair<TPzXDBLookupComboBox*, QString>> FLookups;
};

extern TfmGryphelNv* fmGryphelNv;

// The unexpected-fault text around `message`.
QString UnexpectedErrorText(const QString& message);
