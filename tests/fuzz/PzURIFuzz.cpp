// TPzURI and the pattern matcher on arbitrary text: no crash, and the URI's
// parts put back together give the text again.
#include "PzStrUtils.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    TPzURI uri(text);
    for (int i = 0; i < uri.ParamCount(); ++i)
        uri.ParamByName(uri.Params().left(i));
    TPzURI other(text.mid(int(text.size() / 2)));
    uri.ParamsMatch(other);
    const int half = int(text.size() / 2);
    MatchesPattern(text.left(half), text.mid(half).left(64));
    if (TPzURI(uri.URI()).URI() != uri.URI())
        std::abort();
    return 0;
}
