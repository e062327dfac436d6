#include "PersaJSON.h"

#include "PersaStreamable.h"

#include <QLocale>
#include <QStringDecoder>
#include <cmath>

// ---- Values -------------------------------------------------------------------------------

TPersaJsonValue TPersaJsonValue::Boolean(bool value)
{
    TPersaJsonValue result;
    result.FKind = TKind::jkBoolean;
    result.FBoolean = value;
    return result;
}

TPersaJsonValue TPersaJsonValue::Number(const QString& text)
{
    if (!PersaIsJsonNumber(text))
        throw EPersaStreamError(QStringLiteral("\"%s\" is not a JSON number"), {text});
    TPersaJsonValue result;
    result.FKind = TKind::jkNumber;
    result.FText = text;
    return result;
}

TPersaJsonValue TPersaJsonValue::Number(int64_t value)
{
    TPersaJsonValue result;
    result.FKind = TKind::jkNumber;
    result.FText = QString::number(static_cast<qlonglong>(value));
    return result;
}

TPersaJsonValue TPersaJsonValue::Number(double value)
{
    if (!std::isfinite(value))
        throw EPersaStreamError(QStringLiteral("A JSON number cannot hold NaN or an infinity"));
    TPersaJsonValue result;
    result.FKind = TKind::jkNumber;
    if (value == 0)
        result.FText = std::signbit(value) ? QStringLiteral("-0") : QStringLiteral("0");
    else
        result.FText = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!PersaIsJsonNumber(result.FText))
        throw EPersaStreamError(QStringLiteral("\"%s\" is not a JSON number"), {result.FText});
    return result;
}

TPersaJsonValue TPersaJsonValue::String(const QString& value)
{
    TPersaJsonValue result;
    result.FKind = TKind::jkString;
    result.FText = value;
    return result;
}

TPersaJsonValue TPersaJsonValue::Array()
{
    TPersaJsonValue result;
    result.FKind = TKind::jkArray;
    return result;
}

TPersaJsonValue TPersaJsonValue::Object()
{
    TPersaJsonValue result;
    result.FKind = TKind::jkObject;
    return result;
}

void TPersaJsonValue::Append(TPersaJsonValue value)
{
    FItems.push_back(std::move(value));
}

void TPersaJsonValue::Add(const QString& name, TPersaJsonValue value)
{
    if (Find(name))
        throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" is repeated"), {name});
    FMembers.emplace_back(name, std::move(value));
}

const TPersaJsonValue* TPersaJsonValue::Find(const QString& name) const
{
    for (const TMember& member : FMembers)
        if (member.first == name)
            return &member.second;
    return nullptr;
}

bool TPersaJsonValue::operator==(const TPersaJsonValue& other) const
{
    if (FKind != other.FKind)
        return false;
    switch (FKind) {
    case TKind::jkNull:
        return true;
    case TKind::jkBoolean:
        return FBoolean == other.FBoolean;
    case TKind::jkNumber:
    case TKind::jkString:
        return FText == other.FText;
    case TKind::jkArray:
        return FItems == other.FItems;
    case TKind::jkObject:
        return FMembers == other.FMembers;
    }
    return false;
}

