// Opening a large dictionary: 1,000 tables of 20 fields each (with an
// index, a relation and a trigger inside each table's file) in 10 modules,
// written through the model and the file store. Opening (connect, load the
// dictionary objects, seed the lookups) is compared with a plain read of
// the same files; the ratio of the two is printed at the end. Run by hand in
// a Release build; not a test.
#include "BenchmarkDictionary.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <cstdio>

namespace {

using TStore = TBenchmarkStore;

// The dictionary is written once per run.
const QString& dictionaryFolder()
{
    static QTemporaryDir temp;
    static const QString root = [] {
        const QString folder = temp.path() + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        TStore store(folder);
        WriteBenchmarkDictionary(store.Connector.get());
        return folder;
    }();
    return root;
}

double openSeconds = 0;
double readSeconds = 0;
double parseSeconds = 0;

void OpenDictionary(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(OpenBenchmarkDictionary(root));
        nanoseconds += timer.nsecsElapsed();
    }
    openSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

void ReadEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    int files = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(ReadBenchmarkDictionaryFiles(root, &files));
        nanoseconds += timer.nsecsElapsed();
    }
    state.counters["files"] = files;
    readSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

// For scale: every file read and tokenised by a plain XML reader, with no
// objects made.
void ParseEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    qint64 bytes = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        qint64 tokens = 0;
        bytes = 0;
        QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = file.readAll();
            bytes += data.size();
            QXmlStreamReader reader(data);
            while (!reader.atEnd()) {
                reader.readNext();
                ++tokens;
            }
        }
        benchmark::DoNotOptimize(tokens);
        nanoseconds += timer.nsecsElapsed();
    }
    state.counters["bytes"] = double(bytes);
    parseSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

BENCHMARK(OpenDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParseEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    StartDictionaryBenchmark();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (readSeconds > 0)
        std::printf("open %.3f s, plain read %.3f s, ratio %.2f\n", openSeconds, readSeconds,
                    openSeconds / readSeconds);
    if (parseSeconds > 0)
        std::printf("plain XML tokenising %.3f s, ratio %.2f\n", parseSeconds, openSeconds / parseSeconds);
    std::fflush(stdout);
    StopDictionaryBenchmark();
    return 0;
}
