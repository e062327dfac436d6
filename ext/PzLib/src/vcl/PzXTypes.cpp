/*
 * Places a caption label around its host control, tints the host while it has the focus, and keeps
 * two process-wide stores: one optional set of style attributes and a list of theme colours by
 * style name. Label placement runs through PlaceBoundLabel, which the label's setters, the caption
 * change and the focus functions call, and which does nothing until the host has a parent. The
 * style attributes exist only after something asks for them, and their presence also switches on
 * extra label placement in the focus functions. The theme list is filled with the built-in styles
 * on first use, before any custom registration reaches it. The remaining functions translate
 * colours for the active style, measure text and spread a font over the application.
 */
#include "PzXTypes.h"

#include "Forms.h"
#include "Styles.h"

#include "Reflection.h"
#include "Strings.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <cmath>

namespace {

// Rounds halves to the even neighbour, so 24.5 gives 24 and 25.5 gives 26. The result depends on
// the thread's floating-point rounding mode being the default one. PlaceBoundLabel uses it for the
// centred and middle positions.
int NearestEven(double v)
{
    return int(std::nearbyint(v)); // the default rounding mode takes halves to even
}

bool IsTop(TPzXLabelPosition p)
{
    return p == TPzXLabelPosition::lpTopLeft || p == TPzXLabelPosition::lpTopCenter
           || p == TPzXLabelPosition::lpTopRight;
}
bool IsBottom(TPzXLabelPosition p)
{
    return p == TPzXLabelPosition::lpBottomLeft || p == TPzXLabelPosition::lpBottomCenter
           || p == TPzXLabelPosition::lpBottomRight;
}
bool IsLeft(TPzXLabelPosition p)
{
    return p == TPzXLabelPosition::lpLeftTop || p == TPzXLabelPosition::lpLeftMiddle
           || p == TPzXLabelPosition::lpLeftBottom;
}
bool IsRight(TPzXLabelPosition p)
{
    return p == TPzXLabelPosition::lpRightTop || p == TPzXLabelPosition::lpRightMiddle
           || p == TPzXLabelPosition::lpRightBottom;
}

// Returns a reference to the holder itself, not to the attributes, so that callers can fill,
// replace or reset it. The holder is empty until CreateDefaultStyleAttributes runs and again after
// FreeStyleAttributes.
std::unique_ptr<TPzStyleAttributes>& StyleAttributes()
{
    static std::unique_ptr<TPzStyleAttributes> attributes;
    return attributes;
}

bool NoBevels = false;
bool NoBorders = false;

// Class names that GetEditControlFont tests with InheritsFrom, so an entry also admits the
// descendants of that class. The list is returned by reference because AcceptEditControlFontClass
// appends to it.
QStringList& AcceptedFontClasses()
{
    static QStringList classes = {
        QStringLiteral("TCustomEdit"),        QStringLiteral("TDBEdit"),          QStringLiteral("TCheckListBox"),
        QStringLiteral("TColorGrid"),         QStringLiteral("TPzXMaskEdit"),     QStringLiteral("TPzXRichEdit"),
        QStringLiteral("TPzXSpinEdit"),       QStringLiteral("TPzXComboBox"),     QStringLiteral("TPzXColorBox"),
        QStringLiteral("TPzXListBox"),        QStringLiteral("TPzXMemo"),         QStringLiteral("TPzXRadioGroup"),
        QStringLiteral("TPzXRadioButton"),    QStringLiteral("TPzXImage"),        QStringLiteral("TPzXCheckListBox"),
        QStringLiteral("TPzXColorGrid"),      QStringLiteral("TPzXEdit"),         QStringLiteral("TPzNumberBox"),
        QStringLiteral("TPzDBNumberBox"),     QStringLiteral("TPzXDBListBox"),    QStringLiteral("TPzXDBRichEdit"),
        QStringLiteral("TPzXDBComboBox"),     QStringLiteral("TPzXDBMemo"),       QStringLiteral("TPzXDBLookupListBox"),
        QStringLiteral("TPzXDBLookupComboBox"), QStringLiteral("TPzXDbGrid"),     QStringLiteral("TPzXDbImageLink"),
        QStringLiteral("TPzXDBMultiEdit"),    QStringLiteral("TPzXDBEdit"),       QStringLiteral("TPzXDBLabel"),
        QStringLiteral("TPzXDBImage"),        QStringLiteral("TPzXButtonEdit"),   QStringLiteral("TPzXDBButtonEdit"),
    };
    return classes;
}

QList<TPzThemeAttribute*>& ThemeList();

// Takes the list as a parameter because it runs inside the constructor of the static owner.
// Calling ThemeList() from there would enter the initialisation of that static a second time,
// which is undefined behaviour.
void BuildThemeAttributes(QList<TPzThemeAttribute*>& list);

// The theme attributes are made on first use and live until the process ends;
// the owner deletes the entries when static objects are destroyed at exit.
struct TThemeListOwner
{
    QList<TPzThemeAttribute*> List;
    TThemeListOwner() { BuildThemeAttributes(List); }
    ~TThemeListOwner()
    {
        // qDeleteAll deletes the objects but leaves their pointers in the list, hence the clear
        // that follows.
        qDeleteAll(List);
        List.clear();
    }
    // A copy would hold the same raw pointers and delete them a second time.
    TThemeListOwner(const TThemeListOwner&) = delete;
    TThemeListOwner& operator=(const TThemeListOwner&) = delete;
};

QList<TPzThemeAttribute*>& ThemeList()
{
    // Built once, at the first call. Whether the built-in styles are in it depends on
    // TStyleManager::Enabled() at that moment; the list is not rebuilt later.
    static TThemeListOwner owner;
    return owner.List;
}

// Turns a system colour into the value the style services give now; other colours pass unchanged.
// Theme entries therefore hold fixed colours, which do not follow a later change of style. Unlike
// GetStyledColor, it does not ask whether a custom style is active.
TColor ResolveColor(TColor color)
{
    return IsSystemColor(color) ? StyleServicesGetSystemColor(color) : color;
}

void AddOrUpdate(QList<TPzThemeAttribute*>& list, const QString& name, TPzThemeType type, TColor required,
                 TColor readOnly)
{
    TPzThemeAttribute* entry = nullptr;
    // An entry that matches is changed in place. It keeps its position in the list, and pointers
    // already handed out by GetThemeAttributes stay valid and see the new colours. The stored name
    // takes the new spelling.
    for (TPzThemeAttribute* e : list)
        if (SameText(e->StyleName, name)) {
            entry = e;
            break;
        }
    if (!entry) {
        entry = new TPzThemeAttribute;
        list.append(entry);
    }
    entry->StyleName = name;
    entry->ThemeType = type;
    entry->EditRequiredColor = ResolveColor(required);
    entry->EditReadonlyColor = ResolveColor(readOnly);
}

void BuildThemeAttributes(QList<TPzThemeAttribute*>& list)
{
    // With styles disabled the list starts empty, so GetThemeAttributes raises even for "Windows"
    // unless that name has been registered.
    if (!TStyleManager::Enabled())
        return;
    // One pair of colours shared by several styles, whose names are joined with '|'. A name must
    // match its spelling in the order string below exactly, because the hash lookup is
    // case-sensitive.
    struct TGroup
    {
        TPzThemeType Type;
        TColor Required;
        TColor ReadOnly;
        const char* Names;
    };
    const TPzThemeType L = TPzThemeType::ttLight;
    const TPzThemeType D = TPzThemeType::ttDark;
    const TGroup groups[] = {
        {L, clInfoBk, 0xD3D3D3, "Windows"},
        {L, 0xE0FFFF, 0xD3D3D3,
         "Aqua Light Slate|Diamond|Sky|Slate Classico|Sterling|Tablet Light|Windows10 Clear Day|Windows10 Malibu|"
         "Flat UI Light|Puerto Rico|Material Pattens Blue|Zircon|Zircon SE|Cyan Night|Amethyst Kamri|Cyan Dusk|"
         "Luna|Sapphire Kamri|Smokey Quartz Kamri|Turquoise Gray"},
        {L, 0xE0FFFF, 0xFFF8F0,
         "Windows10|Windows11 Modern Light|Windows11 Impressive Light|Windows11 Impressive Light SE|"
         "Windows11 Polar Light|Windows11 White Smoke|Wedgewood Light"},
        {L, 0x8080F0, 0xD3D3D3, "Copper|Coral"},
        {L, 0x90EE90, 0xD3D3D3, "Emerald|Radiant|Emerald Light Slate"},
        {L, 0xFACE87, 0xD3D3D3, "Iceberg Classico"},
        {L, 0xDEC4B0, 0xD3D3D3, "Lavender Classico|Light"},
        {L, 0x00FFFF, 0x6BB7BD, "Silver"},
        {D, 0x4F4F2F, 0x808080,
         "CopperDark|Windows10 SlateGray|Glossy|Windows10 Blue Whale|Material Oxford Blue|Jet|Aqua Graphite|"
         "Amakrits|Auric|Carbon|Charcoal Dark Slate|Onyx Blue|Metropolis UI Blue"},
        {D, 0x4F4F2F, 0xA9A9A9, "Glow|TabletDark|Tablet Dark|Vapor"},
        {D, 0x8B0000, 0xA9A9A9,
         "Windows10 Dark|Windows11 Modern Dark|Windows11 Impressive Dark|Windows11 Impressive Dark SE|"
         "Windows11 MineShaft|Windows11 Polar Dark|Material Oxford Blue SE|Lucky Point|Stellar Dark|Cobalt XEMedia"},
        {D, 0xFACE87, 0xD3D3D3, "Windows10 Blue"},
        {D, 0xFACE87, 0xFFFF00, "Calypso|Calypso SE|Calypso LE|Calypso SLE"},
        {D, 0x90EE90, 0xD3D3D3, "Windows10 Green|Metropolis UI Green"},
        {D, 0xC1B6FF, 0xD3D3D3, "Windows10 Purple"},
        {D, 0x2222B2, 0x808080, "Windows10 BlackPearl"},
        {D, 0xE0FFFF, 0xD3D3D3, "Windows10 Charcoal|Stellar"},
        {D, 0xE0FFFF, 0x808080, "Windows10 Blue Whale LE|Metropolis UI Black|Metropolis UI Dark"},
        {D, 0x008CFF, 0x7A96E9, "Golden Graphite"},
        {D, 0x00FFFF, 0x6BB7BD, "Obsidian"},
        {D, 0x00008B, 0x808080, "Ruby Graphite"},
    };
    // The values point into the local groups array, so the hash must not outlive this function.
    QHash<QString, const TGroup*> byName;
    for (const TGroup& g : groups)
        for (const QString& n : QString::fromLatin1(g.Names).split(QLatin1Char('|')))
            byName.insert(n, &g);
    // Fixes the order of the entries, which the colour groups cannot give. To add a style, put its
    // name in a group and here: a name found only in a group is never registered, and a name found
    // only here would give a null group in the loop below. "Material Oxford Blue" occurs twice;
    // the second pass just updates the first entry with the same values.
    const char* order =
        "Windows|Aqua Light Slate|Copper|CopperDark|Coral|Diamond|Emerald|Glow|Iceberg Classico|Lavender Classico|"
        "Sky|Slate Classico|Sterling|TabletDark|Tablet Dark|Tablet Light|Windows10|Windows10 Blue|Windows10 Dark|"
        "Windows10 Green|Windows10 Purple|Windows10 SlateGray|Glossy|Windows10 BlackPearl|Windows10 Blue Whale|"
        "Windows10 Clear Day|Windows10 Malibu|Windows10 Charcoal|Flat UI Light|Windows11 Modern Light|"
        "Windows11 Modern Dark|Windows11 Impressive Dark|Windows11 Impressive Dark SE|Windows11 Impressive Light|"
        "Windows11 Impressive Light SE|Windows11 MineShaft|Windows11 Polar Dark|Windows11 Polar Light|"
        "Windows11 White Smoke|Material Oxford Blue|Material Oxford Blue SE|Puerto Rico|Wedgewood Light|Calypso|"
        "Calypso SE|Calypso LE|Calypso SLE|Jet|Lucky Point|Material Pattens Blue|Stellar|Stellar Dark|Vapor|Zircon|"
        "Zircon SE|Radiant|Aqua Graphite|Cobalt XEMedia|Emerald Light Slate|Golden Graphite|Cyan Night|Light|"
        "Obsidian|Silver|Amakrits|Amethyst Kamri|Auric|Carbon|Cyan Dusk|Charcoal Dark Slate|Luna|"
        "Material Oxford Blue|Onyx Blue|Ruby Graphite|Sapphire Kamri|Smokey Quartz Kamri|Turquoise Gray|"
        "Windows10 Blue Whale LE|Metropolis UI Black|Metropolis UI Blue|Metropolis UI Dark|Metropolis UI Green";
    for (const QString& n : QString::fromLatin1(order).split(QLatin1Char('|'))) {
        const TGroup* g = byName.value(n);
        AddOrUpdate(list, n, g->Type, g->Required, g->ReadOnly);
    }
}

} // namespace

