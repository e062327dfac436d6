/*
 * Checks the JSON form of single objects: twelve kinds of attribute come back unchanged, the class
 * name in the text can create the object, and a refused text or value has no partial effect. SetUp
 * registers two classes and describes their attributes, which must happen before a test makes an
 * object. The tests then pass objects through textOf and readInto, which put a memory stream
 * around PersaWriteObject and PersaReadObject. The broker stores nothing here; the objects live in
 * memory only.
 */
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaJSON.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaTestBroker.h"

#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <climits>
#include <limits>

namespace {

// The kinds that have a JSON form, each in its slot.
class TJsonEveryKind : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // Has to match the Factory entry in ClassInfo(), through which the class name in a text leads
    // to a new object.
    explicit TJsonEveryKind(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaInteger* _Count = nullptr;
    TPersaFloat* _Ratio = nullptr;
    TPersaCurrency* _Price = nullptr;
    TPersaBoolean* _Active = nullptr;
    TPersaString* _Title = nullptr;
    TPersaDateTime* _Born = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
    TPersaGraphic* _Picture = nullptr;
    TPersaDate* _Day = nullptr;
    TPersaTime* _At = nullptr;
    TPersaEnum* _Kind = nullptr;
};

// Holds one part, whose class is TJsonEveryKind, so that a value which cannot be written can sit
// one level below the object being written.
class TJsonWithPart : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TJsonWithPart(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaPart* _Detail = nullptr;
};

} // namespace

const TClassInfo& TJsonEveryKind::ClassInfo()
{
    using C = TJsonEveryKind;
    // Each entry pairs a slot with the attribute of the same name without the underscore, as
    // listed in SetUp.
    static const TClassInfo info(TClassInfoBuilder<C>("TJsonEveryKind")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Count", &C::_Count)
                                     .Field("_Ratio", &C::_Ratio)
                                     .Field("_Price", &C::_Price)
                                     .Field("_Active", &C::_Active)
                                     .Field("_Title", &C::_Title)
                                     .Field("_Born", &C::_Born)
                                     .Field("_Data", &C::_Data)
                                     .Field("_Notes", &C::_Notes)
                                     .Field("_Picture", &C::_Picture)
                                     .Field("_Day", &C::_Day)
                                     .Field("_At", &C::_At)
                                     .Field("_Kind", &C::_Kind));
    return info;
}

const TClassInfo& TJsonWithPart::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TJsonWithPart>("TJsonWithPart")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Detail", &TJsonWithPart::_Detail));
    return info;
}

