/*
 * Reads Pascal source text with its comments dropped, and writes text with a left margin. ReadChar
 * is where comments vanish: it takes a character from the base reader and lets SkipComment consume
 * a comment that starts there. Methods that need raw text switch this off for one call through
 * TCommentsSwitch. Lookahead saves Position and puts it back with SetPosition, while failures are
 * thrown as EPersaCodeError, which records where the reader stood. The writer sends its strings
 * through WriteChar, which pads a line up to the margin first.
 */
#include "PersaCode.h"

#include "Strings.h"

// Optional hook that Finished calls. Setting its flag to false ends loops that test Finished, even
// with text left; null means only the end of the text counts.
TPersaCodeReaderContinueProc PersaCodeReaderContinue = nullptr;

namespace {

// Switches comment skipping (and literal awareness) for one call and puts
// both back however the call ends.
class TCommentsSwitch
{
public:
    TCommentsSwitch(bool& ignoreComments, bool& constAware, bool ignore, bool aware)
        : FIgnore(ignoreComments), FAware(constAware), FOldIgnore(ignoreComments), FOldAware(constAware)
    {
        FIgnore = ignore;
        FAware = aware;
    }
    ~TCommentsSwitch()
    {
        FIgnore = FOldIgnore;
        FAware = FOldAware;
    }
    TCommentsSwitch(const TCommentsSwitch&) = delete;
    TCommentsSwitch& operator=(const TCommentsSwitch&) = delete;

private:
    bool& FIgnore;
    bool& FAware;
    bool FOldIgnore;
    bool FOldAware;
};

} // namespace

// ---- EPersaCodeError -----------------------------------------------------------------

EPersaCodeError::EPersaCodeError(const QString& msg, TPersaCodeReader* reader) : Exception(msg), FReader(reader)
{
    // The position is taken at the throw, so a caller that wants the error to point at a token
    // must move back to it first.
    if (reader) {
        FPosition = reader->Position();
        FSeverity = reader->ErrorSeverity();
    }
}

// ---- TPersaCodeReader ----------------------------------------------------------------

TPersaCodeReader::TPersaCodeReader(TStream* stream, bool freeStream) : TPersaTextReader(stream, freeStream)
{
    TPersaCodeReader::Initialize();
    Reset();
}

TPersaCodeReader::TPersaCodeReader(const QString& text) : TPersaTextReader(text)
{
    TPersaCodeReader::Initialize();
    Reset();
}

void TPersaCodeReader::Initialize()
{
    TPersaTextReader::Initialize();
    FIgnoreComments = true;
}

bool TPersaCodeReader::Finished()
{
    bool doContinue = true;
    if (PersaCodeReaderContinue)
        PersaCodeReaderContinue(this, doContinue);
    return Eof() || !doContinue;
}

// On success the reader stands inside the comment, whose text can then be read like code.
// FIgnoreComments stays on afterwards.
bool TPersaCodeReader::EnterComment()
{
    if (Eof() || NextChar() != u'{')
        return false;
    // The base version takes just the brace; this class's ReadChar could skip the whole comment.
    TPersaTextReader::ReadChar();
    FIgnoreComments = true;
    SkipSpace();
    return true;
}

void TPersaCodeReader::ErrorExpected(const QString& expected, bool str)
{
    ErrorMessage(QStringLiteral("Expected ") + (str ? u'\'' + expected + u'\'' : expected));
}

void TPersaCodeReader::ErrorMessage(const QString& msg)
{
    throw EPersaCodeError(msg, this);
}

bool TPersaCodeReader::Find(const QString& text)
{
    const TPersaTextPos saved = Position();
    if (!text.isEmpty()) {
        // With no match the reader runs to the end, so Eof tells the two outcomes apart.
        ReadNext(text, true);
        // A match leaves the reader in front of its characters.
        if (!Eof())
            return true;
    }
    SetPosition(saved);
    return false;
}

