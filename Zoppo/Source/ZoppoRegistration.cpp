#include "ZoppoRegistration.h"

#include "ZoppoAccessControl.h"
#include "ZoppoAuth.h"
#include "ZoppoConfig.h"
#include "ZoppoDatabaseRouter.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"
#include "ZoppoMetadataViews.h"
#include "ZoppoRules.h"

// Start-up of the framework's units in the order they build on each other.
void RegisterZoppoSourceClasses()
{
    TZConfig::Initialize();
    RegisterZoppoAccessControllers();
    RegisterZoppoAuthenticators();
    RegisterZoppoDatabaseRouters();
    RegisterZoppoModels();
    RegisterZoppoMetadataViews();
    RegisterZoppoMetadataDataView();
    RegisterZoppoRules();
}

// Shut-down in the reverse order.
void UnregisterZoppoSourceClasses()
{
    UnregisterZoppoRules();
    UnregisterZoppoMetadataDataView();
    UnregisterZoppoMetadataViews();
    UnregisterZoppoModels();
    UnregisterZoppoDatabaseRouters();
    UnregisterZoppoAuthenticators();
    UnregisterZoppoAccessControllers();
    TZConfig::Finalize();
}
