/*
 * Tests the life of a TPersaObject: creation, reference counting, ending, change tracking, saved
 * state, attributes built from a class model, streaming and notifiers. Small subclasses describe
 * themselves through ClassInfo, and the fixture registers the two plainest ones before each test.
 * TTestObject writes the hooks it receives into a list, which tests compare with the expected
 * order. Its static members are shared by all its objects and are reset in SetUp. Class models are
 * reached through TPersaObject::Metadata and belong to the class, not to an object, so a test that
 * edits one must allow for entries already there.
 */
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaTestBroker.h"

#include "PersaAttribute.h"
#include "Component.h"
#include "Exceptions.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <functional>
#include <memory>

namespace {

// A persistent class that records its hooks and can be told to fail.
class TTestObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TTestObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}

    // Hook names in the order they ran. Tests clear the list to look at one later phase by itself.
    QStringList calls;
    bool failInitialize = false;
    // Finalize runs when the object ends, so a test can set these two flags on an object it
    // already holds.
    bool failFinalizePlain = false;
    bool failFinalizeAbort = false;
    // Counts destructor runs over all objects of the class. It is static because tests read it
    // after the object itself is gone.
    static int destroyed;

    ~TTestObject() override { ++destroyed; }

    // Registered in ClassInfo so that Invoke can reach it by name; the parameters {"a", "b"} give
    // "hello a,b".
    QString Greet(const QStringList& params) { return QStringLiteral("hello ") + params.join(QLatin1Char(',')); }

protected:
    void AfterCreate() override { calls << QStringLiteral("AfterCreate"); }
    void BeforeCreateAttributes() override { calls << QStringLiteral("BeforeCreateAttributes"); }
    void AfterCreateAttributes() override { calls << QStringLiteral("AfterCreateAttributes"); }
    // Records the call before it may throw, and adds "(disabled)" when change tracking is off at
    // that moment, which lets the creation test check both the order and the state.
    void Initialize() override
    {
        calls << QStringLiteral("Initialize") + (ChangesDisabled() ? QStringLiteral("(disabled)") : QString());
        if (failInitialize || failNextInitialize)
            throw std::runtime_error("boom");
    }
    // Offers two kinds of failure because they leave Free differently: a plain exception comes out
    // wrapped in EPersaError, while EAbort passes through as it is. If both flags are set, the
    // plain one wins.
    void Finalize() override
    {
        if (failFinalizePlain)
            throw std::runtime_error("bad end");
        if (failFinalizeAbort)
            throw EAbort();
    }
    void BeforeRelease() override { calls << QStringLiteral("BeforeRelease"); }
    void AfterAddRef() override { calls << QStringLiteral("AfterAddRef"); }
    void OwnerChanged(TPersaObject*, TPersaComplex*) override { calls << QStringLiteral("OwnerChanged"); }
    void ObjectChanged(TPersaObject*) override { calls << QStringLiteral("ObjectChanged"); }

public:
    // Static because Initialize runs inside Create, before the caller has a pointer on which to
    // set a flag. Despite its name it is not cleared by the first failure: it stays set until
    // SetUp resets it.
    static bool failNextInitialize;
};

int TTestObject::destroyed = 0;
bool TTestObject::failNextInitialize = false;

// Adds nothing to its parent. It serves where a test needs a class different from TTestObject, as
// for the notifier filter and for a class not yet in the model.
class TOtherObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TOtherObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
};

// The info is built once, on the first call. Factory states the constructor argument that
// CreateInstance accepts, and Method makes Greet callable by name. The name given here, not the
// C++ one, is what messages and signatures show.
const TClassInfo& TTestObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TTestObject>("TPersaTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Method("Greet", &TTestObject::Greet));
    return info;
}

const TClassInfo& TOtherObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TOtherObject>("TPersaOtherTestObject").Parent<TPersaObject>().Factory<TPersaConnector*>());
    return info;
}

// A class whose stored Ids are upper case, and a descendant of it.
class TUpperIdObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TUpperIdObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // A static function that receives the class first and the Id second. It is registered under
    // the name "ReformatID", through which TPersaObject::ReformatID finds it.
    static QString UpperId(const TClassInfo&, QString id) { return id.toUpper(); }
};

// Registers no "ReformatID" of its own, so a lookup on this class has to go up through Parent to
// find the one in TUpperIdObject.
class TUpperIdChild : public TUpperIdObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TUpperIdChild(TPersaConnector* connector = nullptr) : TUpperIdObject(connector) {}
};

