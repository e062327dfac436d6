#pragma once

// The persistence framework's foundation: its exception family, the bases of
// everything it streams (streamables, collections and their items), the
// named list, the object stream wrapper with its resource-file operations,
// and the routines that read and write one object in a stream format.

#include "Collection.h"
#include "Component.h"
#include "Exceptions.h"
#include "List.h"
#include "PersaReader.h"
#include "Persistent.h"
#include "SmallBlockPool.h"
#include "Streams.h"
#include "VarRec.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <exception>
#include <functional>
#include <initializer_list>

class TStrings;

enum class TPersaStreamFormat { sfBinary, sfXML, sfJSON };
TAVORIN_ENUM_NAMES(TPersaStreamFormat, "sfBinary", "sfXML", "sfJSON");

// ---- Exceptions -------------------------------------------------------------

// Root of the framework's errors. `e` names the exception that was being
// handled when this one was made: it is kept as OriginalException only when
// it really is the exception currently being handled; otherwise nothing is
// kept, not even the exception the base would have remembered.
class EPersaError : public Exception
{
public:
    explicit EPersaError(const QString& message, const std::exception* e = nullptr);
    EPersaError(const QString& format, std::initializer_list<TVarRec> args, const std::exception* e = nullptr);

    QString ClassName() const override { return QStringLiteral("EPersaError"); }

private:
    void KeepOriginal(const std::exception* e);
};

TAVORIN_DECLARE_EXCEPTION(EPersaStreamError, EPersaError);
TAVORIN_DECLARE_EXCEPTION(EPersaValidationError, EPersaError);
// "Indice fuori dai limiti (%d)"
TAVORIN_DECLARE_EXCEPTION(EPersaRangeError, EPersaError);
TAVORIN_DECLARE_EXCEPTION(EPersaConversionError, EPersaError);

// Called with the stream (Sender) and each object just read or written.
using TPersaProcessObjectEvent = std::function<void(TObject* sender, TPersistent* object)>;

// ---- Streamable bases ---------------------------------------------------------

// Base of the objects that read and write themselves in object streams.
//
// The virtual constructor CreateInstance(Arg) is the factory that every
// concrete descendant registers with `.Factory<TObject*>()`; the base ignores
// its argument.
class TPersaStreamable : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaStreamable(TObject* arg = nullptr);
    ~TPersaStreamable() override;

    // A new instance of `streamableClass` made by its virtual constructor;
    // nullptr when the class registers none.
    static TPersaStreamable* CreateInstance(const TClassInfo& streamableClass, TObject* arg);

    // Another streamable adds nothing at this level; anything else goes to
    // the inherited assignment, which refuses it.
    void Assign(const TPersistent* source) override;

    // Reads this object from `stream` / writes it there; nothing for nullptr.
    void LoadFromStream(TStream* stream, const TPersaProcessObjectEvent& processEvent = {});
    void SaveToStream(TStream* stream, const TPersaProcessObjectEvent& processEvent = {});

    // The body of the object in the binary object stream; nothing here.
    virtual void ReadObject(TPersaReader& reader);
    virtual void WriteObject(TPersaWriter& writer);
};

// Data from which a store can build an object without reading it again.
class TPersaAbstractObjectData : public TObject
{
    TAVORIN_CLASS_INFO

public:
    ~TPersaAbstractObjectData() override;
};

// Base of the persistent objects: a streamable bound to a connector.
class TPersaAbstractObject : public TPersaStreamable
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAbstractObject(TComponent* connector = nullptr);
    ~TPersaAbstractObject() override;

    TComponent* Connector() const { return FConnector; }
    void SetConnector(TComponent* connector) { FConnector = connector; }

private:
    TComponent* FConnector = nullptr;
};

// Base of the attributes of persistent objects: a streamable that knows its
// owning object and its metadata (neither owned).
//
// Setting the metadata runs Initialize. C++ runs no override from a
// constructor, so the constructor only stores the two; whoever creates an
// attribute runs Initialize once the object is complete.
//
// A large dictionary holds close to a million attributes, made while it
// opens and freed together: they come from the small-block pool.
class TPersaAbstractAttribute : public TPersaStreamable
{
    TAVORIN_CLASS_INFO
    TAVORIN_SMALL_BLOCK_POOLED

public:
    TPersaAbstractAttribute(TPersaAbstractObject* owner, TCollectionItem* metadata);
    ~TPersaAbstractAttribute() override;

