#include "PersaExplorer.h"

#include "ObjectDataSetFixtures.h"

#include "PersaPresentation.h"

#include "DBCtrls.h"
#include "Fields.h"
#include "Forms.h"
#include "Splitter.h"
#include "StdCtrls.h"

#include <QApplication>

namespace {

class DictDataSetExplorerTest : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        store = std::make_unique<TObjdsStore>();
        shelf.reset(TPersaObject::Create<TObjdsShelf>(&store->Connector()));
        shelf->SetId(QStringLiteral("S1"));
        shelf->SetTitle(QStringLiteral("Shelf"));
        int id = 1;
        for (const char* name : {"Rossi", "Bianchi", "Verdi"}) {
            auto* order = TPersaObject::Create<TObjdsOrder>(&store->Connector());
            order->SetId(QStringLiteral("O%1").arg(id++));
            order->SetName(QString::fromLatin1(name));
            shelf->_Orders->Add(order);
        }
        shelf->Store();
        form.reset(NewForm<TForm>(nullptr));
        form->SetBounds(0, 0, 600, 400);
        explorer = NewExplorer<TPersaExplorer>(form.get());
        explorer->SetParent(form.get());
        explorer->SetBounds(0, 0, 400, 400);
        form->Show();
    }
    void TearDown() override
    {
        form.reset();
        shelf.reset();
        store.reset();
        ObjectDataSetTest::TearDown();
    }
    // Every node's text, indented by level.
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
    TTreeNode* find(const QString& text) const
    {
        std::function<TTreeNode*(TTreeNode*)> walk = [&](TTreeNode* node) -> TTreeNode* {
            if (node->Text() == text)
                return node;
            for (int i = 0; i < node->Count(); ++i)
                if (TTreeNode* found = walk(node->Item(i)))
                    return found;
            return nullptr;
        };
        TTreeNodes* nodes = explorer->TreeView()->Items();
        for (int i = 0; i < nodes->TopCount(); ++i)
            if (TTreeNode* found = walk(nodes->TopItem(i)))
                return found;
        return nullptr;
    }

    std::unique_ptr<TObjdsStore> store;
    TPersaObjectPtr<TObjdsShelf> shelf;
    std::unique_ptr<TForm> form;
    TPersaExplorer* explorer = nullptr;
};

TEST(DictDataSetExplorerText, SplittingBeforeCapitals)
{
    EXPECT_EQ(SplitBeforeCapitals(QStringLiteral("DisplayLabel")), QStringLiteral(" Display Label"));
    EXPECT_EQ(SplitBeforeCapitals(QStringLiteral("ABC")), QStringLiteral(" AB C"));
    EXPECT_EQ(SplitBeforeCapitals(QStringLiteral("Id")), QStringLiteral(" Id"));
    EXPECT_EQ(SplitBeforeCapitals(QStringLiteral("name")), QStringLiteral("name"));
}

TEST_F(DictDataSetExplorerTest, TheTreeShowsContainersAndItemsAndSelectsTheFirstNode)
{
    std::vector<TTreeNode*> changes;
    explorer->OnChangeNode = [&](TObject*, TTreeNode* node) { changes.push_back(node); };
    explorer->SetRootObject(shelf.get());
    EXPECT_EQ(texts(), QStringList({"TObjdsShelf('S1')", "  Orders: TPersaParts(TObjdsOrder)",
                                    "    0: TObjdsOrder('O1')", "    1: TObjdsOrder('O2')",
                                    "    2: TObjdsOrder('O3')", "  Links: TPersaReferences(TObjdsOrder)"}));
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(explorer->TreeView()->Selected(), explorer->TreeView()->Items()->GetFirstNode());
    EXPECT_EQ(explorer->CurrentObject(), shelf.get());
    // Node images are the node kinds.
    EXPECT_EQ(find(QStringLiteral("0: TObjdsOrder('O1')"))->ImageIndex(), int(TPersaExplorerNodeType::ntObject));
    EXPECT_EQ(find(QStringLiteral("Orders: TPersaParts(TObjdsOrder)"))->ImageIndex(),
              int(TPersaExplorerNodeType::ntContainer));

    // Without the root node the root's members are the top level.
    explorer->SetShowRoot(false);
    EXPECT_EQ(texts().first(), QStringLiteral("Orders: TPersaParts(TObjdsOrder)"));
    explorer->Clear();
    EXPECT_TRUE(texts().isEmpty());
    EXPECT_EQ(explorer->CurrentObject(), nullptr);
}

TEST_F(DictDataSetExplorerTest, PropertyNodesAndLazyExpansion)
{
    // A plain holder whose order is an object-valued property: the order
    // node shows its expand button before its children exist.
    TObjdsOrderHolder holder;
    holder.SetOrder(static_cast<TObjdsOrder*>(shelf->_Orders->Items(0)));
    explorer->SetNodeTypes({TPersaExplorerNodeType::ntObject, TPersaExplorerNodeType::ntContainer,
                            TPersaExplorerNodeType::ntProperty});
    explorer->SetRootObject(&holder);
    TTreeNode* order = find(QStringLiteral("Order: TObjdsOrder('O1')"));
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->HasChildren());
    ASSERT_EQ(order->Count(), 1);
    EXPECT_EQ(order->Item(0)->Data(), TPersaExplorerPlaceholder::Marker());
    order->Expand(false);
    EXPECT_TRUE(texts().contains(QStringLiteral("    Name = Rossi"))) << texts().join(u'|').toStdString();
    const int count = order->Count();
    order->Collapse(false);
    order->Expand(false);
    EXPECT_EQ(order->Count(), count); // made once
    explorer->Clear();
}

