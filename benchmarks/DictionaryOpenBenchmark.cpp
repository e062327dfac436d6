// Opening a large dictionary: 1,000 tables of 20 fields each (with an
// index, a relation and a trigger inside each table's file) in 10 modules,
// written through the model and the file store. Opening (connect, load the
// dictionary objects, seed the lookups) is compared with a plain read of
// the same files, with a QXmlStreamReader tokenise and an expat scan of them,
// and the peak resident memory of an open beside the size of the XML; the
// making of the same objects alone (every file's values read beforehand and
// kept, the objects made from them with no text read) shows how much of the
// open that is, and the reading of the same values from the text alone (no
// object made) how much the reading of the text is. Elapsed and processor
// times and the ratios are printed at the end. Run by hand in a Release
// build; not a test.
#include "BenchmarkDictionary.h"
#include "BenchmarkMemory.h"
#include "BenchmarkTiming.h"
#include "DictModel.h"
#include "GryGlobal.h"
#include "List.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "PzPersaAttributes.h"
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
#include <ctime>
#include <expat.h>
#include <memory>
#include <vector>

namespace {

using TStore = TBenchmarkStore;

// The dictionary is written once per run; with TAVORIN_BENCH_DICTIONARY
// set to a folder, it is written there once and read from there by later
// runs (so that a profile of a run is a profile of the reading).
const QString& dictionaryFolder()
{
    static QTemporaryDir temp;
    static const QString root = [] {
        const QString kept = qEnvironmentVariable("TAVORIN_BENCH_DICTIONARY");
        const QString folder = (kept.isEmpty() ? temp.path() : kept) + QStringLiteral("/Dict/");
        DictionaryDir = folder;
        if (!kept.isEmpty() && QFile::exists(folder + QStringLiteral("written")))
            return folder;
        TStore store(folder);
        WriteBenchmarkDictionary(store.Connector.get());
        if (!kept.isEmpty()) {
            QFile mark(folder + QStringLiteral("written"));
            if (!mark.open(QIODevice::WriteOnly))
                std::fprintf(stderr, "cannot mark %s as written\n", qPrintable(folder));
        }
        return folder;
    }();
    return root;
}

double openSeconds = 0;
double readSeconds = 0;
double parseSeconds = 0;
double expatSeconds = 0;
double makeSeconds = 0;
double valuesSeconds = 0;
double xmlMiB = 0;
double residentBeforeOpen = 0;
double peakOfOpen = 0;
double residentBeforeMaking = 0;
double peakOfMaking = 0;
int madeFiles = 0;

double openProcessor = 0;
double readProcessor = 0;
double parseProcessor = 0;
double expatProcessor = 0;
double makeProcessor = 0;
double valuesProcessor = 0;

// Keeps the run whose peak rose most over the resident size before it.
void KeepLargestRise(double before, double& residentBefore, double& peak)
{
    if (PeakResidentMiB() - before > peak - residentBefore) {
        residentBefore = before;
        peak = PeakResidentMiB();
    }
}

void OpenDictionary(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    double processor = 0;
    for (auto _ : state) {
        const double before = SettledResidentMiB();
        ResetPeakResident();
        QElapsedTimer timer;
        timer.start();
        const double start = ProcessorSeconds();
        benchmark::DoNotOptimize(OpenBenchmarkDictionary(root));
        processor += ProcessorSeconds() - start;
        nanoseconds += timer.nsecsElapsed();
        KeepLargestRise(before, residentBeforeOpen, peakOfOpen);
    }
    openSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    openProcessor = processor / double(state.iterations());
}

void ReadEveryFile(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    qint64 nanoseconds = 0;
    int files = 0;
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double start = ProcessorSeconds();
        benchmark::DoNotOptimize(ReadBenchmarkDictionaryFiles(root, &files));
        processor += ProcessorSeconds() - start;
        nanoseconds += timer.nsecsElapsed();
    }
    readProcessor = processor / double(state.iterations());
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
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double start = ProcessorSeconds();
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
        processor += ProcessorSeconds() - start;
        nanoseconds += timer.nsecsElapsed();
    }
    parseProcessor = processor / double(state.iterations());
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
    double processor = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const double start = ProcessorSeconds();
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
        processor += ProcessorSeconds() - start;
        nanoseconds += timer.nsecsElapsed();
    }
    expatSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    expatProcessor = processor / double(state.iterations());
}

