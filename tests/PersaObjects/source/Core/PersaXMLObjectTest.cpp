// Object XML text of real persistent objects: attributes in their slots, a
// parts container, a part and a reference, written through the object's own
// body and read back through a connector.
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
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

namespace {

// The tests never fill these pointers themselves; they use them straight after
// TPersaObject::Create, which therefore has to fill the slots. A slot is named after its attribute
// with an underscore in front: "Description" in the metadata belongs to "_Description" here.
class TXDictFieldType : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictFieldType(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaString* _Description = nullptr;
    TPersaDateTime* _UpdateTimeStamp = nullptr;
};

// The middle level of the nesting test: it sits in a table's container and points to a field type.
class TXDictField : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictField(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaReference* _FldType = nullptr;
};

// Holds its fields as parts, so they are written out inside the table's own element.
class TXDictTable : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictTable(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _DictFields = nullptr;
};

// One attribute of every kind, each in its slot.
class TXEveryKind : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXEveryKind(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaInteger* _Count = nullptr;
    TPersaFloat* _Ratio = nullptr;
    TPersaCurrency* _Price = nullptr;
    TPersaBoolean* _Active = nullptr;
    TPersaString* _Title = nullptr;
    TPersaDateTime* _Born = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
    TPersaGraphic* _Picture = nullptr;
    TPersaPart* _Detail = nullptr;
    TPersaReference* _Owner = nullptr;
    TPersaParts* _Lines = nullptr;
    TPersaReferences* _Links = nullptr;
    TPersaDate* _Day = nullptr;
    TPersaTime* _At = nullptr;
    TPersaEnum* _Kind = nullptr;
};

} // namespace

// The info is built on the first call and the same object is returned from then on. A new slot
// needs three matching entries: the member, a Field line here and a row in the fixture's table of
// kinds, with the names differing only by the leading underscore.
const TClassInfo& TXEveryKind::ClassInfo()
{
    using C = TXEveryKind;
    static const TClassInfo info(TClassInfoBuilder<C>("TXEveryKind")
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
                                     .Field("_Detail", &C::_Detail)
                                     .Field("_Owner", &C::_Owner)
                                     .Field("_Lines", &C::_Lines)
                                     .Field("_Links", &C::_Links)
                                     .Field("_Day", &C::_Day)
                                     .Field("_At", &C::_At)
                                     .Field("_Kind", &C::_Kind));
    return info;
}

// The string given to the builder is also the element name the tests expect in the text. Factory
// names the constructor's argument type, so the two must change together.
const TClassInfo& TXDictFieldType::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TXDictFieldType>("TXDictFieldType")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Description", &TXDictFieldType::_Description)
                                     .Field("_UpdateTimeStamp", &TXDictFieldType::_UpdateTimeStamp));
    return info;
}

const TClassInfo& TXDictField::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TXDictField>("TXDictField")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_FldType", &TXDictField::_FldType));
    return info;
}

const TClassInfo& TXDictTable::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TXDictTable>("TXDictTable")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_DictFields", &TXDictTable::_DictFields));
    return info;
}

