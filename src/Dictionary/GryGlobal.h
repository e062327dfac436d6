#pragma once

#include "PzMultiLanguage.h"
#include "Set.h"

#include <QString>
#include <span>

class TStringList;

// Program-wide settings of the workbench, the per-dictionary settings file
// and the workbench's message catalogue. The settings are plain globals,
// read directly by the model, the database tools and the windows; they are
// filled by LoadDictionarySettings each time a dictionary folder is opened.
//
// The two language lists of the settings file (MULTILANGUAGE LANGUAGES and
// GUI_LANGUAGES) are the translation engine's DataLanguages and GUILanguages
// (PzMultiLanguage.h); the loader assigns them.

// ---------------------------------------------------------------------------
// Program globals

// Name of the user interface style; set by the appearance half of the unit.
extern QString AppStyleName;
// Large tool-bar icons; set by the appearance half of the unit.
extern bool LargeIcons;
// The program's version, from the build.
extern int AppVersionMajor;
extern int AppVersionMinor;
extern int AppVersionRelease;
extern int AppVersionBuild;
// "%d.%d.%d" of major, minor and release.
extern QString AppVersion;
// The application title, kept by the main window.
extern QString AppTitle;
// Folder of the open dictionary, with a trailing '/'; written by the
// workspace when a folder is opened.
extern QString DictionaryDir;

// Company name of the user's settings key.
inline constexpr const char* AppCompanyName = "Varunel";
// The program's key in the user's settings store: "\Software\Varunel\" and
// the program's file name.
QString AppRegistryKey();

// ---------------------------------------------------------------------------
// Per-dictionary settings file: "Tavorin.ini" in the dictionary folder, else
// "GryphelX.ini"; a missing file or key gives the default.

inline constexpr const char* DictionarySettingsFileName = "Tavorin.ini";
inline constexpr const char* OldDictionarySettingsFileName = "GryphelX.ini";

// [GRYPHELX]
extern QString DictionaryName;   // NAME, default DEFAULT_DICTIONARY_NAME
extern QString HelpFileName;     // HELPFILE, "ApplicationHelp.chm"
extern QString HelpDocName;      // HELPDOC, "ModelHelp.chm"
extern QString ReadOnlyModules;  // READONLYMODULES, "MFramework;MFrameworkSelect;MMultiLanguage"
extern bool StorageUpperCase;    // STORAGEUPPERCASE, True
extern bool UseBlobStorageNames; // USEBLOBSTORAGENAMES, False
extern QString ForeignKeyFormat; // FOREIGNKEYFORMAT, "%s_%s"
extern QString DetailForeignKeyFormat; // DETAILFOREIGNKEYFORMAT, FOREIGNKEYFORMAT
extern bool StorageWithUnderscores;    // STORAGEWITHUNDERSCORES, False
extern bool SpacedFieldDescription;    // SPACEDFIELDDESCRIPTION, False
extern bool FilteredByModule;          // FILTEREDBYMODULE, True
extern bool RecordTypeVisible;         // RECORDTYPEVISIBLE, False
extern QString DefaultClassOrder;      // DEFAULTCLASSORDER, "Id_Help"
// [PERSAOBJECT]
extern QString ChildPrefix;            // CHILDPREFIX, "CV"
extern bool StorageNameForBaseClasses; // StorageNameForBaseClasses, False
extern bool NeonSupport;               // NeonSupport, False
extern bool Support64Bit;              // Support64Bit, False
// [ZOPPO]
extern QString ZoppoHomeFolder; // HOMEFOLDER, empty; path macros expanded
// [DBCustomization]
extern bool AutoClassFields;              // AutoClassFields, False
extern bool AddTriggersForAutoContainers; // AddTriggersForAutoContainers, False
extern bool AddTriggersForAudit;          // AddTriggersForAudit, False
extern QString AuditCreationTimeStampField;
extern QString AuditCreationUserIdField;
extern QString AuditLastUpdateTimeStampField;
extern QString AuditLastUpdateUserIdField;
// [DBUpgrade]
extern bool PersaObjectSupport;   // PersaObjectSupport, True
extern bool DropCreateView;       // DropCreateView, True
extern bool DropCreateTriggers;   // DropCreateTriggers, True
extern bool DropCreateRelations;  // DropCreateRelations, False
extern bool DropCreateStoredProc; // DropCreateStoredProc, True
extern bool ExecScriptSQL;        // ExecScriptSQL, True
// [NEON]
extern QString NeonAttributeString;
extern QString NeonAttributeDate;
extern QString NeonAttributeNumber;
// [AzureAccount] SubscriptionKey: the key of the machine-translation
// service. It is read first from the user's settings store (key
// AppRegistryKey() + "\AzureAccount", value "SubscriptionKey"), and from the
// dictionary file only when the store holds none. It is a secret: it is
// never written by the program, nor shown, nor logged.
extern QString AzureSubscriptionKey;
// [DBSupport]
extern bool FirebirdSupport; // Firebird, True
extern bool MSSQLSupport;    // MSSQL, True
extern bool OracleSupport;   // Oracle, True
extern bool DB2Support;      // DB2, True
// [ClassImport]
extern QString ClassImportDictionaryPath;  // DictionaryPath, empty
extern QString ClassImportModuleName;      // ModuleName, "MDictionary"
extern QString ClassImportParentClassName; // ParentClassName, "TPzPersaObject"
extern QString ClassImportViewPrefix;      // ViewPrefix, empty
// [MODULES]: company code = caption, one line each.
extern TStringList* CompanyList;
// [MapTableToRecord]: physical table name = RecordType, one line each.
extern TStringList* TableRecordTypes;

