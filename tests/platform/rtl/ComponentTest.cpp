/*
 * Covers the life of components: ownership, names, notifications, state flags, creation through
 * the class description, and weak handles to objects. An owner frees what it owns, and a component
 * that refers to another by address registers with it to be told before that address dies.
 * TWatcher plays the referring side and logs what reaches it, so many tests clear the log after
 * the setup and compare what follows. Several tests depend on who deletes an object: an owned one
 * goes with its owner, a loose one has to be deleted by the test.
 */
#include "Component.h"
#include "Exceptions.h"
#include "ObjectHandles.h"
#include "Reflection.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Records what it is told and refers to another component by address, as a
// data-aware component refers to its data set.
class TWatcher : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    // Both arguments have defaults, so a watcher can be made without a log, as happens through the
    // class factory.
    explicit TWatcher(TComponent* owner = nullptr, QStringList* log = nullptr) : TComponent(owner), FLog(log) {}
    ~TWatcher() override
    {
        // Runs before the destructor of TComponent. An object deleted directly still reports alive
        // here, while one freed by its owner has already been flagged and reports destroying.
        if (FLog)
            FLog->append(QStringLiteral("destroy %1 %2").arg(Name(), Destroyed() ? "destroying" : "alive"));
    }

    // A plain address without ownership. Notification clears it when the target goes away.
    TComponent* Target = nullptr;
    // Set to false to play an override that leaves out the call to the base.
    bool CallInherited = true;

    void SetTarget(TComponent* target)
    {
        // Takes back the registration with the old target first. The old target is followed here,
        // so it has to be alive or null.
        if (Target)
            Target->RemoveFreeNotification(this);
        Target = target;
        if (Target)
            Target->FreeNotification(this);
    }
    bool Destroyed() const { return ComponentState().Contains(TComponentStateFlag::csDestroying); }

protected:
    void Notification(TComponent* component, TOperation operation) override
    {
        // The base passes the news on to owned components, so their entries come before the one of
        // this component in the log.
        if (CallInherited)
            TComponent::Notification(component, operation);
        if (FLog)
            FLog->append(QStringLiteral("%1: %2 %3")
                             .arg(Name(), operation == TOperation::opInsert ? "insert" : "remove",
                                  component->Name()));
        // Compares addresses, so news about other components leaves Target alone.
        if (operation == TOperation::opRemove && component == Target)
            Target = nullptr;
    }

private:
    QStringList* FLog;
};

} // namespace

const TClassInfo& TWatcher::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TWatcher>("TWatcher").Parent<TComponent>().Factory<TComponent*>());
    return info;
}

