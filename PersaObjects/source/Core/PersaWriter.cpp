/*
 * Writes persistent objects to a stream as values made of a type byte and a little-endian payload.
 * WriteObject puts the class name first, lets the object write its own content through this
 * writer, and closes with a list end. WritePropertyEntries goes through the class's properties,
 * drops those that need no storing, and writes each remaining name followed by its value through
 * the method for its kind. Names go through WriteStr, which has a length byte but no type byte, so
 * a reader must know where a name is due.
 */
#include "PersaWriter.h"

#include "Format.h"
#include "PersaStreamable.h"
#include "Persistent.h"
#include "Reflection.h"
#include "Strings.h"

#include <bit>
#include <cstring>

namespace {

// Offsets added to the stored exponent: 1.0 has exponent 0, stored as 16383 in the ten-byte form
// and as 1023 in a double.
constexpr int ExtendedBias = 16383;
constexpr int DoubleBias = 1023;

// Shifting gives the same bytes on a host of either byte order: 0x1234 becomes 34 12. The unsigned
// copy keeps a negative value from filling with sign bits.
template <class T>
void putLittleEndian(quint8* out, T value)
{
    using U = std::make_unsigned_t<T>;
    U bits = U(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        out[i] = quint8(bits & 0xFF);
        bits = U(bits >> 8);
    }
}

// Writes the low `size` bytes, at most 8, so the caller must choose a size that holds the value.
// With size 1, -2 is written as FE.
void writeSigned(TPersaWriter& writer, int64_t value, int size)
{
    quint8 bytes[8];
    putLittleEndian(bytes, value);
    writer.Write(bytes, size);
}

// Lengths are stored as signed 32-bit numbers; the check must precede the cast, which would
// otherwise wrap.
void writeLength(TPersaWriter& writer, qsizetype length)
{
    if (length > INT32_MAX)
        throw EPersaStreamError(QStringLiteral("Valore troppo grande per lo stream: %1 byte").arg(length));
    writeSigned(writer, int32_t(length), 4);
}

} // namespace

// The ten-byte form stores its leading 1 in bit 63, where a double only implies it. The 52
// fraction bits therefore move up by 11 and nothing is lost. For 1.0 the mantissa is 2^63 and the
// exponent 1023 - 1023 + 16383 = 16383, giving seven 00 bytes, then 80 FF 3F.
void DoubleToExtended(double value, quint8 (&bytes)[10])
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const int exponent = int((bits >> 52) & 0x7FF);
    const uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);

    uint64_t mantissa = 0;
    int biased = 0;
    // Infinity and NaN use the highest exponent in both formats; the fraction keeps its place
    // below the leading bit, so a NaN keeps its payload.
    if (exponent == 0x7FF) {
        biased = 0x7FFF;
        mantissa = (uint64_t(1) << 63) | (fraction << 11);
    } else if (exponent == 0) {
        // A zero fraction here is the number zero: mantissa and exponent stay 0 and only the sign
        // is carried, so -0.0 survives.
        if (fraction != 0) {
            // A subnormal double is a normal extended: fraction × 2^-1074.
            const int top = 63 - std::countl_zero(fraction);
            // Moves the highest set bit to bit 63. For the smallest subnormal, fraction 1, top is
            // 0, the mantissa is 2^63 and the exponent -1074 + 16383 = 15309.
            mantissa = fraction << (63 - top);
            biased = top - 1074 + ExtendedBias;
        }
    } else {
        mantissa = (uint64_t(1) << 63) | (fraction << 11);
        biased = exponent - DoubleBias + ExtendedBias;
    }
    putLittleEndian(bytes, mantissa);
    const quint16 signExponent = quint16((negative ? 0x8000 : 0) | biased);
    putLittleEndian(bytes + 8, signExponent);
}

