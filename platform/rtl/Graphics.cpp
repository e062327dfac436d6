/*
 * Holds images as the undecoded bytes of their file formats. TGraphic does the loading, saving,
 * copying and comparing; each format class supplies ImageExtent, which checks the structure of the
 * data, finds the pixel size and returns how many bytes the image takes, or 0 if it is not valid.
 * LoadFromStream relies on that length to leave the stream right behind the image, so other data
 * may follow it. TPicture owns a private copy of one graphic of any registered class and passes
 * its change notifications on. Pixels are never decoded here, so a valid extent says nothing about
 * the picture data itself.
 */
#include "Graphics.h"

#include "Reflection.h"
#include "Streams.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

// Byte reads and little- and big-endian reads; the caller has checked the
// bounds.
quint8 byteAt(const QByteArray& d, int64_t at)
{
    return quint8(d.constData()[at]);
}

// The bytes are widened to quint32 before shifting, so in le32 a top byte of 0x80 or more does not
// shift into a sign bit.
quint32 le16(const QByteArray& d, int64_t at)
{
    return quint32(byteAt(d, at)) | quint32(byteAt(d, at + 1)) << 8;
}

quint32 le32(const QByteArray& d, int64_t at)
{
    return le16(d, at) | le16(d, at + 2) << 16;
}

quint32 be16(const QByteArray& d, int64_t at)
{
    return quint32(byteAt(d, at)) << 8 | quint32(byteAt(d, at + 1));
}

quint32 be32(const QByteArray& d, int64_t at)
{
    return be16(d, at) << 16 | be16(d, at + 2);
}

// Data too short for the pattern gives false, so callers can test a signature without checking the
// size first.
bool startsWith(const QByteArray& d, int64_t at, std::initializer_list<int> bytes)
{
    if (at + int64_t(bytes.size()) > d.size())
        return false;
    for (int b : bytes)
        if (byteAt(d, at++) != quint8(b))
            return false;
    return true;
}