bool PersaIsJsonNumber(const QString& text)
{
    const int n = text.size();
    int i = 0;
    auto digit = [&](int at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digit(i))
        return false;
    if (text[i] == u'0')
        ++i;
    else
        while (digit(i))
            ++i;
    if (i < n && text[i] == u'.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == n;
}

// ---- Writer -------------------------------------------------------------------------------

namespace {

void writeString(QString& out, const QString& value)
{
    static const char hex[] = "0123456789abcdef";
    out += u'"';
    const int n = value.size();
    for (int i = 0; i < n; ++i) {
        const char16_t c = value[i].unicode();
        switch (c) {
        case u'"': out += QStringLiteral("\\\""); continue;
        case u'\\': out += QStringLiteral("\\\\"); continue;
        case u'\b': out += QStringLiteral("\\b"); continue;
        case u'\f': out += QStringLiteral("\\f"); continue;
        case u'\n': out += QStringLiteral("\\n"); continue;
        case u'\r': out += QStringLiteral("\\r"); continue;
        case u'\t': out += QStringLiteral("\\t"); continue;
        default: break;
        }
        bool escape = c < 0x20 || c == 0x7f;
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(value[i + 1].unicode())) {
                out += QChar(c);
                out += value[++i];
                continue;
            }
            escape = true;
        } else if (QChar::isLowSurrogate(c)) {
            escape = true;
        }
        if (escape) {
            out += QStringLiteral("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                out += QLatin1Char(hex[(c >> shift) & 0xf]);
        } else {
            out += QChar(c);
        }
    }
    out += u'"';
}

void newLine(QString& out, bool pretty, int depth)
{
    if (!pretty)
        return;
    out += u'\n';
    out += QString(depth * 2, u' ');
}

void writeValue(QString& out, const TPersaJsonValue& value, bool pretty, int depth)
{
    using K = TPersaJsonValue::TKind;
    switch (value.Kind()) {
    case K::jkNull:
        out += QStringLiteral("null");
        break;
    case K::jkBoolean:
        out += value.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    case K::jkNumber:
        out += value.Text();
        break;
    case K::jkString:
        writeString(out, value.Text());
        break;
    case K::jkArray: {
        out += u'[';
        bool first = true;
        for (const TPersaJsonValue& item : value.Items()) {
            if (!first)
                out += u',';
            first = false;
            newLine(out, pretty, depth + 1);
            writeValue(out, item, pretty, depth + 1);
        }
        if (!first)
            newLine(out, pretty, depth);
        out += u']';
        break;
    }
    case K::jkObject: {
        out += u'{';
        bool first = true;
        for (const TPersaJsonValue::TMember& member : value.Members()) {
            if (!first)
                out += u',';
            first = false;
            newLine(out, pretty, depth + 1);
            writeString(out, member.first);
            out += pretty ? QStringLiteral(": ") : QStringLiteral(":");
            writeValue(out, member.second, pretty, depth + 1);
        }
        if (!first)
            newLine(out, pretty, depth);
        out += u'}';
        break;
    }
    }
}

} // namespace

QString PersaJsonToText(const TPersaJsonValue& value, bool pretty)
{
    QString out;
    writeValue(out, value, pretty, 0);
    return out;
}

QByteArray PersaJsonToUtf8(const TPersaJsonValue& value, bool pretty)
{
    // Lone surrogates are escaped, so the text converts to UTF-8 exactly.
    return PersaJsonToText(value, pretty).toUtf8();
}

// ---- Reader -------------------------------------------------------------------------------

namespace {

class TJsonParser
{
public:
    explicit TJsonParser(const QString& text) : FText(text) {}

    TPersaJsonValue Parse()
    {
        if (FPos < FText.size() && FText[FPos] == QChar(0xfeff))
            ++FPos;
        skipBlanks();
        TPersaJsonValue value = parseValue(0);
        skipBlanks();
        if (FPos < FText.size())
            fail(QStringLiteral("unexpected text after the value"));
        return value;
    }

    [[noreturn]] void fail(const QString& what) const { failAt(FPos, what); }

    [[noreturn]] void failAt(int pos, const QString& what) const
    {
        int line = 1;
        int column = 1;
        for (int i = 0; i < pos && i < FText.size(); ++i) {
            if (FText[i] == u'\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        throw EPersaStreamError(QStringLiteral("Invalid JSON at line %d, column %d: %s"), {line, column, what});
    }

private:
    bool atEnd() const { return FPos >= FText.size(); }
    char16_t peek() const { return atEnd() ? 0 : FText[FPos].unicode(); }

    void skipBlanks()
    {
        while (!atEnd()) {
            const char16_t c = peek();
            if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
                break;
            ++FPos;
        }
    }

    void expectWord(const char* word)
    {
        const int start = FPos;
        for (const char* p = word; *p; ++p) {
            if (peek() != char16_t(*p))
                failAt(start, QStringLiteral("unexpected character"));
            ++FPos;
        }
    }

    TPersaJsonValue parseValue(int depth)
    {
        if (atEnd())
            fail(QStringLiteral("a value is missing"));
        const char16_t c = peek();
        switch (c) {
        case u'{':
            return parseObject(depth + 1);
        case u'[':
            return parseArray(depth + 1);
        case u'"':
            return TPersaJsonValue::String(parseString());
        case u't':
            expectWord("true");
            return TPersaJsonValue::Boolean(true);
        case u'f':
            expectWord("false");
            return TPersaJsonValue::Boolean(false);
        case u'n':
            expectWord("null");
            return TPersaJsonValue::Null();
        default:
            if (c == u'-' || (c >= u'0' && c <= u'9'))
                return parseNumber();
            fail(QStringLiteral("unexpected character"));
        }
    }

    TPersaJsonValue parseNumber()
    {
        const int start = FPos;
        while (!atEnd()) {
            const char16_t c = peek();
            if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
                break;
            ++FPos;
        }
        const QString text = FText.mid(start, FPos - start);
        if (!PersaIsJsonNumber(text))
            failAt(start, QStringLiteral("\"%1\" is not a number").arg(text));
        return TPersaJsonValue::Number(text);
    }

    int hexDigit(int at) const
    {
        const char16_t c = at < FText.size() ? FText[at].unicode() : 0;
        if (c >= u'0' && c <= u'9')
            return c - u'0';
        if (c >= u'a' && c <= u'f')
            return c - u'a' + 10;
        if (c >= u'A' && c <= u'F')
            return c - u'A' + 10;
        failAt(at, QStringLiteral("a \\u escape needs four hexadecimal digits"));
    }

    QString parseString()
    {
        ++FPos; // the opening quote
        QString result;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("the string is not closed"));
            const char16_t c = peek();
            if (c == u'"') {
                ++FPos;
                return result;
            }
            if (c < 0x20)
                fail(QStringLiteral("a control character must be escaped in a string"));
            if (c != u'\\') {
                result += QChar(c);
                ++FPos;
                continue;
            }
            ++FPos;
            const char16_t e = peek();
            switch (e) {
            case u'"': result += u'"'; break;
            case u'\\': result += u'\\'; break;
            case u'/': result += u'/'; break;
            case u'b': result += u'\b'; break;
            case u'f': result += u'\f'; break;
            case u'n': result += u'\n'; break;
            case u'r': result += u'\r'; break;
            case u't': result += u'\t'; break;
            case u'u': {
                int code = 0;
                for (int k = 1; k <= 4; ++k)
                    code = code * 16 + hexDigit(FPos + k);
                result += QChar(char16_t(code));
                FPos += 4;
                break;
            }
            default:
                fail(QStringLiteral("unknown escape"));
            }
            ++FPos;
        }
    }

