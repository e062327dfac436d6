/*
 * Builds the storage part of Oracle DDL from dictionary objects: the table spaces that receive a
 * table, its indexes and its large objects, and the partition clause of a CREATE statement. A rule
 * owns an ordered list of table spaces, and lookups walk it from the front and stop at the first
 * one whose ";"-terminated name list holds the group or partition line. The name-list helpers
 * decide membership for both the lookups and the store hook that keeps a group in a single table
 * space. The clause builder searches the partition objects of the rule's connector, then asks the
 * rule for the table space of each partition line.
 */
#include "BvDictDbRule.h"

#include "BvDictModule.h"
#include "BvDictTable.h"
#include "Format.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"
#include "PzMultiLanguage.h"

namespace BvDictDbRuleMessages {

// The three placeholders are filled by position: the table, the partition found first, the
// partition found second. Both translations must keep that order.
QString ERR_TABELLA_PIU_PARTIZIONI()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictDbRule"), QStringLiteral("ERR_TABELLA_PIU_PARTIZIONI"),
                               QStringLiteral("La tabella %s ha più di una partizione: %s e %s."),
                               QStringLiteral("Table %s has more than one partition: %s and %s."));
}

// Takes four values by position: index, table, first partition, second partition. The index comes
// before the table here, so the argument list at the raising call has to follow this order.
QString ERR_INDICE_PIU_PARTIZIONI()
{
    return GetMsgMultiLanguage(QStringLiteral("BvDictDbRule"), QStringLiteral("ERR_INDICE_PIU_PARTIZIONI"),
                               QStringLiteral("L'indice %s della tabella %s ha più di una partizione: %s e %s."),
                               QStringLiteral("Index %s of table %s has more than one partition: %s and %s."));
}

} // namespace BvDictDbRuleMessages


using namespace DictGlobal;

namespace {

// Reads one entry of a part list as the class T. A null entry comes back as null, which is why the
// callers test for it; an object of another class raises an error instead of being cast blindly.
template <class T>
T* typedPart(TPersaParts* parts, int index)
{
    TPersaObject* object = parts->Items(index);
    if (object && !dynamic_cast<T*>(object))
        RaiseInvalidCast(*object, T::ClassInfo());
    // The cast needs no check of its own here: the object is either null or has already passed the
    // dynamic_cast above.
    return static_cast<T*>(object);
}

// The names of a list that are followed by ";", and what follows the last ";".
QStringList terminatedNames(const QString& list, QString& tail)
{
    // Empty pieces are kept, so the last piece is whatever follows the final separator: "A;B;"
    // gives A, B and an empty tail, while "A;B" gives A and the tail "B". An empty list still
    // splits into one empty piece, so takeLast has something to take.
    QStringList names = list.split(QLatin1Char(';'));
    tail = names.takeLast();
    return names;
}

} // namespace

bool BvNameListHas(const QString& list, const QString& name)
{
    // A list such as "A;;B;" does contain an empty entry, so without this test an empty group or
    // partition name would count as a member.
    if (name.isEmpty())
        return false;
    QString tail;
    return terminatedNames(list, tail).contains(name);
}

QString BvNameListWithout(const QString& list, const QString& name)
{
    QString tail;
    QString result;
    // Each kept entry gets its ";" back and the tail is appended untouched, so "A;B;A;C" without
    // "A" becomes "B;C". Removing "C" from it changes nothing, because an unterminated name is not
    // an entry. An empty name removes nothing, which preserves empty entries.
    for (const QString& entry : terminatedNames(list, tail))
        if (entry != name || name.isEmpty())
            result += entry + QLatin1Char(';');
    return result + tail;
}

// ---- Table spaces ------------------------------------------------------------------------------------------

const TClassInfo& TBvDictTableSpace::ClassInfo()
{
    using C = TBvDictTableSpace;
    // Built once, on the first call, and shared afterwards. The strings are the names under which
    // reflection knows the attributes and properties, so renaming a member means deciding whether
    // its string may change as well.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictTableSpace")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_GroupNames", &C::_GroupNames)
                                     .Field("_PartitionNames", &C::_PartitionNames)
                                     .Field("_NoLogging", &C::_NoLogging)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("GroupNames", &C::GroupNames, &C::SetGroupNames)
                                     .Property("PartitionNames", &C::PartitionNames, &C::SetPartitionNames)
                                     .Property("NoLogging", &C::NoLogging, &C::SetNoLogging));
    return info;
}

