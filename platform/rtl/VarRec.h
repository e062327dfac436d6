/*
 * Packs one formatting argument of varying type into a tagged value that is read back by type.
 * Overloaded converting constructors choose the alternative of a single std::variant, and the type
 * tag is that alternative's index, so nothing else has to be kept in step. A reader asks for the
 * tag first and then calls the accessor that matches it.
 */
#pragma once

#include "Currency.h"
#include "Set.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <type_traits>
#include <variant>

class TObject;

enum class TVarRecType {
    vtInteger,
    vtInt64,
    vtUInt64,
    vtBoolean,
    vtChar,
    vtExtended,
    vtCurrency,
    vtString,
    vtPointer,
    vtObject
};
TAVORIN_ENUM_NAMES(TVarRecType, "vtInteger", "vtInt64", "vtUInt64", "vtBoolean", "vtChar",
                   "vtExtended", "vtCurrency", "vtString", "vtPointer", "vtObject");

// One argument of Format's argument list (the original's `array of const`).
// Converts implicitly from the integer types, floating types, Currency,
// bool, characters, texts and pointers.
class TVarRec
{
public:
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>
                 && !std::is_same_v<I, char16_t> && !std::is_same_v<I, wchar_t>)
    TVarRec(I v)
    {
        // Values that fit go to 32 bits and wider ones to 64; only an unsigned 64-bit type stays
        // unsigned. A uint32_t of 4000000000 is therefore held as int64_t, where it keeps its
        // value.
        if constexpr (std::is_signed_v<I> && sizeof(I) <= sizeof(int32_t))
            FValue = int32_t(v);
        else if constexpr (std::is_unsigned_v<I> && sizeof(I) < sizeof(int32_t))
            FValue = int32_t(v);
        else if constexpr (std::is_signed_v<I> || sizeof(I) < sizeof(uint64_t))
            FValue = int64_t(v);
        else
            FValue = uint64_t(v);
    }
    TVarRec(bool v) : FValue(v) {}
    TVarRec(char v) : FValue(QChar(QLatin1Char(v))) {}
    TVarRec(char16_t v) : FValue(QChar(v)) {}
    TVarRec(QChar v) : FValue(v) {}
    TVarRec(double v) : FValue(v) {}
    TVarRec(float v) : FValue(double(v)) {}
    TVarRec(Currency v) : FValue(v) {}
    TVarRec(const QString& v) : FValue(v) {}
    TVarRec(QLatin1String v) : FValue(QString(v)) {}
    TVarRec(const char* v) : FValue(QString::fromUtf8(v)) {}
    TVarRec(const TObject* v) : FValue(v) {}
    // The cast stores the address of the TObject part, which is what VObject hands back.
    template <class T>
        requires std::is_base_of_v<TObject, T>
    TVarRec(const T* v) : FValue(static_cast<const TObject*>(v))
    {
    }
    TVarRec(const void* v) : FValue(v) {}
    // An exact match for nullptr, which could otherwise convert to several of the pointer
    // overloads; it reports vtPointer.
    TVarRec(std::nullptr_t) : FValue(static_cast<const void*>(nullptr)) {}

    // Relies on the enum and the variant's alternatives having the same order; change both
    // together.
    TVarRecType VType() const { return TVarRecType(FValue.index()); }

    // std::get throws std::bad_variant_access when another alternative is held, and nothing is
    // converted: a value stored as int64_t cannot be read here.
    int32_t VInteger() const { return std::get<int32_t>(FValue); }
    int64_t VInt64() const { return std::get<int64_t>(FValue); }
    uint64_t VUInt64() const { return std::get<uint64_t>(FValue); }
    bool VBoolean() const { return std::get<bool>(FValue); }
    QChar VChar() const { return std::get<QChar>(FValue); }
    double VExtended() const { return std::get<double>(FValue); }
    Currency VCurrency() const { return std::get<Currency>(FValue); }
    const QString& VString() const { return std::get<QString>(FValue); }
    const void* VPointer() const { return std::get<const void*>(FValue); }
    const TObject* VObject() const { return std::get<const TObject*>(FValue); }

    bool IsIntegral() const
    {
        const TVarRecType t = VType();
        return t == TVarRecType::vtInteger || t == TVarRecType::vtInt64 || t == TVarRecType::vtUInt64;
    }

private:
    // Alternatives in the order of TVarRecType.
    std::variant<int32_t, int64_t, uint64_t, bool, QChar, double, Currency, QString, const void*,
                 const TObject*>
        FValue;
};
