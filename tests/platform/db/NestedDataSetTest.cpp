/*
 * Checks data sets that live in fields of other data sets: orders hold lines, and lines hold
 * parts. DefineOrders lays out the three levels, FillOrders adds the rows, Nested fetches an inner
 * data set and Items turns the lines into text. An inner data set shows the rows of its parent's
 * current record, so the same pointer gives other rows once the parent moves, and a change made in
 * it becomes a change of the parent. The tests cover editing, undo, closing, XML and binary
 * packets, damaged packets and a provider. FillOrders leaves the second order current, so a test
 * that needs lines first goes to the first order.
 */
#include "DbTestSupport.h"

#include "DataPacket.h"
#include "Exceptions.h"
#include "Provider.h"
#include "Streams.h"

#include <gtest/gtest.h>

namespace {

// Orders with their lines (a data-set field), each line with its parts (a
// data-set field of the nested data set).
void DefineOrders(TClientDataSet& ds)
{
    ds.SetObjectView(true);
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger, 0, true);
    ds.FieldDefs().Add(QStringLiteral("CUSTOMER"), TFieldType::ftWideString, 20);
    ds.FieldDefs().Add(QStringLiteral("LINES"), TFieldType::ftDataSet);
    // Definitions are counted from 0 in the order they were added, so 2 is LINES here and PARTS
    // further down. A field put in front of them would shift both indexes.
    TFieldDefs& lines = ds.FieldDefs().Items(2)->ChildDefs();
    lines.Add(QStringLiteral("ITEM"), TFieldType::ftString, 10, true);
    lines.Add(QStringLiteral("QTY"), TFieldType::ftInteger);
    lines.Add(QStringLiteral("PARTS"), TFieldType::ftDataSet);
    lines.Items(2)->ChildDefs().Add(QStringLiteral("PART"), TFieldType::ftString, 8);
}

TClientDataSet* Nested(TDataSet& ds, const char* field)
{
    // An unknown name raises an exception, while a field of another kind gives null. The result is
    // not a new object, and callers do not free it.
    auto* f = dynamic_cast<TDataSetField*>(ds.FieldByName(QString::fromLatin1(field)));
    return f ? dynamic_cast<TClientDataSet*>(f->NestedDataSet()) : nullptr;
}

QStringList Items(TClientDataSet& lines)
{
    QStringList items;
    // The walk moves the cursor and leaves it at the end. A caller that needs a certain line, or
    // its parts, has to position the data set again.
    for (lines.First(); !lines.Eof(); lines.Next())
        items << lines.FieldByName(QStringLiteral("ITEM"))->AsString() + u':'
                + lines.FieldByName(QStringLiteral("QTY"))->AsString();
    return items;
}

// Two orders: the first with two lines (the second line with two parts),
// the second without lines.
void FillOrders(TClientDataSet& orders)
{
    DefineOrders(orders);
    orders.CreateDataSet();
    // The new order becomes the current record, which is why the lines appended below belong to
    // it. LINES itself gets no value here.
    orders.AppendRecord({Variant(1), Variant(QStringLiteral("Łukasz & Co"))});
    TClientDataSet* lines = Nested(orders, "LINES");
    // A failed ASSERT leaves only this helper; the test that called it goes on.
    ASSERT_NE(lines, nullptr);
    lines->Open();
    lines->AppendRecord({Variant(QStringLiteral("bolt")), Variant(4)});
    lines->AppendRecord({Variant(QStringLiteral("nut €")), Variant(6)});
    // The line appended last is current, so the parts go to "nut €" and "bolt" has none.
    TClientDataSet* parts = Nested(*lines, "PARTS");
    ASSERT_NE(parts, nullptr);
    parts->Open();
    parts->AppendRecord({Variant(QStringLiteral("a"))});
    parts->AppendRecord({Variant(QStringLiteral("b"))});
    // Moves the parent away from the first order. The nested data sets stay open and now show no
    // rows.
    orders.AppendRecord({Variant(2), Variant(QStringLiteral("Rossi"))});
}

} // namespace

