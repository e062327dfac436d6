// Parts, references, their containers, the serialisers of the framework's
// own types and the class model in the JSON form.
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaJSON.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaTestBroker.h"

#include "Reflection.h"
#include "Streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Sends object graphs and class models through the JSON form: a test builds them in memory, writes
// them, reads the text back and compares values, identities and bytes. Three small classes make up
// the graph, an order with parts and references, the customer it refers to and the line it holds
// as a part. SetUp registers them and describes their attributes first, because members of the
// text are matched against that description. The fixture's connector holds the stored customers
// that an Id in the text leads to. The PersaJSONModel tests need no fixture and work on a
// TPersaModel alone.
class TJsonCustomer : public TPersaObject
{
    // The macro is what declares ClassInfo(), whose body stands further down, outside the unnamed
    // namespace.
    TAVORIN_CLASS_INFO

public:
    // This signature is the one Factory<TPersaConnector*>() names in ClassInfo(), so the two have
    // to change together.
    explicit TJsonCustomer(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // The slots start null and the tests use them without assigning them: creating the object
    // through the framework fills them. The slot _Name pairs with the attribute described as Name.
    TPersaString* _Name = nullptr;
    // Points back at orders, which lets the cycle test close a loop from an order to a customer
    // and back.
    TPersaReferences* _Favourites = nullptr;
};

// Serves as the part of an order and is described as embedded, where the other two classes are
// stored. It can be read without an Id, from text as short as {"Product": "A", "Qty": 1}.
class TJsonLine : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TJsonLine(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaString* _Product = nullptr;
    TPersaInteger* _Qty = nullptr;
};

// Every kind of attribute once.
class TJsonOrder : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TJsonOrder(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaInteger* _Count = nullptr;
    TPersaFloat* _Ratio = nullptr;
    TPersaCurrency* _Price = nullptr;
    TPersaBoolean* _Active = nullptr;
    TPersaString* _Code = nullptr;
    TPersaDateTime* _Born = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
    TPersaGraphic* _Picture = nullptr;
    TPersaDate* _Day = nullptr;
    TPersaTime* _At = nullptr;
    // Set and read here as a plain integer; describe() gives it no enumeration name.
    TPersaEnum* _Kind = nullptr;
    // A single part, written in place with its members, unlike the single reference below.
    TPersaPart* _Main = nullptr;
    TPersaReference* _Customer = nullptr;
    TPersaParts* _Lines = nullptr;
    // Holds references, yet their objects are written out in full, so reading needs both the Id
    // and the other members of an element.
    TPersaReferences* _Followers = nullptr;
};

} // namespace

const TClassInfo& TJsonCustomer::ClassInfo()
{
    using C = TJsonCustomer;
    // A function static is built once, on the first call, and keeps its address. The retrieval
    // test depends on that when it compares class pointers.
    static const TClassInfo info(TClassInfoBuilder<C>("TJsonCustomer")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Favourites", &C::_Favourites));
    return info;
}

const TClassInfo& TJsonLine::ClassInfo()
{
    using C = TJsonLine;
    static const TClassInfo info(TClassInfoBuilder<C>("TJsonLine")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Product", &C::_Product)
                                     .Field("_Qty", &C::_Qty));
    return info;
}

const TClassInfo& TJsonOrder::ClassInfo()
{
    using C = TJsonOrder;
    // Each field name is the attribute name given to describe() with an underscore in front. A new
    // attribute needs the slot, its entry here and its entry in SetUp.
    static const TClassInfo info(TClassInfoBuilder<C>("TJsonOrder")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Count", &C::_Count)
                                     .Field("_Ratio", &C::_Ratio)
                                     .Field("_Price", &C::_Price)
                                     .Field("_Active", &C::_Active)
                                     .Field("_Code", &C::_Code)
                                     .Field("_Born", &C::_Born)
                                     .Field("_Data", &C::_Data)
                                     .Field("_Notes", &C::_Notes)
                                     .Field("_Picture", &C::_Picture)
                                     .Field("_Day", &C::_Day)
                                     .Field("_At", &C::_At)
                                     .Field("_Kind", &C::_Kind)
                                     .Field("_Main", &C::_Main)
                                     .Field("_Customer", &C::_Customer)
                                     .Field("_Lines", &C::_Lines)
                                     .Field("_Followers", &C::_Followers));
    return info;
}

namespace {

using A = TPersaAttributeType;

// Completes the metadata of a class and may be called again for the same class. A name that is
// already there is left as it stands, so a different type passed for it later has no effect.
void describe(const TClassInfo& cls, TPersaPersistence persistence,
              std::initializer_list<std::tuple<const char*, A, const char*>> attributes)
{
    TPersaClassMetadata* metadata = TPersaObject::Metadata(cls);
    metadata->SetPersistence(persistence);
    for (const auto& [name, type, objectClass] : attributes) {
        // SetUp runs before each test while the metadata stays with the class, so without this
        // check the second test would add the attributes twice.
        if (metadata->AttributeMetadatas()->Find(QString::fromLatin1(name)))
            continue;
        TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(name));
        attribute->SetAttributeType(type);
        // Null for plain values. For parts and references it names the class to use when an
        // element of the text carries no ClassName of its own.
        if (objectClass)
            attribute->SetObjectClassName(QString::fromLatin1(objectClass));
    }
}

// Returns the whole content whatever the current position is, and leaves the stream at its end. A
// caller that wants to read the stream again has to rewind it first.
QByteArray bytesOf(TStream& stream)
{
    // The bytes need no initial value because the read below fills the full size. An empty stream
    // gives an empty array.
    QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
    stream.SetPosition(0);
    stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

QByteArray textOf(TPersistent* object)
{
    TMemoryStream stream;
    PersaWriteObject(&stream, TPersaStreamFormat::sfJSON, object);
    return bytesOf(stream);
}

// Reads into an object that exists already, so the tests can see what is replaced, what is kept
// and what a refused text leaves behind.
void readInto(const QByteArray& text, TPersistent* object)
{
    TMemoryStream stream;
    stream.WriteBuffer(text);
    // Writing leaves the position behind the last byte; without the rewind the reader would find
    // no text.
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfJSON, object);
}

// Turns an expected error into text that can be compared. An exception of a type not derived from
// Exception passes through and fails the test.
QString messageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.Message();
    }
    // Matches none of the expected messages, so an action that wrongly succeeds shows up as a
    // failed comparison.
    return QStringLiteral("<no error>");
}

