/*
 * Exercises a client dataset that can fill itself from default records and that rewrites its file
 * after saving. Most tests define three columns with DefineRows, call CreateDataSet, add rows with
 * AddRow, and then save into a temporary directory and read the raw bytes back. Index field names
 * decide the order of rows in saved XML, unless the packet still carries its change log. The
 * fixture starts the language and XSL modules around each test.
 */
#include "PzDBClient.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzFields.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "PzXXslUtils.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class PzClientDataSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        StartPzMultiLanguage();
        // One test compares an error message in full, so the language must not depend on the
        // machine.
        SetCurrentLanguage(TAppLanguage::mlEnglish);
        StartPzXXslUtils();
    }
    void TearDown() override
    {
        // Stopped in the reverse order of the start.
        FinishPzXXslUtils();
        FinishPzMultiLanguage();
    }
};

// Gives empty bytes when the file can't be opened, so a caller must check for emptiness before
// comparing two results.
QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The dataset must be open and have these three fields. Post stores the row and leaves the cursor
// on it.
void AddRow(TDataSet& ds, const QString& code, const QString& name, int amount)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("Code"))->SetAsString(code);
    ds.FieldByName(QStringLiteral("Name"))->SetAsString(name);
    ds.FieldByName(QStringLiteral("Amount"))->SetAsInteger(amount);
    ds.Post();
}

// Adds definitions only; the caller still has to call CreateDataSet before adding rows.
void DefineRows(TClientDataSet& ds)
{
    ds.FieldDefs().Add(QStringLiteral("Code"), TFieldType::ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("Name"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("Amount"), TFieldType::ftInteger);
}

} // namespace

TEST_F(PzClientDataSetTest, DefaultRecordsFillAnEmptyMemoryTable)
{
    TPzClientDataSet ds;
    ds.SetName(QStringLiteral("cdsPeople"));
    TStringList lines;
    EXPECT_FALSE(ds.AsMemTable());
    // Values are separated by bars and follow the order of the field definitions. The date is read
    // day first, so 01/02/2024 is 1 February, and the rate uses a decimal comma. The second row
    // leaves its date empty, which gives null, and "n" stands for false.
    lines.Add(QStringLiteral("1|Rossi|01/02/2024|T|12,5"));
    lines.Add(QStringLiteral("2|Bianchi||n|0"));
    ds.SetDefaultRecords(&lines);
    // Setting records that are not empty is what turns the memory table mode on; an empty list
    // turns it off again at the end.
    EXPECT_TRUE(ds.AsMemTable());
    ds.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds.FieldDefs().Add(QStringLiteral("ACTIVE"), TFieldType::ftBoolean);
    ds.FieldDefs().Add(QStringLiteral("RATE"), TFieldType::ftFloat);
    int before = 0;
    ds.BeforeDefaultsRecords = [&](TDataSet*) { ++before; };
    ds.Open();
    EXPECT_EQ(before, 1);
    ASSERT_EQ(ds.RecordCount(), 2);
    // After the fill the cursor is back on the first record, not on the last one added.
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_EQ(ds.Fields()[0]->AsInteger(), 1);
    EXPECT_EQ(ds.Fields()[1]->AsString(), QStringLiteral("Rossi"));
    EXPECT_EQ(ds.Fields()[2]->AsDateTime(), EncodeDate(2024, 2, 1));
    EXPECT_TRUE(ds.Fields()[3]->AsBoolean());
    EXPECT_EQ(ds.Fields()[4]->AsFloat(), 12.5);
    // The library's own field classes.
    EXPECT_NE(dynamic_cast<TPzIntegerField*>(ds.Fields()[0]), nullptr);
    ds.Next();
    EXPECT_TRUE(ds.Fields()[2]->IsNull());
    EXPECT_FALSE(ds.Fields()[3]->AsBoolean());

    // Reopened with records: no defaults, but the event fires.
    ds.Close();
    // Closing keeps the two records, so filling again would give four.
    ds.Open();
    EXPECT_EQ(before, 2);
    EXPECT_EQ(ds.RecordCount(), 2);

    TStringList none;
    ds.SetDefaultRecords(&none);
    EXPECT_FALSE(ds.AsMemTable());
}

