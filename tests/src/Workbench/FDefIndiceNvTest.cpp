/*
 * Drives the index field dialog through real modal runs and checks the semicolon-separated field
 * list it hands back. The fixture's select helper queues a callback and then makes the blocking
 * call; the callback fires while the dialog is shown, works on its two lists and its actions, and
 * ends it. What the user would see is checked inside the callback or copied out of it, while the
 * returned text is checked after the dialog has closed.
 */
#include "FDefIndiceNv.h"

#include "WorkspaceTestSupport.h"

#include "PzXCtrls.h"

#include "ActnList.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTimer>

namespace {

class DefIndiceTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        openSample();
    }
    // Reads the rows in display order, so comparing the result with an expected list also checks
    // the order of the fields.
    static QStringList items(TCustomListBox* list)
    {
        QStringList result;
        for (int i = 0; i < list->Count(); ++i)
            result << list->Items()->Get(i);
        return result;
    }
    // Runs SelectIndexFields; `user` acts on the shown dialog.
    bool select(const QString& table, const QString& className, const QString& fields, QString& newFields,
                const std::function<void(TfmDefIndice&)>& user)
    {
        // This has to be queued before SelectIndexFields, which blocks until the dialog closes.
        // Capturing by reference works because the locals outlive that call. A failed assertion in
        // here leaves only the lambda, not the test.
        QTimer::singleShot(0, [&] {
            auto* form = dynamic_cast<TfmDefIndice*>(Screen->ActiveForm());
            ASSERT_NE(form, nullptr);
            user(*form);
            // Without a result the modal loop would go on and the test would hang, so a callback
            // that leaves the dialog open ends in a cancel. A result the callback has already set
            // is kept.
            if (form->IsModal() && form->ModalResult() == mrNone)
                form->SetModalResult(mrCancel);
        });
        return SelectIndexFields(dm->icDictXML, table, className, fields, newFields);
    }
};

TEST_F(DefIndiceTest, ShowsUsedAndAvailableFieldsAndConfirmsUnchanged)
{
    QStringList used, available;
    // The old text differs from the input, so finding the input there afterwards proves that
    // confirming writes the result.
    QString caption, result = QStringLiteral("old");
    // No class name: found from the physical name.
    EXPECT_TRUE(select(QStringLiteral("COUNTRY"), QString(), QStringLiteral("CODE;ID"), result, [&](TfmDefIndice& f) {
        used = items(f.lbCampiUtil);
        available = items(f.lbCampidis);
        caption = f.Caption();
        f.PzModalResultOK->Execute();
    }));
    EXPECT_EQ(used, QStringList({"CODE", "ID"}));
    EXPECT_EQ(available, QStringList({"DX", "COUNTRYNAME"}));
    EXPECT_EQ(caption, QStringLiteral("Tabella: COUNTRY"));
    EXPECT_EQ(result, QStringLiteral("CODE;ID"));
}

TEST_F(DefIndiceTest, CancelClosingAndAMissingClass)
{
    QString result = QStringLiteral("old");
    QStringList used, available;
    // No class matches TNothing, so there are no fields to offer, yet the used list is still
    // filled from the text passed in.
    EXPECT_FALSE(select(QStringLiteral("COUNTRY"), QStringLiteral("TNothing"), QStringLiteral("A;B;"), result,
                        [&](TfmDefIndice& f) {
                            used = items(f.lbCampiUtil);
                            available = items(f.lbCampidis);
                            f.PzModalResultCancel->Execute();
                        }));
    EXPECT_EQ(used, QStringList({"A", "B"})); // the empty last part is no field
    EXPECT_TRUE(available.isEmpty());
    // Cancelling overwrites the old text with an empty one, so a caller must look at the return
    // value before using the result.
    EXPECT_TRUE(result.isEmpty());
    // Closed without a button: not OK.
    EXPECT_FALSE(select(QStringLiteral("COUNTRY"), QString(), QStringLiteral("ID"), result,
                        [](TfmDefIndice& f) { f.Close(); }));
}

