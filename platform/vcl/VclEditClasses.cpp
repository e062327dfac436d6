/*
 * Registers the number box, data-aware edit and calendar classes, passing over names already
 * known, so a repeated call changes nothing.
 */
#include "VclEditClasses.h"

#include "CalendarView.h"
#include "DBCtrls.h"
#include "NumberBox.h"

#include "Object.h"
#include "Reflection.h"

void RegisterPlatformVclEditClasses()
{
    for (const TClassInfo* info : {&TCustomNumberBox::ClassInfo(), &TNumberBox::ClassInfo(), &TDBEdit::ClassInfo(),
                                   &TCalendarView::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
