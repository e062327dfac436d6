#pragma once

#include "Controls.h"

#include "Alignment.h"
#include "Collection.h"
#include "DataSet.h"
#include "DataSource.h"
#include "StringList.h"

#include <QList>
#include <QComboBox>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>

class QScrollBar;
class TCanvas;
class TDBGrid;
class TField;

enum class TDBGridOption {
    dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
    dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect, dgTitleClick,
    dgTitleHotTrack
};
TAVORIN_ENUM_NAMES(TDBGridOption, "dgEditing", "dgAlwaysShowEditor", "dgTitles", "dgIndicator", "dgColumnResize",
                   "dgColLines", "dgRowLines", "dgTabs", "dgRowSelect", "dgAlwaysShowSelection", "dgConfirmDelete",
                   "dgCancelOnExit", "dgMultiSelect", "dgTitleClick", "dgTitleHotTrack");
using TDBGridOptions = TSet<TDBGridOption>;

enum class TGridDrawStateItem { gdSelected, gdFocused, gdFixed, gdRowSelected, gdHotTrack, gdPressed };
TAVORIN_ENUM_NAMES(TGridDrawStateItem, "gdSelected", "gdFocused", "gdFixed", "gdRowSelected", "gdHotTrack",
                   "gdPressed");
using TGridDrawState = TSet<TGridDrawStateItem>;

// Whether the grid makes its columns from the data set's fields (default)
// or keeps the columns it was given.
enum class TDBGridColumnsState { csDefault, csCustomized };
TAVORIN_ENUM_NAMES(TDBGridColumnsState, "csDefault", "csCustomized");

class TColumn;
using TColumnNotifyEvent = std::function<void(TColumn* column)>;
using TDrawColumnCellEvent =
    std::function<void(TObject* sender, const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state)>;
using TDBGridClickEvent = std::function<void(TColumn* column)>;
// The older per-cell drawing event: fired only while the grid makes its
// columns from the fields (csDefault), before OnDrawColumnCell.
using TDrawDataCellEvent =
    std::function<void(TObject* sender, const QRect& rect, TField* field, const TGridDrawState& state)>;

// The caption line of a column.
class TColumnTitle
{
public:
    TColumnTitle();
    const QString& Caption() const { return FCaption; }
    // A caption set from outside is the column's own: the grid keeps it.
    void SetCaption(const QString& value)
    {
        FCaption = value;
        FCaptionSet = true;
    }
    bool CaptionSet() const { return FCaptionSet; }
    // The caption the grid gives a column from its field, until one is set.
    void SetDefaultCaption(const QString& value) { FCaption = value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value) { FAlignment = value; }
    TFont* Font() const { return FFont.get(); }

private:
    QString FCaption;
    bool FCaptionSet = false;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    std::unique_ptr<TFont> FFont;
};

// One column of a record grid: the field it shows (by name), its width in
// pixels, visibility, alignment, colours and title.
class TColumn : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TColumn(TCollection* collection = nullptr);
    ~TColumn() override;

    TDBGrid* Grid() const;
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value);
    // The data set's field of that name while the grid's link is active.
    TField* Field() const;
    void SetField(TField* value);
    // Until a width is set, a column bound to a field is as wide as the
    // field's display width (at most 40 characters) or its title.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool WidthSet() const { return FWidthSet; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    bool Showing() const { return FVisible; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    TFont* Font() const { return FFont.get(); }
    TColumnTitle* Title() const { return FTitle.get(); }
    // The values the cell editor offers in a drop-down list; an empty list
    // gives a plain edit.
    TStrings* PickList() const { return FPickList.get(); }
    void SetPickList(TStrings* value) { FPickList->Assign(value); }
    // Rows the drop-down list shows at once.
    int DropDownRows() const { return FDropDownRows; }
    void SetDropDownRows(int value) { FDropDownRows = value; }
    // The width a column gets when none is set.
    static constexpr int DefaultWidth = 64;

protected:
    QString GetDisplayName() const override;

private:
    friend class TDBGrid;

    QString FFieldName;
    int FWidth = DefaultWidth;
    bool FWidthSet = false;
    bool FVisible = true;
    TAlignment FAlignment = TAlignment::taLeftJustify;
    TColor FColor = clWindow;
    bool FReadOnly = false;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TColumnTitle> FTitle;
    std::unique_ptr<TStringList> FPickList;
    int FDropDownRows = 7;
};

