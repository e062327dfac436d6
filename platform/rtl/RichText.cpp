/*
 * Turns rich text bytes into a TRichTextDocument and back, and builds such a document from plain
 * text. Reading is one pass: a brace pushes or pops a TState, a backslash leads through
 * ReadControl to ReadSymbol or ApplyWord, and characters end in AddChar, where the current
 * destination decides what becomes of them. Runs collect in FRuns until FinishParagraph moves them
 * into the document. Fonts and colours are looked up while reading, so their tables have to
 * precede their use. WriteRichText relies on the same table, group and fallback rules, so both
 * sides have to change together.
 */
#include "RichText.h"

#include "CodePage1252.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cctype>
#include <cstdint>

QString TRichTextParagraph::Text() const
{
    QString text;
    for (const TRichTextRun& run : Runs)
        text += run.Text;
    return text;
}

QString TRichTextDocument::PlainText() const
{
    // A line break inside a paragraph stays U+2028 here; CR LF marks paragraph ends.
    QString text;
    for (const TRichTextParagraph& paragraph : Paragraphs)
        text += paragraph.Text() + QStringLiteral("\r\n");
    return text;
}

bool IsRichText(const QByteArray& bytes)
{
    // A case-sensitive test of the first five bytes, so a byte order mark or blank in front makes
    // the bytes plain text.
    return bytes.startsWith("{\\rtf");
}

namespace {

// Bounds the size of FStack: group 1000 still opens, the next one fails.
constexpr int MaxGroupDepth = 1000;
constexpr int MaxWordLength = 32;
// Leading zeros count too. Ten digits stay far inside int64_t, so the sum in ReadControl cannot
// overflow before it is clamped.
constexpr int MaxParameterDigits = 10;

// Where the characters of a group go. FontTable gathers names, ColorTable reacts to ";" alone, and
// Skip and Bullet drop characters; Bullet still watches for the word that marks a bulleted
// paragraph.
enum class TDestination { Text, Skip, FontTable, ColorTable, Bullet };

struct TParagraphFormat
{
    TRichTextAlignment Alignment = TRichTextAlignment::Left;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    bool Bullet = false;
};

// Everything a group inherits and gives back: "{" copies the state, "}" drops the copy, so
// formatting set inside a group ends with it.
struct TState
{
    TRichTextCharFormat Char;
    // Kept as a number beside Char because AddChar resolves the name; -1 falls back to
    // FDefaultFont.
    int FontIndex = -1;
    TParagraphFormat Paragraph;
    TDestination Destination = TDestination::Text;
    int UnicodeSkip = 1;
    // Set inside a bullet group: the paragraph outside it takes a bullet.
    bool BulletSeen = false;
};

// Groups whose content is never shown; "\*" groups not listed in the
// reader are skipped as well.
const QSet<QByteArray>& SkippedDestinations()
{
    // Names match by exact case. "pntext" and "listtext" are here because they hold a literal
    // bullet or number that would otherwise show up in the text. "fldrslt" is absent, so a field's
    // result is read as ordinary text while its "fldinst" is dropped.
    static const QSet<QByteArray> names{
        "stylesheet", "info",       "pict",        "object",     "objdata",    "header",       "headerl",
        "headerr",    "headerf",    "footer",      "footerl",    "footerr",    "footerf",      "footnote",
        "pntext",     "pntxtb",     "pntxta",      "listtext",   "listtable",  "listoverridetable",
        "fldinst",    "xe",         "tc",          "bkmkstart",  "bkmkend",    "themedata",    "colorschememapping",
        "datastore",  "latentstyles", "rsidtbl",   "generator",  "xmlnstbl",   "mmathPr",      "shp",
        "shpinst",    "shppict",    "nonshppict",  "result",     "template",   "author",       "title",
        "operator",   "comment",    "doccomm",     "subject",    "keywords",   "company",      "revtbl",
        "atnid",      "atnauthor",  "annotation",  "filetbl",    "userprops",  "nextfile",     "private"};
    return names;
}

class TRichTextReader
{
public:
    explicit TRichTextReader(const QByteArray& bytes) : FBytes(bytes) {}

