/*
 * Lets the user resize an aligned neighbour by dragging a bar. The widget turns left-button events
 * into BeginDrag, DragTo and EndDrag, with positions in the parent's coordinates. BeginDrag notes
 * the neighbour's size, later positions are turned into a new size from that start, and ResizeTo
 * applies the limits, asks OnCanResize and sets the bounds. ResizeTo can also be called without a
 * drag.
 */
#include "Splitter.h"

#include "Canvas.h"

#include "Reflection.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Forwards mouse events to the splitter while it is attached; the base widget gets each event
// afterwards in either case.
class TSplitterWidget : public TControlWidget<QWidget>
{
public:
    explicit TSplitterWidget(TSplitter* splitter) : TControlWidget<QWidget>(splitter), FSplitter(splitter) {}
    void DetachControl() override
    {
        TControlWidget<QWidget>::DetachControl();
        // Cleared so that mouse events arriving after the control is detached skip the splitter.
        FSplitter = nullptr;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        // The bar itself moves during a live resize, so a position relative to it would shift
        // under the mouse. The parent's coordinates stay put.
        if (FSplitter && e->button() == Qt::LeftButton)
            GuardedCall([&] { FSplitter->BeginDrag(mapToParent(e->position().toPoint())); });
        QWidget::mousePressEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (FSplitter && (e->buttons() & Qt::LeftButton))
            GuardedCall([&] { FSplitter->DragTo(mapToParent(e->position().toPoint())); });
        QWidget::mouseMoveEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (FSplitter && e->button() == Qt::LeftButton)
            GuardedCall([&] { FSplitter->EndDrag(mapToParent(e->position().toPoint())); });
        QWidget::mouseReleaseEvent(e);
    }

private:
    TSplitter* FSplitter;
};

} // namespace

const TClassInfo& TSplitter::ClassInfo()
{
    // The defaults repeat the initial values of the fields in the header, so change both together.
    static const TClassInfo info(TClassInfoBuilder<TSplitter>("TSplitter")
                                     .Parent<TGraphicControl>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap)
                                     .Default(true)
                                     .Property("Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled)
                                     .Default(false)
                                     .Property("MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize)
                                     .Default(30)
                                     .Property("ResizeStyle", &TSplitter::ResizeStyle, &TSplitter::SetResizeStyle)
                                     .Default(TResizeStyle::rsPattern)
                                     .Property("OnCanResize", &TSplitter::OnCanResize, &TSplitter::OnCanResize)
                                     .Property("OnMoved", &TSplitter::OnMoved, &TSplitter::OnMoved));
    return info;
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner, new TSplitterWidget(this))
{
    SetBoundsInternal(0, 0, 3, 100);
    SetAlign(TAlign::alLeft);
    SetCursor(crHSplit);
}

void TSplitter::SetBeveled(bool value)
{
    FBeveled = value;
    Invalidate();
}

TControl* TSplitter::FindResizeControl() const
{
    TWinControl* parent = Parent();
    // These alignments give no side on which a neighbour could be found.
    if (!parent || Align() == TAlign::alNone || Align() == TAlign::alClient || Align() == TAlign::alCustom)
        return nullptr;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (c == this || !c->Visible() || c->Align() != Align())
            continue;
        // Edges must meet exactly. With alLeft, a control at 0 with width 150 matches a splitter
        // whose Left is 150; a gap of one pixel does not match. The first match wins.
        const bool touches = Align() == TAlign::alLeft     ? c->Left() + c->Width() == Left()
                             : Align() == TAlign::alRight  ? c->Left() == Left() + Width()
                             : Align() == TAlign::alTop    ? c->Top() + c->Height() == Top()
                                                           : c->Top() == Top() + Height();
        if (touches)
            return c;
    }
    return nullptr;
}

bool TSplitter::CanResize(int& newSize)
{
    bool accept = true;
    if (OnCanResize)
        OnCanResize(this, newSize, accept);
    return accept;
}

bool TSplitter::ResizeTo(int newSize)
{
    TControl* target = FindResizeControl();
    if (!target)
        return false;
    // With MinSize 30, a size of 20 becomes 0 under AutoSnap and 30 without it.
    if (newSize < FMinSize)
        newSize = FAutoSnap ? 0 : FMinSize;
    if (newSize < 0)
        newSize = 0;
    // Asked after the limits are applied, and the handler may change newSize. Its result is used
    // as it is, without another check against MinSize.
    if (!CanResize(newSize))
        return false;
    // For alRight and alBottom the far edge has to stay fixed, so the position moves too: a
    // control at 200 with width 100 that shrinks to 80 goes to 220 and still ends at 300.
    if (Horizontal()) {
        if (Align() == TAlign::alLeft)
            target->SetWidth(newSize);
        else
            target->SetBounds(target->Left() + target->Width() - newSize, target->Top(), newSize, target->Height());
    } else {
        if (Align() == TAlign::alTop)
            target->SetHeight(newSize);
        else
            target->SetBounds(target->Left(), target->Top() + target->Height() - newSize, target->Width(), newSize);
    }
    if (OnMoved)
        OnMoved(this);
    return true;
}

void TSplitter::BeginDrag(const QPoint& at)
{
    // Without a neighbour this is null, and the later drag steps do nothing.
    FDragControl = FindResizeControl();
    FDragStart = at;
    if (FDragControl)
        FDragStartSize = Horizontal() ? FDragControl->Width() : FDragControl->Height();
}

int TSplitter::NewSizeAt(const QPoint& at) const
{
    // Measured from the start of the drag, not from the previous step, so limits applied on the
    // way do not add up to an offset. With alRight, a start at x 200, a size of 100 and a move to
    // 180 give 120.
    const int delta = Horizontal() ? at.x() - FDragStart.x() : at.y() - FDragStart.y();
    const bool grows = Align() == TAlign::alLeft || Align() == TAlign::alTop;
    return FDragStartSize + (grows ? delta : -delta);
}

void TSplitter::DragTo(const QPoint& at)
{
    // Only rsUpdate resizes during the drag; the other styles wait for the release.
    if (FDragControl && FResizeStyle == TResizeStyle::rsUpdate)
        ResizeTo(NewSizeAt(at));
}

void TSplitter::EndDrag(const QPoint& at)
{
    if (!FDragControl)
        return;
    const int size = NewSizeAt(at);
    // The drag is over before ResizeTo calls any handler. ResizeTo looks the neighbour up again,
    // and a click without movement also gets there, with the starting size.
    FDragControl = nullptr;
    ResizeTo(size);
}

void TSplitter::Paint(TCanvas* canvas)
{
    if (FBeveled) {
        QPainter* p = canvas->Painter();
        p->setPen(ColorToQColor(clBtnShadow));
        // The line runs along the right edge of an upright bar and along the bottom edge of a flat
        // one.
        if (Horizontal())
            p->drawLine(Width() - 1, 0, Width() - 1, Height());
        else
            p->drawLine(0, Height() - 1, Width(), Height() - 1);
    }
    TGraphicControl::Paint(canvas);
}
