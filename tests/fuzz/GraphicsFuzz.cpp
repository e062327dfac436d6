// Fuzz target for the graphic classes: any bytes given to any graphic end in
// an image or an EInvalidGraphic, never in a crash; an image read is written
// back as exactly the bytes it was read from, and a refused read leaves the
// stream where it was.

#include "Graphics.h"
#include "Streams.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

TGraphic* makeGraphic(uint8_t selector)
{
    switch (selector % 6) {
    case 0:
        return new TBitmap;
    case 1:
        return new TPngImage;
    case 2:
        return new TJPEGImage;
    case 3:
        return new TGIFImage;
    case 4:
        return new TMetafile;
    default:
        return new TIcon;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    std::unique_ptr<TGraphic> graphic(makeGraphic(data[0]));
    TBytesStream stream(bytes);
    try {
        graphic->LoadFromStream(&stream);
    } catch (const EInvalidGraphic&) {
        check(stream.Position() == 0);
        check(graphic->Empty());
        return 0;
    }
    check(!graphic->Empty());
    check(graphic->Width() > 0 && graphic->Height() > 0);
    check(stream.Position() == graphic->Data().size());
    TMemoryStream out;
    graphic->SaveToStream(&out);
    check(out.Data() == bytes.left(stream.Position()));
    return 0;
}
