/*
 * Supplies the texts shown to the user as functions without parameters, one per message, all
 * generated by a single macro. A call passes the unit name, the message's own identifier and the
 * Italian and English wordings to GetMsgMultiLanguage, and returns what that gives back. No text
 * is kept here between calls, so the lookup runs again each time a message is asked for. Marks
 * such as %s and %d are handed over unfilled: the code that asks for the message has to put the
 * values in, in the order in which the marks stand.
 */
#include "PzCommonMessages.h"

#include "PzMultiLanguage.h"

// Defines one whole function, which is why the entries below end without a semicolon. #Id turns
// the identifier into text, so PZ_MESSAGE(STR_YES, ...) yields a function STR_YES() that passes
// "STR_YES" as its key; renaming an entry therefore renames function and key together. Both
// wordings must be string literals, since QStringLiteral builds its data at compile time and takes
// no variable or function result. The backslash has to be the last character of a continued line,
// and a // comment on such a line would swallow the rest of the macro.
#define PZ_MESSAGE(Id, ItalianText, EnglishText)                                        \
    QString Id()                                                                       \
    {                                                                                  \
        return GetMsgMultiLanguage(UnitName(), QStringLiteral(#Id), QStringLiteral(ItalianText), \
                                   QStringLiteral(EnglishText));                       \
    }

namespace PzCommonMessages {

namespace {

// Must stand before the first PZ_MESSAGE entry, because the generated functions call it by its
// plain name and that name has to be declared by then. The unnamed namespace sits inside
// PzCommonMessages, so the call finds it without a qualifier, while another source file can have
// its own UnitName with a different result and no clash at link time. A macro entry placed outside
// this namespace would no longer find it.
QString UnitName()
{
    // First argument of the lookup for the whole table below, next to the message's identifier.
    // The text is written out by hand and does not follow the file or the namespace when either is
    // renamed; changing it changes what GetMsgMultiLanguage receives for all the messages at once.
    return QStringLiteral("PzCommonMessages");
}

} // namespace

// Italian comes first and English second; both are plain literals, so a swapped pair still
// compiles. Two entries with the same identifier do not, as they define the same function twice.
// The order of the marks is part of a message's contract: ERR_TESTO_OLTRE_DIMENSIONE takes the
// field name, the limit and the actual length, so Name, 10 and 12 give: The field "Name" takes at
// most 10 characters: the text has 12. EXT_FILES_FILTER needs two values, one for the description
// before the bar and one for the mask after it. Accented letters need the compiler to read the
// source in its real encoding.
PZ_MESSAGE(STR_YES, "Sì", "Yes")
PZ_MESSAGE(STR_NO, "No", "No")
PZ_MESSAGE(STR_OK, "OK", "OK")
PZ_MESSAGE(STR_CANCEL, "Annulla", "Cancel")
PZ_MESSAGE(STR_HELP, "Aiuto", "Help")
PZ_MESSAGE(STR_APPLY, "Applica", "Apply")
PZ_MESSAGE(STR_CLOSE, "Chiudi", "Close")
PZ_MESSAGE(STR_EXIT, "Esci", "Exit")
PZ_MESSAGE(STR_DIMENSION, "Dimensione", "Dimension")
PZ_MESSAGE(STR_INDEX, "Indice", "Index")
PZ_MESSAGE(ERR_PATH_NOT_FOUND, "Directory \"%s\" non trovata", "Path \"%s\" not found")
PZ_MESSAGE(STR_ASK_TO_OPEN_FILE, "Vuoi aprire il file \"%s\"?", "Do you want to open \"%s\" file?")
PZ_MESSAGE(STR_MULTILINGUA, "Multilingua", "Multilanguage")
PZ_MESSAGE(STR_ASK_TO_EMPTY_TRX,
           "Vuoi davvero svuotare le traduzioni di \"%s\"?",
           "Do you really want to empty translations of \"%s\"?")
PZ_MESSAGE(ERRORE_DEFINIZIONE_CAMPO,
           "Errore nella definizione dell'aspetto dei campi",
           "Error in layouts field definition")
PZ_MESSAGE(ERRORE_CONNESSIONE,
           "Errore di connessione al database.\r\nVerificare se si sta accedendo al database corretto, il nome dell'utente e la password fornita.\r\nTipo di errore: %s",
           "Database connection error.\r\nPlease check correct database, username and password used\r\nError type: %s")
PZ_MESSAGE(FILE_NON_COMPATIBILE,
           "File \"%s\" non è compatibile con l'operazione richiesta",
           "\"%s\" file is not compatible with the requested operation")
PZ_MESSAGE(ERRORE_NUM_CAMPI_DEFAULTRECORDS,
           "La riga n°%d di DefaultRecords di %s ha un numero di campi impostati errato",
           "The DefaultRecords row numbered %d of %s has a wrong number of fields")
PZ_MESSAGE(TIPO_CAMPO_NON_SUPPORTATO, "Tipo del campo %s non supportato", "Datatype not supported")
PZ_MESSAGE(STRINGA_X_NON_NEL_FORMATO_Y,
           "La stringa \"%s\" non è nel formato \"%s\"",
           "The string \"%s\" is not in the format \"%s\"")
PZ_MESSAGE(VALORE_CAMPO_ERRATO,
           "Valore \"%s\" del campo \"%s\" errato!",
           "Value \"%s\" of field \"%s\" is wrong!")
PZ_MESSAGE(ERR_TESTO_OLTRE_DIMENSIONE,
           "Il campo \"%s\" accetta al massimo %d caratteri: il testo ne ha %d",
           "The field \"%s\" takes at most %d characters: the text has %d")
PZ_MESSAGE(ERR_TOPIC, "Errore: Pagina di Help %d non trovata", "Error: help page %d not found")
PZ_MESSAGE(ERR_CREATE_TABLE,
           "Errore in creazione tabella %s: %s\r\nInstruzione SQL:\r\n%s",
           "Error in table \"%s\" creation: %s\r\nSQL statement:\r\n%s")
PZ_MESSAGE(ERR_COPY_DATA,
           "Errore in travaso dati da %s a %s: %s\r\nInstruzione SQL:\r\n%s",
           "Error copying data from %s to %s: %s\r\nSQL statement:\r\n%s")
PZ_MESSAGE(ERR_SWITCH_IDENTITY,
           "Errore in switch identity di %s: %s\r\nInstruzione SQL:\r\n%s",
           "Switch identity error of %s: %s\r\nSQL Statement:\r\n%s")
PZ_MESSAGE(ERR_DELETE_TABLE,
           "Errore in cancellazione tabella %s: %s\r\nInstruzione SQL:\r\n%s",
           "Error deleting table %s: %s\r\nSQL statement:\r\n%s")
PZ_MESSAGE(ERR_CREATE_INDEX,
           "Errore in creazione indice %s per la tabella %s: %s\r\nInstruzione SQL:\r\n%s",
           "Error creating index %s for table %s: %s\r\nSQL statement:\r\n%s")
PZ_MESSAGE(ERR_DELETE_INDEX,
           "Errore in cancellazione indice %s per la tabella %s: %s\r\nInstruzione SQL:\r\n%s",
           "Error deleting index %s for table %s: %s\r\nSQL statement:\r\n%s")
PZ_MESSAGE(ERR_SET_REF_INTEGRITY,
           "Errore \"%s\" in impostazione integrità referenziale %s: %s",
           "Error \"%s\" setting referential integrity %s: %s")
PZ_MESSAGE(ERR_DROP_SQL_REF_INTEGRITY,
           "Errore \"%s\" in cancellazione integrità referenziale %s: %s",
           "Error \"%s\" deleting referential integrity %s: %s")
PZ_MESSAGE(ERR_ADD_TRIGGER,
           "Errore \"%s\" in creazione trigger %s: %s",
           "Error \"%s\" creating trigger %s: %s")
PZ_MESSAGE(ERR_DROP_TRIGGER,
           "Errore \"%s\" in cancellazione trigger %s: %s",
           "Error \"%s\" deleting trigger %s: %s")
PZ_MESSAGE(ERR_ADD_STORED_PROC,
           "Errore \"%s\" in creazione stored-procedure %s: %s",
           "Error \"%s\" creating stored-procedure %s: %s")
PZ_MESSAGE(ERR_DROP_PROCEDURE,
           "Errore \"%s\" in cancellazione stored-procedure %s: %s",
           "Error \"%s\" deleting stored-procedure %s: %s")
PZ_MESSAGE(ERR_ADD_VIEW,
           "Errore \"%s\" in creazione vista logica: %s",
           "Error \"%s\" creating vista logica: %s")
PZ_MESSAGE(ERR_DROP_VIEW,
           "Errore \"%s\" in cancellazione vista logica %s: %s",
           "Error \"%s\" in cancellazione vista logica %s: %s")
PZ_MESSAGE(ERR_UPDATE,
           "Errore in fase di aggiornamento del database SQL:\r\n%s",
           "Error updating database SQL structure:\r\n%s")
PZ_MESSAGE(ERR_DELETE_FILE, "Impossibile cancellare il file \"%s\"", "Cannot delete file \"%s\"")
PZ_MESSAGE(ERR_COPY_FILE, "Impossibile copiare il file \"%s\" in \"%s\"", "Cannot copy file \"%s\" as \"%s\"")
PZ_MESSAGE(ERR_DRIVER_NOT_SUPPORTED, "Driver \"%s\" non supportato", "Driver \"%s\" not supported")
PZ_MESSAGE(ERR_EXEC_SCRIPT,
           "Errore \"%s\" durante l'esecuzione dello script \"%s\"",
           "Error \"%s\" during execution of script \"%s\"")
PZ_MESSAGE(ERR_DROP_DEFAULT_VALUE,
           "Errore \"%s\" in cancellazione valore di default: %s",
           "Error \"%s\" in deletion default value: %s")
PZ_MESSAGE(ERR_SET_DEFAULT_VALUE,
           "Errore \"%s\" in impostazione valore di default: %s",
           "Error \"%s\" in setting up default value: %s")
PZ_MESSAGE(ERR_DEFAULT_DICT_NOT_FOUND,
           "Dizionario Dati di default non assegnato",
           "Default Data Dictionary not assigned")
PZ_MESSAGE(ERR_NO_DATASET, "Dataset non specificato", "Dataset not specified")
PZ_MESSAGE(ERR_BREAK, "Operazione interrotta!", "Operation aborted")
PZ_MESSAGE(EXPORTING_DATA, "Esportazione dati...", "Exporting data...")
PZ_MESSAGE(IMPORTING_DATA, "Importazione file...", "Importing file...")
PZ_MESSAGE(PROPERTY_REQUIRED, "Proprietà \"%s\" obbligatoria!", "Property \"%s\" required")
PZ_MESSAGE(TEXT_FILTER, "File di testo (*.txt)|*.txt", "Text files (*.txt)|*.txt")
PZ_MESSAGE(XML_FILTER, "File XML (*.xml)|*.xml", "XML files (*.xml)|*.xml")
PZ_MESSAGE(RTF_FILTER, "File RTF (*.rtf)|*.rtf", "RTF files (*.rtf)|*.rtf")
PZ_MESSAGE(INI_FILTER, "File di configurazione (*.ini)|*.ini", "Configuration files (*.ini)|*.ini")
PZ_MESSAGE(EXT_FILES_FILTER, "File di tipo %s|*.%s", "%s file types|*.%s")
PZ_MESSAGE(ALL_FILES_FILTER, "Tutti i file|*.*", "All files|*.*")
PZ_MESSAGE(ALL_IMAGES_FILTER, "Tutte le immagini (%s)|%s", "All images files (%s)|%s")
PZ_MESSAGE(ALL_DOCS_FILTER, "Tutti i documenti (%s)|%s", "All documents (%s)|%s")
PZ_MESSAGE(DEFAULT_DIALOG_TITLE, "Seleziona il file da aprire", "Select the file to open")
PZ_MESSAGE(SLibXML2NotIncluded,
           "Il supporto a LIBXML2 non è stato incluso nell'applicazione.",
           "IBXML2 support is not included into the application")
PZ_MESSAGE(FILE_NEW, "Nuovo file", "New file")
PZ_MESSAGE(FILE_OPEN, "Apri file...", "Open file...")
PZ_MESSAGE(FILE_SAVE_AS, "Salva il file con nome...", "Save file as...")
PZ_MESSAGE(FILE_PRINT, "Stampa il file...", "Print file...")
PZ_MESSAGE(EDITOR_CUT, "Taglia", "Cut")
PZ_MESSAGE(EDITOR_COPY, "Copia", "Copy")
PZ_MESSAGE(EDITOR_PASTE, "Incolla", "Paste")
PZ_MESSAGE(EDITOR_UNDO, "Ripristina", "Undo")
PZ_MESSAGE(EDITOR_CHANGE_FONT, "Cambia font...", "Change font...")
PZ_MESSAGE(UNSUPPORTED_FILE, "Formato file non supportato", "Unsupported file format")
PZ_MESSAGE(LOAD_CAPTION, "Carica", "Load")
PZ_MESSAGE(SAVE_CAPTION, "Salva", "Save")
PZ_MESSAGE(SHOW_CAPTION, "Mostra", "View")
PZ_MESSAGE(DELETE_CAPTION, "Elimina", "Delete")
PZ_MESSAGE(LOAD_FROM_FILE, "Carica da un file...", "Load from file...")
PZ_MESSAGE(SAVE_TO_FILE, "Salva in un file...", "Save to file...")
PZ_MESSAGE(SHOW_CONTENT, "Mostra contenuto", "Show content")
PZ_MESSAGE(DELETE_CONTENT, "Cancella il contenuto", "Delete content")
PZ_MESSAGE(LOOKUP_CAPTION, "Ispeziona riferimento", "Lookup reference")
PZ_MESSAGE(CLEAR_CAPTION, "Svuota riferimento", "Clear reference")
PZ_MESSAGE(INPUT_VALUE_CAPTION, "Inserimento valore da aggiungere", "Input value to be added")
PZ_MESSAGE(ADD_ELEMENT, "Aggiungi un valore", "Add a value")
PZ_MESSAGE(REMOVE_ELEMENT, "Rimuovi il valore selezionato", "Remove selected value")
PZ_MESSAGE(DELETE_ALL, "Svuota la lista di valori", "Clear the list of values")
PZ_MESSAGE(OPEN_SELECTION, "Apri finestra di selezione", "Open selection form")
PZ_MESSAGE(ERR_VALUE_ALREADY_EXISTS,
           "Il valore \"%s\" esiste già nella lista",
           "Value \"%s\" already exists into list")

} // namespace PzCommonMessages
