/*
 * Holds the object text format to exact results in both directions, from single tokens up to
 * nested objects and a class model. The test classes stream themselves as an Id, then names with
 * values, then an end marker, and class metadata placed in the global model supplies the kind of
 * each attribute. Small helpers turn an object into binary or text and text into binary, so that a
 * test can compare one form with another, with bytes built by hand or with a stored file. The
 * metadata must be in place before objects of these classes are streamed, and the format settings
 * and the indentation size are shared state that a test changes only for its own duration.
 */
#include "PersaAttribute.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"

#include "FormatSettings.h"
#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// ---- Test classes ---------------------------------------------------------------------
//
// TXmlPzObject stands where the dictionary's common base will stand: a
// required Description and a required UpdateTimeStamp; TDictFieldType adds
// nothing, as the dictionary's field type does.

class TXmlPzObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // The argument is there to fit the factory's signature and is ignored; the base receives no
    // connector.
    explicit TXmlPzObject(TObject* = nullptr) : TPersaObject(nullptr) {}

    // Hides the inherited Id() function, so object.Id means this string and not the identifier
    // kept by the base.
    QString Id;
    QString Description;
    TDateTime UpdateTimeStamp = 0;

    // Writes the Id bare, then name and value pairs, then the end marker. No count is written, so
    // the marker is the reader's only sign to stop. Names go through WriteStr as length and
    // characters, while values go through calls that put a type byte first.
    void WriteObject(TPersaWriter& writer) override
    {
        writer.WriteStr(Id);
        writer.WriteStr(QStringLiteral("Description"));
        writer.WriteString(Description);
        writer.WriteStr(QStringLiteral("UpdateTimeStamp"));
        writer.WriteDate(UpdateTimeStamp);
        writer.WriteListEnd();
    }
    // Takes the values in any order and leaves a field alone when its name does not occur. The
    // value after an unknown name has to be skipped, because otherwise its bytes would be read as
    // the next name.
    void ReadObject(TPersaReader& reader) override
    {
        Id = reader.ReadStr();
        while (!reader.EndOfList()) {
            const QString name = reader.ReadStr();
            if (name == QLatin1String("Description"))
                Description = reader.ReadString();
            else if (name == QLatin1String("UpdateTimeStamp"))
                UpdateTimeStamp = reader.ReadDate();
            else
                reader.SkipValue();
        }
        reader.ReadListEnd();
    }
};

// Inherits the streaming unchanged; what differs is the class name in the stream and the metadata,
// which reaches the two attributes through its parent.
class TDictFieldType : public TXmlPzObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TDictFieldType(TObject* arg = nullptr) : TXmlPzObject(arg) {}
};

// Keeps every attribute entry as its encoded bytes, so that any attribute kind
// travels through it unchanged.
class TXmlProbe : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TXmlProbe(TObject* = nullptr) : TPersaObject(nullptr) {}

    // A name with its complete encoded value, type byte included. The defaulted comparison lets
    // whole lists of entries be compared byte for byte.
    struct Entry
    {
        QString Name;
        QByteArray Value;
        bool operator==(const Entry&) const = default;
    };
    QString Id;
    std::vector<Entry> Entries;

    // The stored bytes go out as they are. An entry must therefore hold exactly one complete
    // value, or everything behind it is read out of step.
    void WriteObject(TPersaWriter& writer) override
    {
        writer.WriteStr(Id);
        for (const Entry& entry : Entries) {
            writer.WriteStr(entry.Name);
            writer.Write(entry.Value);
        }
        writer.WriteListEnd();
    }
    void ReadObject(TPersaReader& reader) override
    {
        Id = reader.ReadStr();
        // A read replaces the earlier entries, unlike the other test classes, which keep what the
        // stream does not mention.
        Entries.clear();
        while (!reader.EndOfList()) {
            Entry entry;
            entry.Name = reader.ReadStr();
            // The length of a value is found by skipping it and comparing the positions before and
            // after. The reader then goes back and copies those bytes, which leaves it behind the
            // value, ready for the next name.
            const int64_t start = reader.Position();
            reader.SkipValue();
            const int64_t end = reader.Position();
            reader.SetPosition(start);
            entry.Value.resize(end - start);
            reader.Read(entry.Value.data(), end - start);
            Entries.push_back(entry);
        }
        reader.ReadListEnd();
    }
};

// An object with real simple attributes, made from its class metadata and
// streamed as a persistent object streams its body: the Id, every attribute
// that is mandatory or not at its default, the end marker.
class TXmlAttributed : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // The class metadata must exist before the first object is made, because the attributes are
    // created from it here. The suite's setup takes care of that.
    explicit TXmlAttributed(TObject* = nullptr) : TPersaObject(nullptr)
    {
        TPersaAttributeMap* members = PersaGetClassMetadata(QStringLiteral("TXmlAttributed"))->MemberMap();
        for (int i = 0; i < members->Count(); ++i)
            Attributes.emplace_back(static_cast<TPersaAttribute*>(members->Items(i)->CreateAttribute(this)));
    }

    QString Id;
    // Owns the attributes, in the order of the metadata's member map, which is also the order they
    // are written in.
    std::vector<std::unique_ptr<TPersaAttribute>> Attributes;

    // Ignores case and gives null for an unknown name. Tests that use the result unchecked pass
    // names listed in SimpleAttributes.
    TPersaAttribute* Find(const QString& name) const
    {
        for (const auto& attribute : Attributes)
            if (attribute->Name().compare(name, Qt::CaseInsensitive) == 0)
                return attribute.get();
        return nullptr;
    }
    void WriteObject(TPersaWriter& writer) override
    {
        writer.WriteStr(Id);
        for (const auto& attribute : Attributes)
            if (attribute->IsMandatory() || !attribute->IsDefault())
                attribute->WriteObject(writer);
        writer.WriteListEnd();
    }
    void ReadObject(TPersaReader& reader) override
    {
        Id = reader.ReadStr();
        while (!reader.EndOfList()) {
            // An attribute reads its own name, but the name must be read first to find the
            // attribute. The position is therefore kept and restored when there is a match; for an
            // unknown name it stays behind the name and only the value is skipped.
            const int64_t start = reader.Position();
            TPersaAttribute* attribute = Find(reader.ReadStr());
            if (attribute) {
                reader.SetPosition(start);
                attribute->ReadObject(reader);
            } else {
                reader.SkipValue();
            }
        }
        reader.ReadListEnd();
    }
};

// Behaves exactly like its base but has another class name, so nested elements show which class
// was written or created.
class TXmlPart : public TXmlProbe
{
    TAVORIN_CLASS_INFO

public:
    explicit TXmlPart(TObject* arg = nullptr) : TXmlProbe(arg) {}
};

} // namespace

// The base named by Parent matches the C++ base class, and Factory matches the constructor taking
// a TObject pointer. The info is built once, on the first call.
const TClassInfo& TXmlPzObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TXmlPzObject>("TXmlPzObject").Parent<TPersaObject>().Factory<TObject*>());
    return info;
}

