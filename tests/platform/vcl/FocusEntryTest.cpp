/*
 * Checks that the enter and exit events of an edit follow focus moves inside its form, not
 * switches between windows. Two forms are activated in turn, and pending events are processed
 * before the counters are read, since focus changes may arrive late.
 */
#include "VclTestSupport.h"

#include "Menus.h"
#include "StdCtrls.h"

#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Counts the enter and exit events of an edit.
struct TCounts
{
    int Enter = 0;
    int Exit = 0;
};

TEdit* CountedEdit(TForm* form, int top, TCounts& counts)
{
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, top, 100, 21);
    edit->OnEnter() = [&counts](TObject*) { ++counts.Enter; };
    edit->OnExit() = [&counts](TObject*) { ++counts.Exit; };
    return edit;
}

TEST(FocusEntryTest, AnotherWindowOrItsClosingIsNoExitAndComingBackNoEntry)
{
    auto first = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    TCounts a, b;
    TEdit* editA = CountedEdit(first.get(), 10, a);
    // The second edit of the form, which makes it the target of the Tab key at the end.
    CountedEdit(first.get(), 40, b);
    ActivateForm(first.get());
    editA->SetFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(editA->Focused());
    EXPECT_EQ(a.Enter, 1);

    {
        // Lives in its own block, so this form is destroyed before the first one is activated
        // again.
        auto other = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        TCounts o;
        TEdit* editO = CountedEdit(other.get(), 10, o);
        ActivateForm(other.get());
        editO->SetFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(o.Enter, 1);
        EXPECT_EQ(a.Exit, 0);
        // Closing the other window does not exit its edit either.
        other->Hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(o.Exit, 0);
    }
    ActivateForm(first.get());
    QCoreApplication::processEvents();
    EXPECT_TRUE(editA->Focused());
    // Still the one entry from the start, although the edit has lost and regained the keyboard
    // focus in between.
    EXPECT_EQ(a.Enter, 1);
    EXPECT_EQ(a.Exit, 0);

    // A move inside the form exits and enters as before.
    QTest::keyClick(editA->EditWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(a.Exit, 1);
    EXPECT_EQ(b.Enter, 1);
}

} // namespace