TEST(NestedDataSet, FollowsTheParentAndWritesItsChangesIntoTheParentRecord)
{
    TClientDataSet orders;
    FillOrders(orders);
    TClientDataSet* lines = Nested(orders, "LINES");
    ASSERT_TRUE(lines->Active());
    // The rows added to the lines are not counted as changes of the nested data set; the log is
    // kept by the parent.
    EXPECT_EQ(lines->ChangeCount(), 0);
    // On the second order: no lines.
    EXPECT_EQ(lines->RecordCount(), 0);
    orders.First();
    EXPECT_EQ(Items(*lines), (QStringList{QStringLiteral("bolt:4"), QStringLiteral("nut €:6")}));
    lines->Last();
    EXPECT_EQ(Nested(*lines, "PARTS")->RecordCount(), 2);
    lines->First();
    EXPECT_EQ(Nested(*lines, "PARTS")->RecordCount(), 0);

    // Each nested change is a change of the parent's record.
    orders.MergeChangeLog();
    // The log of the parent was just emptied, so the counts below start from zero.
    lines->Edit();
    lines->FieldByName(QStringLiteral("QTY"))->SetAsInteger(40);
    lines->Post();
    // The nested post put the parent into edit mode and posted it without help from the caller.
    EXPECT_EQ(orders.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(orders.ChangeCount(), 1);
    EXPECT_EQ(orders.UpdateStatus(), TUpdateStatus::usModified);
    lines->Last();
    lines->Delete();
    // Changes to the same order are logged one by one: the new quantity is the first, the deleted
    // line the second.
    EXPECT_EQ(orders.ChangeCount(), 2);
    EXPECT_EQ(Items(*lines), QStringList{QStringLiteral("bolt:40")});
    // Undoing the parent's changes brings the nested rows back.
    orders.UndoLastChange(true);
    // Only the last change, the delete, is taken back, so the quantity is still 40. CancelUpdates
    // then removes that change too and the 4 returns.
    EXPECT_EQ(Items(*lines), (QStringList{QStringLiteral("bolt:40"), QStringLiteral("nut €:6")}));
    orders.CancelUpdates();
    orders.First();
    EXPECT_EQ(Items(*lines), (QStringList{QStringLiteral("bolt:4"), QStringLiteral("nut €:6")}));

    // While the parent is being edited the nested rows post with it; a
    // cancel of the parent drops them.
    orders.Edit();
    lines->AppendRecord({Variant(QStringLiteral("washer")), Variant(1)});
    // The parent was already being edited, so the nested post does not end that edit, and Cancel
    // can still drop the washer.
    EXPECT_EQ(orders.State(), TDataSetState::dsEdit);
    orders.Cancel();
    EXPECT_EQ(lines->RecordCount(), 2);

    // A range on the nested data set hides rows but does not drop them on write-back.
    lines->SetIndexFieldNames(QStringLiteral("ITEM"));
    // The range works on the index fields, so the index is set first. From bolt to bolt leaves one
    // of the two lines visible.
    lines->SetRange({QStringLiteral("bolt")}, {QStringLiteral("bolt")});
    lines->Edit();
    lines->FieldByName(QStringLiteral("QTY"))->SetAsInteger(5);
    lines->Post();
    lines->CancelRange();
    // The hidden "nut €" line was written back along with the changed one.
    EXPECT_EQ(lines->RecordCount(), 2);

    // Closing the parent closes the nested data sets, and its fields let go of them.
    orders.Close();
    EXPECT_FALSE(lines->Active());
    // The pointer can still be used after the close, but the nested data set no longer has a field
    // to take rows from, so opening it again fails.
    EXPECT_EQ(lines->DataSetField(), nullptr);
    EXPECT_TRUE(orders.NestedDataSets().isEmpty());
    EXPECT_THROW(lines->Open(), EDatabaseError);
}

TEST(NestedDataSet, NoParentRecordNoNestedRow)
{
    TClientDataSet orders;
    DefineOrders(orders);
    orders.CreateDataSet();
    TClientDataSet* lines = Nested(orders, "LINES");
    lines->Open();
    // Starting a nested row works without an order. Only the post fails, as there is no record to
    // write it into.
    lines->Append();
    lines->FieldByName(QStringLiteral("ITEM"))->SetAsString(QStringLiteral("x"));
    EXPECT_THROW(lines->Post(), EDatabaseError);
    // The failed post keeps the row in insert state, so it has to be cancelled.
    EXPECT_EQ(lines->State(), TDataSetState::dsInsert);
    lines->Cancel();
    EXPECT_EQ(lines->RecordCount(), 0);
    EXPECT_EQ(orders.RecordCount(), 0);
}

TEST(NestedDataSet, PacketsWithNestedTablesRoundTripByteIdentically)
{
    TClientDataSet orders;
    FillOrders(orders);
    // A pending change of a record holding nested rows, too.
    orders.First();
    orders.Edit();
    orders.FieldByName(QStringLiteral("CUSTOMER"))->SetAsString(QStringLiteral("Łukasz"));
    orders.Post();
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfXML, TDataPacketFormat::dfBinary}) {
        const QByteArray first = orders.SaveToBytes(format);
        TClientDataSet copy;
        copy.SetObjectView(true);
        copy.LoadFromBytes(first, QStringLiteral("first"));
        // Saving the loaded copy must give the same bytes, so anything lost or reordered while
        // loading shows up here.
        EXPECT_EQ(copy.SaveToBytes(format), first) << EnumName(format).toStdString();
        EXPECT_EQ(copy.ChangeCount(), orders.ChangeCount());
        // ITEM, QTY and PARTS. The test stops if they are not there, since the next line uses the
        // first of them.
        ASSERT_EQ(copy.FieldDefs().Items(2)->ChildDefs().Count(), 3);
        EXPECT_TRUE(copy.FieldDefs().Items(2)->ChildDefs().Items(0)->Required());
        copy.First();
        TClientDataSet* lines = Nested(copy, "LINES");
        lines->Open();
        EXPECT_EQ(Items(*lines), (QStringList{QStringLiteral("bolt:4"), QStringLiteral("nut €:6")}));
        lines->Last();
        TClientDataSet* parts = Nested(*lines, "PARTS");
        parts->Open();
        EXPECT_EQ(parts->RecordCount(), 2);
        EXPECT_EQ(parts->FieldByName(QStringLiteral("PART"))->AsString(), QStringLiteral("a"));
        // The earlier version of the record kept its nested rows too.
        EXPECT_TRUE(copy.UndoLastChange(true));
        // The new customer name was the last change logged, so a single undo is enough.
        EXPECT_EQ(copy.FieldByName(QStringLiteral("CUSTOMER"))->AsString(), QStringLiteral("Łukasz & Co"));
        EXPECT_EQ(lines->RecordCount(), 2);
    }
    // The XML form: a nested FIELD holds its own FIELDS; the rows of a
    // record sit inside its ROW.
    orders.MergeChangeLog();
    const QString xml = orders.XMLData();
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<FIELD attrname=\"LINES\" fieldtype=\"nested\"><FIELDS>"
        "<FIELD attrname=\"ITEM\" fieldtype=\"string\" WIDTH=\"10\" required=\"true\"/>"
        "<FIELD attrname=\"QTY\" fieldtype=\"i4\"/>"
        "<FIELD attrname=\"PARTS\" fieldtype=\"nested\"><FIELDS><FIELD attrname=\"PART\" fieldtype=\"string\" WIDTH=\"8\"/></FIELDS></FIELD>"
        "</FIELDS></FIELD>")))
        << xml.toStdString();
    // The element of a nested row is named ROW plus the field, such as ROWLINES for LINES. The
    // second order has no lines and so no LINES element at all.
    EXPECT_TRUE(xml.contains(QStringLiteral(
        "<ROWDATA><ROW ID=\"1\" CUSTOMER=\"Łukasz\"><LINES><ROWLINES ITEM=\"bolt\" QTY=\"4\"/>"
        "<ROWLINES ITEM=\"nut €\" QTY=\"6\"><PARTS><ROWPARTS PART=\"a\"/><ROWPARTS PART=\"b\"/></PARTS></ROWLINES>"
        "</LINES></ROW><ROW ID=\"2\" CUSTOMER=\"Rossi\"/></ROWDATA>")))
        << xml.toStdString();
    // Reformatted with white space between the elements, it reads back the same.
    QString spaced = xml;
    // White space between elements is accepted, while other text there is refused, as one of the
    // bad packets in the next test shows.
    spaced.replace(QStringLiteral("><"), QStringLiteral(">\n  <"));
    TClientDataSet copy;
    copy.SetXMLData(spaced);
    EXPECT_EQ(copy.XMLData(), xml);
}

