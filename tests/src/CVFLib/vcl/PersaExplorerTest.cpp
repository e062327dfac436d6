/*
 * Exercises a tree-and-detail explorer control over objects in memory, plus the helper that splits
 * names before capitals. The fixture builds a shelf holding three orders and puts an explorer on a
 * shown form; a test then picks options, gives the explorer a root object, moves the selection and
 * reads back tree nodes, grid columns or edit controls. Layout and event handlers are mostly set
 * before the root, so the first build of the tree already follows them. The later part defines its
 * own task and board classes, whose metadata must be registered before an object of either is
 * created.
 */
#include "PersaExplorer.h"

#include "ObjectDataSetFixtures.h"

#include "PersaPresentation.h"

#include "DBCtrls.h"
#include "Fields.h"
#include "Forms.h"
#include "Splitter.h"
#include "StdCtrls.h"

#include "PersaAttribute.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "Reflection.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace {

// Shared ground for the explorer tests. Expected texts rely on the fixed data: shelf S1 with
// orders O1 Rossi, O2 Bianchi and O3 Verdi, in that order, so Items(0) is Rossi and Items(2) is
// Verdi.
class DictDataSetExplorerTest : public ObjectDataSetTest
{
protected:
    void SetUp() override
    {
        ObjectDataSetTest::SetUp();
        store = std::make_unique<TObjdsStore>();
        // The shelf and its orders are created on the store's connector, so the store has to exist
        // first and has to go last.
        shelf.reset(TPersaObject::Create<TObjdsShelf>(&store->Connector()));
        shelf->SetId(QStringLiteral("S1"));
        shelf->SetTitle(QStringLiteral("Shelf"));
        int id = 1;
        for (const char* name : {"Rossi", "Bianchi", "Verdi"}) {
            auto* order = TPersaObject::Create<TObjdsOrder>(&store->Connector());
            // The counter advances with each name, giving O1, O2 and O3. These ids show up in the
            // default node texts, such as "0: TObjdsOrder('O1')", where the leading 0 is the
            // position in the container.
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
        // Shown here so that the tests which need focus or a laid-out size work on a live window.
        form->Show();
    }
    void TearDown() override
    {
        // The order matters: the form takes the explorer with it, whose nodes refer to the shelf's
        // objects, then the shelf goes while its store still exists. The explorer pointer dangles
        // from here on.
        form.reset();
        shelf.reset();
        store.reset();
        ObjectDataSetTest::TearDown();
    }
    // Every node's text, indented by level.
    QStringList texts() const
    {
        // Nodes are visited depth first, parent before children, so the list reads like the tree
        // from top to bottom. A node at level 2 gets four blanks in front. Children not made yet
        // are missing; a placeholder child appears with whatever text it has.
        QStringList result;
        std::function<void(TTreeNode*)> walk = [&](TTreeNode* node) {
            result << QString(node->Level() * 2, u' ') + node->Text();
            for (int i = 0; i < node->Count(); ++i)
                walk(node->Item(i));
        };
        // There may be several top nodes, as when the root node is hidden, so the walk starts from
        // each of them.
        TTreeNodes* nodes = explorer->TreeView()->Items();
        for (int i = 0; i < nodes->TopCount(); ++i)
            walk(nodes->TopItem(i));
        return result;
    }
    // Returns the first node, depth first, whose whole text equals the argument, or null when
    // there is none. The text is compared without the indentation that texts() adds. Only nodes
    // already made are found, so a child of an unexpanded node is not.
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
    // Not owned by the fixture: the form is passed as owner when the explorer is made, and
    // destroying the form ends it.
    TPersaExplorer* explorer = nullptr;
};

// Pins the exact splitting, including the blank in front of a leading capital. In "ABC" the A gets
// a blank, the B right behind it does not, and the C does again, giving " AB C". Grid captions and
// editor labels further down expect the same form.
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
    // Setting the root alone must report a node change, since the first node gets selected without
    // any user action. How many reports come is left open.
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(explorer->TreeView()->Selected(), explorer->TreeView()->Items()->GetFirstNode());
    EXPECT_EQ(explorer->CurrentObject(), shelf.get());
    // Node images are the node kinds.
    EXPECT_EQ(find(QStringLiteral("0: TObjdsOrder('O1')"))->ImageIndex(), int(TPersaExplorerNodeType::ntObject));
    EXPECT_EQ(find(QStringLiteral("Orders: TPersaParts(TObjdsOrder)"))->ImageIndex(),
              int(TPersaExplorerNodeType::ntContainer));

