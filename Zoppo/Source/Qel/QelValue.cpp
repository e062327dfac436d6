#include "QelValue.h"

#include "Exceptions.h"
#include "DateUtils.h"
#include "Numbers.h"
#include "Object.h"
#include "Strings.h"

#include <QLocale>
#include <cmath>

bool TryStrToBool(const QString& AText, bool& AValue)
{
    if (SameText(AText, QStringLiteral("True"))) {
        AValue = true;
        return true;
    }
    if (SameText(AText, QStringLiteral("False"))) {
        AValue = false;
        return true;
    }
    double v = 0;
    if (TryStrToFloat(AText, v, FormatSettings)) {
        AValue = v != 0;
        return true;
    }
    return false;
}

bool StrToBool(const QString& AText)
{
    bool v = false;
    if (!TryStrToBool(AText, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(AText));
    return v;
}


// ---------------------------------------------------------------------------

TQelValue TQelValue::Null()
{
    TQelValue v;
    v.FData = NullTag{};
    return v;
}

TQelValue TQelValue::FromDateTime(TDateTime v)
{
    TQelValue r;
    r.FData = DateTimeBox{v};
    return r;
}

namespace {

[[noreturn]] void castError(const char* from, const char* to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(QLatin1String(from), QLatin1String(to)));
}

const char* kindName(TQelValueKind k)
{
    static const char* names[] = {"Empty", "Null", "UnicodeString", "Integer", "Int64", "Boolean",
                                  "Double", "Currency", "Date", "Object", "Array Byte"};
    return names[int(k)];
}

} // namespace

QString TQelValue::ToString() const
{
    return ToString(FormatSettings);
}

QString TQelValue::ToString(const TFormatSettings& fs) const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return QString();
    case TQelValueKind::String: return std::get<QString>(FData);
    case TQelValueKind::Integer: return QString::number(std::get<int32_t>(FData));
    case TQelValueKind::Int64: return QString::number(std::get<int64_t>(FData));
    case TQelValueKind::Boolean: return std::get<bool>(FData) ? QStringLiteral("True") : QStringLiteral("False");
    case TQelValueKind::Float: return FloatToStr(std::get<double>(FData), fs);
    case TQelValueKind::Currency: return CurrToStr(std::get<Currency>(FData), fs);
    case TQelValueKind::DateTime: return DateTimeToStr(std::get<DateTimeBox>(FData).Value, fs);
    case TQelValueKind::Object: castError("Object", "UnicodeString");
    case TQelValueKind::Bytes: return QString::fromLatin1(std::get<QByteArray>(FData));
    }
    return QString();
}

int64_t TQelValue::ToInt64() const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return 0;
    case TQelValueKind::String: {
        const QString& s = std::get<QString>(FData);
        int64_t v = 0;
        if (TryStrToInt64(s, v))
            return v;
        double d = 0;
        if (TryStrToFloat(s, d, FormatSettings) && std::isfinite(d) && std::fabs(d) < 9.2e18)
            return int64_t(std::nearbyint(d));
        throw EConvertError(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Int64)"));
    }
    case TQelValueKind::Integer: return std::get<int32_t>(FData);
    case TQelValueKind::Int64: return std::get<int64_t>(FData);
    case TQelValueKind::Boolean: return std::get<bool>(FData) ? -1 : 0;
    case TQelValueKind::Float:
    case TQelValueKind::DateTime: {
        const double d = ToDouble();
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            castError(kindName(Kind()), "Int64");
        return int64_t(std::nearbyint(d));
    }
    case TQelValueKind::Currency: {
        const double d = std::get<Currency>(FData).ToDouble();
        return int64_t(std::nearbyint(d));
    }
    default: castError(kindName(Kind()), "Int64");
    }
}

int32_t TQelValue::ToInteger() const
{
    if (Kind() == TQelValueKind::String) {
        int v = 0;
        if (TryStrToInt(std::get<QString>(FData), v))
            return v;
    }
    const int64_t v = ToInt64();
    if (v < INT32_MIN || v > INT32_MAX)
        castError(kindName(Kind()), "Integer");
    return int32_t(v);
}

