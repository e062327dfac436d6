/*
 * Tests the helpers shared by the library's edit controls: placing a bound label, painting the
 * focus colour, finding a control's font, and looking up colours and attributes by style name. A
 * small edit class calls the label and focus helpers from its overrides, so moving, aligning,
 * hiding or focusing it drives them as a real control would. The remaining tests call the free
 * functions directly. The style, the theme table and the default style attributes outlive a single
 * call, so tests that depend on them set them first or put them back.
 */
#include "PzXTypes.h"

#include "ExtCtrls.h"
#include "Forms.h"
#include "Styles.h"

#include <QApplication>
#include <QLineEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An edit that follows the host protocol, as the library's edits do.
class TTestHost : public TEdit, public IPzXFocusColorHost
{
public:
    // Virtual calls made while the TEdit base is being built do not reach the overrides below, so
    // none of them can use Label before it exists.
    explicit TTestHost(TComponent* owner) : TEdit(owner), Label(new TPzXBoundLabel(this))
    {
        // A fixed size of 40 by 13 keeps the expected positions independent of the font.
        Label->SetAutoSize(false);
        Label->SetBounds(0, 0, 40, 13);
    }
    void SetBounds(int left, int top, int width, int height) override
    {
        // Room for the label is taken out of the requested bounds before the base class stores
        // them. The label is placed last, because its position depends on the bounds the edit
        // finally got.
        ReserveLabelSpace(left, top, width, height, Label, this);
        TEdit::SetBounds(left, top, width, height);
        PlaceBoundLabel(Label, this);
    }
    void SetParent(TWinControl* parent) override
    {
        // The edit gets its parent first, then the label is attached to the same parent, since it
        // is drawn beside the edit and not inside it.
        TEdit::SetParent(parent);
        AttachBoundLabel(Label, parent, this);
    }
    TColor OriginalColor() const override { return FOriginal; }
    void SetOriginalColor(TColor value) override { FOriginal = value; }
    TPzXBoundLabel* Label;

protected:
    // Runs before the edit's own flag changes, so the negated value is the new state: when the
    // edit is being hidden, Visible() is still true and the label gets false.
    void VisibleChanging() override { Label->SetVisible(!Visible()); }
    void DoEnter() override
    {
        TEdit::DoEnter();
        ApplyFocusColor(this, Label);
    }
    void DoExit() override
    {
        TEdit::DoExit();
        RestoreFocusColor(this, Label);
    }

private:
    TColor FOriginal = clWindow;
};

class BoundLabelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 300, 200);
        Host = new TTestHost(Form.get());
        Host->SetParent(Form.get());
        Host->SetBounds(10, 50, 100, 21);
        Host->Label->SetCaption(QStringLiteral("Nome"));
    }
    std::unique_ptr<TForm> Form;
    TTestHost* Host = nullptr;
};

TEST_F(BoundLabelFixture, TheTwelvePositions)
{
    struct TCase
    {
        TPzXLabelPosition Position;
        QPoint Expected;
    };
    using P = TPzXLabelPosition;
    // The edit is at (10, 50) with size 100 by 21, the label is 40 by 13 and the gap is 1. Above:
    // 50 - 1 - 13 = 36; below: 50 + 21 + 1 = 72. Centred: 10 + (100 - 40) / 2 = 40; right-aligned:
    // 110 - 40 = 70. Beside: 10 - 1 - 40 = -31 or 110 + 1 = 111, with the middle at 50 + (21 - 13)
    // / 2 = 54 and the bottom at 50 + 21 - 13 = 58.
    const TCase cases[] = {
        {P::lpTopLeft, {10, 36}},     {P::lpTopCenter, {40, 36}},   {P::lpTopRight, {70, 36}},
        {P::lpBottomLeft, {10, 72}},  {P::lpBottomCenter, {40, 72}}, {P::lpBottomRight, {70, 72}},
        {P::lpLeftTop, {-31, 50}},    {P::lpLeftMiddle, {-31, 54}},  {P::lpLeftBottom, {-31, 58}},
        {P::lpRightTop, {111, 50}},   {P::lpRightMiddle, {111, 54}}, {P::lpRightBottom, {111, 58}},
    };
    for (const TCase& c : cases) {
        Host->Label->SetLabelPosition(c.Position);
        EXPECT_EQ(Host->Label->BoundsRect().topLeft(), c.Expected) << EnumName(c.Position).toStdString();
        EXPECT_EQ(Host->Label->Parent(), Form.get());
    }
}

