/*
 * Written bytes feed a running MD5 hash and a count that serves as the stream position. GetDigest
 * packs the result into four words and restarts both, so a second call without new writes gives
 * the digest of no data. GetDigestString and GetFileMD5 go through it and unpack the words with
 * Md5DigestBytes.
 */
#include "PzUMd5.h"

#include "FileUtils.h"

#include <memory>

TPzMd5Stream::TPzMd5Stream()
{
    InitDigest();
}

int64_t TPzMd5Stream::Read(void*, int64_t)
{
    return 0;
}

int64_t TPzMd5Stream::Write(const void* buffer, int64_t count)
{
    if (count <= 0)
        return 0;
    FHash.addData(QByteArrayView(static_cast<const char*>(buffer), qsizetype(count)));
    FByteCount += count;
    return count;
}

int64_t TPzMd5Stream::Seek(int64_t, TSeekOrigin)
{
    return FByteCount;
}

void TPzMd5Stream::SetSize(int64_t)
{
}

void TPzMd5Stream::AddByte(quint8 byte)
{
    Write(&byte, 1);
}

TMd5Digest TPzMd5Stream::GetDigest()
{
    const QByteArray bytes = FHash.result();
    InitDigest();
    TMd5Digest digest{};
    // Byte 5, for example, goes into word 1 shifted left by 8 bits, whatever the byte order of the
    // machine.
    for (int i = 0; i < 16; ++i)
        digest[i / 4] |= quint32(quint8(bytes[i])) << (8 * (i % 4));
    return digest;
}

QString TPzMd5Stream::GetDigestString()
{
    const QByteArray bytes = Md5DigestBytes(GetDigest());
    QString text;
    text.reserve(16);
    for (char b : bytes)
        text.append(QChar(quint8(b)));
    return text;
}

void TPzMd5Stream::InitDigest()
{
    FHash.reset();
    FByteCount = 0;
}

QByteArray Md5DigestBytes(const TMd5Digest& digest)
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 16; ++i)
        bytes[i] = char((digest[i / 4] >> (8 * (i % 4))) & 0xFF);
    return bytes;
}

QString GetFileMD5(const QString& fileName)
{
    if (fileName.isEmpty() || !FileExists(fileName))
        return QString();
    TPzMd5Stream md5;
    {
        // The inner scope closes the file before the digest is formatted.
        TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
        md5.CopyFrom(file, 0, 1048576);
    }
    return QString::fromLatin1(Md5DigestBytes(md5.Digest()).toHex().toUpper());
}
