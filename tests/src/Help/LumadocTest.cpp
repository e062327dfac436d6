// The help viewer client: the lookup of help files, and the three ways a
// file reaches the reader (a running viewer, a started viewer, the desktop).
#include "Lumadoc.h"

#include "Exceptions.h"
#include "FileUtils.h"
#include "HelpIntfs.h"
#include "PzWin32.h"
#include "Registry.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// Checks the help viewer client with shell scripts in place of the real viewer and the desktop
// opener; each script writes down its name and arguments. SetUp builds a help folder whose help
// file is 10.md and installs the desktop script, while the viewer script is used only after a test
// has written a command with SetViewerCommand. A test then asks for a page and reads the outcome
// with Recorded. The help file, the opener and the settings file are shared by the whole process,
// so SetUp removes old settings and TearDown resets all three.
class LumadocClient : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        StartPzWin32(); // the desktop opener, as at program start
        // A viewer command left by an earlier run would otherwise be started in place of the
        // desktop.
        QFile::remove(TRegistry::SettingsFileName());
        // The space in the name puts the quoting of arguments to the test with each page. The
        // trailing slash lets the tests append file names directly.
        FHelp = FDir.path() + QStringLiteral("/Help dir/");
        QDir().mkpath(FHelp);
        Touch(FHelp + "10.md");
        HelpManager().SetHelpFile(FHelp + "10.md");
        // The tests dereference the viewer without asking again, so they must not run without it.
        ASSERT_NE(LumadocViewer(), nullptr);
        ASSERT_NE(LumadocViewer()->HelpManager(), nullptr);
        FRecorded = FDir.path() + QStringLiteral("/recorded.txt");
        FRecorder = FDir.path() + QStringLiteral("/bin/lumadoc");
        WriteRecorder(FRecorder);
        SetDesktopOpenerProgram(FDir.path() + QStringLiteral("/bin/desktop"));
        // Both scripts write to the same record file; its first line, the name of the script,
        // tells which one ran.
        WriteRecorder(FDir.path() + QStringLiteral("/bin/desktop"));
    }
    void TearDown() override
    {
        SetDesktopOpenerProgram(QString());
        FinishPzWin32();
        QFile::remove(TRegistry::SettingsFileName());
        HelpManager().SetHelpFile(QString());
    }

    static void Touch(const QString& fileName)
    {
        // Creates missing folders too, so "sub/inner.md" needs no preparation. A failed ASSERT
        // leaves only this function, not the calling test.
        QDir().mkpath(ExtractFilePath(fileName));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
        file.write("# page\n");
    }
    // A program that writes its name and arguments, one per line.
    void WriteRecorder(const QString& path)
    {
        QDir().mkpath(ExtractFilePath(path));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes to a temporary name and renames it at the end. Recorded waits for the
        // final name to appear, so it never reads a half-written file.
        file.write(("#!/bin/sh\n{ basename \"$0\"; printf '%s\\n' \"$@\"; } > '" + FRecorded +
                    ".tmp'\nmv '" + FRecorded + ".tmp' '" + FRecorded + "'\n")
                       .toUtf8());
        // Without the execute permission the script could not be started; a file made by Touch
        // lacks it, which the test of a viewer that cannot start relies on.
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner);
    }
    // What a recorder wrote (it runs detached: wait for it, within a
    // deadline that only a hung machine reaches).
    QStringList Recorded()
    {
        QDeadlineTimer deadline(20000);
        while (!QFile::exists(FRecorded) && !deadline.hasExpired())
            QThread::msleep(20);
        QFile file(FRecorded);
        if (!file.open(QIODevice::ReadOnly))
            return {"<nothing recorded>"};
        QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        // Splitting leaves an empty entry after the last line break: "lumadoc\n/p.md\n" gives
        // three parts. Removing the empty ones also means that an empty argument would not show up
        // here.
        lines.removeAll(QString());
        // Removed so that the next call waits for a new run instead of reading this one again.
        file.remove();
        return lines;
    }
    // Writes the same value each time, so a later call in a test replaces the command of the
    // earlier one.
    static void SetViewerCommand(const QString& command)
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CLASSES_ROOT);
        ASSERT_TRUE(registry.OpenKey(LumadocCommandKey, true));
        registry.WriteString(LumadocCommandValue, command);
    }

    QTemporaryDir FDir;
    QString FHelp, FRecorded, FRecorder;
};

} // namespace

