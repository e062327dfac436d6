/*
 * Compares message texts, fetched through getter functions, with expected texts kept outside the
 * code. Catalogue ties a unit name and an identifier to a getter, LoadFixture reads the Italian
 * and English texts from a tab-separated file, and FindEntry joins the two by name. A getter
 * answers in the language that is current when it is called, so a test sets the language first and
 * calls the getter afterwards. That language is shared state of the message engine, which is
 * started before a test body and ended after it. The later tests look at single properties such as
 * line ends, language names and placeholders.
 */
#include "Format.h"
#include "PzCommonMessages.h"
#include "PzLibMessages.h"
#include "PzMultiLanguage.h"
#include "PzMultiLanguageMessages.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// One row of the join between names and code. C++ cannot find a function from its name at run
// time, so the name is written out as text beside the function's address, and a row of the data
// file can then reach its getter.
struct CatalogueEntry
{
    // Together with Id this forms the key. Id alone is not enough, because SAVE_TO_FILE occurs in
    // both PzCommonMessages and PzLibMessages.
    const char* Unit;
    const char* Id;
    // A function pointer and not a stored QString: the text depends on the current language, so it
    // has to be fetched anew after a language change.
    QString (*Getter)();
};

// Must hold the same set of keys as the data file. A message added on one side alone breaks the
// size comparison in the first test, and a name spelled differently makes FindEntry return null
// there. The string and the function in a row are written separately and the compiler does not
// compare them, so keep them equal when copying a row: a wrong getter shows up just as a text
// mismatch. The order of rows has no effect, since the lookup goes by name.
const CatalogueEntry Catalogue[] = {
    {"PzMultiLanguageMessages", "STR_ITA", &PzMultiLanguageMessages::STR_ITA},
    {"PzMultiLanguageMessages", "STR_ENG", &PzMultiLanguageMessages::STR_ENG},
    {"PzMultiLanguageMessages", "STR_DEU", &PzMultiLanguageMessages::STR_DEU},
    {"PzMultiLanguageMessages", "STR_ESP", &PzMultiLanguageMessages::STR_ESP},
    {"PzMultiLanguageMessages", "STR_FRA", &PzMultiLanguageMessages::STR_FRA},
    {"PzMultiLanguageMessages", "STR_PTG", &PzMultiLanguageMessages::STR_PTG},
    {"PzMultiLanguageMessages", "ROOT_DIR_TITLE", &PzMultiLanguageMessages::ROOT_DIR_TITLE},
    {"PzMultiLanguageMessages", "RIAVVIA_APP", &PzMultiLanguageMessages::RIAVVIA_APP},
    {"PzCommonMessages", "STR_YES", &PzCommonMessages::STR_YES},
    {"PzCommonMessages", "STR_NO", &PzCommonMessages::STR_NO},
    {"PzCommonMessages", "STR_OK", &PzCommonMessages::STR_OK},
    {"PzCommonMessages", "STR_CANCEL", &PzCommonMessages::STR_CANCEL},
    {"PzCommonMessages", "STR_HELP", &PzCommonMessages::STR_HELP},
    {"PzCommonMessages", "STR_APPLY", &PzCommonMessages::STR_APPLY},
    {"PzCommonMessages", "STR_CLOSE", &PzCommonMessages::STR_CLOSE},
    {"PzCommonMessages", "STR_EXIT", &PzCommonMessages::STR_EXIT},
    {"PzCommonMessages", "STR_DIMENSION", &PzCommonMessages::STR_DIMENSION},
    {"PzCommonMessages", "STR_INDEX", &PzCommonMessages::STR_INDEX},
    {"PzCommonMessages", "ERR_PATH_NOT_FOUND", &PzCommonMessages::ERR_PATH_NOT_FOUND},
    {"PzCommonMessages", "STR_ASK_TO_OPEN_FILE", &PzCommonMessages::STR_ASK_TO_OPEN_FILE},
    {"PzCommonMessages", "STR_MULTILINGUA", &PzCommonMessages::STR_MULTILINGUA},
    {"PzCommonMessages", "STR_ASK_TO_EMPTY_TRX", &PzCommonMessages::STR_ASK_TO_EMPTY_TRX},
    {"PzCommonMessages", "ERRORE_DEFINIZIONE_CAMPO", &PzCommonMessages::ERRORE_DEFINIZIONE_CAMPO},
    {"PzCommonMessages", "ERRORE_CONNESSIONE", &PzCommonMessages::ERRORE_CONNESSIONE},
    {"PzCommonMessages", "FILE_NON_COMPATIBILE", &PzCommonMessages::FILE_NON_COMPATIBILE},
    {"PzCommonMessages", "ERRORE_NUM_CAMPI_DEFAULTRECORDS", &PzCommonMessages::ERRORE_NUM_CAMPI_DEFAULTRECORDS},
    {"PzCommonMessages", "TIPO_CAMPO_NON_SUPPORTATO", &PzCommonMessages::TIPO_CAMPO_NON_SUPPORTATO},
    {"PzCommonMessages", "STRINGA_X_NON_NEL_FORMATO_Y", &PzCommonMessages::STRINGA_X_NON_NEL_FORMATO_Y},
    {"PzCommonMessages", "VALORE_CAMPO_ERRATO", &PzCommonMessages::VALORE_CAMPO_ERRATO},
    {"PzCommonMessages", "ERR_TOPIC", &PzCommonMessages::ERR_TOPIC},
    {"PzCommonMessages", "ERR_CREATE_TABLE", &PzCommonMessages::ERR_CREATE_TABLE},
    {"PzCommonMessages", "ERR_COPY_DATA", &PzCommonMessages::ERR_COPY_DATA},
    {"PzCommonMessages", "ERR_SWITCH_IDENTITY", &PzCommonMessages::ERR_SWITCH_IDENTITY},
    {"PzCommonMessages", "ERR_DELETE_TABLE", &PzCommonMessages::ERR_DELETE_TABLE},
    {"PzCommonMessages", "ERR_CREATE_INDEX", &PzCommonMessages::ERR_CREATE_INDEX},
    {"PzCommonMessages", "ERR_DELETE_INDEX", &PzCommonMessages::ERR_DELETE_INDEX},
    {"PzCommonMessages", "ERR_SET_REF_INTEGRITY", &PzCommonMessages::ERR_SET_REF_INTEGRITY},
    {"PzCommonMessages", "ERR_DROP_SQL_REF_INTEGRITY", &PzCommonMessages::ERR_DROP_SQL_REF_INTEGRITY},
    {"PzCommonMessages", "ERR_ADD_TRIGGER", &PzCommonMessages::ERR_ADD_TRIGGER},
    {"PzCommonMessages", "ERR_DROP_TRIGGER", &PzCommonMessages::ERR_DROP_TRIGGER},
    {"PzCommonMessages", "ERR_ADD_STORED_PROC", &PzCommonMessages::ERR_ADD_STORED_PROC},
    {"PzCommonMessages", "ERR_DROP_PROCEDURE", &PzCommonMessages::ERR_DROP_PROCEDURE},
    {"PzCommonMessages", "ERR_ADD_VIEW", &PzCommonMessages::ERR_ADD_VIEW},
    {"PzCommonMessages", "ERR_DROP_VIEW", &PzCommonMessages::ERR_DROP_VIEW},
    {"PzCommonMessages", "ERR_UPDATE", &PzCommonMessages::ERR_UPDATE},
    {"PzCommonMessages", "ERR_DELETE_FILE", &PzCommonMessages::ERR_DELETE_FILE},
    {"PzCommonMessages", "ERR_COPY_FILE", &PzCommonMessages::ERR_COPY_FILE},
    {"PzCommonMessages", "ERR_DRIVER_NOT_SUPPORTED", &PzCommonMessages::ERR_DRIVER_NOT_SUPPORTED},
    {"PzCommonMessages", "ERR_EXEC_SCRIPT", &PzCommonMessages::ERR_EXEC_SCRIPT},
    {"PzCommonMessages", "ERR_DROP_DEFAULT_VALUE", &PzCommonMessages::ERR_DROP_DEFAULT_VALUE},
    {"PzCommonMessages", "ERR_SET_DEFAULT_VALUE", &PzCommonMessages::ERR_SET_DEFAULT_VALUE},
    {"PzCommonMessages", "ERR_DEFAULT_DICT_NOT_FOUND", &PzCommonMessages::ERR_DEFAULT_DICT_NOT_FOUND},
    {"PzCommonMessages", "ERR_NO_DATASET", &PzCommonMessages::ERR_NO_DATASET},
    {"PzCommonMessages", "ERR_BREAK", &PzCommonMessages::ERR_BREAK},
    {"PzCommonMessages", "EXPORTING_DATA", &PzCommonMessages::EXPORTING_DATA},
    {"PzCommonMessages", "IMPORTING_DATA", &PzCommonMessages::IMPORTING_DATA},
    {"PzCommonMessages", "PROPERTY_REQUIRED", &PzCommonMessages::PROPERTY_REQUIRED},
    {"PzCommonMessages", "TEXT_FILTER", &PzCommonMessages::TEXT_FILTER},
    {"PzCommonMessages", "XML_FILTER", &PzCommonMessages::XML_FILTER},
    {"PzCommonMessages", "RTF_FILTER", &PzCommonMessages::RTF_FILTER},
    {"PzCommonMessages", "INI_FILTER", &PzCommonMessages::INI_FILTER},
    {"PzCommonMessages", "EXT_FILES_FILTER", &PzCommonMessages::EXT_FILES_FILTER},
    {"PzCommonMessages", "ALL_FILES_FILTER", &PzCommonMessages::ALL_FILES_FILTER},
    {"PzCommonMessages", "ALL_IMAGES_FILTER", &PzCommonMessages::ALL_IMAGES_FILTER},
    {"PzCommonMessages", "ALL_DOCS_FILTER", &PzCommonMessages::ALL_DOCS_FILTER},
    {"PzCommonMessages", "DEFAULT_DIALOG_TITLE", &PzCommonMessages::DEFAULT_DIALOG_TITLE},
    {"PzCommonMessages", "SLibXML2NotIncluded", &PzCommonMessages::SLibXML2NotIncluded},
    {"PzCommonMessages", "FILE_NEW", &PzCommonMessages::FILE_NEW},
    {"PzCommonMessages", "FILE_OPEN", &PzCommonMessages::FILE_OPEN},
    {"PzCommonMessages", "FILE_SAVE_AS", &PzCommonMessages::FILE_SAVE_AS},
    {"PzCommonMessages", "FILE_PRINT", &PzCommonMessages::FILE_PRINT},
    {"PzCommonMessages", "EDITOR_CUT", &PzCommonMessages::EDITOR_CUT},
    {"PzCommonMessages", "EDITOR_COPY", &PzCommonMessages::EDITOR_COPY},
    {"PzCommonMessages", "EDITOR_PASTE", &PzCommonMessages::EDITOR_PASTE},
    {"PzCommonMessages", "EDITOR_UNDO", &PzCommonMessages::EDITOR_UNDO},
    {"PzCommonMessages", "EDITOR_CHANGE_FONT", &PzCommonMessages::EDITOR_CHANGE_FONT},
    {"PzCommonMessages", "UNSUPPORTED_FILE", &PzCommonMessages::UNSUPPORTED_FILE},
    {"PzCommonMessages", "LOAD_CAPTION", &PzCommonMessages::LOAD_CAPTION},
    {"PzCommonMessages", "SAVE_CAPTION", &PzCommonMessages::SAVE_CAPTION},
    {"PzCommonMessages", "SHOW_CAPTION", &PzCommonMessages::SHOW_CAPTION},
    {"PzCommonMessages", "DELETE_CAPTION", &PzCommonMessages::DELETE_CAPTION},
    {"PzCommonMessages", "LOAD_FROM_FILE", &PzCommonMessages::LOAD_FROM_FILE},
    {"PzCommonMessages", "SAVE_TO_FILE", &PzCommonMessages::SAVE_TO_FILE},
    {"PzCommonMessages", "SHOW_CONTENT", &PzCommonMessages::SHOW_CONTENT},
    {"PzCommonMessages", "DELETE_CONTENT", &PzCommonMessages::DELETE_CONTENT},
    {"PzCommonMessages", "LOOKUP_CAPTION", &PzCommonMessages::LOOKUP_CAPTION},
    {"PzCommonMessages", "CLEAR_CAPTION", &PzCommonMessages::CLEAR_CAPTION},
    {"PzCommonMessages", "INPUT_VALUE_CAPTION", &PzCommonMessages::INPUT_VALUE_CAPTION},
    {"PzCommonMessages", "ADD_ELEMENT", &PzCommonMessages::ADD_ELEMENT},
    {"PzCommonMessages", "REMOVE_ELEMENT", &PzCommonMessages::REMOVE_ELEMENT},
    {"PzCommonMessages", "DELETE_ALL", &PzCommonMessages::DELETE_ALL},
    {"PzCommonMessages", "OPEN_SELECTION", &PzCommonMessages::OPEN_SELECTION},
    {"PzCommonMessages", "ERR_VALUE_ALREADY_EXISTS", &PzCommonMessages::ERR_VALUE_ALREADY_EXISTS},
    {"PzLibMessages", "NAVIGATOR_FIRST", &PzLibMessages::NAVIGATOR_FIRST},
    {"PzLibMessages", "NAVIGATOR_PREV", &PzLibMessages::NAVIGATOR_PREV},
    {"PzLibMessages", "NAVIGATOR_SUCC", &PzLibMessages::NAVIGATOR_SUCC},
    {"PzLibMessages", "NAVIGATOR_LAST", &PzLibMessages::NAVIGATOR_LAST},
    {"PzLibMessages", "NAVIGATOR_NEW", &PzLibMessages::NAVIGATOR_NEW},
    {"PzLibMessages", "NAVIGATOR_DELETE", &PzLibMessages::NAVIGATOR_DELETE},
    {"PzLibMessages", "NAVIGATOR_EDIT", &PzLibMessages::NAVIGATOR_EDIT},
    {"PzLibMessages", "NAVIGATOR_POST", &PzLibMessages::NAVIGATOR_POST},
    {"PzLibMessages", "NAVIGATOR_CANCEL", &PzLibMessages::NAVIGATOR_CANCEL},
    {"PzLibMessages", "NAVIGATOR_REFRESH", &PzLibMessages::NAVIGATOR_REFRESH},
    {"PzLibMessages", "NAVIGATOR_FIRST_HINT", &PzLibMessages::NAVIGATOR_FIRST_HINT},
    {"PzLibMessages", "NAVIGATOR_PREV_HINT", &PzLibMessages::NAVIGATOR_PREV_HINT},
    {"PzLibMessages", "NAVIGATOR_SUCC_HINT", &PzLibMessages::NAVIGATOR_SUCC_HINT},
    {"PzLibMessages", "NAVIGATOR_LAST_HINT", &PzLibMessages::NAVIGATOR_LAST_HINT},
    {"PzLibMessages", "NAVIGATOR_NEW_HINT", &PzLibMessages::NAVIGATOR_NEW_HINT},
    {"PzLibMessages", "NAVIGATOR_DELETE_HINT", &PzLibMessages::NAVIGATOR_DELETE_HINT},
    {"PzLibMessages", "NAVIGATOR_EDIT_HINT", &PzLibMessages::NAVIGATOR_EDIT_HINT},
    {"PzLibMessages", "NAVIGATOR_POST_HINT", &PzLibMessages::NAVIGATOR_POST_HINT},
    {"PzLibMessages", "NAVIGATOR_CANCEL_HINT", &PzLibMessages::NAVIGATOR_CANCEL_HINT},
    {"PzLibMessages", "NAVIGATOR_REFRESH_HINT", &PzLibMessages::NAVIGATOR_REFRESH_HINT},
    {"PzLibMessages", "APPLY_UPDATES", &PzLibMessages::APPLY_UPDATES},
    {"PzLibMessages", "APPLY_UPDATES_HINT", &PzLibMessages::APPLY_UPDATES_HINT},
    {"PzLibMessages", "CANCEL_UPDATES", &PzLibMessages::CANCEL_UPDATES},
    {"PzLibMessages", "CANCEL_UPDATES_HINT", &PzLibMessages::CANCEL_UPDATES_HINT},
    {"PzLibMessages", "FILE_NOT_FOUND", &PzLibMessages::FILE_NOT_FOUND},
    {"PzLibMessages", "SAVE_TO_FILE", &PzLibMessages::SAVE_TO_FILE},
    {"PzLibMessages", "SAVE_TO_FILE_HINT", &PzLibMessages::SAVE_TO_FILE_HINT},
    {"PzLibMessages", "ERR_SAVETOFILE_CDS", &PzLibMessages::ERR_SAVETOFILE_CDS},
    {"PzLibMessages", "WARNING_CANCEL_UPDATES", &PzLibMessages::WARNING_CANCEL_UPDATES},
    {"PzLibMessages", "ERR_MAX_LENGTH", &PzLibMessages::ERR_MAX_LENGTH},
    {"PzLibMessages", "ERR_NUM_VALUES", &PzLibMessages::ERR_NUM_VALUES},
    {"PzLibMessages", "TIME_LABEL", &PzLibMessages::TIME_LABEL},
    {"PzLibMessages", "LAYOUT_CAMPI", &PzLibMessages::LAYOUT_CAMPI},
    {"PzLibMessages", "IMAGE_NOT_FOUND", &PzLibMessages::IMAGE_NOT_FOUND},
    {"PzLibMessages", "ERR_NO_CHANGE_DIR", &PzLibMessages::ERR_NO_CHANGE_DIR},
    {"PzLibMessages", "ERR_READONLY_FIELD", &PzLibMessages::ERR_READONLY_FIELD},
    {"PzLibMessages", "ERR_NO_EDITING_DATASET", &PzLibMessages::ERR_NO_EDITING_DATASET},
    {"PzLibMessages", "STR_SEARCH", &PzLibMessages::STR_SEARCH},
    {"PzLibMessages", "STR_SEARCH_HINT", &PzLibMessages::STR_SEARCH_HINT},
    {"PzLibMessages", "STR_SEARCH_VALUE", &PzLibMessages::STR_SEARCH_VALUE},
    {"PzLibMessages", "STR_SEARCH_KEYS", &PzLibMessages::STR_SEARCH_KEYS},
    {"PzLibMessages", "STR_SEARCH_OPTIONS", &PzLibMessages::STR_SEARCH_OPTIONS},
    {"PzLibMessages", "STR_CASE_SENSITIVE", &PzLibMessages::STR_CASE_SENSITIVE},
    {"PzLibMessages", "STR_EXACT_MATCH", &PzLibMessages::STR_EXACT_MATCH},
    {"PzLibMessages", "STR_OPTIONS", &PzLibMessages::STR_OPTIONS},
    {"PzLibMessages", "STR_SELECT", &PzLibMessages::STR_SELECT},
    {"PzLibMessages", "STR_ABOUT", &PzLibMessages::STR_ABOUT},
    {"PzLibMessages", "STR_VERSION", &PzLibMessages::STR_VERSION},
    {"PzLibMessages", "STR_MEMORY_AVAIL", &PzLibMessages::STR_MEMORY_AVAIL},
    {"PzLibMessages", "STR_ORE", &PzLibMessages::STR_ORE},
    {"PzLibMessages", "STR_MINUTI", &PzLibMessages::STR_MINUTI},
    {"PzLibMessages", "STR_SECONDI", &PzLibMessages::STR_SECONDI},
    {"PzLibMessages", "STR_CAPTION_TEXT_EDITOR", &PzLibMessages::STR_CAPTION_TEXT_EDITOR},
    {"PzLibMessages", "STR_CAPTION_RTF_EDITOR", &PzLibMessages::STR_CAPTION_RTF_EDITOR},
    {"PzLibMessages", "SELECT_THEME", &PzLibMessages::SELECT_THEME},
    {"PzLibMessages", "THEME_SELECTED", &PzLibMessages::THEME_SELECTED},
    {"PzLibMessages", "THEME_PREVIEW_VALUES", &PzLibMessages::THEME_PREVIEW_VALUES},
    {"PzLibMessages", "LIGHT_THEMES", &PzLibMessages::LIGHT_THEMES},
    {"PzLibMessages", "DARK_THEMES", &PzLibMessages::DARK_THEMES},
    {"PzLibMessages", "ERR_OP_INTERROTTA", &PzLibMessages::ERR_OP_INTERROTTA},
    {"PzLibMessages", "STR_PREVIEW", &PzLibMessages::STR_PREVIEW},
};

