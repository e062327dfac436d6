/*
 * Checks where child controls end up when their parent lays them out by alignment or anchors, and
 * what a parent does with its children when it is deleted or given a new parent. The layout tests
 * share a fixture with a panel of known size, so each expected rectangle can be worked out by
 * hand. Setting an alignment, resizing the panel or hiding a child is enough to start the layout;
 * no test calls it directly.
 */
#include "ExtCtrls.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

struct TAlignCase
{
    const char* Name;
    TAlign Align;
    QRect Expected;
};

// A 200x100 panel without bevels; each child starts at (5, 5, 30, 20).
class AlignFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Panel = new TPanel(Form.get());
        Panel->SetBevelOuter(TBevelCut::bvNone);
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 200, 100);
    }
    // The bounds are set before the alignment, so the layout starts from a size of 30x20 and keeps
    // the dimension that the alignment does not stretch. The form owns the child while the panel
    // is its parent.
    TPanel* Child(TAlign align)
    {
        auto* c = new TPanel(Form.get());
        c->SetBounds(5, 5, 30, 20);
        c->SetParent(Panel);
        c->SetAlign(align);
        return c;
    }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
};

TEST_F(AlignFixture, EachAlignmentTakesItsEdgeOfTheClientArea)
{
    // Bottom starts at 100 - 20 = 80 and right at 200 - 30 = 170.
    const TAlignCase cases[] = {
        {"none", TAlign::alNone, QRect(5, 5, 30, 20)},
        {"top", TAlign::alTop, QRect(0, 0, 200, 20)},
        {"bottom", TAlign::alBottom, QRect(0, 80, 200, 20)},
        {"left", TAlign::alLeft, QRect(0, 0, 30, 100)},
        {"right", TAlign::alRight, QRect(170, 0, 30, 100)},
        {"client", TAlign::alClient, QRect(0, 0, 200, 100)},
    };
    for (const auto& c : cases) {
        TPanel* child = Child(c.Align);
        EXPECT_EQ(child->BoundsRect(), c.Expected) << c.Name;
        EXPECT_EQ(child->Widget()->geometry(), c.Expected) << c.Name;
        // Frees the edge before the next case; a top child left behind would take 20 pixels from
        // the ones after it.
        delete child;
    }
}

TEST_F(AlignFixture, TopAndBottomGoFirstLeftAndRightShareTheRestClientFillsTheHole)
{
    TPanel* top = Child(TAlign::alTop);
    TPanel* bottom = Child(TAlign::alBottom);
    TPanel* left = Child(TAlign::alLeft);
    TPanel* right = Child(TAlign::alRight);
    TPanel* client = Child(TAlign::alClient);
    // Top and bottom take the full width, leaving 100 - 20 - 20 = 60 in height for left and right.
    // The client child then gets 200 - 30 - 30 = 140 in width.
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 200, 20));
    EXPECT_EQ(bottom->BoundsRect(), QRect(0, 80, 200, 20));
    EXPECT_EQ(left->BoundsRect(), QRect(0, 20, 30, 60));
    EXPECT_EQ(right->BoundsRect(), QRect(170, 20, 30, 60));
    EXPECT_EQ(client->BoundsRect(), QRect(30, 20, 140, 60));

    // A resize of the parent runs the pass again; hiding a child gives its room back.
    Panel->SetBounds(0, 0, 300, 200);
    // At 300x200 the hole is 300 - 60 = 240 by 200 - 40 = 160; with the top child hidden it starts
    // at 0 and grows to 180.
    EXPECT_EQ(client->BoundsRect(), QRect(30, 20, 240, 160));
    top->Hide();
    EXPECT_EQ(client->BoundsRect(), QRect(30, 0, 240, 180));
}

TEST_F(AlignFixture, TwoTopChildrenStackInTheOrderOfTheirTop)
{
    // Made first but placed lower, at 50, so stacking by creation order would give the opposite
    // result.
    TPanel* second = Child(TAlign::alNone);
    second->SetTop(50);
    TPanel* first = Child(TAlign::alTop);
    second->SetAlign(TAlign::alTop);
    EXPECT_EQ(first->Top(), 0);
    EXPECT_EQ(second->Top(), 20);
}

TEST_F(AlignFixture, BevelsAndBordersNarrowTheClientArea)
{
    Panel->SetBevelOuter(TBevelCut::bvRaised);
    Panel->SetBorderWidth(3);
    TPanel* client = Child(TAlign::alClient);
    // The raised bevel takes 1 pixel and the border 3, so each side loses 4: 200 - 8 = 192 and 100
    // - 8 = 92.
    EXPECT_EQ(client->BoundsRect(), QRect(4, 4, 192, 92));
}

TEST_F(AlignFixture, AnchoredChildKeepsItsDistanceToTheRightAndBottom)
{
    TPanel* button = Child(TAlign::alNone);
    button->SetBounds(150, 70, 40, 20);
    button->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
    TPanel* stretched = Child(TAlign::alNone);
    stretched->SetBounds(10, 10, 100, 20);
    stretched->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
    // The panel grows by 60 and 30. The button moves by that much, to (210, 100), and keeps its
    // size; the other child is held on both sides, so its width grows from 100 to 160.
    Panel->SetBounds(0, 0, 260, 130);
    EXPECT_EQ(button->BoundsRect(), QRect(210, 100, 40, 20));
    EXPECT_EQ(stretched->BoundsRect(), QRect(10, 10, 160, 20));
}

TEST(ControlParentTest, ParentFreesItsChildrenBeforeItsWidgetWhoeverOwnsThem)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* panel = new TPanel(owner.get());
    auto* label = new TLabel(owner.get());
    label->SetParent(panel);
    // A QPointer turns null when its widget is destroyed, so it can be checked after the label is
    // gone.
    QPointer<QWidget> labelWidget = label->Widget();
    EXPECT_EQ(owner->ComponentCount(), 2);
    delete panel;
    // The label belonged to the owner, not the panel, so it has to leave the owner's list as it is
    // freed, or the owner would free it again.
    EXPECT_EQ(owner->ComponentCount(), 0);
    EXPECT_TRUE(labelWidget.isNull());
}

TEST(ControlParentTest, AControlCannotBecomeItsOwnDescendant)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    auto* outer = new TPanel(form.get());
    outer->SetParent(form.get());
    auto* inner = new TPanel(form.get());
    inner->SetParent(outer);
    EXPECT_THROW(outer->SetParent(inner), EInvalidOperation);
    EXPECT_THROW(outer->SetParent(outer), EInvalidOperation);
    // A refused call must leave the old parent in place.
    EXPECT_EQ(outer->Parent(), form.get());
}

} // namespace