namespace {

// With an owner the result is freed by it; with a null owner the caller has to delete it.
TComponent* named(TComponent* owner, const char* name)
{
    auto* c = new TComponent(owner);
    c->SetName(QString::fromLatin1(name));
    return c;
}

TEST(TComponent, OwnerKeepsCreationOrderAndFreesWhatItOwns)
{
    QStringList log;
    auto* owner = new TWatcher(nullptr, &log);
    owner->SetName(QStringLiteral("Owner"));
    auto* first = new TWatcher(owner, &log);
    first->SetName(QStringLiteral("First"));
    auto* second = new TWatcher(owner, &log);
    second->SetName(QStringLiteral("Second"));
    TComponent* third = named(owner, "Third");

    ASSERT_EQ(owner->ComponentCount(), 3);
    EXPECT_EQ(owner->Components(0), first);
    EXPECT_EQ(owner->Components(2), third);
    EXPECT_EQ(second->Owner(), owner);
    EXPECT_EQ(second->GetOwner(), owner);
    EXPECT_EQ(second->ComponentIndex(), 1);
    // The component was named Second, so the search ignores case. An empty name finds nothing.
    EXPECT_EQ(owner->FindComponent(QStringLiteral("SECOND")), second);
    EXPECT_EQ(owner->FindComponent(QStringLiteral("Fourth")), nullptr);
    EXPECT_EQ(owner->FindComponent(QString()), nullptr);
    EXPECT_THROW(owner->Components(3), EListError);
    EXPECT_THROW(owner->Components(-1), EListError);

    // Third moves from the last place to the first and pushes the others back by one.
    third->SetComponentIndex(0);
    EXPECT_EQ(owner->Components(0), third);
    EXPECT_EQ(owner->Components(1), first);
    third->SetComponentIndex(99); // clamped to the last place
    EXPECT_EQ(owner->Components(2), third);

    // Drops the notifications logged during the setup.
    log.clear();
    // Owner logs first, because its own destructor body runs before the base frees the owned
    // components. Third is a plain TComponent and leaves no entry.
    delete owner;
    // The owned ones go last first, and know that their owner is going too.
    EXPECT_EQ(log, QStringList({"destroy Owner alive", "destroy Second destroying", "destroy First destroying"}));
}

TEST(TComponent, DeletingAnOwnedComponentTakesItOutOfItsOwner)
{
    QStringList log;
    TWatcher owner(nullptr, &log);
    owner.SetName(QStringLiteral("Owner"));
    auto* sibling = new TWatcher(&owner, &log);
    sibling->SetName(QStringLiteral("Sibling"));
    TComponent* doomed = named(&owner, "Doomed");
    sibling->SetTarget(doomed); // same owner: the owner tells it
    // Leaves only the entries caused by the deletion.
    log.clear();

    delete doomed;
    // The sibling remains, so the deleted component took itself out of the list.
    EXPECT_EQ(owner.ComponentCount(), 1);
    EXPECT_EQ(owner.FindComponent(QStringLiteral("Doomed")), nullptr);
    EXPECT_EQ(sibling->Target, nullptr);
    EXPECT_TRUE(log.contains("Owner: remove Doomed"));
    EXPECT_TRUE(log.contains("Sibling: remove Doomed"));
}

TEST(TComponent, NamesAreIdentifiersUniqueWithinTheOwner)
{
    struct Case
    {
        const char* name;
        bool valid;
    };
    // Letters without accents, digits and underscores are accepted, with no digit in first place.
    // The empty name is valid and means no name.
    const Case cases[] = {
        {"Button1", true}, {"_x", true}, {"a_b_9", true}, {"1abc", false}, {"a b", false},
        {"a.b", false},    {"città", false}, {"x-y", false}, {"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh component for each case, so a refused name has to leave an empty one behind.
        TComponent comp;
        const QString name = QString::fromUtf8(c.name);
        if (c.valid) {
            EXPECT_NO_THROW(comp.SetName(name));
            EXPECT_EQ(comp.Name(), name);
        } else {
            try {
                comp.SetName(name);
                ADD_FAILURE() << "accepted";
            } catch (const EComponentError& e) {
                EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid component name").arg(name));
            }
            EXPECT_EQ(comp.Name(), "");
        }
    }

    TComponent owner;
    TComponent* a = named(&owner, "Alpha");
    TComponent* b = named(&owner, "Beta");
    // The clash is found without regard to case, and the message quotes the name as it was asked
    // for.
    try {
        b->SetName(QStringLiteral("ALPHA"));
        FAIL() << "duplicate accepted";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(), "A component named ALPHA already exists");
    }
    EXPECT_EQ(b->Name(), "Beta");
    a->SetName(QStringLiteral("alpha")); // its own name in another case
    EXPECT_EQ(a->Name(), "alpha");
    new TComponent(&owner); // nameless components never clash
    new TComponent(&owner);
    // Alpha, Beta and the two nameless components.
    EXPECT_EQ(owner.ComponentCount(), 4);

    TComponent other;
    TComponent* foreign = named(&other, "Beta"); // another owner: allowed
    // The name is checked before the component leaves its present owner, otherwise a refusal would
    // leave it without one.
    EXPECT_THROW(owner.InsertComponent(foreign), EComponentError);
    EXPECT_EQ(foreign->Owner(), &other); // a refused insert leaves it with its owner
    EXPECT_EQ(owner.ComponentCount(), 4);
}

TEST(TComponent, FreeNotificationTellsBothSidesAndUnlinksThem)
{
    QStringList log;
    auto* watcher = new TWatcher(nullptr, &log);
    watcher->SetName(QStringLiteral("Watcher"));
    auto* target = new TWatcher(nullptr, &log);
    target->SetName(QStringLiteral("Target"));
    // Each watches the other, so deleting one has to undo the links in both directions.
    watcher->SetTarget(target);
    target->SetTarget(watcher);
    // The flag also appears on the watching side and goes away with its last link, as checked
    // after the deletion.
    EXPECT_TRUE(watcher->ComponentState().Contains(TComponentStateFlag::csFreeNotification));

    log.clear();
    delete target;
    EXPECT_EQ(watcher->Target, nullptr);
    EXPECT_TRUE(log.contains("Watcher: remove Target"));
    EXPECT_FALSE(watcher->ComponentState().Contains(TComponentStateFlag::csFreeNotification));
    log.clear();
    delete watcher; // must not reach the destroyed target
    EXPECT_EQ(log, QStringList({"destroy Watcher alive"}));

    // The observer goes first: the observed one forgets it.
    auto* observed = new TWatcher(nullptr, &log);
    auto* observer = new TWatcher(nullptr, &log);
    observer->SetTarget(observed);
    // The destructor of TWatcher does not take back its registration, so the base has to.
    // Otherwise deleting the observed component would call into freed memory.
    delete observer;
    log.clear();
    delete observed;
    // Neither component has a name, hence the two spaces in the entry.
    EXPECT_EQ(log, QStringList({"destroy  alive"}));

    // After RemoveFreeNotification nothing is told.
    TWatcher quiet;
    auto* gone = new TComponent;
    quiet.SetTarget(gone);
    // Called directly and not through SetTarget, so Target keeps its address.
    gone->RemoveFreeNotification(&quiet);
    delete gone;
    EXPECT_NE(quiet.Target, nullptr); // still the old address: it asked not to be told
    // The old address was only compared, not followed.
    quiet.Target = nullptr;
}

TEST(TComponent, AnOwnerFreeingItsComponentsTellsThoseWatchingASibling)
{
    // The watched one is made last, so the owner frees it first: the
    // watcher, a sibling, must hear of it before its own turn comes.
    QStringList log;
    auto* owner = new TComponent;
    auto* watcher = new TWatcher(owner, &log);
    watcher->SetName(QStringLiteral("Watcher"));
    auto* watched = new TWatcher(owner, &log);
    watched->SetName(QStringLiteral("Watched"));
    auto* bystander = new TComponent(owner);
    watcher->SetTarget(watched);
    // Another sibling leaving first is no news about the watched one.
    delete new TComponent(owner);
    // The notification about the sibling deleted just above is not part of the check.
    log.clear();
    delete owner;
    EXPECT_TRUE(log.contains(QStringLiteral("Watcher: remove Watched"))) << log.join(u'|').toStdString();
    // A missing entry has index -1 and would pass this comparison, so the check for its presence
    // before it is needed.
    EXPECT_LT(log.indexOf(QStringLiteral("Watcher: remove Watched")), log.indexOf(QStringLiteral("destroy Watcher destroying")));
    (void)bystander;
}

TEST(TComponent, HandlerThatSkipsTheBaseStillEndsTheLoop)
{
    auto* target = new TComponent;
    TWatcher first;
    TWatcher second;
    // The base never hears of the removal in these two, so the target's destructor cannot rely on
    // it to shorten its list of watchers.
    first.CallInherited = false;
    second.CallInherited = false;
    first.SetTarget(target);
    second.SetTarget(target);
    // Two watchers show that the loop goes on to the second one and then ends.
    delete target;
    EXPECT_EQ(first.Target, nullptr);
    EXPECT_EQ(second.Target, nullptr);
}

TEST(TComponent, InsertAndRemoveNotifyTheOwnerChain)
{
    QStringList log;
    TWatcher root(nullptr, &log);
    root.SetName(QStringLiteral("Root"));
    auto* child = new TWatcher(&root, &log);
    child->SetName(QStringLiteral("Child"));
    TComponent other;
    TComponent* moved = named(&other, "Moved");
    log.clear();

    // Inserting takes the component away from its former owner. That owner is a plain TComponent,
    // so its side leaves no entry.
    root.InsertComponent(moved);
    EXPECT_EQ(moved->Owner(), &root);
    EXPECT_EQ(other.ComponentCount(), 0);
    EXPECT_EQ(root.Components(1), moved);
    // Child is told through the base call in Root's Notification and therefore logs first.
    EXPECT_EQ(log, QStringList({"Child: insert Moved", "Root: insert Moved"}));

    log.clear();
    // Removal gives up ownership without freeing, so the test deletes the component itself.
    root.RemoveComponent(moved);
    EXPECT_EQ(moved->Owner(), nullptr);
    EXPECT_EQ(root.ComponentCount(), 1);
    EXPECT_EQ(log, QStringList({"Child: remove Moved", "Root: remove Moved"}));
    root.RemoveComponent(moved); // not owned: nothing happens
    delete moved;
}

TEST(TComponent, StateFlagsForReadingAndDesigning)
{
    TComponent owner;
    TComponent* child = named(&owner, "Child");
    EXPECT_TRUE(owner.ComponentState().IsEmpty());

    // Reading starts with both flags. EndReading clears just csReading, and csLoading stays until
    // Loaded is called.
    owner.BeginReading();
    EXPECT_EQ(owner.ComponentState(),
              (TComponentState{TComponentStateFlag::csLoading, TComponentStateFlag::csReading}));
    owner.EndReading();
    EXPECT_EQ(owner.ComponentState(), TComponentState{TComponentStateFlag::csLoading});
    owner.Loaded();
    EXPECT_TRUE(owner.ComponentState().IsEmpty());

    // By default the flag spreads to owned components, and one created later takes it over from
    // its owner. The second argument false limits the change to the owner, so the child keeps the
    // flag.
    owner.SetDesigning(true);
    EXPECT_TRUE(child->ComponentState().Contains(TComponentStateFlag::csDesigning));
    TComponent* late = named(&owner, "Late");
    EXPECT_TRUE(late->ComponentState().Contains(TComponentStateFlag::csDesigning));
    owner.SetDesigning(false, false);
    EXPECT_FALSE(owner.ComponentState().Contains(TComponentStateFlag::csDesigning));
    EXPECT_TRUE(child->ComponentState().Contains(TComponentStateFlag::csDesigning));

    EXPECT_EQ(child->ComponentStyle(), TComponentStyle{TComponentStyleFlag::csInheritable});
    // Adds csSubComponent to the style, which starts with csInheritable alone.
    child->SetSubComponent(true);
    EXPECT_TRUE(child->ComponentStyle().Contains(TComponentStyleFlag::csSubComponent));
}

TEST(TComponent, IsReflectedAndMadeThroughItsClass)
{
    const TClassInfo& info = TComponent::ClassInfo();
    EXPECT_EQ(info.Parent(), &TPersistent::ClassInfo());
    EXPECT_EQ(FindClass(QStringLiteral("TComponent")), &info);

    TComponent owner;
    // Made without an owner, so the smart pointer has to free it.
    std::unique_ptr<TObject> unowned(info.CreateWith<TComponent*>(nullptr));
    ASSERT_TRUE(unowned);
    // This one belongs to owner, which will free it; a smart pointer here would free it twice.
    TObject* made = TWatcher::ClassInfo().CreateWith<TComponent*>(&owner);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->ClassName(), "TWatcher");
    EXPECT_EQ(owner.Components(0), made);

