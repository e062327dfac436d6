/*
 * Creates the QApplication that TavorinStart needs, then reports an exception that escapes it on
 * stderr and returns exit code 1.
 */
#include "TavorinStart.h"

#include "Exceptions.h"

#include <QApplication>
#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    try {
        return TavorinStart();
    } catch (const Exception& e) {
        std::fprintf(stderr, "tavorin: %s\n", qPrintable(e.Message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavorin: %s\n", e.what());
    }
    return 1;
}
