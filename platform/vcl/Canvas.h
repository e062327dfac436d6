#pragma once

#include "Colors.h"
#include "Font.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <memory>

enum class TBrushStyle { bsSolid, bsClear };
TAVORIN_ENUM_NAMES(TBrushStyle, "bsSolid", "bsClear");
enum class TPenStyle { psSolid, psDash, psDot, psClear };
TAVORIN_ENUM_NAMES(TPenStyle, "psSolid", "psDash", "psDot", "psClear");

struct TBrush
{
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

struct TPen
{
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = TPenStyle::psSolid;
};

// Drawing on a widget (while it paints) or on an image, with the platform's
// brush, pen and font. Coordinates are pixels; rectangles exclude their
// right and bottom edges.
class TCanvas
{
public:
    // Draws through an active painter (not owned).
    explicit TCanvas(QPainter* painter);
    // Draws on an image (not owned) through a painter of its own.
    explicit TCanvas(QImage* image);
    ~TCanvas();
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush& Brush() { return FBrush; }
    TPen& Pen() { return FPen; }
    TFont* Font() { return &FFont; }
    QPainter* Painter() const { return FPainter; }

    void FillRect(const QRect& rect);
    void Rectangle(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    void TextOut(int x, int y, const QString& text);
    void TextRect(const QRect& rect, int x, int y, const QString& text);
    int TextWidth(const QString& text);
    int TextHeight(const QString& text);
    void Draw(int x, int y, const QImage& image);
    void StretchDraw(const QRect& rect, const QImage& image);
    // The pixel of an image canvas (clNone on a widget canvas).
    TColor Pixel(int x, int y) const;

private:
    void ApplyPen();
    void ApplyBrush();

    QPainter* FPainter = nullptr;
    std::unique_ptr<QPainter> FOwnPainter;
    QImage* FImage = nullptr;
    TBrush FBrush;
    TPen FPen;
    TFont FFont;
    QPoint FPenPos;
};