const TClassInfo& TUpperIdObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TUpperIdObject>("TPersaUpperIdTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .ClassMethod("ReformatID", &TUpperIdObject::UpperId));
    return info;
}

const TClassInfo& TUpperIdChild::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TUpperIdChild>("TPersaUpperIdTestChild")
                                     .Parent<TUpperIdObject>()
                                     .Factory<TPersaConnector*>());
    return info;
}

// A class whose model names an attribute "Ghost" that has no slot.
class TGhostObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TGhostObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // Slot for the model attribute "Name": the field name is the attribute name with an underscore
    // in front. It stays null unless creation makes that attribute.
    TPersaString* _Name = nullptr;
};

const TClassInfo& TGhostObject::ClassInfo()
{
    // Registers a field for "Name" and none for "Ghost", which is what leaves the second attribute
    // without a place.
    static const TClassInfo info(TClassInfoBuilder<TGhostObject>("TPersaGhostTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TGhostObject::_Name));
    return info;
}

// A class whose slots the model tests below describe in turn: two typed
// slots and one declared for any streamable.
class TModelledObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TModelledObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaInteger* _Count = nullptr;
    TPersaString* _Text = nullptr;
    // Typed as the general streamable, so attributes of different classes fit: the model test puts
    // a TPersaBoolean here and later a TPersaString. The typed slots above do not allow this.
    TPersaStreamable* _Any = nullptr;
};

const TClassInfo& TModelledObject::ClassInfo()
{
    // The registered field names must keep matching the attribute names used in the model test,
    // "_Count" for "Count" and so on; otherwise the slots would stay empty.
    static const TClassInfo info(TClassInfoBuilder<TModelledObject>("TPersaModelledTestObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Count", &TModelledObject::_Count)
                                     .Field("_Text", &TModelledObject::_Text)
                                     .Field("_Any", &TModelledObject::_Any));
    return info;
}

class PersaObjectTest : public ::testing::Test
{
protected:
    // Runs before each test, so the same classes are registered again and again in one process.
    // The static members are reset here because they would carry over from the test before.
    // Classes needed by a single model test are registered in that test.
    void SetUp() override
    {
        RegisterClass(TTestObject::ClassInfo());
        RegisterClass(TOtherObject::ClassInfo());
        PersaCreateObjectNotifiers();
        TTestObject::destroyed = 0;
        TTestObject::failNextInitialize = false;
    }
    // Runs after the test body has ended, so handles local to a test have let go of their objects
    // before the notifiers are freed.
    void TearDown() override { PersaFreeObjectNotifiers(); }

    // Belongs to the fixture, so each test gets a new one and it outlives the objects that a test
    // holds in local handles.
    TTestConnector connector;
};

using TestPtr = TPersaObjectPtr<TTestObject>;

TEST_F(PersaObjectTest, CreatePreparesInOrderWithOneReference)
{
    // Create returns the object with one reference, which the handle takes over without adding
    // another. That is why the count below is 1 and the list has no "AfterAddRef".
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    EXPECT_EQ(object->calls, (QStringList{"BeforeCreateAttributes", "AfterCreateAttributes",
                                          "Initialize(disabled)", "AfterCreate"}));
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_TRUE(object->Id().isEmpty());
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_FALSE(object->IsChanged());
    EXPECT_EQ(object->Connector(), &connector);
    // Changes were off during Initialize, as its "(disabled)" entry shows, and must be on again
    // once Create returns.
    EXPECT_FALSE(object->ChangesDisabled());
}

TEST_F(PersaObjectTest, CreateWithoutAnyConnectorFails)
{
    try {
        TPersaObject::Create<TTestObject>(nullptr);
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Connettore non assegnato");
    }
    // With a default connector set, Create without an argument uses it. The handle is declared
    // after the connector, so the object goes first at the end of the test.
    TTestConnector fallback;
    fallback.SetIsDefault(true);
    TestPtr object(TPersaObject::Create<TTestObject>());
    // Withdrawn before the check, so that no later test finds a default. The object keeps the
    // connector it took at creation.
    fallback.SetIsDefault(false);
    EXPECT_EQ(object->Connector(), &fallback);
}

TEST_F(PersaObjectTest, InitializeFailureIsWrappedAndFreesTheObject)
{
    TTestObject::failNextInitialize = true;
    try {
        TPersaObject::Create<TTestObject>(&connector);
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Inizializzazione fallita per l'oggetto della classe TPersaTestObject: \"boom\"");
        // The wrapper must still carry the exception that started the failure, not just its text.
        EXPECT_TRUE(e.OriginalException());
    }
    // Create threw and returned no pointer, so the destructor count is the one sign that the
    // half-made object was freed.
    EXPECT_EQ(TTestObject::destroyed, 1);
}

TEST_F(PersaObjectTest, CreateInstanceTakesOnlyAConnector)
{
    std::unique_ptr<TPersaStreamable> made(TPersaStreamable::CreateInstance(TTestObject::ClassInfo(), &connector));
    auto* object = dynamic_cast<TTestObject*>(made.get());
    ASSERT_NE(object, nullptr);
    // Creation through the class info has to run the same hooks as Create.
    EXPECT_TRUE(object->calls.contains("AfterCreate"));
    // The unique_ptr would delete the object directly. Ownership is released first, so that Free
    // ends it by way of its reference count and it is not deleted twice.
    TPersaObject::Free(static_cast<TPersaObject*>(made.release()));

    // Compiles as an argument but is not a connector, so the class has to be checked at run time.
    TPersaObjectState notAConnector;
    try {
        TPersaObject::CreateInstance(TTestObject::ClassInfo(), &notAConnector);
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Argomento non valido per la classe TPersaTestObject. Argomento della classe "
                               "atteso: TPersaConnector.");
    }
}

