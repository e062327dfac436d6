/*
 * Drives the database manager against a live Firebird database to check how a table definition is
 * created, altered, rebuilt through a copy, and compared with the catalog. The definition from
 * customers() sits in the manager's Tables map; a test edits it through Dict(), applies it with
 * Create(), then reads the script, error count, log and rows. Most tests apply the definition
 * twice or verify it afterwards, so a leftover difference shows up as a statement or a log line.
 * The script list holds three entries for each statement, which explains the counts written as
 * multiples of 3 and the step of 3 in the rebuild test.
 */
#include "DbManagerSupport.h"

#include "DCVDbManagerFireDACMessages.h"

namespace {

using F = TTestTable::Field;
const TIndexOptions kPrimary{TIndexOption::ixPrimary, TIndexOption::ixUnique};

// A table with a column of every kind the dictionary uses.
TTestTable customers()
{
    TTestTable t;
    // Tests below address these by position: 1 is CODE, 2 NAME, 4 STAMP, 5 AMOUNT and 9 COUNTER.
    // Inserting a field in the middle shifts what they change.
    t.Fields = {
        F{"ID", TFieldType::ftInteger, 0, true},
        F{"CODE", TFieldType::ftString, 20, true, "X"},
        F{"NAME", TFieldType::ftString, 60},
        F{"BORN", TFieldType::ftDate},
        F{"STAMP", TFieldType::ftDateTime},
        F{"AMOUNT", TFieldType::ftCurrency, 0, false, "0"},
        F{"RATE", TFieldType::ftFloat},
        F{"ACTIVE", TFieldType::ftBoolean, 0, false, "1"},
        F{"NOTE", TFieldType::ftMemo},
        F{"COUNTER", TFieldType::ftLargeint},
    };
    // One index of each sort: primary, unique, compound and descending. Position 2, on NAME and
    // BORN, is the one that tests edit.
    t.Indexes = {
        {"PK_CUSTOMERS", "ID", kPrimary},
        {"UX_CUSTOMERS_CODE", "CODE", {TIndexOption::ixUnique}},
        {"IX_CUSTOMERS_NAME", "NAME;BORN", {}},
        {"IX_CUSTOMERS_STAMP", "STAMP", {TIndexOption::ixDescending}},
    };
    return t;
}

} // namespace

class DbManagerTable : public DbManagerFixture
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, as the next line already uses FManager.
        DbManagerFixture::SetUp();
        FManager->Tables[QStringLiteral("CUSTOMERS")] = customers();
    }
    void Create(TUpgradeMode mode = TUpgradeMode::umAlterTable, bool execute = true)
    {
        // Results are cleared so that Script(), Log() and Errors() speak of this run alone. The
        // schema is invalidated because tests change the catalog with direct SQL between runs.
        FManager->ClearResults();
        FManager->InvalidateSchema();
        FManager->CreateOrUpdateTable(mode, QStringLiteral("CUSTOMERS"), QStringLiteral("CUSTOMERS"), QString(), false,
                                      false, false, execute, {});
    }
    TTestTable& Dict() { return FManager->Tables[QStringLiteral("CUSTOMERS")]; }
    // Row 3 has a NULL name, which the failing rebuild relies on. It also leaves out AMOUNT, so
    // Firebird fills in the default 0 and the column can later become required.
    void FillRows()
    {
        Exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, CODE, NAME, AMOUNT) VALUES (1, 'A', 'Anna', 10)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, CODE, NAME, AMOUNT) VALUES (2, 'B', 'Bruno', 20)"));
        Exec(QStringLiteral("INSERT INTO CUSTOMERS (ID, CODE, NAME) VALUES (3, 'C', NULL)"));
    }
    QStringList Names() { return Rows(QStringLiteral("SELECT ID, CODE, NAME FROM CUSTOMERS ORDER BY ID")); }
};

TEST_F(DbManagerTable, AMissingTableIsCreatedWithItsIndexesAndThenVerifiesClean)
{
    // The check must complain while the table is missing; otherwise the empty log after the create
    // would prove nothing.
    EXPECT_NE(VerifyLog(QStringLiteral("CUSTOMERS")), QString());
    Create();
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    const QString script = Script();
    EXPECT_EQ(script.count(QStringLiteral("CREATE TABLE")), 1) << script.toStdString();
    // One CREATE TABLE and four indexes make 5 statements, so 15 entries.
    EXPECT_EQ(FManager->SQLScript().Count(), 3 * 5) << script.toStdString();
    // APP_ is the prefix of the copy used by a rebuild; a table that does not exist yet needs no
    // copy.
    EXPECT_FALSE(script.contains(u"APP_"));
    EXPECT_EQ(VerifyLog(QStringLiteral("CUSTOMERS")).toStdString(), "");
    // A second run finds nothing to do.
    Create();
    EXPECT_EQ(Script().toStdString(), "");
    EXPECT_EQ(Log(), QString());
}

