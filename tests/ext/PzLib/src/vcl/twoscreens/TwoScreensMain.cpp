/*
 * Starts the test program on two simulated monitors and registers the classes the tests need.
 */
#include "TestEnvironment.h"

#include <QApplication>
#include <QTemporaryDir>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPzLibClasses();
void RegisterCDSTranslatorClasses();
void RegisterPlatformVclClasses();
void RegisterPzLibVclClasses();

void TavorinTestStartup()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPzLibClasses();
    RegisterCDSTranslatorClasses();
    RegisterPlatformVclClasses();
    RegisterPzLibVclClasses();
}

// The two monitors of UseTwoOffscreenScreens.
int main(int argc, char** argv)
{
    // Screens and environment are set up before QApplication, which reads its platform settings
    // when constructed; the directory, declared first, outlives it.
    QTemporaryDir dir;
    if (!dir.isValid() || !UseTwoOffscreenScreens(dir.path()))
        return 2;
    PrepareTestProcessEnvironment();
    QApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
