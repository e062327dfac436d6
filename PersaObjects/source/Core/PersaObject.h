#pragma once

// The persistent object, as far as its attributes, the object stores, the
// connector and the query rely on it: change tracking and the notification of
// attribute changes, its identity (Id and PersistentId), the state that the
// store keeps in step with the broker, the transaction state hooks and its
// connector. The rest of the persistent object (Store/Retrieve/Dispose
// frames, reference counting, events and notifications) completes this class.

#include "PersaStreamable.h"
#include "PersaTypes.h"

#include <QString>
#include <functional>

class TComponent;
class TPersaAttribute;
class TPersaAttributeMetadata;
class TPersaClassMetadata;
class TPersaConnector;

// A typed access that an attribute kind refuses, or a query result that cannot be had.
TAVORIN_DECLARE_EXCEPTION(EPersaAccessError, EPersaError);
// For stores that detect an update conflict.
TAVORIN_DECLARE_EXCEPTION(EPersaConflict, EPersaError);
// A database build step that the store cannot run.
TAVORIN_DECLARE_EXCEPTION(EPersaDBBuildError, EPersaError);

class TPersaObject : public TPersaAbstractObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObject(TComponent* connector = nullptr);
    // Leaves every cache and transaction list of its connector.
    ~TPersaObject() override;

    // The connector, when the object's connector component is one.
    TPersaConnector* Connector() const;
    bool IsAbandoned() const { return TPersaAbstractObject::Connector() == nullptr; }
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

    // Nested: changes stay disabled until every DisableChanges is matched.
    void DisableChanges() { ++FChangesDisabledCount; }
    void EnableChanges();
    bool ChangesDisabled() const { return FChangesDisabledCount > 0; }
    int ObjectChangeCount() const { return FChangeCount; }

    // Called by an attribute after its value changed: nothing while changes
    // are disabled; else the AttributeChanged hook, OnAttributeChanged, Changed.
    virtual void DoAttributeChanged(TPersaAttribute* attribute);
    virtual void Changed();

    std::function<void(TPersaObject* sender, TPersaAttribute* attribute)> OnAttributeChanged;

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

protected:
    virtual void AttributeChanged(TPersaAttribute* attribute);

private:
    int FChangeCount = 0;
    QString FId;
    QString FPersistentId;
    int FUpdateCount = 0;
    bool FIsChanged = false;
    bool FInUpdate = false;
    int FChangesDisabledCount = 0;
};
