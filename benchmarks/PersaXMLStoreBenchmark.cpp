// Storing 20,000 small objects in 20 storage folders of the XML-file store,
// then reading each of them back once. Run by hand in a Release build; not a
// test.
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaXML.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();

namespace {

constexpr int Objects = 20000;
constexpr int Folders = 20;

QString storageOf(int i)
{
    return QStringLiteral("XMLStorage%1").arg(i % Folders, 2, 10, QChar(u'0'));
}

QString idOf(int i)
{
    return QStringLiteral("OBJ%1").arg(i, 6, 10, QChar(u'0'));
}

void StoreThenRetrieveEach(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir temp;
        TPersaXMLConnector connector;
        auto* accessor = new TXMLFilesAccessor(&connector);
        accessor->SetRootFolder(temp.path() + QStringLiteral("/Root"));
        connector.SetAccessor(accessor);
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(TPersaObject::ClassInfo(), &connector));
        state.ResumeTiming();
        int count = 0;
        for (int i = 0; i < Objects; ++i) {
            object->SetId(idOf(i));
            accessor->WritePersaObject(object.get(), storageOf(i), count);
        }
        for (int i = 0; i < Objects; ++i)
            benchmark::DoNotOptimize(accessor->ReadPersaObject(object.get(), storageOf(i), idOf(i), count));
    }
    state.SetItemsProcessed(state.iterations() * Objects);
}

BENCHMARK(StoreThenRetrieveEach)->Unit(benchmark::kMillisecond)->Iterations(3);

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
