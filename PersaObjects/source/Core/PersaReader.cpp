/*
 * Decodes the binary form of persistent objects, in which a value is usually a type byte followed
 * by a payload that depends on the type. ReadObject resolves a class name, creates or checks the
 * object and lets it read its own content, while ReadProperties fills properties by name until an
 * end byte. The typed reads share one stream position and mostly step back before refusing a
 * value, so the reported offset points at its start. Lengths from the stream are compared with the
 * bytes left before memory is reserved or the position moves. SkipValue passes over a value
 * without building objects.
 */
#include "PersaReader.h"

#include "CodePage1252.h"
#include "PersaStreamable.h"
#include "Persistent.h"
#include "Reflection.h"

#include <bit>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const QString InvalidPropertyValue = QStringLiteral("Invalid property value");

} // namespace

TPersaReader::TPersaReader(TStream& stream, int bufSize) : TAbstractReader(stream, bufSize) {}

TPersaReader::~TPersaReader() = default;

// The offset in the message is the position at the time of the call, which is why callers move
// back to the offending byte first.
void TPersaReader::RaiseReadError(const QString& message)
{
    throw EReadError(QStringLiteral("%1 (offset %2)").arg(message).arg(Position()));
}

void TPersaReader::RaiseInvalidValue()
{
    RaiseReadError(InvalidPropertyValue);
}

// Tests the remaining size before reading, so a truncated stream raises the error with the
// position still at the start of the item. A count of zero or less reads nothing.
void TPersaReader::ReadChecked(void* buffer, int64_t count)
{
    if (count <= 0)
        return;
    if (count > Stream().Size() - Position())
        RaiseReadError(QStringLiteral("Stream read error"));
    TAbstractReader::Read(buffer, count);
}

QByteArray TPersaReader::ReadPayload(int64_t count)
{
    // The length comes from the stream: check it against what is left
    // before allocating anything.
    if (count < 0 || count > Stream().Size() - Position())
        RaiseReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    ReadChecked(bytes.data(), count);
    return bytes;
}

// Moves without reading. The range check keeps a bad length from placing the position beyond the
// end or moving it backwards.
void TPersaReader::SkipBytes(int64_t count)
{
    if (count < 0 || count > Stream().Size() - Position())
        RaiseReadError(QStringLiteral("Stream read error"));
    SetPosition(Position() + count);
}

// Takes 1 to 8 bytes, lowest byte first; the loop runs from the last byte down so that the first
// ends up lowest.
int64_t TPersaReader::ReadSigned(int size)
{
    quint8 bytes[8] = {};
    ReadChecked(bytes, size);
    uint64_t bits = 0;
    for (int i = size - 1; i >= 0; --i)
        bits = (bits << 8) | bytes[i];
    // Sign-extend from `size` bytes.
    const int unused = 64 - 8 * size;
    // The bytes FE FF give bits 0xFFFE and unused 48; shifting up and back down copies the sign
    // bit and yields -2. Eight bytes need no shift.
    return unused == 0 ? int64_t(bits) : int64_t(bits << unused) >> unused;
}

// Lengths are four signed bytes, so a negative one is possible in the data; it is refused here,
// and callers can rely on zero or more.
int64_t TPersaReader::ReadLength()
{
    const int64_t length = ReadSigned(4);
    if (length < 0) {
        SetPosition(Position() - 4);
        RaiseInvalidValue();
    }
    return length;
}

quint8 TPersaReader::ReadLengthByte()
{
    quint8 length = 0;
    ReadChecked(&length, 1);
    return length;
}