TEST(NestedDataSet, BadNestedPacketsAreRefused)
{
    TClientDataSet orders;
    FillOrders(orders);
    orders.MergeChangeLog();
    const QString good = orders.XMLData();
    // Each case changes one detail of a good packet: from is the text to look for, to is what
    // replaces it.
    const struct { const char* what; QString from, to; } cases[] = {
        {"nested field without fields", QStringLiteral("<FIELD attrname=\"PART\" fieldtype=\"string\" WIDTH=\"8\"/>"), QString()},
        {"unknown element in a row", QStringLiteral("<LINES><ROWLINES"), QStringLiteral("<LINEZ><ROWLINES")},
        {"wrong nested row element", QStringLiteral("<ROWPARTS PART=\"a\"/>"), QStringLiteral("<ROW PART=\"a\"/>")},
        {"nested value as an attribute", QStringLiteral("CUSTOMER=\"Rossi\""), QStringLiteral("CUSTOMER=\"Rossi\" LINES=\"x\"")},
        {"unknown nested field", QStringLiteral("PART=\"b\""), QStringLiteral("PARTX=\"b\"")},
        {"value too long", QStringLiteral("PART=\"b\""), QStringLiteral("PART=\"bbbbbbbbbbbb\"")},
        {"text in a row", QStringLiteral("<ROWPARTS PART=\"a\"/>"), QStringLiteral("<ROWPARTS PART=\"a\"/>text")},
        {"rows twice", QStringLiteral("</LINES></ROW>"), QStringLiteral("</LINES><LINES/></ROW>")},
    };
    TClientDataSet target;
    // Loaded with good data first, to show that a refused packet leaves the old contents in place.
    target.SetXMLData(good);
    for (const auto& c : cases) {
        QString bad = good;
        // If the text were not found, the replacement would do nothing and the case would load a
        // good packet.
        ASSERT_TRUE(bad.contains(c.from)) << c.what;
        bad.replace(c.from, c.to);
        EXPECT_THROW(target.SetXMLData(bad), EDatabaseError) << c.what;
        EXPECT_EQ(target.XMLData(), good) << c.what;
    }
    // A damaged nested value in the binary form.
    QByteArray binary = orders.SaveToBytes(TDataPacketFormat::dfBinary);
    // The search begins behind the first four bytes, so a match at the very start is passed over
    // and the one found lies further inside.
    const qsizetype inner = binary.indexOf("TVDP", 4);
    ASSERT_GT(inner, 0);
    binary[inner + 7] = char(99);
    EXPECT_THROW(target.LoadFromBytes(binary), EDatabaseError);
    EXPECT_EQ(target.XMLData(), good);
}

