/*
 * Keeps a grid's cell texts, object pointers and column widths in its own arrays and mirrors the
 * texts and layout into a QTableWidget. The arrays are the source: a setter that alters what is
 * seen changes them first, and the refresh methods then push the result to the table. ResizeCells
 * is the one place where the cell arrays change size, so their length stays columns times rows.
 * The current cell is the exception: it lives only in the table, which reports its changes back
 * through OnSelectCell.
 */
#include "Grids.h"

#include "Reflection.h"

#include <QHeaderView>
#include <QTableWidget>

const TClassInfo& TStringGrid::ClassInfo()
{
    // The defaults repeat the member initialisers of the class; change both together, or the
    // declared default no longer matches a new grid.
    static const TClassInfo info(
        TClassInfoBuilder<TStringGrid>("TStringGrid")
            .Parent<TWinControl>()
            .Factory<TComponent*>()
            .Property("ColCount", &TStringGrid::ColCount, &TStringGrid::SetColCount)
            .Default(5)
            .Property("DefaultColWidth", &TStringGrid::DefaultColWidth, &TStringGrid::SetDefaultColWidth)
            .Default(64)
            .Property("DefaultRowHeight", &TStringGrid::DefaultRowHeight, &TStringGrid::SetDefaultRowHeight)
            .Default(24)
            .Property("FixedCols", &TStringGrid::FixedCols, &TStringGrid::SetFixedCols)
            .Default(1)
            .Property("FixedRows", &TStringGrid::FixedRows, &TStringGrid::SetFixedRows)
            .Default(1)
            .Property("RowCount", &TStringGrid::RowCount, &TStringGrid::SetRowCount)
            .Default(5)
            .Property("OnSelectCell", &TStringGrid::OnSelectCell, &TStringGrid::OnSelectCell));
    return info;
}

TStringGrid::TStringGrid(TComponent* owner) : TWinControl(owner, new TControlWidget<QTableWidget>(this))
{
    SetBoundsInternal(0, 0, 320, 120);
    SetTabStop(true);
    QTableWidget* grid = GridWidget();
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    ForwardKeysOf(grid->viewport());
    // Fires after the current cell has moved, whether the user or SetCol and SetRow moved it. The
    // handler gets only the grid, so it reads the new position from Col and Row.
    QObject::connect(grid, &QTableWidget::currentCellChanged, grid, [this](int, int, int, int) {
        if (OnSelectCell)
            GuardedCall([this] { OnSelectCell(this); });
    });
    // The counts already say 5 by 5 while the cell arrays are still empty; this call allocates the
    // 25 cells and fills the table.
    ResizeCells(FColCount, FRowCount);
}

TStringGrid::~TStringGrid() = default;

QTableWidget* TStringGrid::GridWidget() const
{
    return static_cast<QTableWidget*>(Widget());
}

void TStringGrid::ResizeCells(int cols, int rows)
{
    cols = std::max(0, cols);
    rows = std::max(0, rows);
    // Cells lie row by row, so a new column count shifts them and the overlap must be copied by
    // index. Going from 5 columns to 3, column 1 of row 2 moves from index 2 * 5 + 1 = 11 to 2 * 3
    // + 1 = 7. Cells outside the new size are dropped.
    std::vector<QString> cells(size_t(cols) * size_t(rows));
    std::vector<TObject*> objects(cells.size(), nullptr);
    for (int r = 0; r < std::min(rows, FRowCount); ++r)
        for (int c = 0; c < std::min(cols, FColCount); ++c) {
            // The empty test serves the constructor's call, where the old counts are set but there
            // is nothing to copy from.
            cells[size_t(r) * cols + c] = FCells.empty() ? QString() : FCells[size_t(r) * FColCount + c];
            objects[size_t(r) * cols + c] = FObjects.empty() ? nullptr : FObjects[size_t(r) * FColCount + c];
        }
    FCells = std::move(cells);
    FObjects = std::move(objects);
    FColCount = cols;
    FRowCount = rows;
    // Surviving columns keep their widths and added ones take the current default.
    while (FColWidths.size() < cols)
        FColWidths.append(FDefaultColWidth);
    FColWidths.resize(cols);
    // Leaves at least one column that is not fixed, if there are columns. Shrinking to 1 column
    // lowers FixedCols to 0, and growing again does not restore it.
    FFixedCols = std::min(FFixedCols, std::max(0, cols - 1));
    FFixedRows = std::min(FFixedRows, std::max(0, rows - 1));
    RefreshAll();
}

void TStringGrid::SetColCount(int value)
{
    ResizeCells(value, FRowCount);
}

