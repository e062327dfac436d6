// The record grid over a client data set of 100,000 rows and 10 columns,
// 40 rows visible: painting one page, Page Down, jumping to the last row and
// back, and the memory taken when opening. The same steps on a QTableView
// over a QStandardItemModel that holds the same rows are the yardstick. Run
// by hand; figures go to the note.

#include "BenchmarkSize.h"
#include "PzXDbGrid.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DataSource.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <memory>
#include <unistd.h>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();

namespace {

const int Rows = BenchSize(100000, 500);
constexpr int Columns = 10;
constexpr int VisibleRows = 40;

// The second number in statm is the resident size in pages: 25,600 pages of 4,096 bytes make 100.
// Gives 0 if the file cannot be opened or has too few parts. The figure covers the whole process,
// so callers work with differences between two readings.
double ResidentMegabytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = statm.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Shared by both setups so that they hold the same text: row 7, column 3 is R7C3. The longest at
// full size, R99999C9, has 8 characters and fits the fields' 12.
QString CellText(int row, int col)
{
    return QStringLiteral("R%1C%2").arg(row).arg(col);
}

// The grid points to the source and the source to the data set, so the order of the members
// matters: they are destroyed from the last to the first, and each goes before what it points to.
struct TGridSetup
{
    std::unique_ptr<TClientDataSet> Data;
    std::unique_ptr<TDataSource> Source;
    std::unique_ptr<TPzXDbGrid> Grid;
    double DataMegabytes = 0;
    double GridMegabytes = 0;

    TGridSetup()
    {
        // Three readings split the memory: up to loaded it is the rows, after that the source and
        // the grid. The grid must therefore not be created before the rows are in.
        const double before = ResidentMegabytes();
        Data = std::make_unique<TClientDataSet>();
        Data->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        for (int c = 1; c < Columns; ++c)
            Data->FieldDefs().Add(QStringLiteral("F%1").arg(c), TFieldType::ftString, 12);
        Data->CreateDataSet();
        Data->DisableControls();
        for (int r = 0; r < Rows; ++r) {
            // The ID counts from 1 and the cell texts from 0, so the record with ID 1 holds R0C1
            // to R0C9. The item model is filled the same way.
            QList<Variant> values{Variant(r + 1)};
            for (int c = 1; c < Columns; ++c)
                values << Variant(CellText(r, c));
            Data->AppendRecord(values);
        }
        Data->First();
        Data->EnableControls();
        const double loaded = ResidentMegabytes();
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        Grid = std::make_unique<TPzXDbGrid>(nullptr);
        Grid->SetDataSource(Source.get());
        Grid->SetBounds(0, 0, 1000, 100);
        // Each row takes its height plus one pixel. With row and title heights of 17, for
        // instance, forty rows need 720 and the grid becomes 18 + 720 + 30 = 768 high. The height
        // of 100 given above is provisional, until these measures can be read from the grid.
        const int rowStep = Grid->DefaultRowHeight() + 1;
        Grid->SetHeight(Grid->TitleRowHeight() + 1 + VisibleRows * rowStep + 30);
        DataMegabytes = loaded - before;
        GridMegabytes = ResidentMegabytes() - loaded;
    }
    void Paint(QImage& image)
    {
        TCanvas canvas(&image);
        Grid->PaintGrid(&canvas);
    }
};

// Built on first call, which must come after main has created the application and registered the
// classes. The benchmarks share it, along with its current record, so those that start from the
// top go there themselves.
TGridSetup& GridSetup()
{
    static TGridSetup setup;
    return setup;
}

// Needs GridSetup to exist already: the constructor takes the row height and the total height from
// it, and a grid first built in there would have its rows counted in Megabytes. The model takes
// ownership of the items, but the view does not own the model, which is why the model is declared
// first.
struct TTableSetup
{
    std::unique_ptr<QStandardItemModel> Model;
    std::unique_ptr<QTableView> View;
    double Megabytes = 0;

