/*
 * Implements a dynamically typed value: its conversions, comparisons, arrays and the free routines
 * around them. The type code decides which union member, text or array pointer is valid, so the
 * code switches on it before reading. Integer conversions meet in one range-checked routine, and
 * VarAsType builds on the same conversions to produce a value of a requested type. Comparison
 * first settles arrays and Null, then brings both sides to a common form. Arrays are shared
 * between copies and cloned only when an element is set. Failures leave as exceptions naming the
 * source and target types.
 */
#include "Variant.h"

#include "DateUtils.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>
#include <limits>

namespace {

// Boolean is left out, so compareNumbers adds it itself where it should count as an integer. Array
// codes carry an extra flag bit and match no case.
bool isIntegerType(TVarType t)
{
    switch (t) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64:
        return true;
    default:
        return false;
    }
}

bool isTextType(TVarType t)
{
    return t == varOleStr || t == varString || t == varUString;
}

// This groups types by meaning, not by storage: Currency counts as a float type although its ticks
// are in FInt, so don't use this test to decide on reading FDouble.
bool isFloatType(TVarType t)
{
    return t == varSingle || t == varDouble || t == varCurrency || t == varDate;
}

// Boolean texts of the original: the words True and False in any case, or a
// number (not 0 is True).
bool tryTextToBool(const QString& s, bool& value)
{
    const QString t = Trim(s);
    if (SameText(t, QStringLiteral("True"))) {
        value = true;
        return true;
    }
    if (SameText(t, QStringLiteral("False"))) {
        value = false;
        return true;
    }
    double d;
    if (TryStrToFloat(s, d)) {
        value = d != 0;
        return true;
    }
    return false;
}

// Halves to even; false when the result does not fit 64 bits.
bool roundToInt64(double v, int64_t& result)
{
    // The upper limit is 2^63, because INT64_MAX has no exact double; the lower one, -2^63, is
    // exact and so still allowed. NaN and the infinities are refused before Round sees them.
    if (!std::isfinite(v) || v >= 9223372036854775808.0 || v < -9223372036854775808.0)
        return false;
    result = Round(v);
    return true;
}

// Rounds ticks to whole units, halves to even, in integers only so that no digit is lost. With a
// Scale of 10000, 25000 ticks give q = 2 and r = 5000; q is even and stays 2, while 35000 gives 4.
// The remainder has the sign of the ticks, hence the second branch: -35000 gives -4.
int64_t roundCurrencyTicks(int64_t ticks)
{
    int64_t q = ticks / Currency::Scale;
    const int64_t r = ticks % Currency::Scale;
    const int64_t half = Currency::Scale / 2;
    if (r > half || (r == half && (q & 1)))
        ++q;
    else if (r < -half || (r == -half && (q & 1)))
        --q;
    return q;
}

} // namespace

Variant Variant::Null()
{
    Variant v;
    v.FType = varNull;
    return v;
}

Variant Variant::FromDateTime(TDateTime value)
{
    Variant v;
    v.FType = varDate;
    v.FDouble = value;
    return v;
}

Variant Variant::FromText(const QString& value, TVarType textType)
{
    if (!isTextType(textType))
        throw EVariantBadVarTypeError(QStringLiteral("Invalid variant type"));
    // The constructor tags the text varUString; the requested text type then replaces that tag.
    Variant v(value);
    v.FType = textType;
    return v;
}

// Being declared noreturn, this and overflowError may end a switch branch without a return value.
// The source type in the message is that of the object it is called on.
void Variant::castError(TVarType target) const
{
    throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(FType), VarTypeAsText(target)));
}

void Variant::overflowError(TVarType target) const
{
    throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                    .arg(VarTypeAsText(FType), VarTypeAsText(target)));
}

