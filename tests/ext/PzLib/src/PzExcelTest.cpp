/*
 * Checks the export of datasets to xlsx workbooks and the import back, from naming rules and
 * column types up to whole files. Typed() supplies the rows that many tests export; the result is
 * then read with the sheet reader, imported into a second dataset, or compared part by part as a
 * package. Hand-built zip packages feed the reader with broken input and with forms the exporter
 * does not produce. The last group passes written workbooks to an external spreadsheet converter
 * and parses its CSV, so that writer and reader cannot agree on a shared mistake. Files live in a
 * temporary folder owned by the fixture.
 */
#include "PzExportExcel.h"
#include "PzImportExcel.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zlib.h>

namespace {

// Builds a dataset with one field per type and three rows: ordinary values, awkward values, and a
// row with just the first field set. Tests count on this order, on the column positions and on
// exactly three records.
std::unique_ptr<TClientDataSet> Typed()
{
    auto ds = std::make_unique<TClientDataSet>();
    auto& d = ds->FieldDefs();
    d.Add(QStringLiteral("CODE"), TFieldType::ftInteger);
    d.Add(QStringLiteral("NAME"), TFieldType::ftWideString, 40);
    d.Add(QStringLiteral("BIG"), TFieldType::ftLargeint);
    d.Add(QStringLiteral("ACTIVE"), TFieldType::ftBoolean);
    d.Add(QStringLiteral("RATE"), TFieldType::ftFloat);
    d.Add(QStringLiteral("PRICE"), TFieldType::ftCurrency);
    d.Add(QStringLiteral("BORN"), TFieldType::ftDate);
    d.Add(QStringLiteral("AT"), TFieldType::ftTime);
    d.Add(QStringLiteral("STAMP"), TFieldType::ftDateTime);
    d.Add(QStringLiteral("NOTES"), TFieldType::ftMemo);
    ds->CreateDataSet();
    // The raw currency value counts ten-thousandths, so 12345678 is 1234.5678. The name mixes
    // accented letters, the euro sign and a Cyrillic letter, and the memo has a CR LF inside.
    ds->AppendRecord({Variant(42), Variant(QStringLiteral("Z\u00fc\u00f1\u20ac \u0416")), Variant(int64_t(5)),
                      Variant(true), Variant(0.1), Variant(Currency::FromRaw(12345678)),
                      Variant::FromDateTime(EncodeDate(1970, 1, 2)), Variant::FromDateTime(EncodeTime(8, 30, 15, 0)),
                      Variant::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)),
                      Variant(QStringLiteral("line1\r\nline2"))});
    // 9007199254740993 is 2^53 + 1, the first positive integer a double cannot hold, so it shows
    // whether a large integer survives. Raw -25000 is -2.5, and the name contains a separator and
    // quotes.
    ds->AppendRecord({Variant(-7), Variant(QStringLiteral("a;b \"q\"")), Variant(int64_t(9007199254740993LL)),
                      Variant(false), Variant(-1e20), Variant(Currency::FromRaw(-25000)),
                      Variant::FromDateTime(EncodeDate(2000, 12, 31)), Variant::FromDateTime(EncodeTime(23, 59, 59, 0)),
                      Variant::FromDateTime(EncodeDateTime(1999, 1, 1, 0, 0, 1, 0)), Variant(QStringLiteral("x"))});
    // Fields without a value stay null, which lets the tests tell null from zero, False or an
    // empty date.
    ds->AppendRecord({Variant(3)}); // the rest empty
    // Appending leaves the cursor on the last record; callers expect to start at the first.
    ds->First();
    return ds;
}

// Writes the low byte first, as zip requires, and drops bits above the sixteenth.
void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

// Low half first: 0x04034b50 comes out as the bytes 50 4B 03 04.
void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A zip package of stored entries.
QByteArray Zip(const QList<std::pair<QString, QByteArray>>& entries)
{
    // Entries go to out while their directory records gather in central, because the directory has
    // to follow the last entry.
    QByteArray out;
    QByteArray central;
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        // Zip readers compare this checksum with the data, so it must be taken over the exact
        // bytes stored.
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        // Taken before the local header is appended: the directory record must point at the start
        // of that header.
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
        // Compressed and uncompressed size are the same number because the data is stored as it
        // is.
        Put32(out, crc), Put32(out, quint32(data.size())), Put32(out, quint32(data.size()));
        // The length is that of the UTF-8 bytes, not of the characters in the name.
        Put16(out, quint32(n.size())), Put16(out, 0);
        out += n + data;
        Put32(central, 0x02014b50);
        Put16(central, 20), Put16(central, 20), Put16(central, 0), Put16(central, 0), Put16(central, 0),
            Put16(central, 0);
        Put32(central, crc), Put32(central, quint32(data.size())), Put32(central, quint32(data.size()));
        Put16(central, quint32(n.size())), Put16(central, 0), Put16(central, 0), Put16(central, 0),
            Put16(central, 0);
        Put32(central, 0), Put32(central, offset);
        central += n;
    }
    // Has to be read before central is appended, as the end record gives the position where the
    // directory begins.
    const quint32 at = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, quint32(entries.size())), Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size())), Put32(out, at), Put16(out, 0);
    return out;
}