    const TPropInfo& name = FindPropInfo(info, QStringLiteral("Name"));
    const TPropInfo& tag = FindPropInfo(info, QStringLiteral("Tag"));
    // Name is not stored as a property, while Tag is. Being stored and having the default value
    // are separate questions, as the untouched Tag answers yes to both.
    EXPECT_FALSE(IsStoredProp(owner, name));
    EXPECT_TRUE(IsStoredProp(owner, tag));
    EXPECT_TRUE(IsDefaultPropValue(owner, tag));
    SetInt64Prop(owner, tag, 12);
    EXPECT_EQ(owner.Tag(), 12);
    SetStrProp(owner, name, QStringLiteral("Main"));
    EXPECT_EQ(owner.Name(), "Main");
    // Writing by reflection goes through the same name check as SetName, so the refused name
    // leaves Main in place.
    EXPECT_THROW(SetStrProp(owner, name, QStringLiteral("1st")), EComponentError);
    EXPECT_EQ(owner.GetNamePath(), "Main");
}

TEST(TComponent, AssignWithoutSupportRaisesConvertError)
{
    TComponent a;
    TWatcher b;
    try {
        // The source descends from TComponent and is still refused, since neither class supplies a
        // copy. The message names the source's own class.
        a.Assign(&b);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a TWatcher to a TComponent");
    }
    try {
        // A null source raises as well, with nil in place of a class name.
        a.Assign(nullptr);
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), "Cannot assign a nil to a TComponent");
    }
}

