#pragma once

#include "Alignment.h"
#include "FieldTypes.h"
#include "Set.h"
#include "Variant.h"

#include <QString>
#include <QStringList>

class TField;
class TFieldDef;
class TFieldDefs;
class TFields;
class TIndexDef;
class TIndexDefs;
class TStrings;

// SQL dialects of the database tools; every per-dialect table has one
// column per value, in this order.
enum class TSQLType { TSQLNexusDB, TSQLFirebird, TSQLMsSQL, TSQLOracle, TSQLDb2 };
TAVORIN_ENUM_NAMES(TSQLType, "TSQLNexusDB", "TSQLFirebird", "TSQLMsSQL", "TSQLOracle", "TSQLDb2");

// How rows are copied into an existing table.
enum class TPzAppendMode { amAppendIfEmpty, amAppend, amReplace, amMerge, amTranslations };
TAVORIN_ENUM_NAMES(TPzAppendMode, "amAppendIfEmpty", "amAppend", "amReplace", "amMerge",
    "amTranslations");

// How a changed table is upgraded.
enum class TUpgradeMode { umTempTables, umAlterTable };
TAVORIN_ENUM_NAMES(TUpgradeMode, "umTempTables", "umAlterTable");

// A base class of the application framework, as the dictionary lists them.
class TFrameworkBaseClass
{
public:
    QString BaseClassName;
    QString InheritedClassName;
    QString StorageName;
    int Id = 0;
};

// Names and descriptions.
QString GetFieldTypeDescription(TFieldType fieldType);
namespace PzDbLib {
QString FieldTypeToStr(TFieldType fieldType);
QString FieldKindToStr(TFieldKind fieldKind);
QString GetPrimaryKeyName(const QString& tableName);
} // namespace PzDbLib
QString GetFieldAccessDescription(int access);
QString SQLTypeToStr(TSQLType sqlType);
QString IndexOptionsToStr(TIndexOptions options);

// Field display and editing.
int GetDefaultFieldWidth(TFieldType fieldType, int size);
TAlignment GetFieldTypeAlignment(TFieldType fieldType);
// Assigns `value` with the change and validation handlers detached and the
// read-only flag cleared; all three are restored, also when the field raises.
void SetFieldValueNoEvents(TField* field, const Variant& value);
// Display and edit text without the field's get-text handler.
QString GetFieldDisplayTextRaw(TField* field);
QString GetFieldEditTextRaw(TField* field);

// Definition lookup: names ignoring ASCII case, first match, nullptr when absent.
TFieldDef* FindFieldDefByName(const TFieldDefs& fieldDefs, const QString& name);
TIndexDef* FindIndexDefByName(const TIndexDefs& indexDefs, const QString& name);
TIndexDef* FindIndexDefByFields(const TIndexDefs& indexDefs, const QString& fields);

// Structure comparison: the first set is the dictionary's, the second the
// database's. The checks raise EDatabaseError when raiseOnError is set.
QString CompareFieldDefs(const TFieldDef& dictDef, const TFieldDef& dbDef, int index, bool isSQLView,
                         bool isSQLSP, const QString& dictDefault, const QString& dbDefault);
bool CheckFieldDefsStructure(const TFieldDefs& dictDefs, const TFieldDefs& dbDefs, bool isSQLView,
                             bool isSQLSP, const TStrings& dictDefaults, const TStrings& dbDefaults,
                             bool raiseOnError);
QString CompareIndexDefs(const TIndexDef& dictIndex, const TIndexDef& dbIndex);
bool CheckIndexDefsStructure(const TIndexDefs& dictIndexDefs, const TIndexDefs& dbIndexDefs,
                             bool isSQLView, bool isSQLSP, bool raiseOnError);

