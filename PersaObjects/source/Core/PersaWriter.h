#pragma once

// Writer of the binary object stream: tagged values (one value-type byte,
// then the payload, numbers little-endian) and the objects built from them.

#include "Currency.h"
#include "DateTime.h"
#include "Set.h"
#include "Streams.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TPersistent;

// Value-type codes of the tagged-value encoding; the numbers are the format.
enum class TValueType : quint8 {
    vaNull,
    vaList,
    vaInt8,
    vaInt16,
    vaInt32,
    vaExtended,
    vaString,
    vaIdent,
    vaFalse,
    vaTrue,
    vaBinary,
    vaSet,
    vaLString,
    vaNil,
    vaCollection,
    vaSingle,
    vaCurrency,
    vaDate,
    vaWString,
    vaInt64,
    vaUTF8String,
    vaDouble
};
TAVORIN_ENUM_NAMES(TValueType, "vaNull", "vaList", "vaInt8", "vaInt16", "vaInt32", "vaExtended",
                   "vaString", "vaIdent", "vaFalse", "vaTrue", "vaBinary", "vaSet", "vaLString",
                   "vaNil", "vaCollection", "vaSingle", "vaCurrency", "vaDate", "vaWString",
                   "vaInt64", "vaUTF8String", "vaDouble");

// The 10-byte extended-precision form of a double (exact) and back (rounded
// to nearest, ties to even; too large gives an infinity).
void DoubleToExtended(double value, quint8 (&bytes)[10]);
double ExtendedToDouble(const quint8 (&bytes)[10]);

class TPersaWriter : public TAbstractWriter
{
public:
    TPersaWriter(TStream& stream, int bufSize = 4096);
    ~TPersaWriter();

    // One value-type byte.
    void WriteValue(TValueType value);
    // The end marker of a list, a collection or an object (a 0 byte).
    void WriteListEnd();

    // vaInt8, vaInt16 or vaInt32, the smallest that holds the value; a 64-bit
    // value outside the 32-bit range is written as vaInt64.
    void WriteInteger(int32_t value);
    void WriteInteger(int64_t value);
    void WriteFloat(double value);
    void WriteCurrency(Currency value);
    void WriteDate(TDateTime value);
    void WriteBoolean(bool value);
    // vaUTF8String, vaString, vaLString or vaWString by the shortest form.
    void WriteString(const QString& value);
    // vaFalse, vaTrue, vaNull, vaNil for those words (any case), else vaIdent.
    void WriteIdent(const QString& ident);
    // A name string: one length byte and at most 255 bytes of UTF-8;
    // EPersaStreamError for a longer name.
    void WriteStr(const QString& value);
    // vaBinary with the bytes that `fill` writes into a memory stream.
    void WriteBinary(const std::function<void(TMemoryStream&)>& fill);
    void WriteBinary(const QByteArray& bytes);
    // vaSet with the member names, ended by an empty name.
    void WriteSet(const QStringList& names);

    // An object of any framework kind: its class name, its body, the end
    // marker; then the stream's object-processed notification.
    void WriteObject(TPersistent* object);
    // The published properties that are to be stored, then the end marker.
    void WriteProperties(TPersistent& object);
    // The published properties without the end marker.
    void WritePropertyEntries(TPersistent& object);
};
