/*
 * Checks the class and attribute metadata from their stream form up to the rules that derive
 * tables and maps from them. The helpers build small models, and streamOf turns one into bytes
 * that are compared with hand-assembled ones, read back and written again. The resource tests put
 * the same model into a .res file and check its layout and merging. The remaining tests cover
 * inheritance between classes, linked by parent name, the flags and type names of attributes, and
 * the conversion routines. Several expected messages are Italian and compared whole, so rewording
 * one breaks a test.
 */
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "Streams.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Goes through the collection's own Add, so the attribute belongs to its class from the start.
// Tests do not free the result, except where deleting it is the way to remove it.
TPersaAttributeMetadata* addAttribute(TPersaClassMetadata* c, const QString& name,
                                      TPersaAttributeType type = TPersaAttributeType::atString)
{
    TPersaAttributeMetadata* a = c->AttributeMetadatas()->Add();
    a->SetName(name);
    a->SetAttributeType(type);
    return a;
}

// The parent is given by name only and need not exist yet: one test adds TA with parent TB before
// TB is there.
TPersaClassMetadata* addClass(TPersaClassMetadatas& classes, const QString& name, const QString& parent = QString(),
                              TPersaPersistence persistence = TPersaPersistence::peEmbedded,
                              const QString& storage = QString())
{
    TPersaClassMetadata* c = classes.Add();
    c->SetName(name);
    c->SetParentName(parent);
    c->SetPersistence(persistence);
    c->SetStorageName(storage);
    return c;
}

// Builds a length-prefixed string as the stream holds it: name("Name") is the byte 04 followed by
// the four letters. The length has a single byte, so texts must stay within 255 characters.
QByteArray name(const char* text)
{
    return QByteArray(1, char(qstrlen(text))) + text;
}

// Writes into a fresh stream on each call, so two results can be compared directly.
QByteArray streamOf(TPersistent* object)
{
    TBytesStream stream;
    PersaWriteObjectToStream(&stream, object);
    return stream.Bytes();
}

TEST(PersaModelStream, WorkedExampleByteForByte)
{
    TPersaClassMetadatas classes;
    addClass(classes, QStringLiteral("EDictionaryError"));
    // A string value is 06, a length byte and the text: 0x10 is 16, the length of
    // EDictionaryError. An enumeration is 07 followed by its name in the same way, 0x0a being 10
    // for peEmbedded. The first two zeros close the class item, the last two the collection. The
    // empty parent and storage names are not written at all.
    const QByteArray expected = name("TPersaClassMetadatas") + name("TPersaClassMetadata") + name("Name")
        + QByteArray("\x06\x10", 2) + "EDictionaryError" + name("Persistence") + QByteArray("\x07\x0a", 2)
        + "peEmbedded" + QByteArray(2, '\0') + QByteArray(2, '\0');
    // Compared as hex so that a failure prints readable bytes.
    EXPECT_EQ(streamOf(&classes).toHex(), expected.toHex());
}