// The test framework builds a new fixture for each test, so the connector and its broker start
// empty each time. Class registration and metadata are shared by the whole process and stay.
class PersaJSONGraph : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Registration outlives a test, hence the lookup before each RegisterClass.
        for (const TClassInfo* cls : {&TJsonCustomer::ClassInfo(), &TJsonLine::ClassInfo(), &TJsonOrder::ClassInfo()})
            if (!FindClass(cls->Name()))
                RegisterClass(*cls);
        PersaCreateObjectNotifiers();
        // Favourites names TJsonOrder before that class is described below. Only the name is
        // passed on, so customer and order can refer to each other in either order.
        describe(TJsonCustomer::ClassInfo(), TPersaPersistence::peStored,
                 {{"Name", A::atString, nullptr}, {"Favourites", A::atReferences, "TJsonOrder"}});
        describe(TJsonLine::ClassInfo(), TPersaPersistence::peEmbedded,
                 {{"Product", A::atString, nullptr}, {"Qty", A::atInteger, nullptr}});
        describe(TJsonOrder::ClassInfo(), TPersaPersistence::peStored,
                 {{"Count", A::atInteger, nullptr},      {"Ratio", A::atFloat, nullptr},
                  {"Price", A::atCurrency, nullptr},     {"Active", A::atBoolean, nullptr},
                  {"Code", A::atString, nullptr},        {"Born", A::atDateTime, nullptr},
                  {"Data", A::atBlob, nullptr},          {"Notes", A::atMemo, nullptr},
                  {"Picture", A::atGraphic, nullptr},    {"Day", A::atDate, nullptr},
                  {"At", A::atTime, nullptr},            {"Kind", A::atEnum, nullptr},
                  {"Main", A::atPart, "TJsonLine"},      {"Customer", A::atReference, "TJsonCustomer"},
                  {"Lines", A::atParts, "TJsonLine"},    {"Followers", A::atReferences, "TJsonCustomer"}});
        // Objects that the reader makes itself have no connector passed to them and take the
        // default one.
        PersaSetDefaultConnector(&FConnector);
    }
    // The connector is a member of the fixture and dies with it, so the default pointer must not
    // outlast the test.
    void TearDown() override { PersaSetDefaultConnector(nullptr); }

    // Creates an object on the fixture's connector. Without an id it has none yet, which suits a
    // target whose Id is to come from the text.
    template <class T>
    TPersaObjectPtr<T> make(const QString& id = QString())
    {
        TPersaObjectPtr<T> object(TPersaObject::Create<T>(&FConnector));
        if (!id.isEmpty())
            object->SetId(id);
        return object;
    }
    // Makes a customer that the broker can find by class and Id. Id and name are set before Store
    // so that the record contains them, and the returned pointer lets a test compare identity
    // afterwards.
    TPersaObjectPtr<TJsonCustomer> storedCustomer(const QString& id, const QString& name)
    {
        TPersaObjectPtr<TJsonCustomer> customer = make<TJsonCustomer>(id);
        customer->_Name->SetAsString(name);
        customer->Store();
        return customer;
    }
    // Returns a bare pointer; the callers hand it straight to a part or a parts container. Being
    // static, it takes the connector as an argument.
    static TJsonLine* line(TPersaConnector* connector, const QString& product, int qty)
    {
        auto* result = TPersaObject::Create<TJsonLine>(connector);
        result->_Product->SetAsString(product);
        result->_Qty->SetAsInteger(qty);
        return result;
    }
    // Gives the Ids in container order, as in "C2,C1", so one comparison covers count, order and
    // duplicates. An empty container gives an empty string.
    static QString followers(TJsonOrder* order)
    {
        QStringList ids;
        // The Ids come from the reference entries, not from the objects behind them.
        for (int i = 0; i < order->_Followers->Count(); ++i)
            ids << order->_Followers->RefItems(i)->ObjectId();
        return ids.join(u',');
    }
    // Joins each product and quantity with an x: Carta with 10 and Colla with 2 give
    // "Cartax10,Collax2".
    static QString lines(TJsonOrder* order)
    {
        QStringList items;
        for (int i = 0; i < order->_Lines->Count(); ++i) {
            // The cast is unchecked and holds because Lines is described with TJsonLine and filled
            // with nothing else here.
            auto* item = static_cast<TJsonLine*>(order->_Lines->Items(i));
            items << item->_Product->AsString() + u'x' + QString::number(item->_Qty->AsInteger());
        }
        return items.join(u',');
    }

    // Objects made in a test body are destroyed before the fixture, so they do not outlive the
    // connector they are bound to.
    TTestConnector FConnector;
};

