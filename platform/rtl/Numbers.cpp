/*
 * Converts integers, doubles and Currency values to and from text, and rounds doubles to integers.
 * Float and currency output goes through TDecimal, a digit string with a decimal exponent, which
 * is rounded as text before the general, exponent, fixed or pattern writer adds separators and
 * sign. Float and currency input goes through scanNumber; textToFloat then passes the digits to
 * strtod_l, while textToCurrency counts exact ten-thousandths. On bad text the plain StrTo
 * functions throw EConvertError, the Def forms return the default and the Try forms return false.
 * Overloads without settings use the global FormatSettings.
 */
#include "Numbers.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <locale.h>
#include <string>
#include <vector>

namespace {

// A decimal number: value = 0.Digits × 10^Exponent. Digits hold no leading
// or trailing zeros; no digits at all is zero.
struct TDecimal
{
    bool Negative = false;
    std::string Digits;
    // 12.5 is Digits "125" with Exponent 2, and 0.05 is "5" with Exponent -1.
    int Exponent = 0;

    bool IsZero() const { return Digits.empty(); }
};

// Restores the form the other helpers rely on. Trailing zeros can simply go, but each leading zero
// removed lowers the exponent by one: "0050" with exponent 3 becomes "5" with exponent 1, still 5.
void normalize(TDecimal& d)
{
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    qsizetype lead = 0;
    while (lead < qsizetype(d.Digits.size()) && d.Digits[lead] == '0')
        ++lead;
    if (lead > 0) {
        d.Digits.erase(0, lead);
        d.Exponent -= int(lead);
    }
    // Zero has a single form, without sign or exponent, so a negative number rounded away loses
    // its minus.
    if (d.Digits.empty()) {
        d.Negative = false;
        d.Exponent = 0;
    }
}

// The double rounded to 15 significant digits (the precision the original
// platform prints with); not for NaN or infinities.
TDecimal decimalFromDouble(double value)
{
    TDecimal d;
    // Negative zero compares equal to 0 as well and comes out unsigned.
    if (value == 0)
        return d;
    d.Negative = value < 0;
    char buffer[64];
    // The 14 counts digits after the point; the one before it makes 15. to_chars ignores the
    // locale, so the point is a single '.' at index 1, which the substr calls below depend on.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                      std::chars_format::scientific, 14);
    // "d.dddddddddddddde+XX"
    const std::string text(buffer, result.ptr);
    const auto e = text.find('e');
    d.Digits = text.substr(0, 1) + text.substr(2, e - 2);
    // The added 1 moves the point in front of the first digit: 1250 prints as
    // "1.25000000000000e+03" and becomes "125" with exponent 4, that is 0.125 × 10^4.
    d.Exponent = std::atoi(text.c_str() + e + 1) + 1;
    normalize(d);
    return d;
}

TDecimal decimalFromCurrency(Currency value)
{
    TDecimal d;
    const int64_t raw = value.Raw();
    if (raw == 0)
        return d;
    d.Negative = raw < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose positive
    // counterpart does not fit the signed type.
    const uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    d.Digits = std::to_string(magnitude);
    // Raw counts ten-thousandths, so four digits belong behind the point: raw 12345 has five
    // digits and gets exponent 1, which reads as 1.2345.
    d.Exponent = int(d.Digits.size()) - 4;
    normalize(d);
    return d;
}

// Keeps `keep` significant digits, rounding half away from zero.
void roundDigits(TDecimal& d, int keep)
{
    if (d.IsZero() || keep >= int(d.Digits.size()))
        return;
    // The first dropped place lies above the leading digit, so the value is below half a unit and
    // becomes zero: 0.004 to one decimal arrives with keep -1. A keep of 0 goes on, because the
    // leading digit can still round up: 0.05 becomes 0.1.
    if (keep < 0) {
        d = TDecimal();
        return;
    }
    // The first dropped digit alone decides, since an exact half goes up just like anything above
    // it.
    const bool up = d.Digits[keep] >= '5';
    d.Digits.resize(keep);
    if (up) {
        // Carries through a run of nines. 996 kept to two digits turns "99" into "00", runs out of
        // digits, gets a '1' in front and one more in the exponent, and normalize leaves "1" with
        // exponent 4, that is 1000.
        int i = keep - 1;
        while (i >= 0 && d.Digits[i] == '9') {
            d.Digits[i] = '0';
            --i;
        }
        if (i >= 0) {
            ++d.Digits[i];
        } else {
            d.Digits.insert(d.Digits.begin(), '1');
            ++d.Exponent;
        }
    }
    normalize(d);
}

// Keeps `decimals` digits after the decimal point, half away from zero.
void roundDecimals(TDecimal& d, int decimals)
{
    // Exponent is the number of digits before the point, so adding the decimals gives the digits
    // to keep: 12.345 to two decimals keeps 2 + 2 and becomes 12.35. For values below 0.1 the
    // negative exponent accounts for the zeros after the point.
    if (!d.IsZero())
        roundDigits(d, d.Exponent + decimals);
}

// The digits before and after the decimal point, without padding.
void splitDigits(const TDecimal& d, std::string& integer, std::string& fraction)
{
    integer.clear();
    fraction.clear();
    if (d.IsZero())
        return;
    const int n = int(d.Digits.size());
    // "5" with exponent 3 gives the integer "500", and "5" with exponent -1 gives the fraction
    // "05". The integer stays empty for values below 1; the callers decide whether a "0" is
    // written there.
    if (d.Exponent > 0) {
        integer = d.Digits.substr(0, std::min(n, d.Exponent));
        if (d.Exponent > n)
            integer.append(d.Exponent - n, '0');
        else
            fraction = d.Digits.substr(d.Exponent);
    } else {
        fraction = std::string(-d.Exponent, '0') + d.Digits;
    }
}

QString latin(const std::string& s)
{
    return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QString grouped(const std::string& integer, QChar separator)
{
    // A null separator means no grouping; emitSection and the settings can both bring one here or
    // to similar tests.
    if (separator.isNull())
        return latin(integer);
    QString out;
    const int n = int(integer.size());
    for (int i = 0; i < n; ++i) {
        out += QLatin1Char(integer[i]);
        // Counts the digits still to come, so groups form from the right: 1234567 gets a separator
        // after the 1 and after the 4.
        const int right = n - 1 - i;
        if (right > 0 && right % 3 == 0)
            out += separator;
    }
    return out;
}

QString exponentText(int exponent, bool alwaysSign, int minDigits)
{
    QString out;
    if (exponent < 0)
        out += u'-';
    else if (alwaysSign)
        out += u'+';
    QString digits = QString::number(std::abs(exponent));
    // Only pads: exponent 5 with two digits gives "05", while 123 stays whole.
    if (digits.size() < minDigits)
        digits.prepend(QString(minDigits - digits.size(), u'0'));
    return out + digits;
}

QString nonFiniteText(double value)
{
    // NaN must be tested first, because its comparison with 0 is false and it would be written as
    // "INF".
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// General format on a value already rounded to its significant digits.
QString generalText(TDecimal d, int precision, int exponentDigits, const TFormatSettings& fs)
{
    roundDigits(d, precision);
    if (d.IsZero())
        return QStringLiteral("0");
    QString out = d.Negative ? QStringLiteral("-") : QString();
    // Scientific notation starts when the integer part needs more digits than the precision, or
    // below 0.00001. That value has exponent -4 and is still written out; 0.000001 has exponent -5
    // and becomes "1E-6".
    if (d.Exponent > precision || d.Exponent < -4) {
        out += QLatin1Char(d.Digits[0]);
        if (d.Digits.size() > 1)
            out += fs.DecimalSeparator + latin(d.Digits.substr(1));
        // One less than the stored exponent, because the mantissa is written as d.ddd and not as
        // 0.dddd.
        out += u'E' + exponentText(d.Exponent - 1, false, exponentDigits);
        return out;
    }
    std::string integer, fraction;
    splitDigits(d, integer, fraction);
    out += integer.empty() ? QStringLiteral("0") : latin(integer);
    if (!fraction.empty())
        out += fs.DecimalSeparator + latin(fraction);
    return out;
}

QString exponentFormText(TDecimal d, int precision, int exponentDigits, const TFormatSettings& fs)
{
    // At least one digit must remain, since mantissa[0] is read below.
    precision = std::clamp(precision, 1, 18);
    roundDigits(d, precision);
    std::string mantissa = d.Digits;
    // Puts back the zeros that normalize removed, and turns the empty digits of zero into
    // "000...". With precision 4 and two exponent digits, 1500 becomes "1.500E+03" when '.' is the
    // decimal separator.
    mantissa.resize(precision, '0');
    QString out = d.Negative ? QStringLiteral("-") : QString();
    out += QLatin1Char(mantissa[0]);
    if (precision > 1)
        out += fs.DecimalSeparator + latin(mantissa.substr(1));
    // Zero is handled apart, as its stored exponent 0 would otherwise be written as -1.
    out += u'E' + exponentText(d.IsZero() ? 0 : d.Exponent - 1, true, std::clamp(exponentDigits, 0, 4));
    return out;
}

// Fixed decimals, optionally grouped; the sign is left to the caller.
QString fixedMagnitudeText(TDecimal d, int digits, bool thousands, const TFormatSettings& fs,
                           bool& negative)
{
    roundDecimals(d, digits);
    // The sign is read after rounding: -0.001 with two decimals is zero by now and must not show a
    // minus.
    negative = d.Negative;
    std::string integer, fraction;
    splitDigits(d, integer, fraction);
    if (integer.empty())
        integer = "0";
    // Rounding left at most `digits` decimals, so this only adds zeros and cuts nothing.
    fraction.resize(digits, '0');
    QString out = thousands ? grouped(integer, fs.ThousandSeparator) : latin(integer);
    if (digits > 0)
        out += fs.DecimalSeparator + latin(fraction);
    return out;
}

// Combines an unsigned amount with the currency string and the negative marks. The format numbers
// select the layout: with "$" and "5.00", a negative amount in format 8 is "-5.00 $" and in format
// 1 "-$5.00".
QString currencyPlaced(const QString& amount, bool negative, const TFormatSettings& fs)
{
    const QString& c = fs.CurrencyString;
    if (!negative) {
        switch (fs.CurrencyFormat) {
        case 1: return amount + c;
        case 2: return c + u' ' + amount;
        case 3: return amount + u' ' + c;
        // Format 0 and numbers outside the list share this layout; the negative switch treats them
        // the same way with its parentheses.
        default: return c + amount;
        }
    }
    switch (fs.NegCurrFormat) {
    case 1: return u'-' + c + amount;
    case 2: return c + u'-' + amount;
    case 3: return c + amount + u'-';
    case 4: return u'(' + amount + c + u')';
    case 5: return u'-' + amount + c;
    case 6: return amount + u'-' + c;
    case 7: return amount + c + u'-';
    case 8: return u'-' + amount + u' ' + c;
    case 9: return u'-' + c + u' ' + amount;
    case 10: return amount + u' ' + c + u'-';
    case 11: return c + u' ' + amount + u'-';
    case 12: return c + u' ' + u'-' + amount;
    case 13: return amount + u'-' + u' ' + c;
    case 14: return u'(' + c + u' ' + amount + u')';
    case 15: return u'(' + amount + u' ' + c + u')';
    default: return u'(' + c + amount + u')';
    }
}

QString decimalToStrF(const TDecimal& value, TFloatFormat format, int precision, int digits,
                      const TFormatSettings& fs)
{
    precision = std::clamp(precision, 1, 18);
    switch (format) {
    case TFloatFormat::ffGeneral:
        return generalText(value, precision, std::clamp(digits, 0, 4), fs);
    case TFloatFormat::ffExponent:
        return exponentFormText(value, precision, digits, fs);
    case TFloatFormat::ffFixed:
    case TFloatFormat::ffNumber:
    case TFloatFormat::ffCurrency: {
        // A number with more integer digits than the precision cannot be shown exactly in fixed
        // form, so it falls back to the general one: 1234567 with precision 6 gives "1.23457E6"
        // with '.' as separator. The currency string is left out in that case.
        if (value.Exponent > precision)
            return generalText(value, precision, 0, fs);
        digits = std::clamp(digits, 0, 18);
        bool negative = false;
        const QString magnitude = fixedMagnitudeText(value, digits, format != TFloatFormat::ffFixed, fs, negative);
        if (format == TFloatFormat::ffCurrency)
            return currencyPlaced(magnitude, negative, fs);
        return negative ? u'-' + magnitude : magnitude;
    }
    }
    return QString();
}

// --- Number patterns -----------------------------------------------------

bool isQuote(QChar c)
{
    return c == u'\'' || c == u'"';
}

// Requires a sign after the letter, so an 'E' in ordinary text such as "Each" is written as it
// stands.
bool isExponentAt(const QString& s, qsizetype i)
{
    return (s.at(i) == u'E' || s.at(i) == u'e') && i + 1 < s.size()
        && (s.at(i + 1) == u'+' || s.at(i + 1) == u'-');
}

// Cuts a pattern at each ';' outside quotes. The quotes stay in the sections, because analyse and
// emitSection have to recognise the quoted text again. There is at least one section, even for an
// empty pattern, and an unclosed quote keeps the rest of the pattern together.
std::vector<QString> splitSections(const QString& format)
{
    std::vector<QString> sections(1);
    // Null while outside quotes, otherwise the character that must close them, so a quote of the
    // other kind inside is plain text.
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == u';') {
            sections.emplace_back();
            continue;
        }
        sections.back() += c;
    }
    return sections;
}

// The totals of one section, gathered before anything is written: emitSection must know how many
// integer placeholders there are to align the digits with them.
struct TSectionLayout
{
    int IntPlaceholders = 0;
    int FracPlaceholders = 0;
    int ForcedInt = 0;  // integer digits always written
    int ForcedFrac = 0; // decimals always written
    bool Grouping = false;
    bool Scientific = false;
};

TSectionLayout analyse(const QString& section)
{
    TSectionLayout layout;
    int firstZero = -1;
    bool point = false;
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section.at(i);
        if (isQuote(c)) {
            const qsizetype close = section.indexOf(c, i + 1);
            // Placeholders inside quotes do not count. An unclosed quote ends the scan.
            i = close < 0 ? n : close;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                if (c == u'0' && firstZero < 0)
                    firstZero = layout.IntPlaceholders;
                ++layout.IntPlaceholders;
            } else {
                ++layout.FracPlaceholders;
                // The last '0' after the point decides, whatever '#' precede it: ".0#0#" forces
                // three decimals.
                if (c == u'0')
                    layout.ForcedFrac = layout.FracPlaceholders;
            }
        } else if (c == u'.') {
            point = true;
        } else if (c == u',') {
            // The comma's position has no effect; one anywhere outside quotes turns grouping on.
            layout.Grouping = true;
        } else if (isExponentAt(section, i) && !layout.Scientific) {
            layout.Scientific = true;
            // Skips the sign and the zeros after it, which set the exponent's width and must not
            // be counted as digit placeholders.
            i += 1;
            while (i + 1 < n && section.at(i + 1) == u'0')
                ++i;
        }
    }
    // From the first '0' on, every integer place is forced: "#,##0" has four places with the zero
    // at index 3 and forces one digit, while "0##" forces three.
    layout.ForcedInt = firstZero < 0 ? 0 : layout.IntPlaceholders - firstZero;
    return layout;
}

