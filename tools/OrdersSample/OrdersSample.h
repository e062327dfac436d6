#pragma once

// The sample dictionary "Orders": a small order-management application
// written through the dictionary model and its file store. The folder's
// hand-written files ("Tavorin.ini", "FDconnections.ini" and the trigger
// templates in "Templates") are read, never written.

#include "DateUtils.h"
#include "PersaXML.h"
#include "PzPersaXML.h"

#include <QString>
#include <functional>
#include <memory>

// A dictionary folder opened as the workbench opens it: its settings read,
// a connector on its file store with the dictionary's storage-folder rule.
struct TOrdersDictionaryStore
{
    std::unique_ptr<TPersaXMLConnector> Connector;
    TPzXMLFilesAccessor* Accessor = nullptr;
};
// `makeAccessor` makes the store's accessor (a plain one when empty).
TOrdersDictionaryStore OpenDictionaryFolder(
    const QString& folder, const std::function<TPzXMLFilesAccessor*(TComponent* owner)>& makeAccessor = {});

// The stamp every object of the sample carries.
TDateTime OrdersSampleStamp();

// Writes every object of the sample into `folder` (with its hand-written
// files already there), stamped with OrdersSampleStamp. EInOutError when
// the folder holds object files already: the sample is written afresh, never
// over another dictionary.
void GenerateOrdersSample(const QString& folder);
