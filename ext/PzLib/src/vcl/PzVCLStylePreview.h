#pragma once

#include "Controls.h"

#include <QRect>
#include <QRegion>
#include <QStringList>

class QStyle;

// A control that paints a mock window in a named style: caption bar,
// frame, menu bar, three edits, four buttons and a check box. It paints
// nothing until it has a style.
class TPzVclStylesPreview : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzVclStylesPreview(TComponent* owner);

    // The style to paint with; empty for none.
    const QString& CustomStyle() const { return FCustomStyle; }
    void SetCustomStyle(const QString& styleName);
    // Lines in this order: the four menus, the text edit, the normal, hot,
    // pressed and disabled buttons, the required and read-only edits, the
    // check box. Missing lines keep the old captions.
    void SetCaptions(const QString& captions);
    // The twelve captions in the order SetCaptions takes them.
    QStringList Captions() const;
    // The colours inside the required and read-only edits; clDefault leaves
    // that edit out.
    void SetEditColors(TColor requiredColor, TColor readonlyColor);
    TColor EditRequiredColor() const { return FEditRequiredColor; }
    TColor EditReadonlyColor() const { return FEditReadonlyColor; }
    double Scale() const { return FScale; }
    // Multiplies the scale by m / d and repaints.
    void ChangeScale(int m, int d);

    // Where the painting puts the edits (0 text, 1 required, 2 read-only)
    // and the buttons (0 normal, 1 hot, 2 pressed, 3 disabled, 4 check box).
    QRect EditRect(int which) const;
    QRect ButtonRect(int which) const;
    // The frame sizes the style gives: caption height and side width.
    int CaptionHeight() const;
    int FrameWidth() const;
    // The outline the last painting gave the control: the style's outline
    // of a window with an active caption over the client rectangle (empty
    // before the first painting with a style, or when the style has none).
    const QRegion& WindowRegion() const { return FRegion; }

protected:
    void Paint(TCanvas* canvas) override;

private:
    int Scaled(double value) const;
    void ApplyWindowRegion(QStyle* style);

    QString FCustomStyle;
    TColor FEditRequiredColor = clDefault;
    TColor FEditReadonlyColor = clDefault;
    QStringList FCaptions;
    double FScale = 1.0;
    QRegion FRegion;
};