// Expects first to be consumed already. On false nothing more has been read, so the caller can
// still use first as an ordinary character.
bool TPersaCodeReader::SkipComment(QChar first)
{
    enum { None, Brace, Paren, Line } kind = None;
    if (first == u'{')
        kind = Brace;
    else if (first == u'(' && NextChar() == u'*')
        kind = Paren;
    else if (first == u'/' && NextChar() == u'/')
        kind = Line;
    if (kind == None)
        return false;
    // Quotes inside a comment are ordinary characters.
    TCommentsSwitch off(FIgnoreComments, FConstAware, false, false);
    switch (kind) {
    case Brace:
        ReadNext(QStringLiteral("}"));
        break;
    case Paren:
        // The star must go before the search, or "(*)" would count as a closed comment.
        TPersaTextReader::ReadChar();
        ReadNext(QStringLiteral("*)"));
        break;
    default:
        // Up to the line end, which is left to be read: a carriage return
        // followed by a line feed is part of the comment, so the line feed
        // comes next; a lone carriage return or line feed comes next itself.
        while (!Eof()) {
            const QChar ch = NextChar();
            if (ch == u'\n')
                break;
            if (ch == u'\r') {
                const TPersaTextPos before = Position();
                TPersaTextReader::ReadChar();
                if (Eof() || NextChar() != u'\n')
                    SetPosition(before);
                break;
            }
            TPersaTextReader::ReadChar();
        }
        break;
    }
    return true;
}

QChar TPersaCodeReader::ReadChar()
{
    // Loops because comments can follow each other: "{a}{b}x" gives "x". A character read past the
    // end is returned without looking for a comment.
    for (;;) {
        const QChar ch = TPersaTextReader::ReadChar();
        if (!FIgnoreComments || FReadPastEnd || !SkipComment(ch))
            return ch;
    }
}

bool TPersaCodeReader::ReadEndOfStatement(bool required)
{
    SkipSpace();
    if (!Eof() && NextChar() == u';') {
        ReadChar();
        return true;
    }
    if (required)
        ErrorExpected(QStringLiteral(";"), true);
    return false;
}

// Names carry a prefix that the text lacks: with prefix "pf", the token "forward" matches the name
// "pfForward". Each match is consumed through its ";", and the first token that matches nothing is
// put back.
bool TPersaCodeReader::ReadFlagNames(const QStringList& names, const QString& prefix,
                                     const std::function<void(int)>& include)
{
    bool result = false;
    while (!Finished()) {
        const TPersaTextPos saved = Position();
        const QString token = ReadToken();
        int index = -1;
        for (qsizetype i = 0; i < names.size() && !token.isEmpty(); ++i)
            if (SameText(names[i], prefix + token)) {
                index = int(i);
                break;
            }
        if (index < 0) {
            SetPosition(saved);
            break;
        }
        include(index);
        ReadStatement();
        result = true;
    }
    return result;
}

int TPersaCodeReader::ReadInteger()
{
    const QString token = ReadToken();
    bool ok = false;
    const int value = token.toInt(&ok);
    if (!ok)
        ErrorExpected(QStringLiteral("integer value"), false);
    return value;
}

// The list holds pairs of name and replacement; a last entry without a partner is ignored. A token
// that is no macro is read again as a string literal.
QString TPersaCodeReader::ReadMacro(const QStringList& macros)
{
    SkipSpace();
    const TPersaTextPos saved = Position();
    const QString token = ReadToken();
    for (qsizetype i = 0; i + 1 < macros.size(); i += 2)
        if (SameText(macros[i], token))
            return macros[i + 1];
    SetPosition(saved);
    return ReadString();
}

// Unlike ReadStatement, leaves the ";" unread for the caller.
QString TPersaCodeReader::ReadRestOfStatement()
{
    QString result;
    while (!Finished()) {
        const QChar ch = ReadChar();
        if (FReadPastEnd)
            break;
        if (ch == u';') {
            // Right in front of the ";", after any comment before it.
            BackChar();
            break;
        }
        result += ch;
    }
    return result;
}

QString TPersaCodeReader::ReadStatement()
{
    return ReadNext(QStringLiteral(";"));
}

