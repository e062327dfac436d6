/*
 * Pins down the behaviour of library exceptions, streamable objects, named collections and the
 * streams that carry them. Ownership is watched from outside, through instance counters and flags
 * that outlive the objects concerned. The stream tests compare raw bytes and positions as well as
 * results, since a header with a wrong length would mislead whatever reads on from it. Writing
 * leaves the position behind the data, so tests that read back set it first.
 */
#include "PersaStreamable.h"

#include "Reflection.h"
#include "StringList.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// ---- Exceptions -------------------------------------------------------------------

// Counts its live instances, to see who keeps an exception alive.
class CountedError : public std::exception
{
public:
    CountedError() { ++alive; }
    // Throwing may copy the exception object. Without this count the destructor of such a copy
    // would push alive below the true number.
    CountedError(const CountedError&) { ++alive; }
    ~CountedError() override { --alive; }
    static inline int alive = 0;
};

QString originalMessage(const Exception& e)
{
    if (!e.OriginalException())
        return QStringLiteral("<none>");
    try {
        std::rethrow_exception(e.OriginalException());
    } catch (const Exception& inner) {
        return inner.Message();
    } catch (const std::exception&) {
        return QStringLiteral("<std>");
    }
}

TEST(EPersaError, KeepsOnlyTheExceptionBeingHandled)
{
    const EConvertError other(QStringLiteral("other"));
    try {
        throw EConvertError(QStringLiteral("inner"));
    } catch (const EConvertError& handled) {
        // What counts is the identity of the object being handled. The handler catches by
        // reference for that reason: catching by value would pass the address of a copy.
        EXPECT_EQ(originalMessage(EPersaError(QStringLiteral("x"), &handled)), "inner");
        // Another exception object, none at all: nothing is kept, not even
        // what the platform's base would remember.
        EXPECT_EQ(originalMessage(EPersaError(QStringLiteral("x"), &other)), "<none>");
        EXPECT_EQ(originalMessage(EPersaError(QStringLiteral("x"))), "<none>");
        EXPECT_EQ(originalMessage(EPersaStreamError(QStringLiteral("x"), &handled)), "inner");
    }
    // Outside a handler no exception is current, so even a valid pointer keeps nothing.
    EXPECT_EQ(originalMessage(EPersaError(QStringLiteral("x"), &other)), "<none>");
}

TEST(EPersaError, OwnsTheOriginalUntilItIsDestroyed)
{
    // The counter is static and shared by the whole program, so the checks below mean something
    // only if it starts from zero.
    ASSERT_EQ(CountedError::alive, 0);
    {
        // Declared outside the try so that it survives the handler and is destroyed at the end of
        // this block, before the last count.
        std::unique_ptr<EPersaError> outer;
        try {
            throw CountedError();
        } catch (const CountedError& handled) {
            // Must be built inside the handler, because only there is the exception still the
            // current one and able to be kept.
            outer = std::make_unique<EPersaError>(QStringLiteral("wrapped"), &handled);
        }
        // The handler has ended; the wrapping error still holds the original.
        EXPECT_EQ(CountedError::alive, 1);
        EXPECT_EQ(originalMessage(*outer), "<std>");
    }
    EXPECT_EQ(CountedError::alive, 0);
}

TEST(EPersaError, FormatsAndNamesItsClass)
{
    const EPersaRangeError range(QStringLiteral("Indice fuori dai limiti (%d)"), {7});
    EXPECT_EQ(range.Message(), "Indice fuori dai limiti (7)");
    EXPECT_EQ(range.ClassName(), "EPersaRangeError");
    EXPECT_EQ(EPersaError(QStringLiteral("m")).ClassName(), "EPersaError");
    EXPECT_EQ(EPersaStreamError(QStringLiteral("m")).ClassName(), "EPersaStreamError");
    EXPECT_EQ(EPersaValidationError(QStringLiteral("m")).ClassName(), "EPersaValidationError");
    EXPECT_EQ(EPersaConversionError(QStringLiteral("m")).ClassName(), "EPersaConversionError");

    // The check also accepts a derived exception, so these two lines prove the inheritance:
    // conversion errors are EPersaErrors, and stream errors are Exceptions.
    EXPECT_THROW(throw EPersaConversionError(QStringLiteral("m")), EPersaError);
    EXPECT_THROW(throw EPersaStreamError(QStringLiteral("m")), Exception);
}