// Reads the value as a signed 64-bit integer first and checks it against the caller's range last.
// `target` serves only for the error message, so a narrow conversion reports its own type. Null
// and arrays reach the default branch and raise a cast error.
int64_t Variant::toInt64Checked(TVarType target, int64_t min, int64_t max) const
{
    int64_t r = 0;
    switch (FType) {
    case varEmpty:
        return 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        r = FInt;
        break;
    case varUInt64:
        // Must be tested while still unsigned; after the cast a large value would appear negative.
        if (FUInt > uint64_t(INT64_MAX))
            overflowError(target);
        r = int64_t(FUInt);
        break;
    case varSingle: case varDouble: case varDate:
        if (!roundToInt64(FDouble, r))
            overflowError(target);
        break;
    case varCurrency:
        r = roundCurrencyTicks(FInt);
        break;
    case varBoolean:
        r = FBool ? -1 : 0;
        break;
    case varOleStr: case varString: case varUString: {
        double d;
        // Integer parsing comes first, as a detour through double would lose digits of large
        // numbers. Text such as "2.5" falls through to the float parse and rounds to 2.
        if (TryStrToInt64(FString, r))
            break;
        if (!TryStrToFloat(FString, d))
            castError(target);
        if (!roundToInt64(d, r))
            overflowError(target);
        break;
    }
    default:
        castError(target);
    }
    // Example: a Boolean True is -1 here, so converting it to varByte, with the range 0 to 255,
    // overflows.
    if (r < min || r > max)
        overflowError(target);
    return r;
}

int Variant::ToInteger() const
{
    return int(toInt64Checked(varInteger, INT32_MIN, INT32_MAX));
}

int64_t Variant::ToInt64() const
{
    return toInt64Checked(varInt64, INT64_MIN, INT64_MAX);
}

uint64_t Variant::ToUInt64() const
{
    if (FType == varUInt64)
        return FUInt;
    // Texts are tried as unsigned first, since toInt64Checked ends at INT64_MAX:
    // "18446744073709551615" is accepted here. What does not parse this way, such as "2.5", goes
    // on to the general path.
    if (isTextType(FType)) {
        bool ok = false;
        const uint64_t u = Trim(FString).toULongLong(&ok);
        if (ok)
            return u;
    }
    const int64_t v = toInt64Checked(varUInt64, INT64_MIN, INT64_MAX);
    // A negative number must raise an error here, as the cast below would wrap -1 to the largest
    // unsigned value.
    if (v < 0)
        overflowError(varUInt64);
    return uint64_t(v);
}

// Integers beyond 2^53 may lose low digits here, which is why compareNumbers doesn't use this for
// a pair of integers.
double Variant::ToDouble() const
{
    switch (FType) {
    case varEmpty:
        return 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return double(FInt);
    case varUInt64:
        return double(FUInt);
    case varSingle: case varDouble: case varDate:
        return FDouble;
    case varCurrency:
        return Currency::FromRaw(FInt).ToDouble();
    case varBoolean:
        return FBool ? -1 : 0;
    case varOleStr: case varString: case varUString: {
        double d;
        if (!TryStrToFloat(FString, d))
            castError(varDouble);
        return d;
    }
    default:
        castError(varDouble);
    }
}

Currency Variant::ToCurrency() const
{
    // The largest count of whole units whose ticks still fit in 64 bits; integers are checked
    // against it before they are scaled.
    constexpr int64_t maxUnits = INT64_MAX / Currency::Scale;
    switch (FType) {
    case varEmpty:
        return Currency();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        if (FInt > maxUnits || FInt < -maxUnits)
            overflowError(varCurrency);
        return Currency::FromInt64(FInt);
    case varUInt64:
        if (FUInt > uint64_t(maxUnits))
            overflowError(varCurrency);
        return Currency::FromInt64(int64_t(FUInt));
    case varSingle: case varDouble: case varDate:
        // The limit is INT64_MAX ticks written in units. NaN needs the isfinite test, because it
        // would pass the comparison.
        if (!std::isfinite(FDouble) || std::fabs(FDouble) >= 922337203685477.5807)
            overflowError(varCurrency);
        return Currency::FromDouble(FDouble);
    case varCurrency:
        return Currency::FromRaw(FInt);
    case varBoolean:
        return Currency(FBool ? -1 : 0);
    case varOleStr: case varString: case varUString: {
        Currency c;
        if (!TryStrToCurr(FString, c))
            castError(varCurrency);
        return c;
    }
    default:
        castError(varCurrency);
    }
}

