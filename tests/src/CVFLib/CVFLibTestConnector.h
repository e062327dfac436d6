/*
 * Lets persistence code run without real storage, through a connector whose broker a test can
 * inspect and fill directly. Connecting and transactions do nothing, so a rollback does not undo a
 * store or dispose.
 */
#pragma once

// An in-memory connector for the tests of the persistence extensions: a
// stored object is kept as the set of its signature; disposes are logged.

#include "PersaConnector.h"

#include <QSet>
#include <QStringList>

class TCVFTestBroker : public TPersaBroker
{
public:
    explicit TCVFTestBroker(TPersaConnector* connector) : TPersaBroker(connector) {}

    // Keys are the class name, a dot and the id, so equal ids in different classes do not clash.
    QSet<QString> Stored;
    // Entries such as "store X" and "dispose X", in call order.
    QStringList Log;

protected:
    bool InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
    bool InternalRetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction conflictAction,
                                TPersaAbstractObjectData* objectData) override;
    bool InternalDisposeObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
};

class TCVFTestConnector : public TPersaConnector
{
public:
    explicit TCVFTestConnector(TComponent* owner = nullptr) : TPersaConnector(owner) {}

    // The cast holds because CreateBroker makes no other broker type.
    TCVFTestBroker& TestBroker() { return *static_cast<TCVFTestBroker*>(Broker()); }

protected:
    TPersaBroker* CreateBroker() override { return new TCVFTestBroker(this); }
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    TPersaScheme* InternalCreateScheme(TPersaModel*) override { return nullptr; }
    void InternalStartTransaction() override {}
    void InternalCommitTransaction() override {}
    void InternalRollbackTransaction() override {}
};