TEST(PersaCheckClass, AcceptsNilsAndDescendantsOnly)
{
    TPersaCollectionItem item;
    TPersaStreamable streamable;
    // A null object fits any class, and a null class, in the next line, accepts any object.
    EXPECT_NO_THROW(PersaCheckClass(nullptr, &TPersaStreamable::ClassInfo()));
    EXPECT_NO_THROW(PersaCheckClass(&item, nullptr));
    EXPECT_NO_THROW(PersaCheckClass(&item, &TCollectionItem::ClassInfo()));
    EXPECT_NO_THROW(PersaCheckClass(&item, &TPersaCollectionItem::ClassInfo()));
    // Caught by hand because the text matters as well as the type: it names the class found and
    // the class expected.
    try {
        PersaCheckClass(&streamable, &TPersaCollectionItem::ClassInfo());
        FAIL() << "no error";
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), "Classe TPersaStreamable non valida. Attesa TPersaCollectionItem");
    }
}

// ---- Streamables -------------------------------------------------------------------------

TEST(TPersaStreamable, AssignsFromStreamablesOnly)
{
    TPersaStreamable target;
    TPersaStreamable source;
    TPersistent other;
    EXPECT_NO_THROW(target.Assign(&source));
    EXPECT_THROW(target.Assign(&other), EConvertError);
    // A null source is refused with the same error as a source of a foreign class, not ignored.
    EXPECT_THROW(target.Assign(nullptr), EConvertError);
}

TEST(TPersaStreamable, LoadsAndSavesThroughTheObjectStream)
{
    TPersaStreamable object;
    // A null stream is accepted in both directions and does nothing.
    EXPECT_NO_THROW(object.LoadFromStream(nullptr));
    EXPECT_NO_THROW(object.SaveToStream(nullptr));
    TMemoryStream stream;
    object.SaveToStream(&stream);
    // The class name has 16 letters, so two more bytes make up the 18.
    EXPECT_EQ(stream.Size(), 18); // the class name and the end marker
    // Saving left the position at the end, so there is nothing to read until the stream is
    // rewound.
    EXPECT_THROW(object.LoadFromStream(&stream), EReadError);
    stream.SetPosition(0);
    EXPECT_NO_THROW(object.LoadFromStream(&stream));
    EXPECT_EQ(stream.Position(), 18);
}

