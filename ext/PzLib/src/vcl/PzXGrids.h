#pragma once

#include "Grids.h"

class TPzXStringGrid : public TStringGrid
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXStringGrid(TComponent* owner);
    // Empties the text and the object of every cell from FromRow to the
    // last row; the rows stay. A FromRow past the last row changes nothing.
    void ClearRows(int fromRow);
};
