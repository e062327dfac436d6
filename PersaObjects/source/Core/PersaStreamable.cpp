/*
 * Moves persistent objects to and from streams in binary, XML or JSON form, and holds the base
 * classes of those objects and their collections. PersaReadObject and PersaWriteObject choose the
 * form. Binary data goes through a TPersaStream, which wraps a plain stream when needed and starts
 * a reader or writer for the call; XML is written by converting that binary form, while JSON goes
 * through a value tree. LoadFromStream and SaveToStream use the same binary path. Reading JSON
 * without a target object looks its class up by name, so the classes must be registered first.
 */
#include "PersaStreamable.h"

#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaJSON.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaXML.h"

#include "CodePage1252.h"
#include "Format.h"
#include "PersaAttribute.h"
#include "PersaMetadata.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

#include <array>
#include <memory>

namespace {

constexpr int ObjectBufferSize = 4096;
constexpr int64_t TextCopyBufferSize = 1 << 20;

// Callers end their text with "is", so that the message reads as a sentence: "JSON text of a TFoo
// is not supported in this version".
[[noreturn]] void raiseNotSupported(const QString& what)
{
    throw EPersaStreamError(QStringLiteral("%1 not supported in this version").arg(what));
}

// Runs before the TCollection base is constructed, so a wrong item class never yields a
// collection. Null selects TPersaCollectionItem. The static_cast in TPersaCollection::Items relies
// on this check.
const TClassInfo& checkedItemClass(const TClassInfo* itemClass)
{
    const TClassInfo& result = itemClass ? *itemClass : TPersaCollectionItem::ClassInfo();
    if (!result.InheritsFrom(TPersaCollectionItem::ClassInfo()))
        throw EInvalidCast(QStringLiteral("Invalid collection item class: %1 is not a TPersaCollectionItem")
                               .arg(result.Name()));
    return result;
}

// Low byte first, whatever the byte order of the machine: 0x000A is stored as 0A 00.
void writeUInt16(TStream& stream, quint16 value)
{
    const std::array<char, 2> bytes{char(value & 0xFF), char(value >> 8)};
    stream.WriteBuffer(bytes.data(), 2);
}

void writeUInt32(TStream& stream, quint32 value)
{
    const std::array<char, 4> bytes{char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                                    char(value >> 24)};
    stream.WriteBuffer(bytes.data(), 4);
}

quint32 readUInt32(TStream& stream)
{
    // Unsigned bytes matter here: a signed FF would be widened to FFFFFFFF and spoil the bytes
    // above it when the parts are combined.
    std::array<unsigned char, 4> bytes{};
    stream.ReadBuffer(bytes.data(), 4);
    return quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
}

// The text of exactly Size bytes of `stream` from its position: UTF-8, a
// byte-order mark skipped. Bytes that are no UTF-8 (written by hand, or by
// an older program in its "ANSI" code page) are read as Windows-1252, as
// every text file of the system: replacement characters would lose them on
// the next store.
QString readUtf8Text(TStream& stream)
{
    TStringStream text(QString(), TTextEncoding::teUtf8);
    // This is the length of the whole stream, not of what remains after the position, so callers
    // pass a stream that stands at its start.
    const int64_t size = stream.Size();
    if (size > 0)
        text.CopyFrom(stream, size, TextCopyBufferSize);
    return DecodeText(text.Bytes());
}

// The class-level conversion of a streamable to text: nothing at this level.
void streamableConvertToText(const TClassInfo&, TPersaBinaryToTextConverter&) {}

} // namespace

// ---- Exceptions -------------------------------------------------------------

EPersaError::EPersaError(const QString& message, const std::exception* e) : Exception(message)
{
    KeepOriginal(e);
}

EPersaError::EPersaError(const QString& format, std::initializer_list<TVarRec> args, const std::exception* e)
    : Exception(Format(format, args))
{
    KeepOriginal(e);
}

