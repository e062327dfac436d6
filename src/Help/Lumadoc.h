#pragma once

// The client of the external Markdown help viewer. It answers the help
// manager's requests (keyword, topic, context number) from the Markdown files
// in the folder of the application's help file, and opens the file found in
// the viewer: a running viewer gets the file and the context number through
// its local socket; else the viewer is started with the file; with no viewer
// configured, or its program missing, the desktop opener shows the file.
//
// The viewer's command line is the default value ("@") of the settings-store
// key HKEY_CLASSES_ROOT "\Applications\Lumadoc.exe\Shell\Open\Command",
// program and arguments, "%1" standing for the file. A running viewer listens
// on the local socket named after its program file in the user's runtime
// folder; only one running copy is reached.

#include "HelpIntfs.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

inline constexpr const char* LumadocCommandKey =
    "\\Applications\\Lumadoc.exe\\Shell\\Open\\Command";
inline constexpr const char* LumadocCommandValue = "@";
// The size of the record a running viewer receives.
inline constexpr int LumadocRecordSize = 516;

// The Markdown extensions, the default (".md") first.
const QStringList& LumadocExtensions();

class TLumadoc : public ICustomHelpViewer, public IExtendedHelpViewer
{
public:
    TLumadoc();
    ~TLumadoc() override;

    int ViewerID() const { return FViewerID; }
    IHelpManager* HelpManager() const { return FHelpManager; }
    void SetHelpManager(IHelpManager* manager) { FHelpManager = manager; }

    QString GetViewerName() override;
    int UnderstandsKeyword(const QString& helpString) override;
    QStringList GetHelpStrings(const QString& helpString) override;
    bool CanShowTableOfContents() override { return false; }
    void ShowTableOfContents() override {}
    void ShowHelp(const QString& helpString) override;
    void NotifyID(int viewerID) override { FViewerID = viewerID; }
    void SoftShutDown() override { FHelpManager = nullptr; }
    void ShutDown() override { SoftShutDown(); }

    bool UnderstandsTopic(const QString& topic) override;
    void DisplayTopic(const QString& topic) override;
    bool UnderstandsContext(int contextID, const QString& helpFileName) override;
    void DisplayHelpByContext(int contextID, const QString& helpFileName) override;

    void ClearSetup() {}
    // Releases this viewer from its help manager and forgets the manager.
    void InternalShutDown();
    // The file of a keyword or of a context number in the folder of the
    // application's help file; empty when there is none. A keyword holding a
    // path delimiter, ".." or a control character finds nothing. Without an
    // application help file: Exception "Help file not assigned into
    // Application.HelpFile".
    QString GetHelpFile(const QString& keyword);
    QString GetHelpFile(int context);

private:
    QString ApplicationHelpFile();
    // EInOutError "File "%s" not found!" for a missing file; the viewer, or
    // the desktop opener, otherwise. A viewer that cannot be started raises
    // naming its program.
    void OpenHelpFile(const QString& fileName, int context);

    int FViewerID = 0;
    IHelpManager* FHelpManager = nullptr;
};

// The viewer's command line split into its program and its arguments, quoted
// or not; every argument "%1" becomes `fileName` (appended when none is
// there). False, with nothing set, for an empty command.
bool ViewerCommand(const QString& commandLine, const QString& fileName, QString& program,
                   QStringList& arguments);

// The record for a running viewer: the folder and the name of the quoted
// file name as two short strings in code page 1252, then the context number.
// False when a part is longer than 255 characters or has a character the
// code page does not hold: such a path is not sent.
bool BuildViewerRecord(const QString& fileName, int context, QByteArray& record);

// The socket a running copy of `viewerProgram` listens on.
QString ViewerSocketName(const QString& viewerProgram);

// Unit start and end: the one viewer, registered with the help manager.
void StartLumadoc();
void FinishLumadoc();
TLumadoc* LumadocViewer();
