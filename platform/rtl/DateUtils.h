#pragma once

#include "DateTime.h"
#include "FormatSettings.h"

#include <QString>

// Date and time routines of the original run-time library on TDateTime.
// Years run from 1 to 9999 in the proleptic Gregorian calendar.

// Raise EConvertError "Invalid argument to date encode" / "Invalid argument
// to time encode" for values out of range (month 0, day 32, hour 24 ...).
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int min, int sec, int msec);
bool TryEncodeDate(int year, int month, int day, TDateTime& value);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value);
// The date and the time of day of one moment, with TDateTime's sign rule for
// values before 30 December 1899.
TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec);
bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& value);

// The parts of `value`, its time rounded to the nearest millisecond.
void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec);

bool IsLeapYear(int year);
// Days of `month` in `year` (0 for a month outside 1..12).
int DaysInAMonth(int year, int month);
// Days of the month that holds `value`.
int DaysInMonth(TDateTime value);
// 1 for Sunday to 7 for Saturday.
int DayOfWeek(TDateTime value);
// 1 for Monday to 7 for Sunday (ISO 8601).
int DayOfTheWeek(TDateTime value);
// `value` moved by `months` (negative moves back), the day cut to the length
// of the new month, the time of day kept.
TDateTime IncMonth(TDateTime value, int months = 1);

// Pattern tokens, in either letter case:
//   c       short date, then the long time unless the time is midnight
//   d dd    day; ddd dddd short and long day name; ddddd short date;
//           dddddd long date
//   m mm    month; mmm mmmm short and long month name; m and mm just after
//           h or hh (other characters between) are minutes
//   yy yyyy year with two or four digits
//   h hh    hour (12-hour when an am/pm token follows before the next h)
//   n nn    minutes; s ss seconds; z zzz milliseconds
//   t tt    short and long time
//   am/pm a/p  the token's own letters for morning and afternoon
//   ampm    the settings' TimeAMString / TimePMString
//   /  :    the settings' date and time separators
//   '..' ".." copied as they are; any other character is copied too.
// An empty pattern is "c".
QString FormatDateTime(const QString& format, TDateTime value);
QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings);
// "c": the short date, then the long time unless the time is midnight.
QString DateTimeToStr(TDateTime value);
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings);
// The short date format; the long time format.
QString DateToStr(TDateTime value);
QString DateToStr(TDateTime value, const TFormatSettings& settings);
QString TimeToStr(TDateTime value);
QString TimeToStr(TDateTime value, const TFormatSettings& settings);

// Parsing reads numbers in the order of the short date format (its first
// d, m or y letter decides day-month-year, month-day-year or
// year-month-day) separated by the settings' DateSeparator; without a year
// the current year is taken; a year of one or two digits falls into the
// hundred years that TwoDigitYearCenturyWindow gives. A time is hours, then
// optional minutes and seconds after the TimeSeparator and milliseconds after
// the DecimalSeparator, with an optional AM/PM text before or after. Blanks
// around the parts are skipped; nothing else may follow.
// Raise EConvertError "'%s' is not a valid date" / "... valid time" /
// "... valid date and time".
TDateTime StrToDate(const QString& s);
TDateTime StrToDate(const QString& s, const TFormatSettings& settings);
TDateTime StrToDateDef(const QString& s, TDateTime defaultValue);
TDateTime StrToDateDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings);
bool TryStrToDate(const QString& s, TDateTime& value);
bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& settings);

TDateTime StrToTime(const QString& s);
TDateTime StrToTime(const QString& s, const TFormatSettings& settings);
TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue);
TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings);
bool TryStrToTime(const QString& s, TDateTime& value);
bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& settings);

// A date, optionally followed by a time; a time alone gives day 0.
TDateTime StrToDateTime(const QString& s);
TDateTime StrToDateTime(const QString& s, const TFormatSettings& settings);
TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue);
TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings);
bool TryStrToDateTime(const QString& s, TDateTime& value);
bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& settings);