// The smallest set of parts the reader needs: the workbook names the sheet "Data" with id rId1,
// and the relationships lead from rId1 to the sheet part, relative to xl/. The workbook part must
// stay at index 0, since a later test edits it there.
QList<std::pair<QString, QByteArray>> MinimalWorkbook(const QByteArray& sheet)
{
    return {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"Data\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
}

// Gives each test a temporary folder of its own, which is removed with its content when the
// fixture is destroyed.
class PzExcelTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }
    QTemporaryDir FDir;
};

} // namespace

TEST(PzImportExport, ConnectionStringsAndExtensions)
{
    const QString jet = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Extended Properties=Excel 8.0");
    const QString ace =
        QStringLiteral("Provider=Microsoft.ACE.OLEDB.12.0;Data Source=%1;Extended Properties='Excel 12.0 Xml'");
    // The extension is compared without regard to case. Of these names just ".XLS" selects the
    // older provider; a missing or unknown extension falls back to the newer one.
    for (auto [name, expected] : {std::pair{"/d/A.XLS", &jet}, {"/d/a.xlsx", &ace}, {"/d/a.xlsm", &ace},
                                  {"/d/a", &ace}, {"/d/a.txt", &ace}})
        EXPECT_EQ(GetExcelConnectionString(QString::fromLatin1(name)), expected->arg(QString::fromLatin1(name)));
    EXPECT_EQ(GetExcelDefaultExt(false), QStringLiteral(".xlsx"));
    EXPECT_EQ(GetExcelDefaultExt(true), QStringLiteral(".xltx"));
    EXPECT_EQ(TPzDatasetToExcel().DefaultExt(), QStringLiteral("*.xlsx"));
    // The old template format is refused even in capitals, and the verdict comes from the file
    // name.
    EXPECT_THROW(CheckExcelWorkbookFormat(QStringLiteral("/d/a.XLT")), EDatabaseError);
    EXPECT_NO_THROW(CheckExcelWorkbookFormat(QStringLiteral("/d/a.xlsx")));
}

