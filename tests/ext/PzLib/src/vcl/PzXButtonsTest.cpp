/*
 * Exercises push and bit buttons, check boxes, panels, a title, a splitter, a string grid, a list
 * view and a progress bar, on a form built afresh for each test. Most controls are created by
 * class name through the reflection registry and owned by that form, so deleting the form deletes
 * them. Checks read properties, the underlying Qt widget, or pixels of a grabbed image; tests that
 * send mouse input or need a laid-out form show it first and let Qt process events. Several tests
 * change process-wide defaults such as the bevel switches, the rendering style and the registered
 * appearances, and the teardown puts these back so that the order of tests does not matter.
 */
#include "PzExProgressBar.h"
#include "PzXButtons.h"
#include "PzXComCtrls.h"
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"
#include "PzXGrids.h"
#include "PzXTypes.h"

#include "ActnList.h"
#include "Forms.h"
#include "ImgList.h"
#include "PropValues.h"
#include "Reflection.h"
#include "Styles.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Owns the form that the controls live on. Tests keep raw pointers to controls and need not delete
// them, because the form is passed as owner at creation. The pointers are valid until TearDown.
class PzXButtonsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The form has no owner of its own, so the smart pointer is what ends its life.
        Form = std::unique_ptr<TForm>(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 300);
    }
    void TearDown() override
    {
        // The form and its controls go first, so that no living control is left when the defaults
        // below change.
        Form.reset();
        // These switches and defaults outlive a form. Without the resets a test that turns bevels
        // off or registers rounded buttons would change what the next test creates. TearDown also
        // runs after a failed ASSERT, which the end of a test body does not.
        SetNoBevels(false);
        SetNoBorders(false);
        TStyledButton::ResetDefaultRenderingStyle();
        // The registered appearance is held per button class, so each of the two classes needs its
        // own reset.
        TPzXButton::RegisterDefaultAppearance(QString(), QString(), QString());
        TPzXBitBtn::RegisterDefaultAppearance(QString(), QString(), QString());
    }
    template <class T>
    T* Make(const char* className)
    {
        // T may be a base of the class that is named: the rendering test asks for TStyledButton
        // while it creates TPzXButton and TPzXBitBtn. The cast then proves the registered class
        // really derives from T, and the name goes into the failure message.
        const TClassInfo* info = FindClass(QString::fromLatin1(className));
        EXPECT_NE(info, nullptr) << className;
        auto* control = dynamic_cast<T*>(info->CreateWith<TComponent*>(Form.get()));
        EXPECT_NE(control, nullptr) << className;
        return control;
    }
    // The width of "W" and the caption in the control's font.
    static int CaptionWidth(TControl* c, const QString& caption)
    {
        // With TextSingleLine nothing wraps, so the empty rectangle does not limit the result. The
        // extra "W" is part of the expected width; callers add the room for the box or the circle
        // on top.
        return QFontMetrics(c->Font()->ToQFont())
            .boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, QStringLiteral("W") + caption)
            .width();
    }
    std::unique_ptr<TForm> Form;
};

