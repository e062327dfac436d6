/*
 * Keeps the live persistent objects of a class in a red-black tree keyed by PersistentId, and
 * keeps that tree in step with a broker that stores, retrieves, refreshes and disposes of them.
 * The tree holds pointers only and frees its nodes, not the objects. Each store operation first
 * rejects unsuitable objects, then obtains the broker, runs the call with its errors wrapped, and
 * finally updates the PersistentId and the cache. Since the key is read from the object itself, a
 * cached object must leave the tree before its PersistentId changes and enter it again afterwards.
 * A collection of stores finds the one serving a given class.
 */
#include "PersaCache.h"

#include "PersaConnector.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "Reflection.h"
#include "Strings.h"
#include "MessageText.h"

namespace PersaCacheMessages {

// Takes two arguments, the class name and the Id, while the messages below add the error text as a
// third. Both language texts must keep the same placeholders in the same order, because one
// argument list serves either.
QString ERR_OGGETTO_GIA_IN_MEMORIA()
{
    return MessageText(QStringLiteral("PersaCache"), QStringLiteral("ERR_OGGETTO_GIA_IN_MEMORIA"),
                               QStringLiteral("Un altro oggetto %s('%s') è già in memoria con lo stesso Id"),
                               QStringLiteral("Another object %s('%s') with the same Id is already in memory"));
}

QString ERR_MEMORIZZAZIONE()
{
    return MessageText(QStringLiteral("PersaCache"), QStringLiteral("ERR_MEMORIZZAZIONE"),
                               QStringLiteral("Errore durante la memorizzazione dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error while storing the object %s('%s'): \"%s\""));
}

QString ERR_RECUPERO()
{
    return MessageText(QStringLiteral("PersaCache"), QStringLiteral("ERR_RECUPERO"),
                               QStringLiteral("Errore nel recupero dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error retrieving the object %s('%s'): \"%s\""));
}

QString ERR_AGGIORNAMENTO()
{
    return MessageText(QStringLiteral("PersaCache"), QStringLiteral("ERR_AGGIORNAMENTO"),
                               QStringLiteral("Errore nell'aggiornamento dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error updating the object %s('%s'): \"%s\""));
}

QString ERR_DISPOSIZIONE()
{
    return MessageText(QStringLiteral("PersaCache"), QStringLiteral("ERR_DISPOSIZIONE"),
                               QStringLiteral("Errore di disposizione dell'oggetto %s('%s'): \"%s\""),
                               QStringLiteral("Error disposing of the object %s('%s'): \"%s\""));
}

} // namespace PersaCacheMessages


namespace {

// The single ordering used by lookup and insertion, so both descend the same way. It also fixes
// the enumeration order, and two Ids it reports as equal cannot be cached together.
int CompareKeys(const QString& a, const QString& b)
{
    return CompareStr(a, b);
}

// Errors of the broker other than the framework's own come back naming the
// operation and the object; EPersaError and EAbort pass unchanged.
template <class F>
auto WrapBrokerErrors(const QString& format, const QString& className, const QString& id, F&& body)
{
    // The specific handlers must come before the general ones, or framework errors and aborts
    // would be wrapped too. Returning the call directly lets the same template serve bodies that
    // return bool and the one in RefreshObject that returns nothing. Anything thrown that matches
    // no handler also passes through.
    try {
        return body();
    } catch (const EPersaError&) {
        throw;
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw EPersaError(format, {className, id, e.Message()}, &e);
    } catch (const std::exception& e) {
        throw EPersaError(format, {className, id, QString::fromLocal8Bit(e.what())}, &e);
    }
}

} // namespace

// ---- TPersaCacheNode ------------------------------------------------------------------------

TPersaCacheNode* TPersaCacheNode::Sibling() const
{
    if (!FParent)
        return nullptr;
    return IsLeftChild() ? FParent->FRight : FParent->FLeft;
}

