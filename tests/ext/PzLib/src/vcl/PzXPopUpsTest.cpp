/*
 * Checks the calendar and the clock that drop down from a button edit, and the clock control by
 * itself. Placement is tested as plain arithmetic. Most of the other tests click the edit's button
 * in code, find the window among Application's components and send it mouse and key events. The
 * result is then read from the edit or, with the data-aware one, from the field. A closed window
 * frees itself later, so Settle() has to run before a test looks whether it is gone.
 */
#include "FPzCalendarView.h"
#include "FPzClock.h"
#include "PzXButtonEdit.h"
#include "PzXComCtrls.h"
#include "PzXCtrls.h"
#include "PzXMask.h"
#include "PzLibMessages.h"

#include "ClientDataSet.h"
#include "DataSource.h"
#include "DateUtils.h"
#include "Fields.h"
#include "FormatSettings.h"
#include "Forms.h"
#include "Graphics.h"
#include "Reflection.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(PopUpPlacement, BelowTheEditUnlessTheWorkAreaSaysOtherwise)
{
    struct TCase
    {
        QRect Edit;
        int Height;
        QRect WorkArea;
        QPoint At;
    };
    // The usual place is the edit's left and bottom: 100 + 23 = 123. The switch comes when the
    // edit's top plus the pop-up's height passes the bottom of the work area: 400 + 200 = 600
    // still opens below, at 423, while 401 + 200 = 601 opens above, at 401 - 200 = 201.
    const TCase cases[] = {
        {QRect(100, 100, 150, 23), 200, QRect(0, 0, 800, 600), QPoint(100, 123)},
        // Past the bottom: above the edit.
        {QRect(100, 500, 150, 23), 200, QRect(0, 0, 800, 600), QPoint(100, 300)},
        {QRect(100, 400, 150, 23), 200, QRect(0, 0, 800, 600), QPoint(100, 423)},
        {QRect(100, 401, 150, 23), 200, QRect(0, 0, 800, 600), QPoint(100, 201)},
        // The edit's top above the work area: at the work area's top.
        {QRect(40, 20, 150, 23), 200, QRect(0, 50, 800, 550), QPoint(40, 50)},
        {QRect(40, -30, 150, 23), 130, QRect(0, 0, 800, 600), QPoint(40, 0)},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlacePopUp(c.Edit, c.Height, 1.0, c.WorkArea), c.At) << c.Edit.top() << " " << c.Height;
    // The height is scaled before it is used: 100 * 1.5 = 150, and 500 + 150 passes 600, so the
    // top is 500 - 150 = 350.
    EXPECT_EQ(PlacePopUp(QRect(0, 500, 100, 20), 100, 1.5, QRect(0, 0, 800, 600)), QPoint(0, 350));
}

template <class T>
T* FindPopUp()
{
    // Goes from the last component to the first, so the newest pop-up is found when there are
    // several. A base class as T also finds its descendants; the result is null when nothing
    // matches.
    for (int i = Application->ComponentCount() - 1; i >= 0; --i)
        if (auto* popUp = dynamic_cast<T*>(Application->Components(i)))
            return popUp;
    return nullptr;
}

