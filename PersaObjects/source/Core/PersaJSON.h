#pragma once

// JSON text (RFC 8259) for the object stream's JSON format: a value tree that
// keeps members in the order they were written or read and numbers as their
// exact texts, a writer that always gives the same bytes for the same tree,
// and a strict reader that reports the line and column of what it refuses.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class TPersaJsonValue
{
public:
    enum class TKind { jkNull, jkBoolean, jkNumber, jkString, jkArray, jkObject };
    using TMember = std::pair<QString, TPersaJsonValue>;

    TPersaJsonValue() = default;
    static TPersaJsonValue Null() { return {}; }
    static TPersaJsonValue Boolean(bool value);
    // `text` must follow the JSON number grammar (EPersaStreamError otherwise).
    static TPersaJsonValue Number(const QString& text);
    static TPersaJsonValue Number(int64_t value);
    // The shortest text that reads back as the same double; EPersaStreamError
    // for NaN and the infinities, which JSON cannot hold.
    static TPersaJsonValue Number(double value);
    static TPersaJsonValue String(const QString& value);
    static TPersaJsonValue Array();
    static TPersaJsonValue Object();

    TKind Kind() const { return FKind; }
    bool IsNull() const { return FKind == TKind::jkNull; }
    bool AsBoolean() const { return FBoolean; }
    // The number's text or the string's value.
    const QString& Text() const { return FText; }

    const std::vector<TPersaJsonValue>& Items() const { return FItems; }
    void Append(TPersaJsonValue value);

    const std::vector<TMember>& Members() const { return FMembers; }
    // EPersaStreamError when a member of that name is there already.
    void Add(const QString& name, TPersaJsonValue value);
    // nullptr when there is no such member (names compared exactly).
    const TPersaJsonValue* Find(const QString& name) const;

    // Same kind and same texts, items and members in the same order.
    bool operator==(const TPersaJsonValue& other) const;
    bool operator!=(const TPersaJsonValue& other) const { return !(*this == other); }

private:
    TKind FKind = TKind::jkNull;
    bool FBoolean = false;
    QString FText;
    std::vector<TPersaJsonValue> FItems;
    std::vector<TMember> FMembers;
};

// True when `text` follows the JSON number grammar.
bool PersaIsJsonNumber(const QString& text);

// The value as JSON text: with `pretty`, members and items one a line,
// indented by two blanks, LF line ends, no final line end. Control
// characters, the quote, the backslash and lone surrogates are escaped;
// everything else is written as it stands.
QString PersaJsonToText(const TPersaJsonValue& value, bool pretty = true);
QByteArray PersaJsonToUtf8(const TPersaJsonValue& value, bool pretty = true);

// The deepest nesting of arrays and objects the reader accepts.
constexpr int PersaJsonMaxDepth = 512;

// Reads one JSON value with nothing but white space around it. Refuses, with
// EPersaStreamError naming the 1-based line and column, anything outside the
// grammar, a repeated member name, nesting beyond PersaJsonMaxDepth and (for
// bytes) text that is not UTF-8; a leading byte-order mark is skipped.
TPersaJsonValue PersaParseJson(const QString& text);
TPersaJsonValue PersaParseJson(const QByteArray& utf8);

// ---- Persistent objects ------------------------------------------------------------------

class TPersaObject;

// The object as a JSON object: "ClassName", "Id" when not empty, then the
// attributes in declaration order that are mandatory or not at their
// default. Integers and floats are numbers, a currency its exact decimal
// text as a number, a date-time an ISO 8601 text in UTC, a date or a time
// its own text unshifted, a memo its text, a blob or a picture its bytes in
// Base64. Parts, references and their containers have no JSON form yet:
// EPersaStreamError naming the attribute rather than a text that would read
// back as something else.
TPersaJsonValue PersaObjectToJson(TPersaObject* object);

// Reads `value` (a JSON object in the form above) into `object`. A member
// that names no attribute of the class, or holds a value of the wrong kind,
// raises EPersaStreamError naming it.
void PersaJsonToObject(const TPersaJsonValue& value, TPersaObject* object);
