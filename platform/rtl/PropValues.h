#pragma once

#include "Reflection.h"
#include "Variant.h"

#include <QString>

// Published properties read and written as Variants, as the original's
// GetPropValue and SetPropValue did.
//
// Reading: integer and character kinds give their ordinal, Int64 an Int64,
// floats (dates and currency included) a Double, texts a text; a Boolean
// property gives a Boolean; other enumerations and sets give their names
// (a set as "a,b", without brackets) when `preferStrings`, else their
// ordinal. A class-typed property gives the object's handle (ObjectHandles.h)
// as an Int64, 0 for no object: objects never travel as addresses. An event
// property reads as its type's name and cannot be written.
//
// Writing converts the Variant with its own rules (a text into an integer
// property raises EVariantTypeCastError); an enumeration takes a value name
// from a text (EPropertyConvertError for an unknown one), else an ordinal;
// a set takes its member text unless the value is an Integer; a class-typed
// property takes an object handle, checked to name a live object
// (EInvalidObjectHandle) of the property's class (EPropertyConvertError).
// A property without setter raises EPropertyError "Property %s is read-only".
Variant GetPropValue(const TObject& instance, const TPropInfo& prop, bool preferStrings = true);
// EPropertyError "Property %s does not exist" for an unknown name.
Variant GetPropValue(const TObject& instance, const QString& propName, bool preferStrings = true);
void SetPropValue(TObject& instance, const TPropInfo& prop, const Variant& value);
void SetPropValue(TObject& instance, const QString& propName, const Variant& value);
