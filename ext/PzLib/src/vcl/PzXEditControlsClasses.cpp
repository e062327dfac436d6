/*
 * Prepares the library's resources, then makes the edit controls, calendars and clocks findable by
 * class name and adds the button edit's style hook.
 */
#include "PzXEditControlsClasses.h"

#include "PzDBNumberBox.h"
#include "FPzCalendarView.h"
#include "FPzClock.h"
#include "PzCalendarView.h"
#include "PzClock.h"
#include "PzLibVclResources.h"
#include "PzXButtonEdit.h"
#include "PzXCurrencyEdit.h"
#include "PzXDBCtrls.h"

#include "Object.h"
#include "Reflection.h"

void RegisterPzXEditControlsClasses()
{
    InitPzLibVclResources();
    // A name that FindClass already knows is skipped, so an earlier registration under that name
    // stays in force and a second call registers no class twice.
    for (const TClassInfo* info : {&TPzXCurrencyEdit::ClassInfo(), &TCustomDbNumberBox::ClassInfo(),
                                   &TPzNumberBox::ClassInfo(), &TPzDBNumberBox::ClassInfo(), &TPzXDBEdit::ClassInfo(),
                                   &TPzXDBCurrencyEdit::ClassInfo(), &TPzXButtonEdit::ClassInfo(),
                                   &TPzXDBButtonEdit::ClassInfo(), &TPzCalendarView::ClassInfo(),
                                   &TfmCalPopBase::ClassInfo(), &TfrmCalViewPop::ClassInfo(),
                                   &TClockIndicator::ClassInfo(), &TPzClock::ClassInfo(), &TfmPzClock::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
    TPzXButtonEditStyleHook::Register();
}
