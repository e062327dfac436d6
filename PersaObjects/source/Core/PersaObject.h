#pragma once

// The persistent object: identity (class name and Id), the persistent state
// that a failed operation rolls back, change tracking, reference counting,
// the owner context of parts, the attributes bound to the object's published
// "_Name" slots, and the moves between memory and storage through the
// object's connector.
//
// Life of an object. A persistent object is made by one of the class-level
// creators (Create, Clone, Retrieve, CreateInstance) with reference count 1,
// never by `new` alone: C++ runs no override from a constructor, so the
// creators run the preparation (attributes, Initialize, AfterCreate) once the
// object is complete. Whoever holds a reference gives it back with Free; the
// object is destroyed when its count reaches 0. TPersaObjectPtr holds one
// reference for a C++ caller, so that an exception cannot leak it.
//
// A concrete persistent class declares
//     explicit TFoo(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
// and registers `.Factory<TPersaConnector*>()` in its class information;
// that factory only allocates.

#include "PersaMetadata.h"
#include "PersaStreamable.h"
#include "PersaTypes.h"

#include "Guid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

class TPersaAttribute;
class TPersaConnector;
class TPersaObjectStore;
class TPersaComplex;
class TPersaContainer;
class TPersaObject;

// A typed access that an attribute refuses, or a query result that cannot be had.
TAVORIN_DECLARE_EXCEPTION(EPersaAccessError, EPersaError);
// For stores that detect an update conflict.
TAVORIN_DECLARE_EXCEPTION(EPersaConflict, EPersaError);
// A database build step that the store cannot run.
TAVORIN_DECLARE_EXCEPTION(EPersaDBBuildError, EPersaError);

// The prefix of the published slot that holds an attribute: attribute X
// lives in the slot "_X".
inline QString PersaAttributeFieldPrefix()
{
    return QStringLiteral("_");
}

// What VerifyOperation answers for an operation.
enum class TPersaOperationVerdict { ovProceed, ovSkip, ovAbort, ovFail };
TAVORIN_ENUM_NAMES(TPersaOperationVerdict, "ovProceed", "ovSkip", "ovAbort", "ovFail");

using TPersaNotifyEvent = std::function<void(TPersaObject* sender)>;
using TPersaAttributeChangeEvent = std::function<void(TPersaObject* sender, TPersaAttribute* attribute)>;
using TPersaIdChangeEvent = std::function<void(TPersaObject* sender, const QString& idValue)>;
using TPersaStoreActionEvent = std::function<void(TPersaObject* sender, bool before)>;
using TPersaContentChangeEvent = std::function<void(TPersaObject* sender, TPersaContainer* container,
                                                    TPersaContentChangeType changeType, int index,
                                                    TPersaObject* object)>;
using TPersaErrorEvent = std::function<void(TObject* sender, TPersaOperationType operationType,
                                            const std::exception& e, TPersaErrorAction& action)>;
using TPersaProgressEvent = std::function<void(TObject* sender, int count, bool& continueWalk)>;
// Called with an attribute, the container it was found in (nullptr outside
// containers) and the 1-based item index inside that container (0 for the
// container itself and outside containers).
using TPersaAttributeProc = std::function<void(TPersaAttribute* attribute, TPersaContainer* container, int index)>;

// An event of a persistent object, set, tested and called as the function
// it holds. Few objects have a handler: the handler is kept in a block of
// its own, made when one is set, and an object without one keeps only a
// pointer per event.
template <class TFunction>
class TPersaObjectEvent
{
public:
    TPersaObjectEvent() = default;
    TPersaObjectEvent(const TPersaObjectEvent&) = delete;
    TPersaObjectEvent& operator=(const TPersaObjectEvent&) = delete;

    // An empty function removes the handler.
    TPersaObjectEvent& operator=(TFunction handler)
    {
        if (!handler)
            FHandler.reset();
        else if (FHandler)
            *FHandler = std::move(handler);
        else
            FHandler = std::make_unique<TFunction>(std::move(handler));
        return *this;
    }
    TPersaObjectEvent& operator=(std::nullptr_t)
    {
        FHandler.reset();
        return *this;
    }

