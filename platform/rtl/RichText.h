#pragma once

#include "Exceptions.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The rich text of the rich edit as plain data: paragraphs of runs, each run
// one stretch of text in one character format. Only formatting is kept:
// pictures, objects, fields and links of a rich text are never taken over,
// and nothing is ever loaded from a file or the network.

TAVORIN_DECLARE_EXCEPTION(ERichTextError, Exception);

struct TRichTextCharFormat
{
    // Empty: the editor's default font.
    QString FontName;
    // Half points; 0: the editor's default size.
    int HalfPoints = 0;
    // 0xRRGGBB; -1: the automatic colour.
    int Color = -1;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TRichTextCharFormat&) const = default;
};

struct TRichTextRun
{
    QString Text;
    TRichTextCharFormat Format;

    bool operator==(const TRichTextRun&) const = default;
};

enum class TRichTextAlignment { Left, Right, Center, Justify };

struct TRichTextParagraph
{
    TRichTextAlignment Alignment = TRichTextAlignment::Left;
    // Twips (1/20 point); the first indent is relative to the left one.
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    bool Bullet = false;
    // Adjacent runs never share a format and no run is empty.
    QList<TRichTextRun> Runs;

    QString Text() const;
    bool operator==(const TRichTextParagraph&) const = default;
};

struct TRichTextDocument
{
    QList<TRichTextParagraph> Paragraphs;

    // The paragraphs' texts, each followed by CR LF.
    QString PlainText() const;
    bool operator==(const TRichTextDocument&) const = default;
};

// True when the bytes start with "{\rtf"; anything else is plain text.
bool IsRichText(const QByteArray& bytes);

// Reads rich text: character styles, font name, size and colour, alignment,
// indents and bullets; "\uN" and "\'hh" (Windows-1252). Destinations that
// carry no shown text (pictures, objects, field instructions, headers,
// style sheets, every group marked "\*" that is not known) are skipped; a
// field shows its result as plain text. Raises ERichTextError naming the
// byte position for text that is not rich text, unbalanced braces, a group
// left open at the end, a broken "\'hh" or an oversized control word.
TRichTextDocument ReadRichText(const QByteArray& bytes);

// Writes the document as rich text in 7-bit ASCII; ReadRichText gives the
// same document back.
QByteArray WriteRichText(const TRichTextDocument& document);

// Plain text as a document of default-formatted paragraphs, one per line
// (CR LF, LF or CR); a final line break starts no further paragraph.
TRichTextDocument PlainTextToRichText(const QString& text);

// What a rich edit loads: rich text when the bytes start with "{\rtf",
// otherwise plain text decoded as a text file (BOM, else UTF-8 when valid,
// else Windows-1252).
TRichTextDocument ReadRichOrPlainText(const QByteArray& bytes);
