#pragma once

#include <QtGlobal>
#include <compare>
#include <cstdint>

// Fixed-point money value: a 64-bit count of ten-thousandths, exact for
// every value with at most four decimals (NUMERIC(18,4)).
class Currency
{
public:
    static constexpr int64_t Scale = 10000;

    constexpr Currency() = default;
    constexpr Currency(int v) : FValue(int64_t(v) * Scale) {}
    // Rounds half to even at the fourth decimal, as the original's
    // conversion does; raises EConvertError when the value does not fit.
    static Currency FromDouble(double v);
    static constexpr Currency FromInt64(int64_t v) { return FromRaw(v * Scale); }
    static constexpr Currency FromRaw(int64_t ticks)
    {
        Currency c;
        c.FValue = ticks;
        return c;
    }

    constexpr int64_t Raw() const { return FValue; }
    double ToDouble() const { return double(FValue) / double(Scale); }
    // Integer part, toward zero.
    constexpr int64_t Trunc() const { return FValue / Scale; }

    constexpr Currency operator-() const { return FromRaw(-FValue); }
    constexpr Currency operator+(Currency o) const { return FromRaw(FValue + o.FValue); }
    constexpr Currency operator-(Currency o) const { return FromRaw(FValue - o.FValue); }
    // Products and quotients are rounded half to even at the fourth decimal.
    Currency operator*(Currency o) const;
    Currency operator/(Currency o) const;
    Currency& operator+=(Currency o) { FValue += o.FValue; return *this; }
    Currency& operator-=(Currency o) { FValue -= o.FValue; return *this; }
    Currency& operator*=(Currency o) { return *this = *this * o; }
    Currency& operator/=(Currency o) { return *this = *this / o; }

    constexpr auto operator<=>(const Currency&) const = default;

private:
    int64_t FValue = 0;
};

// Largest and smallest values, 922337203685477.5807 and its negative - 0.0001.
inline constexpr Currency MaxCurrency = Currency::FromRaw(INT64_MAX);
inline constexpr Currency MinCurrency = Currency::FromRaw(INT64_MIN);
