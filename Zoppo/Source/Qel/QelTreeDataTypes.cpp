// The node data types of the tree unit.
#include "QelTree.h"

#include "QelJSON.h"
#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "QelXML.h"

#include "DateUtils.h"
#include "Fields.h"
#include "Params.h"
#include "Streams.h"
#include "Numbers.h"
#include "Strings.h"

#include <cmath>
#include <cstdint>
#include <memory>

// Converts the values of tree nodes to and from Variants, YAML, JSON and XML text, and database
// fields and parameters, with one class for each kind of value. The entry points of the base class
// check their arguments, deal with nulls where the format needs it, and pass the rest to Internal
// methods that the value types override. Instances are shared: the factory creates one per type
// name from the class in the registry, keeps it under a mutex and owns it. RegisterQelDataTypes
// has to run before types are looked up. UnregisterQelDataTypes destroys the shared instances, so
// no pointer from the factory may be used after it.
TAVORIN_DEFINE_CLASS_INFO(TQelDataType, TObject)
TAVORIN_DEFINE_CLASS_INFO(TQelStringDataType, TQelDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelMemoDataType, TQelStringDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelBlobDataType, TQelDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelDateTimeDataTypeBase, TQelDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelDateDataType, TQelDateTimeDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelTimeDataType, TQelDateTimeDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelDateTimeDataType, TQelDateTimeDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelBooleanDataType, TQelDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelNumericDataTypeBase, TQelDataType)
TAVORIN_DEFINE_CLASS_INFO(TQelIntegerDataType, TQelNumericDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelDecimalNumericDataTypeBase, TQelNumericDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelCurrencyDataType, TQelDecimalNumericDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelFloatDataType, TQelDecimalNumericDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelDecimalDataType, TQelDecimalNumericDataTypeBase)
TAVORIN_DEFINE_CLASS_INFO(TQelObjectDataType, TQelDataType)

namespace {

// "TQelStringDataType" gives "String". The same short name serves as registry key, factory key and
// reported type name, so all three must be derived here.
QString typeNameOf(const TClassInfo& info)
{
    return StripPrefixAndSuffix(info.Name(), QStringLiteral("TQel"), QStringLiteral("DataType"));
}

// Being noreturn, it lets callers go on without a return value after a failed parse.
[[noreturn]] void convertError(const QString& text, const char* what)
{
    // Both arguments go into one arg call, which fills the markers in a single pass, so a "%2"
    // inside the faulty text is not replaced.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
}

// The fixed forms a text value is read in: "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss".
TFormatSettings isoSettings()
{
    // Starting from the invariant settings keeps the user's locale out of stored texts, so a value
    // reads the same on every machine.
    TFormatSettings fs = TFormatSettings::Invariant();
    fs.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    fs.DateSeparator = u'-';
    fs.TimeSeparator = u':';
    // Minutes are "nn" in these patterns, since "mm" is the code for the month.
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    return fs;
}

// Text that does not parse raises EConvertError instead of yielding day zero, which is itself a
// valid date.
TDateTime isoDateTime(const QString& text, bool withTime)
{
    // The settings are built on the first call only, and the language makes that initialisation
    // safe between threads.
    static const TFormatSettings fs = isoSettings();
    TDateTime v = 0;
    const bool ok = withTime ? TryStrToDateTime(text, v, fs) : TryStrToDate(text, v, fs);
    if (!ok)
        convertError(text, withTime ? "date and time" : "date");
    return v;
}

// An optional sign and one or more decimal digits.
bool isDecimalInteger(const QString& text)
{
    qsizetype i = !text.isEmpty() && (text.at(0) == u'+' || text.at(0) == u'-') ? 1 : 0;
    // Catches both the empty text (0 of 0) and a lone sign (1 of 1), which the loop below would
    // accept because it has no digit to look at.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < u'0' || text.at(i) > u'9')
            return false;
    return true;
}

// Removes each separator wherever it stands, so with "," both "1,234" and "12,34" become "1234".
// The grouping itself is not checked.
QString withoutThousands(const QString& text, const TFormatSettings& fs)
{
    QString t = text;
    t.remove(fs.ThousandSeparator);
    return t;
}

} // namespace

// The name comes from the runtime class, so a derived type reports its own name without an
// override.
QString TQelDataType::GetTypeName() const
{
    return typeNameOf(ClassType());
}

// Readers ----------------------------------------------------------------------

QString TQelDataType::ValueToString(const Variant& AValue)
{
    // Null and empty values read as empty text. The character, list and pair readers below build
    // on this and so need no null test of their own.
    if (QelIsNullOrEmpty(AValue))
        return QString();
    return VarToStr(AValue);
}

