#include "QelYAML.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"

#include "CodePage1252.h"
#include "DateUtils.h"
#include "FileUtils.h"
#include "Strings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace {

const QString tabError = QStringLiteral(
    "YAML syntax error. Tab character (#9) not allowed. Use spaces only for indentation. Line: %s");
const QString colonError = QStringLiteral("YAML syntax error. Missing \":\" in line: %s");
const QString quotingError = QStringLiteral("YAML syntax error. Bad quoting in line: %s");
const QString indentError = QStringLiteral("YAML syntax error. Indentation error in line: %s");
const QString depthError = QStringLiteral("YAML syntax error. Nesting deeper than %d levels in line: %s");

// The text between an opening double quote and the first single closing one,
// each doubled quote inside standing for one.
QString dequoted(QStringView s)
{
    if (s.isEmpty() || s.at(0) != u'"')
        return s.toString();
    QString result;
    result.reserve(s.size());
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s.at(i) == u'"') {
            if (i + 1 < s.size() && s.at(i + 1) == u'"') {
                result += u'"';
                ++i;
                continue;
            }
            break;
        }
        result += s.at(i);
    }
    return result;
}

// True when the double quote that closes a quoted text comes before its end.
bool closesEarly(QStringView s)
{
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s.at(i) != u'"')
            continue;
        if (i + 1 < s.size() && s.at(i + 1) == u'"') {
            ++i;
            continue;
        }
        return i + 1 < s.size();
    }
    return false;
}

QString quoted(const QString& s)
{
    QString result;
    result.reserve(s.size() + 2);
    result += u'"';
    for (QChar c : s) {
        if (c == u'"')
            result += u'"';
        result += c;
    }
    result += u'"';
    return result;
}

QStringView trimmedView(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s.at(b).unicode() <= 32)
        ++b;
    while (e > b && s.at(e - 1).unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

// Index of the double quote that closes a quoted name starting at `start`
// (an opening quote), when that quote is followed by a colon; -1 otherwise.
qsizetype closingNameQuote(QStringView line, qsizetype start)
{
    for (qsizetype i = start + 1; i < line.size(); ++i) {
        if (line.at(i) != u'"')
            continue;
        if (i + 1 < line.size() && line.at(i + 1) == u'"') {
            ++i;
            continue;
        }
        return i + 1 < line.size() && line.at(i + 1) == u':' ? i : -1;
    }
    return -1;
}

} // namespace

// ---------------------------------------------------------------------------
// TQelYAMLParser
// ---------------------------------------------------------------------------

TQelYAMLParser::TQelYAMLParser()
{
    Reset();
}

void TQelYAMLParser::Reset()
{
    FIndents.clear();
    FLastAnnotations.clear();
    FPrevIndent = 0;
    FMultiLineFirstLineIndent = -1;
    FLastValueQuoted = false;
    FLineNumber = 0;
    // A block left open by the previous file must not swallow the indented
    // first lines of the next one.
    FNextValueType = TQelYAMLValueType::vtSingleLine;
    FLastValueType = TQelYAMLValueType::vtSingleLine;
}

void TQelYAMLParser::SyntaxError(const QString& AFormat, const QString& ALine) const
{
    throw EQelError(Format(AFormat, {ALine}) + QStringLiteral(" (line %1)").arg(FLineNumber));
}

// FIndents only ever grows by a width above its last one, so it is sorted:
// positions are found by halving, whatever the number of widths.
int TQelYAMLParser::IndentLevel(int AIndent) const
{
    const auto it = std::lower_bound(FIndents.cbegin(), FIndents.cend(), AIndent);
    return it != FIndents.cend() && *it == AIndent ? int(it - FIndents.cbegin()) : -1;
}

void TQelYAMLParser::CheckIndentation(int AIndent, const QString& ALine)
{
    if (FIndents.isEmpty() || AIndent > FIndents.last())
        FIndents.append(AIndent);
    else if (AIndent != FIndents.last() && IndentLevel(AIndent) < 0)
        SyntaxError(indentError, ALine);
}

