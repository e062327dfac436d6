/*
 * Isolates a test process from the machine it runs on, then runs Google Test. Environment
 * variables are pointed at subfolders of one session folder, which an exit handler deletes. They
 * must be set before the application object exists, because Qt reads the platform at that point.
 * The locale is pinned later, in RunAllTests, before the startup routines and the tests.
 */
#include "TestEnvironment.h"

#include "FormatSettings.h"
#include "Strings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns an empty string on failure. An empty TMPDIR counts as unset, so the tag "run" then gives
// "/tmp/tavorin-test-run-" and six characters chosen by mkdtemp, which writes them into buffer.
std::string makePrivateDir(const char* tag)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/tavorin-test-" + tag + "-XXXXXX";
    std::string buffer = pattern;
    if (!mkdtemp(buffer.data()))
        return std::string();
    chmod(buffer.c_str(), 0700);
    return buffer;
}

std::string g_sessionDir;

void removeSessionDir()
{
    if (!g_sessionDir.empty())
        QDir(QString::fromStdString(g_sessionDir)).removeRecursively();
}

} // namespace

void PrepareTestProcessEnvironment()
{
    g_sessionDir = makePrivateDir("run");
    if (g_sessionDir.empty())
        return;
    // Exit handlers run in reverse order, so the engine shutdown that FbTestDatabase registers
    // later comes before its lock folder is deleted.
    std::atexit(removeSessionDir);
    const auto sub = [](const char* name) {
        std::string path = g_sessionDir + "/" + name;
        mkdir(path.c_str(), 0700);
        return path;
    };
    setenv("FIREBIRD_LOCK", sub("firebird-lock").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", sub("runtime").c_str(), 1);
    // Settings written by a test never reach the user's own configuration.
    setenv("XDG_CONFIG_HOME", sub("config").c_str(), 1);
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const char* display = std::getenv("DISPLAY");
    // A platform chosen by the caller wins; offscreen is used only when there is no display
    // either.
    if ((!platform || !*platform) && (!display || !*display))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

void PinTestLocale()
{
    QLocale::setDefault(QLocale::c());
    ResetLocaleCollator();
    FormatSettings = TFormatSettings::Invariant();
}

QString TestDataDir()
{
    return QStringLiteral(TAVORIN_TEST_DATA);
}

int RunAllTests(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    PinTestLocale();
    TavorinTestStartup();
    return RUN_ALL_TESTS();
}

bool UseTwoOffscreenScreens(const QString& folder)
{
    const QString config = QDir(folder).filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [
    { "name": "Left", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
    { "name": "Right", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 }
  ] })");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    // Checked after close, so that a write that fails only on flushing is noticed too.
    return file.error() == QFile::NoError;
}
