/*
 * Describes two number boxes with bound labels to the property system and gives both the same
 * starting look. Each constructor passes its box to one shared template, and each class
 * description lists the label properties through one shared macro.
 */
#include "PzDBNumberBox.h"

#include "Reflection.h"

// The text begins with a dot, so it continues a builder chain in the middle. BoundLabel has a
// getter only: the label can be reached but not replaced.
#define PZX_BOUND_PROPERTIES(Class)                                                                    \
    .Property("BoundCaption", [](const Class& c) { return c.BoundCaption(); },                        \
              [](Class& c, const QString& v) { c.SetBoundCaption(v); })                               \
        .Property("BoundLabel", [](const Class& c) { return c.BoundLabel(); })

namespace {

// A template, since the two boxes have different base classes and need only share these three
// setters by name.
template <class T>
void SetUpLabelledBox(T& box)
{
    box.SetAlignment(TAlignment::taRightJustify);
    box.SetCurrencyFormat(TNumberBoxCurrencyFormat::nbcfPostfix);
    box.SetSpinButtonPlacement(TNumberBoxSpinButtonPlacement::nbspCompact);
}

} // namespace

// TNumberBox is named as the parent, so the label properties that come from the host template
// between them are listed here. The defaults have to match what SetUpLabelledBox sets.
const TClassInfo& TPzNumberBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzNumberBox>("TPzNumberBox")
            .Parent<TNumberBox>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzNumberBox& c) { return c.IsEmpty(); })
            .Stored(false)
            PZX_BOUND_PROPERTIES(TPzNumberBox)
            .Property("Alignment", &TPzNumberBox::Alignment, &TPzNumberBox::SetAlignment)
            .Default(TAlignment::taRightJustify)
            .Property("CurrencyFormat", &TPzNumberBox::CurrencyFormat, &TPzNumberBox::SetCurrencyFormat)
            .Default(TNumberBoxCurrencyFormat::nbcfPostfix));
    return info;
}

TPzNumberBox::TPzNumberBox(TComponent* owner) : TPzXBoundWinHost(owner)
{
    SetUpLabelledBox(*this);
}

const TClassInfo& TPzDBNumberBox::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzDBNumberBox>("TPzDBNumberBox")
            .Parent<TCustomDbNumberBox>()
            .Factory<TComponent*>()
            PZX_BOUND_PROPERTIES(TPzDBNumberBox)
            .Property("Alignment", &TPzDBNumberBox::Alignment, &TPzDBNumberBox::SetAlignment)
            .Default(TAlignment::taRightJustify)
            .Property("CurrencyFormat", &TPzDBNumberBox::CurrencyFormat, &TPzDBNumberBox::SetCurrencyFormat)
            .Default(TNumberBoxCurrencyFormat::nbcfPostfix));
    return info;
}

TPzDBNumberBox::TPzDBNumberBox(TComponent* owner) : TPzXBoundWinHost(owner)
{
    SetUpLabelledBox(*this);
}
