#pragma once

#include "QelValue.h"

// Conversions that take Null and Empty for the neutral value instead of failing.
QString NullSafeVarToStr(const Variant& AValue);
TDateTime NullSafeVarToDateTime(const Variant& AValue);
int NullSafeVarToInteger(const Variant& AValue);
bool NullSafeVarToBoolean(const Variant& AValue);
double NullSafeVarToFloat(const Variant& AValue);
Currency NullSafeVarToCurrency(const Variant& AValue);
// True when either side is Null; otherwise ALeft <= ARight.
bool NullSafeVarLessOrEqual(const Variant& ALeft, const Variant& ARight);