    // For one call per reader, since the result is moved out. The prefix check ensures that the
    // first byte opens a group, and closing that group ends the reading, so bytes after it are
    // ignored.
    TRichTextDocument Read()
    {
        if (!IsRichText(FBytes))
            Fail(0, QStringLiteral("the text does not start with \"{\\rtf\""));
        FPos = 0;
        while (FPos < FBytes.size()) {
            const char c = FBytes.at(FPos);
            if (c == '{') {
                OpenGroup();
                ++FPos;
            } else if (c == '}') {
                ++FPos;
                if (CloseGroup())
                    return Finish();
            } else if (c == '\\') {
                ReadControl();
            } else {
                ++FPos;
                if (c == '\r' || c == '\n')
                    continue;
                if (FStack.isEmpty())
                    continue;
                if (c == '\t')
                    AddChar(QLatin1Char('\t'));
                else if (uint8_t(c) >= 0x20)
                    AddChar(DecodeByte(uint8_t(c)));
            }
        }
        Fail(FBytes.size(), QStringLiteral("%1 group(s) not closed at the end").arg(FStack.size()));
    }

private:
    [[noreturn]] void Fail(qsizetype pos, const QString& what) const
    {
        // Positions are zero-based inside the reader and one-based in the message.
        throw ERichTextError(QStringLiteral("Rich text not readable at byte %1: %2").arg(pos + 1).arg(what));
    }

    static QChar DecodeByte(uint8_t byte)
    {
        // Built once, on first use, by decoding all 256 byte values together. Lookup by byte needs
        // exactly one character per byte, hence the size test before indexing.
        static const QString table = [] {
            QByteArray all(256, 0);
            for (int i = 0; i < 256; ++i)
                all[i] = char(i);
            return DecodeCp1252(all);
        }();
        return table.size() == 256 ? table.at(byte) : QChar(QChar::ReplacementCharacter);
    }

    TState& Top() { return FStack.last(); }

    void OpenGroup()
    {
        FSkipLeft = 0;
        if (FStack.size() >= MaxGroupDepth)
            Fail(FPos, QStringLiteral("groups nested deeper than %1").arg(MaxGroupDepth));
        if (FStack.isEmpty()) {
            FStack.append(TState());
        } else {
            TState inner = Top();
            // The flag travels outwards only, from a closing group to the one around it, so it is
            // not inherited.
            inner.BulletSeen = false;
            FStack.append(inner);
        }
        FGroupStart = true;
    }

    // True when the outermost group closed.
    bool CloseGroup()
    {
        FSkipLeft = 0;
        FIgnorable = false;
        FGroupStart = false;
        // The last state stays on the stack because FinishParagraph takes the paragraph format
        // from Top().
        if (FStack.size() == 1) {
            FinishParagraph(false);
            return true;
        }
        const TState closed = FStack.takeLast();
        // Leaving the whole font table drops a name that had no closing ";". Closing a single
        // font's group inside the table does not, so a ";" after that group still completes the
        // name.
        if (closed.Destination == TDestination::FontTable && Top().Destination != TDestination::FontTable)
            FFontName.clear();
        // Nested bullet groups hand the flag on until a group outside them is reached. The bullet
        // is set in that group's state, so it holds for a paragraph mark read before that group
        // closes.
        if (closed.BulletSeen) {
            if (Top().Destination == TDestination::Bullet)
                Top().BulletSeen = true;
            else
                Top().Paragraph.Bullet = true;
        }
        return false;
    }

    // Reads a backslash and what belongs to it, starting with FPos on the backslash. Errors are
    // reported at that backslash, not at the byte where reading stopped.
    void ReadControl()
    {
        const qsizetype start = FPos;
        ++FPos;
        if (FPos >= FBytes.size())
            Fail(start, QStringLiteral("a backslash at the end"));
        const char c = FBytes.at(FPos);
        // The cast matters: a plain char may be negative from 0x80 up, which the character class
        // functions do not accept.
        if (!std::isalpha(uint8_t(c))) {
            ++FPos;
            ReadSymbol(start, c);
            return;
        }
        QByteArray word;
        while (FPos < FBytes.size() && std::isalpha(uint8_t(FBytes.at(FPos)))) {
            if (word.size() >= MaxWordLength)
                Fail(start, QStringLiteral("a control word longer than %1 letters").arg(MaxWordLength));
            word.append(FBytes.at(FPos++));
        }
        bool hasParameter = false;
        int64_t parameter = 0;
        bool negative = false;
        // A minus belongs to the word only when a digit follows; in "\b-x" it stays in place and
        // becomes text.
        if (FPos < FBytes.size() && FBytes.at(FPos) == '-' && FPos + 1 < FBytes.size() &&
            std::isdigit(uint8_t(FBytes.at(FPos + 1)))) {
            negative = true;
            ++FPos;
        }
        int digits = 0;
        while (FPos < FBytes.size() && std::isdigit(uint8_t(FBytes.at(FPos)))) {
            if (++digits > MaxParameterDigits)
                Fail(start, QStringLiteral("a number of more than %1 digits").arg(MaxParameterDigits));
            parameter = parameter * 10 + (FBytes.at(FPos++) - '0');
            hasParameter = true;
        }
        if (negative)
            parameter = -parameter;
        // Makes the later conversion to int exact: 9999999999 becomes 2147483647.
        parameter = std::clamp<int64_t>(parameter, INT32_MIN, INT32_MAX);
        // One space is the delimiter and disappears; a second one is text.
        if (FPos < FBytes.size() && FBytes.at(FPos) == ' ')
            ++FPos;
        // Raw bytes may contain braces and backslashes, so they are jumped over here, before any
        // destination is considered. Comparing with the remaining length keeps FPos within the
        // data.
        if (word == "bin" && hasParameter && parameter > 0) {
            if (parameter > FBytes.size() - FPos)
                Fail(start, QStringLiteral("binary data beyond the end"));
            FPos += parameter;
            FGroupStart = false;
            return;
        }
        ApplyWord(word, hasParameter, int(parameter));
    }