class TDBGridColumns : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBGridColumns(TDBGrid* grid);
    ~TDBGridColumns() override;

    TDBGrid* Grid() const { return FGrid; }
    // A column added from outside the grid's own layout makes the columns
    // customized: the grid no longer makes them from the fields (which would
    // drop the column being added).
    TColumn* Add();
    TColumn* Items(int index) const { return static_cast<TColumn*>(TCollection::Items(index)); }
    TColumn* operator[](int index) const { return Items(index); }
    TDBGridColumnsState State() const { return FState; }
    // Customized keeps the columns; back to default rebuilds them from the fields.
    void SetState(TDBGridColumnsState value);
    // Drops the columns and makes them again from the fields.
    void RebuildColumns();

protected:
    void Update(TCollectionItem* item) override;

private:
    TDBGrid* FGrid;
    TDBGridColumnsState FState = TDBGridColumnsState::csDefault;
};

// The grid's link: the grid asks it for BufferCount = its visible rows and
// paints the link's window of records.
class TGridDataLink : public TDataLink
{
    TAVORIN_CLASS_INFO

public:
    explicit TGridDataLink(TDBGrid* grid);
    TDBGrid* Grid() const { return FGrid; }
    // The grid is going: no more notices to it.
    void Detach() { FGrid = nullptr; }

protected:
    void ActiveChanged() override;
    void DataSetChanged() override;
    void DataSetScrolled(int distance) override;
    void EditingChanged() override;
    void LayoutChanged() override;
    void RecordChanged(TField* field) override;
    void FocusControl(TField* field) override;
    // The data set asks for pending edits (before a post, a move): the
    // cell editor's text goes into its field.
    void UpdateData() override;

private:
    TDBGrid* FGrid;
};

// The records selected in a multi-select grid, by bookmark.
class TBookmarkList
{
public:
    explicit TBookmarkList(TDBGrid* grid) : FGrid(grid) {}
    int Count() const { return int(FList.size()); }
    const TBookmark& Items(int index) const { return FList.at(index); }
    bool CurrentRowSelected() const;
    void SetCurrentRowSelected(bool value);
    void Clear() { FList.clear(); }

private:
    TDBGrid* FGrid;
    QList<TBookmark> FList;
};

