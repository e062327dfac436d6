// Object file names from arbitrary text: an Id or a class name that passes
// its check gives a file name inside its storage folder that splits back to
// the same class and Id; splitting any listed name and mapping any file text
// never fails.
#include "PersaXML.h"
#include "PzPersaXML.h"

#include "FileUtils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    QString className, id;
    int count = 0;
    PersaXMLSplitFileName(text, className, id, count);
    (void)PersaXMLIsTemporaryFile(text);

    bool accepted = true;
    try {
        PersaXMLCheckObjectId(text);
    } catch (const EPersaError&) {
        accepted = false;
    }
    if (accepted) {
        const QString fileName =
            PersaXMLObjectFileName(QStringLiteral("/root"), QStringLiteral("Store"), QStringLiteral("TClass"), text);
        if (ExtractFileDir(fileName) != QLatin1String("/root/Store"))
            abort();
        if (!PersaXMLSplitFileName(ExtractFileName(fileName), className, id, count) ||
            className != QLatin1String("TClass") || id != text || count != 1)
            abort();
    }

    bool classAccepted = true;
    try {
        PersaXMLCheckClassName(text);
    } catch (const EPersaError&) {
        classAccepted = false;
    }
    if (classAccepted) {
        const QString fileName =
            PersaXMLObjectFileName(QStringLiteral("/root"), QStringLiteral("Store"), text, QStringLiteral("A.B"));
        if (ExtractFileDir(fileName) != QLatin1String("/root/Store"))
            abort();
        if (!PersaXMLSplitFileName(ExtractFileName(fileName), className, id, count) || className != text ||
            id != QLatin1String("A.B"))
            abort();
    }

    TPzXMLFilesAccessor accessor;
    accessor.SetOriginClassNamePrefix(QStringLiteral("TBvDict"));
    accessor.SetClassNamePrefix(QStringLiteral("TDict"));
    (void)accessor.MapFileText(text);
    return 0;
}
