/*
 * Wraps QSpinBox as an integer edit: the value lives in the widget, while the bounds, step and
 * read-only flag are kept here and pushed into it when they change. The widget's textChanged
 * signal comes back as OnChange. The widget clamps to the range in force, so set the bounds before
 * the value.
 */
#include "Spin.h"

#include "Reflection.h"

#include <QSpinBox>
#include <limits>

const TClassInfo& TSpinEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TSpinEdit>("TSpinEdit")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Increment", &TSpinEdit::Increment, &TSpinEdit::SetIncrement)
                                     .Default(1)
                                     .Property("MaxValue", &TSpinEdit::MaxValue, &TSpinEdit::SetMaxValue)
                                     .Property("MinValue", &TSpinEdit::MinValue, &TSpinEdit::SetMinValue)
                                     .Property("ReadOnly", &TSpinEdit::ReadOnly, &TSpinEdit::SetReadOnly)
                                     .Default(false)
                                     .Property("Value", &TSpinEdit::Value, &TSpinEdit::SetValue)
                                     .Property("OnChange", &TSpinEdit::OnChange, &TSpinEdit::OnChange));
    return info;
}

TSpinEdit::TSpinEdit(TComponent* owner) : TWinControl(owner, new TControlWidget<QSpinBox>(this))
{
    SetBoundsInternal(0, 0, 121, 23);
    SetTabStop(true);
    SpinWidget()->setFocusPolicy(Qt::StrongFocus);
    SetParentColor(false);
    SetColor(clWindow);
    // Runs before the signal below is connected, so setting up the range raises no OnChange.
    ApplyRange();
    // A change made by code, through SetValue or a range that clamps the value, raises OnChange
    // just as typing does.
    QObject::connect(SpinWidget(), &QSpinBox::textChanged, SpinWidget(), [this](const QString&) {
        if (!FSettingText)
            GuardedCall([this] {
                if (OnChange)
                    OnChange(this);
            });
    });
}

QSpinBox* TSpinEdit::SpinWidget() const
{
    return static_cast<QSpinBox*>(Widget());
}

void TSpinEdit::ApplyRange()
{
    // Equal bounds open the full int range, as the initial 0 and 0 do. Setting MaxValue to 100
    // then gives 0 to 100, and SetValue(150) ends at 100.
    if (FMinValue == FMaxValue)
        SpinWidget()->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    else
        SpinWidget()->setRange(FMinValue, FMaxValue);
}

int TSpinEdit::Value() const
{
    return SpinWidget()->value();
}

void TSpinEdit::SetValue(int value)
{
    SpinWidget()->setValue(value);
}

void TSpinEdit::SetMinValue(int value)
{
    FMinValue = value;
    ApplyRange();
}

void TSpinEdit::SetMaxValue(int value)
{
    FMaxValue = value;
    ApplyRange();
}

void TSpinEdit::SetIncrement(int value)
{
    FIncrement = value;
    SpinWidget()->setSingleStep(value);
}

void TSpinEdit::SetReadOnly(bool value)
{
    FReadOnly = value;
    // Holds back the user only: SetValue and SetText still change the value.
    SpinWidget()->setReadOnly(value);
}

QString TSpinEdit::GetText() const
{
    return SpinWidget()->text();
}

void TSpinEdit::SetText(const QString& value)
{
    bool ok = false;
    // Blanks around the number are dropped, so " 42 " gives 42. For "4x", an empty text or
    // 3000000000, which overflows int, ok stays false.
    const int number = value.trimmed().toInt(&ok);
    // A text that is no number leaves the value as it is.
    if (ok)
        SetValue(number);
}
