#pragma once

// Reader of the binary object stream (see PersaWriter.h for the encoding).
// Every failure names the offset in the stream where it happened; a length
// that reaches past the end of the stream fails before anything is read.

#include "PersaWriter.h"

#include "Currency.h"
#include "DateTime.h"
#include "Streams.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class TObject;
class TPersistent;

// The value reads are virtual: the object XML text is read through the same
// calls (see PersaReadObjectFromText), without a binary stream between.
class TPersaReader : public TAbstractReader
{
public:
    TPersaReader(TStream& stream, int bufSize = 4096);
    virtual ~TPersaReader();

    // Where the next value starts (an offset in the binary stream); a place
    // to come back to with SetPosition.
    virtual int64_t Position() { return TAbstractReader::Position(); }
    virtual void SetPosition(int64_t position) { TAbstractReader::SetPosition(position); }
    // The next `count` bytes of the binary stream; EReadError past its end.
    virtual void Read(void* buffer, int64_t count) { TAbstractReader::Read(buffer, count); }

    // The next value-type byte, consumed / only looked at.
    virtual TValueType ReadValue();
    virtual TValueType NextValue();
    // True when the next byte is the end marker (a 0 byte).
    virtual bool EndOfList();
    // Consumes the end marker; EReadError when something else follows.
    virtual void ReadListEnd();
    // Consumes one value-type byte, which must be `value`.
    virtual void CheckValue(TValueType value);

    // vaInt8, vaInt16, vaInt32.
    virtual int32_t ReadInteger();
    // The 32-bit kinds and vaInt64.
    virtual int64_t ReadInt64();
    // vaExtended, vaDouble, vaSingle, or an integer.
    virtual double ReadFloat();
    // vaCurrency, or an integer amount.
    virtual Currency ReadCurrency();
    // vaDate, or an integer day number.
    virtual TDateTime ReadDate();
    virtual bool ReadBoolean();
    // vaString and vaLString (Windows-1252), vaWString, vaUTF8String.
    virtual QString ReadString();
    // vaIdent, or vaFalse, vaTrue, vaNil, vaNull as those words.
    virtual QString ReadIdent();
    // A name string: one length byte, UTF-8.
    virtual QString ReadStr();
    // vaBinary into a memory stream handed to `take` (positioned at 0);
    // anything else steps back, skips the value and raises
    // EPersaStreamError "Valore della proprietà non valido".
    void ReadBinary(const std::function<void(TMemoryStream&)>& take);
    virtual QByteArray ReadBinary();
    // vaSet: the member names.
    virtual QStringList ReadSet();
    // Skips one typed value of any kind, lists, collections and the objects
    // of part and reference entries included.
    virtual void SkipValue();

    // One object: its class name, then its body into `object` when given, or
    // into a new instance made with `arg`. Returns the object read.
    TPersistent* ReadObject(TPersistent* object, TObject* arg);
    // Property entries up to the end marker, each set on `object` by name.
    void ReadProperties(TPersistent& object);
    // One property entry.
    void ReadProperty(TPersistent& object);

    // Raises EReadError with `message` and the current offset.
    [[noreturn]] void RaiseReadError(const QString& message);
    // "Invalid property value" at the current offset.
    [[noreturn]] void RaiseInvalidValue();

private:
    void ReadChecked(void* buffer, int64_t count);
    QByteArray ReadPayload(int64_t count);
    int64_t ReadLength();
    quint8 ReadLengthByte();
    void SkipBytes(int64_t count);
    int64_t ReadSigned(int size);
    void SkipPayload(TValueType type);
};
