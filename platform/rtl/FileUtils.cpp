/*
 * Path strings are cut and joined as plain text around PathDelim, while the routines that look at
 * the disk ask Qt or, where Qt says too little, the system itself. Saving runs down one chain:
 * text becomes bytes, SaveBytesToFile wraps them in a writer, and SaveFileAtomically hands the
 * finished content to a TReplacement, which owns the new file until Commit names it or Cancel
 * drops it. SaveBytesToNewFile uses the same chain on a temporary file and then looks for a free
 * name. Many of the low-level steps report failure through errno, so it has to be read or stored
 * before the next system call.
 */
#include "FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Exceptions.h"
#include "Strings.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

QString quoted(const QString& fileName)
{
    return QStringLiteral("\"%1\"").arg(fileName);
}

// Matches the rest of `name` from `n` against the rest of `mask` from `m`. Plain characters and
// '?' advance both positions in the loop; a '*' tries the remaining mask at one start after
// another by recursion. For "ab.txt" and "*.txt" the starts 0 and 1 fail on the '.', and start 2
// matches to the end.
bool wildcardMatch(const QString& name, int n, const QString& mask, int m)
{
    while (m < mask.size()) {
        const QChar c = mask.at(m);
        if (c == u'*') {
            // A run of stars means the same as one, and skipping it here saves a level of
            // recursion for each extra star.
            while (m < mask.size() && mask.at(m) == u'*')
                ++m;
            if (m == mask.size())
                return true;
            for (int i = n; i <= name.size(); ++i)
                if (wildcardMatch(name, i, mask, m))
                    return true;
            return false;
        }
        if (n == name.size())
            return false;
        if (c != u'?' && c.toCaseFolded() != name.at(n).toCaseFolded())
            return false;
        ++n;
        ++m;
    }
    // The mask is used up, so the name must be too: "abc" does not match "ab".
    return n == name.size();
}

QStringList sortedEntries(const QString& dir)
{
    // Hidden brings in the names with a leading dot and System the links that lead nowhere; the
    // callers filter afterwards. Qt's own sorting is switched off because the order comes from
    // CompareStr below.
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                            | QDir::NoDotAndDotDot,
                                            QDir::NoSort);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return CompareStr(a, b) < 0;
    });
    return names;
}

} // namespace

QString NormalizePathDelimiters(const QString& path)
{
    QString result = path;
    result.replace(u'\\', PathDelim);
    return result;
}

QString IncludeTrailingPathDelimiter(const QString& path)
{
    return path.endsWith(PathDelim) ? path : path + PathDelim;
}

QString ExcludeTrailingPathDelimiter(const QString& path)
{
    return path.endsWith(PathDelim) ? path.left(path.size() - 1) : path;
}

QString ExtractFilePath(const QString& fileName)
{
    // Without a delimiter lastIndexOf gives -1, so the length is 0 and the result is empty.
    return fileName.left(fileName.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileDir(const QString& fileName)
{
    const int i = fileName.lastIndexOf(PathDelim);
    if (i < 0)
        return QString();
    // For "/name" the delimiter is at 0, and one character is kept so that the root does not turn
    // into the empty path.
    return fileName.left(i > 0 ? i : 1);
}

QString ExtractFileName(const QString& fileName)
{
    return fileName.mid(fileName.lastIndexOf(PathDelim) + 1);
}

QString ExtractFileExt(const QString& fileName)
{
    // A dot before the last delimiter belongs to a folder: in "a.b/c" the dot is at 1 and the
    // delimiter at 3, so there is no extension. A name whose only dot comes first, such as
    // ".profile", is all extension.
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(PathDelim))
        return QString();
    return fileName.mid(dot);
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const int dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot < fileName.lastIndexOf(PathDelim))
        return fileName + extension;
    return fileName.left(dot) + extension;
}

