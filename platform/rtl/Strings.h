#pragma once

#include <QString>

// Trimming: every code unit up to and including the blank (0..32) counts as
// white space, as in the original run-time library; other Unicode spaces stay.
QString Trim(const QString& s);
QString TrimLeft(const QString& s);
QString TrimRight(const QString& s);

// ASCII-only case helpers: only 'a'..'z' and 'A'..'Z' are folded, every other
// character keeps its code ("città" upper-cases to "CITTà").
QString UpperCase(const QString& s);
QString LowerCase(const QString& s);
// Ordinal comparison after folding a..z to A..Z; the sign says the order.
int CompareText(const QString& s1, const QString& s2);
bool SameText(const QString& s1, const QString& s2);
// Ordinal, case-sensitive comparison of code units.
int CompareStr(const QString& s1, const QString& s2);
bool SameStr(const QString& s1, const QString& s2);

// Locale-aware helpers, following the process locale (QLocale() and the
// collator built for it; see ScopedLocale).
QString AnsiUpperCase(const QString& s);
QString AnsiLowerCase(const QString& s);
int AnsiCompareStr(const QString& s1, const QString& s2);
int AnsiCompareText(const QString& s1, const QString& s2);
bool AnsiSameStr(const QString& s1, const QString& s2);
bool AnsiSameText(const QString& s1, const QString& s2);
// Case-insensitive search on AnsiUpperCase of both texts: the 1-based position
// of the first occurrence of `subText` in `text`, 0 when absent.
int AnsiPosText(const QString& subText, const QString& text);
bool AnsiContainsText(const QString& text, const QString& subText);
bool AnsiStartsText(const QString& subText, const QString& text);

// Forget the cached collator; called whenever the process locale changes.
void ResetLocaleCollator();
