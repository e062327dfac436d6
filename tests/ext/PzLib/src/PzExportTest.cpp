/*
 * Checks the data set exporters by writing a small sample data set to files and comparing the raw
 * bytes with stored files or literal text. Sample() supplies the records, an exporter is pointed
 * at them and configured, and ExportFile writes into the fixture's temporary folder. Two further
 * tests save or hand-write INI rules and check what an exporter takes over from them and which
 * files it refuses. The rest cover the pure text helpers, an export stopped by its callback, and a
 * packet loaded back into a client data set.
 */
#include "PzExport.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Reads without text translation, so line breaks and encoding are compared exactly as they lie on
// disk. A failed open is a non-fatal expectation: the test is marked failed but goes on with an
// empty array.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

QString ExpectedDir()
{
    // The trailing slash is needed because callers append a bare file name.
    return TestDataDir() + QStringLiteral("/ext/PzLib/PzExport/");
}

// Ten field types, a row of nulls, Unicode, and values holding the delimiter,
// the quote character and line breaks.
std::unique_ptr<TClientDataSet> Sample()
{
    auto ds = std::make_unique<TClientDataSet>();
    auto& defs = ds->FieldDefs();
    defs.Add(QStringLiteral("CODE"), TFieldType::ftInteger);
    defs.Add(QStringLiteral("NAME"), TFieldType::ftString, 12);
    defs.Add(QStringLiteral("QTY"), TFieldType::ftSmallint);
    defs.Add(QStringLiteral("ACTIVE"), TFieldType::ftBoolean);
    defs.Add(QStringLiteral("RATE"), TFieldType::ftFloat);
    defs.Add(QStringLiteral("PRICE"), TFieldType::ftCurrency);
    defs.Add(QStringLiteral("BORN"), TFieldType::ftDate);
    defs.Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
    defs.Add(QStringLiteral("BIG"), TFieldType::ftLargeint);
    defs.Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds->CreateDataSet();
    // Text is held as UTF-8 bytes and decoded with fromUtf8 when the fields are filled.
    struct Row
    {
        int code;
        const char* name;
        int qty;
        bool active;
        double rate;
        double price;
        TDateTime born;
        TDateTime stamp;
        int64_t big;
        const char* notes;
    };
    // The values sit at awkward edges. 9007199254740993 is 2^53 + 1, which a double cannot hold,
    // so a detour through floating point would change its last digit. STAMP has a date with time,
    // then a time alone, then a date alone, and 1e20 is too large for a 64-bit integer.
    const Row rows[] = {
        {42, "Rossi", 7, true, 3.5, 1234.5, EncodeDate(1970, 1, 2), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0),
         9007199254740993LL, "one"},
        {-42, "a;b \"q\"", -3, false, 42, -0.25, EncodeDate(2000, 12, 31), EncodeTime(8, 30, 0, 0), -5,
         "line1\r\nline2"},
        {3, "Z\xc3\xbc\xc3\xb1\xe2\x82\xac", 0, true, 1e20, 0, EncodeDate(1999, 1, 1), EncodeDate(2001, 5, 6), 0,
         ""},
    };
    // Fields are filled by position, so this order must match the order of the FieldDefs above.
    for (const Row& r : rows) {
        ds->Append();
        ds->Fields()[0]->SetAsInteger(r.code);
        ds->Fields()[1]->SetAsString(QString::fromUtf8(r.name));
        ds->Fields()[2]->SetAsInteger(r.qty);
        ds->Fields()[3]->SetAsBoolean(r.active);
        ds->Fields()[4]->SetAsFloat(r.rate);
        ds->Fields()[5]->SetAsFloat(r.price);
        ds->Fields()[6]->SetAsDateTime(r.born);
        ds->Fields()[7]->SetAsDateTime(r.stamp);
        ds->Fields()[8]->SetAsLargeInt(r.big);
        ds->Fields()[9]->SetAsString(QString::fromUtf8(r.notes));
        ds->Post();
    }
    ds->Append();
    ds->Post(); // every field null
    // Appending leaves the cursor at the end; callers get the data set on its first record.
    ds->First();
    return ds;
}

