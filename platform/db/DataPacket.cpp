// Reading and writing the data packets of TClientDataSet (formats in DataPacket.h).
#include "DataPacket.h"

#include "ClientDataSet.h"
#include "CodePage1252.h"
#include "DateTime.h"
#include "ErrorHook.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Streams.h"
#include "Strings.h"

#include <QDataStream>
#include <QDate>
#include <QFileInfo>
#include <QIODevice>
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <expat.h>
#include <functional>
#include <limits>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// One row of the table that links a field type to its fieldtype and SUBTYPE texts. PacketFieldType
// searches it by type, FieldTypeOfPacket by the pair of texts, and both take the first match, so a
// pair must stay unique: "r8" with "Money" is ftCurrency, "r8" alone is ftFloat.
struct TTypeName
{
    TFieldType type;
    const char* fieldType;
    const char* subType;
};

// One entry per storable type; the first entry of a fieldtype without
// SUBTYPE is its plain meaning.
const TTypeName TypeNames[] = {
    {TFieldType::ftString, "string", ""},
    {TFieldType::ftFixedChar, "string", "FixedChar"},
    {TFieldType::ftGuid, "string", "Guid"},
    {TFieldType::ftOraInterval, "string", "OraInterval"},
    {TFieldType::ftWideString, "string.uni", ""},
    {TFieldType::ftFixedWideChar, "string.uni", "FixedChar"},
    {TFieldType::ftSmallint, "i2", ""},
    {TFieldType::ftInteger, "i4", ""},
    {TFieldType::ftAutoInc, "i4", "Autoinc"},
    {TFieldType::ftLargeint, "i8", ""},
    {TFieldType::ftShortint, "i1", ""},
    {TFieldType::ftByte, "ui1", ""},
    {TFieldType::ftWord, "ui2", ""},
    {TFieldType::ftLongWord, "ui4", ""},
    {TFieldType::ftBoolean, "boolean", ""},
    {TFieldType::ftFloat, "r8", ""},
    {TFieldType::ftCurrency, "r8", "Money"},
    {TFieldType::ftExtended, "r8", "Extended"},
    {TFieldType::ftSingle, "r4", ""},
    {TFieldType::ftBCD, "fixed", ""},
    {TFieldType::ftFMTBcd, "fixedFMT", ""},
    {TFieldType::ftDate, "date", ""},
    {TFieldType::ftTime, "time", ""},
    {TFieldType::ftDateTime, "dateTime", ""},
    {TFieldType::ftTimeStamp, "SQLdateTime", ""},
    {TFieldType::ftOraTimeStamp, "SQLdateTime", "Oracle"},
    {TFieldType::ftBytes, "bytes", ""},
    {TFieldType::ftVarBytes, "bytes", "VarBytes"},
    {TFieldType::ftBlob, "bin.hex", "Binary"},
    {TFieldType::ftMemo, "bin.hex", "Text"},
    {TFieldType::ftGraphic, "bin.hex", "Graphics"},
    {TFieldType::ftFmtMemo, "bin.hex", "Formatted"},
    {TFieldType::ftParadoxOle, "bin.hex", "Ole"},
    {TFieldType::ftDBaseOle, "bin.hex", "dBaseOle"},
    {TFieldType::ftTypedBinary, "bin.hex", "TypedBinary"},
    {TFieldType::ftOraBlob, "bin.hex", "OraBlob"},
    {TFieldType::ftOraClob, "bin.hex", "OraClob"},
    {TFieldType::ftWideMemo, "bin.hex", "WideText"},
    {TFieldType::ftDataSet, "nested", ""},
};

// These blobs hold UTF-16 text and are written to XML as readable characters; other blobs go out
// as Base64. Writer and reader both ask here, so a type added to the list changes the two sides
// together.
bool IsTextBlob(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo
        || type == TFieldType::ftWideMemo || type == TFieldType::ftOraClob;
}

// Copies the bytes instead of casting the pointer, because a value sits right behind its one-byte
// not-null flag and so has no guaranteed alignment.
template <class T>
T Load(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

// Writes exactly sizeof(T) bytes. Callers name T explicitly, as in Store<int16_t>(v, -1), since a
// deduced int would write four bytes and run into the next slot.
template <class T>
void Store(char* p, T v)
{
    std::memcpy(p, &v, sizeof(T));
}

// `size` counts bytes, so a slot of 12 bytes gives at most 6 UTF-16 units. The text ends at the
// first zero unit and what lies behind it is ignored; without a zero the whole slot is the text.
QString SlotText(const char* p, int size)
{
    QString text(size / 2, Qt::Uninitialized);
    std::memcpy(text.data(), p, std::size_t(text.size()) * 2);
    const qsizetype end = text.indexOf(QChar(0));
    if (end >= 0)
        text.truncate(end);
    return text;
}

QString DecimalOfRaw(int64_t raw)
{
    // Exact text of a Currency's ten-thousandths, no trailing zeros.
    const bool negative = raw < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude has no
    // signed counterpart.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString text = QString::number(magnitude / 10000);
    // The fraction is padded to four digits before the zeros are cut. Raw 12500 gives "1" and
    // "2500", so "1.25"; raw -5 gives "0" and "0005", so "-0.0005"; raw 10000 loses its whole
    // fraction and becomes "1".
    QString frac = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QChar(u'0'));
    while (frac.endsWith(u'0'))
        frac.chop(1);
    if (!frac.isEmpty())
        text += u'.' + frac;
    return negative ? u'-' + text : text;
}

// Values are read from the UTF-8 bytes expat hands over.
using TValueBytes = std::string_view;

// Used for names, messages and the slower number conversions. Text values go through DecodeUtf8
// first, which keeps a leading U+FEFF that this conversion drops.
QString TextOfBytes(TValueBytes value)
{
    return QString::fromUtf8(value.data(), qsizetype(value.size()));
}

// Accepts ASCII digits alone, whatever the locale, so digits of other scripts are refused in
// dates, times and decimals.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// "-", 1 to 15 digits, then "." and 1 to 4 decimals when there are any;
// the digits are ASCII ones.
bool RawOfDecimal(TValueBytes text, int64_t& raw)
{
    std::size_t i = 0;
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;
    auto digit = [&](std::size_t at) { return at < text.size() && IsDigit(text[at]); };
    int64_t whole = 0;
    const std::size_t wholeStart = i;
    while (digit(i) && i - wholeStart < 15)
        whole = whole * 10 + (text[i++] - '0');
    if (i == wholeStart)
        return false;
    int64_t frac = 0;
    int decimals = 0;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (digit(i) && decimals < 4) {
            frac = frac * 10 + (text[i++] - '0');
            ++decimals;
        }
        if (decimals == 0)
            return false;
    }
    // The digit loops stop at their limits instead of failing, so a surplus digit is still unread
    // here and refuses the text: "1.23456" stops before the 6.
    if (i != text.size())
        return false;
    // Scales the fraction to ten-thousandths: "1.5" has frac 5 after one decimal, three more
    // rounds make it 5000, and raw becomes 1 * 10000 + 5000 = 15000.
    for (; decimals < 4; ++decimals)
        frac *= 10;
    raw = whole * 10000 + frac;
    if (negative)
        raw = -raw;
    return true;
}

// An exact decimal as the writer makes it: "-" or none, no leading zero,
// no trailing zero after the point, never "-0".
bool IsPlainDecimal(TValueBytes text)
{
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-')
        ++i;
    if (i == text.size() || !IsDigit(text[i]))
        return false;
    // After a leading 0 no further digit is read, so "05" fails at the test for the point. The
    // test inside catches "-0" alone; "-0.5" goes on, and "-0.0" fails at the end because its last
    // digit is 0.
    if (text[i++] == '0') {
        if (i == 2 && text.size() == 2)
            return false; // "-0"
    } else {
        while (i < text.size() && IsDigit(text[i]))
            ++i;
    }
    if (i == text.size())
        return true;
    if (text[i++] != '.')
        return false;
    const std::size_t start = i;
    while (i < text.size() && IsDigit(text[i]))
        ++i;
    return i == text.size() && i > start && text[i - 1] != '0';
}

// The numbers the writer makes ("-" or none, ASCII digits) are read from
// the bytes; any other form goes through the QString conversions, which
// decide as they always did (blanks around the number, a "+" sign, ".5").

// "-" or none, then 1 to 18 ASCII digits.
bool PlainSigned(TValueBytes s, qlonglong& x)
{
    std::size_t i = 0;
    const bool negative = !s.empty() && s[0] == '-';
    if (negative)
        i = 1;
    // Eighteen digits stay below the limit of a 64-bit integer, so the loop needs no overflow
    // test. Longer numbers are left to the caller's other conversion, which also decides on the
    // lowest and highest 64-bit values.
    if (i == s.size() || s.size() - i > 18)
        return false;
    qlonglong value = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i]))
            return false;
        value = value * 10 + (s[i] - '0');
    }
    x = negative ? -value : value;
    return true;
}

// Tries the byte reader first and converts to a QString only for what it turns down, such as "+5"
// or a number of 19 digits. Both give a 64-bit value; the caller checks the range of the field.
bool SignedOfBytes(TValueBytes s, qlonglong& x)
{
    if (PlainSigned(s, x))
        return true;
    bool ok = false;
    x = TextOfBytes(s).toLongLong(&ok);
    return ok;
}

bool UnsignedOfBytes(TValueBytes s, qulonglong& x)
{
    qlonglong plain = 0;
    // A minus sign keeps the text off the quick path, so a negative number cannot be cast to a
    // huge unsigned one here; toULongLong decides about it.
    if (!s.empty() && s[0] != '-' && PlainSigned(s, plain)) {
        x = qulonglong(plain);
        return true;
    }
    bool ok = false;
    x = TextOfBytes(s).toULongLong(&ok);
    return ok;
}

// "-" or none, digits, a point and digits, an exponent: read by
// from_chars (correctly rounded, as QString::toDouble is) when that gives
// a normal number or a zero made of zeros; else false.
bool PlainDouble(TValueBytes s, double& x)
{
    // Longer texts are left to the caller's fallback, which reads them through QString.
    if (s.size() > 64)
        return false;
    std::size_t i = 0;
    // Moves `i` over a run of digits and tells whether there was at least one. That is what
    // refuses "1." and "1e", and, as the first call must succeed too, ".5", "inf" and "nan".
    auto digits = [&] {
        const std::size_t start = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        return i > start;
    };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (!digits())
        return false;
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digits())
            return false;
    }
    if (i != s.size())
        return false;
    const std::from_chars_result read = std::from_chars(s.data(), s.data() + s.size(), x);
    if (read.ec != std::errc() || read.ptr != s.data() + s.size())
        return false;
    if (x == 0) {
        // Not the zero of an underflow.
        for (char c : s) {
            if (c == 'e' || c == 'E')
                break;
            if (c >= '1' && c <= '9')
                return false;
        }
        return true;
    }
    // Subnormal results are turned down as well, so that the QString conversion decides about
    // them.
    return std::fpclassify(x) == FP_NORMAL;
}

// The fallback also accepts words such as "inf" and "nan", which is why parseValue still tests the
// result with isfinite.
bool DoubleOfBytes(TValueBytes s, double& x)
{
    if (PlainDouble(s, x))
        return true;
    bool ok = false;
    x = TextOfBytes(s).toDouble(&ok);
    return ok;
}

// As QString::toFloat: the double rounded to a float.
bool FloatOfBytes(TValueBytes s, float& x)
{
    double d = 0;
    // The range is tested before the cast because converting a double too large for a float is
    // undefined in C++.
    if (PlainDouble(s, d) && std::fabs(d) <= double(std::numeric_limits<float>::max())) {
        x = float(d);
        // A float zero counts only when the double was zero too. With 1e-50 the cast gives 0 but d
        // is not 0, so the text goes to toFloat; a subnormal float goes there as well.
        if (x == 0 ? d == 0 : std::fpclassify(x) == FP_NORMAL)
            return true;
    }
    bool ok = false;
    x = TextOfBytes(s).toFloat(&ok);
    return ok;
}

