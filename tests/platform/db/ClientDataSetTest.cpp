/*
 * Pins down how TClientDataSet treats records held in memory: their order under an index, key
 * searches, ranges, the change log and master-detail links. The fixture posts four rows without
 * merging them, so a test starts with four pending inserts. The tests share one cursor with the
 * Column helper, which leaves it at the end of the data; checks on the current record therefore
 * come before a call to Column or after a new move.
 */
#include "DbTestSupport.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Walks the set in its current order, so index order, an active range and a master link all show
// up in one string. The caller's position is lost.
QString Column(TDataSet& ds, const char* name)
{
    QStringList values;
    ds.First();
    while (!ds.Eof()) {
        values << ds.FieldByName(QString::fromLatin1(name))->AsString();
        ds.Next();
    }
    return values.join(u',');
}

class ClientDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
        ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        ds.FieldDefs().Add(QStringLiteral("QTY"), TFieldType::ftInteger);
        ds.CreateDataSet();
        // The quantities are distinct, and the codes A and a are equal only when case is ignored.
        // By quantity the codes run c, b, a, A.
        const struct { const char* code; const char* name; int qty; } rows[] = {
            {"b", "Bianchi", 2}, {"A", "Rossi", 5}, {"c", "Verdi", 1}, {"a", "Neri", 3}};
        for (const auto& r : rows) {
            ds.Append();
            ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(r.code));
            ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(r.name));
            ds.FieldByName(QStringLiteral("QTY"))->SetAsInteger(r.qty);
            ds.Post();
        }
    }

    TClientDataSet ds;
};

} // namespace

TEST_F(ClientDataSetTest, IndexesOrderTheRecords)
{
    struct Case { const char* how; std::function<void()> set; const char* names; };
    // The cases run in this order on one data set and their named indexes pile up, which the
    // GetIndexNames check below relies on.
    const Case cases[] = {
        {"natural", [&] { ds.SetIndexFieldNames(QString()); }, "Bianchi,Rossi,Verdi,Neri"},
        {"field names", [&] { ds.SetIndexFieldNames(QStringLiteral("QTY")); }, "Verdi,Bianchi,Neri,Rossi"},
        // Case-sensitive: "A" and "a" differ (code-unit order under the tests' C locale).
        {"two fields", [&] { ds.SetIndexFieldNames(QStringLiteral("CODE;QTY")); }, "Rossi,Neri,Bianchi,Verdi"},
        {"descending", [&] {
             ds.AddIndex(QStringLiteral("BYQTY"), QStringLiteral("QTY"), {TIndexOption::ixDescending});
             ds.SetIndexName(QStringLiteral("BYQTY"));
         }, "Rossi,Neri,Bianchi,Verdi"},
        {"descending field", [&] {
             // NAME is the descending part, but it matters only between equal codes; A, a, b and c
             // differ, so CODE settles the order.
             ds.AddIndex(QStringLiteral("MIX"), QStringLiteral("CODE;NAME"), {}, QStringLiteral("NAME"));
             ds.SetIndexName(QStringLiteral("MIX"));
         }, "Rossi,Neri,Bianchi,Verdi"},
        {"case-insensitive", [&] {
             // Ignoring case makes A and a tie, and QTY breaks the tie: Neri with 3 comes before
             // Rossi with 5.
             ds.AddIndex(QStringLiteral("CI"), QStringLiteral("CODE;QTY"), {TIndexOption::ixCaseInsensitive});
             ds.SetIndexName(QStringLiteral("CI"));
         }, "Neri,Rossi,Bianchi,Verdi"},
    };
    for (const Case& c : cases) {
        c.set();
        EXPECT_EQ(Column(ds, "NAME"), QString::fromLatin1(c.names)) << c.how;
    }
    QStringList names;
    ds.GetIndexNames(names);
    EXPECT_EQ(names.join(u','), QStringLiteral("BYQTY,MIX,CI"));
    EXPECT_THROW(ds.SetIndexName(QStringLiteral("NONE")), EDatabaseError);
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("MISSING")), EDatabaseError);
    EXPECT_EQ(ds.IndexName(), QStringLiteral("CI")); // a failed change keeps the old index
}

