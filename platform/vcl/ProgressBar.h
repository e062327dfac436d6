#pragma once

#include "Controls.h"

class QProgressBar;

enum class TProgressBarOrientation { pbHorizontal, pbVertical };
TAVORIN_ENUM_NAMES(TProgressBarOrientation, "pbHorizontal", "pbVertical");
enum class TProgressBarStyle { pbstNormal, pbstMarquee };
TAVORIN_ENUM_NAMES(TProgressBarStyle, "pbstNormal", "pbstMarquee");

// A bar that shows Position between Min and Max; the marquee style shows a
// moving bar instead (the range 0..0 of the widget).
class TProgressBar : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TProgressBar(TComponent* owner);

    int Min() const { return FMin; }
    void SetMin(int value);
    int Max() const { return FMax; }
    void SetMax(int value);
    int Position() const { return FPosition; }
    void SetPosition(int value);
    int Step() const { return FStep; }
    void SetStep(int value) { FStep = value; }
    void StepIt();
    void StepBy(int delta);
    TProgressBarOrientation Orientation() const { return FOrientation; }
    void SetOrientation(TProgressBarOrientation value);
    TProgressBarStyle Style() const { return FStyle; }
    void SetStyle(TProgressBarStyle value);
    // The colours of the bar and of its background; clDefault for the style's.
    TColor BarColor() const { return FBarColor; }
    void SetBarColor(TColor value);
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);

    QProgressBar* BarWidget() const;

protected:
    // Builds the widget's range, value and colours again.
    void UpdateBar();

private:
    int FMin = 0;
    int FMax = 100;
    int FPosition = 0;
    int FStep = 10;
    TProgressBarOrientation FOrientation = TProgressBarOrientation::pbHorizontal;
    TProgressBarStyle FStyle = TProgressBarStyle::pbstNormal;
    TColor FBarColor = clDefault;
    TColor FBackgroundColor = clDefault;
};
