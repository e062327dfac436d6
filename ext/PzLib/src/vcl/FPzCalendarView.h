#pragma once

#include "FPzXCalPopBaseVCL.h"
#include "PzCalendarView.h"
#include "PzXButtonEdit.h"

class TPanel;
class TPzXMaskEdit;

// Opens the calendar pop-up below a date button edit (when the edit can
// take the focus and is visible); returns at once.
void ShowCalendarPopUp(TCustomEdit* edit, TButtonEditStyle style);

// The date pop-up: a month calendar, with a time field for the styles with
// a time. A picked day (or Enter) writes the value into the edit; Escape
// or a deactivation closes it without a change. It frees itself on closing.
class TfrmCalViewPop : public TfmCalPopBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfrmCalViewPop(TComponent* owner);

    void InitForm(TCustomEdit* owner, TButtonEditStyle style);
    void FormCancel();
    void AcceptDate();
    // The edit may change: a data-aware edit's CanChangeData, a plain
    // edit's Enabled.
    bool CanEditOwner() const;

    float FScaleFactor = 1;
    TCustomEdit* EditOwner = nullptr;
    TButtonEditStyle EditStyle = TButtonEditStyle::besDate;
    TPanel* PanelEdit = nullptr;
    TPzXMaskEdit* me = nullptr;
    TPzCalendarView* CV = nullptr;
    int FormResult = 0;
    bool isGestioneOra = false;
    TDateTime m_CurrentDateSelected = 0;
    TColor CALENDAR_COLOR = clWindow;
    QRect DateRect;
    bool FDropped = false;

    // The colour of a day cell's text, by day of the week.
    TColor DayColor(TDateTime date) const;

private:
    void FormKeyDown(TWord& key, const TShiftState& shift);
    void meKeyDown(TWord& key, const TShiftState& shift);
    void FormClose(TCloseAction& action);
    void WriteBack();
};

// Writes a picked moment into a data-aware button edit's field, the data
// set put into edit mode first.
void WriteMomentToField(TPzXDBButtonEdit* edit, TDateTime value, const QString& text);

// The font of a button edit, copied for a pop-up; EComponentError with
// `message` for any other control.
void CopyButtonEditFont(const TCustomEdit* edit, TFont& font, const QString& message);
