/*
 * Lets one object refer to another without having it in memory, and tells interested code what
 * happens to persistent objects. A reference designates its target either by a held instance or by
 * a stored class name and Id, and Dereference turns the second form into the first through
 * TPersaObject::Retrieve. An owning reference keeps one count on its instance and, when it has an
 * owner attribute, an entry in the instance's RefBy list. Reference lists own their references and
 * load objects on access. Notifiers sit in a notifier list, by default the global one, which must
 * be created before a notifier can join it; the list passes each notification on to the notifiers
 * it holds.
 */
#include "PersaObjectReference.h"

#include "Format.h"
#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Strings.h"

#include <memory>

namespace {

std::unique_ptr<TPersaObjectNotifiers>& globalNotifiers()
{
    // Built on first use, and empty until PersaCreateObjectNotifiers fills it. The pointer itself
    // is returned by reference so that the create and free functions can replace it.
    static std::unique_ptr<TPersaObjectNotifiers> notifiers;
    return notifiers;
}

} // namespace

// ---- TPersaObjectReference ---------------------------------------------------------------

const TClassInfo& TPersaObjectReference::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectReference>("TPersaObjectReference")
                                     .Parent<TPersaStreamable>()
                                     .Factory()
                                     .Factory<TObject*>());
    return info;
}

TPersaObjectReference::TPersaObjectReference(TPersaObject* instance, bool ownsInstance, TPersaComplex* owner)
    : FOwner(owner)
{
    HoldInstance(instance, ownsInstance);
}

// An argument that is nullptr or no persistent object fails the cast and gives an empty reference.
// An instance passed this way is held without a count.
TPersaObjectReference::TPersaObjectReference(TObject* arg)
    : TPersaObjectReference(dynamic_cast<TPersaObject*>(arg), false, nullptr)
{
}

TPersaObjectReference::~TPersaObjectReference()
{
    FObjectData.reset();
    try {
        DropInstance();
    } catch (...) {
        // A failing finalisation of the released object cannot leave here.
    }
}

TPersaObjectReference* TPersaObjectReference::Clone(const TPersaObjectReference* source, bool ownsInstance,
                                                    TPersaComplex* owner)
{
    // The clone starts without ownership because Assign copies what the source designates, not
    // whether it owns it. SetOwnsInstance then takes the count once the instance is in place.
    // Until release, a failure in either step frees the half-made clone.
    auto clone = std::make_unique<TPersaObjectReference>(nullptr, false, owner);
    clone->Assign(source);
    clone->SetOwnsInstance(ownsInstance);
    return clone.release();
}

void TPersaObjectReference::Assign(const TPersistent* source)
{
    TPersaStreamable::Assign(source);
    const auto* other = dynamic_cast<const TPersaObjectReference*>(source);
    if (!other || other == this)
        return;
    // Object data belongs to the old target and is not copied from the source; the new target is
    // loaded by its Id when needed.
    FObjectData.reset();
    if (TPersaObject* instance = other->Instance()) {
        // Nothing is dropped before the source's instance is held: this
        // reference may hold the last count of that very object.
        FObjectClassName = other->FObjectClassName;
        FObjectId = other->FObjectId;
        SetInstance(instance);
        return;
    }
    DropInstance();
    FObjectClassName = other->FObjectClassName;
    FObjectId = other->FObjectId;
}

void TPersaObjectReference::HoldInstance(TPersaObject* instance, bool ownsInstance)
{
    // For a new instance the flag is cleared after the old one is dropped, so that SetOwnsInstance
    // sees a change from false to true and takes a count on the new object. For the same instance
    // only the ownership may change, and asking twice for ownership takes one count, not two. The
    // old object is released first, so the caller must keep the new one alive meanwhile.
    if (instance != FInstance) {
        DropInstance();
        FInstance = instance;
        FOwnsInstance = false;
        FBroken = false;
    }
    SetOwnsInstance(ownsInstance);
}

void TPersaObjectReference::AssignInstance(TPersaObject* instance)
{
    HoldInstance(instance, FOwnsInstance);
}

