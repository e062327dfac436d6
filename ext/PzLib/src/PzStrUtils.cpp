/*
 * Collects helpers for searching, replacing, cutting and padding text, for dates and numbers
 * written by the process's FormatSettings, and for text files, command-line parameters, wildcard
 * patterns and URLs. Text positions taken or returned by the public functions count from 1, with 0
 * for "not found", while the private FindFrom counts from 0 and returns -1; the callers convert
 * between the two. TPzURI splits an address in SetURI, joins it again in URI() and parses the
 * query only when a parameter is first asked for. Its ParamsMatch builds on the pattern functions,
 * which end in the private WildcardMatcher.
 */
#include "PzStrUtils.h"

#include "CodePage1252.h"
#include "DateUtils.h"
#include "FileUtils.h"
#include "Format.h"
#include "FormatSettings.h"
#include "Guid.h"
#include "Numbers.h"
#include "PzCommonMessages.h"
#include "PzUMd5.h"
#include "StringList.h"
#include "Strings.h"

#include <QCryptographicHash>
#include <vector>

namespace {

// Copy(S, Index, Count) of the original: an index below 1 counts as 1.
QString CopyText(const QString& s, int index, int count)
{
    if (index < 1)
        index = 1;
    // A count that runs past the end is cut there: CopyText("ABCDEF", 5, 9) gives "EF", and an
    // index of 7 gives an empty text.
    if (count <= 0 || index > s.size())
        return QString();
    return s.mid(index - 1, count);
}

// Only the letters a to z are folded, by the distance of 32 between the two ASCII alphabets.
// Accented letters match only themselves, so "è" and "È" stay different in searches built on
// FindFrom.
QChar FoldAscii(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

bool SameCharAt(const QString& s, int i, const QString& sub, int j, bool caseSensitive)
{
    return caseSensitive ? s[i] == sub[j] : FoldAscii(s[i]) == FoldAscii(sub[j]);
}

// 0-based index of `sub` in `s` at or after `from`, -1 when none.
int FindFrom(const QString& sub, const QString& s, bool caseSensitive, int from)
{
    // An empty search text counts as not found. Callers step forward by its length, so a match of
    // length 0 would keep them in an endless loop.
    if (sub.isEmpty())
        return -1;
    // The bound leaves room for the whole of `sub`, so the inner loop cannot read past the end of
    // `s`.
    for (int i = qMax(from, 0); i + sub.size() <= s.size(); ++i) {
        int j = 0;
        while (j < sub.size() && SameCharAt(s, i + j, sub, j, caseSensitive))
            ++j;
        if (j == sub.size())
            return i;
    }
    return -1;
}

QString ReplaceChars(const QString& s, const QString& chars, QChar ch)
{
    QString result = s;
    for (QChar& c : result)
        if (chars.contains(c))
            c = ch;
    return result;
}

QString Blanks(int count)
{
    return QString(count, u' ');
}

// Keeps one cell for each pair of positions: -1 for unknown, 0 for no match, 1 for match. Each
// pair is worked out once, so a pattern with several '*' costs at most the product of the two
// lengths instead of growing exponentially. The texts are held by reference and must outlive the
// object.
class WildcardMatcher
{
public:
    WildcardMatcher(const QString& s, const QString& p)
        : FS(s), FP(p), FMemo(size_t(s.size() + 1) * size_t(p.size() + 1), -1)
    {
    }

    // The match of s[i..] against p[j..], by the rules of WildcardMatch.
    bool Match(int i, int j)
    {
        // The reference stays valid through the recursion because the table never changes size.
        // Each row has one cell more than the pattern has characters: with a pattern of 3, the
        // pair (2, 1) is cell 2 * 4 + 1 = 9.
        signed char& memo = FMemo[size_t(i) * size_t(FP.size() + 1) + size_t(j)];
        if (memo < 0)
            memo = Compute(i, j) ? 1 : 0;
        return memo == 1;
    }

private:
    bool Compute(int i, int j)
    {
        const int restS = int(FS.size()) - i;
        const int restP = int(FP.size()) - j;
        // Two equal rests match, which includes the case where both texts are used up.
        if (restS == restP && QStringView(FS).mid(i) == QStringView(FP).mid(j))
            return true;
        // A '*' at the very end takes whatever is left, even nothing.
        if (restP == 1 && FP[j] == u'*')
            return true;
        // With one side used up, only the two cases above can match; the test also keeps the
        // character accesses below in range.
        if (restS == 0 || restP == 0)
            return false;
        // The '*' either takes nothing or takes one character and stays. For "ab" against "*b" the
        // first choice fails at 'a'; the second leaves "b" against "*b", where taking nothing
        // succeeds.
        if (FP[j] == u'*')
            return Match(i, j + 1) || Match(i + 1, j);
        if (FP[j] == u'?' || FP[j] == FS[i])
            return Match(i + 1, j + 1);
        return false;
    }

    const QString& FS;
    const QString& FP;
    std::vector<signed char> FMemo;
};

// Entry 0 is the program itself, which is why the functions that search such a list start at 1.
QStringList ProgramParams()
{
    QStringList params;
    for (int i = 0; i <= ParamCount(); ++i)
        params.append(ParamStr(i));
    return params;
}

} // namespace

QString ReplaceChar(QChar oldChar, QChar newChar, const QString& s)
{
    if (oldChar == newChar)
        return s;
    QString result = s;
    result.replace(oldChar, newChar);
    return result;
}

QString RemoveChar(const QString& s, QChar ch)
{
    QString result = s;
    result.remove(ch);
    return result;
}

QString RemoveMinusSigns(const QString& s)
{
    return RemoveChar(s, u'-');
}

QString RemoveThousandSeparators(const QString& s)
{
    return RemoveChar(s, FormatSettings.ThousandSeparator);
}

QString RemoveCharsInSet(const QString& s, const TCharSet& chars)
{
    QString result;
    result.reserve(s.size());
    for (QChar c : s)
        if (!chars.Contains(c))
            result.append(c);
    return result;
}

QString KeepCharsInSet(const QString& s, const TCharSet& chars)
{
    QString result;
    for (QChar c : s)
        if (chars.Contains(c))
            result.append(c);
    return result;
}

// Removes only the first match at or after the 1-based `startPos`; without a match the text comes
// back unchanged.
QString RemoveSubString(const QString& subStr, const QString& s, bool caseSensitive, int startPos)
{
    const int at = FindFrom(subStr, s, caseSensitive, startPos - 1);
    if (at < 0)
        return s;
    QString result = s;
    result.remove(at, subStr.size());
    return result;
}

QString ReplaceSubStringFrom(const QString& subStr, const QString& newText, const QString& s, bool caseSensitive,
                             int startPos)
{
    // Text before `startPos` is copied untouched, and a position outside the text is brought to
    // its nearest end.
    const int start = qBound(0, startPos - 1, int(s.size()));
    QString result = s.left(start);
    int from = start;
    // The search runs on `s`, never on the result, so inserted text is not searched again:
    // replacing "a" by "aa" in "aba" gives "aabaa" and ends.
    for (int at = FindFrom(subStr, s, caseSensitive, from); at >= 0; at = FindFrom(subStr, s, caseSensitive, from)) {
        result += QStringView(s).mid(from, at - from);
        result += newText;
        from = at + int(subStr.size());
    }
    result += QStringView(s).mid(from);
    return result;
}

QString ReplaceSubString(const QString& s, const QString& oldText, const QString& newText, bool firstOnly,
                         bool caseSensitive)
{
    if (oldText.isEmpty())
        return s;
    // Case-insensitive search on the locale's upper case, as the platform's
    // string replacement does; where upper-casing changes the length of the
    // text, Unicode case folding of Qt takes its place.
    QString searchIn = s;
    QString pattern = oldText;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
    if (!caseSensitive) {
        searchIn = AnsiUpperCase(s);
        pattern = AnsiUpperCase(oldText);
        // Positions found in `searchIn` are used to cut `s`, so both must have the same length.
        if (searchIn.size() != s.size() || pattern.size() != oldText.size()) {
            searchIn = s;
            pattern = oldText;
            cs = Qt::CaseInsensitive;
        }
    }
    QString result;
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = searchIn.indexOf(pattern, from, cs);
        if (at < 0)
            break;
        result += QStringView(s).mid(from, at - from);
        result += newText;
        from = at + oldText.size();
        if (firstOnly)
            break;
    }
    result += QStringView(s).mid(from);
    return result;
}