// ---- TPersaCache --------------------------------------------------------------------------------

TPersaCache::TPersaCache() : FLeaf(new TPersaCacheNode), FRoot(FLeaf)
{
    // One shared node stands for every missing child and for the empty tree. It is black so that
    // the repair loops can read the colour of a missing child or uncle without a special test.
    FLeaf->FColor = TPersaCacheNodeColor::ncBlack;
}

TPersaCache::~TPersaCache()
{
    // The nodes go first, since Clear recognises the ends of the tree by comparing with FLeaf.
    Clear();
    delete FLeaf;
}

// A miss returns the sentinel, not null, so callers compare the result with FLeaf. An empty tree
// gives the same answer at once, because its root is the sentinel.
TPersaCacheNode* TPersaCache::FindNode(const QString& key) const
{
    TPersaCacheNode* node = FRoot;
    while (node != FLeaf) {
        const int c = CompareKeys(key, node->FItem->PersistentId());
        if (c == 0)
            return node;
        node = c < 0 ? node->FLeft : node->FRight;
    }
    return FLeaf;
}

void TPersaCache::Add(TPersaObject* object)
{
    if (!object)
        return;
    const QString key = object->PersistentId();
    TPersaCacheNode* parent = nullptr;
    TPersaCacheNode* node = FRoot;
    while (node != FLeaf) {
        parent = node;
        const int c = CompareKeys(key, node->FItem->PersistentId());
        // The object already held under this key stays, and neither the tree nor the count
        // changes. The caller is not told, so a conflict between two objects has to be detected
        // beforehand, as StoreObject does.
        if (c == 0)
            return;
        node = c < 0 ? node->FLeft : node->FRight;
    }
    auto* inserted = new TPersaCacheNode;
    inserted->FItem = object;
    inserted->FLeft = FLeaf;
    inserted->FRight = FLeaf;
    inserted->FParent = parent;
    if (!parent)
        FRoot = inserted;
    else if (CompareKeys(key, parent->FItem->PersistentId()) < 0)
        parent->FLeft = inserted;
    else
        parent->FRight = inserted;
    // Balancing runs after the node is linked, because it works through parent links. Adding "A",
    // "B", "C" in that order would otherwise give a chain; here the third insertion rotates "B" to
    // the top with "A" and "C" below it.
    InsertFixup(inserted);
    ++FCount;
}

// Removes a red node under a red parent, the rule an insertion can break, without changing the
// number of black nodes on any path. A red parent is never the root, which is kept black, so the
// grandparent exists.
void TPersaCache::InsertFixup(TPersaCacheNode* node)
{
    while (node != FRoot && node->FParent->IsRed()) {
        TPersaCacheNode* parent = node->FParent;
        TPersaCacheNode* grandparent = parent->FParent;
        if (parent->IsLeftChild()) {
            TPersaCacheNode* uncle = grandparent->FRight;
            // With a red uncle, recolouring is enough: the grandparent hands its black to both
            // children. It becomes red itself and may now clash with its own parent, so the loop
            // continues from there.
            if (uncle->IsRed()) {
                parent->FColor = TPersaCacheNodeColor::ncBlack;
                uncle->FColor = TPersaCacheNodeColor::ncBlack;
                grandparent->FColor = TPersaCacheNodeColor::ncRed;
                node = grandparent;
            } else {
                // An inner grandchild is first turned into an outer one, since a single rotation
                // of the grandparent would leave the two reds adjacent. After this, node is the
                // lower of the two and its parent the upper one.
                if (node->IsRightChild()) {
                    node = parent;
                    RotateLeft(node);
                }
                node->FParent->FColor = TPersaCacheNodeColor::ncBlack;
                node->FParent->FParent->FColor = TPersaCacheNodeColor::ncRed;
                RotateRight(node->FParent->FParent);
            }
        } else {
            // Mirror image of the branch above. With "A", "C", "B" added in order, "B" is the left
            // child of "C": rotating "C" right and then "A" left puts "B" on top.
            TPersaCacheNode* uncle = grandparent->FLeft;
            if (uncle->IsRed()) {
                parent->FColor = TPersaCacheNodeColor::ncBlack;
                uncle->FColor = TPersaCacheNodeColor::ncBlack;
                grandparent->FColor = TPersaCacheNodeColor::ncRed;
                node = grandparent;
            } else {
                if (node->IsLeftChild()) {
                    node = parent;
                    RotateRight(node);
                }
                node->FParent->FColor = TPersaCacheNodeColor::ncBlack;
                node->FParent->FParent->FColor = TPersaCacheNodeColor::ncRed;
                RotateLeft(node->FParent->FParent);
            }
        }
    }
    // The recolouring may have climbed to the root and left it red. Blackening it adds one black
    // node to every path alike, so the balance holds.
    FRoot->FColor = TPersaCacheNodeColor::ncBlack;
}

