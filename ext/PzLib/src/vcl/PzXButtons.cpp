/*
 * Gives a styled button a default look shared by the whole program and a glyph that follows its
 * action. The registered look sits in one static record, which the constructor reads once, so
 * registering affects buttons built afterwards and leaves existing ones as they are. The glyph
 * position has no field of its own: it is translated to and from the image alignment.
 */
#include "PzXButtons.h"

#include "ActnList.h"
#include "ImgList.h"

#include "Reflection.h"

namespace {

struct TAppearance
{
    QString Family;
    QString Class;
    QString Appearance;
};

TAppearance& BitBtnAppearance()
{
    static TAppearance appearance;
    return appearance;
}

} // namespace

const TClassInfo& TPzXBitBtn::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXBitBtn>("TPzXBitBtn")
                                     .Parent<TStyledButton>()
                                     .Factory<TComponent*>()
                                     .Property("Layout", &TPzXBitBtn::Layout, &TPzXBitBtn::SetLayout)
                                     .Default(TButtonLayout::blGlyphLeft));
    return info;
}

TPzXBitBtn::TPzXBitBtn(TComponent* owner)
    : TPzXBitBtn(owner, TStyledButton::DefaultFamily(), TStyledButton::DefaultClass(),
                 TStyledButton::DefaultAppearance())
{
}

TPzXBitBtn::TPzXBitBtn(TComponent* owner, const QString& family, const QString& styleClass,
                       const QString& appearance)
    : TStyledButton(owner, family, styleClass, appearance)
{
    // Classic, Windows and Normal together count as no choice made, so a caller who passes exactly
    // these three also gets the registered look. If one differs, say Classic, Windows and another
    // appearance, the arguments stand and the flag stays false.
    const TAppearance& registered = BitBtnAppearance();
    if (family == QLatin1String("Classic") && styleClass == QLatin1String("Windows") &&
        appearance == QLatin1String("Normal") && !registered.Family.isEmpty()) {
        SetStyleFamily(registered.Family);
        SetStyleClass(registered.Class);
        SetStyleAppearance(registered.Appearance);
        FUsingDefaultAppearance = true;
    }
}

void TPzXBitBtn::RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                           const QString& appearance)
{
    // All three parts are replaced together. An empty family switches the substitution off again,
    // because the constructor tests only that part.
    BitBtnAppearance() = TAppearance{family, styleClass, appearance};
}

const QString& TPzXBitBtn::RegisteredFamily()
{
    return BitBtnAppearance().Family;
}

const QString& TPzXBitBtn::RegisteredClass()
{
    return BitBtnAppearance().Class;
}

const QString& TPzXBitBtn::RegisteredAppearance()
{
    return BitBtnAppearance().Appearance;
}

TPzXBitBtn* TPzXBitBtn::CreateStyled(TComponent* owner, const QString& family, const QString& styleClass,
                                     const QString& appearance)
{
    return new TPzXBitBtn(owner, family, styleClass, appearance);
}

TButtonLayout TPzXBitBtn::Layout() const
{
    switch (ImageAlignment()) {
    case TImageAlignment::iaRight: return TButtonLayout::blGlyphRight;
    case TImageAlignment::iaTop: return TButtonLayout::blGlyphTop;
    case TImageAlignment::iaBottom: return TButtonLayout::blGlyphBottom;
    // Writing this result back through SetLayout turns an alignment outside the four into iaLeft.
    default: return TButtonLayout::blGlyphLeft;
    }
}

void TPzXBitBtn::SetLayout(TButtonLayout value)
{
    switch (value) {
    case TButtonLayout::blGlyphLeft: SetImageAlignment(TImageAlignment::iaLeft); break;
    case TButtonLayout::blGlyphRight: SetImageAlignment(TImageAlignment::iaRight); break;
    case TButtonLayout::blGlyphTop: SetImageAlignment(TImageAlignment::iaTop); break;
    case TButtonLayout::blGlyphBottom: SetImageAlignment(TImageAlignment::iaBottom); break;
    }
}

void TPzXBitBtn::ActionChange(TCustomAction* action)
{
    if (action && action->ActionList() && action->ActionList()->Images()) {
        SetImages(action->ActionList()->Images());
        SetImageIndex(action->ImageIndex());
        // The name can travel either way. With an empty action name and "save" on the button, the
        // action itself is changed to "save"; with both empty, neither is touched.
        if (!action->ImageName().isEmpty())
            SetImageName(action->ImageName());
        else if (!ImageName().isEmpty())
            action->SetImageName(ImageName());
    }
    // Runs for a null action or a list without images too; the button then keeps the images it
    // had.
    TStyledButton::ActionChange(action);
}

void TPzXBitBtn::Loaded()
{
    TStyledButton::Loaded();
    // Applies the action once more after loading, but not in the designer, where this pass could
    // write an image name into the action.
    if (!ComponentState().Contains(TComponentStateFlag::csDesigning))
        if (auto* action = dynamic_cast<TCustomAction*>(Action()))
            ActionChange(action);
}
