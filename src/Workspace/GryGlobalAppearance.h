#pragma once

// The appearance half of the workbench's settings: the style, the font and
// the icon size, kept in the user's settings store under the program's key
// ("\Software\Varunel\<program file name>"), read at start and written when
// the user changes one of them. The globals AppStyleName and LargeIcons are
// declared with the other settings (GryGlobal.h).

#include <QString>

class TFont;

// The font of the windows; made at unit start from the screen's icon font.
extern TFont* AppFont;

// Start-up step: the style, the font and the large-icon choice from the
// settings store (the style "Windows" when none is stored), then the style
// applied without saving.
void InitApplicationSettings();
// Switches to the style (an unknown name leaves the style as it is) and
// keeps its name, saving the settings when asked.
void ApplyAppStyle(const QString& styleName, bool save);
// The font's name and height become the application font's.
void SetAppFont(const TFont* font, bool save);
void SetLargeIcons(bool value);
// Writes the style, the font and the two icon values (colour icons, which
// the workbench always uses, and the large-icon choice).
void SaveAppearanceSettings();

// The program's file name, the last part of its settings key.
QString AppearanceApplicationName();

// Unit start and end.
void StartGryGlobalAppearance();
void FinishGryGlobalAppearance();
