// Opening a large dictionary: 1,000 tables of 20 fields each (with an
// index, a relation and a trigger inside each table's file) in 10 modules,
// written through the model and the file store. Opening (connect, load the
// dictionary objects, seed the lookups) is compared with a plain read of
// the same files, with a QXmlStreamReader tokenise and an expat scan of them,
// and the peak resident memory of an open beside the size of the XML; the
// ratios are printed at the end. Run by hand in a Release build; not a test.
#include "BenchmarkDictionary.h"
#include "BenchmarkMemory.h"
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
#include <algorithm>
#include <cstdio>
#include <expat.h>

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
double expatSeconds = 0;
double xmlMiB = 0;
double residentBeforeOpen = 0;
double peakOfOpen = 0;

void OpenDictionary(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        const double before = ResidentMiB();
        ResetPeakResident();
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(OpenBenchmarkDictionary(root));
        nanoseconds += timer.nsecsElapsed();
        if (PeakResidentMiB() - before > peakOfOpen - residentBeforeOpen) {
            residentBeforeOpen = before;
            peakOfOpen = PeakResidentMiB();
        }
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
    xmlMiB = double(bytes) / 1024.0 / 1024.0;
}

// For scale: every file read and scanned by expat, every start tag handed to
// a callback that does nothing.
void ExpatScanEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        long elements = 0;
        QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray data = file.readAll();
            XML_Parser parser = XML_ParserCreate(nullptr);
            XML_SetUserData(parser, &elements);
            XML_SetStartElementHandler(parser, [](void* count, const XML_Char*, const XML_Char**) {
                ++*static_cast<long*>(count);
            });
            if (XML_Parse(parser, data.constData(), int(data.size()), 1) != XML_STATUS_OK)
                state.SkipWithError("expat refused a dictionary file");
            XML_ParserFree(parser);
        }
        benchmark::DoNotOptimize(elements);
        nanoseconds += timer.nsecsElapsed();
    }
    expatSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

BENCHMARK(OpenDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParseEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExpatScanEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);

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
    if (expatSeconds > 0)
        std::printf("expat scan %.3f s, ratio %.2f\n", expatSeconds, openSeconds / expatSeconds);
    if (xmlMiB > 0)
        std::printf("XML %.1f MiB; resident %.1f MiB before the open, peak %.1f MiB during it (%.1f MiB above, "
                    "%.2f times the XML)\n",
                    xmlMiB, residentBeforeOpen, peakOfOpen, peakOfOpen - residentBeforeOpen,
                    (peakOfOpen - residentBeforeOpen) / xmlMiB);
    std::fflush(stdout);
    StopDictionaryBenchmark();
    return 0;
}
