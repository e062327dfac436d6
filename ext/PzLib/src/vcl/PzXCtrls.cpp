/*
 * Describes each control to the reflection layer and adds the little behaviour its base lacks.
 * Controls with a bound label share two macros for their common published members. The list box
 * also converts its items to and from one semicolon-separated string. The button depends on a
 * shared setting: RegisterDefaultAppearance stores one appearance for the whole program, and a
 * TPzXButton reads it only while being constructed, so the registration has to come before the
 * buttons it is meant for.
 */
#include "PzXCtrls.h"

#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

// The published members every host adds, declared the same way by each class.
#define PZX_BOUND_PROPERTIES(Class)                                                                    \
    .Property("BoundCaption", [](const Class& c) { return c.BoundCaption(); },                        \
              [](Class& c, const QString& v) { c.SetBoundCaption(v); })                               \
        .Property("BoundLabel", [](const Class& c) { return c.BoundLabel(); })

// A fragment for the middle of a builder chain; the class needs a const IsEmpty(). There is no
// setter, so the value can only be read by name.
#define PZX_ISEMPTY_PROPERTY(Class) .Property("IsEmpty", [](const Class& c) { return c.IsEmpty(); }).Stored(false)

const TClassInfo& TPzXEdit::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXEdit>("TPzXEdit")
                                     .Parent<TEdit>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXEdit)
                                     PZX_BOUND_PROPERTIES(TPzXEdit)
                                     .Property("OriginalColor", [](const TPzXEdit& c) { return c.OriginalColor(); },
                                               [](TPzXEdit& c, TColor v) { c.SetOriginalColor(v); })
                                     .Stored(false));
    return info;
}

TPzXEdit::TPzXEdit(TComponent* owner) : TPzXBoundWinHost(owner), FOriginalColor(Color()) {}

const TClassInfo& TPzXComboBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXComboBox>("TPzXComboBox")
                                     .Parent<TComboBox>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXComboBox)
                                     PZX_BOUND_PROPERTIES(TPzXComboBox));
    return info;
}

TPzXComboBox::TPzXComboBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

const TClassInfo& TPzXListBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXListBox>("TPzXListBox")
                                     .Parent<TListBox>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXListBox)
                                     PZX_BOUND_PROPERTIES(TPzXListBox)
                                     .Property("TextDelimited", &TPzXListBox::TextDelimited,
                                               &TPzXListBox::SetTextDelimited));
    return info;
}

TPzXListBox::TPzXListBox(TComponent* owner) : TPzXBoundWinHost(owner) {}

QString TPzXListBox::TextDelimited() const
{
    QString result;
    for (int i = 0; i < Items()->Count(); ++i) {
        // The separator is added only once there is text before it, so none is left at the end: a
        // and b give "a;b", and a, an empty item and b give "a;;b".
        if (!result.isEmpty())
            result += QLatin1Char(';');
        result += Items()->Strings(i);
    }
    return result;
}

// Splits at each semicolon and adds the text after the last one only if it is not empty: "a;;b"
// gives a, an empty item and b, while "a;b;" gives just a and b. An empty value only clears the
// list. Nothing escapes a semicolon, so an item that contains one comes back as several.
void TPzXListBox::SetTextDelimited(const QString& value)
{
    Items()->BeginUpdate();
    try {
        Items()->Clear();
        QString rest = value;
        for (int at = rest.indexOf(QLatin1Char(';')); at >= 0; at = rest.indexOf(QLatin1Char(';'))) {
            Items()->Add(rest.left(at));
            rest = rest.mid(at + 1);
        }
        if (!rest.isEmpty())
            Items()->Add(rest);
    } catch (...) {
        // The update block is closed on the error path too, so an Add that throws does not leave
        // it open.
        Items()->EndUpdate();
        throw;
    }
    Items()->EndUpdate();
}

// Draws the item as if no OnDrawItem were assigned: the handler is parked in a local while
// DrawItem runs.
void TPzXListBox::DefaultDrawItem(int index, const QRect& rect, TOwnerDrawState state)
{
    TDrawItemEvent handler = std::move(OnDrawItem);
    OnDrawItem = nullptr;
    try {
        DrawItem(index, rect, state);
    } catch (...) {
        // Without this, one failed draw would leave the list box without its handler.
        OnDrawItem = std::move(handler);
        throw;
    }
    OnDrawItem = std::move(handler);
}

const TClassInfo& TPzXMemo::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXMemo>("TPzXMemo")
                                     .Parent<TMemo>()
                                     .Factory<TComponent*>()
                                     PZX_ISEMPTY_PROPERTY(TPzXMemo)
                                     PZX_BOUND_PROPERTIES(TPzXMemo));
    return info;
}

TPzXMemo::TPzXMemo(TComponent* owner) : TPzXBoundWinHost(owner) {}

bool TPzXMemo::IsEmpty() const
{
    // The whole text is trimmed at once, so a memo holding nothing but blanks counts as empty too.
    return Trim(Lines()->Text()).isEmpty();
}

