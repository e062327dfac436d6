/*
 * Counts the year letters and adds the missing ones after the last, leaving formats with none or
 * over three alone.
 */
#include "PzDateTimeUtils.h"

#include "FormatSettings.h"

void FixShortDateFormatYear()
{
    QString& format = FormatSettings.ShortDateFormat;
    int count = 0;
    int last = -1;
    for (int i = 0; i < format.size(); ++i)
        if (format[i] == u'y' || format[i] == u'Y') {
            ++count;
            last = i;
        }
    if (count >= 1 && count <= 3)
        format.insert(last + 1, QString(4 - count, u'y'));
}
