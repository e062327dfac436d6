#pragma once

#include "PzXBoundHost.h"

#include "ColorGrd.h"

// A colour grid with a bound label.
class TPzXColorGrid : public TPzXBoundWinHost<TColorGrid, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXColorGrid(TComponent* owner);
};
