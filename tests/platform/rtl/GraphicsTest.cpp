/*
 * Checks that the graphic classes keep an image's encoded bytes as they came, report its size and
 * find where it ends inside a stream. Builder functions make small images in memory, and tables
 * pair a class factory with a builder and the expected outcome. A load must either consume exactly
 * one image or raise EInvalidGraphic with the stream position and the previous content untouched.
 * Later tests cover TPicture, which holds a copy of its own and reports changes, and assignment
 * between graphics of equal and of different classes.
 */
#include "Graphics.h"

#include "Streams.h"
#include "StringList.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <functional>
#include <memory>

namespace {

// The low byte goes first whatever the byte order of the host, so the builders give the same bytes
// on each machine. For 2880, which is 0x0B40, 0x40 lands at `at` and 0x0B after it; bits above the
// lower 16 are dropped.
void putLe16(QByteArray& d, int at, quint32 v)
{
    d[at] = char(v & 0xFF);
    d[at + 1] = char((v >> 8) & 0xFF);
}

void putLe32(QByteArray& d, int at, quint32 v)
{
    putLe16(d, at, v & 0xFFFF);
    putLe16(d, at + 2, v >> 16);
}

// 2 x 3 pixels, RGB, with valid chunk checksums.
QByteArray png()
{
    return QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000002000000030802000000368849d6000000104944"
                               "4154789c63f8cfc000440c28140044d005fba4cfde800000000049454e44ae426082");
}

// 4 x 2 pixels, 24 bits, bottom-up.
QByteArray bmp()
{
    // A row is 4 pixels of 3 bytes, 12 in total and already a multiple of four, so it needs no
    // padding. The two headers take 14 + 40 = 54 bytes, which is also the pixel offset stored at
    // 10, and the whole is 78 bytes long.
    QByteArray d(14 + 40 + 2 * 12, '\0');
    d[0] = 'B';
    d[1] = 'M';
    putLe32(d, 2, quint32(d.size()));
    putLe32(d, 10, 54);
    putLe32(d, 14, 40);
    putLe32(d, 18, 4);
    putLe32(d, 22, 2);
    putLe16(d, 26, 1);
    putLe16(d, 28, 24);
    return d;
}

// 1 x 1, with a global colour table and a graphic control extension.
QByteArray gif()
{
    return QByteArray::fromHex("474946383961" "01000100800000" "000000ffffff" "21f9040100000000"
                               "2c000000000100010000" "02" "024401" "00" "3b");
}

// Start of image, JFIF header, a 5 x 7 baseline frame, a scan whose data
// holds stuffed and restart bytes, end of image.
QByteArray jpeg()
{
    return QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000"
                               "ffc0000b080007000501011100"
                               "ffda0008010100003f00"
                               "12ff0034ffd05678"
                               "ffd9");
}

// An icon directory with one 16 x 16 entry and its 40 bytes.
QByteArray ico()
{
    // The fill byte stands for the image itself, so the 16 x 16 that the test expects can come
    // only from the size bytes of the directory entry. The image starts at 22, after the 6-byte
    // header and the 16-byte entry, and ends with the data at 62.
    QByteArray d(6 + 16 + 40, '\x11');
    putLe16(d, 0, 0);
    putLe16(d, 2, 1);
    putLe16(d, 4, 1);
    d[6] = char(16);
    d[7] = char(16);
    putLe32(d, 6 + 8, 40);
    putLe32(d, 6 + 12, 22);
    return d;
}

// An enhanced metafile made of its header record: bounds 0,0 .. 9,19.
QByteArray emf()
{
    QByteArray d(88, '\0');
    putLe32(d, 0, 1);
    putLe32(d, 4, 88);
    // Bounds include their last column and row, so a right edge of 9 and a bottom of 19 make an
    // image of 10 x 20.
    putLe32(d, 16, 9);
    putLe32(d, 20, 19);
    putLe32(d, 40, 0x464D4520u);
    putLe32(d, 48, 88);
    return d;
}

// A placeable metafile of 2 x 1 inches at 1440 units per inch: the header,
// the metafile header and the end record.
QByteArray wmf()
{
    QByteArray d(22 + 18 + 6, '\0');
    putLe32(d, 0, 0x9AC6CDD7u);
    putLe16(d, 10, 2880);
    putLe16(d, 12, 1440);
    putLe16(d, 14, 1440);
    // The checksum is the XOR of the ten 16-bit words before it, so the fields above must be set
    // first. The casts through quint8 keep bytes above 0x7F, such as those of the key, from being
    // sign-extended where char is signed.
    quint32 sum = 0;
    for (int i = 0; i < 10; ++i)
        sum ^= quint32(quint8(d[2 * i])) | quint32(quint8(d[2 * i + 1])) << 8;
    putLe16(d, 20, sum);
    putLe16(d, 22, 1);
    putLe16(d, 24, 9);
    putLe16(d, 26, 0x300);
    // Sizes count 16-bit words here: 9 for the metafile header and 3 for the end record make 12.
    putLe32(d, 28, 12);
    putLe32(d, 40, 3);
    return d;
}

