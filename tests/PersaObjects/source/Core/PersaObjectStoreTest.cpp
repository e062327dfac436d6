/*
 * Drives persistent objects through store, retrieve, refresh and dispose against a test connector
 * whose broker logs its calls and can be told to fail or refuse. The fixture registers small test
 * classes and describes their attributes in metadata before an object is created, since attribute
 * pointers are filled from it. Hooks, events and notifications can share one string list, so their
 * relative order is testable. Later tests cover references, parts, containers, streams and
 * attribute paths. Reference counts run through it all: objects live while someone holds a count,
 * and the per-class cache holds none.
 */
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaTestBroker.h"

#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaCache.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Streams.h"

#include "CodePage1252.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>

namespace {

// A stored class with one string attribute, recording hooks and events.
class TStoredObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TStoredObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    // Nothing in this class assigns the pointer; it is filled while the object is created, from
    // the metadata attribute Name. The tests dereference it right after Create, so the metadata
    // has to be in place by then.
    TPersaString* _Name = nullptr;
    // Hooks are recorded once a test points this at a list; while it is null, Say does nothing.
    QStringList* log = nullptr;
    // Answer to store, refresh and dispose checks on this very instance; retrieve takes the static
    // one instead.
    TPersaOperationVerdict verdict = TPersaOperationVerdict::ovProceed;
    bool failAfterStore = false;
    bool failFinalize = false;
    // Runs inside the AfterRefresh hook, which lets a test change the cache in the middle of
    // RefreshAll.
    std::function<void()> afterRefresh;
    // Retrieve asks a fresh instance, so its verdict is the class's.
    static TPersaOperationVerdict retrieveVerdict;

    void Say(const QString& what)
    {
        if (log)
            *log << what;
    }

protected:
    void BeforeStore() override { Say("BeforeStore"); }
    // Throws when the broker has already taken the record, which makes it the way to test that a
    // late failure undoes a store.
    void AfterStore() override
    {
        Say("AfterStore");
        if (failAfterStore)
            throw EPersaError(QStringLiteral("after store failed"));
    }
    void BeforeDispose() override { Say("BeforeDispose"); }
    void AfterDispose() override { Say("AfterDispose"); }
    void BeforeRefresh() override { Say("BeforeRefresh"); }
    void AfterRefresh() override
    {
        Say("AfterRefresh");
        if (afterRefresh)
            afterRefresh();
    }
    void AfterRetrieve() override { Say("AfterRetrieve"); }
    void BeforeAssign() override { Say("BeforeAssign"); }
    void AfterAssign() override { Say("AfterAssign"); }
    TPersaOperationVerdict VerifyOperation(TPersaOperationType type) override
    {
        return type == TPersaOperationType::otRetrieve ? retrieveVerdict : verdict;
    }
    // Throws a plain std::runtime_error on purpose: the caller of Free is expected to see an
    // EPersaError instead.
    void Finalize() override
    {
        if (failFinalize)
            throw std::runtime_error("finalize failed");
    }
};

TPersaOperationVerdict TStoredObject::retrieveVerdict = TPersaOperationVerdict::ovProceed;

// Built once, on the first call. The name given to the builder, not the C++ class name, is the one
// that metadata, references, streams and error messages use. Factory lets an instance be created
// from a connector, and Field ties the pointer _Name to the attribute Name.
const TClassInfo& TStoredObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TStoredObject>("TPersaStoredTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TStoredObject::_Name));
    return info;
}

using StoredPtr = TPersaObjectPtr<TStoredObject>;

// An embedded part class and a stored owner with a part and a reference.
class TPartObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPartObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaString* _Text = nullptr;
};

class TOwnerObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TOwnerObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaPart* _Detail = nullptr;
    TPersaReference* _Link = nullptr;
};

const TClassInfo& TPartObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPartObject>("TPersaPartTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Text", &TPartObject::_Text));
    return info;
}

const TClassInfo& TOwnerObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TOwnerObject>("TPersaOwnerTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Detail", &TOwnerObject::_Detail)
                                     .Field("_Link", &TOwnerObject::_Link));
    return info;
}

using OwnerPtr = TPersaObjectPtr<TOwnerObject>;

// Holds one container of embedded parts, which SetUp makes the default container, and one of
// references in external storage. AddObject, Objects and the like on the owner therefore work on
// _Items.
class TListObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TListObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _Items = nullptr;
    TPersaReferences* _Links = nullptr;
};

const TClassInfo& TListObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TListObject>("TPersaListTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Items", &TListObject::_Items)
                                     .Field("_Links", &TListObject::_Links));
    return info;
}

using ListPtr = TPersaObjectPtr<TListObject>;

// Parts kept in their own storage.
class TShelfObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TShelfObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _Books = nullptr;
};

const TClassInfo& TShelfObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TShelfObject>("TPersaShelfTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Books", &TShelfObject::_Books));
    return info;
}

using ShelfPtr = TPersaObjectPtr<TShelfObject>;

// Parts of its own class, a reference with a default and references kept as
// foreign keys.
class TNodeObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TNodeObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaPart* _Child = nullptr;
    TPersaParts* _Children = nullptr;
    TPersaReference* _Kind = nullptr;
    TPersaReferences* _Keys = nullptr;
};

const TClassInfo& TNodeObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TNodeObject>("TPersaNodeTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Child", &TNodeObject::_Child)
                                     .Field("_Children", &TNodeObject::_Children)
                                     .Field("_Kind", &TNodeObject::_Kind)
                                     .Field("_Keys", &TNodeObject::_Keys));
    return info;
}

using NodePtr = TPersaObjectPtr<TNodeObject>;

// Every kind of attribute at once, and a reference back to its own class.
class TAllObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TAllObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaPart* _Detail = nullptr;
    TPersaReference* _Next = nullptr;
    TPersaParts* _Items = nullptr;
    TPersaReferences* _Links = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
};

const TClassInfo& TAllObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TAllObject>("TPersaAllTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Detail", &TAllObject::_Detail)
                                     .Field("_Next", &TAllObject::_Next)
                                     .Field("_Items", &TAllObject::_Items)
                                     .Field("_Links", &TAllObject::_Links)
                                     .Field("_Data", &TAllObject::_Data)
                                     .Field("_Notes", &TAllObject::_Notes));
    return info;
}

using AllPtr = TPersaObjectPtr<TAllObject>;

// Adds an attribute unless the name is already there, so SetUp can run again on metadata that has
// kept it. An attribute found this way is left as it is: its type and object class are not
// updated.
void addAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type,
                  const QString& objectClassName = QString())
{
    if (metadata->AttributeMetadatas()->Find(name))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetObjectClassName(objectClassName);
}

// Shared set-up for the tests below. Classes are registered and described first, then the notifier
// starts to write into log, and the connector with its broker and caches lives as long as the
// fixture.
class PersaObjectStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass(TStoredObject::ClassInfo());
        TStoredObject::retrieveVerdict = TPersaOperationVerdict::ovProceed;
        // Has to come before the fixture creates its own notifier; TearDown is the counterpart.
        PersaCreateObjectNotifiers();
        TPersaClassMetadata* metadata = TPersaObject::Metadata(TStoredObject::ClassInfo());
        metadata->SetPersistence(TPersaPersistence::peStored);
        if (!metadata->AttributeMetadatas()->Find("Name")) {
            TPersaAttributeMetadata* name = metadata->AttributeMetadatas()->Add();
            name->SetName("Name");
            name->SetAttributeType(TPersaAttributeType::atString);
        }
        RegisterClass(TPartObject::ClassInfo());
        RegisterClass(TOwnerObject::ClassInfo());
        addAttribute(TPersaObject::Metadata(TPartObject::ClassInfo()), "Text", TPersaAttributeType::atString);
        TPersaClassMetadata* owner = TPersaObject::Metadata(TOwnerObject::ClassInfo());
        owner->SetPersistence(TPersaPersistence::peStored);
        addAttribute(owner, "Detail", TPersaAttributeType::atPart, "TPersaPartTestObject");
        addAttribute(owner, "Link", TPersaAttributeType::atReference, "TPersaStoredTestObject");
        RegisterClass(TListObject::ClassInfo());
        TPersaClassMetadata* list = TPersaObject::Metadata(TListObject::ClassInfo());
        list->SetPersistence(TPersaPersistence::peStored);
        addAttribute(list, "Items", TPersaAttributeType::atParts, "TPersaPartTestObject");
        addAttribute(list, "Links", TPersaAttributeType::atReferences, "TPersaStoredTestObject");
        // Makes Items the container used when a call on the owner names none.
        list->AttributeMetadatas()->Find("Items")->SetIsDefault(true);
        // The storage kind decides how a container behaves: external references are kept by class
        // and Id, while embedded parts refuse AddReference.
        list->AttributeMetadatas()->Find("Links")->SetStorageKind(TPersaStorageKind::skExternal);
        RegisterClass(TAllObject::ClassInfo());
        TPersaClassMetadata* all = TPersaObject::Metadata(TAllObject::ClassInfo());
        all->SetPersistence(TPersaPersistence::peStored);
        addAttribute(all, "Detail", TPersaAttributeType::atPart, "TPersaPartTestObject");
        addAttribute(all, "Next", TPersaAttributeType::atReference, "TPersaAllTestObject");
        addAttribute(all, "Items", TPersaAttributeType::atParts, "TPersaPartTestObject");
        addAttribute(all, "Links", TPersaAttributeType::atReferences, "TPersaStoredTestObject");
        addAttribute(all, "Data", TPersaAttributeType::atBlob);
        addAttribute(all, "Notes", TPersaAttributeType::atMemo);
        // A virtual container announces its changes but does not mark the owner as changed.
        all->AttributeMetadatas()->Find("Links")->SetStorageKind(TPersaStorageKind::skVirtual);
        RegisterClass(TShelfObject::ClassInfo());
        TPersaClassMetadata* shelf = TPersaObject::Metadata(TShelfObject::ClassInfo());
        shelf->SetPersistence(TPersaPersistence::peStored);
        addAttribute(shelf, "Books", TPersaAttributeType::atParts, "TPersaStoredTestObject");
        shelf->AttributeMetadatas()->Find("Books")->SetStorageKind(TPersaStorageKind::skExternal);
        RegisterClass(TNodeObject::ClassInfo());
        TPersaClassMetadata* node = TPersaObject::Metadata(TNodeObject::ClassInfo());
        addAttribute(node, "Child", TPersaAttributeType::atPart, "TPersaNodeTestObject");
        addAttribute(node, "Children", TPersaAttributeType::atParts, "TPersaNodeTestObject");
        addAttribute(node, "Kind", TPersaAttributeType::atReference, "TPersaStoredTestObject");
        addAttribute(node, "Keys", TPersaAttributeType::atReferences, "TPersaStoredTestObject");
        // For a reference the default value is an Id, so a new node refers to the stored object
        // DEF if there is one.
        node->AttributeMetadatas()->Find("Kind")->SetDefaultValue("DEF");
        // With foreign keys AddReference adds no entry and answers -1.
        node->AttributeMetadatas()->Find("Keys")->SetStorageKind(TPersaStorageKind::skForeignKeys);
        notifier = new TPersaObjectNotifier();
        // The lambda writes into this fixture's log, so the notifiers have to go in TearDown,
        // before the members are destroyed.
        notifier->OnNotify = [this](TPersaObject* o, TPersaObjectNotification n) {
            log << QString("notify %1 %2").arg(TypeInfoName(n)).arg(o->Id());
        };
    }
    void TearDown() override { PersaFreeObjectNotifiers(); }

    static QString TypeInfoName(TPersaObjectNotification n)
    {
        return EnumName(n);
    }

    // Gives a counted pointer to a new, not yet stored object. Creating it and setting its value
    // may already write to log, so tests that compare the list clear it after this call. The Id
    // may be empty; Store then generates one.
    StoredPtr NewObject(const QString& id, const QString& name)
    {
        StoredPtr object(TPersaObject::Create<TStoredObject>(&connector));
        object->SetId(id);
        object->_Name->SetValue(name);
        return object;
    }

    TTestBroker& broker() { return connector.TestBroker(); }
    // The connector's cache for the stored test class. It is asked for afresh at each use and
    // gives the instance registered under a persistent Id, or null.
    TPersaObjectStore* store() { return connector.EnsureObjectStore(&TStoredObject::ClassInfo()); }

    TTestConnector connector;
    TPersaObjectNotifier* notifier = nullptr;
    QStringList log;
};