// Writes `value` (rounded as the section asks) through the section's layout.
QString emitSection(const QString& section, const TSectionLayout& layout, const TDecimal& value,
                    bool minus, const TFormatSettings& fs)
{
    std::string integer, fraction;
    int exponent = 0;
    // The integer placeholders take their digits first and the exponent makes up for them. 12345
    // through "0.00E+00" arrives rounded to "123" with exponent 5, so the integer is "1", the
    // fraction "23" and the written exponent 5 - 1 = 4.
    if (layout.Scientific) {
        const int n = int(value.Digits.size());
        const int take = layout.IntPlaceholders;
        integer = value.Digits.substr(0, std::min(n, take));
        // Fewer digits than places are filled on the right, not the left, to agree with the
        // exponent: 5 in three places is "500" with exponent -2.
        if (!value.IsZero() && n < take)
            integer.append(take - n, '0');
        if (n > take)
            fraction = value.Digits.substr(take);
        exponent = value.IsZero() ? 0 : value.Exponent - take;
    } else {
        splitDigits(value, integer, fraction);
    }
    int forcedInt = layout.ForcedInt;
    // Zero has no digits, so without this "#E+0" would write nothing in front of the exponent.
    if (layout.Scientific && layout.IntPlaceholders > 0)
        forcedInt = std::max(forcedInt, 1);
    if (int(integer.size()) < forcedInt)
        integer.insert(0, forcedInt - integer.size(), '0');
    if (int(fraction.size()) < layout.ForcedFrac)
        fraction.append(layout.ForcedFrac - fraction.size(), '0');

    // Group marks are suppressed in scientific notation even when the section has a comma.
    const QChar groupSeparator = layout.Grouping && !layout.Scientific ? fs.ThousandSeparator : QChar();
    const int nInt = int(integer.size());
    QString out;
    if (minus)
        out += u'-';
    // Places group marks by the digits left to write, so literals standing between placeholders do
    // not disturb the grouping.
    auto putIntegerDigit = [&](int index) {
        out += QLatin1Char(integer[index]);
        const int right = nInt - 1 - index;
        if (!groupSeparator.isNull() && right > 0 && right % 3 == 0)
            out += groupSeparator;
    };
    int intSeen = 0;
    int fracSeen = 0;
    bool point = false;
    bool integerWritten = false;
    const qsizetype n = section.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = section.at(i);
        if (isQuote(c)) {
            const qsizetype close = section.indexOf(c, i + 1);
            const qsizetype end = close < 0 ? n : close;
            out += section.mid(i + 1, end - i - 1);
            i = end;
        } else if (c == u'0' || c == u'#') {
            if (!point) {
                const int k = intSeen++;
                if (k == 0) {
                    // The first placeholder also writes the digits that have no place of their
                    // own. With "#0" and 1234 it puts out "12" here and "3" below, and the second
                    // placeholder writes "4".
                    for (int index = 0; index < nInt - layout.IntPlaceholders; ++index)
                        putIntegerDigit(index);
                    integerWritten = true;
                }
                // Digits align to the right: 5 through "##0" gives the indexes -2, -1 and 0, so
                // only the last placeholder writes one.
                const int index = nInt - (layout.IntPlaceholders - k);
                if (index >= 0)
                    putIntegerDigit(index);
            } else {
                const int k = fracSeen++;
                // Placeholders past the end of the fraction write nothing; the decimals that a '0'
                // forces were appended above.
                if (k < int(fraction.size()))
                    out += QLatin1Char(fraction[k]);
            }
        } else if (c == u'.') {
            if (!point) {
                point = true;
                // A section such as ".00" has no integer placeholder, so the integer digits go out
                // ahead of the point: 12.5 becomes 12.50.
                if (!integerWritten) {
                    for (int index = 0; index < nInt; ++index)
                        putIntegerDigit(index);
                    integerWritten = true;
                }
                // No separator is written when no decimals follow, so 3 through "0.##" is just
                // "3".
                if (!fraction.empty() && layout.FracPlaceholders > 0)
                    out += fs.DecimalSeparator;
            }
        } else if (c == u',') {
            // grouping flag only
        } else if (isExponentAt(section, i)) {
            // "E+" writes a sign in both directions, "E-" only for a negative exponent.
            const bool always = section.at(i + 1) == u'+';
            int minDigits = 0;
            i += 1;
            while (i + 1 < n && section.at(i + 1) == u'0') {
                ++minDigits;
                ++i;
            }
            // The letter keeps the case it has in the pattern.
            out += c + exponentText(exponent, always, std::min(minDigits, 4));
        } else {
            out += c;
        }
    }
    return out;
}

