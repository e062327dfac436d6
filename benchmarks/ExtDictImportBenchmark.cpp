// An external dictionary of 1,000 tables with 20 fields each, written the
// way the older product writes it: every table retrieved once and read as
// the class import reads it (descriptions, then each field by name with its
// descriptions, length, decimals and type), then one table renamed, which
// runs the dictionary-wide duplicate-name check. The class import itself
// (the structure window's import with this dictionary connected) is timed
// by workspace_write_benchmark. Run by hand in a Release build; not a test.
#include "BenchmarkExternalDictionary.h"
#include "BenchmarkSize.h"
#include "BvDictTable.h"
#include "ExtDictRegistration.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaXML.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();
void RegisterPersaObjectsBrokersXMLClasses();
void RegisterCVFLibClasses();

namespace {

using namespace ExternalDictionary;

const int Tables = BenchSize(1000, 10);

void ReadEveryTableAsTheClassImport(benchmark::State& state)
{
    TExternalDictionary dictionary(Tables);
    for (auto _ : state) {
        dictionary.Open();
        long long checksum = 0;
        for (int t = 0; t < Tables; ++t) {
            TPersaObjectPtr<TBvDictTable> table(
                TBvDictTable::Retrieve(TableName(t), false, false, dictionary.Connector.get()));
            if (!table)
                state.SkipWithError("table missing");
            checksum += (table->TabDescITA().isEmpty() ? table->TabDesc() : table->TabDescITA()).size();
            for (int f = 0; f < Fields; ++f) {
                const TBvDictField* field = table->GetFieldByName(FieldName(f));
                checksum += field->FldDescITA().size() + field->FldDesc().size() + field->FldLen() + field->FldDec() +
                            field->FieldType();
            }
        }
        benchmark::DoNotOptimize(checksum);
        state.PauseTiming();
        dictionary.Connector.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * Tables);
}

void RenameWithTheDuplicateNameCheck(benchmark::State& state)
{
    TExternalDictionary dictionary(Tables);
    dictionary.Open();
    int round = 0;
    for (auto _ : state) {
        TPersaObjectPtr<TBvDictTable> table(
            TBvDictTable::Retrieve(TableName(0), false, false, dictionary.Connector.get()));
        table->SetTabLgName(QStringLiteral("RENAMED%1").arg(++round));
    }
    dictionary.Connector.reset();
}

BENCHMARK(ReadEveryTableAsTheClassImport)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RenameWithTheDuplicateNameCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterPzLibClasses();
    RegisterCVFLibClasses();
    RegisterPersaObjectsBrokersXMLClasses();
    RegisterSrcExtDictClasses();
    PersaPersistenceStartup();
    RegisterExtDictPersistentClasses();
    PersaCreateObjectNotifiers();
    SetCurrentLanguage(TAppLanguage::mlItalian);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PersaFreeObjectNotifiers();
    PersaPersistenceShutdown();
    return 0;
}
