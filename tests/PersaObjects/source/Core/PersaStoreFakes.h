/*
 * Stands in for a database and logs what reaches it: the store, retrieve, dispose, connection and
 * transaction overrides add a line to a list, so a test can check both the calls and their order.
 * The connector creates the broker and builds a scheme from whichever model it is handed. The
 * broker holds ids and class names, not objects or attribute values. A guard puts the stored class
 * into the global model, and has to stay alive for as long as a test needs it there.
 */
#pragma once

// A stored persistent class, a broker that keeps records in a map, and a
// connector over it that can use transactions, for the tests of the object
// stores and of the connector.

#include "PersaConnector.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaPersistence.h"
#include "Reflection.h"

#include <QMap>
#include <QStringList>

class TFakeStoredObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    using TPersaObject::TPersaObject;

    QStringList StateCalls;
    int Resets = 0;
    // Filled by a test, keyed by attribute name, to decide which attributes have a key text.
    QMap<QString, QString> KeyTexts;

    void ApplyState() override { StateCalls << QStringLiteral("apply"); }
    void RestoreState() override { StateCalls << QStringLiteral("restore"); }
    void ResetAttributes() override { ++Resets; }
    // Without an entry the result is false and text keeps its value. An entry holding an empty
    // string still counts as present.
    bool PrimaryKeyText(const TPersaAttributeMetadata& metadata, QString& text) const override
    {
        if (!KeyTexts.contains(metadata.Name()))
            return false;
        text = KeyTexts.value(metadata.Name());
        return true;
    }
};

// The function-local static is built on first use and, as the function is inline, shared by all
// sources that include this header. Class infos are compared by address, so there must be just
// one.
inline const TClassInfo& TFakeStoredObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFakeStoredObject>("TFakeStoredObject").Parent<TPersaObject>().Factory());
    return info;
}

class TFakeBroker : public TPersaBroker
{
public:
    using TPersaBroker::TPersaBroker;

    QMap<QString, QString> Records;  // Id -> class name
    QStringList Calls;
    bool FailWithPlatformError = false;

protected:
    bool InternalStoreObject(TPersaObject* object, TPersaConflictAction) override
    {
        Calls << QStringLiteral("store ") + object->Id();
        // Thrown after the call is logged but before Records changes, so a failed store leaves the
        // records as they were.
        if (FailWithPlatformError)
            throw EConvertError(QStringLiteral("disk full"));
        // An object stored under one id and then given another would otherwise appear twice: going
        // from A to B removes A before B is inserted.
        if (!object->PersistentId().isEmpty() && object->PersistentId() != object->Id())
            Records.remove(object->PersistentId());
        Records.insert(object->Id(), object->ClassName());
        return true;
    }
    bool InternalRetrieveObject(TPersaObject*, const QString& objectId, TPersaConflictAction,
                                TPersaAbstractObjectData*) override
    {
        Calls << QStringLiteral("retrieve ") + objectId;
        // Answers only whether the id is known; nothing is loaded into the object.
        return Records.contains(objectId);
    }
    bool InternalDisposeObject(TPersaObject* object, TPersaConflictAction) override
    {
        // Uses the id of the stored record, which may differ from an Id changed since. The result
        // is false when no such record exists.
        Calls << QStringLiteral("dispose ") + object->PersistentId();
        return Records.remove(object->PersistentId()) > 0;
    }
};

class TFakeConnector : public TPersaConnector
{
public:
    using TPersaConnector::TPersaConnector;

    QStringList DatabaseCalls;
    // The unchecked cast holds because CreateBroker below makes a TFakeBroker; a subclass that
    // creates another kind of broker must not use this accessor.
    TFakeBroker* FakeBroker() { return static_cast<TFakeBroker*>(Broker()); }

protected:
    TPersaBroker* CreateBroker() override { return new TFakeBroker(this); }
    void InternalConnect() override { DatabaseCalls << QStringLiteral("connect"); }
    void InternalDisconnect() override { DatabaseCalls << QStringLiteral("disconnect"); }
    TPersaScheme* InternalCreateScheme(TPersaModel* model) override
    {
        auto* scheme = new TPersaScheme;
        scheme->SetCatalog(new TPersaModelCatalog(scheme, model));
        return scheme;
    }
    void InternalStartTransaction() override { DatabaseCalls << QStringLiteral("start"); }
    void InternalCommitTransaction() override { DatabaseCalls << QStringLiteral("commit"); }
    void InternalRollbackTransaction() override { DatabaseCalls << QStringLiteral("rollback"); }
};

// Puts TFakeStoredObject into the global model as a stored class for the
// lifetime of the guard.
class TFakeStoredClassGuard
{
public:
    // Nothing checks for an existing entry, so two guards alive together would list the class
    // twice.
    TFakeStoredClassGuard()
    {
        FMetadata = PersaModel()->ClassMetadatas()->Add();
        FMetadata->SetName(QStringLiteral("TFakeStoredObject"));
        FMetadata->SetPersistence(TPersaPersistence::peStored);
    }
    ~TFakeStoredClassGuard() { delete FMetadata; }
    // A copy would hold the same pointer, and both destructors would delete it.
    TFakeStoredClassGuard(const TFakeStoredClassGuard&) = delete;
    TFakeStoredClassGuard& operator=(const TFakeStoredClassGuard&) = delete;

    TPersaClassMetadata* Metadata() const { return FMetadata; }

private:
    TPersaClassMetadata* FMetadata;
};
