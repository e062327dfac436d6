/*
 * Pins down the binary format of TPersaWriter and TPersaReader byte by byte. A value starts with a
 * type byte that decides how many bytes follow; multi-byte numbers have the low byte first. Writer
 * tests compare the output with fixed hex and several feed it back through a reader, while reader
 * tests start from handmade bytes, including truncated and corrupt ones. The conversion between
 * double and the ten-byte extended format is tested on its own, bit for bit.
 */
#include "PersaReader.h"
#include "PersaStreamable.h"
#include "PersaWriter.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <limits>

namespace {

// Returns what the callback wrote. The writer's scope closes before the bytes are taken, so
// nothing is read while the writer still exists.
QByteArray written(const std::function<void(TPersaWriter&)>& write)
{
    TBytesStream stream;
    {
        TPersaWriter writer(stream, 4096);
        write(writer);
    }
    return stream.Bytes();
}

// Tests append plain text outside hex(), as in hex("0603") + "abc", because the letters a to f
// would otherwise be read as hex digits. Zero bytes have to go through hex(), since appending a C
// string stops at the first zero.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// The writer picks the narrowest of 1, 2, 4 and 8 bytes that holds the signed value, with type
// bytes 02, 03, 04 and 13. The cases sit on both sides of the limits: 127 takes one byte, 128
// takes two. 40000 is 0x9C40 and too large for a signed 16-bit value, so it becomes 04 40 9c 00
// 00.
TEST(PersaWriterTest, IntegerWidthFollowsTheValue)
{
    struct Case {
        int64_t value;
        const char* bytes;
    } cases[] = {
        {0, "0200"},
        {127, "027f"},
        {-128, "0280"},
        {128, "038000"},
        {-129, "037fff"},
        {32767, "03ff7f"},
        {40000, "04409c0000"},
        {-40000, "04c063ffff"},
        {INT32_MAX, "04ffffff7f"},
        {int64_t(INT32_MAX) + 1, "130000008000000000"},
        {INT64_MIN, "130000000000000080"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(written([&](TPersaWriter& w) { w.WriteInteger(c.value); }).toHex(), QByteArray(c.bytes))
            << c.value;
        // The same bytes are read back: ReadInt64 has to accept all four widths, and Eof shows
        // that it consumed the whole value.
        TBytesStream stream(hex(c.bytes));
        TPersaReader reader(stream, 4096);
        EXPECT_EQ(reader.ReadInt64(), c.value);
        EXPECT_TRUE(reader.Eof());
    }
}

// Sizes are the header plus the text. Short text has a type byte and a one-byte length, so 255
// characters give 257 bytes; the other forms have a four-byte length, so 300 give 305. The
// accented text has 9 characters and 10 UTF-8 bytes, shorter than 18 in UTF-16. The two CJK
// characters need 6 bytes in UTF-8 but 4 in UTF-16, so UTF-16 wins.
TEST(PersaWriterTest, TextKindFollowsTheShortestForm)
{
    const QString accented = QString::fromUtf8("perch\xc3\xa9 no");
    const QString cjk = QString::fromUtf8("\xe6\xbc\xa2\xe5\xad\x97");
    const QString long7 = QString(300, QLatin1Char('x'));
    struct Case {
        QString text;
        TValueType type;
        int size;
    } cases[] = {
        {QString(), TValueType::vaWString, 5},
        {QStringLiteral("abc"), TValueType::vaString, 5},
        {QString(255, QLatin1Char('a')), TValueType::vaString, 257},
        {long7, TValueType::vaLString, 305},
        {accented, TValueType::vaUTF8String, 5 + 10},
        {cjk, TValueType::vaWString, 5 + 4},
        // A surrogate without its partner has no UTF-8 form: kept in UTF-16.
        {QStringLiteral("a") + QChar(0xD909) + QStringLiteral("b"), TValueType::vaWString, 5 + 6},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = written([&](TPersaWriter& w) { w.WriteString(c.text); });
        // Stops the test here when nothing was written, because the next line reads the first
        // byte.
        ASSERT_FALSE(bytes.isEmpty());
        // The cast through quint8 keeps a byte above 7f from turning negative where char is
        // signed.
        EXPECT_EQ(TValueType(quint8(bytes[0])), c.type) << c.text.toStdString();
        EXPECT_EQ(bytes.size(), c.size) << c.text.toStdString();
        TBytesStream stream(bytes);
        TPersaReader reader(stream, 4096);
        EXPECT_EQ(reader.ReadString(), c.text);
        EXPECT_TRUE(reader.Eof());
    }
    // Empty text is written in the UTF-16 form with a length of zero, not as an empty short
    // string.
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteString(QString()); }).toHex(), QByteArray("1200000000"));
}

