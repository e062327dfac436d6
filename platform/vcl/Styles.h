#pragma once

#include "Colors.h"

#include <QPalette>
#include <QString>
#include <QStringList>

// Visual styles: named palettes over Qt's Fusion style. "Windows" is the
// platform look; "Windows10" is light, "Windows10 Dark" and
// "Windows11 Modern Dark" are dark.
class TStyleManager
{
public:
    static QStringList StyleNames();
    static bool IsValidStyle(const QString& name);
    static QString ActiveStyleName();
    // Raises EInvalidOperation for a name that is not registered; the
    // active style stays as it was.
    static void SetStyle(const QString& name);
    // False (and nothing changes) for an unknown name.
    static bool TrySetStyle(const QString& name);
    // Adds or replaces a style.
    static void RegisterStyle(const QString& name, const QPalette& palette);
    static bool Enabled() { return true; }
    // True unless the active style is "Windows".
    static bool IsCustomStyleActive();
    // The palette of a style by name, to draw in it without making it
    // active; EInvalidOperation for a name that is not registered.
    static QPalette StylePalette(const QString& name);
    // Removes a style added by RegisterStyle; the active style and
    // "Windows" stay. False when nothing was removed.
    static bool UnregisterStyle(const QString& name);
};

// The active style's value of a system colour; plain colours unchanged.
TColor StyleServicesGetSystemColor(TColor color);
