/*
 * A data-aware edit publishes its bound label and its emptiness as class properties, and filters
 * the Delete key before the base edit sees it.
 */
#include "PzXDBCtrls.h"

#include "DataSource.h"
#include "Fields.h"
#include "Reflection.h"

const TClassInfo& TPzXDBEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXDBEdit>("TPzXDBEdit")
            .Parent<TDBEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXDBEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXDBEdit& c) { return c.BoundCaption(); },
                      [](TPzXDBEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXDBEdit& c) { return c.BoundLabel(); }));
    return info;
}

TPzXDBEdit::TPzXDBEdit(TComponent* owner) : TPzXBoundWinHost(owner)
{
    ApplyStyleAttributes(this);
}

bool TPzXDBEdit::IsEmpty() const
{
    return !Field() || Field()->AsString().isEmpty();
}

void TPzXDBEdit::KeyDown(TWord& key, const TShiftState& shift)
{
    // A key of 0 marks the press as handled, and the return keeps it from the base class. With
    // AutoEdit on, or in a state other than browse, Delete goes through.
    if (key == VK_DELETE && DataSource() && DataSource()->State() == TDataSetState::dsBrowse
        && !DataSource()->AutoEdit()) {
        key = 0;
        return;
    }
    TPzXBoundWinHost::KeyDown(key, shift);
}