TEST(PzImportExport, ColumnTypesAndNames)
{
    TClientDataSet ds;
    struct Case
    {
        TFieldType type;
        int size;
        int column;
        int columnSize;
    };
    // A string of 40 keeps its size, while one of 300 moves to the column type that the memo has
    // and its size is cut to 255. The GUID field is treated like a string of 38, and types without
    // a length report 0.
    const Case cases[] = {
        {TFieldType::ftInteger, 0, 3, 0},    {TFieldType::ftString, 40, 202, 40}, {TFieldType::ftMemo, 0, 203, 0},
        {TFieldType::ftString, 300, 203, 255}, {TFieldType::ftSmallint, 0, 2, 0}, {TFieldType::ftBoolean, 0, 11, 0},
        {TFieldType::ftFloat, 0, 5, 0},      {TFieldType::ftCurrency, 0, 6, 0},  {TFieldType::ftDateTime, 0, 7, 0},
        {TFieldType::ftLargeint, 0, 20, 0},  {TFieldType::ftGuid, 38, 202, 38},
    };
    // Fields are added in the order of the cases, so the field at index i belongs to cases[i].
    for (int i = 0; i < int(std::size(cases)); ++i)
        ds.FieldDefs().Add(QStringLiteral("F%1").arg(i), cases[i].type, cases[i].size);
    ds.CreateDataSet();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ExcelColumnType(ds.Fields()[i]), cases[i].column);
        EXPECT_EQ(ExcelColumnSize(ds.Fields()[i]), cases[i].columnSize);
    }
    TPzDatasetToExcel excel;
    // The name given by the handler is still cleaned afterwards: the dot becomes an underscore,
    // while brackets, equals sign, exclamation mark and backslash vanish. The space stays, giving
    // "Net_price EURx".
    excel.OnGetFieldName = [](TField*, QString& name) { name = QStringLiteral("Net.price (EUR)=x!\\"); };
    EXPECT_EQ(excel.SheetColumnName(ds.Fields()[0]), QStringLiteral("Net_price EURx"));

    // Covers an empty name, each of the seven characters Excel forbids in sheet names, and a name
    // of 32 characters, one more than the 31 allowed.
    for (const char* bad : {"", "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "12345678901234567890123456789012"})
        EXPECT_THROW(CheckExcelSheetName(QString::fromLatin1(bad), QStringLiteral("/d/a.xlsx")), EDatabaseError) << bad;
    EXPECT_NO_THROW(CheckExcelSheetName(QStringLiteral("Foglio 1 (2024)"), QStringLiteral("/d/a.xlsx")));
}

TEST_F(PzExcelTest, WorkbookReadsBackWithTheSameValues)
{
    auto source = Typed();
    TPzDatasetToExcel exporter;
    exporter.SetDataset(source.get());
    // Needed for the NOTES column, which is checked at index 9 below.
    exporter.SetExportMemoFields(true);
    const QString book = Path(QStringLiteral("out.xlsx"));
    exporter.ExportFile(book, nullptr);

    // No sheet name was set, so the exporter used "Foglio1"; the lower-case spelling shows that
    // the lookup ignores case.
    TExcelSheetReader reader(book, QStringLiteral("foglio1"));
    // One header row and three records.
    ASSERT_EQ(reader.Rows().size(), 4);
    const auto& row1 = reader.Rows().at(1);
    EXPECT_EQ(row1.at(0).kind, TExcelCell::Kind::Number);
    EXPECT_EQ(row1.at(3).kind, TExcelCell::Kind::Boolean);
    // Currency and date cells are numbers in the file, so the reader has to recover these flags
    // for the import to pick the right type.
    EXPECT_TRUE(row1.at(5).isCurrency);
    EXPECT_TRUE(row1.at(6).isDate);
    EXPECT_TRUE(row1.at(7).isDate);
    EXPECT_EQ(row1.at(9).text, QStringLiteral("line1\r\nline2"));
    // Beyond what a double carries exactly: text.
    EXPECT_EQ(reader.Rows().at(2).at(2).kind, TExcelCell::Kind::Text);
    EXPECT_EQ(reader.Rows().at(2).at(2).text, QStringLiteral("9007199254740993"));

    auto dest = Typed();
    // Closing and creating again drops the three rows that Typed() put in and keeps the field
    // definitions, so that the records found later come from the import.
    dest->Close();
    dest->CreateDataSet();
    TPzDataSetFromExcel importer;
    importer.SetDataset(dest.get());
    importer.ImportFile(book, nullptr);
    // Must hold before the loop, which walks both datasets in step and tests for the end on source
    // alone.
    ASSERT_EQ(dest->RecordCount(), 3);
    source->First();
    dest->First();
    while (!source->Eof()) {
        for (int i = 0; i < source->FieldCount(); ++i) {
            SCOPED_TRACE(source->Fields()[i]->FieldName().toStdString());
            // Nulls are compared separately because a null and an empty value can give the same
            // text.
            EXPECT_EQ(dest->Fields()[i]->IsNull(), source->Fields()[i]->IsNull());
            EXPECT_EQ(dest->Fields()[i]->AsString(), source->Fields()[i]->AsString());
        }
        source->Next();
        dest->Next();
    }
}

TEST_F(PzExcelTest, StopKeepsTheRowsBefore)
{
    auto source = Typed();
    TPzDatasetToExcel exporter;
    exporter.SetDataset(source.get());
    const QString book = Path(QStringLiteral("stop.xlsx"));
    int calls = 0;
    // The callback returns true on call 1 (1 < 2) and false on call 2 (2 < 2 fails), which stops
    // the export with an exception. The file is still completed with the header and the first
    // record, hence two rows.
    EXPECT_THROW(exporter.ExportFile(book, [&](const QString&, int) { return ++calls < 2; }), TPzDBToExportError);
    TExcelSheetReader reader(book, QStringLiteral("Foglio1"));
    EXPECT_EQ(reader.Rows().size(), 2);
    EXPECT_EQ(reader.Rows().at(0).at(0).text, QStringLiteral("CODE"));

    // A kept workbook is not touched by an export that cannot add to it.
    const QByteArray before = [&] {
        QFile f(book);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // With replacing off the exporter would have to add a sheet, but "Foglio1" is already in the
    // workbook. It must raise and leave the bytes as they were.
    exporter.SetReplaceOutputfile(false);
    EXPECT_THROW(exporter.ExportFile(book, nullptr), EDatabaseError);
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // The failed export may not leave its temporary file beside the workbook.
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral(".stop.xlsx.partial"))));

    // With replacing on, an existing file is no longer an obstacle, so the errors that follow come
    // from the names.
    exporter.SetReplaceOutputfile(true);
    exporter.SetExcelSheetName(QStringLiteral("bad:name"));
    EXPECT_THROW(exporter.ExportFile(book, nullptr), EDatabaseError);
    EXPECT_THROW(exporter.ExportFile(Path(QStringLiteral("old.xls")), nullptr), EDatabaseError);
}

