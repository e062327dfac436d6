#include "DBGrids.h"

#include "Canvas.h"
#include "ClientDataSet.h"
#include "DataSource.h"
#include "Exceptions.h"

#include <QImage>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>
#include <memory>

namespace {

// A client data set that cannot say where a record stands.
class TUnsequencedDataSet : public TClientDataSet
{
public:
    using TClientDataSet::TClientDataSet;
    bool IsSequenced() const override { return false; }
};

// `count` records (ID, NAME "Row<ID>", HIDDEN) shown in a grid.
template <class TData>
class GridFixture
{
public:
    explicit GridFixture(int count, int height = 200)
    {
        Data = std::make_unique<TData>();
        Data->FieldDefs().Add(QStringLiteral("ID"), TFieldType::ftInteger);
        Data->FieldDefs().Add(QStringLiteral("NAME"), TFieldType::ftString, 20);
        Data->FieldDefs().Add(QStringLiteral("HIDDEN"), TFieldType::ftString, 5);
        Data->CreateDataSet();
        Data->FieldByName(QStringLiteral("HIDDEN"))->SetVisible(false);
        for (int i = 1; i <= count; ++i)
            Data->AppendRecord({Variant(i), Variant(QStringLiteral("Row%1").arg(i)), Variant(QStringLiteral("x"))});
        Data->First();
        Data->AfterScroll = [this](TDataSet*) { ++Scrolls; };
        Source = std::make_unique<TDataSource>();
        Source->SetDataSet(Data.get());
        Grid = std::make_unique<TDBGrid>(nullptr);
        Grid->SetBounds(0, 0, 400, height);
        Grid->SetDataSource(Source.get());
    }
    ~GridFixture()
    {
        Grid.reset();
        Source.reset();
    }
    QScrollBar* VerticalBar() const
    {
        for (QScrollBar* bar : Grid->Widget()->findChildren<QScrollBar*>())
            if (bar->orientation() == Qt::Vertical)
                return bar;
        return nullptr;
    }
    int Id() const { return Data->FieldByName(QStringLiteral("ID"))->AsInteger(); }
    // Paints the grid on an image, as the widget would.
    void PaintOnce()
    {
        QImage image(Grid->Width(), Grid->Height(), QImage::Format_ARGB32);
        TCanvas canvas(&image);
        Grid->PaintGrid(&canvas);
    }

    std::unique_ptr<TData> Data;
    std::unique_ptr<TDataSource> Source;
    std::unique_ptr<TDBGrid> Grid;
    int Scrolls = 0;
};

} // namespace

// The grid asks the link for exactly the rows it shows, paints each of them
// from the buffer window without moving the data set, and the columns come
// from the fields (a hidden field's column is hidden).
TEST(DBGrid, PaintsTheBufferWindowWithoutScrolling)
{
    GridFixture<TClientDataSet> f(100);
    const int rows = f.Grid->VisibleRowCount();
    ASSERT_GT(rows, 2);
    EXPECT_EQ(f.Grid->DataLink()->BufferCount(), rows);
    EXPECT_EQ(f.Grid->RowCount(), 1 + rows);
    ASSERT_EQ(f.Grid->Columns()->Count(), 3);
    EXPECT_FALSE(f.Grid->Columns()->Items(2)->Visible());

    f.Data->MoveBy(rows + 3); // the window now ends at the current record
    f.Scrolls = 0;
    QStringList painted;
    f.Grid->OnDrawColumnCell = [&](TObject*, const QRect&, int dataCol, TColumn* column, const TGridDrawState&) {
        if (dataCol == 1)
            painted << column->Field()->AsString();
    };
    f.PaintOnce();
    QStringList expected;
    for (int id = 5; id < 5 + rows; ++id)
        expected << QStringLiteral("Row%1").arg(id);
    EXPECT_EQ(painted, expected);
    EXPECT_EQ(f.Scrolls, 0);
    EXPECT_EQ(f.Id(), rows + 4);
    EXPECT_EQ(f.Grid->Row(), rows);

    // A taller grid shows more rows and asks for a bigger window.
    f.Grid->SetHeight(400);
    EXPECT_GT(f.Grid->DataLink()->BufferCount(), rows);
    EXPECT_EQ(f.Grid->DataLink()->BufferCount(), f.Grid->VisibleRowCount());
}

