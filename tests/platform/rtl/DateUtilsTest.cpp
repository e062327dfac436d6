/*
 * Exercises encoding, calendar arithmetic, formatting and parsing of dates held as a double: whole
 * days from 30 December 1899, with the time as a fraction. Most tests pass explicit format
 * settings, so their results do not depend on the machine's locale; a few go through the global
 * settings, which they first replace for a limited scope. Failing conversions are checked in up to
 * three forms: the Try functions return false, the Def functions return the fallback, and the
 * plain ones throw EConvertError. The later tests feed formatted text back into the parsers to
 * show that both sides agree.
 */
#include "DateUtils.h"

#include "Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 15 January 2024, 10:30.
constexpr TDateTime TenThirty = 45306.4375;

// Month first with a 12-hour clock. The separators are those of the invariant settings.
TFormatSettings usSettings()
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("m/d/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, mmmm d, yyyy");
    fs.ShortTimeFormat = QStringLiteral("h:nn ampm");
    fs.LongTimeFormat = QStringLiteral("h:nn:ss ampm");
    return fs;
}

// Day first with dots. The decimal comma matters for times too, as it stands between seconds and
// milliseconds.
TFormatSettings germanSettings()
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    fs.DateSeparator = u'.';
    fs.DecimalSeparator = u',';
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

// Year first with dashes, to show that the parser takes the order of the parts from
// ShortDateFormat.
TFormatSettings isoSettings()
{
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = u'-';
    return fs;
}

TEST(DateUtils, EncodeAndDecode)
{
    EXPECT_EQ(EncodeDate(2024, 1, 15), 45306);
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1);
    EXPECT_EQ(EncodeDate(1, 1, 1), -693593);
    EXPECT_EQ(EncodeDate(9999, 12, 31), 2958465);
    EXPECT_EQ(EncodeDate(2024, 2, 29), 45351);
    EXPECT_DOUBLE_EQ(EncodeTime(10, 30, 0, 0), 0.4375);
    // The last millisecond of a day is number 86399999, one short of MSecsPerDay, so the fraction
    // stays below 1.
    EXPECT_DOUBLE_EQ(EncodeTime(23, 59, 59, 999), 86399999.0 / MSecsPerDay);
    EXPECT_DOUBLE_EQ(EncodeDateTime(2024, 1, 15, 10, 30, 0, 0), TenThirty);
    // For a negative day the time is subtracted: day -1 with a quarter day becomes -1.25. Plain
    // addition would give -0.75, which lies on day 0.
    EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 29, 6, 0, 0, 0), -1.25);

    int y, m, d, h, n, s, ms;
    DecodeDateTime(TenThirty, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 1, 15, 10, 30, 0, 0}));
    // Decoding mirrors this: -1.25 is cut toward zero to day -1, and the fraction's size, 0.25, is
    // read as 06:00.
    DecodeDate(-1.25, y, m, d);
    DecodeTime(-1.25, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{1899, 12, 29, 6, 0, 0, 0}));
    // The time is rounded to the millisecond, which can reach the next day.
    DecodeDateTime(45306.99999999999, y, m, d, h, n, s, ms);
    EXPECT_EQ((std::vector<int>{y, m, d, h, n, s, ms}), (std::vector<int>{2024, 1, 16, 0, 0, 0, 0}));
    // Values outside the calendar decode as zeros instead of failing.
    DecodeDate(std::numeric_limits<double>::quiet_NaN(), y, m, d);
    EXPECT_EQ((std::vector<int>{y, m, d}), (std::vector<int>{0, 0, 0}));
    // A finite value can also be far too large for any day number, and must be caught before it
    // yields a random date.
    DecodeDate(1e300, y, m, d);
    EXPECT_EQ(y, 0);
}

