#include "QelVariantUtils.h"

QString NullSafeVarToStr(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? QString() : AValue.ToString();
}

TDateTime NullSafeVarToDateTime(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? 0 : AValue.ToDateTime();
}

int NullSafeVarToInteger(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? 0 : AValue.ToInteger();
}

bool NullSafeVarToBoolean(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? false : AValue.ToBoolean();
}

double NullSafeVarToFloat(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? 0 : AValue.ToDouble();
}

Currency NullSafeVarToCurrency(const TQelValue& AValue)
{
    return AValue.IsNullOrEmpty() ? Currency() : AValue.ToCurrency();
}

bool NullSafeVarLessOrEqual(const TQelValue& ALeft, const TQelValue& ARight)
{
    if (ALeft.IsNull() || ARight.IsNull())
        return true;
    if (ALeft.IsString() && ARight.IsString())
        return ALeft.ToString() <= ARight.ToString();
    if (ALeft.IsEmpty() || ARight.IsEmpty()) {
        // Empty sorts before every other value
        return ALeft.IsEmpty();
    }
    return ALeft.ToDouble() <= ARight.ToDouble();
}
