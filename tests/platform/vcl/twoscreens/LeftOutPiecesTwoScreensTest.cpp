#include "Controls.h"
#include "ExtCtrls.h"
#include "Font.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QFontInfo>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A form moved between a monitor at pixel ratio 1 and one at pixel ratio 2
// (TwoScreensMain.cpp). Qt scales the window itself and keeps the logical
// resolution at 96 on both, so the form's PixelsPerInch stays 96, the
// monitor-DPI events do not fire (their handlers would scale a second time),
// the layout keeps its logical figures and only the picture doubles.
class LeftOutPiecesTwoScreens : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        Form.reset(NewForm<TForm>(nullptr));
        Form->OnBeforeMonitorDpiChanged = [this](TObject*, int, int) { ++DpiNotices; };
        Form->OnAfterMonitorDpiChanged = [this](TObject*, int, int) { ++DpiNotices; };
        Form->SetBounds(100, 100, 300, 200);
        Form->SetClientWidth(300);
        Form->SetClientHeight(200);
        Form->Font()->SetHeight(-12);
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetAlign(TAlign::alTop);
        Panel->SetHeight(41);
        Button = new TButton(Form.get());
        Button->SetParent(Form.get());
        Button->SetBounds(10, 60, 75, 25);
        Form->Show();
        QApplication::processEvents();
    }
    void MoveTo(int left)
    {
        Form->SetLeft(left);
        QApplication::processEvents();
    }

    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TButton* Button = nullptr;
    int DpiNotices = 0;
};

TEST_F(LeftOutPiecesTwoScreens, MovingAFormBetweenMonitorsScalesOnlyThePicture)
{
    struct Step
    {
        const char* name;
        int left;
        const char* screen;
        int monitor;
        int ratio;
    };
    // The monitors' figures are those of TwoScreensMain.cpp.
    const Step steps[] = {
        {"on the left monitor", 100, "Left", 0, 1},
        {"moved to the right monitor", 1100, "Right", 1, 2},
        {"further right on the same monitor", 1300, "Right", 1, 2},
        {"back on the left monitor", 200, "Left", 0, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        MoveTo(s.left);
        ASSERT_NE(Form->Widget()->screen(), nullptr);
        EXPECT_EQ(Form->Widget()->screen()->name(), QString::fromLatin1(s.screen));
        const TMonitor monitor = Screen->MonitorFromWidget(Form->Widget());
        EXPECT_EQ(monitor.MonitorNum, s.monitor);
        EXPECT_EQ(monitor.BoundsRect, QRect(s.monitor * 1000, 0, 1000, 800));
        EXPECT_EQ(monitor.PixelsPerInch, 96);
        EXPECT_EQ(Form->Left(), s.left);
        EXPECT_EQ(Form->ClientWidth(), 300);
        EXPECT_EQ(Form->ClientHeight(), 200);
        EXPECT_EQ(Panel->BoundsRect(), QRect(0, 0, 300, 41));
        EXPECT_EQ(Button->BoundsRect(), QRect(10, 60, 75, 25));
        EXPECT_EQ(Button->Widget()->geometry(), QRect(10, 60, 75, 25));
        EXPECT_EQ(Form->Widget()->grab().size(), QSize(300, 200) * s.ratio);
        EXPECT_EQ(Button->Widget()->grab().size(), QSize(75, 25) * s.ratio);
        EXPECT_EQ(Form->PixelsPerInch(), 96);
        EXPECT_EQ(Form->CurrentPPI(), 96);
        EXPECT_EQ(Form->Font()->Height(), -12);
        EXPECT_EQ(QFontInfo(Button->Widget()->font()).pixelSize(), 12);
        EXPECT_EQ(DpiNotices, 0);
    }
}

} // namespace
