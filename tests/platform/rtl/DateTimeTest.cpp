#include "DateTime.h"

#include <gtest/gtest.h>

namespace {

TEST(DateTime, DayNumbersCountFrom30December1899)
{
    EXPECT_EQ(QDateToDays(QDate(1899, 12, 30)), 0);
    EXPECT_EQ(QDateToDays(QDate(1900, 1, 1)), 2);
    EXPECT_EQ(QDateToDays(QDate(2024, 1, 15)), 45306);
    EXPECT_EQ(QDateToDays(QDate(1970, 1, 1)), UnixDateDelta);
    EXPECT_EQ(QDateToDays(QDate(1, 1, 1)), 1 - DateDelta);
    EXPECT_TRUE(std::isnan(QDateToDays(QDate())));
    EXPECT_EQ(DaysToQDate(45306.99), QDate(2024, 1, 15));
}

TEST(DateTime, ConvertsBothWaysIncludingNegativeValues)
{
    const QDateTime tenThirty(QDate(2024, 1, 15), QTime(10, 30));
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(tenThirty), 45306.4375);
    EXPECT_EQ(DateTimeToQDateTime(45306.4375), tenThirty);

    // Before the epoch the fraction still counts forward from midnight.
    const QDateTime sixAm(QDate(1899, 12, 29), QTime(6, 0));
    EXPECT_EQ(DateTimeToQDateTime(-1.25), sixAm);
    EXPECT_DOUBLE_EQ(QDateTimeToDateTime(sixAm), -1.25);

    // Rounding to the millisecond can reach the next midnight.
    EXPECT_EQ(DateTimeToQDateTime(45306.9999999999), QDateTime(QDate(2024, 1, 16), QTime(0, 0)));
    EXPECT_EQ(DateTimeToQDateTime(-1.9999999999), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    EXPECT_EQ(TimeOf(0.5), QTime(12, 0));
    EXPECT_EQ(DateOf(2.75), QDate(1900, 1, 1));
    EXPECT_EQ(TimeToMSecs(1.0 / MSecsPerDay * 1500), 1500);
    EXPECT_EQ(QDateTimeToDateTime(QDateTime()), 0);
}

TEST(DateTime, CurrentMomentIsConsistent)
{
    const TDateTime now = Now();
    EXPECT_NEAR(now, Date() + Time(), 1.0 / SecsPerDay * 5);
    EXPECT_GT(now, 45306);
}

} // namespace

namespace {

// A file-level value computed during static initialisation must already see
// the right day numbers.
const double earlyDays = QDateToDays(QDate(2012, 3, 4));

TEST(DateTime, DayNumbersAreRightDuringStaticInitialisation)
{
    EXPECT_EQ(earlyDays, 40972);
}

} // namespace
