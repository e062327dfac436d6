// The object XML processor against Qt's XML reader on the same text: for a
// well-formed document that the processor accepts, both give the same
// elements in the same order and the same text in every element without
// children. The processor may refuse what the object text does not carry
// (comments, CDATA sections, declarations, processing instructions inside
// the document, mixed content, references it does not know), never read it
// differently. Line ends are compared as XML normalises them. The text read
// in place and read from a stream of its code units give the same events.
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "Reflection.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

bool registered = [] {
    RegisterPlatformRtlClasses();
    return true;
}();

QString normalisedLineEnds(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

bool isBlankText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 32)
            return false;
    return true;
}

// "<name" for a start tag, ">name" for an end tag, followed by "=text" for
// the end of an element without children.
std::optional<QStringList> processorEvents(TPersaXMLProcessor& processor)
{
    QStringList events;
    QStringList open;
    QString leafText;
    bool leaf = false;
    try {
        processor.SkipByteOrderMark();
        processor.SkipProcessingInstruction();
        for (;;) {
            if (!open.isEmpty() && !leaf && processor.Token() == TPersaXMLToken::xtData)
                return std::nullopt; // text between elements: the converter refuses it
            const QString name = processor.ReadTagName();
            if (name.startsWith(u'?') || name.startsWith(u'!'))
                return std::nullopt; // no element: the converter finds no class of that name
            if (name.startsWith(u'/')) {
                if (open.isEmpty() || open.last() != name.mid(1))
                    return std::nullopt;
                open.removeLast();
                QString event = u'>' + name.mid(1);
                if (leaf)
                    event += u'=' + normalisedLineEnds(leafText);
                events << event;
                leaf = false;
                if (open.isEmpty())
                    return events;
                continue;
            }
            if (leaf && !isBlankText(leafText))
                return std::nullopt; // text before a child element
            open << name;
            events << u'<' + name;
            leafText = processor.ReadData();
            leaf = true;
        }
    } catch (const Exception&) {
        return std::nullopt;
    }
}

// The same from Qt's reader; nothing when the document is not well-formed.
std::optional<QStringList> qtEvents(const QString& text)
{
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QStringList events;
    QString leafText;
    bool leaf = false;
    int depth = 0;
    bool done = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (done)
                return std::nullopt;
            events << u'<' + reader.qualifiedName().toString();
            leafText.clear();
            leaf = true;
            ++depth;
            break;
        case QXmlStreamReader::EndElement: {
            QString event = u'>' + reader.qualifiedName().toString();
            if (leaf)
                event += u'=' + normalisedLineEnds(leafText);
            events << event;
            leaf = false;
            if (--depth == 0)
                done = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (leaf)
                leafText += reader.text();
            break;
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        default:
            break;
        }
    }
    if (reader.hasError() || !done)
        return std::nullopt;
    return events;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString text;
    try {
        text = PersaXMLDecodeFileText(bytes);
    } catch (const Exception&) {
        return 0;
    }
    TPersaXMLProcessor inPlace{QStringView(text)};
    const std::optional<QStringList> ours = processorEvents(inPlace);
    TPersaStringStream stream(text);
    std::optional<QStringList> fromStream;
    {
        TPersaXMLProcessor processor(stream);
        fromStream = processorEvents(processor);
    }
    if (ours != fromStream)
        abort();
    if (!ours)
        return 0;
    const std::optional<QStringList> theirs = qtEvents(text);
    if (theirs && *ours != *theirs)
        abort();
    return 0;
}
