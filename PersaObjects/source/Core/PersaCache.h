#pragma once

// The object cache of a connector: per persistent class one object store,
// the gate between an object and the broker, which keeps every persistent
// instance in a red-black tree ordered by PersistentId (compared ordinally,
// case-sensitively). The cache holds no reference: it only finds objects
// that are alive, and an object leaves it when it is destroyed.

#include "PersaStreamable.h"
#include "PersaTypes.h"

#include <QString>
#include <functional>

class TPersaAbstractObjectData;
class TPersaConnector;
class TPersaObject;

class TPersaCacheNode
{
public:
    TPersaCacheNode() = default;

    TPersaCacheNodeColor Color() const { return FColor; }
    TPersaObject* Item() const { return FItem; }
    TPersaCacheNode* Left() const { return FLeft; }
    TPersaCacheNode* Parent() const { return FParent; }
    TPersaCacheNode* Right() const { return FRight; }

    TPersaCacheNode* Sibling() const;
    bool IsLeftChild() const { return FParent && FParent->FLeft == this; }
    bool IsRightChild() const { return FParent && FParent->FRight == this; }
    bool IsBlack() const { return FColor == TPersaCacheNodeColor::ncBlack; }
    bool IsRed() const { return FColor == TPersaCacheNodeColor::ncRed; }

private:
    friend class TPersaCache;

    TPersaCacheNodeColor FColor = TPersaCacheNodeColor::ncRed;
    TPersaObject* FItem = nullptr;
    TPersaCacheNode* FLeft = nullptr;
    TPersaCacheNode* FParent = nullptr;
    TPersaCacheNode* FRight = nullptr;
};

class TPersaCache
{
public:
    TPersaCache();
    ~TPersaCache();
    TPersaCache(const TPersaCache&) = delete;
    TPersaCache& operator=(const TPersaCache&) = delete;

    int Count() const { return FCount; }
    // The tree, for walking it: absent children are the black sentinel Leaf.
    TPersaCacheNode* Root() const { return FRoot; }
    TPersaCacheNode* Leaf() const { return FLeaf; }

    // Under the object's PersistentId; nothing when that key is cached.
    void Add(TPersaObject* object);
    TPersaObject* Find(const QString& objectId) const;
    // Removes the node under the object's PersistentId only when it holds
    // this very object: another instance cached under the same key stays.
    void Remove(TPersaObject* object);
    // Frees every node; the objects are not touched.
    void Clear();
    // Every object in ascending key order; nothing for an empty function.
    void ForEach(const std::function<void(TPersaObject*)>& proc) const;
    // EPersaError "Indice fuori dai limiti (%d)" outside 0..Count-1.
    TPersaObject* Items(int index) const;

    TPersaCacheNode* Successor(TPersaCacheNode* node) const;

private:
    TPersaCacheNode* FindNode(const QString& key) const;
    void RotateLeft(TPersaCacheNode* node);
    void RotateRight(TPersaCacheNode* node);
    void InsertFixup(TPersaCacheNode* node);
    void DeleteFixup(TPersaCacheNode* node);

    int FCount = 0;
    TPersaCacheNode* FLeaf;
    TPersaCacheNode* FRoot;
};

class TPersaCacheEnumerator
{
public:
    explicit TPersaCacheEnumerator(const TPersaCache* cache);

    // The next node in key order, nullptr at the end (and after it).
    TPersaCacheNode* Next();
    bool HasNext() const;
    void Reset();

private:
    const TPersaCache* FCache;
    TPersaCacheNode* FNode;
};

class TPersaObjectStore : public TPersaCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObjectStore(TCollection* collection = nullptr);
    ~TPersaObjectStore() override;

    const TClassInfo* ObjectClass() const { return FObjectClass; }
    void SetObjectClass(const TClassInfo* value) { FObjectClass = value; }
    TPersaConnector* Connector() const { return FConnector; }
    void SetConnector(TPersaConnector* value) { FConnector = value; }
    const TPersaCache& Cache() const { return FCache; }

    int Count() const { return FCache.Count(); }
    TPersaObject* Items(int index) const { return FCache.Items(index); }
    // The connector's name followed by the class name; empty without either.
    QString GetName() const override;

    TPersaObject* Find(const QString& objectId) const { return FCache.Find(objectId); }
    // The store is a client of its connector exactly while it caches objects.
    void AddToCache(TPersaObject* object);
    void RemoveFromCache(TPersaObject* object);
    // Every cached object loses its connector; they stay in the cache.
    void AbandonObjects();
    void ObjectDestroyed(TPersaObject* object);

    // Through the connector's broker; nothing for nullptr or for a class
    // that is not stored. A failure other than EPersaError and EAbort comes
    // back as EPersaError naming the operation, the object and the cause.
    // StoreObject and DisposeObject answer whether the broker did it; a
    // refused dispose (an answer False with caFail) leaves the object
    // persistent and cached.
    bool StoreObject(TPersaObject* object, TPersaConflictAction conflictAction);
    bool RetrieveObject(const QString& objectId, TPersaObject* object, TPersaAbstractObjectData* objectData);
    void RefreshObject(TPersaObject* object);
    bool DisposeObject(TPersaObject* object, TPersaConflictAction conflictAction);

private:
    class TPersaBroker* CheckBroker() const;

    const TClassInfo* FObjectClass = nullptr;
    TPersaConnector* FConnector = nullptr;
    TPersaCache FCache;
};

class TPersaObjectStores : public TPersaCollection
{
    TAVORIN_CLASS_INFO

public:
    TPersaObjectStores();
    ~TPersaObjectStores() override;

    TPersaObjectStore* AddObjectStore();
    // The store of exactly `objectClass`, nullptr when none.
    TPersaObjectStore* FindObjectStore(const TClassInfo* objectClass) const;
    TPersaObjectStore* Items(int index) const;
};