TEST_F(PersaObjectTest, FreeDestroysOnlyAtZeroAndReleaseStopsAtZero)
{
    // Held by a raw pointer because the test does the counting itself: Create gives 1, AddRef 2,
    // Free goes back to 1 and leaves the object alive, Release reaches 0 without destroying it,
    // and the last Free destroys it.
    auto* object = TPersaObject::Create<TTestObject>(&connector);
    EXPECT_EQ(object->AddRef(), 2);
    TPersaObject::Free(object);
    EXPECT_EQ(TTestObject::destroyed, 0);
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(object->Release(), 0);
    object->calls.clear();
    // A Release at 0 stays at 0 and calls no hook. The count must not go negative.
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(object->calls.isEmpty()) << "no BeforeRelease below 0";
    TPersaObject::Free(object);
    EXPECT_EQ(TTestObject::destroyed, 1);
}

TEST_F(PersaObjectTest, TheCountedInterfaceServesIUnknownAndDestroysAtZero)
{
    auto* object = TPersaObject::Create<TTestObject>(&connector);
    // Starts as a non-null value, so the check below proves that a refused interface writes null
    // into the result.
    void* obj = reinterpret_cast<void*>(1);
    EXPECT_EQ(object->QueryInterface(CreateGUID(), obj), TPersaObject::E_NOINTERFACE);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(object->RefCount(), 1);
    // The return value 0 means success here. The count then runs 2, 3, 2, 1, 0 through the calls
    // that follow.
    EXPECT_EQ(object->QueryInterface(TPersaObject::IID_IUnknown(), obj), 0);
    EXPECT_EQ(obj, object);
    EXPECT_EQ(object->RefCount(), 2) << "a served interface holds a reference";
    EXPECT_EQ(object->_AddRef(), 3);
    EXPECT_EQ(object->_Release(), 2);
    EXPECT_EQ(object->_Release(), 1);
    EXPECT_EQ(TTestObject::destroyed, 0);
    // Unlike Release, _Release destroys the object when it reaches 0, so the pointer must not be
    // used after this and just the static counter is read.
    EXPECT_EQ(object->_Release(), 0);
    EXPECT_EQ(TTestObject::destroyed, 1);
}

TEST_F(PersaObjectTest, FinalizeFailuresStillReleaseTheObject)
{
    {
        auto* object = TPersaObject::Create<TTestObject>(&connector);
        object->SetId("K1");
        object->failFinalizePlain = true;
        try {
            TPersaObject::Free(object);
            FAIL();
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), "Finalizzazione fallita per l'oggetto TPersaTestObject('K1'): \"bad end\"");
        }
        // Free has thrown, yet the object is already destroyed: the caller must not free it again
        // after the exception.
        EXPECT_EQ(TTestObject::destroyed, 1);
    }
    auto* object = TPersaObject::Create<TTestObject>(&connector);
    object->failFinalizeAbort = true;
    // EAbort is not wrapped. The total of 2 below includes the object from the block above.
    EXPECT_THROW(TPersaObject::Free(object), EAbort);
    EXPECT_EQ(TTestObject::destroyed, 2);
}