// Narrows to the nearest double, with ties going to the even neighbour. Values too large become
// infinity and values too small become zero, both keeping their sign.
double ExtendedToDouble(const quint8 (&bytes)[10])
{
    uint64_t mantissa = 0;
    for (int i = 7; i >= 0; --i)
        mantissa = (mantissa << 8) | bytes[i];
    const int signExponent = bytes[8] | (bytes[9] << 8);
    // Moves the sign from bit 15 to bit 63, its place in a double.
    const uint64_t sign = uint64_t(signExponent & 0x8000) << 48;
    const int biased = signExponent & 0x7FFF;

    if (biased == 0x7FFF) {
        // The shift drops the explicit leading bit; if nothing else is set the value is infinity,
        // otherwise it is a NaN.
        if ((mantissa << 1) == 0)
            return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
        // A NaN keeps the top of its payload and stays quiet.
        const uint64_t payload = ((mantissa << 1) >> 12) | (uint64_t(1) << 51);
        return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52) | payload);
    }
    // Has to be handled before normalising: an empty mantissa has 64 leading zeros, and shifting a
    // 64-bit value by 64 is undefined.
    if (mantissa == 0)
        return std::bit_cast<double>(sign);

    // value = mantissa × 2^e; normalise so that bit 63 is set (this also
    // covers the denormal and unnormal extended forms).
    int e = (biased == 0 ? 1 : biased) - ExtendedBias - 63;
    const int shift = std::countl_zero(mantissa);
    mantissa <<= shift;
    // Shifting the mantissa left multiplies it by 2^shift, so the exponent drops by the same
    // amount and the value stays the same.
    e -= shift;
    int unbiased = e + 63;

    // Divides by 2^by, rounding half to even. For by = 11 the half is 0x400: a rest of exactly
    // that rounds an odd result up and leaves an even one. `by` must be at least 1; 64 is treated
    // apart because such a shift is undefined, and from 65 on the value is below half a unit.
    auto roundShift = [](uint64_t m, int by) -> uint64_t {
        if (by >= 65)
            return 0;
        const uint64_t kept = by == 64 ? 0 : m >> by;
        const uint64_t rest = by == 64 ? m : m & ((uint64_t(1) << by) - 1);
        const uint64_t half = uint64_t(1) << (by - 1);
        if (rest > half || (rest == half && (kept & 1)))
            return kept + 1;
        return kept;
    };

    if (unbiased >= 1 - DoubleBias) {
        uint64_t kept = roundShift(mantissa, 11);
        // Rounding a mantissa of all ones carries to 2^53, one bit too wide, so it is halved and
        // the exponent raised.
        if (kept == (uint64_t(1) << 53)) {
            kept >>= 1;
            ++unbiased;
        }
        // Tested after rounding because the carry can lift the exponent from 1023 to 1024, beyond
        // the range of a double.
        if (unbiased > DoubleBias)
            return std::bit_cast<double>(sign | (uint64_t(0x7FF) << 52));
        return std::bit_cast<double>(sign | (uint64_t(unbiased + DoubleBias) << 52)
                                     | (kept & ((uint64_t(1) << 52) - 1)));
    }
    // Subnormal double: units of 2^-1074; a carry into bit 52 makes the
    // smallest normal, which the layout gives by itself.
    const uint64_t kept = roundShift(mantissa, -1074 - e);
    // With mantissa 2^63 and exponent 15309, e is -1137 and the shift 63, which leaves 1: the
    // smallest subnormal that DoubleToExtended started from.
    return std::bit_cast<double>(sign | kept);
}

TPersaWriter::TPersaWriter(TStream& stream, int bufSize) : TAbstractWriter(stream, bufSize) {}

TPersaWriter::~TPersaWriter() = default;

void TPersaWriter::WriteValue(TValueType value)
{
    WriteByte(quint8(value));
}

void TPersaWriter::WriteListEnd()
{
    WriteValue(TValueType::vaNull);
}

// Takes the smallest of three sizes that holds the value, with signed limits: 127 takes one byte,
// 200 takes two, written as C8 00.
void TPersaWriter::WriteInteger(int32_t value)
{
    if (value >= -128 && value <= 127) {
        WriteValue(TValueType::vaInt8);
        writeSigned(*this, value, 1);
    } else if (value >= -32768 && value <= 32767) {
        WriteValue(TValueType::vaInt16);
        writeSigned(*this, value, 2);
    } else {
        WriteValue(TValueType::vaInt32);
        writeSigned(*this, value, 4);
    }
}

// Values that fit 32 bits go to the other overload, so the bytes depend on the value and not on
// the type the caller used.
void TPersaWriter::WriteInteger(int64_t value)
{
    if (value >= INT32_MIN && value <= INT32_MAX) {
        WriteInteger(int32_t(value));
        return;
    }
    WriteValue(TValueType::vaInt64);
    writeSigned(*this, value, 8);
}