TEST_F(DefIndiceTest, AddRemoveAndTheirEnabling)
{
    QString result;
    EXPECT_TRUE(select(QStringLiteral("COUNTRY"), QString(), QStringLiteral("ID"), result, [&](TfmDefIndice& f) {
        // Update refreshes the action's enabled state on the spot. The callback runs straight
        // through, so it cannot count on an idle pass between a selection and the check that
        // follows.
        f.AddField->Update();
        EXPECT_FALSE(f.AddField->Enabled());
        // With ID in use the available rows are DX, CODE and COUNTRYNAME, so taking rows 0 and 2
        // leaves only CODE behind.
        f.lbCampidis->SetSelected(0, true); // DX
        f.lbCampidis->SetSelected(2, true); // COUNTRYNAME
        f.lbCampiUtil->SetSelected(0, true);
        f.ListClick(f.lbCampidis); // a click in one list clears the other's selection
        EXPECT_EQ(f.lbCampiUtil->SelCount(), 0);
        f.AddField->Update();
        f.RemoveField->Update();
        EXPECT_TRUE(f.AddField->Enabled());
        EXPECT_FALSE(f.RemoveField->Enabled());
        f.AddField->Execute();
        EXPECT_EQ(items(f.lbCampiUtil), QStringList({"ID", "DX", "COUNTRYNAME"}));
        EXPECT_EQ(items(f.lbCampidis), QStringList({"CODE"}));
        // A drop on the available list removes the used list's selection.
        f.lbCampiUtil->SetSelected(0, true);
        // The first argument is the list dropped on and the second the list dragged from. ID goes
        // back behind CODE, which leaves DX and COUNTRYNAME as the confirmed result.
        f.ListDragDrop(f.lbCampidis, f.lbCampiUtil, 1, 1);
        EXPECT_EQ(items(f.lbCampidis), QStringList({"CODE", "ID"}));
        f.PzModalResultOK->Execute();
    }));
    EXPECT_EQ(result, QStringLiteral("DX;COUNTRYNAME"));
}

TEST_F(DefIndiceTest, DroppingOnTheUsedListReorders)
{
    struct Case
    {
        QString fields;
        std::vector<int> selected;
        int dropRow; // -1: below the last item
        QString expected;
    };
    // Selected rows move one after another to the drop row, so a later one lands in front of an
    // earlier one. With A;B;C and rows 0 and 2 dropped on row 1, A moves first and gives B;A;C,
    // then C moves to row 1 and gives B;C;A. Without a selection the order stays as it was.
    const Case cases[] = {
        {QStringLiteral("A;B;C"), {0, 2}, 1, QStringLiteral("B;C;A")},
        {QStringLiteral("A;B;C"), {0}, -1, QStringLiteral("B;C;A")},
        {QStringLiteral("A;B;C;D"), {1, 2}, 0, QStringLiteral("C;B;A;D")},
        {QStringLiteral("A;B;C"), {}, 0, QStringLiteral("A;B;C")},
    };
    for (const Case& c : cases) {
        QString result;
        EXPECT_TRUE(select(QStringLiteral("COUNTRY"), QStringLiteral("TNothing"), c.fields, result,
                           [&](TfmDefIndice& f) {
                               for (int row : c.selected)
                                   f.lbCampiUtil->SetSelected(row, true);
                               QListWidget* w = f.lbCampiUtil->ListWidget();
                               // The handler takes pixel positions, not rows. A negative row
                               // becomes a point just above the bottom edge of the viewport, which
                               // is below the last item as long as these few rows do not fill the
                               // list.
                               const QPoint point = c.dropRow < 0
                                   ? QPoint(2, w->viewport()->height() - 2)
                                   : w->visualItemRect(w->item(c.dropRow)).center();
                               f.ListDragDrop(f.lbCampiUtil, f.lbCampiUtil, point.x(), point.y());
                               EXPECT_EQ(f.lbCampiUtil->SelCount(), 0);
                               f.PzModalResultOK->Execute();
                           }));
        EXPECT_EQ(result, c.expected) << c.fields.toStdString();
    }
}

// The mouse: a press, a move and a release over the other list drop there;
// the release goes to the list the press began on, as the platform sends it.
TEST_F(DefIndiceTest, DraggingWithTheMouseMovesTheSelectedFields)
{
    auto send = [](QWidget* target, QEvent::Type type, const QPoint& at, const QPoint& global,
                   Qt::MouseButtons buttons) {
        // The left button is the one that changed, while the buttons argument holds those still
        // down after the event, hence none for the release.
        QMouseEvent event(type, QPointF(at), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    QString result;
    EXPECT_TRUE(select(QStringLiteral("COUNTRY"), QString(), QStringLiteral("ID"), result, [&](TfmDefIndice& f) {
        QListWidget* from = f.lbCampidis->ListWidget();
        QListWidget* to = f.lbCampiUtil->ListWidget();
        f.lbCampidis->SetSelected(1, true); // CODE
        const QPoint start = from->visualItemRect(from->item(1)).center();
        const QPoint global = to->viewport()->mapToGlobal(QPoint(10, 10));
        send(from->viewport(), QEvent::MouseButtonPress, start, from->viewport()->mapToGlobal(start), Qt::LeftButton);
        // The button stays down during this move, which is what sets a drag apart from a plain
        // click.
        send(from->viewport(), QEvent::MouseMove, start + QPoint(0, 30), from->viewport()->mapToGlobal(start + QPoint(0, 30)),
             Qt::LeftButton);
        // The local position is the target point translated into the first list's coordinates, so
        // it names the same spot on the screen as the global one.
        send(from->viewport(), QEvent::MouseButtonRelease, from->viewport()->mapFromGlobal(global), global, Qt::NoButton);
        EXPECT_EQ(items(f.lbCampiUtil), QStringList({"ID", "CODE"}));
        f.PzModalResultOK->Execute();
    }));
    EXPECT_EQ(result, QStringLiteral("ID;CODE"));
}

} // namespace