// Besides plain numbers it reads sizes with a suffix in capitals: "4KB" gives 4096 and "2MB" gives
// 2097152. Null or empty gives 0.
int TQelDataType::ValueToInteger(const Variant& AValue)
{
    if (QelIsNullOrEmpty(AValue))
        return 0;
    if (VarIsStr(AValue)) {
        const QString text = VarToStr(AValue);
        const bool mb = text.endsWith(QLatin1String("MB"));
        if (mb || text.endsWith(QLatin1String("KB"))) {
            // A size too large for an integer is refused, not wrapped round.
            const int64_t size = int64_t(StrToInt(text.chopped(2))) * (mb ? 1048576 : 1024);
            // The product was formed in 64 bits, so the test sees its true size: "2047MB" is
            // 2146435072 and passes, "2048MB" is 2147483648, one above the limit, and raises.
            if (size < INT32_MIN || size > INT32_MAX)
                convertError(text, "integer value");
            return int(size);
        }
    }
    return AValue.ToInteger();
}

TObject* TQelDataType::ValueToObject(const Variant& AValue)
{
    // Objects are stored as handles of the object-handle registry: a number
    // that names no live object raises instead of being taken for one.
    return QelVariantToObject(AValue);
}

bool TQelDataType::ValueToBoolean(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? false : AValue.ToBoolean();
}

QStringList TQelDataType::ValueToStringArray(const Variant& AValue)
{
    // Goes through the virtual ValueToString, so a type that overrides that method has its own
    // text split here.
    return SplitText(ValueToString(AValue), QStringLiteral(" "));
}

TQelPairs TQelDataType::ValueToPairs(const Variant& AValue)
{
    return StringToPairs(ValueToString(AValue), QStringLiteral(" "));
}

// Texts are tested before nulls, so an empty text goes to the parser and is not taken as day 0.
TDateTime TQelDataType::ValueToDate(const Variant& AValue)
{
    if (VarIsStr(AValue))
        return isoDateTime(VarToStr(AValue), false);
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDateTime();
}

TDateTime TQelDataType::ValueToDateTime(const Variant& AValue)
{
    if (VarIsStr(AValue))
        return isoDateTime(VarToStr(AValue), true);
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDateTime();
}

TDateTime TQelDataType::ValueToTime(const Variant& AValue)
{
    if (VarIsStr(AValue))
        return isoDateTime(VarToStr(AValue), true);
    if (QelIsNullOrEmpty(AValue))
        return 0;
    double whole = 0;
    // The whole days are dropped and the fraction is the time: 45000.75 gives 0.75, or 18:00.
    // Before day 0 the fraction still counts forward from midnight, so -1.25 is 06:00 and the sign
    // has to go.
    return std::fabs(std::modf(AValue.ToDateTime(), &whole));
}

// Only the first UTF-16 unit is returned. Empty text gives the null character, which CharToValue
// turns back into a null Variant.
QChar TQelDataType::ValueToChar(const Variant& AValue)
{
    const QString text = ValueToString(AValue);
    return text.isEmpty() ? QChar() : text.at(0);
}

Currency TQelDataType::ValueToCurrency(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? Currency() : AValue.ToCurrency();
}

double TQelDataType::ValueToFloat(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDouble();
}

double TQelDataType::ValueToDecimal(const Variant& AValue)
{
    return QelIsNullOrEmpty(AValue) ? 0 : AValue.ToDouble();
}

QByteArray TQelDataType::ValueToBytes(const Variant& AValue)
{
    return QelVariantToBytes(AValue);
}

// Writers -----------------------------------------------------------------------

Variant TQelDataType::StringToValue(const QString& AString) { return Variant(AString); }
Variant TQelDataType::IntegerToValue(int AInteger) { return Variant(AInteger); }
Variant TQelDataType::ObjectToValue(TObject* AObject)
{
    return QelObjectToVariant(AObject);
}
Variant TQelDataType::BooleanToValue(bool ABoolean) { return Variant(ABoolean); }
// Joins with the same blank that ValueToStringArray splits on, so an element that holds a blank
// itself does not come back as one element.
Variant TQelDataType::StringArrayToValue(const QStringList& AStringArray)
{
    return Variant(JoinText(AStringArray, QStringLiteral(" ")));
}
Variant TQelDataType::PairsToValue(const TQelPairs& APairs)
{
    return Variant(PairsToString(APairs, QStringLiteral(" ")));
}
Variant TQelDataType::DateToValue(TDateTime ADate)
{
    // Cutting towards zero keeps the day on both sides of day 0: 45000.75 becomes 45000 and -1.25
    // becomes -1.
    return Variant::FromDateTime(std::trunc(ADate));
}
Variant TQelDataType::TimeToValue(TDateTime ATime)
{
    double whole = 0;
    // Drops the day and the sign in the same way as ValueToTime, so a stored time has no date in
    // it.
    return Variant::FromDateTime(std::fabs(std::modf(ATime, &whole)));
}
Variant TQelDataType::DateTimeToValue(TDateTime ADateTime) { return Variant::FromDateTime(ADateTime); }
Variant TQelDataType::CurrencyToValue(Currency ACurrency) { return Variant(ACurrency); }
Variant TQelDataType::FloatToValue(double AFloat) { return Variant(AFloat); }
Variant TQelDataType::DecimalToValue(double ADecimal) { return Variant(ADecimal); }
Variant TQelDataType::BytesToValue(const QByteArray& ABytes) { return QelBytesToVariant(ABytes); }
Variant TQelDataType::CharToValue(QChar AChar)
{
    // A null character has no text form and is stored as null, not as a string holding a zero
    // character.
    return AChar.isNull() ? Variant::Null() : Variant(QString(AChar));
}