// One Store on a new object runs the whole sequence once. The second event call comes between the
// broker's work and AfterStore, and observers are told last. Inside no other transaction, Store
// starts and commits its own.
TEST_F(PersaObjectStoreTest, StoreRunsHooksEventsAndNotificationInOrder)
{
    StoredPtr object = NewObject("A1", "first");
    object->log = &log;
    object->OnStoreAction = [&](TPersaObject*, bool before) { log << (before ? "OnStoreAction+" : "OnStoreAction-"); };
    log.clear();
    object->Store();
    EXPECT_EQ(log, (QStringList{"OnStoreAction+", "BeforeStore", "OnStoreAction-", "AfterStore", "notify onStored A1"}));
    EXPECT_EQ(connector.TransactionLog, (QStringList{"start", "commit"}));
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_FALSE(object->IsChanged());
    EXPECT_FALSE(object->_Name->IsChanged());
    EXPECT_EQ(object->ChangeCount(), 0);
    EXPECT_EQ(object->UpdateCount(), 1);
    EXPECT_EQ(store()->Find("A1"), object.get());

    log.clear();
    broker().Log.clear();
    // Now persistent and unchanged, the object gives Store nothing to do: no hook, no event and no
    // broker call.
    object->Store();
    EXPECT_TRUE(log.isEmpty()) << "an unchanged persistent object stores nothing";
    EXPECT_TRUE(broker().Log.isEmpty());
}

// An empty Id and a blank one are different cases. The empty one is replaced by a generated Id of
// 32 characters, which also becomes the persistent Id; two spaces count as a given but invalid Id
// and make Store throw.
TEST_F(PersaObjectStoreTest, StoreGeneratesAnIdOrRefusesBlanks)
{
    StoredPtr object = NewObject(QString(), "x");
    object->Store();
    EXPECT_EQ(object->Id().size(), 32);
    EXPECT_EQ(object->PersistentId(), object->Id());

    StoredPtr blank = NewObject("  ", "y");
    EXPECT_THROW(blank->Store(), EPersaError);
    EXPECT_FALSE(blank->IsPersistent());
}

// A refusal and an exception are told apart. When the broker refuses, Store returns normally but
// the object stays changed, uncached and unannounced. When AfterStore throws, the exception
// reaches the caller after a rollback, and the object looks as if Store had never been called.
TEST_F(PersaObjectStoreTest, RefusedOrFailedStoreLeavesTheObjectUnstored)
{
    StoredPtr object = NewObject("R1", "v");
    broker().RefuseStore = true;
    log.clear();
    object->Store();
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_TRUE(object->IsChanged());
    EXPECT_FALSE(log.contains("notify onStored R1")) << "a refused store is not announced";
    EXPECT_EQ(store()->Find("R1"), nullptr);

    broker().RefuseStore = false;
    object->failAfterStore = true;
    EXPECT_THROW(object->Store(), EPersaError);
    EXPECT_FALSE(object->IsPersistent()) << "the rolled-back store leaves the new object unstored";
    EXPECT_EQ(store()->Find("R1"), nullptr);
    EXPECT_EQ(connector.TransactionLog.last(), "rollback");
}

// The Id changes from S1 to S2 before the failing store, so a half-finished one could leave the
// object cached under the new Id. The persistent Id, the update count and the cache entry must all
// go back to the last good store, while the edited value remains for another attempt.
TEST_F(PersaObjectStoreTest, FailedStoreOfAPersistentObjectRestoresItsState)
{
    StoredPtr object = NewObject("S1", "v");
    object->Store();
    object->SetId("S2");
    object->_Name->SetValue("w");
    object->failAfterStore = true;
    EXPECT_THROW(object->Store(), EPersaError);
    EXPECT_EQ(object->PersistentId(), "S1");
    EXPECT_EQ(object->UpdateCount(), 1);
    EXPECT_TRUE(object->IsChanged());
    EXPECT_EQ(object->_Name->GetValue(), "w") << "attribute values keep their changes";
    EXPECT_EQ(store()->Find("S1"), object.get());
    EXPECT_EQ(store()->Find("S2"), nullptr);
}

// Each case lets the broker fail a number of times and answers the error event with one action.
// Retry repeats the call with the same conflict action, ignore makes a second attempt with caFail,
// cancel gives up quietly, and error passes the exception on.
TEST_F(PersaObjectStoreTest, ErrorActions)
{
    struct Case {
        TPersaErrorAction action;
        int failures;
        bool throws;
        // Broker calls expected in order; an empty list means that the exact number is not
        // checked, just that it is bounded.
        QStringList storeLog;
    };
    const Case cases[] = {
        {TPersaErrorAction::eaError, 1, true, {"store E1 caIgnore"}},
        {TPersaErrorAction::eaRetry, 1, false, {"store E1 caIgnore", "store E1 caIgnore"}},
        {TPersaErrorAction::eaIgnore, 1, false, {"store E1 caIgnore", "store E1 caFail"}},
        {TPersaErrorAction::eaCancel, 1, false, {"store E1 caIgnore"}},
        {TPersaErrorAction::eaRetry, 1000, true, {}},
    };
    for (const Case& c : cases) {
        // A connector per case keeps logs and pending failures apart. Declared before the object,
        // it is destroyed after it.
        TTestConnector own;
        StoredPtr object(TPersaObject::Create<TStoredObject>(&own));
        object->SetId("E1");
        int handled = 0;
        object->OnError = [&](TObject*, TPersaOperationType type, const std::exception&, TPersaErrorAction& action) {
            EXPECT_EQ(type, TPersaOperationType::otStore);
            // The event starts out with eaError, so a handler that leaves the argument alone gets
            // the exception.
            EXPECT_EQ(action, TPersaErrorAction::eaError);
            ++handled;
            action = c.action;
        };
        own.TestBroker().FailStores = c.failures;
        if (c.throws)
            EXPECT_THROW(object->Store(TPersaConflictAction::caIgnore), EPersaError);
        else
            EXPECT_NO_THROW(object->Store(TPersaConflictAction::caIgnore));
        if (!c.storeLog.isEmpty())
            EXPECT_EQ(own.TestBroker().Log, c.storeLog) << int(c.action);
        else
            EXPECT_LT(handled, 1000) << "retries are bounded";
    }
}

// While an instance is alive, retrieving its Id gives that same instance and adds a count. Both
// pointers end with the block, the count drops to zero and the cache entry goes with it, so the
// next Retrieve has to read the record into a new object.
TEST_F(PersaObjectStoreTest, RetrieveReturnsTheCachedInstanceOrReadsTheStore)
{
    {
        StoredPtr object = NewObject("K1", "kept");
        object->Store();
        StoredPtr again(TPersaObject::Retrieve<TStoredObject>("K1", false, false, &connector));
        EXPECT_EQ(again.get(), object.get());
        EXPECT_EQ(object->RefCount(), 2);
    }
    EXPECT_EQ(store()->Find("K1"), nullptr) << "the last Free takes the object out of the cache";

    log.clear();
    StoredPtr read(TPersaObject::Retrieve<TStoredObject>("K1", false, false, &connector));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->_Name->GetValue(), "kept");
    EXPECT_TRUE(read->IsPersistent());
    EXPECT_FALSE(read->IsChanged());
    EXPECT_EQ(read->RefCount(), 1);
    EXPECT_EQ(log, (QStringList{"notify onRetrieved K1"}));
}

// The second argument asks for a new object when the Id is unknown. Without it the answer is null;
// with it the object carries the Id but is not persistent, and it is announced as created, not as
// retrieved.
TEST_F(PersaObjectStoreTest, RetrieveOfAMissingId)
{
    EXPECT_EQ(TPersaObject::Retrieve<TStoredObject>("NOPE", false, false, &connector), nullptr);
    log.clear();
    StoredPtr created(TPersaObject::Retrieve<TStoredObject>("NEW", true, false, &connector));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->Id(), "NEW");
    EXPECT_FALSE(created->IsPersistent());
    EXPECT_TRUE(log.contains("notify onCreated NEW"));
    EXPECT_FALSE(log.contains("notify onRetrieved NEW"));
}

// Refresh replaces edits with the stored values. If the record has vanished, the object itself
// survives because the test holds it, but it is no longer persistent, leaves the cache and has its
// attributes reset.
TEST_F(PersaObjectStoreTest, RefreshReadsBackOrForgetsAVanishedObject)
{
    StoredPtr object = NewObject("F1", "stored");
    object->Store();
    object->_Name->SetValue("edited");
    object->Refresh();
    EXPECT_EQ(object->_Name->GetValue(), "stored");
    EXPECT_FALSE(object->IsChanged());

    broker().Records.clear();
    object->Refresh();
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_EQ(store()->Find("F1"), nullptr);
    EXPECT_EQ(object->_Name->GetValue(), "");
}

// Three outcomes of the broker are compared. A failure throws and changes nothing; a refusal
// returns quietly and also keeps the object; with caIgnore a refusal counts as success, so the
// object leaves the cache and stops being persistent.
TEST_F(PersaObjectStoreTest, DisposeRemovesOrKeepsTheObject)
{
    StoredPtr object = NewObject("D1", "v");
    object->Store();
    broker().FailDispose = true;
    EXPECT_THROW(object->Dispose(), EPersaError);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(store()->Find("D1"), object.get());

    broker().FailDispose = false;
    broker().RefuseDispose = true;
    log.clear();
    object->Dispose();
    EXPECT_TRUE(object->IsPersistent()) << "a refused dispose keeps the object";
    EXPECT_EQ(store()->Find("D1"), object.get());
    EXPECT_FALSE(log.contains("notify onDisposed D1"));

    object->Dispose(TPersaConflictAction::caIgnore);
    EXPECT_FALSE(object->IsPersistent()) << "with caIgnore an absent object leaves storage all the same";
    EXPECT_EQ(store()->Find("D1"), nullptr);

    broker().RefuseDispose = false;
    StoredPtr other = NewObject("D2", "v");
    other->Store();
    other->log = &log;
    log.clear();
    other->Dispose();
    EXPECT_EQ(log, (QStringList{"BeforeDispose", "AfterDispose", "notify onDisposed D2"}));
    EXPECT_FALSE(other->IsPersistent());
    EXPECT_FALSE(broker().Records.contains({"TPersaStoredTestObject", "D2"}));
}

// A skip returns without storing and without an exception, an abort throws EAbort, and a fail
// throws EPersaError with a message that names class and Id.
TEST_F(PersaObjectStoreTest, VerdictsOfStore)
{
    StoredPtr object = NewObject("V1", "v");
    object->verdict = TPersaOperationVerdict::ovSkip;
    object->Store();
    EXPECT_FALSE(object->IsPersistent());
    object->verdict = TPersaOperationVerdict::ovAbort;
    EXPECT_THROW(object->Store(), EAbort);
    object->verdict = TPersaOperationVerdict::ovFail;
    try {
        object->Store();
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Impossibile memorizzare l'oggetto TPersaStoredTestObject('V1')");
    }
}