// A failing cell painter leaves the data set on its current record.
TEST(DBGrid, PaintingRestoresTheActiveRecordOnFailure)
{
    GridFixture<TClientDataSet> f(20);
    f.Data->MoveBy(1);
    int cells = 0;
    f.Grid->OnDrawColumnCell = [&](TObject*, const QRect&, int, TColumn* column, const TGridDrawState&) {
        if (++cells == 4)
            throw EDatabaseError(QStringLiteral("cannot paint ") + column->Field()->AsString());
    };
    EXPECT_THROW(f.PaintOnce(), EDatabaseError);
    EXPECT_EQ(f.Id(), 2);
    EXPECT_EQ(f.Grid->DataLink()->ActiveRecord(), 1);
    EXPECT_EQ(f.Data->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("Row2"));
}

// The vertical bar maps RecNo over RecordCount for a sequenced data set;
// its actions move the data set, and the bar follows the data set.
TEST(DBGrid, ScrollBarMapsRecordNumbers)
{
    GridFixture<TClientDataSet> f(100);
    QScrollBar* bar = f.VerticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 99);
    f.Data->SetRecNo(50);
    EXPECT_EQ(bar->value(), 49);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(f.Id(), 100);
    EXPECT_EQ(bar->value(), 99);
    bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(f.Id(), 99);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(f.Id(), 99 - f.Grid->VisibleRowCount());
    bar->setSliderPosition(9);
    bar->triggerAction(QAbstractSlider::SliderMove);
    EXPECT_EQ(f.Id(), 10);
    EXPECT_EQ(bar->value(), 9);
}

// Without record numbers the bar has three places: first, middle, last.
TEST(DBGrid, ScrollBarOfAnUnsequencedDataSetShowsFirstMiddleLast)
{
    GridFixture<TUnsequencedDataSet> f(30);
    QScrollBar* bar = f.VerticalBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 2);
    EXPECT_EQ(bar->value(), 0);
    f.Data->MoveBy(10);
    EXPECT_EQ(bar->value(), 1);
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(f.Data->Eof());
    EXPECT_EQ(bar->value(), 2);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    EXPECT_TRUE(f.Data->Bof());
    EXPECT_EQ(bar->value(), 0);
}

// The page keys move by the visible rows; arrows and Ctrl+Home/End as usual.
TEST(DBGrid, KeysMoveTheDataSet)
{
    GridFixture<TClientDataSet> f(100);
    const int rows = f.Grid->VisibleRowCount();
    struct TStep
    {
        TWord key;
        TShiftState shift;
        int id;
    } steps[] = {
        {VK_NEXT, {}, 1 + rows},
        {VK_NEXT, {}, 1 + 2 * rows},
        {VK_PRIOR, {}, 1 + rows},
        {VK_DOWN, {}, 2 + rows},
        {VK_UP, {}, 1 + rows},
        {VK_END, {TShiftStateFlag::ssCtrl}, 100},
        {VK_NEXT, {}, 100},
        {VK_HOME, {TShiftStateFlag::ssCtrl}, 1},
        {VK_PRIOR, {}, 1},
    };
    for (const TStep& step : steps) {
        TWord key = step.key;
        f.Grid->KeyDown(key, step.shift);
        EXPECT_EQ(key, 0) << step.key;
        EXPECT_EQ(f.Id(), step.id) << step.key;
    }
    TWord right = VK_RIGHT;
    f.Grid->KeyDown(right, {});
    EXPECT_EQ(f.Grid->SelectedIndex(), 1);
    EXPECT_EQ(f.Grid->SelectedField()->FieldName(), QStringLiteral("NAME"));
}

// A title click reaches OnTitleClick only with dgTitleClick.
TEST(DBGrid, TitleClickNeedsTheOption)
{
    GridFixture<TClientDataSet> f(3);
    QStringList clicked;
    f.Grid->OnTitleClick = [&](TColumn* column) { clicked << column->FieldName(); };
    const QRect title = f.Grid->CellRect(f.Grid->DataToRawColumn(1), 0);
    const QPoint at = title.center();
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, at);
    TDBGridOptions options = f.Grid->Options();
    options.Exclude(TDBGridOption::dgTitleClick);
    f.Grid->SetOptions(options);
    QTest::mouseClick(f.Grid->Widget(), Qt::LeftButton, {}, at);
    EXPECT_EQ(clicked, QStringList{QStringLiteral("NAME")});
}

