/*
 * Implements attributes that hold several objects, either as owned parts or as references to
 * independent objects. The public operations of the base container follow one path: check the
 * index and object, tell the owner before the change, call the Internal method of the subclass,
 * then mark the attribute changed and tell the owner again. Parts keep the objects directly when
 * storage is embedded, and otherwise keep references that load their object on demand; the
 * references container works through a reference list. Streaming and assignment clear the
 * container first and then refill it item by item.
 */
#include "PersaContainer.h"

#include "PersaConnector.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "PersaXML.h"
#include "Reflection.h"
#include "Streams.h"
#include "Strings.h"

#include <exception>

namespace {

[[noreturn]] void raiseRange(int index)
{
    throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
}

// Holds one extra count for the length of a change, so that an item that
// loses its last reference is destroyed only at the end. An object that
// nobody counts (one on the stack) is left alone.
class TExtraReference
{
public:
    // A null object or one with a zero count leaves FObject null, which turns the destructor into
    // a no-op.
    explicit TExtraReference(TPersaObject* object) : FObject(object && object->RefCount() > 0 ? object : nullptr)
    {
        if (FObject)
            FObject->AddRef();
    }
    // Free may destroy the object and throw, so the destructor is declared noexcept(false). While
    // another exception is already unwinding the stack, a second one would end the program; in
    // that case it is swallowed and the first one goes on.
    ~TExtraReference() noexcept(false)
    {
        if (!FObject)
            return;
        if (std::uncaught_exceptions() > 0) {
            try {
                TPersaObject::Free(FObject);
            } catch (...) {
            }
            return;
        }
        TPersaObject::Free(FObject);
    }
    TExtraReference(const TExtraReference&) = delete;
    TExtraReference& operator=(const TExtraReference&) = delete;

private:
    TPersaObject* FObject;
};

} // namespace

// ---- TPersaContainer --------------------------------------------------------------------------

const TClassInfo& TPersaContainer::ClassInfo()
{
    // A function-local static is built on the first call, so other static initialisers can ask for
    // it whatever the order in which the source files are initialised.
    static const TClassInfo info(TClassInfoBuilder<TPersaContainer>("TPersaContainer").Parent<TPersaComplex>());
    return info;
}

TPersaContainer::~TPersaContainer() = default;

void TPersaContainer::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        raiseRange(index);
}

// Without metadata the container behaves as embedded. The three predicates below differ: they are
// all false without metadata, so isExmbedded() is not the same test as StorageKind() ==
// skEmbedded.
TPersaStorageKind TPersaContainer::StorageKind() const
{
    return Metadata() ? Metadata()->StorageKind() : TPersaStorageKind::skEmbedded;
}

bool TPersaContainer::isExmbedded() const
{
    return Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skEmbedded;
}

bool TPersaContainer::isExternal() const
{
    return Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skExternal;
}

bool TPersaContainer::isVirtual() const
{
    return Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skVirtual;
}

// Runs before anything is modified, so an exception from the owner's handler leaves the content as
// it was. A container without an owner skips the notification.
void TPersaContainer::BeforeChange(TPersaContentChangeType changeType, int index, TPersaObject* object)
{
    if (TPersaObject* owner = Owner())
        owner->DoBeforeContentChange(this, changeType, index, object);
}

void TPersaContainer::AfterChange(TPersaContentChangeType changeType, int index, TPersaObject* object)
{
    // Marked before the owner is told, so that its handler already finds the attribute changed.
    Changed();
    if (TPersaObject* owner = Owner())
        owner->DoAfterContentChange(this, changeType, index, object);
}

void TPersaContainer::ValidateObject(TPersaObject* object)
{
    TPersaComplex::ValidateObject(object);
    if (!object)
        throw EPersaError(QStringLiteral("Oggetto non assegnato nell'attributo %s('%s')"), {ClassName(), Name()});
}

// May load the object: the subclasses resolve a reference that has no instance yet. GetInstances()
// gives only what is already in memory.
TPersaObject* TPersaContainer::GetItems(int index)
{
    CheckIndex(index);
    return InternalGetItems(index);
}

