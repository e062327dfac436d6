// The object XML processor and both converters on arbitrary input: every
// failure is an exception of the system, never a crash, a hang or a read past
// the end. A small persistent class with one attribute of every type gives
// the text a class whose body the converter really reads.
#include "Object.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PersaStreamable.h"
#include "PersaXML.h"
#include "Reflection.h"
#include "Streams.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

namespace {

class TFuzzObject : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TFuzzObject(TObject* = nullptr) : TPersaObject(nullptr) {}
};

} // namespace

const TClassInfo& TFuzzObject::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TFuzzObject>("TFuzzObject").Parent<TPersaObject>().Factory<TObject*>());
    return info;
}

namespace {

bool registered = [] {
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    RegisterClass(TFuzzObject::ClassInfo());
    TPersaClassMetadata* cls = PersaModel()->ClassMetadatas()->Add();
    cls->SetName(QStringLiteral("TFuzzObject"));
    for (int type = 0; type <= int(TPersaAttributeType::atEnum); ++type) {
        TPersaAttributeMetadata* attribute = cls->AttributeMetadatas()->Add();
        attribute->SetName(QStringLiteral("A%1").arg(type));
        attribute->SetAttributeType(TPersaAttributeType(type));
    }
    return true;
}();

void textToBinary(TStream& text)
{
    TMemoryStream binary;
    try {
        PersaObjectTextToBinary(text, binary);
    } catch (const Exception&) {
        return;
    }
    // What the converter accepted reads back as text or fails cleanly.
    binary.SetPosition(0);
    TMemoryStream again;
    try {
        PersaObjectBinaryToText(binary, again);
    } catch (const Exception&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        TPersaStringStream text(QString::fromUtf8(bytes));
        textToBinary(text);
    }
    {
        // The same bytes taken as UTF-16LE code units, odd byte included.
        TBytesStream text(bytes);
        textToBinary(text);
    }
    {
        TBytesStream binary(bytes);
        TMemoryStream text;
        try {
            PersaObjectBinaryToText(binary, text);
        } catch (const Exception&) {
        }
    }
    return 0;
}
