/*
 * Pins down how an XML object store maps a storage folder, class name and id to a file on disk,
 * and how accessors find, list and create those files and folders. The layout checks call free
 * functions on plain strings, while the accessor checks first set a root folder and then look at
 * returned paths, lists or directories. The dictionary accessor is checked for three additions:
 * extra folders, class name prefix mapping and a callback that redirects storages. Tests that
 * create files or folders do so below a temporary directory of their own. The last test swaps a
 * globally installed editor and puts the earlier one back at the end.
 */
#include "PersaXML.h"
#include "PzPersaXML.h"

#include "FileUtils.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The macro has to be a string literal, because it is joined with the suffix at compile time. The
// path has no trailing slash, so expected values add their own.
const QString fixture = QStringLiteral(TAVORIN_TEST_DATA "/xmlstore");

// Copying into a QStringList lets one comparison check count, content and order together.
QStringList names(const TStringList& list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Strings(i);
    return result;
}

// Makes an empty file, which is enough where only names are listed. The folder is created first
// because QFile does not create missing directories.
void touch(const QString& fileName)
{
    QDir().mkpath(ExtractFileDir(fileName));
    QFile file(fileName);
    // A failed ASSERT leaves only this function, so the calling test would go on without the file.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(PersaXMLLayout, FileNameOfTheLayoutWithOrWithoutTrailingDelimiter)
{
    // Both spellings of the root must give this one path, with a single slash after Dict. The
    // class comes first, then the id, and a newly built name ends in .1.xml.
    const QString expected = QStringLiteral("/d/Dict/XMLClasses/TDictTable.ABC.1.xml");
    EXPECT_EQ(PersaXMLObjectFileName(QStringLiteral("/d/Dict"), QStringLiteral("XMLClasses"),
                                     QStringLiteral("TDictTable"), QStringLiteral("ABC")),
              expected);
    EXPECT_EQ(PersaXMLObjectFileName(QStringLiteral("/d/Dict/"), QStringLiteral("XMLClasses"),
                                     QStringLiteral("TDictTable"), QStringLiteral("ABC")),
              expected);
}

TEST(PersaXMLLayout, FileNamesSplitBack)
{
    // The class ends at the first dot and the number follows the last dot before .xml, so whatever
    // lies between is the id. TDictTable.A.B.1.xml thus gives TDictTable, A.B and 1. A number part
    // that is not numeric, as in A.x, still splits but counts as 0, and an empty id is accepted
    // here although building a name from one is refused.
    struct Case
    {
        const char* fileName;
        bool ok;
        const char* className;
        const char* id;
        int count;
    } cases[] = {
        {"TDictTable.ABC.1.xml", true, "TDictTable", "ABC", 1},
        {"TDictTable.A.B.1.xml", true, "TDictTable", "A.B", 1},
        {"TDictTable.A.x.xml", true, "TDictTable", "A", 0},
        {"TDictTable.A.7.xml", true, "TDictTable", "A", 7},
        {"TDictTable..1.xml", true, "TDictTable", "", 1},
        {"TDictTable.xml", false, "", "", 0},
        {"noDots", false, "", "", 0},
    };
    for (const Case& c : cases) {
        QString className, id;
        // No case expects -1, so a split that succeeds without setting the count is noticed.
        int count = -1;
        EXPECT_EQ(PersaXMLSplitFileName(QLatin1String(c.fileName), className, id, count), c.ok) << c.fileName;
        // After a refused split the output values are not checked, so callers should not rely on
        // them.
        if (!c.ok)
            continue;
        EXPECT_EQ(className, QLatin1String(c.className)) << c.fileName;
        EXPECT_EQ(id, QLatin1String(c.id)) << c.fileName;
        EXPECT_EQ(count, c.count) << c.fileName;
    }
}

TEST(PersaXMLLayout, IdsThatAreNoFileNameAreRefusedBeforeANameIsBuilt)
{
    // Refused are the empty id, the two directory names, both kinds of slash on any platform, and
    // control characters up to 0x1f, the last one before the space.
    const QString bad[] = {QString(),
                           QStringLiteral("."),
                           QStringLiteral(".."),
                           QStringLiteral("../X"),
                           QStringLiteral("A/B"),
                           QStringLiteral("A\\B"),
                           QStringLiteral("A") + QChar(0) + QStringLiteral("B"),
                           QStringLiteral("A\nB"),
                           QStringLiteral("A") + QChar(0x1f)};
    for (const QString& id : bad)
        EXPECT_THROW(PersaXMLObjectFileName(QStringLiteral("/r"), QStringLiteral("S"), QStringLiteral("T"), id),
                     EPersaError)
            << id.toStdString();
    // Dots are refused only when they form the whole id, so ...A passes despite its leading dots.
    // Spaces and accented letters pass too.
    for (const char* good : {"A.B", "...A", "V1.2", "ÀÉ-1 2"})
        EXPECT_NO_THROW(PersaXMLCheckObjectId(QString::fromUtf8(good))) << good;
    // The class part ends at the first dot: a class name with one would
    // split back as another class.
    const QString badClasses[] = {QString(), QStringLiteral("T.X"), QStringLiteral("T/X"), QStringLiteral("T\\X"),
                                  QStringLiteral("..") , QStringLiteral("T\tX")};
    // The id A is valid here, so the exception has to come from the class name.
    for (const QString& className : badClasses)
        EXPECT_THROW(PersaXMLObjectFileName(QStringLiteral("/r"), QStringLiteral("S"), className, QStringLiteral("A")),
                     EPersaError)
            << className.toStdString();

    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(QStringLiteral("/tmp"));
    // A lookup must raise for such an id rather than answer false, which would look like an
    // ordinary missing object.
    EXPECT_THROW(accessor.LocatePersaObject(QStringLiteral(".."), QStringLiteral("T"), QStringLiteral("../../etc")),
                 EPersaError);
}

TEST(PersaXMLAccessor, ListsTheFixtureSortedWithoutLeftoverTemporaryFiles)
{
    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(fixture);
    // The root is stored with a trailing slash even when it was set without one.
    EXPECT_EQ(accessor.RootFolder(), fixture + QLatin1Char('/'));
    TStringList storages;
    storages.Add(QStringLiteral("XMLFieldType"));
    storages.Add(QStringLiteral("XMLFieldKind"));
    // A storage that yields no files adds nothing to the list and raises no error.
    storages.Add(QStringLiteral("XMLMissing"));
    TStringList files;
    // All four masks must give the same five names, even *.xml*, which could also match a name
    // that continues after .xml. The list is refilled on each call; if it were appended to, the
    // second pass would find ten names.
    for (const QString& mask : {QString(), QStringLiteral("*"), QStringLiteral("*.*"), QStringLiteral("*.xml*")}) {
        accessor.LoadFileList(&files, &storages, mask);
        // Sorting applies within a storage, while storages keep the order asked for: three names
        // from XMLFieldType come first, then two from XMLFieldKind. That is why TDictFieldKind.K1
        // follows TDictFieldType.V1.2.
        EXPECT_EQ(names(files), (QStringList{"TDictFieldKind.STRAY.1.xml", "TDictFieldType.A.1.xml",
                                             "TDictFieldType.V1.2.1.xml", "TDictFieldKind.K1.1.xml",
                                             "TDictScriptType.S1.1.xml"}))
            << mask.toStdString();
    }
    // An id containing a dot must be found as a whole, in TDictFieldType.V1.2.1.xml.
    EXPECT_TRUE(accessor.LocatePersaObject(QStringLiteral("XMLFieldType"), QStringLiteral("TDictFieldType"),
                                           QStringLiteral("V1.2")));
    EXPECT_FALSE(accessor.LocatePersaObject(QStringLiteral("XMLFieldType"), QStringLiteral("TDictFieldType"),
                                            QStringLiteral("NONE")));
    // No conflict is reported for a null object, even though the storage holds an object with id
    // A.
    EXPECT_FALSE(accessor.CheckConflict(nullptr, QStringLiteral("XMLFieldType"), QStringLiteral("A")));
}

TEST(PersaXMLAccessor, FoldersMadeOnWindowsAreMatchedIgnoringCase)
{
    TXMLFilesAccessor accessor;
    accessor.SetRootFolder(fixture);
    // The result carries the spelling found on disk for both folder and file, not the upper case
    // of the request, so it can be opened on a file system that distinguishes case.
    const QString found = accessor.GetObjectFileName(QStringLiteral("XMLFIELDTYPE"), QStringLiteral("TDICTFIELDTYPE"),
                                                     QStringLiteral("A"));
    EXPECT_EQ(found, fixture + QStringLiteral("/XMLFieldType/TDictFieldType.A.1.xml"));
    EXPECT_TRUE(accessor.LocatePersaObject(QStringLiteral("xmlfieldtype"), QStringLiteral("TDictFieldType"),
                                           QStringLiteral("A")));
    TStringList storages, files;
    storages.Add(QStringLiteral("xmlfieldkind"));
    accessor.LoadFileList(&files, &storages, QString());
    EXPECT_EQ(files.Count(), 2);
    // A name that exists nowhere keeps the layout's spelling.
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("XMLNew"), QStringLiteral("TDictTable"), QStringLiteral("N")),
              fixture + QStringLiteral("/XMLNew/TDictTable.N.1.xml"));
}

