/*
 * Serves the database windows with small helpers: masking secrets in connection parameters,
 * choosing the schema for catalog reads, turning database defaults into the dictionary's form, and
 * preparing grids and pages. FillParamsGrid sends its values through ShownParamValue, and
 * FitGridColumns makes the columns with ShowFieldsOf before it sizes them. Nothing is kept between
 * calls.
 */
#include "DbToolsCommon.h"

#include "ComCtrls.h"
#include "Grids.h"
#include "PzXDbGrid.h"

#include "PzDbLib.h"
#include "StringList.h"

namespace {

const QString Mask = QStringLiteral("********");

// "Pwd=secret;Server=x" keeps every pair but the password's value.
QString MaskOdbcAdvanced(const QString& value)
{
    QStringList parts = value.split(u';');
    for (QString& part : parts) {
        // The key is compared trimmed and without case, while the text up to the equals sign is
        // kept as written: "Server=x; pwd =abc" becomes "Server=x; pwd =********".
        const int eq = part.indexOf(u'=');
        if (eq >= 0 && part.left(eq).trimmed().compare(u"Pwd", Qt::CaseInsensitive) == 0)
            part = part.left(eq + 1) + Mask;
    }
    return parts.join(u';');
}

} // namespace

QString ShownParamValue(const QString& name, const QString& value)
{
    // An empty password stays empty, so the grid tells a password that is unset from one that is
    // set; the mask has a fixed length and does not give the real length away.
    if (name.trimmed().compare(u"Password", Qt::CaseInsensitive) == 0)
        return value.isEmpty() ? QString() : Mask;
    if (name.trimmed().compare(u"ODBCAdvanced", Qt::CaseInsensitive) == 0)
        return MaskOdbcAdvanced(value);
    return value;
}

void FillParamsGrid(TStringGrid* grid, const TStrings& pairs, const QString& nameTitle, const QString& valueTitle)
{
    grid->SetColCount(2);
    // One row is fixed, so at least one more must follow it. Without pairs the grid has 2 rows,
    // and the blanks written below clear what an earlier connection left in row 1.
    grid->SetRowCount(std::max(2, pairs.Count() + 1));
    grid->SetFixedRows(1);
    grid->SetCells(0, 0, nameTitle);
    grid->SetCells(1, 0, valueTitle);
    grid->SetCells(0, 1, QString());
    grid->SetCells(1, 1, QString());
    for (int i = 0; i < pairs.Count(); ++i) {
        const QString name = pairs.Names(i);
        grid->SetCells(0, i + 1, name);
        grid->SetCells(1, i + 1, ShownParamValue(name, pairs.ValueFromIndex(i)));
    }
}

QString MetadataSchemaOf(TSQLType sqlType, const TStrings& params)
{
    const QString user = params.Values(QStringLiteral("User_Name"));
    switch (sqlType) {
    case TSQLType::TSQLFirebird:
        return QString();
    case TSQLType::TSQLMsSQL:
        return QStringLiteral("dbo");
    case TSQLType::TSQLNexusDB:
        return params.Values(QStringLiteral("Database"));
    case TSQLType::TSQLOracle: {
        const QString schema = params.Values(QStringLiteral("MetaDefSchema"));
        return schema.isEmpty() ? user.toUpper() : schema.toUpper();
    }
    default:
        return user;
    }
}

QString FileSafeName(const QString& name)
{
    QString result;
    for (QChar c : name)
        if ((c.unicode() < 128 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'.' || c == u'$')
            result += c;
    // Dropping dots after the filtering catches those that other characters hid: "/..a b" is first
    // "..ab" and then "ab".
    while (result.startsWith(u'.'))
        result.remove(0, 1);
    return result.isEmpty() ? QStringLiteral("table") : result;
}

void ShowFieldsOf(TPzXDbGrid* grid)
{
    if (!grid->DataSource() || !grid->DataSet() || !grid->DataSet()->Active())
        return;
    grid->CreateStandardLayout();
    grid->RefreshLayout();
}

void FitGridColumns(TPzXDbGrid* grid, int maxWidth, const QString& hiddenFields)
{
    ShowFieldsOf(grid);
    SetupGridColumns(grid->Columns(), maxWidth, hiddenFields);
}

void HideInactivePages(TWinControl* root)
{
    root->ForEachControl([](TControl* control) {
        auto* pages = dynamic_cast<TPageControl*>(control);
        if (!pages)
            return;
        for (int i = 0; i < pages->PageCount(); ++i)
            if (TTabSheet* page = pages->Pages(i); page != pages->ActivePage() && page->Widget())
                page->Widget()->hide();
    });
}

QString DictionaryDefaultValue(TFieldType type, const QString& databaseDefault, bool* refused)
{
    if (refused)
        *refused = false;
    const QString text = databaseDefault.trimmed();
    // DEFAULT NULL says what no default says.
    if (text.compare(u"NULL", Qt::CaseInsensitive) == 0)
        return QString();
    // Blobs are taken out here even if their type counts as a string type; they keep the
    // database's text untrimmed.
    if (!IsStringFieldType(type) || IsBlobFieldType(type))
        return databaseDefault;
    if (text.isEmpty())
        return databaseDefault;
    // The user keywords of a text column: USER is CURRENT_USER's other name.
    if (text.compare(u"USER", Qt::CaseInsensitive) == 0 || text.compare(u"CURRENT_USER", Qt::CaseInsensitive) == 0)
        return QStringLiteral("CURRENT_USER");
    if (text.compare(u"CURRENT_ROLE", Qt::CaseInsensitive) == 0)
        return QStringLiteral("CURRENT_ROLE");
    auto refuse = [&] {
        if (refused)
            *refused = true;
        return QString();
    };
    // The length test rejects a single quote mark standing alone, which would otherwise count as
    // both the opening and the closing one.
    if (text.size() < 2 || !text.startsWith(u'\'') || !text.endsWith(u'\''))
        return refuse();
    // One literal: every quote inside comes doubled.
    const QString inner = text.mid(1, text.size() - 2);
    QString value;
    // A quote must be followed by another, and the pair adds one: it''s gives it's, while a'b is
    // refused because b follows the quote.
    for (int i = 0; i < inner.size(); ++i) {
        if (inner[i] == u'\'') {
            if (i + 1 >= inner.size() || inner[i + 1] != u'\'')
                return refuse();
            ++i;
        }
        value += inner[i];
    }
    // The text of a keyword would read back as the keyword.
    if (IsTextColumnDefaultKeyword(value))
        return refuse();
    return value;
}