// The common reflected CRC-32, as PNG uses it: start with all bits set, invert at the end. The
// table is built on the first call. The four bytes "IEND" give 0xAE426082, the checksum that
// closes a normal PNG file.
quint32 crc32(const char* data, int64_t count)
{
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 c = 0xFFFFFFFFu;
    for (int64_t i = 0; i < count; ++i)
        c = table[(c ^ quint8(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Skips a chain of GIF data sub-blocks starting at `at`; -1 when the data
// ends first.
int64_t skipSubBlocks(const QByteArray& d, int64_t at)
{
    // Each block is a length byte and that many data bytes; length 0 ends the chain. For 02 AA BB
    // 00 at position 0 the result is 4, the position after the terminator. A length reaching past
    // the end stops the loop and gives -1.
    while (at < d.size()) {
        const int length = byteAt(d, at);
        ++at;
        if (length == 0)
            return at;
        at += length;
    }
    return -1;
}

} // namespace

// ---- TGraphic ----------------------------------------------------------------------------------

const TClassInfo& TGraphic::ClassInfo()
{
    // One static object per class: Assign and Equals compare the addresses of these objects to
    // tell classes apart. No Factory() is registered here, unlike for the format classes below.
    static const TClassInfo info(TClassInfoBuilder<TGraphic>("TGraphic").Parent<TPersistent>());
    return info;
}

TGraphic::~TGraphic() = default;

void TGraphic::LoadFromStream(TStream* stream)
{
    if (!stream)
        return;
    // The image starts at the current position, not at the start of the stream, and all the rest
    // is read because its length is not known yet.
    const int64_t start = stream->Position();
    const QByteArray rest = stream->ReadBytes(stream->Size() - start);
    // Local variables, because ImageExtent may write a size and still return 0, as the JPEG check
    // can. The graphic keeps its old image and size when loading fails.
    int width = 0;
    int height = 0;
    const int64_t extent = ImageExtent(rest, width, height);
    if (extent <= 0 || extent > rest.size()) {
        // Puts the stream back where it was, so the caller can try another format on the same
        // bytes.
        stream->SetPosition(start);
        throw EInvalidGraphic(InvalidMessage());
    }
    // ReadBytes took everything to the end, so the position is set back to just behind the image.
    // With 100 image bytes in a rest of 120, the last 20 stay unread.
    stream->SetPosition(start + extent);
    FData = extent == rest.size() ? rest : rest.left(extent);
    FWidth = width;
    FHeight = height;
    Changed();
}

// Writes the bytes as they were loaded, without re-encoding. An empty graphic writes nothing, and
// LoadFromStream would reject that as invalid.
void TGraphic::SaveToStream(TStream* stream) const
{
    if (stream && !FData.isEmpty())
        stream->WriteBuffer(FData);
}

void TGraphic::Clear()
{
    // Clearing an empty graphic is no change, so OnChange does not fire.
    if (FData.isEmpty())
        return;
    FData.clear();
    FWidth = 0;
    FHeight = 0;
    Changed();
}

void TGraphic::Assign(const TPersistent* source)
{
    if (!source) {
        Clear();
        return;
    }
    if (source == this)
        return;
    // The class must match exactly, since the bytes of one format mean nothing to another; this
    // also makes the static_cast below valid. Other sources are left to the base class.
    if (&source->ClassType() != &ClassType()) {
        TPersistent::Assign(source);
        return;
    }
    // Only the image is copied; OnChange stays with its own object. QByteArray shares its data
    // until one side is modified, so this is cheap even for large images.
    const auto* other = static_cast<const TGraphic*>(source);
    FData = other->FData;
    FWidth = other->FWidth;
    FHeight = other->FHeight;
    Changed();
}

// Compares encoded bytes, not pixels: the same picture saved with different compression is
// unequal. Two empty graphics of one class are equal.
bool TGraphic::Equals(const TGraphic* other) const
{
    return other && &other->ClassType() == &ClassType() && other->FData == FData;
}

void TGraphic::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TBitmap -----------------------------------------------------------------------------------

const TClassInfo& TBitmap::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TBitmap>("TBitmap").Parent<TGraphic>().Factory());
    return info;
}

TBitmap::~TBitmap() = default;

int64_t TBitmap::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    // File header (14 bytes), then an information header of the size it
    // gives: 12 bytes with 16-bit sizes, 40 or more with 32-bit ones.
    if (d.size() < 26 || !startsWith(d, 0, {'B', 'M'}))
        return 0;
    // Held as 64-bit values, so that the sums below cannot overflow, whatever the fields contain.
    const int64_t fileSize = le32(d, 2);
    const int64_t pixelsAt = le32(d, 10);
    const int64_t infoSize = le32(d, 14);
    int64_t w = 0;
    int64_t h = 0;
    if (infoSize == 12) {
        w = le16(d, 18);
        h = le16(d, 20);
    } else if (infoSize >= 40 && 14 + infoSize <= d.size()) {
        w = qint32(le32(d, 18));
        h = qint32(le32(d, 22));
        // A negative height marks rows stored from the top down. The negation is done in 64 bits:
        // -2147483648 becomes 2147483648, which the range check below rejects instead of
        // overflowing.
        if (h < 0)
            h = -h;
    } else {
        return 0;
    }
    if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
        return 0;
    // Some writers leave the file size 0: the image then runs to the end.
    const int64_t extent = fileSize == 0 ? d.size() : fileSize;
    // Both headers must fit into the image, and the pixel data must start after them and no later
    // than its end. With a 40-byte information header the lowest accepted pixel offset is 54.
    if (extent < 14 + infoSize || extent > d.size() || pixelsAt < 14 + infoSize || pixelsAt > extent)
        return 0;
    width = int(w);
    height = int(h);
    return extent;
}

QString TBitmap::InvalidMessage() const
{
    return QStringLiteral("Bitmap image is not valid");
}

// ---- TPngImage ---------------------------------------------------------------------------------

const TClassInfo& TPngImage::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPngImage>("TPngImage").Parent<TGraphic>().Factory());
    return info;
}

TPngImage::~TPngImage() = default;

