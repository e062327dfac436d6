#pragma once

#include "PzXBoundHost.h"

#include "RichEdit.h"
#include "Spin.h"

// A spin edit with a bound label and the focus colour. A client-aligned one
// keeps the whole client area. Its bevels and border are published so that
// the style attributes reach it by name.
class TPzXSpinEdit : public TPzXBoundWinHost<TSpinEdit, false, false>, public IPzXFocusColorHost
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXSpinEdit(TComponent* owner);

    bool IsEmpty() const { return Text().isEmpty(); }
    TColor OriginalColor() const override { return FOriginalColor; }
    void SetOriginalColor(TColor value) override { FOriginalColor = value; }

    TBevelCut BevelInner = TBevelCut::bvRaised;
    TBevelCut BevelOuter = TBevelCut::bvLowered;
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
    TBevelEdges BevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
    TBevelKind BevelKind = TBevelKind::bkNone;

private:
    TColor FOriginalColor;
};

#include "ComCtrls.h"

// A report list that honours the bevel and border switches; a left press
// or double click on empty space keeps the selection.
class TPzXListView : public TListView
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXListView(TComponent* owner);
    ~TPzXListView() override;

    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    const TBevelEdges& BevelEdges() const { return FBevelEdges; }
    void SetBevelEdges(const TBevelEdges& value) { FBevelEdges = value; }

private:
    class TEmptySpaceFilter;
    TEmptySpaceFilter* FFilter = nullptr;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    TBevelEdges FBevelEdges{TBevelEdge::beLeft, TBevelEdge::beTop, TBevelEdge::beRight, TBevelEdge::beBottom};
};

#include "TabControl.h"

// After a tab or a page was closed by its close button; the index it had.
using TCloseTabEvent = std::function<void(TObject* sender, int itemIndex)>;

class TPzTabCloseButtons;

// A page control that can show a close glyph at the right of every tab.
// The glyphs are drawn when the control is owner-drawn or a custom style is
// active; a left click on one frees that page.
class TPzXPageControl : public TPageControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXPageControl(TComponent* owner);
    ~TPzXPageControl() override;

    bool ShowCloseButton() const { return FShowCloseButton; }
    void SetShowCloseButton(bool value);
    bool OwnerDraw() const { return FOwnerDraw; }
    void SetOwnerDraw(bool value);
    // The page loses its parent and is freed; then OnCloseButtonClick.
    virtual void ClosePage(int index);
    // On: every caption trimmed and followed by 8 blanks, one close
    // rectangle per page; off: captions trimmed, no rectangles.
    void UpdateCloseButtons();

    // The close glyph's rectangle of a tab in client coordinates (empty
    // while it is not drawn); how many there are; the tab whose glyph is
    // under the mouse (-1 for none).
    QRect CloseButtonRect(int index) const;
    int CloseButtonCount() const;
    int HotIndex() const;

    TCloseTabEvent OnCloseButtonClick;

private:
    std::unique_ptr<TPzTabCloseButtons> FButtons;
    bool FShowCloseButton = false;
    bool FOwnerDraw = false;
};

// A tab control with the same close glyphs; a click on one deletes the tab.
class TPzXTabControl : public TTabControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXTabControl(TComponent* owner);
    ~TPzXTabControl() override;

    bool ShowCloseButton() const { return FShowCloseButton; }
    // Stores and updates even when unchanged.
    void SetShowCloseButton(bool value);
    // The tab leaves Tabs; then OnCloseButtonClick.
    virtual void CloseTab(int index);
    void UpdateCloseButtons();

    QRect CloseButtonRect(int index) const;
    int CloseButtonCount() const;
    int HotIndex() const;

    TCloseTabEvent OnCloseButtonClick;

private:
    std::unique_ptr<TPzTabCloseButtons> FButtons;
    bool FShowCloseButton = false;
};

// A rich edit with a bound label; it never counts as empty.
class TPzXRichEdit : public TPzXBoundWinHost<TRichEdit, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXRichEdit(TComponent* owner);
    bool IsEmpty() const { return false; }
};
