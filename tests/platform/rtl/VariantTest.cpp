/*
 * Checks how Variant reports its type, converts, compares and handles arrays, largely through
 * tables of values. An exception is turned into a string by raised, and castError and
 * overflowError build the string it should equal, so one expected field can describe either a
 * result or a failure. Several conversion tests share checkConversions, while the type, VarAsType
 * and comparison tests have their own loops. Tests that depend on separators or collation install
 * a scoped object first, and it applies until the test ends.
 */
#include "FormatSettings.h"
#include "Object.h"
#include "Variant.h"

#include <gtest/gtest.h>
#include <functional>
#include <limits>
#include <ostream>
#include <vector>

// GoogleTest finds this by argument-dependent lookup when it prints a Variant in a failure
// message, so it has to stay outside the unnamed namespace below, next to where Variant is
// visible.
void PrintTo(const Variant& v, std::ostream* os)
{
    *os << VarTypeAsText(v.VType()).toStdString();
    // An array has no text form (its string conversion raises a cast error), and Null would add
    // just an empty string, so for both the type name is printed alone.
    if (!v.IsArray() && !v.IsNull())
        *os << " " << VarToStr(v).toStdString();
}

namespace {

// Pointers convert implicitly to bool in C++, so an object pointer could otherwise slip in as a
// Boolean. These checks fail the build if that becomes possible, and the third makes sure that
// text literals are still accepted.
static_assert(!std::is_constructible_v<Variant, TObject*>);
static_assert(!std::is_constructible_v<Variant, std::nullptr_t>);
static_assert(std::is_constructible_v<Variant, const char*>);

TFormatSettings commaDecimals()
{
    TFormatSettings s = TFormatSettings::Invariant();
    s.DecimalSeparator = u',';
    // The thousand separator moves to the dot so that the two separators stay distinct. With these
    // settings "1,5" reads as 1.5 and "1.5" is a cast error.
    s.ThousandSeparator = u'.';
    return s;
}

const QString castMessage = QStringLiteral("Could not convert variant of type (%1) into type (%2)");
const QString overflowMessage = QStringLiteral("Overflow while converting variant of type (%1) into type (%2)");

// Runs `op` and returns the class and message of what it raised ("" when
// nothing was raised).
QString raised(const std::function<void()>& op)
{
    try {
        // An exception not derived from Exception passes through the handler below and fails the
        // calling test.
        op();
    } catch (const Exception& e) {
        // ClassName reports the class actually thrown, so a test pins the exact class and not just
        // a base. The ": " keeps the result nonempty even when the message is empty, which lets
        // callers use isEmpty() to mean that nothing was raised.
        return e.ClassName() + ": " + e.Message();
    }
    return QString();
}

QString castError(const char* from, const char* to)
{
    return "EVariantTypeCastError: " + castMessage.arg(from, to);
}

QString overflowError(const char* from, const char* to)
{
    return "EVariantOverflowError: " + overflowMessage.arg(from, to);
}

TEST(Variant, TypeCodesOfTheOriginal)
{
    struct Case { Variant value; TVarType type; const char* name; };
    // The codes are written as numbers, not as the var constants, so a changed constant fails
    // here. An array's code combines an array flag with its element type: 0x200C is 0x2000 plus
    // 0x0C for Variant elements.
    const std::vector<Case> cases = {
        {Variant(), 0, "Empty"},
        {Null(), 1, "Null"},
        {Variant(int16_t(1)), 2, "Smallint"},
        {Variant(1), 3, "Integer"},
        {Variant(1.5f), 4, "Single"},
        {Variant(1.5), 5, "Double"},
        {Variant(Currency(2)), 6, "Currency"},
        {VarFromDateTime(45306.4375), 7, "Date"},
        {Variant::FromText("a", varOleStr), 8, "OleStr"},
        {Variant(true), 11, "Boolean"},
        {Variant(int8_t(1)), 16, "ShortInt"},
        {Variant(uint8_t(1)), 17, "Byte"},
        {Variant(uint16_t(1)), 18, "Word"},
        {Variant(uint32_t(1)), 19, "LongWord"},
        {Variant(int64_t(1)), 20, "Int64"},
        {Variant(uint64_t(1)), 21, "UInt64"},
        {Variant::FromText("a", varString), 256, "String"},
        {Variant("a"), 258, "UnicodeString"},
        {Variant(QStringLiteral("a")), 258, "UnicodeString"},
        {VarArrayOf({1, 2}), 0x200C, "Array Variant"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VarType(c.value), c.type);
        EXPECT_EQ(VarTypeAsText(c.value.VType()), c.name);
    }
    // Empty and Null are separate states: Empty has no value assigned, and neither test accepts
    // the other. The remaining predicates look at the stored type, not at what the value could
    // convert to: a date counts as a float, a Boolean is not ordinal, and the text "1" is not
    // numeric.
    EXPECT_TRUE(VarIsEmpty(Variant()));
    EXPECT_TRUE(VarIsClear(Unassigned()));
    EXPECT_FALSE(VarIsEmpty(Null()));
    EXPECT_TRUE(VarIsNull(Null()));
    EXPECT_FALSE(VarIsNull(Variant(0)));
    EXPECT_TRUE(VarIsStr(Variant::FromText("a", varString)));
    EXPECT_TRUE(VarIsOrdinal(Variant(uint64_t(1))));
    EXPECT_FALSE(VarIsOrdinal(Variant(true)));
    EXPECT_TRUE(VarIsFloat(VarFromDateTime(1)));
    EXPECT_TRUE(VarIsNumeric(Variant(Currency(1))));
    EXPECT_FALSE(VarIsNumeric(Variant("1")));
}

// One conversion of a table: the source, the expected value as text (or the
// error raised).
struct ConversionCase
{
    const char* what;
    Variant value;
    QString expected;
};

// The callback turns the converted value into text, so one loop can serve conversions with
// different result types.
void checkConversions(const std::vector<ConversionCase>& cases, const std::function<QString(const Variant&)>& convert)
{
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(c.what);
        QString result;
        // If convert throws, the assignment never happens and result stays empty; the next line
        // then compares the error text instead.
        const QString error = raised([&] { result = convert(c.value); });
        EXPECT_EQ(error.isEmpty() ? result : error, c.expected);
    }
}

