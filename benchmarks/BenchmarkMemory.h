#pragma once

// The resident memory of the benchmark's own process, from the kernel's
// account of it (Linux): the current size and the peak since the last reset.
// Elsewhere every figure is 0.

#include <QByteArray>
#include <QFile>

namespace BenchMemoryDetail {

inline qint64 StatusKib(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray wanted(key);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(wanted))
            return line.mid(wanted.size()).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

} // namespace BenchMemoryDetail

inline double ResidentMiB() { return double(BenchMemoryDetail::StatusKib("VmRSS:")) / 1024.0; }
inline double PeakResidentMiB() { return double(BenchMemoryDetail::StatusKib("VmHWM:")) / 1024.0; }

// Starts the peak over at the current size.
inline void ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