// Runs the three operations with each of three verdicts, nine rounds in all. A refused dispose or
// refresh must leave the object persistent, cached and with its edit intact; a refused retrieve
// must leave no instance behind.
TEST_F(PersaObjectStoreTest, VerdictsOfDisposeRefreshAndRetrieve)
{
    using V = TPersaOperationVerdict;
    const struct
    {
        const char* operation;
        const char* message;
    } operations[] = {
        {"dispose", "Impossibile cancellare l'oggetto TPersaStoredTestObject('VD')"},
        {"refresh", "Impossibile recuperare i dati per l'oggetto TPersaStoredTestObject('VD')"},
        {"retrieve", "Impossibile recuperare l'oggetto TPersaStoredTestObject('VD')"},
    };
    for (const auto& op : operations) {
        for (V verdict : {V::ovSkip, V::ovAbort, V::ovFail}) {
            SCOPED_TRACE(std::string(op.operation) + " " + EnumName(verdict).toStdString());
            TTestConnector own;
            auto storedObject = [&] {
                StoredPtr object(TPersaObject::Create<TStoredObject>(&own));
                object->SetId("VD");
                object->_Name->SetValue("stored");
                object->Store();
                return object;
            };
            // Takes the pointer by reference because the retrieve branch replaces it.
            auto run = [&](StoredPtr& object) {
                const QString operation = QString::fromLatin1(op.operation);
                if (operation == "dispose") {
                    object->verdict = verdict;
                    object->Dispose();
                } else if (operation == "refresh") {
                    object->verdict = verdict;
                    object->Refresh();
                } else {
                    // The last count has to go first. With the instance still cached, Retrieve
                    // could answer from the cache and never read the record.
                    object.reset();
                    TStoredObject::retrieveVerdict = verdict;
                    object.reset(TPersaObject::Retrieve<TStoredObject>("VD", true, false, &own));
                }
            };
            StoredPtr object = storedObject();
            object->_Name->SetValue("edited");
            TPersaObjectStore* objects = own.EnsureObjectStore(&TStoredObject::ClassInfo());
            try {
                run(object);
                EXPECT_EQ(verdict, V::ovSkip) << "no exception";
            } catch (const EAbort&) {
                EXPECT_EQ(verdict, V::ovAbort);
            } catch (const EPersaError& e) {
                EXPECT_EQ(verdict, V::ovFail);
                EXPECT_EQ(e.Message(), op.message);
            }
            // Put back before the next round, because the static verdict would otherwise apply to
            // later retrieves as well.
            TStoredObject::retrieveVerdict = V::ovProceed;
            if (QString::fromLatin1(op.operation) == "retrieve") {
                EXPECT_EQ(object.get(), nullptr) << "a skipped retrieve finds nothing, even with CreateIfMissing";
                EXPECT_EQ(objects->Find("VD"), nullptr) << "the instance read from storage is not left in the cache";
                // The checks below need an instance, which a refused retrieve does not give.
                continue;
            }
            EXPECT_TRUE(object->IsPersistent());
            EXPECT_EQ(objects->Find("VD"), object.get());
            EXPECT_EQ(object->_Name->GetValue(), "edited");
        }
    }
}