TEST_F(BoundLabelFixture, CentringTakesHalvesToTheEvenNeighbourAndTopOffSetMovesOnlyTopLabels)
{
    Host->Label->SetLabelPosition(TPzXLabelPosition::lpTopCenter);
    Host->SetBounds(0, 50, 101, 21);
    Host->Label->SetBounds(0, 0, 50, 13);
    // A half goes to the even neighbour: (101 - 50) / 2 = 25.5 gives 26, and below (100 - 51) / 2
    // = 24.5 gives 24. Ordinary rounding up would give 25 there.
    PlaceBoundLabel(Host->Label, Host);
    EXPECT_EQ(Host->Label->Left(), 26);
    Host->SetBounds(0, 50, 100, 21);
    Host->Label->SetBounds(0, 0, 51, 13);
    PlaceBoundLabel(Host->Label, Host);
    EXPECT_EQ(Host->Label->Left(), 24);

    Host->Label->TopOffSet = 22;
    // TopOffSet is a plain field, so the label moves only when it is placed again. Changing the
    // label position below places it at once, and the offset no longer counts.
    PlaceBoundLabel(Host->Label, Host);
    EXPECT_EQ(Host->Label->Top(), 36 + 22);
    Host->Label->SetLabelPosition(TPzXLabelPosition::lpBottomLeft);
    EXPECT_EQ(Host->Label->Top(), 72);
}

TEST_F(BoundLabelFixture, AClientAlignedHostLeavesRoomForItsCaption)
{
    auto* panel = new TPanel(Form.get());
    panel->SetBevelOuter(TBevelCut::bvNone);
    panel->SetParent(Form.get());
    panel->SetBounds(0, 0, 200, 100);
    Host->SetParent(panel);
    Host->SetAlign(TAlign::alClient);
    // The caption takes its height of 13 plus the gap of 1, leaving 100 - 14 = 86. On the left it
    // takes 40 + 1 = 41 of the width, leaving 159. An empty caption takes nothing.
    EXPECT_EQ(Host->BoundsRect(), QRect(0, 14, 200, 86));
    Host->Label->SetLabelPosition(TPzXLabelPosition::lpLeftTop);
    panel->Realign();
    EXPECT_EQ(Host->BoundsRect(), QRect(41, 0, 159, 100));
    Host->Label->SetCaption(QString());
    panel->Realign();
    EXPECT_EQ(Host->BoundsRect(), QRect(0, 0, 200, 100));
}

TEST_F(BoundLabelFixture, TheLabelFollowsTheHostsVisibility)
{
    // Qt reports a widget as visible only when its ancestors are shown too, so the form must be on
    // screen first.
    Form->Show();
    EXPECT_TRUE(Host->Label->Widget()->isVisible());
    Host->Hide();
    EXPECT_FALSE(Host->Label->Visible());
    Host->Show();
    EXPECT_TRUE(Host->Label->Visible());
}

TEST_F(BoundLabelFixture, TheFocusColourIsPaintedAndRestored)
{
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    auto* other = new TEdit(Form.get());
    other->SetParent(Form.get());
    other->SetBounds(10, 100, 100, 21);
    Form->Show();
    // Focus events reach a widget only in the active window. Pending events are processed after
    // each focus change so that the colour is settled before it is read.
    QApplication::setActiveWindow(Form->Widget());
    QCoreApplication::processEvents();
    // At (94, 10), inside the right border, the pixel should show the background. Reading it
    // proves that the colour was painted and not just stored in the property.
    const QPoint inside(Host->Width() - 6, Host->Height() / 2);
    Host->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Host->Color(), clInfoBk);
    EXPECT_EQ(QColorToColor(Host->Grab().pixelColor(inside)), ColorToRGB(clInfoBk));
    other->SetFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(Host->Color(), clWindow);
    EXPECT_EQ(QColorToColor(Host->Grab().pixelColor(inside)), ColorToRGB(clWindow));
}

TEST(EditControlFontTest, OnlyTheHostClassesAreAccepted)
{
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* edit = new TEdit(owner.get());
    auto* memo = new TMemo(owner.get());
    auto* panel = new TPanel(owner.get());
    // The result is compared as a pointer: callers get the control's own font, so changing it
    // changes the control.
    EXPECT_EQ(GetEditControlFont(edit), edit->Font());
    EXPECT_EQ(GetEditControlFont(memo), memo->Font());
    try {
        GetEditControlFont(panel);
        // Reached only if no exception was thrown, which is itself a failure.
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error GetEditControlFont: Control Class TPanel not accepted"));
    }
}