TEST(VariantConversion, ToInteger)
{
    // Currency counts in ten-thousandths, so raw 25000 is 2.5 and gives 2, while 35000 is 3.5 and
    // gives 4. True becomes -1, not 1. The error class depends on the cause: a number out of
    // range, or NaN, raises an overflow error, whereas Null, arrays and unreadable text raise a
    // cast error.
    checkConversions(
        {
            {"empty", Variant(), "0"},
            {"null", Null(), castError("Null", "Integer")},
            {"2.5 to even", Variant(2.5), "2"},
            {"3.5 to even", Variant(3.5), "4"},
            {"-2.5 to even", Variant(-2.5), "-2"},
            {"currency 2.5", Variant(Currency::FromRaw(25000)), "2"},
            {"currency 3.5", Variant(Currency::FromRaw(35000)), "4"},
            {"date", VarFromDateTime(45306.4375), "45306"},
            {"true", Variant(true), "-1"},
            {"false", Variant(false), "0"},
            {"text", Variant(" 42"), "42"},
            {"hex text", Variant("$FF"), "255"},
            {"float text", Variant("2.5"), "2"},
            {"bad text", Variant("12a"), castError("UnicodeString", "Integer")},
            {"comma text", Variant("1,5"), castError("UnicodeString", "Integer")},
            {"too big double", Variant(3e9), overflowError("Double", "Integer")},
            {"too big int64", Variant(int64_t(5000000000)), overflowError("Int64", "Integer")},
            {"nan", Variant(std::numeric_limits<double>::quiet_NaN()), overflowError("Double", "Integer")},
            {"array", VarArrayOf({1}), castError("Array Variant", "Integer")},
        },
        [](const Variant& v) { return QString::number(v.ToInteger()); });
    EXPECT_EQ(Variant(uint64_t(UINT64_MAX)).ToUInt64(), UINT64_MAX);
    EXPECT_EQ(raised([] { (void)Variant(uint64_t(UINT64_MAX)).ToInt64(); }), overflowError("UInt64", "Int64"));
    // A negative value must raise and not wrap: -1 reinterpreted as unsigned would be UINT64_MAX,
    // the very value accepted above.
    EXPECT_EQ(raised([] { (void)Variant(-1).ToUInt64(); }), overflowError("Integer", "UInt64"));
}