void TPersaObjectReference::SetInstance(TPersaObject* value)
{
    // Stored text that already designates this object is kept; otherwise it is cleared along with
    // the object data, so that dropping the instance later cannot bring back an earlier target.
    if (!Equals(value)) {
        FObjectClassName.clear();
        FObjectId.clear();
        FObjectData.reset();
    }
    AssignInstance(value);
}

void TPersaObjectReference::SetOwnsInstance(bool value)
{
    // Counts move only when the flag really changes and an instance is held. Without an instance
    // the flag is just remembered.
    if (FInstance && value != FOwnsInstance) {
        if (value) {
            FInstance->AddRef();
            if (FOwner)
                FInstance->AddRefBy(FOwner);
        } else {
            if (FOwner)
                FInstance->RemoveRefBy(FOwner);
            // Release never frees, unlike Free, so the object survives here even at count 0 and
            // this reference can go on pointing to it.
            FInstance->Release();
        }
    }
    FOwnsInstance = value;
}

void TPersaObjectReference::DestroyInstance()
{
    // The reference goes on designating the object it held, so that the
    // object can be loaded again. A held instance that is not owned may be
    // gone already: it is not read.
    if (FInstance && FOwnsInstance) {
        FObjectClassName = FInstance->ClassName();
        // The persistent Id is preferred because the store knows the object by it: an object
        // stored as "A1" and since renamed "B2" is remembered as "A1". An object never stored has
        // only its current Id.
        FObjectId = FInstance->IsPersistent() ? FInstance->PersistentId() : FInstance->Id();
    }
    DropInstance();
}

void TPersaObjectReference::DropInstance()
{
    // The fields are cleared before the object is freed, so finalisation code that comes back to
    // this reference finds it empty. FOwnsInstance keeps its value as the mode for the next
    // instance, which AssignInstance relies on. RemoveRefBy must precede Free, which may destroy
    // the object.
    TPersaObject* instance = FInstance;
    const bool owned = FOwnsInstance;
    FInstance = nullptr;
    FBroken = false;
    if (instance && owned) {
        if (FOwner)
            instance->RemoveRefBy(FOwner);
        TPersaObject::Free(instance);
    }
}

const TClassInfo& TPersaObjectReference::ObjectClass() const
{
    return PersaGetClass(ObjectClassName());
}

QString TPersaObjectReference::ObjectClassName() const
{
    // A held instance takes precedence over the stored text, here and in ObjectId, so a changed Id
    // shows at once.
    return FInstance ? FInstance->ClassName() : FObjectClassName;
}

QString TPersaObjectReference::ObjectId() const
{
    return FInstance ? FInstance->Id() : FObjectId;
}

QString TPersaObjectReference::Signature() const
{
    return HasReference() ? Format(QStringLiteral("%s.%s"), {ObjectClassName(), ObjectId()}) : QString();
}

TPersaObject* TPersaObjectReference::Dereference(TPersaConnector* connector, bool ownsInstance, bool)
{
    // An instance already held is returned as it is: neither the connector nor the ownership
    // argument has any effect then.
    if (FInstance)
        return FInstance;
    if (!connector) {
        TComponent* fallback = nullptr;
        PersaResolveConnector(fallback);
        connector = dynamic_cast<TPersaConnector*>(fallback);
        if (!connector)
            throw EPersaError(QStringLiteral("Connettore non assegnato"));
    }
    if (HasReference()) {
        TPersaObject* found = TPersaObject::Retrieve(ObjectClass(), FObjectId, false, false, connector,
                                                     FObjectData.get());
        // Retrieve hands over one count and an owning hold adds its own: a freshly loaded object
        // goes from 1 to 2 here and back to 1 with the Release below. When nothing was found, this
        // only records the ownership mode.
        HoldInstance(found, ownsInstance);
    }
    if (FInstance) {
        // Retrieve handed over one count. A non-owning reference gives it
        // back, unless nobody else holds the object: then the reference
        // keeps it and frees it, rather than leaving it unowned.
        if (!FOwnsInstance && FInstance->RefCount() == 1) {
            FOwnsInstance = true;
            if (FOwner)
                FInstance->AddRefBy(FOwner);
        } else {
            FInstance->Release();
        }
    } else {
        // This is only a mark. The class name and Id stay, so the next call tries the store again.
        FBroken = true;
    }
    return FInstance;
}