QString ReplaceAllOccurrences(const QString& s, const QString& oldText, const QString& newText)
{
    if (oldText.isEmpty())
        return s;
    return ReplaceSubStringFrom(oldText, newText, s, true, 1);
}

QString ReplaceFileNameChars(const QString& s, QChar ch, bool keepBlanks)
{
    QString chars = QStringLiteral("\\/:*?\"<>|\u00B0");
    if (!keepBlanks)
        chars += u' ';
    return ReplaceChars(s, chars, ch);
}

QString ReplaceAccentedVowels(const QString& s)
{
    // The two strings run in parallel: 'ù' is at position 2 of the first and 'u' at position 2 of
    // the second. A change to one needs the same change in the other.
    static const QString accented = QStringLiteral("èòùìàÈÒÙÌÀ");
    static const QString plain = QStringLiteral("eouiaEOUIA");
    QString result = s;
    for (QChar& c : result) {
        const int at = int(accented.indexOf(c));
        if (at >= 0)
            c = plain[at];
    }
    return result;
}

// With '_' as `ch`, "Q.tà (%)" becomes "Q.tà_(%)", then "Q.ta_(%)", "Q.ta__%_" and "Q.ta__Perc_";
// dropping the dot and joining the double underscore gives "Qta_Perc_".
QString MakeValidIdentifier(const QString& s, QChar ch)
{
    QString result = ReplaceFileNameChars(s, ch, false);
    result = ReplaceAccentedVowels(result);
    result = ReplaceChars(result, QStringLiteral("()'-"), ch);
    result.replace(u'&', u'E');
    result.replace(QStringLiteral("%"), QStringLiteral("Perc"));
    result.remove(u'.');
    result.remove(u';');
    // This follows the removals because dropping a character can bring two underscores together,
    // as in "a_._b".
    result.replace(QStringLiteral("__"), QStringLiteral("_"));
    return result;
}

