/*
 * Pins down a fixed-point amount that counts ten-thousandths in a 64-bit integer, so 1.5 is held
 * as 15000. Values come in from doubles, whole numbers or raw counts, and most checks compare raw
 * counts exactly, so that an error of one unit cannot hide behind a tolerance. Values that do not
 * fit, and a zero divisor, must raise EConvertError.
 */
#include "Currency.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(Currency, FromDoubleRoundsHalfToEvenAtFourthDecimal)
{
    const std::vector<std::pair<double, int64_t>> cases = {
        {0.0, 0},
        {1.5, 15000},
        {0.00005, 0},      // scaled exactly to 0.5: to even (0)
        {0.00025, 2},      // 2.5: to even (2)
        {-0.00025, -2},
        {0.00015, 1},      // the double is 1.4999999999999998e-4: below the half
        // The nearest double is 1234567890123.45678710...: exact decimals
        // must come from text, never through a double.
        {1234567890123.4567, 12345678901234568},
        {-2.5, -25000},
        {0.12344, 1234},
        {0.12346, 1235},
    };
    for (const auto& [value, raw] : cases)
        EXPECT_EQ(Currency::FromDouble(value).Raw(), raw) << value;
}

TEST(Currency, ArithmeticIsExactAndRoundsProductsHalfToEven)
{
    const Currency a = Currency::FromRaw(12345);  // 1.2345
    const Currency b = Currency::FromRaw(20000);  // 2
    EXPECT_EQ((a + b).Raw(), 32345);
    EXPECT_EQ((a - b).Raw(), -7655);
    EXPECT_EQ((a * b).Raw(), 24690);
    // 0.0005 * 0.5 = 0.00025 -> half to even -> 0.0002
    EXPECT_EQ((Currency::FromRaw(5) * Currency::FromRaw(5000)).Raw(), 2);
    // 0.0015 * 0.5 = 0.00075 -> 0.0008
    EXPECT_EQ((Currency::FromRaw(15) * Currency::FromRaw(5000)).Raw(), 8);
    // 1 / 3 = 0.3333
    EXPECT_EQ((Currency(1) / Currency(3)).Raw(), 3333);
    // The quotient is -0.66666..., whose nearest fourth decimal is -0.6667; cutting toward zero
    // would give -6666.
    EXPECT_EQ((Currency(-2) / Currency(3)).Raw(), -6667);
    EXPECT_EQ((Currency(1) / Currency(-8)).Raw(), -1250);
    EXPECT_LT(Currency(-1), Currency::FromRaw(1));
    EXPECT_EQ(Currency(7).Trunc(), 7);
    // -7.9999 loses its fraction toward zero and gives -7, where a floor would give -8.
    EXPECT_EQ(Currency::FromRaw(-79999).Trunc(), -7);
    EXPECT_DOUBLE_EQ(Currency::FromRaw(12345).ToDouble(), 1.2345);
}

TEST(Currency, OutOfRangeRaisesConvertError)
{
    // 1e15 needs a raw count of 1e19, above the int64 limit of about 9.22e18.
    EXPECT_THROW(Currency::FromDouble(1e15), EConvertError);
    EXPECT_THROW(Currency::FromDouble(std::nan("")), EConvertError);
    EXPECT_NO_THROW(Currency::FromDouble(922337203685477.0));
    EXPECT_THROW(MaxCurrency * Currency(2), EConvertError);
    EXPECT_THROW(Currency(1) / Currency(0), EConvertError);
}

} // namespace
