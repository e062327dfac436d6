/*
 * Byte streams over files, memory, encoded text and compiled-in resources, plus a buffered reader
 * and writer that sit on a stream they do not own. The base class builds its all-or-raise
 * transfers, copying and default size from the virtual Read, Write and Seek, so a new kind of
 * stream supplies mainly those. The memory kinds share one byte array and one position, which may
 * lie past the end. The reader runs ahead of its caller and the writer lags behind, so FixupStream
 * or FlushBuffer must run before the underlying stream is used directly.
 */
#include "Streams.h"

#include "FileUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Takes the error number as an argument because errno may be overwritten by a later call; callers
// pass the value that belongs to the failed operation.
QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Shared by seekTarget and TFileStream::Seek, so memory and file streams refuse a bad seek with
// the same exception and text.
[[noreturn]] void raiseSeekError()
{
    throw EStreamError(QStringLiteral("Stream seek error"));
}

// The new position of a seek, before the start refused.
int64_t seekTarget(int64_t offset, TSeekOrigin origin, int64_t position, int64_t size)
{
    int64_t base = 0;
    switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position; break;
    case TSeekOrigin::soEnd: base = size; break;
    }
    // With a size of 10, soEnd and an offset of -3 give 7. A target past the end is accepted, for
    // example 20 in the same stream: reads there return nothing, and a later write fills the gap.
    const int64_t target = base + offset;
    if (target < 0)
        raiseSeekError();
    return target;
}

// Looks `name` up in the resource tree ignoring case, one path part at a time.
QString findResource(const QString& name)
{
    QString path = NormalizePathDelimiters(name);
    // Leading colons and slashes are dropped, so ":/a/b", "/a/b" and "a/b" all name the same
    // resource.
    while (path.startsWith(u':') || path.startsWith(u'/'))
        path.remove(0, 1);
    // A name in the right case is found here at once, without listing any directory.
    const QString exact = QStringLiteral(":/") + path;
    if (QFileInfo(exact).isFile())
        return exact;
    QString current = QStringLiteral(":");
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList entries = QDir(current + u'/').entryList(
            QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
        // The first entry in name order that matches ignoring case is taken, and the walk goes on
        // below it without coming back to try another.
        const auto it = std::find_if(entries.begin(), entries.end(), [&part](const QString& e) {
            return e.compare(part, Qt::CaseInsensitive) == 0;
        });
        if (it == entries.end())
            return QString();
        current += u'/' + *it;
    }
    // The walk may end on a directory; that counts as not found, like a missing part.
    return QFileInfo(current).isFile() ? current : QString();
}

} // namespace

// TStream

TStream::~TStream() = default;