// Text conversions -----------------------------------------------------------

void TQelDataType::InternalYamlValueToNode(const QString&, TQelNode*, const TFormatSettings&)
{
    // Reached when a type without an override of its own is asked to read YAML, so a new type that
    // can be read from YAML has to override this.
    throw Exception(QStringLiteral("Abstract Error"));
}

// The default text is the same for display and for data and ignores the format settings. Types
// whose text depends on either one override it, and both the JSON and the XML writer call it.
QString TQelDataType::InternalFormatNodeValue(bool, TQelNode* ANode, const TFormatSettings&)
{
    return ANode->AsString();
}

void TQelDataType::InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool, const TFormatSettings&)
{
    ANode->SetAsString(AValue);
}

void TQelDataType::JSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                   const TFormatSettings& AJSFormatSettings)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.JSONValueToNode: Assigned(ANode)"));
    // Empty text and the word "null" in any case are settled before the type is asked, so the
    // overrides called from here need not handle them. This holds for string nodes too: they
    // become null and do not store the word.
    if (AValue.isEmpty() || SameText(AValue, QStringLiteral("null")))
        ANode->SetToNull(false);
    else
        InternalJSONValueToNode(ANode, AValue, AUseJSDateFormat, AJSFormatSettings);
}

// Unlike the JSON reader, this one passes empty text on. A string node stores it, while the
// integer type fails to convert it and raises.
void TQelDataType::YamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.YamlValueToNode: Assigned(ANode)"));
    InternalYamlValueToNode(AYamlValue, ANode, fs);
}

QString TQelDataType::NodeToJSONValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs, bool AQuote,
                                      bool AEmptyNulls)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.NodeToJSONValue: Assigned(ANode)"));
    // The word is returned bare even when AQuote is set, because "null" in quotes would be an
    // ordinary JSON string.
    if (ANode->IsNull())
        return AEmptyNulls ? QString() : QStringLiteral("null");
    const QString text = InternalFormatNodeValue(AForDisplay, ANode, fs);
    if (AQuote)
        return JSONQuotedString(text);
    // Without quotes the caller receives the bare text, but line breaks are still escaped, since
    // JSON allows no raw ones inside a string.
    return JSONEscapeLineBreaks(text);
}

namespace {

// The node's name as an XML element name: a character that no XML name may
// hold (the "~" joining the parts of a composite field, a blank) becomes
// "_", and a name that cannot start one gets a leading "_".
QString XMLElementName(const QString& AName)
{
    auto isNameStart = [](QChar c) { return c.isLetter() || c == u'_'; };
    auto isNameChar = [&](QChar c) { return isNameStart(c) || c.isDigit() || c == u'-' || c == u'.'; };
    QString name = AName;
    // Different names can end up alike here: "A~B" and "A B" both become "A_B".
    for (QChar& c : name)
        if (!isNameChar(c))
            c = u'_';
    // Tested after the replacement, so "~A" has already become "_A" and needs nothing more, while
    // "2nd" becomes "_2nd" and an empty name becomes "_".
    if (name.isEmpty() || !isNameStart(name.at(0)))
        name.prepend(u'_');
    return name;
}

} // namespace

QString TQelDataType::NodeToXMLValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs, bool AEmptyNulls)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.NodeToXMLValue: Assigned(ANode)"));
    QString text = InternalFormatNodeValue(AForDisplay, ANode, fs);
    // Position 0 means that no XML header was found, so the value is plain text and its markup
    // characters are escaped. A value with a header is a document of its own and is embedded as
    // child elements.
    if (XMLHeaderPos(text) == 0) {
        text = XMLEscape(text);
    } else {
        // An XML declaration and a document type may stand only at the top of a document, so both
        // must go before the text is put inside an element.
        StripXMLHeader(text);
        StripXMLDocType(text);
        StripXMLNamespaces(text);
    }
    // The test is on the text and not on the null state, so with AEmptyNulls a node holding an
    // empty string loses its element as well.
    if (AEmptyNulls && text.isEmpty())
        return QString();
    // Name and text are filled in by one call, so a "%1" within the value stays as it is.
    return QStringLiteral("<%1>%2</%1>").arg(XMLElementName(ANode->Name()), text);
}

