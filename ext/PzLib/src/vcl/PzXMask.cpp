/*
 * Builds the masked edit's class information once, on first use, with a factory that takes the
 * owner; IsEmpty and BoundLabel have getters alone, IsEmpty is not stored, and BoundCaption can
 * also be set.
 */
#include "PzXMask.h"

#include "Reflection.h"

const TClassInfo& TPzXMaskEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXMaskEdit>("TPzXMaskEdit")
            .Parent<TMaskEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXMaskEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXMaskEdit& c) { return c.BoundCaption(); },
                      [](TPzXMaskEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXMaskEdit& c) { return c.BoundLabel(); }));
    return info;
}

TPzXMaskEdit::TPzXMaskEdit(TComponent* owner) : TPzXBoundWinHost(owner) {}
