/*
 * Checks the import of text, CSV and XML data into client datasets, from single definition lines
 * up to complete importers. Definition lines are parsed into field definitions, these cut a text
 * line into typed values for one new record, and the file import adds the file name and line
 * number to an error. The fixture tests work with files in a temporary folder; some are written by
 * the matching exporter first and compared with their source field by field. Importers keep their
 * mappings and handlers from one import to the next, so later steps of a test depend on what
 * earlier ones set.
 */
#include "PzImport.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"
#include "PzExport.h"
#include "PzImportTextFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The file is flushed and closed when the local QFile goes out of scope, so it can be read as soon
// as this returns.
void WriteFile(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened fails the test but still returns empty bytes, since a function with
// a result cannot use ASSERT.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Used for both source and destination. The tests append values by position and compare fields by
// index, so the order of the fields matters, and it must also match SampleDefs.
std::unique_ptr<TClientDataSet> Destination()
{
    auto ds = std::make_unique<TClientDataSet>();
    ds->FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftInteger);
    ds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 30);
    ds->FieldDefs().Add(QStringLiteral("ACTIVE"), TFieldType::ftBoolean);
    ds->FieldDefs().Add(QStringLiteral("RATE"), TFieldType::ftFloat);
    ds->FieldDefs().Add(QStringLiteral("BORN"), TFieldType::ftDate);
    ds->FieldDefs().Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
    ds->CreateDataSet();
    return ds;
}

// The lengths equal those of the formats: "dd/mm/yyyy" has 10 characters and "dd/mm/yyyy hh:nn:ss"
// has 19. Minutes are "nn" because "mm" is the month.
const QStringList SampleDefs = {
    QStringLiteral("CODE=integer"),
    QStringLiteral("NAME=string(30)"),
    QStringLiteral("ACTIVE=boolean"),
    QStringLiteral("RATE=float"),
    QStringLiteral("BORN=date(10);dd/mm/yyyy"),
    QStringLiteral("STAMP=datetime(19);dd/mm/yyyy hh:nn:ss"),
};

class PzImportTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST(PzImportTextFile, DefinitionLines)
{
    struct Case
    {
        const char* line;
        const char* name;
        TFieldType type;
        int size;
        int precision;
        const char* format;
    };
    // A line is a name, "=" or ";", a type with an optional size and precision in brackets, and an
    // optional format after ";". A type that is not understood gives ftUnknown and no error:
    // "fmtmemo(x)" has no numeric size, and "date;dd/mm/yyyy" has a format but no size. The format
    // is kept even then.
    const Case cases[] = {
        {"Code=integer(5)", "Code", TFieldType::ftInteger, 5, 0, ""},
        {"Name=string(30);upper", "Name", TFieldType::ftString, 30, 0, "upper"},
        {"Price;currency(9,2)", "Price", TFieldType::ftCurrency, 9, 2, ""},
        {"Born=date(10);dd/mm/yyyy", "Born", TFieldType::ftDate, 10, 0, "dd/mm/yyyy"},
        {"Born=date", "Born", TFieldType::ftDate, 0, 0, ""},
        {"Born=date;dd/mm/yyyy", "Born", TFieldType::ftUnknown, 0, 0, "dd/mm/yyyy"},
        {"Pic=ImageFileName", "Pic", TFieldType::ftBlob, 0, 0, ""},
        {"Note=fmtmemo(x)", "Note", TFieldType::ftUnknown, 0, 0, ""},
        {"Stamp=datetime(19)", "Stamp", TFieldType::ftDateTime, 19, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TImportFieldDef def = ParseImportFieldDef(QString::fromLatin1(c.line));
        EXPECT_EQ(def.FieldName, QString::fromLatin1(c.name));
        EXPECT_EQ(def.DataType, c.type);
        EXPECT_EQ(def.Size, c.size);
        EXPECT_EQ(def.Precision, c.precision);
        EXPECT_EQ(def.Format, QString::fromLatin1(c.format));
    }
    // These do raise an error: no separator, a negative size, brackets in the wrong order and a
    // bracket without its partner. The message quotes the whole line.
    for (const char* wrong : {"no separator", "A=string(-1)", "A=string)5(", "A=string5)"}) {
        SCOPED_TRACE(wrong);
        try {
            ParseImportFieldDef(QString::fromLatin1(wrong));
            FAIL();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Field definition \"%1\" is wrong").arg(QString::fromLatin1(wrong)));
        }
    }
    try {
        ParseImportFieldDefs({QStringLiteral("A=integer"), QStringLiteral("bad")}, QStringLiteral("/x/a.fielddefs.txt"));
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("\"bad\" is wrong")));
        EXPECT_TRUE(e.Message().contains(QStringLiteral("File \"/x/a.fielddefs.txt\", line 2")));
    }
}