const TClassInfo& TDictFieldType::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TDictFieldType>("TDictFieldType").Parent<TXmlPzObject>().Factory<TObject*>());
    return info;
}

const TClassInfo& TXmlProbe::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TXmlProbe>("TXmlProbe").Parent<TPersaObject>().Factory<TObject*>());
    return info;
}

const TClassInfo& TXmlAttributed::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TXmlAttributed>("TXmlAttributed").Parent<TPersaObject>().Factory<TObject*>());
    return info;
}

// Linked to TXmlProbe here and again by name in the metadata, which is how a part comes to share
// the attributes declared for the probe.
const TClassInfo& TXmlPart::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TXmlPart>("TXmlPart").Parent<TXmlProbe>().Factory<TObject*>());
    return info;
}

namespace {

// A name with its kind, used to fill the metadata and to walk through the attributes in a test.
struct AttributeDef
{
    const char* Name;
    TPersaAttributeType Type;
};

// The probe keeps values as raw bytes, so these kinds matter only to the conversion between binary
// and text. "Strange" has no known kind and serves to show that such an element leaves no entry
// behind.
const AttributeDef ProbeAttributes[] = {
    {"Count", TPersaAttributeType::atInteger},     {"Ratio", TPersaAttributeType::atFloat},
    {"Price", TPersaAttributeType::atCurrency},    {"Active", TPersaAttributeType::atBoolean},
    {"Title", TPersaAttributeType::atString},      {"Born", TPersaAttributeType::atDateTime},
    {"Data", TPersaAttributeType::atBlob},         {"Notes", TPersaAttributeType::atMemo},
    {"Picture", TPersaAttributeType::atGraphic},   {"Detail", TPersaAttributeType::atPart},
    {"Owner", TPersaAttributeType::atReference},   {"Lines", TPersaAttributeType::atParts},
    {"Links", TPersaAttributeType::atReferences},  {"Day", TPersaAttributeType::atDate},
    {"At", TPersaAttributeType::atTime},           {"Kind", TPersaAttributeType::atEnum},
    {"Strange", TPersaAttributeType::atUnknown},
};

// The plain values, for tests with real attribute objects. Text and binary kinds of open length,
// the enumeration and the kinds that hold objects are left out.
const AttributeDef SimpleAttributes[] = {
    {"Count", TPersaAttributeType::atInteger}, {"Ratio", TPersaAttributeType::atFloat},
    {"Price", TPersaAttributeType::atCurrency}, {"Active", TPersaAttributeType::atBoolean},
    {"Title", TPersaAttributeType::atString},  {"Born", TPersaAttributeType::atDateTime},
    {"Day", TPersaAttributeType::atDate},      {"At", TPersaAttributeType::atTime},
};

// The classes and their metadata in the global model, for the whole suite.
class PersaXML : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The test framework can run the suite's setup more than once in a process, for instance
        // when tests are repeated. The flag keeps a second run from adding the same classes to the
        // global model again.
        static bool done = false;
        if (done)
            return;
        done = true;
        for (const TClassInfo* cls : {&TXmlPzObject::ClassInfo(), &TDictFieldType::ClassInfo(),
                                      &TXmlProbe::ClassInfo(), &TXmlPart::ClassInfo(),
                                      &TXmlAttributed::ClassInfo()})
            RegisterClass(*cls);
        TPersaClassMetadatas* classes = PersaModel()->ClassMetadatas();
        TPersaClassMetadata* base = classes->Add();
        base->SetName(QStringLiteral("TXmlPzObject"));
        addAttribute(base, "Description", TPersaAttributeType::atString);
        addAttribute(base, "UpdateTimeStamp", TPersaAttributeType::atDateTime);
        TPersaClassMetadata* fieldType = classes->Add();
        fieldType->SetName(QStringLiteral("TDictFieldType"));
        // The field type gets no attributes of its own, so Description and UpdateTimeStamp have to
        // be found through this parent name.
        fieldType->SetParentName(QStringLiteral("TXmlPzObject"));
        TPersaClassMetadata* probe = classes->Add();
        probe->SetName(QStringLiteral("TXmlProbe"));
        for (const AttributeDef& def : ProbeAttributes)
            addAttribute(probe, def.Name, def.Type);
        TPersaClassMetadata* attributed = classes->Add();
        attributed->SetName(QStringLiteral("TXmlAttributed"));
        for (const AttributeDef& def : SimpleAttributes)
            addAttribute(attributed, def.Name, def.Type);
        TPersaClassMetadata* part = classes->Add();
        part->SetName(QStringLiteral("TXmlPart"));
        part->SetParentName(QStringLiteral("TXmlProbe"));
    }

    static void addAttribute(TPersaClassMetadata* cls, const char* name, TPersaAttributeType type)
    {
        TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(name));
        attribute->SetAttributeType(type);
    }
};

// Rewinds first, because a stream just written stands at its end. Nothing is read from an empty
// stream, and a filled one is left at its end again.
QByteArray bytesOf(TStream& stream)
{
    QByteArray bytes(int(stream.Size()), Qt::Uninitialized);
    stream.SetPosition(0);
    if (!bytes.isEmpty())
        stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

QByteArray binaryOf(TPersistent* object)
{
    TMemoryStream stream;
    PersaWriteObject(&stream, TPersaStreamFormat::sfBinary, object);
    return bytesOf(stream);
}

QByteArray textOf(TPersistent* object)
{
    TMemoryStream stream;
    PersaWriteObject(&stream, TPersaStreamFormat::sfXML, object);
    return bytesOf(stream);
}

// The XML branch of PersaReadObject: UTF-8 bytes in, binary object stream out.
QByteArray textToBinary(const QByteArray& text)
{
    // Qt replaces bytes that are no UTF-8 when it decodes them, so this helper suits only valid
    // UTF-8. Texts in another encoding go through the read helpers instead, which pass the raw
    // bytes on.
    TPersaStringStream input(QString::fromUtf8(text));
    TMemoryStream output;
    PersaObjectTextToBinary(input, output);
    return bytesOf(output);
}

// Read into an object made here: a persistent object that the stream
// creates itself needs a connector, which these tests do without.
template <class T>
std::unique_ptr<T> readText(const QByteArray& text)
{
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    auto object = std::make_unique<T>();
    // The read must return the very object it was given and not one it has made.
    EXPECT_EQ(PersaReadObject(&stream, TPersaStreamFormat::sfXML, object.get()), object.get());
    return object;
}

// Read into `object`, which keeps what it had where the text holds nothing.
void readInto(TPersistent& object, const QByteArray& text)
{
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfXML, &object);
}

// The class named by the text decides; for texts whose class is wrong or unknown.
void readAny(const QByteArray& text)
{
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    // Frees the object in case a text that should fail is read after all.
    std::unique_ptr<TPersistent> read(PersaReadObject(&stream, TPersaStreamFormat::sfXML));
}

