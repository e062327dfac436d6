#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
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

// As tests/platform/vcl/twoscreens: two monitors side by side, each 1000 x 800 in logical pixels: the left one
// at pixel ratio 1 (the primary), the right one at pixel ratio 2, both at the
// logical 96 dots per inch that Qt's scaling keeps.
int main(int argc, char** argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 2;
    file.write(R"({ "synchronousWindowSystemEvents": true, "windowFrameMargins": false,
  "screens": [
    { "name": "Left", "x": 0, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 },
    { "name": "Right", "x": 1000, "y": 0, "width": 1000, "height": 800, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 2 }
  ] })");
    file.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    PrepareTestProcessEnvironment();
    QApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
