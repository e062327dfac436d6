/*
 * Joins two tool buttons into one control and turns their clicks into OnUpClick and OnDownClick.
 * Both clicks pass through Pressed, which moves the focus first and calls the handler after. The
 * focus control is not owned, so a free notification clears the pointer when it goes away.
 */
#include "SpinButton.h"

#include "Reflection.h"

#include <QToolButton>

const TClassInfo& TSpinButton::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TSpinButton>("TSpinButton")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("OnUpClick", &TSpinButton::OnUpClick, &TSpinButton::OnUpClick)
                                     .Property("OnDownClick", &TSpinButton::OnDownClick, &TSpinButton::OnDownClick));
    return info;
}

TSpinButton::TSpinButton(TComponent* owner) : TWinControl(owner)
{
    FUp = new QToolButton(Widget());
    FDown = new QToolButton(Widget());
    FUp->setArrowType(Qt::UpArrow);
    FDown->setArrowType(Qt::DownArrow);
    // The buttons never take the focus themselves, and one held down keeps clicking, so its
    // handler runs repeatedly.
    for (QToolButton* button : {FUp, FDown}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
    }
    QObject::connect(FUp, &QToolButton::clicked, FUp, [this] { GuardedCall([this] { Pressed(true); }); });
    QObject::connect(FDown, &QToolButton::clicked, FDown, [this] { GuardedCall([this] { Pressed(false); }); });
    SetBoundsInternal(0, 0, 20, 25);
    Resize();
}

void TSpinButton::SetFocusControl(TWinControl* value)
{
    // The old control is released before the new one is registered, which also keeps setting the
    // same control twice correct.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = value;
    if (value)
        value->FreeNotification(this);
}

void TSpinButton::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    if (operation == TOperation::opRemove && component == FFocusControl)
        FFocusControl = nullptr;
}

void TSpinButton::Resize()
{
    TWinControl::Resize();
    const int half = Height() / 2;
    FUp->setGeometry(0, 0, Width(), half);
    // The lower button takes the odd pixel: a height of 25 gives 12 above and 13 below.
    FDown->setGeometry(0, half, Width(), Height() - half);
}

void TSpinButton::Pressed(bool up)
{
    if (FFocusControl && FFocusControl->CanFocus())
        FFocusControl->SetFocus();
    // Chosen after the focus has moved, so a handler already finds the focus control focused.
    const TNotifyEvent& handler = up ? OnUpClick : OnDownClick;
    if (handler)
        handler(this);
}