bool TQelYAMLParser::ParseLine(const QString& ALine, QString& AName, QString& AValue)
{
    ++FLineNumber;
    AName.clear();
    AValue.clear();
    FLastValueType = TQelYAMLValueType::vtSingleLine;
    FLastValueQuoted = false;

    const int indent = CountLeading(ALine, u' ');
    if (FNextValueType != TQelYAMLValueType::vtSingleLine) {
        if (FMultiLineFirstLineIndent < 0)
            FMultiLineFirstLineIndent = indent;
        if (indent > FPrevIndent) {
            AValue = ALine.mid(FMultiLineFirstLineIndent);
            FLastValueType = FNextValueType;
            return true;
        }
        FMultiLineFirstLineIndent = -1;
    }

    if (ALine.contains(u'\t'))
        SyntaxError(tabError, ALine);

    const QStringView line(ALine);
    const QStringView trimmed = trimmedView(line);
    if (trimmed.isEmpty() || trimmed.at(0) == u'#') {
        FLastAnnotations.append(trimmed.toString());
        return false;
    }

    const qsizetype firstColon = line.indexOf(u':');
    if (firstColon < 0)
        SyntaxError(colonError, ALine);

    QStringView nameText;
    qsizetype valueStart;
    if (trimmed.at(0) == u'"') {
        const qsizetype open = indent;
        qsizetype close = closingNameQuote(line, open);
        if (close < 0) {
            // No closing quote right before a colon: take the first quote and
            // colon pair that does not follow another quote.
            for (qsizetype i = line.indexOf(QLatin1String("\":")); i >= 0;
                 i = line.indexOf(QLatin1String("\":"), i + 1)) {
                if (i > open && line.at(i - 1) != u'"') {
                    close = i;
                    break;
                }
            }
        }
        if (close < 0)
            SyntaxError(quotingError, ALine);
        nameText = line.left(close + 1);
        valueStart = close + 2;
    } else {
        nameText = line.left(firstColon);
        valueStart = firstColon + 1;
    }

    CheckIndentation(indent, ALine);

    const QStringView name = trimmedView(nameText);
    AName = name.startsWith(u'"') ? dequoted(name) : name.toString();
    const QStringView value = trimmedView(line.mid(valueStart));

    if (value == QLatin1String("|")) {
        FNextValueType = TQelYAMLValueType::vtMultiLineWithNL;
    } else if (value == QLatin1String(">")) {
        FNextValueType = TQelYAMLValueType::vtMultiLineWithSpace;
    } else {
        FNextValueType = TQelYAMLValueType::vtSingleLine;
        // A value such as "a" or "b" is not one quoted text: dequoting it
        // would drop everything after the first closing quote.
        if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"') && !closesEarly(value)) {
            FLastValueQuoted = true;
            AValue = dequoted(value);
        } else {
            AValue = value.toString();
        }
    }

    FLastIndentIncrement = IndentLevel(indent) - IndentLevel(FPrevIndent);
    FPrevIndent = indent;
    return true;
}

// ---------------------------------------------------------------------------
// TQelYAMLReader
// ---------------------------------------------------------------------------

TQelYAMLReader::TQelYAMLReader() = default;
TQelYAMLReader::~TQelYAMLReader() = default;

TQelYAMLParser* TQelYAMLReader::Parser()
{
    if (!FParser)
        FParser = std::make_unique<TQelYAMLParser>();
    return FParser.get();
}

const TFormatSettings& TQelYAMLReader::YAMLFormatSettings()
{
    static const TFormatSettings settings = TFormatSettings::Invariant();
    return settings;
}