// GoogleTest makes a new fixture object for each test, so each test has its own folder, deleted
// with its contents afterwards. File names therefore cannot clash between tests.
class PzExportTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST_F(PzExportTest, ExportsMatchExpectedFiles)
{
    struct Case
    {
        // Serves three times: as the trace label, as the output name in the temporary folder and
        // as the name of the stored file to compare with.
        const char* expected;
        // A factory rather than a finished exporter, so that each case sets up its own subclass
        // and the loop handles them through the common base.
        std::function<std::unique_ptr<TPzDataSetToCustomExport>()> make;
    };
    const Case cases[] = {
        {"csv-quoted.txt", [] { return std::make_unique<TPzDatasetToCSV>(); }},
        {"csv-plain.txt",
         [] {
             auto e = std::make_unique<TPzDatasetToCSV>();
             e->SetQuoted(false);
             e->SetExportMemoFields(true);
             return e;
         }},
        {"text.txt",
         [] {
             auto e = std::make_unique<TPzDatasetToText>();
             e->SetExportMemoFields(true);
             return e;
         }},
        {"elements.xml", [] { return std::make_unique<TPzDatasetToXML>(); }},
        {"elements-header.xml",
         [] {
             auto e = std::make_unique<TPzDatasetToXML>();
             e->SetUTFEncoding(false);
             e->SetIncludeHeader(true);
             e->SetRootNodeName(QStringLiteral("my root"));
             return e;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Built anew for each case, so nothing an earlier export did to the cursor or the records
        // can leak into the next. It is declared before the exporter and so outlives it.
        auto ds = Sample();
        auto exporter = c.make();
        exporter->SetDataset(ds.get());
        const QString out = Path(QString::fromLatin1(c.expected));
        exporter->ExportFile(out, nullptr);
        EXPECT_EQ(ReadAll(out), ReadAll(ExpectedDir() + QString::fromLatin1(c.expected)));
        // Exporting must leave the caller's data set open.
        EXPECT_TRUE(ds->Active());
    }
}

TEST_F(PzExportTest, CsvItems)
{
    // ItemText cleans a single value and JoinItems builds the line from cleaned values. The CR LF
    // pair inside the value becomes one space, not two.
    TPzDatasetToCSV csv;
    // Quoted items keep the delimiter and the quote (doubled on joining).
    EXPECT_EQ(csv.ItemText(QStringLiteral("a;b\"c\r\nd")), QStringLiteral("a;b\"c d"));
    // A null string still yields a pair of quotes, so the number of columns in a line stays the
    // same.
    EXPECT_EQ(csv.JoinItems({QStringLiteral("a;b\"c"), QString()}), QStringLiteral("\"a;b\"\"c\";\"\""));
    // Without quotes nothing could protect a separator inside a value, so ItemText drops both the
    // delimiter and the quote character: a;b"c, line break, d becomes "abc d".
    csv.SetQuoted(false);
    EXPECT_EQ(csv.ItemText(QStringLiteral("a;b\"c\r\nd")), QStringLiteral("abc d"));
    EXPECT_EQ(csv.JoinItems({QStringLiteral("a"), QStringLiteral("b")}), QStringLiteral("a;b"));
}

TEST_F(PzExportTest, OnlyAcceptedFieldsAndEvents)
{
    auto ds = Sample();
    TPzDatasetToCSV csv;
    csv.SetDataset(ds.get());
    // With this setting and an empty list no field is exported, yet the lines are still written.
    csv.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
    const QString out = Path(QStringLiteral("none.txt"));
    csv.ExportFile(out, nullptr);
    // Five line breaks: one for the header and one for each of the four records, the null one
    // included.
    EXPECT_EQ(ReadAll(out), QByteArray("\r\n\r\n\r\n\r\n\r\n"));

    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("NAME")));
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("CODE")));
    // Finds the same field as "CODE", since the lookup ignores case, and adding a field twice does
    // not make a second entry. Hence the count of 2.
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("code")));
    EXPECT_EQ(csv.AcceptedFields().Count(), 2);
    csv.OnGetFieldName = [](TField*, QString& name) { name = name.toLower(); };
    // Runs for the values of both columns, so it has to pick out CODE itself; 42 is written as
    // "42!".
    csv.OnGetFieldValue = [](TField* field, Variant& value) {
        if (field->FieldName() == QLatin1String("CODE"))
            value = Variant(VarToStr(value) + QStringLiteral("!"));
    };
    // Of the codes 42, -42, 3 and null, only 42 and 3 pass; the null one reads as 0.
    csv.OnAcceptRecord = [](TDataSet* d, bool& accept) { accept = d->FieldByName(QStringLiteral("CODE"))->AsInteger() > 0; };
    csv.SetQuoted(false);
    // The list is emptied and refilled with NAME before CODE, yet the expected lines start with
    // code: columns follow the data set's field order, not the order of adding.
    csv.ResetAcceptedFields();
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("NAME")));
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("CODE")));
    // With an empty name the exporter writes to the file of the previous export again and replaces
    // its contents.
    csv.ExportFile(QString(), nullptr);
    EXPECT_EQ(ReadAll(out), QByteArray("code;name\r\n42!;Rossi\r\n3!;Z\xc3\xbc\xc3\xb1\xe2\x82\xac\r\n"));

    // Going back to all fields also empties the accepted list.
    csv.SetAcceptFieldType(TAcceptFieldType::afAll);
    EXPECT_EQ(csv.AcceptedFields().Count(), 0);
}

