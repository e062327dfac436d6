// Storing 20,000 small objects in 20 storage folders of the XML-file store,
// then reading each of them back once. The reference for the store is a
// plain durable write of the same files (write a temporary file, sync it,
// rename it over the name), measured right after each store; the medians
// (elapsed and processor time) and their ratios are printed at the end. Run
// by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "BenchmarkTiming.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaXML.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <vector>
#include <unistd.h>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();

namespace {

const int Objects = BenchSize(20000, 200);
constexpr int Folders = 20;

QString storageOf(int i)
{
    return QStringLiteral("XMLStorage%1").arg(i % Folders, 2, 10, QChar(u'0'));
}

QString idOf(int i)
{
    return QStringLiteral("OBJ%1").arg(i, 6, 10, QChar(u'0'));
}

struct Store {
    QTemporaryDir Temp;
    TPersaXMLConnector Connector;
    TXMLFilesAccessor* Accessor = new TXMLFilesAccessor(&Connector);
    TPersaObjectPtr<TPersaObject> Object{TPersaObject::Create(TPersaObject::ClassInfo(), &Connector)};

    Store()
    {
        Accessor->SetRootFolder(Temp.path() + QStringLiteral("/Root"));
        Connector.SetAccessor(Accessor);
    }
    void WriteAll()
    {
        int count = 0;
        for (int i = 0; i < Objects; ++i) {
            Object->SetId(idOf(i));
            Accessor->WritePersaObject(Object.get(), storageOf(i), count);
        }
    }
};

std::vector<TSpent> storeRuns, durableRuns;
qsizetype storedFileCount = 0;

// The files below `root`, as relative names and bytes.
QList<QPair<QString, QByteArray>> filesBelow(const QString& root)
{
    QList<QPair<QString, QByteArray>> files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.append({file.fileName().mid(root.size()), file.readAll()});
    }
    return files;
}

bool writeDurably(const QString& fileName, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(fileName);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written && ::rename(temporary.constData(), target.constData()) == 0;
}

// Each round stores the objects into a fresh folder and then, beside it on
// the same disk in the same minute, writes the files it left durably
// (write a temporary file, sync it, rename it over the name, folders made
// as met) into another fresh folder: a loaded machine moves both alike.
void StoreAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QList<QPair<QString, QByteArray>> files;
        {
            Store store;
            // What removing the last round's files left for the disk to do
            // (a mount with "discard" trims at the next commits) is done
            // before the clock starts, for both writes alike.
            ::sync();
            state.ResumeTiming();
            storeRuns.push_back(Measure([&] { store.WriteAll(); }));
            state.PauseTiming();
            files = filesBelow(store.Temp.path() + QStringLiteral("/Root/"));
        }
        storedFileCount = files.size();
        QTemporaryDir temp;
        ::sync();
        const QString root = temp.path() + QStringLiteral("/Root/");
        bool written = true;
        durableRuns.push_back(Measure([&] {
            QDir().mkpath(root);
            for (const auto& [name, bytes] : files) {
                const QString fileName = root + name;
                const QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')));
                if (!QFileInfo::exists(folder))
                    QDir().mkdir(folder);
                written = writeDurably(fileName, bytes) && written;
            }
        }));
        if (!written)
            state.SkipWithError("the durable write failed");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Objects);
}

void Report()
{
    std::vector<double> ratios;
    for (size_t i = 0; i < storeRuns.size() && i < durableRuns.size(); ++i)
        if (durableRuns[i].Elapsed > 0)
            ratios.push_back(storeRuns[i].Elapsed / durableRuns[i].Elapsed);
    if (ratios.empty())
        return;
    std::printf("medians of %zu rounds, %lld files\n", ratios.size(), static_cast<long long>(storedFileCount));
    for (auto [name, part] : {std::pair{"elapsed", &TSpent::Elapsed}, std::pair{"processor", &TSpent::Processor}}) {
        std::vector<double> store, durable;
        for (const TSpent& run : storeRuns)
            store.push_back(run.*part);
        for (const TSpent& run : durableRuns)
            durable.push_back(run.*part);
        const double s = Median(store), d = Median(durable);
        std::printf("%-9s: store %.3f s, durable write of the same files %.3f s, ratio %.2f\n", name, s, d,
                    d > 0 ? s / d : 0.0);
    }
    std::printf("median of the rounds' elapsed ratios %.2f\n", Median(ratios));
}

void RetrieveEachOnce(benchmark::State& state)
{
    Store store;
    store.WriteAll();
    int count = 0;
    for (auto _ : state)
        for (int i = 0; i < Objects; ++i)
            benchmark::DoNotOptimize(store.Accessor->ReadPersaObject(store.Object.get(), storageOf(i), idOf(i), count));
    state.SetItemsProcessed(state.iterations() * Objects);
}

BENCHMARK(StoreAll)->Unit(benchmark::kMillisecond)->Iterations(BenchSize(3, 1));
BENCHMARK(RetrieveEachOnce)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    PersaCreateObjectNotifiers();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report();
    std::fflush(stdout);
    PersaFreeObjectNotifiers();
    return 0;
}
