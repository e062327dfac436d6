#pragma once

#include "PzNumberBox.h"
#include "PzXBoundHost.h"

// The platform's number box with a bound label: right-aligned, the currency
// string after the number, compact spin buttons.
class TPzNumberBox : public TPzXBoundWinHost<TNumberBox, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzNumberBox(TComponent* owner);
    virtual bool IsEmpty() const { return Text().isEmpty(); }
};

// The data-aware number box with a bound label. Its base's isEmpty tells
// whether the field is null; IsTextEmpty whether the box shows nothing.
class TPzDBNumberBox : public TPzXBoundWinHost<TCustomDbNumberBox, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDBNumberBox(TComponent* owner);
    virtual bool IsTextEmpty() const { return Text().isEmpty(); }
};