// UTF-8 into UTF-16: the first `count` of `units` (grown as needed);
// false when the bytes are not valid UTF-8. Unlike QString::fromUtf8 a
// leading U+FEFF is kept: it is part of the value.
bool DecodeUtf8(TValueBytes s, std::vector<char16_t>& units, std::size_t& count)
{
    // A sequence of n bytes makes at most n units (four bytes make two), so a buffer as long as
    // the input is enough and the loop writes without bounds tests. The buffer is not shrunk,
    // which is why the length is returned separately in `count`.
    if (units.size() < s.size())
        units.resize(s.size());
    char16_t* out = units.data();
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const auto* end = p + s.size();
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            *out++ = char16_t(b);
            ++p;
            continue;
        }
        int follow;
        char32_t cp, min;
        // Lead bytes start at C2: 80 to BF are continuation bytes, and C0 and C1 could only begin
        // overlong forms. `min` is the smallest code point that needs the sequence's length.
        if (b >= 0xC2 && b <= 0xDF) {
            follow = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            follow = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            follow = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        // The lead byte and its `follow` bytes must all lie before `end`, so a sequence cut off at
        // the end of the value is refused before p[k] is read.
        if (end - p <= follow)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits. For E2 82 AC, cp goes 2, then 0x82, then
            // 0x20AC, which is at least 0x800 and becomes one unit.
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Refuses overlong forms (E0 80 80 gives 0, below 0x800), values past the end of Unicode,
        // and surrogates written as UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        p += follow + 1;
        if (cp >= 0x10000) {
            *out++ = QChar::highSurrogate(cp);
            *out++ = QChar::lowSurrogate(cp);
        } else {
            *out++ = char16_t(cp);
        }
    }
    count = std::size_t(out - units.data());
    return true;
}

// Milliseconds are written when they are not zero, which gives exactly the two lengths TimeOfText
// takes. 3723004 becomes "01:02:03.004", 3723000 becomes "01:02:03".
QString TimeText(int msecs)
{
    QString text = QStringLiteral("%1:%2:%3")
                       .arg(msecs / 3600000, 2, 10, QChar(u'0'))
                       .arg(msecs / 60000 % 60, 2, 10, QChar(u'0'))
                       .arg(msecs / 1000 % 60, 2, 10, QChar(u'0'));
    if (msecs % 1000)
        text += QStringLiteral(".%1").arg(msecs % 1000, 3, 10, QChar(u'0'));
    return text;
}

// "hh:nn:ss" or "hh:nn:ss.zzz", ASCII digits.
bool TimeOfText(TValueBytes text, int& msecs)
{
    if (text.size() != 8 && text.size() != 12)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Position 8 exists in the 12-character form alone, where it must hold the point;
        // positions 2 and 5 hold colons and the rest digits. The arithmetic below relies on this
        // check.
        const bool separator = i == 2 || i == 5 || i == 8;
        if (separator ? text[i] != (i == 8 ? '.' : ':') : !IsDigit(text[i]))
            return false;
    }
    auto two = [&](std::size_t at) { return (text[at] - '0') * 10 + (text[at + 1] - '0'); };
    const int h = two(0), n = two(3), s = two(6);
    if (h > 23 || n > 59 || s > 59)
        return false;
    // The hundreds digit is at position 9 and the last two at 10, so ".045" gives 0 * 100 + 45
    // milliseconds.
    const int z = text.size() == 12 ? (text[9] - '0') * 100 + two(10) : 0;
    msecs = ((h * 60 + n) * 60 + s) * 1000 + z;
    return true;
}

// Day numbers count from 1 January 0001 as day 1.
constexpr qint64 JulianOfDayOne = 1721426;

QString DayText(int64_t day)
{
    // Day 1 maps to JulianOfDayOne itself, hence the -1. A day outside the years 1 to 9999 gives a
    // null string, which WriteXmlRow turns into an error about the field.
    const QDate date = QDate::fromJulianDay(day - 1 + JulianOfDayOne);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString();
    return QStringLiteral("%1%2%3").arg(date.year(), 4, 10, QChar(u'0')).arg(date.month(), 2, 10, QChar(u'0'))
        .arg(date.day(), 2, 10, QChar(u'0'));
}

// "yyyymmdd", ASCII digits, a day of the years 1 to 9999.
bool DayOfText(TValueBytes text, int64_t& day)
{
    if (text.size() != 8)
        return false;
    int digits[8];
    for (int i = 0; i < 8; ++i) {
        if (!IsDigit(text[std::size_t(i)]))
            return false;
        digits[i] = text[std::size_t(i)] - '0';
    }
    const int y = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    const int m = digits[4] * 10 + digits[5];
    const int d = digits[6] * 10 + digits[7];
    static constexpr int monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The month is tested before it indexes monthDays; the order of these conditions matters.
    // 20240229 passes because 2024 is a leap year and the limit becomes 28 + 1.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > monthDays[m - 1] + (m == 2 && leap ? 1 : 0))
        return false;
    // Days before the year, before the month, then the day: 1 January 0001
    // is day 1 of the proleptic Gregorian calendar.
    static constexpr int daysBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // For 20240301: 2023 * 365 + 505 - 20 + 5 = 738885 days before the year, 59 before March, 1
    // for the leap day already passed, and 1 for the day, so 738946. DayText turns that number
    // back into the same date.
    const int64_t before = int64_t(y - 1) * 365 + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400;
    day = before + daysBefore[m - 1] + (m > 2 && leap ? 1 : 0) + d;
    return true;
}

// The shortest digits that read back as the same double, so a saved and reloaded value does not
// change.
QString FloatText(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Escapes an attribute value; in the ANSI form every character outside
// Windows-1252 becomes a character reference. Characters XML cannot carry
// (controls other than tab, CR and LF, lone surrogates) raise.
void AppendAttribute(QString& out, const QString& value, bool ansi, const QString& what)
{
    const int n = int(value.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = value[i];
        const char16_t u = c.unicode();
        switch (u) {
        case u'&': out += QStringLiteral("&amp;"); continue;
        case u'<': out += QStringLiteral("&lt;"); continue;
        case u'>': out += QStringLiteral("&gt;"); continue;
        case u'"': out += QStringLiteral("&quot;"); continue;
        // Tab, line feed and carriage return go out as references because an XML parser turns the
        // bare characters inside an attribute value into spaces.
        case u'\t': out += QStringLiteral("&#9;"); continue;
        case u'\n': out += QStringLiteral("&#10;"); continue;
        case u'\r': out += QStringLiteral("&#13;"); continue;
        default: break;
        }
        if (u < 32 || u == 0xFFFE || u == 0xFFFF)
            throw EDatabaseError(QStringLiteral("%1 holds the character #%2, which a data packet cannot carry").arg(what, QString::number(int(u))));
        // A surrogate pair is handled as one character: the ANSI form gets a single reference with
        // the full code point, U+1F600 as "&#128512;", and the extra ++i skips the second half.
        if (c.isHighSurrogate() && i + 1 < n && value[i + 1].isLowSurrogate()) {
            if (ansi)
                out += QStringLiteral("&#%1;").arg(QChar::surrogateToUcs4(c, value[i + 1]));
            else
                out += value.mid(i, 2);
            ++i;
            continue;
        }
        // Valid pairs have been dealt with above, so a surrogate that arrives here has no partner.
        if (c.isSurrogate())
            throw EDatabaseError(QStringLiteral("%1 holds a broken UTF-16 character").arg(what));
        if (ansi && u > 127 && !IsCp1252Encodable(QString(c)))
            out += QStringLiteral("&#%1;").arg(int(u));
        else
            out += c;
    }
}

// The offset of the slot of definition `index` in a row image.
int NestedSlotOffset(const TFieldDefs& defs, int index)
{
    // A slot is one flag byte and then the value, so two earlier fields of 4 and 2 bytes put the
    // third slot at 0 + 5 + 3 = 8. A blob has size 0 and takes just its flag. The sum must match
    // the layout used in writing rows.
    int offset = 0;
    for (int i = 0; i < index; ++i)
        offset += 1 + FieldTypeDataSize(defs.Items(i)->DataType(), defs.Items(i)->Size());
    return offset;
}

// Same names, types and sizes, nested definitions included.
bool SameDefinitions(const TFieldDefs& a, const TFieldDefs& b)
{
    // The order of the fields counts and names are compared with their case. Attributes such as
    // required or read-only are left out, so definitions that differ in those alone still match.
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        TFieldDef* x = a.Items(i);
        TFieldDef* y = b.Items(i);
        if (x->Name() != y->Name() || x->DataType() != y->DataType() || x->Size() != y->Size()
            || x->Precision() != y->Precision())
            return false;
        // The types were found equal just above, so both sides are data-set fields here and both
        // have nested definitions to compare.
        if (x->DataType() == TFieldType::ftDataSet && !SameDefinitions(x->ChildDefs(), y->ChildDefs()))
            return false;
    }
    return true;
}

// Does not return, so code after a failed check can rely on the condition checked. Without a
// source name the message begins with "Data packet".
[[noreturn]] void PacketError(const QString& source, const QString& message)
{
    if (source.isEmpty())
        throw EDatabaseError(QStringLiteral("Data packet: %1").arg(message));
    throw EDatabaseError(QStringLiteral("%1: %2").arg(source, message));
}

// The packet's XML read one token at a time: expat parses the text in
// pieces and the tokens of each piece wait in a queue, so that the reader
// below asks for the next one where it needs it. Comments and processing
// instructions give no token; a document type declaration stops the parse
// where it starts (it is refused, and nothing of it is expanded).
//
// Names are numbered: each distinct element or attribute name is kept once,
// bytes and text, and a tag refers to its names by number. Attribute values
// stay the UTF-8 bytes expat made of them, kept in one buffer per queued
// tag that the next tag read into the same entry uses again.
class TPacketXml
{
public:
    // Characters stands for text that is not blank; blank text gives no token. EndDocument and
    // Invalid are final: ReadNext repeats them.
    enum TToken { StartElement, EndElement, Characters, Doctype, EndDocument, Invalid };

    // The names the reader asks for, numbered first.
    enum TKnownName : std::uint32_t { nDATAPACKET, nMETADATA, nFIELDS, nFIELD, nINDEXES, nINDEX, nPARAMS, nROWDATA,
                                      // The values are the numbers Intern gives to the first
                                      // names, so this order must match the `known` list in the
                                      // constructor. That lets the reader compare numbers instead
                                      // of strings.
                                      nROW, nRowState, KnownNames };

    struct TAttribute
    {
        // Begin and Size are a place in the tag's Values buffer rather than a pointer, because the
        // buffer may move while later attributes are appended.
        std::uint32_t Name = 0;
        std::size_t Begin = 0, Size = 0;
    };

    // `utf8` is read as UTF-8 whatever its declaration says; it must
    // outlive the reader.
    explicit TPacketXml(const QByteArray& utf8) : FText(utf8), FParser(XML_ParserCreate("UTF-8"))
    {
        if (!FParser)
            throw std::bad_alloc();
        // Must list the names in the order of TKnownName: they are interned one after another into
        // an empty table, so the position here becomes the number. An exchanged pair would make
        // the reader take one element for another.
        static const char* const known[KnownNames] = {"DATAPACKET", "METADATA", "FIELDS", "FIELD", "INDEXES",
                                                      "INDEX", "PARAMS", "ROWDATA", "ROW", "RowState"};
        for (const char* name : known) {
            std::uint32_t hint = 0;
            Intern(name, hint);
        }
        // The static handlers get this pointer back as their `data` argument.
        XML_SetUserData(FParser, this);
        XML_SetElementHandler(FParser, &TPacketXml::OnStart, &TPacketXml::OnEnd);
        XML_SetCharacterDataHandler(FParser, &TPacketXml::OnText);
        XML_SetStartDoctypeDeclHandler(FParser, &TPacketXml::OnDoctype);
    }
    ~TPacketXml() { XML_ParserFree(FParser); }
    // The object owns the parser, and the parser holds a pointer back to it; a copy would free the
    // parser twice and leave callbacks going to the first object.
    TPacketXml(const TPacketXml&) = delete;
    TPacketXml& operator=(const TPacketXml&) = delete;