// A shown form with one button edit, dates fixed as day/month/year, and Errors collecting what
// reaches the application's exception handler.
class PopUpFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TFormatSettings s = TFormatSettings::Invariant();
        s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
        Settings = std::make_unique<ScopedFormatSettings>(s);
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 240);
        Edit = new TPzXButtonEdit(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(60, 20, 150, 23);
        Application->OnException = [this](TObject*, const Exception& e) { Errors << e.Message(); };
        Form->Show();
        // Qt gives keyboard focus only to widgets of the active window.
        QApplication::setActiveWindow(Form->Widget());
    }
    void TearDown() override
    {
        // The handler writes to this fixture, so it has to go before the fixture does.
        Application->OnException = nullptr;
        // A test that stops early can leave a window open. Deleting a component takes it out of
        // its owner's list, which lets the loop end.
        while (auto* p = FindPopUp<TfmCalPopBase>())
            delete p;
    }
    // Lets a closed pop-up free itself.
    static void Settle()
    {
        QCoreApplication::processEvents();
        // processEvents() does not carry out deferred deletions here, so they are sent explicitly;
        // the last pass handles what the deletion has posted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static void ClickDay(TfrmCalViewPop* popUp, TDateTime day)
    {
        // The cell is in the coordinates of the calendar's widget, while the table's viewport
        // receives the mouse, so the point is mapped between the two. The ASSERT on a day without
        // a cell ends only this helper, not the calling test.
        QTableView* table = popUp->CV->CalendarWidget()->findChild<QTableView*>();
        const QRect cell = popUp->CV->DayRect(day);
        ASSERT_FALSE(cell.isEmpty());
        const QPoint at = table->viewport()->mapFrom(popUp->CV->Widget(), cell.center());
        QTest::mouseClick(table->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    // Declared first and so destroyed last: the form goes while the fixed formats are still in
    // force.
    std::unique_ptr<ScopedFormatSettings> Settings;
    std::unique_ptr<TForm> Form;
    TPzXButtonEdit* Edit = nullptr;
    QStringList Errors;
};

TEST_F(PopUpFixture, APickedDayGoesBackIntoTheEdit)
{
    Edit->SetButtonEditStyle(TButtonEditStyle::besDate);
    Edit->SetText(QStringLiteral("03/04/2025"));
    Edit->ButtonEditClick();
    auto* popUp = FindPopUp<TfrmCalViewPop>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->Visible());
    EXPECT_EQ(popUp->CV->CalendarWidget()->firstDayOfWeek(), Qt::Monday);
    // Read as day/month, 03/04 is 3 April. The date-only style has no time field, so me is null.
    EXPECT_DOUBLE_EQ(popUp->CV->Date(), EncodeDate(2025, 4, 3));
    EXPECT_EQ(popUp->me, nullptr);
    // The pop-up opens right below the edit.
    EXPECT_EQ(popUp->Widget()->pos(), Edit->Widget()->mapToGlobal(QPoint(0, Edit->Height())));
    // Weekends in their colours.
    EXPECT_EQ(popUp->DayColor(EncodeDate(2025, 4, 6)), clRed);
    EXPECT_EQ(popUp->DayColor(EncodeDate(2025, 4, 5)), clBlue);
    ClickDay(popUp, EncodeDate(2025, 4, 10));
    Settle();
    EXPECT_EQ(Edit->Text(), QStringLiteral("10/04/2025"));
    EXPECT_EQ(FindPopUp<TfrmCalViewPop>(), nullptr);
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(PopUpFixture, TheTimeFieldKeepsItsHourAndAnInvalidTimeKeepsThePopUpOpen)
{
    Edit->SetButtonEditStyle(TButtonEditStyle::besDateHHMM);
    Edit->SetText(QStringLiteral("03/04/2025 14:35"));
    Edit->ButtonEditClick();
    auto* popUp = FindPopUp<TfrmCalViewPop>();
    ASSERT_NE(popUp, nullptr);
    ASSERT_NE(popUp->me, nullptr);
    EXPECT_EQ(popUp->me->Text(), QStringLiteral("14:35"));
    EXPECT_EQ(popUp->me->EditMask(), QStringLiteral("!99:99;1; "));
    EXPECT_EQ(popUp->me->BoundLabel()->Caption(), PzLibMessages::TIME_LABEL());

    // The digits fill the mask but make no time. The failed conversion is reported through
    // Application->OnException, the edit keeps its text and the pop-up stays.
    popUp->me->SetText(QStringLiteral("29:99"));
    ClickDay(popUp, EncodeDate(2025, 4, 8));
    Settle();
    ASSERT_EQ(Errors.size(), 1);
    EXPECT_EQ(FindPopUp<TfrmCalViewPop>(), popUp);
    EXPECT_EQ(Edit->Text(), QStringLiteral("03/04/2025 14:35"));

    // The clicked 8 April is still selected, so correcting the time and pressing Return delivers
    // both.
    popUp->me->SetText(QStringLiteral("09:07"));
    QTest::keyClick(popUp->me->EditWidget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(Edit->Text(), QStringLiteral("08/04/2025 09:07"));
}

TEST_F(PopUpFixture, EscapeAndAnOutsideClickCloseWithoutAChange)
{
    Edit->SetButtonEditStyle(TButtonEditStyle::besDate);
    Edit->SetText(QStringLiteral("03/04/2025"));
    Edit->ButtonEditClick();
    auto* popUp = FindPopUp<TfrmCalViewPop>();
    ASSERT_NE(popUp, nullptr);
    QTest::keyClick(popUp->CV->CalendarWidget(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(FindPopUp<TfrmCalViewPop>(), nullptr);
    EXPECT_EQ(Edit->Text(), QStringLiteral("03/04/2025"));

    Edit->ButtonEditClick();
    ASSERT_NE(FindPopUp<TfrmCalViewPop>(), nullptr);
    // The point is inside the 400 by 240 form but on no control: the edit ends at x = 210 and y =
    // 43.
    QTest::mouseClick(Form->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(300, 200));
    Settle();
    EXPECT_EQ(FindPopUp<TfrmCalViewPop>(), nullptr);
    EXPECT_EQ(Edit->Text(), QStringLiteral("03/04/2025"));
}

TEST_F(PopUpFixture, OnlyAButtonEditCanOwnAPopUp)
{
    auto* plain = new TPzXEdit(Form.get());
    plain->SetParent(Form.get());
    plain->SetBounds(60, 80, 100, 23);
    try {
        ShowCalendarPopUp(plain, TButtonEditStyle::besDate);
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("la Funzione TfrmCalPop.GetEditFont non è in grado di restituire un valore valido"));
    }
    try {
        ShowClockPopUp(plain, TButtonEditStyle::besTime);
        FAIL() << "no error";
    } catch (const EComponentError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("la Funzione TfmPzClock.GetEditFont non è in grado di restituire un valore valido"));
    }
    EXPECT_EQ(FindPopUp<TfmCalPopBase>(), nullptr);
    // A hidden edit opens nothing.
    Edit->SetButtonEditStyle(TButtonEditStyle::besDate);
    Edit->Hide();
    Edit->ButtonEditClick();
    EXPECT_EQ(FindPopUp<TfmCalPopBase>(), nullptr);
}

// Adds an edit bound to the single record of an in-memory data set. Post() leaves the set
// browsing, so a test can tell whether a picked day started an edit.
class DBPopUpFixture : public PopUpFixture
{
protected:
    void SetUp() override
    {
        // The override replaces the base SetUp(), which must be called by hand, and first: the
        // edit below needs the form.
        PopUpFixture::SetUp();
        Data.FieldDefs().Add(QStringLiteral("WHEN"), TFieldType::ftDateTime, 0, false);
        Data.CreateDataSet();
        Data.Append();
        Data.FieldByName(QStringLiteral("WHEN"))->SetAsDateTime(EncodeDate(2025, 4, 3));
        Data.Post();
        Source.SetDataSet(&Data);
        DBEdit = new TPzXDBButtonEdit(Form.get());
        DBEdit->SetParent(Form.get());
        DBEdit->SetBounds(60, 60, 150, 23);
        DBEdit->SetDataSource(&Source);
        DBEdit->SetDataField(QStringLiteral("WHEN"));
    }
    TClientDataSet Data;
    TDataSource Source;
    TPzXDBButtonEdit* DBEdit = nullptr;
};

TEST_F(DBPopUpFixture, ADataSetThatCannotEditKeepsItsValue)
{
    ASSERT_EQ(DBEdit->ButtonEditStyle(), TButtonEditStyle::besDate);
    // Without AutoEdit a control cannot put the data set into edit mode by itself, so the click on
    // a day must change neither the state nor the value.
    Source.SetAutoEdit(false);
    DBEdit->ButtonEditClick();
    auto* popUp = FindPopUp<TfrmCalViewPop>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->CanEditOwner());
    // No hand over the days.
    QTableView* table = popUp->CV->CalendarWidget()->findChild<QTableView*>();
    QTest::mouseMove(table->viewport(), table->viewport()->rect().center());
    // Sent directly to the viewport, so the cursor check does not depend on how the platform moves
    // the pointer.
    QMouseEvent move(QEvent::MouseMove, QPointF(table->viewport()->rect().center()), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &move);
    EXPECT_EQ(popUp->CV->Cursor(), crDefault);
    ClickDay(popUp, EncodeDate(2025, 4, 9));
    Settle();
    EXPECT_EQ(Data.State(), TDataSetState::dsBrowse);
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("WHEN"))->AsDateTime(), EncodeDate(2025, 4, 3));
}