TEST(PersaModelStream, AttributesFollowThePropertiesOfTheirClass)
{
    TPersaClassMetadatas classes;
    TPersaClassMetadata* base = addClass(classes, QStringLiteral("TPzPersaObject"));
    TPersaAttributeMetadata* description = addAttribute(base, QStringLiteral("Description"));
    description->SetIsIndexed(true);
    description->SetIsRequired(true);
    // 200 does not fit a signed byte, so the stream must use the two-byte form: 03 and then c8 00,
    // low byte first.
    description->SetSize(200);
    description->SetStorageName(QStringLiteral("DX"));
    TPersaAttributeMetadata* stamp = addAttribute(base, QStringLiteral("UpdateTimeStamp"),
                                                  TPersaAttributeType::atDateTime);
    stamp->SetIsRequired(true);
    stamp->SetStorageName(QStringLiteral("UPDTIMESTAMP"));

    // The one-byte values for false and true, and the zero that ends a list. False flags are still
    // written, whereas the second attribute, which sets no size, has no Size entry.
    const QByteArray f("\x08", 1), t("\x09", 1), z(1, '\0');
    // Escapes and the text after them are separate literals on purpose: a hex escape takes in as
    // many hex digits as follow, so "\x0a" run together with "atDateTime" would swallow the a. The
    // explicit lengths keep zero bytes such as the one in the size.
    const QByteArray expected = name("TPersaClassMetadatas") + name("TPersaClassMetadata") + name("Name")
        + QByteArray("\x06\x0e", 2) + "TPzPersaObject" + name("Persistence") + QByteArray("\x07\x0a", 2)
        + "peEmbedded" + name("TPersaAttributeMetadatas")
        + name("TPersaAttributeMetadata") + name("Name") + QByteArray("\x06\x0b", 2) + "Description"
        + name("AttributeType") + QByteArray("\x07\x08", 2) + "atString" + name("IsIndexed") + t
        + name("IsRequired") + t + name("IsUnique") + f + name("Size") + QByteArray("\x03\xc8\x00", 3)
        + name("StorageName") + QByteArray("\x06\x02", 2) + "DX" + z + z
        + name("TPersaAttributeMetadata") + name("Name") + QByteArray("\x06\x0f", 2) + "UpdateTimeStamp"
        + name("AttributeType") + QByteArray("\x07\x0a", 2) + "atDateTime" + name("IsIndexed") + f
        + name("IsRequired") + t + name("IsUnique") + f + name("StorageName") + QByteArray("\x06\x0c", 2)
        + "UPDTIMESTAMP" + z + z
        + z + z  // end of the attribute items, end of the attribute collection object
        + z + z  // end of the class item's entries, end of the class item
        + z + z; // end of the class items, end of the collection object
    EXPECT_EQ(streamOf(&classes).toHex(), expected.toHex());

    TBytesStream stream(expected);
    TPersaClassMetadatas back;
    PersaReadObjectFromStream(&stream, &back);
    // All closing zeros must be consumed; a reader that stopped early would leave the next object
    // in a stream misaligned.
    EXPECT_EQ(stream.Position(), stream.Size());
    ASSERT_EQ(back.Count(), 1);
    ASSERT_EQ(back.Items(0)->AttributeMetadatas()->Count(), 2);
    EXPECT_EQ(back.Items(0)->AttributeMetadatas()->Items(0)->Size(), 200);
    EXPECT_EQ(back.Items(0)->AttributeMetadatas()->Items(1)->AttributeType(), TPersaAttributeType::atDateTime);
    // Writing the copy again also covers the properties that the checks above do not look at.
    EXPECT_EQ(streamOf(&back), expected);
}

TEST(PersaModelStream, WrongClassesAndUnknownPropertiesAreRefused)
{
    TPersaClassMetadatas classes;
    addClass(classes, QStringLiteral("A"));
    const QByteArray good = streamOf(&classes);
    {
        // The bytes are intact here; the refusal comes from the target being of another class than
        // the stream names.
        TBytesStream stream(good);
        TPersaAttributeMetadatas other;
        EXPECT_THROW(PersaReadObjectFromStream(&stream, &other), EPersaStreamError);
    }
    {
        // The replacement has the same length, so the framing stays valid and only the property
        // name is unknown. The leading 04 keeps the match to the property itself and away from
        // longer names.
        QByteArray bad = good;
        bad.replace(QByteArray("\x04Name", 5), QByteArray("\x04Nome", 5));
        TBytesStream stream(bad);
        TPersaClassMetadatas back;
        EXPECT_THROW(PersaReadObjectFromStream(&stream, &back), EReadError);
    }
    {
        // With no target object the class has to be found by the name in the stream, hence a
        // different exception.
        TBytesStream stream(name("TNoSuchClass") + QByteArray(2, '\0'));
        EXPECT_THROW(PersaReadObjectFromStream(&stream, nullptr), EClassNotFound);
    }
    // Cuts the stream at every length from 0 to one byte short of whole. Even the last closing
    // zero is required, so a truncated model is not accepted as a smaller one.
    for (int cut = 0; cut < good.size(); ++cut) {
        TBytesStream stream(good.left(cut));
        TPersaClassMetadatas back;
        EXPECT_THROW(PersaReadObjectFromStream(&stream, &back), EReadError) << cut;
    }
}

