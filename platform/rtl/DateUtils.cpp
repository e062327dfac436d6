/*
 * Converts between TDateTime values, their calendar and clock parts, and text. decode() splits a
 * value into TParts, which feed the Decode functions, the weekday functions and the formatter;
 * appendFormat() walks a pattern and calls itself for the formats held in the settings. Text goes
 * the other way through a TScanner, which moves forward over the string and hands the numbers it
 * reads to TryEncodeDate and TryEncodeTime for the range check. combine() joins a day and a time
 * of day under the sign rule. Overloads without a settings argument pass on the shared
 * FormatSettings.
 */
#include "DateUtils.h"

#include "Exceptions.h"

#include <cmath>

namespace {

// Day numbers of 1 January 0001 and of 1 January 10000.
constexpr double FirstDay = -693593.0;
constexpr double EndDay = 2958466.0;

[[noreturn]] void dateEncodeError()
{
    throw EConvertError(QStringLiteral("Invalid argument to date encode"));
}

[[noreturn]] void timeEncodeError()
{
    throw EConvertError(QStringLiteral("Invalid argument to time encode"));
}

// Below zero the day carries the sign while the time still counts forward, so the time is
// subtracted: day -1 with 0.25 (06:00) gives -1.25, where adding would give -0.75, a moment on day
// 0.
TDateTime combine(TDateTime date, TDateTime time)
{
    return date >= 0 ? date + time : date - time;
}

// All fields at 0 mean that the value could not be decoded; month, day and weekday of a real date
// start at 1, so a 0 there is unambiguous.
struct TParts
{
    int Year = 0;
    int Month = 0;
    int Day = 0;
    int Hour = 0;
    int Min = 0;
    int Sec = 0;
    int MSec = 0;
    int DayOfWeek = 0; // 1 Sunday .. 7 Saturday
};

// A value outside the years 1..9999 (or not a number) decodes as all zeros.
TParts decode(TDateTime value)
{
    TParts p;
    // The lower bound lies one day below FirstDay because times on 1 January 0001 reach down
    // towards -693594: 18:00 on that day is -693593.75. The negated test also catches NaN, for
    // which both comparisons are false.
    if (!(value > FirstDay - 1 && value < EndDay))
        return p;
    const QDateTime dt = DateTimeToQDateTime(value);
    const QDate date = dt.date();
    const QTime time = dt.time();
    p.Year = date.year();
    p.Month = date.month();
    p.Day = date.day();
    // QDate counts Monday as 1 to Sunday as 7; the remainder first turns Sunday into 0, so Sunday
    // gives 1, Monday 2 and Saturday 7.
    p.DayOfWeek = date.dayOfWeek() % 7 + 1;
    p.Hour = time.hour();
    p.Min = time.minute();
    p.Sec = time.second();
    p.MSec = time.msec();
    return p;
}

// Fills up with zeros on the left but does not cut: 7 at width 3 gives 007, 123 at width 2 stays
// 123.
QString padded(int value, int width)
{
    QString s = QString::number(value);
    if (s.size() < width)
        s.prepend(QString(width - s.size(), u'0'));
    return s;
}

// Changes only a to z, so the matching of pattern letters does not depend on the locale.
char16_t asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = asciiUpper(c);
    return u >= u'A' && u <= u'Z';
}

bool startsWithAt(const QString& s, qsizetype i, QStringView what)
{
    return QStringView(s).mid(i).startsWith(what, Qt::CaseInsensitive);
}

// The 0 that decode() leaves for an undecodable value gives an empty name instead of an access
// before the first element.
QString nameAt(const auto& names, int oneBased)
{
    return oneBased >= 1 && oneBased <= int(names.size()) ? names[oneBased - 1] : QString();
}