// Chooses the section for the value's sign, rounds the value to that section's places and writes
// it. `general` supplies the plain text when the pattern cannot be used, so each caller keeps the
// fallback of its own number type.
QString formatPattern(const QString& format, const TDecimal& value, const TFormatSettings& fs,
                      const std::function<QString()>& general)
{
    const std::vector<QString> sections = splitSections(format);
    auto has = [&](size_t i) { return sections.size() > i && !sections[i].isEmpty(); };

    size_t index = 0;
    bool minus = false;
    // The sections stand for positive, negative and zero values. A missing or empty one falls back
    // to the first. A negative section brings its own marks, so no minus is added: -5 is "(5)"
    // with "0;(0)" but "-5" with "0".
    if (value.IsZero() && has(2))
        index = 2;
    else if (value.Negative) {
        if (has(1))
            index = 1;
        else
            minus = true;
    }
    // Only the first section can be empty at this point, as the others are chosen through has. A
    // pattern such as ";(0)" therefore writes positive values in general form.
    if (sections[index].isEmpty())
        return general();

    TSectionLayout layout = analyse(sections[index]);
    TDecimal rounded = value;
    if (layout.Scientific) {
        // Scientific rounding counts significant digits, not decimals, and keeps at least one even
        // when the section has no placeholders.
        roundDigits(rounded, std::max(1, layout.IntPlaceholders + layout.FracPlaceholders));
    } else {
        roundDecimals(rounded, layout.FracPlaceholders);
        // Beyond 18 integer digits the pattern is dropped in favour of the general text.
        if (rounded.Exponent > 18)
            return general();
    }
    if (rounded.IsZero() && !value.IsZero()) {
        // A value that rounds to zero is written as zero, without sign.
        minus = false;
        // The first choice was made on the unrounded value and has to be repeated: -0.001 with
        // "0.00;(0.00)" leaves the parentheses and prints as zero through the first section. The
        // layout must then be read again to match.
        index = has(2) ? 2 : 0;
        if (sections[index].isEmpty())
            return general();
        layout = analyse(sections[index]);
    }
    return emitSection(sections[index], layout, rounded, minus, fs);
}

