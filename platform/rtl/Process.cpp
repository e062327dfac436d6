/*
 * Runs a child process through QProcess and gathers its two output streams in buffers. Start
 * creates a new QProcess, and the waiting, killing and reading methods then move pending output
 * into the buffers through collect. Exit state is read from the same QProcess, so it stays
 * available until the next Start.
 */
#include "Process.h"

#include <QProcess>

QStringList SplitCommandLine(const QString& commandLine)
{
    return QProcess::splitCommand(commandLine);
}

TProcessRunner::TProcessRunner(const QString& program, const QStringList& arguments)
    : FProgram(program), FArguments(arguments)
{
}

TProcessRunner TProcessRunner::FromCommandLine(const QString& commandLine)
{
    QStringList parts = SplitCommandLine(commandLine);
    // Removes the program from the list, so only its arguments remain in parts. An empty command
    // line gives an empty program, which Start refuses.
    const QString program = parts.isEmpty() ? QString() : parts.takeFirst();
    return TProcessRunner(program, parts);
}

TProcessRunner::~TProcessRunner()
{
    if (FProcess && FProcess->state() != QProcess::NotRunning) {
        FProcess->kill();
        FProcess->waitForFinished(-1);
    }
}

TProcessRunner::TProcessRunner(TProcessRunner&&) noexcept = default;
TProcessRunner& TProcessRunner::operator=(TProcessRunner&&) noexcept = default;

bool TProcessRunner::Start()
{
    // A running child is left untouched, with its captured output.
    if (FProcess && FProcess->state() != QProcess::NotRunning)
        return false;
    FStdOut.clear();
    FStdErr.clear();
    // A new object for each start, so no exit code or error of an earlier run remains.
    FProcess = std::make_unique<QProcess>();
    FProcess->setProgram(FProgram);
    FProcess->setArguments(FArguments);
    if (!FWorkingDirectory.isEmpty())
        FProcess->setWorkingDirectory(FWorkingDirectory);
    // The child reads end of file at once instead of waiting for input nobody sends.
    FProcess->setStandardInputFile(QProcess::nullDevice());
    if (FProgram.isEmpty())
        return false;
    FProcess->start(QIODevice::ReadOnly);
    return FProcess->waitForStarted(-1);
}

bool TProcessRunner::WaitForFinished(int timeoutMs)
{
    if (!FProcess)
        return true;
    // Covers a child that ended earlier, for which waitForFinished would return false.
    if (FProcess->state() == QProcess::NotRunning) {
        collect();
        return true;
    }
    const bool finished = FProcess->waitForFinished(timeoutMs);
    collect();
    // A false result can also mean the process had already ended, so the state decides.
    return finished || FProcess->state() == QProcess::NotRunning;
}

bool TProcessRunner::Running() const
{
    return FProcess && FProcess->state() != QProcess::NotRunning;
}

void TProcessRunner::Kill()
{
    if (Running()) {
        FProcess->kill();
        FProcess->waitForFinished(-1);
        collect();
    }
}

int TProcessRunner::ExitCode() const
{
    // A failed start is tested apart, because QProcess would still report a normal exit with code
    // 0.
    if (!FProcess || FProcess->state() != QProcess::NotRunning
        || FProcess->error() == QProcess::FailedToStart
        || FProcess->exitStatus() != QProcess::NormalExit)
        return -1;
    return FProcess->exitCode();
}

bool TProcessRunner::Crashed() const
{
    return FProcess && FProcess->state() == QProcess::NotRunning
           && FProcess->error() != QProcess::FailedToStart
           && FProcess->exitStatus() == QProcess::CrashExit;
}

QByteArray TProcessRunner::StandardOutput()
{
    collect();
    return FStdOut;
}

QByteArray TProcessRunner::StandardError()
{
    collect();
    return FStdErr;
}

QString TProcessRunner::ErrorText() const
{
    if (FProgram.isEmpty())
        return QStringLiteral("No program given");
    return FProcess ? FProcess->errorString() : QString();
}

void TProcessRunner::collect()
{
    if (!FProcess)
        return;
    // Each read empties QProcess's buffer, so appending neither loses nor repeats output.
    FStdOut += FProcess->readAllStandardOutput();
    FStdErr += FProcess->readAllStandardError();
}

bool TProcessRunner::StartDetached(const QString& program, const QStringList& arguments,
                                   const QString& workingDirectory, qint64* processId)
{
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDirectory, processId);
}