// 12-hour clock when an am/pm token follows the hour token before the next
// hour token.
bool twelveHourClock(const QString& format, qsizetype from)
{
    QChar quote;
    for (qsizetype j = from; j < format.size(); ++j) {
        const QChar c = format.at(j);
        // Quoted text is passed over, so a letter in a literal such as 'at' neither counts as an
        // am/pm token nor ends the search.
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'a' || c == u'A') {
            // The first unquoted a decides, whether or not it starts a token.
            return startsWithAt(format, j, u"am/pm") || startsWithAt(format, j, u"a/p")
                || startsWithAt(format, j, u"ampm");
        } else if (c == u'h' || c == u'H') {
            return false;
        }
    }
    return false;
}

// Appends `format`, filled in from `p`, to `out`. The caller's pattern runs at level 0 and a
// settings format named in it at level 1; a format named inside that one adds nothing.
void appendFormat(QString& out, const QString& format, const TParts& p, const TFormatSettings& fs,
                  int level)
{
    // Settings formats are expanded inside one another at most twice, so a
    // format that names itself cannot recurse for ever.
    if (level >= 2)
        return;
    // The last pattern letter handled, which tells minutes from months. Separators and quoted text
    // leave it alone, so in "hh:mm dd/mm" the first mm follows H and becomes N, while the second
    // follows D and stays the month.
    char16_t lastToken = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        char16_t token = asciiUpper(c);
        if (isAsciiLetter(c)) {
            if (token == u'M' && lastToken == u'H')
                token = u'N';
            lastToken = token;
        }
        // Length of the run of one letter, upper and lower case mixed. It picks the variant of a
        // token; the am/pm tokens and plain characters step by their own lengths instead.
        qsizetype count = 1;
        if (isAsciiLetter(c))
            while (i + count < n && asciiUpper(format.at(i + count)) == asciiUpper(c))
                ++count;
        switch (token) {
        case u'Y':
            // The year 2005 gives 05 for y or yy and 2005 for three letters or more.
            out += count <= 2 ? padded(p.Year % 100, 2) : padded(p.Year, 4);
            i += count;
            break;
        case u'M':
            if (count == 1)
                out += QString::number(p.Month);
            else if (count == 2)
                out += padded(p.Month, 2);
            else if (count == 3)
                out += nameAt(fs.ShortMonthNames, p.Month);
            else
                out += nameAt(fs.LongMonthNames, p.Month);
            i += count;
            break;
        case u'D':
            // One or two letters give the number, three or four the name, five or more one of the
            // settings' date formats, expanded from the same parts.
            if (count == 1)
                out += QString::number(p.Day);
            else if (count == 2)
                out += padded(p.Day, 2);
            else if (count == 3)
                out += nameAt(fs.ShortDayNames, p.DayOfWeek);
            else if (count == 4)
                out += nameAt(fs.LongDayNames, p.DayOfWeek);
            else if (count == 5)
                appendFormat(out, fs.ShortDateFormat, p, fs, level + 1);
            else
                appendFormat(out, fs.LongDateFormat, p, fs, level + 1);
            i += count;
            break;
        case u'H': {
            int hour = p.Hour;
            // The search starts behind this token's own letters, since an h would end it at once.
            // On the 12-hour clock 0 and 12 both show as 12, and 15 shows as 3.
            if (twelveHourClock(format, i + count)) {
                hour %= 12;
                if (hour == 0)
                    hour = 12;
            }
            out += count == 1 ? QString::number(hour) : padded(hour, 2);
            i += count;
            break;
        }
        case u'N':
            out += count == 1 ? QString::number(p.Min) : padded(p.Min, 2);
            i += count;
            break;
        case u'S':
            out += count == 1 ? QString::number(p.Sec) : padded(p.Sec, 2);
            i += count;
            break;
        case u'Z':
            // 7 milliseconds give 7 for z or zz and 007 from three letters on.
            out += count <= 2 ? QString::number(p.MSec) : padded(p.MSec, 3);
            i += count;
            break;
        case u'T':
            appendFormat(out, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, p, fs, level + 1);
            i += count;
            break;
        case u'C':
            appendFormat(out, fs.ShortDateFormat, p, fs, level + 1);
            // Midnight is judged by the decoded parts, which are already rounded to milliseconds,
            // not by the fraction of the original value.
            if (p.Hour != 0 || p.Min != 0 || p.Sec != 0 || p.MSec != 0) {
                out += u' ';
                appendFormat(out, fs.LongTimeFormat, p, fs, level + 1);
            }
            i += count;
            break;
        case u'A': {
            const bool pm = p.Hour >= 12;
            if (startsWithAt(format, i, u"am/pm")) {
                // The output is cut from the pattern itself and so keeps its letter case; the
                // afternoon half starts three characters in, behind "am/".
                out += format.mid(pm ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithAt(format, i, u"a/p")) {
                out += format.at(pm ? i + 2 : i);
                i += 3;
            } else if (startsWithAt(format, i, u"ampm")) {
                out += pm ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
            }
            break;
        }
        case u'/':
            if (!fs.DateSeparator.isNull())
                out += fs.DateSeparator;
            ++i;
            break;
        case u':':
            if (!fs.TimeSeparator.isNull())
                out += fs.TimeSeparator;
            ++i;
            break;
        case u'\'':
        case u'"': {
            const qsizetype close = format.indexOf(c, i + 1);
            // Without a closing quote the literal runs to the end of the pattern; i then becomes n
            // + 1, which ends the loop.
            const qsizetype end = close < 0 ? n : close;
            out += QStringView(format).mid(i + 1, end - i - 1);
            i = end + 1;
            break;
        }
        default:
            out += c;
            ++i;
            break;
        }
    }
}

