// The binary object stream reader on arbitrary bytes: every failure is an
// exception of the system, never a crash or a read past the end, and SkipValue
// always moves forward. The values read are written again and the written
// bytes read back to the same values.
#include "Object.h"
#include "PersaMetadata.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "PersaStreamable.h"
#include "Streams.h"

#include <QByteArray>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

bool registered = [] {
    RegisterPlatformRtlClasses();
    RegisterPersaObjectsCoreClasses();
    return true;
}();

// Reads the values of `bytes` one by one, lists by their markers (without
// recursion), up to the end or the first value it cannot read; each value
// read is recorded by its kind and value and, when `writer` is given,
// written again (a value is recorded once it was written, so what is
// recorded is what the writer could write). False when reading stopped at
// an error.
bool readValues(const QByteArray& bytes, QStringList& values, TPersaWriter* writer)
{
    TBytesStream stream(bytes);
    TPersaReader reader(stream, 64);
    int depth = 0;
    try {
        while (!reader.Eof()) {
            if (depth > 0 && reader.EndOfList()) {
                reader.ReadListEnd();
                if (writer)
                    writer->WriteListEnd();
                values << QStringLiteral("end");
                --depth;
                continue;
            }
            switch (reader.NextValue()) {
            case TValueType::vaList:
                reader.ReadValue();
                if (writer)
                    writer->WriteValue(TValueType::vaList);
                values << QStringLiteral("list");
                ++depth;
                break;
            case TValueType::vaInt8: case TValueType::vaInt16: case TValueType::vaInt32: case TValueType::vaInt64: {
                const int64_t v = reader.ReadInt64();
                if (writer)
                    writer->WriteInteger(v);
                values << QStringLiteral("int:%1").arg(v);
                break;
            }
            case TValueType::vaExtended: case TValueType::vaDouble: case TValueType::vaSingle: {
                const double v = reader.ReadFloat();
                quint64 bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                if (writer)
                    writer->WriteFloat(v);
                values << (std::isnan(v) ? QStringLiteral("float:nan") : QStringLiteral("float:%1").arg(bits));
                break;
            }
            case TValueType::vaCurrency: {
                const Currency v = reader.ReadCurrency();
                if (writer)
                    writer->WriteCurrency(v);
                values << QStringLiteral("currency:%1").arg(v.Raw());
                break;
            }
            case TValueType::vaDate: {
                const TDateTime v = reader.ReadDate();
                quint64 bits = 0;
                std::memcpy(&bits, &v, sizeof bits);
                if (writer)
                    writer->WriteDate(v);
                values << (std::isnan(v) ? QStringLiteral("date:nan") : QStringLiteral("date:%1").arg(bits));
                break;
            }
            case TValueType::vaString: case TValueType::vaLString: case TValueType::vaWString:
            case TValueType::vaUTF8String: {
                const QString v = reader.ReadString();
                if (writer)
                    writer->WriteString(v);
                values << QStringLiteral("string:") + v;
                break;
            }
            case TValueType::vaIdent: case TValueType::vaFalse: case TValueType::vaTrue: case TValueType::vaNil:
            case TValueType::vaNull: {
                QString v = reader.ReadIdent();
                // The writer takes these words in any case for their own kinds.
                for (const char* word : {"False", "True", "Null", "Nil"})
                    if (v.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                        v = QLatin1String(word);
                if (writer)
                    writer->WriteIdent(v);
                values << QStringLiteral("ident:") + v;
                break;
            }
            case TValueType::vaBinary: {
                const QByteArray v = reader.ReadBinary();
                if (writer)
                    writer->WriteBinary(v);
                values << QStringLiteral("binary:") + QString::fromLatin1(v.toHex());
                break;
            }
            case TValueType::vaSet: {
                const QStringList v = reader.ReadSet();
                if (writer)
                    writer->WriteSet(v);
                values << QStringLiteral("set:") + v.join(u',');
                break;
            }
            default:
                return false; // collections are not followed here
            }
        }
    } catch (const Exception&) {
        return false;
    }
    return true;
}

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
    {
        QStringList values;
        TBytesStream written;
        {
            TPersaWriter writer(written, 64);
            readValues(bytes, values, &writer);
        }
        QStringList again;
        if (!readValues(written.Bytes(), again, nullptr) || again != values)
            std::abort();
    }
    return 0;
}