    TPersaJsonValue parseArray(int depth)
    {
        if (depth > PersaJsonMaxDepth)
            fail(QStringLiteral("nested too deep"));
        ++FPos;
        TPersaJsonValue result = TPersaJsonValue::Array();
        skipBlanks();
        if (peek() == u']') {
            ++FPos;
            return result;
        }
        for (;;) {
            skipBlanks();
            result.Append(parseValue(depth));
            skipBlanks();
            if (peek() == u',') {
                ++FPos;
                continue;
            }
            if (peek() == u']') {
                ++FPos;
                return result;
            }
            fail(atEnd() ? QStringLiteral("the array is not closed") : QStringLiteral("expected ',' or ']'"));
        }
    }

    TPersaJsonValue parseObject(int depth)
    {
        if (depth > PersaJsonMaxDepth)
            fail(QStringLiteral("nested too deep"));
        ++FPos;
        TPersaJsonValue result = TPersaJsonValue::Object();
        skipBlanks();
        if (peek() == u'}') {
            ++FPos;
            return result;
        }
        for (;;) {
            skipBlanks();
            if (peek() != u'"')
                fail(atEnd() ? QStringLiteral("the object is not closed") : QStringLiteral("a member name is expected"));
            const int namePos = FPos;
            const QString name = parseString();
            if (result.Find(name))
                failAt(namePos, QStringLiteral("the member \"%1\" is repeated").arg(name));
            skipBlanks();
            if (peek() != u':')
                fail(QStringLiteral("expected ':'"));
            ++FPos;
            skipBlanks();
            result.Add(name, parseValue(depth));
            skipBlanks();
            if (peek() == u',') {
                ++FPos;
                continue;
            }
            if (peek() == u'}') {
                ++FPos;
                return result;
            }
            fail(atEnd() ? QStringLiteral("the object is not closed") : QStringLiteral("expected ',' or '}'"));
        }
    }

    const QString& FText;
    int FPos = 0;
};

} // namespace

TPersaJsonValue PersaParseJson(const QString& text)
{
    return TJsonParser(text).Parse();
}

TPersaJsonValue PersaParseJson(const QByteArray& utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(utf8);
    if (decoder.hasError()) {
        // Find the first bad byte's place by decoding growing prefixes.
        int line = 1;
        int column = 1;
        int good = 0;
        while (good < utf8.size()) {
            int len = 1;
            const unsigned char b = static_cast<unsigned char>(utf8[good]);
            if (b >= 0xf0) len = 4;
            else if (b >= 0xe0) len = 3;
            else if (b >= 0xc0) len = 2;
            QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            const QString piece = d.decode(utf8.mid(good, len));
            if (d.hasError() || good + len > utf8.size() || (b >= 0x80 && b < 0xc0))
                break;
            if (b == '\n') {
                ++line;
                column = 1;
            } else {
                column += piece.size();
            }
            good += len;
        }
        throw EPersaStreamError(QStringLiteral("Invalid JSON at line %d, column %d: the text is not UTF-8"),
                                {line, column});
    }
    return PersaParseJson(text);
}