// --- Parsing -------------------------------------------------------------

enum class TDateOrder { MDY, DMY, YMD };

// The first letter that stands for a date part decides: dd.mm.yyyy gives DMY, and E selects year
// first just as Y does. With no such letter the order is MDY.
TDateOrder dateOrder(const QString& shortDateFormat)
{
    for (QChar c : shortDateFormat) {
        switch (asciiUpper(c)) {
        case u'E':
        case u'Y': return TDateOrder::YMD;
        case u'M': return TDateOrder::MDY;
        case u'D': return TDateOrder::DMY;
        default: break;
        }
    }
    return TDateOrder::MDY;
}

// Forward-only reader over one string. A method that returns false may already have moved past
// blanks or earlier parts, so a new attempt from the start needs a new scanner, which
// parseDateTime gets by calling parseTime.
class TScanner
{
public:
    explicit TScanner(const QString& s) : FText(s) {}

    bool AtEnd() const { return FPos >= FText.size(); }

    void SkipBlanks()
    {
        while (FPos < FText.size() && FText.at(FPos) == u' ')
            ++FPos;
    }

    // Up to four significant digits; `length` counts the digits read.
    bool Number(int& value, int& length)
    {
        SkipBlanks();
        const qsizetype start = FPos;
        value = 0;
        // Stops once the value has four significant digits, which keeps it at 9999 or less and
        // leaves the rest unread: 20245 gives 2024 with the 5 still to come. Leading zeros do not
        // stop it but count in `length`, so 0024 has length 4.
        while (FPos < FText.size() && value < 1000) {
            const char16_t u = FText.at(FPos).unicode();
            if (u < u'0' || u > u'9')
                break;
            value = value * 10 + (u - u'0');
            ++FPos;
        }
        length = int(FPos - start);
        return length > 0;
    }

    bool Char(QChar c)
    {
        // A blank used as separator must be looked for before blanks are skipped, or it would be
        // lost; a run of blanks counts as one separator.
        if (c == u' ') {
            if (FPos < FText.size() && FText.at(FPos) == u' ') {
                SkipBlanks();
                return true;
            }
            return false;
        }
        SkipBlanks();
        if (FPos < FText.size() && FText.at(FPos) == c) {
            ++FPos;
            return true;
        }
        return false;
    }

