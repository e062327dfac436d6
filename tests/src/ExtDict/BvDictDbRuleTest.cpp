/*
 * Tests the database rules, which assign table groups and partitions to table spaces, and the
 * partition objects that supply SQL clauses. The fixture builds rules, table spaces and partitions
 * on one connector; a rule owns its table spaces, while partitions are stored on their own and
 * found through the table and index they name. The tests go from the semicolon lists behind the
 * assignments, through the lookups a rule answers from them, to the partition clause that joins
 * both sides. The last ones cover choosing a default rule, help numbers and a refused rename.
 */
#include "ExtDictTestSupport.h"

#include "BvDictDbRule.h"
#include "BvDictModule.h"
#include "StringList.h"

namespace {

using namespace DictGlobal;

class ExtDictRules : public ExtDictTest
{
protected:
    template <class T>
    TPersaObjectPtr<T> create()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(connector.get()));
    }
    // A table space added to the rule (the rule owns it).
    TBvDictTableSpace* addSpace(TBvDictDbRule* rule, const QString& name, const QString& groups,
                                const QString& partitions = QString(), bool noLogging = false)
    {
        auto space = create<TBvDictTableSpace>();
        space->SetName(name);
        space->SetGroupNames(groups);
        space->SetPartitionNames(partitions);
        space->SetNoLogging(noLogging);
        // The pointer is taken before release() gives the table space to the rule; it stays usable
        // only as long as the rule keeps the object.
        TBvDictTableSpace* result = space.get();
        rule->AddDictTableSpace(space.release());
        return result;
    }
    TPersaObjectPtr<TBvDictDbRule> storedRule(const QString& id, const QString& description = QString())
    {
        auto rule = create<TBvDictDbRule>();
        rule->SetId(id);
        rule->SetDescription(description);
        rule->Store(TPersaConflictAction::caFail);
        return rule;
    }
    // A stored partition of the table (or its index) with lines of
    // "id=condition" items.
    void storedPartition(const QString& name, const QString& table, const QString& index, const QString& clause,
                         const QStringList& lines)
    {
        auto partition = create<TBvDictPartition>();
        partition->SetPartLgName(name);
        partition->SetPartTableName(table);
        // An empty index name marks a partition of the table itself; otherwise the partition
        // belongs to that index of the table.
        partition->SetPartIndexName(index);
        partition->SetPartDesc(QStringLiteral("Partition ") + name);
        partition->SetPartSQL(clause);
        for (const QString& item : lines) {
            auto line = create<TBvDictPartLine>();
            // Only the first equals sign divides the item: "P01=VALUES ('A')" gives the id P01 and
            // the condition VALUES ('A'), and any later equals sign stays in the condition. An
            // item without a condition would be refused by SetSQLCond.
            line->SetPartitionId(item.section(QLatin1Char('='), 0, 0));
            line->SetSQLCond(item.section(QLatin1Char('='), 1));
            partition->AddDictPartLine(line.release());
        }
        partition->Store(TPersaConflictAction::caFail);
    }
};