namespace {

// Returns the attribute so that the caller can go on setting it, as the required ones are.
// objectClass stays null for kinds that hold a plain value. An attribute that is found comes back
// untouched, so a differing type or class passed later has no effect.
TPersaAttributeMetadata* addAttribute(const TClassInfo& cls, const char* name, TPersaAttributeType type,
                                      const char* objectClass = nullptr)
{
    TPersaClassMetadata* metadata = TPersaObject::Metadata(cls);
    // SetUp runs before each test and asks for the same names again; returning the entry already
    // there keeps one attribute per name.
    if (TPersaAttributeMetadata* found = metadata->AttributeMetadatas()->Find(QString::fromLatin1(name)))
        return found;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(QString::fromLatin1(name));
    attribute->SetAttributeType(type);
    if (objectClass)
        attribute->SetObjectClassName(QString::fromLatin1(objectClass));
    return attribute;
}

class PersaXMLObjects : public ::testing::Test
{
protected:
    // Registers the classes and describes their attributes. Reference, part and container
    // attributes name their class by string, and the names used are those of classes registered
    // here.
    void SetUp() override
    {
        for (const TClassInfo* cls : {&TXDictFieldType::ClassInfo(), &TXDictField::ClassInfo(), &TXDictTable::ClassInfo()})
            RegisterClass(*cls);
        PersaCreateObjectNotifiers();
        // Both attributes are required so that a fresh object still writes them, which the test of
        // default attributes counts on. The field's reference further down is not required and is
        // left out when empty.
        addAttribute(TXDictFieldType::ClassInfo(), "Description", TPersaAttributeType::atString)->SetIsRequired(true);
        addAttribute(TXDictFieldType::ClassInfo(), "UpdateTimeStamp", TPersaAttributeType::atDateTime)
            ->SetIsRequired(true);
        TPersaObject::Metadata(TXDictFieldType::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
        addAttribute(TXDictField::ClassInfo(), "FldType", TPersaAttributeType::atReference, "TXDictFieldType");
        addAttribute(TXDictTable::ClassInfo(), "DictFields", TPersaAttributeType::atParts, "TXDictField");
        TPersaObject::Metadata(TXDictTable::ClassInfo())->SetPersistence(TPersaPersistence::peStored);

        RegisterClass(TXEveryKind::ClassInfo());
        // Only the four kinds that hold or point to objects carry a class name: Detail, Owner,
        // Lines and Links. Each name must match a slot of TXEveryKind without its underscore.
        const struct
        {
            const char* Name;
            TPersaAttributeType Type;
            const char* ObjectClass;
        } kinds[] = {
            {"Count", TPersaAttributeType::atInteger, nullptr}, {"Ratio", TPersaAttributeType::atFloat, nullptr},
            {"Price", TPersaAttributeType::atCurrency, nullptr}, {"Active", TPersaAttributeType::atBoolean, nullptr},
            {"Title", TPersaAttributeType::atString, nullptr}, {"Born", TPersaAttributeType::atDateTime, nullptr},
            {"Data", TPersaAttributeType::atBlob, nullptr},    {"Notes", TPersaAttributeType::atMemo, nullptr},
            {"Picture", TPersaAttributeType::atGraphic, nullptr},
            {"Detail", TPersaAttributeType::atPart, "TXDictFieldType"},
            {"Owner", TPersaAttributeType::atReference, "TXDictFieldType"},
            {"Lines", TPersaAttributeType::atParts, "TXDictField"},
            {"Links", TPersaAttributeType::atReferences, "TXDictFieldType"},
            {"Day", TPersaAttributeType::atDate, nullptr},     {"At", TPersaAttributeType::atTime, nullptr},
            {"Kind", TPersaAttributeType::atEnum, nullptr},
        };
        for (const auto& kind : kinds)
            addAttribute(TXEveryKind::ClassInfo(), kind.Name, kind.Type, kind.ObjectClass);
        TPersaObject::Metadata(TXEveryKind::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
    }

    // Create is handed the class info of T, which is what makes the static cast valid. The object
    // is tied to the fixture's connector.
    template <class T>
    TPersaObjectPtr<T> make()
    {
        return TPersaObjectPtr<T>(static_cast<T*>(TPersaObject::Create(T::ClassInfo(), &FConnector)));
    }

    // The object is made first and passed in, so the text fills an object that already has its
    // connector and its attribute slots.
    template <class T>
    TPersaObjectPtr<T> read(const QByteArray& text)
    {
        TPersaObjectPtr<T> object = make<T>();
        TMemoryStream stream;
        stream.WriteBuffer(text);
        // Writing leaves the stream at its end, and reading starts from the current place, so the
        // stream has to go back to the beginning.
        stream.SetPosition(0);
        PersaReadObject(&stream, TPersaStreamFormat::sfXML, object.get());
        return object;
    }

    // The array is sized from the stream and left uninitialized because ReadBuffer overwrites all
    // of it. The rewind is needed since the writing has just moved to the end.
    QByteArray textOf(TPersistent* object)
    {
        TMemoryStream stream;
        PersaWriteObject(&stream, TPersaStreamFormat::sfXML, object);
        QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
        stream.SetPosition(0);
        stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    }

    // Objects made in a test body keep the address of this connector. Their smart pointers are
    // locals of the body and go away before the fixture does, so the connector outlives them.
    TTestConnector FConnector;
};

TEST_F(PersaXMLObjects, WorkedExampleThroughTheObjectsOwnBody)
{
    TPersaObjectPtr<TXDictFieldType> type(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
    type->SetId(QStringLiteral("7F3A0C5E9B2D4E61A8C4D2F0B1E3A597"));
    type->_Description->SetValue(QStringLiteral("Tipo \"A\" & <B>"));
    // Days are counted from 30 December 1899 and the fraction is the time of day: 45306 is 15
    // January 2024, and 0.4375 of 24 hours is 10:30.
    type->_UpdateTimeStamp->SetValue(45306.4375);

    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/DictFieldType.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = file.readAll();
    // The stored file was written for a class named TDictFieldType. Replacing the name throughout
    // changes the start tag and the end tag alike, so the rest of the bytes can be compared as
    // they are.
    expected.replace("TDictFieldType", "TXDictFieldType");
    const QByteArray text = textOf(type.get());
    EXPECT_EQ(text, expected);

    TPersaObjectPtr<TXDictFieldType> read(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfXML, read.get());
    EXPECT_EQ(read->Id(), type->Id());
    EXPECT_EQ(read->_Description->GetValue(), type->_Description->GetValue());
    EXPECT_EQ(read->_UpdateTimeStamp->GetValue(), 45306.4375);
    // Writing the object that was read must give the first text again, which also covers anything
    // the three comparisons above do not look at.
    EXPECT_EQ(textOf(read.get()), text);
}

TEST_F(PersaXMLObjects, TableFieldAndReferenceNest)
{
    TPersaObjectPtr<TXDictFieldType> type(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
    type->SetId(QStringLiteral("T1"));
    TPersaObjectPtr<TXDictTable> table(
        static_cast<TXDictTable*>(TPersaObject::Create(TXDictTable::ClassInfo(), &FConnector)));
    table->SetId(QStringLiteral("TB"));
    // The field is not put into a TPersaObjectPtr because it is given to the table's container
    // below, while the type and the table stay held by the test.
    auto* field = static_cast<TXDictField*>(TPersaObject::Create(TXDictField::ClassInfo(), &FConnector));
    field->SetId(QStringLiteral("F1"));
    field->_FldType->SetValue(type.get());
    table->_DictFields->Add(field);

    const QByteArray text = textOf(table.get());
    // T1 appears with its Id alone, although its class writes Description and UpdateTimeStamp even
    // at their defaults when written as an object of its own. A reference thus carries the class
    // and the identity, not the content. Every level of elements adds two spaces: FldType stands
    // at six, the class inside it at eight and its Id at ten.
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<TXDictTable>\r\n"
                                "  <Id>TB</Id>\r\n"
                                "  <DictFields>\r\n"
                                "    <TXDictField>\r\n"
                                "      <Id>F1</Id>\r\n"
                                "      <FldType>\r\n"
                                "        <TXDictFieldType>\r\n"
                                "          <Id>T1</Id>\r\n"
                                "        </TXDictFieldType>\r\n"
                                "      </FldType>\r\n"
                                "    </TXDictField>\r\n"
                                "  </DictFields>\r\n"
                                "</TXDictTable>\r\n";
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(text.toStdString(), expected.toStdString());

    TPersaObjectPtr<TXDictTable> read(
        static_cast<TXDictTable*>(TPersaObject::Create(TXDictTable::ClassInfo(), &FConnector)));
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfXML, read.get());
    // One comparison of the rewritten text checks the three levels and their order at once.
    EXPECT_EQ(textOf(read.get()), text);
}

TEST_F(PersaXMLObjects, EveryAttributeKindReadsBackTheSameAndWritesTheSameBytes)
{
    TPersaObjectPtr<TXDictFieldType> type = make<TXDictFieldType>();
    type->SetId(QStringLiteral("T1"));
    TPersaObjectPtr<TXEveryKind> object = make<TXEveryKind>();
    object->SetId(QStringLiteral("E & 1"));
    // The lowest 32-bit integer is written as a subtraction because 2147483648 alone does not fit
    // an int.
    object->_Count->SetAsInteger(-2147483647 - 1);
    // Fifteen significant digits, a number of decimal digits that survives the way through a
    // double.
    object->_Ratio->SetAsFloat(-1234.56789012345);
    // The raw value counts ten-thousandths, so this is 922337203685477.5807. Its nineteen digits
    // are more than a double can hold, so a detour through floating point would show.
    object->_Price->SetAsCurrency(Currency::FromRaw(INT64_MAX));
    object->_Active->SetAsBoolean(true);
    // Combines blanks at both ends, all the markup characters, accented letters and a character
    // that takes two UTF-16 units. Each of these would be damaged by trimming, missing escapes or
    // a wrong encoding.
    object->_Title->SetAsString(QStringLiteral("  <\"Tipo\"> & 'àè€' \U0001F600  "));
    // Adds 123 milliseconds, given as a fraction of the 86400 seconds of a day, so that the stamp
    // has to keep more than whole seconds.
    object->_Born->SetAsDateTime(45306.4375 + 0.123 / 86400);
    // Starts with a zero byte, so code that treats the bytes as a terminated string would lose the
    // rest.
    object->_Data->SetBytes(QByteArray::fromHex("00FF10ab"));
    // The line breaks and the indentation of the second line belong to the value and must not be
    // mistaken for layout.
    object->_Notes->SetValue(QStringLiteral("line 1\r\n  line 2\r\n"));
    object->_Picture->SetBytes(QByteArray::fromHex("89504E470D0A1A0A"));
    auto* detail = static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector));
    detail->SetId(QStringLiteral("D1"));
    detail->_Description->SetValue(QStringLiteral("inner"));
    object->_Detail->SetValue(detail); // the part takes the reference over
    object->_Owner->SetValue(type.get());
    // Two parts are added so that the check on the second one also proves the order.
    for (const char* id : {"L1", "L2"}) {
        auto* line = static_cast<TXDictField*>(TPersaObject::Create(TXDictField::ClassInfo(), &FConnector));
        line->SetId(QString::fromLatin1(id));
        object->_Lines->Add(line);
    }
    TPersaObjectPtr<TXDictFieldType> other = make<TXDictFieldType>();
    // The Id contains markup characters, which covers escaping inside a reference as well as in
    // plain attributes.
    other->SetId(QStringLiteral("T<2>"));
    object->_Links->Add(type.get());
    object->_Links->Add(other.get());
    // Day zero is 30 December 1899, so minus one is the day before it, a date with a negative
    // number.
    object->_Day->SetAsDate(-1);
    object->_At->SetAsTime(0.999988425925926); // 23:59:59
    object->_Kind->SetAsInteger(7);

    const QByteArray text = textOf(object.get());
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/EveryAttributeKind.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(text.toStdString(), file.readAll().toStdString());

    TPersaObjectPtr<TXEveryKind> back = read<TXEveryKind>(text);
    EXPECT_EQ(back->Id(), object->Id());
    // These are the kinds whose value can be compared as a string. Binary values are compared by
    // their bytes further down, and parts, references and containers by Ids and counts.
    for (const char* name : {"Count", "Ratio", "Price", "Active", "Title", "Born", "Notes", "Day", "At", "Kind"}) {
        TPersaAttribute* attribute = back->FindAttribute(QString::fromLatin1(name));
        TPersaAttribute* original = object->FindAttribute(QString::fromLatin1(name));
        // Stops before the next line could go through a null pointer if a name has no attribute.
        ASSERT_TRUE(attribute && original) << name;
        EXPECT_EQ(attribute->AsString(), original->AsString()) << name;
    }
    EXPECT_EQ(back->_Data->Bytes(), object->_Data->Bytes());
    EXPECT_EQ(back->_Picture->Bytes(), object->_Picture->Bytes());
    ASSERT_TRUE(back->_Detail->Value());
    EXPECT_EQ(back->_Detail->Value()->Id(), QStringLiteral("D1"));
    // The Id is asked for and not the object, since the Id and the class are what the text holds
    // of a referenced object.
    EXPECT_EQ(back->_Owner->ObjectId(), QStringLiteral("T1"));
    ASSERT_EQ(back->_Lines->Count(), 2);
    EXPECT_EQ(back->_Lines->Items(1)->Id(), QStringLiteral("L2"));
    ASSERT_EQ(back->_Links->Count(), 2);
    EXPECT_EQ(back->_Links->RefItems(1)->ObjectId(), QStringLiteral("T<2>"));
    EXPECT_EQ(textOf(back.get()), text);
}

TEST_F(PersaXMLObjects, EmptyIdAndDefaultAttributes)
{
    TPersaObjectPtr<TXDictFieldType> type(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
    // Seventeen digits make a stamp: eight for the date and nine for the time down to
    // milliseconds. An untouched date is day zero at midnight, hence 18991230 followed by nine
    // zeros.
    EXPECT_EQ(textOf(type.get()).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TXDictFieldType>\r\n"
              "  <Description></Description>\r\n"
              "  <UpdateTimeStamp>18991230000000000</UpdateTimeStamp>\r\n"
              "</TXDictFieldType>\r\n")
        << "no Id element; the mandatory attributes are written at their defaults";

    TPersaObjectPtr<TXDictField> field(
        static_cast<TXDictField*>(TPersaObject::Create(TXDictField::ClassInfo(), &FConnector)));
    field->SetId(QStringLiteral("F1"));
    EXPECT_EQ(textOf(field.get()).toStdString(),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<TXDictField>\r\n"
              "  <Id>F1</Id>\r\n"
              "</TXDictField>\r\n")
        << "a reference at its default that is not mandatory is left out";

    // Three ways to have no Id: no element, an empty one and one of blanks only. The last text
    // also has an unknown element with an object inside, which must be passed over without
    // disturbing the Description after it.
    const char* texts[] = {
        "<TXDictFieldType><Description>d</Description></TXDictFieldType>",
        "<TXDictFieldType><Id></Id><Description>d</Description></TXDictFieldType>",
        "<TXDictFieldType><Id>  </Id><Unknown><TXDictField></TXDictField></Unknown><Description>d</Description>"
        "</TXDictFieldType>",
    };
    for (const char* text : texts) {
        TPersaObjectPtr<TXDictFieldType> read(
            static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
        // With an old Id in place, an empty result proves that the read has overwritten it and not
        // merely left it alone.
        read->SetId(QStringLiteral("OLD"));
        read->_UpdateTimeStamp->SetValue(1.5);
        QStringList ids;
        // Attached after the old Id was set, so the list records only what the read does: exactly
        // one notification, carrying the empty Id.
        read->OnIdChanged = [&](TPersaObject*, const QString& id) { ids << id; };
        // Clears the mark left by the two assignments above; otherwise IsChanged could not tell
        // them from an effect of the read.
        read->Unchanged();
        TMemoryStream stream;
        stream.WriteBuffer(QByteArray(text));
        stream.SetPosition(0);
        PersaReadObject(&stream, TPersaStreamFormat::sfXML, read.get());
        EXPECT_EQ(read->Id(), QString()) << text;
        EXPECT_EQ(ids, QStringList{QString()}) << text;
        EXPECT_EQ(read->_Description->GetValue(), QStringLiteral("d")) << text;
        EXPECT_EQ(read->_UpdateTimeStamp->GetValue(), 1.5) << "a missing element leaves the value as it is";
        EXPECT_FALSE(read->IsChanged()) << "reading changes nothing";
    }
}

} // namespace