TEST(VariantConversion, ToDoubleFollowsTheSettings)
{
    const std::vector<ConversionCase> cases = {
        {"empty", Variant(), "0"},
        {"null", Null(), castError("Null", "Double")},
        {"integer", Variant(-7), "-7"},
        {"currency", Variant(Currency::FromRaw(12346)), "1.2346"},
        {"date", VarFromDateTime(45306.4375), "45306.4375"},
        {"true", Variant(true), "-1"},
        {"dot text", Variant("1.5"), "1.5"},
        {"comma text", Variant("1,5"), castError("UnicodeString", "Double")},
        {"word", Variant("abc"), castError("UnicodeString", "Double")},
    };
    // Fifteen digits are needed to show 45306.4375 in full; the default of six would give 45306.4.
    checkConversions(cases, [](const Variant& v) { return QString::number(v.ToDouble(), 'g', 15); });

    // The table has to run before this line, since its rows expect a decimal dot. From here to the
    // end of the test the two text forms swap roles.
    ScopedFormatSettings comma(commaDecimals());
    EXPECT_EQ(Variant("1,5").ToDouble(), 1.5);
    EXPECT_EQ(raised([] { (void)Variant("1.5").ToDouble(); }), castError("UnicodeString", "Double"));
}

TEST(VariantConversion, ToCurrencyRoundsHalvesToEven)
{
    // Expected values are raw ten-thousandths, so 7 gives 70000. The text "1.23455" is exactly
    // 12345.5 units and goes to the even 12346, while "1.23445" is 12344.5 and goes to 12344. As
    // doubles neither would be an exact half. INT64_MAX fits the raw type but not once it is
    // scaled by 10000.
    checkConversions(
        {
            {"empty", Variant(), "0"},
            {"null", Null(), castError("Null", "Currency")},
            {"double", Variant(1.23456), "12346"},
            {"integer", Variant(7), "70000"},
            {"true", Variant(true), "-10000"},
            {"exact text", Variant("1.23455"), "12346"},
            {"exact text down", Variant("1.23445"), "12344"},
            {"bad text", Variant("1.2.3"), castError("UnicodeString", "Currency")},
            {"huge double", Variant(1e300), overflowError("Double", "Currency")},
            {"huge int64", Variant(INT64_MAX), overflowError("Int64", "Currency")},
        },
        [](const Variant& v) { return QString::number(v.ToCurrency().Raw()); });
}

TEST(VariantConversion, ToBooleanTakesNumbersAndTheBooleanWords)
{
    // Nonzero means true without rounding first: 0.5 gives 1 here although it would round to 0 as
    // an integer. Text may be a number or true/false in either case; other words, such as "yes",
    // raise a cast error.
    checkConversions(
        {
            {"empty", Variant(), "0"},
            {"null", Null(), castError("Null", "Boolean")},
            {"zero", Variant(0), "0"},
            {"two", Variant(2), "1"},
            {"double", Variant(0.5), "1"},
            {"currency zero", Variant(Currency()), "0"},
            {"true word", Variant("true"), "1"},
            {"FALSE word", Variant("FALSE"), "0"},
            {"number text", Variant("-1"), "1"},
            {"zero text", Variant("0"), "0"},
            {"yes", Variant("yes"), castError("UnicodeString", "Boolean")},
            {"Vero", Variant("Vero"), castError("UnicodeString", "Boolean")},
        },
        [](const Variant& v) { return QString::number(int(v.ToBoolean())); });
}

