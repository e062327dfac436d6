/*
 * Builds small trees and checks how nodes are found, created, moved, copied, merged, sorted and
 * freed. Parents own their children, so the raw node pointers held here stay valid as long as the
 * node stays in a living tree. Lookups that may create nodes take the tree's lock, and the last
 * tests use threads and a subclass to check that locking. Errors are expected as exceptions,
 * except for a lock lost during a search, which goes to the error hook.
 */
#include "QelTree.h"

#include "ErrorHook.h"

#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

TEST(QelTree, PathLookupIgnoresCaseAndCreatesMissingSteps)
{
    TQelTree tree;
    // An empty path finds nothing on a tree, but on a node, further down, it finds the node
    // itself.
    EXPECT_EQ(tree.FindNode(QString()), nullptr);
    // The second argument asks for missing steps to be created, here both "A" and "B".
    TQelNode* b = tree.FindNode(QStringLiteral("A/B"), true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(tree.FindNode(QStringLiteral("a/b")), b);
    EXPECT_EQ(b->FindNode(QString()), b);
    EXPECT_EQ(b->GetPath(), QStringLiteral("A/B"));
    // An empty step in a path is simply not found. With creation, in the next line, it would need
    // a child without a name, which is refused.
    EXPECT_EQ(tree.FindNode(QStringLiteral("a//b")), nullptr);
    EXPECT_THROW(tree.FindNode(QStringLiteral("a/"), true), EAssertionFailed);
    // The list holds whole paths tried in order: "x" is missing, so "a/b" is the first hit.
    EXPECT_EQ(tree.FindNode(QStringList{"x", "a/b"}), b);
    try {
        tree.GetNode(QStringLiteral("missing/x"));
        FAIL();
    } catch (const EQelError& e) {
        // The message names the whole path asked for, not the step that failed.
        EXPECT_EQ(e.Message(), QStringLiteral("Node missing/x not found."));
    }
}

TEST(QelTree, RecursiveSearchIsPreOrder)
{
    TQelTree tree;
    TQelNode* grandchild = tree.AddChild(QStringLiteral("first"))->AddChild(QStringLiteral("x"));
    TQelNode* direct = tree.AddChild(QStringLiteral("X"));
    // The second flag creates and the third searches below the children. The search finishes
    // everything under "first" before it looks at "X", so the grandchild wins over the direct
    // child.
    EXPECT_EQ(tree.FindChild(QStringLiteral("x"), false, true), grandchild);
    EXPECT_EQ(tree.FindChild(QStringLiteral("x"), false, false), direct);

    TQelTree other;
    TQelNode* only = other.AddChild(QStringLiteral("a"))->AddChild(QStringLiteral("x"));
    EXPECT_EQ(other.FindChild(QStringLiteral("x"), true, true), only);
    // When a recursive search finds nothing, the new node is added to the node the search started
    // from, not deeper, hence index 1 behind "a".
    TQelNode* created = other.FindChild(QStringLiteral("y"), true, true);
    EXPECT_EQ(created->Parent(), &other);
    EXPECT_EQ(created->Index(), 1);
}

TEST(QelTree, PathsIndexesAndDeletion)
{
    TQelTree tree;
    TQelNode* c = tree.AddChild(QStringLiteral("a"))->AddChild(QStringLiteral("b"))->AddChild(QStringLiteral("c"));
    EXPECT_EQ(c->GetPath(), QStringLiteral("a/b/c"));
    // A node can stand alone as a root, and then its own name opens the path. A TQelTree as root
    // adds nothing to it, so both chains give "a/b/c".
    TQelNode loose(QStringLiteral("a"));
    TQelNode* c2 = loose.AddChild(QStringLiteral("b"))->AddChild(QStringLiteral("c"));
    EXPECT_EQ(c2->GetPath(), QStringLiteral("a/b/c"));
    // A node without a parent has no index.
    EXPECT_EQ(loose.Index(), -1);
    EXPECT_EQ(c2->Root(), &loose);
    EXPECT_EQ(c->Root(), &tree);
    tree.AddChild(QStringLiteral("d"));
    TQelNode* e = tree.AddChild(QStringLiteral("e"));
    EXPECT_EQ(e->Index(), 2);
    tree.DeleteNode(QStringLiteral("a/b"));
    EXPECT_EQ(tree.FindNode(QStringLiteral("a/b")), nullptr);
    EXPECT_THROW(tree.Children(5), EListError);
    EXPECT_THROW(tree.AddChild(QString()), EAssertionFailed);
}

TEST(QelTree, AssignKeepsAnnotationsOfTheTargetWhenTheSourceHasNone)
{
    TQelTree source, target;
    // The annotation is on the child, so the source tree itself has none and the target's own
    // survives the first Assign.
    source.AddChild(QStringLiteral("x"), Variant(5))->AddAnnotation(QStringLiteral("# about x"));
    target.AddAnnotation(QStringLiteral("# mine"));
    target.Assign(&source);
    EXPECT_EQ(target.AnnotationList(), QStringList{QStringLiteral("# mine")});
    ASSERT_EQ(target.ChildCount(), 1);
    EXPECT_EQ(target.Children(0)->AsInteger(), 5);
    EXPECT_EQ(target.Children(0)->AnnotationList(), QStringList{QStringLiteral("# about x")});
    source.AddAnnotation(QStringLiteral("# theirs"));
    target.Assign(&source);
    EXPECT_EQ(target.AnnotationList(), QStringList{QStringLiteral("# theirs")});
}

TEST(QelTree, AssignCopiesDataTypeValueAndAttributesCallingTheProcInnermostFirst)
{
    TQelNode source(QStringLiteral("n"));
    source.SetAsDate(45000);
    source.SetValueAttributes(QStringLiteral("\""));
    source.AddChild(QStringLiteral("child"), Variant(QStringLiteral("v")));
    QStringList order;
    TQelNode copy;
    // The callback runs after the children of a node are copied, so "child" is recorded before
    // "n".
    copy.Assign(&source, [&order](TQelNode* s, TQelNode*) { order.append(s->Name()); });
    EXPECT_EQ(copy.Name(), QStringLiteral("n"));
    // The data type is copied with the value; the date does not turn into a plain number.
    EXPECT_EQ(copy.DataType()->GetTypeName(), QStringLiteral("Date"));
    EXPECT_EQ(copy.AsDate(), 45000);
    EXPECT_EQ(copy.ValueAttributes(), QStringLiteral("\""));
    EXPECT_EQ(order, (QStringList{"child", "n"}));
}

TEST(QelTree, MergeReplacesNodesWholesaleAndAppendsNewOnes)
{
    TQelTree tree, source;
    TQelNode* fields = tree.AddChild(QStringLiteral("Fields"));
    fields->AddChild(QStringLiteral("Old"));
    tree.AddChild(QStringLiteral("Keep"));
    // "fields" matches "Fields" because merging ignores case.
    source.AddChild(QStringLiteral("fields"))->AddChild(QStringLiteral("New"));
    source.AddChild(QStringLiteral("Extra"), Variant(1));
    tree.Merge(&source);
    EXPECT_EQ(tree.ChildCount(), 3);
    // The matched node takes over the source's children as a whole: "Old" is gone, not kept beside
    // "New".
    EXPECT_EQ(fields->GetChildNames(), QStringList{QStringLiteral("New")});
    // The node object stays the same, so the pointer is still good, but it takes the spelling of
    // the source.
    EXPECT_EQ(fields->Name(), QStringLiteral("fields"));
    EXPECT_EQ(tree.Children(2)->Name(), QStringLiteral("Extra"));
}

TEST(QelTree, SortAndEnum)
{
    TQelTree tree;
    for (const char* n : {"c", "a", "b"})
        tree.AddChild(QString::fromLatin1(n));
    tree.Sort([](TQelNode* l, TQelNode* r) { return l->Name().compare(r->Name()); });
    QStringList names;
    tree.EnumChildren([](TQelNode* n) { return n->Name() != QLatin1String("b"); },
                      [&names](TQelNode* n) { names.append(n->Name()); });
    EXPECT_EQ(names, (QStringList{"a", "c"}));
    // A missing comparison is refused when the comparer is made, not at the first sort.
    EXPECT_THROW(TQelTree::TComparer(nullptr), EAssertionFailed);

    // A comparison that is not consistent may order the children anyhow,
    // but keeps every one of them.
    TQelNode many;
    QStringList before;
    for (int i = 0; i < 40; ++i)
        before.append(many.AddChild(QStringLiteral("n%1").arg(i))->Name());
    // This claims that each node comes before each other one. std::sort has undefined behaviour
    // with such a comparison, so Sort cannot simply hand it over.
    many.Sort([](TQelNode*, TQelNode*) { return -1; });
    QStringList after = many.GetChildNames(), expected = before;
    // Any order is allowed, so both lists are sorted before they are compared.
    after.sort();
    expected.sort();
    EXPECT_EQ(after, expected);
}

TEST(QelTree, AddingANodeOfAnotherParentMovesIt)
{
    // Held by pointer so that the tree can be destroyed in the middle of the test.
    auto first = std::make_unique<TQelTree>();
    TQelNode second;
    TQelNode* node = first->AddChild(QStringLiteral("x"));
    first->AddChild(QStringLiteral("y"));
    // Adding takes the node out of its former parent first. Otherwise two parents would own it and
    // free it twice.
    EXPECT_EQ(second.AddChild(node), node);
    EXPECT_EQ(node->Parent(), &second);
    EXPECT_EQ(first->ChildCount(), 1);
    EXPECT_EQ(first->Children(0)->Name(), QStringLiteral("y"));
    first.reset(); // frees y only
    EXPECT_EQ(second.FindChild(QStringLiteral("x")), node);
    second.AddChild(QStringLiteral("z"));
    second.AddChild(node); // within one parent: moves to the end
    EXPECT_EQ(second.GetChildNames(), (QStringList{"z", "x"}));
}

TEST(QelTree, ConcurrentPathLookupsCreateEachNodeOnce)
{
    TQelTree tree;
    std::vector<std::thread> threads;
    // Four threads ask for the same 20 paths, ten times each. If the lookup and the creation were
    // not under one lock, two threads could both miss "a" and add it twice.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&tree] {
            for (int i = 0; i < 200; ++i)
                tree.FindNode(QStringLiteral("a/b%1").arg(i % 20), true);
        });
    for (std::thread& t : threads)
        t.join();
    // Counting is done after the joins, when no thread can change the tree any more.
    ASSERT_EQ(tree.ChildCount(), 1);
    EXPECT_EQ(tree.Children(0)->ChildCount(), 20);
}