// --- TPzXBoundLabel -------------------------------------------------------

const TClassInfo& TPzXBoundLabel::ClassInfo()
{
    // Left and Top are not stored because PlaceBoundLabel works them out from the host. The
    // defaults given for LabelPosition and LabelSpacing must stay equal to the initial values of
    // the fields, or a value left out on saving would come back different.
    static const TClassInfo info(
        TClassInfoBuilder<TPzXBoundLabel>("TPzXBoundLabel")
            .Parent<TCustomLabel>()
            .Factory<TComponent*>()
            .Property("LabelPosition", &TPzXBoundLabel::LabelPosition, &TPzXBoundLabel::SetLabelPosition)
            .Default(TPzXLabelPosition::lpTopLeft)
            .Property("LabelSpacing", &TPzXBoundLabel::LabelSpacing, &TPzXBoundLabel::SetLabelSpacing)
            .Default(1)
            .Property("Width", &TControl::Width, &TControl::SetWidth)
            .Stored(&TPzXBoundLabel::IsWidthStored)
            .Property("Height", &TControl::Height)
            .Stored(false)
            .Property("Left", &TControl::Left)
            .Stored(false)
            .Property("Top", &TControl::Top)
            .Stored(false)
            .Property("Hint", &TControl::Hint)
            .Stored(false)
            .Property("HelpContext", &TControl::HelpContext)
            .Stored(false)
            .Property("HelpKeyword", &TControl::HelpKeyword)
            .Stored(false)
            .Property("Cursor", &TControl::Cursor)
            .Stored(false)
            .Property("Tag", &TComponent::Tag)
            .Stored(false));
    return info;
}

