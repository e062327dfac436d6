#include "FPzCalendarView.h"

void ShowCalendarPopUp(TCustomEdit*, TButtonEditStyle) {}
