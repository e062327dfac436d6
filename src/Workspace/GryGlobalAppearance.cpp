/*
 * Keeps the application's font, style and icon size in global variables and carries them to and
 * from the stored settings. InitApplicationSettings makes sure the font exists, reads the settings
 * over the defaults and applies the style. Later changes go through the setters, which write all
 * the settings together. The font is created on demand and lives until FinishGryGlobalAppearance.
 */
#include "GryGlobalAppearance.h"

#include "FileUtils.h"
#include "Font.h"
#include "Forms.h"
#include "GryGlobal.h"
#include "PzXForms.h"
#include "PzXTypes.h"
#include "Styles.h"
#include "Strings.h"

TFont* AppFont = nullptr;

QString AppearanceApplicationName()
{
    return ExtractFileName(NormalizePathDelimiters(ParamStr(0)));
}

void StartGryGlobalAppearance()
{
    SetNoBevels(false);
    SetNoBorders(false);
    if (!AppFont)
        AppFont = new TFont;
    // Without a screen or icon font, the new font keeps its own defaults.
    if (Screen && Screen->IconFont()) {
        AppFont->SetName(Screen->IconFont()->Name());
        AppFont->SetHeight(Screen->IconFont()->Height());
    }
}

void FinishGryGlobalAppearance()
{
    delete AppFont;
    AppFont = nullptr;
}

void InitApplicationSettings()
{
    if (!AppFont)
        StartGryGlobalAppearance();
    AppStyleName.clear();
    bool colorIcon = true;
    bool largeIcon = false;
    ReadAppearanceSettingsEx(QString::fromLatin1(AppCompanyName), AppearanceApplicationName(), AppStyleName, AppFont,
                             colorIcon, largeIcon, false);
    // An empty name after reading means that no style was stored.
    if (AppStyleName.isEmpty())
        AppStyleName = QStringLiteral("Windows");
    LargeIcons = largeIcon;
    // Saving is off because the values have just been read.
    ApplyAppStyle(AppStyleName, false);
}

void ApplyAppStyle(const QString& styleName, bool save)
{
    // With styles disabled the method leaves early, so the name is neither changed nor saved.
    if (!TStyleManager::Enabled())
        return;
    AppStyleName = styleName;
    TStyleManager::TrySetStyle(styleName);
    // The window manager draws every title bar and border here: there is
    // no form border style to choose.
    if (save)
        SaveAppearanceSettings();
}

void SetAppFont(const TFont* font, bool save)
{
    if (!AppFont)
        StartGryGlobalAppearance();
    // A null font changes nothing, but the current settings are still written when save is set.
    if (font) {
        AppFont->SetName(font->Name());
        AppFont->SetHeight(font->Height());
    }
    if (save)
        SaveAppearanceSettings();
}

void SetLargeIcons(bool value)
{
    LargeIcons = value;
    SaveAppearanceSettings();
}

void SaveAppearanceSettings()
{
    if (!AppFont)
        StartGryGlobalAppearance();
    WriteAppearanceSettings(QString::fromLatin1(AppCompanyName), AppearanceApplicationName(), AppStyleName, AppFont,
                            true, LargeIcons);
}
