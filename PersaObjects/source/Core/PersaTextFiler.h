#pragma once

// Character-level scanner and writer over a stream of UTF-16 text (two bytes
// per code unit, little-endian), with line and column tracking. The PQL reader
// and writer, the statement writer of the query translation and the
// source-code model all build on it, and backtrack by saving Position and
// assigning it back.

#include "Object.h"

#include <QChar>
#include <QString>
#include <cstdint>

class TStream;

// A place in the text: Offset counts code units from the start (0-based);
// Line and Column start at 1 once a filer has been reset. An Offset of 0 in a
// stored position means "no position yet" to the code model.
struct TPersaTextPos
{
    int32_t Column = 0;
    int32_t Line = 0;
    int64_t Offset = 0;

    friend bool operator==(const TPersaTextPos&, const TPersaTextPos&) = default;
};

// A line feed moves to the next line, column 1 (so texts with bare line
// feeds count columns right too); a carriage return sets column 1; anything
// else moves one column on. Offset always moves by one.
void PersaUpdateTextPos(TPersaTextPos& pos, QChar ch);
// The mirror of PersaUpdateTextPos for a character stepped back over.
void PersaRevertTextPos(TPersaTextPos& pos, QChar ch);

// C++ dispatches no override from a base-class constructor, so every class
// of this family runs its own Initialize and then Reset in its constructor;
// a descendant that overrides Initialize calls it (and Reset) in its own.
class TPersaTextFiler : public TObject
{
public:
    // EPersaError "Stream non assegnato" for a nullptr stream. The filer
    // frees the stream when `freeStream`.
    explicit TPersaTextFiler(TStream* stream, bool freeStream = false);
    // Over a string stream holding `text`, owned by the filer.
    explicit TPersaTextFiler(const QString& text);
    ~TPersaTextFiler() override;
    TPersaTextFiler(const TPersaTextFiler&) = delete;
    TPersaTextFiler& operator=(const TPersaTextFiler&) = delete;

    TStream* Stream() const { return FStream; }

    bool Bof() { return GetBof(); }
    bool Eof() { return GetEof(); }

    // The offset comes from the stream; line and column are carried along,
    // so assigning a saved position restores all three exactly.
    TPersaTextPos Position();
    void SetPosition(const TPersaTextPos& value);

    // Stream at its start; line 1, column 1, offset 0.
    virtual void Reset();

    virtual bool IsSpace(QChar ch) const;
    virtual bool IsTokenChar(QChar ch) const;

protected:
    // Both true when the stream is empty.
    virtual bool GetBof();
    virtual bool GetEof();
    // The stream's byte position.
    virtual int64_t GetStreamPos();
    virtual void SetStreamPos(int64_t value);
    virtual void Initialize();

    bool FFreeStream = false;
    TPersaTextPos FPosition;
    TStream* FStream = nullptr;
};

class TPersaTextReader : public TPersaTextFiler
{
public:
    explicit TPersaTextReader(TStream* stream, bool freeStream = false);
    explicit TPersaTextReader(const QString& text);

    // While true (the default), quoted strings and numbers are single tokens.
    bool ConstAware() const { return FConstAware; }
    void SetConstAware(bool value) { FConstAware = value; }
    // Where the last token or identifier began, after its leading spaces.
    const TPersaTextPos& TokenPos() const { return FTokenPos; }

    // One code unit, consumed. At the end of the text: QChar(0), nothing moves.
    // Tokens and identifiers end where a descendant's ReadChar skips text.
    virtual QChar ReadChar();
    // The next code unit, not consumed (QChar(0) at the end).
    QChar NextChar();
    // Steps back over one code unit and returns it; at the start of the
    // text it returns the first one and stays there.
    QChar BackChar();
    bool AtSpace();
    // Consumes spaces; returns Eof.
    bool SkipSpace();

    // The next token: empty at the end of the text; a quoted string or a
    // number while ConstAware; a run of token characters; else one character.
    QString ReadToken();
    // Back to where the last token began.
    void UnreadToken();
    QString NextToken();
    // Reads tokens until one equals `token`; false when the text ends first.
    // Stays after the token with `skip`, else in front of it.
    bool GotoToken(const QString& token, bool skip, bool ignoreCase);
    // A letter or underscore, then letters, digits, underscores (and dots
    // with `allowDots`); empty, with nothing consumed but spaces, when none.
    QString ReadIdent(bool allowDots = false);
    // A quoted string with its quotes, doubled quotes kept; empty, with the
    // position restored, when none follows. An unclosed one ends at the end
    // of the text.
    virtual QString ReadString();
    // The longest run of number characters that is a valid decimal number
    // text (a lone "." is returned as it is); empty, position restored, when
    // no number character follows.
    virtual QString ReadNumeric();
    // Consumes `str` when the text continues with exactly it.
    bool ReadMatching(const QString& str);
    // Everything up to and including the first occurrence of `str` (compared
    // ignoring case, quoted strings read whole and never matched); with
    // `stopBefore` the position is set back to the start of the match. When
    // the text ends first, the whole rest of the text.
    QString ReadNext(const QString& str, bool stopBefore = false);

    bool IsIdentStartChar(QChar ch) const;
    bool IsIdentChar(QChar ch, bool allowDots) const;
    bool IsNumChar(QChar ch) const;
    bool IsQuoteChar(QChar ch) const;

protected:
    bool GetBof() override;
    bool GetEof() override;
    void Initialize() override;

    bool FConstAware = false;
    // Set by every ReadChar: true when it met the end of the text. A
    // descendant that skips text (comments) may meet it after moving on.
    bool FReadPastEnd = false;
    TPersaTextPos FTokenPos;
};

class TPersaTextWriter : public TPersaTextFiler
{
public:
    explicit TPersaTextWriter(TStream* stream, bool freeStream = false);
    explicit TPersaTextWriter(const QString& text);

    // One code unit at the stream position.
    virtual void WriteChar(QChar ch);
    // Every character through WriteChar.
    void WriteString(const QString& str);
};
