#pragma once

#include <cstring>

#include "CodePage1252.h"
#include "Exceptions.h"
#include "Object.h"
#include "Set.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };
TAVORIN_ENUM_NAMES(TSeekOrigin, "soBeginning", "soCurrent", "soEnd");

// Open modes of TFileStream, combined with `|`. The share flags are accepted
// for the callers' sake and have no effect here: Linux does not lock files
// against other processes.
inline constexpr quint16 fmCreate = 0xFF00;
inline constexpr quint16 fmOpenRead = 0x0000;
inline constexpr quint16 fmOpenWrite = 0x0001;
inline constexpr quint16 fmOpenReadWrite = 0x0002;
inline constexpr quint16 fmShareCompat = 0x0000;
inline constexpr quint16 fmShareExclusive = 0x0010;
inline constexpr quint16 fmShareDenyWrite = 0x0020;
inline constexpr quint16 fmShareDenyRead = 0x0030;
inline constexpr quint16 fmShareDenyNone = 0x0040;

TAVORIN_DECLARE_EXCEPTION(EResNotFound, Exception);

// Byte stream with a position. Read and Write move as far as they can and
// return the count moved; ReadBuffer and WriteBuffer move all or raise.
class TStream : public TObject
{
public:
    ~TStream() override;

    virtual int64_t Read(void* buffer, int64_t count) = 0;
    virtual int64_t Write(const void* buffer, int64_t count) = 0;
    // The new position; moving before the start raises EStreamError.
    virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
    virtual int64_t GetSize();
    virtual void SetSize(int64_t newSize) = 0;

    int64_t Size() { return GetSize(); }
    int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }

    // Raise EReadError "Stream read error" / EWriteError "Stream write error"
    // when fewer than `count` bytes can be moved.
    void ReadBuffer(void* buffer, int64_t count);
    void WriteBuffer(const void* buffer, int64_t count);
    void WriteBuffer(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Reads exactly `count` bytes (EReadError otherwise).
    QByteArray ReadBytes(int64_t count);

    // Copies `count` bytes of `source` from its position; a count of 0 or less
    // copies the whole of `source` from its start. Returns the bytes copied.
    int64_t CopyFrom(TStream& source, int64_t count, int64_t bufferSize = 0x10000);
};

// A file opened with one of the fm* modes; the share flags are ignored.
// Failures raise EFCreateError / EFOpenError naming the file.
class TFileStream : public TStream
{
public:
    TFileStream(const QString& fileName, quint16 mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    const QString& FileName() const { return FFileName; }

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override;
    void SetSize(int64_t newSize) override;

private:
    QString FFileName;
    int FHandle = -1;
};

// A growable block of memory.
class TMemoryStream : public TStream
{
public:
    TMemoryStream() = default;

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    int64_t GetSize() override { return FData.size(); }
    void SetSize(int64_t newSize) override;

    // The bytes; valid until the size changes.
    void* Memory() { return FData.data(); }
    const QByteArray& Data() const { return FData; }
    void Clear();

    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream);
    // Errors name the file. Saving replaces the file atomically.
    void LoadFromFile(const QString& fileName);
    void SaveToFile(const QString& fileName);

protected:
    QByteArray FData;
    int64_t FPosition = 0;
};

// A memory stream over a byte array; Bytes() holds exactly Size() bytes.
class TBytesStream : public TMemoryStream
{
public:
    TBytesStream() = default;
    explicit TBytesStream(const QByteArray& bytes) { FData = bytes; }
    const QByteArray& Bytes() const { return FData; }
};

// A bytes stream holding a text in one encoding (UTF-8 unless told
// otherwise), positioned at its start. The bytes never carry a byte-order
// mark: teUtf8Bom is plain UTF-8 here.
class TStringStream : public TBytesStream
{
public:
    explicit TStringStream(const QString& text = QString(),
                           TTextEncoding encoding = TTextEncoding::teUtf8);

    TTextEncoding Encoding() const { return FEncoding; }
    // All bytes of the stream decoded with the encoding.
    QString DataString() const;
    // Reads `count` bytes from the position and decodes them.
    QString ReadString(int64_t count);
    // Writes the encoded text at the position.
    void WriteString(const QString& text);

private:
    QString Decode(const QByteArray& bytes) const;

    TTextEncoding FEncoding;
};

// A read-only stream over a resource compiled into the program (the Qt
// resource system). The name is a path below ":/" and is looked up ignoring
// case, as resources always were; the type is accepted and not used.
// A missing resource raises EResNotFound "Resource %s not found".
class TResourceStream : public TMemoryStream
{
public:
    explicit TResourceStream(const QString& resName,
                             const QString& resType = QStringLiteral("RCDATA"));

    int64_t Write(const void* buffer, int64_t count) override;
    void SetSize(int64_t newSize) override;
};

// Buffered sequential access to a stream, as the binary and text filers use
// it: the reader fills its buffer ahead of the caller, the writer collects
// bytes and writes them in blocks. Position is the caller's logical position.
class TAbstractReader
{
public:
    explicit TAbstractReader(TStream& stream, int bufSize = 4096);
    // Puts the stream back at the logical position.
    ~TAbstractReader();
    TAbstractReader(const TAbstractReader&) = delete;
    TAbstractReader& operator=(const TAbstractReader&) = delete;

    TStream& Stream() { return FStream; }
    // Reads exactly `count` bytes; a stream that ends first raises EReadError.
    void Read(void* buffer, int64_t count)
    {
        if (count <= FBufEnd - FBufPos) {
            std::memcpy(buffer, FBuffer.constData() + FBufPos, size_t(count));
            FBufPos += int(count);
            return;
        }
        ReadSlow(buffer, count);
    }
    // Copies the next `count` bytes without moving when the read-ahead
    // already holds them; false (nothing copied) otherwise.
    bool PeekBuffered(void* buffer, int count) const
    {
        if (count > FBufEnd - FBufPos)
            return false;
        std::memcpy(buffer, FBuffer.constData() + FBufPos, size_t(count));
        return true;
    }
    quint8 ReadByte();
    // True when the logical position is at the end of the stream.
    bool Eof();
    int64_t Position();
    void SetPosition(int64_t position);
    // Drops the read-ahead and puts the stream at the logical position.
    void FixupStream();

private:
    bool Fill();
    void ReadSlow(void* buffer, int64_t count);

    TStream& FStream;
    QByteArray FBuffer;
    int FBufPos = 0;
    int FBufEnd = 0;
};

class TAbstractWriter
{
public:
    explicit TAbstractWriter(TStream& stream, int bufSize = 4096);
    // Writes what is left in the buffer; an error there cannot be reported, so
    // callers that care call FlushBuffer first.
    ~TAbstractWriter();
    TAbstractWriter(const TAbstractWriter&) = delete;
    TAbstractWriter& operator=(const TAbstractWriter&) = delete;

    TStream& Stream() { return FStream; }
    void Write(const void* buffer, int64_t count);
    void Write(const QByteArray& bytes) { Write(bytes.constData(), bytes.size()); }
    void WriteByte(quint8 value) { Write(&value, 1); }
    // Writes the buffer to the stream (EWriteError when the stream refuses).
    void FlushBuffer();
    int64_t Position();
    void SetPosition(int64_t position);

private:
    TStream& FStream;
    QByteArray FBuffer;
    int FBufPos = 0;
};
