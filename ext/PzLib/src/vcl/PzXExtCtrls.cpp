/*
 * Extends the platform's radio group, image, colour box, panel and splitter with bound labels,
 * font-driven sizes and look rules, and describes each class for reflection in its ClassInfo().
 * The panel passes bevels and border through shared switches before they reach the base class, and
 * the title bar is built on that panel. The title takes its font from its parent and then puts its
 * own colour and style on top, so that last step has to follow every font copy.
 */
#include "PzXExtCtrls.h"

#include "Reflection.h"

#include <QFontMetrics>

const TClassInfo& TPzXRadioGroup::ClassInfo()
{
    // The local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid.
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
    // Both values match the Default entries in ClassInfo(). A property at its declared default is
    // normally left out of a saved form, so the two places must change together.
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
    // ItemHeight is marked as not stored because FontChanged works it out from the font.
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
    // The text height cancels out, which leaves editHeight - 6. With a text height of 16 and an
    // edit height of 24, extra is 8 and the item height becomes 18.
    SetItemHeight(textHeight + extra - 6);
    // The bounds are passed unchanged; the call is made only so that the label follows the new
    // size.
    if (FBoundLabel)
        SetBounds(Left(), Top(), Width(), Height());
}

// --- Panel, title, splitter ---------------------------------------------------

const TClassInfo& TPzXPanel::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXPanel>("TPzXPanel")
            .Parent<TPanel>()
            .Factory<TComponent*>()
            .Property("BevelInner", &TCustomPanel::BevelInner, &TPzXPanel::SetBevelInner)
            .Default(TBevelCut::bvNone)
            .Property("BevelOuter", &TCustomPanel::BevelOuter, &TPzXPanel::SetBevelOuter)
            .Default(TBevelCut::bvRaised)
            .Property("BorderStyle", &TCustomPanel::BorderStyle, &TPzXPanel::SetBorderStyle)
            .Default(TBorderStyle::bsNone)
            .Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground)
            .Default(false));
    return info;
}

TPzXPanel::TPzXPanel(TComponent* owner) : TPanel(owner)
{
    SetCaption(QString());
    SetParentBackground(false);
    // The qualified calls go straight to the base setters and so bypass the design-mode test in
    // this class's own setters.
    TCustomPanel::SetBevelInner(TBevelCut::bvNone);
    TCustomPanel::SetBevelOuter(GetNoBevels() ? TBevelCut::bvNone : TBevelCut::bvRaised);
    TCustomPanel::SetBorderStyle(TBorderStyle::bsNone);
}

void TPzXPanel::SetBevelInner(TBevelCut value)
{
    // With the switch on, bvNone replaces the value before it is stored. The requested bevel is
    // not remembered, so turning the switch off later does not bring it back.
    TCustomPanel::SetBevelInner(GetNoBevels() && !Designing() ? TBevelCut::bvNone : value);
}

void TPzXPanel::SetBevelOuter(TBevelCut value)
{
    TCustomPanel::SetBevelOuter(GetNoBevels() && !Designing() ? TBevelCut::bvNone : value);
}

void TPzXPanel::SetBorderStyle(TBorderStyle value)
{
    // The border has its own switch, so bevels and border can be suppressed independently.
    TCustomPanel::SetBorderStyle(GetNoBorders() && !Designing() ? TBorderStyle::bsNone : value);
}

const TClassInfo& TPzXTitle::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXTitle>("TPzXTitle")
            .Parent<TPzXPanel>()
            .Factory<TComponent*>()
            .Property("Color", &TControl::Color, &TControl::SetColor)
            .Stored(false)
            .Property("Font", &TControl::Font, &TControl::SetFont)
            .Stored(false)
            .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Stored(false)
            .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
            .Stored(false)
            .Property("ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground)
            .Default(false));
    return info;
}

TPzXTitle::TPzXTitle(TComponent* owner) : TPzXPanel(owner)
{
    SetParentBackground(false);
    SetColor(GetStyledColor(clHighlight));
}

void TPzXTitle::Loaded()
{
    TPzXPanel::Loaded();
    // Loading may have set another colour since the constructor ran, so the highlight colour is
    // applied again once the base class has finished.
    SetColor(GetStyledColor(clHighlight));
    TakeTitleFont();
}

void TPzXTitle::SetParent(TWinControl* parent)
{
    TPzXPanel::SetParent(parent);
    // Without a parent there is no font to copy, so a title being detached keeps the font it has.
    if (parent)
        ParentFontChanged();
}

void TPzXTitle::ParentFontChanged()
{
    // A panel, a form, a frame or a tab sheet: all are windowed parents here.
    if (Parent())
        Font()->Assign(Parent()->Font());
    // This must come after Assign, which overwrites the colour and style with the parent's.
    TakeTitleFont();
}

void TPzXTitle::TakeTitleFont()
{
    Font()->SetColor(GetStyledColor(clHighlightText));
    // The whole style set is replaced, not extended: under an italic parent the title is bold
    // only, not bold italic.
    Font()->SetStyle(TFontStyles{TFontStyle::fsBold});
}

const TClassInfo& TPzXSplitter::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXSplitter>("TPzXSplitter")
                                     .Parent<TSplitter>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSnap", &TSplitter::AutoSnap, &TSplitter::SetAutoSnap)
                                     .Default(false));
    return info;
}

TPzXSplitter::TPzXSplitter(TComponent* owner) : TSplitter(owner) {}

bool TPzXSplitter::CanResize(int& newSize)
{
    // MinSize itself is refused too: with a MinSize of 30, a newSize of 30 fails here, while 31
    // goes on to the base class, which has the final say.
    if (newSize < MinSize() + 1)
        return false;
    return TSplitter::CanResize(newSize);
}