// --- Parsing -------------------------------------------------------------

QString invalidIntegerMessage(const QString& s)
{
    return QStringLiteral("'%1' is not a valid integer value").arg(s);
}

QString invalidFloatMessage(const QString& s)
{
    return QStringLiteral("'%1' is not a valid floating point value").arg(s);
}

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Decimal with an optional sign, or hexadecimal after "$", "x" or "0x";
// leading blanks skipped. `bits` is 32 or 64; hexadecimal numbers may use
// the full unsigned range and wrap into the signed type.
bool parseInteger(const QString& s, int bits, int64_t& result)
{
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Only leading spaces are skipped; a trailing one fails later as a character that is no digit.
    while (i < n && s.at(i) == u' ')
        ++i;
    bool negative = false;
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
        negative = s.at(i) == u'-';
        ++i;
    }
    bool hex = false;
    if (i < n && (s.at(i) == u'$' || s.at(i) == u'x' || s.at(i) == u'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < n && s.at(i) == u'0' && (s.at(i + 1) == u'x' || s.at(i + 1) == u'X')) {
        hex = true;
        i += 2;
    }
    // A sign or prefix without digits is no number: "", "-" and "$" all end here.
    if (i >= n)
        return false;
    const uint64_t unsignedMax = bits == 32 ? 0xFFFFFFFFull : ~0ull;
    uint64_t value = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int digit = hexValue(s.at(i));
            // Four more bits fit only while the top four are free, so this refuses overflow before
            // the shift loses anything. "$FFFFFFFF" passes in 32 bits and becomes -1.
            if (digit < 0 || value > (unsignedMax >> 4))
                return false;
            value = (value << 4) | uint64_t(digit);
        }
        if (negative)
            value = (uint64_t(0) - value) & unsignedMax;
        result = bits == 32 ? int64_t(int32_t(uint32_t(value))) : int64_t(value);
        return true;
    }
    // The negative range reaches one further, which admits -2147483648 but not +2147483648.
    const uint64_t limit = (bits == 32 ? uint64_t(INT32_MAX) : uint64_t(INT64_MAX)) + (negative ? 1 : 0);
    for (; i < n; ++i) {
        const char16_t u = s.at(i).unicode();
        if (u < u'0' || u > u'9')
            return false;
        const uint64_t digit = u - u'0';
        // Tested before multiplying, so the product stays within range. For 32 bits, 214748364
        // followed by 8 exceeds (2147483647 - 8) / 10 and is refused; with a minus the limit is
        // one higher and it passes.
        if (value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    // Unsigned negation again covers the lowest 64-bit value.
    result = negative ? int64_t(uint64_t(0) - value) : int64_t(value);
    return true;
}

enum class TNumberKind { Finite, NaN, Infinity };

// A number taken apart without being evaluated: its value is Mantissa × 10^(Exponent -
// FractionDigits). "-12.50e3" gives Negative, Mantissa "1250", FractionDigits 2 and Exponent 3.
struct TNumberText
{
    TNumberKind Kind = TNumberKind::Finite;
    bool Negative = false;
    std::string Mantissa;   // every digit, the point removed
    int FractionDigits = 0; // digits after the point
    int Exponent = 0;       // the written exponent, clamped
};

bool isDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// Shared by the float and currency parsers. Spaces at both ends are ignored, and the decimal
// separator is the caller's. On failure `number` may be partly filled, so the callers give up at
// once.
bool scanNumber(const QString& s, QChar decimalSeparator, TNumberText& number)
{
    qsizetype i = 0;
    qsizetype n = s.size();
    while (i < n && s.at(i) == u' ')
        ++i;
    while (n > i && s.at(n - 1) == u' ')
        --n;
    if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
        number.Negative = s.at(i) == u'-';
        ++i;
    }
    const QStringView rest = QStringView(s).mid(i, n - i);
    // Compares the whole remainder, so "INFO" is no number. The sign has been consumed already,
    // which makes "-INF" work.
    if (rest.compare(u"INF", Qt::CaseInsensitive) == 0) {
        number.Kind = TNumberKind::Infinity;
        return true;
    }
    if (rest.compare(u"NAN", Qt::CaseInsensitive) == 0) {
        number.Kind = TNumberKind::NaN;
        return true;
    }
    bool digits = false;
    for (; i < n && isDigit(s.at(i)); ++i) {
        number.Mantissa += char(s.at(i).unicode());
        digits = true;
    }
    if (i < n && s.at(i) == decimalSeparator) {
        for (++i; i < n && isDigit(s.at(i)); ++i) {
            number.Mantissa += char(s.at(i).unicode());
            ++number.FractionDigits;
            digits = true;
        }
    }
    // One digit on either side of the separator is enough: "5." and ".5" pass when '.' is the
    // separator, but "." alone does not.
    if (!digits)
        return false;
    if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
            negativeExponent = s.at(i) == u'-';
            ++i;
        }
        // An 'e' must be followed by a digit, after an optional sign.
        if (i >= n || !isDigit(s.at(i)))
            return false;
        int exponent = 0;
        // Saturates at 100000, so a long row of exponent digits cannot overflow the int.
        for (; i < n && isDigit(s.at(i)); ++i)
            exponent = std::min(exponent * 10 + (s.at(i).unicode() - u'0'), 100000);
        number.Exponent = negativeExponent ? -exponent : exponent;
    }
    // Leftover characters make the text invalid, group marks included: with '.' as decimal
    // separator "1,234" stops at the comma.
    return i == n;
}

