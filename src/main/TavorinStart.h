#pragma once

#include <QLocale>

// Brings up the workbench and runs its message loop until the main window
// closes; returns the program's exit code. A QApplication must exist; its
// first argument, when given, is the dictionary folder the main window
// opens. `locale` is the one the dates and numbers follow (the system's by
// default).
int TavorinStart(const QLocale& locale = QLocale::system());
