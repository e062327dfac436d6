#include "PersaObjectReference.h"

#include "Reflection.h"

#include <memory>

namespace {

std::unique_ptr<TPersaObjectNotifiers>& globalNotifiers()
{
    static std::unique_ptr<TPersaObjectNotifiers> notifiers;
    return notifiers;
}

} // namespace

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
    if (FOwner && FOwner->Add(this) < 0)
        FOwner = nullptr;
}

TPersaObjectNotifier::~TPersaObjectNotifier()
{
    if (FOwner)
        FOwner->Extract(this);
}

const TClassInfo& TPersaObjectNotifier::ObjectClass() const
{
    return FObjectClass ? *FObjectClass : TPersaObject::ClassInfo();
}

bool TPersaObjectNotifier::IncludeObject(TPersaObject* object)
{
    return !object->IsOwned() || FIncludeOwned;
}

void TPersaObjectNotifier::Notify(TPersaObject* object, TPersaObjectNotification notification)
{
    if (Disabled() || !object || !object->InheritsFrom(ObjectClass()) || !IncludeObject(object))
        return;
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
        const int count = Count();
        for (int i = 0; i < count; ++i)
            if (TPersaObjectNotifier* item = FItemList.at(i))
                item->Notify(object, notification);
    } catch (...) {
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
    if (!globalNotifiers())
        globalNotifiers() = std::make_unique<TPersaObjectNotifiers>();
}

void PersaFreeObjectNotifiers()
{
    globalNotifiers().reset();
}

void RegisterPersaObjectReferenceClasses()
{
    RegisterClass(TPersaObjectNotifier::ClassInfo());
    RegisterClass(TPersaObjectNotifiers::ClassInfo());
}