TEST_F(LumadocClient, AContextNumberIsLookedUpInTheOrderOfTheNamesAndExtensions)
{
    struct Case
    {
        std::vector<const char*> Files;
        const char* Expected;
    };
    // The help file is 10.md, so a page may also carry its name as a prefix, with or without an
    // underscore. The names are tried in the outer loop and the extensions in the inner one:
    // 10120000.markdown wins over 10_120000.md although .md comes first among the extensions. A
    // .pdf file or a name without extension is not a page.
    const Case cases[] = {
        {{"120000.md", "120000.mkd"}, "120000.md"},
        {{"120000.mkd", "120000.txt"}, "120000.mkd"},
        {{"120000.text"}, "120000.text"},
        {{"10120000.md", "10_120000.md"}, "10120000.md"},
        {{"10120000.markdown", "10_120000.md"}, "10120000.markdown"},
        {{"10_120000.mdown"}, "10_120000.mdown"},
        {{"120000.pdf", "120000"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // The lookup reads the real folder, so the files of the previous row have to go; the help
        // file itself stays.
        for (const QString& name : QDir(FHelp).entryList(QDir::Files))
            if (name != "10.md")
                QFile::remove(FHelp + name);
        for (const char* name : c.Files)
            Touch(FHelp + name);
        // An empty expected name stands for "not found" and must give an empty result, not the
        // bare folder.
        const QString expected = *c.Expected ? FHelp + c.Expected : QString();
        EXPECT_EQ(LumadocViewer()->GetHelpFile(120000), expected) << c.Expected;
        EXPECT_EQ(LumadocViewer()->UnderstandsContext(120000, QString()), !expected.isEmpty());
    }
    EXPECT_EQ(LumadocViewer()->GetHelpFile(0), "");
}

TEST_F(LumadocClient, AKeywordNamesAFileOfTheHelpFolderAndNothingElse)
{
    Touch(FHelp + "Orders.Details");
    Touch(FHelp + "Customers.md");
    Touch(FHelp + "Notes.txt");
    Touch(FHelp + "10_Invoices.md");
    // This file and sub/inner.md exist, so the empty results for "../secret" and "sub/inner" show
    // that the keyword is refused, not that the file is missing.
    Touch(FDir.path() + "/secret.md");
    Touch(FHelp + "sub/inner.md");
    struct Case
    {
        const char *Keyword, *Expected;
    };
    // A keyword is tried as a complete file name, with an extension added, and with the prefix of
    // the help file: "Customers" finds Customers.md and "Invoices" finds 10_Invoices.md.
    // Separators of either kind, ".." and a line break lead to no file.
    const Case cases[] = {
        {"Orders.Details", "Orders.Details"},
        {"Customers", "Customers.md"},
        {"Customers.md", "Customers.md"},
        {"Notes", "Notes.txt"},
        {"Invoices", "10_Invoices.md"},
        {"", ""},
        {"Missing", ""},
        {"../secret", ""},
        {"..", ""},
        {"sub/inner", ""},
        {"sub\\inner", ""},
        {"Customers\n", ""},
    };
    for (const Case& c : cases) {
        const QString expected = *c.Expected ? FHelp + c.Expected : QString();
        EXPECT_EQ(LumadocViewer()->GetHelpFile(QString::fromLatin1(c.Keyword)), expected)
            << c.Keyword;
        // Returns a number of matches, not a bool, hence 0 or 1.
        EXPECT_EQ(LumadocViewer()->UnderstandsKeyword(QString::fromLatin1(c.Keyword)),
                  expected.isEmpty() ? 0 : 1);
        EXPECT_EQ(LumadocViewer()->UnderstandsTopic(QString::fromLatin1(c.Keyword)),
                  !expected.isEmpty());
    }
    Touch(FHelp + "b.pdf");
    Touch(FHelp + "noextension");
    Touch(FHelp + ".hidden.md");
    // The list comes sorted and holds only pages directly in the folder. Orders.Details is left
    // out although it can be found by keyword, because its extension is not one of a page; hidden
    // files and subfolders are left out as well.
    EXPECT_EQ(LumadocViewer()->GetHelpStrings("ignored"),
              QStringList({"10.md", "10_Invoices.md", "Customers.md", "Notes.txt"}));
}

TEST_F(LumadocClient, WithoutAHelpFileEveryLookupFails)
{
    HelpManager().SetHelpFile(QString());
    // Without a help file there is no folder to search, so the lookups raise an error, whereas an
    // unknown page in a known folder gives an empty result.
    for (const auto& lookup :
         std::vector<std::function<void()>>{[] { LumadocViewer()->GetHelpFile(120000); },
                                            [] { LumadocViewer()->GetHelpFile("Orders"); },
                                            [] { LumadocViewer()->GetHelpStrings(""); }}) {
        try {
            lookup();
            FAIL() << "a lookup without help file";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "Help file not assigned into Application.HelpFile");
        }
    }
}

TEST_F(LumadocClient, AMissingPageIsReportedByName)
{
    try {
        LumadocViewer()->DisplayHelpByContext(999, QString());
        FAIL() << "a missing page opened";
    } catch (const EInOutError& e) {
        // The name is empty because the lookup of context 999 finds no file and so has none to
        // report.
        EXPECT_EQ(e.Message(), "File \"\" not found!");
    }
    EXPECT_THROW(LumadocViewer()->ShowHelp("Nothing"), EInOutError);
}

TEST_F(LumadocClient, WithoutAViewerTheDesktopOpensThePage)
{
    Touch(FHelp + "120000.md");
    // SetUp removed the settings, so no viewer command exists at this point.
    EXPECT_TRUE(HelpManager().ShowContextHelp(120000));
    EXPECT_EQ(Recorded(), QStringList({"desktop", FHelp + "120000.md"}));

    // A viewer whose program is missing is no viewer either.
    SetViewerCommand("\"" + FDir.path() + "/bin/missing\" \"%1\"");
    LumadocViewer()->ShowHelp("120000");
    EXPECT_EQ(Recorded(), QStringList({"desktop", FHelp + "120000.md"}));
}

TEST_F(LumadocClient, TheConfiguredViewerIsStartedWithTheFileAsOneArgument)
{
    Touch(FHelp + "120000.md");
    // Three forms of command: a quoted placeholder, a bare one between other arguments, and none,
    // where the file is added at the end. The path holds a space and must still arrive as one line
    // of the record.
    for (const QString& command :
         {"\"" + FRecorder + "\" \"%1\"", FRecorder + " --page %1 --end", FRecorder}) {
        SetViewerCommand(command);
        LumadocViewer()->DisplayHelpByContext(120000, QString());
        QStringList expected{"lumadoc", FHelp + "120000.md"};
        if (command.contains("--page"))
            expected = QStringList{"lumadoc", "--page", FHelp + "120000.md", "--end"};
        EXPECT_EQ(Recorded(), expected) << command.toStdString();
    }
    // The topic is the help file itself.
    SetViewerCommand("\"" + FRecorder + "\" \"%1\"");
    LumadocViewer()->DisplayTopic("anything");
    EXPECT_EQ(Recorded(), QStringList({"lumadoc", FHelp + "10.md"}));
}

TEST_F(LumadocClient, AViewerThatCannotStartIsReportedByItsProgram)
{
    Touch(FHelp + "120000.md");
    const QString program = FDir.path() + "/bin/not-executable";
    // The file exists but is not executable, so it passes for a configured viewer and fails only
    // when it is started.
    Touch(program);
    SetViewerCommand("\"" + program + "\" \"%1\"");
    try {
        LumadocViewer()->DisplayHelpByContext(120000, QString());
        FAIL() << "a viewer that cannot start was reported as started";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(program)) << e.Message().toStdString();
    }
}

