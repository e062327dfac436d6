/*
 * Gives a persistent object its whole life: attributes made from the class model, identity and
 * change marks, reference counting, and the store, dispose, refresh and retrieve operations.
 * Create and Retrieve both run PrepareObject, so the attributes exist before any data is loaded or
 * any listener is told. A change climbs from attribute to object to owner through
 * DoAttributeChanged, DoChange and DoOwnedObjectChanged, and stops where changes are disabled.
 * Store and Dispose run inside PerformObjectOperation, which joins or opens a transaction and
 * pairs SaveState with ApplyState or RestoreState. A reference is given back with Free, which
 * takes the object out of cache and transaction before deleting it.
 */
#include "PersaObject.h"

#include "PersaXML.h"

#include "Component.h"
#include "PersaAttribute.h"
#include "PersaCache.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaConnector.h"
#include "Exceptions.h"
#include "Format.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaUtils.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Strings.h"
#include "ThreadCache.h"

#include <QHash>

#include <unordered_map>
#include <vector>

namespace {

// Runs `body` with the object's changes disabled, enabled again in every case.
template <class F>
void withChangesDisabled(TPersaObject& object, F&& body)
{
    object.DisableChanges();
    try {
        body();
    } catch (...) {
        object.EnableChanges();
        throw;
    }
    object.EnableChanges();
}

// An Exception hands over its own QString text; any other exception only has the bytes of what(),
// which are read as UTF-8.
QString messageOf(const std::exception& e)
{
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// PrepareObject and Free let these two through unwrapped: an EPersaError already carries a message
// of its own, and EAbort has to keep its type, because PerformObjectOperation and Refresh
// recognise it by a cast.
bool isFrameworkException(const std::exception& e)
{
    return dynamic_cast<const EPersaError*>(&e) || dynamic_cast<const EAbort*>(&e);
}

// The given connector wins. Without one the program-wide fallback is asked, and it must be a
// TPersaConnector: callers use the result unchecked, so this throws rather than return nullptr.
TPersaConnector* resolveConnector(TPersaConnector* connector)
{
    if (connector)
        return connector;
    TComponent* fallback = nullptr;
    PersaResolveConnector(fallback);
    auto* resolved = dynamic_cast<TPersaConnector*>(fallback);
    if (!resolved)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    return resolved;
}

// A published slot of a class and whether it is declared to hold
// attributes: whatever such a slot holds is one, so no cast has to find out.
struct TAttributeSlot
{
    const TFieldInfo* Field = nullptr;
    bool HoldsAttributes = false;
};

// A null field is accepted, as not every attribute of the model has a slot in the class; the
// result then has no Field and must not be passed to slotAttribute.
TAttributeSlot attributeSlot(const TFieldInfo* field)
{
    return {field, field && field->FieldClass().InheritsFrom(TPersaAbstractAttribute::ClassInfo())};
}

// The attribute object in a slot, when it is one.
TPersaAbstractAttribute* slotAttribute(const TAttributeSlot& slot, const TObject& object)
{
    // An empty slot gives nullptr on both paths, since casting a null pointer yields null. The
    // unchecked cast is allowed only because the declared class of the slot was tested in
    // attributeSlot.
    TObject* held = slot.Field->GetValue(object);
    if (slot.HoldsAttributes)
        return static_cast<TPersaAbstractAttribute*>(held);
    return dynamic_cast<TPersaAbstractAttribute*>(held);
}

// How the attributes of one class are made, worked out once: for each
// attribute of the member map, in its order, the slot that holds it and the
// class it is made of. Each entry is checked against the map's attribute
// before use (the same metadata object with the same name and type), so a
// changed model only costs the entries that changed.
struct TAttributePlanEntry
{
    // Compared by address only and never followed. The address alone would not do: a metadata
    // edited in place keeps it, and a new one may be made where an old one was freed, hence the
    // name and type beside it.
    const TPersaAttributeMetadata* Metadata = nullptr;
    QString Name;
    TPersaAttributeType Type = TPersaAttributeType::atUnknown;
    TAttributeSlot Slot;
    // Made of this class when the metadata names it; nullptr while it is
    // not registered (then asked again each time).
    const TClassInfo* AttributeClass = nullptr;
    // True when AttributeClass derives from TPersaAttribute and has a factory taking owner and
    // metadata. CreateAttributes relies on it for an unchecked cast, so it is worked out again
    // whenever AttributeClass is.
    bool MakesAttributes = false;

    bool Describes(const TPersaAttributeMetadata& metadata) const
    {
        if (Metadata != &metadata || Type != metadata.AttributeType())
            return false;
        // Most often the name is still the very string the entry copied.
        const QString name = metadata.Name();
        // The address test is the cheap way to a yes; different characters at another address
        // still count as equal when the text matches. The comparison minds case, so renaming
        // "code" to "Code" makes the entry stale.
        return (name.constData() == Name.constData() && name.size() == Name.size()) || name == Name;
    }
};

// What the objects of one class keep reusing: the slots by the attribute
// names asked for, and the plan of their attributes.
struct TClassAttributes
{
    QHash<QString, const TFieldInfo*> SlotsByName;
    // Entry i belongs to item i of the class's member map.
    std::vector<TAttributePlanEntry> Plan;
    // The names asked for last, by the string itself: a reading asks for the
    // attributes of every object of a class in the same order, with names
    // that share one string per spelling, so the next name is most often the
    // one after the last found, recognised by its address. Each entry keeps
    // its string, whose characters cannot change while it is shared.
    struct TRecentName
    {
        QString Name;
        const TFieldInfo* Field = nullptr;
    };
    std::vector<TRecentName> RecentNames;
    // Where the next search in RecentNames begins. It may equal the size of the list, so it is
    // reduced by a modulo before it is used as an index.
    size_t NextRecent = 0;
};

// Per thread, as the objects a thread makes are its own; found again
// without a search while objects of one class follow each other.
TClassAttributes& attributesOfClass(const TClassInfo& cls)
{
    // Classes are told apart by the address of their TClassInfo. Adding a class may rehash the
    // table, but each TClassAttributes sits behind its own unique_ptr and does not move, so `last`
    // keeps pointing at the right one.
    thread_local TThreadCache<std::unordered_map<const TClassInfo*, std::unique_ptr<TClassAttributes>>> classes;
    thread_local const TClassInfo* lastClass = nullptr;
    thread_local TClassAttributes* last = nullptr;
    if (lastClass == &cls)
        return *last;
    std::unique_ptr<TClassAttributes>& found = (*classes)[&cls];
    if (!found)
        found = std::make_unique<TClassAttributes>();
    lastClass = &cls;
    last = found.get();
    return *last;
}

} // namespace

// ---- TPersaObjectState --------------------------------------------------------------

const TClassInfo& TPersaObjectState::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObjectState>("TPersaObjectState")
                                     .Parent<TPersistent>()
                                     .Factory());
    return info;
}

TPersaObjectState::~TPersaObjectState() = default;

// Copies the three values that a rollback has to bring back. SaveState, ApplyState and
// RestoreState move the state to and fro with this, so a field added to the state but not here
// would not survive a rollback.
void TPersaObjectState::Assign(const TPersistent* source)
{
    if (const auto* state = dynamic_cast<const TPersaObjectState*>(source)) {
        IsChanged = state->IsChanged;
        PersistentId = state->PersistentId;
        UpdateCount = state->UpdateCount;
        return;
    }
    TPersistent::Assign(source);
}

// ---- TPersaObject: construction and destruction -----------------------------------------