// Passes this class's own ClassInfo to the general lookup, which is what entitles the result to be
// cast to this type without a check.
TBvDictTableSpace* TBvDictTableSpace::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                               TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return static_cast<TBvDictTableSpace*>(
        TBvPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
}

// Takes this table space's groups away from its siblings in the same rule. With "A;B;" here and
// "B;C;" in a sibling, the sibling is left with "C;". The siblings are changed as objects; this
// method does not store them itself.
void TBvDictTableSpace::BeforeStore()
{
    TBvPersaObject::BeforeStore();
    // A table space that belongs to no rule has no siblings to adjust. An owner that is not a rule
    // raises an error below.
    if (!Owner())
        return;
    auto* rule = dynamic_cast<TBvDictDbRule*>(Owner());
    if (!rule)
        RaiseInvalidCast(*Owner(), TBvDictDbRule::ClassInfo());
    QString tail;
    // The tail is dropped, so a last group typed without its ";" is not claimed from the other
    // table spaces.
    const QStringList groups = terminatedNames(GroupNames(), tail);
    for (int i = 0; i < rule->DictTableSpaceCount(); ++i) {
        TBvDictTableSpace* other = rule->GeTBvDictTableSpaces(i);
        // Skipping itself is essential: otherwise the table space would strip its own groups just
        // before being stored.
        if (!other || other == this)
            continue;
        // Works on a copy of the list and writes it back once, after all the groups have been
        // taken out.
        QString names = other->GroupNames();
        for (const QString& group : groups)
            if (BvNameListHas(names, group))
                names = BvNameListWithout(names, group);
        other->SetGroupNames(names);
    }
}

// ---- Rules -------------------------------------------------------------------------------------------------

const TClassInfo& TBvDictDbRule::ClassInfo()
{
    using C = TBvDictDbRule;
    // The table spaces are registered as a field but not as a property, because they are reached
    // through the indexed methods below and not through one getter and setter.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictDbRule")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Description", &C::_Description)
                                     .Field("_IndexesTableSpace", &C::_IndexesTableSpace)
                                     .Field("_LobsTableSpace", &C::_LobsTableSpace)
                                     .Field("_IndexesNoLogging", &C::_IndexesNoLogging)
                                     .Field("_Parallelism", &C::_Parallelism)
                                     .Field("_Partitioning", &C::_Partitioning)
                                     .Field("_DictTableSpaces", &C::_DictTableSpaces)
                                     .Property("Description", &C::Description, &C::SetDescription)
                                     .Property("IndexesTableSpace", &C::IndexesTableSpace, &C::SetIndexesTableSpace)
                                     .Property("LobsTableSpace", &C::LobsTableSpace, &C::SetLobsTableSpace)
                                     .Property("IndexesNoLogging", &C::IndexesNoLogging, &C::SetIndexesNoLogging)
                                     .Property("Parallelism", &C::Parallelism, &C::SetParallelism)
                                     .Property("Partitioning", &C::Partitioning, &C::SetPartitioning));
    return info;
}

int TBvDictDbRule::AddDictTableSpace(TBvDictTableSpace* item)
{
    return _DictTableSpaces->Add(item);
}

void TBvDictDbRule::InserTBvDictTableSpace(int index, TBvDictTableSpace* item)
{
    _DictTableSpaces->Insert(index, item);
}

void TBvDictDbRule::DeleteDictTableSpace(int index)
{
    _DictTableSpaces->Delete(index);
}

int TBvDictDbRule::RemoveDictTableSpace(TBvDictTableSpace* item)
{
    return _DictTableSpaces->Remove(item);
}

int TBvDictDbRule::IndexOfDictTableSpace(TBvDictTableSpace* item) const
{
    return _DictTableSpaces->IndexOf(item);
}

void TBvDictDbRule::ClearDictTableSpaces()
{
    _DictTableSpaces->Clear();
}

