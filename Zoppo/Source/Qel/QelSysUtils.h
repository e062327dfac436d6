#pragma once

#include "FormatSettings.h"

#include <QString>
#include <QStringList>

// The size of the file, -1 when there is none (environment variables in the
// name are expanded first).
int GetFileSizeByName(const QString& AFileName);

// Replaces %NAME% by the value of the environment variable NAME; an unset or
// empty variable leaves its name and both percent signs in place.
void ExpandEnvironmentVariables(QString& AText);

// The Windows folder and the system folder, without trailing delimiter. This
// platform has neither: both come from the program's settings
// (SetQelSystemFolders) and are empty until set.
QString SafeGetWindowsDirectory();
QString SafeGetSystemDirectory();
void SetQelSystemFolders(const QString& AWindowsDirectory, const QString& ASystemDirectory);

// True for a path that holds a drive colon or starts with "\\" or "/".
bool IsAbsolutePath(const QString& APath);

// The argument that follows the switch "-AName" or "--AName" (name ignoring
// case); ADefault when the switch is missing or is the last argument. Only "-"
// and "--" start a switch on this platform (an absolute path starts with "/").
QString GetCmdLineParamValue(const QString& AName, const QString& ADefault = QString());
QString GetCmdLineParamValue(const QStringList& AArguments, const QString& AName,
                             const QString& ADefault = QString());
// The switch name without its leading "-" or "--".
QString CmdLineSwitchName(const QString& AArgument);

TFormatSettings GetUserFormatSettings();

// Executables carry no version resource here: all four numbers are 0.
void GetFileVersionNumbers(const QString& AFileName, int& AMajor, int& AMinor, int& ARelease,
                           int& ABuild);