TEST(DateUtils, EncodeRejectsValuesOutOfRange)
{
    struct DateCase { int y, m, d; };
    // The rows step just past each limit of year, month and day. 1900 has no 29 February because a
    // century year is a leap year only when divisible by 400.
    for (const DateCase& c : std::vector<DateCase>{
             {0, 1, 1}, {10000, 1, 1}, {2024, 0, 1}, {2024, 13, 1}, {2024, 1, 0}, {2024, 1, 32},
             {2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {-1, 1, 1}}) {
        // 7 is a marker: it must survive, since a failed call may not touch its output.
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeDate(c.y, c.m, c.d, value)) << c.y << "-" << c.m << "-" << c.d;
        EXPECT_EQ(value, 7);
        try {
            EncodeDate(c.y, c.m, c.d);
            // ADD_FAILURE records the error and goes on, so the remaining rows still run; FAIL
            // would leave the test.
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to date encode");
        }
    }
    struct TimeCase { int h, n, s, ms; };
    for (const TimeCase& c : std::vector<TimeCase>{
             {24, 0, 0, 0}, {0, 60, 0, 0}, {0, 0, 60, 0}, {0, 0, 0, 1000}, {-1, 0, 0, 0}}) {
        TDateTime value = 7;
        EXPECT_FALSE(TryEncodeTime(c.h, c.n, c.s, c.ms, value));
        try {
            EncodeTime(c.h, c.n, c.s, c.ms);
            ADD_FAILURE() << "no exception";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), "Invalid argument to time encode");
        }
    }
    TDateTime value = 0;
    // The date is valid here, so the hour alone must make the combined call fail.
    EXPECT_FALSE(TryEncodeDateTime(2024, 1, 15, 24, 0, 0, 0, value));
    EXPECT_THROW(EncodeDateTime(2024, 2, 30, 0, 0, 0, 0), EConvertError);
}

TEST(DateUtils, CalendarHelpers)
{
    EXPECT_TRUE(IsLeapYear(2024));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_FALSE(IsLeapYear(2023));
    EXPECT_EQ(DaysInAMonth(2024, 2), 29);
    EXPECT_EQ(DaysInAMonth(2023, 2), 28);
    EXPECT_EQ(DaysInAMonth(2023, 12), 31);
    // An impossible month gives 0 days, not an exception.
    EXPECT_EQ(DaysInAMonth(2023, 13), 0);
    EXPECT_EQ(DaysInMonth(EncodeDate(2024, 4, 10)), 30);

    // 30 December 1899 was a Saturday, 15 January 2024 a Monday.
    EXPECT_EQ(DayOfWeek(0), 7);
    // The two functions number days differently: DayOfWeek runs from Sunday 1 to Saturday 7,
    // DayOfTheWeek from Monday 1 to Sunday 7.
    EXPECT_EQ(DayOfTheWeek(0), 6);
    EXPECT_EQ(DayOfWeek(TenThirty), 2);
    EXPECT_EQ(DayOfTheWeek(TenThirty), 1);
    EXPECT_EQ(DayOfWeek(EncodeDate(2024, 1, 14)), 1);
    EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 1, 14)), 7);

    // A day that the target month lacks is clipped to its last day, so 31 January 2024 plus one
    // month is 29 February. The time is carried over. In the last row -1.25 is 29 December 1899
    // 06:00 and becomes 30.25; the time's sign must flip as the day number turns positive.
    const std::vector<std::tuple<TDateTime, int, TDateTime>> months = {
        {EncodeDate(2024, 1, 31), 1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2023, 1, 31), 1, EncodeDate(2023, 2, 28)},
        {EncodeDate(2024, 3, 31), -1, EncodeDate(2024, 2, 29)},
        {EncodeDate(2024, 1, 15), -1, EncodeDate(2023, 12, 15)},
        {EncodeDate(2024, 1, 15), 24, EncodeDate(2026, 1, 15)},
        {TenThirty, 1, EncodeDate(2024, 2, 15) + 0.4375},
        {-1.25, 1, EncodeDate(1900, 1, 29) + 0.25},
    };
    for (const auto& [from, count, expected] : months)
        EXPECT_DOUBLE_EQ(IncMonth(from, count), expected) << from << " " << count;
    // The result would fall in year 10000, beyond the last day that can be encoded.
    EXPECT_THROW(IncMonth(EncodeDate(9999, 12, 1), 1), EConvertError);
}