TEST(PzImportTextFile, NumberTextsAndBooleans)
{
    TImportFieldDef def;
    struct Case
    {
        const char* in;
        const char* format;
        const char* out;
    };
    // Blank text becomes "0", and a sign at the end moves to the front: "123-" gives "-123". The
    // format tells which character groups the thousands, and that one is removed: "1.234" with
    // "9.999" gives "1234". In "1,5" the comma is not the grouping character of "9.999", so the
    // text stays as it is.
    const Case cases[] = {
        {"", "", "0"}, {"  ", "", "0"}, {"123-", "", "-123"}, {"5+", "", "+5"},
        {"1.234", "9.999", "1234"}, {"1,234,567", "9,999,999", "1234567"}, {"1,5", "9.999", "1,5"},
    };
    for (const Case& c : cases) {
        QString text = QString::fromLatin1(c.in);
        def.Format = QString::fromLatin1(c.format);
        // The text is changed in place, so each case starts from a fresh copy of its input.
        NormalizeNumberText(text, def);
        EXPECT_EQ(text, QString::fromLatin1(c.out)) << c.in;
    }

    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("B"), TFieldType::ftBoolean);
    ds.CreateDataSet();
    const TImportFieldDefs defs = {ParseImportFieldDef(QStringLiteral("B=boolean"))};
    // Words for true are accepted in either case and in more than one language; the other texts,
    // the empty one included, read as false and raise no error.
    for (auto [text, value] : {std::pair{"S", true}, {"si", true}, {"TRUE", true}, {"1", true}, {"yes", true},
                               {"no", false}, {"0", false}, {"", false}}) {
        // Each call adds a record and leaves it current, so Fields()[0] is the value just
        // imported.
        ImportDelimitedLine(QString::fromLatin1(text), 1, defs, &ds, u';', true, u'"', QString());
        EXPECT_EQ(ds.Fields()[0]->AsBoolean(), value) << text;
    }
}

TEST(PzImportTextFile, FixedWidthLine)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 10);
    ds.FieldDefs().Add(QStringLiteral("PRICE"), TFieldType::ftCurrency);
    ds.FieldDefs().Add(QStringLiteral("SKIPPED"), TFieldType::ftString, 5);
    ds.CreateDataSet();
    const TImportFieldDefs defs = ParseImportFieldDefs(
        {QStringLiteral("CODE=integer(5)"), QStringLiteral("NAME=string(10)"), QStringLiteral("PRICE=currency(9,2)")});
    // The sizes cut the 24 characters one after another: 1 to 5 "00012", 6 to 15 "ROSSI" with its
    // blanks, 16 to 24 "000012345".
    ImportFixedWidthLine(QStringLiteral("00012ROSSI     000012345"), 0, defs, &ds, QString());
    EXPECT_EQ(ds.Fields()[0]->AsInteger(), 12);
    // The blanks that fill up the column are kept.
    EXPECT_EQ(ds.Fields()[1]->AsString(), QStringLiteral("ROSSI     "));
    // The precision of 2 puts the decimal point before the last two digits, so "000012345" is
    // 123.45. Currency counts in ten-thousandths, which makes 1234500.
    EXPECT_EQ(ds.Fields()[2]->AsCurrency(), Currency::FromRaw(1234500));
    // A dataset field without a definition is left null.
    EXPECT_TRUE(ds.Fields()[3]->IsNull());

    // A text that is no whole number is an error, not a zero; the record goes.
    try {
        // "0x012" must be refused and not read as the hexadecimal number 18. The 1 passed here is
        // the row that the message names; the position in it also counts from 1.
        ImportFixedWidthLine(QStringLiteral("0x012ROSSI     000012345"), 1, defs, &ds, QString());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QStringLiteral("Error reading Field \"CODE\" value: \"0x012\" from row 1, position 1 and length 5:\r\n"
                           "Error Message: ")))
            << e.Message().toStdString();
    }
    // The count is still 1 and the state is browse: the record begun for the bad line was
    // cancelled, not left half filled.
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
}

