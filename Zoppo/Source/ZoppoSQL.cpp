#include "ZoppoSQL.h"

#include "QelDB.h"
#include "QelLocalization.h"
#include "QelMacros.h"
#include "QelSQL.h"
#include "QelTree.h"
#include "ZoppoConfig.h"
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

[[maybe_unused]] QString deleteQualification(const QString& AText)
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
    void End()
    {
        if (FParams)
            FParams->EndUpdate();
        FParams = nullptr;
    }

private:
    TParams* FParams;
};

Variant keyValue(const Variant& AKeyValues, int AIndex)
{
    if (!AKeyValues.IsArray())
        return AKeyValues;
    return AKeyValues[AKeyValues.LowBound() + AIndex];
}

int keyValueCount(const Variant& AKeyValues)
{
    if (!AKeyValues.IsArray())
        return 1;
    return AKeyValues.HighBound() - AKeyValues.LowBound() + 1;
}

} // namespace

QString ApplyQualification(const QString& AText, const QString& AQualifier)
{
    QString result = AText;
    result.replace(qualifierMarker, AQualifier.isEmpty() ? QString() : AQualifier + u'.');
    return result;
}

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

QString SQLName(const QString& AName)
{
    if (IsPlainSQLName(AName))
        return AName;
    QString inner = AName;
    inner.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return u'"' + inner + u'"';
}

QList<TZModelField*> ZModelKeyFields(TZModel* AModel)
{
    QList<TZModelField*> fields;
    const int count = AModel->FieldCount();
    for (int i = 0; i < count; ++i) {
        TZModelField* field = AModel->GetField(i);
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
    TZSQLBuilder builder;
    AProc(&builder);
}

void TZSQLBuilder::Reset()
{
    FViewTable = nullptr;
    FModel = nullptr;
    FSelectTerms.clear();
    FUsedReferenceFields.clear();
    FParamSources.clear();
    FParamCounter = 0;
}

void TZSQLBuilder::PrepareStatement(TQelDBCommand* ACommand)
{
    if (ACommand->GetPrepared())
        ACommand->SetPrepared(false);
    ACommand->Params()->Clear();
    FParamSources.clear();
    FParamCounter = 0;
}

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
        TZModel* model = AField->Model();
        throw EZError(Format(TranslateText(QStringLiteral("Field %s of model %s has no database column name.")),
                             {AField->FieldName(), model ? model->ModelName() : QString()}));
    }
    return SQLName(name);
}

void TZSQLBuilder::AssignKeyValues(TQelDBCommand* ACommand, const Variant& AKeyValues)
{
    TParams* params = ACommand->Params();
    for (int i = 0; i < FParamSources.size(); ++i) {
        TParam* param = params->ParamByName(FParamSources.at(i).ParamName);
        param->SetValue(i < keyValueCount(AKeyValues) ? keyValue(AKeyValues, i) : Variant::Null());
    }
}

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
        const QString alias = SameText(expression.isEmpty() ? AField->DBColumnName() : expression, AField->FieldName())
                                  ? QString()
                                  : u' ' + SQLName(AField->FieldName());
        AddSelectTerm(column + alias);
    });
    PrepareStatement(ADBQuery);
    TParamsUpdate update(ADBQuery->Params());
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

QString TZSQLBuilder::ParameterizePlaceholders(const QString& AFragment, TZRecord* ARecord, TParams* AParams)
{
    Assert(ARecord != nullptr, QStringLiteral("TZSQLBuilder.ParameterizePlaceholders: Assigned(ARecord)"));
    Assert(AParams != nullptr, QStringLiteral("TZSQLBuilder.ParameterizePlaceholders: Assigned(AParams)"));
    QString result;
    result.reserve(AFragment.size());
    // a marker must not run into the text around it
    auto joinsMarker = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u':'; };
    bool afterMarker = false;
    auto newParam = [&]() -> TParam* {
        const QString name = NewParamName();
        TParam* param = AParams->CreateParam(TFieldType::ftUnknown, name, TParamType::ptInput);
        if (!result.isEmpty() && joinsMarker(result.back()))
            result += u' ';
        result += u':' + name;
        afterMarker = true;
        return param;
    };
    for (const TZSQLPiece& piece : SplitSQLFragment(AFragment)) {
        if (piece.Kind == TZSQLPieceKind::spLiteral && IsCompleteSQLLiteral(piece.Text)) {
            const QString content = SQLLiteralValue(piece.Text);
            QString expanded = content;
            ARecord->ExpandExpression(expanded);
            if (expanded != content) {
                newParam()->SetValue(Variant(expanded));
                continue;
            }
        } else if (piece.Kind == TZSQLPieceKind::spPlaceholder) {
            const QString name = piece.Text.mid(1, piece.Text.size() - 2);
            TZField* field = ARecord->FindField(name);
            if (field && field->FieldName() == name) {
                field->AssignValueToParam(newParam());
                continue;
            }
            QString expanded = piece.Text;
            ARecord->ExpandExpression(expanded);
            if (expanded != piece.Text) {
                newParam()->SetValue(Variant(expanded));
                continue;
            }
        }
        if (afterMarker && joinsMarker(piece.Text.front()))
            result += u' ';
        result += piece.Text;
        afterMarker = false;
    }
    return result;
}

QList<TZSQLPiece> SplitSQLFragment(const QString& AFragment)
{
    QList<TZSQLPiece> pieces;
    auto add = [&](TZSQLPieceKind AKind, const QString& AText) {
        if (AText.isEmpty())
            return;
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
                    if (j + 1 < n && AFragment.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = std::min(j + 1, n);
            add(c == u'\'' ? TZSQLPieceKind::spLiteral : TZSQLPieceKind::spText, AFragment.mid(i, end - i));
            i = end;
        } else if (c == u'-' && i + 1 < n && AFragment.at(i + 1) == u'-') {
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
            if (j < n && AFragment.at(j) == u'}' && j > i + 1) {
                add(TZSQLPieceKind::spPlaceholder, AFragment.mid(i, j - i + 1));
                i = j + 1;
            } else {
                add(TZSQLPieceKind::spText, QString(c));
                ++i;
            }
        } else {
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

QString SQLLiteralValue(const QString& ALiteral)
{
    if (!IsCompleteSQLLiteral(ALiteral))
        return QString();
    QString result = ALiteral.mid(1, ALiteral.size() - 2);
    result.replace(QStringLiteral("''"), QStringLiteral("'"));
    return result;
}