TEST_F(PzXButtonsFixture, CheckAndRadioButtonsSizeThemselvesToTheirCaption)
{
    auto* check = Make<TPzXCheckBox>("TPzXCheckBox");
    // The font is fixed because the room for the box depends on it: 22 is twice the height of 11,
    // and after the later change to 16 it is 32.
    check->Font()->SetHeight(-11);
    check->SetParent(Form.get());
    // Much wider and higher than "Ab" needs, so a control that did not fit itself would fail on
    // both width and height.
    check->SetBounds(20, 10, 200, 40);
    check->SetCaption(QStringLiteral("Ab"));
    const int lineHeight = QFontMetrics(check->Font()->ToQFont())
                               .boundingRect(QRect(0, 0, 0, 0), Qt::TextSingleLine, QStringLiteral("WAb"))
                               .height();
    EXPECT_EQ(check->Width(), CaptionWidth(check, QStringLiteral("Ab")) + 22);
    EXPECT_EQ(check->Height(), lineHeight);
    EXPECT_EQ(check->Left(), 20);

    // Text on the left of the box: the right edge stays.
    const int right = check->Left() + check->Width();
    // The edge was taken before this switch, so it has to survive both the new alignment and the
    // longer caption. The control must therefore grow to the left; growing from a fixed Left would
    // push the edge outwards.
    check->SetAlignment(TAlignment::taLeftJustify);
    check->SetCaption(QStringLiteral("Longer caption"));
    EXPECT_EQ(check->Left() + check->Width(), right);
    EXPECT_EQ(check->Width(), CaptionWidth(check, QStringLiteral("Longer caption")) + 22);

    // A bigger font widens the box room too.
    check->SetAlignment(TAlignment::taRightJustify);
    // No caption is set after this, so the font change alone has to trigger the new measurement.
    check->Font()->SetHeight(-16);
    EXPECT_EQ(check->Width(), CaptionWidth(check, QStringLiteral("Longer caption")) + 32);

    auto* radio = Make<TPzXRadioButton>("TPzXRadioButton");
    radio->SetParent(Form.get());
    radio->SetBounds(20, 60, 200, 40);
    radio->SetCaption(QStringLiteral("Option"));
    EXPECT_EQ(radio->Width(), CaptionWidth(radio, QStringLiteral("Option")) + 16);

    // AutoSize off keeps the bounds; switching it on fits them again.
    radio->SetAutoSize(false);
    // With AutoSize off neither these bounds nor the new caption may be corrected, which is why
    // 200 is expected next.
    radio->SetBounds(20, 60, 200, 40);
    radio->SetCaption(QStringLiteral("Other"));
    EXPECT_EQ(radio->Width(), 200);
    // Switching the property on must measure at once, as no caption, font or bounds change follows
    // it.
    radio->SetAutoSize(true);
    EXPECT_EQ(radio->Width(), CaptionWidth(radio, QStringLiteral("Other")) + 16);

    // Without a parent nothing is measured.
    auto* loose = Make<TPzXCheckBox>("TPzXCheckBox");
    // The form is its owner but not its parent: SetParent is not called, so the width of 97 has to
    // survive the caption.
    loose->SetBounds(0, 0, 97, 17);
    loose->SetCaption(QStringLiteral("Loose"));
    EXPECT_EQ(loose->Width(), 97);
}

TEST_F(PzXButtonsFixture, ATransparentCheckBoxShowsThePanelAroundItsText)
{
    auto* panel = Make<TPzXPanel>("TPzXPanel");
    panel->SetParent(Form.get());
    panel->SetBounds(0, 0, 300, 100);
    // A TColor keeps red in its lowest byte, so 0x0000C0 is red 192 with no green or blue.
    // ColorToQColor makes the same conversion for the comparison below.
    panel->SetColor(TColor(0x0000C0)); // dark red
    auto* check = Make<TPzXCheckBox>("TPzXCheckBox");
    // The panel is the parent, so Left and Top of the check box are panel coordinates and can be
    // used directly as pixel positions in the panel's grab.
    check->SetParent(panel);
    check->SetBounds(10, 10, 100, 20);
    check->SetCaption(QStringLiteral("x"));
    Form->Show();
    // Lets pending layout and paint work finish before the grab.
    QCoreApplication::processEvents();
    const QImage shot = panel->Grab();
    // The last column of the check box lies past its text.
    const QColor under = shot.pixelColor(check->Left() + check->Width() - 1, check->Top() + 1);
    EXPECT_EQ(under, ColorToQColor(TColor(0x0000C0)));

    // An opaque check box paints its own background, which Qt expresses as autoFillBackground. The
    // fresh label in the last check leaves it off, so the panel shows through there without any
    // setting.
    check->SetTransparent(false);
    EXPECT_TRUE(check->Widget()->autoFillBackground());
    EXPECT_FALSE(Make<TPzXLabel>("TPzXLabel")->LabelWidget()->autoFillBackground());
}

TEST_F(PzXButtonsFixture, TheDefaultRenderingReachesEveryNewButton)
{
    // Made before the registration and looked at again afterwards: new defaults must reach later
    // buttons and leave existing ones alone.
    auto* before = Make<TPzXButton>("TPzXButton");
    EXPECT_EQ(before->StyleDrawType(), TStyledButtonDrawType::btRect);
    EXPECT_EQ(before->Cursor(), crDefault);

    // Registered on the common base class, so both button classes in the loop must pick it up at
    // creation: rounded shape, family, radius 6 and hand cursor.
    TStyledButton::RegisterDefaultRenderingStyle(TStyledButtonDrawType::btRounded, QStringLiteral("Classic"),
                                                 QStringLiteral("Windows"), QStringLiteral("Normal"), 6,
                                                 crHandPoint);
    for (const char* name : {"TPzXButton", "TPzXBitBtn"}) {
        auto* button = Make<TStyledButton>(name);
        EXPECT_EQ(button->StyleDrawType(), TStyledButtonDrawType::btRounded) << name;
        EXPECT_EQ(button->StyleRadius(), 6) << name;
        EXPECT_EQ(button->Cursor(), crHandPoint) << name;
        // The cursor has to arrive at the Qt widget too, not just in the control's property.
        EXPECT_EQ(button->Widget()->cursor().shape(), Qt::PointingHandCursor) << name;
        EXPECT_EQ(button->StyleFamily(), QStringLiteral("Classic")) << name;
    }
    EXPECT_EQ(before->Cursor(), crDefault);

    // The rounded corner shows the form, the middle the button face.
    auto* button = Make<TPzXButton>("TPzXButton");
    button->SetParent(Form.get());
    // The two probed pixels follow from these bounds. (10, 10) is the button's first pixel;
    // measured from the centre of a corner arc of radius 6 it is about 7.8 away, so it lies
    // outside the shape. (50, 25) is the middle, 10 + 80 / 2 and 10 + 30 / 2, and no caption is
    // set that could cover it.
    button->SetBounds(10, 10, 80, 30);
    Form->Show();
    QCoreApplication::processEvents();
    const QImage shot = Form->Grab();
    // Both expected colours come from live palettes, so the test does not depend on the colours of
    // the platform theme.
    const QColor formColor = Form->Widget()->palette().color(QPalette::Window);
    EXPECT_EQ(shot.pixelColor(10, 10), formColor);
    EXPECT_EQ(shot.pixelColor(50, 25), button->Widget()->palette().color(QPalette::Button));
}

