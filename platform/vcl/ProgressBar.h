#pragma once

#include "Controls.h"

class QProgressBar;
class QTimer;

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

    // The marquee: a block that moves across the bar by MarqueeStepPixels
    // every MarqueeInterval milliseconds, entering again at the start when
    // it has left the end.
    static constexpr int MarqueeStepPixels = 4;
    int MarqueeInterval() const { return FMarqueeInterval; }
    // A value of 0 or less is ignored.
    void SetMarqueeInterval(int value);
    // The block's leading edge, in pixels from the start of the bar's inside.
    int MarqueePosition() const { return FMarqueePosition; }
    // Whether the block is moving (the marquee style, its timer running).
    bool MarqueeRunning() const;
    // One move of the block (what the timer runs).
    void StepMarquee();
    // Where the block is drawn now, in the bar's coordinates.
    QRect MarqueeBlock() const;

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
    int FMarqueeInterval = 10;
    int FMarqueePosition = 0;
    QTimer* FMarqueeTimer = nullptr;
};