TEST_F(PzExcelTest, BrokenWorkbooksAreRefused)
{
    // The header row has no B1 and repeats the name of A1 in other case at C1. Below it stand a
    // Boolean, a formula with a cached string and a plain number.
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"C1\" "
        "t=\"inlineStr\"><is><t>name</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" "
        "t=\"str\"><f>A1</f><v>cached</v></c><c r=\"C2\"><v>2.5</v></c></row></sheetData></worksheet>";
    const QByteArray good = Zip(MinimalWorkbook(sheet));
    // Reads from memory; the last argument serves as the name to quote in messages. "data" finds
    // the sheet "Data" because case is ignored.
    TExcelSheetReader reader = TExcelSheetReader::FromBytes(good, QStringLiteral("data"), QStringLiteral("good.xlsx"));
    auto ds = reader.ToDataSet();
    ASSERT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(ds->Fields()[0]->FieldName(), QStringLiteral("Name"));
    // A column without a header is named after its position, counted from 1. C1 differs from A1 in
    // case alone, so it counts as a duplicate and becomes "F3" as well.
    EXPECT_EQ(ds->Fields()[1]->FieldName(), QStringLiteral("F2"));
    EXPECT_EQ(ds->Fields()[2]->FieldName(), QStringLiteral("F3"));
    EXPECT_TRUE(ds->Fields()[0]->AsBoolean());
    // The formula is not evaluated: A1 would give "Name", yet the cached value is what arrives.
    EXPECT_EQ(ds->Fields()[1]->AsString(), QStringLiteral("cached"));
    EXPECT_DOUBLE_EQ(ds->Fields()[2]->AsFloat(), 2.5);

    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString sheet;
        // Largest size in bytes accepted for a part of the package. The good workbook passes with
        // the default and fails at 100.
        qint64 limit;
        const char* message;
    };
    auto withSheet = [&](const QByteArray& s) { return Zip(MinimalWorkbook(s)); };
    // The shared string case asks for index 9 in a package that has no shared strings at all. The
    // cell errors must give the reference of the cell, such as B1 or A3.
    const Case cases[] = {
        {"not a zip", QByteArray("PK but not really"), QStringLiteral("Data"), 1 << 20, "no zip package"},
        {"missing sheet", good, QStringLiteral("Other"), 1 << 20, "no sheet \"Other\""},
        {"part over the limit", good, QStringLiteral("Data"), 100, "larger than 100 bytes"},
        {"dtd", withSheet("<!DOCTYPE x [<!ENTITY a \"b\">]><worksheet/>"), QStringLiteral("Data"), 1 << 20, "DTD"},
        {"bad shared string", withSheet("<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"s\"><v>9</v></c></row>"
                                        "</sheetData></worksheet>"),
         QStringLiteral("Data"), 1 << 20, "cell B1"},
        {"bad number", withSheet("<worksheet><sheetData><row r=\"3\"><c r=\"A3\"><v>x</v></c></row></sheetData>"
                                 "</worksheet>"),
         QStringLiteral("Data"), 1 << 20, "cell A3"},
        {"not xml", withSheet("<worksheet><sheetData>"), QStringLiteral("Data"), 1 << 20, "not well-formed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TExcelSheetReader::FromBytes(c.bytes, c.sheet, QStringLiteral("in.xlsx"), c.limit);
            // Reached when nothing was thrown; it reports the failure and leaves the test without
            // running the remaining cases.
            FAIL();
        } catch (const EDatabaseError& e) {
            // The message has to name the file and carry the phrase of its case, so a refusal for
            // some other reason does not pass.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("in.xlsx"))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().contains(QString::fromLatin1(c.message))) << e.Message().toStdString();
        }
    }
}

TEST_F(PzExcelTest, RulesFile)
{
    TPzDatasetToExcel excel;
    excel.SetExcelSheetName(QStringLiteral("Orders"));
    excel.SetTemplateDataSetMapping({QStringLiteral("Code"), QStringLiteral("Name")});
    excel.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
    // Setting a template puts the accepted field type back to afAll, so this call comes after
    // SetAcceptFieldType() to show the reset.
    excel.SetTemplateFileName(QStringLiteral("/t/template.xltx"));
    EXPECT_EQ(excel.AcceptFieldType(), TAcceptFieldType::afAll);
    const QString rules = Path(QStringLiteral("excel.ini"));
    excel.SaveIniRules(rules);
    TMemIniFile ini(rules);
    // Each name is followed by a semicolon, the last one too. Loading must not turn that trailing
    // separator into a third, empty name.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Excel"), QStringLiteral("TemplateDataSetMapping"), QString()),
              QStringLiteral("Code;Name;"));
    // The version was not set before this save, so this is the default in its written form.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Excel"), QStringLiteral("ExcelVersion"), QString()),
              QStringLiteral("ex2000"));
    // Moves away from the default, so that loading is proved by a value the new object would not
    // have by itself.
    excel.SetExcelVersion(TExcelVersion::ex2007);
    excel.SaveIniRules(rules);
    TPzDatasetToExcel back;
    back.LoadIniRules(rules);
    EXPECT_EQ(back.ExcelSheetName(), QStringLiteral("Orders"));
    EXPECT_EQ(back.ExcelVersion(), TExcelVersion::ex2007);
    EXPECT_EQ(back.TemplateFileName(), QStringLiteral("/t/template.xltx"));
    EXPECT_EQ(back.TemplateDataSetMapping(), QStringList({QStringLiteral("Code"), QStringLiteral("Name")}));
    // The rules file records which class wrote it, which lets a caller find the class to create
    // before loading. Exporters and importers each ask through their own base class.
    EXPECT_EQ(TPzDataSetToCustomExport::GetIniRulesClass(rules), &TPzDatasetToExcel::ClassInfo());

    TPzDataSetFromExcel importer;
    importer.SetExcelSheetName(QStringLiteral("Orders"));
    importer.SaveIniRules(Path(QStringLiteral("import.ini")));
    TPzDataSetFromExcel importBack;
    importBack.LoadIniRules(Path(QStringLiteral("import.ini")));
    EXPECT_EQ(importBack.ExcelSheetName(), QStringLiteral("Orders"));
    EXPECT_EQ(TPzDataSetFromCustomImport::GetIniRulesClass(Path(QStringLiteral("import.ini"))),
              &TPzDataSetFromExcel::ClassInfo());
}

