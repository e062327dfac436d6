#pragma once

#include "CalendarView.h"

#include <functional>

using TCanChange = std::function<bool()>;

// The calendar of the date pop-up: weeks start on Monday, and over the
// days the cursor is the hand while the owner may change the date.
class TPzCalendarView : public TCalendarView
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzCalendarView(TComponent* owner);

    TCanChange OnCanChangeDate;

protected:
    void DaysMouseMove(int x, int y) override;
};
