// Structure services of the external dictionary's tables: column lists and
// their comparison, the mirrored tables kept in line on store, data-set
// definitions per dialect, default values and field lists as SQL text and
// the primary key as one character expression.

#include "BvDictTable.h"

#include "ClientDataSet.h"
#include "FieldDefs.h"
#include "Format.h"
#include "IndexDefs.h"
#include "PzDbLib.h"
#include "PzMultiLanguage.h"
#include "StringList.h"
#include "Strings.h"

#include <QRegularExpression>
#include <QSet>

using namespace DictGlobal;
using namespace BvFieldType;

namespace {

const QString CRLF = QStringLiteral("\r\n");
// Both codes are plain ints because they are compared with the int that FieldType returns:
// definitionType looks for the first, isDateType counts the second among the dates.
constexpr int ftOraClob = 31;
constexpr int ftTimeStamp = 36;

// Holds the one hook of the program. A local static is built at the first call, so the hook may be
// set while other statics are still being constructed; the reference lets SetExtDictQuestionHook
// replace it in place.
TBvQuestionHook& questionHook()
{
    static TBvQuestionHook hook;
    return hook;
}

QString msgNomeNonValidoSQL()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictTable"), QStringLiteral("ERR_NOME_NON_VALIDO_SQL"),
                               QStringLiteral("Il nome \"%s\" della tabella %s non è un nome valido per l'SQL."),
                               QStringLiteral("The name \"%s\" of table %s is not a valid SQL name."));
}

QString msgDefaultNonAmmesso()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictTable"), QStringLiteral("ERR_DEFAULT_NON_AMMESSO"),
                               QStringLiteral("Il valore predefinito \"%s\" del campo %s non è ammesso."),
                               QStringLiteral("The default value \"%s\" of field %s is not allowed."));
}

