/*
 * Tests the explorer variant that adds a limit filter, custom query nodes and its own editors, on
 * a dictionary module loaded from a sample workspace. The fixture opens the sample, retrieves the
 * module and places the explorer on a shown form. Each test then sets handlers or options, roots
 * the tree at the module or at its member list, and compares nodes and detail controls with what
 * the module reports. Expected numbers and captions come from the module itself, so the sample's
 * content may change within limits.
 */
#include "PzPersaExplorer.h"

#include "WorkspaceTestSupport.h"

#include "PzPersaPersistence.h"
#include "PzXDbGrid.h"
#include "PzXLayoutControls.h"

#include "Forms.h"
#include "PersaConnector.h"
#include "PersaQuery.h"

#include <QApplication>

namespace {

// The module is fetched through the data module's connector, so everything here has to be released
// before the base class closes the workspace.
class DictDataSetPzExplorerTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        openSample();
        module.reset(TDictModule::Retrieve(QStringLiteral("MCUSTOMERS"), false, false, dm->icDictXML));
        // A fatal failure here skips the test body, but TearDown still runs. It copes, because
        // resetting holders that are still empty does nothing.
        ASSERT_TRUE(module);
        form.reset(NewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 600, 400);
        explorer = NewExplorer<TPzPersaExplorer>(form.get());
        explorer->SetParent(form.get());
        explorer->SetBounds(0, 0, 400, 400);
        explorer->SetGetDictionaryAttributes(false);
        form->Show();
    }
    void TearDown() override
    {
        // The explorer goes first with its form, since it may still hold the query and nodes on
        // the module. The query and the module follow while their connector is still there.
        form.reset();
        query.reset();
        module.reset();
        WorkspaceTest::TearDown();
    }
    QStringList texts() const
    {
        QStringList result;
        std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
            result << QString(node->Level() * 2, u' ') + node->Text();
            for (int i = 0; i < node->Count(); ++i)
                walk(node->Item(i));
        };
        TTreeNodes* nodes = explorer->TreeView()->Items();
        for (int i = 0; i < nodes->TopCount(); ++i)
            walk(nodes->TopItem(i));
        return result;
    }
    // The captions expected for the module's members, in list order. The two blanks match what
    // texts() puts before a level 1 node, so this fits only a tree rooted at the member list
    // itself.
    QStringList memberCaptions()
    {
        QStringList captions;
        for (int i = 0; i < module->DictClassListCount(); ++i)
            captions << QStringLiteral("  ") + module->GetDictClassList(i)->DetailDescription();
        return captions;
    }

    TPersaObjectPtr<TDictModule> module;
    // Held by the fixture and not by the test, because the explorer gets a bare pointer and must
    // not outlive it.
    std::unique_ptr<TPersaQuery> query;
    std::unique_ptr<TForm> form;
    TPzPersaExplorer* explorer = nullptr;
};

TEST_F(DictDataSetPzExplorerTest, AModulesMemberListShowsItsItemsByDetailDescription)
{
    ASSERT_GT(module->DictClassListCount(), 1);
    // Only the member list is renamed. For its items the cast gives null and the text stays at the
    // default, which is the detail description being tested.
    explorer->OnGetNodeText = [](TObject*, TPersaExplorerNodeData* data, QString& text) {
        if (auto* container = dynamic_cast<TPersaContainer*>(data->Instance());
            container && container->Name() == QStringLiteral("DictClassList"))
            text = QStringLiteral("Objects of current module");
    };
    explorer->SetRootObject(module->_DictClassList);
    QStringList expected{QStringLiteral("Objects of current module")};
    expected << memberCaptions();
    EXPECT_EQ(texts(), expected);
    // A tree-only explorer shows no detail.
    EXPECT_FALSE(explorer->DetailPanel()->Visible());
    EXPECT_EQ(explorer->ObjectEditor(), nullptr);
}

