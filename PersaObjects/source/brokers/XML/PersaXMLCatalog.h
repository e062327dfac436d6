#pragma once

// The catalog of the XML-file store: its tables are the storage folders
// under the root folder.

#include "PersaBrokers.h"

class TPersaXMLCatalog : public TPersaBrokerCatalog
{
    TAVORIN_CLASS_INFO

public:
    TPersaXMLCatalog(TPersaScheme* scheme, TPersaBroker* broker);
    ~TPersaXMLCatalog() override;

    // Table information only.
    TPersaCatalogFeatures Features() const override;
    // Cleared, then one table per sub-folder of the root, named after it.
    void InitTableMetadatas(TPersaTableMetadatas* tableMetadatas) override;
};
