#include "QelLocalization.h"
#include "QelLogger.h"
#include "QelMacros.h"
#include "QelTree.h"

// Start-up of the base library, in the order its units need: the translation
// tool first (every message passes through it), the logger, then the node
// data types.
void RegisterZoppoSourceQelClasses()
{
    if (!TQelLocalizationToolRegistry::CurrentTool())
        TQelLocalizationToolRegistry::RegisterTool(new TQelNullLocalizationTool);
    CreateGlobalLogger();
    RegisterQelDataTypes();
}

// Shut-down in the reverse order.
void UnregisterZoppoSourceQelClasses()
{
    FreeDefaultMacroExpansionEngine();
    UnregisterQelDataTypes();
    FreeGlobalLogger();
    TQelLocalizationToolRegistry::UnregisterTool();
}