// A line of the data file after splitting and unescaping. Unlike CatalogueEntry it owns its
// strings, so it stays valid after the file contents it was cut from are gone.
struct FixtureRow
{
    QString Unit, Id, Italian, English;
};

// The data file holds one message per line, so a line break inside a message is written as the
// four characters backslash, r, backslash, n. This turns them into the two characters CR and LF:
// "a\r\nb" spelled with seven characters comes back with four. A lone \n or \r escape is left as
// it stands. The parameter is taken by value because replace() edits the string in place.
QString Unescape(QString text)
{
    return text.replace(QStringLiteral("\\r\\n"), QStringLiteral("\r\n"));
}

// Gives the rows in file order. Problems are reported as test failures but do not stop the
// reading, so the caller has to check the number of rows before relying on the result.
QList<FixtureRow> LoadFixture()
{
    QFile file(TestDataDir() + QStringLiteral("/pzlib/MessageCatalogues.tsv"));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and compiles only
    // in a void function. If the file does not open, readAll() yields nothing, the list stays
    // empty and the caller's size check stops the test.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<FixtureRow> rows;
    // The split is on LF alone and the file is not opened in text mode, so the data file needs
    // plain LF line ends; a CR would stay at the end of the English text.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // The final LF of the file yields one empty piece, which is dropped here along with blank
        // lines and lines that begin with #.
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // Empty cells are kept by split(), so a message with an empty text still gives four cells
        // as long as its tabs are there.
        const QStringList cells = line.split(u'\t');
        // The offending line is printed, since a row number would not be known to the reader. The
        // size is tested again below because this check lets the code run on, and cells[3] must
        // not be read from a shorter list.
        EXPECT_EQ(cells.size(), 4) << line.toStdString();
        if (cells.size() == 4)
            rows.append({cells[0], cells[1], Unescape(cells[2]), Unescape(cells[3])});
    }
    return rows;
}

