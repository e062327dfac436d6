#include "PzXButtonEdit.h"
#include "PzXCheckLst.h"
#include "PzXDBCtrls2.h"
#include "PzXDbGrid.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DataSource.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Reflection.h"
#include "StdCtrls.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

// The right-to-left placements of the library's controls, each table
// derived by hand from the controls' rules with the left-to-right row
// beside the mirrored one: the record grid's cell text, the data label's
// text shift, the button edit's button and its release rule, and the
// read-only check list box's boxes.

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

const char* AlignmentName(TAlignment alignment)
{
    switch (alignment) {
    case TAlignment::taLeftJustify: return "taLeftJustify";
    case TAlignment::taRightJustify: return "taRightJustify";
    case TAlignment::taCenter: return "taCenter";
    }
    return "?";
}

bool IsInk(QRgb pixel)
{
    return qGray(pixel) < 160;
}

// The leftmost column of `area` in `image` that holds ink; nullopt for none.
std::optional<int> InkLeft(const QImage& image, const QRect& area)
{
    for (int x = area.left(); x <= area.right(); ++x)
        for (int y = area.top(); y <= area.bottom(); ++y)
            if (IsInk(image.pixel(x, y)))
                return x;
    return std::nullopt;
}

// How far right of where a text is drawn its first ink lies, in `font`.
int InkOffset(const QString& text, TFont* font)
{
    QImage image(200, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        canvas.Font()->Assign(font);
        canvas.Font()->SetColor(clBlack);
        canvas.Brush().Style = TBrushStyle::bsClear;
        canvas.TextOut(20, 10, text);
    }
    return InkLeft(image, image.rect()).value_or(-1000) - 20;
}

int TextWidth(const QString& text, TFont* font)
{
    QImage image(1, 1, QImage::Format_ARGB32);
    TCanvas canvas(&image);
    canvas.Font()->Assign(font);
    return canvas.TextWidth(text);
}

} // namespace

