#include "DbTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A link that records what it is told and what its window holds at each
// activation.
class TRecordingLink : public TDataLink
{
public:
    explicit TRecordingLink(TDataSource* source, int count)
    {
        SetBufferCount(count);
        SetDataSource(source);
        seen.clear();
    }
    QStringList seen;

protected:
    void ActiveChanged() override
    {
        if (!Active()) {
            seen << QStringLiteral("inactive");
            return;
        }
        // What the link reads now: the data set's first field name and the
        // records of its window.
        seen << QStringLiteral("active %1 %2").arg(DataSet()->Fields()[0]->FieldName()).arg(RecordCount());
    }
    void DataSetChanged() override { seen << QStringLiteral("changed"); }
    void EditingChanged() override { seen << (Editing() ? QStringLiteral("editing") : QStringLiteral("browsing")); }
};

// Two open data sets with different fields: `people` with ID and NAME,
// `codes` with one CODE field.
class DataSourceSwapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        people.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        people.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        people.CreateDataSet();
        int id = 0;
        for (const char* n : {"Rossi", "Bianchi"})
            AddRow(people, ++id, QString::fromLatin1(n));
        codes.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 5);
        codes.CreateDataSet();
        for (int i = 0; i < 6; ++i) {
            codes.Append();
            codes.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("C%1").arg(i));
            codes.Post();
        }
        codes.First();
    }

    TClientDataSet people;
    TClientDataSet codes;
};

} // namespace

// Swapping one open data set for another reaches every link as the old one
// going and the new one coming: the links read the new fields, and the new
// data set buffers as many records as the widest link shows.
TEST_F(DataSourceSwapTest, SwappingOpenDataSetsNotifiesTheLinksAsAnActivation)
{
    TDataSource source;
    QStringList states;
    source.OnStateChange = [&](TObject*) { states << EnumName(source.State()); };
    source.SetDataSet(&people);
    TRecordingLink wide(&source, 4);
    TRecordingLink single(&source, 1);
    states.clear();

    source.SetDataSet(&codes);
    EXPECT_EQ(wide.seen.join(u','), QStringLiteral("inactive,active CODE 4"));
    EXPECT_EQ(single.seen.join(u','), QStringLiteral("inactive,active CODE 1"));
    EXPECT_EQ(states.join(u' '), QStringLiteral("dsInactive dsBrowse"));
    EXPECT_EQ(wide.DataSet(), &codes);
    EXPECT_TRUE(people.DataSources().isEmpty());

    // And back: the smaller data set fills only two rows of the window.
    wide.seen.clear();
    source.SetDataSet(&people);
    EXPECT_EQ(wide.seen.join(u','), QStringLiteral("inactive,active ID 2"));
    source.SetDataSet(nullptr);
}

// A swap away from a data set in edit mode tells the links the editing is
// over; a swap between closed data sets tells them nothing.
TEST_F(DataSourceSwapTest, EditingEndsWithTheOldDataSetAndClosedSwapsAreQuiet)
{
    TDataSource source;
    source.SetDataSet(&people);
    TRecordingLink link(&source, 1);
    people.Edit();
    link.seen.clear();
    source.SetDataSet(&codes);
    EXPECT_EQ(link.seen.join(u','), QStringLiteral("inactive,browsing,active CODE 1"));
    people.Cancel();

    people.Close();
    codes.Close();
    source.SetDataSet(&people);
    link.seen.clear();
    source.SetDataSet(&codes);
    EXPECT_TRUE(link.seen.isEmpty()) << link.seen.join(u',').toStdString();
    codes.CreateDataSet();
    EXPECT_EQ(link.seen.join(u','), QStringLiteral("active CODE 0"));
    source.SetDataSet(nullptr);
}

// A detail's master link follows the swap: its master fields are the new
// data set's, and the detail hears the change of master.
TEST_F(DataSourceSwapTest, AMasterLinkTakesTheFieldsOfTheNewDataSet)
{
    TClientDataSet others;
    others.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    others.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    others.CreateDataSet();
    AddRow(others, 7, QStringLiteral("Verdi"));
    TDataSource source;
    source.SetDataSet(&people);
    TMasterDataLink link(&codes);
    QStringList heard;
    link.OnMasterChange = [&](TObject*) { heard << QStringLiteral("change"); };
    link.OnMasterDisable = [&](TObject*) { heard << QStringLiteral("disable"); };
    link.SetFieldNames(QStringLiteral("ID"));
    link.SetDataSource(&source);
    heard.clear();

    source.SetDataSet(&others);
    ASSERT_EQ(link.Fields().size(), 1);
    EXPECT_EQ(link.Fields()[0], others.FieldByName(QStringLiteral("ID")));
    EXPECT_EQ(link.Fields()[0]->AsInteger(), 7);
    EXPECT_EQ(heard.join(u','), QStringLiteral("disable,change"));
    link.SetDataSource(nullptr);
}