TEST(PersaModelStream, BinaryFormatOfTheStreamRoutines)
{
    TPersaClassMetadatas classes;
    addAttribute(addClass(classes, QStringLiteral("TA")), QStringLiteral("X"));
    TMemoryStream stream;
    PersaWriteObject(&stream, TPersaStreamFormat::sfBinary, &classes);
    // Writing leaves the position at the end, so it must go back to 0 before reading.
    stream.SetPosition(0);
    // Without a target the routine creates the object itself and the caller owns it.
    std::unique_ptr<TPersistent> back(PersaReadObject(&stream, TPersaStreamFormat::sfBinary));
    auto* read = dynamic_cast<TPersaClassMetadatas*>(back.get());
    ASSERT_TRUE(read);
    ASSERT_EQ(read->Count(), 1);
    EXPECT_EQ(read->Items(0)->AttributeMetadatas()->Items(0)->Name(), QStringLiteral("X"));
    EXPECT_EQ(stream.Position(), stream.Size());

    stream.SetPosition(0);
    TPersaAttributeMetadatas wrong;
    // The lambda gives back an empty string if nothing is thrown, which then fails the comparison.
    // The message names the class found first and the expected one second.
    EXPECT_EQ(QString::fromUtf8([&] {
                  try {
                      PersaReadObject(&stream, TPersaStreamFormat::sfBinary, &wrong);
                  } catch (const EPersaStreamError& e) {
                      return e.Message().toStdString();
                  }
                  return std::string();
              }().c_str()),
              QStringLiteral("Classe TPersaClassMetadatas inattesa. Prevista classe TPersaAttributeMetadatas"));
    // A bare TPersistent is refused on writing already, not only when someone tries to read it.
    TPersistent plain;
    TMemoryStream out;
    EXPECT_THROW(PersaWriteObject(&out, TPersaStreamFormat::sfBinary, &plain), EPersaStreamError);
}

TEST(PersaModelResource, WritesReadsAndWritesAgainIdentically)
{
    // The directory and both files are removed when the test ends.
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("a.res"));
    const QString second = dir.filePath(QStringLiteral("b.res"));
    TPersaModel model;
    TPersaClassMetadata* c = addClass(*model.ClassMetadatas(), QStringLiteral("TDictTable"),
                                      QStringLiteral("TPzPersaObject"), TPersaPersistence::peStored,
                                      QStringLiteral("XMLClasses"));
    addAttribute(c, QStringLiteral("TabLgName"))->SetSize(60);
    addClass(*model.ClassMetadatas(), QStringLiteral("TPzPersaObject"));
    model.SaveToResFile(first);

    TMemoryStream file;
    file.LoadFromFile(first);
    const QByteArray bytes = file.Data();
    // Has to be an ASSERT: the checks below index up to byte 99, that is 32 bytes of leading entry
    // and 68 of header.
    ASSERT_GE(bytes.size(), 100);
    // A 32-bit .res file opens with an empty entry of 32 bytes: data size 0, header size 0x20,
    // zero type and name, and 16 further zero bytes.
    EXPECT_EQ(bytes.left(32).toHex(), QByteArray("00000000200000" "00ffff0000ffff0000" + QByteArray(32, '0')));
    // Entry header: DataSize, HeaderSize 68, RCDATA, the upper-case name.
    const quint32 dataSize = quint8(bytes[32]) | quint8(bytes[33]) << 8 | quint8(bytes[34]) << 16;
    // 0x44 is 68: 8 bytes for the two sizes, 4 for the type, 38 for the name with its terminator,
    // 2 of padding and 16 for the fixed fields after it.
    EXPECT_EQ(bytes.mid(36, 4).toHex(), QByteArray("44000000"));
    EXPECT_EQ(bytes.mid(40, 4).toHex(), QByteArray("ffff0a00"));
    // 18 UTF-16 units take bytes 44 to 79 and the terminator 80 and 81, which leaves two padding
    // bytes before the next field at 84.
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 44), 18),
              QStringLiteral("PERSAOBJECTS.MODEL"));
    EXPECT_EQ(bytes.mid(82, 2).toHex(), QByteArray("0000")); // padding
    EXPECT_EQ(bytes.mid(84, 4).toHex(), QByteArray("00000000"));
    EXPECT_EQ(bytes.mid(88, 4).toHex(), QByteArray("30000604"));
    EXPECT_EQ(bytes.mid(92, 8).toHex(), QByteArray("0000000000000000"));
    EXPECT_EQ(bytes.size() % 4, 0);
    // The stored size leaves out the padding, so it is rounded up to a multiple of 4 here: 10
    // bytes of data would occupy 12.
    EXPECT_EQ(bytes.size(), 32 + 68 + int((dataSize + 3) / 4 * 4));

    TPersaModel back;
    back.LoadFromResFile(first);
    ASSERT_EQ(back.ClassMetadatas()->Count(), 2);
    EXPECT_EQ(back.ClassMetadatas()->Items(0)->StorageName(), QStringLiteral("XMLClasses"));
    back.SaveToResFile(second);
    TMemoryStream again;
    again.LoadFromFile(second);
    // The whole file is compared, so a save must not contain anything that varies between runs,
    // such as a time.
    EXPECT_EQ(again.Data(), bytes);
}

