// The JSON reader on arbitrary bytes: it either refuses the text with the
// system's stream error or gives a tree that, written and read again, is the
// same tree, and that written twice gives the same bytes. The same bytes are
// then read into a persistent object with one attribute of every kind
// (parts, references and their containers of its own class included), and
// into a class model: what each accepts, written, read into a second one
// and written again, gives the same bytes.
#include "Object.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PersaConnector.h"
#include "PersaJSON.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "Reflection.h"
#include "Streams.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <functional>

namespace {

// Puts one input through three checks in turn: the bare JSON tree, a persistent object and a class
// model. The connector and the attribute metadata are set up once, during static initialization,
// and every input shares them. Text the parser refuses ends the run for that input, so the two
// object checks see only parsable JSON. Those go through roundTrip, which reads with readInto and
// writes with written on newly made objects. A broken rule ends in std::abort or an uncaught
// exception; a plain refusal returns normally.
class TJsonFuzzBroker : public TPersaBroker
{
public:
    using TPersaBroker::TPersaBroker;

protected:
    bool InternalStoreObject(TPersaObject*, TPersaConflictAction) override { return false; }
    // Reports failure for any id and leaves its arguments untouched, so no object's content ever
    // comes from a store.
    bool InternalRetrieveObject(TPersaObject*, const QString&, TPersaConflictAction, TPersaAbstractObjectData*) override
    {
        return false;
    }
    bool InternalDisposeObject(TPersaObject*, TPersaConflictAction) override { return false; }
};

// Connecting and disconnecting do nothing, so the objects get a connector and a broker without a
// database behind them.
class TJsonFuzzConnector : public TPersaConnector
{
protected:
    TPersaBroker* CreateBroker() override { return new TJsonFuzzBroker(this); }
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    TPersaScheme* InternalCreateScheme(TPersaModel*) override { return nullptr; }
};

class TJsonFuzzObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TJsonFuzzObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // These pointers start null and are published in ClassInfo under their own names. An attribute
    // in setUp has the same name without the underscore: "Count" goes with _Count. The members,
    // the Field calls and the table in setUp have to be kept in step.
    TPersaInteger* _Count = nullptr;
    TPersaFloat* _Ratio = nullptr;
    TPersaCurrency* _Price = nullptr;
    TPersaBoolean* _Active = nullptr;
    TPersaString* _Title = nullptr;
    TPersaDateTime* _Born = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
    TPersaDate* _Day = nullptr;
    TPersaTime* _At = nullptr;
    TPersaGraphic* _Picture = nullptr;
    TPersaPart* _Part = nullptr;
    TPersaReference* _Ref = nullptr;
    TPersaParts* _Parts = nullptr;
    TPersaReferences* _Refs = nullptr;
};

const TClassInfo& TJsonFuzzObject::ClassInfo()
{
    using C = TJsonFuzzObject;
    // Built on the first call, which setUp makes during static initialization, so it doesn't
    // depend on the order of namespace-scope variables.
    static const TClassInfo info(TClassInfoBuilder<C>("TJsonFuzzObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Count", &C::_Count)
                                     .Field("_Ratio", &C::_Ratio)
                                     .Field("_Price", &C::_Price)
                                     .Field("_Active", &C::_Active)
                                     .Field("_Title", &C::_Title)
                                     .Field("_Born", &C::_Born)
                                     .Field("_Data", &C::_Data)
                                     .Field("_Notes", &C::_Notes)
                                     .Field("_Day", &C::_Day)
                                     .Field("_At", &C::_At)
                                     .Field("_Picture", &C::_Picture)
                                     .Field("_Part", &C::_Part)
                                     .Field("_Ref", &C::_Ref)
                                     .Field("_Parts", &C::_Parts)
                                     .Field("_Refs", &C::_Refs));
    return info;
}