bool TQelValue::ToBoolean() const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return false;
    case TQelValueKind::String: {
        bool b = false;
        if (!TryStrToBool(std::get<QString>(FData), b))
            throw EConvertError(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Boolean)"));
        return b;
    }
    case TQelValueKind::Boolean: return std::get<bool>(FData);
    case TQelValueKind::Object:
    case TQelValueKind::Bytes: castError(kindName(Kind()), "Boolean");
    default: return ToDouble() != 0;
    }
}

double TQelValue::ToDouble() const
{
    return ToDouble(FormatSettings);
}

double TQelValue::ToDouble(const TFormatSettings& fs) const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return 0;
    case TQelValueKind::String: {
        double d = 0;
        if (!TryStrToFloat(std::get<QString>(FData), d, fs))
            throw EConvertError(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
        return d;
    }
    case TQelValueKind::Integer: return std::get<int32_t>(FData);
    case TQelValueKind::Int64: return double(std::get<int64_t>(FData));
    case TQelValueKind::Boolean: return std::get<bool>(FData) ? -1 : 0;
    case TQelValueKind::Float: return std::get<double>(FData);
    case TQelValueKind::Currency: return std::get<Currency>(FData).ToDouble();
    case TQelValueKind::DateTime: return std::get<DateTimeBox>(FData).Value;
    default: castError(kindName(Kind()), "Double");
    }
}

Currency TQelValue::ToCurrency() const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return Currency();
    case TQelValueKind::Currency: return std::get<Currency>(FData);
    case TQelValueKind::Integer: return Currency::FromInt64(std::get<int32_t>(FData));
    case TQelValueKind::Int64: return Currency::FromInt64(std::get<int64_t>(FData));
    default: return Currency::FromDouble(ToDouble());
    }
}

TDateTime TQelValue::ToDateTime() const
{
    if (Kind() == TQelValueKind::String) {
        TDateTime v = 0;
        if (!TryStrToDateTime(std::get<QString>(FData), v, FormatSettings))
            throw EConvertError(QStringLiteral("Could not convert variant of type (UnicodeString) into type (Date)"));
        return v;
    }
    return ToDouble();
}

TObject* TQelValue::ToObject() const
{
    if (IsNullOrEmpty())
        return nullptr;
    if (Kind() == TQelValueKind::Object)
        return std::get<ObjectRef>(FData).Object;
    castError(kindName(Kind()), "Object");
}

TObject* TQelValue::ObjectValue() const
{
    return std::get<ObjectRef>(FData).Object;
}

QByteArray TQelValue::ToBytes() const
{
    switch (Kind()) {
    case TQelValueKind::Empty:
    case TQelValueKind::Null: return QByteArray();
    case TQelValueKind::Bytes: return std::get<QByteArray>(FData);
    case TQelValueKind::String: return std::get<QString>(FData).toLatin1();
    default: castError(kindName(Kind()), "Array Byte");
    }
}

bool TQelValue::SameValue(const TQelValue& AOther) const
{
    return FData == AOther.FData;
}

bool TQelValue::Equals(const TQelValue& AOther) const
{
    if (IsNull() || AOther.IsNull())
        return IsNull() && AOther.IsNull();
    if (IsEmpty() || AOther.IsEmpty())
        return IsEmpty() && AOther.IsEmpty();
    if (IsString() && AOther.IsString())
        return std::get<QString>(FData) == std::get<QString>(AOther.FData);
    if (Kind() == TQelValueKind::Object || AOther.Kind() == TQelValueKind::Object
        || IsArray() || AOther.IsArray())
        return FData == AOther.FData;
    if (IsString() || AOther.IsString()) {
        // a text against a number: compare as texts when the text is no number
        const TQelValue& text = IsString() ? *this : AOther;
        const TQelValue& other = IsString() ? AOther : *this;
        double d = 0;
        if (TryStrToFloat(text.ToString(), d, FormatSettings))
            return d == other.ToDouble();
        return text.ToString() == other.ToString();
    }
    if (Kind() == TQelValueKind::Currency && AOther.Kind() == TQelValueKind::Currency)
        return std::get<Currency>(FData) == std::get<Currency>(AOther.FData);
    return ToDouble() == AOther.ToDouble();
}
