#pragma once

#include "Persistent.h"
#include "Set.h"

#include <QList>
#include <QString>

class TCollection;

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };
TAVORIN_ENUM_NAMES(TCollectionNotification, "cnAdded", "cnExtracting", "cnDeleting");

// One item of a TCollection. An item created with a collection joins it at
// the end and gets the collection's next ID; destroying it takes it out.
// Every item class registers the virtual constructor its collection calls:
// `.Factory<TCollection*>()`.
class TCollectionItem : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    explicit TCollectionItem(TCollection* collection = nullptr);
    ~TCollectionItem() override;
    TCollectionItem(const TCollectionItem&) = delete;
    TCollectionItem& operator=(const TCollectionItem&) = delete;

    TCollection* Collection() const { return FCollection; }
    // Moves the item from its collection into `collection` (nullptr: into none).
    void SetCollection(TCollection* collection);
    // Unique within the collection, in creation order; never reused.
    int ID() const { return FID; }
    // Position in the collection (-1 without one); setting it moves the item
    // (EListError "List index out of bounds (%d)" for a position outside the list).
    int Index() const;
    void SetIndex(int index);

    QString DisplayName() const { return GetDisplayName(); }
    // The base only reports a change of this item.
    virtual void SetDisplayName(const QString& value);

    TPersistent* GetOwner() const override;
    // The collection's name path followed by "[index]".
    QString GetNamePath() const override;

protected:
    // The class name here.
    virtual QString GetDisplayName() const;
    // Tells the collection of a change of this item, or of all items.
    void Changed(bool allItems);

private:
    friend class TCollection;

    TCollection* FCollection = nullptr;
    int FID = 0;
};

// An ordered list of items of one item class that it owns. Its destructor
// runs after a descendant's, so a descendant whose Notify must see the items
// leave calls Clear in its own destructor.
class TCollection : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    // `itemClass` is TCollectionItem or a descendant (EInvalidCast otherwise).
    explicit TCollection(const TClassInfo& itemClass);
    ~TCollection() override;
    TCollection(const TCollection&) = delete;
    TCollection& operator=(const TCollection&) = delete;

    const TClassInfo& ItemClass() const { return *FItemClass; }
    int Count() const { return int(FItems.size()); }
    // EListError "List index out of bounds (%d)" outside 0..Count - 1.
    TCollectionItem* Items(int index) const;
    // Assigns `value` to the item at `index`.
    void SetItems(int index, const TCollectionItem* value);

    // A new item of the item class at the end (EListError when the item class
    // has no virtual constructor taking the collection).
    TCollectionItem* Add();
    // A new item moved to `index`.
    TCollectionItem* Insert(int index);
    // Destroys the item at `index`.
    void Delete(int index);
    void Clear();
    TCollectionItem* FindItemID(int id) const;

    // While updates are open, Update is held back; the last EndUpdate calls
    // Update(nullptr) once.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Copies a collection: clears, then adds and assigns one item per source item.
    void Assign(const TPersistent* source) override;
    // The owner's name path and the name of the owner's published property
    // that holds this collection, else the class name.
    QString GetNamePath() const override;
    // The published property of the owner that holds this collection; empty
    // when there is none.
    QString PropName() const;

protected:
    // Called after a change of `item`, or of the whole collection (nullptr),
    // outside updates; the base does nothing.
    virtual void Update(TCollectionItem* item);
    // Called when an item joins (cnAdded), is about to leave (cnExtracting) or
    // to be deleted (cnDeleting); the base does nothing.
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);
    void Changed();

private:
    friend class TCollectionItem;

    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    const TClassInfo* FItemClass;
    QList<TCollectionItem*> FItems;
    int FUpdateCount = 0;
    int FNextID = 0;
};

// A collection with an owner, which its name path and GetOwner report.
class TOwnedCollection : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    TOwnedCollection(TPersistent* owner, const TClassInfo& itemClass);

    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};
