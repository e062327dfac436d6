/*
 * Checks the order, the index limits and above all the ownership rules of the pointer lists. TList
 * stores pointers without freeing them, TObjectList frees its items unless built with false, and a
 * class derived from TList frees them in its own Clear. Probe objects write their number into a
 * shared vector when destroyed, so the tests can compare which objects were freed and in what
 * order.
 */
#include "Exceptions.h"
#include "List.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Records its own destruction, so a test sees which objects a list freed.
class Probe : public TObject
{
public:
    Probe(int id, std::vector<int>& freed) : FId(id), FFreed(freed) {}
    ~Probe() override { FFreed.push_back(FId); }

private:
    int FId;
    // A reference, so the vector must be declared before the lists and outlive each Probe that
    // writes to it.
    std::vector<int>& FFreed;
};

// The tests use only the addresses of these.
int a = 1, b = 2, c = 3;

TEST(TList, KeepsPointersInOrderAndRejectsBadIndexes)
{
    TList list;
    EXPECT_EQ(list.Add(&a), 0);
    EXPECT_EQ(list.Add(&b), 1);
    list.Insert(0, &c);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list[0], &c);
    EXPECT_EQ(list.IndexOf(&b), 2);
    // The list runs c, a, b here. The exchange makes it b, a, c and the move a, c, b; removing a
    // and extracting c then leaves b alone.
    list.Exchange(0, 2);
    EXPECT_EQ(list.First(), &b);
    list.Move(0, 2);
    EXPECT_EQ(list.Last(), &b);
    EXPECT_EQ(list.Remove(&a), 0);
    EXPECT_EQ(list.Remove(&a), -1);
    EXPECT_EQ(list.Extract(&c), &c);
    EXPECT_EQ(list.Count(), 1);

    // With one item left, 1 is the first index past the end.
    for (int bad : {-1, 1, 5}) {
        SCOPED_TRACE(bad);
        try {
            list.Items(bad);
            FAIL() << "no error";
        } catch (const EListError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("List index out of bounds (%1)").arg(bad));
        }
    }
    EXPECT_THROW(list.Insert(3, &a), EListError);
    EXPECT_THROW(list.Delete(1), EListError);
}

TEST(TList, SortIsStableAndPackDropsNulls)
{
    int v[] = {3, 1, 2, 1};
    TList list;
    for (int& x : v)
        list.Add(&x);
    list.Add(nullptr);
    // Pack has to come before Sort, because the comparison dereferences both of its pointers.
    list.Pack();
    list.Sort([](void* p, void* q) { return *static_cast<int*>(p) - *static_cast<int*>(q); });
    ASSERT_EQ(list.Count(), 4);
    // The two ones keep the order in which they were added, v[1] before v[3].
    EXPECT_EQ(list[0], &v[1]);
    EXPECT_EQ(list[1], &v[3]);
    EXPECT_EQ(list[2], &v[2]);
    EXPECT_EQ(list[3], &v[0]);
}

TEST(TObjectList, OwningListFreesOnDeleteReplaceClearAndDestroyButNotOnExtract)
{
    std::vector<int> freed;
    auto* kept = new Probe(4, freed);
    {
        TObjectList list;
        for (int i = 0; i < 4; ++i)
            list.Add(i == 3 ? kept : new Probe(i, freed));
        list.Delete(0);
        EXPECT_EQ(freed, std::vector<int>({0}));
        list.SetItems(0, new Probe(5, freed));
        EXPECT_EQ(freed, std::vector<int>({0, 1}));
        EXPECT_EQ(list.Extract(kept), kept);
        // The list holds 5 and 2 at this point, so this frees 2.
        list.Remove(list[1]);
        EXPECT_EQ(freed, std::vector<int>({0, 1, 2}));
        list.Add(new Probe(6, freed));
    }
    // The destructor frees the remaining 5 and 6 from the back, hence 6 before 5; the extracted
    // object is not among them and is deleted by hand.
    EXPECT_EQ(freed, std::vector<int>({0, 1, 2, 6, 5}));
    delete kept;

    freed.clear();
    // A local object, which a list that deleted it would destroy a second time.
    Probe p(7, freed);
    {
        TObjectList notOwning(false);
        notOwning.Add(&p);
        notOwning.Clear();
        notOwning.Add(&p);
    }
    EXPECT_TRUE(freed.empty());
}

// A list that frees its items in its own Clear, as owning lists derived from
// TList do.
class OwningPointerList : public TList
{
public:
    // The call must stand here: once the base destructor runs, a virtual call no longer reaches
    // this override and the items would leak.
    ~OwningPointerList() override { Clear(); }
    void Clear() override
    {
        for (int i = 0; i < Count(); ++i)
            delete static_cast<TObject*>(Items(i));
        // Qualified, since a plain Clear() would call this override again without end.
        TList::Clear();
    }
};

TEST(TList, DerivedClearFreesFromTheFirstItem)
{
    std::vector<int> freed;
    {
        OwningPointerList list;
        for (int i = 0; i < 3; ++i)
            list.Add(new Probe(i, freed));
        // Deleting one entry does not free it.
        auto* second = static_cast<TObject*>(list.Items(1));
        list.Delete(1);
        EXPECT_TRUE(freed.empty());
        delete second;
    }
    // 1 was deleted by hand; 0 and 2 follow from front to back, unlike in TObjectList.
    EXPECT_EQ(freed, std::vector<int>({1, 0, 2}));
}

} // namespace