TEST(ObjectHandles, AreWeakReferencesCheckedOnUse)
{
    auto* a = new TComponent;
    auto* b = new TComponent;
    const int64_t ha = ObjectToHandle(a);
    const int64_t hb = ObjectToHandle(b);
    EXPECT_NE(ha, 0);
    EXPECT_NE(ha, hb);
    // Asking again for the same object gives the same handle.
    EXPECT_EQ(ObjectToHandle(a), ha);
    EXPECT_EQ(ExistingObjectHandle(a), ha);
    // Both lookups find a living object. They differ on a handle whose object is gone:
    // FindObjectByHandle gives nullptr and ObjectByHandle raises.
    EXPECT_EQ(FindObjectByHandle(ha), a);
    EXPECT_EQ(ObjectByHandle(hb), b);
    EXPECT_EQ(ObjectToHandle(nullptr), 0);
    // Handle 0 stands for null in both directions and raises nothing, unlike an unknown handle
    // such as -5.
    EXPECT_EQ(ObjectByHandle(0), nullptr);

    delete a;
    EXPECT_EQ(FindObjectByHandle(ha), nullptr);
    EXPECT_THROW(ObjectByHandle(ha), EInvalidObjectHandle);
    EXPECT_THROW(ObjectByHandle(-5), EInvalidObjectHandle);
    // A new object never takes an old handle, even at the same address.
    auto* c = new TComponent;
    const int64_t hc = ObjectToHandle(c);
    EXPECT_NE(hc, ha);
    EXPECT_EQ(FindObjectByHandle(ha), nullptr);
    delete b;
    delete c;

    TObject plain;
    // ExistingObjectHandle does not create a handle, so an object that was never given one reports
    // 0.
    EXPECT_EQ(ExistingObjectHandle(&plain), 0);
}

} // namespace
