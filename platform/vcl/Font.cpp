/*
 * Holds a font as name, height, style and colour and converts it to and from QFont. Height is the
 * stored measure; Size is computed from it through MulDiv and FPixelsPerInch. Changes to these
 * parts end in Changed, which calls OnChange if one is set.
 */
#include "Font.h"

#include "Reflection.h"

#include <QApplication>
#include <cmath>
#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    // The product is formed in 64 bits, so two large ints do not overflow before the division.
    const long long product = (long long)a * b;
    const long long half = std::llabs((long long)c) / 2;
    const bool negative = (product < 0) != (c < 0);
    // Rounding works on absolute values and the sign is put back afterwards: 5 * 1 / 2 gives (5 +
    // 1) / 2 = 3, and -5 gives -3.
    const long long q = (std::llabs(product) + half) / std::llabs((long long)c);
    return int(negative ? -q : q);
}

const TClassInfo& TFont::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFont>("TFont")
                                     .Parent<TPersistent>()
                                     .Factory()
                                     .Property("Color", &TFont::Color, &TFont::SetColor)
                                     .Property("Height", &TFont::Height, &TFont::SetHeight)
                                     .Property("Name", &TFont::Name, &TFont::SetName)
                                     .Property("Size", &TFont::Size, &TFont::SetSize)
                                     .Stored(false)
                                     .Property("Style", &TFont::Style, &TFont::SetStyle));
    return info;
}

TFont::TFont()
{
    const QFont def = QApplication::font();
    FName = def.family();
    // A default font sized in pixels reports a point size of -1; FHeight then keeps its initial
    // -12.
    if (def.pointSize() > 0)
        FHeight = -MulDiv(def.pointSize(), FPixelsPerInch, 72);
}

TFont::~TFont() = default;

void TFont::SetName(const QString& value)
{
    if (value != FName) {
        FName = value;
        Changed();
    }
}

int TFont::Size() const
{
    // At 96 pixels per inch a height of -12 reads as 9. Size 10 is stored as -13 and reads back as
    // 10, since 9.75 rounds up.
    return -MulDiv(FHeight, 72, FPixelsPerInch);
}

void TFont::SetSize(int value)
{
    SetHeight(-MulDiv(value, FPixelsPerInch, 72));
}

void TFont::SetHeight(int value)
{
    if (value != FHeight) {
        FHeight = value;
        Changed();
    }
}

void TFont::SetStyle(const TFontStyles& value)
{
    if (!(value == FStyle)) {
        FStyle = value;
        Changed();
    }
}

void TFont::SetColor(TColor value)
{
    if (value != FColor) {
        FColor = value;
        Changed();
    }
}

void TFont::Assign(const TPersistent* source)
{
    if (const auto* font = dynamic_cast<const TFont*>(source)) {
        // Fields are copied directly so that OnChange runs once, not once per part. The target
        // keeps its own OnChange.
        FName = font->FName;
        FHeight = font->FHeight;
        FStyle = font->FStyle;
        FColor = font->FColor;
        FPixelsPerInch = font->FPixelsPerInch;
        Changed();
        return;
    }
    TPersistent::Assign(source);
}

QFont TFont::ToQFont() const
{
    QFont font(FName);
    const double points = std::abs(FHeight) * 72.0 / FPixelsPerInch;
    // Qt rejects point sizes of 0 or less, so a zero height becomes 1 point.
    font.setPointSizeF(points > 0 ? points : 1);
    font.setBold(FStyle.Contains(TFontStyle::fsBold));
    font.setItalic(FStyle.Contains(TFontStyle::fsItalic));
    font.setUnderline(FStyle.Contains(TFontStyle::fsUnderline));
    font.setStrikeOut(FStyle.Contains(TFontStyle::fsStrikeOut));
    return font;
}

void TFont::SetFromQFont(const QFont& font)
{
    FName = font.family();
    // A pixel-sized QFont has no point size, so the old height stays. Colour stays too, as QFont
    // carries none.
    if (font.pointSizeF() > 0)
        FHeight = -int(std::lround(font.pointSizeF() * FPixelsPerInch / 72.0));
    TFontStyles style;
    if (font.bold())
        style.Include(TFontStyle::fsBold);
    if (font.italic())
        style.Include(TFontStyle::fsItalic);
    if (font.underline())
        style.Include(TFontStyle::fsUnderline);
    if (font.strikeOut())
        style.Include(TFontStyle::fsStrikeOut);
    FStyle = style;
    Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}
