#pragma once

// The resident memory of the benchmark's own process, from the kernel's
// account of it (Linux): the current size and the peak since the last reset.
// Elsewhere every figure is 0.

#include "SmallBlockPool.h"

#include <QByteArray>
#include <QFile>

#ifdef __GLIBC__
#include <malloc.h>
#endif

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
// The baseline a run's peak is measured from: the C library's allocator
// first gives back what it holds free (else a run after another one reuses
// that memory unseen), then the resident size less what the small-block pool
// holds unused on this thread (blocks freed by an earlier run, which the next
// run takes first), so that each run is charged for the memory it uses.
inline double SettledResidentMiB()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
    return ResidentMiB() - double(SmallBlockPool::ThreadSpareBytes()) / 1024.0 / 1024.0;
}

// Starts the peak over at the current size.
inline void ResetPeakResident()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
}
