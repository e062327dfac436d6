#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaTestBroker.h"

#include "PersaAttribute.h"
#include "PersaCache.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// A stored class with one string attribute, recording hooks and events.
class TStoredObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TStoredObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    TPersaString* _Name = nullptr;
    QStringList* log = nullptr;
    TPersaOperationVerdict verdict = TPersaOperationVerdict::ovProceed;
    bool failAfterStore = false;

    void Say(const QString& what)
    {
        if (log)
            *log << what;
    }

protected:
    void BeforeStore() override { Say("BeforeStore"); }
    void AfterStore() override
    {
        Say("AfterStore");
        if (failAfterStore)
            throw EPersaError(QStringLiteral("after store failed"));
    }
    void BeforeDispose() override { Say("BeforeDispose"); }
    void AfterDispose() override { Say("AfterDispose"); }
    void BeforeRefresh() override { Say("BeforeRefresh"); }
    void AfterRefresh() override { Say("AfterRefresh"); }
    void AfterRetrieve() override { Say("AfterRetrieve"); }
    TPersaOperationVerdict VerifyOperation(TPersaOperationType) override { return verdict; }
};

const TClassInfo& TStoredObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TStoredObject>("TPersaStoredTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TStoredObject::_Name));
    return info;
}

using StoredPtr = TPersaObjectPtr<TStoredObject>;

class PersaObjectStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass(TStoredObject::ClassInfo());
        PersaCreateObjectNotifiers();
        TPersaClassMetadata* metadata = TPersaObject::Metadata(TStoredObject::ClassInfo());
        metadata->SetPersistence(TPersaPersistence::peStored);
        if (!metadata->AttributeMetadatas()->Find("Name")) {
            TPersaAttributeMetadata* name = metadata->AttributeMetadatas()->Add();
            name->SetName("Name");
            name->SetAttributeType(TPersaAttributeType::atString);
        }
        notifier = new TPersaObjectNotifier();
        notifier->OnNotify = [this](TPersaObject* o, TPersaObjectNotification n) {
            log << QString("notify %1 %2").arg(TypeInfoName(n)).arg(o->Id());
        };
    }
    void TearDown() override { PersaFreeObjectNotifiers(); }

    static QString TypeInfoName(TPersaObjectNotification n)
    {
        return EnumName(n);
    }

    StoredPtr NewObject(const QString& id, const QString& name)
    {
        StoredPtr object(TPersaObject::Create<TStoredObject>(&connector));
        object->SetId(id);
        object->_Name->SetValue(name);
        return object;
    }

    TTestBroker& broker() { return connector.TestBroker(); }
    TPersaObjectStore* store() { return connector.EnsureObjectStore(&TStoredObject::ClassInfo()); }

    TTestConnector connector;
    TPersaObjectNotifier* notifier = nullptr;
    QStringList log;
};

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
    object->Store();
    EXPECT_TRUE(log.isEmpty()) << "an unchanged persistent object stores nothing";
    EXPECT_TRUE(broker().Log.isEmpty());
}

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

TEST_F(PersaObjectStoreTest, ErrorActions)
{
    struct Case {
        TPersaErrorAction action;
        int failures;
        bool throws;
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
        TTestConnector own;
        StoredPtr object(TPersaObject::Create<TStoredObject>(&own));
        object->SetId("E1");
        int handled = 0;
        object->OnError = [&](TObject*, TPersaOperationType type, const std::exception&, TPersaErrorAction& action) {
            EXPECT_EQ(type, TPersaOperationType::otStore);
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

// ---- Object references ------------------------------------------------------------------

TEST_F(PersaObjectStoreTest, ReferenceLoadsOnDemandAndMarksMissingObjectsBroken)
{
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

TEST_F(PersaObjectStoreTest, ReferenceStreamsAndAssignment)
{
    TPersaObjectReference source;
    source.ReferenceObject("TPersaStoredTestObject", "S9");
    TBytesStream stream;
    {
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

} // namespace