// ---- Persistent objects ------------------------------------------------------------------

#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaMetadata.h"
#include "PersaObject.h"

#include "Currency.h"
#include "DateTime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString utcFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");

QString currencyText(Currency value)
{
    const int64_t raw = value.Raw();
    // The magnitude as unsigned: the lowest raw value has no positive twin.
    const uint64_t magnitude = raw < 0 ? uint64_t(0) - uint64_t(raw) : uint64_t(raw);
    QString text = QString::number(qulonglong(magnitude / 10000));
    QString fraction = QStringLiteral("%1").arg(qulonglong(magnitude % 10000), 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(u'0'))
        fraction.chop(1);
    if (!fraction.isEmpty())
        text += u'.' + fraction;
    return raw < 0 ? u'-' + text : text;
}

// The exact raw value of a decimal text with at most four decimals and no
// exponent; false when the text has another form or is out of range.
bool currencyFromText(const QString& text, Currency& value)
{
    static const QRegularExpression pattern(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const bool negative = !match.captured(1).isEmpty();
    const QString whole = match.captured(2);
    const QString fraction = match.captured(3).leftJustified(4, u'0');
    bool ok = false;
    const qulonglong units = whole.toULongLong(&ok);
    if (!ok || units > qulonglong(INT64_MAX) / 10000 + 1)
        return false;
    const uint64_t magnitude = uint64_t(units) * 10000 + fraction.toULongLong();
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1 : uint64_t(INT64_MAX);
    if (magnitude > limit)
        return false;
    value = Currency::FromRaw(negative ? int64_t(uint64_t(0) - magnitude) : int64_t(magnitude));
    return true;
}

[[noreturn]] void wrongValue(const TPersaObject* object, const QString& name)
{
    throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" of %s holds no value of its kind"),
                            {name, object->ClassName()});
}

TPersaJsonValue attributeValue(TPersaAttribute* attribute)
{
    if (auto* integer = dynamic_cast<TPersaInteger*>(attribute))
        return TPersaJsonValue::Number(int64_t(integer->AsInteger()));
    if (auto* real = dynamic_cast<TPersaFloat*>(attribute))
        return TPersaJsonValue::Number(real->AsFloat());
    if (auto* currency = dynamic_cast<TPersaCurrency*>(attribute))
        return TPersaJsonValue::Number(currencyText(currency->AsCurrency()));
    if (auto* boolean = dynamic_cast<TPersaBoolean*>(attribute))
        return TPersaJsonValue::Boolean(boolean->AsBoolean());
    if (auto* string = dynamic_cast<TPersaString*>(attribute))
        return TPersaJsonValue::String(string->AsString());
    if (dynamic_cast<TPersaDate*>(attribute))
        return TPersaJsonValue::String(DateTimeToQDateTime(attribute->AsDateTime()).date().toString(dateFormat));
    if (dynamic_cast<TPersaTime*>(attribute))
        return TPersaJsonValue::String(DateTimeToQDateTime(attribute->AsDateTime()).time().toString(timeFormat));
    if (dynamic_cast<TPersaCustomDateTime*>(attribute))
        return TPersaJsonValue::String(
            DateTimeToQDateTime(attribute->AsDateTime()).toUTC().toString(utcFormat));
    if (auto* memo = dynamic_cast<TPersaMemo*>(attribute))
        return TPersaJsonValue::String(memo->GetValue());
    if (auto* blob = dynamic_cast<TPersaBlob*>(attribute))
        return TPersaJsonValue::String(QString::fromLatin1(blob->Bytes().toBase64()));
    throw EPersaStreamError(QStringLiteral("The attribute %s of %s has no JSON form"),
                            {attribute->Name(), attribute->Owner() ? attribute->Owner()->ClassName() : QString()});
}

