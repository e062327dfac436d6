/*
 * Checks the layout and state of container controls and a progress bar, both through their VCL
 * properties and through the Qt widgets beneath them. Each test creates its control with the
 * fixture's fresh form as owner, changes properties and reads the outcome at once. Only the tab
 * control test shows the form, because it sends mouse clicks.
 */
#include "VclTestSupport.h"

#include "ExtCtrls.h"
#include "FlowPanel.h"
#include "ProgressBar.h"
#include "TabControl.h"

#include <QScrollArea>
#include <QProgressBar>
#include <QTabBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

class LayoutControlsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 500, 400);
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(LayoutControlsFixture, AFlowPanelWrapsItsChildrenAndFollowsTheirRows)
{
    auto* flow = new TFlowPanel(Form.get());
    flow->SetParent(Form.get());
    flow->SetBevelOuter(TBevelCut::bvNone);
    flow->SetBounds(0, 0, 230, 10);
    flow->SetControlMargin(5);
    flow->SetAutoSize(true);
    QList<TPanel*> cells;
    for (int i = 0; i < 5; ++i) {
        auto* cell = new TPanel(Form.get());
        cell->SetBounds(0, 0, 100, i == 1 ? 60 : 40);
        cell->SetParent(flow);
        cells << cell;
    }
    // Two 110-pixel cells a row in 230 pixels.
    const QList<QPoint> places = {QPoint(5, 5), QPoint(115, 5), QPoint(5, 75), QPoint(115, 75), QPoint(5, 125)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(cells[i]->BoundsRect().topLeft(), places[i]) << i;
    // The margin surrounds each cell, so a row is its tallest cell plus 10. The first row is 60 +
    // 10 = 70 high, the others 50, which puts the second row's cells at 70 + 5 = 75.
    EXPECT_EQ(flow->Height(), 70 + 50 + 50);

    // Hiding the fifth cell empties the third row, and its 50 pixels go. At width 400 three cells
    // fit, the third at 2 * 110 + 5 = 225, and the fourth wraps.
    cells[4]->Hide();
    EXPECT_EQ(flow->Height(), 70 + 50);
    flow->SetWidth(400);
    EXPECT_EQ(cells[2]->Left(), 225);
    EXPECT_EQ(flow->Height(), 70 + 50);
}

TEST_F(LayoutControlsFixture, AHiddenScrollBoxAlignsToItsRealClientArea)
{
    auto* box = new TScrollBox(Form.get());
    box->SetParent(Form.get());
    box->SetBounds(0, 0, 200, 150);
    auto* top = new TPanel(Form.get());
    top->SetParent(box);
    top->SetAlign(TAlign::alTop);
    // The frame width depends on the Qt style, so it is read from the widget. The form is never
    // shown, so the sizes must be right without a visible layout pass.
    const int frame = static_cast<QScrollArea*>(box->Widget())->frameWidth();
    EXPECT_EQ(box->ClientWidth(), 200 - 2 * frame);
    EXPECT_EQ(top->Width(), 200 - 2 * frame);
}

TEST_F(LayoutControlsFixture, ATabControlKeepsItsTabsAndMayRefuseAChange)
{
    auto* tabs = new TTabControl(Form.get());
    tabs->SetParent(Form.get());
    tabs->SetBounds(0, 0, 300, 200);
    tabs->Tabs()->Add(QStringLiteral("One"));
    tabs->Tabs()->Add(QStringLiteral("Two"));
    tabs->Tabs()->Add(QStringLiteral("Three"));
    EXPECT_EQ(tabs->TabBarWidget()->count(), 3);
    tabs->SetTabIndex(1);
    EXPECT_EQ(tabs->TabIndex(), 1);
    // The index is kept, not the tab: 1 meant "Two" before the deletion and means "Three" after
    // it. An index past the end, such as 7, is ignored.
    tabs->Tabs()->Delete(0);
    EXPECT_EQ(tabs->TabBarWidget()->tabText(0), QStringLiteral("Two"));
    EXPECT_EQ(tabs->TabIndex(), 1);
    tabs->SetTabIndex(7);
    EXPECT_EQ(tabs->TabIndex(), 1);

    int changes = 0;
    bool allow = false;
    // Set before the handlers are attached, so this change is neither vetoed nor counted.
    tabs->SetTabIndex(0);
    tabs->OnChanging = [&](TObject*, bool& ok) { ok = allow; };
    tabs->OnChange = [&](TObject*) { ++changes; };
    Form->Show();
    QCoreApplication::processEvents();
    QTest::mouseClick(tabs->TabBarWidget(), Qt::LeftButton, {}, tabs->TabRect(1).center());
    EXPECT_EQ(tabs->TabIndex(), 0);
    EXPECT_EQ(changes, 0);
    allow = true;
    QTest::mouseClick(tabs->TabBarWidget(), Qt::LeftButton, {}, tabs->TabRect(1).center());
    EXPECT_EQ(tabs->TabIndex(), 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(tabs->IndexOfTabAt(tabs->TabRect(0).center().x(), tabs->TabRect(0).center().y()), 0);
    // The children share the area below the tabs.
    auto* child = new TPanel(Form.get());
    child->SetParent(tabs);
    child->SetAlign(TAlign::alClient);
    EXPECT_GE(child->Top(), tabs->TabRect(0).bottom());
}

TEST_F(LayoutControlsFixture, AProgressBarStepsAroundAndShowsAMarqueeAsAnEmptyRange)
{
    auto* bar = new TProgressBar(Form.get());
    bar->SetMax(25);
    bar->SetStep(10);
    bar->StepIt();
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 20);
    // Stepping past the maximum wraps by subtracting it: 20 + 10 = 30, and 30 - 25 = 5. Setting a
    // position directly clamps instead, so 99 becomes 25.
    bar->StepIt();
    EXPECT_EQ(bar->Position(), 5);
    bar->SetPosition(99);
    EXPECT_EQ(bar->Position(), 25);
    // Qt draws a busy indicator when minimum and maximum are both 0. Returning to the normal style
    // has to bring back both the range and the position.
    bar->SetStyle(TProgressBarStyle::pbstMarquee);
    EXPECT_EQ(bar->BarWidget()->maximum(), 0);
    bar->SetStyle(TProgressBarStyle::pbstNormal);
    EXPECT_EQ(bar->BarWidget()->maximum(), 25);
    EXPECT_EQ(bar->BarWidget()->value(), 25);
}

} // namespace
