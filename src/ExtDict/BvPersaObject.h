#pragma once

// The shared ground of the external dictionary: the older product's data
// dictionary, a folder of XML object files whose classes the files name
// "TDict..." and memory names "TBvDict...". Holds the persistent base class,
// the dialect enumeration and its tables, the field-type and field-kind name
// tables, the name checks, the object-name builders, the text-file helpers,
// the "DictGlobal" messages and the module settings the model reads.
//
// The C++ classes of this model are named TBvDict... and so never meet the
// dictionary model's TDict... classes, which live in the same program.

#include "Exceptions.h"
#include "PersaObject.h"
#include "PersaStreamable.h"

#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <vector>

class TXMLFilesAccessor;
class TPersaAttribute;
class TPersaReference;
class TStrings;

TAVORIN_DECLARE_EXCEPTION(EBvPersaError, EPersaError);

// The database dialect; the MS SQL Server column is the generic one.
enum class TDBType : quint8 { TDbUNKNOW, TDbINTERBASE, TDbMSSQL, TDbOracle, TDbDB2 };
TAVORIN_ENUM_NAMES(TDBType, "TDbUNKNOW", "TDbINTERBASE", "TDbMSSQL", "TDbOracle", "TDbDB2");

enum class TSpType { spCheck, spStore, spApply };
TAVORIN_ENUM_NAMES(TSpType, "spCheck", "spStore", "spApply");

enum class TUpdateOperation { uoNew, uoUpgrade, uoDelete };
TAVORIN_ENUM_NAMES(TUpdateOperation, "uoNew", "uoUpgrade", "uoDelete");

using TGetFileNameEvent = std::function<void(TDBType dbType, TObject* sender, QString& outFileName)>;

// Display names by dialect.
extern const std::array<const char*, 5> DialectNames;
// Field-kind names by ordinal (0..4), field-type names by ordinal (0..51).
extern const std::array<const char*, 5> FieldKindNames;
extern const std::array<const char*, 52> FieldTypeNames;
// SQL column type of the field types 0..41 per dialect (exact texts).
extern const std::array<std::array<const char*, 5>, 42> SQLFieldTypes;

// Field-type ordinals the model names.
namespace BvFieldType {
constexpr int ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4, ftBoolean = 5, ftFloat = 6,
              ftCurrency = 7, ftBCD = 8, ftDate = 9, ftTime = 10, ftDateTime = 11, ftBytes = 12, ftAutoInc = 14,
              ftBlob = 15, ftMemo = 16, ftGraphic = 17, ftFmtMemo = 18, ftXML = 21, ftFixedChar = 23,
              ftWideString = 24, ftHugeClob = 31, ftSQLTimeStamp = 36, ftFMTBcd = 37;
} // namespace BvFieldType

// ---- Module settings (start values: false, 0, empty) ----------------------------------------------------
extern bool BooleanAsChar;
extern bool KeepNVarChar;
extern bool OracleLongStringsAsMemo;
extern bool DB2LongStringsAsMemo;
extern bool FirebirdLongStringsAsMemo;
// Precision and decimals of the exact type that replaces Currency in a
// derived dialect column: those of the Currency row of SQLFieldTypes.
extern int CurrencyPrecision;
extern int CurrencyDecimals;
extern QString BooleanDefaultValue;
extern bool CleanComments;
extern bool RaiseOnStructureMismatch;
extern QString ScriptsBaseFolder;
extern bool SkipDictChecks;
extern bool KeepRetrievedObjects;
// Puts every setting back to its start value.
void ResetExtDictSettings();

// ---- Base class ---------------------------------------------------------------------------------------

class TBvPersaObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvPersaObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    // The object of this class with that Id; EInvalidCast when the stored
    // object is of another class. The caller owns the reference.
    static TBvPersaObject* Retrieve(const TClassInfo& objectClass, const QString& objectId,
                                    bool createIfMissing = false, bool refresh = false,
                                    TPersaConnector* connector = nullptr,
                                    TPersaAbstractObjectData* objectData = nullptr);
    // The attribute names of the class's member map whose category is in
    // the set, each with its metadata as the item's object; no
    // "UpdateTimeStamp".
    static void GetAttributeList(const TClassInfo& objectClass, TSet<TPersaAttributeCategory> categories,
                                 TStrings* attributeList);

    virtual bool IsNewerThan(TDBType dbType, TXMLFilesAccessor* accessor, TDateTime aDateTime);
    virtual QString GetObjectFileName(TXMLFilesAccessor* accessor);
    // 0 when the file does not exist.
    virtual TDateTime GetObjectFileAge(TXMLFilesAccessor* accessor, TDBType dbType);