TEST_F(PzExportTest, FixedWidthNumbersKeepTheirValue)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("I"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("S"), TFieldType::ftSmallint);
    ds.FieldDefs().Add(QStringLiteral("F"), TFieldType::ftFloat);
    ds.FieldDefs().Add(QStringLiteral("C"), TFieldType::ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("D"), TFieldType::ftDateTime);
    ds.CreateDataSet();
    struct Case
    {
        int index;
        Variant value;
        const char* text;
    };
    // Numbers are padded to a fixed width per type: 11 characters for integers and currency, 5 for
    // smallints, 15 for floats. A minus sign takes the first place, so -42 has ten digits after
    // it. Floats are padded with zeros on the right, which "1E20" must not be, because zeros after
    // the exponent would change the value. Date-times leave out whichever part is zero.
    const Case cases[] = {
        {0, Variant(42), "00000000042"},
        {0, Variant(-42), "-0000000042"},
        {1, Variant(7), "00007"},
        {1, Variant(-7), "-0007"},
        {2, Variant(3.5), "3.5000000000000"},
        {2, Variant(42.0), "42.000000000000"},
        {2, Variant(-2.0), "-2.000000000000"},
        {2, Variant(1e20), "1E20"},
        {3, Variant(-1.5), "-00000001.5"},
        {4, Variant(true), "1"},
        {4, Variant(false), "0"},
        {5, Variant(EncodeDate(2024, 3, 1)), "20240301"},
        {5, Variant(EncodeTime(13, 5, 9, 0)), "13:05:09"},
        {5, Variant(EncodeDateTime(2024, 3, 1, 13, 5, 9, 0)), "20240301-13:05:09"},
    };
    // All cases overwrite fields of this one record, which is never posted; FieldText reads the
    // pending value.
    ds.Append();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ds.Fields()[c.index]->SetValue(c.value);
        EXPECT_EQ(TPzDatasetToText::FieldText(ds.Fields()[c.index]), QString::fromLatin1(c.text));
    }
}

