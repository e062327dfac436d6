/*
 * Pins down how numbers become text and text becomes numbers: integers, doubles, the fixed-point
 * Currency, format patterns and the rounding functions. Most tests run a table of inputs and
 * expected results through one function, with the separators passed in as settings. Two tests use
 * the overloads without settings and therefore swap the global settings or the locale, through
 * scoped objects that put them back. Conversions are checked in their raising, Try and Def forms,
 * where a failed Try must leave its output untouched. The rounding rule differs by function, so a
 * change to one expected value should not be carried over to another.
 */
#include "Numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TFormatSettings dotSettings()
{
    return TFormatSettings::Invariant();
}

// Starts from the invariant settings and swaps the two separators, so a text that is valid under
// one set is often refused under the other.
TFormatSettings commaSettings()
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.CurrencyString = QStringLiteral("€");
    // Puts the symbol after the number with a space, as in "1.234,50 €".
    fs.CurrencyFormat = 3;
    // Keeps that layout for negative amounts with the minus in front, as in "-1.234,50 €".
    fs.NegCurrFormat = 8;
    return fs;
}

TEST(Numbers, IntegerTexts)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(-42), "-42");
    // The lowest value has no positive counterpart in its type, so code that negates first and
    // then prints the digits would overflow here.
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    EXPECT_EQ(IntToStr(int64_t(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(IntToHex(255, 2), "FF");
    // The second argument is a minimum width: 255 is padded to six digits, while 0x1234 keeps its
    // four digits when only two are asked for.
    EXPECT_EQ(IntToHex(255, 6), "0000FF");
    EXPECT_EQ(IntToHex(0x1234, 2), "1234");
    // Negative numbers print as two's complement in the width of the argument type, which gives 8
    // digits for 32 bits and 16 for 64 bits.
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(int64_t(-1), 2), "FFFFFFFFFFFFFFFF");
    // Other integer types pick the overload of their width.
    EXPECT_EQ(IntToStr(qint64(-5000000000LL)), "-5000000000");
    // Above the signed maximum, so an overload that went through int64_t would print -1.
    EXPECT_EQ(IntToStr(uint64_t(18446744073709551615ULL)), "18446744073709551615");
    EXPECT_EQ(IntToStr(4294967295u), "4294967295");
    EXPECT_EQ(IntToStr(short(-7)), "-7");
    EXPECT_EQ(IntToHex(0xFFFFFFFFu, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(-1), 2), "FFFFFFFFFFFFFFFF");
    // A one-byte integer must be treated as a number and not as a character.
    EXPECT_EQ(IntToHex(quint8(10), 2), "0A");
}

TEST(Numbers, StrToIntAcceptsTheOriginalForms)
{
    // Leading blanks, a sign and the hex prefixes $, 0x and x are accepted. Hex digits fill the
    // bit pattern, so $FFFFFFFF is -1, whereas a decimal text must lie within the signed range.
    const std::vector<std::pair<QString, int>> good = {
        {"0", 0},          {"42", 42},           {"-42", -42},        {"+7", 7},
        {"  12", 12},      {"007", 7},           {"$FF", 255},        {"0xff", 255},
        {"0X1A", 26},      {"x10", 16},          {"-$10", -16},       {"$FFFFFFFF", -1},
        {"2147483647", INT32_MAX},               {"-2147483648", INT32_MIN},
    };
    for (const auto& [text, value] : good) {
        int parsed = 0;
        EXPECT_TRUE(TryStrToInt(text, parsed)) << text.toStdString();
        EXPECT_EQ(parsed, value) << text.toStdString();
        EXPECT_EQ(StrToInt(text), value) << text.toStdString();
    }
    // A trailing blank is refused although leading ones are accepted. $1FFFFFFFF needs 33 bits,
    // and the last entry holds digits outside ASCII, which do not count as digits here.
    const QStringList bad = {"", " ", "-", "12 ", "1,5", "1.0", "12a", "2147483648", "-2147483649",
                             "$", "0x", "$1FFFFFFFF", "1e3", "--1", "١٢"};
    for (const QString& text : bad) {
        // A start value that no failed parse would plausibly write, so that a stray 0 in the
        // output is noticed.
        int parsed = 99;
        EXPECT_FALSE(TryStrToInt(text, parsed)) << text.toStdString();
        EXPECT_EQ(parsed, 99) << "unchanged on failure";
        EXPECT_EQ(StrToIntDef(text, -5), -5) << text.toStdString();
    }
    // EXPECT_THROW cannot look at the message, so the exception is caught by hand; FAIL is reached
    // only if nothing was raised.
    try {
        StrToInt(QStringLiteral("12a"));
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'12a' is not a valid integer value");
    }
}

TEST(Numbers, StrToInt64CoversTheWholeRange)
{
    EXPECT_EQ(StrToInt64("9223372036854775807"), INT64_MAX);
    EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
    // Sixteen hex digits fill all 64 bits and read as -1, while the decimal value one above
    // INT64_MAX is refused further down and does not wrap.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(StrToInt64("4294967296"), int64_t(4294967296LL));
    EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
    EXPECT_EQ(StrToInt64Def("x", 3), 3);
}

TEST(Numbers, StrToFloatFollowsTheDecimalSeparatorOfTheSettings)
{
    const TFormatSettings dot = dotSettings();
    const TFormatSettings comma = commaSettings();
    struct Case { QString text; bool underDot; double value; };
    const std::vector<Case> cases = {
        {"1.5", true, 1.5},      {" -1.5 ", true, -1.5}, {"+.5", true, 0.5},
        {"5.", true, 5},         {"1e3", true, 1000},    {"1.5E-6", true, 1.5e-6},
        {"2E+2", true, 200},     {"0", true, 0},         {"123456789012345678", true, 123456789012345678.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(StrToFloat(c.text, dot), c.value) << c.text.toStdString();
        QString withComma = c.text;
        // Reuses the table for the comma settings: "1.5E-6" becomes "1,5E-6" and must give the
        // same value. Texts without a point are simply parsed under both settings.
        withComma.replace(u'.', u',');
        EXPECT_DOUBLE_EQ(StrToFloat(withComma, comma), c.value) << withComma.toStdString();
    }
    // "1,5" is not a number under a dot separator, nor "1.5" under a comma.
    const std::vector<std::pair<QString, const TFormatSettings*>> bad = {
        {"1,5", &dot}, {"1.5", &comma}, {"1,000.5", &dot}, {"", &dot}, {".", &dot},
        {"e5", &dot},  {"1e", &dot},    {"1e+", &dot},     {"1 5", &dot}, {"0x10", &dot},
        {"1e400", &dot}, {"- 1", &dot},
    };
    // Thousand separators are refused in input, as "1,000.5" shows, and so are an exponent without
    // digits, inner blanks and hex. 1e400 is too large for a double and counts as a failure.
    for (const auto& [text, fs] : bad) {
        double value = 7;
        EXPECT_FALSE(TryStrToFloat(text, value, *fs)) << text.toStdString();
        EXPECT_EQ(value, 7);
        EXPECT_EQ(StrToFloatDef(text, 2.5, *fs), 2.5);
    }
    try {
        StrToFloat(QStringLiteral("1,5"), dot);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'1,5' is not a valid floating point value");
    }
    // Too small a number becomes 0 and is no error, unlike 1e400 above. The names NAN and INF are
    // the ones FloatToStr writes.
    EXPECT_EQ(StrToFloat("1e-400", dot), 0);
    EXPECT_TRUE(std::isnan(StrToFloat("NAN", dot)));
    EXPECT_EQ(StrToFloat("-INF", dot), -std::numeric_limits<double>::infinity());
}

TEST(Numbers, DefaultOverloadsReadTheGlobalSettings)
{
    // Replaces the global settings until the end of the test. The calls below pass no settings and
    // so depend on this object staying alive.
    ScopedFormatSettings pinned(commaSettings());
    EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
    EXPECT_THROW(StrToFloat("1.5"), EConvertError);
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    // Currency counts ten-thousandths, so raw 15000 is 1.5 and "2,25" becomes raw 22500.
    EXPECT_EQ(CurrToStr(Currency::FromRaw(15000)), "1,5");
    EXPECT_EQ(StrToCurr("2,25").Raw(), 22500);
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5), "1.234.567,50");
}