TEST(PersaModelResource, MergeReplacesWholeClassesAndKeepsTheOthers)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("m.res"));
    TPersaModel source;
    // One class that the target model also has and one that it lacks, to cover replacing and
    // adding in a single merge.
    TPersaClassMetadata* table = addClass(*source.ClassMetadatas(), QStringLiteral("TDictTable"));
    addAttribute(table, QStringLiteral("New"));
    addClass(*source.ClassMetadatas(), QStringLiteral("TAdded"));
    source.SaveToResFile(file);

    TPersaModel model;
    // Spelled in lower case to show that classes are matched without regard to case.
    TPersaClassMetadata* old = addClass(*model.ClassMetadatas(), QStringLiteral("tdicttable"));
    addAttribute(old, QStringLiteral("Old1"));
    addAttribute(old, QStringLiteral("Old2"));
    addClass(*model.ClassMetadatas(), QStringLiteral("TKept"));
    model.MergeFromResFile(file);
    TPersaClassMetadatas* classes = model.ClassMetadatas();
    // Two classes on each side with one in common make three.
    ASSERT_EQ(classes->Count(), 3);
    // One attribute and not three: the incoming class takes the place of the old one, at the same
    // position, and their attributes are not combined. The lookup goes through Items again because
    // the pointer in old need not outlive the merge.
    EXPECT_EQ(classes->Items(0)->AttributeMetadatas()->Count(), 1);
    EXPECT_EQ(classes->Items(0)->AttributeMetadatas()->Items(0)->Name(), QStringLiteral("New"));
    EXPECT_EQ(classes->Items(1)->Name(), QStringLiteral("TKept"));
    EXPECT_EQ(classes->Items(2)->Name(), QStringLiteral("TAdded"));
}

TEST(PersaClassMetadata, EmptinessAndTableNames)
{
    TPersaClassMetadatas classes;
    TPersaClassMetadata* c = addClass(classes, QStringLiteral("TDictTable"));
    // A class that has just its name counts as empty; a storage name is enough to change that, as
    // the lines below show.
    EXPECT_TRUE(c->IsEmpty());
    EXPECT_EQ(c->TableName(), QStringLiteral("DictTable"));
    c->SetStorageName(QStringLiteral("X"));
    EXPECT_FALSE(c->IsEmpty());
    // A table name equal to the default one is not stored: the storage name is cleared, so the
    // table keeps following the class name.
    c->SetTableName(QStringLiteral("DictTable"));
    EXPECT_EQ(c->StorageName(), QString());
    c->SetTableName(QStringLiteral("Tables"));
    EXPECT_EQ(c->StorageName(), QStringLiteral("Tables"));
    TPersaClassMetadata* d = addClass(classes, QStringLiteral("Dictionary"));
    EXPECT_EQ(d->TableName(), QStringLiteral("Dictionary"));
    // The prefix is recognised by its first letter alone, in either case, so even an ordinary word
    // starting with t loses it.
    EXPECT_EQ(addClass(classes, QStringLiteral("tiny"))->TableName(), QStringLiteral("iny"));
}

