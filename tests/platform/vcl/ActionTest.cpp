/*
 * Exercises actions from both ends: a change to an action must show in its linked button and menu
 * item, and a click on either must run the action's handler. The tests change the action, menu or
 * data set and then read or click the Qt objects beneath. A form or plain component owns what the
 * tests create, so its unique_ptr frees whatever a test has not already deleted. The update pass
 * is started by hand with Application->UpdateActions(), or by a running event loop in the idle
 * test. The form is shown before such a pass because a hidden form's actions are skipped.
 */
#include "VclTestSupport.h"
#include <QMenuBar>

#include "ActnList.h"
#include "DBActns.h"
#include "Menus.h"
#include "StdCtrls.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "FieldDefs.h"

#include <QAction>
#include <QMenu>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(ActionTest, LinkedControlsAndMenuItemsFollowTheAction)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* action = new TAction(form.get());
    action->SetCaption(QStringLiteral("&Salva"));
    action->SetHint(QStringLiteral("Salva il file"));
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetAction(action);
    auto* menu = new TPopupMenu(form.get());
    auto* item = new TMenuItem(form.get());
    menu->Items()->Add(item);
    item->SetAction(action);

    EXPECT_EQ(button->Caption(), QStringLiteral("&Salva"));
    EXPECT_EQ(item->Caption(), QStringLiteral("&Salva"));
    // Disabling the action has to reach the button and the QAction, so neither the click nor the
    // trigger below gets to the handler and runs stays at 0.
    action->SetEnabled(false);
    EXPECT_FALSE(button->Enabled());
    EXPECT_FALSE(item->QtAction()->isEnabled());
    button->ButtonWidget()->click();
    item->QtAction()->trigger();
    EXPECT_EQ(runs, 0);
    action->SetEnabled(true);
    action->SetCaption(QStringLiteral("Salva &tutto"));
    EXPECT_EQ(item->QtAction()->text(), QStringLiteral("Salva &tutto"));
    button->ButtonWidget()->click();
    item->QtAction()->trigger();
    // One run came from the button and one from the menu item, both after the action was enabled
    // again.
    EXPECT_EQ(runs, 2);

    // The button and the item outlive the action here, so both must drop their pointer to it
    // rather than keep a dangling one.
    delete action;
    EXPECT_EQ(button->Action(), nullptr);
    EXPECT_EQ(item->Action(), nullptr);
}

// The three actions differ only in their handlers: none, OnExecute alone, OnUpdate alone. The pass
// disables the first, leaves the second enabled and calls the third's handler, which the checked
// mark proves.
TEST(ActionTest, AnActionWithoutAnyHandlerIsDisabledByTheUpdatePass)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* list = new TActionList(form.get());
    auto* idle = new TAction(form.get());
    idle->SetActionList(list);
    auto* working = new TAction(form.get());
    working->SetActionList(list);
    working->OnExecute = [](TObject*) {};
    auto* checked = new TAction(form.get());
    checked->SetActionList(list);
    checked->OnUpdate = [](TObject* sender) { static_cast<TAction*>(sender)->SetChecked(true); };
    form->Show();
    Application->UpdateActions();
    EXPECT_FALSE(idle->Enabled());
    EXPECT_TRUE(working->Enabled());
    EXPECT_TRUE(checked->Checked());
}

TEST(ActionTest, GroupedCheckedActionsExcludeEachOther)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* list = new TActionList(owner.get());
    QList<TAction*> group;
    for (int i = 0; i < 3; ++i) {
        auto* a = new TAction(owner.get());
        a->SetActionList(list);
        // All three share group index 1, which makes them exclusive; auto-check is what lets
        // Execute() set the mark without help from the handler.
        a->SetGroupIndex(1);
        a->SetAutoCheck(true);
        a->OnExecute = [](TObject*) {};
        group << a;
    }
    // Executing the first action checks it; executing the third checks that one and must clear the
    // first.
    group[0]->Execute();
    group[2]->Execute();
    EXPECT_FALSE(group[0]->Checked());
    EXPECT_TRUE(group[2]->Checked());
}