    explicit operator bool() const { return FHandler && *FHandler; }
    // The handler as a function (empty without one).
    TFunction Function() const { return FHandler ? *FHandler : TFunction(); }

    // std::bad_function_call without a handler, as an empty function.
    template <class... A>
    auto operator()(A&&... args) const
    {
        if (!FHandler)
            throw std::bad_function_call();
        return (*FHandler)(std::forward<A>(args)...);
    }

private:
    std::unique_ptr<TFunction> FHandler;
};

// The part of an object that a failed operation rolls back.
class TPersaObjectState : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TPersaObjectState() = default;
    ~TPersaObjectState() override;

    // Another state: its three fields; anything else goes to the inherited
    // assignment.
    void Assign(const TPersistent* source) override;

    bool IsChanged = false;
    QString PersistentId;
    int UpdateCount = 0;
};

// A large dictionary holds tens of thousands of objects (each field is one),
// made and freed together: they come from the small-block pool.
class TPersaObject : public TPersaAbstractObject
{
    TAVORIN_CLASS_INFO
    TAVORIN_SMALL_BLOCK_POOLED

public:
    // Only allocates: see the top of this file.
    explicit TPersaObject(TPersaConnector* connector = nullptr);
    // Frees the attributes the object owns, its reference list and its
    // states. Reached through Free only.
    ~TPersaObject() override;
    TPersaObject(const TPersaObject&) = delete;
    TPersaObject& operator=(const TPersaObject&) = delete;

    // ---- Class-level creators ---------------------------------------------------

