#pragma once

#include "PzXBoundHost.h"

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