TEST(ThemeAttributesTest, TheBuiltInTableAndItsLookups)
{
    EXPECT_EQ(ThemeAttributesList().size(), 81);
    TPzThemeAttribute* attributes = nullptr;
    // Style names are matched without regard to case.
    ASSERT_TRUE(GetThemeAttributes(QStringLiteral("material oxford blue"), attributes));
    EXPECT_EQ(attributes->ThemeType, TPzThemeType::ttDark);
    EXPECT_EQ(attributes->EditRequiredColor, 0x4F4F2F);
    EXPECT_EQ(attributes->EditReadonlyColor, 0x808080);
    EXPECT_EQ(ThemeAttributesList().indexOf(attributes), 39);
    ASSERT_TRUE(GetThemeAttributes(QStringLiteral("Windows"), attributes));
    // The table holds resolved RGB values, so the system colour has to be converted before
    // comparing.
    EXPECT_EQ(attributes->EditRequiredColor, ColorToRGB(clInfoBk));
    EXPECT_EQ(attributes->EditReadonlyColor, 0xD3D3D3);

    // Registering a known name, even in another case, overwrites its entry, so the size stays 81.
    RegisterThemeAttributes(QStringLiteral("windows10 dark"), TPzThemeType::ttDark, 0x112233, 0x445566);
    EXPECT_EQ(ThemeAttributesList().size(), 81);
    ASSERT_TRUE(GetThemeAttributes(QStringLiteral("Windows10 Dark"), attributes));
    EXPECT_EQ(attributes->EditRequiredColor, 0x112233);
    // The table outlives this test, so the entry must not keep 0x112233 for later lookups.
    RegisterThemeAttributes(QStringLiteral("Windows10 Dark"), TPzThemeType::ttDark, 0x8B0000, 0xA9A9A9);

    try {
        GetThemeAttributes(QStringLiteral("Mai Visto"), attributes);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Attributes for Style \"Mai Visto\" not found!\r\nplease call "
                                              "RegisterThemeAttributes in an initialization section to add your "
                                              "custom style"));
        // The pointer still held the entry of the previous lookup, so null shows that a failed
        // lookup clears it before throwing.
        EXPECT_EQ(attributes, nullptr);
    }
}

TEST(StyleAttributesTest, AppliedByNameToParentedControlsOnly)
{
    auto form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
    TPzStyleAttributes* attributes = CreateDefaultStyleAttributes();
    EXPECT_EQ(attributes->Icons_Size, 24);
    EXPECT_EQ(attributes->BorderStyle, TBorderStyle::bsSingle);
    attributes->BevelOuter = TBevelCut::bvLowered;
    attributes->Ctl3D = false;
    auto* panel = new TPanel(form.get());
    // Without a parent the call leaves the panel as it is: the bevel stays raised and double
    // buffering off. The same call takes effect once the parent is set.
    ApplyStyleAttributes(panel);
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvRaised);
    EXPECT_FALSE(panel->DoubleBuffered());
    panel->SetParent(form.get());
    ApplyStyleAttributes(panel);
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvLowered);
    EXPECT_EQ(panel->BorderStyle(), TBorderStyle::bsSingle);
    EXPECT_TRUE(panel->DoubleBuffered());
    EXPECT_FALSE(panel->Ctl3D());
    auto* edit = new TEdit(form.get());
    edit->SetParent(form.get());
    edit->SetBorderStyle(TBorderStyle::bsNone);
    ApplyStyleAttributes(edit);
    EXPECT_EQ(edit->BorderStyle(), TBorderStyle::bsSingle);
    // These attributes are shared beyond this test, so they are released at the end and later
    // tests do not inherit the lowered bevel.
    FreeStyleAttributes();
    EXPECT_FALSE(HasStyleAttributes());
}

TEST(StyledColorTest, SystemColoursFollowACustomStyleOnly)
{
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    // Under the Windows style a system colour comes back unresolved. Under a custom style it is
    // turned into that style's RGB value, while a plain RGB colour passes through unchanged.
    EXPECT_EQ(GetStyledColor(clInfoBk), clInfoBk);
    TStyleManager::SetStyle(QStringLiteral("Windows10 Dark"));
    EXPECT_EQ(GetStyledColor(clWindow), ColorToRGB(clWindow));
    EXPECT_EQ(GetStyledColor(0x123456), 0x123456);
    TStyleManager::SetStyle(QStringLiteral("Windows"));
    TFont font;
    int charWidth = 0;
    int height3D = 0;
    int heightFlat = 0;
    GetFontEditMetrics(&font, true, charWidth, height3D);
    GetFontEditMetrics(&font, false, charWidth, heightFlat);
    EXPECT_EQ(height3D - heightFlat, 2);
    EXPECT_GT(charWidth, 2);
}

} // namespace