    // A new object of `objectClass` bound to `connector` (the default
    // connector when nullptr; EPersaError "Connettore non assegnato" when both
    // are missing), prepared, with reference count 1.
    static TPersaObject* Create(const TClassInfo& objectClass, TPersaConnector* connector = nullptr);
    template <class T>
    static T* Create(TPersaConnector* connector = nullptr)
    {
        return static_cast<T*>(Create(T::ClassInfo(), connector));
    }
    // The streamable one-argument constructor: `arg` must be nullptr or a
    // connector, else EPersaError "Argomento non valido per la classe ...".
    static TPersaObject* CreateInstance(const TClassInfo& objectClass, TObject* arg);
    // Create, then (when `source` is given) Assign and, unless `source` is
    // owned, its Id.
    static TPersaObject* Clone(const TClassInfo& objectClass, const TPersaObject* source,
                               TPersaConnector* connector = nullptr);
    // A clone of this object of its own class, in its own connector when
    // `connector` is nullptr.
    TPersaObject* Clone(TPersaConnector* connector = nullptr) const;
    // The object of `objectClass` with that Id, or nullptr; the caller owns
    // the reference it gets (a cached instance gets one more).
    static TPersaObject* Retrieve(const TClassInfo& objectClass, const QString& objectId, bool createIfMissing = false,
                                  bool refresh = false, TPersaConnector* connector = nullptr,
                                  TPersaAbstractObjectData* objectData = nullptr);
    template <class T>
    static T* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                       TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr)
    {
        return static_cast<T*>(Retrieve(T::ClassInfo(), objectId, createIfMissing, refresh, connector, objectData));
    }
    // Refreshes every cached object of `objectClass` in key order.
    static void RefreshAll(const TClassInfo& objectClass, TPersaConnector* connector = nullptr,
                           const TPersaProgressEvent& progress = {});

    // The class metadata named like the class in the global model; an empty
    // one is added to the model when it has none.
    static TPersaClassMetadata* Metadata(const TClassInfo& objectClass);
    TPersaClassMetadata* Metadata() const { return Metadata(ClassType()); }
    // The virtual class method "ReformatID": the Id as the store and the
    // broker are to see it; unchanged in the base class.
    static QString ReformatID(const TClassInfo& objectClass, const QString& id);

    // ---- Identity -----------------------------------------------------------------

    QString Id() const { return GetId(); }
    void SetId(const QString& value) { DoSetId(value); }
    QString Caption() const { return GetCaption(); }
    QString ClassId() const { return ClassName(); }
    const QString& PersistentId() const;
    bool IsPersistent() const { return !PersistentId().isEmpty(); }
    bool IsIdChanged() const { return Id() != PersistentId(); }
    int UpdateCount() const;
    bool IsChanged() const;
    void SetIsChanged(bool value);
    bool IsOwned() const { return FOwner != nullptr; }
    TPersaConnector* Connector() const;
    bool IsAbandoned() const { return Connector() == nullptr; }
    // The connector's stores drop the object: it keeps living without one.
    void Abandon() { SetConnector(nullptr); }
    bool IsDefault();
    bool InUpdate() const { return FInUpdate; }
    void SetInUpdate(bool value) { FInUpdate = value; }
    TPersaObject* Owner() const { return FOwner; }
    TPersaComplex* OwnerAttribute() const { return FOwnerAttribute; }
    int RefCount() const { return FRefCount; }
    // "%s.%s" of class name and Id.
    QString GetNamePath() const override;
    TPersistent* GetOwner() const override;

    bool EqualsSignature(const QString& objectClassName, const QString& objectId) const;
    bool EqualsPersistentSignature(const QString& objectClassName, const QString& objectPersistentId) const;
    bool IsOperationAllowed(TPersaOperationType operationType);
    // Calls the published method `methodName` (taking a parameter list and
    // answering a text); an unknown method answers
    // "Metodo '%s' non trovato per la classe %s".
    QString Invoke(const QString& methodName, const QStringList& params);

    // ---- Attributes -----------------------------------------------------------------

    // The attribute in the slot "_Name"; nullptr when there is no slot or it
    // is empty.
    TPersaAttribute* FindAttribute(const QString& name) const;
    // EPersaError "Attributo '%s' non trovato per la classe %s " when missing.
    TPersaAttribute* AttributeByName(const QString& name) const;
    TPersaContainer* FindContainer(const QString& name = QString());
    TPersaContainer* ContainerByName(const QString& name = QString());
    bool HasDefaultContainer();
    virtual void ResetAttributes();
    // The Id text of a primary-key attribute that the object has and owns:
    // date-times as "yyyymmddhhnnsszzz", dates "yyyymmdd", times
    // "hhnnsszzz", anything else its AsString. False when the object has no
    // such attribute of its own.
    virtual bool PrimaryKeyText(const TPersaAttributeMetadata& metadata, QString& text) const;
    void Unchanged();
    virtual void ForEachAttribute(const TPersaAttributeProc& proc);

    // The default container's shortcuts; EPersaError
    // "Contenitore di default non specificato per la classe %s" without one.
    int AddObject(TPersaObject* object);
    void InsertObject(int index, TPersaObject* object);
    int RemoveObject(TPersaObject* object);
    void DeleteObject(int index);
    void ClearObjects();
    int IndexOfObject(TPersaObject* object);
    TPersaObject* Objects(int index);
    void SetObjects(int index, TPersaObject* object);
    int ObjectCount();
    int ObjectChangeCount();
    const TClassInfo* ObjectClass() { return GetObjectClass(); }

    // The attributes that own a reference to this object.
    TPersaComplex* RefBy(int index) const;
    int RefByCount() const { return FRefBy ? int(FRefBy->size()) : 0; }
    void AddRefBy(TPersaComplex* attribute);
    void RemoveRefBy(TPersaComplex* attribute);

    // ---- Persistence ------------------------------------------------------------------

    void Store(TPersaConflictAction conflictAction = TPersaConflictAction::caFail);
    void Dispose(TPersaConflictAction conflictAction = TPersaConflictAction::caFail);
    void Refresh();
    virtual bool CanStore() { return true; }
    bool CanDispose();
    void AddToCache();
    void CheckId();
    void SetPersistentId(const QString& value);
    void SetUpdateCount(int value);

    virtual void SaveState();
    virtual void ApplyState();
    virtual void RestoreState();
    // Forgets the cached object store.
    virtual void SetConnector(TPersaConnector* connector);

    // ---- Reference counting ------------------------------------------------------------

    int AddRef();
    // Never below 0; never frees.
    int Release();
    // Releases one reference; destroys the object when none is left. Nothing
    // for nullptr.
    static void Free(TPersaObject* object);
    void Free() { Free(this); }

    // The reference-counted interface of the platform. The object serves
    // IUnknown only: the result is 0 with `obj` set (and one reference
    // added), else E_NOINTERFACE with `obj` nullptr.
    static constexpr int32_t E_NOINTERFACE = int32_t(0x80004002u);
    static const TGUID& IID_IUnknown();
    virtual int32_t QueryInterface(const TGUID& iid, void*& obj);
    int _AddRef() { return AddRef(); }
    // Release, then the object is destroyed when no reference is left.
    int _Release();

    // ---- Changes -----------------------------------------------------------------------

    void DisableChanges() { ++FChangesDisabledCount; }
    void EnableChanges()
    {
        if (FChangesDisabledCount > 0)
            --FChangesDisabledCount;
    }
    bool ChangesDisabled() const { return FChangesDisabledCount > 0; }
    virtual void Changed();
    // Number of changes since the last successful store.
    int ChangeCount() const { return FChangeCount; }

    // ---- Owner context (parts and containers) ------------------------------------------

    void AttachOwner(TPersaObject* owner, TPersaComplex* ownerAttribute);
    void DetachOwner() { AttachOwner(nullptr, nullptr); }
    void DisposeOwnedObject(TPersaObject* object, TPersaConflictAction conflictAction);
    void DoOwnedObjectChanged(TPersaObject* object);

    // ---- Entry points called by attributes ---------------------------------------------

    virtual void DoAttributeChanged(TPersaAttribute* attribute);
    void DoBeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                               TPersaObject* object);
    void DoAfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                              TPersaObject* object);

    // ---- Streaming ----------------------------------------------------------------------

    void Assign(const TPersistent* source) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

    virtual void GetDetailsStatementValues(QString& sequenceNoFieldName, QString& orderByClause);
    virtual QString GetSerializedIdPropertyName() { return QStringLiteral("Id"); }
    virtual QString GetSerializedIdAltPropertyName() { return QStringLiteral("Id"); }

    // ---- Events -------------------------------------------------------------------------

    TPersaObjectEvent<TPersaContentChangeEvent> OnAfterContentChange;
    TPersaObjectEvent<TPersaAttributeChangeEvent> OnAttributeChanged;
    TPersaObjectEvent<TPersaIdChangeEvent> OnIdChanged;
    TPersaObjectEvent<TPersaStoreActionEvent> OnStoreAction;
    TPersaObjectEvent<TPersaContentChangeEvent> OnBeforeContentChange;
    TPersaObjectEvent<TPersaNotifyEvent> OnChange;
    TPersaObjectEvent<TPersaErrorEvent> OnError;
    TPersaObjectEvent<TPersaNotifyEvent> OnBeforeDispose;