    // Without the root node the root's members are the top level.
    explorer->SetShowRoot(false);
    // The root object stays set; only its own node is gone, and its containers move up one level.
    // That is why the text here has no indentation.
    EXPECT_EQ(texts().first(), QStringLiteral("Orders: TPersaParts(TObjdsOrder)"));
    explorer->Clear();
    EXPECT_TRUE(texts().isEmpty());
    // Clearing drops the current object together with the nodes, so nothing keeps pointing at the
    // shelf.
    EXPECT_EQ(explorer->CurrentObject(), nullptr);
}

TEST_F(DictDataSetExplorerTest, PropertyNodesAndLazyExpansion)
{
    // A plain holder whose order is an object-valued property: the order
    // node shows its expand button before its children exist.
    TObjdsOrderHolder holder;
    // The holder only refers to the order, which stays in the shelf. The holder itself lives on
    // the stack of this test.
    holder.SetOrder(static_cast<TObjdsOrder*>(shelf->_Orders->Items(0)));
    // Property nodes must be asked for: the holder reaches its order through a property, and the
    // order's name is a plain property as well. Containers and objects alone would show neither.
    explorer->SetNodeTypes({TPersaExplorerNodeType::ntObject, TPersaExplorerNodeType::ntContainer,
                            TPersaExplorerNodeType::ntProperty});
    explorer->SetRootObject(&holder);
    TTreeNode* order = find(QStringLiteral("Order: TObjdsOrder('O1')"));
    ASSERT_NE(order, nullptr);
    EXPECT_TRUE(order->HasChildren());
    ASSERT_EQ(order->Count(), 1);
    EXPECT_EQ(order->Item(0)->Data(), TPersaExplorerPlaceholder::Marker());
    // False means this node only, without its descendants. The real children replace the
    // placeholder now: the holder is level 0, the order level 1 and the name level 2, hence four
    // blanks before "Name = Rossi".
    order->Expand(false);
    EXPECT_TRUE(texts().contains(QStringLiteral("    Name = Rossi"))) << texts().join(u'|').toStdString();
    const int count = order->Count();
    // A second expansion must find the children already there. If it built them again, the count
    // would grow.
    order->Collapse(false);
    order->Expand(false);
    EXPECT_EQ(order->Count(), count); // made once
    // The holder is destroyed when the test body ends, before TearDown destroys the form, so the
    // explorer has to let go of it here.
    explorer->Clear();
}

