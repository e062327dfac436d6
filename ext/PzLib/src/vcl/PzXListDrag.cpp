/*
 * Turns the mouse events of the attached lists' viewports into drag and drop. A press notes the
 * source list and start point, a long enough move switches dragging on, and a release looks up the
 * list under the mouse and calls FOnDrop. FLists holds plain pointers that Detach still follows,
 * so Detach has to run while the lists exist.
 */
#include "PzXListDrag.h"

#include "Controls.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>

void TPzXListDrag::Attach(TCustomListBox* list)
{
    FLists.push_back(list);
    list->ListWidget()->viewport()->installEventFilter(this);
}

void TPzXListDrag::Detach()
{
    for (TCustomListBox* list : FLists)
        if (QListWidget* widget = list->ListWidget())
            widget->viewport()->removeEventFilter(this);
    FLists.clear();
    FSource = nullptr;
    FDragging = false;
}

TCustomListBox* TPzXListDrag::ListOfViewport(const QObject* viewport) const
{
    for (TCustomListBox* list : FLists)
        if (list->ListWidget() && list->ListWidget()->viewport() == viewport)
            return list;
    return nullptr;
}

TCustomListBox* TPzXListDrag::ListAt(const QPoint& globalPoint, QPoint& local) const
{
    for (TCustomListBox* list : FLists) {
        QWidget* viewport = list->ListWidget() ? list->ListWidget()->viewport() : nullptr;
        if (!viewport || !viewport->isVisible())
            continue;
        // Each viewport has its own origin, so the global point is converted anew for each list
        // before the test.
        const QPoint point = viewport->mapFromGlobal(globalPoint);
        if (viewport->rect().contains(point)) {
            local = point;
            return list;
        }
    }
    return nullptr;
}

void TPzXListDrag::SetDragCursor(bool dragging)
{
    for (TCustomListBox* list : FLists)
        list->SetCursor(dragging ? crDrag : crDefault);
}

bool TPzXListDrag::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A press of another button clears the source, so the moves after it can't start a drag.
        FSource = me->button() == Qt::LeftButton ? ListOfViewport(watched) : nullptr;
        FDragging = false;
        FStart = me->position().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (!FSource || !(me->buttons() & Qt::LeftButton))
            return false;
        // The distance is the sum of both axes: with a drag distance of 10, a move by 6 and 4
        // starts the drag.
        if (!FDragging && (me->position().toPoint() - FStart).manhattanLength() >= QApplication::startDragDistance()) {
            FDragging = true;
            SetDragCursor(true);
        }
        // While dragging the list keeps its selection as it was.
        return FDragging;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        const bool drop = FDragging && me->button() == Qt::LeftButton;
        // Kept in a local because the fields are reset before the handler runs; a handler that
        // lets new mouse events in then finds no drag under way.
        TCustomListBox* source = FSource;
        if (FDragging)
            SetDragCursor(false);
        FSource = nullptr;
        FDragging = false;
        if (!drop)
            return false;
        QPoint local;
        // A release outside the lists drops nothing but is still consumed. The source can also be
        // its own target.
        if (TCustomListBox* target = ListAt(me->globalPosition().toPoint(), local))
            GuardedCall([&] { FOnDrop(target, source, local.x(), local.y()); });
        return true;
    }
    default:
        return false;
    }
}
