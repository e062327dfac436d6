// A class metadata comment read from arbitrary text: whatever reads without
// error is written, and the written comment reads back to the same class
// metadata and writes the same text again.
#include "PersaCode.h"
#include "../PersaObjects/source/Core/PersaCodeMetadataText.h"

#include "Streams.h"

#include <QByteArray>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

void RegisterPlatformRtlClasses();
void RegisterPersaObjectsCoreClasses();

namespace {

std::unique_ptr<TPersaCodeMetadataInfo> readInfo(const QString& text, bool& ok)
{
    std::unique_ptr<TPersaCodeMetadataInfo> info(TPersaCodeObject::Create<TPersaCodeMetadataInfo>());
    info->SetName(QStringLiteral("TFuzzClass"));
    TPersaCodeReader reader(text);
    ok = true;
    try {
        info->Read(reader);
    } catch (const EPersaCodeError&) {
        ok = false;
    }
    // However reading ends, the reader is left as it was set up.
    if (!reader.IgnoreComments() || reader.ErrorSeverity() != TPersaCodeErrorSeverity::esWarning)
        abort();
    return info;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    PersaCodeStartup();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = false;
    std::unique_ptr<TPersaCodeMetadataInfo> info = readInfo(text, ok);
    if (!ok)
        return 0;
    const QString written = info->AsString();
    const QString metadata = PersaCodeClassMetadataText(*info->Metadata());

    std::unique_ptr<TPersaCodeMetadataInfo> again = readInfo(written, ok);
    if (!ok || PersaCodeClassMetadataText(*again->Metadata()) != metadata || again->AsString() != written) {
        fprintf(stderr, "written:\n%s\nread:\n%s\nread again:\n%s\nwritten again:\n%s\n", qPrintable(written),
                qPrintable(metadata), qPrintable(PersaCodeClassMetadataText(*again->Metadata())),
                qPrintable(again->AsString()));
        abort();
    }
    return 0;
}
