// Generating the persistent-class units of a 1,000-table dictionary: 10
// modules of 100 tables with 20 attributes each, every module a master with
// child prefix, so each run writes 10 model units, 10 resources units and
// 1,000 child units into a fresh temporary folder. Beside it, the same
// texts checked and built in memory only (CheckUnit), and the reference: a
// plain durable write (write, sync, rename) of the same bytes into a fresh
// folder. Prints the three and the ratio of the run to the plain write.
#include "BenchmarkSize.h"
#include "PzUnitMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

void RegisterPlatformRtlClasses();
void RegisterPzLibClasses();

namespace {

std::unique_ptr<TPzUnitMaker> Module(int module, const QString& folder)
{
    static const TPOAttributeType kinds[] = {TPOAttributeType::atString, TPOAttributeType::atInteger,
                                             TPOAttributeType::atFloat,  TPOAttributeType::atCurrency,
                                             TPOAttributeType::atBoolean, TPOAttributeType::atDateTime,
                                             TPOAttributeType::atMemo};
    std::unique_ptr<TPzUnitMaker> maker(TPzUnitMaker::CreateMaker(nullptr, false));
    maker->SetOutUnitName(QStringLiteral("Module%1").arg(module));
    maker->SetPathName(folder + u'/');
    maker->SetChildPrefix(QStringLiteral("Bm"));
    for (int t = 0; t < BenchSize(100, 5); ++t) {
        TPzPOClass* c = maker->Classes()->Add();
        c->SetPOClassName(QStringLiteral("TM%1Table%2").arg(module).arg(t));
        c->SetBaseClass(QStringLiteral("TPzPersaObject"));
        c->SetStorageName(QStringLiteral("M%1_TABLE_%2").arg(module).arg(t));
        c->SetPOClassDesc(QStringLiteral("Table %1 of module %2").arg(t).arg(module));
        c->SetChildUnitPrefix(QStringLiteral("U"));
        for (int a = 0; a < 20; ++a) {
            TPzPOAttribute* attr = c->AttributeList()->Add();
            attr->SetAttributeName(QStringLiteral("Field%1").arg(a));
            attr->SetStorageName(QStringLiteral("FIELD_%1").arg(a));
            attr->SetAttributeType(kinds[a % 7]);
            attr->SetAttributeSize(a % 7 == 0 ? 40 : 0);
            attr->SetAttributeDesc(QStringLiteral("Field %1").arg(a));
            attr->SetAttributeRequired(a % 3 == 0);
            attr->SetAttributeDisplaySize(10 + a);
        }
    }
    return maker;
}

double diskSeconds = 0;
double memorySeconds = 0;
double plainSeconds = 0;
// Relative names and contents of the files of the last run on the disk.
std::vector<std::pair<QString, QByteArray>> writtenFiles;

void GenerateDictionary(benchmark::State& state)
{
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        std::vector<std::unique_ptr<TPzUnitMaker>> modules;
        for (int m = 0; m < BenchSize(10, 1); ++m)
            modules.push_back(Module(m, dir->path()));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const auto& maker : modules)
            maker->CreateUnit(true, false);
        nanoseconds += timer.nsecsElapsed();
        state.PauseTiming();
        writtenFiles.clear();
        QDirIterator it(dir->path(), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                writtenFiles.emplace_back(it.fileName(), file.readAll());
        }
        modules.clear();
        dir.reset();
        state.ResumeTiming();
    }
    diskSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
    state.counters["files"] = double(writtenFiles.size());
}

void GenerateInMemory(benchmark::State& state)
{
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        std::vector<std::unique_ptr<TPzUnitMaker>> modules;
        for (int m = 0; m < BenchSize(10, 1); ++m)
            modules.push_back(Module(m, dir->path()));
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const auto& maker : modules)
            maker->CheckUnit();
        nanoseconds += timer.nsecsElapsed();
        state.PauseTiming();
        modules.clear();
        dir.reset();
        state.ResumeTiming();
    }
    memorySeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

// The reference: each file of the run written to a temporary name, synced
// and renamed, with nothing else done.
void WriteSameBytesDurably(benchmark::State& state)
{
    qint64 nanoseconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        const QByteArray folder = QFile::encodeName(dir->path()) + '/';
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        for (const auto& [name, bytes] : writtenFiles) {
            const QByteArray target = folder + QFile::encodeName(name);
            const QByteArray temporary = target + ".tmp";
            const int handle = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (handle < 0) {
                state.SkipWithError("cannot create a file");
                break;
            }
            const bool written = ::write(handle, bytes.constData(), size_t(bytes.size())) == bytes.size();
            const bool synced = ::fsync(handle) == 0;
            ::close(handle);
            if (!written || !synced || ::rename(temporary.constData(), target.constData()) != 0) {
                state.SkipWithError("cannot write a file");
                break;
            }
        }
        nanoseconds += timer.nsecsElapsed();
        state.PauseTiming();
        dir.reset();
        state.ResumeTiming();
    }
    plainSeconds = double(nanoseconds) / 1e9 / double(state.iterations());
}

} // namespace

BENCHMARK(GenerateDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(GenerateInMemory)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WriteSameBytesDurably)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPzLibClasses();
    RegisterUnitgenClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (plainSeconds > 0)
        std::printf("units on the disk %.3f s (%zu files), in memory %.3f s, durable write of the same bytes %.3f s, "
                    "ratio %.2f\n",
                    diskSeconds, writtenFiles.size(), memorySeconds, plainSeconds, diskSeconds / plainSeconds);
    std::fflush(stdout);
    return 0;
}
