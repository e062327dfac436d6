/*
 * Builds regional settings from a QLocale and holds the process-wide copy, FormatSettings.
 * Invariant supplies fixed values; Create(locale) starts from them and overwrites what Qt can
 * tell, passing date and time patterns through QtPatternToDelphiFormat and reading the currency
 * layout off two sample amounts. InitializeProcessLocale and ScopedLocale change three pieces of
 * shared state in the same order: Qt's default locale, the collator, then FormatSettings.
 * ScopedFormatSettings swaps the last one alone. Nothing here locks that state, so change it while
 * no other thread uses it.
 */
#include "FormatSettings.h"

#include "Strings.h"

// Holds usable values before InitializeProcessLocale runs. It is filled by code at start-up, so
// static objects in other source files cannot count on it being ready yet.
TFormatSettings FormatSettings = TFormatSettings::Invariant();

namespace {

const char* const englishShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const englishLongMonths[12] = {"January", "February", "March",     "April",
                                           "May",     "June",     "July",      "August",
                                           "September", "October", "November", "December"};
const char* const englishShortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const englishLongDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                        "Thursday", "Friday", "Saturday"};

// First character of a pattern that is neither a letter nor a quote.
QChar firstSeparator(const QString& pattern, QChar fallback)
{
    // Quoted text and blanks are passed over: "d 'de' M/yy" gives "/", "d. M. yyyy" gives ".". A
    // pattern without any separator gives the fallback.
    bool quoted = false;
    for (QChar c : pattern) {
        if (c == u'\'' || c == u'"') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && c != u' ')
            return c;
    }
    return fallback;
}

// Qt hands out these symbols as strings that may be empty or longer than one character, while the
// settings hold a single QChar.
QChar firstChar(const QString& s, QChar fallback)
{
    return s.isEmpty() ? fallback : s.at(0);
}

} // namespace

// Works through the pattern one quoted literal or one run of equal characters at a time. Case
// matters: "M" is the month and "m" the minute, which becomes "n" because "m" is taken by the
// month. "h:mm AP" turns into "h", ":", "nn", a blank and "ampm".
QString QtPatternToDelphiFormat(const QString& pattern)
{
    QString out;
    const qsizetype n = pattern.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = pattern.at(i);
        if (c == u'\'') {
            // Quoted literal; '' inside or outside quotes is one apostrophe.
            qsizetype j = i + 1;
            QString literal;
            while (j < n) {
                if (pattern.at(j) == u'\'') {
                    if (j + 1 < n && pattern.at(j + 1) == u'\'') {
                        literal += u'\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(j++);
            }
            // Two adjacent quotes with nothing collected stand for a bare apostrophe; 'o''clock'
            // collects o'clock and goes out in double quotes.
            if (i + 1 < n && pattern.at(i + 1) == u'\'' && literal.isEmpty())
                out += u'\'';
            else if (!literal.isEmpty())
                out += u'"' + literal + u'"';
            // j is on the closing quote, or at n when the literal is never closed; both end up
            // past the literal.
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && pattern.at(i + run) == c)
            ++run;
        switch (c.unicode()) {
        case u'd':
            out += QString(std::min<qsizetype>(run, 4), u'd');
            break;
        case u'M':
        case u'L':
            out += QString(std::min<qsizetype>(run, 4), u'm');
            break;
        case u'y':
            out += run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
            out += run == 1 ? QStringLiteral("h") : QStringLiteral("hh");
            break;
        case u'm':
            out += run == 1 ? QStringLiteral("n") : QStringLiteral("nn");
            break;
        case u's':
            out += run == 1 ? QStringLiteral("s") : QStringLiteral("ss");
            break;
        case u'z':
            out += run == 1 ? QStringLiteral("z") : QStringLiteral("zzz");
            break;
        case u'a':
        case u'A':
            out += QStringLiteral("ampm");
            // "AP" is two different letters, so the run covers just the first. The second is
            // consumed here, or the default branch would emit it as a quoted literal.
            if (i + run < n && (pattern.at(i + run) == u'p' || pattern.at(i + run) == u'P'))
                ++run;
            break;
        case u't':
            // Time zone: drop it together with the blank before it, and with
            // the parentheses around it ("H:mm:ss (t)").
            while (out.endsWith(u' '))
                out.chop(1);
            if (out.endsWith(u'(') && i + run < n && pattern.at(i + run) == u')') {
                out.chop(1);
                ++run;
                while (out.endsWith(u' '))
                    out.chop(1);
            }
            break;
        default:
            // A letter without a counterpart is quoted, so that it stays text and is not read as a
            // token.
            if (c.isLetter())
                out += u'"' + QString(run, c) + u'"';
            else
                out += QString(run, c);
            break;
        }
        i += run;
    }
    return Trim(out);
}

TFormatSettings TFormatSettings::Invariant()
{
    TFormatSettings fs;
    fs.CurrencyString = QStringLiteral("\u00A4");
    fs.CurrencyFormat = 0;
    fs.NegCurrFormat = 0;
    fs.CurrencyDecimals = 2;
    fs.ThousandSeparator = u',';
    fs.DecimalSeparator = u'.';
    fs.DateSeparator = u'/';
    fs.TimeSeparator = u':';
    fs.ListSeparator = u',';
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongDateFormat = QStringLiteral("dddd, dd mmmm yyyy");
    fs.TimeAMString = QStringLiteral("AM");
    fs.TimePMString = QStringLiteral("PM");
    fs.ShortTimeFormat = QStringLiteral("hh:nn");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = QString::fromLatin1(englishShortMonths[i]);
        fs.LongMonthNames[i] = QString::fromLatin1(englishLongMonths[i]);
    }
    for (int i = 0; i < 7; ++i) {
        fs.ShortDayNames[i] = QString::fromLatin1(englishShortDays[i]);
        fs.LongDayNames[i] = QString::fromLatin1(englishLongDays[i]);
    }
    fs.TwoDigitYearCenturyWindow = 50;
    return fs;
}