TEST_F(PersaObjectTest, AHandleGivesBackItsReferenceAlsoWhenTheObjectFailsToEnd)
{
    auto* failing = TPersaObject::Create<TTestObject>(&connector);
    failing->failFinalizePlain = true;
    TestPtr holder(failing);
    try {
        // The assignment drops the old object, whose Finalize throws out of it. By then the handle
        // must hold the new object, and the temporary must have given up its reference: one object
        // destroyed, and a count of 1 on the new one.
        holder = TestPtr(TPersaObject::Create<TTestObject>(&connector));
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_TRUE(e.Message().startsWith("Finalizzazione fallita"));
    }
    EXPECT_EQ(TTestObject::destroyed, 1);
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->RefCount(), 1) << "the new object is held";
}

TEST_F(PersaObjectTest, WritingIsChanged)
{
    const struct
    {
        bool before;
        bool written;
        int changes; // OnChange calls
    } cases[] = {{false, true, 1}, {true, false, 0}, {true, true, 0}, {false, false, 0}};
    // Writing true to an unchanged object acts as a real change and fires OnChange once. Clearing
    // the flag, or writing the value it already has, fires nothing.
    for (const auto& c : cases) {
        TestPtr object(TPersaObject::Create<TTestObject>(&connector));
        // Done before the handler is set, so this preparation is not counted.
        if (c.before)
            object->Changed();
        int changes = 0;
        object->OnChange = [&](TPersaObject*) { ++changes; };
        object->SetIsChanged(c.written);
        EXPECT_EQ(object->IsChanged(), c.written) << c.before << c.written;
        EXPECT_EQ(changes, c.changes) << c.before << c.written;
    }
}

TEST_F(PersaObjectTest, ReformatIDIsAClassMethodThatDescendantsReplace)
{
    // The base version returns the Id as it is. The class is passed as an argument, so no object
    // is needed to reformat an Id.
    EXPECT_EQ(TPersaObject::ReformatID(TTestObject::ClassInfo(), "ab c"), "ab c");
    EXPECT_EQ(TPersaObject::ReformatID(TUpperIdObject::ClassInfo(), "ab c"), "AB C");
    EXPECT_EQ(TPersaObject::ReformatID(TUpperIdChild::ClassInfo(), "ab c"), "AB C") << "inherited";
}

TEST_F(PersaObjectTest, AModelAttributeWithoutSlot)
{
    RegisterClass(TGhostObject::ClassInfo());
    TPersaClassMetadata* metadata = TPersaObject::Metadata(TGhostObject::ClassInfo());
    // Adds just the entries that are not there yet, because the model belongs to the class and may
    // outlast one run of this test.
    for (const char* name : {"Name", "Ghost"})
        if (!metadata->AttributeMetadatas()->Find(name)) {
            TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
            attribute->SetName(name);
            attribute->SetAttributeType(TPersaAttributeType::atString);
        }
    TPersaObjectPtr<TGhostObject> object(TPersaObject::Create<TGhostObject>(&connector));
    ASSERT_NE(object->_Name, nullptr) << "the attribute with a slot is made";
    EXPECT_EQ(object->FindAttribute("Ghost"), nullptr);
    // From here to Assign: operations that can pass over the attribute without a slot do so, while
    // the calls in the list below need each attribute of the model and raise.
    EXPECT_TRUE(object->IsDefault());
    TPersaObjectPtr<TGhostObject> other(TPersaObject::Create<TGhostObject>(&connector));
    other->_Name->SetValue("copied");
    object->Assign(other.get());
    EXPECT_EQ(object->_Name->GetValue(), "copied") << "Assign passes over the member without slot";

    // The space at the end is part of the message.
    const QString missing = "Attributo 'Ghost' non trovato per la classe TPersaGhostTestObject ";
    const std::function<void()> failing[] = {
        [&] { object->AttributeByName("Ghost"); },
        [&] { object->ResetAttributes(); },
        [&] { object->Unchanged(); },
        [&] {
            TMemoryStream stream;
            TPersaWriter writer(stream);
            object->WriteObject(writer);
        },
    };
    for (const auto& call : failing) {
        try {
            call();
            ADD_FAILURE() << "no exception";
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), missing);
        }
    }

    // Reading skips an entry for it.
    TMemoryStream stream;
    {
        // Writes by hand the layout that ReadObject expects: the Id, then pairs of attribute name
        // and value, then the end of the list. Names go through WriteStr, string values through
        // WriteString. The block ends the writer before the stream is moved back.
        TPersaWriter writer(stream);
        writer.WriteStr("G1");
        writer.WriteStr("Ghost");
        writer.WriteString("lost");
        writer.WriteStr("Name");
        writer.WriteString("read");
        writer.WriteListEnd();
    }
    stream.SetPosition(0);
    {
        TPersaReader reader(stream);
        object->ReadObject(reader);
    }
    EXPECT_EQ(object->Id(), "G1");
    EXPECT_EQ(object->_Name->GetValue(), "read");
    // The value of the skipped entry must be consumed too. If it were not, "Name" would be read
    // from the wrong place and the stream would not end at its size.
    EXPECT_EQ(stream.Position(), stream.Size());
}

