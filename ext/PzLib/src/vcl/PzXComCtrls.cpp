#include "PzXComCtrls.h"

#include "Reflection.h"

const TClassInfo& TPzXSpinEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXSpinEdit>("TPzXSpinEdit")
            .Parent<TSpinEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXSpinEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXSpinEdit& c) { return c.BoundCaption(); },
                      [](TPzXSpinEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXSpinEdit& c) { return c.BoundLabel(); })
            .Property("BevelInner", &TPzXSpinEdit::BevelInner, &TPzXSpinEdit::BevelInner)
            .Default(TBevelCut::bvRaised)
            .Property("BevelOuter", &TPzXSpinEdit::BevelOuter, &TPzXSpinEdit::BevelOuter)
            .Default(TBevelCut::bvLowered)
            .Property("BorderStyle", &TPzXSpinEdit::BorderStyle, &TPzXSpinEdit::BorderStyle)
            .Default(TBorderStyle::bsSingle)
            .Property("BevelEdges", &TPzXSpinEdit::BevelEdges, &TPzXSpinEdit::BevelEdges)
            .Property("BevelKind", &TPzXSpinEdit::BevelKind, &TPzXSpinEdit::BevelKind)
            .Default(TBevelKind::bkNone)
            .Property("OriginalColor", [](const TPzXSpinEdit& c) { return c.OriginalColor(); },
                      [](TPzXSpinEdit& c, TColor v) { c.SetOriginalColor(v); })
            .Stored(false));
    return info;
}

TPzXSpinEdit::TPzXSpinEdit(TComponent* owner) : TPzXBoundWinHost(owner), FOriginalColor(Color()) {}

const TClassInfo& TPzXRichEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXRichEdit>("TPzXRichEdit")
            .Parent<TRichEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXRichEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXRichEdit& c) { return c.BoundCaption(); },
                      [](TPzXRichEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXRichEdit& c) { return c.BoundLabel(); }));
    return info;
}

TPzXRichEdit::TPzXRichEdit(TComponent* owner) : TPzXBoundWinHost(owner) {}
