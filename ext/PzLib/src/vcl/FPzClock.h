#pragma once

#include "PzXButtonEdit.h"

// Opens the time picker below a time button edit (when the edit can take
// the focus and is visible); returns at once.
void ShowClockPopUp(TCustomEdit* edit, TButtonEditStyle style);
