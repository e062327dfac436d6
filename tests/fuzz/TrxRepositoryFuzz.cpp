// A translation repository of arbitrary bytes: reading its statistics and
// opening it either work or raise the library's errors; a repository that
// opens and saves reads back with the same rows, translations and
// statistics, and saving what was read back writes the same bytes again.
#include "CDSTrxRepository.h"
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

// Each row's original, translation and status, in file order.
QStringList RowsOf(TCDSTrxRepository& repository)
{
    QStringList rows;
    for (repository.First(); !repository.Eof(); repository.Next()) {
        QString row;
        for (TField* field : repository.Fields())
            row += field->AsString() + u'\x1F';
        rows << row;
    }
    return rows;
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
    TCDSTrxRepository repository;
    repository.SetFileName(input);
    try {
        repository.ReadStatistics();
    } catch (const Exception&) {
    }
    try {
        repository.OpenCDS();
    } catch (const Exception&) {
        return 0;
    }
    QStringList rows;
    try {
        rows = RowsOf(repository);
    } catch (const Exception&) {
        return 0; // a file of another layout
    }
    repository.SetFileName(output);
    try {
        repository.SaveReformatXMLUTF8(true);
    } catch (const Exception&) {
        return 0; // rows without required values
    }
    const int translated = repository.MsgTranslated();
    const QByteArray saved = ReadAll(output);
    TCDSTrxRepository reread;
    reread.SetFileName(output);
    reread.ReadStatistics();
    if (reread.TotMessages() != rows.size() || reread.MsgTranslated() != translated)
        std::abort();
    reread.OpenCDS();
    if (RowsOf(reread) != rows)
        std::abort();
    reread.SetFileName(again);
    reread.SaveReformatXMLUTF8(true);
    if (ReadAll(again) != saved)
        std::abort();
    return 0;
}
