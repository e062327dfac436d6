/*
 * Shows a data set in a grid whose columns come from a stored or generated layout, and adds check
 * boxes, sort arrows, row colouring, clickable file names and search while typing. Binding ends in
 * DefineFieldMap, which loads or creates the custom layout, builds the columns from it and
 * remembers them, so that later it can tell its own columns from those a window supplied. Painting
 * runs from DrawCell to DrawColumnCell, which share the current-record flag. Mouse, keyboard and
 * cursor handling share PointInCheckBox and CanEditCell, so the hand cursor over a check box
 * agrees with what a click will do. Typed characters collect in the search text and reach the data
 * set only when the search timer fires.
 */
#include "PzXDbGrid.h"

#include "PzClasses.h"
#include "PzDbLib.h"
#include "PzDictionary.h"
#include "PzFields.h"
#include "PzTypInfo.h"
#include "PzWin32.h"
#include "PzXTypes.h"

#include "Canvas.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Styles.h"

#include "DateUtils.h"
#include "Exceptions.h"
#include "Numbers.h"
#include "Reflection.h"
#include "Strings.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include <cmath>

namespace {

// clNone stands for "not chosen yet"; GetDbGridAlternateRowColor replaces it on the first read.
// Being a local static, the value is ready even when another static initialiser asks for it.
TColor& AlternateRowColorSetting()
{
    static TColor color = clNone;
    return color;
}

// Read by the grid's constructor only, so a change reaches the grids created afterwards and leaves
// existing ones as they are.
int& RowMarginSetting()
{
    static int margin = 2;
    return margin;
}

// The keypad's digit keys, which count as the digits.
constexpr TWord VkNumpad0 = 0x60;
constexpr TWord VkNumpad9 = 0x69;

// Ties go to the even neighbour under the default rounding mode: 10.5 gives 10 and 11.5 gives 12.
// The geometry of check boxes, arrows and text relies on this one rule.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

// ";NAME;" occurs in ";LIST;", both in upper case: the whole-name test
// that check-box and unsortable fields use.
bool NameInList(const QString& name, const QString& list)
{
    if (list.isEmpty())
        return false;
    // The added separators make the first and last names match like the others: "Active;Paid"
    // becomes ";ACTIVE;PAID;", where "paid" is found and "aid" is not. Blanks beside a separator
    // are not trimmed, so they would prevent a match.
    const QString l = QLatin1Char(';') + list.toUpper() + QLatin1Char(';');
    return l.contains(QLatin1Char(';') + name.toUpper() + QLatin1Char(';'));
}

bool IsMemoType(TFieldType type)
{
    return type == TFieldType::ftMemo || type == TFieldType::ftFmtMemo || type == TFieldType::ftWideMemo;
}

bool IsPlainWindowsStyle()
{
    return !TStyleManager::Enabled() || TStyleManager::ActiveStyleName() == QStringLiteral("Windows");
}

// Sets the screen cursor and gives the default one back on every way out.
class TScreenCursor
{
public:
    explicit TScreenCursor(TCursor cursor)
    {
        if (Screen)
            Screen->SetCursor(cursor);
    }
    ~TScreenCursor()
    {
        if (Screen)
            Screen->SetCursor(crDefault);
    }
    // A copy would bring a second destructor, which would reset the cursor while the first object
    // is still in use.
    TScreenCursor(const TScreenCursor&) = delete;
    TScreenCursor& operator=(const TScreenCursor&) = delete;
};

} // namespace

// Built once, on the first call. Stored and Default qualify the property named just before them,
// so their place in the chain matters. The default of 700 for the search delay has to agree with
// the interval the constructor sets.
const TClassInfo& TPzXDbGrid::ClassInfo()
{
    using C = TPzXDbGrid;
    static const TClassInfo info(
        TClassInfoBuilder<C>("TPzXDbGrid")
            .Parent<TDBGrid>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const C& g) { return g.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const C& g) { return g.BoundCaption(); },
                      [](C& g, const QString& v) { g.SetBoundCaption(v); })
            .Property("BoundLabel", [](const C& g) { return g.BoundLabel(); })
            .Property("Layout", &C::Layout, &C::SetLayout)
            .Default(TPzXColumnsLayout::clCustomLayout)
            .Property("LayoutName", &C::LayoutName, &C::SetLayoutName)
            .Property("HighlightCurrRow", &C::HighlightCurrRow, &C::SetHighlightCurrRow)
            .Default(true)
            .Property("AlternateRowColor", &C::AlternateRowColor, &C::SetAlternateRowColor)
            .Default(true)
            .Property("ShowSortOrder", &C::ShowSortOrder, &C::SetShowSortOrder)
            .Default(false)
            .Property("UnsortableFields", &C::UnsortableFields, &C::SetUnsortableFields)
            .Property("CheckBoxedFields", &C::CheckBoxedFields, &C::SetCheckBoxedFields)
            .Property("DrawCheckBoxImages", &C::DrawCheckBoxImages, &C::SetDrawCheckBoxImages)
            .Default(true)
            .Property("IncrementalSearch", &C::IncrementalSearch, &C::SetIncrementalSearch)
            .Default(false)
            .Property("IncrementalSearchDelay", &C::IncrementalSearchDelay, &C::SetIncrementalSearchDelay)
            .Default(700)
            .Property("LinesPerRow", &C::LinesPerRow, &C::SetLinesPerRow)
            .Default(1)
            .Property("RowMargin", &C::RowMargin, &C::SetRowMargin)
            .Default(2)
            .Property("OnSortedField", &C::OnSortedField, &C::OnSortedField)
            .Property("OnIsCheckBoxedColumn", &C::OnIsCheckBoxedColumn, &C::OnIsCheckBoxedColumn)
            .Property("OnBkCellColorAssign", &C::OnBkCellColorAssign, &C::OnBkCellColorAssign)
            .Property("CanEditColumn", &C::CanEditColumn, &C::CanEditColumn)
            .Property("AfterCreateColumnByLayout", &C::AfterCreateColumnByLayout, &C::AfterCreateColumnByLayout)
            .Property("OnColWidthsChanged", &C::OnColWidthsChanged, &C::OnColWidthsChanged));
    return info;
}

TPzXDbGrid::TPzXDbGrid(TComponent* owner)
    : TPzXBoundHost(owner), FCustomLayout(std::make_unique<TPzCustomLayout>())
{
    // Taken before LayoutChanged runs at the end of this constructor, since the row height
    // includes the margin twice.
    FRowMargin = RowMarginSetting();
    FOwnCursor = Cursor();
    // Customized columns keep the automatic ones away, so that DefineFieldMap can fill the grid
    // from the layout.
    Columns()->SetState(TDBGridColumnsState::csCustomized);
    SetOptions({TDBGridOption::dgTitles, TDBGridOption::dgIndicator, TDBGridOption::dgColumnResize,
                TDBGridOption::dgColLines, TDBGridOption::dgRowLines, TDBGridOption::dgConfirmDelete});
    ApplyStyleAttributes(this);
    FSearchTimer = new TTimer(this);
    // The timer stays off until a key is typed: TypeSearchKey starts it and SearchTimerTick stops
    // it, so each start gives one search.
    FSearchTimer->SetEnabled(false);
    FSearchTimer->SetInterval(700);
    FSearchTimer->SetOnTimer([this](TObject*) { SearchTimerTick(); });
    SetBorderStyle(TBorderStyle::bsNone);
    LayoutChanged();
}

