#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class IHelpManager;

// A help viewer: the help manager asks each registered viewer whether it
// understands a request and hands the request to the one that does.
class ICustomHelpViewer
{
public:
    virtual ~ICustomHelpViewer() = default;
    virtual QString GetViewerName() = 0;
    // The number of topics the viewer has for the keyword (0: none).
    virtual int UnderstandsKeyword(const QString& helpString) = 0;
    virtual QStringList GetHelpStrings(const QString& helpString) = 0;
    virtual bool CanShowTableOfContents() = 0;
    virtual void ShowTableOfContents() = 0;
    virtual void ShowHelp(const QString& helpString) = 0;
    // The id the manager gave the viewer, for its later Release call.
    virtual void NotifyID(int viewerID) = 0;
    virtual void SoftShutDown() = 0;
    virtual void ShutDown() = 0;
};

// A viewer that also shows topics and context numbers.
class IExtendedHelpViewer
{
public:
    virtual ~IExtendedHelpViewer() = default;
    virtual bool UnderstandsTopic(const QString& topic) = 0;
    virtual void DisplayTopic(const QString& topic) = 0;
    virtual bool UnderstandsContext(int contextID, const QString& helpFileName) = 0;
    virtual void DisplayHelpByContext(int contextID, const QString& helpFileName) = 0;
};

// What a viewer may ask of the manager.
class IHelpManager
{
public:
    virtual ~IHelpManager() = default;
    virtual QString GetHelpFile() = 0;
    // Drops the viewer of that id.
    virtual void Release(int viewerID) = 0;
};

// The one help manager of the process. Requests go to the registered
// viewers in registration order; the first viewer that understands one
// shows it. Each request reports whether a viewer took it.
class THelpManager : public IHelpManager
{
public:
    QString GetHelpFile() override { return FHelpFile; }
    void SetHelpFile(const QString& fileName) { FHelpFile = fileName; }
    void Release(int viewerID) override;

    // Registers the viewer and hands it its id; returns the id.
    int RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer);
    int ViewerCount() const { return int(FViewers.size()); }

    bool ShowHelp(const QString& keyword);
    bool ShowTopicHelp(const QString& topic);
    bool ShowContextHelp(int contextID);
    bool ShowTableOfContents();
    // Tells every viewer to shut down and forgets them all.
    void ShutDown();

private:
    struct TEntry
    {
        int ID;
        std::shared_ptr<ICustomHelpViewer> Viewer;
    };
    std::vector<TEntry> Snapshot() const { return FViewers; }

    QString FHelpFile;
    std::vector<TEntry> FViewers;
    int FNextID = 1;
};

THelpManager& HelpManager();

// Registers `viewer` with the process's help manager and hands the manager
// back; true when registered.
bool RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer, IHelpManager*& manager);
