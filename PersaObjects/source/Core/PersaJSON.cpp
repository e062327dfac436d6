/*
 * Converts three ways in both directions: JSON text to and from a tree of TPersaJsonValue, and
 * that tree to and from persistent objects and model metadata. Writing walks an object's
 * attributes or properties, asks the configuration for a serialiser of the member's class, and
 * otherwise uses the built-in forms of simple values. Reading works in two passes: it checks
 * members and collects closures, then runs them to store. A static stack of the objects being
 * written turns a repeated object into a reference. Parsed values must outlive the steps, because
 * several closures point into them.
 */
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

// The text is kept as it came and never turned into a double, so a value such as 1.50 or one with
// twenty digits comes out again character for character. The grammar check lets the writer copy
// the text without looking at it again.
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
    // No grammar check is needed here: the decimal text of an integer, such as -12, has the form
    // that PersaIsJsonNumber accepts.
    TPersaJsonValue result;
    result.FKind = TKind::jkNumber;
    result.FText = QString::number(static_cast<qlonglong>(value));
    return result;
}

TPersaJsonValue TPersaJsonValue::Number(double value)
{
    // NaN and the infinities have no JSON spelling, so they are refused before any text is made.
    if (!std::isfinite(value))
        throw EPersaStreamError(QStringLiteral("A JSON number cannot hold NaN or an infinity"));
    TPersaJsonValue result;
    result.FKind = TKind::jkNumber;
    // Zero is spelled out by hand to keep its sign: -0.0 compares equal to 0, and signbit then
    // chooses "-0", which a reader turns back into a negative zero. Other values get the shortest
    // text that reads back as the same double, so 0.1 gives "0.1" and 1e21 gives "1e+21".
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

// Meant for a value made by Array(). Comparison and writing look at the items only when the kind
// is jkArray, so items added to another kind would stay unseen.
void TPersaJsonValue::Append(TPersaJsonValue value)
{
    FItems.push_back(std::move(value));
}

// Members keep the order in which they are added, and that is the order of the written text. The
// name is searched for first, from the front, so filling a large object costs time that grows with
// the square of its member count.
void TPersaJsonValue::Add(const QString& name, TPersaJsonValue value)
{
    if (Find(name))
        throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" is repeated"), {name});
    FMembers.emplace_back(name, std::move(value));
}

// Names are compared exactly, letter case included. The result points into this value and must not
// be used after the value is gone; nullptr means that there is no such member, which differs from
// a member that holds null.
const TPersaJsonValue* TPersaJsonValue::Find(const QString& name) const
{
    for (const TMember& member : FMembers)
        if (member.first == name)
            return &member.second;
    return nullptr;
}

// Equality is that of the tree as written, not of its meaning: the numbers 1 and 1.0 differ
// because their texts differ, and {"a":1,"b":2} differs from the same members in the other order.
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

// Walks the JSON number grammar with one index and accepts just when the whole text is used up.
// "-0.5e+3" passes. "01" fails because the index stops after the leading zero, "1." and ".5" fail
// for want of a digit, and blanks or a leading plus fail too.
bool PersaIsJsonNumber(const QString& text)
{
    const int n = text.size();
    int i = 0;
    // The bounds test is part of the check, so it may be asked about the position just past the
    // end and answers false there.
    auto digit = [&](int at) { return at < n && text[at] >= u'0' && text[at] <= u'9'; };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digit(i))
        return false;
    // A leading zero must stand alone before the point or exponent. In "012" one step is taken,
    // neither '.' nor 'e' follows, and the final comparison sees 1 against 3.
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

// Appends the quoted form, used for string values and member names alike. Characters outside ASCII
// are copied as they are; what gets escaped is the quote, the backslash, control characters and
// unpaired surrogates.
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
        // A high surrogate directly followed by a low one is a single character, so both units are
        // copied and the extra ++i keeps the loop from meeting the low half again and taking it
        // for a lone one.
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

// Breaks the line and indents by two spaces for each level, or does nothing in compact form, so
// the callers need not test the flag themselves.
void newLine(QString& out, bool pretty, int depth)
{
    if (!pretty)
        return;
    out += u'\n';
    out += QString(depth * 2, u' ');
}

// Calls itself for items and members. The depth serves the indentation alone: content is placed at
// depth + 1, the closing bracket back at depth.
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
        // While `first` is true nothing has been written inside the brackets. It suppresses the
        // comma before the first item and, still true after the loop, the line break before the
        // closing bracket, so an empty array is "[]" in pretty form as well.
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

// A recursive descent parser with one cursor, FPos, into the text. Each parse method is entered
// with the cursor on its first character and leaves it just behind its last; blanks between tokens
// are skipped by the callers. Any error throws, so no partial value is returned.
class TJsonParser
{
public:
    explicit TJsonParser(const QString& text) : FText(text) {}

    TPersaJsonValue Parse()
    {
        // One byte order mark is tolerated, and at the very start only; elsewhere outside a string
        // it is an unexpected character.
        if (FPos < FText.size() && FText[FPos] == QChar(0xfeff))
            ++FPos;
        skipBlanks();
        TPersaJsonValue value = parseValue(0);
        skipBlanks();
        // Text such as "1 2" parses its first value well and is refused here, so one text stands
        // for exactly one value.
        if (FPos < FText.size())
            fail(QStringLiteral("unexpected text after the value"));
        return value;
    }

    [[noreturn]] void fail(const QString& what) const { failAt(FPos, what); }

    // Line and column are counted from 1 by scanning the text up to the position, which costs
    // nothing as long as parsing succeeds. Only '\n' starts a line, and a column is one UTF-16
    // unit, so a character outside the basic plane counts as two.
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
    // Gives 0 at the end of the text. No token starts with that value, so callers can compare with
    // the expected character directly and need atEnd() just to choose a better message.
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

    // Reports a mismatch at the start of the word, so "trux" is marked at its 't'. What follows
    // the word is not looked at here: "truex" takes the word and then fails at the 'x' in the
    // caller.
    void expectWord(const char* word)
    {
        const int start = FPos;
        for (const char* p = word; *p; ++p) {
            if (peek() != char16_t(*p))
                failAt(start, QStringLiteral("unexpected character"));
            ++FPos;
        }
    }

    // The depth counts the containers around a value. A bracket passes depth + 1, so the outermost
    // container has depth 1 and the containers may nest PersaJsonMaxDepth deep before parseArray
    // or parseObject refuses. The limit bounds the recursion on deeply nested input.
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
        // Collects every character that can occur in a number before judging the whole. "1-2" is
        // therefore reported as one bad number at its start, not as 1 followed by unexpected text.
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

    // Checks the bounds itself, since the text may end within an escape. The error is placed at
    // the offending digit, not at the backslash.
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

    // Entered on the opening quote and left just behind the closing one. The result is the
    // unescaped text; escapes are resolved here and do not appear in the value tree.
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
            // This also refuses a raw line break within a string, so a forgotten quote is noticed
            // at the end of its line. 0x7f passes, being legal JSON.
            if (c < 0x20)
                fail(QStringLiteral("a control character must be escaped in a string"));
            if (c != u'\\') {
                result += QChar(c);
                ++FPos;
                continue;
            }
            ++FPos;
            // After a backslash at the very end of the text peek() gives 0, which matches no case
            // and ends as an unknown escape.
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
                // The cursor stands on the 'u', so the digits are at FPos + 1 to FPos + 4. For
                // 0041 the code runs 0, 0, 4, 65, which is 'A'. The four digits are skipped here
                // and the 'u' by the common step below. Each escape adds one UTF-16 unit, so two
                // escapes in a row can form a surrogate pair.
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
        // An empty array is accepted here, before the loop, and nowhere else: after a comma the
        // loop insists on a value, so "[1,]" fails at the closing bracket.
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
            // The position of the name is kept so that a repeated name is reported where it
            // stands. The test comes before the value is parsed; left to Add, the same refusal
            // would carry no line or column.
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

