#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "Object.h"
#include "Set.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <memory>

class TStrings;
class TStringList;

// Text routines shared by the whole workbench. Positions are 1-based; where
// case is ignored only the ASCII letters are folded, unless a routine says
// it compares as the locale does.

using TArrayOfString = QStringList;

// Character and substring edits.
QString ReplaceChar(QChar oldChar, QChar newChar, const QString& s);
QString RemoveChar(const QString& s, QChar ch);
QString RemoveMinusSigns(const QString& s);
QString RemoveThousandSeparators(const QString& s);
QString RemoveCharsInSet(const QString& s, const TCharSet& chars);
QString KeepCharsInSet(const QString& s, const TCharSet& chars);
QString RemoveSubString(const QString& subStr, const QString& s, bool caseSensitive, int startPos = 1);
QString ReplaceSubStringFrom(const QString& subStr, const QString& newText, const QString& s, bool caseSensitive,
                             int startPos = 1);
// All occurrences unless firstOnly; case ignored as the locale does unless
// caseSensitive.
QString ReplaceSubString(const QString& s, const QString& oldText, const QString& newText, bool firstOnly,
                         bool caseSensitive);
QString ReplaceAllOccurrences(const QString& s, const QString& oldText, const QString& newText);
QString ReplaceFileNameChars(const QString& s, QChar ch, bool keepBlanks);
QString ReplaceAccentedVowels(const QString& s);
QString MakeValidIdentifier(const QString& s, QChar ch);

// Search, count and compare.
int CharCount(QChar ch, const QString& s);
int CountCharOccurrences(const QString& s, QChar ch);
int SubStrPosFrom(const QString& subStr, const QString& s, bool caseSensitive, int startPos = 1);
int LastPos(const QString& subStr, const QString& s);
bool IsSameText(const QString& s1, const QString& s2);
bool IsSameTextN(const QString& s1, const QString& s2, int maxLen);
int StrArrayIndexOf(const QString& s, const QStringList& arr, bool caseSensitive);
QString TextAfterLastChar(const QString& s, QChar ch);
bool IsTrueText(const QString& s);

// Splitting, joining, filling and copies.
// Stores the parts of `s` between the occurrences of `ch` in `parts` (one
// more part than separators) and returns the number of separators.
int SplitByChar(QChar ch, const QString& s, QStringList& parts);
int SplitToStringArray(const QString& separator, const QString& s, TArrayOfString& arr, bool trimParts);
QString JoinNonEmptyStrings(const QStringList& arr, const QString& separator);
QString QuoteIfNeeded(const QString& s, QChar quote);
QString QuoteDelimitedItems(const QString& s, QChar quote, QChar delimiter);
QString PadLeft(const QString& s, int len, QChar ch);
QString PadRight(const QString& s, int len, QChar ch);
QString ReplicateChar(QChar ch, int count);
QString CopyLeft(const QString& s, int count);
QString CopyFromPos(const QString& s, int pos);
QString CopyRange(const QString& s, int fromPos, int toPos);

// Date and time display formats and the texts of empty edit masks, built
// from the process-wide format settings at each call.
QString GetDefaultDateFormat();
QString GetDefaultTimeFormat();
QString GetDefaultTimeSecFormat();
QString GetDefaultDateTimeFormat();
QString GetDefaultDateTimeSecFormat();
QString EmptyDateMaskText();
QString EmptyTimeMaskText();
QString EmptyTimeSecMaskText();
QString EmptyTimeMSecMaskText();
QString EmptyDateTimeMaskText();
QString EmptyDateTimeSecMaskText();
QString ZeroTimeText();
QString ZeroTimeSecText();
QString DateTimeToStrHM(TDateTime value);
QString DateTimeToStrHMS(TDateTime value);
QString TimeToStrHM(TDateTime value);
QString TimeToStrHMS(TDateTime value);

// Date stamps "YYYYMMDD" and "YYYYMMDDHHNNSS" (blanks for no value).
Variant DateStampToVar(const QString& s);
QString VarToDateStamp(const Variant& v);
QString VarToDateTimeStamp(const Variant& v);

// Number texts with "." as decimal point and no thousands separator.
double DotStrToFloat(const QString& s);
Currency DotStrToCurr(const QString& s);
QString FloatToDotStr(double x);
QString FloatToDotStr8(double x);
QString CurrToDotStr(Currency v);
QString FormatCurrWithSeparators(Currency v, QChar decimalSep, QChar thousandSep);
QString PlaceDecimalSeparator(const QString& s, int decimals);
QString BoolToYesNo(bool b);

// Identifiers, GUIDs, paths and XML.
QString NewGuidHex32();
QString Hex32ToGUIDString(const QString& s);
// The path with the platform's separator throughout and at its end.
QString ToDirPathWithBackslash(const QString& path);
QString EscapeXMLText(const QString& s);
QString RemoveFileExt(const QString& fileName);
bool SameExpandedFileName(const QString& f1, const QString& f2);

// Command line and program.
QString GetExeNameWithoutExt();
QString GetNonSwitchParam(int n);
QString GetCmdLineSwitchValue(const QString& name, bool& found);
// The same over a given parameter list; params[0] is the program.
QString GetNonSwitchParam(int n, const QStringList& params);
QString GetCmdLineSwitchValue(const QString& name, bool& found, const QStringList& params);

// Files.
// The whole file, each line followed by CR LF; UTF-8 (a leading byte-order
// mark skipped) or the ANSI code page.
QString ReadTextFile(const QString& fileName, bool utf8);
// Exactly `text`, UTF-8 without byte-order mark or the ANSI code page.
void WriteTextFile(const QString& text, const QString& fileName, bool utf8);
void FindFileNames(TStrings& list, const QString& mask, int attributes);
void FindFilesFullPath(TStrings& list, const QString& mask, int attributes);
void CopyFileIfChanged(const QString& source, const QString& dest, bool failIfExists);

// URLs, patterns and hashing.
QString BuildURLQuery(const QStringList& names, const QStringList& values, bool queryStarted);
QString BuildURL(const QString& scheme, const QString& host, const QStringList& names, const QStringList& values,
                 bool queryStarted);
bool MatchesPattern(const QString& s, const QString& pattern);
bool MatchesAnyPattern(const QString& s, const QString& patterns);
bool WildcardMatch(const QString& s, const QString& pattern);
// MD5 of the text taken one byte per character ('?' above 127), as 32
// lower-case hexadecimal digits; stored values depend on this exact form.
QString MD5HexString(const QString& s);

// A URI split into protocol, host, port, path, document, query text and
// bookmark, with access to the items of the query.
class TPzURI : public TObject
{
public:
    explicit TPzURI(const QString& uri = QString());
    ~TPzURI() override;

    QString URI() const;
    void SetURI(const QString& uri);
    const QString& Protocol() const { return FProtocol; }
    const QString& Host() const { return FHost; }
    const QString& Port() const { return FPort; }
    const QString& Path() const { return FPath; }
    const QString& Document() const { return FDocument; }
    // The query text, without its "?".
    const QString& Params() const { return FParams; }
    const QString& Bookmark() const { return FBookmark; }

    int ParamCount();
    QString ParamByName(const QString& paramName);
    bool ParamsMatch(TPzURI& uri);

private:
    TStringList& ParamList();
    QString GetParamString(int index);
    QString GetParamName(int index);
    QString GetParamValue(int index);

    QString FProtocol, FHost, FPort, FPath, FDocument, FParams, FBookmark;
    bool FHasScheme = false; // the text held "://", even with an empty protocol
    std::unique_ptr<TStringList> FParamList;
};
