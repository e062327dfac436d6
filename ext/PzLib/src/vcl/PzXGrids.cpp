/*
 * Empties grid rows in place from a start row down, leaving the row count alone.
 */
#include "PzXGrids.h"

#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzXStringGrid, TStringGrid)

TPzXStringGrid::TPzXStringGrid(TComponent* owner) : TStringGrid(owner) {}

void TPzXStringGrid::ClearRows(int fromRow)
{
    if (fromRow > RowCount() - 1)
        return;
    // A negative start counts as 0, so -3 empties the whole grid.
    for (int row = std::max(0, fromRow); row < RowCount(); ++row)
        for (int col = 0; col < ColCount(); ++col) {
            SetCells(col, row, QString());
            SetObjects(col, row, nullptr);
        }
}
