/*
 * Keeps an ordered array of untyped pointers and reports items entering or leaving it through the
 * virtual Notify, where the owning variant frees its objects. The mutators change the array first
 * and notify afterwards, so an override sees the list in its new state. Remove, Clear and
 * shrinking all reach Notify by way of Delete. Exchange, Move, Sort and Pack notify nobody, since
 * they only reorder items or drop null ones.
 */
#include "List.h"

#include "Exceptions.h"

const TClassInfo& TList::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TList"), &TObject::ClassInfo(),
                                 [] { return new TList; });
    return info;
}

const TClassInfo& TObjectList::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TObjectList"), &TList::ClassInfo(),
                                 [] { return new TObjectList; });
    return info;
}

TList::~TList() = default;

void TList::Error(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void TList::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        Error(index);
}

void TList::Notify(void*, TListNotification) {}

void TList::SetCount(int newCount)
{
    if (newCount < 0)
        Error(newCount);
    // Growing adds nulls without notices. Shrinking walks down from the last index, so the indexes
    // still to be visited stay valid: from 5 to 3 it deletes 4, then 3.
    if (newCount > Count())
        FItems.resize(newCount, nullptr);
    else
        for (int i = Count() - 1; i >= newCount; --i)
            Delete(i);
}

void TList::SetCapacity(int newCapacity)
{
    // The rejected capacity is reported in place of an index.
    if (newCapacity < Count())
        Error(newCapacity);
    FItems.reserve(newCapacity);
}

void* TList::Items(int index) const
{
    CheckIndex(index);
    return FItems.at(index);
}

void TList::SetItems(int index, void* item)
{
    CheckIndex(index);
    void* old = FItems.at(index);
    // Storing the pointer already held must stop here: an owning list would otherwise free the
    // object and keep its address.
    if (old == item)
        return;
    FItems[index] = item;
    if (old)
        Notify(old, TListNotification::lnDeleted);
    if (item)
        Notify(item, TListNotification::lnAdded);
}

int TList::Add(void* item)
{
    FItems.append(item);
    if (item)
        Notify(item, TListNotification::lnAdded);
    return Count() - 1;
}

void TList::Insert(int index, void* item)
{
    // An index equal to Count is valid and appends.
    if (index < 0 || index > Count())
        Error(index);
    FItems.insert(index, item);
    if (item)
        Notify(item, TListNotification::lnAdded);
}

void TList::Delete(int index)
{
    CheckIndex(index);
    void* item = FItems.takeAt(index);
    if (item)
        Notify(item, TListNotification::lnDeleted);
}

int TList::Remove(void* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

void* TList::Extract(void* item)
{
    const int index = IndexOf(item);
    if (index < 0)
        return nullptr;
    FItems.removeAt(index);
    // The separate action keeps TObjectList::Notify from freeing the object, which now belongs to
    // the caller.
    Notify(item, TListNotification::lnExtracted);
    return item;
}

void TList::Clear()
{
    SetCount(0);
    FItems.squeeze();
}

int TList::IndexOf(void* item) const
{
    return int(FItems.indexOf(item));
}

void TList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    FItems.swapItemsAt(index1, index2);
}

void TList::Move(int curIndex, int newIndex)
{
    if (curIndex == newIndex)
        return;
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    FItems.move(curIndex, newIndex);
}

void TList::Pack()
{
    FItems.removeAll(nullptr);
}

void TList::Sort(const TListSortCompare& compare)
{
    // Merge sort: stable, and safe even with a comparison that is not a
    // strict order.
    QList<void*> buffer(FItems.size());
    const std::function<void(qsizetype, qsizetype)> sortRange = [&](qsizetype lo, qsizetype hi) {
        if (hi - lo < 2)
            return;
        const qsizetype mid = lo + (hi - lo) / 2;
        sortRange(lo, mid);
        sortRange(mid, hi);
        qsizetype i = lo, j = mid, k = lo;
        // Only a strictly negative result takes the right half's item. A tie takes the left one,
        // which keeps equal items in order.
        while (i < mid && j < hi)
            buffer[k++] = compare(FItems[j], FItems[i]) < 0 ? FItems[j++] : FItems[i++];
        while (i < mid)
            buffer[k++] = FItems[i++];
        while (j < hi)
            buffer[k++] = FItems[j++];
        for (k = lo; k < hi; ++k)
            FItems[k] = buffer[k];
    };
    sortRange(0, FItems.size());
}

TObjectList::~TObjectList()
{
    Clear();
}

void TObjectList::Notify(void* item, TListNotification action)
{
    // The cast needs each stored pointer to have been a TObject*, as the typed Add, Insert and
    // SetItems ensure.
    if (FOwnsObjects && action == TListNotification::lnDeleted)
        delete static_cast<TObject*>(item);
    TList::Notify(item, action);
}