namespace {

// Adds one attribute to the metadata of a class unless the name is there already. The metadata
// outlasts a test, so the calls from later SetUp runs end at that check.
void addAttribute(const TClassInfo& cls, const char* name, TPersaAttributeType type, const char* objectClass = nullptr)
{
    TPersaClassMetadata* metadata = TPersaObject::Metadata(cls);
    if (metadata->AttributeMetadatas()->Find(QString::fromLatin1(name)))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(QString::fromLatin1(name));
    attribute->SetAttributeType(type);
    // Needed for the part alone; the plain kinds pass no class name.
    if (objectClass)
        attribute->SetObjectClassName(QString::fromLatin1(objectClass));
}

// Each test gets a new fixture and so a new connector, while registration and metadata belong to
// the process.
class PersaJSONObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClass(TJsonEveryKind::ClassInfo());
        RegisterClass(TJsonWithPart::ClassInfo());
        PersaCreateObjectNotifiers();
        const struct
        {
            const char* Name;
            TPersaAttributeType Type;
        } kinds[] = {
            {"Count", TPersaAttributeType::atInteger}, {"Ratio", TPersaAttributeType::atFloat},
            {"Price", TPersaAttributeType::atCurrency}, {"Active", TPersaAttributeType::atBoolean},
            {"Title", TPersaAttributeType::atString},   {"Born", TPersaAttributeType::atDateTime},
            {"Data", TPersaAttributeType::atBlob},      {"Notes", TPersaAttributeType::atMemo},
            {"Picture", TPersaAttributeType::atGraphic}, {"Day", TPersaAttributeType::atDate},
            {"At", TPersaAttributeType::atTime},        {"Kind", TPersaAttributeType::atEnum},
        };
        for (const auto& kind : kinds)
            addAttribute(TJsonEveryKind::ClassInfo(), kind.Name, kind.Type);
        TPersaObject::Metadata(TJsonEveryKind::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
        // Names the class of the part, which is described just above.
        addAttribute(TJsonWithPart::ClassInfo(), "Detail", TPersaAttributeType::atPart, "TJsonEveryKind");
        TPersaObject::Metadata(TJsonWithPart::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
    }

    // The cast from the base pointer is valid because the object is created from the ClassInfo of
    // the same T.
    template <class T>
    TPersaObjectPtr<T> make()
    {
        return TPersaObjectPtr<T>(static_cast<T*>(TPersaObject::Create(T::ClassInfo(), &FConnector)));
    }

    static QByteArray textOf(TPersistent* object)
    {
        TMemoryStream stream;
        PersaWriteObject(&stream, TPersaStreamFormat::sfJSON, object);
        QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
        // The position stands at the end after writing, so it goes back to the front before the
        // bytes are copied.
        stream.SetPosition(0);
        stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    }

    // Returns what the reader returns: the object passed in or, for a null pointer, a new one made
    // from the class name in the text.
    static TPersistent* readInto(const QByteArray& text, TPersistent* object)
    {
        TMemoryStream stream;
        stream.WriteBuffer(text);
        stream.SetPosition(0);
        return PersaReadObject(&stream, TPersaStreamFormat::sfJSON, object);
    }

    TTestConnector FConnector;
};

// Writes an object with extreme values, reads it into an empty one and compares twice, by value
// and by the bytes of a second write.
TEST_F(PersaJSONObjects, EveryKindReadsBackTheSameAndWritesTheSameBytes)
{
    TPersaObjectPtr<TJsonEveryKind> object = make<TJsonEveryKind>();
    // The Id contains quotes, which the check on the start of the text expects in escaped form.
    object->SetId(QStringLiteral("E \"1\""));
    object->_Count->SetAsInteger(INT_MIN);
    object->_Ratio->SetAsFloat(-1234.56789012345);
    // Counted in ten-thousandths this is 922337203685477.5807, the largest amount. A number passed
    // through a double would lose its last digits.
    object->_Price->SetAsCurrency(Currency::FromRaw(INT64_MAX));
    object->_Active->SetAsBoolean(true);
    // Spaces at both ends, a tab, markup characters and a character outside the basic plane all
    // have to come back.
    object->_Title->SetAsString(QStringLiteral("  <\"Tipo\">\t'àè€' \U0001F600  "));
    object->_Born->SetAsDateTime(45306.4375);
    object->_Data->SetBytes(QByteArray::fromHex("00FF10ab"));
    object->_Notes->SetValue(QStringLiteral("line 1\r\n  line 2\r\n"));
    object->_Picture->SetBytes(QByteArray::fromHex("89504E470D0A1A0A"));
    object->_Day->SetAsDate(-1);
    object->_At->SetAsTime(0.5);
    object->_Kind->SetAsInteger(7);

    const QByteArray text = textOf(object.get());
    // Exact currency and declaration order, which a sorting writer would lose.
    EXPECT_TRUE(text.contains("\"Price\": 922337203685477.5807")) << text.toStdString();
    EXPECT_TRUE(text.startsWith("{\n  \"ClassName\": \"TJsonEveryKind\",\n  \"Id\": \"E \\\"1\\\"\",\n  \"Count\""))
        << text.toStdString();

    TPersaObjectPtr<TJsonEveryKind> back = make<TJsonEveryKind>();
    // Given a target, the reader must return that same object.
    EXPECT_EQ(readInto(text, back.get()), back.get());
    EXPECT_EQ(back->Id(), object->Id());
    // Data and Picture are missing from the list because their raw bytes are compared below.
    for (const char* name : {"Count", "Ratio", "Price", "Active", "Title", "Born", "Notes", "Day", "At", "Kind"}) {
        TPersaAttribute* attribute = back->FindAttribute(QString::fromLatin1(name));
        TPersaAttribute* original = object->FindAttribute(QString::fromLatin1(name));
        ASSERT_TRUE(attribute && original) << name;
        EXPECT_EQ(attribute->AsString(), original->AsString()) << name;
    }
    EXPECT_EQ(back->_Price->AsCurrency().Raw(), INT64_MAX);
    EXPECT_EQ(back->_Data->Bytes(), object->_Data->Bytes());
    EXPECT_EQ(back->_Picture->Bytes(), object->_Picture->Bytes());
    EXPECT_EQ(textOf(back.get()), text);
}

// Passes no target, so the reader has to make the object from ClassName. A text that gives no
// usable class must fail.
TEST_F(PersaJSONObjects, ANewObjectComesFromTheClassName)
{
    // A new object is bound to the default connector.
    PersaSetDefaultConnector(&FConnector);
    // ASSERT_TRUE leaves the test body at once, so a destructor puts the default connector back on
    // every way out. Declared before the holder, it runs after the object is released.
    struct Reset
    {
        ~Reset() { PersaSetDefaultConnector(nullptr); }
    } reset;
    TPersistent* read = readInto("{\"ClassName\": \"TJsonEveryKind\", \"Id\": \"N1\", \"Count\": 5}", nullptr);
    // The dynamic cast proves the actual class; a static cast would accept any object.
    auto* object = dynamic_cast<TJsonEveryKind*>(read);
    ASSERT_TRUE(object);
    TPersaObjectPtr<TJsonEveryKind> holder(object);
    EXPECT_EQ(object->Id(), QStringLiteral("N1"));
    EXPECT_EQ(object->_Count->AsInteger(), 5);

    // The texts have no class name, an unknown one, and one that is not a persistent object class.
    for (const char* text : {"{\"Id\": \"N1\"}", "{\"ClassName\": \"TNoSuchClass\"}", "{\"ClassName\": \"TStringList\"}"}) {
        // The stream error is caught first and counts as a failure, because here the reader has to
        // raise an EPersaError of another type. The order of the two handlers makes that
        // distinction.
        try {
            readInto(text, nullptr);
            ADD_FAILURE() << text;
        } catch (const EPersaStreamError&) {
            ADD_FAILURE() << text;
        } catch (const EPersaError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Cannot read object from JSON string \""))) << text;
        }
    }
}

