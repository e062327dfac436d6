/*
 * Exercises the file helpers against real temporary folders: splitting and joining paths, masks
 * and listings, basic file operations, command-line access, and saving. The path tests compare
 * strings only, while the others create files with touch and read them back with contentOf. The
 * AtomicWrite tests share a fixture holding one old file; each makes a save succeed or fail and
 * then looks at both the content and the folder listing, because a save must be complete or leave
 * no trace. The saving tests rely on POSIX calls for limits, permissions and the umask.
 */
#include "FileUtils.h"

#include "Exceptions.h"
#include "StringList.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Creates the file or empties an existing one. A failed assertion leaves only this helper, so the
// calling test carries on with the failure recorded.
void touch(const QString& fileName, const QByteArray& content = QByteArray())
{
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << fileName.toStdString();
    f.write(content);
}

// The marker keeps a file that cannot be opened apart from an empty one, so a comparison shows
// which it was.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct PathCase
{
    QString path;
    QString filePath;
    QString fileDir;
    QString fileName;
    QString fileExt;
};

TEST(PathHelpers, SplitAPathIntoItsParts)
{
    // The rows fix the edge cases. For "/name" the folder stays "/", since dropping the delimiter
    // would leave nothing. The dot in "dir.d/name" belongs to the folder, so there is no
    // extension. A name such as ".hidden" is all extension, and "name." has the extension ".".
    const std::vector<PathCase> cases = {
        {"dir/sub/name.ext", "dir/sub/", "dir/sub", "name.ext", ".ext"},
        {"/abs/name.tar.gz", "/abs/", "/abs", "name.tar.gz", ".gz"},
        {"/name", "/", "/", "name", ""},
        {"name", "", "", "name", ""},
        {"dir.d/name", "dir.d/", "dir.d", "name", ""},
        {"dir/", "dir/", "dir", "", ""},
        {"dir/.hidden", "dir/", "dir", ".hidden", ".hidden"},
        {"name.", "", "", "name.", "."},
        {"", "", "", "", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(ExtractFilePath(c.path), c.filePath);
        EXPECT_EQ(ExtractFileDir(c.path), c.fileDir);
        EXPECT_EQ(ExtractFileName(c.path), c.fileName);
        EXPECT_EQ(ExtractFileExt(c.path), c.fileExt);
    }
}

TEST(PathHelpers, DelimitersAndExtensions)
{
    // Only the delimiters change: the drive letter stays and ".." is not resolved.
    EXPECT_EQ(NormalizePathDelimiters("C:\\Dict\\Templates\\a.sql"), "C:/Dict/Templates/a.sql");
    EXPECT_EQ(NormalizePathDelimiters("{app}\\..\\Templates/x"), "{app}/../Templates/x");

    // The root is the odd one: without its delimiter it becomes empty, while ExtractFileDir keeps
    // "/". Adding a delimiter to an empty path yields the root, so callers must not pass an empty
    // path when they mean the current folder.
    const std::vector<std::tuple<QString, QString, QString>> delims = {
        // path, with, without
        {"dir", "dir/", "dir"}, {"dir/", "dir/", "dir"}, {"/", "/", ""}, {"", "/", ""},
    };
    for (const auto& [path, with, without] : delims) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(IncludeTrailingPathDelimiter(path), with);
        EXPECT_EQ(ExcludeTrailingPathDelimiter(path), without);
    }

    // Only the last extension is replaced, so "a/b.tar.gz" with an empty one becomes "a/b.tar". A
    // name without an extension gains the new one, even below a folder with a dot.
    const std::vector<std::tuple<QString, QString, QString>> exts = {
        {"a/b.txt", ".xml", "a/b.xml"},
        {"a/b", ".xml", "a/b.xml"},
        {"a.d/b", ".xml", "a.d/b.xml"},
        {"a/b.tar.gz", "", "a/b.tar"},
        {"b.txt", "", "b"},
    };
    for (const auto& [name, ext, result] : exts) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(ChangeFileExt(name, ext), result);
    }
}

