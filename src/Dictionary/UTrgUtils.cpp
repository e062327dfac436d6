/*
 * Builds trigger texts by plain text substitution. Each builder fetches all its templates through
 * templateText, returns an empty string if one of them is empty, fills a piece per qualifying
 * field or audit stamp, and sets the joined pieces into the outer trigger text, with the position
 * last. The template texts sit in one static table shared by the builders, which
 * ResetTriggerTemplates empties.
 */
#include "UTrgUtils.h"

#include "DictModel.h"
#include "GryGlobal.h"

#include <array>
#include <optional>

namespace {

// The values index both TemplateSuffixes and the inner array of the cache, so a new entry needs
// its suffix at the same place and a higher TemplateCount.
enum class TTemplate {
    ClassFields,
    ClassField,
    Audit,
    AuditCreation,
    AuditLastUpdate,
    Containers,
    ContainerInsert,
    ContainerUpdate,
    ContainerDelete
};
constexpr int TemplateCount = 9;
// Bounds the outer index of the cache. templateText uses the dialect's numeric value unchecked, so
// each TSQLType passed in must lie between 0 and 4.
constexpr int DialectCount = 5;

// Each suffix is joined directly to the dialect's enum name, so its leading underscore is the only
// separator in the file name.
const char* const TemplateSuffixes[TemplateCount] = {
    "_AutoClassFields_Template.txt", "_AutoClassField.txt",          "_ServerSideAudit_Template.txt",
    "_ServerSideAudit_creation.txt", "_ServerSideAudit_lastUpdate.txt", "_AutoContainers_Template.txt",
    "_AutoContainer_insert.txt",     "_AutoContainer_update.txt",     "_AutoContainer_delete.txt"};

// The texts as read, per dialect; an empty entry is read again.
std::array<std::array<QString, TemplateCount>, DialectCount>& cache()
{
    static std::array<std::array<QString, TemplateCount>, DialectCount> texts;
    return texts;
}

// The raiseIfMissing flag matters only when the file has to be read; a text already in the cache
// is returned whatever the flag says.
QString templateText(TSQLType dialect, TTemplate which, bool raiseIfMissing)
{
    // Must stay a reference, because the assignment below is what stores the text in the cache.
    QString& entry = cache()[std::size_t(dialect)][std::size_t(which)];
    if (entry.isEmpty())
        entry = ReadTemplateFile(EnumName(dialect) + QLatin1String(TemplateSuffixes[int(which)]), raiseIfMissing);
    return entry;
}

// Runs the piece over the table's own fields in index order, skipping null and inherited ones.
// Nothing is put between the results, so line breaks must come from the piece itself.
QString buildAutoContainerBodies(const TDictTable* table, const QString& piece)
{
    QString body;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const TDictField* field = table->GetDictFields(i);
        if (field && !field->FldInherited() && field->IsAutoContainerReference())
            body += SubstituteAutoContainerField(piece, field->FldPhName(), field->FldLkTable(),
                                                 field->FldContainer());
    }
    return body;
}

} // namespace

// Works on a copy, so cached templates passed in stay unchanged. With everyOccurrence false, "<A>
// <a>" with placeholder "<A>" and value "1" becomes "1 <a>"; with true it becomes "1 1". A
// placeholder that is not found leaves the text as it was.
QString ReplacePlaceholder(const QString& text, const QString& placeholder, const QString& value, bool everyOccurrence)
{
    QString result = text;
    if (everyOccurrence)
        return result.replace(placeholder, value, Qt::CaseInsensitive);
    const int at = result.indexOf(placeholder, 0, Qt::CaseInsensitive);
    if (at >= 0)
        result.replace(at, placeholder.size(), value);
    return result;
}

QString TriggerPositionText(int position)
{
    return position != 0 ? QStringLiteral("position ") + QString::number(position) : QString();
}

// For a fieldPhName of "OWNER" the two columns are "OWNERID" and "OWNERCLASS". The FIELD_CLASS
// step cannot damage the default-value placeholder, since the closing bracket is part of the
// match.
QString SubstituteAutoClassField(const QString& piece, const QString& fieldPhName, const QString& lkClass)
{
    QString text = ReplacePlaceholder(piece, QStringLiteral("<FIELD_ID>"), fieldPhName + QLatin1String("ID"), true);
    text = ReplacePlaceholder(text, QStringLiteral("<FIELD_CLASS>"), fieldPhName + QLatin1String("CLASS"), true);
    // The single quotes are added here, so the template must not put its own around this
    // placeholder.
    return ReplacePlaceholder(text, QStringLiteral("<FIELD_CLASS_DEFAULTVALUE>"),
                              QLatin1Char('\'') + ChildUnitName(lkClass) + QLatin1Char('\''), true);
}

QString SubstituteAuditPiece(const QString& piece, const QString& operation, const QString& timeStampField,
                             const QString& userIdField)
{
    QString text = ReplacePlaceholder(piece, QStringLiteral("<OPERATION>"), operation, true);
    text = ReplacePlaceholder(text, QStringLiteral("<TIMESTAMP_FIELD>"), timeStampField, true);
    return ReplacePlaceholder(text, QStringLiteral("<USERID_FIELD>"), userIdField, true);
}

