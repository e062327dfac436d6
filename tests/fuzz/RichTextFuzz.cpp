// Rich text of arbitrary bytes. Whatever reads is written back; the written
// text reads to the same document and writes the same bytes again, and the
// plain-text fallback keeps every line of text that is not rich text.
#include "Exceptions.h"
#include "RichText.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TRichTextDocument document;
    try {
        document = ReadRichOrPlainText(bytes);
    } catch (const ERichTextError&) {
        if (!IsRichText(bytes))
            std::abort();
        return 0;
    }
    const QByteArray written = WriteRichText(document);
    for (char c : written)
        if (uint8_t(c) >= 0x80)
            std::abort();
    TRichTextDocument again;
    try {
        again = ReadRichText(written);
    } catch (const ERichTextError&) {
        std::abort();
    }
    if (!(again == document))
        std::abort();
    if (WriteRichText(again) != written)
        std::abort();
    return 0;
}
