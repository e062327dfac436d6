/*
 * Exercises edits, lists and other input hosts that carry a bound caption label, along with a
 * check list, a masked edit and a spin edit. A host is created by class name, gets the form as
 * owner and parent and is placed at a known position, from which the expected label positions are
 * computed. Many values are read both directly and by property name, so the published properties
 * are covered too. Tests about focus show the form, make it the active window and process events
 * before they look at a result.
 */
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "Forms.h"
#include "PropValues.h"
#include "Reflection.h"
#include "StringList.h"
#include "Styles.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

namespace {

// There is no TearDown: the form goes with the fixture object, which the test framework creates
// anew for each test, and takes the controls it owns along.
class PzXCtrlsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
    }
    // A host made by class name, as the windows and the edit panel make them.
    template <class T>
    T* Make(const char* className, int top)
    {
        // Expects the class to be registered under this name and to derive from T. Tests that
        // treat several classes alike pass TControl as T and reach the rest by property name.
        const TClassInfo* info = FindClass(QString::fromLatin1(className));
        EXPECT_NE(info, nullptr) << className;
        auto* control = dynamic_cast<T*>(info->CreateWith<TComponent*>(Form.get()));
        EXPECT_NE(control, nullptr) << className;
        control->SetParent(Form.get());
        // The label tests count on these numbers: left edge 60 and the given top.
        control->SetBounds(60, top, 120, 21);
        return control;
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(PzXCtrlsFixture, TextDelimitedSplitsAtEverySeparatorAndJoinsWithoutALeadingOne)
{
    auto* list = Make<TPzXListBox>("TPzXListBox", 10);
    struct TCase
    {
        // Written is assigned, Items is what the list must hold then, and Read is what the
        // property gives back.
        const char* Written;
        QStringList Items;
        const char* Read;
    };
    // Writing ends an item at each separator, and a trailing one opens no further item: "a;" gives
    // one item and ";;" gives two empty ones. Reading puts a separator only once there is text
    // before it, so leading empty items vanish: ";b" holds two items but reads "b". Reading back
    // is therefore not a faithful copy of what was written.
    const TCase cases[] = {
        {"x;y;z", {"x", "y", "z"}, "x;y;z"},
        {";;", {"", ""}, ""},
        {"a;;c", {"a", "", "c"}, "a;;c"},
        {"a;", {"a"}, "a"},
        {";b", {"", "b"}, "b"},
        {"", {}, ""},
        {"solo", {"solo"}, "solo"},
    };
    for (const TCase& c : cases) {
        // The same list box serves all cases, so each write must replace the former items and not
        // add to them.
        list->SetTextDelimited(QString::fromLatin1(c.Written));
        QStringList items;
        for (int i = 0; i < list->Items()->Count(); ++i)
            items << list->Items()->Strings(i);
        EXPECT_EQ(items, c.Items) << c.Written;
        EXPECT_EQ(list->TextDelimited(), QString::fromLatin1(c.Read)) << c.Written;
        EXPECT_EQ(GetStrProp(*list, QStringLiteral("TextDelimited")), QString::fromLatin1(c.Read)) << c.Written;
    }
}

TEST_F(PzXCtrlsFixture, EmptinessByClass)
{
    auto* edit = Make<TPzXEdit>("TPzXEdit", 10);
    auto* combo = Make<TPzXComboBox>("TPzXComboBox", 40);
    auto* list = Make<TPzXListBox>("TPzXListBox", 70);
    auto* memo = Make<TPzXMemo>("TPzXMemo", 150);
    auto* image = Make<TPzXImage>("TPzXImage", 230);
    EXPECT_TRUE(edit->IsEmpty());
    EXPECT_TRUE(combo->IsEmpty());
    EXPECT_TRUE(list->IsEmpty());
    EXPECT_TRUE(memo->IsEmpty());
    // The image counts as filled although no picture was loaded.
    EXPECT_FALSE(image->IsEmpty());

    // A single blank is enough for an edit to count as filled, unlike the memo below, which
    // ignores white space.
    edit->SetText(QStringLiteral(" "));
    combo->SetText(QStringLiteral("a"));
    // The selected item is no text of the list box.
    list->Items()->Add(QStringLiteral("voce"));
    list->SetItemIndex(0);
    EXPECT_FALSE(edit->IsEmpty());
    EXPECT_FALSE(combo->IsEmpty());
    EXPECT_TRUE(list->IsEmpty());

    struct TCase
    {
        QString Text;
        bool Empty;
    };
    // The memo is empty when nothing but blanks, tabs, line ends or control characters is in it.
    // The last case, a character of code 1 with a blank, would not count as empty if only the
    // usual white space were skipped.
    const TCase memoCases[] = {{QStringLiteral("  \r\n \t\r\n  "), true},
                               {QStringLiteral("\r\n  x  \r\n"), false},
                               {QString(QChar(1)) + QStringLiteral(" "), true}};
    for (const TCase& c : memoCases) {
        memo->SetText(c.Text);
        EXPECT_EQ(memo->IsEmpty(), c.Empty) << c.Text.toStdString();
        EXPECT_EQ(GetPropValue(*memo, QStringLiteral("IsEmpty")).ToBoolean(), c.Empty);
    }
    EXPECT_FALSE(GetPropValue(*image, QStringLiteral("IsEmpty")).ToBoolean());
}

TEST_F(PzXCtrlsFixture, TheCaptionSetByNameGoesToTheLabelBesideTheHost)
{
    // The classes are handled through TControl, so caption and label can be reached only as
    // properties by name.
    for (const char* className : {"TPzXEdit", "TPzXComboBox", "TPzXListBox", "TPzXMemo", "TPzXRadioGroup", "TPzXImage"}) {
        auto* host = Make<TControl>(className, 100);
        SetStrProp(*host, QStringLiteral("BoundCaption"), QStringLiteral("Nome"));
        auto* label = dynamic_cast<TPzXBoundLabel*>(GetObjectProp(*host, QStringLiteral("BoundLabel")));
        ASSERT_NE(label, nullptr) << className;
        EXPECT_EQ(label->Caption(), QStringLiteral("Nome")) << className;
        EXPECT_EQ(GetStrProp(*host, QStringLiteral("BoundCaption")), QStringLiteral("Nome")) << className;
        EXPECT_EQ(label->Parent(), Form.get()) << className;
        EXPECT_EQ(label->Left(), 60) << className;
        // The label's bottom edge is 1 pixel above the host, so its top depends on its own height:
        // 100 - 1 - height.
        EXPECT_EQ(label->Top(), 100 - 1 - label->Height()) << className;
        // The label follows the host's moves.
        host->SetBounds(70, 120, 120, 21);
        EXPECT_EQ(label->Left(), 70) << className;
        EXPECT_EQ(label->Top(), 120 - 1 - label->Height()) << className;
    }
}

TEST_F(PzXCtrlsFixture, AFontChangePlacesTheLabelAgainOnlyWhereTheClassSaysSo)
{
    struct TCase
    {
        const char* ClassName;
        bool Placed;
    };
    for (const TCase& c : {TCase{"TPzXEdit", false}, TCase{"TPzXComboBox", true}, TCase{"TPzXListBox", true},
                           TCase{"TPzXMemo", true}, TCase{"TPzXRadioGroup", true}, TCase{"TPzXImage", false}}) {
        auto* host = Make<TControl>(c.ClassName, 100);
        SetStrProp(*host, QStringLiteral("BoundCaption"), QStringLiteral("Nome"));
        auto* label = static_cast<TPzXBoundLabel*>(GetObjectProp(*host, QStringLiteral("BoundLabel")));
        const QRect placed = label->BoundsRect();
        // Moves the label to the corner behind the host's back, keeping its size. It can return to
        // the saved place only if the host positions it again.
        label->SetBounds(0, 0, placed.width(), placed.height());
        host->Font()->SetSize(host->Font()->Size() + 6);
        // Classes that do not react to the font leave the label in the corner, which is the
        // expected rectangle for them.
        EXPECT_EQ(label->BoundsRect(), c.Placed ? placed : QRect(0, 0, placed.width(), placed.height()))
            << c.ClassName;
        // The next bounds change places it anyway.
        host->SetBounds(host->Left(), host->Top(), host->Width(), host->Height());
        // The bounds set were the ones the host already had, so placing the label must not be
        // skipped when nothing changed.
        EXPECT_EQ(label->BoundsRect(), placed) << c.ClassName;
    }
}

TEST_F(PzXCtrlsFixture, AClientAlignedHostLeavesRoomForItsCaption)
{
    auto* memo = Make<TPzXMemo>("TPzXMemo", 0);
    // Caption first, then alignment, so that the label's height is known when the room for it is
    // reserved.
    memo->SetBoundCaption(QStringLiteral("Note"));
    memo->SetAlign(TAlign::alClient);
    const int labelRoom = memo->BoundLabel()->Height() + memo->BoundLabel()->LabelSpacing();
    // The memo starts below the label and is shorter by the same amount, so the label stays inside
    // the form's client area.
    EXPECT_EQ(memo->BoundsRect(), QRect(0, labelRoom, Form->ClientWidth(), Form->ClientHeight() - labelRoom));
}

TEST_F(PzXCtrlsFixture, AFreedLabelIsForgottenByItsHost)
{
    auto* edit = Make<TPzXEdit>("TPzXEdit", 10);
    // Deletes the label without telling the host, which must then drop its pointer.
    delete edit->BoundLabel();
    EXPECT_EQ(edit->BoundLabel(), nullptr);
    // The caption still reads back after the label was freed. Moving and hiding the host, which
    // normally act on the label too, must also work without it.
    edit->SetBoundCaption(QStringLiteral("Nome"));
    EXPECT_EQ(edit->BoundCaption(), QStringLiteral("Nome"));
    edit->SetBounds(0, 0, 50, 21);
    edit->Hide();
    EXPECT_EQ(edit->Width(), 50);
}

TEST_F(PzXCtrlsFixture, TheLabelTakesTheVisibilityTheHostIsAboutToTake)
{
    auto* combo = Make<TPzXComboBox>("TPzXComboBox", 10);
    combo->SetBoundCaption(QStringLiteral("Tipo"));
    // The form is not shown here, so Visible is the control's own setting and not what can be seen
    // on screen.
    combo->Hide();
    EXPECT_FALSE(combo->BoundLabel()->Visible());
    combo->Show();
    EXPECT_TRUE(combo->BoundLabel()->Visible());
}

TEST_F(PzXCtrlsFixture, OnlyTheEditTakesTheFocusColourAndGivesBackItsEntryColour)
{
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    auto* edit = Make<TPzXEdit>("TPzXEdit", 10);
    auto* memo = Make<TPzXMemo>("TPzXMemo", 50);
    auto* other = Make<TPzXComboBox>("TPzXComboBox", 150);
    // An exit before any entry gives back the creation colour.
    EXPECT_EQ(edit->OriginalColor(), clWindow);
    // Differs from the creation colour, so the later checks tell whether the colour was recorded
    // on entry or merely kept from creation.
    edit->SetColor(clYellow);
    Form->Show();
    // Qt gives keyboard focus only within the active window, so without this the entry and exit
    // would not take place.
    QApplication::setActiveWindow(Form->Widget());
    QCoreApplication::processEvents();

    edit->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Color(), clInfoBk);
    EXPECT_EQ(edit->OriginalColor(), clYellow);
    // Moving the focus on makes the edit leave, which restores yellow. The memo has the focus at
    // this point and must still show its plain colour.
    memo->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(edit->Color(), clYellow);
    EXPECT_EQ(memo->Color(), clWindow);
    other->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(memo->Color(), clWindow);
}