TEST(PathHelpers, ExpandFileNameResolvesDotsAgainstTheCurrentFolder)
{
    // Relative names are expected below the current folder; none of the files needs to exist. A
    // trailing delimiter survives, and an empty name stays empty instead of becoming the current
    // folder.
    const QString cwd = QDir::currentPath();
    EXPECT_EQ(ExpandFileName("a/../b/./c.txt"), cwd + "/b/c.txt");
    EXPECT_EQ(ExpandFileName("/x/y/../z/"), "/x/z/");
    EXPECT_EQ(ExpandFileName("/x/y"), "/x/y");
    EXPECT_EQ(ExpandFileName(""), "");
}

TEST(Masks, MatchAsTheOriginalsFileMasks)
{
    struct Case
    {
        QString name;
        QString mask;
        bool match;
    };
    // Case is ignored, also for accented letters. "*.*" accepts names without a dot, and "*."
    // accepts nothing but those. A "?" stands for exactly one character, so "a?.txt" takes
    // "ab.txt" but not "a.txt".
    const std::vector<Case> cases = {
        {"TDictTable.xml", "*.xml", true},  {"TDictTable.XML", "*.xml", true},
        {"a.xml.bak", "*.xml", false},      {"readme", "*.*", true},
        {"readme", "*", true},              {"readme", "*.", true},
        {"readme.txt", "*.", false},        {"ab.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},         {"Città.txt", "CITTÀ.*", true},
        {"x1y2", "x*y?", true},             {"", "*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.name + " ~ " + c.mask).toStdString());
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.match);
    }
}

TEST(Listing, SortedByCodeUnitsWithMaskAndAttributes)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    // The names are chosen to show the order: "." comes before capitals, capitals before "_", and
    // "_" before small letters. A sort that ignores case would place "a.XML" beside "A.xml".
    for (const char* name : {"b.xml", "A.xml", "a.XML", "c.txt", ".hidden.xml", "_x.xml"})
        touch(root + name);
    QDir(root).mkdir("Sub.xml");

    // With attributes 0 only ordinary files are listed. faDirectory adds folders to the files
    // instead of selecting folders alone, and the default argument adds hidden entries as well.
    EXPECT_EQ(ListDirectory(root + "*.xml", 0), QStringList({"A.xml", "_x.xml", "a.XML", "b.xml"}));
    EXPECT_EQ(ListDirectory(root + "*.xml", faDirectory),
              QStringList({"A.xml", "Sub.xml", "_x.xml", "a.XML", "b.xml"}));
    EXPECT_EQ(ListDirectory(root + "*.xml"),
              QStringList({".hidden.xml", "A.xml", "Sub.xml", "_x.xml", "a.XML", "b.xml"}));
    EXPECT_EQ(ListDirectory(root + "*"), QStringList({".hidden.xml", "A.xml", "Sub.xml", "_x.xml",
                                                      "a.XML", "b.xml", "c.txt"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(ListDirectory(root + "missing/*.xml").isEmpty());
}

TEST(Listing, FindPathIgnoringCaseFollowsEachPart)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    QDir(root).mkpath("XMLClasses/Sub");
    touch(root + "XMLClasses/Sub/TDictTable.xml");

    EXPECT_EQ(FindPathIgnoringCase(root + "XMLClasses/Sub/TDictTable.xml"),
              root + "XMLClasses/Sub/TDictTable.xml");
    // Each part below the root is written in the wrong case, and the result must carry the names
    // as they are on disk.
    EXPECT_EQ(FindPathIgnoringCase(root + "xmlclasses/SUB/tdicttable.XML"),
              root + "XMLClasses/Sub/TDictTable.xml");
    EXPECT_EQ(FindPathIgnoringCase(root + "xmlclasses/sub"), root + "XMLClasses/Sub");
    // One part without a match empties the whole result; the part already found is not returned.
    EXPECT_EQ(FindPathIgnoringCase(root + "xmlclasses/missing.xml"), "");
    EXPECT_EQ(FindPathIgnoringCase(""), "");
}

TEST(FileOperations, CreateDeleteRenameAndAge)
{
    QTemporaryDir dir;
    const QString root = dir.path() + "/";
    EXPECT_TRUE(ForceDirectories(root + "a/b/c/"));
    EXPECT_TRUE(DirectoryExists(root + "a/b/c"));
    EXPECT_TRUE(ForceDirectories(root + "a/b")); // already there
    // An empty path raises, whereas a path that cannot be created returns false, so callers have
    // two kinds of failure to handle.
    EXPECT_THROW(ForceDirectories(""), EInOutError);
    touch(root + "a/f.txt", "x");
    EXPECT_FALSE(ForceDirectories(root + "a/f.txt/d")); // a file is in the way

    EXPECT_TRUE(FileExists(root + "a/f.txt"));
    EXPECT_FALSE(FileExists(root + "a"));
    EXPECT_FALSE(DirectoryExists(root + "a/f.txt"));

    EXPECT_TRUE(RenameFile(root + "a/f.txt", root + "a/g.txt"));
    touch(root + "a/h.txt");
    EXPECT_FALSE(RenameFile(root + "a/g.txt", root + "a/h.txt")); // never overwrites
    // The refused rename must also leave the source in place with its content.
    EXPECT_EQ(contentOf(root + "a/g.txt"), "x");
    EXPECT_TRUE(DeleteFile(root + "a/g.txt"));
    EXPECT_FALSE(DeleteFile(root + "a/g.txt"));
    // A folder is not deleted, even an empty one.
    EXPECT_FALSE(DeleteFile(root + "a/b"));

    QFile h(root + "a/h.txt");
    ASSERT_TRUE(h.open(QIODevice::ReadWrite));
    // A fixed past time cannot be mistaken for the moment the file was created, and whole seconds
    // avoid rounding on the way through TDateTime.
    const QDateTime stamp(QDate(2021, 3, 4), QTime(5, 6, 7));
    ASSERT_TRUE(h.setFileTime(stamp, QFileDevice::FileModificationTime));
    h.close();
    TDateTime age = 0;
    ASSERT_TRUE(FileAge(root + "a/h.txt", age));
    EXPECT_EQ(DateTimeToQDateTime(age), stamp);
    EXPECT_FALSE(FileAge(root + "a/none.txt", age));
}

TEST(FileOperations, TemporaryFolderAndNames)
{
    EXPECT_TRUE(GetTempDir().endsWith('/'));
    EXPECT_TRUE(DirectoryExists(GetTempDir()));
    QTemporaryDir dir;
    // The call creates the file and does not merely propose a name, which keeps the second call
    // from getting the same one. Here the temporary folder removes both; elsewhere the caller has
    // to.
    const QString a = CreateTempFileName("pz", dir.path());
    const QString b = CreateTempFileName("pz", dir.path());
    EXPECT_NE(a, b);
    EXPECT_TRUE(FileExists(a));
    EXPECT_TRUE(ExtractFileName(a).startsWith("pz"));
    EXPECT_EQ(ExtractFilePath(a), dir.path() + "/");
    EXPECT_THROW(CreateTempFileName("pz", dir.path() + "/missing"), EFCreateError);
}

TEST(CommandLine, ProgramPathParametersAndSwitches)
{
    EXPECT_EQ(ParamStr(0), QCoreApplication::applicationFilePath());
    // The argument list begins with the program itself, hence one less. Valid indexes run from 0
    // to ParamCount(), and those outside give an empty string.
    EXPECT_EQ(ParamCount(), QCoreApplication::arguments().size() - 1);
    EXPECT_EQ(ParamStr(ParamCount() + 1), "");
    EXPECT_EQ(ParamStr(-1), "");
    // A leading dash is enough, even alone. A leading slash does not make a switch, because
    // absolute paths begin with it.
    for (const char* sw : {"-x", "--x", "-"})
        EXPECT_TRUE(IsCmdLineSwitch(sw)) << sw;
    for (const char* p : {"/home/user/dict", "x", ""})
        EXPECT_FALSE(IsCmdLineSwitch(p)) << p;
    EXPECT_FALSE(FindCmdLineSwitch("no-such-switch-given"));
}

// Gives each test its own folder with one file of known content, so that a lost file, a partial
// write and a leftover can all be told apart.
class AtomicWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FName = FDir.filePath("Tavorin.ini");
        touch(FName, "old content");
    }
    // The folder holds only the old file: no leftover temporary file.
    void expectOldFileIntact()
    {
        EXPECT_EQ(contentOf(FName), "old content");
        // Hidden entries are included so that a temporary file with a leading dot would show up
        // too.
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tavorin.ini"});
    }

    QTemporaryDir FDir;
    QString FName;
};

