#pragma once

#include "Set.h"

#include <QKeySequence>
#include <QString>
#include <Qt>
#include <cstdint>

class QKeyEvent;

// Virtual key codes, as the platform's key events carry them.
using TWord = uint16_t;
inline constexpr TWord VK_BACK = 0x08;
inline constexpr TWord VK_TAB = 0x09;
inline constexpr TWord VK_RETURN = 0x0D;
inline constexpr TWord VK_SHIFT = 0x10;
inline constexpr TWord VK_CONTROL = 0x11;
inline constexpr TWord VK_MENU = 0x12;
inline constexpr TWord VK_PAUSE = 0x13;
inline constexpr TWord VK_ESCAPE = 0x1B;
inline constexpr TWord VK_SPACE = 0x20;
inline constexpr TWord VK_PRIOR = 0x21;
inline constexpr TWord VK_NEXT = 0x22;
inline constexpr TWord VK_END = 0x23;
inline constexpr TWord VK_HOME = 0x24;
inline constexpr TWord VK_LEFT = 0x25;
inline constexpr TWord VK_UP = 0x26;
inline constexpr TWord VK_RIGHT = 0x27;
inline constexpr TWord VK_DOWN = 0x28;
inline constexpr TWord VK_INSERT = 0x2D;
inline constexpr TWord VK_DELETE = 0x2E;
inline constexpr TWord VK_F1 = 0x70;
inline constexpr TWord VK_F12 = 0x7B;

enum class TShiftStateFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
TAVORIN_ENUM_NAMES(TShiftStateFlag, "ssShift", "ssAlt", "ssCtrl", "ssLeft", "ssRight", "ssMiddle", "ssDouble");
using TShiftState = TSet<TShiftStateFlag>;

// A shortcut: low byte the virtual key, $2000 Shift, $4000 Ctrl, $8000 Alt.
// Any other high bit makes a value no keyboard sends.
using TShortCut = uint16_t;
inline constexpr TShortCut scShift = 0x2000;
inline constexpr TShortCut scCtrl = 0x4000;
inline constexpr TShortCut scAlt = 0x8000;
inline constexpr TShortCut scNone = 0;

TShortCut ShortCut(TWord key, const TShiftState& shift);
void ShortCutToKey(TShortCut shortCut, TWord& key, TShiftState& shift);
// The Qt key sequence of a shortcut; empty for none and for a value that
// carries a flag other than Shift, Ctrl and Alt.
QKeySequence ShortCutToKeySequence(TShortCut shortCut);
// "Ctrl+F5"; empty when the shortcut has no key.
QString ShortCutToText(TShortCut shortCut);

// The virtual key of a Qt key (0 for keys without one).
TWord QtKeyToVirtualKey(int qtKey);
int VirtualKeyToQtKey(TWord key);
TShiftState ShiftStateFromModifiers(Qt::KeyboardModifiers modifiers);
Qt::KeyboardModifiers ModifiersFromShiftState(const TShiftState& shift);