// The counterpart for Refresh. Here eaRevert acts like eaRetry, since reverting is itself a read:
// one failure means two reads and the stored value. Ignore and cancel stop after one read and keep
// the edited value, without an exception.
TEST_F(PersaObjectStoreTest, RefreshErrorActions)
{
    struct Case {
        TPersaErrorAction action;
        int failures;
        bool throws;
        // Expected number of reads; -1 stands for the cases where retries must merely end before
        // the 1000 failures are used up.
        int reads;
        const char* value;
    };
    const Case cases[] = {
        {TPersaErrorAction::eaError, 1, true, 1, "edited"},
        {TPersaErrorAction::eaRetry, 1, false, 2, "stored"},
        {TPersaErrorAction::eaRevert, 1, false, 2, "stored"},
        {TPersaErrorAction::eaIgnore, 1, false, 1, "edited"},
        {TPersaErrorAction::eaCancel, 1, false, 1, "edited"},
        {TPersaErrorAction::eaRetry, 1000, true, -1, "edited"},
        {TPersaErrorAction::eaRevert, 1000, true, -1, "edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.action).toStdString() + " " + std::to_string(c.failures));
        TTestConnector own;
        StoredPtr object(TPersaObject::Create<TStoredObject>(&own));
        object->SetId("RE");
        object->_Name->SetValue("stored");
        object->Store();
        object->_Name->SetValue("edited");
        int handled = 0;
        object->OnError = [&](TObject* sender, TPersaOperationType type, const std::exception&,
                              TPersaErrorAction& action) {
            EXPECT_EQ(sender, object.get());
            EXPECT_EQ(type, TPersaOperationType::otRefresh);
            EXPECT_EQ(action, TPersaErrorAction::eaError);
            ++handled;
            action = c.action;
        };
        // Storing the object has already filled both logs, so they are emptied before the refresh
        // under test.
        own.TestBroker().Log.clear();
        own.TransactionLog.clear();
        own.TestBroker().FailRetrieves = c.failures;
        if (c.throws)
            EXPECT_THROW(object->Refresh(), EPersaError);
        else
            EXPECT_NO_THROW(object->Refresh());
        if (c.reads >= 0)
            EXPECT_EQ(own.TestBroker().Log.size(), c.reads);
        else
            EXPECT_LT(handled, 1000) << "retries are bounded";
        EXPECT_EQ(object->_Name->GetValue(), c.value);
        EXPECT_TRUE(object->IsPersistent());
        EXPECT_TRUE(own.TransactionLog.isEmpty()) << "a refresh starts no transaction";
    }
}

// An object with an owner is not stored on its own. Store runs its hooks and events but makes no
// broker call, generates no Id and leaves it changed, as its owner's store is what writes it.
// Refresh goes up to the owner, which loses its own edits.
TEST_F(PersaObjectStoreTest, AnOwnedObjectRunsOnlyTheHooksAndRefreshesItsOwner)
{
    StoredPtr owner = NewObject("OW", "stored");
    owner->Store();
    StoredPtr part = NewObject(QString(), "p");
    part->AttachOwner(owner.get(), nullptr);
    part->log = &log;
    part->OnStoreAction = [&](TPersaObject*, bool before) { log << (before ? "OnStoreAction+" : "OnStoreAction-"); };
    // The second argument asks for notifications about owned objects too. The fixture's notifier
    // was created without it, so no line from it appears in the expected log.
    auto* withParts = new TPersaObjectNotifier(nullptr, true);
    withParts->OnObjectStored = [&](TPersaObject* o) { log << (o == part.get() ? "part stored" : "?"); };
    log.clear();
    broker().Log.clear();
    part->Store();
    EXPECT_EQ(log, (QStringList{"OnStoreAction+", "BeforeStore", "OnStoreAction-", "AfterStore", "part stored"}));
    EXPECT_TRUE(broker().Log.isEmpty()) << "its owner stores it";
    EXPECT_TRUE(part->Id().isEmpty()) << "no Id is generated for it";
    EXPECT_TRUE(part->IsChanged());
    EXPECT_GT(part->ChangeCount(), 0);

    owner->_Name->SetValue("edited");
    part->Refresh();
    EXPECT_EQ(owner->_Name->GetValue(), "stored");
    EXPECT_FALSE(owner->IsChanged());

    // Each object answers from its own verdict: the owner now forbids storing, yet the part can
    // still be disposed.
    owner->verdict = TPersaOperationVerdict::ovFail;
    EXPECT_FALSE(owner->IsOperationAllowed(TPersaOperationType::otStore));
    EXPECT_TRUE(part->CanDispose());
}

// The order differs from Store, where the event comes before the hook: here BeforeDispose runs
// first and the event follows. A second Dispose finds an object that is no longer persistent and
// does nothing at all.
TEST_F(PersaObjectStoreTest, DisposeRunsTheHookBeforeTheEvent)
{
    StoredPtr object = NewObject("DE", "v");
    object->Store();
    object->log = &log;
    object->OnBeforeDispose = [&](TPersaObject* sender) { log << (sender == object.get() ? "OnBeforeDispose" : "?"); };
    log.clear();
    object->Dispose();
    EXPECT_EQ(log, (QStringList{"BeforeDispose", "OnBeforeDispose", "AfterDispose", "notify onDisposed DE"}));
    log.clear();
    object->Dispose();
    EXPECT_TRUE(log.isEmpty()) << "an object no longer persistent is not disposed again";
}

// The broker has accepted the record when the commit fails, so the object's state must be taken
// back at that late point. The second half checks that the failed commit also released the object
// from its transaction: if it still counted as enlisted, the later rollback would not restore it.
TEST_F(PersaObjectStoreTest, AFailedCommitLeavesTheObjectUnstored)
{
    StoredPtr object = NewObject("FC", "v");
    connector.FailCommit = true;
    EXPECT_THROW(object->Store(), EPersaError);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_TRUE(object->IsChanged());
    EXPECT_EQ(store()->Find("FC"), nullptr);

    connector.FailCommit = false;
    object->Store();
    EXPECT_TRUE(object->IsPersistent());
    object->_Name->SetValue("w");
    connector.StartTransaction();
    object->Store();
    EXPECT_FALSE(object->IsChanged());
    connector.RollbackTransaction();
    EXPECT_TRUE(object->IsChanged()) << "the object is enlisted again after the failed commit";
}

// Disposing takes the object out of the cache at once, before the outer transaction ends. A
// rollback therefore has to put the same instance back; if it did not, the next Retrieve would
// read a second instance for the same Id and the two could drift apart.
TEST_F(PersaObjectStoreTest, ARolledBackDisposeLeavesTheObjectCached)
{
    StoredPtr object = NewObject("RB", "v");
    object->Store();
    connector.FailCommit = true;
    EXPECT_THROW(object->Dispose(), EPersaError);
    connector.FailCommit = false;
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(store()->Find("RB"), object.get()) << "a failed commit";

    StoredPtr other = NewObject("RB2", "v");
    other->Store();
    connector.StartTransaction();
    other->Dispose();
    EXPECT_EQ(store()->Find("RB2"), nullptr);
    connector.RollbackTransaction();
    EXPECT_TRUE(other->IsPersistent());
    EXPECT_EQ(store()->Find("RB2"), other.get()) << "a rolled-back transaction";
    StoredPtr again(TPersaObject::Retrieve<TStoredObject>("RB2", false, false, &connector));
    EXPECT_EQ(again.get(), other.get()) << "one instance per stored Id";
}

// Refreshing M1 disposes M2 in the middle of the walk. RefreshAll must notice that M2 has left the
// cache, neither reading nor reporting it, and still reach M3, hence two reports for three
// objects.
TEST_F(PersaObjectStoreTest, RefreshAllPassesOverObjectsThatLeftTheCacheMeanwhile)
{
    StoredPtr kept[] = {NewObject("M1", "v"), NewObject("M2", "v"), NewObject("M3", "v")};
    for (StoredPtr& object : kept)
        object->Store();
    kept[0]->afterRefresh = [&] { kept[1]->Dispose(); };
    broker().Log.clear();
    int reports = 0;
    TPersaObject::RefreshAll(TStoredObject::ClassInfo(), &connector, [&](TObject*, int, bool&) { ++reports; });
    EXPECT_EQ(broker().Log, (QStringList{"retrieve M1", "dispose M2", "retrieve M3"}));
    EXPECT_EQ(reports, 2);
}

// The callback's last argument is an output: setting it to false ends the walk after the current
// object. The sender is the cache being walked. With three objects the first report is 200 div 3 =
// 66, so k is already 1 at that point.
TEST_F(PersaObjectStoreTest, RefreshAllStopsWhenTheProgressSaysSo)
{
    StoredPtr kept[] = {NewObject("P1", "v"), NewObject("P2", "v"), NewObject("P3", "v")};
    for (StoredPtr& object : kept)
        object->Store();
    broker().Log.clear();
    QList<int> progress;
    TPersaObject::RefreshAll(TStoredObject::ClassInfo(), &connector, [&](TObject* sender, int count, bool& go) {
        EXPECT_EQ(sender, store());
        progress << count;
        go = false;
    });
    EXPECT_EQ(broker().Log, (QStringList{"retrieve P1"}));
    EXPECT_EQ(progress, (QList<int>{66})) << "(k + 1) * 100 div the count, after the first object";
}

// Message texts are compared exactly, including the trailing space in the one for a missing
// attribute. Asking ContainerByName for an absent default gives another wording than calling the
// shortcuts such as ObjectCount. FindContainer answers null for an unknown name but throws if the
// name belongs to an attribute of another kind.
TEST_F(PersaObjectStoreTest, ContainersAndAttributesByName)
{
    StoredPtr plain = NewObject("CN", "v");
    ListPtr list(TPersaObject::Create<TListObject>(&connector));
    const struct
    {
        std::function<void()> call;
        const char* message;
    } failures[] = {
        {[&] { plain->AttributeByName("Nope"); }, "Attributo 'Nope' non trovato per la classe TPersaStoredTestObject "},
        {[&] { plain->ContainerByName("Nope"); }, "Contenitore: 'Nope' non trovato per la classe TPersaStoredTestObject"},
        {[&] { plain->ContainerByName(); }, "Contenitore di default non trovato per la classe TPersaStoredTestObject"},
        {[&] { plain->ObjectCount(); }, "Contenitore di default non specificato per la classe TPersaStoredTestObject"},
        {[&] { plain->ClearObjects(); }, "Contenitore di default non specificato per la classe TPersaStoredTestObject"},
        {[&] { plain->ObjectClass(); }, "Contenitore di default non specificato per la classe TPersaStoredTestObject"},
    };
    for (const auto& c : failures) {
        try {
            c.call();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    EXPECT_EQ(plain->FindContainer(), nullptr);
    EXPECT_EQ(plain->FindContainer("Nope"), nullptr);
    EXPECT_THROW(plain->FindContainer("Name"), EInvalidCast) << "an attribute that is not a container";
    EXPECT_FALSE(plain->HasDefaultContainer());

    EXPECT_TRUE(list->HasDefaultContainer());
    EXPECT_EQ(list->ContainerByName(), list->_Items);
    EXPECT_EQ(list->ContainerByName("links"), list->_Links) << "names ignore case";
    EXPECT_EQ(list->ObjectClass(), &TPartObject::ClassInfo());
    EXPECT_EQ(list->AttributeByName("ITEMS"), list->_Items);
}

// Assign copies values into the target, whose hooks run, and leaves its Id alone, so a copy cannot
// take over the identity of its source. Assigning from an unrelated class is accepted and copies
// nothing.
TEST_F(PersaObjectStoreTest, AssignCopiesTheAttributesOfItsOwnClassButNotTheId)
{
    StoredPtr source = NewObject("SRC", "copied");
    StoredPtr target = NewObject("DST", "");
    QStringList hooks;
    target->log = &hooks;
    target->Assign(source.get());
    EXPECT_EQ(hooks, (QStringList{"BeforeAssign", "AfterAssign"}));
    EXPECT_EQ(target->_Name->GetValue(), "copied");
    EXPECT_EQ(target->Id(), "DST");

    OwnerPtr other(TPersaObject::Create<TOwnerObject>(&connector));
    target->_Name->SetValue("kept");
    target->Assign(other.get());
    EXPECT_EQ(target->_Name->GetValue(), "kept") << "an object of another class gives no attribute";
}

// Both conditions count separately. Resetting the attributes makes the object default again, and
// then an Id alone is enough to end that.
TEST_F(PersaObjectStoreTest, IsDefaultNeedsAnEmptyIdAndDefaultAttributes)
{
    StoredPtr object(TPersaObject::Create<TStoredObject>(&connector));
    EXPECT_TRUE(object->IsDefault());
    object->_Name->SetValue("x");
    EXPECT_FALSE(object->IsDefault());
    object->ResetAttributes();
    EXPECT_EQ(object->_Name->GetValue(), "");
    EXPECT_TRUE(object->IsDefault());
    object->SetId("I");
    EXPECT_FALSE(object->IsDefault());
}

// In an open transaction Store takes effect on the object at once, but the state saved beforehand
// is kept until the transaction ends. Rollback brings it back and empties the cache entry; commit
// makes the new state final.
TEST_F(PersaObjectStoreTest, InsideATransactionTheStateSettlesAtCommitOrRollback)
{
    StoredPtr object = NewObject("T1", "v");
    connector.StartTransaction();
    object->Store();
    EXPECT_TRUE(object->IsPersistent());
    connector.RollbackTransaction();
    EXPECT_FALSE(object->IsPersistent()) << "the rollback restores the state saved before the store";
    EXPECT_EQ(store()->Find("T1"), nullptr);

    connector.StartTransaction();
    object->Store();
    connector.CommitTransaction();
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_EQ(store()->Find("T1"), object.get());
}

// Works with raw pointers because the connector has to die before its object. The object is still
// held by its one count, so it outlives the connector and is marked abandoned; Store then returns
// without an exception, and Free releases it at the end.
TEST_F(PersaObjectStoreTest, DestroyedConnectorAbandonsCachedObjects)
{
    auto* own = new TTestConnector();
    TPersaObject* object = TPersaObject::Create<TStoredObject>(own);
    object->SetId("AB");
    object->Store();
    delete own;
    EXPECT_TRUE(object->IsAbandoned());
    object->Changed();
    EXPECT_NO_THROW(object->Store());
    TPersaObject::Free(object);
}

// With the records gone, each refresh drops its object from the cache that is being walked. The
// walk must still visit all three and finish at 100, which fails if it trusts an index or count
// that shrinks under it.
TEST_F(PersaObjectStoreTest, RefreshAllWalksAShrinkingCache)
{
    for (const char* id : {"W1", "W2", "W3"})
        NewObject(id, "v")->Store();
    // Keep them alive: the stores hold no reference.
    StoredPtr w1(TPersaObject::Retrieve<TStoredObject>("W1", false, false, &connector));
    StoredPtr w2(TPersaObject::Retrieve<TStoredObject>("W2", false, false, &connector));
    StoredPtr w3(TPersaObject::Retrieve<TStoredObject>("W3", false, false, &connector));
    broker().Records.clear();
    QList<int> progress;
    TPersaObject::RefreshAll(TStoredObject::ClassInfo(), &connector,
                             [&](TObject*, int count, bool&) { progress << count; });
    EXPECT_EQ(store()->Count(), 0);
    EXPECT_EQ(progress.size(), 3);
    EXPECT_EQ(progress.last(), 100);
}

// An attribute change has two effects: OnAttributeChanged tells which attribute it was, and
// OnChange follows once the object itself is marked changed. A virtual container stops after the
// first. Between DisableChanges and EnableChanges neither happens, nor is a notification sent,
// although the value is set.
TEST_F(PersaObjectStoreTest, AttributeChangesAndWhatTheyReach)
{
    AllPtr object(TPersaObject::Create<TAllObject>(&connector));
    QStringList seen;
    object->OnAttributeChanged = [&](TPersaObject*, TPersaAttribute* attribute) { seen << attribute->Name(); };
    object->OnChange = [&](TPersaObject*) { seen << "change"; };
    object->_Links->AddReference("TPersaStoredTestObject", "V1");
    EXPECT_EQ(seen, (QStringList{"Links"}));
    EXPECT_FALSE(object->IsChanged()) << "a virtual container does not mark its owner changed";

    seen.clear();
    log.clear();
    object->DisableChanges();
    object->_Notes->SetValue("quiet");
    object->EnableChanges();
    EXPECT_TRUE(seen.isEmpty());
    EXPECT_TRUE(log.isEmpty());
    EXPECT_FALSE(object->IsChanged());

    object->_Notes->SetValue("loud");
    EXPECT_EQ(seen, (QStringList{"Notes", "change"}));
    EXPECT_TRUE(object->IsChanged());
}

// Answering a failed store with eaRevert gives up the edit: the object is read back from storage,
// and Store ends without an exception.
TEST_F(PersaObjectStoreTest, RevertRefreshesTheObjectFromStorage)
{
    StoredPtr object = NewObject("RV", "stored");
    object->Store();
    object->_Name->SetValue("edited");
    object->OnError = [](TObject*, TPersaOperationType, const std::exception&, TPersaErrorAction& action) {
        action = TPersaErrorAction::eaRevert;
    };
    broker().FailStores = 1;
    EXPECT_NO_THROW(object->Store());
    EXPECT_EQ(object->_Name->GetValue(), "stored");
    EXPECT_FALSE(object->IsChanged());
}

// The third argument asks for a refresh. Without it a cached object comes back with its unsaved
// edits; with it the same instance is read again and the edits are lost.
TEST_F(PersaObjectStoreTest, RetrieveOfACachedObjectRefreshesOnlyWhenAsked)
{
    StoredPtr object = NewObject("RC", "stored");
    object->Store();
    object->_Name->SetValue("edited");
    {
        StoredPtr same(TPersaObject::Retrieve<TStoredObject>("RC", false, false, &connector));
        EXPECT_EQ(same->_Name->GetValue(), "edited");
    }
    StoredPtr refreshed(TPersaObject::Retrieve<TStoredObject>("RC", false, true, &connector));
    EXPECT_EQ(refreshed.get(), object.get());
    EXPECT_EQ(object->_Name->GetValue(), "stored");
}

// The object is cached and enlisted in an open transaction when its Finalize throws. Free reports
// the error as EPersaError but must finish its work first: a leftover entry in either place would
// point to an object that is gone, and the commit below would touch it.
TEST_F(PersaObjectStoreTest, AFailingFinalizeStillTakesTheObjectOutOfCacheAndTransaction)
{
    auto* object = TPersaObject::Create<TStoredObject>(&connector);
    object->SetId("FF");
    object->Store();
    connector.StartTransaction();
    object->Changed();
    object->Store();
    object->failFinalize = true;
    EXPECT_THROW(TPersaObject::Free(object), EPersaError);
    EXPECT_EQ(store()->Find("FF"), nullptr);
    // The answer -1 means that the object was not in the transaction's list.
    EXPECT_EQ(connector.RemoveTransactedObject(object), -1);
    connector.CommitTransaction();
}

// The list releases one count for each object when it is destroyed, so the count has to be given
// to it. AddRef raises the count from 1 to 2 for that purpose; without it the list would release
// the one held by the test's pointer.
TEST_F(PersaObjectStoreTest, AnOwningObjectListGivesBackOneReference)
{
    StoredPtr object = NewObject("OL", "v");
    {
        TPersaObjectList list;
        object->AddRef();
        list.Add(object.get());
        EXPECT_EQ(object->RefCount(), 2);
    }
    EXPECT_EQ(object->RefCount(), 1) << "still held by the test";
}

// ---- Object references ------------------------------------------------------------------

TEST_F(PersaObjectStoreTest, ReferenceLoadsOnDemandAndMarksMissingObjectsBroken)
{
    // The temporary pointer ends with this statement, so the object is left in storage without a
    // live instance.
    NewObject("O1", "one")->Store();
    TPersaObjectReference reference;
    reference.ReferenceObject("TPersaStoredTestObject", "O1");
    EXPECT_TRUE(reference.HasReference());
    EXPECT_FALSE(reference.HasInstance());
    EXPECT_EQ(reference.Signature(), "TPersaStoredTestObject.O1");
    auto* loaded = static_cast<TStoredObject*>(reference.Dereference(&connector, true));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->_Name->GetValue(), "one");
    EXPECT_EQ(loaded->RefCount(), 1) << "the owning reference holds the only count";

    TPersaObjectReference missing;
    missing.ReferenceObject("TPersaStoredTestObject", "NONE");
    EXPECT_EQ(missing.Dereference(&connector, true), nullptr);
    EXPECT_TRUE(missing.IsBroken());
    NewObject("NONE", "late")->Store();
    broker().Log.clear();
    StoredPtr keep(TPersaObject::Retrieve<TStoredObject>("NONE", false, false, &connector));
    EXPECT_NE(missing.Dereference(&connector, true), nullptr) << "a broken reference tries again";
    EXPECT_FALSE(missing.IsBroken());
}

// The flag given to Dereference decides about the count. An owning reference raises it from 1 to 2
// and lowers it when destroyed; a plain one finds the same instance without counting, so it must
// not be relied on to keep the object alive.
TEST_F(PersaObjectStoreTest, OwningReferenceCountsOnceNonOwningNever)
{
    StoredPtr object = NewObject("C1", "v");
    object->Store();
    {
        TPersaObjectReference owning;
        owning.ReferenceObject("TPersaStoredTestObject", "C1");
        owning.Dereference(&connector, true);
        EXPECT_EQ(object->RefCount(), 2);
        TPersaObjectReference plain;
        plain.ReferenceObject("TPersaStoredTestObject", "C1");
        EXPECT_EQ(plain.Dereference(&connector, false), object.get());
        EXPECT_EQ(object->RefCount(), 2);
    }
    EXPECT_EQ(object->RefCount(), 1);
}

// An empty reference equals null and nothing else. A reference that names class and Id matches an
// object only once that object is persistent, since an Id that was never stored identifies
// nothing. Naming the same target again keeps the loaded instance; naming another drops it.
TEST_F(PersaObjectStoreTest, ReferenceEqualityRules)
{
    TPersaObjectReference empty;
    EXPECT_TRUE(empty.Equals(nullptr));
    StoredPtr fresh = NewObject("Q1", "v");
    EXPECT_FALSE(empty.Equals(fresh.get()));
    TPersaObjectReference named;
    named.ReferenceObject("TPersaStoredTestObject", "Q1");
    EXPECT_FALSE(named.Equals(fresh.get())) << "not persistent";
    fresh->Store();
    EXPECT_TRUE(named.Equals(fresh.get()));
    named.Dereference(&connector, true);
    TPersaObject* held = named.Instance();
    named.ReferenceObject("tpersastoredtestobject", "Q1");
    EXPECT_EQ(named.Instance(), held) << "the class name is compared ignoring case";
    named.ReferenceObject("TPersaStoredTestObject", "q1");
    EXPECT_EQ(named.Instance(), nullptr) << "the Id is compared exactly";
}

// Two written forms follow each other in one stream and must be read back in the same order, each
// with its matching method. Ending exactly at the stream's size shows that both readers consumed
// just their own part.
TEST_F(PersaObjectStoreTest, ReferenceStreamsAndAssignment)
{
    TPersaObjectReference source;
    source.ReferenceObject("TPersaStoredTestObject", "S9");
    TBytesStream stream;
    {
        // The writer ends with this block, before the stream is rewound and read.
        TPersaWriter writer(stream);
        source.WriteAsObject(writer);
        source.WriteObject(writer);
    }
    stream.SetPosition(0);
    TPersaObjectReference asObject;
    TPersaObjectReference own;
    {
        TPersaReader reader(stream);
        asObject.ReadAsObject(reader);
        own.ReadObject(reader);
    }
    EXPECT_EQ(asObject.Signature(), "TPersaStoredTestObject.S9");
    EXPECT_EQ(own.Signature(), "TPersaStoredTestObject.S9");
    EXPECT_EQ(stream.Position(), stream.Size());

    TPersaObjectReference copy;
    copy.Assign(&source);
    EXPECT_EQ(copy.Signature(), "TPersaStoredTestObject.S9") << "a designating reference stays designating";
}

// An owning list takes a count per entry and gives it back on Remove or when destroyed. After
// Add(a) and Insert(0, b) the order is b, a, so a is at 1 and removing b answers 0. A list that
// does not own stores the designation and looks the object up on demand, leaving counts alone.
TEST_F(PersaObjectStoreTest, ReferenceListOwnsItsReferences)
{
    StoredPtr a = NewObject("L1", "a");
    a->Store();
    StoredPtr b = NewObject("L2", "b");
    b->Store();
    {
        TPersaObjectReferenceList owning(true, &connector, nullptr);
        EXPECT_EQ(owning.Add(a.get()), 0);
        owning.Insert(0, b.get());
        EXPECT_EQ(a->RefCount(), 2);
        EXPECT_EQ(owning.IndexOf(a.get()), 1);
        EXPECT_EQ(owning.Remove(b.get()), 0);
        EXPECT_EQ(b->RefCount(), 1);
        EXPECT_THROW(owning.RefItems(5), EPersaRangeError);
    }
    EXPECT_EQ(a->RefCount(), 1);
    TPersaObjectReferenceList plain(false, &connector, nullptr);
    plain.Add(b.get());
    EXPECT_EQ(b->RefCount(), 1);
    EXPECT_FALSE(plain.RefItems(0)->HasInstance());
    EXPECT_EQ(plain.Items(0), b.get());
    EXPECT_EQ(b->RefCount(), 1);
}

// The case to get right is assigning a reference that points to the very instance the target holds
// by its last count. Releasing first would destroy the object before it is taken over, so the new
// count must be added before the old one is dropped.
TEST_F(PersaObjectStoreTest, ReferenceAssignTakesTheSourceInstanceBeforeDroppingItsOwn)
{
    TPersaObject* object = NewObject("A1", "a").release();
    TPersaObjectReference owning(object, true);
    // Gives back the count from creation; the owning reference is now the sole holder.
    TPersaObject::Free(object);
    ASSERT_EQ(object->RefCount(), 1) << "held by the owning reference alone";
    TPersaObjectReference plain(object, false);
    owning.Assign(&plain);
    EXPECT_EQ(owning.Instance(), object);
    EXPECT_TRUE(owning.OwnsInstance());
    EXPECT_EQ(object->RefCount(), 1);

    TPersaObjectReference designating;
    designating.ReferenceObject("TPersaStoredTestObject", "Z9");
    // The next Assign drops the last count and destroys the object, so the plain reference lets go
    // of its pointer first.
    plain.Reset();
    owning.Assign(&designating);
    EXPECT_FALSE(owning.HasInstance());
    EXPECT_EQ(owning.Signature(), "TPersaStoredTestObject.Z9") << "a held instance does not wipe the designation";
}

// DestroyObject releases the instance and its count but keeps class and Id, so the next access
// finds the object again. The target's count goes 1, 2 with SetValue, 1 after DestroyObject, and 2
// when Value takes it back; adding it to the list and destroying that item brings it to 3 and back
// to 2.
TEST_F(PersaObjectStoreTest, DroppedInstancesLeaveTheDesignationToLoadAgain)
{
    StoredPtr target = NewObject("D1", "d");
    target->Store();
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    owner->_Link->SetValue(target.get());
    owner->_Link->DestroyObject();
    EXPECT_EQ(target->RefCount(), 1);
    EXPECT_FALSE(owner->_Link->HasValue());
    EXPECT_EQ(owner->_Link->ObjectId(), "D1");
    EXPECT_EQ(owner->_Link->Value(), target.get());
    EXPECT_EQ(target->RefCount(), 2);

    ListPtr list(TPersaObject::Create<TListObject>(&connector));
    list->_Links->Add(target.get());
    list->_Links->DestroyObject(0);
    EXPECT_EQ(target->RefCount(), 2);
    EXPECT_EQ(list->_Links->RefItems(0)->Signature(), "TPersaStoredTestObject.D1");
    EXPECT_FALSE(list->_Links->HasItem(0));
    EXPECT_EQ(list->_Links->Items(0), target.get());
    EXPECT_THROW(list->_Links->HasItem(1), EPersaRangeError);

    // An instance that is not owned may be gone before the reference: it is never read again.
    TPersaObjectReference plain;
    {
        StoredPtr gone = NewObject("G2", "gone");
        plain.SetInstance(gone.get());
    }
    // The pointer is stale at this point, so DestroyInstance may clear it but must not look at the
    // object behind it.
    plain.DestroyInstance();
    EXPECT_FALSE(plain.HasReference());
}

// ---- Parts and references ---------------------------------------------------------------

TEST_F(PersaObjectStoreTest, PartIsCreatedOnFirstReadAndOwnedByTheOwner)
{
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    EXPECT_FALSE(owner->_Detail->HasValue());
    auto* detail = static_cast<TPartObject*>(owner->_Detail->Value());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->Owner(), owner.get());
    EXPECT_EQ(detail->OwnerAttribute(), owner->_Detail);
    EXPECT_TRUE(owner->_Detail->IsDefault());
    EXPECT_FALSE(owner->IsChanged());

    detail->_Text->SetValue("changed");
    EXPECT_TRUE(owner->IsChanged()) << "a part's change reaches its owner";
    EXPECT_FALSE(owner->_Detail->IsDefault());

    TPersaObjectPtr<TPartObject> replacement(TPersaObject::Create<TPartObject>(&connector));
    // The attribute takes over the count handed out by release. The replacement was created while
    // the first part was alive, so the two addresses cannot coincide.
    owner->_Detail->SetValue(replacement.release());
    EXPECT_NE(owner->_Detail->Value(), detail);
}

TEST_F(PersaObjectStoreTest, PartRefusesPersistentObjectsAndItsOwner)
{
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    TPersaObjectPtr<TPartObject> stored(TPersaObject::Create<TPartObject>(&connector));
    // A persistent Id alone makes the object count as persistent, without a broker call.
    stored->SetPersistentId("P1");
    try {
        // The pointer keeps its count here, since a refused object is not taken over.
        owner->_Detail->SetValue(stored.get());
        FAIL();
    } catch (const EPersaValidationError& e) {
        EXPECT_EQ(e.Message(), "Oggetto persistente TPersaPartTestObject('P1') non permesso.");
    }
    EXPECT_FALSE(owner->_Detail->HasValue());
    StoredPtr wrong = NewObject("W", "w");
    EXPECT_THROW(owner->_Detail->SetValue(wrong.get()), EPersaValidationError);
}

// The owner's pointer ends before the read, so the record really comes from storage. The part
// comes back together with its owner, whereas the reference returns as an Id and loads its target
// when asked, and that loading must not mark the owner changed.
TEST_F(PersaObjectStoreTest, StoredOwnerRoundTripsItsPartAndReference)
{
    NewObject("REF", "target")->Store();
    {
        OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
        owner->SetId("OWN");
        static_cast<TPartObject*>(owner->_Detail->Value())->_Text->SetValue("inside");
        owner->_Link->ReferenceObject("TPersaStoredTestObject", "REF");
        owner->Store();
        EXPECT_FALSE(owner->_Detail->IsChanged());
    }
    OwnerPtr read(TPersaObject::Retrieve<TOwnerObject>("OWN", false, false, &connector));
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<TPartObject*>(read->_Detail->Value())->_Text->GetValue(), "inside");
    EXPECT_EQ(read->_Link->ObjectId(), "REF");
    EXPECT_FALSE(read->_Link->HasValue()) << "loaded on demand";
    auto* target = static_cast<TStoredObject*>(read->_Link->Value());
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->_Name->GetValue(), "target");
    EXPECT_EQ(target->RefCount(), 1) << "held by the reference alone";
    EXPECT_FALSE(read->IsChanged());
}