    bool Text(const QString& what)
    {
        // An empty text would match at every position. With an empty TimeAMString, 15:30 would
        // then be taken for a morning time and refused because its hour is above 12.
        if (what.isEmpty())
            return false;
        SkipBlanks();
        if (startsWithAt(FText, FPos, what)) {
            FPos += what.size();
            return true;
        }
        return false;
    }

    bool Date(TDateTime& value, const TFormatSettings& fs)
    {
        const TDateOrder order = dateOrder(fs.ShortDateFormat);
        int n1, n2, n3, l1, l2, l3;
        if (!Number(n1, l1) || !Char(fs.DateSeparator) || !Number(n2, l2))
            return false;
        int year, month, day;
        // A second separator commits to a date of three parts: with a dot as separator, "31.12."
        // is refused for its missing year, while "31.12" takes the current one.
        if (Char(fs.DateSeparator)) {
            if (!Number(n3, l3))
                return false;
            int yearLength;
            switch (order) {
            case TDateOrder::MDY: year = n3; yearLength = l3; month = n1; day = n2; break;
            case TDateOrder::DMY: year = n3; yearLength = l3; month = n2; day = n1; break;
            default: year = n1; yearLength = l1; month = n2; day = n3; break;
            }
            // Only a year written with one or two digits is moved into a century; 0024 stays the
            // year 24. With 2024 as current year and a window of 50 the base is 1974: 74 becomes
            // 1974, while 73 first gives 1973, lies below the base and becomes 2073. A window of 0
            // keeps the current century.
            if (yearLength <= 2) {
                const int window = fs.TwoDigitYearCenturyWindow;
                const int centuryBase = QDate::currentDate().year() - window;
                year += centuryBase / 100 * 100;
                if (window > 0 && year < centuryBase)
                    year += 100;
            }
        } else {
            year = QDate::currentDate().year();
            // Year-first order reads two numbers as month and day, like MDY.
            if (order == TDateOrder::DMY) {
                day = n1;
                month = n2;
            } else {
                month = n1;
                day = n2;
            }
        }
        // One separator after the year is let through, as in "31.12.2024.". Taking it and the
        // blanks here lets AtEnd() succeed, or puts the position where a time starts.
        Char(fs.DateSeparator);
        SkipBlanks();
        return TryEncodeDate(year, month, day, value);
    }

    bool Time(TDateTime& value, const TFormatSettings& fs)
    {
        // -1 means that no marker was seen; 0 (morning) and 12 (afternoon) are later added to the
        // hour.
        int baseHour = -1;
        if (Text(fs.TimeAMString) || Text(QStringLiteral("AM")))
            baseHour = 0;
        else if (Text(fs.TimePMString) || Text(QStringLiteral("PM")))
            baseHour = 12;
        int hour, min = 0, sec = 0, msec = 0, length;
        if (!Number(hour, length))
            return false;
        if (Char(fs.TimeSeparator)) {
            if (!Number(min, length))
                return false;
            if (Char(fs.TimeSeparator)) {
                if (!Number(sec, length))
                    return false;
                // The digits are a plain count of milliseconds, so 10:20:30.5 means 5 ms. A
                // decimal separator with no digits behind it is refused.
                if (Char(fs.DecimalSeparator) && !Number(msec, length))
                    return false;
            }
        }
        // A marker behind the time is looked for only when none stood in front; a text with both
        // leaves the second unread and fails the callers' AtEnd() check.
        if (baseHour < 0) {
            if (Text(fs.TimeAMString) || Text(QStringLiteral("AM")))
                baseHour = 0;
            else if (Text(fs.TimePMString) || Text(QStringLiteral("PM")))
                baseHour = 12;
        }
        if (baseHour >= 0) {
            // With a marker the hour must be 1 to 12, and 12 counts as 0: 12 AM gives 0, 12 PM
            // gives 12 and 3 PM gives 15.
            if (hour == 0 || hour > 12)
                return false;
            if (hour == 12)
                hour = 0;
            hour += baseHour;
        }
        SkipBlanks();
        return TryEncodeTime(hour, min, sec, msec, value);
    }

private:
    // Held by reference, so the string must outlive the scanner; the parse functions keep to this
    // by using the scanner only within their own call.
    const QString& FText;
    qsizetype FPos = 0;
};

