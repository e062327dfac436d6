/*
 * Converts dates to fixed-width digit stamps and back, orders Variants of differing types, and
 * supplies small text and memory helpers. Stamp readers cut the text by position through stampPart
 * and leave the range check to the date and time encoders. Object comparison and matching first
 * fetch property values with PersaGetProperty and then end in PersaCompareVariants, which sorts
 * both values into kinds with kindOf and picks the number, text or Boolean comparison. The
 * routines keep no state between calls.
 */
#include "PersaUtils.h"

#include "DateUtils.h"
#include "FileUtils.h"
#include "FormatSettings.h"
#include "Guid.h"
#include "Numbers.h"
#include "PersaRtti.h"
#include "PersaStreamable.h"
#include "StringList.h"
#include "Strings.h"

#include <cstdlib>
#include <new>

namespace {

// Fixed widths without separators: 8 date characters plus 9 time characters make 17.
// PersaStampToDateTime relies on these three lengths being different to tell the forms apart.
const QString DateTimeStampFormat = QStringLiteral("yyyymmddhhnnsszzz");
const QString DateStampFormat = QStringLiteral("yyyymmdd");
const QString TimeStampFormat = QStringLiteral("hhnnsszzz");

// Characters `first` .. `first + count - 1` of the stamp as a number, 0 when
// they are no number.
int stampPart(QStringView stamp, int first, int count)
{
    // The usual part is all digits: read in place.
    const QStringView part = stamp.mid(first - 1, count);
    // The limit of four digits covers the longest part, the year, and keeps the int from
    // overflowing. "2024" builds up as 2, 20, 202, 2024.
    if (!part.isEmpty() && part.size() <= 4) {
        int value = 0;
        bool digits = true;
        for (const QChar c : part) {
            if (c < u'0' || c > u'9') {
                digits = false;
                break;
            }
            value = value * 10 + (c.unicode() - u'0');
        }
        if (digits)
            return value;
    }
    // Reached for an empty part, as in a stamp cut short, and for parts holding anything besides 0
    // to 9; what does not parse becomes 0.
    return StrToIntDef(part.toString(), 0);
}

enum class ValueKind { Integer, Float, Text, Boolean, Null, Empty, Other };

// Dates and currency count as Float, so they compare by value with plain numbers. Types not
// listed, arrays among them, become Other, which compareAs does not order.
ValueKind kindOf(const Variant& value)
{
    switch (VarType(value)) {
    case varShortInt:
    case varSmallint:
    case varInteger:
    case varInt64:
    case varByte:
    case varWord:
    case varLongWord:
    case varUInt64:
        return ValueKind::Integer;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        return ValueKind::Float;
    case varOleStr:
    case varString:
    case varUString:
        return ValueKind::Text;
    case varBoolean:
        return ValueKind::Boolean;
    case varNull:
        return ValueKind::Null;
    case varEmpty:
        return ValueKind::Empty;
    default:
        return ValueKind::Other;
    }
}

bool isNumeric(ValueKind kind)
{
    return kind == ValueKind::Integer || kind == ValueKind::Float;
}

bool isNothing(ValueKind kind)
{
    return kind == ValueKind::Null || kind == ValueKind::Empty;
}

// Upper and lower case ASCII letters lie 32 apart: A is 65, a is 97. Other letters, accented ones
// included, come back unchanged.
char16_t foldAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c;
}

// Reduces a comparison result of any size to -1, 0 or 1.
int signOf(int value)
{
    return (value > 0) - (value < 0);
}

// Null and Empty count as 0.
int compareNumbers(const Variant& v1, const Variant& v2)
{
    const Variant x = isNothing(kindOf(v1)) ? Variant(0) : v1;
    const Variant y = isNothing(kindOf(v2)) ? Variant(0) : v2;
    // A relationship that is neither less nor greater gives 0, so values without an order between
    // them count as equal.
    switch (VarCompareValue(x, y)) {
    case TVariantRelationship::vrLessThan:
        return -1;
    case TVariantRelationship::vrGreaterThan:
        return 1;
    default:
        return 0;
    }
}

