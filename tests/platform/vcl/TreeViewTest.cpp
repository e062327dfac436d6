/*
 * Exercises a tree view on a shown form: node structure, selection, deletion, children made on
 * demand, mouse clicks and teardown. The fixture's deletion handler records the text of a node and
 * frees the object attached to it, so the counting objects show whether nodes really left through
 * that event. Tests act partly through the nodes and partly through the underlying QTreeWidget,
 * and expect both routes to end in the same state and events.
 */
#include "VclTestSupport.h"

#include "TreeView.h"

#include <QMouseEvent>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts its own destruction.
class TCountedData : public TObject
{
public:
    explicit TCountedData(int* freed) : FFreed(freed) {}
    ~TCountedData() override { ++*FFreed; }
    // Borrowed from the test body; the counter must outlive the object, because the destructor
    // writes through it.
    int* FFreed;
};

class TreeViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 300, 300);
        Tree = new TTreeView(Form.get());
        Tree->SetParent(Form.get());
        Tree->SetBounds(0, 0, 300, 300);
        // The handler is what frees the data, so a test must not delete it as well. Nodes added
        // without data go through the same line, as deleting null does nothing.
        Tree->OnDeletion = [this](TObject*, TTreeNode* node) {
            deleted << node->Text();
            delete node->Data();
        };
        Form->Show();
    }
    std::unique_ptr<TForm> Form;
    // Owned by the form, so it dangles once Form is reset.
    TTreeView* Tree = nullptr;
    QStringList deleted;
};

TEST_F(TreeViewTest, NodesLevelsSelectionAndDeletion)
{
    int freed = 0;
    TTreeNode* root = Tree->Items()->AddChildObject(nullptr, QStringLiteral("root"), new TCountedData(&freed));
    TTreeNode* a = Tree->Items()->AddChild(root, QStringLiteral("a"));
    TTreeNode* b = Tree->Items()->AddChildObject(root, QStringLiteral("b"), new TCountedData(&freed));
    Tree->Items()->AddChild(a, QStringLiteral("a1"));
    EXPECT_EQ(Tree->Items()->Count(), 4);
    EXPECT_EQ(root->Count(), 2);
    EXPECT_EQ(b->Index(), 1);
    EXPECT_EQ(a->GetNextSibling(), b);
    // Levels count from zero: root is 0, a is 1 and a1 is 2.
    EXPECT_EQ(a->Item(0)->Level(), 2);
    EXPECT_EQ(Tree->TreeWidget()->topLevelItem(0)->child(1)->text(0), QStringLiteral("b"));

    std::vector<TTreeNode*> changes;
    Tree->OnChange = [&](TObject*, TTreeNode* node) { changes.push_back(node); };
    b->SetSelected(true);
    EXPECT_EQ(Tree->Selected(), b);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], b);

    // Children go with their node, each through the deletion event.
    a->Delete();
    // The child is reported before its parent, so a handler still sees a whole parent while a1
    // goes.
    EXPECT_EQ(deleted, QStringList({"a1", "a"}));
    // Four nodes less a and a1 leaves root and b.
    EXPECT_EQ(Tree->Items()->Count(), 2);
    EXPECT_EQ(root->Count(), 1);
    // Clearing fires no change for the vanishing selection.
    changes.clear();
    Tree->Items()->Clear();
    EXPECT_TRUE(changes.empty());
    // Only root and b carried counted data, and neither was freed before this clear.
    EXPECT_EQ(freed, 2);
    EXPECT_EQ(Tree->Items()->Count(), 0);
    EXPECT_EQ(Tree->TreeWidget()->topLevelItemCount(), 0);
}

TEST_F(TreeViewTest, LazyChildrenAreMadeWhenExpandingAndARefusalKeepsTheNodeClosed)
{
    TTreeNode* lazy = Tree->Items()->AddChild(nullptr, QStringLiteral("lazy"));
    // The flag makes the node expandable while it has no child yet, so Count stays 0 until the
    // handler adds one.
    lazy->SetHasChildren(true);
    TTreeNode* locked = Tree->Items()->AddChild(nullptr, QStringLiteral("locked"));
    locked->SetHasChildren(true);
    int asked = 0;
    // The Count test keeps a second expansion from adding another child; a refusal is reported
    // back through allow.
    Tree->OnExpanding = [&](TObject*, TTreeNode* node, bool& allow) {
        ++asked;
        if (node == locked)
            allow = false;
        else if (node->Count() == 0)
            Tree->Items()->AddChild(node, QStringLiteral("child"));
    };
    EXPECT_TRUE(lazy->HasChildren());
    EXPECT_EQ(lazy->Count(), 0);
    // The user's click on the button goes through the widget.
    Tree->TreeWidget()->expandItem(lazy->WidgetItem());
    EXPECT_TRUE(lazy->Expanded());
    EXPECT_EQ(lazy->Count(), 1);
    lazy->Collapse(false);
    lazy->Expand(false);
    EXPECT_EQ(lazy->Count(), 1);
    // One call came from expandItem and one from Expand; collapsing asked nothing.
    EXPECT_EQ(asked, 2);

    Tree->TreeWidget()->expandItem(locked->WidgetItem());
    EXPECT_FALSE(locked->Expanded());
    locked->Expand(false);
    EXPECT_FALSE(locked->Expanded());
}

TEST_F(TreeViewTest, RightClickSelectsAndDoubleClickFires)
{
    Tree->Items()->AddChild(nullptr, QStringLiteral("first"));
    TTreeNode* second = Tree->Items()->AddChild(nullptr, QStringLiteral("second"));
    int doubleClicks = 0;
    Tree->OnDblClick = [&](TObject* sender) {
        EXPECT_EQ(sender, Tree);
        ++doubleClicks;
    };
    QTreeWidget* widget = Tree->TreeWidget();
    const QPoint at = widget->visualItemRect(second->WidgetItem()).center();
    // The item's rectangle is in viewport coordinates while GetNodeAt is given widget coordinates,
    // so the point is mapped to allow for the frame around the viewport.
    EXPECT_EQ(Tree->GetNodeAt(widget->viewport()->mapTo(widget, at).x(), widget->viewport()->mapTo(widget, at).y()),
              second);
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {}, at);
    EXPECT_NE(Tree->Selected(), second); // off by default
    Tree->SetRightClickSelect(true);
    QTest::mouseClick(widget->viewport(), Qt::RightButton, {}, at);
    EXPECT_EQ(Tree->Selected(), second);
    QTest::mouseDClick(widget->viewport(), Qt::LeftButton, {}, at);
    EXPECT_GE(doubleClicks, 1);
}

TEST_F(TreeViewTest, FreeingTheViewFreesTheNodesThroughTheDeletionEvent)
{
    int freed = 0;
    TTreeNode* root = Tree->Items()->AddChildObject(nullptr, QStringLiteral("root"), new TCountedData(&freed));
    Tree->Items()->AddChildObject(root, QStringLiteral("child"), new TCountedData(&freed));
    root->SetSelected(true);
    // The form takes the view it owns with it, here with a node still selected. Nothing else in
    // this test deletes the data, so a count of 2 must come from the deletion handler.
    Form.reset();
    EXPECT_EQ(freed, 2);
}

} // namespace