QString ExpandFileName(const QString& fileName)
{
    // The empty name stays empty instead of becoming the current folder.
    if (fileName.isEmpty())
        return QString();
    // cleanPath drops a trailing delimiter, which is why it is put back below; the root already
    // ends with one and must not get a second.
    QString result = QDir::cleanPath(QDir::current().absoluteFilePath(fileName));
    if (fileName.endsWith(PathDelim) && !result.endsWith(PathDelim))
        result += PathDelim;
    return result;
}

bool FileExists(const QString& fileName)
{
    if (fileName.isEmpty())
        return false;
    const QFileInfo info(fileName);
    return info.exists() && !info.isDir();
}

bool DirectoryExists(const QString& dir)
{
    return !dir.isEmpty() && QFileInfo(dir).isDir();
}

bool ForceDirectories(const QString& dir)
{
    const QString d = ExcludeTrailingPathDelimiter(dir);
    // The root "/" also loses its delimiter and leaves `d` empty, so `dir` is tested as well: only
    // a truly empty argument raises.
    if (d.isEmpty() && dir.isEmpty())
        throw EInOutError(QStringLiteral("Unable to create directory"));
    if (DirectoryExists(dir))
        return true;
    return QDir().mkpath(dir) && DirectoryExists(dir);
}

bool DeleteFile(const QString& fileName)
{
    // isDir follows links, so a link that leads to a folder is refused like the folder itself.
    if (fileName.isEmpty() || QFileInfo(fileName).isDir())
        return false;
    return QFile::remove(fileName);
}

bool RenameFile(const QString& oldName, const QString& newName)
{
    if (oldName.isEmpty() || newName.isEmpty() || QFileInfo::exists(newName))
        return false;
    return QDir().rename(oldName, newName);
}

// Builds the real path in `current` one component at a time, settling each before the next is
// looked at, since the folder to search depends on the names found so far. With "data/Img.PNG" on
// the disk, "Data/img.png" first becomes "data/" and then "data/Img.PNG".
QString FindPathIgnoringCase(const QString& path)
{
    if (path.isEmpty())
        return QString();
    if (QFileInfo::exists(path))
        return path;
    // An absolute path splits into an empty first part, "/a/b" into "", "a" and "b"; the root is
    // put into `current` by hand and the loop starts at 1.
    const QStringList parts = path.split(PathDelim);
    QString current;
    int first = 0;
    if (path.startsWith(PathDelim)) {
        current = QStringLiteral("/");
        first = 1;
    }
    for (int i = first; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // Empty parts come from doubled or trailing delimiters. They and the dot names are not
        // searched for, as they have no spelling to correct.
        if (part.isEmpty() || part == u'.' || part == QLatin1String("..")) {
            if (!part.isEmpty())
                current += part;
            // A doubled delimiter shrinks to one here, because `current` already ends with it.
            if (i + 1 < parts.size() && !current.endsWith(PathDelim))
                current += PathDelim;
            continue;
        }
        // opendir needs a real folder name, but `current` stays empty so that a relative result
        // does not gain a "./" in front.
        const QString dir = current.isEmpty() ? QStringLiteral(".") : current;
        QString found;
        if (QFileInfo::exists(current + part)) {
            found = part;
        } else {
            // Of several matches the first in code-unit order, as a sorted
            // listing would give; one pass, no sorting (a folder may hold
            // thousands of object files, and every new file asks).
            if (DIR* handle = opendir(QFile::encodeName(dir).constData())) {
                while (const dirent* item = readdir(handle)) {
                    const QString entry = QFile::decodeName(item->d_name);
                    // The length test is a cheap filter before the comparison without case.
                    // readdir returns entries in no fixed order, so the smallest match is kept to
                    // make the result repeatable.
                    if (entry.size() == part.size() && entry.compare(part, Qt::CaseInsensitive) == 0
                        && (found.isEmpty() || CompareStr(entry, found) < 0))
                        found = entry;
                }
                closedir(handle);
            }
        }
        // One component without a match ends the search; a partly corrected path is not returned.
        if (found.isEmpty())
            return QString();
        current += found;
        if (i + 1 < parts.size())
            current += PathDelim;
    }
    return current;
}