bool Variant::ToBoolean() const
{
    switch (FType) {
    case varEmpty:
        return false;
    // Currency can share this branch because its ticks are zero exactly when the amount is; 0.0001
    // already counts as True.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varCurrency:
        return FInt != 0;
    case varUInt64:
        return FUInt != 0;
    case varSingle: case varDouble: case varDate:
        return FDouble != 0;
    case varBoolean:
        return FBool;
    case varOleStr: case varString: case varUString: {
        bool b;
        if (!tryTextToBool(FString, b))
            castError(varBoolean);
        return b;
    }
    default:
        castError(varBoolean);
    }
}

TDateTime Variant::ToDateTime() const
{
    if (isTextType(FType)) {
        TDateTime d;
        if (!TryStrToDateTime(FString, d))
            castError(varDate);
        return d;
    }
    if (FType == varNull || IsArray())
        castError(varDate);
    return ToDouble();
}

QString Variant::ToString() const
{
    switch (FType) {
    case varEmpty:
        return QString();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return IntToStr(FInt);
    case varUInt64:
        // IntToStr has no unsigned 64-bit form; the decimal digits are the same.
        return FUInt > uint64_t(INT64_MAX) ? QString::number(FUInt) : IntToStr(int64_t(FUInt));
    case varSingle:
        // A Single is kept widened to double, so more digits would show the widening: 0.1f is held
        // as about 0.100000001490116, and seven digits give 0.1.
        return FloatToStrF(FDouble, TFloatFormat::ffGeneral, 7, 0);
    case varDouble:
        return FloatToStr(FDouble);
    case varDate:
        return DateTimeToStr(FDouble);
    case varCurrency:
        return CurrToStr(Currency::FromRaw(FInt));
    case varBoolean:
        return FBool ? QStringLiteral("True") : QStringLiteral("False");
    case varOleStr: case varString: case varUString:
        return FString;
    default:
        castError(varUString);
    }
}

const Variant::ArrayData& Variant::array() const
{
    // The pointer is tested as well, since a Variant that was moved from keeps its array type code
    // but has lost its data.
    if (!IsArray() || !FArray)
        throw EVariantNotAnArrayError(QStringLiteral("Variant is not an array"));
    return *FArray;
}

int Variant::LowBound() const
{
    return array().lowBound;
}

// For an empty array this is LowBound - 1, so a loop from LowBound to HighBound runs zero times.
int Variant::HighBound() const
{
    const ArrayData& a = array();
    return a.lowBound + int(a.items.size()) - 1;
}

const Variant& Variant::operator[](int index) const
{
    const ArrayData& a = array();
    // Subtracting in 64 bits keeps extreme indexes from overflowing int, for instance INT32_MAX
    // with a low bound of -1.
    const int64_t i = int64_t(index) - a.lowBound;
    if (i < 0 || i >= a.items.size())
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    return a.items.at(i);
}

void Variant::SetElement(int index, const Variant& value)
{
    const ArrayData& a = array();
    const int64_t i = int64_t(index) - a.lowBound;
    if (i < 0 || i >= a.items.size())
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
    // Copied and converted before the array is touched: a failed conversion leaves the array
    // unchanged, and `value` may itself be an element of it. If `value` is this very Variant, the
    // copy raises the use count, so the array is cloned below and never comes to contain itself.
    const Variant element = a.elementType == varVariant ? value : VarAsType(value, a.elementType);
    // Other Variants holding this array must not see the change, so it is cloned first; a sole
    // owner writes in place.
    if (FArray.use_count() > 1)
        FArray = std::make_shared<ArrayData>(*FArray);
    FArray->items[i] = element;
}

// ------------------------------------------------------------ comparisons

