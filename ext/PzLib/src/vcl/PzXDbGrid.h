#pragma once

// The library's record grid: several text lines per row, current-row,
// alternate-row and colour-field backgrounds, check-box cells, sorting by a
// title click through the data set's published OrderByClause (toggling
// ascending and descending) or IndexFieldNames, incremental search by typing,
// and columns built from a stored field layout of the dictionary ("E" kind).
//
// For the windows that use it:
//   grid->SetLayout(TPzXColumnsLayout::clCustomLayout);
//   grid->SetLayoutName(...);          // empty: the class's "<class>_E" layout
//   grid->SetDataSource(source);
//   grid->CreateStandardLayout();      // again whenever the data set changes
// The data set's published "PzClassName" names the class whose stored layout
// is read; "OrderByClause" (else "IndexFieldNames") is what a title click sets.

#include "PzXBoundHost.h"

#include "DBGrids.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class TPzCustomLayout;
class TPzDictionary;
class TPzLayoutInfo;
class TTimer;
class TPzXDbGrid;

enum class TPzXColumnsLayout { clCustomLayout, clNativeLayout };
TAVORIN_ENUM_NAMES(TPzXColumnsLayout, "clCustomLayout", "clNativeLayout");

enum class TPzSortOrder { soNone, soDescending, soAscending };
TAVORIN_ENUM_NAMES(TPzSortOrder, "soNone", "soDescending", "soAscending");

using TPzSortedFieldEvent = std::function<void(TPzXDbGrid* sender, TField* field, TPzSortOrder& sorted)>;
using TPzCheckBoxedColumnEvent = std::function<void(TColumn* column, bool& isCheckBoxedColumn)>;
using TPzBkCellColorAssign = std::function<void(TColumn* column, bool drawingCurrentRecord, TColor& cellColor)>;
using TPzCanEditColumn = std::function<void(TColumn* column, bool& canEdit)>;

class TPzXDbGrid : public TPzXBoundHost<TDBGrid, true, false>
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzXDbGrid(TComponent* owner);
    ~TPzXDbGrid() override;

    // True when the grid shows no record row.
    bool IsEmpty() const { return RowCount() - TitleOffset() == 0; }
    void SetCursor(TCursor value);
    void SetBorderStyle(TBorderStyle value) override;

    TPzCustomLayout* CustomLayout() const { return FCustomLayout.get(); }
    // Copies `value`; with the custom layout in use the columns are rebuilt.
    void SetCustomLayout(const TPzCustomLayout* value);
    TPzXColumnsLayout Layout() const { return FLayout; }
    void SetLayout(TPzXColumnsLayout value);
    const QString& LayoutName() const { return FLayoutName; }
    void SetLayoutName(const QString& value) { FLayoutName = value; }
    bool HighlightCurrRow() const { return FHighlightCurrRow; }
    void SetHighlightCurrRow(bool value);
    bool AlternateRowColor() const { return FAlternateRowColor; }
    void SetAlternateRowColor(bool value);
    bool ShowSortOrder() const { return FShowSortOrder; }
    void SetShowSortOrder(bool value);
    const QString& UnsortableFields() const { return FUnsortableFields; }
    void SetUnsortableFields(const QString& value) { FUnsortableFields = value; }
    const QString& CheckBoxedFields() const { return FCheckBoxedFields; }
    void SetCheckBoxedFields(const QString& value) { FCheckBoxedFields = value; }
    bool DrawCheckBoxImages() const { return FDrawCheckBoxImages; }
    void SetDrawCheckBoxImages(bool value);
    bool IncrementalSearch() const { return FIncrementalSearch; }
    void SetIncrementalSearch(bool value) { FIncrementalSearch = value; }
    int IncrementalSearchDelay() const;
    void SetIncrementalSearchDelay(int value);
    // Text lines per record row (> 0, else an exception and no change).
    int LinesPerRow() const { return FLinesPerRow; }
    void SetLinesPerRow(int value);
    // Pixels above and below a row's text (>= 0, else an exception and no change).
    int RowMargin() const { return FRowMargin; }
    void SetRowMargin(int value);
    bool DrawingCurrentRecord() const { return FDrawingCurrentRecord; }
    // The incremental search's timer and the text typed so far.
    TTimer* SearchTimer() const { return FSearchTimer; }
    const QString& SearchText() const { return FSearchText; }

    TPzSortedFieldEvent OnSortedField;
    TPzCheckBoxedColumnEvent OnIsCheckBoxedColumn;
    TPzBkCellColorAssign OnBkCellColorAssign;
    TPzCanEditColumn CanEditColumn;
    TColumnNotifyEvent AfterCreateColumnByLayout;
    TNotifyEvent OnColWidthsChanged;

    void CreateStandardLayout();
    void CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter);
    bool InitDictionaryLayout(const QString& layoutName, TPzDictionary*& dictionary, QString& className,
                              QString& layoutCode);
    // A stored layout that does not parse raises the layout error with the
    // layout code and class added; CustomLayout keeps what it had.
    bool LoadDictionaryLayout();
    void SaveDictionaryLayout();
    void RefreshLayout();
    void UpdateColumnTitles();
    void UpdateColumnVisibility();

    bool FindColumnByField(const TField* field, TColumn*& column) const;
    bool FindColumnByFieldName(const QString& fieldName, TColumn*& column) const;
    int ColumnIndexByFieldName(const QString& fieldName) const;
    TColumn* ColumnByFieldName(const QString& fieldName) const;
    void ShowColumnByField(const TField* field, bool visible);
    bool ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName);
    int GetVisibleColumnsWidth() const;
    TField* GetMouseOverField(int x, int y) const;
    void OpenFileNameOfField();
    void StandardTitleClick(TColumn* column);
    void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state) override;
    void DefaultDrawDataCell(const QRect& rect, TField* field, const TGridDrawState& state) override;
    void DrawCheckImage(const QRect& rect, TColumn* column, const TGridDrawState& state);
    int GetDefaultRowHeight() const { return DefaultRowHeight(); }
    void CellClick(TColumn* column) override;

    // The sort order of `field` as the data set's order text gives it.
    TPzSortOrder SortOrderOfField(TField* field);
    bool IsCheckBoxField(const TField* field) const;
    bool IsCheckBoxedColumn(TColumn* column);
    bool IsUnsortableField(const TField* field) const;
    // The top offset of a row's first text line in a cell of `cellHeight`.
    int TextTopOffset(int cellHeight) const;

    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(TWord& key, const TShiftState& shift) override;

