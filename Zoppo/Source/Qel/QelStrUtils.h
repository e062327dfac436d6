#pragma once

#include "CodePage1252.h"
#include "QelTypes.h"

#include <QString>
#include <QStringList>

// Text routines of the framework. Positions are 1-based; 0 means not found.

QString StripPrefixAndSuffix(const QString& AString, const QString& APrefix, const QString& ASuffix);
QString StripPrefix(const QString& AString, const QString& APrefix);
QString StripSuffix(const QString& AString, const QString& ASuffix);

// "*" stands for any run of characters, "?" for exactly one; case-sensitive.
bool MatchesWildcard(const QString& AString, const QString& APattern);
// A pattern starting with "~" matches what the rest of it does not match.
bool MatchesWildcardOrNegated(const QString& AString, const QString& APattern);
bool MatchesOneOf(const QString& AText, const QStringList& AValues);

// A new GUID in registry form ("{...}", 38 characters) and as 32 upper-case
// hexadecimal digits of its bytes in memory order.
QString CreateGuidStr();
QString CreateCompactGuidStr();

// The whole file as text in AEncoding (Windows-1252 when not given; the
// encoding is not detected); empty when the file does not exist.
QString TextFileToString(const QString& AFileName);
QString TextFileToString(const QString& AFileName, TTextEncoding AEncoding);

int FindWholeWord(const QString& AWord, const QString& AText);
int FindAnyWholeWord(const QStringList& AWords, const QString& AText);

QString CamelToSpaced(const QString& AText);
QString UnderscoreToSpaced(const QString& AText);
QString CapitalizeWords(const QString& AText);
int CountLeading(const QString& AText, QChar AChar);
QString ConcatWithSeparator(const QString& A, const QString& ASeparator, const QString& B);

// Every character of ASeparators separates; empty pieces stay.
QStringList SplitText(const QString& AText, const QString& ASeparators);
QString JoinText(const QStringList& AStrings, const QString& ASeparator);
TQelPairs StringToPairs(const QString& AText, const QString& ASeparators);
QString PairsToString(const TQelPairs& APairs, const QString& ASeparator);

// Replaces every occurrence of AOld; text inserted by a replacement is not
// searched again, so a replacement that contains AOld still ends.
void ReplaceEvery(QString& AText, const QString& AOld, const QString& ANew);