// The attribute objects of an object and of the parts it owns.
int CountAttributes(TPersaObject& object)
{
    int count = 0;
    TPersaAttributeMap* map = object.Metadata()->MemberMap();
    for (int i = 0; map && i < map->Count(); ++i) {
        TPersaAttribute* attribute = object.FindAttribute(map->Items(i)->Name());
        if (!attribute)
            continue;
        ++count;
        if (auto* parts = dynamic_cast<TPersaParts*>(attribute))
            for (int j = 0; j < parts->Count(); ++j)
                if (TPersaObject* part = parts->Items(j))
                    count += CountAttributes(*part);
    }
    return count;
}

int madeAttributes = 0;

// The making of the objects alone: every file's values are read from its
// text beforehand and kept; timed is the making of the same objects from
// them (the objects' own reading, attribute by attribute) and their freeing,
// as the open frees what it loaded.
void MakeObjectsFromValues(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    TStore store(root);
    std::vector<std::unique_ptr<TPersaTextValues>> files;
    QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = PersaXMLDecodeFileText(file.readAll());
        files.push_back(std::make_unique<TPersaTextValues>(QStringView(text)));
    }
    madeFiles = int(files.size());
    // The open holds the lookups while it reads the tables (it loads them
    // first), so a table's fields find their default type and kind in the
    // connector's cache; held here the same way, the making does not read
    // them from their files for every table.
    TObjectList lookups(false);
    LoadDictionaryObjects(store.Connector.get(), &lookups, false);
    qint64 nanoseconds = 0;
    double processor = 0;
    for (auto _ : state) {
        const double before = SettledResidentMiB();
        ResetPeakResident();
        QElapsedTimer timer;
        timer.start();
        const double start = ProcessorSeconds();
        {
            TObjectList objects(false);
            for (const auto& values : files)
                objects.Add(values->ReadObject(nullptr, store.Connector.get()));
            ClearDictionaryObjects(&objects);
        }
        processor += ProcessorSeconds() - start;
        nanoseconds += timer.nsecsElapsed();
        KeepLargestRise(before, residentBeforeMaking, peakOfMaking);
    }
    makeSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    makeProcessor = processor / double(state.iterations());
    // Counted once more after the timed runs, so that the peaks above are
    // not lowered by memory this made and freed.
    {
        TObjectList objects(false);
        for (const auto& values : files)
            objects.Add(values->ReadObject(nullptr, store.Connector.get()));
        madeAttributes = 0;
        for (int i = 0; i < objects.Count(); ++i)
            if (auto* object = dynamic_cast<TPersaObject*>(objects.Items(i)))
                madeAttributes += CountAttributes(*object);
        ClearDictionaryObjects(&objects);
    }
    ClearDictionaryObjects(&lookups);
}

// The reading of the text alone: every file's bytes are read beforehand;
// timed is their decoding and the reading of the values of their objects
// from the text, as the open reads them, with no object made.
void ReadValuesFromText(benchmark::State& state)
{
    const QString& root = dictionaryFolder();
    TStore store(root);
    std::vector<QByteArray> files;
    QDirIterator it(root, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.push_back(file.readAll());
    }
    TSpent spent;
    for (auto _ : state) {
        const TSpent once = Measure([&] {
            for (const QByteArray& bytes : files) {
                const QString text = PersaXMLDecodeFileText(bytes);
                const TPersaTextValues values{QStringView(text)};
                benchmark::DoNotOptimize(&values);
            }
        });
        spent.Elapsed += once.Elapsed;
        spent.Processor += once.Processor;
    }
    valuesSeconds = spent.Elapsed / double(state.iterations());
    valuesProcessor = spent.Processor / double(state.iterations());
}