    // The next token; after EndDocument or Invalid the same again.
    TToken ReadNext()
    {
        if (FCurrent->Kind == EndDocument || FCurrent->Kind == Invalid)
            return FCurrent->Kind;
        // The current token is the queue's entry until the queue is filled
        // again, which is only done here.
        while (FHead == FQueueUsed) {
            FHead = FQueueUsed = 0;
            // A piece can yield no token, for example when it lies inside one long tag or is all
            // blanks, so feeding goes on until a token is queued or Feed has nothing left.
            if (!Feed())
                break;
        }
        // Tokens parsed before an error in the same piece are handed out first; Invalid follows
        // when the queue is empty. A wrong element ahead of the broken spot is therefore reported
        // before the XML error.
        if (FHead < FQueueUsed) {
            FCurrent = &FQueue[FHead++];
        } else {
            FEnd.Kind = FError.isEmpty() ? EndDocument : Invalid;
            FEnd.Offset = FErrorOffset;
            FCurrent = &FEnd;
        }
        return FCurrent->Kind;
    }
    // How many names there are so far: every number below this.
    std::size_t NameCount() const { return FNames.size(); }
    // The reference points into FNames and can be lost when a later ReadNext adds a name, so a
    // caller that reads on needs a copy, as readRowContent takes of the field name.
    const QString& NameText(std::uint32_t name) const { return FNames[name].Text; }
    // Of the current start or end tag.
    std::uint32_t NameId() const { return FCurrent->Name; }
    const QString& Name() const { return NameText(FCurrent->Name); }
    std::span<const TAttribute> Attributes() const
    {
        // Limited to AttributeCount, because the entry's list may be longer and still hold
        // attributes of an earlier tag.
        return {FCurrent->Attributes.data(), FCurrent->AttributeCount};
    }
    TValueBytes Value(const TAttribute& attribute) const
    {
        // A view into the entry's buffer, not a copy. It must be used before the next token is
        // read, since filling the queue again overwrites the entry.
        return TValueBytes(FCurrent->Values).substr(attribute.Begin, attribute.Size);
    }
    // The named attribute's value as text; a null string when absent.
    QString value(const char* name) const
    {
        for (const TAttribute& a : Attributes())
            if (FNames[a.Name].Bytes == name)
                return TextOfBytes(Value(a));
        return QString();
    }
    // Tells an absent attribute from an empty one, which value() alone does not show at a glance:
    // without WIDTH the width stays 0, while WIDTH="" reaches toInt and is refused as a bad size.
    bool hasAttribute(const char* name) const
    {
        for (const TAttribute& a : Attributes())
            if (FNames[a.Name].Bytes == name)
                return true;
        return false;
    }
    // Of the current character data: only blanks.
    bool IsWhitespace() const { return FCurrent->Blank; }
    bool HasError() const { return !FError.isEmpty(); }
    const QString& ErrorString() const { return FError; }
    // Where the current token begins (line from 1, column from 0, in
    // characters), found in the text when a message asks for it.
    qint64 LineNumber() const
    {
        // The offset is clamped because expat reports -1 when it has no position. Line breaks are
        // counted from the start of the text on each call, which costs little as it happens for
        // messages alone.
        const qsizetype end = std::clamp<qsizetype>(FCurrent->Offset, 0, FText.size());
        return 1 + std::count(FText.constData(), FText.constData() + end, '\n');
    }
    qint64 ColumnNumber() const
    {
        const qsizetype end = std::clamp<qsizetype>(FCurrent->Offset, 0, FText.size());
        qint64 column = 0;
        // Continuation bytes of UTF-8 are not counted, so a two-byte letter moves the column by
        // one. The walk goes back from the token to the preceding line feed.
        for (qsizetype i = end - 1; i >= 0 && FText[i] != '\n'; --i)
            column += (uchar(FText[i]) & 0xC0) != 0x80 ? 1 : 0;
        return column;
    }

private:
    struct TEvent
    {
        // One queued token. Entries are used again for later tokens, so Push resets the fields and
        // the vectors keep their memory.
        TToken Kind = StartElement;
        std::uint32_t Name = 0;
        // The first AttributeCount are the tag's; the others keep their
        // room for the next tag read into this entry, as Values does.
        std::vector<TAttribute> Attributes;
        std::size_t AttributeCount = 0;
        // The attribute values of the tag one behind the other without separators; Begin and Size
        // of an attribute cut its value out.
        std::string Values;
        bool Blank = true;
        qsizetype Offset = 0;
    };

    struct TName
    {
        // The bytes serve comparison with what expat delivers, the text serves field lookups and
        // messages; the conversion is done once per distinct name and not once per row.
        std::string Bytes;
        QString Text;
    };

    // Feeding in pieces limits the queue to the tokens of one piece and keeps the length within
    // the int that XML_Parse takes, however large the packet is.
    static constexpr qsizetype PieceSize = 64 * 1024;

    // Parses the next piece of the text; false when there is none left or
    // the parse stopped.
    bool Feed()
    {
        if (FDone)
            return false;
        const qsizetype size = std::min(PieceSize, FText.size() - FOffset);
        // The final flag lets expat report a document that stops too early. An empty text still
        // gets one call, with size 0 and `last` true, and so ends in an error rather than in
        // silence.
        const bool last = FOffset + size >= FText.size();
        const XML_Status status = XML_Parse(FParser, FText.constData() + FOffset, int(size), last);
        FOffset += size;
        if (status != XML_STATUS_OK) {
            FDone = true;
            // Stopping the parser in OnDoctype also makes XML_Parse report an error. It is not
            // recorded, since the Doctype token is already queued and the reader refuses the
            // packet with a clearer message.
            if (!FStoppedAtDoctype) {
                FError = QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(FParser)));
                FErrorOffset = qsizetype(XML_GetCurrentByteIndex(FParser));
            }
        } else if (last) {
            FDone = true;
        }
        // True even after a failure, because the piece may have queued tokens before it broke off.
        // The next call finds FDone and returns false.
        return true;
    }

    TEvent& Push(TToken kind)
    {
        // The queue's entries are used again: their lists keep their room.
        if (FQueue.size() == FQueueUsed)
            FQueue.emplace_back();
        // The reference holds until the next Push, which may enlarge the vector and move its
        // entries. ReadNext feeds more text only once the queue is used up, and then sets FCurrent
        // anew before returning.
        TEvent& event = FQueue[FQueueUsed];
        event.Kind = kind;
        event.AttributeCount = 0;
        event.Values.clear();
        event.Blank = true;
        event.Offset = qsizetype(XML_GetCurrentByteIndex(FParser));
        ++FQueueUsed;
        return event;
    }

    // The number of a name. `hint` is the number found the last time at
    // the same place (a row's attributes come in the same order), tried
    // before the table of all names.
    std::uint32_t Intern(const XML_Char* name, std::uint32_t& hint)
    {
        // The fast path: in a second ROW the attribute at place 0 is usually the one that was
        // there before, so its old number is confirmed by one comparison without hashing.
        if (hint < FNames.size()) {
            // Names are short: compared here, without a call.
            const char* known = FNames[hint].Bytes.c_str();
            const char* other = name;
            while (*known && *known == *other) {
                ++known;
                ++other;
            }
            // The loop ends at the first difference or at the end of the known name; equal
            // characters at that point mean both names ended, so a mere prefix does not match.
            if (*known == *other)
                return hint;
        }
        const std::size_t length = std::strlen(name);
        // A member string used again for each lookup, so a known name needs no new allocation once
        // the buffer is large enough.
        FKey.assign(name, length);
        const auto found = FNumbers.find(FKey);
        if (found != FNumbers.end())
            return hint = found->second;
        // The next free number is the size of the list. Names are not removed, so a number stays
        // valid for the life of the reader; FNames and FNumbers must grow together.
        hint = std::uint32_t(FNames.size());
        FNames.push_back({FKey, QString::fromUtf8(name, qsizetype(length))});
        FNumbers.emplace(FKey, hint);
        return hint;
    }

    static void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<TPacketXml*>(data);
        TEvent& event = self.Push(StartElement);
        event.Name = self.Intern(name, self.FStartHint);
        std::size_t place = 0;
        // Expat passes names and values in turn, ended by a null pointer, hence the step of two.
        for (const XML_Char** a = attributes; *a; a += 2) {
            // Namespace declarations are no attributes of the element.
            if (a[0][0] == 'x' && std::strncmp(a[0], "xmlns", 5) == 0 && (a[0][5] == 0 || a[0][5] == ':'))
                continue;
            // Hints belong to the place among the attributes kept. `place` does not advance for a
            // namespace declaration, so such an attribute shifts neither the hints nor the stored
            // list.
            if (self.FAttributeHints.size() <= place)
                self.FAttributeHints.push_back(0);
            if (event.Attributes.size() <= place)
                event.Attributes.emplace_back();
            TAttribute& attribute = event.Attributes[place];
            attribute.Name = self.Intern(a[0], self.FAttributeHints[place]);
            // Taken before the append: this is where the value is about to start. With values "12"
            // and "abc" the attributes get begin 0, size 2 and begin 2, size 3.
            attribute.Begin = event.Values.size();
            attribute.Size = std::strlen(a[1]);
            event.Values.append(a[1], attribute.Size);
            event.AttributeCount = ++place;
        }
    }

    static void XMLCALL OnEnd(void* data, const XML_Char* name)
    {
        auto& self = *static_cast<TPacketXml*>(data);
        self.Push(EndElement).Name = self.Intern(name, self.FEndHint);
    }

    static void XMLCALL OnText(void* data, const XML_Char* text, int length)
    {
        // Blank runs, such as the indentation between elements, are dropped here. Expat may
        // deliver one text in several calls, so a long text can give several tokens; the reader
        // cares just whether there is one.
        bool blank = true;
        for (int i = 0; i < length && blank; ++i)
            blank = text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r';
        if (blank)
            return;
        auto& self = *static_cast<TPacketXml*>(data);
        self.Push(Characters).Blank = false;
    }

    static void XMLCALL OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto& self = *static_cast<TPacketXml*>(data);
        // The token is queued before the parser is stopped, because it is the token that tells the
        // reader why the text ends. The handler runs at the start of the declaration, before its
        // entity definitions are seen.
        self.Push(Doctype);
        self.FStoppedAtDoctype = true;
        XML_StopParser(self.FParser, XML_FALSE);
    }

    // A reference, not a copy: ReadXmlPacket keeps the converted text in a local declared before
    // the reader.
    const QByteArray& FText;
    XML_Parser FParser;
    qsizetype FOffset = 0;
    bool FDone = false;
    bool FStoppedAtDoctype = false;
    // Empty means no error; ReadNext chooses between EndDocument and Invalid by it.
    QString FError;
    qsizetype FErrorOffset = 0;
    std::vector<TEvent> FQueue;
    // The number of entries of FQueue in use. Entries from here on are spare ones kept for their
    // memory, and FHead is the next entry to hand out.
    std::size_t FQueueUsed = 0;
    std::size_t FHead = 0;
    // Stands for the start and the end of the text.
    TEvent FEnd{EndElement, 0, {}, 0, {}, true, 0};
    // Starts at FEnd, whose kind is EndElement at first, so that the first ReadNext does not take
    // the reader for finished.
    const TEvent* FCurrent = &FEnd;
    std::vector<TName> FNames;
    std::unordered_map<std::string, std::uint32_t> FNumbers;
    std::string FKey;
    std::uint32_t FStartHint = 0;
    // Separate hints for start and end tags, because the two follow each other with different
    // names when elements are nested.
    std::uint32_t FEndHint = 0;
    std::vector<std::uint32_t> FAttributeHints;
};

} // namespace

// False means that the type cannot be stored, and the two texts are then left as they were.
// ReadBinaryPacket uses it for that answer alone, to refuse type numbers that have no packet form.
bool PacketFieldType(TFieldType type, QString& fieldType, QString& subType)
{
    for (const TTypeName& t : TypeNames)
        if (t.type == type) {
            fieldType = QString::fromLatin1(t.fieldType);
            subType = QString::fromLatin1(t.subType);
            return true;
        }
    return false;
}

// Both texts must match exactly, case included. An absent SUBTYPE comes in as a null string and
// equals the empty one, so "i4" alone is ftInteger; an unknown SUBTYPE is refused and not read as
// the plain type.
bool FieldTypeOfPacket(const QString& fieldType, const QString& subType, TFieldType& type)
{
    for (const TTypeName& t : TypeNames)
        if (fieldType == QLatin1String(t.fieldType) && subType == QLatin1String(t.subType)) {
            type = t.type;
            return true;
        }
    return false;
}

// ---------------------------------------------------------------------------
// Writing

QByteArray TClientDataSet::SaveToBytes(TDataPacketFormat format) const
{
    if (!FHasData)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"), this);
    // A const method cannot finish a pending edit, so it refuses instead of leaving the edited
    // record out unnoticed. SaveToFile calls CheckBrowseMode before it gets here.
    if (State() == TDataSetState::dsEdit || State() == TDataSetState::dsInsert)
        DatabaseError(QStringLiteral("Dataset in edit or insert mode"), this);
    switch (format) {
    case TDataPacketFormat::dfXML: return WriteXmlPacket(false);
    case TDataPacketFormat::dfXMLUTF8: return WriteXmlPacket(true);
    default: return WriteBinaryPacket();
    }
}

