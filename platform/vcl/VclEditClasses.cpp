#include "VclEditClasses.h"

#include "NumberBox.h"

#include "Object.h"
#include "Reflection.h"

void RegisterPlatformVclEditClasses()
{
    for (const TClassInfo* info : {&TCustomNumberBox::ClassInfo(), &TNumberBox::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