const TClassInfo& TPersaObject::ClassInfo()
{
    using C = TPersaObject;
    // The factory with a connector is the one Create and Retrieve call through CreateWith. The
    // class methods are found by name, so a descendant that registers its own "ReformatID" is
    // answered by it in TPersaObject::ReformatID.
    static const TClassInfo info(TClassInfoBuilder<C>("TPersaObject")
                                     .Parent<TPersaAbstractObject>()
                                     .Factory<TPersaConnector*>()
                                     .ClassMethod("CreateInstance", &C::CreateInstance)
                                     .ClassMethod("ReformatID", &C::DefaultReformatID)
                                     .ClassMethod("ConvertToText", &PersaObjectConvertToText)
                                     .Property("Id", &C::Id, &C::SetId));
    return info;
}

TPersaObject::TPersaObject(TPersaConnector* connector)
    : TPersaAbstractObject(connector)
{
}

TPersaObject::~TPersaObject()
{
    // The stores hold no reference: a dying object leaves every cache and
    // transaction list that knows it, also when it is destroyed without
    // Free. The class of a dying object is no longer its own, so the stores
    // are searched for this very instance.
    if (TPersaConnector* connector = Connector()) {
        connector->RemoveTransactedObject(this);
        if (IsPersistent()) {
            TPersaObjectStores* stores = connector->ObjectStores();
            for (int i = 0; i < stores->Count(); ++i)
                if (stores->Items(i)->Find(PersistentId()) == this)
                    stores->Items(i)->ObjectDestroyed(this);
        }
    }
    // The slots belong to the most derived class, which is gone by now: the
    // attributes this object owns were listed when they were made.
    const QList<TPersaAbstractAttribute*> owned = FOwnedAttributes;
    // Emptied before the deletions and worked from a copy, so that an attribute which reaches back
    // to this object while dying does not find a list of half-freed pointers.
    FOwnedAttributes.clear();
    qDeleteAll(owned);
}

// The new object comes back with a reference count of 1, which the caller gives back with Free.
// The connector is resolved first, so the factory never receives nullptr, and a class that makes
// something other than a TPersaObject is refused after its instance is deleted.
TPersaObject* TPersaObject::Create(const TClassInfo& objectClass, TPersaConnector* connector)
{
    connector = resolveConnector(connector);
    TObject* allocated = objectClass.CreateWith<TPersaConnector*>(connector);
    auto* object = dynamic_cast<TPersaObject*>(allocated);
    if (!object) {
        delete allocated;
        throw EPersaError(QStringLiteral("Classe %s non valida. Attesa %s"), {objectClass.Name(), QStringLiteral("TPersaObject")});
    }
    try {
        object->SetConnector(connector);
        object->PrepareObject();
        object->DoAfterCreate();
    } catch (...) {
        // PrepareObject may have set the count to 1 already. The object is deleted directly and
        // not through Free, so that Finalize does not run on something half built; Detach first
        // takes it off the transaction list and out of the cache.
        object->FRefCount = 0;
        object->Detach();
        delete object;
        throw;
    }
    return object;
}

TPersaObject* TPersaObject::CreateInstance(const TClassInfo& objectClass, TObject* arg)
{
    // A null argument is accepted and leads to the fallback connector in Create. Anything else
    // must really be a connector, which is what makes the unchecked cast below valid.
    if (arg && !dynamic_cast<TPersaConnector*>(arg))
        throw EPersaError(QStringLiteral("Argomento non valido per la classe %s. Argomento della classe atteso: %s."),
                          {objectClass.Name(), QStringLiteral("TPersaConnector")});
    return Create(objectClass, static_cast<TPersaConnector*>(arg));
}

// A null source gives a plain new object. The smart pointer holds the clone's only reference, so a
// failing Assign frees it. The Id is taken over only from a source without an owner; the
// persistent id is not set here, so the copy is not taken for the stored object.
TPersaObject* TPersaObject::Clone(const TClassInfo& objectClass, const TPersaObject* source, TPersaConnector* connector)
{
    TPersaObjectPtr<TPersaObject> clone(Create(objectClass, connector));
    if (source) {
        clone->Assign(source);
        if (!source->IsOwned())
            clone->SetId(source->Id());
    }
    return clone.release();
}

TPersaObject* TPersaObject::Clone(TPersaConnector* connector) const
{
    return Clone(ClassType(), this, connector ? connector : Connector());
}

void TPersaObject::PrepareObject()
{
    // Counted before any hook runs: a hook that takes a reference and frees it again goes from 1
    // to 2 and back to 1, instead of reaching 0 and destroying the object under construction.
    FRefCount = 1;
    BeforeCreateAttributes();
    CreateAttributes();
    AfterCreateAttributes();
    // Values given in Initialize are starting values, not edits. With changes enabled they would
    // mark a new object as changed and notify listeners before it is complete.
    DisableChanges();
    try {
        Initialize();
    } catch (const std::exception& e) {
        EnableChanges();
        if (isFrameworkException(e))
            throw;
        throw EPersaError(QStringLiteral("Inizializzazione fallita per l'oggetto della classe %s: \"%s\""),
                          {ClassName(), messageOf(e)}, &e);
    } catch (...) {
        EnableChanges();
        throw;
    }
    EnableChanges();
}

void TPersaObject::CreateAttributes()
{
    // For each attribute of the member map this either adopts the object already in the slot or
    // makes a new one and puts it there. An attribute for which the class has no slot is passed
    // over.
    TPersaAttributeMap* map = Metadata()->MemberMap();
    if (!map)
        return;
    std::vector<TAttributePlanEntry>& plan = attributesOfClass(ClassType()).Plan;
    const int count = map->Count();
    // Entries that still fit are kept. If an attribute is inserted at index 2 of a map of five,
    // entries 0 and 1 still describe theirs, while 2 to 5 fail the check below and are worked out
    // again.
    if (plan.size() != std::size_t(count))
        plan.resize(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        TPersaAttributeMetadata* metadata = map->Items(i);
        TAttributePlanEntry& entry = plan[std::size_t(i)];
        if (!entry.Describes(*metadata)) {
            entry.Metadata = metadata;
            entry.Type = metadata->AttributeType();
            entry.Name = metadata->Name();
            entry.Slot = attributeSlot(AttributeAddress(entry.Name));
            // Cleared so that a changed type is not made with the old class; the class is looked
            // up further down, and only when an attribute really has to be made.
            entry.AttributeClass = nullptr;
        }
        if (!entry.Slot.Field)
            continue;
        const TFieldInfo* field = entry.Slot.Field;
        if (TObject* held = field->GetValue(*this)) {
            auto* attribute = entry.Slot.HoldsAttributes ? static_cast<TPersaAbstractAttribute*>(held)
                                                         : dynamic_cast<TPersaAbstractAttribute*>(held);
            if (!attribute)
                RaiseInvalidCast(*held, TPersaAbstractAttribute::ClassInfo());
            // An attribute already in its slot keeps the metadata and owner it has; only what is
            // missing is filled in. It is not added to FOwnedAttributes, so the destructor leaves
            // it to whoever made it.
            if (!attribute->Metadata())
                attribute->SetMetadata(metadata);
            if (!attribute->GetAbstractOwner())
                attribute->SetOwner(this);
            continue;
        }
        // Decided here once per entry. The inheritance test backs the unchecked cast below, and
        // the factory test backs the call with owner and metadata.
        if (!entry.AttributeClass) {
            entry.AttributeClass = metadata->AttributeClass();
            entry.MakesAttributes = entry.AttributeClass
                && entry.AttributeClass->InheritsFrom(TPersaAttribute::ClassInfo())
                && entry.AttributeClass->CanCreateWith<TPersaAbstractObject*, TCollectionItem*>();
        }
        if (!entry.MakesAttributes) {
            // Not a class of attributes made with (owner, metadata): the
            // metadata's own making says what is wrong.
            std::unique_ptr<TPersaAbstractAttribute> attribute(metadata->CreateAttribute(this));
            if (!attribute->InheritsFrom(QStringLiteral("TPersaAttribute")))
                RaiseInvalidCast(*attribute, TPersaAttribute::ClassInfo());
            field->SetValue(*this, attribute.get());
            FOwnedAttributes.append(attribute.release());
            continue;
        }
        // A class of attributes makes attributes: its factory is `new` of it.
        std::unique_ptr<TPersaAttribute> attribute(static_cast<TPersaAttribute*>(
            entry.AttributeClass->CreateWith<TPersaAbstractObject*, TCollectionItem*>(this, metadata)));
        // The object is complete now: its own Initialize can run.
        attribute->Initialize();
        // Both steps are needed: lookups by name read the slot, while the destructor frees from
        // the list. An attribute present only in the slot would leak, because the destructor
        // cannot reach the slots any more.
        field->SetValue(*this, attribute.get());
        FOwnedAttributes.append(attribute.release());
    }
}