// The first form that fits the text decides the node's type: integer, float, date or time,
// boolean, and last string. So "12" becomes an integer, "1.5" a float with "." as decimal
// separator, and "true" a boolean. With APreferStrings only dates and times are recognised, and
// "12" stays a string.
void TQelDataType::SetNodeDataTypeAndValueFromYaml(const QString& AYamlValue, TQelNode* ANode,
                                                   const TFormatSettings& fs, bool APreferStrings)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.SetNodeDataTypeAndValueFromYaml: Assigned(ANode)"));
    // Short texts are never tried as dates or times; "12:30" counts as short.
    const bool isShort = AYamlValue.size() <= 5;
    TDateTime dt = 0;
    if (!APreferStrings) {
        int i = 0;
        int64_t i64 = 0;
        double d = 0;
        bool b = false;
        // Only decimal digits make an integer: "$10" or "X1" are texts, not
        // hexadecimal numbers. An integer too large for 32 bits keeps all its
        // digits as a 64-bit integer rather than a rounded float.
        if (isDecimalInteger(AYamlValue)) {
            // The integer tests come before the float test because each of these texts would also
            // parse as a float. "3000000000" is above 2147483647 and is kept as a 64-bit value.
            // Digits beyond 64 bits fail both tests and go on to the float test.
            if (TryStrToInt(AYamlValue, i))
                return ANode->SetAsInteger(i);
            if (TryStrToInt64(AYamlValue, i64))
                return ANode->SetValue(Variant(i64));
        }
        // Words such as "Nan" or "Inf" stay texts.
        if (TryStrToFloat(AYamlValue, d, fs) && std::isfinite(d))
            return ANode->SetAsFloat(d);
        if (!isShort && TryStrToDateTime(AYamlValue, dt, fs))
            return ANode->SetAsDateTime(dt);
        if (!isShort && TryStrToDate(AYamlValue, dt, fs))
            return ANode->SetAsDate(dt);
        if (!isShort && TryStrToTime(AYamlValue, dt, fs))
            return ANode->SetAsTime(dt);
        // Only these two words, in any case, make a boolean. "yes" or "on" stays text.
        if (SameText(AYamlValue, QStringLiteral("True")) || SameText(AYamlValue, QStringLiteral("False"))) {
            TryStrToBool(AYamlValue, b);
            return ANode->SetAsBoolean(b);
        }
        return ANode->SetAsString(AYamlValue);
    }
    if (!isShort && TryStrToDateTime(AYamlValue, dt, fs))
        return ANode->SetAsDateTime(dt);
    if (!isShort && TryStrToDate(AYamlValue, dt, fs))
        return ANode->SetAsDate(dt);
    if (!isShort && TryStrToTime(AYamlValue, dt, fs))
        return ANode->SetAsTime(dt);
    ANode->SetAsString(AYamlValue);
}

// Reads texts such as "Tue Mar 05 2024 14:30:00" by fixed positions. The weekday is not checked,
// and what follows the 24th character, such as a time zone, is ignored, so the result is the clock
// time as written. In the example the time adds 52200 / 86400 of a day, about 0.604.
TDateTime ParseJSDateTime(const QString& AText)
{
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Positions count from 1 here, so the year of the example starts at 12. The month below is cut
    // out with mid directly and counts from 0.
    auto number = [&AText](int pos, int len) {
        const QString part = AText.mid(pos - 1, len);
        int v = 0;
        if (part.size() != len || !TryStrToInt(part, v))
            convertError(AText, "JavaScript date");
        return v;
    };
    if (AText.size() < 24)
        convertError(AText, "JavaScript date");
    const int year = number(12, 4);
    // An unknown month name gives index -1 and so month 0, which the check below refuses. The
    // names are compared with their case.
    const int month = int(months.indexOf(AText.mid(4, 3))) + 1;
    const int day = number(9, 2);
    const int hour = number(17, 2), minute = number(20, 2), second = number(23, 2);
    const QDate date(year, month, day);
    // QDate refuses days that do not exist, such as 30 February. The tests for negative numbers
    // are needed because two characters like "-5" parse as an integer.
    if (month == 0 || !date.isValid() || hour > 23 || minute > 59 || second > 59 || hour < 0 || minute < 0 || second < 0)
        convertError(AText, "JavaScript date");
    return QDateToDays(date) + (hour * 3600 + minute * 60 + second) / double(SecsPerDay);
}

// Per-type behaviour --------------------------------------------------------------

void TQelStringDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings&)
{
    n->SetAsString(v);
}

namespace {
// Shared by the date, time and date-time types. Each of them passes the full result to its own
// setter, so the choice between day and time is made there and not here.
TDateTime jsDate(const QString& v, bool useJS, const TFormatSettings& fs)
{
    if (useJS)
        return ParseJSDateTime(v);
    TDateTime dt = 0;
    if (!TryStrToDateTime(v, dt, fs))
        convertError(v, "date and time");
    return dt;
}

// The kind is 0 for a date, 1 for a time and anything else for both. ValueToString receives no
// format settings, so the global ones apply.
QString formatDate(const Variant& v, int kind)
{
    if (QelIsNullOrEmpty(v))
        return QString();
    double d = 0;
    // A value that cannot be read as a number, such as a free text, is shown unchanged, so asking
    // for the text of a value does not raise for it.
    try {
        d = v.ToDouble();
    } catch (const Exception&) {
        return VarToStr(v);
    }
    switch (kind) {
    case 0: return DateToStr(d, FormatSettings);
    case 1: return TimeToStr(d, FormatSettings);
    default: return DateTimeToStr(d, FormatSettings);
    }
}
} // namespace

void TQelDateDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings& fs)
{
    TDateTime dt = 0;
    if (!TryStrToDate(v, dt, fs))
        convertError(v, "date");
    n->SetAsDate(dt);
}
QString TQelDateDataType::InternalFormatNodeValue(bool, TQelNode* n, const TFormatSettings& fs)
{
    return DateToStr(n->AsDate(), fs);
}
void TQelDateDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool js, const TFormatSettings& fs)
{
    n->SetAsDate(jsDate(v, js, fs));
}
QString TQelDateDataType::ValueToString(const Variant& v) { return formatDate(v, 0); }

void TQelTimeDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings& fs)
{
    TDateTime dt = 0;
    if (!TryStrToTime(v, dt, fs))
        convertError(v, "time");
    n->SetAsTime(dt);
}
QString TQelTimeDataType::InternalFormatNodeValue(bool, TQelNode* n, const TFormatSettings& fs)
{
    // TimeToStr formats with the long pattern, so a copy of the settings carries the short one in
    // its place. The caller's settings stay untouched.
    TFormatSettings shortTime = fs;
    shortTime.LongTimeFormat = fs.ShortTimeFormat;
    return TimeToStr(n->AsTime(), shortTime);
}
void TQelTimeDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool js, const TFormatSettings& fs)
{
    n->SetAsTime(jsDate(v, js, fs));
}
QString TQelTimeDataType::ValueToString(const Variant& v) { return formatDate(v, 1); }

void TQelDateTimeDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings& fs)
{
    TDateTime dt = 0;
    if (!TryStrToDateTime(v, dt, fs))
        convertError(v, "date and time");
    n->SetAsDateTime(dt);
}
QString TQelDateTimeDataType::InternalFormatNodeValue(bool, TQelNode* n, const TFormatSettings& fs)
{
    // Put together from the two halves, so a value at midnight still shows its time.
    return DateToStr(n->AsDate(), fs) + u' ' + TimeToStr(n->AsTime(), fs);
}
void TQelDateTimeDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool js, const TFormatSettings& fs)
{
    n->SetAsDateTime(jsDate(v, js, fs));
}
QString TQelDateTimeDataType::ValueToString(const Variant& v) { return formatDate(v, 2); }

void TQelBooleanDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings&)
{
    // Raises on a text that is no boolean, whereas the JSON reader below takes such a text as
    // false.
    n->SetAsBoolean(StrToBool(v));
}
QString TQelBooleanDataType::InternalFormatNodeValue(bool, TQelNode* n, const TFormatSettings&)
{
    return n->AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
}
void TQelBooleanDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool, const TFormatSettings&)
{
    // "on" is what an HTML form sends for a ticked check box. Any text other than these two words
    // gives false without an error.
    n->SetAsBoolean(SameText(v, QStringLiteral("on")) || SameText(v, QStringLiteral("true")));
}

void TQelIntegerDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings&)
{
    n->SetAsInteger(StrToInt(v));
}
void TQelIntegerDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool, const TFormatSettings& fs)
{
    // JSON input may carry the grouping of the display format, so "1,234" is read as 1234. The
    // YAML reader above does not remove it.
    n->SetAsInteger(StrToInt(withoutThousands(v, fs)));
}

// The formatter below calls this virtual method, so a derived type changes only which accessor of
// the node supplies the number.
double TQelDecimalNumericDataTypeBase::FormattedNumber(TQelNode* ANode)
{
    return ANode->AsFloat();
}
double TQelCurrencyDataType::FormattedNumber(TQelNode* ANode)
{
    return ANode->AsCurrency().ToDouble();
}
double TQelDecimalDataType::FormattedNumber(TQelNode* ANode)
{
    return ANode->AsDecimal();
}
QString TQelDecimalNumericDataTypeBase::InternalFormatNodeValue(bool AForDisplay, TQelNode* n,
                                                                const TFormatSettings& fs)
{
    // The leading comma asks for digit grouping. With two currency decimals, 1234.5 is shown as
    // "1,234.50" for display and written as "1234.50" otherwise, using the separators of fs. The
    // currency decimals apply to floats and decimals too, so 3.14159 comes out as "3.14".
    const QString pattern = (AForDisplay ? QStringLiteral(",0.") : QStringLiteral("0."))
                            + QString(fs.CurrencyDecimals, u'0');
    return FormatFloat(pattern, FormattedNumber(n), fs);
}

void TQelCurrencyDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings&)
{
    Currency c;
    if (!TryStrToCurr(v, c, FormatSettings))
        convertError(v, "currency value");
    n->SetAsCurrency(c);
}
void TQelCurrencyDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool, const TFormatSettings& fs)
{
    const double d = StrToFloat(withoutThousands(v, fs), fs);
    // Currency holds four decimals, so the double is rounded to them first: 1234.56789 times 10000
    // rounds to 12345679, which gives 1234.5679.
    n->SetAsCurrency(Currency::FromDouble(std::round(d * 10000) / 10000));
}

void TQelFloatDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings& fs)
{
    n->SetAsFloat(StrToFloat(v, fs));
}
void TQelFloatDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool, const TFormatSettings& fs)
{
    n->SetAsFloat(StrToFloat(withoutThousands(v, fs), fs));
}