class VariantComparer
{
public:
    // Relationship of a and b, both neither Null nor array.
    static TVariantRelationship compare(const Variant& a, const Variant& b)
    {
        // The order of the tests matters: two texts are compared as texts, then Empty is replaced
        // by 0 or an empty text, and only then is a text converted to the other side's type. The
        // recursion ends after one step, because convertLike never returns a text.
        const TVarType ta = a.FType, tb = b.FType;
        if (ta == varEmpty && tb == varEmpty)
            return TVariantRelationship::vrEqual;
        if (isTextType(ta) && isTextType(tb))
            return sign(AnsiCompareStr(a.FString, b.FString));
        if (ta == varEmpty)
            return isTextType(tb) ? sign(AnsiCompareStr(QString(), b.FString)) : compareNumbers(Variant(0), b);
        if (tb == varEmpty)
            return isTextType(ta) ? sign(AnsiCompareStr(a.FString, QString())) : compareNumbers(a, Variant(0));
        // Between two Booleans False is less than True. Beside a number or Empty, True counts as
        // -1 instead, through compareNumbers.
        if (ta == varBoolean && tb == varBoolean)
            return sign(int(a.FBool) - int(b.FBool));
        // A text beside another type takes that type.
        if (isTextType(ta))
            return compare(convertLike(a, tb), b);
        if (isTextType(tb))
            return compare(a, convertLike(b, ta));
        return compareNumbers(a, b);
    }

private:
    static TVariantRelationship sign(int c)
    {
        return c < 0 ? TVariantRelationship::vrLessThan
            : c > 0 ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual;
    }

    // Types other than Boolean and Date, integers and Currency included, are met as a double. A
    // text that doesn't parse raises EVariantTypeCastError out of the comparison, so comparing
    // "abc" with 5 throws rather than giving unequal.
    static Variant convertLike(const Variant& text, TVarType type)
    {
        if (type == varBoolean)
            return Variant(text.ToBoolean());
        if (type == varDate)
            return Variant::FromDateTime(text.ToDateTime());
        return Variant(text.ToDouble());
    }

    // NaN has to be sorted out beforehand: neither test holds for it, and it would come out as
    // equal.
    template <class T>
    static TVariantRelationship order(T x, T y)
    {
        return x < y ? TVariantRelationship::vrLessThan
            : y < x ? TVariantRelationship::vrGreaterThan : TVariantRelationship::vrEqual;
    }

    // Integer pairs and Currency pairs are compared exactly on their stored integers; other mixes
    // go through double.
    static TVariantRelationship compareNumbers(const Variant& a, const Variant& b)
    {
        const TVarType ta = a.FType, tb = b.FType;
        const bool intA = isIntegerType(ta) || ta == varBoolean;
        const bool intB = isIntegerType(tb) || tb == varBoolean;
        if (intA && intB) {
            if (ta == varUInt64 || tb == varUInt64) {
                if (ta == varUInt64 && tb == varUInt64)
                    return order(a.FUInt, b.FUInt);
                // With one side unsigned, the signed side's sign is settled first. Cast directly,
                // -1 would become the largest unsigned value and compare as greater.
                if (ta == varUInt64) {
                    const int64_t y = b.ToInt64();
                    return y < 0 ? TVariantRelationship::vrGreaterThan : order(a.FUInt, uint64_t(y));
                }
                const int64_t x = a.ToInt64();
                return x < 0 ? TVariantRelationship::vrLessThan : order(uint64_t(x), b.FUInt);
            }
            return order(a.ToInt64(), b.ToInt64());
        }
        // Both are ticks of the same scale, so they can be ordered without conversion.
        if (ta == varCurrency && tb == varCurrency)
            return order(a.FInt, b.FInt);
        const double x = a.ToDouble(), y = b.ToDouble();
        if (std::isnan(x) || std::isnan(y))
            return TVariantRelationship::vrNotEqual;
        return order(x, y);
    }
};

namespace {

// Called before the Null tests, so an array beside Null raises an error too.
void checkComparable(const Variant& a, const Variant& b)
{
    if (a.IsArray() || b.IsArray())
        throw EVariantInvalidOpError(QStringLiteral("Invalid variant operation"));
}

} // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b)
{
    checkComparable(a, b);
    // Null is settled here because the conversions used by the comparer would throw on it.
    if (a.IsNull() || b.IsNull())
        return a.IsNull() && b.IsNull() ? TVariantRelationship::vrEqual : TVariantRelationship::vrNotEqual;
    return VariantComparer::compare(a, b);
}

bool VarSameValue(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}

bool operator==(const Variant& a, const Variant& b)
{
    return VarCompareValue(a, b) == TVariantRelationship::vrEqual;
}

bool operator<(const Variant& a, const Variant& b)
{
    checkComparable(a, b);
    // Null is replaced by a temporary Empty, whose lifetime the reference extends to the end of
    // the function. Hence Null < 1 holds, as 0 < 1, although == never finds Null equal to 0.
    const Variant& x = a.IsNull() ? Variant() : a;
    const Variant& y = b.IsNull() ? Variant() : b;
    return VariantComparer::compare(x, y) == TVariantRelationship::vrLessThan;
}

