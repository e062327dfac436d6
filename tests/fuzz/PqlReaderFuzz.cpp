// Reads arbitrary text as a PQL command: every failure must be an EPersaError,
// and whatever reads must write back as a text that reads to the same text.
#include "PersaCommand.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPersaPQLCommand command;
    try {
        command.SetText(text);
    } catch (const EPersaError&) {
        return 0;
    }
    QString written;
    try {
        written = command.Text();
    } catch (const EPersaPQLError&) {
        return 0;  // a subquery with USING, which only a statement writer can write
    }
    TPersaPQLCommand again;
    again.SetText(written);
    if (again.Text() != written)
        abort();
    return 0;
}
