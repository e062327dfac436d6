#include "QelValue.h"

#include "Exceptions.h"
#include "Numbers.h"
#include "Object.h"
#include "Strings.h"

#include <QLocale>
#include <cmath>

// ---------------------------------------------------------------------------
// Text forms. These follow the run-time library's rules (15 significant
// digits, exponent written "1E20", date and time patterns of the settings);
// they give way to the library's own routines once those are available.
// ---------------------------------------------------------------------------
namespace {

QString pad(int v, int width)
{
    return QString::number(v).rightJustified(width, u'0');
}

// The date and time tokens that the settings' patterns use.
QString formatDateTimePattern(const QString& pattern, TDateTime value, const TFormatSettings& fs)
{
    const QDate d = DateOf(value);
    const QTime t = TimeOf(value);
    QString out;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern.at(i).toLower();
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run).toLower() == c)
            ++run;
        switch (c.unicode()) {
        case 'd':
            if (run >= 4)
                out += fs.LongDayNames[size_t(d.dayOfWeek() % 7)];
            else if (run == 3)
                out += fs.ShortDayNames[size_t(d.dayOfWeek() % 7)];
            else
                out += pad(d.day(), int(run));
            break;
        case 'm':
            if (run >= 4)
                out += fs.LongMonthNames[size_t(d.month() - 1)];
            else if (run == 3)
                out += fs.ShortMonthNames[size_t(d.month() - 1)];
            else
                out += pad(d.month(), int(run));
            break;
        case 'y':
            out += run <= 2 ? pad(d.year() % 100, 2) : pad(d.year(), 4);
            break;
        case 'h': out += pad(t.hour(), run >= 2 ? 2 : 1); break;
        case 'n': out += pad(t.minute(), run >= 2 ? 2 : 1); break;
        case 's': out += pad(t.second(), run >= 2 ? 2 : 1); break;
        case 'z': out += pad(t.msec(), run >= 3 ? 3 : 1); break;
        case '/': out += QString(fs.DateSeparator).repeated(run); break;
        case ':': out += QString(fs.TimeSeparator).repeated(run); break;
        default: out += pattern.mid(i, run); break;
        }
        i += run;
    }
    return out;
}

// The order of day, month and year in a short date pattern.
QString dateOrder(const QString& pattern)
{
    QString order;
    for (QChar c : pattern) {
        const QChar l = c.toLower();
        if ((l == u'd' || l == u'm' || l == u'y') && !order.contains(l))
            order += l;
    }
    return order.size() == 3 ? order : QStringLiteral("dmy");
}

bool allDigits(QStringView s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool parseDate(QStringView text, TDateTime& value, const TFormatSettings& fs)
{
    const auto parts = text.split(fs.DateSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    for (const auto& p : parts)
        if (!allDigits(p) || p.size() > 4)
            return false;
    const QString order = dateOrder(fs.ShortDateFormat);
    int d = 0, m = 0, y = QDate::currentDate().year();
    if (parts.size() == 3) {
        for (int i = 0; i < 3; ++i) {
            const int v = parts[i].toInt();
            const QChar k = order.at(i);
            if (k == u'd') d = v;
            else if (k == u'm') m = v;
            else {
                y = v;
                if (parts[i].size() <= 2) {
                    const int century = QDate::currentDate().year() - fs.TwoDigitYearCenturyWindow;
                    y += (century / 100) * 100;
                    if (fs.TwoDigitYearCenturyWindow > 0 && y < century)
                        y += 100;
                }
            }
        }
    } else {
        const QString dm = QString(order).remove(u'y');
        for (int i = 0; i < 2; ++i)
            (dm.at(i) == u'd' ? d : m) = parts[i].toInt();
    }
    const QDate date(y, m, d);
    if (!date.isValid())
        return false;
    value = QDateToDays(date);
    return true;
}

bool parseTime(QStringView text, TDateTime& value, const TFormatSettings& fs)
{
    QStringView t = text.trimmed();
    int addHours = 0;
    for (const QString& marker : {fs.TimeAMString, fs.TimePMString, QStringLiteral("AM"), QStringLiteral("PM")}) {
        if (!marker.isEmpty() && t.endsWith(marker, Qt::CaseInsensitive)) {
            addHours = marker.compare(fs.TimePMString, Qt::CaseInsensitive) == 0
                               || marker == QLatin1String("PM") ? 12 : -1;
            t = t.chopped(marker.size()).trimmed();
            break;
        }
    }
    const auto parts = t.split(fs.TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int values[3] = {0, 0, 0};
    int msec = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QStringView p = parts[i];
        if (i == 2) {
            const qsizetype dot = p.indexOf(fs.DecimalSeparator);
            if (dot >= 0) {
                if (!allDigits(p.mid(dot + 1)) || p.size() - dot - 1 > 3)
                    return false;
                msec = p.mid(dot + 1).toString().leftJustified(3, u'0').toInt();
                p = p.left(dot);
            }
        }
        if (!allDigits(p) || p.size() > 2)
            return false;
        values[i] = p.toInt();
    }
    int h = values[0];
    if (addHours != 0) {
        if (h < 1 || h > 12)
            return false;
        h = h % 12 + (addHours > 0 ? 12 : 0);
    }
    if (h > 23 || values[1] > 59 || values[2] > 59)
        return false;
    value = (h * 3600000.0 + values[1] * 60000.0 + values[2] * 1000.0 + msec) / MSecsPerDay;
    return true;
}

QString trimmed32(const QString& s)
{
    return Trim(s);
}

} // namespace

namespace QelConvert {

QString FormatDateTime(const QString& APattern, TDateTime AValue, const TFormatSettings& fs)
{
    return formatDateTimePattern(APattern, AValue, fs);
}

QString DateToStr(TDateTime AValue, const TFormatSettings& fs)
{
    return formatDateTimePattern(fs.ShortDateFormat, AValue, fs);
}

QString TimeToStr(TDateTime AValue, const TFormatSettings& fs)
{
    return formatDateTimePattern(fs.LongTimeFormat, AValue, fs);
}

QString DateTimeToStr(TDateTime AValue, const TFormatSettings& fs)
{
    if (TimeToMSecs(AValue) == 0)
        return DateToStr(AValue, fs);
    return DateToStr(AValue, fs) + u' ' + TimeToStr(AValue, fs);
}

bool TryStrToDate(const QString& AText, TDateTime& AValue, const TFormatSettings& fs)
{
    return parseDate(QStringView(AText).trimmed(), AValue, fs);
}

bool TryStrToTime(const QString& AText, TDateTime& AValue, const TFormatSettings& fs)
{
    return parseTime(QStringView(AText).trimmed(), AValue, fs);
}

bool TryStrToDateTime(const QString& AText, TDateTime& AValue, const TFormatSettings& fs)
{
    const QStringView text = QStringView(AText).trimmed();
    const qsizetype space = text.indexOf(u' ');
    TDateTime date = 0, time = 0;
    if (space < 0) {
        if (parseDate(text, date, fs)) {
            AValue = date;
            return true;
        }
        if (parseTime(text, time, fs)) {
            AValue = time;
            return true;
        }
        return false;
    }
    if (!parseDate(text.left(space), date, fs) || !parseTime(text.mid(space + 1), time, fs))
        return false;
    AValue = date >= 0 ? date + time : date - time;
    return true;
}

} // namespace QelConvert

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
    case TQelValueKind::DateTime: return QelConvert::DateTimeToStr(std::get<DateTimeBox>(FData).Value, fs);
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
        if (!QelConvert::TryStrToDateTime(std::get<QString>(FData), v, FormatSettings))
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
