// Object XML text of real persistent objects: attributes in their slots, a
// parts container, a part and a reference, written through the object's own
// body and read back through a connector.
#include "PersaAttribute.h"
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

class TXDictFieldType : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictFieldType(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaString* _Description = nullptr;
    TPersaDateTime* _UpdateTimeStamp = nullptr;
};

class TXDictField : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictField(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaReference* _FldType = nullptr;
};

class TXDictTable : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXDictTable(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _DictFields = nullptr;
};

} // namespace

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

TPersaAttributeMetadata* addAttribute(const TClassInfo& cls, const char* name, TPersaAttributeType type,
                                      const char* objectClass = nullptr)
{
    TPersaClassMetadata* metadata = TPersaObject::Metadata(cls);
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
    void SetUp() override
    {
        for (const TClassInfo* cls : {&TXDictFieldType::ClassInfo(), &TXDictField::ClassInfo(), &TXDictTable::ClassInfo()})
            RegisterClass(*cls);
        PersaCreateObjectNotifiers();
        addAttribute(TXDictFieldType::ClassInfo(), "Description", TPersaAttributeType::atString)->SetIsRequired(true);
        addAttribute(TXDictFieldType::ClassInfo(), "UpdateTimeStamp", TPersaAttributeType::atDateTime)
            ->SetIsRequired(true);
        TPersaObject::Metadata(TXDictFieldType::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
        addAttribute(TXDictField::ClassInfo(), "FldType", TPersaAttributeType::atReference, "TXDictFieldType");
        addAttribute(TXDictTable::ClassInfo(), "DictFields", TPersaAttributeType::atParts, "TXDictField");
        TPersaObject::Metadata(TXDictTable::ClassInfo())->SetPersistence(TPersaPersistence::peStored);
    }

    QByteArray textOf(TPersistent* object)
    {
        TMemoryStream stream;
        PersaWriteObject(&stream, TPersaStreamFormat::sfXML, object);
        QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
        stream.SetPosition(0);
        stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    }

    TTestConnector FConnector;
};

TEST_F(PersaXMLObjects, WorkedExampleThroughTheObjectsOwnBody)
{
    TPersaObjectPtr<TXDictFieldType> type(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
    type->SetId(QStringLiteral("7F3A0C5E9B2D4E61A8C4D2F0B1E3A597"));
    type->_Description->SetValue(QStringLiteral("Tipo \"A\" & <B>"));
    type->_UpdateTimeStamp->SetValue(45306.4375);

    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/DictFieldType.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray expected = file.readAll();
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
    auto* field = static_cast<TXDictField*>(TPersaObject::Create(TXDictField::ClassInfo(), &FConnector));
    field->SetId(QStringLiteral("F1"));
    field->_FldType->SetValue(type.get());
    table->_DictFields->Add(field);

    const QByteArray text = textOf(table.get());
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
    EXPECT_EQ(text.toStdString(), expected.toStdString());

    TPersaObjectPtr<TXDictTable> read(
        static_cast<TXDictTable*>(TPersaObject::Create(TXDictTable::ClassInfo(), &FConnector)));
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfXML, read.get());
    EXPECT_EQ(textOf(read.get()), text);
}

TEST_F(PersaXMLObjects, EmptyIdAndDefaultAttributes)
{
    TPersaObjectPtr<TXDictFieldType> type(
        static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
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

    const char* texts[] = {
        "<TXDictFieldType><Description>d</Description></TXDictFieldType>",
        "<TXDictFieldType><Id></Id><Description>d</Description></TXDictFieldType>",
        "<TXDictFieldType><Id>  </Id><Unknown><TXDictField></TXDictField></Unknown><Description>d</Description>"
        "</TXDictFieldType>",
    };
    for (const char* text : texts) {
        TPersaObjectPtr<TXDictFieldType> read(
            static_cast<TXDictFieldType*>(TPersaObject::Create(TXDictFieldType::ClassInfo(), &FConnector)));
        read->SetId(QStringLiteral("OLD"));
        read->_UpdateTimeStamp->SetValue(1.5);
        QStringList ids;
        read->OnIdChanged = [&](TPersaObject*, const QString& id) { ids << id; };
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