TEST_F(DBPopUpFixture, AFieldsOwnDisplayFormatShapesTheText)
{
    // The cast holds because the fixture defines WHEN as ftDateTime.
    static_cast<TDateTimeField*>(Data.FieldByName(QStringLiteral("WHEN")))
        ->SetDisplayFormat(QStringLiteral("yyyy-mm-dd"));
    DBEdit->ButtonEditClick();
    auto* popUp = FindPopUp<TfrmCalViewPop>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->CanEditOwner());
    QTableView* table = popUp->CV->CalendarWidget()->findChild<QTableView*>();
    QMouseEvent move(QEvent::MouseMove, QPointF(table->viewport()->rect().center()), QPointF(), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(table->viewport(), &move);
    EXPECT_EQ(popUp->CV->Cursor(), crHandPoint);
    ClickDay(popUp, EncodeDate(2025, 4, 9));
    Settle();
    EXPECT_EQ(Data.State(), TDataSetState::dsEdit);
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("WHEN"))->AsDateTime(), EncodeDate(2025, 4, 9));
    EXPECT_EQ(Data.FieldByName(QStringLiteral("WHEN"))->DisplayText(), QStringLiteral("2025-04-09"));
    // Leaving the edit writes nothing it cannot read back.
    DBEdit->SetFocus();
    QCoreApplication::processEvents();
    // Moving the focus away is when an edit hands over its text. 2025-04-09 does not follow the
    // dd/mm/yyyy in force, so an attempt to read it that way could end up in Errors.
    Edit->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Errors.isEmpty());
    Data.Post();
    EXPECT_DOUBLE_EQ(Data.FieldByName(QStringLiteral("WHEN"))->AsDateTime(), EncodeDate(2025, 4, 9));
}

