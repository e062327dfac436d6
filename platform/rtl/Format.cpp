/*
 * Expands a format string by copying plain text and replacing each directive, written
 * %[index:][-][width][.precision]type, with one converted argument. Run finds the percent signs,
 * Directive parses what follows and picks a converter by the type letter, and then pads the result
 * to the width. Parsing moves a shared position in the format, and a shared counter, FNext,
 * decides which argument comes next; '*' takes its number from the same arguments. A malformed
 * directive, a wrong argument type or a missing argument raises EConvertError, so no partial text
 * is returned.
 */
#include "Format.h"

#include "Exceptions.h"
#include "Numbers.h"

#include <algorithm>
#include <cstdint>

namespace {

// Widths and precisions beyond this are clamped: no directive may ask for
// an unbounded amount of padding.
constexpr int MaxFieldSize = 65535;

// Serves one run: FNext is not set back, so a second Run would go on after the arguments already
// used.
class TFormatter
{
public:
    TFormatter(const QString& format, const TVarRec* args, qsizetype count, const TFormatSettings& fs)
        : FFormat(format), FArgs(args), FCount(count), FSettings(fs)
    {
    }

    QString Run()
    {
        QString out;
        const qsizetype n = FFormat.size();
        qsizetype i = 0;
        while (i < n) {
            const qsizetype percent = FFormat.indexOf(u'%', i);
            if (percent < 0) {
                out += QStringView(FFormat).mid(i);
                break;
            }
            out += QStringView(FFormat).mid(i, percent - i);
            // Step over the '%'. If it was the last character, Directive finds nothing to parse
            // and raises.
            i = percent + 1;
            if (i < n && FFormat.at(i) == u'%') {
                out += u'%';
                ++i;
                continue;
            }
            // Directive takes `i` by reference and leaves it behind the type letter, where the
            // search goes on.
            out += Directive(i);
        }
        return out;
    }

private:
    [[noreturn]] void Invalid() const
    {
        throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(FFormat));
    }

    [[noreturn]] void Missing() const
    {
        throw EConvertError(QStringLiteral("No argument for format '%1'").arg(FFormat));
    }

    const TVarRec& NextArg()
    {
        // Also catches an index that points past the end, since the index is stored in FNext
        // unchecked.
        if (FNext >= FCount)
            Missing();
        return FArgs[FNext++];
    }

    // A decimal number or "*"; -1 when neither is there.
    int Number(qsizetype& i)
    {
        const qsizetype n = FFormat.size();
        if (i < n && FFormat.at(i) == u'*') {
            ++i;
            const TVarRec& arg = NextArg();
            if (arg.VType() != TVarRecType::vtInteger)
                Invalid();
            // Negative arguments become -1, the same value as "no number": a width of -5 from '*'
            // ends as 0, not as left alignment.
            return std::clamp(arg.VInteger(), -1, MaxFieldSize);
        }
        if (i >= n || FFormat.at(i).unicode() < u'0' || FFormat.at(i).unicode() > u'9')
            return -1;
        int value = 0;
        while (i < n && FFormat.at(i).unicode() >= u'0' && FFormat.at(i).unicode() <= u'9') {
            // Clamped after each digit, so the largest intermediate value is 65535 * 10 + 9 =
            // 655359 and a long row of digits cannot overflow.
            value = std::min(value * 10 + (FFormat.at(i).unicode() - u'0'), MaxFieldSize);
            ++i;
        }
        return value;
    }

