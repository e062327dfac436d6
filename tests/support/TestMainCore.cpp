/*
 * Runs the tests under a QCoreApplication, without a GUI.
 */
#include "TestEnvironment.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    PrepareTestProcessEnvironment();
    QCoreApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