// These are free functions on strings, so the test needs no fixture and no store.
TEST(ExtDictNameLists, MembershipAndRemovalTakeWholeNames)
{
    struct Case
    {
        const char* List;
        const char* Name;
        bool Member;
        const char* Without;
    };
    // A name counts only with its closing semicolon, which is why SALES is no member of
    // "ANAG;SALES". Matching takes the whole name and respects case, removal takes out every
    // occurrence, and an empty name is never a member, even between two semicolons.
    const Case cases[] = {
        {"ANAG;SALES;", "ANAG", true, "SALES;"},
        {"ANAG;SALES;", "SALES", true, "ANAG;"},
        {"ANAG;SALES;", "SAL", false, "ANAG;SALES;"},
        {"ANAG;SALES", "SALES", false, "ANAG;SALES"},
        {"XANAG;ANAG;", "ANAG", true, "XANAG;"},
        {"ANAG;XANAG;ANAG;", "ANAG", true, "XANAG;"},
        {"anag;", "ANAG", false, "anag;"},
        {"", "ANAG", false, ""},
        {"ANAG;;", "", false, "ANAG;;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.List) + " / " + c.Name);
        EXPECT_EQ(BvNameListHas(QLatin1String(c.List), QLatin1String(c.Name)), c.Member);
        EXPECT_EQ(BvNameListWithout(QLatin1String(c.List), QLatin1String(c.Name)), QLatin1String(c.Without));
    }
    // No limit on the number of names.
    QString many;
    for (int i = 1; i <= 300; ++i)
        many += QStringLiteral("G%1;").arg(i);
    // G300 is the last of the names, so a search that stopped early would miss it.
    EXPECT_TRUE(BvNameListHas(many, QStringLiteral("G300")));
    EXPECT_FALSE(BvNameListHas(BvNameListWithout(many, QStringLiteral("G300")), QStringLiteral("G300")));
}

// Within one rule a group belongs to one table space. Storing a table space settles this: the
// groups it lists are removed from the other table spaces of the rule, and its own list stays as
// it is.
TEST_F(ExtDictRules, AStoredTableSpaceTakesItsGroupsFromTheOthers)
{
    auto rule = storedRule(QStringLiteral("PROD"));
    QString many;
    for (int i = 1; i <= 300; ++i)
        many += QStringLiteral("G%1;").arg(i);
    TBvDictTableSpace* first = addSpace(rule.get(), QStringLiteral("TS1"), QStringLiteral("ANAG;SALES;") + many);
    // XANAG must survive the removal of ANAG although it ends in the same letters, and STOCK must
    // survive without a closing semicolon.
    TBvDictTableSpace* second = addSpace(rule.get(), QStringLiteral("TS2"), QStringLiteral("XANAG;ANAG;STOCK"));
    TBvDictTableSpace* third = addSpace(rule.get(), QStringLiteral("TS3"), QStringLiteral("ANAG;") + many);
    third->Store(TPersaConflictAction::caFail);
    // TS1 loses ANAG and all 300 generated groups, since TS3 lists them too; only SALES is left.
    EXPECT_EQ(first->GroupNames(), QStringLiteral("SALES;"));
    EXPECT_EQ(second->GroupNames(), QStringLiteral("XANAG;STOCK"));
    EXPECT_EQ(third->GroupNames(), QStringLiteral("ANAG;") + many);

    // A table space of no rule has nothing to give up; kept by no rule, it
    // is not stored either, and the store says so.
    auto loose = create<TBvDictTableSpace>();
    loose->SetGroupNames(QStringLiteral("ANAG;"));
    EXPECT_THROW(loose->Store(TPersaConflictAction::caFail), EPersaError);
    EXPECT_EQ(loose->GroupNames(), QStringLiteral("ANAG;"));
}

// The table spaces here are added but not stored one by one, so SALES and P01 can stand in two
// lists at once. The lookups must then take the first table space in the order of adding.
TEST_F(ExtDictRules, TableSpacesOfGroupsAndPartitions)
{
    auto rule = create<TBvDictDbRule>();
    rule->SetId(QStringLiteral("PROD"));
    rule->SetDescription(QStringLiteral("Production"));
    rule->SetLobsTableSpace(QStringLiteral("TS_LOB"));
    addSpace(rule.get(), QStringLiteral("TS_DATA"), QStringLiteral("ANAG;SALES;"), QStringLiteral("P01;"), true);
    addSpace(rule.get(), QStringLiteral("TS_MORE"), QStringLiteral("SALES;STOCK;"), QStringLiteral("P02;P01;"));
    EXPECT_EQ(rule->Caption(), QStringLiteral("PROD: Production"));
    // The search by name ignores case but wants the whole name: "ts_more" finds TS_MORE, while
    // "TS" finds nothing.
    EXPECT_EQ(rule->GetTableSpaceByName(QStringLiteral("ts_more")), rule->GeTBvDictTableSpaces(1));
    EXPECT_EQ(rule->GetTableSpaceByName(QStringLiteral("TS")), nullptr);

    struct GroupCase
    {
        const char* Indexes;
        bool IndexesNoLogging;
        const char* Group;
        const char* Table;
        const char* IndexSpace;
        bool NoLoggingTable;
        bool NoLoggingIndex;
    };
    // Without a table space for indexes, these follow the table in both name and logging. With
    // one, they take its name and the rule's own flag, whatever the group: for NONE the table gets
    // no space, yet its indexes still go to TS_IDX. SALES is in both lists and gets TS_DATA, the
    // first.
    const GroupCase cases[] = {
        {"", false, "ANAG", "TS_DATA", "TS_DATA", true, true},
        {"", false, "STOCK", "TS_MORE", "TS_MORE", false, false},
        {"", false, "SALES", "TS_DATA", "TS_DATA", true, true},
        {"TS_IDX", false, "ANAG", "TS_DATA", "TS_IDX", true, false},
        {"TS_IDX", true, "NONE", "", "TS_IDX", false, true},
        {"", false, "NONE", "", "", false, false},
    };
    for (const GroupCase& c : cases) {
        SCOPED_TRACE(std::string(c.Group) + " indexes " + c.Indexes);
        rule->SetIndexesTableSpace(QLatin1String(c.Indexes));
        rule->SetIndexesNoLogging(c.IndexesNoLogging);
        // The results start from wrong values, "old" and the opposite of each expected flag, so an
        // output that the method leaves unwritten fails the comparison.
        QString table = QStringLiteral("old"), indexes = QStringLiteral("old"), lobs = QStringLiteral("old");
        bool noLoggingTable = !c.NoLoggingTable, noLoggingIndex = !c.NoLoggingIndex;
        rule->GetTableSpacesForGroup(QLatin1String(c.Group), table, indexes, lobs, noLoggingTable, noLoggingIndex);
        EXPECT_EQ(table, QLatin1String(c.Table));
        EXPECT_EQ(indexes, QLatin1String(c.IndexSpace));
        // The table space for LOBs comes from the rule alone, so it is the same for each group,
        // even one that no table space lists.
        EXPECT_EQ(lobs, QStringLiteral("TS_LOB"));
        EXPECT_EQ(noLoggingTable, c.NoLoggingTable);
        EXPECT_EQ(noLoggingIndex, c.NoLoggingIndex);
    }

    struct PartitionCase
    {
        const char* Id;
        const char* Space;
        bool NoLogging;
    };
    // P01 is in both lists and goes to the first, TS_DATA. P03 is in neither, so the name must be
    // emptied and the flag cleared rather than left alone.
    for (const PartitionCase& c : {PartitionCase{"P01", "TS_DATA", true}, {"P02", "TS_MORE", false}, {"P03", "", false}}) {
        QString space = QStringLiteral("old");
        bool noLogging = !c.NoLogging;
        rule->GetTableSpacesForPartition(QLatin1String(c.Id), space, noLogging);
        EXPECT_EQ(space, QLatin1String(c.Space)) << c.Id;
        EXPECT_EQ(noLogging, c.NoLogging) << c.Id;
    }
    // The mapping shows the group lists as they stand, so SALES appears under both table spaces.
    // Lines are separated by a line break, with none after the last.
    EXPECT_EQ(rule->GetMapping(),
              QStringLiteral("Il Tablespace \"TS_DATA\" contiene i gruppi \"ANAG;SALES;\"\r\n"
                             "Il Tablespace \"TS_MORE\" contiene i gruppi \"SALES;STOCK;\""));
}

TEST_F(ExtDictRules, ThePartitionClauseOfATableOrIndex)
{
    auto rule = storedRule(QStringLiteral("PROD"));
    // Only P01 has a table space in this rule, so in the clauses below P02 comes out without a
    // TABLESPACE part.
    addSpace(rule.get(), QStringLiteral("TS01"), QString(), QStringLiteral("P01;"));
    storedPartition(QStringLiteral("P_ORDERS"), QStringLiteral("ORDERS"), QString(),
                    QStringLiteral("PARTITION BY LIST (CDCMPANY)"),
                    {QStringLiteral("P01=VALUES ('A')"), QStringLiteral("P02=VALUES ('B')")});
    storedPartition(QStringLiteral("P_ORDERS_IX"), QStringLiteral("CUSTOMERS"), QStringLiteral("IX_CUSTOMERS"),
                    QStringLiteral("LOCAL"), {QStringLiteral("P01=TABLESPACE_FREE")});
    storedPartition(QStringLiteral("P_EMPTY"), QStringLiteral("EMPTY"), QString(), QStringLiteral("BY X"), {});

    // The table is stored as ORDERS and asked for as "orders": names match without regard to case.
    // The lines follow in the order they were added, with a comma after each except the last.
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("orders"), QString()),
              QStringLiteral("PARTITION BY LIST (CDCMPANY)\r\n"
                             "(PARTITION P01 VALUES ('A') TABLESPACE TS01,\r\n"
                             " PARTITION P02 VALUES ('B')\r\n"
                             ")\r\n"
                             "ENABLE ROW MOVEMENT"));
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("CUSTOMERS"), QStringLiteral("ix_customers")),
              QStringLiteral("LOCAL\r\n(PARTITION P01 TABLESPACE_FREE TABLESPACE TS01\r\n)\r\nENABLE ROW MOVEMENT"));
    // The table alone is not enough: a partition of IX_CUSTOMERS must not answer for another index
    // of CUSTOMERS.
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("CUSTOMERS"), QStringLiteral("IX_OTHER")), QString());
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("NOTHING"), QString()), QString());
    // The partition of EMPTY has a clause but no lines, and a clause without partitions is not
    // given out, so the result is empty.
    EXPECT_EQ(rule->GetSQLPartitionForTable(QStringLiteral("EMPTY"), QString()), QString());

    // A second partition object of one table or index has no sound clause.
    storedPartition(QStringLiteral("P_ORDERS_2"), QStringLiteral("ORDERS"), QString(), QStringLiteral("BY Y"),
                    {QStringLiteral("P09=VALUES ('Z')")});
    ExpectRaises<EBvPersaError>([&] { rule->GetSQLPartitionForTable(QStringLiteral("ORDERS"), QString()); },
                                QStringLiteral("La tabella ORDERS ha più di una partizione: P_ORDERS e P_ORDERS_2."));
    // The table name is in lower case here, so the duplicate is found only if the comparison of
    // stored partitions ignores case as well.
    storedPartition(QStringLiteral("P_ORDERS_IX2"), QStringLiteral("customers"), QStringLiteral("IX_CUSTOMERS"),
                    QStringLiteral("LOCAL"), {QStringLiteral("P01=X")});
    ExpectRaises<EBvPersaError>(
        [&] { rule->GetSQLPartitionForTable(QStringLiteral("CUSTOMERS"), QStringLiteral("IX_CUSTOMERS")); },
        QStringLiteral("L'indice IX_CUSTOMERS della tabella CUSTOMERS ha più di una partizione: P_ORDERS_IX e "
                       "P_ORDERS_IX2."));
}

