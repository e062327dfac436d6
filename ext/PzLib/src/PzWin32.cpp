/*
 * Expands folder macros in stored paths and collapses them again, starts programs, and hands files
 * to a chain of openers. Expansion and collapsing share one macro table, so a folder maps the same
 * way in both directions. The state is a handful of file-level variables without locking.
 * StartPzWin32 empties the folder texts and the opener list and registers the default opener;
 * FinishPzWin32 empties them again, and neither touches desktopOpener. A file to open goes through
 * the chain, and the default opener passes it to ShellOpenFile, which expands the path and starts
 * the desktop program detached.
 */
#include "PzWin32.h"

#include "FileUtils.h"
#include "Process.h"
#include "Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString dictionaryPath;
QString storagePath;
QString defaultInitialDir;
QString defaultImagesPath;
QList<IFileOpenerRef> openers;
QString desktopOpener = QStringLiteral("xdg-open");

struct TPathMacro
{
    const char* Macro;
    int Csidl; // -1 for the five folders of the program
};

// The order matters twice: MacroValue picks the first five entries by their index, and
// ExpandPathMacros takes the first entry found in the text. New entries therefore belong after the
// fifth.
const TPathMacro PathMacros[] = {
    {"{app}", -1},           {"{Dictionary}", -1},      {"{DictionaryPath}", -1},   {"{UserTemp}", -1},
    {"{StoragePath}", -1},   {"{userdesktop}", 0},      {"{internet}", 1},          {"{userprograms}", 2},
    {"{controls}", 3},       {"{printers}", 4},         {"{userdocs}", 5},          {"{userfavorites}", 6},
    {"{userstartup}", 7},    {"{userrecent}", 8},       {"{usersendto}", 9},        {"{bitbucket}", 10},
    {"{userstartmenu}", 11}, {"{desktopdir}", 16},      {"{drives}", 17},           {"{network}", 18},
    {"{nethood}", 19},       {"{fonts}", 20},           {"{templates}", 21},        {"{commonstartmenu}", 22},
    {"{commonprograms}", 23}, {"{commonstartup}", 24},  {"{commondesktop}", 25},    {"{commondocs}", 46},
    {"{userappdata}", 26},   {"{localappdata}", 28},    {"{printhood}", 27},        {"{altstartup}", 29},
    {"{commonaltstartup}", 30}, {"{commonfavorites}", 31}, {"{internalcache}", 32}, {"{cookies}", 33},
    {"{history}", 34},       {"{programfiles}", 38},    {"{commonprogramfiles}", 43}, {"{system}", 37},
};