// Reads the settings file of the folder `dir` (with trailing delimiter) into
// every variable above, and makes `dir` the folder of the "{Dictionary}"
// path macros.
void LoadDictionarySettings(const QString& dir);

// True when `moduleName` is one of the names listed in ReadOnlyModules
// (separated by ';' or ','; blanks around a name and case are ignored).
bool IsReadOnlyModule(const QString& moduleName);
// Raises EDatabaseError with MODULO_READONLY when the module is read-only.
void CheckModuleNotReadOnly(const QString& moduleName);

// The text of a template file: DictionaryDir + "Templates/" + fileName, else
// the program's folder + "../Templates/" + fileName. When neither exists:
// EInOutError FILE_NOT_FOUND naming the second path with `raiseIfMissing`,
// else empty text.
QString ReadTemplateFile(const QString& fileName, bool raiseIfMissing);
// The folder whose "../Templates/" ReadTemplateFile looks into: the program's
// own unless set here (an empty folder restores the program's).
void SetTemplatesProgramFolder(const QString& folder);

// The first character of `unitName`, ChildPrefix, then the rest
// (MOrders gives MCVOrders).
QString ChildUnitName(const QString& unitName);

// 0 STR_ARCHIVIO, 1 STR_TABELLA_IN_MEMORIA, 2 STR_TABELLA_DI_SISTEMA; else "".
QString TableKindName(int kind);
// 0 STR_MODULI, 1 STR_TABELLE, 2 STR_PROCEDURE, 3 STR_VISTE, 4 STR_SCRIPTS;
// else "".
QString SideBarCaption(int index);

// Description languages.
// True when GUILanguages, or else DataLanguages, begins with "ITA" (case
// ignored).
bool IsFirstDescriptionItalian();
// The second code of GUILanguages (characters 5 to 7) when it is longer
// than six characters; else "".
QString SecondDescriptionLanguageCode();
// The language of that code, index 0 when it is empty; another code than
// the six raises EMultiLanguageException.
TAppLanguage SecondDescriptionLanguage();

// True when GUI_LANGUAGES or LANGUAGES names more than one language.
bool IsMultiLanguageDictionary();

// The main window's working context; its ordinal is the side-bar index.
enum class TTavContext { cxModelli, cxTabelle, cxProcedure, cxViste, cxScripts };
TAVORIN_ENUM_NAMES(TTavContext, "cxModelli", "cxTabelle", "cxProcedure", "cxViste", "cxScripts");

// Unit start and end: the two lists of the settings file.
void StartGryGlobal();
void FinishGryGlobal();

