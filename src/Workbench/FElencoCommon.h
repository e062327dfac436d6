#pragma once

// The parts the three dictionary pickers share: the search edits, the
// record grid, the two buttons and the search by leading text.

#include <QString>
#include <QStringList>

class TDataSet;
class TForm;
class TPzXButton;
class TPzXDbGrid;
class TPzXEdit;
class TPzXPanel;
class TWinControl;

struct TPickerColumn
{
    const char* FieldName;
    int Width; // 0: the grid's own width
    const char* Title = nullptr;
};

TPzXPanel* MakePickerSearchPanel(TForm* form);
TPzXEdit* MakePickerSearchEdit(TForm* form, TWinControl* parent, const char* name, const char* caption, int left);
// A read-only grid with titles, indicator and row selection, the selection
// always shown, the sort order shown and the current row not highlighted;
// its columns can be resized only when `columnResize` is set.
TPzXDbGrid* MakePickerGrid(TForm* form, std::initializer_list<TPickerColumn> columns, bool columnResize = false);
// "Seleziona" (default, OK) and "Annulla" (cancel).
void MakePickerButtons(TForm* form, TPzXButton*& ok, TPzXButton*& cancel);
// Moves to the first record whose fields begin with the texts, ignoring
// case; nothing moves when none matches. `fields` and `values` pair up.
bool LocatePrefix(TDataSet* dataSet, const QStringList& fields, const QStringList& values);