void TQelYAMLReader::LoadTreeFromText(TQelTree* ATree, QStringView AText)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLReader.LoadTreeFromStream: Assigned(ATree)"));
    ATree->ClearChildren();
    ATree->SetTrailingAnnotations({});
    TQelYAMLParser* parser = Parser();
    parser->Reset();
    auto* treeAsNode = dynamic_cast<TQelNode*>(ATree);
    QList<TQelNode*> stack;
    const TFormatSettings& fs = YAMLFormatSettings();

    // The text of the block being read is gathered here and given to its
    // node once, when the block ends: appending line by line to the node's
    // value would copy the whole text again for every line.
    TQelNode* blockNode = nullptr;
    QString blockText;
    QChar blockMark;
    const auto flushBlock = [&] {
        if (!blockNode)
            return;
        TQelNode* node = blockNode;
        blockNode = nullptr;
        node->SetAsString(blockText);
        node->SetValueAttributes(QString(blockMark));
        blockText.clear();
    };
    const auto startBlock = [&](TQelNode* node, QChar mark) {
        if (node == blockNode)
            return false;
        flushBlock();
        blockNode = node;
        blockMark = mark;
        return true;
    };

    QString name, value, line;
    qsizetype pos = 0;
    bool first = true;
    try {
        while (first || pos < AText.size()) {
            first = false;
            qsizetype end = pos;
            while (end < AText.size() && AText.at(end) != u'\r' && AText.at(end) != u'\n')
                ++end;
            line = AText.mid(pos, end - pos).toString();
            pos = end;
            if (pos < AText.size()) {
                if (AText.at(pos) == u'\r' && pos + 1 < AText.size() && AText.at(pos + 1) == u'\n')
                    pos += 2;
                else
                    ++pos;
            }

            if (!parser->ParseLine(line, name, value))
                continue;

            switch (parser->LastValueType()) {
            case TQelYAMLValueType::vtSingleLine: {
                flushBlock();
                const int n = parser->LastIndentIncrement();
                if (n <= 0)
                    for (int i = 0; i < 1 - n && !stack.isEmpty(); ++i)
                        stack.removeLast();
                // Every level is one open node here and one call of the writer,
                // the copy and the destructor later: deeper text is refused.
                if (stack.size() >= MaxYAMLDepth)
                    throw EQelError(Format(depthError, {MaxYAMLDepth, line})
                                    + QStringLiteral(" (line %1)").arg(parser->LineNumber()));
                if (stack.isEmpty() && treeAsNode) {
                    // The node's own line: the comments above it and its quoting
                    // are its own, as they are a child's, so a save writes them
                    // back where they were and a reload starts its block afresh.
                    treeAsNode->SetName(name);
                    TQelDataType::SetNodeDataTypeAndValueFromYaml(value, treeAsNode, fs, parser->LastValueQuoted());
                    treeAsNode->AssignAnnotations(parser->LastAnnotations());
                    treeAsNode->SetValueAttributes(parser->LastValueQuoted() ? QStringLiteral("\"") : QString());
                    parser->LastAnnotations().clear();
                    stack.append(treeAsNode);
                    break;
                }
                TQelTree* parent = stack.isEmpty() ? ATree : stack.last();
                TQelNode* node = parent->AddChild(name);
                TQelDataType::SetNodeDataTypeAndValueFromYaml(value, node, fs, parser->LastValueQuoted());
                node->AssignAnnotations(parser->LastAnnotations());
                node->SetValueAttributes(parser->LastValueQuoted() ? QStringLiteral("\"") : QString());
                parser->LastAnnotations().clear();
                stack.append(node);
                break;
            }
            case TQelYAMLValueType::vtMultiLineWithNL: {
                if (stack.isEmpty())
                    break;
                TQelNode* node = stack.last();
                if (startBlock(node, u'|')) {
                    // The first block line starts the text, also when it is empty.
                    const bool firstBlockLine = !node->ValueAttributes().contains(u'|');
                    blockText = firstBlockLine ? value : node->AsString() + QStringLiteral("\r\n") + value;
                } else {
                    blockText += QStringLiteral("\r\n");
                    blockText += value;
                }
                break;
            }
            case TQelYAMLValueType::vtMultiLineWithSpace: {
                if (stack.isEmpty())
                    break;
                TQelNode* node = stack.last();
                if (startBlock(node, u'>'))
                    blockText = node->ValueAttributes().contains(u'>') ? node->AsString() : QString();
                if (value.isEmpty()) {
                    blockText += QStringLiteral("\r\n");
                } else if (blockText.isEmpty()) {
                    blockText = value;
                } else {
                    blockText += u' ';
                    blockText += value;
                }
                break;
            }
            }
        }
    } catch (...) {
        // A half-read tree keeps what was read, the open block included.
        flushBlock();
        throw;
    }
    flushBlock();
    // Comments and blank lines after the last node belong to no node: the
    // tree keeps them for the writer.
    if (!AText.isEmpty())
        ATree->SetTrailingAnnotations(parser->LastAnnotations());
    parser->LastAnnotations().clear();
}

