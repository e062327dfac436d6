// Export and import of 100,000 rows x 10 columns through .xlsx, beside the
// two floors: libxlsxwriter writing the same cells directly, and a bare scan
// of the package (zip part inflated, sheet XML read token by token).
#include "BenchmarkSize.h"
#include "ClientDataSet.h"
#include "DateUtils.h"
#include "Fields.h"
#include "PzExportExcel.h"
#include "PzImportExcel.h"
#include "PzImportExport.h"
#include "PzMultiLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

namespace {

// The four benchmarks share one data set and one temporary folder, both made on first use and kept
// until the process ends. The exporter and the direct writer each produce a workbook of the same
// values; the import and the bare scan both read export.xlsx, so their times refer to the same
// package. EnsureExported makes that package when the export benchmark has not run, for instance
// when a filter selects only the import. main sets up the classes and the language support before
// any data set exists.
const int Rows = BenchSize(100000, 500);

std::unique_ptr<TClientDataSet> MakeData()
{
    auto ds = std::make_unique<TClientDataSet>();
    auto& d = ds->FieldDefs();
    d.Add(QStringLiteral("C1"), TFieldType::ftInteger);
    d.Add(QStringLiteral("C2"), TFieldType::ftString, 30);
    d.Add(QStringLiteral("C3"), TFieldType::ftFloat);
    d.Add(QStringLiteral("C4"), TFieldType::ftCurrency);
    d.Add(QStringLiteral("C5"), TFieldType::ftDate);
    d.Add(QStringLiteral("C6"), TFieldType::ftBoolean);
    d.Add(QStringLiteral("C7"), TFieldType::ftString, 30);
    d.Add(QStringLiteral("C8"), TFieldType::ftInteger);
    d.Add(QStringLiteral("C9"), TFieldType::ftDateTime);
    d.Add(QStringLiteral("C10"), TFieldType::ftFloat);
    ds->CreateDataSet();
    // Without the change log the appended rows are not also recorded as pending inserts, which
    // would cost time and memory for every row.
    ds->SetLogChanges(false);
    // Values follow from the row number alone, so every run has the same data: row 2 holds 2,
    // "name 2", 1.0, 0.0246, day 40002, true, "text", -2, the same day at 06:00, and 2/7. The
    // dates repeat after 3,000 rows.
    for (int i = 0; i < Rows; ++i)
        ds->AppendRecord({Variant(i), Variant(QStringLiteral("name %1").arg(i)), Variant(i * 0.5),
                          Variant(Currency::FromRaw(int64_t(i) * 123)), Variant::FromDateTime(40000 + i % 3000),
                          Variant(i % 2 == 0), Variant(QStringLiteral("text")), Variant(-i),
                          Variant::FromDateTime(40000.25 + i % 3000), Variant(i / 7.0)});
    return ds;
}

TClientDataSet& Data()
{
    static std::unique_ptr<TClientDataSet> data = MakeData();
    return *data;
}

QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    return dir;
}

void BM_ExportExcel(benchmark::State& state)
{
    const QString file = Dir().filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        TPzDatasetToExcel exporter;
        exporter.SetDataset(&Data());
        exporter.ExportFile(file, nullptr);
    }
}

void BM_LibxlsxwriterDirect(benchmark::State& state)
{
    const QByteArray file = QFile::encodeName(Dir().filePath(QStringLiteral("direct.xlsx")));
    for (auto _ : state) {
        lxw_workbook* book = workbook_new(file.constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Foglio1");
        lxw_format* date = workbook_add_format(book);
        format_set_num_format(date, "dd/mm/yyyy");
        lxw_format* money = workbook_add_format(book);
        format_set_num_format(money, "#,##0.00");
        for (int c = 0; c < 10; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), QByteArray("C" + QByteArray::number(c + 1)).constData(), nullptr);
        for (int i = 0; i < Rows; ++i) {
            // Sheet row 0 holds the headings C1 to C10, so record i goes to row i + 1.
            const lxw_row_t r = lxw_row_t(i + 1);
            worksheet_write_number(sheet, r, 0, i, nullptr);
            worksheet_write_string(sheet, r, 1, QByteArray("name " + QByteArray::number(i)).constData(), nullptr);
            worksheet_write_number(sheet, r, 2, i * 0.5, nullptr);
            // The same amount as the raw currency value i * 123 in MakeData, which counts
            // ten-thousandths: for i = 2, 246 / 10,000 = 0.0246.
            worksheet_write_number(sheet, r, 3, i * 0.0123, money);
            worksheet_write_number(sheet, r, 4, 40000 + i % 3000, date);
            worksheet_write_boolean(sheet, r, 5, i % 2 == 0, nullptr);
            worksheet_write_string(sheet, r, 6, "text", nullptr);
            worksheet_write_number(sheet, r, 7, -i, nullptr);
            worksheet_write_number(sheet, r, 8, 40000.25 + i % 3000, date);
            worksheet_write_number(sheet, r, 9, i / 7.0, nullptr);
        }
        // Closing is what writes the package to disk, and it frees the book with its sheet and
        // formats, so it belongs inside the timed loop.
        workbook_close(book);
    }
}

void EnsureExported()
{
    const QString file = Dir().filePath(QStringLiteral("export.xlsx"));
    if (!QFile::exists(file)) {
        TPzDatasetToExcel exporter;
        exporter.SetDataset(&Data());
        exporter.ExportFile(file, nullptr);
    }
}

void BM_ImportExcel(benchmark::State& state)
{
    // Called before the loop, so a workbook that has to be made first is not part of the measured
    // time.
    EnsureExported();
    const QString file = Dir().filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        // A new, empty data set with the source's columns for each iteration, so none sees the
        // rows of an earlier one.
        TClientDataSet dest;
        dest.FieldDefs().Assign(Data().FieldDefs());
        dest.CreateDataSet();
        dest.SetLogChanges(false);
        TPzDataSetFromExcel importer;
        importer.SetDataset(&dest);
        importer.ImportFile(file, nullptr);
        benchmark::DoNotOptimize(dest.RecordCount());
    }
}

void BM_BarePackageScan(benchmark::State& state)
{
    EnsureExported();
    const QString file = Dir().filePath(QStringLiteral("export.xlsx"));
    for (auto _ : state) {
        const TExcelPackage package = TExcelPackage::FromFile(file);
        QXmlStreamReader xml(package.Read(QStringLiteral("xl/worksheets/sheet1.xml")));
        qint64 cells = 0;
        // atEnd() also turns true on a parse error, so a damaged sheet ends the loop. Only start
        // tags named c, the cells of a sheet, are counted; end tags are not.
        while (!xml.atEnd())
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("c"))
                ++cells;
        benchmark::DoNotOptimize(cells);
    }
}

} // namespace

BENCHMARK(BM_ExportExcel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibxlsxwriterDirect)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImportExcel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BarePackageScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void RegisterPlatformRtlClasses();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPzLibClasses();
    StartPzMultiLanguage();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