int CharCount(QChar ch, const QString& s)
{
    return int(s.count(ch));
}

int CountCharOccurrences(const QString& s, QChar ch)
{
    return CharCount(ch, s);
}

int SubStrPosFrom(const QString& subStr, const QString& s, bool caseSensitive, int startPos)
{
    // FindFrom's -1 becomes 0 and its index becomes a 1-based position.
    return FindFrom(subStr, s, caseSensitive, startPos - 1) + 1;
}

int LastPos(const QString& subStr, const QString& s)
{
    if (subStr.isEmpty() || s.isEmpty())
        return 0;
    // A `subStr` longer than `s` makes the starting index negative, so the loop is skipped and 0
    // returned. For "ab" in "abcab" the first test, at index 3, already matches and gives 4.
    for (int i = int(s.size() - subStr.size()); i >= 0; --i)
        if (QStringView(s).mid(i, subStr.size()) == subStr)
            return i + 1;
    return 0;
}

bool IsSameText(const QString& s1, const QString& s2)
{
    return SameText(s1, s2);
}

bool IsSameTextN(const QString& s1, const QString& s2, int maxLen)
{
    // A negative length counts as 0, which compares two empty texts and so yields true.
    return SameText(s1.left(qMax(maxLen, 0)), s2.left(qMax(maxLen, 0)));
}

int StrArrayIndexOf(const QString& s, const QStringList& arr, bool caseSensitive)
{
    for (int i = 0; i < arr.size(); ++i)
        if (caseSensitive ? arr[i] == s : SameText(arr[i], s))
            return i;
    return -1;
}

QString TextAfterLastChar(const QString& s, QChar ch)
{
    const int at = int(s.lastIndexOf(ch));
    return at < 0 ? s : s.mid(at + 1);
}

bool IsTrueText(const QString& s)
{
    return !s.isEmpty() && QStringLiteral("TYty").contains(s[0]);
}

// Returns the number of separators, one less than the number of parts: "a,b,c" fills three parts
// and returns 2. An empty text gives one empty part and 0.
int SplitByChar(QChar ch, const QString& s, QStringList& parts)
{
    parts = s.split(ch);
    return int(parts.size()) - 1;
}

// Unlike SplitByChar this returns the number of parts, and 0 for an empty text. The separator is
// found regardless of ASCII case, and an empty separator leaves the text as a single part.
int SplitToStringArray(const QString& separator, const QString& s, TArrayOfString& arr, bool trimParts)
{
    arr.clear();
    if (s.isEmpty())
        return 0;
    int from = 0;
    for (int at = FindFrom(separator, s, false, 0); at >= 0; at = FindFrom(separator, s, false, from)) {
        arr.append(s.mid(from, at - from));
        from = at + int(separator.size());
    }
    arr.append(s.mid(from));
    if (trimParts)
        for (QString& part : arr)
            part = Trim(part);
    return int(arr.size());
}

