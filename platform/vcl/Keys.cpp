/*
 * Converts between packed shortcut values, virtual keys with a shift state, and Qt keys with
 * modifiers. Shortcuts reach Qt through ShortCutToKeySequence, which unpacks the value, maps its
 * key and joins the modifiers again; the text form is made from that sequence. The functions keep
 * no state, and a key that cannot be mapped gives 0 or an empty sequence.
 */
#include "Keys.h"

TShortCut ShortCut(TWord key, const TShiftState& shift)
{
    // A key above 0xFF would run into the flag bits, so it gives no shortcut at all. A valid one
    // is simply combined: VK_F1 (0x70) with Ctrl is 0x4070.
    if (key & 0xFF00)
        return 0;
    TShortCut result = TShortCut(key & 0xFF);
    if (shift.Contains(TShiftStateFlag::ssShift))
        result |= scShift;
    if (shift.Contains(TShiftStateFlag::ssCtrl))
        result |= scCtrl;
    if (shift.Contains(TShiftStateFlag::ssAlt))
        result |= scAlt;
    return result;
}

// The reverse of ShortCut. Bits 0x1F00 belong neither to the key nor to a flag and are dropped
// here, so a caller that cares must test them first, as ShortCutToKeySequence does.
void ShortCutToKey(TShortCut shortCut, TWord& key, TShiftState& shift)
{
    key = shortCut & 0xFF;
    shift = TShiftState();
    if (shortCut & scShift)
        shift.Include(TShiftStateFlag::ssShift);
    if (shortCut & scCtrl)
        shift.Include(TShiftStateFlag::ssCtrl);
    if (shortCut & scAlt)
        shift.Include(TShiftStateFlag::ssAlt);
}

QKeySequence ShortCutToKeySequence(TShortCut shortCut)
{
    const TWord key = shortCut & 0xFF;
    if (key == 0 || (shortCut & 0x1F00))
        return {};
    // For 0x4074 the key is 0x74, which is VK_F1 + 4 and so F5; with the Ctrl flag the sequence
    // becomes Ctrl+F5.
    const int qtKey = VirtualKeyToQtKey(key);
    if (qtKey == 0)
        return {};
    TWord k;
    TShiftState shift;
    ShortCutToKey(shortCut, k, shift);
    return QKeySequence(QKeyCombination(ModifiersFromShiftState(shift), Qt::Key(qtKey)));
}

QString ShortCutToText(TShortCut shortCut)
{
    // PortableText keeps the key names the same in every interface language, so the text can be
    // stored and compared.
    return ShortCutToKeySequence(shortCut).toString(QKeySequence::PortableText);
}

TWord QtKeyToVirtualKey(int qtKey)
{
    // Letters and digits have the same codes in both sets, so they pass unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return TWord(qtKey);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return TWord(VK_F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; both are the one Tab key here, and Shift is carried by the
    // shift state.
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

// Not a full inverse: Qt's keypad Enter becomes VK_RETURN and comes back as Return. Shift, Ctrl
// and Alt as keys give 0, so a shortcut made of a modifier alone has no key sequence.
int VirtualKeyToQtKey(TWord key)
{
    if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        return key;
    if (key >= VK_F1 && key < VK_F1 + 24)
        return Qt::Key_F1 + (key - VK_F1);
    switch (key) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_PAUSE: return Qt::Key_Pause;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

// Other modifiers, such as Meta or the keypad flag, are dropped, and the mouse flags of the shift
// state stay unset.
TShiftState ShiftStateFromModifiers(Qt::KeyboardModifiers modifiers)
{
    TShiftState shift;
    if (modifiers & Qt::ShiftModifier)
        shift.Include(TShiftStateFlag::ssShift);
    if (modifiers & Qt::ControlModifier)
        shift.Include(TShiftStateFlag::ssCtrl);
    if (modifiers & Qt::AltModifier)
        shift.Include(TShiftStateFlag::ssAlt);
    return shift;
}

Qt::KeyboardModifiers ModifiersFromShiftState(const TShiftState& shift)
{
    Qt::KeyboardModifiers m;
    if (shift.Contains(TShiftStateFlag::ssShift))
        m |= Qt::ShiftModifier;
    if (shift.Contains(TShiftStateFlag::ssCtrl))
        m |= Qt::ControlModifier;
    if (shift.Contains(TShiftStateFlag::ssAlt))
        m |= Qt::AltModifier;
    return m;
}
