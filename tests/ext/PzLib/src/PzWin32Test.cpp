/*
 * Tests how path macros such as {app} are expanded and collapsed, how registered file openers are
 * asked in turn, and how child processes are run. Every test uses one fixture: its member first
 * points the user's folders at a temporary folder through environment variables, then SetUp starts
 * the library. TearDown finishes the library and clears the desktop opener program before that
 * member puts the variables back. The opener and process tests run real child processes, so they
 * need a POSIX shell on the path.
 */
#include "PzWin32.h"

#include "FileUtils.h"
#include "Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The user's folders (home, documents, configuration, data, cache, the
// temporary folder) made by the test inside a folder of its own, so that
// what the macros expand to never depends on where the checkout lives or
// on what the user's folders hold. The old settings come back afterwards.
class ScopedUserFolders
{
public:
    ScopedUserFolders()
    {
        const QString home = FDir.path() + QStringLiteral("/home");
        const struct
        {
            const char* name;
            QString value;
        } folders[] = {
            {"HOME", home},
            {"XDG_CONFIG_HOME", home + QStringLiteral("/.config")},
            {"XDG_DATA_HOME", home + QStringLiteral("/.local/share")},
            {"XDG_CACHE_HOME", home + QStringLiteral("/.cache")},
            {"TMPDIR", FDir.path() + QStringLiteral("/tmp")},
        };
        for (const auto& f : folders) {
            // Whether the variable was set is kept apart from its value, because qgetenv gives an
            // empty array both for an unset variable and for an empty one, and the destructor must
            // either restore or unset.
            FSaved.push_back({f.name, qEnvironmentVariableIsSet(f.name), qgetenv(f.name)});
            QDir().mkpath(f.value);
            qputenv(f.name, QFile::encodeName(f.value));
        }
    }
    ~ScopedUserFolders()
    {
        for (const Saved& s : FSaved) {
            if (s.set)
                qputenv(s.name, s.value);
            else
                qunsetenv(s.name);
        }
    }
    // Points a variable at another folder until the end of the test.
    void Set(const char* name, const QString& folder)
    {
        // Nothing is saved here: the value put back is the one the constructor recorded. The name
        // must therefore be one of the constructor's variables, or the change would outlive the
        // test.
        QDir().mkpath(folder);
        qputenv(name, QFile::encodeName(folder));
    }
    QString Path() const { return FDir.path(); }

private:
    struct Saved
    {
        // Not owned; the constructor stores string literals here, which live as long as the
        // program.
        const char* name;
        bool set;
        QByteArray value;
    };
    // Being a member, it is created before the constructor's body runs, so it lies in the
    // temporary folder in force before TMPDIR is redirected. It is removed after the destructor's
    // body has restored the variables.
    QTemporaryDir FDir;
    std::vector<Saved> FSaved;
};

class PzWin32Test : public ::testing::Test
{
protected:
    void SetUp() override { StartPzWin32(); }
    void TearDown() override
    {
        FinishPzWin32();
        // A recorder script set by one test must not be started by the next, when its folder is
        // already gone.
        SetDesktopOpenerProgram(QString());
    }

    QString App() const { return QCoreApplication::applicationDirPath(); }
    // A member rather than a local of SetUp, so that it is built before StartPzWin32 and destroyed
    // after FinishPzWin32; both run with the redirected folders.
    ScopedUserFolders FUserFolders;
};

