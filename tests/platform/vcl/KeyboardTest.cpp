/*
 * Drives VCL-style controls with synthetic key, click and tooltip events sent to their Qt widgets,
 * then checks focus, modal results, text, hints, help contexts and how handler exceptions are
 * reported. Events go in through the widget, and results come back from the control or from lists
 * and counters that lambdas fill. Application is shared by the whole process, so the tests that
 * assign its handlers directly reset them before they finish. Key tests activate or show the form
 * first, since key handling depends on which form and control are current.
 */
#include "VclTestSupport.h"

#include "ActnList.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

class KeyboardFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(10, 10, 300, 200);
        // The edits sit at tops 10, 40 and 70, above the buttons at 110. They are created before
        // the buttons, so they come first in the tab order.
        for (int i = 0; i < 3; ++i) {
            auto* edit = new TEdit(Form.get());
            edit->SetName(QStringLiteral("Edit%1").arg(i));
            edit->SetParent(Form.get());
            edit->SetBounds(10, 10 + 30 * i, 100, 23);
            Edits.append(edit);
        }
        Ok = new TButton(Form.get());
        Ok->SetParent(Form.get());
        Ok->SetDefault(true);
        Ok->SetModalResult(mrOk);
        Ok->SetBounds(10, 110, 75, 25);
        Cancel = new TButton(Form.get());
        Cancel->SetParent(Form.get());
        Cancel->SetCancel(true);
        Cancel->SetModalResult(mrCancel);
        Cancel->SetBounds(100, 110, 75, 25);
    }
    // Owner of the edits and buttons, which are held below as plain pointers and must not be used
    // once the form is destroyed.
    std::unique_ptr<TForm> Form;
    QList<TEdit*> Edits;
    TButton* Ok = nullptr;
    TButton* Cancel = nullptr;
};

TEST_F(KeyboardFixture, TabFollowsTheTabOrderNotTheCreationOrder)
{
    // Moving the last edit to position 0 pushes the other two back, giving the order Edit2, Edit0,
    // Edit1. Tab from Edit2 must therefore reach Edit0 and then Edit1.
    Edits[2]->SetTabOrder(0);
    ActivateForm(Form.get());
    Edits[2]->SetFocus();
    // Lets pending activation and focus events arrive first. The assertion after it ends the test
    // if the starting focus is wrong, as the Tab checks would mean nothing.
    QCoreApplication::processEvents();
    ASSERT_TRUE(Edits[2]->Focused());
    QTest::keyClick(Edits[2]->Widget(), Qt::Key_Tab);
    EXPECT_TRUE(Edits[0]->Focused());
    QTest::keyClick(Edits[0]->Widget(), Qt::Key_Tab);
    EXPECT_TRUE(Edits[1]->Focused());
    EXPECT_EQ(Form->ActiveControl(), Edits[1]);
}

TEST_F(KeyboardFixture, EnterAndEscapeReachTheDefaultAndCancelButtonsOfAModalForm)
{
    struct TCase
    {
        Qt::Key Key;
        TModalResult Expected;
    };
    for (const TCase& c : {TCase{Qt::Key_Return, mrOk}, TCase{Qt::Key_Escape, mrCancel}}) {
        // ShowModal does not return until the form closes, so the key press has to be arranged
        // beforehand. Capturing c by reference is sound because the callback runs before this
        // round of the loop ends.
        WhenModal([&](QWidget*) {
            // Focus stays on an edit so that the key has to travel from there to the default or
            // cancel button.
            Edits[0]->SetFocus();
            QTest::keyClick(Edits[0]->Widget(), c.Key);
        });
        EXPECT_EQ(Form->ShowModal(), c.Expected) << int(c.Key);
    }
}

TEST_F(KeyboardFixture, AFocusedButtonTakesEnterItself)
{
    // Ok is still the default button, so a result of mrOk would mean that Enter had gone past the
    // focused button.
    WhenModal([&](QWidget*) { QTest::keyClick(Cancel->Widget(), Qt::Key_Return); });
    EXPECT_EQ(Form->ShowModal(), mrCancel);
}