TEST(LeftOutPiecesRightToLeftControls, TheGridWritesTextAtTheSideItsColumnIsAlignedTo)
{
    // A cell of left x, width w and text width tw: left alignment writes at
    // x + 3, right alignment at x + w - tw - 3, centring at
    // x + w div 2 - tw div 2. A mirrored grid first changes left and right
    // alignment; the other modes keep the column's.
    TClientDataSet data;
    data.FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
    data.FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
    data.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 10);
    data.CreateDataSet();
    data.AppendRecord({Variant(7), Variant(QStringLiteral("Rossi")), Variant(QStringLiteral("AB"))});
    data.First();
    TDataSource source;
    source.SetDataSet(&data);
    auto grid = std::make_unique<TPzXDbGrid>(nullptr);
    grid->SetBounds(0, 0, 500, 120);
    grid->SetHighlightCurrRow(false);
    grid->SetAlternateRowColor(false);
    grid->SetDataSource(&source);
    ASSERT_EQ(grid->Columns()->Count(), 3);
    grid->Columns()->Items(0)->SetWidth(90);
    grid->Columns()->Items(1)->SetWidth(120);
    grid->Columns()->Items(2)->SetWidth(100);
    grid->Columns()->Items(2)->SetAlignment(TAlignment::taCenter);

    struct Case
    {
        TBiDiMode Mode;
        int Column;
        TAlignment Written;
    };
    const Case cases[] = {
        // ID is a number: right-aligned; NAME left-aligned; CODE centred.
        {TBiDiMode::bdLeftToRight, 0, TAlignment::taRightJustify},
        {TBiDiMode::bdLeftToRight, 1, TAlignment::taLeftJustify},
        {TBiDiMode::bdLeftToRight, 2, TAlignment::taCenter},
        {TBiDiMode::bdRightToLeft, 0, TAlignment::taLeftJustify},
        {TBiDiMode::bdRightToLeft, 1, TAlignment::taRightJustify},
        {TBiDiMode::bdRightToLeft, 2, TAlignment::taCenter},
        {TBiDiMode::bdRightToLeftNoAlign, 0, TAlignment::taRightJustify},
        {TBiDiMode::bdRightToLeftNoAlign, 1, TAlignment::taLeftJustify},
        {TBiDiMode::bdRightToLeftReadingOnly, 1, TAlignment::taLeftJustify},
    };
    for (const Case& c : cases) {
        TColumn* column = grid->Columns()->Items(c.Column);
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(column->FieldName().toStdString());
        grid->SetBiDiMode(c.Mode);
        QImage image(grid->Width(), grid->Height(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        {
            TCanvas canvas(&image);
            grid->PaintGrid(&canvas);
        }
        const QRect cell = grid->CellRect(grid->DataToRawColumn(c.Column), 1);
        const QString text = column->Field()->DisplayText();
        const int tw = TextWidth(text, column->Font());
        int expected = cell.left() + 3;
        if (c.Written == TAlignment::taRightJustify)
            expected = cell.left() + cell.width() - tw - 3;
        else if (c.Written == TAlignment::taCenter)
            expected = cell.left() + cell.width() / 2 - tw / 2;
        const std::optional<int> ink = InkLeft(image, cell.adjusted(1, 1, -1, -1));
        ASSERT_TRUE(ink.has_value());
        EXPECT_EQ(*ink - InkOffset(text, column->Font()), expected);
    }
    grid->SetDataSource(nullptr);
}

TEST(LeftOutPiecesRightToLeftControls, TheDataLabelShiftsItsTextAwayFromItsSide)
{
    // Inside the 1-pixel frame; 2 pixels more from the side the text stands
    // at: left-to-right left alignment and mirrored right alignment shift
    // the text right, left-to-right right alignment and mirrored left
    // alignment shift it left; centred text and the reading-only modes are
    // not shifted. A mirrored label writes left-aligned text at its right.
    struct Case
    {
        TBiDiMode Mode;
        TAlignment Alignment;
        int LeftMargin, RightMargin;
        bool AtRight;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, TAlignment::taLeftJustify, 3, 1, false},
        {TBiDiMode::bdLeftToRight, TAlignment::taRightJustify, 1, 3, true},
        {TBiDiMode::bdLeftToRight, TAlignment::taCenter, 1, 1, false},
        {TBiDiMode::bdRightToLeft, TAlignment::taLeftJustify, 1, 3, true},
        {TBiDiMode::bdRightToLeft, TAlignment::taRightJustify, 3, 1, false},
        {TBiDiMode::bdRightToLeft, TAlignment::taCenter, 1, 1, false},
        {TBiDiMode::bdRightToLeftNoAlign, TAlignment::taLeftJustify, 1, 1, false},
        {TBiDiMode::bdRightToLeftNoAlign, TAlignment::taRightJustify, 1, 1, true},
        {TBiDiMode::bdRightToLeftReadingOnly, TAlignment::taLeftJustify, 1, 1, false},
    };
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto* label = new TPzXDBLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(10, 10, 160, 20);
    label->SetAutoHeight(false);
    label->Font()->SetColor(clBlack);
    const QString text = QStringLiteral("Wide");
    label->SetText(text);
    form->Show();
    QCoreApplication::processEvents();
    const int tw = QFontMetrics(label->LabelWidget()->font()).horizontalAdvance(text);
    const int offset = InkOffset(text, label->Font());
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(AlignmentName(c.Alignment));
        // Either order of setting gives the same place.
        for (bool modeFirst : {false, true}) {
            SCOPED_TRACE(modeFirst ? "mode first" : "alignment first");
            label->SetBiDiMode(TBiDiMode::bdLeftToRight);
            label->SetAlignment(TAlignment::taLeftJustify);
            if (modeFirst)
                label->SetBiDiMode(c.Mode);
            label->SetAlignment(c.Alignment);
            if (!modeFirst)
                label->SetBiDiMode(c.Mode);
            const QMargins margins = label->LabelWidget()->contentsMargins();
            EXPECT_EQ(margins.left(), c.LeftMargin);
            EXPECT_EQ(margins.right(), c.RightMargin);
            EXPECT_EQ(margins.top(), 3);
            // Where the text is drawn: from the left margin, up to the right
            // margin, or centred between them.
            int expected = c.LeftMargin;
            if (c.AtRight)
                expected = 160 - c.RightMargin - tw;
            else if (c.Alignment == TAlignment::taCenter)
                expected = c.LeftMargin + (160 - c.LeftMargin - c.RightMargin - tw) / 2;
            const QImage grab = label->Grab().convertToFormat(QImage::Format_ARGB32);
            const std::optional<int> ink = InkLeft(grab, QRect(1, 1, 158, 18));
            ASSERT_TRUE(ink.has_value());
            EXPECT_NEAR(*ink - offset, expected, c.Alignment == TAlignment::taCenter ? 1 : 0);
        }
    }
}

