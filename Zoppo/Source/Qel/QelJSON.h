#pragma once

#include <QString>

// Every line break (CR LF, LF or CR) written as the two characters "\n".
QString JSONEscapeLineBreaks(const QString& AText);
// A JSON string literal of AText: quotes, backslashes and control characters
// escaped, line breaks as "\n".
QString JSONQuotedString(const QString& AText);
