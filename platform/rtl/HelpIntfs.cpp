/*
 * Keeps the registered help viewers and passes a request to the first one that accepts it. The
 * request loops walk the copy made by Snapshot, so a viewer may call Release during its own call:
 * the loop stays valid and the copied shared pointer keeps the viewer alive.
 */
#include "HelpIntfs.h"

#include <algorithm>

void THelpManager::Release(int viewerID)
{
    FViewers.erase(std::remove_if(FViewers.begin(), FViewers.end(),
                                  [viewerID](const TEntry& e) { return e.ID == viewerID; }),
                   FViewers.end());
}

int THelpManager::RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer)
{
    if (!viewer)
        return 0;
    // Ids start at 1 and are not reused after Release, which leaves 0 to mean that nothing was
    // registered.
    const int id = FNextID++;
    FViewers.push_back({id, viewer});
    viewer->NotifyID(id);
    return id;
}

bool THelpManager::ShowHelp(const QString& keyword)
{
    for (const TEntry& e : Snapshot())
        if (e.Viewer->UnderstandsKeyword(keyword) > 0) {
            e.Viewer->ShowHelp(keyword);
            return true;
        }
    return false;
}

bool THelpManager::ShowTopicHelp(const QString& topic)
{
    // The cast gives null for a viewer without the extended interface, which is then passed over.
    for (const TEntry& e : Snapshot())
        if (auto* ext = dynamic_cast<IExtendedHelpViewer*>(e.Viewer.get()); ext && ext->UnderstandsTopic(topic)) {
            ext->DisplayTopic(topic);
            return true;
        }
    return false;
}

bool THelpManager::ShowContextHelp(int contextID)
{
    for (const TEntry& e : Snapshot())
        if (auto* ext = dynamic_cast<IExtendedHelpViewer*>(e.Viewer.get());
            ext && ext->UnderstandsContext(contextID, FHelpFile)) {
            ext->DisplayHelpByContext(contextID, FHelpFile);
            return true;
        }
    return false;
}

bool THelpManager::ShowTableOfContents()
{
    for (const TEntry& e : Snapshot())
        if (e.Viewer->CanShowTableOfContents()) {
            e.Viewer->ShowTableOfContents();
            return true;
        }
    return false;
}

void THelpManager::ShutDown()
{
    const auto viewers = Snapshot();
    // Emptied before the viewers are told, so a Release made from within ShutDown finds nothing
    // left to remove.
    FViewers.clear();
    for (const TEntry& e : viewers)
        e.Viewer->ShutDown();
}

THelpManager& HelpManager()
{
    static THelpManager manager;
    return manager;
}

bool RegisterViewer(const std::shared_ptr<ICustomHelpViewer>& viewer, IHelpManager*& manager)
{
    manager = &HelpManager();
    return HelpManager().RegisterViewer(viewer) != 0;
}