TEST_F(DictDataSetExplorerTest, IncludeAndTextEventsDecideTheNodes)
{
    // Called for other nodes too, so the cast picks out the orders. For the shelf and its
    // containers it yields null and include keeps the value it came in with; setting it to false
    // there would cut off the orders below.
    explorer->OnIncludeNode = [](TObject*, TPersaExplorerNodeData* data, bool& include) {
        if (auto* order = dynamic_cast<TObjdsOrder*>(data->Instance()))
            include = order->Name() != QStringLiteral("Bianchi");
    };
    // Orders show their bare name, so the searches below can look for it. An order let through by
    // mistake would carry the text "Bianchi" and be found.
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
    // A layout with a detail part is needed first, because a new explorer shows the tree alone.
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetRootObject(shelf.get());
    // Selecting a container makes the content view the detail and opens the exposer on its items,
    // one record per order.
    explorer->SetCurrentObject(shelf->_Orders);
    EXPECT_EQ(explorer->DetailView(), explorer->ContentView());
    TPersaExposer* exposer = explorer->ObjectExposer();
    EXPECT_TRUE(exposer->Active());
    EXPECT_EQ(exposer->RecordCount(), 3);
    TDBGrid* grid = explorer->ContentEditorPanel()->Grid();
    ASSERT_GT(grid->Columns()->Count(), 0);
    // Guards the loop: without it, a grid lacking a Name column would skip the caption check and
    // still pass.
    bool sawName = false;
    for (int i = 0; i < grid->Columns()->Count(); ++i) {
        TColumn* column = grid->Columns()->Items(i);
        if (column->FieldName() == QStringLiteral("Name")) {
            sawName = true;
            EXPECT_EQ(column->Title()->Caption(), QStringLiteral(" Order  name")); // a blank is its own upper case too
        }
        // Where the grid has columns for these two fields, they must be hidden.
        if (column->FieldName() == QStringLiteral("Notes") || column->FieldName() == QStringLiteral("Picture")) {
            EXPECT_FALSE(column->Visible()) << column->FieldName().toStdString();
        }
    }
    EXPECT_TRUE(sawName);

    TObject* second = shelf->_Orders->Items(1);
    // Selecting one item swaps the grid for the object view, whose controls are bound to that
    // single order, here Bianchi.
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
        // The control is identified by the field it is bound to, not by its position, so the order
        // of the editors may change freely.
        if (auto* edit = dynamic_cast<TDBEdit*>(c); edit && edit->DataField() == QStringLiteral("Name"))
            nameEdit = edit;
    }
    // The label is the split property name plus a colon: "Name" becomes " Name", then " Name:".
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
    // Starts on the last order on purpose: the selection is then far from the first node, and
    // finding it there after the post shows that the tree was rebuilt.
    explorer->SetCurrentObject(shelf->_Orders->Items(2));
    TPersaExposer* exposer = explorer->ObjectExposer();
    exposer->Edit();
    exposer->FieldByName(QStringLiteral("Name"))->SetAsString(QStringLiteral("Neri"));
    exposer->Post();
    // Read from the shelf again and not from the exposer, so this proves that the post reached the
    // object itself.
    EXPECT_EQ(static_cast<TObjdsOrder*>(shelf->_Orders->Items(2))->Name(), QStringLiteral("Neri"));
    EXPECT_EQ(explorer->TreeView()->Selected(), explorer->TreeView()->Items()->GetFirstNode());
}

TEST_F(DictDataSetExplorerTest, LayoutsShareTheControl)
{
    // No layout is chosen yet, so this checks the default: the detail panel is hidden.
    explorer->SetRootObject(shelf.get());
    EXPECT_FALSE(explorer->DetailPanel()->Visible());
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetBounds(0, 0, 400, 300);
    // Lets pending resize and layout events run before the sizes are read.
    QApplication::processEvents();
    // The tree takes half the height, in whole pixels: a client height of 300 gives 150, and 301
    // would give 150 as well.
    EXPECT_EQ(explorer->TreePanel()->Height(), explorer->ClientHeight() / 2);
    EXPECT_TRUE(explorer->Splitter()->Visible());
    explorer->SetLayout(TPersaExplorerLayout::loHorizontal);
    explorer->SetBounds(0, 0, 500, 300);
    // The same half now applies to the width, for example 250 of 500. The panels are the same ones
    // as before, only arranged differently.
    EXPECT_EQ(explorer->TreePanel()->Width(), explorer->ClientWidth() / 2);
    explorer->SetLayout(TPersaExplorerLayout::loDetailOnly);
    EXPECT_FALSE(explorer->TreePanel()->Visible());
    EXPECT_FALSE(explorer->Splitter()->Visible());
}

} // namespace

namespace {

// A board of tasks: a text, a kind, a note and a Boolean per task.
class TLoTask : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TLoTask(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    // These pointers start out null and the class never assigns them; it only publishes them by
    // name in ClassInfo. The accessors below use them unchecked, so tasks are made through
    // TPersaObject::Create once the attributes are registered.
    TPersaString* _Name = nullptr;
    TPersaString* _Kind = nullptr;
    TPersaString* _Note = nullptr;
    TPersaBoolean* _Done = nullptr;
    QString Name() const { return _Name->GetValue(); }
    void SetName(const QString& v) { _Name->SetValue(v); }
    QString Kind() const { return _Kind->GetValue(); }
    void SetKind(const QString& v) { _Kind->SetValue(v); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& v) { _Note->SetValue(v); }
    bool Done() const { return _Done->GetValue(); }
    void SetDone(bool v) { _Done->SetValue(v); }
};

class TLoBoard : public TPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TLoBoard(TPersaConnector* connector = nullptr) : TPersaObject(connector) {}
    TPersaParts* _Tasks = nullptr;
};