// Keeps the original exception only if e is the one being handled right now. A bare pointer would
// dangle once its handler ends, whereas the exception_ptr keeps the object alive. Rethrowing is
// the way to reach the current exception's address and compare it with e; if they differ, or the
// current one is not a std::exception, no original is stored.
void EPersaError::KeepOriginal(const std::exception* e)
{
    std::exception_ptr current = std::current_exception();
    bool isCurrent = false;
    if (e && current) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& handled) {
            isCurrent = &handled == e;
        } catch (...) {
        }
    }
    SetOriginalException(isCurrent ? current : std::exception_ptr());
}

// ---- TPersaStreamable ---------------------------------------------------------

const TClassInfo& TPersaStreamable::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaStreamable>("TPersaStreamable")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Factory<TObject*>()
                                     .ClassMethod("ConvertToText", &streamableConvertToText));
    return info;
}

TPersaStreamable::TPersaStreamable(TObject*)
{
}

TPersaStreamable::~TPersaStreamable() = default;

TPersaStreamable* TPersaStreamable::CreateInstance(const TClassInfo& streamableClass, TObject* arg)
{
    if (!streamableClass.InheritsFrom(ClassInfo()))
        throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a TPersaStreamable")
                               .arg(streamableClass.Name()));
    // A class that must finish its construction once the object is complete
    // (the persistent objects) publishes the class method "CreateInstance".
    if (const TMethodInfo* method = streamableClass.FindClassMethod(QStringLiteral("CreateInstance"))) {
        // A class method of that name with another signature is passed over, and the object is
        // made by the plain factory below.
        if (method->HasSignature<TPersaObject*, TObject*>())
            return method->InvokeClass<TPersaObject*, TObject*>(streamableClass, arg);
    }
    return static_cast<TPersaStreamable*>(streamableClass.CreateWith<TObject*>(arg));
}

// Another streamable is accepted as source although nothing is copied at this level; copying data
// is left to overrides in derived classes. Null and sources of other classes go to TPersistent.
void TPersaStreamable::Assign(const TPersistent* source)
{
    if (source && source->InheritsFrom(ClassInfo()))
        return;
    TPersistent::Assign(source);
}

// A null stream is ignored. The result of the read is not needed, because this object is itself
// the target.
void TPersaStreamable::LoadFromStream(TStream* stream, const TPersaProcessObjectEvent& processEvent)
{
    if (stream)
        PersaReadObjectFromStream(stream, this, processEvent);
}

void TPersaStreamable::SaveToStream(TStream* stream, const TPersaProcessObjectEvent& processEvent)
{
    if (stream)
        PersaWriteObjectToStream(stream, this, processEvent);
}

void TPersaStreamable::ReadObject(TPersaReader&)
{
}

void TPersaStreamable::WriteObject(TPersaWriter&)
{
}

// ---- TPersaAbstractObjectData, TPersaAbstractObject, TPersaAbstractAttribute ----

const TClassInfo& TPersaAbstractObjectData::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAbstractObjectData>("TPersaAbstractObjectData").Parent<TObject>());
    return info;
}

TPersaAbstractObjectData::~TPersaAbstractObjectData() = default;

const TClassInfo& TPersaAbstractObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAbstractObject>("TPersaAbstractObject").Parent<TPersaStreamable>());
    return info;
}

TPersaAbstractObject::TPersaAbstractObject(TComponent* connector) : FConnector(connector)
{
}

TPersaAbstractObject::~TPersaAbstractObject() = default;

const TClassInfo& TPersaAbstractAttribute::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaAbstractAttribute>("TPersaAbstractAttribute").Parent<TPersaStreamable>());
    return info;
}

TPersaAbstractAttribute::TPersaAbstractAttribute(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : FOwner(owner), FMetadata(metadata)
{
}

TPersaAbstractAttribute::~TPersaAbstractAttribute() = default;

// The metadata is stored before Initialize runs, so that Initialize finds the new one. The
// constructor stores its metadata without this call.
void TPersaAbstractAttribute::SetMetadata(TCollectionItem* metadata)
{
    FMetadata = metadata;
    Initialize();
}

// ---- TPersaNamedList ----------------------------------------------------------------

const TClassInfo& TPersaNamedList::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaNamedList>("TPersaNamedList").Parent<TList>().Factory());
    return info;
}

