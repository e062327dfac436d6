// Fuzz target for the blob panel's picture decoding: any bytes decode the
// same way twice (format and size); a decoded picture has a Qt reader behind its format;
// written again as PNG it decodes to the same pixels; a bitmap decodes to
// the same pixels behind the 8-byte header as without it.

#include "PzDbBlobPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

QByteArray Written(const QImage& image, const char* format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    check(writer.write(image));
    return buffer.data();
}

QByteArray Headed(const QByteArray& bitmap)
{
    QByteArray bytes("\x01\x00\x00\x01", 4);
    const auto length = uint32_t(bitmap.size());
    for (int i = 0; i < 4; ++i)
        bytes.append(char((length >> (8 * i)) & 0xFF));
    return bytes + bitmap;
}

QImage Pixels(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QImage image;
    TGraphicFileFormat format = TGraphicFileFormat::gffUnknown;
    const bool decoded = DecodeBlobPicture(bytes, image, format);

    QImage again;
    TGraphicFileFormat againFormat = TGraphicFileFormat::gffUnknown;
    check(DecodeBlobPicture(bytes, again, againFormat) == decoded && againFormat == format);
    check(decoded == !image.isNull());
    if (!decoded)
        return 0;
    check(QtImageFormat(format) != nullptr);
    // Pixels of a truncated picture are whatever Qt's reader left there:
    // only the size is certain.
    check(again.size() == image.size() && again.format() == image.format());

    // Small pictures only: the round trips re-encode every pixel.
    if (qint64(image.width()) * image.height() > 65536)
        return 0;
    QImage png;
    TGraphicFileFormat pngFormat = TGraphicFileFormat::gffUnknown;
    check(DecodeBlobPicture(Written(image, "png"), png, pngFormat));
    check(pngFormat == TGraphicFileFormat::gffPng);
    check(Pixels(png) == Pixels(image));

    const QByteArray bitmap = Written(image, "bmp");
    QImage plain;
    QImage headed;
    TGraphicFileFormat plainFormat = TGraphicFileFormat::gffUnknown;
    TGraphicFileFormat headedFormat = TGraphicFileFormat::gffUnknown;
    check(DecodeBlobPicture(bitmap, plain, plainFormat) && plainFormat == TGraphicFileFormat::gffBmp);
    check(PictureDataOffset(Headed(bitmap)) == 8);
    check(DecodeBlobPicture(Headed(bitmap), headed, headedFormat) && headedFormat == TGraphicFileFormat::gffBmp);
    check(headed == plain);
    return 0;
}
