// The object XML text keeps every character: references are decoded as XML
// defines them or refused where they stand, markup the text does not carry
// is refused naming its line, an empty-element tag reads as empty, and the
// writer refuses the characters XML 1.0 has no form for, naming the field.
//
// The expected texts are those the XML 1.0 recommendation gives for each
// input (character references, predefined entities, empty-element tags).

#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"

#include "Reflection.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// An object with an Id and two texts, streamed as a persistent object
// streams its body.
class TXmlTextNote : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // The parameter is there for the class factory, which passes a TObject*; it is ignored and the
    // base always gets nullptr. The default lets the tests make notes without an argument.
    explicit TXmlTextNote(TObject* = nullptr) : TPersaObject(nullptr) {}

    QString Id;
    QString Title;
    QString Notes;

    // The Id goes first and without a name, then come pairs of name and value up to the list end.
    // ReadObject relies on this order, so the two must change together.
    void WriteObject(TPersaWriter& writer) override
    {
        writer.WriteStr(Id);
        writer.WriteStr(QStringLiteral("Title"));
        writer.WriteString(Title);
        writer.WriteStr(QStringLiteral("Notes"));
        writer.WriteString(Notes);
        writer.WriteListEnd();
    }
    void ReadObject(TPersaReader& reader) override
    {
        Id = reader.ReadStr();
        // Names may come in any order, and a missing one leaves its member empty. An unknown name
        // must still have its value skipped, or the next ReadStr would take that value for a name.
        while (!reader.EndOfList()) {
            const QString name = reader.ReadStr();
            if (name == QLatin1String("Title"))
                Title = reader.ReadString();
            else if (name == QLatin1String("Notes"))
                Notes = reader.ReadString();
            else
                reader.SkipValue();
        }
        reader.ReadListEnd();
    }
};

} // namespace

const TClassInfo& TXmlTextNote::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TXmlTextNote>("TXmlTextNote").Parent<TPersaObject>().Factory<TObject*>());
    return info;
}

namespace {

class NoSilentLossXmlReader : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // GoogleTest can run the suite set-up again in the same process, for instance when tests
        // are repeated. The flag keeps the class from being registered twice and added to the
        // model a second time.
        static bool done = false;
        if (done)
            return;
        done = true;
        RegisterClass(TXmlTextNote::ClassInfo());
        TPersaClassMetadata* cls = PersaModel()->ClassMetadatas()->Add();
        cls->SetName(QStringLiteral("TXmlTextNote"));
        for (const char* name : {"Title", "Notes"}) {
            TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
            attribute->SetName(QString::fromLatin1(name));
            // The first letter chooses the type: Title becomes a string and Notes a memo, so both
            // attribute types pass through the reader and writer. Another name starting with T
            // would become a string as well.
            attribute->SetAttributeType(name[0] == 'T' ? TPersaAttributeType::atString : TPersaAttributeType::atMemo);
        }
    }

    // Reads the text into a new note. The position goes back to 0 because writing leaves the
    // stream at its end. An EPersaError from the reader passes through to the test, which then
    // gets no object.
    static std::unique_ptr<TXmlTextNote> read(const QByteArray& text)
    {
        TMemoryStream stream;
        stream.WriteBuffer(text);
        stream.SetPosition(0);
        auto object = std::make_unique<TXmlTextNote>();
        PersaReadObject(&stream, TPersaStreamFormat::sfXML, object.get());
        return object;
    }

    static QByteArray write(TXmlTextNote& object)
    {
        TMemoryStream stream;
        PersaWriteObject(&stream, TPersaStreamFormat::sfXML, &object);
        // The buffer may start uninitialized because ReadBuffer fills its whole length; an empty
        // stream skips the read.
        QByteArray bytes(qsizetype(stream.Size()), Qt::Uninitialized);
        stream.SetPosition(0);
        if (!bytes.isEmpty())
            stream.ReadBuffer(bytes.data(), bytes.size());
        return bytes;
    }
};

QByteArray noteWithTitle(const QByteArray& title)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<TXmlTextNote>\r\n  <Id>N1</Id>\r\n  <Title>" + title +
           "</Title>\r\n</TXmlTextNote>\r\n";
}

} // namespace

