#pragma once

// Dragging items of list boxes with the mouse: a left press, a move past
// the platform's drag distance and a release over one of the attached lists
// is a drop on that list, at the release point in its client coordinates.
// The drag cursor shows while dragging.

#include <QObject>
#include <QPoint>
#include <functional>
#include <vector>

class TCustomListBox;

class TPzXListDrag : public QObject
{
public:
    using TDropEvent = std::function<void(TCustomListBox* target, TCustomListBox* source, int x, int y)>;

    explicit TPzXListDrag(TDropEvent onDrop) : FOnDrop(std::move(onDrop)) {}
    // Items of `list` can be dragged, and dropped on it.
    void Attach(TCustomListBox* list);
    // No more drops: the owner of the lists is going away.
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    TCustomListBox* ListOfViewport(const QObject* viewport) const;
    TCustomListBox* ListAt(const QPoint& globalPoint, QPoint& local) const;
    void SetDragCursor(bool dragging);

    TDropEvent FOnDrop;
    std::vector<TCustomListBox*> FLists;
    TCustomListBox* FSource = nullptr;
    bool FDragging = false;
    QPoint FStart;
};
