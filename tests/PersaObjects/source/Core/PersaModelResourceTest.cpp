/*
 * Checks the class model that is embedded in the program as a resource. The raw stream is compared
 * with known leading and trailing bytes, then read into a TPersaModel whose class and attribute
 * totals are pinned one by one. Two round trips follow, through a resource file and through the
 * object text, and both must end in the same bytes they began with. The last test covers the
 * global model, which exists between PersaPersistenceStartup and PersaPersistenceShutdown. A
 * deliberate change to the embedded model means updating the totals here too.
 */
#include "Graphics.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "Streams.h"

#include "Object.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

QByteArray embeddedStream()
{
    TResourceStream resource(QStringLiteral("PersaObjects.Model"));
    return resource.Data();
}

TEST(PersaEmbeddedModel, StartsWithTheWorkedExample)
{
    // Names and text carry a length byte in front: 0x14 is 20, the length of TPersaClassMetadatas.
    // The literal is split after \x10 because the E of EDictionaryError is a hex digit and would
    // be read as part of the escape. The length adds up piece by piece to 21 + 20 + 5 + 2 + 16 +
    // 12 + 2 + 10 = 88.
    const QByteArray start = QByteArray("\x14TPersaClassMetadatas\x13TPersaClassMetadata\x04Name\x06\x10"
                                        "EDictionaryError\x0bPersistence\x07\x0apeEmbedded",
                                        0x15 + 0x14 + 5 + 2 + 16 + 12 + 2 + 10)
        + QByteArray(2, '\0') + QByteArray("\x13TPersaClassMetadata");
    const QByteArray stream = embeddedStream();
    EXPECT_EQ(stream.left(start.size()).toHex(), start.toHex());
    EXPECT_EQ(stream.right(2), QByteArray(2, '\0'));
}

