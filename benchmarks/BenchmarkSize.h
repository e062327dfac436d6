#pragma once

// The size a benchmark runs at. By hand it is the full size the figures are
// quoted for; the test suite starts every benchmark once with
// TAVORIN_BENCH_QUICK set, at the small size, so that a benchmark that no
// longer builds, links or starts fails the suite within seconds.

#include <QtGlobal>

inline bool BenchQuick()
{
    static const bool quick = qEnvironmentVariableIsSet("TAVORIN_BENCH_QUICK");
    return quick;
}

inline int BenchSize(int full, int quick)
{
    return BenchQuick() ? quick : full;
}