QString JoinNonEmptyStrings(const QStringList& arr, const QString& separator)
{
    QString result;
    for (const QString& item : arr) {
        if (item.isEmpty())
            continue;
        if (!result.isEmpty())
            result += separator;
        result += item;
    }
    return result;
}

QString QuoteIfNeeded(const QString& s, QChar quote)
{
    if (!s.isEmpty() && s.front() == quote && s.back() == quote)
        return s;
    return quote + s + quote;
}

QString QuoteDelimitedItems(const QString& s, QChar quote, QChar delimiter)
{
    // The delimiters become line breaks so that the string list does the splitting: a;b turns into
    // two lines, which are quoted and joined to "a";"b". Line breaks already in the text split it
    // as well.
    TStringList lines;
    lines.SetText(QString(s).replace(delimiter, QStringLiteral("\r\n")));
    QString result;
    for (int i = 0; i < lines.Count(); ++i) {
        if (i > 0)
            result += delimiter;
        result += quote + lines[i] + quote;
    }
    return result;
}

// A text that is already long enough is returned whole, never cut: "7" padded to 3 with '0' gives
// "007", and "1234" stays as it is.
QString PadLeft(const QString& s, int len, QChar ch)
{
    return s.size() >= len ? s : QString(len - s.size(), ch) + s;
}

QString PadRight(const QString& s, int len, QChar ch)
{
    return s.size() >= len ? s : s + QString(len - s.size(), ch);
}

QString ReplicateChar(QChar ch, int count)
{
    return count > 0 ? QString(count, ch) : QString();
}

QString CopyLeft(const QString& s, int count)
{
    return CopyText(s, 1, count);
}

QString CopyFromPos(const QString& s, int pos)
{
    return CopyText(s, pos, int(s.size()));
}

QString CopyRange(const QString& s, int fromPos, int toPos)
{
    // Both ends are included, hence the + 1: positions 2 to 4 of "ABCDE" give "BCD". An end before
    // the start makes the count zero or negative and the result empty.
    return CopyText(s, fromPos, toPos - fromPos + 1);
}

// Takes only the order, the separator and the year's width from the user's short format and always
// writes two digits for day and month: "d/m/yyyy" becomes "dd/mm/yyyy", "M/d/yy" becomes
// "mm/dd/yy". A format that does not start with the day is treated as month first.
QString GetDefaultDateFormat()
{
    const QString sep = FormatSettings.DateSeparator;
    const QString shortFormat = LowerCase(FormatSettings.ShortDateFormat);
    QString result = shortFormat.startsWith(u'd') ? QStringLiteral("dd") + sep + QStringLiteral("mm")
                                                  : QStringLiteral("mm") + sep + QStringLiteral("dd");
    result += sep + (shortFormat.contains(QStringLiteral("yyyy")) ? QStringLiteral("yyyy") : QStringLiteral("yy"));
    return result;
}

QString GetDefaultTimeFormat()
{
    return QStringLiteral("hh") + FormatSettings.TimeSeparator + QStringLiteral("mm");
}

QString GetDefaultTimeSecFormat()
{
    return GetDefaultTimeFormat() + FormatSettings.TimeSeparator + QStringLiteral("ss");
}

QString GetDefaultDateTimeFormat()
{
    return GetDefaultDateFormat() + u' ' + GetDefaultTimeFormat();
}

QString GetDefaultDateTimeSecFormat()
{
    return GetDefaultDateFormat() + u' ' + GetDefaultTimeSecFormat();
}

// The text has the width of a full date with its separators empty of digits: 2 + 1 + 2 + 1 + 4 =
// 10 characters. The other mask texts are built from this one and EmptyTimeMaskText, so their
// widths follow.
QString EmptyDateMaskText()
{
    const QChar sep = FormatSettings.DateSeparator;
    return Blanks(2) + sep + Blanks(2) + sep + Blanks(4);
}

QString EmptyTimeMaskText()
{
    return Blanks(2) + FormatSettings.TimeSeparator + Blanks(2);
}

QString EmptyTimeSecMaskText()
{
    return EmptyTimeMaskText() + FormatSettings.TimeSeparator + Blanks(2);
}

QString EmptyTimeMSecMaskText()
{
    return EmptyTimeSecMaskText() + FormatSettings.TimeSeparator + Blanks(3);
}

QString EmptyDateTimeMaskText()
{
    return EmptyDateMaskText() + u' ' + EmptyTimeMaskText();
}

QString EmptyDateTimeSecMaskText()
{
    return EmptyDateMaskText() + u' ' + EmptyTimeSecMaskText();
}