    // A reference, not a copy: the text must live as long as the parser. PersaParseJson uses the
    // parser within one expression, which satisfies this.
    const QString& FText;
    int FPos = 0;
};

} // namespace

TPersaJsonValue PersaParseJson(const QString& text)
{
    return TJsonParser(text).Parse();
}

// Decodes strictly and then hands the text to the other overload, so malformed UTF-8 is refused
// instead of being parsed with replacement characters in it.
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
            // Besides a decoding error this stops at a sequence cut off by the end of the data and
            // at a continuation byte (0x80 to 0xbf) that has no lead byte before it.
            if (d.hasError() || good + len > utf8.size() || (b >= 0x80 && b < 0xc0))
                break;
            if (b == '\n') {
                ++line;
                column = 1;
            } else {
                // Advances by the decoded UTF-16 units, not by bytes, to count columns as failAt
                // does.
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
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"

#include "Format.h"
#include "Reflection.h"

#include "Currency.h"
#include "DateTime.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace {

// These formats serve writing and reading alike, so a change to one also changes which existing
// texts can be read. In utcFormat the T and the Z are quoted literals: reading checks that the Z
// is there but learns no time zone from it, which is why the readers set UTC themselves.
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
const QString timeFormat = QStringLiteral("HH:mm:ss.zzz");
const QString utcFormat = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'");

// Works on the raw count of ten-thousandths, so no floating-point rounding comes in. Raw 12345600
// splits into 1234 and "5600", loses its trailing zeros and gives "1234.56"; raw 50000 gives "5"
// without a point; raw -5 gives "-0.0005".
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
    // The groups are sign, whole part and one to four decimals. An exponent or a fifth decimal
    // does not match, so "1e3" and "0.00001" are refused and not rounded.
    static const QRegularExpression pattern(QStringLiteral("^(-?)(\\d+)(?:\\.(\\d{1,4}))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    const bool negative = !match.captured(1).isEmpty();
    const QString whole = match.captured(2);
    // Filling up with zeros on the right makes the digits ten-thousandths: "5" becomes "5000", so
    // 1.5 gives 1 * 10000 + 5000 = 15000. A missing fraction becomes "0000".
    const QString fraction = match.captured(3).leftJustified(4, u'0');
    bool ok = false;
    const qulonglong units = whole.toULongLong(&ok);
    // Bounds the whole part before the multiplication. The largest value let through is
    // 922337203685478, and that times 10000 plus 9999 still fits in 64 unsigned bits, so the sum
    // below cannot wrap round and slip past the limit.
    if (!ok || units > qulonglong(INT64_MAX) / 10000 + 1)
        return false;
    const uint64_t magnitude = uint64_t(units) * 10000 + fraction.toULongLong();
    // The negative range reaches one further than the positive: -922337203685477.5808 is accepted,
    // the same digits without the sign are not. The negation is done unsigned because that lowest
    // value has no positive signed counterpart.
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

// The first matching type decides, so the order counts: TPersaDate and TPersaTime are tested
// before TPersaCustomDateTime, otherwise one that also matches the latter would be written as a
// full UTC stamp. setAttribute tests the same types in the same order; a type added to one needs
// its reverse in the other.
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
    // A day is written without conversion to UTC, and so is a time of day below: shifting midnight
    // to UTC could move the day to its neighbour.
    if (dynamic_cast<TPersaDate*>(attribute))
        return TPersaJsonValue::String(DateTimeToQDateTime(attribute->AsDateTime()).date().toString(dateFormat));
    if (dynamic_cast<TPersaTime*>(attribute))
        return TPersaJsonValue::String(DateTimeToQDateTime(attribute->AsDateTime()).time().toString(timeFormat));
    // A full date and time is local in the attribute and UTC in the text; setAttribute turns it
    // back into local time.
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
    // Called twice for each simple attribute, first with apply false to check and later with apply
    // true to store. The text is parsed before the kind is tested, which does no harm, since each
    // branch refuses a wrong kind before it uses the result. A JSON null matches no branch's kind
    // and is refused.
    const K kind = value.Kind();
    const QString& text = value.Text();
    if (auto* integer = dynamic_cast<TPersaInteger*>(attribute)) {
        bool ok = false;
        // The text must itself be an integer in int range: "5.0" and "1e3" are valid JSON numbers
        // but are refused here.
        const int number = text.toInt(&ok);
        if (kind != K::jkNumber || !ok)
            wrongValue(object, name);
        if (apply)
            integer->SetAsInteger(number);
    } else if (auto* real = dynamic_cast<TPersaFloat*>(attribute)) {
        bool ok = false;
        const double number = text.toDouble(&ok);
        // A valid JSON number can exceed what a double holds; "1e999" is refused here and does not
        // become an infinity.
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
        // A time needs some day to form a TDateTime. 30 December 1899 is the customary zero day of
        // that type, so the stored value carries just the fraction of the day.
        if (apply)
            attribute->SetAsDateTime(QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), time)));
    } else if (dynamic_cast<TPersaCustomDateTime*>(attribute)) {
        QDateTime at = QDateTime::fromString(text, utcFormat);
        if (kind != K::jkString || !at.isValid())
            wrongValue(object, name);
        // The parsed value has the right clock reading but counts as local time. Setting the zone
        // relabels it without moving the clock: 10:00 stays 10:00 and becomes UTC, and
        // toLocalTime() then gives 11:00 in a zone one hour ahead. Without this line the stored
        // time would be off by the local offset.
        at.setTimeZone(QTimeZone::utc());
        if (apply)
            attribute->SetAsDateTime(QDateTimeToDateTime(at.toLocalTime()));
    } else if (auto* memo = dynamic_cast<TPersaMemo*>(attribute)) {
        if (kind != K::jkString)
            wrongValue(object, name);
        if (apply)
            memo->SetValue(text);
    } else if (auto* blob = dynamic_cast<TPersaBlob*>(attribute)) {
        // The decoded bytes are encoded again and compared with the text, so just the canonical
        // spelling is accepted: "QQ==" passes, "QQ" without its padding does not. A character
        // outside Latin-1 does not survive the conversion and is refused as well.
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

namespace {

using K = TPersaJsonValue::TKind;

// These two names make up a reference. PersaJsonToObject handles them before it looks for
// attributes, so neither reaches FindAttribute.
const QString classNameMember = QStringLiteral("ClassName");
const QString idMember = QStringLiteral("Id");

// The objects being written, innermost last: an object met again (or
// another instance of its record) is written as its reference, so a cycle
// through references ends.
QList<const TPersaObject*>& writingStack()
{
    // One list serves the whole process and no lock guards it, so objects may be written by one
    // thread at a time only.
    static QList<const TPersaObject*> stack;
    return stack;
}

// Keeps the stack right on every way out of PersaObjectToJson, exceptions included. Guards end in
// the reverse order of their start, so removeLast takes off the guard's own entry. Copying is
// forbidden because a copy would remove a second entry.
class TWritingGuard
{
public:
    explicit TWritingGuard(const TPersaObject* object) { writingStack().append(object); }
    ~TWritingGuard() { writingStack().removeLast(); }
    TWritingGuard(const TWritingGuard&) = delete;
    TWritingGuard& operator=(const TWritingGuard&) = delete;
};

TPersaJsonValue referenceValue(const QString& className, const QString& id)
{
    TPersaJsonValue result = TPersaJsonValue::Object();
    result.Add(classNameMember, TPersaJsonValue::String(className));
    result.Add(idMember, TPersaJsonValue::String(id));
    return result;
}

// Two instances of one stored record (same class and Id) are one object here.
bool beingWritten(const TPersaObject* object)
{
    // The address is compared first. The Id counts only when it is not empty: two new objects of
    // one class both have an empty Id and would otherwise be taken for the same record.
    for (const TPersaObject* other : writingStack())
        if (other == object ||
            (!object->Id().isEmpty() && other->Id() == object->Id() && other->ClassName() == object->ClassName()))
            return true;
    return false;
}

// Every nested object passes through here. If A holds B and B refers back to A, then A is on the
// stack when B is written, so B's member becomes A's class name and Id and the recursion ends.
// Once an object is finished it has left the stack, so a sibling that names it again gets it in
// full.
TPersaJsonValue objectOrReference(TPersaObject* object)
{
    if (beingWritten(object))
        return referenceValue(object->ClassName(), object->Id());
    return PersaObjectToJson(object);
}

// Gives nullptr both for an unknown class name and for a class that is not derived from
// TPersaObject, so a text cannot have some other registered class created. The callers must test
// the result.
const TClassInfo* persistentClass(const QString& className)
{
    const TClassInfo* objectClass = FindClass(className);
    return objectClass && objectClass->InheritsFrom(TPersaObject::ClassInfo()) ? objectClass : nullptr;
}

QString attributeWhere(const TPersaAttribute* attribute)
{
    const TPersaObject* owner = attribute->Owner();
    return owner ? owner->ClassName() + u'.' + attribute->Name() : attribute->Name();
}

// The text of a string member; `present` tells a missing member apart.
QString stringMember(const TPersaJsonValue& value, const QString& name, const QString& where, bool* present = nullptr)
{
    // A missing member gives an empty text and no error, while a member of another kind throws. A
    // caller for which "" and absence differ must pass `present`.
    const TPersaJsonValue* member = value.Find(name);
    if (present)
        *present = member != nullptr;
    if (!member)
        return QString();
    if (member->Kind() != K::jkString)
        throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" of %s must be a string"), {name, where});
    return member->Text();
}