    // Handles a backslash followed by a non-letter; FPos is already behind that character. Symbols
    // without a case, such as "\-", produce nothing.
    void ReadSymbol(qsizetype start, char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            AddChar(QLatin1Char(c));
            break;
        case '\'': {
            if (FPos + 2 > FBytes.size())
                Fail(start, QStringLiteral("\\' without two hexadecimal digits"));
            bool ok = false;
            const int value = QByteArray(FBytes.constData() + FPos, 2).toInt(&ok, 16);
            // toInt alone also accepts a sign or blank, as in "+5", so both bytes are tested as
            // digits as well.
            if (!ok || !std::isxdigit(uint8_t(FBytes.at(FPos))) || !std::isxdigit(uint8_t(FBytes.at(FPos + 1))))
                Fail(start, QStringLiteral("\\' without two hexadecimal digits"));
            FPos += 2;
            AddChar(DecodeByte(uint8_t(value)), true);
            break;
        }
        case '~':
            AddChar(QChar(0x00A0));
            break;
        case '_':
            AddChar(QChar(0x2011));
            break;
        case '*':
            // Returns before FGroupStart is cleared, because the next word must still count as the
            // first of its group to be skipped as unknown.
            FIgnorable = true;
            return;
        case '\r':
        case '\n':
            // For an escaped CR LF the CR ends the paragraph and the LF is then passed over as a
            // raw line break, giving one paragraph.
            ApplyWord("par", false, 0);
            break;
        default:
            break;
        }
        FGroupStart = false;
    }