TEST_F(DbManagerTable, ScriptOnlyRunScriptsWhatTheExecutedRunExecutes)
{
    Create(TUpgradeMode::umAlterTable, false);
    const QString scriptOnly = Script();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CUSTOMERS'")),
              QStringLiteral("0"));
    Create();
    // Both runs start without the table, since the first executed nothing, so the texts must be
    // equal character for character.
    EXPECT_EQ(Script().toStdString(), scriptOnly.toStdString());
    CompareWithExpected(QStringLiteral("create-customers-FB.sql"), scriptOnly);
}

TEST_F(DbManagerTable, AnIndexMoreOrChangedIsAllThatIsTouched)
{
    Create();
    Exec(QStringLiteral("CREATE INDEX IX_EXTRA ON CUSTOMERS (RATE)"));
    Dict().Indexes.append({"IX_CUSTOMERS_RATE", "RATE", {}});
    // Was "NAME;BORN". An index with other columns has to be dropped and created again.
    Dict().Indexes[2].Fields = QStringLiteral("NAME");
    Create();
    const QString script = Script();
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    // Three statements, so 9 entries: the drop and the new create of IX_CUSTOMERS_NAME, and the
    // create of IX_CUSTOMERS_RATE.
    EXPECT_EQ(FManager->SQLScript().Count(), 3 * 3) << script.toStdString();
    EXPECT_TRUE(script.contains(u"DROP INDEX IX_CUSTOMERS_NAME")) << script.toStdString();
    EXPECT_TRUE(script.contains(u"IX_CUSTOMERS_RATE")) << script.toStdString();
    // IX_EXTRA exists in the database but not in the dictionary, and such an index stays.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_EXTRA'")),
              QStringLiteral("1"));
}

// The dictionary changes applied in either mode: rows kept, no difference left.
TEST_F(DbManagerTable, ChangedTableKeepsItsRowsInBothModes)
{
    for (TUpgradeMode mode : {TUpgradeMode::umAlterTable, TUpgradeMode::umTempTables}) {
        SCOPED_TRACE(int(mode));
        // RECREATE works whether or not the table exists, so the DROP after it has something to
        // drop in both passes. A plain DROP would fail in the first pass.
        Exec(QStringLiteral("RECREATE TABLE CUSTOMERS (X INTEGER)"));
        Exec(QStringLiteral("DROP TABLE CUSTOMERS"));
        Dict() = customers();
        Create();
        FillRows();
        TTestTable& t = Dict();
        // COUNTER is the last field, so removing it leaves positions 0 to 8 valid for the lines
        // that follow.
        t.Fields.removeAt(9);                                     // COUNTER dropped
        t.Fields[2].Size = 80;                                    // NAME longer
        t.Fields[5].Default = QStringLiteral("5");                // AMOUNT default changed
        t.Fields[1].Default.clear();                              // CODE default dropped
        t.Fields[5].Required = true;                              // AMOUNT required (no row holds NULL)
        t.Fields[4].Type = TFieldType::ftDate;                    // STAMP retyped
        t.Fields.append(F{"CITY", TFieldType::ftString, 30, false, "Rome"});
        t.Fields.append(F{"LEVEL", TFieldType::ftSmallint, 0, false});
        t.Indexes[2].Fields = QStringLiteral("NAME");
        Create(mode);
        EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString() << Script().toStdString();
        EXPECT_EQ(VerifyLog(QStringLiteral("CUSTOMERS")).toStdString(), "") << Script().toStdString();
        EXPECT_EQ(Names(), (QStringList{"1|A|Anna", "2|B|Bruno", "3|C|<null>"}));
        // The same definition applied again must give an empty script: the first run left nothing
        // half done.
        Create(mode);
        EXPECT_EQ(Script().toStdString(), "");
    }
}

