#pragma once

#include "Controls.h"

#include <functional>

enum class TResizeStyle { rsNone, rsLine, rsUpdate, rsPattern };
TAVORIN_ENUM_NAMES(TResizeStyle, "rsNone", "rsLine", "rsUpdate", "rsPattern");

using TCanResizeEvent = std::function<void(TObject* sender, int& newSize, bool& accept)>;

// A bar between an aligned control and the rest of its parent: dragging it
// gives that neighbour a new width (left or right) or height (top or
// bottom), through the parent's alignment pass. A size below MinSize snaps
// to 0 with AutoSnap, else it stays at MinSize.
class TSplitter : public TGraphicControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TSplitter(TComponent* owner);

    int MinSize() const { return FMinSize; }
    void SetMinSize(int value) { FMinSize = value < 1 ? 1 : value; }
    bool AutoSnap() const { return FAutoSnap; }
    void SetAutoSnap(bool value) { FAutoSnap = value; }
    bool Beveled() const { return FBeveled; }
    void SetBeveled(bool value);
    TResizeStyle ResizeStyle() const { return FResizeStyle; }
    void SetResizeStyle(TResizeStyle value) { FResizeStyle = value; }

    // The control the splitter resizes: the visible one aligned to the same
    // side that touches it; nullptr without one.
    TControl* FindResizeControl() const;
    // Gives the neighbour this size, as a drag ending there does; false
    // when there is no neighbour or the size is refused.
    bool ResizeTo(int newSize);

    TCanResizeEvent OnCanResize;
    TNotifyEvent OnMoved;

    // Drag steps in the parent's client coordinates (the widget calls them).
    void BeginDrag(const QPoint& at);
    void DragTo(const QPoint& at);
    void EndDrag(const QPoint& at);

protected:
    // Asks OnCanResize; true when the size may be taken (it may be changed).
    virtual bool CanResize(int& newSize);
    void Paint(TCanvas* canvas) override;

private:
    bool Horizontal() const { return Align() == TAlign::alLeft || Align() == TAlign::alRight; }
    int NewSizeAt(const QPoint& at) const;

    int FMinSize = 30;
    bool FAutoSnap = true;
    bool FBeveled = false;
    TResizeStyle FResizeStyle = TResizeStyle::rsPattern;
    TControl* FDragControl = nullptr;
    QPoint FDragStart;
    int FDragStartSize = 0;
};
