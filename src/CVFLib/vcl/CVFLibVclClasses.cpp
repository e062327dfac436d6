/*
 * Adds the node data, grid, combo box, content editor and explorer classes to the class registry.
 * A class whose name FindClass already knows is skipped, so repeated calls are harmless.
 */
#include "PersaExplorer.h"
#include "PzPersaExplorer.h"

#include "Reflection.h"

void RegisterCVFLibVclClasses()
{
    for (const TClassInfo* info :
         {&TPersaExplorerNodeData::ClassInfo(), &TPersaExplorerPlaceholder::ClassInfo(),
          &TPersaExplorerDBGrid::ClassInfo(), &TPersaExplorerDBComboBox::ClassInfo(),
          &TPersaExplorerContentEditor::ClassInfo(), &TPersaExplorer::ClassInfo(),
          &TPzPersaQueryInfo::ClassInfo(), &TPzPersaExplorerContentEditor::ClassInfo(),
          &TPzPersaExplorer::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
