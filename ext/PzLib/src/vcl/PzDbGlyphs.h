#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

// The glyph strips of the data-aware buttons: two glyphs side by side, the
// enabled one and the disabled one. Artwork of our own, drawn on request
// and looked up by name ignoring case: "PZ_RBELLIPSIS", "PZ_RBFIND" and
// "PZ_RBCLEAR" (20 x 10), "BTN_PLUS", "BTN_MINUS", "BTN_ELLIPSIS" and
// "BTN_CLEAN" (32 x 16). Another name raises EResNotFound.
QImage LoadGlyphStrip(const QString& resourceName);
// The icon of a strip: its left glyph, and its right one when disabled.
QIcon GlyphStripIcon(const QImage& strip);