TEST(QelTree, UnlockWithoutLockIsAPreconditionFailure)
{
    TQelTree tree;
    EXPECT_THROW(tree.Unlock(), EAssertionFailed);
    tree.Lock();
    // The same thread may take the lock again, and each Lock needs its own Unlock. The third
    // Unlock below has nothing left to release.
    tree.Lock();
    tree.Unlock();
    tree.Unlock();
    EXPECT_THROW(tree.Unlock(), EAssertionFailed);
}

namespace {

// A tree whose choice of child class drops the lock a search holds.
class TUnlockingTree : public TQelTree
{
public:
    // Called while a search creates a child, with the lock held. Giving that hold away means the
    // search's own unlock at its end finds nothing to release.
    const TClassInfo& GetChildClass(const QString& AName) override
    {
        Unlock();
        return TQelTree::GetChildClass(AName);
    }
};

} // namespace

// Misuse of the lock is a checked precondition: another thread's unlock is
// refused and leaves the lock with its holder, and a search whose lock was
// dropped under it reports instead of ending the program.
TEST(QelTree, MisusedUnlockNeverEndsTheProgram)
{
    TQelTree tree;
    tree.Lock();
    bool refused = false;
    std::thread other([&] {
        // The exception has to be caught inside the thread, since one that leaves a thread
        // function ends the program.
        try {
            tree.Unlock();
        } catch (const EAssertionFailed&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_TRUE(refused);
    // The holder still unlocks, and the lock is free for another thread.
    EXPECT_NO_THROW(tree.Unlock());
    // If the lock were still held, this thread would wait for ever and the join would hang.
    std::thread probe([&] {
        tree.Lock();
        tree.Unlock();
    });
    probe.join();

    QStringList reported;
    // The hook collects messages in a local list, so it has to be taken back before that list goes
    // out of scope.
    const TErrorHook previous = SetErrorHook([&](const Exception& e) { reported << e.Message(); });
    TUnlockingTree unlocking;
    TQelNode* node = unlocking.FindNode(QStringLiteral("a"), true);
    // Restored before the first ASSERT, which would leave the test early and keep a hook that
    // refers to dead variables.
    SetErrorHook(previous);
    ASSERT_NE(node, nullptr);
    // The node is still returned, and the failed unlock is reported exactly once.
    ASSERT_EQ(reported.size(), 1);
    EXPECT_TRUE(reported[0].contains(QStringLiteral("TQelTree.Unlock"))) << reported[0].toStdString();
}
