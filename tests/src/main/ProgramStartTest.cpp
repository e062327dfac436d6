/*
 * Runs the start probe as a separate process on a temporary copy of the sample dictionary and
 * checks what it reports about the running program. The probe writes "key=value" lines to a file
 * named through the environment and closes the main window itself. Once the process has ended, the
 * test reads that file into a map and compares the values, taking the expected table names from
 * the copied files.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Declared in Qt's own namespace, so that googletest finds it by argument-dependent lookup even
// where Qt is built inside a namespace.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Stops with false at the first file that cannot be copied, which includes a target that already
// exists, since QFile::copy does not overwrite.
bool CopyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else if (!QFile::copy(path, target))
            return false;
    }
    return true;
}

// The table names of the dictionary's files, upper case, sorted.
QString TablesOnDisk(const QString& root)
{
    QStringList names;
    QDirIterator it(root, {QStringLiteral("TDictTable.*.xml")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // The part between the first two dots: "TDictTable.Customer.xml" gives "CUSTOMER". The
        // probe upper-cases and sorts its names too, so the two joined lists can be compared as
        // text.
        names << it.fileName().section(u'.', 1, 1).toUpper();
    }
    names.sort();
    return names.join(u',');
}

TEST(ProgramStartTest, StartsOnTheSampleInItsOrderAndEndsWhenTheMainWindowCloses)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString root = temp.path() + QStringLiteral("/Orders/");
    ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
    const QString reportFile = temp.path() + QStringLiteral("/report.txt");

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Home and settings folders point into the temporary folder, so the user's stored settings
    // cannot change results such as the default style expected below.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        const QString folder = temp.path() + QStringLiteral("/env/") + QString::fromLatin1(name);
        ASSERT_TRUE(QDir().mkpath(folder));
        env.insert(QString::fromLatin1(name), folder);
    }
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TAVORIN_PROBE_REPORT"), reportFile);

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(TAVORIN_START_PROBE), {root});
    // -1 waits without a time limit: the test goes on only when the probe has closed its window
    // and ended.
    ASSERT_TRUE(program.waitForStarted(-1)) << program.errorString().toStdString();
    ASSERT_TRUE(program.waitForFinished(-1));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);

    QFile file(reportFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the program wrote no report";
    QMap<QString, QString> seen;
    // Splits at the first "=" only, so a value may contain more of them: "caption=a=b" gives
    // "a=b". A key that was not reported reads as an empty string.
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts))
        seen.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    // The probe writes this key only when the start raises an exception, whose message then
    // appears in the failure.
    EXPECT_EQ(seen.value(QStringLiteral("error")), QString());
    EXPECT_EQ(seen.value(QStringLiteral("exit")), QStringLiteral("0"));
    EXPECT_EQ(program.exitCode(), 0);

    EXPECT_TRUE(seen.value(QStringLiteral("caption")).endsWith(root)) << seen.value(QStringLiteral("caption")).toStdString();
    EXPECT_EQ(seen.value(QStringLiteral("dialogs")), QString());
    EXPECT_EQ(seen.value(QStringLiteral("shortdate")), QStringLiteral("m/d/yyyy"));
    EXPECT_EQ(seen.value(QStringLiteral("tables")), TablesOnDisk(root));
    // Without this, two empty lists would pass the comparison above.
    EXPECT_FALSE(seen.value(QStringLiteral("tables")).isEmpty());

    // The forms and data modules of the whole run, in the order they are made.
    QStringList made;
    const QStringList program_objects = {QStringLiteral("TdmTavorin"),     QStringLiteral("TdmPersaHelpFunzioni"),
                                         QStringLiteral("TfmGryphelNv"),   QStringLiteral("TfmLogResult"),
                                         QStringLiteral("TfmProgressForm"), QStringLiteral("TfmLoginDB")};
    // Other components are passed over, but a listed class created twice or out of order makes the
    // lists differ.
    for (const QString& name : seen.value(QStringLiteral("created")).split(u','))
        if (program_objects.contains(name))
            made << name;
    EXPECT_EQ(made, program_objects);
    EXPECT_EQ(seen.value(QStringLiteral("mainform")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("globals")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("selectmodule")), QStringLiteral("1"));
    EXPECT_EQ(seen.value(QStringLiteral("dbmanager")), QStringLiteral("TdmDBStructureFireDAC"));
    EXPECT_EQ(seen.value(QStringLiteral("updatedelay")), QStringLiteral("50"));
    EXPECT_TRUE(seen.value(QStringLiteral("title")).contains(QStringLiteral("Tavorin 8.7")));
    EXPECT_EQ(seen.value(QStringLiteral("version")), QStringLiteral("8.7"));
    // Rounded buttons of radius 6 with the hand cursor; without stored
    // settings the default style.
    EXPECT_EQ(seen.value(QStringLiteral("buttons")), QStringLiteral("1,6,1"));
    EXPECT_EQ(seen.value(QStringLiteral("style")), QStringLiteral("Windows"));
}

} // namespace