void TPersaObject::DoAfterCreate()
{
    // The object's own hook comes first, so that listeners see the object as the hook has left it.
    // DoAfterRetrieve keeps the same order.
    AfterCreate();
    Notify(TPersaObjectNotification::onCreated);
}

void TPersaObject::DoAfterRetrieve()
{
    AfterRetrieve();
    Notify(TPersaObjectNotification::onRetrieved);
}

void TPersaObject::Notify(TPersaObjectNotification notification)
{
    if (TPersaObjectNotifiers* notifiers = PersaObjectNotifiers())
        notifiers->Notify(this, notification);
}

// ---- Class level ---------------------------------------------------------------------------

TPersaClassMetadata* TPersaObject::Metadata(const TClassInfo& objectClass)
{
    // Does not answer nullptr: a class the model does not know is added under its own name. Such
    // an entry starts as peEmbedded, so IsStored is false for it, which decides how DoStore treats
    // an object that no store accepted.
    TPersaClassMetadatas* metadatas = PersaModel()->ClassMetadatas();
    if (TPersaClassMetadata* found = metadatas->Find(objectClass.Name()))
        return found;
    TPersaClassMetadata* added = metadatas->Add();
    try {
        added->SetName(objectClass.Name());
    } catch (...) {
        // Without a name the new entry could not be found again, and each further call would add
        // another one.
        delete added;
        throw;
    }
    return added;
}

QString TPersaObject::ReformatID(const TClassInfo& objectClass, const QString& id)
{
    // The class's registered method is used when its signature is exactly a QString from a
    // QString; with no such method the id passes through unchanged.
    const TMethodInfo* method = objectClass.FindClassMethod(QStringLiteral("ReformatID"));
    if (method && method->HasSignature<QString, QString>())
        return method->InvokeClass<QString, QString>(objectClass, id);
    return id;
}

QString TPersaObject::DefaultReformatID(const TClassInfo&, QString id)
{
    return id;
}

// ---- Identity --------------------------------------------------------------------------------

TPersaObjectState& TPersaObject::State() const
{
    // Made on first need, also from const readers such as IsChanged or PersistentId, so asking a
    // fresh object answers with the default values.
    if (!FState)
        FState = std::make_unique<TPersaObjectState>();
    return *FState;
}

TPersaObjectState& TPersaObject::SavedState() const
{
    if (!FSavedState)
        FSavedState = std::make_unique<TPersaObjectState>();
    return *FSavedState;
}

const QString& TPersaObject::PersistentId() const
{
    // The reference points into the state record and shows the new value once SetPersistentId or
    // RestoreState writes to it. Copy it when the old value has to outlive such a call.
    return State().PersistentId;
}

int TPersaObject::UpdateCount() const
{
    return State().UpdateCount;
}

bool TPersaObject::IsChanged() const
{
    return State().IsChanged;
}

void TPersaObject::SetIsChanged(bool value)
{
    // Marking as changed goes the way of any other change, so it has no effect while changes are
    // disabled. Clearing the mark clears those of all mapped attributes too and tells no listener.
    if (value == IsChanged())
        return;
    if (value)
        Changed();
    else
        Unchanged();
}

void TPersaObject::DoSetId(const QString& value)
{
    // Setting the same Id again is no change. OnIdChanged is called even while changes are
    // disabled; what is held back then is the changed mark and its notices.
    if (value == FId)
        return;
    FId = value;
    if (OnIdChanged)
        OnIdChanged(this, FId);
    Changed();
}

QString TPersaObject::GetNamePath() const
{
    return Format(QStringLiteral("%s.%s"), {ClassName(), Id()});
}

TPersistent* TPersaObject::GetOwner() const
{
    return FOwner;
}

bool TPersaObject::EqualsSignature(const QString& objectClassName, const QString& objectId) const
{
    return ClassName() == objectClassName && Id() == objectId;
}

bool TPersaObject::EqualsPersistentSignature(const QString& objectClassName, const QString& objectPersistentId) const
{
    // Compares the id the object is stored under, not the current one. An object stored as "A1"
    // whose Id was then set to "B2" still answers to "A1" here, and to "B2" in EqualsSignature.
    return IsPersistent() && ClassName() == objectClassName && PersistentId() == objectPersistentId;
}

bool TPersaObject::IsOperationAllowed(TPersaOperationType operationType)
{
    // Only a plain go-ahead counts as allowed: a verdict of ovSkip, which makes the operation end
    // quietly, answers false as well.
    return VerifyOperation(operationType) == TPersaOperationVerdict::ovProceed;
}

QString TPersaObject::Invoke(const QString& methodName, const QStringList& params)
{
    const TMethodInfo* method = ClassType().FindMethod(methodName);
    // Only instance methods that take a QStringList and return a QString can be called this way.
    // Any other name gives the error text as the result and throws nothing.
    if (!method || method->IsClassMethod() || !method->HasSignature<QString, const QStringList&>())
        return Format(QStringLiteral("Metodo '%s' non trovato per la classe %s"), {methodName, ClassName()});
    return method->Invoke<QString, const QStringList&>(*this, params);
}

QString TPersaObject::GenerateId()
{
    if (IsAbandoned())
        return PersaNewGuidId();
    return Connector()->GenerateId(this);
}

void TPersaObject::CheckId()
{
    auto valid = [this] { return !Trim(FId).isEmpty(); };
    if (valid())
        return;
    // Only a truly empty Id is generated. An Id of blanks such as "  " is left alone and fails the
    // check below. FId is written directly, so generating an Id neither calls OnIdChanged nor
    // marks the object changed.
    if (FId.isEmpty())
        FId = GenerateId();
    if (!valid())
        throw EPersaError(QStringLiteral("Id non valido ('%s') per l'oggetto della classe %s"), {FId, ClassName()});
}

void TPersaObject::SetPersistentId(const QString& value)
{
    State().PersistentId = value;
    // The Id follows the persistent id without counting as an edit. An empty value only takes away
    // the persistent id: the object keeps its Id and can be stored again under it.
    if (!value.isEmpty())
        withChangesDisabled(*this, [&] { SetId(State().PersistentId); });
}

void TPersaObject::SetUpdateCount(int value)
{
    State().UpdateCount = value;
}

void TPersaObject::SetConnector(TPersaConnector* connector)
{
    TPersaAbstractObject::SetConnector(connector);
    // The store belongs to the previous connector. Cleared here, it is asked for again from the
    // new connector by the next ObjectStore call.
    FObjectStore = nullptr;
}