// An owner that is not a TControl leaves FOwner null. The label can still be created then, but the
// placement calls in its setters do nothing and a click moves no focus.
TPzXBoundLabel::TPzXBoundLabel(TComponent* owner) : TCustomLabel(owner), FOwner(dynamic_cast<TControl*>(owner))
{
    SetSubComponent(true);
    SetTransparent(true);
}

void TPzXBoundLabel::SetLabelSpacing(int value)
{
    // Stored first, because PlaceBoundLabel reads the spacing back from the label. The same holds
    // for the position in SetLabelPosition.
    FLabelSpacing = value;
    PlaceBoundLabel(this, FOwner);
}

void TPzXBoundLabel::SetLabelPosition(TPzXLabelPosition value)
{
    FLabelPosition = value;
    PlaceBoundLabel(this, FOwner);
}

void TPzXBoundLabel::Click()
{
    TCustomLabel::Click();
    // A host that is a TControl but not a TWinControl cannot take the focus, so the cast filters
    // it out along with a null host.
    if (auto* win = dynamic_cast<TWinControl*>(FOwner); win && win->CanFocus())
        win->SetFocus();
}

// --- Host protocol --------------------------------------------------------

void PlaceBoundLabel(TPzXBoundLabel* label, TControl* host)
{
    // Lets the setters run before the host has a parent. The values are kept, and a later call
    // with a parented host places the label.
    if (!label || !host || !host->Parent())
        return;
    // The label must be a sibling of the host, since the coordinates below are built from the
    // host's own Left and Top, which are relative to its parent.
    if (label->Parent() != host->Parent())
        label->SetParent(host->Parent());
    label->SetTransparent(true);
    const int L = host->Left();
    const int T = host->Top();
    const int W = host->Width();
    const int H = host->Height();
    const int S = label->LabelSpacing();
    const int LW = label->Width();
    const int LH = label->Height();
    const TPzXLabelPosition p = label->LabelPosition();
    int x = L;
    int y = T;
    // Horizontal place. With a host at left 100, width 80, and a label of width 31 and spacing 1:
    // the left-aligned positions give 100, the right-aligned 100 + 80 - 31 = 149, the centred 100
    // + NearestEven(24.5) = 124, those beside the host 100 - 1 - 31 = 68 on the left and 181 on
    // the right.
    switch (p) {
    case TPzXLabelPosition::lpTopLeft:
    case TPzXLabelPosition::lpBottomLeft: x = L; break;
    case TPzXLabelPosition::lpTopRight:
    case TPzXLabelPosition::lpBottomRight: x = L + W - LW; break;
    case TPzXLabelPosition::lpTopCenter:
    case TPzXLabelPosition::lpBottomCenter: x = L + NearestEven(W / 2.0 - LW / 2.0); break;
    default: x = IsLeft(p) ? L - S - LW : L + W + S; break;
    }
    // Vertical place. With a host at top 50, height 21, and a label of height 13 and spacing 1:
    // above gives 50 - 1 - 13 = 36, below 72, and beside the host 50 at the top, 50 +
    // NearestEven(4.0) = 54 in the middle and 50 + 21 - 13 = 58 at the bottom.
    if (IsTop(p))
        y = T - S - LH;
    else if (IsBottom(p))
        y = T + H + S;
    else if (p == TPzXLabelPosition::lpLeftTop || p == TPzXLabelPosition::lpRightTop)
        y = T;
    else if (p == TPzXLabelPosition::lpLeftMiddle || p == TPzXLabelPosition::lpRightMiddle)
        y = T + NearestEven(H / 2.0 - LH / 2.0);
    else
        y = T + H - LH;
    // The alignment follows the edge that is tied to the host: labels to its left and those flush
    // with its right edge are right-justified. A label without AutoSize keeps the alignment it was
    // given.
    if (label->AutoSize()) {
        if (p == TPzXLabelPosition::lpTopCenter || p == TPzXLabelPosition::lpBottomCenter)
            label->SetAlignment(TAlignment::taCenter);
        else if (p == TPzXLabelPosition::lpTopRight || p == TPzXLabelPosition::lpBottomRight || IsLeft(p))
            label->SetAlignment(TAlignment::taRightJustify);
        else
            label->SetAlignment(TAlignment::taLeftJustify);
    }
    // Applies to the three positions above the host only. A positive offset moves the label down
    // towards the host: 36 with an offset of 2 becomes 38.
    if (IsTop(p))
        y += label->TopOffSet;
    label->SetBounds(x, y, LW, LH);
}

