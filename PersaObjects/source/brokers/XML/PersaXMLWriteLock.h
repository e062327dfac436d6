#pragma once

// Two programs storing into one dictionary folder in the same instant could
// both pass the conflict check before either writes, and the second write
// would drop the first without a word. The store therefore holds an
// exclusive lock on the root folder from the conflict check until the
// object's file is written or deleted.
//
// The lock is advisory (flock on the folder itself, so no lock file lands
// among the dictionary's files) and is taken once per process: a store that
// runs while the same process already holds it (a store from within a
// store, or a second connector on the folder) goes on. On a file system
// without locks the store writes as it did without one.

#include <QString>

#include <functional>

class TXMLWriteLock
{
public:
    // Waits until no other process holds the folder's lock.
    explicit TXMLWriteLock(const QString& folder);
    ~TXMLWriteLock();
    TXMLWriteLock(const TXMLWriteLock&) = delete;
    TXMLWriteLock& operator=(const TXMLWriteLock&) = delete;

private:
    QString FKey;
};

// Called while the lock is held, once the conflict check of a store passed
// and before the object's file is written; tests make a second writer meet
// the first there. Installs the hook and returns the one installed before.
using TXMLStoreCheckedHook = std::function<void(const QString& className, const QString& objectId)>;
TXMLStoreCheckedHook SetPersaXMLStoreCheckedHook(TXMLStoreCheckedHook hook);
void PersaXMLStoreChecked(const QString& className, const QString& objectId);
