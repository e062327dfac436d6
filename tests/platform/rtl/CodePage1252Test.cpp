/*
 * Checks the conversions between text and bytes in code page 1252, UTF-8 and UTF-16, and the
 * detection that chooses between them. A byte order mark decides first, then bytes that form valid
 * UTF-8, and 1252 takes the rest. That is why the strictness of IsValidUtf8 matters: an accepted
 * malformed sequence would keep a 1252 text from being recognised. Where a check works on several
 * characters at a time, the tests move the odd character through the positions.
 */
#include "CodePage1252.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage1252, EveryByteRoundTripsAndUndefinedCodesStayControls)
{
    // Byte b stands at position b, so the decoded text can be indexed by the byte value below.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = DecodeCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeCp1252(text), all);
    EXPECT_TRUE(IsCp1252Encodable(text));

    struct Case { unsigned char byte; char16_t ch; };
    // The five codes that 1252 leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, keep their own
    // number as a control. Without that the round trip of 256 bytes would lose them.
    const Case cases[] = {
        {0x41, u'A'}, {0x80, 0x20AC}, {0x81, 0x0081}, {0x8A, 0x0160}, {0x8D, 0x008D},
        {0x8F, 0x008F}, {0x90, 0x0090}, {0x96, 0x2013}, {0x9D, 0x009D}, {0x9F, 0x0178},
        {0xA0, 0x00A0}, {0xE0, 0x00E0}, {0xFF, 0x00FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.byte));
        EXPECT_EQ(text.at(c.byte).unicode(), c.ch);
    }
}

TEST(CodePage1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    // The last character before c takes two UTF-16 code units but gives a single question mark, so
    // seven units become six bytes.
    const QString text = QStringLiteral("a\u0100b\u4E2D") + QString::fromUcs4(U"\U0001F600") + u'c';
    EXPECT_EQ(EncodeCp1252(text), QByteArray("a?b??c"));
    EXPECT_FALSE(IsCp1252Encodable(text));
}

// Plain ASCII is checked several code units at a time: a character at any
// place of a text of any length is seen, whatever its neighbours.
TEST(CodePage1252, EveryPlaceOfTheTextIsChecked)
{
    struct Case
    {
        char16_t ch;
        bool encodable;
    };
    // U+0080 cannot be encoded, because byte 0x80 belongs to the euro sign, U+20AC.
    for (const Case c : {Case{u'\u0100', false}, Case{u'\u4E2D', false}, Case{u'\u00E9', true}, Case{u'\u20AC', true},
                         Case{u'\u0080', false}, Case{u'\u007F', true}}) {
        // The lengths 1 to 13 leave tails of different sizes after the blocks, and give 91
        // placements for each character.
        for (int size = 1; size <= 13; ++size)
            for (int at = 0; at < size; ++at) {
                QString text(size, u'a');
                text[at] = QChar(c.ch);
                EXPECT_EQ(IsCp1252Encodable(text), c.encodable) << int(c.ch) << " at " << at << " of " << size;
            }
    }
    EXPECT_TRUE(IsCp1252Encodable(QString()));
}

TEST(Utf8Validation, RejectsMalformedSequences)
{
    struct Case { QByteArray bytes; bool valid; };
    // In the last case the literal is split after \xA0, since the d that follows would be read as
    // another hex digit.
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"citt\xC3\xA0", true},
        {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true},
        {"citt\xE0", false},            // a 1252 byte
        {"\xC3", false},                // truncated
        {"\xC0\xAF", false},            // overlong
        {"\xE0\x80\xAF", false},        // overlong
        {"\xED\xA0\x80", false},        // surrogate
        {"\xF4\x90\x80\x80", false},    // above U+10FFFF
        {"\x80", false},                // lone continuation
        {"\xFF", false},
        // Long runs of ASCII are checked a word at a time: faults right
        // after, inside and at the end of such runs.
        {"abcdefgh\xC3\xA0ijklmnop", true},
        {"abcdefgh\xE0ijklmnop", false},
        {"abcdefghijklmno\xC3", false},
        {"abcdefghijklmnopq\x80", false},
        {"abc\xC3\xA0" "defghijklmnop\xC3\xA0", true},
    };
    for (const Case& c : cases) {
        // Shown as hex, because malformed bytes make no readable trace.
        SCOPED_TRACE(c.bytes.toHex().toStdString());
        EXPECT_EQ(IsValidUtf8(c.bytes), c.valid);
    }
}

TEST(TextDecoding, BomDecidesElseUtf8WhenValidElse1252)
{
    // Both special characters exist in 1252, as 0xE0 and 0x80, so one text serves the five
    // encodings.
    const QString text = QStringLiteral("città €");
    struct Case { QByteArray bytes; TTextEncoding encoding; int bom; };
    const Case cases[] = {
        {text.toUtf8(), TTextEncoding::teUtf8, 0},
        {QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TTextEncoding::teUtf8Bom, 3},
        {EncodeText(text, TTextEncoding::teUtf16LE), TTextEncoding::teUtf16LE, 2},
        {EncodeText(text, TTextEncoding::teUtf16BE), TTextEncoding::teUtf16BE, 2},
        {QByteArray("citt\xE0 \x80"), TTextEncoding::teCp1252, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(EnumName(c.encoding).toStdString());
        // Starts at a value no case expects, so a length that was never written is noticed.
        int bom = -1;
        EXPECT_EQ(DetectTextEncoding(c.bytes, &bom), c.encoding);
        EXPECT_EQ(bom, c.bom);
        TTextEncoding detected;
        EXPECT_EQ(DecodeText(c.bytes, &detected), text);
        EXPECT_EQ(detected, c.encoding);
        EXPECT_EQ(DecodeText(EncodeText(text, c.encoding)), text);
    }
}

} // namespace

TEST(CodePage1252, Utf16LittleEndianBytesRoundTripWholeCodeUnits)
{
    // The last character is the pair D83D DE00, which makes five code units and ten bytes. The
    // expected length is given explicitly because of the zero bytes.
    const QString text = QStringLiteral("a\u00e9\u20ac\U0001F600");
    const QByteArray bytes = EncodeUtf16Le(text);
    EXPECT_EQ(bytes, QByteArray("a\0\xe9\0\xac\x20\x3d\xd8\x00\xde", 10));
    EXPECT_EQ(DecodeUtf16Le(bytes), text);
    // A half code unit at the end waits for its second byte.
    EXPECT_EQ(DecodeUtf16Le(bytes + 'x'), text);
    EXPECT_EQ(DecodeUtf16Le(QByteArray()), QString());
}
