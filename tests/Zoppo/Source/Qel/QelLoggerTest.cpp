/*
 * Checks that a logger passes lines up to its level on to its observers and tells them when it is
 * configured. The recording observer collects the texts it receives and, on a configuration
 * change, looks back into the logger, because the configuration and macro engine can be read only
 * while that call lasts. A second observer raises from the same call to test the clean-up.
 * Observers live on the test's stack, so a test that attaches one detaches it again before it
 * ends.
 */
#include "QelLogger.h"

#include "StringList.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    explicit Recorder(TQelLogger* ALogger = nullptr) : FLogger(ALogger) {}
    QStringList Texts;
    // Stays -1 until a configuration change arrives; 0 would not do, as it is recorded when the
    // configuration is null.
    int LevelSeen = -1;
    bool HadEngine = false;
    bool Overlap = false;
    std::atomic<int> Inside{0};

    void UpdateObserver(IQelSubject*, const QString& AContext) override
    {
        // fetch_add returns the count before the increment, so anything but 0 means that another
        // call is still in here. Texts has no lock of its own and relies on the logger to make its
        // calls one at a time.
        if (Inside.fetch_add(1) != 0)
            Overlap = true;
        Texts << AContext;
        if (FLogger && AContext == QLatin1String("{ConfigChanged}")) {
            LevelSeen = FLogger->Config() ? FLogger->Config()->GetInteger(QStringLiteral("Level")) : 0;
            HadEngine = FLogger->MacroExpansionEngine() != nullptr;
        }
        Inside.fetch_sub(1);
    }

private:
    TQelLogger* FLogger;
};

class Thrower : public TQelNoRefCountObject, public IQelObserver
{
public:
    void UpdateObserver(IQelSubject*, const QString&) override { throw EQelError(QStringLiteral("observer failed")); }
};

} // namespace

TEST(QelLogger, LinesPassUpToTheLevel)
{
    TQelLogger logger;
    Recorder recorder(&logger);
    logger.AttachObserver(&recorder);
    logger.Log(QStringLiteral("basic"));
    // A new logger has level 1, so a line of level 4 is dropped.
    logger.Log(QStringLiteral("detail"), 4);
    logger.LogFmt(QStringLiteral("%s has %d rows"), {QStringLiteral("ORDERS"), 3}, 1);
    EXPECT_EQ(recorder.Texts, (QStringList{QStringLiteral("basic"), QStringLiteral("ORDERS has 3 rows")}));

    TQelTree tree;
    TQelNode* config = tree.AddChild(QStringLiteral("Log"));
    config->AddChild(QStringLiteral("Level"), Variant(4));
    TQelMacroExpansionEngine engine;
    recorder.Texts.clear();
    logger.Configure(config, &engine);
    EXPECT_EQ(logger.LogLevel(), 4);
    EXPECT_EQ(recorder.LevelSeen, 4);
    EXPECT_TRUE(recorder.HadEngine);
    // Both pointers are there only during the notification. The level read from the configuration
    // stays, so level 4 passes afterwards and level 5 does not.
    EXPECT_EQ(logger.Config(), nullptr);
    EXPECT_EQ(logger.MacroExpansionEngine(), nullptr);
    logger.Log(QStringLiteral("detail"), 4);
    logger.Log(QStringLiteral("more"), 5);
    EXPECT_EQ(recorder.Texts, (QStringList{QStringLiteral("{ConfigChanged}"), QStringLiteral("detail")}));

    // Without a configuration the level stays and the news still goes out.
    recorder.Texts.clear();
    logger.Configure(nullptr, nullptr);
    EXPECT_EQ(logger.LogLevel(), 4);
    EXPECT_EQ(recorder.Texts, QStringList{QStringLiteral("{ConfigChanged}")});
    EXPECT_EQ(recorder.LevelSeen, 0);
    logger.DetachObserver(&recorder);
}

TEST(QelLogger, ConfigureClearsItsFieldsWhenAnObserverFails)
{
    TQelLogger logger;
    Thrower thrower;
    logger.AttachObserver(&thrower);
    TQelTree tree;
    TQelNode* config = tree.AddChild(QStringLiteral("Log"));
    EXPECT_THROW(logger.Configure(config, nullptr), EQelError);
    // The exception reaches the caller, yet the field must be cleared on the way out, or it would
    // still point to the node after the tree is gone.
    EXPECT_EQ(logger.Config(), nullptr);
    logger.DetachObserver(&thrower);
}

TEST(QelLogger, LogStringsSendsTitleThenText)
{
    TQelLogger logger;
    Recorder recorder;
    logger.AttachObserver(&recorder);
    TStringList lines;
    lines.Add(QStringLiteral("one"));
    lines.Add(QStringLiteral("two"));
    logger.LogStrings(QStringLiteral("Statement"), &lines);
    // Two notifications go out: the title, then all the lines as one text joined by CR LF with no
    // break at the end.
    EXPECT_EQ(recorder.Texts, (QStringList{QStringLiteral("Statement"), QStringLiteral("one\r\ntwo")}));
    EXPECT_THROW(logger.LogStrings(QStringLiteral("x"), nullptr), EAssertionFailed);
    logger.DetachObserver(&recorder);
}

TEST(QelLogger, ThreadsReachTheObserverOneLineAtATime)
{
    TQelLogger logger;
    Recorder recorder;
    logger.AttachObserver(&recorder);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < 500; ++i)
                logger.Log(QStringLiteral("thread %1 line %2").arg(t).arg(i));
        });
    // The recorder's fields are plain ones, so they may be read only after all threads have ended.
    // A lost line shows in the count of 8 * 500 = 4000.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(recorder.Overlap);
    EXPECT_EQ(recorder.Texts.size(), 8 * 500);
    logger.DetachObserver(&recorder);
}

TEST(QelLogger, TheGlobalLoggerExistsAfterStartUp)
{
    // ASSERT ends the test here, which keeps the next line from dereferencing a null pointer.
    ASSERT_NE(GlobalLogger(), nullptr);
    EXPECT_EQ(GlobalLogger()->LogLevel(), 1);
}