protected:
    void AfterRetrieve() override;
    // A stored object whose Id changed onto the Id of another stored object
    // of its class is refused before any file is written.
    void BeforeStore() override;
};

// Objects kept while KeepRetrievedObjects is set (one reference each).
int RetrievedObjectCount();
void ClearRetrievedObjects();

// ---- Errors and name checks ------------------------------------------------------------------------------

[[noreturn]] void RaiseBvError(const QString& msg);
[[noreturn]] void RaiseBvErrorFmt(const QString& msg, std::initializer_list<TVarRec> args);

// A letter first, then letters, digits and "_" (ASCII only).
bool IsValidDictName(const QString& name);
// These raise Exception with the formatted message.
void CheckTableName(const QString& name);
void CheckTableSubName(const QString& tableName, const QString& subName);
void CheckStoredProcName(const QString& name);
void CheckScriptName(const QString& name);
void CheckPackageName(const QString& name);
void CheckFunctionName(const QString& name);
void CheckViewName(const QString& name);
// Runs a name check and raises its failure as EBvPersaError.
void CheckAsBvError(const std::function<void()>& check);

// ---- Object names ----------------------------------------------------------------------------------------

QString GetHistoryTableName(const QString& tableName);
QString GetAuditObjectName(const QString& tableName, const QString& action);
QString JoinWithUnderscore(const QString& first, const QString& second);

// ---- Field kinds and types -------------------------------------------------------------------------------

QString FieldKindToStr(int kind);
QString FieldTypeToStr(int type);
// EConvertError STR_NESSUN_TIPO_DI_CAMPO for an unknown name; "" is 0.
int StrToFieldType(const QString& name);
// EConvertError STR_NESSUNA_TIPOLOGIA_DI_CAMPO for any other name, "" too.
int StrToFieldKind(const QString& name);
QString GetSQLFieldType(int fieldType, TDBType dbType, int size, int precision, bool includeSizePrecision,
                        bool booleanAsChar, bool keepNVarChar);

// ---- Files and text --------------------------------------------------------------------------------------

// The program folder the templates are looked up beside (tests set it);
// empty means the running program's folder.
void SetExtDictProgramFolder(const QString& folder);
QString LoadSQLTemplate(const QString& templateName);
QString LoadTextFile(const QString& fileName, bool closeEveryLine);
QString ExpandFileNameMacros(const QString& fileName);
QString CollapseFileNameMacros(const QString& fileName);
QString ExtractFileNameNoExt(const QString& fileName);
// A path taken from dictionary data that the model is about to write:
// EInOutError naming the file and the object unless, symbolic links
// resolved, it lies under the connector's dictionary folder or the folder
// "{DictionaryPath}" names.
void CheckWritableDictPath(const QString& fileName, TPersaConnector* connector, const QString& objectName);
bool IsDateStringWithSeparator(const QString& text, const QString& separator);
QString FormatFieldLines(const QString& lines, const QString& formatMask, const QString& separator, bool useNulls);

// ---- XML documents and single attributes ---------------------------------------------------------------

// An element of a parsed XML document: its name, its text and its child
// elements in document order.
struct TBvXMLNode
{
    QString Name;
    QString Text;
    std::vector<std::unique_ptr<TBvXMLNode>> Children;
    // The first child element of that name, or nullptr.
    const TBvXMLNode* Child(const QString& name) const;
};

// The document element of the file; EInOutError naming the file and the
// line when it cannot be read or parsed.
std::unique_ptr<TBvXMLNode> LoadBvXMLDocument(const QString& fileName);
std::unique_ptr<TBvXMLNode> ParseBvXMLDocument(const QByteArray& text, const QString& fileName);