locale_t cLocale()
{
    // Created on first use and kept for the life of the process, so parsing does not follow the
    // locale the program has set.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

bool textToFloat(const QString& s, double& value, const TFormatSettings& fs)
{
    TNumberText number;
    if (!scanNumber(s, fs.DecimalSeparator, number))
        return false;
    if (number.Kind == TNumberKind::NaN) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    if (number.Kind == TNumberKind::Infinity) {
        value = number.Negative ? -std::numeric_limits<double>::infinity()
                                : std::numeric_limits<double>::infinity();
        return true;
    }
    std::string ascii = number.Negative ? "-" : "";
    ascii += number.Mantissa;
    ascii += 'e';
    // The point is folded into the exponent: "12.50e3" becomes "1250e1". The text handed on has no
    // decimal point that could depend on a locale.
    ascii += std::to_string(int64_t(number.Exponent) - number.FractionDigits);
    errno = 0;
    char* end = nullptr;
    const double parsed = strtod_l(ascii.c_str(), &end, cLocale());
    // Only overflow is refused. A number too small for a double also sets ERANGE, but is accepted
    // as the tiny value or zero that was returned.
    if (errno == ERANGE && std::isinf(parsed))
        return false;
    value = parsed;
    return true;
}

bool textToCurrency(const QString& s, Currency& value, const TFormatSettings& fs)
{
    TNumberText number;
    if (!scanNumber(s, fs.DecimalSeparator, number) || number.Kind != TNumberKind::Finite)
        return false;
    std::string digits = number.Mantissa;
    // With nothing but zeros the search returns npos, which turns into -1 here and gives zero
    // whatever the exponent says.
    const qsizetype lead = qsizetype(digits.find_first_not_of('0'));
    if (lead < 0) {
        value = Currency();
        return true;
    }
    digits.erase(0, lead);
    // Currency counts ten-thousandths, hence the 4. "1.23456" has five decimals and shift -1, so
    // five of its six digits are whole ticks: 12345, which the next digit 6 raises to 12346.
    const int64_t shift = int64_t(number.Exponent) - number.FractionDigits + 4;
    const int64_t length = int64_t(digits.size());
    const __int128 limit = __int128(INT64_MAX) + (number.Negative ? 1 : 0);
    __int128 ticks = 0;
    const int64_t keep = length + shift; // digits of the whole ticks
    // Twenty digits without leading zeros cannot fit in 64 bits. The limit also keeps the loop
    // short and the sum well inside 128 bits.
    if (keep > 19)
        return false;
    // Positions past the written digits count as zeros. With a negative keep the loop does not
    // run, and the value is too small to round up to one tick.
    for (int64_t i = 0; i < keep; ++i)
        ticks = ticks * 10 + (i < length ? digits[i] - '0' : 0);
    if (keep >= 0 && keep < length) {
        const char next = digits[keep];
        const bool restNonZero = digits.find_first_not_of('0', keep + 1) != std::string::npos;
        // An exact half goes to the even tick, unlike roundDigits: 0.00005 becomes 0, while
        // 0.00015 becomes 0.0002. A nonzero digit further on makes it more than a half and rounds
        // up.
        if (next > '5' || (next == '5' && (restNonZero || (ticks % 2) != 0)))
            ++ticks;
    }
    // Checked after rounding, which may have added the tick that goes past the limit.
    if (ticks > limit)
        return false;
    value = Currency::FromRaw(number.Negative ? int64_t(-ticks) : int64_t(ticks));
    return true;
}

[[noreturn]] void invalidOp()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

} // namespace

