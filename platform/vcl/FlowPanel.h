#pragma once

#include "ExtCtrls.h"

// A panel that places its visible children one after another from left to
// right, starting a new row when the next one does not fit; every child
// keeps ControlMargin pixels around it. With AutoSize the panel's height
// follows its rows.
class TFlowPanel : public TCustomPanel
{
    TAVORIN_CLASS_INFO

public:
    explicit TFlowPanel(TComponent* owner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    int ControlMargin() const { return FControlMargin; }
    void SetControlMargin(int value);

protected:
    void AlignControls(QRect rect) override;

private:
    bool FAutoSize = false;
    int FControlMargin = 0;
    bool FSizing = false;
};