    void ApplyWord(const QByteArray& word, bool hasParameter, int parameter)
    {
        // Both flags describe just the next word, so they are taken and cleared before any early
        // return.
        const bool ignorable = FIgnorable;
        const bool groupStart = FGroupStart;
        FIgnorable = false;
        FGroupStart = false;
        if (FStack.isEmpty())
            return;
        // This reference stays valid through the calls below because none of them changes FStack.
        TState& state = Top();
        // Inner groups inherit Skip, so nothing in them can switch the destination back; it ends
        // when the skipped group closes.
        if (state.Destination == TDestination::Skip)
            return;
        if (word == "u") {
            FSkipLeft = 0;
            AddChar(QChar(char16_t(uint16_t(parameter))));
            FSkipLeft = state.UnicodeSkip;
            return;
        }
        FSkipLeft = 0;

        // Destinations.
        if (word == "fonttbl") {
            state.Destination = TDestination::FontTable;
            return;
        }
        if (word == "colortbl") {
            state.Destination = TDestination::ColorTable;
            FColorOpen = false;
            return;
        }
        // Tested ahead of the skip rule below, so "{\*\pn" is read as a bullet group although it
        // carries the "\*" mark.
        if (word == "pn") {
            state.Destination = TDestination::Bullet;
            return;
        }
        // An unknown word skips its group only when marked: "{\*\foo bar}" vanishes, while "{\foo
        // bar}" shows "bar".
        if (SkippedDestinations().contains(word) || (ignorable && groupStart)) {
            state.Destination = TDestination::Skip;
            return;
        }

        // Words inside the tables and bullet groups are used up here, so "\f" in the font table
        // names an entry instead of changing the text's font.
        switch (state.Destination) {
        case TDestination::FontTable:
            if (word == "f") {
                FFontIndex = parameter;
                FFontName.clear();
            }
            return;
        case TDestination::ColorTable:
            ApplyColorWord(word, parameter);
            return;
        case TDestination::Bullet:
            if (word == "pnlvlblt")
                state.BulletSeen = true;
            return;
        default:
            break;
        }

        // A bare "\b" or "\b1" switches on, "\b0" switches off.
        const bool on = !hasParameter || parameter != 0;
        // Tables are flattened to lines: "a\cell b\cell\row" gives one paragraph, "a", tab, "b",
        // tab. The paragraph format is not reset here, so it carries over until "\pard".
        if (word == "par" || word == "sect" || word == "page" || word == "row")
            FinishParagraph(true);
        else if (word == "line")
            AddChar(QChar(QChar::LineSeparator));
        else if (word == "tab" || word == "cell")
            AddChar(QLatin1Char('\t'));
        else if (word == "emdash")
            AddChar(QChar(0x2014));
        else if (word == "endash")
            AddChar(QChar(0x2013));
        else if (word == "bullet")
            AddChar(QChar(0x2022));
        else if (word == "lquote")
            AddChar(QChar(0x2018));
        else if (word == "rquote")
            AddChar(QChar(0x2019));
        else if (word == "ldblquote")
            AddChar(QChar(0x201C));
        else if (word == "rdblquote")
            AddChar(QChar(0x201D));
        else if (word == "uc")
            state.UnicodeSkip = std::clamp(parameter, 0, 16);
        else if (word == "deff")
            FDefaultFont = parameter;
        else if (word == "plain") {
            state.Char = TRichTextCharFormat();
            state.FontIndex = -1;
        } else if (word == "b")
            state.Char.Bold = on;
        else if (word == "i")
            state.Char.Italic = on;
        else if (word == "strike")
            state.Char.StrikeOut = on;
        else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash" ||
                 word == "ulth" || word == "ulwave")
            state.Char.Underline = on;
        else if (word == "ulnone")
            state.Char.Underline = false;
        else if (word == "f")
            state.FontIndex = parameter;
        else if (word == "fs")
            state.Char.HalfPoints = hasParameter ? std::clamp(parameter, 0, 32767) : 0;
        else if (word == "cf")
            state.Char.Color = parameter > 0 && parameter < FColors.size() ? FColors.at(parameter) : -1;
        else if (word == "pard")
            state.Paragraph = TParagraphFormat();
        else if (word == "ql")
            state.Paragraph.Alignment = TRichTextAlignment::Left;
        else if (word == "qr")
            state.Paragraph.Alignment = TRichTextAlignment::Right;
        else if (word == "qc")
            state.Paragraph.Alignment = TRichTextAlignment::Center;
        else if (word == "qj")
            state.Paragraph.Alignment = TRichTextAlignment::Justify;
        else if (word == "fi")
            state.Paragraph.FirstIndent = parameter;
        else if (word == "li")
            state.Paragraph.LeftIndent = parameter;
        else if (word == "ri")
            state.Paragraph.RightIndent = parameter;
    }

    void ApplyColorWord(const QByteArray& word, int parameter)
    {
        // The clamp keeps a value inside its own eight bits. Each word replaces one component, so
        // 255, 128 and 0 in any order give 0xFF8000.
        const int value = std::clamp(parameter, 0, 255);
        if (word == "red")
            FColor = (FColor & 0x00FFFF) | (value << 16);
        else if (word == "green")
            FColor = (FColor & 0xFF00FF) | (value << 8);
        else if (word == "blue")
            FColor = (FColor & 0xFFFF00) | value;
        else
            return;
        // Tells a black entry from an empty one, since FColor is 0 for both.
        FColorOpen = true;
    }

    // Every character of the input, escaped or plain, passes here, so one escaped as "\'hh" also
    // counts as one fallback character.
    void AddChar(QChar c, bool fromHex = false)
    {
        FGroupStart = false;
        if (FStack.isEmpty())
            return;
        if (FSkipLeft > 0) {
            --FSkipLeft;
            return;
        }
        (void)fromHex;
        TState& state = Top();
        switch (state.Destination) {
        case TDestination::Text:
            break;
        case TDestination::FontTable:
            // A ";" written as "\'3b" belongs to the name; a plain one ends it and stores the
            // font.
            if (c == QLatin1Char(';') && !fromHex) {
                FFonts.insert(FFontIndex, FFontName);
                FFontName.clear();
            } else {
                FFontName += c;
            }
            return;
        case TDestination::ColorTable:
            if (c == QLatin1Char(';')) {
                // An entry without components is stored as -1. It still takes a place, because
                // "\cf" counts entries from 0.
                FColors.append(FColorOpen ? FColor : -1);
                FColor = 0;
                FColorOpen = false;
            }
            return;
        default:
            return;
        }
        TRichTextCharFormat format = state.Char;
        // Resolved for each character, so "\deff" may precede the font table. An index missing
        // from the table gives an empty name.
        const int font = state.FontIndex >= 0 ? state.FontIndex : FDefaultFont;
        format.FontName = font >= 0 ? FFonts.value(font) : QString();
        if (!FRuns.isEmpty() && FRuns.last().Format == format)
            FRuns.last().Text += c;
        else
            FRuns.append(TRichTextRun{QString(c), format});
    }

    // The paragraph mark: the runs so far make a paragraph in the current
    // paragraph format. At the end of the text only a paragraph that holds
    // text is kept.
    void FinishParagraph(bool mark)
    {
        // WriteRichText ends the last paragraph with "\par" before the final brace; without this
        // test, reading that back would add an empty paragraph.
        if (!mark && FRuns.isEmpty())
            return;
        const TParagraphFormat& format = Top().Paragraph;
        TRichTextParagraph paragraph;
        paragraph.Alignment = format.Alignment;
        paragraph.FirstIndent = format.FirstIndent;
        paragraph.LeftIndent = format.LeftIndent;
        paragraph.RightIndent = format.RightIndent;
        paragraph.Bullet = format.Bullet;
        paragraph.Runs = std::move(FRuns);
        // A moved-from list has no promised content, so it is emptied explicitly for the next
        // paragraph.
        FRuns.clear();
        FDocument.Paragraphs.append(std::move(paragraph));
    }

    TRichTextDocument Finish() { return std::move(FDocument); }

    // A reference, so the bytes have to outlive the reader.
    const QByteArray& FBytes;
    qsizetype FPos = 0;
    QList<TState> FStack;
    bool FIgnorable = false;
    bool FGroupStart = false;
    int FSkipLeft = 0;
    QHash<int, QString> FFonts;
    int FFontIndex = 0;
    int FDefaultFont = -1;
    QString FFontName;
    QList<int> FColors;
    int FColor = 0;
    bool FColorOpen = false;
    QList<TRichTextRun> FRuns;
    TRichTextDocument FDocument;
};

