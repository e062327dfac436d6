/*
 * Maps objects to 64-bit numbers and back through two hashes that must change together.
 * ObjectToHandle adds to both, and ReleaseObjectHandle, run from TObject's destructor, removes
 * from both, so a stale handle finds nothing.
 */
#include "ObjectHandles.h"

#include "Object.h"

#include <QHash>

namespace {

struct HandleRegistry
{
    QHash<int64_t, TObject*> objects;
    QHash<const TObject*, int64_t> handles;
    int64_t lastHandle = 0;
};

// Never destroyed: objects with static storage may outlive any other static.
HandleRegistry& registry()
{
    static HandleRegistry* r = new HandleRegistry;
    return *r;
}

} // namespace

int64_t ObjectToHandle(const TObject* object)
{
    if (!object)
        return 0;
    HandleRegistry& r = registry();
    auto it = r.handles.constFind(object);
    if (it != r.handles.constEnd())
        return *it;
    // Increments first, so the first handle is 1 and 0 stays free for no object. The counter never
    // goes back.
    const int64_t handle = ++r.lastHandle;
    r.handles.insert(object, handle);
    r.objects.insert(handle, const_cast<TObject*>(object));
    return handle;
}

TObject* FindObjectByHandle(int64_t handle)
{
    if (handle == 0)
        return nullptr;
    return registry().objects.value(handle, nullptr);
}

TObject* ObjectByHandle(int64_t handle)
{
    if (handle == 0)
        return nullptr;
    if (TObject* object = FindObjectByHandle(handle))
        return object;
    throw EInvalidObjectHandle(QStringLiteral("Object handle %1 does not name a live object").arg(handle));
}

int64_t ExistingObjectHandle(const TObject* object)
{
    return object ? registry().handles.value(object, 0) : 0;
}

void ReleaseObjectHandle(const TObject* object)
{
    HandleRegistry& r = registry();
    if (r.handles.isEmpty())
        return;
    auto it = r.handles.find(object);
    if (it == r.handles.end())
        return;
    // Uses the handle stored behind the iterator, so this must come before the erase that
    // invalidates it.
    r.objects.remove(*it);
    r.handles.erase(it);
}