int64_t TPngImage::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    // The signature, then chunks (length, type, data, CRC of type and data)
    // up to and including IEND; the first chunk is IHDR.
    if (!startsWith(d, 0, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return 0;
    // Skips the 8-byte signature. An IHDR chunk takes 12 + 13 = 25 bytes and moves this to 33; an
    // empty IEND there would end the image at 45.
    int64_t at = 8;
    bool first = true;
    // 12 bytes is the smallest chunk: length, type and checksum with no data. Data that runs out
    // before IEND is rejected, while the JPEG and GIF checks accept a cut file.
    while (at + 12 <= d.size()) {
        const int64_t length = be32(d, at);
        // This bounds check has to precede the checksum, which reads length + 4 bytes from the
        // type on and then the stored value behind them.
        if (length > 0x7FFFFFFF || at + 12 + length > d.size())
            return 0;
        const QByteArray type = d.mid(at + 4, 4);
        if (crc32(d.constData() + at + 4, length + 4) != be32(d, at + 8 + length))
            return 0;
        if (first) {
            if (type != "IHDR" || length != 13)
                return 0;
            const quint32 w = be32(d, at + 8);
            const quint32 h = be32(d, at + 12);
            if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
                return 0;
            width = int(w);
            height = int(h);
            first = false;
        }
        at += 12 + length;
        if (type == "IEND")
            return at;
    }
    return 0;
}

QString TPngImage::InvalidMessage() const
{
    return QStringLiteral("PNG image is not valid");
}

// ---- TJPEGImage --------------------------------------------------------------------------------

const TClassInfo& TJPEGImage::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TJPEGImage>("TJPEGImage").Parent<TGraphic>().Factory());
    return info;
}

TJPEGImage::~TJPEGImage() = default;

int64_t TJPEGImage::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    // Start-of-image, then marker segments; the size comes from the
    // start-of-frame segment; the image ends at the end-of-image marker.
    // Entropy-coded data after a start-of-scan holds 0xFF only before 0x00
    // or a restart marker. A file cut short after its frame header still
    // counts as an image up to the end of the data.
    if (!startsWith(d, 0, {0xFF, 0xD8}))
        return 0;
    int64_t at = 2;
    bool frame = false;
    const int64_t size = d.size();
    while (at < size) {
        if (byteAt(d, at) != 0xFF)
            return 0;
        // A marker may be preceded by any number of 0xFF fill bytes.
        while (at < size && byteAt(d, at) == 0xFF)
            ++at;
        if (at >= size)
            break;
        const int marker = byteAt(d, at);
        ++at;
        if (marker == 0xD9)
            return frame ? at : 0;
        // These markers stand alone, without a length field, so the next marker follows at once.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        // A second start-of-image is an error; a missing length field means the file was cut,
        // which is accepted once the frame has given a size.
        if (marker == 0xD8 || at + 2 > size)
            return marker == 0xD8 ? 0 : (frame ? size : 0);
        // The length counts its own two bytes, so values below 2 are impossible and would leave
        // the position inside the length field.
        const int64_t length = be16(d, at);
        if (length < 2)
            return 0;
        // 0xC4, 0xC8 and 0xCC lie in the start-of-frame range but are other segments: Huffman
        // tables, a reserved code and arithmetic coding conditions.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (length < 7 || at + 7 > size)
                return 0;
            // From the length field on: two bytes length, one byte precision, two bytes height,
            // two bytes width. That makes the 7 bytes checked above, with the height before the
            // width.
            height = int(be16(d, at + 3));
            width = int(be16(d, at + 5));
            if (width == 0 || height == 0)
                return 0;
            frame = true;
        }
        at += length;
        if (marker == 0xDA) {
            if (!frame)
                return 0;
            // Scans for the next real marker and stops on its 0xFF, where the outer loop expects
            // it. Progressive files have several scans, so this may be a table or another scan
            // rather than the end.
            while (at + 1 < size) {
                if (byteAt(d, at) == 0xFF) {
                    const int next = byteAt(d, at + 1);
                    if (next != 0x00 && next != 0xFF && !(next >= 0xD0 && next <= 0xD7))
                        break;
                }
                ++at;
            }
            if (at + 1 >= size)
                return size;
        }
    }
    return frame ? size : 0;
}

QString TJPEGImage::InvalidMessage() const
{
    return QStringLiteral("JPEG image is not valid");
}

// ---- TGIFImage ---------------------------------------------------------------------------------

const TClassInfo& TGIFImage::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TGIFImage>("TGIFImage").Parent<TGraphic>().Factory());
    return info;
}

TGIFImage::~TGIFImage() = default;

