// A translation file of arbitrary bytes: opening and reading its statistics
// either works or raises the library's errors; a file that opens and saves
// reads back with the same rows and statistics, and saving what was read
// back writes the same bytes again.
#include "CDSTranslator.h"
#include "Exceptions.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        std::abort();
    return file.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString input = dir.path() + QStringLiteral("/in.xml");
    const QString output = dir.path() + QStringLiteral("/out.xml");
    const QString again = dir.path() + QStringLiteral("/again.xml");
    {
        QFile file(input);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TCDSTranslator translator;
    translator.SetFileName(input);
    try {
        translator.ReadStatistics();
    } catch (const Exception&) {
    }
    try {
        translator.OpenCDS();
    } catch (const Exception&) {
        return 0;
    }
    const int rows = translator.RecordCount();
    translator.SetFileName(output);
    try {
        translator.SaveReformatXMLUTF8(true);
    } catch (const Exception&) {
        return 0;  // e.g. a file of another layout, or rows without required values
    }
    const QByteArray saved = ReadAll(output);
    TCDSTranslator reread;
    reread.SetFileName(output);
    reread.ReadStatistics();
    if (reread.TotMessages() != rows)
        std::abort();
    reread.OpenCDS();
    if (reread.RecordCount() != rows)
        std::abort();
    reread.SetFileName(again);
    reread.SaveReformatXMLUTF8(true);
    if (ReadAll(again) != saved)
        std::abort();
    return 0;
}