TEST(PzImportTextFile, DelimitedLines)
{
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("A"), TFieldType::ftString, 20);
    ds.FieldDefs().Add(QStringLiteral("N"), TFieldType::ftInteger);
    ds.FieldDefs().Add(QStringLiteral("F"), TFieldType::ftFloat);
    ds.FieldDefs().Add(QStringLiteral("M"), TFieldType::ftMemo);
    ds.CreateDataSet();
    const TImportFieldDefs defs = ParseImportFieldDefs(
        {QStringLiteral("A=string(20)"), QStringLiteral("N=integer"), QStringLiteral("F=float"), QStringLiteral("M=memo")});
    struct Case
    {
        const char* line;
        bool quoted;
        const char* a;
        int n;
        double f;
        const char* m;
    };
    // In the first line a delimiter inside quotes belongs to the text, a doubled quote stands for
    // one, the comma is the decimal sign and "|" in a memo becomes a line break. The second line
    // stops early, and its missing items read as 0 and "". An empty line still gives a record.
    const Case cases[] = {
        {"\"a;b \"\"q\"\"\";\"-7\";\"0,123456\";\"x|y\"", true, "a;b \"q\"", -7, 0.123456, "x\r\ny"},
        {"plain;5", true, "plain", 5, 0, ""},
        {"\"a;b\";5", false, "\"a", 0, 0, ""},
        {"", true, "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Here the items are "a and b" with a stray quote each, and the second is no integer for
        // N. The expected values in this row of the table are not used.
        if (!c.quoted) {
            // Without quoting a delimiter inside quotes ends the item.
            EXPECT_THROW(ImportDelimitedLine(QString::fromLatin1(c.line), 1, defs, &ds, u';', false, u'"', QString()),
                         Exception);
            continue;
        }
        ImportDelimitedLine(QString::fromLatin1(c.line), 1, defs, &ds, u';', true, u'"', QString());
        EXPECT_EQ(ds.Fields()[0]->AsString(), QString::fromLatin1(c.a));
        EXPECT_EQ(ds.Fields()[1]->AsInteger(), c.n);
        EXPECT_DOUBLE_EQ(ds.Fields()[2]->AsFloat(), c.f);
        EXPECT_EQ(ds.Fields()[3]->AsString(), QString::fromLatin1(c.m));
    }
    // The quote character can be chosen and is doubled in the same way. A delimiter at the end of
    // the line is followed by one more, empty item.
    EXPECT_EQ(SplitDelimitedLine(QStringLiteral("'a|b'|'it''s'|"), u'|', true, u'\''),
              QStringList({QStringLiteral("a|b"), QStringLiteral("it's"), QString()}));
}

