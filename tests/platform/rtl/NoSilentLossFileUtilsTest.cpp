// Every writer of stored files in the run-time library, on a device that
// refuses the bytes past a limit: the old file keeps its bytes and the
// failure is raised naming the file and the system's reason.

#include "FileSizeLimit.h"
#include "FileUtils.h"
#include "IniFiles.h"
#include "Registry.h"
#include "StringList.h"
#include "Streams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// An unreadable file yields the marker text instead of an empty array, so a lost file and an
// emptied one look different in a failed comparison.
QByteArray contentOf(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs before any limit is set. The folder is made first because the settings file lies two
// folders deep. The ASSERT leaves only this helper, not the calling test. The bytes are flushed
// when f goes out of scope, so the content is on disk on return.
void writeFile(const QString& fileName, const QByteArray& content)
{
    QDir().mkpath(ExtractFileDir(fileName));
    QFile f(fileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << fileName.toStdString();
    f.write(content);
}

// One way of storing a file, run under the limit. The callback gets both the test folder and the
// full name, since a writer may choose its own path below the folder.
struct WriterCase
{
    const char* what;
    // The file the writer replaces, below the test folder.
    const char* relativeName;
    // Writes about `size` bytes over the file.
    std::function<void(const QString& folder, const QString& fileName, int size)> write;
};

const WriterCase writers[] = {
    {"bytes", "a.bin",
     [](const QString&, const QString& name, int size) { SaveBytesToFile(name, QByteArray(size, 'n')); }},
    {"text", "a.txt",
     [](const QString&, const QString& name, int size) { SaveTextToFile(name, QString(size, u'n'), true); }},
    {"pieces", "a.dat",
     [](const QString&, const QString& name, int size) {
         // Small writes, as a writer that streams its output makes them.
         SaveFileAtomically(name, [size](QIODevice& device) {
             // Counts in steps of 100, so the size is rounded up: 3072 gives 31 pieces or 3100
             // bytes. QIODevice::write reports failure by its return value, so a short count is
             // turned into an exception that carries the device's reason.
             for (int done = 0; done < size; done += 100)
                 if (device.write(QByteArray(100, 'p')) != 100)
                     throw EInOutError(device.errorString());
         });
     }},
    {"string list", "a.lst",
     [](const QString&, const QString& name, int size) {
         TStringList list;
         for (int i = 0; i * 10 < size; ++i)
             list.Add(QStringLiteral("line %1").arg(i, 4, 10, QLatin1Char('0')));
         list.SaveToFile(name);
     }},
    {"memory stream", "a.res",
     [](const QString&, const QString& name, int size) {
         TMemoryStream stream;
         const QByteArray bytes(size, 'm');
         stream.Write(bytes.constData(), bytes.size());
         stream.SaveToFile(name);
     }},
    {"ini file", "Tavorin.ini",
     [](const QString&, const QString& name, int size) {
         TMemIniFile ini(name);
         ini.WriteString("General", "Value", QString(size, u'i'));
         ini.UpdateFile();
     }},
    {"settings store", "config/Tavorin/registry.ini",
     [](const QString& folder, const QString&, int size) {
         // This writer is given no file name and finds its file through the configuration folder,
         // so the variable must be set before the registry object is made. The relative name in
         // the table has to match the path that results, or the checks would look at another file.
         qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder + "/config"));
         TRegistry reg;
         // The text of this exception names no file, so a key that does not open fails the message
         // checks instead of passing as a refused write.
         if (!reg.OpenKey("\\Software\\Varunel\\Tavorin", true))
             throw EInOutError("key not opened");
         reg.WriteString("Value", QString(size, u'r'));
     }},
};

// A 3 KB object fits in the write buffer and reaches the disk only at the
// end; a 30 KB one is cut after the first 8 KB.
struct SizeCase
{
    int size;
    rlim_t limit;
};
const SizeCase sizes[] = {{3 * 1024, 1024}, {30 * 1024, 8 * 1024}};

} // namespace

TEST(NoSilentLossFileUtils, AFullDeviceKeepsTheOldFileAndRaisesNamingFileAndReason)
{
    for (const WriterCase& writer : writers) {
        // Each pair of writer and size gets a fresh folder, so leftovers of one run cannot show up
        // in the listing of the next.
        for (const SizeCase& size : sizes) {
            SCOPED_TRACE(std::string(writer.what) + ", " + std::to_string(size.size) + " bytes");
            QTemporaryDir dir;
            ASSERT_TRUE(dir.isValid());
            const QString name = dir.filePath(writer.relativeName);
            // Shaped as a section with one value, the section being the key that the settings
            // store opens.
            const QByteArray old = "[HKEY_CURRENT_USER\\Software\\Varunel\\Tavorin]\nOld=\"old content\"\n";
            writeFile(name, old);

            const TLimitedRun run = RunWithFileSizeLimit(size.limit, [&] { writer.write(dir.path(), name, size.size); });

            // Completed and Raised are checked separately, so a run that ended in neither way
            // fails too.
            EXPECT_FALSE(run.Completed) << "the write reported success";
            EXPECT_TRUE(run.Raised) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(name)) << run.Message.toStdString();
            EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
            EXPECT_EQ(contentOf(name), old);
            // No temporary file is left beside it.
            EXPECT_EQ(QDir(ExtractFileDir(name)).entryList(QDir::Files | QDir::Hidden),
                      QStringList{ExtractFileName(name)});
        }
    }
}

// With no old file to keep, the folder must end up empty. Hidden files are listed as well, so a
// partly written temporary file with a leading dot would be found.
TEST(NoSilentLossFileUtils, ANewFileThatDoesNotFitIsNotLeftBehind)
{
    for (const SizeCase& size : sizes) {
        SCOPED_TRACE(size.size);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString name = dir.filePath("new.xml");
        const TLimitedRun run =
            RunWithFileSizeLimit(size.limit, [&] { SaveBytesToNewFile(name, QByteArray(size.size, 'x')); });
        EXPECT_TRUE(run.Raised) << run.Message.toStdString();
        EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
}

// The counterpart of the failing cases: 3000 bytes stay below the limit of 8192, which shows that
// the limit alone does not make a write fail.
TEST(NoSilentLossFileUtils, AWriteThatFitsStillReplacesTheFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = dir.filePath("a.bin");
    writeFile(name, "old");
    const TLimitedRun run = RunWithFileSizeLimit(8 * 1024, [&] { SaveBytesToFile(name, QByteArray(3000, 'n')); });
    EXPECT_TRUE(run.Completed) << run.Message.toStdString();
    EXPECT_EQ(contentOf(name), QByteArray(3000, 'n'));
}