// SQL text and dialect rules.
bool IsSystemObjectName(TSQLType sqlType, const QString& name);
bool SQLTypeHasCaseSensitiveIndexes(TSQLType sqlType);
// The column type of a field in a dialect; empty for types without one.
QString GetSQLColumnType(TFieldType fieldType, TSQLType sqlType, int size, int precision);
QString LimitIdentifierLength(const QString& name, TSQLType sqlType, int reserve);
// A name the statement builders accept: letters, digits, "_" and "$",
// not starting with a digit or "$" (a table name may carry a schema part
// before a "."). Names from catalogues and files are checked with it
// because the builders quote only some of them.
bool IsPlainSQLName(const QString& name, bool allowSchema = false);
// Default values and SQL text. A dictionary file comes from outside (version
// control), so a default reaches a DEFAULT clause only in one of the forms
// below; anything else is refused by the statement builders.
// NULL, TRUE, FALSE and the dialects' context keywords (CURRENT_TIMESTAMP,
// CURRENT_USER, SYSDATE, "CURRENT DATE", ...), any letter case.
bool IsSQLDefaultKeyword(const QString& value);
// The keywords a text column keeps as keywords: CURRENT_USER and
// CURRENT_ROLE written exactly so (capitals, underscore). Any other text
// default of a text column is a text and is quoted.
bool IsTextColumnDefaultKeyword(const QString& value);
// A number, a quoted literal ('it''s'), a keyword above or the exact
// "CAST(CURRENT_TIMESTAMP AS TIMESTAMP)".
bool IsAllowedSQLDefault(const QString& value);
// "=" followed by names, numbers, blanks, dots, commas and brackets, the
// brackets balanced and every comma inside them: a value for copied rows
// that cannot close the statement it is put in.
bool IsCopyExpressionDefault(const QString& value);
// What a dictionary field of the type may hold as its default: any text for
// the types laid out as text columns; True/False for Booleans; else an
// allowed default or a copy expression.
bool IsAllowedFieldDefault(TFieldType dictionaryType, const QString& value);
// EDatabaseError naming table and field unless IsAllowedSQLDefault.
void CheckSQLDefault(const QString& value, const QString& tableName, const QString& fieldName);
// Parameterised statements that copy rows; EDatabaseError for a name that is
// not plain. The update is empty when it would set no column.
QString BuildInsertSQL(const TFields& fields, const QString& tableName);
QString BuildUpdateSQL(const TFields& fields, const QString& tableName, const QStringList& keyFields,
                       TPzAppendMode appendMode);
// Clears `statements` and fills it with the statements of `script`. A line
// "SET TERM <new> <current>" is no statement: from there on <new> ends the
// statements wherever it stands in code, so procedure bodies holding ";"
// stay whole.
void SplitSQLScript(const QString& script, const QString& terminator, TStrings& statements);

// Messages of the unit "PzDbLib", each in the current user-interface language.
namespace PzDbLibMessages {
QString FLDTYPE_Unknown();
QString FLDTYPE_String();
QString FLDTYPE_Smallint();
QString FLDTYPE_Integer();
QString FLDTYPE_LargeInt();
QString FLDTYPE_Boolean();
QString FLDTYPE_Float();
QString FLDTYPE_Currency();
QString FLDTYPE_Date();
QString FLDTYPE_Time();
QString FLDTYPE_DateTime();
QString FLDTYPE_Blob();
QString FLDTYPE_Memo();
QString FLDTYPE_FmtMemo();
QString FLDTYPE_WideMemo();
QString FLDTYPE_Picture();
QString FLDTYPE_Color();
QString FLDTYPE_FixedChar();
QString FLDTYPE_CharList();
QString FLDTYPE_Reference();
QString FLDTYPE_Container();
QString FLDTYPE_FileName();
QString FLDTYPE_Directory();
QString FLDTYPE_MultiRef();
QString STR_READ_WRITE();
QString STR_READ_ONLY();
QString ERR_RICERCA_FALLITA();
QString ERR_NOME_CAMPO_DIVERSO();
QString ERR_DIM_CAMPO_DIVERSA();
QString ERR_PREC_CAMPO_DIVERSA();
QString ERR_TIPO_CAMPO_DIVERSO();
QString ERR_OBBL_CAMPO_DIVERSO();
QString ERR_DEFAULT_CAMPO_DIVERSO();
QString ERR_NUM_CAMPI_DIVERSI();
QString ERR_STRUTTURA_CAMPI_DIVERSA();
QString ERR_NOME_INDICE_DIVERSO();
QString ERR_CAMPI_INDICE_DIVERSI();
QString ERR_OPZIONI_INDICE_DIVERSE();
QString ERR_NUM_INDICI_DIVERSI();
QString ERR_STRUTTURA_INDICI_DIVERSA();
QString ERR_CAMPO_NON_TROVATO();
QString ERR_INDICE_NON_TROVATO();
QString STR_RECORD_AGGIORNATI();
QString ERR_NOME_SQL_NON_VALIDO();
QString ERR_DEFAULT_NON_AMMESSO();
QString ERR_DEFAULT_CAMPO_NON_AMMESSO();
} // namespace PzDbLibMessages