// Four words are recognised in any letter case and shrink to a single type byte. Other
// identifiers, the empty one included, are written as 07, a one-byte length and the text.
TEST(PersaWriterTest, IdentifiersAndNames)
{
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QStringLiteral("FALSE")); }).toHex(), QByteArray("08"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QStringLiteral("true")); }).toHex(), QByteArray("09"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QStringLiteral("null")); }).toHex(), QByteArray("00"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QStringLiteral("NIL")); }).toHex(), QByteArray("0d"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QString()); }).toHex(), QByteArray("0700"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteIdent(QStringLiteral("peStored")); }),
              hex("0708") + "peStored");
    // The length has to fit one byte, so 255 is the longest possible name and 256 is refused
    // rather than cut.
    EXPECT_THROW(written([](TPersaWriter& w) { w.WriteStr(QString(256, QLatin1Char('n'))); }), EPersaStreamError);

    // Reading returns one fixed spelling for the special words, whatever case was written: "nil"
    // comes back in lower case, "Null" with a capital.
    TBytesStream stream(hex("08090d00") + hex("0703") + "abc");
    TPersaReader reader(stream, 4096);
    const QStringList expected = {QStringLiteral("False"), QStringLiteral("True"), QStringLiteral("nil"),
                                  QStringLiteral("Null"), QStringLiteral("abc")};
    for (const QString& word : expected)
        EXPECT_EQ(reader.ReadIdent(), word);

    // A name whose bytes are not UTF-8 is refused: it would read back as a
    // name that no writer can write again.
    TBytesStream broken(hex("0703") + hex("6195ff"));
    TPersaReader brokenReader(broken, 4096);
    EXPECT_THROW(brokenReader.ReadIdent(), EReadError);
}

TEST(PersaWriterTest, OtherValueKinds)
{
    // Currency is stored as its raw count of ten-thousandths: 12345 is 0x3039, written as 39 30
    // and six zero bytes.
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteCurrency(Currency::FromRaw(12345)); }).toHex(),
              QByteArray("103930000000000000"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteDate(1.5); }).toHex(), QByteArray("11000000000000f83f"));
    // Floats are written in the ten-byte extended format. For 1.0 the mantissa holds only its
    // explicit leading bit, and the exponent is the bias 16383, or 3fff.
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteFloat(1.0); }).toHex(), QByteArray("050000000000000080ff3f"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteBinary(hex("0102")); }).toHex(), QByteArray("0a020000000102"));
    // A set has no count: its names follow one another, each with a length byte, and a zero length
    // ends it.
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteSet({QStringLiteral("a"), QStringLiteral("bc")}); }),
              hex("0b01") + "a" + hex("02") + "bc" + hex("00"));
    EXPECT_EQ(written([](TPersaWriter& w) { w.WriteBoolean(true); w.WriteBoolean(false); }).toHex(),
              QByteArray("0908"));
}

TEST(PersaReaderTest, NumbersAcceptTheirFallbackKinds)
{
    // Three one-byte integers of two bytes each and a nine-byte double come before the collection
    // marker, which therefore stands at offset 15. The integers are read as currency, date and
    // float, so each of these readers must accept an integer too.
    TBytesStream stream(hex("0205" "0206" "0207" "15000000000000f83f" "0e" ));
    TPersaReader reader(stream, 4096);
    EXPECT_EQ(reader.ReadCurrency(), Currency::FromInt64(5));
    EXPECT_EQ(reader.ReadDate(), 6.0);
    EXPECT_EQ(reader.ReadFloat(), 7.0);
    EXPECT_EQ(reader.ReadFloat(), 1.5);
    EXPECT_THROW(reader.ReadInteger(), EReadError);
    // The failing value is left in place.
    EXPECT_EQ(reader.Position(), 15);
}

