/*
 * Turns the bytes of text files into strings and back, for Windows-1252, UTF-8 and UTF-16.
 * Detection goes by the BOM and, without one, by the strict UTF-8 check; decoding without a given
 * encoding detects first and then calls the overload that takes one. A single table serves
 * Windows-1252 both ways, by index when decoding and by search when encoding, which keeps the two
 * directions in agreement. The functions share no changing state.
 */
#include "CodePage1252.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <cstring>

namespace {

// Code points of 0x80..0x9F; the undefined codes keep their own number.
constexpr std::array<char16_t, 32> highControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// The code of `c` in Windows-1252, or -1.
int cp1252Code(char16_t c)
{
    // In these two ranges the code equals the code point. Anything else must be in the table:
    // U+20AC is at index 0 and gives 0x80, while U+0080 is not there and gives -1.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < int(highControls.size()); ++i)
        if (highControls[i] == c)
            return 0x80 + i;
    return -1;
}

const char utf8Bom[] = "\xEF\xBB\xBF";

} // namespace

QString DecodeCp1252(const QByteArray& bytes)
{
    QString result(bytes.size(), Qt::Uninitialized);
    QChar* out = result.data();
    for (const char b : bytes) {
        // A plain char may be signed, and 0x93 would then be negative and miss the table. As
        // unsigned it takes entry 0x13, U+201C.
        const auto code = static_cast<unsigned char>(b);
        *out++ = QChar(code >= 0x80 && code < 0xA0 ? highControls[code - 0x80] : char16_t(code));
    }
    return result;
}

QByteArray EncodeCp1252(const QString& text)
{
    // At most one byte per code unit, written in place.
    QByteArray result(text.size(), Qt::Uninitialized);
    char* out = result.data();
    const QChar* in = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i].unicode();
        if (c < 0x80) {
            *out++ = char(c);
            continue;
        }
        // A surrogate pair is one character: one '?'.
        if (QChar::isHighSurrogate(c) && i + 1 < size && QChar::isLowSurrogate(in[i + 1].unicode()))
            ++i;
        // For a surrogate pair, c is still the high half, which has no code, so the pair gives its
        // single '?'. A lone surrogate ends the same way.
        const int code = cp1252Code(c);
        *out++ = code < 0 ? '?' : char(code);
    }
    // Pairs leave the result shorter than the text: "a" and one pair are 3 code units but 2 bytes.
    result.truncate(out - result.constData());
    return result;
}

bool IsCp1252Encodable(const QString& text)
{
    const char16_t* in = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype size = text.size();
    // Four ASCII code units at a time; a group with another character is
    // looked at one by one up to that character.
    qsizetype i = 0;
    while (i < size) {
        if (i + 4 <= size) {
            quint64 units;
            // Copied rather than read through a cast pointer, since in + i need not be aligned for
            // 8 bytes.
            std::memcpy(&units, in + i, sizeof units);
            // The mask covers bits 7 to 15 of each code unit, so the result is zero only when all
            // four are below 0x80. The pattern is the same for each unit, so byte order does not
            // matter.
            if (!(units & 0xFF80FF80FF80FF80ULL)) {
                i += 4;
                continue;
            }
        }
        // Surrogates have no code, so a character outside the basic plane gives false.
        if (cp1252Code(in[i]) < 0)
            return false;
        ++i;
    }
    return true;
}

QByteArray EncodeUtf16Le(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        // Low byte first, whatever the machine's own order: U+20AC becomes AC 20.
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

QString DecodeUtf16Le(const QByteArray& bytes)
{
    QString text;
    // The division drops an odd last byte: 5 bytes give 2 units.
    const qsizetype units = bytes.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i)
        text.append(QChar(char16_t(quint8(bytes[2 * i]) | (quint8(bytes[2 * i + 1]) << 8))));
    return text;
}

