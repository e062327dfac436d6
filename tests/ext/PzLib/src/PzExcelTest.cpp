#include "PzExportExcel.h"
#include "PzImportExcel.h"

#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "IniFiles.h"
#include "PzCommonMessages.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zlib.h>

namespace {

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
    ds->AppendRecord({Variant(42), Variant(QStringLiteral("Z\u00fc\u00f1\u20ac \u0416")), Variant(int64_t(5)),
                      Variant(true), Variant(0.1), Variant(Currency::FromRaw(12345678)),
                      Variant::FromDateTime(EncodeDate(1970, 1, 2)), Variant::FromDateTime(EncodeTime(8, 30, 15, 0)),
                      Variant::FromDateTime(EncodeDateTime(2024, 2, 29, 13, 5, 9, 0)),
                      Variant(QStringLiteral("line1\r\nline2"))});
    ds->AppendRecord({Variant(-7), Variant(QStringLiteral("a;b \"q\"")), Variant(int64_t(9007199254740993LL)),
                      Variant(false), Variant(-1e20), Variant(Currency::FromRaw(-25000)),
                      Variant::FromDateTime(EncodeDate(2000, 12, 31)), Variant::FromDateTime(EncodeTime(23, 59, 59, 0)),
                      Variant::FromDateTime(EncodeDateTime(1999, 1, 1, 0, 0, 1, 0)), Variant(QStringLiteral("x"))});
    ds->AppendRecord({Variant(3)}); // the rest empty
    ds->First();
    return ds;
}

void Put16(QByteArray& b, quint32 v)
{
    b.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
}

void Put32(QByteArray& b, quint32 v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A zip package of stored entries.
QByteArray Zip(const QList<std::pair<QString, QByteArray>>& entries)
{
    QByteArray out;
    QByteArray central;
    for (const auto& [name, data] : entries) {
        const QByteArray n = name.toUtf8();
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size()));
        const quint32 offset = quint32(out.size());
        Put32(out, 0x04034b50);
        Put16(out, 20), Put16(out, 0), Put16(out, 0), Put16(out, 0), Put16(out, 0);
        Put32(out, crc), Put32(out, quint32(data.size())), Put32(out, quint32(data.size()));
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
    const quint32 at = quint32(out.size());
    out += central;
    Put32(out, 0x06054b50);
    Put16(out, 0), Put16(out, 0), Put16(out, quint32(entries.size())), Put16(out, quint32(entries.size()));
    Put32(out, quint32(central.size())), Put32(out, at), Put16(out, 0);
    return out;
}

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
    for (auto [name, expected] : {std::pair{"/d/A.XLS", &jet}, {"/d/a.xlsx", &ace}, {"/d/a.xlsm", &ace},
                                  {"/d/a", &ace}, {"/d/a.txt", &ace}})
        EXPECT_EQ(GetExcelConnectionString(QString::fromLatin1(name)), expected->arg(QString::fromLatin1(name)));
    EXPECT_EQ(GetExcelDefaultExt(false), QStringLiteral(".xlsx"));
    EXPECT_EQ(GetExcelDefaultExt(true), QStringLiteral(".xltx"));
    EXPECT_EQ(TPzDatasetToExcel().DefaultExt(), QStringLiteral("*.xlsx"));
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
    const Case cases[] = {
        {TFieldType::ftInteger, 0, 3, 0},    {TFieldType::ftString, 40, 202, 40}, {TFieldType::ftMemo, 0, 203, 0},
        {TFieldType::ftString, 300, 203, 255}, {TFieldType::ftSmallint, 0, 2, 0}, {TFieldType::ftBoolean, 0, 11, 0},
        {TFieldType::ftFloat, 0, 5, 0},      {TFieldType::ftCurrency, 0, 6, 0},  {TFieldType::ftDateTime, 0, 7, 0},
        {TFieldType::ftLargeint, 0, 20, 0},  {TFieldType::ftGuid, 38, 202, 38},
    };
    for (int i = 0; i < int(std::size(cases)); ++i)
        ds.FieldDefs().Add(QStringLiteral("F%1").arg(i), cases[i].type, cases[i].size);
    ds.CreateDataSet();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ExcelColumnType(ds.Fields()[i]), cases[i].column);
        EXPECT_EQ(ExcelColumnSize(ds.Fields()[i]), cases[i].columnSize);
    }
    TPzDatasetToExcel excel;
    excel.OnGetFieldName = [](TField*, QString& name) { name = QStringLiteral("Net.price (EUR)=x!\\"); };
    EXPECT_EQ(excel.SheetColumnName(ds.Fields()[0]), QStringLiteral("Net_price EURx"));

    for (const char* bad : {"", "a[b", "a]b", "a:b", "a*b", "a?b", "a/b", "a\\b", "12345678901234567890123456789012"})
        EXPECT_THROW(CheckExcelSheetName(QString::fromLatin1(bad), QStringLiteral("/d/a.xlsx")), EDatabaseError) << bad;
    EXPECT_NO_THROW(CheckExcelSheetName(QStringLiteral("Foglio 1 (2024)"), QStringLiteral("/d/a.xlsx")));
}

