#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

// Splits a command line into the program and its arguments with the quoting
// rules of a Windows command line as QProcess::splitCommand applies them
// (blanks separate, double quotes group, a tripled quote is a literal one).
// No shell ever sees the text.
QStringList SplitCommandLine(const QString& commandLine);

// A child process started from a program and an argument vector, never
// through a shell. Standard output and standard error are captured apart.
// Destroying a process that still runs kills it.
class TProcessRunner
{
public:
    TProcessRunner(const QString& program, const QStringList& arguments);
    // The program and arguments of a command-line string (SplitCommandLine).
    static TProcessRunner FromCommandLine(const QString& commandLine);
    ~TProcessRunner();
    TProcessRunner(TProcessRunner&&) noexcept;
    TProcessRunner& operator=(TProcessRunner&&) noexcept;

    const QString& Program() const { return FProgram; }
    const QStringList& Arguments() const { return FArguments; }
    // The folder the process starts in; the current folder when empty.
    void SetWorkingDirectory(const QString& dir) { FWorkingDirectory = dir; }

    // False when the program cannot be started (ErrorText says why).
    bool Start();
    // Waits until the process ends; a negative timeout waits without limit.
    // False when it still runs after `timeoutMs` milliseconds.
    bool WaitForFinished(int timeoutMs = -1);
    bool Running() const;
    void Kill();

    // Exit code of a process that ended normally; -1 otherwise.
    int ExitCode() const;
    // True when the process ended by a signal or was killed.
    bool Crashed() const;
    QByteArray StandardOutput();
    QByteArray StandardError();
    QString ErrorText() const;

    // Starts a process that outlives this program; false when it cannot
    // start. `processId` receives its id.
    static bool StartDetached(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory, qint64* processId = nullptr);

private:
    void collect();

    QString FProgram;
    QStringList FArguments;
    QString FWorkingDirectory;
    std::unique_ptr<QProcess> FProcess;
    QByteArray FStdOut;
    QByteArray FStdErr;
};
