/*
 * Declares an integer edit that keeps its bounds, step and read-only flag in fields, while value
 * and text are read from the spin box widget.
 */
#pragma once

#include "Controls.h"

class QSpinBox;

// An integer edit with up and down buttons. MinValue = MaxValue means no bounds.
class TSpinEdit : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TSpinEdit(TComponent* owner);

    int Value() const;
    void SetValue(int value);
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value);
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value);
    int Increment() const { return FIncrement; }
    void SetIncrement(int value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    QString GetText() const override;
    void SetText(const QString& value) override;

    TNotifyEvent OnChange;
    QSpinBox* SpinWidget() const;

private:
    void ApplyRange();

    // Both start at 0 and are therefore equal, so a new control is unbounded.
    int FMinValue = 0;
    int FMaxValue = 0;
    int FIncrement = 1;
    bool FReadOnly = false;
    bool FSettingText = false;
};