// Tries the mask as it stands, then without its final dot. "*." fails on "readme" at first because
// no dot is there, then matches as "*"; "a.txt" has a dot and is left out.
bool MatchesMask(const QString& fileName, const QString& mask)
{
    // Taken literally "*.*" would ask for a dot in the name, so "readme" would fail without this
    // test.
    if (mask == QLatin1String("*.*") || mask == QLatin1String("*"))
        return true;
    if (wildcardMatch(fileName, 0, mask, 0))
        return true;
    // "name." on Windows names the file without extension.
    if (mask.endsWith(u'.') && !fileName.contains(u'.'))
        return wildcardMatch(fileName, 0, mask.left(mask.size() - 1), 0);
    return false;
}

// Of the attribute bits only faHidden and faDirectory are tested; the others change nothing. A
// `pathMask` that ends with '/' has an empty mask, which matches no entry, so the list is empty.
QStringList ListDirectory(const QString& pathMask, int attributes)
{
    const QString dir = ExtractFilePath(pathMask);
    const QString mask = ExtractFileName(pathMask);
    // "." is used just to open the folder. Entries are tested as `dir + name`, where `dir` is
    // empty or already ends with '/'.
    const QString folder = dir.isEmpty() ? QStringLiteral(".") : dir;
    QStringList result;
    if (!QFileInfo(folder).isDir())
        return result;
    for (const QString& name : sortedEntries(folder)) {
        if (!MatchesMask(name, mask))
            continue;
        if (name.startsWith(u'.') && !(attributes & faHidden))
            continue;
        // Links are followed here, so a link to a folder needs faDirectory too.
        if (QFileInfo(dir + name).isDir() && !(attributes & faDirectory))
            continue;
        result.append(name);
    }
    return result;
}

bool FileAge(const QString& fileName, TDateTime& fileDateTime)
{
    // A folder has an age as well. On false `fileDateTime` keeps its old value.
    const QFileInfo info(fileName);
    if (fileName.isEmpty() || !info.exists())
        return false;
    fileDateTime = QDateTimeToDateTime(info.lastModified().toLocalTime());
    return true;
}

QString GetTempDir()
{
    return IncludeTrailingPathDelimiter(QDir::tempPath());
}

QString CreateTempFileName(const QString& prefix, const QString& dir)
{
    const QString folder = IncludeTrailingPathDelimiter(dir.isEmpty() ? QDir::tempPath() : dir);
    QTemporaryFile file(folder + prefix + QStringLiteral("XXXXXX.tmp"));
    // Without this the destructor of `file` would delete the file on return, and the name would no
    // longer be reserved for the caller.
    file.setAutoRemove(false);
    if (!file.open())
        throw EFCreateError(QStringLiteral("Cannot create file %1. %2")
                                .arg(quoted(file.fileTemplate()), file.errorString()));
    return file.fileName();
}

int ParamCount()
{
    // The first argument is the program itself. Without an application object the list is empty,
    // and the lower bound turns -1 into 0.
    return std::max(0, int(QCoreApplication::arguments().size()) - 1);
}

QString ParamStr(int index)
{
    // Before the application object exists the path is read from the link the kernel keeps for the
    // running program.
    if (index == 0)
        return QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                            : QFileInfo(QStringLiteral("/proc/self/exe"))
                                                  .symLinkTarget();
    const QStringList args = QCoreApplication::arguments();
    return index > 0 && index < args.size() ? args.at(index) : QString();
}

bool IsCmdLineSwitch(const QString& param)
{
    return param.startsWith(u'-');
}

bool FindCmdLineSwitch(const QString& switchName, bool ignoreCase)
{
    const QStringList args = QCoreApplication::arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (!IsCmdLineSwitch(arg))
            continue;
        // The longer prefix is tested first: "--help" must give "help", not "-help". The whole
        // rest is compared, so "-o=x" is not the switch "o".
        const QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        if (ignoreCase ? SameText(name, switchName) : name == switchName)
            return true;
    }
    return false;
}

