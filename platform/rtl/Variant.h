#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <type_traits>

// Variant type codes, as the original numbered them (the dictionary and the
// object streams never store them, but code compares against them).
using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varString = 0x0100;
inline constexpr TVarType varUString = 0x0102;
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;

// "Could not convert variant of type (%s) into type (%s)"
TAVORIN_DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError);
// "Overflow while converting variant of type (%s) into type (%s)"
TAVORIN_DECLARE_EXCEPTION(EVariantOverflowError, EVariantError);
// "Invalid variant operation"
TAVORIN_DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError);
// "Variant or safe array index out of bounds"
TAVORIN_DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError);
// "Variant is not an array"
TAVORIN_DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError);
// "Invalid variant type"
TAVORIN_DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError);

enum class TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };
TAVORIN_ENUM_NAMES(TVariantRelationship, "vrEqual", "vrLessThan", "vrGreaterThan", "vrNotEqual");

// A value of one of the original's Variant types: Empty (unassigned), Null,
// the integer types, Single, Double, Currency, Date (a TDateTime of its own
// type), texts, Boolean and one-dimensional arrays of Variants.
//
// Conversions follow the original's rules: Empty converts to 0, False, an
// empty text or day 0; Null converts to nothing (EVariantTypeCastError) except
// through VarToStr; a Boolean converts to -1 or 0; a float converts to an
// integer rounded half to even; texts are parsed, and numbers and dates
// written, with the process FormatSettings; a value out of the target's range
// raises EVariantOverflowError.
class Variant
{
public:
    Variant() = default;
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>
                 && !std::is_same_v<I, char16_t> && !std::is_same_v<I, char32_t>
                 && !std::is_same_v<I, wchar_t>)
    Variant(I v)
    {
        if constexpr (std::is_signed_v<I>) {
            FType = sizeof(I) == 1 ? varShortInt : sizeof(I) == 2 ? varSmallint
                : sizeof(I) == 4 ? varInteger : varInt64;
            FInt = int64_t(v);
        } else if constexpr (sizeof(I) < 8) {
            FType = sizeof(I) == 1 ? varByte : sizeof(I) == 2 ? varWord : varLongWord;
            FInt = int64_t(v);
        } else {
            FType = varUInt64;
            FUInt = uint64_t(v);
        }
    }
    Variant(bool v) : FType(varBoolean), FBool(v) {}
    Variant(double v) : FType(varDouble), FDouble(v) {}
    Variant(float v) : FType(varSingle), FDouble(v) {}
    Variant(Currency v) : FType(varCurrency), FInt(v.Raw()) {}
    Variant(const QString& v) : FType(varUString), FString(v) {}
    Variant(const char* v) : FType(varUString), FString(QString::fromUtf8(v)) {}
    Variant(QChar v) : FType(varUString), FString(v) {}
    // A pointer would silently become a Boolean; an object's address goes in
    // as an integer.
    template <class T>
    Variant(T*) = delete;
    Variant(std::nullptr_t) = delete;

    static Variant Null();
    static Variant FromDateTime(TDateTime value);
    // A text of one of the text types (varOleStr, varString, varUString).
    static Variant FromText(const QString& value, TVarType textType);

    TVarType VType() const { return FType; }
    bool IsEmpty() const { return FType == varEmpty; }
    bool IsNull() const { return FType == varNull; }
    bool IsArray() const { return (FType & varArray) != 0; }

    int ToInteger() const;
    int64_t ToInt64() const;
    uint64_t ToUInt64() const;
    double ToDouble() const;
    Currency ToCurrency() const;
    bool ToBoolean() const;
    TDateTime ToDateTime() const;
    // Strict: Null raises EVariantTypeCastError (VarToStr gives "" instead).
    QString ToString() const;

    // Arrays: one dimension, bounds LowBound..HighBound. An index outside
    // raises EVariantBadIndexError, a Variant that is no array
    // EVariantNotAnArrayError.
    int LowBound() const;
    int HighBound() const;
    const Variant& operator[](int index) const;
    void SetElement(int index, const Variant& value);

    friend bool operator==(const Variant& a, const Variant& b);
    friend bool operator!=(const Variant& a, const Variant& b) { return !(a == b); }
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b) { return b < a; }
    friend bool operator<=(const Variant& a, const Variant& b) { return !(b < a); }
    friend bool operator>=(const Variant& a, const Variant& b) { return !(a < b); }

private:
    struct ArrayData
    {
        int lowBound = 0;
        TVarType elementType = varVariant;
        QList<Variant> items;
    };
    friend Variant VarArrayCreate(int lowBound, int highBound, TVarType elementType);
    friend Variant VarArrayOf(std::initializer_list<Variant> values);
    friend Variant VarArrayOf(const QList<Variant>& values);
    friend Variant VarAsType(const Variant& value, TVarType varType);
    friend class VariantComparer;

    [[noreturn]] void castError(TVarType target) const;
    [[noreturn]] void overflowError(TVarType target) const;
    const ArrayData& array() const;
    int64_t toInt64Checked(TVarType target, int64_t min, int64_t max) const;

    TVarType FType = varEmpty;
    union {
        int64_t FInt = 0; // every integer type but UInt64; Currency's ticks
        uint64_t FUInt;
        double FDouble; // Single, Double, Date
        bool FBool;
    };
    QString FString;
    std::shared_ptr<ArrayData> FArray; // copied before a change when shared
};

Variant Null();
Variant Unassigned();
Variant VarFromDateTime(TDateTime value);
TDateTime VarToDateTime(const Variant& value);

TVarType VarType(const Variant& value);
bool VarIsNull(const Variant& value);
bool VarIsEmpty(const Variant& value);
// Empty (the original also counted unassigned objects, which have no place here).
bool VarIsClear(const Variant& value);
bool VarIsArray(const Variant& value);
bool VarIsStr(const Variant& value);
// Integer types, Boolean excluded.
bool VarIsOrdinal(const Variant& value);
bool VarIsFloat(const Variant& value);
bool VarIsNumeric(const Variant& value);

// The value as text; Null gives an empty text.
QString VarToStr(const Variant& value);
// `defaultValue` for Null and Empty.
QString VarToStrDef(const Variant& value, const QString& defaultValue);
// The value converted to the type `varType` (a text type, an integer or float
// type, Currency, Date, Boolean, Empty or Null).
Variant VarAsType(const Variant& value, TVarType varType);
// "Integer", "Double", "UnicodeString", "Array Variant", ...
QString VarTypeAsText(TVarType varType);

// Relationship of two values: texts compare locale-aware and case-sensitive,
// numbers by value (a text beside a number is converted to a number, beside a
// date to a date, beside a Boolean to a Boolean), Empty counts as 0 or an
// empty text; Null equals only Null (vrNotEqual otherwise). Arrays raise
// EVariantInvalidOpError. The operators follow it; in <, <=, >, >= a Null
// counts as Empty.
TVariantRelationship VarCompareValue(const Variant& a, const Variant& b);
bool VarSameValue(const Variant& a, const Variant& b);

Variant VarArrayCreate(int lowBound, int highBound, TVarType elementType = varVariant);
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const QList<Variant>& values);
// Only dimension 1 exists; another raises EVariantBadIndexError.
int VarArrayDimCount(const Variant& value);
int VarArrayLowBound(const Variant& value, int dim);
int VarArrayHighBound(const Variant& value, int dim);
