#pragma once

#include <QString>

class TStrings;

// A colour value as six upper-case hexadecimal digits: red (lowest byte),
// green, blue; the highest byte is ignored.
QString ColorToHexRGB(int color);
// The colour of six hexadecimal digits (red, green, blue); 0 when the text,
// trimmed, is not six characters long. A pair that is not hexadecimal
// raises EConvertError.
int HexRGBToColor(const QString& text);

// The file version of a program file's version resource and, with `info`,
// thirteen version strings appended to it. Files here carry no version
// resource: the four numbers are 0 and `info` is left untouched.
void ReadFileVersionInfo(const QString& fileName, int& major, int& minor, int& release, int& build,
                         TStrings* info);
