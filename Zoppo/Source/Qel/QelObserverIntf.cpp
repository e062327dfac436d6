/*
 * Keeps a list of observers, each stored once, and sends updates to them in reverse order of
 * attachment, so an observer that detaches itself while being updated does not shift those still
 * to come.
 */
#include "QelObserverIntf.h"

void TQelSubjectAndObserver::AttachObserver(IQelObserver* AObserver)
{
    if (!AObserver)
        return;
    TObject* object = AObserver->AsObject();
    if (!FObservers.contains(object))
        FObservers.append(object);
}

void TQelSubjectAndObserver::DetachObserver(IQelObserver* AObserver)
{
    if (!AObserver)
        return;
    FObservers.removeOne(AObserver->AsObject());
}

void TQelSubjectAndObserver::NotifyObservers(const QString& AContext)
{
    NotifyObserversOnBehalfOf(this, AContext);
}

void TQelSubjectAndObserver::NotifyObserversOnBehalfOf(IQelSubject* ASubject, const QString& AContext)
{
    for (qsizetype i = FObservers.size() - 1; i >= 0; --i) {
        if (i >= FObservers.size())
            continue; // an observer detached others while being notified
        // The list holds TObject pointers, so the interface is recovered by a cast; an object
        // without it is passed over.
        if (auto* observer = dynamic_cast<IQelObserver*>(FObservers.at(i)))
            observer->UpdateObserver(ASubject, AContext);
    }
}