TEST_F(PzXButtonsFixture, ARegisteredAppearanceReplacesOnlyTheClassicLookOfItsOwnClass)
{
    auto* plain = Make<TPzXButton>("TPzXButton");
    // Nothing is registered yet, so the flag is false although the names are the classic ones. It
    // tells that a registered appearance is in use, not that the button looks standard.
    EXPECT_FALSE(plain->UsingDefaultAppearance());
    EXPECT_EQ(plain->StyleAppearance(), QStringLiteral("Normal"));

    // The order is family, class, appearance, the same as in CreateStyled below. It counts for
    // buttons created from here on.
    TPzXButton::RegisterDefaultAppearance(QStringLiteral("Bootstrap"), QStringLiteral("Primary"),
                                          QStringLiteral("Outline"));
    auto* button = Make<TPzXButton>("TPzXButton");
    EXPECT_TRUE(button->UsingDefaultAppearance());
    EXPECT_EQ(button->StyleFamily(), QStringLiteral("Bootstrap"));
    EXPECT_EQ(button->StyleClass(), QStringLiteral("Primary"));
    EXPECT_EQ(button->StyleAppearance(), QStringLiteral("Outline"));

    // Explicit names stay.
    TPzXButton* own = TPzXButton::CreateStyled(Form.get(), QStringLiteral("Angular"), QStringLiteral("Basic"),
                                               QStringLiteral("Flat"));
    // Names other than the classic ones win over the registration, and the flag says so.
    EXPECT_FALSE(own->UsingDefaultAppearance());
    EXPECT_EQ(own->StyleFamily(), QStringLiteral("Angular"));
    TPzXButton* classic = TPzXButton::CreateStyled(Form.get(), QStringLiteral("Classic"),
                                                   QStringLiteral("Windows"), QStringLiteral("Normal"));
    // Classic, Windows and Normal given explicitly are treated like no choice at all, so the
    // registered appearance applies. A caller cannot force the classic look this way while a
    // registration is active.
    EXPECT_TRUE(classic->UsingDefaultAppearance());

    // The bit button keeps its own registration.
    auto* bit = Make<TPzXBitBtn>("TPzXBitBtn");
    // The registration made above for TPzXButton is still active here, and the bit button must not
    // see it.
    EXPECT_FALSE(bit->UsingDefaultAppearance());
    EXPECT_EQ(bit->StyleFamily(), QStringLiteral("Classic"));
    TPzXBitBtn::RegisterDefaultAppearance(QStringLiteral("Bootstrap"), QStringLiteral("Danger"),
                                          QStringLiteral("Normal"));
    EXPECT_EQ(Make<TPzXBitBtn>("TPzXBitBtn")->StyleClass(), QStringLiteral("Danger"));
}

