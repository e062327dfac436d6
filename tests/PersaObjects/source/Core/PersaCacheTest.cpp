/*
 * Checks a red-black tree cache keyed by an object's persistent id, and the object store that
 * keeps such a cache in step with a connector and a fake broker. The cache tests replay seeded
 * random additions and removals against a std::map and verify the tree's shape along the way. The
 * store tests share a fixture and follow objects through storing, re-keying, retrieving,
 * refreshing and disposal, then through the death of the object, the store or the connector. The
 * tests own the objects and the cache only points at them, so the order of destruction matters.
 */
#include "PersaCache.h"

#include "PersaStoreFakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>

namespace {

// Sets the persistent id directly, so the object can enter a cache without having been stored
// first. The caller keeps ownership for as long as a cache may point at it.
std::unique_ptr<TFakeStoredObject> MakeObject(const QString& id)
{
    auto object = std::make_unique<TFakeStoredObject>();
    object->SetPersistentId(id);
    return object;
}

// Red-black rules, parent links, key order and Count; returns the black height.
int CheckSubtree(const TPersaCache& cache, const TPersaCacheNode* node, const QString* low, const QString* high,
                 int& count)
{
    // One leaf node stands for each absent child and is recognised by its address. It counts as
    // black and gives the recursion its base height of 1.
    if (node == cache.Leaf()) {
        EXPECT_TRUE(node->IsBlack());
        return 1;
    }
    ++count;
    const QString& key = node->Item()->PersistentId();
    // The bounds are the nearest ancestors' keys on either side, null where there is none. Under a
    // root "M", the right child of "C" must lie between "C" and "M", which a comparison with its
    // parent alone would not prove. The comparison is strict, so a repeated key fails too.
    if (low) {
        EXPECT_LT(CompareStr(*low, key), 0);
    }
    if (high) {
        EXPECT_LT(CompareStr(key, *high), 0);
    }
    if (node->IsRed()) {
        EXPECT_TRUE(node->Left()->IsBlack());
        EXPECT_TRUE(node->Right()->IsBlack());
    }
    // The leaf is shared by many parents, so its own parent link can't match them all and is left
    // unchecked.
    if (node->Left() != cache.Leaf()) {
        EXPECT_EQ(node->Left()->Parent(), node);
    }
    if (node->Right() != cache.Leaf()) {
        EXPECT_EQ(node->Right()->Parent(), node);
    }
    const int left = CheckSubtree(cache, node->Left(), low, &key, count);
    const int right = CheckSubtree(cache, node->Right(), &key, high, count);
    // Both sides must hold equally many black nodes on the way down. A single black node over two
    // leaves gets 1 and 1 and returns 2; a red one returns 1.
    EXPECT_EQ(left, right);
    return left + (node->IsBlack() ? 1 : 0);
}

void CheckInvariants(const TPersaCache& cache)
{
    // In an empty cache the root is the leaf itself, so this holds there too, while the parent
    // check below applies to real nodes alone.
    EXPECT_TRUE(cache.Root()->IsBlack());
    if (cache.Root() != cache.Leaf()) {
        EXPECT_EQ(cache.Root()->Parent(), nullptr);
    }
    int count = 0;
    CheckSubtree(cache, cache.Root(), nullptr, nullptr, count);
    EXPECT_EQ(count, cache.Count());
}

} // namespace