// --- Labels, check and radio buttons, group box, button ---------------------

const TClassInfo& TPzXLabel::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXLabel>("TPzXLabel")
                                     .Parent<TLabel>()
                                     .Factory<TComponent*>()
                                     .Property("Transparent", &TPzXLabel::Transparent, &TPzXLabel::SetTransparent)
                                     .Default(true));
    return info;
}

TPzXLabel::TPzXLabel(TComponent* owner) : TLabel(owner)
{
    // Makes a new label start with the value that ClassInfo declares as the default; the two have
    // to agree.
    SetTransparent(true);
}

const TClassInfo& TPzXCheckBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXCheckBox>("TPzXCheckBox")
                                     .Parent<TCheckBox>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSize", &TPzXCheckBox::AutoSize, &TPzXCheckBox::SetAutoSize)
                                     .Default(true)
                                     .Property("Transparent", &TPzXCheckBox::Transparent,
                                               &TPzXCheckBox::SetTransparent)
                                     .Default(true));
    return info;
}

TPzXCheckBox::TPzXCheckBox(TComponent* owner) : TPzXAutoSizeButton(owner) {}

const TClassInfo& TPzXRadioButton::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXRadioButton>("TPzXRadioButton")
                                     .Parent<TRadioButton>()
                                     .Factory<TComponent*>()
                                     .Property("AutoSize", &TPzXRadioButton::AutoSize,
                                               &TPzXRadioButton::SetAutoSize)
                                     .Default(true)
                                     .Property("Transparent", &TPzXRadioButton::Transparent,
                                               &TPzXRadioButton::SetTransparent)
                                     .Default(true));
    return info;
}

TPzXRadioButton::TPzXRadioButton(TComponent* owner) : TPzXAutoSizeButton(owner) {}

const TClassInfo& TPzXGroupBox::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzXGroupBox>("TPzXGroupBox")
                                     .Parent<TGroupBox>()
                                     .Factory<TComponent*>()
                                     .Property("ParentBackground", &TPzXGroupBox::ParentBackground,
                                               &TPzXGroupBox::SetParentBackground)
                                     .Default(false));
    return info;
}

TPzXGroupBox::TPzXGroupBox(TComponent* owner) : TGroupBox(owner) {}

namespace {

// An appearance is named by all three strings together; an empty Family means that nothing has
// been registered.
struct TAppearance
{
    QString Family;
    QString Class;
    QString Appearance;
};

// A function-local static is built on first use, so a registration made during static
// initialisation elsewhere still finds it ready.
TAppearance& ButtonAppearance()
{
    static TAppearance appearance;
    return appearance;
}

// The registered appearance replaces the classic Windows normal look.
bool TakesRegistered(const TAppearance& registered, const QString& family, const QString& styleClass,
                     const QString& appearance)
{
    // All three names must match exactly, including case: Classic, Windows, Normal is replaced
    // once a family is registered, while the same family and class with another appearance is kept
    // as asked.
    return family == QLatin1String("Classic") && styleClass == QLatin1String("Windows") &&
           appearance == QLatin1String("Normal") && !registered.Family.isEmpty();
}

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXButton, TStyledButton)

TPzXButton::TPzXButton(TComponent* owner)
    : TPzXButton(owner, TStyledButton::DefaultFamily(), TStyledButton::DefaultClass(),
                 TStyledButton::DefaultAppearance())
{
}

// The constructor that takes only an owner delegates here with TStyledButton's defaults, so both
// routes get the same replacement. The base is first built with the requested names and then
// switched over.
TPzXButton::TPzXButton(TComponent* owner, const QString& family, const QString& styleClass,
                       const QString& appearance)
    : TStyledButton(owner, family, styleClass, appearance)
{
    const TAppearance& registered = ButtonAppearance();
    if (TakesRegistered(registered, family, styleClass, appearance)) {
        SetStyleFamily(registered.Family);
        SetStyleClass(registered.Class);
        SetStyleAppearance(registered.Appearance);
        FUsingDefaultAppearance = true;
    }
}

// Replaces all three names together and leaves existing buttons as they are. An empty family
// switches the replacement off again.
void TPzXButton::RegisterDefaultAppearance(const QString& family, const QString& styleClass,
                                           const QString& appearance)
{
    ButtonAppearance() = TAppearance{family, styleClass, appearance};
}

// Refers to the shared record itself, so a later registration changes what the reference reads.
const QString& TPzXButton::RegisteredFamily()
{
    return ButtonAppearance().Family;
}

const QString& TPzXButton::RegisteredClass()
{
    return ButtonAppearance().Class;
}

const QString& TPzXButton::RegisteredAppearance()
{
    return ButtonAppearance().Appearance;
}

// Runs the same constructor, so an explicit request for Classic, Windows, Normal also yields the
// registered appearance if there is one.
TPzXButton* TPzXButton::CreateStyled(TComponent* owner, const QString& family, const QString& styleClass,
                                     const QString& appearance)
{
    return new TPzXButton(owner, family, styleClass, appearance);
}