TEST(TPersaStreamable, CreatesInstancesThroughTheVirtualConstructor)
{
    // The test takes ownership of the new object through the unique_ptr.
    std::unique_ptr<TPersaStreamable> made(
        TPersaStreamable::CreateInstance(TPersaStreamable::ClassInfo(), nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TPersaStreamable");
    // An abstract class has none; a class outside the family is refused.
    EXPECT_EQ(TPersaStreamable::CreateInstance(TPersaAbstractObject::ClassInfo(), nullptr), nullptr);
    EXPECT_THROW(TPersaStreamable::CreateInstance(TPersistent::ClassInfo(), nullptr), EInvalidCast);
}

TEST(TPersaStreamable, ClassesAreRegisteredByName)
{
    for (const char* name : {"TPersaStreamable", "TPersaCollection", "TPersaCollectionItem",
                             "TPersaOwnedCollection", "TPersaAbstractObject", "TPersaAbstractAttribute"})
        EXPECT_NE(FindClass(QString::fromLatin1(name)), nullptr) << name;
    // The lookup by name ignores case.
    EXPECT_TRUE(GetClass(QStringLiteral("tpersaownedcollection")).InheritsFrom(TPersaCollection::ClassInfo()));
}

class TestAttribute : public TPersaAbstractAttribute
{
public:
    using TPersaAbstractAttribute::TPersaAbstractAttribute;
    void Initialize() override { ++initialized; }
    int initialized = 0;
};

TEST(TPersaAbstractAttribute, SettingTheMetadataInitializes)
{
    TPersaAbstractObject* owner = nullptr;
    TPersaCollectionItem metadata;
    TestAttribute attribute(owner, nullptr);
    EXPECT_EQ(attribute.GetAbstractOwner(), nullptr);
    // The count can only come from this call. A virtual call made in the base constructor would
    // not reach the override in TestAttribute.
    attribute.SetMetadata(&metadata);
    EXPECT_EQ(attribute.Metadata(), &metadata);
    EXPECT_EQ(attribute.initialized, 1);
}

TEST(TPersaNamedList, HasNoNameOfItsOwn)
{
    TPersaNamedList list;
    // The call is accepted but has no effect, and the name stays empty.
    list.SetName(QStringLiteral("Map"));
    EXPECT_EQ(list.Name(), "");
}

// ---- Collections -----------------------------------------------------------------------------

QStringList names(const TPersaCollection& c)
{
    QStringList result;
    for (int i = 0; i < c.Count(); ++i)
        result << c.Items(i)->Name();
    return result;
}

TPersaCollectionItem* addItem(TPersaCollection& c, const QString& name)
{
    // The cast is valid because the collection accepts only item classes that descend from
    // TPersaCollectionItem, as a later test shows.
    auto* item = static_cast<TPersaCollectionItem*>(c.Add());
    item->SetName(name);
    return item;
}

TEST(TPersaCollection, FindsItemsByNameIgnoringCase)
{
    TPersaCollection c;
    TPersaCollectionItem* alpha = addItem(c, QStringLiteral("Alpha"));
    TPersaCollectionItem* beta = addItem(c, QStringLiteral("Beta"));
    EXPECT_EQ(c.Find(QStringLiteral("BETA")), beta);
    EXPECT_EQ(c.Find(QStringLiteral("alpha")), alpha);
    EXPECT_EQ(c.Find(QStringLiteral("Gamma")), nullptr);
    EXPECT_EQ(c.IndexOf(QStringLiteral("beta")), 1);
    EXPECT_EQ(c.IndexOf(QStringLiteral("")), -1);
    EXPECT_EQ(c.IndexOf(beta), 1);
    // The cast picks the overload that takes an item; the calls above it with text use the one
    // that takes a name.
    EXPECT_EQ(c.IndexOf(static_cast<const TCollectionItem*>(nullptr)), -1);
}

TEST(TPersaCollection, ListsNonEmptyNamesIntoAClearedList)
{
    TPersaCollection c;
    addItem(c, QStringLiteral("One"));
    // An item without a name is left out of the list, and so is the "old" entry that was there
    // before the call.
    addItem(c, QString());
    addItem(c, QStringLiteral("Three"));
    TStringList list;
    list.Add(QStringLiteral("old"));
    c.GetItemNames(list);
    EXPECT_EQ(list.ToStringList(), QStringList({"One", "Three"}));
    // Zero means that each update begun on the list has also been ended.
    EXPECT_EQ(list.UpdateCount(), 0);
}

TEST(TPersaCollection, RemovesOnlyItsOwnItems)
{
    TPersaCollection mine;
    TPersaCollection theirs;
    addItem(mine, QStringLiteral("a"));
    addItem(mine, QStringLiteral("b"));
    // Has the same name as an item of the first collection, so only a search by identity can tell
    // the two apart.
    TPersaCollectionItem* foreign = addItem(theirs, QStringLiteral("b"));

    EXPECT_EQ(mine.IndexOf(foreign), -1);
    EXPECT_EQ(mine.Remove(foreign), -1);
    EXPECT_EQ(names(mine), QStringList({"a", "b"}));
    EXPECT_EQ(theirs.Count(), 1);

    // Returns the index the item had before it was removed; -1, as above, means that nothing was
    // removed.
    EXPECT_EQ(mine.Remove(mine.Items(1)), 1);
    EXPECT_EQ(names(mine), QStringList({"a"}));
}

TEST(TPersaCollection, TakesNamedItemClassesOnly)
{
    EXPECT_EQ(&TPersaCollection().ItemClass(), &TPersaCollectionItem::ClassInfo());
    // A plain TCollectionItem has no name to search by, so it is refused as early as the
    // constructor.
    EXPECT_THROW(TPersaCollection(TCollectionItem::ClassInfo()), EInvalidCast);
    std::unique_ptr<TPersaCollection> made(
        TPersaCollection::CreateInstance(TPersaCollection::ClassInfo(), nullptr));
    ASSERT_TRUE(made);
    EXPECT_EQ(&made->ItemClass(), &TPersaCollectionItem::ClassInfo());
}

TEST(TPersaCollectionItem, NameIsTheDisplayNameAndIsPublished)
{
    TPersaCollection c;
    TPersaCollectionItem* item = addItem(c, QStringLiteral("First"));
    EXPECT_EQ(item->DisplayName(), "First");
    // Setting the display name changes Name itself; the two are one value, not a copy kept
    // alongside.
    item->SetDisplayName(QStringLiteral("Renamed"));
    EXPECT_EQ(item->Name(), "Renamed");
    // Property names ignore case: "name" here and "Name" in the next line reach the same property.
    EXPECT_EQ(GetStrProp(*item, QStringLiteral("name")), "Renamed");
    SetStrProp(*item, QStringLiteral("Name"), QStringLiteral("ByProperty"));
    EXPECT_EQ(item->Name(), "ByProperty");

    // The second argument becomes the item's collection, so the count goes from 1 to 2. As made is
    // declared after c, it is destroyed first, while its collection still exists.
    std::unique_ptr<TPersaCollectionItem> made(
        TPersaCollectionItem::CreateInstance(TPersaCollectionItem::ClassInfo(), &c));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->Collection(), &c);
    EXPECT_EQ(c.Count(), 2);
}

TEST(TPersaCollectionItem, AssignCopiesTheName)
{
    TPersaCollectionItem source;
    source.SetName(QStringLiteral("Source"));
    TPersaCollectionItem target;
    target.Assign(&source);
    EXPECT_EQ(target.Name(), "Source");
    TPersistent other;
    EXPECT_THROW(target.Assign(&other), EConvertError);
}

TEST(TPersaOwnedCollection, AssignCopiesItemsAndKeepsItsOwner)
{
    TPersistent ownerA, ownerB;
    TPersaOwnedCollection a(&ownerA, TPersaCollectionItem::ClassInfo());
    TPersaOwnedCollection b(&ownerB, TPersaCollectionItem::ClassInfo());
    addItem(a, QStringLiteral("x"));
    addItem(a, QStringLiteral("y"));
    addItem(b, QStringLiteral("old"));
    // The items replace those of the target, so "old" is gone and nothing is appended to it. The
    // owner is not part of what is copied.
    b.Assign(&a);
    EXPECT_EQ(names(b), QStringList({"x", "y"}));
    EXPECT_EQ(b.Owner(), &ownerB);
    EXPECT_EQ(b.GetOwner(), &ownerB);
}

// ---- Streams -----------------------------------------------------------------------------------

class WatchedStream : public TMemoryStream
{
public:
    // The flag belongs to the test and must outlive the stream, since the destructor writes to it.
    explicit WatchedStream(bool* destroyed) : FDestroyed(destroyed) {}
    ~WatchedStream() override { *FDestroyed = true; }

private:
    bool* FDestroyed;
};

// Works only for a stream whose source is a memory stream, such as the one a stream makes for
// itself; the cast is not checked.
QByteArray bytesOf(TPersaStream& stream)
{
    return static_cast<TMemoryStream*>(stream.Source())->Data();
}

TEST(TPersaStream, OwnsOnlyTheSourcesItIsGivenToOwn)
{
    bool ownedGone = false, borrowedGone = false;
    auto* owned = new WatchedStream(&ownedGone);
    WatchedStream borrowed(&borrowedGone);
    {
        TPersaStream stream(owned, true);
        EXPECT_TRUE(stream.FreeSource());
        // Replacing the source destroys the owned one at once. Given without an ownership
        // argument, the new source is only borrowed, so the flag turns false.
        stream.SetSource(&borrowed);
        EXPECT_TRUE(ownedGone);
        EXPECT_FALSE(stream.FreeSource());
    }
    EXPECT_FALSE(borrowedGone);
}

TEST(TPersaStream, MakesAMemorySourceWhenNoneIsGiven)
{
    TPersaStream stream;
    stream.WriteBuffer(QByteArray("abcdef"));
    EXPECT_TRUE(stream.FreeSource());
    EXPECT_EQ(stream.Size(), 6);
    // Two back from the end of six bytes is position 4, which leaves "ef" to read.
    EXPECT_EQ(stream.Seek(-2, TSeekOrigin::soEnd), 4);
    EXPECT_EQ(stream.ReadBytes(2), "ef");
    stream.SetSize(3);
    EXPECT_EQ(bytesOf(stream), "abc");
}

// The position moves up to the next multiple of 4, and the stream grows only if that lies beyond
// its end. At 6 of 6 bytes both become 8; at 6 of 10 the position becomes 8 and the size stays 10.
TEST(TPersaStream, AlignsToFourBytes)
{
    struct Case
    {
        int size, position, alignedPosition, alignedSize;
    };
    const Case cases[] = {{6, 6, 8, 8}, {10, 6, 8, 10}, {8, 8, 8, 8}, {5, 5, 8, 8}, {7, 1, 4, 7}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        TPersaStream stream;
        stream.WriteBuffer(QByteArray(c.size, 'x'));
        stream.SetPosition(c.position);
        stream.AlignStream();
        EXPECT_EQ(stream.Position(), c.alignedPosition) << c.size << "/" << c.position;
        EXPECT_EQ(stream.Size(), c.alignedSize) << c.size << "/" << c.position;
        // Growth is filled with zero bytes. Where the size did not change, both sides are empty.
        EXPECT_EQ(bytesOf(stream).mid(c.size), QByteArray(c.alignedSize - c.size, '\0'));
    }
}

TEST(TPersaStream, WritesTheNullEntryOfAResourceFile)
{
    TPersaStream stream;
    stream.WriteResourceFileHeader();
    // Four groups of 4 bytes plus 16 zero bytes make 32, which is also the header size in the
    // second group, stored low byte first as 20000000.
    const QByteArray expected = QByteArray::fromHex("00000000" "20000000" "ffff0000" "ffff0000")
                                + QByteArray(16, '\0');
    EXPECT_EQ(bytesOf(stream), expected);
    stream.SetPosition(0);
    stream.ReadResourceFileHeader();
    EXPECT_EQ(stream.Position(), 32);
}

TEST(TPersaStream, WritesAndSkipsResourceEntryHeaders)
{
    TPersaStream stream;
    stream.WriteResourceFileHeader();
    stream.WriteResourceHeader(QStringLiteral("PERSAOBJECTS.MODEL"), 0x1234);
    // Skips the 32 bytes of the file header, so only the entry header is compared.
    const QByteArray header = bytesOf(stream).mid(32);
    // Numbers are stored low byte first: 0x1234 becomes 34120000, and the header size 68, or 0x44,
    // becomes 44000000.
    QByteArray expected = QByteArray::fromHex("34120000" "44000000" "ffff0a00");
    // The name is written in 16-bit code units, so each of these plain letters is followed by a
    // zero byte.
    for (const char c : QByteArray("PERSAOBJECTS.MODEL"))
        expected += QByteArray(1, c) + QByteArray(1, '\0');
    expected += QByteArray(2, '\0');                       // the terminating code unit
    expected += QByteArray(2, '\0');                       // padding to a multiple of 4
    expected += QByteArray::fromHex("00000000" "3000" "0604" "00000000" "00000000");
    EXPECT_EQ(header, expected);
    // The 18 letters give 2 * 19 + 28 = 66, and 2 bytes of padding bring it to 68.
    EXPECT_EQ(header.size(), 68);

    stream.SetPosition(32);
    stream.ReadResHeader();
    EXPECT_EQ(stream.Position(), 32 + 68);
}

TEST(TPersaStream, HeaderSizeFollowsTheNameLength)
{
    // 2 * (length + 1) + 28, plus 2 when the name's bytes leave the header unaligned.
    const std::pair<QString, int> cases[] = {{QStringLiteral("AB"), 36}, {QStringLiteral("ABC"), 36},
                                             {QStringLiteral("A"), 32}, {QString(), 32}};
    for (const auto& [name, headerSize] : cases) {
        TPersaStream stream;
        stream.WriteResourceHeader(name, 0);
        EXPECT_EQ(stream.Size(), headerSize) << name.toStdString();
        stream.SetPosition(4);
        // The size is turned into hex digits and followed by three zero bytes. This works for
        // sizes that need exactly two digits, as 32 (20) and 36 (24) do.
        EXPECT_EQ(stream.ReadBytes(4), QByteArray::fromHex(QByteArray::number(headerSize, 16) + "000000"));
        stream.SetPosition(0);
        stream.ReadResHeader();
        EXPECT_EQ(stream.Position(), headerSize);
    }
}

TEST(TPersaStream, RefusesAResourceHeaderTooShortToBeOne)
{
    TPersaStream stream;
    // The second number claims a header of 4 bytes, less than the 8 bytes needed to hold the two
    // numbers themselves.
    stream.WriteBuffer(QByteArray::fromHex("00000000" "04000000"));
    stream.SetPosition(0);
    EXPECT_THROW(stream.ReadResHeader(), EPersaStreamError);

    TPersaStream truncated;
    // Three bytes cannot fill even the first number, so this is a read error and not a complaint
    // about the header's content.
    truncated.WriteBuffer(QByteArray::fromHex("000000"));
    truncated.SetPosition(0);
    EXPECT_THROW(truncated.ReadResHeader(), EReadError);
}

TEST(TPersaStream, ReportsProcessedObjects)
{
    TPersaStream stream;
    TPersaStreamable object;
    TObject* sender = nullptr;
    TPersistent* seen = nullptr;
    stream.ObjectProcessed(&object); // no handler: nothing happens
    stream.SetOnProcessObject([&](TObject* s, TPersistent* o) {
        sender = s;
        seen = o;
    });
    stream.ObjectProcessed(&object);
    EXPECT_EQ(sender, &stream);
    EXPECT_EQ(seen, &object);
}

TEST(TPersaStream, FailedObjectResourceLeavesTheTargetUntouched)
{
    TPersaStream stream;
    stream.WriteResourceFileHeader();
    TPersistent object; // not a framework kind: it cannot be written
    // The entry is refused as a whole: the size stays at the 32 bytes of the file header, with no
    // entry header or partial data after it.
    EXPECT_THROW(stream.WriteObjectRes(QStringLiteral("model"), &object), EPersaStreamError);
    EXPECT_EQ(stream.Size(), 32);
}

TEST(TPersaStringStream, HoldsUtf16CodeUnits)
{
    TPersaStringStream stream(QString::fromUtf8("aé"));
    // Each character takes two bytes, low byte first: a is 6100 and é is e900. The new stream
    // starts at position 0, ready to be read.
    EXPECT_EQ(stream.Data(), QByteArray::fromHex("6100e900"));
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(stream.DataString(), QString::fromUtf8("aé"));
}

TEST(TPersaFileStream, OpensFilesAndNamesTheMissingOne)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("model.res"));
    {
        // The inner block closes the file before it is opened again below in a mode that denies
        // writing to others.
        TPersaFileStream out(fileName, fmCreate);
        out.WriteResourceFileHeader();
    }
    TPersaFileStream in(fileName, fmOpenRead | fmShareDenyWrite);
    EXPECT_EQ(in.Size(), 32);

    const QString noFolder = dir.filePath(QStringLiteral("no/such/folder/model.res"));
    try {
        // Creating a file in a folder that does not exist raises the create error, while opening a
        // missing file, further down, raises the open error. Both messages contain the path.
        TPersaFileStream none(noFolder, fmCreate);
        FAIL() << "no error";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().contains(noFolder)) << e.Message().toStdString();
    }

    const QString missing = dir.filePath(QStringLiteral("missing.res"));
    try {
        TPersaFileStream none(missing, fmOpenRead);
        FAIL() << "no error";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().contains(missing)) << e.Message().toStdString();
    }
}