TEST_F(PzImportTest, DelimitedFileStopsAtTheBadLineAndNamesIt)
{
    const QString data = Path(QStringLiteral("in.csv"));
    // Header, two good lines, a bad one, a good one; Windows-1252 bytes read as such.
    WriteFile(data, "CODE;NAME\r\n1;Caf\xe9\r\n2;b\r\nx;c\r\n4;d\r\n");
    // The dataset has no fields yet; the import creates them from the definitions.
    TClientDataSet ds;
    try {
        ImportDelimitedFile({QStringLiteral("CODE=integer"), QStringLiteral("NAME=string(10)")}, data, &ds,
                            QStringLiteral(";"), true, u'"', QString());
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Error reading Field \"CODE\" value: \"x\" from row 3")));
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("File \"%1\", line 4").arg(data))) << e.Message().toStdString();
    }
    // The two records before the bad line stay, and the good line after it is not imported.
    ASSERT_EQ(ds.RecordCount(), 2);
    ds.First();
    EXPECT_EQ(ds.Fields()[1]->AsString(), QStringLiteral("Caf\u00e9"));
}

TEST_F(PzImportTest, CsvExportReadsBack)
{
    auto source = Destination();
    struct Row
    {
        int code;
        const char* name;
        bool active;
        double rate;
        TDateTime born;
        TDateTime stamp;
    };
    // The values are picked to be awkward: the delimiter and quotes in a text, a euro sign, an
    // empty name, 29 February, a fraction with no exact binary form, a number small enough for an
    // exponent, and 31 December 1899, which is day 1 of TDateTime.
    const Row rows[] = {
        {42, "Rossi", true, 3.5, EncodeDate(1970, 1, 2), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)},
        {-42, "a;b \"q\" \xe2\x82\xac", false, 0.1, EncodeDate(2000, 12, 31), EncodeDateTime(1999, 1, 1, 0, 0, 1, 0)},
        {3, "", true, -1e-5, EncodeDate(1899, 12, 31), EncodeDateTime(2001, 5, 6, 23, 59, 59, 0)},
    };
    for (const Row& r : rows) {
        source->AppendRecord({Variant(r.code), Variant(QString::fromUtf8(r.name)), Variant(r.active), Variant(r.rate),
                              Variant::FromDateTime(r.born), Variant::FromDateTime(r.stamp)});
    }
    TPzDatasetToCSV exporter;
    exporter.SetDataset(source.get());
    const QString data = Path(QStringLiteral("people.txt"));
    exporter.ExportFile(data, nullptr);
    // The importer is not told this name. It derives it from the data file, "people.txt" giving
    // "people.fielddefs.csv", so the file has to be called exactly this.
    QFile defs(Path(QStringLiteral("people.fielddefs.csv")));
    ASSERT_TRUE(defs.open(QIODevice::WriteOnly));
    defs.write(SampleDefs.join(QStringLiteral("\r\n")).toUtf8());
    // Closed here because the importer reads it while this QFile is still in scope.
    defs.close();

    auto dest = Destination();
    TPzDatasetFromCSV importer;
    importer.SetDataset(dest.get());
    importer.ImportFile(data, nullptr);
    // ASSERT, since the loop below ends on the source alone and moves the destination along with
    // it.
    ASSERT_EQ(dest->RecordCount(), 3);
    source->First();
    dest->First();
    while (!source->Eof()) {
        for (int i = 0; i < source->FieldCount(); ++i)
            EXPECT_EQ(dest->Fields()[i]->Value(), source->Fields()[i]->Value()) << source->Fields()[i]->FieldName().toStdString();
        source->Next();
        dest->Next();
    }
    // A second import through the same importer works as the first.
    importer.ImportFile(data, nullptr);
    // An import adds to what is there: three records and the same three again make six.
    EXPECT_EQ(dest->RecordCount(), 6);
}