QByteArray expectedFile(const QString& name)
{
    QFile file(QStringLiteral(TAVORIN_TEST_DATA "/persa/") + name);
    // EXPECT is used because the ASSERT form returns without a value and does not compile in a
    // function that has a result. A file that cannot be opened is reported here and then compares
    // as empty bytes.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

// One length byte and then the characters: "TDictFieldType" becomes 14 followed by its fourteen
// letters. The single byte limits this to short strings.
QByteArray str(const char* s)
{
    const QByteArray bytes(s);
    return char(bytes.size()) + bytes;
}

// Builds the expected stream by hand. The class name, the Id and the attribute names are bare
// strings, while the text value has type byte 6 and the date type byte 0x11, followed by the eight
// bytes of the double 45306.4375, lowest byte first. Two zero bytes close the object; one of them
// is the end marker that WriteObject writes itself.
QByteArray workedExampleBinary()
{
    const QByteArray description("Tipo \"A\" & <B>");
    return str("TDictFieldType") + str("7F3A0C5E9B2D4E61A8C4D2F0B1E3A597") + str("Description") + '\x06'
           + char(description.size()) + description + str("UpdateTimeStamp") + '\x11'
           + QByteArray::fromHex("000000004E1FE640") + '\0' + '\0';
}

// ---- Worked example -------------------------------------------------------------------

TEST_F(PersaXML, WorkedExampleByteForByteInBinaryAndText)
{
    TDictFieldType object;
    object.Id = QStringLiteral("7F3A0C5E9B2D4E61A8C4D2F0B1E3A597");
    object.Description = QStringLiteral("Tipo \"A\" & <B>");
    object.UpdateTimeStamp = 45306.4375;

    // Compared as hexadecimal so that a failure shows which byte differs.
    EXPECT_EQ(binaryOf(&object).toHex(), workedExampleBinary().toHex());
    const QByteArray expected = expectedFile(QStringLiteral("DictFieldType.xml"));
    EXPECT_EQ(textOf(&object), expected);
    // The opposite direction is checked on the bytes alone, before any object takes part, so a
    // fault in the conversion is told apart from one in ReadObject.
    EXPECT_EQ(textToBinary(expected).toHex(), workedExampleBinary().toHex());

    auto read = readText<TDictFieldType>(expected);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Id, object.Id);
    EXPECT_EQ(read->Description, object.Description);
    EXPECT_EQ(read->UpdateTimeStamp, object.UpdateTimeStamp);
}

TEST_F(PersaXML, TableFieldAndReferenceNestByTwoSpaces)
{
    // A probe with a parts container holding a part that holds a reference.
    TXmlProbe reference;
    // The objects are built from the inside out. An entry holds finished bytes, so the reference
    // must be encoded before the field that contains it, and the field before the table.
    reference.Id = QStringLiteral("R1");
    TXmlPart field;
    field.Id = QStringLiteral("F1");
    {
        TMemoryStream nested;
        TPersaWriter writer(nested);
        writer.WriteIdent(QString());
        writer.WriteObject(&reference);
        // The writer collects its output in a buffer; without the flush the bytes taken from the
        // stream on the next line could be incomplete.
        writer.FlushBuffer();
        field.Entries.push_back({QStringLiteral("Owner"), bytesOf(nested)});
    }
    TXmlProbe table;
    table.Id = QStringLiteral("T1");
    {
        TMemoryStream nested;
        TPersaWriter writer(nested);
        // A container's value is the collection marker, its objects one after another and an end
        // marker that closes the list.
        writer.WriteValue(TValueType::vaCollection);
        writer.WriteObject(&field);
        writer.WriteListEnd();
        writer.FlushBuffer();
        table.Entries.push_back({QStringLiteral("Lines"), bytesOf(nested)});
    }
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                                "<TXmlProbe>\r\n"
                                "  <Id>T1</Id>\r\n"
                                "  <Lines>\r\n"
                                "    <TXmlPart>\r\n"
                                "      <Id>F1</Id>\r\n"
                                "      <Owner>\r\n"
                                "        <TXmlProbe>\r\n"
                                "          <Id>R1</Id>\r\n"
                                "        </TXmlProbe>\r\n"
                                "      </Owner>\r\n"
                                "    </TXmlPart>\r\n"
                                "  </Lines>\r\n"
                                "</TXmlProbe>\r\n";
    // The layout is checked in both directions: two spaces for each level going out, and the same
    // bytes as the table's own binary form coming back.
    EXPECT_EQ(textOf(&table), expected);
    EXPECT_EQ(textToBinary(expected), binaryOf(&table));
}

// ---- Every attribute kind ----------------------------------------------------------------

QByteArray encoded(const std::function<void(TPersaWriter&)>& write)
{
    TMemoryStream stream;
    {
        // The inner block ends the writer's life before the stream is read, and the flush hands
        // over what it still holds.
        TPersaWriter writer(stream);
        write(writer);
        writer.FlushBuffer();
    }
    return bytesOf(stream);
}

