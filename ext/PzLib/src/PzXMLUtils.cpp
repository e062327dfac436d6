/*
 * Builds small pieces of XML text and lays out compact XML for reading. The functions work on
 * plain strings without a parser and share no state. FormatXMLText makes one pass over the
 * characters, with a depth counter and flags for the constructs whose content must not count as
 * tags. The logging functions have empty bodies.
 */
#include "PzXMLUtils.h"

#include <array>

namespace {

const std::array<const char*, 4> EncodingNames = {"UTF-8", "UTF-16", "UTF-16", "ISO-8859-1"};

} // namespace

QString XMLDeclaration(int encoding)
{
    // The number is the index into the table; one outside 0 to 3 gives UTF-8.
    const char* name = encoding >= 0 && encoding < int(EncodingNames.size()) ? EncodingNames[encoding] : "UTF-8";
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"") + QLatin1String(name) + QStringLiteral("\"?>");
}

QString XMLElement(const QString& tag, const QString& value)
{
    return QLatin1Char('<') + tag + QLatin1Char('>') + value + QStringLiteral("</") + tag + QLatin1Char('>');
}

QString FormatXMLText(const QString& s, int indentSize)
{
    if (s.isEmpty())
        return {};
    // Past the end this yields a null character, so the look-ahead below needs no bounds checks.
    auto at = [&](int i) { return i < s.size() ? s[i] : QChar(); };
    auto follows = [&](int p, const char* text) {
        for (int k = 0; text[k]; ++k)
            if (at(p + k) != QLatin1Char(text[k]))
                return false;
        return true;
    };
    const QString lineBreak = QStringLiteral("\r\n");
    QString result;
    result.reserve(s.size() * 2);
    int depth = 0;
    // True once the latest tag was an end or self-closing tag. It keeps "<a></a>" on one line,
    // while an end tag after a finished child gets its own line.
    bool closing = true;
    bool inComment = false, inInstruction = false, inDocType = false, inCData = false;

    // Every character but the last is looked at; the last is copied at the end.
    for (int p = 0; p + 1 < s.size(); ++p) {
        const QChar c = s[p];
        if (c == QLatin1Char('<')) {
            if (follows(p + 1, "!--"))
                inComment = true;
            if (follows(p + 1, "!D"))
                inDocType = true;
            if (follows(p + 1, "?"))
                inInstruction = true;
            if (at(p + 1) != QLatin1Char('/') && !inComment && !inInstruction && !inDocType && !inCData) {
                ++depth;
                closing = false;
            }
        }
        if (c == QLatin1Char('/') && at(p + 1) == QLatin1Char('>') && !inComment) {
            --depth;
            closing = true;
        }
        if (!inComment && follows(p, "?>"))
            inInstruction = false;
        // End marks are recognised at their first character, so the '>' that finishes them already
        // counts as outside and may be followed by a line break.
        if (follows(p, "-->"))
            inComment = false;
        if (follows(p, "]>"))
            inDocType = false;
        if (follows(p, "]]>"))
            inCData = false;
        if (c == QLatin1Char('<') && at(p + 1) == QLatin1Char('/') && !inComment) {
            --depth;
            closing = true;
        }
        if (c == QLatin1Char('>') && at(p + 1) == QLatin1Char('<')) {
            // A document type without an internal subset has no "]>", so its end is seen here.
            inDocType = false;
            // Set before the '<' of the section is reached, so that no break goes in front of it
            // and it is not counted as a tag.
            if (follows(p + 2, "![C"))
                inCData = true;
            result += c;
            if (at(p + 2) != QLatin1Char('/') && !inComment && !inCData)
                result += lineBreak + QString(std::max(0, depth * indentSize), QLatin1Char(' '));
            else if (closing && at(p + 2) == QLatin1Char('/') && !inComment)
                result += lineBreak + QString(std::max(0, (depth - 1) * indentSize), QLatin1Char(' '));
            continue;
        }
        result += c;
    }
    result += s[s.size() - 1];
    return result;
}

void LogSendValue(const QString&, const QString&) {}
void LogSendObject(const QString&, const TObject*) {}
void LogEnterMethod(const QString&) {}
void LogExitMethod(const QString&) {}