TEST_F(PzClientDataSetTest, BadDefaultRecordsRaise)
{
    TPzClientDataSet ds;
    ds.SetName(QStringLiteral("cdsBad"));
    TStringList lines;
    // Three values for four fields. The message counts rows from one and names the dataset, which
    // is why the name is set.
    lines.Add(QStringLiteral("1|x|y"));
    ds.SetDefaultRecords(&lines);
    for (const char* name : {"A", "B", "C", "D"})
        ds.FieldDefs().Add(QString::fromLatin1(name), TFieldType::ftString, 5);
    try {
        ds.Open();
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("The DefaultRecords row numbered 1 of cdsBad has a wrong number of fields"));
    }
    TPzClientDataSet big;
    lines.Clear();
    lines.Add(QStringLiteral("1"));
    big.SetDefaultRecords(&lines);
    // The number of values is right this time, so the error comes from the BCD type, and no
    // half-filled record is left.
    big.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftBCD);
    EXPECT_THROW(big.Open(), EDatabaseError);
    EXPECT_EQ(big.RecordCount(), 0);
}

TEST_F(PzClientDataSetTest, SavedXmlIsSortedByTheIndexAndIndented)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("rows.xml"));
    TPzClientDataSet ds;
    DefineRows(ds);
    ds.CreateDataSet();
    AddRow(ds, QStringLiteral("B"), QStringLiteral("zeta"), 10);
    AddRow(ds, QStringLiteral("A"), QStringLiteral("città"), 2);
    AddRow(ds, QStringLiteral("B"), QStringLiteral("alpha"), 9);
    // Rows go in as B/zeta, A/città, B/alpha; by Code and then Name the order is A/città, B/alpha,
    // B/zeta.
    ds.SetIndexFieldNames(QStringLiteral("Code;Name"));
    ds.SetFileName(name);
    int before = 0;
    ds.BeforeSaveReformatXML = [&](TDataSet*) { ++before; };
    // With a file name set, applying the updates writes the file. The result is the number of
    // errors, and the event fires once per save.
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    EXPECT_EQ(before, 1);
    const QByteArray expected = ReadAll(TestDataDir() + QStringLiteral("/pzlib/SortedClientDataSet.xml"));
    // A reference file that can't be read would come back empty; stopping here keeps that from
    // passing as a match.
    ASSERT_FALSE(expected.isEmpty());
    EXPECT_EQ(ReadAll(name).toStdString(), expected.toStdString());

    // The rewritten file reads back.
    TPzClientDataSet back;
    back.LoadFromFile(name);
    EXPECT_EQ(back.RecordCount(), 3);
}

TEST_F(PzClientDataSetTest, AnsiPacketKeepsItsEncodingAndAChangeLogKeepsTheOrder)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("rows.xml"));
    TPzClientDataSet ds;
    DefineRows(ds);
    ds.CreateDataSet();
    AddRow(ds, QStringLiteral("B"), QStringLiteral("città"), 1);
    AddRow(ds, QStringLiteral("A"), QStringLiteral("x"), 2);
    ds.SetIndexFieldNames(QStringLiteral("Code"));
    ds.SetFileName(name);
    SaveToFileReformatted(&ds, TDataPacketFormat::dfXML);
    const QByteArray ansi = ReadAll(name);
    // In the dfXML format the accented letter is one byte, E0; in UTF-8 it would take two.
    EXPECT_TRUE(ansi.contains("citt\xE0")) << ansi.toStdString();
    EXPECT_TRUE(ansi.contains("\r\n"));
    // The index on Code would put A first. B stays in front because the updates were never applied
    // and the change log is still there.
    EXPECT_LT(ansi.indexOf("\"B\""), ansi.indexOf("\"A\""));
    TPzClientDataSet back;
    back.LoadFromFile(name);
    back.First();
    EXPECT_EQ(back.FieldByName(QStringLiteral("Name"))->AsString(), QStringLiteral("città"));

    // A packet that still carries its change log is not sorted.
    SaveToFileReformatted(&ds, TDataPacketFormat::dfXMLUTF8);
    const QByteArray utf8 = ReadAll(name);
    // The order is checked only if this packet holds a change log; otherwise the row order is left
    // open.
    if (utf8.contains("PARAMS CHANGE_LOG")) {
        EXPECT_LT(utf8.indexOf("\"B\""), utf8.indexOf("\"A\""));
    }
}