void TPersaContainer::SetItems(int index, TPersaObject* object)
{
    CheckIndex(index);
    ValidateObject(object);
    // The object being replaced is held until the method ends, so it outlives both the swap and
    // the owner's handler. GetInstances() is used because an item that was never loaded need not
    // be loaded just to be replaced.
    TExtraReference keep(GetInstances(index));
    BeforeChange(TPersaContentChangeType::ctReplace, index, object);
    InternalSetItems(index, object);
    AfterChange(TPersaContentChangeType::ctReplace, index, object);
}

int TPersaContainer::Add(TPersaObject* object)
{
    ValidateObject(object);
    // The position is not known yet, hence -1 here; AfterChange receives the real index.
    BeforeChange(TPersaContentChangeType::ctAdd, -1, object);
    const int index = InternalAdd(object);
    AfterChange(TPersaContentChangeType::ctAdd, index, object);
    return index;
}

void TPersaContainer::Insert(int index, TPersaObject* object)
{
    // The position just past the end is valid for an insertion: with 2 items, 0, 1 and 2 are
    // accepted, while 3 and -1 go to CheckIndex and raise the range error.
    if (index != 0 && index != Count())
        CheckIndex(index);
    ValidateObject(object);
    BeforeChange(TPersaContentChangeType::ctAdd, index, object);
    InternalInsert(index, object);
    AfterChange(TPersaContentChangeType::ctAdd, index, object);
}

// Adds an item by class name and Id without loading it, which is why both notifications carry a
// null object. Embedded storage has no references to put it in and is refused.
int TPersaContainer::AddReference(const QString& objectClassName, const QString& objectId)
{
    if (Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skEmbedded)
        throw EPersaError(QStringLiteral("Operazione (%s) non supportata per l'attributo %s('%s'). Ragione: %s."),
                          {QStringLiteral("AddReference"), ClassName(), Name(),
                           QStringLiteral("StorageKind = skEmbedded")});
    // The class is checked against RequiredClass() before the owner is notified, so a wrong class
    // name changes nothing.
    const TClassInfo& objectClass = PersaGetClass(objectClassName);
    if (!objectClass.InheritsFrom(RequiredClass()))
        RaiseInvalidClass(objectClassName);
    BeforeChange(TPersaContentChangeType::ctAddRef, -1, nullptr);
    const int index = InternalAddReference(objectClassName, objectId);
    AfterChange(TPersaContentChangeType::ctAddRef, index, nullptr);
    return index;
}

void TPersaContainer::Delete(int index)
{
    CheckIndex(index);
    TPersaObject* object = GetInstances(index);
    // AfterChange still passes the object after InternalDelete has given it up, so without this
    // extra count the owner could receive a pointer to a destroyed object. An item not in memory
    // is passed as null.
    TExtraReference keep(object);
    BeforeChange(TPersaContentChangeType::ctRemove, index, object);
    InternalDelete(index);
    AfterChange(TPersaContentChangeType::ctRemove, index, object);
}

// Returns the index the object had before it was removed, or -1 when it was not found and nothing
// changed.
int TPersaContainer::Remove(TPersaObject* object)
{
    const int index = IndexOf(object);
    if (index != -1)
        Delete(index);
    return index;
}

void TPersaContainer::Clear()
{
    // Releasing the items may drop the last count on the owner itself, and with it this container;
    // the extra count keeps both alive until AfterChange has run. The owner gets one ctClear
    // notification for the whole container, not one for each item.
    TExtraReference keep(Owner());
    BeforeChange(TPersaContentChangeType::ctClear, -1, nullptr);
    InternalClear();
    AfterChange(TPersaContentChangeType::ctClear, -1, nullptr);
}

// Reordering marks the attribute changed but does not call the owner's content handlers, because
// the set of objects stays the same. Move() follows the same rule.
void TPersaContainer::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    InternalExchange(index1, index2);
    Changed();
}

void TPersaContainer::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    InternalMove(curIndex, newIndex);
    Changed();
}

