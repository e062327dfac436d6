/*
 * Tests the dialog in which the fields of a data set are reordered and hidden, and the effect of
 * its OK and Cancel on an open data set. The fixture builds a data set of two records, saves it
 * and loads it again; some tests then work on the form directly through its list, actions and
 * mouse events. The others call EditFieldsLayout, which blocks in a modal dialog, so they first
 * queue the user's steps with WhenShown. A separate test covers the matching of excluded field
 * names.
 */
#include "FPzXLayoutCampi.h"

#include "ClientDataSet.h"
#include "Fields.h"
#include "Forms.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Works the next modal form of class T once it waits for input.
template <class T>
void WhenShown(std::function<void(T*)> step)
{
    // The zero timer fires inside the modal loop of the dialog, so WhenShown has to be called
    // before the dialog is opened. The step is moved into the timer's function, which outlives
    // this call.
    QTimer::singleShot(0, [step = std::move(step)] {
        auto* form = dynamic_cast<T*>(Screen->ActiveForm());
        if (!form) {
            ADD_FAILURE() << "the dialog is not open";
            // A modal window left open would block the test for good.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        QApplication::setActiveWindow(form->Widget());
        QCoreApplication::processEvents();
        step(form);
    });
}

// Puts order and check marks into one list, for example "NAME+" for a checked and "NAME-" for an
// unchecked field, so that one comparison covers both.
QStringList Items(const TfmPzXLayoutCampi& form)
{
    QStringList result;
    for (int i = 0; i < form.lbFields->Count(); ++i)
        result << form.lbFields->Items()->Strings(i) + (form.lbFields->Checked(i) ? "+" : "-");
    return result;
}

QStringList FieldNames(const TDataSet& data)
{
    QStringList names;
    data.Fields().GetFieldNames(names);
    return names;
}

// The buttons argument tells what is held down after the event, so a release passes NoButton.
// sendEvent delivers at once: the widget has handled the event when this returns.
void SendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class LayoutCampiFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        // Built, saved to its packet and opened again from it.
        TClientDataSet made;
        made.FieldDefs().Add(QStringLiteral("TABLE_NAME"), TFieldType::ftString, 20, false);
        made.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20, false);
        made.FieldDefs().Add(QStringLiteral("AMOUNT"), TFieldType::ftInteger, 0, false);
        made.FieldDefs().Add(QStringLiteral("NOTES"), TFieldType::ftMemo, 0, false);
        made.CreateDataSet();
        // Gives the records T1, N1, 10, memo 1 and T2, N2, 20, memo 2.
        for (int i = 1; i <= 2; ++i) {
            made.Append();
            made.FieldByName(QStringLiteral("TABLE_NAME"))->SetAsString(QStringLiteral("T%1").arg(i));
            made.FieldByName(QStringLiteral("NAME"))->SetAsString(QStringLiteral("N%1").arg(i));
            made.FieldByName(QStringLiteral("AMOUNT"))->SetAsInteger(10 * i);
            made.FieldByName(QStringLiteral("NOTES"))->SetAsString(QStringLiteral("memo %1").arg(i));
            made.Post();
        }
        made.SaveToFile(Path("first.xml"), TDataPacketFormat::dfXMLUTF8);
        Data.LoadFromFile(Path("first.xml"));
        // Leaves the first record current; later tests read and edit that one.
        Data.First();
    }
    QString Path(const char* name) const { return Dir.filePath(QString::fromLatin1(name)); }
    // The data set and the excluded names are set first, as the list is filled from both. The form
    // points at the fixture's data set, so it must be destroyed before the fixture.
    std::unique_ptr<TfmPzXLayoutCampi> MakeForm(const QString& excluded)
    {
        auto form = std::make_unique<TfmPzXLayoutCampi>(nullptr);
        form->AfterConstruction();
        form->SetDataSet(&Data);
        form->SetExcludedFields(excluded);
        form->FillFieldsList();
        return form;
    }

    QTemporaryDir Dir;
    TClientDataSet Data;
};