    virtual TPersaAbstractObject* GetAbstractOwner() const { return FOwner; }
    void SetOwner(TPersaAbstractObject* owner) { FOwner = owner; }
    TCollectionItem* Metadata() const { return FMetadata; }
    // Stores the metadata, then runs Initialize.
    virtual void SetMetadata(TCollectionItem* metadata);

    virtual void Initialize() = 0;

private:
    TPersaAbstractObject* FOwner;
    TCollectionItem* FMetadata;
};

// ---- Lists and collections --------------------------------------------------------

// A pointer list with a name; the base has none and ignores a new one.
class TPersaNamedList : public TList
{
    TAVORIN_CLASS_INFO

public:
    TPersaNamedList() = default;
    ~TPersaNamedList() override;

    virtual QString Name() const;
    virtual void SetName(const QString& value);
};

// A collection item with a name (published as Name). Its body in the
// binary object stream is its published properties.
class TPersaCollectionItem : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCollectionItem(TCollection* collection = nullptr);
    ~TPersaCollectionItem() override;

    // The virtual constructor of `itemClass` (`.Factory<TCollection*>()`):
    // a new item inside `collection`; nullptr when the class registers none.
    static TPersaCollectionItem* CreateInstance(const TClassInfo& itemClass, TCollection* collection);

    QString Name() const { return GetName(); }
    virtual QString GetName() const;
    virtual void SetName(const QString& value);

    // Sets Name, then the inherited display name.
    void SetDisplayName(const QString& value) override;
    // Copies Name from another named item; anything else goes to the
    // inherited assignment.
    void Assign(const TPersistent* source) override;

    virtual void ReadObject(TPersaReader& reader);
    virtual void WriteObject(TPersaWriter& writer);

protected:
    // Name.
    QString GetDisplayName() const override;

private:
    QString FName;
};

// A collection of named items (TPersaCollectionItem or a descendant; any
// other item class raises EInvalidCast). Names are compared ignoring case.
class TPersaCollection : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCollection(const TClassInfo& itemClass);
    // The virtual constructor (`.Factory<const TClassInfo*>()`): a collection
    // of `itemClass`, of TPersaCollectionItem when none is given.
    explicit TPersaCollection(const TClassInfo* itemClass = nullptr);
    ~TPersaCollection() override;

    // A new collection of `collectionClass` made by its virtual constructor;
    // nullptr when the class registers none.
    static TPersaCollection* CreateInstance(const TClassInfo& collectionClass, const TClassInfo* itemClass);

    TPersaCollectionItem* Items(int index) const;
    // nullptr when no item has that name.
    TPersaCollectionItem* Find(const QString& name) const;
    // -1 when no item has that name.
    int IndexOf(const QString& name) const;
    // -1 when the item does not belong to this collection.
    int IndexOf(const TCollectionItem* item) const;
    // Clears `list` and adds every name that is not empty, in item order.
    void GetItemNames(TStrings& list) const;
    // Deletes the item when it belongs here and returns its former index;
    // else -1 and nothing changes.
    int Remove(TCollectionItem* item);

    // The items, each as a complete object, up to the end marker; reading
    // first empties the collection.
    virtual void ReadObject(TPersaReader& reader);
    virtual void WriteObject(TPersaWriter& writer);
};

// A collection with an owner, which it reports as its platform owner too.
class TPersaOwnedCollection : public TPersaCollection
{
    TAVORIN_CLASS_INFO

public:
    TPersaOwnedCollection(TPersistent* owner, const TClassInfo& itemClass);
    ~TPersaOwnedCollection() override;

    TPersistent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

private:
    TPersistent* FOwner;
};

// ---- Streams --------------------------------------------------------------------------

// A stream over another stream (its source), through which objects are read
// and written, each reported to OnProcessObject.
class TPersaStream : public TStream
{
public:
    // Owns `source` when `freeSource`.
    explicit TPersaStream(TStream* source = nullptr, bool freeSource = false);
    ~TPersaStream() override;
    TPersaStream(const TPersaStream&) = delete;
    TPersaStream& operator=(const TPersaStream&) = delete;

    // Without a source, a new memory stream owned by this stream.
    TStream* Source();
    // Frees the previous source when owned; the new one is not owned.
    void SetSource(TStream* source);
    bool FreeSource() const { return FFreeSource; }
    void SetFreeSource(bool value) { FFreeSource = value; }
    const TPersaProcessObjectEvent& OnProcessObject() const { return FOnProcessObject; }
    void SetOnProcessObject(const TPersaProcessObjectEvent& event) { FOnProcessObject = event; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t newSize) override;