void AppendEscaped(QByteArray& out, const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out.append('\\');
            out.append(char(u));
        } else if (u == '\t') {
            // The trailing space is the delimiter that the reader removes; without it, following
            // letters would join the word.
            out.append("\\tab ");
        } else if (u == QChar::LineSeparator) {
            out.append("\\line ");
        } else if (u >= 0x20 && u < 0x7F) {
            out.append(char(u));
        } else if (!c.isSurrogate() && IsCp1252Encodable(QString(c))) {
            out.append(QByteArray("\\'") + EncodeCp1252(QString(c)).toHex());
        } else {
            out.append("\\u" + QByteArray::number(int(int16_t(u))) + '?');
        }
    }
}

// Font names end at ";", so every character but the plain ones is written
// as a code.
void AppendFontName(QByteArray& out, const QString& name)
{
    // Words such as "\tab" are ignored inside a font table, so characters are written as
    // themselves or as codes. A ";" becomes "\'3b", which AddChar keeps in the name.
    for (QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\' && u != '{' && u != '}' && u != ';')
            out.append(char(u));
        else if (!c.isSurrogate() && IsCp1252Encodable(QString(c)))
            out.append(QByteArray("\\'") + EncodeCp1252(QString(c)).toHex());
        else
            out.append("\\u" + QByteArray::number(int(int16_t(u))) + '?');
    }
}

} // namespace

TRichTextDocument ReadRichText(const QByteArray& bytes)
{
    return TRichTextReader(bytes).Read();
}