TEST_F(PersaXML, EveryAttributeKindTravelsThroughTheTextUnchanged)
{
    TXmlProbe part;
    part.Id = QStringLiteral("P");
    // The part has an attribute of its own, so the nested levels carry content as well as an Id.
    part.Entries.push_back({QStringLiteral("Title"), encoded([](TPersaWriter& w) { w.WriteString(QStringLiteral("inner")); })});
    TXmlProbe object;
    object.Id = QStringLiteral("ID & <1>");
    auto add = [&](const char* name, const std::function<void(TPersaWriter&)>& write) {
        object.Entries.push_back({QString::fromLatin1(name), encoded(write)});
    };
    add("Count", [](TPersaWriter& w) { w.WriteInteger(-123456); });
    add("Ratio", [](TPersaWriter& w) { w.WriteFloat(1234.56789012345); });
    // The raw value counts ten-thousandths: -12345678 stands for -1234.5678, the figure looked for
    // in the text below.
    add("Price", [](TPersaWriter& w) { w.WriteCurrency(Currency::FromRaw(-12345678)); });
    add("Active", [](TPersaWriter& w) { w.WriteBoolean(true); });
    // Blanks at both ends, quotes, markup and characters outside Latin-1 all have to come back
    // unchanged.
    add("Title", [](TPersaWriter& w) { w.WriteString(QStringLiteral("  Tipo \"A\" & 'b' <c> àè€ \u4E2D  ")); });
    // The added 0.123 seconds show up as the last three digits of the stamp, 20240115103000123.
    add("Born", [](TPersaWriter& w) { w.WriteDate(45306.4375 + 0.123 / 86400); });
    add("Data", [](TPersaWriter& w) { w.WriteBinary(QByteArray::fromHex("01ABFF")); });
    add("Notes", [](TPersaWriter& w) { w.WriteString(QStringLiteral("line 1\r\nline 2")); });
    add("Picture", [](TPersaWriter& w) { w.WriteBinary(QByteArray::fromHex("89504E47")); });
    add("Detail", [&](TPersaWriter& w) {
        w.WriteIdent(QString());
        w.WriteObject(&part);
    });
    // The same part is written twice, which shows that the list goes on until its end marker and
    // not just for one object.
    add("Lines", [&](TPersaWriter& w) {
        w.WriteValue(TValueType::vaCollection);
        w.WriteObject(&part);
        w.WriteObject(&part);
        w.WriteListEnd();
    });
    // An empty list still has its opening marker and its end marker, and both must come back from
    // an element without content.
    add("Links", [](TPersaWriter& w) {
        w.WriteValue(TValueType::vaCollection);
        w.WriteListEnd();
    });
    add("Day", [](TPersaWriter& w) { w.WriteDate(45306); });
    add("At", [](TPersaWriter& w) { w.WriteDate(0.4375); });
    add("Kind", [](TPersaWriter& w) { w.WriteInteger(3); });
    // The probe keeps entries in a list and not by name, so "Ratio" may occur again. This sends a
    // very small and a very large number through as floats without further attributes in the
    // metadata.
    add("Ratio", [](TPersaWriter& w) { w.WriteFloat(1e-7); });
    add("Ratio", [](TPersaWriter& w) { w.WriteFloat(-2.5e20); });

    const QByteArray binary = binaryOf(&object);
    const QByteArray text = textOf(&object);
    EXPECT_TRUE(text.contains("<Price>-1234.5678</Price>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Ratio>1E-7</Ratio>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Data>01ABFF</Data>"));
    EXPECT_TRUE(text.contains("<Born>20240115103000123</Born>"));
    // The text must begin with the prologue itself and not with a byte order mark, although
    // reading accepts one.
    EXPECT_FALSE(text.startsWith("\xEF\xBB\xBF"));

    auto read = readText<TXmlProbe>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Id, object.Id);
    // Entries are compared as encoded bytes, so a value that came back with another type byte
    // would fail even if it meant the same number.
    EXPECT_EQ(read->Entries, object.Entries);
    EXPECT_EQ(binaryOf(read.get()), binary);
    EXPECT_EQ(textOf(read.get()), text);
}

// Unlike the probe, this object holds attributes that encode and decode themselves, so their own
// streaming is tested along with the text.
TEST_F(PersaXML, RealSimpleAttributesReadBackTheSame)
{
    TXmlAttributed object;
    object.Id = QStringLiteral("A1");
    object.Find(QStringLiteral("Count"))->SetAsInteger(-42);
    object.Find(QStringLiteral("Ratio"))->SetAsFloat(0.1234567890123);
    // In ten-thousandths this is -987654.3210; the text drops the zero at the end and reads
    // -987654.321.
    object.Find(QStringLiteral("Price"))->SetAsCurrency(Currency::FromRaw(-9876543210));
    object.Find(QStringLiteral("Active"))->SetAsBoolean(true);
    object.Find(QStringLiteral("Title"))->SetAsString(QStringLiteral("<a & \"b\">"));
    object.Find(QStringLiteral("Born"))->SetAsDateTime(45306.4375);
    object.Find(QStringLiteral("Day"))->SetAsDateTime(45306);
    object.Find(QStringLiteral("At"))->SetAsDateTime(0.5);

    const QByteArray text = textOf(&object);
    EXPECT_TRUE(text.contains("<Ratio>0.1234567890123</Ratio>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Price>-987654.321</Price>")) << text.toStdString();
    auto read = readText<TXmlAttributed>(text);
    ASSERT_TRUE(read);
    for (const AttributeDef& def : SimpleAttributes) {
        const QString name = QString::fromLatin1(def.Name);
        EXPECT_EQ(read->Find(name)->AsString(), object.Find(name)->AsString()) << def.Name;
    }
    // Compared as a double as well, since equal strings alone would not prove that no digit was
    // lost.
    EXPECT_EQ(read->Find(QStringLiteral("Ratio"))->AsFloat(), 0.1234567890123);
    EXPECT_EQ(binaryOf(read.get()), binaryOf(&object));
    EXPECT_EQ(textOf(read.get()), text);
}

TEST_F(PersaXML, NumbersDoNotDependOnTheMachine)
{
    TFormatSettings comma = TFormatSettings::Invariant();
    comma.DecimalSeparator = u',';
    comma.ThousandSeparator = u'.';
    // The settings are in force as long as the guard lives, so everything down to the end of the
    // test runs with a comma for decimals and a point for thousands.
    ScopedFormatSettings guard(comma);
    TXmlProbe object;
    object.Entries.push_back({QStringLiteral("Ratio"), encoded([](TPersaWriter& w) { w.WriteFloat(1234.5); })});
    object.Entries.push_back(
        {QStringLiteral("Price"), encoded([](TPersaWriter& w) { w.WriteCurrency(Currency::FromRaw(15000)); })});
    const QByteArray text = textOf(&object);
    EXPECT_TRUE(text.contains("<Ratio>1234.5</Ratio>")) << text.toStdString();
    EXPECT_TRUE(text.contains("<Price>1.5</Price>")) << text.toStdString();

    // A file written under comma settings reads the same; a comma beside a
    // point is no decimal separator.
    const struct
    {
        // The text is read with either separator. A blank in front is accepted, and so is an
        // exponent without a point.
        const char* Text;
        double Value;
    } cases[] = {{"1,5", 1.5}, {"1.5", 1.5}, {" -0,25", -0.25}, {"2E3", 2000}};
    for (const auto& c : cases)
        EXPECT_EQ(PersaXMLStrToFloat(QString::fromLatin1(c.Text)), c.Value) << c.Text;
    EXPECT_EQ(PersaXMLStrToCurr(QStringLiteral("1,5")), Currency::FromRaw(15000));
    // Two separators in one number are refused, whether they are mixed or repeated, so "1.234,5"
    // is never guessed to be 1234.5.
    for (const char* bad : {"1.234,5", "1,2,3", "", "abc"})
        EXPECT_THROW(PersaXMLStrToFloat(QString::fromLatin1(bad)), EConvertError) << bad;
}

