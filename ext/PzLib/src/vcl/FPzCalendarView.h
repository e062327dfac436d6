#pragma once

#include "PzXButtonEdit.h"

// Opens the calendar pop-up below a date button edit (when the edit can
// take the focus and is visible); returns at once.
void ShowCalendarPopUp(TCustomEdit* edit, TButtonEditStyle style);