// The data-aware record grid. It paints the data link's window of records
// (BufferCount = the rows that fit), never a copy of the data set: each row
// is painted with the link's ActiveRecord moved to it and put back after.
// The vertical scroll bar maps RecNo over RecordCount for a sequenced data
// set, else first / middle / last; the page keys move by the visible rows.
class TDBGrid : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TDBGrid(TComponent* owner);
    ~TDBGrid() override;

    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* value);
    // The data-set actions of a focused grid act on its data source.
    TObject* ActionTarget() override { return DataSource(); }
    TGridDataLink* DataLink() const { return FDataLink.get(); }
    TDataSet* DataSet() const { return FDataLink->DataSet(); }
    TDBGridColumns* Columns() const { return FColumns.get(); }
    const TDBGridOptions& Options() const { return FOptions; }
    virtual void SetOptions(const TDBGridOptions& value);
    bool DefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool value) { FDefaultDrawing = value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    TFont* TitleFont() const { return FTitleFont.get(); }
    TBookmarkList* SelectedRows() const { return FSelectedRows.get(); }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    virtual void SetBorderStyle(TBorderStyle value);

    // The selected column, as an index into Columns.
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value);
    TField* SelectedField() const;
    // Grid cells: column 0 is the indicator (with dgIndicator), row 0 the titles (with dgTitles).
    int Col() const { return IndicatorOffset() + FSelectedIndex; }
    int Row() const;
    int RowCount() const;
    int ColCount() const { return IndicatorOffset() + FColumns->Count(); }
    int LeftCol() const { return FLeftCol; }
    void SetLeftCol(int value);
    int TitleOffset() const { return FOptions.Contains(TDBGridOption::dgTitles) ? 1 : 0; }
    int IndicatorOffset() const { return FOptions.Contains(TDBGridOption::dgIndicator) ? 1 : 0; }
    // Record rows that fit in the client area (at least 1).
    int VisibleRowCount() const;
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    void SetDefaultRowHeight(int value);
    int TitleRowHeight() const { return FTitleRowHeight; }
    void SetTitleRowHeight(int value);
    int GridLineWidth() const { return 1; }
    // The rectangle of a cell; empty when the cell is not shown.
    QRect CellRect(int col, int row) const;
    // The cell under a client point; (-1, -1) outside the cells.
    QPoint MouseCoord(int x, int y) const;
    int IndicatorWidth() const { return IndicatorOffset() ? 11 : 0; }
    // The grid column of a Columns index, and back (-1 for none).
    int DataToRawColumn(int dataCol) const { return dataCol + IndicatorOffset(); }
    int RawToDataColumn(int col) const { return col - IndicatorOffset(); }
    // The in-place cell editor (dgEditing without dgRowSelect): Enter or a
    // typed character opens it on the selected cell, Enter writes its text
    // into the field and closes it, Esc takes back the cell's text (or,
    // unchanged, the record's changes); moving to another column writes the
    // cell, moving to another record posts it. A value the field or the
    // data set refuses is reported and the editor keeps the typed text.
    // With dgAlwaysShowEditor the editor is open whenever the grid has the
    // focus, and Left, Right, Home and End leave it at the ends of its text.
    bool EditorMode() const { return FEditorMode; }
    void SetEditorMode(bool value);
    void ShowEditor();
    void HideEditor();
    // The editor's widget while it is shown (a line edit, or an editable
    // combo box for a column with a pick list); nullptr otherwise.
    QWidget* InplaceEditor() const;
    // The editor's text, and whether it was changed since it was loaded.
    QString EditorText() const;
    bool EditorModified() const { return FEditorModified; }
    // Writes a changed editor text into the selected field.
    void UpdateData();
    // True once after a key whose handling failed: the editor does not
    // get that key.
    bool TakeKeyRefused();
    // Enter belongs to the grid while it edits cells.
    bool WantsReturn() const override;

    // Column layout lock: changes in between are laid out once at the end.
    void BeginLayout();
    void EndLayout();
    bool LayoutLocked() const { return FLayoutLock > 0; }
    void BeginUpdate() { ++FUpdateLock; }
    void EndUpdate();
    bool UpdateLocked() const { return FUpdateLock > 0; }

    // Paints the whole grid on `canvas`, as the widget does.
    void PaintGrid(TCanvas* canvas);
    // The canvas while the grid paints (nullptr otherwise).
    TCanvas* Canvas() const { return FCanvas; }

    void KeyDown(TWord& key, const TShiftState& shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(TWord& key, const TShiftState& shift) override;

    TDrawColumnCellEvent OnDrawColumnCell;
    TDrawDataCellEvent OnDrawDataCell;
    TDBGridClickEvent OnTitleClick;
    TDBGridClickEvent OnCellClick;
    TNotifyEvent OnColEnter;
    TNotifyEvent OnColExit;

    // Called by the widget.
    void HandleMouseMove(const TShiftState& shift, int x, int y);
    void HandleDblClick();
    void HandleWheel(int steps);

protected:
    virtual void DrawCell(int col, int row, const QRect& rect, const TGridDrawState& state);
    virtual void DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state);
    virtual void DrawDataCell(const QRect& rect, TField* field, const TGridDrawState& state);
    virtual void DefaultDrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state);
    virtual void DefaultDrawDataCell(const QRect& rect, TField* field, const TGridDrawState& state);
    // Makes the default columns from the fields (csDefault) and resolves the rest.
    virtual void DefineFieldMap();
    // Re-lays out columns and rows after a change of fields, options or fonts.
    virtual void LayoutChanged();
    virtual bool CanEditShow() const;
    virtual bool CanEditModify();
    // A character the selected field takes.
    virtual bool CanEditAcceptKey(QChar key) const;
    virtual void TitleClick(TColumn* column);
    virtual void CellClick(TColumn* column);
    virtual void ColEnter();
    virtual void ColExit();
    virtual void ColWidthsChanged();
    virtual void DblClick();
    virtual void MouseMove(const TShiftState& shift, int x, int y);
    virtual void LinkActive(bool value);
    virtual void DataChanged();
    virtual void Scroll(int distance);
    virtual void EditingChanged();
    // Sets the link's BufferCount to the visible rows.
    void UpdateRowCount();
    void UpdateScrollBars();
    void InvalidateTitles() { Invalidate(); }
    void InvalidateRow(int row) { Invalidate(); }
    void Paint(TCanvas* canvas) override;
    void MouseDown(TMouseButton button, const TShiftState& shift, int x, int y) override;
    void MouseUp(TMouseButton button, const TShiftState& shift, int x, int y) override;
    void Resize() override;
    void FontChanged() override;
    // A mirrored grid (right-to-left alignment) has its first column at the
    // right and writes left-aligned text at the right of its cells; the
    // vertical scroll bar stands at the left with right-to-left scroll bars.
    void BiDiModeChanged() override;
    void DoEnter() override;
    void DoExit() override;
    void Notification(TComponent* component, TOperation operation) override;
    // Stops the widget from handing events to this grid (destructors call it first).
    void DetachWidget();
    // Writes `text` clipped in `rect`, aligned, inset by dx/dy, on the brush;
    // a mirrored grid changes left and right alignment.
    void WriteCellText(const QRect& rect, int dx, int dy, const QString& text, TAlignment alignment);

