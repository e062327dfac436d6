#include "VclTestSupport.h"

#include "ClientDataSet.h"
#include "DBGrids.h"
#include "DataSource.h"
#include "ExtCtrls.h"
#include "StdCtrls.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>

// The bidirectional mode of the window layer: what each mode answers, how
// a control takes its parent's mode (and a form the application's), and
// the placements that mirror under right-to-left alignment: the check
// box's box, the check list box's boxes and the record grid's cells, scroll
// bar and column edges. Every expected table is derived by hand from the
// rule "a mirrored placement at x of width w in a control of width W stands
// at W - x - w"; the left-to-right row stands beside the mirrored one.

namespace {

const char* ModeName(TBiDiMode mode)
{
    switch (mode) {
    case TBiDiMode::bdLeftToRight: return "bdLeftToRight";
    case TBiDiMode::bdRightToLeft: return "bdRightToLeft";
    case TBiDiMode::bdRightToLeftNoAlign: return "bdRightToLeftNoAlign";
    case TBiDiMode::bdRightToLeftReadingOnly: return "bdRightToLeftReadingOnly";
    }
    return "?";
}

// Puts the application's mode back, whatever the test did.
class TApplicationModeGuard
{
public:
    ~TApplicationModeGuard() { Application->SetBiDiMode(TBiDiMode::bdLeftToRight); }
};

// Counts the mode changes a panel is told of.
class TCountingPanel : public TPanel
{
public:
    using TPanel::TPanel;
    int Changes = 0;

protected:
    void BiDiModeChanged() override
    {
        ++Changes;
        TPanel::BiDiModeChanged();
    }
};

} // namespace

TEST(LeftOutPiecesRightToLeft, EachModeAnswersAsTheControlsDo)
{
    struct Case
    {
        TBiDiMode Mode;
        bool RightToLeft, Alignment, Reading, ScrollBar;
        Qt::LayoutDirection Direction;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, false, false, false, false, Qt::LeftToRight},
        {TBiDiMode::bdRightToLeft, true, true, true, true, Qt::RightToLeft},
        {TBiDiMode::bdRightToLeftNoAlign, true, false, true, true, Qt::LeftToRight},
        {TBiDiMode::bdRightToLeftReadingOnly, true, false, true, false, Qt::LeftToRight},
    };
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    // The default stays left-to-right.
    EXPECT_EQ(panel->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_TRUE(panel->ParentBiDiMode());
    EXPECT_EQ(panel->Widget()->layoutDirection(), Qt::LeftToRight);
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        panel->SetBiDiMode(c.Mode);
        EXPECT_EQ(panel->BiDiMode(), c.Mode);
        EXPECT_FALSE(panel->ParentBiDiMode());
        EXPECT_EQ(panel->IsRightToLeft(), c.RightToLeft);
        EXPECT_EQ(panel->UseRightToLeftAlignment(), c.Alignment);
        EXPECT_EQ(panel->UseRightToLeftReading(), c.Reading);
        EXPECT_EQ(panel->UseRightToLeftScrollBar(), c.ScrollBar);
        EXPECT_EQ(panel->Widget()->layoutDirection(), c.Direction);
    }
}

TEST(LeftOutPiecesRightToLeft, TextFlagsChangeSidesOnlyWhenMirrored)
{
    const int rtl = Qt::TextForceRightToLeft;
    const int abs = Qt::AlignAbsolute;
    struct Case
    {
        TBiDiMode Mode;
        int Left, Right, Centre, ReadingOnly;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, Qt::AlignLeft | abs, Qt::AlignRight | abs, Qt::AlignHCenter, 0},
        {TBiDiMode::bdRightToLeft, Qt::AlignRight | abs | rtl, Qt::AlignLeft | abs | rtl, Qt::AlignHCenter | rtl, rtl},
        {TBiDiMode::bdRightToLeftNoAlign, Qt::AlignLeft | abs | rtl, Qt::AlignRight | abs | rtl,
         Qt::AlignHCenter | rtl, rtl},
        {TBiDiMode::bdRightToLeftReadingOnly, Qt::AlignLeft | abs | rtl, Qt::AlignRight | abs | rtl,
         Qt::AlignHCenter | rtl, rtl},
    };
    TPanel panel(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        panel.SetBiDiMode(c.Mode);
        EXPECT_EQ(panel.DrawTextBiDiModeFlags(Qt::AlignLeft), c.Left);
        EXPECT_EQ(panel.DrawTextBiDiModeFlags(Qt::AlignRight), c.Right);
        EXPECT_EQ(panel.DrawTextBiDiModeFlags(Qt::AlignHCenter), c.Centre);
        // Flags that are not alignment pass through.
        EXPECT_EQ(panel.DrawTextBiDiModeFlags(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap),
                  c.Left | Qt::AlignTop | Qt::TextWordWrap);
        EXPECT_EQ(panel.DrawTextBiDiModeFlagsReadingOnly(), c.ReadingOnly);
    }
    TAlignment a = TAlignment::taLeftJustify;
    ChangeBiDiModeAlignment(a);
    EXPECT_EQ(a, TAlignment::taRightJustify);
    ChangeBiDiModeAlignment(a);
    EXPECT_EQ(a, TAlignment::taLeftJustify);
    a = TAlignment::taCenter;
    ChangeBiDiModeAlignment(a);
    EXPECT_EQ(a, TAlignment::taCenter);
}

