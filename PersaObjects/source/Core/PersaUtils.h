#pragma once

// Free routines of the persistence framework: the locale-independent date
// and time stamps, Variant and object comparison, identifier and number
// tests, small text routines and a few wrappers of platform services.
// Character positions are 1-based.

#include "DateTime.h"
#include "Object.h"
#include "Set.h"
#include "Variant.h"

#include <QChar>
#include <QString>
#include <QStringList>
#include <cstddef>

class TStrings;

enum class TPersaCompareOption { coCaseInsensitive, coPartial };
TAVORIN_ENUM_NAMES(TPersaCompareOption, "coCaseInsensitive", "coPartial");
using TPersaCompareOptions = TSet<TPersaCompareOption>;

// Stamps: "yyyymmddhhnnsszzz", "yyyymmdd" and "hhnnsszzz", digits only.
QString PersaDateTimeToStamp(TDateTime value);
QString PersaDateToStamp(TDateTime value);
QString PersaTimeToStamp(TDateTime value);
// Parts that are no number count as 0; an impossible date or time raises
// EConvertError.
TDateTime PersaStampToDate(const QString& stamp);
TDateTime PersaStampToTime(const QString& stamp);
// By length: 8 a date, 9 a time, 17 a date and time; any other length raises
// EPersaConversionError "Date/time non valido: %s".
TDateTime PersaStampToDateTime(const QString& stamp);
// The whole days, truncated towards zero; the fraction.
TDateTime PersaDatePart(TDateTime value);
TDateTime PersaTimePart(TDateTime value);

// Negative, 0 or positive as `v1` comes before, with or after `v2`:
// numbers of every integer and floating kind (dates and currency included)
// by value, Booleans False before True, texts locale-aware (ignoring case
// with coCaseInsensitive; with coPartial `v1` is first cut to the length of
// `v2`). Null and Empty take part as 0 or an empty text beside another value
// and equal each other; values of kinds that do not compare (a number and a
// text) are equal.
int PersaCompareVariants(const Variant& v1, const Variant& v2, const TPersaCompareOptions& options = {});
// Compares the values at `propertyPath` (PersaGetProperty) of the two objects.
int PersaCompareObjects(TObject* obj1, TObject* obj2, const QString& propertyPath,
                        const TPersaCompareOptions& options = {});
bool PersaMatchObject(TObject* obj, const QString& propertyPath, const Variant& value,
                      const TPersaCompareOptions& options = {});
// Every path matches its value: `values` itself when there is one path and
// it is not an array, else element I of the array `values` (the Variant
// array errors when it is none or too short). True for no paths.
bool PersaMatchObjectValues(TObject* obj, const TStrings& propertyPaths, const Variant& values,
                            const TPersaCompareOptions& options = {});

// A new identifier: the 16 bytes of a new GUID in memory order as 32
// upper-case hexadecimal digits.
QString PersaNewGuidId();
// Not empty, a letter or "_" first, then letters, digits and "_" (Unicode).
bool PersaIsValidName(const QString& s);
// The whole text is a floating-point number written with "." (sign,
// digits, fraction, exponent).
bool PersaIsNumberText(const QString& s);
// With `ignoreCase` only A-Z and a-z are folded.
bool PersaCharsEqual(QChar c1, QChar c2, bool ignoreCase);
bool PersaTextEquals(const QString& s1, const QString& s2, bool ignoreCase);
// Where the last occurrence of `subStr` starts in `s`; 0 when it does not
// occur or is empty.
int PersaRightPos(const QString& subStr, const QString& s, bool ignoreCase = false);
// Opening + s + closing: the two characters of a two-character `delimiters`,
// else its first character twice; nothing for an empty `delimiters`.
QString PersaEnclose(const QString& s, const QString& delimiters);
// `quote`, s with each `quote` doubled, `quote`.
QString PersaQuoteText(const QString& s, QChar quote);
// The text inside the quotes of a quoted `s` (doubled quotes stand for one,
// what follows the closing quote is dropped, without one everything after
// the opening quote); any `s` that does not start with `quote` unchanged.
QString PersaUnquoteText(const QString& s, QChar quote);
// The n-th part of `s` between `delimiter` characters (n <= 1 the first);
// empty when `s` has fewer parts.
QString PersaNthPart(const QString& s, int n, QChar delimiter);
// parts[0..highIndex] joined by `delimiter`, leading empty parts dropped;
// empty for highIndex < 0. EPersaRangeError when highIndex is beyond `parts`.
QString PersaJoinStrings(const QStringList& parts, int highIndex, QChar delimiter);
// Adds the trimmed parts of `s` between characters of `delimiters` to
// `strings` (not cleared first); a delimiter at the very end adds no empty
// part.
void PersaSplitToStrings(const QString& s, TStrings& strings, const TCharSet& delimiters);
bool PersaCharInSet(QChar c, const TCharSet& charSet);

// The file's last modification time, following symbolic links; false when
// it does not exist.
bool PersaFileAge(const QString& fileName, TDateTime& dateTime);
// A zero-filled block of `size` bytes, released with PersaFreeMem.
void* PersaAllocMem(std::size_t size);
void PersaFreeMem(void* block);
