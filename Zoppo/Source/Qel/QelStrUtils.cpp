/*
 * Text helpers that share no state. Larger ones are built from smaller ones: pairs are read by
 * splitting twice and written by joining, and a text file is loaded as bytes and then decoded.
 * Case matters in the wildcard tests and in replacing, but not in prefix, suffix and word
 * searches.
 */
#include "QelStrUtils.h"

#include "FileUtils.h"
#include "Guid.h"
#include "Strings.h"

#include <QFile>

// Removes the prefix once, ignoring case: "t" taken from "TTable" leaves "Table". An empty prefix,
// or one longer than the text, changes nothing.
QString StripPrefix(const QString& AString, const QString& APrefix)
{
    if (!APrefix.isEmpty() && AString.size() >= APrefix.size()
        && SameText(AString.left(APrefix.size()), APrefix))
        return AString.mid(APrefix.size());
    return AString;
}

QString StripSuffix(const QString& AString, const QString& ASuffix)
{
    if (!ASuffix.isEmpty() && AString.size() >= ASuffix.size()
        && SameText(AString.right(ASuffix.size()), ASuffix))
        return AString.left(AString.size() - ASuffix.size());
    return AString;
}

QString StripPrefixAndSuffix(const QString& AString, const QString& APrefix, const QString& ASuffix)
{
    // The suffix is looked for in what the prefix left, so a lone "%" with "%" as both is used up
    // by the prefix and gives an empty text.
    return StripSuffix(StripPrefix(AString, APrefix), ASuffix);
}

namespace {

// The recursion of the rule, run over positions; memoised so that patterns
// with many stars stay polynomial on long texts.
bool matchFrom(const QString& text, qsizetype t, const QString& pattern, qsizetype p,
               std::vector<signed char>& memo)
{
    // One row per text position and one column per pattern position, each with an extra one for
    // the end. A cell holds -1 until it is worked out, then 0 or 1, so each pair of positions is
    // solved once.
    const qsizetype width = pattern.size() + 1;
    signed char& cell = memo[size_t(t * width + p)];
    if (cell >= 0)
        return cell != 0;
    bool result;
    const bool textEmpty = t >= text.size();
    const bool patternEmpty = p >= pattern.size();
    // A final star is tested before the empty cases so that "abc*" matches "abc". An earlier star
    // either ends here or takes one more character: for "ab" and "*b", ending it at "a" fails,
    // taking "a" leads to "b" against "b", and both texts end together.
    if (pattern.size() - p == 1 && pattern.at(p) == u'*')
        result = true;
    else if (textEmpty && patternEmpty)
        result = true;
    else if (textEmpty || patternEmpty)
        result = false;
    else if (pattern.at(p) == u'*')
        result = matchFrom(text, t, pattern, p + 1, memo) || matchFrom(text, t + 1, pattern, p, memo);
    else if (pattern.at(p) == u'?' || pattern.at(p) == text.at(t))
        result = matchFrom(text, t + 1, pattern, p + 1, memo);
    else
        result = false;
    cell = result ? 1 : 0;
    return result;
}

bool isWordBoundary(QChar c)
{
    return c == u' ' || c == QChar(8) || c == u'\r' || c == u'\n';
}

} // namespace

bool MatchesWildcard(const QString& AString, const QString& APattern)
{
    std::vector<signed char> memo(size_t((AString.size() + 1) * (APattern.size() + 1)), -1);
    return matchFrom(AString, 0, APattern, 0, memo);
}

bool MatchesWildcardOrNegated(const QString& AString, const QString& APattern)
{
    if (APattern.startsWith(u'~'))
        return !MatchesWildcard(AString, APattern.mid(1));
    return MatchesWildcard(AString, APattern);
}

bool MatchesOneOf(const QString& AText, const QStringList& AValues)
{
    return AValues.contains(AText, Qt::CaseSensitive);
}

int FindWholeWord(const QString& AWord, const QString& AText)
{
    const QString word = AnsiUpperCase(AWord);
    const QString text = AnsiUpperCase(AText);
    if (word.isEmpty())
        return 0;
    qsizetype from = 0;
    while (true) {
        const qsizetype i = text.indexOf(word, from);
        if (i < 0)
            return 0;
        const qsizetype end = i + word.size(); // index after the occurrence
        if (i == 0 || end == text.size())
            return int(i + 1);
        // A match at either edge of the text has returned above, so both neighbouring characters
        // exist here.
        if (isWordBoundary(text.at(i - 1)) && isWordBoundary(text.at(end)))
            return int(i + 1);
        from = end;
    }
}

int FindAnyWholeWord(const QStringList& AWords, const QString& AText)
{
    // The order of the list decides, not the position in the text: "b", "a" searched in "a b"
    // gives 3, the position of "b".
    for (const QString& word : AWords)
        if (int p = FindWholeWord(word, AText))
            return p;
    return 0;
}

