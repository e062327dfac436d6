// An exposer over 20,000 persistent objects of a container: opening it,
// scrolling from the first record to the last, building a sorted view and
// locating the last object. Run by hand in a Release build; not a test.
#include "BenchmarkSize.h"
#include "PersaAttribute.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaPresentation.h"
#include "PersaXML.h"
#include "Reflection.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

// Measures how an exposer, a data set over live objects, behaves on a large container. Two small
// persistent classes are described twice: their class information lists fields and properties, and
// main adds the matching attribute metadata. One shelf filled with items is built on first use and
// shared by the benchmarks, each of which opens its own exposer on it. The metadata has to be in
// place before the first shelf or item is created, so main sets it up ahead of the run.
void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPersaObjectsCoreClasses();

namespace {

const int Objects = BenchSize(20000, 200);

// Nothing in the class assigns the attribute pointers, and the accessors use them unchecked. An
// item is therefore usable only once the library has filled them in, which is why the fixture
// makes items with TPersaObject::Create and not with new.
class TBenchItem : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBenchItem(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaString* _Name = nullptr;
    TPersaInteger* _Rank = nullptr;
    QString Name() const { return _Name->GetValue(); }
    void SetName(const QString& v) { _Name->SetValue(v); }
    int Rank() const { return _Rank->GetValue(); }
    void SetRank(int v) { _Rank->SetValue(v); }
};

class TBenchShelf : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBenchShelf(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _Items = nullptr;
};

} // namespace

// The information is built at the first call and kept for the life of the program, so the
// reference stays valid. The names given as text must match the members and the attribute names
// registered in main.
const TClassInfo& TBenchItem::ClassInfo()
{
    using C = TBenchItem;
    static const TClassInfo info(TClassInfoBuilder<C>("TBenchItem")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Rank", &C::_Rank)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("Rank", &C::Rank, &C::SetRank));
    return info;
}

const TClassInfo& TBenchShelf::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TBenchShelf>("TBenchShelf")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Items", &TBenchShelf::_Items));
    return info;
}

namespace {

// The object class name stays empty for plain values; the parts attribute passes the class of the
// objects it contains.
void AddAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type,
                  const QString& objectClassName = QString())
{
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetObjectClassName(objectClassName);
}

// Member order matters: destruction runs backwards, so the shelf goes first, then the connector
// its objects were created with, then the folder.
struct Fixture {
    QTemporaryDir Temp;
    TPersaXMLConnector Connector;
    TPersaObjectPtr<TBenchShelf> Shelf;

    Fixture()
    {
        auto* accessor = new TXMLFilesAccessor(&Connector);
        accessor->SetRootFolder(Temp.path());
        Connector.SetAccessor(accessor);
        Shelf.reset(TPersaObject::Create<TBenchShelf>(&Connector));
        for (int i = 0; i < Objects; ++i) {
            auto* item = TPersaObject::Create<TBenchItem>(&Connector);
            item->SetId(QStringLiteral("ID%1").arg(i, 6, 10, QChar(u'0')));
            // Scatters the names over the items. With 20,000 objects, items 1, 2 and 3 get 7919,
            // 15838 and 3757. The multiplier shares no factor with the count, so no name repeats,
            // and the largest product, about 158 million, fits an int.
            item->SetName(QStringLiteral("Name %1").arg((i * 7919) % Objects, 6, 10, QChar(u'0')));
            // The rank equals the position in the shelf, which LocateLast uses to aim at the last
            // item.
            item->SetRank(i);
            Shelf->_Items->Add(item);
        }
    }
};

// Built at the first call and reused afterwards, so the items are created once for all the
// benchmarks.
Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

// Sets the content mode before the subject, so the shelf is attached with the mode already chosen.
void Open(TPersaExposer& ds)
{
    ds.SetMode(TPersaAccessMode::amContent);
    ds.SetSubject(Shared().Shelf.get());
}

void OpenExposer(benchmark::State& state)
{
    for (auto _ : state) {
        // The exposer is created inside the loop, so its construction and destruction are part of
        // the figure.
        TPersaExposer ds;
        Open(ds);
        benchmark::DoNotOptimize(ds.RecordCount());
    }
}

void ScrollFirstToLast(benchmark::State& state)
{
    TPersaExposer ds;
    Open(ds);
    for (auto _ : state) {
        // The previous round ended at Eof, so without this later rounds would have nothing to
        // scroll.
        ds.First();
        while (!ds.Eof())
            ds.Next();
    }
    state.SetItemsProcessed(state.iterations() * Objects);
}

void BuildSortedView(benchmark::State& state)
{
    TPersaExposer ds;
    Open(ds);
    // Compares by name, while the shelf holds its items in rank order, so the sort has real
    // reordering to do. The casts rely on the shelf holding nothing but TBenchItem objects.
    ds.SetOnCompare([](TObject*, TObject* a, TObject* b, int& compare) {
        compare = static_cast<TBenchItem*>(a)->Name().compare(static_cast<TBenchItem*>(b)->Name());
    });
    for (auto _ : state) {
        ds.SetSorted(true);
        benchmark::DoNotOptimize(ds.RecordCount());
        state.PauseTiming();
        // Turned off again outside the timing, so that the next round starts from an unsorted
        // view.
        ds.SetSorted(false);
        state.ResumeTiming();
    }
}

void LocateLast(benchmark::State& state)
{
    TPersaExposer ds;
    Open(ds);
    for (auto _ : state) {
        // Goes back to the first record so that each search starts from the same place. The rank
        // sought is 19,999 for 20,000 objects, found on the last item.
        ds.First();
        benchmark::DoNotOptimize(ds.Locate(QStringLiteral("Rank"), Variant(Objects - 1), {}));
    }
}

BENCHMARK(OpenExposer)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollFirstToLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildSortedView)->Unit(benchmark::kMillisecond);
BENCHMARK(LocateLast)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPersaObjectsCoreClasses();
    PersaPersistenceStartup();
    PersaCreateObjectNotifiers();
    // The classes are registered before their metadata is fetched and extended below.
    PersaRegisterClasses({&TBenchItem::ClassInfo(), &TBenchShelf::ClassInfo()});
    TPersaClassMetadata* item = TPersaObject::Metadata(TBenchItem::ClassInfo());
    AddAttribute(item, "Name", TPersaAttributeType::atString);
    AddAttribute(item, "Rank", TPersaAttributeType::atInteger);
    TPersaClassMetadata* shelf = TPersaObject::Metadata(TBenchShelf::ClassInfo());
    shelf->SetPersistence(TPersaPersistence::peStored);
    // Names the parts attribute that is added on the next line, so the two texts must stay the
    // same.
    shelf->SetDefaultContainerName(QStringLiteral("Items"));
    AddAttribute(shelf, "Items", TPersaAttributeType::atParts, QStringLiteral("TBenchItem"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