// ---- Reference counting ---------------------------------------------------------------------

int TPersaObject::AddRef()
{
    // The hook runs after the count has gone up, and BeforeRelease before it goes down, so both
    // hooks run while the reference they speak of is counted.
    ++FRefCount;
    AfterAddRef();
    return FRefCount;
}

int TPersaObject::Release()
{
    // Only counts: at 0 it stays at 0 without calling the hook, and it never deletes. Destroying
    // the object at 0 is the part of Free.
    if (FRefCount > 0) {
        BeforeRelease();
        --FRefCount;
    }
    return FRefCount;
}

const TGUID& TPersaObject::IID_IUnknown()
{
    static const TGUID iid = StringToGUID(QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
    return iid;
}

int32_t TPersaObject::QueryInterface(const TGUID& iid, void*& obj)
{
    // A successful answer carries a reference of its own, as COM requires, which the caller gives
    // back through _Release. IUnknown is the only interface answered here; for others the pointer
    // is cleared.
    if (iid == IID_IUnknown()) {
        obj = this;
        _AddRef();
        return 0;
    }
    obj = nullptr;
    return E_NOINTERFACE;
}

int TPersaObject::_Release()
{
    // Worked out beforehand, as the object may no longer exist after Free. With a count of 3 the
    // answer is 2 and the object lives on; with 1 the answer is 0 and it has been deleted.
    const int left = FRefCount > 0 ? FRefCount - 1 : 0;
    Free(this);
    return left;
}

void TPersaObject::Free(TPersaObject* object)
{
    if (!object)
        return;
    // The object goes when no reference is left after this one. One whose count was 0 from the
    // start is destroyed as well, since Release answers 0 for it.
    if (object->Release() > 0)
        return;
    // The hooks may fail; the object leaves the cache and the transaction
    // and its memory is released all the same, then the failure goes on.
    std::exception_ptr failure;
    try {
        object->Finalize();
        // Only an object that is not persistent gets this second hook, and only if Finalize did
        // not fail before it.
        if (!object->IsPersistent())
            object->DestroyTransient();
    } catch (const std::exception& e) {
        if (isFrameworkException(e))
            failure = std::current_exception();
        else {
            // Thrown and caught on the spot, just to turn the wrapped error into an exception_ptr.
            // Class name and Id go into the text now, because the object is deleted before the
            // failure goes on.
            try {
                throw EPersaError(QStringLiteral("Finalizzazione fallita per l'oggetto %s('%s'): \"%s\""),
                                  {object->ClassName(), object->Id(), messageOf(e)}, &e);
            } catch (...) {
                failure = std::current_exception();
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    object->Detach();
    delete object;
    if (failure)
        std::rethrow_exception(failure);
}

void TPersaObject::Detach()
{
    TPersaConnector* connector = Connector();
    if (!connector)
        return;
    // Also outside a transaction: nothing may keep the object once it is gone.
    connector->RemoveTransactedObject(this);
    if (IsPersistent()) {
        // Here the object is still whole, so its own class leads straight to its store; the
        // destructor has to search all stores instead.
        TPersaObjectStore* store = ObjectStore();
        // Only this instance's own entry: never another one under the same key.
        if (store && store->Find(PersistentId()) == this)
            store->ObjectDestroyed(this);
    }
}

// ---- Changes ---------------------------------------------------------------------------------

void TPersaObject::Changed()
{
    DoChange();
}

void TPersaObject::DoChange()
{
    if (ChangesDisabled())
        return;
    State().IsChanged = true;
    ++FChangeCount;
    // The owner is told before this object's own listeners. As the owner passes the change on in
    // the same way, the whole chain above is marked by the time OnChange runs, unless an owner
    // with changes disabled cuts it.
    if (FOwner)
        FOwner->DoOwnedObjectChanged(this);
    if (OnChange)
        OnChange(this);
    Notify(TPersaObjectNotification::onChanged);
}

void TPersaObject::DoOwnedObjectChanged(TPersaObject* object)
{
    if (ChangesDisabled())
        return;
    // The owner is marked changed by its part, which passes the change further up, and only then
    // does the hook learn which part it was.
    Changed();
    ObjectChanged(object);
}

void TPersaObject::AttachOwner(TPersaObject* owner, TPersaComplex* ownerAttribute)
{
    if (owner == FOwner && ownerAttribute == FOwnerAttribute)
        return;
    TPersaObject* oldOwner = FOwner;
    TPersaComplex* oldOwnerAttribute = FOwnerAttribute;
    // The new pair is in place before the hook runs, so OwnerChanged can compare the current owner
    // with the old one it is given. Nulls detach the object, and the reference count is not
    // touched in either case.
    FOwner = owner;
    FOwnerAttribute = ownerAttribute;
    OwnerChanged(oldOwner, oldOwnerAttribute);
}

void TPersaObject::DoBeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                         TPersaObject* object)
{
    if (ChangesDisabled())
        return;
    BeforeContentChange(container, changeType, index, object);
    if (OnBeforeContentChange)
        OnBeforeContentChange(this, container, changeType, index, object);
}

void TPersaObject::DoAfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                        TPersaObject* object)
{
    if (ChangesDisabled())
        return;
    AfterContentChange(container, changeType, index, object);
    if (OnAfterContentChange)
        OnAfterContentChange(this, container, changeType, index, object);
}

void TPersaObject::DoAttributeChanged(TPersaAttribute* attribute)
{
    if (ChangesDisabled())
        return;
    AttributeChanged(attribute);
    if (OnAttributeChanged)
        OnAttributeChanged(this, attribute);
    const TPersaAttributeMetadata* metadata = attribute ? attribute->Metadata() : nullptr;
    // A change in a container of kind skVirtual is announced but does not mark the object changed,
    // so it alone gives DoStore no reason to write. Without an attribute or its metadata the
    // change counts as an ordinary one.
    const bool virtualContainer = metadata && attribute->InheritsFrom(QStringLiteral("TPersaContainer"))
        && metadata->StorageKind() == TPersaStorageKind::skVirtual;
    if (!virtualContainer)
        Changed();
}

void TPersaObject::Unchanged()
{
    // The flag is cleared directly and silently, then each attribute of the member map.
    // AttributeByName throws for one that has no slot in this class, so a class that is to be
    // stored needs a slot for every mapped attribute.
    State().IsChanged = false;
    if (TPersaAttributeMap* map = Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i)
            AttributeByName(map->Items(i)->Name())->Unchanged();
}

void TPersaObject::ResetAttributes()
{
    if (TPersaAttributeMap* map = Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i)
            AttributeByName(map->Items(i)->Name())->Reset();
}

bool TPersaObject::IsDefault()
{
    // Having an Id is enough not to be default, whatever the attributes hold. An attribute without
    // a slot is passed over here and does not count against it.
    if (!Id().isEmpty())
        return false;
    if (TPersaAttributeMap* map = Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i) {
            TPersaAttribute* attribute = FindAttribute(map->Items(i)->Name());
            if (attribute && !attribute->IsDefault())
                return false;
        }
    return true;
}

bool TPersaObject::PrimaryKeyText(const TPersaAttributeMetadata& metadata, QString& text) const
{
    TPersaAttribute* attribute = FindAttribute(metadata.Name());
    // An attribute in the slot that belongs to another object does not count as part of this
    // object's key. On false `text` is left as it was, so the caller must look at the answer
    // first.
    if (!attribute || attribute->Owner() != this || !attribute->IsPrimaryKey())
        return false;
    switch (attribute->GetAttributeType()) {
    case TPersaAttributeType::atDateTime:
        text = PersaDateTimeToStamp(attribute->AsDateTime());
        break;
    case TPersaAttributeType::atDate:
        text = PersaDateToStamp(attribute->AsDateTime());
        break;
    case TPersaAttributeType::atTime:
        text = PersaTimeToStamp(attribute->AsDateTime());
        break;
    default:
        text = attribute->AsString();
    }
    return true;
}

TPersaAttribute* TPersaObject::FindAttribute(const QString& name) const
{
    // Answers nullptr both for a name without a slot and for a slot that holds something other
    // than a TPersaAttribute.
    return dynamic_cast<TPersaAttribute*>(FindAbstractAttribute(name));
}

TPersaAttribute* TPersaObject::AttributeByName(const QString& name) const
{
    TPersaAttribute* attribute = FindAttribute(name);
    if (!attribute)
        throw EPersaError(QStringLiteral("Attributo '%s' non trovato per la classe %s "), {name, ClassName()});
    return attribute;
}

// ---- Reference list ---------------------------------------------------------------------------

TPersaComplex* TPersaObject::RefBy(int index) const
{
    if (index < 0 || index >= RefByCount())
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
    return FRefBy->at(index);
}

void TPersaObject::AddRefBy(TPersaComplex* attribute)
{
    if (!attribute)
        return;
    if (!FRefBy)
        FRefBy = std::make_unique<QList<TPersaComplex*>>();
    // The same attribute may be listed more than once. RemoveRefBy takes out one entry per call,
    // so each AddRefBy needs its own RemoveRefBy.
    FRefBy->append(attribute);
}

void TPersaObject::RemoveRefBy(TPersaComplex* attribute)
{
    if (FRefBy)
        FRefBy->removeOne(attribute);
}

// ---- Attributes ---------------------------------------------------------------------------------

const TFieldInfo* TPersaObject::AttributeAddress(const QString& name) const
{
    // Each class's slots by the attribute names asked for, so that the slot
    // name (prefix, upper case) is worked out once per class and name, not
    // for every attribute of every object made or read. Only slots found are
    // kept, and only as many spellings as a class can reasonably be asked
    // for: a name that matches nothing costs the search each time.
    const TClassInfo& cls = ClassType();
    TClassAttributes& attributes = attributesOfClass(cls);
    // Only a string of its own counts as the same by its address (one made
    // over characters it does not own may see them change).
    const bool owned = !name.isEmpty() && name.data_ptr().isMutable();
    std::vector<TClassAttributes::TRecentName>& recent = attributes.RecentNames;
    if (owned) {
        const size_t count = recent.size();
        // The search starts after the last name found and wraps round. With 5 names and NextRecent
        // at 5, the first one tried is 5 % 5 = 0, which is just right when the next object of the
        // class is read. With an empty list the loop does not run, so there is no modulo by zero.
        for (size_t k = 0; k < count; ++k) {
            const size_t i = (attributes.NextRecent + k) % count;
            const TClassAttributes::TRecentName& entry = recent[i];
            if (entry.Name.constData() == name.constData() && entry.Name.size() == name.size()) {
                attributes.NextRecent = i + 1;
                return entry.Field;
            }
        }
    }
    QHash<QString, const TFieldInfo*>& known = attributes.SlotsByName;
    const TFieldInfo* field = nullptr;
    if (const auto it = known.constFind(name); it != known.cend()) {
        field = *it;
    } else {
        field = cls.FindField(PersaAttributeFieldPrefix() + name);
        // Past this number a slot is still found and returned, only not remembered, so the table
        // cannot grow with every odd spelling asked for.
        constexpr qsizetype maxSpellings = 4096;
        if (field && known.size() < maxSpellings)
            known.insert(name, field);
    }
    if (owned && field) {
        // Once full, the list is used as a ring: with NextRecent at 128 the place is 128 % 128 =
        // 0, so entry 0 is replaced and the next search starts at 1.
        constexpr size_t maxRecent = 128;
        if (recent.size() < maxRecent) {
            recent.push_back({name, field});
            attributes.NextRecent = recent.size();
        } else {
            const size_t i = attributes.NextRecent % maxRecent;
            recent[i] = {name, field};
            attributes.NextRecent = i + 1;
        }
    }
    return field;
}

// ---- Saved state -----------------------------------------------------------------------------------

namespace {

// Everything derived from std::exception is wrapped, an EPersaError included: a failure while the
// state is being kept means that object and cache may no longer agree.
template <class F>
void guardState(TPersaObject& object, F&& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        throw EPersaError(QStringLiteral("Errore irreversibile per l'oggetto %s('%s'): \"%s\""),
                          {object.ClassName(), object.Id(), messageOf(e)}, &e);
    }
}

} // namespace

void TPersaObject::SaveState()
{
    // Also a new object's state is saved: a store that is rolled back must
    // not leave it marked stored and cached.
    guardState(*this, [this] {
        // The snapshot is taken only at level 0, so nested operations keep the oldest state.
        // Outside a transaction the level goes from 0 to 1. Inside one it goes to 2: the
        // operation's own ApplyState brings it to 1, and the snapshot is kept for one more call
        // while the object is on the transaction list.
        if (FSaveStateLevel == 0) {
            SavedState().Assign(&State());
            if (!IsAbandoned() && Connector()->InTransaction()) {
                Connector()->AddTransactedObject(this);
                ++FSaveStateLevel;
            }
        }
        ++FSaveStateLevel;
    });
}

void TPersaObject::ApplyState()
{
    guardState(*this, [this] {
        if (FSaveStateLevel == 0)
            return;
        // At the last level the current state is taken over as the saved one, so nothing older can
        // come back. At higher levels only the count goes down, because an outer frame may still
        // need the snapshot.
        if (FSaveStateLevel == 1)
            SavedState().Assign(&State());
        --FSaveStateLevel;
    });
}

void TPersaObject::RestoreState()
{
    guardState(*this, [this] {
        if (FSaveStateLevel == 0)
            return;
        // Only the last level puts the state back. In a nested frame, going from 2 to 1, the
        // object keeps its current state until the outer frame decides.
        if (FSaveStateLevel == 1) {
            TPersaObjectStore* store = IsAbandoned() ? nullptr : ObjectStore();
            if (store && IsPersistent() && store->Find(PersistentId()) == this) {
                // Taken out while it still has the id it is cached under: after the assignment
                // that entry could not be found by the persistent id any more. It goes back under
                // the restored id only if it is persistent with the old state, which an object
                // stored for the first time is not.
                store->RemoveFromCache(this);
                State().Assign(&SavedState());
                if (IsPersistent())
                    store->AddToCache(this);
            } else {
                State().Assign(&SavedState());
                // A dispose that is rolled back left the cache already: the
                // object persistent again goes back, unless another instance
                // took its Id meanwhile.
                if (store && IsPersistent() && !store->Find(PersistentId()))
                    store->AddToCache(this);
            }
        }
        --FSaveStateLevel;
    });
}

// ---- Streaming ----------------------------------------------------------------------------------------

void TPersaObject::GetDetailsStatementValues(QString& sequenceNoFieldName, QString& orderByClause)
{
    sequenceNoFieldName = QStringLiteral("UpdateCount");
    orderByClause = QStringLiteral("UpdateCount");
}

void TPersaObject::Assign(const TPersistent* source)
{
    BeforeAssign();
    TPersaStreamable::Assign(source);
    const auto* other = dynamic_cast<const TPersaObject*>(source);
    // Attributes are copied only from the same class or a descendant. The source's map is walked,
    // and what this class does not have is passed over: from a source with Name and Rate, a class
    // that has only Name takes Name alone.
    if (other && other->InheritsFrom(ClassType())) {
        if (TPersaAttributeMap* map = Metadata(other->ClassType())->MemberMap())
            for (int i = 0; i < map->Count(); ++i) {
                const QString name = map->Items(i)->Name();
                TPersaAbstractAttribute* mine = FindAbstractAttribute(name);
                if (!mine)
                    continue;
                TPersaAbstractAttribute* theirs = other->FindAbstractAttribute(name);
                if (!theirs)
                    throw EPersaError(QStringLiteral("Attributo '%s' non trovato per la classe %s "),
                                      {name, other->ClassName()});
                mine->Assign(theirs);
            }
    }
    AfterAssign();
}

void TPersaObject::ReadObject(TPersaReader& reader)
{
    withChangesDisabled(*this, [&] {
        // Reads what WriteObject wrote, in that order: the Id, then named values up to the end of
        // the list. Changes are disabled, as loading is not editing.
        SetId(reader.ReadStr());
        while (!reader.EndOfList()) {
            const int64_t position = reader.Position();
            const QString name = reader.ReadStr();
            if (TPersaAbstractAttribute* attribute = FindAbstractAttribute(name)) {
                // The name had to be read to find the attribute, and the attribute's own
                // ReadObject begins at that name, so the reader is put back. A name unknown to the
                // class has its value skipped instead, and the stream stays readable.
                reader.SetPosition(position);
                attribute->ReadObject(reader);
            } else {
                reader.SkipValue();
            }
        }
        reader.ReadListEnd();
    });
}

void TPersaObject::WriteObject(TPersaWriter& writer)
{
    writer.WriteStr(Id());
    if (TPersaAttributeMap* map = Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i) {
            TPersaAttribute* attribute = AttributeByName(map->Items(i)->Name());
            // A default value is left out unless the attribute is mandatory. ReadObject does not
            // touch attributes that are absent, so reading into an object that already has values
            // leaves those values in place.
            if (attribute->IsMandatory() || !attribute->IsDefault())
                attribute->WriteObject(writer);
        }
    writer.WriteListEnd();
}

TPersaAbstractAttribute* TPersaObject::FindAbstractAttribute(const QString& name) const
{
    const TFieldInfo* field = AttributeAddress(name);
    return field ? slotAttribute(attributeSlot(field), *this) : nullptr;
}

// ---- Persistence -------------------------------------------------------------------------------------

void TPersaObject::DoHandleError(TPersaOperationType operationType, const std::exception& e,
                                 TPersaErrorAction& action)
{
    // A handler set on the object replaces HandleError altogether. `action` arrives as eaError, so
    // a handler that does not change it lets the failure go on to the caller.
    if (OnError)
        OnError(this, operationType, e, action);
    else
        HandleError(operationType, e, action);
}

void TPersaObject::PerformObjectOperation(TOperation operation, TPersaOperationType operationType,
                                          TPersaConflictAction conflictAction)
{
    // Each retry runs the whole frame again; a handler that keeps asking for
    // one cannot hold the program in the loop for ever.
    constexpr int maxAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        TPersaConnector* connector = Connector();
        // Only the outermost operation opens the transaction and later commits it or rolls it
        // back. One called from a hook finds it running and leaves its end to the outer one.
        const bool started = connector && !connector->InTransaction();
        try {
            if (started)
                connector->StartTransaction();
            // Comes after the start of the transaction, because SaveState puts the object on the
            // transaction list only when one is running.
            SaveState();
            (this->*operation)(conflictAction);
            if (started)
                connector->CommitTransaction();
            ApplyState();
            return;
        } catch (const std::exception& e) {
            const std::exception_ptr failure = std::current_exception();
            RestoreState();
            if (started)
                connector->RollbackTransaction();
            // A deliberate abort is not an error: the state is put back, but no handler is asked
            // and the EAbort goes on to the caller.
            if (dynamic_cast<const EAbort*>(&e))
                throw;
            TPersaErrorAction action = TPersaErrorAction::eaError;
            DoHandleError(operationType, e, action);
            // Both answers run the operation again, eaIgnore with caFail from then on. The first
            // 99 failures can be retried; at the 100th the same answer falls through to the end
            // and the failure is thrown.
            if ((action == TPersaErrorAction::eaRetry || action == TPersaErrorAction::eaIgnore)
                && attempt < maxAttempts) {
                if (action == TPersaErrorAction::eaIgnore)
                    conflictAction = TPersaConflictAction::caFail;
                continue;
            }
            // Gives up the object's changes in favour of the stored data. As with eaCancel, the
            // call returns normally, so the caller cannot tell from it that nothing was stored or
            // disposed.
            if (action == TPersaErrorAction::eaRevert) {
                Refresh();
                return;
            }
            if (action == TPersaErrorAction::eaCancel)
                return;
            std::rethrow_exception(failure);
        }
    }
}