// A column added in code on an open grid stays: the grid's columns become
// its own (the ones made from the fields are kept) instead of the grid
// making them again and freeing the column being made.
TEST(DBGrid, ColumnsAddedInCodeBecomeTheGridsOwn)
{
    GridFixture<TClientDataSet> f(3);
    ASSERT_EQ(f.Grid->Columns()->Count(), 3);
    TColumn* extra = f.Grid->Columns()->Add();
    extra->SetFieldName(QStringLiteral("NAME"));
    EXPECT_EQ(f.Grid->Columns()->State(), TDBGridColumnsState::csCustomized);
    ASSERT_EQ(f.Grid->Columns()->Count(), 4);
    EXPECT_EQ(f.Grid->Columns()->Items(3)->Field(), f.Data->FieldByName(QStringLiteral("NAME")));
    f.Grid->Columns()->Clear();
    f.Grid->Columns()->Add()->SetFieldName(QStringLiteral("ID"));
    EXPECT_EQ(f.Grid->Columns()->Count(), 1);
    // Back to the default state: made from the fields again.
    f.Grid->Columns()->SetState(TDBGridColumnsState::csDefault);
    EXPECT_EQ(f.Grid->Columns()->Count(), 3);
}

namespace {

// A grid that notes, at each layout, the columns that are not whole columns
// yet (still being made).
class TLayoutCheckingGrid : public TDBGrid
{
public:
    using TDBGrid::TDBGrid;
    int Layouts = 0;
    int Unfinished = 0;

protected:
    void LayoutChanged() override
    {
        ++Layouts;
        const TCollection* columns = Columns();
        for (int i = 0; i < columns->Count(); ++i)
            if (!dynamic_cast<TColumn*>(columns->Items(i)))
                ++Unfinished;
        TDBGrid::LayoutChanged();
    }
};

} // namespace

// A column joins its grid's columns only once it is made: the layout that
// the new column starts sees it whole, with its own font and field name.
TEST(DBGrid, AColumnBeingMadeIsNotLaidOutBeforeItIsWhole)
{
    GridFixture<TClientDataSet> f(3);
    TLayoutCheckingGrid grid(nullptr);
    grid.SetBounds(0, 0, 400, 200);
    grid.SetDataSource(f.Source.get());
    ASSERT_EQ(grid.Columns()->Count(), 3);
    grid.Layouts = 0;
    TColumn* extra = grid.Columns()->Add();
    EXPECT_GT(grid.Layouts, 0);
    EXPECT_EQ(grid.Unfinished, 0);
    ASSERT_EQ(grid.Columns()->Count(), 4);
    EXPECT_EQ(grid.Columns()->Items(3), extra);
    EXPECT_EQ(extra->Grid(), &grid);
    EXPECT_EQ(extra->Field(), nullptr);
    extra->SetFieldName(QStringLiteral("NAME"));
    EXPECT_EQ(extra->Field(), f.Data->FieldByName(QStringLiteral("NAME")));
    // Made straight on the columns, as a column may be, it joins them whole too.
    const int layouts = grid.Layouts;
    grid.Font()->SetName(QStringLiteral("Courier"));
    auto* made = new TColumn(grid.Columns());
    EXPECT_GT(grid.Layouts, layouts);
    ASSERT_EQ(grid.Columns()->Count(), 5);
    EXPECT_EQ(grid.Columns()->Items(4), made);
    EXPECT_EQ(made->Font()->Name(), QStringLiteral("Courier"));
    EXPECT_EQ(grid.Unfinished, 0);
    grid.SetDataSource(nullptr);
}