void TClientDataSet::SaveToFile(const QString& fileName, TDataPacketFormat format)
{
    if (Active())
        CheckBrowseMode();
    // The packet is complete before the file is opened: a value that cannot be stored raises here
    // and leaves the existing file alone.
    const QByteArray bytes = SaveToBytes(format);
    try {
        SaveBytesToFile(fileName, bytes);
    } catch (const Exception& e) {
        throw EDatabaseError(QStringLiteral("%1: %2").arg(fileName, e.Message()));
    }
    // Reached after a successful write alone. A failed save keeps the mark, so CloseCursor tries
    // again on closing.
    FUnsaved = false;
}

void TClientDataSet::SaveToFile(const QString& fileName)
{
    // The extension decides the form in writing. Reading does not look at it: LoadFromBytes tells
    // the forms apart by their first bytes, so a renamed file still loads.
    SaveToFile(fileName, SameText(ExtractFileExt(fileName), QStringLiteral(".xml"))
                             ? TDataPacketFormat::dfXMLUTF8 : TDataPacketFormat::dfBinary);
}

void TClientDataSet::WriteXmlFields(QString& out, const TFieldDefs& defs, bool ansi) const
{
    out += QStringLiteral("<FIELDS>");
    QStringList names;
    for (int i = 0; i < defs.Count(); ++i) {
        const TFieldDef* def = defs.Items(i);
        QString fieldType, subType;
        if (!PacketFieldType(def->DataType(), fieldType, subType))
            DatabaseError(QStringLiteral("Field '%1' of type %2 cannot be stored in a data packet")
                              .arg(def->Name(), FieldTypeDisplayName(def->DataType())), this);
        const bool nested = def->DataType() == TFieldType::ftDataSet;
        // The reader refuses a nested FIELD without fields of its own, so such a definition is
        // stopped here, while the message can still name the field.
        if (nested && !def->HasChildDefs())
            DatabaseError(QStringLiteral("Field '%1' defines no nested fields").arg(def->Name()), this);
        // Attribute names double as XML names in ROW elements.
        names.append(def->Name());
        out += QStringLiteral("<FIELD attrname=\"");
        AppendAttribute(out, def->Name(), ansi, QStringLiteral("Field name"));
        out += QStringLiteral("\" fieldtype=\"") + fieldType + u'"';
        // For the decimal types WIDTH carries the precision and DECIMALS the size: precision 18
        // and size 4 give WIDTH="18" DECIMALS="4". ReadXmlPacket puts them back the same way
        // round.
        if (def->DataType() == TFieldType::ftBCD || def->DataType() == TFieldType::ftFMTBcd) {
            out += QStringLiteral(" WIDTH=\"%1\" DECIMALS=\"%2\"").arg(def->Precision()).arg(def->Size());
        } else if (def->Size() > 0 && !IsBlobFieldType(def->DataType()) && !nested) {
            out += QStringLiteral(" WIDTH=\"%1\"").arg(def->Size());
        }
        if (!subType.isEmpty())
            out += QStringLiteral(" SUBTYPE=\"") + subType + u'"';
        if (def->Required())
            out += QStringLiteral(" required=\"true\"");
        if (def->Attributes().Contains(TFieldAttribute::faReadonly))
            out += QStringLiteral(" readonly=\"true\"");
        if (nested) {
            out += u'>';
            // Nested definitions go between the FIELD tags as a complete FIELDS list, to whatever
            // depth the definitions have.
            WriteXmlFields(out, const_cast<TFieldDef*>(def)->ChildDefs(), ansi);
            out += QStringLiteral("</FIELD>");
        } else {
            out += QStringLiteral("/>");
        }
    }
    for (const QString& name : names) {
        // A field name becomes an attribute name in ROW and, for data-set fields, an element name,
        // so it must be a plain XML name. "RowState" is taken by the change state of the row.
        // WriteXmlRow relies on this check and writes names without escaping.
        static const QRegularExpression xmlName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_.-]*$"));
        if (!xmlName.match(name).hasMatch() || SameText(name, QStringLiteral("RowState")))
            DatabaseError(QStringLiteral("Field name '%1' cannot be stored in a data packet").arg(name), this);
    }
    out += QStringLiteral("</FIELDS>");
}

QByteArray TClientDataSet::WriteXmlPacket(bool utf8) const
{
    const bool ansi = !utf8;
    QString out;
    out.reserve(256 + int(FRecords.size()) * 64);
    out += utf8 ? QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>")
                : QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>");
    out += QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA>");
    WriteXmlFields(out, *FStoreDefs, ansi);
    const std::vector<TPacketIndex> indexes = PacketIndexes();
    if (!indexes.empty()) {
        out += QStringLiteral("<INDEXES>");
        for (const TPacketIndex& index : indexes) {
            const QString what = QStringLiteral("Index '%1'").arg(index.name);
            // Empty values are left out altogether; the reader gets a null string for a missing
            // attribute, so nothing is lost.
            auto attribute = [&](const char* name, const QString& value) {
                if (value.isEmpty())
                    return;
                out += u' ' + QLatin1String(name) + QStringLiteral("=\"");
                AppendAttribute(out, value, ansi, what);
                out += u'"';
            };
            out += QStringLiteral("<INDEX");
            attribute("name", index.name);
            attribute("fields", index.fields);
            // Options are written by name and joined with commas, not as bits, and the reader
            // looks the names up again with EnumFromName.
            QStringList options;
            for (std::size_t o = 0; o < EnumCount<TIndexOption>(); ++o)
                if (index.options.Contains(TIndexOption(o)))
                    options << EnumName(TIndexOption(o));
            attribute("options", options.join(u','));
            attribute("descfields", index.descFields);
            attribute("caseinsfields", index.caseInsFields);
            attribute("expression", index.expression);
            out += QStringLiteral("/>");
        }
        out += QStringLiteral("</INDEXES>");
    }

    // Rows: live and deleted records in store order, earlier versions after them.
    std::unordered_map<int, int> rowOfRecord;
    // Rows are numbered from 1 by position, because the change log refers to rows and record ids
    // do not survive a reload: the reader gives out new ones in row order.
    for (int i = 0; i < int(FRecords.size()); ++i)
        rowOfRecord[FRecords[std::size_t(i)]->Id] = i + 1;
    if (!FLog.empty()) {
        out += QStringLiteral("<PARAMS CHANGE_LOG=\"");
        // Earlier versions get the row numbers after the stored records. With 3 records, the
        // changes "modify row 2, insert row 3, modify row 1" give the groups 8 2 4, 4 3 0 and 8 1
        // 5, each followed by its status. The loop that writes these rows walks the log in the
        // same order, so the numbers come true.
        int snapshot = int(FRecords.size());
        QStringList parts;
        for (const TLogEntry& e : FLog) {
            const int kind = e.kind == TLogEntry::Kind::Insert ? 4 : (e.kind == TLogEntry::Kind::Modify ? 8 : 2);
            const int row = rowOfRecord.count(e.recordId) ? rowOfRecord[e.recordId] : 0;
            const int version = e.kind == TLogEntry::Kind::Modify ? ++snapshot : 0;
            parts << QString::number(kind) << QString::number(row) << QString::number(version)
                  << QString::number(int(e.status));
        }
        out += parts.join(u' ') + QStringLiteral("\"/>");
    }
    out += QStringLiteral("</METADATA><ROWDATA>");

    int rowNo = 0;
    for (const auto& r : FRecords) {
        // The state is a sum: 4 inserted, 8 modified, plus 2 when deleted. A record inserted and
        // then deleted gets 6, a modified and deleted one 10.
        int state = 0;
        if (r->Status == TUpdateStatus::usInserted)
            state = 4;
        else if (r->Status == TUpdateStatus::usModified)
            state = 8;
        if (r->Deleted)
            state += 2;
        WriteXmlRow(out, r->Data, r->Blobs, state, ++rowNo, ansi, QStringLiteral("ROW"));
    }
    for (const TLogEntry& e : FLog)
        if (e.kind == TLogEntry::Kind::Modify)
            WriteXmlRow(out, e.data, e.blobs, 1, ++rowNo, ansi, QStringLiteral("ROW"));
    out += QStringLiteral("</ROWDATA></DATAPACKET>");
    if (utf8)
        return out.toUtf8();
    // A reader takes an undeclared packet that is valid UTF-8 for UTF-8
    // (that is how text files are read here), so the ANSI form must never
    // be valid UTF-8 while it holds 1252 bytes: such a text gets its
    // non-ASCII characters written as references, one at a time, until it
    // is not. The packet stays the same for the same data.
    QByteArray bytes = EncodeCp1252(out);
    // The position of the first byte outside ASCII, or -1. A text of plain ASCII gives -1 and is
    // returned unchanged.
    auto firstHigh = [&bytes]() -> qsizetype {
        for (qsizetype i = 0; i < bytes.size(); ++i)
            if (uchar(bytes[i]) >= 0x80)
                return i;
        return -1;
    };
    for (qsizetype high = firstHigh(); high >= 0 && IsValidUtf8(bytes); high = firstHigh()) {
        const QChar c = DecodeCp1252(bytes.mid(high, 1)).at(0);
        // The text "Ã©" is C3 A9 in Windows-1252, which would pass as UTF-8 for "é". Replacing the
        // first byte by "&#195;" leaves A9 alone, which is not valid UTF-8, and the loop ends. It
        // must end in general, as each round removes one high byte.
        bytes.replace(high, 1, QStringLiteral("&#%1;").arg(int(c.unicode())).toLatin1());
    }
    return bytes;
}