TEST(NestedDataSet, ProvidersCopyTheFlatValuesOnly)
{
    TClientDataSet orders;
    FillOrders(orders);
    orders.MergeChangeLog();
    TDataSetProvider provider;
    // The provider refers to orders, which is declared before it and so is destroyed after it.
    provider.SetDataSet(&orders);
    TClientDataSet copy;
    copy.SetProvider(&provider);
    copy.Open();
    ASSERT_EQ(copy.RecordCount(), 2);
    copy.First();
    EXPECT_EQ(copy.FieldByName(QStringLiteral("CUSTOMER"))->AsString(), QStringLiteral("Łukasz & Co"));
    // The field exists in the copy but has no value, as nested rows do not pass through the
    // provider.
    EXPECT_TRUE(copy.FieldByName(QStringLiteral("LINES"))->IsNull());
    // Flat changes still apply (the data-set field is no key).
    copy.Edit();
    copy.FieldByName(QStringLiteral("CUSTOMER"))->SetAsString(QStringLiteral("Neri"));
    copy.Post();
    // The argument is the number of errors allowed and the result the number that occurred.
    EXPECT_EQ(copy.ApplyUpdates(0), 0);
    orders.First();
    EXPECT_EQ(orders.FieldByName(QStringLiteral("CUSTOMER"))->AsString(), QStringLiteral("Neri"));
    // The lines of the source stay as they were, although the copy that sent the update never had
    // them.
    EXPECT_EQ(Items(*Nested(orders, "LINES")), (QStringList{QStringLiteral("bolt:4"), QStringLiteral("nut €:6")}));
}
