#pragma once

#include "PzXBoundHost.h"

#include "Mask.h"

// A masked edit with a bound label. A client-aligned one keeps the whole
// client area: no room is left for the caption.
class TPzXMaskEdit : public TPzXBoundWinHost<TMaskEdit, false, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXMaskEdit(TComponent* owner);
    // The text as the mask reports it.
    bool IsEmpty() const { return Text().isEmpty(); }
};