QByteArray LoadBytesFromFile(const QString& fileName)
{
    QFile file(fileName);
    // A folder is refused by the open itself; asked only then, for the message.
    if (!file.open(QIODevice::ReadOnly))
        throw EFOpenError(QStringLiteral("Cannot open file %1. %2")
                              .arg(quoted(fileName),
                                   QFileInfo(fileName).isDir()
                                       ? QString::fromLocal8Bit(std::strerror(EISDIR))
                                       : file.errorString()));
    // readAll returns what it got even when reading breaks off, so the error state tells a broken
    // read from a short or empty file.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EReadError(QStringLiteral("Cannot read file %1. %2")
                             .arg(quoted(fileName), file.errorString()));
    return data;
}

namespace {

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The file that replaces another as a whole: made beside it (without a name
// where the file system can, else as "<name>.XXXXXX"), given the name only
// by Commit, and gone without a trace when abandoned. Links are followed:
// the file they lead to is replaced and they stay.
class TReplacement
{
public:
    // Finds the real target, refuses what must not be replaced, and opens the new file in the
    // target's folder. When it returns, FHandle is open for writing and the target is still
    // untouched.
    explicit TReplacement(const QString& fileName) : FFileName(fileName)
    {
        QString target = fileName;
        struct stat info;
        FTarget = QFile::encodeName(fileName);
        // lstat looks at the link itself. Once the link has been followed, stat fills `info`
        // again, so the checks and the permissions below are those of the file it leads to.
        bool exists = ::lstat(FTarget.constData(), &info) == 0;
        if (exists && S_ISLNK(info.st_mode)) {
            QFileInfo link(fileName);
            int depth = 128;
            // At most 127 links are followed, so a circle ends with `depth` at 0 and `target`
            // keeps the given name. A link to a missing file is followed too, and the new file
            // appears where it points.
            while (--depth > 0 && link.isSymLink())
                link.setFile(link.symLinkTarget());
            if (depth > 0)
                target = link.filePath();
            FTarget = QFile::encodeName(target);
            exists = ::stat(FTarget.constData(), &info) == 0;
        }
        if (exists && S_ISDIR(info.st_mode))
            Refuse(QStringLiteral("Filename refers to a directory"));
        // Replacing a file needs write permission on its folder alone, so a read-only file would
        // be overwritten without this test.
        if (exists && ::access(FTarget.constData(), W_OK) != 0)
            Refuse(QStringLiteral("Existing file %1 is not writable").arg(fileName));
        // Until the old file's permissions are copied, nobody else may open
        // the new one. Only the permissions: no set-user or set-group bit
        // passes to the new content.
        const mode_t mode = exists ? 0600 : 0666;
        // The new file must be in the target's folder, because neither a hard link nor a rename
        // can cross file systems. "name" gives ".", "/name" gives "/" and "a/b" gives "a".
        const int slash = int(FTarget.lastIndexOf('/'));
        const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : FTarget.left(slash);
        FHandle = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        // A file system (or a kernel) without unnamed files.
        if (FHandle < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
            FHandle = OpenNamed(FTemporary, mode);
        if (FHandle < 0)
            Refuse(systemReason(errno));
        // The mode given to open is cut by the process's umask; fchmod sets the old permissions
        // exactly.
        if (exists && ::fchmod(FHandle, info.st_mode & 0777) != 0) {
            // The error is stored because Cancel makes system calls of its own. Cancel is needed
            // here since a constructor that throws does not run the destructor.
            const int error = errno;
            Cancel();
            Refuse(systemReason(error));
        }
    }
    // Does nothing after Commit, which leaves no handle and no temporary name behind.
    ~TReplacement() { Cancel(); }
    TReplacement(const TReplacement&) = delete;
    TReplacement& operator=(const TReplacement&) = delete;

    // The object keeps ownership: callers write to the descriptor but must not close it. It is -1
    // after Commit or Cancel.
    int Handle() const { return FHandle; }

    // The file takes the name; the old file, if any, is replaced in one step.
    void Commit()
    {
        // A named temporary is closed before the rename, because close can still report a write
        // error and the old file must survive that.
        if (!FTemporary.isEmpty()) {
            const int closed = ::close(FHandle);
            // Cleared before the result is tested, or Cancel, called by Fail, would close the same
            // number twice.
            FHandle = -1;
            if (closed != 0)
                Fail(errno);
            if (::rename(FTemporary.constData(), FTarget.constData()) != 0)
                Fail(errno);
            // The temporary name is gone after the rename; forgetting it keeps Cancel from
            // deleting a file that someone else makes under it.
            FTemporary.clear();
            return;
        }
        // A link never replaces an existing name. Without an old file this one call finishes the
        // job; a file that appeared since the constructor ran gives EEXIST and is handled like an
        // old one.
        if (!Link(FTarget)) {
            if (errno != EEXIST)
                Fail(errno);
            // An old file is there: the new one gets a name of its own first
            // and then replaces it.
            QByteArray named;
            for (int attempt = 0; attempt < 100 && named.isEmpty(); ++attempt) {
                // Six characters out of 62 give about 57 billion suffixes, so a second attempt is
                // rare; the limit of 100 just keeps the loop finite.
                const QByteArray candidate = FTarget + '.' + RandomSuffix();
                if (Link(candidate))
                    named = candidate;
                else if (errno != EEXIST)
                    Fail(errno);
            }
            if (named.isEmpty())
                Fail(EEXIST);
            if (::rename(named.constData(), FTarget.constData()) != 0) {
                // `named` is not recorded in FTemporary, so Cancel would not remove it; it is
                // deleted here, with the error stored first.
                const int error = errno;
                ::unlink(named.constData());
                Fail(error);
            }
        }
        ::close(FHandle);
        FHandle = -1;
    }

    // Can be called repeatedly, as each resource is forgotten once released. Closing is enough to
    // make an unnamed file vanish; a named one must be unlinked as well.
    void Cancel()
    {
        if (FHandle >= 0)
            ::close(FHandle);
        FHandle = -1;
        if (!FTemporary.isEmpty())
            ::unlink(FTemporary.constData());
        FTemporary.clear();
    }

    // Takes the error by value, so the calls in Cancel cannot change the reason that is reported.
    [[noreturn]] void Fail(int error)
    {
        Cancel();
        throw EInOutError(QStringLiteral("Cannot write file %1. %2").arg(quoted(FFileName), systemReason(error)));
    }

private:
    // Releases nothing, unlike Fail: the constructor calls it while nothing is open or after
    // Cancel.
    [[noreturn]] void Refuse(const QString& reason)
    {
        throw EFCreateError(QStringLiteral("Cannot create file %1. %2").arg(quoted(FFileName), reason));
    }
    static QByteArray RandomSuffix()
    {
        static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        QByteArray suffix(6, Qt::Uninitialized);
        // bounded(62) gives 0 to 61, the 52 letters and 10 digits, and so leaves out the closing
        // zero of the array. The number must change together with the alphabet.
        for (char& c : suffix)
            c = letters[QRandomGenerator::global()->bounded(62)];
        return suffix;
    }
    // Sets `name` on success alone, so after a failure FTemporary stays empty and Cancel has
    // nothing to delete. The caller reads errno.
    int OpenNamed(QByteArray& name, mode_t mode) const
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = FTarget + '.' + RandomSuffix();
            // O_EXCL makes the test for a free name and the creation one step; a taken name shows
            // as EEXIST and leads to another suffix.
            const int handle = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (handle >= 0) {
                name = candidate;
                return handle;
            }
            if (errno != EEXIST)
                return -1;
        }
        return -1;
    }
    // Gives the unnamed file a name through its entry in /proc, a link that AT_SYMLINK_FOLLOW
    // resolves to the open file. On false the callers read errno to tell a taken name from a real
    // failure.
    bool Link(const QByteArray& name) const
    {
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(FHandle);
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        // Without /proc the descriptor itself is linked.
        if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
            return ::linkat(FHandle, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0;
        return false;
    }

    // The name as the caller gave it, for messages; file operations use FTarget.
    QString FFileName;
    QByteArray FTarget;
    // Empty for an unnamed file, and this is how Commit and Cancel tell the two kinds apart.
    QByteArray FTemporary;
    int FHandle = -1;
};

} // namespace

void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& writer,
                        const std::function<void()>& beforeCommit)
{
    // The content is made in memory first: a writer that fails creates
    // nothing, and the bytes reach the file through one loop that sees the
    // system's own error for each of them.
    QByteArray bytes;
    {
        // The inner block ends the buffer's life before `bytes` is read.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        writer(buffer);
    }
    TReplacement file(fileName);
    const int handle = file.Handle();
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    // write may take less than it was offered: of 10000 bytes it may accept 4096, and the loop
    // goes on with the other 5904. Empty content skips the loop and still gives an empty file.
    while (left > 0) {
        const ssize_t written = ::write(handle, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        // A result of 0 makes no progress and would repeat forever, so it is treated as a full
        // device. errno is not set in that case, hence the fixed reason.
        if (written <= 0)
            file.Fail(written < 0 ? errno : ENOSPC);
        data += written;
        left -= written;
    }
    // Some file systems report a full device only when the data reach it.
    // One sync: the file's data and size are on the disk before it takes
    // the name.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP)
        file.Fail(errno);
    // The old file still has its name while this runs, so an exception leaves it as it was.
    if (beforeCommit) {
        try {
            beforeCommit();
        } catch (...) {
            file.Cancel();
            throw;
        }
    }
    file.Commit();
}

void SaveBytesToFile(const QString& fileName, const QByteArray& bytes)
{
    SaveFileAtomically(fileName, [&](QIODevice& device) {
        if (device.write(bytes) != bytes.size())
            throw EInOutError(QStringLiteral("Cannot write file %1. %2")
                                  .arg(quoted(fileName), device.errorString()));
    });
}

namespace {

// Gives `from` the name `to` unless `to` exists; the check and the rename are
// one step, so a file made meanwhile under that name is never replaced.
bool RenameWithoutReplacing(const QString& from, const QString& to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // Other errors are final. errno is left as the call set it, because SaveBytesToNewFile needs
    // it to recognise a taken name.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the exclusive rename: a hard link fails on an
    // existing name as well.
    if (::link(source.constData(), target.constData()) != 0)
        return false;
    ::unlink(source.constData());
    return true;
}

} // namespace

QString SaveBytesToNewFile(const QString& fileName, const QByteArray& bytes)
{
    // For "dir/a.txt" the temporary is "dir/.a.txt.XXXXXX.tmp" with the X's filled in; its leading
    // dot keeps it out of listings without faHidden.
    const QString temporary =
        CreateTempFileName(QStringLiteral(".") + ExtractFileName(fileName) + QStringLiteral("."),
                           ExtractFileDir(fileName));
    try {
        SaveBytesToFile(temporary, bytes);
        // With "a.txt" taken the next try is "a.txt.1", up to "a.txt.9999". Trying the rename
        // itself, not asking first whether the name is free, leaves no gap for another program.
        for (int n = 0; n <= 9999; ++n) {
            const QString name = n == 0 ? fileName : fileName + QStringLiteral(".%1").arg(n);
            if (RenameWithoutReplacing(temporary, name))
                return name;
            if (errno != EEXIST)
                throw EInOutError(QStringLiteral("Cannot write file %1. %2")
                                      .arg(quoted(name), QString::fromLocal8Bit(std::strerror(errno))), errno);
        }
        throw EInOutError(QStringLiteral("Cannot write file %1. No free name is left")
                              .arg(quoted(fileName)));
    } catch (...) {
        // Reached by each exception above, also when the names run out; after a successful rename
        // the temporary name no longer exists.
        QFile::remove(temporary);
        throw;
    }
}

void SaveTextToFile(const QString& fileName, const QString& text, bool utf8Bom)
{
    // toUtf8 adds no mark of its own, so the three bytes are put in front here.
    QByteArray bytes = utf8Bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    SaveBytesToFile(fileName, bytes);
}
