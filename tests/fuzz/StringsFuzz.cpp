// Trim and the case helpers on arbitrary UTF-16 text: they must never crash
// and must keep their invariants.
#include "Strings.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    const QString trimmed = Trim(text);
    if (Trim(trimmed) != trimmed || TrimLeft(TrimRight(text)) != trimmed)
        std::abort();
    const QString upper = UpperCase(text);
    if (upper.size() != text.size() || !SameText(upper, text) || CompareText(LowerCase(text), upper) != 0)
        std::abort();
    const int half = int(text.size() / 2);
    const QString tail = text.mid(half);
    if (!tail.isEmpty() && AnsiPosText(tail, text) == 0)
        std::abort();
    return 0;
}
