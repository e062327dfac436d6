// The workbench's message catalogue: one table, the getters over it, and the
// lookup in translation files by identifier.
#include "CDSTranslator.h"
#include "Format.h"
#include "GryGlobal.h"
#include "PzMultiLanguage.h"

#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TAppLanguage;

// Ties an identifier to the function that should return its text, so that one loop can compare
// getters with table rows. Name is written without the leading blank that a few table identifiers
// carry; EntryNamed bridges that difference.
struct GetterCase
{
    const char* Name;
    // The text is fetched at the moment of the call, so the same pointer gives Italian or English
    // depending on the language set just before.
    QString (*Getter)();
};

// Every getter of the header, by the name it carries.
const GetterCase Getters[] = {
    {"CONFERMA_OP", &GryGlobal::CONFERMA_OP},
    {"CONFERMA_CANC", &GryGlobal::CONFERMA_CANC},
    {"MODULO_READONLY", &GryGlobal::MODULO_READONLY},
    {"SCELTA_STAMPA", &GryGlobal::SCELTA_STAMPA},
    {"STAMPA_RTF", &GryGlobal::STAMPA_RTF},
    {"STR_SCHEMA", &GryGlobal::STR_SCHEMA},
    {"STR_TABELLE", &GryGlobal::STR_TABELLE},
    {"STR_PROCEDURE", &GryGlobal::STR_PROCEDURE},
    {"STR_VISTE", &GryGlobal::STR_VISTE},
    {"STR_SCRIPTS", &GryGlobal::STR_SCRIPTS},
    {"STR_MODULI", &GryGlobal::STR_MODULI},
    {"GENERAZIONE_SORGENTI_PO", &GryGlobal::GENERAZIONE_SORGENTI_PO},
    {"GENERAZIONE_MODELS_ZOPPO", &GryGlobal::GENERAZIONE_MODELS_ZOPPO},
    {"MSG_PROGRESS_CREAZIONE", &GryGlobal::MSG_PROGRESS_CREAZIONE},
    {"MSG_PROGRESS_DETTAGLI", &GryGlobal::MSG_PROGRESS_DETTAGLI},
    {"GENERAZIONE_HELP_SCRIBBLE", &GryGlobal::GENERAZIONE_HELP_SCRIBBLE},
    {"TRASFORMA_CONTENITORI_IN_VIRTUALI", &GryGlobal::TRASFORMA_CONTENITORI_IN_VIRTUALI},
    {"DIZIONARIO_VUOTO", &GryGlobal::DIZIONARIO_VUOTO},
    {"HELPUTENTE_VUOTO", &GryGlobal::HELPUTENTE_VUOTO},
    {"DEFAULT_DICTIONARY_NAME", &GryGlobal::DEFAULT_DICTIONARY_NAME},
    {"GENERATE_HELP_APP", &GryGlobal::GENERATE_HELP_APP},
    {"GENERATE_HELP_MODEL", &GryGlobal::GENERATE_HELP_MODEL},
    {"GENERATE_HELP_TITLE", &GryGlobal::GENERATE_HELP_TITLE},
    {"STR_PARAMETRO", &GryGlobal::STR_PARAMETRO},
    {"STR_VALORE", &GryGlobal::STR_VALORE},
    {"VERIFICA_DATABASE", &GryGlobal::VERIFICA_DATABASE},
    {"CREAZIONE_DATABASE", &GryGlobal::CREAZIONE_DATABASE},
    {"SVUOTAMENTO_DATABASE", &GryGlobal::SVUOTAMENTO_DATABASE},
    {"SVUOTAMENTO_TABELLA", &GryGlobal::SVUOTAMENTO_TABELLA},
    {"IMPORT_XML_INTO_DB", &GryGlobal::IMPORT_XML_INTO_DB},
    {"EXPORT_DB_TO_XML", &GryGlobal::EXPORT_DB_TO_XML},
    {"ELIMINAZIONE_VISTE", &GryGlobal::ELIMINAZIONE_VISTE},
    {"ELIMINAZIONE_SP", &GryGlobal::ELIMINAZIONE_SP},
    {"ELIMINAZIONE_RELAZIONI", &GryGlobal::ELIMINAZIONE_RELAZIONI},
    {"ELIMINAZIONE_TRIGGERS", &GryGlobal::ELIMINAZIONE_TRIGGERS},
    {"CREAZIONE_VISTE", &GryGlobal::CREAZIONE_VISTE},
    {"CREAZIONE_RELAZIONI", &GryGlobal::CREAZIONE_RELAZIONI},
    {"CREAZIONE_TRIGGERS", &GryGlobal::CREAZIONE_TRIGGERS},
    {"CREAZIONE_SP", &GryGlobal::CREAZIONE_SP},
    {"IMPORTAZIONE_STRUTTURE_TABELLE", &GryGlobal::IMPORTAZIONE_STRUTTURE_TABELLE},
    {"ERR_IMPORT_STRUTTURE_TABELLE_FALLITA", &GryGlobal::ERR_IMPORT_STRUTTURE_TABELLE_FALLITA},
    {"IMPORTAZIONE_CDS_OK", &GryGlobal::IMPORTAZIONE_CDS_OK},
    {"ESPORTAZIONE_CDS_OK", &GryGlobal::ESPORTAZIONE_CDS_OK},
    {"IMPORT_MODE_TITLE", &GryGlobal::IMPORT_MODE_TITLE},
    {"IMPORT_DATA_IF_EMPTY", &GryGlobal::IMPORT_DATA_IF_EMPTY},
    {"APPEND_DATA", &GryGlobal::APPEND_DATA},
    {"REPLACE_DATA", &GryGlobal::REPLACE_DATA},
    {"ELMINAZIONE_TABELLA", &GryGlobal::ELMINAZIONE_TABELLA},
    {"ELMINAZIONE_DATABASE", &GryGlobal::ELMINAZIONE_DATABASE},
    {"AGG_DATE_ZERO_TO_NULL", &GryGlobal::AGG_DATE_ZERO_TO_NULL},
    {"GET_DATA_FOR_READONLY_TABLES", &GryGlobal::GET_DATA_FOR_READONLY_TABLES},
    {"ERR_OP_INTERROTTA", &GryGlobal::ERR_OP_INTERROTTA},
    {"GENERAZIONE_SCRIPT_SQL", &GryGlobal::GENERAZIONE_SCRIPT_SQL},
    {"STR_CODICE", &GryGlobal::STR_CODICE},
    {"ERR_NOME_NON_VALIDO", &GryGlobal::ERR_NOME_NON_VALIDO},
    {"ERR_NOME_NON_T", &GryGlobal::ERR_NOME_NON_T},
    {"ERR_NOME_NON_DELPHI", &GryGlobal::ERR_NOME_NON_DELPHI},
    {"ERR_TABELLA_NOME_RISERVATO", &GryGlobal::ERR_TABELLA_NOME_RISERVATO},
    {"ERR_NOME_CAMPO_DIVERSO", &GryGlobal::ERR_NOME_CAMPO_DIVERSO},
    {"ERR_TIPO_CAMPO_DIVERSO", &GryGlobal::ERR_TIPO_CAMPO_DIVERSO},
    {"ERR_INDEX_NON_UNIVOCO", &GryGlobal::ERR_INDEX_NON_UNIVOCO},
    {"ERR_INDICE_NOME_TROPPO_LUNGO", &GryGlobal::ERR_INDICE_NOME_TROPPO_LUNGO},
    {"ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA", &GryGlobal::ERR_INDICE_DEFINIZIONE_TROPPO_LUNGA},
    {"ERR_TABELLA_NON_TROVATA", &GryGlobal::ERR_TABELLA_NON_TROVATA},
    {"ERR_DEC_CAMPO_MINORE_DI_ZERO", &GryGlobal::ERR_DEC_CAMPO_MINORE_DI_ZERO},
    {"ERR_GENERAZIONE_ATTRIBUTO_FALLITA", &GryGlobal::ERR_GENERAZIONE_ATTRIBUTO_FALLITA},
    {"ERR_TIPOLOGIA_CAMPO_NON_AMMESSA", &GryGlobal::ERR_TIPOLOGIA_CAMPO_NON_AMMESSA},
    {"ERR_LEN_CAMPO_MINORE_DI_ZERO", &GryGlobal::ERR_LEN_CAMPO_MINORE_DI_ZERO},
    {"ERR_NOME_CAMPO_RIUTILIZZATO", &GryGlobal::ERR_NOME_CAMPO_RIUTILIZZATO},
    {"ERR_PREC_CAMPO_MINORE_DI_ZERO", &GryGlobal::ERR_PREC_CAMPO_MINORE_DI_ZERO},
    {"ERR_TIPO_CAMPO_NON_AMMESSO", &GryGlobal::ERR_TIPO_CAMPO_NON_AMMESSO},
    {"ERR_CAMPO_DELL_INDICE_NON_ESISTE", &GryGlobal::ERR_CAMPO_DELL_INDICE_NON_ESISTE},
    {"ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY", &GryGlobal::ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY},
    {"ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA", &GryGlobal::ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA},
    {"ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE", &GryGlobal::ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE},
    {"ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA", &GryGlobal::ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA},
    {"ERR_NOME_TABELLA_ESISTENTE", &GryGlobal::ERR_NOME_TABELLA_ESISTENTE},
    {"ERR_NOME_RELAZIONE_ESISTENTE", &GryGlobal::ERR_NOME_RELAZIONE_ESISTENTE},
    {"ERR_NOME_TRIGGER_ESISTENTE", &GryGlobal::ERR_NOME_TRIGGER_ESISTENTE},
    {"ERR_NOME_STOREDPROC_ESISTENTE", &GryGlobal::ERR_NOME_STOREDPROC_ESISTENTE},
    {"ERR_NOME_VISTA_ESISTENTE", &GryGlobal::ERR_NOME_VISTA_ESISTENTE},
    {"ERR_NOME_SCRIPT_ESISTENTE", &GryGlobal::ERR_NOME_SCRIPT_ESISTENTE},
    {"ERR_TABELLA_NON_ESISTE_IN_DB", &GryGlobal::ERR_TABELLA_NON_ESISTE_IN_DB},
    {"ERR_CAMPO_DEL_TRIGGER_NON_ESISTE", &GryGlobal::ERR_CAMPO_DEL_TRIGGER_NON_ESISTE},
    {"ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE", &GryGlobal::ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE},
    {"ERR_OPEN_DICTIONARY", &GryGlobal::ERR_OPEN_DICTIONARY},
    {"ERR_DELETE_INHERITED_FIELD", &GryGlobal::ERR_DELETE_INHERITED_FIELD},
    {"CST_TITOLETTO_STRUTTURA", &GryGlobal::CST_TITOLETTO_STRUTTURA},
    {"CST_STRUTTURA_CAMPI", &GryGlobal::CST_STRUTTURA_CAMPI},
    {"CST_TAB_CACHE", &GryGlobal::CST_TAB_CACHE},
    {"CST_TAB_MEMORIA", &GryGlobal::CST_TAB_MEMORIA},
    {"CST_TITOLETTO_INDICI", &GryGlobal::CST_TITOLETTO_INDICI},
    {"CST_STRUTT_INDICI_CAMPI", &GryGlobal::CST_STRUTT_INDICI_CAMPI},
    {"CST_STRUTT_INDICI_DESC", &GryGlobal::CST_STRUTT_INDICI_DESC},
    {"CST_TITOLETTO_RELAZIONI", &GryGlobal::CST_TITOLETTO_RELAZIONI},
    {"CST_STRUTT_REL_NOME", &GryGlobal::CST_STRUTT_REL_NOME},
    {"CST_STRUTT_REL_TAB_CAMPI", &GryGlobal::CST_STRUTT_REL_TAB_CAMPI},
    {"CST_TITOLETTO_TRIGGERS", &GryGlobal::CST_TITOLETTO_TRIGGERS},
    {"CST_TRIGGERS_NOME_DESC", &GryGlobal::CST_TRIGGERS_NOME_DESC},
    {"CST_TRIGGERS_TAB_CAMPI", &GryGlobal::CST_TRIGGERS_TAB_CAMPI},
    {"CST_TITOLETTO_TAB_MEMORIA", &GryGlobal::CST_TITOLETTO_TAB_MEMORIA},
    {"CST_ULTIMA_VERSIONE", &GryGlobal::CST_ULTIMA_VERSIONE},
    {"CST_STORED_PROC", &GryGlobal::CST_STORED_PROC},
    {"CST_STORED_PROC_SQL", &GryGlobal::CST_STORED_PROC_SQL},
    {"CST_STORED_PROC_ORACLE", &GryGlobal::CST_STORED_PROC_ORACLE},
    {"CST_STORED_PROC_DB2", &GryGlobal::CST_STORED_PROC_DB2},
    {"CST_STORED_PROC_IB", &GryGlobal::CST_STORED_PROC_IB},
    {"CST_NOTE", &GryGlobal::CST_NOTE},
    {"CST_DEF_SCHEMA_DB", &GryGlobal::CST_DEF_SCHEMA_DB},
    {"CST_TITOLETTO_ARCHIVI", &GryGlobal::CST_TITOLETTO_ARCHIVI},
    {"CST_TABELLA_NOME_CLASSE_DES", &GryGlobal::CST_TABELLA_NOME_CLASSE_DES},
    {"CST_TITOLETTO_TAB_MEM", &GryGlobal::CST_TITOLETTO_TAB_MEM},
    {"CST_TITOLETTO_TAB_SYS", &GryGlobal::CST_TITOLETTO_TAB_SYS},
    {"CST_TITOLETTO_STORED_PROC", &GryGlobal::CST_TITOLETTO_STORED_PROC},
    {"CST_STORED_PROC_DES", &GryGlobal::CST_STORED_PROC_DES},
    {"CST_TITOLETTO_VISTE_LOGICHE", &GryGlobal::CST_TITOLETTO_VISTE_LOGICHE},
    {"CST_TITOLETTO_CAMPI_MULTILINGUA", &GryGlobal::CST_TITOLETTO_CAMPI_MULTILINGUA},
    {"CST_VISTE_NOME_DESCRIZIONE", &GryGlobal::CST_VISTE_NOME_DESCRIZIONE},
    {"CST_MULTILINGUA_TABELLA_CAMPI", &GryGlobal::CST_MULTILINGUA_TABELLA_CAMPI},
    {"CST_GO", &GryGlobal::CST_GO},
    {"CST_ELENCO_FUNZIONI", &GryGlobal::CST_ELENCO_FUNZIONI},
    {"CST_TITOLETTO_MENU", &GryGlobal::CST_TITOLETTO_MENU},
    {"CST_TITOLETTO_DATI", &GryGlobal::CST_TITOLETTO_DATI},
    {"CST_DETTAGLI", &GryGlobal::CST_DETTAGLI},
    {"CST_TAB_SISTEMA", &GryGlobal::CST_TAB_SISTEMA},
    {"CST_TITOLO_CAMPO", &GryGlobal::CST_TITOLO_CAMPO},
    {"CST_FUNC_CAMPO", &GryGlobal::CST_FUNC_CAMPO},
    {"CST_FUNC_OWNER", &GryGlobal::CST_FUNC_OWNER},
    {"CST_LUNGHEZZA_CAMPO", &GryGlobal::CST_LUNGHEZZA_CAMPO},
    {"CST_CAMPO_OBBLIGATORIO", &GryGlobal::CST_CAMPO_OBBLIGATORIO},
    {"CST_CAMPO_TRADOTTO", &GryGlobal::CST_CAMPO_TRADOTTO},
    {"CST_VALORE_CAMPO_DEFAULT", &GryGlobal::CST_VALORE_CAMPO_DEFAULT},
    {"CST_VALORE_CAMPO_MINMAX", &GryGlobal::CST_VALORE_CAMPO_MINMAX},
    {"MSG_ASSEGNA_HELP_ID", &GryGlobal::MSG_ASSEGNA_HELP_ID},
    {"MSG_CREA_HELP_TABELLA", &GryGlobal::MSG_CREA_HELP_TABELLA},
    {"MSG_ELABORA_TABELLA", &GryGlobal::MSG_ELABORA_TABELLA},
    {"MSG_ELABORA_CAMPO", &GryGlobal::MSG_ELABORA_CAMPO},
    {"MSG_CREA_HELP_VOCE_MENU", &GryGlobal::MSG_CREA_HELP_VOCE_MENU},
    {"MSG_CREA_HELP_PROCEDURE", &GryGlobal::MSG_CREA_HELP_PROCEDURE},
    {"MSG_CREA_HELP_VISTA", &GryGlobal::MSG_CREA_HELP_VISTA},
    {"MSG_CREA_HELP_MULTILINGUA", &GryGlobal::MSG_CREA_HELP_MULTILINGUA},
    {"STR_TRG_GENERICO", &GryGlobal::STR_TRG_GENERICO},
    {"STR_TRG_BIU_AUTOCLASSFIELD", &GryGlobal::STR_TRG_BIU_AUTOCLASSFIELD},
    {"STR_TRG_BIU_SERVERSIDEAUDIT", &GryGlobal::STR_TRG_BIU_SERVERSIDEAUDIT},
    {"STR_TRG_AID_AUTOCONTAINERS", &GryGlobal::STR_TRG_AID_AUTOCONTAINERS},
    {"STR_SCRIPT_BEFORECREATETABLE", &GryGlobal::STR_SCRIPT_BEFORECREATETABLE},
    {"STR_SCRIPT_AFTERCREATETABLE", &GryGlobal::STR_SCRIPT_AFTERCREATETABLE},
    {"STR_SCRIPT_BEFORECREATEDB", &GryGlobal::STR_SCRIPT_BEFORECREATEDB},
    {"STR_SCRIPT_AFTERCREATEDB", &GryGlobal::STR_SCRIPT_AFTERCREATEDB},
    {"ERR_MODULO_NON_TROVATO", &GryGlobal::ERR_MODULO_NON_TROVATO},
    {"ERR_CLASSE_NON_TROVATA", &GryGlobal::ERR_CLASSE_NON_TROVATA},
    {"ERR_TABELLA_LOOKUP_REL_NON_ESISTE", &GryGlobal::ERR_TABELLA_LOOKUP_REL_NON_ESISTE},
    {"ERR_LAYOUT_OBJ_MAPPA_ERRATO", &GryGlobal::ERR_LAYOUT_OBJ_MAPPA_ERRATO},
    {"ERR_LAYOUT_STD_ERRATO", &GryGlobal::ERR_LAYOUT_STD_ERRATO},
    {"STR_OGGETTI", &GryGlobal::STR_OGGETTI},
    {"DEL_MODULO", &GryGlobal::DEL_MODULO},
    {"IMPORTATE_CLASSI", &GryGlobal::IMPORTATE_CLASSI},
    {"CONFERMA_CREAZIONE_REPOSITORY", &GryGlobal::CONFERMA_CREAZIONE_REPOSITORY},
    {"ERR_RIFERIMENTO_CONTENITORE", &GryGlobal::ERR_RIFERIMENTO_CONTENITORE},
    {"STR_ARCHIVIO", &GryGlobal::STR_ARCHIVIO},
    {"STR_TABELLA_IN_MEMORIA", &GryGlobal::STR_TABELLA_IN_MEMORIA},
    {"STR_TABELLA_DI_SISTEMA", &GryGlobal::STR_TABELLA_DI_SISTEMA},
    {"ERROR_FIELDDEF_NOT_ASSIGNED", &GryGlobal::ERROR_FIELDDEF_NOT_ASSIGNED},
    {"ERROR_RETRIEVING_FIELD_INFO", &GryGlobal::ERROR_RETRIEVING_FIELD_INFO},
    {"ERR_REFERENCE_REQUIRED", &GryGlobal::ERR_REFERENCE_REQUIRED},
};

