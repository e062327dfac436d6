#pragma once

#include "FPzXCalPopBaseVCL.h"
#include "PzClock.h"
#include "PzXButtonEdit.h"

class TPzXSpinEdit;

// Opens the time picker below a time button edit (when the edit can take
// the focus and is visible); returns at once.
void ShowClockPopUp(TCustomEdit* edit, TButtonEditStyle style);

// The time picker: a clock and spin edits for hours, minutes and seconds
// kept in step. A click on the clock or Enter writes the time into the
// edit; Escape or a deactivation closes it without a change.
class TfmPzClock : public TfmCalPopBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmPzClock(TComponent* owner);

    void InitForm(TCustomEdit* owner, TButtonEditStyle style);
    bool InputSeconds() const { return FInputSeconds; }
    void SetInputSeconds(bool value);
    TDateTime CurrentTime() const { return FCurrentTime; }
    void SetCurrentTime(TDateTime value);
    bool CanEditOwner() const;
    void Accept();
    void Cancel();

    TPzClock* PzClock = nullptr;
    TPzXSpinEdit* seHours = nullptr;
    TPzXSpinEdit* seMinutes = nullptr;
    TPzXSpinEdit* seSeconds = nullptr;
    bool Updating = false;
    int FormResult = 0;
    TCustomEdit* EditOwner = nullptr;
    TButtonEditStyle EditStyle = TButtonEditStyle::besTime;
    TColor Clock_Color = clWindow;
    float FScaleFactor = 1;

private:
    void seInputChange();
    void PzClockTimeChanged();
    void FormKeyDown(TWord& key, const TShiftState& shift);
    void FormClose(TCloseAction& action);
    void WriteBack();

    bool FInputSeconds = true;
    TDateTime FCurrentTime = 0;
};
