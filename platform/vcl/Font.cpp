#include "Font.h"

#include "Reflection.h"

#include <QApplication>
#include <cmath>
#include <cstdlib>

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const long long product = (long long)a * b;
    const long long half = std::llabs((long long)c) / 2;
    const bool negative = (product < 0) != (c < 0);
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
    if (def.pointSize() > 0)
        FSize = def.pointSize();
}

TFont::~TFont() = default;

void TFont::SetName(const QString& value)
{
    if (value != FName) {
        FName = value;
        Changed();
    }
}

void TFont::SetSize(int value)
{
    if (value != FSize) {
        FSize = value;
        Changed();
    }
}

int TFont::Height() const
{
    return -MulDiv(FSize, FPixelsPerInch, 72);
}

void TFont::SetHeight(int value)
{
    SetSize(-MulDiv(value, 72, FPixelsPerInch));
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
        FName = font->FName;
        FSize = font->FSize;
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
    font.setPointSize(FSize > 0 ? FSize : 1);
    font.setBold(FStyle.Contains(TFontStyle::fsBold));
    font.setItalic(FStyle.Contains(TFontStyle::fsItalic));
    font.setUnderline(FStyle.Contains(TFontStyle::fsUnderline));
    font.setStrikeOut(FStyle.Contains(TFontStyle::fsStrikeOut));
    return font;
}

void TFont::SetFromQFont(const QFont& font)
{
    FName = font.family();
    if (font.pointSize() > 0)
        FSize = font.pointSize();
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