TEST_F(PersaObjectTest, AnEventCallsTheLastHandlerSetUntilItIsRemoved)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    QStringList calls;
    EXPECT_FALSE(object->OnChange) << "a new object has no handler";
    // The event can be called like a std::function, so code that fires it has to test it first.
    EXPECT_THROW(object->OnChange(object.get()), std::bad_function_call) << "as an empty function";
    struct Step
    {
        const char* what;
        std::function<void()> set;
        QStringList called;
    };
    // The steps run in order on one object, so "replaced" really replaces the handler from "set",
    // and each removal has a handler to remove.
    const Step steps[] = {
        {"set", [&] { object->OnChange = [&](TPersaObject*) { calls << "first"; }; }, {"first"}},
        {"replaced", [&] { object->OnChange = [&](TPersaObject*) { calls << "second"; }; }, {"second"}},
        {"removed by nullptr", [&] { object->OnChange = nullptr; }, {}},
        {"set again", [&] { object->OnChange = [&](TPersaObject*) { calls << "third"; }; }, {"third"}},
        {"removed by an empty function", [&] { object->OnChange = TPersaNotifyEvent(); }, {}},
    };
    int id = 0;
    for (const Step& step : steps) {
        step.set();
        calls.clear();
        // A new Id for each step ("1", "2", and so on), because setting the Id an object already
        // has fires no event.
        object->SetId(QString::number(++id));
        EXPECT_EQ(calls, step.called) << step.what;
        EXPECT_EQ(bool(object->OnChange), !step.called.isEmpty()) << step.what;
    }
}

TEST_F(PersaObjectTest, IdChangesAndChangeTracking)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    QStringList events;
    object->OnIdChanged = [&](TPersaObject*, const QString& id) { events << "id:" + id; };
    object->OnChange = [&](TPersaObject*) { events << "change"; };

    object->SetId("A");
    // OnIdChanged comes before OnChange.
    EXPECT_EQ(events, (QStringList{"id:A", "change"}));
    EXPECT_TRUE(object->IsChanged());
    EXPECT_EQ(object->ChangeCount(), 1);
    events.clear();
    object->SetId("A");
    EXPECT_TRUE(events.isEmpty());

    // Disabling is counted. After two disables and one enable, changes are still off, so setting
    // "B" reports the new Id but leaves ChangeCount at 1.
    object->DisableChanges();
    object->DisableChanges();
    object->EnableChanges();
    object->SetId("B");
    EXPECT_EQ(events, (QStringList{"id:B"})) << "OnIdChanged fires while changes are disabled";
    EXPECT_EQ(object->ChangeCount(), 1);
    object->EnableChanges();
    // One enable more than there were disables; the object must simply stay enabled.
    object->EnableChanges();
    EXPECT_FALSE(object->ChangesDisabled());
}

TEST_F(PersaObjectTest, PartChangesReachTheOwnerAndOwnerChangesAreReported)
{
    TestPtr owner(TPersaObject::Create<TTestObject>(&connector));
    TestPtr part(TPersaObject::Create<TTestObject>(&connector));
    part->calls.clear();
    part->AttachOwner(owner.get(), nullptr);
    // Attaching the same owner a second time is no change, so a single "OwnerChanged" is expected.
    part->AttachOwner(owner.get(), nullptr);
    EXPECT_EQ(part->calls, (QStringList{"OwnerChanged"}));
    EXPECT_TRUE(part->IsOwned());
    EXPECT_EQ(part->GetOwner(), owner.get());

    owner->calls.clear();
    // A change in the part marks the owner as changed and calls the owner's ObjectChanged hook.
    part->Changed();
    EXPECT_TRUE(owner->IsChanged());
    EXPECT_EQ(owner->calls, (QStringList{"ObjectChanged"}));
    part->DetachOwner();
    EXPECT_FALSE(part->IsOwned());
}

