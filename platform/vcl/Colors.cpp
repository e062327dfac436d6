/*
 * Converts colours between the TColor number, QColor and text. A system colour stays symbolic
 * until ColorToRGB looks it up in the application palette, so the result follows the palette in
 * force at the time of the call. Text conversion works on the number itself through one table of
 * names, used in both directions, and falls back to a $ number for writing or a plain number for
 * reading.
 */
#include "Colors.h"

#include "Exceptions.h"
#include "Strings.h"

#include <QApplication>
#include <QPalette>

namespace {

// One pair of colour value and identifier.
struct TColorName
{
    TColor Color;
    const char* Name;
};

// Searched from the start by both text conversions. A constant left out here would be written as a
// $ number and not be recognised by name.
constexpr TColorName ColorNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"}, {clNone, "clNone"}, {clDefault, "clDefault"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"}, {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"}, {clMenu, "clMenu"}, {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"}, {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"}, {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"}, {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"}, {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"}, {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"}, {clMenuHighlight, "clMenuHighlight"},
    {clMenuBar, "clMenuBar"},
};

// Maps the low byte of a system colour to the nearest palette role. Several indexes share a role,
// so different system colours may look the same.
QColor SystemColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 0: return palette.color(QPalette::Button);
    case 1: return palette.color(QPalette::Window);
    case 2: return palette.color(QPalette::Active, QPalette::Highlight);
    case 3: return palette.color(QPalette::Inactive, QPalette::Highlight);
    case 4: return palette.color(QPalette::Window);
    case 5: return palette.color(QPalette::Base);
    case 6: return palette.color(QPalette::Shadow);
    case 7: return palette.color(QPalette::WindowText);
    case 8: return palette.color(QPalette::Text);
    case 9: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case 10: return palette.color(QPalette::Mid);
    case 11: return palette.color(QPalette::Midlight);
    case 12: return palette.color(QPalette::Dark);
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);
    case 16: return palette.color(QPalette::Dark);
    case 17: return palette.color(QPalette::Disabled, QPalette::Text);
    case 18: return palette.color(QPalette::ButtonText);
    case 19: return palette.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return palette.color(QPalette::Light);
    case 21: return palette.color(QPalette::Shadow);
    case 22: return palette.color(QPalette::Midlight);
    case 23: return palette.color(QPalette::ToolTipText);
    case 24: return palette.color(QPalette::ToolTipBase);
    case 26: return palette.color(QPalette::Link);
    // The gradient colours are the caption highlights made lighter, at a factor of 150 percent.
    case 27: return palette.color(QPalette::Active, QPalette::Highlight).lighter(150);
    case 28: return palette.color(QPalette::Inactive, QPalette::Highlight).lighter(150);
    case 29: return palette.color(QPalette::Highlight);
    case 30: return palette.color(QPalette::Window);
    // An index without a case of its own, such as 25, gets the window colour.
    default: return palette.color(QPalette::Window);
    }
}

} // namespace

TColor ColorToRGB(TColor color)
{
    // Tested before the mask below, which would turn clNone ($1FFFFFFF) into white.
    if (color == clNone || color == clDefault)
        return clBlack;
    if (IsSystemColor(color))
        return QColorToColor(SystemColor(color & 0xFF));
    // Drops the high byte, leaving blue, green and red.
    return color & 0x00FFFFFF;
}

QColor ColorToQColor(TColor color)
{
    const TColor rgb = ColorToRGB(color);
    return QColor(GetRValue(rgb), GetGValue(rgb), GetBValue(rgb));
}

TColor QColorToColor(const QColor& color)
{
    // Alpha is lost, as TColor has no place for it. Pure red (255, 0, 0) becomes $000000FF, with
    // red in the low byte.
    return RGB(color.red(), color.green(), color.blue());
}

QString ColorToString(TColor color)
{
    // Compares the exact value, so clBtnFace keeps its name whatever the palette says.
    for (const auto& entry : ColorNames)
        if (entry.Color == color)
            return QString::fromLatin1(entry.Name);
    // The unsigned cast keeps system values, which are negative numbers, at eight hex digits.
    // $ABCDEF is written as $00ABCDEF.
    return QStringLiteral("$%1").arg(uint32_t(color), 8, 16, QLatin1Char('0')).toUpper();
}

// Names are tried first, then numbers. On failure color is left as it was.
bool IdentToColor(const QString& text, TColor& color)
{
    for (const auto& entry : ColorNames)
        if (SameText(text, QString::fromLatin1(entry.Name))) {
            color = entry.Color;
            return true;
        }
    bool ok = false;
    const QString t = text.trimmed();
    qint64 value = 0;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else
        value = t.toLongLong(&ok, 10);
    // The range covers both the signed and the unsigned way to write 32 bits: "-16777201" and
    // "$FF00000F" both give clBtnFace. Wider numbers are refused rather than cut off.
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        return false;
    color = TColor(uint32_t(value));
    return true;
}

TColor StringToColor(const QString& text)
{
    // The starting value is not returned for bad text, since the throw comes first.
    TColor color = clBlack;
    if (!IdentToColor(text, color))
        throw EConvertError(QStringLiteral("'%1' is not a valid colour").arg(text));
    return color;
}