TEST(DateUtils, FormatDateTimeTokens)
{
    const TFormatSettings fs = TFormatSettings::Invariant();
    // Sunday 5 March 2023, 14:07:09.045.
    const TDateTime moment = EncodeDateTime(2023, 3, 5, 14, 7, 9, 45);
    struct Case { QString format; TDateTime value; QString text; };
    // Letter case does not matter in tokens, and the length of a run selects padding or names.
    // Quoted text is copied as it is. An am/pm marker after the hour switches that hour to the
    // 12-hour clock, so 00:05 prints as 12:05. With "c", a value at midnight prints its date
    // alone.
    const std::vector<Case> cases = {
        {"yyyymmddhhnnsszzz", TenThirty, "20240115103000000"},
        {"YYYYMMDDHHNNSS", moment, "20230305140709"},
        {"YYYYMMDD", moment, "20230305"},
        {"hhnnsszzz", moment, "140709045"},
        {"yyyymmddhhnnsszzz", EncodeDateTime(2023, 12, 31, 23, 59, 58, 7), "20231231235958007"},
        {"d/m/yy", moment, "5/3/23"},
        {"dd/mm/yyyy", moment, "05/03/2023"},
        {"ddd dddd", moment, "Sun Sunday"},
        {"mmm mmmm", moment, "Mar March"},
        {"ddddd", moment, "05/03/2023"},
        {"dddddd", moment, "Sunday, 05 March 2023"},
        {"h:n:s.z", moment, "14:7:9.45"},
        {"hh:mm", moment, "14:07"},         // mm after hh is minutes
        {"hh mm", moment, "14 07"},
        {"hh:mm:ss mm", moment, "14:07:09 03"}, // ... but not after ss
        {"mm/dd hh:mm", moment, "03/05 14:07"},
        {"t", moment, "14:07"},
        {"tt", moment, "14:07:09"},
        {"c", moment, "05/03/2023 14:07:09"},
        {"c", EncodeDate(2023, 3, 5), "05/03/2023"},
        {"", moment, "05/03/2023 14:07:09"},
        {"h:nn am/pm", moment, "2:07 pm"},
        {"h:nn AM/PM", EncodeTime(9, 5, 0, 0), "9:05 AM"},
        {"hh:nn a/p", EncodeTime(0, 5, 0, 0), "12:05 a"},
        {"h:nn ampm", EncodeTime(12, 0, 0, 0), "12:00 PM"},
        {"am/pm hh", moment, "pm 14"},      // the token must follow the hour
        {"'at' hh \"o'clock\"", moment, "at 14 o'clock"},
        {"yyyy'mm'dd", moment, "2023mm05"},
        {"x-mm", moment, "x-03"},
        {"hh'h'mm", moment, "14h07"},
        {"yyyy'-'mm'-'dd hh':'mm':'ss'.'zzz", moment, "2023-03-05 14:07:09.045"},
        {"yyyy", EncodeDate(5, 1, 1), "0005"},
        {"dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(c.format, c.value, fs), c.text) << c.format.toStdString();

    // A slash or colon in a format is a placeholder for the separator in the settings, which is
    // why dd/mm/yyyy prints 05.03.2023 here.
    TFormatSettings german = germanSettings();
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn", moment, german), "05.03.2023 14:07");
    german.TimeSeparator = u'.';
    EXPECT_EQ(FormatDateTime("hh:nn", moment, german), "14.07");
    // "c" combines ShortDateFormat with LongTimeFormat, so the same token follows whichever
    // settings are passed.
    EXPECT_EQ(FormatDateTime("c", moment, usSettings()), "3/5/2023 2:07:09 PM");
    EXPECT_EQ(FormatDateTime("dddddd", moment, usSettings()), "Sunday, March 5, 2023");
}

TEST(DateUtils, SelfReferringSettingsFormatsStop)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    // "ddddd" and "c" both expand to ShortDateFormat, which here contains both again. Expansion
    // must be bounded, or it would recurse until the stack runs out.
    fs.ShortDateFormat = QStringLiteral("ddddd/c");
    // Only normal return is required; the text produced for such a format is left open.
    EXPECT_NO_THROW(FormatDateTime("c", TenThirty, fs));
    EXPECT_NO_THROW(FormatDateTime("ddddd", std::numeric_limits<double>::quiet_NaN(), fs));
    // NaN has no month or weekday, so both names come out empty and just the space between them
    // remains.
    EXPECT_EQ(FormatDateTime("mmmm dddd", std::numeric_limits<double>::quiet_NaN(),
                             TFormatSettings::Invariant()), " ");
}

TEST(DateUtils, DateAndTimeTexts)
{
    const TFormatSettings fs = TFormatSettings::Invariant();
    EXPECT_EQ(DateTimeToStr(TenThirty, fs), "15/01/2024 10:30:00");
    // A whole number is midnight, and the time part is then left out.
    EXPECT_EQ(DateTimeToStr(45306, fs), "15/01/2024");
    EXPECT_EQ(DateToStr(TenThirty, fs), "15/01/2024");
    EXPECT_EQ(TimeToStr(TenThirty, fs), "10:30:00");
    EXPECT_EQ(DateTimeToStr(TenThirty, germanSettings()), "15.01.2024 10:30:00");
    {
        // Calls without a settings argument use the ones put in force here. The inner block limits
        // the object's life to these three checks.
        ScopedFormatSettings pinned(usSettings());
        EXPECT_EQ(DateTimeToStr(TenThirty), "1/15/2024 10:30:00 AM");
        EXPECT_EQ(DateToStr(TenThirty), "1/15/2024");
        EXPECT_EQ(TimeToStr(0.75), "6:00:00 PM");
    }
}

TEST(DateUtils, ParsingFollowsTheShortDateOrderAndSeparators)
{
    const TFormatSettings dmy = TFormatSettings::Invariant();
    const TFormatSettings mdy = usSettings();
    const TFormatSettings ymd = isoSettings();
    const TFormatSettings german = germanSettings();
    const TDateTime jan15 = 45306;
    // The pointers refer to the local settings above, which outlive the tables.
    struct Case { QString text; const TFormatSettings* fs; TDateTime value; };
    // Spaces around the parts and one trailing separator are accepted. A year of four digits is
    // taken literally, so 0024 means year 24 and skips the century window.
    const std::vector<Case> dates = {
        {"15/01/2024", &dmy, jan15},
        {"15/1/2024", &dmy, jan15},
        {" 15 / 01 / 2024 ", &dmy, jan15},
        {"15/01/2024/", &dmy, jan15},
        {"1/15/2024", &mdy, jan15},
        {"2024-01-15", &ymd, jan15},
        {"15.01.2024", &german, jan15},
        {"15/01/24", &dmy, jan15},     // two digits: within the century window
        {"29/02/2024", &dmy, EncodeDate(2024, 2, 29)},
        {"01/01/0024", &dmy, EncodeDate(24, 1, 1)},
    };
    for (const Case& c : dates) {
        EXPECT_EQ(StrToDate(c.text, *c.fs), c.value) << c.text.toStdString();
        // Text without a time is valid here as well and means midnight.
        EXPECT_EQ(StrToDateTime(c.text, *c.fs), c.value) << c.text.toStdString();
    }
    // The order of the parts is never guessed: 1/15/2024 fails under day-first settings because
    // month 15 does not exist, though it would make sense month first. A foreign separator, an
    // empty part, a five-digit year or leftover text also fails.
    const std::vector<std::pair<QString, const TFormatSettings*>> badDates = {
        {"", &dmy},           {"15-01-2024", &dmy}, {"15.01.2024", &dmy}, {"2024/01/15", &dmy},
        {"32/01/2024", &dmy}, {"29/02/2023", &dmy}, {"1/15/2024", &dmy},  {"15/01/2024 x", &dmy},
        {"15/01/2024 10:30", &dmy}, {"15/01/20245", &dmy}, {"abc", &dmy}, {"15//2024", &dmy},
    };
    for (const auto& [text, fs] : badDates) {
        TDateTime value = 7;
        EXPECT_FALSE(TryStrToDate(text, value, *fs)) << text.toStdString();
        EXPECT_EQ(value, 7);
        // The fallback is returned unchanged, even when negative.
        EXPECT_EQ(StrToDateDef(text, -3, *fs), -3);
    }
    try {
        StrToDate(QStringLiteral("31/02/2024"), dmy);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "'31/02/2024' is not a valid date");
    }
}

