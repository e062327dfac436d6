/*
 * Checks how locale data becomes a TFormatSettings and how the global FormatSettings is swapped
 * for a while. Create reads separators, names and patterns from a QLocale; QtPatternToDelphiFormat
 * translates the date and time patterns, whose letters mean different things on the two sides. The
 * scope classes change global state and must undo it in reverse order, which the last test checks
 * with one nested in the other.
 */
#include "FormatSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatSettings, CLocaleGivesFixedValues)
{
    const TFormatSettings fs = TFormatSettings::Create(QLocale::c());
    EXPECT_EQ(fs.ShortDateFormat, "dd/mm/yyyy");
    EXPECT_EQ(fs.DateSeparator, u'/');
    EXPECT_EQ(fs.TimeSeparator, u':');
    EXPECT_EQ(fs.DecimalSeparator, u'.');
    EXPECT_EQ(fs.ThousandSeparator, u',');
    EXPECT_EQ(fs.LongMonthNames[0], "January");
    // Day names begin with Sunday at index 0, while Qt numbers days from Monday as 1.
    EXPECT_EQ(fs.ShortDayNames[0], "Sun");
}

TEST(FormatSettings, LocaleValuesUseOriginalTokens)
{
    const TFormatSettings it = TFormatSettings::Create(QLocale(QStringLiteral("it_IT")));
    EXPECT_EQ(it.DecimalSeparator, u',');
    EXPECT_EQ(it.ThousandSeparator, u'.');
    EXPECT_EQ(it.ListSeparator, u';');
    EXPECT_EQ(it.DateSeparator, u'/');
    EXPECT_EQ(it.TimeSeparator, u':');
    // Only the start is compared, so a year of two or four digits passes.
    EXPECT_TRUE(it.ShortDateFormat.startsWith("dd/mm/yy")) << it.ShortDateFormat.toStdString();
    EXPECT_EQ(it.ShortTimeFormat, "hh:nn");
    EXPECT_EQ(it.LongMonthNames[0], "gennaio");
    EXPECT_EQ(it.LongDayNames[0], "domenica");
    EXPECT_EQ(it.CurrencyString, "€");

    const TFormatSettings de = TFormatSettings::Create(QLocale(QStringLiteral("de_DE")));
    EXPECT_EQ(de.DateSeparator, u'.');
    EXPECT_EQ(de.DecimalSeparator, u',');

    const TFormatSettings us = TFormatSettings::Create(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(us.DecimalSeparator, u'.');
    EXPECT_EQ(us.CurrencyString, "$");
    EXPECT_EQ(us.CurrencyFormat, 0);
    EXPECT_TRUE(us.ShortTimeFormat.contains("ampm")) << us.ShortTimeFormat.toStdString();
}

TEST(FormatSettings, QtPatternsConvertToOriginalTokens)
{
    // Minutes become "n", because "m" here means the month: "HH:mm:ss" turns into "hh:nn:ss". The
    // time zone mark is dropped together with the space and brackets around it, and quoted text
    // changes from single to double quotes.
    const std::vector<std::pair<QString, QString>> cases = {
        {"dd/MM/yyyy", "dd/mm/yyyy"},
        {"d.M.yy", "d.m.yy"},
        {"dddd d MMMM yyyy", "dddd d mmmm yyyy"},
        {"HH:mm:ss", "hh:nn:ss"},
        {"h:mm AP", "h:nn ampm"},
        {"HH:mm:ss t", "hh:nn:ss"},
        {"H:mm:ss (t)", "h:nn:ss"},
        {"d 'de' MMMM", "d \"de\" mmmm"},
        {"hh:mm:ss.zzz", "hh:nn:ss.zzz"},
    };
    for (const auto& [qt, expected] : cases)
        EXPECT_EQ(QtPatternToDelphiFormat(qt), expected) << qt.toStdString();
}

TEST(FormatSettings, ScopedLocaleSetsAndRestoresEverything)
{
    const QString before = QLocale().name();
    const QChar decimal = FormatSettings.DecimalSeparator;
    {
        // Changes both the default QLocale and FormatSettings.
        ScopedLocale german(QStringLiteral("de_DE"));
        EXPECT_EQ(QLocale().name(), "de_DE");
        EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
        {
            ScopedFormatSettings pinned(TFormatSettings::Invariant());
            EXPECT_EQ(FormatSettings.DecimalSeparator, u'.');
            // The inner scope touches FormatSettings alone; the default locale stays German.
            EXPECT_EQ(QLocale().name(), "de_DE");
        }
        // Leaving the inner scope brings back the German settings, not the ones from before both
        // scopes.
        EXPECT_EQ(FormatSettings.DecimalSeparator, u',');
    }
    EXPECT_EQ(QLocale().name(), before);
    EXPECT_EQ(FormatSettings.DecimalSeparator, decimal);
}

} // namespace