// Uses the same ID and CLASS column suffixes as SubstituteAutoClassField; the two must stay in
// step, as both name the columns of a reference field.
QString SubstituteAutoContainerField(const QString& piece, const QString& fieldPhName, const QString& ownerTable,
                                     const QString& ownerContainer)
{
    QString text = ReplacePlaceholder(piece, QStringLiteral("<FIELD_ID>"), fieldPhName + QLatin1String("ID"), true);
    text = ReplacePlaceholder(text, QStringLiteral("<FIELD_CLASS>"), fieldPhName + QLatin1String("CLASS"), true);
    text = ReplacePlaceholder(text, QStringLiteral("<OWNER_TABLE>"), ownerTable, true);
    return ReplacePlaceholder(text, QStringLiteral("<OWNER_CONTAINER>"), ownerContainer, true);
}

QString BuildAutoClassFieldsTrigger(TSQLType dialect, const TDictTable* table, int position, bool raiseIfMissing)
{
    const QString trigger = templateText(dialect, TTemplate::ClassFields, raiseIfMissing);
    const QString piece = templateText(dialect, TTemplate::ClassField, raiseIfMissing);
    if (trigger.isEmpty() || piece.isEmpty() || !table)
        return QString();
    QString body;
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        const TDictField* field = table->GetDictFields(i);
        // Only optional references get a piece: a required field is skipped, and so is one
        // inherited from another table definition.
        if (field && !field->FldInherited() && field->IsReferenceToStoredClass() && !field->FldRqd())
            body += SubstituteAutoClassField(piece, field->FldPhName(), field->FldLkClass());
    }
    // Without a qualifying field there is no trigger at all, rather than one with an empty body.
    if (body.isEmpty())
        return QString();
    // The body goes in before the position and every occurrence is replaced, so a position
    // placeholder inside a piece is filled as well.
    QString text = ReplacePlaceholder(trigger, QStringLiteral("<BODY>"), body, true);
    return ReplacePlaceholder(text, QStringLiteral("<POSITION>"), TriggerPositionText(position), true);
}

QString BuildServerSideAuditTrigger(TSQLType dialect, int position, const QString& creationTimeStampField,
                                    const QString& creationUserIdField, const QString& lastUpdateTimeStampField,
                                    const QString& lastUpdateUserIdField, bool raiseIfMissing)
{
    const QString trigger = templateText(dialect, TTemplate::Audit, raiseIfMissing);
    const QString creation = templateText(dialect, TTemplate::AuditCreation, raiseIfMissing);
    const QString lastUpdate = templateText(dialect, TTemplate::AuditLastUpdate, raiseIfMissing);
    if (trigger.isEmpty() || creation.isEmpty() || lastUpdate.isEmpty())
        return QString();
    // Each half needs both of its field names. With a time stamp field but no user field the half
    // is left empty, while the other half is still filled.
    const QString creationBody =
        !creationTimeStampField.isEmpty() && !creationUserIdField.isEmpty()
            ? SubstituteAuditPiece(creation, QStringLiteral("Inserting"), creationTimeStampField, creationUserIdField)
            : QString();
    const QString lastUpdateBody = !lastUpdateTimeStampField.isEmpty() && !lastUpdateUserIdField.isEmpty()
                                       ? SubstituteAuditPiece(lastUpdate, QStringLiteral("Updating OR Inserting"),
                                                              lastUpdateTimeStampField, lastUpdateUserIdField)
                                       : QString();
    // Only the first occurrence is replaced, and each search starts again at the top of the text,
    // inserted bodies included. A piece that held a later placeholder could therefore take the
    // value meant for the trigger's own.
    QString text = ReplacePlaceholder(trigger, QStringLiteral("<CREATIONAUDIT_BODY>"), creationBody, false);
    text = ReplacePlaceholder(text, QStringLiteral("<LASTUPDATEAUDIT_BODY>"), lastUpdateBody, false);
    return ReplacePlaceholder(text, QStringLiteral("<POSITION>"), TriggerPositionText(position), false);
}

QString BuildAutoContainersTrigger(TSQLType dialect, const TDictTable* table, int position, bool raiseIfMissing)
{
    const QString trigger = templateText(dialect, TTemplate::Containers, raiseIfMissing);
    const QString insert = templateText(dialect, TTemplate::ContainerInsert, raiseIfMissing);
    const QString update = templateText(dialect, TTemplate::ContainerUpdate, raiseIfMissing);
    const QString remove = templateText(dialect, TTemplate::ContainerDelete, raiseIfMissing);
    if (trigger.isEmpty() || insert.isEmpty() || update.isEmpty() || remove.isEmpty() || !table)
        return QString();
    // The same fields are selected for all three events; only the piece differs.
    const QString afterInsert = buildAutoContainerBodies(table, insert);
    const QString afterUpdate = buildAutoContainerBodies(table, update);
    const QString afterDelete = buildAutoContainerBodies(table, remove);
    // One non-empty body is enough to build the trigger; the placeholders of the others are then
    // replaced by nothing.
    if (afterInsert.isEmpty() && afterUpdate.isEmpty() && afterDelete.isEmpty())
        return QString();
    QString text = ReplacePlaceholder(trigger, QStringLiteral("<BODY_AFTERINSERT>"), afterInsert, false);
    text = ReplacePlaceholder(text, QStringLiteral("<BODY_AFTERUPDATE>"), afterUpdate, false);
    text = ReplacePlaceholder(text, QStringLiteral("<BODY_AFTERDELETE>"), afterDelete, false);
    return ReplacePlaceholder(text, QStringLiteral("<POSITION>"), TriggerPositionText(position), false);
}

void ResetTriggerTemplates()
{
    // An empty entry counts as not read, so clearing the texts makes the next build read the files
    // again.
    for (auto& dialect : cache())
        for (QString& text : dialect)
            text.clear();
}