TEST(PersaClassMetadata, MemberAndStorageMaps)
{
    // Three generations where only the outer two are stored. TMiddle is embedded, so it has no
    // table of its own and its attributes go into the table of its stored descendant.
    TPersaClassMetadatas classes;
    TPersaClassMetadata* root = addClass(classes, QStringLiteral("TRoot"), {}, TPersaPersistence::peStored);
    TPersaClassMetadata* middle = addClass(classes, QStringLiteral("TMiddle"), QStringLiteral("TRoot"));
    TPersaClassMetadata* leaf = addClass(classes, QStringLiteral("TLeaf"), QStringLiteral("TMiddle"),
                                         TPersaPersistence::peStored);
    addAttribute(root, QStringLiteral("R"));
    addAttribute(root, QStringLiteral("Shared"));
    addAttribute(middle, QStringLiteral("M"));
    addAttribute(leaf, QStringLiteral("L"));
    // Differs from the root's attribute in case only, so it must hide that one rather than stand
    // beside it.
    TPersaAttributeMetadata* leafShared = addAttribute(leaf, QStringLiteral("SHARED"));

    TPersaAttributeMap* members = leaf->MemberMap();
    // Five attributes are declared but four remain: the class's own come first, then those of each
    // ancestor going upwards, and the root's Shared is hidden by SHARED.
    ASSERT_EQ(members->Count(), 4);
    EXPECT_EQ(members->Items(0)->Name(), QStringLiteral("L"));
    EXPECT_EQ(members->Items(1), leafShared);
    EXPECT_EQ(members->Items(2)->Name(), QStringLiteral("M"));
    EXPECT_EQ(members->Items(3)->Name(), QStringLiteral("R"));

    TPersaAttributeMap* storage = leaf->StorageMap();
    // L, SHARED and M. The walk up takes in the embedded TMiddle and stops at TRoot, which has its
    // own map.
    ASSERT_EQ(storage->Count(), 3);
    EXPECT_EQ(storage->Items(2)->Name(), QStringLiteral("M"));
    EXPECT_EQ(middle->StorageMap(), nullptr);

    TPersaAttributeMaps* maps = leaf->StorageMaps();
    // One map for each stored class in the line, named after its table and starting with the class
    // itself. RootMap is therefore the leaf's map, not that of the topmost ancestor.
    ASSERT_EQ(maps->Count(), 2);
    EXPECT_EQ(maps->Items(0)->Name(), QStringLiteral("Leaf"));
    EXPECT_EQ(maps->Items(1)->Name(), QStringLiteral("Root"));
    EXPECT_EQ(maps->RootMap(), maps->Items(0));
    // The search goes by the name of an attribute inside a map, ignoring case, and not by the name
    // of the map.
    EXPECT_EQ(maps->FindMap(QStringLiteral("r")), maps->Items(1));

    // Removing an ancestor's attribute rebuilds the descendants' maps too.
    delete root->AttributeMetadatas()->Find(QStringLiteral("R"));
    // L, SHARED and M are left. The map is asked for again, because the pointer in members may be
    // stale once the maps are rebuilt.
    EXPECT_EQ(leaf->MemberMap()->Count(), 3);
    // Removing the parent class leaves the name behind, not a dangling class.
    delete classes.Find(QStringLiteral("TMiddle"));
    EXPECT_EQ(leaf->ParentName(), QStringLiteral("TMiddle"));
    EXPECT_EQ(leaf->Parent(), nullptr);
    // Only L and SHARED remain: without TMiddle the chain to TRoot is broken, so the root's
    // attributes are out of reach too.
    EXPECT_EQ(leaf->MemberMap()->Count(), 2);

    // The caller owns the result. TLeaf and TRoot, the two stored classes still present, supply
    // one map each.
    std::unique_ptr<TPersaAttributeMaps> merged(PersaCreateStorageMaps(&classes));
    ASSERT_EQ(merged->Count(), 2);
}