TPersaObject* TPersaObjectReference::RetrieveObjectFromObjectData(TPersaConnector* connector)
{
    // Object data must have been handed over by ReferenceObject beforehand. The loaded object is
    // owned by this reference.
    Assert(FObjectData != nullptr, QStringLiteral("Assertion failure (PersaPersistence)"));
    return Dereference(connector, true);
}

bool TPersaObjectReference::Equals(const TPersaObject* object) const
{
    // Three cases: nullptr equals only a reference that designates nothing; a held instance is
    // compared by address; otherwise the stored class name and Id are compared with the object's
    // persistent signature.
    if (!object || FInstance)
        return object ? object == FInstance : !HasReference();
    return object->EqualsPersistentSignature(FObjectClassName, FObjectId);
}

bool TPersaObjectReference::Equals(const QString& objectClassName, const QString& objectId) const
{
    // The class name is compared without regard to case, the Id exactly: "tfoo" matches "TFoo",
    // but Id "a1" does not match "A1".
    return SameText(ObjectClassName(), objectClassName) && ObjectId() == objectId;
}

void TPersaObjectReference::ReferenceObject(const QString& objectClassName, const QString& objectId,
                                            TPersaAbstractObjectData* objectData)
{
    // Ownership of the object data is taken before anything else, so it is also freed on the early
    // return, where the reference already designates this target and keeps its instance.
    std::unique_ptr<TPersaAbstractObjectData> data(objectData);
    if (Equals(objectClassName, objectId))
        return;
    FObjectData.reset();
    DropInstance();
    FObjectClassName = objectClassName;
    FObjectId = objectId;
    FObjectData = std::move(data);
}

void TPersaObjectReference::ReferenceObject(const TClassInfo* objectClass, const QString& objectId,
                                            TPersaAbstractObjectData* objectData)
{
    ReferenceObject(objectClass ? objectClass->Name() : QString(), objectId, objectData);
}

void TPersaObjectReference::Reset()
{
    DropInstance();
    FObjectClassName.clear();
    FObjectId.clear();
    FObjectData.reset();
}

void TPersaObjectReference::ReadObject(TPersaReader& reader)
{
    TPersaStreamable::ReadObject(reader);
    DropInstance();
    // Two texts that WriteObject writes empty are read and discarded. They must stay, in this
    // order, or the class name and Id would be read from the wrong place.
    reader.ReadStr();
    reader.ReadStr();
    FObjectClassName = reader.ReadStr();
    FObjectId = reader.ReadStr();
    FObjectData.reset();
}

void TPersaObjectReference::WriteObject(TPersaWriter& writer)
{
    TPersaStreamable::WriteObject(writer);
    writer.WriteStr(QString());
    writer.WriteStr(QString());
    writer.WriteStr(ObjectClassName());
    writer.WriteStr(ObjectId());
}

void TPersaObjectReference::ReadAsObject(TPersaReader& reader)
{
    // After the reset the reference designates nothing, so an empty class name and Id read from
    // the stream match it and leave it empty.
    Reset();
    const QString className = reader.ReadStr();
    const QString id = reader.ReadStr();
    ReferenceObject(className, id, nullptr);
    // The two list ends mirror those written by WriteAsObject; both sides must change together.
    reader.ReadListEnd();
    reader.ReadListEnd();
}

void TPersaObjectReference::WriteAsObject(TPersaWriter& writer)
{
    writer.WriteStr(ObjectClassName());
    writer.WriteStr(ObjectId());
    writer.WriteListEnd();
    writer.WriteListEnd();
}

// ---- TPersaObjectReferenceList --------------------------------------------------------------

const TClassInfo& TPersaObjectReferenceList::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaObjectReferenceList>("TPersaObjectReferenceList").Parent<TObject>());
    return info;
}

TPersaObjectReferenceList::TPersaObjectReferenceList(bool refOwnsInstance, TPersaConnector* connector,
                                                     TPersaComplex* refOwner)
    : FConnector(connector)
    , FRefOwner(refOwner)
    , FRefOwnsInstance(refOwnsInstance)
{
}