TEST(Numbers, ProcessLocaleGivesTheSeparators)
{
    {
        ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_DOUBLE_EQ(StrToFloat("1,5"), 1.5);
        double parsed = 0;
        EXPECT_FALSE(TryStrToFloat("1.5", parsed));
        EXPECT_EQ(FloatToStr(-1234.5), "-1234,5");
        EXPECT_EQ(FormatFloat("#,##0.00", 1234.5), "1.234,50");
        EXPECT_EQ(CurrToStr(StrToCurr("0,0001")), "0,0001");
    }
    // The German locale ended with the block above, so the same text is now refused and the
    // decimal point is back.
    double value = 0;
    EXPECT_FALSE(TryStrToFloat("1,5", value));
    EXPECT_EQ(FloatToStr(-1234.5), "-1234.5");
}

// The expected values are raw ten-thousandths. A fifth decimal is rounded to the nearest, ties
// going to the even neighbour: 0.00015 is raw 1.5 and gives 2, 0.00025 is raw 2.5 and also gives
// 2, but 0.000251 is past the tie and gives 3. The 17 digits of 1234567890123.4567 would not
// survive a conversion limited to 15 digits.
TEST(Numbers, StrToCurrIsExactAndRoundsHalfToEven)
{
    const TFormatSettings dot = dotSettings();
    const std::vector<std::pair<QString, int64_t>> cases = {
        {"0", 0},
        {"1234567890123.4567", 12345678901234567},
        {"922337203685477.5807", INT64_MAX},
        {"-922337203685477.5808", INT64_MIN},
        {"0.00005", 0},       // half: to even
        {"0.00015", 2},       // half: to even
        {"0.00025", 2},
        {"0.000251", 3},
        {"-0.00015", -2},
        {"1.23456", 12346},
        {"1.5e2", 1500000},
        {"12e-5", 1},
        {"000.10", 1000},
    };
    for (const auto& [text, raw] : cases)
        EXPECT_EQ(StrToCurr(text, dot).Raw(), raw) << text.toStdString();
    // The first text is one raw unit above the maximum and 1e15 is well beyond it. NAN is valid
    // for a float but has no Currency value.
    for (const QString& text : {QString("922337203685477.5808"), QString("1e15"), QString("1,5"),
                                QString("NAN"), QString("abc")}) {
        Currency c = Currency(3);
        EXPECT_FALSE(TryStrToCurr(text, c, dot)) << text.toStdString();
        EXPECT_EQ(c, Currency(3));
    }
    EXPECT_EQ(StrToCurrDef("x", Currency(4), dot), Currency(4));
}

