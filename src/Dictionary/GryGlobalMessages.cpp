/*
 * Holds the workbench's built-in message texts in Italian and English and hands each one out
 * through its own function. A single macro list is the only source: it is expanded three times,
 * into a constant table of rows, an enumeration of row positions and the bodies of the public
 * getters, so the three stay in step without hand-kept numbers. A getter passes its position to
 * one shared helper, which picks the row and gives the unit name, the identifier and both texts to
 * the translation engine. The raw table can also be read as a whole, bypassing translation.
 * Nothing here changes at run time.
 */
#include "GryGlobal.h"

#include "PzMultiLanguage.h"

#include <iterator>

namespace GryGlobal {

namespace {

// The catalogue: getter name, identifier, Italian text, English text.
// clang-format off
#define GRY_MESSAGES(X) \
    X(CONFERMA_OP, "CONFERMA_OP", \
      "Confermi operazione: %s?", \
      "Confirm operation: %s?") \
    X(CONFERMA_CANC, "CONFERMA_CANC", \
      "Confermi Cancellazione?", \
      "Confirm deletion? ") \
    X(MODULO_READONLY, " MODULO_READONLY", \
      "Operazione non consentita. Il modulo \"%s\" è marcato come ReadOnly. Impostare il parametro READONLYMODULES=Modulo1,Modulo2... del file .ini del dizionario", \
      "Operation not allowed. The module \"%s\" is marked as ReadOnly. Set the READONLYMODULES = Module1, Modulo2 ... file. ini Dictionary") \
    X(SCELTA_STAMPA, "SCELTA_STAMPA", \
      "Scelta tipo di stampa", \
      "Choose the type of print") \
    X(STAMPA_RTF, "STAMPA_RTF", \
      "Stampa in RTF", \
      "Print on RTF") \
    X(STR_SCHEMA, "STR_SCHEMA", \
      "Schema database", \
      "Database schema") \
    X(STR_TABELLE, "STR_TABELLE", \
      "Classi Tabelle", \
      "Classes Tables") \
    X(STR_PROCEDURE, "STR_PROCEDURE", \
      "Procedure SQL", \
      "SQL Procedures") \
    X(STR_VISTE, "STR_VISTE", \
      "Viste SQL", \
      "SQL views") \
    X(STR_SCRIPTS, "STR_SCRIPTS", \
      "Scripts SQL", \
      "SQL scripts") \
    X(STR_MODULI, "STR_MODULI", \
      "Moduli Units", \
      "Modules Units") \
    X(GENERAZIONE_SORGENTI_PO, "GENERAZIONE_SORGENTI_PO", \
      "Generazione sorgenti di PersaObjects", \
      "PersaObjects sources generation") \
    X(GENERAZIONE_MODELS_ZOPPO, "GENERAZIONE_MODELS_ZOPPO", \
      "Generazione models zoppo", \
      "Zoppo models generation") \
    X(MSG_PROGRESS_CREAZIONE, "MSG_PROGRESS_CREAZIONE", \
      "Creazione\\Aggiornamento model %s", \
      "Create\\Update model %s") \
    X(MSG_PROGRESS_DETTAGLI, "MSG_PROGRESS_DETTAGLI", \
      "Creazione\\Aggiornamento dettagli model %s", \
      "Create\\Update model details %s") \
    X(GENERAZIONE_HELP_SCRIBBLE, "GENERAZIONE_HELP_SCRIBBLE", \
      "Generazione documentazione di Help", \
      "Generating Documentation Help") \
    X(TRASFORMA_CONTENITORI_IN_VIRTUALI, "TRASFORMA_CONTENITORI_IN_VIRTUALI", \
      "Trasforma tutti gli attributi contenitori in virtuali (read-only)", \
      "Update all contrainer attributes to virtual (read-only)") \
    X(DIZIONARIO_VUOTO, "DIZIONARIO_VUOTO", \
      "HelpVuoto.md", \
      "EmptyHelp.md") \
    X(HELPUTENTE_VUOTO, "HELPUTENTE_VUOTO", \
      "FunzioniVuoto.md", \
      "FunctionsEmpty.md") \
    X(DEFAULT_DICTIONARY_NAME, "DEFAULT_DICTIONARY_NAME", \
      "Modello Dati", \
      "Data Model") \
    X(GENERATE_HELP_APP, "GENERATE_HELP_APP", \
      "Crea Help \"Guida Utente\" a partire dal file: %s", \
      "Create the Help \"User Guide\" from the file: %s") \
    X(GENERATE_HELP_MODEL, "GENERATE_HELP_MODEL", \
      "Crea Help \"Modello Dati\" a partire dal file: %s", \
      "Create the Help \"Data Model\" from the file: %s") \
    X(GENERATE_HELP_TITLE, "GENERATE_HELP_TITLE", \
      "Seleziona il tipo di Help da generare", \
      "Select Help type to generate") \
    X(STR_PARAMETRO, "STR_PARAMETRO", \
      "Parametro", \
      "Parameter") \
    X(STR_VALORE, "STR_VALORE", \
      "Valore", \
      "Value") \
    X(VERIFICA_DATABASE, "VERIFICA_DATABASE", \
      "Verifica database \"%s\"", \
      "Check the database \"%s\"") \
    X(CREAZIONE_DATABASE, "CREAZIONE_DATABASE", \
      "Creazione/aggiornamento database \"%s\"", \
      "Create / update database \"%s\"") \
    X(SVUOTAMENTO_DATABASE, "SVUOTAMENTO_DATABASE", \
      "Svuotamento database", \
      "Emptying database") \
    X(SVUOTAMENTO_TABELLA, "SVUOTAMENTO_TABELLA", \
      "Svuotamento tabella \"%s\"", \
      "Emptying table \"%s\"") \
    X(IMPORT_XML_INTO_DB, "IMPORT_XML_INTO_DB", \
      "Importazione file XML dalla cartella DataPump nel database \"%s\"", \
      "Import XML file from the folder DataPump in the database \"%s\"") \
    X(EXPORT_DB_TO_XML, "EXPORT_DB_TO_XML", \
      "Esportazione dell'intero database \"%s\" in files XML nella cartella DataPump", \
      "Export the database \"%s\" in XML files in the folder DataPump") \
    X(ELIMINAZIONE_VISTE, "ELIMINAZIONE_VISTE", \
      "Eliminazione viste logiche", \
      "Logic view deletion") \
    X(ELIMINAZIONE_SP, "ELIMINAZIONE_SP", \
      "Eliminazione stored procedures", \
      "Stored procedures deletion") \
    X(ELIMINAZIONE_RELAZIONI, "ELIMINAZIONE_RELAZIONI", \
      "Eliminazione relazioni (foreign keys)", \
      "Relation deletion (foreign keys)") \
    X(ELIMINAZIONE_TRIGGERS, "ELIMINAZIONE_TRIGGERS", \
      "Eliminazione Triggers", \
      "Triggers deletion") \
    X(CREAZIONE_VISTE, "CREAZIONE_VISTE", \
      "Creazione viste logiche", \
      "Logic view creation") \
    X(CREAZIONE_RELAZIONI, "CREAZIONE_RELAZIONI", \
      "Creazione relazioni (foreign keys)", \
      "Relation creation (foreign keys)") \
    X(CREAZIONE_TRIGGERS, "CREAZIONE_TRIGGERS", \
      "Creazione Triggers", \
      "Trigger creation") \
    X(CREAZIONE_SP, "CREAZIONE_SP", \
      "Creazione Stored Procedures", \
      "Stored Procedures creation") \
    X(IMPORTAZIONE_STRUTTURE_TABELLE, "IMPORTAZIONE_STRUTTURE_TABELLE", \
      "Importazione strutture tabelle", \
      "Importing tables structures") \
    X(ERR_IMPORT_STRUTTURE_TABELLE_FALLITA, "ERR_IMPORT_STRUTTURE_TABELLE_FALLITA", \
      "Errore in importazione struttura tabella \"%s\": %s", \
      "Error importing table structure of \"%s\": %s") \
    X(IMPORTAZIONE_CDS_OK, "IMPORTAZIONE_CDS_OK", \
      "Importazione File \"%s\" completata!", \
      "Import File \"%s\" complete!") \
    X(ESPORTAZIONE_CDS_OK, "ESPORTAZIONE_CDS_OK", \
      "Esportazione File \"%s\" completata!", \
      "Export File \"%s\" complete!") \
    X(IMPORT_MODE_TITLE, "IMPORT_MODE_TITLE", \
      "Modalità di importazione", \
      "Importation modality") \
    X(IMPORT_DATA_IF_EMPTY, "IMPORT_DATA_IF_EMPTY", \
      "Importa i dati se la destinazione è vuota", \
      "Import the data if the destination is empty") \
    X(APPEND_DATA, "APPEND_DATA", \
      "Aggiungi i dati a quelli già esistenti", \
      "Add data at the existing data") \
    X(REPLACE_DATA, "REPLACE_DATA", \
      "Sostituisci i dati a quelli esistenti", \
      "Replace data at the existing data") \
    X(ELMINAZIONE_TABELLA, "ELMINAZIONE_TABELLA", \
      "Eliminazione tabella \"%s\"", \
      "Table \"%s\" deletion ") \
    X(ELMINAZIONE_DATABASE, "ELMINAZIONE_DATABASE", \
      "Eliminazione di tutte le tabelle del database \"%s\"", \
      "Delete all tables in the database \"%s\"") \
    X(AGG_DATE_ZERO_TO_NULL, "AGG_DATE_ZERO_TO_NULL", \
      "Aggiornamento Date a Zero con Null del database \"%s\"", \
      "Update Date Zero with a Null in the database \"%s\"") \
    X(GET_DATA_FOR_READONLY_TABLES, "GET_DATA_FOR_READONLY_TABLES", \
      "Recupera i record delle tabelle \"ReadOnly\" dal database \"%s\"", \
      "Get data for \"Readonly\" tables from database \"%s\"") \
    X(ERR_OP_INTERROTTA, "ERR_OP_INTERROTTA", \
      "Operazione interrotta dall'utente", \
      "Operation aborted by the user") \
    X(GENERAZIONE_SCRIPT_SQL, "GENERAZIONE_SCRIPT_SQL", \
      "Script SQL generato", \
      "SQL script generated") \
    X(STR_CODICE, "STR_CODICE", \
      "Codice", \
      "Id") \
    X(ERR_NOME_NON_VALIDO, "ERR_NOME_NON_VALIDO", \
      "Il nome %s non è accettato, contiene caratteri non validi o spazi.", \
      "Name %s contains invalid characters or spaces.") \
    X(ERR_NOME_NON_T, "ERR_NOME_NON_T", \
      "Il nome della classe deve iniziare con una T maiuscola.", \
      "Class name must start with a capital T.") \
    X(ERR_NOME_NON_DELPHI, "ERR_NOME_NON_DELPHI", \
      "Il nome della classe deve essere un identificatore Object Pascal valido.", \
      "Class name must be a valid Object Pascal identifier.") \
    X(ERR_TABELLA_NOME_RISERVATO, "ERR_TABELLA_NOME_RISERVATO", \
      "Il nome della tabella %s è riservato.", \
      "Table name %s is reserved.") \
    X(ERR_NOME_CAMPO_DIVERSO, "ERR_NOME_CAMPO_DIVERSO", \
      "Tabella %s con nome campo %s invece di %s.", \
      "Field %s.%s should be called %s.") \
    X(ERR_TIPO_CAMPO_DIVERSO, "ERR_TIPO_CAMPO_DIVERSO", \
      "Tabella %s con campo %s di tipo %s invece di %s.", \
      "Field %s.%s has type %s instead of %s.") \
    X(ERR_INDEX_NON_UNIVOCO, "ERR_INDEX_NON_UNIVOCO", \
      "L'indice %s della tabella %s non è un indice univoco.", \
      "Index %s in table %s is not unique.") \
    X(ERR_INDICE_NOME_TROPPO_LUNGO, "ERR_INDICE_NOME_TROPPO_LUNGO", \
      "L'indice %s della tabella %s ha il nome maggiore di %d caratteri.", \
      "Index %s in table %s has a name longer than %d chars.") \
    X(ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA, "ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA", \
      "La definizione dell'indice %s della tabella %s è maggiore di %d caratteri.", \
      "Definition of index %s in table %s is longer %d chars.") \
    X(ERR_TABELLA_NON_TROVATA, "ERR_TABELLA_NON_TROVATA", \
      "Tabella %s non trovata in fase di generazione dell'help!", \
      "Table %s not found during help generation.") \
    X(ERR_DEC_CAMPO_MINORE_DI_ZERO, "ERR_DEC_CAMPO_MINORE_DI_ZERO", \
      "I decimali del campo non possono essere minori di zero.", \
      "Field cannot have less than 0 decimals.") \
    X(ERR_GENERAZIONE_ATTRIBUTO_FALLITA, "ERR_GENERAZIONE_ATTRIBUTO_FALLITA", \
      "Errore in generazione attributo \"%s\" della classe \"%s\":\r\n%s", \
      "Error generating attribute \"%s\" of class \"%s\":\r\n%s") \
    X(ERR_TIPOLOGIA_CAMPO_NON_AMMESSA, "ERR_TIPOLOGIA_CAMPO_NON_AMMESSA", \
      "La tipologia di campo %s non è ammessa.", \
      "Field type %s is not allowed.") \
    X(ERR_LEN_CAMPO_MINORE_DI_ZERO, "ERR_LEN_CAMPO_MINORE_DI_ZERO", \
      "La lunghezza del campo non può essere minore di zero.", \
      "Field length cannot be less than zero.") \
    X(ERR_NOME_CAMPO_RIUTILIZZATO, "ERR_NOME_CAMPO_RIUTILIZZATO", \
      "Il nome %s è già utilizzato da un altro campo della medesima tabella.", \
      "Duplicate field name %s in the same table.") \
    X(ERR_PREC_CAMPO_MINORE_DI_ZERO, "ERR_PREC_CAMPO_MINORE_DI_ZERO", \
      "La precisione del campo non può essere minore di zero.", \
      "Field precision must bre greater than or equal to zero.") \
    X(ERR_TIPO_CAMPO_NON_AMMESSO, "ERR_TIPO_CAMPO_NON_AMMESSO", \
      "Il tipo di campo %s non è ammesso.", \
      "Field type %s is not allowed.") \
    X(ERR_CAMPO_DELL_INDICE_NON_ESISTE, "ERR_CAMPO_DELL_INDICE_NON_ESISTE", \
      "Il campo %s dell'indice %s non esiste nella tabella %s", \
      "Field %s of index %s does not exist in table %s.") \
    X(ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY, "ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY", \
      "Non è possibile togliere l'attributo Unique ad una Primary Key.", \
      "Primary keys must have the Unique attribute.") \
    X(ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA, "ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA", \
      "La modalità di cancellazione della relazione non è accettata.", \
      "The relationship cannot be deleted in this way.") \
    X(ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE, " ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE", \
      "Il campo %s della relazione %s non esiste nella tabella %s", \
      "Field %s of relationship %s does not exist in table %s.") \
    X(ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA, "ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA", \
      "La modalità di aggiornamento della relazione non è accettata.", \
      "The relationship cannot be updated in this way.") \
    X(ERR_NOME_TABELLA_ESISTENTE, "ERR_NOME_TABELLA_ESISTENTE", \
      "Il nome %s è già utilizzato da un'altra tabella.", \
      "Name %s already used by another table.") \
    X(ERR_NOME_RELAZIONE_ESISTENTE, "ERR_NOME_RELAZIONE_ESISTENTE", \
      "Il nome %s è già utilizzato da una relazione.", \
      "Name %s already used by another relationship") \
    X(ERR_NOME_TRIGGER_ESISTENTE, "ERR_NOME_TRIGGER_ESISTENTE", \
      "Il nome %s è già utilizzato da un Trigger.", \
      "Name %s already used by another trigger.") \
    X(ERR_NOME_STOREDPROC_ESISTENTE, "ERR_NOME_STOREDPROC_ESISTENTE", \
      "Il nome %s è già utilizzato da una Stored Procedure.", \
      "Name %s already used by another stored procedure.") \
    X(ERR_NOME_VISTA_ESISTENTE, " ERR_NOME_VISTA_ESISTENTE", \
      "Il nome %s è già utilizzato da una vista logica.", \
      "Name %s is already used by another SQL view.") \
    X(ERR_NOME_SCRIPT_ESISTENTE, " ERR_NOME_SCRIPT_ESISTENTE", \
      "Il nome %s è già utilizzato da uno script SQL.", \
      "Name %s is already used by another SQL script.") \
    X(ERR_TABELLA_NON_ESISTE_IN_DB, "ERR_TABELLA_NON_ESISTE_IN_DB", \
      "La tabella %s non esiste nel database.", \
      "Table %s not found into database.") \
    X(ERR_CAMPO_DEL_TRIGGER_NON_ESISTE, "ERR_CAMPO_DEL_TRIGGER_NON_ESISTE", \
      "Il campo %s del trigger %s non esiste nella tabella %s", \
      "Field %s of trigger %s does not exist in table %s.") \
    X(ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE, "ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE", \
      "La tabella %s a cui il trigger %s fa riferimento non esiste nel Dizionario Dati.", \
      "Table %s referred by trigger %s not found in the dictionary.") \
    X(ERR_OPEN_DICTIONARY, "ERR_OPEN_DICTIONARY", \
      "Errore in apertura Dizionario dalla cartella %s: %s", \
      "Error opening dictionary from folder %s: %s") \
    X(ERR_DELETE_INHERITED_FIELD, "ERR_DELETE_INHERITED_FIELD", \
      "Impossibile cancellare un campo ereditato", \
      "Inherited fields cannot be deleted.") \
    X(CST_TITOLETTO_STRUTTURA, "CST_TITOLETTO_STRUTTURA", \
      "%s%s Struttura %s:", \
      "%s%s Structure %s:") \
    X(CST_STRUTTURA_CAMPI, "CST_STRUTTURA_CAMPI", \
      "%s Nome attributo %s Nome campo %s Tipo %s Rif. %s Dim. %s Vis. %s Dec. %s Obbl. %s Trad. %s Descrizione %s", \
      "%s Attribute Name %s Field name %s Type %s Ref. %s Size %s Vis. %s Dec. %s Req.  %s Tran. %s Description %s") \
    X(CST_TAB_CACHE, "CST_TAB_CACHE", \
      "%s%s Nota: La classe è embedded", \
      "%s%s Note: Class is an embedded class") \
    X(CST_TAB_MEMORIA, "CST_TAB_MEMORIA", \
      "%s%s Nota: La Classe è di sistema", \
      "%s%s Note: Class is a system class") \
    X(CST_TITOLETTO_INDICI, "CST_TITOLETTO_INDICI", \
      "%s%s Indici %s:", \
      "%s%s Indexes %s") \
    X(CST_STRUTT_INDICI_CAMPI, "CST_STRUTT_INDICI_CAMPI", \
      "%s%s Nome indice%sCampi", \
      "%s%s Index name%sFields") \
    X(CST_STRUTT_INDICI_DESC, "CST_STRUTT_INDICI_DESC", \
      "%s%s%sDescrizione breve", \
      "%s%s%sShort description") \
    X(CST_TITOLETTO_RELAZIONI, "CST_TITOLETTO_RELAZIONI", \
      "%s%s Relazioni con altre tabelle/archivi:", \
      "%s%s Relationships with other tables/archives:") \
    X(CST_STRUTT_REL_NOME, "CST_STRUTT_REL_NOME", \
      "%s%s Nome relazione%s Campi della relazione", \
      "%s%s Relation name%s Relation fields") \
    X(CST_STRUTT_REL_TAB_CAMPI, "CST_STRUTT_REL_TAB_CAMPI", \
      "%s%s Tabella relazionata%s Campi relazionati", \
      "%s%s Related table%s Related fields") \
    X(CST_TITOLETTO_TRIGGERS, "CST_TITOLETTO_TRIGGERS", \
      "%s%s Triggers: ", \
      "%s%s Triggers: ") \
    X(CST_TRIGGERS_NOME_DESC, "CST_TRIGGERS_NOME_DESC", \
      "%s%s Nome Trigger%s Descrizione", \
      "%s%s Trigger Name%s Description") \
    X(CST_TRIGGERS_TAB_CAMPI, "CST_TRIGGERS_TAB_CAMPI", \
      "%s%s Tabella Storicizzazione%s Campi Storicizzazione", \
      "%s%s Archive Table%s Archive fields") \
    X(CST_TITOLETTO_TAB_MEMORIA, "CST_TITOLETTO_TAB_MEMORIA", \
      "%s%s Valori predefiniti della Classe/Tabella", \
      "%s%s Predefined records of Class/Table") \
    X(CST_ULTIMA_VERSIONE, "CST_ULTIMA_VERSIONE", \
      "Data ultima revisione: %s", \
      "Last date revision %s") \
    X(CST_STORED_PROC, "CST_STORED_PROC", \
      "%s%s Stored Procedure %s", \
      "%s%s Stored Procedure %s") \
    X(CST_STORED_PROC_SQL, "CST_STORED_PROC_SQL", \
      "%s%s Stored Procedure MS-SQL: %s", \
      "%s%s MS-SQL Stored Procedure: %s") \
    X(CST_STORED_PROC_ORACLE, "CST_STORED_PROC_ORACLE", \
      "%s%s Stored Procedure ORACLE: %s", \
      "%s%s Oracle Stored Procedure: %s") \
    X(CST_STORED_PROC_DB2, "CST_STORED_PROC_DB2", \
      "%s%s Stored Procedure DB2: %s", \
      "%s%s DB2 Stored Procedure: %s") \
    X(CST_STORED_PROC_IB, "CST_STORED_PROC_IB", \
      "%s%s Stored Procedure Firebird: %s", \
      "%s%s Firebird Stored Procedure: %s") \
    X(CST_NOTE, "CST_NOTE", \
      "%s%s Descrizione estesa: ", \
      "%s%s Extended description: ") \
    X(CST_DEF_SCHEMA_DB, "CST_DEF_SCHEMA_DB", \
      "%s%s Definizione schema della base dati%s", \
      "%s%s Definition of the database schema%s") \
    X(CST_TITOLETTO_ARCHIVI, "CST_TITOLETTO_ARCHIVI", \
      "%s%s Elenco archivi/classi contenuti nella base dati:", \
      "%s%s List of archives list in the database") \
    X(CST_TABELLA_NOME_CLASSE_DES, "CST_TABELLA_NOME_CLASSE_DES", \
      "%s%s Nome classe%sNome tabella%sDescrizione", \
      "%s%s Class name%sTable name%sDescription") \
    X(CST_TITOLETTO_TAB_MEM, "CST_TITOLETTO_TAB_MEM", \
      "%s%s Classi embedded contenute nella base dati:", \
      "%s%s Embedded classes in the database") \
    X(CST_TITOLETTO_TAB_SYS, "CST_TITOLETTO_TAB_SYS", \
      "%s%s Classi di sistema:", \
      "%s%s System classes:") \
    X(CST_TITOLETTO_STORED_PROC, "CST_TITOLETTO_STORED_PROC", \
      "%s%s Elenco stored procedure contenute nella base dati:", \
      "%s%s List of stored procedures in the database") \
    X(CST_STORED_PROC_DES, "CST_STORED_PROC_DES", \
      "%s%s Nome Procedura%sDescrizione", \
      "%s%s Procedure name%sDescription") \
    X(CST_TITOLETTO_VISTE_LOGICHE, "CST_TITOLETTO_VISTE_LOGICHE", \
      "%s%s Elenco Viste logiche contenute nella base dati:", \
      "%s%s List of SQL views in the database:") \
    X(CST_TITOLETTO_CAMPI_MULTILINGUA, "CST_TITOLETTO_CAMPI_MULTILINGUA", \
      "%s%s Elenco campi multilingua contenuti nella base dati:", \
      "%s%s List of localized fields in the database:") \
    X(CST_VISTE_NOME_DESCRIZIONE, "CST_VISTE_NOME_DESCRIZIONE", \
      "%s%s Nome Vista%sDescrizione", \
      "%s%s SQL view name%sDescription") \
    X(CST_MULTILINGUA_TABELLA_CAMPI, "CST_MULTILINGUA_TABELLA_CAMPI", \
      "%s%s Nome tabella%sCampi multilingua", \
      "%s%s Table name%sLocalized fields") \
    X(CST_GO, "CST_GO", \
      " Vai ", \
      " Go") \
    X(CST_ELENCO_FUNZIONI, "CST_ELENCO_FUNZIONI", \
      "%s%s Elenco funzioni e procedure%s", \
      "%s%s List of functions and procedures%s") \
    X(CST_TITOLETTO_MENU, "CST_TITOLETTO_MENU", \
      "%s%s Elenco voci di menù contenute in \"%s\":", \
      "%s%s List of menu items in \"%s\":") \
    X(CST_TITOLETTO_DATI, "CST_TITOLETTO_DATI", \
      "%s%s Elenco campi in mappa:", \
      "%s%s List of form fields:") \
    X(CST_DETTAGLI, "CST_DETTAGLI", \
      "%s%s Elenco dettagli:", \
      "%s%s List of details:") \
    X(CST_TAB_SISTEMA, "CST_TAB_SISTEMA", \
      "%s%s Nota: I valori sono prefissati (non è possibile modificarli)", \
      "%s%s Note: Fixed values (cannot be changed)") \
    X(CST_TITOLO_CAMPO, "CST_TITOLO_CAMPO", \
      "%s%s", \
      "%s%s") \
    X(CST_FUNC_CAMPO, "CST_FUNC_CAMPO", \
      "%s%s E' il riferimento ad un altro elemento: %s", \
      "%s%s Is a reference to another element: %s") \
    X(CST_FUNC_OWNER, "CST_FUNC_OWNER", \
      "%s%s E' il proprietario di questo dettaglio: %s", \
      "%s%s Is the owner of this detail: %s") \
    X(CST_LUNGHEZZA_CAMPO, "CST_LUNGHEZZA_CAMPO", \
      "%s%s Può essere lungo al massimo %s caratteri.", \
      "%s%s May not be longer than %s characters") \
    X(CST_CAMPO_OBBLIGATORIO, "CST_CAMPO_OBBLIGATORIO", \
      "%s%s E' sempre obbligatorio.", \
      "%s%s Is always required") \
    X(CST_CAMPO_TRADOTTO, "CST_CAMPO_TRADOTTO", \
      "%s%s E' un campo multilingua.", \
      "%s%s Is a localized field") \
    X(CST_VALORE_CAMPO_DEFAULT, "CST_VALORE_CAMPO_DEFAULT", \
      "%s%s Il campo viene preimpostato con il valore \"%s\"", \
      "%s%s The field is preset with the value \"%s\"") \
    X(CST_VALORE_CAMPO_MINMAX, "CST_VALORE_CAMPO_MINMAX", \
      "%s%s Potete inserire valori compresi tra %s e %s", \
      "%s%s Allowed values between %s and %s") \
    X(MSG_ASSEGNA_HELP_ID, "MSG_ASSEGNA_HELP_ID", \
      "Riassegna ID Help degli elementi della tabella \"%s\"", \
      "reassign Help ID to table elements \"%s\"") \
    X(MSG_CREA_HELP_TABELLA, "MSG_CREA_HELP_TABELLA", \
      "Creazione Help della tabella \"%s\"", \
      "Creating Help for table \"%s\"") \
    X(MSG_ELABORA_TABELLA, "MSG_ELABORA_TABELLA", \
      "Aggiornamento della tabella \"%s\"", \
      "Update of table \"%s\"") \
    X(MSG_ELABORA_CAMPO, "MSG_ELABORA_CAMPO", \
      "Aggiornamento del campo \"%s\"", \
      "Update of field \"%s\"") \
    X(MSG_CREA_HELP_VOCE_MENU, "MSG_CREA_HELP_VOCE_MENU", \
      "Creazione Help della voce di menu \"%s\"", \
      "Creating Help for menu item \"%s\"") \
    X(MSG_CREA_HELP_PROCEDURE, "MSG_CREA_HELP_PROCEDURE", \
      "Creazione Help della procedura \"%s\"", \
      "Creating Help for procedure \"%s\"") \
    X(MSG_CREA_HELP_VISTA, "MSG_CREA_HELP_VISTA", \
      "Creazione Help della vista logica \"%s\"", \
      "Creating Help for SQL view \"%s\"") \
    X(MSG_CREA_HELP_MULTILINGUA, "MSG_CREA_HELP_MULTILINGUA", \
      "Creazione Help dei campi multilingua della tabella \"%s\"", \
      "Creating Help for localized fields of table \"%s\"") \
    X(STR_TRG_GENERICO, "STR_TRG_GENERICO", \
      "Generico", \
      "Generic") \
    X(STR_TRG_BIU_AUTOCLASSFIELD, "STR_TRG_BIU_AUTOCLASSFIELD", \
      "Aggiorna campi Class", \
      "AutoClass fields") \
    X(STR_TRG_BIU_SERVERSIDEAUDIT, "STR_TRG_BIU_SERVERSIDEAUDIT", \
      "Audit lato-server", \
      "ServerSide audit") \
    X(STR_TRG_AID_AUTOCONTAINERS, "STR_TRG_AID_AUTOCONTAINERS", \
      "Aggiorna master container", \
      "Master Containers update") \
    X(STR_SCRIPT_BEFORECREATETABLE, "STR_SCRIPT_BEFORECREATETABLE", \
      "Prima della creazione di una tabella", \
      "Before creation of table") \
    X(STR_SCRIPT_AFTERCREATETABLE, "STR_SCRIPT_AFTERCREATETABLE", \
      "Dopo la creazione di una tabella", \
      "After creation of table") \
    X(STR_SCRIPT_BEFORECREATEDB, "STR_SCRIPT_BEFORECREATEDB", \
      "Prima della creazione del database", \
      "Before creation of database") \
    X(STR_SCRIPT_AFTERCREATEDB, "STR_SCRIPT_AFTERCREATEDB", \
      "Dopo la creazione del database", \
      "After creation of database") \
    X(ERR_MODULO_NON_TROVATO, "ERR_MODULO_NON_TROVATO", \
      "Errore: il modulo \"%s\" non esiste tra i moduli disponibili in questo dizionario", \
      "Error: module \"%s\" doesn't exists in module list of this dictionary") \
    X(ERR_CLASSE_NON_TROVATA, "ERR_CLASSE_NON_TROVATA", \
      "Errore: la classe \"%s\" non esiste in questo dizionario", \
      "Error: class \"%s\" not found in this dictionary") \
    X(ERR_TABELLA_LOOKUP_REL_NON_ESISTE, "ERR_TABELLA_LOOKUP_REL_NON_ESISTE", \
      "La tabella %s a cui la relazione %s fa riferimento non esiste nel Repository.", \
      "Class %s referenced by the relation %s not found in this dictionary") \
    X(ERR_LAYOUT_OBJ_MAPPA_ERRATO, "ERR_LAYOUT_OBJ_MAPPA_ERRATO", \
      "L'oggetto del layout è errato (deve essere \"M\" o \"E\")", \
      "The subject of the layout is wrong (must be \"M\" or \"E\")") \
    X(ERR_LAYOUT_STD_ERRATO, "ERR_LAYOUT_STD_ERRATO", \
      "Il tipo di layout è errato", \
      "Layout type is wrong") \
    X(STR_OGGETTI, "STR_OGGETTI", \
      "Oggetti del modulo corrente", \
      "Objects of current module") \
    X(DEL_MODULO, "DEL_MODULO", \
      " del modulo/Unit %s", \
      " of module/Unit %s") \
    X(IMPORTATE_CLASSI, "IMPORTATE_CLASSI", \
      "Classi importate con successo: %s", \
      "Classes succesfully imported: %s") \
    X(CONFERMA_CREAZIONE_REPOSITORY, "CONFERMA_CREAZIONE_REPOSITORY", \
      "Confermi creazione nuovo repository nella cartella \"%s\"?", \
      "Confirm creation of new repository into folder \"%s\"?") \
    X(ERR_RIFERIMENTO_CONTENITORE, "ERR_RIFERIMENTO_CONTENITORE", \
      "Errore: Tabella \"%s\", campo \"%s\": riferimento al contenitore \"%s\" della classe \"%s\" errato", \
      "Error: Table \"%s\", field \"%s\": the reference to container \"%s\" of class \"%s\" is wrong") \
    X(STR_ARCHIVIO, "STR_ARCHIVIO", \
      "Classe/Tabella", \
      "Class/Table") \
    X(STR_TABELLA_IN_MEMORIA, "STR_TABELLA_IN_MEMORIA", \
      "Classe interna/Tabella", \
      "Embedded Class/Table") \
    X(STR_TABELLA_DI_SISTEMA, "STR_TABELLA_DI_SISTEMA", \
      "Tabella di Sistema", \
      "System table") \
    X(ERROR_FIELDDEF_NOT_ASSIGNED, "ERROR_FIELDDEF_NOT_ASSIGNED", \
      "Errore in creazione campo: FieldDef non è assegnato", \
      "Error building field definition string: FieldDef is not assigned") \
    X(ERROR_RETRIEVING_FIELD_INFO, "ERROR_RETRIEVING_FIELD_INFO", \
      "Impossibile recuperare le informazioni di definizione del campo %s.%s", \
      "Cannot retrieve definition informations for field %s.%s") \
    X(ERR_REFERENCE_REQUIRED, "ERR_REFERENCE_REQUIRED", \
      "Tabella/Classe di riferimento non specificata!", \
      "Class/Table reference not specified")
// clang-format on

#define GRY_TABLE_ROW(Name, Id, Italian, English) {Id, Italian, English},
// The row macro drops the Name argument and keeps the other three in the order of TMessageEntry's
// fields, which the brace initialisation depends on: swapping Italian and English in either place
// would still compile, since both are const char*. The first row becomes {"CONFERMA_OP", "Confermi
// operazione: %s?", "Confirm operation: %s?"}. The array length is deduced from the list, so a new
// entry needs no count. The accented letters must reach the compiled literals as UTF-8 bytes,
// because Message decodes them as such. Being constexpr, the table is ready before dynamic
// initialisation of other units begins.
constexpr TMessageEntry Table[] = {GRY_MESSAGES(GRY_TABLE_ROW)};
#undef GRY_TABLE_ROW

// Turns a getter name into an enumerator by pasting it behind ix, so CONFERMA_OP becomes
// ixCONFERMA_OP. The prefix is needed because an unscoped enumeration puts its names straight into
// the surrounding scope, where the header has already declared functions with the bare names;
// without it, a name such as CONFERMA_OP could mean either the position or the getter. Pasting
// works on Name, not on Id, because Id is a string literal and may begin with a blank, as in "
// MODULO_READONLY", so it could not form a C++ name. The comma at the end also separates the last
// entry from MessageCount.
#define GRY_INDEX(Name, Id, Italian, English) ix##Name,
// Positions start at 0 and follow the list: ixCONFERMA_OP is 0, ixCONFERMA_CANC is 1,
// ixMODULO_READONLY is 2. They match the rows of Table because both expansions walk the same list
// in the same order, so no enumerator may be given an explicit value. MessageCount comes last and
// so equals the number of messages; it is a count, not a message, and must not be used to index
// the table. Inserting an entry in the middle shifts all later positions, which does no harm to
// lookups, since the translation engine is given the identifier string and not the number.
enum TMessageIndex { GRY_MESSAGES(GRY_INDEX) MessageCount };
#undef GRY_INDEX

// Stops the build if the enumeration and the table ever differ in length, for instance after a row
// is added to Table by hand or an enumerator is given its own value. Without such a match, a
// position could select a neighbour's text or read beyond the array. The check compares lengths
// only: two rows swapped in one expansion would pass it, so the order still rests on both using
// GRY_MESSAGES. It does not cover the header either. A getter declared there without a list entry
// shows up as a link error once something calls it.
static_assert(MessageCount == std::size(Table));

// The one path from a position to a translated text, shared by all getters so that the unit name
// and the argument order are written once. The index must lie from 0 to MessageCount - 1, which
// holds for the ix names that the getters pass. Nothing is cached here: each call asks the
// translation engine again. Placeholders such as %s and %d come back unfilled, so both texts of an
// entry have to take the same arguments in the same order. ERR_TIPO_CAMPO_DIVERSO shows this:
// table, field, actual type and expected type fill four %s in Italian and the same four in
// English.
QString Message(TMessageIndex index)
{
    // The enumerator converts to an integer and serves directly as the array subscript, without a
    // range check, so passing MessageCount or a cast number would read past the last row. As an
    // example, ixMODULO_READONLY is 2 and selects the third row, whose Id is " MODULO_READONLY"
    // with its leading blank. The reference points into constant static storage, so the three
    // pointers in the row stay valid for as long as the program runs, and the conversions below
    // can read from them without copying the row first.
    const TMessageEntry& entry = Table[index];
    // All four arguments are QString, so the compiler would not notice two of them changing
    // places: the order is unit name, identifier, Italian, English. The unit name is plain ASCII,
    // for which Latin-1 decoding is exact. The texts need UTF-8 decoding because the Italian ones
    // hold accented letters: "è" is the two bytes C3 A8, which Latin-1 would turn into two wrong
    // characters. The identifier goes through exactly as stored. Trimming it would make "
    // ERR_NOME_VISTA_ESISTENTE" into a different string from the one the translation files use.
    return GetMsgMultiLanguage(QString::fromLatin1(UnitName), QString::fromUtf8(entry.Id),
                               QString::fromUtf8(entry.Italian), QString::fromUtf8(entry.English));
}

} // namespace

// Gives code outside this unit the raw catalogue, with both languages side by side, while the
// enumeration stays private. The result is a view, not a copy: it refers to the static table, so
// it may be kept for the whole run, and its const elements cannot be altered through it. The texts
// have not passed through the translation engine, so a reader who wants what the user sees must
// call the getter instead. The strings are zero-terminated UTF-8 and should be decoded that way.
// Element 0 is the CONFERMA_OP row, and element i is the one the getters reach with position i.
std::span<const TMessageEntry> MessageTable()
{
    // The span is built implicitly from the array and takes its length from the array type, so it
    // covers exactly MessageCount rows and grows with the list. There is no closing empty row to
    // look for; a loop has to stop at the span's size. The conversion needs Table to remain a real
    // array: if it were turned into a plain pointer, the length would be lost and this return
    // would no longer compile.
    return Table;
}

// Writes the body of one getter, for example QString CONFERMA_OP() { return
// Message(ixCONFERMA_OP); }. The same Name yields both the function and its position, so a getter
// cannot be paired with another entry's text by a typing slip. Id and the two texts are unused
// here, since Message takes them from the row. The definition ends with its closing brace, so the
// entries of the list can follow one another with no separator, unlike the table and enumeration
// expansions, which need commas.
#define GRY_GETTER(Name, Id, Italian, English) \
    QString Name() { return Message(ix##Name); }
// This expansion has to stand inside GryGlobal but after the unnamed namespace is closed. Placed
// within the unnamed one, it would define separate functions local to this unit, and the ones
// declared in the header would have no body. To add a message, add one entry to GRY_MESSAGES and
// one declaration to the header; an entry without a declaration still compiles but other units
// cannot call it. Changing an entry's Name affects the C++ callers, while changing its Id alters
// the key given to the translation engine. Some results are used as values, not sentences:
// DIZIONARIO_VUOTO holds "HelpVuoto.md" in Italian and "EmptyHelp.md" in English.
GRY_MESSAGES(GRY_GETTER)
#undef GRY_GETTER

} // namespace GryGlobal