// The class is registered before its metadata is asked for, and the attributes are added before
// the first object is made.
TJsonFuzzConnector* setUp()
{
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterClass(TJsonFuzzObject::ClassInfo());
    PersaCreateObjectNotifiers();
    TPersaClassMetadata* metadata = TPersaObject::Metadata(TJsonFuzzObject::ClassInfo());
    const struct
    {
        const char* name;
        TPersaAttributeType type;
    } attributes[] = {
        {"Count", TPersaAttributeType::atInteger}, {"Ratio", TPersaAttributeType::atFloat},
        {"Price", TPersaAttributeType::atCurrency}, {"Active", TPersaAttributeType::atBoolean},
        {"Title", TPersaAttributeType::atString},   {"Born", TPersaAttributeType::atDateTime},
        {"Data", TPersaAttributeType::atBlob},      {"Notes", TPersaAttributeType::atMemo},
        {"Day", TPersaAttributeType::atDate},       {"At", TPersaAttributeType::atTime},
        {"Picture", TPersaAttributeType::atGraphic}, {"Part", TPersaAttributeType::atPart},
        {"Ref", TPersaAttributeType::atReference},  {"Parts", TPersaAttributeType::atParts},
        {"Refs", TPersaAttributeType::atReferences},
    };
    for (const auto& a : attributes) {
        TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(a.name));
        attribute->SetAttributeType(a.type);
        // Attributes outside the simple category point back at this same class, so the JSON for
        // one object can hold further objects of its kind.
        if (attribute->Category() != TPersaAttributeCategory::acSimple)
            attribute->SetObjectClassName(QStringLiteral("TJsonFuzzObject"));
    }
    metadata->SetPersistence(TPersaPersistence::peStored);
    return new TJsonFuzzConnector();
}

// The initializer is what runs the registration. The connector is never deleted, because each
// input's objects are created on it.
TJsonFuzzConnector* connector = setUp();

// Nothing catches an exception raised while writing, so an object that was read but can't be
// written stops the run.
QByteArray written(TPersistent* object)
{
    TBytesStream stream;
    PersaWriteObject(&stream, TPersaStreamFormat::sfJSON, object);
    return stream.Bytes();
}

// False means the text was refused; the object may then be partly filled, and the caller only
// drops it.
bool readInto(const QByteArray& text, TPersistent* object)
{
    TBytesStream stream(text);
    try {
        PersaReadObject(&stream, TPersaStreamFormat::sfJSON, object);
    } catch (const EPersaError&) {
        // Handlers are tried in the order written, so the assertion handler below has to stay
        // ahead of the general Exception one, which could otherwise pass a failed assertion off as
        // a refusal.
        return false;
    } catch (const EAssertionFailed&) {
        std::abort();
    } catch (const Exception&) {
        // A class or object that cannot be retrieved: the platform's error.
        return false;
    }
    return true;
}

// The caller supplies make and drop because the two kinds of object are created and released
// differently. The first object is dropped before the second is made, so only the written text
// links them.
template <class T>
void roundTrip(const QByteArray& input, const std::function<T*()>& make, const std::function<void(T*)>& drop)
{
    T* first = make();
    if (!readInto(input, first)) {
        drop(first);
        return;
    }
    const QByteArray text = written(first);
    drop(first);
    T* again = make();
    // Refusing the raw input is fine, but refusing text the object wrote itself is a failure.
    if (!readInto(text, again))
        std::abort();
    if (written(again) != text)
        std::abort();
    drop(again);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TPersaJsonValue first;
    try {
        first = PersaParseJson(input);
    } catch (const EPersaStreamError&) {
        return 0;
    }
    for (bool pretty : {true, false}) {
        const QByteArray text = PersaJsonToUtf8(first, pretty);
        // This parse stands outside the try block on purpose: an error on the writer's own output
        // must not count as refused input.
        const TPersaJsonValue second = PersaParseJson(text);
        if (second != first)
            std::abort();
        if (PersaJsonToUtf8(second, pretty) != text)
            std::abort();
    }

    // T is named explicitly, since it can't be deduced from a lambda passed as a std::function.
    roundTrip<TPersaObject>(
        input, [] { return TPersaObject::Create<TJsonFuzzObject>(connector); },
        [](TPersaObject* object) { TPersaObject::Free(object); });
    roundTrip<TPersaModel>(
        input, [] { return new TPersaModel(); }, [](TPersaModel* model) { delete model; });
    return 0;
}