// Checks the value and, with `apply`, stores it.
void setAttribute(TPersaObject* object, TPersaAttribute* attribute, const QString& name,
                  const TPersaJsonValue& value, bool apply)
{
    using K = TPersaJsonValue::TKind;
    const K kind = value.Kind();
    const QString& text = value.Text();
    if (auto* integer = dynamic_cast<TPersaInteger*>(attribute)) {
        bool ok = false;
        const int number = text.toInt(&ok);
        if (kind != K::jkNumber || !ok)
            wrongValue(object, name);
        if (apply)
            integer->SetAsInteger(number);
    } else if (auto* real = dynamic_cast<TPersaFloat*>(attribute)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        if (kind != K::jkNumber || !ok || !std::isfinite(number))
            wrongValue(object, name);
        if (apply)
            real->SetAsFloat(number);
    } else if (auto* currency = dynamic_cast<TPersaCurrency*>(attribute)) {
        Currency number;
        if (kind != K::jkNumber || !currencyFromText(text, number))
            wrongValue(object, name);
        if (apply)
            currency->SetAsCurrency(number);
    } else if (auto* boolean = dynamic_cast<TPersaBoolean*>(attribute)) {
        if (kind != K::jkBoolean)
            wrongValue(object, name);
        if (apply)
            boolean->SetAsBoolean(value.AsBoolean());
    } else if (auto* string = dynamic_cast<TPersaString*>(attribute)) {
        if (kind != K::jkString)
            wrongValue(object, name);
        if (apply)
            string->SetAsString(text);
    } else if (dynamic_cast<TPersaDate*>(attribute)) {
        const QDate date = QDate::fromString(text, dateFormat);
        if (kind != K::jkString || !date.isValid())
            wrongValue(object, name);
        if (apply)
            attribute->SetAsDateTime(QDateTimeToDateTime(QDateTime(date, QTime(0, 0))));
    } else if (dynamic_cast<TPersaTime*>(attribute)) {
        const QTime time = QTime::fromString(text, timeFormat);
        if (kind != K::jkString || !time.isValid())
            wrongValue(object, name);
        if (apply)
            attribute->SetAsDateTime(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), time)));
    } else if (dynamic_cast<TPersaCustomDateTime*>(attribute)) {
        QDateTime at = QDateTime::fromString(text, utcFormat);
        if (kind != K::jkString || !at.isValid())
            wrongValue(object, name);
        at.setTimeZone(QTimeZone::utc());
        if (apply)
            attribute->SetAsDateTime(QDateTimeToDateTime(at.toLocalTime()));
    } else if (auto* memo = dynamic_cast<TPersaMemo*>(attribute)) {
        if (kind != K::jkString)
            wrongValue(object, name);
        if (apply)
            memo->SetValue(text);
    } else if (auto* blob = dynamic_cast<TPersaBlob*>(attribute)) {
        const auto decoded =
            QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        if (kind != K::jkString || !decoded || text.toLatin1() != decoded.decoded.toBase64())
            wrongValue(object, name);
        if (apply)
            blob->SetBytes(decoded.decoded);
    } else {
        throw EPersaStreamError(QStringLiteral("The attribute %s of %s has no JSON form"),
                                {name, object->ClassName()});
    }
}

} // namespace

TPersaJsonValue PersaObjectToJson(TPersaObject* object)
{
    TPersaJsonValue result = TPersaJsonValue::Object();
    result.Add(QStringLiteral("ClassName"), TPersaJsonValue::String(object->ClassName()));
    if (!object->Id().isEmpty())
        result.Add(QStringLiteral("Id"), TPersaJsonValue::String(object->Id()));
    if (TPersaAttributeMap* map = object->Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i) {
            const QString name = map->Items(i)->Name();
            TPersaAttribute* attribute = object->AttributeByName(name);
            if (attribute->IsMandatory() || !attribute->IsDefault())
                result.Add(name, attributeValue(attribute));
        }
    return result;
}

void PersaJsonToObject(const TPersaJsonValue& value, TPersaObject* object)
{
    if (value.Kind() != TPersaJsonValue::TKind::jkObject)
        throw EPersaStreamError(QStringLiteral("A JSON object is needed to read %s"), {object->ClassName()});
    // Every member is checked before the first is stored: a refused text
    // leaves the object as it was.
    for (bool apply : {false, true})
        for (const TPersaJsonValue::TMember& member : value.Members()) {
            const QString& name = member.first;
            if (name == QLatin1String("ClassName"))
                continue;
            if (name == QLatin1String("Id")) {
                if (member.second.Kind() != TPersaJsonValue::TKind::jkString)
                    wrongValue(object, name);
                if (apply)
                    object->SetId(member.second.Text());
                continue;
            }
            TPersaAttribute* attribute = object->FindAttribute(name);
            if (!attribute)
                throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" names no attribute of %s"),
                                        {name, object->ClassName()});
            setAttribute(object, attribute, name, member.second, apply);
        }
}