TPersaNamedList::~TPersaNamedList() = default;

// The base list has no name: this returns an empty string whatever was passed to SetName, which
// drops its argument.
QString TPersaNamedList::Name() const
{
    return QString();
}

void TPersaNamedList::SetName(const QString&)
{
}

// ---- TPersaCollectionItem -------------------------------------------------------------

const TClassInfo& TPersaCollectionItem::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCollectionItem>("TPersaCollectionItem")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Name", &TPersaCollectionItem::GetName, &TPersaCollectionItem::SetName));
    return info;
}

TPersaCollectionItem::TPersaCollectionItem(TCollection* collection) : TCollectionItem(collection)
{
}

TPersaCollectionItem::~TPersaCollectionItem() = default;

TPersaCollectionItem* TPersaCollectionItem::CreateInstance(const TClassInfo& itemClass, TCollection* collection)
{
    if (!itemClass.InheritsFrom(ClassInfo()))
        throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a TPersaCollectionItem")
                               .arg(itemClass.Name()));
    return static_cast<TPersaCollectionItem*>(itemClass.CreateWith<TCollection*>(collection));
}

QString TPersaCollectionItem::GetName() const
{
    return FName;
}

void TPersaCollectionItem::SetName(const QString& value)
{
    FName = value;
}

QString TPersaCollectionItem::GetDisplayName() const
{
    return Name();
}

void TPersaCollectionItem::SetDisplayName(const QString& value)
{
    // The name is set first, so that whatever the base class does on this call already sees the
    // new one.
    SetName(value);
    TCollectionItem::SetDisplayName(value);
}

void TPersaCollectionItem::Assign(const TPersistent* source)
{
    // Only the name is copied, even if the source is of a derived class with more data. Returning
    // here keeps an accepted source away from the base Assign.
    if (source && source->InheritsFrom(ClassInfo())) {
        SetName(static_cast<const TPersaCollectionItem*>(source)->Name());
        return;
    }
    TCollectionItem::Assign(source);
}

void TPersaCollectionItem::ReadObject(TPersaReader& reader)
{
    reader.ReadProperties(*this);
}

void TPersaCollectionItem::WriteObject(TPersaWriter& writer)
{
    writer.WriteProperties(*this);
}

// ---- TPersaCollection, TPersaOwnedCollection --------------------------------------------

const TClassInfo& TPersaCollection::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaCollection>("TPersaCollection")
                                     .Parent<TCollection>()
                                     .Factory<const TClassInfo*>());
    return info;
}

TPersaCollection::TPersaCollection(const TClassInfo& itemClass) : TCollection(checkedItemClass(&itemClass))
{
}

// The form the class factory uses: its argument is a pointer, so CreateInstance can pass null and
// get a collection of plain TPersaCollectionItem.
TPersaCollection::TPersaCollection(const TClassInfo* itemClass) : TCollection(checkedItemClass(itemClass))
{
}

TPersaCollection::~TPersaCollection() = default;

TPersaCollection* TPersaCollection::CreateInstance(const TClassInfo& collectionClass, const TClassInfo* itemClass)
{
    if (!collectionClass.InheritsFrom(ClassInfo()))
        throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a TPersaCollection")
                               .arg(collectionClass.Name()));
    return static_cast<TPersaCollection*>(collectionClass.CreateWith<const TClassInfo*>(itemClass));
}

TPersaCollectionItem* TPersaCollection::Items(int index) const
{
    return static_cast<TPersaCollectionItem*>(TCollection::Items(index));
}

TPersaCollectionItem* TPersaCollection::Find(const QString& name) const
{
    const int index = IndexOf(name);
    return index >= 0 ? Items(index) : nullptr;
}

