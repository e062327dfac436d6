/*
 * Escapes text for XML and strips XML text in place, each strip returning whether it removed
 * anything. Header and document type are both cut through the first '>', so a header has to be
 * stripped before the document type.
 */
#include "QelXML.h"

namespace {
const QString xmlHeader = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
}

QString XMLEscape(const QString& AText)
{
    QString result;
    result.reserve(AText.size());
    // One pass over the source, so the '&' of an inserted entity is not escaped again.
    for (QChar c : AText) {
        switch (c.unicode()) {
        case '"': result += QLatin1String("&quot;"); break;
        case '&': result += QLatin1String("&amp;"); break;
        case '\'': result += QLatin1String("&apos;"); break;
        case '<': result += QLatin1String("&lt;"); break;
        case '>': result += QLatin1String("&gt;"); break;
        default: result += c;
        }
    }
    return result;
}

int XMLHeaderPos(const QString& AText)
{
    // The first 36 characters end with the quote after UTF-8, leaving the optional blank
    // uncompared; +1 turns -1 into 0.
    return int(AText.indexOf(xmlHeader.left(36)) + 1);
}

bool StripXMLHeader(QString& AText)
{
    const qsizetype close = AText.indexOf(u'>');
    if (XMLHeaderPos(AText) == 0 || close < 0)
        return false;
    AText.remove(0, close + 1);
    return true;
}

bool StripXMLDocType(QString& AText)
{
    const qsizetype close = AText.indexOf(u'>');
    if (!AText.contains(QLatin1String("<!DOCTYPE")) || close < 0)
        return false;
    AText.remove(0, close + 1);
    return true;
}

bool StripXMLNamespaces(QString& AText)
{
    bool removed = false;
    while (true) {
        const qsizetype start = AText.indexOf(QLatin1String("xmlns=\""));
        if (start < 0)
            return removed;
        // The 7 steps past the opening quote, so the search finds the closing one.
        const qsizetype close = AText.indexOf(u'"', start + 7);
        if (close < 0)
            return removed;
        AText.remove(start, close - start + 1);
        removed = true;
    }
}
