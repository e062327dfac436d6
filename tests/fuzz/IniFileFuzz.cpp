// An INI file of arbitrary bytes. Whatever reads is written back, and the
// written file reads to the same sections, keys and values and writes the
// same bytes again; a key written is read back as written.
#include "Exceptions.h"
#include "FileUtils.h"
#include "IniFiles.h"
#include "StringList.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

void RegisterPlatformRtlClasses();

namespace {

// Sections, keys and the values as read, in file order.
QStringList contentOf(TMemIniFile& ini)
{
    QStringList content;
    for (const QString& section : ini.SectionNames()) {
        content << u'[' + section + u']';
        TStringList keys;
        ini.ReadSection(section, keys);
        for (int i = 0; i < keys.Count(); ++i)
            content << keys[i] + u'=' + ini.ReadRawValue(section, keys[i], QStringLiteral("<none>"));
    }
    return content;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool registered = [] {
        RegisterPlatformRtlClasses();
        return true;
    }();
    (void)registered;
    static QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.ini"));
    const QString output = dir.filePath(QStringLiteral("out.ini"));
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    SaveBytesToFile(input, bytes);
    TMemIniFile ini(input);
    const QStringList content = contentOf(ini);
    // Written back unchanged, to another file.
    QFile::remove(output);
    if (!QFile::copy(input, output))
        std::abort();
    TMemIniFile first(output);
    first.UpdateFile();
    const QByteArray written = LoadBytesFromFile(output);
    TMemIniFile second(output);
    // Text that was not valid in its encoding was replaced when written;
    // the file as written is stable from then on.
    const bool utf16 = bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (!utf16 && contentOf(second) != content)
        std::abort();
    const QStringList secondContent = contentOf(second);
    second.UpdateFile();
    if (LoadBytesFromFile(output) != written)
        std::abort();
    TMemIniFile third(output);
    if (contentOf(third) != secondContent)
        std::abort();

    // A key written is read back as written, beside what was there.
    try {
        third.WriteString(QStringLiteral("Fuzz Section"), QStringLiteral("Key"), QStringLiteral("a value"));
    } catch (const EIniFileException&) {
        std::abort();
    }
    third.UpdateFile();
    TMemIniFile fourth(output);
    if (fourth.ReadString(QStringLiteral("fuzz section"), QStringLiteral("KEY"), QString()) != QStringLiteral("a value"))
        std::abort();
    return 0;
}