QString IntToStr(int value)
{
    return QString::number(value);
}

QString IntToStr(int64_t value)
{
    return QString::number(qint64(value));
}

QString IntToHex(int value, int digits)
{
    // The unsigned cast shows negative numbers in two's complement, so -1 is "FFFFFFFF". `digits`
    // is a minimum width and cuts nothing.
    QString s = QString::number(uint32_t(value), 16).toUpper();
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), u'0'));
    return s;
}

QString IntToHex(int64_t value, int digits)
{
    QString s = QString::number(quint64(value), 16).toUpper();
    if (s.size() < digits)
        s.prepend(QString(digits - s.size(), u'0'));
    return s;
}

int StrToInt(const QString& s)
{
    int value = 0;
    // Text out of range raises the same error as text that is no number.
    if (!TryStrToInt(s, value))
        throw EConvertError(invalidIntegerMessage(s));
    return value;
}

int64_t StrToInt64(const QString& s)
{
    int64_t value = 0;
    if (!TryStrToInt64(s, value))
        throw EConvertError(invalidIntegerMessage(s));
    return value;
}

int StrToIntDef(const QString& s, int defaultValue)
{
    int value = 0;
    return TryStrToInt(s, value) ? value : defaultValue;
}

int64_t StrToInt64Def(const QString& s, int64_t defaultValue)
{
    int64_t value = 0;
    return TryStrToInt64(s, value) ? value : defaultValue;
}

