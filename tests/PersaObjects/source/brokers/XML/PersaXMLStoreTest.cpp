/*
 * Runs the whole XML store, from objects and queries through connector and accessor down to the
 * files, and compares the result with the bytes on disk. Each test works on its own copy of a
 * fixture folder, whose file names match the names under which the classes here are registered. A
 * second fixture adds another connector with its own accessor on the same folder, to show when a
 * store or delete is refused because the file changed since it was read. One test forks child
 * processes to hold a store between its check and its write. Object stores must be emptied before
 * the notifiers are freed.
 */
#include "PersaXML.h"
#include "PersaXMLCatalog.h"
#include "PzPersaXML.h"
#include "PersaXMLWriteLock.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaScheme.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Adds no properties of its own; the Description the tests use comes from the base class.
class TStoreFieldType : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TStoreFieldType(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
};

class TStoreFieldKind : public TPzPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TStoreFieldKind(TPersaConnector* connector = nullptr) : TPzPersaObject(connector) {}
};

// A registered descendant of the field kind, kept in a folder of its own.
class TStoreScriptType : public TStoreFieldKind
{
    TAVORIN_CLASS_INFO

public:
    explicit TStoreScriptType(TPersaConnector* connector = nullptr) : TStoreFieldKind(connector) {}
};

} // namespace

// The registered name differs from the C++ name. "TDictFieldType" is what appears in file names,
// in the XML root element and in queries, so changing it would cut the class off from the
// fixture's files.
const TClassInfo& TStoreFieldType::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TStoreFieldType>("TDictFieldType").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

const TClassInfo& TStoreFieldKind::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TStoreFieldKind>("TDictFieldKind").Parent<TPzPersaObject>().Factory<TPersaConnector*>());
    return info;
}

// The parent given here is the field kind, and this is the relation by which a query with ANY on
// TDictFieldKind also reaches this class.
const TClassInfo& TStoreScriptType::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TStoreScriptType>("TDictScriptType").Parent<TStoreFieldKind>().Factory<TPersaConnector*>());
    return info;
}

namespace {

QByteArray bytesOf(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Copies files only, so an empty source folder does not appear in the copy. QFile::copy refuses to
// overwrite, which means the target files must not exist yet.
void copyFolder(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // The remainder keeps its leading slash: from "/d/store" and "/d/store/K/x.xml" it is
        // "/K/x.xml", which is appended to the target folder.
        const QString target = to + source.mid(from.size());
        QDir().mkpath(ExtractFileDir(target));
        ASSERT_TRUE(QFile::copy(source, target)) << target.toStdString();
    }
}

// Sorted by name, so a test can compare the whole folder with one fixed list and notice surplus
// files as well as missing ones.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Replaces the content in place, past the store and its lock, as another program would. The folder
// must exist already. Closing at the end of the function flushes the bytes before the caller reads
// them.
void writeBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
    file.write(bytes);
}

// Its files cannot be deleted, as in a folder the user may not change.
class TUndeletableFilesAccessor : public TXMLFilesAccessor
{
public:
    using TXMLFilesAccessor::TXMLFilesAccessor;

protected:
    // Reports a failed deletion and leaves the file where it is.
    bool DeleteObjectFile(TPersaObject*, const QString&) override { return false; }
};

class PersaXMLStore : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The startup comes before the classes are registered. A fixture derived from this one is
        // a suite of its own and runs this pair again, so startup and shutdown must stand being
        // repeated in one process.
        PersaPersistenceStartup();
        PersaRegisterClasses(
            {&TStoreFieldType::ClassInfo(), &TStoreFieldKind::ClassInfo(), &TStoreScriptType::ClassInfo()});
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    void SetUp() override
    {
        PersaCreateObjectNotifiers();
        root = temp.path() + QStringLiteral("/Dict");
        copyFolder(QStringLiteral(TAVORIN_TEST_DATA "/xmlstore"), root);
        // The raw pointer is kept only so that tests can set hooks and folders; no test deletes
        // the accessor.
        accessor = new TXMLFilesAccessor(&connector);
        accessor->SetRootFolder(root);
        connector.SetAccessor(accessor);
    }
    void TearDown() override
    {
        // The connector is a member and outlives TearDown, so its objects have to be dropped here,
        // while the notifiers still exist.
        connector.ObjectStores()->Clear();
        PersaFreeObjectNotifiers();
    }

    // Gives a null pointer when the object is not found. While someone still holds the object,
    // another call gives the same instance and not a fresh read from disk; a test that needs a
    // fresh read must let go of its pointers first.
    template <class T>
    TPersaObjectPtr<T> retrieve(const QString& id)
    {
        return TPersaObjectPtr<T>(TPersaObject::Retrieve<T>(id, false, true, &connector));
    }

    // Each entry holds the position and the object's id, such as "Query.Object[0][A]", so one
    // comparison checks number, order and identity together.
    QStringList queryIds(const QString& command)
    {
        std::unique_ptr<TPersaQuery> query(connector.CreateQuery());
        query->SetCommand(command);
        query->Open();
        QStringList ids;
        for (int i = 0; i < query->ObjectCount(); ++i)
            ids << query->ObjectReferenceId(i);
        return ids;
    }

    // Declared first and so destroyed last: the folder is deleted after the connector that works
    // in it.
    QTemporaryDir temp;
    QString root;
    TPersaXMLConnector connector;
    TXMLFilesAccessor* accessor = nullptr;
};

TEST_F(PersaXMLStore, EveryObjectOfTheFixtureIsRetrieved)
{
    struct Case {
        const TClassInfo* Class;
        const char* Id;
        const char* Description;
    };
    // V1.2 has a dot of its own. Its file is TDictFieldType.V1.2.1.xml, and the id is what lies
    // between the class name and the closing ".1.xml", not what lies between the first two dots.
    for (const Case& c : {Case{&TStoreFieldType::ClassInfo(), "A", "alpha"},
                          Case{&TStoreFieldType::ClassInfo(), "V1.2", "Version one.two"},
                          Case{&TStoreFieldKind::ClassInfo(), "K1", "kind one"}}) {
        TPersaObjectPtr<TPersaObject> object(
            TPersaObject::Retrieve(*c.Class, QString::fromLatin1(c.Id), false, true, &connector));
        ASSERT_NE(object.get(), nullptr) << c.Id;
        EXPECT_EQ(object->Id(), QString::fromLatin1(c.Id));
        // The cast holds because both classes in the table derive from TPzPersaObject.
        EXPECT_EQ(static_cast<TPzPersaObject*>(object.get())->Description(), QString::fromLatin1(c.Description));
    }
    // The stray kind lives in the folder of the field types: not where its
    // class is stored, so it is not found.
    EXPECT_EQ(TPersaObject::Retrieve(TStoreFieldKind::ClassInfo(), QStringLiteral("STRAY"), false, true, &connector),
              nullptr);
}

