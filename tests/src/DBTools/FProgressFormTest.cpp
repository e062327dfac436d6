/*
 * Checks the percent calculation and the progress dialog that long operations show. StartProgress
 * or StartDetailProgress opens the dialog behind the global fmProgressForm, the step functions
 * move its bars and answer whether the operation may go on, and EndProgress frees it. The answer
 * turns false once the user has stopped the run, so an operation has to look at it after each
 * step. Stops are tried by key, by closing the window and from inside another modal window.
 */
#include "FProgressForm.h"

#include "UFrameWorkConst.h"

#include "ExtCtrls.h"
#include "ProgressBar.h"
#include "StdCtrls.h"

#include <QCoreApplication>
#include <QTimer>
#include <climits>
#include <memory>

#include "Forms.h"
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DbWindowsProgressTest : public ::testing::Test
{
protected:
    // The dialog is global and would otherwise carry over into the next test; one of them asserts
    // that none exists when it starts.
    void TearDown() override { EndProgress(); }
    // Sends the key straight to the dialog's widget, so a run must have been started before.
    static void Press(Qt::Key key) { QTest::keyClick(fmProgressForm->Widget(), key); }
};

TEST(DbWindowsProgressPercent, RoundsAndIsNotLimited)
{
    struct Case
    {
        int Position, Range, Percent;
    };
    // Halves go to the even neighbour: 1 of 8 is 12.5 and gives 12, 3 of 8 is 37.5 and gives 38. A
    // negative position gives 0 and an empty range 100, while a position past the range may exceed
    // 100. A result too large for an int stays at INT_MAX.
    const Case cases[] = {
        {0, 10, 0},  {-3, 10, 0}, {1, 3, 33},  {2, 3, 67},         {1, 8, 12} /* 12.5: half to even */,
        {3, 8, 38},  {15, 10, 150}, {5, 0, 100}, {30000000, 60000000, 50} /* the product needs 64 bits */,
        {INT_MAX, 1, INT_MAX} /* far past the range */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressPercent(c.Position, c.Range), c.Percent) << c.Position << "/" << c.Range;
}

TEST_F(DbWindowsProgressTest, StepsShowTextAndPercentAndEscStopsAStoppableRun)
{
    StartProgress(QStringLiteral("Verifica"), 12, true, 2, 1, false);
    ASSERT_NE(fmProgressForm, nullptr);
    EXPECT_TRUE(fmProgressForm->Visible());
    EXPECT_EQ(fmProgressForm->lbOperazione->Caption(), QStringLiteral("Verifica"));
    EXPECT_EQ(fmProgressForm->Caption(),
              UFrameWorkConst::OPERATION_IN_PROGRESS() + QStringLiteral(" - ") + UFrameWorkConst::ESC_TO_BREAK());
    EXPECT_FALSE(fmProgressForm->paDetail->Visible());
    EXPECT_TRUE(fmProgressForm->lbOperazione->Font()->Style().Contains(TFontStyle::fsBold));

    // The position counts from 0 whatever Min is; Min narrows the range (10).
    EXPECT_TRUE(StepProgress(1, QStringLiteral("CUSTOMERS")));
    EXPECT_EQ(fmProgressForm->pb->Position(), 10);
    EXPECT_EQ(fmProgressForm->lbDescrizione->Caption(), QStringLiteral("CUSTOMERS"));
    // The 4 is added to the 1 already counted, so the bar stands at 5 of 10, which is 50 percent.
    EXPECT_TRUE(fmProgressForm->DefaultProgressHandler(QStringLiteral("ORDERS"), 4));
    EXPECT_EQ(fmProgressForm->pb->Position(), 50);

    Press(Qt::Key_Escape);
    // Escape clears this flag and leaves the dialog open; the operation learns of it from its next
    // step.
    EXPECT_FALSE(fmProgressForm->ActiveProgress);
    EXPECT_FALSE(StepProgress(1, QStringLiteral("ITEMS")));
    // A step after the stop shows nothing.
    EXPECT_EQ(fmProgressForm->lbDescrizione->Caption(), QStringLiteral("ORDERS"));
    EXPECT_EQ(fmProgressForm->pb->Position(), 50);
}

TEST_F(DbWindowsProgressTest, EscDoesNothingInARunThatCannotStopButClosingStopsIt)
{
    StartProgress(QStringLiteral("Genera"), 4, false, 0, 1, false);
    // The hint about Esc is left out of the caption when the run cannot be stopped by it.
    EXPECT_EQ(fmProgressForm->Caption(), UFrameWorkConst::OPERATION_IN_PROGRESS());
    Press(Qt::Key_Escape);
    Press(Qt::Key_A);
    EXPECT_TRUE(StepProgress(1, QStringLiteral("uno")));
    EXPECT_EQ(fmProgressForm->pb->Position(), 25);
    // Closing the window counts as a stop even here, so the step after it answers false.
    fmProgressForm->Close();
    EXPECT_FALSE(StepProgress(1, QStringLiteral("due")));
}

