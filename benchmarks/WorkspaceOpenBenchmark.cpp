// Opening a large dictionary through the workspace: the dictionary of the
// dictionary-open benchmark (1,000 tables of 20 fields in 10 modules) opened
// with OpenXMLRepository, which also opens every data set, compared with the
// model's own load and with a plain read of the files. Run by hand in a
// Release build; not a test.
#include "BenchmarkDictionary.h"
#include "BenchmarkTiming.h"
#include "DTavorin.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaPresentation.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

// Times three ways of going through one generated dictionary folder: opening and closing it in a
// TdmTavorin workspace, loading it as a model, and just reading its files. The first benchmark to
// ask for the folder causes it to be written, before its own loop starts. Each benchmark leaves
// its average elapsed and processor seconds in file-level variables, and main turns these into
// ratios after the runs. The class registrations and the persistence startup come before the
// benchmarks, since both writing and opening the dictionary happen inside them.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterCVFLibClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterSrcDictionaryClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();

namespace {

using TStore = TBenchmarkStore;

// The dictionary is written once per run.
const QString& dictionaryFolder()
{
    // Declared before root, so it exists when the lambda below asks for its path. As a static it
    // lasts until the process exits, and the folder is removed only then.
    static QTemporaryDir temp;
    // The lambda runs at the first call only; later calls return the same path. The store is local
    // to it and is destroyed before a benchmark gets the folder.
    static const QString root = [] {
        const QString folder = temp.path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        TStore store(folder);
        QFile ini(folder + QStringLiteral("Tavorin.ini"));
        // Constructing the QFile above does not touch the disk, so making the folder here is early
        // enough; open would not create a missing one.
        QDir().mkpath(folder);
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[GRYPHELX]\r\nNAME=Benchmark\r\n");
        WriteBenchmarkDictionary(store.Connector.get());
        return folder;
    }();
    return root;
}

// Average seconds per iteration. A value stays zero when its benchmark did not run, for instance
// because of a filter on the command line, and main tests for that before dividing.
double workspaceSeconds = 0;
double modelSeconds = 0;
double readSeconds = 0;
// Processor seconds of the same rounds: what the other load of a shared
// machine changes least.
double workspaceProcessor = 0;
double modelProcessor = 0;
double readProcessor = 0;

void OpenWorkspace(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    // One workspace serves all the iterations; creating and deleting it is left out of the
    // figures.
    TdmTavorin* workspace = CreateDataModule<TdmTavorin>(nullptr);
    qint64 nanoseconds = 0;
    double processor = 0;
    int tables = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        // Read before the timer starts and again after it is read, so the processor span encloses
        // the elapsed one.
        const double start = ProcessorSeconds();
        timer.start();
        workspace->OpenXMLRepository(root);
        // The count has to be taken while the repository is open. Closing is part of the timed
        // span and lets the next iteration open it again.
        tables = workspace->tbTables->RecordCount();
        workspace->CloseXMLRepository();
        nanoseconds += timer.nsecsElapsed();
        processor += ProcessorSeconds() - start;
    }
    delete workspace;
    state.counters["tables"] = tables;
    // The sum is averaged over the rounds: 6,000,000,000 ns over 3 iterations gives 2.0 s.
    workspaceSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    workspaceProcessor = processor / double(state.iterations());
}

void OpenModel(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const double start = ProcessorSeconds();
        timer.start();
        // DoNotOptimize keeps the otherwise unused result from being discarded by the optimizer.
        benchmark::DoNotOptimize(OpenBenchmarkDictionary(root));
        nanoseconds += timer.nsecsElapsed();
        processor += ProcessorSeconds() - start;
    }
    modelSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    modelProcessor = processor / double(state.iterations());
}

void ReadEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        const double start = ProcessorSeconds();
        timer.start();
        benchmark::DoNotOptimize(ReadBenchmarkDictionaryFiles(root));
        nanoseconds += timer.nsecsElapsed();
        processor += ProcessorSeconds() - start;
    }
    readSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    readProcessor = processor / double(state.iterations());
}

// With a fixed iteration count the library does not rerun a function to find one, so each average
// covers exactly these three rounds.
BENCHMARK(OpenWorkspace)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OpenModel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this must come first.
    // A platform or display that is already set is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcDictionaryClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
    RegisterWorkspaceClasses();
    PersaPersistenceStartup();
    PersaRegisterClasses({&TPzPersaObject::ClassInfo()});
    RegisterDictModelPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    PersaObjectSupport = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Without a plain read there is no divisor, so the line is left out.
    if (readSeconds > 0)
        std::printf("workspace open %.3f s, model load %.3f s, plain read %.3f s, ratios %.2f and %.2f\n",
                    workspaceSeconds, modelSeconds, readSeconds, workspaceSeconds / readSeconds,
                    modelSeconds / readSeconds);
    // Here the model load is the divisor for both ratios, unlike the line above, which divides by
    // the plain read.
    if (readProcessor > 0 && modelProcessor > 0)
        std::printf("processor: workspace open %.3f s, model load %.3f s, plain read %.3f s, "
                    "workspace open / model load %.2f (elapsed %.2f)\n",
                    workspaceProcessor, modelProcessor, readProcessor, workspaceProcessor / modelProcessor,
                    modelSeconds > 0 ? workspaceSeconds / modelSeconds : 0.0);
    std::fflush(stdout);
    // Teardown runs in the reverse order of the setup: the notifiers were created after the
    // persistence startup and go before its shutdown.
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
