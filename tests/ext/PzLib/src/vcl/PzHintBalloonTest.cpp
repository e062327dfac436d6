/*
 * Checks a hint window that stays invisible itself and shows its hints in a balloon with a title
 * and a text. ActivateHintData takes the title and text from the hint and the control, chooses an
 * arrow position from the place on the screen, and shows the balloon, which later hides itself by
 * a timer. Most tests call the window directly; the last one goes the whole way from a tooltip
 * event through the application's hint handler and hint window class.
 */
#include "PzHintBalloon.h"
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "Forms.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

class PzHintBalloonFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Window = std::make_unique<TPzHintBalloonWindow>(nullptr);
    }
    void TearDown() override
    {
        // The window has no owner and belongs to the fixture. It goes first, before the form that
        // owns the controls it was given.
        Window.reset();
        Form.reset();
    }
    std::unique_ptr<TForm> Form;
    std::unique_ptr<TPzHintBalloonWindow> Window;
};

TEST_F(PzHintBalloonFixture, TitleAndTextComeFromTheBoundCaptionOrTheHintParts)
{
    auto* panel = new TPzXPanel(Form.get());
    auto* edit = new TPzXEdit(Form.get());
    edit->SetBoundCaption(QStringLiteral("Customer"));
    auto* plainEdit = new TPzXEdit(Form.get());
    struct TCase
    {
        TControl* Control;
        const char* ControlHint;
        const char* Hint;
        const char* Title;
        const char* Text;
    };
    // Without a bound caption the passed hint is the title, and the part of the control's hint
    // after the bar is the text, dropped when it equals the title. With a bound caption,
    // "Customer" becomes the title and the passed hint "Code" moves down to the text, so "Details"
    // is not shown. A null control leaves just the title.
    const TCase cases[] = {
        {panel, "Short|The long part", "Short", "Short", "The long part"},
        {panel, "Only a title", "Only a title", "Only a title", ""},
        {panel, "Same|Same", "Same", "Same", ""},
        {edit, "Code|Details", "Code", "Customer", "Code"},
        {plainEdit, "", "Plain", "Plain", ""},
        {nullptr, "", "No control", "No control", ""},
    };
    for (const TCase& c : cases) {
        if (c.Control)
            c.Control->SetHint(QString::fromLatin1(c.ControlHint));
        Window->ActivateHintData(QRect(100, 100, 80, 20), QString::fromLatin1(c.Hint), c.Control);
        EXPECT_TRUE(Window->Balloon()->ShowingHint()) << c.Hint;
        EXPECT_EQ(Window->Balloon()->Title(), QString::fromLatin1(c.Title)) << c.Hint;
        EXPECT_EQ(Window->Balloon()->Description(), QString::fromLatin1(c.Text)) << c.Hint;
    }
    // The window itself never shows, and an empty hint shows nothing.
    EXPECT_FALSE(Window->Widget()->isVisible());
    // Hides the balloon of the last row, so that the checks below can only see one shown by the
    // calls that follow them.
    Window->Balloon()->HideHint();
    Window->ActivateHintData(QRect(100, 100, 80, 20), QString(), panel);
    EXPECT_FALSE(Window->Balloon()->ShowingHint());
    // Called without hint data, the window shows nothing even for a text that is not empty.
    Window->ActivateHint(QRect(100, 100, 80, 20), QStringLiteral("plain"));
    EXPECT_FALSE(Window->Balloon()->ShowingHint());
    EXPECT_FALSE(Window->Widget()->isVisible());
}

TEST_F(PzHintBalloonFixture, PlacementByTheQuarterOfTheScreen)
{
    // The screen's real size supplies the limits, so the rows hold at different resolutions.
    const TMonitor monitor = Screen->MonitorFromWidget(Window->Widget());
    const int hw = monitor.BoundsRect.width() / 2;
    const int hh = monitor.BoundsRect.height() / 2;
    using P = TPzHintBalloonWindowPosition;
    struct TCase
    {
        QRect Rect;
        P Position;
        QPoint At;
    };
    // The position names the corner opposite the quarter the rectangle starts in. Exactly hw or hh
    // still counts as left or top; one pixel more changes sides. In the upper right the balloon
    // moves up by 10, from 40 to 30. In the lower rows it moves up by the rectangle's height: hh +
    // 5 - 30 is hh - 25. No coordinate goes below 10, so (3, 4) becomes (10, 10), and 15 - 10 = 5
    // is raised to 10.
    const TCase cases[] = {
        {QRect(50, 40, 80, 20), P::blnArrowBottomRight, QPoint(50, 40)},
        {QRect(hw, hh, 80, 20), P::blnArrowBottomRight, QPoint(hw, hh)},
        {QRect(hw + 1, 40, 80, 20), P::blnArrowBottomLeft, QPoint(hw + 1, 30)},
        {QRect(50, hh + 1, 80, 20), P::blnArrowTopRight, QPoint(50, hh - 19)},
        {QRect(hw + 5, hh + 5, 80, 30), P::blnArrowTopLeft, QPoint(hw + 5, hh - 25)},
        {QRect(3, 4, 80, 20), P::blnArrowBottomRight, QPoint(10, 10)},
        {QRect(hw + 1, 15, 80, 20), P::blnArrowBottomLeft, QPoint(hw + 1, 10)},
    };
    for (const TCase& c : cases) {
        Window->ActivateHintData(c.Rect, QStringLiteral("hint"), nullptr);
        EXPECT_EQ(Window->LastPosition(), c.Position) << c.Rect.x() << "," << c.Rect.y();
        EXPECT_EQ(Window->Balloon()->ShownAt(), c.At) << c.Rect.x() << "," << c.Rect.y();
    }
}

