#include "DPzXActionResourcesVCL.h"
#include "PzXActnList.h"
#include "PzXMenus.h"

#include "Object.h"

void RegisterPzLibVclClasses()
{
    for (const TClassInfo* info : {&TPzXMainMenu::ClassInfo(), &TPzXMenuItem::ClassInfo(), &TPzXPopupMenu::ClassInfo(),
                                   &TDmActionResources::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    RegisterPzXActnListClasses();
}