BENCHMARK(OpenDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ParseEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ExpatScanEveryFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(MakeObjectsFromValues)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadValuesFromText)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// Every object file of `folder` read with the folder's connector and
// written again as its next store writes it: the files whose bytes differ
// are named. Returns their count.
int CheckRoundTrip(const QString& folder)
{
    DictionaryDir = folder;
    TStore store(folder);
    int files = 0;
    int differing = 0;
    QDirIterator it(folder, {QStringLiteral("*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        QFile file(name);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        ++files;
        const QString text = PersaXMLDecodeFileText(bytes);
        std::unique_ptr<TPersistent> object(PersaReadObjectFromText(QStringView(text), nullptr, store.Connector.get()));
        TMemoryStream written;
        PersaWriteObject(&written, TPersaStreamFormat::sfXML, object.get());
        if (auto* persistent = dynamic_cast<TPersaObject*>(object.get())) {
            object.release();
            TPersaObject::Free(persistent);
        }
        if (written.Data() != bytes) {
            ++differing;
            std::printf("differs: %s\n", qPrintable(name));
        }
    }
    std::printf("%d files read and written again, %d differ\n", files, differing);
    return differing;
}

int main(int argc, char** argv)
{
    StartDictionaryBenchmark();
    // --check-round-trip=<folder>: reads every object file of the folder and
    // compares the bytes written again with it, then stops.
    const QString checkOption = QStringLiteral("--check-round-trip=");
    for (int i = 1; i < argc; ++i)
        if (const QString argument = QString::fromLocal8Bit(argv[i]); argument.startsWith(checkOption)) {
            const int differing = CheckRoundTrip(argument.mid(checkOption.size()) + QStringLiteral("/"));
            std::fflush(stdout);
            StopDictionaryBenchmark();
            return differing == 0 ? 0 : 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (readSeconds > 0)
        std::printf("open %.3f s (processor %.3f s), plain read %.3f s (processor %.3f s), ratio %.2f (processor %.2f)\n",
                    openSeconds, openProcessor, readSeconds, readProcessor, openSeconds / readSeconds,
                    readProcessor > 0 ? openProcessor / readProcessor : 0.0);
    if (parseSeconds > 0)
        std::printf("plain XML tokenising %.3f s (processor %.3f s), ratio %.2f (processor %.2f)\n", parseSeconds,
                    parseProcessor, openSeconds / parseSeconds, parseProcessor > 0 ? openProcessor / parseProcessor : 0.0);
    if (expatSeconds > 0)
        std::printf("expat scan %.3f s (processor %.3f s), ratio %.2f (processor %.2f)\n", expatSeconds, expatProcessor,
                    openSeconds / expatSeconds, expatProcessor > 0 ? openProcessor / expatProcessor : 0.0);
    if (makeSeconds > 0)
        std::printf("making the objects of %d files alone %.3f s (processor %.3f s), %.0f %% of the open (processor "
                    "%.0f %%); peak %.1f MiB above %.1f MiB\n",
                    madeFiles, makeSeconds, makeProcessor, 100.0 * makeSeconds / openSeconds,
                    openProcessor > 0 ? 100.0 * makeProcessor / openProcessor : 0.0, peakOfMaking - residentBeforeMaking,
                    residentBeforeMaking);
    if (valuesSeconds > 0)
        std::printf("reading the values of the text alone %.3f s (processor %.3f s), %.0f %% of the open (processor "
                    "%.0f %%), ratio to the tokenising %.2f (processor %.2f)\n",
                    valuesSeconds, valuesProcessor, 100.0 * valuesSeconds / openSeconds,
                    openProcessor > 0 ? 100.0 * valuesProcessor / openProcessor : 0.0,
                    parseSeconds > 0 ? valuesSeconds / parseSeconds : 0.0,
                    parseProcessor > 0 ? valuesProcessor / parseProcessor : 0.0);
    if (makeSeconds > 0 && madeAttributes > 0)
        std::printf("%d attribute objects made, %.0f bytes of the making's peak each; sizes: TPersaString %zu, "
                    "TPersaInteger %zu, TPersaBoolean %zu, TPersaReference %zu, TPzPersaString %zu, TPzPersaInteger "
                    "%zu, TPzPersaBoolean %zu, TPzPersaFloat %zu, TPzPersaMemo %zu, TPzPersaReference %zu, "
                    "TPzPersaParts %zu, TDictField %zu\n",
                    madeAttributes, (peakOfMaking - residentBeforeMaking) * 1024.0 * 1024.0 / madeAttributes,
                    sizeof(TPersaString), sizeof(TPersaInteger), sizeof(TPersaBoolean), sizeof(TPersaReference),
                    sizeof(TPzPersaString), sizeof(TPzPersaInteger), sizeof(TPzPersaBoolean), sizeof(TPzPersaFloat),
                    sizeof(TPzPersaMemo), sizeof(TPzPersaReference), sizeof(TPzPersaParts), sizeof(TDictField));
    if (xmlMiB > 0)
        std::printf("XML %.1f MiB; resident %.1f MiB before the open, peak %.1f MiB during it (%.1f MiB above, "
                    "%.2f times the XML)\n",
                    xmlMiB, residentBeforeOpen, peakOfOpen, peakOfOpen - residentBeforeOpen,
                    (peakOfOpen - residentBeforeOpen) / xmlMiB);
    std::fflush(stdout);
    StopDictionaryBenchmark();
    return 0;
}