TEST_F(PzExportTest, RulesFileRoundTrip)
{
    auto ds = Sample();
    TPzDatasetToCSV csv;
    csv.SetDataset(ds.get());
    csv.SetDelimiter(u'|');
    csv.SetQuotechar(u'\'');
    csv.SetAddFieldNames(false);
    csv.SetUserName(QStringLiteral("mario"));
    csv.SetOutputFileName(QStringLiteral("/data/out.txt"));
    csv.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("CODE")));
    csv.AddAcceptedField(ds->FieldByName(QStringLiteral("NAME")));
    const QString rules = Path(QStringLiteral("rules.ini"));
    csv.SaveIniRules(rules);
    EXPECT_EQ(ReadAll(rules), ReadAll(ExpectedDir() + QStringLiteral("csv-rules.ini")));
    // Compares addresses: the class named in the file must resolve to the one ClassInfo object of
    // the CSV exporter.
    EXPECT_EQ(TPzDataSetToCustomExport::GetIniRulesClass(rules), &TPzDatasetToCSV::ClassInfo());

    TPzDatasetToCSV back;
    // Must come before LoadIniRules, because the accepted fields are stored by name and are looked
    // up in the data set.
    back.SetDataset(ds.get());
    back.LoadIniRules(rules);
    EXPECT_EQ(back.Delimiter(), u'|');
    EXPECT_EQ(back.Quotechar(), u'\'');
    EXPECT_FALSE(back.AddFieldNames());
    EXPECT_EQ(back.UserName(), QStringLiteral("mario"));
    EXPECT_EQ(back.OutputFileName(), QStringLiteral("/data/out.txt"));
    EXPECT_EQ(back.AcceptFieldType(), TAcceptFieldType::afOnlyAccepted);
    ASSERT_EQ(back.AcceptedFields().Count(), 2);
    EXPECT_EQ(back.AcceptedFields().Objects(1), ds->FieldByName(QStringLiteral("NAME")));
    // Saving the loaded rules must reproduce the file byte for byte, which also covers settings
    // not checked one by one above.
    back.SaveIniRules(Path(QStringLiteral("again.ini")));
    EXPECT_EQ(ReadAll(Path(QStringLiteral("again.ini"))), ReadAll(rules));

    // Another exporter's file, another source, names without a data set.
    TPzDatasetToXML xml;
    // The file names the CSV class, so an exporter of another class refuses it.
    EXPECT_THROW(xml.LoadIniRules(rules), EReadError);
    TPzDatasetToCSV other;
    other.SetSourceDataId(QStringLiteral("ORDERS"));
    {
        // Edits stay in memory until UpdateFile writes them. From here on the rules belong to the
        // source CUSTOMERS, which the ORDERS exporter must reject with a message naming the file.
        TMemIniFile ini(rules);
        ini.WriteString(QStringLiteral("Component"), QStringLiteral("SourceDataId"), QStringLiteral("CUSTOMERS"));
        ini.UpdateFile();
    }
    try {
        other.LoadIniRules(rules);
        FAIL();
    } catch (const EReadError& e) {
        EXPECT_TRUE(e.Message().contains(rules));
    }
    TPzDatasetToCSV noData;
    // Differs from CUSTOMERS only in case, so the source check passes. Loading then fails with the
    // other exception type, because the accepted names cannot be resolved without a data set.
    noData.SetSourceDataId(QStringLiteral("customers"));
    EXPECT_THROW(noData.LoadIniRules(rules), TPzDBToExportError);
}

