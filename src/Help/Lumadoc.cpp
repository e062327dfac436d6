/*
 * Answers help requests by looking for Markdown files beside the application's help file and
 * showing the one found. The Understands methods and the display methods share the GetHelpFile
 * lookups, which try several file names and extensions; OpenHelpFile then picks the way to show
 * the file: the desktop opener when no viewer program is available, else a viewer already running,
 * else a newly started one. One TLumadoc object exists between StartLumadoc and FinishLumadoc, and
 * its lookups need the help manager it received at registration.
 */
#include "Lumadoc.h"

#include "CodePage1252.h"
#include "Exceptions.h"
#include "FileUtils.h"
#include "Format.h"
#include "Process.h"
#include "PzWin32.h"
#include "Registry.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QtEndian>

namespace {

// Null before StartLumadoc and after FinishLumadoc; both test it, so repeating either call does
// nothing.
std::shared_ptr<TLumadoc> viewer;

const QString FileNotFound = QStringLiteral("File \"%s\" not found!");
const QString NoHelpFile = QStringLiteral("Help file not assigned into Application.HelpFile");

// A keyword names a file of the help folder, never a path.
bool IsSafeKeyword(const QString& keyword)
{
    // Two dots are refused anywhere in the keyword, so "a..b" finds nothing either.
    if (keyword.contains(u'/') || keyword.contains(u'\\') || keyword.contains(QStringLiteral("..")))
        return false;
    for (QChar c : keyword)
        if (c.unicode() < 32 || c.unicode() == 127)
            return false;
    return true;
}

// `name` with its extension replaced by (or extended with) `extension`.
QString WithExtension(const QString& name, const QString& extension)
{
    // The extension is taken from the file name alone, so the dot in "/help/v1.2/intro" does not
    // count and ".md" is appended.
    return ExtractFileExt(ExtractFileName(name)).isEmpty() ? name + extension
                                                           : ChangeFileExt(name, extension);
}

QString TryHelpFileExtensions(const QString& name)
{
    // The name is first tried as given, with ".md" added when it has no extension. Only then is
    // its extension exchanged for those of the list, in list order.
    const QString first =
        ExtractFileExt(ExtractFileName(name)).isEmpty() ? name + LumadocExtensions().first() : name;
    if (FileExists(first))
        return first;
    for (const QString& extension : LumadocExtensions()) {
        const QString candidate = WithExtension(name, extension);
        if (FileExists(candidate))
            return candidate;
    }
    return QString();
}

QString FindHelpFileVariant(const QString& helpFile, int context, const QString& keyword)
{
    // A keyword takes precedence over the context. For "/app/manual.md" and context 120 the part
    // is "120.md", and the names tried are "/app/120.md", "/app/manual120.md" and
    // "/app/manual_120.md", each with its extensions before the next. Callers exclude the case of
    // no keyword and context 0, which would leave the part empty.
    QString part = keyword;
    if (part.isEmpty() && context != 0)
        part = QString::number(context) + ExtractFileExt(helpFile);
    const QString folder = ExtractFilePath(helpFile);
    const QString base = ChangeFileExt(ExtractFileName(helpFile), QString());
    for (const QString& name : {folder + part, folder + base + part, folder + base + u'_' + part}) {
        const QString found = TryHelpFileExtensions(name);
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QString ViewerCommandLine()
{
    TRegistry registry;
    registry.SetRootKey(HKEY_CLASSES_ROOT);
    // A missing key or an unreadable value gives an empty command, which ViewerCommand refuses, so
    // OpenHelpFile turns to the desktop opener.
    if (!registry.OpenKeyReadOnly(QString::fromLatin1(LumadocCommandKey)))
        return QString();
    try {
        return registry.ReadString(QString::fromLatin1(LumadocCommandValue));
    } catch (const ERegistryException&) {
        return QString();
    }
}

// One short string: a length byte, then up to 255 bytes, zeros after.
void PutShortString(QByteArray& record, int offset, const QByteArray& text)
{
    // The text must already have passed FitsShortString, because one byte holds the length. The
    // zeros after the text come from the caller's zero-filled record.
    record[offset] = char(text.size());
    for (int i = 0; i < text.size(); ++i)
        record[offset + 1 + i] = text.at(i);
}

bool FitsShortString(const QString& text, QByteArray& encoded)
{
    encoded = EncodeCp1252(text);
    // A character the code page lacks does not survive encoding and decoding, so the comparison
    // finds it.
    return encoded.size() <= 255 && DecodeCp1252(encoded) == text;
}

// True when a running viewer took the file.
bool SendToRunningViewer(const QString& viewerProgram, const QString& fileName, int context)
{
    QByteArray record;
    if (!BuildViewerRecord(fileName, context, record))
        return false;
    QLocalSocket socket;
    socket.connectToServer(ViewerSocketName(viewerProgram));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(record);
    // True means that the bytes were written, not that the viewer has shown the page.
    const bool sent = socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    return sent;
}

} // namespace

const QStringList& LumadocExtensions()
{
    // The order is the search order, and the first entry is the default for names without an
    // extension.
    static const QStringList extensions{".md",     ".mkd",      ".mdwn", ".mdown", ".mdtxt",
                                        ".mdtext", ".markdown", ".txt",  ".text"};
    return extensions;
}

bool ViewerCommand(const QString& commandLine, const QString& fileName, QString& program,
                   QStringList& arguments)
{
    QStringList parts = SplitCommandLine(commandLine);
    if (parts.isEmpty() || parts.first().isEmpty())
        return false;
    program = parts.takeFirst();
    bool placed = false;
    // Just an argument equal to "%1" is replaced. With "/h/a.md", the arguments "-v %1" become
    // "-v" and "/h/a.md", and so does "-v" alone, by the append below.
    for (QString& part : parts)
        if (part == QLatin1String("%1")) {
            part = fileName;
            placed = true;
        }
    if (!placed)
        parts.append(fileName);
    arguments = parts;
    return true;
}

bool BuildViewerRecord(const QString& fileName, int context, QByteArray& record)
{
    // The quotes are part of what is sent: "/help/a.md" in quotes is cut after its last slash, so
    // the opening quote goes with the folder and the closing one with the name. Each part may have
    // 255 bytes including its quote.
    const QString quoted = u'"' + fileName + u'"';
    const qsizetype cut = quoted.lastIndexOf(u'/') + 1;
    QByteArray folder, name;
    if (!FitsShortString(quoted.left(cut), folder) || !FitsShortString(quoted.mid(cut), name))
        return false;
    // Bytes 0 to 255 hold the folder, 256 to 511 the name and 512 to 515 the context, together the
    // 516 of LumadocRecordSize.
    record = QByteArray(LumadocRecordSize, '\0');
    PutShortString(record, 0, folder);
    PutShortString(record, 256, name);
    qToLittleEndian<qint32>(context, record.data() + 512);
    return true;
}

QString ViewerSocketName(const QString& viewerProgram)
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/' +
           ExtractFileName(viewerProgram);
}

TLumadoc::TLumadoc() = default;

TLumadoc::~TLumadoc() = default;

QString TLumadoc::GetViewerName()
{
    return QStringLiteral("Lumadoc Markdown help viewer");
}

QString TLumadoc::ApplicationHelpFile()
{
    // Without a manager, before registration or after a shutdown, this counts as having no help
    // file and raises.
    const QString helpFile =
        FHelpManager ? NormalizePathDelimiters(FHelpManager->GetHelpFile()) : QString();
    if (helpFile.isEmpty())
        throw Exception(NoHelpFile);
    return helpFile;
}

QString TLumadoc::GetHelpFile(const QString& keyword)
{
    // Asked for before the keyword is checked, so a missing help file raises even for an empty
    // keyword.
    const QString helpFile = ApplicationHelpFile();
    if (keyword.isEmpty() || !IsSafeKeyword(keyword))
        return QString();
    return FindHelpFileVariant(helpFile, 0, keyword);
}

QString TLumadoc::GetHelpFile(int context)
{
    const QString helpFile = ApplicationHelpFile();
    if (context == 0)
        return QString();
    return FindHelpFileVariant(helpFile, context, QString());
}

int TLumadoc::UnderstandsKeyword(const QString& helpString)
{
    return GetHelpFile(helpString).isEmpty() ? 0 : 1;
}

QStringList TLumadoc::GetHelpStrings(const QString&)
{
    const QString folder = ExtractFilePath(ApplicationHelpFile());
    QStringList masks;
    for (const QString& extension : LumadocExtensions())
        masks << u'*' + extension;
    const QString maskText = masks.join(u';');
    QStringList names;
    for (const QString& name : ListDirectory(folder + QStringLiteral("*.*"), 0)) {
        const QString extension = ExtractFileExt(name);
        // An empty extension must be ruled out first, since every text contains the empty string.
        if (!extension.isEmpty() && maskText.contains(extension))
            names << name;
    }
    return names;
}

void TLumadoc::ShowHelp(const QString& helpString)
{
    // When nothing was found the name is empty, and OpenHelpFile raises the "not found" error.
    OpenHelpFile(GetHelpFile(helpString), 0);
}

bool TLumadoc::UnderstandsTopic(const QString& topic)
{
    return !GetHelpFile(topic).isEmpty();
}

void TLumadoc::DisplayTopic(const QString&)
{
    OpenHelpFile(ApplicationHelpFile(), 0);
}

bool TLumadoc::UnderstandsContext(int contextID, const QString&)
{
    return !GetHelpFile(contextID).isEmpty();
}

void TLumadoc::DisplayHelpByContext(int contextID, const QString&)
{
    OpenHelpFile(GetHelpFile(contextID), contextID);
}

void TLumadoc::InternalShutDown()
{
    if (!FHelpManager)
        return;
    // The field is cleared before Release, so a call back into this object during the release
    // finds no manager left to release again.
    IHelpManager* manager = FHelpManager;
    FHelpManager = nullptr;
    manager->Release(FViewerID);
}

void TLumadoc::OpenHelpFile(const QString& fileName, int context)
{
    if (!FileExists(fileName))
        throw EInOutError(Format(FileNotFound, {fileName}));
    const QString file = ExpandFileName(fileName);
    QString program;
    QStringList arguments;
    if (!ViewerCommand(ViewerCommandLine(), file, program, arguments) || !FileExists(program)) {
        // No viewer here: the desktop shows the page.
        OpenFileWithRegisteredOpener(nullptr, 0, file, nullptr);
        return;
    }
    // Tried before starting the program, so that a running viewer is reused. The context number
    // travels just in this record; a newly started viewer gets the file alone.
    if (SendToRunningViewer(program, file, context))
        return;
    if (!TProcessRunner::StartDetached(program, arguments, ExtractFilePath(file)))
        throw EInOutError(Format(QStringLiteral("Cannot start the help viewer \"%s\""), {program}));
}

void StartLumadoc()
{
    if (viewer)
        return;
    viewer = std::make_shared<TLumadoc>();
    IHelpManager* manager = nullptr;
    // Registration hands back the manager, which the viewer needs for each lookup of the help
    // file.
    RegisterViewer(viewer, manager);
    viewer->SetHelpManager(manager);
}

void FinishLumadoc()
{
    if (!viewer)
        return;
    // The viewer leaves the manager while this pointer still keeps it alive.
    viewer->InternalShutDown();
    viewer.reset();
}

TLumadoc* LumadocViewer()
{
    return viewer.get();
}