TEST(PersaCache, RandomSequenceAgreesWithStdMap)
{
    // The fixed seed makes a failing step repeatable with the same standard library. Another
    // library may turn the same generator output into different picks.
    std::mt19937 random(20261221);
    std::vector<std::unique_ptr<TFakeStoredObject>> pool;
    // 7919 shares no factor with 1000, so the 300 keys are distinct and arrive out of order: i = 1
    // gives K919, i = 2 gives K838. Padding to three digits keeps them equally long.
    for (int i = 0; i < 300; ++i)
        pool.push_back(MakeObject(QStringLiteral("K%1").arg(i * 7919 % 1000, 3, 10, QChar(u'0'))));
    // Keys that differ only in case are distinct.
    pool.push_back(MakeObject(QStringLiteral("a1")));
    pool.push_back(MakeObject(QStringLiteral("A1")));

    // Declared after the pool, so it is destroyed before the objects it points at.
    TPersaCache cache;
    std::map<QString, TPersaObject*> expected;
    // Both ends are inclusive, hence the minus one: 302 objects give indices 0 to 301.
    std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
    for (int step = 0; step < 4000; ++step) {
        TFakeStoredObject* object = pool[pick(random)].get();
        // Two steps in three add, so the tree grows well filled while removals still occur. Picks
        // repeat, so keys already present get added and absent ones removed; emplace and erase
        // ignore these cases, and the cache has to do the same.
        if (random() % 3 != 0) {
            cache.Add(object);
            expected.emplace(object->PersistentId(), object);
        } else {
            cache.Remove(object);
            expected.erase(object->PersistentId());
        }
        ASSERT_EQ(cache.Count(), int(expected.size()));
        CheckInvariants(cache);
        // The checks above record failures without stopping. Ending here names the first bad step
        // instead of repeating its damage over the remaining ones.
        if (::testing::Test::HasFailure())
            FAIL() << "after step " << step;
        const TFakeStoredObject* probe = pool[pick(random)].get();
        const auto it = expected.find(probe->PersistentId());
        EXPECT_EQ(cache.Find(probe->PersistentId()), it == expected.end() ? nullptr : it->second);
    }
    int index = 0;
    TPersaCacheEnumerator enumerator(&cache);
    // The map's ascending order is the reference for the enumerator. "A1" comes first and "a1"
    // after the K keys, as upper case sorts before lower case in both comparisons.
    for (const auto& [key, object] : expected) {
        ASSERT_TRUE(enumerator.HasNext());
        EXPECT_EQ(enumerator.Next()->Item(), object);
        // Access by position is sampled at 0, 50, 100 and so on, and must agree with the
        // enumeration order.
        if (index % 50 == 0) {
            EXPECT_EQ(cache.Items(index), object);
        }
        ++index;
    }
    EXPECT_FALSE(enumerator.HasNext());
    // Reading past the end gives null, and goes on doing so when repeated.
    EXPECT_EQ(enumerator.Next(), nullptr);
    EXPECT_EQ(enumerator.Next(), nullptr);
    cache.Clear();
    EXPECT_EQ(cache.Count(), 0);
    CheckInvariants(cache);
}

// The first object under a key wins: adding a second one with the same id changes nothing.
// Removing an object that has already left, or null, is harmless.
TEST(PersaCache, DuplicatesAndForeignInstances)
{
    auto first = MakeObject(QStringLiteral("X"));
    auto second = MakeObject(QStringLiteral("X"));
    TPersaCache cache;
    cache.Add(first.get());
    cache.Add(second.get());
    EXPECT_EQ(cache.Count(), 1);
    EXPECT_EQ(cache.Find(QStringLiteral("X")), first.get());
    // Only the node holding this very instance is removed.
    cache.Remove(second.get());
    EXPECT_EQ(cache.Find(QStringLiteral("X")), first.get());
    cache.Remove(first.get());
    EXPECT_EQ(cache.Count(), 0);
    cache.Remove(first.get());
    cache.Remove(nullptr);
    EXPECT_EQ(cache.Find(QStringLiteral("x")), nullptr);
}

TEST(PersaCache, EmptyCacheAndIndexErrors)
{
    TPersaCache cache;
    TPersaCacheEnumerator enumerator(&cache);
    EXPECT_FALSE(enumerator.HasNext());
    EXPECT_EQ(enumerator.Next(), nullptr);
    int calls = 0;
    cache.ForEach([&](TPersaObject*) { ++calls; });
    // An empty callback must be accepted as well.
    cache.ForEach({});
    EXPECT_EQ(calls, 0);
    try {
        cache.Items(0);
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Indice fuori dai limiti (0)"));
    }
    auto object = MakeObject(QStringLiteral("B"));
    cache.Add(object.get());
    EXPECT_THROW(cache.Items(-1), EPersaError);
    EXPECT_THROW(cache.Items(1), EPersaError);
    // The enumerator was already exhausted on the empty cache, so it is rewound before it is asked
    // about the new object.
    enumerator.Reset();
    EXPECT_TRUE(enumerator.HasNext());
}

