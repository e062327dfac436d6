/*
 * Each broker call logs itself first, then obeys the test's switches, and only then touches the
 * maps, so a forced failure leaves records and counts as they were. Storing writes the object to
 * bytes and raises the count of its key; retrieving reads those bytes back and hands the object
 * the same count. An exception stands for a failure, false for a refusal or a missing record.
 */
#include "PersaTestBroker.h"

#include "PersaObject.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Streams.h"

namespace {

QPair<QString, QString> keyOf(const TPersaObject* object, const QString& id)
{
    return {object->ClassName(), id};
}

} // namespace

bool TTestBroker::InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    Log << QStringLiteral("store %1 %2")
               .arg(object->Id())
               .arg(conflictAction == TPersaConflictAction::caFail ? "caFail" : "caIgnore");
    if (FailStores > 0) {
        // Counts down, so FailStores = 2 fails two calls and lets the third through, while
        // FailDispose stays on until the test clears it.
        --FailStores;
        throw EPersaError(QStringLiteral("store failed"));
    }
    if (RefuseStore)
        return false;
    TBytesStream stream;
    {
        TPersaWriter writer(stream);
        object->WriteObject(writer);
    }
    const auto key = keyOf(object, object->Id());
    // A changed Id means a new key, so the entry under the old one goes first; otherwise the
    // object would be stored twice.
    if (object->IsPersistent() && object->PersistentId() != object->Id()) {
        Records.remove(keyOf(object, object->PersistentId()));
        UpdateCounts.remove(keyOf(object, object->PersistentId()));
    }
    Records[key] = stream.Bytes();
    const int count = UpdateCounts.value(key) + 1;
    UpdateCounts[key] = count;
    SetObjectUpdateCount(object, count);
    return true;
}

bool TTestBroker::InternalRetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction,
                                         TPersaAbstractObjectData*)
{
    Log << QStringLiteral("retrieve %1").arg(objectId);
    if (FailRetrieves > 0) {
        --FailRetrieves;
        throw EPersaError(QStringLiteral("retrieve failed"));
    }
    const auto key = keyOf(object, objectId);
    if (!Records.contains(key))
        return false;
    TBytesStream stream(Records.value(key));
    {
        TPersaReader reader(stream);
        object->ReadObject(reader);
    }
    SetObjectUpdateCount(object, UpdateCounts.value(key));
    return true;
}

bool TTestBroker::InternalDisposeObject(TPersaObject* object, TPersaConflictAction)
{
    Log << QStringLiteral("dispose %1").arg(object->PersistentId());
    if (FailDispose)
        throw EPersaError(QStringLiteral("dispose failed"));
    if (RefuseDispose)
        return false;
    // The record was filed under the persistent Id, which may differ from the current Id.
    const auto key = keyOf(object, object->PersistentId());
    UpdateCounts.remove(key);
    return Records.remove(key) > 0;
}

void TTestConnector::InternalCommitTransaction()
{
    TransactionLog << QStringLiteral("commit");
    if (FailCommit)
        throw EPersaError(QStringLiteral("commit failed"));
}