QString CamelToSpaced(const QString& AText)
{
    QString result;
    result.reserve(AText.size() * 2);
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar c = AText.at(i);
        // Every character but a lower-case ASCII letter gets a space before it, digits and each
        // letter of a capital run included: "OrderID2" becomes "Order I D 2".
        if (i > 0 && !(c >= u'a' && c <= u'z'))
            result += u' ';
        result += c;
    }
    return result;
}

QString UnderscoreToSpaced(const QString& AText)
{
    QString result = AText;
    result.replace(u'_', u' ');
    return result;
}

QString CapitalizeWords(const QString& AText)
{
    QString result = AText;
    for (qsizetype i = 0; i < result.size(); ++i) {
        // Changes ASCII letters only, whose two cases lie 32 apart: "hELLO wORLD" becomes "Hello
        // World". Only a space starts a new word.
        const ushort c = result.at(i).unicode();
        const bool upper = i == 0 || result.at(i - 1) == u' ';
        if (upper && c >= 'a' && c <= 'z')
            result[i] = QChar(c - 32);
        else if (!upper && c >= 'A' && c <= 'Z')
            result[i] = QChar(c + 32);
    }
    return result;
}

int CountLeading(const QString& AText, QChar AChar)
{
    int n = 0;
    while (n < AText.size() && AText.at(n) == AChar)
        ++n;
    return n;
}

QString ConcatWithSeparator(const QString& A, const QString& ASeparator, const QString& B)
{
    if (A.isEmpty())
        return B;
    if (B.isEmpty())
        return A;
    return A + ASeparator + B;
}

QStringList SplitText(const QString& AText, const QString& ASeparators)
{
    QStringList result;
    // Empty text gives no piece at all, whereas a text that is a single separator gives two empty
    // ones.
    if (AText.isEmpty())
        return result;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AText.size(); ++i) {
        if (ASeparators.contains(AText.at(i))) {
            result.append(AText.mid(start, i - start));
            start = i + 1;
        }
    }
    result.append(AText.mid(start));
    return result;
}

QString JoinText(const QStringList& AStrings, const QString& ASeparator)
{
    QString result;
    for (const QString& s : AStrings) {
        // The separator depends on the text built so far, so leading empty strings leave no trace:
        // "", "a" gives "a", while "a", "", "b" keeps both separators.
        if (!result.isEmpty())
            result += ASeparator;
        result += s;
    }
    return result;
}

TQelPairs StringToPairs(const QString& AText, const QString& ASeparators)
{
    TQelPairs result;
    for (const QString& piece : SplitText(AText, ASeparators)) {
        const QStringList parts = SplitText(piece, QStringLiteral("="));
        // Only a piece with exactly one "=" is divided. "a" and "a=b=c" become keys as a whole,
        // with an empty value.
        if (parts.size() == 2)
            result.append({parts.at(0), parts.at(1)});
        else
            result.append({piece, QString()});
    }
    return result;
}

QString PairsToString(const TQelPairs& APairs, const QString& ASeparator)
{
    QStringList items;
    items.reserve(APairs.size());
    for (const TQelPair& pair : APairs)
        items.append(pair.Key + u'=' + pair.Value);
    return JoinText(items, ASeparator);
}

void ReplaceEvery(QString& AText, const QString& AOld, const QString& ANew)
{
    if (AOld == ANew || AOld.isEmpty())
        return;
    // Searching again from the start, as the rule says, only finds
    // occurrences that overlap the text just inserted; when that text holds
    // AOld itself the search resumes after it, or it would never end.
    const bool newHoldsOld = ANew.contains(AOld);
    qsizetype from = 0;
    while (true) {
        const qsizetype i = AText.indexOf(AOld, from, Qt::CaseSensitive);
        if (i < 0)
            return;
        AText.replace(i, AOld.size(), ANew);
        // Stepping back one less than the length of AOld is enough to catch an occurrence that
        // reaches into the changed place. Removing "ab" from "aabb" cuts at 1, leaves "ab",
        // resumes at 0 and ends with an empty text.
        from = newHoldsOld ? i + ANew.size() : qMax<qsizetype>(0, i - AOld.size() + 1);
    }
}

QString CreateGuidStr()
{
    return GUIDToString(CreateGUID());
}

QString CreateCompactGuidStr()
{
    return GUIDToMemoryHex(CreateGUID());
}

QString TextFileToString(const QString& AFileName)
{
    return TextFileToString(AFileName, TTextEncoding::teCp1252);
}

QString TextFileToString(const QString& AFileName, TTextEncoding AEncoding)
{
    QFile file(AFileName);
    if (!file.exists())
        return QString();
    return DecodeText(LoadBytesFromFile(AFileName), AEncoding);
}