TEST(PersaXMLAccessor, ConnectingCreatesTheRootOneLevel)
{
    QTemporaryDir temp;
    TXMLFilesAccessor accessor;
    // The temporary directory exists, so only the last level is missing and Open may create it.
    accessor.SetRootFolder(temp.path() + QStringLiteral("/Dict"));
    accessor.Open();
    EXPECT_TRUE(accessor.Connected());
    EXPECT_TRUE(DirectoryExists(temp.path() + QStringLiteral("/Dict")));
    accessor.Close();

    TXMLFilesAccessor deep;
    // Here a and b are missing as well. Open must fail instead of building the whole chain, so a
    // mistyped root does not leave a new tree behind, and the accessor must stay disconnected.
    deep.SetRootFolder(temp.path() + QStringLiteral("/a/b/c"));
    EXPECT_THROW(deep.Open(), EInOutError);
    EXPECT_FALSE(deep.Connected());
}

// Without a root the store would be the file system's root.
TEST(PersaXMLAccessor, NothingIsDoneWithoutARootFolder)
{
    TXMLFilesAccessor accessor;
    TStringList storages, files;
    storages.Add(QStringLiteral("etc"));
    EXPECT_THROW(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("A")), EPersaError);
    EXPECT_THROW(accessor.LoadFileList(&files, &storages, QString()), EPersaError);
    EXPECT_THROW(accessor.Open(), EPersaError);
    TPzXMLFilesAccessor dictionary;
    // The flag shows that the root is checked before the callback is asked for a storage.
    bool asked = false;
    dictionary.XMLStorageInfo = [&](const QString&, const QString&, QString&) { asked = true; };
    EXPECT_THROW(dictionary.LocatePersaObject(QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("A")),
                 EPersaError);
    EXPECT_FALSE(asked);
}

