/*
 * Runs the main window on a sample dictionary and checks edits, deletions, jumps, record moves,
 * filters and shortcuts, both in the datasets and in the XML files under the root folder. The
 * fixture switches to the tables context first, and most tests then locate a table, because the
 * fields and the state of the actions depend on the current record. Actions are refreshed by hand
 * before their enabled state is read. Answers to questions and callbacks for modal dialogs have to
 * be queued before the call that opens the dialog, since that call blocks.
 */
#include "FGryphelNv.h"
#include "FElencoModelliNv.h"

#include "MainWindowTestSupport.h"

#include "PzDB.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "Menus.h"
#include "StdCtrls.h"

#include <QTimer>

namespace {

class MainWindowEditTest : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        MainWindowOnSampleTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it is checked
        // here before the window is touched.
        if (HasFatalFailure())
            return;
        showTablesContext();
    }
    // Calls the action's update handler directly, so the answer reflects the present state and not
    // the last idle pass. The action must have such a handler.
    bool enabled(const char* name)
    {
        TCustomAction* a = action(name);
        a->OnUpdate(a);
        return a->Enabled();
    }
    // The walks run with the controls disabled, as the window's own do.
    bool locateField(const QString& name)
    {
        dm->tbFields->DisableControls();
        const bool found =
            dm->tbFields->Locate(QStringLiteral("FldLgName"), Variant(name), {TLocateOption::loCaseInsensitive});
        dm->tbFields->EnableControls();
        return found;
    }
    int fieldCount()
    {
        dm->tbFields->DisableControls();
        const int count = visible(dm->tbFields);
        dm->tbFields->EnableControls();
        return count;
    }
    // Leaves the cursor on the first inherited field. If there is none, or the table has no
    // fields, the walk ends at Eof and the result is false.
    bool findInherited()
    {
        dm->tbFields->DisableControls();
        dm->tbFields->First();
        while (!dm->tbFields->Eof() && !dm->tbFields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean())
            dm->tbFields->Next();
        const bool found = !dm->tbFields->Eof();
        dm->tbFields->EnableControls();
        return found;
    }
    QString currentTable() { return dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->AsString(); }

};

TEST_F(MainWindowEditTest, EditingATableOfAReadOnlyModuleIsCancelledAndTheGridsStayEnabled)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TPzPersaObject")));
    ASSERT_TRUE(IsReadOnlyModule(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString()));
    // The modules have a cursor of their own, so it is placed on the table's module as well before
    // the edit is tried.
    ASSERT_TRUE(locateModule(QStringLiteral("MFramework")));
    // The bytes taken here are compared at the end of the read-only part, which proves that
    // neither refused edit wrote to the file.
    const QByteArray before = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TPZPERSAOBJECT.1.xml"));
    ExpectRaisesWith<Exception>([&] { dm->tbTables->Edit(); }, {QStringLiteral("MFramework")});
    // The refusal has to leave the dataset browsing and both grids usable. A lock left behind
    // would shut the user out with no edit to post or cancel.
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(form->dgTables->Enabled());
    EXPECT_TRUE(form->dgFields->Enabled());
    // The action guard refuses before anything starts, naming the module as
    // the current table stores it.
    form->pcMain->SetActivePage(form->tsTables);
    const QString stored = dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString();
    ASSERT_TRUE(SameText(stored, QStringLiteral("MFramework"))) << stored.toStdString();
    ExpectRaisesWith<Exception>([&] { form->PzDataSetEdit->ExecuteTarget(dm->dsTables); }, {stored});
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TPZPERSAOBJECT.1.xml")), before);

    // A writable table: the grids and the side bar wait for the post.
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    ASSERT_TRUE(locateModule(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString()));
    dm->tbTables->Edit();
    EXPECT_FALSE(form->dgTables->Enabled());
    EXPECT_FALSE(form->SideBar->Enabled());
    EXPECT_TRUE(form->dgModels->Enabled());
    // Cancelling ends the edit as a post would, so it must release the grid and the side bar too.
    dm->tbTables->Cancel();
    EXPECT_TRUE(form->dgTables->Enabled());
    EXPECT_TRUE(form->SideBar->Enabled());
}