TEST_F(NoSilentLossXmlReader, CharacterReferencesAreDecodedAsXmlDefinesThem)
{
    const struct
    {
        const char* title;
        const char16_t* expected;
    } cases[] = {
        {"&#65;", u"A"},
        {"&#0065;", u"A"},
        {"&#x41;", u"A"},
        {"&#x4a;&#x4A;", u"JJ"},
        {"caf&#233;", u"café"},
        {"&#x20AC; &#8364;", u"€ €"},
        // Beyond U+FFFF: one character, two UTF-16 code units.
        {"&#128512;", u"\U0001F600"},
        {"&#x1F600;", u"\U0001F600"},
        {"&#x10FFFF;", u"\U0010FFFF"},
        {"&quot;&amp;&apos;&lt;&gt;", u"\"&'<>"},
        // A reference without its ";" stays the text it is, as before.
        {"a &amp b", u"a &amp b"},
        {"Tom &amp; Jerry", u"Tom & Jerry"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(read(noteWithTitle(c.title))->Title, QString::fromUtf16(c.expected));
    }
}

TEST_F(NoSilentLossXmlReader, AReferenceItDoesNotKnowIsRefusedNamingItsLine)
{
    // Names and the hexadecimal "x" are case-sensitive, so "&AMP;" and "&#X41;" fail. Zero, a
    // surrogate (D800) and a value past 10FFFF are not XML characters. In "A & B; C" the later ";"
    // turns the bare ampersand into a reference, unlike "a &amp b" above, which has none.
    const char* cases[] = {
        "&nbsp;", "&AMP;", "&eacute;", "&#;", "&#x;", "&#X41;", "&#0;", "&#xD800;", "&#x110000;", "&#12a;",
        "A & B; C",
    };
    for (const char* title : cases) {
        SCOPED_TRACE(title);
        try {
            read(noteWithTitle(title));
            ADD_FAILURE() << "read without error";
        } catch (const EPersaError& e) {
            // Only the start and the end of the message are compared; the part between them is
            // left open.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Riferimento a carattere sconosciuto o non valido")))
                << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("(riga 4)"))) << e.Message().toStdString();
        }
    }
}

TEST_F(NoSilentLossXmlReader, CommentsCdataAndDeclarationsAreRefusedNamingTheirOwnLine)
{
    const struct
    {
        const char* text;
        const char* message;
    } cases[] = {
        {"<TXmlTextNote>\r\n  <!-- a comment -->\r\n  <Title>x</Title>\r\n</TXmlTextNote>\r\n",
         "Commento XML non ammesso nel testo dell'oggetto (riga 2)"},
        {"<TXmlTextNote>\r\n  <Title>x</Title>\r\n  <Notes><![CDATA[a < b]]></Notes>\r\n</TXmlTextNote>\r\n",
         "Sezione CDATA non ammessa nel testo dell'oggetto (riga 3)"},
        {"<TXmlTextNote>\r\n\r\n\r\n  <Title>x<!--c--></Title>\r\n</TXmlTextNote>\r\n",
         "Commento XML non ammesso nel testo dell'oggetto (riga 4)"},
        {"<!DOCTYPE x>\r\n<TXmlTextNote></TXmlTextNote>\r\n", "Dichiarazione XML non ammessa nel testo dell'oggetto (riga 1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            read(c.text);
            ADD_FAILURE() << "read without error";
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message().toStdString(), std::string(c.message));
        }
    }
}