TEST_F(PzXButtonsFixture, BitButtonLayoutAndTheImagesOfItsAction)
{
    auto* bit = Make<TPzXBitBtn>("TPzXBitBtn");
    // Each layout is a second name for an image alignment. The loop sets the layout, reads the
    // alignment, then reads the layout back, so both directions of the mapping are covered.
    const std::pair<TButtonLayout, TImageAlignment> layouts[] = {
        {TButtonLayout::blGlyphLeft, TImageAlignment::iaLeft},
        {TButtonLayout::blGlyphRight, TImageAlignment::iaRight},
        {TButtonLayout::blGlyphTop, TImageAlignment::iaTop},
        {TButtonLayout::blGlyphBottom, TImageAlignment::iaBottom},
    };
    for (const auto& [layout, alignment] : layouts) {
        bit->SetLayout(layout);
        EXPECT_EQ(bit->ImageAlignment(), alignment);
        EXPECT_EQ(bit->Layout(), layout);
    }
    // The centre alignment has no layout of its own. Reading Layout must still give a valid value,
    // and it falls back to blGlyphLeft, also when read by property name.
    bit->SetImageAlignment(TImageAlignment::iaCenter);
    EXPECT_EQ(bit->Layout(), TButtonLayout::blGlyphLeft);
    EXPECT_EQ(GetEnumProp(*bit, QStringLiteral("Layout")), QStringLiteral("blGlyphLeft"));

    auto* images = new TSvgIconImageList(Form.get());
    // Both entries use the same picture, so index and name are what tells them apart in the
    // checks.
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    images->Add(QIcon(QPixmap::fromImage(red)), QStringLiteral("first"));
    images->Add(QIcon(QPixmap::fromImage(red)), QStringLiteral("second"));
    auto* list = new TActionList(Form.get());
    // The images reach the button by way of the action: button to action, action to its list, list
    // to images. The list therefore gets its images before the action is assigned.
    list->SetImages(images);
    auto* named = new TAction(Form.get());
    named->SetActionList(list);
    named->SetImageIndex(1);
    named->SetImageName(QStringLiteral("second"));
    // Assigning the action has to carry over the image list, the index and the name in one go, and
    // also put the picture on the Qt button.
    bit->SetAction(named);
    EXPECT_EQ(bit->Images(), images);
    EXPECT_EQ(bit->ImageIndex(), 1);
    EXPECT_EQ(bit->ImageName(), QStringLiteral("second"));
    EXPECT_FALSE(bit->ButtonWidget()->icon().isNull());

    // An action without an image name takes the button's.
    auto* other = Make<TPzXBitBtn>("TPzXBitBtn");
    // The name must be on the button before SetAction. Data then flows both ways: the missing name
    // goes from button to action, while index 0 goes from action to button.
    other->SetImageName(QStringLiteral("mine"));
    auto* unnamed = new TAction(Form.get());
    unnamed->SetActionList(list);
    unnamed->SetImageIndex(0);
    other->SetAction(unnamed);
    EXPECT_EQ(unnamed->ImageName(), QStringLiteral("mine"));
    EXPECT_EQ(other->ImageIndex(), 0);

    // Loaded runs the action change again.
    named->SetImageIndex(0);
    named->SetImageName(QStringLiteral("first"));
    other->SetAction(named);
    // Breaks the agreement with the action on purpose. The action still says 0, so a 0 after
    // Loaded can only come from the action being applied again.
    other->SetImageIndex(-1);
    other->Loaded();
    EXPECT_EQ(other->ImageIndex(), 0);
}