// The whole text has to be used up. `value` is written only after that check, so a failed parse
// leaves it as it was.
bool parseDate(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    TScanner scanner(s);
    TDateTime date = 0;
    if (!scanner.Date(date, fs) || !scanner.AtEnd())
        return false;
    value = date;
    return true;
}

bool parseTime(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    TScanner scanner(s);
    TDateTime time = 0;
    if (!scanner.Time(time, fs) || !scanner.AtEnd())
        return false;
    value = time;
    return true;
}

bool parseDateTime(const QString& s, TDateTime& value, const TFormatSettings& fs)
{
    TScanner scanner(s);
    TDateTime date = 0;
    TDateTime time = 0;
    if (scanner.Date(date, fs) && (scanner.AtEnd() || (scanner.Time(time, fs) && scanner.AtEnd()))) {
        value = combine(date, time);
        return true;
    }
    // Reads the text again from its start as a time alone; "06:00" gives 0.25, a time on day 0.
    return parseTime(s, value, fs);
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& value)
{
    // The day is checked against the real length of the month, so 29 February passes in 2024 and
    // fails in 2023. QDate thus gets no invalid date, for which QDateToDays would return NaN.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    value = QDateToDays(QDate(year, month, day));
    return true;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& value)
{
    if (hour < 0 || hour >= 24 || min < 0 || min >= 60 || sec < 0 || sec >= 60 || msec < 0 || msec >= 1000)
        return false;
    // The largest count is 86399999, which fits an int; the cast makes the division a
    // floating-point one. 06:00 is 21600000 / 86400000 = 0.25.
    value = double(((hour * 60 + min) * 60 + sec) * 1000 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDate(year, month, day, value))
        dateEncodeError();
    return value;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime value = 0;
    if (!TryEncodeTime(hour, min, sec, msec, value))
        timeEncodeError();
    return value;
}

bool TryEncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec,
                       TDateTime& value)
{
    // Both halves go into locals first, so `value` stays untouched when the date is good but the
    // time is not.
    TDateTime date = 0;
    TDateTime time = 0;
    if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, min, sec, msec, time))
        return false;
    value = combine(date, time);
    return true;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int min, int sec, int msec)
{
    // C++ leaves the order of the two argument calls open, so with both a bad date and a bad time
    // either error may be raised.
    return combine(EncodeDate(year, month, day), EncodeTime(hour, min, sec, msec));
}

// Raises nothing: a value outside the supported years gives 0 for year, month and day.
void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    const TParts p = decode(value);
    year = p.Year;
    month = p.Month;
    day = p.Day;
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    const TParts p = decode(value);
    hour = p.Hour;
    min = p.Min;
    sec = p.Sec;
    msec = p.MSec;
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day, int& hour, int& min,
                    int& sec, int& msec)
{
    // Date and time come from a single conversion, so a time rounded up to midnight cannot be
    // paired with the day before, as might happen if each were rounded apart.
    const TParts p = decode(value);
    year = p.Year;
    month = p.Month;
    day = p.Day;
    hour = p.Hour;
    min = p.Min;
    sec = p.Sec;
    msec = p.MSec;
}

