// A dictionary without objects: every pass runs to its end and writes
// nothing, except the framework's user table update when that table exists.

#include "DbManagerDictSupport.h"

class DbManagerEmptyDictionary : public DbManagerDictFixture
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then the dictionary is opened and then the database,
        // so the test body starts with both open.
        DbManagerDictFixture::SetUp();
        OpenDictionary();
        Open();
    }
};

TEST_F(DbManagerEmptyDictionary, EveryPassRunsAndWritesNothing)
{
    TdmDBStructureFireDAC& m = *FManager;
    EXPECT_TRUE(m.VerifyDB(true, false, FBlobXML, {}, {}, {}, {}));
    EXPECT_TRUE(m.ComputeViews(true, true, true, {}, {}, {}));
    EXPECT_TRUE(m.ComputeStoredProc(true, true, false, true, {}, {}, {}));
    EXPECT_TRUE(m.ComputeRelations(true, true, true, true, {}, {}, {}, {}));
    EXPECT_TRUE(m.ComputeTriggers(true, true, true, {}, {}, {}, {}));
    EXPECT_TRUE(m.UpdateZeroDatesToNullDB(true, false, FBlobXML, {}));
    EXPECT_TRUE(m.GetReadOnlyTablesData(true, false, FBlobXML, {}));
    EXPECT_TRUE(Create());
    EXPECT_EQ(Script(), QString());
    EXPECT_EQ(Log(), QString());
    // Counts cannot be negative, so a sum of zero means that each of the four is zero.
    EXPECT_EQ(m.GetTablesCount() + m.GetViewsCount() + m.GetStoredProcCount() + m.GetScriptsCount(), 0);

    Exec(QStringLiteral("CREATE TABLE APPUSER (PROFILEID VARCHAR(20), IS_SYSTEM SMALLINT)"));
    // IS_SYSTEM is left NULL so that the WHERE clause of the update picks this row. Its PROFILEID
    // is 'SYSTEM', so the CASE yields 1, which the row query below reads back.
    Exec(QStringLiteral("INSERT INTO APPUSER VALUES ('SYSTEM', NULL)"));
    EXPECT_TRUE(Create());
    EXPECT_EQ(Statements(), (QStringList{"UPDATE APPUSER SET IS_SYSTEM = CASE WHEN PROFILEID = 'SYSTEM' THEN 1 ELSE 0 "
                                         "END WHERE IS_SYSTEM IS NULL"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT IS_SYSTEM FROM APPUSER")), (QStringList{"1"}));
    // Without the persistence layout the table is not the framework's.
    EXPECT_TRUE(FManager->CreateDB(TUpgradeMode::umAlterTable, false, false, FBlobXML, {}, true, {}, {}, {}, {}));
    // APPUSER still exists at this point, so the empty script comes from the arguments of the call
    // and not from a missing table.
    EXPECT_EQ(Script(), QString());
}
