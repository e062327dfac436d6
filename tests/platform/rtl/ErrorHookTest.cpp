/*
 * Checks the process-wide hook that receives errors nobody handled: which exception it gets, what
 * takes over when none is installed, and what happens when the hook itself throws. SetErrorHook
 * swaps the hook and returns the old one, so the fixture can save and restore it around each test.
 * ReportUnhandledError is the call under test, and WarningCatcher records the warnings it falls
 * back to. Hook and message handler are both global state, so each must be put back.
 */
#include "ErrorHook.h"

#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Collects what qWarning writes while it lives.
class WarningCatcher
{
public:
    // The list outlives each catcher, so it is cleared before the handler goes in; otherwise a
    // second catcher would count the first one's messages.
    WarningCatcher()
    {
        Messages().clear();
        FPrevious = qInstallMessageHandler(&WarningCatcher::Handler);
    }
    ~WarningCatcher() { qInstallMessageHandler(FPrevious); }
    // Static because Qt takes a plain function pointer and passes it no object to store into.
    static QStringList& Messages()
    {
        static QStringList List;
        return List;
    }

private:
    static void Handler(QtMsgType Type, const QMessageLogContext&, const QString& Message)
    {
        if (Type == QtWarningMsg)
            Messages().append(Message);
    }
    QtMessageHandler FPrevious;
};

// Restores the hook that was installed before the test.
class ErrorHookTest : public ::testing::Test
{
protected:
    // Installing nullptr makes each test begin with the default, whatever was installed before.
    void SetUp() override { FSaved = SetErrorHook(nullptr); }
    void TearDown() override { SetErrorHook(FSaved); }

private:
    TErrorHook FSaved;
};

TEST_F(ErrorHookTest, InstalledHookGetsTheExceptionAndTheDefaultComesBack)
{
    QStringList Seen;
    QString SeenClass;
    const TErrorHook Previous = SetErrorHook([&](const Exception& E) {
        Seen.append(E.Message());
        if (dynamic_cast<const EInOutError*>(&E))
            SeenClass = E.ClassName();
    });
    EXPECT_FALSE(Previous) << "the default is the empty hook";

    ReportUnhandledError(EInOutError(QStringLiteral("Cannot write file \"a\". Disk full")));
    EXPECT_EQ(Seen, QStringList{QStringLiteral("Cannot write file \"a\". Disk full")});
    EXPECT_EQ(SeenClass, QStringLiteral("EInOutError")) << "the hook sees the real class";

    // Replacing the hook hands back the one that was installed.
    TErrorHook Mine = SetErrorHook(nullptr);
    // Stops the test here on failure, because the next line calls the hook and an empty one cannot
    // be called.
    ASSERT_TRUE(Mine);
    Mine(Exception(QStringLiteral("direct")));
    EXPECT_EQ(Seen.size(), 2);

    // With the default back in place the message goes to qWarning.
    WarningCatcher Catcher;
    ReportUnhandledError(Exception(QStringLiteral("lost changes")));
    EXPECT_EQ(Seen.size(), 2);
    ASSERT_EQ(WarningCatcher::Messages().size(), 1);
    EXPECT_TRUE(WarningCatcher::Messages().first().contains(QStringLiteral("lost changes")));
}

TEST_F(ErrorHookTest, HookThatThrowsIsContained)
{
    struct Case {
        const char* Name;
        std::function<void()> Throw;
    };
    const Case Cases[] = {
        {"Exception", [] { throw EConvertError(QStringLiteral("hook broke")); }},
        {"std::exception", [] { throw std::runtime_error("hook broke"); }},
        {"anything", [] { throw 42; }},
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        // The lambda refers to C of this round, so each round installs its own before reporting.
        SetErrorHook([&](const Exception&) { C.Throw(); });
        WarningCatcher Catcher;
        EXPECT_NO_THROW(ReportUnhandledError(Exception(QStringLiteral("original failure"))));
        // One warning is expected per round; the assertion also keeps first() from running on an
        // empty list.
        ASSERT_EQ(WarningCatcher::Messages().size(), 1);
        EXPECT_TRUE(WarningCatcher::Messages().first().contains(QStringLiteral("original failure")))
            << "the failure the hook was given is not lost";
    }
}

} // namespace