TPzXDbGrid::~TPzXDbGrid()
{
    DetachWidget();
    // The handler captures this, and the timer, owned by the grid, is destroyed only after this
    // body ends. Without the reset a late tick could reach a half-destroyed grid.
    if (FSearchTimer)
        FSearchTimer->SetOnTimer(nullptr);
}

// Remembers the cursor chosen from outside. MouseMove swaps in the hand through
// TControl::SetCursor, which bypasses this method, so FOwnCursor keeps the cursor to return to.
void TPzXDbGrid::SetCursor(TCursor value)
{
    FOwnCursor = value;
    TControl::SetCursor(value);
}

void TPzXDbGrid::SetBorderStyle(TBorderStyle value)
{
    // The library-wide setting wins over the requested style, whatever the caller asks for.
    if (GetNoBorders())
        value = TBorderStyle::bsNone;
    TDBGrid::SetBorderStyle(value);
}

// The layout is copied, so the caller keeps its own object. Emptying the columns is what makes the
// next DefineFieldMap build them again from the new layout.
void TPzXDbGrid::SetCustomLayout(const TPzCustomLayout* value)
{
    FCustomLayout->Assign(value);
    if (FLayout == TPzXColumnsLayout::clCustomLayout)
        Columns()->Clear();
}

void TPzXDbGrid::SetLayout(TPzXColumnsLayout value)
{
    // Setting the same layout again must not get past this point, because choosing the custom
    // layout below throws away the existing columns.
    if (FLayout == value)
        return;
    FLayout = value;
    if (value == TPzXColumnsLayout::clCustomLayout) {
        Columns()->SetState(TDBGridColumnsState::csCustomized);
        // Leaves no columns behind, the condition under which DefineFieldMap builds them from the
        // custom layout.
        Columns()->Clear();
    } else {
        Columns()->SetState(TDBGridColumnsState::csDefault);
    }
}

void TPzXDbGrid::SetHighlightCurrRow(bool value)
{
    FHighlightCurrRow = value;
    Invalidate();
}

void TPzXDbGrid::SetAlternateRowColor(bool value)
{
    FAlternateRowColor = value;
    Invalidate();
}

void TPzXDbGrid::SetShowSortOrder(bool value)
{
    if (FShowSortOrder == value)
        return;
    FShowSortOrder = value;
    Invalidate();
}

void TPzXDbGrid::SetDrawCheckBoxImages(bool value)
{
    if (FDrawCheckBoxImages == value)
        return;
    FDrawCheckBoxImages = value;
    Invalidate();
}

// The delay has no field of its own: the timer's interval, in milliseconds, is the stored value.
int TPzXDbGrid::IncrementalSearchDelay() const
{
    return FSearchTimer->Interval();
}

void TPzXDbGrid::SetIncrementalSearchDelay(int value)
{
    FSearchTimer->SetInterval(value);
}

void TPzXDbGrid::SetLinesPerRow(int value)
{
    // Zero must never get in, because TextTopOffset divides by the number of lines.
    if (value <= 0)
        throw Exception(QStringLiteral("TPzXDbGrid.LinesPerRow must be grather than zero!"));
    if (value == FLinesPerRow)
        return;
    FLinesPerRow = value;
    LayoutChanged();
}

void TPzXDbGrid::SetRowMargin(int value)
{
    // Zero is allowed and simply drops the extra space; a negative margin would make rows lower
    // than their text.
    if (value < 0)
        throw Exception(QStringLiteral("TPzXDbGrid.RowMargin cannot be lower than zero!"));
    if (value == FRowMargin)
        return;
    FRowMargin = value;
    LayoutChanged();
}

// --- layout ---------------------------------------------------------------

void TPzXDbGrid::LayoutChanged()
{
    TDBGrid::LayoutChanged();
    // While a layout is locked the sizes are left alone, so building many columns does not
    // recompute the rows for each of them.
    if (LayoutLocked())
        return;
    const bool rowLines = Options().Contains(TDBGridOption::dgRowLines);
    // The separator line is part of the row height only when it is drawn.
    const int lineWidth = rowLines ? GridLineWidth() : 0;
    const int textHeight = QFontMetrics(Font()->ToQFont()).height();
    // A single line gets 3 extra pixels, several lines get 1 each. With text 16 high, a line width
    // of 1 and a margin of 2, one line per row gives 16+1+3 = 20 and a row of 24; two lines give
    // 18 each and a row of 40.
    const int lineHeight = textHeight + lineWidth + (FLinesPerRow == 1 ? 3 : 1);
    const int titleHeight = QFontMetrics(TitleFont()->ToQFont()).height() + 4 + lineWidth;
    const int oldRows = RowCount();
    SetDefaultRowHeight(lineHeight * FLinesPerRow + 2 * FRowMargin);
    if (Options().Contains(TDBGridOption::dgTitles))
        SetTitleRowHeight(titleHeight);
    // The row height decides how many rows fit, so the count is updated after the heights are set,
    // then compared with the old one to see whether a repaint is needed.
    UpdateRowCount();
    if (RowCount() != oldRows)
        Invalidate();
}

// Tells whether the columns are still exactly those BuildColumns left: same number, same field
// names, same order. One column added, moved or renamed from outside is enough to make them count
// as the window's own.
bool TPzXDbGrid::OwnColumns() const
{
    if (!FColumnsDataSet || Columns()->Count() != FColumnsBuilt.size())
        return false;
    for (int i = 0; i < Columns()->Count(); ++i)
        if (Columns()->Items(i)->FieldName() != FColumnsBuilt[i])
            return false;
    return true;
}

// True when columns the grid built no longer suit the bound data: the data set is another one, or
// a column has lost its field. Without an active link, fields or columns there is nothing to
// judge, and the answer is false.
bool TPzXDbGrid::ColumnsStale() const
{
    TDataSet* ds = DataSet();
    if (!ds || !DataLink()->Active() || ds->FieldCount() == 0 || Columns()->Count() == 0)
        return false;
    // Columns the window gave the grid are its choice, whatever the data
    // set bound: only the columns the grid laid out itself follow it.
    if (!OwnColumns())
        return false;
    if (ds != FColumnsDataSet)
        return true;
    for (int i = 0; i < Columns()->Count(); ++i)
        if (!Columns()->Items(i)->Field())
            return true;
    return false;
}

// Brings the columns in line with the data set each time the field map is defined. Stale columns
// are dropped first, then an empty grid is filled from the layout, and only then does the base
// class map the fields, so that it sees the final columns.
void TPzXDbGrid::DefineFieldMap()
{
    if (FLayout == TPzXColumnsLayout::clCustomLayout) {
        if (ColumnsStale()) {
            // Bound to another data set: its own layout, unless the layout
            // held already names some of its fields.
            bool fits = false;
            for (int i = 0; i < FCustomLayout->ItemCount() && !fits; ++i)
                if (const TPzLayoutInfo* item = FCustomLayout->GetLayoutItem(i))
                    fits = DataSet()->FindField(item->FieldName) != nullptr;
            if (!fits)
                FCustomLayout->Clear();
            Columns()->Clear();
        }
        // A lone column without a field counts as an empty grid, being no more than a placeholder.
        // Any other set of columns is left as it stands.
        if (Columns()->Count() == 0 || (Columns()->Count() == 1 && !Columns()->Items(0)->Field())) {
            if (FCustomLayout->isEmpty())
                CreateStandardLayout();
            BuildColumns();
        }
    }
    TDBGrid::DefineFieldMap();
    UpdateColumnTitles();
}

