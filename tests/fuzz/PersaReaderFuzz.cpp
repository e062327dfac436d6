// The binary object stream reader on arbitrary bytes: every failure is an
// exception of the system, never a crash or a read past the end, and SkipValue
// always moves forward.
#include "Object.h"
#include "PersaMetadata.h"
#include "PersaReader.h"
#include "PersaStreamable.h"
#include "Streams.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool registered = [] {
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    return true;
}();

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    {
        TBytesStream stream(bytes);
        TPersaReader reader(stream, 64);
        try {
            while (!reader.Eof()) {
                const int64_t before = reader.Position();
                reader.SkipValue();
                if (reader.Position() <= before || reader.Position() > stream.Size())
                    std::abort();
            }
        } catch (const Exception&) {
        }
    }

    {
        TBytesStream stream(bytes);
        try {
            std::unique_ptr<TPersistent> object(PersaReadObjectFromStream(&stream, nullptr));
        } catch (const Exception&) {
        }
    }

    {
        TBytesStream stream(bytes);
        TPersaClassMetadatas model(nullptr);
        try {
            PersaReadObjectFromStream(&stream, &model);
        } catch (const Exception&) {
        }
    }
    return 0;
}