TEST(DateUtils, TwoDigitYearsUseTheCenturyWindow)
{
    TFormatSettings fs = TFormatSettings::Invariant();
    // Expectations are relative to the clock's year, so the test does not age.
    const int thisYear = QDate::currentDate().year();
    // The settings are captured by reference, so the window changed further down takes effect in
    // later calls.
    const auto yearOf = [&](const QString& text) {
        int y, m, d;
        DecodeDate(StrToDate(text, fs), y, m, d);
        return y;
    };
    // Window 50: a two-digit year lies between this year - 50 and this year + 49.
    for (int yy : {0, 24, 49, 50, 75, 99}) {
        // Padding to two digits turns 0 into "00", so each text really has a two-digit year.
        const int year = yearOf(QStringLiteral("01/01/%1").arg(yy, 2, 10, QLatin1Char('0')));
        EXPECT_EQ(year % 100, yy);
        // The window spans exactly 100 years, so only one year fits each ending. In 2024 it runs
        // from 1974 to 2073: 75 gives 1975 and 24 gives 2024.
        EXPECT_GE(year, thisYear - 50);
        EXPECT_LT(year, thisYear + 50);
    }
    EXPECT_EQ(yearOf("01/01/1924"), 1924);
    fs.TwoDigitYearCenturyWindow = 0;
    // Window 0 keeps the current century. Integer division drops the last two digits: 2024 / 100 *
    // 100 + 5 is 2005.
    EXPECT_EQ(yearOf("01/01/05"), thisYear / 100 * 100 + 5);
    // Without a year the current one is taken.
    EXPECT_EQ(yearOf("01/02"), thisYear);
}

