#pragma once

#include "Currency.h"
#include "Exceptions.h"
#include "FormatSettings.h"
#include "Set.h"

#include <QString>
#include <cstdint>
#include <type_traits>

// Number texts with the original run-time library's rules.
//
// Parsing: integers take decimal digits with an optional sign, or a
// hexadecimal number after "$", "x" or "0x"; leading blanks are skipped,
// nothing may follow. Floating-point and currency texts take an optional
// sign, digits with the settings' decimal separator and an optional exponent
// ("1,5E3" under a comma separator); blanks around the number are ignored,
// thousands separators are not accepted. StrToFloat also reads the texts
// FloatToStr writes for NaN and the infinities ("NAN", "INF", "-INF", in any
// letter case).
//
// Printing: every float is first rounded to 15 significant digits; the
// requested digits are then rounded half away from zero ("0.00" of 2.675 is
// "2.68"). Currency values are printed exactly.

// Floating-point operation errors (a value that does not fit its target).
TAVORIN_DECLARE_EXCEPTION(EMathError, Exception);
TAVORIN_DECLARE_EXCEPTION(EInvalidOp, EMathError);

QString IntToStr(int value);
QString IntToStr(int64_t value);
// Upper-case hexadecimal digits, at least `digits` of them; a negative value
// is written as its 32-bit (64-bit) two's complement.
QString IntToHex(int value, int digits);
QString IntToHex(int64_t value, int digits);

// The other integer types (long long, unsigned, ...) go to the overload of
// their width; unsigned 64-bit values keep their full range.
template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, int>
             && !std::is_same_v<I, int64_t>)
QString IntToStr(I value)
{
    if constexpr (std::is_unsigned_v<I> && sizeof(I) == sizeof(uint64_t))
        return QString::number(quint64(value));
    else if constexpr (std::is_signed_v<I> && sizeof(I) <= sizeof(int))
        return IntToStr(int(value));
    else
        return IntToStr(int64_t(value));
}

template <class I>
    requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, int>
             && !std::is_same_v<I, int64_t>)
QString IntToHex(I value, int digits)
{
    if constexpr (sizeof(I) <= sizeof(int))
        return IntToHex(int(value), digits);
    else
        return IntToHex(int64_t(value), digits);
}

// Raise EConvertError "'%s' is not a valid integer value".
int StrToInt(const QString& s);
int64_t StrToInt64(const QString& s);
int StrToIntDef(const QString& s, int defaultValue);
int64_t StrToInt64Def(const QString& s, int64_t defaultValue);
bool TryStrToInt(const QString& s, int& value);
bool TryStrToInt64(const QString& s, int64_t& value);

// Raise EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const QString& s);
double StrToFloat(const QString& s, const TFormatSettings& settings);
double StrToFloatDef(const QString& s, double defaultValue);
double StrToFloatDef(const QString& s, double defaultValue, const TFormatSettings& settings);
bool TryStrToFloat(const QString& s, double& value);
bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings);

// Exact: the text's digits are rounded half to even at the fourth decimal,
// never passed through a double.
Currency StrToCurr(const QString& s);
Currency StrToCurr(const QString& s, const TFormatSettings& settings);
Currency StrToCurrDef(const QString& s, Currency defaultValue);
Currency StrToCurrDef(const QString& s, Currency defaultValue, const TFormatSettings& settings);
bool TryStrToCurr(const QString& s, Currency& value);
bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& settings);

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };
TAVORIN_ENUM_NAMES(TFloatFormat, "ffGeneral", "ffExponent", "ffFixed", "ffNumber", "ffCurrency");

// General format with 15 significant digits: trailing zeros dropped, no
// thousands separator, scientific ("1E20", "1.5E-6") only when the integer
// part has more than 15 digits or the magnitude is below 0.00001.
// NaN and infinities give "NAN", "INF" and "-INF".
QString FloatToStr(double value);
QString FloatToStr(double value, const TFormatSettings& settings);

// ffGeneral: as FloatToStr with `precision` significant digits and at least
//   `digits` exponent digits.
// ffExponent: "-d.ddddE+ddd", `precision` significant digits, at least
//   `digits` (0..4) exponent digits.
// ffFixed: "-ddd.dd" with `digits` decimals; general format when the integer
//   part has more than `precision` digits.
// ffNumber: as ffFixed with thousands separators.
// ffCurrency: as ffNumber, placed with the settings' currency string,
//   CurrencyFormat and NegCurrFormat.
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits);
QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings);

// Up to four decimals, trailing zeros dropped, no thousands separator.
QString CurrToStr(Currency value);
QString CurrToStr(Currency value, const TFormatSettings& settings);
// The forms of FloatToStrF on the exact currency value (ffGeneral keeps every
// significant digit).
QString CurrToStrF(Currency value, TFloatFormat format, int digits);
QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings);

// Number patterns: "0" a digit always written, "#" a digit written when
// significant, "." the decimal separator, "," anywhere turns on thousands
// grouping, "E+0"/"E-0" scientific notation (at least as many exponent digits
// as zeros; "E+" always writes the exponent's sign), text between ' or " is
// copied, other characters are copied as they are. Up to three sections
// separated by ";": positive, negative (written without sign), zero; a value
// that rounds to zero is written as zero. Integer digits beyond the
// placeholders are all written. An empty pattern gives FloatToStr / CurrToStr,
// and so does a value of more than 18 integer digits without "E+"/"E-".
QString FormatFloat(const QString& format, double value);
QString FormatFloat(const QString& format, double value, const TFormatSettings& settings);
QString FormatCurr(const QString& format, Currency value);
QString FormatCurr(const QString& format, Currency value, const TFormatSettings& settings);

// Nearest integer, halves to the even neighbour (2.5 gives 2, 3.5 gives 4).
// Raises EInvalidOp for NaN, infinities and values outside 64 bits.
int64_t Round(double value);
// Toward zero; raises EInvalidOp as Round.
int64_t Trunc(double value);
// The fractional part, with the sign of `value` (Frac(-1.25) is -0.25).
double Frac(double value);
// Smallest integer not below / largest integer not above `value`; raise
// EInvalidOp outside 32 bits.
int Ceil(double value);
int Floor(double value);