TEST_F(PzImportTest, TextImportNeedsDefinitions)
{
    const QString data = Path(QStringLiteral("plain.txt"));
    WriteFile(data, "00012ROSSI\r\n");
    auto dest = Destination();
    TPzDatasetFromText importer;
    // Without a dataset the import fails with its own error although the data file exists.
    EXPECT_THROW(importer.ImportFile(data, nullptr), TPzDBFromImportError);
    importer.SetDataset(dest.get());
    try {
        importer.ImportFile(data, nullptr);
        FAIL();
    } catch (const EInOutError& e) {
        // With no name set, the text importer looks beside the data file for
        // "plain.fielddefs.txt"; the message has to say which file it wanted.
        EXPECT_TRUE(e.Message().contains(Path(QStringLiteral("plain.fielddefs.txt")))) << e.Message().toStdString();
    }
    EXPECT_THROW(importer.ImportFile(Path(QStringLiteral("none.txt")), nullptr), EInOutError);

    WriteFile(Path(QStringLiteral("plain.fielddefs.txt")), "CODE=integer(5)\r\nNAME=string(5)\r\n");
    importer.SetFieldDefsFileName(Path(QStringLiteral("plain.fielddefs.txt")));
    importer.ImportFile(data, nullptr);
    // "00012ROSSI" is cut into two columns of five. They reach the destination by field name, and
    // its other four fields have no counterpart in the file.
    ASSERT_EQ(dest->RecordCount(), 1);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("CODE"))->AsInteger(), 12);
    EXPECT_EQ(dest->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("ROSSI"));
    // The dataset in which the importer holds the text must be closed again after the import.
    EXPECT_FALSE(importer.TextDataSet()->Active());
}