int64_t TGIFImage::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    // Header and logical screen (13 bytes), the global colour table, then
    // image descriptors and extensions up to the trailer byte. A file cut
    // short counts as an image up to the end of the data.
    if (d.size() < 13 || !(d.startsWith("GIF87a") || d.startsWith("GIF89a")))
        return 0;
    width = int(le16(d, 6));
    height = int(le16(d, 8));
    if (width == 0 || height == 0)
        return 0;
    const int flags = byteAt(d, 10);
    // The low three bits give the table size as 2 << n colours of 3 bytes: 7 means 256 colours or
    // 768 bytes, so the blocks start at 781.
    int64_t at = 13 + ((flags & 0x80) ? 3 * (2 << (flags & 7)) : 0);
    while (at < d.size()) {
        const int block = byteAt(d, at);
        if (block == 0x3B)
            return at + 1;
        if (block == 0x21) {
            // The introducer and the label take 2 bytes; the rest of an extension is sub-blocks
            // whatever its kind, so unknown extensions are skipped as well.
            at = at + 2 > d.size() ? -1 : skipSubBlocks(d, at + 2);
        } else if (block == 0x2C) {
            if (at + 10 > d.size())
                return d.size();
            // The last byte of the 10-byte descriptor tells whether a local colour table follows,
            // coded like the global one.
            const int local = byteAt(d, at + 9);
            at += 10 + ((local & 0x80) ? 3 * (2 << (local & 7)) : 0);
            // The minimum code size, then the image data.
            at = at + 1 > d.size() ? -1 : skipSubBlocks(d, at + 1);
        } else {
            return 0;
        }
        if (at < 0)
            return d.size();
    }
    return d.size();
}

QString TGIFImage::InvalidMessage() const
{
    return QStringLiteral("GIF image is not valid");
}

// ---- TMetafile ---------------------------------------------------------------------------------

const TClassInfo& TMetafile::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TMetafile>("TMetafile").Parent<TGraphic>().Factory());
    return info;
}

TMetafile::~TMetafile() = default;

int64_t TMetafile::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    if (startsWith(d, 0, {0x01, 0x00, 0x00, 0x00})) {
        // Enhanced metafile: the header record gives the bounds (inclusive,
        // device units), the " EMF" signature and the file size.
        if (d.size() < 88 || le32(d, 40) != 0x464D4520u)
            return 0;
        const int64_t headerSize = le32(d, 4);
        const int64_t fileSize = le32(d, 48);
        if (headerSize < 88 || fileSize < headerSize || fileSize > d.size())
            return 0;
        // The bounds are inclusive, hence the + 1: left 0 and right 99 give a width of 100. The
        // subtraction is done in 64 bits because the difference of two 32-bit values may not fit
        // in 32.
        const int64_t w = int64_t(qint32(le32(d, 16))) - qint32(le32(d, 8)) + 1;
        const int64_t h = int64_t(qint32(le32(d, 20))) - qint32(le32(d, 12)) + 1;
        if (w <= 0 || h <= 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF)
            return 0;
        width = int(w);
        height = int(h);
        return fileSize;
    }
    if (startsWith(d, 0, {0xD7, 0xCD, 0xC6, 0x9A})) {
        // Placeable metafile: a 22-byte header with the bounds, the units per
        // inch and a checksum of its first ten words, then the metafile whose
        // header counts its size in 16-bit words. Sizes are given at 96 pixels
        // per inch.
        if (d.size() < 22 + 18)
            return 0;
        quint32 sum = 0;
        // XORs the ten 16-bit words at bytes 0 to 19; the stored checksum follows at byte 20.
        for (int i = 0; i < 10; ++i)
            sum ^= le16(d, 2 * i);
        const int inch = int(le16(d, 14));
        if (sum != le16(d, 20) || inch == 0)
            return 0;
        // Signed 16-bit bounds, without the + 1 of the enhanced format.
        const int64_t w = int64_t(qint16(le16(d, 10))) - qint16(le16(d, 6));
        const int64_t h = int64_t(qint16(le16(d, 12))) - qint16(le16(d, 8));
        const quint32 type = le16(d, 22);
        const int64_t extent = 22 + int64_t(le32(d, 28)) * 2;
        if ((type != 1 && type != 2) || le16(d, 24) != 9 || extent < 22 + 18 || extent > d.size() || w <= 0
            || h <= 0)
            return 0;
        // 1440 units at 1440 units per inch give 96 pixels. The division truncates, so 10 units
        // would give 0, and the line after next rejects an image that small.
        width = int(w * 96 / inch);
        height = int(h * 96 / inch);
        return width > 0 && height > 0 ? extent : 0;
    }
    return 0;
}