// A linear search that ignores case and returns the first match: with items "Code" and "CODE",
// both names find the one with the lower index. An empty name finds the first unnamed item.
int TPersaCollection::IndexOf(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (SameText(Items(i)->Name(), name))
            return i;
    return -1;
}

int TPersaCollection::IndexOf(const TCollectionItem* item) const
{
    // The owner is compared first, because the Index of an item from another collection would look
    // like a valid position in this one.
    return item && item->Collection() == this ? item->Index() : -1;
}

// Unnamed items are left out, so a position in the list is not an item index: names A, empty, B
// give a list in which B is at 1 while its item is at 2. EndUpdate is called on the failure path
// too, to match BeginUpdate.
void TPersaCollection::GetItemNames(TStrings& list) const
{
    list.BeginUpdate();
    try {
        list.Clear();
        for (int i = 0; i < Count(); ++i) {
            const QString name = Items(i)->Name();
            if (!name.isEmpty())
                list.Add(name);
        }
    } catch (...) {
        list.EndUpdate();
        throw;
    }
    list.EndUpdate();
}

// Returns the index the item had before deletion, or -1 if it is not in this collection, in which
// case nothing is deleted.
int TPersaCollection::Remove(TCollectionItem* item)
{
    const int index = IndexOf(item);
    if (index >= 0)
        Delete(index);
    return index;
}

// Replaces the present items instead of adding to them. Passing no target makes the reader create
// an object for each entry, with this collection as the creation argument. EndOfList only looks at
// the end marker; ReadListEnd then consumes it, so that the next read starts behind the list.
void TPersaCollection::ReadObject(TPersaReader& reader)
{
    Clear();
    while (!reader.EndOfList())
        reader.ReadObject(nullptr, this);
    reader.ReadListEnd();
}

void TPersaCollection::WriteObject(TPersaWriter& writer)
{
    for (int i = 0; i < Count(); ++i)
        writer.WriteObject(Items(i));
    // Written for an empty collection as well, since ReadObject relies on the marker to know where
    // the items stop.
    writer.WriteListEnd();
}

const TClassInfo& TPersaOwnedCollection::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaOwnedCollection>("TPersaOwnedCollection")
                                     .Parent<TPersaCollection>()
                                     .Factory<TPersistent*, const TClassInfo&>());
    return info;
}

TPersaOwnedCollection::TPersaOwnedCollection(TPersistent* owner, const TClassInfo& itemClass)
    : TPersaCollection(itemClass), FOwner(owner)
{
}

TPersaOwnedCollection::~TPersaOwnedCollection() = default;

// ---- TPersaStream --------------------------------------------------------------------------

TPersaStream::TPersaStream(TStream* source, bool freeSource) : FSource(source), FFreeSource(freeSource)
{
}

TPersaStream::~TPersaStream()
{
    // Deletes the source if this stream owns it and leaves it alone otherwise.
    SetSource(nullptr);
}

// Without a source, a memory stream is created on first use and owned. A TPersaStream built with
// no arguments therefore works as a memory buffer, as WriteObjectRes uses it.
TStream* TPersaStream::Source()
{
    if (!FSource) {
        FSource = new TMemoryStream;
        FFreeSource = true;
    }
    return FSource;
}

void TPersaStream::SetSource(TStream* source)
{
    // Setting the same source again must not go further: an owned stream would be deleted and then
    // kept as a dangling pointer. Its ownership flag stays as it was.
    if (source == FSource)
        return;
    if (FFreeSource)
        delete FSource;
    FSource = source;
    // A source set from outside stays with the caller; only the constructor or Source() can make
    // this stream the owner.
    FFreeSource = false;
}

int64_t TPersaStream::Read(void* buffer, int64_t count)
{
    return Source()->Read(buffer, count);
}

int64_t TPersaStream::Write(const void* buffer, int64_t count)
{
    return Source()->Write(buffer, count);
}

int64_t TPersaStream::Seek(int64_t offset, TSeekOrigin origin)
{
    return Source()->Seek(offset, origin);
}

int64_t TPersaStream::GetSize()
{
    return Source()->GetSize();
}

