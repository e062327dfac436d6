#include "PersaXMLFileStamps.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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

bool TXMLFileStamps::StampOf(const QString& fileName, TStamp& stamp)
{
    const QFileInfo info(fileName);
    if (!info.isFile())
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return false;
    const QDateTime time = info.fileTime(QFileDevice::FileModificationTime);
    stamp.Size = bytes.size();
    stamp.ModifiedMs = time.isValid() ? time.toMSecsSinceEpoch() : 0;
    stamp.Hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
    return true;
}

void TXMLFileStamps::Read(const QString& fileName, const void* reader)
{
    TStamp stamp;
    if (!StampOf(fileName, stamp))
        return;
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