void AttachBoundLabel(TPzXBoundLabel* label, TWinControl* newParent, TControl* host)
{
    if (!label || !host)
        return;
    // Sets parent, visibility and font but not the position; that takes a call of PlaceBoundLabel
    // once the host has its parent.
    label->SetParent(newParent);
    label->SetVisible(host->Visible());
    // Raises when the host's class is not an accepted one. Parent and visibility are already set
    // by then.
    label->Font()->Assign(GetEditControlFont(host));
}

void ChangeBoundCaption(const QString& value, TPzXBoundLabel* label, TControl* host)
{
    // A host that is being destroyed is left alone, so a late caption change does not move
    // controls during teardown.
    if (!label || !host || host->ComponentState().Contains(TComponentStateFlag::csDestroying))
        return;
    // The label is placed again because a new caption can change its width, on which the
    // right-aligned, centred and left-hand positions depend.
    if (label->Caption() != value) {
        label->SetCaption(value);
        PlaceBoundLabel(label, host);
    }
}

void ReserveLabelSpace(int& left, int& top, int& width, int& height, TPzXBoundLabel* label, TControl* host)
{
    // Only a host that fills its parent needs this, as it would otherwise leave no room for the
    // label. An empty caption reserves nothing.
    if (!host || host->Align() != TAlign::alClient || !label || label->Caption().isEmpty())
        return;
    const int a = label->LabelSpacing() + label->Height();
    const int b = label->LabelSpacing() + label->Width();
    const TPzXLabelPosition p = label->LabelPosition();
    // The bounds shrink on the label's side; above and to the left the origin moves as well. With
    // spacing 1 and label height 13, bounds of 0, 0, 200, 100 become 0, 14, 200, 86 for a label
    // above and 0, 0, 200, 86 for one below. TopOffSet is not counted.
    if (IsTop(p)) {
        top += a;
        height -= a;
    } else if (IsBottom(p)) {
        height -= a;
    } else if (IsLeft(p)) {
        left += b;
        width -= b;
    } else if (IsRight(p)) {
        width -= b;
    }
}