// Remembers the two global language settings and puts them back when it goes out of scope. This
// also holds when an ASSERT returns early from a test, so a failure does not leave the next test
// in another language.
class LanguageGuard
{
public:
    LanguageGuard() : FCurrent(CurrentLanguage), FDefault(DefaultLanguage) {}
    ~LanguageGuard()
    {
        // The default is put back first, so SetCurrentLanguage already runs with the original
        // default in place.
        DefaultLanguage = FDefault;
        SetCurrentLanguage(FCurrent);
    }

private:
    TAppLanguage FCurrent, FDefault;
};

// Finds a row by its identifier with surrounding blanks ignored: "MODULO_READONLY" finds the row "
// MODULO_READONLY". The argument itself is not trimmed, so a name passed with its blank finds
// nothing. The search is linear, is case-sensitive and stops at the first match.
const GryGlobal::TMessageEntry* EntryNamed(const QString& name)
{
    // The address of a row is returned and used after the loop, so the rows must outlive the value
    // that MessageTable() hands back.
    for (const GryGlobal::TMessageEntry& e : GryGlobal::MessageTable())
        if (QString::fromUtf8(e.Id).trimmed() == name)
            return &e;
    // Null means no such identifier; a caller has to test for it before reading the texts.
    return nullptr;
}

} // namespace

