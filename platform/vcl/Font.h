#pragma once

#include "Colors.h"

#include "Persistent.h"
#include "Set.h"

#include <QFont>
#include <QString>
#include <functional>

enum class TFontStyle { fsBold, fsItalic, fsUnderline, fsStrikeOut };
TAVORIN_ENUM_NAMES(TFontStyle, "fsBold", "fsItalic", "fsUnderline", "fsStrikeOut");
using TFontStyles = TSet<TFontStyle>;

// Rounds a * b / c to the nearest integer, halves away from zero, as the
// system's MulDiv does; -1 when c is 0.
int MulDiv(int a, int b, int c);

// A font: face name, Height (negative: the character height in pixels at
// PixelsPerInch, so -Size × PixelsPerInch ÷ 72), style and colour. Setting
// any part tells OnChange.
class TFont : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TFont();
    ~TFont() override;

    const QString& Name() const { return FName; }
    void SetName(const QString& value);
    // -MulDiv(Height, 72, PixelsPerInch); setting it sets Height from it.
    int Size() const;
    void SetSize(int value);
    int Height() const { return FHeight; }
    void SetHeight(int value);
    const TFontStyles& Style() const { return FStyle; }
    void SetStyle(const TFontStyles& value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value) { FPixelsPerInch = value > 0 ? value : 96; }

    void Assign(const TPersistent* source) override;
    QFont ToQFont() const;
    // Takes face, size and style of `font`.
    void SetFromQFont(const QFont& font);

    std::function<void(TObject*)> OnChange;

private:
    void Changed();

    QString FName;
    int FHeight = -12;
    TFontStyles FStyle;
    TColor FColor = clWindowText;
    int FPixelsPerInch = 96;
};