    TTableSetup()
    {
        const double before = ResidentMegabytes();
        Model = std::make_unique<QStandardItemModel>(Rows, Columns);
        for (int r = 0; r < Rows; ++r) {
            Model->setItem(r, 0, new QStandardItem(QString::number(r + 1)));
            for (int c = 1; c < Columns; ++c)
                Model->setItem(r, c, new QStandardItem(CellText(r, c)));
        }
        View = std::make_unique<QTableView>();
        View->setModel(Model.get());
        View->verticalHeader()->setDefaultSectionSize(GridSetup().Grid->DefaultRowHeight());
        View->resize(1000, GridSetup().Grid->Height());
        View->setCurrentIndex(Model->index(0, 0));
        Megabytes = ResidentMegabytes() - before;
    }
    void Paint(QImage& image) { View->render(&image); }
};

TTableSetup& TableSetup()
{
    static TTableSetup setup;
    return setup;
}

// The setup and the image are ready before the loop, so the figure is painting alone. The counter
// leaves out the title row and shows how many rows a page really had.
void BM_GridPaintPage(benchmark::State& state)
{
    TGridSetup& s = GridSetup();
    QImage image(s.Grid->Width(), s.Grid->Height(), QImage::Format_ARGB32);
    s.Data->First();
    for (auto _ : state)
        s.Paint(image);
    state.counters["rows"] = s.Grid->RowCount() - 1;
}
BENCHMARK(BM_GridPaintPage)->Unit(benchmark::kMillisecond);

void BM_TablePaintPage(benchmark::State& state)
{
    TTableSetup& s = TableSetup();
    QImage image(s.View->size(), QImage::Format_ARGB32);
    s.View->scrollToTop();
    for (auto _ : state)
        s.Paint(image);
}
BENCHMARK(BM_TablePaintPage)->Unit(benchmark::kMillisecond);

void BM_GridPageDown(benchmark::State& state)
{
    TGridSetup& s = GridSetup();
    QImage image(s.Grid->Width(), s.Grid->Height(), QImage::Format_ARGB32);
    s.Data->First();
    for (auto _ : state) {
        // Set anew each round, so nothing a key handler does to the variable reaches the next one.
        TWord key = VK_NEXT;
        s.Grid->KeyDown(key, {});
        s.Paint(image);
        // Starts over at the end; otherwise the remaining rounds would paint the same last page.
        // At 40 rows a page, the full size gives about 2,500 pages before this happens.
        if (s.Data->Eof())
            s.Data->First();
    }
}
BENCHMARK(BM_GridPageDown)->Unit(benchmark::kMillisecond);

void BM_TablePageDown(benchmark::State& state)
{
    TTableSetup& s = TableSetup();
    QImage image(s.View->size(), QImage::Format_ARGB32);
    s.View->scrollToTop();
    QScrollBar* bar = s.View->verticalScrollBar();
    for (auto _ : state) {
        // This scrolls the view and leaves the current cell where it is, whereas Page Down in the
        // grid goes through its key handling.
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        s.Paint(image);
        if (bar->value() == bar->maximum())
            s.View->scrollToTop();
    }
}
BENCHMARK(BM_TablePageDown)->Unit(benchmark::kMillisecond);

// One round is two jumps and two paints. It ends at the first row, where the next round begins.
void BM_GridLastAndBack(benchmark::State& state)
{
    TGridSetup& s = GridSetup();
    QImage image(s.Grid->Width(), s.Grid->Height(), QImage::Format_ARGB32);
    for (auto _ : state) {
        TWord end = VK_END;
        s.Grid->KeyDown(end, {TShiftStateFlag::ssCtrl});
        s.Paint(image);
        TWord home = VK_HOME;
        s.Grid->KeyDown(home, {TShiftStateFlag::ssCtrl});
        s.Paint(image);
    }
}
BENCHMARK(BM_GridLastAndBack)->Unit(benchmark::kMillisecond);

void BM_TableLastAndBack(benchmark::State& state)
{
    TTableSetup& s = TableSetup();
    QImage image(s.View->size(), QImage::Format_ARGB32);
    for (auto _ : state) {
        s.View->scrollToBottom();
        // Scrolling alone would leave the current cell behind, so it is moved as well, to match a
        // grid whose current record goes to the end.
        s.View->setCurrentIndex(s.Model->index(Rows - 1, 0));
        s.Paint(image);
        s.View->scrollToTop();
        s.View->setCurrentIndex(s.Model->index(0, 0));
        s.Paint(image);
    }
}
BENCHMARK(BM_TableLastAndBack)->Unit(benchmark::kMillisecond);

// Memory after opening, in megabytes of resident set: the data set's rows,
// what the grid adds over them, and the item model holding the same rows.
void BM_MemoryAfterOpening(benchmark::State& state)
{
    // The loop merely makes sure that both setups exist, the grid before the table. The figures
    // are those stored when each was built, possibly by an earlier benchmark, so the time reported
    // for this one says nothing.
    for (auto _ : state) {
        benchmark::DoNotOptimize(GridSetup());
        benchmark::DoNotOptimize(TableSetup());
    }
    state.counters["dataset_MB"] = GridSetup().DataMegabytes;
    state.counters["grid_MB"] = GridSetup().GridMegabytes;
    state.counters["itemmodel_MB"] = TableSetup().Megabytes;
}
BENCHMARK(BM_MemoryAfterOpening)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    // Without a display or an explicit choice Qt is told to draw offscreen. The platform is picked
    // in the QApplication constructor, so this has to come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