// The list begins with an empty entry for no rule, so A, PROD, PROD_SAL and SAL stand at 1 to 4,
// and -1 means no default.
TEST_F(ExtDictRules, AssignDbRuleListListsEveryRuleAndPicksTheDefault)
{
    for (const char* id : {"A", "PROD", "PROD_SAL", "SAL"})
        storedRule(QLatin1String(id));
    reopenStore();
    struct Case
    {
        const char* Alias;
        const char* Societa;
        int Default;
    };
    // An exact match comes first, and the alias goes before the other name: SAL with PROD gives 4,
    // not 2. Failing that, the second name may be just a part of an Id, and the first hit counts:
    // SA picks PROD_SAL at 3, ahead of SAL at 4. Empty names match nothing.
    const Case cases[] = {
        {"PROD", "SAL", 2}, {"prod", "", 2},  {"SAL", "PROD", 4}, {"", "SAL", 4},
        {"X", "PROD_", 3},  {"X", "SA", 3},   {"", "", -1},       {"B", "B", -1},
    };
    // One list serves all the cases, so the count of 5 also shows that each call replaces the
    // earlier entries instead of adding to them.
    TStringList list;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Alias) + " / " + c.Societa);
        // The start value is neither a position nor the -1 for no default, so a selection left
        // unwritten is noticed.
        int selection = -2;
        TBvDictDbRule::AssignDbRuleList(connector.get(), &list, QLatin1String(c.Alias), QLatin1String(c.Societa),
                                        selection);
        EXPECT_EQ(selection, c.Default);
        ASSERT_EQ(list.Count(), 5);
        EXPECT_EQ(list.Text(), QStringLiteral("\r\nA\r\nPROD\r\nPROD_SAL\r\nSAL\r\n"));
        EXPECT_EQ(list.Objects(0), nullptr);
        auto* prod = dynamic_cast<TBvDictDbRule*>(list.Objects(2));
        ASSERT_TRUE(prod);
        EXPECT_EQ(prod->Id(), QStringLiteral("PROD"));
    }
    // The last call leaves rule objects attached to the list, so they are released here before the
    // list goes out of scope.
    ReleaseBvObjectList(&list);
}