// The message knows two wordings, array and object; any other kind passed in would be described as
// an object.
void requireKind(const TPersaJsonValue& value, K kind, const QString& where)
{
    if (value.Kind() != kind)
        throw EPersaStreamError(QStringLiteral("%s needs a JSON %s"),
                                {where, kind == K::jkArray ? QStringLiteral("array") : QStringLiteral("object")});
}

// Throws for a null target or one of another type, so the callers use the result without a test of
// their own.
template <class T>
T* targetAs(TObject* target, const char* expected)
{
    auto* result = dynamic_cast<T*>(target);
    if (!result)
        throw EPersaStreamError(QStringLiteral("The JSON form of %s cannot be read into %s"),
                                {QString::fromLatin1(expected), target ? target->ClassName() : QStringLiteral("nil")});
    return result;
}

using TObjectHolder = std::shared_ptr<TPersaObjectPtr<TPersaObject>>;

// A new object for a part: the class named by the element, else the
// attribute's class, read in full.
TObjectHolder readPart(const TPersaJsonValue& element, TPersaComplex* attribute, const QString& where)
{
    requireKind(element, K::jkObject, where);
    bool named = false;
    const QString className = stringMember(element, classNameMember, where, &named);
    // An unnamed class falls back to the one the attribute requires. A named class must be that
    // class or one derived from it, so the text can choose a subclass but not an unrelated class.
    const TClassInfo* objectClass = named ? persistentClass(className) : &attribute->RequiredClass();
    if (!objectClass || !objectClass->InheritsFrom(attribute->RequiredClass()))
        throw EPersaStreamError(QStringLiteral("The class %s of %s is no persistent class of the kind %s"),
                                {className, where, attribute->RequiredClassName()});
    // The object sits in a shared holder because std::function copies what it captures: all copies
    // of a step then share one owner. Should a later member be refused, the steps are dropped
    // unrun and the holder goes with them.
    auto holder = std::make_shared<TPersaObjectPtr<TPersaObject>>(TPersaObject::Create(*objectClass, attribute->Connector()));
    // The new part is filled completely here, while the owner is still being checked. An error
    // deep inside a part therefore surfaces before the owner has changed.
    PersaJsonToObject(element, holder->get());
    return holder;
}

// The object an element names (steps of a reference): its class and Id
// from the element, else the attribute's class and the class's Id member;
// read in full when the element holds more than the two or the class was
// not named. nullptr for an element without Id.
TObjectHolder readReferenced(TPersaCustomSerializer& serializer, const TPersaJsonValue& element,
                             TPersaComplex* attribute, const QString& where)
{
    requireKind(element, K::jkObject, where);
    bool named = false;
    QString className = stringMember(element, classNameMember, where, &named);
    // An element without a class name is not in the form that referenceValue writes, so it is
    // taken as a full object and its members are read, even if there are just one or two of them.
    bool full = !named;
    if (!named)
        className = attribute->RequiredClassName();
    const TClassInfo* objectClass = persistentClass(className);
    if (!objectClass || !objectClass->InheritsFrom(attribute->RequiredClass()))
        throw EPersaStreamError(QStringLiteral("The class %s of %s is no persistent class of the kind %s"),
                                {className, where, attribute->RequiredClassName()});
    bool hasId = false;
    QString id = stringMember(element, idMember, where, &hasId);
    if (!hasId) {
        // Without an "Id" member the class is asked for the name of the property that serves as
        // its Id. An Id found that way is an ordinary member of the object, so the element has to
        // be read in full for it to be stored.
        QString idProp, altProp;
        const TClassInfo* ignored = nullptr;
        if (RetrievePersaObjectClass(className, idProp, altProp, ignored)) {
            id = stringMember(element, idProp, where, &hasId);
            full = full || hasId;
        }
    }
    // The empty holder means "no object": the reference serialiser clears its reference for it,
    // the references container skips the element.
    if (id.isEmpty())
        return {};
    auto holder = std::make_shared<TPersaObjectPtr<TPersaObject>>(
        serializer.RetrieveOrCreatePersaObject(className, id, attribute->Connector()));
    // An element with just ClassName and Id has two members and is a plain reference, so the
    // object found is left as it is. A third member, as in {"ClassName":..,"Id":..,"Name":..},
    // makes the count 3 and the members are applied to the object.
    if (full || element.Members().size() > 2)
        PersaJsonToObject(element, holder->get());
    return holder;
}

TPersaJsonValue base64Value(const QByteArray& bytes)
{
    return TPersaJsonValue::String(QString::fromLatin1(bytes.toBase64()));
}

} // namespace

// ---- Objects -----------------------------------------------------------------------------

TPersaJsonValue PersaObjectToJson(TPersaObject* object)
{
    // The object goes on the stack before any member is looked at, so that a reference back to it
    // from any depth is recognised.
    TWritingGuard guard(object);
    TPersaJsonConfiguration& configuration = PersaNeonConfiguration();
    TPersaJsonValue result = TPersaJsonValue::Object();
    result.Add(classNameMember, TPersaJsonValue::String(object->ClassName()));
    if (!object->Id().isEmpty())
        result.Add(idMember, TPersaJsonValue::String(object->Id()));
    if (TPersaAttributeMap* map = object->Metadata()->MemberMap())
        for (int i = 0; i < map->Count(); ++i) {
            const QString name = map->Items(i)->Name();
            TPersaAttribute* attribute = object->AttributeByName(name);
            // A value equal to its default is left out unless the attribute is mandatory. Absence
            // in the text therefore means the default on writing, whereas on reading a missing
            // member leaves the attribute unchanged.
            const bool wanted = attribute->IsMandatory() || !attribute->IsDefault();
            // Parts are handled before the serialisers are asked. An empty part is left out even
            // when it is mandatory; a filled one is written in full inside its owner.
            if (auto* part = dynamic_cast<TPersaPart*>(attribute)) {
                if (part->HasValue())
                    result.Add(name, objectOrReference(part->Value()));
            } else if (TPersaCustomSerializer* serializer = configuration.SerializerFor(attribute->ClassType())) {
                // Pictures follow the rule of simple values; the others leave out what is empty.
                TPersaJsonValue value;
                if ((wanted || !dynamic_cast<TPersaGraphic*>(attribute)) && serializer->Serialize(attribute, value))
                    result.Add(name, std::move(value));
            } else if (wanted) {
                result.Add(name, attributeValue(attribute));
            }
        }
    return result;
}

