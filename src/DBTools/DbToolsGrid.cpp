/*
 * Shows the records of a data set as rows of a table widget and keeps the two current positions
 * together. Notifications of the data set arrive through TGridLink and lead to Rebuild or
 * FollowDataSet; a move in the table goes back through CurrentCellChanged. FUpdating is set while
 * the grid changes the table or the data set itself, so that neither side answers the other's
 * echo. Row r stands for record number r + 1, which the selection list and both directions of the
 * following rely on.
 */
#include "DbToolsGrid.h"

#include "DataSet.h"
#include "DataSource.h"
#include "Fields.h"

#include "Reflection.h"

#include <QHeaderView>
#include <QTableWidget>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TDbToolsGrid, TWinControl)

namespace {
constexpr int DefaultColumnWidth = 64;
// Rebuild stops after this many rows. A record beyond them has no row, and FollowDataSet then
// leaves the current row alone.
constexpr int MaxShownRows = 100000;
} // namespace

// Passes the data set's notifications to the grid: a scroll moves the current row, the other four
// rebuild. The grid pointer is not owned; the grid detaches the link before it dies.
class TDbToolsGrid::TGridLink : public TDataLink
{
public:
    explicit TGridLink(TDbToolsGrid* grid) : FGrid(grid) {}
    void ActiveChanged() override { FGrid->Rebuild(); }
    void DataSetChanged() override { FGrid->Rebuild(); }
    void LayoutChanged() override { FGrid->Rebuild(); }
    void DataSetScrolled(int) override { FGrid->FollowDataSet(); }
    void RecordChanged(TField*) override { FGrid->Rebuild(); }

private:
    TDbToolsGrid* FGrid;
};

TDbToolsGrid::TDbToolsGrid(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QTableWidget>(this)), FLink(std::make_unique<TGridLink>(this))
{
    SetBoundsInternal(0, 0, 320, 120);
    QTableWidget* table = TableWidget();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->setDefaultSectionSize(20);
    QObject::connect(table, &QTableWidget::currentCellChanged, table,
                     [this](int row, int column, int, int) { GuardedCall([&] { CurrentCellChanged(row, column); }); });
    QObject::connect(table, &QTableWidget::itemSelectionChanged, table, [this] {
        if (FUpdating)
            return;
        QList<int> now;
        for (const QModelIndex& index : TableWidget()->selectionModel()->selectedRows())
            now.append(index.row() + 1);
        // Rows still selected keep their place and new ones go to the end: with 3, 1 remembered
        // and rows 1, 3, 5 selected, the order is 3, 1, 5.
        QList<int> order;
        for (int recNo : FSelectionOrder)
            if (now.contains(recNo))
                order.append(recNo);
        for (int recNo : now)
            if (!order.contains(recNo))
                order.append(recNo);
        FSelectionOrder = order;
    });
}

TDbToolsGrid::~TDbToolsGrid()
{
    // Detached while the table widget still exists, as the change of source may call back into
    // Rebuild.
    FLink->SetDataSource(nullptr);
}

QTableWidget* TDbToolsGrid::TableWidget() const
{
    return static_cast<QTableWidget*>(Widget());
}

TDataSource* TDbToolsGrid::DataSource() const
{
    return FLink->DataSource();
}

void TDbToolsGrid::SetDataSource(TDataSource* value)
{
    FLink->SetDataSource(value);
    Rebuild();
}

TDataSet* TDbToolsGrid::DataSet() const
{
    return FLink->DataSet();
}

void TDbToolsGrid::SetMultiSelect(bool value)
{
    FMultiSelect = value;
    TableWidget()->setSelectionMode(value ? QAbstractItemView::ExtendedSelection
                                          : QAbstractItemView::SingleSelection);
}

QList<int> TDbToolsGrid::SelectedRecNos() const
{
    // Single selection answers with an empty list, even while a row is marked.
    return FMultiSelect ? FSelectionOrder : QList<int>();
}

