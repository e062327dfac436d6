/*
 * Scans and writes UTF-16 text held in a byte stream, keeping line and column in step with the
 * stream position. The stream holds the real place; line and column are only carried along beside
 * it, so a jump has to set both together through a saved position. The reader works by trial: it
 * notes a position, consumes characters through an overridable read, and returns to the noted
 * place when a character does not belong. Tokens hand over to the string and number scanners, and
 * the start of the last token is kept so that it can be put back. The writer shares the same
 * position tracking but only moves forward.
 */
#include "PersaTextFiler.h"

#include "PersaStreamable.h"
#include "Streams.h"

#include <deque>

namespace {

// Only ASCII counts here, so an accented letter is never part of a longer token, although it can
// be part of an identifier.
bool IsAsciiLetterOrDigit(QChar ch)
{
    const char16_t u = ch.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
}

// Digits with at most one decimal point, at least one digit among them.
bool IsNumberText(const QString& text)
{
    bool digit = false;
    bool point = false;
    for (QChar ch : text) {
        if (ch >= u'0' && ch <= u'9')
            digit = true;
        else if (ch == u'.' && !point)
            point = true;
        else
            return false;
    }
    // "5." and ".5" both pass; "." and the empty text fail for want of a digit.
    return digit;
}

} // namespace

void PersaUpdateTextPos(TPersaTextPos& pos, QChar ch)
{
    if (ch == u'\n') {
        ++pos.Line;
        pos.Column = 1;
    } else if (ch == u'\r')
        pos.Column = 1;
    else
        ++pos.Column;
    ++pos.Offset;
}

void PersaRevertTextPos(TPersaTextPos& pos, QChar ch)
{
    if (ch == u'\n')
        --pos.Line;
    else if (ch == u'\r')
        pos.Column = 0;
    else
        --pos.Column;
    --pos.Offset;
}

// ---- TPersaTextFiler -----------------------------------------------------------------

TPersaTextFiler::TPersaTextFiler(TStream* stream, bool freeStream)
{
    if (!stream)
        throw EPersaError(QStringLiteral("Stream non assegnato"));
    // The stream is stored before Reset runs, because Reset moves it.
    FStream = stream;
    FFreeStream = freeStream;
    TPersaTextFiler::Initialize();
    TPersaTextFiler::Reset();
}

// The text is encoded as UTF-16LE because offsets are worked out at two bytes per character.
TPersaTextFiler::TPersaTextFiler(const QString& text)
    : TPersaTextFiler(new TStringStream(text, TTextEncoding::teUtf16LE), true)
{
}

TPersaTextFiler::~TPersaTextFiler()
{
    // A stream that is not owned is left alone and has to outlive the filer's use of it.
    if (FFreeStream)
        delete FStream;
}

TPersaTextPos TPersaTextFiler::Position()
{
    // Byte positions become character offsets by halving: byte 10 is offset 5. The stream
    // overrides whatever offset was counted along the way.
    FPosition.Offset = GetStreamPos() / 2;
    return FPosition;
}

void TPersaTextFiler::SetPosition(const TPersaTextPos& value)
{
    // Line and column are taken on trust from the caller; nothing recounts them from the text, so
    // pass only values obtained from Position or adjusted to match.
    FPosition = value;
    SetStreamPos(value.Offset * 2);
}

void TPersaTextFiler::Reset()
{
    SetStreamPos(0);
    FPosition.Column = 1;
    FPosition.Line = 1;
    FPosition.Offset = 0;
}

bool TPersaTextFiler::IsSpace(QChar ch) const
{
    return ch == u'\t' || ch == u'\n' || ch == u'\r' || ch == u' ';
}

bool TPersaTextFiler::IsTokenChar(QChar ch) const
{
    return IsAsciiLetterOrDigit(ch) || ch == u'#' || ch == u'_';
}

bool TPersaTextFiler::GetBof()
{
    return FStream->Size() == 0;
}

bool TPersaTextFiler::GetEof()
{
    return FStream->Size() == 0;
}

int64_t TPersaTextFiler::GetStreamPos()
{
    return FStream->Position();
}

void TPersaTextFiler::SetStreamPos(int64_t value)
{
    FStream->SetPosition(value);
}

void TPersaTextFiler::Initialize()
{
}

// ---- TPersaTextReader ----------------------------------------------------------------

TPersaTextReader::TPersaTextReader(TStream* stream, bool freeStream) : TPersaTextFiler(stream, freeStream)
{
    TPersaTextReader::Initialize();
    Reset();
}

TPersaTextReader::TPersaTextReader(const QString& text) : TPersaTextFiler(text)
{
    TPersaTextReader::Initialize();
    Reset();
}

void TPersaTextReader::Initialize()
{
    TPersaTextFiler::Initialize();
    FConstAware = true;
}

bool TPersaTextReader::GetBof()
{
    return GetStreamPos() == 0;
}

bool TPersaTextReader::GetEof()
{
    // A trailing odd byte is no code unit: the text ends before it.
    return GetStreamPos() + 2 > FStream->Size();
}