TEST_F(AtomicWrite, ReplacesTheWholeFile)
{
    SaveBytesToFile(FName, "new");
    EXPECT_EQ(contentOf(FName), "new");
    SaveTextToFile(FName, QString::fromUtf8("città\r\n"));
    // Text is stored as UTF-8, where "à" takes the two bytes C3 A0, and the line end is written as
    // given.
    EXPECT_EQ(contentOf(FName), "citt\xC3\xA0\r\n");
    SaveTextToFile(FName, "x", true);
    // The third argument puts the byte order mark EF BB BF in front of the text.
    EXPECT_EQ(contentOf(FName), "\xEF\xBB\xBFx");
}

TEST_F(AtomicWrite, AWriterFailingHalfWayLeavesTheOldFile)
{
    // A type unrelated to Exception shows that whatever the writer throws reaches the caller
    // unchanged.
    struct WriterFailure
    {
    };
    EXPECT_THROW(SaveFileAtomically(FName,
                                    [](QIODevice& device) {
                                        device.write(QByteArray(100000, 'n'));
                                        throw WriterFailure();
                                    }),
                 WriterFailure);
    expectOldFileIntact();
}

TEST_F(AtomicWrite, ADeviceRefusingTheDataHalfWayLeavesTheOldFile)
{
    // Every routine that saves a file as a whole goes through the one atomic
    // write and says what failed in its words.
    struct Case
    {
        const char* what;
        std::function<void(const QString&)> save;
    };
    const Case cases[] = {
        {"bytes", [](const QString& name) { SaveBytesToFile(name, QByteArray(200000, 'n')); }},
        {"string list",
         [](const QString& name) {
             TStringList list;
             // Each line has at least six characters, so 20000 of them far exceed the limit set
             // below.
             for (int i = 0; i < 20000; ++i)
                 list.Add(QStringLiteral("line %1").arg(i));
             list.SaveToFile(name);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The file-size limit makes the system refuse every byte past 4096,
        // as a full device would.
        rlimit saved{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // By default this signal ends the process when a write passes the limit. Ignoring it makes
        // the write fail with an error instead, so it has to be in place before the limit is
        // lowered.
        auto* previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved;
        // Only the soft limit is lowered; the hard one stays, which allows the process to raise
        // the soft limit again afterwards.
        tiny.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
        // The outcome is kept in variables and checked later, since the limit covers the whole
        // process, including files the test run itself may write.
        bool raised = false;
        QString message;
        try {
            c.save(FName);
        } catch (const EInOutError& e) {
            raised = true;
            message = e.Message();
        } catch (const Exception& e) {
            // Another exception class leaves raised false, and its name goes into the failure
            // text.
            message = e.ClassName() + QStringLiteral(": ") + e.Message();
        }
        // The limit goes back before the signal handler; in the other order a large write in
        // between could end the process.
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        EXPECT_TRUE(raised) << message.toStdString();
        EXPECT_TRUE(message.startsWith(QString("Cannot write file \"%1\".").arg(FName)))
            << message.toStdString();
        expectOldFileIntact();
    }
}

// What replacing a file keeps of the old one: its permissions, a link that
// led to it (the file it names is replaced), and nothing left beside it.
TEST_F(AtomicWrite, AReplacedFileKeepsItsPermissionsAndItsLinks)
{
    const QByteArray name = QFile::encodeName(FName);
    struct stat info{};
    struct Case
    {
        // The mode set on the old file, and the one expected after the save.
        mode_t mode;
        mode_t kept;
    };
    // A set-user or set-group bit does not pass to the new content.
    for (const Case& c : {Case{0640, 0640}, Case{0604, 0604}, Case{0755, 0755}, Case{06755, 0755}}) {
        SCOPED_TRACE(c.mode);
        // Set anew in each round, because the previous save has replaced the file.
        ASSERT_EQ(chmod(name.constData(), c.mode), 0);
        SaveBytesToFile(FName, "new");
        EXPECT_EQ(contentOf(FName), "new");
        ASSERT_EQ(stat(name.constData(), &info), 0);
        // The mask drops the file type and keeps the permission, set-id and sticky bits. For 06755
        // the result must be 0755.
        EXPECT_EQ(info.st_mode & 07777, c.kept);
        EXPECT_EQ(QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Tavorin.ini"});
    }
    // A new file: read and write for all, less the process's mask.
    const mode_t mask = umask(022);
    umask(mask);
    const QString fresh = FDir.filePath("fresh.ini");
    SaveBytesToFile(fresh, "fresh");
    ASSERT_EQ(stat(QFile::encodeName(fresh).constData(), &info), 0);
    // With a mask of 022, for example, this gives 0644.
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    // Through a chain of two links the file at its end is replaced.
    const QString link = FDir.filePath("link.ini");
    const QString second = FDir.filePath("second.ini");
    ASSERT_TRUE(QFile::link(FName, second));
    ASSERT_TRUE(QFile::link(second, link));
    SaveBytesToFile(link, "through the link");
    EXPECT_EQ(contentOf(FName), "through the link");
    // Both links must still be links: replacing the name that was passed in would have turned the
    // first into a plain file.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(second).isSymLink());
    QStringList entries = QDir(FDir.path()).entryList(QDir::Files | QDir::Hidden);
    // Sorted by code unit, which puts the capital T first whatever order the folder listing uses.
    entries.sort();
    EXPECT_EQ(entries, QStringList({"Tavorin.ini", "fresh.ini", "link.ini", "second.ini"}));
}

TEST_F(AtomicWrite, AFolderInPlaceOfTheFileIsRefused)
{
    const QString folder = FDir.filePath("folder.ini");
    ASSERT_TRUE(QDir().mkdir(folder));
    try {
        SaveBytesToFile(folder, "x");
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), QString("Cannot create file \"%1\". Filename refers to a directory").arg(folder));
    }
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // The refusal must leave nothing inside the folder either.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

TEST_F(AtomicWrite, AFolderThatCannotHoldTheFileNamesIt)
{
    const QString bad = FDir.filePath("missing/x.ini");
    try {
        SaveBytesToFile(bad, "x");
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& e) {
        // The message has to name the file the caller asked for. Only its beginning is compared,
        // as the reason that follows may differ between systems.
        EXPECT_TRUE(e.Message().startsWith(QString("Cannot create file \"%1\".").arg(bad)))
            << e.Message().toStdString();
    }
    try {
        LoadBytesFromFile(FDir.filePath("none.ini"));
        ADD_FAILURE() << "read";
    } catch (const EFOpenError& e) {
        EXPECT_TRUE(e.Message().startsWith(
            QString("Cannot open file \"%1\".").arg(FDir.filePath("none.ini"))));
    }
    EXPECT_EQ(LoadBytesFromFile(FName), "old content");
}

// A new file takes the first free name and never replaces one: the files
// that were there keep their content and no temporary file is left.
TEST(NewFile, TakesTheFirstFreeNameAndReplacesNothing)
{
    QTemporaryDir dir;
    const QString base = dir.filePath("data.xml.unsaved");
    struct Case
    {
        QStringList existing;
        QString expected;
    };
    // Numbering starts at ".1" and the first gap is used: with the base and ".2" taken, the result
    // is ".1" and not ".3".
    const Case cases[] = {
        {{}, base},
        {{base}, base + ".1"},
        {{base, base + ".1"}, base + ".2"},
        {{base, base + ".2"}, base + ".1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        // All rounds share one folder, so the files of the previous round are removed first.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden))
            QFile::remove(dir.filePath(name));
        for (const QString& name : c.existing)
            touch(name, "kept");
        EXPECT_EQ(SaveBytesToNewFile(base, "rows"), c.expected);
        EXPECT_EQ(contentOf(c.expected), "rows");
        for (const QString& name : c.existing)
            EXPECT_EQ(contentOf(name), "kept");
        // Exactly one file more than before means no temporary file stayed behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.existing.size() + 1);
    }
    const QString missing = dir.filePath("gone/data.xml.unsaved");
    try {
        SaveBytesToNewFile(missing, "rows");
        ADD_FAILURE() << "written";
    } catch (const EFCreateError& e) {
        EXPECT_TRUE(e.Message().startsWith("Cannot create file \"")) << e.Message().toStdString();
    }
}

} // namespace