class PersaObjectStore : public ::testing::Test
{
protected:
    // Members are built in this order and destroyed in reverse, so the guard is in place before
    // the connector creates the store and outlives both.
    TFakeStoredClassGuard guard;
    TFakeConnector connector;
    TPersaObjectStore* store = connector.EnsureObjectStore(&TFakeStoredObject::ClassInfo());
};

TEST_F(PersaObjectStore, StoreCachesAndRekeys)
{
    EXPECT_EQ(connector.EnsureObjectStore(&TFakeStoredObject::ClassInfo()), store);
    // The store's name is the connector's name followed by the class name, and it follows a later
    // change of the connector's name.
    connector.SetName(QStringLiteral("Db"));
    EXPECT_EQ(store->Name(), QStringLiteral("DbTFakeStoredObject"));

    TFakeStoredObject object(&connector);
    object.SetId(QStringLiteral("A"));
    store->StoreObject(&object, TPersaConflictAction::caFail);
    EXPECT_EQ(object.PersistentId(), QStringLiteral("A"));
    EXPECT_EQ(store->Find(QStringLiteral("A")), &object);
    EXPECT_EQ(connector.ClientCount(), 1);
    EXPECT_FALSE(object.InUpdate());

    // Changing the id leaves the cache entry under "A" until the object is stored again. That
    // second store moves the entry to "B", so the count stays at 1.
    object.SetId(QStringLiteral("B"));
    store->StoreObject(&object, TPersaConflictAction::caFail);
    EXPECT_EQ(store->Find(QStringLiteral("A")), nullptr);
    EXPECT_EQ(store->Find(QStringLiteral("B")), &object);
    EXPECT_EQ(store->Count(), 1);
    EXPECT_EQ(connector.ClientCount(), 1);

    store->DisposeObject(&object, TPersaConflictAction::caFail);
    EXPECT_FALSE(object.IsPersistent());
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(connector.ClientCount(), 0);
    EXPECT_TRUE(connector.FakeBroker()->Records.isEmpty());
}

TEST_F(PersaObjectStore, SecondLiveInstanceIsRefusedBeforeWriting)
{
    TFakeStoredObject first(&connector);
    first.SetId(QStringLiteral("K"));
    store->StoreObject(&first, TPersaConflictAction::caFail);
    // Forgets the calls made for the first object, so that the list being empty later proves the
    // refusal came before the broker was reached.
    connector.FakeBroker()->Calls.clear();

    TFakeStoredObject second(&connector);
    second.SetId(QStringLiteral("K"));
    try {
        store->StoreObject(&second, TPersaConflictAction::caFail);
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Un altro oggetto TFakeStoredObject('K') è già in memoria con lo stesso Id"));
    }
    EXPECT_TRUE(connector.FakeBroker()->Calls.isEmpty());
    EXPECT_FALSE(second.IsPersistent());
    EXPECT_EQ(store->Find(QStringLiteral("K")), &first);
    // The refused one leaving does not take the cached one with it.
    store->ObjectDestroyed(&second);
    store->RemoveFromCache(&second);
    EXPECT_EQ(store->Find(QStringLiteral("K")), &first);
}

TEST_F(PersaObjectStore, RetrieveAndRefresh)
{
    connector.FakeBroker()->Records.insert(QStringLiteral("R"), QStringLiteral("TFakeStoredObject"));
    TFakeStoredObject object(&connector);
    EXPECT_TRUE(store->RetrieveObject(QStringLiteral("R"), &object, nullptr));
    EXPECT_EQ(object.Id(), QStringLiteral("R"));
    EXPECT_EQ(store->Find(QStringLiteral("R")), &object);
    EXPECT_FALSE(object.ChangesDisabled());

    TFakeStoredObject missing(&connector);
    // A count other than zero makes it visible that the failed retrieval resets it.
    missing.SetUpdateCount(4);
    EXPECT_FALSE(store->RetrieveObject(QStringLiteral("none"), &missing, nullptr));
    EXPECT_FALSE(missing.IsPersistent());
    EXPECT_EQ(missing.UpdateCount(), 0);

    store->RefreshObject(&object);
    EXPECT_EQ(store->Find(QStringLiteral("R")), &object);
    // With its record gone, the refresh finds nothing: it resets the object, takes it out of the
    // cache and ends its persistence, but the object itself lives on.
    connector.FakeBroker()->Records.clear();
    store->RefreshObject(&object);
    EXPECT_EQ(store->Count(), 0);
    EXPECT_EQ(object.Resets, 1);
    EXPECT_FALSE(object.IsPersistent());
}