// The reference names T9 by Id and has not loaded it. Setting the live object with the same class
// and persistent Id is recognised as no change, so the owner stays clean and the instance is not
// even taken. Setting null is a real change and leads back to the default.
TEST_F(PersaObjectStoreTest, ReferenceToTheSameObjectChangesNothing)
{
    StoredPtr target = NewObject("T9", "t");
    target->Store();
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    owner->_Link->ReferenceObject("TPersaStoredTestObject", "T9");
    owner->Unchanged();
    owner->_Link->SetValue(target.get());
    EXPECT_FALSE(owner->IsChanged()) << "not loaded, same class and persistent Id";
    EXPECT_FALSE(owner->_Link->HasValue());
    owner->_Link->SetValue(nullptr);
    EXPECT_TRUE(owner->IsChanged());
    EXPECT_TRUE(owner->_Link->IsDefault());
}

// The walk goes depth first: an element is reported, then the attributes of its object, then the
// next attribute. Text appears although nobody read Detail before, so the walk creates the part;
// the empty link contributes just itself.
TEST_F(PersaObjectStoreTest, ForEachAttributeFollowsElements)
{
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    QStringList seen;
    owner->ForEachAttribute([&](TPersaAttribute* attribute, TPersaContainer*, int) { seen << attribute->Name(); });
    EXPECT_EQ(seen, (QStringList{"Detail", "Text", "Link"}));
}

// ---- Containers -----------------------------------------------------------------------------

TPartObject* newPart(TPersaConnector* connector, const QString& text)
{
    auto* part = TPersaObject::Create<TPartObject>(connector);
    part->_Text->SetValue(text);
    return part;
}

