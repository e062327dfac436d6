/*
 * Checks how records, field values and field definitions become XML text, and how records are
 * copied between datasets. People supplies a small dataset standing on its first record, and the
 * tests rely on that position because the record functions work on the current record. Optional
 * callbacks can leave fields out or replace values before they are escaped. Further tests cover
 * display names, the data source defaults and nested datasets.
 */
#include "PzDB.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzMultiLanguage.h"

#include <gtest/gtest.h>

namespace {

// Returns an open dataset that the caller owns. The name in the second row contains "<", so that
// escaping shows in the output.
std::unique_ptr<TClientDataSet> People()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds->CreateDataSet();
    for (auto [id, name] : {std::pair{1, "Rossi"}, std::pair{2, "a<b"}}) {
        ds->Append();
        ds->FieldByName(QStringLiteral("ID"))->SetAsInteger(id);
        ds->FieldByName(QStringLiteral("NAME"))->SetAsString(QString::fromLatin1(name));
        ds->Post();
    }
    // Appending leaves the cursor on the last record; without this step the single-record tests
    // would see a&lt;b instead of Rossi.
    ds->First();
    return ds;
}

} // namespace

TEST(PzDB, RecordAndDataSetXML)
{
    auto ds = People();
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("Record"), QString(), ds.get(), nullptr, nullptr),
              QStringLiteral("<Record><ID>1</ID><NAME>Rossi</NAME></Record>"));
    EXPECT_EQ(DataSetToXML(QStringLiteral("R"), QString(), ds.get(), false, nullptr, nullptr),
              QStringLiteral("<R><ID>1</ID><NAME>Rossi</NAME></R><R><ID>2</ID><NAME>a&lt;b</NAME></R>"));
    // Writing the whole dataset moves its cursor and doesn't put it back, so later code must
    // position it again.
    EXPECT_TRUE(ds->Eof());

    // When the filter rejects every field, the result is no text at all, not an empty R element.
    auto skipAll = [](TObject*, const QString&, TField*, bool& include) { include = false; };
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("R"), QString(), ds.get(), skipAll, nullptr), QString());
    auto upper = [](TField*, Variant& value) { value = Variant(VarToStr(value).toUpper()); };
    ds->First();
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("R"), QString(), ds.get(), nullptr, upper),
              QStringLiteral("<R><ID>1</ID><NAME>ROSSI</NAME></R>"));
    // What the event leaves or gives is escaped as a value, so the file still parses.
    auto keep = [](TField*, Variant&) {};
    // Puts text in place of the value of an integer field. The ampersand has to come out escaped
    // exactly once.
    auto markup = [](TField* field, Variant& value) {
        if (field->FieldName() == QLatin1String("ID"))
            value = Variant(QStringLiteral("x & y"));
    };
    ds->Next();
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("R"), QString(), ds.get(), nullptr, keep),
              QStringLiteral("<R><ID>2</ID><NAME>a&lt;b</NAME></R>"));
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("R"), QString(), ds.get(), nullptr, markup),
              QStringLiteral("<R><ID>x &amp; y</ID><NAME>a&lt;b</NAME></R>"));

    // A dataset without records gives empty text, with no enclosing element.
    TClientDataSet empty;
    empty.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    empty.CreateDataSet();
    EXPECT_EQ(DataSetToXML(QStringLiteral("R"), QString(), &empty, false, nullptr, nullptr), QString());
}

TEST(PzDB, FieldValueTexts)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("DT"), TFieldType::ftDateTime);
    ds.FieldDefs().Add(QStringLiteral("CUR"), TFieldType::ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("FL"), TFieldType::ftFloat);
    ds.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("D"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("T"), TFieldType::ftTime);
    ds.FieldDefs().Add(QStringLiteral("TS"), TFieldType::ftTimeStamp);
    ds.CreateDataSet();
    ds.Append();
    // The values are read while the new record is still being edited; nothing in this test is
    // posted.
    ds.Fields()[0]->SetAsDateTime(0);
    ds.Fields()[1]->SetAsFloat(12.5);
    ds.Fields()[2]->SetAsFloat(1.0 / 3.0);
    // The fields differ in how they are written: a date-time of zero is empty, currency has four
    // decimals, and one third is cut to eight. The integer is still null here and gives empty text
    // until -7 is set.
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[0]), QString());
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[1]), QStringLiteral("12.5000"));
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[2]), QStringLiteral("0.33333333"));
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[3]), QString());
    ds.Fields()[3]->SetAsInteger(-7);
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[3]), QStringLiteral("-7"));

    // Zero is no date, but as a time it is midnight.
    struct Case { int Field; double Value; const char* Text; };
    // Field is the position in the definitions above: 4 is D, 5 is T and 6 is TS. Whole numbers
    // are days and fractions are parts of a day, so 0.25 is 06:00:00 and the .5 in 45000.5 is
    // noon.
    const Case cases[] = {
        {4, 0, ""}, {6, 0, ""}, {5, 0, "00:00:00"}, {5, 0.25, "06:00:00"},
        {4, 45000, "15/03/2023"}, {6, 45000.5, "15/03/2023 12:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ds.Fields()[c.Field]->FieldName().toStdString() + " " + std::to_string(c.Value));
        ds.Fields()[c.Field]->SetAsDateTime(c.Value);
        EXPECT_EQ(FieldValueToXMLText(ds.Fields()[c.Field]), QString::fromLatin1(c.Text));
    }
    // Null and zero differ for a time: null gives empty text, zero gives midnight.
    ds.Fields()[5]->Clear();
    EXPECT_EQ(FieldValueToXMLText(ds.Fields()[5]), QString());
}