TEST(PzClock, StaysAHundredSquareAndDrawsItsHandsAtTheComputedEnds)
{
    TForm* form = NewForm<TForm>(nullptr);
    std::unique_ptr<TForm> owner(form);
    auto* clock = new TPzClock(form);
    clock->SetParent(form);
    clock->SetBounds(10, 10, 200, 50);
    EXPECT_EQ(clock->Width(), 100);
    EXPECT_EQ(clock->Height(), 100);
    EXPECT_EQ(clock->Centre(), QPoint(50, 50));
    // At 3:00:30 the hands point right, up and down, so no tip is covered by another hand when the
    // pixels are compared.
    clock->UpdateClock(EncodeTime(3, 0, 30, 0));
    form->Show();
    const QImage image = clock->Grab();
    EXPECT_EQ(image.size(), QSize(100, 100));
    struct TCase
    {
        const TClockIndicator* Hand;
        double Angle;
        TColor Color;
    };
    const TCase cases[] = {
        {clock->HoursIndicator(), clock->HoursAngle(), clBlack},
        {clock->MinutesIndicator(), clock->MinutesAngle(), clGray},
        {clock->SecondsIndicator(), clock->SecondsAngle(), clRed},
    };
    for (const TCase& c : cases) {
        const QPoint tip = c.Hand->TipPoint(clock->Centre(), c.Angle);
        EXPECT_EQ(image.pixelColor(tip), ColorToQColor(c.Color)) << tip.x() << "," << tip.y();
    }
    // Three o'clock: the hour hand points right, the minutes hand up.
    EXPECT_EQ(clock->HoursIndicator()->TipPoint(clock->Centre(), clock->HoursAngle()), QPoint(78, 50));
    // The hands reach 28, 36 and 40 pixels from the centre, with y growing downwards. The 30
    // seconds do not turn the minute hand: half a minute is 3 degrees and would shift its tip by
    // nearly 2 pixels.
    EXPECT_EQ(clock->MinutesIndicator()->TipPoint(clock->Centre(), clock->MinutesAngle()), QPoint(50, 14));
    EXPECT_EQ(clock->SecondsIndicator()->TipPoint(clock->Centre(), clock->SecondsAngle()), QPoint(50, 90));
    // The face's magenta shows the control's colour.
    clock->SetColor(clYellow);
    EXPECT_EQ(clock->Grab().pixelColor(1, 1), ColorToQColor(clYellow));

    // A picture that is no bitmap turns Transparent off, and it stays off.
    EXPECT_THROW(clock->SetHour(24), EConvertError);
    TPicture png;
    TPngImage image2;
    png.SetGraphic(&image2);
    clock->SetPicture(&png);
    EXPECT_FALSE(clock->Transparent());
    // The setter has no effect while such a picture is in place.
    clock->SetTransparent(true);
    EXPECT_FALSE(clock->Transparent());
}

