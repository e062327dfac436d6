/*
 * Parses an edit mask into a list of positions, then uses that list to lay out a value, strip it
 * back to field text and find the first character that does not fit. The constructors run parse
 * once, which turns the body into literal and input positions and folds the directives into each
 * position's case or the reverse flag. Formatting, unformatting and checking only read that list.
 * The MaskGet functions need no positions and stop after splitting the fields.
 */
#include "MaskUtils.h"

#include <algorithm>

namespace {

struct MaskFields
{
    QString body;
    bool saveLiterals = true;
    QChar blank = u'_';
};

// Splits at the first ';' that no '\' escapes: the body, then the save field
// up to the next ';', then the blank character.
MaskFields splitFields(const QString& editMask)
{
    MaskFields fields;
    qsizetype i = 0;
    // An escape advances by two, so an escaped ';' stays in the body. A '\' at the very end can
    // carry i past the size, which the test below also covers.
    while (i < editMask.size() && editMask.at(i) != u';')
        i += editMask.at(i) == u'\\' ? 2 : 1;
    if (i >= editMask.size()) {
        fields.body = editMask;
        return fields;
    }
    fields.body = editMask.left(i);
    const QString rest = editMask.mid(i + 1);
    // Only the first character after the second ';' counts as the blank. "00;1;*" gives body "00",
    // literals kept and blank '*'; "00;0" drops the literals and keeps '_'.
    const qsizetype sep = rest.indexOf(u';');
    const QString save = sep < 0 ? rest : rest.left(sep);
    fields.saveLiterals = save != QLatin1String("0");
    if (sep >= 0 && sep + 1 < rest.size())
        fields.blank = rest.at(sep + 1);
    return fields;
}

bool isAsciiDigit(QChar c)
{
    // Limited to ASCII on purpose of the test itself: QChar::isDigit would also accept the digits
    // of other scripts.
    return c >= u'0' && c <= u'9';
}

bool isMaskChar(QChar c)
{
    switch (c.unicode()) {
    case u'9': case u'0': case u'#': case u'l': case u'L': case u'a': case u'A': case u'c': case u'C':
        return true;
    default:
        return false;
    }
}

} // namespace

bool TMaskPosition::Accepts(QChar c) const
{
    // Tested before the switch, because an escaped '9' has the same Char as the digit mask
    // character.
    if (IsLiteral)
        return c == Char;
    switch (Char.unicode()) {
    case u'9':
    case u'0':
        return isAsciiDigit(c);
    case u'#':
        return isAsciiDigit(c) || c == u'+' || c == u'-';
    case u'l':
    case u'L':
        return c.isLetter();
    case u'a':
    case u'A':
        return c.isLetter() || isAsciiDigit(c);
    // Input positions come from isMaskChar, so what remains here is 'c' and 'C', which take any
    // character.
    default:
        return true;
    }
}

QChar TMaskPosition::Convert(QChar c) const
{
    switch (CharCase) {
    case TMaskCharCase::mccUpper:
        return c.toUpper();
    case TMaskCharCase::mccLower:
        return c.toLower();
    case TMaskCharCase::mccNone:
        break;
    }
    return c;
}

TEditMask::TEditMask(const QString& editMask)
{
    parse(editMask, FormatSettings);
}

TEditMask::TEditMask(const QString& editMask, const TFormatSettings& settings)
{
    parse(editMask, settings);
}

void TEditMask::parse(const QString& editMask, const TFormatSettings& settings)
{
    FMask = editMask;
    const MaskFields fields = splitFields(editMask);
    FSaveLiterals = fields.saveLiterals;
    FBlank = fields.blank;
    const QString& body = fields.body;
    TMaskCharCase charCase = TMaskCharCase::mccNone;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body.at(i);
        TMaskPosition p;
        // Each position copies the case in force when it is read, so a later '>' or '<' leaves it
        // alone.
        p.CharCase = charCase;
        if (c == u'!') {
            FReverse = true;
            continue;
        }
        if (c == u'>') {
            charCase = TMaskCharCase::mccUpper;
            continue;
        }
        if (c == u'<') {
            if (i + 1 < body.size() && body.at(i + 1) == u'>') {
                // Steps over the '>' of "<>", which would otherwise be read next as the upper-case
                // directive.
                ++i;
                charCase = TMaskCharCase::mccNone;
            } else {
                charCase = TMaskCharCase::mccLower;
            }
            continue;
        }
        if (c == u'\\') {
            // A '\' with nothing after it adds no position.
            if (++i >= body.size())
                break;
            p.IsLiteral = true;
            p.Char = body.at(i);
        } else if (isMaskChar(c)) {
            p.Char = c;
        } else {
            p.IsLiteral = true;
            // Separators are resolved during parsing, so later changes to the settings do not
            // reach this mask. An escaped '/' or ':' took the branch above and stays as written.
            p.Char = c == u'_' ? QChar(u' ') : c == u'/' ? settings.DateSeparator
                : c == u':' ? settings.TimeSeparator : c;
        }
        FPositions.append(p);
    }
}

int TEditMask::InputCount() const
{
    int n = 0;
    for (const TMaskPosition& p : FPositions)
        if (!p.IsLiteral)
            ++n;
    return n;
}