// Lifts the right child into the place of node while keeping the key order: the subtree between
// the two changes parent. The right child must be a real node.
void TPersaCache::RotateLeft(TPersaCacheNode* node)
{
    TPersaCacheNode* right = node->FRight;
    node->FRight = right->FLeft;
    // The sentinel's parent link is left alone here, because during a removal DeleteFixup may be
    // using it to find its way up from an empty position.
    if (right->FLeft != FLeaf)
        right->FLeft->FParent = node;
    right->FParent = node->FParent;
    if (!node->FParent)
        FRoot = right;
    else if (node == node->FParent->FLeft)
        node->FParent->FLeft = right;
    else
        node->FParent->FRight = right;
    right->FLeft = node;
    node->FParent = right;
}

void TPersaCache::RotateRight(TPersaCacheNode* node)
{
    TPersaCacheNode* left = node->FLeft;
    node->FLeft = left->FRight;
    if (left->FRight != FLeaf)
        left->FRight->FParent = node;
    left->FParent = node->FParent;
    if (!node->FParent)
        FRoot = left;
    else if (node == node->FParent->FRight)
        node->FParent->FRight = left;
    else
        node->FParent->FLeft = left;
    left->FRight = node;
    node->FParent = left;
}

// A miss returns the item of the sentinel, so the sentinel must never be given an object.
TPersaObject* TPersaCache::Find(const QString& objectId) const
{
    return FindNode(objectId)->FItem;
}

void TPersaCache::Remove(TPersaObject* object)
{
    if (!object)
        return;
    // The search uses the current PersistentId, so this must be called before that value is
    // altered or cleared. The identity test below keeps a different object cached under the same
    // key from being dropped.
    TPersaCacheNode* z = FindNode(object->PersistentId());
    if (z == FLeaf || z->FItem != object)
        return;
    // The node unlinked, y, has at most one real child. When z has two, its successor is unlinked
    // instead and hands over its item, so an object may move to another node and node pointers do
    // not survive a removal. Removing "B" from a tree with children "A" and "C" moves "C" into the
    // top node and deletes the old node of "C".
    TPersaCacheNode* y = (z->FLeft == FLeaf || z->FRight == FLeaf) ? z : Successor(z);
    TPersaCacheNode* x = y->FLeft != FLeaf ? y->FLeft : y->FRight;
    // Done even when x is the sentinel, since DeleteFixup starts from x and needs its parent.
    x->FParent = y->FParent;
    if (!y->FParent)
        FRoot = x;
    else if (y == y->FParent->FLeft)
        y->FParent->FLeft = x;
    else
        y->FParent->FRight = x;
    if (y != z)
        z->FItem = y->FItem;
    // Unlinking a red node leaves the black counts unchanged; unlinking a black one makes the
    // paths through x one short.
    if (y->IsBlack())
        DeleteFixup(x);
    // The sentinel's parent link served the repair only.
    FLeaf->FParent = nullptr;
    delete y;
    --FCount;
}

