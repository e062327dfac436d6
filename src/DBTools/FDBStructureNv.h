#pragma once

// The window from which the dictionary is applied to a SQL database: an
// alias of the dictionary folder's connection file, the update options, the
// database operations of the manager, table data to and from XML data
// packets, the structure import into the dictionary, and the log or the
// script of the last operation.

#include "fmTrxBase.h"

#include "PzDbLib.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class TAction;
class TActionList;
class TCheckBox;
class TDataSource;
class TdmCVDBManagerFireDAC;
class TGroupBox;
class TLabel;
class TListBox;
class TMemIniFile;
class TOpenDialog;
class TPageControl;
class TPanel;
class TPersaConnector;
class TPersaXMLConnector;
class TPzDataSetSearch;
class TPzXDbGrid;
class TPzXMLFilesAccessor;
class TPzXPopupMenu;
class TSaveDialog;
class TStringGrid;
class TSvgIconImageList;
class TTabSheet;
class TToolBar;

class TfmDBStructureNv : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmDBStructureNv(TComponent* owner);
    ~TfmDBStructureNv() override;

    void Loaded() override;

    TdmCVDBManagerFireDAC* Manager() const { return dmCVDbManager; }
    const QString& ActiveCompany() const { return FActiveCompany; }

    TPanel* paLeft;
    TListBox* lbAlias;
    TPageControl* pcDatabase;
    TTabSheet* tsRiepilogo;
    TStringGrid* sgRiepilogo;
    TTabSheet* tsStrutture;
    TPzXDbGrid* dgTabelle;
    TPageControl* pcStruttura;
    TTabSheet* tsColonne;
    TPzXDbGrid* dgColumns;
    TTabSheet* tsIndici;
    TPzXDbGrid* dgIndexes;
    TPzXDbGrid* dgIndexFields;
    TTabSheet* tsDati;
    TPzXDbGrid* dgElenco;
    TDataSource* dsTabelle;
    TDataSource* dsCampiTabella;
    TDataSource* dsIndiciTabella;
    TDataSource* dsIndiciTabellaCampi;
    TDataSource* dsDati;
    TGroupBox* gbOpzioni;
    TCheckBox* cbPO;
    TCheckBox* cbMultiLanguage;
    TCheckBox* cbBlobXml;
    TCheckBox* cbUpdateViews;
    TCheckBox* cbUpdateTriggers;
    TCheckBox* cbUpdateSP;
    TCheckBox* cbUpdateRelations;
    TCheckBox* cbExecuteScripts;
    TCheckBox* cbScript;
    TCheckBox* cbUseAlterTable;
    TCheckBox* cbUsaFiltroAttivo;
    TLabel* lbFiltroAttivo;
    TCheckBox* cbUsaFiltroModuli;
    TLabel* lbModulo;
    TToolBar* toStruttura;
    TPzXPopupMenu* pmActions;
    TPzXMLFilesAccessor* XMLDictionaryBrevane;
    TPersaXMLConnector* XMLDictionaryBrevaneConnector;
    TSaveDialog* sdExport;
    TOpenDialog* odImport;

    TActionList* alStruttura;
    // The icons this window's actions show, drawn from the shared artwork.
    TSvgIconImageList* ilStruttura = nullptr;
    TAction* DBConnections;
    TAction* OpenDB;
    TAction* CloseDB;
    TAction* WindowClose;
    TAction* acVerificaDB;
    TAction* acCreaDB;
    TAction* acEliminaViste;
    TAction* acCreaViste;
    TAction* acEliminaTriggers;
    TAction* acCreaTriggers;
    TAction* acEliminaRelazioni;
    TAction* acCreaRelazioni;
    TAction* acEliminaSP;
    TAction* acCreaSP;
    TAction* acDateZeroNull;
    TAction* acReadOnlyData;
    TAction* acSvuota;
    TAction* acCancella;
    TAction* acImportaXML;
    TAction* acEsportaXML;
    TAction* ImportaTabelle;
    TAction* acVisualizzaLog;
    TAction* acVisualizzaScript;
    TPzDataSetSearch* acRicerca;

    void FormShow(TObject* sender);
    void ReadConnections();
    void lbAliasClick(TObject* sender);
    void Connect();
    void Disconnect();
    void SetFilterBoxes();
    void ImportStructures();
    void ShowLog();
    void ShowScript();
    // The current table of the table list.
    QString CurrentTable() const;
    QString DataPumpFolder() const;
    // The class a catalog table becomes: "T" + the name when it holds lower
    // case letters, else "T" + its first letter and the rest in lower case.
    static QString ClassNameOfTable(const QString& tableName);

private:
    struct TOperation;
    void BuildComponents();
    void BuildActions();
    void SetupGrid(int kind);
    void BindSources(bool bind);
    bool OnStructurePage() const;
    // The common frame of an operation on the whole database.
    void RunOperation(const TOperation& operation);
    // The user's tables, indexes, views, triggers and procedures in the
    // connected database's catalog (none where it cannot be read).
    QList<int> CatalogCounts() const;
    bool StepHandler(const QString& text, int step);
    void ImportTable(const QString& tableName, int& lastTableNumber, TPersaConnector* external);
    void CheckClassImportSettings();
    bool AskImportMode(TPzAppendMode& mode);
    void EmptyCurrentTable();
    void DeleteCurrentTable();
    void ExportCurrentTable();
    void ImportCurrentTable();
    void FormKeyDown(TObject* sender, TWord& key, const TShiftState& shift);

    std::unique_ptr<TMemIniFile> ConnIni;
    TdmCVDBManagerFireDAC* dmCVDbManager = nullptr;
    QString FConnectionIniFileName = QStringLiteral("FDconnections.ini");
    QString FActiveCompany;
    bool FDataShown = false;
};

// Shows the window modally and frees it after. The showing takes the
// PersaObjects option from the settings, so only `multilanguage` lasts.
void ShowDBStructure(bool forPersaObjects, bool multilanguage);

// The main window reconnects the workspace after a structure import; it
// sets this when it is made (nothing is called without it).
void SetReconnectHandler(std::function<void()> handler);

// Unit start-up: the database manager the window creates.
void InitDBStructureUnit();

namespace FDBStructureNvMessages {
// A catalog table whose name cannot become a class, an Id and a file name.
QString ERR_NOME_TABELLA_NON_IMPORTABILE();
QString WARN_VISTA_NON_IMPORTATA();
QString ERR_IMPOSTAZIONE_IMPORTAZIONE();
QString WARN_TABELLA_CON_ARRAY();
QString WARN_DEFAULT_TESTO_NON_IMPORTATO();
// The summary's last line once the window is connected.
QString STR_CONNESSO();
// The line of a check that found nothing to report (the run's title).
QString STR_NESSUNA_DIFFERENZA();
// The log's first line of a run limited to one module.
QString STR_SOLO_MODULO();
// The create's last line: the objects the run added to the database.
QString STR_NUOVI_OGGETTI();
} // namespace FDBStructureNvMessages
