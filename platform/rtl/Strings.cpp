/*
 * Trims, folds and compares strings in two families: one folds only ASCII letters and works on
 * code units, the other follows the default QLocale. The locale-aware comparisons share one static
 * pair of collators, built on first use and again after a reset or when the locale name differs;
 * in the C locale they bypass it and compare through QString. The text searches fold both sides
 * through one helper, so that an index found in the folded text also fits the original.
 */
#include "Strings.h"

#include <QCollator>
#include <QLocale>
#include <memory>

QString Trim(const QString& s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && s.at(first).unicode() <= u' ')
        ++first;
    // Stopping at first keeps the length from going negative: a text of blanks only ends with both
    // equal and gives an empty string. "  ab " ends with first 2 and last 4, so two characters are
    // kept.
    while (last > first && s.at(last - 1).unicode() <= u' ')
        --last;
    return s.mid(first, last - first);
}

QString TrimLeft(const QString& s)
{
    qsizetype first = 0;
    while (first < s.size() && s.at(first).unicode() <= u' ')
        ++first;
    return s.mid(first);
}

QString TrimRight(const QString& s)
{
    qsizetype last = s.size();
    while (last > 0 && s.at(last - 1).unicode() <= u' ')
        --last;
    return s.left(last);
}

namespace {

inline char16_t asciiUpper(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

inline char16_t asciiLower(char16_t c)
{
    return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

inline int sign(int v)
{
    // Yields -1, 0 or 1: for -7 it is 0 - 1.
    return (v > 0) - (v < 0);
}

} // namespace

QString UpperCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(asciiUpper(c.unicode()));
    return r;
}

QString LowerCase(const QString& s)
{
    QString r = s;
    for (QChar& c : r)
        c = QChar(asciiLower(c.unicode()));
    return r;
}

int CompareText(const QString& s1, const QString& s2)
{
    const qsizetype n = std::min(s1.size(), s2.size());
    for (qsizetype i = 0; i < n; ++i) {
        // Widening to int before subtracting keeps the sign: "abc" against "ABD" differs at the
        // third unit, 67 - 68 = -1.
        const int d = int(asciiUpper(s1.at(i).unicode())) - int(asciiUpper(s2.at(i).unicode()));
        if (d != 0)
            return d;
    }
    // With equal common parts the shorter text comes first.
    return int(s1.size() - s2.size());
}

bool SameText(const QString& s1, const QString& s2)
{
    return s1.size() == s2.size() && CompareText(s1, s2) == 0;
}

int CompareStr(const QString& s1, const QString& s2)
{
    return sign(QString::compare(s1, s2, Qt::CaseSensitive));
}

bool SameStr(const QString& s1, const QString& s2)
{
    return s1 == s2;
}

namespace {

// One collator pair for the process locale, rebuilt when the locale changes.
struct LocaleCollators
{
    QString localeName;
    std::unique_ptr<QCollator> caseSensitive;
    std::unique_ptr<QCollator> caseInsensitive;
};

LocaleCollators& collators()
{
    static LocaleCollators c;
    const QLocale locale;
    // Both collators are built and reset together, so testing one is enough.
    if (!c.caseSensitive || c.localeName != locale.name()) {
        c.localeName = locale.name();
        c.caseSensitive = std::make_unique<QCollator>(locale);
        c.caseSensitive->setCaseSensitivity(Qt::CaseSensitive);
        c.caseInsensitive = std::make_unique<QCollator>(locale);
        c.caseInsensitive->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return c;
}

bool isCLocale()
{
    return QLocale().language() == QLocale::C;
}

} // namespace

void ResetLocaleCollator()
{
    LocaleCollators& c = collators();
    // The stored locale name stays, but the null pointer makes the next collators() call rebuild
    // the pair even under the same name.
    c.caseSensitive.reset();
    c.caseInsensitive.reset();
}

QString AnsiUpperCase(const QString& s)
{
    // A text of ASCII characters with no lower-case letter is the same in
    // every locale (most Ids and codes): no locale asked.
    for (const QChar c : s)
        if (c.unicode() >= 0x80 || (c >= QLatin1Char('a') && c <= QLatin1Char('z')))
            return QLocale().toUpper(s);
    return s;
}

QString AnsiLowerCase(const QString& s)
{
    return QLocale().toLower(s);
}

int AnsiCompareStr(const QString& s1, const QString& s2)
{
    if (isCLocale())
        return CompareStr(s1, s2);
    return sign(collators().caseSensitive->compare(s1, s2));
}

int AnsiCompareText(const QString& s1, const QString& s2)
{
    // The C locale has no collation of its own: fold Unicode case, then
    // compare code units, so the result is the same on every machine.
    if (isCLocale())
        return sign(QString::compare(s1, s2, Qt::CaseInsensitive));
    return sign(collators().caseInsensitive->compare(s1, s2));
}

bool AnsiSameStr(const QString& s1, const QString& s2)
{
    return AnsiCompareStr(s1, s2) == 0;
}

bool AnsiSameText(const QString& s1, const QString& s2)
{
    return AnsiCompareText(s1, s2) == 0;
}

namespace {

// Upper case one code unit at a time, so positions in the result are the
// positions in the original text ("ß" stays one character).
QString upperKeepingPositions(const QString& s)
{
    const QString full = AnsiUpperCase(s);
    if (full.size() == s.size())
        return full;
    // Full upper-casing can lengthen a text ("ß" becomes "SS"), which would shift every later
    // index, so the original is folded again unit by unit.
    QString r = s;
    for (QChar& c : r)
        c = c.toUpper();
    return r;
}

} // namespace

int AnsiPosText(const QString& subText, const QString& text)
{
    if (subText.isEmpty())
        return 0;
    // indexOf gives -1 when nothing is found, so adding 1 yields both the 0 for absent and the
    // 1-based position.
    return int(upperKeepingPositions(text).indexOf(upperKeepingPositions(subText))) + 1;
}

bool AnsiContainsText(const QString& text, const QString& subText)
{
    // AnsiPosText returns 0 for an empty subText, so that case is decided here first and counts as
    // contained.
    return subText.isEmpty() || AnsiPosText(subText, text) > 0;
}

bool AnsiStartsText(const QString& subText, const QString& text)
{
    return upperKeepingPositions(text).startsWith(upperKeepingPositions(subText));
}