QString TEditMask::Format(const QString& value, QChar blank) const
{
    if (!IsMasked())
        return value;
    return FSaveLiterals ? layoutWithLiterals(value, blank) : layout(value, blank);
}

QString TEditMask::layout(const QString& value, QChar blank) const
{
    // The entered characters fill the input positions in order; with `!`
    // the last character goes to the last position.
    const int inputs = InputCount();
    const QString used = value.size() <= inputs ? value
        : FReverse ? value.right(inputs) : value.left(inputs);
    // With `!` a short value moves right: "!999" and "12" give skip 1, so k runs -1, 0, 1 and the
    // result is a blank, '1', '2'.
    const int skip = FReverse ? inputs - int(used.size()) : 0;
    QString result;
    result.reserve(FPositions.size());
    int input = 0;
    for (const TMaskPosition& p : FPositions) {
        if (p.IsLiteral) {
            result += p.Char;
            continue;
        }
        const int k = input++ - skip;
        result += k >= 0 && k < used.size() ? p.Convert(used.at(k)) : blank;
    }
    return result;
}

QString TEditMask::layoutWithLiterals(const QString& value, QChar blank) const
{
    QString result;
    result.reserve(FPositions.size());
    qsizetype v = 0;
    const int n = int(FPositions.size());
    int i = 0;
    while (i < n) {
        const TMaskPosition& p = FPositions.at(i);
        if (p.IsLiteral) {
            result += p.Char;
            // The literal is written in any case but consumed only when the value has it. That
            // lets "1234" fill "99/99" as "12/34" when the date separator is '/'.
            if (v < value.size() && value.at(v) == p.Char)
                ++v;
            ++i;
            continue;
        }
        // A run of input positions and the part of the value that belongs
        // to it: up to the literal that ends the run, or, when the value
        // lacks that literal, as many characters as the run has positions.
        int j = i;
        while (j < n && !FPositions.at(j).IsLiteral)
            ++j;
        const int run = j - i;
        QString part;
        if (j < n) {
            // With '/' as separator, "1/2/2024" on "99/99/9999" yields the parts "1", "2" and
            // "2024". v stops on the literal itself, so the next pass can consume it.
            const qsizetype end = value.indexOf(FPositions.at(j).Char, v);
            part = end < 0 ? value.mid(v, run) : value.mid(v, end - v);
            v = end < 0 ? v + part.size() : end;
        } else {
            part = value.mid(v);
            v = value.size();
        }
        if (part.size() > run)
            part = FReverse ? part.right(run) : part.left(run);
        // The pad goes after a short part, or before it with `!`: the part "1" in two positions
        // becomes "1" and a blank, or a blank and "1".
        const int pad = run - int(part.size());
        for (int k = 0; k < run; ++k) {
            const int c = FReverse ? k - pad : k;
            result += c >= 0 && c < part.size() ? FPositions.at(i + k).Convert(part.at(c)) : blank;
        }
        i = j;
    }
    return result;
}

QString TEditMask::Unformat(const QString& editText) const
{
    if (!IsMasked())
        return editText;
    QString result;
    result.reserve(editText.size());
    for (qsizetype i = 0; i < editText.size(); ++i) {
        const QChar c = editText.at(i);
        // Characters beyond the mask's last position count as input and are kept.
        const bool literal = i < FPositions.size() && FPositions.at(i).IsLiteral;
        if (literal) {
            if (FSaveLiterals)
                result += c;
        } else {
            // Storing a space makes the field text independent of the blank character the edit
            // shows.
            result += c == FBlank ? QChar(u' ') : c;
        }
    }
    return result;
}

QString TEditMask::EmptyText(QChar blank) const
{
    QString result;
    result.reserve(FPositions.size());
    for (const TMaskPosition& p : FPositions)
        result += p.IsLiteral ? p.Char : blank;
    return result;
}

int TEditMask::FirstInvalidPosition(const QString& editText) const
{
    const int n = int(FPositions.size());
    const int common = std::min(n, int(editText.size()));
    for (int i = 0; i < common; ++i) {
        const TMaskPosition& p = FPositions.at(i);
        const QChar c = editText.at(i);
        if (p.IsLiteral) {
            if (c != p.Char)
                return i;
        } else if (c == FBlank || (c == u' ' && !p.Accepts(c))) {
            // Unfilled.
            if (p.IsRequired())
                return i;
        } else if (!p.Accepts(c)) {
            return i;
        }
    }
    // The shared part fits, so only the length is left to decide.
    return editText.size() == n ? -1 : common;
}

QString FormatMaskText(const QString& editMask, const QString& value)
{
    return TEditMask(editMask).Format(value);
}

QString FormatMaskText(const QString& editMask, const QString& value, const TFormatSettings& settings)
{
    return TEditMask(editMask, settings).Format(value);
}

bool MaskGetMaskSave(const QString& editMask)
{
    return splitFields(editMask).saveLiterals;
}

QChar MaskGetMaskBlank(const QString& editMask)
{
    return splitFields(editMask).blank;
}

QString MaskGetMaskBody(const QString& editMask)
{
    return splitFields(editMask).body;
}