TEST_F(PersaXMLStore, AChangedObjectIsWrittenAsTheExpectedFile)
{
    // A fixed clock stamps the store, so the whole file is known: UTF-8
    // without byte-order mark, the writer's line ends, the stamp's form.
    const TPzPersaObject::TStampClock previous =
        TPzPersaObject::SetStampClock([] { return EncodeDate(2026, 12, 21) + EncodeTime(13, 45, 7, 250); });
    auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(object.get(), nullptr);
    object->SetDescription(QStringLiteral("alpha è cambiato"));
    object->Store();
    // The clock is set through a static function and so is shared by all objects of the class; the
    // earlier one is put back before the comparison.
    TPzPersaObject::SetStampClock(previous);
    EXPECT_EQ(bytesOf(root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml")).toStdString(),
              bytesOf(QStringLiteral(TAVORIN_TEST_DATA "/xmlstore-expected/TDictFieldType.A.1.xml")).toStdString());
}

TEST_F(PersaXMLStore, AnIdChangeLeavesExactlyOneFile)
{
    auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(object.get(), nullptr);
    // The new id contains a dot too, so the expected file is TDictFieldType.B.2.1.xml.
    object->SetId(QStringLiteral("B.2"));
    object->Store();
    // The file A.1.xml is gone and B.2.1.xml has come. The name ending in Xy12Ab belongs to the
    // fixture: the store takes it for no object's file and leaves it alone.
    EXPECT_EQ(filesIn(root + QStringLiteral("/XMLFieldType")),
              QStringList({"TDictFieldKind.STRAY.1.xml", "TDictFieldType.A.1.xml.Xy12Ab", "TDictFieldType.B.2.1.xml",
                           "TDictFieldType.V1.2.1.xml"}));
}

TEST_F(PersaXMLStore, QueriesListTheFoldersOfTheirClassesWhateverTheCondition)
{
    // No object has the description 'none', yet both are listed: the condition does not filter.
    // The stray kind in the same folder stays out because the class part of its name is another.
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType WHERE Description = 'none'")),
              QStringList({"Query.Object[0][A]", "Query.Object[1][V1.2]"}));
    // The file TDictScriptType.S1.1.xml lies in this folder too, but without ANY its class does
    // not count.
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldKind")), QStringList({"Query.Object[0][K1]"}));
    // ANY adds the registered descendant: its class part in the kinds'
    // folder now counts, and its own folder is listed too.
    QDir().mkpath(root + QStringLiteral("/XMLScriptType"));
    // The copy holds the same bytes as S1 and is still listed as S2 below, so the id in a listing
    // comes from the file's name and not from its content. The folder is made first because
    // QFile::copy does not create one.
    QFile::copy(root + QStringLiteral("/XMLFieldKind/TDictScriptType.S1.1.xml"),
                root + QStringLiteral("/XMLScriptType/TDictScriptType.S2.1.xml"));
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM ANY TDictFieldKind")),
              QStringList({"Query.Object[0][K1]", "Query.Object[1][S1]", "Query.Object[2][S2]"}));
}

TEST_F(PersaXMLStore, OrderBySortsCaseSensitively)
{
    // "Version one.two" comes before "alpha" because "V" is 0x56 and "a" is 0x61. An order that
    // ignored case would put alpha first.
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType ORDER BY Description")),
              QStringList({"Query.Object[0][V1.2]", "Query.Object[1][A]"}));
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType ORDER BY Description DESC")),
              QStringList({"Query.Object[0][A]", "Query.Object[1][V1.2]"}));
}

TEST_F(PersaXMLStore, DisposingAMissingFileRaisesWithCaFailAndPassesWithCaIgnore)
{
    auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(object.get(), nullptr);
    // The file is removed behind the object's back, so the object still takes itself for stored
    // when it is disposed.
    ASSERT_TRUE(DeleteFile(root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml")));
    try {
        object->Dispose(TPersaConflictAction::caFail);
        FAIL() << "no conflict";
    } catch (const EPersaConflict& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'oggetto TDictFieldType('A') è stato cancellato da un'altra sessione"));
    }
    auto other = retrieve<TStoreFieldType>(QStringLiteral("V1.2"));
    ASSERT_TRUE(DeleteFile(root + QStringLiteral("/XMLFieldType/TDictFieldType.V1.2.1.xml")));
    // The file being gone already is the outcome the caller wanted, so with caIgnore it is no
    // error.
    EXPECT_NO_THROW(other->Dispose(TPersaConflictAction::caIgnore));
}

TEST_F(PersaXMLStore, DisposingAfterAnIdChangeNotYetStoredDeletesTheStoredFile)
{
    auto object = retrieve<TStoreFieldType>(QStringLiteral("V1.2"));
    ASSERT_NE(object.get(), nullptr);
    // Only the object in memory is called W; its file still bears V1.2. The delete has to go by
    // the stored id, or it would look for a file W that never existed and leave V1.2 behind.
    object->SetId(QStringLiteral("W"));
    object->Dispose();
    EXPECT_EQ(filesIn(root + QStringLiteral("/XMLFieldType")),
              QStringList({"TDictFieldKind.STRAY.1.xml", "TDictFieldType.A.1.xml", "TDictFieldType.A.1.xml.Xy12Ab"}));
}

TEST_F(PersaXMLStore, AFileThatDoesNotParseNamesItselfAndTheOthersStillLoad)
{
    const QString bad = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The root element is never closed, so the parser reaches the end of the file inside it.
    file.write("<?xml version=\"1.0\"?>\n<TDictFieldType>\n  <Id>A</Id>\n");
    // Closed explicitly, because the file variable lives to the end of the test and the text might
    // otherwise still be in its buffer when the store reads.
    file.close();
    try {
        retrieve<TStoreFieldType>(QStringLiteral("A"));
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The framework names the object around the store's message.
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Errore nel caricamento del file \"") + accessor->RootFolder() +
                                           QStringLiteral("XMLFieldType/TDictFieldType.A.1.xml\": ")))
            << e.Message().toStdString();
    }
    // One object from the same folder and one from another: the broken file spoils neither.
    EXPECT_NE(retrieve<TStoreFieldType>(QStringLiteral("V1.2")).get(), nullptr);
    EXPECT_NE(retrieve<TStoreFieldKind>(QStringLiteral("K1")).get(), nullptr);
}

