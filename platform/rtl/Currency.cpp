/*
 * Does the multiplication, division and double conversion of a fixed-point value, widening
 * products and scaled dividends to 128 bits so that only the final result can go out of range.
 */
#include "Currency.h"

#include "Exceptions.h"

#include <cmath>

namespace {

// Divides rounding half to even; d > 0.
int64_t divideHalfEven(__int128 n, __int128 d)
{
    __int128 q = n / d;
    __int128 r = n % d;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // The remainder is compared doubled, in integers: 15000 / 10000 is a tie with odd q 1 and
    // gives 2, while 25000 / 10000 stays at 2. The sign comes from n because q may be 0.
    if (twice > d || (twice == d && (q % 2 != 0)))
        q += (n < 0) ? -1 : 1;
    if (q > INT64_MAX || q < INT64_MIN)
        throw EConvertError(QStringLiteral("Currency value out of range"));
    return int64_t(q);
}

} // namespace

Currency Currency::FromDouble(double v)
{
    const double scaled = v * double(Scale);
    // 2^63 is exactly representable; anything at or past it does not fit.
    if (!std::isfinite(scaled) || scaled >= 9223372036854775808.0 || scaled < -9223372036854775808.0)
        throw EConvertError(QStringLiteral("%1 is not a valid currency value").arg(v));
    return FromRaw(int64_t(std::nearbyint(scaled)));
}

Currency Currency::operator*(Currency o) const
{
    return FromRaw(divideHalfEven(__int128(FValue) * o.FValue, Scale));
}

Currency Currency::operator/(Currency o) const
{
    if (o.FValue == 0)
        throw EConvertError(QStringLiteral("Division by zero"));
    // Scaling first keeps four decimals: 1 / 3 is 10000 * 10000 / 30000 = 3333, or 0.3333.
    __int128 n = __int128(FValue) * Scale;
    __int128 d = o.FValue;
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return FromRaw(divideHalfEven(n, d));
}
