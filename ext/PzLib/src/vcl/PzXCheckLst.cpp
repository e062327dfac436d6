/*
 * A check list whose read-only state stops the user from toggling boxes, by space bar or mouse,
 * before the inherited handlers see the input. CheckAll and UncheckAll do not test that state, so
 * code can still change the checks.
 */
#include "PzXCheckLst.h"

#include "Reflection.h"
#include "StringList.h"

const TClassInfo& TPzXCheckListBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXCheckListBox>("TPzXCheckListBox")
            .Parent<TCheckListBox>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzXCheckListBox& c) { return c.BoundCaption(); },
                      [](TPzXCheckListBox& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXCheckListBox& c) { return c.BoundLabel(); })
            .Property("ReadOnly", &TPzXCheckListBox::ReadOnly, &TPzXCheckListBox::SetReadOnly)
            .Default(false));
    return info;
}

TPzXCheckListBox::TPzXCheckListBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

void TPzXCheckListBox::CheckAll()
{
    for (int i = 0; i < Items()->Count(); ++i)
        SetChecked(i, true);
}

void TPzXCheckListBox::UncheckAll()
{
    for (int i = 0; i < Items()->Count(); ++i)
        SetChecked(i, false);
}

void TPzXCheckListBox::KeyPress(QChar& key)
{
    if (FReadOnly && key == QLatin1Char(' ')) {
        // Clearing the key marks it as consumed, so callers further up see no character either.
        key = QChar(0);
        return;
    }
    TPzXBoundWinHost::KeyPress(key);
}

bool TPzXCheckListBox::ItemMouseDown(TMouseButton button, const TShiftState& shift, int x, int y)
{
    if (FReadOnly && button == TMouseButton::mbLeft) {
        const int index = ItemAtPos(x, y);
        // Only a left press on the box of an enabled item is swallowed; a press beside the box
        // still reaches the inherited handling.
        if (ItemEnabled(index) && OnCheckBox(index, x))
            return false;
    }
    return TPzXBoundWinHost::ItemMouseDown(button, shift, x, y);
}