void TPersaObject::Store(TPersaConflictAction conflictAction)
{
    PerformObjectOperation(&TPersaObject::DoStore, TPersaOperationType::otStore, conflictAction);
}

void TPersaObject::DoStore(TPersaConflictAction conflictAction)
{
    // A persistent object without changes has nothing to write. A new one goes on even when
    // unchanged, since it is not in the storage yet.
    if ((IsPersistent() && !IsChanged()) || IsAbandoned())
        return;
    const TPersaOperationVerdict verdict = VerifyOperation(TPersaOperationType::otStore);
    if (verdict == TPersaOperationVerdict::ovSkip)
        return;
    // Leaves with an EAbort, which PerformObjectOperation passes on without asking the error
    // handler; ovFail below throws an ordinary error that the handler does get.
    if (verdict == TPersaOperationVerdict::ovAbort)
        Abort();
    if (verdict == TPersaOperationVerdict::ovFail)
        throw EPersaError(QStringLiteral("Impossibile memorizzare l'oggetto %s('%s')"), {ClassName(), Id()});
    if (OnStoreAction)
        OnStoreAction(this, true);
    BeforeStore();
    // Only an object without an owner is written through the store. For a part just the hooks and
    // notices run, and its changed mark stays.
    if (!IsOwned()) {
        CheckId();
        bool stored = false;
        withChangesDisabled(*this, [&] { stored = ObjectStore()->StoreObject(this, conflictAction); });
        // What the broker refused to store stays changed and is not
        // announced. A class that no store keeps wrote nothing: taken for
        // stored, its changes would be lost without a word.
        if (!stored && Metadata()->IsStored())
            return;
        if (!stored)
            throw EPersaError(QStringLiteral("L'oggetto %s('%s') non è memorizzato: la classe non è tenuta da "
                                             "nessun archivio"),
                              {ClassName(), Id()});
        // Cleared only after a store that succeeded, so a failed or refused one can be repeated
        // without losing track of the changes.
        Unchanged();
        FChangeCount = 0;
    }
    if (OnStoreAction)
        OnStoreAction(this, false);
    AfterStore();
    Notify(TPersaObjectNotification::onStored);
}

