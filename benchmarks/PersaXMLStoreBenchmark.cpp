// Storing 20,000 small objects in 20 storage folders of the XML-file store,
// then reading each of them back once. The reference for the store is a
// plain durable write of the same files (write a temporary file, sync it,
// rename it over the name), measured beside it; the ratio is printed at the
// end. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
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

#include <cstdio>
#include <fcntl.h>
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

double storeSeconds = 0;
double durableSeconds = 0;

void StoreAll(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        store.WriteAll();
        total += timer.nsecsElapsed() / 1e9;
    }
    storeSeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * Objects);
}

// The files the store writes, as relative names and bytes.
QList<QPair<QString, QByteArray>> storedFiles()
{
    Store store;
    store.WriteAll();
    const QString root = store.Temp.path() + QStringLiteral("/Root/");
    QList<QPair<QString, QByteArray>> files;
    for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            files.append({file.fileName().mid(root.size()), file.readAll()});
    }
    return files;
}

void writeDurably(const QString& fileName, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(fileName);
    const QByteArray temporary = target + ".tmp";
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size() || ::fsync(fd) != 0 ||
        ::close(fd) != 0 || ::rename(temporary.constData(), target.constData()) != 0)
        std::fprintf(stderr, "durable write of %s failed\n", target.constData());
}

void DurableWriteOfTheSameFiles(benchmark::State& state)
{
    const QList<QPair<QString, QByteArray>> files = storedFiles();
    double total = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        const QString root = temp.path() + QStringLiteral("/Root/");
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QDir().mkpath(root);
        for (const auto& [name, bytes] : files) {
            const QString fileName = root + name;
            const QString folder = fileName.left(fileName.lastIndexOf(QLatin1Char('/')));
            if (!QFileInfo::exists(folder))
                QDir().mkdir(folder);
            writeDurably(fileName, bytes);
        }
        total += timer.nsecsElapsed() / 1e9;
    }
    durableSeconds = total / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * files.size());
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

BENCHMARK(StoreAll)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(DurableWriteOfTheSameFiles)->Unit(benchmark::kMillisecond)->Iterations(1);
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
    if (storeSeconds > 0 && durableSeconds > 0)
        std::printf("store %.3f s, durable write of the same files %.3f s, ratio %.2f\n", storeSeconds, durableSeconds,
                    storeSeconds / durableSeconds);
    std::fflush(stdout);
    PersaFreeObjectNotifiers();
    return 0;
}