// Builds one order with a value in every attribute, reads its text into an empty order and writes
// that one again. The values sit at the edges of their kinds, where a lossy conversion would show.
TEST_F(PersaJSONGraph, AnObjectWithEveryKindReadsBackAndWritesTheSameBytes)
{
    TPersaObjectPtr<TJsonCustomer> rossi = storedCustomer(QStringLiteral("C1"), QStringLiteral("Rossi"));
    TPersaObjectPtr<TJsonCustomer> bianchi = storedCustomer(QStringLiteral("C2"), QStringLiteral("Bianchi"));
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    order->_Count->SetAsInteger(-7);
    // 0.1 has no exact binary form, so the text needs enough digits to give the same double back.
    order->_Ratio->SetAsFloat(0.1);
    // The raw value counts ten-thousandths, so this is -922337203685477.5808. That is more digits
    // than a double holds, and a detour through one would change it.
    order->_Price->SetAsCurrency(Currency::FromRaw(INT64_MIN));
    order->_Active->SetAsBoolean(true);
    // Quotes have to be escaped, and the last character lies outside the basic plane, so it takes
    // two UTF-16 units in a QString.
    order->_Code->SetAsString(QStringLiteral("Ordine \"uno\" àè€ \U0001F600"));
    // The fraction is 7/16 and therefore exact in binary, which keeps rounding out of the
    // comparison.
    order->_Born->SetAsDateTime(45306.4375);
    // A zero byte would end a C string and FF is never valid in UTF-8, so the bytes survive only
    // if they are encoded as text.
    order->_Data->SetBytes(QByteArray::fromHex("00ff"));
    // The carriage return must survive; turning line ends into a bare newline would alter the
    // memo.
    order->_Notes->SetValue(QStringLiteral("a\r\nb"));
    order->_Picture->SetBytes(QByteArray::fromHex("89504E47"));
    order->_Day->SetAsDate(2);
    order->_At->SetAsTime(0.25);
    order->_Kind->SetAsInteger(3);
    order->_Main->SetValue(line(&FConnector, QStringLiteral("Penna"), 1));
    // Rossi is stored already. Reading relies on that, since the text gives just a class and an Id
    // to look up.
    order->_Customer->SetValue(rossi.get());
    order->_Lines->Add(line(&FConnector, QStringLiteral("Carta"), 10));
    order->_Lines->Add(line(&FConnector, QStringLiteral("Colla"), 2));
    // Added against the order of their Ids, so a container that sorted them would give "C1,C2" and
    // fail below.
    order->_Followers->Add(bianchi.get());
    order->_Followers->Add(rossi.get());

    const QByteArray text = textOf(order.get());
    // A reference is its class and Id; a container of references holds the objects.
    EXPECT_TRUE(text.contains("\"Customer\": {\n    \"ClassName\": \"TJsonCustomer\",\n    \"Id\": \"C1\"\n  }"))
        << text.toStdString();
    // Bianchi occurs in the order only as a follower, so finding the name shows that the container
    // wrote the object itself.
    EXPECT_TRUE(text.contains("\"Name\": \"Bianchi\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("\"Product\": \"Colla\"")) << text.toStdString();

    // Made without an Id: the "O1" checked below can only have come from the text.
    TPersaObjectPtr<TJsonOrder> back = make<TJsonOrder>();
    readInto(text, back.get());
    EXPECT_EQ(back->Id(), QStringLiteral("O1"));
    EXPECT_EQ(back->_Price->AsCurrency().Raw(), INT64_MIN);
    EXPECT_EQ(back->_Picture->Bytes(), order->_Picture->Bytes());
    EXPECT_EQ(static_cast<TJsonLine*>(back->_Main->Value())->_Product->AsString(), QStringLiteral("Penna"));
    // Compares addresses: the Id leads to the customer that rossi holds, not to a second copy with
    // equal values.
    EXPECT_EQ(back->_Customer->Value(), rossi.get());
    EXPECT_EQ(lines(back.get()), QStringLiteral("Cartax10,Collax2"));
    EXPECT_EQ(followers(back.get()), QStringLiteral("C2,C1"));
    // Writing again also covers the attributes not compared one by one, such as the count, the
    // ratio and the dates.
    EXPECT_EQ(textOf(back.get()), text);
}