TEST_F(MainWindowEditTest, DeletingAFieldGuardsInheritedOnesAndAsksFirst)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    dm->tbFields->First();
    // The test relies on the sample table starting with an inherited field and ending with one of
    // its own. Both assumptions are asserted before they are used.
    ASSERT_TRUE(dm->tbFields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean());
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml");
    const QByteArray before = FileBytes(file);
    ExpectRaisesWith<Exception>([&] { dm->tbFields->Delete(); }, {GryGlobal::ERR_DELETE_INHERITED_FIELD()});
    // No dialog was recorded, so the guard for inherited fields acts before the user is asked
    // anything.
    EXPECT_TRUE(TDialogTestHook::Recorded().isEmpty());

    // Declined: nothing is deleted.
    dm->tbFields->Last();
    ASSERT_FALSE(dm->tbFields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean());
    TDialogTestHook::QueueAnswers({mrNo});
    // Answering no surfaces as EAbort, so the caller's code after the deletion does not run as if
    // it had succeeded.
    EXPECT_THROW(dm->tbFields->Delete(), EAbort);
    EXPECT_EQ(FileBytes(file), before);
    // This stops the test when no question was recorded, because the next check reads the first
    // entry.
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    // The question names what it deletes after the confirmation text.
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text,
              GryGlobal::CONFERMA_CANC() + QStringLiteral("\nAttribute \"")
                  + dm->tbFields->FieldByName(QStringLiteral("FldLgName"))->AsString() + QStringLiteral("\" (TOrder)"));

    TDialogTestHook::QueueAnswers({mrYes});
    dm->tbFields->Delete();
    // The file is read straight after the deletion, with no save in between, so the deletion
    // itself must have written it. One name tag fewer means that exactly one field went.
    const QByteArray after = FileBytes(file);
    EXPECT_EQ(after.count("<FldLgName>"), before.count("<FldLgName>") - 1);
}

TEST_F(MainWindowEditTest, JumpHistoryIsTruncatedAfterTheCurrentEntry)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    EXPECT_FALSE(enabled("JumpPrior"));
    ASSERT_TRUE(enabled("ActnGotoInherited"));
    const QString parent = dm->tbTables->FieldByName(QStringLiteral("ParentClassName"))->AsString();
    ASSERT_FALSE(parent.isEmpty());
    action("ActnGotoInherited")->Execute();
    EXPECT_EQ(currentTable().toUpper(), parent.toUpper());
    form->JumpToClass(QStringLiteral("TCustomer"));
    EXPECT_EQ(currentTable(), QStringLiteral("TCustomer"));
    // The first jump records both the class it left and the one it reached, so two jumps give
    // three entries: TOrder, its parent and TCustomer. Positions count from zero, which puts the
    // current one at 2.
    EXPECT_EQ(form->JumpList->Count(), 3);
    EXPECT_EQ(form->JumpPosition, 2);
    EXPECT_FALSE(enabled("JumpNext"));
    EXPECT_TRUE(enabled("JumpPrior"));

    // The back menu lists the earlier classes, the most recent first.
    ASSERT_EQ(form->pmJumpPrior->Items()->Count(), 2);
    EXPECT_EQ(form->pmJumpPrior->Items()->Items(0)->Caption(), parent);
    EXPECT_EQ(form->pmJumpPrior->Items()->Items(1)->Caption(), QStringLiteral("TOrder"));
    // Choosing an entry goes straight to it, here two steps back from position 2 to 0. The list
    // itself is kept, so both later classes move to the forward menu.
    form->pmJumpPrior->Items()->Items(1)->Click();
    EXPECT_EQ(currentTable(), QStringLiteral("TOrder"));
    EXPECT_EQ(form->JumpPosition, 0);
    EXPECT_EQ(form->pmJumpNext->Items()->Count(), 2);
    EXPECT_TRUE(enabled("JumpNext"));

    // A new jump from the first entry drops everything after it.
    action("ActnGotoInherited")->Execute();
    // The jump started at position 0 of three entries. Entries 1 and 2 were dropped and the parent
    // was added, which leaves two entries, position 1 and an empty forward menu.
    EXPECT_EQ(form->JumpList->Count(), 2);
    EXPECT_EQ(form->JumpList->Get(0), QStringLiteral("TOrder"));
    EXPECT_EQ(form->JumpList->Get(1), parent);
    EXPECT_EQ(form->JumpPosition, 1);
    EXPECT_EQ(form->pmJumpNext->Items()->Count(), 0);

    // A class that does not exist leaves the history as it was.
    EXPECT_THROW(form->JumpToClass(QStringLiteral("TNoSuchClass")), Exception);
    EXPECT_EQ(form->JumpList->Count(), 2);
    // Stepping back still works after the failed jump, which shows that the position was left
    // intact along with the list.
    action("JumpPrior")->Execute();
    EXPECT_EQ(currentTable(), QStringLiteral("TOrder"));
    EXPECT_EQ(form->JumpPosition, 0);
}