TEST(PzXMLFilesAccessor, ExtraFoldersAreRegisteredOnceAndListedWhenTheyExist)
{
    QTemporaryDir temp;
    TPzXMLFilesAccessor accessor;
    accessor.SetRootFolder(temp.path());
    accessor.RegisterExtraFolder(QStringLiteral("Mod"));
    // Counts as a repeat of Mod: case is ignored, and a trailing backslash is treated like a
    // slash. The first registration's spelling stays, stored as Mod/.
    accessor.RegisterExtraFolder(QStringLiteral("mod\\"));
    accessor.RegisterExtraFolder(QStringLiteral("Other"));
    ASSERT_EQ(accessor.ClassFolderList()->Count(), 2);
    EXPECT_EQ(accessor.ClassFolderList()->Strings(0), QStringLiteral("Mod/"));
    touch(temp.path() + QStringLiteral("/XMLClasses/TDictTable.B.1.xml"));
    touch(temp.path() + QStringLiteral("/XMLViews/TDictView.V.1.xml"));
    touch(temp.path() + QStringLiteral("/Mod/XMLClasses/TDictTable.A.1.xml"));
    // The same file name exists below the root and below Mod, to show that the listing keeps both.
    touch(temp.path() + QStringLiteral("/Mod/XMLClasses/TDictTable.B.1.xml"));
    TStringList storages, files;
    storages.Add(QStringLiteral("XMLClasses"));
    storages.Add(QStringLiteral("XMLViews"));
    accessor.LoadFileList(&files, &storages, QString());
    // The root's storages are all listed before those of the extra folder: B and V from the root,
    // then A and B from Mod. Other was registered but has no folder, so it adds nothing. Names
    // come without their folder, which is why B appears twice.
    EXPECT_EQ(names(files), (QStringList{"TDictTable.B.1.xml", "TDictView.V.1.xml", "TDictTable.A.1.xml",
                                         "TDictTable.B.1.xml"}));
    // The name is given without the slash it is stored with and must still match, leaving the two
    // files of the root.
    accessor.UnregisterExtraFolder(QStringLiteral("Mod"));
    accessor.LoadFileList(&files, &storages, QString());
    EXPECT_EQ(files.Count(), 2);
}