// ------------------------------------------------------------ free routines

Variant Null()
{
    return Variant::Null();
}

Variant Unassigned()
{
    return Variant();
}

Variant VarFromDateTime(TDateTime value)
{
    return Variant::FromDateTime(value);
}

TDateTime VarToDateTime(const Variant& value)
{
    return value.ToDateTime();
}

TVarType VarType(const Variant& value)
{
    return value.VType();
}

bool VarIsNull(const Variant& value)
{
    return value.IsNull();
}

bool VarIsEmpty(const Variant& value)
{
    return value.IsEmpty();
}

// Null is not clear: it is a type of its own, and only Empty passes.
bool VarIsClear(const Variant& value)
{
    return value.IsEmpty();
}

bool VarIsArray(const Variant& value)
{
    return value.IsArray();
}

bool VarIsStr(const Variant& value)
{
    return isTextType(value.VType());
}

bool VarIsOrdinal(const Variant& value)
{
    return isIntegerType(value.VType());
}

bool VarIsFloat(const Variant& value)
{
    return isFloatType(value.VType());
}

// Currency and Date count as numeric; Boolean and texts holding digits do not.
bool VarIsNumeric(const Variant& value)
{
    return isIntegerType(value.VType()) || isFloatType(value.VType());
}

// Only Null is special here; an array still raises the cast error from ToString.
QString VarToStr(const Variant& value)
{
    return value.IsNull() ? QString() : value.ToString();
}

QString VarToStrDef(const Variant& value, const QString& defaultValue)
{
    return value.IsNull() || value.IsEmpty() ? defaultValue : value.ToString();
}

// Converts by filling the member that belongs to the target type and setting the type code at the
// end. Range errors and parse errors come from the called conversions, and `value` itself is never
// changed.
Variant VarAsType(const Variant& value, TVarType varType)
{
    // Comes before the rejections below, so Null to varNull and an array to its own type code
    // succeed; such an array copy shares its elements with `value`.
    if (value.VType() == varType)
        return value;
    if (value.IsArray() || (varType & varArray))
        value.castError(varType);
    // Null converts to nothing but Empty; the switch below can rely on a value that is neither
    // Null nor an array.
    if (value.IsNull()) {
        if (varType == varEmpty)
            return Variant();
        value.castError(varType);
    }
    Variant r;
    switch (varType) {
    case varEmpty:
        return Variant();
    case varNull:
        return Variant::Null();
    case varShortInt:
        r.FInt = value.toInt64Checked(varType, INT8_MIN, INT8_MAX);
        break;
    case varSmallint:
        r.FInt = value.toInt64Checked(varType, INT16_MIN, INT16_MAX);
        break;
    case varInteger:
        r.FInt = value.toInt64Checked(varType, INT32_MIN, INT32_MAX);
        break;
    case varInt64:
        r.FInt = value.toInt64Checked(varType, INT64_MIN, INT64_MAX);
        break;
    case varByte:
        r.FInt = value.toInt64Checked(varType, 0, UINT8_MAX);
        break;
    case varWord:
        r.FInt = value.toInt64Checked(varType, 0, UINT16_MAX);
        break;
    case varLongWord:
        r.FInt = value.toInt64Checked(varType, 0, UINT32_MAX);
        break;
    case varUInt64:
        r.FUInt = value.ToUInt64();
        break;
    case varSingle: {
        const double d = value.ToDouble();
        // Only finite values can overflow; infinities and NaN pass through as they are.
        if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max()))
            value.overflowError(varType);
        // The trip through float drops the digits a Single can't hold, so the stored double equals
        // the Single's value.
        r.FDouble = double(float(d));
        break;
    }
    case varDouble:
        r.FDouble = value.ToDouble();
        break;
    case varDate:
        r.FDouble = value.ToDateTime();
        break;
    case varCurrency:
        r.FInt = value.ToCurrency().Raw();
        break;
    case varBoolean:
        r.FBool = value.ToBoolean();
        break;
    case varOleStr: case varString: case varUString:
        r.FString = value.ToString();
        break;
    // varVariant ends here as well, which is why the array routines bypass this function for that
    // element type.
    default:
        throw EVariantBadVarTypeError(QStringLiteral("Invalid variant type"));
    }
    r.FType = varType;
    return r;
}

