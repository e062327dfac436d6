#pragma once

#include <QImage>
#include <QString>

// Makes the library's artwork reachable under ":/" (glyph strips, button
// bitmaps, the clock face); called at start-up before any lookup.
void InitPzLibVclResources();
// The picture of the resource of that name (ASCII case ignored), at its
// own size; EResNotFound for a missing name.
QImage LoadBitmapResource(const QString& name);