// Null and Empty count as an empty text.
int compareTexts(const Variant& v1, const Variant& v2, const TPersaCompareOptions& options)
{
    QString s1 = VarToStr(v1);
    const QString s2 = VarToStr(v2);
    // Only the first text is cut, so the order of arguments matters: "Rossini" against "Ross" is
    // equal, "Ross" against "Rossini" is not. An empty second text cuts the first to nothing and
    // equals every text.
    if (options.Contains(TPersaCompareOption::coPartial))
        s1.truncate(s2.size());
    return signOf(options.Contains(TPersaCompareOption::coCaseInsensitive) ? AnsiCompareText(s1, s2)
                                                                           : AnsiCompareStr(s1, s2));
}

// False before True; Null and Empty count as False.
int compareBooleans(const Variant& v1, const Variant& v2)
{
    // The test for nothing comes first so that ToBoolean is not asked to convert Null or Empty.
    const bool b1 = !isNothing(kindOf(v1)) && v1.ToBoolean();
    const bool b2 = !isNothing(kindOf(v2)) && v2.ToBoolean();
    return int(b1) - int(b2);
}

// `kind` is that of the value that decides, not necessarily of both: the other may be Null or
// Empty, which the three comparisons replace. Null, Empty and Other as the deciding kind give 0.
int compareAs(ValueKind kind, const Variant& v1, const Variant& v2, const TPersaCompareOptions& options)
{
    switch (kind) {
    case ValueKind::Integer:
    case ValueKind::Float:
        return compareNumbers(v1, v2);
    case ValueKind::Text:
        return compareTexts(v1, v2, options);
    case ValueKind::Boolean:
        return compareBooleans(v1, v2);
    default:
        return 0;
    }
}

} // namespace

// ---- Stamps -------------------------------------------------------------------

QString PersaDateTimeToStamp(TDateTime value)
{
    return FormatDateTime(DateTimeStampFormat, value, FormatSettings);
}

QString PersaDateToStamp(TDateTime value)
{
    return FormatDateTime(DateStampFormat, value, FormatSettings);
}

QString PersaTimeToStamp(TDateTime value)
{
    return FormatDateTime(TimeStampFormat, value, FormatSettings);
}

namespace {

TDateTime stampDate(QStringView stamp)
{
    return EncodeDate(stampPart(stamp, 1, 4), stampPart(stamp, 5, 2), stampPart(stamp, 7, 2));
}

TDateTime stampTime(QStringView stamp)
{
    return EncodeTime(stampPart(stamp, 1, 2), stampPart(stamp, 3, 2), stampPart(stamp, 5, 2),
                      stampPart(stamp, 7, 3));
}

} // namespace

TDateTime PersaStampToDate(const QString& stamp)
{
    return stampDate(stamp);
}

TDateTime PersaStampToTime(const QString& stamp)
{
    return stampTime(stamp);
}

// Only the length selects the form; the characters are not checked here. "20240315143005250"
// splits into 20240315 and 143005250, that is 15 March 2024, 14:30:05.250.
TDateTime PersaStampToDateTime(const QString& stamp)
{
    switch (stamp.size()) {
    case 8:
        return stampDate(stamp);
    case 9:
        return stampTime(stamp);
    case 17: {
        // The value of 29 December 1899, 06:00 is -1.25: date is -1 and time 0.25, and subtracting
        // gives -1.25 where adding would give -0.75, a different day.
        const TDateTime date = stampDate(QStringView(stamp).left(8));
        const TDateTime time = stampTime(QStringView(stamp).mid(8));
        // Before 30 December 1899 the fraction still counts forward from
        // midnight, so the time goes the other way.
        return date < 0 ? date - time : date + time;
    }
    default:
        throw EPersaConversionError(QStringLiteral("Date/time non valido: %s"), {stamp});
    }
}

// For -1.25 this gives -1 and PersaTimePart gives -0.25, so the two parts add up to the original
// value on both sides of day 0.
TDateTime PersaDatePart(TDateTime value)
{
    return TDateTime(Trunc(value));
}

TDateTime PersaTimePart(TDateTime value)
{
    return Frac(value);
}

// ---- Comparison ---------------------------------------------------------------------

