// Storing 20,000 small objects in 20 storage folders of the XML-file store,
// then reading each of them back once. Run by hand in a Release build; not a
// test.
#include "BenchmarkSize.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaXML.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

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

void StoreAll(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        Store store;
        state.ResumeTiming();
        store.WriteAll();
    }
    state.SetItemsProcessed(state.iterations() * Objects);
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
    PersaFreeObjectNotifiers();
    return 0;
}