// Measures by seeking to the end and back, so the position is the same afterwards. Streams that
// know their size more directly override this.
int64_t TStream::GetSize()
{
    const int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count)
{
    // A count of zero or less moves nothing and never raises, so the buffer is not touched for an
    // empty transfer.
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, int64_t count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(int64_t count)
{
    if (count <= 0)
        return QByteArray();
    // Checked before the allocation, so a damaged length read from a file raises an error instead
    // of asking for a huge block of memory.
    if (count > Size() - Position())
        throw EReadError(QStringLiteral("Stream read error"));
    QByteArray bytes(qsizetype(count), Qt::Uninitialized);
    ReadBuffer(bytes.data(), count);
    return bytes;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count, int64_t bufferSize)
{
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const int64_t total = count;
    // Never larger than the amount to copy: 100 bytes with the default buffer size take a 100-byte
    // buffer. The lower bound of 1 keeps the loop moving when a caller passes a buffer size of 0
    // or less.
    QByteArray buffer(qsizetype(std::min(std::max<int64_t>(bufferSize, 1), count)),
                      Qt::Uninitialized);
    while (count > 0) {
        const int64_t n = std::min<int64_t>(count, buffer.size());
        // Both transfers raise on a short count, so a normal return means that the whole total was
        // copied. After an exception the target keeps the blocks already written.
        source.ReadBuffer(buffer.data(), n);
        WriteBuffer(buffer.constData(), n);
        count -= n;
    }
    return total;
}

// TFileStream

TFileStream::TFileStream(const QString& fileName, quint16 mode) : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // Comparing the high byte lets fmCreate be combined with share flags: 0xFF00 with 0x0010 is
    // 0xFF10, which still masks to 0xFF00.
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        // Opened for reading too, so what was written can be read back. An existing file is
        // emptied, and O_CLOEXEC keeps the handle out of programs started later.
        FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2")
                                    .arg(fileName, systemErrorText(errno)));
        return;
    }
    int flags = O_RDONLY;
    // Only the two lowest bits choose the access; the share flags lie above them. For example,
    // 0x0042 masks to 2 and opens for reading and writing.
    switch (mode & 0x0003) {
    case fmOpenWrite: flags = O_WRONLY; break;
    case fmOpenReadWrite: flags = O_RDWR; break;
    default: break;
    }
    FHandle = ::open(path.constData(), flags | O_CLOEXEC);
    // Saved at once, because the fstat and close calls below may change errno before the message
    // is built.
    int error = errno;
    if (FHandle >= 0) {
        struct stat info;
        // Linux lets a directory be opened for reading and fails only at the first read. Refusing
        // it here reports the problem with the file name. The handle is closed by hand because the
        // destructor does not run when a constructor throws.
        if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            error = EISDIR;
        }
    }
    if (FHandle < 0)
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2")
                              .arg(fileName, systemErrorText(error)));
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// One read call may return fewer bytes than asked, so the loop goes on until the count is reached.
// A call interrupted by a signal is repeated; end of file or an error stops the loop, and the
// bytes moved so far are returned. ReadBuffer turns such a short count into an exception.
int64_t TFileStream::Read(void* buffer, int64_t count)
{
    int64_t done = 0;
    auto* out = static_cast<char*>(buffer);
    while (done < count) {
        const ssize_t n = ::read(FHandle, out + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

// Partial writes are continued and interrupted ones repeated, as in Read. An error shows only as a
// short count, so callers that need every byte written use WriteBuffer.
int64_t TFileStream::Write(const void* buffer, int64_t count)
{
    int64_t done = 0;
    const auto* in = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t n = ::write(FHandle, in + done, size_t(count - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin)
{
    int whence = SEEK_SET;
    switch (origin) {
    case TSeekOrigin::soBeginning: whence = SEEK_SET; break;
    case TSeekOrigin::soCurrent: whence = SEEK_CUR; break;
    case TSeekOrigin::soEnd: whence = SEEK_END; break;
    }
    // The system itself rejects a target before the start, so seekTarget is not needed here.
    const off_t result = ::lseek(FHandle, off_t(offset), whence);
    if (result < 0)
        raiseSeekError();
    return result;
}

int64_t TFileStream::GetSize()
{
    // Asking the system leaves the file position alone and saves the three seeks of the base
    // method, which remains the fallback.
    struct stat info;
    if (::fstat(FHandle, &info) != 0)
        return TStream::GetSize();
    return info.st_size;
}

void TFileStream::SetSize(int64_t newSize)
{
    const int64_t position = Position();
    if (::ftruncate(FHandle, off_t(newSize)) != 0)
        throw EStreamError(QStringLiteral("Cannot set the size of file \"%1\". %2")
                               .arg(FFileName, systemErrorText(errno)));
    // ftruncate does not move the position. After cutting a file to 40 bytes with the position at
    // 100, it is pulled back to 40, so that the next write continues at the new end and leaves no
    // hole.
    if (position > newSize)
        SetPosition(newSize);
}

// TMemoryStream

int64_t TMemoryStream::Read(void* buffer, int64_t count)
{
    // The position may lie past the end: size 10 and position 15 would give -5, which is raised to
    // 0 so that nothing is read.
    const int64_t available = std::max<int64_t>(0, FData.size() - FPosition);
    const int64_t n = std::clamp<int64_t>(count, 0, available);
    if (n > 0)
        std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    const qsizetype old = FData.size();
    // With 4 bytes held, position 6 and 3 bytes to write, the array grows to 9. Bytes 4 and 5 are
    // zeroed, because resize leaves new bytes uninitialized, and the data lands in 6 to 8.
    if (FPosition + count > old) {
        FData.resize(qsizetype(FPosition + count));
        if (FPosition > old)
            std::memset(FData.data() + old, 0, size_t(FPosition - old));
    }
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition += count;
    return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin)
{
    FPosition = seekTarget(offset, origin, FPosition, FData.size());
    return FPosition;
}

void TMemoryStream::SetSize(int64_t newSize)
{
    if (newSize < 0)
        newSize = 0;
    const qsizetype old = FData.size();
    FData.resize(qsizetype(newSize));
    // Added bytes are zeroed for the same reason as in Write.
    if (newSize > old)
        std::memset(FData.data() + old, 0, size_t(newSize - old));
    if (FPosition > newSize)
        FPosition = newSize;
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& stream)
{
    stream.SetPosition(0);
    const int64_t size = stream.Size();
    // Read into a separate array first, so a failing source leaves the present content and
    // position as they were.
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    stream.ReadBuffer(data.data(), size);
    FData = data;
    FPosition = 0;
}

void TMemoryStream::SaveToStream(TStream& stream)
{
    // Writes all bytes whatever the position, and does not move it.
    stream.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    FData = LoadBytesFromFile(fileName);
    FPosition = 0;
}

void TMemoryStream::SaveToFile(const QString& fileName)
{
    SaveBytesToFile(fileName, FData);
}

// TStringStream

TStringStream::TStringStream(const QString& text, TTextEncoding encoding) : FEncoding(encoding)
{
    // Goes through WriteString so that the encoding rules stay in one place, then rewinds so that
    // the first read returns the text.
    WriteString(text);
    FPosition = 0;
}

QString TStringStream::Decode(const QByteArray& bytes) const
{
    switch (FEncoding) {
    case TTextEncoding::teUtf16LE:
        // QString keeps its text in this byte order on the machines WriteString accepts, so the
        // bytes are copied as they are. The division drops an odd last byte.
        return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
    case TTextEncoding::teUtf16BE: {
        QString text(bytes.size() / 2, Qt::Uninitialized);
        // The bytes 0x20 0xAC give 0x20AC. The casts to quint8 matter where char is signed: 0xAC
        // would otherwise be extended to a negative number and spoil the high byte.
        for (qsizetype i = 0; i < text.size(); ++i)
            text[i] = QChar(char16_t((quint8(bytes[2 * i]) << 8) | quint8(bytes[2 * i + 1])));
        return text;
    }
    case TTextEncoding::teCp1252: return DecodeCp1252(bytes);
    case TTextEncoding::teUtf8:
    case TTextEncoding::teUtf8Bom: break;
    }
    return QString::fromUtf8(bytes);
}

QString TStringStream::DataString() const
{
    return Decode(FData);
}

QString TStringStream::ReadString(int64_t count)
{
    // The count is in bytes, not characters: two UTF-16 code units need 4. It is cut to what is
    // left, and it should end on a character boundary, since the piece is decoded on its own.
    const int64_t n = std::clamp<int64_t>(count, 0, std::max<int64_t>(0, FData.size() - FPosition));
    const QByteArray bytes = FData.mid(qsizetype(FPosition), qsizetype(n));
    FPosition += n;
    return Decode(bytes);
}

void TStringStream::WriteString(const QString& text)
{
    switch (FEncoding) {
    case TTextEncoding::teUtf16LE:
        static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "UTF-16LE is the memory form of QString");
        WriteBuffer(text.constData(), int64_t(text.size()) * 2);
        return;
    case TTextEncoding::teUtf16BE: {
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (QChar c : text) {
            bytes += char(c.unicode() >> 8);
            bytes += char(c.unicode() & 0xFF);
        }
        WriteBuffer(bytes);
        return;
    }
    case TTextEncoding::teCp1252: WriteBuffer(EncodeCp1252(text)); return;
    case TTextEncoding::teUtf8:
    case TTextEncoding::teUtf8Bom: break;
    }
    WriteBuffer(text.toUtf8());
}

// TResourceStream

TResourceStream::TResourceStream(const QString& resName, const QString& resType)
{
    Q_UNUSED(resType);
    const QString path = findResource(resName);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(resName));
    // The whole resource is copied into memory, so the file is no longer needed once the
    // constructor returns.
    FData = file.readAll();
}

// WriteBuffer and CopyFrom reach the stream through this method, so they are refused as well.
int64_t TResourceStream::Write(const void*, int64_t)
{
    throw EStreamError(QStringLiteral("Can't write to a read-only resource stream"));
}

void TResourceStream::SetSize(int64_t)
{
    throw EStreamError(QStringLiteral("Can't write to a read-only resource stream"));
}

// TAbstractReader

TAbstractReader::TAbstractReader(TStream& stream, int bufSize)
    : FStream(stream), FBuffer(std::max(bufSize, 1), Qt::Uninitialized)
{
}

TAbstractReader::~TAbstractReader()
{
    // The seek in FixupStream can raise, and an exception leaving a destructor would end the
    // program.
    try {
        FixupStream();
    } catch (...) {
        // The stream keeps the read-ahead position; nothing else can be done here.
    }
}

// Called only when the buffer is used up, since it overwrites the content. Afterwards the stream
// stands just behind the last buffered byte, which Position, SetPosition and FixupStream rely on.
bool TAbstractReader::Fill()
{
    FBufPos = 0;
    FBufEnd = int(FStream.Read(FBuffer.data(), FBuffer.size()));
    return FBufEnd > 0;
}

// Uses up the read-ahead, then refills as often as needed. With 10 bytes left in a 4096-byte
// buffer, a request for 5000 copies 10, 4096 and 894 bytes, given full refills.
void TAbstractReader::ReadSlow(void* buffer, int64_t count)
{
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        if (FBufPos == FBufEnd && !Fill())
            throw EReadError(QStringLiteral("Stream read error"));
        const int n = int(std::min<int64_t>(count, FBufEnd - FBufPos));
        std::memcpy(out, FBuffer.constData() + FBufPos, size_t(n));
        FBufPos += n;
        out += n;
        count -= n;
    }
}

quint8 TAbstractReader::ReadByte()
{
    quint8 value = 0;
    Read(&value, 1);
    return value;
}

bool TAbstractReader::Eof()
{
    return Position() >= FStream.Size();
}

int64_t TAbstractReader::Position()
{
    // The unread bytes are taken off: a stream at 4096 with 4096 bytes buffered and 100 of them
    // used gives 100.
    return FStream.Position() - (FBufEnd - FBufPos);
}

void TAbstractReader::SetPosition(int64_t position)
{
    const int64_t bufferStart = FStream.Position() - FBufEnd;
    // A target inside the buffer only moves the index, without touching the stream. The upper end
    // is included: there the buffer is simply used up and the stream already stands at the right
    // place.
    if (position >= bufferStart && position <= bufferStart + FBufEnd) {
        FBufPos = int(position - bufferStart);
        return;
    }
    FStream.SetPosition(position);
    FBufPos = FBufEnd = 0;
}

void TAbstractReader::FixupStream()
{
    // The difference is minus the number of unread bytes, so the stream steps back over exactly
    // what the caller has not seen.
    if (FBufEnd - FBufPos != 0)
        FStream.Seek(FBufPos - FBufEnd, TSeekOrigin::soCurrent);
    FBufPos = FBufEnd = 0;
}

// TAbstractWriter

TAbstractWriter::TAbstractWriter(TStream& stream, int bufSize)
    : FStream(stream), FBuffer(std::max(bufSize, 1), Qt::Uninitialized)
{
}

TAbstractWriter::~TAbstractWriter()
{
    try {
        FlushBuffer();
    } catch (...) {
        // Reported only to callers that flush before destroying the writer.
    }
}

void TAbstractWriter::Write(const void* buffer, int64_t count)
{
    const auto* in = static_cast<const char*>(buffer);
    while (count > 0) {
        // A full buffer is written only when more bytes arrive, so bytes stay pending after Write
        // until FlushBuffer, SetPosition or the destructor sends them on.
        if (FBufPos == FBuffer.size())
            FlushBuffer();
        const int n = int(std::min<int64_t>(count, FBuffer.size() - FBufPos));
        std::memcpy(FBuffer.data() + FBufPos, in, size_t(n));
        FBufPos += n;
        in += n;
        count -= n;
    }
}

void TAbstractWriter::FlushBuffer()
{
    const int n = FBufPos;
    // Reset before the write, so that after a failure the destructor does not send the same bytes
    // again.
    FBufPos = 0;
    FStream.WriteBuffer(FBuffer.constData(), n);
}

int64_t TAbstractWriter::Position()
{
    return FStream.Position() + FBufPos;
}

void TAbstractWriter::SetPosition(int64_t position)
{
    // The collected bytes belong to the old position and must be written before the stream moves.
    FlushBuffer();
    FStream.SetPosition(position);
}