void TPersaStream::SetSize(int64_t newSize)
{
    Source()->SetSize(newSize);
}

TPersistent* TPersaStream::ReadObject(TPersistent* object, TObject* arg)
{
    TPersaReader reader(*this, ObjectBufferSize);
    return reader.ReadObject(object, arg);
}

void TPersaStream::WriteObject(TPersistent* object)
{
    TPersaWriter writer(*this, ObjectBufferSize);
    writer.WriteObject(object);
    // Moves what is still in the writer's buffer to the stream before anyone looks at its size or
    // position, as WriteObjectRes does straight after its call.
    writer.FlushBuffer();
}

void TPersaStream::ObjectProcessed(TPersistent* object)
{
    if (FOnProcessObject)
        FOnProcessObject(this, object);
}

// Moves to the next multiple of 4, which serves writing and reading alike: at the end of the
// stream it appends zero bytes, elsewhere it skips over existing ones. At position 10 the
// remainder is 2 and 2 bytes are missing; at 8 the outer % 4 turns 4 into 0. At most 3 bytes are
// ever needed.
void TPersaStream::AlignStream()
{
    TStream* source = Source();
    const int64_t position = source->Position();
    const int64_t missing = (4 - position % 4) % 4;
    if (missing == 0)
        return;
    if (position == source->Size()) {
        const std::array<char, 3> zeros{};
        source->WriteBuffer(zeros.data(), missing);
    } else {
        source->Seek(missing, TSeekOrigin::soCurrent);
    }
}

// An empty resource entry of 32 bytes: 8 for the two sizes, 8 for type and name, 16 zeros.
// ReadResourceFileHeader skips exactly this length, so the two must change together.
void TPersaStream::WriteResourceFileHeader()
{
    TStream& source = *Source();
    writeUInt32(source, 0);    // DataSize
    writeUInt32(source, 32);   // HeaderSize
    writeUInt16(source, 0xFFFF); // type: an ordinal, 0
    writeUInt16(source, 0);
    writeUInt16(source, 0xFFFF); // name: an ordinal, 0
    writeUInt16(source, 0);
    const std::array<char, 16> zeros{}; // DataVersion, MemoryFlags, LanguageId, Version, Characteristics
    source.WriteBuffer(zeros.data(), int64_t(zeros.size()));
}

void TPersaStream::ReadResourceFileHeader()
{
    Source()->Seek(32, TSeekOrigin::soCurrent);
}

void TPersaStream::WriteResourceHeader(const QString& resName, int dataSize)
{
    TStream& source = *Source();
    const int nameBytes = 2 * (int(resName.size()) + 1);
    // 28 counts the fixed fields: 12 bytes before the name and 16 after it. The name is UTF-16
    // with a closing zero, so its length is even and the padding is 0 or 2. "AB" takes 6 bytes,
    // giving 6 + 28 + 2 = 36; "ABC" takes 8 and gives 36 without padding.
    const int headerSize = nameBytes + 28 + (nameBytes % 4 != 0 ? 2 : 0);
    writeUInt32(source, quint32(dataSize));
    writeUInt32(source, quint32(headerSize));
    writeUInt16(source, 0xFFFF); // type: RCDATA
    writeUInt16(source, 0x000A);
    for (const QChar c : resName)
        writeUInt16(source, c.unicode());
    writeUInt16(source, 0);
    // Writes the 2 padding bytes counted in headerSize. AlignStream goes by the position in the
    // whole stream, so both agree only if the header began at a multiple of 4.
    AlignStream();
    writeUInt32(source, 0);      // DataVersion
    writeUInt16(source, 0x0030); // MemoryFlags
    writeUInt16(source, 0x0406); // LanguageId
    writeUInt32(source, 0);      // Version
    writeUInt32(source, 0);      // Characteristics
}