void TPersaObject::Dispose(TPersaConflictAction conflictAction)
{
    // A part's owner lets the part go while it is being disposed, and the
    // owner may have held the only reference: the part stays alive until the
    // whole operation is over. The count is raised directly, without the
    // hooks, as no one takes a reference here.
    const bool keep = FRefCount > 0;
    if (keep)
        ++FRefCount;
    // With a count of 1 on entry the hold makes it 2. If the owner lets go during the operation it
    // is 1 here and Free destroys the object; if nobody did, 2 simply goes back to 1. After this
    // the object may be gone and must not be touched.
    auto drop = [this] {
        if (FRefCount > 1)
            --FRefCount;
        else
            Free(this);
    };
    try {
        PerformObjectOperation(&TPersaObject::DoDispose, TPersaOperationType::otDispose, conflictAction);
    } catch (...) {
        if (keep) {
            // A second failure while letting go is dropped, so that the caller gets the one that
            // stopped the dispose.
            try {
                drop();
            } catch (...) {
            }
        }
        throw;
    }
    if (keep)
        drop();
}

void TPersaObject::DoDispose(TPersaConflictAction conflictAction)
{
    if (!IsPersistent() || IsAbandoned())
        return;
    const TPersaOperationVerdict verdict = VerifyOperation(TPersaOperationType::otDispose);
    if (verdict == TPersaOperationVerdict::ovSkip)
        return;
    if (verdict == TPersaOperationVerdict::ovAbort)
        Abort();
    if (verdict == TPersaOperationVerdict::ovFail)
        throw EPersaError(QStringLiteral("Impossibile cancellare l'oggetto %s('%s')"), {ClassName(), Id()});
    BeforeDispose();
    if (OnBeforeDispose)
        OnBeforeDispose(this);
    // A part is disposed through its owner: DisposeOwnedObject detaches it and stores the owner
    // without it, with the same conflict action.
    if (IsOwned()) {
        FOwner->DisposeOwnedObject(this, conflictAction);
    } else {
        bool disposed = false;
        withChangesDisabled(*this, [&] { disposed = ObjectStore()->DisposeObject(this, conflictAction); });
        // A refused dispose leaves the object stored: nothing to announce.
        if (!disposed && Metadata()->IsStored())
            return;
    }
    AfterDispose();
    Notify(TPersaObjectNotification::onDisposed);
}

