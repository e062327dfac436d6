/*
 * Draws with a pen, brush and font held as plain values and handed to the QPainter by the drawing
 * calls that need them, so a change counts from the next such call. The painter is either borrowed
 * or made for an image; the canvas owns neither the borrowed painter nor the image, so both must
 * outlive it.
 */
#include "Canvas.h"

#include <QFontMetrics>

TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {}

TCanvas::TCanvas(QImage* image)
    : FOwnPainter(std::make_unique<QPainter>(image)), FImage(image)
{
    FPainter = FOwnPainter.get();
}

TCanvas::~TCanvas()
{
    // A borrowed painter is left active for its owner.
    if (FOwnPainter)
        FOwnPainter->end();
}

void TCanvas::ApplyPen()
{
    if (FPen.Style == TPenStyle::psClear) {
        FPainter->setPen(Qt::NoPen);
        return;
    }
    QPen pen(ColorToQColor(FPen.Color));
    pen.setWidth(FPen.Width);
    pen.setStyle(FPen.Style == TPenStyle::psDash ? Qt::DashLine
                 : FPen.Style == TPenStyle::psDot ? Qt::DotLine
                                                  : Qt::SolidLine);
    FPainter->setPen(pen);
}

void TCanvas::ApplyBrush()
{
    if (FBrush.Style == TBrushStyle::bsClear)
        FPainter->setBrush(Qt::NoBrush);
    else
        FPainter->setBrush(ColorToQColor(FBrush.Color));
}

void TCanvas::FillRect(const QRect& rect)
{
    if (FBrush.Style != TBrushStyle::bsClear)
        FPainter->fillRect(rect, ColorToQColor(FBrush.Color));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    ApplyPen();
    ApplyBrush();
    // Qt's outline reaches one pixel past the given size, hence the -1: from 0 to 10 the width is
    // 9, and a one-pixel pen marks columns 0 and 9.
    FPainter->drawRect(left, top, right - left - 1, bottom - top - 1);
}

void TCanvas::MoveTo(int x, int y)
{
    FPenPos = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    ApplyPen();
    FPainter->drawLine(FPenPos, QPoint(x, y));
    FPenPos = QPoint(x, y);
}

void TCanvas::TextOut(int x, int y, const QString& text)
{
    FPainter->setFont(FFont.ToQFont());
    const QFontMetrics metrics(FPainter->font());
    if (FBrush.Style != TBrushStyle::bsClear)
        FPainter->fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), ColorToQColor(FBrush.Color));
    FPainter->setPen(ColorToQColor(FFont.Color()));
    // y is the top of the text, but Qt draws from the baseline: y 10 with an ascent of 12 gives
    // 22.
    FPainter->drawText(QPoint(x, y + metrics.ascent()), text);
}

void TCanvas::TextRect(const QRect& rect, int x, int y, const QString& text)
{
    // Saving and restoring confines the clip to this call.
    FPainter->save();
    FPainter->setClipRect(rect);
    TextOut(x, y, text);
    FPainter->restore();
}

int TCanvas::TextWidth(const QString& text)
{
    return QFontMetrics(FFont.ToQFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString& text)
{
    // The text is not looked at: the result is the height of one line, even for empty text.
    return QFontMetrics(FFont.ToQFont()).height();
}

void TCanvas::Draw(int x, int y, const QImage& image)
{
    FPainter->drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const QRect& rect, const QImage& image)
{
    FPainter->drawImage(rect, image);
}

TColor TCanvas::Pixel(int x, int y) const
{
    if (!FImage || !FImage->rect().contains(x, y))
        return clNone;
    return QColorToColor(FImage->pixelColor(x, y));
}