// The description is built on the first call and kept in a static, so later calls return the same
// object and its address can be handed out for registration. Each value appears twice: the member
// with an underscore, "_Kind", and the property without, "Kind". The attribute and the grid column
// use the plain name.
const TClassInfo& TLoTask::ClassInfo()
{
    using C = TLoTask;
    static const TClassInfo info(TClassInfoBuilder<C>("TLoTask")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Name", &C::_Name)
                                     .Field("_Kind", &C::_Kind)
                                     .Field("_Note", &C::_Note)
                                     .Field("_Done", &C::_Done)
                                     .Property("Name", &C::Name, &C::SetName)
                                     .Property("Kind", &C::Kind, &C::SetKind)
                                     .Property("Note", &C::Note, &C::SetNote)
                                     .Property("Done", &C::Done, &C::SetDone));
    return info;
}

const TClassInfo& TLoBoard::ClassInfo()
{
    using C = TLoBoard;
    static const TClassInfo info(TClassInfoBuilder<C>("TLoBoard")
                                     .Parent<TPersaObject>()
                                     .Factory<TPersaConnector*>()
                                     .Field("_Tasks", &C::_Tasks));
    return info;
}

// Adds one attribute to a class's metadata. Size matters for the string attributes and stays 0 for
// Boolean and parts; the class name is given only for parts, to say what the container holds.
void AddLoAttribute(TPersaClassMetadata* metadata, const char* name, TPersaAttributeType type, int size = 0,
                    const QString& objectClassName = QString())
{
    // An attribute that is already there is left as it is, even when its type or size differs from
    // the arguments.
    if (metadata->AttributeMetadatas()->Find(name))
        return;
    TPersaAttributeMetadata* attribute = metadata->AttributeMetadatas()->Add();
    attribute->SetName(name);
    attribute->SetAttributeType(type);
    attribute->SetSize(size);
    attribute->SetObjectClassName(objectClassName);
}

// Runs its work once per process, since the class metadata outlives a single test. Later calls
// return at once, so any test may call it first thing.
void RegisterLoClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The classes are registered before their metadata is fetched and filled in.
    PersaRegisterClasses({&TLoTask::ClassInfo(), &TLoBoard::ClassInfo()});
    TPersaClassMetadata* task = TPersaObject::Metadata(TLoTask::ClassInfo());
    task->SetPersistence(TPersaPersistence::peStored);
    task->SetStorageName(QStringLiteral("Tasks"));
    AddLoAttribute(task, "Name", TPersaAttributeType::atString, 20);
    AddLoAttribute(task, "Kind", TPersaAttributeType::atString, 20);
    AddLoAttribute(task, "Note", TPersaAttributeType::atString, 40);
    AddLoAttribute(task, "Done", TPersaAttributeType::atBoolean);
    TPersaClassMetadata* board = TPersaObject::Metadata(TLoBoard::ClassInfo());
    board->SetPersistence(TPersaPersistence::peStored);
    board->SetStorageName(QStringLiteral("Boards"));
    AddLoAttribute(board, "Tasks", TPersaAttributeType::atParts, 0, QStringLiteral("TLoTask"));
}

// Returns the first column bound to the field, or null. The comparison is exact, including case.
TColumn* ColumnOf(TDBGrid* grid, const QString& fieldName)
{
    for (int i = 0; i < grid->Columns()->Count(); ++i)
        if (grid->Columns()->Items(i)->FieldName() == fieldName)
            return grid->Columns()->Items(i);
    return nullptr;
}

} // namespace

// The content grid's columns offer their values in the cell editor's list:
// a Boolean property the two Boolean texts, another property the values the
// application allows (none: a plain edit), at most ten rows at once; a
// choice goes straight into the object.
class LeftOutPiecesExplorerPickLists : public DictDataSetExplorerTest
{
};