QString ZeroTimeText()
{
    return QStringLiteral("00") + FormatSettings.TimeSeparator + QStringLiteral("00");
}

QString ZeroTimeSecText()
{
    return ZeroTimeText() + FormatSettings.TimeSeparator + QStringLiteral("00");
}

QString DateTimeToStrHM(TDateTime value)
{
    return FormatDateTime(GetDefaultDateTimeFormat(), value);
}

QString DateTimeToStrHMS(TDateTime value)
{
    return FormatDateTime(GetDefaultDateTimeSecFormat(), value);
}

QString TimeToStrHM(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:mm"), value);
}

QString TimeToStrHMS(TDateTime value)
{
    return FormatDateTime(QStringLiteral("hh:mm:ss"), value);
}

// Reads year, month and day from characters 1 to 4, 5 to 6 and 7 to 8; anything after them is
// ignored. A text of blanks, as VarToDateStamp writes for an empty value, trims to nothing and
// comes back as Null.
Variant DateStampToVar(const QString& s)
{
    const QString stamp = Trim(s);
    if (stamp.isEmpty())
        return Variant::Null();
    int year = 0, month = 0, day = 0;
    if (!TryStrToInt(CopyText(stamp, 1, 4), year) || !TryStrToInt(CopyText(stamp, 5, 2), month)
        || !TryStrToInt(CopyText(stamp, 7, 2), day))
        throw EConvertError(Format(PzCommonMessages::STRINGA_X_NON_NEL_FORMATO_Y(), {s, QStringLiteral("AAAAMMGG")}));
    return Variant::FromDateTime(EncodeDate(year, month, day));
}

QString VarToDateStamp(const Variant& v)
{
    // An empty value becomes eight blanks, the same width as a real stamp, so fixed-width records
    // keep their columns.
    if (VarToStr(v).isEmpty())
        return Blanks(8);
    return FormatDateTime(QStringLiteral("yyyymmdd"), VarToDateTime(v));
}

QString VarToDateTimeStamp(const Variant& v)
{
    if (VarToStr(v).isEmpty())
        return Blanks(14);
    // Minutes are written "nn" here, since "mm" already stands for the month in this pattern.
    return FormatDateTime(QStringLiteral("yyyymmddhhnnss"), VarToDateTime(v));
}

double DotStrToFloat(const QString& s)
{
    // The input uses a point whatever the user's settings, so it is changed to the separator that
    // StrToFloat expects.
    return StrToFloat(QString(s).replace(u'.', FormatSettings.DecimalSeparator));
}

Currency DotStrToCurr(const QString& s)
{
    return StrToCurr(QString(s).replace(u'.', FormatSettings.DecimalSeparator));
}

QString FloatToDotStr(double x)
{
    // The pattern has no thousand separator, so a comma in the output can only be the decimal one:
    // "1,5000" becomes "1.5000".
    return FormatFloat(QStringLiteral("0.0000"), x).replace(u',', u'.');
}

QString FloatToDotStr8(double x)
{
    return FormatFloat(QStringLiteral("0.00000000"), x).replace(u',', u'.');
}

QString CurrToDotStr(Currency v)
{
    return FormatCurr(QStringLiteral("0.0000"), v).replace(u',', u'.');
}

QString FormatCurrWithSeparators(Currency v, QChar decimalSep, QChar thousandSep)
{
    QString text = FormatCurr(QStringLiteral("#,##0.00"), v);
    // The '|' holds the place of the thousand separator while the decimal one changes. With '.'
    // and ',' to be swapped, "1.234,50" goes through "1|234,50" and "1|234.50" to "1,234.50";
    // without it both signs would become the same in between. A blank as `thousandSep` means no
    // separator at all.
    text.replace(FormatSettings.ThousandSeparator, u'|');
    text.replace(FormatSettings.DecimalSeparator, decimalSep);
    if (thousandSep == u' ')
        text.remove(u'|');
    else
        text.replace(u'|', thousandSep);
    return text;
}

// Existing separators are dropped and the decimal one is set by counting from the right: "1.234,5"
// with 2 decimals becomes "12345" and then "123,45". Text that is empty or not a number gives "0".
QString PlaceDecimalSeparator(const QString& s, int decimals)
{
    QString digits = s;
    digits.remove(FormatSettings.ThousandSeparator);
    digits.remove(FormatSettings.DecimalSeparator);
    if (digits.isEmpty())
        return QStringLiteral("0");
    double check = 0;
    if (!TryStrToFloat(digits, check))
        return QStringLiteral("0");
    digits.insert(qMax(0, int(digits.size()) - decimals), FormatSettings.DecimalSeparator);
    return digits;
}