TEST(PersaClassMetadata, ParentCyclesStayFinite)
{
    // TA and TB name each other as parent. The walk over the ancestors has to notice that it is
    // back at its start, or it would not end; X must also be counted once only.
    TPersaClassMetadatas classes;
    TPersaClassMetadata* a = addClass(classes, QStringLiteral("TA"), QStringLiteral("TB"));
    addClass(classes, QStringLiteral("TB"), QStringLiteral("TA"));
    addAttribute(a, QStringLiteral("X"));
    EXPECT_EQ(a->MemberMap()->Count(), 1);
}

// A primary key must be required, and a required attribute cannot allow nulls. Each setter keeps
// this true by changing the other flags, so the order of the calls decides the result and the last
// one wins.
TEST(PersaAttributeMetadata, CoupledFlags)
{
    TPersaAttributeMetadata a;
    a.SetIsPrimaryKey(true);
    EXPECT_TRUE(a.IsRequired());
    // Allowing nulls clears the required flag, and the key flag falls with it.
    a.SetUseNull(true);
    EXPECT_FALSE(a.IsRequired());
    EXPECT_FALSE(a.IsPrimaryKey());
    a.SetIsRequired(true);
    EXPECT_FALSE(a.UseNull());
    a.SetIsPrimaryKey(true);
    // Dropping the requirement alone also ends the key.
    a.SetIsRequired(false);
    EXPECT_FALSE(a.IsPrimaryKey());
}

