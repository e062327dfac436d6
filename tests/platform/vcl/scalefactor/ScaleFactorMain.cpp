#include "TestEnvironment.h"

#include <QApplication>

void RegisterPlatformRtlClasses();
void RegisterPlatformDbClasses();
void RegisterPlatformVclClasses();

void TavorinTestStartup()
{
    RegisterPlatformRtlClasses();
    RegisterPlatformDbClasses();
    RegisterPlatformVclClasses();
}

// Every window of this process is drawn at twice its size, as on a
// high-resolution monitor scaled to 200 %.
int main(int argc, char** argv)
{
    qputenv("QT_SCALE_FACTOR", "2");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    PrepareTestProcessEnvironment();
    QApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