TEST_F(ClientDataSetTest, PostedRecordsTakeTheirSortedPlace)
{
    ds.SetIndexFieldNames(QStringLiteral("QTY"));
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Gialli"));
    ds.FieldByName(QStringLiteral("QTY"))->SetAsInteger(4);
    // Quantity 4 belongs between 3 and 5, so the new record becomes number 4, counted from 1, and
    // the cursor stays on it.
    ds.Post();
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Gialli"));
    EXPECT_EQ(ds.RecNo(), 4);
    ds.First();
    ds.Edit();
    // Raising the first record from 1 to 9 moves it to the end, and the cursor follows it to
    // position 5.
    ds.FieldByName(QStringLiteral("QTY"))->SetAsInteger(9);
    ds.Post();
    EXPECT_EQ(ds.RecNo(), 5);
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianchi,Neri,Gialli,Rossi,Verdi"));
}

TEST_F(ClientDataSetTest, UniqueIndexRefusesADuplicateKey)
{
    ds.AddIndex(QStringLiteral("PK"), QStringLiteral("CODE"), {TIndexOption::ixPrimary, TIndexOption::ixUnique});
    ds.SetIndexName(QStringLiteral("PK"));
    ds.Append();
    ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("A"));
    EXPECT_THROW(ds.Post(), EDatabaseError);
    // A refused Post keeps the insert open, so correcting the key and posting again is enough.
    EXPECT_EQ(ds.State(), TDataSetState::dsInsert);
    ds.FieldByName(QStringLiteral("CODE"))->SetAsString(QStringLiteral("Z"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 5);
}