// A data source that swaps one open data set for another takes the grid
// along: default columns are made from the new fields, the selection of the
// old records is dropped, the rows painted are the new data set's, as many
// as the grid shows.
TEST(DBGrid, ColumnsAndRowsFollowADataSetSwappedWhileOpen)
{
    GridFixture<TClientDataSet> f(3);
    f.Grid->SelectedRows()->SetCurrentRowSelected(true);
    ASSERT_EQ(f.Grid->SelectedRows()->Count(), 1);
    TClientDataSet codes;
    codes.FieldDefs().Add(QStringLiteral("CODE"), TFieldType::ftString, 5);
    codes.FieldDefs().Add(QStringLiteral("QTY"), TFieldType::ftInteger);
    codes.CreateDataSet();
    for (int i = 1; i <= 60; ++i)
        codes.AppendRecord({Variant(QStringLiteral("C%1").arg(i)), Variant(i)});
    codes.First();

    f.Source->SetDataSet(&codes);
    ASSERT_EQ(f.Grid->Columns()->Count(), 2);
    EXPECT_EQ(f.Grid->Columns()->Items(0)->FieldName(), QStringLiteral("CODE"));
    EXPECT_EQ(f.Grid->Columns()->Items(1)->Field(), codes.FieldByName(QStringLiteral("QTY")));
    EXPECT_EQ(f.Grid->SelectedRows()->Count(), 0);
    const int rows = f.Grid->VisibleRowCount();
    ASSERT_GT(rows, 3);
    EXPECT_EQ(f.Grid->DataLink()->RecordCount(), rows);
    QStringList painted;
    f.Grid->OnDrawColumnCell = [&](TObject*, const QRect&, int dataCol, TColumn* column, const TGridDrawState&) {
        if (dataCol == 0)
            painted << column->Field()->AsString();
    };
    f.PaintOnce();
    ASSERT_EQ(painted.size(), rows);
    EXPECT_EQ(painted.first(), QStringLiteral("C1"));
    EXPECT_EQ(painted.last(), QStringLiteral("C%1").arg(rows));

    // Columns of the grid's own follow by name into the next data set.
    f.Grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
    f.Grid->Columns()->Clear();
    f.Grid->Columns()->Add()->SetFieldName(QStringLiteral("NAME"));
    ASSERT_EQ(f.Grid->Columns()->Items(0)->Field(), nullptr);
    f.Source->SetDataSet(f.Data.get());
    ASSERT_EQ(f.Grid->Columns()->Count(), 1);
    EXPECT_EQ(f.Grid->Columns()->Items(0)->Field(), f.Data->FieldByName(QStringLiteral("NAME")));
    f.Source->SetDataSet(nullptr);
}

// Columns given in code without a width or a title take them from their
// field once the grid is bound: as wide as the field's display width or its
// label, titled with the label; a width set stays, also when the font changes.
TEST(DBGrid, ColumnsWithoutWidthOrTitleTakeThemFromTheField)
{
    GridFixture<TClientDataSet> f(3);
    TDBGrid grid(nullptr);
    grid.SetBounds(0, 0, 400, 200);
    grid.Columns()->SetState(TDBGridColumnsState::csCustomized);
    grid.Columns()->Add()->SetFieldName(QStringLiteral("NAME"));
    grid.Columns()->Add()->SetFieldName(QStringLiteral("ID"));
    grid.Columns()->Items(1)->SetWidth(30);
    EXPECT_EQ(grid.Columns()->Items(0)->Width(), TColumn::DefaultWidth);
    grid.SetDataSource(f.Source.get());
    // The grid's own default columns show how wide the field's column is.
    const int nameWidth = f.Grid->Columns()->Items(1)->Width();
    ASSERT_EQ(f.Grid->Columns()->Items(1)->FieldName(), QStringLiteral("NAME"));
    EXPECT_NE(nameWidth, TColumn::DefaultWidth);
    EXPECT_EQ(grid.Columns()->Items(0)->Width(), nameWidth);
    EXPECT_EQ(grid.Columns()->Items(1)->Width(), 30);
    grid.Font()->SetSize(grid.Font()->Size() * 2);
    EXPECT_GT(grid.Columns()->Items(0)->Width(), nameWidth);
    EXPECT_EQ(grid.Columns()->Items(1)->Width(), 30);
    // The title row shows the field's label for a column without a title.
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        grid.PaintGrid(&canvas);
    }
    QImage blank(400, 200, QImage::Format_ARGB32);
    blank.fill(Qt::white);
    {
        TCanvas canvas(&blank);
        grid.Columns()->Items(0)->Title()->SetCaption(QStringLiteral(" "));
        grid.PaintGrid(&canvas);
    }
    const QRect title = grid.CellRect(grid.DataToRawColumn(0), 0);
    EXPECT_NE(image.copy(title), blank.copy(title));
    grid.SetDataSource(nullptr);
}