bool IsLeapYear(int year)
{
    // 2024 and 2000 are leap years; 1900 is not, since a full century must divide by 400.
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

int DaysInMonth(TDateTime value)
{
    const TParts p = decode(value);
    // An undecodable value has month 0, for which DaysInAMonth returns 0.
    return DaysInAMonth(p.Year, p.Month);
}

int DayOfWeek(TDateTime value)
{
    return decode(value).DayOfWeek;
}

int DayOfTheWeek(TDateTime value)
{
    const int sundayFirst = decode(value).DayOfWeek;
    // Moves the start of the week from Sunday to Monday: 1 becomes 7, 2 becomes 1 and 7 becomes 6.
    // The 0 of an undecodable value is kept, as the formula would turn it into 6.
    return sundayFirst == 0 ? 0 : (sundayFirst + 5) % 7 + 1;
}

TDateTime IncMonth(TDateTime value, int months)
{
    if (!(value > FirstDay - 1 && value < EndDay))
        dateEncodeError();
    const QDateTime dt = DateTimeToQDateTime(value);
    // addMonths cuts the day to the new month, so 31 January 2023 plus one month is 28 February.
    // QDate also holds years before 1 and after 9999, hence the year test that follows.
    const QDate date = dt.date().addMonths(months);
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        dateEncodeError();
    // Day and time are joined anew because the move can cross day 0: -1.25 (29 December 1899,
    // 06:00) plus one month is 30.25.
    return combine(QDateToDays(date), double(dt.time().msecsSinceStartOfDay()) / MSecsPerDay);
}

QString FormatDateTime(const QString& format, TDateTime value)
{
    return FormatDateTime(format, value, FormatSettings);
}

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    QString out;
    // The value is decoded once, and formats nested in the pattern use the same parts.
    appendFormat(out, format.isEmpty() ? QStringLiteral("c") : format, decode(value), settings, 0);
    return out;
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings);
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // Five d letters make appendFormat() expand ShortDateFormat.
    return FormatDateTime(QStringLiteral("ddddd"), value, settings);
}

QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings);
}

QString TimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("tt"), value, settings);
}

TDateTime StrToDate(const QString& s)
{
    return StrToDate(s, FormatSettings);
}

TDateTime StrToDate(const QString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!parseDate(s, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(s));
    return value;
}

TDateTime StrToDateDef(const QString& s, TDateTime defaultValue)
{
    return StrToDateDef(s, defaultValue, FormatSettings);
}

// The default is returned as passed, without a range check, so a caller can use a number that is
// no valid date to recognise a failure.
TDateTime StrToDateDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings)
{
    TDateTime value = 0;
    return parseDate(s, value, settings) ? value : defaultValue;
}

bool TryStrToDate(const QString& s, TDateTime& value)
{
    return parseDate(s, value, FormatSettings);
}

// On failure `value` keeps what the caller put in.
bool TryStrToDate(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    return parseDate(s, value, settings);
}

TDateTime StrToTime(const QString& s)
{
    return StrToTime(s, FormatSettings);
}

// Minutes and seconds may be missing: "10" is read as 10:00.
TDateTime StrToTime(const QString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!parseTime(s, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(s));
    return value;
}

TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue)
{
    return StrToTimeDef(s, defaultValue, FormatSettings);
}

TDateTime StrToTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings)
{
    TDateTime value = 0;
    return parseTime(s, value, settings) ? value : defaultValue;
}

bool TryStrToTime(const QString& s, TDateTime& value)
{
    return parseTime(s, value, FormatSettings);
}

bool TryStrToTime(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    return parseTime(s, value, settings);
}

TDateTime StrToDateTime(const QString& s)
{
    return StrToDateTime(s, FormatSettings);
}

// The error is raised only after the text has failed both as a date with optional time and as a
// time alone.
TDateTime StrToDateTime(const QString& s, const TFormatSettings& settings)
{
    TDateTime value = 0;
    if (!parseDateTime(s, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(s));
    return value;
}

TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue)
{
    return StrToDateTimeDef(s, defaultValue, FormatSettings);
}

TDateTime StrToDateTimeDef(const QString& s, TDateTime defaultValue, const TFormatSettings& settings)
{
    TDateTime value = 0;
    return parseDateTime(s, value, settings) ? value : defaultValue;
}

bool TryStrToDateTime(const QString& s, TDateTime& value)
{
    return parseDateTime(s, value, FormatSettings);
}

bool TryStrToDateTime(const QString& s, TDateTime& value, const TFormatSettings& settings)
{
    return parseDateTime(s, value, settings);
}