TFormatSettings TFormatSettings::Create(const QLocale& locale)
{
    if (locale.language() == QLocale::C)
        return Invariant();

    // Starting from the invariant values keeps TwoDigitYearCenturyWindow at 50, which is not set
    // again below.
    TFormatSettings fs = Invariant();
    fs.DecimalSeparator = firstChar(locale.decimalPoint(), u'.');
    fs.ThousandSeparator = firstChar(locale.groupSeparator(), u',');
    // With a decimal comma, a comma between list items would be ambiguous: "1,5,2" could be read
    // in more than one way.
    fs.ListSeparator = fs.DecimalSeparator == u',' ? QChar(u';') : QChar(u',');

    const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
    fs.ShortDateFormat = QtPatternToDelphiFormat(shortDate);
    fs.LongDateFormat = QtPatternToDelphiFormat(locale.dateFormat(QLocale::LongFormat));
    fs.DateSeparator = firstSeparator(shortDate, u'/');

    const QString shortTime = locale.timeFormat(QLocale::ShortFormat);
    fs.ShortTimeFormat = QtPatternToDelphiFormat(shortTime);
    fs.LongTimeFormat = QtPatternToDelphiFormat(locale.timeFormat(QLocale::LongFormat));
    fs.TimeSeparator = firstSeparator(shortTime, u':');
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();

    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = locale.monthName(i + 1, QLocale::ShortFormat);
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // Qt: 1 Monday .. 7 Sunday
        fs.ShortDayNames[i] = locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }

    // Currency: where the symbol stands and whether a blank separates it.
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    // The layout is read off formatted amounts of 1 and -1 without decimals, so the text holds
    // little besides digit, symbol, sign and spacing.
    const QString sample = locale.toCurrencyString(1.0, fs.CurrencyString, 0);
    const QString negative = locale.toCurrencyString(-1.0, fs.CurrencyString, 0);
    // startsWith is true for an empty string, so an empty symbol is excluded explicitly and counts
    // as trailing.
    const bool symbolFirst = !fs.CurrencyString.isEmpty() && sample.startsWith(fs.CurrencyString);
    const bool spaced = sample.contains(u' ') || sample.contains(QChar(0x00A0))
        || sample.contains(QChar(0x202F));
    // The position gives 0 or 1 and the blank adds 2: "1 $" has a trailing symbol and a blank,
    // hence 1 + 2 = 3.
    fs.CurrencyFormat = quint8((symbolFirst ? 0 : 1) + (spaced ? 2 : 0));
    // Without a leading parenthesis a form with the minus in front is chosen: 1 is "-$1", 5 "-1$",
    // 8 "-1 $" and 9 "-$ 1". With parentheses, 0 is "($1)", 4 "(1$)", 14 "($ 1)" and 15 "(1 $)".
    const bool parentheses = negative.startsWith(u'(');
    if (parentheses)
        fs.NegCurrFormat = symbolFirst ? (spaced ? 14 : 0) : (spaced ? 15 : 4);
    else
        fs.NegCurrFormat = symbolFirst ? (spaced ? 9 : 1) : (spaced ? 8 : 5);
    fs.CurrencyDecimals = 2;
    return fs;
}

TFormatSettings TFormatSettings::Create()
{
    return Create(QLocale());
}

void InitializeProcessLocale()
{
    // Must come first, because QLocale() below returns whatever default has been set.
    QLocale::setDefault(QLocale::system());
    ResetLocaleCollator();
    FormatSettings = TFormatSettings::Create(QLocale());
}

// The initializer list saves the old locale and settings before the body replaces them. Nested
// guards must end in reverse order, or an outer state would be overwritten by an inner one.
ScopedLocale::ScopedLocale(const QLocale& locale)
    : FSavedLocale(QLocale()), FSavedSettings(FormatSettings)
{
    QLocale::setDefault(locale);
    ResetLocaleCollator();
    FormatSettings = TFormatSettings::Create(locale);
}

// Restores the saved settings rather than rebuilding them from the locale, so values that were
// adjusted by hand before the guard come back too.
ScopedLocale::~ScopedLocale()
{
    QLocale::setDefault(FSavedLocale);
    ResetLocaleCollator();
    FormatSettings = FSavedSettings;
}

ScopedFormatSettings::ScopedFormatSettings(const TFormatSettings& settings)
    : FSaved(FormatSettings)
{
    FormatSettings = settings;
}

// Changes made to FormatSettings during the guard's lifetime are discarded along with the settings
// it installed.
ScopedFormatSettings::~ScopedFormatSettings()
{
    FormatSettings = FSaved;
}