TEST_F(ExtDictRules, PartitionsAndTheirLines)
{
    auto partition = create<TBvDictPartition>();
    partition->SetPartLgName(QStringLiteral("p_orders"));
    EXPECT_EQ(partition->PartLgName(), QStringLiteral("p_orders"));
    EXPECT_EQ(partition->Id(), QStringLiteral("P_ORDERS"));
    EXPECT_EQ(partition->Caption(), QStringLiteral("p_orders"));

    auto line = create<TBvDictPartLine>();
    line->SetPartitionId(QStringLiteral("P01"));
    line->SetSQLCond(QStringLiteral("VALUES ('A')"));
    // The condition is mandatory: an empty one raises, and the line keeps the condition it had.
    ExpectRaises<EBvPersaError>([&] { line->SetSQLCond(QString()); }, CAMPO_OBBLIGATORIO());
    EXPECT_EQ(line->SQLCond(), QStringLiteral("VALUES ('A')"));
    EXPECT_EQ(line->Caption(), QStringLiteral("P01"));

    // Help numbers from the owner table's.
    auto orders = newTable(QStringLiteral("ORDERS"));
    orders->SetId_help(1010000);
    orders->Store(TPersaConflictAction::caFail);
    // BARE is given no help number, unlike ORDERS, and is stored with the checks off. The flag is
    // global and also stops CalcIdHelp, so it has to be cleared again before the calculations
    // below.
    SkipDictChecks = true;
    newTable(QStringLiteral("BARE"))->Store(TPersaConflictAction::caFail);
    SkipDictChecks = false;
    partition->SetPartTableName(QStringLiteral("orders"));
    // The result goes into an owning pointer, so the reference obtained from OwnerTable is given
    // back when the test ends.
    TPersaObjectPtr<TBvDictTable> owner(partition->OwnerTable());
    EXPECT_EQ(owner.get(), orders.get());
    partition->CalcIdHelp(2);
    // The number is the table's help number plus the position plus a fixed base: 1010000 + 2 +
    // 999300000 = 1000310002.
    EXPECT_EQ(partition->Id_Help(), 1010000 + 2 + 999300000);
    SkipDictChecks = true;
    // While the checks are off the call changes nothing: the number still has the 2 from before,
    // not the 3.
    partition->CalcIdHelp(3);
    EXPECT_EQ(partition->Id_Help(), 1010000 + 2 + 999300000);
    SkipDictChecks = false;
    partition->SetPartTableName(QStringLiteral("MISSING"));
    EXPECT_EQ(partition->OwnerTable(), nullptr);
    // With no owner table there is nothing to calculate from, and the earlier number is kept.
    partition->CalcIdHelp(4);
    EXPECT_EQ(partition->Id_Help(), 1010000 + 2 + 999300000);
    partition->SetPartTableName(QStringLiteral("BARE"));
    partition->CalcIdHelp(5);
    // An owner without a help number is a different case from a missing owner: the partition's
    // number is reset to 0, and the 5 is not used.
    EXPECT_EQ(partition->Id_Help(), 0);
}