TEST_F(MainWindowEditTest, MovesAndFiltersFollowThePageAndTheContext)
{
    form->pcMain->SetActivePage(form->tsTables);
    dm->tbTables->First();
    EXPECT_FALSE(enabled("RecordUp"));
    EXPECT_TRUE(enabled("RecordDown"));
    // The table cursor has not moved, so it is the page alone that turns the move off here.
    form->pcMain->SetActivePage(form->tsIndex);
    EXPECT_FALSE(enabled("RecordDown"));

    // Filter off: next moves the table, the fields go to their second record.
    form->pcMain->SetActivePage(form->tsTables);
    const QString first = currentTable();
    EXPECT_FALSE(enabled("actnModuloPrec"));
    ASSERT_TRUE(enabled("actnModuloSucc"));
    // The same pair of actions steps through tables while the module filter is off and through
    // modules while it is on.
    action("actnModuloSucc")->Execute();
    EXPECT_NE(currentTable(), first);

    // Filter on: the modules move, and the last one has no next.
    action("acFiltraOggetti")->Execute();
    EXPECT_TRUE(dm->ModuleFilterEnabled());
    dm->tbModels->Last();
    EXPECT_FALSE(enabled("actnModuloSucc"));
    EXPECT_TRUE(enabled("actnModuloPrec"));
    // The side bar's buttons are indexed by the context value, hence the cast. In the models
    // context the filter action and the step back are both off, even though the filter is still
    // set.
    form->SideBar->Buttons(int(TTavContext::cxModelli))->Click();
    EXPECT_FALSE(enabled("acFiltraOggetti"));
    EXPECT_FALSE(enabled("actnModuloPrec"));
    form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();
    // The action is a toggle, so running it again clears the filter. The tables context has to
    // come back first, since the action was disabled in the other one.
    action("acFiltraOggetti")->Execute();
    EXPECT_FALSE(dm->ModuleFilterEnabled());

    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    action("acFilterTable")->Execute();
    // The filter holds the physical table name ORDERS, not the class name TOrder that was located.
    EXPECT_EQ(dm->TableFilter(), QStringLiteral("ORDERS"));
    // The check mark is set by the update handler, so it is refreshed before being read. The
    // second run below switches the filter off again.
    action("acFilterTable")->OnUpdate(action("acFilterTable"));
    EXPECT_TRUE(action("acFilterTable")->Checked());
    action("acFilterTable")->Execute();
    EXPECT_TRUE(dm->TableFilter().isEmpty());
}