protected:
    // Hooks, empty in the base class unless told otherwise.
    virtual void AfterAddRef() {}
    virtual void AfterAssign() {}
    virtual void AfterContentChange(TPersaContainer*, TPersaContentChangeType, int, TPersaObject*) {}
    virtual void AfterCreate() {}
    virtual void AfterCreateAttributes() {}
    virtual void AfterDispose() {}
    virtual void AfterRefresh() {}
    virtual void AfterRetrieve() {}
    virtual void AfterStore() {}
    // The published slot "_Name", nullptr when the class has none.
    virtual const TFieldInfo* AttributeAddress(const QString& name) const;
    virtual void AttributeChanged(TPersaAttribute*) {}
    virtual void BeforeAssign() {}
    virtual void BeforeContentChange(TPersaContainer*, TPersaContentChangeType, int, TPersaObject*) {}
    virtual void BeforeCreateAttributes() {}
    virtual void BeforeDispose() {}
    virtual void BeforeRelease() {}
    virtual void BeforeRefresh() {}
    virtual void BeforeStore() {}
    // Run at destruction of an object that is not persistent.
    virtual void DestroyTransient() {}
    // Run first at destruction.
    virtual void Finalize() {}
    virtual QString GenerateId();
    virtual QString GetCaption() const { return Id(); }
    virtual QString GetId() const { return FId; }
    virtual const TClassInfo* GetObjectClass();
    virtual void HandleError(TPersaOperationType, const std::exception&, TPersaErrorAction&) {}
    // Run once at construction, with changes disabled.
    virtual void Initialize() {}
    // A part of this object changed.
    virtual void ObjectChanged(TPersaObject*) {}
    virtual void OwnerChanged(TPersaObject* /*oldOwner*/, TPersaComplex* /*oldOwnerAttribute*/) {}
    virtual void DoSetId(const QString& value);
    virtual TPersaOperationVerdict VerifyOperation(TPersaOperationType) { return TPersaOperationVerdict::ovProceed; }

    // The base of the class method ReformatID.
    static QString DefaultReformatID(const TClassInfo& objectClass, QString id);

