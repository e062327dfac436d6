#pragma once

#include "Streams.h"

#include <QCryptographicHash>
#include <QString>
#include <array>
#include <cstdint>

// The MD5 digest of RFC 1321 as four words A, B, C, D; each word laid out
// little-endian, A first, gives the 16 digest bytes.
using TMd5Digest = std::array<quint32, 4>;

// A write-only stream that digests whatever is written into it. Reading the
// digest finishes it and resets the stream.
class TPzMd5Stream : public TStream
{
public:
    TPzMd5Stream();

    int64_t Read(void* buffer, int64_t count) override;
    int64_t Write(const void* buffer, int64_t count) override;
    // The number of bytes written since the last reset, whatever is asked.
    int64_t Seek(int64_t offset, TSeekOrigin origin) override;
    void SetSize(int64_t newSize) override;

    TMd5Digest Digest() { return GetDigest(); }
    // The 16 digest bytes as 16 characters of codes 0..255.
    QString DigestString() { return GetDigestString(); }

protected:
    virtual void AddByte(quint8 byte);
    virtual TMd5Digest GetDigest();
    virtual QString GetDigestString();
    virtual void InitDigest();

private:
    QCryptographicHash FHash{QCryptographicHash::Md5};
    int64_t FByteCount = 0;
};

// The 16 bytes of `digest` in digest order.
QByteArray Md5DigestBytes(const TMd5Digest& digest);

// The digest of a file's bytes as 32 upper-case hexadecimal digits; empty
// when `fileName` is empty or names no file. A file that cannot be read
// raises the file stream's error.
QString GetFileMD5(const QString& fileName);