TEST(DateUtils, ParsingTimesAndDateTimes)
{
    const TFormatSettings fs = TFormatSettings::Invariant();
    const TFormatSettings us = usSettings();
    const TFormatSettings german = germanSettings();
    struct Case { QString text; const TFormatSettings* fs; TDateTime value; };
    // Omitted parts count as zero. Digits after the decimal separator are a count of milliseconds,
    // so ",5" is 5 ms and not half a second. With a marker, 12 am is hour 0 and 12 PM is hour 12,
    // and the marker may also come first.
    const std::vector<Case> times = {
        {"10:30", &fs, 0.4375},
        {"10:30:00", &fs, 0.4375},
        {"10", &fs, EncodeTime(10, 0, 0, 0)},
        {" 6:05:09 ", &fs, EncodeTime(6, 5, 9, 0)},
        {"23:59:59.999", &fs, EncodeTime(23, 59, 59, 999)},
        {"23:59:59,5", &german, EncodeTime(23, 59, 59, 5)},
        {"10:30 PM", &us, EncodeTime(22, 30, 0, 0)},
        {"12:00 am", &us, 0},
        {"12:15 PM", &us, EncodeTime(12, 15, 0, 0)},
        {"PM 1:00", &us, EncodeTime(13, 0, 0, 0)},
    };
    for (const Case& c : times)
        EXPECT_DOUBLE_EQ(StrToTime(c.text, *c.fs), c.value) << c.text.toStdString();
    // With a marker the hour must lie between 1 and 12, so both 13:00 PM and 0:30 AM fail. A
    // dangling colon, trailing text and a dot in place of the colon are refused too.
    for (const QString& text : {QString("24:00"), QString("10:60"), QString("13:00 PM"),
                                QString("0:30 AM"), QString("10:"), QString(":30"), QString(""),
                                QString("10:30x"), QString("10.30")}) {
        TDateTime value = 7;
        EXPECT_FALSE(TryStrToTime(text, value, fs)) << text.toStdString();
        EXPECT_EQ(value, 7);
        EXPECT_EQ(StrToTimeDef(text, 2, fs), 2);
    }
    EXPECT_THROW(StrToTime("25:00", fs), EConvertError);

    EXPECT_DOUBLE_EQ(StrToDateTime("15/01/2024 10:30", fs), TenThirty);
    EXPECT_DOUBLE_EQ(StrToDateTime("15/01/2024 10:30:00", fs), TenThirty);
    EXPECT_DOUBLE_EQ(StrToDateTime("1/15/2024 10:30 AM", us), TenThirty);
    // A time alone is accepted and lands on day 0, leaving just the fraction.
    EXPECT_DOUBLE_EQ(StrToDateTime("10:30", fs), 0.4375);
    EXPECT_DOUBLE_EQ(StrToDateTime("29/12/1899 06:00", fs), -1.25);
    try {
        StrToDateTime(QStringLiteral("15/01/2024 25:00"), fs);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        // The message quotes the whole input, although only the time part is wrong.
        EXPECT_EQ(e.Message(), "'15/01/2024 25:00' is not a valid date and time");
    }
    EXPECT_EQ(StrToDateTimeDef("x", 5, fs), 5);
    TDateTime value = 0;
    EXPECT_FALSE(TryStrToDateTime("15/01/2024 10:30 x", value, fs));
}

