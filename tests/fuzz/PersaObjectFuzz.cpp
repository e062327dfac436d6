// Persistent-object bodies read from arbitrary bytes: parts, references,
// containers, blobs and memos of an object, read and written again; the same
// bytes as the blob that keeps an element or a container. Every
// failure is an exception of the system, never a crash, a leak or a read
// past the end. An object that reads writes the same bytes each time, and
// those bytes read back to an object that writes them again.
#include "Object.h"
#include "PersaBlob.h"
#include "PersaConnector.h"
#include "PersaContainer.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "Reflection.h"
#include "Streams.h"

#include <QByteArray>
#include <cstdlib>
#include <cstdint>
#include <functional>
#include <memory>

namespace {

// Runs each input through three paths: as a whole object whose class comes from the stream, as the
// body of a TFuzzObject, and as the blob of that object's parts, references and containers. In the
// first two paths an object that reads is written twice, read back into a second object and
// written again, and any difference aborts. setUp describes the class and its attributes once and
// creates the connector that the paths share. Its broker answers false to storing, retrieving and
// disposing, so no storage stands behind the objects.
class TFuzzBroker : public TPersaBroker
{
public:
    using TPersaBroker::TPersaBroker;

protected:
    bool InternalStoreObject(TPersaObject*, TPersaConflictAction) override { return false; }
    bool InternalRetrieveObject(TPersaObject*, const QString&, TPersaConflictAction, TPersaAbstractObjectData*) override
    {
        return false;
    }
    bool InternalDisposeObject(TPersaObject*, TPersaConflictAction) override { return false; }
};

class TFuzzConnector : public TPersaConnector
{
protected:
    TPersaBroker* CreateBroker() override { return new TFuzzBroker(this); }
    void InternalConnect() override {}
    void InternalDisconnect() override {}
    TPersaScheme* InternalCreateScheme(TPersaModel*) override { return nullptr; }
};

class TFuzzObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TFuzzObject(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // These pointers start as null and nothing in this class sets them. The blob loads dereference
    // four of them straight after Create, so creation must have filled them in by then, and a
    // field left out of ClassInfo or of the attribute table puts that at risk.
    TPersaString* _Name = nullptr;
    TPersaPart* _Detail = nullptr;
    TPersaReference* _Next = nullptr;
    TPersaParts* _Items = nullptr;
    TPersaReferences* _Links = nullptr;
    TPersaBlob* _Data = nullptr;
    TPersaMemo* _Notes = nullptr;
};

const TClassInfo& TFuzzObject::ClassInfo()
{
    // A local static, so the description is built on the first call and every later call returns
    // the same object. The field names carry the underscore, while the attributes in setUp have
    // the same names without it; keep both lists in step when adding a member.
    static const TClassInfo info(TClassInfoBuilder<TFuzzObject>("TFuzzObject")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &TFuzzObject::_Name)
                                     .Field("_Detail", &TFuzzObject::_Detail)
                                     .Field("_Next", &TFuzzObject::_Next)
                                     .Field("_Items", &TFuzzObject::_Items)
                                     .Field("_Links", &TFuzzObject::_Links)
                                     .Field("_Data", &TFuzzObject::_Data)
                                     .Field("_Notes", &TFuzzObject::_Notes));
    return info;
}

TFuzzConnector* setUp()
{
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterClass(TFuzzObject::ClassInfo());
    PersaCreateObjectNotifiers();
    TPersaClassMetadata* metadata = TPersaObject::Metadata(TFuzzObject::ClassInfo());
    // The four attributes that hold objects name TFuzzObject itself as their class, so one
    // registered class is enough for input that nests objects or links them.
    const struct {
        const char* name;
        TPersaAttributeType type;
        const char* objectClass;
    } attributes[] = {
        {"Name", TPersaAttributeType::atString, ""},
        {"Detail", TPersaAttributeType::atPart, "TFuzzObject"},
        {"Next", TPersaAttributeType::atReference, "TFuzzObject"},
        {"Items", TPersaAttributeType::atParts, "TFuzzObject"},
        {"Links", TPersaAttributeType::atReferences, "TFuzzObject"},
        {"Data", TPersaAttributeType::atBlob, ""},
        {"Notes", TPersaAttributeType::atMemo, ""},
    };
    for (const auto& a : attributes) {
        TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
        attribute->SetName(QString::fromLatin1(a.name));
        attribute->SetAttributeType(a.type);
        attribute->SetObjectClassName(QString::fromLatin1(a.objectClass));
    }
    return new TFuzzConnector();
}