TEST_F(NoSilentLossXmlReader, AnEmptyElementTagReadsAsAnEmptyElement)
{
    // An empty expected text stands both for an empty element and for one that is absent, as Id is
    // in the last three cases. Those also hold ">" and "/>" inside quoted attribute values, which
    // must not end the tag, and white space before the ">" of an end tag.
    const struct
    {
        const char* text;
        const char* id;
        const char* title;
        const char* notes;
    } cases[] = {
        {"<TXmlTextNote><Id>N1</Id><Title/><Notes>n</Notes></TXmlTextNote>", "N1", "", "n"},
        {"<TXmlTextNote><Id>N1</Id><Title />\r\n  <Notes>n</Notes></TXmlTextNote>", "N1", "", "n"},
        {"<TXmlTextNote><Id/><Title>t</Title></TXmlTextNote>", "", "t", ""},
        {"<TXmlTextNote><Unknown/><Title>t</Title><Unknown a=\"/\"/></TXmlTextNote>", "", "t", ""},
        {"<TXmlTextNote><Title a=\"x>y\" b='/>'>t</Title></TXmlTextNote>", "", "t", ""},
        {"<TXmlTextNote><Title\tlang=\"it\">t</Title\r\n></TXmlTextNote>", "", "t", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto note = read(c.text);
        EXPECT_EQ(note->Id, QString::fromLatin1(c.id));
        EXPECT_EQ(note->Title, QString::fromLatin1(c.title));
        EXPECT_EQ(note->Notes, QString::fromLatin1(c.notes));
    }
    // An empty object element.
    auto empty = read("<TXmlTextNote/>");
    // QString compares a null and an empty string as equal, so this accepts either.
    EXPECT_EQ(empty->Id, QString());
    EXPECT_EQ(empty->Title, QString());
}

TEST_F(NoSilentLossXmlReader, TheWriterRefusesCharactersXmlHasNoFormForNamingTheField)
{
    const auto units = [](std::initializer_list<char16_t> list) {
        QString text;
        for (char16_t unit : list)
            text += QChar(unit);
        return text;
    };
    const struct
    {
        QString text;
        const char* code;
    } refused[] = {
        {units({u'a', 0x0B, u'b'}), "U+000B"}, // vertical tab, as pasted from an office program
        {units({0x00}), "U+0000"},
        {units({u'x', 0x01}), "U+0001"},
        {units({0x1F}), "U+001F"},
        {units({0xFFFE}), "U+FFFE"},
        {units({0xD800, u'x'}), "U+D800"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.code);
        TXmlTextNote note;
        note.Id = QStringLiteral("N1");
        // Id and Title are valid, so Notes is the one field the message can rightly name; the Id
        // appears in it to identify the object.
        note.Title = QStringLiteral("ok");
        note.Notes = c.text;
        try {
            // The failure is recorded only once the whole message has been built. When write
            // throws, as expected, control leaves before that and nothing is recorded; when it
            // returns, the written text is shown.
            ADD_FAILURE() << "written: " << write(note).toStdString();
        } catch (const EPersaError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Il campo Notes di TXmlTextNote('N1') contiene un carattere che il "
                                                  "testo XML non ammette (%1)")
                                       .arg(QLatin1String(c.code)));
        }
    }
    // Tab, line feed, carriage return and characters beyond U+FFFF are XML.
    TXmlTextNote note;
    note.Id = QStringLiteral("N1");
    note.Title = QString::fromUtf16(u"a\tb \U0001F600");
    note.Notes = QStringLiteral("one\r\ntwo");
    // The round trip must return both characters of the CR LF pair in Notes and the surrogate pair
    // in Title unchanged.
    auto back = read(write(note));
    EXPECT_EQ(back->Title, note.Title);
    EXPECT_EQ(back->Notes, note.Notes);
}

TEST_F(NoSilentLossXmlReader, AFileWrittenBeforeWithSuchACharacterStillOpens)
{
    // The reader accepts raw control characters that the writer refuses, so tightening it would
    // lock users out of existing files. The literal is split because "\x0Bb" would be read as the
    // single escape BB.
    auto note = read(noteWithTitle("a\x0B" "b\x01"));
    EXPECT_EQ(note->Title, QString::fromUtf16(u"a\u000Bb\u0001"));
}

TEST(NoSilentLossXmlReaderRoutines, ForbiddenCharactersAndReferences)
{
    // The index counts UTF-16 units and -1 means that nothing is forbidden. A complete surrogate
    // pair passes, while half of one is reported where it stands: 1 for "x" followed by DC00.
    const struct
    {
        QString text;
        int index;
    } texts[] = {
        {QStringLiteral("plain"), -1},
        {QStringLiteral("\t\r\n"), -1},
        {QString::fromUtf16(u"a\u000B"), 1},
        {QString::fromUtf16(u"\U0001F600"), -1},
        // Lone surrogates.
        {QString(QChar(char16_t(0xD800))) + u'x', 0},
        {QStringLiteral("x") + QChar(char16_t(0xDC00)), 1},
        {QString::fromUtf16(u"\uFFFF"), 0},
    };
    for (const auto& t : texts)
        EXPECT_EQ(PersaXMLForbiddenCharacter(t.text), t.index);
    // The routine takes the reference without its "&" and ";" and appends to the text: "#x41"
    // gives "A", "amp" makes it "A&", and the unknown "nbsp" returns false and adds nothing.
    QString text;
    EXPECT_TRUE(PersaXMLDecodeReference(QStringLiteral("#x41"), text));
    EXPECT_TRUE(PersaXMLDecodeReference(QStringLiteral("amp"), text));
    EXPECT_FALSE(PersaXMLDecodeReference(QStringLiteral("nbsp"), text));
    EXPECT_EQ(text, QStringLiteral("A&"));
}