TEST_F(LumadocClient, ARunningViewerReceivesTheRecordByteForByte)
{
    Touch(FHelp + "120000.md");
    SetViewerCommand("\"" + FRecorder + "\" \"%1\"");
    QLocalServer server;
    // A socket left behind by a crashed run would make listen fail. The name is derived from the
    // program's path, so the server has to use the very program set in the command.
    QLocalServer::removeServer(ViewerSocketName(FRecorder));
    ASSERT_TRUE(server.listen(ViewerSocketName(FRecorder))) << server.errorString().toStdString();
    // Client and server share this thread, so the call has to return before the server has
    // accepted the connection.
    LumadocViewer()->DisplayHelpByContext(120000, QString());
    ASSERT_TRUE(server.waitForNewConnection(20000));
    QLocalSocket* client = server.nextPendingConnection();
    QByteArray received;
    QDeadlineTimer deadline(20000);
    // The record may arrive in several pieces. The loop ends with a full record, at the deadline,
    // or when the client has disconnected and nothing is left to read; a disconnect alone is not
    // enough, as data may still be waiting.
    while (received.size() < LumadocRecordSize && !deadline.hasExpired()) {
        if (client->bytesAvailable() || client->waitForReadyRead(100))
            received += client->readAll();
        if (client->state() == QLocalSocket::UnconnectedState && !client->bytesAvailable())
            break;
    }
    // The record holds two fields of 256 bytes, each a length byte followed by the text, and then
    // the context as a 32-bit little-endian number at offset 512. The folder carries the opening
    // quote and the name the closing one, so that both together form the quoted path. For
    // 120000.md" the length byte at offset 256 is 10. Unused bytes are zero.
    QByteArray expected(LumadocRecordSize, '\0');
    const QByteArray folder = ("\"" + FHelp).toLatin1();
    const QByteArray name = QByteArray("120000.md\"");
    expected[0] = char(folder.size());
    expected.replace(1, folder.size(), folder);
    expected[256] = char(name.size());
    expected.replace(257, name.size(), name);
    qToLittleEndian<qint32>(120000, expected.data() + 512);
    EXPECT_EQ(received.toHex().toStdString(), expected.toHex().toStdString());
    EXPECT_FALSE(QFile::exists(FRecorded)) << "no second copy is started";
}