    // One object through a reader or writer of 4096 bytes on this stream.
    TPersistent* ReadObject(TPersistent* object, TObject* arg);
    void WriteObject(TPersistent* object);
    // Called by the reader and writer after each object.
    void ObjectProcessed(TPersistent* object);

    // Brings the source position to a multiple of 4: at the end of the
    // source by writing zero bytes, elsewhere by moving forward.
    void AlignStream();

    // Resource files: the 32-byte null entry that starts a resource file,
    // then entries of a header and data (an object stream).
    void WriteResourceFileHeader();
    void ReadResourceFileHeader();
    void WriteResourceHeader(const QString& resName, int dataSize);
    // Skips an entry header; EPersaStreamError for a header size below 8.
    void ReadResHeader();
    // An RCDATA entry named `resName` in upper case holding `object`.
    void WriteObjectRes(const QString& resName, TPersistent* object);
    TPersistent* ReadObjectRes(TPersistent* object, TObject* arg);

private:
    TStream* FSource = nullptr;
    bool FFreeSource = false;
    TPersaProcessObjectEvent FOnProcessObject;
};

// An object stream over a resource of the program (Streams.h, TResourceStream:
// names ignore case). EResNotFound for a missing resource.
class TPersaResourceStream : public TPersaStream
{
public:
    explicit TPersaResourceStream(const QString& resName, const QString& resType = QStringLiteral("RCDATA"));
};

// An object stream over a file opened with one of the fm* modes.
class TPersaFileStream : public TPersaStream
{
public:
    TPersaFileStream(const QString& fileName, quint16 mode);
};

// A string stream whose bytes are the UTF-16LE code units of a text.
class TPersaStringStream : public TStringStream
{
public:
    explicit TPersaStringStream(const QString& text = QString());
};

// ---- Object stream routines -------------------------------------------------------------

// The text of an object XML file: a byte-order mark decides; else the
// encoding its declaration names (UTF-8, Windows-1252 or one it contains;
// UTF-8 text that is no valid UTF-8 is read as Windows-1252, as a file
// without a declaration). EPersaError naming any other encoding.
// (Defined with the object XML text.)
QString PersaXMLDecodeFileText(const QByteArray& bytes);
// One object read in place from its decoded XML text (into `object` when
// given; `arg` is the connector of an object made); a failure names the line
// of the text ("... (riga N)") and leaves `object` as it was.
TPersistent* PersaReadObjectFromText(QStringView text, TPersistent* object, TObject* arg);

// Called when the reader skips an element that the class being read does
// not know (a file of a newer version): the class and the element's name.
// Returns the handler installed before; an empty one removes it.
using TPersaXMLUnknownElementEvent = std::function<void(const QString& className, const QString& elementName)>;
TPersaXMLUnknownElementEvent SetPersaXMLUnknownElementEvent(TPersaXMLUnknownElementEvent handler);


// Reads one object in `format` from `stream` (into `object` when given) and
// returns it; nullptr for a nullptr stream or a format value outside the
// three (nothing is written for those either). The text forms
// take exactly Size bytes from the position, so the stream must be at its
// start. JSON text (PersaJSON.h) is read into and written from persistent
// objects: without a target, a registered persistent class named by the
// member "ClassName" gives a new object on the default connector, else
// EPersaError "Cannot read object from JSON string "%s","; text that is no
// JSON raises EPersaStreamError with its line and column.
TPersistent* PersaReadObject(TStream* stream, TPersaStreamFormat format, TPersistent* object = nullptr);
void PersaWriteObject(TStream* stream, TPersaStreamFormat format, TPersistent* object);

// A TPersaStream reads or writes itself, keeping `processEvent` afterwards;
// any other stream is wrapped for the call. Nothing for a nullptr stream.
// `connector` is the creation argument of a new object.
TPersistent* PersaReadObjectFromStream(TStream* stream, TPersistent* object,
                                       const TPersaProcessObjectEvent& processEvent = {},
                                       TComponent* connector = nullptr);
void PersaWriteObjectToStream(TStream* stream, TPersistent* object,
                              const TPersaProcessObjectEvent& processEvent = {});

// Object XML text from a binary object stream and back (the text side skips
// one leading processing instruction).
void PersaObjectBinaryToText(TStream& input, TStream& output);
void PersaObjectTextToBinary(TStream& input, TStream& output);

// EPersaError "Classe %s non valida. Attesa %s" unless `object` or `expected`
// is nullptr or the object is of the expected class.
void PersaCheckClass(const TObject* object, const TClassInfo* expected);

// Registers the classes of this library; called once at start-up.
void RegisterPersaObjectsCoreClasses();