TEST_F(PzExcelTest, WorkbookReadsBackWithTheSameValues)
{
    auto source = Typed();
    TPzDatasetToExcel exporter;
    exporter.SetDataset(source.get());
    exporter.SetExportMemoFields(true);
    const QString book = Path(QStringLiteral("out.xlsx"));
    exporter.ExportFile(book, nullptr);

    TExcelSheetReader reader(book, QStringLiteral("foglio1"));
    ASSERT_EQ(reader.Rows().size(), 4);
    const auto& row1 = reader.Rows().at(1);
    EXPECT_EQ(row1.at(0).kind, TExcelCell::Kind::Number);
    EXPECT_EQ(row1.at(3).kind, TExcelCell::Kind::Boolean);
    EXPECT_TRUE(row1.at(5).isCurrency);
    EXPECT_TRUE(row1.at(6).isDate);
    EXPECT_TRUE(row1.at(7).isDate);
    EXPECT_EQ(row1.at(9).text, QStringLiteral("line1\r\nline2"));
    // Beyond what a double carries exactly: text.
    EXPECT_EQ(reader.Rows().at(2).at(2).kind, TExcelCell::Kind::Text);
    EXPECT_EQ(reader.Rows().at(2).at(2).text, QStringLiteral("9007199254740993"));

    auto dest = Typed();
    dest->Close();
    dest->CreateDataSet();
    TPzDataSetFromExcel importer;
    importer.SetDataset(dest.get());
    importer.ImportFile(book, nullptr);
    ASSERT_EQ(dest->RecordCount(), 3);
    source->First();
    dest->First();
    while (!source->Eof()) {
        for (int i = 0; i < source->FieldCount(); ++i) {
            SCOPED_TRACE(source->Fields()[i]->FieldName().toStdString());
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
    exporter.SetReplaceOutputfile(false);
    EXPECT_THROW(exporter.ExportFile(book, nullptr), EDatabaseError);
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral(".stop.xlsx.partial"))));

    exporter.SetReplaceOutputfile(true);
    exporter.SetExcelSheetName(QStringLiteral("bad:name"));
    EXPECT_THROW(exporter.ExportFile(book, nullptr), EDatabaseError);
    EXPECT_THROW(exporter.ExportFile(Path(QStringLiteral("old.xls")), nullptr), EDatabaseError);
}