TEST(TPersaResourceStream, MissingResourceIsTheResourceError)
{
    EXPECT_THROW(TPersaResourceStream(QStringLiteral("PersaObjects.NoSuchModel")), EResNotFound);
}

// ---- Object stream routines ----------------------------------------------------------------------

TEST(PersaReadObject, UnknownFormatReadsNothing)
{
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray("abc"));
    stream.SetPosition(1);
    // An unknown format returns null and consumes nothing, so the position stays at 1. Writing in
    // such a format leaves the size at 3.
    EXPECT_EQ(PersaReadObject(&stream, TPersaStreamFormat(7)), nullptr);
    EXPECT_EQ(stream.Position(), 1);
    PersaWriteObject(&stream, TPersaStreamFormat(7), nullptr);
    EXPECT_EQ(stream.Size(), 3);
    // Without a stream even a known format gives null and raises no error.
    EXPECT_EQ(PersaReadObject(nullptr, TPersaStreamFormat::sfXML), nullptr);
    EXPECT_EQ(PersaReadObjectFromStream(nullptr, nullptr), nullptr);
    EXPECT_NO_THROW(PersaWriteObjectToStream(nullptr, nullptr));
}

TEST(PersaReadObject, FormatsStillToComeSaySo)
{
    const TPersaStreamFormat formats[] = {TPersaStreamFormat::sfJSON};
    for (const TPersaStreamFormat format : formats) {
        TStringStream stream(QStringLiteral("<TPersaStreamable/>"));
        TPersaStreamable object;
        // The message is checked too, since other stream failures raise the same class.
        try {
            PersaReadObject(&stream, format, &object);
            FAIL() << EnumName(format).toStdString();
        } catch (const EPersaStreamError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("not supported"))) << e.Message().toStdString();
        }
        TMemoryStream out;
        EXPECT_THROW(PersaWriteObject(&out, format, &object), EPersaStreamError);
        // The refusal comes before any output, so the target is still empty.
        EXPECT_EQ(out.Size(), 0);
    }
}

TEST(PersaReadObject, TextFormsReadTheWholeStreamFromItsStart)
{
    TStringStream stream(QStringLiteral("<TPersaStreamable/>"));
    stream.SetPosition(3);
    EXPECT_THROW(PersaReadObject(&stream, TPersaStreamFormat::sfXML), EReadError);
}

TEST(PersaReadObjectFromStream, AnObjectStreamKeepsTheEventItWasGiven)
{
    TPersaStream stream;
    int oldCalls = 0, newCalls = 0;
    stream.SetOnProcessObject([&](TObject*, TPersistent*) { ++oldCalls; });
    // The stream is empty, so the read fails, but the handler passed in has already replaced the
    // old one and stays in place after the exception.
    EXPECT_THROW(PersaReadObjectFromStream(&stream, nullptr, [&](TObject*, TPersistent*) { ++newCalls; }),
                 EReadError);
    // Fires whichever handler is now installed; the null object is only passed along, and the
    // counters show that the new handler got it.
    stream.ObjectProcessed(nullptr);
    EXPECT_EQ(oldCalls, 0);
    EXPECT_EQ(newCalls, 1);
}

} // namespace