TEST_F(PersaXMLStore, DatabaseAndBuildCommands)
{
    TPersaXMLConnector bare;
    // This connector was given no accessor, so there is no folder to create.
    EXPECT_THROW(bare.CreateDatabase(), EPropertyError);
    accessor->SetRootFolder(temp.path() + QStringLiteral("/New/Deep"));
    // Both New and Deep are missing beforehand, so the parent folders have to be created as well.
    connector.CreateDatabase();
    EXPECT_TRUE(DirectoryExists(temp.path() + QStringLiteral("/New/Deep")));
    // The root folder is kept with a closing slash, added when the path given has none. Code that
    // joins names to it relies on that.
    EXPECT_EQ(connector.DatabaseName(), temp.path() + QStringLiteral("/New/Deep/"));

    // Back to the fixture's folder, where the drop below finds XMLFieldKind.
    accessor->SetRootFolder(root);
    std::unique_ptr<TPersaDBBuildCommand> add(connector.Broker()->CreateDBBuildCommand(TPersaDBBuildCommandType::ctAddTable));
    auto* xmlCommand = dynamic_cast<TPersaDBBuildXMLAddTableCommand*>(add.get());
    ASSERT_NE(xmlCommand, nullptr);
    EXPECT_EQ(xmlCommand->StatementCount(), 1);
    // The command reports one statement, but its text is empty. Index 1 is already past the end
    // and raises an error.
    EXPECT_TRUE(xmlCommand->Statements(0).isEmpty());
    EXPECT_THROW(xmlCommand->Statements(1), EPersaDBBuildError);
    std::unique_ptr<TPersaDBBuildCommand> drop(connector.Broker()->CreateDBBuildCommand(TPersaDBBuildCommandType::ctDropTable));
    ASSERT_NE(dynamic_cast<TPersaDBBuildXMLDropTableCommand*>(drop.get()), nullptr);
    TPersaTableMetadatas tables;
    TPersaTableMetadata* table = tables.Add();
    table->SetName(QStringLiteral("XMLFieldKind"));
    // The drop command learns the table's name from the old metadata, so this must be set before
    // Execute.
    drop->SetOldMetadata(table);
    // A table is a folder here. It goes together with the files in it, and the neighbouring folder
    // stays.
    drop->Execute();
    EXPECT_FALSE(DirectoryExists(root + QStringLiteral("/XMLFieldKind")));
    EXPECT_TRUE(DirectoryExists(root + QStringLiteral("/XMLFieldType")));
}

TEST_F(PersaXMLStore, TheCatalogListsTheStorageFolders)
{
    // A storage folder counts as a table even when it holds no object.
    QDir().mkpath(root + QStringLiteral("/Empty"));
    std::unique_ptr<TPersaCatalog> catalog(connector.Broker()->CreateCatalog(nullptr));
    ASSERT_NE(dynamic_cast<TPersaXMLCatalog*>(catalog.get()), nullptr);
    EXPECT_EQ(catalog->Features(), TPersaCatalogFeatures{TPersaCatalogFeature::cfReadTableInfo});
    TPersaTableMetadatas tables;
    // An entry from before must not survive: the catalog replaces the list and does not add to it.
    tables.Add()->SetName(QStringLiteral("Old"));
    catalog->InitTableMetadatas(&tables);
    QStringList names;
    for (int i = 0; i < tables.Count(); ++i)
        names << tables.Items(i)->Name();
    EXPECT_EQ(names, QStringList({"Empty", "XMLFieldKind", "XMLFieldType"}));
}

TEST_F(PersaXMLStore, AStoreThatFailsHalfWayLeavesTheOldFileIntact)
{
    const QString fileName = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    const QByteArray old = bytesOf(fileName);
    auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(object.get(), nullptr);
    object->SetDescription(QStringLiteral("never written"));
    // The custom writer starts the file's replacement and gives up inside it.
    accessor->OnCustomSaveToXMLFile = [](TPersaObject*, const QString& name) -> bool {
        // The callback writes a piece of the new content and then throws. The replacement must
        // take effect only after the callback has returned, so the half document never gets the
        // object's file name.
        SaveFileAtomically(name, [](QIODevice& device) {
            device.write("<?xml version=\"1.0\"?>\r\n<TDictFieldType>");
            throw EWriteError(QStringLiteral("disk full"));
        });
        return true;
    };
    EXPECT_THROW(object->Store(), Exception);
    EXPECT_EQ(bytesOf(fileName), old);
    // The same two objects as before the failure: nothing the broken write may leave behind is
    // listed as an object.
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType")),
              QStringList({"Query.Object[0][A]", "Query.Object[1][V1.2]"}));
}