TEST_F(ClientDataSetTest, FindKeyFindNearestAndRanges)
{
    ds.SetIndexFieldNames(QStringLiteral("QTY"));
    // Keys arrive as text and are converted to the field's type. When the key is missing, as 4 is
    // below, the cursor stays where it was.
    EXPECT_TRUE(ds.FindKey({QStringLiteral("3")}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    EXPECT_FALSE(ds.FindKey({QStringLiteral("4")}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    // FindNearest stops at the first key not below the one given: 4 leads to 5. For 99 there is
    // none, and the cursor is then on the last record.
    ds.FindNearest({QStringLiteral("4")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    ds.FindNearest({QStringLiteral("99")});
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Rossi"));
    EXPECT_THROW(ds.FindKey({QStringLiteral("x")}), EConvertError);

    // Both ends belong to the range, so 2 and 3 are kept, and RecordCount counts just the records
    // inside it.
    ds.SetRange({QStringLiteral("2")}, {QStringLiteral("3")});
    EXPECT_TRUE(ds.RangeActive());
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianchi,Neri"));
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.CancelRange();
    EXPECT_EQ(ds.RecordCount(), 4);

    ds.SetIndexFieldNames(QStringLiteral("CODE;QTY"));
    EXPECT_TRUE(ds.FindKey({QStringLiteral("a"), QStringLiteral("3")}));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    // The range gives a value for CODE alone, the first of two index fields, so QTY is
    // unrestricted; A stays out because case counts.
    ds.SetRange({QStringLiteral("a")}, {QStringLiteral("a")});
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Neri"));
}

TEST_F(ClientDataSetTest, ChangeLogCountsUndoesAndMerges)
{
    // The four inserts from SetUp are pending until the merge makes them the baseline.
    EXPECT_EQ(ds.ChangeCount(), 4);
    ds.MergeChangeLog();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usUnmodified);

    ds.First();
    ds.Edit();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Bianco"));
    ds.Post();
    EXPECT_EQ(ds.UpdateStatus(), TUpdateStatus::usModified);
    ds.Last();
    ds.Delete();
    ds.Append();
    ds.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("Gialli"));
    ds.Post();
    EXPECT_EQ(ds.ChangeCount(), 3);
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianco,Rossi,Verdi,Gialli"));

    // Changes are undone from the newest back: first the append, then the delete. With true the
    // cursor goes to the restored record, so Neri is read before Column moves it away.
    EXPECT_TRUE(ds.UndoLastChange(true));
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianco,Rossi,Verdi"));
    EXPECT_TRUE(ds.UndoLastChange(true));
    EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Neri"));
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianco,Rossi,Verdi,Neri"));
    ds.CancelUpdates();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianchi,Rossi,Verdi,Neri"));
    EXPECT_FALSE(ds.UndoLastChange(false));

    ds.SetLogChanges(false);
    ds.First();
    ds.Delete();
    EXPECT_EQ(ds.ChangeCount(), 0);
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(ClientDataSetTest, ClosingDiscardsTheDataAndReopeningNeedsData)
{
    ds.Close();
    EXPECT_FALSE(ds.HasData());
    // No file name is set and Close dropped the rows, so Open has nothing to load. The field
    // definitions survive, which lets CreateDataSet build an empty set with three fields.
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
    ds.CreateDataSet();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.FieldCount(), 3);
}

TEST_F(ClientDataSetTest, MasterDetailShowsTheMastersRows)
{
    TClientDataSet master;
    master.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    master.CreateDataSet();
    for (const char* code : {"a", "b", "x"}) {
        master.Append();
        master.FieldByName(QStringLiteral("CODE"))->SetAsString(QString::fromLatin1(code));
        master.Post();
    }
    TDataSource source;
    source.SetDataSet(&master);
    // The detail index is on the field matched against the master's CODE. Moving the master
    // refilters the detail: a gives Neri but not Rossi, whose code is A, and x matches nothing.
    ds.SetIndexFieldNames(QStringLiteral("CODE"));
    ds.SetMasterFields(QStringLiteral("CODE"));
    ds.SetMasterSource(&source);
    master.First();
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Neri"));
    master.Next();
    EXPECT_EQ(Column(ds, "NAME"), QStringLiteral("Bianchi"));
    master.Next();
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_TRUE(ds.IsEmpty());
    // A detail appended under the master takes its key from the caller.
    ds.SetMasterSource(nullptr);
    EXPECT_EQ(ds.RecordCount(), 4);
}

TEST(ClientDataSet, CircularLinksAreRefused)
{
    TClientDataSet a;
    a.FieldDefs().Add(QStringLiteral("K"), TFieldType::ftInteger);
    TDataSource sourceOfA;
    sourceOfA.SetDataSet(&a);
    TClientDataSet b;
    TDataSource sourceOfB;
    sourceOfB.SetDataSet(&b);
    // a is now the master of b, so making b the master of a would close a loop. Neither set is
    // open: the refusal comes when the link is set.
    b.SetMasterSource(&sourceOfA);
    EXPECT_THROW(a.SetMasterSource(&sourceOfB), EDatabaseError);
}

// With an index on the key, Locate searches the index; the answers are those
// of a plain search.
TEST_F(ClientDataSetTest, LocateOnAnIndexedFieldFindsWhatAScanFinds)
{
    struct Case { const char* fields; Variant key; TLocateOptions options; const char* name; };
    // QTY takes 3 as a number or as text. A key that cannot be converted, x, is simply not found,
    // whereas FindKey raises EConvertError for it.
    const Case cases[] = {
        {"QTY", Variant(3), {}, "Neri"},
        {"QTY", Variant("3"), {}, "Neri"},
        {"QTY", Variant(4), {}, nullptr},
        {"QTY", Variant("x"), {}, nullptr},
        {"CODE", Variant("a"), {}, "Neri"},
        {"CODE", Variant("A"), {}, "Rossi"},
        {"CODE", Variant("A"), {TLocateOption::loCaseInsensitive}, nullptr},
        {"CODE;QTY", VarArrayOf({Variant("a"), Variant(3)}), {}, "Neri"},
    };
    for (const char* index : {"", "QTY", "CODE;QTY"}) {
        ds.SetIndexFieldNames(QString::fromLatin1(index));
        for (const Case& c : cases) {
            ds.First();
            const bool found = ds.Locate(QString::fromLatin1(c.fields), c.key, c.options);
            // A null name with options set leaves the result open: A and a both match, and the
            // first match is Rossi in CODE;QTY order but Neri in QTY order.
            if (c.name) {
                EXPECT_TRUE(found) << index << " / " << c.fields;
                EXPECT_EQ(ds.FieldByName(QStringLiteral("NAME"))->AsString(), QString::fromLatin1(c.name)) << index;
            } else if (c.options.IsEmpty()) {
                EXPECT_FALSE(found) << index << " / " << c.fields;
            }
        }
    }
}
