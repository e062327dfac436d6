#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

// A globally unique identifier laid out as the original's: three integer
// fields (stored little-endian) and eight bytes.
struct TGUID
{
    quint32 D1 = 0;
    quint16 D2 = 0;
    quint16 D3 = 0;
    std::array<quint8, 8> D4{};

    bool operator==(const TGUID& other) const = default;
    bool IsEmpty() const { return *this == TGUID(); }

    // The 16 bytes in memory order: D1, D2 and D3 little-endian, then D4.
    QByteArray ToBytes() const;
    // The GUID of 16 bytes in memory order; EConvertError for another length.
    static TGUID FromBytes(const QByteArray& bytes);
};

// A new random GUID (version 4).
TGUID CreateGUID();

// The registry text: "{" 8-4-4-4-12 upper-case hexadecimal digits "}", the
// first three groups being D1, D2 and D3 as numbers.
QString GUIDToString(const TGUID& guid);
// Reads the registry text back; anything else raises EConvertError
// "'%s' is not a valid GUID value".
TGUID StringToGUID(const QString& text);

// The 16 bytes in memory order as 32 upper-case hexadecimal digits, without
// braces or dashes (so the first three fields appear byte-swapped compared
// with the registry text).
QString GUIDToMemoryHex(const TGUID& guid);
// Reads the 32 digits of GUIDToMemoryHex back (case ignored); EConvertError
// for anything else.
TGUID MemoryHexToGUID(const QString& text);
