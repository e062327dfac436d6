#pragma once

// The record grid of the database windows: a read-only view of every row of
// a data set, whose current row follows the data set's and moves it. Columns
// are the data set's fields; each can be narrowed or hidden.

#include "Controls.h"

#include <QList>
#include <QString>
#include <memory>

class QTableWidget;
class TDataSet;
class TDataSource;
class TField;

class TDbToolsGrid : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TDbToolsGrid(TComponent* owner);
    ~TDbToolsGrid() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* value);
    TDataSet* DataSet() const;

    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool value);
    // The record numbers of the selected rows, in the order they were picked.
    QList<int> SelectedRecNos() const;
    void SelectRecNos(const QList<int>& recNos);

    int ColumnCount() const;
    QString ColumnFieldName(int index) const;
    int ColumnWidth(int index) const;
    void SetColumnWidth(int index, int width);
    bool ColumnVisible(int index) const;
    void SetColumnVisible(int index, bool visible);
    int RowCount() const;
    QString Cell(int column, int row) const;
    // The field of the current column (nullptr without one).
    TField* SelectedField() const;
    void SetSelectedColumn(int index);

    // Rebuilds the rows from the data set.
    void Rebuild();

    TNotifyEvent OnColEnter;

    QTableWidget* TableWidget() const;

private:
    class TGridLink;
    friend class TGridLink;
    void FollowDataSet();
    void RefreshCurrentRow();
    void CurrentCellChanged(int row, int column);

    std::unique_ptr<TGridLink> FLink;
    bool FMultiSelect = false;
    bool FUpdating = false;
    int FLastColumn = -1;
    QList<int> FSelectionOrder;
};

// Widths are capped at `maxWidth` (a column of the default width 64 takes
// it too); a column whose field name followed by ";" stands in
// `hiddenFields` + ";" is hidden, the others shown.
void SetupGridColumns(TDbToolsGrid* grid, int maxWidth, const QString& hiddenFields);