// Can return null for an empty entry and raises an error for a part of another class, so loops
// over the table spaces test the pointer before using it.
TBvDictTableSpace* TBvDictDbRule::GeTBvDictTableSpaces(int index) const
{
    return typedPart<TBvDictTableSpace>(_DictTableSpaces, index);
}

void TBvDictDbRule::SeTBvDictTableSpaces(int index, TBvDictTableSpace* item)
{
    _DictTableSpaces->SetItems(index, item);
}

TBvDictTableSpace* TBvDictDbRule::GetTableSpaceByName(const QString& tableSpaceName) const
{
    for (int i = 0; i < DictTableSpaceCount(); ++i)
        if (TBvDictTableSpace* space = GeTBvDictTableSpaces(i); space && SameText(space->Name(), tableSpaceName))
            return space;
    return nullptr;
}

// Fills in the rule's own settings first and then lets the first matching table space complete
// them. For example, with no index table space in the rule and a table space TS1 that holds the
// group and has NoLogging set, both table and indexes go to TS1 with no logging. The table space
// for large objects stays as the rule gives it, even when that is empty.
void TBvDictDbRule::GetTableSpacesForGroup(const QString& groupName, QString& tableSpaceForTable,
                                           QString& tableSpaceForIndexes, QString& tableSpaceForLobs,
                                           bool& noLoggingTable, bool& noLoggingIndex) const
{
    tableSpaceForIndexes = IndexesTableSpace();
    tableSpaceForLobs = LobsTableSpace();
    noLoggingIndex = IndexesNoLogging();
    // Output arguments are reset before the search so that values left over from an earlier call
    // cannot pass for a match.
    tableSpaceForTable.clear();
    noLoggingTable = false;
    for (int i = 0; i < DictTableSpaceCount(); ++i) {
        const TBvDictTableSpace* space = GeTBvDictTableSpaces(i);
        if (!space || !space->HasGroup(groupName))
            continue;
        tableSpaceForTable = space->Name();
        noLoggingTable = space->NoLogging();
        // The table space and its logging flag are taken together: when the rule names an index
        // table space, the rule's own IndexesNoLogging stays in force.
        if (tableSpaceForIndexes.isEmpty()) {
            tableSpaceForIndexes = tableSpaceForTable;
            noLoggingIndex = noLoggingTable;
        }
        return;
    }
}

void TBvDictDbRule::GetTableSpacesForPartition(const QString& partitionId, QString& tableSpaceForTable,
                                               bool& nologgingPartition) const
{
    // Cleared up front because the loop leaves them alone when no table space lists the partition
    // line; callers recognise that case by the empty name.
    tableSpaceForTable.clear();
    nologgingPartition = false;
    for (int i = 0; i < DictTableSpaceCount(); ++i)
        if (const TBvDictTableSpace* space = GeTBvDictTableSpaces(i); space && space->HasPartition(partitionId)) {
            tableSpaceForTable = space->Name();
            nologgingPartition = space->NoLogging();
            return;
        }
}