void TQelDecimalDataType::InternalYamlValueToNode(const QString& v, TQelNode* n, const TFormatSettings& fs)
{
    n->SetAsDecimal(StrToFloat(v, fs));
}
void TQelDecimalDataType::InternalJSONValueToNode(TQelNode* n, const QString& v, bool, const TFormatSettings& fs)
{
    n->SetAsDecimal(StrToFloat(withoutThousands(v, fs), fs));
}

// Refuses the text outright, so YAML input cannot put an object handle into a node.
void TQelObjectDataType::InternalYamlValueToNode(const QString&, TQelNode*, const TFormatSettings&)
{
    throw EQelError(QStringLiteral("TQelObjectDataType.InternalYamlValueToNode: Unsupported call."));
}

// Data-set bridges ------------------------------------------------------------------

namespace {

// The operation text is both the key for the translation and the format string, so it needs
// exactly one "%s", filled with the name of the field type.
[[noreturn]] void unsupportedFieldType(const char* operation, TField* AField)
{
    throw EQelError(Format(TranslateText(QString::fromLatin1(operation)), {EnumName(AField->DataType())}));
}

// The node's data type stays as it is while a field's value is stored in it.
class TDataTypeLock
{
public:
    explicit TDataTypeLock(TQelNode* ANode) : FNode(ANode) { FNode->LockDataType(); }
    // Runs also when a conversion raises, so a failed field read does not leave the node locked.
    ~TDataTypeLock() { FNode->UnlockDataType(); }
    // A copy would unlock the node a second time, so copying is ruled out.
    TDataTypeLock(const TDataTypeLock&) = delete;
    TDataTypeLock& operator=(const TDataTypeLock&) = delete;

private:
    TQelNode* FNode;
};

} // namespace

void TQelDataType::FieldValueToNode(TField* AField, TQelNode* ANode)
{
    Assert(AField != nullptr, QStringLiteral("TQelDataType.FieldValueToNode: Assigned(AField)"));
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.FieldValueToNode: Assigned(ANode)"));
    // Taken before the null test, so that setting the node to null is covered as well as storing a
    // value.
    const TDataTypeLock lock(ANode);
    if (AField->IsNull())
        ANode->SetToNull(false);
    else
        InternalFieldValueToNode(AField, ANode);
}

void TQelDataType::NodeToField(TQelNode* ANode, TField* AField)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.NodeToField: Assigned(ANode)"));
    Assert(AField != nullptr, QStringLiteral("TQelDataType.NodeToField: Assigned(AField)"));
    // Nulls are settled here, so InternalNodeToField can call the typed accessors without testing
    // for them. No lock is taken because the node is only read.
    if (ANode->IsNull())
        AField->Clear();
    else
        InternalNodeToField(ANode, AField);
}

void TQelDataType::NodeToParam(TQelNode* ANode, TParam* AParam)
{
    Assert(ANode != nullptr, QStringLiteral("TQelDataType.NodeToParam: Assigned(ANode)"));
    Assert(AParam != nullptr, QStringLiteral("TQelDataType.NodeToParam: Assigned(AParam)"));
    if (!ANode->IsNull()) {
        InternalNodeToParam(ANode, AParam);
        return;
    }
    AParam->Clear();
    // An untyped parameter gets the field type that belongs to this data type, so that the null
    // reaches the database with a type. A parameter whose type is already known keeps it.
    if (AParam->DataType() == TFieldType::ftUnknown) {
        AParam->SetDataType(GetFieldType());
        AParam->SetValue(Variant::Null());
    }
}

// A type that can be sent as a parameter has to override this. The message names the actual class,
// not the base.
void TQelDataType::InternalNodeToParam(TQelNode*, TParam*)
{
    throw EQelError(Format(TranslateText(QStringLiteral("%s.InternalNodeToParam: Unsupported call.")),
                           {ClassName()}));
}

// The column's type picks the setter, not the node's own type. Types with a fixed target override
// this and use one accessor throughout, and the boolean type falls back on it. A column type
// outside the list raises.
void TQelDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    using enum TFieldType;
    switch (AField->DataType()) {
    case ftString: case ftMemo: case ftFixedChar: case ftWideString: case ftWideMemo:
        ANode->SetAsString(AField->AsString());
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        ANode->SetAsInteger(AField->AsInteger());
        break;
    case ftBoolean: ANode->SetAsBoolean(AField->AsBoolean()); break;
    case ftFloat: ANode->SetAsFloat(AField->AsFloat()); break;
    case ftCurrency: ANode->SetAsCurrency(AField->AsCurrency()); break;
    case ftBCD: case ftFMTBcd: ANode->SetAsDecimal(AField->AsFloat()); break;
    case ftDate: ANode->SetAsDate(AField->AsDateTime()); break;
    case ftTime: ANode->SetAsTime(AField->AsDateTime()); break;
    case ftDateTime: case ftTimeStamp: ANode->SetAsDateTime(AField->AsDateTime()); break;
    case ftBlob: ANode->SetAsBytes(AField->AsBytes()); break;
    default:
        unsupportedFieldType("TQelDataType.InternalFieldValueToNode: Field data type %s not supported.", AField);
    }
}