TEST_F(LeftOutPiecesExplorerPickLists, TheContentGridOffersBooleanTextsAndAllowedValues)
{
    RegisterLoClasses();
    // The board stays in memory and is never stored; the explorer works on the objects directly.
    TPersaObjectPtr<TLoBoard> board(TPersaObject::Create<TLoBoard>(&store->Connector()));
    board->SetId(QStringLiteral("B1"));
    for (const char* name : {"Paint", "Sweep"}) {
        auto* task = TPersaObject::Create<TLoTask>(&store->Connector());
        task->SetId(QString::fromLatin1(name));
        task->SetName(QString::fromLatin1(name));
        board->_Tasks->Add(task);
    }
    QStringList asked;
    // Kind gets three values and Name twelve, one list below and one above the limit of ten rows.
    // For other names the list stays empty, which is what makes Note a plain edit. Each question
    // is logged as name@class to be checked later.
    explorer->OnGetAllowedValues = [&](TObject*, TObject* object, const QString& name, TStrings* values) {
        asked << name + QLatin1Char('@') + (object ? object->ClassName() : QStringLiteral("nil"));
        if (name == QStringLiteral("Kind"))
            values->SetCommaText(QStringLiteral("Home,Work,Garden"));
        else if (name == QStringLiteral("Name"))
            for (int i = 1; i <= 12; ++i)
                values->Add(QStringLiteral("Job%1").arg(i));
    };
    explorer->SetLayout(TPersaExplorerLayout::loVertical);
    explorer->SetRootObject(board.get());
    explorer->SetCurrentObject(board->_Tasks);
    ASSERT_EQ(explorer->DetailView(), explorer->ContentView());
    TDBGrid* grid = explorer->ContentEditorPanel()->Grid();

    struct Expected
    {
        const char* field;
        QStringList list;
        int rows;
    };
    QStringList jobs;
    for (int i = 1; i <= 12; ++i)
        jobs << QStringLiteral("Job%1").arg(i);
    // The number of rows is the list's length capped at ten: 2 for Done, 3 for Kind, 10 for the
    // twelve jobs and 0 for Note.
    const Expected expected[] = {
        {"Done", {QStringLiteral("True"), QStringLiteral("False")}, 2},
        {"Kind", {QStringLiteral("Home"), QStringLiteral("Work"), QStringLiteral("Garden")}, 3},
        {"Name", jobs, 10},
        {"Note", {}, 0},
    };
    for (const Expected& e : expected) {
        // Adds the field's name to any failure inside the loop.
        SCOPED_TRACE(e.field);
        TColumn* column = ColumnOf(grid, QString::fromLatin1(e.field));
        ASSERT_NE(column, nullptr);
        QStringList list;
        for (int i = 0; i < column->PickList()->Count(); ++i)
            list << column->PickList()->Get(i);
        EXPECT_EQ(list, e.list);
        EXPECT_EQ(column->DropDownRows(), e.rows);
    }
    // Asked for every column but the Boolean one, with the current item.
    EXPECT_TRUE(asked.contains(QStringLiteral("Kind@TLoTask"))) << asked.join(u',').toStdString();
    EXPECT_FALSE(asked.contains(QStringLiteral("Done@TLoTask")));

    // In the grid: the Boolean cell's list gives True, Enter writes it and
    // the next row posts it into the first task.
    form->SetBounds(0, 0, 700, 500);
    explorer->SetBounds(0, 0, 650, 480);
    // The keys below go to the application's focus widget, so the window has to be active and the
    // grid focused, with the events for both processed in between.
    QApplication::setActiveWindow(form->Widget());
    QCoreApplication::processEvents();
    grid->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(grid->Focused());
    // The column was found in the loop above, so the result is used without a null check. Its
    // index is what selects the cell.
    grid->SetSelectedIndex(ColumnOf(grid, QStringLiteral("Done"))->Index());
    // Return opens the cell's editor, which is a combo box because the column has a pick list.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* combo = qobject_cast<QComboBox*>(grid->InplaceEditor());
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("False"));
    // With the old text selected, the first key replaces "False" and the rest follow, leaving
    // "True".
    combo->lineEdit()->selectAll();
    for (const char c : {'T', 'r', 'u', 'e'})
        QTest::keyClick(QApplication::focusWidget(), c);
    // The focus widget is asked for anew on each key, because closing the editor moves the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    auto* first = static_cast<TLoTask*>(board->_Tasks->Items(0));
    EXPECT_TRUE(first->Done());
    // The second task must stay false: moving down posts the first row and writes nothing into the
    // row it reaches.
    EXPECT_FALSE(static_cast<TLoTask*>(board->_Tasks->Items(1))->Done());
}
