#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

class QObject;
class TObject;

// Paths stored in settings, fields and layouts may begin with a macro such as
// "{app}" or "{Dictionary}", replaced by a real folder when the path is used.
// The shell-folder macros stand for the user's XDG folders where there is
// one; the others have no folder here and expand to an empty value.
//
// `ownerWindow` is the window on whose behalf a folder is asked (0 for none).

// The first macro of the table that occurs in `path` (ASCII case ignored) is
// replaced by its folder, without a trailing '/'; a result holding ".." is
// made absolute. Backslashes of a stored path become '/'.
QString ExpandPathMacros(quintptr ownerWindow, const QString& path);
// When a leading part of the folder `path` is the folder of a macro, `path`
// becomes that macro, '/', and the rest (ending with '/'); else it is left
// unchanged. A macro whose folder is empty never matches.
void CollapsePathMacros(quintptr ownerWindow, QString& path);

// The folder the "{Dictionary}" macros stand for, kept with a trailing '/'.
void SetDictionaryPath(const QString& path);
QString GetDictionaryPath();
// The user's temporary folder, with a trailing '/'.
QString GetUserTempPath();
// Initial folders of the file dialogs of memo, rich-text, blob and image
// controls; empty, so the dialogs start where the platform chooses.
QString GetDefaultInitialDir();
QString GetDefaultImagesPath();

// One link of the chain through which controls open the file named in a
// field. True when this opener handled the file, which ends the chain.
class IFileOpener
{
public:
    virtual ~IFileOpener();
    virtual bool OpenFile(QObject* control, quintptr ownerWindow, const QString& fileName, TObject* context) = 0;
};
using IFileOpenerRef = std::shared_ptr<IFileOpener>;

// The default opener: opens an existing file with the desktop's opener and
// still answers false, so later openers are asked too.
class TFileOpenerByShellExecute : public IFileOpener
{
public:
    bool OpenFile(QObject* control, quintptr ownerWindow, const QString& fileName, TObject* context) override;
};

// atEnd appends; otherwise the opener goes before the last one, so the
// default opener stays the fallback.
void RegisterFileOpener(IFileOpenerRef opener, bool atEnd);
bool OpenFileWithRegisteredOpener(QObject* control, quintptr ownerWindow, const QString& fileName,
                                  TObject* context);

// Opens the document with the desktop's opener ("xdg-open"), started with an
// argument vector, never through a shell; its result is ignored.
void ShellOpenFile(quintptr ownerWindow, const QString& fileName);
// The program ShellOpenFile starts; tests put a recorder in its place.
void SetDesktopOpenerProgram(const QString& program);

// Starts `commandLine` (program and arguments split as a command line, no
// shell). With `wait` and not `returnHandle`: waits for the end and returns
// the exit code; otherwise returns 0 at once. With `returnHandle` the new
// process's id goes to `processHandle`. A process that cannot start gives 1.
// `showWindow` has no meaning without consoles and is ignored.
int RunProcess(const QString& commandLine, int showWindow, bool wait, bool returnHandle, qint64& processHandle,
               const QString& workDir);

// Unit start and end: the folder texts and the opener list.
void StartPzWin32();
void FinishPzWin32();
