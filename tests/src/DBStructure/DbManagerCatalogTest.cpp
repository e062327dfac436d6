/*
 * Checks what the manager reads from the database catalog and what it changes there: the schema
 * snapshot behind table verification, the linked metadata datasets, and the creation and dropping
 * of keys and triggers. Tables come either from definitions put in the manager's Tables map or
 * from plain SQL. The results are then compared with the log, the script lines and Firebird's own
 * system tables. An ordinary statement adds three lines to the script, so line counts show how
 * many statements were written. The calls that clear results, snapshot or statement counters set
 * the point from which later counts start.
 */
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"

namespace {

using F = TTestTable::Field;

// Gives a small definition with an integer key and one text column. The index name includes the
// table's name, as in PK_T3, because Firebird wants index names unique in the whole database and
// twelve such tables are created together.
TTestTable simple(const QString& name)
{
    TTestTable t;
    t.Fields = {F{"ID", TFieldType::ftInteger, 0, true}, F{"CODE", TFieldType::ftString, 10}};
    t.Indexes = {{QStringLiteral("PK_") + name, "ID", {TIndexOption::ixPrimary, TIndexOption::ixUnique}}};
    return t;
}

} // namespace

using DbManagerCatalog = DbManagerFixture;

// Verifying many tables reads the catalog once, whatever their number.
TEST_F(DbManagerCatalog, TablesAreServedFromOneSnapshot)
{
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        names << name;
        // The manager takes the definition from this map, so the entry must be there before the
        // table is created or verified.
        FManager->Tables[name] = simple(name);
        FManager->CreateOrUpdateTable(TUpgradeMode::umAlterTable, name, name, QString(), false, false, false, true, {});
    }
    ASSERT_EQ(FManager->Errors(), 0) << Log().toStdString();
    FManager->ClearResults();
    // The snapshot is dropped after the setup, so the loop below has to load it again and the
    // counter shows the full cost of that load.
    FManager->InvalidateSchema();
    FManager->SQLMetaData->ResetStatementCounts();
    for (const QString& name : names)
        FManager->VerifyTableStructure(name, name, false, false, false);
    EXPECT_EQ(Log(), QString());
    // Four statements serve all twelve tables. Four for each table would have made 48.
    EXPECT_EQ(FManager->SQLMetaData->StatementCount(TFDStatementKind::skCatalog), 4);
    // A changed table is read again when it is asked for; the others are not.
    FManager->Tables[QStringLiteral("T3")].Fields.append(F{"EXTRA", TFieldType::ftInteger});
    // The new field is in the definition but not yet in the database; this call alters the table,
    // which makes its part of the snapshot stale.
    FManager->CreateOrUpdateTable(TUpgradeMode::umAlterTable, "T3", "T3", QString(), false, false, false, true, {});
    // The counter is reset after the change, so that statements issued by the change itself are
    // not counted.
    FManager->SQLMetaData->ResetStatementCounts();
    FManager->VerifyTableStructure("T4", "T4", false, false, false);
    // Zero shows that altering T3 did not discard the whole snapshot.
    EXPECT_EQ(FManager->SQLMetaData->StatementCount(TFDStatementKind::skCatalog), 0);
    FManager->VerifyTableStructure("T3", "T3", false, false, false);
    // Reading one table again costs the same four statements as the load of all twelve.
    EXPECT_EQ(FManager->SQLMetaData->StatementCount(TFDStatementKind::skCatalog), 4);
    EXPECT_EQ(Log(), QString());
}

TEST_F(DbManagerCatalog, AMissingTableIsReportedByName)
{
    // The definition exists but the table was never created, so it is the lookup in the database
    // that fails.
    FManager->Tables[QStringLiteral("GHOST")] = simple(QStringLiteral("GHOST"));
    const QString log = VerifyLog(QStringLiteral("GHOST"));
    EXPECT_EQ(FManager->Errors(), 1);
    EXPECT_TRUE(log.contains(Format(DCVDbManagerFireDACMessages::VERIFICA_TABELLA_FALLITA(), {QStringLiteral("GHOST")})))
        << log.toStdString();
}

TEST_F(DbManagerCatalog, ScrollingTheTableListOpensItsDetails)
{
    // A1 has two columns and B1 has one, so the record count of the field dataset tells which
    // table it shows.
    Exec(QStringLiteral("CREATE TABLE A1 (ID INTEGER NOT NULL PRIMARY KEY, X VARCHAR(5))"));
    Exec(QStringLiteral("CREATE TABLE B1 (ID INTEGER)"));
    QList<TCallBackEvent> events;
    FManager->OnCallBackEvent = [&](TCallBackEvent e) { events << e; };
    FManager->ReopenMetadata();
    ASSERT_TRUE(FManager->tbTabelle->Active());
    EXPECT_TRUE(events.contains(TCallBackEvent::cbTabelleAfterOpen));
    // No detail dataset is opened by hand here: they have to follow the position in the table
    // list.
    EXPECT_TRUE(FManager->tbTabelle->Locate(QStringLiteral("TABLE_NAME"), Variant(QStringLiteral("A1")), {}));
    EXPECT_TRUE(FManager->tbCampiTabella->Active());
    EXPECT_EQ(FManager->tbCampiTabella->RecordCount(), 2);
    EXPECT_TRUE(events.contains(TCallBackEvent::cbCampiTabellaAfterOpen));
    EXPECT_TRUE(FManager->tbIndiciTabella->Active());
    EXPECT_TRUE(FManager->tbIndiciTabellaCampi->Active());
    // While scrolling is frozen the details stay where they were.
    FManager->SetTablesScrolling(true);
    FManager->tbTabelle->Locate(QStringLiteral("TABLE_NAME"), Variant(QStringLiteral("B1")), {});
    // A refresh for B1 would give 1; the 2 belongs to A1.
    EXPECT_EQ(FManager->tbCampiTabella->RecordCount(), 2);
    FManager->SetTablesScrolling(false);
}