TEST_F(PzImportTest, MappingsEventsAndErrors)
{
    auto source = Destination();
    // Values are given for the first two fields only; the others stay null.
    source->AppendRecord({Variant(1), Variant(QStringLiteral("one"))});
    source->AppendRecord({Variant(2), Variant(QStringLiteral("two"))});
    source->AppendRecord({Variant(3), Variant(QStringLiteral("three"))});

    TClientDataSet dest;
    dest.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    dest.FieldDefs().Add(QStringLiteral("TITLE"), TFieldType::ftString, 30);
    dest.FieldDefs().Add(QStringLiteral("KIND"), TFieldType::ftString, 10);
    dest.FieldDefs().Add(QStringLiteral("GUID"), TFieldType::ftString, 32);
    dest.FieldDefs().Add(QStringLiteral("OTHER"), TFieldType::ftString, 10);
    dest.CreateDataSet();

    TPzDatasetFromCSV importer;
    importer.SetDataset(&dest);
    // The source stands on the left and the destination field on the right. The left side can be a
    // field name, a constant in quotes, @GUID@ for a generated value, or another special value,
    // which is passed to OnConvertSpecialValue. Destination names ignore case, as "title" shows.
    // OTHER is mapped twice and ends up with the result for @X@.
    importer.SetFieldMappings({QStringLiteral("CODE=ID"), QStringLiteral("NAME=title"), QStringLiteral("\"K\"=KIND"),
                               QStringLiteral("@GUID@=GUID"), QStringLiteral("=OTHER"), QStringLiteral("@X@=OTHER")});
    importer.OnConvertSpecialValue = [](const QString& v) { return Variant(v.toLower()); };
    int afterCount = 0;
    importer.AfterImportRecord = [&](TDataSet*) { ++afterCount; };
    QList<int> steps;
    importer.ImportFileFromDataSet(source.get(), [&](const QString&, int step) {
        steps.append(step);
        return true;
    });
    // The progress callback gets 0 at the start, 1 for each record and -1 at the end; returning
    // true lets the import go on.
    EXPECT_EQ(steps, QList<int>({0, 1, 1, 1, -1}));
    ASSERT_EQ(dest.RecordCount(), 3);
    EXPECT_EQ(afterCount, 3);
    dest.First();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("ID"))->AsInteger(), 1);
    EXPECT_EQ(dest.FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("one"));
    EXPECT_EQ(dest.FieldByName(QStringLiteral("KIND"))->AsString(), QStringLiteral("K"));
    // The generated value is 32 upper-case hexadecimal digits without dashes or braces, the exact
    // size of the GUID field.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$"))
                    .match(dest.FieldByName(QStringLiteral("GUID"))->AsString())
                    .hasMatch());
    EXPECT_EQ(dest.FieldByName(QStringLiteral("OTHER"))->AsString(), QStringLiteral("@x@"));
    dest.Next();
    EXPECT_NE(dest.FieldByName(QStringLiteral("GUID"))->AsString(), QString());

    // Append false overwrites the current record; a failing record is
    // dropped when the handler ignores it.
    importer.SetFieldMappings({QStringLiteral("NAME=TITLE")});
    // Source records 2 and 3 are refused, and the accepted one is written over an existing record,
    // so the count stays at 3.
    importer.OnAcceptRecord = [](TDataSet* s, bool& accept, bool& append) {
        append = false;
        accept = s->FieldByName(QStringLiteral("CODE"))->AsInteger() == 1;
    };
    importer.ImportFileFromDataSet(source.get(), nullptr);
    EXPECT_EQ(dest.RecordCount(), 3);
    dest.First();
    EXPECT_EQ(dest.FieldByName(QStringLiteral("TITLE"))->AsString(), QStringLiteral("one"));

    // The handler is removed because its append = false would also apply to the imports that
    // follow.
    importer.OnAcceptRecord = nullptr;
    // NAME goes into the integer field ID, so "one", "two" and "three" fail one after another.
    // Ignoring an error moves on to the next record, and the record numbers count from 1.
    importer.SetFieldMappings({QStringLiteral("NAME=ID")});
    QList<int> failed;
    importer.OnDatabaseError = [&](const Exception&, int recNo, bool& ignore) {
        failed.append(recNo);
        ignore = true;
    };
    importer.ImportFileFromDataSet(source.get(), nullptr);
    EXPECT_EQ(failed, QList<int>({1, 2, 3}));
    EXPECT_EQ(dest.RecordCount(), 3);
    importer.OnDatabaseError = nullptr;
    // With no handler the first error leaves the import. The destination must be back in browse
    // state, without an open record.
    EXPECT_THROW(importer.ImportFileFromDataSet(source.get(), nullptr), Exception);
    EXPECT_EQ(dest.State(), TDataSetState::dsBrowse);

    importer.SetFieldMappings({});
    int calls = 0;
    // The callback agrees to the first record and returns false at the second, which ends the
    // import with an error. The record added before that stays: 3 and 1 make 4.
    EXPECT_THROW(importer.ImportFileFromDataSet(source.get(), [&](const QString&, int step) { return step != 1 || ++calls < 2; }),
                 TPzDBFromImportError);
    EXPECT_EQ(dest.RecordCount(), 4);
}

