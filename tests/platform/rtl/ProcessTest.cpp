/*
 * Runs real child processes to check how a command line is split, how arguments, output and exit
 * codes travel, and what a failed start, a timeout or a kill leaves behind. A runner is used in a
 * fixed order: it is built from a program with arguments or from one line, started, waited for and
 * then read. The tests need /bin/sh, /bin/echo and /bin/sleep.
 */
#include "Process.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Process, CommandLineSplitsWithWindowsQuoting)
{
    const std::vector<std::pair<QString, QStringList>> cases = {
        {"fop -fo in.fo -pdf out.pdf", {"fop", "-fo", "in.fo", "-pdf", "out.pdf"}},
        {"\"/opt/my tools/run.sh\" \"a b\"  c", {"/opt/my tools/run.sh", "a b", "c"}},
        {"echo \"say \"\"\"hi\"\"\"\"", {"echo", "say \"hi\""}}, // """ is a literal quote
        {"a;rm -rf x", {"a;rm", "-rf", "x"}}, // no shell: ';' is an ordinary character
        {"", {}},
    };
    for (const auto& [line, args] : cases) {
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ(SplitCommandLine(line), args);
    }
}

TEST(Process, ArgumentsReachTheProgramUnchanged)
{
    // printf prints each argument between brackets: spaces, quotes and shell
    // characters arrive as they were given.
    TProcessRunner p("/bin/sh", {"-c", "printf '[%s]' \"$@\"", "sh", "a b", "say \"hi\"", "$HOME;`x`"});
    ASSERT_TRUE(p.Start()) << p.ErrorText().toStdString();
    ASSERT_TRUE(p.WaitForFinished());
    EXPECT_EQ(p.ExitCode(), 0);
    EXPECT_EQ(p.StandardOutput(), "[a b][say \"hi\"][$HOME;`x`]");
}

TEST(Process, CommandLineRunnerNeverUsesAShell)
{
    // The double blank inside the quotes survives, and $HOME is printed as written because nothing
    // expands it.
    TProcessRunner p = TProcessRunner::FromCommandLine("/bin/echo \"one  two\" three;four $HOME");
    EXPECT_EQ(p.Program(), "/bin/echo");
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForFinished());
    EXPECT_EQ(p.StandardOutput(), "one  two three;four $HOME\n");
}

TEST(Process, ExitCodeErrorOutputAndWorkingFolder)
{
    QTemporaryDir dir;
    TProcessRunner p("/bin/sh", {"-c", "pwd; echo oops >&2; exit 3"});
    p.SetWorkingDirectory(dir.path());
    ASSERT_TRUE(p.Start());
    ASSERT_TRUE(p.WaitForFinished(-1));
    EXPECT_EQ(p.ExitCode(), 3);
    EXPECT_FALSE(p.Crashed());
    // The shell may report the folder with symbolic links resolved, so the expected path is made
    // canonical before comparing.
    EXPECT_EQ(p.StandardOutput().trimmed(), QFileInfo(dir.path()).canonicalFilePath().toUtf8());
    EXPECT_EQ(p.StandardError(), "oops\n");
}

TEST(Process, AProgramThatCannotStart)
{
    TProcessRunner missing("/no/such/program", {});
    EXPECT_FALSE(missing.Start());
    EXPECT_FALSE(missing.ErrorText().isEmpty());
    // Without a process there is no exit status, and -1 stands for that.
    EXPECT_EQ(missing.ExitCode(), -1);
    EXPECT_FALSE(TProcessRunner::FromCommandLine("").Start());
}

TEST(Process, WaitWithTimeoutAndKill)
{
    TProcessRunner sleeper("/bin/sleep", {"30"});
    ASSERT_TRUE(sleeper.Start());
    // Running out of time only ends the wait; the child goes on.
    EXPECT_FALSE(sleeper.WaitForFinished(10));
    EXPECT_TRUE(sleeper.Running());
    sleeper.Kill();
    // No wait comes between, so Kill must return only once the process has ended. A killed process
    // counts as crashed and has no exit code of its own.
    EXPECT_FALSE(sleeper.Running());
    EXPECT_TRUE(sleeper.Crashed());
    EXPECT_EQ(sleeper.ExitCode(), -1);
}

} // namespace