// Replaces all columns with one for each layout item whose field exists, or for each single-row
// field when no custom layout applies. Without a data source, a data set or fields it returns
// early and keeps the present columns.
void TPzXDbGrid::BuildColumns()
{
    TDataSet* ds = DataSet();
    if (!DataSource() || !ds || ds->FieldCount() == 0)
        return;
    // Each BeginLayout needs its EndLayout, also when a field or a handler throws, hence the catch
    // that closes the layout and throws again. Otherwise the grid would stay locked and
    // LayoutChanged would stop working.
    BeginLayout();
    try {
        Columns()->Clear();
        int charWidth = 0;
        int editHeight = 0;
        GetFontEditMetrics(Font(), true, charWidth, editHeight);
        auto add = [&](TField* field, const TPzLayoutInfo* item) {
            TColumn* column = Columns()->Add();
            column->SetFieldName(field->FieldName());
            column->SetAlignment(GetFieldTypeAlignment(field->DataType()));
            column->SetVisible(field->Visible());
            // Zero asks GridColumnWidth to derive the width from the field. It is a local copy,
            // because that function changes its argument and the layout item must keep its own
            // width.
            int width = 0;
            if (item) {
                width = item->Width;
                column->Title()->SetDefaultCaption(GetFieldCaption(field, item, QStringLiteral("ColumnTitle")));
                column->Title()->SetAlignment(item->CaptionAlignment);
            } else {
                column->Title()->SetDefaultCaption(field->DisplayLabel());
                column->Title()->SetAlignment(column->Alignment());
            }
            column->SetWidth(GridColumnWidth(this, charWidth, width, field));
            // Called when the column is complete, so a handler can override anything set above,
            // including the width.
            if (AfterCreateColumnByLayout)
                AfterCreateColumnByLayout(column);
        };
        if (FLayout == TPzXColumnsLayout::clCustomLayout && !FCustomLayout->isEmpty()) {
            for (int i = 0; i < FCustomLayout->ItemCount(); ++i) {
                const TPzLayoutInfo* item = FCustomLayout->GetLayoutItem(i);
                // Layout items naming a field the data set lacks are skipped, so one layout can
                // serve data sets with slightly different fields.
                if (TField* field = item ? ds->FindField(item->FieldName) : nullptr)
                    add(field, item);
            }
        } else {
            for (int i = 0; i < ds->FieldCount(); ++i)
                if (TField* field = ds->Fields()[i]; !IsMultiRowField(field))
                    add(field, nullptr);
        }
        // What OwnColumns compares later. The names are read back from the finished columns and
        // not from the layout, so changes made by AfterCreateColumnByLayout are included and do
        // not make the columns look foreign.
        FColumnsDataSet = ds;
        FColumnsBuilt.clear();
        for (int i = 0; i < Columns()->Count(); ++i)
            FColumnsBuilt << Columns()->Items(i)->FieldName();
    } catch (...) {
        EndLayout();
        throw;
    }
    EndLayout();
}

// Rebuilds without asking whether the columns are stale or the window's own, unlike
// DefineFieldMap: columns set from outside are replaced as soon as the data set has fields.
void TPzXDbGrid::RefreshLayout()
{
    BuildColumns();
    UpdateColumnTitles();
}

// Fills the custom layout from the dictionary, or from the data set's fields when the dictionary
// has none. It builds no columns itself: it empties them, and DefineFieldMap goes on to
// BuildColumns.
void TPzXDbGrid::CreateStandardLayout()
{
    if (!DataSource())
        return;
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromDataSet(DataSet(), TPzXLabelPosition::lpTopLeft, QStringLiteral("ColumnTitle"),
                                               TAlignment::taLeftJustify, 25);
    Columns()->Clear();
}

// A layout found in the dictionary takes precedence; the field list is used only when there is
// none.
void TPzXDbGrid::CreateStandardLayoutForFields(const QString& fieldList, QChar delimiter)
{
    if (!DataSource())
        return;
    if (!LoadDictionaryLayout())
        FCustomLayout->CreateLayoutFromFieldList(DataSet(), fieldList, delimiter, TPzXLabelPosition::lpTopLeft,
                                                 QStringLiteral("ColumnTitle"), TAlignment::taLeftJustify, 25);
    Columns()->Clear();
}

// Finds the dictionary, class name and layout code that loading and saving both need. On false the
// outputs are not fit for use: there is no dictionary, or it does not accept the class name. An
// empty layout name selects the standard list layout of the class.
bool TPzXDbGrid::InitDictionaryLayout(const QString& layoutName, TPzDictionary*& dictionary, QString& className,
                                      QString& layoutCode)
{
    className.clear();
    layoutCode.clear();
    dictionary = TPzDictionary::GetDefaultDictionary();
    if (!dictionary)
        return false;
    // In the designer the dictionary is disconnected and its path checked again on each call, so
    // the connection made below follows the path as it is now.
    if (ComponentState().Contains(TComponentStateFlag::csDesigning)) {
        dictionary->Disconnect();
        dictionary->CheckPath();
    }
    dictionary->Connect(true);
    // Without a data set, or when it has no such property, the name stays empty and
    // AdjustClassName decides whether that will do.
    if (TDataSet* ds = DataSet())
        className = GetStrPropIfExists(*ds, QStringLiteral("PzClassName"));
    if (!dictionary->AdjustClassName(className))
        return false;
    layoutCode = layoutName.isEmpty() ? TPzDictionary::GetCodiceLayoutElencoStd(className) : layoutName;
    return true;
}

// Returns false, with the grid's layout untouched, when the dictionary, the class or the layout is
// not found. A layout that is found but cannot be parsed raises an exception instead, so the
// caller does not quietly fall back to a generated one.
bool TPzXDbGrid::LoadDictionaryLayout()
{
    TPzDictionary* dictionary = nullptr;
    QString className;
    QString layoutCode;
    if (!InitDictionaryLayout(FLayoutName, dictionary, className, layoutCode))
        return false;
    QString text;
    if (!dictionary->GetStandardLayout(className, layoutCode, text))
        return false;
    // Parsed aside first: a broken layout leaves the grid's own as it was.
    TPzCustomLayout parsed;
    // Added to the parser's message, which by itself would not say which stored layout is at
    // fault. Only the two exception types caught below are reworded; others pass through as they
    // are.
    const QString where = QStringLiteral(" (grid layout \"%1\" of class \"%2\")").arg(layoutCode, className);
    try {
        parsed.SetText(text);
    } catch (const EConvertError& e) {
        throw EConvertError(e.Message() + where);
    } catch (const EPropertyError& e) {
        throw EPropertyError(e.Message() + where);
    }
    FCustomLayout->Assign(&parsed);
    return true;
}

// Does nothing, and reports nothing, when there is no dictionary or the class name is not
// accepted.
void TPzXDbGrid::SaveDictionaryLayout()
{
    TPzDictionary* dictionary = nullptr;
    QString className;
    QString layoutCode;
    if (InitDictionaryLayout(FLayoutName, dictionary, className, layoutCode))
        dictionary->SaveStandardLayout(className, layoutCode, FCustomLayout->Text(), QStringLiteral("E"));
}