class TPersaAttribute;
class TPersaReference;
void LoadSimpleFromXML(const TBvXMLNode& node, TPersaAttribute* attribute);
void LoadReferenceFromXML(const TBvXMLNode& node, TPersaReference* attribute, const TClassInfo& objectClass,
                          TPersaConnector* connector);

// ---- Messages of section "DictGlobal" -----------------------------------------------------------------

namespace DictGlobal {
#define TAVORIN_DICTGLOBAL_MESSAGES(X)                                                                               \
    X(STR_AUTO_UPDATE_STRCUTURE) X(ERR_TABLE_NOT_FOUND) X(ERR_TABELLA_NOME_NON_VALIDO)                            \
    X(ERR_STOREDPROC_NOME_NON_VALIDO) X(ERR_SCRIPT_NOME_NON_VALIDO) X(ERR_PACKAGE_NOME_NON_VALIDO)                  \
    X(ERR_FUNCTION_NOME_NON_VALIDO) X(ERR_VIEW_NOME_NON_VALIDO) X(ERR_TABELLA_NOME_CON_PREFISSO_RISERVATO)          \
    X(ERR_TABELLA_NOME_RISERVATO) X(ERR_TABELLA_SUBNAME_NON_ACCETTATO) X(ERR_TABELLA_SUBNAME_UGUALE_NOME)           \
    X(ERR_ID_HELP_MULTIPLO_STEP) X(ERR_STORICO_TOT_CAMPI) X(CAMPO_DELL_INDICE_NON_ESISTE)                           \
    X(CAMPO_DELLA_RELAZIONE_NON_ESISTE) X(CAMPO_DEL_TRIGGER_NON_ESISTE) X(NUMERO_CAMPO_MINORE_UGUALE_ZERO)          \
    X(LEN_CAMPO_MINORE_DI_ZERO) X(DEC_CAMPO_MINORE_DI_ZERO) X(PREC_CAMPO_MINORE_DI_ZERO)                            \
    X(MOD_AGGIORNAMENTO_RELAZIONE_ERRATA) X(MOD_CANCELLAZIONE_RELAZIONE_ERRATA) X(TABELLA_NON_ESISTE)               \
    X(TABELLA_LOOKUP_NON_ESISTE) X(TABELLA_TRIGGER_STORICO_NON_ESISTE) X(ID_HELP_FUORI_RANGE)                       \
    X(NOME_TABELLA_ESISTENTE) X(NOME_CAMPO_ESISTENTE) X(NUMERO_CAMPO_ESISTENTE) X(NOME_INDICE_ESISTENTE)            \
    X(NOME_RELAZIONE_ESISTENTE) X(NOME_TRIGGER_ESISTENTE) X(NOME_STOREDPROC_ESISTENTE) X(NOME_PACKAGE_ESISTENTE)    \
    X(NOME_VISTA_ESISTENTE) X(CAMPO_NON_IMPOSTATO_OBBLIGATORIO) X(TIPO_CAMPO_NON_AMMESSO)                           \
    X(TIPOLOGIA_CAMPO_NON_AMMESSA) X(NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY) X(CAMPO_OBBLIGATORIO)                        \
    X(ERR_STORICO_DISALLINEATO) X(ERR_TABELLA_TEMPORANEA_DISALLINEATO) X(ERR_TABELLA_FREEZE_DISALLINEATO)           \
    X(ERR_TABELLA_FE_DISALLINEATO) X(TABLE_NOT_FOUND) X(FILE_NOT_FOUND) X(DESC_VISTA_FOR_TABLE) X(DESC_SP_STORE)    \
    X(DESC_SP_CHECK) X(TABLESPACE_GROUPS_MAPPING) X(STR_NESSUN_TIPO_DI_CAMPO) X(STR_NESSUNA_TIPOLOGIA_DI_CAMPO)
#define TAVORIN_DICTGLOBAL_DECLARE(Name) QString Name();
TAVORIN_DICTGLOBAL_MESSAGES(TAVORIN_DICTGLOBAL_DECLARE)
#undef TAVORIN_DICTGLOBAL_DECLARE
} // namespace DictGlobal
