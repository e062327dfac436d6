/*
 * Runs a small query on the database's system catalog beside the metadata listing and matches the
 * two by column name, to learn which columns are required and what their default texts are. Both
 * update methods take the same path: openSideQuery binds ObjectName() into the statement of
 * PzFDColumnCatalogSQL, toFirstRow puts the listing on its first row, and a loop looks up each
 * listed column. Connection and ObjectName must be set before either call. The loops move this
 * object's own cursor and leave the listing open at its end.
 */
#include "PzFDMetadata.h"

#include "Fields.h"
#include "PzFields.h"
#include "PzFireDAC.h"
#include "Reflection.h"
#include "StringList.h"

#include <memory>

const TClassInfo& TPzFDMetadata::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzFDMetadata>("TPzFDMetadata").Parent<TFDMetaInfoQuery>().Factory<TComponent*>());
    return info;
}

TPzFDMetadata::TPzFDMetadata(TComponent* owner) : TFDMetaInfoQuery(owner)
{
    // Up to 10000 rows come with one fetch, so a long listing needs few round trips to the server.
    FetchOptions().RowsetSize = 10000;
}

TPzFDMetadata::~TPzFDMetadata() = default;

TFieldClass TPzFDMetadata::GetFieldClass(TFieldType type) const
{
    // A null answer means that PzFieldClasses has no class for the type; the inherited choice then
    // applies.
    if (TFieldClass c = PzFieldClasses(type))
        return c;
    return TFDMetaInfoQuery::GetFieldClass(type);
}

QString PzFDColumnCatalogSQL(TSQLType sqlType, bool withDefaults)
{
    // Each statement returns the same names, FIELD_NAME, IS_REQUIRED and on request DEFAULT_VALUE,
    // so the update methods need no case per database. IS_REQUIRED is 1 for a column that refuses
    // nulls.
    switch (sqlType) {
    case TSQLType::TSQLFirebird:
        return QStringLiteral("SELECT RDB$FIELD_NAME FIELD_NAME,\r\nCOALESCE(RDB$NULL_FLAG,0) IS_REQUIRED") +
               (withDefaults ? QStringLiteral(",\r\nRDB$DEFAULT_SOURCE DEFAULT_VALUE") : QString()) +
               QStringLiteral("\r\nFROM RDB$RELATION_FIELDS WHERE RDB$SYSTEM_FLAG = 0 AND RDB$RELATION_NAME = :OBJECT_NAME");
    case TSQLType::TSQLMsSQL:
        // is_nullable has the opposite sense, so 1 becomes 0. The outer join keeps the columns
        // that have no default constraint.
        return QStringLiteral("SELECT\r\n  c.name FIELD_NAME,\r\n  CASE c.is_nullable WHEN 1 THEN cast(0 AS INTEGER) "
                              "ELSE CAST(1 AS INTEGER) END IS_REQUIRED") +
               (withDefaults ? QStringLiteral(",\r\n  d.definition DEFAULT_VALUE") : QString()) +
               QStringLiteral("\r\nFROM sys.tables t\r\ninner join sys.columns c on c.object_id = t.object_id\r\n"
                              "left outer join sys.default_constraints d on d.parent_object_id = t.object_id AND "
                              "d.parent_column_id = c.column_id\r\nWHERE t.name = :OBJECT_NAME");
    case TSQLType::TSQLOracle:
        return QStringLiteral("SELECT\r\n  COLUMN_NAME FIELD_NAME,\r\n  CASE WHEN NULLABLE ='N' THEN CAST(1 AS NUMBER(10)) "
                              "ELSE CAST(0 AS NUMBER(10)) END IS_REQUIRED") +
               (withDefaults ? QStringLiteral(",\r\n  DATA_DEFAULT DEFAULT_VALUE") : QString()) +
               QStringLiteral("\r\nFROM\r\n  USER_TAB_COLUMNS\r\nWHERE TABLE_NAME=:OBJECT_NAME");
    default:
        return QString();
    }
}

