/*
 * Keeps range, position, style and colours in the control's own fields and pushes them to a
 * QProgressBar through UpdateBar after a change. In the marquee style a timer calls StepMarquee,
 * which advances the block and asks for a repaint; an event filter on the widget then takes over
 * that paint and draws the groove and the block MarqueeBlock returns. Stepping and drawing measure
 * the bar with the same two helpers, Inside and BlockLength, so the block wraps exactly when the
 * last of it has left the bar.
 */
#include "ProgressBar.h"

#include "Reflection.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QProgressBar>
#include <QStyleOptionProgressBar>
#include <QStylePainter>
#include <QTimer>

namespace {

// Paints the marquee: the bar's groove and the moving block in the bar's
// colour. The style's own busy bar runs at a speed of its own, so it is not
// drawn.
class TMarqueePainter : public QObject
{
public:
    // The bar is the parent and deletes the filter with itself; the control is only borrowed.
    TMarqueePainter(QProgressBar* bar, const TProgressBar* control) : QObject(bar), FBar(bar), FControl(control) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false passes the event on, so the normal style and events other than painting
        // keep the widget's own handling.
        if (watched != FBar || event->type() != QEvent::Paint
            || FControl->Style() != TProgressBarStyle::pbstMarquee)
            return false;
        QStylePainter painter(FBar);
        QStyleOptionProgressBar option;
        option.initFrom(FBar);
        // A fresh style option has the range 0..0, which styles take for a busy bar; 0..1 with no
        // progress describes a plain empty one.
        option.minimum = 0;
        option.maximum = 1;
        option.progress = 0;
        if (FBar->orientation() == Qt::Horizontal)
            option.state |= QStyle::State_Horizontal;
        painter.drawControl(QStyle::CE_ProgressBarGroove, option);
        painter.fillRect(FControl->MarqueeBlock(), FBar->palette().color(QPalette::Highlight));
        // Consumes the event, so QProgressBar does not paint its own bar over the block.
        return true;
    }

private:
    QProgressBar* FBar;
    const TProgressBar* FControl;
};

// The bar's inside: within its frame.
QRect Inside(const QWidget* bar)
{
    return bar->rect().adjusted(2, 2, -2, -2);
}

// A quarter of the bar along its direction, but at least 8 pixels: 146 gives 36, while 20 would
// give 5 and becomes 8.
int BlockLength(const QRect& inside, bool horizontal)
{
    const int length = horizontal ? inside.width() : inside.height();
    return std::max(8, length / 4);
}

} // namespace

const TClassInfo& TProgressBar::ClassInfo()
{
    // The Default values equal the members' initial values in the class, so a change on one side
    // needs the same change on the other.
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
    // A child of the bar, so Qt deletes it with the widget; the bar is also the connection's
    // context, which ends the callback at the same moment.
    FMarqueeTimer = new QTimer(BarWidget());
    FMarqueeTimer->setInterval(FMarqueeInterval);
    QObject::connect(FMarqueeTimer, &QTimer::timeout, BarWidget(), [this] { StepMarquee(); });
    BarWidget()->installEventFilter(new TMarqueePainter(BarWidget(), this));
    UpdateBar();
}

void TProgressBar::SetMarqueeInterval(int value)
{
    if (value <= 0)
        return;
    FMarqueeInterval = value;
    if (FMarqueeTimer)
        FMarqueeTimer->setInterval(value);
}

bool TProgressBar::MarqueeRunning() const
{
    return FStyle == TProgressBarStyle::pbstMarquee && FMarqueeTimer && FMarqueeTimer->isActive();
}

void TProgressBar::StepMarquee()
{
    QProgressBar* bar = BarWidget();
    if (!bar)
        return;
    const bool horizontal = FOrientation == TProgressBarOrientation::pbHorizontal;
    const QRect inside = Inside(bar);
    const int length = horizontal ? inside.width() : inside.height();
    FMarqueePosition += MarqueeStepPixels;
    // The wrap point includes the block's own length so that it slides out completely. For an
    // inside of 146 pixels and a block of 36 the limit is 182: the position runs 4, 8 up to 180,
    // and the next step, 184, becomes 0.
    if (FMarqueePosition >= length + BlockLength(inside, horizontal))
        FMarqueePosition = 0;
    bar->update();
}

QRect TProgressBar::MarqueeBlock() const
{
    QProgressBar* bar = BarWidget();
    if (!bar)
        return QRect();
    const bool horizontal = FOrientation == TProgressBarOrientation::pbHorizontal;
    const QRect inside = Inside(bar);
    const int block = BlockLength(inside, horizontal);
    // The block's leading edge moves right (up on a vertical bar).
    QRect rect = horizontal ? QRect(inside.left() + FMarqueePosition - block, inside.top(), block, inside.height())
                            : QRect(inside.left(), inside.bottom() + 1 - FMarqueePosition, inside.width(), block);
    // Cuts off what lies outside the frame. With the inside starting at 2 and a block of 36,
    // position 20 puts the left edge at -14 and leaves 20 pixels visible; position 0 leaves an
    // empty rectangle.
    return rect.intersected(inside);
}

QProgressBar* TProgressBar::BarWidget() const
{
    return static_cast<QProgressBar*>(Widget());
}

void TProgressBar::SetMin(int value)
{
    FMin = value;
    // Max follows a Min raised above it, because std::clamp needs ordered limits: with 0..100,
    // SetMin(120) gives 120..120 and position 120.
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
    // The overshoot is carried over: in 0..100, a step of 10 from 95 reaches 105 and lands on 5.
    // Landing exactly on Max stays there, and SetPosition clamps a result below Min or still above
    // Max.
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
        // Other setters come through here as well, so a running marquee is left alone; restarting
        // it would throw the block back to the start at a change of colour.
        if (FMarqueeTimer && !FMarqueeTimer->isActive()) {
            FMarqueePosition = 0;
            FMarqueeTimer->start();
        }
    } else {
        if (FMarqueeTimer)
            FMarqueeTimer->stop();
        // FPosition was kept up to date during the marquee, so returning to the normal style shows
        // the current value.
        bar->setRange(FMin, FMax);
        bar->setValue(FPosition);
    }
    // Both colours are written on each update, so going back to clDefault or clNone replaces an
    // earlier custom colour. The marquee block takes its colour from Highlight too.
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