bool TryStrToInt(const QString& s, int& value)
{
    int64_t result = 0;
    if (!parseInteger(s, 32, result))
        return false;
    value = int(result);
    return true;
}

bool TryStrToInt64(const QString& s, int64_t& value)
{
    // parseInteger assigns the result only on success, so `value` is unchanged when this returns
    // false.
    return parseInteger(s, 64, value);
}

double StrToFloat(const QString& s)
{
    return StrToFloat(s, FormatSettings);
}

double StrToFloat(const QString& s, const TFormatSettings& settings)
{
    double value = 0;
    if (!textToFloat(s, value, settings))
        throw EConvertError(invalidFloatMessage(s));
    return value;
}

double StrToFloatDef(const QString& s, double defaultValue)
{
    return StrToFloatDef(s, defaultValue, FormatSettings);
}

double StrToFloatDef(const QString& s, double defaultValue, const TFormatSettings& settings)
{
    double value = 0;
    // NaN and infinity texts parse successfully, so they are returned and do not give the default.
    return textToFloat(s, value, settings) ? value : defaultValue;
}

bool TryStrToFloat(const QString& s, double& value)
{
    return textToFloat(s, value, FormatSettings);
}

bool TryStrToFloat(const QString& s, double& value, const TFormatSettings& settings)
{
    return textToFloat(s, value, settings);
}

Currency StrToCurr(const QString& s)
{
    return StrToCurr(s, FormatSettings);
}