int PersaCompareVariants(const Variant& v1, const Variant& v2, const TPersaCompareOptions& options)
{
    const ValueKind k1 = kindOf(v1);
    const ValueKind k2 = kindOf(v2);
    // The tests run from the most specific to the least. Equal types need no reconciling; then
    // differing number types meet by value, so integer 3 equals double 3.0, and differing string
    // types meet as text.
    if (VarType(v1) == VarType(v2))
        return compareAs(k1, v1, v2, options);
    if (isNumeric(k1) && isNumeric(k2))
        return compareNumbers(v1, v2);
    if (k1 == ValueKind::Text && k2 == ValueKind::Text)
        return compareTexts(v1, v2, options);
    // The side that has a value chooses the comparison: Null beside 5 is compared as 0 beside 5
    // and comes first. Null beside Empty also ends here and gives 0.
    if (isNothing(k1))
        return compareAs(k2, v1, v2, options);
    if (isNothing(k2))
        return compareAs(k1, v1, v2, options);
    return 0;
}

int PersaCompareObjects(TObject* obj1, TObject* obj2, const QString& propertyPath, const TPersaCompareOptions& options)
{
    return PersaCompareVariants(PersaGetProperty(obj1, propertyPath), PersaGetProperty(obj2, propertyPath), options);
}

// The property value is passed first, so coPartial cuts the property and not `value`: a property
// "Rossi" matches the search text "Ro".
bool PersaMatchObject(TObject* obj, const QString& propertyPath, const Variant& value,
                      const TPersaCompareOptions& options)
{
    return PersaCompareVariants(PersaGetProperty(obj, propertyPath), value, options) == 0;
}

bool PersaMatchObjectValues(TObject* obj, const TStrings& propertyPaths, const Variant& values,
                            const TPersaCompareOptions& options)
{
    // One path with an array still reads element 0. Several paths with a plain value go on to
    // index it, which raises the Variant error.
    const bool single = propertyPaths.Count() == 1 && !VarIsArray(values);
    for (int i = 0; i < propertyPaths.Count(); ++i) {
        const Variant& value = single ? values : values[i];
        // The first mismatch ends the loop, so later paths are not read.
        if (!PersaMatchObject(obj, propertyPaths[i], value, options))
            return false;
    }
    return true;
}

// ---- Identifiers and texts -------------------------------------------------------------

QString PersaNewGuidId()
{
    return GUIDToMemoryHex(CreateGUID());
}

bool PersaIsValidName(const QString& s)
{
    // Tests work on single UTF-16 units. A letter outside the basic plane is stored as two
    // surrogates, neither of which is a letter, so such a name is refused.
    if (s.isEmpty() || !(s.at(0).isLetter() || s.at(0) == u'_'))
        return false;
    for (const QChar c : s)
        if (!(c.isLetter() || c.isDigit() || c == u'_'))
            return false;
    return true;
}

bool PersaIsNumberText(const QString& s)
{
    // The number parser also takes blanks around the number and the words
    // NAN and INF; a number text is digits after an optional sign.
    const qsizetype first = s.startsWith(u'+') || s.startsWith(u'-') ? 1 : 0;
    // The size test must come first, since it guards at() and back() for an empty text or a bare
    // sign. "-INF" fails on its letter and "12 " on its last character; "1.2.3" passes here and is
    // refused by the parser.
    if (first >= s.size() || !(s.at(first).isDigit() || s.at(first) == u'.') || s.back().unicode() <= u' ')
        return false;
    double value = 0;
    return TryStrToFloat(s, value, TFormatSettings::Invariant());
}

bool PersaCharsEqual(QChar c1, QChar c2, bool ignoreCase)
{
    if (ignoreCase)
        return foldAscii(c1.unicode()) == foldAscii(c2.unicode());
    return c1 == c2;
}

bool PersaTextEquals(const QString& s1, const QString& s2, bool ignoreCase)
{
    return ignoreCase ? SameText(s1, s2) : s1 == s2;
}

