/*
 * Turns a text edit into a number box in which the text itself carries the value. Value() parses
 * the text each time and remembers the result in FValue, which serves as the fallback when the
 * text reads no number. Changes go the other way through SetValue, which formats the number for
 * the current mode, replaces the text and raises OnChangeValue. Buttons and keys both end in Step,
 * the one place where the bounds apply. KeyPress filters single characters, and DoExit repairs a
 * text that still cannot be read.
 */
#include "NumberBox.h"

#include "FormatSettings.h"
#include "Numbers.h"
#include "Reflection.h"

#include <QLineEdit>
#include <QToolButton>
#include <cmath>

const TClassInfo& TCustomNumberBox::ClassInfo()
{
    using B = TCustomNumberBox;
    // Built once, on the first call. The defaults repeat the initial values of the fields in the
    // header (Decimal 2, UseUpDownKeys true), so change both together.
    static const TClassInfo info(
        TClassInfoBuilder<B>("TCustomNumberBox")
            .Parent<TCustomEdit>()
            .Factory<TComponent*>()
            .Property("AcceptExpressions", &B::AcceptExpressions, &B::SetAcceptExpressions)
            .Default(false)
            .Property("Alignment", &B::Alignment, &B::SetAlignment)
            .Default(TAlignment::taLeftJustify)
            .Property("CurrencyString", &B::CurrencyString, &B::SetCurrencyString)
            .Property("CurrencyFormat", &B::CurrencyFormat, &B::SetCurrencyFormat)
            .Default(TNumberBoxCurrencyFormat::nbcfPrefix)
            .Property("Decimal", &B::Decimal, &B::SetDecimal)
            .Default(2)
            .Property("LargeStep", &B::LargeStep, &B::SetLargeStep)
            .Property("Mode", &B::Mode, &B::SetMode)
            .Default(TNumberBoxMode::nbmInteger)
            .Property("MinValue", &B::MinValue, &B::SetMinValue)
            .Property("MaxValue", &B::MaxValue, &B::SetMaxValue)
            .Property("SmallStep", &B::SmallStep, &B::SetSmallStep)
            .Property("Value", &B::Value, &B::SetValue)
            .Property("UseNaNValue", &B::UseNaNValue, &B::SetUseNaNValue)
            .Default(false)
            .Property("UseMouseWheel", &B::UseMouseWheel, &B::SetUseMouseWheel)
            .Default(false)
            .Property("UseUpDownKeys", &B::UseUpDownKeys, &B::SetUseUpDownKeys)
            .Default(true)
            .Property("Wrap", &B::Wrap, &B::SetWrap)
            .Default(false)
            .Property("NegativeValueColor", &B::NegativeValueColor, &B::SetNegativeValueColor)
            .Property("SpinButtonPlacement", &B::SpinButtonPlacement, &B::SetSpinButtonPlacement)
            .Default(TNumberBoxSpinButtonPlacement::nbspNone)
            .Property("OnChangeValue", &B::OnChangeValue, &B::OnChangeValue));
    return info;
}

// The currency string is copied at construction; a later change to FormatSettings does not reach
// an existing box.
TCustomNumberBox::TCustomNumberBox(TComponent* owner) : TCustomEdit(owner), FCurrencyString(FormatSettings.CurrencyString)
{
    // The edit widget is the Qt parent of both buttons and deletes them, so the raw pointers need
    // no cleanup.
    FUpButton = new QToolButton(EditWidget());
    FDownButton = new QToolButton(EditWidget());
    FUpButton->setArrowType(Qt::UpArrow);
    FDownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* button : {FUpButton, FDownButton}) {
        // Without focus on the buttons, a click leaves the caret in the edit and does not count as
        // leaving the box.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        // A button held down keeps sending clicks, each of which makes one step.
        button->setAutoRepeat(true);
        button->hide();
    }
    QObject::connect(FUpButton, &QToolButton::clicked, FUpButton, [this] { GuardedCall([this] { SpinButtonClick(true); }); });
    QObject::connect(FDownButton, &QToolButton::clicked, FDownButton,
                     [this] { GuardedCall([this] { SpinButtonClick(false); }); });
    UpdateText();
}

void TCustomNumberBox::SetMode(TNumberBoxMode value)
{
    if (value == FMode)
        return;
    // Read under the old mode, since integer mode would cut the text. Going from float to integer,
    // "2.75" is read as 2.75 and shown as "3"; read after the switch it would give 2. Value() has
    // just refreshed FValue, so SetValue sees no change and OnChangeValue stays silent.
    const double v = Value();
    FMode = value;
    SetValue(v);
}