TEST_F(PzExcelTest, BrokenWorkbooksAreRefused)
{
    const QByteArray sheet =
        "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>Name</t></is></c><c r=\"C1\" "
        "t=\"inlineStr\"><is><t>name</t></is></c></row><row r=\"2\"><c r=\"A2\" t=\"b\"><v>1</v></c><c r=\"B2\" "
        "t=\"str\"><f>A1</f><v>cached</v></c><c r=\"C2\"><v>2.5</v></c></row></sheetData></worksheet>";
    const QByteArray good = Zip(MinimalWorkbook(sheet));
    TExcelSheetReader reader = TExcelSheetReader::FromBytes(good, QStringLiteral("data"), QStringLiteral("good.xlsx"));
    auto ds = reader.ToDataSet();
    ASSERT_EQ(ds->FieldCount(), 3);
    EXPECT_EQ(ds->Fields()[0]->FieldName(), QStringLiteral("Name"));
    EXPECT_EQ(ds->Fields()[1]->FieldName(), QStringLiteral("F2"));
    EXPECT_EQ(ds->Fields()[2]->FieldName(), QStringLiteral("F3"));
    EXPECT_TRUE(ds->Fields()[0]->AsBoolean());
    EXPECT_EQ(ds->Fields()[1]->AsString(), QStringLiteral("cached"));
    EXPECT_DOUBLE_EQ(ds->Fields()[2]->AsFloat(), 2.5);

    struct Case
    {
        const char* what;
        QByteArray bytes;
        QString sheet;
        qint64 limit;
        const char* message;
    };
    auto withSheet = [&](const QByteArray& s) { return Zip(MinimalWorkbook(s)); };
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
            FAIL();
        } catch (const EDatabaseError& e) {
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
    excel.SetTemplateFileName(QStringLiteral("/t/template.xltx"));
    EXPECT_EQ(excel.AcceptFieldType(), TAcceptFieldType::afAll);
    const QString rules = Path(QStringLiteral("excel.ini"));
    excel.SaveIniRules(rules);
    TMemIniFile ini(rules);
    EXPECT_EQ(ini.ReadString(QStringLiteral("Excel"), QStringLiteral("TemplateDataSetMapping"), QString()),
              QStringLiteral("Code;Name;"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Excel"), QStringLiteral("ExcelVersion"), QString()),
              QStringLiteral("ex2000"));
    excel.SetExcelVersion(TExcelVersion::ex2007);
    excel.SaveIniRules(rules);
    TPzDatasetToExcel back;
    back.LoadIniRules(rules);
    EXPECT_EQ(back.ExcelSheetName(), QStringLiteral("Orders"));
    EXPECT_EQ(back.ExcelVersion(), TExcelVersion::ex2007);
    EXPECT_EQ(back.TemplateFileName(), QStringLiteral("/t/template.xltx"));
    EXPECT_EQ(back.TemplateDataSetMapping(), QStringList({QStringLiteral("Code"), QStringLiteral("Name")}));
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
    lxw_workbook* book = workbook_new(QFile::encodeName(fileName).constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Foglio1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    worksheet_set_column(sheet, 0, 2, 20, nullptr);
    worksheet_write_string(sheet, 0, 0, "Name", bold);
    worksheet_write_string(sheet, 0, 1, "Flag", bold);
    worksheet_write_string(sheet, 0, 2, "CODE", bold);
    lxw_worksheet* notes = workbook_add_worksheet(book, "Notes");
    worksheet_write_string(notes, 0, 0, "kept as it is", nullptr);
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
    excel.SetTemplateDataSetMapping({QString(), QStringLiteral("ACTIVE")});
    const QString out = Path(QStringLiteral("orders.xlsx"));
    excel.ExportFile(out, nullptr);

    const TExcelPackage before = TExcelPackage::FromFile(templ);
    const TExcelPackage after = TExcelPackage::FromFile(out);
    EXPECT_EQ(after.Names(), before.Names());
    const TExcelSheetReader sheet = TExcelSheetReader::FromPackage(after, QStringLiteral("Foglio1"));
    for (const QString& part : before.Names()) {
        if (part == sheet.SheetPart() || part == QLatin1String("xl/styles.xml") ||
            part == QLatin1String("[Content_Types].xml"))
            continue;
        EXPECT_EQ(after.Read(part), before.Read(part)) << part.toStdString();
    }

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
    const QByteArray sheet1 = first.Read(QStringLiteral("xl/worksheets/sheet1.xml"));

    excel.SetReplaceOutputfile(false);
    excel.SetExcelSheetName(QStringLiteral("Second"));
    excel.SetAcceptFieldType(TAcceptFieldType::afOnlyAccepted);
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
    EXPECT_DOUBLE_EQ(second.Rows().at(1).at(1).number, EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
    EXPECT_EQ(TExcelSheetReader::FromPackage(both, QStringLiteral("Foglio1")).Rows().size(), 4);

    // The name is taken now; the workbook stays as it was.
    QFile f(book);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray kept = f.readAll();
    f.close();
    EXPECT_THROW(excel.ExportFile(book, nullptr), EDatabaseError);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), kept);
}