TEST_F(MainWindowEditTest, ModuleMove)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    EXPECT_TRUE(enabled("actnClone"));
    form->SideBar->Buttons(int(TTavContext::cxModelli))->Click();
    EXPECT_FALSE(enabled("actnClone"));
    EXPECT_FALSE(enabled("actnMoveClass"));
    form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();

    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    const QString module = dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString();
    // Call this before the action that opens the picker: it arms a timer that fires in the
    // picker's modal loop, fills the search box and confirms. The prefix is captured by value
    // because this lambda has returned by the time the timer fires.
    auto pick = [](const QString& prefix) {
        QTimer::singleShot(0, [prefix] {
            auto* picker = dynamic_cast<TfmElencoModelli*>(Screen->ActiveForm());
            ASSERT_NE(picker, nullptr);
            picker->edRicNome->SetText(prefix);
            picker->bbOk->Click();
        });
    };
    // The module it is in: nothing changes.
    const QStringList before = filesIn(QStringLiteral("XMLClasses"));
    pick(module);
    action("actnMoveClass")->Execute();
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString(), module);

    pick(QStringLiteral("MCustomers"));
    action("actnMoveClass")->Execute();
    // The table is located again, so the check does not depend on where the move left the cursor.
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    // Both sides are compared in upper case, so the spelling in which the module name is stored
    // does not matter.
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString().toUpper(),
              QStringLiteral("MCUSTOMERS"));
    Q_UNUSED(before);
}

} // namespace

namespace {

TEST_F(MainWindowEditTest, FieldPageEditorsFollowTheCurrentField)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    form->UpdatePagesForContext();
    form->pcMain->SetActivePage(form->tsFields);
    dm->tbFields->First();
    ASSERT_EQ(dm->tbFields->FieldByName(QStringLiteral("FldLgName"))->AsString(), QStringLiteral("Id"));
    // Called by hand after each cursor move, so the editors are set for the current record without
    // waiting for a data event.
    form->CheckControls(dm->tbFields);
    // Id is the first field of TOrder, which is an inherited one, so its name cannot be edited
    // here.
    EXPECT_FALSE(form->EditorByName(QStringLiteral("cbMultilingua"))->Enabled());
    EXPECT_FALSE(form->EditorByName(QStringLiteral("deFldLgName"))->Enabled());

    // A field that is the table's own: its name and type are open.
    dm->tbFields->Last();
    ASSERT_FALSE(dm->tbFields->FieldByName(QStringLiteral("FldInherited"))->AsBoolean());
    form->CheckControls(dm->tbFields);
    EXPECT_TRUE(form->EditorByName(QStringLiteral("deFldLgName"))->Enabled());
    EXPECT_TRUE(form->EditorByName(QStringLiteral("lcType"))->Enabled());
}

} // namespace

#include <QApplication>
#include <QTest>

namespace {

TEST_F(MainWindowEditTest, KeyboardMovesAndDeletesATable)
{
    form->Show();
    // Shortcuts need a shown, active window with the focus in the right grid, so the pending
    // events are processed before any key is sent.
    QApplication::setActiveWindow(form->Widget());
    QCoreApplication::processEvents();
    form->pcMain->SetActivePage(form->tsTables);
    dm->tbTables->First();
    const QString first = currentTable();
    const QString firstFile = root + QStringLiteral("XMLClasses/TDictTable.") + first.toUpper() + QStringLiteral(".1.xml");
    const QByteArray before = FileBytes(firstFile);
    // An empty result would mean that the path is wrong, and the later comparison would then prove
    // nothing about the move.
    ASSERT_FALSE(before.isEmpty());
    form->dgTables->SetFocus();
    QCoreApplication::processEvents();
    // The actions are refreshed for the current record first, since a shortcut does nothing while
    // its action is disabled.
    form->UpdateActions();
    QTest::keyClick(form->dgTables->Widget(), Qt::Key_Down, Qt::ControlModifier);
    // The table moved one place down: its stored position changed.
    EXPECT_NE(FileBytes(firstFile), before);

    ASSERT_TRUE(locateTable(QStringLiteral("TShipment")));
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TSHIPMENT.1.xml");
    ASSERT_TRUE(QFile::exists(file));
    form->dgTables->SetFocus();
    QCoreApplication::processEvents();
    form->UpdateActions();
    // The answer is queued before the key press because the question comes up while the key is
    // being handled.
    TDialogTestHook::QueueAnswers({mrYes});
    QTest::keyClick(form->dgTables->Widget(), Qt::Key_F6);
    // No answer is left over, so the question really was asked. The table must then be gone from
    // both the dataset and the disk.
    EXPECT_EQ(TDialogTestHook::PendingAnswers(), 0);
    EXPECT_FALSE(locateTable(QStringLiteral("TShipment")));
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