void TCustomNumberBox::SetDecimal(int value)
{
    if (value < 0 || value == FDecimal)
        return;
    // Fewer digits lose precision for good, as the shortened text is what gets read next: 1.2345
    // becomes "1.23" at two digits, and "1.2300" when set back to four.
    const double v = Value();
    FDecimal = value;
    SetValue(v);
}

void TCustomNumberBox::SetCurrencyString(const QString& value)
{
    // The old string must still be in place here, because ReadNumber strips it from the text. With
    // a new one set first, "$5.00" would not parse and the last FValue would be used.
    const double v = Value();
    FCurrencyString = value;
    SetValue(v);
}

void TCustomNumberBox::SetCurrencyFormat(TNumberBoxCurrencyFormat value)
{
    const double v = Value();
    FCurrencyFormat = value;
    SetValue(v);
}

void TCustomNumberBox::SetAlignment(TAlignment value)
{
    FAlignment = value;
    switch (value) {
    // setAlignment replaces all flags, so the vertical centring has to be given again each time.
    case TAlignment::taRightJustify: EditWidget()->setAlignment(Qt::AlignRight | Qt::AlignVCenter); break;
    case TAlignment::taCenter: EditWidget()->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter); break;
    default: EditWidget()->setAlignment(Qt::AlignLeft | Qt::AlignVCenter); break;
    }
}

void TCustomNumberBox::SetSpinButtonPlacement(TNumberBoxSpinButtonPlacement value)
{
    FPlacement = value;
    PlaceButtons();
}

void TCustomNumberBox::PlaceButtons()
{
    const bool shown = FPlacement != TNumberBoxSpinButtonPlacement::nbspNone;
    FUpButton->setVisible(shown);
    FDownButton->setVisible(shown);
    if (!shown) {
        EditWidget()->setTextMargins(0, 0, 0, 0);
        return;
    }
    // Leaves 2 pixels free above and below; the minimum of 2 gives each compact button at least
    // one pixel of height.
    const int h = qMax(2, Height() - 4);
    if (FPlacement == TNumberBoxSpinButtonPlacement::nbspCompact) {
        // One column of two half-height buttons at the right end.
        const int w = qMax(8, h * 3 / 4);
        FUpButton->setGeometry(Width() - w - 2, 2, w, h / 2);
        // The lower button takes the odd pixel. At height 25, h is 21 and w is 15: the upper one
        // is 10 high from y 2, the lower one 11 high from y 12.
        FDownButton->setGeometry(Width() - w - 2, 2 + h / 2, w, h - h / 2);
        EditWidget()->setTextMargins(0, 0, w + 2, 0);
    } else {
        // Side by side: down at the left end, up at the right end.
        FDownButton->setGeometry(2, 2, h, h);
        FUpButton->setGeometry(Width() - h - 2, 2, h, h);
        EditWidget()->setTextMargins(h + 2, 0, h + 2, 0);
    }
}

void TCustomNumberBox::Resize()
{
    TCustomEdit::Resize();
    // The buttons have absolute positions, so each new size needs them placed again.
    PlaceButtons();
}

QString TCustomNumberBox::FormatValue(double value) const
{
    // Rounds halves away from zero (2.5 gives "3", -2.5 gives "-3"), whereas ReadNumber cuts off a
    // typed fraction.
    if (FMode == TNumberBoxMode::nbmInteger)
        return QString::number(int64_t(std::llround(value)));
    QString format = QStringLiteral("0");
    if (FDecimal > 0)
        format += u'.' + QString(FDecimal, u'0');
    QString text = FormatFloat(format, value);
    // The sign stays with the number, so -5 with the prefix "$" gives "$-5.00". An empty currency
    // string skips the switch and so adds no stray blank.
    if (FMode == TNumberBoxMode::nbmCurrency && !FCurrencyString.isEmpty()) {
        switch (FCurrencyFormat) {
        case TNumberBoxCurrencyFormat::nbcfPrefix: text = FCurrencyString + text; break;
        case TNumberBoxCurrencyFormat::nbcfPostfix: text += FCurrencyString; break;
        case TNumberBoxCurrencyFormat::nbcfPrefixSpace: text = FCurrencyString + u' ' + text; break;
        case TNumberBoxCurrencyFormat::nbcfPostfixSpace: text += u' ' + FCurrencyString; break;
        }
    }
    return text;
}