// Takes titles from the fields' ColumnTitle property, where it exists and is not empty. They are
// written as default captions, leaving CaptionSet to mark the titles given from outside.
void TPzXDbGrid::UpdateColumnTitles()
{
    BeginLayout();
    try {
        for (int i = 0; i < Columns()->Count(); ++i) {
            TColumn* column = Columns()->Items(i);
            // A title given from outside (a window's own caption) stays.
            if (column->Title()->CaptionSet())
                continue;
            if (TField* field = column->Field()) {
                const QString title = GetStrPropIfExists(*field, QStringLiteral("ColumnTitle"));
                if (!title.isEmpty() && title != column->Title()->Caption())
                    column->Title()->SetDefaultCaption(title);
            }
        }
    } catch (...) {
        EndLayout();
        throw;
    }
    EndLayout();
}

// Copies each field's Visible to its column, overriding what ShowColumnByField or a window set
// before. Columns without a field keep their state.
void TPzXDbGrid::UpdateColumnVisibility()
{
    BeginLayout();
    try {
        for (int i = 0; i < Columns()->Count(); ++i)
            if (TField* field = Columns()->Items(i)->Field())
                Columns()->Items(i)->SetVisible(field->Visible());
    } catch (...) {
        EndLayout();
        throw;
    }
    EndLayout();
}

// --- columns --------------------------------------------------------------

bool TPzXDbGrid::FindColumnByField(const TField* field, TColumn*& column) const
{
    column = nullptr;
    // A null field finds nothing: without the test on field it would match the first column that
    // has no field.
    for (int i = 0; i < Columns()->Count(); ++i)
        if (field && Columns()->Items(i)->Field() == field) {
            column = Columns()->Items(i);
            return true;
        }
    return false;
}

// Ignores case. The loop does not stop at a match, so with two columns on the same field the last
// one is returned, whereas ColumnIndexByFieldName returns the first.
bool TPzXDbGrid::FindColumnByFieldName(const QString& fieldName, TColumn*& column) const
{
    column = nullptr;
    for (int i = 0; i < Columns()->Count(); ++i)
        if (SameText(Columns()->Items(i)->FieldName(), fieldName))
            column = Columns()->Items(i);
    return column != nullptr;
}

// Ignores case and gives the first match, or -1 when no column shows the field.
int TPzXDbGrid::ColumnIndexByFieldName(const QString& fieldName) const
{
    for (int i = 0; i < Columns()->Count(); ++i)
        if (SameText(Columns()->Items(i)->FieldName(), fieldName))
            return i;
    return -1;
}

TColumn* TPzXDbGrid::ColumnByFieldName(const QString& fieldName) const
{
    const int index = ColumnIndexByFieldName(fieldName);
    return index < 0 ? nullptr : Columns()->Items(index);
}

void TPzXDbGrid::ShowColumnByField(const TField* field, bool visible)
{
    TColumn* column = nullptr;
    if (FindColumnByField(field, column))
        column->SetVisible(visible);
}

// A really different name makes the columns differ from the recorded ones, so OwnColumns turns
// false and the grid stops replacing them when the data set changes.
bool TPzXDbGrid::ChangeColumnFieldName(const QString& oldFieldName, const QString& newFieldName)
{
    TColumn* column = nullptr;
    if (!FindColumnByFieldName(oldFieldName, column))
        return false;
    column->SetFieldName(newFieldName);
    return true;
}

// Adds up column widths only: the indicator and the grid lines are not included.
int TPzXDbGrid::GetVisibleColumnsWidth() const
{
    int width = 0;
    for (int i = 0; i < Columns()->Count(); ++i)
        if (Columns()->Items(i)->Visible())
            width += Columns()->Items(i)->Width();
    return width;
}

TField* TPzXDbGrid::GetMouseOverField(int x, int y) const
{
    if (!DataLink()->Active())
        return nullptr;
    const QPoint cell = MouseCoord(x, y);
    // Only data cells have a field to report. The indicator, the titles and the area below the
    // last row are ruled out before the raw column is turned into a column index.
    if (cell.x() < IndicatorOffset() || cell.y() < TitleOffset() || cell.y() >= RowCount())
        return nullptr;
    return Columns()->Items(RawToDataColumn(cell.x()))->Field();
}

// Works on the selected field, not on the one under the mouse, so a click must have moved the
// selection before this is called.
void TPzXDbGrid::OpenFileNameOfField()
{
    if (TField* field = SelectedField())
        OpenFileWithRegisteredOpener(Widget(), 0, field->AsString(), DataSet());
}

// Null when the index lies outside the columns, for instance in a grid without any. Callers pass
// the result on to methods that accept null.
TColumn* TPzXDbGrid::SelectedColumn() const
{
    const int index = SelectedIndex();
    return index >= 0 && index < Columns()->Count() ? Columns()->Items(index) : nullptr;
}

// --- field rules ----------------------------------------------------------

bool TPzXDbGrid::IsCheckBoxField(const TField* field) const
{
    return field && (field->DataType() == TFieldType::ftBoolean || NameInList(field->FieldName(), FCheckBoxedFields));
}

// The field's type and the CheckBoxedFields list give the first answer, and the handler can turn
// it either way. A column without a grid is refused before the handler is asked.
bool TPzXDbGrid::IsCheckBoxedColumn(TColumn* column)
{
    if (!column || !column->Grid())
        return false;
    bool result = IsCheckBoxField(column->Field());
    if (OnIsCheckBoxedColumn)
        OnIsCheckBoxedColumn(column, result);
    return result;
}

// The field must not be null, so callers test it first. Blobs and memos are refused whatever the
// list says.
bool TPzXDbGrid::IsUnsortableField(const TField* field) const
{
    switch (field->DataType()) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftFmtMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return NameInList(field->FieldName(), FUnsortableFields);
    }
}

// A handler replaces the whole test. Otherwise only an order made of this one field is recognised:
// for CODE, the text "CODE" means ascending and "CODE DESC" descending, while "CODE, NAME" shows
// no arrow.
TPzSortOrder TPzXDbGrid::SortOrderOfField(TField* field)
{
    TPzSortOrder order = TPzSortOrder::soNone;
    if (OnSortedField) {
        OnSortedField(this, field, order);
        return order;
    }
    TDataSet* ds = DataSet();
    if (!ds || !field)
        return order;
    QString text = GetStrPropIfExists(*ds, QStringLiteral("OrderByClause"));
    // The index fields are consulted only when the data set has no OrderByClause at all. An
    // OrderByClause that exists but is empty means no order.
    if (!IsPublishedProp(ds, QStringLiteral("OrderByClause")))
        text = GetStrPropIfExists(*ds, QStringLiteral("IndexFieldNames"));
    if (text.isEmpty())
        return order;
    if (SameText(text, field->FieldName()))
        return TPzSortOrder::soAscending;
    if (text == field->FieldName() + QStringLiteral(" DESC"))
        return TPzSortOrder::soDescending;
    return order;
}

// Centres one line of text in a row that may hold several. For a cell 40 high, margin 2 and two
// lines, h is 36, half of the unused 18 is 9, and the offset is 2+9+1 = 12. With one line per row
// it is just the margin plus 1.
int TPzXDbGrid::TextTopOffset(int cellHeight) const
{
    const double h = cellHeight - 2.0 * FRowMargin;
    return FRowMargin + RoundHalfEven((h - h / FLinesPerRow) / 2.0) + 1;
}

// --- painting -------------------------------------------------------------

