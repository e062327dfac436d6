#pragma once

#include "Controls.h"

#include <QList>
#include <QString>
#include <vector>

class QTableWidget;

// A grid of text cells with an object per cell; the first FixedRows rows
// and FixedCols columns are headers drawn in the button face.
class TStringGrid : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TStringGrid(TComponent* owner);
    ~TStringGrid() override;

    int ColCount() const { return FColCount; }
    void SetColCount(int value);
    int RowCount() const { return FRowCount; }
    void SetRowCount(int value);
    int FixedCols() const { return FFixedCols; }
    void SetFixedCols(int value);
    int FixedRows() const { return FFixedRows; }
    void SetFixedRows(int value);
    int DefaultColWidth() const { return FDefaultColWidth; }
    void SetDefaultColWidth(int value);
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int ColWidths(int col) const;
    void SetColWidths(int col, int value);

    // A cell outside the grid raises EInvalidOperation naming it.
    QString Cells(int col, int row) const;
    void SetCells(int col, int row, const QString& value);
    TObject* Objects(int col, int row) const;
    void SetObjects(int col, int row, TObject* value);

    // The selected cell.
    int Col() const;
    void SetCol(int value);
    int Row() const;
    void SetRow(int value);

    QTableWidget* GridWidget() const;
    TNotifyEvent OnSelectCell;

private:
    void CheckCell(int col, int row) const;
    void ResizeCells(int cols, int rows);
    void RefreshCell(int col, int row);
    void RefreshAll();

    int FColCount = 5;
    int FRowCount = 5;
    int FFixedCols = 1;
    int FFixedRows = 1;
    int FDefaultColWidth = 64;
    int FDefaultRowHeight = 24;
    std::vector<QString> FCells;
    std::vector<TObject*> FObjects;
    QList<int> FColWidths;
};