// An SQL string literal: single quotes, inner quotes doubled.
QString QuotedStr(const QString& value)
{
    // Works on a copy because replace changes the string it is called on. Example: d'Oro becomes
    // 'd''Oro'.
    return QLatin1Char('\'') + QString(value).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

bool matches(const QString& text, const QString& pattern)
{
    // Anchoring makes the pattern cover the whole text. With a plain match, a value that merely
    // contains a valid piece would pass, and all the value rules below depend on that not
    // happening.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

bool isNumberText(const QString& value)
{
    // Digits are needed on both sides of the point: "-3.50" passes, while "5.", ".5" and "1e3" do
    // not.
    return matches(value, QStringLiteral("[+-]?[0-9]+(\\.[0-9]+)?"));
}

bool isStringLiteral(const QString& value)
{
    // Inside the outer quotes a quote is accepted only in pairs: 'a''b' passes, 'a'b' does not,
    // and the empty literal '' does.
    return matches(value, QStringLiteral("'([^']|'')*'"));
}

// The keyword list the database tools share.
bool isKeyword(const QString& value)
{
    return IsSQLDefaultKeyword(value);
}

// "=" followed by names, numbers, blanks, dots, commas and brackets only;
// the brackets balanced and the commas inside them, so that the expression
// cannot close the clause it is put in or start another one.
bool isExpression(const QString& value)
{
    // The middle class asks for at least one letter, digit, underscore or closing bracket, so a
    // bare "=" or "=.," is refused. Quotes, semicolons and operators are outside the set.
    if (!matches(value, QStringLiteral("=[A-Za-z0-9_ .,()]*[A-Za-z0-9_)][A-Za-z0-9_ .,()]*")))
        return false;
    // Counts the open brackets. "=F(A,B)" ends at 0 and passes; "=A,B" fails at the comma, found
    // at depth 0; "=A)(B" fails at once, as the first ")" takes the depth to -1, although the
    // final count would be 0.
    int depth = 0;
    for (const QChar c : value) {
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
        else if (c == QLatin1Char(',') && depth == 0)
            return false;
    }
    return depth == 0;
}

QString checkedValue(const QString& value, const QString& fieldName)
{
    // One matching rule is enough, and the text comes back unchanged, so an expression keeps its
    // "=".
    if (isNumberText(value) || isStringLiteral(value) || isKeyword(value) || isExpression(value))
        return value;
    RaiseBvErrorFmt(msgDefaultNonAmmesso(), {value, fieldName});
}

QString quotedOrExpression(const QString& value, const QString& fieldName)
{
    // A leading "=" marks an expression, which has to pass the rules and is not quoted: "=A" comes
    // back as it is, "=A'B" raises. Any other text becomes a literal, so a value that already has
    // quotes is quoted again: 'x' gives '''x'''.
    if (value.startsWith(QLatin1Char('=')))
        return checkedValue(value, fieldName);
    return QuotedStr(value);
}

bool isDateType(int dataType)
{
    return dataType == ftDate || dataType == ftTime || dataType == ftDateTime || dataType == ftTimeStamp;
}

bool isBlobType(int dataType)
{
    return dataType == ftBlob || dataType == ftMemo || dataType == ftGraphic || dataType == ftFmtMemo;
}

// A date written as "yyyymmdd" as the dialect's date literal.
QString dateLiteral(TDBType dbType, int dataType, const QString& digits)
{
    // Expects exactly eight digits and does not check them; the callers do. "20240131" stays
    // '20240131' for the other dialects, while Firebird and DB2 get '2024-01-31', followed by
    // 00:00:00 when the column also holds a time.
    if (dbType != TDBType::TDbINTERBASE && dbType != TDBType::TDbDB2)
        return QuotedStr(digits);
    QString iso = digits.left(4) + QLatin1Char('-') + digits.mid(4, 2) + QLatin1Char('-') + digits.mid(6, 2);
    if (dataType == ftDateTime || dataType == ftTimeStamp)
        iso += QStringLiteral(" 00:00:00");
    return QuotedStr(iso);
}

// Tries the special words first, then the two written date forms, and hands what is left to the
// general value rules. The order matters: "0" and "20240131" are also numbers and would otherwise
// go out as such.
QString dateDefaultSQL(TDBType dbType, const QString& value, int dataType, const QString& fieldName)
{
    const bool oracle = dbType == TDBType::TDbOracle;
    const bool firebird = dbType == TDBType::TDbINTERBASE;
    const bool db2 = dbType == TDBType::TDbDB2;
    const QString upper = UpperCase(value);
    // Zero is the day number of 30 December 1899, where the date count of Delphi's TDateTime
    // starts.
    if (value == QLatin1String("0")) {
        if (oracle)
            return QStringLiteral("TO_DATE('18991230','YYYYMMDD')");
        // These two dialects have a separate time type, for which zero is midnight and not a date.
        if (firebird || db2)
            return dataType == ftTime ? QStringLiteral("'00:00:00'") : dateLiteral(dbType, dataType, QStringLiteral("18991230"));
        return QStringLiteral("CAST('18991230' AS DATE)");
    }
    if (upper == QLatin1String("TODAY")) {
        // An Oracle DATE carries a time of day; TRUNC sets it to midnight, which is what tells
        // TODAY from NOW here.
        if (oracle)
            return QStringLiteral("TRUNC(CURRENT_DATE)");
        if (firebird || db2) {
            // A time column has no day to hold, so "today" comes down to midnight.
            if (dataType == ftTime)
                return QStringLiteral("'00:00:00'");
            return firebird ? QStringLiteral("CURRENT_DATE") : QStringLiteral("CURRENT DATE");
        }
        return QStringLiteral("CAST(GETDATE() AS DATE)");
    }
    if (upper == QLatin1String("NOW")) {
        if (oracle)
            return QStringLiteral("CURRENT_DATE");
        if (firebird || db2) {
            // The row is chosen by the column type, the column by the dialect, since Firebird
            // writes the names with an underscore and DB2 with a blank. Example: ftTime on DB2
            // takes row 1, column 1, CURRENT TIME. A type that is neither ftDate nor ftTime takes
            // the timestamp row.
            const char* names[3][2] = {{"CURRENT_DATE", "CURRENT DATE"},
                                       {"CURRENT_TIME", "CURRENT TIME"},
                                       {"CURRENT_TIMESTAMP", "CURRENT TIMESTAMP"}};
            const int row = dataType == ftDate ? 0 : (dataType == ftTime ? 1 : 2);
            return QString::fromLatin1(names[row][firebird ? 0 : 1]);
        }
        return QStringLiteral("GETDATE()");
    }
    // Only a whole date of exactly that form is taken as a date.
    if (IsDateStringWithSeparator(value, QStringLiteral("/")) &&
        matches(value, QStringLiteral("[0-9]{4}/[0-9]{2}/[0-9]{2}"))) {
        // The value is put between the quotes without doubling any: the pattern just tested admits
        // digits and slashes only.
        if (oracle)
            return QStringLiteral("TO_DATE('") + value + QStringLiteral("','YYYY/MM/DD')");
        // Without its slashes the date has the eight digits dateLiteral counts on: "2024/01/31" is
        // passed as "20240131".
        return dateLiteral(dbType, dataType, QString(value).remove(QLatin1Char('/')));
    }
    // Has to come before the general rules, where eight digits would pass as a number and be
    // written without quotes.
    if (IsDateStringWithSeparator(value, QString()) && matches(value, QStringLiteral("[0-9]{8}"))) {
        if (oracle)
            return QStringLiteral("TO_DATE('") + value + QStringLiteral("','YYYYMMDD')");
        return dateLiteral(dbType, dataType, value);
    }
    // SQL Server gets remaining text as a quoted literal, so "5" becomes '5'. For the other
    // dialects the text must pass a rule as it stands: "5" stays 5, and text no rule knows raises.
    if (dbType == TDBType::TDbMSSQL)
        return quotedOrExpression(value, fieldName);
    return checkedValue(value, fieldName);
}

// The data type a data-set definition takes for the field in the dialect.
int definitionType(const TBvDictField* field, TDBType dbType)
{
    // The field's type for the dialect comes first, then two types are swapped for ones the
    // definition can use: the CLOB code becomes a memo outside Oracle, and the SQL timestamp
    // becomes a date-time on SQL Server.
    int type = field->FieldType(dbType);
    if (type == ftOraClob && dbType != TDBType::TDbOracle)
        type = ftMemo;
    if (type == ftSQLTimeStamp && dbType == TDBType::TDbMSSQL)
        type = ftDateTime;
    return type;
}

QStringList splitNames(const QString& text, const QString& separators)
{
    QStringList result;
    // The separators are placed inside a regular expression's character class, so callers pass
    // them escaped for it, and one character is enough to split. Names are trimmed and blank parts
    // dropped: "A; ;B" gives A and B.
    for (const QString& part : text.split(QRegularExpression(QLatin1Char('[') + separators + QLatin1Char(']'))))
        if (const QString name = Trim(part); !name.isEmpty())
            result.append(name);
    return result;
}

} // namespace

void SetExtDictQuestionHook(TBvQuestionHook hook)
{
    // Replaces the hook set before; an empty function brings back the answer No.
    questionHook() = std::move(hook);
}

bool AskExtDictQuestion(const QString& message)
{
    // The test comes first because calling an empty std::function throws.
    return questionHook() ? questionHook()(message) : false;
}

QString GetDefaultValueSQL(TDBType dbType, const QString& defaultValue, int dataType, const QString& fieldName)
{
    // No default gives an empty text and no error; GetFields still records it to keep its lists in
    // step.
    if (defaultValue.isEmpty())
        return QString();
    switch (dataType) {
    case ftString:
    case ftMemo:
    case ftFmtMemo:
    case ftFixedChar:
    case ftWideString: return quotedOrExpression(defaultValue, fieldName);
    case ftBoolean:
        // Booleans kept as characters: 0 and 1 are translated to 'F' and 'T', and any other value
        // is quoted as it is written.
        if (BooleanAsChar) {
            if (defaultValue == QLatin1String("0"))
                return QStringLiteral("'F'");
            if (defaultValue == QLatin1String("1"))
                return QStringLiteral("'T'");
            return QuotedStr(defaultValue);
        }
        // Booleans kept as numbers: the letters must match exactly, the words True and False match
        // in either case. A plain "0" or "1" needs no translation and passes checkedValue as a
        // number.
        if (defaultValue == QLatin1String("F"))
            return QStringLiteral("0");
        if (defaultValue == QLatin1String("T") || SameText(defaultValue, QStringLiteral("True")))
            return QStringLiteral("1");
        if (SameText(defaultValue, QStringLiteral("False")))
            return QStringLiteral("0");
        return checkedValue(defaultValue, fieldName);
    default:
        // Date types have their own words and literal forms. For the remaining types the default
        // must already be text SQL accepts, since nothing is quoted for them.
        if (isDateType(dataType))
            return dateDefaultSQL(dbType, defaultValue, dataType, fieldName);
        return checkedValue(defaultValue, fieldName);
    }
}

// ---- Names -------------------------------------------------------------------------------------------------

void TBvDictTable::CheckSQLName(const QString& name) const
{
    // A table that has no name yet is identified in the message by its Id.
    if (!IsValidDictName(name))
        RaiseBvErrorFmt(msgNomeNonValidoSQL(), {name, TabLgName().isEmpty() ? Id() : TabLgName()});
}

// ---- Column lists ------------------------------------------------------------------------------------------

void TBvDictTable::FillCampiTabella(TDBType dbType, TBvDictFieldDefList& campiTabella, bool getBlobs) const
{
    campiTabella.clear();
    for (int i = 0; i < DictFieldCount(); ++i) {
        const TBvDictField* field = GeTBvDictFields(i);
        // Empty slots are skipped, so the list can be shorter than DictFieldCount and its
        // positions need not be those of the fields.
        if (!field)
            continue;
        TBvDictFieldDef def;
        field->FillFieldDef(dbType, def);
        // Tested after FillFieldDef because the type depends on the dialect: the same field may be
        // a blob in one and not in another.
        if (!getBlobs && isBlobType(def.DataType))
            continue;
        campiTabella.push_back(def);
    }
}

void TBvDictTable::GetCampiTabella(TDBType dbType, const QString& tableName, TBvDictFieldDefList& campiTabella,
                                   bool getBlobs, TPersaConnector* connector)
{
    campiTabella.clear();
    const QString name = UpperCase(tableName);
    // The smart pointer takes over the reference GetTableByName hands out and drops it on leaving,
    // also when the error below is raised. The caller's list is already empty by then.
    TPersaObjectPtr<TBvDictTable> table(GetTableByName(name, connector));
    if (!table)
        RaiseBvErrorFmt(TABELLA_NON_ESISTE(), {name});
    table->FillCampiTabella(dbType, campiTabella, getBlobs);
}

QString TBvDictTable::GetCampiTabellaStr(const TBvDictFieldDefList& campiTabella)
{
    // Joined with ";", a form BuildFieldListAndTypes accepts as its list of used fields.
    QStringList names;
    for (const TBvDictFieldDef& def : campiTabella)
        names.append(def.Name);
    return names.join(QLatin1Char(';'));
}

bool TBvDictTable::CheckStruttureIdentiche(const TBvDictFieldDefList& fieldDefs1,
                                           const TBvDictFieldDefList& fieldDefs2, QString& errorString,
                                           bool isTable2TemporaryTable)
{
    // The lists are compared by position, so extra columns are tolerated only at the end of the
    // second one. With 5 fields against 7 the first five are compared; 5 against 4 fails. This
    // test also keeps the index into the second list within its range in the loop below.
    const bool countsFit = isTable2TemporaryTable ? fieldDefs2.size() >= fieldDefs1.size()
                                                  : fieldDefs2.size() == fieldDefs1.size();
    if (!countsFit) {
        errorString += ERR_STORICO_TOT_CAMPI() + CRLF;
        return false;
    }
    bool result = true;
    // Stops at the first pair that differs; that pair still reports all its differences. Text is
    // appended to errorString, which is not cleared here.
    for (size_t i = 0; i < fieldDefs1.size() && result; ++i)
        result = CheckFieldDefIdentico(fieldDefs1[i], fieldDefs2[i], errorString);
    return result;
}

bool TBvDictTable::CheckFieldDefIdentico(const TBvDictFieldDef& fieldDef1, const TBvDictFieldDef& fieldDef2,
                                         QString& errorString)
{
    bool result = true;
    // Runs for all four properties without stopping at the first, so a field with another type and
    // another length gives two lines. Names are compared without regard to case.
    auto differ = [&](bool different, const char* text) {
        if (!different)
            return;
        errorString += Format(QString::fromUtf8(text), {fieldDef1.Name, fieldDef2.Name}) + CRLF;
        result = false;
    };
    differ(!SameText(fieldDef1.Name, fieldDef2.Name), "Nome di campi diversi: %s e %s");
    differ(fieldDef1.DataType != fieldDef2.DataType, "Tipo di campo diverso tra %s e %s");
    differ(fieldDef1.Size != fieldDef2.Size, "Lunghezza campo diversa tra %s e %s");
    differ(fieldDef1.Precision != fieldDef2.Precision, "Precisione campo diversa tra %s e %s");
    return result;
}

// ---- Mirrored tables ---------------------------------------------------------------------------------------

namespace {

// Compares the table's fields as they are in memory with the mirror as it is stored. Both are read
// for the same dialect, so that a difference comes from the fields and not from the type mapping.
// A mirror name with no table behind it raises in GetCampiTabella.
bool mirrorInLine(const TBvDictTable& table, const QString& mirrorName, bool allowMoreFields, QString& errorString)
{
    // A table naming itself counts as in line; otherwise an edited table would be compared with
    // its own stored state.
    if (mirrorName.isEmpty() || SameText(mirrorName, table.TabLgName()))
        return true;
    TBvDictFieldDefList own;
    TBvDictFieldDefList mirror;
    table.FillCampiTabella(TDBType::TDbOracle, own, true);
    TBvDictTable::GetCampiTabella(TDBType::TDbOracle, mirrorName, mirror, true, table.Connector());
    return TBvDictTable::CheckStruttureIdentiche(own, mirror, errorString, allowMoreFields);
}

} // namespace

bool TBvDictTable::CheckTabellaTemporaneaCongruente(QString& errorString) const
{
    return mirrorInLine(*this, TemporaryTableName(), true, errorString);
}

bool TBvDictTable::CheckTabellaFreezeCongruente(QString& errorString) const
{
    // The freeze table must have exactly the same number of columns, while the temporary and Fe
    // tables may have more at the end.
    return mirrorInLine(*this, FreezeTableName(), false, errorString);
}

bool TBvDictTable::CheckTabellaFeCongruente(QString& errorString) const
{
    return mirrorInLine(*this, FeTableName(), true, errorString);
}

void TBvDictTable::ClonaStrutturaTabella(TBvDictTable* table, const TBvDictTable* sourceTable)
{
    // Names are kept in upper case so that a trailing field the source also has, in whatever case,
    // is recognised and not added twice.
    QSet<QString> sourceNames;
    for (int i = 0; i < sourceTable->DictFieldCount(); ++i)
        if (const TBvDictField* field = sourceTable->GeTBvDictFields(i))
            sourceNames.insert(UpperCase(field->FldLgName()));
    // The mirror's own fields past the source's count stay, after the copies.
    std::vector<TPersaObjectPtr<TBvDictField>> kept;
    // Starts at the source's count. With source A, B, C and mirror A, B, C, X the field X is kept;
    // a trailing field named like one of the source's is dropped, as its copy takes its place.
    for (int i = sourceTable->DictFieldCount(); i < table->DictFieldCount(); ++i)
        if (TBvDictField* field = table->GeTBvDictFields(i);
            field && !sourceNames.contains(UpperCase(field->FldLgName()))) {
            // The extra reference keeps the field alive while the loop below takes it out of the
            // table.
            field->AddRef();
            kept.emplace_back(field);
        }
    while (table->DictFieldCount() > 0)
        table->DeleteDictField(0);
    for (int i = 0; i < sourceTable->DictFieldCount(); ++i) {
        const TBvDictField* source = sourceTable->GeTBvDictFields(i);
        if (!source)
            continue;
        TPersaObjectPtr<TBvDictField> copy(TPersaObject::Create<TBvDictField>(table->Connector()));
        copy->Assign(source);
        // The help id is set to zero before CalcIdHelp, so that the calculation does not start
        // from the source's id.
        copy->SetId_help(0);
        copy->CalcIdHelp();
        copy->CalcFieldNumber();
        // AddDictField takes over the reference, hence release; with get, the smart pointer would
        // drop it a second time.
        table->AddDictField(copy.release());
    }
    for (auto& field : kept) {
        // Read again for each kept field, since the one just added may have raised it. With a last
        // number of 30, a kept field numbered 20 becomes 31, while one numbered 40 keeps its
        // number.
        const int last = table->GetLastFieldNumber();
        if (field->FldNumFld() <= last)
            field->_FldNumFld->SetValue(last + 1);
        table->_DictFields->Add(field.release());
    }
    table->Store(TPersaConflictAction::caFail);
}

QString TBvDictTable::GetFieldNamesText() const
{
    QStringList names;
    for (int i = 0; i < DictFieldCount(); ++i)
        if (const TBvDictField* field = GeTBvDictFields(i))
            names.append(field->FldLgName());
    return names.join(CRLF);
}

void TBvDictTable::CheckMirroredTables()
{
    // Drops what an earlier store may have left behind when it failed before AfterStore, so that
    // those mirrors are not rewritten by this one.
    FPendingMirrors.clear();
    struct TMirror
    {
        QString Name;
        // Pointers to the check and to its message let one loop serve the three mirrors.
        bool (TBvDictTable::*Check)(QString&) const;
        QString (*Message)();
    };
    const TMirror mirrors[] = {
        {TemporaryTableName(), &TBvDictTable::CheckTabellaTemporaneaCongruente, ERR_TABELLA_TEMPORANEA_DISALLINEATO},
        {FreezeTableName(), &TBvDictTable::CheckTabellaFreezeCongruente, ERR_TABELLA_FREEZE_DISALLINEATO},
        {FeTableName(), &TBvDictTable::CheckTabellaFeCongruente, ERR_TABELLA_FE_DISALLINEATO}};
    QString differences;
    std::vector<TPersaObjectPtr<TBvDictTable>> pending;
    for (const TMirror& mirror : mirrors) {
        if ((this->*mirror.Check)(differences))
            continue;
        // Formatted before the differences are appended: a "%" in a field
        // name cannot reach the format.
        const QString head = Format(mirror.Message(), {TabLgName(), mirror.Name, TabLgName()});
        // In this mode no question is put: the first mirror out of line ends the store with an
        // exception.
        if (RaiseOnStructureMismatch)
            throw Exception(head + CRLF + differences);
        // The answer No leaves the mirror as it is and the loop goes on; the store of this table
        // is not stopped by it.
        if (!AskExtDictQuestion(head + CRLF + differences + CRLF + STR_AUTO_UPDATE_STRCUTURE()))
            continue;
        TPersaObjectPtr<TBvDictTable> table(GetTableByName(mirror.Name, Connector()));
        if (!table)
            RaiseBvErrorFmt(ERR_TABLE_NOT_FOUND(), {mirror.Name});
        pending.push_back(std::move(table));
    }
    // Handed over only when all mirrors have been dealt with: an exception on the way leaves the
    // member list empty and no mirror half agreed.
    FPendingMirrors = std::move(pending);
}

void TBvDictTable::AfterStore()
{
    TBvPersaObject::AfterStore();
    // The list is moved out before the cloning starts, so a mirror whose store fails is not tried
    // again by the next store of this table.
    std::vector<TPersaObjectPtr<TBvDictTable>> pending = std::move(FPendingMirrors);
    FPendingMirrors.clear();
    // Each clone is stored in turn and passes through the same store steps, with its own mirrors.
    for (auto& mirror : pending)
        ClonaStrutturaTabella(mirror.get(), this);
}

// ---- Data-set definitions ----------------------------------------------------------------------------------

void TBvDictTable::GeTBvDictFieldDef(const TBvDictField* dictField, TDBType dbType, TFieldDef* fieldDef,
                                     const QString& name)
{
    const int type = definitionType(dictField, dbType);
    int size = 0;
    int precision = 0;
    // The size has two meanings. For text and bytes it is the length; for the BCD types it is the
    // number of decimals, with the total digits in the precision: 12 digits with 2 decimals give
    // size 2, precision 12. Other types keep 0 in both.
    if (type == ftString || type == ftBytes || type == ftFixedChar || type == ftWideString) {
        size = dictField->FldLen();
    } else if (type == ftBCD || type == ftFMTBcd) {
        size = dictField->GetFldDecimals(dbType);
        precision = dictField->GetFldPrecision(dbType);
    }
    fieldDef->SetName(name);
    fieldDef->SetDataType(TFieldType(type));
    fieldDef->SetSize(size);
    fieldDef->SetPrecision(precision);
    TFieldAttributes attributes;
    if (dictField->FldRdOnly())
        attributes.Include(TFieldAttribute::faReadonly);
    if (dictField->FldRqd())
        attributes.Include(TFieldAttribute::faRequired);
    fieldDef->SetAttributes(attributes);
}

void TBvDictTable::GetFields(TDBType dbType, TFieldDefs& fieldDefs, TStrings* defaultValues,
                             TStrings* autoIncFields, bool isSingleModuleWithRowGuid) const
{
    // Every name and default is checked before anything is added.
    struct TItem
    {
        const TBvDictField* Field;
        QString Name;
        QString Default;
    };
    std::vector<TItem> items;
    for (int i = 0; i < DictFieldCount(); ++i) {
        const TBvDictField* field = GeTBvDictFields(i);
        // Fields of another kind get neither a definition nor a default.
        if (!field || field->FieldKind() != 0)
            continue;
        const QString name = UpperCase(field->FldLgName());
        CheckSQLName(name);
        // A Boolean kept in another column type (SMALLINT, NUMBER(1,0))
        // still takes its default as a Boolean: "T" and "F" become numbers.
        int defaultType = definitionType(field, dbType);
        if (field->FieldType() == ftBoolean)
            defaultType = ftBoolean;
        items.push_back({field, name, GetDefaultValueSQL(dbType, field->FldDflVal(), defaultType, name)});
    }
    for (const TItem& item : items) {
        GeTBvDictFieldDef(item.Field, dbType, fieldDefs.AddFieldDef(), item.Name);
        // An empty default is added too, so the defaults run parallel to the definitions. The
        // string lists are not cleared here: positions agree if the caller passes them empty.
        defaultValues->Add(item.Default);
        // The auto-increment names are written as stored in the field, not in upper case like the
        // definition's name.
        if (item.Field->FieldType(dbType) == ftAutoInc)
            autoIncFields->Add(item.Field->FldLgName());
    }
    if (isSingleModuleWithRowGuid) {
        TFieldDef* rowGuid = fieldDefs.AddFieldDef();
        rowGuid->SetName(QStringLiteral("ROWGUID"));
        rowGuid->SetDataType(TFieldType::ftString);
        // A GUID written with braces has 38 characters: 32 digits, 4 hyphens and 2 braces.
        rowGuid->SetSize(38);
        rowGuid->SetRequired(true);
        // The extra column needs its own empty entry to keep the defaults in step.
        defaultValues->Add(QString());
    }
}

void TBvDictTable::GetIndexes(TFieldDefs& /*fieldDefs*/, TIndexDefs& indexDefs,
                              std::vector<TIndexDef*>& clusteredIndexes, const QString& tableSuffix,
                              bool isSingleModuleWithRowGuid) const
{
    clusteredIndexes.clear();
    struct TItem
    {
        const TBvDictIndex* Index;
        QString Name;
        QString Fields;
    };
    std::vector<TItem> items;
    for (int i = 0; i < DictIndexesCount(); ++i) {
        const TBvDictIndex* index = GeTBvDictIndexes(i);
        if (!index)
            continue;
        // The suffix is joined before the check, so the name is judged as it will be used. It is
        // not put in upper case.
        const QString name = UpperCase(index->KeyLgName()) + tableSuffix;
        CheckSQLName(name);
        for (const QString& fieldName : index->GetIndexFieldNames())
            if (!fieldName.isEmpty())
                CheckSQLName(fieldName);
        QString fields = index->KeyFlds();
        // The row identifier goes into the primary key alone: "CDCMPANY;CODE" becomes
        // "CDCMPANY;CODE;ROWGUID". GetFields adds the matching column under the same flag, so both
        // calls must be given the same value.
        if (isSingleModuleWithRowGuid && index->KeyPrimary())
            fields += QStringLiteral(";ROWGUID");
        items.push_back({index, name, fields});
    }
    for (const TItem& item : items) {
        TIndexOptions options;
        if (item.Index->KeyPrimary())
            options.Include(TIndexOption::ixPrimary);
        if (item.Index->KeyUnique())
            options.Include(TIndexOption::ixUnique);
        if (item.Index->KeyDscndg())
            options.Include(TIndexOption::ixDescending);
        TIndexDef* def = indexDefs.AddIndexDef();
        def->SetName(item.Name);
        def->SetFields(item.Fields);
        def->SetOptions(options);
        // The definition's grouping level serves to carry the index's Compress value.
        def->SetGroupingLevel(item.Index->Compress());
        // The vector points at definitions held by indexDefs and does not own them; clearing those
        // definitions leaves its pointers dangling.
        if (item.Index->isClustered())
            clusteredIndexes.push_back(def);
    }
}

void TBvDictTable::GeTBvDictTableDefinition(TDBType dbType, TClientDataSet* cdsToStoreDefs, TStrings* defaultValues,
                                            TStrings* autoIncFields, std::vector<TIndexDef*>& clusteredIndexes,
                                            const QString& tableSuffix, bool isSingleModuleWithRowGuid) const
{
    // Checked on scratch lists first: a name or default that cannot go into
    // SQL leaves the data set's definitions as they were.
    {
        // Both steps run in full on lists that end with this block. The clustered pointers need a
        // scratch vector too, since they would refer to definitions that are gone afterwards.
        TStringList scratchDefaults;
        TStringList scratchAutoInc;
        TFieldDefs scratchFields(nullptr);
        TIndexDefs scratchIndexes(nullptr);
        std::vector<TIndexDef*> scratchClustered;
        GetFields(dbType, scratchFields, &scratchDefaults, &scratchAutoInc, isSingleModuleWithRowGuid);
        GetIndexes(scratchFields, scratchIndexes, scratchClustered, tableSuffix, isSingleModuleWithRowGuid);
    }
    cdsToStoreDefs->FieldDefs().Clear();
    GetFields(dbType, cdsToStoreDefs->FieldDefs(), defaultValues, autoIncFields, isSingleModuleWithRowGuid);
    cdsToStoreDefs->IndexDefs().Clear();
    GetIndexes(cdsToStoreDefs->FieldDefs(), cdsToStoreDefs->IndexDefs(), clusteredIndexes, tableSuffix,
               isSingleModuleWithRowGuid);
}

// ---- SQL fragments -----------------------------------------------------------------------------------------

QString TBvDictTable::BuildFieldListAndTypes(const QString& fieldUsed, const QString& formatStr,
                                             const QString& separator, TDBType dbType, bool formParams,
                                             bool includeSizePrecision, bool forceTableFieldType,
                                             bool excludeCdCmpany) const
{
    // A set is enough because the output follows the table's field order, not that of the request:
    // "B;A" on a table with A, B gives A first. Requested names the table does not have are passed
    // over without an error.
    QSet<QString> used;
    for (const QString& name : splitNames(UpperCase(fieldUsed), QStringLiteral("\\r\\n;,")))
        used.insert(name);
    QString result;
    for (int i = 0; i < DictFieldCount(); ++i) {
        const TBvDictField* field = GeTBvDictFields(i);
        if (!field)
            continue;
        const QString name = UpperCase(field->FldLgName());
        if (!used.contains(name))
            continue;
        if (excludeCdCmpany && name == QLatin1String("CDCMPANY"))
            continue;
        CheckSQLName(name);
        TBvDictFieldDef def;
        if (dbType != TDBType::TDbMSSQL) {
            // The dialect columns are derived on a copy: the model stays as it is.
            TPersaObjectPtr<TBvDictField> copy(static_cast<TBvDictField*>(field->Clone()));
            copy->UpdateDialectTypes();
            copy->FillFieldDef(dbType, def);
        } else {
            field->FillFieldDef(dbType, def);
        }
        // A memo used as a parameter on SQL Server is described as a wide string of 8000. The
        // change is made to the local description, so the field and plain column lists keep the
        // memo.
        if (formParams && dbType == TDBType::TDbMSSQL && def.DataType == ftMemo) {
            def.DataType = ftWideString;
            def.Size = 8000;
        }
        QString typeText;
        if (forceTableFieldType && dbType == TDBType::TDbOracle) {
            // Anchored on the owning table: the field's stored table name
            // may be empty or stale in files of the older product.
            CheckSQLName(TabLgName());
            // Gives text such as CUSTOMERS.CODE%TYPE, by which Oracle takes the type from the
            // column itself; size and precision are therefore not needed on this path.
            typeText = TabLgName() + QLatin1Char('.') + field->FldLgName() + QStringLiteral("%TYPE");
        } else {
            typeText = GetSQLFieldType(def.DataType, dbType, def.Size, def.Precision, includeSizePrecision,
                                       BooleanAsChar, KeepNVarChar);
        }
        // Written before every entry but the first, so the text has no separator at its end.
        if (!result.isEmpty())
            result += separator;
        // The format receives the name first and then the type: "%s %s" puts the type after the
        // name.
        result += Format(formatStr, {name, typeText});
    }
    return result;
}

QString TBvDictTable::GetCampiChiaveAsString(TDBType dbType, const QString& tableName, const QString& tableAlias,
                                             const QString& operatoreConcatenazione, TPersaConnector* connector)
{
    // A missing table gives an empty text here, where GetCampiTabella raises; callers must be
    // ready for an empty expression, which also results when there is no primary key.
    TPersaObjectPtr<TBvDictTable> table(GetTableByName(UpperCase(tableName), connector));
    if (!table)
        return QString();
    // The key belongs to the table and is valid as long as the smart pointer above holds it.
    const TBvDictIndex* key = table->GetPrimaryKey();
    if (!key)
        return QString();
    const QString alias = UpperCase(tableAlias);
    QStringList pieces;
    // The pieces follow the order of the key's columns, not that of the table's fields. A key
    // column without a field is left out.
    for (const QString& name : splitNames(key->KeyFlds(), QStringLiteral(";"))) {
        const TBvDictField* field = table->GetFieldByName(name);
        if (!field)
            continue;
        table->CheckSQLName(name);
        // The alias is joined as it is given, so it must bring its own dot: "t." and CODE give
        // T.CODE.
        const QString x = alias + name;
        switch (field->FieldType(dbType)) {
        case ftString:
        case ftFixedChar:
        case ftWideString:
            // CHAR pads to the full length and so fixes the width of each piece. With two columns
            // of length 2, the keys AB, C and A, BC stay different: "ABC " against "A BC".
            pieces.append(QStringLiteral("CAST(") + x + QStringLiteral(" AS CHAR(") + QString::number(field->FldLen()) +
                          QStringLiteral("))"));
            break;
        case ftTime:
            // Firebird writes a time with its fractions: 13 characters.
            if (dbType == TDBType::TDbINTERBASE) {
                // hh:mm:ss takes 8 characters, the point and four decimals the other 5.
                pieces.append(QStringLiteral("CAST(") + x + QStringLiteral(" AS CHAR(13))"));
                break;
            }
            // In the other dialects a time takes the same ten characters as the whole numbers.
            [[fallthrough]];
        case ftSmallint:
        case ftInteger:
        case ftWord: pieces.append(QStringLiteral("CAST(") + x + QStringLiteral(" AS CHAR(10))")); break;
        case ftBoolean: pieces.append(QStringLiteral("CAST(") + x + QStringLiteral(" AS CHAR(1))")); break;
        case ftDate:
        case ftDateTime:
            // Every dialect drops the time of day and gives ten characters with the year first, so
            // the text sorts like the date. The separators differ: 2024-01-31 on Firebird and DB2,
            // 2024.01.31 on Oracle and, through style 102, on SQL Server.
            switch (dbType) {
            case TDBType::TDbINTERBASE:
                pieces.append(QStringLiteral("CAST(CAST(") + x + QStringLiteral(" AS DATE) AS CHAR(10))"));
                break;
            case TDBType::TDbDB2: pieces.append(QStringLiteral("CHAR(DATE(") + x + QStringLiteral("),ISO)")); break;
            case TDBType::TDbOracle:
                pieces.append(QStringLiteral("TO_CHAR(") + x + QStringLiteral(",'YYYY.MM.DD')"));
                break;
            default: pieces.append(QStringLiteral("CONVERT(CHAR(10),") + x + QStringLiteral(",102)")); break;
            }
            break;
        default: pieces.append(QStringLiteral("CAST(") + x + QStringLiteral(" AS CHAR(20))")); break;
        }
    }
    // The operator stands between the pieces only, so a key of one column comes out without it.
    return pieces.join(operatoreConcatenazione);
}
