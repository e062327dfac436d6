/*
 * Checks the MD5 stream, its digest forms and the file digest against known values. Data goes in
 * through writes of any size, and reading the digest closes the calculation and leaves the stream
 * empty for the next one. The helpers at the top turn a digest into lowercase hex and hash a block
 * of bytes with a new stream, so no state passes between the vectors. The file digest is in
 * uppercase and is compared with the stream's own result.
 */
#include "PzUMd5.h"

#include "Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString Hex(const TMd5Digest& digest)
{
    return QString::fromLatin1(Md5DigestBytes(digest).toHex());
}

TMd5Digest DigestOf(const QByteArray& data)
{
    TPzMd5Stream md5;
    md5.WriteBuffer(data);
    return md5.Digest();
}

struct Vector
{
    QByteArray Data;
    const char* Md5;
};

// MD5 adds one marker byte and an 8-byte length: 55+9 = 64 just fills a block, while 56+9 = 65
// needs a second one.
const Vector Vectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
    // The closing bytes fit in the last block, or need one more.
    {QByteArray(55, 'a'), "ef1772b6dff9a122358552954ad0df65"},
    {QByteArray(56, 'a'), "3b0c8ac703f828b04c6c197006d17218"},
    {QByteArray(63, 'a'), "b06521f39153d618550606be297466d5"},
    {QByteArray(64, 'a'), "014842d480b571495a4a0363793f7367"},
    {QByteArray(65, 'a'), "c743a45e0d2e6a95cb859adae0248435"},
};

} // namespace

TEST(PzUMd5Test, Rfc1321Vectors)
{
    for (const Vector& v : Vectors)
        EXPECT_EQ(Hex(DigestOf(v.Data)), QLatin1String(v.Md5)) << v.Data.size();
}

TEST(PzUMd5Test, DigestWordsAreLittleEndianFromA)
{
    const TMd5Digest d = DigestOf("abc");
    // The digest starts with the bytes 90 01 50 98; read with the lowest byte first they form
    // 0x98500190.
    EXPECT_EQ(d[0], 0x98500190u);
    EXPECT_EQ(d[3], 0x727fe128u);
}

TEST(PzUMd5Test, PiecesOfAnySizeGiveTheSameDigest)
{
    const QByteArray data(1000, 'a');
    // The sizes lie on both sides of the 64-byte block, so the buffer is left partly filled,
    // exactly full and overrun.
    for (int piece : {1, 7, 63, 64, 65, 999}) {
        TPzMd5Stream md5;
        // The last piece is shorter: with 7 bytes, 142 pieces make 994 and 6 remain.
        for (int i = 0; i < data.size(); i += piece)
            EXPECT_EQ(md5.Write(data.constData() + i, qMin(piece, int(data.size()) - i)), qMin(piece, int(data.size()) - i));
        EXPECT_EQ(md5.Write(data.constData(), 0), 0);
        EXPECT_EQ(Hex(md5.Digest()), QStringLiteral("cabe45dcc9ae5b66ba86600cca6b8ba8")) << piece;
    }
}

TEST(PzUMd5Test, DigestResetsTheStream)
{
    TPzMd5Stream md5;
    md5.WriteBuffer(QByteArray("abc"));
    // Seeking does not move anything; it reports the number of bytes written, whatever the offset.
    // Neither it nor the read may disturb the digest.
    EXPECT_EQ(md5.Seek(100, TSeekOrigin::soBeginning), 3);
    char buffer[4];
    EXPECT_EQ(md5.Read(buffer, 4), 0);
    EXPECT_EQ(Hex(md5.Digest()), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    // The count is back at 0, and the next digest is that of empty input.
    EXPECT_EQ(md5.Seek(0, TSeekOrigin::soCurrent), 0);
    EXPECT_EQ(Hex(md5.Digest()), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
}

TEST(PzUMd5Test, DigestStringHoldsTheSixteenByteCodes)
{
    TPzMd5Stream md5;
    md5.WriteBuffer(QByteArray("abc"));
    const QString text = md5.DigestString();
    // Stops the test here, as the indexes below need all sixteen characters.
    ASSERT_EQ(text.size(), 16);
    EXPECT_EQ(text[0].unicode(), 0x90);
    EXPECT_EQ(text[1].unicode(), 0x01);
    EXPECT_EQ(text[15].unicode(), 0x72);
    EXPECT_EQ(md5.DigestString()[0].unicode(), 0xd4) << "the second read digests nothing";
}

TEST(PzUMd5Test, FileDigest)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath("empty.bin");
    const QString data = dir.filePath("data.bin");
    // The temporary object creates the file and closes it again at the end of the statement.
    QFile(empty).open(QIODevice::WriteOnly);
    {
        QFile f(data);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The 5 extra bytes make the size odd, so reading in even-sized blocks ends with a partial
        // one.
        f.write(QByteArray(3 * 1048576 + 5, 'a'));
    }
    EXPECT_EQ(GetFileMD5(empty), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    TPzMd5Stream md5;
    md5.WriteBuffer(QByteArray(3 * 1048576 + 5, 'a'));
    EXPECT_EQ(GetFileMD5(data), Hex(md5.Digest()).toUpper());
    // A missing file or an empty name gives an empty text, whereas a file that exists but cannot
    // be opened raises an error, as the next test shows.
    EXPECT_EQ(GetFileMD5(dir.filePath("missing.bin")), QString());
    EXPECT_EQ(GetFileMD5(QString()), QString());
}

TEST(PzUMd5Test, UnreadableFileRaisesTheFileError)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("locked.bin");
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QFile::setPermissions(name, QFileDevice::WriteOwner);
    // Permission bits do not bind an administrator account, so the test first tries whether the
    // lock works at all.
    if (QFile(name).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    EXPECT_THROW(GetFileMD5(name), EFOpenError);
}