// The idle pass follows a real client data set through its states.
TEST(DataSetActionTest, TheIdlePassFollowsTheDataSetState)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* cds = new TClientDataSet(form.get());
    cds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    auto* source = new TDataSource(form.get());
    source->SetDataSet(cds);
    auto* list = new TActionList(form.get());
    // Takes each action by its base class, so every kind gets the same list and data source. The
    // form owns the actions, so the returned pointers stay valid throughout the test.
    auto make = [&](TDataSetAction* a) {
        a->SetActionList(list);
        a->SetDataSource(source);
        return a;
    };
    auto* first = make(new TDataSetFirst(form.get()));
    auto* next = make(new TDataSetNext(form.get()));
    auto* last = make(new TDataSetLast(form.get()));
    auto* insert = make(new TDataSetInsert(form.get()));
    auto* post = make(new TDataSetPost(form.get()));
    auto* del = make(new TDataSetDelete(form.get()));
    auto* refresh = make(new TDataSetRefresh(form.get()));
    form->Show();

    // One step of the walk: what to do, then the Enabled value expected of six actions after the
    // next pass. The last action is executed by a step, but its own state has no column here.
    struct TState
    {
        const char* Step;
        std::function<void()> Do;
        bool First, Next, Insert, Post, Delete, Refresh;
    };
    // The order of the rows matters, as each step starts from the state the one before left.
    // Reaching the second of two records does not yet disable Next; that happens only once Last
    // has run. First is likewise off after First has run and on again after one Next.
    const TState steps[] = {
        {"closed", [] {}, false, false, false, false, false, false},
        {"opened empty", [&] { cds->CreateDataSet(); }, false, false, true, false, false, true},
        // Deleting the record being inserted cancels it.
        {"inserting", [&] { insert->Execute(); }, false, false, false, true, true, true},
        {"posted", [&] {
             // Fills and posts the record the previous step began, appends a second one, then
             // returns to the top. With two records and the cursor on the first, Next is enabled
             // and First is not.
             cds->FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("uno"));
             post->Execute();
             cds->AppendRecord({Variant(QStringLiteral("due"))});
             first->Execute();
         },
         false, true, true, false, true, true},
        {"on the second", [&] { next->Execute(); }, true, true, true, false, true, true},
        {"at the end", [&] { last->Execute(); }, true, false, true, false, true, true},
        {"closed again", [&] { cds->Close(); }, false, false, false, false, false, false},
    };
    for (const TState& s : steps) {
        // The pass has to follow the step, so that the flags read below belong to the new state.
        // The step's name goes into the failure message to tell which row broke.
        s.Do();
        Application->UpdateActions();
        EXPECT_EQ(first->Enabled(), s.First) << s.Step;
        EXPECT_EQ(next->Enabled(), s.Next) << s.Step;
        EXPECT_EQ(insert->Enabled(), s.Insert) << s.Step;
        EXPECT_EQ(post->Enabled(), s.Post) << s.Step;
        EXPECT_EQ(del->Enabled(), s.Delete) << s.Step;
        EXPECT_EQ(refresh->Enabled(), s.Refresh) << s.Step;
    }
}

TEST(MenuTest, ItemsNestRadioItemsExcludeEachOtherAndParentsFreeChildren)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* menu = new TMainMenu(form.get());
    form->SetMenu(menu);
    auto* file = new TMenuItem(form.get());
    file->SetCaption(QStringLiteral("&File"));
    menu->Items()->Add(file);
    QList<TMenuItem*> radios;
    for (int i = 0; i < 3; ++i) {
        auto* item = new TMenuItem(form.get());
        item->SetCaption(QStringLiteral("Option &%1").arg(i));
        item->SetRadioItem(true);
        item->SetAutoCheck(true);
        file->Add(item);
        radios << item;
    }
    auto* line = new TMenuItem(form.get());
    line->SetCaption(QStringLiteral("-"));
    file->Add(line);
    // Adding children is what gives the item a submenu. This is an ASSERT because the next line
    // dereferences the pointer.
    ASSERT_NE(file->SubMenu(), nullptr);
    // Three radio items plus the line make 4; a caption of "-" turns an item into a separator,
    // which still counts as an entry.
    EXPECT_EQ(file->SubMenu()->actions().size(), 4);
    EXPECT_TRUE(line->QtAction()->isSeparator());
    EXPECT_EQ(menu->MenuBar()->actions().size(), 1);
    // The search ignores both case and the hotkey mark: "option 1" finds "Option &1", the item at
    // index 1.
    EXPECT_EQ(file->Find(QStringLiteral("option 1")), radios[1]);

    radios[0]->QtAction()->trigger();
    radios[2]->QtAction()->trigger();
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_TRUE(radios[2]->Checked());

    const int before = form->ComponentCount();
    delete file;
    // The five are the File item, its three radio items and the line. The form owns them all, yet
    // deleting the parent item frees its children too, and each must leave the form's component
    // list so that it is not freed twice.
    EXPECT_EQ(form->ComponentCount(), before - 5);
    EXPECT_EQ(menu->Items()->Count(), 0);
    EXPECT_TRUE(menu->MenuBar()->actions().isEmpty());
}