// Linear search by unit and identifier, both compared with case. The result points into the static
// Catalogue array, so it stays valid and must not be freed. It is null when no row matches, which
// callers have to check before using Getter. If two rows had the same key, the first would be
// returned.
const CatalogueEntry* FindEntry(const QString& unit, const QString& id)
{
    for (const CatalogueEntry& entry : Catalogue)
        if (unit == QLatin1String(entry.Unit) && id == QLatin1String(entry.Id))
            return &entry;
    return nullptr;
}

// Gives each test its own start and end of the engine, so a language chosen in one test is
// followed by an engine shutdown before the next test starts. Tests here do not load translation
// files and therefore see the built-in texts.
class MessageCataloguesTest : public ::testing::Test
{
protected:
    void SetUp() override { StartPzMultiLanguage(); }
    void TearDown() override { FinishPzMultiLanguage(); }
};

} // namespace

// Proves a one-to-one match between data file and Catalogue, then checks the texts. Three facts
// work together: both sides have the same size, no key occurs twice in the file, and each file row
// finds an entry. With 154 different keys that all hit one of 154 entries, no entry can be left
// untested.
TEST_F(MessageCataloguesTest, EveryMessageHasBothBuiltInTextsOfTheFixture)
{
    const QList<FixtureRow> rows = LoadFixture();
    // The sum is the number of messages per unit in the order of Catalogue: 8, 85 and 61, in total
    // 154. Adding a message means raising the matching term. It is fatal, so an unreadable or
    // cut-off data file ends the test here and does not pass with an empty loop.
    ASSERT_EQ(rows.size(), 8 + 85 + 61);
    // std::size is unsigned while size() of a QList is signed; the cast keeps the comparison
    // between signed values.
    ASSERT_EQ(rows.size(), int(std::size(Catalogue)));
    QSet<QString> seen;
    for (const FixtureRow& row : rows) {
        // Puts the unit and identifier into the output of a failure below; without it a mismatch
        // in the loop would show the two texts but not the message they belong to.
        SCOPED_TRACE((row.Unit + u'.' + row.Id).toStdString());
        EXPECT_FALSE(seen.contains(row.Unit + u'.' + row.Id));
        seen.insert(row.Unit + u'.' + row.Id);
        const CatalogueEntry* entry = FindEntry(row.Unit, row.Id);
        // Fatal, because the pointer is dereferenced right after.
        ASSERT_NE(entry, nullptr);
        SetCurrentLanguage(TAppLanguage::mlItalian);
        EXPECT_EQ(entry->Getter(), row.Italian);
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        EXPECT_EQ(entry->Getter(), row.English);
        // No translation files: another language shows the Italian original.
        SetCurrentLanguage(TAppLanguage::mlGerman);
        EXPECT_EQ(entry->Getter(), row.Italian);
    }
}