// Checks the table itself, without calling a getter: its size, the uniqueness of the identifiers,
// that neither text is empty, and which identifiers start with a blank.
TEST(GryGlobalMessages, TheTableHoldsEveryIdentifierOnceWithBothTexts)
{
    const auto table = GryGlobal::MessageTable();
    // Adding or removing a message means changing this number, the table and Getters together. It
    // is an ASSERT, so a wrong size ends the test before the rows are looked at.
    ASSERT_EQ(table.size(), 165u);
    // Equal sizes reveal a row that was added without a getter case. Whether the names match as
    // well is checked in EachGetterGivesItsOwnRowInItalianAndEnglish, which looks up each name.
    ASSERT_EQ(std::size(Getters), table.size());
    QSet<QString> ids;
    QStringList blankLed;
    for (const GryGlobal::TMessageEntry& e : table) {
        // The identifier is kept untrimmed, so "X" and " X" would count as two different
        // identifiers here, although EntryNamed treats them as one.
        const QString id = QString::fromUtf8(e.Id);
        // The test for a duplicate has to come before the insert, because QSet takes a value it
        // already holds without complaint. EXPECT lets the loop go on, so one run names all the
        // duplicates.
        EXPECT_FALSE(ids.contains(id)) << e.Id;
        ids.insert(id);
        EXPECT_FALSE(QString::fromUtf8(e.Italian).isEmpty()) << e.Id;
        EXPECT_FALSE(QString::fromUtf8(e.English).isEmpty()) << e.Id;
        if (id.startsWith(u' '))
            blankLed.append(id);
    }
    // The comparison depends on order, so the four identifiers must also stand in this sequence in
    // the table. The blank is part of the key used in translation files: trimming one of them in
    // the table would stop a translated row keyed with the blank from being found.
    EXPECT_EQ(blankLed, QStringList({" MODULO_READONLY", " ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE",
                                     " ERR_NOME_VISTA_ESISTENTE", " ERR_NOME_SCRIPT_ESISTENTE"}));
}

