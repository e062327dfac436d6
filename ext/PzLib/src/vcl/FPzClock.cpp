#include "FPzClock.h"

void ShowClockPopUp(TCustomEdit*, TButtonEditStyle) {}