// Reading a container of references sets its content to what the text lists, in that order.
// Objects that drop out stay alive and stored.
TEST_F(PersaJSONGraph, AReferencesContainerKeepsExactlyTheObjectsReadAndDisposesNone)
{
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    TPersaObjectPtr<TJsonCustomer> c2 = storedCustomer(QStringLiteral("C2"), QStringLiteral("Due"));
    TPersaObjectPtr<TJsonCustomer> c3 = storedCustomer(QStringLiteral("C3"), QStringLiteral("Tre"));
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    for (TJsonCustomer* c : {c1.get(), c2.get(), c3.get()})
        order->_Followers->Add(c);
    struct TCase
    {
        const char* Followers;
        const char* Expected;
    };
    // The cases share one order, so each starts from the result of the one before. The first drops
    // C2 and puts C3 ahead of C1, the second lists C2 twice and keeps it once, and the last
    // empties the container.
    for (const TCase& c : {
             TCase{R"([{"ClassName": "TJsonCustomer", "Id": "C3"}, {"Id": "C1"}])", "C3,C1"},
             TCase{R"([{"ClassName": "TJsonCustomer", "Id": "C2"}, {"ClassName": "TJsonCustomer", "Id": "C2"}])", "C2"},
             // Elements without an Id are skipped; a new Id makes a new object.
             TCase{R"([{"Name": "Senza"}, {"Id": "C9", "Name": "Nuovo"}, {"Id": "C1"}])", "C9,C1"},
             TCase{"[]", ""},
         }) {
        // Wraps the array into a full object, for example {"Followers": []}.
        readInto(QByteArray("{\"Followers\": ") + c.Followers + "}", order.get());
        EXPECT_EQ(followers(order.get()), QString::fromLatin1(c.Expected)) << c.Followers;
    }
    // The objects are records of their own: reading never disposes one.
    for (const QString& entry : FConnector.TestBroker().Log)
        EXPECT_FALSE(entry.startsWith(QStringLiteral("dispose"))) << entry.toStdString();
    // Only the three customers stored at the start: the order was never stored, and C9, made while
    // reading, gets no record.
    EXPECT_EQ(FConnector.TestBroker().Records.size(), 3);
    // C2 was read from elements that held just a class and an Id, and members missing from the
    // text leave their attributes alone.
    EXPECT_EQ(c2->_Name->AsString(), QStringLiteral("Due"));
}

// Parts in the text take the place of those the order had instead of joining them. An empty array
// empties the container, and null clears a single part or reference.
TEST_F(PersaJSONGraph, PartsAreReadBackAndReplaceTheOldOnesNullClearsAnElement)
{
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    order->_Lines->Add(line(&FConnector, QStringLiteral("Vecchia"), 1));
    order->_Main->SetValue(line(&FConnector, QStringLiteral("Vecchia"), 1));
    // The first line and Main carry no ClassName and take the class from the metadata. The second
    // line names its class, and both forms must give a TJsonLine.
    readInto(R"({"Lines": [{"Product": "A", "Qty": 1}, {"ClassName": "TJsonLine", "Product": "B", "Qty": 2}],
                 "Main": {"Product": "M", "Qty": 3}})",
             order.get());
    EXPECT_EQ(lines(order.get()), QStringLiteral("Ax1,Bx2"));
    EXPECT_EQ(static_cast<TJsonLine*>(order->_Main->Value())->_Qty->AsInteger(), 3);
    // The reference has to be set before the next read, otherwise the null for Customer would have
    // nothing to clear.
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    order->_Customer->SetValue(c1.get());
    readInto(R"({"Lines": [], "Main": null, "Customer": null})", order.get());
    EXPECT_EQ(order->_Lines->Count(), 0);
    EXPECT_FALSE(order->_Main->HasValue());
    EXPECT_FALSE(order->_Customer->HasReference());
    // The one record is C1. Clearing the reference did not remove it, and neither the order nor
    // its lines were ever stored.
    EXPECT_EQ(FConnector.TestBroker().Records.size(), 1);
}

// Each text has one member of the wrong shape, class or name. The message must say which one, and
// the order must keep all it had, including members that were valid in the same text.
TEST_F(PersaJSONGraph, BadComplexMembersAreRefusedAndLeaveTheObjectAsItWas)
{
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    struct TCase
    {
        const char* Text;
        const char* Expected;
    };
    // The texts cover an object where an array belongs and the reverse, a number as an element, an
    // unknown class, a known class that does not fit the attribute, a ClassName that is no string,
    // and errors inside an element.
    for (const TCase& c : {
             TCase{R"({"Lines": {"Product": "A"}})", "TJsonOrder.Lines needs a JSON array"},
             TCase{R"({"Lines": [1]})", "TJsonOrder.Lines needs a JSON object"},
             TCase{R"({"Lines": [{"ClassName": "TJsonCustomer"}]})", "The class TJsonCustomer of TJsonOrder.Lines"},
             TCase{R"({"Lines": [{"Product": 5}]})", "\"Product\""},
             TCase{R"({"Main": {"ClassName": "TNoSuchClass"}})", "The class TNoSuchClass"},
             TCase{R"({"Customer": {"ClassName": 7, "Id": "C1"}})", "\"ClassName\" of TJsonOrder.Customer must be a string"},
             TCase{R"({"Customer": [{"Id": "C1"}]})", "TJsonOrder.Customer needs a JSON object"},
             TCase{R"({"Followers": [{"ClassName": "TJsonLine", "Id": "L1"}]})", "The class TJsonLine"},
             TCase{R"({"Followers": [{"Id": "C1", "Nope": 1}]})", "\"Nope\" names no attribute of TJsonCustomer"},
         }) {
        // A new order for each case, so a change made by one text cannot hide behind the next.
        TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
        order->_Code->SetAsString(QStringLiteral("KEEP"));
        order->_Lines->Add(line(&FConnector, QStringLiteral("Tenuta"), 1));
        order->_Followers->Add(c1.get());
        // The text is edited as a string: mid(1) below drops its opening brace, so {"Lines": [1]}
        // becomes {"Code": "NEW", "Lines": [1]}.
        const QString text = QString::fromUtf8(c.Text);
        const QString message = messageOf([&] {
            readInto((QStringLiteral("{\"Code\": \"NEW\", ") + text.mid(1)).toUtf8(), order.get());
        });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Expected))) << c.Text << " -> " << message.toStdString();
        // The valid Code comes before the bad member. Still finding KEEP shows that nothing is
        // assigned until the whole text has passed.
        EXPECT_EQ(order->_Code->AsString(), QStringLiteral("KEEP")) << c.Text;
        EXPECT_EQ(lines(order.get()), QStringLiteral("Tenutax1")) << c.Text;
        // All cases share the follower c1, so it also has to come through each refusal unchanged.
        EXPECT_EQ(followers(order.get()), QStringLiteral("C1")) << c.Text;
    }
}