void PersaJsonToObject(const TPersaJsonValue& value, TPersaObject* object)
{
    if (value.Kind() != K::jkObject)
        throw EPersaStreamError(QStringLiteral("A JSON object is needed to read %s"), {object->ClassName()});
    TPersaJsonConfiguration& configuration = PersaNeonConfiguration();
    // Every member is checked (and what it names made or found) before the
    // first is stored: a refused text leaves the object as it was.
    std::vector<std::function<void()>> steps;
    for (const TPersaJsonValue::TMember& member : value.Members()) {
        const QString& name = member.first;
        const TPersaJsonValue& memberValue = member.second;
        // The class name is skipped without comparing it with the object's class. Whoever creates
        // an object from the text, such as readPart, has already used it to choose the class.
        if (name == classNameMember)
            continue;
        if (name == idMember) {
            if (memberValue.Kind() != K::jkString)
                wrongValue(object, name);
            // The step keeps a reference into `value`, not a copy. That holds because the steps
            // run before this function returns.
            steps.push_back([object, &memberValue] { object->SetId(memberValue.Text()); });
            continue;
        }
        TPersaAttribute* attribute = object->FindAttribute(name);
        if (!attribute)
            throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" names no attribute of %s"),
                                    {name, object->ClassName()});
        if (auto* part = dynamic_cast<TPersaPart*>(attribute)) {
            TObjectHolder read;
            if (!memberValue.IsNull())
                read = readPart(memberValue, part, attributeWhere(part));
            // Nothing is released from the holder until the step runs, so the new object has an
            // owner up to the moment it is handed to the part. A JSON null leaves `read` empty and
            // sets the part to no object.
            steps.push_back([part, read] {
                TPersaObject* created = read ? read->release() : nullptr;
                try {
                    part->SetValue(created);
                } catch (...) {
                    // SetValue may throw after it has stored the object. Freeing is right only
                    // when the part does not hold it; otherwise the part and this handler would
                    // both release it.
                    if (created && (!part->HasValue() || part->Value() != created))
                        TPersaObject::Free(created);
                    throw;
                }
            });
        } else if (TPersaCustomSerializer* serializer = configuration.SerializerFor(attribute->ClassType())) {
            steps.push_back(serializer->Prepare(memberValue, attribute));
        } else {
            // The first call only checks and throws on a bad value; the step repeats the parsing
            // and stores. `name` and `memberValue` are themselves references into `value`, so
            // capturing them by reference does not tie the step to this turn of the loop.
            setAttribute(object, attribute, name, memberValue, false);
            steps.push_back([object, attribute, &name, &memberValue] {
                setAttribute(object, attribute, name, memberValue, true);
            });
        }
    }
    // The steps run in the order of the members in the text, not in that of the attributes.
    for (const std::function<void()>& step : steps)
        step();
}

// ---- The model and its metadata -----------------------------------------------------------

namespace {

// Members that the published properties do not give: included although
// not published, or left out although published (a derived text, the
// owner). The class's object-class and enumeration names stay in: without
// them a model read back would lose what its parts and references hold.
struct TJsonMarker
{
    // A function pointer, called when the table is searched. An entry holds for this class and
    // those derived from it.
    const TClassInfo& (*Class)();
    const char* Member;
    // False drops the member both ways: it is not written, and when a text has it anyway, it is
    // skipped without an error and without a look at its value.
    bool Include;
    // An entry with Include needs either both text functions or GetObject. Writing takes GetText
    // when it is set and GetObject otherwise; reading makes the same choice by SetText. An entry
    // without Include uses none of them.
    QString (*GetText)(TObject& object) = nullptr;
    void (*SetText)(TObject& object, const QString& value) = nullptr;
    TObject* (*GetObject)(TObject& object) = nullptr;
};

const std::vector<TJsonMarker>& jsonMarkers()
{
    // Included members are written after the published ones and in the order of this table, so
    // TableName comes before AttributeMetadatas in the text.
    static const std::vector<TJsonMarker> markers = {
        {&TPersaModel::ClassInfo, "ClassMetadatas", true, nullptr, nullptr,
         [](TObject& o) -> TObject* { return static_cast<TPersaModel&>(o).ClassMetadatas(); }},
        {&TPersaClassMetadata::ClassInfo, "TableName", true,
         [](TObject& o) { return static_cast<TPersaClassMetadata&>(o).TableName(); },
         // Only a change is set: the same name again keeps the storage name it comes from.
         [](TObject& o, const QString& v) {
             auto& metadata = static_cast<TPersaClassMetadata&>(o);
             if (metadata.TableName() != v)
                 metadata.SetTableName(v);
         }},
        {&TPersaClassMetadata::ClassInfo, "AttributeMetadatas", true, nullptr, nullptr,
         [](TObject& o) -> TObject* { return static_cast<TPersaClassMetadata&>(o).AttributeMetadatas(); }},
        {&TPersaAttributeMetadata::ClassInfo, "AttributeTypeName", false},
        {&TPersaAttributeMetadata::ClassInfo, "ClassMetadata", false},
    };
    return markers;
}

// Names are compared with letter case. A name that differs in case misses its marker here and is
// refused later by the exact comparison in PersaJsonToPersistent.
const TJsonMarker* findMarker(const TObject& object, const QString& name)
{
    for (const TJsonMarker& marker : jsonMarkers())
        if (object.InheritsFrom(marker.Class()) && name == QLatin1String(marker.Member))
            return &marker;
    return nullptr;
}

// The property form of what attributeValue does for attributes. The type is told by its name, and
// TDate and TTime stay local while the rest goes out as UTC.
QString dateTimeText(const QString& typeName, TDateTime value)
{
    const QDateTime at = DateTimeToQDateTime(value);
    if (typeName == QLatin1String("TDate"))
        return at.date().toString(dateFormat);
    if (typeName == QLatin1String("TTime"))
        return at.time().toString(timeFormat);
    return at.toUTC().toString(utcFormat);
}

bool dateTimeFromText(const QString& typeName, const QString& text, TDateTime& value)
{
    // For a date or a time the output is assigned even when the text is invalid, so the caller
    // must ignore it when the result is false.
    if (typeName == QLatin1String("TDate")) {
        const QDate date = QDate::fromString(text, dateFormat);
        value = QDateTimeToDateTime(QDateTime(date, QTime(0, 0)));
        return date.isValid();
    }
    if (typeName == QLatin1String("TTime")) {
        const QTime time = QTime::fromString(text, timeFormat);
        value = QDateTimeToDateTime(QDateTime(QDate(1899, 12, 30), time));
        return time.isValid();
    }
    QDateTime at = QDateTime::fromString(text, utcFormat);
    if (!at.isValid())
        return false;
    at.setTimeZone(QTimeZone::utc());
    value = QDateTimeToDateTime(at.toLocalTime());
    return true;
}

bool isDateTimeType(const QString& typeName)
{
    return typeName == QLatin1String("TDateTime") || typeName == QLatin1String("TDate") ||
           typeName == QLatin1String("TTime");
}

[[noreturn]] void noJsonForm(const TObject& object, const QString& name)
{
    throw EPersaStreamError(QStringLiteral("The property %s of %s has no JSON form"), {name, object.ClassName()});
}

// The JSON value of a class-typed member; false leaves it out.
bool objectMemberValue(TObject& owner, const QString& name, TObject* value, TPersaJsonValue& result)
{
    // A null object is left out and not written as null. A registered serialiser comes first and
    // may itself decline, as for an empty collection; after that a nested object with a JSON form
    // is written in place. Anything else throws, so no member is lost silently.
    if (!value)
        return false;
    if (TPersaCustomSerializer* serializer = PersaNeonConfiguration().SerializerFor(value->ClassType()))
        return serializer->Serialize(value, result);
    if (auto* persistent = dynamic_cast<TPersistent*>(value); persistent && PersaHasJsonForm(persistent)) {
        result = PersaPersistentToJson(persistent);
        return true;
    }
    noJsonForm(owner, name);
}

// False means "leave the member out", which happens for methods and for objects that
// objectMemberValue declines. Unlike attributes, simple properties are written whether or not they
// hold a default.
bool propertyValue(TObject& object, const TPropInfo& prop, TPersaJsonValue& result)
{
    const QString typeName = prop.PropType().Name();
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64:
        result = TPersaJsonValue::Number(int64_t(GetInt64Prop(object, prop)));
        return true;
    case TTypeKind::tkEnumeration:
        // Boolean is an enumeration to the reflection layer and has to be picked out by name to
        // become true or false. Other enumerations are written by the name of the value, so the
        // text does not depend on their numbering.
        if (typeName == QLatin1String("Boolean"))
            result = TPersaJsonValue::Boolean(GetOrdProp(object, prop) != 0);
        else
            result = TPersaJsonValue::String(GetEnumProp(object, prop));
        return true;
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        result = TPersaJsonValue::String(QString(QChar(char16_t(GetOrdProp(object, prop)))));
        return true;
    case TTypeKind::tkFloat:
        // Currency and the date types are floating-point kinds too and must be separated first.
        // Currency goes through its raw value and so keeps all four decimals exactly.
        if (prop.PropType().FloatType() == TFloatType::ftCurr)
            result = TPersaJsonValue::Number(currencyText(GetCurrProp(object, prop)));
        else if (isDateTimeType(typeName))
            result = TPersaJsonValue::String(dateTimeText(typeName, GetFloatProp(object, prop)));
        else
            result = TPersaJsonValue::Number(GetFloatProp(object, prop));
        return true;
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        result = TPersaJsonValue::String(GetStrProp(object, prop));
        return true;
    case TTypeKind::tkSet:
        result = TPersaJsonValue::String(GetSetProp(object, prop, true));
        return true;
    case TTypeKind::tkClass:
        return objectMemberValue(object, prop.Name(), GetObjectProp(object, prop), result);
    case TTypeKind::tkMethod:
        return false;
    default:
        noJsonForm(object, prop.Name());
    }
}