bool TPersaObject::CanDispose()
{
    // The question climbs to the topmost owner, whose CanStore decides for all its parts, since
    // disposing of a part means storing the owner.
    return FOwner ? FOwner->CanDispose() : CanStore();
}

void TPersaObject::Refresh()
{
    // A part is not read on its own: the topmost owner is refreshed with everything it holds, and
    // the retries below take place there.
    if (FOwner) {
        FOwner->Refresh();
        return;
    }
    constexpr int maxAttempts = 100;
    for (int attempt = 1;; ++attempt) {
        try {
            SaveState();
            DoRefresh();
            ApplyState();
            return;
        } catch (const std::exception& e) {
            const std::exception_ptr failure = std::current_exception();
            RestoreState();
            if (dynamic_cast<const EAbort*>(&e))
                throw;
            TPersaErrorAction action = TPersaErrorAction::eaError;
            DoHandleError(TPersaOperationType::otRefresh, e, action);
            // Here eaRevert means the same as eaRetry, because reverting is itself a refresh. As
            // in PerformObjectOperation, the hundredth failure is no longer retried.
            if ((action == TPersaErrorAction::eaRetry || action == TPersaErrorAction::eaRevert)
                && attempt < maxAttempts)
                continue;
            // Both end quietly: the caller gets a normal return, after RestoreState has run for
            // the failed attempt.
            if (action == TPersaErrorAction::eaIgnore || action == TPersaErrorAction::eaCancel)
                return;
            std::rethrow_exception(failure);
        }
    }
}

void TPersaObject::DoRefresh()
{
    if (!IsPersistent() || IsAbandoned())
        return;
    const TPersaOperationVerdict verdict = VerifyOperation(TPersaOperationType::otRefresh);
    if (verdict == TPersaOperationVerdict::ovSkip)
        return;
    if (verdict == TPersaOperationVerdict::ovAbort)
        Abort();
    if (verdict == TPersaOperationVerdict::ovFail)
        throw EPersaError(QStringLiteral("Impossibile recuperare i dati per l'oggetto %s('%s')"), {ClassName(), Id()});
    BeforeRefresh();
    withChangesDisabled(*this, [&] { ObjectStore()->RefreshObject(this); });
    // Reading back ends all pending edits: without this an object changed before the refresh would
    // still count as changed although it now holds the stored values.
    Unchanged();
    AfterRefresh();
    Notify(TPersaObjectNotification::onRefreshed);
}

void TPersaObject::AddToCache()
{
    // The persistent id comes first, as the stores find their objects by it. This also makes an
    // object with an Id count as stored, without writing anything.
    SetPersistentId(Id());
    if (TPersaObjectStore* store = ObjectStore())
        store->AddToCache(this);
}

void TPersaObject::DisposeOwnedObject(TPersaObject* object, TPersaConflictAction conflictAction)
{
    // Only a part that really belongs to this object, and hangs on one of its attributes, is let
    // go; for any other object the call does nothing.
    if (!object || object->Owner() != this || !object->OwnerAttribute())
        return;
    // The part disappears from the storage by storing the owner without it. An owner that was
    // never stored only lets it go in memory.
    if (object->OwnerAttribute()->DetachObject(object) && IsPersistent())
        Store(conflictAction);
}

TPersaObject* TPersaObject::Retrieve(const TClassInfo& objectClass, const QString& objectId, bool createIfMissing,
                                     bool refresh, TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    connector = resolveConnector(connector);
    TPersaObjectStore* store = connector->EnsureObjectStore(&objectClass);
    if (TPersaObject* cached = store->Find(objectId)) {
        // The caller gets the very instance others already use, with a reference of its own to
        // give back with Free. `createIfMissing` and `objectData` play no part for a cached
        // object.
        cached->AddRef();
        if (refresh) {
            try {
                cached->Refresh();
            } catch (...) {
                // The caller gets no object when the refresh fails, so the reference taken for it
                // is given back here.
                Free(cached);
                throw;
            }
        }
        return cached;
    }
    // Made by hand and not with Create, which would announce the object as created before it is
    // known whether it is found in the storage.
    TObject* allocated = objectClass.CreateWith<TPersaConnector*>(connector);
    auto* object = dynamic_cast<TPersaObject*>(allocated);
    if (!object) {
        delete allocated;
        throw EPersaError(QStringLiteral("Classe %s non valida. Attesa %s"),
                          {objectClass.Name(), QStringLiteral("TPersaObject")});
    }
    TPersaObjectPtr<TPersaObject> holder;
    try {
        object->SetConnector(connector);
        object->PrepareObject();
    } catch (...) {
        object->FRefCount = 0;
        object->Detach();
        delete object;
        throw;
    }
    // From here on the holder owns the only reference, so each exception and each return of
    // nullptr frees the object.
    holder.reset(object);
    const bool found = object->ObjectStore()->RetrieveObject(objectId, object, objectData);
    // Asked after the reading, so that VerifyOperation can judge the object by the data it was
    // loaded with.
    const TPersaOperationVerdict verdict = object->VerifyOperation(TPersaOperationType::otRetrieve);
    if (verdict == TPersaOperationVerdict::ovAbort)
        Abort();
    if (verdict == TPersaOperationVerdict::ovFail)
        throw EPersaError(QStringLiteral("Impossibile recuperare l'oggetto %s('%s')"), {objectClass.Name(), objectId});
    if (found && verdict == TPersaOperationVerdict::ovProceed) {
        object->DoAfterRetrieve();
        return holder.release();
    }
    // ovSkip wins over `createIfMissing`: the caller gets nullptr even when a new object could
    // have been made.
    if (!createIfMissing || verdict == TPersaOperationVerdict::ovSkip)
        return nullptr;
    object->SetId(objectId);
    // A made-up object is announced as created, not as retrieved. It has the Id asked for but is
    // not in the storage until it is stored.
    object->DoAfterCreate();
    return holder.release();
}