TEST_F(ExtDictRules, APartitionRenamedOntoAnotherIsRefused)
{
    storedPartition(QStringLiteral("P_ONE"), QStringLiteral("ORDERS"), QString(), QStringLiteral("BY X"),
                    {QStringLiteral("P01=VALUES (1)")});
    storedPartition(QStringLiteral("P_TWO"), QStringLiteral("ORDERS"), QString(), QStringLiteral("BY X"),
                    {QStringLiteral("P01=VALUES (1)")});
    // Reopening makes the rename start from a partition read back from the store, not from the
    // object that was just built.
    reopenStore();
    const QString file = root + QStringLiteral("PARTITIONS/TDictPartition.P_ONE.1.xml");
    const QByteArray before = bytesOf(file);
    TPersaObjectPtr<TBvPersaObject> two(TBvPersaObject::Retrieve(TBvDictPartition::ClassInfo(), QStringLiteral("P_TWO"),
                                                                 false, false, connector.get()));
    ASSERT_TRUE(two);
    // The new name gives the Id P_ONE, which the other stored partition already has; storing must
    // raise and leave that partition's file byte for byte the same.
    static_cast<TBvDictPartition*>(two.get())->SetPartLgName(QStringLiteral("p_one"));
    EXPECT_THROW(two->Store(TPersaConflictAction::caFail), EBvPersaError);
    EXPECT_EQ(bytesOf(file), before);
}

} // namespace