// The paths through x lack one black node. The loop makes up for it with the sibling's colours or
// moves the shortage upwards, until x is red or the root. The sibling w is a real node, because
// its side has at least one black node more.
void TPersaCache::DeleteFixup(TPersaCacheNode* x)
{
    while (x != FRoot && x->IsBlack()) {
        TPersaCacheNode* parent = x->FParent;
        if (x == parent->FLeft) {
            TPersaCacheNode* w = parent->FRight;
            // A red sibling is rotated above the parent so that the new sibling is black, which
            // the following cases need.
            if (w->IsRed()) {
                w->FColor = TPersaCacheNodeColor::ncBlack;
                parent->FColor = TPersaCacheNodeColor::ncRed;
                RotateLeft(parent);
                w = parent->FRight;
            }
            // Reddening the sibling makes both sides equally short, so the problem passes to the
            // parent. With three black nodes "A", "B", "C" and "A" removed, "C" turns red and x
            // becomes the root "B", which ends the loop.
            if (w->FLeft->IsBlack() && w->FRight->IsBlack()) {
                w->FColor = TPersaCacheNodeColor::ncRed;
                x = parent;
            } else {
                // The final rotation needs a red outer child, so a red inner one is first moved
                // outwards.
                if (w->FRight->IsBlack()) {
                    w->FLeft->FColor = TPersaCacheNodeColor::ncBlack;
                    w->FColor = TPersaCacheNodeColor::ncRed;
                    RotateRight(w);
                    w = parent->FRight;
                }
                w->FColor = parent->FColor;
                parent->FColor = TPersaCacheNodeColor::ncBlack;
                w->FRight->FColor = TPersaCacheNodeColor::ncBlack;
                RotateLeft(parent);
                // The shortage is made up by that rotation, and setting x to the root ends the
                // loop.
                x = FRoot;
            }
        } else {
            TPersaCacheNode* w = parent->FLeft;
            if (w->IsRed()) {
                w->FColor = TPersaCacheNodeColor::ncBlack;
                parent->FColor = TPersaCacheNodeColor::ncRed;
                RotateRight(parent);
                w = parent->FLeft;
            }
            if (w->FRight->IsBlack() && w->FLeft->IsBlack()) {
                w->FColor = TPersaCacheNodeColor::ncRed;
                x = parent;
            } else {
                if (w->FLeft->IsBlack()) {
                    w->FRight->FColor = TPersaCacheNodeColor::ncBlack;
                    w->FColor = TPersaCacheNodeColor::ncRed;
                    RotateLeft(w);
                    w = parent->FLeft;
                }
                w->FColor = parent->FColor;
                parent->FColor = TPersaCacheNodeColor::ncBlack;
                w->FLeft->FColor = TPersaCacheNodeColor::ncBlack;
                RotateRight(parent);
                x = FRoot;
            }
        }
    }
    // A red x absorbs the missing black here; for the root it merely keeps the rule that the root
    // is black.
    x->FColor = TPersaCacheNodeColor::ncBlack;
}

TPersaCacheNode* TPersaCache::Successor(TPersaCacheNode* node) const
{
    if (node->FRight != FLeaf) {
        node = node->FRight;
        while (node->FLeft != FLeaf)
            node = node->FLeft;
        return node;
    }
    // Without a right subtree, the next key belongs to the first ancestor reached from its left
    // side. The largest node climbs to the root without finding one and yields the sentinel.
    while (node->FParent && node->IsRightChild())
        node = node->FParent;
    return node->FParent ? node->FParent : FLeaf;
}

