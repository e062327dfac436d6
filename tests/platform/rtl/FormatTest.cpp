/*
 * Checks Format, which fills a pattern from a list of typed arguments. Tables of pattern,
 * arguments and expected text cover the directives, and further tests cover the settings used for
 * numbers, the conversion of C++ types to TVarRec, and the errors. Settings are passed explicitly
 * in most calls so the result does not depend on the global FormatSettings; the calls without them
 * test that global path or the errors.
 */
#include "Format.h"

#include "Exceptions.h"
#include "Object.h"

#include <gtest/gtest.h>

namespace {

// Starts from the invariant settings and changes only what the tests look at, so no installed
// locale data plays a part. With these values -1234.5 as currency reads "-1.234,50 €".
TFormatSettings commaSettings()
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyFormat = 3;
    fs.NegCurrFormat = 8;
    fs.CurrencyDecimals = 2;
    return fs;
}

// One row: the arguments keep their C++ type, and that type matters, since -1 under "%x" gives 8
// digits as an int and 16 as an int64_t.
struct FormatCase
{
    QString format;
    std::vector<TVarRec> args;
    QString expected;
};

TEST(Format, Directives)
{
    const TFormatSettings dot = TFormatSettings::Invariant();
    // Width pads and never cuts; precision cuts strings but adds leading zeros to integers. Halves
    // round away from zero on the decimal value, so 2.675 gives "2.68" although the stored double
    // is slightly lower. An index also moves the position for what follows: "%1:s %0:s %s" takes
    // b, a, then b again. A star takes its value from the next argument, so in "%*:s" the 1 is
    // read as the index and selects "a".
    const std::vector<FormatCase> cases = {
        {"plain text", {}, "plain text"},
        {"100%%", {}, "100%"},
        {"%s and %s", {"a", QString("b")}, "a and b"},
        {"%s", {QChar(u'x')}, "x"},
        {"[%5s]", {"ab"}, "[   ab]"},
        {"[%-5s]", {"ab"}, "[ab   ]"},
        {"[%.2s]", {"abcdef"}, "[ab]"},
        {"[%1s]", {"abc"}, "[abc]"},
        {"%d", {42}, "42"},
        {"%d", {-42}, "-42"},
        {"%d", {int64_t(-9000000000LL)}, "-9000000000"},
        {"%d", {uint64_t(18446744073709551615ULL)}, "18446744073709551615"},
        {"%D", {7}, "7"},
        {"%3d|%-3d|", {5, 5}, "  5|5  |"},
        {"%3.3d: %s", {404, "Not Found"}, "404: Not Found"},
        {"%3.3d", {5}, "005"},
        {"%.4d", {-12}, "-0012"},
        {"Linea: %3d   Colonna: %3d", {12, 3}, "Linea:  12   Colonna:   3"},
        {"%u", {-1}, "4294967295"},
        {"%u", {int64_t(-1)}, "18446744073709551615"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%x", {int64_t(-2)}, "FFFFFFFFFFFFFFFE"},
        {"%f", {1.5}, "1.50"},
        {"%.0f", {2.5}, "3"},
        {"%.3f", {-1.0005}, "-1.001"},
        {"%8.2f", {3.14159}, "    3.14"},
        {"%-8.2f|", {3.14159}, "3.14    |"},
        {"%.2f", {2.675}, "2.68"},
        {"%f", {Currency::FromRaw(12345)}, "1.23"},
        {"%e", {1.5}, "1.50000000000000E+000"},
        {"%.3e", {-1234.5}, "-1.23E+003"},
        {"%g", {1.5}, "1.5"},
        {"%g", {1e20}, "1E020"},
        {"%g", {0.1 + 0.2}, "0.3"},
        {"%.3g", {1234.5}, "1.23E003"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%.0n", {1234567.891}, "1,234,568"},
        {"%m", {1234.5}, "\u00A41,234.50"},
        {"%s=%d", {"x", 1, "extra", 2.5}, "x=1"},
        {"%1:s %0:s %s", {"a", "b", "c"}, "b a b"},
        {"%2:s%s", {"a", "b", "c", "d"}, "cd"},
        {"%*d", {5, 42}, "   42"},
        {"%-*d|", {5, 42}, "42   |"},
        {"%.*f", {3, 1.0}, "1.000"},
        {"%*.*f", {8, 1, 2.25}, "     2.3"},
        {"%*:s", {1, "a", "b"}, "a"},
        {"%p", {static_cast<const void*>(nullptr)}, "0000000000000000"},
        {"%s%%%s", {"a", "b"}, "a%b"},
    };
    for (const FormatCase& c : cases)
        EXPECT_EQ(Format(c.format, c.args, dot), c.expected) << c.format.toStdString();
}

TEST(Format, FloatDirectivesFollowTheSettings)
{
    const TFormatSettings comma = commaSettings();
    // "%f" writes no thousand separators; "%n" on the next line does.
    EXPECT_EQ(Format("%.2f", {1234.5}, comma), "1234,50");
    EXPECT_EQ(Format("%n", {1234.5}, comma), "1.234,50");
    EXPECT_EQ(Format("%m", {-1234.5}, comma), "-1.234,50 €");
    EXPECT_EQ(Format("%g", {1.5e-6}, comma), "1,5E-006");
    {
        // The overload without settings reads the global FormatSettings, so it follows the scope
        // and returns to the dot afterwards.
        ScopedFormatSettings pinned(comma);
        EXPECT_EQ(Format("%s: %8.2f", {"Min", 1.5}), "Min:     1,50");
    }
    EXPECT_EQ(Format("%.2f", {1.5}), "1.50");
}

TEST(Format, InitializerListConvertsTheUsualTypes)
{
    const TFormatSettings dot = TFormatSettings::Invariant();
    const QString name = QStringLiteral("Codice");
    // Small integer types must arrive as numbers: the unsigned char 200 prints as digits, whereas
    // the plain char 'c' below is text.
    short small = -3;
    unsigned char byte = 200;
    // Two to the power of 40 does not fit in 32 bits, so a narrowing conversion would show.
    long long big = 1LL << 40;
    EXPECT_EQ(Format("Il campo \"%s\" eccede i limiti! Valore minimo: %8.2f; Valore massimo: %8.2f",
                     {name, 0.0, 99.5}, dot),
              "Il campo \"Codice\" eccede i limiti! Valore minimo:     0.00; Valore massimo:    99.50");
    EXPECT_EQ(Format("%d %d %d", {small, byte, big}, dot), "-3 200 1099511627776");
    EXPECT_EQ(Format("%s", {'c'}, dot), "c");
}

TEST(Format, MismatchesAndMissingArgumentsRaise)
{
    struct Bad { QString format; std::vector<TVarRec> args; QString message; };
    // The %1 is filled with the whole format string, not just the directive that failed.
    const QString invalid = QStringLiteral("Format '%1' invalid or incompatible with argument");
    const QString missing = QStringLiteral("No argument for format '%1'");
    // Nothing is converted to suit a directive: "%f" refuses the integer 1 and "%d" the text "12".
    // A directive cut short, as in "50%", counts as invalid even with no arguments. In "%*d" with
    // one argument the star uses it up, so the number itself is missing.
    const std::vector<Bad> cases = {
        {"%d", {1.5}, invalid},
        {"%d", {"12"}, invalid},
        {"%d", {true}, invalid},
        {"%x", {Currency(1)}, invalid},
        {"%f", {1}, invalid},
        {"%s", {1}, invalid},
        {"%s", {true}, invalid},
        {"%p", {"x"}, invalid},
        {"%*d", {"5", 1}, invalid},
        {"%y", {1}, invalid},
        {"50%", {}, invalid},
        {"%-", {}, invalid},
        {"%s %s", {"a"}, missing},
        {"%d", {}, missing},
        {"%3:s", {"a", "b"}, missing},
        {"%*d", {5}, missing},
    };
    for (const Bad& c : cases) {
        // Caught by hand because the message is compared as well as the type.
        try {
            Format(c.format, c.args);
            ADD_FAILURE() << "no exception for " << c.format.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), c.message.arg(c.format)) << c.format.toStdString();
        }
    }
}

} // namespace
