#pragma once

// Object references, reference lists and notifiers.
//
// A reference designates a persistent object by class name and Id and loads
// it on demand through a connector; it may hold the loaded instance and may
// own one reference count on it. Notifiers carry the notifications that
// every persistent object sends after it changed, was created, disposed,
// refreshed, retrieved or stored. One global list receives them all;
// components register notifiers on it to follow the objects of a class.

#include "PersaObject.h"

#include <QList>
#include <functional>
#include <memory>

class TPersaObjectNotifiers;

class TPersaObjectReference : public TPersaStreamable
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObjectReference(TPersaObject* instance = nullptr, bool ownsInstance = false,
                                   TPersaComplex* owner = nullptr);
    // The streamable one-argument constructor: an empty reference.
    explicit TPersaObjectReference(TObject* arg);
    // Drops the object data and the instance it owns.
    ~TPersaObjectReference() override;
    TPersaObjectReference(const TPersaObjectReference&) = delete;
    TPersaObjectReference& operator=(const TPersaObjectReference&) = delete;

    // An empty reference owned by `owner`, assigned from `source`, then
    // owning its instance as told.
    static TPersaObjectReference* Clone(const TPersaObjectReference* source, bool ownsInstance, TPersaComplex* owner);

    // Class name, Id and the instance (held as this reference's ownership
    // says); the object data stays with the source, so each reference frees
    // only its own.
    void Assign(const TPersistent* source) override;

    // nullptr when none is held or the reference is broken.
    TPersaObject* Instance() const { return FInstance; }
    void SetInstance(TPersaObject* value);
    void AssignInstance(TPersaObject* instance);
    // The registered class named ObjectClassName; EPersaError
    // "Classe %s non registrata" for an unregistered name.
    const TClassInfo& ObjectClass() const;
    QString ObjectClassName() const;
    QString ObjectId() const;
    bool OwnsInstance() const { return FOwnsInstance; }
    void SetOwnsInstance(bool value);
    TPersaComplex* Owner() const { return FOwner; }
    TPersaAbstractObjectData* ObjectData() const { return FObjectData.get(); }
    // "%s.%s" of class name and Id; empty when the reference designates nothing.
    QString Signature() const;

    // The instance, loading it through `connector` (the default connector
    // when nullptr) when none is held; nullptr when it cannot be found.
    TPersaObject* Dereference(TPersaConnector* connector, bool ownsInstance, bool retry = false);
    // Loads the object from the object data, always as owner; the
    // reference must carry object data.
    TPersaObject* RetrieveObjectFromObjectData(TPersaConnector* connector);
    // Drops the instance (freeing it when owned); the reference keeps its
    // class name and Id.
    void DestroyInstance();
    bool Equals(const TPersaObject* object) const;
    bool Equals(const QString& objectClassName, const QString& objectId) const;
    bool HasInstance() const { return FInstance != nullptr; }
    bool HasReference() const { return !ObjectClassName().isEmpty(); }
    bool IsBroken() const { return FBroken; }
    // Takes ownership of `objectData`.
    void ReferenceObject(const QString& objectClassName, const QString& objectId,
                         TPersaAbstractObjectData* objectData = nullptr);
    void ReferenceObject(const TClassInfo* objectClass, const QString& objectId,
                         TPersaAbstractObjectData* objectData = nullptr);
    void Reset();

    // Its own streamed form: two empty strings, class name and Id.
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;
    // In the place of an object of the binary object stream: class name and
    // Id followed by two end markers.
    virtual void ReadAsObject(TPersaReader& reader);
    virtual void WriteAsObject(TPersaWriter& writer);

private:
    void HoldInstance(TPersaObject* instance, bool ownsInstance);
    // DestroyInstance without keeping the designation.
    void DropInstance();

    TPersaObject* FInstance = nullptr;
    bool FBroken = false;
    QString FObjectClassName;
    QString FObjectId;
    TPersaComplex* FOwner = nullptr;
    bool FOwnsInstance = false;
    std::unique_ptr<TPersaAbstractObjectData> FObjectData;
};

// An ordered list of references that owns them.
class TPersaObjectReferenceList : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaObjectReferenceList(bool refOwnsInstance, TPersaConnector* connector, TPersaComplex* refOwner);
    ~TPersaObjectReferenceList() override;
    TPersaObjectReferenceList(const TPersaObjectReferenceList&) = delete;
    TPersaObjectReferenceList& operator=(const TPersaObjectReferenceList&) = delete;

    int Count() const { return int(FList.size()); }
    int Capacity() const { return int(FList.capacity()); }
    void SetCapacity(int value) { FList.reserve(value); }
    TPersaConnector* Connector() const { return FConnector; }
    void SetConnector(TPersaConnector* value) { FConnector = value; }

    // A new empty reference, appended.
    TPersaObjectReference* Add();
    int Add(TPersaObject* item);
    void Insert(int index, TPersaObject* item);
    // The reference dereferenced with the list's connector.
    TPersaObject* Items(int index);
    void SetItems(int index, TPersaObject* value);
    TPersaObjectReference* RefItems(int index) const;
    int IndexOf(const TPersaObject* item, bool needInstance = false) const;
    int IndexOfInstance(const TPersaObject* item) const { return IndexOf(item, true); }
    int IndexOfReference(const TPersaObjectReference* reference) const;
    int Remove(const TPersaObject* item);
    void Clear();
    void Delete(int index);
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    // Takes a reference made elsewhere (owned afterwards).
    int AddReference(TPersaObjectReference* reference);
    void InsertReference(int index, TPersaObjectReference* reference);
    // Hands the reference at `index` to the caller.
    TPersaObjectReference* ExtractAt(int index);