bool IsValidUtf8(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* end = p + bytes.size();
    while (p < end) {
        // Runs of ASCII eight bytes at a time.
        if (end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            // No byte has its top bit set, so all eight are ASCII and need no further look.
            if ((word & 0x8080808080808080ULL) == 0) {
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p++;
        if (b < 0x80)
            continue;
        int follow;
        char32_t cp;
        char32_t min;
        // The lead byte gives the number of bytes to follow, the first bits of the code point, and
        // the smallest code point that needs this length. A continuation byte in this place, or
        // 0xF8 and above, matches no branch.
        if ((b & 0xE0) == 0xC0) {
            follow = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            follow = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // A sequence cut off by the end of the data is invalid; this must come before the loop
        // reads p[i].
        if (end - p < follow)
            return false;
        for (int i = 0; i < follow; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            // Six bits are added per byte: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (p[i] & 0x3F);
        }
        p += follow;
        // The minimum refuses overlong forms: C0 80 yields 0, which is below 0x80. F4 90 80 80
        // yields 0x110000 and is over the top.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
    }
    return true;
}

TTextEncoding DetectTextEncoding(const QByteArray& bytes, int* bomLength)
{
    int bom = 0;
    TTextEncoding encoding;
    if (bytes.startsWith(utf8Bom)) {
        bom = 3;
        encoding = TTextEncoding::teUtf8Bom;
    } else if (bytes.startsWith("\xFF\xFE")) {
        bom = 2;
        encoding = TTextEncoding::teUtf16LE;
    } else if (bytes.startsWith("\xFE\xFF")) {
        bom = 2;
        encoding = TTextEncoding::teUtf16BE;
    } else {
        // Empty and pure ASCII input passes the check and counts as teUtf8.
        encoding = IsValidUtf8(bytes) ? TTextEncoding::teUtf8 : TTextEncoding::teCp1252;
    }
    if (bomLength)
        *bomLength = bom;
    return encoding;
}

QString DecodeText(const QByteArray& bytes, TTextEncoding* detected)
{
    // The BOM length is not asked for, because the overload called below skips the BOM itself.
    const TTextEncoding encoding = DetectTextEncoding(bytes);
    if (detected)
        *detected = encoding;
    return DecodeText(bytes, encoding);
}

QString DecodeText(const QByteArray& bytes, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::teUtf8:
    case TTextEncoding::teUtf8Bom:
        // A BOM is dropped for teUtf8 too, not just for teUtf8Bom.
        return QString::fromUtf8(bytes.startsWith(utf8Bom) ? bytes.mid(3) : bytes);
    case TTextEncoding::teUtf16LE: {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(bytes.startsWith("\xFF\xFE") ? bytes.mid(2) : bytes);
    }
    case TTextEncoding::teUtf16BE: {
        QStringDecoder decoder(QStringConverter::Utf16BE);
        return decoder.decode(bytes.startsWith("\xFE\xFF") ? bytes.mid(2) : bytes);
    }
    case TTextEncoding::teCp1252:
        return DecodeCp1252(bytes);
    }
    // The cases cover all the enumerators, so this is reached only with a value outside the enum.
    return QString();
}

QByteArray EncodeText(const QString& text, TTextEncoding encoding)
{
    switch (encoding) {
    case TTextEncoding::teUtf8:
        return text.toUtf8();
    case TTextEncoding::teUtf8Bom:
        return QByteArray(utf8Bom) + text.toUtf8();
    case TTextEncoding::teUtf16LE: {
        QStringEncoder encoder(QStringConverter::Utf16LE);
        // QStringEncoder writes no BOM by default, so it is put in front by hand.
        return QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    }
    case TTextEncoding::teUtf16BE: {
        QStringEncoder encoder(QStringConverter::Utf16BE);
        return QByteArray("\xFE\xFF", 2) + QByteArray(encoder.encode(text));
    }
    case TTextEncoding::teCp1252:
        return EncodeCp1252(text);
    }
    return QByteArray();
}
