#include "PzXExtCtrls.h"

#include "Reflection.h"

#include <QFontMetrics>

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

const TClassInfo& TPzXColorBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXColorBox>("TPzXColorBox")
            .Parent<TColorBox>()
            .Factory<TComponent*>()
            .Property("BoundCaption", [](const TPzXColorBox& c) { return c.BoundCaption(); },
                      [](TPzXColorBox& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXColorBox& c) { return c.BoundLabel(); })
            .Property("ItemHeight", [](const TPzXColorBox& c) { return c.ItemHeight(); },
                      [](TPzXColorBox& c, int v) { c.SetItemHeight(v); })
            .Stored(false));
    return info;
}

TPzXColorBox::TPzXColorBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

void TPzXColorBox::FontChanged()
{
    TColorBox::FontChanged();
    int charWidth = 0;
    int editHeight = 0;
    GetFontEditMetrics(Font(), Ctl3D(), charWidth, editHeight);
    const int textHeight = QFontMetrics(Font()->ToQFont()).height();
    const int extra = editHeight - textHeight;
    SetItemHeight(textHeight + extra - 6);
    if (FBoundLabel)
        SetBounds(Left(), Top(), Width(), Height());
}