void TPersaCache::Clear()
{
    // Children before parents, without recursion.
    TPersaCacheNode* node = FRoot;
    while (node != FLeaf) {
        if (node->FLeft != FLeaf) {
            node = node->FLeft;
        } else if (node->FRight != FLeaf) {
            node = node->FRight;
        } else {
            // Cutting the parent's link before deleting lets the next pass see that child as
            // missing, so the parent becomes a leaf in its turn. Items are not read, so this works
            // even if the objects are already gone.
            TPersaCacheNode* parent = node->FParent;
            if (parent) {
                if (parent->FLeft == node)
                    parent->FLeft = FLeaf;
                else
                    parent->FRight = FLeaf;
            }
            delete node;
            --FCount;
            node = parent ? parent : FLeaf;
        }
    }
    FRoot = FLeaf;
    FCount = 0;
}

void TPersaCache::ForEach(const std::function<void(TPersaObject*)>& proc) const
{
    if (!proc)
        return;
    // The enumerator keeps a pointer to the current node while proc runs, so proc must not add to
    // or remove from this cache.
    TPersaCacheEnumerator enumerator(this);
    while (TPersaCacheNode* node = enumerator.Next())
        proc(node->FItem);
}

TPersaObject* TPersaCache::Items(int index) const
{
    if (index < 0 || index >= FCount)
        throw EPersaError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    // There is no direct access by position: Items(2) calls Next three times from the smallest
    // key. ForEach is the cheaper choice for visiting the whole cache.
    TPersaCacheEnumerator enumerator(this);
    TPersaCacheNode* node = enumerator.Next();
    for (int i = 0; i < index; ++i)
        node = enumerator.Next();
    return node->FItem;
}

// ---- TPersaCacheEnumerator -----------------------------------------------------------------

TPersaCacheEnumerator::TPersaCacheEnumerator(const TPersaCache* cache) : FCache(cache), FNode(cache->Leaf())
{
}

// FNode has three states: the sentinel before the first step, a real node while walking, and null
// past the end. Once null is returned, further calls keep returning null until Reset.
TPersaCacheNode* TPersaCacheEnumerator::Next()
{
    if (!FNode)
        return nullptr;
    TPersaCacheNode* leaf = FCache->Leaf();
    TPersaCacheNode* next;
    if (FNode == leaf) {
        next = FCache->Root();
        if (next != leaf)
            while (next->Left() != leaf)
                next = next->Left();
    } else {
        next = FCache->Successor(FNode);
    }
    FNode = next == leaf ? nullptr : next;
    return FNode;
}

// Looks ahead without moving. Before the first step the answer depends on the count, since the
// sentinel has no successor to ask for.
bool TPersaCacheEnumerator::HasNext() const
{
    if (!FNode)
        return false;
    if (FNode == FCache->Leaf())
        return FCache->Count() > 0;
    return FCache->Successor(FNode) != FCache->Leaf();
}

void TPersaCacheEnumerator::Reset()
{
    FNode = FCache->Leaf();
}

// ---- TPersaObjectStore -------------------------------------------------------------------------

const TClassInfo& TPersaObjectStore::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectStore>("TPersaObjectStore")
                                     .Parent<TPersaCollectionItem>()
                                     .Factory()
                                     .Factory<TCollection*>());
    return info;
}

TPersaObjectStore::TPersaObjectStore(TCollection* collection) : TPersaCollectionItem(collection)
{
}

TPersaObjectStore::~TPersaObjectStore()
{
    // A store that goes while it still caches objects (the connector's list of
    // stores cleared) must not stay a client of the connector, and its objects
    // lose the connector: no cache of it can reach them any more.
    if (FCache.Count() > 0) {
        // The objects are told while the tree can still list them; the nodes are freed later by
        // the destructor of FCache.
        AbandonObjects();
        if (FConnector)
            FConnector->UnregisterClient(this);
    }
}

// Joins the two names without a separator, so connector "Main" and class "TOrder" give
// "MainTOrder". The result is empty while the connector, its name or the class is missing.
QString TPersaObjectStore::GetName() const
{
    if (!FConnector || !FObjectClass || FConnector->Name().isEmpty())
        return QString();
    return FConnector->Name() + FObjectClass->Name();
}

