#pragma once

#include "PzXBoundHost.h"

#include "ExtCtrls.h"

// A radio group with a bound label; it keeps its own colour and is a tab stop.
class TPzXRadioGroup : public TPzXBoundWinHost<TRadioGroup, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXRadioGroup(TComponent* owner);
};

// An image with a bound label; never empty.
class TPzXImage : public TPzXBoundHost<TImage, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXImage(TComponent* owner);
    bool IsEmpty() const { return false; }
};

// A colour box with a bound label; its item height follows its font.
class TPzXColorBox : public TPzXBoundWinHost<TColorBox, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXColorBox(TComponent* owner);

protected:
    // The platform's handling, the item height for the new font, then the
    // label is placed again.
    void FontChanged() override;
};

#include "Splitter.h"

// A panel that honours the unit-wide bevel and border switches outside
// design mode: with NoBevels its bevels stay bvNone, with NoBorders its
// border stays bsNone.
class TPzXPanel : public TPanel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXPanel(TComponent* owner);

    void SetBevelInner(TBevelCut value);
    void SetBevelOuter(TBevelCut value);
    void SetBorderStyle(TBorderStyle value);

protected:
    bool Designing() const { return ComponentState().Contains(TComponentStateFlag::csDesigning); }
};

// A bar in the highlight colour with a bold caption in the highlight-text
// colour and its parent's font.
class TPzXTitle : public TPzXPanel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXTitle(TComponent* owner);
    void Loaded() override;
    void SetParent(TWinControl* parent) override;

protected:
    void ParentFontChanged() override;

private:
    void TakeTitleFont();
};

// A splitter that refuses to leave its neighbour at MinSize or below.
class TPzXSplitter : public TSplitter
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXSplitter(TComponent* owner);

protected:
    bool CanResize(int& newSize) override;
};
