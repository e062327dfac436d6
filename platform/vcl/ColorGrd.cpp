/*
 * Draws a palette of sixteen colours and lets the mouse choose two of them. A press goes from
 * MouseDown through CellAt to one of the index setters, which stores the index, asks for a repaint
 * and then calls Change. CellRect gives the geometry for both painting and hit testing, so what is
 * drawn and what can be clicked agree.
 */
#include "ColorGrd.h"

#include "Canvas.h"
#include "Reflection.h"

#include <QPainter>

namespace {
// The position in this array is the cell index, counted row by row from the top left.
constexpr TColor GridColors[16] = {clBlack, clMaroon, clGreen, clOlive,  clNavy,   clPurple, clTeal, clGray,
                                   clSilver, clRed,   clLime,  clYellow, clBlue,   clFuchsia, clAqua, clWhite};
}

const TClassInfo& TColorGrid::ClassInfo()
{
    // The defaults given here equal the initial field values in the class; change both together.
    static const TClassInfo info(TClassInfoBuilder<TColorGrid>("TColorGrid")
                                     .Parent<TCustomControl>()
                                     .Factory<TComponent*>()
                                     .Property("BackgroundEnabled", &TColorGrid::BackgroundEnabled,
                                               &TColorGrid::SetBackgroundEnabled)
                                     .Default(true)
                                     .Property("BackgroundIndex", &TColorGrid::BackgroundIndex,
                                               &TColorGrid::SetBackgroundIndex)
                                     .Default(15)
                                     .Property("ForegroundEnabled", &TColorGrid::ForegroundEnabled,
                                               &TColorGrid::SetForegroundEnabled)
                                     .Default(true)
                                     .Property("ForegroundIndex", &TColorGrid::ForegroundIndex,
                                               &TColorGrid::SetForegroundIndex)
                                     .Default(0)
                                     .Property("OnChange", &TColorGrid::OnChange, &TColorGrid::OnChange));
    return info;
}

TColorGrid::TColorGrid(TComponent* owner) : TCustomControl(owner)
{
    SetBoundsInternal(0, 0, 100, 100);
    SetTabStop(true);
}

TColor TColorGrid::ColorOf(int index)
{
    // An index outside the table gives clNone instead of reading past the array.
    return index >= 0 && index < 16 ? GridColors[index] : clNone;
}

// Values out of range and the current value are ignored, so OnChange runs for real changes alone.
// The enabled flag is not looked at here; it limits the mouse, not the program.
void TColorGrid::SetForegroundIndex(int value)
{
    if (value < 0 || value > 15 || value == FForegroundIndex)
        return;
    FForegroundIndex = value;
    Invalidate();
    Change();
}

void TColorGrid::SetBackgroundIndex(int value)
{
    if (value < 0 || value > 15 || value == FBackgroundIndex)
        return;
    FBackgroundIndex = value;
    Invalidate();
    Change();
}

// Affects the mark and the mouse; the chosen index stays and OnChange is not raised.
void TColorGrid::SetForegroundEnabled(bool value)
{
    FForegroundEnabled = value;
    Invalidate();
}

void TColorGrid::SetBackgroundEnabled(bool value)
{
    FBackgroundEnabled = value;
    Invalidate();
}

QRect TColorGrid::CellRect(int index) const
{
    if (index < 0 || index > 15)
        return QRect();
    // Whole-number division: at a width of 103 a cell is 25 wide and the last 3 columns of pixels
    // belong to no cell. In a 100 by 100 grid, index 6 is column 2, row 1, at (50, 25).
    const int w = Width() / 4;
    const int h = Height() / 4;
    return QRect((index % 4) * w, (index / 4) * h, w, h);
}

int TColorGrid::CellAt(int x, int y) const
{
    // Cells do not overlap, so the first hit is the answer. In a control narrower than 4 the cells
    // are empty and nothing is hit.
    for (int i = 0; i < 16; ++i)
        if (CellRect(i).contains(x, y))
            return i;
    return -1;
}

void TColorGrid::MouseDown(TMouseButton button, const TShiftState& shift, int x, int y)
{
    TCustomControl::MouseDown(button, shift, x, y);
    const int cell = CellAt(x, y);
    if (cell < 0)
        return;
    if (button == TMouseButton::mbLeft && FForegroundEnabled)
        SetForegroundIndex(cell);
    else if (button == TMouseButton::mbRight && FBackgroundEnabled)
        SetBackgroundIndex(cell);
}

void TColorGrid::Paint(TCanvas* canvas)
{
    QPainter* p = canvas->Painter();
    for (int i = 0; i < 16; ++i) {
        const QRect r = CellRect(i);
        p->fillRect(r, ColorToQColor(GridColors[i]));
        QString mark;
        if (FForegroundEnabled && i == FForegroundIndex)
            mark += QStringLiteral("FG");
        // If both choices are on the same cell, the mark reads FG/BG.
        if (FBackgroundEnabled && i == FBackgroundIndex)
            mark += mark.isEmpty() ? QStringLiteral("BG") : QStringLiteral("/BG");
        if (!mark.isEmpty()) {
            // White text on the first eight colours, black on the other eight, to keep the mark
            // readable.
            p->setPen(ColorToQColor(i < 8 ? clWhite : clBlack));
            p->drawText(r, Qt::AlignCenter, mark);
        }
    }
}

void TColorGrid::Change()
{
    if (OnChange)
        OnChange(this);
}