namespace {

// A template made as a user would: a header row with a column that no field
// has, a second sheet, column widths.
void MakeTemplate(const QString& fileName)
{
    // The library is a C interface and takes the path as bytes in the encoding of the file system.
    lxw_workbook* book = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Foglio1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_set_column(sheet, 0, 2, 20, nullptr);
    worksheet_write_string(sheet, 0, 0, "Name", bold);
    // No field has this name, so the column can be filled through the mapping alone.
    worksheet_write_string(sheet, 0, 1, "Flag", bold);
    worksheet_write_string(sheet, 0, 2, "CODE", bold);
    lxw_worksheet* notes = workbook_add_worksheet(book, "Notes");
    worksheet_write_string(notes, 0, 0, "kept as it is", nullptr);
    // Closing writes the file and frees the workbook with its sheets and formats, so none of these
    // pointers may be used afterwards. A failed assertion here returns from this helper, not from
    // the test that called it.
    ASSERT_EQ(workbook_close(book), LXW_NO_ERROR);
}

} // namespace

TEST_F(PzExcelTest, TemplateFillKeepsTheOtherParts)
{
    const QString templ = Path(QStringLiteral("orders.xltx"));
    MakeTemplate(templ);
    auto source = Typed();
    TPzDatasetToExcel excel;
    excel.SetDataset(source.get());
    excel.SetTemplateFileName(templ);
    // The mapping goes by column position. The empty first entry leaves column A to its header
    // "Name", which finds NAME; the second sends ACTIVE to the "Flag" column; the third column
    // lies past the end of the list and goes by its header "CODE".
    excel.SetTemplateDataSetMapping({QString(), QStringLiteral("ACTIVE")});
    const QString out = Path(QStringLiteral("orders.xlsx"));
    excel.ExportFile(out, nullptr);

    const TExcelPackage before = TExcelPackage::FromFile(templ);
    const TExcelPackage after = TExcelPackage::FromFile(out);
    // The names must agree in order as well, so filling neither adds nor moves a part.
    EXPECT_EQ(after.Names(), before.Names());
    const TExcelSheetReader sheet = TExcelSheetReader::FromPackage(after, QStringLiteral("Foglio1"));
    // The filled sheet, the styles and the content types may differ; every other part has to be
    // identical byte for byte.
    for (const QString& part : before.Names()) {
        if (part == sheet.SheetPart() || part == QLatin1String("xl/styles.xml") ||
            part == QLatin1String("[Content_Types].xml"))
            continue;
        EXPECT_EQ(after.Read(part), before.Read(part)) << part.toStdString();
    }

    // The template's header row is used as it is and the three records follow it.
    ASSERT_EQ(sheet.Rows().size(), 4);
    EXPECT_EQ(sheet.Rows().at(0).at(0).text, QStringLiteral("Name"));
    EXPECT_EQ(sheet.Rows().at(1).at(0).text, QStringLiteral("Z\u00fc\u00f1\u20ac \u0416"));
    EXPECT_EQ(sheet.Rows().at(1).at(1).kind, TExcelCell::Kind::Boolean);
    EXPECT_EQ(sheet.Rows().at(1).at(2).number, 42);
    EXPECT_EQ(TExcelSheetReader::FromPackage(after, QStringLiteral("Notes")).Rows().at(0).at(0).text,
              QStringLiteral("kept as it is"));
    // A kept output file makes the copy fail.
    excel.SetReplaceOutputfile(false);
    EXPECT_THROW(excel.ExportFile(out, nullptr), EInOutError);
}