void AcceptEditControlFontClass(const QString& className)
{
    // Registering the same name again has no effect. The comparison is exact, including case.
    if (!AcceptedFontClasses().contains(className))
        AcceptedFontClasses().append(className);
}

TFont* GetEditControlFont(TControl* control)
{
    // A null control skips the search and ends in the same exception, with "nil" as its class
    // name.
    if (control)
        for (const QString& name : AcceptedFontClasses())
            if (control->InheritsFrom(name))
                return control->Font();
    throw Exception(QStringLiteral("Error GetEditControlFont: Control Class %1 not accepted")
                        .arg(control ? control->ClassName() : QStringLiteral("nil")));
}

// --- Focus colour ---------------------------------------------------------

TColor GetFocusColor()
{
    return clInfoBk;
}

void ApplyFocusColor(TControl* host, TPzXBoundLabel* label)
{
    // The current colour is saved before it is overwritten. Each call needs its RestoreFocusColor
    // before the next one; a second call in a row would save the focus colour as the original.
    if (auto* colored = dynamic_cast<IPzXFocusColorHost*>(host)) {
        colored->SetOriginalColor(host->Color());
        host->SetColor(GetStyledColor(GetFocusColor()));
    }
    // Reached for hosts without the colour interface too, and a null label is allowed because
    // PlaceBoundLabel ignores it.
    if (HasStyleAttributes())
        PlaceBoundLabel(label, host);
}