TEST_F(PzXCtrlsFixture, TheRadioGroupKeepsItsOwnColourAndIsATabStop)
{
    auto* group = Make<TPzXRadioGroup>("TPzXRadioGroup", 10);
    EXPECT_FALSE(group->ParentColor());
    EXPECT_TRUE(group->TabStop());
    // ParentColor is false and TabStop is true, and both count as the declared defaults, so
    // neither needs to be stored.
    EXPECT_TRUE(IsDefaultPropValue(*group, FindPropInfo(*group, QStringLiteral("ParentColor"))));
    EXPECT_TRUE(IsDefaultPropValue(*group, FindPropInfo(*group, QStringLiteral("TabStop"))));
    EXPECT_NO_THROW(GetEditControlFont(group));
}

} // namespace

#include "PzXCheckLst.h"

#include <QListWidget>
#include <QTest>

namespace {

// Adds a focused check list with three unchecked items on a visible form, and counts the click
// notifications.
class PzXCheckListFixture : public PzXCtrlsFixture
{
protected:
    void SetUp() override
    {
        // Must come first, because it builds the form that Make needs.
        PzXCtrlsFixture::SetUp();
        List = Make<TPzXCheckListBox>("TPzXCheckListBox", 10);
        // Larger than the 120 x 21 that Make gives, so that all three items are in view and can be
        // clicked.
        List->SetBounds(60, 10, 200, 150);
        for (const char* text : {"uno", "due", "tre"})
            List->Items()->Add(QString::fromLatin1(text));
        // Counts changes made by the user. The tests compare the counter to show which actions
        // notify and which do not.
        List->OnClickCheck = [this](TObject*) { ++Clicks; };
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        List->SetFocus();
        QCoreApplication::processEvents();
    }
    // A press at the check box or on the text of an item.
    void Press(int index, bool onBox)
    {
        const QRect r = List->ItemRect(index);
        // The middle of the box is half of CheckWidth from the left edge; 20 pixels past the box
        // is text.
        const QPoint at(onBox ? r.left() + List->CheckWidth() / 2 : r.left() + List->CheckWidth() + 20, r.center().y());
        QTest::mouseClick(List->ListWidget()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QList<bool> Checks() const
    {
        // Reports the first three items, even after a test has added a fourth.
        return {List->Checked(0), List->Checked(1), List->Checked(2)};
    }
    // Owned by the form, like the other controls.
    TPzXCheckListBox* List = nullptr;
    int Clicks = 0;
};

TEST_F(PzXCheckListFixture, SpaceAndTheBoxToggleUnlessReadOnlyAndTheTextStillSelects)
{
    struct TCase
    {
        bool ReadOnly;
        QList<bool> AfterBox;
        QList<bool> AfterSpace;
        int Clicks;
    };
    // In the writable pass the click on the box checks item 1, the click on the text moves the
    // selection to item 2, and the space key checks that one: two notifications. When read-only,
    // the same input still selects but changes no mark and sends nothing.
    for (const TCase& c : {TCase{false, {false, true, false}, {false, true, true}, 2},
                           TCase{true, {false, false, false}, {false, false, false}, 0}}) {
        // Needed because the first pass leaves two items checked. It works in the list whatever
        // its read-only state.
        List->UncheckAll();
        List->SetItemIndex(0);
        // Reset after UncheckAll, so that the counter covers just the input of this pass.
        Clicks = 0;
        List->SetReadOnly(c.ReadOnly);
        Press(1, true);
        EXPECT_EQ(Checks(), c.AfterBox) << c.ReadOnly;
        // A press on the text selects without toggling.
        Press(2, false);
        EXPECT_EQ(List->ItemIndex(), 2) << c.ReadOnly;
        EXPECT_EQ(Checks(), c.AfterBox) << c.ReadOnly;
        QTest::keyClick(List->ListWidget(), Qt::Key_Space);
        EXPECT_EQ(Checks(), c.AfterSpace) << c.ReadOnly;
        EXPECT_EQ(Clicks, c.Clicks) << c.ReadOnly;
    }
}

TEST_F(PzXCheckListFixture, CheckAllReachesEveryItemWhateverReadOnlyAndTheEnabledStates)
{
    List->SetReadOnly(true);
    List->SetItemEnabled(1, false);
    // Read-only and disabled items hold back the user, not calls from code, so item 1 is checked
    // as well.
    List->CheckAll();
    EXPECT_EQ(Checks(), QList<bool>({true, true, true}));
    // The Qt item must show the mark too, or screen and data would differ.
    EXPECT_EQ(List->ListWidget()->item(1)->checkState(), Qt::Checked);
    List->UncheckAll();
    EXPECT_EQ(Checks(), QList<bool>({false, false, false}));
    // A disabled item's box does not toggle even when the list may change.
    List->SetReadOnly(false);
    Press(1, true);
    EXPECT_FALSE(List->Checked(1));
    // Still 0 after CheckAll, UncheckAll and the refused click: changes made in code do not
    // notify.
    EXPECT_EQ(Clicks, 0);
    // The marks stay with their items when one is added.
    List->SetChecked(2, true);
    // Adding an item may rebuild the visible list, so the mark is checked afterwards in the data
    // and on the Qt item.
    List->Items()->Add(QStringLiteral("quattro"));
    EXPECT_EQ(Checks(), QList<bool>({false, false, true}));
    EXPECT_FALSE(List->Checked(3));
    EXPECT_EQ(List->ListWidget()->item(2)->checkState(), Qt::Checked);
    // There are four items by now, so 4 is the first index out of range.
    EXPECT_THROW(List->SetChecked(4, true), EListError);
}

} // namespace

#include "PzXComCtrls.h"
#include "PzXMask.h"

#include <QLineEdit>

namespace {

TEST_F(PzXCtrlsFixture, TheMaskedEditsTextFollowsTheMaskAndTheKeysFillItsPositions)
{
    auto* edit = Make<TPzXMaskEdit>("TPzXMaskEdit", 10);
    struct TCase
    {
        const char* Mask;
        const char* Text;
        const char* EditText;
        const char* ReadBack;
    };
    // A mask has three parts: the pattern, whether literals belong to the text, and the character
    // shown for an open position. EditText shows open positions with that character while Text
    // gives blanks: "12-3" under "00-000;1;_" shows "12-3__" and reads "12-3" with two blanks.
    const TCase cases[] = {
        // Literals kept with ";1", blanks shown as the mask's blank.
        {"99/99/9999;1;_", "01/02/2024", "01/02/2024", "01/02/2024"},
        {"00-000;1;_", "12-3", "12-3__", "12-3  "},
        // Literals dropped with ";0".
        {"000-00;0;*", "12345", "123-45", "12345"},
        // Upper case positions.
        {">LLL;0;_", "abc", "ABC", "ABC"},
    };
    for (const TCase& c : cases) {
        // The mask is set before the text, since it decides how the text is laid out. One edit
        // serves all cases, so a new mask must fully replace the former one.
        edit->SetEditMask(QString::fromLatin1(c.Mask));
        edit->SetText(QString::fromLatin1(c.Text));
        EXPECT_EQ(edit->EditText(), QString::fromLatin1(c.EditText)) << c.Mask;
        EXPECT_EQ(edit->Text(), QString::fromLatin1(c.ReadBack)) << c.Mask;
    }

    // Typing: refused characters do not enter, the case is the mask's.
    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    edit->SetEditMask(QStringLiteral(">LL-00;1;_"));
    edit->SetText(QString());
    // With the literals saved, an empty edit still holds them.
    EXPECT_EQ(edit->Text(), QStringLiteral("  -  "));
    EXPECT_FALSE(edit->IsEmpty());
    edit->SetFocus();
    QCoreApplication::processEvents();
    // Typing fills positions from the cursor onwards, so it has to start at the first one.
    edit->EditWidget()->setCursorPosition(0);
    // "a" becomes "A", "1" is refused where a letter is due, "b" becomes "B", "x" is refused where
    // a digit is due, then 4 and 2 fill the end. The hyphen is not typed; the mask supplies it.
    QTest::keyClicks(edit->EditWidget(), QStringLiteral("a1bx42"));
    EXPECT_EQ(edit->EditText(), QStringLiteral("AB-42"));
    EXPECT_EQ(edit->Text(), QStringLiteral("AB-42"));

    // Without a mask it is a plain edit.
    edit->SetEditMask(QString());
    edit->SetText(QStringLiteral("libero"));
    EXPECT_EQ(edit->Text(), QStringLiteral("libero"));
    EXPECT_FALSE(edit->IsEmpty());
}

TEST_F(PzXCtrlsFixture, MaskedAndSpinEditsKeepTheWholeClientAreaWithACaption)
{
    for (const char* className : {"TPzXMaskEdit", "TPzXSpinEdit"}) {
        auto* host = Make<TControl>(className, 10);
        SetStrProp(*host, QStringLiteral("BoundCaption"), QStringLiteral("Valore"));
        host->SetAlign(TAlign::alClient);
        // Unlike the memo, these two reserve no room for the label and fill the client area from
        // the top.
        EXPECT_EQ(host->BoundsRect(), QRect(0, 0, Form->ClientWidth(), Form->ClientHeight())) << className;
        // Releases the client area, so the host of the next pass does not have to share it.
        host->SetAlign(TAlign::alNone);
    }
}

TEST_F(PzXCtrlsFixture, TheSpinEditTakesTheFocusColourAndPublishesItsBevels)
{
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    auto* spin = Make<TPzXSpinEdit>("TPzXSpinEdit", 10);
    auto* other = Make<TPzXEdit>("TPzXEdit", 60);
    EXPECT_EQ(spin->OriginalColor(), clWindow);
    // The bevel properties are published, so they can be read by name; the inner one starts raised
    // and the outer one lowered.
    EXPECT_EQ(GetOrdProp(*spin, QStringLiteral("BevelInner")), int64_t(TBevelCut::bvRaised));
    EXPECT_EQ(GetOrdProp(*spin, QStringLiteral("BevelOuter")), int64_t(TBevelCut::bvLowered));
    EXPECT_TRUE(IsDefaultPropValue(*spin, FindPropInfo(*spin, QStringLiteral("BevelKind"))));
    EXPECT_TRUE(spin->BevelEdges.Contains(TBevelEdge::beBottom));
    spin->SetMinValue(0);
    spin->SetMaxValue(10);
    // Beyond the maximum, so the value is cut to 10. The limits are set first for this reason.
    spin->SetValue(12);
    EXPECT_EQ(spin->Value(), 10);
    EXPECT_FALSE(spin->IsEmpty());

    Form->Show();
    QApplication::setActiveWindow(Form->Widget());
    spin->SetFocus();
    QCoreApplication::processEvents();
    // Same rule as for the plain edit: the focus colour on entry, and the former colour back once
    // another control takes the focus.
    EXPECT_EQ(spin->Color(), clInfoBk);
    other->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(spin->Color(), clWindow);
}

} // namespace