void TPersaObject::RefreshAll(const TClassInfo& objectClass, TPersaConnector* connector,
                              const TPersaProgressEvent& progress)
{
    connector = resolveConnector(connector);
    TPersaObjectStore* store = connector->EnsureObjectStore(&objectClass);
    // Refreshing may take an object out of the cache: walk a snapshot, each
    // object held while it is refreshed, and skip the ones already gone.
    QList<TPersaObject*> snapshot;
    for (int i = 0; i < store->Count(); ++i)
        snapshot.append(store->Items(i));
    // All are held before the first refresh, because refreshing one object may let go of another
    // that comes later in the snapshot.
    for (TPersaObject* object : snapshot)
        object->AddRef();
    int k = 0;
    bool stopped = false;
    std::exception_ptr failure;
    for (TPersaObject* object : snapshot) {
        const bool cached = object->IsPersistent() && store->Find(object->PersistentId()) == object;
        // After a stop or a failure the rest is only walked past: each object was given a
        // reference and has to reach the loop that frees it.
        if (cached && !stopped && !failure) {
            try {
                object->Refresh();
                ++k;
                if (progress) {
                    bool continueWalk = true;
                    const int count = store->Count();
                    progress(store, count > 0 ? ((k + 1) * 100) / count : 100, continueWalk);
                    stopped = !continueWalk;
                }
            } catch (...) {
                failure = std::current_exception();
            }
        }
    }
    for (TPersaObject* object : snapshot) {
        // Each reference is given back even when freeing one object fails. Only the first failure
        // is kept, and one from the refreshing comes before one from the freeing.
        try {
            Free(object);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

TPersaConnector* TPersaObject::Connector() const
{
    // The base class knows only its own, more general type. The cast holds because the constructor
    // and SetConnector of this class take nothing but a TPersaConnector.
    return static_cast<TPersaConnector*>(TPersaAbstractObject::Connector());
}

TPersaObjectStore* TPersaObject::ObjectStore()
{
    // Kept after the first request until SetConnector clears it. Without a connector the answer is
    // nullptr.
    if (!FObjectStore && Connector())
        FObjectStore = Connector()->EnsureObjectStore(&ClassType());
    return FObjectStore;
}

void TPersaObject::ForEachAttribute(const TPersaAttributeProc& proc)
{
    if (!proc)
        return;
    QList<const TPersaObject*> walking;
    ForEachAttributeGuarded(proc, walking);
}

void TPersaObject::ForEachAttributeGuarded(const TPersaAttributeProc& proc, QList<const TPersaObject*>& walking)
{
    // An object already being walked higher up (a cycle of references) is
    // not entered again.
    if (walking.contains(this))
        return;
    // Holds the path from the start to this object, not everything visited: an object leaves it
    // when its walk ends. One referred to from two places is therefore walked twice, and only a
    // way back into itself is cut.
    walking.append(this);
    TPersaAttributeMetadatas* metadatas = Metadata()->AttributeMetadatas();
    for (int i = 0; i < metadatas->Count(); ++i) {
        TPersaAttribute* attribute = FindAttribute(metadatas->Items(i)->Name());
        if (!attribute)
            continue;
        if (auto* container = dynamic_cast<TPersaContainer*>(attribute)) {
            // The container reports itself with index 0, and the attributes of its items follow
            // with the item's position counted from 1. For two items `proc` sees 0, then 1 for
            // those of the first and 2 for those of the second.
            proc(container, container, 0);
            for (int j = 0; j < container->Count(); ++j) {
                TPersaObject* item = container->Items(j);
                if (!item)
                    continue;
                // The container and index from deeper levels are replaced by those of this level.
                // With containers inside containers, `proc` thus gets the outermost container and
                // the position in it.
                item->ForEachAttributeGuarded(
                    [&](TPersaAttribute* inner, TPersaContainer*, int) { proc(inner, container, j + 1); }, walking);
            }
            continue;
        }
        proc(attribute, nullptr, 0);
        // The object held by a single element is walked with the same `proc`, so its attributes
        // arrive as if they were this object's own, without container or index unless they lie in
        // one.
        if (auto* element = dynamic_cast<TPersaElement*>(attribute))
            if (TPersaObject* value = element->Value())
                value->ForEachAttributeGuarded(proc, walking);
    }
    walking.removeLast();
}

const TClassInfo* TPersaObject::GetObjectClass()
{
    return &DefaultContainer()->RequiredClass();
}

TPersaContainer* TPersaObject::FindDefaultContainer()
{
    // A flag of its own, since nullptr is a valid outcome that must be remembered too. The answer
    // is kept for the life of the object, so a default set in the model afterwards is not noticed
    // by objects that have already searched.
    if (FDefaultContainerSearched)
        return FDefaultContainer;
    FDefaultContainerSearched = true;
    if (TPersaAttributeMap* map = Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i)
            if (map->Items(i)->IsDefault()) {
                // The first attribute marked as default ends the search, even if it is no
                // container; the answer is nullptr then.
                FDefaultContainer = dynamic_cast<TPersaContainer*>(FindAttribute(map->Items(i)->Name()));
                break;
            }
    return FDefaultContainer;
}

TPersaContainer* TPersaObject::DefaultContainer()
{
    TPersaContainer* container = FindDefaultContainer();
    if (!container)
        throw EPersaError(QStringLiteral("Contenitore di default non specificato per la classe %s"), {ClassName()});
    return container;
}

bool TPersaObject::HasDefaultContainer()
{
    return FindDefaultContainer() != nullptr;
}

TPersaContainer* TPersaObject::FindContainer(const QString& name)
{
    // An empty name stands for the default container, which is why ContainerByName has an error
    // text of its own for that case.
    if (name.isEmpty())
        return FindDefaultContainer();
    TPersaAttribute* attribute = FindAttribute(name);
    return attribute ? As<TPersaContainer>(attribute) : nullptr;
}

TPersaContainer* TPersaObject::ContainerByName(const QString& name)
{
    if (TPersaContainer* container = FindContainer(name))
        return container;
    if (!name.isEmpty())
        throw EPersaError(QStringLiteral("Contenitore: '%s' non trovato per la classe %s"), {name, ClassName()});
    throw EPersaError(QStringLiteral("Contenitore di default non trovato per la classe %s"), {ClassName()});
}

int TPersaObject::AddObject(TPersaObject* object)
{
    // This and the list calls after it work on the default container and throw when the class has
    // none; HasDefaultContainer tells beforehand without throwing.
    return DefaultContainer()->Add(object);
}

void TPersaObject::InsertObject(int index, TPersaObject* object)
{
    DefaultContainer()->Insert(index, object);
}

int TPersaObject::RemoveObject(TPersaObject* object)
{
    return DefaultContainer()->Remove(object);
}

void TPersaObject::DeleteObject(int index)
{
    DefaultContainer()->Delete(index);
}

void TPersaObject::ClearObjects()
{
    DefaultContainer()->Clear();
}

int TPersaObject::IndexOfObject(TPersaObject* object)
{
    return DefaultContainer()->IndexOf(object);
}

TPersaObject* TPersaObject::Objects(int index)
{
    return DefaultContainer()->Items(index);
}

void TPersaObject::SetObjects(int index, TPersaObject* object)
{
    DefaultContainer()->SetItems(index, object);
}

int TPersaObject::ObjectCount()
{
    return DefaultContainer()->Count();
}

int TPersaObject::ObjectChangeCount()
{
    return DefaultContainer()->ChangeCount();
}

// ---- Registration --------------------------------------------------------------------------------------

void RegisterPersaObjectClasses()
{
    RegisterClass(TPersaObjectState::ClassInfo());
    RegisterClass(TPersaObject::ClassInfo());
}