// The text has at most 15 significant digits, which is why 0.1 + 0.2 shows as 0.3. Plain notation
// runs from 0.00001 up to 15 digits before the point; 1e15 and 0.000001 switch to an exponent.
// Negative zero prints without its sign.
TEST(Numbers, FloatToStrGeneralFormat)
{
    const TFormatSettings dot = dotSettings();
    const std::vector<std::pair<double, QString>> cases = {
        {0, "0"},
        {-0.0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {-1.5e20, "-1.5E20"},
        {1234567890123456789.0, "1.23456789012346E18"},
        {0.0001, "0.0001"},
        {0.00001, "0.00001"},
        {0.000012, "0.000012"},
        {0.000001, "1E-6"},
        {1.5e-6, "1.5E-6"},
        {9.99999999999999999e-6, "0.00001"},
        {1e-300, "1E-300"},
        {45306.4375, "45306.4375"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatToStr(value, dot), text) << value;
    EXPECT_EQ(FloatToStr(-1.5e-6, commaSettings()), "-1,5E-6");
    // The general form uses the decimal separator but never groups thousands.
    EXPECT_EQ(FloatToStr(1234567.25, commaSettings()), "1234567,25");
}

// Compares texts, not doubles: 1/3 loses bits when cut to 15 digits, but the shortened text must
// read back and print as itself. The comma settings make sure both directions use the same
// separator.
TEST(Numbers, FloatTextsRoundTrip)
{
    const TFormatSettings comma = commaSettings();
    for (double v : {0.1, 1.0 / 3, 1e-7, 123.456, -9.87654321e30, 45306.4375, 1e15, 1e-5})
        EXPECT_EQ(FloatToStr(StrToFloat(FloatToStr(v, comma), comma), comma), FloatToStr(v, comma)) << v;
}

TEST(Numbers, FloatToStrFForms)
{
    const TFormatSettings dot = dotSettings();
    const TFormatSettings comma = commaSettings();
    using enum TFloatFormat;
    // The meaning of digits depends on the format: decimals for fixed, number and currency, but
    // the least number of exponent digits for exponent and general, so 1e20 with 3 gives "1E020".
    // The precision counts significant digits, so -1234.5 with 4 becomes "-1.235E+03".
    struct Case { double value; TFloatFormat format; int precision; int digits; QString text; };
    // The double nearest to 2.675 lies slightly below it. Rounding to 15 significant digits first
    // restores 2.675, and the second rounding then gives 2.68. A result that rounds to zero loses
    // its minus, and 1e20 is too long for 15 digits, so the fixed form falls back to an exponent.
    const std::vector<Case> cases = {
        {1.5, ffExponent, 15, 3, "1.50000000000000E+000"},
        {-1234.5, ffExponent, 4, 2, "-1.235E+03"},
        {0.00012, ffExponent, 3, 0, "1.20E-4"},
        {0, ffExponent, 3, 2, "0.00E+00"},
        {2.675, ffFixed, 15, 2, "2.68"},
        {-2.675, ffFixed, 15, 2, "-2.68"},
        {1.005, ffFixed, 15, 2, "1.01"},
        {0.5, ffFixed, 15, 0, "1"},
        {-0.001, ffFixed, 15, 2, "0.00"},
        {1234567.891, ffFixed, 15, 1, "1234567.9"},
        {1e20, ffFixed, 15, 2, "1E20"},
        {1234567.891, ffNumber, 15, 2, "1,234,567.89"},
        {-999.999, ffNumber, 15, 2, "-1,000.00"},
        {12, ffGeneral, 15, 0, "12"},
        {123456, ffGeneral, 3, 0, "1.23E5"},
        {1e20, ffGeneral, 15, 3, "1E020"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToStrF(c.value, c.format, c.precision, c.digits, dot), c.text)
            << c.value << " " << EnumName(c.format).toStdString();
    EXPECT_EQ(FloatToStrF(1234.5, ffCurrency, 15, 2, comma), "1.234,50 €");
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2, comma), "-1.234,50 €");
    // The symbol stands in front here. Negative format 0 uses brackets, and format 1 puts the
    // minus before the symbol.
    TFormatSettings us = dot;
    us.CurrencyString = "$";
    us.CurrencyFormat = 0;
    us.NegCurrFormat = 0;
    EXPECT_EQ(FloatToStrF(-3, ffCurrency, 15, 2, us), "($3.00)");
    us.NegCurrFormat = 1;
    EXPECT_EQ(FloatToStrF(-3, ffCurrency, 15, 0, us), "-$3");
}

TEST(Numbers, CurrencyTexts)
{
    const TFormatSettings dot = dotSettings();
    const std::vector<std::pair<int64_t, QString>> cases = {
        {0, "0"},
        {15000, "1.5"},
        {-15000, "-1.5"},
        {1, "0.0001"},
        {12345678901234567, "1234567890123.4567"},
        {INT64_MAX, "922337203685477.5807"},
        {INT64_MIN, "-922337203685477.5808"},
        {10000000, "1000"},
    };
    // Checks both directions on the same pair, so both ends of the 64-bit range must print and
    // read back without losing a digit.
    for (const auto& [raw, text] : cases) {
        EXPECT_EQ(CurrToStr(Currency::FromRaw(raw), dot), text) << raw;
        EXPECT_EQ(StrToCurr(text, dot).Raw(), raw) << raw;
    }
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345678), TFloatFormat::ffNumber, 2, dot), "1,234.57");
    EXPECT_EQ(CurrToStrF(Currency::FromRaw(12345), TFloatFormat::ffFixed, 4, dot), "1.2345");
}