TEST_F(DictDataSetExplorerTest, IncludeAndTextEventsDecideTheNodes)
{
    explorer->OnIncludeNode = [](TObject*, TPersaExplorerNodeData* data, bool& include) {
        if (auto* order = dynamic_cast<TObjdsOrder*>(data->Instance()))
            include = order->Name() != QStringLiteral("Bianchi");
    };
    explorer->OnGetNodeText = [](TObject*, TPersaExplorerNodeData* data, QString& text) {
        if (auto* order = dynamic_cast<TObjdsOrder*>(data->Instance()))
            text = order->Name();
    };
    explorer->SetRootObject(shelf.get());
    EXPECT_TRUE(find(QStringLiteral("Rossi")));
    EXPECT_FALSE(find(QStringLiteral("Bianchi")));
    EXPECT_TRUE(find(QStringLiteral("Verdi")));
}

TEST_F(DictDataSetExplorerTest, DetailShowsAGridForAContainerAndAnEditorForAnObject)
{
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetRootObject(shelf.get());
    explorer->SetCurrentObject(shelf->_Orders);
    EXPECT_EQ(explorer->DetailView(), explorer->ContentView());
    TPersaExposer* exposer = explorer->ObjectExposer();
    EXPECT_TRUE(exposer->Active());
    EXPECT_EQ(exposer->RecordCount(), 3);
    TDBGrid* grid = explorer->ContentEditorPanel()->Grid();
    ASSERT_GT(grid->Columns()->Count(), 0);
    bool sawName = false;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TColumn* column = grid->Columns()->Items(i);
        if (column->FieldName() == QStringLiteral("Name")) {
            sawName = true;
            EXPECT_EQ(column->Title()->Caption(), QStringLiteral(" Order  name")); // a blank is its own upper case too
        }
        if (column->FieldName() == QStringLiteral("Notes") || column->FieldName() == QStringLiteral("Picture")) {
            EXPECT_FALSE(column->Visible()) << column->FieldName().toStdString();
        }
    }
    EXPECT_TRUE(sawName);

    TObject* second = shelf->_Orders->Items(1);
    explorer->SetCurrentObject(second);
    EXPECT_EQ(explorer->DetailView(), explorer->ObjectView());
    TControl* editor = explorer->ObjectEditorControl();
    ASSERT_NE(editor, nullptr);
    // One label and one control per plain property.
    QStringList labels;
    TDBEdit* nameEdit = nullptr;
    for (int i = 0; i < static_cast<TWinControl*>(editor)->ControlCount(); ++i) {
        TControl* c = static_cast<TWinControl*>(editor)->Controls(i);
        if (auto* label = dynamic_cast<TLabel*>(c))
            labels << label->Caption();
        if (auto* edit = dynamic_cast<TDBEdit*>(c); edit && edit->DataField() == QStringLiteral("Name"))
            nameEdit = edit;
    }
    EXPECT_TRUE(labels.contains(QStringLiteral(" Name:"))) << labels.join(u'|').toStdString();
    ASSERT_NE(nameEdit, nullptr);
    EXPECT_EQ(nameEdit->Text(), QStringLiteral("Bianchi"));

    // Nothing selected: no detail.
    explorer->SetCurrentObject(nullptr);
    EXPECT_EQ(explorer->DetailView(), nullptr);
}

TEST_F(DictDataSetExplorerTest, APostInTheDetailRebuildsTheTree)
{
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetRootObject(shelf.get());
    explorer->SetCurrentObject(shelf->_Orders->Items(2));
    TPersaExposer* exposer = explorer->ObjectExposer();
    exposer->Edit();
    exposer->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Neri"));
    exposer->Post();
    EXPECT_EQ(static_cast<TObjdsOrder*>(shelf->_Orders->Items(2))->Name(), QStringLiteral("Neri"));
    EXPECT_EQ(explorer->TreeView()->Selected(), explorer->TreeView()->Items()->GetFirstNode());
}

TEST_F(DictDataSetExplorerTest, LayoutsShareTheControl)
{
    explorer->SetRootObject(shelf.get());
    EXPECT_FALSE(explorer->DetailPanel()->Visible());
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetBounds(0, 0, 400, 300);
    QApplication::processEvents();
    EXPECT_EQ(explorer->TreePanel()->Height(), explorer->ClientHeight() / 2);
    EXPECT_TRUE(explorer->Splitter()->Visible());
    explorer->SetLayout(TPersaExplorerLayout::loHorizontal);
    explorer->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(explorer->TreePanel()->Width(), explorer->ClientWidth() / 2);
    explorer->SetLayout(TPersaExplorerLayout::loDetailOnly);
    EXPECT_FALSE(explorer->TreePanel()->Visible());
    EXPECT_FALSE(explorer->Splitter()->Visible());
}

} // namespace