// Goes through Items(), so references not yet resolved are loaded in order to be asked.
int TPersaContainer::ChangeCount()
{
    int count = 0;
    for (int i = 0; i < Count(); ++i)
        if (TPersaObject* item = Items(i); item && item->IsChanged())
            ++count;
    return count;
}

// A list of fewer than two items or an empty compare function leaves everything untouched,
// including the changed state.
void TPersaContainer::Sort(const TPersaSortCompare& compare)
{
    if (Count() > 1 && compare)
        QuickSort(0, Count() - 1, compare);
}

// Sorts in place between two inclusive indexes, recursing into the left part and looping on the
// right one. Equal items may change their relative order. Swaps go through Exchange(), so sorting
// marks the attribute changed even if the items were already in order.
void TPersaContainer::QuickSort(int left, int right, const TPersaSortCompare& compare)
{
    TPersaObject* holder = Owner();
    int i;
    do {
        i = left;
        int j = right;
        // The pivot is kept as an index because items are reached by position. With keys 3, 1, 2
        // the pivot is index 1 (key 1); the scans stop at i = 0 and j = 1, the swap gives 1, 3, 2,
        // and the next pass orders the last two.
        int p = (left + right) / 2;
        do {
            while (compare(holder, Items(i), Items(p)) < 0)
                ++i;
            while (compare(holder, Items(j), Items(p)) > 0)
                --j;
            if (i <= j) {
                Exchange(i, j);
                // The swap may have moved the pivot item, so its index must follow it. In the
                // example above p equals j, so p becomes 0, where key 1 now is; otherwise later
                // comparisons would use a different item.
                if (p == i)
                    p = j;
                else if (p == j)
                    p = i;
                ++i;
                --j;
            }
        } while (i <= j);
        if (left < j)
            QuickSort(left, j, compare);
        left = i;
    } while (i < right);
}

// Objects are written one after the other with no count in front, so a reader finds the end only
// from the size of the stream.
void TPersaContainer::SaveObjectsToStream(TStream* stream)
{
    if (!stream)
        return;
    if (Connector()->BlobStreamFormat() == TPersaStreamFormat::sfBinary) {
        for (int i = 0; i < Count(); ++i)
            PersaWriteObjectToStream(stream, Items(i));
        return;
    }
    TMemoryStream binary;
    for (int i = 0; i < Count(); ++i) {
        // Writing leaves the position after the object, so it is put back to the object's start
        // for the conversion to text. The next object is appended after this one in the same
        // buffer.
        const int64_t start = binary.Position();
        PersaWriteObjectToStream(&binary, Items(i));
        binary.SetPosition(start);
        PersaObjectBinaryToText(binary, *stream);
    }
}

void TPersaContainer::LoadObjectsFromStream(TStream* stream)
{
    if (!stream)
        return;
    // The old content is dropped before reading, so a failure halfway leaves the objects read so
    // far, not the previous ones.
    Clear();
    TPersaConnector* connector = Connector();
    auto addRead = [&](TPersistent* read) {
        auto* object = dynamic_cast<TPersaObject*>(read);
        if (!object) {
            delete read;
            throw EPersaStreamError(QStringLiteral("Classe %s non valida. Attesa %s"),
                                    {read ? read->ClassName() : QStringLiteral("nil"), RequiredClassName()});
        }
        // LoadedObjectAdded() runs only once the object is really in the container; if the
        // addition fails, AddCreated() settles ownership and rethrows.
        AddCreated(object);
        LoadedObjectAdded(object);
    };
    if (connector->BlobStreamFormat() == TPersaStreamFormat::sfBinary) {
        while (stream->Position() < stream->Size())
            addRead(PersaReadObjectFromStream(stream, nullptr, {}, connector));
    } else {
        std::unique_ptr<TPersaStringStream> text = PersaBlobTextStream(*stream);
        // Reading stops when four or fewer positions remain: with a size of 100, an object is
        // still read at position 95 but not at 96.
        while (text->Position() < text->Size() - 4)
            addRead(PersaReadObjectFromText(*text, nullptr, connector));
    }
    Changed();
}