// Semicolons split a pattern into sections for positive, negative and zero values. If the negative
// section is empty or absent, the first one is used with a minus in front: "#,##0.00;;Zero" turns
// -1234 into "-1,234.00". The section is also affected by rounding: -0.001 under "0.00;(0.00);nil"
// has no digits left and prints "nil".
TEST(Numbers, FormatFloatPatterns)
{
    const TFormatSettings dot = dotSettings();
    struct Case { QString format; double value; QString text; };
    // A 0 forces a digit and a # shows one only if needed, so "#.##" gives ".5" for 0.5 and an
    // empty text for 0. With an exponent, the digits before the point set the scale: "00.0E+0"
    // turns 1234 into "12.3E+2". Literals may stand between digits, as in "12-34".
    const std::vector<Case> cases = {
        // The original's reference table: 1234, -1234, 0.5, 0.
        {"", 1234, "1234"},             {"", -1234, "-1234"},          {"", 0.5, "0.5"},        {"", 0, "0"},
        {"0", 1234, "1234"},            {"0", -1234, "-1234"},         {"0", 0.5, "1"},         {"0", 0, "0"},
        {"0.00", 1234, "1234.00"},      {"0.00", -1234, "-1234.00"},   {"0.00", 0.5, "0.50"},   {"0.00", 0, "0.00"},
        {"#.##", 1234, "1234"},         {"#.##", -1234, "-1234"},      {"#.##", 0.5, ".5"},     {"#.##", 0, ""},
        {"#,##0.00", 1234, "1,234.00"}, {"#,##0.00", -1234, "-1,234.00"}, {"#,##0.00", 0.5, "0.50"}, {"#,##0.00", 0, "0.00"},
        {"#,##0.00;(#,##0.00)", 1234, "1,234.00"}, {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        {"#,##0.00;(#,##0.00)", 0.5, "0.50"},      {"#,##0.00;(#,##0.00)", 0, "0.00"},
        {"#,##0.00;;Zero", 1234, "1,234.00"},      {"#,##0.00;;Zero", -1234, "-1,234.00"},
        {"#,##0.00;;Zero", 0.5, "0.50"},           {"#,##0.00;;Zero", 0, "Zero"},
        {"0.000E+00", 1234, "1.234E+03"},          {"0.000E+00", -1234, "-1.234E+03"},
        {"0.000E+00", 0.5, "5.000E-01"},           {"0.000E+00", 0, "0.000E+00"},
        {"#.###E-0", 1234, "1.234E3"},             {"#.###E-0", -1234, "-1.234E3"},
        {"#.###E-0", 0.5, "5E-1"},                 {"#.###E-0", 0, "0E0"},
        // Rounding: 15 significant digits first, then half away from zero.
        {"0.00", 2.675, "2.68"},        {"0.00", -2.675, "-2.68"},     {"0.00", 1.005, "1.01"},
        {"0", 2.5, "3"},                {"0", -0.5, "-1"},             {"0.00", 0.125, "0.13"},
        {"0.00", 9.995, "10.00"},       {"#,##0", 999999.5, "1,000,000"},
        {"0.00", -0.001, "0.00"},       {"0.00;(0.00);nil", -0.001, "nil"},
        // Digits, literals and grouping.
        {"#,##0", 1234567890, "1,234,567,890"},    {"#,##0", 12, "12"},
        {"000", 7, "007"},              {"00-00", 1234, "12-34"},      {"0.0#", 1.5, "1.5"},
        {"0.0#", 1.456, "1.46"},        {"0.0#", 2, "2.0"},            {"#0.###", 0.1, "0.1"},
        {"'Tot' 0.00 \"€\"", 3.5, "Tot 3.50 €"},  {"0 'a;b'", 1, "1 a;b"},
        {"0%", 45, "45%"},              {".00", 12.5, "12.50"},        {"0.", 3, "3"},
        {"00.0E+0", 1234, "12.3E+2"},   {"0E+00", 1e20, "1E+20"},      {"0.0E-00", 0.000123, "1.2E-04"},
        {"0.00", 1e20, "1E20"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatFloat(c.format, c.value, dot), c.text)
            << c.format.toStdString() << " of " << c.value;

    const TFormatSettings comma = commaSettings();
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, comma), "1.234.567,50");
    EXPECT_EQ(FormatFloat("0.0000", M_PI, comma), "3,1416");
    TFormatSettings noGroups = comma;
    // A null character as separator switches grouping off even though the pattern asks for it.
    noGroups.ThousandSeparator = QChar();
    EXPECT_EQ(FormatFloat("#,##0.00", 1234567.5, noGroups), "1234567,50");
    // Not-a-number has no digits to lay out, so the pattern is ignored.
    EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN(), dot), "NAN");
}