TEST_F(PzHintBalloonFixture, TheBalloonHasABoldTitleAndHidesItselfAfterTwoSeconds)
{
    Window->ShowBalloon(QPoint(20, 20), QStringLiteral("Title"), QStringLiteral("Text"),
                        TPzHintBalloonWindowType::blnError, TPzHintBalloonWindowPosition::blnArrowTopLeft);
    TBalloonHint* balloon = Window->Balloon();
    // No delay, so the balloon widget can be examined right after the call.
    EXPECT_EQ(balloon->Delay(), 0);
    EXPECT_EQ(balloon->Style(), TBalloonHintStyle::bhsBalloon);
    QWidget* shown = balloon->BalloonWidget();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    // The balloon must not take activation away from the window the user is working in.
    EXPECT_FALSE(shown->isActiveWindow());
    EXPECT_TRUE(shown->windowFlags() & Qt::FramelessWindowHint);
    const QList<QLabel*> labels = shown->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_EQ(labels[0]->text(), QStringLiteral("Title"));
    EXPECT_TRUE(labels[0]->font().bold());
    EXPECT_EQ(labels[1]->text(), QStringLiteral("Text"));
    EXPECT_FALSE(labels[1]->font().bold());

    QTimer* timer = balloon->HideTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 2000);
    EXPECT_TRUE(timer->isSingleShot());
    // Called directly instead of waiting two seconds. The balloon drops its timer here, so the
    // local timer pointer must not be used afterwards.
    balloon->HideTimerExpired();
    EXPECT_FALSE(balloon->ShowingHint());
    EXPECT_EQ(balloon->HideTimer(), nullptr);
}

TEST_F(PzHintBalloonFixture, TheApplicationShowsHintsThroughItsHintWindowClass)
{
    auto* edit = new TPzXEdit(Form.get());
    edit->SetParent(Form.get());
    edit->SetBoundCaption(QStringLiteral("Amount"));
    edit->SetHint(QStringLiteral("The total|With taxes"));
    edit->SetShowHint(true);
    Form->Show();
    // Both settings belong to the application and outlast this test, so they are saved before
    // being replaced.
    const QString savedClass = Application->HintWindowClass();
    const TShowHintEvent savedHandler = Application->OnShowHint;
    Application->SetHintWindowClass(QStringLiteral("TPzHintBalloonWindow"));
    // Passes the control along as hint data, which is how the balloon window gets at the bound
    // caption it uses as title.
    Application->OnShowHint = [](QString&, bool&, THintInfo& info) {
        if (dynamic_cast<TWinControl*>(info.HintControl))
            info.HintData = info.HintControl;
    };
    // A tooltip event sent by hand replaces the wait for a resting mouse pointer.
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), edit->Widget()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(edit->Widget(), &help);
    auto* window = dynamic_cast<TPzHintBalloonWindow*>(ApplicationHintWindow());
    // Restored before the assertion below, because a failing ASSERT_NE leaves the test at once and
    // would keep the changed settings for later tests.
    Application->SetHintWindowClass(savedClass);
    Application->OnShowHint = savedHandler;
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->Balloon()->ShowingHint());
    EXPECT_EQ(window->Balloon()->Title(), QStringLiteral("Amount"));
    // On this route the whole hint arrives, bar included, and becomes the text unsplit because the
    // title comes from the bound caption.
    EXPECT_EQ(window->Balloon()->Description(), QStringLiteral("The total|With taxes"));
    // The hint window is the application's and not the fixture's, so TearDown would not take this
    // balloon down.
    window->Balloon()->HideHint();
}

} // namespace
