/*
 * Keeps stored objects as bare "class.id" keys in a set, with no attribute values, and logs each
 * store and dispose.
 */
#include "CVFLibTestConnector.h"

#include "PersaObject.h"

bool TCVFTestBroker::InternalStoreObject(TPersaObject* object, TPersaConflictAction)
{
    Log << QStringLiteral("store ") + object->Id();
    if (object->IsPersistent())
        Stored.remove(object->ClassName() + QLatin1Char('.') + object->PersistentId());
    // The key under the persistent id was removed first, so an object stored under a new id leaves
    // no old key behind.
    Stored.insert(object->ClassName() + QLatin1Char('.') + object->Id());
    SetObjectUpdateCount(object, 1);
    return true;
}

bool TCVFTestBroker::InternalRetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction,
                                            TPersaAbstractObjectData*)
{
    // Reports only whether the key exists; the object is not filled.
    return Stored.contains(object->ClassName() + QLatin1Char('.') + objectId);
}

bool TCVFTestBroker::InternalDisposeObject(TPersaObject* object, TPersaConflictAction)
{
    Log << QStringLiteral("dispose ") + object->Id();
    Stored.remove(object->ClassName() + QLatin1Char('.') + object->PersistentId());
    return true;
}