void TClientDataSet::WriteXmlRow(QString& out, const QByteArray& data, const std::vector<QByteArray>& blobs,
                                 int rowState, int rowNo, bool ansi, const QString& element) const
{
    out += u'<' + element;
    if (rowState != 0)
        out += QStringLiteral(" RowState=\"%1\"").arg(rowState);
    // Data-set fields are put aside, since their rows are child elements and the attributes have
    // to be finished before the start tag closes.
    QList<int> nested;
    for (int i = 0; i < FStoreDefs->Count(); ++i) {
        const TFieldDef* def = FStoreDefs->Items(i);
        const char* slot = data.constData() + FOffsets[std::size_t(i)];
        // A null field gets no attribute. The reader starts from a zeroed row image, so a missing
        // attribute comes back as null, while an empty string is written as an empty attribute and
        // stays not null.
        if (!slot[0])
            continue;
        if (def->DataType() == TFieldType::ftDataSet) {
            nested.append(i);
            continue;
        }
        const char* v = slot + 1;
        QString text;
        using enum TFieldType;
        switch (def->DataType()) {
        case ftString: case ftFixedChar: case ftGuid: case ftOraInterval: case ftWideString:
        case ftFixedWideChar:
            text = SlotText(v, FSizes[std::size_t(i)]);
            break;
        case ftSmallint: text = QString::number(Load<int16_t>(v)); break;
        case ftShortint: text = QString::number(Load<int8_t>(v)); break;
        case ftByte: text = QString::number(Load<uint8_t>(v)); break;
        case ftWord: text = QString::number(Load<uint16_t>(v)); break;
        case ftInteger: case ftAutoInc: text = QString::number(Load<int32_t>(v)); break;
        case ftLongWord: text = QString::number(Load<uint32_t>(v)); break;
        case ftLargeint: text = QString::number(Load<int64_t>(v)); break;
        case ftBoolean: text = Load<int16_t>(v) ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); break;
        case ftFloat: case ftCurrency: case ftExtended:
            text = FloatText(Load<double>(v));
            break;
        case ftTimeStamp: case ftOraTimeStamp: {
            // A TDateTime: its day and time of day, as a date-time field writes them.
            const double value = Load<double>(v);
            // In a TDateTime the day is the whole part taken towards zero and the fraction is the
            // time of day whatever the sign, so -1.25 is day -1 at 06:00. floor alone would give
            // day -2.
            const double day = value >= 0 ? std::floor(value) : std::ceil(value);
            text = DayText(int64_t(day) + DateDelta) + u'T' + TimeText(TimeToMSecs(value));
            // DayText gives nothing for a day it cannot write, and the text then begins with the
            // "T". Clearing it leads to the error below instead of half a value.
            if (text.startsWith(u'T'))
                text.clear();
            break;
        }
        case ftSingle: text = FloatText(double(Load<float>(v))); break;
        case ftBCD: text = DecimalOfRaw(Load<int64_t>(v)); break;
        // The slot holds the decimal as ASCII text filled up with zeros; the length is bounded by
        // the slot in case no zero follows.
        case ftFMTBcd: text = QString::fromLatin1(v, int(qstrnlen(v, std::size_t(FSizes[std::size_t(i)])))); break;
        case ftDate: text = DayText(Load<int32_t>(v)); break;
        case ftTime: text = TimeText(Load<int32_t>(v)); break;
        case ftDateTime: {
            const double stamp = Load<double>(v);
            // The value counts milliseconds with the day number in front: day 738946 plus 1000 ms
            // gives floor = 738946 and a rest of 1000, written as "20240301T00:00:01".
            const double day = std::floor(stamp / MSecsPerDay);
            text = DayText(int64_t(day)) + u'T' + TimeText(int(stamp - day * MSecsPerDay));
            if (text.startsWith(u'T'))
                text.clear();
            break;
        }
        case ftBytes:
            text = QString::fromLatin1(QByteArray(v, FSizes[std::size_t(i)]).toBase64());
            break;
        case ftVarBytes:
            // The slot begins with a two-byte length followed by the data. The minimum keeps a
            // length larger than the slot from reading past it.
            text = QString::fromLatin1(QByteArray(v + 2, std::min<int>(Load<uint16_t>(v), FSizes[std::size_t(i)] - 2)).toBase64());
            break;
        default:
            if (IsTextBlob(def->DataType())) {
                const QByteArray& b = blobs[std::size_t(i)];
                // The blob's bytes are UTF-16 units, so half as many characters as bytes.
                text = QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2);
            } else {
                text = QString::fromLatin1(blobs[std::size_t(i)].toBase64());
            }
            break;
        }
        // An empty text is a proper value for strings, byte fields and blobs alone. For the other
        // types it means that no text could be made, such as for a date outside the years 1 to
        // 9999, and the save stops.
        if (text.isEmpty() && !IsStringFieldType(def->DataType()) && def->DataType() != ftBytes
            && def->DataType() != ftVarBytes && !IsBlobFieldType(def->DataType()))
            DatabaseError(QStringLiteral("Field '%1' of row %2 holds a value a data packet cannot carry")
                              .arg(def->Name(), QString::number(rowNo)), this);
        out += u' ' + def->Name() + QStringLiteral("=\"");
        AppendAttribute(out, text, ansi, QStringLiteral("Field '%1' of row %2").arg(def->Name(), QString::number(rowNo)));
        out += u'"';
    }
    if (nested.isEmpty()) {
        out += QStringLiteral("/>");
        return;
    }
    // The rows of a data-set field: an element named after the field
    // holding one ROW<field> element per nested row.
    out += u'>';
    for (int i : nested) {
        const TFieldDef* def = FStoreDefs->Items(i);
        // The nested value is a binary packet, so it is installed in a temporary data set. That
        // object has the offsets and sizes of the nested fields, which its own WriteXmlRow needs;
        // those of the parent would not fit.
        TClientDataSet rows;
        TPacket packet;
        ReadBinaryPacket(blobs[std::size_t(i)], QStringLiteral("Field '%1' of row %2").arg(def->Name(), QString::number(rowNo)), packet);
        rows.InstallPacket(packet);
        out += u'<' + def->Name() + u'>';
        int nestedNo = 0;
        // Nested rows are written with state 0: a nested packet has no log and no changed or
        // deleted rows, which ReadBinaryPacket checks.
        for (const auto& r : rows.FRecords)
            rows.WriteXmlRow(out, r->Data, r->Blobs, 0, ++nestedNo, ansi, QStringLiteral("ROW") + def->Name());
        out += QStringLiteral("</") + def->Name() + u'>';
    }
    out += QStringLiteral("</") + element + u'>';
}

QByteArray TClientDataSet::WriteBinaryPacket() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Fixes how QDataStream encodes strings, byte arrays and numbers, so the packet does not
    // depend on the Qt release in use. The reader sets the same value.
    stream.setVersion(QDataStream::Qt_6_4);
    // The mark LoadFromBytes looks for to tell this form from XML.
    stream.writeRawData("TVDP", 4);
    // The format number. The reader expects the index list at the end from 2 on, and accepts 1
    // without it.
    stream << qint32(2);
    // A data-set field's definition is followed by those of its nested
    // fields (count first); its values are nested packets of this form.
    std::function<void(const TFieldDefs&)> writeDefs = [&](const TFieldDefs& defs) {
        stream << qint32(defs.Count());
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef* def = defs.Items(i);
            QString fieldType, subType;
            if (!PacketFieldType(def->DataType(), fieldType, subType))
                DatabaseError(QStringLiteral("Field '%1' of type %2 cannot be stored in a data packet")
                                  .arg(def->Name(), FieldTypeDisplayName(def->DataType())), this);
            // The type goes out as its enum number, so a value inserted into the middle of
            // TFieldType would change the meaning of packets already saved. The reader takes these
            // five items in the same order.
            stream << def->Name() << qint32(def->DataType()) << qint32(def->Size()) << qint32(def->Precision())
                   << quint64(def->Attributes().ToBits());
            if (def->DataType() == TFieldType::ftDataSet) {
                if (!def->HasChildDefs())
                    DatabaseError(QStringLiteral("Field '%1' defines no nested fields").arg(def->Name()), this);
                writeDefs(const_cast<TFieldDef*>(def)->ChildDefs());
            }
        }
    };
    writeDefs(*FStoreDefs);
    stream << qint32(FRecords.size());
    std::unordered_map<int, int> rowOfRecord;
    for (int i = 0; i < int(FRecords.size()); ++i) {
        const TRecord& r = *FRecords[std::size_t(i)];
        rowOfRecord[r.Id] = i + 1;
        // The row image is written whole, in the layout FieldTypeDataSize gives. The reader
        // compares its length with the one it works out from the definitions, so a changed slot
        // size makes older packets fail.
        stream << qint32(r.Status) << bool(r.Deleted) << r.Data;
        // No count is written: a record is expected to have one blob entry per definition, empty
        // for fields that are not blobs, and the reader reads just that many.
        for (const QByteArray& b : r.Blobs)
            stream << b;
    }
    stream << qint32(FLog.size());
    for (const TLogEntry& e : FLog) {
        // The kind is the enum value, 0 to 2, not the 4, 8 and 2 of the XML form. The record is
        // again given by its row number from 1.
        stream << qint32(e.kind) << qint32(rowOfRecord.count(e.recordId) ? rowOfRecord[e.recordId] : 0)
               << qint32(e.status) << e.data;
        // Log entries do need a count, because entries other than Modify may carry no blobs.
        stream << qint32(e.blobs.size());
        for (const QByteArray& b : e.blobs)
            stream << b;
    }
    const std::vector<TPacketIndex> indexes = PacketIndexes();
    stream << qint32(indexes.size());
    for (const TPacketIndex& index : indexes)
        stream << index.name << index.fields << quint64(index.options.ToBits()) << index.descFields
               << index.caseInsFields << index.expression;
    return bytes;
}

std::vector<TClientDataSet::TPacketIndex> TClientDataSet::PacketIndexes() const
{
    std::vector<TPacketIndex> indexes;
    for (int i = 0; i < FIndexDefs->Count(); ++i) {
        const TIndexDef* def = FIndexDefs->Items(i);
        // Filled by position, and the first five members are strings, so an exchanged pair would
        // compile. The order is that of TPacketIndex: name, fields, descending, case-insensitive,
        // expression, options.
        indexes.push_back({def->Name(), def->Fields(), def->DescFields(), def->CaseInsFields(), def->Expression(),
                           def->Options()});
    }
    return indexes;
}

// ---------------------------------------------------------------------------
// Reading

void TClientDataSet::CheckPacketIndexes(const TPacket& packet, const QString& source)
{
    QStringList names;
    for (const TPacketIndex& index : packet.indexes) {
        if (index.name.isEmpty())
            PacketError(source, QStringLiteral("an index without a name"));
        // Names are compared without regard to case, as InstallPacket later finds and replaces
        // indexes by name; two of the same name would overwrite each other there.
        for (const QString& other : names)
            if (SameText(other, index.name))
                PacketError(source, QStringLiteral("index '%1' is defined twice").arg(index.name));
        names << index.name;
        // An expression index need not name fields, so neither its field list nor the two others
        // are checked.
        if (index.options.Contains(TIndexOption::ixExpression))
            continue;
        if (index.fields.trimmed().isEmpty())
            PacketError(source, QStringLiteral("index '%1' has no fields").arg(index.name));
        // Each list is split at semicolons and trimmed, so "A; B" names A and B. Checking it here
        // means that a bad index stops the load before the data set changes.
        for (const QString& list : {index.fields, index.descFields, index.caseInsFields})
            for (const QString& part : list.split(u';', Qt::SkipEmptyParts))
                if (packet.defs->IndexOf(part.trimmed()) < 0)
                    PacketError(source, QStringLiteral("index '%1' names the unknown field '%2'").arg(index.name, part.trimmed()));
    }
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    QByteArray bytes;
    try {
        bytes = LoadBytesFromFile(fileName);
    } catch (const Exception& e) {
        // Raised again as EDatabaseError with the file name in front, so callers meet one kind of
        // error for reading and for parsing.
        throw EDatabaseError(QStringLiteral("%1: %2").arg(fileName, e.Message()));
    }
    LoadFromBytes(bytes, fileName);
    FUnsaved = false;
}

void TClientDataSet::LoadFromBytes(const QByteArray& packet, const QString& sourceName)
{
    // Parsing goes into a local packet. When it raises, the open data set with its records and
    // pending changes is still as it was.
    TPacket parsed;
    if (packet.startsWith("TVDP"))
        ReadBinaryPacket(packet, sourceName, parsed);
    else
        ReadXmlPacket(packet, sourceName, parsed);
    // Closing has to come between parsing and installing: it may still save the old data to
    // FileName, and the data store goes when the data set closes, which would take the new records
    // with it.
    if (Active())
        Close();
    InstallPacket(parsed);
    Open();
}

void TClientDataSet::SaveToStream(TStream& stream, TDataPacketFormat format) const
{
    const QByteArray bytes = SaveToBytes(format);
    stream.WriteBuffer(bytes);
}

void TClientDataSet::LoadFromStream(TStream& stream)
{
    QByteArray bytes;
    try {
        // Reads from the current position to the end, so a packet in the middle of a stream must
        // be the last thing in it; bytes behind it would count as part of the packet.
        bytes = stream.ReadBytes(stream.Size() - stream.Position());
    } catch (const Exception& e) {
        throw EDatabaseError(QStringLiteral("Data packet: %1").arg(e.Message()));
    }
    LoadFromBytes(bytes, QStringLiteral("stream"));
}

QString TClientDataSet::XMLData() const
{
    return QString::fromUtf8(SaveToBytes(TDataPacketFormat::dfXMLUTF8));
}

void TClientDataSet::SetXMLData(const QString& xml)
{
    LoadFromBytes(xml.toUtf8(), QStringLiteral("XMLData"));
}

void TClientDataSet::InstallPacket(TPacket& packet)
{
    // The packet is emptied by the moves and must not be used afterwards.
    FStoreDefs = std::move(packet.defs);
    FRecords = std::move(packet.records);
    FLog = std::move(packet.log);
    // The packet's indexes join (or replace, by name) those already defined.
    for (const TPacketIndex& index : packet.indexes) {
        // Deleting first and adding anew makes the packet's definition replace the old one
        // completely, with no descending or case-insensitive fields left over.
        if (FIndexDefs->FindIndex(index.name))
            FIndexDefs->Delete(FIndexDefs->IndexOf(index.name));
        FIndexDefs->Add(index.name, index.fields, index.options);
        TIndexDef* def = FIndexDefs->FindIndex(index.name);
        def->SetDescFields(index.descFields);
        def->SetCaseInsFields(index.caseInsFields);
        def->SetExpression(index.expression);
    }
    FById.clear();
    FById.reserve(FRecords.size());
    // The view pointed to the former records, which went when FRecords was replaced, so it must be
    // emptied before anything walks it.
    FView.clear();
    FNextId = 1;
    for (const auto& r : FRecords) {
        FById[r->Id] = r.get();
        // Keeps the next id above those in use, so a record added later cannot collide in FById.
        // Ids 1 to 3 give 4; an empty packet leaves 1.
        FNextId = std::max(FNextId, r->Id + 1);
    }
    // Done without opening the data set, because WriteXmlRow uses a temporary one right after this
    // call and needs its slot offsets and sizes.
    ComputeLayout();
    FHasData = true;
    FUnsaved = false;
    FieldDefs().Assign(*FStoreDefs);
}