private:
    friend class TGridDataLink;
    friend class TDBGridColumns;
    friend class TColumn;

    void InternalLayout();
    // The width of a column that has none set, from its field and title.
    int FieldColumnWidth(const TField* field, const QString& title) const;
    void ScrollBarAction(int action);
    void MoveCol(int dataCol);
    int FirstShownColumn() const;
    // Where a column starts, counted from the leading edge of the cell area
    // (its left, or its right in a mirrored grid).
    int ColumnLeft(int dataCol) const;
    QRect CellArea() const;
    // A rectangle counted from the leading edge, in client coordinates; and
    // a client x counted from the leading edge.
    QRect PlaceFromLeadingEdge(const QRect& rect) const;
    int FromLeadingEdge(int x) const;
    // The editor follows the selected cell: placed, shown or hidden, its
    // text reloaded from the field unless the user changed it.
    void UpdateEdit();
    void LoadEditorText(bool selectAll);
    QLineEdit* EditorLine() const;
    bool EditorHasFocus() const;
    bool EditorAtStart() const;
    bool EditorAtEnd() const;
    // Esc: the cell's text back, or an unchanged cell's record cancelled.
    void ResetEdit();
    void EditorTextEdited();
    void MakeEditors();
    void GridKeyDown(TWord& key, const TShiftState& shift);
    void GridKeyPress(QChar& key);

    std::unique_ptr<TGridDataLink> FDataLink;
    std::unique_ptr<TDBGridColumns> FColumns;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TBookmarkList> FSelectedRows;
    TDBGridOptions FOptions;
    bool FDefaultDrawing = true;
    bool FReadOnly = false;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
    int FSelectedIndex = 0;
    int FLeftCol = 0;
    int FDefaultRowHeight = 18;
    int FTitleRowHeight = 19;
    int FLayoutLock = 0;
    int FUpdateLock = 0;
    bool FLayoutPending = false;
    bool FInLayout = false;
    // A column's own property changes: default columns that still match
    // the fields are kept rather than made anew.
    bool FColumnEdit = false;
    bool FSyncingScrollBar = false;
    TCanvas* FCanvas = nullptr;
    QScrollBar* FVertScrollBar = nullptr;
    QScrollBar* FHorzScrollBar = nullptr;
    int FSizingColumn = -1;
    int FSizingStartX = 0;
    int FSizingStartWidth = 0;
    // Children of the grid's widget: gone with it.
    QPointer<QLineEdit> FEdit;
    QPointer<QComboBox> FPickEdit;
    QPointer<QWidget> FActiveEditor;
    bool FEditorMode = false;
    bool FEditorModified = false;
    bool FLoadingEditor = false;
    // The cell the editor's text belongs to.
    int FEditorColumn = -1;
    int FEditorRecord = -1;
    // The focus went between the grid and its editor: no exit, no entry.
    bool FFocusInside = false;
    bool FKeyRefused = false;
};

void RegisterPlatformVclGridClasses();