// The store becomes a client of the connector when its first object arrives, so one that caches
// nothing need not be registered.
void TPersaObjectStore::AddToCache(TPersaObject* object)
{
    FCache.Add(object);
    if (FConnector && FCache.Count() == 1)
        FConnector->RegisterClient(this);
}

void TPersaObjectStore::RemoveFromCache(TPersaObject* object)
{
    const int before = FCache.Count();
    FCache.Remove(object);
    // The earlier count matters: a removal attempted on an already empty cache must not unregister
    // again.
    if (FConnector && before > 0 && FCache.Count() == 0)
        FConnector->UnregisterClient(this);
}

void TPersaObjectStore::AbandonObjects()
{
    FCache.ForEach([](TPersaObject* object) { object->Abandon(); });
}

// The object must still be readable and keep its PersistentId, as the removal searches by it.
void TPersaObjectStore::ObjectDestroyed(TPersaObject* object)
{
    if (object && object->IsPersistent())
        RemoveFromCache(object);
}

// Asks the connector anew for each operation, so a changed broker takes effect at once. A missing
// connector and a missing broker raise the same error, before the object is touched.
TPersaBroker* TPersaObjectStore::CheckBroker() const
{
    TPersaBroker* broker = FConnector ? FConnector->Broker() : nullptr;
    if (!broker)
        throw EPersaError(QStringLiteral("Broker non assegnato"));
    return broker;
}

namespace {

// A null object, one without metadata or one whose class is not stored makes the operations return
// early, even when no broker is assigned.
bool IsStoredObject(const TPersaObject* object)
{
    if (!object)
        return false;
    const TPersaClassMetadata* metadata = object->Metadata();
    return metadata && metadata->IsStored();
}

} // namespace

bool TPersaObjectStore::StoreObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    if (!IsStoredObject(object))
        return false;
    TPersaBroker* broker = CheckBroker();
    const QString id = object->Id();
    // Two live instances under one Id would share one stored record and one
    // cache entry: the second is refused before anything is written.
    const TPersaObject* cached = FCache.Find(id);
    if (cached && cached != object)
        throw EPersaError(PersaCacheMessages::ERR_OGGETTO_GIA_IN_MEMORIA(),
                          {object->ClassName(), id});
    return WrapBrokerErrors(PersaCacheMessages::ERR_MEMORIZZAZIONE(),
                     object->ClassName(), id, [&] {
                         // The destructor of Leave resets the flag on each way out of the body:
                         // refusal, success or exception.
                         object->SetInUpdate(true);
                         struct Leave {
                             TPersaObject* object;
                             ~Leave() { object->SetInUpdate(false); }
                         } leave{object};
                         if (!broker->StoreObject(object, conflictAction))
                             return false;
                         // An object stored for the first time always needs a cache entry. One
                         // stored before needs a new entry only if its Id changed: going from "7"
                         // to "9", it is removed under "7", its PersistentId becomes "9", and it
                         // is added under "9".
                         bool newKey = true;
                         if (object->IsPersistent()) {
                             newKey = object->Id() != object->PersistentId();
                             if (newKey)
                                 RemoveFromCache(object);
                         }
                         // Sits between removal and addition because both read the PersistentId as
                         // the key: the old value finds the entry, the new one places it.
                         object->SetPersistentId(object->Id());
                         if (newKey)
                             AddToCache(object);
                         return true;
                     });
}