QString TPersaCodeReader::ReadString()
{
    // Comments are off so that a brace in a literal such as 'a{b}c' stays text.
    TCommentsSwitch off(FIgnoreComments, FConstAware, false, FConstAware);
    return TPersaTextReader::ReadString();
}

QString TPersaCodeReader::ReadStringValue()
{
    const QString literal = ReadString();
    if (literal.isEmpty())
        return QString();
    const QChar quote = literal[0];
    QString result;
    // A doubled quote stands for one, and a single one ends the value: 'it''s' gives it's.
    for (qsizetype i = 1; i < literal.size(); ++i) {
        if (literal[i] != quote) {
            result += literal[i];
        } else if (i + 1 < literal.size() && literal[i + 1] == quote) {
            result += quote;
            ++i;
        } else {
            break;
        }
    }
    return result;
}

QChar TPersaCodeReader::ReadTextChar()
{
    TCommentsSwitch off(FIgnoreComments, FConstAware, false, FConstAware);
    return TPersaTextReader::ReadChar();
}

QString TPersaCodeReader::ReadTokenIgnoring(const QString& ignore)
{
    QString token;
    // The test for an empty token ends the loop at the end of the text, even when ignore is empty
    // too.
    do
        token = ReadToken();
    while (!token.isEmpty() && SameText(token, ignore));
    return token;
}

void TPersaCodeReader::ReadTokenMatching(const QString& match)
{
    SkipSpace();
    const TPersaTextPos saved = Position();
    if (!SameText(ReadToken(), match)) {
        // Moving back first makes the error point at the unexpected token.
        SetPosition(saved);
        ErrorExpected(match, true);
    }
}

// Stops in front of a comment, where SkipSpace would otherwise pass over it.
void TPersaCodeReader::SkipBlanks()
{
    TCommentsSwitch off(FIgnoreComments, FConstAware, false, FConstAware);
    SkipSpace();
}

// ---- TPersaCodeWriter ----------------------------------------------------------------

TPersaCodeWriter::TPersaCodeWriter(TStream* stream, bool freeStream) : TPersaTextWriter(stream, freeStream)
{
}

TPersaCodeWriter::TPersaCodeWriter(const QString& text) : TPersaTextWriter(text)
{
}

void TPersaCodeWriter::Write(const QString& str)
{
    for (QChar ch : str)
        WriteChar(ch);
}

void TPersaCodeWriter::WriteChar(QChar ch)
{
    // A line feed needs no margin; any other character, "\r" included, gets it first.
    if (ch != u'\n')
        WriteMargin();
    TPersaTextWriter::WriteChar(ch);
}

void TPersaCodeWriter::WriteLn(const QString& str)
{
    Write(str);
    Write(QStringLiteral("\r\n"));
}

void TPersaCodeWriter::WriteFmt(const QString& fmt, std::initializer_list<TVarRec> args)
{
    Write(Format(fmt, args));
}

void TPersaCodeWriter::WriteLnFmt(const QString& fmt, std::initializer_list<TVarRec> args)
{
    WriteLn(Format(fmt, args));
}

void TPersaCodeWriter::WriteMargin()
{
    // With FMargin 2 and the column at 1, two blanks go out and text starts in column 3. The base
    // WriteChar is used because this class's own would call back here.
    while (FPosition.Column <= FMargin)
        TPersaTextWriter::WriteChar(u' ');
}

void TPersaCodeWriter::SetOrigin(const TPersaTextPos& value)
{
    FOrigin = value;
    SetPosition(value);
}

int64_t TPersaCodeWriter::GetStreamPos()
{
    // The origin shifts stream positions by twice its offset, so offset 10 adds 20; SetStreamPos
    // takes the same amount off again.
    return TPersaTextWriter::GetStreamPos() + FOrigin.Offset * 2;
}

void TPersaCodeWriter::SetStreamPos(int64_t value)
{
    TPersaTextWriter::SetStreamPos(value - FOrigin.Offset * 2);
}
