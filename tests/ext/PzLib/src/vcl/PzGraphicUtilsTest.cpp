/*
 * Checks picture helpers: telling a format from the first bytes of a stream, loading a stream into
 * a picture, file dialog filters, hex colours and resizing a bitmap. Sample data is encoded in
 * memory by Qt or put together from byte lists, so no image files are needed. Detection and
 * loading both accept a bitmap behind an eight-byte header of four fixed bytes and the bitmap's
 * size, and both tests build that header by hand.
 */
#include "PzGraphicUtils.h"

#include "PzMultiLanguage.h"

#include "Exceptions.h"
#include "Graphics.h"
#include "Streams.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <gtest/gtest.h>

namespace {

QByteArray Encoded(const char* format)
{
    QImage image(5, 3, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so filling it keeps the encoded bytes the same from run
    // to run.
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Pads short lists with 0x55 up to padTo and never cuts longer ones. The length matters to
// detection: the two-byte bitmap mark padded to nine bytes is expected to be unknown.
QByteArray Bytes(std::initializer_list<int> values, int padTo = 10)
{
    QByteArray b;
    for (int v : values)
        b.append(char(v));
    while (b.size() < padTo)
        b.append(char(0x55));
    return b;
}

TEST(PzGraphicUtils, TheFirstBytesTellTheFormatInTheTablesOrder)
{
    struct TCase
    {
        QByteArray Data;
        TGraphicFileFormat Format;
        int Position;
    };
    const QByteArray bmp = Encoded("BMP");
    QByteArray headed = Bytes({1, 0, 0, 1}, 4);
    const uint32_t size = uint32_t(bmp.size());
    // Appends the size with the lowest byte first; a size of 300 would become 2C 01 00 00.
    for (int i = 0; i < 4; ++i)
        headed.append(char((size >> (8 * i)) & 0xFF));
    headed.append(bmp);
    // Position is where the picture data begins: 8 behind the header, otherwise 0, also for an
    // unknown format.
    const TCase cases[] = {
        {bmp, TGraphicFileFormat::gffBmp, 0},
        {Encoded("PNG"), TGraphicFileFormat::gffPng, 0},
        {Encoded("JPEG"), TGraphicFileFormat::gffJpeg, 0},
        {Bytes({0x42, 0x4D}, 9), TGraphicFileFormat::gffUnknown, 0},
        {Bytes({0x49, 0x49, 0x2A, 0}), TGraphicFileFormat::gffTiff, 0},
        {Bytes({0x4D, 0x4D, 0, 0x2A}), TGraphicFileFormat::gffTiff, 0},
        {Bytes({0, 0, 0, 0, 0, 0, 0x45, 0x78, 0x69, 0x66}), TGraphicFileFormat::gffJpeg, 0},
        {Bytes({0xB1, 0x68, 0xDE, 0x3A}), TGraphicFileFormat::gffDcx, 0},
        // 0A decides PCX whatever follows.
        {Bytes({0x0A, 0x50, 0x4E, 0x47}), TGraphicFileFormat::gffPcx, 0},
        {Bytes({0xD7, 0xCD, 0xC6, 0x9A}), TGraphicFileFormat::gffEmf, 0},
        {Bytes({1, 0, 0, 0}), TGraphicFileFormat::gffEmf, 0},
        {Bytes({0x47, 0x49, 0x46, 0x38}), TGraphicFileFormat::gffGif, 0},
        {Bytes({0, 0, 1, 0}), TGraphicFileFormat::gffIco, 0},
        {headed, TGraphicFileFormat::gffBmp, 8},
        // The header's size must match the stream's.
        {headed + "x", TGraphicFileFormat::gffUnknown, 0},
        {Bytes({0x25, 0x50, 0x44, 0x46}), TGraphicFileFormat::gffUnknown, 0},
    };
    int row = 0;
    for (const TCase& c : cases) {
        TMemoryStream stream;
        stream.WriteBuffer(c.Data.constData(), c.Data.size());
        // Starts away from the beginning on purpose: detection has to go back to byte 0 itself,
        // and then leave the stream where a loader can start reading.
        stream.SetPosition(3);
        EXPECT_EQ(GetGraphicFileFormat(&stream), c.Format) << row;
        EXPECT_EQ(stream.Position(), c.Position) << row;
        ++row;
    }
    EXPECT_EQ(GetGraphicFileFormat(nullptr), TGraphicFileFormat::gffUnknown);
}

TEST(PzGraphicUtils, OnlyBitmapsAndIconsLoadIntoAPicture)
{
    const QByteArray bmp = Encoded("BMP");
    QByteArray headed = Bytes({1, 0, 0, 1}, 4);
    for (int i = 0; i < 4; ++i)
        headed.append(char((uint32_t(bmp.size()) >> (8 * i)) & 0xFF));
    headed.append(bmp);
    // Shared by the three blocks, so that a later block can see whether the earlier picture was
    // left alone.
    TPicture picture;
    {
        TMemoryStream stream;
        stream.WriteBuffer(headed.constData(), headed.size());
        EXPECT_EQ(LoadPictureFromStream(&stream, &picture, true), TGraphicFileFormat::gffBmp);
        ASSERT_NE(picture.Graphic(), nullptr);
        // The graphic holds the bare bitmap, without the eight header bytes.
        EXPECT_EQ(picture.Graphic()->Data(), bmp);
        EXPECT_EQ(picture.Width(), 5);
    }
    {
        const QByteArray png = Encoded("PNG");
        TMemoryStream stream;
        stream.WriteBuffer(png.constData(), png.size());
        EXPECT_EQ(LoadPictureFromStream(&stream, &picture, true), TGraphicFileFormat::gffPng);
        // PNG is recognised but not loaded. The call raises nothing even with the last argument
        // true, and the picture keeps the bitmap from the first block.
        EXPECT_EQ(picture.Graphic()->Data(), bmp);
    }
    {
        TMemoryStream stream;
        stream.WriteBuffer("not a picture", 13);
        EXPECT_EQ(LoadPictureFromStream(&stream, &picture, false), TGraphicFileFormat::gffUnknown);
        // The last argument decides what an unknown format does: false only returns gffUnknown,
        // true raises.
        EXPECT_THROW(LoadPictureFromStream(&stream, &picture, true), EComponentError);
    }
}

TEST(PzGraphicUtils, FiltersAndExtensions)
{
    // The language is global and the filter texts depend on it, so it is restored at the end for
    // the tests that follow.
    const TAppLanguage saved = CurrentLanguage;
    SetCurrentLanguage(TAppLanguage::mlEnglish);
    EXPECT_EQ(GetPictureFileExt(TGraphicFileFormat::gffBmp), QStringLiteral(".bmp"));
    EXPECT_EQ(GetPictureFileMask(TGraphicFileFormat::gffTiff), QStringLiteral("*.tif"));
    EXPECT_EQ(BuildPictureFilter(true),
              QStringLiteral("All images files (*.bmp;*.ico)|*.bmp;*.ico|bmp file types|*.bmp|ico file types|*.ico"));
    EXPECT_EQ(BuildPictureFilter(false), QStringLiteral("bmp file types|*.bmp|ico file types|*.ico"));
    // No graphic class exists for PNG, in line with the load above that left the picture
    // unchanged.
    EXPECT_EQ(GetGraphicClass(TGraphicFileFormat::gffPng), nullptr);
    EXPECT_EQ(GetCustomColors(), nullptr);
    SetCurrentLanguage(TAppLanguage::mlItalian);
    EXPECT_EQ(GetPictureFileFilter(TGraphicFileFormat::gffIco), QStringLiteral("File di tipo ico|*.ico"));
    SetCurrentLanguage(saved);
}

TEST(PzGraphicUtils, HexColoursReadRedGreenBlue)
{
    struct TCase
    {
        const char* Text;
        TColor Color;
    };
    // TColor keeps red in the lowest byte, so "FF8000" (red FF, green 80, blue 00) becomes
    // 0x0080FF. Outer blanks are trimmed, and a text that is not six characters long then gives 0
    // instead of an error.
    const TCase cases[] = {
        {"  FF8000 ", 0x0080FF}, {"FF80", 0}, {"", 0}, {"000000", 0}, {"0000ff", 0xFF0000}, {"1234567", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(HexStringToColor(QString::fromLatin1(c.Text)), c.Color) << c.Text;
    // Six characters long, so these are really parsed. Inner blanks and signs must be refused as
    // well, although common number parsers accept a sign.
    for (const char* bad : {"GG0000", "12 456", "+10000", "00-100"})
        EXPECT_THROW(HexStringToColor(QString::fromLatin1(bad)), EConvertError) << bad;
    EXPECT_EQ(ColorToHexString(0x0080FF), QStringLiteral("FF8000"));
    EXPECT_EQ(ColorToHexString(0x123456), QStringLiteral("563412"));
    // The text in between is "C3B2A1"; both directions must swap the bytes the same way.
    EXPECT_EQ(HexStringToColor(ColorToHexString(0xA1B2C3)), 0xA1B2C3);
}

TEST(PzGraphicUtils, ResizeStretchesTheBitmap)
{
    QImage strip(96, 16, QImage::Format_ARGB32);
    strip.fill(Qt::blue);
    ResizeBitmap(strip, 144, 24);
    EXPECT_EQ(strip.size(), QSize(144, 24));
    // This point lies outside the old 96 by 16 area, so its colour shows that the content was
    // stretched and not just the canvas enlarged.
    EXPECT_EQ(QColor(strip.pixel(140, 20)), QColor(Qt::blue));
}

} // namespace