TEST_F(PersaObjectTest, CheckIdGeneratesOnlyForAnEmptyId)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    int changes = 0;
    object->OnIdChanged = [&](TPersaObject*, const QString&) { ++changes; };
    // Fills an empty Id with one of 32 characters, without firing OnIdChanged or marking the
    // object as changed.
    object->CheckId();
    EXPECT_EQ(object->Id().size(), 32);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(object->IsChanged());

    // Spaces do not count as empty, so no Id is generated and the check refuses the value.
    object->SetId("   ");
    try {
        object->CheckId();
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Id non valido ('   ') per l'oggetto della classe TPersaTestObject");
    }
}

TEST_F(PersaObjectTest, SignaturesNamePathAndInvoke)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    object->SetId("X1");
    EXPECT_EQ(object->GetNamePath(), "TPersaTestObject.X1");
    EXPECT_TRUE(object->EqualsSignature("TPersaTestObject", "X1"));
    // The class name is compared with regard to case.
    EXPECT_FALSE(object->EqualsSignature("TPERSATESTOBJECT", "X1"));
    // The persistent signature looks at the persistent Id, which SetId does not touch. It matches
    // once SetPersistentId has run.
    EXPECT_FALSE(object->EqualsPersistentSignature("TPersaTestObject", "X1"));
    object->SetPersistentId("X1");
    EXPECT_TRUE(object->EqualsPersistentSignature("TPersaTestObject", "X1"));
    EXPECT_FALSE(object->IsIdChanged());

    EXPECT_EQ(object->Invoke("Greet", {"a", "b"}), "hello a,b");
    // An unknown method raises nothing: the message comes back as the result of Invoke.
    EXPECT_EQ(object->Invoke("Nope", {}), "Metodo 'Nope' non trovato per la classe TPersaTestObject");
}

TEST_F(PersaObjectTest, SetPersistentIdSetsTheIdWithoutMarkingChanged)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    object->SetPersistentId("P7");
    EXPECT_EQ(object->Id(), "P7");
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_FALSE(object->IsChanged());
    // Clearing the persistent Id makes the object non-persistent but leaves its Id, so the two
    // must not be taken for one value.
    object->SetPersistentId(QString());
    EXPECT_EQ(object->Id(), "P7");
    EXPECT_FALSE(object->IsPersistent());
}

TEST_F(PersaObjectTest, SavedStateRollsBackNestedLevels)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    object->SaveState();
    object->SetPersistentId("NEW");
    object->RestoreState();
    EXPECT_FALSE(object->IsPersistent()) << "a new object's state is rolled back too";

    object->SetPersistentId("P1");
    object->SetUpdateCount(1);
    // Two levels are saved while the update count is 1. The inner restore leaves the 2 set
    // afterwards; the outer one brings back 1 and clears the changed flag.
    object->SaveState();
    object->SaveState();
    object->SetUpdateCount(2);
    object->Changed();
    object->RestoreState();
    EXPECT_EQ(object->UpdateCount(), 2) << "inner level keeps the state";
    object->RestoreState();
    EXPECT_EQ(object->UpdateCount(), 1);
    EXPECT_FALSE(object->IsChanged());

    object->SaveState();
    object->SetUpdateCount(3);
    // Applying gives up the saved level, so the restore after it has nothing to go back to and the
    // count stays 3.
    object->ApplyState();
    object->RestoreState();
    EXPECT_EQ(object->UpdateCount(), 3) << "nothing to restore after apply";
}