TPersaObjectReferenceList::~TPersaObjectReferenceList()
{
    Clear();
}

void TPersaObjectReferenceList::CheckIndex(int index) const
{
    // Valid positions run from 0 to Count() - 1: with three references, 0 to 2 pass and 3 raises
    // the error.
    if (index < 0 || index >= Count())
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
}

std::unique_ptr<TPersaObjectReference> TPersaObjectReferenceList::MakeReference(TPersaObject* item) const
{
    auto reference = std::make_unique<TPersaObjectReference>(nullptr, FRefOwnsInstance, FRefOwner);
    if (item) {
        // An owning list holds the object at once and keeps it alive. A non-owning list stores
        // only class name and Id, so adding an object leaves no pointer to something the list does
        // not keep; Items loads it on access. A nullptr item gives an empty reference.
        if (FRefOwnsInstance)
            reference->SetInstance(item);
        else
            reference->ReferenceObject(item->ClassName(), item->Id());
    }
    return reference;
}

TPersaObjectReference* TPersaObjectReferenceList::Add()
{
    auto reference = std::make_unique<TPersaObjectReference>(nullptr, FRefOwnsInstance, FRefOwner);
    FList.append(reference.get());
    return reference.release();
}

int TPersaObjectReferenceList::Add(TPersaObject* item)
{
    return AddReference(MakeReference(item).release());
}

void TPersaObjectReferenceList::Insert(int index, TPersaObject* item)
{
    InsertReference(index, MakeReference(item).release());
}

int TPersaObjectReferenceList::AddReference(TPersaObjectReference* reference)
{
    // The list takes ownership on entry: if the append throws, the reference is freed rather than
    // leaked.
    std::unique_ptr<TPersaObjectReference> owned(reference);
    FList.append(owned.get());
    owned.release();
    return Count() - 1;
}

void TPersaObjectReferenceList::InsertReference(int index, TPersaObjectReference* reference)
{
    std::unique_ptr<TPersaObjectReference> owned(reference);
    // Count() itself is allowed and means appending, which is why CheckIndex is not used: with
    // three references, 0 to 3 are valid. The reference passed in is freed when the index is
    // refused.
    if (index < 0 || index > Count())
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    FList.insert(index, owned.get());
    owned.release();
}

TPersaObject* TPersaObjectReferenceList::Items(int index)
{
    // Access may read from the store, and answers nullptr when the object cannot be found. An
    // index out of range raises the error from CheckIndex.
    return RefItems(index)->Dereference(FConnector, FRefOwnsInstance, false);
}

void TPersaObjectReferenceList::SetItems(int index, TPersaObject* value)
{
    CheckIndex(index);
    // The replacement is made before the list is touched, so a failure leaves the old reference in
    // place. The old one is freed on return, when the slot already holds its successor.
    std::unique_ptr<TPersaObjectReference> replacement = MakeReference(value);
    std::unique_ptr<TPersaObjectReference> old(FList.at(index));
    FList[index] = replacement.release();
}

TPersaObjectReference* TPersaObjectReferenceList::RefItems(int index) const
{
    CheckIndex(index);
    return FList.at(index);
}

int TPersaObjectReferenceList::IndexOf(const TPersaObject* item, bool needInstance) const
{
    for (int i = 0; i < Count(); ++i) {
        const TPersaObjectReference* reference = FList.at(i);
        // With needInstance, a match by stored class name and Id alone is passed over and the
        // search goes on.
        if (reference->Equals(item) && (!needInstance || reference->HasInstance()))
            return i;
    }
    return -1;
}

int TPersaObjectReferenceList::IndexOfReference(const TPersaObjectReference* reference) const
{
    return int(FList.indexOf(const_cast<TPersaObjectReference*>(reference)));
}

int TPersaObjectReferenceList::Remove(const TPersaObject* item)
{
    // Only the first match is removed; further references to the same object stay. The result is
    // the position it had, or -1.
    const int index = IndexOf(item, false);
    if (index >= 0)
        Delete(index);
    return index;
}

