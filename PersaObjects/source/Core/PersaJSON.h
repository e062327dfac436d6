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

#include <functional>
#include <memory>

class TClassInfo;
class TObject;
class TPersaConnector;
class TPersaObject;
class TPersistent;

// The object as a JSON object: "ClassName", "Id" when not empty, then the
// attributes in declaration order that are mandatory or not at their
// default. Integers and floats are numbers, a currency its exact decimal
// text as a number, a date-time an ISO 8601 text in UTC, a date or a time
// its own text unshifted, a memo its text, a blob or a picture its bytes in
// Base64. A part is the JSON object of its object; a reference and the
// items of a reference list are {"ClassName", "Id"}; parts containers and
// references containers are arrays of the JSON objects of their items
// (left out when empty). An object met again while it is being written (a
// cycle through references) is written as its reference.
TPersaJsonValue PersaObjectToJson(TPersaObject* object);

// Reads `value` (a JSON object in the form above) into `object`. A member
// that names no attribute of the class, or holds a value of the wrong kind,
// raises EPersaStreamError naming it; every member is checked before the
// first is stored, so a refused text leaves the object as it was.
void PersaJsonToObject(const TPersaJsonValue& value, TPersaObject* object);

// The class model and its metadata, the other objects with a JSON form:
// their published properties in declaration order, with the members of
// the marker table in the unit (included although not published, or left
// out although published).
bool PersaHasJsonForm(const TPersistent* object);
// A persistent object or an object with a JSON form; EPersaStreamError
// naming the class for anything else.
TPersaJsonValue PersaPersistentToJson(TPersistent* object);
void PersaJsonToPersistent(const TPersaJsonValue& value, TPersistent* object);

// How the framework's own types are written and read. Each serialiser
// handles one type and its descendants (the libraries above derive from the
// attribute classes).
class TPersaCustomSerializer
{
public:
    virtual ~TPersaCustomSerializer() = default;

    virtual const TClassInfo& HandledType() const = 0;
    virtual bool CanHandle(const TClassInfo& type) const;
    // The JSON form of `value`; false leaves the member out.
    virtual bool Serialize(TObject* value, TPersaJsonValue& result) = 0;
    // Checks `value` against `target` and gathers what it needs (objects
    // made or retrieved) without changing `target`; the step returned
    // stores it. A refused value raises before anything changes.
    virtual std::function<void()> Prepare(const TPersaJsonValue& value, TObject* target) = 0;
    // Prepare, then store; the result is the target.
    TObject* Deserialize(const TPersaJsonValue& value, TObject* target);

    // The persistent object of that class and Id through `connector` (the
    // default connector when nullptr), not created when missing, with one
    // reference for the caller. "Class not found. (ClassName=%s ) " for a
    // name that is no persistent class, "Object not found. (ClassName=%s -
    // Id=%s) " when there is no such object.
    virtual TPersaObject* RetrievePersaObject(const QString& className, const QString& id, TPersaConnector* connector);
    // The same, but a missing object (or an empty Id) gives a new object of
    // the class in `connector`, with that Id when one is given.
    virtual TPersaObject* RetrieveOrCreatePersaObject(const QString& className, const QString& id,
                                                      TPersaConnector* connector);
};

// A persistent class of that name: the class, its serialised Id property
// name and the alternative one. False (nullptr and empty texts) otherwise.
bool RetrievePersaObjectClass(const QString& className, QString& idPropName, QString& idAltPropName,
                              const TClassInfo*& objectClass);

#define TAVORIN_PERSA_SERIALIZER(Name)                                                              \
    class Name : public TPersaCustomSerializer                                                     \
    {                                                                                               \
    public:                                                                                         \
        const TClassInfo& HandledType() const override;                                             \
        bool Serialize(TObject* value, TPersaJsonValue& result) override;                           \
        std::function<void()> Prepare(const TPersaJsonValue& value, TObject* target) override;      \
    }

// A reference attribute: {"ClassName", "Id"}, left out without an Id.
TAVORIN_PERSA_SERIALIZER(TPersaReferenceSerializer);
// A references container: the referenced objects; reading keeps exactly
// the objects met, in the array's order, and drops the other references
// without disposing their objects.
TAVORIN_PERSA_SERIALIZER(TPersaReferencesSerializer);
// A parts container: its parts; reading replaces them.
TAVORIN_PERSA_SERIALIZER(TPersaPartsSerializer);
// A list of persistent objects: the objects; reading empties the list and
// appends the objects named by "ClassName" and "Id" (default connector).
TAVORIN_PERSA_SERIALIZER(TPersaObjectListSerializer);
// A list of object references: {"ClassName", "Id"} each; reading replaces them.
TAVORIN_PERSA_SERIALIZER(TPersaObjectReferenceListSerializer);
// Metadata collections: their items; reading replaces them.
TAVORIN_PERSA_SERIALIZER(TPersaAttributeMetadatasSerializer);
TAVORIN_PERSA_SERIALIZER(TPersaClassMetadatasSerializer);
// A picture: its bytes in Base64; an empty text clears it.
TAVORIN_PERSA_SERIALIZER(TPersaGraphicSerializer);

#undef TAVORIN_PERSA_SERIALIZER

// The one configuration of the JSON form: pretty printing, date-times in
// UTC, and the eight serialisers in their order.
class TPersaJsonConfiguration
{
public:
    TPersaJsonConfiguration();
    ~TPersaJsonConfiguration();

    bool PrettyPrint() const { return true; }
    const std::vector<std::unique_ptr<TPersaCustomSerializer>>& Serializers() const { return FSerializers; }
    // The first serialiser that handles `type`, or nullptr.
    TPersaCustomSerializer* SerializerFor(const TClassInfo& type) const;

private:
    std::vector<std::unique_ptr<TPersaCustomSerializer>> FSerializers;
};

TPersaJsonConfiguration& PersaNeonConfiguration();
