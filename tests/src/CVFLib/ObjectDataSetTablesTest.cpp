#include "ObjectDataSetFixtures.h"

#include "DataSetTables.h"

// Where an object data set differs from the client data set in the shared
// table.
const std::vector<TEventRowDifference> ObjectDataSetDifferences = {
    {"locate missing", "BeforeScroll", "Neri2", "Locate raises BeforeScroll before it searches"},
    {"lookup", "AfterScroll", "Rossi", "a Lookup that finds its key moves to that record"},
    {"unfilter", "BeforeRefresh AfterRefresh", "Rossi", "switching the filter off refreshes in place"},
};

TEST_F(ObjectDataSetTest, ObjectDataSetTablesOverPlainObjects)
{
    TPersaExposer* ds = PlainExposer();
    FLog.Attach(*ds);
    RunEventOrderTable(*ds, FLog, ObjectDataSetDifferences);
    // The filter text is not evaluated: only OnFilterRecord filters.
    ds->Open();
    ds->SetFiltered(true);
    EXPECT_EQ(RecordNames(*ds), QStringLiteral("Rossa,Verdi,Neri2"));
    ds->SetFiltered(false);
}

TEST_F(ObjectDataSetTest, ObjectDataSetNavigationOverPlainObjects)
{
    TPersaExposer* ds = PlainExposer();
    RunNavigationTable(*ds);
    EXPECT_EQ(FList->Count(), 5);
    EXPECT_EQ(static_cast<TObjdsPlainItem*>(FList->Items(4))->NAME(), QStringLiteral("Gialli"));
}