// Adds an object that was just created and that nobody else will free. If validation or the
// owner's handler refuses it before it gets in, it is freed here; the search by instance tells
// whether it got in.
void TPersaContainer::AddCreated(TPersaObject* object)
{
    try {
        Add(object);
    } catch (...) {
        // A parts container that took the object keeps it, also when a later
        // step of the change fails; a references container holds its own count.
        if (!TakesOverItems() || InternalIndexOfInstance(object) < 0)
            TPersaObject::Free(object);
        throw;
    }
}

// ---- TPersaParts -----------------------------------------------------------------------------------

const TClassInfo& TPersaParts::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaParts>("TPersaParts")
                                     .Parent<TPersaContainer>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaParts::TPersaParts(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaContainer(owner, metadata)
{
}

TPersaParts::~TPersaParts()
{
    // InternalClear() is used instead of Clear() so that the owner, which may itself be going
    // away, is not notified. Exceptions must not leave a destructor, so they stop here.
    try {
        InternalClear();
    } catch (...) {
    }
}

bool TPersaParts::Embedded() const
{
    return StorageKind() == TPersaStorageKind::skEmbedded;
}

// The reference list is made on first use. Const code such as GetCount() tests the pointer instead
// and takes a missing list as zero items.
QList<TPersaObjectReference*>& TPersaParts::References()
{
    if (!FObjectReferenceList)
        FObjectReferenceList = std::make_unique<QList<TPersaObjectReference*>>();
    return *FObjectReferenceList;
}

int TPersaParts::GetCount() const
{
    if (Embedded())
        return int(FObjectList.size());
    return FObjectReferenceList ? int(FObjectReferenceList->size()) : 0;
}

TPersaObject* TPersaParts::GetInstances(int index)
{
    if (Embedded())
        return Items(index);
    return References().at(index)->Instance();
}

int TPersaParts::InternalAdd(TPersaObject* object)
{
    const int index = Count();
    InternalInsert(index, object);
    return index;
}

// Takes over the caller's count on the object. Embedded storage keeps the pointer as it is;
// otherwise a reference wraps it and becomes its holder.
void TPersaParts::InternalInsert(int index, TPersaObject* object)
{
    if (Embedded()) {
        FObjectList.insert(index, object);
    } else {
        auto reference = std::make_unique<TPersaObjectReference>(object, true, this);
        References().insert(index, reference.get());
        // The unique_ptr lets go only after the list has accepted the pointer, so a failed
        // insertion does not leak the reference.
        reference.release();
        // The reference now holds the object, so the count handed over by the caller is given
        // back: one from the caller, two with the reference, one again here.
        object->Release();
    }
    object->AttachOwner(Owner(), this);
}

// Gives -1 when storage is not external or when ReferenceObject() throws; the exception is not
// passed on, and the reference is deleted without entering the list.
int TPersaParts::InternalAddReference(const QString& objectClassName, const QString& objectId)
{
    if (StorageKind() != TPersaStorageKind::skExternal)
        return -1;
    auto reference = std::make_unique<TPersaObjectReference>(nullptr, true, this);
    try {
        reference->ReferenceObject(objectClassName, objectId);
    } catch (...) {
        return -1;
    }
    References().append(reference.release());
    return Count() - 1;
}

void TPersaParts::InternalClear()
{
    if (Embedded()) {
        // The list is emptied before any object is touched, so code that runs during detaching or
        // freeing finds an empty container. All objects are detached before the first is freed, so
        // none is destroyed while it still points to this owner.
        const QList<TPersaObject*> objects = FObjectList;
        FObjectList.clear();
        for (TPersaObject* object : objects)
            object->DetachOwner();
        for (TPersaObject* object : objects)
            TPersaObject::Free(object);
        return;
    }
    if (!FObjectReferenceList)
        return;
    const QList<TPersaObjectReference*> references = *FObjectReferenceList;
    FObjectReferenceList->clear();
    // Only objects already in memory have an owner to detach; references not yet resolved are
    // deleted without loading anything.
    for (TPersaObjectReference* reference : references)
        if (TPersaObject* object = reference->Instance())
            object->DetachOwner();
    qDeleteAll(references);
}

void TPersaParts::InternalDelete(int index)
{
    if (Embedded()) {
        TPersaObject* object = FObjectList.takeAt(index);
        object->DetachOwner();
        TPersaObject::Free(object);
        return;
    }
    std::unique_ptr<TPersaObjectReference> reference(References().takeAt(index));
    // Detached while the reference is still alive: the unique_ptr deletes it at the end of the
    // method, and with it possibly the last count on the object.
    if (TPersaObject* object = reference->Instance())
        object->DetachOwner();
}

TPersaObject* TPersaParts::InternalGetItems(int index)
{
    if (Embedded())
        return FObjectList.at(index);
    TPersaObjectReference* reference = References().at(index);
    if (TPersaObject* object = reference->Instance())
        return object;
    // First access to an item that is not in memory: the reference loads it through the connector.
    // The result can be null, so callers going through Items() test it.
    TPersaObject* object = reference->Dereference(Connector(), true, false);
    // An object that already has an owner keeps it; only an unowned one is attached to this
    // container.
    if (object && !object->Owner())
        object->AttachOwner(Owner(), this);
    return object;
}

// References are compared through Equals(), so an item can be found even when its object has not
// been loaded. InternalIndexOfInstance() below instead accepts only the very same object in
// memory.
int TPersaParts::InternalIndexOf(TPersaObject* object)
{
    if (Embedded())
        return int(FObjectList.indexOf(object));
    for (int i = 0; i < Count(); ++i)
        if (References().at(i)->Equals(object))
            return i;
    return -1;
}

int TPersaParts::InternalIndexOfInstance(TPersaObject* object)
{
    if (Embedded())
        return int(FObjectList.indexOf(object));
    for (int i = 0; i < Count(); ++i)
        if (object && References().at(i)->Instance() == object)
            return i;
    return -1;
}

void TPersaParts::InternalExchange(int index1, int index2)
{
    if (Embedded())
        FObjectList.swapItemsAt(index1, index2);
    else
        References().swapItemsAt(index1, index2);
}

void TPersaParts::InternalMove(int curIndex, int newIndex)
{
    if (Embedded())
        FObjectList.move(curIndex, newIndex);
    else
        References().move(curIndex, newIndex);
}

void TPersaParts::InternalSetItems(int index, TPersaObject* object)
{
    if (Embedded()) {
        TPersaObject* old = FObjectList.at(index);
        FObjectList[index] = object;
        object->AttachOwner(Owner(), this);
        // Putting an object back in its own place must neither detach nor free it.
        if (old != object) {
            old->DetachOwner();
            TPersaObject::Free(old);
        }
        return;
    }
    TPersaObjectReference* reference = References().at(index);
    TPersaObject* old = reference->Instance();
    if (old == object)
        return;
    // Done before SetInstance(), while the reference still holds the old object. The new one then
    // passes to the reference as in InternalInsert(), and the caller's count is released.
    if (old)
        old->DetachOwner();
    reference->SetInstance(object);
    object->Release();
    object->AttachOwner(Owner(), this);
}

// Drops the loaded object but keeps its reference in the list, so Count() stays the same and the
// next Items() call can load it again. Embedded objects have no reference to be reloaded from, so
// nothing happens to them.
void TPersaParts::DestroyObject(int index)
{
    CheckIndex(index);
    if (!Embedded())
        ReleaseLoaded(References().at(index));
}

bool TPersaParts::DestroyObject(TPersaObject* object)
{
    if (Embedded())
        return false;
    const int index = IndexOf(object);
    if (index < 0)
        return false;
    ReleaseLoaded(References().at(index));
    return true;
}

// The owner is removed only if it is this attribute, because InternalGetItems() leaves an object
// owned elsewhere with its own owner.
void TPersaParts::ReleaseLoaded(TPersaObjectReference* reference)
{
    // The object leaves the container's memory: whoever else still holds it
    // must not find this owner in it.
    if (TPersaObject* object = reference->Instance(); object && object->OwnerAttribute() == this)
        object->DetachOwner();
    reference->DestroyInstance();
}

// Changed when the attribute itself is or when one of its objects is. The attribute's own state is
// tested first, which spares walking the items; the walk uses Items() and may load them, hence the
// const_cast.
bool TPersaParts::GetIsChanged() const
{
    if (TPersaContainer::GetIsChanged())
        return true;
    auto* self = const_cast<TPersaParts*>(this);
    for (int i = 0; i < Count(); ++i)
        if (TPersaObject* item = self->Items(i); item && item->IsChanged())
            return true;
    return false;
}

// Must reach the items too, since GetIsChanged() would otherwise keep answering true because of
// them.
void TPersaParts::Unchanged()
{
    TPersaContainer::Unchanged();
    for (int i = 0; i < Count(); ++i)
        if (TPersaObject* item = Items(i))
            item->Unchanged();
}

void TPersaParts::ValidateObject(TPersaObject* object)
{
    // The inherited check comes first because it rejects null, and the tests below dereference the
    // object.
    TPersaContainer::ValidateObject(object);
    if (StorageKind() == TPersaStorageKind::skEmbedded && object->IsPersistent())
        throw EPersaValidationError(QStringLiteral("Oggetto persistente %s('%s') non permesso."),
                                    {object->ClassName(), object->Id()});
    if (object == Owner())
        throw EPersaError(QStringLiteral("Ricorsione del proprietario dell'oggetto %s('%s')"),
                          {object->ClassName(), object->Id()});
}

void TPersaParts::Assign(const TPersistent* source)
{
    TPersaStreamable::Assign(source);
    auto* other = const_cast<TPersaParts*>(dynamic_cast<const TPersaParts*>(source));
    // Assigning the container to itself must stop before Clear(), which would empty the source as
    // well.
    if (!other || other == this)
        return;
    Clear();
    for (int i = 0; i < other->Count(); ++i) {
        TPersaObject* item = other->Items(i);
        if (!item)
            continue;
        // A part belongs to one owner, so each object is cloned for this connector instead of
        // being shared. Items that cannot be resolved are skipped, so the copy may be shorter than
        // the source.
        AddCreated(TPersaObject::Clone(item->ClassType(), item, Connector()));
    }
}

// Writes the name, a collection marker, the objects and a list end. ReadObject() consumes them in
// the same order, so the two must change together.
void TPersaParts::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteValue(TValueType::vaCollection);
    for (int i = 0; i < Count(); ++i)
        writer.WriteObject(Items(i));
    writer.WriteListEnd();
}

