// Fuzz target for the number, Format and date-time text routines: any text
// given to the parsers, and any text used as a pattern or format, must end in
// a result or an EConvertError, never in a crash; what the printers write,
// the parsers read back.

#include "DateUtils.h"
#include "Exceptions.h"
#include "Format.h"
#include "Numbers.h"

#include <QString>
#include <cmath>
#include <initializer_list>
#include <cstddef>
#include <cstdint>

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

TFormatSettings settingsFor(uint8_t selector)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    if (selector & 1) {
        fs.DecimalSeparator = u',';
        fs.ThousandSeparator = u'.';
        fs.DateSeparator = u'.';
        fs.ShortDateFormat = QStringLiteral("dd.mm.yy");
    }
    if (selector & 2) {
        fs.ShortDateFormat = QStringLiteral("yyyy/m/d");
        fs.LongTimeFormat = QStringLiteral("h:nn:ss am/pm");
    }
    if (selector & 4)
        fs.ThousandSeparator = QChar();
    fs.NegCurrFormat = quint8(selector >> 4);
    return fs;
}

void parsers(const QString& text, const TFormatSettings& fs)
{
    double d = 0;
    // Subnormal values carry fewer than 15 digits, and the largest doubles
    // print as 15 digits beyond the range: neither can round-trip exactly.
    if (TryStrToFloat(text, d, fs) && std::isfinite(d) && (d == 0 || std::fabs(d) >= 2.3e-308)
        && std::fabs(d) < 1e308) {
        const QString printed = FloatToStr(d, fs);
        double again = 0;
        check(TryStrToFloat(printed, again, fs));
        check(FloatToStr(again, fs) == printed);
    }
    Currency c;
    if (TryStrToCurr(text, c, fs)) {
        Currency again;
        check(TryStrToCurr(CurrToStr(c, fs), again, fs) && again == c);
    }
    int64_t i = 0;
    if (TryStrToInt64(text, i))
        check(StrToInt64(IntToStr(i)) == i);
    int small = 0;
    (void)TryStrToInt(text, small);
    TDateTime dt = 0;
    (void)TryStrToDateTime(text, dt, fs);
    (void)TryStrToDate(text, dt, fs);
    (void)TryStrToTime(text, dt, fs);
}

void patterns(const QString& text, const TFormatSettings& fs)
{
    for (double v : {0.0, -0.0, 1234.5678, -0.005, 1e-7, 9.99e18, 1e300, std::nan("")})
        (void)FormatFloat(text, v, fs);
    for (int64_t raw : {int64_t(0), int64_t(-5), int64_t(12345678), INT64_MIN, INT64_MAX})
        (void)FormatCurr(text, Currency::FromRaw(raw), fs);
    for (TDateTime v : {45306.4375, -1.25, 0.0, 1e300, std::nan("")})
        (void)FormatDateTime(text, v, fs);
    try {
        (void)Format(text, {3, "abc", 2.5, int64_t(-7), Currency::FromRaw(15000), QChar(u'x'), true,
                            static_cast<const void*>(nullptr)},
                     fs);
    } catch (const EConvertError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const TFormatSettings fs = settingsFor(data[0]);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    parsers(text, fs);
    patterns(text, fs);
    return 0;
}