TEST_F(PersaXMLStore, AnObjectIsNeverWrittenOverTheFileOfAnother)
{
    const QString other = root + QStringLiteral("/XMLFieldType/TDictFieldType.V1.2.1.xml");
    const QString own = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    const QByteArray otherBytes = bytesOf(other);
    const QByteArray ownBytes = bytesOf(own);

    // A new object that was never read from disk but bears the id of a stored one. Storing it must
    // be refused, because the file belongs to an object this one knows nothing of.
    TPersaObjectPtr<TStoreFieldType> intruder(TPersaObject::Create<TStoreFieldType>(&connector));
    intruder->SetId(QStringLiteral("V1.2"));
    intruder->SetDescription(QStringLiteral("intruder"));
    try {
        intruder->Store();
        ADD_FAILURE() << "a new object took the file of another";
    } catch (const EPersaConflict& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("L'oggetto TDictFieldType('V1.2') esiste già"));
    }
    EXPECT_EQ(bytesOf(other), otherBytes);

    auto renamed = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(renamed.get(), nullptr);
    // The same collision reached by a rename: A would move onto the file of V1.2.
    renamed->SetId(QStringLiteral("V1.2"));
    EXPECT_THROW(renamed->Store(), EPersaConflict);
    EXPECT_EQ(bytesOf(other), otherBytes);
    // The renamed object's own file must survive as well, so the refusal has to come before the
    // old file is deleted.
    EXPECT_EQ(bytesOf(own), ownBytes);

    // Asked to ignore conflicts, the store writes as it is told.
    intruder->Store(TPersaConflictAction::caIgnore);
    EXPECT_TRUE(bytesOf(other).contains("<Description>intruder</Description>"));
}

TEST_F(PersaXMLStore, ANewObjectGoesIntoTheStorageFolderThatIsThereWhateverTheCaseOfItsName)
{
    // The folder now differs from the storage name XMLFieldType in case only.
    ASSERT_TRUE(QDir(root).rename(QStringLiteral("XMLFieldType"), QStringLiteral("xmlfieldtype")));
    TPersaObjectPtr<TStoreFieldType> added(TPersaObject::Create<TStoreFieldType>(&connector));
    added->SetId(QStringLiteral("NEW"));
    added->SetDescription(QStringLiteral("new one"));
    added->Store();
    // A second folder named XMLFieldType would show up here and split the objects of one class
    // over two places. In this sort capitals come before small letters.
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"XMLFieldKind", "xmlfieldtype"}));
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType")),
              QStringList({"Query.Object[0][A]", "Query.Object[1][NEW]", "Query.Object[2][V1.2]"}));
}

TEST_F(PersaXMLStore, ADisposeWhoseFileStaysIsNoSuccess)
{
    // Takes the place of the fixture's accessor in the connector. The member "accessor" still
    // points to the earlier one, so the test goes on through its own pointer.
    auto* undeletable = new TUndeletableFilesAccessor(&connector);
    undeletable->SetRootFolder(root);
    connector.SetAccessor(undeletable);
    auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
    ASSERT_NE(object.get(), nullptr);
    const QString fileName = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    try {
        object->Dispose();
        ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Impossibile cancellare il file \"") + fileName))
            << e.Message().toStdString();
    }
    EXPECT_TRUE(FileExists(fileName));
    // As the file is still there, the object must go on counting as stored.
    EXPECT_TRUE(object->IsPersistent());
}