QString Writable(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// The folder XDG_<name>_DIR of the user's user-dirs.dirs, else the default.
QString XdgUserDir(const QString& name, const QString& fallback)
{
    QFile file(Writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/user-dirs.dirs"));
    const QString home = QDir::homePath();
    if (file.open(QIODevice::ReadOnly)) {
        const QRegularExpression line(QStringLiteral("^\\s*XDG_%1_DIR\\s*=\\s*\"([^\"]*)\"").arg(name));
        for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
            const QRegularExpressionMatch match = line.match(text);
            if (match.hasMatch()) {
                QString dir = match.captured(1);
                dir.replace(QStringLiteral("$HOME"), home);
                return dir;
            }
        }
    }
    return home + u'/' + fallback;
}

// The folder a Windows shell folder stands for here; empty where the
// desktop has none.
QString ShellFolderPath(int csidl)
{
    switch (csidl) {
    case 0:  // desktop
    case 16: // desktop directory
        return Writable(QStandardPaths::DesktopLocation);
    case 2: // programs of the start menu
        return Writable(QStandardPaths::ApplicationsLocation);
    case 5: // documents
        return Writable(QStandardPaths::DocumentsLocation);
    case 7: // start-up programs
        return Writable(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart");
    case 20:
        return Writable(QStandardPaths::FontsLocation);
    case 21:
        return XdgUserDir(QStringLiteral("TEMPLATES"), QStringLiteral("Templates"));
    case 23: // programs of every user
        return QStringLiteral("/usr/share/applications");
    case 24: // start-up programs of every user
        return QStringLiteral("/etc/xdg/autostart");
    case 26: // roaming application data
        return Writable(QStandardPaths::GenericConfigLocation);
    case 28: // local application data
        return Writable(QStandardPaths::GenericDataLocation);
    case 32: // internet cache
        return Writable(QStandardPaths::GenericCacheLocation);
    // The empty result also tells CollapsePathMacros to leave the macro out.
    default:
        return QString();
    }
}

QString DropLastChar(const QString& s)
{
    // An empty text stays empty, because the length is held at 0 instead of becoming -1.
    return s.left(qMax(0, int(s.size()) - 1));
}

QString MacroValue(const TPathMacro& macro)
{
    // The index is the distance from the start of the table, so `macro` must refer to an element
    // of PathMacros itself; a copy would give a meaningless index.
    switch (int(&macro - PathMacros)) {
    case 0:
        // Adding the delimiter first ensures that the one character cut off is a slash and not a
        // letter of the folder name.
        return IncludeTrailingPathDelimiter(QCoreApplication::applicationDirPath()).chopped(1);
    case 1:
    case 2:
        return DropLastChar(dictionaryPath);
    case 3:
        return DropLastChar(GetUserTempPath());
    case 4:
        return DropLastChar(storagePath);
    default:
        return ShellFolderPath(macro.Csidl);
    }
}

} // namespace

QString ExpandPathMacros(quintptr, const QString& path)
{
    QString result = NormalizePathDelimiters(path);
    // Positions found in the upper-cased copy are used on `result`, so both must have the same
    // length.
    const QString upper = UpperCase(result);
    for (const TPathMacro& macro : PathMacros) {
        const QString name = QString::fromLatin1(macro.Macro);
        const int at = int(upper.indexOf(UpperCase(name)));
        if (at < 0)
            continue;
        QString value = MacroValue(macro);
        // The text after the macro normally brings its own slash, so "{app}/x" must not end up
        // with two.
        if (value.endsWith(PathDelim))
            value.chop(1);
        result = result.left(at) + value + result.mid(at + name.size());
        // One macro is replaced per call, chosen by table order and not by position: in
        // "{userdocs}/{app}" it is "{app}" that is expanded, and "{userdocs}" stays.
        break;
    }
    if (result.contains(QStringLiteral("..")))
        result = ExpandFileName(result);
    return result;
}

void CollapsePathMacros(quintptr ownerWindow, QString& path)
{
    QStringList names = NormalizePathDelimiters(path).split(PathDelim);
    // A trailing slash leaves an empty last part, which would otherwise add a second slash at the
    // end of the collapsed path.
    if (!names.isEmpty() && names.last().isEmpty())
        names.removeLast();
    QString prefix;
    // The prefix grows one folder at a time, so the shortest matching folder wins. If documents
    // are in /home/u/Documents, then "/home/u/Documents/a" tries "/", "/home/", "/home/u/" and
    // "/home/u/Documents/", and becomes "{userdocs}/a/".
    for (int i = 0; i < names.size(); ++i) {
        prefix += names[i] + PathDelim;
        for (const TPathMacro& macro : PathMacros) {
            // An empty folder would expand to just "/", which equals the first prefix of an
            // absolute path, so such a macro would match nearly everything.
            if (MacroValue(macro).isEmpty())
                continue;
            const QString name = QString::fromLatin1(macro.Macro);
            if (!SameText(ExpandPathMacros(ownerWindow, name + PathDelim), prefix))
                continue;
            QString collapsed = name + PathDelim;
            for (int j = i + 1; j < names.size(); ++j)
                collapsed += names[j] + PathDelim;
            path = collapsed;
            return;
        }
    }
}

void SetDictionaryPath(const QString& path)
{
    // MacroValue cuts the last character off again, so the trailing delimiter has to be there.
    dictionaryPath = IncludeTrailingPathDelimiter(path);
}

QString GetDictionaryPath()
{
    return dictionaryPath;
}

QString GetUserTempPath()
{
    return GetTempDir();
}

QString GetDefaultInitialDir()
{
    return defaultInitialDir;
}

QString GetDefaultImagesPath()
{
    return defaultImagesPath;
}

IFileOpener::~IFileOpener() = default;

bool TFileOpenerByShellExecute::OpenFile(QObject*, quintptr ownerWindow, const QString& fileName, TObject*)
{
    // The expanded path serves only for the check; ShellOpenFile gets the original name and
    // expands it itself.
    if (FileExists(ExpandPathMacros(0, fileName)))
        ShellOpenFile(ownerWindow, fileName);
    return false;
}

void RegisterFileOpener(IFileOpenerRef opener, bool atEnd)
{
    // Starting from the default opener D, registering A and then B with atEnd false gives A, B, D:
    // early openers keep their order of registration.
    if (atEnd || openers.isEmpty())
        openers.append(std::move(opener));
    else
        openers.insert(openers.size() - 1, std::move(opener));
}

bool OpenFileWithRegisteredOpener(QObject* control, quintptr ownerWindow, const QString& fileName,
                                  TObject* context)
{
    // A copy: an opener may register another while it runs.
    const QList<IFileOpenerRef> chain = openers;
    for (const IFileOpenerRef& opener : chain)
        if (opener->OpenFile(control, ownerWindow, fileName, context))
            return true;
    return false;
}

void ShellOpenFile(quintptr ownerWindow, const QString& fileName)
{
    // An absolute path, so that no file name is ever taken for an option.
    const QString target = ExpandFileName(ExpandPathMacros(ownerWindow, fileName));
    TProcessRunner::StartDetached(desktopOpener, {target}, QString());
}

void SetDesktopOpenerProgram(const QString& program)
{
    // An empty program name restores the standard opener.
    desktopOpener = program.isEmpty() ? QStringLiteral("xdg-open") : program;
}

int RunProcess(const QString& commandLine, int, bool wait, bool returnHandle, qint64& processHandle,
               const QString& workDir)
{
    // Cleared first, so the caller reads 0 after a failed start and also when no handle was asked
    // for.
    processHandle = 0;
    const QStringList parts = SplitCommandLine(commandLine);
    if (parts.isEmpty())
        return 1;
    const QString program = parts.first();
    const QStringList arguments = parts.mid(1);
    // `returnHandle` outranks `wait`: with both set, the process is started detached and not
    // waited for.
    if (wait && !returnHandle) {
        TProcessRunner process(program, arguments);
        process.SetWorkingDirectory(workDir);
        if (!process.Start())
            return 1;
        process.WaitForFinished(-1);
        // A program that itself ends with 1 looks the same to the caller as one that could not
        // start.
        return process.ExitCode();
    }
    qint64 pid = 0;
    if (!TProcessRunner::StartDetached(program, arguments, workDir, &pid))
        return 1;
    if (returnHandle)
        processHandle = pid;
    return 0;
}

void StartPzWin32()
{
    // Emptying the list before registering keeps a repeated start from adding the default opener
    // twice. It is the first entry, so openers registered with atEnd false land before it.
    dictionaryPath.clear();
    storagePath.clear();
    defaultInitialDir.clear();
    defaultImagesPath.clear();
    openers.clear();
    RegisterFileOpener(std::make_shared<TFileOpenerByShellExecute>(), true);
}

void FinishPzWin32()
{
    // From here until the next start, OpenFileWithRegisteredOpener finds no opener and answers
    // false unless one is registered.
    openers.clear();
    dictionaryPath.clear();
    storagePath.clear();
    defaultInitialDir.clear();
    defaultImagesPath.clear();
}
