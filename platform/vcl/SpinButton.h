#pragma once

#include "Controls.h"

class QToolButton;

// Two arrow buttons, up above down, that tell a click on either; the
// focus control takes the focus when one is pressed.
class TSpinButton : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TSpinButton(TComponent* owner);

    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);
    QToolButton* UpButton() const { return FUp; }
    QToolButton* DownButton() const { return FDown; }

    TNotifyEvent OnUpClick;
    TNotifyEvent OnDownClick;

protected:
    void Notification(TComponent* component, TOperation operation) override;
    void Resize() override;

private:
    void Pressed(bool up);

    QToolButton* FUp = nullptr;
    QToolButton* FDown = nullptr;
    TWinControl* FFocusControl = nullptr;
};
