#pragma once

// How the tables of the external dictionary lie in an Oracle database. A
// rule, named after the database alias or company it applies to, places
// groups of tables and partition lines in table spaces and names the table
// spaces of indexes and large objects; a partition splits one table or one
// index by its lines. From these come the table spaces of a group and the
// partition clause of a CREATE TABLE or CREATE INDEX statement.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaContainer.h"

class TBvDictTable;
class TStrings;

// Membership in a list of names each followed by ";" (GroupNames,
// PartitionNames): a whole name, compared with its case; a last name
// without ";" is no member.
bool BvNameListHas(const QString& list, const QString& name);
// The list without the entries of that name; the rest as it was.
QString BvNameListWithout(const QString& list, const QString& name);

class TBvDictTableSpace : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictTableSpace(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictTableSpace* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                       TPersaConnector* connector = nullptr,
                                       TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _Name = nullptr;
    TPersaString* _GroupNames = nullptr;
    TPersaString* _PartitionNames = nullptr;
    TPersaBoolean* _NoLogging = nullptr;

    QString Name() const { return _Name->GetValue(); }
    void SetName(const QString& value) { _Name->SetValue(value); }
    QString GroupNames() const { return _GroupNames->GetValue(); }
    void SetGroupNames(const QString& value) { _GroupNames->SetValue(value); }
    QString PartitionNames() const { return _PartitionNames->GetValue(); }
    void SetPartitionNames(const QString& value) { _PartitionNames->SetValue(value); }
    bool NoLogging() const { return _NoLogging->GetValue(); }
    void SetNoLogging(bool value) { _NoLogging->SetValue(value); }

    bool HasGroup(const QString& groupName) const { return BvNameListHas(GroupNames(), groupName); }
    bool HasPartition(const QString& partitionId) const { return BvNameListHas(PartitionNames(), partitionId); }

    QString GetCaption() const override { return Id(); }

protected:
    // The groups of this table space leave every other table space of the
    // owning rule: a group lies in the table space stored last.
    void BeforeStore() override;
};

class TBvDictDbRule : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictDbRule(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _Description = nullptr;
    TPersaString* _IndexesTableSpace = nullptr;
    TPersaString* _LobsTableSpace = nullptr;
    TPersaBoolean* _IndexesNoLogging = nullptr;
    TPersaBoolean* _Parallelism = nullptr;
    TPersaBoolean* _Partitioning = nullptr;
    TPersaParts* _DictTableSpaces = nullptr;

    QString Description() const { return _Description->GetValue(); }
    void SetDescription(const QString& value) { _Description->SetValue(value); }
    QString IndexesTableSpace() const { return _IndexesTableSpace->GetValue(); }
    void SetIndexesTableSpace(const QString& value) { _IndexesTableSpace->SetValue(value); }
    QString LobsTableSpace() const { return _LobsTableSpace->GetValue(); }
    void SetLobsTableSpace(const QString& value) { _LobsTableSpace->SetValue(value); }
    bool IndexesNoLogging() const { return _IndexesNoLogging->GetValue(); }
    void SetIndexesNoLogging(bool value) { _IndexesNoLogging->SetValue(value); }
    bool Parallelism() const { return _Parallelism->GetValue(); }
    void SetParallelism(bool value) { _Parallelism->SetValue(value); }
    bool Partitioning() const { return _Partitioning->GetValue(); }
    void SetPartitioning(bool value) { _Partitioning->SetValue(value); }

    // Add, Insert and Set take over the caller's reference.
    int AddDictTableSpace(TBvDictTableSpace* item);
    void InserTBvDictTableSpace(int index, TBvDictTableSpace* item);
    void DeleteDictTableSpace(int index);
    int RemoveDictTableSpace(TBvDictTableSpace* item);
    int IndexOfDictTableSpace(TBvDictTableSpace* item) const;
    void ClearDictTableSpaces();
    TBvDictTableSpace* GeTBvDictTableSpaces(int index) const;
    void SeTBvDictTableSpaces(int index, TBvDictTableSpace* item);
    int DictTableSpaceCount() const { return _DictTableSpaces->Count(); }

    // The first table space of that name (ASCII case ignored), nullptr when none.
    TBvDictTableSpace* GetTableSpaceByName(const QString& tableSpaceName) const;
    // The rule's index and LOB table spaces (the indexes take the group's
    // table space when the rule names none) and the table space of the
    // first table space holding the group; empty and false when none does.
    void GetTableSpacesForGroup(const QString& groupName, QString& tableSpaceForTable, QString& tableSpaceForIndexes,
                                QString& tableSpaceForLobs, bool& noLoggingTable, bool& noLoggingIndex) const;
    // The first table space holding the partition line; empty and false
    // when none does.
    void GetTableSpacesForPartition(const QString& partitionId, QString& tableSpaceForTable,
                                    bool& nologgingPartition) const;
    // The partition clause of the table (with an empty index name, of every
    // partition of the table) or of its index; empty without a partition.
    // More than one partition object raises EBvPersaError naming them.
    QString GetSQLPartitionForTable(const QString& tableName, const QString& indexName) const;
    // One TABLESPACE_GROUPS_MAPPING line per table space.
    QString GetMapping() const;

    // An empty first entry, then the Id of every rule of the connector with
    // the rule attached (one reference each, given back by
    // ReleaseBvObjectList). The default entry: the rule named by the alias,
    // else the one named by the company, else the first whose Id holds the
    // company's name; -1 when none.
    static void AssignDbRuleList(TPersaConnector* connector, TStrings* stringList, const QString& alias,
                                 const QString& societa, int& defaultSelection);

    QString GetCaption() const override;
};

