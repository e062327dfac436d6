#pragma once

// Runs a piece of code in a child process whose files cannot grow past a
// given size: the system refuses every byte past the limit (EFBIG, "File too
// large") as a full device refuses the bytes that do not fit, and needs no
// privilege. SIGXFSZ is ignored in the child, so the write fails instead of
// killing it.

#include "Exceptions.h"

#include <QByteArray>
#include <QString>

#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct TLimitedRun
{
    // The code returned without raising.
    bool Completed = false;
    // It raised an Exception of the run-time library (Message holds it) or
    // another std::exception (Message holds "<std> what").
    bool Raised = false;
    QString Message;
    // The child did not report (a crash): its wait status.
    int Status = 0;
};

inline TLimitedRun RunWithFileSizeLimit(rlim_t limit, const std::function<void()>& code)
{
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit rl{};
        ::getrlimit(RLIMIT_FSIZE, &rl);
        rl.rlim_cur = limit;
        QByteArray report;
        if (::setrlimit(RLIMIT_FSIZE, &rl) != 0) {
            report = "Xsetrlimit failed";
        } else {
            try {
                code();
                report = "C";
            } catch (const Exception& e) {
                report = "E" + e.Message().toUtf8();
            } catch (const std::exception& e) {
                report = QByteArray("X<std> ") + e.what();
            } catch (...) {
                report = "X<unknown exception>";
            }
        }
        const char* data = report.constData();
        qint64 left = report.size();
        while (left > 0) {
            const ssize_t n = ::write(fds[1], data, size_t(left));
            if (n <= 0)
                break;
            data += n;
            left -= n;
        }
        ::close(fds[1]);
        ::_exit(0); // no unwinding of the parent's state in the child
    }
    ::close(fds[1]);
    TLimitedRun result;
    if (pid < 0) {
        ::close(fds[0]);
        result.Message = QStringLiteral("fork failed");
        return result;
    }
    QByteArray report;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        report.append(buffer, int(n));
    }
    ::close(fds[0]);
    ::waitpid(pid, &result.Status, 0);
    if (report.startsWith('C')) {
        result.Completed = true;
    } else if (report.startsWith('E')) {
        result.Raised = true;
        result.Message = QString::fromUtf8(report.mid(1));
    } else if (report.startsWith('X')) {
        result.Message = QString::fromUtf8(report.mid(1));
    } else {
        result.Message = QStringLiteral("the child stopped without a report, status %1").arg(result.Status);
    }
    return result;
}

// The system's words for a write past the limit.
inline QString FileTooLargeReason()
{
    return QString::fromLocal8Bit(std::strerror(EFBIG));
}
