// The object XML processor and both converters on arbitrary input: every
// failure is an exception of the system, never a crash, a hang or a read past
// the end. A small persistent class with one attribute of every type gives
// the text a class whose body the converter really reads.
#include "CodePage1252.h"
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

QByteArray bytesOf(TStream& stream)
{
    QByteArray bytes(qsizetype(stream.Size()), Qt::Uninitialized);
    stream.SetPosition(0);
    if (!bytes.isEmpty())
        stream.ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

QByteArray binaryToText(TStream& binary)
{
    binary.SetPosition(0);
    TMemoryStream text;
    PersaObjectBinaryToText(binary, text);
    return bytesOf(text);
}

QByteArray textToBinaryBytes(const QByteArray& utf8)
{
    TPersaStringStream text(QString::fromUtf8(utf8));
    TMemoryStream binary;
    PersaObjectTextToBinary(text, binary);
    return bytesOf(binary);
}

// A float below the normal range keeps fewer digits than its text shows, so
// its text may move by a last digit on the next pass.
bool holdsSubnormalFloat(const QByteArray& text)
{
    for (qsizetype i = text.indexOf("E-3"); i >= 0; i = text.indexOf("E-3", i + 1))
        if (text.mid(i + 2, 3).toInt() >= 308)
            return true;
    return false;
}

void textToBinary(TStream& text)
{
    TMemoryStream binary;
    try {
        PersaObjectTextToBinary(text, binary);
    } catch (const Exception&) {
        return;
    }
    // What the converter accepted reads back as text or fails cleanly.
    QByteArray written;
    try {
        written = binaryToText(binary);
    } catch (const Exception&) {
        return;
    }
    // Text that the converter wrote itself always reads back, and written
    // again gives the same bytes.
    TBytesStream reread(textToBinaryBytes(written));
    const QByteArray again = binaryToText(reread);
    if (again != written && !holdsSubnormalFloat(written))
        abort();
}

// What an object read from the text holds, or the failure.
QByteArray readOutcome(TStream& stream, TPersaStreamFormat format)
{
    try {
        TFuzzObject object;
        PersaReadObject(&stream, format, &object);
        TMemoryStream binary;
        PersaWriteObject(&binary, TPersaStreamFormat::sfBinary, &object);
        return bytesOf(binary);
    } catch (const Exception& e) {
        return "failed: " + e.Message().toUtf8();
    }
}

// The text read into an object directly and through its binary form give
// the same object, or fail with the same message.
void directAgainstBinary(const QByteArray& utf8)
{
    TBytesStream text(utf8);
    const QByteArray direct = readOutcome(text, TPersaStreamFormat::sfXML);
    // The text as the read of the XML form decodes it.
    TPersaStringStream decoded(DecodeText(utf8));
    TMemoryStream binary;
    try {
        PersaObjectTextToBinary(decoded, binary);
    } catch (const Exception& e) {
        if (direct != "failed: " + e.Message().toUtf8())
            abort();
        return;
    }
    binary.SetPosition(0);
    if (readOutcome(binary, TPersaStreamFormat::sfBinary) != direct)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        TPersaStringStream text(QString::fromUtf8(bytes));
        textToBinary(text);
    }
    directAgainstBinary(bytes);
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