[[noreturn]] void wrongPropertyValue(const TObject& object, const QString& name)
{
    throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" of %s holds no value of its kind"),
                            {name, object.ClassName()});
}

// A class-typed member is filled in place: the object the owner already holds is the target, and
// no new one is created or assigned. Hence the owner must have one, and its class must have a
// serialiser.
std::function<void()> prepareObjectMember(TObject& owner, const QString& name, TObject* target,
                                          const TPersaJsonValue& value)
{
    if (!target)
        noJsonForm(owner, name);
    if (TPersaCustomSerializer* serializer = PersaNeonConfiguration().SerializerFor(target->ClassType()))
        return serializer->Prepare(value, target);
    noJsonForm(owner, name);
}

std::function<void()> prepareProperty(TObject& object, const TPropInfo& prop, const TPersaJsonValue& value)
{
    const QString& name = prop.Name();
    const QString typeName = prop.PropType().Name();
    const QString& text = value.Text();
    TObject* target = &object;
    const TPropInfo* info = &prop;
    // This comes before the test for writability because the object behind the property is filled
    // and the property itself is not set, so a read-only one will do.
    if (prop.Kind() == TTypeKind::tkClass)
        return prepareObjectMember(object, name, GetObjectProp(object, prop), value);
    if (prop.Kind() == TTypeKind::tkMethod || !prop.IsWritable())
        throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" names a property of %s that cannot be set"),
                                {name, object.ClassName()});
    switch (prop.Kind()) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
        bool ok = false;
        const qlonglong number = text.toLongLong(&ok);
        // The limits come from the property's own type. For a type that runs from 0 to 255 the
        // number 256 is refused here, before any member has been stored.
        if (value.Kind() != K::jkNumber || !ok || number < prop.PropType().MinValue() ||
            number > prop.PropType().MaxValue())
            wrongPropertyValue(object, name);
        return [target, info, number] { SetInt64Prop(*target, *info, number); };
    }
    case TTypeKind::tkEnumeration:
        if (typeName == QLatin1String("Boolean")) {
            if (value.Kind() != K::jkBoolean)
                wrongPropertyValue(object, name);
            const bool flag = value.AsBoolean();
            return [target, info, flag] { SetOrdProp(*target, *info, flag ? 1 : 0); };
        }
        // The name must be one of the type's values, in any letter case; a number in place of the
        // name is refused.
        if (value.Kind() != K::jkString || !prop.PropType().EnumNames().contains(text, Qt::CaseInsensitive))
            wrongPropertyValue(object, name);
        return [target, info, text] { SetEnumProp(*target, *info, text); };
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        // Exactly one UTF-16 unit is accepted. An empty text fails, and so does a character that
        // needs a surrogate pair, since its size is 2.
        if (value.Kind() != K::jkString || text.size() != 1)
            wrongPropertyValue(object, name);
        return [target, info, text] { SetOrdProp(*target, *info, text[0].unicode()); };
    case TTypeKind::tkFloat:
        if (prop.PropType().FloatType() == TFloatType::ftCurr) {
            Currency number;
            if (value.Kind() != K::jkNumber || !currencyFromText(text, number))
                wrongPropertyValue(object, name);
            return [target, info, number] { SetCurrProp(*target, *info, number); };
        }
        if (isDateTimeType(typeName)) {
            TDateTime at = 0;
            if (value.Kind() != K::jkString || !dateTimeFromText(typeName, text, at))
                wrongPropertyValue(object, name);
            return [target, info, at] { SetFloatProp(*target, *info, at); };
        } else {
            bool ok = false;
            const double number = text.toDouble(&ok);
            if (value.Kind() != K::jkNumber || !ok || !std::isfinite(number))
                wrongPropertyValue(object, name);
            return [target, info, number] { SetFloatProp(*target, *info, number); };
        }
    case TTypeKind::tkString:
    case TTypeKind::tkLString:
    case TTypeKind::tkWString:
    case TTypeKind::tkUString:
        if (value.Kind() != K::jkString)
            wrongPropertyValue(object, name);
        return [target, info, text] { SetStrProp(*target, *info, text); };
    case TTypeKind::tkSet: {
        if (value.Kind() != K::jkString)
            wrongPropertyValue(object, name);
        // The brackets are optional and are taken off for the check alone. "[a, b]" gives "a" and
        // "b" after trimming, each of which must be a name of the element type; "[]" gives no
        // items and passes as the empty set. The setter receives the text as it came.
        QString inner = text.trimmed();
        if (inner.startsWith(u'[') && inner.endsWith(u']'))
            inner = inner.mid(1, inner.size() - 2);
        const TTypeInfo* members = prop.PropType().CompType();
        for (const QString& item : inner.split(u',', Qt::SkipEmptyParts))
            if (!members || !members->EnumNames().contains(item.trimmed(), Qt::CaseInsensitive))
                wrongPropertyValue(object, name);
        return [target, info, text] { SetSetProp(*target, *info, text); };
    }
    default:
        noJsonForm(object, name);
    }
}

} // namespace

