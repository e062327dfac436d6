// Text-file decoding, string-list text forms and edit masks on arbitrary
// input: they must never crash, and the written forms must read back.
#include "CodePage1252.h"
#include "MaskUtils.h"
#include "StringList.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TTextEncoding encoding;
    const QString text = DecodeText(bytes, &encoding);
    if (encoding == TTextEncoding::teCp1252 && EncodeCp1252(text) != bytes)
        std::abort();

    TStringList list;
    list.SetText(text);
    TStringList again;
    again.SetText(list.Text());
    if (!again.Equals(list))
        std::abort();

    // Every list reads back from its comma text and its strict delimited text;
    // a delimited text ends at a NUL character, so a list holding one cannot.
    if (text.contains(QChar(0)))
        return 0;
    TStringList comma;
    comma.SetCommaText(list.CommaText());
    if (!comma.Equals(list))
        std::abort();
    TStringList strict;
    strict.SetDelimiter(u';');
    strict.SetStrictDelimiter(true);
    for (int i = 0; i < list.Count(); ++i)
        strict.Add(list[i]);
    TStringList strictBack;
    strictBack.SetDelimiter(u';');
    strictBack.SetStrictDelimiter(true);
    strictBack.SetDelimitedText(strict.DelimitedText());
    if (list.Count() > 0 && !strictBack.Equals(strict))
        std::abort();

    // The first line is a mask, the second a value.
    if (list.Count() >= 2) {
        const TEditMask mask(list[0]);
        const QString formatted = mask.Format(list[1]);
        if (mask.IsMasked() && formatted.size() != mask.Length())
            std::abort();
        (void)mask.Unformat(formatted);
        (void)mask.FirstInvalidPosition(formatted);
    }
    return 0;
}