bool TCustomNumberBox::ReadNumber(const QString& text, double& value) const
{
    QString t = text;
    // Removed before trimming, so that the blank in "$ 5.00" goes too. The string is taken out
    // wherever it stands, which makes all four formats readable.
    if (!FCurrencyString.isEmpty())
        t.remove(FCurrencyString);
    t = t.trimmed();
    t.remove(FormatSettings.ThousandSeparator);
    // An emptied box counts as 0 and not as a failure; a lone "-" does fail and keeps the last
    // value.
    if (t.isEmpty()) {
        value = 0;
        return true;
    }
    if (!TryStrToFloat(t, value))
        return false;
    if (FMode == TNumberBoxMode::nbmInteger)
        value = std::trunc(value);
    return true;
}

double TCustomNumberBox::Value() const
{
    double v = 0;
    // FValue is mutable so that this const read can store the number; on failure it keeps its old
    // content.
    if (ReadNumber(Text(), v))
        FValue = v;
    return FValue;
}

int64_t TCustomNumberBox::ValueInt() const
{
    return int64_t(std::llround(Value()));
}

void TCustomNumberBox::SetValue(double value)
{
    // The last value stored, which may be older than text typed since. The given number is not
    // clamped here. In integer mode 2.6 is stored and compared as 2.6, but shown as "3", which the
    // next Value() reads.
    const double old = FValue;
    FValue = value;
    SetText(FormatValue(value));
    if (old != value && OnChangeValue)
        OnChangeValue(this);
}

void TCustomNumberBox::UpdateText()
{
    // Normalizes the text without raising OnChangeValue.
    SetText(FormatValue(Value()));
}

double TCustomNumberBox::Clamp(double value) const
{
    // With both bounds at their initial 0, values are unlimited.
    if (FMinValue >= FMaxValue)
        return value;
    // Wrapping jumps to the opposite bound and drops the excess: in 0 to 10, 9 plus 5 gives 0, not
    // 4.
    if (value < FMinValue)
        return FWrap ? FMaxValue : FMinValue;
    if (value > FMaxValue)
        return FWrap ? FMinValue : FMaxValue;
    return value;
}

void TCustomNumberBox::Step(bool up, bool large)
{
    const double step = large ? FLargeStep : FSmallStep;
    // Starts from the typed text, so a number out of range comes back on the next step: with
    // bounds 0 to 10 and no wrap, 50 goes to 51 and then to 10.
    SetValue(Clamp(Value() + (up ? step : -step)));
}

void TCustomNumberBox::SpinButtonClick(bool up)
{
    // Step itself checks neither state, so calls from code still work on a read-only box.
    if (!ReadOnly() && Enabled())
        Step(up, false);
}

void TCustomNumberBox::KeyDown(TWord& key, const TShiftState& shift)
{
    TCustomEdit::KeyDown(key, shift);
    if (!FUseUpDownKeys || ReadOnly())
        return;
    // The base class ran first; a key it has set to 0 matches no case. Each handled key is zeroed
    // to mark it as used.
    switch (key) {
    case VK_UP: Step(true, false); key = 0; break;
    case VK_DOWN: Step(false, false); key = 0; break;
    case VK_PRIOR: Step(true, true); key = 0; break;
    case VK_NEXT: Step(false, true); key = 0; break;
    default: break;
    }
}

void TCustomNumberBox::KeyPress(QChar& key)
{
    TCustomEdit::KeyPress(key);
    // Control characters such as backspace (8) and Enter (13) pass unfiltered.
    if (key.isNull() || key.unicode() < 32)
        return;
    // Either mark typed becomes the decimal separator, so this must come before the check below.
    if (FMode != TNumberBoxMode::nbmInteger && (key == u'.' || key == u','))
        key = FormatSettings.DecimalSeparator;
    // Judges one character without its position: "--5" can be typed and is caught in DoExit.
    bool accept = (key >= u'0' && key <= u'9') || key == u'-' || key == u'+'
                  || (FMode != TNumberBoxMode::nbmInteger && key == FormatSettings.DecimalSeparator);
    if (FAcceptExpressions && QStringLiteral("*/()^ ").contains(key))
        accept = true;
    // The handler has the last word: it can refuse a digit or admit another character, but cannot
    // replace the character.
    if (OnValidateChar)
        OnValidateChar(this, key, accept);
    if (!accept)
        key = QChar();
}

void TCustomNumberBox::DoExit()
{
    // A text that reads no number goes back to the last value.
    double v = 0;
    // Done before the base call, so that whatever it triggers finds a readable text. A text that
    // does parse stays as typed: "5" is not turned into "5.00".
    if (!ReadNumber(Text(), v))
        UpdateText();
    TCustomEdit::DoExit();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TNumberBox, TCustomNumberBox)

TNumberBox::TNumberBox(TComponent* owner) : TCustomNumberBox(owner) {}
