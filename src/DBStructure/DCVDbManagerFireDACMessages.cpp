/*
 * Supplies the texts that a database manager logs or raises while it checks, creates, empties,
 * copies and rebuilds tables, views, stored procedures, relations and triggers. Each public
 * function passes a key with an Italian and an English text to one local helper, which hands them
 * to GetMsgMultiLanguage and returns the result. Nothing is stored between calls. The returned
 * text still holds its %s and %d marks, and the caller fills them by position. Both languages of a
 * message therefore need the same marks in the same order, and changing them means changing the
 * callers too.
 */
#include "DCVDbManagerFireDACMessages.h"

#include "PzMultiLanguage.h"

namespace DCVDbManagerFireDACMessages {

namespace {

// Internal linkage keeps this helper private to the file, so messages are reached only through the
// named functions. The two text parameters have the same type, so the compiler will not notice if
// they are swapped: Italian comes first, English second.
QString msg(const QString& key, const QString& italian, const QString& english)
{
    // The first argument is the same for every message here, so the key alone tells one from
    // another. Reusing a key for a second text would make the two indistinguishable to the lookup.
    // The lookup runs again on each call; a caller that keeps the string keeps the text it was
    // given then.
    return GetMsgMultiLanguage(QStringLiteral("DCVDbManagerFireDAC"), key, italian, english);
}

} // namespace

// A bare word with no mark, colon or trailing space: whoever puts it before a message adds the
// separator.
QString ERROR_PREFIX()
{
    return msg(QStringLiteral("ERROR_PREFIX"), QStringLiteral("ERRORE"),
               QStringLiteral("ERROR"));
}

QString WARNING_PREFIX()
{
    return msg(QStringLiteral("WARNING_PREFIX"), QStringLiteral("ATTENZIONE"),
               QStringLiteral("ATTENTION"));
}

// The quotes around %s belong to the message, so the caller passes the bare table name. For
// CUSTOMERS the English text reads: Check table "CUSTOMERS" failed.
QString VERIFICA_TABELLA_FALLITA()
{
    return msg(QStringLiteral("VERIFICA_TABELLA_FALLITA"), QStringLiteral("Verifica della tabella \"%s\" fallita"),
               QStringLiteral("Check table \"%s\" failed"));
}

QString IMPORT_FILE_XML_FALLITO()
{
    return msg(QStringLiteral("IMPORT_FILE_XML_FALLITO"), QStringLiteral("Importazione XML nella tabella \"%s\" fallita"),
               QStringLiteral("Import XML into table \"%s\" failed"));
}

QString VERIFICA_CLASSE()
{
    // The mark stands for a class name here, not a table name as in VERIFICA_TABELLA_FALLITA. The
    // two can differ, since the manager's methods take className and physicalName separately.
    return msg(QStringLiteral("VERIFICA_CLASSE"), QStringLiteral("Verifica struttura campi della classe \"%s\""),
               QStringLiteral("Check structure fields of the class \"%s\""));
}

QString CREA_TABELLA()
{
    return msg(QStringLiteral("CREA_TABELLA"), QStringLiteral("Creazione/aggiornamento della tabella \"%s\" in corso..."),
               QStringLiteral("Creation / update of the table \"%s\" in process ..."));
}

// Relations are announced once per class, while the failure texts for relations name the single
// relation. Creation and deletion need different arguments from their failure messages.
QString CREA_RELAZIONI_CLASSE()
{
    return msg(QStringLiteral("CREA_RELAZIONI_CLASSE"), QStringLiteral("Creazione/aggiornamento delle relazioni per la classe \"%s\" in corso..."),
               QStringLiteral("Creation / update of the relations for the class \"%s\" in process ..."));
}

QString ELIMINA_RELAZIONI_CLASSE()
{
    return msg(QStringLiteral("ELIMINA_RELAZIONI_CLASSE"), QStringLiteral("Eliminazione delle relazioni per la classe \"%s\" in corso..."),
               QStringLiteral("Deletion of the relations for the class \"%s\" in process ..."));
}

// Speaks of emptying a table, whereas ELIMINA_TABELLA speaks of removing it; the two are not
// interchangeable in a log.
QString SVUOTA_TABELLA()
{
    return msg(QStringLiteral("SVUOTA_TABELLA"), QStringLiteral("Svuotamento della tabella \"%s\" in corso..."),
               QStringLiteral("Clearing the table \"%s\" in process ..."));
}

QString ESPORTA_TABELLA_XML()
{
    return msg(QStringLiteral("ESPORTA_TABELLA_XML"), QStringLiteral("Esportazione XML della tabella \"%s\" in corso..."),
               QStringLiteral("Export XML table \"%s\" in process ..."));
}

QString CREA_STRUTTURA_TABELLA()
{
    return msg(QStringLiteral("CREA_STRUTTURA_TABELLA"), QStringLiteral("Creo la struttura della tabella \"%s\""),
               QStringLiteral("Creating the structure of the table \"%s\""));
}

QString CREA_AGGIORNA_TABELLA_FALLITA()
{
    return msg(QStringLiteral("CREA_AGGIORNA_TABELLA_FALLITA"), QStringLiteral("Creazione/aggiornamento della tabella \"%s\" fallita"),
               QStringLiteral("Creation / update of table \"%s\" failed "));
}

QString ELIMINA_VISTA()
{
    return msg(QStringLiteral("ELIMINA_VISTA"), QStringLiteral("Eliminazione della vista logica \"%s\" in corso..."),
               QStringLiteral("Deletion of logic view \"%s\" in process ..."));
}

QString ELIMINA_SP()
{
    return msg(QStringLiteral("ELIMINA_SP"), QStringLiteral("Eliminazione della Stored Procedure \"%s\" in corso..."),
               QStringLiteral("Deleting the Stored Procedure \"%s\" in process ..."));
}

QString ELIMINA_TABELLA()
{
    return msg(QStringLiteral("ELIMINA_TABELLA"), QStringLiteral("Eliminazione della tabella \"%s\" in corso..."),
               QStringLiteral("Deletion of the table \"%s\" in process ..."));
}

QString CREA_VISTA()
{
    return msg(QStringLiteral("CREA_VISTA"), QStringLiteral("Creazione della vista logica \"%s\" in corso..."),
               QStringLiteral("Creating the logic view \"%s\" in process ..."));
}

QString CREA_SP()
{
    return msg(QStringLiteral("CREA_SP"), QStringLiteral("Creazione della stored procedure \"%s\" in corso..."),
               QStringLiteral("Create the stored procedure \"%s\" in process ... "));
}

// Takes the same single argument as the progress text ELIMINA_VISTA, so one view name serves both
// the announcement and the failure.
QString ELIMINAZIONE_VISTA_FALLITA()
{
    return msg(QStringLiteral("ELIMINAZIONE_VISTA_FALLITA"), QStringLiteral("Eliminazione della vista \"%s\" fallita"),
               QStringLiteral("Deletion of view \"%s\" failed"));
}

QString CREAZIONE_VISTA_FALLITA()
{
    return msg(QStringLiteral("CREAZIONE_VISTA_FALLITA"), QStringLiteral("Creazione della vista \"%s\" fallita"),
               QStringLiteral("Creating the view \"%s\" failed"));
}

QString ELIMINAZIONE_SP_FALLITA()
{
    return msg(QStringLiteral("ELIMINAZIONE_SP_FALLITA"), QStringLiteral("Eliminazione della stored procedure \"%s\" fallita"),
               QStringLiteral("Deletion of the stored procedure \"%s\" failed"));
}

QString CREAZIONE_SP_FALLITA()
{
    return msg(QStringLiteral("CREAZIONE_SP_FALLITA"), QStringLiteral("Creazione della stored procedure \"%s\" fallita"),
               QStringLiteral("Create the stored procedure \"%s\" failed"));
}

QString ELIMINAZIONE_RELAZIONE_FALLITA()
{
    return msg(QStringLiteral("ELIMINAZIONE_RELAZIONE_FALLITA"), QStringLiteral("Eliminazione della relazione \"%s\" fallita"),
               QStringLiteral("Deletion of the relation \"%s\" failed"));
}

QString CREA_RELAZIONE()
{
    return msg(QStringLiteral("CREA_RELAZIONE"), QStringLiteral("Creazione della relazione \"%s\" in corso..."),
               QStringLiteral("Creation of the report \"%s\" in progress..."));
}

QString CREAZIONE_RELAZIONE_FALLITA()
{
    return msg(QStringLiteral("CREAZIONE_RELAZIONE_FALLITA"), QStringLiteral("Creazione della relazione \"%s\" fallita"),
               QStringLiteral("Creation report \"%s\" failed "));
}

// The argument is the table whose triggers are being dropped. ELIMINAZIONE_TRIGGER_FALLITA takes
// the name of the trigger instead, and passing the same value to both would give a misleading log.
QString ELIMINA_TRIGGER()
{
    return msg(QStringLiteral("ELIMINA_TRIGGER"), QStringLiteral("Eliminazione dei trigger per la tabella \"%s\" in corso..."),
               QStringLiteral("Delete of trigger for the table \"%s\" in progress ..."));
}

QString ELIMINAZIONE_TRIGGER_FALLITA()
{
    return msg(QStringLiteral("ELIMINAZIONE_TRIGGER_FALLITA"), QStringLiteral("Eliminazione del trigger \"%s\" fallita"),
               QStringLiteral("Delete of trigger \"%s\" failed "));
}

// Follows the same split as deletion: the table name goes here, the trigger name goes to
// CREAZIONE_TRIGGER_FALLITA.
QString CREA_TRIGGER()
{
    return msg(QStringLiteral("CREA_TRIGGER"), QStringLiteral("Creazione dei trigger per la tabella \"%s\" in corso..."),
               QStringLiteral("Create the trigger for the table \"%s\" in progress ..."));
}

QString CREAZIONE_TRIGGER_FALLITA()
{
    return msg(QStringLiteral("CREAZIONE_TRIGGER_FALLITA"), QStringLiteral("Creazione del trigger \"%s\" fallita"),
               QStringLiteral("Creation the trigger \"%s\" failed "));
}

QString OPERAZIONE_VISTA_NON_CONSENTITA()
{
    return msg(QStringLiteral(" OPERAZIONE_VISTA_NON_CONSENTITA"), QStringLiteral("Errore: operazione non consentita sulla vista logica \"%s\""),
               QStringLiteral("Error: Operation not permitted on the logic view \"%s\""));
}

QString IMPORTAZIONE_CDS()
{
    // The mark moves from the end of the Italian text to the start of the English one. This is
    // harmless with a single argument; with several, a changed order would put values in the wrong
    // places.
    return msg(QStringLiteral("IMPORTAZIONE_CDS"), QStringLiteral("Importazione File \"%s\""),
               QStringLiteral("\"%s\" File Importation"));
}

// Has no marks, so it can be shown or raised as it stands.
QString DBVERSION_NOT_FOUND()
{
    return msg(QStringLiteral("DBVERSION_NOT_FOUND"), QStringLiteral("Versione database non trovata!"),
               QStringLiteral("Database version not found!"));
}

// Takes two strings, the alias first and the configuration file second. Both are %s, so a swap
// would go unnoticed and produce a wrong sentence.
QString ERROR_INI_PARAMS()
{
    return msg(QStringLiteral("ERROR_INI_PARAMS"), QStringLiteral("Alias %s non trovato nel file di Configuratione %s"),
               QStringLiteral("Alias %s not found in the configuration file %s"));
}

QString ERROR_IMPORT_TABLE()
{
    return msg(QStringLiteral("ERROR_IMPORT_TABLE"), QStringLiteral("Importazione tabella \"%s\" non disponibile"),
               QStringLiteral("Import Table \"%s\" not available "));
}

QString AGGIORNA_CAMPI_DATA_ZERO()
{
    return msg(QStringLiteral("AGGIORNA_CAMPI_DATA_ZERO"), QStringLiteral("Aggiorna campi data della classe \"%s\" che sono a zero con NULL"),
               QStringLiteral("Update the fields on the class \"%s\" that are at zero with NULL"));
}

QString AGGIORNA_DATI_SE_READONLY()
{
    // Only %s is replaced. The quoted word ReadOnly is fixed text and takes no argument. The
    // accented letter needs the source to be read in its real encoding, or the Italian text comes
    // out garbled.
    return msg(QStringLiteral("AGGIORNA_DATI_SE_READONLY"), QStringLiteral("Aggiorna dati della classe \"%s\" se è \"ReadOnly\""),
               QStringLiteral("Update data of class \"%s\" if it's \"Readonly\""));
}

QString EXEC_SCRIPT()
{
    // One text for every language.
    const QString text = QStringLiteral("Esecuzione dello script %s...");
    // The helper always wants two texts, so the same one is passed twice and the Italian wording
    // serves as the English one too.
    return msg(QStringLiteral("EXEC_SCRIPT"), text, text);
}

// The script comes first and the reason second. The line break before the second mark puts the
// reason on a line of its own, so the filled message spans at least two lines.
QString EXEC_SCRIPT_FALLITA_CON_MOTIVO()
{
    // One text for every language.
    const QString text = QStringLiteral("fallita l'esecuzione dello script %s per il seguente motivo:\r\n%s");
    return msg(QStringLiteral("EXEC_SCRIPT_FALLITA_CON_MOTIVO"), text, text);
}

// The first mark is the table, the second the error text.
QString COPIA_TABELLA_FALLITA()
{
    // One text for every language.
    const QString text = QStringLiteral("Impossibile aggiornare la tabella %s. Errore: %s");
    return msg(QStringLiteral("COPIA_TABELLA_FALLITA"), text, text);
}

QString ERR_EVOLVE_DEFINITIONS_MISSING()
{
    // Takes no arguments, so it cannot say which table or which side, source or destination,
    // lacked its definitions.
    return msg(QStringLiteral("ERR_EVOLVE_DEFINITIONS_MISSING"),
               QStringLiteral("Impossibile evolvere la definizione dei campi: mancano le definizioni di origine o di destinazione"),
               QStringLiteral("Unable to evolve field definition: source or destination definitions are missing"));
}

QString WARN_NO_STATEMENT_FOR_DIALECT()
{
    // The statement kind comes first, unquoted, then the object in quotes. With DROP VIEW and
    // V_SALES it reads: Statement DROP VIEW is not available for this database: "V_SALES" not
    // updated.
    return msg(QStringLiteral("WARN_NO_STATEMENT_FOR_DIALECT"),
               QStringLiteral("Istruzione %s non disponibile per questo database: \"%s\" non aggiornato"),
               QStringLiteral("Statement %s is not available for this database: \"%s\" not updated"));
}

QString WARN_LIMITE_DIZIONARIO()
{
    // Needs four strings: the two parts of the dotted column name, then the database's definition,
    // then the dictionary's. The adjacent literals are joined into one text at compile time, so
    // the blank ending the first piece is what separates the last mark from the bracket.
    return msg(QStringLiteral("WARN_LIMITE_DIZIONARIO"),
               QStringLiteral("Colonna %s.%s: il database la definisce %s, il dizionario la tiene come %s "
                              "(un limite del dizionario): nessuna istruzione la cambia"),
               QStringLiteral("Column %s.%s: the database defines it as %s, the dictionary holds it as %s "
                              "(a limit of the dictionary): no statement changes it"));
}

QString WARN_REQUIRED_OVER_NULLS()
{
    // The field comes before the table, and the count is an integer for %d. With NOTE, ORDERS and
    // 3 it reads: Field "NOTE" of table "ORDERS" is not made required: 3 records hold NULL.
    return msg(QStringLiteral("WARN_REQUIRED_OVER_NULLS"),
               QStringLiteral("Il campo \"%s\" della tabella \"%s\" non è reso obbligatorio: %d record hanno il valore NULL"),
               QStringLiteral("Field \"%s\" of table \"%s\" is not made required: %d records hold NULL"));
}

QString ERR_COPY_COUNT_DIFFERS()
{
    // Names and counts alternate: table, count, table, count. With A, 10, B and 8 it reads: Table
    // "A" holds 10 records, table "B" holds 8. Grouping the names first would put a string where a
    // number is expected.
    return msg(QStringLiteral("ERR_COPY_COUNT_DIFFERS"),
               QStringLiteral("La tabella \"%s\" ha %d record, la tabella \"%s\" ne ha %d"),
               QStringLiteral("Table \"%s\" holds %d records, table \"%s\" holds %d"));
}

QString ERR_REBUILD_RESTORED()
{
    // Names one table because its definition and records are back under that name;
    // ERR_REBUILD_NOT_RESTORED covers the other outcome.
    return msg(QStringLiteral("ERR_REBUILD_RESTORED"),
               QStringLiteral("La tabella \"%s\" è stata ripristinata con la definizione e i record precedenti"),
               QStringLiteral("Table \"%s\" was restored with its previous definition and records"));
}

QString ERR_REBUILD_NOT_RESTORED()
{
    // The second name matters most to the user, as it tells where the records can still be found.
    // The table that could not be restored comes first.
    return msg(QStringLiteral("ERR_REBUILD_NOT_RESTORED"),
               QStringLiteral("Ripristino della tabella \"%s\" fallito: i record sono nella tabella \"%s\""),
               QStringLiteral("Restoring table \"%s\" failed: its records are in table \"%s\""));
}

QString ERR_READONLY_VALUE_NOT_STORABLE()
{
    // The order is table, record number, field, unlike WARN_REQUIRED_OVER_NULLS, where the field
    // leads. The quoted bar is literal text and takes no argument.
    return msg(QStringLiteral("ERR_READONLY_VALUE_NOT_STORABLE"),
               QStringLiteral("Dati della tabella \"%s\" non copiati: il record %d ha nel campo \"%s\" un \"|\" o un a capo"),
               QStringLiteral("Data of table \"%s\" not copied: record %d holds a \"|\" or a line break in field \"%s\""));
}

QString ERR_NO_DICTIONARY_CONNECTOR()
{
    return msg(QStringLiteral("ERR_NO_DICTIONARY_CONNECTOR"),
               QStringLiteral("Il dizionario non è collegato al gestore del database"),
               QStringLiteral("The dictionary is not connected to the database manager"));
}

} // namespace DCVDbManagerFireDACMessages
