// Fuzz target for the picture format detection: any bytes give a format and
// leave the stream at 0 (or at 8 for a bitmap behind its 8-byte header);
// the same bytes behind that header are always found as a bitmap at 8; a
// picture that loads keeps exactly the bytes it was read from; colour texts
// read back as the colour they were written from.

#include "PzGraphicUtils.h"

#include "Graphics.h"
#include "Streams.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

TGraphicFileFormat Detect(const QByteArray& bytes, int64_t& position)
{
    TMemoryStream stream;
    if (!bytes.isEmpty())
        stream.WriteBuffer(bytes.constData(), bytes.size());
    const TGraphicFileFormat format = GetGraphicFileFormat(&stream);
    position = stream.Position();
    return format;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    int64_t position = -1;
    const TGraphicFileFormat format = Detect(bytes, position);
    int64_t again = -1;
    check(Detect(bytes, again) == format && again == position);
    check(position == 0 || (position == 8 && format == TGraphicFileFormat::gffBmp));
    if (size < 10)
        check(format == TGraphicFileFormat::gffUnknown);

    if (size >= 2) {
        QByteArray headed("\x01\x00\x00\x01", 4);
        const auto length = uint32_t(size);
        for (int i = 0; i < 4; ++i)
            headed.append(char((length >> (8 * i)) & 0xFF));
        headed.append(bytes);
        int64_t headedPosition = -1;
        check(Detect(headed, headedPosition) == TGraphicFileFormat::gffBmp && headedPosition == 8);
    }

    try {
        TMemoryStream stream;
        if (size > 0)
            stream.WriteBuffer(data, int64_t(size));
        TPicture picture;
        const TGraphicFileFormat loaded = LoadPictureFromStream(&stream, &picture, false);
        check(loaded == format);
        if (const TGraphic* graphic = picture.Graphic()) {
            const QByteArray& kept = graphic->Data();
            check(bytes.mid(int(position), kept.size()) == kept);
            TMemoryStream written;
            graphic->SaveToStream(&written);
            check(written.Size() == kept.size());
        }
    } catch (const EInvalidGraphic&) {
    }

    if (size >= 3) {
        const TColor color = TColor(data[0] | data[1] << 8 | data[2] << 16);
        check(HexStringToColor(ColorToHexString(color)) == color);
    }
    if (size >= 6) {
        const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), 6);
        bool hex = true;
        for (QChar c : text)
            hex = hex && QStringLiteral("0123456789abcdefABCDEF").contains(c);
        if (hex)
            check(ColorToHexString(HexStringToColor(text)) == text.toUpper());
    }
    return 0;
}