TEST_F(PzXButtonsFixture, PanelsAndListViewsFollowTheBevelAndBorderSwitchesOutsideDesign)
{
    // The defaults while both switches are off, as the reference for the rest of the test.
    auto* panel = Make<TPzXPanel>("TPzXPanel");
    EXPECT_EQ(panel->BevelOuter(), TBevelCut::bvRaised);
    EXPECT_EQ(panel->BorderStyle(), TBorderStyle::bsNone);
    EXPECT_FALSE(panel->ParentBackground());
    EXPECT_TRUE(panel->Caption().isEmpty());

    SetNoBevels(true);
    SetNoBorders(true);
    // Made after the switches were set, so the bevel is already gone at creation.
    auto* bare = Make<TPzXPanel>("TPzXPanel");
    EXPECT_EQ(bare->BevelOuter(), TBevelCut::bvNone);
    // Setting by property name must be overruled just like creation: the assignments are accepted
    // without an error but the values stay at none.
    SetEnumProp(*bare, QStringLiteral("BevelOuter"), QStringLiteral("bvRaised"));
    SetEnumProp(*bare, QStringLiteral("BevelInner"), QStringLiteral("bvLowered"));
    SetEnumProp(*bare, QStringLiteral("BorderStyle"), QStringLiteral("bsSingle"));
    EXPECT_EQ(bare->BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(bare->BevelInner(), TBevelCut::bvNone);
    EXPECT_EQ(bare->BorderStyle(), TBorderStyle::bsNone);

    // In design mode the switches lose their effect and the same assignments stick, so that a
    // designer sees and keeps the real values.
    bare->SetDesigning(true);
    bare->SetBevelOuter(TBevelCut::bvRaised);
    bare->SetBorderStyle(TBorderStyle::bsSingle);
    EXPECT_EQ(bare->BevelOuter(), TBevelCut::bvRaised);
    EXPECT_EQ(bare->BorderStyle(), TBorderStyle::bsSingle);

    auto* view = Make<TPzXListView>("TPzXListView");
    EXPECT_EQ(view->BevelOuter(), TBevelCut::bvNone);
    // The list view follows the same rule through its own setters, for a bevel and a border
    // assigned after creation.
    view->SetBevelOuter(TBevelCut::bvRaised);
    view->SetBorderStyle(TBorderStyle::bsSingle);
    EXPECT_EQ(view->BevelOuter(), TBevelCut::bvNone);
    EXPECT_EQ(view->BorderStyle(), TBorderStyle::bsNone);
    SetNoBevels(false);
    // Just the bevel switch was turned off again, and a view created now has its raised default
    // back.
    EXPECT_EQ(Make<TPzXListView>("TPzXListView")->BevelOuter(), TBevelCut::bvRaised);
}

TEST_F(PzXButtonsFixture, ATitleTakesItsParentsFontInBoldOnTheHighlightColour)
{
    // A dark style as second pass shows that the title resolves its colours through the active
    // style and does not hold fixed ones.
    for (const char* style : {"Windows", "Windows10 Dark"}) {
        TStyleManager::SetStyle(QString::fromLatin1(style));
        Form->Font()->SetName(QStringLiteral("DejaVu Serif"));
        // Needed in each pass, because the first one leaves the form at -18.
        Form->Font()->SetHeight(-14);
        auto* title = Make<TPzXTitle>("TPzXTitle");
        // The font is taken over when the parent is set. Name and height come from the form, while
        // bold and the highlight text colour are the title's own.
        title->SetParent(Form.get());
        EXPECT_EQ(title->Font()->Name(), QStringLiteral("DejaVu Serif")) << style;
        EXPECT_EQ(title->Font()->Height(), -14) << style;
        EXPECT_EQ(title->Font()->Style(), TFontStyles{TFontStyle::fsBold}) << style;
        EXPECT_EQ(title->Font()->Color(), GetStyledColor(clHighlightText)) << style;
        EXPECT_EQ(title->Color(), GetStyledColor(clHighlight)) << style;

        // The parent's later font reaches it, still bold.
        Form->Font()->SetHeight(-18);
        // Bold has to be applied again after the parent's font is copied, or the copy would wipe
        // it out.
        EXPECT_EQ(title->Font()->Height(), -18) << style;
        EXPECT_EQ(title->Font()->Style(), TFontStyles{TFontStyle::fsBold}) << style;

        // Colour and font are never stored.
        EXPECT_FALSE(IsStoredProp(*title, FindPropInfo(*title, QStringLiteral("Color")))) << style;
        // Since both values follow from parent and style, storing them would freeze the look of
        // one moment into the form's data.
        EXPECT_FALSE(IsStoredProp(*title, FindPropInfo(*title, QStringLiteral("Font")))) << style;
    }
    // The style is process-wide and TearDown does not reset it, so the test does this itself.
    TStyleManager::SetStyle(QStringLiteral("Windows"));
}

TEST_F(PzXButtonsFixture, TheSplitterRefusesANeighbourAtMinSize)
{
    auto* left = Make<TPzXPanel>("TPzXPanel");
    left->SetParent(Form.get());
    left->SetBounds(0, 0, 100, 100);
    left->SetAlign(TAlign::alLeft);
    auto* splitter = Make<TPzXSplitter>("TPzXSplitter");
    splitter->SetParent(Form.get());
    // Placed to the right of the panel so that left alignment stacks it after the panel. Alignment
    // then pulls it from 150 to the panel's edge at 100.
    splitter->SetBounds(150, 0, 3, 100);
    splitter->SetAlign(TAlign::alLeft);
    auto* rest = Make<TPzXPanel>("TPzXPanel");
    rest->SetParent(Form.get());
    rest->SetAlign(TAlign::alClient);
    // These two are fatal, because the widths and positions below mean nothing if the splitter
    // does not sit beside the left panel.
    ASSERT_EQ(splitter->Left(), 100);
    ASSERT_EQ(splitter->FindResizeControl(), left);
    // Made in code it snaps, as the platform's does; stored only when it snaps.
    EXPECT_TRUE(splitter->AutoSnap());
    // The declared default is false while a splitter made in code starts with true. The value true
    // therefore counts as non-default and false as default.
    EXPECT_FALSE(IsDefaultPropValue(*splitter, FindPropInfo(*splitter, QStringLiteral("AutoSnap"))));
    splitter->SetAutoSnap(false);
    EXPECT_TRUE(IsDefaultPropValue(*splitter, FindPropInfo(*splitter, QStringLiteral("AutoSnap"))));

    // The limit itself is refused: with MinSize 30 a request for 30 changes nothing, and 31 is the
    // smallest width accepted. The splitter is 3 wide, so the remaining panel then starts at 31 +
    // 3 = 34.
    splitter->SetMinSize(30);
    EXPECT_FALSE(splitter->ResizeTo(30));
    EXPECT_EQ(left->Width(), 100);
    EXPECT_TRUE(splitter->ResizeTo(31));
    EXPECT_EQ(left->Width(), 31);
    EXPECT_EQ(splitter->Left(), 31);
    EXPECT_EQ(rest->Left(), 34);

    // A drag with the mouse ends at the released point.
    Form->Show();
    QCoreApplication::processEvents();
    QWidget* bar = splitter->Widget();
    // The grip point matters: pressed at x = 1 and released at x = 60, the bar moves by 59, which
    // takes the panel from 31 to 90.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 50));
    // Built by hand so that the move carries the left button as held while no button changes, as
    // in a real drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(60, 50), bar->mapToGlobal(QPointF(60, 50)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &move);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_EQ(left->Width(), 90);
    EXPECT_EQ(splitter->Left(), 90);

    // The platform's splitter snaps below MinSize; ours refuses instead.
    EXPECT_FALSE(splitter->ResizeTo(10));
    EXPECT_EQ(left->Width(), 90);
    auto* plain = new TSplitter(Form.get());
    plain->SetParent(Form.get());
    // Placed to the right of the first splitter, so the neighbour it resizes is that 3 pixel bar
    // and not a panel. Snapping then closes the neighbour to width 0.
    plain->SetBounds(200, 0, 3, 100);
    plain->SetAlign(TAlign::alLeft);
    ASSERT_EQ(plain->FindResizeControl(), splitter);
    EXPECT_TRUE(plain->ResizeTo(10));
    EXPECT_EQ(splitter->Width(), 0);
}

TEST_F(PzXButtonsFixture, ClearRowsEmptiesTextAndObjectsFromTheGivenRow)
{
    auto* grid = Make<TPzXStringGrid>("TPzXStringGrid");
    grid->SetColCount(3);
    grid->SetRowCount(4);
    // One object serves all cells, as the checks compare its address and nothing else.
    TObject marker;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // The text names column and row, column first, so a cell that was swapped or shifted
            // would show in the comparison.
            grid->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
            grid->SetObjects(c, r, &marker);
        }
    // Row 4 is one past the last, so there is nothing to clear and the last cell keeps its text
    // and object.
    grid->ClearRows(grid->RowCount());
    EXPECT_EQ(grid->Cells(2, 3), QStringLiteral("2:3"));
    EXPECT_EQ(grid->Objects(2, 3), &marker);

    grid->ClearRows(1);
    // Clearing empties the cells but removes no row; row 0, above the given one, stays as it was.
    EXPECT_EQ(grid->RowCount(), 4);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(grid->Cells(c, 0), QStringLiteral("%1:0").arg(c));
        EXPECT_EQ(grid->Objects(c, 0), &marker);
        for (int r = 1; r < 4; ++r) {
            EXPECT_TRUE(grid->Cells(c, r).isEmpty());
            EXPECT_EQ(grid->Objects(c, r), nullptr);
        }
    }
    // Column 3 is one past the last of three and row -1 lies before the first. Both reading and
    // writing out of range raise an exception.
    EXPECT_THROW(grid->Cells(3, 0), EInvalidOperation);
    EXPECT_THROW(grid->SetCells(0, -1, QString()), EInvalidOperation);
}

