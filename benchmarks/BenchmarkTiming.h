#pragma once

// Processor and elapsed time of the benchmark's own work, and the median of
// repeated figures: on a shared machine processor time is what the other
// load changes least, and a median what one disturbed round moves least.

#include <QElapsedTimer>

#include <algorithm>
#include <ctime>
#include <vector>

// Processor seconds of this process (all threads, system time included).
inline double ProcessorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Elapsed and processor seconds of one piece of work.
struct TSpent
{
    double Elapsed = 0;
    double Processor = 0;
};

template <class F>
TSpent Measure(F&& work)
{
    QElapsedTimer timer;
    const double processor = ProcessorSeconds();
    timer.start();
    work();
    return {double(timer.nsecsElapsed()) / 1e9, ProcessorSeconds() - processor};
}