TEST(VariantConversion, ToStringAndVarToStr)
{
    // Doubles are written with 15 significant digits, which hides the tail of 0.1 + 0.2 (17 digits
    // would show 0.30000000000000004). A Single needs fewer, because 0.1f widened to double is
    // about 0.10000000149. A date whose fraction is zero is written without a time.
    checkConversions(
        {
            {"empty", Variant(), ""},
            {"null strict", Null(), castError("Null", "UnicodeString")},
            {"integer", Variant(-5), "-5"},
            {"uint64", Variant(uint64_t(UINT64_MAX)), "18446744073709551615"},
            {"double", Variant(1.5), "1.5"},
            {"double big", Variant(1e20), "1E20"},
            {"double 15 digits", Variant(0.1 + 0.2), "0.3"},
            {"single", Variant(0.1f), "0.1"},
            {"currency", Variant(Currency::FromRaw(15000)), "1.5"},
            {"date and time", VarFromDateTime(45306.4375), "15/01/2024 10:30:00"},
            {"date only", VarFromDateTime(45306), "15/01/2024"},
            {"true", Variant(true), "True"},
            {"false", Variant(false), "False"},
            {"text", Variant("città"), "città"},
            {"array", VarArrayOf({1}), castError("Array Variant", "UnicodeString")},
        },
        [](const Variant& v) { return v.ToString(); });

    // VarToStr accepts Null and gives an empty string, whereas ToString raises for it in the table
    // above.
    EXPECT_EQ(VarToStr(Null()), "");
    EXPECT_EQ(VarToStr(Variant(3)), "3");
    EXPECT_EQ(VarToStrDef(Null(), "-"), "-");
    // The default replaces Null and Empty, but not a real value that merely looks blank: "" stays
    // "" and 0 stays "0".
    EXPECT_EQ(VarToStrDef(Variant(), "-"), "-");
    EXPECT_EQ(VarToStrDef(Variant(""), "-"), "");
    EXPECT_EQ(VarToStrDef(Variant(0), "-"), "0");

    ScopedFormatSettings comma(commaDecimals());
    EXPECT_EQ(VarToStr(Variant(1.5)), "1,5");
    EXPECT_EQ(VarToStr(Variant(Currency::FromRaw(15000))), "1,5");
}

TEST(VariantConversion, ToDateTime)
{
    // Dates are day counts with the time as a fraction: 10:30 is 10.5 / 24 = 0.4375. That fraction
    // is exact in binary, so comparing with EXPECT_EQ works without a tolerance.
    EXPECT_EQ(Variant("15/01/2024 10:30").ToDateTime(), 45306.4375);
    EXPECT_EQ(VarToDateTime(Variant(45306.4375)), 45306.4375);
    EXPECT_EQ(VarToDateTime(Variant()), 0);
    EXPECT_EQ(raised([] { (void)VarToDateTime(Null()); }), castError("Null", "Date"));
    EXPECT_EQ(raised([] { (void)VarToDateTime(Variant("2024-13-45")); }), castError("UnicodeString", "Date"));
}