void TPersaParts::ReadObject(TPersaReader& reader)
{
    // The name comes first in the stream and is read only to move past it.
    reader.ReadStr();
    Clear();
    reader.CheckValue(TValueType::vaCollection);
    while (!reader.EndOfList()) {
        TPersistent* read = reader.ReadObject(nullptr, Connector());
        auto* object = dynamic_cast<TPersaObject*>(read);
        if (!object) {
            delete read;
            throw EPersaStreamError(QStringLiteral("Classe %s non valida. Attesa %s"),
                                    {read ? read->ClassName() : QStringLiteral("nil"), RequiredClassName()});
        }
        AddCreated(object);
    }
    reader.ReadListEnd();
}

// ---- TPersaReferences --------------------------------------------------------------------------------

const TClassInfo& TPersaReferences::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaReferences>("TPersaReferences")
                                     .Parent<TPersaContainer>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaReferences::TPersaReferences(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaContainer(owner, metadata)
{
}

TPersaReferences::~TPersaReferences() = default;

// Creates the list on first use with the connector known at that moment. InternalGetItems() sets
// the connector again before resolving an item, because it may have changed since then.
TPersaObjectReferenceList& TPersaReferences::List()
{
    if (!FObjectReferenceList)
        FObjectReferenceList = std::make_unique<TPersaObjectReferenceList>(true, Connector(), this);
    return *FObjectReferenceList;
}

// A connector set on the attribute itself wins over the inherited one.
TPersaConnector* TPersaReferences::GetConnector() const
{
    return FConnector ? FConnector : TPersaContainer::GetConnector();
}

TPersaObjectReference* TPersaReferences::RefItems(int index)
{
    CheckIndex(index);
    return List().RefItems(index);
}

bool TPersaReferences::ItemHasInstance(int index)
{
    return List().RefItems(index)->HasInstance();
}

int TPersaReferences::GetCount() const
{
    return FObjectReferenceList ? FObjectReferenceList->Count() : 0;
}

TPersaObject* TPersaReferences::GetInstances(int index)
{
    return List().RefItems(index)->Instance();
}

// The list takes its own count on the object and the caller keeps theirs, unlike
// TPersaParts::InternalAdd(), which takes over the caller's.
int TPersaReferences::InternalAdd(TPersaObject* object)
{
    return List().Add(object);
}

void TPersaReferences::InternalInsert(int index, TPersaObject* object)
{
    List().Insert(index, object);
}

int TPersaReferences::InternalAddReference(const QString& objectClassName, const QString& objectId)
{
    const TPersaStorageKind kind = StorageKind();
    if (kind != TPersaStorageKind::skExternal && kind != TPersaStorageKind::skVirtual)
        return -1;
    // The empty reference enters the list first and is filled afterwards, so on failure the last
    // item has to be removed again. As in TPersaParts, the failure is reported as -1 and not as an
    // exception.
    TPersaObjectReference* reference = List().Add();
    try {
        reference->ReferenceObject(objectClassName, objectId);
    } catch (...) {
        List().Delete(List().Count() - 1);
        return -1;
    }
    return List().Count() - 1;
}

void TPersaReferences::InternalClear()
{
    if (FObjectReferenceList)
        FObjectReferenceList->Clear();
}

void TPersaReferences::InternalDelete(int index)
{
    List().Delete(index);
}

TPersaObject* TPersaReferences::InternalGetItems(int index)
{
    List().SetConnector(Connector());
    return List().Items(index);
}

int TPersaReferences::InternalIndexOf(TPersaObject* object)
{
    return List().IndexOf(object, false);
}

int TPersaReferences::InternalIndexOfInstance(TPersaObject* object)
{
    return List().IndexOf(object, false);
}

void TPersaReferences::InternalExchange(int index1, int index2)
{
    List().Exchange(index1, index2);
}

void TPersaReferences::InternalMove(int curIndex, int newIndex)
{
    List().Move(curIndex, newIndex);
}

void TPersaReferences::InternalSetItems(int index, TPersaObject* object)
{
    List().SetItems(index, object);
}

// An item here is known by class name and Id, so the Id is checked before the object is let in,
// after the inherited check has excluded null.
void TPersaReferences::ValidateObject(TPersaObject* object)
{
    TPersaContainer::ValidateObject(object);
    object->CheckId();
}

void TPersaReferences::DestroyObject(int index)
{
    RefItems(index)->DestroyInstance();
}

bool TPersaReferences::DestroyObject(TPersaObject* object)
{
    for (int i = 0; i < Count(); ++i)
        if (object && List().RefItems(i)->Instance() == object) {
            List().RefItems(i)->DestroyInstance();
            return true;
        }
    return false;
}

void TPersaReferences::Assign(const TPersistent* source)
{
    TPersaStreamable::Assign(source);
    auto* other = const_cast<TPersaReferences*>(dynamic_cast<const TPersaReferences*>(source));
    if (!other || other == this)
        return;
    Clear();
    // With the same connector both containers can refer to the same objects. With another one,
    // each object is cloned into this connector, and the smart pointer then gives up its own
    // count, leaving the one held by the list.
    const bool sameConnector = other->Connector() == Connector();
    for (int i = 0; i < other->Count(); ++i) {
        TPersaObject* item = other->Items(i);
        if (!item)
            continue;
        if (sameConnector) {
            Add(item);
            continue;
        }
        TPersaObjectPtr<TPersaObject> clone(TPersaObject::Clone(item->ClassType(), item, Connector()));
        Add(clone.get());
    }
}

void TPersaReferences::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteValue(TValueType::vaCollection);
    // Each item is written by its reference, without going through Items(), so saving does not
    // load the objects from here.
    for (int i = 0; i < Count(); ++i)
        List().RefItems(i)->WriteAsObject(writer);
    writer.WriteListEnd();
}