TEST_F(PersaXML, FloatsAtTheEdgesReadBackAsWritten)
{
    const double max = std::numeric_limits<double>::max();
    // The largest double is about 1.7976931348623157E308. Cut to fifteen digits it is rounded up
    // to a figure beyond the range, yet reading that figure must give the same double back. The
    // other rows mark where the notation changes: fifteen digits are still written in full and
    // 1E15 is not, 0.00001 is written plainly and anything smaller gets an exponent. Negative zero
    // loses its sign, which the comparison does not notice because the two zeros are equal.
    const struct
    {
        double Value;
        const char* Text;
    } cases[] = {
        {max, "1.79769313486232E308"},      {-max, "-1.79769313486232E308"},
        {4.94065645841247e-324, "4.94065645841247E-324"}, {1e15, "1E15"},
        {123456789012345, "123456789012345"}, {0.00001, "0.00001"},
        {9.99999999999999e-6, "9.99999999999999E-6"}, {-0.0, "0"},
        {std::numeric_limits<double>::infinity(), "INF"}, {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& c : cases) {
        const QString text = PersaXMLFloatToStr(c.Value);
        EXPECT_EQ(text, QString::fromLatin1(c.Text)) << c.Text;
        EXPECT_EQ(PersaXMLStrToFloat(text), c.Value) << c.Text;
    }
    // Not-a-number is unequal even to itself, so it cannot stand in the table and is tested with
    // isnan.
    EXPECT_TRUE(std::isnan(PersaXMLStrToFloat(PersaXMLFloatToStr(std::numeric_limits<double>::quiet_NaN()))));
    // Past the largest double in its own digits is still out of range.
    EXPECT_THROW(PersaXMLStrToFloat(QStringLiteral("1.8E308")), EConvertError);
}

TEST_F(PersaXML, DatesWithoutAReadableStampAreRefused)
{
    // Day -693593 is 1 January of the year 1, and day 2958465 is 31 December 9999, the first and
    // last dates that four year digits can show. For negative numbers the fraction still counts
    // forward within the day: -693593.5 is noon of that first day, not of the day before.
    const struct
    {
        double Value;
        const char* Stamp; // nullptr: refused
    } cases[] = {
        {-693593, "00010101000000000"},
        {-693593.5, "00010101120000000"},
        {2958465.5, "99991231120000000"},
        {-693594, nullptr},
        {2958466, nullptr},
        {2958465.9999999999, nullptr}, // rounds up to the year 10000
        {1e9, nullptr},
        {std::numeric_limits<double>::quiet_NaN(), nullptr},
    };
    for (const auto& c : cases) {
        TXmlProbe object;
        object.Entries.push_back({QStringLiteral("Born"), encoded([&](TPersaWriter& w) { w.WriteDate(c.Value); })});
        TMemoryStream stream;
        // A row with a stamp is written and read back; a row without one goes on to the part that
        // expects the refusal.
        if (c.Stamp) {
            PersaWriteObject(&stream, TPersaStreamFormat::sfXML, &object);
            const QByteArray text = bytesOf(stream);
            EXPECT_TRUE(text.contains(QByteArray("<Born>") + c.Stamp + "</Born>")) << text.toStdString();
            EXPECT_EQ(readText<TXmlProbe>(text)->Entries, object.Entries) << c.Stamp;
            continue;
        }
        try {
            PersaWriteObject(&stream, TPersaStreamFormat::sfXML, &object);
            ADD_FAILURE() << "no exception for " << c.Value;
        } catch (const EPersaConversionError& e) {
            // The start gives the reason and the end names the element and its class. What stands
            // between them is left open, as it depends on the value.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Date/time non valido: "))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(<Born> in TXmlProbe)"))) << e.Message().toStdString();
        }
        // A refused write must leave the stream empty and not with the first half of a text.
        EXPECT_EQ(stream.Size(), 0);
    }
}

// ---- Producer ----------------------------------------------------------------------------

TEST(TPersaXMLProducer, LayoutOfEmptyAndNestedElements)
{
    TMemoryStream stream;
    {
        TPersaXMLProducer producer(stream);
        producer.WriteStartTag(QStringLiteral("A"));
        producer.WriteStartTag(QStringLiteral("Empty"));
        // Writing empty data is not the same as writing none. It keeps both tags on one line, as
        // for an empty string, while an element that got no data call has its end tag on a line of
        // its own, as for an empty container.
        producer.WriteEscapedData(QString());
        producer.WriteEndTag();
        producer.WriteStartTag(QStringLiteral("AttributeMetadatas"));
        producer.WriteEndTag();
        producer.WriteEndTag();
        // True once every start tag has had its end tag.
        EXPECT_TRUE(producer.Eof());
    }
    EXPECT_EQ(bytesOf(stream), QByteArray("<A>\r\n  <Empty></Empty>\r\n  <AttributeMetadatas>\r\n  </AttributeMetadatas>\r\n</A>\r\n"));

    // The size is a global variable. It is put back below, since later tests would otherwise write
    // their text without indentation.
    const int saved = PersaXMLIndentationSize;
    PersaXMLIndentationSize = 0;
    TMemoryStream flat;
    {
        TPersaXMLProducer producer(flat);
        // With no indentation the line breaks between elements disappear too; only the one after
        // the prologue remains.
        producer.WritePrologue();
        producer.WriteStartTag(QStringLiteral("A"));
        producer.WriteStartTag(QStringLiteral("B"));
        producer.WriteEscapedData(QStringLiteral("x'y"));
        producer.WriteEndTag();
        producer.WriteEndTag();
        producer.Flush();
    }
    PersaXMLIndentationSize = saved;
    EXPECT_EQ(bytesOf(flat), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<A><B>x&apos;y</B></A>"));
}

// ---- Processor ---------------------------------------------------------------------------

TEST(TPersaXMLProcessor, ReadsTagsAndDecodesReferences)
{
    // A named reference the text does not define ("&nbsp;", "&AMP;") is
    // refused where it stands instead of being read as "&".
    TPersaStringStream stream(QStringLiteral("  <TDictTable name=\"x\" other='y'>  a&#65;&quot;&lt;&gt;&apos;&amp <Id></Id>"));
    TPersaXMLProcessor processor(stream);
    EXPECT_EQ(processor.Token(), TPersaXMLToken::xtAnyTag);
    // Peeking does not move on, so the next call still returns the same tag. That call gives the
    // tag without its attributes.
    EXPECT_EQ(processor.PeekTagName(), QStringLiteral("TDictTable"));
    EXPECT_EQ(processor.ReadTag(), QStringLiteral("<TDictTable>"));
    EXPECT_EQ(processor.Token(), TPersaXMLToken::xtData);
    // "&#65;" becomes the letter A and the four named references their characters. The last "&amp"
    // has no semicolon, so it is no reference and stays as written. The blanks at both ends are
    // part of the data.
    EXPECT_EQ(processor.ReadData(), QStringLiteral("  aA\"<>'&amp "));
    EXPECT_EQ(processor.ReadTagName(), QStringLiteral("Id"));
    EXPECT_EQ(processor.ReadTagName(), QStringLiteral("/Id"));
    // At the end of the text the token is xtNone, and asking for a tag then is an error and not an
    // empty result.
    EXPECT_EQ(processor.Token(), TPersaXMLToken::xtNone);
    try {
        processor.ReadTag();
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Token non valido 'xtNone'"));
    }

    for (const QString& unknown : {QStringLiteral("&nbsp;"), QStringLiteral("&AMP;")}) {
        TPersaStringStream text(QStringLiteral("<A>x") + unknown);
        TPersaXMLProcessor reader(text);
        reader.ReadTag();
        EXPECT_THROW(reader.ReadData(), EPersaError) << unknown.toStdString();
    }

    TPersaStringStream data(QStringLiteral("text<A>"));
    TPersaXMLProcessor dataProcessor(data);
    try {
        dataProcessor.ReadTag();
        FAIL() << "no exception";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Token non valido 'xtData'"));
    }
    // A refused request must not use anything up: the data is still there to be read from the same
    // place.
    EXPECT_EQ(dataProcessor.Position(), 0);
}

TEST(TPersaXMLProcessor, SkipsNestedElementsOfTheSameName)
{
    TPersaStringStream stream(QStringLiteral("<A><A>x</A><B/></A><Next>"));
    TPersaXMLProcessor processor(stream);
    // The inner element has the same name as the outer one, so the first end tag met is not the
    // one sought. The empty element counts as opened and closed at once.
    processor.Skip();
    EXPECT_EQ(processor.ReadTagName(), QStringLiteral("Next"));
}

// What the processor reads from a text, token by token: "T:" and a tag's
// name, "D:" and data, "E:" and a failure's message with "@" and the place
// it names (TokenStart) and the position the processor is left at.
QString processorWalk(TPersaXMLProcessor& processor)
{
    QStringList events;
    try {
        // Must come before the first token is asked for, since a mark at the start would otherwise
        // be taken for data.
        processor.SkipByteOrderMark();
        for (;;) {
            const TPersaXMLToken token = processor.Token();
            if (token == TPersaXMLToken::xtNone)
                break;
            if (token == TPersaXMLToken::xtData)
                events << QStringLiteral("D:") + processor.ReadData();
            else
                events << QStringLiteral("T:") + processor.ReadTagName();
        }
    } catch (const EPersaError& e) {
        // Events gathered before the failure are kept, so a walk shows how far the reading came as
        // well as why it stopped.
        events << QStringLiteral("E:%1@%2,%3").arg(e.Message()).arg(processor.TokenStart()).arg(processor.Position());
    }
    return events.join(u'|');
}

// The processor reads the decoded text in place, and a stream of its UTF-16LE
// code units the same way. Expected walks worked out by hand from the rules
// of the object text (places are bytes of UTF-16LE: two per code unit).
TEST(TPersaXMLProcessor, ReadsTheTextInPlaceAsFromItsStream)
{
    // Places are in bytes: in "<A>ok &nbsp;</A>" the reference begins after six characters, at 12,
    // and ends after twelve, at 24. Blanks between tags give no data event, as the row with two
    // empty elements shows, and an empty element gives a start and an end. A comment, a CDATA
    // section and a declaration are errors, not things to pass over.
    const struct
    {
        const char16_t* Text;
        const char16_t* Walk;
    } cases[] = {
        {u"", u""},
        {u"<A x=\"1>2\" y='3'>text</A>", u"T:A|D:text|T:/A"},
        {u"<A/><B></B>", u"T:A|T:/A|T:B|T:/B"},
        {u"<A b=\"x\"/> <C/ >", u"T:A|T:/A|T:C|T:/C"},
        {u"<a/b>", u"T:a/b"},
        {u"\uFEFF<?xml version=\"1.0\"?>\r\n<A>", u"T:?xml|T:A"},
        {u"<?a?b c?>", u"T:?ab"},
        {u"<A>a&amp;b&#65;&#x42;&lt;&gt;&quot;&apos;</A>", u"T:A|D:a&bAB<>\"'|T:/A"},
        {u"<A>x &unclosed</A>", u"T:A|D:x &unclosed|T:/A"},
        {u"<A>ok &nbsp;</A>", u"T:A|E:Riferimento a carattere sconosciuto o non valido '&nbsp;'@12,24"},
        {u"<A><!-- c --></A>", u"T:A|E:Commento XML non ammesso nel testo dell'oggetto@6,6"},
        {u"<A>\r\n <![CDATA[x]]></A>", u"T:A|E:Sezione CDATA non ammessa nel testo dell'oggetto@12,6"},
        {u"  <!DOCTYPE a>", u"E:Dichiarazione XML non ammessa nel testo dell'oggetto@4,0"},
        {u" <A", u"E:Token non valido 'xtNone'@2,0"},
        {u"<A<B>", u"E:Token non valido 'xtAnyTag'@0,0"},
        {u"<A b='>", u"E:Token non valido 'xtNone'@0,0"},
        {u"<\u00C8lan>\u00E8 \U0001F600</\u00C8lan>", u"T:\u00C8lan|D:\u00E8 \U0001F600|T:/\u00C8lan"},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.Text);
        const QString expected = QString::fromUtf16(c.Walk);
        // The braces matter: with parentheses this line would declare a function with a parameter
        // called text. The view does not own its characters, so the string must live as long as
        // the processor.
        TPersaXMLProcessor inPlace{QStringView(text)};
        EXPECT_EQ(processorWalk(inPlace), expected) << text.toStdString();
        TPersaStringStream stream(text);
        {
            TPersaXMLProcessor fromStream(stream);
            EXPECT_EQ(processorWalk(fromStream), expected) << text.toStdString();
        }
    }
}

// Read from a stream, the processor starts at the stream's place, counts
// lines from the stream's start, and leaves the stream where it stopped.
TEST(TPersaXMLProcessor, ReadFromAStreamLeavesItWhereTheReadingStopped)
{
    TPersaStringStream stream(QStringLiteral("<A>1</A>\r\n<B>2</B>\r\n<C>"));
    {
        TPersaXMLProcessor first(stream);
        EXPECT_EQ(first.ReadTagName(), QStringLiteral("A"));
        EXPECT_EQ(first.ReadData(), QStringLiteral("1"));
        EXPECT_EQ(first.ReadTagName(), QStringLiteral("/A"));
    }
    // Eight characters of two bytes each have been read. The position is looked at only after the
    // block has ended the processor, which is when the stream has to stand where the reading
    // stopped.
    EXPECT_EQ(stream.Position(), 16);
    {
        TPersaXMLProcessor second(stream);
        EXPECT_EQ(second.Position(), 16);
        second.Skip();
        EXPECT_EQ(second.PeekTagName(), QStringLiteral("C"));
        EXPECT_EQ(second.TokenLine(), 3);
    }
    // Peeking at the third tag does not count as reading: 36 is the byte behind "</B>", after
    // eighteen characters.
    EXPECT_EQ(stream.Position(), 36);
}

// ---- Reading ------------------------------------------------------------------------------

TEST_F(PersaXML, ReadingToleratesBomAttributesAndUnknownElements)
{
    const QByteArray text = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                            "<TDictFieldType version=\"2\">\r\n"
                            "  <Id a=\"1\"></Id>\r\n"
                            "  <Unknown><X>1</X></Unknown>\r\n"
                            "  <Description>  kept  </Description>\r\n"
                            "</TDictFieldType>\r\n";
    auto read = readText<TDictFieldType>(text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->Id, QString());
    EXPECT_EQ(read->Description, QStringLiteral("  kept  "));
    // The text has no such element, so the field keeps the zero it was created with.
    EXPECT_EQ(read->UpdateTimeStamp, 0);

    // Bytes that are no UTF-8 are Windows-1252, so that their characters
    // survive the next store.
    const struct
    {
        const char* Text;
        const char16_t* Description;
    } encodings[] = {
        {"<TDictFieldType><Description>caf\xC3\xA9 \xE2\x82\xAC</Description></TDictFieldType>", u"café €"},
        {"<TDictFieldType><Description>caf\xE9 \x80</Description></TDictFieldType>", u"café €"},
        {"<TDictFieldType><Description>\xC0\xAF</Description></TDictFieldType>", u"À¯"},
    };
    for (const auto& c : encodings)
        EXPECT_EQ(readText<TDictFieldType>(c.Text)->Description, QString::fromUtf16(c.Description)) << c.Text;
}

TEST_F(PersaXML, BooleansBlobsAndUnknownTypedAttributes)
{
    // Upper and lower case do not matter for "true"; any other content in this table, even none,
    // gives false.
    const struct
    {
        const char* Data;
        bool Value;
    } booleans[] = {{"TRUE", true}, {"true", true}, {"True", true}, {"yes", false}, {"", false}};
    for (const auto& c : booleans) {
        const QByteArray text = QByteArray("<TXmlProbe><Active>") + c.Data + "</Active><Strange>?</Strange></TXmlProbe>";
        auto read = readText<TXmlProbe>(text);
        // One entry and not two: the element with the unknown kind is read past and leaves nothing
        // in the binary form.
        ASSERT_EQ(read->Entries.size(), 1u) << c.Data;
        // A boolean is its type byte alone, 9 for true and 8 for false, with no data behind it.
        EXPECT_EQ(read->Entries[0].Value, QByteArray(1, char(c.Value ? 9 : 8))) << c.Data;
    }
    auto read = readText<TXmlProbe>("<TXmlProbe><Data>01abFF</Data></TXmlProbe>");
    ASSERT_EQ(read->Entries.size(), 1u);
    // Type byte 0x0A, the length 3 as four bytes with the lowest first, then the three bytes.
    // Hexadecimal digits are accepted in either case.
    EXPECT_EQ(read->Entries[0].Value, QByteArray::fromHex("0A0300000001ABFF"));
}

TEST_F(PersaXML, MalformedTextRaisesTheErrorOfItsFault)
{
    // Covers text that breaks off, end tags that do not match, data between elements, unknown
    // classes and values that do not fit their kind. For a bad value the message names the element
    // and the class, so that the place can be found in a long text.
    const struct
    {
        const char* Text;
        const char* Message; // a part of the message
    } cases[] = {
        {"", "Token non valido 'xtNone'"},
        {"text", "Token non valido 'xtData'"},
        {"<TDictFieldType><Id>1</Id>", "Token non valido 'xtNone'"},
        {"<TDictFieldType><Descr", "Token non valido 'xtNone'"},
        {"<TNoSuchClass></TNoSuchClass>", "Class TNoSuchClass not found"},
        {"<TDictFieldType><Description>x</Id></TDictFieldType>", "inatteso"},
        {"<TDictFieldType><Description>x</Description></TXmlProbe>", "inatteso"},
        {"<TDictFieldType>stray</TDictFieldType>", "Token non valido 'xtData'"},
        {"<TXmlProbe><Count>1.5</Count></TXmlProbe>", "<Count> in TXmlProbe"},
        {"<TXmlProbe><Ratio>1.5.5</Ratio></TXmlProbe>", "<Ratio> in TXmlProbe"},
        {"<TXmlProbe><Born>2024</Born></TXmlProbe>", "Date/time non valido: 2024"},
        {"<TXmlProbe><Born>20241315103000000</Born></TXmlProbe>", "<Born> in TXmlProbe"},
        {"<TXmlProbe><Data>0G</Data></TXmlProbe>", "<Data> in TXmlProbe"},
        {"<TXmlProbe><Detail><TNoSuchClass></TNoSuchClass></Detail></TXmlProbe>", "Class TNoSuchClass not found"},
        {"<TPersaStreamable><Id>1</Id></TPersaStreamable>", "inatteso"},
    };
    for (const auto& c : cases) {
        try {
            readAny(c.Text);
            ADD_FAILURE() << "no exception for " << c.Text;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message)))
                << c.Text << ": " << e.Message().toStdString();
        }
    }

    // The line where the fault was found, from the first line of the text.
    const struct
    {
        const char* Text;
        const char* Message;
    } placed[] = {
        {"<?xml version=\"1.0\"?>\r\n<TDictFieldType>\r\n  stray\r\n</TDictFieldType>\r\n",
         "Token non valido 'xtData' (riga 3)"},
        {"<TXmlProbe>\r\n  <Id>1</Id>\r\n  <Count>x</Count>\r\n</TXmlProbe>", "(<Count> in TXmlProbe) (riga 3)"},
        {"<TXmlProbe>\r\n  <Detail>\r\n    <TNoSuchClass>\r\n", "Class TNoSuchClass not found (riga 3)"},
        {"<TXmlProbe>\r\n<<<<<<< HEAD\r\n", "(riga 2)"},
        {"<TXmlProbe>\r\n  <Title>x</Title>\r\n", "Token non valido 'xtNone' (riga 3)"},
    };
    for (const auto& c : placed) {
        try {
            readAny(c.Text);
            ADD_FAILURE() << "no exception for " << c.Text;
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().endsWith(QString::fromLatin1(c.Message))) << c.Text << ": " << e.Message().toStdString();
        }
    }

    // Each round opens two elements and closes none, so the text is a thousand elements deep. It
    // has to end in an exception of the stream and not in endless nesting.
    QByteArray deep;
    for (int i = 0; i < 500; ++i)
        deep += "<TXmlProbe><Detail>";
    EXPECT_THROW(readText<TXmlProbe>(deep), EPersaStreamError);
}