TEST(PersaAttributeMetadata, TypeNamesClassesAndChecks)
{
    TPersaClassMetadatas classes;
    TPersaClassMetadata* c = addClass(classes, QStringLiteral("TDictTable"));
    TPersaAttributeMetadata* a = addAttribute(c, QStringLiteral("Fields"), TPersaAttributeType::atParts);
    EXPECT_EQ(a->AttributeTypeName(), QStringLiteral("Parts"));
    // An empty type name is ignored and leaves the type as it was.
    a->SetAttributeTypeName(QString());
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atParts);
    a->SetAttributeTypeName(QStringLiteral("memo"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atMemo);
    try {
        a->SetAttributeTypeName(QStringLiteral("Nope"));
        // Without this the test would pass silently if no exception came.
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Tipo non supportato: Nope"));
    }
    // Setting the class name also sets the type, and the name reads back in its proper spelling
    // rather than as typed.
    a->SetAttributeClassName(QStringLiteral("tpersastring"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atString);
    EXPECT_EQ(a->AttributeClassName(), QStringLiteral("TPersaString"));
    // A class name that is not known is accepted here and turns the type to atUnknown; the error
    // comes only when an attribute is to be created.
    a->SetAttributeClassName(QStringLiteral("TOther"));
    EXPECT_EQ(a->AttributeType(), TPersaAttributeType::atUnknown);
    EXPECT_EQ(a->Category(), TPersaAttributeCategory::acUnknown);
    EXPECT_THROW(a->CreateAttribute(nullptr), EPersaError);
    try {
        a->CheckIsIndexed();
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'attributo ('Fields') nella classe TDictTable non è indicizzato"));
    }
    EXPECT_EQ(a->ClassMetadataName(), QStringLiteral("TDictTable"));
    // An attribute outside any class must still be able to name its owner, so it answers with a
    // placeholder instead of failing.
    TPersaAttributeMetadata loose;
    EXPECT_EQ(loose.ClassMetadataName(), QStringLiteral("[Non assegnato]"));

    // The default mark is kept in the class as the name of the attribute, so setting and clearing
    // it here changes DefaultContainerName.
    a->SetIsDefault(true);
    EXPECT_EQ(c->DefaultContainerName(), QStringLiteral("Fields"));
    EXPECT_TRUE(a->IsDefault());
    a->SetIsDefault(false);
    EXPECT_EQ(c->DefaultContainerName(), QString());

    // As with table names, a field name equal to the attribute's own name is not stored.
    a->SetFieldName(QStringLiteral("Fields"));
    EXPECT_EQ(a->StorageName(), QString());
    a->SetFieldName(QStringLiteral("FLD"));
    EXPECT_EQ(a->FieldName(), QStringLiteral("FLD"));
}

TEST(PersaPersistence, ClassPrefixAndConversions)
{
    EXPECT_EQ(PersaRemoveClassPrefix(QStringLiteral("tTable")), QStringLiteral("Table"));
    EXPECT_EQ(PersaRemoveClassPrefix(QStringLiteral("Dictionary")), QStringLiteral("Dictionary"));
    EXPECT_EQ(PersaAddClassPrefix(QStringLiteral("Table")), QStringLiteral("TTable"));
    EXPECT_EQ(PersaDataTypeToFieldType(TPersaDataType::dtString, true), 24);
    EXPECT_EQ(PersaDataTypeToFieldType(TPersaDataType::dtMemo, false), 16);
    try {
        PersaDataTypeToFieldType(TPersaDataType::dtEnum, false);
        FAIL();
    } catch (const EPersaError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Datatype non supportato: dtEnum"));
    }
    // The flag turns parts from a blob into a memo, but graphics stay a blob either way.
    EXPECT_EQ(PersaAttributeTypeToDataType(TPersaAttributeType::atParts, false), TPersaDataType::dtBlob);
    EXPECT_EQ(PersaAttributeTypeToDataType(TPersaAttributeType::atParts, true), TPersaDataType::dtMemo);
    EXPECT_EQ(PersaAttributeTypeToDataType(TPersaAttributeType::atGraphic, true), TPersaDataType::dtBlob);
    EXPECT_EQ(PersaAttributeTypeToDataType(TPersaAttributeType::atReference, true), TPersaDataType::dtString);
    EXPECT_EQ(PersaNoLockHint(true), QStringLiteral(" WITH(NOLOCK)"));
    // The find routine answers null for a class it does not have, while the get routine throws.
    EXPECT_EQ(PersaFindClass(QStringLiteral("TPersaClassMetadata")), nullptr);
    EXPECT_THROW(PersaGetClass(QStringLiteral("TNothing")), EPersaError);
    TComponent* none = nullptr;
    EXPECT_THROW(PersaResolveConnector(none), EPersaError);
    EXPECT_THROW(PersaRequireConnection(nullptr), EPersaError);
}

TEST(PersaPersistence, GraphicFormats)
{
    struct Case {
        QByteArray bytes;
        int code;
    } cases[] = {
        {QByteArray::fromHex("424d000000000000000000"), 1},
        {QByteArray::fromHex("4d4d002a000000000000"), 2},
        {QByteArray::fromHex("ffd8ffe000104a464946"), 3},
        {QByteArray::fromHex("89504e470d0a1a0a0000"), 4},
        {QByteArray::fromHex("0a000000000000000000"), 6},
        {QByteArray::fromHex("474946383961000000"), 0}, // 9 bytes
        {QByteArray::fromHex("47494638396100000000"), 8},
        {QByteArray::fromHex("00000100000000000000"), 9},
        {QByteArray::fromHex("01000001020000004142"), 1},
        {QByteArray::fromHex("01000001090000004142"), 0},
    };
    for (const Case& c : cases) {
        TBytesStream stream(c.bytes);
        EXPECT_EQ(PersaGraphicFormat(&stream), c.code) << c.bytes.toHex().toStdString();
    }
    TBytesStream header(QByteArray::fromHex("01000001020000004142"));
    PersaGraphicFormat(&header);
    // After such a header the stream is left at the first data byte, so the caller can load the
    // picture from there.
    EXPECT_EQ(header.Position(), 8);
    EXPECT_EQ(PersaGraphicFormat(nullptr), 0);
}

} // namespace