void TQelYAMLReader::LoadTreeFromStream(TQelTree* ATree, TStream* AStream)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLReader.LoadTreeFromStream: Assigned(ATree)"));
    QByteArray bytes;
    bytes.resize(qsizetype(qMax<int64_t>(0, AStream->Size() - AStream->Position())));
    bytes.resize(qsizetype(AStream->Read(bytes.data(), bytes.size())));
    // A byte-order mark selects UTF-8 or UTF-16; without one the text is
    // UTF-8, and bytes that are not (a file saved as ANSI by an editor) are
    // read as Windows-1252 instead of being replaced, so a save keeps every
    // character.
    LoadTreeFromText(ATree, DecodeText(bytes));
}

void TQelYAMLReader::LoadTreeFromFile(TQelTree* ATree, const QString& AFileName)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLReader.LoadTreeFromFile: Assigned(ATree)"));
    TFileStream file(AFileName, fmOpenRead | fmShareDenyWrite);
    const auto fileMessage = [&](const QString& message) {
        return Format(TranslateText(QStringLiteral("Error %s while loading file %s.")), {message, AFileName});
    };
    try {
        LoadTreeFromStream(ATree, &file);
    } catch (const EQelError& e) {
        // The file name joins the message; the class stays, so a caller that
        // tells the reader's own errors from the others still can.
        throw EQelError(fileMessage(e.Message()));
    } catch (const Exception& e) {
        throw Exception(fileMessage(e.Message()));
    } catch (const std::exception& e) {
        throw Exception(fileMessage(QString::fromUtf8(e.what())));
    }
}

void TQelYAMLReader::LoadTreeFromString(TQelTree* ATree, const QString& AString)
{
    LoadTreeFromText(ATree, AString);
}

TQelTree* TQelYAMLReader::LoadTree(const QString& AFileName)
{
    auto tree = std::make_unique<TQelTree>();
    TQelYAMLReader reader;
    reader.LoadTreeFromFile(tree.get(), AFileName);
    return tree.release();
}

void TQelYAMLReader::LoadTree(TQelTree* ATree, const QString& AFileName)
{
    Assert(!AFileName.isEmpty(), QStringLiteral("TQelYAMLReader.LoadTree: AFileName <> ''"));
    Assert(QFileInfo::exists(AFileName), QStringLiteral("TQelYAMLReader.LoadTree: FileExists(AFileName)"));
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLReader.LoadTree: Assigned(ATree)"));
    TQelYAMLReader reader;
    reader.LoadTreeFromFile(ATree, AFileName);
}

TQelTree* TQelYAMLReader::LoadTreeFromStringNew(const QString& AString)
{
    auto tree = std::make_unique<TQelTree>();
    TQelYAMLReader reader;
    reader.LoadTreeFromString(tree.get(), AString);
    return tree.release();
}

void TQelYAMLReader::ReadTree(TQelTree* ATree, const QString& AString)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLReader.ReadTree: Assigned(ATree)"));
    TQelYAMLReader reader;
    reader.LoadTreeFromString(ATree, AString);
}

// ---------------------------------------------------------------------------
// TQelYAMLWriter
// ---------------------------------------------------------------------------