// The column decides the conversion here too: an integer node bound for a string column is written
// as its text.
void TQelDataType::InternalNodeToField(TQelNode* ANode, TField* AField)
{
    using enum TFieldType;
    switch (AField->DataType()) {
    case ftString: case ftMemo: case ftFixedChar: case ftWideString: case ftWideMemo:
        AField->SetAsString(ANode->AsString());
        break;
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        AField->SetAsInteger(ANode->AsInteger());
        break;
    case ftBoolean: AField->SetAsBoolean(ANode->AsBoolean()); break;
    case ftFloat: AField->SetAsFloat(ANode->AsFloat()); break;
    case ftCurrency: AField->SetAsCurrency(ANode->AsCurrency()); break;
    case ftBCD: case ftFMTBcd: AField->SetAsFloat(ANode->AsDecimal()); break;
    case ftDate: AField->SetAsDateTime(ANode->AsDate()); break;
    case ftTime: AField->SetAsDateTime(ANode->AsTime()); break;
    case ftDateTime: case ftTimeStamp: AField->SetAsDateTime(ANode->AsDateTime()); break;
    case ftBlob: AField->SetAsBytes(ANode->AsBytes()); break;
    default:
        unsupportedFieldType("TQelDataType.InternalNodeToField: Field data type %s not supported.", AField);
    }
}

void TQelStringDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsString(ANode->AsString());
}
// Asks for text whatever the column's type is, so it is not bound to the list of types in the base
// method.
void TQelStringDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsString(AField->AsString());
}

void TQelBlobDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    TBytesStream stream(ANode->AsBytes());
    AParam->LoadFromStream(stream, TFieldType::ftBlob);
}

void TQelDateDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsDate(ANode->AsDate());
}
// A timestamp column is stored as a date too, where the base method would choose SetAsDateTime by
// the column's type.
void TQelDateDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsDate(AField->AsDateTime());
}

void TQelTimeDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsTime(ANode->AsTime());
}
void TQelTimeDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsTime(AField->AsDateTime());
}

void TQelDateTimeDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsDateTime(ANode->AsDateTime());
}
void TQelDateTimeDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsDateTime(AField->AsDateTime());
}

void TQelBooleanDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsBoolean(ANode->AsBoolean());
}
void TQelBooleanDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    using enum TFieldType;
    switch (AField->DataType()) {
    case ftString: case ftFixedChar: case ftWideString: case ftFixedWideChar: {
        const QString text = AField->AsString();
        bool value = false;
        // The words match in any case, and once one has matched the result stays true. Other text
        // gives false without an error.
        for (const char* word : {"true", "t", "y", "yes", "on"})
            value = value || SameText(text, QLatin1String(word));
        ANode->SetAsBoolean(value);
        break;
    }
    // Only 1 counts as true, so 2 and -1 both give false.
    case ftSmallint: case ftInteger: ANode->SetAsBoolean(AField->AsInteger() == 1); break;
    case ftBoolean: ANode->SetAsBoolean(AField->AsBoolean()); break;
    default: TQelDataType::InternalFieldValueToNode(AField, ANode);
    }
}

void TQelIntegerDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    // a 64-bit value goes back whole
    const Variant value = ANode->Value();
    // An unsigned 32-bit value is in this group because it can reach 4294967295, which a signed
    // 32-bit integer cannot hold.
    if (value.VType() == varInt64 || value.VType() == varUInt64 || value.VType() == varLongWord)
        AParam->SetAsLargeInt(value.ToInt64());
    else
        AParam->SetAsInteger(ANode->AsInteger());
}
void TQelIntegerDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    // every integer column fits a 64-bit value; a BIGINT beyond 32 bits
    // keeps every digit
    if (AField->DataType() == TFieldType::ftLargeint || AField->DataType() == TFieldType::ftLongWord) {
        const qint64 value = AField->AsLargeInt();
        // A value within 32 bits is stored as a plain integer, so 42 looks the same from either
        // kind of column. 3000000000 is stored as a 64-bit Variant, and InternalNodeToParam
        // recognises it by that type when it is sent back.
        if (value >= INT32_MIN && value <= INT32_MAX)
            ANode->SetAsInteger(int(value));
        else
            ANode->SetValue(Variant(value));
        return;
    }
    ANode->SetAsInteger(AField->AsInteger());
}

void TQelCurrencyDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsCurrency(ANode->AsCurrency());
}
void TQelCurrencyDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsCurrency(AField->AsCurrency());
}

void TQelFloatDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    AParam->SetAsFloat(ANode->AsFloat());
}
void TQelFloatDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    ANode->SetAsFloat(AField->AsFloat());
}