// The array flag is masked off for the lookup and returns as a prefix: varArray | varInteger gives
// "Array Integer". An unknown code is written as four hex digits, so 0x00AB gives "$00AB".
QString VarTypeAsText(TVarType varType)
{
    QString name;
    switch (varType & varTypeMask) {
    case varEmpty: name = QStringLiteral("Empty"); break;
    case varNull: name = QStringLiteral("Null"); break;
    case varSmallint: name = QStringLiteral("Smallint"); break;
    case varInteger: name = QStringLiteral("Integer"); break;
    case varSingle: name = QStringLiteral("Single"); break;
    case varDouble: name = QStringLiteral("Double"); break;
    case varCurrency: name = QStringLiteral("Currency"); break;
    case varDate: name = QStringLiteral("Date"); break;
    case varOleStr: name = QStringLiteral("OleStr"); break;
    case varBoolean: name = QStringLiteral("Boolean"); break;
    case varVariant: name = QStringLiteral("Variant"); break;
    case varShortInt: name = QStringLiteral("ShortInt"); break;
    case varByte: name = QStringLiteral("Byte"); break;
    case varWord: name = QStringLiteral("Word"); break;
    case varLongWord: name = QStringLiteral("LongWord"); break;
    case varInt64: name = QStringLiteral("Int64"); break;
    case varUInt64: name = QStringLiteral("UInt64"); break;
    case varString: name = QStringLiteral("String"); break;
    case varUString: name = QStringLiteral("UnicodeString"); break;
    default: name = QStringLiteral("$%1").arg(varType & varTypeMask, 4, 16, QLatin1Char('0')).toUpper(); break;
    }
    return (varType & varArray) ? QStringLiteral("Array ") + name : name;
}

Variant VarArrayCreate(int lowBound, int highBound, TVarType elementType)
{
    // A high bound one below the low bound is allowed and makes an empty array. An element type
    // with bits outside the mask, such as the array flag, is refused.
    if (highBound < lowBound - 1 || (elementType & ~varTypeMask) != 0)
        throw EVariantError(QStringLiteral("Error creating variant or safe array"));
    Variant v;
    v.FType = varArray | elementType;
    v.FArray = std::make_shared<Variant::ArrayData>();
    v.FArray->lowBound = lowBound;
    v.FArray->elementType = elementType;
    // Converting Empty gives each type its start value: 0, False or an empty text. An element type
    // VarAsType doesn't support raises its error here.
    const Variant initial = elementType == varVariant ? Variant() : VarAsType(Variant(), elementType);
    // Both bounds count, hence the + 1: bounds 1 and 5 give five elements.
    v.FArray->items = QList<Variant>(qsizetype(highBound) - lowBound + 1, initial);
    return v;
}

Variant VarArrayOf(std::initializer_list<Variant> values)
{
    return VarArrayOf(QList<Variant>(values));
}

// The low bound and element type keep the ArrayData defaults, so n values get the indexes 0 to n -
// 1, and elements set later are stored unconverted.
Variant VarArrayOf(const QList<Variant>& values)
{
    Variant v;
    v.FType = varArray | varVariant;
    v.FArray = std::make_shared<Variant::ArrayData>();
    v.FArray->items = values;
    return v;
}

// Answers 0 for a value that is no array, where the two bound routines below raise an error.
int VarArrayDimCount(const Variant& value)
{
    return value.IsArray() ? 1 : 0;
}

namespace {

// The array test comes first, so a value that is no array is reported as such whatever `dim` is.
void checkDimension(const Variant& value, int dim)
{
    if (!value.IsArray())
        throw EVariantNotAnArrayError(QStringLiteral("Variant is not an array"));
    if (dim != 1)
        throw EVariantBadIndexError(QStringLiteral("Variant or safe array index out of bounds"));
}

} // namespace

int VarArrayLowBound(const Variant& value, int dim)
{
    checkDimension(value, dim);
    return value.LowBound();
}

int VarArrayHighBound(const Variant& value, int dim)
{
    checkDimension(value, dim);
    return value.HighBound();
}
