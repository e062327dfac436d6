#include "ProgressBar.h"

#include "Reflection.h"

#include <QProgressBar>

const TClassInfo& TProgressBar::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TProgressBar>("TProgressBar")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax)
                                     .Default(100)
                                     .Property("Min", &TProgressBar::Min, &TProgressBar::SetMin)
                                     .Default(0)
                                     .Property("Orientation", &TProgressBar::Orientation,
                                               &TProgressBar::SetOrientation)
                                     .Default(TProgressBarOrientation::pbHorizontal)
                                     .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition)
                                     .Default(0)
                                     .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep)
                                     .Default(10)
                                     .Property("Style", &TProgressBar::Style, &TProgressBar::SetStyle)
                                     .Default(TProgressBarStyle::pbstNormal));
    return info;
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner, new TControlWidget<QProgressBar>(this))
{
    SetBoundsInternal(0, 0, 150, 17);
    BarWidget()->setTextVisible(false);
    UpdateBar();
}

QProgressBar* TProgressBar::BarWidget() const
{
    return static_cast<QProgressBar*>(Widget());
}

void TProgressBar::SetMin(int value)
{
    FMin = value;
    if (FMax < FMin)
        FMax = FMin;
    FPosition = std::clamp(FPosition, FMin, FMax);
    UpdateBar();
}

void TProgressBar::SetMax(int value)
{
    FMax = value;
    if (FMin > FMax)
        FMin = FMax;
    FPosition = std::clamp(FPosition, FMin, FMax);
    UpdateBar();
}

void TProgressBar::SetPosition(int value)
{
    FPosition = std::clamp(value, FMin, FMax);
    UpdateBar();
}

void TProgressBar::StepBy(int delta)
{
    // Stepping past the end starts again at the beginning, as the platform's bar does.
    int next = FPosition + delta;
    if (next > FMax)
        next = FMin + (next - FMax);
    SetPosition(next);
}

void TProgressBar::StepIt()
{
    StepBy(FStep);
}

void TProgressBar::SetOrientation(TProgressBarOrientation value)
{
    FOrientation = value;
    UpdateBar();
}

void TProgressBar::SetStyle(TProgressBarStyle value)
{
    FStyle = value;
    UpdateBar();
}

void TProgressBar::SetBarColor(TColor value)
{
    FBarColor = value;
    UpdateBar();
}

void TProgressBar::SetBackgroundColor(TColor value)
{
    FBackgroundColor = value;
    UpdateBar();
}

void TProgressBar::UpdateBar()
{
    QProgressBar* bar = BarWidget();
    if (!bar)
        return;
    bar->setOrientation(FOrientation == TProgressBarOrientation::pbHorizontal ? Qt::Horizontal : Qt::Vertical);
    if (FStyle == TProgressBarStyle::pbstMarquee) {
        bar->setRange(0, 0);
    } else {
        bar->setRange(FMin, FMax);
        bar->setValue(FPosition);
    }
    QPalette palette = bar->palette();
    if (FBarColor != clDefault && FBarColor != clNone)
        palette.setColor(QPalette::Highlight, ColorToQColor(FBarColor));
    else
        palette.setColor(QPalette::Highlight, ColorToQColor(clHighlight));
    if (FBackgroundColor != clDefault && FBackgroundColor != clNone)
        palette.setColor(QPalette::Base, ColorToQColor(FBackgroundColor));
    else
        palette.setColor(QPalette::Base, ColorToQColor(clWindow));
    bar->setPalette(palette);
}
