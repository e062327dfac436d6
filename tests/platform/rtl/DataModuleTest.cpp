/*
 * Checks the order of events in a data module's life, the choice of free component names, and how
 * a help manager picks among its viewers. Order is tested through a shared string list: the test
 * owns it, helper objects append to it by reference, and the whole list is compared at the end. A
 * missing, extra or misplaced call therefore fails the test, not just a wrong one.
 */
#include "DataModule.h"
#include "HelpIntfs.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class TRecordingComponent : public TComponent
{
public:
    // The log is held by reference, so it must outlive the component.
    TRecordingComponent(TComponent* owner, QStringList& log) : TComponent(owner), FLog(log) {}
    void Loaded() override
    {
        TComponent::Loaded();
        FLog << QStringLiteral("Loaded ") + Name();
    }

private:
    QStringList& FLog;
};

class TOrdersModule : public TDataModule
{
public:
    TOrdersModule(TComponent* owner, QStringList& log) : TDataModule(owner)
    {
        // The child is created and named before ReadState, so it is already in place when loading
        // ends, and its name can appear in the log.
        auto* table = new TRecordingComponent(this, log);
        table->SetName(QStringLiteral("Orders"));
        OnCreate = [&log](TObject*) { log << QStringLiteral("OnCreate"); };
        // The child count is logged to prove that owned components still exist when the handler
        // runs: one child gives "OnDestroy 1".
        OnDestroy = [&log](TObject* sender) {
            log << QStringLiteral("OnDestroy ") + QString::number(static_cast<TComponent*>(sender)->ComponentCount());
        };
        ReadState(QStringLiteral("dmOrders"));
    }
};

TEST(DataModuleTest, LoadedRunsOnEveryComponentBeforeOnCreateAndOnDestroySeesThemAll)
{
    // Declared before the owner, so it is destroyed after it and the references held by the
    // components stay valid.
    QStringList log;
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* module = new TOrdersModule(owner.get(), log);
    EXPECT_TRUE(module->ComponentState().Contains(TComponentStateFlag::csLoading));
    EXPECT_TRUE(DataModules().contains(module));
    // The constructor leaves the module in the loading state; this separate call ends it, running
    // Loaded on the child first and OnCreate after it.
    module->AfterConstruction();
    EXPECT_FALSE(module->ComponentState().Contains(TComponentStateFlag::csLoading));
    delete module;
    EXPECT_EQ(log, (QStringList{QStringLiteral("Loaded Orders"), QStringLiteral("OnCreate"),
                                QStringLiteral("OnDestroy 1")}));
    EXPECT_FALSE(DataModules().contains(module));
}

TEST(DataModuleTest, NamesTakeASuffixOnlyWhenTaken)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* first = new TComponent(owner.get());
    first->SetName(QStringLiteral("dmX"));
    // The component passed last is left out of the search, so its own name does not count as
    // taken.
    EXPECT_EQ(UniqueComponentName(owner.get(), QStringLiteral("dmX"), first), QStringLiteral("dmX"));
    EXPECT_EQ(UniqueComponentName(owner.get(), QStringLiteral("dmX"), nullptr), QStringLiteral("dmX_1"));
    auto* second = new TComponent(owner.get());
    second->SetName(QStringLiteral("dmX_1"));
    // Names are compared without regard to case: dmX blocks DMX and dmX_1 blocks DMX_1, so the
    // suffix reaches 2. The result keeps the spelling that was asked for.
    EXPECT_EQ(UniqueComponentName(owner.get(), QStringLiteral("DMX"), nullptr), QStringLiteral("DMX_2"));
    EXPECT_EQ(UniqueComponentName(nullptr, QStringLiteral("dmX"), nullptr), QStringLiteral("dmX"));
}

// Accepts a keyword or topic equal to its name and one context number, and logs what it is asked
// to show, so the log tells which viewer was chosen.
class TViewer : public ICustomHelpViewer, public IExtendedHelpViewer
{
public:
    TViewer(QString name, int context, QStringList& log) : FName(std::move(name)), FContext(context), FLog(log) {}
    QString GetViewerName() override { return FName; }
    int UnderstandsKeyword(const QString& k) override { return k == FName ? 1 : 0; }
    QStringList GetHelpStrings(const QString&) override { return {}; }
    bool CanShowTableOfContents() override { return false; }
    void ShowTableOfContents() override {}
    void ShowHelp(const QString& k) override { FLog << FName + QStringLiteral(" keyword ") + k; }
    // Keeps the number the manager assigns, which the test later needs to release this viewer.
    void NotifyID(int id) override { ID = id; }
    void SoftShutDown() override { FLog << FName + QStringLiteral(" soft"); }
    void ShutDown() override { FLog << FName + QStringLiteral(" down"); }
    bool UnderstandsTopic(const QString& t) override { return t == FName; }
    void DisplayTopic(const QString& t) override { FLog << FName + QStringLiteral(" topic ") + t; }
    bool UnderstandsContext(int c, const QString&) override { return c == FContext; }
    void DisplayHelpByContext(int c, const QString& file) override
    {
        FLog << FName + QStringLiteral(" context %1 ").arg(c) + file;
    }
    int ID = 0;

private:
    QString FName;
    int FContext;
    QStringList& FLog;
};

TEST(HelpManagerTest, TheFirstViewerThatUnderstandsARequestShowsIt)
{
    THelpManager manager;
    manager.SetHelpFile(QStringLiteral("/app/Help/10.md"));
    QStringList log;
    auto a = std::make_shared<TViewer>(QStringLiteral("a"), 10, log);
    auto b = std::make_shared<TViewer>(QStringLiteral("b"), 10, log);
    manager.RegisterViewer(a);
    manager.RegisterViewer(b);
    EXPECT_NE(a->ID, b->ID);
    // Both viewers accept context 10, so registration order decides and only a logs it.
    EXPECT_TRUE(manager.ShowContextHelp(10));
    EXPECT_FALSE(manager.ShowContextHelp(0));
    EXPECT_TRUE(manager.ShowHelp(QStringLiteral("b")));
    EXPECT_TRUE(manager.ShowTopicHelp(QStringLiteral("a")));
    EXPECT_FALSE(manager.ShowTableOfContents());
    // With a gone, the same context falls to b. The expected log has no shutdown entry for a, so
    // releasing it must not call back into it.
    manager.Release(a->ID);
    EXPECT_TRUE(manager.ShowContextHelp(10));
    // The remaining viewer gets ShutDown, not SoftShutDown, and the list is emptied.
    manager.ShutDown();
    EXPECT_EQ(manager.ViewerCount(), 0);
    EXPECT_EQ(log, (QStringList{QStringLiteral("a context 10 /app/Help/10.md"), QStringLiteral("b keyword b"),
                                QStringLiteral("a topic a"), QStringLiteral("b context 10 /app/Help/10.md"),
                                QStringLiteral("b down")}));
}

} // namespace