// The order lists a customer whose favourites list the order again. Writing objects in full would
// never end here, so an object already being written appears the second time as class and Id only.
TEST_F(PersaJSONGraph, ACycleThroughReferencesIsWrittenAsAReference)
{
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    // Stored so that O1 is a record the Id in the text can lead to when it is read back.
    order->Store();
    order->_Followers->Add(c1.get());
    c1->_Favourites->Add(order.get());
    const QByteArray text = textOf(order.get());
    // The indentation is part of the comparison: the inner reference sits in the favourites of a
    // follower, three levels down.
    EXPECT_TRUE(text.contains("\"Favourites\": [\n        {\n          \"ClassName\": \"TJsonOrder\",\n          \"Id\": \"O1\"\n        }\n      ]"))
        << text.toStdString();
    TPersaObjectPtr<TJsonOrder> back = make<TJsonOrder>();
    readInto(text, back.get());
    EXPECT_EQ(followers(back.get()), QStringLiteral("C1"));
    EXPECT_EQ(textOf(back.get()).toStdString(), text.toStdString());
}

// Calls the serialiser's lookups directly. Retrieving demands a known class and a stored object,
// while retrieving or creating falls back to a new object.
TEST_F(PersaJSONGraph, RetrievalByClassNameAndId)
{
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    TPersaReferenceSerializer serializer;
    {
        // The smart pointer takes the returned object, and the block lets go of it before the
        // error cases run.
        TPersaObjectPtr<TPersaObject> found(serializer.RetrievePersaObject(QStringLiteral("TJsonCustomer"), QStringLiteral("C1"), &FConnector));
        EXPECT_EQ(found.get(), c1.get());
    }
    EXPECT_EQ(messageOf([&] { serializer.RetrievePersaObject(QStringLiteral("TNope"), QStringLiteral("C1"), nullptr); }),
              QStringLiteral("Class not found. (ClassName=TNope ) "));
    // TStringList is no persistent object class, and it is reported in the same words as a name
    // nobody knows.
    EXPECT_EQ(messageOf([&] { serializer.RetrievePersaObject(QStringLiteral("TStringList"), QStringLiteral("C1"), nullptr); }),
              QStringLiteral("Class not found. (ClassName=TStringList ) "));
    // Here the class is found and the record is not, so the message names the Id as well.
    EXPECT_EQ(messageOf([&] { serializer.RetrievePersaObject(QStringLiteral("TJsonCustomer"), QStringLiteral("C7"), nullptr); }),
              QStringLiteral("Object not found. (ClassName=TJsonCustomer - Id=C7) "));
    {
        // Three outcomes follow: a stored Id gives the live object, an unknown Id gives a new
        // object that carries it, and an empty Id gives a new object. Neither new one is
        // persistent.
        TPersaObjectPtr<TPersaObject> same(
            serializer.RetrieveOrCreatePersaObject(QStringLiteral("TJsonCustomer"), QStringLiteral("C1"), &FConnector));
        EXPECT_EQ(same.get(), c1.get());
        TPersaObjectPtr<TPersaObject> made(
            serializer.RetrieveOrCreatePersaObject(QStringLiteral("TJsonCustomer"), QStringLiteral("C7"), &FConnector));
        EXPECT_EQ(made->Id(), QStringLiteral("C7"));
        EXPECT_FALSE(made->IsPersistent());
        TPersaObjectPtr<TPersaObject> fresh(serializer.RetrieveOrCreatePersaObject(QStringLiteral("TJsonCustomer"), QString(), &FConnector));
        EXPECT_TRUE(fresh->InheritsFrom(TJsonCustomer::ClassInfo()));
        EXPECT_FALSE(fresh->IsPersistent());
    }
    // Filled with a dummy text so that the checks can tell an argument that was written from one
    // left alone.
    QString idProp = QStringLiteral("x"), altProp = QStringLiteral("x");
    const TClassInfo* cls = nullptr;
    EXPECT_TRUE(RetrievePersaObjectClass(QStringLiteral("TJsonCustomer"), idProp, altProp, cls));
    EXPECT_EQ(cls, &TJsonCustomer::ClassInfo());
    EXPECT_EQ(idProp, QStringLiteral("Id"));
    EXPECT_EQ(altProp, QStringLiteral("Id"));
    // On failure all three results are reset. The class pointer still held the customer class from
    // the call above, so a stale value would show.
    EXPECT_FALSE(RetrievePersaObjectClass(QStringLiteral("TStringList"), idProp, altProp, cls));
    EXPECT_EQ(cls, nullptr);
    EXPECT_TRUE(idProp.isEmpty() && altProp.isEmpty());
}

