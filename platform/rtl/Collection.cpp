/*
 * Keeps ordered lists of items that the collection creates from a class description and deletes at
 * its end. Joining and leaving go through TCollectionItem::SetCollection, which the item's
 * constructor and destructor call too, so deleting an item also takes it out of its list.
 * InsertItem and RemoveItem set both sides of the link and report the change. FUpdateCount holds
 * Update back while it is above zero, which turns the changes between BeginUpdate and EndUpdate
 * into one call.
 */
#include "Collection.h"

#include "Exceptions.h"
#include "Reflection.h"

namespace {

[[noreturn]] void raiseListIndex(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

} // namespace

// ---- TCollectionItem ------------------------------------------------------

const TClassInfo& TCollectionItem::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCollectionItem>("TCollectionItem")
                                     .Parent<TPersistent>()
                                     .Factory<TCollection*>());
    return info;
}

TCollectionItem::TCollectionItem(TCollection* collection)
{
    // The item joins while its derived constructors have yet to run, so a virtual call on it from
    // Notify or Update would reach just this base class.
    SetCollection(collection);
}

TCollectionItem::~TCollectionItem()
{
    // The loops in Clear and in the collection's destructor rely on this to empty the list.
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* collection)
{
    if (FCollection == collection)
        return;
    // Leaving comes before joining, since InsertItem overwrites FCollection. Each joining gives a
    // new ID. With a null collection the item is only detached, not deleted.
    if (FCollection)
        FCollection->RemoveItem(this);
    if (collection)
        collection->InsertItem(this);
}

int TCollectionItem::Index() const
{
    return FCollection ? int(FCollection->FItems.indexOf(const_cast<TCollectionItem*>(this))) : -1;
}

void TCollectionItem::SetIndex(int index)
{
    const int current = Index();
    // An item without a collection has the index -1 and ignores the call, whatever index is asked
    // for.
    if (current < 0 || current == index)
        return;
    if (index < 0 || index >= FCollection->FItems.size())
        raiseListIndex(index);
    // The index is the final place: in A, B, C, moving A to 2 gives B, C, A. Other items shift as
    // well, so the change is reported for all of them.
    FCollection->FItems.move(current, index);
    Changed(true);
}

QString TCollectionItem::GetDisplayName() const
{
    return ClassName();
}

void TCollectionItem::SetDisplayName(const QString&)
{
    // The name is not kept here; the call only reports a change of this item.
    Changed(false);
}

void TCollectionItem::Changed(bool allItems)
{
    // A null argument to Update stands for the whole collection.
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

TPersistent* TCollectionItem::GetOwner() const
{
    return FCollection;
}

QString TCollectionItem::GetNamePath() const
{
    if (!FCollection)
        return ClassName();
    // The third item of a collection reached as Owner.Prop has the path "Owner.Prop[2]".
    return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath(), QString::number(Index()));
}

// ---- TCollection ----------------------------------------------------------

const TClassInfo& TCollection::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCollection>("TCollection")
                                     .Parent<TPersistent>()
                                     .Factory<const TClassInfo&>());
    return info;
}

TCollection::TCollection(const TClassInfo& itemClass) : FItemClass(&itemClass)
{
    // Add casts what it creates to TCollectionItem without a test, so the class is checked here
    // once.
    if (!itemClass.InheritsFrom(TCollectionItem::ClassInfo()))
        throw EInvalidCast(QStringLiteral("Invalid collection item class: %1 is not a TCollectionItem")
                               .arg(itemClass.Name()));
}

TCollection::~TCollection()
{
    // No Update while the collection is taken apart.
    FUpdateCount = 1;
    while (!FItems.isEmpty())
        delete FItems.last();
}

TCollectionItem* TCollection::Items(int index) const
{
    if (index < 0 || index >= FItems.size())
        raiseListIndex(index);
    return FItems[index];
}

void TCollection::SetItems(int index, const TCollectionItem* value)
{
    // Copies into the item already in place; value itself does not join the list.
    Items(index)->Assign(value);
}

