// The data-packet reader on arbitrary bytes: a packet either loads or is
// refused with EDatabaseError, and whatever loads writes back and reads
// again to the same bytes.
#include "ClientDataSet.h"
#include "Exceptions.h"

#include <QByteArray>
#include <cstdint>
#include <cstdlib>

void RegisterPlatformRtlClasses();

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterPlatformRtlClasses();
        RegisterPlatformDbClasses();
        return true;
    }();
    (void)registered;
    const QByteArray packet(reinterpret_cast<const char*>(data), qsizetype(size));
    TClientDataSet ds;
    try {
        ds.LoadFromBytes(packet, QStringLiteral("fuzz"));
    } catch (const EDatabaseError&) {
        return 0;
    } catch (const EConvertError&) {
        return 0;
    }
    for (TDataPacketFormat format : {TDataPacketFormat::dfXMLUTF8, TDataPacketFormat::dfBinary}) {
        QByteArray first;
        try {
            first = ds.SaveToBytes(format);
        } catch (const EDatabaseError&) {
            continue; // a value the packet form cannot carry
        }
        TClientDataSet copy;
        copy.LoadFromBytes(first, QStringLiteral("copy"));
        if (copy.SaveToBytes(format) != first)
            std::abort();
    }
    return 0;
}