// Joins the texts in container order, so one comparison checks both content and order.
QString texts(TPersaParts* parts)
{
    QStringList result;
    for (int i = 0; i < parts->Count(); ++i)
        result << static_cast<TPartObject*>(parts->Items(i))->_Text->GetValue();
    return result.join(",");
}

// Checks come before notifications: null or an index past the end throws without an event.
// Appending announces -1 beforehand, as the position is not known yet, and the real index
// afterwards. Inserting at Count is allowed, so index 2 works with two items, whereas 4 is refused
// with three.
TEST_F(PersaObjectStoreTest, PartsNotifyAroundEveryChangeAndCheckFirst)
{
    ListPtr owner(TPersaObject::Create<TListObject>(&connector));
    QStringList events;
    owner->OnBeforeContentChange = [&](TPersaObject*, TPersaContainer*, TPersaContentChangeType type, int index,
                                       TPersaObject*) { events << QString("before %1 %2").arg(EnumName(type)).arg(index); };
    owner->OnAfterContentChange = [&](TPersaObject*, TPersaContainer*, TPersaContentChangeType type, int index,
                                      TPersaObject*) { events << QString("after %1 %2").arg(EnumName(type)).arg(index); };
    try {
        owner->AddObject(nullptr);
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Oggetto non assegnato nell'attributo TPersaParts('Items')");
    }
    EXPECT_TRUE(events.isEmpty());

    EXPECT_EQ(owner->AddObject(newPart(&connector, "b")), 0);
    owner->InsertObject(0, newPart(&connector, "a"));
    owner->InsertObject(2, newPart(&connector, "c"));
    // Held by a counted pointer because the refused insertion does not take the object.
    TPersaObjectPtr<TPartObject> extra(newPart(&connector, "x"));
    EXPECT_THROW(owner->InsertObject(4, extra.get()), EPersaRangeError);
    EXPECT_EQ(texts(owner->_Items), "a,b,c");
    EXPECT_EQ(events, (QStringList{"before ctAdd -1", "after ctAdd 0", "before ctAdd 0", "after ctAdd 0",
                                   "before ctAdd 2", "after ctAdd 2"}));
    EXPECT_EQ(owner->Objects(1)->Owner(), owner.get());
    EXPECT_TRUE(owner->IsChanged());

    events.clear();
    EXPECT_EQ(owner->RemoveObject(extra.get()), -1);
    EXPECT_TRUE(events.isEmpty());
    // Starts at -1, so a handler that never ran cannot pass for one that saw a live item.
    int destroyedBeforeAfter = -1;
    TPersaObject* middle = owner->Objects(1);
    owner->OnAfterContentChange = [&](TPersaObject*, TPersaContainer*, TPersaContentChangeType, int,
                                      TPersaObject* object) { destroyedBeforeAfter = object->RefCount(); };
    owner->DeleteObject(1);
    EXPECT_EQ(destroyedBeforeAfter, 1) << "the item is still alive in the after-change notification";
    EXPECT_NE(middle, nullptr);
    EXPECT_EQ(texts(owner->_Items), "a,c");
    EXPECT_THROW(owner->DeleteObject(2), EPersaRangeError);
}

// Sort hands the owner and two items to the comparison, and reordering marks the container changed
// even though its members are the same. A container with one item never calls the comparison.
TEST_F(PersaObjectStoreTest, PartsRefusePersistentObjectsAndSort)
{
    ListPtr owner(TPersaObject::Create<TListObject>(&connector));
    TPersaObjectPtr<TPartObject> stored(newPart(&connector, "s"));
    stored->SetPersistentId("X");
    try {
        owner->AddObject(stored.get());
        FAIL();
    } catch (const EPersaValidationError& e) {
        EXPECT_EQ(e.Message(), "Oggetto persistente TPersaPartTestObject('X') non permesso.");
    }
    for (const char* text : {"3", "1", "2"})
        owner->AddObject(newPart(&connector, text));
    owner->Unchanged();
    int compares = 0;
    auto ascending = [&](TPersaObject* holder, TPersaObject* a, TPersaObject* b) {
        EXPECT_EQ(holder, owner.get());
        ++compares;
        return QString::compare(static_cast<TPartObject*>(a)->_Text->GetValue(),
                                static_cast<TPartObject*>(b)->_Text->GetValue());
    };
    owner->_Items->Sort(ascending);
    EXPECT_EQ(texts(owner->_Items), "1,2,3");
    EXPECT_TRUE(owner->_Items->IsChanged());

    ListPtr single(TPersaObject::Create<TListObject>(&connector));
    single->AddObject(newPart(&connector, "only"));
    compares = 0;
    single->_Items->Sort(ascending);
    EXPECT_EQ(compares, 0);
}

// Embedded parts are written inside their owner, so an Id without an instance is of no use to them
// and AddReference throws. External references accept it and answer the new index, after checking
// that the class is registered and fits the one the attribute requires.
TEST_F(PersaObjectStoreTest, AddReferenceByStorageKind)
{
    ListPtr owner(TPersaObject::Create<TListObject>(&connector));
    EXPECT_THROW(owner->_Items->AddReference("TPersaPartTestObject", "P"), EPersaError);
    EXPECT_EQ(owner->_Links->AddReference("TPersaStoredTestObject", "L"), 0);
    EXPECT_THROW(owner->_Links->AddReference("TPersaPartTestObject", "L"), EPersaValidationError);
    EXPECT_THROW(owner->_Links->AddReference("TNoSuchClass", "L"), EPersaError);
}

// The container adds a count of its own and does not take over the caller's, unlike a container of
// parts. Clear gives it back, and so does destroying the owner with an item still inside.
TEST_F(PersaObjectStoreTest, ReferencesKeepTheirOwnCounts)
{
    StoredPtr target = NewObject("RT", "t");
    target->Store();
    {
        ListPtr owner(TPersaObject::Create<TListObject>(&connector));
        owner->_Links->Add(target.get());
        EXPECT_EQ(target->RefCount(), 2);
        EXPECT_EQ(owner->_Links->IndexOf(target.get()), 0);
        owner->_Links->Clear();
        EXPECT_EQ(target->RefCount(), 1);
        owner->_Links->Add(target.get());
    }
    EXPECT_EQ(target->RefCount(), 1);
}

// LT2 is added before LT1, so the check on the first link proves that the order of insertion
// survives and not the order of storing. Links come back unloaded and load on access without
// counting as a change.
TEST_F(PersaObjectStoreTest, ContainersRoundTripThroughTheStore)
{
    NewObject("LT1", "one")->Store();
    NewObject("LT2", "two")->Store();
    {
        ListPtr owner(TPersaObject::Create<TListObject>(&connector));
        owner->SetId("LIST");
        owner->AddObject(newPart(&connector, "p1"));
        owner->AddObject(newPart(&connector, "p2"));
        owner->_Links->AddReference("TPersaStoredTestObject", "LT2");
        owner->_Links->AddReference("TPersaStoredTestObject", "LT1");
        owner->Store();
    }
    ListPtr read(TPersaObject::Retrieve<TListObject>("LIST", false, false, &connector));
    ASSERT_TRUE(read);
    EXPECT_EQ(texts(read->_Items), "p1,p2");
    ASSERT_EQ(read->_Links->Count(), 2);
    EXPECT_FALSE(read->_Links->HasItem(0));
    EXPECT_EQ(static_cast<TStoredObject*>(read->_Links->Items(0))->_Name->GetValue(), "two");
    EXPECT_EQ(read->_Links->ChangeCount(), 0);
    EXPECT_FALSE(read->IsChanged());

    QStringList seen;
    read->ForEachAttribute([&](TPersaAttribute* attribute, TPersaContainer* container, int index) {
        // The container itself is reported with index 0 and its elements from 1, so an item at
        // position i carries index i + 1.
        seen << QString("%1:%2:%3").arg(attribute->Name()).arg(container ? container->Name() : "-").arg(index);
    });
    EXPECT_EQ(seen, (QStringList{"Items:Items:0", "Text:Items:1", "Text:Items:2", "Links:Links:0", "Name:Links:1",
                                 "Name:Links:2"}));
}

// The owner holds the only count, so dropping the part during its own Dispose could destroy it
// while the call is still running. It has to stay alive until observers have been told. The owner,
// being persistent, is then stored once more without the part.
TEST_F(PersaObjectStoreTest, DisposingAPartLetsItsOwnerDropItSafely)
{
    for (const bool inContainer : {true, false}) {
        SCOPED_TRACE(inContainer ? "container" : "part");
        TTestConnector own;
        TPersaObject* part = nullptr;
        TPersaObjectPtr<TPersaObject> owner;
        if (inContainer) {
            ListPtr list(TPersaObject::Create<TListObject>(&own));
            list->SetId("LIST");
            part = newPart(&own, "p");
            list->AddObject(part);
            // Moves the count over to a pointer of the base class, which lets both kinds of owner
            // share the code below.
            owner.reset(list.release());
        } else {
            OwnerPtr single(TPersaObject::Create<TOwnerObject>(&own));
            single->SetId("SINGLE");
            part = single->_Detail->Value();
            owner.reset(single.release());
        }
        owner->Store();
        own.TestBroker().Log.clear();
        // Set after the part is in place, because a persistent object would be refused by the
        // attribute, and because Dispose does nothing for an object that is not persistent.
        part->SetPersistentId("PART");
        EXPECT_EQ(part->RefCount(), 1) << "held by its owner alone";
        QStringList seen;
        auto* withParts = new TPersaObjectNotifier(nullptr, true);
        withParts->OnObjectDisposed = [&](TPersaObject* o) { seen << (o == part ? "disposed" : "?"); };
        part->Dispose();
        // Removed by hand, as its handler refers to locals of this round.
        delete withParts;
        EXPECT_EQ(seen, QStringList{"disposed"}) << "announced while the part is still alive";
        EXPECT_EQ(own.TestBroker().Log, QStringList{"store " + owner->Id() + " caFail"})
            << "the persistent owner is stored without the part";
        EXPECT_FALSE(owner->IsChanged());
    }
}

// Loading creates new parts and hands each to the container, so the expected count is 1: the
// reader must not keep one for itself.
TEST_F(PersaObjectStoreTest, ObjectsOfABlobStreamAreAddedBack)
{
    ListPtr source(TPersaObject::Create<TListObject>(&connector));
    source->AddObject(newPart(&connector, "k1"));
    source->AddObject(newPart(&connector, "k2"));
    TBytesStream stream;
    source->_Items->SaveObjectsToStream(&stream);
    stream.SetPosition(0);
    ListPtr target(TPersaObject::Create<TListObject>(&connector));
    target->_Items->LoadObjectsFromStream(&stream);
    EXPECT_EQ(texts(target->_Items), "k1,k2");
    EXPECT_EQ(target->Objects(0)->RefCount(), 1);
}

// An external container of parts takes over the count given to it and becomes the owner of the
// item. The entry and its instance are separate: after DestroyObject the entry is still there, but
// without an object.
TEST_F(PersaObjectStoreTest, ExternalPartsKeepTheirCountsAndOwners)
{
    ShelfPtr shelf(TPersaObject::Create<TShelfObject>(&connector));
    TStoredObject* book = NewObject("B1", "b").release();
    shelf->_Books->Add(book);
    EXPECT_EQ(book->RefCount(), 1) << "the entry took the caller's reference";
    EXPECT_EQ(book->Owner(), shelf.get());
    EXPECT_THROW(shelf->_Books->HasItem(1), EPersaRangeError);
    EXPECT_THROW(shelf->_Books->HasItem(-1), EPersaRangeError);

    // Old and new item are the same object here; releasing the old one before taking the new one
    // would destroy it.
    shelf->_Books->SetItems(0, shelf->_Books->Items(0));
    EXPECT_EQ(book->RefCount(), 1) << "putting an item back in its own place";
    EXPECT_EQ(shelf->_Books->Items(0), book);

    // An extra count, 2 in all, keeps the book alive when the shelf releases its own, so its
    // cleared owner can be checked before Free drops the last one.
    book->AddRef();
    shelf->_Books->DestroyObject(0);
    EXPECT_EQ(book->RefCount(), 1);
    EXPECT_EQ(book->Owner(), nullptr) << "released items do not keep the owner";
    EXPECT_FALSE(shelf->_Books->HasItem(0));
    TPersaObject::Free(book);
}