TEST_F(PersaObjectStore, FailuresAreWrappedAndTheCacheStays)
{
    TFakeStoredObject object(&connector);
    object.SetId(QStringLiteral("E"));
    connector.FakeBroker()->FailWithPlatformError = true;
    try {
        store->StoreObject(&object, TPersaConflictAction::caFail);
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral(
                                   "Errore durante la memorizzazione dell'oggetto TFakeStoredObject('E'): \"disk full\""));
    }
    // The failed store must still close the update it opened on the object and leave nothing in
    // the cache.
    EXPECT_FALSE(object.InUpdate());
    EXPECT_EQ(store->Count(), 0);

    // A store without a connector has no broker to write through.
    TPersaObjectStore orphan;
    orphan.SetObjectClass(&TFakeStoredObject::ClassInfo());
    try {
        orphan.StoreObject(&object, TPersaConflictAction::caFail);
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Broker non assegnato"));
    }
    // Objects of classes that are not stored are passed over.
    TPersaObject plain(&connector);
    // This store still has no broker, yet nothing is thrown, so the class is checked before the
    // broker is asked for.
    orphan.StoreObject(&plain, TPersaConflictAction::caFail);
    EXPECT_FALSE(orphan.RetrieveObject(QStringLiteral("x"), &plain, nullptr));
}

TEST_F(PersaObjectStore, DestroyedConnectorAbandonsCachedObjects)
{
    // Declared outside the block so that it outlives the connector that caches it.
    TFakeStoredObject object;
    {
        TFakeConnector owner;
        object.SetConnector(&owner);
        object.SetId(QStringLiteral("Z"));
        owner.EnsureObjectStore(&TFakeStoredObject::ClassInfo())->StoreObject(&object, TPersaConflictAction::caFail);
        EXPECT_EQ(owner.ObjectCount(), 1);
        EXPECT_EQ(owner.Objects(0), &object);
        EXPECT_THROW(owner.Objects(1), EPersaError);
    }
    EXPECT_TRUE(object.IsAbandoned());
}

TEST_F(PersaObjectStore, AStoreClearedWhileCachingLeavesItsConnectorAndAbandonsItsObjects)
{
    TFakeStoredObject object;
    {
        TFakeConnector owner;
        object.SetConnector(&owner);
        object.SetId(QStringLiteral("Z"));
        owner.EnsureObjectStore(&TFakeStoredObject::ClassInfo())->StoreObject(&object, TPersaConflictAction::caFail);
        // Frees the store while it still caches the object, so the object has to be abandoned now
        // and not when the connector ends.
        owner.ObjectStores()->Clear();
        EXPECT_EQ(owner.ObjectCount(), 0);
        EXPECT_TRUE(object.IsAbandoned());
    } // the connector's end reaches neither the freed store nor the object
    EXPECT_TRUE(object.IsAbandoned());
}

TEST_F(PersaObjectStore, DestroyedObjectLeavesTheCache)
{
    TFakeStoredObject stays(&connector);
    stays.SetId(QStringLiteral("S"));
    store->StoreObject(&stays, TPersaConflictAction::caFail);
    {
        TFakeStoredObject leaving(&connector);
        leaving.SetId(QStringLiteral("L"));
        store->StoreObject(&leaving, TPersaConflictAction::caFail);
        // The object is destroyed while it is both cached and listed in an open transaction. The
        // commit below then runs without it.
        connector.StartTransaction();
        connector.AddTransactedObject(&leaving);
        EXPECT_EQ(store->Count(), 2);
    }
    EXPECT_EQ(store->Count(), 1);
    EXPECT_EQ(store->Find(QStringLiteral("L")), nullptr);
    EXPECT_EQ(store->Find(QStringLiteral("S")), &stays);
    // An object that was never added to the transaction gives -1.
    EXPECT_EQ(connector.RemoveTransactedObject(&stays), -1);
    connector.CommitTransaction();
}