    // Reads the parts in their fixed order, since '*' in each of them takes an argument and the
    // value to convert comes after those.
    QString Directive(qsizetype& i)
    {
        const qsizetype n = FFormat.size();
        // Index: a number followed by ":".
        {
            // The index is tried on a copy of the position, because digits may turn out to be a
            // width. In "%2:5d" the ':' after 2 makes it an index; in "%5d" there is none, `i` has
            // not moved, and 5 is read again as the width.
            qsizetype j = i;
            const qsizetype savedNext = FNext;
            if (j < n && FFormat.at(j) == u'*') {
                // "*:" takes the index from the arguments; a lone "*" is a width.
                if (j + 1 < n && FFormat.at(j + 1) == u':') {
                    const int index = Number(j);
                    if (index < 0)
                        Invalid();
                    // Indexes count from 0, and later directives go on from there: "%1:s %s" takes
                    // arguments 1 and 2. The argument read for "*:" does not matter to the
                    // counter, as it is overwritten here.
                    FNext = index;
                    i = j + 1;
                }
            } else {
                const int index = Number(j);
                if (index >= 0 && j < n && FFormat.at(j) == u':') {
                    FNext = index;
                    i = j + 1;
                } else {
                    FNext = savedNext;
                }
            }
        }
        bool left = false;
        if (i < n && FFormat.at(i) == u'-') {
            left = true;
            ++i;
        }
        int width = Number(i);
        if (width < 0)
            width = 0;
        // -1 means that no precision was given and lets the converter use its default. A '.'
        // without digits means 0, so "%.f" and "%f" differ.
        int precision = -1;
        if (i < n && FFormat.at(i) == u'.') {
            ++i;
            precision = Number(i);
            if (precision < 0)
                precision = 0;
        }
        if (i >= n)
            Invalid();
        // Upper and lower case letters are the same type; hexadecimal digits come out in upper
        // case for both.
        const char16_t type = FFormat.at(i).toUpper().unicode();
        ++i;

        QString text;
        switch (type) {
        case u'D': text = Decimal(NextArg(), precision); break;
        case u'U': text = Unsigned(NextArg(), precision); break;
        case u'X': text = Hex(NextArg(), precision); break;
        case u'E':
        case u'F':
        case u'G':
        case u'N':
        case u'M': text = Float(type, NextArg(), precision); break;
        case u'P': text = Pointer(NextArg()); break;
        case u'S': text = Text(NextArg(), precision); break;
        default: Invalid();
        }
        // The width is a minimum: longer text is kept whole. With width 5, "ab" becomes three
        // spaces and "ab", or "ab" and three spaces after '-'.
        if (text.size() < width) {
            const QString padding(width - text.size(), u' ');
            text = left ? text + padding : padding + text;
        }
        return text;
    }

    // Works on digits without a sign, so the sign does not count: Decimal adds it afterwards, and
    // -5 with precision 3 gives "-005".
    static QString ZeroPad(QString digits, int precision)
    {
        if (precision > digits.size())
            digits.prepend(QString(precision - digits.size(), u'0'));
        return digits;
    }

    QString Decimal(const TVarRec& arg, int precision) const
    {
        bool negative = false;
        uint64_t magnitude = 0;
        switch (arg.VType()) {
        case TVarRecType::vtInteger:
            negative = arg.VInteger() < 0;
            // Negated as an unsigned number, which is defined for each value; the smallest 64-bit
            // integer has no positive signed counterpart, yet gives 9223372036854775808 in the
            // branch below.
            magnitude = negative ? uint64_t(0) - uint64_t(int64_t(arg.VInteger())) : uint64_t(arg.VInteger());
            break;
        case TVarRecType::vtInt64:
            negative = arg.VInt64() < 0;
            magnitude = negative ? uint64_t(0) - uint64_t(arg.VInt64()) : uint64_t(arg.VInt64());
            break;
        case TVarRecType::vtUInt64:
            magnitude = arg.VUInt64();
            break;
        default:
            Invalid();
        }
        const QString digits = ZeroPad(QString::number(quint64(magnitude)), precision);
        return negative ? u'-' + digits : digits;
    }

    uint64_t UnsignedValue(const TVarRec& arg) const
    {
        switch (arg.VType()) {
        // Goes through 32 bits so that the sign is not extended: -1 gives FFFFFFFF in hexadecimal,
        // while a 64-bit -1 gives sixteen F's.
        case TVarRecType::vtInteger: return uint32_t(arg.VInteger());
        case TVarRecType::vtInt64: return uint64_t(arg.VInt64());
        case TVarRecType::vtUInt64: return arg.VUInt64();
        default: Invalid();
        }
    }

    QString Unsigned(const TVarRec& arg, int precision) const
    {
        return ZeroPad(QString::number(quint64(UnsignedValue(arg))), precision);
    }

    QString Hex(const TVarRec& arg, int precision) const
    {
        return ZeroPad(QString::number(quint64(UnsignedValue(arg)), 16).toUpper(), precision);
    }

