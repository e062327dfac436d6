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
