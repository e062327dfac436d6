#pragma once

#include "DateTime.h"

#include <QByteArray>
#include <QChar>
#include <QString>
#include <QStringList>
#include <functional>

class QIODevice;

// Paths use '/' everywhere. A path read from a file or a setting may have been
// written on Windows; it goes through NormalizePathDelimiters once, where it
// is read, and every other routine here sees only '/'.
inline constexpr QChar PathDelim = u'/';

// Every backslash of `path` becomes '/'.
QString NormalizePathDelimiters(const QString& path);

// `path` with '/' at its end when missing (the empty path gives "/").
QString IncludeTrailingPathDelimiter(const QString& path);
// `path` without the '/' at its end (the root "/" gives the empty path).
QString ExcludeTrailingPathDelimiter(const QString& path);

// Parts of "dir/sub/name.ext": "dir/sub/", "dir/sub", "name.ext", ".ext".
// A folder part keeps the root "/" ("/name" gives "/" and "/").
QString ExtractFilePath(const QString& fileName);
QString ExtractFileDir(const QString& fileName);
QString ExtractFileName(const QString& fileName);
// The extension with its dot, from the last '.' of the name part; empty
// when the name has no dot.
QString ExtractFileExt(const QString& fileName);
// `fileName` with its extension replaced by `extension` (added when there is
// none; an empty `extension` removes it).
QString ChangeFileExt(const QString& fileName, const QString& extension);
// The absolute form of `fileName` against the current folder, "." and ".."
// resolved; a trailing '/' is kept.
QString ExpandFileName(const QString& fileName);

// True for an existing file that is not a folder (links followed).
bool FileExists(const QString& fileName);
bool DirectoryExists(const QString& dir);
// Creates `dir` with every missing parent; true when the folder exists
// afterwards. An empty `dir` raises EInOutError "Unable to create directory".
bool ForceDirectories(const QString& dir);
// False when the file could not be deleted (also when it does not exist).
bool DeleteFile(const QString& fileName);
// Renames or moves; false when it fails or `newName` exists already.
bool RenameFile(const QString& oldName, const QString& newName);

// Folders made on Windows ignore case. The path of an existing entry that
// equals `path` ignoring case, component by component (the exact name first,
// else the first match in name order); empty when there is none.
QString FindPathIgnoringCase(const QString& path);

// Attributes of a directory listing, as the original's search attributes: a
// listing takes plain files, plus folders with faDirectory, plus names
// beginning with '.' (hidden on Linux) with faHidden.
inline constexpr int faReadOnly = 0x01;
inline constexpr int faHidden = 0x02;
inline constexpr int faSysFile = 0x04;
inline constexpr int faDirectory = 0x10;
inline constexpr int faArchive = 0x20;
inline constexpr int faNormal = 0x80;
inline constexpr int faAnyFile = 0x1FF;

// File-name masks of the original: '*' any run (also empty), '?' one
// character, case ignored; "*.*" matches every name, and a mask ending in '.'
// also matches a name without extension ("*." lists names without one).
bool MatchesMask(const QString& fileName, const QString& mask);
// The names (without folder) of the entries of the folder of `pathMask`
// whose names match its last part, sorted by name in code-unit order so the
// result is the same on every machine; "." and ".." are never listed. A
// missing folder gives an empty list.
QStringList ListDirectory(const QString& pathMask, int attributes = faAnyFile);

// Time of last modification of a file, as local time; false when the file
// does not exist.
bool FileAge(const QString& fileName, TDateTime& fileDateTime);

// The user's temporary folder, with a trailing '/'.
QString GetTempDir();
// Creates a new empty file with a unique name in `dir` (the temporary folder
// when empty) and returns its path; the caller deletes it. EFCreateError
// when no file can be made.
QString CreateTempFileName(const QString& prefix = QStringLiteral("tmp"),
                           const QString& dir = QString());

// The program file and its parameters, from QCoreApplication::arguments();
// ParamStr(0) is the program's full path, an index out of range gives "".
int ParamCount();
QString ParamStr(int index);
// On Linux only "-" and "--" start a switch (an absolute path starts with
// '/'). True when `param` is one.
bool IsCmdLineSwitch(const QString& param);
// True when some parameter is "-" or "--" followed by `switchName`, compared
// ignoring ASCII case unless `ignoreCase` is false.
bool FindCmdLineSwitch(const QString& switchName, bool ignoreCase = true);

// The whole content of a file; EFOpenError naming the file when it cannot
// be opened, EReadError when it cannot be read.
QByteArray LoadBytesFromFile(const QString& fileName);

// Writes a file as a whole: the content goes to a temporary file beside it
// (without a name where the file system allows, else "<name>.XXXXXX"),
// which replaces the old file only when all of it was written, so a failed
// write never loses the old content. A link is followed (the file it leads
// to is replaced, the link stays); an old file's permissions are kept. `writer`
// fills the device (a buffer in memory); an exception from it abandons the
// write and passes on. Every byte is written and synced before the rename;
// a device that refuses any of them (full, over a size limit) abandons the
// write as well. `beforeCommit`, when given, runs once the content is on the
// device and before the rename (a file that must be replaced together with
// this one); an exception from it abandons the write and passes on.
// EFCreateError when the file cannot be created, EInOutError when writing
// or committing fails; both name the file and give the system's reason.
void SaveFileAtomically(const QString& fileName, const std::function<void(QIODevice&)>& writer,
                        const std::function<void()>& beforeCommit = {});
void SaveBytesToFile(const QString& fileName, const QByteArray& bytes);
// Writes `bytes` as a new file, never over one that exists: `fileName` when
// it is free, else the first free `fileName` + ".N", N from 1. The content is
// written in full under a temporary name beside it and only then given its
// name. Returns the name written; raises as SaveFileAtomically.
QString SaveBytesToNewFile(const QString& fileName, const QByteArray& bytes);
// Text as UTF-8, without a byte-order mark unless `utf8Bom` is set; the text
// is written exactly, no line break added.
void SaveTextToFile(const QString& fileName, const QString& text, bool utf8Bom = false);
