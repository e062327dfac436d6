#pragma once

#include "PzXBoundHost.h"

#include "DBCtrls.h"

// The data-aware edit with a bound label. Delete is swallowed while the
// data source browses without editing on its own.
class TPzXDBEdit : public TPzXBoundWinHost<TDBEdit, false, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDBEdit(TComponent* owner);
    // No field, or the field's text is empty.
    virtual bool IsEmpty() const;

protected:
    void KeyDown(TWord& key, const TShiftState& shift) override;
};
