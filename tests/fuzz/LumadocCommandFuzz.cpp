// The help viewer's command line and message record from arbitrary text:
// the first line is the command, the rest the file to open. The file always
// reaches the viewer as one whole argument; a record that is built gives the
// quoted file name and the context number back.
#include "CodePage1252.h"
#include "Lumadoc.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString input = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const qsizetype cut = input.indexOf(u'\n');
    const QString command = cut < 0 ? input : input.left(cut);
    const QString file = cut < 0 ? QStringLiteral("/help/10.md") : input.mid(cut + 1);

    QString program;
    QStringList arguments;
    if (ViewerCommand(command, file, program, arguments)) {
        if (program.isEmpty() || !arguments.contains(file))
            std::abort();
        if (file != QLatin1String("%1") && arguments.contains(QStringLiteral("%1")))
            std::abort();
    }

    const int context = int(size * 7919);
    QByteArray record;
    if (BuildViewerRecord(file, context, record)) {
        if (record.size() != LumadocRecordSize)
            std::abort();
        const int folderLength = quint8(record.at(0)), nameLength = quint8(record.at(256));
        const QString back =
            DecodeCp1252(record.mid(1, folderLength)) + DecodeCp1252(record.mid(257, nameLength));
        if (back != u'"' + file + u'"' ||
            qFromLittleEndian<qint32>(record.constData() + 512) != context)
            std::abort();
        for (int i = 1 + folderLength; i < 256; ++i)
            if (record.at(i) != 0)
                std::abort();
    }
    return 0;
}