    // Turns the type letter and precision into the arguments of FloatToStrF. For E and G the
    // precision counts significant digits, 15 by default and kept within 1 to 18; for F, N and M
    // it counts decimals, at most 18.
    QString Float(char16_t type, const TVarRec& arg, int precision) const
    {
        TFloatFormat format = TFloatFormat::ffGeneral;
        int digits = 0;
        int significant = 18;
        switch (type) {
        case u'E':
            format = TFloatFormat::ffExponent;
            significant = precision < 0 ? 15 : std::clamp(precision, 1, 18);
            digits = 3;
            break;
        case u'G':
            format = TFloatFormat::ffGeneral;
            significant = precision < 0 ? 15 : std::clamp(precision, 1, 18);
            digits = 3;
            break;
        case u'F':
            format = TFloatFormat::ffFixed;
            digits = precision < 0 ? 2 : std::min(precision, 18);
            break;
        case u'N':
            format = TFloatFormat::ffNumber;
            digits = precision < 0 ? 2 : std::min(precision, 18);
            break;
        default:
            format = TFloatFormat::ffCurrency;
            // Without a precision the number of decimals comes from the settings, not from the
            // fixed 2 used for F and N.
            digits = precision < 0 ? FSettings.CurrencyDecimals : std::min(precision, 18);
            break;
        }
        if (arg.VType() == TVarRecType::vtExtended)
            return FloatToStrF(arg.VExtended(), format, significant, digits, FSettings);
        // Currency values go through double for the general and exponent forms; the other forms
        // pass the currency value itself to CurrToStrF.
        if (arg.VType() == TVarRecType::vtCurrency) {
            if (format == TFloatFormat::ffGeneral || format == TFloatFormat::ffExponent)
                return FloatToStrF(arg.VCurrency().ToDouble(), format, significant, digits, FSettings);
            return CurrToStrF(arg.VCurrency(), format, digits, FSettings);
        }
        // Integers end here as well: "%f" with an integer argument raises and does not convert it.
        Invalid();
    }

    QString Pointer(const TVarRec& arg) const
    {
        quintptr address = 0;
        if (arg.VType() == TVarRecType::vtPointer)
            address = quintptr(arg.VPointer());
        else if (arg.VType() == TVarRecType::vtObject)
            address = quintptr(arg.VObject());
        else
            Invalid();
        // Two digits for each byte of a pointer, so addresses have a fixed length: 16 digits where
        // pointers take 8 bytes.
        return ZeroPad(QString::number(quint64(address), 16).toUpper(), int(sizeof(void*) * 2));
    }

    QString Text(const TVarRec& arg, int precision) const
    {
        QString text;
        if (arg.VType() == TVarRecType::vtString)
            text = arg.VString();
        else if (arg.VType() == TVarRecType::vtChar)
            text = QString(arg.VChar());
        else
            Invalid();
        // For text the precision is a maximum length: "%.3s" turns "abcdef" into "abc", and 0
        // gives the empty text. It counts UTF-16 units.
        if (precision >= 0 && text.size() > precision)
            text.truncate(precision);
        return text;
    }

    // The format, arguments and settings are borrowed, not copied, and must outlive the object;
    // the Format functions use it within a single expression.
    const QString& FFormat;
    const TVarRec* FArgs;
    qsizetype FCount;
    const TFormatSettings& FSettings;
    qsizetype FNext = 0;
};

} // namespace

// Uses the global FormatSettings as they are at the time of the call; the overloads with
// `settings` do not depend on them.
QString Format(const QString& format, std::initializer_list<TVarRec> args)
{
    return TFormatter(format, args.begin(), qsizetype(args.size()), FormatSettings).Run();
}

QString Format(const QString& format, std::initializer_list<TVarRec> args, const TFormatSettings& settings)
{
    return TFormatter(format, args.begin(), qsizetype(args.size()), settings).Run();
}

// For argument lists put together at run time; the formatter sees the same pointer and count as
// with a braced list.
QString Format(const QString& format, const std::vector<TVarRec>& args)
{
    return TFormatter(format, args.data(), qsizetype(args.size()), FormatSettings).Run();
}

QString Format(const QString& format, const std::vector<TVarRec>& args, const TFormatSettings& settings)
{
    return TFormatter(format, args.data(), qsizetype(args.size()), settings).Run();
}
