/*
 * Lets one store at a time into a folder, on two levels: a recursive mutex among the threads of
 * this process and flock against other processes. The mutex is held for the whole life of a
 * TXMLWriteLock, which also guards the shared table of held locks, so the object must be destroyed
 * on the thread that made it.
 */
#include "PersaXMLWriteLock.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <unistd.h>

namespace {

struct THeldLock
{
    int Descriptor = -1;
    int Depth = 0;
};

std::recursive_mutex& lockMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Folder -> the lock this process holds on it.
QHash<QString, THeldLock>& heldLocks()
{
    static QHash<QString, THeldLock> locks;
    return locks;
}

QString keyOf(const QString& folder)
{
    return QDir::cleanPath(QDir(folder).absolutePath());
}

TXMLStoreCheckedHook& storeCheckedHook()
{
    static TXMLStoreCheckedHook hook;
    return hook;
}

} // namespace

TXMLWriteLock::TXMLWriteLock(const QString& folder) : FKey(keyOf(folder))
{
    lockMutex().lock();
    THeldLock& held = heldLocks()[FKey];
    // A nested lock only counts. Opening the folder again would give a separate flock, which would
    // wait for the one this process already holds.
    if (held.Depth++ > 0)
        return;
    const QByteArray path = QFile::encodeName(FKey);
    held.Descriptor = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (held.Descriptor < 0)
        return;
    int result;
    do
        result = ::flock(held.Descriptor, LOCK_EX);
    while (result != 0 && errno == EINTR);
    // Without the file lock the entry stays, with Descriptor -1: Depth still counts, and the
    // destructor has nothing to unlock or close.
    if (result != 0) {
        ::close(held.Descriptor);
        held.Descriptor = -1;
    }
}

TXMLWriteLock::~TXMLWriteLock()
{
    auto found = heldLocks().find(FKey);
    if (found != heldLocks().end() && --found->Depth == 0) {
        if (found->Descriptor >= 0) {
            ::flock(found->Descriptor, LOCK_UN);
            ::close(found->Descriptor);
        }
        heldLocks().erase(found);
    }
    lockMutex().unlock();
}

TXMLStoreCheckedHook SetPersaXMLStoreCheckedHook(TXMLStoreCheckedHook hook)
{
    TXMLStoreCheckedHook previous = std::move(storeCheckedHook());
    storeCheckedHook() = std::move(hook);
    return previous;
}

void PersaXMLStoreChecked(const QString& className, const QString& objectId)
{
    if (const TXMLStoreCheckedHook& hook = storeCheckedHook())
        hook(className, objectId);
}
