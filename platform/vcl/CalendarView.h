#pragma once

#include "Controls.h"

#include "DateTime.h"

#include <functional>
#include <memory>

class QCalendarWidget;

enum class TDaysOfWeek { dwSunday, dwMonday, dwTuesday, dwWednesday, dwThursday, dwFriday, dwSaturday };
TAVORIN_ENUM_NAMES(TDaysOfWeek, "dwSunday", "dwMonday", "dwTuesday", "dwWednesday", "dwThursday", "dwFriday",
                   "dwSaturday");

// What the day painting hook gets for one day cell: it may change the text
// colour the day is drawn in.
struct TDrawViewInfoParams
{
    TCanvas* Canvas = nullptr;
    QRect CellRect;
    TDateTime Date = 0;
    bool Selected = false;
    bool InMonth = true;
    TColor FontColor = clWindowText;
};
using TDrawViewInfoEvent = std::function<void(TObject* sender, TDrawViewInfoParams& params)>;

// A month calendar. OnChange follows a day the user picks (a click or
// Enter); setting Date does not fire it.
class TCalendarView : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCalendarView(TComponent* owner);
    ~TCalendarView() override;

    TDateTime Date() const;
    void SetDate(TDateTime value);
    TDaysOfWeek FirstDayOfWeek() const { return FFirstDayOfWeek; }
    void SetFirstDayOfWeek(TDaysOfWeek value);
    // The month and year title.
    TFont* HeaderFont() const { return FHeaderFont.get(); }
    // The row of weekday names.
    TFont* DayOfWeekFont() const { return FDayOfWeekFont.get(); }
    QCalendarWidget* CalendarWidget() const;
    // The day cell's rectangle in the control's coordinates; empty when the
    // day is not shown.
    QRect DayRect(TDateTime date) const;

    TNotifyEvent OnChange;
    TDrawViewInfoEvent OnDrawDayItem;

protected:
    // The mouse moved over the days.
    virtual void DaysMouseMove(int x, int y);
    virtual void Change();
    void FontChanged() override;

private:
    friend class TCalendarViewWidget;
    void ApplyFonts();

    TDaysOfWeek FFirstDayOfWeek = TDaysOfWeek::dwSunday;
    std::unique_ptr<TFont> FHeaderFont;
    std::unique_ptr<TFont> FDayOfWeekFont;
};