// One row of the round-trip table. `make` returns a new object that the caller must own, and
// `data` is a builder called while the test runs.
struct ImageCase {
    const char* name;
    std::function<TGraphic*()> make;
    std::function<QByteArray()> data;
    int width;
    int height;
};

// TMetafile appears twice because the one class takes both metafile kinds. The placeable one
// measures 2880 / 1440 = 2 inches by 1 inch, which at 96 pixels per inch gives 192 x 96.
const ImageCase imageCases[] = {
    {"bitmap", [] { return new TBitmap; }, bmp, 4, 2},
    {"png", [] { return new TPngImage; }, png, 2, 3},
    {"jpeg", [] { return new TJPEGImage; }, jpeg, 5, 7},
    {"gif", [] { return new TGIFImage; }, gif, 1, 1},
    {"icon", [] { return new TIcon; }, ico, 16, 16},
    {"enhanced metafile", [] { return new TMetafile; }, emf, 10, 20},
    {"placeable metafile", [] { return new TMetafile; }, wmf, 192, 96},
};

TEST(GraphicsTest, EachGraphicReadsOneImageAndWritesItBackUnchanged)
{
    for (const ImageCase& c : imageCases) {
        SCOPED_TRACE(c.name);
        const QByteArray image = c.data();
        // The image sits between other bytes: it is read from the stream's
        // position and the stream is left right after it.
        TBytesStream stream(QByteArray("head") + image + QByteArray("tail"));
        stream.SetPosition(4);
        std::unique_ptr<TGraphic> graphic(c.make());
        graphic->LoadFromStream(&stream);
        // Stopping before "tail" shows that the end was found from the image's own structure and
        // not from the end of the stream.
        EXPECT_EQ(stream.Position(), 4 + image.size());
        EXPECT_FALSE(graphic->Empty());
        EXPECT_EQ(graphic->Width(), c.width);
        EXPECT_EQ(graphic->Height(), c.height);
        TMemoryStream out;
        // A byte is already in the output, so the comparison below also shows that saving goes on
        // from the current position and keeps what was written before.
        out.WriteBuffer(QByteArray("x"));
        graphic->SaveToStream(&out);
        EXPECT_EQ(out.Data(), QByteArray("x") + image);
    }
}