namespace {

const int foldWidth = 45;

// How a plain or quoted value text types on reading: true when it stays the
// same string.
bool readsBackAsString(const QString& text, bool quotedForm)
{
    TQelNode probe;
    TQelDataType::SetNodeDataTypeAndValueFromYaml(text, &probe, TQelYAMLReader::YAMLFormatSettings(), quotedForm);
    return VarIsStr(probe.Value());
}

bool plainFormReadsBack(const QString& text)
{
    if (text.at(0).unicode() <= 32 || text.at(text.size() - 1).unicode() <= 32)
        return false;
    if (text == QLatin1String("|") || text == QLatin1String(">"))
        return false;
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"') && !closesEarly(text))
        return false;
    return readsBackAsString(text, false);
}

bool hasLineBreakOrTab(const QString& text)
{
    for (QChar c : text)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            return true;
    return false;
}

// Lines of a folded block: broken only at blanks outside quotes, the blank at
// each break left out, since the reader joins the lines with one blank.
QStringList foldLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    while (text.size() - start > foldWidth) {
        qsizetype lastBreak = -1, firstBreakAfter = -1;
        QChar quote;
        for (qsizetype i = start; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                continue;
            }
            if (c == u'"' || c == u'\'') {
                quote = c;
                continue;
            }
            // a break leaves no empty line on either side
            if (c == u' ' && i > start && i + 1 < text.size()) {
                if (i - start <= foldWidth)
                    lastBreak = i;
                else {
                    firstBreakAfter = i;
                    break;
                }
            }
        }
        const qsizetype at = lastBreak >= 0 ? lastBreak : firstBreakAfter;
        if (at < 0)
            break;
        lines.append(text.mid(start, at - start));
        start = at + 1;
    }
    lines.append(text.mid(start));
    return lines;
}

// A value other than a text as the reader types it back: a date-time in the
// form of its kind (a date, a time of day, or both), numbers and Booleans
// as the Variant writes them.
QString yamlValueText(const Variant& value)
{
    const TFormatSettings& fs = TQelYAMLReader::YAMLFormatSettings();
    if (QelValueKind(value) == TQelValueKind::DateTime) {
        const TDateTime d = value.ToDateTime();
        double whole = 0;
        if (std::modf(d, &whole) != 0 && whole == 0)
            return TimeToStr(d, fs);
    }
    return QelValueText(value, fs);
}

QString nameText(const QString& name)
{
    const bool needsQuotes = name.contains(u':') || name.startsWith(u'"') || name.startsWith(u'#')
                             || (!name.isEmpty() && (name.at(0).unicode() <= 32
                                                     || name.at(name.size() - 1).unicode() <= 32));
    return needsQuotes ? quoted(name) : name;
}

} // namespace

void TQelYAMLWriter::WriteNode(QString& out, TQelNode* node, int indent, int depth)
{
    // The reader refuses deeper files, so such a tree could not be read back.
    if (depth > MaxYAMLDepth)
        throw EQelError(Format(
            TranslateText(QStringLiteral("Node %s is nested deeper than %d levels: it cannot be written to YAML.")),
            {node->GetPath(), MaxYAMLDepth}));
    const QString pad(indent, u' ');
    for (int i = 0; i < node->AnnotationCount(); ++i) {
        const QString annotation = node->GetAnnotation(i);
        if (!annotation.isEmpty())
            out += pad + annotation;
        out += QLatin1String("\r\n");
    }
    const QString name = node->Name();
    // A line without a name cannot be read back: the whole file would fail.
    if (name.isEmpty())
        throw EQelError(Format(
            TranslateText(QStringLiteral("Node number %d below \"%s\" has no name: it cannot be written to YAML.")),
            {node->Index() + 1, node->Parent() ? node->Parent()->GetPath() : QString()}));
    for (QChar c : name)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            throw EQelError(Format(TranslateText(QStringLiteral("Node name %s cannot be written to YAML.")),
                                      {node->GetPath()}));
    out += pad + nameText(name) + u':';

    const QString spacing(FSpacingChars, u' ');
    const Variant value = node->Value();
    const bool isText = VarIsStr(value) || QelIsNullOrEmpty(value);
    // Byte arrays are written as their text and read back as strings, so
    // they follow the rules of strings.
    const bool stringRules = isText || QelValueKind(value) == TQelValueKind::Bytes;
    // Values other than texts are written with the settings the reader types
    // them with, so they read back as the same value on any machine.
    const QString text = isText ? node->AsString() : yamlValueText(value);
    const QString& attributes = node->ValueAttributes();

    if (text.isEmpty()) {
        out += QLatin1String("\r\n");
    } else {
        enum class Form { Plain, Quoted, Literal, Folded } form = Form::Plain;
        // The reader takes the indentation of a block's first line for every
        // line, so a block whose first line starts with a blank, or one
        // followed by children, does not read back.
        const bool canBlock = text.at(0) != u' ' && node->ChildCount() == 0;
        const bool needsBlock = hasLineBreakOrTab(text);
        if (needsBlock || (canBlock && attributes.contains(u'|')))
            form = Form::Literal;
        else if (canBlock && attributes.contains(u'>'))
            form = Form::Folded;
        else if (!stringRules)
            form = attributes.contains(u'"') ? Form::Quoted : Form::Plain;
        else if (attributes.contains(u'"') || attributes.contains(u'|') || attributes.contains(u'>')
                 || !plainFormReadsBack(text))
            // Quoted texts that look like dates still read as dates.
            form = readsBackAsString(text, true) || !canBlock ? Form::Quoted : Form::Literal;

        if (needsBlock && !canBlock) {
            if (node->ChildCount() > 0)
                throw EQelError(Format(
                    TranslateText(QStringLiteral("Node %s has children and a multi-line value: it cannot be written to YAML.")),
                    {node->GetPath()}));
            throw EQelError(Format(
                TranslateText(QStringLiteral("Node %s has a value with line breaks or tabs that starts with a blank: it cannot be written to YAML.")),
                {node->GetPath()}));
        }

        switch (form) {
        case Form::Plain: out += spacing + text + QLatin1String("\r\n"); break;
        case Form::Quoted: out += spacing + quoted(text) + QLatin1String("\r\n"); break;
        case Form::Literal:
        case Form::Folded: {
            QStringList lines;
            if (form == Form::Literal) {
                QString normalised = text;
                normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
                normalised.replace(u'\r', u'\n');
                lines = normalised.split(u'\n');
                out += spacing + QLatin1String("|\r\n");
            } else {
                lines = foldLines(text);
                out += spacing + QLatin1String(">\r\n");
            }
            const QString blockPad(indent + FIndentChars, u' ');
            for (const QString& line : lines)
                out += blockPad + line + QLatin1String("\r\n");
            break;
        }
        }
    }
    for (TQelNode* child : node->NodeList())
        WriteNode(out, child, indent + FIndentChars, depth + 1);
}