// Covers the two list types that stand outside an object's attributes, then checks which
// serialiser the configuration picks for each class.
TEST_F(PersaJSONGraph, ObjectListsAndReferenceListsReadBackWhatWasWritten)
{
    TPersaObjectPtr<TJsonCustomer> c1 = storedCustomer(QStringLiteral("C1"), QStringLiteral("Uno"));
    TPersaObjectPtr<TJsonCustomer> c2 = storedCustomer(QStringLiteral("C2"), QStringLiteral("Due"));
    TPersaJsonConfiguration& configuration = PersaNeonConfiguration();

    TPersaObjectList list;
    // C2 goes in first, so a list rebuilt in Id order would fail the checks by index.
    for (TJsonCustomer* c : {c2.get(), c1.get()}) {
        // Gives the list a reference of its own, beside the ones that c1 and c2 hold.
        c->AddRef();
        list.Add(c);
    }
    TPersaCustomSerializer* listSerializer = configuration.SerializerFor(TPersaObjectList::ClassInfo());
    // Asserted, not expected, because the next steps dereference the pointer.
    ASSERT_NE(listSerializer, nullptr);
    TPersaJsonValue written;
    ASSERT_TRUE(listSerializer->Serialize(&list, written));
    TPersaObjectList other;
    // An unrelated customer that has to be gone after reading: the count must be 2, not 3.
    other.Add(TPersaObject::Create<TJsonCustomer>(&FConnector));
    listSerializer->Deserialize(written, &other);
    ASSERT_EQ(other.Count(), 2);
    EXPECT_EQ(other.Items(0), c2.get());
    EXPECT_EQ(other.Items(1), c1.get());
    // A bare list has no attribute description to supply a class, so unlike an element of
    // Followers its items need ClassName as well as Id.
    EXPECT_TRUE(messageOf([&] { listSerializer->Deserialize(PersaParseJson(QStringLiteral("[{\"Id\": \"C1\"}]")), &other); })
                    .contains(QStringLiteral("item 0 of the object list needs both")));
    // The refused text held one item, so a count of 2 shows that the list was not cleared before
    // the check.
    EXPECT_EQ(other.Count(), 2);

    TPersaObjectReferenceList references(false, &FConnector, nullptr);
    references.Add(c1.get());
    // Names an object that was never stored. Such an entry is written from its class name and Id
    // alone, without the object having to exist.
    references.Add()->ReferenceObject(QStringLiteral("TJsonCustomer"), QStringLiteral("C5"));
    TPersaCustomSerializer* refSerializer = configuration.SerializerFor(TPersaObjectReferenceList::ClassInfo());
    ASSERT_NE(refSerializer, nullptr);
    ASSERT_TRUE(refSerializer->Serialize(&references, written));
    EXPECT_EQ(PersaJsonToText(written, false),
              QStringLiteral(R"([{"ClassName":"TJsonCustomer","Id":"C1"},{"ClassName":"TJsonCustomer","Id":"C5"}])"));
    TPersaObjectReferenceList back(false, &FConnector, nullptr);
    // An old entry that reading must replace, as with the object list above.
    back.Add()->ReferenceObject(QStringLiteral("TJsonCustomer"), QStringLiteral("OLD"));
    refSerializer->Deserialize(written, &back);
    ASSERT_EQ(back.Count(), 2);
    // Compares the entry for C5, which no stored object backs.
    EXPECT_EQ(back.RefItems(1)->Signature(), references.RefItems(1)->Signature());
    TPersaJsonValue again;
    refSerializer->Serialize(&back, again);
    EXPECT_EQ(again, written);

    // Each type has its serialiser, the attribute classes' descendants included.
    const char* order[] = {"TPersaReferenceSerializer",          "TPersaReferencesSerializer",
                           "TPersaPartsSerializer",              "TPersaObjectListSerializer",
                           "TPersaObjectReferenceListSerializer", "TPersaAttributeMetadatasSerializer",
                           "TPersaClassMetadatasSerializer",     "TPersaGraphicSerializer"};
    // The loop below indexes up to 7, so the size is settled first.
    ASSERT_EQ(configuration.Serializers().size(), 8u);
    // Listed in the order in which the configuration holds its serialisers. A serialiser added in
    // between shifts the indexes here and in the last check.
    const TClassInfo* types[] = {&TPersaReference::ClassInfo(),          &TPersaReferences::ClassInfo(),
                                 &TPersaParts::ClassInfo(),              &TPersaObjectList::ClassInfo(),
                                 &TPersaObjectReferenceList::ClassInfo(), &TPersaAttributeMetadatas::ClassInfo(),
                                 &TPersaClassMetadatas::ClassInfo(),     &TPersaGraphic::ClassInfo()};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(configuration.SerializerFor(*types[i]), configuration.Serializers()[std::size_t(i)].get()) << order[i];
    // A plain blob has no serialiser of its own; the entry for graphics does not apply to it.
    EXPECT_EQ(configuration.SerializerFor(TPersaBlob::ClassInfo()), nullptr);
    // This class has no entry itself. The lookup must reach its parent TPersaReferences, whose
    // serialiser stands at index 1.
    static const TClassInfo derived(QStringLiteral("TJsonDerivedReferences"), &TPersaReferences::ClassInfo());
    EXPECT_EQ(configuration.SerializerFor(derived), configuration.Serializers()[1].get());
}

