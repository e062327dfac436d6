#pragma once

#include "FormatSettings.h"
#include "Set.h"

#include <QChar>
#include <QList>
#include <QString>

// Edit masks: "body;save;blank".
//
// Body characters: `9` optional digit, `0` required digit, `#` optional
// digit or sign, `l`/`L` optional/required letter, `a`/`A` optional/required
// letter or digit, `c`/`C` optional/required any character; `>` upper-cases
// and `<` lower-cases the positions after it, `<>` stops either; `!` puts the
// blanks of unfilled positions first instead of last; `\` makes the next
// character a literal; `_` is a literal blank; `/` and `:` are the date and
// time separators of the settings; every other character is a literal.
// Directives take no position.
//
// The save field is "0" when the text keeps only the entered characters and
// anything else (or nothing) when it keeps the literals too. The blank field
// is the character an edit shows in unfilled positions ('_' without one).

enum class TMaskCharCase { mccNone, mccUpper, mccLower };
TAVORIN_ENUM_NAMES(TMaskCharCase, "mccNone", "mccUpper", "mccLower");

// One position of the edited text.
struct TMaskPosition
{
    bool IsLiteral = false;
    // The literal itself, or the mask character (9 0 # l L a A c C).
    QChar Char;
    TMaskCharCase CharCase = TMaskCharCase::mccNone;

    bool IsRequired() const { return !IsLiteral && (Char == u'0' || Char == u'L' || Char == u'A' || Char == u'C'); }
    // True when `c` may be entered here (a literal accepts only itself).
    bool Accepts(QChar c) const;
    // `c` in the case this position asks for.
    QChar Convert(QChar c) const;
};

// A parsed edit mask.
class TEditMask
{
public:
    TEditMask() = default;
    explicit TEditMask(const QString& editMask);
    TEditMask(const QString& editMask, const TFormatSettings& settings);

    const QString& Mask() const { return FMask; }
    bool IsMasked() const { return !FPositions.isEmpty(); }
    const QList<TMaskPosition>& Positions() const { return FPositions; }
    int Length() const { return int(FPositions.size()); }
    int InputCount() const;
    bool SaveLiterals() const { return FSaveLiterals; }
    QChar Blank() const { return FBlank; }
    // The mask holds `!`: unfilled positions come first.
    bool Reverse() const { return FReverse; }

    // The text laid out on the mask, each position in its case, unfilled
    // positions as `blank`. `value` holds the literals when SaveLiterals (a
    // part between two literals may be shorter or longer than its positions;
    // a value without the literals is taken position by position), only the
    // entered characters otherwise.
    QString Format(const QString& value, QChar blank = u' ') const;
    // The field text of an edit text: blank characters become blanks, the
    // literals go unless SaveLiterals. Format of the result gives the edit
    // text back.
    QString Unformat(const QString& editText) const;
    // The edit text of an empty value: literals and blanks.
    QString EmptyText(QChar blank = u' ') const;
    // The first position (0-based) of `editText` that is required but blank,
    // or holds a character the position refuses; -1 when the text is valid.
    // A text of another length than the mask is invalid at its first
    // differing position.
    int FirstInvalidPosition(const QString& editText) const;
    bool IsValid(const QString& editText) const { return FirstInvalidPosition(editText) < 0; }

private:
    void parse(const QString& editMask, const TFormatSettings& settings);
    QString layout(const QString& value, QChar blank) const;
    QString layoutWithLiterals(const QString& value, QChar blank) const;

    QString FMask;
    QList<TMaskPosition> FPositions;
    bool FSaveLiterals = true;
    QChar FBlank = u'_';
    bool FReverse = false;
};

// `value` formatted by `editMask` with blanks in unfilled positions (see
// TEditMask::Format); the process FormatSettings give the separators.
QString FormatMaskText(const QString& editMask, const QString& value);
QString FormatMaskText(const QString& editMask, const QString& value, const TFormatSettings& settings);
// The save field of a mask: false only for "0".
bool MaskGetMaskSave(const QString& editMask);
// The blank field of a mask, '_' when it has none.
QChar MaskGetMaskBlank(const QString& editMask);
// The mask without its save and blank fields.
QString MaskGetMaskBody(const QString& editMask);
