#pragma once

// The persistent object, as far as the object stores, the connector and the
// query rely on it: its identity (Id and PersistentId), the state that the
// store keeps in step with the broker, change suppression, the transaction
// state hooks and its connector. The rest of the persistent object (the
// attributes, Store/Retrieve/Dispose frames, reference counting, events and
// notifications) completes this class.

#include "PersaStreamable.h"
#include "PersaTypes.h"

#include <QString>

class TPersaAttributeMetadata;
class TPersaClassMetadata;
class TPersaConnector;

// A typed access that an attribute refuses, or a query result that cannot be had.
TAVORIN_DECLARE_EXCEPTION(EPersaAccessError, EPersaError);
// For stores that detect an update conflict.
TAVORIN_DECLARE_EXCEPTION(EPersaConflict, EPersaError);
// A database build step that the store cannot run.
TAVORIN_DECLARE_EXCEPTION(EPersaDBBuildError, EPersaError);

class TPersaObject : public TPersaAbstractObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObject(TPersaConnector* connector = nullptr);
    ~TPersaObject() override;

    TPersaConnector* Connector() const;
    bool IsAbandoned() const { return Connector() == nullptr; }
    // The connector's stores drop the object: it keeps living without one.
    void Abandon() { SetConnector(nullptr); }

    virtual QString Id() const { return FId; }
    virtual void SetId(const QString& value) { FId = value; }
    const QString& PersistentId() const { return FPersistentId; }
    bool IsPersistent() const { return !FPersistentId.isEmpty(); }
    // The persistent Id; when it is not empty the Id follows it, with
    // changes disabled.
    void SetPersistentId(const QString& value);
    int UpdateCount() const { return FUpdateCount; }
    void SetUpdateCount(int value) { FUpdateCount = value; }
    virtual bool IsChanged() const { return FIsChanged; }
    bool InUpdate() const { return FInUpdate; }
    void SetInUpdate(bool value) { FInUpdate = value; }

    void DisableChanges() { ++FChangesDisabledCount; }
    void EnableChanges();
    bool ChangesDisabled() const { return FChangesDisabledCount > 0; }

    // The class metadata of the object's class in the global model (nullptr
    // when the model has none).
    TPersaClassMetadata* Metadata() const;
    // The Id as store and broker are to see it: the class method "ReformatID"
    // of `objectClass` when it declares one, else `id` unchanged.
    static QString ReformatID(const TClassInfo& objectClass, const QString& id);

    // Hooks that the rest of the persistent object fills in.
    // The Id text of a primary-key attribute that the object has and owns:
    // date-times as "yyyymmddhhnnsszzz", dates "yyyymmdd", times
    // "hhnnsszzz", anything else its AsString. False when the object has no
    // such attribute of its own (none here).
    virtual bool PrimaryKeyText(const TPersaAttributeMetadata& metadata, QString& text) const;
    virtual void ResetAttributes();
    virtual void ApplyState();
    virtual void RestoreState();
    virtual void Store(TPersaConflictAction conflictAction = TPersaConflictAction::caFail);

private:
    QString FId;
    QString FPersistentId;
    int FUpdateCount = 0;
    bool FIsChanged = false;
    bool FInUpdate = false;
    int FChangesDisabledCount = 0;
};
