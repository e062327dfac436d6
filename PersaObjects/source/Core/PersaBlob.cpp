/*
 * Keeps an attribute's value as raw bytes in a memory stream created on first use, with text,
 * variant, picture and persisted views over it. ReplaceBytes and WriteBuffer validate first, then
 * alter the stream, then call Changed; loading from a stream or a picture goes in without
 * validation. The memo shares the byte storage and replaces the text encoding and the persisted
 * form. The decoder is picked from the connector's Unicode setting at each read, so the same bytes
 * can read differently once that setting changes.
 */
#include "PersaBlob.h"

#include "CodePage1252.h"
#include "Graphics.h"
#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Streams.h"

#include <cstring>

// ---- TPersaBlob ---------------------------------------------------------------------------

const TClassInfo& TPersaBlob::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaBlob>("TPersaBlob")
                                     .Parent<TPersaSimple>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>()
                                     .Property("Value", &TPersaBlob::GetValue, &TPersaBlob::SetValue));
    return info;
}

TPersaBlob::TPersaBlob(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaSimple(owner, metadata)
{
}

TPersaBlob::~TPersaBlob() = default;

// Creates the stream on first use, even from const methods. Size and Bytes test FStream directly
// instead, so that merely asking does not allocate one.
TMemoryStream& TPersaBlob::Stream() const
{
    if (!FStream)
        FStream = std::make_unique<TMemoryStream>();
    return *FStream;
}

// The owner's connector decides whenever there is one, also when it answers false; the default
// connector is asked only if the owner or its connector is missing.
bool TPersaBlob::UnicodeMode() const
{
    if (TPersaObject* owner = Owner())
        if (TPersaConnector* connector = owner->Connector())
            return connector->UseUnicode();
    if (auto* connector = dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector()))
        return connector->UseUnicode();
    return false;
}

int TPersaBlob::Size() const
{
    return FStream ? int(FStream->Size()) : 0;
}

QByteArray TPersaBlob::Bytes() const
{
    return FStream ? FStream->Data() : QByteArray();
}

void TPersaBlob::SetBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    ReplaceBytes(bytes);
}

void TPersaBlob::Clear()
{
    Stream().Clear();
    Changed();
}

void TPersaBlob::ReplaceBytes(const QByteArray& bytes)
{
    // Only the text before the first zero byte is validated: for the bytes 41 42 00 43 the
    // validator sees "AB", while all four bytes are stored.
    const int zero = int(bytes.indexOf('\0'));
    ReplaceBytes(bytes, DecodeCp1252(zero < 0 ? bytes : bytes.left(zero)));
}

void TPersaBlob::ReplaceBytes(const QByteArray& bytes, const QString& validationText)
{
    if (bytes.isEmpty()) {
        Clear();
        return;
    }
    // Validated before anything changes: a refused write keeps the old bytes.
    Validate(validationText);
    TMemoryStream& stream = Stream();
    stream.Clear();
    stream.WriteBuffer(bytes);
    stream.SetSize(bytes.size());
    // An emptied stream has changed even when the same bytes come back.
    Changed();
}

int TPersaBlob::InternalReadBuffer(void* buffer, int position, int count) const
{
    TMemoryStream& stream = Stream();
    stream.SetPosition(position);
    return int(stream.Read(buffer, count));
}

int TPersaBlob::InternalWriteBuffer(const void* buffer, int position, int count)
{
    // A negative count must leave here, because the casts to size_t below would turn it into a
    // huge length.
    if (count <= 0)
        return 0;
    const auto* bytes = static_cast<const char*>(buffer);
    const char* zero = static_cast<const char*>(std::memchr(bytes, 0, std::size_t(count)));
    Validate(DecodeCp1252(QByteArray(bytes, zero ? int(zero - bytes) : count)));
    TMemoryStream& stream = Stream();
    // The comparison runs only when the whole range already exists: with 10 bytes stored, 4 bytes
    // at position 8 would end at 12, so they are written without comparing. The 64-bit sum cannot
    // overflow as an int could.
    if (position >= 0 && position + int64_t(count) <= stream.Size()
        && std::memcmp(stream.Data().constData() + position, bytes, std::size_t(count)) == 0)
        return 0;
    stream.SetPosition(position);
    return int(stream.Write(bytes, count));
}

int TPersaBlob::WriteBuffer(const void* buffer, int position, int count)
{
    // Equal bytes write nothing and leave the change flag as it was: a
    // change not yet stored is never forgotten.
    const int written = InternalWriteBuffer(buffer, position, count);
    if (written > 0)
        Changed();
    return written;
}

QString TPersaBlob::GetValue() const
{
    if (Size() == 0)
        return QString();
    return UnicodeMode() ? DecodeUtf16Le(FStream->Data()) : DecodeCp1252(FStream->Data());
}

void TPersaBlob::SetValue(const QString& value)
{
    // A blob's text is written as the system's ANSI bytes in either mode.
    ReplaceBytes(EncodeCp1252(value));
}

void TPersaBlob::SetAsVariant(const Variant& value)
{
    // Null is taken as empty text, so assigning null to an empty attribute returns below without
    // marking a change.
    const QString text = value.IsNull() ? QString() : value.ToString();
    if (text == GetValue())
        return;
    try {
        SetValue(text);
    } catch (const Exception& e) {
        RaiseInvalidValue(value, &e);
    }
}