TEST_F(PzExcelTest, SecondSheetAppended)
{
    auto source = Typed();
    TPzDatasetToExcel excel;
    excel.SetDataset(source.get());
    const QString book = Path(QStringLiteral("book.xlsx"));
    excel.ExportFile(book, nullptr);
    const TExcelPackage first = TExcelPackage::FromFile(book);
    // Kept to prove later that appending a sheet leaves the first one untouched.
    const QByteArray sheet1 = first.Read(QStringLiteral("xl/worksheets/sheet1.xml"));

    // With replacing off and a sheet name not yet in the workbook, the export adds a sheet instead
    // of failing.
    excel.SetReplaceOutputfile(false);
    excel.SetExcelSheetName(QStringLiteral("Second"));
    excel.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
    // The two accepted fields become columns A and B, so PRICE and STAMP are looked up at indexes
    // 0 and 1 below.
    excel.AddAcceptedField(source->FieldByName(QStringLiteral("PRICE")));
    excel.AddAcceptedField(source->FieldByName(QStringLiteral("STAMP")));
    excel.ExportFile(book, nullptr);
    const TExcelPackage both = TExcelPackage::FromFile(book);
    EXPECT_EQ(both.Read(QStringLiteral("xl/worksheets/sheet1.xml")), sheet1);
    const TExcelSheetReader second = TExcelSheetReader::FromPackage(both, QStringLiteral("Second"));
    ASSERT_EQ(second.Rows().size(), 4);
    EXPECT_EQ(second.Rows().at(0).at(0).text, QStringLiteral("PRICE"));
    EXPECT_TRUE(second.Rows().at(1).at(0).isCurrency);
    EXPECT_TRUE(second.Rows().at(1).at(1).isDate);
    // Shows that the time of day is written at full precision, not rounded to a day.
    EXPECT_DOUBLE_EQ(second.Rows().at(1).at(1).number, EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
    EXPECT_EQ(TExcelSheetReader::FromPackage(both, QStringLiteral("Foglio1")).Rows().size(), 4);

    // The name is taken now; the workbook stays as it was.
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    // Closed before the export so that the test holds no handle on the file the exporter works
    // with; the same object is opened again afterwards.
    f.close();
    EXPECT_THROW(excel.ExportFile(book, nullptr), EDatabaseError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
}

namespace {

// The workbooks read and written here, checked against a spreadsheet
// program: gnumeric's ssconvert converts what we write to CSV, and the
// reader takes workbooks that program saved.
class OutputConsumers : public PzExcelTest
{
protected:
    // The CSV ssconvert makes of the workbook's first sheet, split into
    // lines of cells (quoted cells unquoted, line breaks kept).
    QList<QStringList> Converted(const QString& book)
    {
        // A missing program counts as a failure, not as a skipped test. The empty list returned
        // then also fails the caller's comparison.
        const QString ssconvert = QStandardPaths::findExecutable(QStringLiteral("ssconvert"));
        if (ssconvert.isEmpty()) {
            ADD_FAILURE() << "ssconvert is not installed: scripts/install-deps installs gnumeric";
            return {};
        }
        const QString csv = Path(QStringLiteral("converted.csv"));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), FDir.path()); // its settings stay in the test's folder
        p.setProcessEnvironment(env);
        // Error output joins standard output, so readAll() can show both when the exit code is not
        // 0.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(ssconvert, {QStringLiteral("--export-type=Gnumeric_stf:stf_csv"), book, csv});
        // Waits without a time limit; false here means, for example, that the program could not be
        // started.
        EXPECT_TRUE(p.waitForFinished(-1));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        QFile file(csv);
        if (!file.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "no CSV written";
            return {};
        }
        const QString text = QString::fromUtf8(file.readAll());
        // Starts with one line holding one empty cell, so lines.last().last() exists from the
        // first character on.
        QList<QStringList> lines{QStringList{QString()}};
        bool quoted = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (quoted) {
                // A doubled quote inside a quoted cell stands for one quote, and the extra step of
                // i skips its partner. This has to be tested before the closing quote: "a;b ""q"""
                // yields a;b "q", with the third of the final quotes ending the cell.
                if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                    lines.last().last() += u'"';
                    ++i;
                } else if (c == u'"') {
                    quoted = false;
                } else {
                    // Commas and line breaks inside quotes arrive here and stay part of the cell.
                    lines.last().last() += c;
                }
            } else if (c == u'"') {
                quoted = true;
            } else if (c == u',') {
                // The new cell is opened at the comma, so a trailing comma still yields an empty
                // last cell. A 3 followed by nine commas gives ten cells.
                lines.last() << QString();
            } else if (c == u'\n') {
                lines << QStringList{QString()};
            } else if (c != u'\r') {
                lines.last().last() += c;
            }
        }
        // The line break at the end of the file has opened one more line with a single empty cell;
        // it is dropped so that the size equals the number of rows.
        if (lines.last() == QStringList{QString()})
            lines.removeLast();
        return lines;
    }
};

TEST_F(OutputConsumers, AWrittenWorkbookConvertsToCSVWithTheValuesWritten)
{
    auto source = Typed();
    TPzDatasetToExcel exporter;
    exporter.SetDataset(source.get());
    exporter.SetExportMemoFields(true);
    const QString book = Path(QStringLiteral("out.xlsx"));
    exporter.ExportFile(book, nullptr);
    // What the program shows of each cell: the values of Typed(), numbers
    // as they are (the currency's ten-thousandths kept), dates and times in
    // the cell formats the writer gives them (date "yyyy/mm/dd", time
    // "hh:mm:ss"), Booleans as TRUE/FALSE, the memo's CR LF as one line break.
    const QList<QStringList> expected = {
        {"CODE", "NAME", "BIG", "ACTIVE", "RATE", "PRICE", "BORN", "AT", "STAMP", "NOTES"},
        {"42", QString::fromUtf8("Z\u00fc\u00f1\u20ac \u0416"), "5", "TRUE", "0.1", "1234.5678", "1970/01/02",
         "08:30:15", "2024/02/29 13:05:09", "line1\nline2"},
        {"-7", "a;b \"q\"", "9007199254740993", "FALSE", "-100000000000000000000", "-2.5", "2000/12/31",
         "23:59:59", "1999/01/01 00:00:01", "x"},
        {"3", "", "", "", "", "", "", "", "", ""},
    };
    // Compares rows, cells and their order at once. The last record must show nine empty cells,
    // not zeros or dates.
    EXPECT_EQ(Converted(book), expected);
}