// Files edited by hand: the byte-order mark decides, else valid UTF-8 is
// UTF-8 and anything else Windows-1252; stored again, the file is UTF-8.
TEST_F(PersaXMLStore, AFileInAnotherEncodingKeepsItsCharacters)
{
    const QString fileName = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    // The "è" is what tells the encodings apart: it is the two bytes C3 A8 in UTF-8 and the single
    // byte E8 in Windows-1252. E8 followed by "<" is not valid UTF-8, so the second case of the
    // rule above applies.
    const QString text = QString::fromUtf8(bytesOf(fileName)).replace(QStringLiteral("alpha"), QStringLiteral("caffè"));
    // The length counts 16-bit units, hence twice as many bytes. The units are copied in the
    // machine's own order, which matches the mark FF FE only on a little-endian machine.
    QByteArray utf16(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    struct Case {
        const char* Encoding;
        QByteArray Bytes;
    };
    // Latin-1 serves for Windows-1252 here: the two differ only in the bytes 80 to 9F, and "è" is
    // E8 in both.
    const Case cases[] = {{"UTF-8", text.toUtf8()},
                          {"UTF-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8()},
                          {"Windows-1252", text.toLatin1()},
                          {"UTF-16LE", QByteArray("\xFF\xFE") + utf16}};
    for (bool dictionaryAccessor : {false, true}) {
        TXMLFilesAccessor* reader = dictionaryAccessor ? new TPzXMLFilesAccessor(&connector)
                                                       : new TXMLFilesAccessor(&connector);
        reader->SetRootFolder(root);
        connector.SetAccessor(reader);
        for (const Case& c : cases) {
            // Each round puts the file back in its own encoding, because the store of the round
            // before left it as UTF-8.
            writeBytes(fileName, c.Bytes);
            {
                auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
                ASSERT_NE(object.get(), nullptr);
                EXPECT_EQ(object->Description(), QStringLiteral("caffè")) << c.Encoding << dictionaryAccessor;
                object->SetDescription(QStringLiteral("caffè!"));
                object->Store();
            }
            // Starting with "<?xml" also means that no byte-order mark precedes the text, even
            // where the file read had one.
            EXPECT_TRUE(bytesOf(fileName).startsWith("<?xml")) << c.Encoding;
            EXPECT_TRUE(bytesOf(fileName).contains("<Description>caff\xc3\xa8!</Description>")) << c.Encoding;
            // The inner block has let go of the object by now. With the store emptied as well, the
            // next round has to read the file again and cannot be served the instance from this
            // one.
            connector.ObjectStores()->Clear();
        }
    }
}

// A UTF-16 file can hold what UTF-8 has no form for, a lone surrogate: it
// reads as through UTF-8 (the expected value is Qt's UTF-8 round trip of the
// same characters), so that the object stores again.
TEST_F(PersaXMLStore, AUtf16FileWithALoneSurrogateReadsAsThroughUtf8)
{
    const QString fileName = root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml");
    // 0xD800 is the first half of a surrogate pair, and the "b" after it is no second half.
    const QString odd = QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b");
    const QString text = QString::fromUtf8(bytesOf(fileName)).replace(QStringLiteral("alpha"), odd);
    const QByteArray utf16 = QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    for (bool dictionaryAccessor : {false, true}) {
        // Written anew in each round, since the store at the end of the round before replaced it
        // with UTF-8.
        writeBytes(fileName, utf16);
        TXMLFilesAccessor* reader = dictionaryAccessor ? new TPzXMLFilesAccessor(&connector)
                                                       : new TXMLFilesAccessor(&connector);
        reader->SetRootFolder(root);
        connector.SetAccessor(reader);
        auto object = retrieve<TStoreFieldType>(QStringLiteral("A"));
        ASSERT_NE(object.get(), nullptr);
        EXPECT_EQ(object->Description(), QString::fromUtf8(odd.toUtf8())) << dictionaryAccessor;
        // The changed description makes the store write the text again, including the character
        // that took the surrogate's place.
        object->SetDescription(object->Description() + QStringLiteral("!"));
        EXPECT_NO_THROW(object->Store()) << dictionaryAccessor;
        connector.ObjectStores()->Clear();
    }
}

TEST_F(PersaXMLStore, ListedNamesWhoseIdCannotNameAFileAreNoObjects)
{
    // Between class name and ".1.xml" the first name has nothing, the second a control character
    // and the third a backslash. The content is junk in all three, and the listing must leave them
    // out by their names.
    for (const QString& name : {QStringLiteral("TDictFieldType..1.xml"), QStringLiteral("TDictFieldType.\x01.1.xml"),
                                QStringLiteral("TDictFieldType.\\.1.xml")})
        writeBytes(root + QStringLiteral("/XMLFieldType/") + name, "junk");
    EXPECT_EQ(queryIds(QStringLiteral("SELECT * FROM TDictFieldType")),
              QStringList({"Query.Object[0][A]", "Query.Object[1][V1.2]"}));
}

// The objects a query hands out are its own: one read again while another
// holder still has it takes a count of its own, so the other holder letting
// go leaves the query's object alive, and closing the query gives back
// exactly the count it took.
TEST_F(PersaXMLStore, AListReadAgainHoldsItsObjectsWhenAnotherHolderLetsGo)
{
    std::unique_ptr<TPersaQuery> query(connector.CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictFieldType"));
    query->Open();
    ASSERT_EQ(query->ObjectCount(), 2);
    // A plain pointer that takes no count; it stays valid only as long as the query or another
    // holder keeps the object.
    auto* first = dynamic_cast<TStoreFieldType*>(query->Objects(0));
    ASSERT_NE(first, nullptr);
    // Another owner, as a detail data set: the same instance, one count more.
    TPersaObjectPtr<TStoreFieldType> other = retrieve<TStoreFieldType>(first->Id());
    ASSERT_EQ(other.get(), first);
    // The query's one count is taken off, leaving what the others hold. With the query and one
    // other holder the count is 2 and this is 1.
    const int heldByOther = other->RefCount() - 1;

    // Closing gives up the query's count. The other holder keeps the object alive, so opening
    // again finds the same instance and has to take a new count for it.
    query->Close();
    query->Open();
    ASSERT_EQ(query->Objects(0), first);
    EXPECT_EQ(first->RefCount(), heldByOther + 1);
    // Ordering loads every object through the same references.
    std::unique_ptr<TPersaQuery> ordered(connector.CreateQuery());
    ordered->SetCommand(QStringLiteral("SELECT * FROM TDictFieldType ORDER BY Description"));
    ordered->Open();
    // Three counts now: the other holder, the first query and the ordered one. Destroying the
    // ordered query must bring it back to two.
    EXPECT_EQ(first->RefCount(), heldByOther + 2);
    ordered.reset();
    EXPECT_EQ(first->RefCount(), heldByOther + 1);

    other.reset();
    // Only the query's count is left. Had the reopened query taken none, the object would have
    // been freed by the reset above and the reads below would touch freed memory.
    ASSERT_EQ(first->RefCount(), 1);
    EXPECT_EQ(first->Id(), QStringLiteral("A"));
    EXPECT_EQ(first->Description(), QStringLiteral("alpha"));
    EXPECT_TRUE(query->HasObject(first));

    // Releasing gives the count back; the next access reads the object again.
    TPersaObjectPtr<TStoreFieldType> watcher = retrieve<TStoreFieldType>(QStringLiteral("A"));
    // The query and the watcher hold one count each, so this is 2. It goes to 1 on release, back
    // to 2 when Objects(0) is read, and to 1 again when the query is destroyed.
    const int watched = watcher->RefCount();
    query->ReleaseObject(watcher.get());
    EXPECT_EQ(watcher->RefCount(), watched - 1);
    // Access by index reads a released entry again and takes its count anew, so this line changes
    // the count and is no mere look.
    EXPECT_EQ(dynamic_cast<TStoreFieldType*>(query->Objects(0))->Id(), QStringLiteral("A"));
    EXPECT_EQ(watcher->RefCount(), watched);
    query.reset();
    EXPECT_EQ(watcher->RefCount(), watched - 1);
}

TEST(PersaXMLConnector, SettingsOfTheStore)
{
    TPersaXMLConnector connector;
    EXPECT_FALSE(connector.UseTransactions());
    EXPECT_FALSE(connector.LoginPrompt());
    EXPECT_TRUE(connector.ReadObjectListWithNoLock());
    EXPECT_EQ(connector.BlobStreamFormat(), TPersaStreamFormat::sfXML);
    connector.SetBlobStreamFormat(TPersaStreamFormat::sfBinary);
    // The setter has no effect: the store keeps blobs as XML whatever is asked for.
    EXPECT_EQ(connector.BlobStreamFormat(), TPersaStreamFormat::sfXML);

    TPersaXMLConnectionDef def;
    EXPECT_EQ(def.ConnectionTypeName(), QStringLiteral("XML"));
    def.SetRootFolder(QStringLiteral("/tmp/somewhere"));
    def.SetXMLFileFormat(TXMLFileFormat::xffIso);
    // The definition passes its folder and file format on to the accessor of the connector it
    // makes. The folder gets its closing slash on the way.
    std::unique_ptr<TPersaConnector> made(def.CreateConnector(nullptr));
    auto* xml = dynamic_cast<TPersaXMLConnector*>(made.get());
    ASSERT_NE(xml, nullptr);
    EXPECT_EQ(xml->Accessor()->RootFolder(), QStringLiteral("/tmp/somewhere/"));
    EXPECT_EQ(xml->Accessor()->XMLFileFormat(), TXMLFileFormat::xffIso);
}

} // namespace

// ---- Two sessions on one folder ----------------------------------------------------------------------
//
// A second connector with its own accessor on the same folder stands for a
// second instance of the program: each keeps its own objects and its own
// record of the files it read or wrote.

class NoSilentLossXmlStore : public PersaXMLStore
{
public:
    using PersaXMLStore::retrieve;
    // A fresh copy of the fixture for each case of a table.
    void ResetFolder()
    {
        // Both sessions forget their objects first; otherwise a later retrieve could return an
        // instance from the case before. The caller must have released its own pointers by then.
        connector.ObjectStores()->Clear();
        other.ObjectStores()->Clear();
        // The old folder has to go before the copy, because copying does not overwrite files.
        QDir(root).removeRecursively();
        copyFolder(QStringLiteral(TAVORIN_TEST_DATA "/xmlstore"), root);
    }

protected:
    void SetUp() override
    {
        // The base makes the notifiers and the copied folder, and the second accessor needs both
        // in place.
        PersaXMLStore::SetUp();
        otherAccessor = new TXMLFilesAccessor(&other);
        otherAccessor->SetRootFolder(root);
        other.SetAccessor(otherAccessor);
    }
    void TearDown() override
    {
        // Before the base's TearDown, which frees the notifiers.
        other.ObjectStores()->Clear();
        PersaXMLStore::TearDown();
    }
public:
    // Reads through the second connector, which has its own object store, so for the same id this
    // gives a different instance from the one retrieve gives.
    TPersaObjectPtr<TStoreFieldType> retrieveOther(const QString& id)
    {
        return TPersaObjectPtr<TStoreFieldType>(TPersaObject::Retrieve<TStoreFieldType>(id, false, true, &other));
    }
    QString fileA() const { return root + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml"); }

    TPersaXMLConnector other;
    TXMLFilesAccessor* otherAccessor = nullptr;
};

// The wording for a file that changed; a file that is gone or an id that is taken gives other
// messages.
const QString UpdatedElsewhere = QStringLiteral("L'oggetto TDictFieldType('A') è stato aggiornato da un'altra sessione");

TEST_F(NoSilentLossXmlStore, AStoreOrDeleteOverAFileAnotherSessionChangedIsRefusedAndWritesNothing)
{
    enum class TLater { Store, Dispose };
    for (TLater later : {TLater::Store, TLater::Dispose}) {
        SCOPED_TRACE(later == TLater::Store ? "store" : "dispose");
        ResetFolder();
        // Both sessions read the file in the same state. Their store then changes it, and the
        // record this session keeps of the file no longer fits.
        auto mine = retrieve<TStoreFieldType>(QStringLiteral("A"));
        auto theirs = retrieveOther(QStringLiteral("A"));
        ASSERT_NE(mine.get(), nullptr);
        ASSERT_NE(theirs.get(), nullptr);
        theirs->SetDescription(QStringLiteral("their field"));
        theirs->Store(TPersaConflictAction::caFail);
        const QByteArray stored = bytesOf(fileA());
        // Makes sure their store did reach the disk; otherwise there would be nothing to conflict
        // with.
        ASSERT_TRUE(stored.contains("their field"));
        try {
            if (later == TLater::Store) {
                mine->SetDescription(QStringLiteral("my description"));
                mine->Store(TPersaConflictAction::caFail);
            } else {
                mine->Dispose(TPersaConflictAction::caFail);
            }
            FAIL() << "no conflict";
        } catch (const EPersaConflict& e) {
            EXPECT_EQ(e.Message(), UpdatedElsewhere);
        }
        // Byte for byte what they stored: the refusal comes before anything is written or deleted.
        EXPECT_EQ(bytesOf(fileA()), stored);
        if (later == TLater::Store) {
            // Nothing of the refused store is taken for stored.
            EXPECT_TRUE(mine->IsChanged());
            EXPECT_EQ(mine->Description(), QStringLiteral("my description"));
        }
        // Released before the next round, where ResetFolder empties both object stores.
        mine.reset();
        theirs.reset();
    }
}

TEST_F(NoSilentLossXmlStore, OwnWritesReadsAndUnchangedBytesRaiseNoConflict)
{
    struct Case
    {
        const char* Name;
        // Runs after this session has read the object and before it stores it. It gets the fixture
        // as a parameter, so the members it uses have to be public.
        std::function<void(NoSilentLossXmlStore&)> Between;
    };
    const Case cases[] = {
        {"own store twice", [](NoSilentLossXmlStore& t) {
             // The test still holds the object, so this is the same instance. Its own store must
             // renew the record of the file, or the second store would be refused.
             auto mine = t.retrieve<TStoreFieldType>(QStringLiteral("A"));
             mine->SetDescription(QStringLiteral("first"));
             mine->Store(TPersaConflictAction::caFail);
         }},
        {"the other session only reads", [](NoSilentLossXmlStore& t) { t.retrieveOther(QStringLiteral("A")); }},
        {"the file is touched with the same bytes",
         [](NoSilentLossXmlStore& t) {
             const QByteArray bytes = bytesOf(t.fileA());
             // The file is rewritten and its times may move, but the content is the same. The
             // check therefore cannot rest on the modification time alone.
             writeBytes(t.fileA(), bytes);
         }},
        {"refreshed after the other session stored",
         [](NoSilentLossXmlStore& t) {
             auto theirs = t.retrieveOther(QStringLiteral("A"));
             theirs->SetDescription(QStringLiteral("their field"));
             theirs->Store(TPersaConflictAction::caFail);
             // Refreshes the instance the test holds as "mine". It takes over their text and a new
             // record of the file, after which a store is legitimate.
             t.retrieve<TStoreFieldType>(QStringLiteral("A"))->Refresh();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetFolder();
        auto mine = retrieve<TStoreFieldType>(QStringLiteral("A"));
        ASSERT_NE(mine.get(), nullptr);
        c.Between(*this);
        mine->SetDescription(QStringLiteral("mine"));
        EXPECT_NO_THROW(mine->Store(TPersaConflictAction::caFail));
        EXPECT_TRUE(bytesOf(fileA()).contains("mine"));
        mine.reset();
    }
}

// Two programs store the same object in the same instant. The first one
// (a child process) stops right after its conflict check passed, before it
// writes; the second one (another child) then stores or deletes. Without a
// lock both checks pass and the second write drops the first; with the
// store's lock the folder is locked while the first one waits, the second
// one's check runs only after the first wrote, and it is refused.
TEST_F(NoSilentLossXmlStore, TwoProgramsWritingInTheSameInstantCannotBothPassTheCheck)
{
    enum class TSecond { Store, Dispose };
    // Exit codes of the children.
    enum { Stored = 0, Refused = 1, Failed = 2 };
    // Turns the result of a write into an exit code. The last handler matters in a child process,
    // where an escaping exception would run on into the child's copy of the test framework.
    const auto outcome = [](const std::function<void()>& write) {
        try {
            write();
            return int(Stored);
        } catch (const EPersaConflict&) {
            return int(Refused);
        } catch (...) {
            return int(Failed);
        }
    };
    for (TSecond second : {TSecond::Store, TSecond::Dispose}) {
        SCOPED_TRACE(second == TSecond::Store ? "the second one stores" : "the second one deletes");
        ResetFolder();
        // Both read the object before either writes.
        auto mine = retrieve<TStoreFieldType>(QStringLiteral("A"));
        auto theirs = retrieveOther(QStringLiteral("A"));
        ASSERT_NE(mine.get(), nullptr);
        ASSERT_NE(theirs.get(), nullptr);
        // Two pipes: over "checked" the first child tells the parent that its check has passed,
        // and over "go" the parent lets it continue.
        int checked[2], go[2];
        ASSERT_EQ(pipe(checked), 0);
        ASSERT_EQ(pipe(go), 0);
        const pid_t first = fork();
        ASSERT_GE(first, 0);
        if (first == 0) {
            // Set after the fork, so the hook exists in this child only; neither the parent nor
            // the second child stops there. It sends one byte and then blocks until the parent
            // answers.
            SetPersaXMLStoreCheckedHook([&](const QString&, const QString&) {
                char byte = 'c';
                if (write(checked[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1)
                    _exit(Failed);
            });
            // _exit ends the child without running destructors or exit handlers. A normal return
            // would destroy the fixture's copy in the child and delete the temporary folder the
            // parent still uses.
            _exit(outcome([&] {
                mine->SetDescription(QStringLiteral("my description"));
                mine->Store(TPersaConflictAction::caFail);
            }));
        }
        char byte = 0;
        // Blocks until the child has passed its check, so no sleep or guess about timing is
        // needed.
        ASSERT_EQ(read(checked[0], &byte, 1), 1);
        // The first one is between its check and its write: the folder is locked.
        const int folder = open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        EXPECT_NE(flock(folder, LOCK_EX | LOCK_NB), 0) << "the folder is not locked during the store";
        // Closing also drops the lock if the attempt got it after all, so that it could not hold
        // up the second child.
        close(folder);
        // Started while the first child still holds the lock. Whether it gets to the lock before
        // or after the go byte makes no difference: its check runs after the first child's write
        // either way.
        const pid_t later = fork();
        ASSERT_GE(later, 0);
        if (later == 0)
            _exit(outcome([&] {
                if (second == TSecond::Store) {
                    theirs->SetDescription(QStringLiteral("their description"));
                    theirs->Store(TPersaConflictAction::caFail);
                } else {
                    theirs->Dispose(TPersaConflictAction::caFail);
                }
            }));
        ASSERT_EQ(write(go[1], &byte, 1), 1);
        int status = 0;
        ASSERT_EQ(waitpid(first, &status, 0), first);
        // Tells an exit code from a death by signal, where the status would hold no code.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), Stored);
        ASSERT_EQ(waitpid(later, &status, 0), later);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), Refused);
        const QByteArray stored = bytesOf(fileA());
        // The first child's text is there and the second one's is not; in the dispose round this
        // also shows that the file still exists.
        EXPECT_TRUE(stored.contains("my description")) << stored.toStdString();
        EXPECT_FALSE(stored.contains("their description"));
        for (int fd : {checked[0], checked[1], go[0], go[1]})
            close(fd);
        // The parent's objects never changed, since each child worked on its own copy after the
        // fork. They are released before the next round's reset.
        mine.reset();
        theirs.reset();
    }
}

// The stamp of an own write is taken from the bytes written, without reading
// the file back (a custom save is read back): it must be the file as a read
// sees it, or the next store of the object would be refused as a conflict,
// and a change by another program must still be seen.
TEST_F(NoSilentLossXmlStore, TheStampOfAnOwnWriteIsTheFileAsAReadSeesIt)
{
    struct Case
    {
        const char* Name;
        // Builds the accessor for a connector that exists only for the length of one case.
        std::function<TXMLFilesAccessor*(TPersaXMLConnector&)> Make;
        // What the file holds: the object's text, mapped or custom.
        const char* FileHolds;
    };
    const Case cases[] = {
        {"plain accessor", [](TPersaXMLConnector& c) { return new TXMLFilesAccessor(&c); }, "<TDictFieldType>"},
        // The file holds other class names than memory: its bytes are not
        // those of the object's text.
        {"class names mapped",
         [](TPersaXMLConnector& c) {
             auto* mapping = new TPzXMLFilesAccessor(&c);
             // The origin prefix is the one in memory and the other is the one for the file:
             // TDictFieldType is written as TOwnDictFieldType. A stamp taken from the text before
             // this mapping would not match the file.
             mapping->SetOriginClassNamePrefix(QStringLiteral("TDict"));
             mapping->SetClassNamePrefix(QStringLiteral("TOwnDict"));
             return static_cast<TXMLFilesAccessor*>(mapping);
         },
         "<TOwnDictFieldType>"},
        {"custom save",
         [](TPersaXMLConnector& c) {
             auto* custom = new TXMLFilesAccessor(&c);
             custom->OnCustomSaveToXMLFile = [](TPersaObject* object, const QString& name) {
                 // This text leaves out the description, so it cannot be derived from the object's
                 // usual text; the stamp has to come from the file itself.
                 const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<TDictFieldType>\r\n  <Id>") +
                                      object->Id() + QStringLiteral("</Id>\r\n</TDictFieldType>\r\n");
                 SaveBytesToFile(name, text.toUtf8());
                 return true;
             };
             return custom;
         },
         "<Id>NEW</Id>\r\n</TDictFieldType>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ResetFolder();
        TPersaXMLConnector own;
        TXMLFilesAccessor* ownAccessor = c.Make(own);
        ownAccessor->SetRootFolder(root);
        own.SetAccessor(ownAccessor);
        {
            TPersaObjectPtr<TStoreFieldType> object(TPersaObject::Create<TStoreFieldType>(&own));
            object->SetId(QStringLiteral("NEW"));
            object->SetDescription(QStringLiteral("first"));
            ASSERT_NO_THROW(object->Store(TPersaConflictAction::caFail));
            // The name is asked of the accessor and not built by hand, so that the test does not
            // depend on how an accessor with mapped class names calls the file.
            const QString file =
                ownAccessor->GetObjectFileName(QStringLiteral("XMLFieldType"), object->ClassName(), object->Id());
            ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
            EXPECT_TRUE(bytesOf(file).contains(c.FileHolds)) << bytesOf(file).toStdString();
            EXPECT_TRUE(ownAccessor->FileStamps().Knows(file));
            // The store has just recorded a stamp, and the file on disk must not look changed
            // against it.
            EXPECT_FALSE(ownAccessor->FileStamps().ChangedSince(file, nullptr));
            object->SetDescription(QStringLiteral("second"));
            EXPECT_NO_THROW(object->Store(TPersaConflictAction::caFail));
            // Another program rewrites the file with other bytes.
            writeBytes(file, bytesOf(file) + "<!-- edited -->\r\n");
            EXPECT_TRUE(ownAccessor->FileStamps().ChangedSince(file, nullptr));
            object->SetDescription(QStringLiteral("third"));
            EXPECT_THROW(object->Store(TPersaConflictAction::caFail), EPersaConflict);
            // The other program's addition is still at the end, so the refused store wrote
            // nothing.
            EXPECT_TRUE(bytesOf(file).endsWith("<!-- edited -->\r\n"));
        }
        // Outside the block above, so the object has been released before its store is emptied.
        own.ObjectStores()->Clear();
    }
}

namespace {

// Another session stores the file right after this accessor has read it,
// before the read is over.
template <class Base>
class TOvertakenFilesAccessor : public Base
{
public:
    using Base::Base;
    // Called with the file's name once the base class has loaded the object; it may be empty.
    std::function<void(const QString&)> AfterLoad;

protected:
    bool LoadObjectFromFile(TPersaObject* object, const QString& objectId, const QString& fileName) override
    {
        const bool read = Base::LoadObjectFromFile(object, objectId, fileName);
        // The member is emptied before the function it held is called, so it runs for one load
        // only. Later reads of the same accessor are not overtaken again.
        if (AfterLoad)
            std::exchange(AfterLoad, nullptr)(fileName);
        return read;
    }
};

} // namespace

TEST_F(NoSilentLossXmlStore, AWriteLandingRightAfterTheReadIsAConflictAtTheNextStore)
{
    // The plain accessor and the dictionary accessor are both wrapped, as each must stamp the
    // bytes it read and not the file as it looks when the read ends.
    const std::function<TXMLFilesAccessor*(TPersaXMLConnector&)> makers[] = {
        [](TPersaXMLConnector& c) -> TXMLFilesAccessor* { return new TOvertakenFilesAccessor<TXMLFilesAccessor>(&c); },
        [](TPersaXMLConnector& c) -> TXMLFilesAccessor* {
            return new TOvertakenFilesAccessor<TPzXMLFilesAccessor>(&c);
        },
    };
    for (const auto& make : makers) {
        ResetFolder();
        TPersaXMLConnector own;
        TXMLFilesAccessor* ownAccessor = make(own);
        SCOPED_TRACE(ownAccessor->ClassName().toStdString());
        ownAccessor->SetRootFolder(root);
        own.SetAccessor(ownAccessor);
        // Filled by the hook while Retrieve runs. The hook refers to this variable, which is why
        // it is declared outside the lambda.
        QByteArray theirs;
        // Generic because the two wrappers are separate classes with no common base that has
        // AfterLoad; the dynamic_cast below finds which of them the accessor is.
        auto setHook = [&](auto* overtaken) {
            overtaken->AfterLoad = [&theirs](const QString& fileName) {
                theirs = bytesOf(fileName);
                theirs.replace("<Description>alpha</Description>", "<Description>their text</Description>");
                writeBytes(fileName, theirs);
            };
        };
        if (auto* plain = dynamic_cast<TOvertakenFilesAccessor<TXMLFilesAccessor>*>(ownAccessor))
            setHook(plain);
        else
            setHook(dynamic_cast<TOvertakenFilesAccessor<TPzXMLFilesAccessor>*>(ownAccessor));
        TPersaObjectPtr<TStoreFieldType> mine(
            TPersaObject::Retrieve<TStoreFieldType>(QStringLiteral("A"), false, true, &own));
        ASSERT_NE(mine.get(), nullptr);
        // The object has the text from before the overtaking write, while the file already holds
        // theirs. A stamp taken only now would describe their file and let the next store wipe it
        // out.
        ASSERT_EQ(mine->Description(), QStringLiteral("alpha"));
        // Shows that the hook ran and that the replacement found the text it looks for.
        ASSERT_TRUE(theirs.contains("their text"));
        mine->SetDescription(QStringLiteral("my description"));
        try {
            mine->Store(TPersaConflictAction::caFail);
            FAIL() << "their write was overwritten without a conflict";
        } catch (const EPersaConflict& e) {
            EXPECT_EQ(e.Message(), UpdatedElsewhere);
        }
        // Their bytes are still in place, so the refusal came before the write.
        EXPECT_EQ(bytesOf(fileA()), theirs);
        mine.reset();
        own.ObjectStores()->Clear();
    }
}