// Searches the partition objects of the rule's connector and writes the clause from the one that
// matches. A partition with PartSQL "PARTITION BY RANGE (Y)" and one line P1 with condition
// "VALUES LESS THAN (2020)", placed in TS1, gives that opening text, then "(PARTITION P1 VALUES
// LESS THAN (2020) TABLESPACE TS1", a closing parenthesis and ENABLE ROW MOVEMENT, separated by
// line breaks.
QString TBvDictDbRule::GetSQLPartitionForTable(const QString& tableName, const QString& indexName) const
{
    // Remembers the match across callback calls, so that a second match can be reported together
    // with the first.
    TBvDictPartition* taken = nullptr;
    QString lines;
    ForEachBvObject(Connector(), QStringLiteral("TBvDictPartition"), [&](TPersaObject* object) {
        auto* partition = dynamic_cast<TBvDictPartition*>(object);
        if (!partition || !SameText(partition->PartTableName(), tableName) ||
            (!indexName.isEmpty() && !SameText(partition->PartIndexName(), indexName)))
            return true;
        // Two clauses for one table or index cannot both hold.
        if (taken) {
            // An empty index name means the caller asked about the table, so the message names the
            // table alone; otherwise it names the index as well.
            if (indexName.isEmpty())
                RaiseBvErrorFmt(BvDictDbRuleMessages::ERR_TABELLA_PIU_PARTIZIONI(),
                                {tableName, taken->PartLgName(), partition->PartLgName()});
            RaiseBvErrorFmt(BvDictDbRuleMessages::ERR_INDICE_PIU_PARTIZIONI(),
                            {indexName, tableName, taken->PartLgName(), partition->PartLgName()});
        }
        taken = partition;
        for (int i = 0; i < partition->DictPartLineCount(); ++i) {
            const TBvDictPartLine* line = partition->GeTBvDictPartLines(i);
            if (!line)
                continue;
            if (i > 0)
                lines += QStringLiteral(",\r\n ");
            // The partition id and the condition go into the statement as they were entered, with
            // no quoting added, so both must already be valid SQL.
            lines += QStringLiteral("PARTITION ") + line->PartitionId() + QLatin1Char(' ') + line->SQLCond();
            QString tableSpace;
            bool noLogging = false;
            GetTableSpacesForPartition(line->PartitionId(), tableSpace, noLogging);
            // Without a table space for this line the keyword is left out, and Oracle then falls
            // back to its default placement.
            if (!tableSpace.isEmpty())
                lines += QStringLiteral(" TABLESPACE ") + tableSpace;
        }
        // Wraps the finished lines in the opening clause. A partition without lines yields no
        // clause at all. The wrapping cannot be applied twice, since a second match raises an
        // error before it gets here.
        if (!lines.isEmpty())
            lines = taken->PartSQL() + QStringLiteral("\r\n(") + lines + QStringLiteral("\r\n)\r\nENABLE ROW MOVEMENT");
        return true;
    });
    return lines;
}

QString TBvDictDbRule::GetMapping() const
{
    // Empty entries are skipped, so the text has as many lines as there are real table spaces, in
    // list order. The group names appear in their stored form, including the ";" separators.
    QStringList lines;
    for (int i = 0; i < DictTableSpaceCount(); ++i)
        if (const TBvDictTableSpace* space = GeTBvDictTableSpaces(i))
            lines << Format(TABLESPACE_GROUPS_MAPPING(), {space->Name(), space->GroupNames()});
    return lines.join(QStringLiteral("\r\n"));
}

void TBvDictDbRule::AssignDbRuleList(TPersaConnector* connector, TStrings* stringList, const QString& alias,
                                     const QString& societa, int& defaultSelection)
{
    defaultSelection = -1;
    // Gives back the rule references held by the previous contents before the list is filled
    // again.
    ReleaseBvObjectList(stringList);
    stringList->Add(QString());
    int aliasMatch = -1;
    int companyMatch = -1;
    int partialMatch = -1;
    ForEachBvObject(connector, QStringLiteral("TBvDictDbRule"), [&](TPersaObject* object) {
        auto* rule = dynamic_cast<TBvDictDbRule*>(object);
        if (!rule)
            return true;
        // The list entry needs a reference of its own. The smart pointer holds it while AddObject
        // runs, so an exception there gives it back; release() then leaves it to the list.
        rule->AddRef();
        TPersaObjectPtr<TBvDictDbRule> held(rule);
        const int index = stringList->AddObject(rule->Id(), rule);
        held.release();
        if (SameText(rule->Id(), alias)) {
            if (aliasMatch < 0)
                aliasMatch = index;
        } else if (SameText(rule->Id(), societa)) {
            companyMatch = index;
        } else if (partialMatch < 0 && !societa.isEmpty() && rule->Id().contains(societa)) {
            // The test for an empty company name matters because contains() is true for an empty
            // string, which would make the first unrelated rule a partial match. Unlike the exact
            // comparisons, this one respects case.
            partialMatch = index;
        }
        return true;
    });
    // The choice waits until the whole enumeration is done, since a better match may come later.
    // With a partial match at 1, a company match at 3 and no alias match, the result is 3.
    defaultSelection = aliasMatch >= 0 ? aliasMatch : companyMatch >= 0 ? companyMatch : partialMatch;
}

QString TBvDictDbRule::GetCaption() const
{
    return Id() + QStringLiteral(": ") + Description();
}

// ---- Partitions --------------------------------------------------------------------------------------------