TEST_F(PzXButtonsFixture, MarqueeSwitchesTheBarToAMovingRange)
{
    auto* bar = Make<TPzExProgressBar>("TPzExProgressBar");
    bar->SetMax(10);
    bar->SetPosition(4);
    EXPECT_EQ(bar->MarqueeDelay(), 50);
    // False until the marquee is first switched on. It stays true after switching off, so it
    // records that the bar has been prepared for a marquee, not that one is running.
    EXPECT_FALSE(bar->CanMarquee());
    EXPECT_EQ(bar->BarWidget()->maximum(), 10);

    bar->SetMarquee(true);
    EXPECT_TRUE(bar->CanMarquee());
    // The first switch-on recreates the bar once to prepare it.
    EXPECT_EQ(bar->RecreateCount(), 1);
    EXPECT_EQ(bar->BarWidget()->minimum(), 0);
    // Qt treats a progress bar with minimum and maximum both 0 as busy, without a percentage.
    EXPECT_EQ(bar->BarWidget()->maximum(), 0);
    EXPECT_EQ(bar->MarqueeDelay(), 50);
    // Zero and negative delays are ignored and the last valid one stays; 80 is then accepted.
    bar->SetMarqueeDelay(0);
    EXPECT_EQ(bar->MarqueeDelay(), 50);
    bar->SetMarqueeDelay(-5);
    EXPECT_EQ(bar->MarqueeDelay(), 50);
    bar->SetMarqueeDelay(80);
    EXPECT_EQ(bar->MarqueeDelay(), 80);

    bar->SetMarquee(false);
    EXPECT_TRUE(bar->CanMarquee());
    // Range and position must be remembered while the widget runs with 0 to 0, so that 10 and 4
    // come back.
    EXPECT_EQ(bar->BarWidget()->maximum(), 10);
    EXPECT_EQ(bar->BarWidget()->value(), 4);

    bar->SetColor(TColor(0x00FF00));
    EXPECT_EQ(bar->BarWidget()->palette().color(QPalette::Highlight), QColor(0, 255, 0));
    // Red is in the low byte of a TColor, so 0x0000FF must arrive in Qt as pure red and not as
    // blue. The green above reads the same in either byte order and could not show a mix-up.
    bar->SetBackgroundColor(TColor(0x0000FF));
    EXPECT_EQ(bar->BarWidget()->palette().color(QPalette::Base), QColor(255, 0, 0));
}

