/*
 * Runs the tests under a QApplication, so widgets can be used.
 */
#include "TestEnvironment.h"

#include <QApplication>

int main(int argc, char** argv)
{
    PrepareTestProcessEnvironment();
    QApplication app(argc, argv);
    return RunAllTests(argc, argv);
}