// Initialised before the fuzzer's first call, so registration and metadata are done once per
// process. The connector is kept for the whole run, and a setting changed on it carries over to
// the next input.
TFuzzConnector* connector = setUp();

QByteArray writtenObject(TPersaObject* object)
{
    TBytesStream stream;
    PersaWriteObjectToStream(&stream, object);
    return stream.Bytes();
}

QByteArray writtenBody(TPersaObject* object)
{
    TBytesStream stream;
    {
        // The writer's scope ends before the bytes are taken, so whatever its destructor still
        // passes on to the stream is part of the result.
        TPersaWriter writer(stream);
        object->WriteObject(writer);
    }
    return stream.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        TBytesStream stream(bytes);
        TPersistent* read = nullptr;
        try {
            // When this throws, the pointer stays null, the cast below gives null and the delete
            // in the other branch does nothing.
            read = PersaReadObjectFromStream(&stream, nullptr, {}, connector);
        } catch (const Exception&) {
        }
        // A stream may also hold a TPersistent that is no TPersaObject. Such an object is not
        // compared and goes through plain delete, while a TPersaObject goes through its own Free.
        if (auto* object = dynamic_cast<TPersaObject*>(read)) {
            const QByteArray first = writtenObject(object);
            if (writtenObject(object) != first)
                std::abort();
            TPersaObject::Free(object);
            TBytesStream back(first);
            // Outside any try block on purpose of the check: the bytes come from the writer, so an
            // exception here leaves the function and ends the run as a failure, just as a
            // different result does.
            TPersistent* reread = PersaReadObjectFromStream(&back, nullptr, {}, connector);
            auto* again = dynamic_cast<TPersaObject*>(reread);
            if (!again || writtenObject(again) != first)
                std::abort();
            TPersaObject::Free(again);
        } else {
            delete read;
        }
    }
    {
        TPersaObjectPtr<TFuzzObject> object(TPersaObject::Create<TFuzzObject>(connector));
        TBytesStream stream(bytes);
        // A read that threw may have filled the object in part, so the comparison runs only after
        // a complete read. The smart pointer releases the object in both cases.
        bool read = true;
        try {
            TPersaReader reader(stream, 64);
            object->ReadObject(reader);
        } catch (const Exception&) {
            read = false;
        }
        if (read) {
            const QByteArray first = writtenBody(object.get());
            if (writtenBody(object.get()) != first)
                std::abort();
            TPersaObjectPtr<TFuzzObject> again(TPersaObject::Create<TFuzzObject>(connector));
            TBytesStream back(first);
            TPersaReader reader(back, 64);
            // Not guarded, as these bytes were written by the object itself and have to read
            // without an exception.
            again->ReadObject(reader);
            if (writtenBody(again.get()) != first)
                std::abort();
        }
    }
    // The same bytes as the blob of an element or a container, in both forms.
    for (TPersaStreamFormat format : {TPersaStreamFormat::sfBinary, TPersaStreamFormat::sfXML}) {
        connector->SetBlobStreamFormat(format);
        TPersaObjectPtr<TFuzzObject> object(TPersaObject::Create<TFuzzObject>(connector));
        // All five loads work on the same object in this order, so a later one meets whatever an
        // earlier one left, even after a failure. The links are loaded twice, first as objects and
        // then as references. The lambdas hold the object by reference and must not outlive this
        // pass of the loop.
        const std::function<void(TStream*)> loads[] = {
            [&](TStream* stream) { object->_Detail->LoadObjectFromStream(stream); },
            [&](TStream* stream) { object->_Next->LoadObjectFromStream(stream); },
            [&](TStream* stream) { object->_Items->LoadObjectsFromStream(stream); },
            [&](TStream* stream) { object->_Links->LoadObjectsFromStream(stream); },
            [&](TStream* stream) { object->_Links->LoadReferencesFromStream(stream); },
        };
        for (const auto& load : loads) {
            // A new stream for each load, so every load starts at the first byte however far the
            // one before it read.
            TBytesStream stream(bytes);
            try {
                load(&stream);
            } catch (const Exception&) {
            }
        }
    }
    // The loop ends with the shared connector set to XML. Without this line the next input would
    // start in that format, and its result would depend on whether another input ran before it.
    connector->SetBlobStreamFormat(TPersaStreamFormat::sfBinary);
    return 0;
}