private:
    using TOperation = void (TPersaObject::*)(TPersaConflictAction);

    void PrepareObject();
    void CreateAttributes();
    void DoAfterCreate();
    void DoAfterRetrieve();
    void DoChange();
    void DoHandleError(TPersaOperationType operationType, const std::exception& e, TPersaErrorAction& action);
    void PerformObjectOperation(TOperation operation, TPersaOperationType operationType,
                                TPersaConflictAction conflictAction);
    void DoStore(TPersaConflictAction conflictAction);
    void DoDispose(TPersaConflictAction conflictAction);
    void DoRefresh();
    void Notify(TPersaObjectNotification notification);
    TPersaContainer* FindDefaultContainer();
    TPersaContainer* DefaultContainer();
    TPersaObjectState& State() const;
    TPersaObjectState& SavedState() const;
    TPersaAbstractAttribute* FindAbstractAttribute(const QString& name) const;
    TPersaObjectStore* ObjectStore();
    void ForEachAttributeGuarded(const TPersaAttributeProc& proc, QList<const TPersaObject*>& walking);
    // Out of the cache and the transaction: the part of destruction that
    // must happen whatever the hooks did.
    void Detach();

    TPersaContainer* FDefaultContainer = nullptr;
    int FChangeCount = 0;
    int FChangesDisabledCount = 0;
    QString FId;
    bool FInUpdate = false;
    TPersaObjectStore* FObjectStore = nullptr;
    TPersaObject* FOwner = nullptr;
    TPersaComplex* FOwnerAttribute = nullptr;
    std::unique_ptr<QList<TPersaComplex*>> FRefBy;
    int FRefCount = 0;
    mutable std::unique_ptr<TPersaObjectState> FSavedState;
    int FSaveStateLevel = 0;
    mutable std::unique_ptr<TPersaObjectState> FState;
    bool FDefaultContainerSearched = false;
    // The attributes made by this object, freed with it.
    QList<TPersaAbstractAttribute*> FOwnedAttributes;
};

// Holds one reference to a persistent object and gives it back with Free.
template <class T>
class TPersaObjectPtr
{
public:
    TPersaObjectPtr() = default;
    // Takes over a reference the caller already holds.
    explicit TPersaObjectPtr(T* object) : FObject(object) {}
    // A failure of the object's finalisation cannot leave a destructor; it
    // is dropped here (call reset() to see it).
    ~TPersaObjectPtr()
    {
        try {
            reset();
        } catch (...) {
        }
    }
    TPersaObjectPtr(const TPersaObjectPtr&) = delete;
    TPersaObjectPtr& operator=(const TPersaObjectPtr&) = delete;
    TPersaObjectPtr(TPersaObjectPtr&& other) noexcept : FObject(other.release()) {}
    // Not noexcept: giving back the old object may fail (see reset).
    TPersaObjectPtr& operator=(TPersaObjectPtr&& other)
    {
        if (this != &other)
            reset(other.release());
        return *this;
    }

    T* get() const { return FObject; }
    T* operator->() const { return FObject; }
    T& operator*() const { return *FObject; }
    explicit operator bool() const { return FObject != nullptr; }
    // Hands the reference to the caller.
    T* release()
    {
        T* object = FObject;
        FObject = nullptr;
        return object;
    }
    void reset(T* object = nullptr)
    {
        T* old = FObject;
        FObject = object;
        if (old)
            TPersaObject::Free(old);
    }

private:
    T* FObject = nullptr;
};

// Registers the persistent object classes with the class registry.
void RegisterPersaObjectClasses();
