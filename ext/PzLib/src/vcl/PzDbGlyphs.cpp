/*
 * Paints the small button glyphs with QPainter and packs each into a strip of two equal squares,
 * the normal state on the left and the greyed one on the right. A name picks the shape and its
 * size from a fixed table, and the strip is drawn anew on each request. GlyphStripIcon later cuts
 * such a strip back into the two states of a QIcon.
 */
#include "PzDbGlyphs.h"

#include "Streams.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class TGlyph { Ellipsis, Find, Clear, Plus, Minus, Clean };

void DrawGlyph(QPainter& p, TGlyph glyph, const QRectF& r, const QColor& color)
{
    const double w = r.width();
    const double h = r.height();
    // All shapes are given as fractions of the shorter side around the centre, so one drawing
    // serves both sizes. The pen is an eighth of it, 1.25 for 10 pixels and 2 for 16, and never
    // thinner than 1.
    const double unit = std::min(w, h);
    QPen pen(color, std::max(1.0, unit / 8), Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const QPointF c = r.center();
    switch (glyph) {
    case TGlyph::Ellipsis:
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        // Three dots below the middle: for a 10-pixel square they lie at x 2, 5 and 8, at y 7,
        // with radius 0.9.
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(QPointF(c.x() + i * unit * 0.3, c.y() + unit * 0.2), unit * 0.09, unit * 0.09);
        break;
    case TGlyph::Find:
        p.drawEllipse(QPointF(c.x() - unit * 0.1, c.y() - unit * 0.1), unit * 0.25, unit * 0.25);
        p.drawLine(QPointF(c.x() + unit * 0.08, c.y() + unit * 0.08), QPointF(c.x() + unit * 0.38, c.y() + unit * 0.38));
        break;
    case TGlyph::Clear:
    case TGlyph::Clean:
        p.drawLine(QPointF(c.x() - unit * 0.3, c.y() - unit * 0.3), QPointF(c.x() + unit * 0.3, c.y() + unit * 0.3));
        p.drawLine(QPointF(c.x() + unit * 0.3, c.y() - unit * 0.3), QPointF(c.x() - unit * 0.3, c.y() + unit * 0.3));
        if (glyph == TGlyph::Clean)
            p.drawRect(QRectF(c.x() - unit * 0.4, c.y() - unit * 0.4, unit * 0.8, unit * 0.8));
        break;
    case TGlyph::Plus:
        // Only the upright stroke is drawn here; the fall-through adds the level one shared with
        // Minus.
        p.drawLine(QPointF(c.x(), c.y() - unit * 0.35), QPointF(c.x(), c.y() + unit * 0.35));
        [[fallthrough]];
    case TGlyph::Minus:
        p.drawLine(QPointF(c.x() - unit * 0.35, c.y()), QPointF(c.x() + unit * 0.35, c.y()));
        break;
    }
}

} // namespace

QImage LoadGlyphStrip(const QString& resourceName)
{
    struct TEntry
    {
        const char* Name;
        TGlyph Glyph;
        int Size;
    };
    static const TEntry entries[] = {
        {"PZ_RBELLIPSIS", TGlyph::Ellipsis, 10}, {"PZ_RBFIND", TGlyph::Find, 10}, {"PZ_RBCLEAR", TGlyph::Clear, 10},
        {"BTN_PLUS", TGlyph::Plus, 16},          {"BTN_MINUS", TGlyph::Minus, 16}, {"BTN_ELLIPSIS", TGlyph::Ellipsis, 16},
        {"BTN_CLEAN", TGlyph::Clean, 16},
    };
    for (const TEntry& e : entries) {
        if (resourceName.compare(QLatin1String(e.Name), Qt::CaseInsensitive) != 0)
            continue;
        QImage strip(e.Size * 2, e.Size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, so it must be cleared before the glyphs are painted
        // over it.
        strip.fill(Qt::transparent);
        QPainter p(&strip);
        p.setRenderHint(QPainter::Antialiasing);
        DrawGlyph(p, e.Glyph, QRectF(0, 0, e.Size, e.Size), QColor(0x20, 0x20, 0x20));
        DrawGlyph(p, e.Glyph, QRectF(e.Size, 0, e.Size, e.Size), QColor(0xA0, 0xA0, 0xA0));
        return strip;
    }
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(resourceName));
}

QIcon GlyphStripIcon(const QImage& strip)
{
    // The height serves as the side of both squares, so the strip must be exactly twice as wide as
    // high: 32 x 16 is cut at x = 16.
    const int size = strip.height();
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(strip.copy(0, 0, size, size)), QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(strip.copy(size, 0, size, size)), QIcon::Disabled);
    return icon;
}