TEST_F(PersaObjectTest, TheAttributesMadeFollowTheModelAsItChanges)
{
    // Each step changes the class's model, then makes an object of it: what
    // it holds is what the model says at that moment, whatever objects of
    // the class were made before.
    RegisterClass(TModelledObject::ClassInfo());
    TPersaClassMetadata* model = TPersaObject::Metadata(TModelledObject::ClassInfo());
    // Starts from an empty model whatever ran before, and the last line of the test empties it
    // again.
    model->AttributeMetadatas()->Clear();
    auto add = [&](const char* name, TPersaAttributeType type, const char* defaultValue) {
        TPersaAttributeMetadata* attribute = model->AttributeMetadatas()->Add();
        attribute->SetName(name);
        attribute->SetAttributeType(type);
        attribute->SetDefaultValue(defaultValue);
    };
    // Looks the attribute up at each call, because the steps rename and delete entries: after the
    // rename, "Text" is found as "Other".
    auto named = [&](const char* name) { return model->AttributeMetadatas()->Find(name); };
    struct Step
    {
        const char* what;
        std::function<void()> change;
        // Class and value of each slot's attribute, "-" for an empty slot.
        const char* count;
        const char* text;
        const char* any;
    };
    // Each step builds on the model left by the ones before, so they cannot be reordered. The
    // default "9", for example, stays in force through the later steps until "Count" is removed.
    const Step steps[] = {
        {"one attribute", [&] { add("Count", TPersaAttributeType::atInteger, "7"); }, "TPersaInteger 7", "-", "-"},
        {"a second one", [&] { add("Text", TPersaAttributeType::atString, "x"); }, "TPersaInteger 7", "TPersaString x",
         "-"},
        {"a new default", [&] { named("Count")->SetDefaultValue("9"); }, "TPersaInteger 9", "TPersaString x", "-"},
        {"renamed to a name without slot", [&] { named("Text")->SetName("Other"); }, "TPersaInteger 9", "-", "-"},
        {"renamed back", [&] { named("Other")->SetName("Text"); }, "TPersaInteger 9", "TPersaString x", "-"},
        {"into the slot for any streamable", [&] { add("Any", TPersaAttributeType::atBoolean, "True"); },
         "TPersaInteger 9", "TPersaString x", "TPersaBoolean Vero"},
        {"another type in that slot", [&] { named("Any")->SetAttributeType(TPersaAttributeType::atString); },
         "TPersaInteger 9", "TPersaString x", "TPersaString True"},
        {"one removed", [&] { delete named("Count"); }, "-", "TPersaString x", "TPersaString True"},
    };
    // Turns a slot into "class value" text for the comparison, and also checks that FindAttribute
    // returns the very object held in the slot. The text follows the attribute type: the default
    // "True" reads "Vero" as a boolean and "True" as a string.
    auto held = [](TPersaObject& object, TObject* slot, const char* name) -> QString {
        if (!slot)
            return QStringLiteral("-");
        TPersaAttribute* attribute = object.FindAttribute(QString::fromLatin1(name));
        EXPECT_EQ(static_cast<TObject*>(attribute), slot) << name << " is found by its name";
        return attribute->ClassName() + QLatin1Char(' ') + attribute->AsString();
    };
    for (const Step& step : steps) {
        step.change();
        TPersaObjectPtr<TModelledObject> object(TPersaObject::Create<TModelledObject>(&connector));
        EXPECT_EQ(held(*object, object->_Count, "Count"), step.count) << step.what;
        EXPECT_EQ(held(*object, object->_Text, "Text"), step.text) << step.what;
        EXPECT_EQ(held(*object, object->_Any, "Any"), step.any) << step.what;
    }

    // A type that its slot cannot hold is refused, as the slot refuses it.
    named("Text")->SetDefaultValue("");
    // The default "x" was replaced first. It is no integer and could raise by itself, which would
    // hide the refusal by the slot.
    named("Text")->SetAttributeType(TPersaAttributeType::atInteger);
    EXPECT_THROW(TPersaObject::Create<TModelledObject>(&connector), EPropertyConvertError);
    named("Text")->SetAttributeType(TPersaAttributeType::atString);
    named("Text")->SetDefaultValue("x");
    TPersaObjectPtr<TModelledObject> object(TPersaObject::Create<TModelledObject>(&connector));
    EXPECT_EQ(held(*object, object->_Text, "Text"), "TPersaString x") << "made again once the model is right";
    model->AttributeMetadatas()->Clear();
}

TEST_F(PersaObjectTest, MetadataOfAnUndescribedClassIsAddedToTheModel)
{
    const TClassInfo& cls = TOtherObject::ClassInfo();
    // Holds only if nothing earlier in the process has asked for this class's metadata, because
    // asking adds the entry. The test that creates a TOtherObject therefore stands further down.
    EXPECT_EQ(PersaFindClassMetadata(cls.Name()), nullptr);
    TPersaClassMetadata* metadata = TPersaObject::Metadata(cls);
    ASSERT_NE(metadata, nullptr);
    EXPECT_EQ(metadata->Name(), cls.Name());
    EXPECT_EQ(PersaFindClassMetadata(cls.Name()), metadata);
    // A second request must return the same entry, not add another one.
    EXPECT_EQ(TPersaObject::Metadata(cls), metadata);
}

TEST_F(PersaObjectTest, BodyWithoutAttributesRoundTrips)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    object->SetId("Z9");
    TMemoryStream stream;
    {
        TPersaWriter writer(stream);
        object->WriteObject(writer);
    }
    stream.SetPosition(0);
    TestPtr read(TPersaObject::Create<TTestObject>(&connector));
    {
        TPersaReader reader(stream);
        read->ReadObject(reader);
    }
    EXPECT_EQ(read->Id(), "Z9");
    // Reading sets the Id without marking the object as changed, unlike SetId.
    EXPECT_FALSE(read->IsChanged());
}

