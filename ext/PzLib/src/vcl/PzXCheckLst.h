#pragma once

#include "PzXBoundHost.h"

#include "StdCtrls.h"

// A check list box with a bound label. While ReadOnly, neither the Space
// key nor a press on a check box changes a check mark; selecting an item
// by its text still works.
class TPzXCheckListBox : public TPzXBoundWinHost<TCheckListBox, true, true>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXCheckListBox(TComponent* owner);

    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Every item, whatever ReadOnly and the items' enabled state say.
    void CheckAll();
    void UncheckAll();

protected:
    void KeyPress(QChar& key) override;
    bool ItemMouseDown(TMouseButton button, const TShiftState& shift, int x, int y) override;

private:
    bool FReadOnly = false;
};