QChar TPersaTextReader::ReadChar()
{
    unsigned char bytes[2];
    // A zero character can also occur in the text itself, so callers test this flag, not the
    // returned value, to recognise the end.
    FReadPastEnd = FStream->Read(bytes, 2) != 2;
    if (FReadPastEnd)
        return QChar(0);
    // The low byte comes first: 0x41 0x00 gives "A".
    const QChar ch(char16_t(bytes[0] | (bytes[1] << 8)));
    PersaUpdateTextPos(FPosition, ch);
    return ch;
}

QChar TPersaTextReader::NextChar()
{
    // Peeks at the raw stream without going through ReadChar, so line, column and FReadPastEnd
    // keep their values. Where a descendant's ReadChar skips text, this still sees the first
    // character of that text.
    const int64_t pos = GetStreamPos();
    unsigned char bytes[2];
    const int64_t got = FStream->Read(bytes, 2);
    SetStreamPos(pos);
    return got == 2 ? QChar(char16_t(bytes[0] | (bytes[1] << 8))) : QChar(0);
}

QChar TPersaTextReader::BackChar()
{
    const int64_t pos = GetStreamPos();
    // No whole character lies before this point, so line and column are left untouched.
    if (pos < 2) {
        SetStreamPos(0);
        const QChar first = NextChar();
        return first;
    }
    // NextChar puts the stream back where it found it, so the stream ends up in front of the
    // returned character.
    SetStreamPos(pos - 2);
    const QChar ch = NextChar();
    PersaRevertTextPos(FPosition, ch);
    return ch;
}

bool TPersaTextReader::AtSpace()
{
    return !Eof() && IsSpace(NextChar());
}

bool TPersaTextReader::SkipSpace()
{
    while (!Eof()) {
        // The end of the spaces shows only once one character too many has been read. That
        // character is no space, hence no line break, so stepping back over it is a plain move of
        // one column.
        const QChar ch = ReadChar();
        if (!IsSpace(ch)) {
            // Nothing to step back over when only a skipped comment was left.
            if (!FReadPastEnd)
                BackChar();
            break;
        }
    }
    return Eof();
}

QString TPersaTextReader::ReadToken()
{
    // The empty token at the end of the text begins there too, so that
    // UnreadToken (and NextToken) never move back over an earlier token.
    FTokenPos = Position();
    if (Eof())
        return QString();
    QChar ch = ReadChar();
    while (IsSpace(ch)) {
        if (Eof())
            return QString();
        FTokenPos = Position();
        ch = ReadChar();
    }
    if (FReadPastEnd)
        return QString();
    // The token begins at ch itself, after whatever a descendant skipped.
    FTokenPos = Position();
    PersaRevertTextPos(FTokenPos, ch);
    if (IsQuoteChar(ch)) {
        // ReadString and ReadNumeric read their own first character, so the one already consumed
        // is given back first.
        SetPosition(FTokenPos);
        return ReadString();
    }
    if (IsNumChar(ch)) {
        SetPosition(FTokenPos);
        return ReadNumeric();
    }
    QString result(ch);
    if (!IsTokenChar(ch))
        return result;
    while (!Eof()) {
        const TPersaTextPos before = Position();
        ch = ReadChar();
        if (FReadPastEnd || !IsTokenChar(ch) || Position().Offset != before.Offset + 1) {
            SetPosition(before);
            break;
        }
        result += ch;
    }
    return result;
}

void TPersaTextReader::UnreadToken()
{
    SetPosition(FTokenPos);
}

QString TPersaTextReader::NextToken()
{
    // Peeking still updates the token start, so a later UnreadToken refers to the token peeked at.
    const QString token = ReadToken();
    UnreadToken();
    return token;
}

bool TPersaTextReader::GotoToken(const QString& token, bool skip, bool ignoreCase)
{
    while (!Eof()) {
        const QString read = ReadToken();
        const bool equal = ignoreCase ? read.compare(token, Qt::CaseInsensitive) == 0 : read == token;
        // Trailing spaces can produce an empty token before the loop sees the end; it must not
        // count as a match for an empty `token`.
        if (equal && !read.isEmpty()) {
            if (!skip)
                UnreadToken();
            return true;
        }
    }
    return false;
}

QString TPersaTextReader::ReadIdent(bool allowDots)
{
    FTokenPos = Position();
    if (Eof())
        return QString();
    QChar ch = ReadChar();
    while (IsSpace(ch)) {
        if (Eof())
            return QString();
        FTokenPos = Position();
        ch = ReadChar();
    }
    if (FReadPastEnd || !IsIdentStartChar(ch)) {
        // Goes back to just before the rejected character, so the spaces passed stay consumed,
        // unlike in ReadString and ReadNumeric, which restore the position before them.
        SetPosition(FTokenPos);
        return QString();
    }
    FTokenPos = Position();
    PersaRevertTextPos(FTokenPos, ch);
    QString result(ch);
    while (!Eof()) {
        const TPersaTextPos before = Position();
        ch = ReadChar();
        if (FReadPastEnd || !IsIdentChar(ch, allowDots) || Position().Offset != before.Offset + 1) {
            SetPosition(before);
            break;
        }
        result += ch;
    }
    return result;
}

