#pragma once

#include "Currency.h"
#include "DateTime.h"
#include "FormatSettings.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <variant>

class TObject;

enum class TQelValueKind { Empty, Null, String, Integer, Int64, Boolean, Float, Currency, DateTime, Object, Bytes };

// The value of a tree node: a tagged value with Empty and Null, texts,
// integers, Booleans, doubles, currency amounts, date-times counted in days
// from 30 December 1899, object references and byte arrays.
//
// This is the tree's seam to the run-time library's Variant: nodes and data
// types only use the operations below, so the value can become a Variant by
// changing this unit alone. Object references are held in a typed slot, never
// as integers, so no number can ever be taken for an object.
class TQelValue
{
public:
    TQelValue() = default; // Empty
    TQelValue(const QString& v) : FData(v) {}
    TQelValue(const char* v) : FData(QString::fromUtf8(v)) {}
    TQelValue(int v) : FData(int32_t(v)) {}
    TQelValue(int64_t v) : FData(v) {}
    TQelValue(bool v) : FData(v) {}
    TQelValue(double v) : FData(v) {}
    TQelValue(Currency v) : FData(v) {}
    TQelValue(TObject* v) : FData(ObjectRef{v}) {}
    TQelValue(const QByteArray& v) : FData(v) {}

    static TQelValue Null();
    static TQelValue FromDateTime(TDateTime v);

    TQelValueKind Kind() const { return TQelValueKind(FData.index()); }
    bool IsEmpty() const { return Kind() == TQelValueKind::Empty; }
    bool IsNull() const { return Kind() == TQelValueKind::Null; }
    bool IsNullOrEmpty() const { return IsEmpty() || IsNull(); }
    bool IsString() const { return Kind() == TQelValueKind::String; }
    bool IsArray() const { return Kind() == TQelValueKind::Bytes; }

    // Conversions by the Variant rules; a value that does not convert raises
    // EVariantError (EConvertError for texts that are not numbers or dates).
    // Null and Empty convert to the empty text, zero or false.
    QString ToString() const;
    QString ToString(const TFormatSettings& AFormatSettings) const;
    int32_t ToInteger() const;
    int64_t ToInt64() const;
    bool ToBoolean() const;
    double ToDouble() const;
    double ToDouble(const TFormatSettings& AFormatSettings) const;
    Currency ToCurrency() const;
    TDateTime ToDateTime() const;
    TObject* ToObject() const;
    QByteArray ToBytes() const;
    // Only for Kind() == Object.
    TObject* ObjectValue() const;

    // Equality of values: Null equals only Null, texts compare exactly,
    // numbers and date-times by value.
    bool Equals(const TQelValue& AOther) const;
    // The strict test used for change notification: same kind and same value.
    bool SameValue(const TQelValue& AOther) const;

private:
    struct NullTag { bool operator==(const NullTag&) const = default; };
    struct DateTimeBox { double Value; bool operator==(const DateTimeBox&) const = default; };
    struct ObjectRef { TObject* Object; bool operator==(const ObjectRef&) const = default; };
    using Data = std::variant<std::monostate, NullTag, QString, int32_t, int64_t, bool, double, Currency,
                              DateTimeBox, ObjectRef, QByteArray>;
    Data FData;
};

// The words True and False in any letter case, or a number (non-zero is true).
bool TryStrToBool(const QString& AText, bool& AValue);
// EConvertError "'%s' is not a valid boolean value" for anything else.
bool StrToBool(const QString& AText);