// Null is accepted and gives false, so callers can test for null and for a foreign class in one
// step.
bool PersaHasJsonForm(const TPersistent* object)
{
    return object && (object->InheritsFrom(TPersaObject::ClassInfo()) || object->InheritsFrom(TPersaModel::ClassInfo()) ||
                      object->InheritsFrom(TPersaClassMetadata::ClassInfo()) ||
                      object->InheritsFrom(TPersaAttributeMetadata::ClassInfo()));
}

TPersaJsonValue PersaPersistentToJson(TPersistent* object)
{
    // Persistent objects are described by their attributes and take their own path. What follows
    // works on published properties and serves models and metadata.
    if (auto* persaObject = dynamic_cast<TPersaObject*>(object))
        return PersaObjectToJson(persaObject);
    if (!PersaHasJsonForm(object))
        throw EPersaStreamError(QStringLiteral("%s has no JSON form"), {object ? object->ClassName() : QStringLiteral("nil")});
    TPersaJsonValue result = TPersaJsonValue::Object();
    for (const TPropInfo* prop : GetPropList(object)) {
        const TJsonMarker* marker = findMarker(*object, prop->Name());
        if (marker && !marker->Include)
            continue;
        TPersaJsonValue value;
        if (propertyValue(*object, *prop, value))
            result.Add(prop->Name(), std::move(value));
    }
    // These entries are for members that are not published. If a published property had an entry
    // with Include, both loops would write it and Add would refuse the second as repeated.
    for (const TJsonMarker& marker : jsonMarkers()) {
        if (!marker.Include || !object->InheritsFrom(marker.Class()))
            continue;
        const QString name = QString::fromLatin1(marker.Member);
        TPersaJsonValue value;
        if (marker.GetText)
            result.Add(name, TPersaJsonValue::String(marker.GetText(*object)));
        else if (objectMemberValue(*object, name, marker.GetObject(*object), value))
            result.Add(name, std::move(value));
    }
    return result;
}

void PersaJsonToPersistent(const TPersaJsonValue& value, TPersistent* object)
{
    if (auto* persaObject = dynamic_cast<TPersaObject*>(object)) {
        PersaJsonToObject(value, persaObject);
        return;
    }
    if (!PersaHasJsonForm(object))
        throw EPersaStreamError(QStringLiteral("%s has no JSON form"), {object ? object->ClassName() : QStringLiteral("nil")});
    if (value.Kind() != K::jkObject)
        throw EPersaStreamError(QStringLiteral("A JSON object is needed to read %s"), {object->ClassName()});
    // Two passes as in PersaJsonToObject: the loop checks every member and collects the steps, and
    // the target changes after the loop.
    std::vector<std::function<void()>> steps;
    for (const TPersaJsonValue::TMember& member : value.Members()) {
        const QString& name = member.first;
        if (const TJsonMarker* marker = findMarker(*object, name)) {
            if (!marker->Include)
                continue;
            if (marker->SetText) {
                if (member.second.Kind() != K::jkString)
                    wrongPropertyValue(*object, name);
                // The function pointer is copied into the step, while the member is captured by
                // reference and lives in `value`, which outlasts the steps.
                auto set = marker->SetText;
                steps.push_back([object, set, &member] { set(*object, member.second.Text()); });
            } else {
                steps.push_back(prepareObjectMember(*object, name, marker->GetObject(*object), member.second));
            }
            continue;
        }
        const TPropInfo* prop = GetPropInfo(object, name);
        // The name is compared again because a property lookup may ignore letter case. Without
        // this, "classmetadata" would miss its marker, find the property and be read although the
        // marker excludes it.
        if (!prop || prop->Name() != name)
            throw EPersaStreamError(QStringLiteral("The JSON member \"%s\" names no property of %s"),
                                    {name, object->ClassName()});
        steps.push_back(prepareProperty(*object, *prop, member.second));
    }
    for (const std::function<void()>& step : steps)
        step();
}

// ---- Serialisers --------------------------------------------------------------------------

bool TPersaCustomSerializer::CanHandle(const TClassInfo& type) const
{
    // Derived classes are included, so a specialised attribute class needs no serialiser of its
    // own.
    return type.InheritsFrom(HandledType());
}

TObject* TPersaCustomSerializer::Deserialize(const TPersaJsonValue& value, TObject* target)
{
    // Prepare does the checking and throws before the target changes; the closure it returns is
    // called at once. The result is the same target and not a new object.
    Prepare(value, target)();
    return target;
}

// The strict lookup: an unknown class, an empty Id or a record that is not found throws, so the
// callers never get nullptr. They put the result straight into a TPersaObjectPtr.
TPersaObject* TPersaCustomSerializer::RetrievePersaObject(const QString& className, const QString& id,
                                                          TPersaConnector* connector)
{
    const TClassInfo* objectClass = persistentClass(className);
    if (!objectClass)
        throw Exception(Format(QStringLiteral("Class not found. (ClassName=%s ) "), {className}));
    TPersaObject* object =
        id.isEmpty() ? nullptr : TPersaObject::Retrieve(*objectClass, id, false, false, connector);
    if (!object)
        throw Exception(Format(QStringLiteral("Object not found. (ClassName=%s - Id=%s) "), {className, id}));
    return object;
}

// The tolerant lookup: a record that is not found gives a new object carrying the wanted Id, so a
// text can name objects that are not stored yet. An empty Id goes straight to a new object without
// one. An unknown class still throws.
TPersaObject* TPersaCustomSerializer::RetrieveOrCreatePersaObject(const QString& className, const QString& id,
                                                                  TPersaConnector* connector)
{
    const TClassInfo* objectClass = persistentClass(className);
    if (!objectClass)
        throw Exception(Format(QStringLiteral("Class not found. (ClassName=%s ) "), {className}));
    TPersaObject* object =
        id.isEmpty() ? nullptr : TPersaObject::Retrieve(*objectClass, id, false, false, connector);
    if (!object) {
        object = TPersaObject::Create(*objectClass, connector);
        if (!id.isEmpty()) {
            // Until the return nobody else owns the new object, so it is freed here when setting
            // the Id fails.
            try {
                object->SetId(id);
            } catch (...) {
                TPersaObject::Free(object);
                throw;
            }
        }
    }
    return object;
}

bool RetrievePersaObjectClass(const QString& className, QString& idPropName, QString& idAltPropName,
                              const TClassInfo*& objectClass)
{
    // The outputs are cleared first, so after a false result no names from an earlier call remain
    // and objectClass is nullptr.
    idPropName.clear();
    idAltPropName.clear();
    objectClass = persistentClass(className);
    if (!objectClass)
        return false;
    // The names are class-level answers: an instance that is only allocated
    // (bound to nothing) gives them.
    std::unique_ptr<TObject> probe(objectClass->CreateWith<TPersaConnector*>(nullptr));
    if (auto* object = dynamic_cast<TPersaObject*>(probe.get())) {
        idPropName = object->GetSerializedIdPropertyName();
        idAltPropName = object->GetSerializedIdAltPropertyName();
    }
    return true;
}

// A reference.

const TClassInfo& TPersaReferenceSerializer::HandledType() const
{
    return TPersaReference::ClassInfo();
}

bool TPersaReferenceSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* reference = dynamic_cast<TPersaReference*>(value);
    // A reference to an object without an Id is left out, because such a text could not lead a
    // reader back to the object.
    if (!reference || !reference->HasReference() || reference->ObjectId().isEmpty())
        return false;
    // Only the class name and Id are written, and the object is not asked for, so writing a
    // reference does not expand what it points to. The references container differs and writes its
    // objects in full.
    result = referenceValue(reference->ObjectClassName(), reference->ObjectId());
    return true;
}