bool TPersaObjectStore::RetrieveObject(const QString& objectId, TPersaObject* object,
                                       TPersaAbstractObjectData* objectData)
{
    if (!IsStoredObject(object))
        return false;
    TPersaBroker* broker = CheckBroker();
    // The same reformatted Id is passed to the broker and recorded as the PersistentId, so the
    // cache key does not depend on how the caller wrote it.
    const QString id = TPersaObject::ReformatID(object->ClassType(), objectId);
    const bool found = WrapBrokerErrors(PersaCacheMessages::ERR_RECUPERO(),
                                        object->ClassName(), id, [&] {
                                            // Changes stay disabled while the broker fills the
                                            // object; the guard enables them again even if the
                                            // broker throws.
                                            object->DisableChanges();
                                            struct Enable {
                                                TPersaObject* object;
                                                ~Enable() { object->EnableChanges(); }
                                            } enable{object};
                                            const bool result = broker->RetrieveObject(
                                                object, id, TPersaConflictAction::caFail, objectData);
                                            if (result) {
                                                object->SetPersistentId(id);
                                            } else {
                                                // Nothing was found, so the object is marked as
                                                // having no stored record and is not cached.
                                                object->SetPersistentId(QString());
                                                object->SetUpdateCount(0);
                                            }
                                            return result;
                                        });
    // Only now does the object carry the PersistentId that Add reads as its key.
    if (found)
        AddToCache(object);
    return found;
}

void TPersaObjectStore::RefreshObject(TPersaObject* object)
{
    if (!IsStoredObject(object))
        return;
    TPersaBroker* broker = CheckBroker();
    WrapBrokerErrors(PersaCacheMessages::ERR_AGGIORNAMENTO(), object->ClassName(),
                     object->Id(), [&] {
                         const QString persistentId = object->PersistentId();
                         // Reads by the PersistentId rather than the Id, so an Id edited in memory
                         // still leads to the record the object came from.
                         if (broker->RetrieveObject(object, persistentId, TPersaConflictAction::caFail, nullptr)) {
                             object->SetPersistentId(persistentId);
                         } else {
                             // The record no longer exists. The cache entry goes first, while the
                             // PersistentId can still find it; then the object is reset to a state
                             // without a stored record.
                             RemoveFromCache(object);
                             object->ResetAttributes();
                             object->SetPersistentId(QString());
                             object->SetUpdateCount(0);
                         }
                     });
}

bool TPersaObjectStore::DisposeObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    if (!IsStoredObject(object))
        return false;
    TPersaBroker* broker = CheckBroker();
    return WrapBrokerErrors(PersaCacheMessages::ERR_DISPOSIZIONE(), object->ClassName(),
                     object->Id(), [&] {
                         // A refusal leaves the object stored and cached; only an object
                         // that is already gone, with caIgnore, leaves storage all the same.
                         if (!broker->DisposeObject(object, conflictAction)
                             && conflictAction != TPersaConflictAction::caIgnore)
                             return false;
                         // Must precede the clearing of the PersistentId, or the entry could not
                         // be found and would remain in the tree.
                         RemoveFromCache(object);
                         object->SetPersistentId(QString());
                         object->SetUpdateCount(0);
                         return true;
                     });
}

// ---- TPersaObjectStores ----------------------------------------------------------------------

const TClassInfo& TPersaObjectStores::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectStores>("TPersaObjectStores")
                                     .Parent<TPersaCollection>()
                                     .Factory());
    return info;
}

TPersaObjectStores::TPersaObjectStores() : TPersaCollection(TPersaObjectStore::ClassInfo())
{
}

TPersaObjectStores::~TPersaObjectStores() = default;

TPersaObjectStore* TPersaObjectStores::AddObjectStore()
{
    // The cast relies on the item class that the constructor passes to the base collection; Items
    // depends on it too.
    return static_cast<TPersaObjectStore*>(Add());
}

// Compares class descriptors by address, so a store for an ancestor class does not match. The
// first match wins, and null means that no store serves the class.
TPersaObjectStore* TPersaObjectStores::FindObjectStore(const TClassInfo* objectClass) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->ObjectClass() == objectClass)
            return Items(i);
    return nullptr;
}

TPersaObjectStore* TPersaObjectStores::Items(int index) const
{
    return static_cast<TPersaObjectStore*>(TPersaCollection::Items(index));
}