TEST_F(DictDataSetPzExplorerTest, TheLimitEventKeepsObjectsOutOfTheTree)
{
    // The id is taken from the first member, so exactly one object is turned away whatever the
    // sample holds.
    const QString rejected = module->GetDictClassList(0)->Id();
    explorer->SetOnLimit([&](TObject*, TObject* object, bool& accept) {
        accept = static_cast<TPersaObject*>(object)->Id() != rejected;
    });
    explorer->SetRootObject(module->_DictClassList);
    // The handler is already set but the limit is off, so it has no effect yet and the full tree
    // is counted.
    const int all = int(texts().size());
    explorer->SetLimited(true);
    // Switching the limit rebuilds the tree at once, without setting the root again. With ten
    // nodes before, nine remain, and switching it off brings the tenth back.
    EXPECT_EQ(int(texts().size()), all - 1);
    explorer->SetLimited(false);
    EXPECT_EQ(int(texts().size()), all);
}

TEST_F(DictDataSetPzExplorerTest, CustomQueryNodesHangUnderEveryObjectOfTheClass)
{
    query.reset(dm->icDictXML->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));
    // The class name is given in lower case on purpose: it must still match TDictModule.
    // Registered before the root is set, so the first build includes the node.
    explorer->AddCustomNode(QStringLiteral("tdictmodule"), query.get());
    explorer->SetRootObject(module.get());
    TTreeNode* root = explorer->TreeView()->Items()->GetFirstNode();
    ASSERT_NE(root, nullptr);
    ASSERT_GT(root->Count(), 0);
    // Custom nodes come after the object's own members, so the last child is the query's.
    TTreeNode* last = root->Item(root->Count() - 1);
    auto* data = dynamic_cast<TPersaExplorerNodeData*>(last->Data());
    ASSERT_NE(data, nullptr);
    // The node carries the query itself as its instance and counts as a container, because the
    // results hang below it.
    EXPECT_EQ(data->Instance(), query.get());
    EXPECT_EQ(data->NodeType(), TPersaExplorerNodeType::ntContainer);
    const QString defaultText = last->Text();
    EXPECT_TRUE(defaultText.contains(QStringLiteral("TDictModule"))) << defaultText.toStdString();
    // The query runs and its results are the node's items.
    EXPECT_TRUE(query->Active());
    EXPECT_EQ(last->Count(), query->ObjectCount());

    // Supplies both a caption and a master object for the query node. The caption replaces the
    // default text, which names the class.
    explorer->OnGetMasterObject = [this](TPersaQuery*, QString& caption) -> TPersaObject* {
        caption = QStringLiteral("All modules");
        return module.get();
    };
    // The handler is asked while nodes are being built, so the tree has to be rebuilt. Node
    // pointers from before are stale afterwards, which is why the root is fetched again.
    explorer->Refresh();
    root = explorer->TreeView()->Items()->GetFirstNode();
    EXPECT_EQ(root->Item(root->Count() - 1)->Text(), QStringLiteral("All modules"));
}

TEST_F(DictDataSetPzExplorerTest, EditorsFollowTheSelectionAndTheTreeTakesAQuarter)
{
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetBounds(0, 0, 400, 400);
    QApplication::processEvents();
    // A quarter here, not half as in the base explorer: a client height of 400 gives the tree 100.
    EXPECT_EQ(explorer->TreePanel()->Height(), explorer->ClientHeight() / 4);
    explorer->SetRootObject(module.get());
    explorer->SetCurrentObject(module->_DictClassList);
    ASSERT_NE(explorer->ContentEditor(), nullptr);
    EXPECT_EQ(explorer->DetailView(), explorer->ContentView());
    EXPECT_EQ(explorer->ObjectExposer()->RecordCount(), module->DictClassListCount());
    EXPECT_GT(explorer->ContentEditor()->Columns()->Count(), 0);

    explorer->SetCurrentObject(module->GetDictClassList(0));
    EXPECT_EQ(explorer->DetailView(), explorer->ObjectView());
    // The object editor exists only while an object is selected, and it opens read-only.
    ASSERT_NE(explorer->ObjectEditor(), nullptr);
    EXPECT_TRUE(explorer->ObjectEditor()->ReadOnly());
    // A new selection releases the panel.
    explorer->SetCurrentObject(module->_DictClassList);
    EXPECT_EQ(explorer->ObjectEditor(), nullptr);
}

} // namespace
