/*
 * Builds the SQL text and the parameters for reading models and view tables, filling lookups, and
 * inserting, updating or deleting records. A builder method clears the command, gathers clauses
 * while AddParam notes which source each parameter takes its value from, sets the text, and then
 * assigns the values. Metadata expressions carry a qualifier marker that is swapped for a table
 * name or alias once it is known, or dropped. Select terms of a view table must be gathered before
 * the from clause, because they decide which joins it contains. Values of records and search
 * strings travel as parameters, not as text.
 */
#include "ZoppoSQL.h"

#include "QelDB.h"
#include "QelLocalization.h"
#include "QelMacros.h"
#include "QelSQL.h"
#include "QelTree.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoStore.h"
#include "ZoppoTypes.h"

#include "Exceptions.h"
#include "Params.h"
#include "Strings.h"

namespace {

const QString qualifierMarker = QString::fromLatin1(ZSQLQualifierMarker);

bool isLetter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

bool isNameChar(QChar c)
{
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// For statements that read a single table without an alias: the marker vanishes together with its
// dot.
QString deleteQualification(const QString& AText)
{
    return ApplyQualification(AText, QString());
}

void expandMacros(QString& AText)
{
    DefaultMacroExpansionEngine()->Expand(AText);
}

// Ends the update mode of a parameter list however the statement ends.
class TParamsUpdate
{
public:
    explicit TParamsUpdate(TParams* AParams) : FParams(AParams)
    {
        if (FParams)
            FParams->BeginUpdate();
    }
    ~TParamsUpdate() { End(); }
    // Forgets the list after ending its update mode, so the destructor does not end it a second
    // time. Builders call this once the text is set and before they assign the final values; the
    // destructor covers early returns and exceptions.
    void End()
    {
        if (FParams)
            FParams->EndUpdate();
        FParams = nullptr;
    }

private:
    TParams* FParams;
};

// A scalar stands for a one-column key and is returned whatever the index. In an array the index
// counts from the low bound: with bounds 1 to 2, index 0 reads element 1.
Variant keyValue(const Variant& AKeyValues, int AIndex)
{
    if (!AKeyValues.IsArray())
        return AKeyValues;
    return AKeyValues[AKeyValues.LowBound() + AIndex];
}

// Bounds 0 to 1 give 1 - 0 + 1 = 2 values; anything but an array counts as one, null included.
int keyValueCount(const Variant& AKeyValues)
{
    if (!AKeyValues.IsArray())
        return 1;
    return AKeyValues.HighBound() - AKeyValues.LowBound() + 1;
}

// The field a placeholder names: the record's own, else, as
// "MasterRecord." and its name, a field of the master record of its store.
TZField* placeholderField(TZRecord* ARecord, const QString& AName)
{
    TZField* field = ARecord->FindField(AName);
    // The comparison is case-sensitive, so a field found under another spelling does not count as
    // the placeholder's own.
    if (field && field->FieldName() == AName)
        return field;
    static const QString prefix = QStringLiteral("MasterRecord.");
    auto* record = dynamic_cast<TZViewTableRecord*>(ARecord);
    // Needs a view table record whose store has a master record. In other cases the caller gets
    // null and tries the general expansion of expressions instead.
    if (!AName.startsWith(prefix) || !record || !record->Store() || !record->Store()->MasterRecord())
        return nullptr;
    // "MasterRecord.Id" leaves "Id", which again has to match the field's name exactly.
    const QString name = AName.mid(prefix.size());
    field = record->Store()->MasterRecord()->FindField(name);
    return field && field->FieldName() == name ? field : nullptr;
}

} // namespace

// With the qualifier ORDERS, the marker followed by ID becomes "ORDERS.ID"; with an empty one it
// becomes "ID". The qualifier is inserted as it stands, so it must already be quoted where it
// needs to be, as TableName and ColumnName return it.
QString ApplyQualification(const QString& AText, const QString& AQualifier)
{
    QString result = AText;
    result.replace(qualifierMarker, AQualifier.isEmpty() ? QString() : AQualifier + u'.');
    return result;
}

// Accepts ASCII letters, digits, "_" and "$", with a letter in front: "ORDER_1" is plain, "1ORDER"
// and an empty name are not. AddParam uses the same test to decide whether a name can follow a
// colon.
bool IsPlainSQLName(const QString& AName)
{
    // Firebird reads a name that begins with "_" only when it is quoted
    if (AName.isEmpty() || !isLetter(AName.at(0)))
        return false;
    for (QChar c : AName)
        if (!isNameChar(c))
            return false;
    return true;
}

// A name that is not plain is wrapped in double quotes with inner ones doubled: my"col becomes
// "my""col".
QString SQLName(const QString& AName)
{
    if (IsPlainSQLName(AName))
        return AName;
    QString inner = AName;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

// Lists the key columns in model order, with the key sub-fields of a reference standing in the
// reference's place. For a key Id followed by a reference with the key sub-field CustId the result
// is Id, CustId. Key values, foreign key columns and detail links are paired with this list by
// position, so its order must stay stable.
QList<TZModelField*> ZModelKeyFields(TZModel* AModel)
{
    QList<TZModelField*> fields;
    const int count = AModel->FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = AModel->GetField(i);
        // A reference has no column of its own here: its sub-fields are asked whether they are
        // keys, the reference itself is not.
        if (field->IsReference()) {
            const int subCount = field->FieldCount();
            for (int j = 0; j < subCount; ++j)
                if (field->GetField(j)->IsKey())
                    fields << field->GetField(j);
        } else if (field->IsKey()) {
            fields << field;
        }
    }
    return fields;
}

// ---------------------------------------------------------------------------

void TZSQLBuilder::CreateAndExecute(const TProc& AProc)
{
    Assert(bool(AProc), QStringLiteral("TZSQLBuilder.CreateAndExecute: Assigned(AProc)"));
    // The builder lives for this one call, so AProc must not keep the pointer.
    TZSQLBuilder builder;
    AProc(&builder);
}

// Forgets what the previous statement gathered, so that one builder can make several in a row. The
// command itself is left to PrepareStatement.
void TZSQLBuilder::Reset()
{
    FViewTable = nullptr;
    FModel = nullptr;
    FSelectTerms.clear();
    FUsedReferenceFields.clear();
    FParamSources.clear();
    FParamCounter = 0;
}

// Clears the command and the parameter bookkeeping, and restarts generated names at ZP1. It has to
// run before the first AddParam of a statement. The select terms and used references are kept,
// because the builders gather them before calling this.
void TZSQLBuilder::PrepareStatement(TQelDBCommand* ACommand)
{
    if (ACommand->GetPrepared())
        ACommand->SetPrepared(false);
    ACommand->Params()->Clear();
    FParamSources.clear();
    FParamCounter = 0;
}

// Macros are expanded over the whole finished text. Data must therefore reach the statement as
// parameters: a value written into the text would have its macros expanded as well.
void TZSQLBuilder::SetStatement(TQelDBCommand* ACommand, const QString& AText)
{
    QString text = AText;
    expandMacros(text);
    ACommand->SetCommandText(text);
}

QString TZSQLBuilder::NewParamName()
{
    return QStringLiteral("ZP") + QString::number(++FParamCounter);
}

// Returns the name to write after the colon and notes the pair of parameter and source. A source
// called CUST ID is not plain, so it might become ZP1 while its source stays "CUST ID". A name met
// twice shares one parameter but adds a second entry to FParamSources, which matters to code that
// walks that list by position. The type stays unknown until a value is assigned.
QString TZSQLBuilder::AddParam(TParams* AParams, const QString& ASourceName)
{
    // A name the statement can carry after ":" is used as it stands; any
    // other gets a name of the builder's own.
    const QString name = IsPlainSQLName(ASourceName) ? ASourceName : NewParamName();
    if (!AParams->FindParam(name))
        AParams->CreateParam(TFieldType::ftUnknown, name, TParamType::ptInput);
    FParamSources.append({name, ASourceName});
    return name;
}

// The result is quoted where needed and can go straight into a statement. A model without a table
// name raises an error here rather than yielding broken SQL.
QString TZSQLBuilder::TableName(TZModel* AModel)
{
    const QString name = AModel->DBTableName();
    if (name.isEmpty())
        throw EZError(Format(TranslateText(QStringLiteral("Model %s has no database table name.")),
                             {AModel->ModelName()}));
    return SQLName(name);
}

QString TZSQLBuilder::ColumnName(TZModelField* AField)
{
    const QString name = AField->DBColumnName();
    if (name.isEmpty()) {
        // A field may have no model; the message then shows an empty model name.
        TZModel* model = AField->Model();
        throw EZError(Format(TranslateText(QStringLiteral("Field %s of model %s has no database column name.")),
                             {AField->FieldName(), model ? model->ModelName() : QString()}));
    }
    return SQLName(name);
}

// Pairs parameter i with key value i, so the list must hold the key parameters alone, in the order
// of ZModelKeyFields. With two key columns and the scalar 7, the first gets 7 and the second null,
// and a comparison with null matches no row. Surplus values are ignored.
void TZSQLBuilder::AssignKeyValues(TQelDBCommand* ACommand, const Variant& AKeyValues)
{
    TParams* params = ACommand->Params();
    for (int i = 0; i < FParamSources.size(); ++i) {
        TParam* param = params->ParamByName(FParamSources.at(i).ParamName);
        param->SetValue(i < keyValueCount(AKeyValues) ? keyValue(AKeyValues, i) : Variant::Null());
    }
}

// Joins one "column = :parameter" per key field. The columns still carry the qualifier marker,
// which lets the caller decide on the table name.
QString TZSQLBuilder::GetKeyWhereClause(TZModel* AModel, TQelDBCommand* ADBCommand)
{
    QStringList conditions;
    for (TZModelField* field : ZModelKeyFields(AModel)) {
        const QString param = AddParam(ADBCommand->Params(), field->DBColumnName());
        conditions << qualifierMarker + ColumnName(field) + QStringLiteral(" = :") + param;
    }
    return conditions.join(QStringLiteral(" and "));
}

void TZSQLBuilder::BuildSingletonSelectQuery(TZModel* AModel, TQelDBQuery* ADBQuery, const Variant& AKeyValues)
{
    Assert(AModel != nullptr, QStringLiteral("TZSQLBuilder.BuildSingletonSelectQuery: Assigned(AModel)"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildSingletonSelectQuery: Assigned(ADBQuery)"));
    Reset();
    FModel = AModel;
    AModel->EnumPhysicalFields([this](TZModelField* AField) {
        const QString expression = AField->Expression();
        const QString column = expression.isEmpty() ? ColumnName(AField) : expression;
        // The alias is dropped when the column already has the field's name, ignoring case. A
        // column CUST_NAME for a field CustomerName gives "CUST_NAME CustomerName". An expression
        // is compared by its own text, so it normally gets an alias.
        const QString alias = SameText(expression.isEmpty() ? AField->DBColumnName() : expression, AField->FieldName())
                                  ? QString()
                                  : u' ' + SQLName(AField->FieldName());
        AddSelectTerm(column + alias);
    });
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    // The from clause names the table without an alias, so the table name itself serves as the
    // qualifier in both the terms and the key condition.
    const QString table = TableName(AModel);
    const QString keyClause = ApplyQualification(GetKeyWhereClause(AModel, ADBQuery), table);
    SetStatement(ADBQuery, QStringLiteral("select ") + ApplyQualification(FSelectTerms, table) +
                               QStringLiteral(" from ") + table + QStringLiteral(" where ") + keyClause);
    update.End();
    AssignKeyValues(ADBQuery, AKeyValues);
}

void TZSQLBuilder::AddSelectTerm(const QString& ATerm)
{
    if (!FSelectTerms.isEmpty())
        FSelectTerms += QStringLiteral(", ");
    FSelectTerms += ATerm;
}

// Rewrites a filter so that what comes from the record is bound as a parameter. A literal that
// changes on expansion is replaced as a whole, quotes included; a placeholder is replaced by its
// field's value or its expanded text. Anything else is copied unchanged. These parameters get
// their value at once and are not entered in FParamSources, so the later assignment steps do not
// touch them.
QString TZSQLBuilder::ParameterizePlaceholders(const QString& AFragment, TZRecord* ARecord, TParams* AParams)
{
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.ParameterizePlaceholders: Assigned(ARecord)"));
    Assert(AParams != nullptr, QStringLiteral("TZSQLBuilder.ParameterizePlaceholders: Assigned(AParams)"));
    QString result;
    result.reserve(AFragment.size());
    // a marker must not run into the text around it
    auto joinsMarker = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u':'; };
    // Tells whether the last thing written was a marker, so that the next piece can be kept apart
    // from it.
    bool afterMarker = false;
    auto newParam = [&]() -> TParam* {
        return AParams->CreateParam(TFieldType::ftUnknown, NewParamName(), TParamType::ptInput);
    };
    auto appendMarker = [&](TParam* AParam) {
        // "like{Name}" becomes "like " and the marker; without the space the two would read as one
        // word.
        if (!result.isEmpty() && joinsMarker(result.back()))
            result += u' ';
        result += ParamMarker(AParam);
        afterMarker = true;
    };
    for (const TZSQLPiece& piece : SplitSQLFragment(AFragment)) {
        if (piece.Kind == TZSQLPieceKind::spLiteral && IsCompleteSQLLiteral(piece.Text)) {
            const QString content = SQLLiteralValue(piece.Text);
            QString expanded = content;
            ARecord->ExpandExpression(expanded);
            // 'Rome {Zone}%' with Zone B binds the text Rome B% as one parameter. A literal
            // without anything to expand stays in the statement as written.
            if (expanded != content) {
                TParam* param = newParam();
                param->SetValue(Variant(expanded));
                appendMarker(param);
                continue;
            }
        } else if (piece.Kind == TZSQLPieceKind::spPlaceholder) {
            const QString name = piece.Text.mid(1, piece.Text.size() - 2);
            if (TZField* field = placeholderField(ARecord, name)) {
                TParam* param = newParam();
                // The field hands over its value itself instead of a text form. This comes before
                // appendMarker because ParamMarker looks at the type and length of the value.
                field->AssignValueToParam(param);
                appendMarker(param);
                continue;
            }
            QString expanded = piece.Text;
            ARecord->ExpandExpression(expanded);
            // Not a field, but possibly an expression the record can expand. If the text does not
            // change, the placeholder is left in the statement.
            if (expanded != piece.Text) {
                TParam* param = newParam();
                param->SetValue(Variant(expanded));
                appendMarker(param);
                continue;
            }
        }
        // Reading the first character is valid because SplitSQLFragment never yields an empty
        // piece.
        if (afterMarker && joinsMarker(piece.Text.front()))
            result += u' ';
        result += piece.Text;
        afterMarker = false;
    }
    return result;
}

// Must be called after the value is set, as the form of the marker depends on it. Numbers, dates
// and null get the bare name; text gets a cast.
QString TZSQLBuilder::ParamMarker(TParam* AParam)
{
    const QString marker = u':' + AParam->Name();
    // The mask strips the flag bits, leaving the base type to compare.
    const TVarType type = AParam->Value().VType() & varTypeMask;
    if (type != varUString && type != varString && type != varOleStr)
        return marker;
    // Firebird takes a text parameter as the type of what it is compared
    // with and refuses a longer value; a literal had a length of its own,
    // and so has the parameter
    const int length = std::max<int>(1, int(AParam->Value().ToString().toUtf8().size()));
    return QStringLiteral("cast(") + marker + QStringLiteral(" as varchar(") + QString::number(length) +
           QStringLiteral("))");
}

// Cuts a filter into text, literals and placeholders; joined together, the pieces give back the
// input exactly. "A = '{x}' and B = {y}" yields text, literal, text, placeholder. Braces inside
// comments and quoted identifiers stay part of the text, so they are not taken for placeholders.
QList<TZSQLPiece> SplitSQLFragment(const QString& AFragment)
{
    QList<TZSQLPiece> pieces;
    auto add = [&](TZSQLPieceKind AKind, const QString& AText) {
        if (AText.isEmpty())
            return;
        // Neighbouring texts are merged, so a minus sign or a comment does not split a stretch of
        // plain SQL into several pieces.
        if (AKind == TZSQLPieceKind::spText && !pieces.isEmpty() && pieces.back().Kind == TZSQLPieceKind::spText)
            pieces.back().Text += AText;
        else
            pieces.append({AKind, AText});
    };
    const qsizetype n = AFragment.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = AFragment.at(i);
        if (c == u'\'' || c == u'"') {
            // a literal or quoted identifier, its quote doubled inside
            qsizetype j = i + 1;
            while (j < n) {
                if (AFragment.at(j) == c) {
                    // A doubled quote stands for one quote inside, so both characters are skipped
                    // and the scan goes on.
                    if (j + 1 < n && AFragment.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j stops at n, and the limit keeps the end inside the
            // fragment. The unclosed literal then runs to the end, and IsCompleteSQLLiteral
            // rejects it later.
            const qsizetype end = std::min(j + 1, n);
            add(c == u'\'' ? TZSQLPieceKind::spLiteral : TZSQLPieceKind::spText, AFragment.mid(i, end - i));
            i = end;
        } else if (c == u'-' && i + 1 < n && AFragment.at(i + 1) == u'-') {
            // The comment ends before the line break, which starts the next round as text.
            // Handling comments here keeps an apostrophe inside one from opening a literal.
            qsizetype j = AFragment.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            add(TZSQLPieceKind::spText, AFragment.mid(i, j - i));
            i = j;
        } else if (c == u'/' && i + 1 < n && AFragment.at(i + 1) == u'*') {
            qsizetype j = AFragment.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            add(TZSQLPieceKind::spText, AFragment.mid(i, j - i));
            i = j;
        } else if (c == u'{') {
            qsizetype j = i + 1;
            // a name runs to "}" and holds no quote, brace, line break or
            // comment start
            auto endsName = [&](qsizetype k) {
                const QChar d = AFragment.at(k);
                return d == u'}' || d == u'{' || d == u'\'' || d == u'"' || d == u'\n' ||
                       (k + 1 < n && ((d == u'-' && AFragment.at(k + 1) == u'-') ||
                                      (d == u'/' && AFragment.at(k + 1) == u'*')));
            };
            while (j < n && !endsName(j))
                ++j;
            // Requires at least one character between the braces, so "{}" is no placeholder.
            if (j < n && AFragment.at(j) == u'}' && j > i + 1) {
                add(TZSQLPieceKind::spPlaceholder, AFragment.mid(i, j - i + 1));
                i = j + 1;
            } else {
                // Just the brace is taken as text and scanning resumes behind it. In "{ab'c'" the
                // literal 'c' is therefore still recognised.
                add(TZSQLPieceKind::spText, QString(c));
                ++i;
            }
        } else {
            // Starting one character further guarantees progress when c is a lone "-" or "/",
            // which would otherwise stop the loop at once.
            qsizetype j = i + 1;
            while (j < n && AFragment.at(j) != u'\'' && AFragment.at(j) != u'"' && AFragment.at(j) != u'{' &&
                   AFragment.at(j) != u'-' && AFragment.at(j) != u'/')
                ++j;
            add(TZSQLPieceKind::spText, AFragment.mid(i, j - i));
            i = j;
        }
    }
    return pieces;
}

// True when the closing quote is the last character. 'it''s' passes, while 'a'b' fails at its
// middle quote and 'a'' fails because its last two quotes are a pair.
bool IsCompleteSQLLiteral(const QString& ALiteral)
{
    if (ALiteral.size() < 2 || !ALiteral.startsWith(u'\''))
        return false;
    qsizetype i = 1;
    while (i < ALiteral.size()) {
        if (ALiteral.at(i) == u'\'') {
            if (i + 1 == ALiteral.size())
                return true;
            if (ALiteral.at(i + 1) != u'\'')
                return false;
            i += 2;
        } else {
            ++i;
        }
    }
    return false;
}

// 'it''s' gives it's. An incomplete literal gives an empty string, just as '' does, so a caller
// that must tell them apart has to test completeness first.
QString SQLLiteralValue(const QString& ALiteral)
{
    if (!IsCompleteSQLLiteral(ALiteral))
        return QString();
    QString result = ALiteral.mid(1, ALiteral.size() - 2);
    result.replace(QStringLiteral("''"), QStringLiteral("'"));
    return result;
}

// ---------------------------------------------------------------------------
// Statements over view tables

QString TZSQLBuilder::MainTableName()
{
    Assert(FViewTable != nullptr, QStringLiteral("TZSQLBuilder: Assigned(FViewTable)"));
    return TableName(FViewTable->Model());
}

// A simple name gives the table and column of its model. In "Customer.City", with Customer a
// reference stored in CUST, the result is CUST followed by the City column, since the joined table
// carries the reference's column name as alias.
QString TZSQLBuilder::ViewFieldQualifiedDBName(TZViewField* AViewField)
{
    const QStringList parts = AViewField->Name().split(u'.');
    if (parts.size() == 1)
        return TableName(AViewField->Model()) + u'.' + ColumnName(AViewField->ModelField());
    TZViewField* reference = AViewField->Table()->FieldByName(parts.first());
    if (reference->IsReference())
        return ColumnName(reference->ModelField()) + u'.' + ColumnName(AViewField->ModelField());
    // The first part is no reference, so the name is kept as a path with its parts quoted one by
    // one.
    QStringList names;
    for (const QString& part : parts)
        names << SQLName(part);
    return names.join(u'.');
}

QString TZSQLBuilder::ViewFieldSelectTerm(TZViewField* AViewField)
{
    if (AViewField->Name().isEmpty())
        throw EZError(TranslateText(QStringLiteral("Missing field name.")));
    const QString expression = AViewField->Expression();
    // An expression has no column name of its own, so it is named after the field. Its qualifier
    // marker is left in and gets replaced when the caller qualifies the gathered terms.
    if (!expression.isEmpty())
        return expression + u' ' + SQLName(AViewField->FieldName());
    const QString alias = AViewField->Alias();
    return ViewFieldQualifiedDBName(AViewField) + (alias.isEmpty() ? QString() : u' ' + SQLName(alias));
}

// Besides the terms this gathers the references to join, so it has to run before GetFromClause.
void TZSQLBuilder::AddViewTableSelectTerms()
{
    const int count = FViewTable->FieldCount();
    for (int i = 0; i < count; ++i) {
        TZViewField* field = FViewTable->Fields(i);
        if (field->IsReference())
            AddReferenceFieldTerms(field);
        else
            AddSelectTerm(ViewFieldSelectTerm(field));
    }
}

// Adds the caption of the referenced row under the field's name, followed by the foreign key
// columns, and notes the reference for the from clause.
void TZSQLBuilder::AddReferenceFieldTerms(TZViewField* AViewField)
{
    Assert(FViewTable != nullptr, QStringLiteral("TZSQLBuilder.AddReferenceFieldTerms: Assigned(FViewTable)"));
    Assert(AViewField != nullptr && AViewField->IsReference(),
           QStringLiteral("TZSQLBuilder.AddReferenceFieldTerms: AViewField.IsReference"));
    TZModelField* field = AViewField->ModelField();
    // A reference that appears twice is joined once; a second join would repeat the alias.
    if (!FUsedReferenceFields.contains(field))
        FUsedReferenceFields.append(field);
    TZModelField* caption = field->ReferencedModel()->CaptionField();
    // The same alias is written by GetJoinClause and ViewFieldQualifiedDBName, so the three must
    // change together.
    const QString alias = ColumnName(field);
    const QString expression = caption->Expression();
    // The caption's expression belongs to the joined table, so its marker is replaced now. Left in
    // place, it would later receive the main table's name with the other terms.
    const QString captionTerm =
        expression.isEmpty() ? alias + u'.' + ColumnName(caption) : ApplyQualification(expression, alias);
    AddSelectTerm(captionTerm + u' ' + SQLName(field->FieldName()));
    const QString main = MainTableName();
    // The key columns are read from the main table, so a row keeps its stored key even when the
    // join finds no partner.
    for (TZModelField* referenceField : field->GetReferenceFields())
        AddSelectTerm(main + u'.' + ColumnName(referenceField));
}

QString TZSQLBuilder::GetFromClause()
{
    QString result = MainTableName();
    for (TZModelField* field : FUsedReferenceFields)
        result += QStringLiteral("\r\n") + GetJoinClause(field);
    return result;
}

// For a required reference in CUST this gives, for example, "join CUSTOMERS CUST on (ORDERS.CUST =
// CUST.ID)". An optional one uses a left join, so that rows without a referenced row are not lost.
QString TZSQLBuilder::GetJoinClause(TZModelField* AField)
{
    Assert(AField != nullptr, QStringLiteral("TZSQLBuilder.GetJoinClause: Assigned(AField)"));
    TZModel* referenced = AField->ReferencedModel();
    const QString alias = ColumnName(AField);
    QString result = (AField->IsRequired() ? QStringLiteral("join ") : QStringLiteral("left join ")) +
                     TableName(referenced) + u' ' + alias + QStringLiteral(" on (");
    // Both lists are paired by position, foreign key column i with key column i, hence the check
    // that they are equally long.
    const QList<TZModelField*> foreignKeys = AField->GetReferenceFields();
    const QList<TZModelField*> keys = ZModelKeyFields(referenced);
    Assert(!foreignKeys.isEmpty() && foreignKeys.size() == keys.size(),
           QStringLiteral("TZSQLBuilder.GetJoinClause: reference and key columns match"));
    const QString main = MainTableName();
    QStringList pairs;
    for (int i = 0; i < keys.size(); ++i)
        pairs << main + u'.' + ColumnName(foreignKeys.at(i)) + QStringLiteral(" = ") + alias + u'.' +
                     ColumnName(keys.at(i));
    result += pairs.join(QStringLiteral(" and "));
    // The filters stand in the on clause, not in the where clause. With a left join a referenced
    // row that fails them leaves the caption null, but the main row remains.
    const QString modelFilter = referenced->DefaultFilter();
    if (!modelFilter.isEmpty())
        result += QStringLiteral(" and (") + ApplyQualification(modelFilter, alias) + u')';
    const QString fieldFilter = AField->DefaultFilter();
    if (!fieldFilter.isEmpty())
        result += QStringLiteral(" and (") + ApplyQualification(fieldFilter, alias) + u')';
    return result + u')';
}

// Combines the view's default filter, the caller's filter and, for a detail table, the link to its
// master. The text is empty or starts with a space, because the callers put it directly behind the
// from clause.
QString TZSQLBuilder::GetWhereClause(const QString& AFilter, TQelDBQuery* ADBQuery)
{
    const QString main = MainTableName();
    QString result;
    const QString defaultFilter = FViewTable->DefaultFilter();
    if (!defaultFilter.isEmpty())
        result = QStringLiteral(" where (") + ApplyQualification(defaultFilter, main) + u')';
    if (!AFilter.isEmpty())
        result = AppendWhereCondition(result, ApplyQualification(AFilter, main), QStringLiteral("and"));
    if (FViewTable->IsDetail()) {
        TZViewTable* master = FViewTable->MasterTable();
        const QList<TZModelField*> masterKeys = ZModelKeyFields(master->Model());
        const QList<TZModelField*> detailColumns =
            FViewTable->ModelDetailReference()->ReferenceField()->GetReferenceFields();
        Assert(!masterKeys.isEmpty() && masterKeys.size() == detailColumns.size(),
               QStringLiteral("TZSQLBuilder.GetWhereClause: master key and detail reference match"));
        QStringList conditions;
        for (int i = 0; i < masterKeys.size(); ++i) {
            // The parameter's source is the name under which the master table exposes the key
            // column; AssignMasterValues uses it to find the value.
            const QString param =
                AddParam(ADBQuery->Params(), master->ApplyFieldAliasedName(masterKeys.at(i)->DBColumnName()));
            conditions << main + u'.' + ColumnName(detailColumns.at(i)) + QStringLiteral(" = :") + param;
        }
        result = AppendWhereCondition(result, u'(' + conditions.join(QStringLiteral(" and ")) + u')',
                                      QStringLiteral("and"));
    }
    if (!result.isEmpty() && !result.startsWith(u' '))
        result.prepend(u' ');
    return result;
}

// Fills the master link parameters added by GetWhereClause from the nodes of the master record.
// Without such parameters AMasterValues may be null.
void TZSQLBuilder::AssignMasterValues(TZViewTable* AViewTable, TQelDBQuery* ADBQuery, TQelNode* AMasterValues)
{
    TParams* params = ADBQuery->Params();
    Assert(FParamSources.isEmpty() || AMasterValues != nullptr,
           QStringLiteral("TZSQLBuilder.AssignMasterValues: Assigned(AMasterValues)"));
    TZModel* model = AViewTable->Model();
    for (int i = 0; i < FParamSources.size(); ++i) {
        const QString name = FParamSources.at(i).SourceName;
        QString nodeName = name;
        // The source name may be the physical name of a field in the detail's own model. It is
        // then translated to the name the master's node has, while a name the model does not know
        // is used directly.
        if (TZModelField* field = model->FindFieldByPhysicalName(name)) {
            TZModelField* parent = field->ParentField();
            // The position of the parameter doubles as a field index in the referenced model. This
            // fits when the key fields are that model's first fields, in key order.
            if (field->IsReference())
                nodeName = field->ReferencedModel()->GetField(i)->FieldName();
            else if (parent && parent->IsReference())
                nodeName = parent->ReferencedModel()->GetField(i)->FieldName();
            else
                nodeName = field->FieldName();
        }
        AMasterValues->GetNode(nodeName)->AssignValueToParam(params->ParamByName(FParamSources.at(i).ParamName));
    }
}

void TZSQLBuilder::BuildSelectQuery(TZViewTable* AViewTable, const QString& AFilter, const QString& AOrderBy,
                                    TQelDBQuery* ADBQuery, TQelNode* AMasterValues, int AFrom, int AFor)
{
    Assert(AViewTable != nullptr, QStringLiteral("TZSQLBuilder.BuildSelectQuery: Assigned(AViewTable)"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildSelectQuery: Assigned(ADBQuery)"));
    Reset();
    FViewTable = AViewTable;
    // Comes before GetFromClause, which writes the joins noted here, and before any parameter is
    // added, as PrepareStatement clears those.
    AddViewTableSelectTerms();
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    const QString main = MainTableName();
    const QString selectClause = QStringLiteral("select ") + ApplyQualification(FSelectTerms, main);
    const QString fromClause = QStringLiteral("from ") + GetFromClause();
    const QString whereClause = GetWhereClause(AFilter, ADBQuery);
    QString sorting = AOrderBy;
    // The caller's order wins over the view's default sorting.
    if (sorting.isEmpty()) {
        sorting = AViewTable->DefaultSorting();
        // the sorting a model states nothing for is its key, written here
        // with its names as names
        TZModel* model = AViewTable->Model();
        if (sorting == model->DefaultDefaultSorting()) {
            QStringList keys;
            // The key columns get the main table's name, since a joined table may have columns
            // called the same.
            for (TZModelField* key : ZModelKeyFields(model))
                keys << main + u'.' + ColumnName(key);
            sorting = keys.join(QStringLiteral(", "));
        }
    }
    const QString orderClause =
        sorting.isEmpty() ? QString() : QStringLiteral("order by ") + ApplyQualification(sorting, main);
    TQelDBConnection* connection = ADBQuery->Connection();
    Assert(connection != nullptr, QStringLiteral("TZSQLBuilder.BuildSelectQuery: Assigned(ADBQuery.Connection)"));
    // The clauses are passed separately because the syntax that limits the rows, and its place in
    // the statement, depends on the database engine.
    SetStatement(ADBQuery, connection->DBEngineType()->AddLimitClause(selectClause, fromClause, whereClause,
                                                                      orderClause, AFrom, AFor));
    update.End();
    AssignMasterValues(AViewTable, ADBQuery, AMasterValues);
}

void TZSQLBuilder::BuildCountQuery(TZViewTable* AViewTable, const QString& AFilter, TQelDBQuery* ADBQuery,
                                   TQelNode* AMasterValues)
{
    Assert(AViewTable != nullptr, QStringLiteral("TZSQLBuilder.BuildCountQuery: Assigned(AViewTable)"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildCountQuery: Assigned(ADBQuery)"));
    Reset();
    FViewTable = AViewTable;
    // The terms themselves are not used. The call is needed for the joins: a filter may mention a
    // joined table, and an inner join can drop rows, so the count has to use the same from clause
    // as BuildSelectQuery.
    AddViewTableSelectTerms();
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    const QString from = GetFromClause();
    SetStatement(ADBQuery, QStringLiteral("select count(*) from ") + from + GetWhereClause(AFilter, ADBQuery));
    update.End();
    AssignMasterValues(AViewTable, ADBQuery, AMasterValues);
}

// Reads one row of a view table by key, joins included. GetWhereClause is not involved, so neither
// the view's default filter nor a master link restricts the row. That also leaves the key
// parameters alone in the list, as AssignKeyValues requires.
void TZSQLBuilder::BuildSingletonSelectQuery(TZViewTable* AViewTable, TQelDBQuery* ADBQuery,
                                             const Variant& AKeyValues)
{
    Assert(AViewTable != nullptr, QStringLiteral("TZSQLBuilder.BuildSingletonSelectQuery: Assigned(AViewTable)"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildSingletonSelectQuery: Assigned(ADBQuery)"));
    Reset();
    FViewTable = AViewTable;
    AddViewTableSelectTerms();
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    const QString main = MainTableName();
    const QString keyClause = ApplyQualification(GetKeyWhereClause(AViewTable->Model(), ADBQuery), main);
    SetStatement(ADBQuery, QStringLiteral("select ") + ApplyQualification(FSelectTerms, main) +
                               QStringLiteral(" from ") + GetFromClause() + QStringLiteral(" where ") + keyClause);
    update.End();
    AssignKeyValues(ADBQuery, AKeyValues);
}

// Reads the fields of the referenced row that the view derives from a reference, given its key as
// text. False means that the text does not split into as many values as there are key columns. The
// command has been cleared by then and has no new statement, so it must not be opened.
bool TZSQLBuilder::BuildDerivedSelectQuery(TZViewField* AViewField, TQelDBQuery* ADBQuery, const QString& AKeyValues)
{
    Assert(AViewField != nullptr && AViewField->IsReference(),
           QStringLiteral("TZSQLBuilder.BuildDerivedSelectQuery: AViewField.IsReference"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildDerivedSelectQuery: Assigned(ADBQuery)"));
    const QList<TZViewField*> derived = AViewField->GetDerivedFields();
    Assert(!derived.isEmpty(), QStringLiteral("TZSQLBuilder.BuildDerivedSelectQuery: derived fields exist"));
    TZModel* referenced = AViewField->ModelField()->ReferencedModel();
    TZModelField* caption = referenced->CaptionField();
    QStringList terms;
    for (TZViewField* field : derived) {
        const QString column = ColumnName(field->ModelField());
        // The entry that shares the reference's name stands for the caption. It is selected
        // through the caption's column or expression and renamed to its own column.
        if (SameText(field->FieldName(), AViewField->FieldName())) {
            const QString expression = caption->Expression();
            terms << (expression.isEmpty() ? ColumnName(caption) : deleteQualification(expression)) + u' ' + column;
        } else {
            terms << column;
        }
    }
    QString text = QStringLiteral("select ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                   TableName(referenced);
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    const QList<TZModelField*> keys = ZModelKeyFields(referenced);
    Assert(!keys.isEmpty(), QStringLiteral("TZSQLBuilder.BuildDerivedSelectQuery: key fields exist"));
    // A single key is not split, so its value may contain the separator.
    const QStringList values =
        keys.size() == 1 ? QStringList{AKeyValues} : AKeyValues.split(TZConfig::Instance()->MultiFieldSeparator());
    if (values.size() != keys.size())
        return false;
    QStringList conditions;
    for (TZModelField* key : keys)
        conditions << ColumnName(key) + QStringLiteral(" = :") + AddParam(ADBQuery->Params(), key->DBColumnName());
    SetStatement(ADBQuery, ReplaceWhereClause(text, conditions.join(QStringLiteral(" and "))));
    update.End();
    // Works by position: one source was added per key column, in the same order as the split
    // values.
    for (int i = 0; i < FParamSources.size(); ++i)
        ADBQuery->Params()->ParamByName(FParamSources.at(i).ParamName)->SetAsString(values.at(i));
    return true;
}

// Returns one qualified sort term for a field. A reference is sorted by the caption of the
// referenced row, that is by what its column shows, and not by the stored key.
QString TZSQLBuilder::GetSortClause(TZViewField* AViewField, bool AIsDescending)
{
    Assert(AViewField != nullptr, QStringLiteral("TZSQLBuilder.GetSortClause: Assigned(AViewField)"));
    const QString table = TableName(AViewField->Table()->Model());
    QString result;
    const QString expression = AViewField->Expression();
    if (!expression.isEmpty()) {
        result = ApplyQualification(expression, table);
    } else if (AViewField->IsReference()) {
        TZModelField* caption = AViewField->ModelField()->ReferencedModel()->CaptionField();
        const QString alias = SQLName(AViewField->DBName());
        const QString captionExpression = caption->Expression();
        result = captionExpression.isEmpty() ? alias + u'.' + ColumnName(caption)
                                             : ApplyQualification(captionExpression, alias);
    } else if (AViewField->Name().contains(u'.')) {
        // a derived field lives in the joined table of its reference
        result = ViewFieldQualifiedDBName(AViewField);
    } else {
        result = table + u'.' + ColumnName(AViewField->ModelField());
    }
    if (AIsDescending)
        result += QStringLiteral(" desc");
    return result;
}

// Selects key and caption of the rows a reference can point to, narrowed by filters and by what
// was typed. One unaliased table is read, so markers are removed instead of replaced.
void TZSQLBuilder::BuildLookupSelectStatement(TZViewField* AViewField, TQelDBQuery* ADBQuery,
                                              const QString& ASearchString, TZRecord* ARecord)
{
    Assert(AViewField != nullptr && AViewField->IsReference(),
           QStringLiteral("TZSQLBuilder.BuildLookupSelectStatement: AViewField.IsReference"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.BuildLookupSelectStatement: Assigned(ADBQuery)"));
    TZModel* referenced = AViewField->ModelField()->ReferencedModel();
    TZModelField* caption = referenced->CaptionField();
    QStringList terms;
    for (TZModelField* key : ZModelKeyFields(referenced))
        terms << ColumnName(key) +
                     (SameText(key->DBColumnName(), key->FieldName()) ? QString() : u' ' + SQLName(key->FieldName()));
    const QString captionExpression = caption->Expression();
    const QString captionColumn =
        captionExpression.isEmpty() ? ColumnName(caption) : deleteQualification(captionExpression);
    // A caption that is part of the key is already among the terms and would otherwise appear
    // twice.
    if (!caption->IsKey())
        terms << captionColumn + (SameText(captionExpression.isEmpty() ? caption->DBColumnName() : captionExpression,
                                           caption->FieldName())
                                      ? QString()
                                      : u' ' + SQLName(caption->FieldName()));
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
    QString text = QStringLiteral("select ") + terms.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
                   TableName(referenced);
    // The filters are appended in this order, each with its own connector to what stands before
    // it. The connector of the field's filter comes from the metadata, so it can widen the list as
    // well as narrow it.
    const std::pair<QString, QString> filters[] = {
        {referenced->DefaultFilter(), QStringLiteral("and")},
        {AViewField->DefaultFilter(), AViewField->DefaultFilterConnector()},
        {AViewField->LookupFilter(), QStringLiteral("and")},
    };
    for (const auto& [filter, connector] : filters) {
        if (filter.isEmpty())
            continue;
        // macros belong to the metadata and are expanded before any value
        // of the record is bound
        QString fragment = filter;
        expandMacros(fragment);
        // Without a record there is nothing to bind, and placeholders stay in the text as written.
        if (ARecord)
            fragment = ParameterizePlaceholders(fragment, ARecord, ADBQuery->Params());
        // The parentheses keep an "or" inside one filter from reaching into its neighbours.
        text = AppendWhereCondition(text, u'(' + deleteQualification(fragment) + u')', connector);
    }
    QString searchParam;
    QString searchValue;
    if (!ASearchString.isEmpty()) {
        const QString pattern = referenced->GetString(QStringLiteral("LookupSearchModel"), QStringLiteral("%{Value}%"));
        QString op = QStringLiteral("=");
        searchValue = ASearchString;
        // With the default pattern the search "ro" becomes like '%ro%'. A pattern without "%" asks
        // for an exact match: the comparison is "=" with the typed text, and the rest of the
        // pattern is not used.
        if (pattern.contains(u'%')) {
            op = QStringLiteral("like");
            searchValue = pattern;
            const int at = int(searchValue.indexOf(QStringLiteral("{Value}"), 0, Qt::CaseInsensitive));
            // 7 is the length of "{Value}", found in any letter case. The first occurrence is
            // replaced, and typed text that itself contains "{Value}" is not expanded again.
            if (at >= 0)
                searchValue.replace(at, 7, ASearchString);
        }
        searchParam = NewParamName();
        TParam* param = ADBQuery->Params()->CreateParam(TFieldType::ftUnknown, searchParam, TParamType::ptInput);
        // Set before the marker is written, because ParamMarker takes the cast length from the
        // value: %ro% needs varchar(4).
        param->SetAsString(searchValue);
        text = AppendWhereCondition(text, u'(' + captionColumn + u' ' + op + u' ' + ParamMarker(param) + u')',
                                    QStringLiteral("and"));
    }
    const QString lookupSorting = referenced->GetString(QStringLiteral("LookupSorting"));
    // Without a sorting of its own the model's rows are ordered by the caption.
    text += QStringLiteral(" order by ") +
            (lookupSorting.isEmpty() ? captionColumn : deleteQualification(referenced->LookupSorting()));
    // the statement holds metadata and parameter markers only
    SetStatement(ADBQuery, text);
    update.End();
    if (!searchParam.isEmpty())
        ADBQuery->Params()->ParamByName(searchParam)->SetAsString(searchValue);
    // Comes after the update mode has ended, as it changes the text once more and restores the
    // values itself.
    AddFilterByConditions(AViewField, ADBQuery, ARecord);
}

// Narrows a lookup to rows that match other references already chosen in the record, for instance
// the cities of the selected country. Works on a command that already has its text and values.
void TZSQLBuilder::AddFilterByConditions(TZViewField* AViewField, TQelDBQuery* ADBQuery, TZRecord* ARecord)
{
    Assert(AViewField != nullptr, QStringLiteral("TZSQLBuilder.AddFilterByConditions: Assigned(AViewField)"));
    Assert(ADBQuery != nullptr, QStringLiteral("TZSQLBuilder.AddFilterByConditions: Assigned(ADBQuery)"));
    const QList<TZFilterByViewField> entries = AViewField->GetFilterByFields();
    // Leaves before the record is checked, so a lookup without such filters can be built with no
    // record.
    if (entries.isEmpty())
        return;
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.AddFilterByConditions: Assigned(ARecord)"));
    TZModel* referenced = AViewField->ModelField()->ReferencedModel();
    QStringList conditions;
    QList<std::pair<QString, TZField*>> values;
    for (const TZFilterByViewField& entry : entries) {
        Assert(entry.SourceField->IsReference(),
               QStringLiteral("TZSQLBuilder.AddFilterByConditions: SourceField.IsReference"));
        TZModelField* source = entry.SourceField->ModelField();
        TZModelField* target = referenced->FieldByName(entry.ForeignFieldName);
        Assert(target->FieldCount() == source->FieldCount(),
               QStringLiteral("TZSQLBuilder.AddFilterByConditions: FieldCount matches"));
        // A reference of several columns is compared column by column, paired by position.
        for (int i = 0; i < target->FieldCount(); ++i) {
            TZModelField* targetField = target->GetField(i);
            TZModelField* sourceField = source->GetField(i);
            const QString expression = targetField->Expression();
            const QString param = AddParam(ADBQuery->Params(), sourceField->DBColumnName());
            conditions << (expression.isEmpty() ? ColumnName(targetField) : expression) + QStringLiteral(" = :") + param;
            // The fields are remembered and read later, since the new parameters get their values
            // after the text has changed.
            values.append({param, ARecord->FieldByName(sourceField->FieldName())});
        }
    }
    // the values of the statement so far stay; the list only grows
    QList<std::pair<QString, Variant>> kept;
    TParams* params = ADBQuery->Params();
    // Names and values are copied out first, because setting the text below may rebuild the
    // parameter list and lose them.
    for (int i = 0; i < params->Count(); ++i)
        kept.append({params->Params(i)->Name(), params->Params(i)->Value()});
    // Sets the text directly, without SetStatement: macros were expanded when the statement was
    // first built, and they must not be expanded again.
    ADBQuery->SetCommandText(AppendWhereCondition(ADBQuery->CommandText(),
                                                  u'(' + conditions.join(QStringLiteral(" and ")) + u')',
                                                  QStringLiteral("and")));
    // Old values are put back by name, then the new parameters are filled from the record. A
    // parameter that is no longer in the list is skipped.
    for (const auto& [name, value] : kept)
        if (TParam* param = params->FindParam(name))
            param->SetValue(value);
    for (const auto& [name, field] : values)
        field->AssignValueToParam(params->ParamByName(name));
}

// ---------------------------------------------------------------------------
// Data commands

namespace {

// Record fields that have no view field, or whose name marks a URL, have no column to write to.
bool isWritableRecordField(TZViewTableField* AField)
{
    return AField->ViewField() != nullptr && !TZViewField::IsURLFieldName(AField->FieldName());
}

} // namespace

// Fills parameters that are still null from the record field named as their source. A parameter
// that already has a value keeps it, which also spares a second lookup when a source is listed
// twice.
void TZSQLBuilder::AssignRecordValues(TQelDBCommand* ADBCommand, TZRecord* ARecord)
{
    TParams* params = ADBCommand->Params();
    for (const TParamSource& source : FParamSources)
        if (TParam* param = params->FindParam(source.ParamName); param && param->IsNull())
            ARecord->FieldByName(source.SourceName)->AssignValueToParam(param);
}

// Builds the where clause that addresses this one record, taking each key column's value from the
// record. The parameters go to the command, so this must run after PrepareStatement.
QString TZSQLBuilder::RecordKeyCondition(TZViewTableRecord* ARecord, TQelDBCommand* ADBCommand)
{
    TZViewTable* table = ARecord->ViewTable();
    QStringList conditions;
    for (TZModelField* key : ZModelKeyFields(table->Model())) {
        QString name;
        if (TZViewField* field = table->FindFieldByDBColumnName(key->DBColumnName())) {
            name = field->AliasedName();
        } else {
            // a key column of a reference the view shows is a field of the
            // record named like the reference's sub-field
            TZModelField* parent = key->ParentField();
            // Called for the error it raises about a key column that the view lacks; without that
            // column the statement could hit other rows.
            if (!parent || !table->FindFieldByModelField(parent))
                table->FieldByDBColumnName(key->DBColumnName());
            name = key->FieldName();
        }
        conditions << ColumnName(key) + QStringLiteral(" = :") + AddParam(ADBCommand->Params(), name);
    }
    return conditions.join(QStringLiteral(" and "));
}

// Writes the modified fields of the record, then adds default values for model fields the view
// does not show. Columns left out get the database's own default.
void TZSQLBuilder::BuildInsertCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord)
{
    Assert(ADBCommand != nullptr, QStringLiteral("TZSQLBuilder.BuildInsertCommand: Assigned(ADBCommand)"));
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.BuildInsertCommand: Assigned(ARecord)"));
    Reset();
    TZViewTable* table = ARecord->ViewTable();
    TZModel* model = table->Model();
    PrepareStatement(ADBCommand);
    TParamsUpdate update(ADBCommand->Params());
    TParams* params = ADBCommand->Params();
    QStringList columns;
    QStringList values;
    QList<TZViewField*> written;
    QList<std::pair<QString, Variant>> defaults;
    // Adds to both lists together, so that column n and value n belong to each other.
    auto add = [&](const QString& AColumn, const QString& ASource) {
        columns << AColumn;
        values << u':' + AddParam(params, ASource);
    };
    for (int i = 0; i < ARecord->FieldCount(); ++i) {
        auto* field = static_cast<TZViewTableField*>(ARecord->GetField(i));
        if (!isWritableRecordField(field) || !field->IsModified())
            continue;
        TZViewField* viewField = field->ViewField();
        if (!viewField->CanInsert())
            continue;
        if (viewField->IsReference()) {
            // Several record fields can share one reference, such as its caption and its
            // sub-fields. The first modified one writes the foreign key columns, and the others
            // are skipped so that no column is listed twice.
            if (written.contains(viewField))
                continue;
            written << viewField;
            for (TZModelField* sub : viewField->ModelField()->GetReferenceFields())
                add(ColumnName(sub), sub->FieldName());
        } else if (viewField->Model() == model) {
            // A field derived from a referenced model is left out, since it belongs to another
            // table.
            add(ColumnName(viewField->ModelField()), field->FieldName());
        }
    }
    model->EnumFields([&](TZModelField* AField) {
        const Variant value = AField->DefaultValue();
        // Fields shown in the view are left to the record, even if the user did not change them.
        if (value.IsNull() || table->FindFieldByModelField(AField) != nullptr)
            return;
        add(ColumnName(AField), AField->DBColumnName());
        // Takes the name from the list because AddParam may have chosen one of its own instead of
        // the column name.
        defaults.append({FParamSources.last().ParamName, value});
    });
    SetStatement(ADBCommand, QStringLiteral("insert into ") + TableName(model) + QStringLiteral(" (") +
                                 columns.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                                 values.join(QStringLiteral(", ")) + u')');
    update.End();
    for (const auto& [name, value] : defaults)
        params->ParamByName(name)->SetValue(value);
    // Default parameters have a column name as source, for which the record need not have a field.
    // They are taken out of the list before the remaining ones are read from the record.
    QList<TParamSource> fromRecord;
    for (const TParamSource& source : FParamSources) {
        bool isDefault = false;
        for (const auto& entry : defaults)
            isDefault = isDefault || entry.first == source.ParamName;
        if (!isDefault)
            fromRecord << source;
    }
    FParamSources = fromRecord;
    AssignRecordValues(ADBCommand, ARecord);
}

// Writes the modified fields to the row with the record's key. If none of them can be updated, the
// command ends up with an empty text and no parameters, which the caller has to check before
// executing it.
void TZSQLBuilder::BuildUpdateCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord)
{
    Assert(ADBCommand != nullptr, QStringLiteral("TZSQLBuilder.BuildUpdateCommand: Assigned(ADBCommand)"));
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.BuildUpdateCommand: Assigned(ARecord)"));
    Reset();
    TZViewTable* table = ARecord->ViewTable();
    PrepareStatement(ADBCommand);
    TParamsUpdate update(ADBCommand->Params());
    TParams* params = ADBCommand->Params();
    QStringList assignments;
    QList<TZViewField*> written;
    for (int i = 0; i < ARecord->FieldCount(); ++i) {
        auto* field = static_cast<TZViewTableField*>(ARecord->GetField(i));
        if (!isWritableRecordField(field) || !field->IsModified())
            continue;
        TZViewField* viewField = field->ViewField();
        // Key fields are not assigned, because the where clause finds the row through their
        // values.
        if (!viewField->CanUpdate() || viewField->IsKey())
            continue;
        if (viewField->IsReference()) {
            if (written.contains(viewField))
                continue;
            written << viewField;
            for (TZModelField* sub : viewField->ModelField()->GetReferenceFields())
                assignments << ColumnName(sub) + QStringLiteral(" = :") + AddParam(params, sub->FieldName());
        } else {
            assignments << ColumnName(viewField->ModelField()) + QStringLiteral(" = :") +
                               AddParam(params, field->FieldName());
        }
    }
    if (assignments.isEmpty()) {
        params->Clear();
        FParamSources.clear();
        ADBCommand->SetCommandText(QString());
        return;
    }
    // The key parameters join those of the assignments in one list; a source name used in both
    // shares one parameter.
    SetStatement(ADBCommand, QStringLiteral("update ") + TableName(table->Model()) + QStringLiteral(" set ") +
                                 assignments.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                                 RecordKeyCondition(ARecord, ADBCommand));
    update.End();
    AssignRecordValues(ADBCommand, ARecord);
}

// Deletes by key alone; other values of the record take no part, so a row changed meanwhile by
// someone else is deleted too.
void TZSQLBuilder::BuildDeleteCommand(TQelDBCommand* ADBCommand, TZViewTableRecord* ARecord)
{
    Assert(ADBCommand != nullptr, QStringLiteral("TZSQLBuilder.BuildDeleteCommand: Assigned(ADBCommand)"));
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.BuildDeleteCommand: Assigned(ARecord)"));
    Reset();
    PrepareStatement(ADBCommand);
    TParamsUpdate update(ADBCommand->Params());
    SetStatement(ADBCommand, QStringLiteral("delete from ") + TableName(ARecord->ViewTable()->Model()) +
                                 QStringLiteral(" where ") + RecordKeyCondition(ARecord, ADBCommand));
    update.End();
    AssignRecordValues(ADBCommand, ARecord);
}