TEST(PzDB, FieldDefinitionsXML)
{
    auto ds = People();
    ds->Fields()[0]->SetVisible(false);
    ds->Fields()[1]->SetDisplayLabel(QStringLiteral("R&D <name>"));
    // Visible is written as 0 or -1, with -1 for true. ID has no label of its own, so its field
    // name is used, and the label of NAME is escaped like a value.
    EXPECT_EQ(FieldDefsToXML(QStringLiteral("Fields"), QStringLiteral("Field"), QStringLiteral("Nested"),
                             ds->Fields(), nullptr),
              QStringLiteral("<Fields><Field><FieldName>ID</FieldName><DisplayLabel>ID</DisplayLabel>"
                             "<DataType>ftInteger</DataType><Size>0</Size><Visible>0</Visible></Field>"
                             "<Field><FieldName>NAME</FieldName><DisplayLabel>R&amp;D &lt;name&gt;</DisplayLabel>"
                             "<DataType>ftString</DataType><Size>20</Size><Visible>-1</Visible></Field></Fields>"));
}

TEST(PzDB, RecordCopiesAndDisplayNames)
{
    auto source = People();
    TClientDataSet dest;
    dest.FieldDefs().Add(QStringLiteral("KEY"), TFieldType::ftInteger);
    dest.FieldDefs().Add(QStringLiteral("TEXT"), TFieldType::ftString, 3);
    dest.CreateDataSet();
    // Fields are matched by position, not by name: ID goes to KEY and NAME to TEXT. TEXT holds
    // three characters, so Rossi becomes Ros without an error.
    AppendRecordCopy(source.get(), &dest);
    EXPECT_EQ(dest.RecordCount(), 1);
    EXPECT_EQ(dest.Fields()[1]->AsString(), QStringLiteral("Ros"));
    // More fields in the copy than in the source: the record is cancelled.
    TClientDataSet wide;
    wide.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftInteger);
    wide.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftString, 5);
    wide.FieldDefs().Add(QStringLiteral("C"), TFieldType::ftString, 5);
    wide.CreateDataSet();
    EXPECT_ANY_THROW(AppendRecordCopy(source.get(), &wide));
    // The third field has no partner in the source. The failed copy must not leave the dataset in
    // insert mode, or the caller's next step would work on a half-filled record.
    EXPECT_EQ(wide.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(wide.RecordCount(), 0);

    EXPECT_EQ(GetDataSetDisplayName(nullptr), QString());
    dest.SetName(QStringLiteral("cdsPeople"));
    EXPECT_EQ(GetDataSetDisplayName(&dest), QStringLiteral("cdsPeople"));
}

TEST(PzDB, DataSourceDoesNotAutoEdit)
{
    TPzDataSource source;
    EXPECT_FALSE(source.AutoEdit());
    // Comparing addresses shows that the class is registered under its name and that the lookup
    // returns the very same class info object.
    EXPECT_EQ(FindClass(QStringLiteral("TPzDataSource")), &TPzDataSource::ClassInfo());
}

TEST(PzDB, NestedDataSetsWriteOneElementPerNestedRecord)
{
    TClientDataSet parent;
    // Set before the dataset is created, so that the dataset-typed field appears as a field
    // holding a nested dataset.
    parent.SetObjectView(true);
    parent.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    // The dot splits the name in two: Lines becomes the enclosing element and Line the element
    // repeated for each nested record.
    parent.FieldDefs().Add(QStringLiteral("Lines.Line"), TFieldType::ftDataSet);
    parent.CreateDataSet();
    auto* lines = dynamic_cast<TDataSetField*>(parent.Fields()[1]);
    ASSERT_NE(lines, nullptr);
    auto* nested = dynamic_cast<TClientDataSet*>(lines->NestedDataSet());
    ASSERT_NE(nested, nullptr);
    parent.Append();
    parent.Fields()[0]->SetAsInteger(7);
    // The parent record is posted first, then the nested rows are added while it is still current.
    parent.Post();
    // The nested dataset may already be open with fields of its own; it is defined here only if it
    // is not. The expected text therefore takes the field name from the dataset instead of
    // assuming N.
    if (!nested->Active()) {
        nested->FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
        nested->CreateDataSet();
    }
    ASSERT_GT(nested->Fields().Count(), 0);
    for (int n : {1, 2}) {
        nested->Append();
        nested->Fields()[0]->SetAsInteger(n);
        nested->Post();
    }
    QStringList paths;
    // Collects the paths and leaves the include flag alone, so nothing is filtered out. The
    // starting path is empty, which is why the nested one begins with a dot.
    auto record = [&](TObject*, const QString& path, TField*, bool&) { paths << path; };
    const QString name = nested->Fields()[0]->FieldName();
    EXPECT_EQ(DataSetRecordToXML(QStringLiteral("R"), QString(), &parent, record, nullptr),
              QStringLiteral("<R><ID>7</ID><Lines><Line><%1>1</%1></Line><Line><%1>2</%1></Line></Lines></R>").arg(name));
    EXPECT_TRUE(paths.contains(QStringLiteral(".Lines.Line")));
}