TEST(PersaEmbeddedModel, LoadsAtStartUpToTheLastByte)
{
    TPersaModel model;
    TBytesStream stream(embeddedStream());
    PersaReadObjectFromStream(&stream, model.ClassMetadatas());
    // Reading has to stop exactly at the end; bytes left over would mean the reader and the stream
    // disagree on the layout.
    EXPECT_EQ(stream.Position(), stream.Size());

    TPersaClassMetadatas* classes = model.ClassMetadatas();
    // An assertion rather than an expectation, because the lines below index up to item 65.
    ASSERT_EQ(classes->Count(), 66);
    EXPECT_EQ(classes->Items(0)->Name(), QStringLiteral("EDictionaryError"));
    EXPECT_EQ(classes->Items(65)->Name(), QStringLiteral("EBvPersaError"));
    int parents = 0, stored = 0;
    for (int i = 0; i < classes->Count(); ++i) {
        parents += classes->Items(i)->ParentName().isEmpty() ? 0 : 1;
        stored += classes->Items(i)->StorageName().isEmpty() ? 0 : 1;
    }
    EXPECT_EQ(parents, 59);
    EXPECT_EQ(stored, 41);
    EXPECT_EQ(classes->Find(QStringLiteral("TBvDictModule"))->DefaultContainerName(), QStringLiteral("AutoViews"));

    TPersaClassMetadata* base = classes->Find(QStringLiteral("TPzPersaObject"));
    ASSERT_EQ(base->AttributeMetadataCount(), 2);
    TPersaAttributeMetadata* description = base->AttributeMetadatas()->Items(0);
    EXPECT_EQ(description->Name(), QStringLiteral("Description"));
    EXPECT_TRUE(description->IsIndexed());
    EXPECT_EQ(description->Size(), 200);
    EXPECT_EQ(description->StorageName(), QStringLiteral("DX"));

    struct Count {
        const char* className;
        int attributes;
    } counts[] = {{"TDictField", 41}, {"TDictIndex", 10}, {"TDictRelation", 11}, {"TDictTrigger", 12},
                  {"TDictStoredProc", 7}, {"TDictView", 7}, {"TDictScript", 9}, {"TDictTable", 17},
                  {"TDictModule", 14}, {"TDictLayout", 5}, {"TDictFieldType", 0}};
    // These totals count a class's own attributes; inherited ones show up in MemberMap, as the
    // TDictField check further down proves with 41 + 2 = 43.
    for (const Count& c : counts)
        EXPECT_EQ(classes->Find(QString::fromLatin1(c.className))->AttributeMetadataCount(), c.attributes)
            << c.className;
    TPersaAttributeMetadata* fields =
        classes->Find(QStringLiteral("TDictTable"))->AttributeMetadatas()->Find(QStringLiteral("DictFields"));
    EXPECT_EQ(fields->AttributeType(), TPersaAttributeType::atParts);
    EXPECT_EQ(fields->ObjectClassName(), QStringLiteral("TDictField"));

    int defaults = 0, nulls = 0, masks = 0, localized = 0;
    for (int i = 0; i < classes->Count(); ++i)
        for (int a = 0; a < classes->Items(i)->AttributeMetadataCount(); ++a) {
            TPersaAttributeMetadata* m = classes->Items(i)->AttributeMetadatas()->Items(a);
            defaults += m->DefaultValue().isEmpty() ? 0 : 1;
            nulls += m->UseNull() ? 1 : 0;
            masks += m->EditMask().isEmpty() ? 0 : 1;
            localized += m->IsLocalized() ? 1 : 0;
        }
    int attributes = 0, storage = 0, sizes = 0, objectClasses = 0;
    for (int i = 0; i < classes->Count(); ++i)
        for (int a = 0; a < classes->Items(i)->AttributeMetadataCount(); ++a) {
            TPersaAttributeMetadata* m = classes->Items(i)->AttributeMetadatas()->Items(a);
            ++attributes;
            storage += m->StorageName().isEmpty() ? 0 : 1;
            sizes += m->Size() != 0 ? 1 : 0;
            objectClasses += m->ObjectClassName().isEmpty() ? 0 : 1;
        }
    EXPECT_EQ(attributes, 479);
    EXPECT_EQ(storage, 380);
    EXPECT_EQ(sizes, 265);
    EXPECT_EQ(objectClasses, 47);
    EXPECT_EQ(defaults, 6);
    EXPECT_EQ(nulls, 2);
    EXPECT_EQ(masks, 2);
    EXPECT_EQ(localized, 1);
    TPersaAttributeMetadata* expiry =
        classes->Find(QStringLiteral("TPzObjectLocker"))->AttributeMetadatas()->Find(QStringLiteral("LockExpiration"));
    EXPECT_EQ(expiry->EditMask(), QStringLiteral("!99/99/9999 99:99;1; "));
    EXPECT_EQ(classes->Find(QStringLiteral("TFunction"))->AttributeMetadataCount(), 31);
    EXPECT_EQ(classes->Find(QStringLiteral("TUser"))->AttributeMetadataCount(), 16);

    TPersaClassMetadata* field = classes->Find(QStringLiteral("TDictField"));
    EXPECT_EQ(field->AttributeMetadataCount(), 41);
    // Own attributes first, then the inherited Description and UpdateTimeStamp.
    EXPECT_EQ(field->MemberMap()->Count(), 43);
    EXPECT_EQ(field->AttributeMetadatas()->Find(QStringLiteral("FldType"))->ObjectClassName(),
              QStringLiteral("TDictFieldType"));
}