void TPersaReferences::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    Clear();
    reader.CheckValue(TValueType::vaCollection);
    while (!reader.EndOfList()) {
        TPersaObjectReference* reference = List().Add();
        try {
            reference->ReadAsObject(reader);
        } catch (...) {
            // Removes the reference that could not be read, so the list keeps only complete ones
            // before the error goes on.
            List().Delete(List().Count() - 1);
            throw;
        }
    }
    reader.ReadListEnd();
}

// The binary format is a plain sequence of reference objects. The text format is one element named
// after this class, with a child for each reference whose tag is the object's class name and whose
// data is the Id. An empty container writes nothing at all.
void TPersaReferences::SaveReferencesToStream(TStream* stream)
{
    if (!stream)
        return;
    if (Connector()->BlobStreamFormat() == TPersaStreamFormat::sfBinary) {
        for (int i = 0; i < Count(); ++i)
            PersaWriteObjectToStream(stream, List().RefItems(i));
        return;
    }
    if (Count() == 0)
        return;
    TPersaXMLProducer producer(*stream);
    producer.WriteStartTag(ClassName());
    producer.WriteData(QStringLiteral("\r\n"));
    for (int i = 0; i < Count(); ++i) {
        TPersaObjectReference* reference = List().RefItems(i);
        producer.WriteStartTag(reference->ObjectClassName());
        // An Id is free text and may contain characters that have a meaning in XML, so it is
        // escaped.
        producer.WriteEscapedData(reference->ObjectId());
        producer.WriteEndTag();
    }
    producer.WriteEndTag();
    producer.Flush();
}