void TPersaWriter::WriteFloat(double value)
{
    quint8 bytes[10];
    DoubleToExtended(value, bytes);
    WriteValue(TValueType::vaExtended);
    Write(bytes, 10);
}

void TPersaWriter::WriteCurrency(Currency value)
{
    WriteValue(TValueType::vaCurrency);
    writeSigned(*this, value.Raw(), 8);
}

// Stores the bit pattern of the double itself, 8 bytes, without the widening that WriteFloat does.
void TPersaWriter::WriteDate(TDateTime value)
{
    WriteValue(TValueType::vaDate);
    writeSigned(*this, std::bit_cast<int64_t>(double(value)), 8);
}

void TPersaWriter::WriteBoolean(bool value)
{
    WriteValue(value ? TValueType::vaTrue : TValueType::vaFalse);
}

namespace {

// UTF-8 cannot carry a surrogate without its partner: such a text would be
// written with a replacement character in its place.
bool HasLoneSurrogate(const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c.isHighSurrogate() && i + 1 < value.size() && value.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

void TPersaWriter::WriteString(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // UTF-8 is used only when it is shorter than UTF-16. "né" takes 3 bytes against 4 and
    // qualifies; "é" takes 2 against 2 and does not. An empty text also fails the test and is
    // written as vaWString with length 0.
    if (utf8.size() < 2 * value.size() && !HasLoneSurrogate(value)) {
        // All bytes below 0x80 means plain ASCII, which gets one of the two narrow string types;
        // the cast is needed where char is signed.
        bool sevenBit = true;
        for (char c : utf8)
            if (quint8(c) >= 0x80) {
                sevenBit = false;
                break;
            }
        if (!sevenBit) {
            WriteValue(TValueType::vaUTF8String);
            writeLength(*this, utf8.size());
        } else if (utf8.size() <= 255) {
            WriteValue(TValueType::vaString);
            WriteByte(quint8(utf8.size()));
        } else {
            WriteValue(TValueType::vaLString);
            writeLength(*this, utf8.size());
        }
        Write(utf8);
        return;
    }
    WriteValue(TValueType::vaWString);
    // Counts UTF-16 units here, while the UTF-8 and narrow forms count bytes.
    writeLength(*this, value.size());
    QByteArray units(value.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t u = value.at(i).unicode();
        units[2 * i] = char(u & 0xFF);
        units[2 * i + 1] = char(u >> 8);
    }
    Write(units);
}

// The four special words, in any letter case, become a single type byte without text; other
// identifiers are stored as vaIdent with their name.
void TPersaWriter::WriteIdent(const QString& ident)
{
    if (SameText(ident, QStringLiteral("False")))
        WriteValue(TValueType::vaFalse);
    else if (SameText(ident, QStringLiteral("True")))
        WriteValue(TValueType::vaTrue);
    else if (SameText(ident, QStringLiteral("Null")))
        WriteValue(TValueType::vaNull);
    else if (SameText(ident, QStringLiteral("nil")))
        WriteValue(TValueType::vaNil);
    else {
        WriteValue(TValueType::vaIdent);
        WriteStr(ident);
    }
}

void TPersaWriter::WriteStr(const QString& value)
{
    const QByteArray utf8 = value.toUtf8();
    // Cutting the bytes would leave a broken character and a name that reads
    // back as another one: refuse instead.
    if (utf8.size() > 255)
        throw EPersaStreamError(QStringLiteral("Nome troppo lungo per lo stream (%1 byte): %2")
                                    .arg(utf8.size())
                                    .arg(value.left(40)));
    WriteByte(quint8(utf8.size()));
    Write(utf8);
}

// The data is gathered in memory first because its length has to precede it. An empty `fill`
// writes a block of length 0.
void TPersaWriter::WriteBinary(const std::function<void(TMemoryStream&)>& fill)
{
    TMemoryStream data;
    if (fill)
        fill(data);
    WriteBinary(data.Data());
}

void TPersaWriter::WriteBinary(const QByteArray& bytes)
{
    WriteValue(TValueType::vaBinary);
    writeLength(*this, bytes.size());
    Write(bytes);
}

// An empty name marks the end of the set, so `names` must not contain one: a reader would stop
// there.
void TPersaWriter::WriteSet(const QStringList& names)
{
    WriteValue(TValueType::vaSet);
    for (const QString& name : names)
        WriteStr(name);
    WriteStr(QString());
}

// Writes no list end, so a caller can add entries of its own before closing the list;
// WriteProperties closes it at once.
void TPersaWriter::WritePropertyEntries(TPersistent& object)
{
    for (const TPropInfo* prop : object.ClassType().Properties()) {
        if (!prop->IsWritable() || !IsStoredProp(object, *prop))
            continue;
        switch (prop->Kind()) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
        case TTypeKind::tkEnumeration:
        case TTypeKind::tkSet:
        case TTypeKind::tkInt64:
            // An ordinal without a declared default is always written.
            if (prop->HasDefault() && IsDefaultPropValue(object, *prop))
                continue;
            break;
        // HasDefault is not asked for these kinds: the value is compared with the default whether
        // or not one was declared.
        case TTypeKind::tkFloat:
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
        case TTypeKind::tkUString:
            if (IsDefaultPropValue(object, *prop))
                continue;
            break;
        default:
            // Object, method and other kinds are not part of the stream.
            continue;
        }
        // Written only after all the tests that skip a property, so no name is left in the stream
        // without a value.
        WriteStr(prop->Name());
        switch (prop->Kind()) {
        case TTypeKind::tkEnumeration:
            // A Boolean property is an enumeration too, and is told apart by its type name to be
            // written as vaTrue or vaFalse.
            if (prop->PropType().Name() == QLatin1String("Boolean"))
                WriteBoolean(GetOrdProp(object, *prop) != 0);
            else
                WriteIdent(GetEnumProp(object, *prop));
            break;
        case TTypeKind::tkSet:
            // The names come as one comma-separated text. Skipping empty parts makes an empty set
            // an empty list, so just the end mark is written.
            WriteSet(GetSetProp(object, *prop, false).split(QLatin1Char(','), Qt::SkipEmptyParts));
            break;
        case TTypeKind::tkInt64:
            WriteInteger(GetInt64Prop(object, *prop));
            break;
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
            WriteInteger(int32_t(GetOrdProp(object, *prop)));
            break;
        case TTypeKind::tkFloat: {
            const QString typeName = prop->PropType().Name();
            // Currency, dates and plain numbers share this kind. Currency is recognised by its
            // float type, the date types only by name, so a date type with another name is written
            // as a plain float.
            if (prop->PropType().FloatType() == TFloatType::ftCurr)
                WriteCurrency(GetCurrProp(object, *prop));
            else if (typeName == QLatin1String("TDateTime") || typeName == QLatin1String("TDate")
                     || typeName == QLatin1String("TTime"))
                WriteDate(GetFloatProp(object, *prop));
            else
                WriteFloat(GetFloatProp(object, *prop));
            break;
        }
        // Only the string kinds get here, as the first switch has already skipped the others.
        default:
            WriteString(GetStrProp(object, *prop));
            break;
        }
    }
}

void TPersaWriter::WriteProperties(TPersistent& object)
{
    WritePropertyEntries(object);
    WriteListEnd();
}

// Null and classes outside the three supported families raise an error before anything is written.
// Each branch writes the class name before the content, so that a reader can tell which class to
// create.
void TPersaWriter::WriteObject(TPersistent* object)
{
    if (!object)
        throw EPersaStreamError(QStringLiteral("La classe %1 non è serializzabile: ").arg(QStringLiteral("nil")));
    if (auto* streamable = dynamic_cast<TPersaStreamable*>(object)) {
        WriteStr(object->ClassName());
        streamable->WriteObject(*this);
    } else if (auto* collection = dynamic_cast<TPersaCollection*>(object)) {
        WriteStr(object->ClassName());
        collection->WriteObject(*this);
    } else if (auto* item = dynamic_cast<TPersaCollectionItem*>(object)) {
        WriteStr(object->ClassName());
        item->WriteObject(*this);
    } else {
        throw EPersaStreamError(QStringLiteral("La classe %1 non è serializzabile: ").arg(object->ClassName()));
    }
    WriteListEnd();
    // Reported only once the list end is written, and only when the target is a TPersaStream;
    // other streams receive the same bytes without the call.
    if (auto* stream = dynamic_cast<TPersaStream*>(&Stream()))
        stream->ObjectProcessed(object);
}