TEST(LeftOutPiecesRightToLeft, ChildrenFollowTheirParentsMode)
{
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    auto* follower = new TCountingPanel(form.get());
    follower->SetParent(panel);
    auto* grandchild = new TEdit(form.get());
    grandchild->SetParent(follower);
    auto* ownMode = new TEdit(form.get());
    ownMode->SetParent(panel);
    ownMode->SetBiDiMode(TBiDiMode::bdLeftToRight);
    ASSERT_FALSE(ownMode->ParentBiDiMode());

    // The parent switches: the children that take its mode follow, down to
    // the grandchild; the one with a mode of its own keeps it, and its
    // widget stays left-to-right although Qt hands a parent's direction on.
    panel->SetBiDiMode(TBiDiMode::bdRightToLeft);
    EXPECT_EQ(follower->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(follower->Changes, 1);
    EXPECT_EQ(grandchild->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(grandchild->Widget()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(ownMode->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_EQ(ownMode->Widget()->layoutDirection(), Qt::LeftToRight);

    // The same mode again notifies nobody.
    panel->SetBiDiMode(TBiDiMode::bdRightToLeft);
    EXPECT_EQ(follower->Changes, 1);

    // A control parented afterwards takes the mode on parenting.
    auto* late = new TEdit(form.get());
    EXPECT_EQ(late->BiDiMode(), TBiDiMode::bdLeftToRight);
    late->SetParent(panel);
    EXPECT_EQ(late->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(late->Widget()->layoutDirection(), Qt::RightToLeft);
    // ... and one with a mode of its own keeps it there.
    auto* lateOwn = new TEdit(form.get());
    lateOwn->SetBiDiMode(TBiDiMode::bdLeftToRight);
    lateOwn->SetParent(panel);
    EXPECT_EQ(lateOwn->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_EQ(lateOwn->Widget()->layoutDirection(), Qt::LeftToRight);

    // Taking the parent's mode again: the own-mode edit turns right-to-left;
    // the panel takes the form's left-to-right and everything follows.
    ownMode->SetParentBiDiMode(true);
    EXPECT_EQ(ownMode->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(ownMode->Widget()->layoutDirection(), Qt::RightToLeft);
    panel->SetParentBiDiMode(true);
    EXPECT_EQ(panel->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_EQ(follower->Changes, 2);
    for (TControl* c : {static_cast<TControl*>(follower), static_cast<TControl*>(grandchild),
                        static_cast<TControl*>(ownMode), static_cast<TControl*>(late)}) {
        SCOPED_TRACE(c->ClassName().toStdString());
        EXPECT_EQ(c->BiDiMode(), TBiDiMode::bdLeftToRight);
        EXPECT_EQ(c->Widget()->layoutDirection(), Qt::LeftToRight);
    }
    EXPECT_EQ(lateOwn->Widget()->layoutDirection(), Qt::LeftToRight);

    // The reading-only modes are followed too, and keep the direction.
    panel->SetBiDiMode(TBiDiMode::bdRightToLeftReadingOnly);
    EXPECT_EQ(grandchild->BiDiMode(), TBiDiMode::bdRightToLeftReadingOnly);
    EXPECT_EQ(grandchild->Widget()->layoutDirection(), Qt::LeftToRight);
}

TEST(LeftOutPiecesRightToLeft, FormsTakeTheApplicationsMode)
{
    TApplicationModeGuard guard;
    std::unique_ptr<TForm> following(NewForm<TForm>(nullptr));
    auto* child = new TEdit(following.get());
    child->SetParent(following.get());
    std::unique_ptr<TForm> own(NewForm<TForm>(nullptr));
    own->SetBiDiMode(TBiDiMode::bdLeftToRight);
    EXPECT_EQ(Application->BiDiMode(), TBiDiMode::bdLeftToRight);

    Application->SetBiDiMode(TBiDiMode::bdRightToLeft);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(following->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(following->Widget()->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(child->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(own->BiDiMode(), TBiDiMode::bdLeftToRight);
    EXPECT_EQ(own->Widget()->layoutDirection(), Qt::LeftToRight);
    // A form made now starts in the application's mode.
    std::unique_ptr<TForm> later(NewForm<TForm>(nullptr));
    EXPECT_EQ(later->BiDiMode(), TBiDiMode::bdRightToLeft);
    EXPECT_EQ(later->Widget()->layoutDirection(), Qt::RightToLeft);

    // The reading-only modes leave Qt's windows left-to-right.
    Application->SetBiDiMode(TBiDiMode::bdRightToLeftNoAlign);
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_EQ(child->BiDiMode(), TBiDiMode::bdRightToLeftNoAlign);
    EXPECT_EQ(child->Widget()->layoutDirection(), Qt::LeftToRight);

    Application->SetBiDiMode(TBiDiMode::bdLeftToRight);
    for (TControl* c : {static_cast<TControl*>(following.get()), static_cast<TControl*>(child),
                        static_cast<TControl*>(later.get())}) {
        EXPECT_EQ(c->BiDiMode(), TBiDiMode::bdLeftToRight);
        EXPECT_EQ(c->Widget()->layoutDirection(), Qt::LeftToRight);
    }
}

TEST(LeftOutPiecesRightToLeft, ACheckBoxChangesTheSideOfItsBox)
{
    // Right alignment (the default) puts the caption at the right of the
    // box, left alignment at its left; a mirrored check box changes sides.
    struct Case
    {
        TAlignment Alignment;
        TBiDiMode Mode;
        bool BoxAtLeft;
    };
    const Case cases[] = {
        {TAlignment::taRightJustify, TBiDiMode::bdLeftToRight, true},
        {TAlignment::taRightJustify, TBiDiMode::bdRightToLeft, false},
        {TAlignment::taLeftJustify, TBiDiMode::bdLeftToRight, false},
        {TAlignment::taLeftJustify, TBiDiMode::bdRightToLeft, true},
        {TAlignment::taRightJustify, TBiDiMode::bdRightToLeftNoAlign, true},
        {TAlignment::taLeftJustify, TBiDiMode::bdRightToLeftReadingOnly, false},
    };
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    auto* box = new TCheckBox(form.get());
    box->SetParent(form.get());
    box->SetBounds(10, 10, 120, 20);
    box->SetCaption(QStringLiteral("Check"));
    QCheckBox* widget = box->CheckWidget();
    const int side = widget->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(c.Alignment == TAlignment::taLeftJustify ? "taLeftJustify" : "taRightJustify");
        // Either order of setting gives the same box.
        for (bool modeFirst : {false, true}) {
            SCOPED_TRACE(modeFirst ? "mode first" : "alignment first");
            box->SetBiDiMode(TBiDiMode::bdLeftToRight);
            box->SetAlignment(TAlignment::taRightJustify);
            if (modeFirst)
                box->SetBiDiMode(c.Mode);
            box->SetAlignment(c.Alignment);
            if (!modeFirst)
                box->SetBiDiMode(c.Mode);
            QStyleOptionButton option;
            option.initFrom(widget);
            const QRect indicator = widget->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, widget);
            EXPECT_EQ(indicator.width(), side);
            // At the left: x 0; at the right: 120 - 0 - side.
            EXPECT_EQ(indicator.left(), c.BoxAtLeft ? 0 : 120 - side);
        }
    }
}

TEST(LeftOutPiecesRightToLeft, ACheckListBoxHasItsBoxesAtTheRightWhenMirrored)
{
    // A press on the first CheckWidth pixels of an item toggles it; when
    // mirrored, on its last CheckWidth pixels instead; any other press only
    // selects the item.
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto* list = new TCheckListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 200, 120);
    list->Items()->Add(QStringLiteral("One"));
    list->Items()->Add(QStringLiteral("Two"));
    ActivateForm(form.get());
    QWidget* viewport = static_cast<QListWidget*>(list->Widget())->viewport();
    const int cw = list->CheckWidth();
    struct Case
    {
        TBiDiMode Mode;
        const char* Where;
        bool Toggles;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, "first pixel", true},
        {TBiDiMode::bdLeftToRight, "last pixel of the first CheckWidth", true},
        {TBiDiMode::bdLeftToRight, "just past the first CheckWidth", false},
        {TBiDiMode::bdLeftToRight, "last pixel", false},
        {TBiDiMode::bdRightToLeft, "first pixel", false},
        {TBiDiMode::bdRightToLeft, "last pixel of the first CheckWidth", false},
        {TBiDiMode::bdRightToLeft, "just before the last CheckWidth", false},
        {TBiDiMode::bdRightToLeft, "first pixel of the last CheckWidth", true},
        {TBiDiMode::bdRightToLeft, "last pixel", true},
        {TBiDiMode::bdRightToLeftNoAlign, "first pixel", true},
        {TBiDiMode::bdRightToLeftNoAlign, "last pixel", false},
    };
    // Qt draws the boxes where the presses toggle them: an unchecked box
    // has ink in its CheckWidth pixels, and the caption stands beyond them,
    // so the other end of the item holds none.
    for (TBiDiMode mode : {TBiDiMode::bdLeftToRight, TBiDiMode::bdRightToLeft}) {
        SCOPED_TRACE(ModeName(mode));
        list->SetBiDiMode(mode);
        QCoreApplication::processEvents();
        const QRect item = list->ItemRect(1);
        const QImage grab = viewport->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Ink: anything that stands out from the empty middle of the item.
        const int background = qGray(grab.pixel(item.center()));
        auto inkIn = [&](int from, int to) {
            for (int x = from; x < to; ++x)
                for (int y = item.top(); y <= item.bottom(); ++y)
                    if (std::abs(qGray(grab.pixel(x, y)) - background) > 24)
                        return true;
            return false;
        };
        const int r = item.left() + item.width();
        const bool mirrored = mode == TBiDiMode::bdRightToLeft;
        EXPECT_EQ(inkIn(item.left(), item.left() + cw), !mirrored);
        EXPECT_EQ(inkIn(r - cw, r), mirrored);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(c.Where);
        list->SetBiDiMode(c.Mode);
        QCoreApplication::processEvents();
        list->SetChecked(1, false);
        const QRect item = list->ItemRect(1);
        ASSERT_FALSE(item.isEmpty());
        const int l = item.left();
        const int r = item.left() + item.width(); // past the last pixel
        const QString where = QString::fromLatin1(c.Where);
        int x = l;
        if (where == QLatin1String("last pixel of the first CheckWidth"))
            x = l + cw - 1;
        else if (where == QLatin1String("just past the first CheckWidth"))
            x = l + cw;
        else if (where == QLatin1String("last pixel"))
            x = r - 1;
        else if (where == QLatin1String("just before the last CheckWidth"))
            x = r - cw - 1;
        else if (where == QLatin1String("first pixel of the last CheckWidth"))
            x = r - cw;
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x, item.center().y()));
        EXPECT_EQ(list->Checked(1), c.Toggles);
        // The press selects the item either way.
        EXPECT_EQ(list->ItemIndex(), 1);
        list->SetItemIndex(0);
    }
}

namespace {

// A grid of its own on a form, 300 pixels wide, over two records (ID,
// NAME), with the grid's own columns 100 and 80 pixels wide.
class MirroredGridFixture
{
public:
    MirroredGridFixture()
    {
        Data = std::make_unique<TClientDataSet>();
        Data->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Data->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Data->CreateDataSet();
        Data->AppendRecord({Variant(1), Variant(QStringLiteral("One"))});
        Data->AppendRecord({Variant(2), Variant(QStringLiteral("Two"))});
        Data->First();
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 250);
        Grid = new TDBGrid(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 300, 150);
        Grid->SetOptions({TDBGridOption::dgTitles, TDBGridOption::dgIndicator, TDBGridOption::dgColumnResize,
                          TDBGridOption::dgColLines, TDBGridOption::dgRowLines});
        Grid->SetDataSource(Source.get());
        Grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
        Grid->Columns()->Items(0)->SetWidth(100);
        Grid->Columns()->Items(1)->SetWidth(80);
        ActivateForm(Form.get());
    }
    ~MirroredGridFixture()
    {
        Form.reset();
        Source.reset();
    }
    QScrollBar* VerticalBar() const
    {
        for (QScrollBar* bar : Grid->Widget()->findChildren<QScrollBar*>(Qt::FindDirectChildrenOnly))
            if (bar->orientation() == Qt::Vertical)
                return bar;
        return nullptr;
    }
    std::unique_ptr<TClientDataSet> Data;
    std::unique_ptr<TDataSource> Source;
    std::unique_ptr<TForm> Form;
    TDBGrid* Grid = nullptr;
};

} // namespace

TEST(LeftOutPiecesRightToLeft, TheGridMirrorsItsCellsAndItsScrollBar)
{
    MirroredGridFixture f;
    QScrollBar* bar = f.VerticalBar();
    ASSERT_NE(bar, nullptr);
    const int bw = bar->geometry().width();
    ASSERT_GT(bw, 0);
    // Left to right: the indicator is 11 wide, a column line of 1 follows
    // every cell; ID at 11 + 1, NAME at 12 + 100 + 1. Mirrored in the
    // width of 300: 300 - x - w. Without alignment (bdRightToLeftNoAlign)
    // only the scroll bar moves to the left and the cells move past it.
    struct Span
    {
        int Left, Width;
    };
    struct Case
    {
        TBiDiMode Mode;
        Span Indicator, Id, Name;
        int BarLeft;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, {0, 11}, {12, 100}, {113, 80}, 300 - bw},
        {TBiDiMode::bdRightToLeft, {289, 11}, {188, 100}, {107, 80}, 0},
        {TBiDiMode::bdRightToLeftNoAlign, {bw, 11}, {bw + 12, 100}, {bw + 113, 80}, 0},
        {TBiDiMode::bdRightToLeftReadingOnly, {0, 11}, {12, 100}, {113, 80}, 300 - bw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        f.Grid->SetBiDiMode(c.Mode);
        for (int row : {0, 1, 2}) {
            SCOPED_TRACE(row);
            const QRect indicator = f.Grid->CellRect(0, row);
            const QRect id = f.Grid->CellRect(1, row);
            const QRect name = f.Grid->CellRect(2, row);
            EXPECT_EQ(indicator.left(), c.Indicator.Left);
            EXPECT_EQ(indicator.width(), c.Indicator.Width);
            EXPECT_EQ(id.left(), c.Id.Left);
            EXPECT_EQ(id.width(), c.Id.Width);
            EXPECT_EQ(name.left(), c.Name.Left);
            EXPECT_EQ(name.width(), c.Name.Width);
            // The cell under a point of each cell is that cell.
            EXPECT_EQ(f.Grid->MouseCoord(id.left(), id.center().y()), QPoint(1, row));
            EXPECT_EQ(f.Grid->MouseCoord(id.left() + id.width() - 1, id.center().y()), QPoint(1, row));
            EXPECT_EQ(f.Grid->MouseCoord(name.center().x(), name.center().y()), QPoint(2, row));
            EXPECT_EQ(f.Grid->MouseCoord(indicator.center().x(), indicator.center().y()), QPoint(0, row));
        }
        EXPECT_EQ(bar->geometry().left(), c.BarLeft);
        // Nothing is under the scroll bar.
        EXPECT_EQ(f.Grid->MouseCoord(c.BarLeft + 1, 30), QPoint(-1, -1));
    }
}

TEST(LeftOutPiecesRightToLeft, ClicksAndColumnEdgesOfAMirroredGrid)
{
    MirroredGridFixture f;
    f.Grid->SetBiDiMode(TBiDiMode::bdRightToLeft);
    QWidget* w = f.Grid->Widget();
    // A click in the mirrored NAME cell of the second record selects it:
    // NAME spans 107 .. 186, ID 188 .. 287.
    const int y2 = f.Grid->CellRect(2, 2).center().y();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(110, y2));
    EXPECT_EQ(f.Data->RecNo(), 2);
    EXPECT_EQ(f.Grid->SelectedIndex(), 1);
    const int y1 = f.Grid->CellRect(1, 1).center().y();
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(280, y1));
    EXPECT_EQ(f.Data->RecNo(), 1);
    EXPECT_EQ(f.Grid->SelectedIndex(), 0);

    // The trailing edge of a mirrored title is its left one: a press there
    // and a drag 20 pixels to the left widens ID by 20; NAME moves left.
    const int yt = f.Grid->CellRect(1, 0).center().y();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(189, yt));
    QMouseEvent move(QEvent::MouseMove, QPointF(169, yt), w->mapToGlobal(QPointF(169, yt)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(169, yt));
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Width(), 120);
    EXPECT_EQ(f.Grid->CellRect(1, 1).left(), 300 - 12 - 120);
    EXPECT_EQ(f.Grid->CellRect(2, 1).left(), 300 - 133 - 80);

    // Left to right, the same press at the left edge of ID's title does not
    // resize: the trailing edge is the right one.
    f.Grid->SetBiDiMode(TBiDiMode::bdLeftToRight);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(13, yt));
    QMouseEvent move2(QEvent::MouseMove, QPointF(3, yt), w->mapToGlobal(QPointF(3, yt)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &move2);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(3, yt));
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Width(), 120);
}