TEST_F(PzExportTest, RulesFileBadValuesGetDefaults)
{
    const QString rules = Path(QStringLiteral("bad.ini"));
    {
        TMemIniFile ini(rules);
        // The lower-case class name is accepted, so class names in rules files are matched without
        // regard to case.
        ini.WriteString(QStringLiteral("Component"), QStringLiteral("ClassName"), QStringLiteral("tpzdatasettocsv"));
        ini.WriteString(QStringLiteral("ExportRules"), QStringLiteral("AcceptFieldType"), QStringLiteral("afSome"));
        ini.WriteString(QStringLiteral("CSV"), QStringLiteral("Delimiter"), QString());
        ini.WriteString(QStringLiteral("CSV"), QStringLiteral("Quotechar"), QString());
        ini.WriteString(QStringLiteral("XML"), QStringLiteral("RootNodeName"), QStringLiteral("my root"));
        ini.UpdateFile();
    }
    TPzDatasetToCSV csv;
    // Set to something other than the default first, so that afAll below proves the unknown name
    // "afSome" was replaced and not merely skipped.
    csv.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
    csv.LoadIniRules(rules);
    EXPECT_EQ(csv.AcceptFieldType(), TAcceptFieldType::afAll);
    EXPECT_EQ(csv.Delimiter(), u';');
    EXPECT_EQ(csv.Quotechar(), u'"');

    const QString unknown = Path(QStringLiteral("unknown.ini"));
    {
        TMemIniFile ini(unknown);
        ini.WriteString(QStringLiteral("Component"), QStringLiteral("ClassName"), QStringLiteral("TStringList"));
        ini.UpdateFile();
    }
    EXPECT_THROW(TPzDataSetToCustomExport::GetIniRulesClass(unknown), EReadError);
    // A missing file ends in the same exception as a class that is not an exporter.
    EXPECT_THROW(TPzDataSetToCustomExport::GetIniRulesClass(Path(QStringLiteral("missing.ini"))), EReadError);

    TPzDatasetToXML xml;
    EXPECT_THROW(xml.SetRootNodeName(QString()), EPropertyError);
    EXPECT_THROW(xml.SetHeaderFieldNodeName(QString()), EPropertyError);
    // The header field name keeps its space, while the record node name has both the slash and the
    // space turned into underscores.
    xml.SetHeaderFieldNodeName(QStringLiteral("a b"));
    EXPECT_EQ(xml.HeaderFieldNodeName(), QStringLiteral("a b"));
    xml.SetRecordNodeName(QStringLiteral("a/b c"));
    EXPECT_EQ(xml.RecordNodeName(), QStringLiteral("a_b_c"));
}

TEST_F(PzExportTest, StopAndMissingDataSet)
{
    TPzDatasetToCSV csv;
    EXPECT_THROW(csv.ExportFile(Path(QStringLiteral("x.txt")), nullptr), TPzDBToExportError);

    auto ds = Sample();
    csv.SetDataset(ds.get());
    int calls = 0;
    const QString out = Path(QStringLiteral("stop.txt"));
    try {
        // The callback returns true on calls 1 and 2 and false on call 3, which ends the export
        // with an exception. What was already written is kept.
        csv.ExportFile(out, [&](const QString&, int) { return ++calls < 3; });
        FAIL();
    } catch (const TPzDBToExportError& e) {
        EXPECT_EQ(e.Message(), PzCommonMessages::ERR_BREAK());
    }
    // The header and the two rows before the stop stay.
    EXPECT_EQ(ReadAll(out).count("\r\n"), 3);

    // The data set going away clears the reference.
    ds.reset();
    EXPECT_EQ(csv.Dataset(), nullptr);
}

TEST_F(PzExportTest, ClientDataSetPacketHoldsTheRecords)
{
    auto ds = Sample();
    TPzDatasetToXML xml;
    xml.SetAsClientDataSet(true);
    xml.SetDataset(ds.get());
    // Drops the null record, leaving three of the four.
    xml.OnAcceptRecord = [](TDataSet* d, bool& accept) { accept = !d->FieldByName(QStringLiteral("CODE"))->IsNull(); };
    const QString out = Path(QStringLiteral("packet.xml"));
    xml.ExportFile(out, nullptr);
    TClientDataSet back;
    back.LoadFromFile(out);
    ASSERT_EQ(back.RecordCount(), 3);
    // Both cursors advance in step. The rows line up only because the rejected record is the last
    // one in the source.
    ds->First();
    back.First();
    while (!back.Eof()) {
        for (int i = 0; i < back.FieldCount(); ++i)
            EXPECT_EQ(back.Fields()[i]->AsString(), ds->Fields()[i]->AsString()) << i;
        back.Next();
        ds->Next();
    }
}
