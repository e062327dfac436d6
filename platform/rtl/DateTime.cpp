#include "DateTime.h"

#include <cmath>
#include <limits>

namespace {

// 30 December 1899, constant-initialised so that it is valid while other
// files' globals are being set up.
constexpr QDate epoch = QDate::fromJulianDay(2415019);

// Splits a value into whole days and milliseconds of the day, honouring the
// rule that the fraction of a negative value still counts from midnight.
void split(TDateTime value, qint64& days, int& msecs)
{
    const double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    qint64 ms = qint64(std::llround(fraction * MSecsPerDay));
    days = qint64(whole);
    if (ms >= MSecsPerDay) {
        // Rounded up to the next midnight, which is the next calendar day
        // whatever the sign of the value.
        ms = 0;
        days += 1;
    }
    msecs = int(ms);
}

} // namespace

double QDateToDays(const QDate& date)
{
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    return double(epoch.daysTo(date));
}

QDate DaysToQDate(double days)
{
    return epoch.addDays(qint64(std::trunc(days)));
}

TDateTime QDateTimeToDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return 0;
    const double days = QDateToDays(dt.date());
    const double fraction = double(dt.time().msecsSinceStartOfDay()) / MSecsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    qint64 days;
    int msecs;
    split(value, days, msecs);
    return QDateTime(epoch.addDays(days), QTime::fromMSecsSinceStartOfDay(msecs));
}

QDate DateOf(TDateTime value)
{
    return DateTimeToQDateTime(value).date();
}

QTime TimeOf(TDateTime value)
{
    return DateTimeToQDateTime(value).time();
}

int TimeToMSecs(TDateTime value)
{
    qint64 days;
    int msecs;
    split(value, days, msecs);
    return msecs;
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDate Date()
{
    return QDateToDays(QDate::currentDate());
}

TTime Time()
{
    return double(QTime::currentTime().msecsSinceStartOfDay()) / MSecsPerDay;
}