TEST_F(OutputConsumers, DatesBeforeMarch1900ShowTheirDayAndReadBack)
{
    // The 1900 date system's serial numbers count a 29 February 1900: the
    // days before 1 March 1900 are written one less than TDateTime counts.
    TClientDataSet ds;
    ds.FieldDefs().Add(QStringLiteral("DAY"), TFieldType::ftDate);
    ds.CreateDataSet();
    // The days lie on both sides of the change: 28 February 1900 is 60 as a TDateTime and 59 in
    // the sheet, while 1 March 1900 is 61 in both. The other two are negative as TDateTime values.
    const TDateTime days[] = {EncodeDate(1815, 12, 10), EncodeDate(1900, 2, 28), EncodeDate(1900, 3, 1),
                              EncodeDate(1899, 12, 29)};
    for (TDateTime day : days)
        ds.AppendRecord({Variant::FromDateTime(day)});
    TPzDatasetToExcel exporter;
    exporter.SetDataset(&ds);
    const QString book = Path(QStringLiteral("old.xlsx"));
    exporter.ExportFile(book, nullptr);
    const QList<QStringList> expected = {{"DAY"}, {"1815/12/10"}, {"1900/02/28"}, {"1900/03/01"}, {"1899/12/29"}};
    EXPECT_EQ(Converted(book), expected);
    const TExcelSheetReader reader(book, QStringLiteral("Foglio1"));
    ASSERT_EQ(reader.Rows().size(), 5);
    // Row 0 is the header, so day i is in row i + 1. The reader has to undo the shift of the
    // writer to get the same numbers back.
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(reader.Rows().at(i + 1).at(0).number, days[i]) << i;
}

TEST_F(OutputConsumers, AnAppendedSheetIsListedInTheDocumentProperties)
{
    auto source = Typed();
    TPzDatasetToExcel excel;
    excel.SetDataset(source.get());
    const QString book = Path(QStringLiteral("book.xlsx"));
    excel.ExportFile(book, nullptr);
    excel.SetReplaceOutputfile(false);
    // The ampersand checks that the title is escaped when it is written into the XML of the
    // properties part.
    excel.SetExcelSheetName(QStringLiteral("Second & last"));
    excel.ExportFile(book, nullptr);
    const QString app = QString::fromUtf8(TExcelPackage::FromFile(book).Read(QStringLiteral("docProps/app.xml")));
    // Two worksheets, both titles, in sheet order (the XML of the part as
    // libxlsxwriter writes it: HeadingPairs "Worksheets" and a count,
    // TitlesOfParts a vector of the titles).
    EXPECT_TRUE(app.contains(QRegularExpression(
        QStringLiteral("<vt:lpstr>Worksheets</vt:lpstr>\\s*</vt:variant>\\s*<vt:variant>\\s*<vt:i4>2</vt:i4>"))))
        << app.toStdString();
    EXPECT_TRUE(app.contains(QRegularExpression(
        QStringLiteral("<TitlesOfParts>\\s*<vt:vector size=\"2\" baseType=\"lpstr\">\\s*<vt:lpstr>Foglio1</vt:lpstr>"
                       "<vt:lpstr>Second &amp; last</vt:lpstr>\\s*</vt:vector>"))))
        << app.toStdString();
    // The program opens it and shows the first sheet.
    EXPECT_EQ(Converted(book).size(), 4);
}

TEST_F(OutputConsumers, AWorkbookTheProgramSavedReadsBack)
{
    // Saved by ssconvert from a CSV of three lines: inline strings, numbers
    // and dates (one before 1900) with a "yyyy-mm-dd" format.
    const TExcelSheetReader reader(TestDataDir() + QStringLiteral("/pzlib/gnumeric-inline-strings-dates.xlsx"),
                                   QStringLiteral("in.csv"));
    // The line of column titles counts as a row here, so the two records are at indexes 1 and 2.
    ASSERT_EQ(reader.Rows().size(), 3);
    EXPECT_EQ(reader.Rows().at(0).at(2).text, QStringLiteral("Born"));
    EXPECT_EQ(reader.Rows().at(2).at(1).text, QString::fromUtf8("Z\u00fc \u00f1"));
    EXPECT_DOUBLE_EQ(reader.Rows().at(1).at(0).number, 1);
    // The cell holds a plain number; it is taken as a date because of its format.
    EXPECT_TRUE(reader.Rows().at(1).at(2).isDate);
    // A date before March 1900 written by another program must get the same one-day correction as
    // those from our own writer.
    EXPECT_DOUBLE_EQ(reader.Rows().at(1).at(2).number, EncodeDate(1815, 12, 10));
    EXPECT_DOUBLE_EQ(reader.Rows().at(2).at(2).number, EncodeDate(2024, 2, 29));
}