TEST_F(PopUpFixture, TheTimePickerKeepsClockAndSpinEditsInStep)
{
    Edit->SetButtonEditStyle(TButtonEditStyle::besTime);
    Edit->SetText(QStringLiteral("09:05"));
    Edit->ButtonEditClick();
    auto* popUp = FindPopUp<TfmPzClock>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_FALSE(popUp->InputSeconds());
    EXPECT_EQ(popUp->PzClock->Hour(), 9);
    EXPECT_EQ(popUp->PzClock->Minutes(), 5);
    EXPECT_FALSE(popUp->PzClock->SecondsIndicator()->Visible());
    EXPECT_FALSE(popUp->seSeconds->Visible());
    EXPECT_EQ(popUp->seHours->Left(), 12 + 24);
    EXPECT_EQ(popUp->seHours->Value(), 9);
    EXPECT_EQ(popUp->seMinutes->Value(), 5);
    // A change in a spin edit reaches the clock at once; Return on the clock then accepts the
    // time.
    popUp->seMinutes->SetValue(42);
    EXPECT_EQ(popUp->PzClock->Minutes(), 42);
    QTest::keyClick(popUp->PzClock->Widget(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(FindPopUp<TfmPzClock>(), nullptr);
    EXPECT_EQ(Edit->Text(), QStringLiteral("09:42"));

    // With seconds: a click on the clock accepts; Escape leaves the text.
    Edit->SetButtonEditStyle(TButtonEditStyle::besTimeHHMMSS);
    // This style has no mask of its own: the time style's one goes.
    Edit->SetEditMask(QString());
    Edit->SetText(QStringLiteral("10:11:12"));
    Edit->ButtonEditClick();
    // The first window has been freed, so the pointer must be fetched again.
    popUp = FindPopUp<TfmPzClock>();
    ASSERT_NE(popUp, nullptr);
    EXPECT_TRUE(popUp->PzClock->SecondsIndicator()->Visible());
    EXPECT_EQ(popUp->seSeconds->Value(), 12);
    QTest::keyClick(popUp->PzClock->Widget(), Qt::Key_Escape);
    Settle();
    EXPECT_EQ(Edit->Text(), QStringLiteral("10:11:12"));
    Edit->ButtonEditClick();
    popUp = FindPopUp<TfmPzClock>();
    ASSERT_NE(popUp, nullptr);
    popUp->seHours->SetValue(23);
    // The click accepts the time as it stands and takes none from the point: 23 comes from the
    // spin edit, 11:12 from the edit's text.
    QTest::mouseClick(popUp->PzClock->Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    Settle();
    EXPECT_EQ(Edit->Text(), QStringLiteral("23:11:12"));
}

} // namespace
