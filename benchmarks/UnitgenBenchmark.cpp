// Generating the persistent-class units of a 1,000-table dictionary: 10
// modules of 100 tables with 20 attributes each, every module a master with
// child prefix, so each run writes 10 model units, 10 resources units and
// 1,000 child units into a fresh temporary folder. After each run, the
// reference: a plain durable write (write, sync, rename) of the same bytes
// into a fresh folder. Beside them, the same texts checked and built in
// memory only (CheckUnit). Prints the medians (elapsed and processor time)
// of the three, the ratio of the run to the plain write and the median of
// the rounds' ratios.
// With --write-units=<folder> it only writes the units of the dictionary
// into that folder (to compare the bytes of two builds) and measures nothing.
#include "BenchmarkSize.h"
#include "BenchmarkTiming.h"
#include "PzUnitMaker.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

std::vector<TSpent> diskRuns, plainRuns, memoryRuns;
size_t writtenFileCount = 0;

// The reference: each file written to a temporary name, synced and renamed,
// with nothing else done. False when the disk refused.
bool WriteDurably(const QString& folderName, const std::vector<std::pair<QString, QByteArray>>& files)
{
    const QByteArray folder = QFile::encodeName(folderName) + '/';
    for (const auto& [name, bytes] : files) {
        const QByteArray target = folder + QFile::encodeName(name);
        const QByteArray temporary = target + ".tmp";
        const int handle = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (handle < 0)
            return false;
        const bool written = ::write(handle, bytes.constData(), size_t(bytes.size())) == bytes.size();
        const bool synced = ::fsync(handle) == 0;
        ::close(handle);
        if (!written || !synced || ::rename(temporary.constData(), target.constData()) != 0)
            return false;
    }
    return true;
}

// Each round writes the units into a fresh folder, then, beside it on the
// same disk in the same minute, the plain durable write of the same bytes
// into another fresh folder: a loaded machine moves both alike.
void GenerateDictionary(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        std::vector<std::unique_ptr<TPzUnitMaker>> modules;
        for (int m = 0; m < BenchSize(10, 1); ++m)
            modules.push_back(Module(m, dir->path()));
        // What removing the last round's files left for the disk to do (a
        // mount with "discard" trims at the next commits) is done before the
        // clock starts, for both writes alike.
        ::sync();
        state.ResumeTiming();
        diskRuns.push_back(Measure([&] {
            for (const auto& maker : modules)
                maker->CreateUnit(true, false);
        }));
        state.PauseTiming();
        std::vector<std::pair<QString, QByteArray>> files;
        QDirIterator it(dir->path(), QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                files.emplace_back(it.fileName(), file.readAll());
        }
        writtenFileCount = files.size();
        modules.clear();
        dir.reset();
        auto plainDir = std::make_unique<QTemporaryDir>();
        ::sync();
        bool written = true;
        plainRuns.push_back(Measure([&] { written = WriteDurably(plainDir->path(), files); }));
        if (!written)
            state.SkipWithError("the durable write failed");
        plainDir.reset();
        state.ResumeTiming();
    }
    state.counters["files"] = double(writtenFileCount);
}

void GenerateInMemory(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        std::vector<std::unique_ptr<TPzUnitMaker>> modules;
        for (int m = 0; m < BenchSize(10, 1); ++m)
            modules.push_back(Module(m, dir->path()));
        state.ResumeTiming();
        memoryRuns.push_back(Measure([&] {
            for (const auto& maker : modules)
                maker->CheckUnit();
        }));
        state.PauseTiming();
        modules.clear();
        dir.reset();
        state.ResumeTiming();
    }
}

void Report()
{
    auto medianOf = [](const std::vector<TSpent>& runs, double TSpent::*part) {
        std::vector<double> values;
        for (const TSpent& run : runs)
            values.push_back(run.*part);
        return Median(values);
    };
    std::vector<double> ratios;
    for (size_t i = 0; i < diskRuns.size() && i < plainRuns.size(); ++i)
        if (plainRuns[i].Elapsed > 0)
            ratios.push_back(diskRuns[i].Elapsed / plainRuns[i].Elapsed);
    if (ratios.empty())
        return;
    std::printf("medians of %zu rounds, %zu files\n", ratios.size(), writtenFileCount);
    for (auto [name, part] : {std::pair{"elapsed", &TSpent::Elapsed}, std::pair{"processor", &TSpent::Processor}}) {
        const double disk = medianOf(diskRuns, part);
        const double plain = medianOf(plainRuns, part);
        std::printf("%-9s: units on the disk %.3f s, in memory %.3f s, durable write of the same bytes %.3f s, "
                    "ratio %.2f\n",
                    name, disk, medianOf(memoryRuns, part), plain, plain > 0 ? disk / plain : 0.0);
    }
    std::printf("median of the rounds' elapsed ratios %.2f\n", Median(ratios));
}

} // namespace

BENCHMARK(GenerateDictionary)->Unit(benchmark::kMillisecond)->Iterations(BenchSize(5, 1));
BENCHMARK(GenerateInMemory)->Unit(benchmark::kMillisecond)->Iterations(BenchSize(5, 1));

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPzLibClasses();
    RegisterUnitgenClasses();
    const QString writeOption = QStringLiteral("--write-units=");
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (!argument.startsWith(writeOption))
            continue;
        const QString folder = argument.mid(writeOption.size());
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "cannot make %s\n", argv[i] + writeOption.size());
            return 1;
        }
        for (int m = 0; m < BenchSize(10, 1); ++m)
            Module(m, folder)->CreateUnit(true, false);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report();
    std::fflush(stdout);
    return 0;
}
