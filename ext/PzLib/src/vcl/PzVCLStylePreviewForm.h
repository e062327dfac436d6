#pragma once

#include "PzXCtrls.h"

#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "TabControl.h"

// A miniature form shown in a named style: a menu bar, three tabs, edits,
// two buttons and a check box. It cannot be closed.
class TPzVCLPreviewForm : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzVCLPreviewForm(TComponent* owner);
    ~TPzVCLPreviewForm() override;

    // The style the form is drawn in (applied by ShowStyled).
    const QString& StyleName() const { return FStyleName; }
    void SetStyleName(const QString& name) { FStyleName = name; }
    // Applies the style by name and shows the form.
    void ShowStyled();
    // Lines 1 to 12 as for the painted preview, lines 13 to 15 the tabs;
    // missing lines keep the old captions.
    void SetCaptions(const QString& captions);
    // The colours of the required and read-only edits and their text.
    void SetEditColors(TColor requiredColor, TColor readonlyColor, TColor textColor);
    // Styling off: the form and its tabs keep the platform look.
    void SetStylingEnabled(bool value) { FStyling = value; }

    TMainMenu* MainMenu = nullptr;
    TTabControl* TabControl = nullptr;
    TEdit* TextEdit = nullptr;
    TPzXButton* ButtonNormal = nullptr;
    TPzXButton* ButtonDisabled = nullptr;
    TEdit* RequiredEdit = nullptr;
    TEdit* ReadOnlyEdit = nullptr;
    TCheckBox* CheckBox = nullptr;
    const QString& HotCaption() const { return FHotCaption; }
    const QString& PressedCaption() const { return FPressedCaption; }

private:
    class TButtonWatcher;
    TButtonWatcher* FWatcher = nullptr;
    QString FStyleName;
    QString FNormalCaption = QStringLiteral("Normal");
    QString FHotCaption = QStringLiteral("Hot");
    QString FPressedCaption = QStringLiteral("Pressed");
    bool FStyling = true;
};