void TPersaObjectReferenceList::Clear()
{
    // The list is emptied before the references are deleted, because deleting one may destroy its
    // object and run code that looks at this list again.
    const QList<TPersaObjectReference*> references = FList;
    FList.clear();
    qDeleteAll(references);
}

void TPersaObjectReferenceList::Delete(int index)
{
    delete ExtractAt(index);
}

TPersaObjectReference* TPersaObjectReferenceList::ExtractAt(int index)
{
    CheckIndex(index);
    // The caller becomes the owner of the reference taken out.
    return FList.takeAt(index);
}

void TPersaObjectReferenceList::Exchange(int index1, int index2)
{
    CheckIndex(index1);
    CheckIndex(index2);
    FList.swapItemsAt(index1, index2);
}

void TPersaObjectReferenceList::Move(int curIndex, int newIndex)
{
    CheckIndex(curIndex);
    CheckIndex(newIndex);
    // The references between the two positions shift by one: moving 0 to 2 turns a, b, c into b,
    // c, a, where Exchange would give c, b, a.
    FList.move(curIndex, newIndex);
}

// ---- TPersaObjectNotifier ---------------------------------------------------------------

const TClassInfo& TPersaObjectNotifier::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectNotifier>("TPersaObjectNotifier").Parent<TObject>());
    return info;
}

TPersaObjectNotifier::TPersaObjectNotifier(const TClassInfo* objectClass, bool includeOwned,
                                           TPersaObjectNotifiers* owner)
    : FIncludeOwned(includeOwned)
    , FObjectClass(objectClass)
    , FOwner(owner ? owner : PersaObjectNotifiers())
{
    // Without a given owner or a global list, or when the list refuses it, the notifier stays
    // unattached and its creator must free it. An accepted notifier is owned by the list.
    if (FOwner && FOwner->Add(this) < 0)
        FOwner = nullptr;
}

TPersaObjectNotifier::~TPersaObjectNotifier()
{
    // FOwner is nullptr once a list has let the notifier go, so a notifier deleted by its list
    // does not call back into it.
    if (FOwner)
        FOwner->Extract(this);
}

const TClassInfo& TPersaObjectNotifier::ObjectClass() const
{
    return FObjectClass ? *FObjectClass : TPersaObject::ClassInfo();
}

bool TPersaObjectNotifier::IncludeObject(TPersaObject* object)
{
    // Parts owned by another object are reported only to notifiers that asked for them.
    return !object->IsOwned() || FIncludeOwned;
}

void TPersaObjectNotifier::Notify(TPersaObject* object, TPersaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()) || !IncludeObject(object))
        return;
    // The general handler runs first, then the event for the particular notification, then the
    // virtual method of the same kind. An exception from one skips the rest.
    if (OnNotify)
        OnNotify(object, notification);
    auto fire = [object](const TPersaNotifyEvent& event) {
        if (event)
            event(object);
    };
    switch (notification) {
    case TPersaObjectNotification::onChanged:
        fire(OnObjectChanged);
        ObjectChanged(object);
        break;
    case TPersaObjectNotification::onCreated:
        fire(OnObjectCreated);
        ObjectCreated(object);
        break;
    case TPersaObjectNotification::onDisposed:
        fire(OnObjectDisposed);
        ObjectDisposed(object);
        break;
    case TPersaObjectNotification::onRefreshed:
        fire(OnObjectRefreshed);
        ObjectRefreshed(object);
        break;
    case TPersaObjectNotification::onRetrieved:
        fire(OnObjectRetrieved);
        ObjectRetrieved(object);
        break;
    case TPersaObjectNotification::onStored:
        fire(OnObjectStored);
        ObjectStored(object);
        break;
    }
}

// ---- TPersaObjectNotifiers --------------------------------------------------------------

const TClassInfo& TPersaObjectNotifiers::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectNotifiers>("TPersaObjectNotifiers").Parent<TObject>());
    return info;
}

TPersaObjectNotifiers::TPersaObjectNotifiers(const TClassInfo* objectClass)
    : FObjectClass(objectClass)
{
}