void TQelDecimalDataType::InternalNodeToParam(TQelNode* ANode, TParam* AParam)
{
    // an exact text kept from the database goes back unchanged
    const Variant value = ANode->Value();
    // A text value comes from InternalFieldValueToNode below. The parameter's type is named
    // outright, because the text alone would pass for a string.
    if (value.VType() == varUString || value.VType() == varString) {
        AParam->SetDataType(TFieldType::ftFMTBcd);
        AParam->SetValue(value);
        return;
    }
    AParam->SetAsFMTBCD(ANode->AsDecimal());
}
void TQelDecimalDataType::InternalFieldValueToNode(TField* AField, TQelNode* ANode)
{
    if (AField->DataType() == TFieldType::ftFMTBcd || AField->DataType() == TFieldType::ftBCD) {
        // a value with more digits than a double holds keeps its exact
        // text ("." as separator); any other one is stored as a number
        QString text = AField->AsString();
        text.replace(FormatSettings.DecimalSeparator, u'.');
        bool ok = false;
        const double number = text.toDouble(&ok);
        const qsizetype point = text.indexOf(u'.');
        const int scale = point < 0 ? 0 : int(text.size() - point - 1);
        // The number is printed again with as many decimals as the text has, and a difference
        // means that the double lost digits. "1234.50" comes back the same and is stored as a
        // number. "12345678901234567.89" comes back as "12345678901234568.00", so its text is
        // kept.
        if (ok && QString::number(number, 'f', scale) != text) {
            ANode->SetValue(Variant(text));
            return;
        }
    }
    ANode->SetAsDecimal(AField->AsFloat());
}

void TQelObjectDataType::InternalFieldValueToNode(TField*, TQelNode*)
{
    throw EQelError(TranslateText(QStringLiteral("TQelObjectDataType.InternalFieldValueToNode: Unsupported call.")));
}

// Registry and factory --------------------------------------------------------------

namespace {
// Kept inside a function, the pointer exists from the first call and does not depend on the order
// in which static objects are set up. It is returned by reference so that UnregisterQelDataTypes
// can reset it.
std::unique_ptr<TQelDataTypeRegistry>& registryInstance()
{
    static std::unique_ptr<TQelDataTypeRegistry> r;
    return r;
}
std::unique_ptr<TQelDataTypeFactory>& factoryInstance()
{
    static std::unique_ptr<TQelDataTypeFactory> f;
    return f;
}
// The standard types in their order of registration.
QList<const TClassInfo*> standardTypes()
{
    // Registering and unregistering both walk this list, so a new standard type is added here. The
    // base classes are left out because they are no types of their own.
    return {&TQelStringDataType::ClassInfo(),   &TQelMemoDataType::ClassInfo(),
            &TQelBlobDataType::ClassInfo(),     &TQelIntegerDataType::ClassInfo(),
            &TQelDateDataType::ClassInfo(),     &TQelTimeDataType::ClassInfo(),
            &TQelDateTimeDataType::ClassInfo(), &TQelBooleanDataType::ClassInfo(),
            &TQelFloatDataType::ClassInfo(),    &TQelCurrencyDataType::ClassInfo(),
            &TQelDecimalDataType::ClassInfo(),  &TQelObjectDataType::ClassInfo()};
}
} // namespace

// Created on first use and without a lock, so the first call belongs in the start-up phase, where
// RegisterQelDataTypes makes it.
TQelDataTypeRegistry* DataTypeRegistry()
{
    auto& r = registryInstance();
    if (!r)
        r = std::make_unique<TQelDataTypeRegistry>();
    return r.get();
}

TQelDataTypeFactory* DataTypeFactory()
{
    auto& f = factoryInstance();
    // The factory is given the registry's pointer and keeps using that registry, so the registry
    // has to outlive it.
    if (!f)
        f = std::make_unique<TQelDataTypeFactory>(DataTypeRegistry());
    return f.get();
}

void RegisterQelDataTypes()
{
    for (const TClassInfo* cls : standardTypes())
        if (!DataTypeRegistry()->HasClass(typeNameOf(*cls)))
            DataTypeRegistry()->RegisterClass(typeNameOf(*cls), cls);
    // The shared instances exist before any thread asks for them.
    for (const TClassInfo* cls : standardTypes())
        DataTypeFactory()->GetDataType(typeNameOf(*cls));
}

void UnregisterQelDataTypes()
{
    for (const TClassInfo* cls : standardTypes())
        DataTypeRegistry()->UnregisterClass(typeNameOf(*cls));
    // The factory goes first because it was built on the registry. Its destructor also deletes the
    // shared data types.
    factoryInstance().reset();
    registryInstance().reset();
}

TQelDataTypeFactory::~TQelDataTypeFactory()
{
    qDeleteAll(FDataTypes);
}

TQelDataType* TQelDataTypeFactory::GetDataType(const QString& AId)
{
    // Held from the lookup to the insertion, so two threads asking for the same new name cannot
    // each create an instance.
    QMutexLocker locker(&FLock);
    auto it = FDataTypes.constFind(AId);
    if (it != FDataTypes.constEnd())
        return *it;
    // The smart pointer holds the object until the cast is done, so it is freed should the cast
    // raise. After release the map is its only owner, and the destructor deletes it.
    std::unique_ptr<TObject> object(CreateObject(AId));
    TQelDataType* type = As<TQelDataType>(object.get());
    object.release();
    FDataTypes.insert(AId, type);
    return type;
}

// Looks the class up by its short name, so both overloads return the same shared instance, and the
// class has to be registered under that name.
TQelDataType* TQelDataTypeFactory::GetDataType(TQelDataTypeClass ADataTypeClass)
{
    return GetDataType(typeNameOf(*ADataTypeClass));
}