// Waits (bounded) until a detached recorder has written its file.
QByteArray WaitForFile(const QString& name)
{
    // Waits for the marker rather than the file itself, since the recorder creates the marker
    // after its output is complete; the output alone might be read half written. The limit is 1000
    // rounds of 10 ms, about 10 seconds, after which whatever is there is read, or an empty array
    // if nothing can be opened.
    for (int i = 0; i < 1000 && !QFile::exists(name + QStringLiteral(".done")); ++i)
        QThread::msleep(10);
    QFile f(name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Notes each call as "name:file" and gives a fixed answer, so a test can read from the log who was
// asked, in which order, and where the chain stopped. The log is held by reference and must
// outlive the last call.
class RecordingOpener : public IFileOpener
{
public:
    RecordingOpener(QStringList& log, QString name, bool handles) : FLog(log), FName(std::move(name)), FHandles(handles) {}
    bool OpenFile(QObject*, quintptr, const QString& fileName, TObject*) override
    {
        FLog.append(FName + u':' + fileName);
        return FHandles;
    }

private:
    QStringList& FLog;
    QString FName;
    bool FHandles;
};

} // namespace

// The order of the macro table decides, not the position in the text: in {Dictionary}/a/{app}/b it
// is {app} that is replaced and {Dictionary} stays. Of two {app} in one path the first is
// replaced.
TEST_F(PzWin32Test, ExpandReplacesOnlyTheFirstMacroOfTheTable)
{
    SetDictionaryPath("/data/Dict");
    EXPECT_EQ(GetDictionaryPath(), QStringLiteral("/data/Dict/"));
    // The cases also fix that case is ignored, that a backslash becomes '/', that some macros
    // expand to nothing, and that ".." is resolved after expansion: /data/Dict/ with /../Other
    // gives /data/Other.
    struct Case { const char* In; QString Out; } cases[] = {
        {"{app}/Templates", App() + "/Templates"},
        {"{app}\\Templates", App() + "/Templates"},
        {"{app}/x/{app}", App() + "/x/{app}"},
        {"{Dictionary}/a/{app}/b", "{Dictionary}/a/" + App() + "/b"},
        {"{DICTIONARY}/Scripts", "/data/Dict/Scripts"},
        {"{DictionaryPath}/Scripts", "/data/Dict/Scripts"},
        {"{StoragePath}/name", "/name"},
        {"{printers}/x", "/x"},
        {"{UserTemp}/f.txt", GetTempDir() + "f.txt"},
        {"/plain/path", "/plain/path"},
        {"relative/name", "relative/name"},
        {"/a/b/../c", "/a/c"},
        {"{Dictionary}/../Other", "/data/Other"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExpandPathMacros(0, c.In), c.Out) << c.In;
    EXPECT_EQ(ExpandPathMacros(0, "x/../y"), QDir::currentPath() + "/y") << "'..' makes the path absolute";
}

// Holds only if a path set by an earlier test does not survive finishing and starting the library
// again.
TEST_F(PzWin32Test, DictionaryMacroBeforeSetDictionaryPath)
{
    EXPECT_EQ(ExpandPathMacros(0, "{Dictionary}/name"), QStringLiteral("/name"));
}

// The expected folders are asked of Qt while the variables are redirected, so both sides see the
// test's own folders.
TEST_F(PzWin32Test, ShellFoldersAreTheUsersXdgFolders)
{
    EXPECT_EQ(ExpandPathMacros(0, "{userdocs}/a"),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/a");
    EXPECT_EQ(ExpandPathMacros(0, "{localappdata}/a"),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/a");
    EXPECT_EQ(ExpandPathMacros(0, "{userappdata}/a"),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/a");
}

// Folders match without regard to case, the macro folder itself collapses too, and a collapsed
// path ends in '/' even if the input did not.
TEST_F(PzWin32Test, Collapse)
{
    SetDictionaryPath("/data/Dict/");
    struct Case { QString In, Out; } cases[] = {
        {"/DATA/dict/Scripts/", "{Dictionary}/Scripts/"},
        {"/data/Dict/Scripts", "{Dictionary}/Scripts/"},
        {"/data/Dict", "{Dictionary}/"},
        // The user's folders are the test's own: the program's folder lies
        // below none of them, wherever the checkout is.
        {App() + "/Templates/", "{app}/Templates/"},
        {FUserFolders.Path() + "/home/Documents/Reports", "{userdocs}/Reports/"},
        {FUserFolders.Path() + "/home/.cache/x", "{internalcache}/x/"},
        {FUserFolders.Path() + "/tmp/x", "{UserTemp}/x/"},
        // Under no macro folder: unchanged, no '/' added; the empty macros
        // never make "/" a macro folder.
        {"/elsewhere/x", "/elsewhere/x"},
        {"/", "/"},
    };
    for (const Case& c : cases) {
        QString path = c.In;
        CollapsePathMacros(0, path);
        EXPECT_EQ(path, c.Out) << c.In.toStdString();
        // Expanding again must lead back to the input, except for what collapsing may change:
        // /DATA/dict/Scripts/ comes back as /data/Dict/Scripts/, hence the comparison without case
        // or trailing delimiter.
        EXPECT_TRUE(SameText(ExcludeTrailingPathDelimiter(ExpandPathMacros(0, path)), ExcludeTrailingPathDelimiter(c.In)))
            << c.In.toStdString();
    }
}

// Prefixes are tried shortest first: with the cache folder below the
// temporary folder (as a build in ~/.cache/... is below the cache folder),
// a path in it collapses to the shorter macro.
TEST_F(PzWin32Test, CollapseTakesTheShortestMacroFolder)
{
    // The variables change after SetUp has started the library, so the test also expects the
    // folders to be looked up at use, not remembered from the start.
    FUserFolders.Set("TMPDIR", FUserFolders.Path() + "/outer");
    FUserFolders.Set("XDG_CACHE_HOME", FUserFolders.Path() + "/outer/cache");
    QString path = FUserFolders.Path() + "/outer/cache/build/Templates";
    CollapsePathMacros(0, path);
    EXPECT_EQ(path, "{UserTemp}/cache/build/Templates/");
    // Shows that the cache macro really pointed at the longer folder and so was a candidate too.
    EXPECT_EQ(ExpandPathMacros(0, "{internalcache}/build"), FUserFolders.Path() + "/outer/cache/build");
}

TEST_F(PzWin32Test, OpenerChain)
{
    QStringList log;
    RegisterFileOpener(std::make_shared<RecordingOpener>(log, "first", false), false);
    RegisterFileOpener(std::make_shared<RecordingOpener>(log, "last", false), true);
    EXPECT_FALSE(OpenFileWithRegisteredOpener(nullptr, 0, "/no/such/file", nullptr));
    EXPECT_EQ(log, QStringList({"first:/no/such/file", "last:/no/such/file"}))
        << "inserted before the default opener; the default answers false";
    log.clear();
    // Registered after "last", yet asked before it, because "last" was added with true. As it
    // answers true the chain ends there, and "last" does not appear in the log.
    RegisterFileOpener(std::make_shared<RecordingOpener>(log, "handler", true), false);
    EXPECT_TRUE(OpenFileWithRegisteredOpener(nullptr, 0, "f", nullptr));
    EXPECT_EQ(log, QStringList({"first:f", "handler:f"}));
}

TEST_F(PzWin32Test, DefaultOpenerUsesTheDesktopOpenerWithAnArgumentVector)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("opened.txt");
    const QString recorder = dir.filePath("recorder.sh");
    {
        // The inner block closes the script, so it is complete on disk before it is run. It writes
        // the number of arguments, then each argument on a line of its own, and last creates the
        // marker.
        QFile f(recorder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + out + "'\ntouch '" + out + ".done'\n").toUtf8());
    }
    QFile::setPermissions(recorder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    SetDesktopOpenerProgram(recorder);

    SetDictionaryPath(dir.path());
    // Blanks, ';' and '$(...)' would be split or run by a shell. Passed as one argument they stay
    // plain text, so the recorder must report the count 1 and the unchanged path.
    const QString doc = dir.filePath("a doc; $(touch x).txt");
    QFile(doc).open(QIODevice::WriteOnly);
    // The answer is false even though the program is started, so the result does not tell whether
    // the default opener did anything.
    EXPECT_FALSE(OpenFileWithRegisteredOpener(nullptr, 0, "{Dictionary}/a doc; $(touch x).txt", nullptr));
    EXPECT_EQ(WaitForFile(out), "1\n" + doc.toUtf8() + "\n");
    EXPECT_FALSE(QFile::exists(dir.filePath("x")));

    // Both files go, so that an output found later can only come from the second call.
    QFile::remove(out);
    QFile::remove(out + ".done");
    EXPECT_FALSE(OpenFileWithRegisteredOpener(nullptr, 0, "{Dictionary}/missing.txt", nullptr));
    // There is no event to wait for when nothing should happen; the pause gives a recorder started
    // by mistake time to write.
    QThread::msleep(50);
    EXPECT_FALSE(QFile::exists(out)) << "a missing file opens nothing";
}

TEST_F(PzWin32Test, RunProcess)
{
    QTemporaryDir dir;
    // Starts at -1 so that the 0 expected after the first call must have been written by it.
    qint64 handle = -1;
    EXPECT_EQ(RunProcess("sh -c \"exit 7\"", 0, true, false, handle, QString()), 7);
    EXPECT_EQ(handle, 0);
    EXPECT_EQ(RunProcess("sh -c \"pwd > here.txt\"", 1, true, false, handle, dir.path()), 0);
    QFile here(dir.filePath("here.txt"));
    ASSERT_TRUE(here.open(QIODevice::ReadOnly));
    // The temporary folder may be reached through a symbolic link and pwd may print either form,
    // so both sides are made canonical.
    EXPECT_EQ(QDir(QString::fromUtf8(here.readAll()).trimmed()).canonicalPath(), QDir(dir.path()).canonicalPath());
    // A program that cannot be started and an empty command line both give 1 instead of raising.
    EXPECT_EQ(RunProcess("/no/such/program", 0, true, false, handle, QString()), 1);
    EXPECT_EQ(RunProcess("", 0, true, false, handle, QString()), 1);
    // Waiting and handing out the handle: no wait, result 0 and the id.
    EXPECT_EQ(RunProcess("sh -c \"exit 3\"", 0, true, true, handle, QString()), 0);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(RunProcess(QString(600, u'x'), 0, false, false, handle, QString()), 1)
        << "a long command line is refused only because there is no such program";
}