void TPersaStream::ReadResHeader()
{
    TStream& source = *Source();
    source.Seek(4, TSeekOrigin::soCurrent); // DataSize
    const quint32 headerSize = readUInt32(source);
    // The 8 bytes already read are part of the header size. A smaller value would make the seek
    // below go backwards, so it is refused; the reported position is that of the size field
    // itself.
    if (headerSize < 8)
        throw EPersaStreamError(QStringLiteral("Invalid resource header size %1 at position %2")
                                    .arg(headerSize)
                                    .arg(source.Position() - 4));
    source.Seek(int64_t(headerSize) - 8, TSeekOrigin::soCurrent);
}

void TPersaStream::WriteObjectRes(const QString& resName, TPersistent* object)
{
    // The header comes first but holds the data size, so the object is written to a temporary
    // memory stream and measured before anything goes to the source.
    TPersaStream data;
    data.WriteObject(object);
    const int64_t dataSize = data.Size();
    WriteResourceHeader(UpperCase(resName), int(dataSize));
    data.SetPosition(0);
    if (dataSize > 0)
        Source()->CopyFrom(data, dataSize);
    // Pads the data so that a following resource header starts at a multiple of 4, as
    // WriteResourceHeader needs.
    AlignStream();
}

TPersistent* TPersaStream::ReadObjectRes(TPersistent* object, TObject* arg)
{
    ReadResHeader();
    TPersistent* result = ReadObject(object, arg);
    // Skips the padding written by WriteObjectRes. It is computed from the source position, which
    // has to be the end of the object's data at this point.
    AlignStream();
    return result;
}

TPersaResourceStream::TPersaResourceStream(const QString& resName, const QString& resType)
    : TPersaStream(new TResourceStream(UpperCase(resName), resType), true)
{
}

TPersaFileStream::TPersaFileStream(const QString& fileName, quint16 mode)
    : TPersaStream(new TFileStream(fileName, mode), true)
{
}

TPersaStringStream::TPersaStringStream(const QString& text) : TStringStream(text, TTextEncoding::teUtf16LE)
{
}

// ---- Object stream routines --------------------------------------------------------------

TPersistent* PersaReadObject(TStream* stream, TPersaStreamFormat format, TPersistent* object)
{
    if (!stream)
        return nullptr;
    switch (format) {
    case TPersaStreamFormat::sfBinary:
        return PersaReadObjectFromStream(stream, object);
    case TPersaStreamFormat::sfXML: {
        const QString text = readUtf8Text(*stream);
        return PersaReadObjectFromText(QStringView(text), object, nullptr);
    }
    case TPersaStreamFormat::sfJSON: {
        // Checked before the stream is read, so a target without a JSON form leaves the stream
        // position where it was.
        if (object && !PersaHasJsonForm(object))
            raiseNotSupported(QStringLiteral("JSON text of a ") + object->ClassName() + QStringLiteral(" is"));
        const QString text = readUtf8Text(*stream);
        const TPersaJsonValue value = PersaParseJson(text);
        if (value.Kind() != TPersaJsonValue::TKind::jkObject)
            throw EPersaStreamError(QStringLiteral("The JSON text holds no object"));
        // With a target given, its own class decides and the "ClassName" entry is not looked at
        // here.
        if (object) {
            PersaJsonToPersistent(value, object);
            return object;
        }
        // Without a target, the text must name a registered class that descends from TPersaObject;
        // a missing entry, one that is not a string and an unknown name all end in the same error.
        const TPersaJsonValue* className = value.Find(QStringLiteral("ClassName"));
        const TClassInfo* objectClass =
            className && className->Kind() == TPersaJsonValue::TKind::jkString ? FindClass(className->Text()) : nullptr;
        if (!objectClass || !objectClass->InheritsFrom(TPersaObject::ClassInfo()))
            throw EPersaError(QStringLiteral("Cannot read object from JSON string \"%s\","), {text});
        TPersaObject* created = TPersaObject::Create(*objectClass);
        try {
            PersaJsonToObject(value, created);
        } catch (...) {
            // A half-filled object is released through TPersaObject::Free, the counterpart of
            // Create, before the error goes on to the caller.
            TPersaObject::Free(created);
            throw;
        }
        return created;
    }
    }
    return nullptr;
}