TEST_F(PzImportTest, RulesFiles)
{
    const QString rules = Path(QStringLiteral("import.ini"));
    TPzDatasetFromCSV csv;
    // Delimiter, quoting and quote character are given unusual values that can be recognised in
    // the file and after loading.
    csv.SetDelimiter(u'\t');
    csv.SetQuoted(false);
    csv.SetQuotechar(u'\'');
    csv.SetDestDataId(QStringLiteral("ORDERS"));
    csv.SetInputFileName(QStringLiteral("/data/in.txt"));
    csv.SetFieldMappings({QStringLiteral("A=B"), QStringLiteral("\"x\"=C")});
    csv.SaveIniRules(rules);
    const QByteArray saved = ReadAll(rules);
    // The file is compared byte by byte, so the order of sections and keys, the blank lines
    // between sections and the ";" after each mapping are all fixed. The tab is written as it is.
    EXPECT_EQ(saved, QByteArray("[Component]\r\nClassName=TPzDatasetFromCSV\r\nDestDataId=ORDERS\r\n\r\n"
                                "[File]\r\nInputFileName=/data/in.txt\r\nDefaultExt=*.txt\r\n\r\n"
                                "[ImportRules]\r\nFieldMappings=A=B;\"x\"=C;\r\n\r\n"
                                "[CSV]\r\nDelimiter=\t\r\nQuoted=0\r\nQuotechar='\r\n"));
    // The class comes from the ClassName entry, so a caller can find out which importer to create
    // before loading the rules.
    EXPECT_EQ(TPzDataSetFromCustomImport::GetIniRulesClass(rules), &TPzDatasetFromCSV::ClassInfo());

    TPzDatasetFromCSV back;
    // Loading compares this with the id in the file and ignores case, so "orders" accepts rules
    // saved for "ORDERS".
    back.SetDestDataId(QStringLiteral("orders"));
    back.LoadIniRules(rules);
    // Loading must leave the rules file as it was.
    EXPECT_EQ(ReadAll(rules), saved);
    EXPECT_EQ(back.Quotechar(), u'\'');
    EXPECT_FALSE(back.Quoted());
    EXPECT_EQ(back.InputFileName(), QStringLiteral("/data/in.txt"));
    EXPECT_EQ(back.FieldMappings(), csv.FieldMappings());

    TPzDatasetFromCSV otherDest;
    otherDest.SetDestDataId(QStringLiteral("CUSTOMERS"));
    // Rules are refused when they were saved for another destination or, as below, by another
    // class; an exporter does not accept import rules either.
    EXPECT_THROW(otherDest.LoadIniRules(rules), EReadError);
    TPzDatasetFromXML xml;
    EXPECT_THROW(xml.LoadIniRules(rules), EReadError);
    TPzDatasetToCSV exporter;
    EXPECT_THROW(exporter.LoadIniRules(rules), EReadError);
    EXPECT_THROW(TPzDataSetToCustomExport::GetIniRulesClass(rules), EReadError);
    EXPECT_THROW(xml.SetRootNodeName(QString()), EPropertyError);
    xml.SetAsClientDataSet(false);
    EXPECT_THROW(xml.ImportFile(rules, nullptr), EComponentError);
}

TEST_F(PzImportTest, ClientDataSetPacketReadsBack)
{
    auto source = Destination();
    // The accented letter, "&" and "<x>" have to survive being written as XML and read again.
    source->AppendRecord({Variant(7), Variant(QStringLiteral("\u00e8 & <x>")), Variant(true), Variant(2.25),
                          Variant::FromDateTime(EncodeDate(2020, 2, 2)),
                          Variant::FromDateTime(EncodeDateTime(2020, 2, 2, 10, 11, 12, 0))});
    // Everything but the code is null, which tests whether empty numbers, dates and booleans come
    // back as null and not as zero or false.
    source->AppendRecord({Variant(8)});
    TPzDatasetToXML exporter;
    // The exporter has to be told to write a client dataset packet; the importer below reads one
    // without being told.
    exporter.SetAsClientDataSet(true);
    exporter.SetDataset(source.get());
    const QString packet = Path(QStringLiteral("packet.xml"));
    exporter.ExportFile(packet, nullptr);

    auto dest = Destination();
    TPzDatasetFromXML importer;
    importer.SetDataset(dest.get());
    importer.ImportFile(packet, nullptr);
    ASSERT_EQ(dest->RecordCount(), 2);
    source->First();
    dest->First();
    while (!source->Eof()) {
        for (int i = 0; i < source->FieldCount(); ++i) {
            // Texts travel as texts: a null string arrives empty.
            if (source->Fields()[i]->DataType() != TFieldType::ftString) {
                EXPECT_EQ(dest->Fields()[i]->IsNull(), source->Fields()[i]->IsNull()) << i;
            }
            // Compared as text for every field. A null string and an empty one both give "", so
            // this holds for the strings left out of the check above.
            EXPECT_EQ(dest->Fields()[i]->AsString(), source->Fields()[i]->AsString()) << i;
        }
        source->Next();
        dest->Next();
    }
}