QString TQelYAMLWriter::TreeText(TQelTree* ATree)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLWriter.SaveTreeToStream: Assigned(ATree)"));
    ATree->BeforeSave();
    QString out;
    if (auto* node = dynamic_cast<TQelNode*>(ATree))
        WriteNode(out, node, 0, 1);
    else
        for (TQelNode* child : ATree->NodeList())
            WriteNode(out, child, 0, 1);
    for (const QString& annotation : ATree->TrailingAnnotations())
        out += annotation + QLatin1String("\r\n");
    return out;
}

void TQelYAMLWriter::SaveTreeToStream(TQelTree* ATree, TStream* AStream)
{
    const QByteArray bytes = TreeText(ATree).toUtf8();
    if (AStream->Position() == 0)
        AStream->WriteBuffer("\xEF\xBB\xBF", 3);
    AStream->WriteBuffer(bytes.constData(), bytes.size());
}

void TQelYAMLWriter::SaveTreeToFile(TQelTree* ATree, const QString& AFileName)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLWriter.SaveTreeToFile: Assigned(ATree)"));
    const QString folder = QFileInfo(AFileName).absolutePath();
    if (!QDir().mkpath(folder))
        throw EInOutError(QStringLiteral("Unable to create directory \"%1\"").arg(folder));
    // The text is built first, so a tree that cannot be written leaves the
    // file untouched; the old file is replaced only when all is written.
    SaveBytesToFile(AFileName, QByteArray("\xEF\xBB\xBF") + TreeText(ATree).toUtf8());
}

void TQelYAMLWriter::SaveTree(TQelTree* ATree, const QString& AFileName)
{
    Assert(ATree != nullptr, QStringLiteral("TQelYAMLWriter.SaveTree: Assigned(ATree)"));
    Assert(!AFileName.isEmpty(), QStringLiteral("TQelYAMLWriter.SaveTree: AFileName <> ''"));
    TQelYAMLWriter writer;
    writer.SaveTreeToFile(ATree, AFileName);
}

QString TQelYAMLWriter::TreeAsString(TQelTree* ATree)
{
    TQelYAMLWriter writer;
    return writer.TreeText(ATree);
}