void PersaWriteObject(TStream* stream, TPersaStreamFormat format, TPersistent* object)
{
    if (!stream)
        return;
    switch (format) {
    case TPersaStreamFormat::sfBinary:
        PersaWriteObjectToStream(stream, object);
        break;
    case TPersaStreamFormat::sfXML: {
        TMemoryStream binary;
        PersaWriteObjectToStream(&binary, object);
        binary.SetPosition(0);
        // The text is complete before the first byte reaches the stream: a
        // value that has no text form leaves no half document behind.
        TMemoryStream text;
        PersaObjectBinaryToText(binary, text);
        // A count of 0 asks CopyFrom for the whole source from its beginning, so the text stream,
        // which stands at its end after the conversion, need not be rewound first.
        if (text.Size() > 0)
            stream->CopyFrom(text, 0);
        break;
    }
    case TPersaStreamFormat::sfJSON: {
        if (!PersaHasJsonForm(object))
            raiseNotSupported(QStringLiteral("JSON text of a ") + (object ? object->ClassName() : QString())
                              + QStringLiteral(" is"));
        // Complete before the first byte reaches the stream.
        const QByteArray text = PersaJsonToUtf8(PersaPersistentToJson(object));
        stream->WriteBuffer(text.constData(), text.size());
        break;
    }
    }
}

TPersistent* PersaReadObjectFromStream(TStream* stream, TPersistent* object,
                                       const TPersaProcessObjectEvent& processEvent, TComponent* connector)
{
    if (!stream)
        return nullptr;
    if (auto* persaStream = dynamic_cast<TPersaStream*>(stream)) {
        // Replaces the handler the stream had before, also when the event passed is empty, and it
        // stays set after the call.
        persaStream->SetOnProcessObject(processEvent);
        return persaStream->ReadObject(object, connector);
    }
    // The wrapper does not own the stream, so the caller's stream survives when the wrapper goes
    // out of scope.
    TPersaStream wrapper(stream, false);
    wrapper.SetOnProcessObject(processEvent);
    return wrapper.ReadObject(object, connector);
}

void PersaWriteObjectToStream(TStream* stream, TPersistent* object, const TPersaProcessObjectEvent& processEvent)
{
    if (!stream)
        return;
    if (auto* persaStream = dynamic_cast<TPersaStream*>(stream)) {
        persaStream->SetOnProcessObject(processEvent);
        persaStream->WriteObject(object);
        return;
    }
    TPersaStream wrapper(stream, false);
    wrapper.SetOnProcessObject(processEvent);
    wrapper.WriteObject(object);
}

// Passes a null object as well as a null expected class; callers that need an object must test for
// null themselves.
void PersaCheckClass(const TObject* object, const TClassInfo* expected)
{
    if (!object || !expected || object->InheritsFrom(*expected))
        return;
    throw EPersaError(QStringLiteral("Classe %s non valida. Attesa %s"), {object->ClassName(), expected->Name()});
}

// ---- Start-up ------------------------------------------------------------------------------

void RegisterPersaObjectsCoreClasses()
{
    // Registration is what lets FindClass turn a stored class name into a class, so this has to
    // run before objects are read by name.
    RegisterClass(TPersaStreamable::ClassInfo());
    RegisterClass(TPersaAbstractObjectData::ClassInfo());
    RegisterClass(TPersaAbstractObject::ClassInfo());
    RegisterClass(TPersaAbstractAttribute::ClassInfo());
    RegisterClass(TPersaNamedList::ClassInfo());
    RegisterClass(TPersaCollectionItem::ClassInfo());
    RegisterClass(TPersaCollection::ClassInfo());
    RegisterClass(TPersaOwnedCollection::ClassInfo());
    RegisterPersaMetadataClasses();
    RegisterPersaObjectClasses();
    RegisterPersaObjectReferenceClasses();
    RegisterPersaAttributeClasses();
    RegisterPersaComplexClasses();
    RegisterPersaBlobClasses();
    RegisterPersaContainerClasses();
}