TEST_F(DbManagerCatalog, RelationsAndTriggersAreDroppedAndCreatedWithTheirFailuresLogged)
{
    Exec(QStringLiteral("CREATE TABLE MASTER (ID INTEGER NOT NULL PRIMARY KEY)"));
    Exec(QStringLiteral("CREATE TABLE DETAIL (ID INTEGER NOT NULL PRIMARY KEY, MASTER_ID INTEGER)"));
    // The script counts below, 3, 3 and 6, all start from this empty list, which is not cleared in
    // between.
    FManager->ClearResults();
    // The first two flags choose the work: false, true only creates, and true, false only drops.
    // Here MASTER_ID in DETAIL will refer to ID in MASTER.
    FManager->DropCreateRelation(false, true, QStringLiteral("FK_DETAIL_MASTER"), QStringLiteral("MASTER"),
                                 QStringLiteral("DETAIL"), QStringLiteral("ID"), QStringLiteral("MASTER_ID"), QString(),
                                 QString(), true, true);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    // An error count of zero would also result if nothing had been executed, so the system table
    // is asked for the key itself.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'FK_DETAIL_MASTER'")),
              QStringLiteral("1"));
    // The pseudo-tables of the framework are never referenced.
    FManager->DropCreateRelation(false, true, QStringLiteral("FK_PO"), QStringLiteral("pzpo"), QStringLiteral("DETAIL"),
                                 QStringLiteral("ID"), QStringLiteral("MASTER_ID"), QString(), QString(), true, true);
    // These are still the three lines of FK_DETAIL_MASTER; the call with "pzpo" added none.
    EXPECT_EQ(FManager->SQLScript().Count(), 3);
    // A key the database lacks is not dropped: no statement, no failure.
    FManager->DropCreateRelation(true, false, QStringLiteral("FK_MISSING"), QStringLiteral("MASTER"),
                                 QStringLiteral("DETAIL"), QString(), QString(), QString(), QString(), true, true);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    EXPECT_EQ(FManager->SQLScript().Count(), 3);
    // One it holds is, once.
    FManager->DropCreateRelation(true, false, QStringLiteral("FK_DETAIL_MASTER"), QStringLiteral("MASTER"),
                                 QStringLiteral("DETAIL"), QString(), QString(), QString(), QString(), true, true);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    // Three lines for the creation and three for this drop make six.
    EXPECT_EQ(FManager->SQLScript().Count(), 6);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATION_CONSTRAINTS WHERE RDB$CONSTRAINT_NAME = 'FK_DETAIL_MASTER'")),
              QStringLiteral("0"));

    FManager->ClearResults();
    // The text starts after the heading, which the manager has to build from the trigger and table
    // names.
    const QString body = QStringLiteral("ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.MASTER_ID = 1; END");
    FManager->DropCreateTrigger(false, true, QStringLiteral("DETAIL"), QStringLiteral("DETAIL_BI"), body, true);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    Exec(QStringLiteral("INSERT INTO MASTER VALUES (1)"));
    // MASTER_ID is left out, so the 1 read back next can only come from the trigger.
    Exec(QStringLiteral("INSERT INTO DETAIL (ID) VALUES (5)"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT MASTER_ID FROM DETAIL")), QStringLiteral("1"));
    // Dropped once; the second drop finds it gone and writes nothing.
    FManager->DropCreateTrigger(true, false, QStringLiteral("DETAIL"), QStringLiteral("DETAIL_BI"), QString(), true);
    // The count is taken here and compared later, so the check does not depend on how many lines
    // the trigger statements take.
    const int lines = FManager->SQLScript().Count();
    FManager->DropCreateTrigger(true, false, QStringLiteral("DETAIL"), QStringLiteral("DETAIL_BI"), QString(), true);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    EXPECT_EQ(FManager->SQLScript().Count(), lines);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = 'DETAIL_BI'")),
              QStringLiteral("0"));
}

TEST_F(DbManagerCatalog, ConnectionParametersAreWrittenToTheAlias)
{
    TStringList params;
    params.Add(QStringLiteral("UseAlterTable=No"));
    params.Add(QStringLiteral("ActiveCompany=ACME"));
    FManager->UpdateDictionaryParams(QStringLiteral("TEST"), FDir.path() + u'/', QStringLiteral("FDconnections.ini"), params);
    // A new manager has to read the alias from the file, so the values cannot come from the memory
    // of the one that wrote them.
    auto m = NewManager(false);
    // alter starts as true, so a false after the call shows that the written "No" was read.
    bool xml = false, alter = true;
    QString company;
    m->InitDBParams(QStringLiteral("TEST"), xml, alter, company);
    EXPECT_FALSE(alter);
    EXPECT_EQ(company, QStringLiteral("ACME"));
}