void TClientDataSet::ReadXmlPacket(const QByteArray& bytes, const QString& source, TPacket& packet) const
{
    // The UTF-8 form declares itself; an undeclared packet is read as text
    // files are: valid UTF-8 as UTF-8 (a packet rewritten as UTF-8 text),
    // anything else as Windows-1252.
    const int declEnd = int(bytes.indexOf("?>"));
    // Just the text before the first "?>" is searched, and none when there is no such mark.
    const QByteArray declaration = declEnd > 0 ? bytes.left(declEnd) : QByteArray();
    const bool declared = declaration.contains("encoding=");
    const bool utf8 = declaration.contains("encoding=\"UTF-8\"") || declaration.contains("encoding='UTF-8'")
        || bytes.startsWith("\xEF\xBB\xBF") || (!declared && IsValidUtf8(bytes));
    // Bytes announced as UTF-8 that are not valid raise an error here instead of being loaded with
    // replacement characters.
    if (utf8 && !IsValidUtf8(bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes))
        PacketError(source, QStringLiteral("the packet is not valid UTF-8"));
    // From here on there is one encoding: UTF-8 without a byte order mark. Positions in messages
    // refer to this converted text, and it has to outlive the reader below.
    const QByteArray text = utf8 ? (bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes)
                                 : DecodeCp1252(bytes).toUtf8();
    TPacketXml xml(text);
    auto where = [&]() { return QStringLiteral("line %1, column %2").arg(xml.LineNumber()).arg(xml.ColumnNumber()); };
    // Throws through PacketError, so the code after a call can rely on the condition it tested.
    auto fail = [&](const QString& what) { PacketError(source, what + QStringLiteral(" (") + where() + u')'); };

    packet.defs = std::make_unique<TFieldDefs>(nullptr);
    struct TLayout
    {
        const TFieldDefs* defs = nullptr;
        std::vector<TFieldType> types;
        // Of each field: its slot's place and size, and the most characters
        // a text slot takes (the definition's size, and no more than the
        // slot holds beside its closing zero).
        std::vector<int> offsets, sizes, lengths;
        int recordSize = 0;
    };
    auto layoutOf = [](const TFieldDefs& defs) {
        TLayout layout;
        layout.defs = &defs;
        for (int i = 0; i < defs.Count(); ++i) {
            const TFieldDef* d = defs.Items(i);
            const int size = FieldTypeDataSize(d->DataType(), d->Size());
            layout.types.push_back(d->DataType());
            layout.offsets.push_back(layout.recordSize);
            layout.sizes.push_back(size);
            // `size` is in bytes: a slot of 22 bytes holds 11 units, so 10 characters beside the
            // closing zero. The figure is meaningful for text slots and used for those alone.
            layout.lengths.push_back(std::min(d->Size(), size / 2 - 1));
            layout.recordSize += 1 + size;
        }
        return layout;
    };
    // Stays empty until ROWDATA starts, when the field list is complete.
    TLayout top;
    // The definitions FIELD elements add to: the packet's, or a data-set
    // field's nested ones; one entry per open FIELD (true when nested).
    std::vector<TFieldDefs*> defsStack{packet.defs.get()};
    std::vector<bool> openFields;
    QList<int> changeLog;
    bool seenPacket = false, seenFields = false, seenRows = false, seenIndexes = false;
    std::vector<std::unique_ptr<TRecord>> rows;
    // Runs in step with `rows`; the states are interpreted at the end, once the change log and the
    // rows are both known.
    std::vector<int> rowStates;

    // Values are read from their bytes into the row image; text is decoded
    // into a buffer kept for the whole packet.
    std::vector<char16_t> units;
    auto parseValue = [&](const TLayout& layout, int def, TValueBytes value, QByteArray& data,
                          std::vector<QByteArray>& blobs) {
        const TFieldType type = layout.types[std::size_t(def)];
        char* slot = data.data() + layout.offsets[std::size_t(def)];
        char* v = slot + 1;
        const int size = layout.sizes[std::size_t(def)];
        auto bad = [&] {
            fail(QStringLiteral("the value \"%1\" does not fit field '%2'")
                     .arg(TextOfBytes(value).left(40), layout.defs->Items(def)->Name()));
        };
        // The value as UTF-16 in `units`, `count` of them.
        std::size_t count = 0;
        auto decode = [&] {
            // On success `units` may be longer than the value, left over from an earlier one, so
            // the users below go by `count`.
            if (DecodeUtf8(value, units, count))
                return;
            const QString text = TextOfBytes(value);
            count = std::size_t(text.size());
            if (units.size() < count)
                units.resize(count);
            std::memcpy(units.data(), text.utf16(), count * 2);
        };
        auto base64 = [&] {
            // Only ASCII letters, digits and "+/=" are Base64: the bytes
            // decide as the text would.
            return QByteArray::fromBase64Encoding(QByteArray::fromRawData(value.data(), qsizetype(value.size())),
                                                  QByteArray::AbortOnBase64DecodingErrors);
        };
        qlonglong whole = 0;
        qulonglong natural = 0;
        using enum TFieldType;
        switch (type) {
        case ftString: case ftFixedChar: case ftGuid: case ftOraInterval: case ftWideString:
        case ftFixedWideChar:
            decode();
            // The limit counts UTF-16 units, so a character outside the basic plane takes two. A
            // text too long is refused, not cut.
            if (count > std::size_t(layout.lengths[std::size_t(def)]))
                bad();
            // No closing zero is written: the row image starts as zeros, and `lengths` leaves room
            // for one unit behind the longest text.
            std::memcpy(v, units.data(), count * 2);
            break;
        case ftSmallint:
            // Numbers are read in 64 bits and then compared with the field's range, so 40000 in a
            // Smallint field is an error instead of wrapping round.
            if (!SignedOfBytes(value, whole) || whole < INT16_MIN || whole > INT16_MAX) bad();
            Store<int16_t>(v, int16_t(whole));
            break;
        case ftShortint:
            if (!SignedOfBytes(value, whole) || whole < INT8_MIN || whole > INT8_MAX) bad();
            Store<int8_t>(v, int8_t(whole));
            break;
        case ftByte:
            if (!UnsignedOfBytes(value, natural) || natural > UINT8_MAX) bad();
            Store<uint8_t>(v, uint8_t(natural));
            break;
        case ftWord:
            if (!UnsignedOfBytes(value, natural) || natural > UINT16_MAX) bad();
            Store<uint16_t>(v, uint16_t(natural));
            break;
        case ftInteger: case ftAutoInc:
            if (!SignedOfBytes(value, whole) || whole < INT32_MIN || whole > INT32_MAX) bad();
            Store<int32_t>(v, int32_t(whole));
            break;
        case ftLongWord:
            if (!UnsignedOfBytes(value, natural) || natural > UINT32_MAX) bad();
            Store<uint32_t>(v, uint32_t(natural));
            break;
        case ftLargeint:
            if (!SignedOfBytes(value, whole)) bad();
            Store<int64_t>(v, whole);
            break;
        case ftBoolean:
            // True is stored as -1; the writer takes a value other than 0 for TRUE. The words must
            // be in capitals.
            if (value == "TRUE") Store<int16_t>(v, -1);
            else if (value == "FALSE") Store<int16_t>(v, 0);
            else bad();
            break;
        case ftTimeStamp: case ftOraTimeStamp: {
            int64_t day = 0; int ms = 0;
            // The length test comes first because the others read position 8 and cut the text at
            // 9.
            if (value.size() < 10 || value[8] != 'T' || !DayOfText(value.substr(0, 8), day) || !TimeOfText(value.substr(9), ms))
                bad();
            const double date = double(day - DateDelta);
            // Reverses the writer's split: the time is added away from zero. Day -1 with 06:00
            // gives -1 - 0.25 = -1.25, while day 1 gives 1.25.
            Store<double>(v, date >= 0 ? date + double(ms) / MSecsPerDay : date - double(ms) / MSecsPerDay);
            break;
        }
        case ftFloat: case ftCurrency: case ftExtended: {
            double x = 0;
            if (!DoubleOfBytes(value, x) || !std::isfinite(x)) bad();
            Store<double>(v, x);
            break;
        }
        case ftSingle: {
            float x = 0;
            if (!FloatOfBytes(value, x) || !std::isfinite(x)) bad();
            Store<float>(v, x);
            break;
        }
        case ftBCD: { int64_t raw = 0; if (!RawOfDecimal(value, raw)) bad(); Store<int64_t>(v, raw); break; }
        case ftFMTBcd:
            // The text itself goes into the slot, so it has to be in the one form the writer
            // makes; "1.50" or "+1" is refused. The length test protects the slot in the copy
            // below.
            if (value.size() > std::size_t(TFMTBCDField::MaxTextLength) || !IsPlainDecimal(value))
                bad();
            std::memcpy(v, value.data(), value.size());
            break;
        case ftDate: { int64_t day = 0; if (!DayOfText(value, day)) bad(); Store<int32_t>(v, int32_t(day)); break; }
        case ftTime: { int ms = 0; if (!TimeOfText(value, ms)) bad(); Store<int32_t>(v, ms); break; }
        case ftDateTime: {
            int64_t day = 0; int ms = 0;
            if (value.size() < 10 || value[8] != 'T' || !DayOfText(value.substr(0, 8), day) || !TimeOfText(value.substr(9), ms))
                bad();
            // Whole milliseconds up to the year 9999 stay far below 2^53, so the double holds them
            // exactly.
            Store<double>(v, double(day) * MSecsPerDay + ms);
            break;
        }
        case ftBytes: case ftVarBytes: {
            auto decoded = base64();
            // Two bytes of a VarBytes slot are its length. Shorter data in a Bytes field leaves
            // zeros at the end of the slot.
            const int room = type == ftBytes ? size : size - 2;
            if (!decoded || decoded.decoded.size() > room)
                bad();
            if (type == ftBytes) {
                std::memcpy(v, decoded.decoded.constData(), std::size_t(decoded.decoded.size()));
            } else {
                Store<uint16_t>(v, uint16_t(decoded.decoded.size()));
                std::memcpy(v + 2, decoded.decoded.constData(), std::size_t(decoded.decoded.size()));
            }
            break;
        }
        case ftDataSet:
            // Rows of a data-set field come as child elements, so an attribute with its name is an
            // error.
            bad();
            break;
        default:
            if (IsTextBlob(type)) {
                decode();
                // Copied, since `units` is used again for the next text value.
                blobs[std::size_t(def)] = QByteArray(reinterpret_cast<const char*>(units.data()), qsizetype(count * 2));
            } else {
                auto decoded = base64();
                if (!decoded)
                    bad();
                blobs[std::size_t(def)] = decoded.decoded;
            }
            break;
        }
        // The not-null flag is set last, after the value has been accepted; `bad` throws before
        // this line.
        slot[0] = 1;
    };

    // The content of a row: for each data-set field with rows, an element
    // named after it holding a ROW<field> element per nested row (which may
    // hold nested rows in turn). Ends at the row's end tag.
    std::function<void(const TLayout&, QByteArray&, std::vector<QByteArray>&, int)> readRowContent;
    // Deals with everything that must not occur inside a row, so the loops below meet start and
    // end tags alone and cannot run past the end of the packet.
    auto nextToken = [&]() {
        const auto token = xml.ReadNext();
        if (token == TPacketXml::Invalid)
            fail(xml.ErrorString());
        if (token == TPacketXml::EndDocument)
            fail(QStringLiteral("the packet ends inside a row"));
        if (token == TPacketXml::Doctype)
            fail(QStringLiteral("document type declarations are not allowed"));
        if (token == TPacketXml::Characters && !xml.IsWhitespace())
            fail(QStringLiteral("text inside a row"));
        return token;
    };
    readRowContent = [&](const TLayout& layout, QByteArray& data, std::vector<QByteArray>& blobs, int depth) {
        // Child elements are consumed together with their end tags inside the loop, so an end tag
        // seen here is the row's own.
        for (auto token = nextToken(); token != TPacketXml::EndElement; token = nextToken()) {
            if (token != TPacketXml::StartElement)
                continue;
            const QString fieldName = xml.Name();
            const int def = layout.defs->IndexOf(fieldName);
            if (def < 0 || layout.defs->Items(def)->DataType() != TFieldType::ftDataSet)
                fail(QStringLiteral("the unknown element %1").arg(fieldName));
            // The flag is set once a field's rows have been stored, so a second element for the
            // same field is noticed here.
            if (data[layout.offsets[std::size_t(def)]] || depth > 32)
                fail(QStringLiteral("the rows of field '%1' are given twice").arg(fieldName));
            TFieldDef* nestedDef = layout.defs->Items(def);
            const TLayout nested = layoutOf(nestedDef->ChildDefs());
            const QString rowName = QStringLiteral("ROW") + fieldName;
            TPacket rows;
            rows.defs = std::make_unique<TFieldDefs>(nullptr);
            // The definitions are copied because InstallPacket moves them out of the packet, and
            // the parent's definition must keep its own.
            rows.defs->Assign(nestedDef->ChildDefs());
            for (auto t = nextToken(); t != TPacketXml::EndElement; t = nextToken()) {
                if (t != TPacketXml::StartElement)
                    continue;
                if (xml.Name() != rowName)
                    fail(QStringLiteral("%1 expected in field '%2'").arg(rowName, fieldName));
                auto record = std::make_unique<TRecord>();
                record->Id = int(rows.records.size()) + 1;
                record->Data = QByteArray(nested.recordSize, '\0');
                record->Blobs.resize(std::size_t(nested.defs->Count()));
                // The attributes are read before the row's content: the next token may overwrite
                // the entry their values lie in. "RowState" has no special meaning here and counts
                // as an unknown field, as nested rows carry no change state.
                for (const TPacketXml::TAttribute& a : xml.Attributes()) {
                    const int d = nested.defs->IndexOf(xml.NameText(a.Name));
                    if (d < 0)
                        fail(QStringLiteral("a value of the unknown field '%1'").arg(xml.NameText(a.Name)));
                    parseValue(nested, d, xml.Value(a), record->Data, record->Blobs);
                }
                readRowContent(nested, record->Data, record->Blobs, depth + 1);
                rows.records.push_back(std::move(record));
            }
            // An element without rows leaves the field null. ReadBinaryPacket likewise demands
            // that the flag is set exactly when the value is not empty.
            if (rows.records.empty())
                continue;
            TClientDataSet holder;
            holder.InstallPacket(rows);
            // Whether loaded from XML or from binary, a data-set field ends up with the same kind
            // of value: a binary packet in the blob of the parent's row.
            blobs[std::size_t(def)] = holder.WriteBinaryPacket();
            data[layout.offsets[std::size_t(def)]] = 1;
        }
    };

    // The field of each name a row's attribute had, by the name's number:
    // NotLookedUp until the first row that has it, -1 for none.
    constexpr int NotLookedUp = -2;
    // Rows repeat the same names, so IndexOf runs once per distinct name and later rows go
    // straight from the name's number to the field.
    std::vector<int> fieldOfName;
    for (;;) {
        const auto token = xml.ReadNext();
        if (token == TPacketXml::EndDocument)
            break;
        if (token == TPacketXml::EndElement && xml.NameId() == TPacketXml::nFIELD && !openFields.empty()) {
            // The end of a data-set field closes its own list of definitions; fields after it
            // belong to the outer list again. A plain FIELD just leaves openFields.
            if (openFields.back()) {
                if (defsStack.back()->Count() == 0)
                    fail(QStringLiteral("a nested field defines no fields"));
                defsStack.pop_back();
            }
            openFields.pop_back();
            continue;
        }
        // Leaves the loop quietly; the error text is raised right after it, with the position of
        // the failure.
        if (token == TPacketXml::Invalid)
            break;
        if (token == TPacketXml::Doctype)
            fail(QStringLiteral("document type declarations are not allowed"));
        // End tags other than FIELD and text outside the rows are passed over without an error.
        if (token != TPacketXml::StartElement)
            continue;
        // Both stand for the current tag until the next token is read.
        const std::uint32_t name = xml.NameId();
        const TPacketXml& attrs = xml;
        if (!seenPacket) {
            if (name != TPacketXml::nDATAPACKET)
                fail(QStringLiteral("DATAPACKET expected"));
            seenPacket = true;
        } else if (name == TPacketXml::nROW) {
            if (!seenRows)
                fail(QStringLiteral("ROW outside ROWDATA"));
            auto record = std::make_unique<TRecord>();
            record->Id = int(rows.size()) + 1;
            // A zeroed image means that each field is null until parseValue sets its flag.
            record->Data = QByteArray(top.recordSize, '\0');
            record->Blobs.resize(std::size_t(packet.defs->Count()));
            int state = 0;
            // New names may have been numbered while this piece was parsed, so the list is
            // extended before it is indexed by a name's number.
            if (fieldOfName.size() < xml.NameCount())
                fieldOfName.resize(xml.NameCount(), NotLookedUp);
            for (const TPacketXml::TAttribute& a : xml.Attributes()) {
                if (a.Name == TPacketXml::nRowState) {
                    qlonglong x = 0;
                    // The sums the writer can make: 1 is an earlier version, 2 deleted, 4
                    // inserted, 8 modified, 6 and 10 the last two also deleted.
                    if (!SignedOfBytes(xml.Value(a), x) || !(x == 0 || x == 1 || x == 2 || x == 4 || x == 6 || x == 8 || x == 10))
                        fail(QStringLiteral("a bad RowState"));
                    state = int(x);
                    continue;
                }
                // A reference, so the result of the lookup is kept for the following rows.
                int& def = fieldOfName[a.Name];
                if (def == NotLookedUp)
                    def = packet.defs->IndexOf(xml.NameText(a.Name));
                if (def < 0)
                    fail(QStringLiteral("a value of the unknown field '%1'").arg(xml.NameText(a.Name)));
                parseValue(top, def, xml.Value(a), record->Data, record->Blobs);
            }
            // Must follow the attributes, as it reads on to the row's end tag and the current tag
            // is then gone.
            readRowContent(top, record->Data, record->Blobs, 0);
            rows.push_back(std::move(record));
            rowStates.push_back(state);
        } else if (name == TPacketXml::nFIELD) {
            // Once ROWDATA has started the row layout is fixed, and another field would not be in
            // it.
            if (seenFields)
                fail(QStringLiteral("FIELD after the field list"));
            TFieldDefs& defs = *defsStack.back();
            const QString fieldName = attrs.value("attrname");
            TFieldType type;
            if (fieldName.isEmpty())
                fail(QStringLiteral("a FIELD without attrname"));
            if (!FieldTypeOfPacket(attrs.value("fieldtype"),
                                   attrs.value("SUBTYPE"), type))
                fail(QStringLiteral("field '%1' has the unknown type \"%2\"")
                         .arg(fieldName, attrs.value("fieldtype")));
            // A field called RowState in whatever case is refused too, since a row could not tell
            // it from the change state.
            if (defs.IndexOf(fieldName) >= 0 || SameText(fieldName, QStringLiteral("RowState")))
                fail(QStringLiteral("field '%1' is defined twice").arg(fieldName));
            bool ok = true;
            int width = 0, decimals = 0;
            if (attrs.hasAttribute("WIDTH"))
                width = attrs.value("WIDTH").toInt(&ok);
            // Skipped when WIDTH was not a number, because a good DECIMALS would otherwise set
            // `ok` back to true.
            if (ok && attrs.hasAttribute("DECIMALS"))
                decimals = attrs.value("DECIMALS").toInt(&ok);
            const bool bcd = type == TFieldType::ftBCD || type == TFieldType::ftFMTBcd;
            const bool sized = IsStringFieldType(type) && !IsBlobFieldType(type);
            const bool bytesType = type == TFieldType::ftBytes || type == TFieldType::ftVarBytes;
            // Text fields need a width of 1 to 32767 and byte fields one of 1 to 65535, the most
            // the two-byte length of VarBytes can count. Scale is limited to 4 decimals for ftBCD,
            // which stores ten-thousandths, and to 32 for ftFMTBcd.
            if (!ok || width < 0 || decimals < 0 || (sized && (width < 1 || width > 32767))
                || (bytesType && (width < 1 || width > 65535)) || (bcd && (decimals > (type == TFieldType::ftBCD ? 4 : 32) || width > 64)))
                fail(QStringLiteral("field '%1' has a bad size").arg(fieldName));
            // The size of a decimal field is its number of decimals; its width becomes the
            // precision below. WIDTH="18" DECIMALS="4" gives size 4 and precision 18.
            defs.Add(fieldName, type, bcd ? decimals : width, attrs.value("required") == u"true");
            TFieldDef* def = defs.Items(defs.Count() - 1);
            if (bcd)
                def->SetPrecision(width);
            if (attrs.value("readonly") == u"true")
                def->SetAttributes(def->Attributes().Include(TFieldAttribute::faReadonly));
            // One entry for each FIELD, nested or not, so that its end tag takes off the right
            // one; expat reports an end tag for "<FIELD/>" as well.
            openFields.push_back(type == TFieldType::ftDataSet);
            if (type == TFieldType::ftDataSet) {
                if (width != 0 || decimals != 0 || defsStack.size() > 32)
                    fail(QStringLiteral("field '%1' has a bad size").arg(fieldName));
                // While this list is on top, new fields go into it, so the outer list does not
                // change until the field is closed.
                defsStack.push_back(&def->ChildDefs());
            }
        } else if (name == TPacketXml::nINDEX) {
            if (!seenIndexes || seenRows)
                fail(QStringLiteral("INDEX outside INDEXES"));
            TPacketIndex index;
            index.name = attrs.value("name");
            index.fields = attrs.value("fields");
            index.descFields = attrs.value("descfields");
            index.caseInsFields = attrs.value("caseinsfields");
            index.expression = attrs.value("expression");
            for (const QString& option : attrs.value("options").split(u',', Qt::SkipEmptyParts)) {
                TIndexOption value;
                // An option name that is not known stops the load, so an index is not installed
                // with different behaviour than it was saved with.
                if (!EnumFromName(option.trimmed(), value))
                    fail(QStringLiteral("index '%1' has the unknown option \"%2\"").arg(index.name, option));
                index.options.Include(value);
            }
            packet.indexes.push_back(index);
        } else if (name == TPacketXml::nINDEXES) {
            if (defsStack.size() > 1 || seenRows || seenIndexes)
                fail(QStringLiteral("INDEXES out of place"));
            seenIndexes = true;
        } else if (name == TPacketXml::nPARAMS) {
            if (defsStack.size() > 1)
                fail(QStringLiteral("PARAMS inside a nested field"));
            if (attrs.hasAttribute("CHANGE_LOG")) {
                for (const QString& part : attrs.value("CHANGE_LOG").split(u' ', Qt::SkipEmptyParts)) {
                    bool ok;
                    const int n = part.toInt(&ok);
                    if (!ok || n < 0)
                        fail(QStringLiteral("a bad CHANGE_LOG"));
                    changeLog.append(n);
                }
                // The list consists of groups of four: kind, row, version and status. The contents
                // are checked after the rows are read, since they refer to row numbers.
                if (changeLog.size() % 4 != 0)
                    fail(QStringLiteral("a bad CHANGE_LOG"));
            }
        } else if (name == TPacketXml::nROWDATA) {
            if (defsStack.size() > 1)
                fail(QStringLiteral("ROWDATA inside a nested field"));
            seenFields = true;
            seenRows = true;
            // The definitions are complete now, so the offsets, sizes and record length used for
            // the rows can be worked out.
            top = layoutOf(*packet.defs);
        } else if (name != TPacketXml::nMETADATA && name != TPacketXml::nFIELDS) {
            fail(QStringLiteral("the unknown element %1").arg(xml.Name()));
        }
    }
    if (xml.HasError())
        fail(xml.ErrorString());
    if (!seenPacket || !seenRows)
        PacketError(source, QStringLiteral("the packet has no DATAPACKET or ROWDATA"));
    if (packet.defs->Count() == 0)
        PacketError(source, QStringLiteral("the packet defines no field"));
    CheckPacketIndexes(packet, source);

    // Live rows come first; earlier versions (RowState 1) follow them.
    std::size_t live = 0;
    // Afterwards `live` is both the number of stored records and the index of the first earlier
    // version.
    while (live < rows.size() && rowStates[live] != 1)
        ++live;
    for (std::size_t i = live; i < rows.size(); ++i)
        if (rowStates[i] != 1)
            PacketError(source, QStringLiteral("row %1 follows the earlier versions").arg(i + 1));
    std::vector<bool> versionUsed(rows.size(), false);
    for (int i = 0; i < changeLog.size(); i += 4) {
        const int kind = changeLog[i], row = changeLog[i + 1], version = changeLog[i + 2], status = changeLog[i + 3];
        // With 3 live rows and 2 earlier versions, a change may name rows 1 to 3, and a
        // modification needs version 4 or 5. Other kinds must have version 0, and a version may be
        // used once.
        if ((kind != 2 && kind != 4 && kind != 8) || row < 1 || row > int(live) || status > 3
            || (kind == 8) != (version != 0) || (version != 0 && (version <= int(live) || version > int(rows.size()) || versionUsed[std::size_t(version - 1)])))
            PacketError(source, QStringLiteral("change %1 of CHANGE_LOG is not valid").arg(i / 4 + 1));
        // The row number serves as the record id, because the rows above were given their ids in
        // the same order from 1.
        TLogEntry entry{kind == 4 ? TLogEntry::Kind::Insert : (kind == 8 ? TLogEntry::Kind::Modify : TLogEntry::Kind::Delete),
                        row, {}, {}, TUpdateStatus(status)};
        if (version != 0) {
            versionUsed[std::size_t(version - 1)] = true;
            entry.data = rows[std::size_t(version - 1)]->Data;
            entry.blobs = rows[std::size_t(version - 1)]->Blobs;
        }
        packet.log.push_back(std::move(entry));
    }
    // Each earlier version must belong to a change, or its data would be dropped below without a
    // word.
    for (std::size_t i = live; i < rows.size(); ++i)
        if (!versionUsed[i])
            PacketError(source, QStringLiteral("row %1 is an earlier version no change refers to").arg(i + 1));
    // The earlier versions have been copied into the log, so just the stored records remain.
    rows.resize(live);
    for (std::size_t i = 0; i < live; ++i) {
        const int state = rowStates[i];
        // State 6 has the bits 4 and 2: inserted and deleted. State 10 is modified and deleted.
        rows[i]->Deleted = (state & 2) != 0;
        rows[i]->Status = (state & 4) ? TUpdateStatus::usInserted
                                      : ((state & 8) ? TUpdateStatus::usModified : TUpdateStatus::usUnmodified);
        if (rows[i]->Deleted && changeLog.isEmpty())
            PacketError(source, QStringLiteral("row %1 is deleted without a change log").arg(i + 1));
    }
    packet.records = std::move(rows);
}

