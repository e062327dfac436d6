#pragma once

#include <QString>

// Prepares the process before Qt or any library starts: private folders for
// the Firebird lock files, the runtime folder and the user's configuration,
// and the offscreen platform when there is no display. Must run first in main().
void PrepareTestProcessEnvironment();

// Pins the locale of the test process (C locale, invariant FormatSettings) so
// that no test depends on the machine's regional settings.
void PinTestLocale();

// The folder of the shared test fixtures (tests/data).
QString TestDataDir();

// Runs the registration routines of the linked libraries (generated per test
// executable).
void TavorinTestStartup();

int RunAllTests(int argc, char** argv);

// Describes two offscreen monitors side by side, each 1000 x 800 in logical
// pixels: the left one at pixel ratio 1 (the primary), the right one at pixel
// ratio 2, both at the logical 96 dots per inch that Qt's scaling keeps. The
// description is written into `folder`; call before the application starts.
bool UseTwoOffscreenScreens(const QString& folder);