// Refuses codes above the last enumerator before the cast, so later switches see only values
// within the range of TValueType.
TValueType TPersaReader::ReadValue()
{
    quint8 code = 0;
    ReadChecked(&code, 1);
    if (code > quint8(TValueType::vaDouble)) {
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
    return TValueType(code);
}

// Peeks: the type byte is read and given back, so the caller can still choose the method that will
// consume it. An unknown code raises just as in ReadValue.
TValueType TPersaReader::NextValue()
{
    const TValueType value = ReadValue();
    SetPosition(Position() - 1);
    return value;
}

// Looks at the raw byte instead of calling NextValue, because within properties the next byte is a
// name length, which may exceed the highest type code. Zero means the end, and it stays unread for
// ReadListEnd or ReadValue to consume.
bool TPersaReader::EndOfList()
{
    quint8 code = 0;
    ReadChecked(&code, 1);
    SetPosition(Position() - 1);
    return code == 0;
}

void TPersaReader::ReadListEnd()
{
    CheckValue(TValueType::vaNull);
}

// On a mismatch the type byte is given back before raising, so the offset names the value itself.
void TPersaReader::CheckValue(TValueType value)
{
    if (ReadValue() != value) {
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
}

// Accepts the three narrow integer forms whatever the width of the target. A 64-bit value is
// refused rather than truncated.
int32_t TPersaReader::ReadInteger()
{
    switch (ReadValue()) {
    case TValueType::vaInt8:
        return int32_t(ReadSigned(1));
    case TValueType::vaInt16:
        return int32_t(ReadSigned(2));
    case TValueType::vaInt32:
        return int32_t(ReadSigned(4));
    default:
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
}

int64_t TPersaReader::ReadInt64()
{
    // Peeking leaves the type byte in place for ReadInteger, which reads its own; consuming it
    // here would make ReadInteger take payload as a type.
    if (NextValue() == TValueType::vaInt64) {
        ReadValue();
        return ReadSigned(8);
    }
    return ReadInteger();
}

// Accepts integers as well, through ReadInt64. Currency and date values are refused there, so a
// caller expecting them must test the type first.
double TPersaReader::ReadFloat()
{
    switch (NextValue()) {
    case TValueType::vaExtended: {
        ReadValue();
        quint8 bytes[10];
        ReadChecked(bytes, 10);
        // The ten-byte extended format holds more precision than a double, so the value may be
        // rounded.
        return ExtendedToDouble(bytes);
    }
    case TValueType::vaDouble:
        ReadValue();
        return std::bit_cast<double>(ReadSigned(8));
    case TValueType::vaSingle:
        ReadValue();
        // The cast to 32 bits drops the sign extension added by ReadSigned and leaves the float's
        // bit pattern unchanged.
        return double(std::bit_cast<float>(int32_t(ReadSigned(4))));
    default:
        return double(ReadInt64());
    }
}

Currency TPersaReader::ReadCurrency()
{
    if (NextValue() == TValueType::vaCurrency) {
        ReadValue();
        return Currency::FromRaw(ReadSigned(8));
    }
    const int64_t position = Position();
    const int64_t amount = ReadInt64();
    // Currency is held as an integer multiplied by Scale, so a whole amount must fit after that
    // multiplication. The limits are divided instead of the amount multiplied, since the product
    // itself could overflow.
    if (amount > INT64_MAX / Currency::Scale || amount < INT64_MIN / Currency::Scale) {
        SetPosition(position);
        RaiseInvalidValue();
    }
    return Currency::FromInt64(amount);
}

// A date is stored as the eight bytes of a double. Otherwise only integers are accepted: a plain
// floating-point value raises, which is why ReadProperty calls this just for vaDate.
TDateTime TPersaReader::ReadDate()
{
    if (NextValue() == TValueType::vaDate) {
        ReadValue();
        return std::bit_cast<double>(ReadSigned(8));
    }
    return double(ReadInt64());
}

bool TPersaReader::ReadBoolean()
{
    switch (ReadValue()) {
    case TValueType::vaFalse:
        return false;
    case TValueType::vaTrue:
        return true;
    default:
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
}

// Each string form has its own length: one byte for vaString, four for the others. It counts
// bytes, except in vaWString, where it counts 16-bit units.
QString TPersaReader::ReadString()
{
    switch (ReadValue()) {
    case TValueType::vaString: {
        quint8 length = 0;
        ReadChecked(&length, 1);
        return DecodeCp1252(ReadPayload(length));
    }
    case TValueType::vaLString:
        return DecodeCp1252(ReadPayload(ReadLength()));
    case TValueType::vaUTF8String:
        return QString::fromUtf8(ReadPayload(ReadLength()));
    case TValueType::vaWString: {
        const int64_t count = ReadLength();
        // With 9 bytes left, a count of 4 passes and 5 is refused, since each unit takes two
        // bytes.
        if (count > (Stream().Size() - Position()) / 2)
            RaiseReadError(QStringLiteral("Stream read error"));
        const QByteArray bytes = ReadPayload(2 * count);
        QString text(qsizetype(count), Qt::Uninitialized);
        // Units are stored low byte first, so 41 01 becomes 0x0141. Assembling them by hand makes
        // the result independent of the machine's byte order.
        for (int64_t i = 0; i < count; ++i)
            text[qsizetype(i)] = QChar(char16_t(quint8(bytes[qsizetype(2 * i)]) | (quint8(bytes[qsizetype(2 * i + 1)]) << 8)));
        return text;
    }
    default:
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
}

// The constants have type codes of their own and no text in the stream, so their names are
// supplied here. This lets an enumeration property receive them by name like other identifiers.
QString TPersaReader::ReadIdent()
{
    switch (ReadValue()) {
    case TValueType::vaIdent:
        return ReadStr();
    case TValueType::vaFalse:
        return QStringLiteral("False");
    case TValueType::vaTrue:
        return QStringLiteral("True");
    case TValueType::vaNil:
        return QStringLiteral("nil");
    case TValueType::vaNull:
        return QStringLiteral("Null");
    default:
        SetPosition(Position() - 1);
        RaiseInvalidValue();
    }
}

// Reads a name without a type byte, just a length byte and the text. An empty name is valid here
// and serves ReadSet as its end mark.
QString TPersaReader::ReadStr()
{
    quint8 length = 0;
    ReadChecked(&length, 1);
    const QByteArray bytes = ReadPayload(length);
    // Names are written as UTF-8. Bytes that are not would decode to
    // replacement characters: a name that no writer wrote and that the
    // writer could not write back within its 255 bytes.
    if (!IsValidUtf8(bytes))
        RaiseReadError(InvalidPropertyValue);
    return QString::fromUtf8(bytes);
}

// The stream handed to the callback is a local copy and dies when this method returns, so the
// callback must not keep a reference to it. Without a callback the value is still consumed.
void TPersaReader::ReadBinary(const std::function<void(TMemoryStream&)>& take)
{
    const QByteArray bytes = ReadBinary();
    TMemoryStream data;
    data.WriteBuffer(bytes);
    data.SetPosition(0);
    if (take)
        take(data);
}

QByteArray TPersaReader::ReadBinary()
{
    const int64_t position = Position();
    if (ReadValue() != TValueType::vaBinary) {
        SetPosition(position);
        // Steps over the whole wrong value before throwing, so a caller that catches the error
        // finds the position behind it. The message therefore uses the saved position.
        SkipValue();
        throw EPersaStreamError(QStringLiteral("Valore della proprietà non valido (offset %1)").arg(position));
    }
    return ReadPayload(ReadLength());
}

// A set is a run of names closed by an empty one: the lengths 3, 5, 0 give two names, and an empty
// set is just the zero byte.
QStringList TPersaReader::ReadSet()
{
    CheckValue(TValueType::vaSet);
    QStringList names;
    for (;;) {
        const QString name = ReadStr();
        if (name.isEmpty())
            return names;
        names << name;
    }
}

// Expects the type byte to be consumed already. The sizes must match what the typed reads consume,
// or everything after a skipped value would be read out of step.
void TPersaReader::SkipPayload(TValueType type)
{
    switch (type) {
    case TValueType::vaNull:
    case TValueType::vaFalse:
    case TValueType::vaTrue:
    case TValueType::vaNil:
        break;
    case TValueType::vaInt8:
        SkipBytes(1);
        break;
    case TValueType::vaInt16:
        SkipBytes(2);
        break;
    case TValueType::vaInt32:
    case TValueType::vaSingle:
        SkipBytes(4);
        break;
    case TValueType::vaExtended:
        SkipBytes(10);
        break;
    case TValueType::vaCurrency:
    case TValueType::vaDate:
    case TValueType::vaInt64:
    case TValueType::vaDouble:
        SkipBytes(8);
        break;
    case TValueType::vaString: {
        quint8 length = 0;
        ReadChecked(&length, 1);
        SkipBytes(length);
        break;
    }
    case TValueType::vaBinary:
    case TValueType::vaLString:
    case TValueType::vaUTF8String:
        SkipBytes(ReadLength());
        break;
    case TValueType::vaWString: {
        const int64_t count = ReadLength();
        // The count is in 16-bit units, so it is compared with half the remaining bytes and
        // doubled for the skip.
        if (count > (Stream().Size() - Position()) / 2)
            RaiseReadError(QStringLiteral("Stream read error"));
        SkipBytes(2 * count);
        break;
    }
    case TValueType::vaSet:
        for (;;) {
            quint8 length = 0;
            ReadChecked(&length, 1);
            if (length == 0)
                break;
            SkipBytes(length);
        }
        break;
    default:
        // Lists, collections and identifiers are walked by SkipValue.
        break;
    }
}

void TPersaReader::SkipValue()
{
    // Nested lists and objects are walked with an explicit stack, so a deep
    // (or hostile) nesting cannot exhaust the call stack.
    enum class Frame { List, Collection, Entries, ObjectEnd };
    std::vector<Frame> stack;

    // A part's or reference's value is an empty identifier followed by an
    // object laid out as class name, id, entries, end, end.
    auto beginObject = [&] {
        // Passes the class name and then the id, leaving the position at the first entry.
        SkipBytes(ReadLengthByte());
        SkipBytes(ReadLengthByte());
        stack.push_back(Frame::Entries);
    };
    auto beginValue = [&] {
        const TValueType type = ReadValue();
        switch (type) {
        case TValueType::vaList:
            stack.push_back(Frame::List);
            break;
        case TValueType::vaCollection:
            stack.push_back(Frame::Collection);
            break;
        case TValueType::vaIdent: {
            const quint8 length = ReadLengthByte();
            // The length byte tells the two uses of vaIdent apart: zero introduces an object,
            // anything else is the size of a plain identifier.
            if (length == 0)
                beginObject();
            else
                SkipBytes(length);
            break;
        }
        default:
            SkipPayload(type);
            break;
        }
    };

    beginValue();
    // Each pass consumes at least one byte or throws, so the loop ends even on malformed data, and
    // the stack cannot outgrow the stream.
    while (!stack.empty()) {
        const Frame frame = stack.back();
        switch (frame) {
        case Frame::List:
            if (EndOfList()) {
                ReadValue();
                stack.pop_back();
            } else {
                beginValue();
            }
            break;
        case Frame::Collection:
            if (EndOfList()) {
                ReadValue();
                stack.pop_back();
            } else {
                // Items of a collection carry neither a type byte nor an empty identifier; they
                // start directly with the class name, whose nonzero length distinguishes them from
                // the end.
                beginObject();
            }
            break;
        case Frame::Entries:
            if (EndOfList()) {
                ReadValue();
                // The first end byte closes the entries only. The frame is changed rather than
                // popped because the object still owes its second end byte.
                stack.back() = Frame::ObjectEnd;
            } else {
                SkipBytes(ReadLengthByte());
                beginValue();
            }
            break;
        case Frame::ObjectEnd:
            ReadListEnd();
            stack.pop_back();
            break;
        }
    }
}

// Needs the position at the length byte of the first name or at the end byte, and consumes that
// end byte too.
void TPersaReader::ReadProperties(TPersistent& object)
{
    while (!EndOfList())
        ReadProperty(object);
    ReadListEnd();
}

// The property's kind, not the type in the stream, selects the read method, so a value of an
// unsuitable type is refused by that method.
void TPersaReader::ReadProperty(TPersistent& object)
{
    const int64_t position = Position();
    const QString name = ReadStr();
    const TPropInfo* prop = GetPropInfo(object.ClassType(), name);
    if (!prop || !prop->IsWritable()) {
        // Goes back to the name so that the offset points at it and not at the value behind it.
        SetPosition(position);
        RaiseReadError(QStringLiteral("Property %1 does not exist").arg(name));
    }
    const int64_t valuePosition = Position();
    try {
        switch (prop->Kind()) {
        case TTypeKind::tkEnumeration:
            // Boolean is an enumeration too, but its values are stored as type codes without a
            // name, so it is set by ordinal.
            if (prop->PropType().Name() == QLatin1String("Boolean"))
                SetOrdProp(object, *prop, ReadBoolean() ? 1 : 0);
            else
                SetEnumProp(object, *prop, ReadIdent());
            break;
        case TTypeKind::tkSet:
            // The setter takes the names as one comma-separated text; an empty set becomes an
            // empty text.
            SetSetProp(object, *prop, ReadSet().join(QLatin1Char(',')));
            break;
        case TTypeKind::tkInt64:
            SetInt64Prop(object, *prop, ReadInt64());
            break;
        case TTypeKind::tkInteger:
        case TTypeKind::tkChar:
        case TTypeKind::tkWChar:
            SetOrdProp(object, *prop, ReadInteger());
            break;
        case TTypeKind::tkFloat:
            if (prop->PropType().FloatType() == TFloatType::ftCurr)
                SetCurrProp(object, *prop, ReadCurrency());
            else if (NextValue() == TValueType::vaDate)
                SetFloatProp(object, *prop, ReadDate());
            else
                SetFloatProp(object, *prop, ReadFloat());
            break;
        case TTypeKind::tkString:
        case TTypeKind::tkLString:
        case TTypeKind::tkWString:
        case TTypeKind::tkUString:
            SetStrProp(object, *prop, ReadString());
            break;
        default:
            // Properties of other kinds, such as object references, cannot be set through this
            // method.
            SetPosition(valuePosition);
            RaiseInvalidValue();
        }
    } catch (const EPropertyConvertError&) {
        // An enumeration or set name that the property does not know.
        SetPosition(valuePosition);
        RaiseInvalidValue();
    }
}

// With no object given, a new one is created from the class name in the stream and passes to the
// caller; a given object is filled and returned. The argument supplies the owner or collection for
// a new instance, depending on the kind of class.
TPersistent* TPersaReader::ReadObject(TPersistent* object, TObject* arg)
{
    const int64_t position = Position();
    const QString className = ReadStr();
    const TClassInfo* found = FindClass(className);
    if (!found) {
        SetPosition(position);
        throw EClassNotFound(QStringLiteral("Class %1 not found (offset %2)").arg(className).arg(position));
    }
    const TClassInfo& cls = *found;
    enum class Kind { Streamable, Collection, Item };
    Kind kind;
    if (cls.InheritsFrom(TPersaStreamable::ClassInfo()))
        kind = Kind::Streamable;
    else if (cls.InheritsFrom(TPersaCollection::ClassInfo()))
        kind = Kind::Collection;
    else if (cls.InheritsFrom(TPersaCollectionItem::ClassInfo()))
        kind = Kind::Item;
    else
        throw EPersaStreamError(QStringLiteral("La classe %1 non è serializzabile: ").arg(cls.Name()));

    // Holds a new object while it is being read, so an exception in its ReadObject destroys it. An
    // object given by the caller is never put here.
    std::unique_ptr<TPersistent> created;
    if (object) {
        // The class in the stream must be the given object's class or a descendant of it.
        if (!cls.InheritsFrom(object->ClassType()))
            throw EPersaStreamError(QStringLiteral("Classe %1 inattesa. Prevista classe %2")
                                        .arg(cls.Name(), object->ClassName()));
    } else {
        switch (kind) {
        case Kind::Streamable:
            created.reset(TPersaStreamable::CreateInstance(cls, arg));
            break;
        case Kind::Collection:
            // A collection class that registered a constructor taking a TPersistent receives the
            // argument as such, or nullptr when it is of another type. The others are created
            // without it.
            if (cls.CanCreateWith<TPersistent*>())
                created.reset(static_cast<TPersistent*>(
                    cls.CreateWith<TPersistent*>(dynamic_cast<TPersistent*>(arg))));
            else
                created.reset(TPersaCollection::CreateInstance(cls, nullptr));
            break;
        case Kind::Item:
            created.reset(TPersaCollectionItem::CreateInstance(cls, dynamic_cast<TCollection*>(arg)));
            break;
        }
        if (!created)
            throw EPersaStreamError(QStringLiteral("La classe %1 non è serializzabile: ").arg(cls.Name()));
        object = created.get();
    }

    switch (kind) {
    case Kind::Streamable:
        static_cast<TPersaStreamable*>(object)->ReadObject(*this);
        break;
    case Kind::Collection:
        static_cast<TPersaCollection*>(object)->ReadObject(*this);
        break;
    case Kind::Item:
        static_cast<TPersaCollectionItem*>(object)->ReadObject(*this);
        break;
    }
    // The object's own ReadObject has to stop before this last end byte, the one SkipValue handles
    // as ObjectEnd.
    ReadListEnd();
    // Reported only after the closing byte was accepted, so the stream never hears of a half-read
    // object from here.
    if (auto* stream = dynamic_cast<TPersaStream*>(&Stream()))
        stream->ObjectProcessed(object);
    // Gives up ownership only once nothing more can throw; for an object the caller supplied this
    // has no effect.
    created.release();
    return object;
}
