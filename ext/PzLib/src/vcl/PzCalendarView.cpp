/*
 * Sets up a Monday-first calendar in its parent's font and asks OnCanChangeDate on each mouse move
 * over the days which cursor to show.
 */
#include "PzCalendarView.h"

#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzCalendarView, TCalendarView)

TPzCalendarView::TPzCalendarView(TComponent* owner) : TCalendarView(owner)
{
    SetParentFont(true);
    HeaderFont()->Assign(Font());
    SetFirstDayOfWeek(TDaysOfWeek::dwMonday);
}

void TPzCalendarView::DaysMouseMove(int x, int y)
{
    TCalendarView::DaysMouseMove(x, y);
    if (OnCanChangeDate)
        SetCursor(OnCanChangeDate() ? crHandPoint : crDefault);
}
