#pragma once

// An in-memory connector and broker for the tests of persistent objects:
// each stored object is kept as the bytes of its body in the binary object
// stream, under its class name and Id. Calls are logged; a test can make the
// next store or dispose fail or be refused.

#include "PersaConnector.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QStringList>

class TTestConnector;

class TTestBroker : public TPersaBroker
{
public:
    explicit TTestBroker(TPersaConnector* connector) : TPersaBroker(connector) {}

    QMap<QPair<QString, QString>, QByteArray> Records;
    QMap<QPair<QString, QString>, int> UpdateCounts;
    QStringList Log;
    int FailStores = 0;
    int FailRetrieves = 0;
    bool RefuseStore = false;
    bool FailDispose = false;
    bool RefuseDispose = false;

protected:
    bool InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
    bool InternalRetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction conflictAction,
                                TPersaAbstractObjectData* objectData) override;
    bool InternalDisposeObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
};

class TTestConnector : public TPersaConnector
{
public:
    explicit TTestConnector(TComponent* owner = nullptr) : TPersaConnector(owner) {}

    TTestBroker& TestBroker() { return *static_cast<TTestBroker*>(Broker()); }
    QStringList TransactionLog;
    bool FailCommit = false;

protected:
    TPersaBroker* CreateBroker() override { return new TTestBroker(this); }
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    TPersaScheme* InternalCreateScheme(TPersaModel*) override { return nullptr; }
    void InternalStartTransaction() override { TransactionLog << QStringLiteral("start"); }
    void InternalCommitTransaction() override;
    void InternalRollbackTransaction() override { TransactionLog << QStringLiteral("rollback"); }
};
