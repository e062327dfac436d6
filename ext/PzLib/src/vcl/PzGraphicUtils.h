#pragma once

#include "Colors.h"

#include "Set.h"

#include <QString>

class QImage;
class TClassInfo;
class TPicture;
class TStream;
class TStrings;

enum class TGraphicFileFormat { gffUnknown, gffBmp, gffTiff, gffJpeg, gffPng, gffDcx, gffPcx, gffEmf, gffGif, gffIco };
TAVORIN_ENUM_NAMES(TGraphicFileFormat, "gffUnknown", "gffBmp", "gffTiff", "gffJpeg", "gffPng", "gffDcx", "gffPcx",
                   "gffEmf", "gffGif", "gffIco");

// The format of the picture at the start of the stream, from its first ten
// bytes. The stream is left at 0, or at 8 for a bitmap behind the 8-byte
// header.
TGraphicFileFormat GetGraphicFileFormat(TStream* stream);
// The picture class that loads the format (bitmaps and icons), or nullptr.
const TClassInfo* GetGraphicClass(TGraphicFileFormat format);
// Detects the format; a format with a picture class is read from the
// stream's position into the picture. An unknown format raises
// EComponentError (UNSUPPORTED_FILE) only when asked to.
TGraphicFileFormat LoadPictureFromStream(TStream* stream, TPicture* picture, bool raiseIfUnsupported);
QString GetPictureFileExt(TGraphicFileFormat format);
QString GetPictureFileFilter(TGraphicFileFormat format);
QString GetPictureFileMask(TGraphicFileFormat format);
// The filters of the formats with a picture class, joined by "|"; with
// includeAll, first one filter for all of them.
QString BuildPictureFilter(bool includeAll);

// Six upper-case hexadecimal digits: red, green, blue.
QString ColorToHexString(TColor color);
// The colour of six hexadecimal digits (blanks around them ignored); 0 for
// a text of another length; EConvertError for digits that are not hexadecimal.
TColor HexStringToColor(const QString& text);
// The custom colours given to colour dialogs (nothing fills them: nullptr).
TStrings* GetCustomColors();
// Stretches the bitmap to the size.
void ResizeBitmap(QImage& bitmap, int width, int height);