TEST(PzXMLFilesAccessor, PrefixMappingTouchesClassNamesOnly)
{
    QTemporaryDir temp;
    // The root itself contains the prefix, so a replacement over the whole path would show up.
    const QString root = temp.path() + QStringLiteral("/TBvDictRoot");
    TPzXMLFilesAccessor accessor;
    accessor.SetRootFolder(root);
    accessor.SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    // With only the origin prefix set, the class name goes into the file name unchanged.
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("S"), QStringLiteral("TBvDictTable"), QStringLiteral("1")),
              root + QStringLiteral("/S/TBvDictTable.1.1.xml"));
    accessor.SetClassNamePrefix(QStringLiteral("TDict"));
    // The folders keep their names; the class part of the file name is mapped.
    EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("TBvDictS"), QStringLiteral("TBvDictTable"),
                                         QStringLiteral("TBvDict1")),
              root + QStringLiteral("/TBvDictS/TDictTable.TBvDict1.1.xml"));
    // The opposite direction, from file to memory: TDict is cut off and TBvDict put in front of
    // Field. A class without the prefix passes through unchanged.
    EXPECT_EQ(accessor.MemoryClassName(QStringLiteral("TDictField")), QStringLiteral("TBvDictField"));
    EXPECT_EQ(accessor.MemoryClassName(QStringLiteral("TOther")), QStringLiteral("TOther"));
    // The word TDict in the description is content and must survive, while opening, closing and
    // self-closing tags are renamed.
    const QString text = QStringLiteral("<?xml version=\"1.0\"?>\r\n<TDictTable>\r\n  <Description>TDict "
                                        "notes</Description>\r\n  <Fields>\r\n    <TDictField/>\r\n  </Fields>\r\n"
                                        "</TDictTable>\r\n");
    EXPECT_EQ(accessor.MapFileText(text),
              QStringLiteral("<?xml version=\"1.0\"?>\r\n<TBvDictTable>\r\n  <Description>TDict "
                             "notes</Description>\r\n  <Fields>\r\n    <TBvDictField/>\r\n  </Fields>\r\n"
                             "</TBvDictTable>\r\n"));
}

TEST(PzXMLFilesAccessor, WritingMapsElementNamesBackSoReadAndWriteAreInverse)
{
    TPzXMLFilesAccessor accessor;
    // The note holds the prefix both as plain text and between escaped angle brackets. Neither is
    // a tag, so neither may change when the element names are mapped.
    const QByteArray memory = "<?xml version=\"1.0\"?>\r\n<TBvDictTable>\r\n  <Note>TBvDict &lt;TBvDictX&gt;</Note>\r\n"
                              "  <F>\r\n    <TBvDictField/>\r\n  </F>\r\n</TBvDictTable>\r\n";
    // Without both prefixes nothing is mapped.
    EXPECT_EQ(accessor.MapMemoryText(memory), memory);
    EXPECT_EQ(accessor.ClassNameOfFile(QStringLiteral("TDictTable")), QStringLiteral("TDictTable"));
    accessor.SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    accessor.SetClassNamePrefix(QStringLiteral("TDict"));
    const QByteArray file = accessor.MapMemoryText(memory);
    EXPECT_EQ(file, QByteArray("<?xml version=\"1.0\"?>\r\n<TDictTable>\r\n  <Note>TBvDict &lt;TBvDictX&gt;</Note>\r\n"
                               "  <F>\r\n    <TDictField/>\r\n  </F>\r\n</TDictTable>\r\n"));
    // Mapping back must restore the bytes exactly, line ends included, or saving an unchanged
    // object would alter its file.
    EXPECT_EQ(accessor.MapFileText(QString::fromUtf8(file)).toUtf8(), memory);
    // Queries list the files' classes under their names in memory.
    EXPECT_EQ(accessor.ClassNameOfFile(QStringLiteral("TDictTable")), QStringLiteral("TBvDictTable"));
}

