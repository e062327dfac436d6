/*
 * Holds help pages and index entries in memory and writes them as Markdown files whose links a
 * plain reader can follow. CreateHelpPage and AddContextIndex fill the set, ReadHelpFile or the
 * HelpContent lines give the content file, and SaveToFile joins each text and passes it through
 * LinksNamingFiles on its way to disk. Inside the set, links carry bare page numbers; they turn
 * into file names only in the written text, so a second save starts from the same numbers.
 */
#include "PzHelpMarkdown.h"

#include "FileUtils.h"
#include "Format.h"
#include "PzCommonMessages.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "StringList.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Each line followed by CR LF.
QString LinesText(const TStrings& lines)
{
    QString text;
    for (int i = 0; i < lines.Count(); ++i)
        text += lines.Strings(i) + QStringLiteral("\r\n");
    return text;
}

// The links of a page as files of the help folder, so that any Markdown
// reader follows them: a link names its page's file ("60000.md"); one to a
// part of a table page (a field, an index, a relation: "60001") names the
// table page's file when that page is written; a link to 0, which names no
// page, is left as its text.
QString LinksNamingFiles(const QString& text, const QSet<qint64>& pages)
{
    // Group 1 is the link text, in which a backslash escape such as "\]" does not end the text;
    // group 2 is the page number. Links whose target is not all digits do not match and are copied
    // unchanged.
    static const QRegularExpression link(QStringLiteral("\\[((?:\\\\.|[^\\]\\\\])*)\\]\\((\\d+)\\)"));
    QString result;
    qsizetype last = 0;
    auto it = link.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const qint64 id = match.captured(2).toLongLong();
        QString replacement;
        // A number too large for 64 bits also converts to 0 and so ends as plain text.
        if (id == 0) {
            replacement = match.captured(1);
        } else {
            qint64 page = id;
            // Integer division finds the table page: 60001 / 10000 * 10000 = 60000. The written
            // page itself has priority, and when neither page is in the set the link keeps its own
            // number.
            if (!pages.contains(id) && id > 10000 && id % 10000 != 0 && pages.contains(id / 10000 * 10000))
                page = id / 10000 * 10000;
            replacement = u'[' + match.captured(1) + QStringLiteral("](") + QString::number(page) + QStringLiteral(".md)");
        }
        // Copies the text between the previous link and this one; `last` then skips the link just
        // replaced.
        result += text.mid(last, match.capturedStart() - last) + replacement;
        last = match.capturedEnd();
    }
    return result + text.mid(last);
}

} // namespace

const TClassInfo& TMDHelpIndex::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TMDHelpIndex>("TMDHelpIndex").Parent<TObject>());
    return info;
}

TMDHelpIndex::TMDHelpIndex(int level, const QString& description, const QString& context,
                           int linkId)
    : Level(level)
    , Description(description)
    , Context(context)
    , LinkID(linkId)
{
}

const TClassInfo& TMDHelpTopic::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TMDHelpTopic>("TMDHelpTopic").Parent<TObject>());
    return info;
}

TMDHelpTopic::TMDHelpTopic(int topicId)
    : TopicId(topicId)
    , FLines(std::make_unique<TStringList>())
{
}

// Defined here, where TStringList is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TMDHelpTopic::~TMDHelpTopic() = default;

const TClassInfo& TMDHelpStructure::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TMDHelpStructure>("TMDHelpStructure").Parent<TObject>());
    return info;
}

TMDHelpStructure::TMDHelpStructure()
    : FHelpContent(std::make_unique<TStringList>())
{
}

TMDHelpStructure::~TMDHelpStructure()
{
    // Pointers handed out by HelpContent, FindTopic or AddContextIndex end with the set.
    FHelpContent.reset();
    FTopics.clear();
    FIndexes.clear();
}

void TMDHelpStructure::ReadHelpFile(const QString& fileName)
{
    // The file is read before SetText runs, so a read failure leaves the former content in place.
    FHelpContent->SetText(ReadTextFile(fileName, true));
}

TMDHelpTopic* TMDHelpStructure::FindTopic(int topicId) const
{
    for (const auto& topic : FTopics)
        if (topic->TopicId == topicId)
            return topic.get();
    return nullptr;
}

void TMDHelpStructure::CreateHelpPage(int pageId, const TStrings& rows,
                                      const QString& contextString, const QString& title,
                                      const QString& keywords, const QString& browseSequence)
{
    // On replacement the old lines are cleared before `rows` is copied, so `rows` must not be the
    // page's own Lines().
    TMDHelpTopic* topic = FindTopic(pageId);
    if (!topic) {
        FTopics.push_back(std::make_unique<TMDHelpTopic>(pageId));
        topic = FTopics.back().get();
    } else {
        topic->Lines()->Clear();
    }
    topic->Context = contextString + QString::number(pageId);
    topic->Title = title;
    topic->Keywords = keywords;
    topic->BrowseSequence = browseSequence;
    topic->Status = QStringLiteral("Writing");
    topic->Lines()->AddStrings(rows);
}

void TMDHelpStructure::GetHelpPage(int topicId, TStrings& lines) const
{
    const TMDHelpTopic* topic = FindTopic(topicId);
    if (!topic)
        throw EStringListError(Format(PzCommonMessages::ERR_TOPIC(), {topicId}));
    lines.Assign(topic->Lines());
}

TMDHelpIndex* TMDHelpStructure::AddContextIndex(int level, const QString& description,
                                                const QString& contextString, int linkId)
{
    FIndexes.push_back(std::make_unique<TMDHelpIndex>(level, description, contextString, linkId));
    return FIndexes.back().get();
}

QString TMDHelpStructure::IndexText() const
{
    QString text = QStringLiteral("## ") + PzCommonMessages::STR_INDEX();
    for (const auto& entry : FIndexes) {
        // Two spaces per level below the first: level 1 gives none, level 3 gives four. Levels of
        // 0 or less are treated as level 1.
        const QString indent(2 * std::max(0, entry->Level - 1), u' ');
        text += QStringLiteral("\r\n") +
                Format(QStringLiteral("%s* [%s](%d)"), {indent, entry->Description, entry->LinkID});
    }
    return text;
}

void TMDHelpStructure::SaveToFile(const QString& fileName, const QString& indexFileName)
{
    // Both folders are set before the first write, so they change even when a write then fails.
    OutputPath = ExtractFilePath(fileName);
    ImagesPath = OutputPath + QStringLiteral("Images");
    std::stable_sort(FTopics.begin(), FTopics.end(),
                     [](const auto& a, const auto& b) { return a->TopicId < b->TopicId; });
    // All ids are gathered before any page is written, because a page may link to one that comes
    // later in the order.
    QSet<qint64> pages;
    for (const auto& topic : FTopics)
        pages.insert(topic->TopicId);
    for (const auto& topic : FTopics)
        WriteTextFile(LinksNamingFiles(LinesText(*topic->Lines()), pages),
                      OutputPath + Format(QStringLiteral("%d.md"), {topic->TopicId}), true);
    // The index goes to `indexFileName` exactly as given, not into OutputPath; its entries with
    // LinkID 0 come out as plain text here.
    WriteTextFile(LinksNamingFiles(IndexText(), pages), indexFileName, true);
    WriteTextFile(LinksNamingFiles(LinesText(*FHelpContent), pages), fileName, true);
}