// Nothing keeps the class: the store raises instead of taking the object
// for stored, and its changes stay.
TEST_F(PersaObjectTest, StoreOfAClassKeptNowhereRaisesAndKeepsTheChanges)
{
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    object->SetId("N1");
    QStringList actions;
    object->OnStoreAction = [&](TPersaObject*, bool before) { actions << (before ? "before" : "after"); };
    try {
        object->Store();
        ADD_FAILURE() << "taken for stored";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "L'oggetto TPersaTestObject('N1') non è memorizzato: la classe non è tenuta da nessun "
                               "archivio");
    }
    // The store action is announced before the attempt. The "after" call is missing because the
    // exception cuts it off.
    EXPECT_EQ(actions, (QStringList{"before"}));
    EXPECT_TRUE(object->IsChanged());
    EXPECT_FALSE(object->IsPersistent());
    // The broker has logged nothing, so the refusal came before any work was handed to it.
    EXPECT_TRUE(connector.TestBroker().Log.isEmpty());
}

// ---- Notifiers ----------------------------------------------------------------------

TEST_F(PersaObjectTest, NotifiersFilterByClassAndParts)
{
    QStringList seen;
    // A notifier made without a list joins the common one by itself, and deleting it takes it out
    // again, as the counts at the end show.
    auto* forTest = new TPersaObjectNotifier(&TTestObject::ClassInfo());
    forTest->OnObjectCreated = [&](TPersaObject* o) { seen << "test:" + o->ClassName(); };
    // No class means no filter by class, and the second argument includes objects that are parts
    // of another.
    auto* all = new TPersaObjectNotifier(nullptr, true);
    all->OnNotify = [&](TPersaObject* o, TPersaObjectNotification n) {
        // The number is the kind of notification: 1 shows up for a creation and 0 for a change.
        seen << QString("all:%1:%2").arg(o->ClassName()).arg(int(n));
    };
    TPersaObjectPtr<TOtherObject> other(TPersaObject::Create<TOtherObject>(&connector));
    TestPtr test(TPersaObject::Create<TTestObject>(&connector));
    // For one event the notifiers are called in the order they were made, so "test" comes before
    // "all".
    EXPECT_EQ(seen, (QStringList{"all:TPersaOtherTestObject:1", "test:TPersaTestObject", "all:TPersaTestObject:1"}));

    seen.clear();
    test->AttachOwner(other.get(), nullptr);
    test->Changed();
    EXPECT_EQ(seen, (QStringList{"all:TPersaOtherTestObject:0", "all:TPersaTestObject:0"}))
        << "the owner hears first; a part reaches only notifiers that include parts";
    EXPECT_EQ(PersaObjectNotifiers()->Count(), 2);
    delete forTest;
    EXPECT_EQ(PersaObjectNotifiers()->Count(), 1);
}

TEST_F(PersaObjectTest, NotifierRemovingItselfDuringANotification)
{
    // A separate list, so the notifiers here do not mix with the common one and hear just the two
    // direct Notify calls.
    TPersaObjectNotifiers list;
    QStringList seen;
    auto* first = new TPersaObjectNotifier(nullptr, false, &list);
    auto* second = new TPersaObjectNotifier(nullptr, false, &list);
    first->OnObjectChanged = [&](TPersaObject*) {
        seen << "first";
        // Changes the list while it is being walked. If the later entries moved up at once, the
        // walk would step over the second notifier.
        list.Remove(first);
        new TPersaObjectNotifier(nullptr, false, &list);
    };
    second->OnObjectChanged = [&](TPersaObject*) { seen << "second"; };
    TestPtr object(TPersaObject::Create<TTestObject>(&connector));
    list.Notify(object.get(), TPersaObjectNotification::onChanged);
    EXPECT_EQ(seen, (QStringList{"first", "second"}));
    // Two notifiers, less the removed one, plus the added one, gives 2. The second has moved to
    // index 0 once the walk is over.
    EXPECT_EQ(list.Count(), 2) << "no empty place is left and the added one stays";
    EXPECT_EQ(list.Items(0), second);

    list.Disable();
    seen.clear();
    list.Notify(object.get(), TPersaObjectNotification::onChanged);
    EXPECT_TRUE(seen.isEmpty());
}

} // namespace
