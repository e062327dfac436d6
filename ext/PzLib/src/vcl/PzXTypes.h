#pragma once

#include "PzClasses.h"

#include "Controls.h"
#include "StdCtrls.h"

#include <QList>
#include <QRect>
#include <memory>

// The caption a host control keeps beside itself at one of twelve places.
class TPzXBoundLabel : public TCustomLabel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXBoundLabel(TComponent* owner);

    TControl* Host() const { return FOwner; }
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int value);
    TPzXLabelPosition LabelPosition() const { return FLabelPosition; }
    void SetLabelPosition(TPzXLabelPosition value);
    // Added to the vertical place of the labels above the host.
    int TopOffSet = 0;

    // The platform's click, then the host takes the focus when it can.
    void Click() override;
    // Stored only with a caption and a width.
    bool IsWidthStored() const { return !Caption().isEmpty() && Width() != 0; }

private:
    TControl* FOwner = nullptr;
    int FLabelSpacing = 1;
    TPzXLabelPosition FLabelPosition = TPzXLabelPosition::lpTopLeft;
};

// The host protocol: what every control with a bound label calls.
void PlaceBoundLabel(TPzXBoundLabel* label, TControl* host);
void AttachBoundLabel(TPzXBoundLabel* label, TWinControl* newParent, TControl* host);
void ChangeBoundCaption(const QString& value, TPzXBoundLabel* label, TControl* host);
void ReserveLabelSpace(int& left, int& top, int& width, int& height, TPzXBoundLabel* label, TControl* host);
// The control's font, for the classes that can host a bound label;
// "Error GetEditControlFont: Control Class %s not accepted" for any other.
TFont* GetEditControlFont(TControl* control);
// Lets a later control class (and its descendants) pass GetEditControlFont.
void AcceptEditControlFontClass(const QString& className);

// A host that paints itself in the focus colour while it has the focus.
class IPzXFocusColorHost
{
public:
    virtual ~IPzXFocusColorHost() = default;
    virtual TColor OriginalColor() const = 0;
    virtual void SetOriginalColor(TColor value) = 0;
};

void ApplyFocusColor(TControl* host, TPzXBoundLabel* label);
void RestoreFocusColor(TControl* host, TPzXBoundLabel* label);
TColor GetFocusColor();

class TPzStyleAttributes : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TBevelCut BevelOuter = TBevelCut::bvNone;
    TBorderStyle BorderStyle = TBorderStyle::bsSingle;
    bool Ctl3D = true;
    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelKind BevelKind = TBevelKind::bkNone;
    int Icons_Size = 24;
    TColor Icons_Color = clBtnText;

    // Sets by name, on a control that has a parent, each of DoubleBuffered,
    // BevelOuter, BevelInner, BevelKind, BorderStyle and Ctl3D that it publishes.
    void ApplyStyleToControl(TControl* editControl) const;
};

TPzStyleAttributes* GetStyleAttributes();
TPzStyleAttributes* CreateDefaultStyleAttributes();
void FreeStyleAttributes();
bool HasStyleAttributes();
void ApplyStyleAttributes(TControl* control);
void SetNoBevels(bool value);
bool GetNoBevels();
void SetNoBorders(bool value);
bool GetNoBorders();

enum class TPzThemeType { ttLight, ttDark };
TAVORIN_ENUM_NAMES(TPzThemeType, "ttLight", "ttDark");

class TPzThemeAttribute : public TObject
{
public:
    QString StyleName;
    TPzThemeType ThemeType = TPzThemeType::ttLight;
    TColor EditRequiredColor = clNone;
    TColor EditReadonlyColor = clNone;
};

// Adds the style, or updates the entry of that name (ASCII case ignored).
void RegisterThemeAttributes(const QString& styleName, TPzThemeType themeType, TColor editRequiredColor,
                             TColor editReadonlyColor);
// The entry of that name; raises for a name that is not registered.
bool GetThemeAttributes(const QString& styleName, TPzThemeAttribute*& attributes);
// Every entry, in registration order.
const QList<TPzThemeAttribute*>& ThemeAttributesList();

bool IsCustomStyleActive();
TColor GetStyledColor(TColor color);
void GetFontEditMetrics(TFont* font, bool ctl3D, int& charWidth, int& editHeight);
// R with its right and bottom moved to enclose "W" and the caption in Font.
void CalcCaptionRect(QRect& r, const QString& caption, TFont* font);
class TCustomForm;
void ApplyApplicationFont(TCustomForm* form, TFont* font);