TEST_F(LumadocClient, AFileThatDoesNotFitTheRecordStartsTheViewerInstead)
{
    // A folder of more than 260 characters cannot be expressed by a length byte, which ends at
    // 255. The file need not exist, as only its name is examined.
    const QString deep = FHelp + QString(260, u'x') + u'/';
    QByteArray record;
    EXPECT_FALSE(BuildViewerRecord(deep + "1.md", 1, record));
    EXPECT_FALSE(
        BuildViewerRecord(FHelp + QString::fromUtf8("\xe2\x82\xac\xe4\xb8\xad.md"), 1, record))
        << "a character outside the code page";
    // An accented letter does fit the code page, so not every character beyond ASCII is refused.
    EXPECT_TRUE(BuildViewerRecord(FHelp + QString::fromUtf8("caff\xc3\xa8.md"), 1, record));
    EXPECT_EQ(record.size(), LumadocRecordSize);

    const QString page = FHelp + QString::fromUtf8("\xe4\xb8\xad.md");
    Touch(page);
    SetViewerCommand("\"" + FRecorder + "\" \"%1\"");
    // A viewer is listening, so the start of a second copy below is due to the file name alone.
    QLocalServer server;
    QLocalServer::removeServer(ViewerSocketName(FRecorder));
    ASSERT_TRUE(server.listen(ViewerSocketName(FRecorder)));
    LumadocViewer()->ShowHelp(QString::fromUtf8("\xe4\xb8\xad"));
    EXPECT_EQ(Recorded(), QStringList({"lumadoc", page}));
    EXPECT_FALSE(server.hasPendingConnections());
}

// Needs no fixture, as the paths are only text and nothing is started.
TEST(LumadocCommand, TheCommandLineSplitsIntoProgramAndArguments)
{
    struct Case
    {
        const char* Command;
        const char* Program;
        QStringList Arguments;
    };
    // The line is split first and the placeholder replaced afterwards, so the space in "/h/p 1.md"
    // does not divide it. Only an argument that is exactly %1 is replaced, and each such one is;
    // "%1 x" stays as it is, and since nothing was replaced the file is added at the end.
    const Case cases[] = {
        {"\"/opt/Luma Doc/lumadoc\" \"%1\"", "/opt/Luma Doc/lumadoc", {"/h/p 1.md"}},
        {"/opt/lumadoc %1", "/opt/lumadoc", {"/h/p 1.md"}},
        {"/opt/lumadoc", "/opt/lumadoc", {"/h/p 1.md"}},
        {"/opt/lumadoc --a %1 %1", "/opt/lumadoc", {"--a", "/h/p 1.md", "/h/p 1.md"}},
        {"/opt/lumadoc \"%1 x\"", "/opt/lumadoc", {"%1 x", "/h/p 1.md"}},
    };
    for (const Case& c : cases) {
        QString program;
        QStringList arguments;
        ASSERT_TRUE(ViewerCommand(c.Command, "/h/p 1.md", program, arguments)) << c.Command;
        EXPECT_EQ(program, c.Program);
        EXPECT_EQ(arguments, c.Arguments) << c.Command;
    }
    // A blank command gives false and must leave the caller's program as it was.
    QString program = "kept";
    QStringList arguments;
    EXPECT_FALSE(ViewerCommand("", "/h/p.md", program, arguments));
    EXPECT_FALSE(ViewerCommand("   ", "/h/p.md", program, arguments));
    EXPECT_EQ(program, "kept");
}

TEST(LumadocRegistration, TheViewerLeavesTheManagerOnShutDown)
{
    // This one is never registered; it shows at the end which questions a viewer answers without a
    // manager.
    TLumadoc viewer;
    IHelpManager* manager = nullptr;
    auto shared = std::make_shared<TLumadoc>();
    // The manager is shared and already has viewers, so the counts are compared with this one.
    const int before = HelpManager().ViewerCount();
    ASSERT_TRUE(RegisterViewer(shared, manager));
    // Registration fills in the manager, and the viewer is told about it separately.
    shared->SetHelpManager(manager);
    EXPECT_EQ(HelpManager().ViewerCount(), before + 1);
    EXPECT_NE(shared->ViewerID(), 0);
    // Shutting down works from the viewer's side: it leaves the manager's list and drops its
    // pointer. A lookup after that raises an error, as there is no manager left to name the help
    // file.
    shared->InternalShutDown();
    EXPECT_EQ(HelpManager().ViewerCount(), before);
    EXPECT_EQ(shared->HelpManager(), nullptr);
    EXPECT_THROW(shared->GetHelpFile(1), Exception);
    EXPECT_FALSE(viewer.CanShowTableOfContents());
    EXPECT_FALSE(viewer.GetViewerName().isEmpty());
}
