#pragma once

// Decoding of picture blobs, apart from the windows so that it can be
// checked on its own.

#include "PzGraphicUtils.h"

#include <QByteArray>
#include <QImage>

// The Qt image format that reads pictures of `format` ("png", "jpeg", ...),
// or nullptr for a format Qt has no reader for here (PCX, DCX, metafiles)
// and for an unknown one.
const char* QtImageFormat(TGraphicFileFormat format);

// Detects the picture's format from its first bytes (a bitmap behind the
// 8-byte header is read from behind it) and decodes it with Qt's reader for
// that format only. False, with a null image, when the format has no
// reader or the bytes do not decode; `format` is always the detected one.
bool DecodeBlobPicture(const QByteArray& bytes, QImage& image, TGraphicFileFormat& format);

// Where the picture's own bytes start: 8 for a bitmap behind the 8-byte
// header, else 0.
int PictureDataOffset(const QByteArray& bytes);