TEST_F(KeyboardFixture, KeyPreviewSeesKeysFirstAndAZeroKeyIsConsumed)
{
    QStringList seen;
    Form->SetKeyPreview(true);
    // The key is passed by reference, and what the form leaves in it is what the edit receives. An
    // 'a' becomes 'A' for the edit's handler and its text, while 'x' becomes a null character and
    // stops there, so no "edit" entry follows it.
    Form->OnKeyPress = [&](TObject*, QChar& key) {
        seen << QStringLiteral("form ") + key;
        if (key == QLatin1Char('x'))
            key = QChar();
        else
            key = key.toUpper();
    };
    Edits[0]->OnKeyPress = [&](TObject*, QChar& key) { seen << QStringLiteral("edit ") + key; };
    Edits[0]->OnKeyDown = [&](TObject*, TWord& key, TShiftState) {
        if (key == VK_DELETE)
            key = 0;
    };
    ActivateForm(Form.get());
    QTest::keyClicks(Edits[0]->Widget(), QStringLiteral("axb"));
    EXPECT_EQ(seen, (QStringList{QStringLiteral("form a"), QStringLiteral("edit A"), QStringLiteral("form x"),
                                 QStringLiteral("form b"), QStringLiteral("edit B")}));
    EXPECT_EQ(Edits[0]->Text(), QStringLiteral("AB"));
    // With the cursor at the start, Delete would remove the 'A' if OnKeyDown had not zeroed the
    // key. At the end of the text it would change nothing, and the check would prove nothing.
    Edits[0]->EditWidget()->setCursorPosition(0);
    QTest::keyClick(Edits[0]->Widget(), Qt::Key_Delete);
    EXPECT_EQ(Edits[0]->Text(), QStringLiteral("AB"));
}

TEST_F(KeyboardFixture, AShortcutFiresOnlyInItsOwnForm)
{
    auto* list = new TActionList(Form.get());
    auto* action = new TAction(Form.get());
    action->SetActionList(list);
    action->SetShortCut(ShortCut('K', TShiftState{TShiftStateFlag::ssCtrl}));
    int runs = 0;
    action->OnExecute = [&](TObject*) { ++runs; };

    auto other = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* otherEdit = new TEdit(other.get());
    otherEdit->SetParent(other.get());

    // The same key goes first to a form without the action and then to the one that owns it, so
    // the count moves from 0 to 1 only on the second press.
    ActivateForm(other.get());
    QTest::keyClick(otherEdit->Widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 0);

    ActivateForm(Form.get());
    QTest::keyClick(Edits[0]->Widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);

    // A disabled action does not run from its shortcut.
    action->OnUpdate = [](TObject* sender) { static_cast<TAction*>(sender)->SetEnabled(false); };
    // The action is still enabled when the key arrives, so the count stays at 1 only if OnUpdate
    // runs before the action is executed.
    QTest::keyClick(Edits[0]->Widget(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(runs, 1);
}

TEST(ApplicationGuardTest, NoExceptionLeavesAQtFrame)
{
    TCapturedErrors errors;
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    QStringList cleanup;
    struct TCase
    {
        std::function<void()> Throw;
    };
    const std::function<void()> throwers[] = {
        [] { Abort(); },
        [] { throw EDatabaseError(QStringLiteral("no table")); },
        [] { throw std::runtime_error("plain failure"); },
    };
    for (const auto& thrower : throwers) {
        button->OnClick = [&](TObject*) {
            // A local destructor stands in for a finally block. It logs during stack unwinding, so
            // three entries show that all three exceptions left the handler with its locals
            // destroyed.
            struct TFinally
            {
                QStringList& Log;
                ~TFinally() { Log << QStringLiteral("cleanup"); }
            } finally{cleanup};
            thrower();
        };
        // The click runs OnClick synchronously, so the exception has to be caught before it
        // reaches Qt's own code. Getting to the next round is part of the test.
        button->ButtonWidget()->click();
    }
    EXPECT_EQ(cleanup.size(), 3);
    // Three throws give two messages because Abort is silent. The standard exception is reported
    // under the class name Exception.
    EXPECT_EQ(errors.Messages, (QStringList{QStringLiteral("EDatabaseError: no table"),
                                            QStringLiteral("Exception: plain failure")}));
}

TEST(ApplicationGuardTest, WithoutAHandlerTheErrorIsShownInADialog)
{
    TDialogTestHook::Reset();
    // The answer is queued before the error is raised, so the dialog has a reply ready instead of
    // waiting for a user.
    TDialogTestHook::QueueAnswers({mrOk});
    const TExceptionEvent saved = Application->OnException;
    Application->OnException = nullptr;
    GuardedCall([] { throw Exception(QStringLiteral("Disk full"), 42); });
    // Restored ahead of the ASSERT below, which leaves the function on failure and would otherwise
    // keep the handler cleared for later tests.
    Application->OnException = saved;
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    const TMessageDialogRequest& shown = TDialogTestHook::Recorded().first();
    // The dialog text gains a closing full stop, and the exception's second argument, 42, arrives
    // as the help context.
    EXPECT_EQ(shown.Text, QStringLiteral("Disk full."));
    EXPECT_EQ(shown.DlgType, TMsgDlgType::mtError);
    EXPECT_EQ(shown.HelpContext, 42);
    TDialogTestHook::Reset();
}

} // namespace

#include "ErrorHook.h"

namespace {

TEST(ApplicationGuardTest, TheProcessWideErrorHookReachesTheApplicationHandler)
{
    TCapturedErrors errors;
    ReportUnhandledError(EDatabaseError(QStringLiteral("lost connection")));
    // An abort is dropped on this path too, so only the database error reaches the handler.
    ReportUnhandledError(EAbort());
    EXPECT_EQ(errors.Messages, QStringList{QStringLiteral("EDatabaseError: lost connection")});
}

} // namespace

#include <QHelpEvent>
#include <QToolTip>

namespace {

TEST(HintTest, OnShowHintCanChangeOrRefuseTheHint)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* button = new TButton(form.get());
    button->SetParent(form.get());
    button->SetHint(QStringLiteral("Salva"));
    form->Show();
    QStringList seen;
    Application->OnShowHint = [&](QString& hint, bool& canShow, THintInfo& info) {
        seen << info.HintStr;
        EXPECT_EQ(info.HintControl, button);
        hint = QStringLiteral("Salva il file");
        // The list already holds the current call, so its size is 1 on the first event, which
        // allows the hint, and 2 on the second, which refuses it.
        canShow = seen.size() == 1;
    };
    QStringList shown;
    for (int i = 0; i < 2; ++i) {
        QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), button->Widget()->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(button->Widget(), &event);
        shown << QToolTip::text();
    }
    EXPECT_EQ(shown.first(), QStringLiteral("Salva il file"));
    // The handler refers to locals of this test and must not outlive them.
    Application->OnShowHint = nullptr;
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Salva"), QStringLiteral("Salva")}));
    QToolTip::hideText();
}

} // namespace