// Compares the placeholders of the two texts as ordered lists. "%s %d" against "%d %s" would fail
// although the counts agree, since the arguments are passed by position.
TEST(GryGlobalMessages, BothTextsTakeTheSamePlaceholders)
{
    // A caller fills the same arguments whatever the language.
    static const QRegularExpression placeholder(QStringLiteral("%[sd]"));
    // Returns the placeholders in order of appearance: "%s%s Class name%sTable name%sDescription"
    // gives four times "%s". The pattern knows just the plain forms %s and %d; one with a width,
    // such as %5d, would go unnoticed and so would not be compared.
    auto placeholders = [](const char* text) {
        QStringList found;
        auto it = placeholder.globalMatch(QString::fromUtf8(text));
        while (it.hasNext())
            found.append(it.next().captured());
        return found;
    };
    for (const GryGlobal::TMessageEntry& e : GryGlobal::MessageTable())
        EXPECT_EQ(placeholders(e.Italian), placeholders(e.English)) << e.Id;
}

// Catches a getter wired to the wrong row, or one that ignores the language. The expected text
// comes from the table, so a wrong text in the table itself passes here; TextsThatCallersRelyOn
// compares with literals for that reason.
TEST(GryGlobalMessages, EachGetterGivesItsOwnRowInItalianAndEnglish)
{
    // Taken before the first change, so that it records the settings the test found.
    LanguageGuard guard;
    // Fixed here so that the result does not depend on the default language an earlier test left
    // behind.
    DefaultLanguage = mlItalian;
    for (const GetterCase& c : Getters) {
        const GryGlobal::TMessageEntry* entry = EntryNamed(QString::fromLatin1(c.Name));
        // Must be an ASSERT: the entry is dereferenced below. It ends the whole test at the first
        // name without a row, so later getters are not tried in that run.
        ASSERT_NE(entry, nullptr) << c.Name;
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(c.Getter(), QString::fromUtf8(entry->Italian)) << c.Name;
        // The getter is called a second time after the switch, so a text kept from the first call
        // would show up as a failure. Where both texts are equal, as for CST_TITOLETTO_TRIGGERS,
        // the two calls cannot tell the languages apart.
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(c.Getter(), QString::fromUtf8(entry->English)) << c.Name;
    }
}