// Works on the raw integer, so INT64_MAX keeps digits that a 15-digit float text would lose. Ties
// go away from zero here: raw 1250 is 0.125 and gives 0.13, unlike the ties to even when a
// Currency is parsed. Raw -49 rounds to zero and drops its minus.
TEST(Numbers, FormatCurrWorksOnTheExactValue)
{
    const TFormatSettings dot = dotSettings();
    struct Case { QString format; int64_t raw; QString text; };
    const std::vector<Case> cases = {
        {"#,##0.00", 12345678, "1,234.57"},
        {"#,##0.00", 1250, "0.13"},          // 0.125: half away from zero
        {"0.0000", -5, "-0.0005"},
        {"0.00", -49, "0.00"},
        {"#,##0.00", INT64_MAX, "922,337,203,685,477.58"},
        {"", 15000, "1.5"},
        {"0.00;(0.00)", -15000, "(1.50)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatCurr(c.format, Currency::FromRaw(c.raw), dot), c.text) << c.format.toStdString();
}

TEST(Numbers, RoundHalvesToEven)
{
    // Near 1e15 a double still holds the half exactly, so that entry is a true tie and goes down
    // to the even number. 9.2e18 lies just inside the 64-bit range.
    const std::vector<std::pair<double, int64_t>> cases = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
        {2.5000001, 3}, {-0.4, 0}, {1e15 + 0.5, 1000000000000000}, {9.2e18, 9200000000000000000},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Round(value), expected) << value;
    // Values without a 64-bit result must raise, since converting such a double to an integer is
    // undefined in C++.
    EXPECT_THROW(Round(std::nan("")), EInvalidOp);
    EXPECT_THROW(Round(1e19), EMathError);
    EXPECT_THROW(Round(std::numeric_limits<double>::infinity()), EInvalidOp);

    // Trunc cuts towards zero and Frac keeps the sign of its argument, so -1.25 has the fraction
    // -0.25. Ceil and Floor go up and down also below zero: -1.9 gives -1 and -1.1 gives -2.
    EXPECT_EQ(Trunc(2.9), 2);
    EXPECT_EQ(Trunc(-2.9), -2);
    EXPECT_THROW(Trunc(1e300), EInvalidOp);
    EXPECT_DOUBLE_EQ(Frac(45306.4375), 0.4375);
    EXPECT_DOUBLE_EQ(Frac(-1.25), -0.25);
    EXPECT_EQ(Ceil(1.1), 2);
    EXPECT_EQ(Ceil(-1.9), -1);
    EXPECT_EQ(Floor(-1.1), -2);
    EXPECT_EQ(Floor(3.0), 3);
    // 3e9 would fit in 64 bits but not in a signed 32-bit result, so Floor has a narrower range
    // than Round and Trunc.
    EXPECT_THROW(Floor(3e9), EInvalidOp);
}

} // namespace