void TPzXDbGrid::DefaultDrawColumnCell(const QRect& rect, int, TColumn* column, const TGridDrawState&)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    const int dx = 3;
    const int dy = 2;
    // Name, style and height come from the column, but not the colour: the text keeps the colour
    // already on the canvas, which may be that of a selected cell.
    canvas->Font()->SetName(column->Font()->Name());
    canvas->Font()->SetStyle(column->Font()->Style());
    canvas->Font()->SetHeight(column->Font()->Height());
    TField* field = column->Field();
    QString text;
    const bool memo = field && IsMemoType(field->DataType());
    if (memo) {
        text = field->AsString();
        canvas->FillRect(rect);
    } else if (field && !(FDrawCheckBoxImages && IsCheckBoxField(field))) {
        text = field->DisplayText();
    }
    // A mirrored grid writes left-aligned text at the right of the cell and
    // right-aligned text at its left.
    TAlignment alignment = column->Alignment();
    if (UseRightToLeftAlignment())
        ChangeBiDiModeAlignment(alignment);
    const int width = canvas->TextWidth(text);
    int left = rect.left() + dx;
    // QRect::right() is the last pixel inside, hence the +1. In a cell from 0 to 99, text 40 wide
    // starts at 100-40-3 = 57.
    if (alignment == TAlignment::taRightJustify)
        left = rect.right() + 1 - width - 3;
    else if (alignment == TAlignment::taCenter)
        left = rect.left() + rect.width() / 2 - width / 2;
    QPainter* p = canvas->Painter();
    // Only a memo in a row of several lines is wrapped. In a one-line row it goes through the
    // single-line path below like other text.
    if (memo && FLinesPerRow > 1) {
        const QRect box = rect.adjusted(dx, FRowMargin + dy, -dx, -(FRowMargin + dy));
        p->save();
        // Wrapped text can be longer than the row, so it is cut at the cell's edge and does not
        // run into the next record.
        p->setClipRect(rect);
        p->setFont(canvas->Font()->ToQFont());
        p->setPen(ColorToQColor(canvas->Font()->Color()));
        const int align = alignment == TAlignment::taRightJustify ? Qt::AlignRight
                          : alignment == TAlignment::taCenter     ? Qt::AlignHCenter
                                                                  : Qt::AlignLeft;
        // The alignment is already the mirrored one: only the reading flag.
        p->drawText(box,
                    align | Qt::AlignAbsolute | Qt::AlignTop | Qt::TextWordWrap | Qt::TextExpandTabs
                        | DrawTextBiDiModeFlagsReadingOnly(),
                    text);
        p->restore();
        return;
    }
    canvas->FillRect(rect);
    // The background is already filled, so the text is written with a clear brush. The previous
    // style is put back for whatever is drawn next.
    const TBrushStyle style = canvas->Brush().Style;
    canvas->Brush().Style = TBrushStyle::bsClear;
    canvas->TextRect(rect, left, rect.top() + dy + TextTopOffset(rect.height()), text);
    canvas->Brush().Style = style;
}

void TPzXDbGrid::DefaultDrawDataCell(const QRect& rect, TField* field, const TGridDrawState& state)
{
    if (FDrawCheckBoxImages && IsCheckBoxField(field))
        return;
    TDBGrid::DefaultDrawDataCell(rect.adjusted(0, FRowMargin + 1, 0, 0), field, state);
}

void TPzXDbGrid::DrawCell(int col, int row, const QRect& rect, const TGridDrawState& state)
{
    // Must be settled before the base class draws, because DrawColumnCell reads it to choose the
    // colours. It starts as false so that titles, the indicator and an unbound grid do not inherit
    // the previous cell's value.
    FDrawingCurrentRecord = false;
    if (col >= IndicatorOffset() && DataLink() && DataSource() && DataSet())
        FDrawingCurrentRecord = row - TitleOffset() == DataLink()->ActiveRecord();
    TDBGrid::DrawCell(col, row, rect, state);
    if (row < TitleOffset() && col >= IndicatorOffset() && DataLink()->Active() && FShowSortOrder && DataSet()) {
        TColumn* column = Columns()->Items(RawToDataColumn(col));
        TField* field = column->Field();
        const TPzSortOrder order = field ? SortOrderOfField(field) : TPzSortOrder::soNone;
        // The arrow needs a square as high as the title, so a column narrower than that goes
        // without. It sits on the side opposite to a right-aligned title, and at the right for the
        // other alignments.
        if (order != TPzSortOrder::soNone && rect.width() >= rect.height()) {
            const int side = rect.height();
            const QRect square = column->Title()->Alignment() == TAlignment::taRightJustify
                                     ? QRect(rect.left(), rect.top(), side, side)
                                     : QRect(rect.right() + 1 - side, rect.top(), side, side);
            DrawSortArrow(square, order == TPzSortOrder::soAscending);
        }
    }
}

void TPzXDbGrid::DrawSortArrow(const QRect& r, bool ascending)
{
    TCanvas* canvas = Canvas();
    // The arrow is half as high as its square. For a square from x = 100 to 119, s is 10, left is
    // 110-5 = 105 and the apex is at 110.
    const int s = RoundHalfEven(r.height() / 2.0);
    canvas->FillRect(r.adjusted(0, 1, 0, -1));
    const int left = (r.left() + r.right() + 1) / 2 - s / 2;
    const int top = (r.top() + r.bottom() + 1) / 2 - s / 2;
    const TColor saved = canvas->Pen().Color;
    // Colours go through the active style, and each call changes the pen, which is why the
    // original pen colour is restored at the end.
    auto line = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas->Pen().Color = GetStyledColor(color);
        canvas->MoveTo(x1, y1);
        canvas->LineTo(x2, y2);
    };
    const int apexX = left + s / 2;
    if (ascending) {
        // Up: apex at the top centre.
        line(clBtnShadow, apexX, top, left, top + s);
        line(clBtnShadow, apexX - 1, top, left - 1, top + s);
        line(clHighlight, left, top + s, left + s, top + s);
        line(clHighlight, apexX, top, left + s, top + s);
        line(clHighlight, apexX + 1, top, left + s + 1, top + s);
    } else {
        // Down: apex at the bottom centre.
        line(clBtnShadow, left, top, left + s, top);
        line(clBtnShadow, left, top, apexX, top + s);
        line(clBtnShadow, left - 1, top, apexX - 1, top + s);
        line(clBtnHighlight, left + s, top, apexX, top + s);
        line(clBtnHighlight, left + s + 1, top, apexX + 1, top + s);
    }
    canvas->Pen().Color = saved;
}

