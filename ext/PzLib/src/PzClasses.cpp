#include "PzClasses.h"

#include "Numbers.h"
#include "Strings.h"

QString ColorToHexRGB(int color)
{
    const unsigned value = unsigned(color);
    return IntToHex(int(value & 0xFF), 2) + IntToHex(int((value >> 8) & 0xFF), 2)
           + IntToHex(int((value >> 16) & 0xFF), 2);
}

int HexRGBToColor(const QString& text)
{
    if (Trim(text).size() != 6)
        return 0;
    // The pairs come from the text as given, blanks included.
    const int red = StrToInt(QStringLiteral("$") + text.mid(0, 2));
    const int green = StrToInt(QStringLiteral("$") + text.mid(2, 2));
    const int blue = StrToInt(QStringLiteral("$") + text.mid(4, 2));
    return red | (green << 8) | (blue << 16);
}

void ReadFileVersionInfo(const QString&, int& major, int& minor, int& release, int& build, TStrings*)
{
    major = 0;
    minor = 0;
    release = 0;
    build = 0;
}