QString TPersaTextReader::ReadString()
{
    const TPersaTextPos saved = Position();
    SkipSpace();
    if (Eof()) {
        SetPosition(saved);
        return QString();
    }
    const QChar quote = ReadChar();
    if (!IsQuoteChar(quote)) {
        SetPosition(saved);
        return QString();
    }
    QString result(quote);
    while (!Eof()) {
        const QChar ch = ReadChar();
        result += ch;
        if (ch != quote)
            continue;
        // A doubled quote stands for a quote inside the string: in 'it''s' the second quote is
        // followed by another, so both are added and reading goes on to the last one.
        if (!Eof() && NextChar() == quote)
            result += ReadChar();
        else
            break;
    }
    return result;
}

QString TPersaTextReader::ReadNumeric()
{
    const TPersaTextPos saved = Position();
    SkipSpace();
    if (Eof() || !IsNumChar(NextChar())) {
        SetPosition(saved);
        return QString();
    }
    QString result(ReadChar());
    while (!Eof()) {
        const QChar ch = NextChar();
        // Each character is tried on the end of the number before it is consumed. "1.2.3" grows to
        // "1.2" and stops, since "1.2." has two points; the second point is left for the next
        // read.
        if (!IsNumberText(result + ch))
            break;
        result += ReadChar();
    }
    return result;
}

bool TPersaTextReader::ReadMatching(const QString& str)
{
    // Characters matched before a mismatch are given back too, so a failed attempt consumes
    // nothing. Case counts, and an empty `str` matches at once.
    const TPersaTextPos saved = Position();
    for (QChar expected : str) {
        if (Eof() || ReadChar() != expected) {
            SetPosition(saved);
            return false;
        }
    }
    return true;
}

QString TPersaTextReader::ReadNext(const QString& str, bool stopBefore)
{
    QString result;
    if (str.isEmpty())
        return result;
    // The characters read since the last quoted string, and where the last
    // str.size() of them began: a match never spans a quoted string.
    QString plain;
    std::deque<TPersaTextPos> starts;
    while (!Eof()) {
        const TPersaTextPos before = Position();
        if (IsQuoteChar(NextChar())) {
            result += ReadString();
            plain.clear();
            starts.clear();
            continue;
        }
        const QChar ch = ReadChar();
        result += ch;
        plain += ch;
        starts.push_back(before);
        // Keeps one start position for each character of `str`, so the front is where a match
        // ending here began. Looking for "end" in "go end", the deque holds offsets 3, 4 and 5 at
        // the match, and `stopBefore` returns to 3.
        if (starts.size() > size_t(str.size()))
            starts.pop_front();
        if (plain.size() >= str.size()
            && QStringView(plain).right(str.size()).compare(str, Qt::CaseInsensitive) == 0) {
            if (stopBefore)
                SetPosition(starts.front());
            // The returned text includes the match even with `stopBefore`; only the position
            // differs.
            return result;
        }
    }
    return result;
}

bool TPersaTextReader::IsIdentStartChar(QChar ch) const
{
    // Letters are judged by Unicode here, so "è" may begin an identifier.
    return ch.isLetter() || ch == u'_';
}

bool TPersaTextReader::IsIdentChar(QChar ch, bool allowDots) const
{
    return ch.isLetter() || ch.isDigit() || ch == u'_' || (allowDots && ch == u'.');
}

bool TPersaTextReader::IsNumChar(QChar ch) const
{
    // With ConstAware off, "1.5" comes out as three tokens, "1", "." and "5", because digits are
    // then ordinary token characters and the point stands alone.
    return FConstAware && ((ch >= u'0' && ch <= u'9') || ch == u'.');
}

bool TPersaTextReader::IsQuoteChar(QChar ch) const
{
    // With ConstAware off no character is a quote, so ReadString returns empty and ReadNext also
    // looks for matches inside quoted text.
    return FConstAware && (ch == u'"' || ch == u'\'');
}

// ---- TPersaTextWriter ----------------------------------------------------------------

TPersaTextWriter::TPersaTextWriter(TStream* stream, bool freeStream) : TPersaTextFiler(stream, freeStream)
{
}

// The base constructor leaves the position at offset 0, so writing begins at the start of `text`,
// not after it.
TPersaTextWriter::TPersaTextWriter(const QString& text) : TPersaTextFiler(text)
{
}

void TPersaTextWriter::WriteChar(QChar ch)
{
    const char16_t u = ch.unicode();
    // The bytes are split by hand, so the order is the same on every machine: 0x20AC is written as
    // AC 20.
    const unsigned char bytes[2] = {static_cast<unsigned char>(u & 0xFF), static_cast<unsigned char>(u >> 8)};
    FStream->WriteBuffer(bytes, 2);
    PersaUpdateTextPos(FPosition, ch);
}

void TPersaTextWriter::WriteString(const QString& str)
{
    // A character outside the basic plane is two code units, so it is written in two calls and
    // counts as two columns.
    for (QChar ch : str)
        WriteChar(ch);
}