TEST_F(DbWindowsProgressTest, DetailBarWithoutADialogOpensOneWithTheDetailHidden)
{
    ASSERT_EQ(fmProgressForm, nullptr);
    StartDetailProgress(QStringLiteral("Righe"), 4, true, 0);
    ASSERT_NE(fmProgressForm, nullptr);
    EXPECT_FALSE(fmProgressForm->paDetail->Visible());
    EXPECT_TRUE(fmProgressForm->ActiveProgress);
    EXPECT_EQ(fmProgressForm->lbOperazioneDetail->Caption(), QStringLiteral("Righe"));
    EXPECT_TRUE(StepDetailProgress(3, QStringLiteral("riga 3")));
    EXPECT_EQ(fmProgressForm->pbDetail->Position(), 75);
    // Detail steps move their own bar (3 of 4 is 75 percent) and leave the main one alone.
    EXPECT_EQ(fmProgressForm->pb->Position(), 0);
    EXPECT_EQ(fmProgressForm->lbDescrizioneDetail->Caption(), QStringLiteral("riga 3"));
}

TEST_F(DbWindowsProgressTest, ShowDetailShowsTheDetailPanelAndEndFreesTheDialog)
{
    StartProgress(QStringLiteral("Importa"), 2, true, 0, 1, true);
    EXPECT_TRUE(fmProgressForm->paDetail->Visible());
    // Measured while the detail panel is visible, to be compared with the dialog of the next run,
    // which has none.
    const int tall = fmProgressForm->ClientHeight();
    StartDetailProgress(QStringLiteral("Tabella"), 10, true, 0);
    EXPECT_TRUE(fmProgressForm->paDetail->Visible());
    EXPECT_TRUE(StepDetailProgress(1, QString()));
    EXPECT_EQ(fmProgressForm->pbDetail->Position(), 10);
    EndProgress();
    EXPECT_EQ(fmProgressForm, nullptr);
    // Without a dialog a step answers "stop".
    EXPECT_FALSE(StepProgress(1, QString()));
    // The next run gets a new, smaller dialog.
    StartProgress(QStringLiteral("Altro"), 2, true, 0, 1, false);
    EXPECT_LT(fmProgressForm->ClientHeight(), tall);
    EXPECT_EQ(fmProgressForm->lbDescrizione->Caption(), QString());
}

TEST_F(DbWindowsProgressTest, SpinnerTurnsAndPaints)
{
    StartProgress(QStringLiteral("Lavoro"), 2, true, 0, 1, false);
    // The spinner is kept square, as wide as the panel is high.
    EXPECT_EQ(fmProgressForm->SkAnimatedImage->Width(), fmProgressForm->ClientPanel->Height());
    const QImage before = fmProgressForm->Grab();
    const int phase = fmProgressForm->SpinnerPhase();
    auto* timer = static_cast<TTimer*>(nullptr);
    // The timer is reached through the form's list of components, where it is recognised by its
    // type.
    for (int i = 0; i < fmProgressForm->ComponentCount(); ++i)
        if (auto* t = dynamic_cast<TTimer*>(fmProgressForm->Components(i)))
            timer = t;
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->Enabled());
    // Ticking by hand avoids waiting for the interval. The phase runs from 0 to 11, so after 11 it
    // returns to 0.
    timer->Tick();
    EXPECT_EQ(fmProgressForm->SpinnerPhase(), (phase + 1) % 12);
    EXPECT_NE(fmProgressForm->Grab(), before);
}

} // namespace

namespace {

TEST_F(DbWindowsProgressTest, AnEscWaitingInTheQueueStopsTheStepThatHandlesIt)
{
    StartProgress(QStringLiteral("Coda"), 3, true, 0, 1, false);
    EXPECT_TRUE(StepProgress(1, QStringLiteral("uno")));
    // Pressed while the first item ran: the key waits for the next step.
    QCoreApplication::postEvent(fmProgressForm->Widget(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // The step handles the waiting events before it shows its own text. The queued Esc therefore
    // stops this very step, and the description keeps "uno".
    EXPECT_FALSE(StepProgress(1, QStringLiteral("due")));
    EXPECT_EQ(fmProgressForm->lbDescrizione->Caption(), QStringLiteral("uno"));
}

} // namespace

namespace {

// Counts the blocking notices a window gets from the window system.
class BlockWatch : public QObject
{
public:
    bool Blocked = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::WindowBlocked)
            Blocked = true;
        else if (event->type() == QEvent::WindowUnblocked)
            Blocked = false;
        // Returning false passes the event on, so watching does not change how the window behaves.
        return false;
    }
};

// An operation run from a modal window (the database structure window is
// one): its progress dialog takes input, so Esc can stop it.
TEST_F(DbWindowsProgressTest, ADialogOpenedFromAModalWindowIsNotBlockedByIt)
{
    // Creates the dialog and hides it again, so that the watch is already installed when the modal
    // window opens.
    StartProgress(QStringLiteral("Prima"), 2, true, 0, 1, false);
    fmProgressForm->Hide();
    BlockWatch watch;
    fmProgressForm->Widget()->installEventFilter(&watch);
    std::unique_ptr<TForm> modal(NewForm<TForm>(nullptr));
    // Both start at the failing value, so the test cannot pass if the callback never runs.
    bool stopped = false, blocked = true;
    QTimer::singleShot(0, [&] {
        StartProgress(QStringLiteral("Dentro"), 2, true, 0, 1, false);
        // Lets pending notices reach the watch before its state is read.
        QCoreApplication::processEvents();
        blocked = watch.Blocked;
        Press(Qt::Key_Escape);
        stopped = !StepProgress(1, QString());
        // Ends the modal loop; without it ShowModal would not return.
        modal->SetModalResult(mrOk);
    });
    modal->ShowModal();
    fmProgressForm->Widget()->removeEventFilter(&watch);
    EXPECT_FALSE(blocked);
    EXPECT_TRUE(stopped);
}

} // namespace
