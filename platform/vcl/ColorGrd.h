#pragma once

#include "Controls.h"

// Sixteen colour cells in four rows of four. A left press picks the
// foreground colour, a right press the background colour.
class TColorGrid : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TColorGrid(TComponent* owner);

    int ForegroundIndex() const { return FForegroundIndex; }
    void SetForegroundIndex(int value);
    int BackgroundIndex() const { return FBackgroundIndex; }
    void SetBackgroundIndex(int value);
    bool ForegroundEnabled() const { return FForegroundEnabled; }
    void SetForegroundEnabled(bool value);
    bool BackgroundEnabled() const { return FBackgroundEnabled; }
    void SetBackgroundEnabled(bool value);
    TColor ForegroundColor() const { return ColorOf(FForegroundIndex); }
    TColor BackgroundColor() const { return ColorOf(FBackgroundIndex); }
    // The colour of a cell (0..15).
    static TColor ColorOf(int index);
    // The cell at a client point; -1 outside the cells.
    int CellAt(int x, int y) const;
    QRect CellRect(int index) const;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton button, const TShiftState& shift, int x, int y) override;
    void Paint(TCanvas* canvas) override;
    virtual void Change();

private:
    int FForegroundIndex = 0;
    int FBackgroundIndex = 15;
    bool FForegroundEnabled = true;
    bool FBackgroundEnabled = true;
};
