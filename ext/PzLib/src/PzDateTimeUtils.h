#pragma once

// Widens the year of the process-wide short date format to four digits
// ("dd/MM/yy" becomes "dd/MM/yyyy"); run once at start-up.
void FixShortDateFormatYear();
