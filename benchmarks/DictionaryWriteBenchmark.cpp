// Writing a dictionary of 100, 1,000 and 5,000 tables of 20 fields (an
// index, a relation and a trigger each) through the model and the file
// store: once with every name set through the model's setters, each checked
// against the whole dictionary as an import checks it, and once with the
// names set directly (the reference: the same files, no checks). Prints the
// time per table of both and their ratio at each size. Run by hand in a
// Release build; not a test.
#include "BenchmarkDictionary.h"
#include "BenchmarkSize.h"
#include "BenchmarkTiming.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "PersaPersistence.h"
#include "PzMultiLanguage.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <map>

namespace {

// Tables -> seconds per table, checked and direct: the elapsed time (the
// store syncs every file to the disk) and the processor time of the process.
std::map<int, double> checkedSeconds;
std::map<int, double> directSeconds;
std::map<int, double> checkedCpuSeconds;
std::map<int, double> directCpuSeconds;

void WriteTables(benchmark::State& state, bool checkNames)
{
    const int tables = int(state.range(0));
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto temp = std::make_unique<QTemporaryDir>();
        const QString folder = temp->path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        auto store = std::make_unique<TBenchmarkStore>(folder);
        TBenchmarkDictionaryShape shape;
        shape.Tables = tables;
        shape.CheckNames = checkNames;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuStart = ProcessorSeconds();
        WriteBenchmarkDictionary(store->Connector.get(), shape);
        total += timer.nsecsElapsed() / 1e9;
        cpu += ProcessorSeconds() - cpuStart;
        state.PauseTiming();
        store.reset();
        temp.reset();
        state.ResumeTiming();
    }
    const double perTable = total / double(state.iterations()) / tables;
    const double cpuPerTable = cpu / double(state.iterations()) / tables;
    (checkNames ? checkedSeconds : directSeconds)[tables] = perTable;
    (checkNames ? checkedCpuSeconds : directCpuSeconds)[tables] = cpuPerTable;
    state.counters["ms_per_table"] = perTable * 1000;
    state.counters["cpu_ms_per_table"] = cpuPerTable * 1000;
}

void report(const char* what, const std::map<int, double>& checkedTimes, const std::map<int, double>& directTimes)
{
    double lowest = 0, highest = 0;
    for (const auto& [tables, checked] : checkedTimes) {
        const auto direct = directTimes.find(tables);
        if (direct == directTimes.end())
            continue;
        std::printf("%s, %5d tables: checked %.3f ms/table, direct %.3f ms/table, ratio %.2f\n", what, tables,
                    checked * 1000, direct->second * 1000, checked / direct->second);
        lowest = lowest == 0 ? checked : std::min(lowest, checked);
        highest = std::max(highest, checked);
    }
    if (lowest > 0)
        std::printf("%s, checked time per table, largest over smallest: %.2f\n", what, highest / lowest);
    std::fflush(stdout);
}

} // namespace

BENCHMARK_CAPTURE(WriteTables, Checked, true)
    ->Arg(BenchSize(100, 5))
    ->Arg(BenchSize(1000, 10))
    ->Arg(BenchSize(5000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(WriteTables, Direct, false)
    ->Arg(BenchSize(100, 5))
    ->Arg(BenchSize(1000, 10))
    ->Arg(BenchSize(5000, 20))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv)
{
    StartDictionaryBenchmark();
    // --write-dictionary=<folder>: writes the 1,000-table dictionary (names
    // checked, two languages of descriptions) into the folder and stops, so
    // that the files of two builds can be compared byte for byte.
    const QString writeOption = QStringLiteral("--write-dictionary=");
    for (int i = 1; i < argc; ++i)
        if (const QString argument = QString::fromLocal8Bit(argv[i]); argument.startsWith(writeOption)) {
            const QString folder = argument.mid(writeOption.size()) + QStringLiteral("/");
            DictionaryDir = folder;
            {
                TBenchmarkStore store(folder);
                TBenchmarkDictionaryShape shape;
                shape.CheckNames = true;
                shape.Descriptions = true;
                WriteBenchmarkDictionary(store.Connector.get(), shape);
            }
            StopDictionaryBenchmark();
            return 0;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report("elapsed", checkedSeconds, directSeconds);
    report("processor", checkedCpuSeconds, directCpuSeconds);
    StopDictionaryBenchmark();
    return 0;
}