TEST(VariantConversion, VarAsType)
{
    struct Case { const char* what; Variant value; TVarType type; QString expected; };
    // The range rows sit on the limits: 255 fits a Byte and 256 does not, and -1 to Word raises
    // instead of wrapping to 65535. Converting to varNull discards the value, so 3 ends up with
    // empty text.
    const std::vector<Case> cases = {
        {"int to text", Variant(5), varUString, "5"},
        {"int to ansi text", Variant(5), varString, "5"},
        {"text to int", Variant("5"), varInteger, "5"},
        {"double to currency", Variant(1.5), varCurrency, "1.5"},
        {"double to date", Variant(45306.4375), varDate, "15/01/2024 10:30:00"},
        {"date to double", VarFromDateTime(45306.4375), varDouble, "45306.4375"},
        {"text to Boolean", Variant("True"), varBoolean, "True"},
        {"int to Boolean", Variant(0), varBoolean, "False"},
        {"byte range", Variant(255), varByte, "255"},
        {"byte overflow", Variant(256), varByte, overflowError("Integer", "Byte")},
        {"word negative", Variant(-1), varWord, overflowError("Integer", "Word")},
        {"shortint", Variant(-128), varShortInt, "-128"},
        {"smallint overflow", Variant(40000), varSmallint, overflowError("Integer", "Smallint")},
        {"longword", Variant(int64_t(4294967295)), varLongWord, "4294967295"},
        {"null to int", Null(), varInteger, castError("Null", "Integer")},
        {"null to text", Null(), varUString, castError("Null", "UnicodeString")},
        {"empty to int", Variant(), varInteger, "0"},
        {"to null", Variant(3), varNull, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Variant result;
        const QString error = raised([&] { result = VarAsType(c.value, c.type); });
        // After an error result is still an empty Variant, so the type and text checks below would
        // say nothing about the conversion and are skipped.
        if (!error.isEmpty()) {
            EXPECT_EQ(error, c.expected);
            continue;
        }
        // The text alone can't tell the targets apart, since "5" reads the same as varString,
        // varUString or varInteger, so the type is checked as well.
        EXPECT_EQ(result.VType(), c.type);
        EXPECT_EQ(VarToStr(result), c.expected);
    }
}

TEST(VariantCompare, RelationshipsAndOperators)
{
    using R = TVariantRelationship;
    // The relation does not settle the ordering operators, so less and greater have their own
    // fields: Null and 3 are vrNotEqual, yet Null < 3 holds.
    struct Case { const char* what; Variant a; Variant b; R relation; bool less; bool greater; };
    // Mixed operands are compared by value. UINT64_MAX beside -1 must not be cast to a common
    // 64-bit type, where the two would be equal. "10" beside 9 is compared as a number; as text,
    // "1" would sort before "9". Empty acts as 0 beside a number and as "" beside text. True is
    // greater than false even though it converts to -1.
    const std::vector<Case> cases = {
        {"ints", Variant(1), Variant(2), R::vrLessThan, true, false},
        {"int and double", Variant(2), Variant(1.5), R::vrGreaterThan, false, true},
        {"int and int64", Variant(3), Variant(int64_t(3)), R::vrEqual, false, false},
        {"uint64 max and -1", Variant(uint64_t(UINT64_MAX)), Variant(-1), R::vrGreaterThan, false, true},
        {"currency and double", Variant(Currency::FromRaw(15000)), Variant(1.5), R::vrEqual, false, false},
        {"currencies", Variant(Currency::FromRaw(1)), Variant(Currency::FromRaw(2)), R::vrLessThan, true, false},
        {"date and double", VarFromDateTime(45306), Variant(45306.0), R::vrEqual, false, false},
        {"texts", Variant("abc"), Variant("abd"), R::vrLessThan, true, false},
        {"text kinds", Variant::FromText("abc", varString), Variant("abc"), R::vrEqual, false, false},
        {"number text beside number", Variant("10"), Variant(9), R::vrGreaterThan, false, true},
        {"Booleans", Variant(true), Variant(false), R::vrGreaterThan, false, true},
        {"Boolean text", Variant("true"), Variant(true), R::vrEqual, false, false},
        {"nulls", Null(), Null(), R::vrEqual, false, false},
        {"null and 3", Null(), Variant(3), R::vrNotEqual, true, false},
        {"3 and null", Variant(3), Null(), R::vrNotEqual, false, true},
        {"null and empty", Null(), Variant(), R::vrNotEqual, false, false},
        {"empty and 0", Variant(), Variant(0), R::vrEqual, false, false},
        {"empty and -1", Variant(), Variant(-1), R::vrGreaterThan, false, true},
        {"empty and empty text", Variant(), Variant(""), R::vrEqual, false, false},
        {"empty and text", Variant(), Variant("a"), R::vrLessThan, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.relation);
        EXPECT_EQ(c.a == c.b, c.relation == R::vrEqual);
        EXPECT_EQ(c.a != c.b, c.relation != R::vrEqual);
        EXPECT_EQ(c.a < c.b, c.less);
        EXPECT_EQ(c.a > c.b, c.greater);
        // <= is defined as not greater, and >= as not less. For Null and Empty both therefore hold
        // although == is false, so a <= b together with a >= b does not prove equality.
        EXPECT_EQ(c.a <= c.b, !c.greater);
        EXPECT_EQ(c.a >= c.b, !c.less);
    }
    // Text beside a number is converted to Double even when the number is an Integer, which is why
    // the message names Double.
    EXPECT_EQ(raised([] { (void)(Variant("x") == Variant(1)); }), castError("UnicodeString", "Double"));
    // Arrays can't be compared at all, not even with equal contents.
    EXPECT_EQ(raised([] { (void)(VarArrayOf({1}) == VarArrayOf({1})); }),
              "EVariantInvalidOpError: Invalid variant operation");
    EXPECT_TRUE(VarSameValue(Variant(2), Variant(2.0)));
}

TEST(VariantCompare, TextsAreLocaleAwareAndCaseSensitive)
{
    ScopedLocale italian(QStringLiteral("it_IT"));
    // By code unit "è" (232) would come after "z" (122), so this holds thanks to the locale's
    // collation.
    EXPECT_TRUE(Variant("èrba") < Variant("zeta"));
    EXPECT_FALSE(Variant("abc") == Variant("ABC"));
}

TEST(VariantArray, BoundsElementsAndValueCopies)
{
    Variant a = VarArrayOf({1, "two", Null()});
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(VarArrayDimCount(a), 1);
    // The second argument is the dimension, counted from 1, not an element index. VarArrayOf
    // numbers its elements from 0, so three of them end at 2.
    EXPECT_EQ(VarArrayLowBound(a, 1), 0);
    EXPECT_EQ(VarArrayHighBound(a, 1), 2);
    EXPECT_EQ(a[1].ToString(), "two");
    EXPECT_TRUE(VarIsNull(a[2]));

    Variant b = a;
    // Assigning an array Variant gives an independent value: this write reaches b[0], while a[0]
    // keeps its 1.
    b.SetElement(0, 10);
    EXPECT_EQ(a[0].ToInteger(), 1);
    EXPECT_EQ(b[0].ToInteger(), 10);

    // Both bounds are inclusive and chosen by the caller, so 1 to 3 makes three elements. They
    // have the element type from the start, before any write.
    Variant typed = VarArrayCreate(1, 3, varInteger);
    EXPECT_EQ(VarType(typed), varArray | varInteger);
    EXPECT_EQ(VarArrayLowBound(typed, 1), 1);
    EXPECT_EQ(VarArrayHighBound(typed, 1), 3);
    EXPECT_EQ(VarType(typed[1]), varInteger);
    // A typed array converts what is stored to its element type, so the text "7" becomes the
    // integer 7. An array from VarArrayOf has Variant elements, and there "two" stays text.
    typed.SetElement(3, "7");
    EXPECT_EQ(VarType(typed[3]), varInteger);
    EXPECT_EQ(typed[3].ToInteger(), 7);
    // An empty array has a high bound of -1, one below the usual low bound of 0, so a loop from
    // low to high runs zero times.
    EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);

    const QString badIndex = "EVariantBadIndexError: Variant or safe array index out of bounds";
    const QString notArray = "EVariantNotAnArrayError: Variant is not an array";
    EXPECT_EQ(raised([&] { (void)a[3]; }), badIndex);
    EXPECT_EQ(raised([&] { (void)a[-1]; }), badIndex);
    // Index 0 is out of range here because this array starts at 1; the check uses the array's own
    // bounds, not a fixed zero.
    EXPECT_EQ(raised([&] { (void)typed[0]; }), badIndex);
    EXPECT_EQ(raised([&] { typed.SetElement(1, "x"); }), castError("UnicodeString", "Integer"));
    // Asking for a dimension the array doesn't have raises the same error as a bad element index.
    EXPECT_EQ(raised([&] { (void)VarArrayHighBound(a, 2); }), badIndex);
    // Indexing a plain value, or asking Null for bounds, raises a different class, so callers can
    // tell a wrong index from a value that is no array.
    EXPECT_EQ(raised([] { (void)Variant(5)[0]; }), notArray);
    EXPECT_EQ(raised([] { (void)VarArrayLowBound(Null(), 1); }), notArray);
}

} // namespace
