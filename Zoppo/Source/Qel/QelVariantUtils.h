#pragma once

#include "QelValue.h"

// Conversions that take Null and Empty for the neutral value instead of failing.
QString NullSafeVarToStr(const TQelValue& AValue);
TDateTime NullSafeVarToDateTime(const TQelValue& AValue);
int NullSafeVarToInteger(const TQelValue& AValue);
bool NullSafeVarToBoolean(const TQelValue& AValue);
double NullSafeVarToFloat(const TQelValue& AValue);
Currency NullSafeVarToCurrency(const TQelValue& AValue);
// True when either side is Null; otherwise ALeft <= ARight.
bool NullSafeVarLessOrEqual(const TQelValue& ALeft, const TQelValue& ARight);
