#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "FormatSettings.h"
#include "Variant.h"

#include <QByteArray>
#include <QString>

class TObject;

// What a node's Variant holds, in the groups the data types tell apart.
enum class TQelValueKind { Empty, Null, String, Integer, Boolean, Float, Currency, DateTime, Bytes, Other };
inline constexpr const char* TQelValueKindNames[] = {"Empty", "Null", "String", "Integer", "Boolean",
                                                     "Float", "Currency", "DateTime", "Bytes", "Other"};

TQelValueKind QelValueKind(const Variant& AValue);
bool QelIsNullOrEmpty(const Variant& AValue);

// Objects travel in values as handles of the run-time library's object-handle
// registry, never as addresses: a number that is no live handle gives no
// object (EInvalidObjectHandle).
Variant QelObjectToVariant(TObject* AObject);
TObject* QelVariantToObject(const Variant& AValue);

// Byte arrays are Variant arrays of bytes.
Variant QelBytesToVariant(const QByteArray& ABytes);
QByteArray QelVariantToBytes(const Variant& AValue);

// The value as text with explicit settings (numbers and date-times), as the
// Variant's own conversion does with the process settings.
QString QelValueText(const Variant& AValue, const TFormatSettings& AFormatSettings);

// The strict test of change notification: no array is ever the same.
bool QelSameValue(const Variant& A, const Variant& B);
// Variant equality that never raises: Null equals only Null; values that
// cannot be compared are not equal.
bool QelEquals(const Variant& A, const Variant& B);

// The words True and False in any letter case, or a number (non-zero is true).
bool TryStrToBool(const QString& AText, bool& AValue);
// EConvertError "'%s' is not a valid boolean value" for anything else.
bool StrToBool(const QString& AText);