TEST_F(PzXButtonsFixture, AClickOnEmptySpaceKeepsTheListViewSelection)
{
    auto* view = Make<TPzXListView>("TPzXListView");
    view->SetParent(Form.get());
    view->SetBounds(0, 0, 300, 200);
    view->Columns()->Add()->SetCaption(QStringLiteral("Name"));
    for (const char* text : {"one", "two"})
        view->AddItem()->Caption = QString::fromLatin1(text);
    // The captions are set after the items are added, so the tree is refreshed before it is asked
    // for item positions.
    view->RefreshItems();
    Form->Show();
    QCoreApplication::processEvents();
    QTreeWidget* tree = view->TreeWidget();
    // The rectangle is in viewport coordinates, which is why the clicks go to the viewport and not
    // to the tree itself.
    const QRect second = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(view->ItemIndex(), 1);
    // Lies below the two short rows. A plain Qt tree can drop its selection or current item on
    // such a click, so single and double clicks are both tried.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(view->ItemIndex(), 1);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, QPoint(20, 180));
    EXPECT_EQ(view->ItemIndex(), 1);
    const QRect first = tree->visualItemRect(tree->topLevelItem(0));
    // Shows that the protection is limited to empty space: a click on a row still moves the
    // selection.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(view->ItemIndex(), 0);
}

// Adds nothing to the fixture; it gives the glyph test a suite name of its own.
class LeftOutPiecesButtons : public PzXButtonsFixture
{
};

// The glyph stands where Layout puts it: beside the caption at the left, or
// centred above or below it. Read from the red pixels of a grab: their
// middle against the button's middle.
TEST_F(LeftOutPiecesButtons, TheGlyphStandsAboveOrBelowTheCaption)
{
    struct TCase
    {
        TButtonLayout Layout;
        bool Centred;  // the glyph's middle on the button's middle column
        int Vertical;  // -1 upper half, 0 middle row, 1 lower half
    };
    const TCase cases[] = {
        {TButtonLayout::blGlyphLeft, false, 0},
        {TButtonLayout::blGlyphTop, true, -1},
        {TButtonLayout::blGlyphBottom, true, 1},
    };
    QPixmap red(16, 16);
    red.fill(Qt::red);
    Form->Show();
    for (const TCase& c : cases) {
        auto* button = new TPzXBitBtn(Form.get());
        button->SetParent(Form.get());
        button->SetBounds(10, 10, 120, 64);
        button->SetCaption(QStringLiteral("Apri"));
        button->SetLayout(c.Layout);
        // The icon is put straight on the Qt button, without an image list, so the test covers the
        // drawing alone. A size of 16 x 16 matches the pixmap and avoids scaling, which would
        // blend the red.
        button->ButtonWidget()->setIconSize(QSize(16, 16));
        button->ButtonWidget()->setIcon(QIcon(red));
        EXPECT_EQ(button->Layout(), c.Layout);
        const QImage image = button->ButtonWidget()->grab().toImage();
        // Starts empty and grows by each pure red pixel, ending as the bounding box of the glyph.
        QRect glyph;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) == qRgb(255, 0, 0))
                    glyph |= QRect(x, y, 1, 1);
        ASSERT_FALSE(glyph.isEmpty()) << int(c.Layout);
        // The exact size proves that the glyph is neither clipped nor scaled and that no stray red
        // pixel stretched the box.
        EXPECT_EQ(glyph.size(), QSize(16, 16)) << int(c.Layout);
        const QPoint middle(image.width() / 2, image.height() / 2);
        // The tolerance of 1 is due to rounding. A 16 wide glyph centred in 120 covers columns 52
        // to 67, whose integer centre is 59, while the button's middle is 60. The vertical case is
        // alike: rows 24 to 39 give 31 against 32.
        if (c.Centred)
            EXPECT_LE(std::abs(glyph.center().x() - middle.x()), 1) << int(c.Layout);
        else
            EXPECT_LT(glyph.right(), middle.x()) << int(c.Layout);
        if (c.Vertical < 0)
            EXPECT_LT(glyph.bottom(), middle.y()) << int(c.Layout);
        else if (c.Vertical > 0)
            EXPECT_GE(glyph.top(), middle.y()) << int(c.Layout);
        else
            EXPECT_LE(std::abs(glyph.center().y() - middle.y()), 1) << int(c.Layout);
        // Each case puts its button on the same spot of the form, so the old one is removed before
        // the next is made.
        delete button;
    }
}