TCollectionItem* TCollection::Add()
{
    // The item joins from its base constructor, before the rest of it is
    // made: the update waits until the item is whole, so that no Update
    // (a grid laying out its columns) reads an item of the wrong class.
    ++FUpdateCount;
    TObject* made = nullptr;
    try {
        made = FItemClass->CreateWith<TCollection*>(this);
    } catch (...) {
        // Without this a failed creation would leave the count raised and hold back later updates.
        --FUpdateCount;
        throw;
    }
    --FUpdateCount;
    if (!made)
        throw EListError(QStringLiteral("Cannot create an item of class %1").arg(FItemClass->Name()));
    Changed();
    return static_cast<TCollectionItem*>(made);
}

TCollectionItem* TCollection::Insert(int index)
{
    TCollectionItem* item = Add();
    try {
        // The item starts at the end and is then moved. An index out of range raises, and the item
        // is deleted again, so that the list is as it was.
        item->SetIndex(index);
    } catch (...) {
        delete item;
        throw;
    }
    return item;
}

void TCollection::Delete(int index)
{
    TCollectionItem* item = Items(index);
    // Sent while the item is still whole. The delete then brings cnExtracting from RemoveItem;
    // Clear and a direct delete send only that one.
    Notify(item, TCollectionNotification::cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    // An empty collection returns without an Update.
    if (FItems.isEmpty())
        return;
    BeginUpdate();
    try {
        while (!FItems.isEmpty())
            delete FItems.last();
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // Calls nest: after two BeginUpdate the first EndUpdate stays silent and the second one
    // updates. A surplus call does not take the count below zero.
    if (FUpdateCount > 0)
        --FUpdateCount;
    Changed();
}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.append(item);
    item->FCollection = this;
    // The ID is given once per joining and does not follow the position, so FindItemID still finds
    // an item after SetIndex has moved it.
    item->FID = FNextID++;
    Notify(item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // Sent before the unlinking, so the receiver can still ask the item for its index and
    // collection.
    Notify(item, TCollectionNotification::cnExtracting);
    FItems.removeOne(item);
    item->FCollection = nullptr;
    Changed();
}

void TCollection::Assign(const TPersistent* source)
{
    const TCollection* other =
        source && source->InheritsFrom(TCollection::ClassInfo()) ? static_cast<const TCollection*>(source) : nullptr;
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    // Clear would otherwise delete the very items about to be copied.
    if (other == this)
        return;
    BeginUpdate();
    try {
        // The old items go first, and the new ones are of this collection's item class, whatever
        // class the source holds. If a copy fails, the items made so far stay.
        Clear();
        for (const TCollectionItem* item : other->FItems)
            Add()->Assign(item);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TCollection::PropName() const
{
    const TPersistent* owner = GetOwner();
    if (!owner)
        return QString();
    // The collection does not know its own property name, so it looks for the owner's class
    // property that points to it.
    for (const TPropInfo* prop : GetPropList(owner, {TTypeKind::tkClass}))
        if (GetObjectProp(*owner, *prop) == this)
            return prop->Name();
    return QString();
}

QString TCollection::GetNamePath() const
{
    const TPersistent* owner = GetOwner();
    if (!owner)
        return ClassName();
    const QString ownerPath = owner->GetNamePath();
    if (ownerPath.isEmpty())
        return ClassName();
    // Without a property that leads here, the class name stands in for the path.
    const QString propName = PropName();
    if (propName.isEmpty())
        return ClassName();
    return ownerPath + QLatin1Char('.') + propName;
}

// ---- TOwnedCollection -------------------------------------------------------

const TClassInfo& TOwnedCollection::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TOwnedCollection>("TOwnedCollection")
                                     .Parent<TCollection>()
                                     .Factory<TPersistent*, const TClassInfo&>());
    return info;
}

TOwnedCollection::TOwnedCollection(TPersistent* owner, const TClassInfo& itemClass)
    : TCollection(itemClass), FOwner(owner)
{
}
