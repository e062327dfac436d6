#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <array>

// The regional settings that number, currency and date texts follow. Date and
// time patterns use the original tokens (d m y h n s z, "ampm"), not Qt's.
struct TFormatSettings
{
    QString CurrencyString;
    quint8 CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 0;    // 0..15 as in the original
    quint8 CurrencyDecimals = 2;
    QChar ThousandSeparator = u',';
    QChar DecimalSeparator = u'.';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u',';
    QString ShortDateFormat;
    QString LongDateFormat;
    QString TimeAMString;
    QString TimePMString;
    QString ShortTimeFormat;
    QString LongTimeFormat;
    std::array<QString, 12> ShortMonthNames; // [0] is January
    std::array<QString, 12> LongMonthNames;
    std::array<QString, 7> ShortDayNames;    // [0] is Sunday
    std::array<QString, 7> LongDayNames;
    int TwoDigitYearCenturyWindow = 50;

    // Settings of `locale`; the C locale gives the fixed invariant values
    // ("dd/mm/yyyy", "/", ":", "." and ",").
    static TFormatSettings Create(const QLocale& locale);
    // Settings of the process locale, QLocale().
    static TFormatSettings Create();
    static TFormatSettings Invariant();
};

// The process-wide settings, read by every routine that takes no explicit
// settings object.
extern TFormatSettings FormatSettings;

// Converts a Qt date/time pattern ("dd.MM.yyyy HH:mm") to the original's
// tokens ("dd.mm.yyyy hh:nn"); time-zone fields are dropped.
QString QtPatternToDelphiFormat(const QString& pattern);

// Start-up: makes the system locale the process locale and builds
// FormatSettings from it.
void InitializeProcessLocale();

// Sets the process locale (QLocale::setDefault, the collator, FormatSettings)
// for its lifetime and restores all three afterwards. Tests change the locale
// only through this guard.
class ScopedLocale
{
public:
    explicit ScopedLocale(const QLocale& locale);
    explicit ScopedLocale(const QString& localeName) : ScopedLocale(QLocale(localeName)) {}
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

private:
    QLocale FSavedLocale;
    TFormatSettings FSavedSettings;
};

// Sets only FormatSettings for its lifetime (the locale stays as it is).
class ScopedFormatSettings
{
public:
    explicit ScopedFormatSettings(const TFormatSettings& settings);
    ~ScopedFormatSettings();
    ScopedFormatSettings(const ScopedFormatSettings&) = delete;
    ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

private:
    TFormatSettings FSaved;
};