void TClientDataSet::ReadBinaryPacket(const QByteArray& bytes, const QString& source, TPacket& packet) const
{
    // Nested packets are read from inside their parent's: bound the depth.
    thread_local int depth = 0;
    // Counts through an object so that the depth also falls when an error leaves the method.
    struct TDepth
    {
        TDepth() { ++depth; }
        ~TDepth() { --depth; }
    } level;
    if (depth > 33)
        PacketError(source, QStringLiteral("the binary packet nests too deeply"));
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    char magic[4];
    qint32 version = 0, count = 0;
    // Tests the condition and the state of the stream, so a packet cut short is caught too. That
    // is why it is called with `true` after the blobs are read.
    auto check = [&](bool condition, const QString& what) {
        if (!condition || stream.status() != QDataStream::Ok)
            PacketError(source, QStringLiteral("the binary packet is damaged (%1)").arg(what));
    };
    check(stream.readRawData(magic, 4) == 4, QStringLiteral("header"));
    stream >> version;
    check(version == 1 || version == 2, QStringLiteral("format %1").arg(version));
    packet.defs = std::make_unique<TFieldDefs>(nullptr);
    std::function<void(TFieldDefs&, int)> readDefs = [&](TFieldDefs& defs, int depth) {
        qint32 n = 0;
        stream >> n;
        // Bounds a damaged count before the loop starts, and ends definitions that are nested too
        // far.
        check(n > 0 && n < 100000 && depth < 32, QStringLiteral("field count"));
        for (int i = 0; i < n; ++i) {
            QString name;
            qint32 type, size, precision;
            quint64 attributes;
            stream >> name >> type >> size >> precision >> attributes;
            QString ft, st;
            // The number is tested against the enum before it is cast, and PacketFieldType then
            // refuses types that have no packet form.
            check(type >= 0 && type < int(EnumCount<TFieldType>()) && PacketFieldType(TFieldType(type), ft, st),
                  QStringLiteral("type of field %1").arg(i + 1));
            check(!name.isEmpty() && defs.IndexOf(name) < 0 && size >= 0 && size <= 65535,
                  QStringLiteral("field %1").arg(i + 1));
            defs.Add(name, TFieldType(type), size, false);
            TFieldDef* def = defs.Items(i);
            def->SetPrecision(precision);
            def->SetAttributes(TFieldAttributes::FromBits(attributes));
            // The nested definitions follow directly behind the field they belong to, as writeDefs
            // puts them.
            if (def->DataType() == TFieldType::ftDataSet)
                readDefs(def->ChildDefs(), depth + 1);
        }
    };
    readDefs(*packet.defs, 0);
    count = packet.defs->Count();
    // Must follow the rule of the stored layout, a flag byte and the value's size per field. For a
    // 4-byte integer and a blob that is 5 + 1 = 6.
    int recordSize = 0;
    for (int i = 0; i < count; ++i)
        recordSize += 1 + FieldTypeDataSize(packet.defs->Items(i)->DataType(), packet.defs->Items(i)->Size());
    qint32 rows = 0;
    stream >> rows;
    // A row takes at least one byte, so a count above the length of the packet cannot be right.
    check(rows >= 0 && rows <= bytes.size(), QStringLiteral("row count"));
    for (int i = 0; i < rows; ++i) {
        auto record = std::make_unique<TRecord>();
        record->Id = i + 1;
        qint32 status;
        bool deleted;
        stream >> status >> deleted >> record->Data;
        // The exact length of the image is what lets later code reach its slots by offset without
        // further tests.
        check(status >= 0 && status <= 3 && record->Data.size() == recordSize, QStringLiteral("row %1").arg(i + 1));
        record->Status = TUpdateStatus(status);
        record->Deleted = deleted;
        record->Blobs.resize(std::size_t(count));
        for (QByteArray& b : record->Blobs)
            stream >> b;
        check(true, QStringLiteral("row %1").arg(i + 1));
        packet.records.push_back(std::move(record));
    }
    qint32 changes = 0;
    stream >> changes;
    check(changes >= 0 && changes <= bytes.size(), QStringLiteral("change count"));
    for (int i = 0; i < changes; ++i) {
        qint32 kind, row, status, blobCount;
        TLogEntry entry{TLogEntry::Kind::Insert, 0, {}, {}, TUpdateStatus::usUnmodified};
        stream >> kind >> row >> status >> entry.data >> blobCount;
        // Row numbers become record ids, so they must lie within the rows just read. Blobs come
        // either for all definitions or not at all.
        check(kind >= 0 && kind <= 2 && row >= 1 && row <= rows && status >= 0 && status <= 3
                  && (blobCount == 0 || blobCount == count),
              QStringLiteral("change %1").arg(i + 1));
        entry.kind = TLogEntry::Kind(kind);
        entry.recordId = row;
        entry.status = TUpdateStatus(status);
        // A modification needs the complete earlier row, image and blobs, because undoing it puts
        // them back; for the other kinds a complete row is refused.
        check((entry.kind == TLogEntry::Kind::Modify) == (entry.data.size() == recordSize && blobCount == count),
              QStringLiteral("change %1").arg(i + 1));
        entry.blobs.resize(std::size_t(blobCount));
        for (QByteArray& b : entry.blobs)
            stream >> b;
        check(true, QStringLiteral("change %1").arg(i + 1));
        packet.log.push_back(std::move(entry));
    }
    if (version >= 2) {
        qint32 indexCount = 0;
        stream >> indexCount;
        check(indexCount >= 0 && indexCount <= bytes.size(), QStringLiteral("index count"));
        for (int i = 0; i < indexCount; ++i) {
            TPacketIndex index;
            quint64 options = 0;
            stream >> index.name >> index.fields >> options >> index.descFields >> index.caseInsFields >> index.expression;
            // Bits beyond the known options are refused, as they would belong to options this enum
            // does not have.
            check(options < (quint64(1) << EnumCount<TIndexOption>()), QStringLiteral("index %1").arg(i + 1));
            index.options = TIndexOptions::FromBits(options);
            packet.indexes.push_back(index);
        }
    }
    // Everything must have been read; left-over bytes mean that the packet is not what its counts
    // say.
    check(stream.atEnd(), QStringLiteral("trailing bytes"));
    CheckPacketIndexes(packet, source);
    // The values of data-set fields are packets of the field's nested fields.
    for (int i = 0; i < count; ++i) {
        const TFieldDef* def = packet.defs->Items(i);
        if (def->DataType() != TFieldType::ftDataSet)
            continue;
        auto checkNested = [&](const QByteArray& data, const std::vector<QByteArray>& blobs, int row) {
            // Insert and delete entries carry no complete row, so there is no nested value to look
            // at.
            if (data.isEmpty() || blobs.empty())
                return;
            const bool present = data[0 + NestedSlotOffset(*packet.defs, i)] != 0;
            const QByteArray& value = blobs[std::size_t(i)];
            // The flag in the row image and the blob must agree: a field that is not null has a
            // packet, a null field has none.
            check(present == !value.isEmpty(), QStringLiteral("row %1").arg(row));
            if (!present)
                return;
            TPacket nested;
            ReadBinaryPacket(value, QStringLiteral("%1, field '%2' of row %3").arg(source, def->Name(), QString::number(row)), nested);
            // Changes to nested rows are logged in the parent's record, so a nested packet must be
            // without log, indexes, deleted rows and changed states.
            bool plain = nested.log.empty() && nested.indexes.empty();
            for (const auto& r : nested.records)
                plain = plain && !r->Deleted && r->Status == TUpdateStatus::usUnmodified;
            // WriteXmlRow writes nested rows with the definitions in their own packet, so these
            // have to be the ones the parent declares.
            check(plain && SameDefinitions(*nested.defs, const_cast<TFieldDef*>(def)->ChildDefs()),
                  QStringLiteral("row %1").arg(row));
        };
        for (int r = 0; r < int(packet.records.size()); ++r)
            checkNested(packet.records[std::size_t(r)]->Data, packet.records[std::size_t(r)]->Blobs, r + 1);
        for (int c = 0; c < int(packet.log.size()); ++c)
            checkNested(packet.log[std::size_t(c)].data, packet.log[std::size_t(c)].blobs, c + 1);
    }
}