int PersaRightPos(const QString& subStr, const QString& s, bool ignoreCase)
{
    if (subStr.isEmpty())
        return 0;
    // Starts at the rightmost place where subStr fits and moves left. "ab" in "abcab" starts at
    // index 3 and matches at once, giving position 4. A subStr longer than s makes the start
    // negative, so the loop does not run.
    for (qsizetype start = s.size() - subStr.size(); start >= 0; --start) {
        qsizetype i = 0;
        while (i < subStr.size() && PersaCharsEqual(s.at(start + i), subStr.at(i), ignoreCase))
            ++i;
        if (i == subStr.size())
            return int(start) + 1;
    }
    return 0;
}

QString PersaEnclose(const QString& s, const QString& delimiters)
{
    if (delimiters.isEmpty())
        return s;
    const QChar opening = delimiters.at(0);
    const QChar closing = delimiters.size() == 2 ? delimiters.at(1) : opening;
    return opening + s + closing;
}

QString PersaQuoteText(const QString& s, QChar quote)
{
    QString doubled = s;
    // The doubling is done before the outer quotes are added, or these would be doubled too: it's
    // becomes 'it''s'.
    doubled.replace(quote, QString(2, quote));
    return quote + doubled + quote;
}

QString PersaUnquoteText(const QString& s, QChar quote)
{
    if (s.isEmpty())
        return QString();
    if (s.at(0) != quote)
        return s;
    QString result;
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s.at(i) == quote) {
            // A quote followed by another stands for one, and the extra step skips its partner. A
            // quote at the very end has no partner and closes the text.
            if (i + 1 < s.size() && s.at(i + 1) == quote) {
                result += quote;
                ++i;
                continue;
            }
            break;
        }
        result += s.at(i);
    }
    return result;
}

QString PersaNthPart(const QString& s, int n, QChar delimiter)
{
    QString rest = s;
    // Each round drops one part with its delimiter: for n = 3, "a;b;c" becomes "b;c" and then "c".
    // A missing delimiter means there are too few parts.
    for (int part = 1; part < n; ++part) {
        const qsizetype at = rest.indexOf(delimiter);
        if (at < 0)
            return QString();
        rest.remove(0, at + 1);
    }
    const qsizetype end = rest.indexOf(delimiter);
    return end < 0 ? rest : rest.left(end);
}

QString PersaJoinStrings(const QStringList& parts, int highIndex, QChar delimiter)
{
    if (highIndex >= parts.size())
        throw EPersaRangeError(QStringLiteral("Indice fuori dai limiti (%d)"), {highIndex});
    QString result;
    for (int i = 0; i <= highIndex; ++i) {
        // Tests the text so far, not the index, which is what drops leading empty parts while
        // keeping inner ones: "", "a", "", "b" joined by ";" gives "a;;b".
        if (!result.isEmpty())
            result += delimiter;
        result += parts.at(i);
    }
    return result;
}

void PersaSplitToStrings(const QString& s, TStrings& strings, const TCharSet& delimiters)
{
    // Each BeginUpdate needs its EndUpdate, so the handler below calls it before passing an
    // exception on.
    strings.BeginUpdate();
    try {
        qsizetype start = 0;
        // "a;b;" adds a and b: after b, start equals the size and the loop ends. "a;;b" adds an
        // empty part in the middle, and an empty s adds nothing.
        while (start < s.size()) {
            qsizetype end = start;
            while (end < s.size() && !PersaCharInSet(s.at(end), delimiters))
                ++end;
            strings.Add(Trim(s.mid(start, end - start)));
            start = end + 1;
        }
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

bool PersaCharInSet(QChar c, const TCharSet& charSet)
{
    // The code is tested first because the set covers 0 to 255; a character above that is in no
    // set.
    return c.unicode() <= 255 && charSet.Contains(c);
}

// ---- Platform wrappers -------------------------------------------------------------------

bool PersaFileAge(const QString& fileName, TDateTime& dateTime)
{
    return FileAge(fileName, dateTime);
}

void* PersaAllocMem(std::size_t size)
{
    // calloc may return null for size 0, so at least one byte is requested and null can only mean
    // failure.
    void* block = std::calloc(size ? size : 1, 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

// Takes blocks from PersaAllocMem, which come from calloc and so must not go to delete. A null
// block is ignored.
void PersaFreeMem(void* block)
{
    std::free(block);
}
