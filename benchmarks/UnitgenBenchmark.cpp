// Generating the persistent-class units of a 1,000-table dictionary: 10
// modules of 100 tables with 20 attributes each, every module a master with
// child prefix, so each run writes 10 model units, 10 resources units and
// 1,000 child units into a fresh temporary folder.
#include "BenchmarkSize.h"
#include "PzUnitMaker.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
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

void GenerateDictionary(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto dir = std::make_unique<QTemporaryDir>();
        std::vector<std::unique_ptr<TPzUnitMaker>> modules;
        for (int m = 0; m < BenchSize(10, 1); ++m)
            modules.push_back(Module(m, dir->path()));
        state.ResumeTiming();
        for (const auto& maker : modules)
            maker->CreateUnit(true, false);
        state.PauseTiming();
        modules.clear();
        dir.reset();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(GenerateDictionary)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    RegisterPlatformRtlClasses();
    RegisterPzLibClasses();
    RegisterUnitgenClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