TEST(PersaReaderTest, LatinTextsAreCodePage1252)
{
    // Byte 80 is the euro sign in code page 1252 but a control character in Latin-1, so it tells
    // the two apart. It is tried with both the one-byte and the four-byte length.
    TBytesStream stream(hex("060180" "0c0100000080"));
    TPersaReader reader(stream, 4096);
    EXPECT_EQ(reader.ReadString(), QString(QChar(0x20AC)));
    EXPECT_EQ(reader.ReadString(), QString(QChar(0x20AC)));
}

TEST(ExtendedFloatTest, RoundTripsEveryDoubleExactly)
{
    const double values[] = {0.0,
                             -0.0,
                             1.0,
                             -2.5,
                             0.1,
                             1e300,
                             -1e-300,
                             std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::denorm_min(),
                             4.9406564584124654e-320,
                             std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity()};
    for (double v : values) {
        quint8 bytes[10];
        DoubleToExtended(v, bytes);
        const double back = ExtendedToDouble(bytes);
        // Compares bits because 0.0 == -0.0 would hide a lost sign. The subnormal values matter as
        // well: they become normal numbers in the wider extended exponent range and must turn back
        // exactly.
        EXPECT_EQ(std::bit_cast<uint64_t>(back), std::bit_cast<uint64_t>(v)) << v;
    }
    quint8 nan[10];
    DoubleToExtended(std::numeric_limits<double>::quiet_NaN(), nan);
    // For NaN only its nature is checked, not its exact bits.
    EXPECT_TRUE(std::isnan(ExtendedToDouble(nan)));
}

TEST(ExtendedFloatTest, NarrowingRoundsToNearestEven)
{
    // Assembles an extended number by hand: eight mantissa bytes, low byte first, then the
    // exponent with its bias of 16383. The sign is the top bit of the last byte, so these values
    // are all positive.
    auto ext = [](uint64_t mantissa, int biased) {
        QByteArray b(10, '\0');
        for (int i = 0; i < 8; ++i)
            b[i] = char((mantissa >> (8 * i)) & 0xFF);
        b[8] = char(biased & 0xFF);
        b[9] = char((biased >> 8) & 0xFF);
        quint8 bytes[10];
        std::memcpy(bytes, b.constData(), 10);
        return ExtendedToDouble(bytes);
    };
    // The extended format stores the leading 1 explicitly, in bit 63. A double keeps 53 of the 64
    // mantissa bits, so the low 11 are rounded away and bit 10 is exactly one half of the last
    // kept place.
    const uint64_t one = uint64_t(1) << 63;
    // 1 + 2^-53 is a tie between 1 and 1 + 2^-52: even gives 1.
    EXPECT_EQ(ext(one | (uint64_t(1) << 10), 16383), 1.0);
    // 1 + 3 × 2^-53 is a tie between 1 + 2^-52 and 1 + 2^-51: even is the latter.
    EXPECT_EQ(ext(one | (uint64_t(3) << 10), 16383), 1.0 + std::ldexp(1.0, -51));
    // Just above the tie rounds up.
    EXPECT_EQ(ext(one | (uint64_t(1) << 10) | 1, 16383), 1.0 + std::ldexp(1.0, -52));
    // All ones rounds up into the next power of two.
    EXPECT_EQ(ext(~uint64_t(0), 16383), 2.0);
    // Beyond the double range: infinity; far below: zero.
    EXPECT_EQ(ext(one, 16383 + 1024), std::numeric_limits<double>::infinity());
    // 2^-1200 is far under the smallest subnormal double, 2^-1074.
    EXPECT_EQ(ext(one, 16383 - 1200), 0.0);
    // Half the smallest subnormal is a tie to zero; a little more rounds up.
    EXPECT_EQ(ext(one, 16383 - 1075), 0.0);
    EXPECT_EQ(ext(one | 1, 16383 - 1075), std::numeric_limits<double>::denorm_min());
    // An extended denormal (exponent 0) is far below the double range.
    EXPECT_EQ(ext(1, 0), 0.0);
}