const TClassInfo& TBvDictPartLine::ClassInfo()
{
    using C = TBvDictPartLine;
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictPartLine")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_PartitionId", &C::_PartitionId)
                                     .Field("_SQLCond", &C::_SQLCond)
                                     .Property("PartitionId", &C::PartitionId, &C::SetPartitionId)
                                     .Property("SQLCond", &C::SQLCond, &C::SetSQLCond));
    return info;
}

// An empty condition is refused because the text directly follows the partition name in the
// generated clause. The check is for emptiness alone, so a string of blanks is accepted.
void TBvDictPartLine::SetSQLCond(const QString& value)
{
    if (value.isEmpty())
        RaiseBvError(CAMPO_OBBLIGATORIO());
    _SQLCond->SetValue(value);
}

const TClassInfo& TBvDictPartition::ClassInfo()
{
    using C = TBvDictPartition;
    // As with the rule, the part list is registered as a field without a property; its lines are
    // handled through the indexed methods.
    static const TClassInfo info(TClassInfoBuilder<C>("TBvDictPartition")
                                     .Parent<TBvPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_PartLgName", &C::_PartLgName)
                                     .Field("_PartTableName", &C::_PartTableName)
                                     .Field("_Id_Help", &C::_Id_Help)
                                     .Field("_PartDesc", &C::_PartDesc)
                                     .Field("_PartSQL", &C::_PartSQL)
                                     .Field("_DictPartLines", &C::_DictPartLines)
                                     .Field("_PartIndexName", &C::_PartIndexName)
                                     .Property("PartLgName", &C::PartLgName, &C::SetPartLgName)
                                     .Property("PartTableName", &C::PartTableName, &C::SetPartTableName)
                                     .Property("Id_Help", &C::Id_Help, &C::SetId_Help)
                                     .Property("PartDesc", &C::PartDesc, &C::SetPartDesc)
                                     .Property("PartSQL", &C::PartSQL, &C::SetPartSQL)
                                     .Property("PartIndexName", &C::PartIndexName, &C::SetPartIndexName));
    return info;
}

void TBvDictPartition::SetPartLgName(const QString& value)
{
    _PartLgName->SetValue(value);
    // The Id follows the name, so renaming a partition also changes the identity it is stored and
    // found under.
    SetId(UpperCase(value));
}

int TBvDictPartition::AddDictPartLine(TBvDictPartLine* item)
{
    return _DictPartLines->Add(item);
}

void TBvDictPartition::InserTBvDictPartLine(int index, TBvDictPartLine* item)
{
    _DictPartLines->Insert(index, item);
}

void TBvDictPartition::DeleteDictPartLine(int index)
{
    _DictPartLines->Delete(index);
}

int TBvDictPartition::RemoveDictPartLine(TBvDictPartLine* item)
{
    return _DictPartLines->Remove(item);
}

int TBvDictPartition::IndexOfDictPartLine(TBvDictPartLine* item) const
{
    return _DictPartLines->IndexOf(item);
}

void TBvDictPartition::ClearDictPartLines()
{
    _DictPartLines->Clear();
}

TBvDictPartLine* TBvDictPartition::GeTBvDictPartLines(int index) const
{
    return typedPart<TBvDictPartLine>(_DictPartLines, index);
}

void TBvDictPartition::SeTBvDictPartLines(int index, TBvDictPartLine* item)
{
    _DictPartLines->SetItems(index, item);
}

// Returns before any lookup when no table name is set. The reference it hands out has to be given
// back, which CalcIdHelp does by putting it in a smart pointer.
TBvDictTable* TBvDictPartition::OwnerTable() const
{
    if (PartTableName().isEmpty())
        return nullptr;
    return TBvDictTable::GetTableByName(PartTableName(), Connector());
}

void TBvDictPartition::CalcIdHelp(int partitionNum)
{
    if (SkipDictChecks)
        return;
    TPersaObjectPtr<TBvDictTable> table(OwnerTable());
    if (!table)
        return;
    const int tableHelp = table->Id_help();
    // A table help number of 1200 and partition number 3 give 999301203. A table without a help
    // number resets the partition's number to 0 instead of leaving an old one behind.
    SetId_Help(tableHelp != 0 ? tableHelp + partitionNum + 999300000 : 0);
}
