/*
 * Turns text into JSON string content, by replacing line breaks alone or by building a whole
 * quoted literal; both write CR LF, CR or LF as a single \n.
 */
#include "QelJSON.h"

QString JSONEscapeLineBreaks(const QString& AText)
{
    QString result = AText;
    // The pair goes first, or the replacements below would make two breaks of it.
    result.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    result.replace(u'\n', QLatin1String("\\n"));
    result.replace(u'\r', QLatin1String("\\n"));
    return result;
}

QString JSONQuotedString(const QString& AText)
{
    QString result;
    result.reserve(AText.size() + 2);
    result += u'"';
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        switch (c.unicode()) {
        case '\\': result += QLatin1String("\\\\"); break;
        case '"': result += QLatin1String("\\\""); break;
        case '\r':
            if (i + 1 < AText.size() && AText.at(i + 1) == u'\n')
                ++i;
            result += QLatin1String("\\n");
            break;
        case '\n': result += QLatin1String("\\n"); break;
        case '\t': result += QLatin1String("\\t"); break;
        case '\b': result += QLatin1String("\\b"); break;
        case '\f': result += QLatin1String("\\f"); break;
        default:
            if (c.unicode() < 32)
                result += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'));
            else
                result += c;
        }
    }
    result += u'"';
    return result;
}