TEST(PersaReaderTest, SkipValueSkipsEveryKind)
{
    // An object is its class name, its own name, its properties, a zero ending these and another
    // zero ending its children; one more zero ends the collection. In the UTF-16 entry the length
    // counts characters, so 2 stands for four bytes. An empty identifier also takes the object
    // behind it along, as the last entry shows.
    const QByteArray values[] = {
        hex("00"),
        hex("01020300"),
        hex("027f"),
        hex("030100"),
        hex("0401000000"),
        hex("0500000000000000803f40"),
        hex("0603") + "abc",
        hex("0703") + "abc",
        hex("08"),
        hex("09"),
        hex("0a03000000010203"),
        hex("0b0161026263") + hex("00"),
        hex("0c02000000") + "ab",
        hex("0d"),
        hex("0e") + hex("05") + "TPart" + hex("02") + "id" + hex("01") + "X" + hex("0201") + hex("0000")
            + hex("01") + "R" + hex("00") + hex("0000") + hex("00"),
        hex("0f0000803f"),
        hex("100100000000000000"),
        hex("11000000000000f03f"),
        hex("1202000000") + hex("41004200"),
        hex("130100000000000000"),
        hex("1402000000") + "\xc3\xa9",
        hex("15000000000000f03f"),
        // A part entry: empty identifier, then the part object with a nested part.
        hex("0700") + hex("05") + "TPart" + hex("00") + hex("01") + "P" + hex("0700") + hex("01") + "T"
            + hex("00") + hex("0000") + hex("0000"),
    };
    for (const QByteArray& value : values) {
        // The extra byte after the value reveals a skip that goes too far, which would otherwise
        // just stop at the end of the stream.
        TBytesStream stream(value + hex("2a"));
        TPersaReader reader(stream, 4096);
        reader.SkipValue();
        EXPECT_EQ(reader.Position(), value.size()) << value.toHex().toStdString();
    }
}

TEST(PersaReaderTest, TruncatedAndCorruptStreamsFailWithTheOffset)
{
    // Some entries promise more than they hold, such as 06 05 ab with one byte out of five. 12
    // ffffff3f asks for 1073741823 UTF-16 characters, whose byte count of 2147483646 comes just
    // under the 32-bit limit.
    const QByteArray bad[] = {
        hex(""),
        hex("04010203"),
        hex("0605ab"),
        hex("0cffffff7f"),        // a length far beyond the stream
        hex("0c000000ff"),        // a negative length
        hex("12ffffff3f41"),
        hex("0a10000000"),
        hex("16"),                // no such value type
        hex("0b0161"),            // set without its end
        hex("0e05") + "TPart",    // collection ending inside an object
        hex("0101010101"),        // lists never closed
    };
    for (const QByteArray& bytes : bad) {
        TBytesStream stream(bytes);
        TPersaReader reader(stream, 4096);
        try {
            reader.SkipValue();
            // Records the failure without leaving the loop, so the remaining inputs are still
            // tried.
            ADD_FAILURE() << "no error for " << bytes.toHex().toStdString();
        } catch (const EReadError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("(offset "))) << e.Message().toStdString();
        }
    }
}

TEST(PersaReaderTest, DeepNestingDoesNotExhaustTheStack)
{
    // 200000 list openings are followed by as many end bytes. A skip that called itself once per
    // level would need that many stack frames.
    const int depth = 200000;
    QByteArray bytes(depth, '\x01');
    bytes += QByteArray(depth, '\0');
    TBytesStream stream(bytes);
    TPersaReader reader(stream, 4096);
    reader.SkipValue();
    EXPECT_TRUE(reader.Eof());
}

// Unlike ReadInteger, which leaves a mismatched value in place, ReadBinary moves past it before
// throwing. The string takes 5 bytes, so the next call starts exactly on the binary value and
// succeeds.
TEST(PersaReaderTest, ReadBinaryRefusesOtherValuesAfterSkippingThem)
{
    TBytesStream stream(hex("0603") + "abc" + hex("0a0100000007"));
    TPersaReader reader(stream, 4096);
    EXPECT_THROW(reader.ReadBinary(), EPersaStreamError);
    EXPECT_EQ(reader.Position(), 5);
    EXPECT_EQ(reader.ReadBinary(), hex("07"));
}

} // namespace