// What reading the text gives, object or failure, against what reading its
// binary form gives: the read of the text takes the elements as the values
// of that form, with the same checks and the same offsets in the messages.
TEST_F(PersaXML, TextReadsAsItsBinaryFormReads)
{
    // Says what the text is read into: an object made here, or, for Made, whatever class the text
    // itself names.
    enum class Into { Probe, Attributed, Made };
    const struct
    {
        Into Target;
        const char* Text;
    } cases[] = {
        {Into::Probe, "<TXmlProbe><Id>P1</Id><Count>7</Count><Title>a &amp; b</Title><Active>TRUE</Active>"
                      "<Data>01AB</Data><Detail><TXmlPart><Id>Q</Id><Count>1</Count></TXmlPart></Detail>"
                      "<Lines><TXmlPart><Id>L1</Id></TXmlPart><TXmlPart/></Lines><Links/>"
                      "<Owner><TXmlProbe><Id>O</Id></TXmlProbe></Owner><Born>20240115103000123</Born></TXmlProbe>"},
        {Into::Attributed, "<TXmlAttributed><Id>A</Id><Count>-3</Count><Ratio>0,5</Ratio><Price>12.5</Price>"
                           "<Active>false</Active><Title>Ã â¬</Title><Day>20240115000000000</Day>"
                           "</TXmlAttributed>"},
        {Into::Attributed, "<TXmlAttributed><Id>A</Id><Unknown>1</Unknown><Count>2</Count></TXmlAttributed>"},
        // An object of another class than the one read into.
        {Into::Attributed, "<TXmlProbe><Id>P</Id></TXmlProbe>"},
        // A reference whose object holds more than its Id: the reference
        // takes only the class and the Id.
        {Into::Probe, "<TXmlProbe><Owner><TXmlProbe><Id>O</Id><Count>1</Count></TXmlProbe></Owner></TXmlProbe>"},
        {Into::Made, "<TPersaStreamable></TPersaStreamable>"},
        {Into::Made, "<TNoSuchClass></TNoSuchClass>"},
        {Into::Attributed, "<TXmlAttributed>\r\n<Count>x</Count></TXmlAttributed>"},
        {Into::Attributed, "<TXmlAttributed><Count>1</Count>"},
    };
    // Reduces a read to one string that can be compared: the object's binary form in hexadecimal,
    // or "failed: " with the message. Two reads that fail for different reasons are therefore
    // unequal too.
    const auto outcome = [](Into target, TStream& stream, TPersaStreamFormat format) -> std::string {
        try {
            switch (target) {
            case Into::Probe: {
                TXmlProbe object;
                PersaReadObject(&stream, format, &object);
                return binaryOf(&object).toHex().toStdString();
            }
            case Into::Attributed: {
                TXmlAttributed object;
                PersaReadObject(&stream, format, &object);
                return binaryOf(&object).toHex().toStdString();
            }
            case Into::Made: {
                std::unique_ptr<TPersistent> object(PersaReadObject(&stream, format));
                return binaryOf(object.get()).toHex().toStdString();
            }
            }
        } catch (const Exception& e) {
            return "failed: " + e.Message().toStdString();
        }
        // Reached only with a target outside the enumeration, since each of its values returns
        // above.
        return std::string();
    };
    for (const auto& c : cases) {
        const QByteArray text(c.Text);
        TMemoryStream textStream;
        textStream.WriteBuffer(text);
        textStream.SetPosition(0);
        const std::string direct = outcome(c.Target, textStream, TPersaStreamFormat::sfXML);
        std::string throughBinary;
        // The conversion to binary can fail before any object is read, as it does for a count of
        // "x". It is caught here and given the same prefix, so that it can still match the message
        // of the direct read.
        try {
            TBytesStream binary(textToBinary(text));
            throughBinary = outcome(c.Target, binary, TPersaStreamFormat::sfBinary);
        } catch (const Exception& e) {
            throughBinary = "failed: " + e.Message().toStdString();
        }
        EXPECT_EQ(direct, throughBinary) << c.Text;
    }
}