namespace {

// A button edit 150 x 23 on a form, in a panel whose mode it takes; a
// plain edit takes the focus away.
class MirroredButtonEditFixture
{
public:
    MirroredButtonEditFixture()
    {
        Form.reset(NewForm<TForm>(nullptr));
        Form->SetBounds(0, 0, 400, 240);
        Panel = new TPanel(Form.get());
        Panel->SetParent(Form.get());
        Panel->SetBounds(0, 0, 300, 100);
        Edit = dynamic_cast<TPzXButtonEdit*>(
            FindClass(QStringLiteral("TPzXButtonEdit"))->CreateWith<TComponent*>(Form.get()));
        Edit->SetParent(Panel);
        Edit->SetBounds(60, 20, 150, 23);
        Edit->OnButtonEditClick = [this](TObject*) { ++Clicks; };
        Form->Show();
        QApplication::setActiveWindow(Form->Widget());
        QCoreApplication::processEvents();
    }
    // A press on the button's middle and a release at `x` of the edit.
    void PressAndReleaseAt(int x)
    {
        QWidget* button = Edit->ButtonWidget();
        const QPoint origin = button->pos();
        QTest::mousePress(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        QTest::mouseRelease(button, Qt::LeftButton, Qt::NoModifier, QPoint(x, 11) - origin);
    }
    std::unique_ptr<TForm> Form;
    TPanel* Panel = nullptr;
    TPzXButtonEdit* Edit = nullptr;
    int Clicks = 0;
};

} // namespace

TEST(LeftOutPiecesRightToLeftControls, TheButtonStandsAtTheLeftOfAMirroredEdit)
{
    // The window of 150 x 23 inset by d = 1 (border, 3-D look): the button
    // is its rightmost 20 pixels, x 150 - 1 - 20 = 129; mirrored, its
    // leftmost 20, x 1. The text loses the button's width on that side.
    MirroredButtonEditFixture f;
    struct Case
    {
        TBiDiMode Mode;
        QRect Button;
        QMargins Text;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, QRect(129, 1, 20, 21), QMargins(0, 0, 20, 0)},
        {TBiDiMode::bdRightToLeft, QRect(1, 1, 20, 21), QMargins(20, 0, 0, 0)},
        {TBiDiMode::bdRightToLeftNoAlign, QRect(129, 1, 20, 21), QMargins(0, 0, 20, 0)},
        {TBiDiMode::bdRightToLeftReadingOnly, QRect(129, 1, 20, 21), QMargins(0, 0, 20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        // The edit takes the panel's mode.
        f.Panel->SetBiDiMode(c.Mode);
        ASSERT_EQ(f.Edit->BiDiMode(), c.Mode);
        EXPECT_EQ(f.Edit->ButtonRect(), c.Button);
        EXPECT_EQ(f.Edit->ButtonWidget()->geometry(), c.Button);
        EXPECT_EQ(f.Edit->EditWidget()->textMargins(), c.Text);
        // A new width keeps the button on its side.
        f.Edit->SetBounds(60, 20, 170, 23);
        EXPECT_EQ(f.Edit->ButtonRect().left(), c.Button.left() == 1 ? 1 : 149);
        f.Edit->SetBounds(60, 20, 150, 23);
    }
    // The data-aware edit places its button the same way.
    auto* db = dynamic_cast<TPzXDBButtonEdit*>(
        FindClass(QStringLiteral("TPzXDBButtonEdit"))->CreateWith<TComponent*>(f.Form.get()));
    db->SetParent(f.Panel);
    db->SetBounds(60, 60, 150, 23);
    f.Panel->SetBiDiMode(TBiDiMode::bdRightToLeft);
    EXPECT_EQ(db->ButtonRect(), QRect(1, 1, 20, 21));
    EXPECT_EQ(db->EditWidget()->textMargins(), QMargins(20, 0, 0, 0));
    f.Panel->SetBiDiMode(TBiDiMode::bdLeftToRight);
    EXPECT_EQ(db->ButtonRect(), QRect(129, 1, 20, 21));
}

TEST(LeftOutPiecesRightToLeftControls, AReleaseClicksTheButtonWhereTheRuleSays)
{
    // Left to right a release clicks inside the button rectangle, x 129 to
    // 148. Mirrored, the client area begins at the button's right edge 21:
    // the point shifted right by 21 must lie in (0 .. 21), so x 0 to 20
    // click, the frame pixel at the left included.
    MirroredButtonEditFixture f;
    struct Case
    {
        TBiDiMode Mode;
        int X;
        int Clicks;
    };
    const Case cases[] = {
        {TBiDiMode::bdLeftToRight, 139, 1}, {TBiDiMode::bdLeftToRight, 129, 1}, {TBiDiMode::bdLeftToRight, 148, 1},
        {TBiDiMode::bdLeftToRight, 128, 0}, {TBiDiMode::bdLeftToRight, 149, 0}, {TBiDiMode::bdLeftToRight, 10, 0},
        {TBiDiMode::bdRightToLeft, 10, 1},  {TBiDiMode::bdRightToLeft, 1, 1},   {TBiDiMode::bdRightToLeft, 20, 1},
        {TBiDiMode::bdRightToLeft, 0, 1},   {TBiDiMode::bdRightToLeft, 21, 0},  {TBiDiMode::bdRightToLeft, 139, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(c.X);
        f.Edit->SetBiDiMode(c.Mode);
        f.Clicks = 0;
        f.PressAndReleaseAt(c.X);
        EXPECT_EQ(f.Clicks, c.Clicks);
        EXPECT_FALSE(f.Edit->ButtonDown());
        EXPECT_EQ(f.Edit->ButtonHit(QPoint(c.X, 11)), c.Clicks == 1);
    }
}

TEST(LeftOutPiecesRightToLeftControls, AReadOnlyCheckListDropsPressesOnItsMirroredBoxes)
{
    // Read-only, a press on an enabled item's check box is dropped (neither
    // toggled nor selected): its first CheckWidth pixels, or its last ones
    // when mirrored. Any other press selects. Without ReadOnly the box
    // toggles.
    std::unique_ptr<TForm> form(NewForm<TForm>(nullptr));
    form->SetBounds(0, 0, 300, 200);
    auto* list = new TPzXCheckListBox(form.get());
    list->SetParent(form.get());
    list->SetBounds(10, 10, 200, 120);
    list->Items()->Add(QStringLiteral("One"));
    list->Items()->Add(QStringLiteral("Two"));
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    QCoreApplication::processEvents();
    QWidget* viewport = list->ListWidget()->viewport();
    const int cw = list->CheckWidth();
    enum Where { First, Last };
    struct Case
    {
        bool ReadOnly;
        TBiDiMode Mode;
        Where At;
        bool Toggled, Selected;
    };
    const Case cases[] = {
        {true, TBiDiMode::bdLeftToRight, First, false, false},
        {true, TBiDiMode::bdLeftToRight, Last, false, true},
        {true, TBiDiMode::bdRightToLeft, First, false, true},
        {true, TBiDiMode::bdRightToLeft, Last, false, false},
        {false, TBiDiMode::bdLeftToRight, First, true, true},
        {false, TBiDiMode::bdRightToLeft, Last, true, true},
        {false, TBiDiMode::bdRightToLeft, First, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ModeName(c.Mode));
        SCOPED_TRACE(c.ReadOnly ? "read-only" : "editable");
        SCOPED_TRACE(c.At == First ? "first CheckWidth" : "last CheckWidth");
        list->SetReadOnly(c.ReadOnly);
        list->SetBiDiMode(c.Mode);
        QCoreApplication::processEvents();
        list->SetChecked(1, false);
        list->SetItemIndex(0);
        const QRect item = list->ItemRect(1);
        const int x = c.At == First ? item.left() + cw / 2 : item.left() + item.width() - cw / 2;
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(x, item.center().y()));
        EXPECT_EQ(list->Checked(1), c.Toggled);
        EXPECT_EQ(list->ItemIndex(), c.Selected ? 1 : 0);
    }
    // Space stays dropped whatever the mode.
    list->SetReadOnly(true);
    list->SetFocus();
    list->SetItemIndex(1);
    QTest::keyClick(list->ListWidget(), Qt::Key_Space);
    EXPECT_FALSE(list->Checked(1));
}
