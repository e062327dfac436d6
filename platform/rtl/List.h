#pragma once

#include "Object.h"
#include "Set.h"

#include <QList>
#include <functional>

enum class TListNotification { lnAdded, lnExtracted, lnDeleted };
TAVORIN_ENUM_NAMES(TListNotification, "lnAdded", "lnExtracted", "lnDeleted");

// Negative when `item1` comes first.
using TListSortCompare = std::function<int(void* item1, void* item2)>;

// List of untyped pointers. Every change of membership goes through Notify,
// which a derived list overrides to react to it (TObjectList frees what it
// owns). An index out of range raises EListError "List index out of bounds
// (%d)".
//
// C++ calls no override from a destructor: ~TList empties the list without
// notifications, so a derived class that frees its items in Notify or Clear
// calls Clear in its own destructor.
class TList : public TObject
{
    TAVORIN_CLASS_INFO
public:
    TList() = default;
    ~TList() override;
    TList(const TList&) = delete;
    TList& operator=(const TList&) = delete;

    int Count() const { return int(FItems.size()); }
    // Shrinking deletes the items from the end (notified); growing appends nullptr.
    void SetCount(int newCount);
    int Capacity() const { return int(FItems.capacity()); }
    void SetCapacity(int newCapacity);

    void* Items(int index) const;
    // Replaces the item; the old one is notified as deleted, the new one as added.
    void SetItems(int index, void* item);
    void* operator[](int index) const { return Items(index); }

    int Add(void* item);
    void Insert(int index, void* item);
    void Delete(int index);
    // Index of the removed item, -1 when absent.
    int Remove(void* item);
    // Takes the item out without deleting it: nullptr when absent.
    void* Extract(void* item);
    virtual void Clear();
    int IndexOf(void* item) const;
    void* First() const { return Items(0); }
    void* Last() const { return Items(Count() - 1); }
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Removes every nullptr item.
    void Pack();
    void Sort(const TListSortCompare& compare);

    const QList<void*>& List() const { return FItems; }

protected:
    virtual void Notify(void* item, TListNotification action);
    [[noreturn]] static void Error(int index);
    void CheckIndex(int index) const;

private:
    QList<void*> FItems;
};

// List of objects that, with OwnsObjects (the default), frees an object when it
// is deleted from the list, replaced, or the list is cleared or destroyed.
// Remove frees the object as Delete does; Extract never does.
class TObjectList : public TList
{
    TAVORIN_CLASS_INFO
public:
    explicit TObjectList(bool ownsObjects = true) : FOwnsObjects(ownsObjects) {}
    ~TObjectList() override;

    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool value) { FOwnsObjects = value; }

    TObject* Items(int index) const { return static_cast<TObject*>(TList::Items(index)); }
    void SetItems(int index, TObject* item) { TList::SetItems(index, item); }
    TObject* operator[](int index) const { return Items(index); }
    int Add(TObject* item) { return TList::Add(item); }
    void Insert(int index, TObject* item) { TList::Insert(index, item); }
    int Remove(TObject* item) { return TList::Remove(item); }
    TObject* Extract(TObject* item) { return static_cast<TObject*>(TList::Extract(item)); }
    int IndexOf(TObject* item) const { return TList::IndexOf(item); }
    TObject* First() const { return Items(0); }
    TObject* Last() const { return Items(Count() - 1); }

protected:
    void Notify(void* item, TListNotification action) override;

private:
    bool FOwnsObjects;
};