TPersaObjectNotifiers::~TPersaObjectNotifiers()
{
    const QList<TPersaObjectNotifier*> items = FItemList;
    FItemList.clear();
    qDeleteAll(FRemoved);
    for (TPersaObjectNotifier* item : items)
        if (item) {
            // Cleared first so that the notifier's destructor does not try to extract itself from
            // the list being destroyed.
            item->FOwner = nullptr;
            delete item;
        }
}

TPersaObjectNotifier* TPersaObjectNotifiers::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    return FItemList.at(index);
}

const TClassInfo& TPersaObjectNotifiers::ObjectClass() const
{
    return FObjectClass ? *FObjectClass : TPersaObject::ClassInfo();
}

int TPersaObjectNotifiers::Add(TPersaObjectNotifier* item)
{
    // Answers -1 for nullptr or a refused notifier, which then remains the caller's.
    if (!item || !AcceptItem(item))
        return -1;
    FItemList.append(item);
    item->FOwner = this;
    return Count() - 1;
}

int TPersaObjectNotifiers::Extract(TPersaObjectNotifier* item)
{
    const int index = item ? int(FItemList.indexOf(item)) : -1;
    if (index < 0)
        return -1;
    // During a notification the slot is emptied, not removed, so the running loop keeps its
    // positions. With three notifiers and the loop at position 1, removing position 0 would move
    // the third one to 1 and it would be skipped.
    if (FNotifyingCount > 0)
        FItemList[index] = nullptr;
    else
        FItemList.removeAt(index);
    item->FOwner = nullptr;
    return index;
}

int TPersaObjectNotifiers::Remove(TPersaObjectNotifier* item)
{
    const int index = Extract(item);
    if (index < 0)
        return -1;
    // A handler may remove its own notifier while it runs: the notifier
    // leaves the list at once and is freed when the notification ends, so
    // no running handler loses the state it was called with.
    if (FNotifyingCount > 0)
        FRemoved.append(item);
    else
        delete item;
    return index;
}

void TPersaObjectNotifiers::EndNotification()
{
    // Handlers can cause nested notifications; only the outermost one, which brings the counter to
    // 0, compacts the list and frees the removed notifiers. An inner one going from 2 to 1 must
    // leave the slots alone, as the outer loop still uses them.
    if (--FNotifyingCount > 0)
        return;
    FItemList.removeAll(nullptr);
    const QList<TPersaObjectNotifier*> removed = FRemoved;
    FRemoved.clear();
    qDeleteAll(removed);
}

void TPersaObjectNotifiers::Notify(TPersaObject* object, TPersaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()))
        return;
    ++FNotifyingCount;
    try {
        // The count is fixed before the loop: a notifier added by a handler goes to the end and
        // first hears the next notification. The list cannot shrink meanwhile, since Extract only
        // empties slots.
        const int count = Count();
        for (int i = 0; i < count; ++i)
            if (TPersaObjectNotifier* item = FItemList.at(i))
                item->Notify(object, notification);
    } catch (...) {
        // The counter must come down on failure too, or emptied slots and removed notifiers would
        // never be cleared away. The notifiers after the failing one are not called.
        EndNotification();
        throw;
    }
    EndNotification();
}

// ---- The global list ------------------------------------------------------------------------

TPersaObjectNotifiers* PersaObjectNotifiers()
{
    return globalNotifiers().get();
}

void PersaCreateObjectNotifiers()
{
    // A second call keeps the existing list and the notifiers in it.
    if (!globalNotifiers())
        globalNotifiers() = std::make_unique<TPersaObjectNotifiers>();
}

void PersaFreeObjectNotifiers()
{
    // Frees the notifiers still in the list as well. PersaObjectNotifiers answers nullptr from
    // here until the list is created again.
    globalNotifiers().reset();
}

void RegisterPersaObjectReferenceClasses()
{
    RegisterClass(TPersaObjectReference::ClassInfo());
    RegisterClass(TPersaObjectReferenceList::ClassInfo());
    RegisterClass(TPersaObjectNotifier::ClassInfo());
    RegisterClass(TPersaObjectNotifiers::ClassInfo());
}
