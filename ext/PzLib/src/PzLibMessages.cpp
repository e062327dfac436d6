/*
 * Supplies the user-visible texts of the library in Italian and English, one function per message.
 * A macro turns each table entry into a function that takes no arguments and hands the unit name,
 * the message identifier and both texts to GetMsgMultiLanguage, whose result it returns. The
 * lookup runs on each call and nothing is kept here, so no message function depends on another or
 * on a call order.
 */
#include "PzLibMessages.h"

#include "PzMultiLanguage.h"

// The identifier serves twice: as the function name and, through #Id, as the key text, so renaming
// an entry also changes the key passed to the lookup. For example, the entry STR_ORE defines
// QString STR_ORE(), which passes "PzLibMessages", "STR_ORE", "Ore" and "Hour". Both texts must be
// plain string literals, because QStringLiteral builds its data at compile time. The expansion is
// a whole function definition, so an entry takes no semicolon.
#define PZ_MESSAGE(Id, ItalianText, EnglishText)                                        \
    QString Id()                                                                       \
    {                                                                                  \
        return GetMsgMultiLanguage(UnitName(), QStringLiteral(#Id), QStringLiteral(ItalianText), \
                                   QStringLiteral(EnglishText));                       \
    }

namespace PzLibMessages {

namespace {

// The unnamed namespace keeps this helper local to this source file, so another source file can
// have its own UnitName without a clash at link time.
QString UnitName()
{
    // This text is written out separately from the namespace name, so renaming the namespace does
    // not change what the lookup receives.
    return QStringLiteral("PzLibMessages");
}

} // namespace

// The Italian text comes first, the English one second. Format patterns are returned unfilled, so
// both languages must keep the same placeholders in the same order: FILE_NOT_FOUND has one %s and
// STR_VERSION four %d in either text. THEME_PREVIEW_VALUES holds 15 items in both languages, each
// ended by \r\n and matching by position, so an item added to one text belongs in the other too.
// Accented letters stand directly in the literals, so the compiler has to read this source in the
// encoding it is saved in.
PZ_MESSAGE(NAVIGATOR_FIRST, "Primo", "First")
PZ_MESSAGE(NAVIGATOR_PREV, "Precedente", "Prior")
PZ_MESSAGE(NAVIGATOR_SUCC, "Successivo", "Next")
PZ_MESSAGE(NAVIGATOR_LAST, "Ultimo", "Last")
PZ_MESSAGE(NAVIGATOR_NEW, "Nuovo", "New")
PZ_MESSAGE(NAVIGATOR_DELETE, "Cancella", "Delete")
PZ_MESSAGE(NAVIGATOR_EDIT, "Modifica", "Edit")
PZ_MESSAGE(NAVIGATOR_POST, "Conferma", "Confirm")
PZ_MESSAGE(NAVIGATOR_CANCEL, "Abbandona", "Cancel")
PZ_MESSAGE(NAVIGATOR_REFRESH, "Aggiorna dati", "Refresh data")
PZ_MESSAGE(NAVIGATOR_FIRST_HINT, "Vai al primo record", "Go to first record")
PZ_MESSAGE(NAVIGATOR_PREV_HINT, "Vai al record precedente", "Go to prior record")
PZ_MESSAGE(NAVIGATOR_SUCC_HINT, "Vai al record successivo", "Go to next record")
PZ_MESSAGE(NAVIGATOR_LAST_HINT, "Vai all'ultimo record", "Go to last record")
PZ_MESSAGE(NAVIGATOR_NEW_HINT, "Nuovo record", "New record")
PZ_MESSAGE(NAVIGATOR_DELETE_HINT, "Cancella il record corrente", "Delete current record")
PZ_MESSAGE(NAVIGATOR_EDIT_HINT, "Modifica il record corrente", "Edit current record")
PZ_MESSAGE(NAVIGATOR_POST_HINT, "Conferma le modifiche effettuate", "Confirm edits")
PZ_MESSAGE(NAVIGATOR_CANCEL_HINT, "Abbandona le modifiche effettuate", "Cancel edits")
PZ_MESSAGE(NAVIGATOR_REFRESH_HINT, "Aggiorna i dati", "Refresh data")
PZ_MESSAGE(APPLY_UPDATES, "Memorizza", "Store")
PZ_MESSAGE(APPLY_UPDATES_HINT, "memorizza i dati", "Store data")
PZ_MESSAGE(CANCEL_UPDATES, "Ripristina", "Undo")
PZ_MESSAGE(CANCEL_UPDATES_HINT, "Ripristina i dati", "Undo changes")
PZ_MESSAGE(FILE_NOT_FOUND, "File \"%s\" non trovato", "File \"%s\" not found")
PZ_MESSAGE(SAVE_TO_FILE, "Salva...", "Save...")
PZ_MESSAGE(SAVE_TO_FILE_HINT, "Salva su file...", "Save to file...")
PZ_MESSAGE(ERR_SAVETOFILE_CDS,
           "Impossibile salvare i dati su file. Nome del file mancante",
           "Cannot save data to file. File name not specified")
PZ_MESSAGE(WARNING_CANCEL_UPDATES, "Confermi ripristino dati?", "Confirm rollback changes?")
PZ_MESSAGE(ERR_MAX_LENGTH,
           "La Proprietà MaxLength accetta solo valori positivi",
           "MaxLength property accepts only positive values")
PZ_MESSAGE(ERR_NUM_VALUES,
           "Impossibile impostare NumberValues senza elementi",
           "Cannot set NumberValues without elements")
PZ_MESSAGE(TIME_LABEL, "Ora:", "Time:")
PZ_MESSAGE(LAYOUT_CAMPI, "Modifica layout campi", "Change fields layout")
PZ_MESSAGE(IMAGE_NOT_FOUND, "?\"%s\"?", "?\"%s\"?")
PZ_MESSAGE(ERR_NO_CHANGE_DIR,
           "Attenzione: Non è possibile salvare i dati in una cartella differente",
           "Warning: is not possible to save data in a different folder")
PZ_MESSAGE(ERR_READONLY_FIELD,
           "Impossibile modificare un campo di sola lettura",
           "Cannot edit a read-only field")
PZ_MESSAGE(ERR_NO_EDITING_DATASET,
           "Impossibile editare il campo se non si è in fase di inserimento/modifica",
           "Cannot edit field if you aren't in edit state")
PZ_MESSAGE(STR_SEARCH, "Ricerca", "Search")
PZ_MESSAGE(STR_SEARCH_HINT, "Ricerca in tabella", "Search in table")
PZ_MESSAGE(STR_SEARCH_VALUE, "Valore da ricercare", "Search value")
PZ_MESSAGE(STR_SEARCH_KEYS, "Chiavi di ricerca", "Search keys")
PZ_MESSAGE(STR_SEARCH_OPTIONS, "Opzioni di ricerca", "Search options")
PZ_MESSAGE(STR_CASE_SENSITIVE, "Controlla maiuscole/minuscole", "Case sensitive")
PZ_MESSAGE(STR_EXACT_MATCH, "Valore esatto", "Exact match")
PZ_MESSAGE(STR_OPTIONS, "Opzioni", "Options")
PZ_MESSAGE(STR_SELECT, "Seleziona", "Select")
PZ_MESSAGE(STR_ABOUT, "Informazioni", "About")
PZ_MESSAGE(STR_VERSION, "Versione %d.%d (Build %d.%d)", "Version %d.%d (Build %d.%d)")
PZ_MESSAGE(STR_MEMORY_AVAIL, "Memoria disponibile:", "Memory available:")
PZ_MESSAGE(STR_ORE, "Ore", "Hour")
PZ_MESSAGE(STR_MINUTI, "Minuti", "Minutes")
PZ_MESSAGE(STR_SECONDI, "Secondi", "Seconds")
PZ_MESSAGE(STR_CAPTION_TEXT_EDITOR, "Editor di testo", "Text Editor")
PZ_MESSAGE(STR_CAPTION_RTF_EDITOR, "Editor di documento", "Document Editor")
PZ_MESSAGE(SELECT_THEME, "Seleziona il tema (chiaro o scuro)", "Select theme (light or dark)")
PZ_MESSAGE(THEME_SELECTED, "Nuovo tema selezionato: %s", "New selected theme: %s")
PZ_MESSAGE(THEME_PREVIEW_VALUES,
           "File\r\nModifica\r\nVisualizza\r\nAiuto\r\nEditor testo\r\nNormale\r\nSelezionato\r\nPremuto\r\nDisabilitato\r\nObbligatorio\r\nSola lettura\r\nSpunta\r\nPag. 1\r\nPag. 2\r\nPag. 3\r\n",
           "File\r\nEdit\r\nView\r\nHelp\r\nText editor\r\nNormal\r\nHot\r\nPressed\r\nDisabled\r\nRequired\r\nReadonly\r\nCheck\r\nPage 1\r\nPage 2\r\nPage 3\r\n")
PZ_MESSAGE(LIGHT_THEMES, "Temi chiari", "Light themes")
PZ_MESSAGE(DARK_THEMES, "Temi scuri", "Dark Themes")
PZ_MESSAGE(ERR_OP_INTERROTTA, "Operazione interrotta dall'utente", "Operation aborted by the user")
PZ_MESSAGE(STR_PREVIEW, "Anteprima", "Preview")

} // namespace PzLibMessages