// Runs texts that break syntax, names, types or ranges. Each must raise a stream error and leave
// the Id and the count alone.
TEST_F(PersaJSONObjects, BadTextIsRefusedAndLeavesTheObjectAsItWas)
{
    const struct
    {
        const char* Text;
        const char* Expected;
    } cases[] = {
        {"{\"Count\": 1,\n \"Count\": 2}", "line 2, column 2"},
        {"{\"Count\": tru}", "line 1, column 11"},
        {"[1]", "holds no object"},
        {"{\"Missing\": 1}", "\"Missing\" names no attribute"},
        {"{\"Count\": \"1\"}", "\"Count\""},
        {"{\"Count\": 1.5}", "\"Count\""},
        {"{\"Count\": 99999999999}", "\"Count\""},
        {"{\"Price\": 1.23456}", "\"Price\""},
        {"{\"Price\": 922337203685477.5808}", "\"Price\""},
        {"{\"Born\": \"2024-01-15\"}", "\"Born\""},
        {"{\"Data\": \"not base64!\"}", "\"Data\""},
        {"{\"Active\": 1}", "\"Active\""},
        {"{\"Id\": \"NEW\", \"Count\": 3, \"Title\": 5}", "\"Title\""},
    };
    for (const auto& c : cases) {
        // A new object for each text, so one case cannot affect the next.
        TPersaObjectPtr<TJsonEveryKind> object = make<TJsonEveryKind>();
        object->SetId(QStringLiteral("KEEP"));
        try {
            readInto(c.Text, object.get());
            ADD_FAILURE() << c.Text;
        } catch (const EPersaStreamError& e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Expected))) << c.Text << " -> " << e.Message().toStdString();
        }
        // The last text gives a valid Id and count before its bad title. Finding KEEP and 0 shows
        // that nothing is assigned before all members have passed.
        EXPECT_EQ(object->Id(), QStringLiteral("KEEP")) << c.Text;
        EXPECT_EQ(object->_Count->AsInteger(), 0) << c.Text;
    }
}

TEST_F(PersaJSONObjects, AValueWithoutAJsonFormIsRefusedBeforeAnyByteIsWritten)
{
    // A float that JSON cannot hold, inside a part.
    TPersaObjectPtr<TJsonWithPart> object = make<TJsonWithPart>();
    auto* detail = static_cast<TJsonEveryKind*>(TPersaObject::Create(TJsonEveryKind::ClassInfo(), &FConnector));
    detail->SetId(QStringLiteral("D1"));
    // JSON numbers have no form for NaN, so the writer has to refuse it.
    detail->_Ratio->SetAsFloat(std::numeric_limits<double>::quiet_NaN());
    object->_Detail->SetValue(detail);
    TMemoryStream stream;
    EXPECT_THROW(PersaWriteObject(&stream, TPersaStreamFormat::sfJSON, object.get()), EPersaStreamError);
    // Members ahead of the part could have been written already. A size of zero shows that the
    // text is complete before the stream receives a byte.
    EXPECT_EQ(stream.Size(), 0);
}

} // namespace
