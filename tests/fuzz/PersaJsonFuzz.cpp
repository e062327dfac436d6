// The JSON reader on arbitrary bytes: it either refuses the text with the
// system's stream error or gives a tree that, written and read again, is the
// same tree, and that written twice gives the same bytes.
#include "PersaJSON.h"
#include "PersaStreamable.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TPersaJsonValue first;
    try {
        first = PersaParseJson(input);
    } catch (const EPersaStreamError&) {
        return 0;
    }
    for (bool pretty : {true, false}) {
        const QByteArray written = PersaJsonToUtf8(first, pretty);
        const TPersaJsonValue second = PersaParseJson(written);
        if (second != first)
            std::abort();
        if (PersaJsonToUtf8(second, pretty) != written)
            std::abort();
    }
    return 0;
}