#include "HelpIntfs.h"

namespace {

// Accepts every help context and no keyword or topic, so help requested by number ends up in
// Contexts in order of arrival.
class TContextViewer : public ICustomHelpViewer, public IExtendedHelpViewer
{
public:
    QString GetViewerName() override { return QStringLiteral("contexts"); }
    int UnderstandsKeyword(const QString&) override { return 0; }
    QStringList GetHelpStrings(const QString&) override { return {}; }
    bool CanShowTableOfContents() override { return false; }
    void ShowTableOfContents() override {}
    void ShowHelp(const QString&) override {}
    // Keeps the number assigned to this viewer, which the test needs to release it at the end.
    void NotifyID(int id) override { ID = id; }
    void SoftShutDown() override {}
    void ShutDown() override {}
    bool UnderstandsTopic(const QString&) override { return false; }
    void DisplayTopic(const QString&) override {}
    bool UnderstandsContext(int, const QString&) override { return true; }
    void DisplayHelpByContext(int context, const QString&) override { Contexts << context; }
    int ID = 0;
    QList<int> Contexts;
};

TEST(HelpKeyTest, F1ShowsTheHelpOfTheFocusedControlOrOfItsNearestParent)
{
    auto viewer = std::make_shared<TContextViewer>();
    IHelpManager* manager = nullptr;
    ASSERT_TRUE(RegisterViewer(viewer, manager));
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    form->SetHelpContext(7);
    auto* own = new TEdit(form.get());
    own->SetParent(form.get());
    own->SetHelpContext(10);
    // Has no context of its own, so F1 here climbs to the form and yields 7, while the first edit
    // yields its own 10.
    auto* inherited = new TEdit(form.get());
    inherited->SetParent(form.get());
    ActivateForm(form.get());
    QTest::keyClick(own->Widget(), Qt::Key_F1);
    QTest::keyClick(inherited->Widget(), Qt::Key_F1);
    form->SetHelpContext(0);
    QTest::keyClick(inherited->Widget(), Qt::Key_F1); // no context anywhere: no help
    EXPECT_EQ(viewer->Contexts, (QList<int>{10, 7}));
    // Unregisters the viewer so that later tests do not find it.
    manager->Release(viewer->ID);
}

} // namespace