QString TMetafile::InvalidMessage() const
{
    return QStringLiteral("Metafile is not valid");
}

// ---- TIcon -------------------------------------------------------------------------------------

const TClassInfo& TIcon::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TIcon>("TIcon").Parent<TGraphic>().Factory());
    return info;
}

TIcon::~TIcon() = default;

int64_t TIcon::ImageExtent(const QByteArray& d, int& width, int& height) const
{
    // A directory of images (16 bytes each: width and height, 0 for 256,
    // then the size and offset of the image); the file ends with the image
    // that ends last. The first entry gives the size.
    if (d.size() < 6 + 16 || !startsWith(d, 0, {0x00, 0x00, 0x01, 0x00}))
        return 0;
    const int count = int(le16(d, 4));
    const int64_t directoryEnd = 6 + 16 * int64_t(count);
    if (count == 0 || directoryEnd > d.size())
        return 0;
    int64_t extent = directoryEnd;
    for (int i = 0; i < count; ++i) {
        const int64_t entry = 6 + 16 * int64_t(i);
        const int64_t bytes = le32(d, entry + 8);
        const int64_t offset = le32(d, entry + 12);
        // Each image must lie wholly behind the directory and inside the data; one bad entry
        // invalidates the icon.
        if (bytes == 0 || offset < directoryEnd || offset + bytes > d.size())
            return 0;
        // Images need not be stored in directory order, so the furthest end counts. Two entries
        // end the directory at 38; images at 38 with 1000 bytes and at 1038 with 500 give 1538.
        extent = std::max(extent, offset + bytes);
    }
    width = byteAt(d, 6) == 0 ? 256 : byteAt(d, 6);
    height = byteAt(d, 7) == 0 ? 256 : byteAt(d, 7);
    return extent;
}

QString TIcon::InvalidMessage() const
{
    return QStringLiteral("Icon image is not valid");
}

// ---- TPicture ----------------------------------------------------------------------------------

const TClassInfo& TPicture::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPicture>("TPicture").Parent<TPersistent>().Factory());
    return info;
}

TPicture::~TPicture() = default;

// Stores a copy, so the caller keeps ownership of `graphic`. The copy is finished before the old
// graphic is replaced, so an exception on the way leaves the picture as it was. Replacing destroys
// the old graphic, and pointers to it become invalid.
void TPicture::SetGraphic(const TGraphic* graphic)
{
    if (graphic && graphic == FGraphic.get())
        return;
    std::unique_ptr<TGraphic> copy;
    if (graphic) {
        // Creates an object of the source's own class through its class information, so a new
        // format needs no change here as long as it registers a Factory(). The InheritsFrom check
        // justifies the static_cast below.
        std::unique_ptr<TObject> made(graphic->ClassType().Create());
        if (!made || !made->InheritsFrom(TGraphic::ClassInfo()))
            AssignError(graphic);
        copy.reset(static_cast<TGraphic*>(made.release()));
        copy->Assign(graphic);
        // Set after Assign, so that filling the copy does not notify; the single Changed() at the
        // end does. Later changes to the owned graphic reach the picture through this handler.
        copy->OnChange = [this](TObject*) { Changed(); };
    }
    // An empty picture that is set to nothing has not changed.
    if (!copy && !FGraphic)
        return;
    FGraphic = std::move(copy);
    Changed();
}

// Accepts another picture, whose graphic is copied, or a graphic directly; null empties the
// picture. Other sources go to the base class.
void TPicture::Assign(const TPersistent* source)
{
    if (!source)
        SetGraphic(nullptr);
    else if (const auto* picture = dynamic_cast<const TPicture*>(source))
        SetGraphic(picture->Graphic());
    else if (const auto* graphic = dynamic_cast<const TGraphic*>(source))
        SetGraphic(graphic);
    else
        TPersistent::Assign(source);
}

void TPicture::Changed()
{
    if (OnChange)
        OnChange(this);
}