void TDbToolsGrid::SelectRecNos(const QList<int>& recNos)
{
    QTableWidget* table = TableWidget();
    table->clearSelection();
    FSelectionOrder.clear();
    for (int recNo : recNos)
        if (recNo >= 1 && recNo <= table->rowCount()) {
            FSelectionOrder.append(recNo);
            // The flag keeps the selection handler from working out the order again; the order
            // stays the one of recNos.
            FUpdating = true;
            table->selectionModel()->select(table->model()->index(recNo - 1, 0),
                                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
            FUpdating = false;
        }
}

int TDbToolsGrid::ColumnCount() const
{
    return TableWidget()->columnCount();
}

QString TDbToolsGrid::ColumnFieldName(int index) const
{
    const QTableWidgetItem* header = TableWidget()->horizontalHeaderItem(index);
    return header ? header->data(Qt::UserRole).toString() : QString();
}

int TDbToolsGrid::ColumnWidth(int index) const
{
    return TableWidget()->columnWidth(index);
}

void TDbToolsGrid::SetColumnWidth(int index, int width)
{
    TableWidget()->setColumnWidth(index, width);
}

bool TDbToolsGrid::ColumnVisible(int index) const
{
    return !TableWidget()->isColumnHidden(index);
}

void TDbToolsGrid::SetColumnVisible(int index, bool visible)
{
    TableWidget()->setColumnHidden(index, !visible);
}

int TDbToolsGrid::RowCount() const
{
    return TableWidget()->rowCount();
}

QString TDbToolsGrid::Cell(int column, int row) const
{
    const QTableWidgetItem* item = TableWidget()->item(row, column);
    return item ? item->text() : QString();
}

TField* TDbToolsGrid::SelectedField() const
{
    TDataSet* dataSet = DataSet();
    const int column = TableWidget()->currentColumn();
    if (!dataSet || !dataSet->Active() || column < 0)
        return nullptr;
    return dataSet->FindField(ColumnFieldName(column));
}

void TDbToolsGrid::SetSelectedColumn(int index)
{
    QTableWidget* table = TableWidget();
    table->setCurrentCell(std::max(0, table->currentRow()), index);
}

void TDbToolsGrid::Rebuild()
{
    if (FUpdating)
        return;
    TDataSet* editing = DataSet();
    if (editing && editing->Active() && editing->State() != TDataSetState::dsBrowse) {
        // A record being edited is never left: only its row is shown again.
        RefreshCurrentRow();
        return;
    }
    // From here to the end the flag silences the grid's own handlers, so filling the table does
    // not move the data set. Each way out has to clear it, or the grid would stop following.
    FUpdating = true;
    QTableWidget* table = TableWidget();
    // Widths and visibility set by the window stay while the fields stay.
    QHash<QString, QPair<int, bool>> kept;
    for (int c = 0; c < table->columnCount(); ++c)
        kept.insert(ColumnFieldName(c), {table->columnWidth(c), !table->isColumnHidden(c)});
    table->clear();
    table->setRowCount(0);
    table->setColumnCount(0);
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active()) {
        FSelectionOrder.clear();
        FUpdating = false;
        return;
    }
    const int fieldCount = dataSet->FieldCount();
    table->setColumnCount(fieldCount);
    for (int c = 0; c < fieldCount; ++c) {
        TField* field = dataSet->Fields()[c];
        auto* header = new QTableWidgetItem(field->DisplayLabel());
        header->setData(Qt::UserRole, field->FieldName());
        table->setHorizontalHeaderItem(c, header);
        const auto it = kept.constFind(field->FieldName());
        // A field known from before keeps the width and visibility it had; a new one starts at the
        // default width and with the field's own Visible.
        if (it != kept.constEnd()) {
            table->setColumnWidth(c, it->first);
            table->setColumnHidden(c, !it->second);
        } else {
            table->setColumnWidth(c, DefaultColumnWidth);
            table->setColumnHidden(c, !field->Visible());
        }
    }
    // The rows are read by walking the data set, so its position is noted here and set again after
    // the walk.
    const int current = dataSet->RecNo();
    dataSet->DisableControls();
    try {
        dataSet->First();
        int row = 0;
        while (!dataSet->Eof() && row < MaxShownRows) {
            table->insertRow(row);
            for (int c = 0; c < fieldCount; ++c) {
                TField* field = dataSet->Fields()[c];
                table->setItem(row, c, new QTableWidgetItem(field->IsBlob() ? QStringLiteral("(%1)").arg(field->DisplayLabel())
                                                                            : field->DisplayText()));
            }
            ++row;
            dataSet->Next();
        }
        if (current > 0)
            dataSet->SetRecNo(current);
        else
            dataSet->First();
    } catch (...) {
        dataSet->EnableControls();
        FUpdating = false;
        throw;
    }
    // Controls are enabled before the flag is cleared: a notification sent by this call finds the
    // flag set and does not start another rebuild.
    dataSet->EnableControls();
    FSelectionOrder.clear();
    FUpdating = false;
    FollowDataSet();
}

