#pragma once

#include "StyledButton.h"

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };
TAVORIN_ENUM_NAMES(TButtonLayout, "blGlyphLeft", "blGlyphRight", "blGlyphTop", "blGlyphBottom");

// A styled button with a glyph, usually taken from its action's image list.
// Like TPzXButton it can register a default appearance of its own.
class TPzXBitBtn : public TStyledButton
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXBitBtn(TComponent* owner);
    TPzXBitBtn(TComponent* owner, const QString& family, const QString& styleClass, const QString& appearance);

    static void RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                          const QString& appearance);
    static const QString& RegisteredFamily();
    static const QString& RegisteredClass();
    static const QString& RegisteredAppearance();
    static TPzXBitBtn* CreateStyled(TComponent* owner, const QString& family, const QString& styleClass,
                                    const QString& appearance);
    bool UsingDefaultAppearance() const { return FUsingDefaultAppearance; }

    // The glyph's place: the image alignment (any other reads as glyph left).
    TButtonLayout Layout() const;
    void SetLayout(TButtonLayout value);

    void Loaded() override;

protected:
    // An action of a list with images gives the button its images and
    // index; the image name goes to the button when the action has one,
    // otherwise the action takes the button's.
    void ActionChange(TCustomAction* action) override;

private:
    bool FUsingDefaultAppearance = false;
};