TEST(DateUtils, TextsRoundTripUnderTheSettings)
{
    for (const TFormatSettings& fs : {TFormatSettings::Invariant(), usSettings(), germanSettings()}) {
        // The values cover a plain moment, a midnight whose text has no time, the last second of a
        // day and a negative day. None has milliseconds, because the long time formats print whole
        // seconds and would lose them. Four-digit years let 1899 survive; two digits would be
        // moved by the century window.
        for (TDateTime v : {TenThirty, 45306.0, EncodeDateTime(1999, 12, 31, 23, 59, 59, 0), -1.25}) {
            EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(v, fs), fs), v) << DateTimeToStr(v, fs).toStdString();
        }
        EXPECT_DOUBLE_EQ(StrToTime(TimeToStr(0.75, fs), fs), 0.75);
        // DateToStr drops the time, so what comes back is the whole day.
        EXPECT_DOUBLE_EQ(StrToDate(DateToStr(TenThirty, fs), fs), 45306);
    }
}

TEST(DateUtils, GlobalSettingsFollowTheLocale)
{
    // The locale stays in force for the rest of the test, and the global settings must supply its
    // day and month names.
    ScopedLocale italian(QStringLiteral("it_IT"));
    EXPECT_EQ(FormatDateTime("dddd d mmmm yyyy", TenThirty), "lunedì 15 gennaio 2024");
    // Checked as a round trip because the exact text depends on the locale data.
    EXPECT_DOUBLE_EQ(StrToDateTime(DateTimeToStr(TenThirty)), TenThirty);
    // Only day and month are compared, which leaves the width of the year open.
    EXPECT_EQ(DateToStr(TenThirty).left(6), "15/01/");
}

} // namespace
