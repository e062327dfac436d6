/*
 * Supplies the ground the external dictionary's objects stand on: shared settings, bilingual
 * messages, the base class with its retrieve and store hooks, name checks, SQL type lookup, and
 * file and XML reading. Settings are plain globals that other code sets before the work starts and
 * ResetExtDictSettings puts back. Message functions look their text up by id in one table, and the
 * checks format those texts into the exceptions they throw. Template and text loading return CR LF
 * lines, while XML is first parsed into a node tree from which attributes are then filled.
 */
#include "BvPersaObject.h"

#include "CodePage1252.h"
#include "FileUtils.h"
#include "Format.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaMetadata.h"
#include "PersaUtils.h"
#include "PersaXML.h"
#include "PzPersaXML.h"
#include "PzMultiLanguage.h"
#include "PzWin32.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <QDir>
#include <QXmlStreamReader>
#include <QFileInfo>
#include <QFile>
#include <QList>

namespace BvPersaObjectNameMessages {

// Takes the object name first and its class second, in both languages, because BeforeStore passes
// one argument list whichever text is picked.
QString ERR_NOME_GIA_UTILIZZATO()
{
    return GetMsgMultiLanguage(QStringLiteral("BvPersaObjectName"), QStringLiteral("ERR_NOME_GIA_UTILIZZATO"),
                               QStringLiteral("Il nome %s è già utilizzato da un altro oggetto della classe %s."),
                               QStringLiteral("The name %s is already used by another object of class %s."));
}

} // namespace BvPersaObjectNameMessages


namespace BvPersaObjectMessages {

QString ERR_FILE_FUORI_DIZIONARIO()
{
    return GetMsgMultiLanguage(QStringLiteral("BvPersaObject"), QStringLiteral("ERR_FILE_FUORI_DIZIONARIO"),
                               QStringLiteral("Il file \"%s\" di %s è fuori dalla cartella del dizionario."),
                               QStringLiteral("The file \"%s\" of %s is outside the dictionary folder."));
}

// The placeholders are file name, line number as an integer, and reason. A translation must keep
// that order and those kinds, since ParseBvXMLDocument passes an int in the middle.
QString ERR_CARICAMENTO_FILE_RIGA()
{
    return GetMsgMultiLanguage(QStringLiteral("BvPersaObject"), QStringLiteral("ERR_CARICAMENTO_FILE_RIGA"),
                               QStringLiteral("Errore nel caricamento del file \"%s\" alla riga %d: %s"),
                               QStringLiteral("Error loading the file \"%s\" at line %d: %s"));
}

QString STR_DOCUMENTO_VUOTO()
{
    return GetMsgMultiLanguage(QStringLiteral("BvPersaObject"), QStringLiteral("STR_DOCUMENTO_VUOTO"),
                               QStringLiteral("documento vuoto"),
                               QStringLiteral("empty document"));
}

} // namespace BvPersaObjectMessages


// Indexed by the number of the TDBType value, the same order as the columns of SQLFieldTypes: 1
// Firebird, 2 SQL Server, 3 Oracle, 4 DB2.
const std::array<const char*, 5> DialectNames = {"Sconosciuto", "Firebird", "Ms-Sql", "Oracle", "IBM-DB2"};

const std::array<const char*, 5> FieldKindNames = {"Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"};

// Indexed by field type number. Two names occur twice: "SQLTimeStamp" at 36 and 40, "String" at 1
// and 41. Reading a name back therefore gives the lower number, so types 40 and 41 do not survive
// a round trip through text.
const std::array<const char*, 52> FieldTypeNames = {
    "Unknown",   "String",     "SmallInt",  "Integer",      "Word",           "Boolean",   "Float",
    "Currency",  "BCD",        "Date",      "Time",         "DateTime",       "Bytes",     "VarBytes",
    "AutoInc",   "Blob",       "Memo",      "Graphic",      "FmtMemo",        "ParadoxOle", "dBaseOle",
    "XML",       "Cursor",     "FixedChar", "WideString",   "LargeInt",       "ADT",       "Array",
    "Reference", "DataSet",    "HugeBlob",  "HugeClob",     "Variant",        "Interface", "Dispatch",
    "Guid",      "SQLTimeStamp", "FMTBcdField", "FixedWideChar", "WideMemo",  "SQLTimeStamp", "String",
    "LongWord",  "ShortInt",   "Byte",      "Extended",     "Connection",     "Params",    "Stream",
    "SQLTimeStampOffset", "Object", "Single"};