void RestoreFocusColor(TControl* host, TPzXBoundLabel* label)
{
    // Relies on the colour saved by ApplyFocusColor; called without it, the host gets whatever
    // OriginalColor() holds.
    if (auto* colored = dynamic_cast<IPzXFocusColorHost*>(host))
        host->SetColor(colored->OriginalColor());
    if (HasStyleAttributes())
        PlaceBoundLabel(label, host);
}

// --- Style attributes -----------------------------------------------------

const TClassInfo& TPzStyleAttributes::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPzStyleAttributes>("TPzStyleAttributes")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("BevelOuter", &TPzStyleAttributes::BevelOuter,
                                               &TPzStyleAttributes::BevelOuter)
                                     .Property("BorderStyle", &TPzStyleAttributes::BorderStyle,
                                               &TPzStyleAttributes::BorderStyle)
                                     .Property("Ctl3D", &TPzStyleAttributes::Ctl3D, &TPzStyleAttributes::Ctl3D)
                                     .Property("BevelInner", &TPzStyleAttributes::BevelInner,
                                               &TPzStyleAttributes::BevelInner)
                                     .Property("BevelKind", &TPzStyleAttributes::BevelKind,
                                               &TPzStyleAttributes::BevelKind)
                                     .Property("Icons_Size", &TPzStyleAttributes::Icons_Size,
                                               &TPzStyleAttributes::Icons_Size)
                                     .Property("Icons_Color", &TPzStyleAttributes::Icons_Color,
                                               &TPzStyleAttributes::Icons_Color));
    return info;
}

