/*
 * Converts a TGUID between its fields, its 16 bytes in memory order and two text forms. The
 * registry text shows D1, D2 and D3 as numbers, while the 32-digit text goes through ToBytes and
 * FromBytes and so shows those fields low byte first. Both text parsers check the length before
 * they call readHex, which tests digits but not bounds, and refused input ends in
 * raiseInvalidGuid.
 */
#include "Guid.h"

#include "Exceptions.h"

#include <QUuid>

namespace {

[[noreturn]] void raiseInvalidGuid(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(text));
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Reads `digits` hexadecimal digits of `text` from `pos`; false on a non-digit.
bool readHex(const QString& text, int pos, int digits, quint64& value)
{
    value = 0;
    for (int i = 0; i < digits; ++i) {
        const int v = hexValue(text.at(pos + i));
        if (v < 0)
            return false;
        // Four bits per digit, most significant first: "1F" gives 1, then 1 * 16 + 15 = 31.
        value = (value << 4) | quint64(v);
    }
    return true;
}

QString hex(quint64 value, int digits)
{
    // Pads with zeros on the left, so 5 in four digits is "0005"; the field lengths in the text
    // depend on it.
    return QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper();
}

} // namespace

QByteArray TGUID::ToBytes() const
{
    QByteArray bytes(16, '\0');
    // Shifting makes the order independent of the host: D1 = 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((D1 >> (8 * i)) & 0xFF);
    for (int i = 0; i < 2; ++i) {
        bytes[4 + i] = char((D2 >> (8 * i)) & 0xFF);
        bytes[6 + i] = char((D3 >> (8 * i)) & 0xFF);
    }
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = char(D4[size_t(i)]);
    return bytes;
}

TGUID TGUID::FromBytes(const QByteArray& bytes)
{
    if (bytes.size() != 16)
        raiseInvalidGuid(QString::fromLatin1(bytes.toHex().toUpper()));
    // The step through quint8 keeps a byte of 0x80 or more from being sign-extended where char is
    // signed.
    const auto b = [&bytes](int i) { return quint32(quint8(bytes[i])); };
    TGUID g;
    g.D1 = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    g.D2 = quint16(b(4) | (b(5) << 8));
    g.D3 = quint16(b(6) | (b(7) << 8));
    for (int i = 0; i < 8; ++i)
        g.D4[size_t(i)] = quint8(b(8 + i));
    return g;
}

TGUID CreateGUID()
{
    const QUuid uuid = QUuid::createUuid();
    TGUID g;
    g.D1 = uuid.data1;
    g.D2 = uuid.data2;
    g.D3 = uuid.data3;
    for (int i = 0; i < 8; ++i)
        g.D4[size_t(i)] = uuid.data4[i];
    return g;
}

QString GUIDToString(const TGUID& g)
{
    QString s = u'{' + hex(g.D1, 8) + u'-' + hex(g.D2, 4) + u'-' + hex(g.D3, 4) + u'-';
    for (int i = 0; i < 8; ++i) {
        if (i == 2)
            s += u'-';
        s += hex(g.D4[size_t(i)], 2);
    }
    return s + u'}';
}

// The 38 characters are 32 digits, four dashes and two braces. The length is tested first, so the
// at() calls after it stay in range.
TGUID StringToGUID(const QString& text)
{
    // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
    if (text.size() != 38 || text.at(0) != u'{' || text.at(37) != u'}' || text.at(9) != u'-'
        || text.at(14) != u'-' || text.at(19) != u'-' || text.at(24) != u'-')
        raiseInvalidGuid(text);
    TGUID g;
    quint64 v = 0;
    if (!readHex(text, 1, 8, v))
        raiseInvalidGuid(text);
    g.D1 = quint32(v);
    if (!readHex(text, 10, 4, v))
        raiseInvalidGuid(text);
    g.D2 = quint16(v);
    if (!readHex(text, 15, 4, v))
        raiseInvalidGuid(text);
    g.D3 = quint16(v);
    // Where the two digits of each D4 byte start; the step from 22 to 25 passes the dash at 24.
    static const int bytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, bytePos[i], 2, v))
            raiseInvalidGuid(text);
        g.D4[size_t(i)] = quint8(v);
    }
    return g;
}

QString GUIDToMemoryHex(const TGUID& guid)
{
    return QString::fromLatin1(guid.ToBytes().toHex().toUpper());
}

TGUID MemoryHexToGUID(const QString& text)
{
    if (text.size() != 32)
        raiseInvalidGuid(text);
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 16; ++i) {
        quint64 v = 0;
        if (!readHex(text, 2 * i, 2, v))
            raiseInvalidGuid(text);
        bytes[i] = char(v);
    }
    return TGUID::FromBytes(bytes);
}