void TStringGrid::SetRowCount(int value)
{
    ResizeCells(FColCount, value);
}

void TStringGrid::SetFixedCols(int value)
{
    FFixedCols = std::clamp(value, 0, std::max(0, FColCount - 1));
    RefreshAll();
}

void TStringGrid::SetFixedRows(int value)
{
    FFixedRows = std::clamp(value, 0, std::max(0, FRowCount - 1));
    RefreshAll();
}

void TStringGrid::SetDefaultColWidth(int value)
{
    FDefaultColWidth = std::max(0, value);
    // Also overwrites the widths set for single columns through SetColWidths.
    for (int& w : FColWidths)
        w = FDefaultColWidth;
    RefreshAll();
}

void TStringGrid::SetDefaultRowHeight(int value)
{
    FDefaultRowHeight = std::max(0, value);
    RefreshAll();
}

int TStringGrid::ColWidths(int col) const
{
    if (col < 0 || col >= FColCount)
        throw EInvalidOperation(QStringLiteral("Grid column %1 out of range (0..%2)").arg(col).arg(FColCount - 1));
    return FColWidths.at(col);
}

void TStringGrid::SetColWidths(int col, int value)
{
    if (col < 0 || col >= FColCount)
        throw EInvalidOperation(QStringLiteral("Grid column %1 out of range (0..%2)").arg(col).arg(FColCount - 1));
    FColWidths[col] = std::max(0, value);
    GridWidget()->setColumnWidth(col, FColWidths[col]);
}

void TStringGrid::CheckCell(int col, int row) const
{
    if (col < 0 || col >= FColCount || row < 0 || row >= FRowCount)
        throw EInvalidOperation(QStringLiteral("Grid cell (%1, %2) out of range (%3 columns, %4 rows)")
                                    .arg(col)
                                    .arg(row)
                                    .arg(FColCount)
                                    .arg(FRowCount));
}

QString TStringGrid::Cells(int col, int row) const
{
    CheckCell(col, row);
    return FCells[size_t(row) * FColCount + col];
}

void TStringGrid::SetCells(int col, int row, const QString& value)
{
    CheckCell(col, row);
    FCells[size_t(row) * FColCount + col] = value;
    RefreshCell(col, row);
}

TObject* TStringGrid::Objects(int col, int row) const
{
    CheckCell(col, row);
    return FObjects[size_t(row) * FColCount + col];
}

void TStringGrid::SetObjects(int col, int row, TObject* value)
{
    CheckCell(col, row);
    // Only the pointer is stored: the grid does not delete the object, and nothing drawn depends
    // on it, so no refresh follows.
    FObjects[size_t(row) * FColCount + col] = value;
}

int TStringGrid::Col() const
{
    // Qt gives -1 when no cell is current.
    return GridWidget()->currentColumn();
}

void TStringGrid::SetCol(int value)
{
    // With no current cell, row 0 is used instead of -1. A grid without rows therefore raises
    // here, since row 0 is out of range too.
    CheckCell(value, std::max(0, Row()));
    GridWidget()->setCurrentCell(std::max(0, Row()), value);
}

int TStringGrid::Row() const
{
    return GridWidget()->currentRow();
}

void TStringGrid::SetRow(int value)
{
    CheckCell(std::max(0, Col()), value);
    GridWidget()->setCurrentCell(value, std::max(0, Col()));
}

void TStringGrid::RefreshCell(int col, int row)
{
    QTableWidget* grid = GridWidget();
    QTableWidgetItem* item = grid->item(row, col);
    // Items are made on first use; setItem hands them to the table, which deletes them when rows
    // or columns go.
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, col, item);
    }
    item->setText(FCells[size_t(row) * FColCount + col]);
    // Fixed cells stay enabled but lose the selectable flag. Both branches set background and
    // flags, so a cell that stops being fixed returns to normal.
    const bool fixed = row < FFixedRows || col < FFixedCols;
    item->setBackground(fixed ? QBrush(ColorToQColor(clBtnFace)) : QBrush());
    item->setFlags(fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
}

void TStringGrid::RefreshAll()
{
    QTableWidget* grid = GridWidget();
    if (!grid)
        return;
    // The counts come first, because widths, heights and items can only be set on columns and rows
    // the table already has.
    grid->setColumnCount(FColCount);
    grid->setRowCount(FRowCount);
    for (int c = 0; c < FColCount; ++c)
        grid->setColumnWidth(c, FColWidths.value(c, FDefaultColWidth));
    for (int r = 0; r < FRowCount; ++r) {
        grid->setRowHeight(r, FDefaultRowHeight);
        for (int c = 0; c < FColCount; ++c)
            RefreshCell(c, r);
    }
}