void TPzStyleAttributes::ApplyStyleToControl(TControl* editControl) const
{
    if (!editControl || !editControl->Parent())
        return;
    // Values go in by property name, so that one routine serves unrelated control classes. The
    // test for a published property comes first, and a control that lacks the property is skipped
    // without an error.
    auto setEnum = [editControl](const char* name, const QString& value) {
        if (IsPublishedProp(editControl, QString::fromLatin1(name)))
            SetEnumProp(*editControl, QString::fromLatin1(name), value);
    };
    auto setBool = [editControl](const char* name, bool value) {
        if (IsPublishedProp(editControl, QString::fromLatin1(name)))
            SetOrdProp(*editControl, QString::fromLatin1(name), value ? 1 : 0);
    };
    // Double buffering is switched on regardless of the attributes, which have no field for it.
    // Icons_Size and Icons_Color are not applied to the control here.
    setBool("DoubleBuffered", true);
    setEnum("BevelOuter", EnumName(BevelOuter));
    setEnum("BevelInner", EnumName(BevelInner));
    setEnum("BevelKind", EnumName(BevelKind));
    setEnum("BorderStyle", EnumName(BorderStyle));
    setBool("Ctl3D", Ctl3D);
}

TPzStyleAttributes* CreateDefaultStyleAttributes()
{
    auto attributes = std::make_unique<TPzStyleAttributes>();
    // Resolved once against the style active now; after a change of style the attributes must be
    // created again to pick up the new colour.
    attributes->Icons_Color = GetStyledColor(clBtnText);
    // Destroys any earlier attributes, so pointers obtained before this call become invalid. The
    // new object is complete before the swap, and an exception while building it leaves the old
    // one in place.
    StyleAttributes() = std::move(attributes);
    return StyleAttributes().get();
}

TPzStyleAttributes* GetStyleAttributes()
{
    // Asking for the attributes creates them. From then on HasStyleAttributes() is true,
    // ApplyStyleAttributes takes effect and the focus functions place the label again.
    if (!StyleAttributes())
        CreateDefaultStyleAttributes();
    return StyleAttributes().get();
}

void FreeStyleAttributes()
{
    // Invalidates pointers from GetStyleAttributes; the next call of that function builds a fresh
    // set with default values.
    StyleAttributes().reset();
}

bool HasStyleAttributes()
{
    return bool(StyleAttributes());
}

void ApplyStyleAttributes(TControl* control)
{
    // Does not create the attributes: without them controls keep their own look.
    if (StyleAttributes())
        StyleAttributes()->ApplyStyleToControl(control);
}