void TPersaBlob::LoadDataFromStream(TStream* stream)
{
    if (!stream)
        return;
    TMemoryStream& own = Stream();
    own.Clear();
    stream->SetPosition(0);
    own.CopyFrom(*stream, stream->Size());
    Changed();
}

void TPersaBlob::SaveDataToStream(TStream* stream) const
{
    if (!stream || Size() == 0)
        return;
    stream->WriteBuffer(FStream->Data());
}

void TPersaBlob::AssignPicture(const TPicture* source)
{
    if (source && source->Graphic()) {
        TMemoryStream& stream = Stream();
        stream.Clear();
        source->Graphic()->SaveToStream(&stream);
    } else {
        Stream().Clear();
    }
    Changed();
}

void TPersaBlob::AssignToPicture(TPicture* dest) const
{
    if (!dest)
        return;
    if (Size() == 0) {
        if (dest->Graphic())
            dest->Graphic()->Clear();
        return;
    }
    TMemoryStream& stream = Stream();
    stream.SetPosition(0);
    const int format = PersaGraphicFormat(&stream);
    if (format == 0)
        throw EPersaError(QStringLiteral("Formato file grafico non supportato"));
    const TClassInfo* graphicClass = PersaGraphicClass(format);
    if (!graphicClass || !graphicClass->CanCreate())
        throw EPersaError(QStringLiteral("Classe grafica non supportata"));
    // The graphic is temporary: `made` frees it on return and also when loading throws.
    std::unique_ptr<TObject> made(graphicClass->Create());
    auto* graphic = dynamic_cast<TGraphic*>(made.get());
    if (!graphic)
        throw EPersaError(QStringLiteral("Classe grafica non supportata"));
    graphic->LoadFromStream(&stream);
    dest->Assign(graphic);
}

void TPersaBlob::AssignTo(TPersistent* dest) const
{
    if (auto* picture = dynamic_cast<TPicture*>(dest))
        AssignToPicture(picture);
    else
        TPersaSimple::AssignTo(dest);
}

void TPersaBlob::Assign(const TPersistent* source)
{
    // The call names TPersaStreamable, so an Assign of TPersaSimple is passed over; the value
    // itself is copied below as bytes, without text conversion or validation.
    TPersaStreamable::Assign(source);
    const auto* other = dynamic_cast<const TPersaBlob*>(source);
    if (!other || other == this)
        return;
    // An empty source writes nothing into `copy`, and loading that empty stream then empties this
    // attribute too.
    TMemoryStream copy;
    other->SaveDataToStream(&copy);
    LoadDataFromStream(&copy);
}

// An empty default clears the stream without calling Changed, whereas a default text takes the
// normal write path with its validation. Without metadata the content stays as it is.
void TPersaBlob::Initialize()
{
    if (!Metadata())
        return;
    const QString defaultText = DefaultValueText();
    if (defaultText.isEmpty()) {
        Stream().Clear();
        return;
    }
    try {
        SetAsString(defaultText);
    } catch (const std::exception& e) {
        RaiseConversionError(e);
    }
}

void TPersaBlob::Reset()
{
    if (Metadata()) {
        Initialize();
        Changed();
    } else {
        Clear();
    }
}

// Mirrors WriteObject: the name comes first and has to be consumed, though it is not used, before
// the binary block can be read.
void TPersaBlob::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    const QByteArray bytes = reader.ReadBinary();
    TMemoryStream stream;
    stream.WriteBuffer(bytes);
    LoadDataFromStream(&stream);
}

void TPersaBlob::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteBinary(Bytes());
}

// ---- TPersaMemo -----------------------------------------------------------------------------------

const TClassInfo& TPersaMemo::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaMemo>("TPersaMemo")
                                     .Parent<TPersaBlob>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaMemo::~TPersaMemo() = default;

// Outside Unicode mode the bytes are tried as UTF-8 first. A lone byte E8 is not valid UTF-8, so
// it reads as "è" from code page 1252.
QString TPersaMemo::GetValue() const
{
    if (Size() == 0)
        return QString();
    const QByteArray bytes = Bytes();
    if (UnicodeMode())
        return DecodeUtf16Le(bytes);
    // Older data written as ANSI bytes still reads.
    return IsValidUtf8(bytes) ? QString::fromUtf8(bytes) : DecodeCp1252(bytes);
}

void TPersaMemo::SetValue(const QString& value)
{
    if (value == GetValue())
        return;
    // The text is passed along for validation because the one-argument ReplaceBytes would decode
    // the stored bytes as code page 1252 and stop at the first zero, which in UTF-16 comes right
    // after the first Latin letter.
    ReplaceBytes(UnicodeMode() ? EncodeUtf16Le(value) : value.toUtf8(), value);
}

// A memo is persisted as a string, not as bytes, so SetValue encodes it anew for the Unicode mode
// in force where it is read.
void TPersaMemo::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    SetValue(reader.ReadString());
}

void TPersaMemo::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteString(GetValue());
}

// ---- TPersaGraphic ---------------------------------------------------------------------------------

const TClassInfo& TPersaGraphic::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaGraphic>("TPersaGraphic")
                                     .Parent<TPersaBlob>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaGraphic::~TPersaGraphic() = default;

void RegisterPersaBlobClasses()
{
    RegisterClass(TPersaBlob::ClassInfo());
    RegisterClass(TPersaMemo::ClassInfo());
    RegisterClass(TPersaGraphic::ClassInfo());
}