class TBvDictPartLine : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictPartLine(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _PartitionId = nullptr;
    TPersaString* _SQLCond = nullptr;

    QString PartitionId() const { return _PartitionId->GetValue(); }
    void SetPartitionId(const QString& value) { _PartitionId->SetValue(value); }
    QString SQLCond() const { return _SQLCond->GetValue(); }
    // Required (CAMPO_OBBLIGATORIO); kept as written.
    void SetSQLCond(const QString& value);

    QString GetCaption() const override { return PartitionId(); }
};

class TBvDictPartition : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictPartition(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _PartLgName = nullptr;
    TPersaString* _PartTableName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _PartDesc = nullptr;
    TPersaString* _PartSQL = nullptr;
    TPersaParts* _DictPartLines = nullptr;
    TPersaString* _PartIndexName = nullptr;

    QString PartLgName() const { return _PartLgName->GetValue(); }
    // Stored as given; the Id becomes its upper-case form.
    void SetPartLgName(const QString& value);
    QString PartTableName() const { return _PartTableName->GetValue(); }
    void SetPartTableName(const QString& value) { _PartTableName->SetValue(value); }
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString PartDesc() const { return _PartDesc->GetValue(); }
    void SetPartDesc(const QString& value) { _PartDesc->SetValue(value); }
    // The clause that opens the partition list, as the user wrote it.
    QString PartSQL() const { return _PartSQL->GetValue(); }
    void SetPartSQL(const QString& value) { _PartSQL->SetValue(value); }
    QString PartIndexName() const { return _PartIndexName->GetValue(); }
    void SetPartIndexName(const QString& value) { _PartIndexName->SetValue(value); }

    // Add, Insert and Set take over the caller's reference.
    int AddDictPartLine(TBvDictPartLine* item);
    void InserTBvDictPartLine(int index, TBvDictPartLine* item);
    void DeleteDictPartLine(int index);
    int RemoveDictPartLine(TBvDictPartLine* item);
    int IndexOfDictPartLine(TBvDictPartLine* item) const;
    void ClearDictPartLines();
    TBvDictPartLine* GeTBvDictPartLines(int index) const;
    void SeTBvDictPartLines(int index, TBvDictPartLine* item);
    int DictPartLineCount() const { return _DictPartLines->Count(); }

    // The table named PartTableName on the partition's connector (the
    // caller owns the reference); nullptr when there is none.
    TBvDictTable* OwnerTable() const;
    // The owner table's help number + the partition's number + 999300000,
    // 0 when the table has none; nothing without a table or while the
    // dictionary checks are off.
    void CalcIdHelp(int partitionNum);

    QString GetCaption() const override { return PartLgName(); }
};