QString BoolToYesNo(bool b)
{
    return b ? PzCommonMessages::STR_YES() : PzCommonMessages::STR_NO();
}

QString NewGuidHex32()
{
    QString text = GUIDToString(CreateGUID());
    // Four hyphens and two braces leave the 32 hexadecimal digits of the 38-character form.
    text.remove(u'-');
    text.remove(u'{');
    text.remove(u'}');
    return text;
}

// The inverse of NewGuidHex32: groups of 8, 4, 4, 4 and 12 digits start at positions 1, 9, 13, 17
// and 21.
QString Hex32ToGUIDString(const QString& s)
{
    return u'{' + CopyText(s, 1, 8) + u'-' + CopyText(s, 9, 4) + u'-' + CopyText(s, 13, 4) + u'-'
           + CopyText(s, 17, 4) + u'-' + CopyText(s, 21, 12) + u'}';
}

QString ToDirPathWithBackslash(const QString& path)
{
    // An empty path stays empty, since a delimiter alone would point to the root folder.
    if (path.isEmpty())
        return path;
    return IncludeTrailingPathDelimiter(NormalizePathDelimiters(path));
}

// An '&' that already begins "&amp;" is left alone, so that entity is not escaped twice. Other
// entities are not recognised: "&lt;" in the input becomes "&amp;lt;".
QString EscapeXMLText(const QString& s)
{
    QString result;
    result.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'"')
            result += QStringLiteral("&quot;");
        else if (c == u'<')
            result += QStringLiteral("&lt;");
        else if (c == u'>')
            result += QStringLiteral("&gt;");
        else if (c == u'&' && QStringView(s).mid(i, 5) != QLatin1String("&amp;"))
            result += QStringLiteral("&amp;");
        else
            result += c;
    }
    return result;
}

QString RemoveFileExt(const QString& fileName)
{
    return ChangeFileExt(fileName, QString());
}

bool SameExpandedFileName(const QString& f1, const QString& f2)
{
    return SameText(ExpandFileName(f1), ExpandFileName(f2));
}

QString GetExeNameWithoutExt()
{
    return RemoveFileExt(ParamStr(0));
}

QString GetNonSwitchParam(int n)
{
    return GetNonSwitchParam(n, ProgramParams());
}

// Counts from 1 and passes over switches: for the list app, -v, in.txt, out.txt the number 2 gives
// "out.txt". An empty parameter counts as a non-switch.
QString GetNonSwitchParam(int n, const QStringList& params)
{
    if (n <= 0)
        return QString();
    int seen = 0;
    for (int i = 1; i < params.size(); ++i) {
        const QString& param = params[i];
        if (!param.isEmpty() && IsCmdLineSwitch(param))
            continue;
        if (++seen == n)
            return param;
    }
    return QString();
}

QString GetCmdLineSwitchValue(const QString& name, bool& found)
{
    return GetCmdLineSwitchValue(name, found, ProgramParams());
}

// `found` tells a switch given without a value from one that is absent, as both return an empty
// text. The first match wins.
QString GetCmdLineSwitchValue(const QString& name, bool& found, const QStringList& params)
{
    found = false;
    for (int i = 1; i < params.size(); ++i) {
        const QString& param = params[i];
        if (param.isEmpty() || !IsCmdLineSwitch(param))
            continue;
        const QString text = param.mid(param.startsWith(QStringLiteral("--")) ? 2 : 1);
        // Only the start of the switch is compared, ignoring case, and the rest is the value. A
        // separator therefore belongs to `name`: "file=" on "--file=a.txt" gives "a.txt".
        if (text.size() >= name.size() && SameText(text.left(name.size()), name)) {
            found = true;
            return text.mid(name.size());
        }
    }
    return QString();
}

// Returns the text with every line ended by CR LF, whichever of CR, LF or CR LF the file uses; an
// empty file gives an empty text.
QString ReadTextFile(const QString& fileName, bool utf8)
{
    const QByteArray bytes = LoadBytesFromFile(fileName);
    const QString text = utf8 ? DecodeText(bytes, TTextEncoding::teUtf8) : DecodeCp1252(bytes);
    QString result;
    result.reserve(text.size() + text.size() / 16);
    int lineStart = 0;
    const int n = int(text.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        result += QStringView(text).mid(lineStart, i - lineStart);
        result += QStringLiteral("\r\n");
        // The LF of a pair is skipped here; counted by itself it would add an empty line after
        // every line.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        lineStart = i + 1;
    }
    // A last line without a line end gets one; a file that already ends with one gains nothing.
    if (lineStart < n) {
        result += QStringView(text).mid(lineStart);
        result += QStringLiteral("\r\n");
    }
    return result;
}

