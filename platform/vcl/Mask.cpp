/*
 * Makes a Qt line edit follow an edit mask. The mask is translated into a Qt input mask for the
 * widget, while the parsed FMask converts between the field text and the displayed text. A masked
 * SetText formats the value and hands it to SetEditText, which fills the widget; GetText reads the
 * display back and strips it. Without a mask, text goes straight through the base class.
 */
#include "Mask.h"

#include "Reflection.h"

#include <QLineEdit>

namespace {

// Characters with a meaning in a Qt input mask: a literal of ours that is
// one of them is escaped.
bool IsInputMaskMeta(QChar c)
{
    return QStringLiteral("AaNnXx90Dd#HhBb><!;[]{}\\").contains(c);
}

// The digits trade places because Qt's 9 demands a digit and its 0 lets the position stay blank.
// In the letter codes, lower case marks the optional form.
QChar InputMaskChar(QChar c)
{
    switch (c.unicode()) {
    case u'9': return u'0';
    case u'0': return u'9';
    case u'#': return u'#';
    case u'l': return u'a';
    case u'L': return u'A';
    case u'a': return u'n';
    case u'A': return u'N';
    case u'c': return u'x';
    default: return u'X';
    }
}

} // namespace

// An opening parenthesis as literal and two 0 positions, with blank "_", give "(99;_". An empty
// result means no mask and switches the widget's masking off.
QString EditMaskToInputMask(const TEditMask& mask)
{
    if (!mask.IsMasked())
        return QString();
    QString result;
    TMaskCharCase charCase = TMaskCharCase::mccNone;
    for (const TMaskPosition& position : mask.Positions()) {
        // A case marker holds for all that follows it, so one is written only where the case
        // changes. Literals are passed over, as they have no case of their own to enforce.
        if (!position.IsLiteral && position.CharCase != charCase) {
            charCase = position.CharCase;
            result += charCase == TMaskCharCase::mccUpper   ? QLatin1Char('>')
                      : charCase == TMaskCharCase::mccLower ? QLatin1Char('<')
                                                            : QLatin1Char('!');
        }
        if (position.IsLiteral) {
            if (IsInputMaskMeta(position.Char))
                result += QLatin1Char('\\');
            result += position.Char;
        } else {
            result += InputMaskChar(position.Char);
        }
    }
    return result + QLatin1Char(';') + mask.Blank();
}

const TClassInfo& TCustomMaskEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCustomMaskEdit>("TCustomMaskEdit")
                                     .Parent<TCustomEdit>()
                                     .Property("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask));
    return info;
}

TCustomMaskEdit::TCustomMaskEdit(TComponent* owner) : TCustomEdit(owner) {}

void TCustomMaskEdit::SetEditMask(const QString& value)
{
    if (value == FEditMask)
        return;
    // Read while the old mask is still in force, because GetText strips the literals by FMask; the
    // value is then laid out again under the new mask.
    const QString text = GetText();
    FEditMask = value;
    FMask = TEditMask(value);
    FSettingText = true;
    EditWidget()->setInputMask(EditMaskToInputMask(FMask));
    // Cleared before SetText, which may raise the flag itself and clears it when done: it is a
    // plain flag, not a counter.
    FSettingText = false;
    SetText(text);
}

QString TCustomMaskEdit::EditText() const
{
    return EditWidget()->displayText();
}

void TCustomMaskEdit::SetEditText(const QString& value)
{
    if (value == EditText())
        return;
    FSettingText = true;
    if (FMask.IsMasked()) {
        // Qt fills the input positions in order: hand it only those.
        QString entered;
        const QList<TMaskPosition>& positions = FMask.Positions();
        // Mask position and character share an index, so "(12" gives "12". Characters beyond the
        // mask are dropped. A blank still takes its turn, as a space: "1_3" is handed over as "1
        // 3", not "13".
        for (int i = 0; i < positions.size() && i < value.size(); ++i)
            if (!positions.at(i).IsLiteral)
                entered += value.at(i) == FMask.Blank() ? QChar(u' ') : value.at(i);
        EditWidget()->setText(entered);
    } else {
        EditWidget()->setText(value);
    }
    FSettingText = false;
    // Text set by code counts as unmodified but is still announced through Change. The early
    // return for equal text skips both.
    SetModified(false);
    Change();
}

QString TCustomMaskEdit::GetText() const
{
    if (!FMask.IsMasked())
        return TCustomEdit::GetText();
    return FMask.Unformat(EditText());
}

void TCustomMaskEdit::SetText(const QString& value)
{
    if (!FMask.IsMasked()) {
        TCustomEdit::SetText(value);
        return;
    }
    SetEditText(FMask.Format(value, FMask.Blank()));
}

void TCustomMaskEdit::KeyPress(QChar& key)
{
    // Runs first, so the key checked below is the one the base class leaves. Control characters
    // such as Backspace are not checked against the mask.
    TCustomEdit::KeyPress(key);
    if (!FMask.IsMasked() || key.unicode() < u' ' || ReadOnly())
        return;
    const QList<TMaskPosition>& positions = FMask.Positions();
    // Typing replaces a selection, so the character lands at its start, wherever the caret is.
    int at = EditWidget()->hasSelectedText() ? EditWidget()->selectionStart() : EditWidget()->cursorPosition();
    // The caret passes over literals, unless the literal itself is typed.
    while (at < positions.size() && positions.at(at).IsLiteral && positions.at(at).Char != key)
        ++at;
    // With "(" as the first position and the caret at 0, typing 1 skips to the next position and
    // is tested there, while typing "(" stops on the literal itself. Past the last position any
    // character is dropped.
    if (at >= positions.size() || !positions.at(at).Accepts(key))
        key = QChar(0);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TMaskEdit, TCustomMaskEdit)

TMaskEdit::TMaskEdit(TComponent* owner) : TCustomMaskEdit(owner) {}