// The whole text is read before the object takes a value: a fault anywhere
// in it leaves the object as it was.
TEST_F(PersaXML, AFaultLateInTheTextLeavesTheObjectAsItWas)
{
    TXmlAttributed object;
    // Gives the object known values first; without them an untouched object could not be told from
    // an empty one.
    readInto(object, "<TXmlAttributed><Id>A</Id><Count>1</Count><Title>kept</Title></TXmlAttributed>");
    const QByteArray before = binaryOf(&object);
    // In each text a new Id and a new count come before the fault, which is a bad number, a wrong
    // end tag or a missing one. A read that assigned values as it went would leave the count at 2.
    for (const char* text : {"<TXmlAttributed><Id>B</Id><Count>2</Count><Title>new</Title><Ratio>x</Ratio></TXmlAttributed>",
                             "<TXmlAttributed><Id>B</Id><Count>2</Count><Title>new</Title></TXmlProbe>",
                             "<TXmlAttributed><Id>B</Id><Count>2</Count><Title>new</Title>"}) {
        EXPECT_THROW(readInto(object, text), Exception) << text;
        EXPECT_EQ(binaryOf(&object), before) << text;
        EXPECT_EQ(object.Find(QStringLiteral("Count"))->AsInteger(), 1) << text;
    }
}

