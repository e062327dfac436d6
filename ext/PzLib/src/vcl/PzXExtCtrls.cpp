#include "PzXExtCtrls.h"

#include "Reflection.h"

const TClassInfo& TPzXRadioGroup::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXRadioGroup>("TPzXRadioGroup")
            .Parent<TRadioGroup>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzXRadioGroup& c) { return c.BoundCaption(); },
                      [](TPzXRadioGroup& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXRadioGroup& c) { return c.BoundLabel(); })
            .Property("ParentColor", [](const TPzXRadioGroup& c) { return c.ParentColor(); },
                      [](TPzXRadioGroup& c, bool v) { c.SetParentColor(v); })
            .Default(false)
            .Property("TabStop", [](const TPzXRadioGroup& c) { return c.TabStop(); },
                      [](TPzXRadioGroup& c, bool v) { c.SetTabStop(v); })
            .Default(true));
    return info;
}

TPzXRadioGroup::TPzXRadioGroup(TComponent* owner) : TPzXBoundWinHost(owner)
{
    SetParentColor(false);
    SetTabStop(true);
}

const TClassInfo& TPzXImage::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXImage>("TPzXImage")
            .Parent<TImage>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXImage& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXImage& c) { return c.BoundCaption(); },
                      [](TPzXImage& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXImage& c) { return c.BoundLabel(); }));
    return info;
}

TPzXImage::TPzXImage(TComponent* owner) : TPzXBoundHost(owner) {}