// clang-format off
const std::array<std::array<const char*, 5>, 42> SQLFieldTypes = {{
    /* 0 Unknown */      {"", "", "", "", ""},
    /* 1 String */       {"", "VARCHAR", "VARCHAR", "VARCHAR2", "VARCHAR"},
    /* 2 SmallInt */     {"", "SMALLINT", "SMALLINT", "NUMBER(5,0)", "SMALLINT"},
    /* 3 Integer */      {"", "INTEGER", "INTEGER", "NUMBER(9,0)", "INTEGER"},
    /* 4 Word */         {"", "", "", "", ""},
    /* 5 Boolean */      {"", "SMALLINT", "BIT", "NUMBER(1,0)", "SMALLINT"},
    /* 6 Float */        {"", "DOUBLE PRECISION", "FLOAT", "FLOAT", "FLOAT"},
    /* 7 Currency */     {"", "DECIMAL(18,4)", "MONEY", "NUMBER(18,4)", "NUMERIC(18,4)"},
    /* 8 BCD */          {"", "DECIMAL", "DECIMAL", "NUMBER", "NUMERIC"},
    /* 9 Date */         {"", "DATE", "DATE", "DATE", "TIMESTAMP"},
    /* 10 Time */        {"", "TIME", "TIME", "DATE", "TIMESTAMP"},
    /* 11 DateTime */    {"", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"},
    /* 12 Bytes */       {"", "", "BINARY", "RAW(16)", "CHARacter (16) FOR BIT DATA"},
    /* 13 VarBytes */    {"", "", "", "", ""},
    /* 14 AutoInc */     {"", "INTEGER", "INTEGER IDENTITY", "NUMBER(9,0)", "INTeger"},
    /* 15 Blob */        {"", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1M )"},
    /* 16 Memo */        {"", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1M )"},
    /* 17 Graphic */     {"", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1M )"},
    /* 18 FmtMemo */     {"", "BLOB SUB_TYPE 0 SEGMENT SIZE 80", "IMAGE", "CLOB", "BLOB( 1M )"},
    /* 19 */             {"", "", "", "", ""},
    /* 20 */             {"", "", "", "", ""},
    /* 21 XML */         {"", "BLOB SUB_TYPE 1", "XML", "XMLTYPE", "CLOB( 1M )"},
    /* 22 */             {"", "", "", "", ""},
    /* 23 FixedChar */   {"", "CHAR", "CHAR", "CHAR", "CHAR"},
    /* 24 WideString */  {"", "NVARCHAR", "NVARCHAR", "NVARCHAR2", "NVARCHAR"},
    /* 25 */             {"", "", "", "", ""},
    /* 26 */             {"", "", "", "", ""},
    /* 27 */             {"", "", "", "", ""},
    /* 28 */             {"", "", "", "", ""},
    /* 29 */             {"", "", "", "", ""},
    /* 30 */             {"", "", "", "", ""},
    /* 31 HugeClob */    {"", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1M )"},
    /* 32 */             {"", "", "", "", ""},
    /* 33 */             {"", "", "", "", ""},
    /* 34 */             {"", "", "", "", ""},
    /* 35 */             {"", "", "", "", ""},
    /* 36 SQLTimeStamp */{"", "TIMESTAMP", "DATETIME", "TIMESTAMP(6)", "TIMESTAMP"},
    /* 37 FMTBcdField */ {"", "DECIMAL", "BCD", "NUMBER", "number"},
    /* 38 FixedWideChar */{"CHAR", "CHAR", "CHAR", "char", "CHAR"},
    /* 39 WideMemo */    {"TEXT", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "TEXT", "clob", "CLOB( 1000K )"},
    /* 40 SQLTimeStamp */{"DATETIME", "TIMESTAMP", "DATETIME", "date", "TIMESTAMP"},
    /* 41 String */      {"", "", "", "", "TIMESTAMP"},
}};
// clang-format on

// ---- Settings ----------------------------------------------------------------------------------------------

bool BooleanAsChar = false;
bool KeepNVarChar = false;
bool OracleLongStringsAsMemo = false;
bool DB2LongStringsAsMemo = false;
bool FirebirdLongStringsAsMemo = false;
// GetSQLFieldType does not consult this pair: the Currency row of SQLFieldTypes spells out 18,4
// itself for Firebird, Oracle and DB2.
int CurrencyPrecision = 18;
int CurrencyDecimals = 4;
QString BooleanDefaultValue;
bool CleanComments = false;
bool RaiseOnStructureMismatch = false;
QString ScriptsBaseFolder;
bool SkipDictChecks = false;
// Read by AfterRetrieve at the moment an object is loaded. Switching it off stops further
// collecting but releases nothing; ClearRetrievedObjects does that.
bool KeepRetrievedObjects = false;

// Repeats the initial values of the globals above by hand, so a new setting or a changed default
// has to be entered in both places. Objects already collected under KeepRetrievedObjects stay
// collected.
void ResetExtDictSettings()
{
    BooleanAsChar = false;
    KeepNVarChar = false;
    OracleLongStringsAsMemo = false;
    DB2LongStringsAsMemo = false;
    FirebirdLongStringsAsMemo = false;
    CurrencyPrecision = 18;
    CurrencyDecimals = 4;
    BooleanDefaultValue.clear();
    CleanComments = false;
    RaiseOnStructureMismatch = false;
    ScriptsBaseFolder.clear();
    SkipDictChecks = false;
    KeepRetrievedObjects = false;
}

// ---- Messages -------------------------------------------------------------------------------------------

namespace DictGlobal {

namespace {

// One message in both languages. The texts are UTF-8 and are decoded as such in message(); the id
// is plain ASCII. Both texts need the same placeholders in the same order, because callers format
// whichever one is chosen with the same arguments.
struct TEntry
{
    const char* Id;
    const char* Italian;
    const char* English;
};

// clang-format off
const TEntry Entries[] = {
    {"STR_AUTO_UPDATE_STRCUTURE", "Vuoi aggiornare automaticamente la struttura della tabella?", "Do you want to automatically update table structure?"},
    {"ERR_TABLE_NOT_FOUND", "Errore: tabella \"%s\" non trovata!", "Error: table \"%s\" not found!"},
    {"ERR_TABELLA_NOME_NON_VALIDO", "Il nome della tabella %s non è accettato.", "The name of table %s is not accepted."},
    {"ERR_STOREDPROC_NOME_NON_VALIDO", "Il nome della stored procedure %s non è accettato.", "The name of stored procedure %s is not accepted."},
    {"ERR_SCRIPT_NOME_NON_VALIDO", "Il nome dello script %s non è accettato.", "The name of script %s is not accepted."},
    {"ERR_PACKAGE_NOME_NON_VALIDO", "Il nome del package %s non è accettato.", "The name of package %s is not accepted."},
    {"ERR_FUNCTION_NOME_NON_VALIDO", "Il nome della funzione %s non è accettato.", "The name of function %s is not accepted."},
    {"ERR_VIEW_NOME_NON_VALIDO", "Il nome della vista logica %s non è accettato.", "The name of logical view %s is not accepted."},
    {"ERR_TABELLA_NOME_CON_PREFISSO_RISERVATO", "Il nome della tabella %s inizia con il prefisso riservato %s.", "The name of table %s starts with the reserved prefix %s."},
    {"ERR_TABELLA_NOME_RISERVATO", "Il nome della tabella %s è riservato.", "The name of table %s is reserved."},
    {"ERR_TABELLA_SUBNAME_NON_ACCETTATO", "Il nome di %s della tabella %s non è accettato.", "The %s name of table %s is not accepted."},
    {"ERR_TABELLA_SUBNAME_UGUALE_NOME", "Il nome di %s della tabella %s è uguale al nome della tabella a cui appartiene.", "The %s name of table %s equals the name of the table it belongs to."},
    {"ERR_ID_HELP_MULTIPLO_STEP", "L'ID Help deve essere un multiplo di %d", "The Help ID must be a multiple of %d"},
    {"ERR_STORICO_TOT_CAMPI", "Le due tabelle hanno un numero di campi differente", "The two tables have a different number of fields"},
    {"CAMPO_DELL_INDICE_NON_ESISTE", "Il campo %s dell'indice %s non esiste nella tabella %s", "Field %s of index %s does not exist in table %s"},
    {"CAMPO_DELLA_RELAZIONE_NON_ESISTE", "Il campo %s della relazione %s non esiste nella tabella %s", "Field %s of relation %s does not exist in table %s"},
    {"CAMPO_DEL_TRIGGER_NON_ESISTE", "Il campo %s del trigger %s non esiste nella tabella %s", "Field %s of trigger %s does not exist in table %s"},
    {"NUMERO_CAMPO_MINORE_UGUALE_ZERO", "Il numero del campo non può essere minore o uguale a zero.", "The field number cannot be less than or equal to zero."},
    {"LEN_CAMPO_MINORE_DI_ZERO", "La lunghezza del campo non può essere minore di zero.", "The field length cannot be less than zero."},
    {"DEC_CAMPO_MINORE_DI_ZERO", "I decimali del campo non possono essere minori di zero.", "The field decimals cannot be less than zero."},
    {"PREC_CAMPO_MINORE_DI_ZERO", "La precisione del campo non può essere minore di zero.", "The field precision cannot be less than zero."},
    {"MOD_AGGIORNAMENTO_RELAZIONE_ERRATA", "La modalità di aggiornamento della relazione non è accettata.", "The update mode of the relation is not accepted."},
    {"MOD_CANCELLAZIONE_RELAZIONE_ERRATA", "La modalità di cancellazione della relazione non è accettata.", "The delete mode of the relation is not accepted."},
    {"TABELLA_NON_ESISTE", "La tabella %s non esiste nel Dizionario Dati.", "Table %s does not exist in the Data Dictionary."},
    {"TABELLA_LOOKUP_NON_ESISTE", "La tabella %s a cui la relazione %s fa riferimento non esiste nel Dizionario Dati.", "Table %s referred to by relation %s does not exist in the Data Dictionary."},
    {"TABELLA_TRIGGER_STORICO_NON_ESISTE", "La tabella %s a cui il trigger %s fa riferimento non esiste nel Dizionario Dati.", "Table %s referred to by trigger %s does not exist in the Data Dictionary."},
    {"ID_HELP_FUORI_RANGE", "L'ID Help %d di %s non rientra nei limiti consentiti: minimo: %d; massimo: %d.", "The Help ID %d of %s is outside the allowed limits: minimum: %d; maximum: %d."},
    {"NOME_TABELLA_ESISTENTE", "Il nome %s è già utilizzato da un'altra tabella.", "The name %s is already used by another table."},
    {"NOME_CAMPO_ESISTENTE", "Il nome %s è già utilizzato da un altro campo della medesima tabella.", "The name %s is already used by another field of the same table."},
    {"NUMERO_CAMPO_ESISTENTE", "Il numero %d è già utilizzato da un altro campo della medesima tabella.", "The number %d is already used by another field of the same table."},
    {"NOME_INDICE_ESISTENTE", "Il nome %s è già utilizzato da un indice.", "The name %s is already used by an index."},
    {"NOME_RELAZIONE_ESISTENTE", "Il nome %s è già utilizzato da una relazione.", "The name %s is already used by a relation."},
    {"NOME_TRIGGER_ESISTENTE", "Il nome %s è già utilizzato da un Trigger.", "The name %s is already used by a Trigger."},
    {"NOME_STOREDPROC_ESISTENTE", "Il nome %s è già utilizzato da una Stored Procedure.", "The name %s is already used by a Stored Procedure."},
    {"NOME_PACKAGE_ESISTENTE", "Il nome %s è già utilizzato da un Package.", "The name %s is already used by a Package."},
    {"NOME_VISTA_ESISTENTE", "Il nome %s è già utilizzato da una vista logica.", "The name %s is already used by a logical view."},
    {"CAMPO_NON_IMPOSTATO_OBBLIGATORIO", "Il campo %s della tabella %s non è impostato obbligatorio.", "Field %s of table %s is not set as required."},
    {"TIPO_CAMPO_NON_AMMESSO", "Il tipo di campo %s non è ammesso.", "The field type %s is not allowed."},
    {"TIPOLOGIA_CAMPO_NON_AMMESSA", "La tipologia di campo %s non è ammessa.", "The field kind %s is not allowed."},
    {"NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY", "Non è possibile togliere l'attributo Unique ad una Primary Key.", "The Unique attribute cannot be removed from a Primary Key."},
    {"CAMPO_OBBLIGATORIO", "Il campo è obbligatorio.", "The field is required."},
    {"ERR_STORICO_DISALLINEATO", "Errore nel trigger di storicizzazione %s.\r\nLa struttura dell'archivio storico %s è disallineata rispetto alla tabella %s:", "Error in the history trigger %s.\r\nThe structure of the history table %s does not match table %s:"},
    {"ERR_TABELLA_TEMPORANEA_DISALLINEATO", "Errore nella definizione della tabella %s.\r\nLa struttura della tabella temporanea %s è disallineata rispetto alla tabella %s:", "Error in the definition of table %s.\r\nThe structure of the temporary table %s does not match table %s:"},
    {"ERR_TABELLA_FREEZE_DISALLINEATO", "Errore nella definizione della tabella %s.\r\nLa struttura della tabella freeze %s è disallineata rispetto alla tabella %s:", "Error in the definition of table %s.\r\nThe structure of the freeze table %s does not match table %s:"},
    {"ERR_TABELLA_FE_DISALLINEATO", "Errore nella definizione della tabella %s.\r\nLa struttura della tabella Front End %s è disallineata rispetto alla tabella %s:", "Error in the definition of table %s.\r\nThe structure of the Front End table %s does not match table %s:"},
    {"TABLE_NOT_FOUND", "Errore: tabella \"%s\" inesistente.", "Error: table \"%s\" does not exist."},
    {"FILE_NOT_FOUND", "Errore: file \"%s\" non trovato!", "Error: file \"%s\" not found!"},
    {"DESC_VISTA_FOR_TABLE", "Vista per la tabella \"%s\"", "View for table \"%s\""},
    {"DESC_SP_STORE", "Memorizzazione dati di \"%s\"", "Data storage of \"%s\""},
    {"DESC_SP_CHECK", "Verifica dati di \"%s\"", "Data check of \"%s\""},
    {"TABLESPACE_GROUPS_MAPPING", "Il Tablespace \"%s\" contiene i gruppi \"%s\"", "The Tablespace \"%s\" holds the groups \"%s\""},
    {"STR_NESSUN_TIPO_DI_CAMPO", "La stringa \"%s\" non corrisponde a nessun tipo di campo!", "The string \"%s\" does not correspond with any field type!"},
    {"STR_NESSUNA_TIPOLOGIA_DI_CAMPO", "La stringa \"%s\" non corrisponde a nessuna tipologia di campo!", "The string \"%s\" does not correspond with any field kind!"},
};
// clang-format on

QString message(const char* id)
{
    // Ids are compared exactly, case included, and the first match wins. An id without an entry
    // does not fail: the id itself comes back as the text, which makes a missing entry visible to
    // the user.
    for (const TEntry& entry : Entries)
        if (qstrcmp(entry.Id, id) == 0)
            return GetMsgMultiLanguage(QStringLiteral("DictGlobal"), QString::fromLatin1(entry.Id),
                                       QString::fromUtf8(entry.Italian), QString::fromUtf8(entry.English));
    return QString::fromLatin1(id);
}

} // namespace

// Turns a name from the message list into a function of that name and uses the same spelling,
// through #Name, as the lookup id. Entries must therefore repeat the name letter for letter, odd
// spellings such as STR_AUTO_UPDATE_STRCUTURE included.
#define TAVORIN_DICTGLOBAL_DEFINE(Name)                                                                              \
    QString Name() { return message(#Name); }
TAVORIN_DICTGLOBAL_MESSAGES(TAVORIN_DICTGLOBAL_DEFINE)
#undef TAVORIN_DICTGLOBAL_DEFINE

} // namespace DictGlobal

using namespace DictGlobal;

// ---- Base class ---------------------------------------------------------------------------------------------

namespace {

// The list lives inside the function so that it is built on first use and does not depend on the
// order in which other files' globals are initialised. Each entry stands for one reference taken
// in AfterRetrieve.
QList<TPersaObject*>& retrievedObjects()
{
    static QList<TPersaObject*> list;
    return list;
}

} // namespace

const TClassInfo& TBvPersaObject::ClassInfo()
{
    // Built once, on the first call, and shared afterwards, so the returned reference stays valid
    // until the program ends. The factory creates objects from a connector, matching the
    // constructor's argument.
    static const TClassInfo info(
        TClassInfoBuilder<TBvPersaObject>("TBvPersaObject").Parent<TPersaObject>().Factory<TPersaConnector*>());
    return info;
}

// Narrows the general retrieval to this class family. Null means the base found nothing and is
// passed on; an object of another class than asked for is an error and not a null.
TBvPersaObject* TBvPersaObject::Retrieve(const TClassInfo& objectClass, const QString& objectId,
                                         bool createIfMissing, bool refresh, TPersaConnector* connector,
                                         TPersaAbstractObjectData* objectData)
{
    TPersaObject* object =
        TPersaObject::Retrieve(objectClass, objectId, createIfMissing, refresh, connector, objectData);
    if (!object)
        return nullptr;
    // Both tests are needed: the cast proves the object is a TBvPersaObject, and InheritsFrom
    // proves it is of the requested class, which the cast alone cannot tell when objectClass is a
    // descendant.
    auto* result = dynamic_cast<TBvPersaObject*>(object);
    if (!result || !object->InheritsFrom(objectClass)) {
        // Hands the reference to a smart pointer before the error is raised, so the rejected
        // object is let go while the exception unwinds.
        TPersaObjectPtr<TPersaObject> drop(object);
        RaiseInvalidCast(*object, objectClass);
    }
    return result;
}

// Fills the list with attribute names and attaches the metadata pointer to each one. The list is
// emptied first, so a class without a member map gives an empty list and not the previous
// contents. UpdateTimeStamp is left out whatever its category.
void TBvPersaObject::GetAttributeList(const TClassInfo& objectClass, TSet<TPersaAttributeCategory> categories,
                                      TStrings* attributeList)
{
    attributeList->Clear();
    TPersaAttributeMap* map = TPersaObject::Metadata(objectClass)->MemberMap();
    if (!map)
        return;
    for (int i = 0; i < map->Count(); ++i) {
        TPersaAttributeMetadata* metadata = map->Items(i);
        if (categories.Contains(metadata->Category()) &&
            !SameText(metadata->Name(), QStringLiteral("UpdateTimeStamp")))
            attributeList->AddObject(metadata->Name(), metadata);
    }
}

bool TBvPersaObject::IsNewerThan(TDBType dbType, TXMLFilesAccessor* accessor, TDateTime aDateTime)
{
    // Equal times count as newer. A missing file has age 0, so the answer is then false for any
    // positive aDateTime.
    return GetObjectFileAge(accessor, dbType) >= aDateTime;
}

QString TBvPersaObject::GetObjectFileName(TXMLFilesAccessor* accessor)
{
    // Built from the current Id, so after a rename that is not yet stored this is the path of the
    // new name, not of the file the object was loaded from. BeforeStore works out the old path
    // separately from PersistentId.
    return accessor->GetObjectFileName(Metadata()->StorageName(), ClassName(), Id());
}

// Gives 0 when the file's age cannot be read, which IsNewerThan treats as older than any real
// date. The dialect plays no part here.
TDateTime TBvPersaObject::GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType)
{
    TDateTime age = 0;
    if (!PersaFileAge(GetObjectFileName(accessor), age))
        return 0;
    return age;
}

void TBvPersaObject::AfterRetrieve()
{
    TPersaObject::AfterRetrieve();
    if (KeepRetrievedObjects) {
        // Takes an extra reference so the object outlives its caller's use of it.
        // ClearRetrievedObjects gives it back, one for each list entry, so an object that passes
        // here twice is listed and released twice.
        AddRef();
        retrievedObjects().append(this);
    }
}

// Stops a rename from overwriting another object's file. An object renamed from A to B is refused
// when the file of B already exists and is a different file from that of A.
void TBvPersaObject::BeforeStore()
{
    TPersaObject::BeforeStore();
    // Only a stored, independent object whose Id changed can clash this way. New objects and those
    // with an unchanged Id leave here, as do owned ones.
    if (!IsPersistent() || PersistentId() == Id() || IsOwned())
        return;
    auto* xml = dynamic_cast<TPersaXMLConnector*>(Connector());
    TXMLFilesAccessor* accessor = xml ? xml->Accessor() : nullptr;
    // Without an XML connector and its accessor there are no object files to compare, so the check
    // ends quietly.
    if (!accessor)
        return;
    const QString storage = Metadata()->StorageName();
    const QString target = accessor->GetObjectFileName(storage, ClassName(), Id());
    const QString own = accessor->GetObjectFileName(storage, ClassName(), PersistentId());
    // Compares canonical paths, so two spellings that lead through links to one and the same file
    // are not taken for a clash. If the old file is gone its canonical path is empty, and an
    // existing target is then refused.
    if (FileExists(target) && QFileInfo(target).canonicalFilePath() != QFileInfo(own).canonicalFilePath())
        RaiseBvErrorFmt(BvPersaObjectNameMessages::ERR_NOME_GIA_UTILIZZATO(),
                        {Id(), ClassName()});
}

int RetrievedObjectCount()
{
    return retrievedObjects().size();
}

void ClearRetrievedObjects()
{
    // Moves the entries to a local list before anything is freed, so whatever the freeing sets off
    // finds an empty shared list and cannot disturb this loop.
    QList<TPersaObject*> list;
    list.swap(retrievedObjects());
    for (TPersaObject* object : list)
        TPersaObject::Free(object);
}

// ---- Errors and names --------------------------------------------------------------------------------

void RaiseBvError(const QString& msg)
{
    throw EBvPersaError(msg);
}

void RaiseBvErrorFmt(const QString& msg, std::initializer_list<TVarRec> args)
{
    throw EBvPersaError(Format(msg, args));
}

// Accepts ASCII letters, digits and underscores, starting with a letter: "CLI_2" passes, while
// "2CLI", "_CLI", "CLI-2" and the empty name do not. Length is not tested here, so a caller with a
// size limit has to check it itself.
bool IsValidDictName(const QString& name)
{
    if (name.isEmpty())
        return false;
    // Written out as ranges because QChar's own letter test would also accept accented and
    // non-Latin letters.
    auto isLetter = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'));
    };
    if (!isLetter(name.at(0)))
        return false;
    for (QChar c : name)
        if (!isLetter(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('_'))
            return false;
    return true;
}

// Applies three rules in order: the general name form, the reserved prefix SYS, and one reserved
// whole name. Case is ignored in the last two, so "sys_log" is refused while "SY" passes. Failures
// are thrown as Exception; callers that need EBvPersaError go through CheckAsBvError.
void CheckTableName(const QString& name)
{
    if (!IsValidDictName(name))
        throw Exception(Format(ERR_TABELLA_NOME_NON_VALIDO(), {name}));
    if (SameText(name.left(3), QStringLiteral("SYS")))
        throw Exception(Format(ERR_TABELLA_NOME_CON_PREFISSO_RISERVATO(), {name, QStringLiteral("SYS")}));
    if (SameText(name, QStringLiteral("DTPROPERTIES")))
        throw Exception(Format(ERR_TABELLA_NOME_RISERVATO(), {name}));
}

// Checks the name of something belonging to a table. It must have the general name form and differ
// from the table's own name, ignoring case. Both messages take the sub-name first and the table
// second.
void CheckTableSubName(const QString& tableName, const QString& subName)
{
    if (!IsValidDictName(subName))
        throw Exception(Format(ERR_TABELLA_SUBNAME_NON_ACCETTATO(), {subName, tableName}));
    if (SameText(subName, tableName))
        throw Exception(Format(ERR_TABELLA_SUBNAME_UGUALE_NOME(), {subName, tableName}));
}

namespace {

// Shared body of the checks below, which differ only in their message. That message must hold
// exactly one %s for the rejected name.
void checkPlainName(const QString& name, const QString& message)
{
    if (!IsValidDictName(name))
        throw Exception(Format(message, {name}));
}

} // namespace

void CheckStoredProcName(const QString& name)
{
    checkPlainName(name, ERR_STOREDPROC_NOME_NON_VALIDO());
}

void CheckScriptName(const QString& name)
{
    checkPlainName(name, ERR_SCRIPT_NOME_NON_VALIDO());
}

void CheckPackageName(const QString& name)
{
    checkPlainName(name, ERR_PACKAGE_NOME_NON_VALIDO());
}

void CheckFunctionName(const QString& name)
{
    checkPlainName(name, ERR_FUNCTION_NOME_NON_VALIDO());
}

void CheckViewName(const QString& name)
{
    checkPlainName(name, ERR_VIEW_NOME_NON_VALIDO());
}

// Runs a check and makes its failure arrive as EBvPersaError with the same text, so callers need
// to handle one type.
void CheckAsBvError(const std::function<void()>& check)
{
    try {
        // An error that already has the right type is rethrown unchanged. This handler must stay
        // before the general one, which would otherwise build a new exception from the message and
        // lose the original object.
        check();
    } catch (const EBvPersaError&) {
        throw;
    } catch (const Exception& e) {
        throw EBvPersaError(e.Message());
    }
}

QString GetHistoryTableName(const QString& tableName)
{
    // Only prefixes the name, for example ORDERS gives ST_ORDERS. The result is three characters
    // longer and is not checked against any length limit here.
    return QStringLiteral("ST_") + tableName;
}

QString GetAuditObjectName(const QString& tableName, const QString& action)
{
    // The action goes between prefix and table: table ORDERS with action INS gives AU_INS_ORDERS.
    return QStringLiteral("AU_") + action + QLatin1Char('_') + tableName;
}

QString JoinWithUnderscore(const QString& first, const QString& second)
{
    return first + QLatin1Char('_') + second;
}

// ---- Field kinds and types ---------------------------------------------------------------------------

QString FieldKindToStr(int kind)
{
    // A number outside the table gives an empty string instead of reading past the array, so
    // writing an unknown kind does not throw. StrToFieldKind, the way back, does throw on an empty
    // name.
    return kind >= 0 && kind < int(FieldKindNames.size()) ? QString::fromLatin1(FieldKindNames[kind]) : QString();
}

QString FieldTypeToStr(int type)
{
    return type >= 0 && type < int(FieldTypeNames.size()) ? QString::fromLatin1(FieldTypeNames[type]) : QString();
}

// Reads a type name, ignoring case. An empty name means type 0, Unknown, whereas any other text
// that matches nothing raises EConvertError.
int StrToFieldType(const QString& name)
{
    if (name.isEmpty())
        return 0;
    // The search runs upwards and stops at the first hit, so "SQLTimeStamp" gives 36 and "String"
    // gives 1, although both names appear again later in the table.
    for (int i = 0; i < int(FieldTypeNames.size()); ++i)
        if (SameText(name, QString::fromLatin1(FieldTypeNames[i])))
            return i;
    throw EConvertError(Format(STR_NESSUN_TIPO_DI_CAMPO(), {name}));
}

// Unlike StrToFieldType there is no default here: an empty name is an error just like an unknown
// one.
int StrToFieldKind(const QString& name)
{
    for (int i = 0; i < int(FieldKindNames.size()); ++i)
        if (!name.isEmpty() && SameText(name, QString::fromLatin1(FieldKindNames[i])))
            return i;
    throw EConvertError(Format(STR_NESSUNA_TIPOLOGIA_DI_CAMPO(), {name}));
}

// Looks the base type up by field type and dialect, then adjusts it for the two options and adds
// the size on request. It works from its arguments alone, so the global settings of similar name
// have no effect unless the caller passes them in.
QString GetSQLFieldType(int fieldType, TDBType dbType, int size, int precision, bool includeSizePrecision,
                        bool booleanAsChar, bool keepNVarChar)
{
    using namespace BvFieldType;
    const int dialect = int(dbType);
    QString result;
    // SQLFieldTypes has 42 rows while FieldTypeNames has 52 names, so types from 42 on have no SQL
    // type. They and unknown dialects leave the text empty instead of indexing outside the table.
    if (fieldType >= 0 && fieldType < int(SQLFieldTypes.size()) && dialect >= 0 && dialect < 5)
        result = QString::fromLatin1(SQLFieldTypes[fieldType][dialect]);
    // Also changes the working type and size, so that the size step below treats the field as a
    // one-character string: VARCHAR(1), or VARCHAR(1 CHAR) on Oracle. Changing only the text would
    // leave it without a length.
    if (booleanAsChar && fieldType == ftBoolean) {
        result = QStringLiteral("VARCHAR");
        fieldType = ftString;
        size = 1;
    }
    // Replaces the national type with plain VARCHAR for every dialect, Oracle included, where the
    // table would give NVARCHAR2. The field type stays ftWideString, which decides the form of the
    // length below.
    if (fieldType == ftWideString && !keepNVarChar)
        result = QStringLiteral("VARCHAR");
    if (!includeSizePrecision)
        return result;
    if (fieldType == ftString || fieldType == ftFmtMemo || fieldType == ftFixedChar || fieldType == ftWideString) {
        // Oracle lengths are marked as characters, since a bare number may be counted in bytes: a
        // String of 30 gives VARCHAR2(30 CHAR). Wide strings take the bare number because
        // NVARCHAR2 does not accept the CHAR qualifier: with keepNVarChar the result is
        // NVARCHAR2(30).
        if (dbType == TDBType::TDbOracle && fieldType != ftWideString)
            result += QLatin1Char('(') + QString::number(size) + QStringLiteral(" CHAR)");
        else
            result += QLatin1Char('(') + QString::number(size) + QLatin1Char(')');
    } else if (fieldType == ftBCD || fieldType == ftFMTBcd) {
        // For decimals, size holds the digits after the point and is written second: precision 18
        // and size 4 give NUMBER(18,4) on Oracle. A precision of 0 is written as 1, because SQL
        // does not allow a number of zero digits.
        result += QLatin1Char('(') + QString::number(precision != 0 ? precision : 1) + QLatin1Char(',') +
                  QString::number(size) + QLatin1Char(')');
    }
    return result;
}

// ---- Files and text ----------------------------------------------------------------------------------

namespace {

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

// Worked out anew on every call, so a folder set by SetExtDictProgramFolder counts from the next
// template load. An empty override means the folder of the running program. The result ends with a
// delimiter, which LoadSQLTemplate relies on when it appends to it.
QString programFolder()
{
    const QString& folder = programFolderOverride();
    return IncludeTrailingPathDelimiter(folder.isEmpty() ? ExtractFileDir(ParamStr(0)) : folder);
}

// Splits at LF or CR LF and drops one empty last piece, the one left by a final line end. So
// "A\r\nB\r\n" gives two lines, blank lines inside the text are kept, and an empty text gives no
// lines.
QStringList splitLines(const QString& text)
{
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normal.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// Passing an empty string returns to the folder of the running program.
void SetExtDictProgramFolder(const QString& folder)
{
    programFolderOverride() = folder;
}

// Finds a template by its name without extension and returns its text with CR LF line ends. Raises
// EInOutError, naming the path it tried, when there is no such file.
QString LoadSQLTemplate(const QString& templateName)
{
    const QString program = programFolder();
    // Looks beside the program folder first and only then inside it: for /opt/app/bin/ that is
    // /opt/app/Templates, then /opt/app/bin/Templates. The first folder that exists is used alone,
    // and a template missing there is not sought in the other.
    QString folder = QDir::cleanPath(program + QStringLiteral("../Templates"));
    if (!DirectoryExists(folder))
        folder = program + QStringLiteral("Templates");
    folder = IncludeTrailingPathDelimiter(folder);
    QString fileName = folder + templateName + QStringLiteral(".sql");
    // The templates may come from Windows with another case.
    if (!FileExists(fileName) && DirectoryExists(folder)) {
        // Reached only when the exact spelling is absent, which matters on file systems that
        // distinguish case. The first entry equal apart from case is taken.
        const QStringList entries = QDir(folder).entryList(QDir::Files);
        for (const QString& entry : entries)
            if (SameText(entry, templateName + QStringLiteral(".sql"))) {
                fileName = folder + entry;
                break;
            }
    }
    if (!FileExists(fileName))
        throw EInOutError(Format(FILE_NOT_FOUND(), {fileName}));
    return LoadTextFile(fileName, false);
}

// Reads a whole file and gives every line break as CR LF, whatever mix of LF and CR LF it holds.
// With closeEveryLine the last line is closed too: "a\nb" becomes "a\r\nb\r\n" with it and
// "a\r\nb" without.
QString LoadTextFile(const QString& fileName, bool closeEveryLine)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(file.errorString() + QStringLiteral(" (") + fileName + QLatin1Char(')'));
    QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark is removed before decoding, as it would otherwise count as part of
    // the first line.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    const QString text = DecodeText(bytes);
    QString normal = text;
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normal.split(QLatin1Char('\n'));
    // Remembered before the empty last piece is removed, so that a final line end in the file is
    // written back even when closeEveryLine is false.
    const bool endsWithLineEnd = !normal.isEmpty() && normal.endsWith(QLatin1Char('\n'));
    if (endsWithLineEnd)
        lines.removeLast();
    // Splitting an empty text still yields one empty line. Without this, an empty file read with
    // closeEveryLine would come back as a single line break.
    if (normal.isEmpty())
        lines.clear();
    QString result;
    for (int i = 0; i < lines.size(); ++i) {
        result += lines.at(i);
        if (closeEveryLine || i + 1 < lines.size() || endsWithLineEnd)
            result += QStringLiteral("\r\n");
    }
    return result;
}

namespace {

// Expands macros in the folder part only and leaves the file name as it is, even if it looks like
// a macro. A name without a folder is returned with nothing but its delimiters normalised.
QString expandFolder(const QString& fileName, int passes)
{
    const QString normal = NormalizePathDelimiters(fileName);
    const int slash = normal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return normal;
    QString folder = normal.left(slash + 1);
    // A further pass expands macros that the previous one brought in through a macro's value.
    for (int i = 0; i < passes; ++i)
        folder = ExpandPathMacros(0, folder);
    return IncludeTrailingPathDelimiter(folder) + normal.mid(slash + 1);
}

} // namespace

QString ExpandFileNameMacros(const QString& fileName)
{
    // Two passes resolve a macro whose value contains another macro; deeper nesting is left
    // unexpanded.
    return expandFolder(fileName, 2);
}

QString CollapseFileNameMacros(const QString& fileName)
{
    const QString normal = NormalizePathDelimiters(fileName);
    const int slash = normal.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return normal;
    QString folder = normal.left(slash + 1);
    // Changes the folder in place. As in expandFolder, the file name is split off first, so only
    // the folder can be replaced by a macro.
    CollapsePathMacros(0, folder);
    return IncludeTrailingPathDelimiter(folder) + normal.mid(slash + 1);
}

QString ExtractFileNameNoExt(const QString& fileName)
{
    const QString name = ExtractFileName(NormalizePathDelimiters(fileName));
    // Cuts at the last dot, so "a.b.sql" gives "a.b" and a name without a dot is returned whole.
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

namespace {

// The path with every existing leading folder's links resolved.
QString resolvedPath(const QString& path)
{
    // Starts from the absolute, cleaned path, then climbs until something exists, because a
    // canonical path can only be had for existing files. If /dict links to /data/dict and
    // /dict/new is not there yet, /dict/new/V.xml resolves to /data/dict/new/V.xml.
    QString existing = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(path);
        // Each missing piece is put in front of those found earlier, together with its leading
        // slash, so the rest can simply be appended to the resolved folder.
        rest = existing.mid(slash) + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// Expects a path already passed through resolvedPath and resolves only the folder. Both sides need
// the same treatment, or a link in one of them would make a file inside the folder seem to be
// outside.
bool isUnder(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString base = resolvedPath(folder);
    // A cleared folder setting reads "/": it allows nothing.
    if (base == QLatin1String("/"))
        return false;
    // The added slash makes this a test for a whole folder name: /dict2/V.xml is not under /dict.
    // The folder itself does not count as being under itself.
    return path.startsWith(base + QLatin1Char('/'));
}

} // namespace

// Lets a file pass only when it lies under the connector's root folder or under the dictionary
// folder, and raises EInOutError otherwise. It has to be called before the write, since it only
// tests the path and leaves the disk untouched.
void CheckWritableDictPath(const QString& fileName, TPersaConnector* connector, const QString& objectName)
{
    const QString path = resolvedPath(fileName);
    // Stays empty when the connector is null, is not an XML one or has no accessor. isUnder
    // refuses an empty folder, so only the dictionary folder can then allow the file.
    QString root;
    if (auto* xml = dynamic_cast<TPersaXMLConnector*>(connector))
        if (TXMLFilesAccessor* accessor = xml->Accessor())
            root = accessor->RootFolder();
    if (isUnder(path, root) || isUnder(path, GetDictionaryPath()))
        return;
    throw EInOutError(Format(BvPersaObjectMessages::ERR_FILE_FUORI_DIZIONARIO(),
                             {fileName, objectName}));
}

// Tests for four digits, two and two with the separator between them. Positions shift with the
// separator's length: "2024-01-31" has its numbers at 1, 6 and 9, and "20240131" with an empty
// separator at 1, 5 and 7. Only the layout counts, not whether month and day exist, and text after
// the day, such as a time, is ignored.
bool IsDateStringWithSeparator(const QString& text, const QString& separator)
{
    const int l = separator.size();
    auto isNumber = [&](int position, int count) {
        const QString part = text.mid(position - 1, count);
        // At the end of a short text mid() returns fewer characters, so the length test rejects a
        // truncated date. The trim below means a blank-padded number such as " 1" is still
        // accepted.
        if (part.size() != count)
            return false;
        bool ok = false;
        part.trimmed().toInt(&ok);
        return ok && !part.trimmed().isEmpty();
    };
    if (!isNumber(1, 4) || !isNumber(5 + l, 2) || !isNumber(7 + 2 * l, 2))
        return false;
    return text.mid(4, l) == separator && text.mid(6 + l, l) == separator;
}

// Turns a list of field names, one to a line, into SQL lines. With mask "%s = :%s" and separator
// ",", the lines CODE and DESC become "CODE = :CODE," and "DESC = :DESC". With useNulls the first
// placeholder becomes NULL, so "%s AS %s" gives "NULL AS CODE".
QString FormatFieldLines(const QString& lines, const QString& formatMask, const QString& separator, bool useNulls)
{
    QStringList list = splitLines(lines);
    for (int i = 0; i < list.size(); ++i) {
        const QString trimmed = Trim(list.at(i));
        if (trimmed.isEmpty())
            continue;
        // The separator goes on the line before, once another field is known to follow, so the
        // last field gets none. That line has already been formatted, so the separator never
        // passes through Format.
        if (i > 0)
            list[i - 1] += separator;
        list[i] = useNulls ? Format(formatMask, {QStringLiteral("NULL"), trimmed})
                           : Format(formatMask, {trimmed, trimmed});
    }
    QString result;
    for (const QString& line : list)
        result += line + QStringLiteral("\r\n");
    return result;
}

// ---- XML documents -------------------------------------------------------------------------------------

const TBvXMLNode* TBvXMLNode::Child(const QString& name) const
{
    // Looks at direct children only, with case counting, and returns the first of several equal
    // names. The pointer belongs to the tree and is valid only as long as the tree is.
    for (const auto& child : Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

// Builds the tree in one pass and gives the caller ownership of the root, which owns everything
// below it. Element names are kept without namespace prefix, and attributes are not kept. The file
// name is used only for the error message.
std::unique_ptr<TBvXMLNode> ParseBvXMLDocument(const QByteArray& text, const QString& fileName)
{
    QXmlStreamReader reader(text);
    std::unique_ptr<TBvXMLNode> root;
    // The elements not yet closed, outermost first. The raw pointers stay valid while the tree
    // grows, because the nodes sit on the heap and only the owning pointers move.
    std::vector<TBvXMLNode*> open;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            auto node = std::make_unique<TBvXMLNode>();
            node->Name = reader.name().toString();
            // Taken before node is moved into the root or its parent, after which node is empty.
            TBvXMLNode* raw = node.get();
            if (open.empty()) {
                if (root)
                    break;
                root = std::move(node);
            } else {
                open.back()->Children.push_back(std::move(node));
            }
            open.push_back(raw);
        } else if (reader.isEndElement()) {
            if (!open.empty())
                open.pop_back();
        } else if (reader.isCharacters() && !open.empty()) {
            // Appended and not assigned, because the reader may deliver one text in several
            // pieces. Text between child elements, line breaks included, therefore gathers in the
            // parent's Text.
            open.back()->Text += reader.text().toString();
        }
    }
    // Tested after the loop, so a document broken halfway is rejected as a whole and the part
    // already built is freed. The second condition catches a document that ended without any
    // element.
    if (reader.hasError() || !root)
        throw EInOutError(Format(BvPersaObjectMessages::ERR_CARICAMENTO_FILE_RIGA(),
                                 {fileName, int(reader.lineNumber()),
                                  reader.hasError() ? reader.errorString() : BvPersaObjectMessages::STR_DOCUMENTO_VUOTO()}));
    return root;
}

std::unique_ptr<TBvXMLNode> LoadBvXMLDocument(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EInOutError(file.errorString() + QStringLiteral(" (") + fileName + QLatin1Char(')'));
    // Passes the raw bytes on, so the XML reader itself determines the encoding from the document.
    return ParseBvXMLDocument(file.readAll(), fileName);
}

// Fills one simple attribute from the child element of the same name. Attributes of other kinds
// are passed over silently, so a caller may run it over a whole attribute list.
void LoadSimpleFromXML(const TBvXMLNode& node, TPersaAttribute* attribute)
{
    if (!dynamic_cast<TPersaSimple*>(attribute))
        return;
    // A missing element leaves the attribute's value alone, while an element that is present but
    // empty sets it from an empty string.
    if (const TBvXMLNode* child = node.Child(attribute->Name()))
        attribute->SetAsString(child->Text);
}

// Reads a reference stored as attribute element, then class element, then Id. If the attribute
// element or the class element is missing, the attribute keeps its value.
void LoadReferenceFromXML(const TBvXMLNode& node, TPersaReference* attribute, const TClassInfo& objectClass,
                          TPersaConnector* connector)
{
    const TBvXMLNode* element = node.Child(attribute->Name());
    if (!element)
        return;
    // The class name is tried as it stands first. The second attempt replaces the seven characters
    // "TBvDict" with "TDict", so TBvDictView is also found under TDictView.
    const TBvXMLNode* classElement = element->Child(objectClass.Name());
    // A document read straight from an older product's file names the
    // class as the files do.
    if (!classElement && objectClass.Name().startsWith(QLatin1String("TBvDict")))
        classElement = element->Child(QStringLiteral("TDict") + objectClass.Name().mid(7));
    if (!classElement)
        return;
    const TBvXMLNode* idElement = classElement->Child(QStringLiteral("Id"));
    const QString id = idElement ? idElement->Text : QString();
    // Asks for an existing object only and never creates one. If none is found, SetValue receives
    // null instead of the old reference being kept. The smart pointer gives up the reference from
    // Retrieve at the end of the method.
    TPersaObjectPtr<TPersaObject> object(TPersaObject::Retrieve(objectClass, id, false, false, connector));
    attribute->SetValue(object.get());
}
