/*
 * Helpers for files, environment variables, system folders and command-line switches. The two
 * folders are the only state: SetQelSystemFolders writes them, and the getters remove a trailing
 * delimiter at each read.
 */
#include "QelSysUtils.h"

#include "FileUtils.h"
#include "Strings.h"

#include <QCoreApplication>
#include <QFileInfo>

int GetFileSizeByName(const QString& AFileName)
{
    QString name = AFileName;
    ExpandEnvironmentVariables(name);
    const QFileInfo info(name);
    // A folder counts as no file and gives -1 too.
    if (name.isEmpty() || !info.exists() || info.isDir())
        return -1;
    return int(qint32(info.size()));
}

void ExpandEnvironmentVariables(QString& AText)
{
    QString result;
    qsizetype from = 0;
    while (true) {
        const qsizetype first = AText.indexOf(u'%', from);
        // A percent sign without a partner ends the loop, and the rest of the text is copied as it
        // is.
        const qsizetype second = first < 0 ? -1 : AText.indexOf(u'%', first + 1);
        if (second < 0) {
            result += QStringView(AText).mid(from);
            break;
        }
        const QString name = AText.mid(first + 1, second - first - 1);
        const QString value = name.isEmpty() ? QString() : qEnvironmentVariable(name.toLocal8Bit().constData());
        if (!value.isEmpty()) {
            result += QStringView(AText).mid(from, first - from);
            result += value;
        } else {
            result += QStringView(AText).mid(from, second + 1 - from);
        }
        // The search goes on in the original text, so an inserted value is not expanded again, and
        // a closing percent sign does not open the next name.
        from = second + 1;
    }
    AText = result;
}

namespace {
QString& windowsDirectory()
{
    // A static inside the function is built at its first use, so the order in which source files
    // are initialised does not matter.
    static QString d;
    return d;
}
QString& systemDirectory()
{
    static QString d;
    return d;
}
} // namespace

QString SafeGetWindowsDirectory()
{
    return ExcludeTrailingPathDelimiter(windowsDirectory());
}

QString SafeGetSystemDirectory()
{
    return ExcludeTrailingPathDelimiter(systemDirectory());
}

void SetQelSystemFolders(const QString& AWindowsDirectory, const QString& ASystemDirectory)
{
    windowsDirectory() = AWindowsDirectory;
    systemDirectory() = ASystemDirectory;
}

bool IsAbsolutePath(const QString& APath)
{
    return APath.contains(u':') || APath.startsWith(QLatin1String("\\\\")) || APath.startsWith(u'/');
}

QString CmdLineSwitchName(const QString& AArgument)
{
    // One character is dropped even when it is not a dash, so callers test first that the argument
    // is a switch.
    return AArgument.mid(AArgument.startsWith(QLatin1String("--")) ? 2 : 1);
}

QString GetCmdLineParamValue(const QStringList& AArguments, const QString& AName, const QString& ADefault)
{
    // Argument 0 is the program itself. The bound guarantees a following argument, which is
    // returned even if it looks like a switch: after "-a -b", the value of "a" is "-b".
    for (qsizetype i = 1; i + 1 < AArguments.size(); ++i) {
        const QString& arg = AArguments.at(i);
        if (IsCmdLineSwitch(arg) && SameText(CmdLineSwitchName(arg), AName))
            return AArguments.at(i + 1);
    }
    return ADefault;
}

QString GetCmdLineParamValue(const QString& AName, const QString& ADefault)
{
    return GetCmdLineParamValue(QCoreApplication::arguments(), AName, ADefault);
}

TFormatSettings GetUserFormatSettings()
{
    return TFormatSettings::Create();
}

void GetFileVersionNumbers(const QString&, int& AMajor, int& AMinor, int& ARelease, int& ABuild)
{
    AMajor = AMinor = ARelease = ABuild = 0;
}