TEST(PzXMLFilesAccessor, StorageCallbackMovesTheFileAndMakesItsFolderOnLookup)
{
    QTemporaryDir temp;
    TPzXMLFilesAccessor accessor;
    accessor.SetRootFolder(temp.path() + QStringLiteral("/Root"));
    // The storage is passed by reference, and the callback redirects by assigning to it. For other
    // classes it leaves the value alone.
    accessor.XMLStorageInfo = [](const QString& className, const QString&, QString& storage) {
        if (className == QLatin1String("TDictTable"))
            storage = QStringLiteral("Sales");
    };
    // False because there is no file yet. Neither Root nor Sales was made beforehand and Open is
    // not called, so the lookup itself has to create both.
    EXPECT_FALSE(accessor.LocatePersaObject(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"),
                                            QStringLiteral("T1")));
    EXPECT_TRUE(DirectoryExists(temp.path() + QStringLiteral("/Root/Sales")));
    // The redirected storage replaces the requested one before a folder is made, so no empty
    // XMLClasses is left behind.
    EXPECT_FALSE(DirectoryExists(temp.path() + QStringLiteral("/Root/XMLClasses")));
}

// The modules' repository paths come from files written on Windows and
// may name a folder beside the dictionary; a folder that is there with
// another case is used, not doubled.
TEST(PzXMLFilesAccessor, StorageNamesOfTheCallbackAreFoundAsTheyAreOnDisk)
{
    QTemporaryDir temp;
    QDir().mkpath(temp.path() + QStringLiteral("/Root/Mod/XMLClasses"));
    QDir().mkpath(temp.path() + QStringLiteral("/Shared"));
    TPzXMLFilesAccessor accessor;
    accessor.SetRootFolder(temp.path() + QStringLiteral("/Root"));
    struct Case {
        const char* Storage;
        const char* FileName;
    };
    // Each part of the path is matched on its own. In mod\xmlclasses both parts are found and take
    // the spelling on disk. In MOD/New only Mod is found, so New keeps its spelling and is
    // created. In the last case .. stays in the path as written, Shared is found beside the root
    // and XMLClasses is created inside it.
    for (const Case& c : {Case{"mod\\xmlclasses", "/Root/Mod/XMLClasses/TDictTable.T1.1.xml"},
                          Case{"MOD/New", "/Root/Mod/New/TDictTable.T1.1.xml"},
                          Case{"..\\Shared\\XMLClasses", "/Root/../Shared/XMLClasses/TDictTable.T1.1.xml"}}) {
        // The callback refers to the current case, so it is replaced in every pass and must not be
        // called after the loop.
        accessor.XMLStorageInfo = [&](const QString&, const QString&, QString& storage) {
            storage = QString::fromLatin1(c.Storage);
        };
        EXPECT_EQ(accessor.GetObjectFileName(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"),
                                             QStringLiteral("T1")),
                  temp.path() + QString::fromLatin1(c.FileName))
            << c.Storage;
    }
    // A second folder named mod or MOD would appear here if matching had failed.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/Root")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Mod")});
    // Sorting by name makes the order definite, since directory order is not.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/Root/Mod")).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name),
              QStringList({"New", "XMLClasses"}));
    EXPECT_TRUE(DirectoryExists(temp.path() + QStringLiteral("/Shared/XMLClasses")));
}

TEST(PersaXMLConnectionDef, EditShowsTheInstalledEditorOrConfirmsNothing)
{
    TPersaXMLConnectionDef def;
    def.SetRootFolder(QStringLiteral("/dati"));
    // Nothing installed: nothing is confirmed and the definition is untouched.
    const TPersaXMLConnectionDefEditor before = SetPersaXMLConnectionDefEditor(nullptr);
    EXPECT_FALSE(def.Edit());
    EXPECT_EQ(def.RootFolder(), QStringLiteral("/dati"));

    // The editor gets this very definition and its answer is Edit's.
    for (const bool confirmed : {true, false}) {
        // Starts as null in each pass, so an editor that was not called cannot pass on the
        // previous pass's pointer.
        TPersaXMLConnectionDef* seen = nullptr;
        SetPersaXMLConnectionDefEditor([&](TPersaXMLConnectionDef& edited) {
            seen = &edited;
            edited.SetXMLFileFormat(TXMLFileFormat::xffIso);
            return confirmed;
        });
        EXPECT_EQ(def.Edit(), confirmed);
        // Comparing addresses shows that the editor worked on the definition itself and not on a
        // copy.
        EXPECT_EQ(seen, &def);
    }
    // Installing returns the one installed before; an empty one removes it.
    EXPECT_TRUE(bool(SetPersaXMLConnectionDefEditor(nullptr)));
    EXPECT_FALSE(def.Edit());
    // The checks above are EXPECT and do not leave the test, so this is reached even when one of
    // them fails.
    SetPersaXMLConnectionDefEditor(before);
}

} // namespace