TEST_F(OutputConsumers, DateSystemsDateCellsSharedStringsAndCachedFormulas)
{
    // Minimal workbooks the program does not write, in the SpreadsheetML
    // form Excel saves: the 1904 date system (workbookPr date1904), ISO 8601
    // date cells (t="d"), a shared string, an inline string and a formula
    // with its cached value. Day 0 of the 1904 system is 1 January 1904.
    const QByteArray styles =
        "<styleSheet><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"yyyy-mm-dd\"/></numFmts>"
        "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/></cellXfs></styleSheet>";
    // The s attribute is a zero-based index into cellXfs, so s="1" picks the second entry, the one
    // with the date format. C1, D1 and H1 have no style and are dates by their type alone.
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\">"
        "<c r=\"A1\" s=\"1\"><v>0</v></c>"
        "<c r=\"B1\" s=\"1\"><v>43890.5</v></c>"
        "<c r=\"C1\" t=\"d\"><v>2024-02-29T13:05:09</v></c>"
        "<c r=\"D1\" t=\"d\"><v>1999-01-01</v></c>"
        "<c r=\"E1\" t=\"s\"><v>0</v></c>"
        "<c r=\"F1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
        "<c r=\"G1\"><f>1+1</f><v>2</v></c>"
        "<c r=\"H1\" t=\"d\"><v>08:30:15</v></c>"
        "</row></sheetData></worksheet>";
    // The same cells are read under both date systems, so any difference in the results comes from
    // the workbook setting.
    for (bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904);
        auto parts = MinimalWorkbook(sheet);
        // Index 0 is the workbook part of MinimalWorkbook(); the setting is inserted just ahead of
        // the list of sheets.
        parts[0].second.replace("<sheets>", date1904 ? "<workbookPr date1904=\"1\"/><sheets>" : "<sheets>");
        // Styles and shared strings are not mentioned in the relationships of this package, and
        // the reader is expected to find them all the same.
        parts.append({QStringLiteral("xl/styles.xml"), styles});
        parts.append({QStringLiteral("xl/sharedStrings.xml"), "<sst><si><t>shared</t></si></sst>"});
        const QString file = Path(QStringLiteral("book%1.xlsx").arg(int(date1904)));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Zip(parts));
        // Closing flushes the data, which must be on disk before the reader opens the file.
        out.close();
        const TExcelSheetReader reader(file, QStringLiteral("Data"));
        ASSERT_EQ(reader.Rows().size(), 1);
        const QList<TExcelCell>& row = reader.Rows().at(0);
        // Guards the fixed indexes below, one for each cell from A1 to H1.
        ASSERT_EQ(row.size(), 8);
        EXPECT_TRUE(row.at(0).isDate);
        EXPECT_DOUBLE_EQ(row.at(0).number, date1904 ? EncodeDate(1904, 1, 1) : 0.0); // day 0 of each
        // The same serial names days 1462 apart: 43890.5 is noon on 29 February 2020 counted from
        // 1900 and noon on 1 March 2024 counted from 1904.
        EXPECT_DOUBLE_EQ(row.at(1).number, date1904 ? EncodeDateTime(2024, 3, 1, 12, 0, 0, 0)
                                                    : EncodeDateTime(2020, 2, 29, 12, 0, 0, 0));
        // ISO dates name their day whatever the system.
        EXPECT_TRUE(row.at(2).isDate);
        // The time of day is a fraction worked out from the text, so the last bits may differ. The
        // tolerance of 1e-9 day is about 0.09 milliseconds.
        EXPECT_NEAR(row.at(2).number, EncodeDateTime(2024, 2, 29, 13, 5, 9, 0), 1e-9);
        EXPECT_DOUBLE_EQ(row.at(3).number, EncodeDate(1999, 1, 1));
        EXPECT_EQ(row.at(4).text, QStringLiteral("shared"));
        EXPECT_EQ(row.at(5).text, QStringLiteral("inline"));
        // The value comes from the cached result beside the formula.
        EXPECT_DOUBLE_EQ(row.at(6).number, 2);
        // A time without a date becomes a bare fraction of a day: 08:30:15 is 30615 of 86400
        // seconds, about 0.354.
        EXPECT_NEAR(row.at(7).number, EncodeTime(8, 30, 15, 0), 1e-9);
    }
    // A date cell that is no date names the cell.
    auto parts = MinimalWorkbook("<worksheet><sheetData><row r=\"1\"><c r=\"B1\" t=\"d\"><v>soon</v></c>"
                                 "</row></sheetData></worksheet>");
    QFile out(Path(QStringLiteral("bad.xlsx")));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Zip(parts));
    out.close();
    try {
        // The object is not used: reading happens in the constructor, so the error has to come
        // from there. The message must give both the cell and the text that was not a date.
        TExcelSheetReader(Path(QStringLiteral("bad.xlsx")), QStringLiteral("Data"));
        ADD_FAILURE() << "read";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("B1")) && e.Message().contains(QStringLiteral("soon")))
            << e.Message().toStdString();
    }
}

} // namespace