// The reader has to accept element text that is not valid UTF-8. The accented letter is two bytes
// in UTF-8 and the single byte E9 in Windows-1252, and the assertion makes sure that the two
// inputs really differ.
TEST_F(PersaObjectStoreTest, ElementBlobTextInTheAnsiCodePageStillReads)
{
    connector.SetBlobStreamFormat(TPersaStreamFormat::sfXML);
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    static_cast<TPartObject*>(owner->_Detail->Value())->_Text->SetValue(QString::fromUtf8("perché"));
    TBytesStream part;
    owner->_Detail->SaveObjectToStream(&part);
    // The same text as an older program wrote it, in Windows-1252.
    TBytesStream ansi(EncodeCp1252(QString::fromUtf8(part.Bytes())));
    ASSERT_NE(ansi.Bytes(), part.Bytes());
    OwnerPtr back(TPersaObject::Create<TOwnerObject>(&connector));
    back->_Detail->LoadObjectFromStream(&ansi);
    EXPECT_EQ(static_cast<TPartObject*>(back->_Detail->Value())->_Text->GetValue(), QString::fromUtf8("perché"));
}

// The same checks run for both formats. The check mark does not exist in Windows-1252, so it shows
// that text is not squeezed through that code page. An object read from a stream is a new
// instance, even when the original is alive and cached.
TEST_F(PersaObjectStoreTest, BlobStreamsOfElementsAndContainersRoundTripInEveryFormat)
{
    StoredPtr target = NewObject("BT", "target");
    target->Store();
    for (TPersaStreamFormat format : {TPersaStreamFormat::sfBinary, TPersaStreamFormat::sfXML}) {
        SCOPED_TRACE(static_cast<int>(format));
        connector.SetBlobStreamFormat(format);
        ListPtr source(TPersaObject::Create<TListObject>(&connector));
        source->AddObject(newPart(&connector, "k1"));
        source->AddObject(newPart(&connector, QString::fromUtf8("k2 è ✓")));
        TBytesStream items;
        source->_Items->SaveObjectsToStream(&items);
        items.SetPosition(0);
        ListPtr list(TPersaObject::Create<TListObject>(&connector));
        list->_Items->LoadObjectsFromStream(&items);
        EXPECT_EQ(texts(list->_Items), QString::fromUtf8("k1,k2 è ✓"));
        ASSERT_EQ(list->_Items->Count(), 2);
        EXPECT_EQ(list->Objects(1)->RefCount(), 1);

        OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
        static_cast<TPartObject*>(owner->_Detail->Value())->_Text->SetValue(QString::fromUtf8("dentro ✓"));
        owner->_Link->SetValue(target.get());
        TBytesStream part;
        owner->_Detail->SaveObjectToStream(&part);
        part.SetPosition(0);
        TBytesStream link;
        owner->_Link->SaveObjectToStream(&link);
        link.SetPosition(0);
        OwnerPtr back(TPersaObject::Create<TOwnerObject>(&connector));
        back->_Detail->LoadObjectFromStream(&part);
        back->_Link->LoadObjectFromStream(&link);
        EXPECT_EQ(static_cast<TPartObject*>(back->_Detail->Value())->_Text->GetValue(),
                  QString::fromUtf8("dentro ✓"));
        auto* loaded = static_cast<TStoredObject*>(back->_Link->Value());
        ASSERT_NE(loaded, nullptr);
        EXPECT_NE(loaded, target.get());
        EXPECT_EQ(loaded->_Name->GetValue(), "target");
        EXPECT_EQ(loaded->RefCount(), 1) << "held by the reference alone";

        OwnerPtr named(TPersaObject::Create<TOwnerObject>(&connector));
        named->_Link->ReferenceObject("TPersaStoredTestObject", "BT");
        TBytesStream notLoaded;
        named->_Link->SaveObjectToStream(&notLoaded);
        // Both streams hold the whole object, so a reference that has just an Id must load it
        // before writing.
        EXPECT_EQ(notLoaded.Bytes(), link.Bytes()) << "a named object is loaded to be written";
    }
}

// Here class and Id are written and not the objects, so names without a stored object work as
// well. Loading replaces what the container held, which is why OLD must be gone.
TEST_F(PersaObjectStoreTest, ReferencesAloneRoundTripInEveryFormat)
{
    ListPtr source(TPersaObject::Create<TListObject>(&connector));
    // The ampersand has to be escaped in the element text and must come back as it was.
    source->_Links->AddReference("TPersaStoredTestObject", "R&1");
    source->_Links->AddReference("TPersaStoredTestObject", "R2");
    const struct {
        TPersaStreamFormat format;
        QByteArray text;
    } cases[] = {
        {TPersaStreamFormat::sfBinary, QByteArray("\x15TPersaObjectReference\x00\x00\x16TPersaStoredTestObject\x03R&1\x00", 52)},
        {TPersaStreamFormat::sfXML, "<TPersaReferences>\r\n"
                                    "  <TPersaStoredTestObject>R&amp;1</TPersaStoredTestObject>\r\n"
                                    "  <TPersaStoredTestObject>R2</TPersaStoredTestObject>\r\n"
                                    "</TPersaReferences>\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.format));
        connector.SetBlobStreamFormat(c.format);
        TBytesStream stream;
        source->_Links->SaveReferencesToStream(&stream);
        EXPECT_TRUE(stream.Bytes().startsWith(c.text)) << stream.Bytes().toStdString();
        stream.SetPosition(0);
        ListPtr target(TPersaObject::Create<TListObject>(&connector));
        target->_Links->AddReference("TPersaStoredTestObject", "OLD");
        target->_Links->LoadReferencesFromStream(&stream);
        ASSERT_EQ(target->_Links->Count(), 2);
        EXPECT_EQ(target->_Links->RefItems(0)->Signature(), "TPersaStoredTestObject.R&1");
        EXPECT_EQ(target->_Links->RefItems(1)->Signature(), "TPersaStoredTestObject.R2");
        EXPECT_FALSE(target->_Links->HasItem(0)) << "the objects stay where they are";
    }

    connector.SetBlobStreamFormat(TPersaStreamFormat::sfXML);
    ListPtr empty(TPersaObject::Create<TListObject>(&connector));
    TBytesStream nothing;
    empty->_Links->SaveReferencesToStream(&nothing);
    // An empty list writes no bytes at all, and reading such a stream gives an empty list again.
    // Another root element also yields nothing, but an unfinished list is an error.
    EXPECT_EQ(nothing.Size(), 0);
    for (const QByteArray& text : {QByteArray(), QByteArray("<TOther>\r\n<X>1</X>\r\n</TOther>\r\n")}) {
        TBytesStream stream(text);
        empty->_Links->LoadReferencesFromStream(&stream);
        EXPECT_EQ(empty->_Links->Count(), 0);
    }
    TBytesStream truncated(QByteArray("<TPersaReferences>\r\n  <TPersaStoredTestObject>R1</TPersaStoredTestObject>"));
    EXPECT_THROW(empty->_Links->LoadReferencesFromStream(&truncated), EPersaError);
}

// The handler throws after the part has been added. Whoever was adding it must then not release it
// as if it were still theirs, or the container would be left with a destroyed object; the count of
// 1 at the end shows that it was not. The same holds for a single part whose change event throws.
TEST_F(PersaObjectStoreTest, APartTakenBeforeAFailingHandlerStaysWithItsContainer)
{
    ListPtr source(TPersaObject::Create<TListObject>(&connector));
    source->AddObject(newPart(&connector, "s1"));
    TBytesStream stream;
    source->_Items->SaveObjectsToStream(&stream);
    stream.SetPosition(0);
    ListPtr target(TPersaObject::Create<TListObject>(&connector));
    target->OnAfterContentChange = [](TPersaObject*, TPersaContainer*, TPersaContentChangeType type, int,
                                      TPersaObject*) {
        if (type == TPersaContentChangeType::ctAdd)
            throw EPersaError(QStringLiteral("refused"));
    };
    EXPECT_THROW(target->_Items->LoadObjectsFromStream(&stream), EPersaError);
    EXPECT_EQ(texts(target->_Items), "s1");
    // Assign empties the container first, which the handler lets through as it throws on additions
    // alone; the result is one item and not two.
    EXPECT_THROW(target->_Items->Assign(source->_Items), EPersaError);
    EXPECT_EQ(texts(target->_Items), "s1");
    EXPECT_EQ(target->Objects(0)->RefCount(), 1);

    OwnerPtr from(TPersaObject::Create<TOwnerObject>(&connector));
    static_cast<TPartObject*>(from->_Detail->Value())->_Text->SetValue("p");
    OwnerPtr to(TPersaObject::Create<TOwnerObject>(&connector));
    to->OnAttributeChanged = [](TPersaObject*, TPersaAttribute*) { throw EPersaError(QStringLiteral("refused")); };
    EXPECT_THROW(to->_Detail->Assign(from->_Detail), EPersaError);
    ASSERT_TRUE(to->_Detail->HasValue());
    EXPECT_EQ(static_cast<TPartObject*>(to->_Detail->Value())->_Text->GetValue(), "p");
}

// Each case must throw the right kind of error with the exact message and leave no trace: no
// change mark, no entry, no extra count. The flag says whether the specific validation class is
// expected. The ownership loop is a validation error for a single part but a plain error for a
// container.
TEST_F(PersaObjectStoreTest, RefusedObjectsLeaveTheAttributeUntouched)
{
    TTestConnector other;
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    NodePtr node(TPersaObject::Create<TNodeObject>(&connector));
    node->SetId("N");
    ListPtr list(TPersaObject::Create<TListObject>(&connector));
    StoredPtr stored = NewObject("S", "s");
    TPersaObjectPtr<TPartObject> foreign(TPersaObject::Create<TPartObject>(&other));
    StoredPtr blank = NewObject("  ", "b");
    const struct {
        const char* what;
        std::function<void()> action;
        bool validation;
        QString message;
    } cases[] = {
        {"part of another class", [&] { owner->_Detail->SetValue(stored.get()); }, true,
         "Oggetto della classe TPersaStoredTestObject non valido nell'attributo TPersaPart('Detail'). "
         "Richiesta classe TPersaPartTestObject"},
        {"part of another connector", [&] { owner->_Detail->SetValue(foreign.get()); }, true,
         "Connettore non valido per l'oggetto TPersaPartTestObject('') nell'attributo TPersaPart('Detail')"},
        {"owner into its own part", [&] { node->_Child->SetValue(node.get()); }, true,
         "Ricorsione del proprietario dell'oggetto TPersaNodeTestObject('N')"},
        {"owner into its own parts", [&] { node->_Children->Add(node.get()); }, false,
         "Ricorsione del proprietario dell'oggetto TPersaNodeTestObject('N')"},
        {"reference to a class outside the required one",
         [&] { owner->_Link->ReferenceObject(&TPartObject::ClassInfo(), "X"); }, true,
         "Oggetto della classe TPersaPartTestObject non valido nell'attributo TPersaReference('Link'). "
         "Richiesta classe TPersaStoredTestObject"},
        {"reference to an unregistered class", [&] { owner->_Link->ReferenceObject("TNoSuchClass", "X"); }, false,
         "Classe TNoSuchClass non registrata"},
        {"reference to a blank Id", [&] { owner->_Link->SetValue(blank.get()); }, false,
         "Id non valido ('  ') per l'oggetto della classe TPersaStoredTestObject"},
        {"references to a blank Id", [&] { list->_Links->Add(blank.get()); }, false,
         "Id non valido ('  ') per l'oggetto della classe TPersaStoredTestObject"},
        {"reference added to embedded parts", [&] { list->_Items->AddReference("TPersaPartTestObject", "P"); }, false,
         "Operazione (AddReference) non supportata per l'attributo TPersaParts('Items'). "
         "Ragione: StorageKind = skEmbedded."},
        {"index outside the container", [&] { list->_Items->Delete(4); }, false, "Indice fuori dai limiti (4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the marks before each case, so a change can be blamed on the action just run.
        owner->Unchanged();
        node->Unchanged();
        list->Unchanged();
        try {
            c.action();
            ADD_FAILURE() << "accepted";
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), c.message);
            // The handler catches the base class, so the cast tells the two kinds apart.
            EXPECT_EQ(dynamic_cast<const EPersaValidationError*>(&e) != nullptr, c.validation);
        }
        EXPECT_FALSE(owner->IsChanged());
        EXPECT_FALSE(node->IsChanged());
        EXPECT_FALSE(list->IsChanged());
    }
    EXPECT_FALSE(owner->_Detail->HasValue());
    EXPECT_FALSE(owner->_Link->HasReference());
    EXPECT_EQ(node->_Children->Count(), 0);
    EXPECT_EQ(list->_Links->Count(), 0);
    EXPECT_EQ(stored->RefCount(), 1);
    EXPECT_EQ(blank->RefCount(), 1);
}

