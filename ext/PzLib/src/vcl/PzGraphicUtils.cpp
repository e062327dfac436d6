/*
 * Recognises picture formats by their first bytes, loads those that have a picture class, and
 * builds file dialog filters and colour texts. GetGraphicFileFormat leaves the stream where the
 * picture begins, and LoadPictureFromStream relies on that position when it reads. GetGraphicClass
 * decides what can be loaded, and the combined filter is built from the same answer, so it offers
 * just the formats that load.
 */
#include "PzGraphicUtils.h"

#include "PzCommonMessages.h"

#include "Exceptions.h"
#include "Format.h"
#include "Graphics.h"
#include "Object.h"
#include "Streams.h"
#include "Strings.h"

#include <QImage>
#include <QPainter>
#include <array>
#include <memory>

namespace {

// Indexed by the value of TGraphicFileFormat, so both lists must keep the same order and length.
// The unknown format has an empty extension, which makes its file extension "." and its mask "*.".
constexpr std::array<const char*, 10> Extensions = {"", "bmp", "tif", "jpg", "png", "dcx", "pcx", "emf", "gif", "ico"};

QString Extension(TGraphicFileFormat format)
{
    return QString::fromLatin1(Extensions[std::size_t(format)]);
}

// Compares without a bounds check: from plus the number of bytes must stay within the ten bytes
// the caller has read.
bool Starts(const uint8_t* b, std::initializer_list<uint8_t> bytes, int from = 0)
{
    int i = from;
    for (uint8_t v : bytes)
        if (b[i++] != v)
            return false;
    return true;
}

QList<TGraphicFileFormat> FormatsWithClass()
{
    QList<TGraphicFileFormat> result;
    for (int i = 0; i < int(Extensions.size()); ++i)
        if (GetGraphicClass(TGraphicFileFormat(i)))
            result << TGraphicFileFormat(i);
    return result;
}

} // namespace

TGraphicFileFormat GetGraphicFileFormat(TStream* stream)
{
    if (!stream)
        return TGraphicFileFormat::gffUnknown;
    uint8_t b[10] = {};
    stream->SetPosition(0);
    // A stream shorter than ten bytes is reported as unknown, even if its first bytes would match
    // a signature.
    const int64_t read = stream->Read(b, 10);
    stream->SetPosition(0);
    if (read < 10)
        return TGraphicFileFormat::gffUnknown;
    if (Starts(b, {0x42, 0x4D}))
        return TGraphicFileFormat::gffBmp;
    if (Starts(b, {0x49, 0x49, 0x2A, 0x00}) || Starts(b, {0x4D, 0x4D, 0x00, 0x2A}))
        return TGraphicFileFormat::gffTiff;
    // These marks sit at offset 6 and end at b[9], which is why ten bytes are needed.
    if (Starts(b, {0x4A, 0x46, 0x49, 0x46}, 6) || Starts(b, {0x45, 0x78, 0x69, 0x66}, 6))
        return TGraphicFileFormat::gffJpeg;
    if (Starts(b, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}))
        return TGraphicFileFormat::gffPng;
    if (Starts(b, {0xB1, 0x68, 0xDE, 0x3A}))
        return TGraphicFileFormat::gffDcx;
    if (b[0] == 0x0A)
        return TGraphicFileFormat::gffPcx;
    if (Starts(b, {0xD7, 0xCD, 0xC6, 0x9A}) || Starts(b, {0x01, 0x00, 0x00, 0x00}))
        return TGraphicFileFormat::gffEmf;
    if (Starts(b, {0x47, 0x49, 0x46}))
        return TGraphicFileFormat::gffGif;
    if (Starts(b, {0x00, 0x00, 0x01, 0x00}))
        return TGraphicFileFormat::gffIco;
    if (Starts(b, {0x01, 0x00, 0x00, 0x01})) {
        // The length is little-endian: bytes 36 10 00 00 give 0x1036 = 4150, and the stream must
        // then be exactly 4158 bytes long. Widening to 64 bits before adding 8 keeps a huge length
        // from wrapping round to a false match.
        const uint32_t length = uint32_t(b[4]) | uint32_t(b[5]) << 8 | uint32_t(b[6]) << 16 | uint32_t(b[7]) << 24;
        if (int64_t(length) + 8 == stream->Size()) {
            // Skips the header so that the bitmap loader starts at the bitmap's own first byte.
            stream->SetPosition(8);
            return TGraphicFileFormat::gffBmp;
        }
    }
    return TGraphicFileFormat::gffUnknown;
}

