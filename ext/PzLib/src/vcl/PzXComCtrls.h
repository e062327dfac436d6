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

// A rich edit with a bound label; it never counts as empty.
class TPzXRichEdit : public TPzXBoundWinHost<TRichEdit, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXRichEdit(TComponent* owner);
    bool IsEmpty() const { return false; }
};
