#include "DbTestSupport.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Six records behind a link that shows three of them, as a three-row grid.
class BufferWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DefineTenFields(ds);
        ds.CreateDataSet();
        const char* names[] = {"Rossi", "Bianchi", "Verdi", "Neri", "Gialli", "Blu"};
        int id = 0;
        for (const char* n : names)
            AddRow(ds, ++id, QString::fromLatin1(n));
        source.SetDataSet(&ds);
        grid = std::make_unique<TGridLink>(&source, 3);
        ds.First();
        ds.MoveBy(4); // Gialli, the window shows Verdi, Neri, Gialli
        log.Attach(ds);
        grid->changes = grid->scrolls = 0;
    }
    void TearDown() override
    {
        grid.reset();
        source.SetDataSet(nullptr);
    }
    QString Name() const { return ds.FieldByName(QStringLiteral("NAME"))->AsString(); }

    TClientDataSet ds;
    TDataSource source;
    std::unique_ptr<TGridLink> grid;
    TEventLog log;
};

} // namespace

// Each row of the window reads its own record while the cursor stays put:
// no scroll event, no notice to any link, and putting the row back returns
// the fields to the current record.
TEST_F(BufferWindowTest, RowsAreReadWithoutScrolling)
{
    ASSERT_EQ(grid->RecordCount(), 3);
    const int current = grid->ActiveRecord();
    EXPECT_EQ(current, 2);
    QStringList rows;
    QList<int> recNos;
    for (int row = 0; row < grid->RecordCount(); ++row) {
        grid->SetActiveRecord(row);
        rows << Name();
        recNos << ds.RecNo();
    }
    grid->SetActiveRecord(current);
    EXPECT_EQ(rows.join(u','), QStringLiteral("Verdi,Neri,Gialli"));
    EXPECT_EQ(recNos, (QList<int>{3, 4, 5}));
    EXPECT_EQ(log.Take(), QString());
    EXPECT_EQ(grid->scrolls, 0);
    EXPECT_EQ(grid->changes, 0);
    EXPECT_EQ(Name(), QStringLiteral("Gialli"));
    EXPECT_EQ(ds.RecNo(), 5);

    // The cursor really did not move: the next record is still Blu.
    ds.Next();
    EXPECT_EQ(Name(), QStringLiteral("Blu"));
}

// A row of the window can be read while the current record is being
// edited; the edit buffer keeps the pending value and posts it.
TEST_F(BufferWindowTest, PaintingAroundAnEditKeepsThePendingValue)
{
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Viola"));
    grid->SetActiveRecord(0);
    EXPECT_EQ(Name(), QStringLiteral("Verdi"));
    grid->SetActiveRecord(2);
    EXPECT_EQ(Name(), QStringLiteral("Viola"));
    ds.Post();
    EXPECT_EQ(RecordNames(ds), QStringLiteral("Rossi,Bianchi,Verdi,Neri,Viola,Blu"));
}

// A row outside the window is an error that names the row; the fields stay
// on the current record.
TEST_F(BufferWindowTest, RowOutsideTheWindowIsRefused)
{
    for (int row : {-1, 3, 100}) {
        try {
            grid->SetActiveRecord(row);
            ADD_FAILURE() << row;
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Row %1 ").arg(row))) << e.Message().toStdString();
        }
        EXPECT_EQ(Name(), QStringLiteral("Gialli"));
    }
}

// Without records, or on a closed data set, there is nothing to point at
// and nothing happens.
TEST_F(BufferWindowTest, EmptyAndClosedDataSetsIgnoreTheRow)
{
    TClientDataSet empty;
    DefineTenFields(empty);
    empty.CreateDataSet();
    TDataSource emptySource;
    emptySource.SetDataSet(&empty);
    TGridLink link(&emptySource, 4);
    EXPECT_EQ(link.RecordCount(), 0);
    EXPECT_NO_THROW(link.SetActiveRecord(0));
    EXPECT_TRUE(empty.IsEmpty());
    empty.Close();
    EXPECT_NO_THROW(link.SetActiveRecord(2));
    emptySource.SetDataSet(nullptr);
}