TEST_F(DbManagerTable, RebuildThroughACopyInItsOrder)
{
    Create();
    FillRows();
    Dict().Fields.append(F{"CITY", TFieldType::ftString, 30});
    Create(TUpgradeMode::umTempTables);
    EXPECT_EQ(FManager->Errors(), 0) << Log().toStdString();
    QStringList kinds;
    // Takes the statement of each group of three and keeps its first three words up to a bracket:
    // "CREATE TABLE APP_CUSTOMERS(ID ..." becomes "CREATE TABLE APP_CUSTOMERS".
    for (int i = 0; i < FManager->SQLScript().Count(); i += 3)
        kinds << FManager->SQLScript().Strings(i).simplified().section(u' ', 0, 2).section(u'(', 0, 0);
    // Stops the test here if steps are missing, because the lines below read kinds[0] to kinds[5].
    ASSERT_GE(kinds.size(), 6) << Script().toStdString();
    EXPECT_TRUE(kinds[0].startsWith(u"CREATE TABLE APP_CUSTOMERS")) << kinds.join(u'\n').toStdString();
    EXPECT_TRUE(kinds[1].startsWith(u"INSERT INTO APP_CUSTOMERS")) << kinds.join(u'\n').toStdString();
    EXPECT_TRUE(kinds[2].startsWith(u"DROP TABLE CUSTOMERS")) << kinds.join(u'\n').toStdString();
    EXPECT_TRUE(kinds[3].startsWith(u"CREATE TABLE CUSTOMERS")) << kinds.join(u'\n').toStdString();
    EXPECT_TRUE(kinds[4].startsWith(u"INSERT INTO CUSTOMERS")) << kinds.join(u'\n').toStdString();
    EXPECT_TRUE(kinds[5].startsWith(u"DROP TABLE APP_CUSTOMERS")) << kinds.join(u'\n').toStdString();
    // The six steps above and then the four indexes, which went away with the dropped table.
    EXPECT_EQ(kinds.size(), 6 + 4);
    EXPECT_EQ(Names(), (QStringList{"1|A|Anna", "2|B|Bruno", "3|C|<null>"}));
    EXPECT_EQ(VerifyLog(QStringLiteral("CUSTOMERS")).toStdString(), "");
    // An empty table is dropped and created only.
    Exec(QStringLiteral("DELETE FROM CUSTOMERS"));
    // Taking CITY out again gives the run a difference to apply; with no rows to keep, the copy is
    // not needed.
    Dict().Fields.removeLast();
    Create(TUpgradeMode::umTempTables);
    EXPECT_FALSE(Script().contains(u"APP_")) << Script().toStdString();
}

// A rebuild that fails half-way leaves the old definition and every row.
TEST_F(DbManagerTable, FailedRebuildRestoresTheTable)
{
    struct Case
    {
        const char* Name;
        const char* FailAt; // a step to fail, or none: a row that does not fit
    } cases[] = {{"row that does not fit", nullptr}, {"failure after the drop", "fill table"},
                 {"failure before the drop", "drop table"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Dict() = customers();
        Exec(QStringLiteral("RECREATE TABLE CUSTOMERS (X INTEGER)"));
        Exec(QStringLiteral("DROP TABLE CUSTOMERS"));
        Create();
        FillRows();
        if (c.FailAt) {
            // The injected failures need a real difference, or no rebuild would start and no step
            // would be reached.
            Dict().Fields.append(F{"CITY", TFieldType::ftString, 30});
            const QString at = QString::fromUtf8(c.FailAt);
            // The step name is captured by value because the callback runs in the Create() below,
            // after this block and its local have ended.
            FManager->OnRebuildStep = [at](const QString& step) {
                if (step == at)
                    throw EDatabaseError(QStringLiteral("injected failure"));
            };
        } else {
            // Row 3 cannot enter a NOT NULL column, so the failure comes from the data and not
            // from the callback.
            Dict().Fields[2].Required = true; // NAME of row 3 is NULL
            Dict().Fields[2].Size = 70;
        }
        Create(TUpgradeMode::umTempTables);
        // Removed before the next case, whose own set-up must run without an injected failure.
        FManager->OnRebuildStep = nullptr;
        EXPECT_GE(FManager->Errors(), 1) << Log().toStdString();
        EXPECT_TRUE(Log().contains(u"CUSTOMERS")) << Log().toStdString();
        EXPECT_EQ(Names(), (QStringList{"1|A|Anna", "2|B|Bruno", "3|C|<null>"})) << Log().toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'APP_CUSTOMERS'")),
                  QStringLiteral("0"));
        // Verifying against the unchanged definition shows that the catalog went back to it,
        // indexes included.
        Dict() = customers();
        EXPECT_EQ(VerifyLog(QStringLiteral("CUSTOMERS")).toStdString(), "") << c.Name;
    }
}

TEST_F(DbManagerTable, DictionaryViewsAreSkippedSilently)
{
    // Tables still holds a definition under this name, so the empty script comes from the entry in
    // Views.
    FManager->Views << QStringLiteral("CUSTOMERS");
    Create();
    EXPECT_EQ(Script().toStdString(), "");
    EXPECT_EQ(Log(), QString());
}

TEST_F(DbManagerTable, NamesThatAreNotPlainNeverReachAStatement)
{
    FManager->Tables[QStringLiteral("BAD\"; DROP TABLE X; --")] = customers();
    FManager->ClearResults();
    // Called directly because Create() passes CUSTOMERS for both names. The name with a quote and
    // a semicolon must end as one error with an empty script.
    FManager->CreateOrUpdateTable(TUpgradeMode::umAlterTable, QStringLiteral("X"),
                                  QStringLiteral("BAD\"; DROP TABLE X; --"), QString(), false, false, false, true, {});
    EXPECT_EQ(FManager->Errors(), 1) << Log().toStdString();
    EXPECT_EQ(Script().toStdString(), "");
}