void WriteTextFile(const QString& text, const QString& fileName, bool utf8)
{
    SaveBytesToFile(fileName, utf8 ? text.toUtf8() : EncodeCp1252(text));
}

void FindFileNames(TStrings& list, const QString& mask, int attributes)
{
    list.Clear();
    list.AddStrings(ListDirectory(mask, attributes));
}

void FindFilesFullPath(TStrings& list, const QString& mask, int attributes)
{
    FindFileNames(list, mask, attributes);
    // The names come without their folder, so it is taken from the mask, expanded first so that a
    // relative mask also gives full paths.
    const QString folder = ExtractFilePath(ExpandFileName(mask));
    for (int i = 0; i < list.Count(); ++i)
        list.Put(i, folder + list[i]);
}

void CopyFileIfChanged(const QString& source, const QString& dest, bool failIfExists)
{
    // This runs before the test of `failIfExists`, so a target of the same name and content is no
    // error even when existing files are refused.
    if (FileExists(source) && FileExists(dest) && SameText(ExtractFileName(source), ExtractFileName(dest))
        && GetFileMD5(source) == GetFileMD5(dest))
        return;
    try {
        // Thrown inside the try block so that it reaches the caller like a read or write failure:
        // as one message naming both files, with the original exception attached.
        if (failIfExists && FileExists(dest))
            throw EInOutError(dest);
        SaveBytesToFile(dest, LoadBytesFromFile(source));
    } catch (const Exception&) {
        Exception error(Format(PzCommonMessages::ERR_COPY_FILE(), {source, dest}));
        error.SetOriginalException(std::current_exception());
        throw error;
    }
}

// Names and values go in as given, without encoding. Pairs with an empty name are left out: names
// "a", "", "b" with values "1", "2", "3" give "?a=1&b=3", or "&a=1&b=3" when the query has already
// begun.
QString BuildURLQuery(const QStringList& names, const QStringList& values, bool queryStarted)
{
    Assert(names.size() == values.size(), QStringLiteral("BuildURLQuery: names and values differ in length"));
    QString result;
    bool started = queryStarted;
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].isEmpty())
            continue;
        result += (started ? u'&' : u'?') + names[i] + u'=' + values[i];
        started = true;
    }
    return result;
}

QString BuildURL(const QString& scheme, const QString& host, const QStringList& names, const QStringList& values,
                 bool queryStarted)
{
    return scheme + QStringLiteral("://") + host + u'/' + BuildURLQuery(names, values, queryStarted);
}

bool MatchesPattern(const QString& s, const QString& pattern)
{
    // The '|' is handled before '~', so a '~' negates only its own piece: "~a|b" accepts what is
    // not "a", or is "b". The pieces hold no '|' themselves, so the recursion ends.
    if (pattern.contains(u'|'))
        return MatchesAnyPattern(s, pattern);
    if (pattern.startsWith(u'~'))
        return !MatchesPattern(s, pattern.mid(1));
    return WildcardMatch(s, pattern);
}

bool MatchesAnyPattern(const QString& s, const QString& patterns)
{
    for (const QString& piece : patterns.split(u'|'))
        if (MatchesPattern(s, piece))
            return true;
    return false;
}

bool WildcardMatch(const QString& s, const QString& pattern)
{
    WildcardMatcher matcher(s, pattern);
    return matcher.Match(0, 0);
}