// ---------------------------------------------------------------------------
// Saving on close

void TClientDataSet::CloseCursor()
{
    // Saves when there is data and it has changed, or when the file is missing. This has to happen
    // before the inherited close at the end, since the data store does not outlast the closing.
    if (!FFileName.isEmpty() && FHasData && (FUnsaved || !QFileInfo::exists(FFileName))) {
        if (!FDestroying) {
            // A failure is thrown on and the inherited close is not reached, so the caller can
            // deal with it while the records are still there.
            SaveToFile(FFileName);
        } else {
            // During destruction an exception must not get out of the destructor, so the failure
            // goes to the recovery path instead.
            try {
                SaveToFile(FFileName);
            } catch (const Exception& e) {
                SaveForRecovery(e);
            }
        }
    }
    TDataSet::CloseCursor();
}

void TClientDataSet::SaveForRecovery(const Exception& failure)
{
    // The packet in the form of the target, so that renaming the recovery
    // file restores it; the binary form when that form cannot hold the data.
    const bool xml = SameText(ExtractFileExt(FFileName), QStringLiteral(".xml"));
    QByteArray packet;
    QStringList reasons;
    for (TDataPacketFormat format : {xml ? TDataPacketFormat::dfXMLUTF8 : TDataPacketFormat::dfBinary,
                                     TDataPacketFormat::dfBinary}) {
        // The XML form can refuse data, such as a control character in a text, that the binary
        // form holds as it is; the second attempt then still rescues the records.
        try {
            packet = SaveToBytes(format);
            break;
        } catch (const Exception& e) {
            reasons << e.Message();
        }
    }
    QString recovery;
    if (!packet.isEmpty()) {
        // Beside the file, else in the temporary folder when the file's
        // folder cannot take it (gone, read-only, full).
        const QString name = ExtractFileName(FFileName) + QStringLiteral(".unsaved");
        // The first candidate that can be written wins; a failure is kept in `reasons` for the
        // message and the next one is tried.
        for (const QString& candidate : {FFileName + QStringLiteral(".unsaved"), GetTempDir() + name}) {
            try {
                recovery = SaveBytesToNewFile(candidate, packet);
                break;
            } catch (const Exception& e) {
                reasons << e.Message();
            }
        }
    }
    QString message = QStringLiteral("The changes to \"%1\" could not be saved: %2").arg(FFileName, failure.Message());
    if (!recovery.isEmpty()) {
        // The data now exists in the recovery file, so it no longer counts as unsaved. In the
        // other branch the mark stays and the message lists the reasons.
        FUnsaved = false;
        message += QStringLiteral("\nThey were written to \"%1\".").arg(recovery);
    } else {
        message += QStringLiteral("\nNo recovery file could be written either: %1\nThe changes are lost.")
                       .arg(reasons.join(QStringLiteral("; ")));
    }
    // Reported, not thrown, because this runs while the data set is being destroyed.
    ReportUnhandledError(EDatabaseError(message));
}
