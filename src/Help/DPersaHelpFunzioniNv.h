#pragma once

// The help pages of an application's menu: one page listing the main menu
// with its items, the form pages of the tables the menu functions edit and of
// their details, and the class/table pages of the remaining tables. The menu
// is read from the framework's repository in the folder "Config" beside the
// dictionary folder, opened only while the pages are made.

#include "DataModule.h"
#include "PzClasses.h"

#include <QString>

class TObjectList;
class TPersaConnector;
class TMDHelpStructure;

class TdmPersaHelpFunzioni : public TDataModule
{
    TAVORIN_CLASS_INFO

public:
    explicit TdmPersaHelpFunzioni(TComponent* owner = nullptr);
    ~TdmPersaHelpFunzioni() override;

    // Writes the menu page under `id`, the form pages, the other class/table
    // pages and the index entries. False when the progress callback asked to
    // stop; the pages already made stay in the help set.
    bool CreaHelpMenu(TObjectList* dictCacheList, TPersaConnector* connector, const QString& dictionaryDir, int id,
                      const QString& helpName, TMDHelpStructure* helpPrjOptions,
                      const TPzProgressEvent& progressEvent);
};