TEST_F(PersaXML, BinaryValuesWithoutTextFormAreRefused)
{
    TXmlProbe object;
    // The attribute is declared as an integer, but the probe writes any bytes it is given. That is
    // how a set, for which the text has no form, gets into the stream.
    object.Entries.push_back({QStringLiteral("Count"), encoded([](TPersaWriter& w) { w.WriteSet({QStringLiteral("a")}); })});
    TMemoryStream stream;
    try {
        PersaWriteObject(&stream, TPersaStreamFormat::sfXML, &object);
        FAIL() << "no exception";
    } catch (const EPersaStreamError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tipo di valore non valido: 'vaSet'"));
    }
    EXPECT_EQ(stream.Size(), 0);
}

// ---- Class model -----------------------------------------------------------------------------

TEST_F(PersaXML, ClassModelRoundTripsThroughTheText)
{
    // A model of its own, apart from the global one, so these classes do not mix with those of the
    // suite.
    TPersaClassMetadatas classes;
    TPersaClassMetadata* empty = classes.Add();
    empty->SetName(QStringLiteral("TEmpty"));
    TPersaClassMetadata* full = classes.Add();
    full->SetName(QStringLiteral("TFull"));
    full->SetParentName(QStringLiteral("TEmpty"));
    full->SetPersistence(TPersaPersistence::peStored);
    TPersaAttributeMetadata* name = full->AttributeMetadatas()->Add();
    name->SetName(QStringLiteral("Name"));
    name->SetAttributeType(TPersaAttributeType::atString);
    name->SetSize(40);

    const QByteArray binary = binaryOf(&classes);
    const QByteArray text = textOf(&classes);
    // The class without attributes still shows its container, with the two tags on separate lines.
    EXPECT_TRUE(text.contains("    <AttributeMetadatas>\r\n    </AttributeMetadatas>\r\n")) << text.toStdString();
    EXPECT_EQ(textToBinary(text), binary);

    TPersaClassMetadatas read;
    TMemoryStream stream;
    stream.WriteBuffer(text);
    stream.SetPosition(0);
    PersaReadObject(&stream, TPersaStreamFormat::sfXML, &read);
    // Both counts are asserted, because the lines after them index into the lists.
    ASSERT_EQ(read.Count(), 2);
    ASSERT_EQ(read.Items(1)->AttributeMetadataCount(), 1);
    // The size is the only number set on the attribute, so it shows that the details of an
    // attribute travel along and not just its name.
    EXPECT_EQ(read.Items(1)->AttributeMetadatas()->Items(0)->Size(), 40);
    EXPECT_EQ(textOf(&read), text);
}

} // namespace