// Used when loading: unlike InternalAddReference() it rethrows after removing the incomplete
// reference, so a bad entry stops the load instead of being skipped.
void TPersaReferences::AppendReference(const QString& objectClassName, const QString& objectId)
{
    TPersaObjectReference* reference = List().Add();
    try {
        reference->ReferenceObject(objectClassName, objectId);
    } catch (...) {
        List().Delete(List().Count() - 1);
        throw;
    }
}

void TPersaReferences::LoadReferencesFromStream(TStream* stream)
{
    if (!stream)
        return;
    Clear();
    if (Connector()->BlobStreamFormat() == TPersaStreamFormat::sfBinary) {
        while (stream->Position() < stream->Size()) {
            // The object read is only a carrier of class name and Id: a new reference is made in
            // this container's list, and the temporary one is deleted at the end of each turn.
            std::unique_ptr<TPersistent> read(PersaReadObjectFromStream(stream, nullptr));
            auto* source = dynamic_cast<TPersaObjectReference*>(read.get());
            if (!source)
                throw EPersaStreamError(QStringLiteral("Classe %s non valida. Attesa %s"),
                                        {read ? read->ClassName() : QStringLiteral("nil"),
                                         QStringLiteral("TPersaObjectReference")});
            AppendReference(source->ObjectClassName(), source->ObjectId());
        }
        Changed();
        return;
    }
    std::unique_ptr<TPersaStringStream> text = PersaBlobTextStream(*stream);
    TPersaXMLProcessor processor(*text);
    // Text that does not begin with this class's own tag is ignored without an error; the
    // container has already been cleared and stays empty.
    if (processor.Token() != TPersaXMLToken::xtAnyTag || !SameText(processor.ReadTagName(), ClassName()))
        return;
    const QString endTag = QLatin1Char('/') + ClassName();
    // The next tag is only peeked at, so that ReadTagName() can still consume it as a class name
    // when it is not the closing tag. Names are compared without regard to case.
    while (!SameText(processor.PeekTagName(), endTag)) {
        const QString objectClassName = processor.ReadTagName();
        const QString objectId = processor.ReadData();
        // Consumes the closing tag of the entry; without it the next turn would take that tag for
        // a new class name.
        processor.ReadTag();
        AppendReference(objectClassName, objectId);
    }
    processor.ReadTag();
    Changed();
}

void RegisterPersaContainerClasses()
{
    RegisterClass(TPersaContainer::ClassInfo());
    RegisterClass(TPersaParts::ClassInfo());
    RegisterClass(TPersaReferences::ClassInfo());
}
