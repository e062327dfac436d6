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