TEST(LeftOutPiecesRightToLeft, TheGridsEditorStandsOnTheMirroredCell)
{
    MirroredGridFixture f;
    TDBGridOptions options = f.Grid->Options();
    options.Include(TDBGridOption::dgEditing);
    f.Grid->SetOptions(options);
    f.Grid->SetBiDiMode(TBiDiMode::bdRightToLeft);
    f.Grid->SetFocus();
    QCoreApplication::processEvents();
    f.Grid->SetSelectedIndex(1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QWidget* editor = f.Grid->InplaceEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->geometry(), f.Grid->CellRect(2, 1));
    EXPECT_EQ(editor->geometry().left(), 107);
    EXPECT_EQ(editor->layoutDirection(), Qt::RightToLeft);
}

TEST(LeftOutPiecesRightToLeft, ALabelWritesLeftAlignedTextAtItsRightWhenMirrored)
{
    // A label 120 wide with a text of advance tw: left alignment writes at
    // 0 and right alignment at 120 - tw; mirrored, the other way round.
    // Centred text stays. An auto-sized label keeps the edge its text
    // stands at: its left, or its right when mirrored (left-aligned text).
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 120, 20);
    label->Font()->SetColor(clBlack);
    const QString text = QStringLiteral("Wide");
    label->SetCaption(text);
    form->Show();
    QCoreApplication::processEvents();
    const QFont font = label->LabelWidget()->font();
    const int tw = QFontMetrics(font).horizontalAdvance(text);
    // Where the first ink of the text lies past the point it is drawn at.
    QImage probe(200, 60, QImage::Format_ARGB32);
    probe.fill(Qt::white);
    {
        QPainter p(&probe);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPoint(20, 40), text);
    }
    auto inkLeft = [](const QImage& image) {
        for (int x = 0; x < image.width(); ++x)
            for (int y = 0; y < image.height(); ++y)
                if (qGray(image.pixel(x, y)) < 160)
                    return x;
        return -1000;
    };
    const int offset = inkLeft(probe) - 20;
    struct Case
    {
        TBiDiMode Mode;
        TAlignment Alignment;
        int TextLeft;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, TAlignment::taLeftJustify, 0},
        {TBiDiMode::bdLeftToRight, TAlignment::taRightJustify, 120 - tw},
        {TBiDiMode::bdRightToLeft, TAlignment::taLeftJustify, 120 - tw},
        {TBiDiMode::bdRightToLeft, TAlignment::taRightJustify, 0},
        {TBiDiMode::bdRightToLeft, TAlignment::taCenter, (120 - tw) / 2},
        {TBiDiMode::bdRightToLeftNoAlign, TAlignment::taLeftJustify, 0},
        {TBiDiMode::bdRightToLeftReadingOnly, TAlignment::taRightJustify, 120 - tw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(int(c.Alignment));
        label->SetAlignment(c.Alignment);
        label->SetBiDiMode(c.Mode);
        const QImage grab = label->Grab().convertToFormat(QImage::Format_ARGB32);
        EXPECT_NEAR(inkLeft(grab) - offset, c.TextLeft, c.Alignment == TAlignment::taCenter ? 1 : 0);
    }
    // Auto size: 10 .. 130 shrinks to the text, from the left edge or, for
    // left-aligned text in a mirrored label, from the right edge 130.
    label->SetAlignment(TAlignment::taLeftJustify);
    label->SetBiDiMode(TBiDiMode::bdRightToLeft);
    label->SetAutoSize(true);
    const int width = label->Width();
    ASSERT_LT(width, 120);
    EXPECT_EQ(label->Left() + width, 130);
    label->SetAutoSize(false);
    label->SetBounds(10, 10, 120, 20);
    label->SetBiDiMode(TBiDiMode::bdLeftToRight);
    label->SetAutoSize(true);
    EXPECT_EQ(label->Left(), 10);
    EXPECT_EQ(label->Width(), width);
}