void TDbToolsGrid::RefreshCurrentRow()
{
    TDataSet* dataSet = DataSet();
    QTableWidget* table = TableWidget();
    const int row = dataSet->RecNo() - 1;
    // A record number outside the table, or a field count that no longer fits the columns, leaves
    // the table as it is.
    if (row < 0 || row >= table->rowCount() || table->columnCount() != dataSet->FieldCount())
        return;
    for (int c = 0; c < dataSet->FieldCount(); ++c) {
        TField* field = dataSet->Fields()[c];
        if (QTableWidgetItem* item = table->item(row, c); item && !field->IsBlob())
            item->setText(field->DisplayText());
    }
}

void TDbToolsGrid::FollowDataSet()
{
    if (FUpdating)
        return;
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->IsEmpty())
        return;
    const int row = dataSet->RecNo() - 1;
    QTableWidget* table = TableWidget();
    if (row < 0 || row >= table->rowCount() || row == table->currentRow())
        return;
    FUpdating = true;
    // With multiple selection the current cell moves without touching the picked rows; otherwise
    // the row becomes the selection.
    table->setCurrentCell(row, std::max(0, table->currentColumn()),
                          FMultiSelect ? QItemSelectionModel::NoUpdate : QItemSelectionModel::ClearAndSelect
                                                                              | QItemSelectionModel::Rows);
    FUpdating = false;
}

void TDbToolsGrid::CurrentCellChanged(int row, int column)
{
    // The column is noted even during an update, but OnColEnter stays silent then, so listeners
    // hear of moves made outside the grid's own updates.
    if (column != FLastColumn) {
        FLastColumn = column;
        if (OnColEnter && !FUpdating)
            OnColEnter(this);
    }
    if (FUpdating || row < 0)
        return;
    TDataSet* dataSet = DataSet();
    // Record numbers start at 1 and rows at 0. The comparison and the flag end the circle in which
    // row and data set would keep moving each other.
    if (dataSet && dataSet->Active() && dataSet->RecNo() != row + 1) {
        FUpdating = true;
        try {
            dataSet->SetRecNo(row + 1);
        } catch (...) {
            FUpdating = false;
            throw;
        }
        FUpdating = false;
    }
}

void SetupGridColumns(TDbToolsGrid* grid, int maxWidth, const QString& hiddenFields)
{
    // The closing semicolon lets the last listed name match as the others do.
    const QString hidden = hiddenFields + u';';
    for (int c = 0; c < grid->ColumnCount(); ++c) {
        const int width = grid->ColumnWidth(c);
        // With a cap of 100, widths 250 and 64 both become 100 and 80 stays.
        if (width > maxWidth || width == DefaultColumnWidth)
            grid->SetColumnWidth(c, maxWidth);
        const QString name = grid->ColumnFieldName(c);
        if (name.isEmpty())
            continue;
        grid->SetColumnVisible(c, !hidden.contains(name + u';'));
    }
}