Currency StrToCurr(const QString& s, const TFormatSettings& settings)
{
    Currency value;
    if (!textToCurrency(s, value, settings))
        throw EConvertError(invalidFloatMessage(s));
    return value;
}

Currency StrToCurrDef(const QString& s, Currency defaultValue)
{
    return StrToCurrDef(s, defaultValue, FormatSettings);
}

Currency StrToCurrDef(const QString& s, Currency defaultValue, const TFormatSettings& settings)
{
    Currency value;
    return textToCurrency(s, value, settings) ? value : defaultValue;
}

bool TryStrToCurr(const QString& s, Currency& value)
{
    return textToCurrency(s, value, FormatSettings);
}

bool TryStrToCurr(const QString& s, Currency& value, const TFormatSettings& settings)
{
    return textToCurrency(s, value, settings);
}

QString FloatToStr(double value)
{
    return FloatToStr(value, FormatSettings);
}

QString FloatToStr(double value, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Precision 15 matches the digits decimalFromDouble keeps, so nothing is rounded twice.
    // 123456789012345 is written in full, and 1E15 is the first power of ten in scientific
    // notation.
    return generalText(decimalFromDouble(value), 15, 0, settings);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits)
{
    return FloatToStrF(value, format, precision, digits, FormatSettings);
}

QString FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    return decimalToStrF(decimalFromDouble(value), format, precision, digits, settings);
}

QString CurrToStr(Currency value)
{
    return CurrToStr(value, FormatSettings);
}

QString CurrToStr(Currency value, const TFormatSettings& settings)
{
    // The 0 has no effect, as the general format ignores `digits`.
    return CurrToStrF(value, TFloatFormat::ffGeneral, 0, settings);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits)
{
    return CurrToStrF(value, format, digits, FormatSettings);
}

QString CurrToStrF(Currency value, TFloatFormat format, int digits, const TFormatSettings& settings)
{
    const TDecimal d = decimalFromCurrency(value);
    if (format == TFloatFormat::ffGeneral) {
        // Every digit of the exact value, never in scientific notation.
        if (d.IsZero())
            return QStringLiteral("0");
        std::string integer, fraction;
        splitDigits(d, integer, fraction);
        QString out = d.Negative ? QStringLiteral("-") : QString();
        out += integer.empty() ? QStringLiteral("0") : latin(integer);
        if (!fraction.empty())
            out += settings.DecimalSeparator + latin(fraction);
        return out;
    }
    // A Currency has at most 15 integer digits, so precision 18 keeps the fixed formats from
    // falling back to the general one.
    return decimalToStrF(d, format, 18, digits, settings);
}

QString FormatFloat(const QString& format, double value)
{
    return FormatFloat(format, value, FormatSettings);
}

QString FormatFloat(const QString& format, double value, const TFormatSettings& settings)
{
    // NaN and infinities have no digits to place in a pattern, and decimalFromDouble cannot take
    // them.
    if (format.isEmpty() || !std::isfinite(value))
        return FloatToStr(value, settings);
    return formatPattern(format, decimalFromDouble(value), settings,
                         [&] { return FloatToStr(value, settings); });
}

QString FormatCurr(const QString& format, Currency value)
{
    return FormatCurr(format, value, FormatSettings);
}

QString FormatCurr(const QString& format, Currency value, const TFormatSettings& settings)
{
    if (format.isEmpty())
        return CurrToStr(value, settings);
    // The fallback is CurrToStr, which writes all four decimals exactly where FloatToStr could
    // round or use an exponent.
    return formatPattern(format, decimalFromCurrency(value), settings,
                         [&] { return CurrToStr(value, settings); });
}

int64_t Round(double value)
{
    // The check precedes the cast because converting a double out of range is undefined. The
    // bounds are ±2^63, both exact as doubles: the lower one fits int64_t and is allowed, the
    // upper one does not.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        invalidOp();
    // nearbyint follows the current rounding mode; in the default one halves go to the even
    // neighbour, so 2.5 gives 2 and 3.5 gives 4.
    return int64_t(std::nearbyint(value));
}

int64_t Trunc(double value)
{
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0)
        invalidOp();
    return int64_t(std::trunc(value));
}

double Frac(double value)
{
    // The result keeps the sign of the value: -2.75 gives -0.75.
    return value - std::trunc(value);
}

int Ceil(double value)
{
    const double c = std::ceil(value);
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // refused too. The rounded value is tested, since that is what gets cast.
    if (!(c >= double(INT32_MIN) && c <= double(INT32_MAX)))
        invalidOp();
    return int(c);
}

int Floor(double value)
{
    const double f = std::floor(value);
    // Floor goes down for negative numbers where Trunc goes towards zero: -2.5 gives -3 here and
    // -2 there.
    if (!(f >= double(INT32_MIN) && f <= double(INT32_MAX)))
        invalidOp();
    return int(f);
}