// Pins a selection of texts to literals, blanks included: the space after "Confirm deletion?" and
// those around " Vai " are part of the expected value. Tidying such a text in the table makes this
// test fail.
TEST(GryGlobalMessages, TextsThatCallersRelyOn)
{
    LanguageGuard guard;
    DefaultLanguage = mlItalian;
    struct Case
    {
        TAppLanguage Language;
        QString (*Getter)();
        // Held as UTF-8 and decoded with fromUtf8 before the comparison; the "è" in the
        // MODULO_READONLY text depends on that.
        const char* Expected;
    };
    // The texts are compared with their placeholders still unfilled. Both CST_STRUTTURA_CAMPI
    // headers hold eleven "%s", one before each of the ten column names and one at the end, so a
    // caller can pass the same eleven arguments in either language. The doubled backslash in
    // "Create\\Update" stands for a single one in the text.
    const Case cases[] = {
        {mlItalian, &GryGlobal::CONFERMA_CANC, "Confermi Cancellazione?"},
        {mlEnglish, &GryGlobal::CONFERMA_CANC, "Confirm deletion? "},
        {mlItalian, &GryGlobal::CST_TABELLA_NOME_CLASSE_DES, "%s%s Nome classe%sNome tabella%sDescrizione"},
        // The English header names the columns in the order the rows give them.
        {mlEnglish, &GryGlobal::CST_TABELLA_NOME_CLASSE_DES, "%s%s Class name%sTable name%sDescription"},
        {mlItalian, &GryGlobal::CST_TITOLETTO_TRIGGERS, "%s%s Triggers: "},
        {mlEnglish, &GryGlobal::CST_TITOLETTO_TRIGGERS, "%s%s Triggers: "},
        {mlEnglish, &GryGlobal::CST_GO, " Go"},
        {mlItalian, &GryGlobal::CST_GO, " Vai "},
        {mlItalian, &GryGlobal::DEFAULT_DICTIONARY_NAME, "Modello Dati"},
        {mlEnglish, &GryGlobal::DEFAULT_DICTIONARY_NAME, "Data Model"},
        {mlEnglish, &GryGlobal::MSG_PROGRESS_CREAZIONE, "Create\\Update model %s"},
        {mlItalian, &GryGlobal::CST_STRUTTURA_CAMPI,
         "%s Nome attributo %s Nome campo %s Tipo %s Rif. %s Dim. %s Vis. %s Dec. %s Obbl. %s Trad. %s "
         "Descrizione %s"},
        {mlEnglish, &GryGlobal::CST_STRUTTURA_CAMPI,
         "%s Attribute Name %s Field name %s Type %s Ref. %s Size %s Vis. %s Dec. %s Req.  %s Tran. %s "
         "Description %s"},
        {mlItalian, &GryGlobal::MODULO_READONLY,
         "Operazione non consentita. Il modulo \"%s\" è marcato come ReadOnly. Impostare il parametro "
         "READONLYMODULES=Modulo1,Modulo2... del file .ini del dizionario"},
    };
    for (const Case& c : cases) {
        // Set for each case, because the list mixes the two languages and a case must not inherit
        // the one before it.
        SetCurrentLanguage(c.Language);
        EXPECT_EQ(c.Getter(), QString::fromUtf8(c.Expected)) << c.Expected;
    }
    // The error of a failed attribute stands on a line of its own.
    SetCurrentLanguage(mlEnglish);
    // The arguments fill the placeholders in order: "Name" is the attribute, "TOrder" the class
    // and "boom" the underlying error. The line break before the third one is "\r\n", so a text
    // with a bare "\n" would fail.
    EXPECT_EQ(Format(GryGlobal::ERR_GENERAZIONE_ATTRIBUTO_FALLITA(), {"Name", "TOrder", "boom"}),
              "Error generating attribute \"Name\" of class \"TOrder\":\r\nboom");
    // The same three arguments are used again in Italian, which shows that both texts take them in
    // the same order.
    SetCurrentLanguage(mlItalian);
    EXPECT_EQ(Format(GryGlobal::ERR_GENERAZIONE_ATTRIBUTO_FALLITA(), {"Name", "TOrder", "boom"}),
              QString::fromUtf8("Errore in generazione attributo \"Name\" della classe \"TOrder\":\r\nboom"));
}