TEST(MenuTest, StripHotkeyKeepsADoubledAmpersand)
{
    EXPECT_EQ(StripHotkey(QStringLiteral("&File")), QStringLiteral("File"));
    // A single ampersand marks a hotkey and is dropped, while a doubled one stands for a literal
    // ampersand and shrinks to one.
    EXPECT_EQ(StripHotkey(QStringLiteral("Save && &Exit")), QStringLiteral("Save & Exit"));
}

} // namespace

#include <QEventLoop>

namespace {

TEST(IdleUpdateTest, TheEventLoopUpdatesActionsWhenItIdles)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* list = new TActionList(form.get());
    auto* action = new TAction(form.get());
    action->SetActionList(list);
    int updates = 0;
    action->OnUpdate = [&](TObject*) { ++updates; };
    form->Show();
    // The delay belongs to the global Application, so it is put back after the loop; otherwise
    // later tests would run with a delay of 0.
    const int savedDelay = Application->ActionUpdateDelay();
    Application->SetActionUpdateDelay(0);
    QEventLoop loop;
    // Ends the loop after 20 ms. The number of idle passes in that time is not fixed, so the test
    // only asks for more than zero.
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    Application->SetActionUpdateDelay(savedDelay);
    EXPECT_GT(updates, 0);
    // A hidden form's actions are left alone.
    form->Hide();
    // Clears the count from the loop, so any update seen below could only come from the pass on
    // the hidden form.
    updates = 0;
    Application->UpdateActions();
    EXPECT_EQ(updates, 0);
}

} // namespace

namespace {

// A control that offers its data source to actions, as data-aware controls do.
class TSourceEdit : public TEdit
{
public:
    TSourceEdit(TComponent* owner, TDataSource* source) : TEdit(owner), FSource(source) {}
    // FindTarget() is expected to return this same object, which is why the test can compare its
    // result with the data source pointers.
    TObject* ActionTarget() override { return FSource; }

private:
    TDataSource* FSource;
};

TEST(DataSetActionTest, WithoutADataSourceTheActionTakesTheFocusedControlsFirst)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    // Builds an open data set with one record and returns its source. The form owns both, so the
    // pointer remains good after the lambda ends.
    auto makeData = [&](const char* name) {
        auto* cds = new TClientDataSet(form.get());
        cds->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        cds->CreateDataSet();
        cds->AppendRecord({Variant(QString::fromLatin1(name))});
        auto* source = new TDataSource(form.get());
        source->SetDataSet(cds);
        return source;
    };
    TDataSource* first = makeData("primo");
    TDataSource* second = makeData("secondo");
    auto* firstEdit = new TSourceEdit(form.get(), first);
    firstEdit->SetParent(form.get());
    auto* secondEdit = new TSourceEdit(form.get(), second);
    secondEdit->SetParent(form.get());
    // The action is given no data source, so it has to look for one among the form's controls.
    auto* edit = new TDataSetEdit(form.get());
    ActivateForm(form.get());

    EXPECT_EQ(edit->FindTarget(), first); // no focus: the first control that offers one
    secondEdit->SetFocus();
    // Lets Qt deliver pending focus events before the target is looked up again.
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->FindTarget(), second);
    edit->Execute();
    // Only the focused control's data set may enter edit mode; the other one stays in browse,
    // which shows that Execute() used the same target as FindTarget().
    EXPECT_EQ(second->DataSet()->State(), TDataSetState::dsEdit);
    EXPECT_EQ(first->DataSet()->State(), TDataSetState::dsBrowse);
    second->DataSet()->Cancel();
}

} // namespace