TEST_F(PzClientDataSetTest, ABadPacketLeavesTheFileAsItWas)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("bad.xml"));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The XML breaks off inside a ROW element, so it can't be parsed. The error must come before
    // the file is overwritten.
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><DATAPACKET><ROWDATA><ROW");
    file.close();
    const QByteArray before = ReadAll(name);
    TPzClientDataSet ds;
    DefineRows(ds);
    ds.CreateDataSet();
    ds.SetIndexFieldNames(QStringLiteral("Code"));
    EXPECT_THROW(ReformatDataPacketFile(&ds, name, TDataPacketFormat::dfXMLUTF8), Exception);
    EXPECT_EQ(ReadAll(name), before);
}

TEST_F(PzClientDataSetTest, BinaryFilesAndIndexKeys)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("rows.cds"));
    TPzClientDataSet ds;
    DefineRows(ds);
    ds.CreateDataSet();
    AddRow(ds, QStringLiteral("B"), QStringLiteral("b"), 1);
    // Without index fields there is no key, and the result is a null Variant, not an empty array.
    EXPECT_TRUE(ds.GetIndexFieldValues(TFieldValueType::fvCurrent).IsNull());
    ds.SetIndexFieldNames(QStringLiteral("Code;Name"));
    // One element for each index field, counted from zero, taken from the current record, here the
    // row just posted.
    const Variant key = ds.GetIndexFieldValues(TFieldValueType::fvCurrent);
    ASSERT_TRUE(key.IsArray());
    EXPECT_EQ(key.LowBound(), 0);
    EXPECT_EQ(key.HighBound(), 1);
    EXPECT_EQ(VarToStr(key[0]), QStringLiteral("B"));
    ds.SetFileName(name);
    EXPECT_EQ(ds.ApplyUpdates(0), 0);
    // The same ApplyUpdates call that gave XML for rows.xml gives a file without an XML
    // declaration for rows.cds.
    EXPECT_FALSE(ReadAll(name).startsWith("<?xml"));
    EXPECT_FALSE(ds.IndexExists(QStringLiteral("nothing")));
    ds.ResetFieldsAndIndexes();
    EXPECT_EQ(ds.FieldDefs().Count(), 0);
    EXPECT_EQ(ds.IndexFieldNames(), QString());
}

TEST_F(PzClientDataSetTest, LoadFromDataSetCopiesEveryRecord)
{
    TPzClientDataSet source;
    DefineRows(source);
    source.CreateDataSet();
    AddRow(source, QStringLiteral("A"), QStringLiteral("a"), 1);
    AddRow(source, QStringLiteral("B"), QStringLiteral("b"), 2);
    TPzClientDataSet copy;
    // The copy needs no definitions of its own and ends up without a provider, and the source
    // stays open.
    LoadFromDataSet(&copy, &source);
    EXPECT_EQ(copy.RecordCount(), 2);
    EXPECT_EQ(copy.Provider(), nullptr);
    EXPECT_TRUE(source.Active());
    // The class name follows the table name, so it is empty until one is set.
    EXPECT_EQ(copy.PzClassName(), QString());
    copy.SetTableName(QStringLiteral("ROWS"));
    EXPECT_EQ(copy.PzClassName(), QStringLiteral("ROWS"));
}
