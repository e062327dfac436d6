#include "ZoppoRegistration.h"

#include "ZoppoAccessControl.h"
#include "ZoppoAuth.h"
#include "ZoppoConfig.h"
#include "ZoppoDatabaseRouter.h"
#include "ZoppoMetadataModels.h"

// Start-up of the framework's units in the order they build on each other.
void RegisterZoppoSourceClasses()
{
    TZConfig::Initialize();
    RegisterZoppoAccessControllers();
    RegisterZoppoAuthenticators();
    RegisterZoppoDatabaseRouters();
    RegisterZoppoModels();
}

// Shut-down in the reverse order.
void UnregisterZoppoSourceClasses()
{
    UnregisterZoppoModels();
    UnregisterZoppoDatabaseRouters();
    UnregisterZoppoAuthenticators();
    UnregisterZoppoAccessControllers();
    TZConfig::Finalize();
}