// ---------------------------------------------------------------------------
// Messages of the unit "GryGlobal", each in the current user-interface
// language. Four identifiers begin with a blank (MODULO_READONLY,
// ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE, ERR_NOME_VISTA_ESISTENTE,
// ERR_NOME_SCRIPT_ESISTENTE); the translation files know them by it.
namespace GryGlobal {

inline constexpr const char* UnitName = "GryGlobal";

// One row of the catalogue, UTF-8.
struct TMessageEntry
{
    const char* Id;
    const char* Italian;
    const char* English;
};
// Every message, in catalogue order.
std::span<const TMessageEntry> MessageTable();

QString CONFERMA_OP();
QString CONFERMA_CANC();
QString MODULO_READONLY();
QString SCELTA_STAMPA();
QString STAMPA_RTF();
QString STR_SCHEMA();
QString STR_TABELLE();
QString STR_PROCEDURE();
QString STR_VISTE();
QString STR_SCRIPTS();
QString STR_MODULI();
QString GENERAZIONE_SORGENTI_PO();
QString GENERAZIONE_MODELS_ZOPPO();
QString MSG_PROGRESS_CREAZIONE();
QString MSG_PROGRESS_DETTAGLI();
QString GENERAZIONE_HELP_SCRIBBLE();
QString TRASFORMA_CONTENITORI_IN_VIRTUALI();
QString DIZIONARIO_VUOTO();
QString HELPUTENTE_VUOTO();
QString DEFAULT_DICTIONARY_NAME();
QString GENERATE_HELP_APP();
QString GENERATE_HELP_MODEL();
QString GENERATE_HELP_TITLE();
QString STR_PARAMETRO();
QString STR_VALORE();
QString VERIFICA_DATABASE();
QString CREAZIONE_DATABASE();
QString SVUOTAMENTO_DATABASE();
QString SVUOTAMENTO_TABELLA();
QString IMPORT_XML_INTO_DB();
QString EXPORT_DB_TO_XML();
QString ELIMINAZIONE_VISTE();
QString ELIMINAZIONE_SP();
QString ELIMINAZIONE_RELAZIONI();
QString ELIMINAZIONE_TRIGGERS();
QString CREAZIONE_VISTE();
QString CREAZIONE_RELAZIONI();
QString CREAZIONE_TRIGGERS();
QString CREAZIONE_SP();
QString IMPORTAZIONE_STRUTTURE_TABELLE();
QString ERR_IMPORT_STRUTTURE_TABELLE_FALLITA();
QString IMPORTAZIONE_CDS_OK();
QString ESPORTAZIONE_CDS_OK();
QString IMPORT_MODE_TITLE();
QString IMPORT_DATA_IF_EMPTY();
QString APPEND_DATA();
QString REPLACE_DATA();
QString ELMINAZIONE_TABELLA();
QString ELMINAZIONE_DATABASE();
QString AGG_DATE_ZERO_TO_NULL();
QString GET_DATA_FOR_READONLY_TABLES();
QString ERR_OP_INTERROTTA();
QString GENERAZIONE_SCRIPT_SQL();
QString STR_CODICE();
QString ERR_NOME_NON_VALIDO();
QString ERR_NOME_NON_T();
QString ERR_NOME_NON_DELPHI();
QString ERR_TABELLA_NOME_RISERVATO();
QString ERR_NOME_CAMPO_DIVERSO();
QString ERR_TIPO_CAMPO_DIVERSO();
QString ERR_INDEX_NON_UNIVOCO();
QString ERR_INDICE_NOME_TROPPO_LUNGO();
QString ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA();
QString ERR_TABELLA_NON_TROVATA();
QString ERR_DEC_CAMPO_MINORE_DI_ZERO();
QString ERR_GENERAZIONE_ATTRIBUTO_FALLITA();
QString ERR_TIPOLOGIA_CAMPO_NON_AMMESSA();
QString ERR_LEN_CAMPO_MINORE_DI_ZERO();
QString ERR_NOME_CAMPO_RIUTILIZZATO();
QString ERR_PREC_CAMPO_MINORE_DI_ZERO();
QString ERR_TIPO_CAMPO_NON_AMMESSO();
QString ERR_CAMPO_DELL_INDICE_NON_ESISTE();
QString ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY();
QString ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA();
QString ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE();
QString ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA();
QString ERR_NOME_TABELLA_ESISTENTE();
QString ERR_NOME_RELAZIONE_ESISTENTE();
QString ERR_NOME_TRIGGER_ESISTENTE();
QString ERR_NOME_STOREDPROC_ESISTENTE();
QString ERR_NOME_VISTA_ESISTENTE();
QString ERR_NOME_SCRIPT_ESISTENTE();
QString ERR_TABELLA_NON_ESISTE_IN_DB();
QString ERR_CAMPO_DEL_TRIGGER_NON_ESISTE();
QString ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE();
QString ERR_OPEN_DICTIONARY();
QString ERR_DELETE_INHERITED_FIELD();
QString CST_TITOLETTO_STRUTTURA();
QString CST_STRUTTURA_CAMPI();
QString CST_TAB_CACHE();
QString CST_TAB_MEMORIA();
QString CST_TITOLETTO_INDICI();
QString CST_STRUTT_INDICI_CAMPI();
QString CST_STRUTT_INDICI_DESC();
QString CST_TITOLETTO_RELAZIONI();
QString CST_STRUTT_REL_NOME();
QString CST_STRUTT_REL_TAB_CAMPI();
QString CST_TITOLETTO_TRIGGERS();
QString CST_TRIGGERS_NOME_DESC();
QString CST_TRIGGERS_TAB_CAMPI();
QString CST_TITOLETTO_TAB_MEMORIA();
QString CST_ULTIMA_VERSIONE();
QString CST_STORED_PROC();
QString CST_STORED_PROC_SQL();
QString CST_STORED_PROC_ORACLE();
QString CST_STORED_PROC_DB2();
QString CST_STORED_PROC_IB();
QString CST_NOTE();
QString CST_DEF_SCHEMA_DB();
QString CST_TITOLETTO_ARCHIVI();
QString CST_TABELLA_NOME_CLASSE_DES();
QString CST_TITOLETTO_TAB_MEM();
QString CST_TITOLETTO_TAB_SYS();
QString CST_TITOLETTO_STORED_PROC();
QString CST_STORED_PROC_DES();
QString CST_TITOLETTO_VISTE_LOGICHE();
QString CST_TITOLETTO_CAMPI_MULTILINGUA();
QString CST_VISTE_NOME_DESCRIZIONE();
QString CST_MULTILINGUA_TABELLA_CAMPI();
QString CST_GO();
QString CST_ELENCO_FUNZIONI();
QString CST_TITOLETTO_MENU();
QString CST_TITOLETTO_DATI();
QString CST_DETTAGLI();
QString CST_TAB_SISTEMA();
QString CST_TITOLO_CAMPO();
QString CST_FUNC_CAMPO();
QString CST_FUNC_OWNER();
QString CST_LUNGHEZZA_CAMPO();
QString CST_CAMPO_OBBLIGATORIO();
QString CST_CAMPO_TRADOTTO();
QString CST_VALORE_CAMPO_DEFAULT();
QString CST_VALORE_CAMPO_MINMAX();
QString MSG_ASSEGNA_HELP_ID();
QString MSG_CREA_HELP_TABELLA();
QString MSG_ELABORA_TABELLA();
QString MSG_ELABORA_CAMPO();
QString MSG_CREA_HELP_VOCE_MENU();
QString MSG_CREA_HELP_PROCEDURE();
QString MSG_CREA_HELP_VISTA();
QString MSG_CREA_HELP_MULTILINGUA();
QString STR_TRG_GENERICO();
QString STR_TRG_BIU_AUTOCLASSFIELD();
QString STR_TRG_BIU_SERVERSIDEAUDIT();
QString STR_TRG_AID_AUTOCONTAINERS();
QString STR_SCRIPT_BEFORECREATETABLE();
QString STR_SCRIPT_AFTERCREATETABLE();
QString STR_SCRIPT_BEFORECREATEDB();
QString STR_SCRIPT_AFTERCREATEDB();
QString ERR_MODULO_NON_TROVATO();
QString ERR_CLASSE_NON_TROVATA();
QString ERR_TABELLA_LOOKUP_REL_NON_ESISTE();
QString ERR_LAYOUT_OBJ_MAPPA_ERRATO();
QString ERR_LAYOUT_STD_ERRATO();
QString STR_OGGETTI();
QString DEL_MODULO();
QString IMPORTATE_CLASSI();
QString CONFERMA_CREAZIONE_REPOSITORY();
QString ERR_RIFERIMENTO_CONTENITORE();
QString STR_ARCHIVIO();
QString STR_TABELLA_IN_MEMORIA();
QString STR_TABELLA_DI_SISTEMA();
QString ERROR_FIELDDEF_NOT_ASSIGNED();
QString ERROR_RETRIEVING_FIELD_INFO();
QString ERR_REFERENCE_REQUIRED();

} // namespace GryGlobal