std::function<void()> TPersaReferenceSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* reference = targetAs<TPersaReference>(target, "TPersaReference");
    TPersaObject* owner = reference->Owner();
    // The owner is needed in the step below, where the property of the reference's name is looked
    // up on it.
    Assert(owner != nullptr, QStringLiteral("PersaJSON: a reference read from JSON needs its owner object"));
    // null clears the reference; any other value that is no object is refused.
    TObjectHolder read;
    if (!value.IsNull())
        read = readReferenced(*this, value, reference, attributeWhere(reference));
    return [reference, owner, read] {
        // get() leaves the holder as an owner, unlike the release() in the step for a part.
        TPersaObject* object = read ? read->get() : nullptr;
        // If the owner has a writable class property of the same name, the object is set through
        // it, so that what the property's setter does takes place. Otherwise, and for clearing,
        // the attribute is set directly. When both the text and the reference are empty, nothing
        // is called.
        const TPropInfo* prop = GetPropInfo(owner, reference->Name());
        if (object && prop && prop->Kind() == TTypeKind::tkClass && prop->IsWritable())
            SetObjectProp(*owner, *prop, object);
        else if (object || reference->HasReference())
            reference->SetValue(object);
    };
}

// A references container.

const TClassInfo& TPersaReferencesSerializer::HandledType() const
{
    return TPersaReferences::ClassInfo();
}

bool TPersaReferencesSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* references = dynamic_cast<TPersaReferences*>(value);
    if (!references || references->Count() == 0)
        return false;
    result = TPersaJsonValue::Array();
    for (int i = 0; i < references->Count(); ++i) {
        // An item already in memory is written from the container, so changes not yet stored
        // appear in the text.
        if (references->HasItem(i)) {
            result.Append(objectOrReference(references->Items(i)));
            continue;
        }
        const TPersaObjectReference* item = references->RefItems(i);
        // An item that is not in memory is fetched into a temporary holder and not through
        // Items(), which would load it into the container. It goes once its text is written, so
        // writing a long list does not fill the container. A record that cannot be found ends the
        // writing with an exception.
        TPersaObjectPtr<TPersaObject> object(
            RetrievePersaObject(item->ObjectClassName(), item->ObjectId(), references->Connector()));
        result.Append(objectOrReference(object.get()));
    }
    return true;
}

std::function<void()> TPersaReferencesSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* references = targetAs<TPersaReferences>(target, "TPersaReferences");
    const QString where = attributeWhere(references);
    requireKind(value, K::jkArray, where);
    // The distinct objects in the order of the text. The same instance named twice counts once: A,
    // B, A gives A, B. Elements without an Id are skipped.
    auto met = std::make_shared<std::vector<TObjectHolder>>();
    for (const TPersaJsonValue& element : value.Items()) {
        TObjectHolder object = readReferenced(*this, element, references, where);
        if (!object)
            continue;
        bool again = false;
        for (const TObjectHolder& seen : *met)
            again = again || seen->get() == object->get();
        if (!again)
            met->push_back(object);
    }
    return [references, met] {
        TPersaObject* owner = references->Owner();
        // The added reference is given back by `hold` at the end of the step, so the owner stays
        // alive while the list changes below are reported to it.
        if (owner)
            owner->AddRef();
        TPersaObjectPtr<TPersaObject> hold(owner);
        // Gives the place in `met` of the object that an entry designates, or -1. The loop that
        // deletes with it runs from the last index down, so that a removal does not shift entries
        // still to be tested.
        auto metAt = [&](int index) {
            const TPersaObjectReference* item = references->RefItems(index);
            for (std::size_t k = 0; k < met->size(); ++k)
                if (item->Equals((*met)[k]->get()))
                    return int(k);
            return -1;
        };
        // The objects not met leave the container; they are records of
        // their own and stay stored.
        for (int i = references->Count() - 1; i >= 0; --i)
            if (metAt(i) < 0)
                references->Delete(i);
        // Before turn k the entries 0 to k - 1 already match `met`. From A, B, C with the text C,
        // A the deletion leaves A, C; turn 0 finds C at 1 and moves it to 0, and turn 1 finds A in
        // its place. Objects already present keep their entries and are moved, not removed and
        // added again.
        for (std::size_t k = 0; k < met->size(); ++k) {
            int at = -1;
            for (int i = int(k); i < references->Count() && at < 0; ++i)
                if (metAt(i) == int(k))
                    at = i;
            // An object new to the container is added first and then moved to its place like the
            // others. Add takes a reference of its own here, so the holder keeps its one.
            if (at < 0)
                at = references->Add((*met)[k]->get());
            if (at != int(k))
                references->Move(at, int(k));
        }
    };
}

// A parts container.

const TClassInfo& TPersaPartsSerializer::HandledType() const
{
    return TPersaParts::ClassInfo();
}

bool TPersaPartsSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* parts = dynamic_cast<TPersaParts*>(value);
    if (!parts || parts->Count() == 0)
        return false;
    result = TPersaJsonValue::Array();
    // Items() loads parts kept in storage of their own, so writing brings the whole list into
    // memory.
    for (int i = 0; i < parts->Count(); ++i)
        result.Append(objectOrReference(parts->Items(i)));
    return true;
}

std::function<void()> TPersaPartsSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* parts = targetAs<TPersaParts>(target, "TPersaParts");
    const QString where = attributeWhere(parts);
    requireKind(value, K::jkArray, where);
    // Every part is created and read before the step exists, so a bad element leaves the present
    // parts untouched.
    auto read = std::make_shared<std::vector<TObjectHolder>>();
    for (const TPersaJsonValue& element : value.Items())
        read->push_back(readPart(element, parts, where));
    return [parts, read] {
        // Parts are replaced and not matched with the old ones: the present ones go and new
        // objects take their place, unlike the references container, which keeps its entries.
        parts->Clear();
        for (const TObjectHolder& holder : *read) {
            // Add takes over the caller's reference to a part, so the holder must let go of it
            // first; both would release it otherwise. Objects not yet reached stay with their
            // holders if this one fails.
            TPersaObject* object = holder->release();
            try {
                parts->Add(object);
            } catch (...) {
                // Add may throw with the object already in the list. It is freed just when the
                // list does not hold it.
                if (parts->IndexOfInstance(object) < 0)
                    TPersaObject::Free(object);
                throw;
            }
        }
    };
}

// A list of persistent objects.

const TClassInfo& TPersaObjectListSerializer::HandledType() const
{
    return TPersaObjectList::ClassInfo();
}

bool TPersaObjectListSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* list = dynamic_cast<TPersaObjectList*>(value);
    // An empty list is written as [], whereas the containers of an object leave an empty one out.
    if (!list)
        return false;
    result = TPersaJsonValue::Array();
    for (int i = 0; i < list->Count(); ++i)
        result.Append(objectOrReference(list->Items(i)));
    return true;
}

std::function<void()> TPersaObjectListSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* list = targetAs<TPersaObjectList>(target, "TPersaObjectList");
    requireKind(value, K::jkArray, QStringLiteral("An object list"));
    auto read = std::make_shared<std::vector<TObjectHolder>>();
    int index = 0;
    for (const TPersaJsonValue& element : value.Items()) {
        const QString where = QStringLiteral("item %1 of the object list").arg(index++);
        requireKind(element, K::jkObject, where);
        bool hasClass = false, hasId = false;
        const QString className = stringMember(element, classNameMember, where, &hasClass);
        const QString id = stringMember(element, idMember, where, &hasId);
        // Both members must be present, since a list has no required class to fall back on.
        // Further members of the element are not looked at.
        if (!hasClass || !hasId)
            throw EPersaStreamError(QStringLiteral("The %s needs both \"ClassName\" and \"Id\""), {where});
        // The object must exist: a missing record or an empty Id throws here, before the list is
        // cleared. No connector is named, as the list has no attribute to take one from.
        read->push_back(std::make_shared<TPersaObjectPtr<TPersaObject>>(RetrievePersaObject(className, id, nullptr)));
    }
    return [list, read] {
        list->Clear();
        for (const TObjectHolder& holder : *read)
            list->Add(holder->release());
    };
}