// Chooses the cell's background, then draws its content. The base colour is the value of a colour
// field if it has one, else the alternate colour, else the column's. Selection or the
// current-record highlight may then replace it, and OnBkCellColorAssign has the last word on cells
// not painted as selected.
void TPzXDbGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state)
{
    TCanvas* canvas = Canvas();
    TDataSet* ds = DataSet();
    TField* field = column->Field();
    const bool selected = state.Contains(TGridDrawStateItem::gdSelected);
    const bool focused = state.Contains(TGridDrawStateItem::gdFocused);
    TColor base = column->Color();
    if (field && IsForColorField(field) && !field->IsNull())
        base = TColor(field->AsInteger());
    else if (FAlternateRowColor && ds && ds->RecNo() % 2 == 1)
        base = IsPlainWindowsStyle() ? GetDbGridAlternateRowColor() : GetStyledColor(clBtnFace);
    const TDBGridOptions& options = Options();
    if (FDrawingCurrentRecord) {
        // The current record looks selected when its cell is selected and the grid has the focus
        // or always shows the selection, and in any case under row select or multi-select. The
        // handler is not asked about these cells.
        if ((selected && (focused || options.Contains(TDBGridOption::dgAlwaysShowSelection)))
            || options.Contains(TDBGridOption::dgRowSelect) || options.Contains(TDBGridOption::dgMultiSelect)) {
            // With a custom style active the brush is left as it is, and not forced to the system
            // highlight colour.
            if (!TStyleManager::Enabled() || !IsCustomStyleActive())
                canvas->Brush().Color = clHighlight;
        } else {
            TColor color = base;
            if (ComponentState().Contains(TComponentStateFlag::csDesigning))
                color = column->Color();
            else if (FHighlightCurrRow) {
                // If the active style has no attributes, the base colour stays and the current row
                // gets no highlight of its own.
                TPzThemeAttribute* attributes = nullptr;
                if (IsPlainWindowsStyle())
                    color = GetFocusColor();
                else if (GetThemeAttributes(TStyleManager::ActiveStyleName(), attributes) && attributes)
                    color = attributes->EditRequiredColor;
            }
            if (OnBkCellColorAssign)
                OnBkCellColorAssign(column, FDrawingCurrentRecord, color);
            canvas->Brush().Color = color;
        }
    } else if (!((selected && focused) || options.Contains(TDBGridOption::dgMultiSelect))) {
        TColor color = base;
        if (OnBkCellColorAssign)
            OnBkCellColorAssign(column, FDrawingCurrentRecord, color);
        canvas->Brush().Color = color;
    }
    if (FDrawCheckBoxImages && IsCheckBoxedColumn(column)) {
        TDBGrid::DrawColumnCell(rect, dataCol, column, state);
        // Comes after the base class because it fills the whole cell first and so covers anything
        // drawn there. In the other branch the text goes first, and the base class may draw on top
        // of it.
        DrawCheckImage(rect, column, state);
    } else {
        DefaultDrawColumnCell(rect, dataCol, column, state);
        TDBGrid::DrawColumnCell(rect, dataCol, column, state);
    }
}

// Gives the square that painting starts from and that clicks are tested against, so both follow
// the column's alignment together. Centred in a cell from x = 100, 60 wide and 21 high, the side
// is 20 and the left edge 100 + round(30.5 - 10) = 120.
QRect TPzXDbGrid::CheckBoxSquare(const QRect& cell, TColumn* column) const
{
    const int side = cell.height() - 1;
    int left = cell.left();
    if (column->Alignment() == TAlignment::taRightJustify)
        left = cell.right() + 1 - side;
    else if (column->Alignment() == TAlignment::taCenter)
        left = cell.left() + RoundHalfEven((cell.width() + 1) / 2.0 - side / 2.0);
    const int top = cell.top() + RoundHalfEven((cell.height() + 1) / 2.0 - (side / 2));
    return QRect(left, top, side, side);
}

void TPzXDbGrid::DrawCheckImage(const QRect& rect, TColumn* column, const TGridDrawState& state)
{
    TCanvas* canvas = Canvas();
    if (!canvas)
        return;
    canvas->Brush().Style = TBrushStyle::bsSolid;
    const bool designing = ComponentState().Contains(TComponentStateFlag::csDesigning);
    if ((state.Contains(TGridDrawStateItem::gdSelected) || state.Contains(TGridDrawStateItem::gdFocused)) && !designing
        && TStyleManager::Enabled())
        canvas->Brush().Color = StyleServicesGetSystemColor(clHighlight);
    canvas->FillRect(rect);
    QRect box = CheckBoxSquare(rect, column);
    const int offset = TextTopOffset(rect.height());
    // The image is shrunk at top and bottom only: with one line and a margin of 2 the offset is 3,
    // and a square of 20 leaves a box 14 high. PointInCheckBox still accepts the whole square.
    box.adjust(0, offset, 0, -offset);
    TField* field = column->Field();
    QStyleOptionButton option;
    option.rect = box;
    option.state = Enabled() ? QStyle::State_Enabled : QStyle::State_None;
    // A null value, or a column without a field, shows the third, undecided state and not an
    // unchecked box.
    if (!field || field->IsNull())
        option.state |= QStyle::State_NoChange;
    else if (field->AsBoolean())
        option.state |= QStyle::State_On;
    else
        option.state |= QStyle::State_Off;
    // The grid can be painted before it has a widget; the application's style then serves instead.
    QStyle* style = Widget() ? Widget()->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, canvas->Painter(), Widget());
    canvas->Brush().Style = TBrushStyle::bsClear;
}

// --- mouse ----------------------------------------------------------------

bool TPzXDbGrid::CanEditCell(TColumn* column, int row)
{
    bool result = false;
    TDataSet* ds = DataSet();
    TField* field = column ? column->Field() : nullptr;
    if (Options().Contains(TDBGridOption::dgEditing) && !ReadOnly() && !DataLink()->ReadOnly() && DataLink()->Active()
        && ds && field) {
        const bool editing = ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert;
        // While a record is being edited only its own row qualifies. Otherwise any row does,
        // provided the data source starts editing by itself.
        const bool rowOk = editing ? row == Row() : DataSource()->AutoEdit();
        result = rowOk && !column->ReadOnly() && field->CanModify();
        if (result) {
            switch (field->DataType()) {
            case TFieldType::ftBytes:
            case TFieldType::ftVarBytes:
            case TFieldType::ftBlob:
            case TFieldType::ftMemo:
            case TFieldType::ftGraphic:
            case TFieldType::ftFmtMemo:
            case TFieldType::ftParadoxOle:
            case TFieldType::ftDBaseOle:
            case TFieldType::ftTypedBinary:
            case TFieldType::ftCursor:
            case TFieldType::ftADT:
            case TFieldType::ftArray:
            case TFieldType::ftReference:
            case TFieldType::ftDataSet:
                // These types have no plain text form to edit, so they count as editable only when
                // the field has an OnSetText handler to take the text.
                result = bool(field->OnSetText);
                break;
            default:
                break;
            }
        }
    }
    if (CanEditColumn && column)
        CanEditColumn(column, result);
    return result;
}

void TPzXDbGrid::ToggleField(TColumn* column)
{
    TField* field = column ? column->Field() : nullptr;
    // The base class is asked by name because this class's own CanEditModify refuses check-box
    // columns, which would block each toggle. A null value is toggled from what AsBoolean gives
    // for it.
    if (field && TDBGrid::CanEditModify())
        field->SetAsBoolean(!field->AsBoolean());
}

// Fills in column and row even when the point misses the square; column is null only outside the
// data cells. The square's left and top edge pixels do not count: with a left edge of 120 and a
// side of 20, x from 121 to 139 hits.
bool TPzXDbGrid::PointInCheckBox(int x, int y, TColumn*& column, int& row) const
{
    const QPoint cell = MouseCoord(x, y);
    column = nullptr;
    row = cell.y();
    if (cell.x() < IndicatorOffset() || cell.y() < TitleOffset() || cell.y() >= RowCount())
        return false;
    column = Columns()->Items(RawToDataColumn(cell.x()));
    // IsCheckBoxedColumn calls a handler and is therefore not const, though this test changes
    // nothing itself.
    auto* self = const_cast<TPzXDbGrid*>(this);
    if (!self->IsCheckBoxedColumn(column))
        return false;
    const QRect square = CheckBoxSquare(CellRect(cell.x(), cell.y()), column);
    return x > square.left() && x < square.right() + 1 && y > square.top() && y < square.bottom() + 1;
}