QString PzFDCleanDefaultValue(TSQLType sqlType, const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    switch (sqlType) {
    // "DEFAULT 0" gives "0". The blank after the keyword is checked so that a longer word with the
    // same first letters stays whole.
    case TSQLType::TSQLFirebird:
        // The catalog keeps the clause: the DEFAULT keyword and its blanks go.
        if (t.left(7).compare(u"DEFAULT", Qt::CaseInsensitive) == 0 && (t.size() == 7 || t[7].isSpace()))
            t = t.mid(7).trimmed();
        return t;
    case TSQLType::TSQLMsSQL:
        // "((0))" gives "0": two characters go at each end.
        if (t.startsWith(QStringLiteral("((")) && t.endsWith(QStringLiteral("))")) && t.size() >= 4)
            return t.mid(2, t.size() - 4);
        // "('abc')" gives "'abc'": only the parentheses go, the quotes stay as part of the SQL
        // literal.
        if (t.startsWith(QStringLiteral("('")) && t.endsWith(QStringLiteral("')")) && t.size() >= 4)
            return t.mid(1, t.size() - 2);
        if (t.left(30).compare(QStringLiteral("(CONVERT([timestamp],getdate()"), Qt::CaseInsensitive) == 0)
            return QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
        return t;
    default:
        return t;
    }
}

namespace {

// The side query of one call: the catalog rows of the listed table.
std::unique_ptr<TPzFDSimpleDataSet> openSideQuery(TPzFDMetadata& meta, TSQLType sqlType, bool withDefaults)
{
    // Without a statement for the database the set is returned unopened, which is why the callers
    // test Active() before Locate.
    auto side = std::make_unique<TPzFDSimpleDataSet>();
    side->SetConnection(meta.Connection());
    const QString sql = PzFDColumnCatalogSQL(sqlType, withDefaults);
    if (sql.isEmpty())
        return side;
    side->SQL().SetText(sql);
    side->ParamByName(QStringLiteral("OBJECT_NAME"))->SetAsString(meta.ObjectName());
    side->Open();
    return side;
}

void toFirstRow(TPzFDMetadata& meta)
{
    if (!meta.Active())
        meta.Open();
    else
        meta.First();
}

} // namespace

void TPzFDMetadata::UpdateFieldDefsRequired(TSQLType sqlType, TFieldDefs& fieldDefs)
{
    // Default texts are not asked for here, as only IS_REQUIRED is read.
    std::unique_ptr<TPzFDSimpleDataSet> side = openSideQuery(*this, sqlType, false);
    toFirstRow(*this);
    TLocateOptions ci;
    ci.Include(TLocateOption::loCaseInsensitive);
    for (; !Eof(); Next()) {
        try {
            const QString column = FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
            TFieldDef* def = fieldDefs.Find(column);
            // A column the catalog does not return keeps the flag it had.
            if (side->Active() && side->Locate(QStringLiteral("FIELD_NAME"), Variant(column), ci))
                def->SetRequired(side->FieldByName(QStringLiteral("IS_REQUIRED"))->AsInteger() == 1);
        } catch (const Exception&) {
            // A column without definition: the next row follows.
        }
    }
}

void TPzFDMetadata::UpdateDefaultValues(TSQLType sqlType, TStrings& sqlDefaultValues)
{
    sqlDefaultValues.Clear();
    std::unique_ptr<TPzFDSimpleDataSet> side = openSideQuery(*this, sqlType, true);
    toFirstRow(*this);
    TLocateOptions ci;
    ci.Include(TLocateOption::loCaseInsensitive);
    for (; !Eof(); Next()) {
        QString entry;
        const QString column = FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
        if (side->Active() && side->Locate(QStringLiteral("FIELD_NAME"), Variant(column), ci)) {
            const QString value = side->FieldByName(QStringLiteral("DEFAULT_VALUE"))->AsString();
            if (!value.isEmpty())
                entry = PzFDCleanDefaultValue(sqlType, value);
        }
        // Added for each row, empty or not, so that entry n belongs to listed row n.
        sqlDefaultValues.Add(entry);
    }
}