// A plain search would find NAME inside "TABLE_NAME;" and hide the wrong field, so whole names are
// compared. An empty name is not hidden by the empty entries of ";;".
TEST(LayoutCampiNamesTest, ExcludedNamesAreWholeNamesOfTheList)
{
    struct Case
    {
        const char* field;
        const char* excluded;
        bool hidden;
    } const cases[] = {
        {"NAME", "TABLE_NAME;", false},   // a part of a listed name
        {"Name", "TabName", false},       // a part of the only name
        {"TABLE_NAME", "TABLE_NAME;", true},
        {"name", "ID;NAME", true},        // case ignored
        {"Code", " id ; code ", true},    // blanks around names ignored
        {"ID", "", false},
        {"", ";;", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsExcludedFieldName(QString::fromLatin1(c.field), QString::fromLatin1(c.excluded)), c.hidden)
            << c.field << " in " << c.excluded;
}

TEST_F(LayoutCampiFixture, FillsEveryFieldButTheExcludedOnesChecked)
{
    EXPECT_EQ(Items(*MakeForm(QString())), QStringList({"TABLE_NAME+", "NAME+", "AMOUNT+", "NOTES+"}));
    // The excluded names are matched without regard to case, so "notes" hides NOTES.
    EXPECT_EQ(Items(*MakeForm(QStringLiteral("TABLE_NAME;notes"))), QStringList({"NAME+", "AMOUNT+"}));
}

TEST_F(LayoutCampiFixture, MovesKeepCheckMarksAndTheActionsFollowTheSelection)
{
    auto form = MakeForm(QString());
    auto enabled = [&form] {
        // The enabled state is recomputed explicitly, because no idle event loop runs here to do
        // it.
        form->ActionList->UpdateActions();
        return QString("%1%2").arg(form->acMoveUp->Enabled() ? "U" : "-", form->acMoveDown->Enabled() ? "D" : "-");
    };
    form->lbFields->SetItemIndex(-1);
    EXPECT_EQ(enabled(), "--");
    form->lbFields->SetItemIndex(0);
    EXPECT_EQ(enabled(), "-D");
    form->lbFields->SetChecked(0, false);
    // Two steps take the unchecked TABLE_NAME from index 0 to 2. Both its missing check mark and
    // the selection must travel with it, otherwise the second step would move another field.
    form->acMoveDown->Execute();
    form->acMoveDown->Execute();
    EXPECT_EQ(Items(*form), QStringList({"NAME+", "AMOUNT+", "TABLE_NAME-", "NOTES+"}));
    EXPECT_EQ(form->lbFields->ItemIndex(), 2);
    EXPECT_EQ(enabled(), "UD");
    // Now at index 3, the last place, so only moving up remains possible.
    form->acMoveDown->Execute();
    EXPECT_EQ(enabled(), "U-");
    form->acMoveUp->Execute();
    EXPECT_EQ(Items(*form), QStringList({"NAME+", "AMOUNT+", "TABLE_NAME-", "NOTES+"}));
}

TEST_F(LayoutCampiFixture, DraggingExchangesWithTheItemUnderTheDropOrTheLastOne)
{
    auto form = MakeForm(QString());
    form->SetBounds(0, 0, 250, 400);
    // Shown and laid out first, so that the item rectangles used for the mouse positions are real.
    form->Show();
    QCoreApplication::processEvents();
    QWidget* view = form->lbFields->ListWidget()->viewport();
    // Presses in the middle of an item, moves a little, moves on to the target and releases there,
    // all in coordinates of the list's viewport, where its items lie.
    auto drag = [&](int from, const QPoint& to) {
        const QPoint start = form->lbFields->ItemRect(from).center();
        SendMouse(view, QEvent::MouseButtonPress, start, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, start + QPoint(0, 3), Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, to, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, to, Qt::NoButton);
    };
    form->lbFields->SetChecked(1, false);
    // Onto another item: the two change places, check marks with them.
    drag(1, form->lbFields->ItemRect(2).center());
    EXPECT_EQ(Items(*form), QStringList({"TABLE_NAME+", "AMOUNT+", "NAME-", "NOTES+"}));
    // Below the items: exchanged with the last one.
    const QRect last = form->lbFields->ItemRect(3);
    // Makes sure that there is empty space below the last item for the next drop; otherwise the
    // test would not cover that case.
    ASSERT_LT(last.bottom() + 20, view->height());
    drag(0, QPoint(last.center().x(), last.bottom() + 15));
    // The first and last fields are exchanged and the two between stay in place. Inserting instead
    // would have given AMOUNT, NAME, NOTES, TABLE_NAME.
    EXPECT_EQ(Items(*form), QStringList({"NOTES+", "AMOUNT+", "NAME-", "TABLE_NAME+"}));
    // A press and release without moving is no drag.
    drag(1, form->lbFields->ItemRect(1).center() + QPoint(0, 1));
    EXPECT_EQ(Items(*form), QStringList({"NOTES+", "AMOUNT+", "NAME-", "TABLE_NAME+"}));
}

TEST_F(LayoutCampiFixture, OkReordersAndRemovesOnAnOpenDataSetThatStillPostsAndSaves)
{
    ASSERT_TRUE(Data.Active());
    // Fetched before the dialog removes the field, since it can no longer be found by name
    // afterwards.
    TField* name = Data.FieldByName(QStringLiteral("NAME"));
    QPoint placed;
    WhenShown<TfmPzXLayoutCampi>([&placed](TfmPzXLayoutCampi* form) {
        // Noted while the dialog is open, because the form is out of reach once EditFieldsLayout
        // has returned.
        placed = QPoint(form->Left(), form->Top());
        form->lbFields->SetItemIndex(2); // AMOUNT to the top
        form->acMoveUp->Execute();
        form->acMoveUp->Execute();
        // With NOTES excluded the list was TABLE_NAME, NAME, AMOUNT; moving AMOUNT up twice gives
        // AMOUNT, TABLE_NAME, NAME, so index 2 is now NAME.
        form->lbFields->SetChecked(2, false); // NAME
        form->bbOK->Click();
    });
    ASSERT_TRUE(EditFieldsLayout(&Data, 40, 30, QStringLiteral("NOTES")));
    EXPECT_EQ(placed, QPoint(40, 30));
    // NOTES was kept out of the dialog but not removed: it stays in the data set, behind the
    // fields the dialog listed.
    EXPECT_EQ(FieldNames(Data), QStringList({"AMOUNT", "TABLE_NAME", "NOTES"}));
    EXPECT_EQ(Data.FindField(QStringLiteral("NAME")), nullptr);
    // The removed field still reads its record.
    EXPECT_EQ(name->AsString(), QStringLiteral("N1"));

    Data.Edit();
    Data.FieldByName(QStringLiteral("AMOUNT"))->SetAsInteger(77);
    Data.FieldByName(QStringLiteral("TABLE_NAME"))->SetAsString(QStringLiteral("changed"));
    Data.Post();
    Data.SaveToFile(Path("second.xml"), TDataPacketFormat::dfXMLUTF8);

    TClientDataSet reopened;
    reopened.LoadFromFile(Path("second.xml"));
    // The layout touches the fields of the open data set, not its stored structure, so the saved
    // file has all four in their original order.
    EXPECT_EQ(FieldNames(reopened), QStringList({"TABLE_NAME", "NAME", "AMOUNT", "NOTES"}));
    reopened.First();
    QStringList rows;
    while (!reopened.Eof()) {
        QStringList row;
        for (TField* field : reopened.Fields())
            row << field->AsString();
        rows << row.join('|');
        reopened.Next();
    }
    // The edited values are saved, and N1 is kept although NAME was removed when the record was
    // posted.
    EXPECT_EQ(rows, QStringList({"changed|N1|77|memo 1", "T2|N2|20|memo 2"}));
}

TEST_F(LayoutCampiFixture, CancelAndUncheckingEverything)
{
    // Unchecks and moves fields before cancelling, so that there are changes which must be thrown
    // away.
    WhenShown<TfmPzXLayoutCampi>([](TfmPzXLayoutCampi* form) {
        form->lbFields->SetChecked(0, false);
        form->lbFields->SetItemIndex(1);
        form->acMoveUp->Execute();
        form->bbCancel->Click();
    });
    EXPECT_FALSE(EditFieldsLayout(&Data, 0, 0, QString()));
    EXPECT_EQ(FieldNames(Data), QStringList({"TABLE_NAME", "NAME", "AMOUNT", "NOTES"}));

    WhenShown<TfmPzXLayoutCampi>([](TfmPzXLayoutCampi* form) {
        form->lbFields->UncheckAll();
        form->bbOK->Click();
    });
    // Hiding every field is accepted: the answer is true and the data set is left with no fields.
    EXPECT_TRUE(EditFieldsLayout(&Data, 0, 0, QString()));
    EXPECT_EQ(Data.Fields().Count(), 0);
    // Closing and freeing the data set frees the removed fields as well
    // (the sanitizer build checks that nothing leaks or is freed twice).
    Data.Close();
}

} // namespace
