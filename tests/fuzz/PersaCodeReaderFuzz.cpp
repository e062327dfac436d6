// The Object Pascal reader on arbitrary UTF-16 text: the tokens read with
// comments left out are written again one by one, separated by blanks and
// line breaks, and the written text reads back to the same tokens. Every
// string literal's value, quoted again with doubled quotes, reads back to
// the same value.
#include "PersaCode.h"
#include "Streams.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

QStringList readTokens(TStream& stream)
{
    TPersaCodeReader reader(&stream);
    QStringList tokens;
    for (QString t = reader.ReadToken(); !t.isEmpty(); t = reader.ReadToken())
        tokens << t;
    if (!reader.Finished())
        abort();
    return tokens;
}

QString quoted(const QString& value)
{
    QString result = value;
    result.replace(u'\'', QStringLiteral("''"));
    return u'\'' + result + u'\'';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    TBytesStream input(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    const QStringList tokens = readTokens(input);

    TBytesStream output;
    {
        TPersaCodeWriter writer(&output);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            if (i > 0) {
                if (i % 3 == 0)
                    writer.WriteLn();
                else
                    writer.Write(QStringLiteral(" "));
            }
            writer.Write(tokens[i]);
        }
    }
    if (readTokens(output) != tokens)
        abort();

    for (const QString& token : tokens) {
        if (token[0] != u'\'' && token[0] != u'"')
            continue;
        TPersaCodeReader first(token);
        const QString value = first.ReadStringValue();
        TPersaCodeReader again(quoted(value));
        if (again.ReadStringValue() != value || !again.Finished())
            abort();
    }
    return 0;
}