// A default that names an absent object gives null and does not count as default. Once DEF is
// stored, a new node holds it with a count of its own and is still unchanged. Naming another
// object releases that count, and naming DEF again restores the default state by class and Id.
TEST_F(PersaObjectStoreTest, AReferenceWithADefaultNamesTheStoredObject)
{
    NodePtr before(TPersaObject::Create<TNodeObject>(&connector));
    EXPECT_EQ(before->_Kind->Value(), nullptr) << "the default object is not stored yet";
    EXPECT_FALSE(before->_Kind->IsDefault());
    StoredPtr kind = NewObject("DEF", "default");
    kind->Store();
    NodePtr node(TPersaObject::Create<TNodeObject>(&connector));
    EXPECT_EQ(node->_Kind->Value(), kind.get());
    EXPECT_EQ(kind->RefCount(), 2);
    EXPECT_TRUE(node->_Kind->IsDefault());
    EXPECT_FALSE(node->IsChanged());
    node->_Kind->ReferenceObject("TPersaStoredTestObject", "OTHER");
    EXPECT_FALSE(node->_Kind->IsDefault());
    EXPECT_EQ(kind->RefCount(), 1);
    node->_Kind->ReferenceObject("TPersaStoredTestObject", "DEF");
    EXPECT_TRUE(node->_Kind->IsDefault());
}

// Within one connector the assigned reference shares the instance, so the target is counted by the
// test, the source and the copy: 3. Across connectors sharing would tie the object to the wrong
// cache and transactions, so a clone is made that belongs to the other connector and has this
// reference as its sole holder.
TEST_F(PersaObjectStoreTest, AReferenceAssignedAcrossConnectorsHoldsItsOwnClone)
{
    TTestConnector other;
    StoredPtr target = NewObject("X1", "x");
    OwnerPtr source(TPersaObject::Create<TOwnerObject>(&connector));
    source->_Link->SetValue(target.get());
    OwnerPtr same(TPersaObject::Create<TOwnerObject>(&connector));
    same->_Link->Assign(source->_Link);
    EXPECT_EQ(same->_Link->Value(), target.get());
    EXPECT_EQ(target->RefCount(), 3);

    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&other));
    owner->_Link->SetConnector(&other);
    owner->_Link->Assign(source->_Link);
    auto* clone = static_cast<TStoredObject*>(owner->_Link->Value());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, target.get());
    EXPECT_EQ(clone->Connector(), &other);
    EXPECT_EQ(clone->_Name->GetValue(), "x");
    EXPECT_EQ(clone->RefCount(), 1) << "held by this reference alone";
    EXPECT_EQ(target->RefCount(), 3);
}

// External parts get an entry that has no instance yet and answer its index. For foreign keys the
// call is accepted without an error but adds nothing, so callers must be ready for -1.
TEST_F(PersaObjectStoreTest, AddReferenceAnswersByStorageKind)
{
    ShelfPtr shelf(TPersaObject::Create<TShelfObject>(&connector));
    EXPECT_EQ(shelf->_Books->AddReference("TPersaStoredTestObject", "B9"), 0);
    EXPECT_EQ(shelf->_Books->Count(), 1);
    EXPECT_FALSE(shelf->_Books->HasItem(0));
    NodePtr node(TPersaObject::Create<TNodeObject>(&connector));
    EXPECT_EQ(node->_Keys->AddReference("TPersaStoredTestObject", "K"), -1);
    EXPECT_EQ(node->_Keys->Count(), 0);
}

// ---- Streams of whole objects ------------------------------------------------------------------

QByteArray binaryOf(TPersaObject* object)
{
    TBytesStream stream;
    PersaWriteObjectToStream(&stream, object);
    return stream.Bytes();
}

// The objects named by the references do not exist in storage, which shows that writing and
// reading keep just their names. Comparing the rewritten bytes also catches anything the single
// checks leave out.
TEST_F(PersaObjectStoreTest, ObjectsWithEveryKindOfAttributeRoundTripUnchanged)
{
    AllPtr object(TPersaObject::Create<TAllObject>(&connector));
    object->SetId("ALL");
    static_cast<TPartObject*>(object->_Detail->Value())->_Text->SetValue("detail");
    object->_Next->ReferenceObject("TPersaAllTestObject", "OTHER");
    object->_Items->Add(newPart(&connector, "i1"));
    object->_Items->Add(newPart(&connector, QString::fromUtf8("i2 ✓")));
    object->_Links->AddReference("TPersaStoredTestObject", "S1");
    // Contains a zero byte, so the length is passed explicitly.
    object->_Data->SetBytes(QByteArray("\x01\xAB\xFF\x00", 4));
    object->_Notes->SetValue(QString::fromUtf8("nota\r\nè ✓ 日本"));
    const QByteArray written = binaryOf(object.get());

    TBytesStream stream(written);
    std::unique_ptr<TPersistent> read(PersaReadObjectFromStream(&stream, nullptr, {}, &connector));
    auto* back = dynamic_cast<TAllObject*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(back->Id(), "ALL");
    EXPECT_EQ(back->RefCount(), 1);
    EXPECT_EQ(static_cast<TPartObject*>(back->_Detail->Value())->_Text->GetValue(), "detail");
    EXPECT_EQ(back->_Next->ObjectId(), "OTHER");
    EXPECT_EQ(back->_Items->Count(), 2);
    EXPECT_EQ(back->_Links->RefItems(0)->Signature(), "TPersaStoredTestObject.S1");
    EXPECT_EQ(back->_Data->Bytes(), QByteArray("\x01\xAB\xFF\x00", 4));
    EXPECT_EQ(back->_Notes->GetValue(), object->_Notes->GetValue());
    EXPECT_EQ(binaryOf(back), written) << "written again byte for byte";
    // Persistent objects are counted, so the pointer is taken out of the unique_ptr and released
    // with Free; leaving it there would delete the object directly.
    TPersaObject::Free(static_cast<TPersaObject*>(read.release()));
}

// Attributes at their default value take no room in the stream. An entry for an attribute the
// class lacks has to be read past, value included, so that the next name is found at the right
// place; this keeps data readable after an attribute is removed.
TEST_F(PersaObjectStoreTest, DefaultAttributesAreLeftOutAndUnknownEntriesSkipped)
{
    AllPtr empty(TPersaObject::Create<TAllObject>(&connector));
    TBytesStream stream;
    {
        TPersaWriter writer(stream);
        empty->WriteObject(writer);
    }
    EXPECT_EQ(stream.Bytes(), QByteArray("\x00\x00", 2)) << "an empty Id and the end marker only";

    // A body whose first entry names an attribute the class does not have.
    TBytesStream unknown;
    {
        TPersaWriter writer(unknown);
        writer.WriteStr("U1");
        writer.WriteStr("Gone");
        writer.WriteString("whatever");
        writer.WriteStr("Notes");
        writer.WriteString("kept");
        writer.WriteListEnd();
    }
    unknown.SetPosition(0);
    AllPtr target(TPersaObject::Create<TAllObject>(&connector));
    {
        TPersaReader reader(unknown);
        target->ReadObject(reader);
    }
    EXPECT_EQ(target->Id(), "U1");
    EXPECT_EQ(target->_Notes->GetValue(), "kept");
    EXPECT_FALSE(target->IsChanged());
}

// The objects refer to each other, so a walk that followed references blindly would never end. The
// upper limit of 40 is loose on purpose: it proves that the walk stops without fixing how many
// reports it makes.
TEST_F(PersaObjectStoreTest, WalkingReferencesEndsOnACycle)
{
    AllPtr first(TPersaObject::Create<TAllObject>(&connector));
    first->SetId("C1");
    AllPtr second(TPersaObject::Create<TAllObject>(&connector));
    second->SetId("C2");
    first->_Next->SetValue(second.get());
    second->_Next->SetValue(first.get());
    int reports = 0;
    first->ForEachAttribute([&](TPersaAttribute*, TPersaContainer*, int) { ++reports; });
    EXPECT_GT(reports, 0);
    EXPECT_LT(reports, 40);
    // Break the cycle of counts so that both objects can go.
    second->_Next->SetValue(nullptr);
}

// Parts are cloned and not shared, so each copy has the new object as its owner and can be changed
// without touching the source.
TEST_F(PersaObjectStoreTest, CloneCopiesAttributesAndTheIdOfAnUnownedSource)
{
    AllPtr source(TPersaObject::Create<TAllObject>(&connector));
    source->SetId("SRC");
    source->_Notes->SetValue("text");
    source->_Items->Add(newPart(&connector, "c"));
    // Clone hands its count to the caller, and the pointer takes it over.
    AllPtr clone(static_cast<TAllObject*>(source->Clone()));
    EXPECT_EQ(clone->Id(), "SRC");
    EXPECT_EQ(clone->_Notes->GetValue(), "text");
    ASSERT_EQ(clone->_Items->Count(), 1);
    EXPECT_NE(clone->_Items->Items(0), source->_Items->Items(0));
    EXPECT_EQ(clone->_Items->Items(0)->Owner(), clone.get());
    EXPECT_EQ(clone->_Items->Items(0)->Id(), "") << "an owned source keeps its Id to itself";
}

} // namespace

namespace {

// A path is split at the dots and each step enters the object behind a part or reference, loading
// it if necessary, as Link does here. Names ignore case. The last argument chooses between null
// and an exception for a missing attribute; an empty path or a null object gives null.
TEST_F(PersaObjectStoreTest, AttributePathsStepThroughPartsAndReferences)
{
    NewObject("REF", "target")->Store();
    OwnerPtr owner(TPersaObject::Create<TOwnerObject>(&connector));
    static_cast<TPartObject*>(owner->_Detail->Value())->_Text->SetValue("inside");
    owner->_Link->ReferenceObject("TPersaStoredTestObject", "REF");

    TPersaAttribute* text = PersaFindAttribute("Detail.Text", owner.get(), false);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->AsString(), "inside");
    TPersaAttribute* name = PersaFindAttribute("link.name", owner.get(), false);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->AsString(), "target");
    EXPECT_EQ(PersaFindAttribute("Detail", owner.get(), false), owner->_Detail);
    EXPECT_EQ(PersaFindAttribute("Detail.Missing", owner.get(), false), nullptr);
    EXPECT_THROW(PersaFindAttribute("Detail.Missing", owner.get(), true), EPersaError);
    EXPECT_EQ(PersaFindAttribute("", owner.get(), false), nullptr);
    EXPECT_EQ(PersaFindAttribute("Detail", nullptr, false), nullptr);

    // An element without an object ends the walk on that element.
    OwnerPtr empty(TPersaObject::Create<TOwnerObject>(&connector));
    EXPECT_EQ(PersaFindAttribute("Link.Name", empty.get(), false), empty->_Link);

    // After a simple attribute the next part is looked up on the same object.
    StoredPtr plain = NewObject("P", "p");
    EXPECT_EQ(PersaFindAttribute("Name.Name", plain.get(), false), plain->_Name);
}

} // namespace