void TPzXDbGrid::MouseDown(TMouseButton button, const TShiftState& shift, int x, int y)
{
    // The base class goes first so that the clicked cell is the selected one: the toggle and the
    // file opening below both work on the current record.
    TDBGrid::MouseDown(button, shift, x, y);
    TShiftState others = shift;
    // Only a plain left press goes on. With Shift, Ctrl or another button held the press belongs
    // to the base class alone.
    others.Exclude(TShiftStateFlag::ssLeft);
    if (button != TMouseButton::mbLeft || !others.IsEmpty())
        return;
    TColumn* column = nullptr;
    int row = -1;
    if (PointInCheckBox(x, y, column, row) && CanEditCell(column, row)) {
        ToggleField(column);
        return;
    }
    const QPoint cell = MouseCoord(x, y);
    if (cell.x() < IndicatorOffset() || cell.y() < TitleOffset() || cell.y() >= RowCount())
        return;
    column = Columns()->Items(RawToDataColumn(cell.x()));
    // A file name opens on a click only where it cannot be edited; in an editable cell the click
    // has to lead to editing.
    if (!CanEditCell(column, cell.y()) && IsFileNameField(GetMouseOverField(x, y)))
        OpenFileNameOfField();
}

void TPzXDbGrid::MouseMove(const TShiftState& shift, int x, int y)
{
    TDBGrid::MouseMove(shift, x, y);
    // During a drag, such as resizing a column, the cursor is left to the base class.
    if (shift.Contains(TShiftStateFlag::ssLeft) || shift.Contains(TShiftStateFlag::ssRight)
        || shift.Contains(TShiftStateFlag::ssMiddle))
        return;
    bool hand = false;
    TColumn* column = nullptr;
    int row = -1;
    if (PointInCheckBox(x, y, column, row))
        hand = CanEditCell(column, row);
    const QPoint cell = MouseCoord(x, y);
    // Titles get the hand only if a click there would sort: the sort order is shown and the field
    // is sortable.
    if (!hand && FShowSortOrder && cell.y() >= 0 && cell.y() < TitleOffset() && cell.x() >= IndicatorOffset()) {
        TField* field = Columns()->Items(RawToDataColumn(cell.x()))->Field();
        hand = field && !IsUnsortableField(field);
    }
    if (!hand && cell.x() >= IndicatorOffset() && cell.y() >= TitleOffset() && cell.y() < RowCount()) {
        column = Columns()->Items(RawToDataColumn(cell.x()));
        hand = IsFileNameField(column->Field()) && !CanEditCell(column, cell.y());
    }
    // The hand shows over what a click acts on; elsewhere the grid's own
    // cursor comes back, whichever it is.
    if (hand)
        TControl::SetCursor(crHandPoint);
    else if (Cursor() != FOwnCursor)
        TControl::SetCursor(FOwnCursor);
}

void TPzXDbGrid::DblClick()
{
    TDBGrid::DblClick();
    if (Options().Contains(TDBGridOption::dgEditing) && IsCheckBoxedColumn(SelectedColumn()))
        ToggleField(SelectedColumn());
}

void TPzXDbGrid::CellClick(TColumn* column)
{
    TDBGrid::CellClick(column);
}

// --- titles ---------------------------------------------------------------

void TPzXDbGrid::TitleClick(TColumn* column)
{
    TDBGrid::TitleClick(column);
    if (OnTitleClick && !Options().Contains(TDBGridOption::dgTitleClick))
        OnTitleClick(column);
    if (!OnTitleClick)
        StandardTitleClick(column);
}

// Sorts by the clicked column through whichever property the data set publishes. With
// OrderByClause repeated clicks alternate: "CODE", then "CODE DESC", then "CODE" again.
// IndexFieldNames gives ascending order only.
void TPzXDbGrid::StandardTitleClick(TColumn* column)
{
    if (!FShowSortOrder)
        return;
    const TScreenCursor hourglass(crHourGlass);
    TField* field = column ? column->Field() : nullptr;
    if (!field || !field->DataSet() || IsUnsortableField(field))
        return;
    TDataSet* ds = field->DataSet();
    const QString name = field->FieldName();
    if (IsPublishedProp(ds, QStringLiteral("OrderByClause"))) {
        const QString current = GetStrPropIfExists(*ds, QStringLiteral("OrderByClause"));
        SetStrPropIfExists(*ds, QStringLiteral("OrderByClause"),
                           SameText(current, name) ? name + QStringLiteral(" DESC") : name);
    } else if (IsPublishedProp(ds, QStringLiteral("IndexFieldNames"))) {
        // Read before the order changes, because the change may move the current record. Locate
        // then returns to a record with the same value, which need not be the same one when values
        // repeat.
        const Variant value = field->Value();
        SetStrPropIfExists(*ds, QStringLiteral("IndexFieldNames"), name);
        ds->Locate(name, value, {});
    }
}

void TPzXDbGrid::ColWidthsChanged()
{
    TDBGrid::ColWidthsChanged();
    // Width changes made while the layout is locked, as in BuildColumns, are the grid's own doing
    // and are not reported.
    if (!LayoutLocked() && OnColWidthsChanged)
        OnColWidthsChanged(this);
    LayoutChanged();
}

// --- keyboard and search --------------------------------------------------

bool TPzXDbGrid::CanEditShow() const
{
    auto* self = const_cast<TPzXDbGrid*>(this);
    return !self->IsCheckBoxedColumn(SelectedColumn()) && TDBGrid::CanEditShow();
}

bool TPzXDbGrid::CanEditModify()
{
    if (IsCheckBoxedColumn(SelectedColumn()))
        return false;
    return TDBGrid::CanEditModify();
}

void TPzXDbGrid::KeyDown(TWord& key, const TShiftState& shift)
{
    if (key == VK_SPACE && shift.Contains(TShiftStateFlag::ssCtrl) && Options().Contains(TDBGridOption::dgMultiSelect)) {
        SelectedRows()->SetCurrentRowSelected(!SelectedRows()->CurrentRowSelected());
        // Marks the key as handled, so that it is not processed any further.
        key = 0;
        return;
    }
    TDBGrid::KeyDown(key, shift);
}

void TPzXDbGrid::KeyPress(QChar& key)
{
    // The space bar is consumed on a check-box column even when the cell cannot be changed, so it
    // never reaches the search or the base class.
    if (key == QLatin1Char(' ') && IsCheckBoxedColumn(SelectedColumn())) {
        // Only where a click could toggle it: a grid without editing never
        // changes a record from the keyboard either.
        if (CanEditCell(SelectedColumn(), Row()))
            ToggleField(SelectedColumn());
        key = QChar();
        return;
    }
    // A key becomes search text only when incremental search is on and the cell is not open to
    // typing. Enter goes to the base class in any case.
    if (!FIncrementalSearch || (Options().Contains(TDBGridOption::dgEditing) && CanEditModify())
        || DataLink()->Editing() || key == QLatin1Char('\r')) {
        TDBGrid::KeyPress(key);
        return;
    }
    TypeSearchKey(key);
}