// Guards the use of the unit as part of the key. A lookup by identifier alone would give the same
// text for both calls.
TEST_F(MessageCataloguesTest, SameIdentifierInTwoUnitsIsTwoMessages)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(PzCommonMessages::SAVE_TO_FILE(), QStringLiteral("Save to file..."));
    EXPECT_EQ(PzLibMessages::SAVE_TO_FILE(), QStringLiteral("Save..."));
}

// The three checks together fix the shape of the text. Fifteen CR LF pairs and also fifteen LF
// characters mean that no LF stands without its CR, and the ending check rules out a sixteenth
// line without a terminator. For example, "a\r\nb\n" would count one pair but two LFs.
TEST_F(MessageCataloguesTest, ThemePreviewValuesIsFifteenLinesEachEndedByCrLf)
{
    for (TAppLanguage language : {TAppLanguage::mlItalian, TAppLanguage::mlEnglish}) {
        SetCurrentLanguage(language);
        const QString text = PzLibMessages::THEME_PREVIEW_VALUES();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
        EXPECT_EQ(text.count(QStringLiteral("\r\n")), 15);
        EXPECT_EQ(text.count(u'\n'), 15);
    }
}

// The first expectation comes before any language is set, so it also requires Italian to be the
// language in force right after the engine starts.
TEST_F(MessageCataloguesTest, LanguageDisplayNamesFollowTheCurrentLanguage)
{
    EXPECT_EQ(GetLanguageDisplayName(TAppLanguage::mlGerman), QStringLiteral("Tedesco"));
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(GetLanguageDisplayName(TAppLanguage::mlGerman), QStringLiteral("German"));
    EXPECT_EQ(GetLanguageDisplayName(TAppLanguage::mlItalian), QStringLiteral("Italian"));
    // The first index of LanguageNames is the language the names are written in, 1 for English and
    // 0 for Italian; the second is the language being named. The loop turns i straight into a
    // TAppLanguage, so the columns must follow the order of the enum values.
    for (int i = 0; i < AppLanguageCount; ++i)
        EXPECT_EQ(GetLanguageDisplayName(TAppLanguage(i)), QString::fromLatin1(LanguageNames[1][i]));
    SetCurrentLanguage(TAppLanguage::mlItalian);
    for (int i = 0; i < AppLanguageCount; ++i)
        EXPECT_EQ(GetLanguageDisplayName(TAppLanguage(i)), QString::fromLatin1(LanguageNames[0][i]));
}

// The getters return the text with its placeholders still in it, and Format fills them afterwards
// in whichever language was found. Translations may therefore differ in how many arguments they
// use: the English datatype message leaves "Memo" out, the Italian one shows it.
TEST_F(MessageCataloguesTest, PlaceholdersAreFilledAfterTheLookup)
{
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(Format(PzCommonMessages::TIPO_CAMPO_NON_SUPPORTATO(), {"Memo"}), QStringLiteral("Datatype not supported"));
    EXPECT_EQ(Format(PzLibMessages::IMAGE_NOT_FOUND(), {"a.png"}), QStringLiteral("?\"a.png\"?"));
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(Format(PzCommonMessages::TIPO_CAMPO_NON_SUPPORTATO(), {"Memo"}),
              QStringLiteral("Tipo del campo Memo non supportato"));
    // Four numbers go into one text in order: 8 and 7 give "8.7", 0 and 123 give "0.123".
    EXPECT_EQ(Format(PzLibMessages::STR_VERSION(), {8, 7, 0, 123}), QStringLiteral("Versione 8.7 (Build 0.123)"));
}