TEST(GraphicsTest, DataOfAnotherKindOrDamagedIsRefusedAndNothingChanges)
{
    QByteArray badCrc = png();
    // The signature takes 8 bytes, then the first chunk has 4 for its length, 4 for its type and
    // 13 of data, so its checksum fills 29 to 32 and this flips one bit of it.
    badCrc[30] = char(badCrc[30] ^ 1);
    QByteArray noEnd = png();
    // The closing chunk carries no data: its length, type and checksum make the 12 bytes.
    noEnd.chop(12);
    QByteArray longBitmap = bmp();
    // The header now claims 79 bytes where 78 are present.
    putLe32(longBitmap, 2, quint32(longBitmap.size() + 1));
    QByteArray zeroWidth = bmp();
    putLe32(zeroWidth, 18, 0);
    QByteArray iconOutside = ico();
    // An image of 40 bytes at 30 would end at 70, past the 62 bytes there are.
    putLe32(iconOutside, 6 + 12, 30);
    QByteArray badChecksum = wmf();
    badChecksum[20] = char(badChecksum[20] ^ 1);
    const struct {
        const char* name;
        std::function<TGraphic*()> make;
        std::function<QByteArray()> previous;
        QByteArray data;
        const char* message;
    } cases[] = {
        {"text as bitmap", [] { return new TBitmap; }, bmp, "just some text here, not a picture", "Bitmap image is not valid"},
        {"png as bitmap", [] { return new TBitmap; }, bmp, png(), "Bitmap image is not valid"},
        {"bitmap longer than the data", [] { return new TBitmap; }, bmp, longBitmap, "Bitmap image is not valid"},
        {"bitmap of no width", [] { return new TBitmap; }, bmp, zeroWidth, "Bitmap image is not valid"},
        {"png checksum", [] { return new TPngImage; }, png, badCrc, "PNG image is not valid"},
        {"png without end", [] { return new TPngImage; }, png, noEnd, "PNG image is not valid"},
        {"jpeg without frame", [] { return new TJPEGImage; }, jpeg, QByteArray::fromHex("ffd8ffd9"), "JPEG image is not valid"},
        {"gif as jpeg", [] { return new TJPEGImage; }, jpeg, gif(), "JPEG image is not valid"},
        {"gif header only", [] { return new TGIFImage; }, gif, QByteArray("GIF89a"), "GIF image is not valid"},
        {"icon image outside the data", [] { return new TIcon; }, ico, iconOutside, "Icon image is not valid"},
        {"metafile checksum", [] { return new TMetafile; }, wmf, badChecksum, "Metafile is not valid"},
        {"empty", [] { return new TPngImage; }, png, QByteArray(), "PNG image is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TGraphic> graphic(c.make());
        // A good image goes in first, so the last check can tell a kept image from a graphic that
        // was cleared by the failed load.
        const QByteArray previous = c.previous();
        TBytesStream good(previous);
        graphic->LoadFromStream(&good);
        TBytesStream stream(QByteArray("ab") + c.data);
        stream.SetPosition(2);
        try {
            graphic->LoadFromStream(&stream);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidGraphic& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        // Reading began at 2, after "ab", so a plain rewind to the start of the stream would not
        // pass here.
        EXPECT_EQ(stream.Position(), 2);
        EXPECT_EQ(graphic->Data(), previous) << "the previous image is kept";
    }
}

TEST(GraphicsTest, TruncatedJpegAndGifStillReadToTheEndOfTheData)
{
    // The JPEG loses its end marker and the last two scan bytes, so it stops inside the scan. The
    // GIF loses its trailer, the block terminator and one data byte, so its last block announces
    // two bytes and holds one.
    const QByteArray cutJpeg = jpeg().left(jpeg().size() - 4);
    const QByteArray cutGif = gif().left(gif().size() - 3);
    TJPEGImage jpegImage;
    TBytesStream jpegStream(cutJpeg);
    jpegImage.LoadFromStream(&jpegStream);
    EXPECT_EQ(jpegImage.Data(), cutJpeg);
    TGIFImage gifImage;
    TBytesStream gifStream(cutGif);
    gifImage.LoadFromStream(&gifStream);
    EXPECT_EQ(gifImage.Data(), cutGif);
    EXPECT_EQ(gifImage.Width(), 1);
}

TEST(GraphicsTest, PictureHoldsItsOwnCopyOfAnyGraphic)
{
    TPngImage image;
    TBytesStream stream(png());
    image.LoadFromStream(&stream);

    TPicture picture;
    int changes = 0;
    picture.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &picture);
        ++changes;
    };
    // SetGraphic copies: the held object has the same class and content but another address, and
    // the exchange raises OnChange once.
    picture.SetGraphic(&image);
    ASSERT_NE(picture.Graphic(), nullptr);
    EXPECT_NE(picture.Graphic(), &image);
    EXPECT_EQ(picture.Graphic()->ClassType().Name(), "TPngImage");
    EXPECT_TRUE(picture.Graphic()->Equals(&image));
    EXPECT_EQ(picture.Width(), 2);
    EXPECT_EQ(changes, 1);
    image.Clear();
    EXPECT_FALSE(picture.Graphic()->Empty()) << "the picture's copy is its own";

    // A change of the held graphic is a change of the picture.
    picture.Graphic()->Clear();
    EXPECT_EQ(changes, 2);

    TPicture other;
    TBitmap bitmap;
    TBytesStream bitmapStream(bmp());
    bitmap.LoadFromStream(&bitmapStream);
    other.Assign(&bitmap);
    picture.Assign(&other);
    EXPECT_EQ(picture.Graphic()->ClassType().Name(), "TBitmap");
    EXPECT_EQ(picture.Height(), 2);
    EXPECT_NE(picture.Graphic(), other.Graphic());
    // Replacing a PNG by a bitmap counts as one change, not as a removal followed by an arrival.
    EXPECT_EQ(changes, 3);

    picture.Assign(nullptr);
    EXPECT_EQ(picture.Graphic(), nullptr);
    EXPECT_EQ(picture.Width(), 0);
    EXPECT_EQ(changes, 4);
    picture.SetGraphic(nullptr);
    EXPECT_EQ(changes, 4) << "nothing to free, no change";

    // A string list is neither a graphic nor a picture, so there is nothing to convert from.
    TStringList text;
    EXPECT_THROW(picture.Assign(&text), EConvertError);
}

TEST(GraphicsTest, GraphicsAssignOnlyFromTheirOwnClass)
{
    TPngImage source;
    TBytesStream stream(png());
    source.LoadFromStream(&stream);
    TPngImage copy;
    copy.Assign(&source);
    EXPECT_TRUE(copy.Equals(&source));
    EXPECT_EQ(copy.Height(), 3);
    TBitmap bitmap;
    // Both sides are graphics, yet the classes differ and nothing is converted between formats;
    // Equals answers false for such a pair instead of raising.
    EXPECT_THROW(bitmap.Assign(&source), EConvertError);
    EXPECT_FALSE(bitmap.Equals(&source));
    // Assigning null empties the graphic, and its size falls back to 0.
    copy.Assign(nullptr);
    EXPECT_TRUE(copy.Empty());
    EXPECT_EQ(copy.Width(), 0);
}

} // namespace
