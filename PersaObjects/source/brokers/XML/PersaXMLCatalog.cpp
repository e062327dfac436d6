/*
 * Offers the sub-folders of the connector's database folder as the tables of the scheme; no object
 * file is opened, so all a table gets here is its name.
 */
#include "PersaXMLCatalog.h"

#include "FileUtils.h"
#include "PersaConnector.h"
#include "PersaScheme.h"
#include "Reflection.h"

const TClassInfo& TPersaXMLCatalog::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaXMLCatalog>("TPersaXMLCatalog").Parent<TPersaCatalog>());
    return info;
}

TPersaXMLCatalog::TPersaXMLCatalog(TPersaScheme* scheme, TPersaBroker* broker) : TPersaBrokerCatalog(scheme, broker)
{
}

TPersaXMLCatalog::~TPersaXMLCatalog() = default;

TPersaCatalogFeatures TPersaXMLCatalog::Features() const
{
    return TPersaCatalogFeatures{TPersaCatalogFeature::cfReadTableInfo};
}

void TPersaXMLCatalog::InitTableMetadatas(TPersaTableMetadatas* tableMetadatas)
{
    tableMetadatas->Clear();
    const QString root = IncludeTrailingPathDelimiter(Broker()->Connector()->DatabaseName());
    // A root of "/" is refused, so the top folders of the file system never show up as tables. The
    // list is already cleared by then and stays empty, as it does for a missing root.
    if (root == QLatin1String("/") || !DirectoryExists(root))
        return;
    for (const QString& name : ListDirectory(root + QStringLiteral("*"), faDirectory))
        if (DirectoryExists(root + name))
            tableMetadatas->Add()->SetName(name);
}
