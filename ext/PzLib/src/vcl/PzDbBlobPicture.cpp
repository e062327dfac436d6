/*
 * Turns the raw bytes of a picture blob into a QImage. A single detection step reads the bytes
 * through a memory stream and yields both the format and the place where the picture data begins;
 * the format then names the one Qt reader that may decode the rest.
 */
#include "PzDbBlobPicture.h"

#include "Streams.h"

#include <QBuffer>
#include <QImageReader>

namespace {

TGraphicFileFormat Detect(const QByteArray& bytes, int64_t& offset)
{
    TMemoryStream stream;
    if (!bytes.isEmpty())
        stream.WriteBuffer(bytes.constData(), bytes.size());
    const TGraphicFileFormat format = GetGraphicFileFormat(&stream);
    // The detector leaves the stream at the start of the picture's own bytes, so a bitmap behind
    // the 8-byte header gives 8 here.
    offset = stream.Position();
    return format;
}

} // namespace

const char* QtImageFormat(TGraphicFileFormat format)
{
    switch (format) {
    case TGraphicFileFormat::gffBmp: return "bmp";
    case TGraphicFileFormat::gffTiff: return "tiff";
    case TGraphicFileFormat::gffJpeg: return "jpeg";
    case TGraphicFileFormat::gffPng: return "png";
    case TGraphicFileFormat::gffGif: return "gif";
    case TGraphicFileFormat::gffIco: return "ico";
    default: return nullptr;
    }
}

int PictureDataOffset(const QByteArray& bytes)
{
    int64_t offset = 0;
    Detect(bytes, offset);
    return int(offset);
}

bool DecodeBlobPicture(const QByteArray& bytes, QImage& image, TGraphicFileFormat& format)
{
    // Emptied first, so the early return below cannot leave the caller's former picture in place.
    image = QImage();
    int64_t offset = 0;
    format = Detect(bytes, offset);
    const char* qtFormat = QtImageFormat(format);
    if (!qtFormat || !QImageReader::supportedImageFormats().contains(qtFormat))
        return false;
    QByteArray data = bytes.mid(int(offset));
    // QBuffer only points at the array, so data must outlive both the buffer and the reader.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormat);
    // The detected format decides: bytes of another kind are no picture here.
    reader.setAutoDetectImageFormat(false);
    image = reader.read();
    return !image.isNull();
}