private:
    std::unique_ptr<TPersaObjectReference> MakeReference(TPersaObject* item) const;
    void CheckIndex(int index) const;

    TPersaConnector* FConnector;
    QList<TPersaObjectReference*> FList;
    TPersaComplex* FRefOwner;
    bool FRefOwnsInstance;
};

using TPersaObjectNotifyEvent = std::function<void(TPersaObject* sender, TPersaObjectNotification notification)>;

class TPersaObjectNotifier : public TObject
{
    TAVORIN_CLASS_INFO

public:
    // Adds itself to `owner`, the global list when nullptr. `objectClass`
    // nullptr means TPersaObject.
    explicit TPersaObjectNotifier(const TClassInfo* objectClass = nullptr, bool includeOwned = false,
                                  TPersaObjectNotifiers* owner = nullptr);
    // Takes itself out of its list (without being freed by it).
    ~TPersaObjectNotifier() override;
    TPersaObjectNotifier(const TPersaObjectNotifier&) = delete;
    TPersaObjectNotifier& operator=(const TPersaObjectNotifier&) = delete;

    bool IncludeOwned() const { return FIncludeOwned; }
    void SetIncludeOwned(bool value) { FIncludeOwned = value; }
    const TClassInfo& ObjectClass() const;
    TPersaObjectNotifiers* Owner() const { return FOwner; }

    void Disable() { ++FDisableCount; }
    void Enable()
    {
        if (FDisableCount > 0)
            --FDisableCount;
    }
    bool Disabled() const { return FDisableCount > 0; }

    void Notify(TPersaObject* object, TPersaObjectNotification notification);

    TPersaNotifyEvent OnObjectChanged;
    TPersaNotifyEvent OnObjectCreated;
    TPersaNotifyEvent OnObjectDisposed;
    TPersaNotifyEvent OnObjectRefreshed;
    TPersaNotifyEvent OnObjectRetrieved;
    TPersaNotifyEvent OnObjectStored;
    TPersaObjectNotifyEvent OnNotify;

protected:
    // A part is included only with IncludeOwned.
    virtual bool IncludeObject(TPersaObject* object);
    virtual void ObjectChanged(TPersaObject*) {}
    virtual void ObjectCreated(TPersaObject*) {}
    virtual void ObjectDisposed(TPersaObject*) {}
    virtual void ObjectRefreshed(TPersaObject*) {}
    virtual void ObjectRetrieved(TPersaObject*) {}
    virtual void ObjectStored(TPersaObject*) {}

private:
    friend class TPersaObjectNotifiers;

    int FDisableCount = 0;
    bool FIncludeOwned;
    const TClassInfo* FObjectClass;
    TPersaObjectNotifiers* FOwner;
};

// A list of notifiers that owns them. Notifiers may be added or removed by
// handlers while a notification runs: a removed one leaves an empty place
// until the outermost notification ends, an added one is not notified in
// the running pass.
class TPersaObjectNotifiers : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObjectNotifiers(const TClassInfo* objectClass = nullptr);
    // Frees the notifiers still in the list.
    ~TPersaObjectNotifiers() override;
    TPersaObjectNotifiers(const TPersaObjectNotifiers&) = delete;
    TPersaObjectNotifiers& operator=(const TPersaObjectNotifiers&) = delete;

    int Count() const { return int(FItemList.size()); }
    // nullptr for an emptied place during a notification.
    TPersaObjectNotifier* Items(int index) const;
    const TClassInfo& ObjectClass() const;

    // Its index, -1 when AcceptItem refuses it.
    int Add(TPersaObjectNotifier* item);
    // Frees the notifier; its former index, -1 when absent.
    int Remove(TPersaObjectNotifier* item);
    // Takes the notifier out without freeing it.
    int Extract(TPersaObjectNotifier* item);

    void Disable() { ++FDisableCount; }
    void Enable()
    {
        if (FDisableCount > 0)
            --FDisableCount;
    }
    bool Disabled() const { return FDisableCount > 0; }

    void Notify(TPersaObject* object, TPersaObjectNotification notification);

protected:
    virtual bool AcceptItem(TPersaObjectNotifier*) { return true; }

private:
    void EndNotification();

    int FNotifyingCount = 0;
    QList<TPersaObjectNotifier*> FItemList;
    // Removed during a notification, freed when it ends.
    QList<TPersaObjectNotifier*> FRemoved;
    int FDisableCount = 0;
    const TClassInfo* FObjectClass;
};

// The global notifier list that receives every notification of the
// persistent objects; nullptr before PersaCreateObjectNotifiers and after
// PersaFreeObjectNotifiers (the framework's start-up and shut-down).
TPersaObjectNotifiers* PersaObjectNotifiers();
void PersaCreateObjectNotifiers();
void PersaFreeObjectNotifiers();

void RegisterPersaObjectReferenceClasses();
