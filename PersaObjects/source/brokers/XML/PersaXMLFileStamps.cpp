#include "PersaXMLFileStamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Objects read from one file and still remembered; beyond, the oldest reads
// are let go (an object without a stamp of its own is judged by the last
// write only).
constexpr int maxReadsPerFile = 64;

} // namespace

QString TXMLFileStamps::KeyOf(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

TXMLFileStamps::TStamp TXMLFileStamps::StampOfBytes(const QByteArray& bytes)
{
    // Stamps live in this process only and tell apart the bytes of one file
    // as it changes, written by sessions that share the folder: 128 bits of
    // two seeded hashes beside the size do that at memory speed (a
    // cryptographic digest took a twentieth of a dictionary's open).
    TStamp stamp;
    stamp.Size = bytes.size();
    stamp.Hash[0] = quint64(qHashBits(bytes.constData(), std::size_t(bytes.size()), 0));
    stamp.Hash[1] = quint64(qHashBits(bytes.constData(), std::size_t(bytes.size()), std::size_t(0x9e3779b97f4a7c15ULL)));
    return stamp;
}

bool TXMLFileStamps::StampOf(const QString& fileName, TStamp& stamp)
{
    // One open and one status of the open file: anything but a regular file
    // (a folder, a pipe, which the open does not wait for) reads as no file.
    const int handle = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (handle < 0)
        return false;
    QByteArray bytes;
    struct stat info;
    bool read = ::fstat(handle, &info) == 0 && S_ISREG(info.st_mode);
    if (read) {
        bytes.resize(qsizetype(info.st_size));
        qsizetype filled = 0;
        for (;;) {
            // Read up to the end, past the size seen: a file that grew
            // meanwhile is read whole.
            if (filled == bytes.size())
                bytes.resize(filled + qMax<qsizetype>(4096, filled / 2));
            const ssize_t got = ::read(handle, bytes.data() + filled, size_t(bytes.size() - filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                read = false;
            if (got <= 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
    }
    ::close(handle);
    if (!read)
        return false;
    stamp = StampOfBytes(bytes);
    return true;
}

void TXMLFileStamps::Read(const QString& fileName, const void* reader)
{
    TStamp stamp;
    if (StampOf(fileName, stamp))
        NoteRead(fileName, reader, stamp);
}

void TXMLFileStamps::Read(const QString& fileName, const void* reader, const QByteArray& bytes)
{
    NoteRead(fileName, reader, StampOfBytes(bytes));
}

void TXMLFileStamps::NoteRead(const QString& fileName, const void* reader, const TStamp& stamp)
{
    TFile& file = FFiles[KeyOf(fileName)];
    if (file.Reads.size() >= maxReadsPerFile && !file.Reads.contains(reader))
        file.Reads.clear();
    file.Reads.insert(reader, stamp);
}

void TXMLFileStamps::Wrote(const QString& fileName)
{
    TStamp stamp;
    if (!StampOf(fileName, stamp)) {
        Forget(fileName);
        return;
    }
    TFile& file = FFiles[KeyOf(fileName)];
    file.Written = stamp;
    file.Reads.clear();
}

void TXMLFileStamps::Wrote(const QString& fileName, const QByteArray& bytes)
{
    TFile& file = FFiles[KeyOf(fileName)];
    file.Written = StampOfBytes(bytes);
    file.Reads.clear();
}

void TXMLFileStamps::Forget(const QString& fileName)
{
    FFiles.remove(KeyOf(fileName));
}

bool TXMLFileStamps::Knows(const QString& fileName) const
{
    return FFiles.contains(KeyOf(fileName));
}

bool TXMLFileStamps::ChangedSince(const QString& fileName, const void* reader) const
{
    const auto found = FFiles.constFind(KeyOf(fileName));
    if (found == FFiles.constEnd())
        return false;
    const auto read = reader ? found->Reads.constFind(reader) : found->Reads.constEnd();
    const bool hasRead = read != found->Reads.constEnd();
    if (!hasRead && !found->Written.IsSet())
        return false;
    TStamp now;
    if (!StampOf(fileName, now))
        return true;
    // The time alone decides nothing (the clock may not have moved between
    // two writes, and a checkout may touch a file without changing it): the
    // size and the bytes do.
    return !(found->Written.IsSet() && now.SameBytes(found->Written)) && !(hasRead && now.SameBytes(read.value()));
}