const TClassInfo* GetGraphicClass(TGraphicFileFormat format)
{
    switch (format) {
    case TGraphicFileFormat::gffBmp: return &TBitmap::ClassInfo();
    case TGraphicFileFormat::gffIco: return &TIcon::ClassInfo();
    default: return nullptr;
    }
}

// A format that is recognised but has no picture class, such as PNG, is returned without loading
// and without an exception, even with raiseIfUnsupported. The caller must not take a known format
// as proof that the picture was filled.
TGraphicFileFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported)
{
    const TGraphicFileFormat format = GetGraphicFileFormat(stream);
    if (const TClassInfo* graphicClass = GetGraphicClass(format); graphicClass && picture) {
        std::unique_ptr<TObject> object(graphicClass->Create());
        auto* graphic = dynamic_cast<TGraphic*>(object.get());
        if (graphic) {
            graphic->LoadFromStream(stream);
            // The graphic still belongs to the smart pointer and is destroyed when this block
            // ends.
            picture->SetGraphic(graphic);
        }
    } else if (raiseIfUnsupported && format == TGraphicFileFormat::gffUnknown) {
        throw EComponentError(PzCommonMessages::UNSUPPORTED_FILE());
    }
    return format;
}

QString GetPictureFileExt(TGraphicFileFormat format)
{
    return u'.' + Extension(format);
}

QString GetPictureFileFilter(TGraphicFileFormat format)
{
    return Format(PzCommonMessages::EXT_FILES_FILTER(), {Extension(format), Extension(format)});
}

QString GetPictureFileMask(TGraphicFileFormat format)
{
    return QStringLiteral("*.") + Extension(format);
}

QString BuildPictureFilter(bool includeAll)
{
    QStringList filters;
    QStringList masks;
    for (TGraphicFileFormat format : FormatsWithClass()) {
        filters << GetPictureFileFilter(format);
        masks << GetPictureFileMask(format);
    }
    QString result = filters.join(u'|');
    if (includeAll) {
        // With bitmaps and icons this is "*.bmp;*.ico", passed twice just as a single filter
        // passes its extension twice.
        const QString all = masks.join(u';');
        result = Format(PzCommonMessages::ALL_IMAGES_FILTER(), {all, all}) + u'|' + result;
    }
    return result;
}

QString ColorToHexString(TColor color)
{
    // Red is the lowest byte of a colour, so 0x0080FF gives "FF8000". The top byte is dropped.
    const auto value = uint32_t(color);
    return QStringLiteral("%1%2%3")
        .arg(value & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((value >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

TColor HexStringToColor(const QString& text)
{
    const QString t = Trim(text);
    if (t.size() != 6)
        return 0;
    auto pair = [&t](int at) {
        bool ok = false;
        const QString digits = t.mid(at, 2);
        const uint v = digits.toUInt(&ok, 16);
        // The number parser would accept a sign or a blank, so "+1" has to be refused by hand.
        if (!ok || digits.contains(u'+') || digits.contains(u'-') || digits.contains(u' '))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(u'$' + digits));
        return v;
    };
    const uint red = pair(0);
    const uint green = pair(2);
    const uint blue = pair(4);
    return TColor(red | green << 8 | blue << 16);
}

TStrings* GetCustomColors()
{
    return nullptr;
}

void ResizeBitmap(QImage& bitmap, int width, int height)
{
    // A negative size counts as 0 and yields a null image. A null source with a positive size
    // yields a fully transparent one.
    QImage stretched(qMax(0, width), qMax(0, height), QImage::Format_ARGB32_Premultiplied);
    stretched.fill(Qt::transparent);
    if (!bitmap.isNull() && width > 0 && height > 0) {
        // The painter ends with this block, before the image it paints on is handed over.
        QPainter painter(&stretched);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, width, height), bitmap);
    }
    bitmap = stretched;
}