// Adds nothing to the fixture; it gives the marquee test a suite name of its own.
class LeftOutPiecesProgressBar : public PzXButtonsFixture
{
};

// The marquee moves its block one step (4 pixels) every MarqueeDelay
// milliseconds: the timer's interval is the delay, and each of its steps is
// counted here without waiting. The bar is 204 x 17, so its inside is 200
// wide from x = 2 and the block a quarter of that, 50; the bar's colour
// (green) marks the block on a grab.
TEST_F(LeftOutPiecesProgressBar, TheMarqueeMovesAStepEveryDelay)
{
    auto* bar = Make<TPzExProgressBar>("TPzExProgressBar");
    bar->SetParent(Form.get());
    bar->SetBounds(0, 0, 204, 17);
    bar->SetColor(TColor(0x00FF00));
    Form->Show();
    // The timer must not run for an ordinary bar; it starts with SetMarquee and takes the delay as
    // its interval.
    EXPECT_FALSE(bar->MarqueeRunning());
    bar->SetMarquee(true);
    EXPECT_TRUE(bar->MarqueeRunning());
    EXPECT_EQ(bar->MarqueeInterval(), 50);
    // A running timer has to take over a new delay at once, while the refused 0 leaves it at 80.
    bar->SetMarqueeDelay(80);
    EXPECT_EQ(bar->MarqueeInterval(), 80);
    bar->SetMarqueeDelay(0);
    EXPECT_EQ(bar->MarqueeInterval(), 80);

    struct TCase
    {
        int Steps;     // steps taken so far
        int First;     // first green column, -1 for none
        int Last;      // last green column
    };
    // After n steps the leading edge is at 2 + 4n and the tail 50 behind, both cut to columns 2 to
    // 201. At 62 steps the block spans 200 to 249, so two columns remain. At 63 the position would
    // be 252, past the 250 at which the tail has left, so it starts again at 0; step 64 shows the
    // first 4 columns.
    const TCase cases[] = {
        {0, -1, -1},
        {5, 2, 21},      // leading edge at 2 + 20
        {30, 72, 121},   // at 2 + 120, 50 wide
        {62, 200, 201},  // leaving at the end
        {63, -1, -1},    // gone: it enters again at the start
        {64, 2, 5},
    };
    // Runs on across the cases, so their step counts must be in ascending order. No events are
    // processed in between, so the running timer adds no steps of its own.
    int taken = 0;
    for (const TCase& c : cases) {
        for (; taken < c.Steps; ++taken)
            bar->StepMarquee();
        const QImage image = bar->BarWidget()->grab().toImage();
        int first = -1, last = -1;
        // One row through the middle is enough, since the block fills the height there.
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, image.height() / 2) == qRgb(0, 255, 0)) {
                if (first < 0)
                    first = x;
                last = x;
            }
        EXPECT_EQ(first, c.First) << c.Steps;
        EXPECT_EQ(last, c.Last) << c.Steps;
    }
    // 64 steps with the restart at the 63rd leave exactly one step of 4 pixels.
    EXPECT_EQ(bar->MarqueePosition(), 4);
    bar->SetMarquee(false);
    EXPECT_FALSE(bar->MarqueeRunning());
    // No maximum was set in this test, so the bar returns to its default of 100.
    EXPECT_EQ(bar->BarWidget()->maximum(), 100);
}

} // namespace