// Gives each test an empty temporary translation repository and a restarted language service. A
// test writes its unit file first and then calls InitTranslator, after which the getters can be
// checked against the rows written.
class GryGlobalTranslationFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp keeps the test body from running, so nothing is written to a path
        // built from a folder that could not be created.
        ASSERT_TRUE(FDir.isValid());
        // Finish comes before Start so that the test does not begin with a translator loaded
        // earlier in the same process.
        FinishPzMultiLanguage();
        StartPzMultiLanguage();
        // The trailing slash is needed because WriteGermanUnit appends "DEU/Units/GryGlobal.xml"
        // to this path directly.
        FRepo = FDir.path() + QStringLiteral("/TrxRepository/");
    }
    void TearDown() override
    {
        // The same restart as in SetUp, this time so that the German translator does not stay
        // active for the tests that follow. The languages themselves are put back later, when
        // FGuard is destroyed with the fixture.
        FinishPzMultiLanguage();
        StartPzMultiLanguage();
    }
    // Writes a German translation file for the GryGlobal unit, one record for each pair of
    // identifier and text. Identifiers are stored exactly as passed, leading blank included, since
    // the lookup depends on it. The texts have to be UTF-8.
    void WriteGermanUnit(std::initializer_list<std::pair<const char*, const char*>> rows)
    {
        // Created with a null owner, so the unique_ptr is what deletes the translator on return.
        // The unit name and the language folder are part of the path.
        std::unique_ptr<TCDSTranslator> t(TCDSTranslator::CreateCDSTranslator(
            nullptr, FRepo + QStringLiteral("DEU/Units/GryGlobal.xml"), mlGerman));
        t->OpenCDS();
        for (const auto& [id, text] : rows) {
            // Append starts a new record and Post completes it; the field values for one row have
            // to be set between the two calls.
            t->Append();
            t->TypeField()->SetAsString("M");
            t->CompNameField()->SetAsString("Message");
            t->PropNameField()->SetAsString(QString::fromUtf8(id));
            // The same dummy original is used for each row and matches no real Italian text. A
            // translation that is found anyway was therefore found by its identifier and not by
            // its original text.
            t->OrigValueField()->SetAsString("x");
            t->TrxField()->SetAsString(QString::fromUtf8(text));
            t->StatusField()->SetAsString("*");
            t->DeletedField()->SetAsBoolean(false);
            t->Post();
        }
        // Saved once, after the loop has posted all rows. The caller loads the file with
        // InitTranslator afterwards.
        t->SaveReformatXMLUTF8(true);
    }

    // Built with the fixture, before SetUp runs, and destroyed after TearDown, so it covers the
    // language changes of the whole test.
    LanguageGuard FGuard;
    QTemporaryDir FDir;
    QString FRepo;
};