TEST(PersaEmbeddedModel, ResourceFileRoundTripsByteForByte)
{
    QTemporaryDir dir;
    TPersaModel model;
    TBytesStream stream(embeddedStream());
    PersaReadObjectFromStream(&stream, model.ClassMetadatas());
    const QString first = dir.filePath(QStringLiteral("model.res"));
    // Comparing two saved files alone would miss an error made the same way both times, so the
    // first file is also compared with bytes assembled by hand below.
    model.SaveToResFile(first);
    TPersaModel back;
    back.LoadFromResFile(first);
    const QString second = dir.filePath(QStringLiteral("again.res"));
    back.SaveToResFile(second);
    TMemoryStream a, b;
    a.LoadFromFile(first);
    b.LoadFromFile(second);
    EXPECT_EQ(a.Data(), b.Data());

    // The whole file: the null entry of a 32-bit resource file, the header
    // of one RCDATA entry "PERSAOBJECTS.MODEL", the stream, zero padding.
    const auto le32 = [](quint32 v) {
        // Lowest byte first, whatever the host's byte order: 68 becomes 44 00 00 00.
        QByteArray bytes(4, '\0');
        for (int i = 0; i < 4; ++i)
            bytes[i] = char((v >> (8 * i)) & 0xFF);
        return bytes;
    };
    const QByteArray data = embeddedStream();
    // The null entry takes 4 + 4 + 8 + 16 = 32 bytes, the header size it states itself.
    QByteArray expected = le32(0) + le32(32) + QByteArray("\xFF\xFF\x00\x00\xFF\xFF\x00\x00", 8) + QByteArray(16, '\0');
    // The header size 68 is made of 8 bytes for the two sizes, 4 for the type, 36 for the 18
    // UTF-16 characters of the name, 2 for its zero, 2 of padding and 16 for the closing fields.
    expected += le32(quint32(data.size())) + le32(68) + QByteArray("\xFF\xFF\x0A\x00", 4);
    for (QChar c : QStringLiteral("PERSAOBJECTS.MODEL"))
        expected += QByteArray(1, char(c.unicode())) + QByteArray(1, '\0');
    expected += QByteArray(2, '\0');   // the name's terminating zero
    expected += QByteArray(2, '\0');   // padding to a multiple of 4
    expected += le32(0) + QByteArray("\x30\x00\x06\x04", 4) + le32(0) + le32(0);
    ASSERT_EQ(expected.size(), 100);
    // The outer remainder turns a padding of 4 into 0 when the size is already a multiple of 4; a
    // size of 4n + 1 gets 3 bytes.
    expected += data + QByteArray((4 - data.size() % 4) % 4, '\0');
    EXPECT_EQ(a.Data().toHex().toStdString(), expected.toHex().toStdString());
}

TEST(PersaEmbeddedModel, RoundTripsThroughTheObjectText)
{
    TPersaModel model;
    TBytesStream stream(embeddedStream());
    PersaReadObjectFromStream(&stream, model.ClassMetadatas());
    TBytesStream text;
    PersaWriteObject(&text, TPersaStreamFormat::sfXML, model.ClassMetadatas());

    TPersaModel back;
    // Writing leaves the position at the end, so the stream is rewound before it is read.
    text.SetPosition(0);
    PersaReadObject(&text, TPersaStreamFormat::sfXML, back.ClassMetadatas());
    ASSERT_EQ(back.ClassMetadatas()->Count(), 66);
    TBytesStream binary;
    // The binary form is written from the model that came through the text, so anything the text
    // lost would show up as a difference from the embedded bytes.
    PersaWriteObject(&binary, TPersaStreamFormat::sfBinary, back.ClassMetadatas());
    EXPECT_EQ(binary.Bytes(), embeddedStream());
    TBytesStream again;
    PersaWriteObject(&again, TPersaStreamFormat::sfXML, back.ClassMetadatas());
    EXPECT_EQ(again.Bytes(), text.Bytes());
}

TEST(PersaEmbeddedModel, StartUpLoadsTheGlobalModelAndShutDownFreesIt)
{
    PersaPersistenceStartup();
    EXPECT_EQ(PersaModel()->ClassMetadatas()->Count(), 66);
    // The lower-case name shows that the lookup ignores case. Find answers null for an unknown
    // class, whereas Get throws.
    EXPECT_NE(PersaFindClassMetadata(QStringLiteral("tdicttable")), nullptr);
    EXPECT_THROW(PersaGetClassMetadata(QStringLiteral("TNothing")), EPersaError);
    EXPECT_EQ(PersaGraphicClass(4), &TPngImage::ClassInfo());
    for (const char* streamed : {"TPersaClassMetadata", "TPersaObjectReference", "TPersaConnectionDefs",
                                 "TPersaConnectionDef"})
        EXPECT_NE(FindClass(QString::fromLatin1(streamed)), nullptr) << streamed;
    // The caller owns the maps it gets back, hence the unique_ptr.
    std::unique_ptr<TPersaAttributeMaps> maps(PersaCreateStorageMaps());
    ASSERT_TRUE(maps);
    EXPECT_NE(maps->Find(QStringLiteral("XMLClasses")), nullptr);
    PersaPersistenceShutdown();
    // Shutting down also undoes the graphic class registration checked above.
    EXPECT_EQ(PersaGraphicClass(4), nullptr);
}

} // namespace