void SetNoBevels(bool value) { NoBevels = value; }
bool GetNoBevels() { return NoBevels; }
void SetNoBorders(bool value) { NoBorders = value; }
bool GetNoBorders() { return NoBorders; }

// --- Themes ---------------------------------------------------------------

void RegisterThemeAttributes(const QString& styleName, TPzThemeType themeType, TColor editRequiredColor,
                             TColor editReadonlyColor)
{
    // ThemeList() adds the built-in styles first, so registering a built-in name overrides its
    // colours and cannot be overwritten by the defaults later.
    AddOrUpdate(ThemeList(), styleName, themeType, editRequiredColor, editReadonlyColor);
}

bool GetThemeAttributes(const QString& styleName, TPzThemeAttribute*& attributes)
{
    // Either returns true or raises, so the result is never false. The entry still belongs to the
    // list and callers must not delete it.
    for (TPzThemeAttribute* e : ThemeList())
        if (SameText(e->StyleName, styleName)) {
            attributes = e;
            return true;
        }
    attributes = nullptr;
    throw Exception(QStringLiteral("Attributes for Style \"%1\" not found!\r\nplease call RegisterThemeAttributes "
                                   "in an initialization section to add your custom style")
                        .arg(styleName));
}

const QList<TPzThemeAttribute*>& ThemeAttributesList()
{
    return ThemeList();
}

// --- Other operations -----------------------------------------------------

bool IsCustomStyleActive()
{
    return TStyleManager::Enabled() && TStyleManager::IsCustomStyleActive();
}

TColor GetStyledColor(TColor color)
{
    // Without a custom style the colour comes back as it was, a system colour still in its
    // symbolic form.
    return IsCustomStyleActive() ? StyleServicesGetSystemColor(color) : color;
}

void GetFontEditMetrics(TFont* font, bool ctl3D, int& charWidth, int& editHeight)
{
    const QFontMetrics metrics(font->ToQFont());
    const int borderHeight = 1; // the system's border height
    // Line height plus a border allowance: a font of height 15 gives 23 with ctl3D and 21 without.
    editHeight = metrics.height() + borderHeight * (ctl3D ? 8 : 6);
    charWidth = metrics.averageCharWidth() + 2;
}

void CalcCaptionRect(QRect& r, const QString& caption, TFont* font)
{
    const QFontMetrics metrics(font->ToQFont());
    // The leading "W" keeps the rectangle from collapsing for an empty caption and adds some width
    // to the others.
    const QRect text = metrics.boundingRect(QRect(r.left(), r.top(), 0, 0), Qt::TextSingleLine | Qt::TextExpandTabs,
                                            QStringLiteral("W") + caption);
    // QRect's right edge is left + width - 1, and bottom works the same way. A text 40 wide at
    // left 10 gives right 49, so that r.width() is 40 again.
    r.setRight(r.left() + text.width() - 1);
    r.setBottom(r.top() + text.height() - 1);
}

void ApplyApplicationFont(TCustomForm* form, TFont* font)
{
    if (!font)
        return;
    // Done before the Screen test, so Qt's application font changes even when there is no Screen
    // object.
    QApplication::setFont(font->ToQFont());
    const int screenPpi = Screen ? Screen->PixelsPerInch() : 96;
    const int formPpi = form ? form->CurrentPPI() : screenPpi;
    // Converts the height from the form's resolution to the screen's: -15 at 120 PPI becomes -12
    // at 96. Without a form both values are equal and the height is unchanged.
    const int h = MulDiv(font->Height(), screenPpi, formPpi);
    if (!Screen)
        return;
    // Only name and height are carried over; these fonts keep their own style and colour.
    for (TFont* f : {Screen->IconFont(), Screen->MenuFont(), Screen->MessageFont(), Screen->HintFont(),
                     Screen->CaptionFont()}) {
        f->SetName(font->Name());
        f->SetHeight(h);
    }
}