// Shows that the identifier is matched with its blank, unlike in EntryNamed, which trims. The
// three rows cover a key with the blank that the table also has, a key that lacks the blank the
// table has, and a key without a blank on either side.
TEST_F(GryGlobalTranslationFiles, AnIdentifierWithALeadingBlankIsLookedUpWithIt)
{
    // The file has to be written before InitTranslator is called, so that the rows are there when
    // the translations are read.
    WriteGermanUnit({{" MODULO_READONLY", "Modul \"%s\" ist schreibgeschützt"},
                     {"ERR_NOME_VISTA_ESISTENTE", "ohne Leerzeichen: nie benutzt"},
                     {"CONFERMA_CANC", "Löschen bestätigen?"}});
    // No SetCurrentLanguage call follows: after this call the getters already answer in German
    // where a row exists, and in Italian where none is found.
    InitTranslator(FRepo, mlGerman, false, mlItalian);
    // The getter returns the translated text with "%s" still in it; filling in the module name is
    // left to the caller, as with the built-in texts.
    EXPECT_EQ(GryGlobal::MODULO_READONLY(), QString::fromUtf8("Modul \"%s\" ist schreibgeschützt"));
    EXPECT_EQ(GryGlobal::CONFERMA_CANC(), QString::fromUtf8("Löschen bestätigen?"));
    // The row keyed without the blank belongs to no message: the built-in
    // Italian text stays.
    EXPECT_EQ(GryGlobal::ERR_NOME_VISTA_ESISTENTE(),
              QString::fromUtf8("Il nome %s è già utilizzato da una vista logica."));
    // A message without a row falls back to the built-in text as well.
    EXPECT_EQ(GryGlobal::STR_ARCHIVIO(), "Classe/Tabella");
}