// Adds the character to the search text, or removes the last one for backspace (code 8). A
// character outside the accepted set ends the search by clearing the text.
void TPzXDbGrid::TypeSearchKey(QChar key)
{
    if (IsCheckBoxedColumn(SelectedColumn()))
        return;
    const ushort c = key.unicode();
    const bool accepted = c == 8 || key == QLatin1Char(' ') || key == QLatin1Char(',') || key == QLatin1Char('-')
                          || key == QLatin1Char('.') || key == QLatin1Char('/') || (c >= '0' && c <= '9')
                          || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || key == QLatin1Char('_')
                          || (c >= 128 && c <= 255);
    QString text = FSearchText;
    if (c == 8)
        text.chop(1);
    else if (accepted)
        text += key;
    else
        text.clear();
    SetSearchText(text);
    // Off and on again restarts the count, so the search waits for a pause in typing. With a delay
    // of 700, keys at 0 and 300 ms lead to one search at about 1000 ms.
    FSearchTimer->SetEnabled(false);
    FSearchTimer->SetEnabled(true);
}

// Shows the search text as a prefix of the selected column's title; an empty text removes it.
// Without a selected column nothing changes, not even the stored text.
void TPzXDbGrid::SetSearchText(const QString& text)
{
    TColumn* column = SelectedColumn();
    if (!column)
        return;
    FSearchText = text;
    QString caption = column->Title()->Caption().trimmed();
    const int mark = caption.indexOf(QStringLiteral("]-"));
    // Cuts the old prefix before a new one is added. In "[ab]-Name" the mark is at 3, so mid(5)
    // gives "Name", and typing c then gives "[abc]-Name" and not a second prefix.
    if (mark >= 0)
        caption = caption.mid(mark + 2);
    if (!text.isEmpty())
        caption = QLatin1Char('[') + text + QStringLiteral("]-") + caption;
    if (caption != column->Title()->Caption()) {
        // Keeps the kind of caption the title had. A default one turned into a set one would be
        // skipped by UpdateColumnTitles from then on.
        if (column->Title()->CaptionSet())
            column->Title()->SetCaption(caption);
        else
            column->Title()->SetDefaultCaption(caption);
        InvalidateTitles();
    }
}

void TPzXDbGrid::KeyUp(TWord& key, const TShiftState& shift)
{
    TDBGrid::KeyUp(key, shift);
    // A key already handled arrives as zero and must not clear the search.
    if (!FIncrementalSearch || key == 0)
        return;
    TWord code = key;
    // Keypad digits have key codes of their own, which do not match the characters: 0x65 becomes
    // '5' here. Letters and the main digits already share their code with the upper-case
    // character.
    if (code >= VkNumpad0 && code <= VkNumpad9)
        code = TWord('0' + (code - VkNumpad0));
    TField* field = SelectedField();
    if (key == VK_ESCAPE || !field || !field->IsValidChar(QChar(code)))
        SetSearchText(QString());
}

void TPzXDbGrid::ColExit()
{
    // SetSearchText acts on the selected column, so the prefix has to be removed before the
    // selection moves on; otherwise it would stay in the title being left.
    SetSearchText(QString());
    TDBGrid::ColExit();
}

// Looks for the typed text in the selected field once typing has paused. The text is kept, so
// further keys extend it and search again.
void TPzXDbGrid::SearchTimerTick()
{
    FSearchTimer->SetEnabled(false);
    if (FSearchText.isEmpty())
        return;
    TField* field = SelectedField();
    TDataSet* ds = DataSet();
    if (!field || !ds)
        return;
    const TScreenCursor hourglass(crHourGlass);
    const QString name = field->FieldName();
    int number = 0;
    TDateTime stamp = 0;
    // Whole numbers and dates are looked up as exact values of their type. Text that does not
    // convert, such as "1.5" in a numeric field, goes to the last branch, which ignores case and
    // accepts a beginning: "ban" finds "Banana".
    if (IsNumericFieldType(field->DataType()) && TryStrToInt(FSearchText, number))
        ds->Locate(name, Variant(number), {});
    else if ((field->DataType() == TFieldType::ftDateTime || field->DataType() == TFieldType::ftTimeStamp)
             && TryStrToDateTime(FSearchText, stamp))
        ds->Locate(name, VarFromDateTime(stamp), {});
    else
        ds->Locate(name, Variant(FSearchText), {TLocateOption::loCaseInsensitive, TLocateOption::loPartialKey});
}

// --- unit routines --------------------------------------------------------

void SetupGridColumns(TDBGridColumns* columns, int maxWidth, const QString& hiddenFields)
{
    if (!columns)
        return;
    const QStringList hidden = hiddenFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (int i = 0; i < columns->Count(); ++i) {
        TColumn* column = columns->Items(i);
        if (column->Width() > maxWidth || column->Width() == TColumn::DefaultWidth)
            column->SetWidth(maxWidth);
        TField* field = column->Field();
        if (!field)
            continue;
        column->SetVisible(!hidden.contains(field->FieldName()));
        if (field->DataType() == TFieldType::ftBoolean) {
            column->SetAlignment(TAlignment::taCenter);
            column->Title()->SetAlignment(TAlignment::taCenter);
        }
    }
}

void SetDbGridAlternateRowColor(TColor color)
{
    AlternateRowColorSetting() = color;
}

// The first read without a chosen colour takes the style's window colour and keeps it, so later
// reads return the same value. Setting clNone makes the next read derive it again.
TColor GetDbGridAlternateRowColor()
{
    if (AlternateRowColorSetting() == clNone)
        AlternateRowColorSetting() = GetStyledColor(clWindow);
    return AlternateRowColorSetting();
}

void SetDbGridRowMargin(int margin)
{
    RowMarginSetting() = margin;
}

int GetDbGridRowMargin()
{
    return RowMarginSetting();
}

// Gives the data source to all windowed descendants that have a writable DataSource property,
// replacing the one they had. The control passed in is not changed itself. Children that are not
// TWinControl are skipped.
void SetDataSourceRecursive(TWinControl* control, TDataSource* dataSource)
{
    if (!control)
        return;
    for (int i = 0; i < control->ControlCount(); ++i) {
        auto* child = dynamic_cast<TWinControl*>(control->Controls(i));
        if (!child)
            continue;
        if (const TPropInfo* prop = GetPropInfo(child, QStringLiteral("DataSource")); prop && prop->IsWritable())
            SetObjectProp(*child, *prop, dataSource);
        SetDataSourceRecursive(child, dataSource);
    }
}

// Returns pixels and writes the character count actually used back to widthInChars. Zero or less
// takes the field's display width, at most 40; an explicit width has no upper limit, and nothing
// goes below 3. With 7 pixels a character, a display width of 60 gives 40 characters and 280
// pixels, and a width of 1 gives 21 pixels.
int GridColumnWidth(TControl* control, int charWidth, int& widthInChars, const TField* field)
{
    Q_UNUSED(control);
    if (widthInChars <= 0)
        widthInChars = std::min(GetFieldDisplayWidth(field), 40);
    widthInChars = std::max(widthInChars, 3);
    const double scale = 1.0;
    return RoundHalfEven(double(charWidth) * widthInChars * scale);
}

void RegisterPzXDbGridClasses()
{
    // The lookup makes repeated calls harmless: the class is registered only if its name is not
    // known yet.
    if (!FindClass(TPzXDbGrid::ClassInfo().Name()))
        RegisterClass(TPzXDbGrid::ClassInfo());
}