TEST_F(PersaJSONGraph, AnEmptyPictureIsAnEmptyTextAndAnEmptyTextClearsIt)
{
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    TPersaGraphicSerializer serializer;
    TPersaJsonValue value;
    // The picture of a new order holds no bytes. Calling the serialiser directly shows its own
    // answer, before the rule that leaves out empty members applies.
    ASSERT_TRUE(serializer.Serialize(order->_Picture, value));
    EXPECT_EQ(value, TPersaJsonValue::String(QString()));
    // Gives the picture some content first, otherwise the empty text would have nothing to clear.
    order->_Picture->SetBytes(QByteArray("abc"));
    readInto(R"({"Picture": ""})", order.get());
    EXPECT_TRUE(order->_Picture->Bytes().isEmpty());
    // Left out while empty, as every value at its default.
    EXPECT_FALSE(textOf(order.get()).contains("Picture"));
}

// Under the JSON format a part or reference kept in a blob is written as
// the object's XML text, and read back from it.
TEST_F(PersaJSONGraph, AnElementKeptInABlobReadsBackUnderTheJsonFormat)
{
    // Changes the connector of this test only, and has to come before the part is saved.
    FConnector.SetBlobStreamFormat(TPersaStreamFormat::sfJSON);
    TPersaObjectPtr<TJsonOrder> order = make<TJsonOrder>(QStringLiteral("O1"));
    order->_Main->SetValue(line(&FConnector, QStringLiteral("Nel blob"), 4));
    TMemoryStream stream;
    order->_Main->SaveObjectToStream(&stream);
    // XML text starts with an angle bracket, where JSON would start with a brace.
    EXPECT_TRUE(bytesOf(stream).startsWith("<")) << bytesOf(stream).toStdString();
    TPersaObjectPtr<TJsonOrder> back = make<TJsonOrder>(QStringLiteral("O2"));
    // bytesOf left the stream at its end, so loading has to start from the front again.
    stream.SetPosition(0);
    back->_Main->LoadObjectFromStream(&stream);
    // Stops the test when no part was loaded, since the value is dereferenced below.
    ASSERT_TRUE(back->_Main->HasValue());
    auto* read = static_cast<TJsonLine*>(back->_Main->Value());
    EXPECT_EQ(read->_Product->AsString(), QStringLiteral("Nel blob"));
    EXPECT_EQ(read->_Qty->AsInteger(), 4);
    FConnector.SetBlobStreamFormat(TPersaStreamFormat::sfBinary);
}

// ---- The class model ------------------------------------------------------------------

void fillModel(TPersaModel& model)
{
    // The tests below count on this exact content: two classes, the first with three attributes in
    // the order string, reference, enumeration. The first class also has to match the stored
    // model.json byte for byte.
    TPersaClassMetadata* order = model.ClassMetadatas()->Add();
    order->SetName(QStringLiteral("TOrdine"));
    order->SetPersistence(TPersaPersistence::peStored);
    order->SetStorageName(QStringLiteral("ORDINI"));
    TPersaAttributeMetadata* code = order->AttributeMetadatas()->Add();
    code->SetName(QStringLiteral("Codice"));
    code->SetAttributeType(A::atString);
    code->SetSize(20);
    code->SetIsRequired(true);
    // The quotes and the accented letter put escaping and text encoding into the file comparison.
    code->SetDisplayLabel(QStringLiteral("Codice \"ordine\" è"));
    TPersaAttributeMetadata* customer = order->AttributeMetadatas()->Add();
    customer->SetName(QStringLiteral("Cliente"));
    customer->SetAttributeType(A::atReference);
    customer->SetObjectClassName(QStringLiteral("TCliente"));
    TPersaAttributeMetadata* state = order->AttributeMetadatas()->Add();
    state->SetName(QStringLiteral("Stato"));
    state->SetAttributeType(A::atEnum);
    state->SetEnumName(QStringLiteral("TStatoOrdine"));
    // The second class gives a parent and no storage name. The load test checks that the storage
    // name stays empty and is not taken from the parent.
    TPersaClassMetadata* urgent = model.ClassMetadatas()->Add();
    urgent->SetName(QStringLiteral("TOrdineUrgente"));
    urgent->SetParentName(QStringLiteral("TOrdine"));
    urgent->SetDefaultContainerName(QStringLiteral("Urgenti"));
}

