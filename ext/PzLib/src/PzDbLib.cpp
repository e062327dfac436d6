/*
 * Gives the texts, comparisons and SQL fragments needed to hold a dictionary's tables against a
 * database and to build statements for them. Constant tables indexed by field type and SQL dialect
 * supply names and column types, with range checks ahead of the lookups. The Check functions find
 * matching definitions, let the Compare functions describe the differences, and raise or return
 * false. The SQL builders refuse names that IsPlainSQLName rejects, since names go into the
 * statement text as they are. SplitSQLScript cuts a script into statements, with a scanner that
 * carries quotes and block comments from line to line.
 */
#include "PzDbLib.h"

#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "StringList.h"
#include "Strings.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>

// Defines one function per message. The id is turned into text as the lookup key, so renaming an
// id also changes its key. The lookup happens at each call, with both language texts passed along.
#define PZ_MESSAGE(Id, ItalianText, EnglishText)                                        \
    QString Id()                                                                       \
    {                                                                                  \
        return GetMsgMultiLanguage(QStringLiteral("PzDbLib"), QStringLiteral(#Id),     \
                                   QStringLiteral(ItalianText), QStringLiteral(EnglishText)); \
    }

namespace PzDbLibMessages {

// Both texts of a message must hold the same placeholders in the same order, because callers pass
// a single argument list: ERR_NOME_CAMPO_DIVERSO takes a number and then two names, in either
// language.
PZ_MESSAGE(FLDTYPE_Unknown, "Sconosciuto", "Unknown")
PZ_MESSAGE(FLDTYPE_String, "Carattere", "Character")
PZ_MESSAGE(FLDTYPE_Smallint, "Intero piccolo", "Small integer")
PZ_MESSAGE(FLDTYPE_Integer, "Intero", "Integer")
PZ_MESSAGE(FLDTYPE_LargeInt, "Intero grande", "Large integer")
PZ_MESSAGE(FLDTYPE_Boolean, "Vero/Falso", "True/False")
PZ_MESSAGE(FLDTYPE_Float, "Virgola mobile", "Floating point")
PZ_MESSAGE(FLDTYPE_Currency, "Monetario", "Currency")
PZ_MESSAGE(FLDTYPE_Date, "Data", "Date")
PZ_MESSAGE(FLDTYPE_Time, "Ora", "Time")
PZ_MESSAGE(FLDTYPE_DateTime, "Data e Ora", "Date and Time")
PZ_MESSAGE(FLDTYPE_Blob, "Blob", "Blob")
PZ_MESSAGE(FLDTYPE_Memo, "Memo (note)", "Memo (notes)")
PZ_MESSAGE(FLDTYPE_FmtMemo, "Memo (RTF)", "Memo (RTF)")
PZ_MESSAGE(FLDTYPE_WideMemo, "Memo HTML (note)", "Memo HTML (notes)")
PZ_MESSAGE(FLDTYPE_Picture, "Immagine (link)", "Image (link)")
PZ_MESSAGE(FLDTYPE_Color, "Colore", "Color")
PZ_MESSAGE(FLDTYPE_FixedChar, "Carattere (lung.fissa)", "Character (fixed length)")
PZ_MESSAGE(FLDTYPE_CharList, "Carattere (lista)", "Character (list)")
PZ_MESSAGE(FLDTYPE_Reference, "Riferimento", "Reference")
PZ_MESSAGE(FLDTYPE_Container, "Contenitore", "Container")
PZ_MESSAGE(FLDTYPE_FileName, "Carattere (nome file)", "Character (file name)")
PZ_MESSAGE(FLDTYPE_Directory, "Carattere (cartella)", "Character (directory)")
PZ_MESSAGE(FLDTYPE_MultiRef, "Carattere (Valori.Multipli)", "Character (Multi Values)")
PZ_MESSAGE(STR_READ_WRITE, "Campo read/write", "Read/write field")
PZ_MESSAGE(STR_READ_ONLY, "Campo readonly", "Readonly field")
PZ_MESSAGE(ERR_RICERCA_FALLITA, "Corrispondenza non trovata!", "Pattern not found!")
PZ_MESSAGE(ERR_NOME_CAMPO_DIVERSO, "Nome del campo n.%d diverso: dizionario:%s; Database:%s",
           "Field name n.%d differs: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_DIM_CAMPO_DIVERSA, "Dimensione del campo %s diverso: dizionario:%d; Database:%d",
           "Size of field %s differs: dictionary:%d; Database:%d")
PZ_MESSAGE(ERR_PREC_CAMPO_DIVERSA, "Precisione del campo %s diverso: dizionario:%d; Database:%d",
           "Precision of field %s differs: dictionary:%d; Database:%d")
PZ_MESSAGE(ERR_TIPO_CAMPO_DIVERSO, "Tipo del campo %s diverso: dizionario:%s; Database:%s",
           "Type of field %s differs: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_OBBL_CAMPO_DIVERSO, "Obbligatorietà del campo %s diverso: dizionario:%s; Database:%s",
           "Requirement of field %s differs: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_DEFAULT_CAMPO_DIVERSO,
           "Valore di default del campo %s diverso: dizionario:'%s'; Database:'%s'",
           "Default value for field %s differs: dictionary:'%s'; Database:'%s'")
PZ_MESSAGE(ERR_NUM_CAMPI_DIVERSI, "Numero dei campi diversi: dizionario:%d; Database:%d",
           "Number of fields differs: dictionary:%d; Database:%d")
PZ_MESSAGE(ERR_STRUTTURA_CAMPI_DIVERSA, "Struttura dei campi diversa:", "Fields structure differs:")
PZ_MESSAGE(ERR_NOME_INDICE_DIVERSO, "Nome dell'indice diverso: dizionario:%s; Database:%s",
           "Index name differs: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_CAMPI_INDICE_DIVERSI, "Campi dell'indice n.%d diversi: dizionario:%s; Database:%s",
           "Fields of index n.%d are different: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_OPZIONI_INDICE_DIVERSE, "Opzioni dell'indice %s diverse: dizionario:%s; Database:%s",
           "Options of index %s are different: dictionary:%s; Database:%s")
PZ_MESSAGE(ERR_NUM_INDICI_DIVERSI, "Numero degli indici diversi: dizionario:%d; Database:%d",
           "Numer of indexes differs: dictionary:%d; Database:%d")
PZ_MESSAGE(ERR_STRUTTURA_INDICI_DIVERSA, "Struttura degli indici diversa:", "Indexes structure differs:")
PZ_MESSAGE(ERR_CAMPO_NON_TROVATO, "Campo %s non trovato nella tabella del database",
           "Field %s not found in the table into database")
PZ_MESSAGE(ERR_INDICE_NON_TROVATO, "Indice %s non trovato nel database", "Index %s not found into database")
PZ_MESSAGE(STR_RECORD_AGGIORNATI, "Aggiornati %d records della tabella \"%s\"",
           "Updated %d records of table \"%s\"")
PZ_MESSAGE(ERR_NOME_SQL_NON_VALIDO, "Nome SQL non valido: \"%s\" (%s)", "Invalid SQL name: \"%s\" (%s)")
PZ_MESSAGE(ERR_DEFAULT_NON_AMMESSO,
           "Il valore predefinito \"%s\" del campo %s.%s non può entrare in un'istruzione SQL "
           "(ammessi: un numero, un testo tra apici, NULL o una parola chiave del dialetto, True/False)",
           "The default value \"%s\" of field %s.%s cannot go into an SQL statement "
           "(allowed: a number, a quoted text, NULL or a keyword of the dialect, True/False)")
PZ_MESSAGE(ERR_DEFAULT_CAMPO_NON_AMMESSO,
           "Il valore predefinito \"%s\" del campo %s non è ammesso "
           "(ammessi: un numero, un testo tra apici, NULL o una parola chiave del dialetto, True/False)",
           "The default value \"%s\" of field %s is not allowed "
           "(allowed: a number, a quoted text, NULL or a keyword of the dialect, True/False)")

} // namespace PzDbLibMessages

using namespace PzDbLibMessages;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// These counts come from the enums and size the tables below, so a table with too many entries
// does not compile.
constexpr int FieldTypeCount = int(EnumCount<TFieldType>());
constexpr int SQLTypeCount = int(EnumCount<TSQLType>());

// Indexed by the value of TFieldType, so a new type needs its text at the same position. "String"
// and "SQLTimeStamp" occur twice, so a text cannot be turned back into one type.
const char* const FieldTypeNames[FieldTypeCount] = {
    "Unknown", "String", "SmallInt", "Integer", "Word", "Boolean", "Float", "Currency", "BCD", "Date",
    "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic", "FmtMemo",
    "ParadoxOle", "dBaseOle", "TypedBinary", "Cursor", "FixedChar", "WideString", "LargeInt", "ADT",
    "Array", "Reference", "DataSet", "HugeBlob", "HugeClob", "Variant", "Interface", "Dispatch", "Guid",
    "SQLTimeStamp", "FMTBcdField", "FixedWideChar", "WideMemo", "SQLTimeStamp", "String", "LongWord",
    "ShortInt", "Byte", "Extended", "Connection", "Params", "Stream", "SQLTimeStampOffset", "Object",
    "Single"};

// The array takes its size from its entries, so the assertion below catches a kind added to the
// enum without a name.
const char* const FieldKindNames[] = {"Data", "Calculated", "Lookup", "InternalCalc", "Aggregate"};
static_assert(std::size(FieldKindNames) == EnumCount<TFieldKind>());

const char* const IndexOptionNames[] = {"Primary", "Unique", "Descending", "CaseInsensitive",
                                        "Expression", "NonMaintained"};
static_assert(std::size(IndexOptionNames) == EnumCount<TIndexOption>());

// One entry per dialect, in the order of TSQLType, as in the columns of the table of column types.
// Prefixes must be upper case, because the name is raised to upper case before the comparison.
const char* const SystemObjectPrefixes[SQLTypeCount] = {"RDB$", "RDB$", "_WA", "BIN$", "IBM"};
const bool CaseSensitiveIndexes[SQLTypeCount] = {true, true, false, false, false};

// One field type with its column text in each dialect. An empty text means that the dialect has no
// column type for it.
struct ColumnTypeRow
{
    TFieldType Type;
    std::array<const char*, SQLTypeCount> Texts;
};

// Types missing here have no column type in any dialect.
const ColumnTypeRow ColumnTypes[] = {
    {TFieldType::ftString, {"VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftSmallint, {"SMALLINT", "SMALLINT", "SMALLINT", "NUMBER(5)", "SMALLINT"}},
    {TFieldType::ftInteger, {"INTEGER", "INTEGER", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftWord, {"SMALLINT", "SMALLINT", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftBoolean, {"BOOLEAN", "SMALLINT", "BIT", "NUMBER(1)", "CHARACTER(1)"}},
    {TFieldType::ftFloat, {"REAL", "DOUBLE PRECISION", "FLOAT", "NUMBER", "FLOAT"}},
    {TFieldType::ftCurrency, {"MONEY", "NUMERIC(18,4)", "MONEY", "NUMBER(18,4)", "DECIMAL(18,4)"}},
    {TFieldType::ftBCD, {"MONEY", "NUMERIC(18,4)", "DECIMAL", "NUMBER(18,4)", "DECIMAL(19,4)"}},
    {TFieldType::ftDate, {"DATE", "DATE", "DATE", "DATE", "DATE"}},
    {TFieldType::ftTime, {"TIME", "TIME", "TIME(0)", "DATE", "TIME"}},
    {TFieldType::ftDateTime, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftBytes, {"BLOB", "BLOB SUB_TYPE 0", "BINARY", "RAW(16)", "CHARACTER (16) FOR BIT DATA"}},
    {TFieldType::ftVarBytes, {"VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftAutoInc, {"INTEGER", "INTEGER", "INTEGER IDENTITY", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftBlob, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftGraphic, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftFmtMemo, {"TEXT", "BLOB SUB_TYPE 1", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftParadoxOle, {"CHAR", "CHAR", "CHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftTypedBinary, {"BLOB", "BLOB SUB_TYPE 0", "IMAGE", "BLOB", "BLOB( 1000K )"}},
    {TFieldType::ftFixedChar, {"CHAR", "CHAR", "CHAR", "CHAR", "CHAR"}},
    {TFieldType::ftWideString, {"VARCHAR", "VARCHAR", "VARCHAR", "VARCHAR2", "VARCHAR"}},
    {TFieldType::ftLargeint, {"INTEGER", "INTEGER", "INTEGER", "NUMBER(10)", "INTEGER"}},
    {TFieldType::ftDataSet, {"BLOB", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "", "", ""}},
    {TFieldType::ftTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftFMTBcd, {"REAL", "NUMERIC", "BCD", "NUMBER", "DECIMAL"}},
    {TFieldType::ftFixedWideChar, {"CHAR", "CHAR", "CHAR", "CHAR", "CHAR"}},
    {TFieldType::ftWideMemo, {"TEXT", "BLOB SUB_TYPE 1 SEGMENT SIZE 80", "TEXT", "CLOB", "CLOB( 1000K )"}},
    {TFieldType::ftOraTimeStamp, {"DATETIME", "TIMESTAMP", "DATETIME", "DATE", "TIMESTAMP"}},
    {TFieldType::ftOraInterval, {"", "", "", "", "TIMESTAMP"}},
};

// Searches by type, so the order of the rows is free. sqlType is used as an index unchecked; the
// caller must test its range first, as GetSQLColumnType does. A type without a row gives an empty
// text.
QString ColumnTypeText(TFieldType fieldType, TSQLType sqlType)
{
    for (const ColumnTypeRow& row : ColumnTypes)
        if (row.Type == fieldType)
            return QString::fromLatin1(row.Texts[std::size_t(sqlType)]);
    return {};
}

// An enum variable can hold a number outside its named values, for instance after a cast, and the
// tables must not be indexed with one.
bool InSQLTypeRange(TSQLType sqlType)
{
    return int(sqlType) >= 0 && int(sqlType) < SQLTypeCount;
}

bool InFieldTypeRange(TFieldType fieldType)
{
    return int(fieldType) >= 0 && int(fieldType) < FieldTypeCount;
}

// Raises for a name that may not go into a statement. `what` ends up in brackets in the message:
// the word "table" for a table name, the table's name for a field.
void CheckPlainName(const QString& name, const QString& what, bool allowSchema = false)
{
    if (!IsPlainSQLName(name, allowSchema))
        throw EDatabaseError(Format(ERR_NOME_SQL_NON_VALIDO(), {name, what}));
}

// Temporarily replaces a member of a field, putting the old value back on
// every way out.
template <class T>
class ScopedSwap
{
public:
    // FSaved takes the old value before the new one is assigned. The target must outlive this
    // object, since the destructor writes to it. Copying is barred because each copy would restore
    // the value again.
    ScopedSwap(T& target, T value) : FTarget(target), FSaved(std::move(target)) { FTarget = std::move(value); }
    ~ScopedSwap() { FTarget = std::move(FSaved); }
    ScopedSwap(const ScopedSwap&) = delete;
    ScopedSwap& operator=(const ScopedSwap&) = delete;

private:
    T& FTarget;
    T FSaved;
};

// Does for the read-only flag what ScopedSwap does for a member. The flag is reached through a
// getter and a setter, so there is no reference to swap.
class ScopedReadOnlyCleared
{
public:
    explicit ScopedReadOnlyCleared(TField* field) : FField(field), FSaved(field->ReadOnly())
    {
        FField->SetReadOnly(false);
    }
    ~ScopedReadOnlyCleared() { FField->SetReadOnly(FSaved); }
    ScopedReadOnlyCleared(const ScopedReadOnlyCleared&) = delete;
    ScopedReadOnlyCleared& operator=(const ScopedReadOnlyCleared&) = delete;

private:
    TField* FField;
    bool FSaved;
};

} // namespace

// Some types stand for a special use of a text column and get that description: ftGraphic is an
// image link, ftParadoxOle a colour, ftOraBlob a file name, ftOraClob a directory. Types without a
// case give their enum name, and values out of range an empty text.
QString GetFieldTypeDescription(TFieldType fieldType)
{
    switch (fieldType) {
    case TFieldType::ftUnknown: return FLDTYPE_Unknown();
    case TFieldType::ftString: return FLDTYPE_String();
    case TFieldType::ftSmallint: return FLDTYPE_Smallint();
    case TFieldType::ftInteger: return FLDTYPE_Integer();
    case TFieldType::ftBoolean: return FLDTYPE_Boolean();
    case TFieldType::ftFloat: return FLDTYPE_Float();
    case TFieldType::ftCurrency: return FLDTYPE_Currency();
    case TFieldType::ftDate: return FLDTYPE_Date();
    case TFieldType::ftTime: return FLDTYPE_Time();
    case TFieldType::ftDateTime: return FLDTYPE_DateTime();
    case TFieldType::ftVarBytes: return FLDTYPE_MultiRef();
    case TFieldType::ftBlob: return FLDTYPE_Blob();
    case TFieldType::ftMemo: return FLDTYPE_Memo();
    case TFieldType::ftGraphic: return FLDTYPE_Picture();
    case TFieldType::ftFmtMemo: return FLDTYPE_FmtMemo();
    case TFieldType::ftParadoxOle: return FLDTYPE_Color();
    case TFieldType::ftFixedChar: return FLDTYPE_FixedChar();
    case TFieldType::ftLargeint: return FLDTYPE_LargeInt();
    case TFieldType::ftArray: return FLDTYPE_CharList();
    case TFieldType::ftReference: return FLDTYPE_Reference();
    case TFieldType::ftDataSet: return FLDTYPE_Container();
    case TFieldType::ftOraBlob: return FLDTYPE_FileName();
    case TFieldType::ftOraClob: return FLDTYPE_Directory();
    case TFieldType::ftWideMemo: return FLDTYPE_WideMemo();
    default: return InFieldTypeRange(fieldType) ? EnumName(fieldType) : QString();
    }
}

// The fixed name of the type, the same in both languages; CompareFieldDefs puts it into its
// messages.
QString PzDbLib::FieldTypeToStr(TFieldType fieldType)
{
    return InFieldTypeRange(fieldType) ? QString::fromLatin1(FieldTypeNames[int(fieldType)]) : QString();
}

QString PzDbLib::FieldKindToStr(TFieldKind fieldKind)
{
    const int i = int(fieldKind);
    return i >= 0 && i < int(std::size(FieldKindNames)) ? QString::fromLatin1(FieldKindNames[i]) : QString();
}

// ORDERS gives PK_ORDERS. The result is not shortened to a dialect's limit; LimitIdentifierLength
// does that.
QString PzDbLib::GetPrimaryKeyName(const QString& tableName)
{
    return QStringLiteral("PK_") + tableName;
}

QString GetFieldAccessDescription(int access)
{
    switch (access) {
    case 0: return STR_READ_WRITE();
    case 1: return STR_READ_ONLY();
    default: return QStringLiteral("Non utilizzato");
    }
}

QString SQLTypeToStr(TSQLType sqlType)
{
    return InSQLTypeRange(sqlType) ? EnumName(sqlType) : QString();
}

// Joins the names of the options that are set, as in "Primary; Unique"; an empty set gives an
// empty text.
QString IndexOptionsToStr(TIndexOptions options)
{
    QStringList names;
    options.ForEach([&](TIndexOption o) { names << QString::fromLatin1(IndexOptionNames[int(o)]); });
    return names.join(QStringLiteral("; "));
}

// A positive size wins over the type: ftInteger with size 5 gives 5, with size 0 it gives 8.
int GetDefaultFieldWidth(TFieldType fieldType, int size)
{
    if (size > 0)
        return size;
    using enum TFieldType;
    switch (fieldType) {
    case ftSmallint: case ftWord: case ftBoolean:
        return 4;
    case ftInteger: case ftTime: case ftAutoInc: case ftLargeint:
        return 8;
    case ftFloat: case ftCurrency: case ftBCD: case ftDate: case ftFMTBcd:
        return 12;
    case ftDateTime: case ftTimeStamp:
        return 16;
    case ftParadoxOle:
        return 20;
    case ftGuid:
        return 28;
    case ftUnknown: case ftBytes: case ftDBaseOle: case ftTypedBinary: case ftCursor: case ftArray:
    case ftReference: case ftDataSet: case ftInterface: case ftIDispatch: case ftFixedWideChar:
        return 0;
    default:
        // The size is zero or less by now, so an unlisted type such as ftString gets no width of
        // its own.
        return int(fieldType) >= int(ftOraTimeStamp) ? 0 : size;
    }
}

TAlignment GetFieldTypeAlignment(TFieldType fieldType)
{
    using enum TFieldType;
    switch (fieldType) {
    case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD:
    case ftAutoInc: case ftFMTBcd:
        return TAlignment::taRightJustify;
    case ftBoolean: case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return TAlignment::taCenter;
    default:
        return TAlignment::taLeftJustify;
    }
}

// Sets a value while the field's OnChange and OnValidate are silent and its read-only flag is off.
// The three guards restore everything in reverse order, even if SetValue raises. Handlers of the
// data set itself are not touched here.
void SetFieldValueNoEvents(TField* field, const Variant& value)
{
    ScopedSwap<TFieldNotifyEvent> change(field->OnChange, nullptr);
    ScopedSwap<TFieldNotifyEvent> validate(field->OnValidate, nullptr);
    ScopedReadOnlyCleared readOnly(field);
    field->SetValue(value);
}

// Takes the field's OnGetText away for the call, so the text comes from the field's own
// formatting. GetFieldEditTextRaw does the same for the text used while editing.
QString GetFieldDisplayTextRaw(TField* field)
{
    ScopedSwap<TFieldGetTextEvent> getText(field->OnGetText, nullptr);
    return field->DisplayText();
}

QString GetFieldEditTextRaw(TField* field)
{
    ScopedSwap<TFieldGetTextEvent> getText(field->OnGetText, nullptr);
    return field->Text();
}

// Finds the first match regardless of letter case, or null. The result points into the list and
// lives no longer than its entry there.
TFieldDef* FindFieldDefByName(const TFieldDefs& fieldDefs, const QString& name)
{
    for (int i = 0; i < fieldDefs.Count(); ++i)
        if (SameText(fieldDefs[i]->Name(), name))
            return fieldDefs[i];
    return nullptr;
}

TIndexDef* FindIndexDefByName(const TIndexDefs& indexDefs, const QString& name)
{
    for (int i = 0; i < indexDefs.Count(); ++i)
        if (SameText(indexDefs[i]->Name(), name))
            return indexDefs[i];
    return nullptr;
}

// Compares the field list as one text, so "A;B" does not match "B;A"; the order of columns matters
// in an index.
TIndexDef* FindIndexDefByFields(const TIndexDefs& indexDefs, const QString& fields)
{
    for (int i = 0; i < indexDefs.Count(); ++i)
        if (SameText(indexDefs[i]->Fields(), fields))
            return indexDefs[i];
    return nullptr;
}

// Describes how two field definitions differ; an empty text means they agree. `index` serves the
// message about differing names alone.
QString CompareFieldDefs(const TFieldDef& dictDef, const TFieldDef& dbDef, int index, bool isSQLView,
                         bool isSQLSP, const QString& dictDefault, const QString& dbDefault)
{
    // With different names the two are not the same field, so comparing the rest would say nothing
    // useful. CheckFieldDefsStructure pairs by name and does not reach this return.
    if (!SameText(dictDef.Name(), dbDef.Name()))
        return Format(ERR_NOME_CAMPO_DIVERSO(), {index, dictDef.Name(), dbDef.Name()});
    QString result;
    if (dictDef.Size() != dbDef.Size())
        result += Format(ERR_DIM_CAMPO_DIVERSA(), {dictDef.Name(), dictDef.Size(), dbDef.Size()});
    if (dictDef.Precision() != dbDef.Precision())
        result += Format(ERR_PREC_CAMPO_DIVERSA(), {dictDef.Name(), dictDef.Precision(), dbDef.Precision()});
    if (dictDef.DataType() != dbDef.DataType())
        result += Format(ERR_TIPO_CAMPO_DIVERSO(), {dictDef.Name(), PzDbLib::FieldTypeToStr(dictDef.DataType()),
                                                    PzDbLib::FieldTypeToStr(dbDef.DataType())});
    // Required flags and defaults are left out for views and stored procedures; size, precision
    // and type are still compared.
    if (!isSQLView && !isSQLSP) {
        if (dictDef.Required() != dbDef.Required())
            result += Format(ERR_OBBL_CAMPO_DIVERSO(),
                             {dictDef.Name(), BoolToYesNo(dictDef.Required()), BoolToYesNo(dbDef.Required())});
        if (!SameText(dictDefault, dbDefault))
            result += Format(ERR_DEFAULT_CAMPO_DIVERSO(), {dictDef.Name(), dictDefault, dbDefault});
    }
    return result;
}

// Pairs fields by name, so the column order may differ between dictionary and database.
// Differences are gathered over all fields and raised as one report, or answered with false when
// raiseOnError is off.
bool CheckFieldDefsStructure(const TFieldDefs& dictDefs, const TFieldDefs& dbDefs, bool isSQLView,
                             bool isSQLSP, const TStrings& dictDefaults, const TStrings& dbDefaults,
                             bool raiseOnError)
{
    // Comes first because the loop looks for dictionary fields in the database and not the other
    // way round; an extra database column would otherwise go unnoticed.
    if (dictDefs.Count() != dbDefs.Count()) {
        if (raiseOnError)
            throw EDatabaseError(Format(ERR_NUM_CAMPI_DIVERSI() + CRLF, {dictDefs.Count(), dbDefs.Count()}));
        return false;
    }
    // A defaults list shorter than its definitions reads as no default.
    auto defaultAt = [](const TStrings& defaults, int i) {
        return i >= 0 && i < defaults.Count() ? defaults[i] : QString();
    };
    QString report;
    for (int i = 0; i < dictDefs.Count(); ++i) {
        const TFieldDef* dictDef = dictDefs[i];
        const TFieldDef* dbDef = FindFieldDefByName(dbDefs, dictDef->Name());
        if (dbDef) {
            // Each defaults list runs parallel to its own definitions. The database default is
            // therefore read at the position of the matched field, which may differ from i.
            const QString diff = CompareFieldDefs(*dictDef, *dbDef, i, isSQLView, isSQLSP,
                                                  defaultAt(dictDefaults, i),
                                                  defaultAt(dbDefaults, dbDef->Index()));
            if (!diff.isEmpty())
                report += diff + CRLF;
        } else {
            report += Format(ERR_CAMPO_NON_TROVATO(), {dictDef->Name()}) + CRLF;
        }
    }
    if (report.isEmpty())
        return true;
    if (raiseOnError)
        throw EDatabaseError(ERR_STRUTTURA_CAMPI_DIVERSA() + CRLF + report);
    return false;
}

// Describes differences in name, fields and options, or gives an empty text. A differing name ends
// the comparison at once.
QString CompareIndexDefs(const TIndexDef& dictIndex, const TIndexDef& dbIndex)
{
    if (!SameText(dictIndex.Name(), dbIndex.Name()))
        return Format(ERR_NOME_INDICE_DIVERSO(), {dictIndex.Name(), dbIndex.Name()});
    QString result;
    if (!SameText(dictIndex.Fields(), dbIndex.Fields())) {
        const int position = dictIndex.Index();
        result += Format(ERR_CAMPI_INDICE_DIVERSI(), {position, dictIndex.Fields(), dbIndex.Fields()});
    }
    if (!(dictIndex.Options() == dbIndex.Options()))
        result += Format(ERR_OPZIONI_INDICE_DIVERSE(), {dictIndex.Name(), IndexOptionsToStr(dictIndex.Options()),
                                                        IndexOptionsToStr(dbIndex.Options())});
    return result;
}

// Views and stored procedures pass without a check. Otherwise each dictionary index needs a
// database index over the same fields, with the same name and options. With raiseOnError the first
// difference raises, unlike the field check, which collects them.
bool CheckIndexDefsStructure(const TIndexDefs& dictIndexDefs, const TIndexDefs& dbIndexDefs,
                             bool isSQLView, bool isSQLSP, bool raiseOnError)
{
    if (isSQLView || isSQLSP)
        return true;
    // Extra indexes in the database are accepted: two in the dictionary and three in the database
    // go on to the comparison, three against two fails here.
    if (dbIndexDefs.Count() < dictIndexDefs.Count()) {
        if (raiseOnError)
            throw EDatabaseError(
                Format(ERR_NUM_INDICI_DIVERSI() + CRLF, {dictIndexDefs.Count(), dbIndexDefs.Count()}));
        return false;
    }
    bool result = true;
    for (int i = 0; i < dictIndexDefs.Count(); ++i) {
        const TIndexDef* dictIndex = dictIndexDefs[i];
        // The search goes by fields, so an index that just has another name is reported as
        // differing, not as missing.
        const TIndexDef* dbIndex = FindIndexDefByFields(dbIndexDefs, dictIndex->Fields());
        if (!dbIndex) {
            if (raiseOnError)
                throw EDatabaseError(Format(ERR_INDICE_NON_TROVATO() + CRLF, {dictIndex->Name()}));
            return false;
        }
        const QString diff = CompareIndexDefs(*dictIndex, *dbIndex);
        if (!diff.isEmpty()) {
            if (raiseOnError)
                throw EDatabaseError(ERR_STRUTTURA_INDICI_DIVERSA() + CRLF + diff);
            result = false;
        }
    }
    return result;
}

// Tests the prefix in any letter case, so "rdb$relations" matches "RDB$". A dialect out of range
// gives false.
bool IsSystemObjectName(TSQLType sqlType, const QString& name)
{
    return InSQLTypeRange(sqlType)
           && UpperCase(name).startsWith(QLatin1String(SystemObjectPrefixes[int(sqlType)]));
}

bool SQLTypeHasCaseSensitiveIndexes(TSQLType sqlType)
{
    return InSQLTypeRange(sqlType) && CaseSensitiveIndexes[int(sqlType)];
}

// Takes the basic text from the table and adds length, precision or scale where the type needs
// them. A dialect out of range gives an empty text.
QString GetSQLColumnType(TFieldType fieldType, TSQLType sqlType, int size, int precision)
{
    if (!InSQLTypeRange(sqlType))
        return {};
    QString result = ColumnTypeText(fieldType, sqlType);
    switch (fieldType) {
    case TFieldType::ftString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftWideString:
        // The length counts characters, which Oracle must be told: size 40 gives "VARCHAR2(40
        // CHAR)" there and "VARCHAR(40)" elsewhere.
        result += sqlType == TSQLType::TSQLOracle ? Format(QStringLiteral("(%d CHAR)"), {size})
                                                  : Format(QStringLiteral("(%d)"), {size});
        break;
    case TFieldType::ftBCD:
        // Only a bare DECIMAL takes the field's precision and scale: the
        // other dialects' texts already carry theirs (or, as MONEY, take none).
        if (result == QLatin1String("DECIMAL"))
            result += Format(QStringLiteral("(%d,%d)"), {precision, size});
        break;
    case TFieldType::ftFMTBcd:
        // For these types size holds the scale: precision 10 and size 2 turn "NUMERIC" into
        // "NUMERIC(10,2)".
        result += Format(QStringLiteral("(%d,%d)"), {precision, size});
        break;
    case TFieldType::ftFloat:
        if (sqlType == TSQLType::TSQLOracle)
            result += QStringLiteral("(28,15)");
        break;
    default:
        break;
    }
    return result;
}

// Cuts a name to the dialect's limit, keeping `reserve` characters free for something the caller
// adds: Oracle with a reserve of 4 keeps 26. Dialects without a case return the name whole. Long
// names that differ just at the end can come out equal.
QString LimitIdentifierLength(const QString& name, TSQLType sqlType, int reserve)
{
    int limit;
    switch (sqlType) {
    case TSQLType::TSQLFirebird: limit = 31; break;
    case TSQLType::TSQLOracle: limit = 30; break;
    case TSQLType::TSQLDb2: limit = 18; break;
    default: return name;
    }
    // QString::left returns the whole text for a negative length, so a reserve above the limit is
    // held at 0.
    return name.left(std::max(0, limit - reserve));
}

// Accepts ASCII letters, digits, underscore and dollar sign, with no digit or dollar sign at the
// start. With allowSchema one dot may separate two such parts: "APP.ORDERS" passes, "APP." fails
// on its empty part, "A.B.C" on its three parts. An empty name fails.
bool IsPlainSQLName(const QString& name, bool allowSchema)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() > (allowSchema ? 2 : 1))
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty())
            return false;
        for (int i = 0; i < part.size(); ++i) {
            // Compares code units instead of asking QChar for a letter, because that would also
            // admit accented and non-Latin letters.
            const char16_t c = part[i].unicode();
            const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
            const bool digit = (c >= '0' && c <= '9') || c == '$';
            if (!letter && !(digit && i > 0))
                return false;
        }
    }
    return true;
}

namespace {

// The anchored pattern has to cover the whole text, so a valid start followed by something else,
// even a line break, does not match.
bool wholeMatch(const QString& text, const char* pattern)
{
    const QRegularExpression re(QRegularExpression::anchoredPattern(QString::fromLatin1(pattern)));
    return re.match(text).hasMatch();
}

} // namespace

// Letter case is ignored but spacing is not: "current date" matches, the same words with two
// blanks between them do not.
bool IsSQLDefaultKeyword(const QString& value)
{
    static const char* const keywords[] = {
        "NULL",         "TRUE",          "FALSE",          "CURRENT_DATE",   "CURRENT_TIME", "CURRENT_TIMESTAMP",
        "LOCALTIME",    "LOCALTIMESTAMP", "CURRENT_USER",  "CURRENT_ROLE",   "USER",         "SYSDATE",
        "SYSTIMESTAMP", "CURRENT DATE",  "CURRENT TIME",   "CURRENT TIMESTAMP"};
    const QString upper = UpperCase(value);
    for (const char* k : keywords)
        if (upper == QLatin1String(k))
            return true;
    return false;
}

// Unlike IsSQLDefaultKeyword this takes the upper case spelling alone: "current_user" is not a
// keyword here.
bool IsTextColumnDefaultKeyword(const QString& value)
{
    return value == QLatin1String("CURRENT_USER") || value == QLatin1String("CURRENT_ROLE");
}

// Decides what may stand unquoted after DEFAULT in a statement. Numbers such as "-1.5e3" and ".5"
// pass, and so does a quoted text whose inner quotes are doubled: 'O''Neil' passes, 'O'Neil' does
// not. An empty value fails.
bool IsAllowedSQLDefault(const QString& value)
{
    return wholeMatch(value, "[+-]?([0-9]+(\\.[0-9]*)?|\\.[0-9]+)([eE][+-]?[0-9]+)?") ||
           wholeMatch(value, "'([^']|'')*'") || IsSQLDefaultKeyword(value) ||
           value == QLatin1String("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
}

// Accepts "=" followed by a small set of characters, at least one of them a letter, digit,
// underscore or closing bracket. Brackets must balance and commas must stand inside them:
// "=Copy(NAME,1,3)" passes, "=A,B" does not.
bool IsCopyExpressionDefault(const QString& value)
{
    if (!wholeMatch(value, "=[A-Za-z0-9_ .,()]*[A-Za-z0-9_)][A-Za-z0-9_ .,()]*"))
        return false;
    int depth = 0;
    for (const QChar c : value) {
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false;
        else if (c == u',' && depth == 0)
            return false;
    }
    return depth == 0;
}

// Judges a default as it is kept in the dictionary, where an empty one means that there is no
// default.
bool IsAllowedFieldDefault(TFieldType dictionaryType, const QString& value)
{
    using enum TFieldType;
    if (value.isEmpty())
        return true;
    // Comes before the choice by type, so a text field's default starting with "=" must be a valid
    // expression too.
    if (value.startsWith(u'='))
        return IsCopyExpressionDefault(value);
    switch (dictionaryType) {
    // Laid out as text columns: the default is quoted when it is written.
    case ftString: case ftFixedChar: case ftWideString: case ftVarBytes: case ftGraphic: case ftArray:
    case ftOraBlob: case ftOraClob: case ftReference:
        return true;
    case ftBoolean:
        return SameText(value, QStringLiteral("True")) || SameText(value, QStringLiteral("False")) ||
               IsAllowedSQLDefault(value);
    default:
        // True and False are ruled out first, because IsAllowedSQLDefault takes them as keywords
        // and would let them through for a number or a date.
        return !SameText(value, QStringLiteral("True")) && !SameText(value, QStringLiteral("False")) &&
               IsAllowedSQLDefault(value);
    }
}

// The raising form of IsAllowedSQLDefault. An empty default raises as well, so callers must leave
// out the clause themselves when there is none.
void CheckSQLDefault(const QString& value, const QString& tableName, const QString& fieldName)
{
    if (!IsAllowedSQLDefault(value))
        throw EDatabaseError(Format(ERR_DEFAULT_NON_AMMESSO(), {value, tableName, fieldName}));
}

// Builds an INSERT with one parameter per field, named after the field. The names and parameters
// are collected in the same loop, which keeps each value at the position of its column.
QString BuildInsertSQL(const TFields& fields, const QString& tableName)
{
    CheckPlainName(tableName, QStringLiteral("table"), true);
    QStringList names, params;
    for (const TField* field : fields) {
        CheckPlainName(field->FieldName(), tableName);
        // Column names are quoted, the table name is not, as it may hold a schema and a dot.
        names << QLatin1Char('"') + field->FieldName() + QLatin1Char('"');
        params << QLatin1Char(':') + field->FieldName();
    }
    const QString separator = QStringLiteral(",") + CRLF;
    return QStringLiteral("INSERT INTO ") + tableName + CRLF + QStringLiteral("(") + CRLF
           + names.join(separator) + CRLF + QStringLiteral(")") + CRLF + QStringLiteral("VALUES") + CRLF
           + QStringLiteral("(") + CRLF + params.join(separator) + CRLF + QStringLiteral(")");
}

// Builds an UPDATE of the row given by keyFields. In amTranslations mode it sets just the language
// columns; in the other modes all columns besides the key.
QString BuildUpdateSQL(const TFields& fields, const QString& tableName, const QStringList& keyFields,
                       TPzAppendMode appendMode)
{
    Assert(!keyFields.isEmpty(), QStringLiteral("Primary key fields not specified"));
    CheckPlainName(tableName, QStringLiteral("table"), true);
    for (const QString& key : keyFields)
        CheckPlainName(key, tableName);

    const QStringList languages = DataLanguages.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // A language column starts with a three-letter code and an underscore: with "ITA;ENG" in
    // DataLanguages, ENG_TITLE is one, while EN_TITLE fails because its fourth character is T. The
    // length test protects name[3].
    auto isTranslation = [&](const QString& name) {
        if (name.size() < 4 || name[3] != QLatin1Char('_'))
            return false;
        const QString code = name.left(3);
        for (const QString& language : languages)
            if (SameText(Trim(language), code))
                return true;
        return false;
    };

    QStringList assignments;
    for (const TField* field : fields) {
        const QString& name = field->FieldName();
        CheckPlainName(name, tableName);
        bool isKey = false;
        for (const QString& key : keyFields)
            isKey = isKey || AnsiSameText(key, name);
        // Key columns find the row in the WHERE clause and are not assigned.
        if (isKey)
            continue;
        const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
        if (appendMode == TPzAppendMode::amTranslations) {
            // COALESCE keeps a translation that is already there; the parameter fills in where the
            // column is null.
            if (isTranslation(name))
                assignments << quoted + QStringLiteral(" = COALESCE(") + quoted + QStringLiteral(",:") + name
                                   + QLatin1Char(')');
        } else {
            assignments << quoted + QStringLiteral(" = :") + name;
        }
    }
    // Nothing to set (no language columns for the translations, no column
    // besides the key): no statement, "UPDATE t SET WHERE" is no SQL.
    if (assignments.isEmpty())
        return QString();
    QStringList conditions;
    // Composite keys are joined with "and": ID and LINE give "(ID = :ID) and (LINE = :LINE)".
    for (const QString& key : keyFields)
        conditions << QLatin1Char('(') + key + QStringLiteral(" = :") + key + QLatin1Char(')');
    return QStringLiteral("UPDATE ") + tableName + QStringLiteral(" SET ")
           + assignments.join(QStringLiteral(",") + CRLF) + CRLF + CRLF + QStringLiteral(" WHERE ")
           + conditions.join(QStringLiteral(" and "));
}

namespace {

// Reads a script line by line, keeping track of quoted texts and block
// comments across lines. Block comments are dropped; a terminator counts only
// in code (not inside a literal, a quoted name or a comment).
class ScriptScanner
{
public:
    // Text and Code have the same length, so an index into one fits the other. Append keeps them
    // so by extending both.
    struct Line
    {
        QString Text;          // the line without its block comments
        QList<bool> Code;      // per character of Text: true where it is plain code
        bool StartsQuoted;     // the line began inside a literal or quoted name
        int CommentAt = -1;    // where a "--" comment starts in Text, -1 for none
    };

    // Takes the lines in script order, since an open quote or block comment carries over to the
    // next call. The order of the tests below matters: a comment mark inside a literal is text,
    // and a quote inside a comment opens nothing.
    Line Scan(const QString& line)
    {
        Line out;
        out.StartsQuoted = FQuote != QChar();
        bool lineComment = false;
        for (int i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            const QChar next = i + 1 < line.size() ? line[i + 1] : QChar();
            if (FInBlock) {
                if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                    FInBlock = false;
                    ++i;
                }
                continue;
            }
            if (FQuote != QChar()) {
                // A doubled quote closes the literal and opens it again at the next character, so
                // 'it''s' is marked as text from end to end.
                if (c == FQuote)
                    FQuote = QChar();
                Append(out, c, false);
                continue;
            }
            if (lineComment) {
                Append(out, c, false);
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                FInBlock = true;
                ++i;
                continue;
            }
            if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
                lineComment = true;
                out.CommentAt = int(out.Text.size());
                Append(out, c, false);
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                FQuote = c;
                Append(out, c, false);
                continue;
            }
            Append(out, c, true);
        }
        return out;
    }

    // After a Scan this tells whether the line ended inside a literal or quoted name.
    bool InQuote() const { return FQuote != QChar(); }

private:
    static void Append(Line& line, QChar c, bool code)
    {
        line.Text += c;
        line.Code << code;
    }

    bool FInBlock = false;
    QChar FQuote;
};

QStringList ScriptLines(const QString& script)
{
    QString text = script;
    // The pair is replaced before the lone carriage return; the other way round each line end
    // would give an additional empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    // A final line break leaves an empty piece behind the last line, which is no line of the
    // script.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// True when a statement holds more than blanks and comments: a comment left
// behind a terminator ("select 1; -- done") is no statement a server runs.
bool HoldsCode(const QString& statement)
{
    // A scanner of its own, because the statement is read from its start and the state of the
    // script's scanner must not be disturbed.
    ScriptScanner scanner;
    for (const QString& rawLine : ScriptLines(statement)) {
        const ScriptScanner::Line line = scanner.Scan(rawLine);
        const QString content = line.CommentAt < 0 ? line.Text : line.Text.left(line.CommentAt);
        if (!Trim(content).isEmpty())
            return true;
    }
    return false;
}

} // namespace

namespace {

// A "SET TERM <new> <current>" line: the new terminator, or empty when the
// line is no such directive. The directive's own terminator may follow the
// new one with or without a blank; a new terminator holding a quote or a
// comment mark is not taken.
QString SetTermDirective(const QString& content, const QString& current)
{
    static const QRegularExpression directive(QStringLiteral("^\\s*SET\\s+TERM\\s+(\\S+)(?:\\s+(\\S+))?\\s*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = directive.match(content);
    if (!match.hasMatch())
        return QString();
    // With ";" current, "SET TERM ^ ;" captures "^" and ";", and "SET TERM ^;" captures "^;",
    // which loses its last character below. Both give "^".
    QString next = match.captured(1);
    const QString closing = match.captured(2);
    if (!closing.isEmpty()) {
        // A second word other than the current terminator means the line is ordinary text.
        if (closing.compare(current, Qt::CaseInsensitive) != 0)
            return QString();
    } else if (next.size() > current.size() && next.endsWith(current, Qt::CaseInsensitive)) {
        next.chop(current.size());
    }
    // The scanner does not mark quotes and comments as code, so a terminator holding such a mark
    // could not be found again.
    for (const char* mark : {"'", "\"", "--", "/*", "*/"})
        if (next.contains(QLatin1String(mark)))
            return QString();
    return next;
}

} // namespace

// Collects text in `pending` and hands it on at each terminator. The list is emptied first.
// Terminators are not part of the statements, and the last statement needs none.
void SplitSQLScript(const QString& script, const QString& terminator, TStrings& statements)
{
    statements.Clear();
    ScriptScanner scanner;
    QString pending;
    auto addStatement = [&](const QString& text) {
        const QString statement = Trim(text);
        if (!statement.isEmpty() && HoldsCode(statement))
            statements.Add(statement);
    };

    // A terminator of one character, or one set by "SET TERM", ends a
    // statement wherever it stands in code; a longer starting terminator
    // ("GO") ends it only as a line of its own.
    QString current = terminator;
    bool inlineTerminator = terminator.size() == 1;
    for (const QString& rawLine : ScriptLines(script)) {
        const ScriptScanner::Line line = scanner.Scan(rawLine);
        // Blank and comment lines are dropped outside quotes. Inside a literal they belong to its
        // value and must stay.
        if (!line.StartsQuoted) {
            const QString trimmed = Trim(line.Text);
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
        }
        if (!line.StartsQuoted && !scanner.InQuote()) {
            const QString content = line.CommentAt < 0 ? line.Text : line.Text.left(line.CommentAt);
            // A trailing line comment is cut off before the test, so it does not spoil a
            // directive. Quoted characters in the rest do.
            const bool allCode = std::all_of(line.Code.begin(), line.Code.begin() + content.size(),
                                             [](bool code) { return code; });
            const QString next = allCode ? SetTermDirective(content, current) : QString();
            if (!next.isEmpty()) {
                // A directive also ends the statement before it, even one without a terminator.
                addStatement(pending);
                pending.clear();
                current = next;
                // Setting the starting terminator again brings back its first behaviour: a script
                // begun with "GO" returns to whole-line matching.
                inlineTerminator = current.size() == 1 || current.compare(terminator, Qt::CaseInsensitive) != 0;
                continue;
            }
        }
        if (inlineTerminator) {
            int start = 0;
            const int size = int(current.size());
            for (int i = 0; i + size <= line.Text.size(); ++i) {
                if (!line.Code[i] || QStringView(line.Text).mid(i, size).compare(current, Qt::CaseInsensitive) != 0)
                    continue;
                // A match may start in code and run into a quote or comment, so all its characters
                // are tested.
                if (!std::all_of(line.Code.begin() + i, line.Code.begin() + i + size, [](bool code) { return code; }))
                    continue;
                // A terminator made of a word ends no identifier it is part of.
                auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; };
                // Looks at the neighbours on each side where the terminator itself ends in a word
                // character, so "GO" is not found in CARGO or GOTO, while ";" may touch a word.
                if ((wordChar(current.front()) && i > 0 && wordChar(line.Text[i - 1])) ||
                    (wordChar(current.back()) && i + size < line.Text.size() && wordChar(line.Text[i + size])))
                    continue;
                addStatement(pending + line.Text.mid(start, i - start));
                pending.clear();
                start = i + size;
                // Goes on directly behind the terminator after the loop's own increment: in "a; b"
                // the match at 1 sets start to 2, i to 1, and the next pass looks at 2.
                i = start - 1;
            }
            const QString rest = line.Text.mid(start);
            // A blank rest is dropped unless the line touches a literal, where blanks and line
            // breaks are part of the value.
            if (!Trim(rest).isEmpty() || scanner.InQuote() || line.StartsQuoted)
                pending += rest + CRLF;
        } else {
            // The terminator must be alone on its line apart from blanks, in any letter case, and
            // outside quotes.
            if (!line.StartsQuoted && !scanner.InQuote() && UpperCase(Trim(line.Text)) == UpperCase(current)) {
                addStatement(pending);
                pending.clear();
            } else {
                if (!pending.isEmpty())
                    pending += CRLF;
                pending += line.Text;
            }
        }
    }
    addStatement(pending);
}
