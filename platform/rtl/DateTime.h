#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// A moment as a count of days since 30 December 1899, the fraction being the
// time of day. Before that day the value is negative and the fraction still
// counts forward from midnight: -1.25 is 29 December 1899, 06:00.
using TDateTime = double;
using TDate = TDateTime;
using TTime = TDateTime;

inline constexpr int HoursPerDay = 24;
inline constexpr int MinsPerDay = 24 * 60;
inline constexpr int SecsPerDay = 24 * 60 * 60;
inline constexpr int MSecsPerDay = SecsPerDay * 1000;
// Day number of 31 December 1899 counted from 1 January 0001 as day 1
// (the date part of a time stamp is DateDelta + the day number).
inline constexpr int DateDelta = 693594;
// Days between 30 December 1899 and 1 January 1970.
inline constexpr int UnixDateDelta = 25569;

// The day number of `date` (0 for 30 December 1899); NaN for an invalid date.
double QDateToDays(const QDate& date);
QDate DaysToQDate(double days);

// Local date and time without time zone; an invalid QDateTime gives 0.
TDateTime QDateTimeToDateTime(const QDateTime& dt);
// The moment as local time; milliseconds are rounded to the nearest.
QDateTime DateTimeToQDateTime(TDateTime value);
QDate DateOf(TDateTime value);
// Time of day of `value`, rounded to the nearest millisecond.
QTime TimeOf(TDateTime value);
// Milliseconds since midnight of the fractional part, rounded, 0..86399999.
int TimeToMSecs(TDateTime value);

TDateTime Now();
TDate Date();
TTime Time();
