#pragma once

#include "QelIntf.h"

#include <QList>
#include <QString>

class IQelSubject;

class IQelObserver : public virtual IQelInterface
{
public:
    virtual void UpdateObserver(IQelSubject* ASubject, const QString& AContext) = 0;
};

class IQelSubject : public virtual IQelInterface
{
public:
    virtual void AttachObserver(IQelObserver* AObserver) = 0;
    virtual void DetachObserver(IQelObserver* AObserver) = 0;
    virtual void NotifyObservers(const QString& AContext) = 0;
};

// A subject that is also an observer. Observers are not owned: one that is
// freed must detach first.
class TQelSubjectAndObserver : public TQelNoRefCountObject, public IQelSubject, public IQelObserver
{
public:
    void AttachObserver(IQelObserver* AObserver) override;
    void DetachObserver(IQelObserver* AObserver) override;
    void NotifyObservers(const QString& AContext) override;
    // From the last observer attached to the first.
    void NotifyObserversOnBehalfOf(IQelSubject* ASubject, const QString& AContext);
    void UpdateObserver(IQelSubject* ASubject, const QString& AContext) override {}

    qsizetype ObserverCount() const { return FObservers.size(); }

private:
    QList<TObject*> FObservers;
};