// A list of object references.

const TClassInfo& TPersaObjectReferenceListSerializer::HandledType() const
{
    return TPersaObjectReferenceList::ClassInfo();
}

bool TPersaObjectReferenceListSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* list = dynamic_cast<TPersaObjectReferenceList*>(value);
    if (!list)
        return false;
    result = TPersaJsonValue::Array();
    // Written from the class name and Id in each entry, so no object needs to be loaded for it.
    for (int i = 0; i < list->Count(); ++i)
        result.Append(referenceValue(list->RefItems(i)->ObjectClassName(), list->RefItems(i)->ObjectId()));
    return true;
}

std::function<void()> TPersaObjectReferenceListSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* list = targetAs<TPersaObjectReferenceList>(target, "TPersaObjectReferenceList");
    requireKind(value, K::jkArray, QStringLiteral("A reference list"));
    auto read = std::make_shared<std::vector<std::pair<QString, QString>>>();
    int index = 0;
    for (const TPersaJsonValue& element : value.Items()) {
        const QString where = QStringLiteral("item %1 of the reference list").arg(index++);
        requireKind(element, K::jkObject, where);
        bool hasClass = false, hasId = false;
        const QString className = stringMember(element, classNameMember, where, &hasClass);
        const QString id = stringMember(element, idMember, where, &hasId);
        // An empty class name is refused but an empty Id is let through. Neither the class nor the
        // record is looked up here.
        if (!hasClass || !hasId || className.isEmpty())
            throw EPersaStreamError(QStringLiteral("The %s needs both \"ClassName\" and \"Id\""), {where});
        // The texts are copied, so this step does not depend on the JSON value being kept.
        read->emplace_back(className, id);
    }
    return [list, read] {
        list->Clear();
        for (const auto& [className, id] : *read)
            list->Add()->ReferenceObject(className, id);
    };
}

// Metadata collections.

namespace {

// One body for both metadata collections. An empty collection is declined, so its member does not
// appear in the text.
template <class TCollectionClass>
bool serializeItems(TObject* value, TPersaJsonValue& result)
{
    auto* items = dynamic_cast<TCollectionClass*>(value);
    if (!items || items->Count() == 0)
        return false;
    result = TPersaJsonValue::Array();
    for (int i = 0; i < items->Count(); ++i)
        result.Append(PersaPersistentToJson(items->Items(i)));
    return true;
}

// The items are read into a collection of their own first: the target is
// replaced only by a complete set.
template <class TCollectionClass>
std::function<void()> prepareItems(const TPersaJsonValue& value, TObject* target, const char* name)
{
    auto* items = targetAs<TCollectionClass>(target, name);
    requireKind(value, K::jkArray, QString::fromLatin1(name));
    // The new collection is made without an owner. Each item is added to it empty and then read in
    // full, so an error in a late item merely discards this collection.
    auto read = std::make_shared<TCollectionClass>(nullptr);
    for (const TPersaJsonValue& element : value.Items()) {
        requireKind(element, K::jkObject, QStringLiteral("An item of ") + QString::fromLatin1(name));
        PersaJsonToPersistent(element, read->Add());
    }
    // Assign copies the complete set into the existing collection, whose address stays the same
    // for those who hold it.
    return [items, read] { items->Assign(read.get()); };
}

} // namespace

const TClassInfo& TPersaAttributeMetadatasSerializer::HandledType() const
{
    return TPersaAttributeMetadatas::ClassInfo();
}

bool TPersaAttributeMetadatasSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    return serializeItems<TPersaAttributeMetadatas>(value, result);
}

std::function<void()> TPersaAttributeMetadatasSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    return prepareItems<TPersaAttributeMetadatas>(value, target, "TPersaAttributeMetadatas");
}

const TClassInfo& TPersaClassMetadatasSerializer::HandledType() const
{
    return TPersaClassMetadatas::ClassInfo();
}

bool TPersaClassMetadatasSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    return serializeItems<TPersaClassMetadatas>(value, result);
}

std::function<void()> TPersaClassMetadatasSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    // Reading goes down from here: each item is a class metadata, whose AttributeMetadatas member
    // is passed through its marker to the serialiser of the attribute collection.
    return prepareItems<TPersaClassMetadatas>(value, target, "TPersaClassMetadatas");
}

// A picture.

const TClassInfo& TPersaGraphicSerializer::HandledType() const
{
    return TPersaGraphic::ClassInfo();
}

bool TPersaGraphicSerializer::Serialize(TObject* value, TPersaJsonValue& result)
{
    auto* graphic = dynamic_cast<TPersaGraphic*>(value);
    if (!graphic)
        return false;
    // An empty picture is written too, as an empty string. PersaObjectToJson decides beforehand
    // whether the member is wanted at all.
    result = base64Value(graphic->Bytes());
    return true;
}

std::function<void()> TPersaGraphicSerializer::Prepare(const TPersaJsonValue& value, TObject* target)
{
    auto* graphic = targetAs<TPersaGraphic>(target, "TPersaGraphic");
    TPersaObject* owner = graphic->Owner();
    // setAttribute names the owner's class in its errors, so a picture without an owner cannot be
    // read.
    if (!owner)
        throw EPersaStreamError(QStringLiteral("A picture read from JSON needs its owner object"));
    setAttribute(owner, graphic, graphic->Name(), value, false);
    // The value is copied into the step, which therefore stays usable after the parsed tree is
    // gone.
    return [owner, graphic, value] { setAttribute(owner, graphic, graphic->Name(), value, true); };
}

// ---- Configuration ------------------------------------------------------------------------

TPersaJsonConfiguration::TPersaJsonConfiguration()
{
    // The order is the order of search and the first match wins. A serialiser for a derived class
    // has to stand before one for its base, or it would never be asked.
    FSerializers.push_back(std::make_unique<TPersaReferenceSerializer>());
    FSerializers.push_back(std::make_unique<TPersaReferencesSerializer>());
    FSerializers.push_back(std::make_unique<TPersaPartsSerializer>());
    FSerializers.push_back(std::make_unique<TPersaObjectListSerializer>());
    FSerializers.push_back(std::make_unique<TPersaObjectReferenceListSerializer>());
    FSerializers.push_back(std::make_unique<TPersaAttributeMetadatasSerializer>());
    FSerializers.push_back(std::make_unique<TPersaClassMetadatasSerializer>());
    FSerializers.push_back(std::make_unique<TPersaGraphicSerializer>());
}

TPersaJsonConfiguration::~TPersaJsonConfiguration() = default;

// Gives nullptr when no serialiser handles the type; the callers then use the built-in forms or
// refuse. The configuration keeps ownership, so the pointer must not be deleted.
TPersaCustomSerializer* TPersaJsonConfiguration::SerializerFor(const TClassInfo& type) const
{
    for (const auto& serializer : FSerializers)
        if (serializer->CanHandle(type))
            return serializer.get();
    return nullptr;
}

TPersaJsonConfiguration& PersaNeonConfiguration()
{
    // Created at the first call and kept until the program ends. All reading and writing here
    // shares this one instance.
    static TPersaJsonConfiguration configuration;
    return configuration;
}
