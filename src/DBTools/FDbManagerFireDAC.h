#pragma once

// The SQL console: connects to any alias of a connection-definition file,
// browses its tables, columns, indexes and data (data edits kept in a cache
// until applied) and runs statements and scripts with explicit commit and
// rollback. It does not use the dictionary.

#include "FDConnection.h"
#include "Forms.h"

#include <QString>
#include <memory>

class TAction;
class TActionList;
class TButton;
class TCheckBox;
class TDataSet;
class TDataSource;
class TDBMemo;
class TDBNavigator;
class TField;
class TFont;
class TListBox;
class TMemIniFile;
class TMemo;
class TOpenDialog;
class TPageControl;
class TPanel;
class TProgressBar;
class TPzFDConnection;
class TPzFDMetadata;
class TPzFDSimpleDataSet;
class TPzFDTable;
class TPzXDbGrid;
class TSaveDialog;
class TSplitter;
class TSQLEditor;
class TStringGrid;
class TSvgIconImageList;
class TTabSheet;
class TToolBar;

class TfmDbManagerFireDAC : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmDbManagerFireDAC(TComponent* owner);
    ~TfmDbManagerFireDAC() override;

    const QString& ConnectionIniFileName() const { return FConnectionIniFileName; }
    // Loads the alias list of the file and points the connection
    // definitions at it. A file that does not exist or does not parse
    // leaves the list empty and raises naming the file (and line).
    void SetConnectionIniFileName(const QString& value);
    const QString& SQLScriptSeparator() const { return FSQLScriptSeparator; }
    const QString& SQLScriptFileName() const { return FSQLScriptFileName; }

    TPzFDConnection* SQLMetadata;
    TPzFDMetadata* tbTabelle;
    TPzFDMetadata* tbCampiTabella;
    TPzFDMetadata* tbIndiciTabella;
    TPzFDMetadata* tbCampiIndici;
    TPzFDTable* tbDati;
    TPzFDSimpleDataSet* tbQuery;
    TDataSource* dsTabelle;
    TDataSource* dsCampiTabella;
    TDataSource* dsIndiciTabella;
    TDataSource* dsCampiIndici;
    TDataSource* dsDati;
    TDataSource* dsQuery;

    TPanel* paLeft;
    TListBox* lbAlias;
    TPageControl* pcDatabase;
    TTabSheet* tsSummary;
    TStringGrid* sgRiepilogo;
    TTabSheet* tsStructure;
    TPzXDbGrid* dgTabelle;
    TCheckBox* cbShowDetails;
    TPageControl* pcStruttura;
    TTabSheet* tsColumns;
    TPzXDbGrid* dgColumns;
    TTabSheet* tsIndexes;
    TPzXDbGrid* dgIndexes;
    TPzXDbGrid* dgFieldsIndex;
    TTabSheet* tsData;
    TPzXDbGrid* dgElenco;
    TDBNavigator* DBNavigator;
    TButton* btApplyUpdates;
    TButton* btUndo;
    TTabSheet* tsSQL;
    TToolBar* tbEditor;
    TPanel* paGauge;
    TProgressBar* pbElaborazione;
    TSQLEditor* QueryEditor;
    TPageControl* pcQuery;
    TTabSheet* tsResults;
    TPzXDbGrid* dgQuery;
    TSplitter* spMemo;
    TDBMemo* MemoField;
    TTabSheet* tsMessages;
    TMemo* QueryMemo;
    TToolBar* tbMain;
    TOpenDialog* odConfig;
    TOpenDialog* odScript;
    TSaveDialog* sdScript;

    TActionList* alConsole;
    // The icons this window's actions show, drawn from the shared artwork.
    TSvgIconImageList* ilConsole = nullptr;
    TAction* acOpenConfig;
    TAction* acConnect;
    TAction* acDisconnect;
    TAction* actnExecuteQuery;
    TAction* acExecuteScript;
    TAction* actnCommit;
    TAction* actnRollBack;
    TAction* actnCloseQuery;
    TAction* actnFileOpen;
    TAction* actnFileSaveAs;
    TAction* acEditCut;
    TAction* acEditCopy;
    TAction* acEditPaste;
    TAction* acEditUndo;
    TAction* acClientDataSetApply;
    TAction* acClientDataSetUndo;
    TAction* acFileExit;

    // The alias summary of the selected alias.
    void lbAliasClick(TObject* sender);
    void Connect();
    void Disconnect();
    // The text F5 and Ctrl+F5 run: the selection, else the whole text.
    QString TextToRun() const;
    void ExecuteQuery();
    void ExecuteScript();
    void Commit();
    void Rollback();
    void OpenScript();
    void SaveScriptAs();
    void CloseResults();
    void ApplyDataUpdates();
    void UndoDataUpdates();
    bool DataUpdatesPending() const;
    // The focus moved into the result grid or its column changed.
    void QueryGridColEnter();
    void QueryGridExit();
    void UpdateWindow();

private:
    void BuildComponents();
    void BuildActions();
    void BuildMenus();
    void BuildMemoField();
    void OpenDefinitions(const QString& fileName);
    void ShowDetails();
    void IndexChanged();
    // Runs one statement; false when the database refused it (reported).
    bool RunStatement(const QString& text, bool alone);
    void AddRowsMessage(int rows);
    bool ResultShown() const;
    void FormCloseQuery(TObject* sender, bool& canClose);

    std::unique_ptr<TMemIniFile> ConnIni;
    QString FConnectionIniFileName;
    QString FSQLScriptSeparator = QStringLiteral(";");
    QString FSQLScriptFileName;
    bool FBrowsing = false;
};

// Shows the console modally on the connection file and frees it after.
void ShowDbManager(const QString& connectionIniFileName, TFont* font, bool maximized,
                   const TFDConnectionLoginEvent& onLogin);
