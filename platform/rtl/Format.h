#pragma once

#include "FormatSettings.h"
#include "VarRec.h"

#include <QString>
#include <initializer_list>
#include <vector>

// Formats `format` with `args`, as the original run-time library's Format:
//
//   "%" [index ":"] ["-"] [width] ["." precision] type
//
// index, width and precision are decimal numbers or "*" (taken from the next
// argument, which must be an integer); an explicit index moves the argument
// counter, which goes on from there. "%%" is a percent sign. Types, in either
// case:
//   d  decimal integer; precision = minimum digits (zeros after the sign)
//   u  unsigned decimal integer (negative values as their two's complement)
//   x  upper-case hexadecimal integer; precision = minimum digits
//   e  scientific, precision = significant digits (15), "1.50000000000000E+000"
//   f  fixed, precision = decimals (2)
//   g  general, precision = significant digits (15)
//   n  fixed with thousands separators, precision = decimals (2)
//   m  money, precision = decimals (CurrencyDecimals), with the currency string
//   p  pointer, 16 upper-case hexadecimal digits
//   s  text or character; precision = maximum characters
// The float types take floating-point and Currency arguments; d, u and x take
// integers. The text is padded with blanks to `width`, on the left unless "-";
// widths and precisions above 65535 count as 65535.
// Extra arguments are ignored. A missing argument raises EConvertError
// "No argument for format '%s'", an argument of the wrong type or a bad
// directive "Format '%s' invalid or incompatible with argument" (the whole
// format text).
QString Format(const QString& format, std::initializer_list<TVarRec> args);
QString Format(const QString& format, std::initializer_list<TVarRec> args,
               const TFormatSettings& settings);
QString Format(const QString& format, const std::vector<TVarRec>& args);
QString Format(const QString& format, const std::vector<TVarRec>& args,
               const TFormatSettings& settings);