QString MD5HexString(const QString& s)
{
    if (s.isEmpty())
        return QString();
    QByteArray bytes;
    bytes.reserve(s.size());
    // Each UTF-16 unit gives one byte, with '?' for anything above 127, so texts that differ only
    // in such characters have the same digest.
    for (QChar c : s)
        bytes.append(c.unicode() < 128 ? char(c.unicode()) : '?');
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

TPzURI::TPzURI(const QString& uri)
{
    SetURI(uri);
}

TPzURI::~TPzURI() = default;

QString TPzURI::URI() const
{
    QString result;
    // The flag is kept apart from the protocol text, so an address that begins with "://" and has
    // an empty protocol is rebuilt with it.
    if (FHasScheme)
        result += FProtocol + QStringLiteral("://");
    result += FHost;
    // A host that itself holds a ':' (outside IPv6 brackets) keeps the port
    // separator even without a port, so the text splits the same way again.
    if (!FPort.isEmpty() || (FHost.contains(u':') && !FHost.endsWith(u']')))
        result += u':' + FPort;
    result += FPath + FDocument;
    if (!FParams.isEmpty())
        result += u'?' + FParams;
    if (!FBookmark.isEmpty())
        result += u'#' + FBookmark;
    return result;
}

void TPzURI::SetURI(const QString& uri)
{
    // The parsed list belongs to the old query; dropping it makes ParamList() parse the new one.
    FParamList.reset();
    FProtocol.clear();
    FHost.clear();
    FPort.clear();
    FPath.clear();
    FDocument.clear();
    FParams.clear();
    FBookmark.clear();
    FHasScheme = false;
    QString rest = uri;
    const int hash = int(rest.indexOf(u'#'));
    if (hash >= 0) {
        FBookmark = rest.mid(hash + 1);
        rest.truncate(hash);
    }
    const int query = int(rest.indexOf(u'?'));
    if (query >= 0) {
        FParams = rest.mid(query + 1);
        rest.truncate(query);
    }
    // Without "://" no host is recognised, and the whole rest is split into path and document.
    const int scheme = int(rest.indexOf(QStringLiteral("://")));
    if (scheme >= 0) {
        FHasScheme = true;
        FProtocol = rest.left(scheme);
        rest = rest.mid(scheme + 3);
        const int slash = int(rest.indexOf(u'/'));
        QString authority = slash >= 0 ? rest.left(slash) : rest;
        rest = slash >= 0 ? rest.mid(slash) : QString();
        const int colon = int(authority.lastIndexOf(u':'));
        // The last colon begins the port, unless the authority ends in ']': "[::1]" is all host,
        // while "[::1]:80" has port 80.
        if (colon >= 0 && !authority.endsWith(u']')) {
            FPort = authority.mid(colon + 1);
            authority.truncate(colon);
        }
        FHost = authority;
    }
    const int lastSlash = int(rest.lastIndexOf(u'/'));
    // Without a slash lastSlash is -1, which leaves the path empty and makes everything the
    // document.
    FPath = rest.left(lastSlash + 1);
    FDocument = rest.mid(lastSlash + 1);
}

// Parses the query on first use and keeps the list until the next SetURI. Empty pieces are
// dropped, so "a=1&&b=2" gives two items. URI() is built from FParams, so edits to this list do
// not show there.
TStringList& TPzURI::ParamList()
{
    if (!FParamList) {
        auto list = std::make_unique<TStringList>();
        QString query = FParams;
        if (query.startsWith(u'?'))
            query.remove(0, 1);
        if (!query.isEmpty())
            for (const QString& piece : query.split(u'&'))
                if (!piece.isEmpty())
                    list->Add(piece);
        FParamList = std::move(list);
    }
    return *FParamList;
}

int TPzURI::ParamCount()
{
    return ParamList().Count();
}

QString TPzURI::GetParamString(int index)
{
    return ParamList()[index];
}

QString TPzURI::GetParamName(int index)
{
    const QString item = GetParamString(index);
    // Only the first '=' separates, so "a=b=c" has the name "a" and the value "b=c". An item
    // without '=' is all name.
    const int eq = int(item.indexOf(u'='));
    return eq < 0 ? item : item.left(eq);
}

QString TPzURI::GetParamValue(int index)
{
    const QString item = GetParamString(index);
    const int eq = int(item.indexOf(u'='));
    return eq < 0 ? QString() : item.mid(eq + 1);
}

// Takes the first parameter of that name, ignoring case. A missing parameter and one with an empty
// value both give an empty text.
QString TPzURI::ParamByName(const QString& paramName)
{
    for (int i = 0; i < ParamCount(); ++i)
        if (AnsiSameText(GetParamName(i), paramName))
            return GetParamValue(i);
    return QString();
}

// The test runs one way: extra parameters of `uri` are ignored, and with no parameters here the
// answer is true. A value that is missing or empty over there fails even against "*". An item
// "id=1|2" accepts "id=2".
bool TPzURI::ParamsMatch(TPzURI& uri)
{
    // Every item here is a pattern that the other URI's value must match.
    for (int i = 0; i < ParamCount(); ++i) {
        const QString value = uri.ParamByName(GetParamName(i));
        if (value.isEmpty() || !MatchesPattern(value, GetParamValue(i)))
            return false;
    }
    return true;
}