QByteArray WriteRichText(const TRichTextDocument& document)
{
    // The tables stand ahead of the text, so a first pass collects fonts and colours in order of
    // first use. The position in these lists is the number written later.
    QStringList fonts;
    QList<int> colors;
    for (const TRichTextParagraph& paragraph : document.Paragraphs)
        for (const TRichTextRun& run : paragraph.Runs) {
            if (!run.Format.FontName.isEmpty() && !fonts.contains(run.Format.FontName))
                fonts.append(run.Format.FontName);
            if (run.Format.Color >= 0 && !colors.contains(run.Format.Color))
                colors.append(run.Format.Color);
        }

    QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\uc1");
    if (!fonts.isEmpty()) {
        out.append("{\\fonttbl");
        for (int i = 0; i < fonts.size(); ++i) {
            out.append("{\\f" + QByteArray::number(i) + "\\fnil ");
            AppendFontName(out, fonts.at(i));
            out.append(";}");
        }
        out.append('}');
    }
    if (!colors.isEmpty()) {
        // The leading ";" fills entry 0, the automatic colour, which is why the first real colour
        // is "\cf1".
        out.append("{\\colortbl;");
        for (int color : colors)
            out.append("\\red" + QByteArray::number((color >> 16) & 0xFF) + "\\green" +
                       QByteArray::number((color >> 8) & 0xFF) + "\\blue" + QByteArray::number(color & 0xFF) + ';');
        out.append('}');
    }
    out.append("\r\n");

    for (const TRichTextParagraph& paragraph : document.Paragraphs) {
        // The reader carries the paragraph format on, so each paragraph starts from the defaults
        // and the words below state just the differences.
        out.append("\\pard");
        switch (paragraph.Alignment) {
        case TRichTextAlignment::Left:
            break;
        case TRichTextAlignment::Right:
            out.append("\\qr");
            break;
        case TRichTextAlignment::Center:
            out.append("\\qc");
            break;
        case TRichTextAlignment::Justify:
            out.append("\\qj");
            break;
        }
        if (paragraph.FirstIndent != 0)
            out.append("\\fi" + QByteArray::number(paragraph.FirstIndent));
        if (paragraph.LeftIndent != 0)
            out.append("\\li" + QByteArray::number(paragraph.LeftIndent));
        if (paragraph.RightIndent != 0)
            out.append("\\ri" + QByteArray::number(paragraph.RightIndent));
        // A group ends the control words by itself; a space would be text.
        if (paragraph.Bullet)
            out.append("{\\pntext\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'b7}}");
        else
            out.append(' ');
        for (const TRichTextRun& run : paragraph.Runs) {
            QByteArray words;
            const TRichTextCharFormat& f = run.Format;
            if (!f.FontName.isEmpty())
                words.append("\\f" + QByteArray::number(fonts.indexOf(f.FontName)));
            if (f.HalfPoints > 0)
                words.append("\\fs" + QByteArray::number(f.HalfPoints));
            if (f.Color >= 0)
                words.append("\\cf" + QByteArray::number(colors.indexOf(f.Color) + 1));
            if (f.Bold)
                words.append("\\b");
            if (f.Italic)
                words.append("\\i");
            if (f.Underline)
                words.append("\\ul");
            if (f.StrikeOut)
                words.append("\\strike");
            QByteArray text;
            AppendEscaped(text, run.Text);
            // A formatted run gets its own group, so its closing brace undoes the formatting and
            // the next run needs no words to switch it off. Default values are left out, since the
            // reader starts from the same ones.
            if (words.isEmpty())
                out.append(text);
            else
                out.append('{' + words + ' ' + text + '}');
        }
        // Stands outside the run groups, at the level where the paragraph words and the bullet
        // were set.
        out.append("\\par\r\n");
    }
    out.append('}');
    return out;
}

TRichTextDocument PlainTextToRichText(const QString& text)
{
    TRichTextDocument document;
    qsizetype start = 0;
    const qsizetype n = text.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && text.at(end) != QLatin1Char('\r') && text.at(end) != QLatin1Char('\n'))
            ++end;
        TRichTextParagraph paragraph;
        // An empty line gives a paragraph without runs, as no run may be empty.
        if (end > start)
            paragraph.Runs.append(TRichTextRun{text.mid(start, end - start), TRichTextCharFormat()});
        document.Paragraphs.append(paragraph);
        // CR LF counts as one break: "a\r\n\r\nb" gives "a", an empty paragraph and "b". Empty
        // text gives no paragraphs.
        if (end < n && text.at(end) == QLatin1Char('\r') && end + 1 < n && text.at(end + 1) == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return document;
}

TRichTextDocument ReadRichOrPlainText(const QByteArray& bytes)
{
    // Once the prefix matches, an ERichTextError goes to the caller; broken rich text is not
    // loaded as plain text instead.
    if (IsRichText(bytes))
        return ReadRichText(bytes);
    return PlainTextToRichText(DecodeText(bytes));
}
