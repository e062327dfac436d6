/*
 * The conversions ask QelIsNullOrEmpty first; only other values reach the Variant's own
 * conversion, whose errors are not caught here.
 */
#include "QelVariantUtils.h"

QString NullSafeVarToStr(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? QString() : VarToStr(AValue);
}

TDateTime NullSafeVarToDateTime(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDateTime();
}

int NullSafeVarToInteger(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToInteger();
}

bool NullSafeVarToBoolean(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? false : AValue.ToBoolean();
}

double NullSafeVarToFloat(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDouble();
}

Currency NullSafeVarToCurrency(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? Currency() : AValue.ToCurrency();
}

bool NullSafeVarLessOrEqual(const Variant& ALeft, const Variant& ARight)
{
    // Comes before the Empty test, so Null against Empty is true in either order.
    if (ALeft.IsNull() || ARight.IsNull())
        return true;
    // Two texts compare as text, so "10" <= "9" is true; the number 10 against "9" is compared as
    // numbers and gives false.
    if (VarIsStr(ALeft) && VarIsStr(ARight))
        return VarToStr(ALeft) <= VarToStr(ARight);
    if (ALeft.IsEmpty() || ARight.IsEmpty()) {
        // Empty sorts before every other value
        return ALeft.IsEmpty();
    }
    return ALeft.ToDouble() <= ARight.ToDouble();
}
