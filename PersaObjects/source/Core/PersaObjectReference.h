#pragma once

// Notifiers: the notifications that every persistent object sends after it
// changed, was created, disposed, refreshed, retrieved or stored. One global
// list receives them all; components register notifiers on it to follow the
// objects of a class.

#include "PersaObject.h"

#include <QList>
#include <functional>

class TPersaObjectNotifiers;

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