// Saves a model, compares it with a reference file, loads it over a model with other content and
// saves it again. Both saved files must be identical.
TEST(PersaJSONModel, TheModelSavedAndLoadedIsTheSameAndReplacesTheClasses)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString first = dir.filePath(QStringLiteral("model.json"));
    const QString second = dir.filePath(QStringLiteral("again.json"));
    TPersaModel model;
    fillModel(model);
    model.SaveToFile(first, TPersaStreamFormat::sfJSON);
    // The comparison is by bytes, so a change in layout or member order needs this file updated
    // too. The path is joined from adjacent literals, with the folder coming from the build.
    QFile expected(QStringLiteral(TAVORIN_TEST_DATA "/PersaObjects/json/model.json"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QFile saved(first);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), expected.readAll());

    // A model holding classes already gets exactly the file's classes.
    TPersaModel loaded;
    fillModel(loaded);
    // A third class that the file does not contain. After loading the count must be back to 2.
    loaded.ClassMetadatas()->Add()->SetName(QStringLiteral("TAltro"));
    loaded.LoadFromFile(first, TPersaStreamFormat::sfJSON);
    ASSERT_EQ(loaded.ClassMetadatas()->Count(), 2);
    TPersaClassMetadata* order = loaded.ClassMetadatas()->Items(0);
    EXPECT_EQ(order->AttributeMetadataCount(), 3);
    EXPECT_EQ(order->AttributeMetadatas()->Items(1)->ObjectClassName(), QStringLiteral("TCliente"));
    EXPECT_EQ(order->AttributeMetadatas()->Items(2)->EnumName(), QStringLiteral("TStatoOrdine"));
    EXPECT_EQ(order->AttributeMetadatas()->Items(0)->Size(), 20);
    // TableName was never set directly; its value comes from the storage name.
    EXPECT_EQ(order->TableName(), QStringLiteral("ORDINI"));
    EXPECT_EQ(loaded.ClassMetadatas()->Items(1)->ParentName(), QStringLiteral("TOrdine"));
    EXPECT_TRUE(loaded.ClassMetadatas()->Items(1)->StorageName().isEmpty());
    loaded.SaveToFile(second, TPersaStreamFormat::sfJSON);
    QFile again(second);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // The first comparison read this file to its end; without the seek readAll would return
    // nothing.
    saved.seek(0);
    EXPECT_EQ(again.readAll(), saved.readAll());
}

// The table name read again does not undo the storage name it came from.
TEST(PersaJSONModel, MembersInAnyOrderReadBackTheSameModel)
{
    TPersaModel model;
    // The first class gives TableName ahead of Name and no StorageName, the second gives its
    // attributes before its name. Reading must not depend on the order in which members arrive.
    readInto(R"({"ClassMetadatas": [{"TableName": "Foo", "Name": "TFoo"},
                                    {"AttributeMetadatas": [{"IsPrimaryKey": true, "Name": "K", "UseNull": true}], "Name": "TBar"}]})",
             &model);
    EXPECT_EQ(model.ClassMetadatas()->Items(0)->StorageName(), QStringLiteral("Foo"));
    const QByteArray text = textOf(&model);
    TPersaModel again;
    readInto(text, &again);
    EXPECT_EQ(again.ClassMetadatas()->Items(0)->StorageName(), QStringLiteral("Foo"));
    // The second text must equal the first, so one pass through the reader already gives a stable
    // form.
    EXPECT_EQ(textOf(&again), text);
}

// A refused file leaves the loaded model untouched, and its message names the position or the
// member at fault.
TEST(PersaJSONModel, ABadModelFileNamesWhereAndKeepsTheModel)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct TCase
    {
        const char* Text;
        const char* Expected;
    };
    // The first text is a syntax error: on its second line the comma is column 18 and the brace
    // after it column 19, where a member should begin. The others parse and fail on names, types
    // or shape.
    for (const TCase& c : {
             TCase{"{\"ClassMetadatas\": [\n  {\"Name\": \"TUno\",}\n]}", "line 2, column 19"},
             TCase{R"({"ClassMetadatas": [{"Name": "TUno", "Colour": "red"}]})", "\"Colour\" names no property of TPersaClassMetadata"},
             TCase{R"({"ClassMetadatas": [{"Name": "TUno", "Persistence": "peNowhere"}]})", "\"Persistence\""},
             TCase{R"({"ClassMetadatas": [{"Name": "TUno", "AttributeMetadatas": [{"Size": "20"}]}]})", "\"Size\""},
             TCase{R"({"ClassMetadatas": {"Name": "TUno"}})", "needs a JSON array"},
             TCase{R"({"Classes": []})", "\"Classes\" names no property of TPersaModel"},
         }) {
        // The cases share one file name, so opening with Truncate is needed to remove the longer
        // text of an earlier case.
        const QString file = dir.filePath(QStringLiteral("bad.json"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.Text);
        // LoadFromFile opens the file by its path, so the written bytes must have left the buffer
        // first.
        out.close();
        TPersaModel model;
        fillModel(model);
        const QString message = messageOf([&] { model.LoadFromFile(file, TPersaStreamFormat::sfJSON); });
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.Expected))) << c.Text << " -> " << message.toStdString();
        // The texts hold at most one class, so the counts of fillModel show that nothing was
        // cleared or added.
        EXPECT_EQ(model.ClassMetadatas()->Count(), 2) << c.Text;
        EXPECT_EQ(model.ClassMetadatas()->Items(0)->AttributeMetadataCount(), 3) << c.Text;
    }
    // Ignored members are skipped: the derived type name and the owner.
    TPersaModel model;
    const QString file = dir.filePath(QStringLiteral("ignored.json"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // "String" contradicts atInteger, and 5 is no class description. Both are passed over without
    // an error, and the type comes from AttributeType alone.
    out.write(R"({"ClassMetadatas": [{"Name": "TUno", "AttributeMetadatas": [{"Name": "A", "AttributeType": "atInteger", "AttributeTypeName": "String", "ClassMetadata": 5}]}]})");
    out.close();
    model.LoadFromFile(file, TPersaStreamFormat::sfJSON);
    EXPECT_EQ(model.ClassMetadatas()->Items(0)->AttributeMetadatas()->Items(0)->AttributeType(), A::atInteger);
}

} // namespace