protected:
    bool CanEditShow() const override;
    bool CanEditModify() override;
    void DrawCell(int col, int row, const QRect& rect, const TGridDrawState& state) override;
    void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state) override;
    void DefineFieldMap() override;
    void LayoutChanged() override;
    void TitleClick(TColumn* column) override;
    void ColExit() override;
    void ColWidthsChanged() override;
    void DblClick() override;
    void MouseMove(const TShiftState& shift, int x, int y) override;
    void MouseDown(TMouseButton button, const TShiftState& shift, int x, int y) override;

private:
    void BuildColumns();
    void DrawSortArrow(const QRect& square, bool ascending);
    bool CanEditCell(TColumn* column, int row);
    void ToggleField(TColumn* column);
    QRect CheckBoxSquare(const QRect& cell, TColumn* column) const;
    // The check box of a data cell under the point, when there is one.
    bool PointInCheckBox(int x, int y, TColumn*& column, int& row) const;
    void TypeSearchKey(QChar key);
    void SetSearchText(const QString& text);
    void SearchTimerTick();
    TColumn* SelectedColumn() const;

    // True when the columns the grid laid out itself were laid out for
    // another data set than the one bound now (or name fields it lacks).
    bool ColumnsStale() const;
    // True while the columns are the ones the grid last laid out itself
    // (not given or changed from outside).
    bool OwnColumns() const;

    std::unique_ptr<TPzCustomLayout> FCustomLayout;
    // The data set the custom columns were built for; only compared.
    const TDataSet* FColumnsDataSet = nullptr;
    // The fields of the columns the grid laid out, in their order.
    QStringList FColumnsBuilt;
    TPzXColumnsLayout FLayout = TPzXColumnsLayout::clCustomLayout;
    QString FLayoutName;
    bool FHighlightCurrRow = true;
    bool FAlternateRowColor = true;
    bool FShowSortOrder = false;
    QString FUnsortableFields;
    QString FCheckBoxedFields;
    bool FDrawCheckBoxImages = true;
    bool FIncrementalSearch = false;
    int FLinesPerRow = 1;
    int FRowMargin = 2;
    bool FDrawingCurrentRecord = false;
    TCursor FOwnCursor = crDefault;
    TTimer* FSearchTimer = nullptr;
    QString FSearchText;
};

// Widths, visibility and centring of grid columns: a column wider than
// MaxWidth (or at the platform's default 64) gets MaxWidth; a column whose
// field name is one of the ";"-separated HiddenFields (whole names, case
// kept) is hidden, every other one shown; Boolean columns are centred.
void SetupGridColumns(TDBGridColumns* columns, int maxWidth, const QString& hiddenFields);
void SetDbGridAlternateRowColor(TColor color);
TColor GetDbGridAlternateRowColor();
// The row margin of grids created afterwards.
void SetDbGridRowMargin(int margin);
int GetDbGridRowMargin();
// Sets every published "DataSource" of the windowed children of `control`, depth first.
void SetDataSourceRecursive(TWinControl* control, TDataSource* dataSource);
int GridColumnWidth(TControl* control, int charWidth, int& widthInChars, const TField* field);

void RegisterPzXDbGridClasses();
