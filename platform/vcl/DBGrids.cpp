/*
 * Shows a data set as columns and rows and edits the selected cell in a child editor. Data set
 * events arrive through TGridDataLink; keys, wheel, clicks and the vertical bar move the data set,
 * whose events then refresh the grid. LayoutChanged builds default columns and measures under a
 * lock, then UpdateRowCount sizes the scroll bars and the link's buffer. Painting points the link
 * at each row's record in turn and puts it back. UpdateEdit shows, places or hides the editor,
 * while FEditorModified marks typed text that UpdateData has still to write.
 */
#include "DBGrids.h"

#include "Canvas.h"
#include "Styles.h"

#include "Reflection.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>

namespace {

// The grid's widget: the platform control's widget, plus the mouse moves,
// double clicks and wheel turns that the control layer does not forward.
class TDBGridWidget : public TControlWidget<QWidget>
{
public:
    // Made while the grid is not: it hands nothing on until Attach.
    TDBGridWidget() : TControlWidget<QWidget>(nullptr)
    {
        // Without tracking, Qt reports moves only while a button is held, and the grid would miss
        // plain hovering.
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
    }
    void Attach(TDBGrid* grid)
    {
        AttachControl(grid);
        FGrid = grid;
    }
    void DetachControl() override
    {
        TControlWidget<QWidget>::DetachControl();
        // From here on the widget's events skip the grid and get the inherited handling alone, so
        // the widget may outlive the grid.
        FGrid = nullptr;
    }

protected:
    bool event(QEvent* e) override
    {
        if (FGrid && isEnabled()) {
            switch (e->type()) {
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                TShiftState shift = ShiftStateFromModifiers(me->modifiers());
                // A move event carries no button of its own, so the held ones are read from
                // buttons(). HandleMouseMove needs ssLeft to go on resizing a column.
                if (me->buttons() & Qt::LeftButton)
                    shift.Include(TShiftStateFlag::ssLeft);
                if (me->buttons() & Qt::RightButton)
                    shift.Include(TShiftStateFlag::ssRight);
                const QPoint p = me->position().toPoint();
                GuardedCall([&] { FGrid->HandleMouseMove(shift, p.x(), p.y()); });
                return BaseEvent(e);
            }
            case QEvent::MouseButtonDblClick:
                GuardedCall([&] { FGrid->HandleDblClick(); });
                return BaseEvent(e);
            case QEvent::Wheel: {
                // Qt counts 120 units to a wheel notch. A delta of 240 gives 2 steps and -120
                // gives -1, while 60 from a finer wheel gives 0 and moves nothing. The event is
                // accepted in each case, so it does not go on to a parent widget.
                const int steps = static_cast<QWheelEvent*>(e)->angleDelta().y() / 120;
                if (steps != 0)
                    GuardedCall([&] { FGrid->HandleWheel(steps); });
                e->accept();
                return true;
            }
            default:
                break;
            }
        }
        return TControlWidget<QWidget>::event(e);
    }

private:
    TDBGrid* FGrid = nullptr;
};

int LineWidth(bool on)
{
    return on ? 1 : 0;
}

// Hands the keys and the focus changes of the grid's cell editor to the
// grid, as if the editor were the grid itself: the grid decides which keys
// the editor keeps, and leaving the editor for another control is leaving
// the grid.
class TGridEditorFilter : public QObject
{
public:
    TGridEditorFilter(TDBGrid* grid, QObject* parent) : QObject(parent), FGrid(grid) {}
    // The filter is a child of the widget and can live longer than the grid; once detached it lets
    // the editor's events through untouched.
    void Detach() { FGrid = nullptr; }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (!FGrid)
            return false;
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            bool passOn = false;
            // The callback stands in for the widget's default handling. It merely notes that the
            // grid left the key alone; the editor gets the key afterwards, once TakeKeyRefused has
            // been asked as well.
            FGrid->HandleWidgetEvent(e, [&](QEvent*) {
                passOn = true;
                return true;
            });
            // A key the editor leaves (Enter, Esc) would go on to the grid's
            // own widget and be handled a second time: it stops here.
            // Nor does the editor get a key whose handling failed (a Tab
            // there would take the focus away from the refused cell).
            if (passOn && !FGrid->TakeKeyRefused())
                watched->event(e);
            e->accept();
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The grid is told of the focus change, but false is returned so that the editor
            // handles the event too and shows or hides its caret.
            FGrid->HandleWidgetEvent(e, [](QEvent*) { return false; });
            return false;
        default:
            return false;
        }
    }

private:
    TDBGrid* FGrid;
};

} // namespace

// --- TColumnTitle / TColumn -----------------------------------------------

TColumnTitle::TColumnTitle() : FFont(std::make_unique<TFont>()) {}

const TClassInfo& TColumn::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TColumn>("TColumn")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("FieldName", &TColumn::FieldName, &TColumn::SetFieldName)
                                     .Property("Width", &TColumn::Width, &TColumn::SetWidth)
                                     .Default(TColumn::DefaultWidth)
                                     .Property("Visible", &TColumn::Visible, &TColumn::SetVisible)
                                     .Default(true));
    return info;
}

// The column joins its collection only once its own members are set: the
// collection's change notice lays the grid out, which reads every column.
TColumn::TColumn(TCollection* collection)
    : TCollectionItem(nullptr), FFont(std::make_unique<TFont>()), FTitle(std::make_unique<TColumnTitle>()),
      FPickList(std::make_unique<TStringList>())
{
    // A collection of another type, or none, leaves the column with its own initial fonts and
    // colour; a grid's column starts as a copy of the grid's. Later changes to the grid's fonts do
    // not reach these copies from here.
    auto* columns = dynamic_cast<TDBGridColumns*>(collection);
    if (TDBGrid* grid = columns ? columns->Grid() : nullptr) {
        FFont->Assign(grid->Font());
        FTitle->Font()->Assign(grid->TitleFont());
        FColor = grid->Color();
    }
    SetCollection(collection);
}

TColumn::~TColumn() = default;

TDBGrid* TColumn::Grid() const
{
    auto* columns = dynamic_cast<TDBGridColumns*>(Collection());
    return columns ? columns->Grid() : nullptr;
}

TField* TColumn::Field() const
{
    // The field is looked up by name at each call and not kept, so the answer follows a data set
    // that is closed, reopened or replaced. It is null without a grid, a field name, an active
    // link or a matching field, and callers have to test for that.
    TDBGrid* grid = Grid();
    if (!grid || FFieldName.isEmpty() || !grid->DataLink()->Active())
        return nullptr;
    TDataSet* ds = grid->DataSet();
    return ds ? ds->FindField(FFieldName) : nullptr;
}

void TColumn::SetField(TField* value)
{
    SetFieldName(value ? value->FieldName() : QString());
}

void TColumn::SetFieldName(const QString& value)
{
    if (FFieldName == value)
        return;
    FFieldName = value;
    // Changed(false) reports this one item. It arrives in TDBGridColumns::Update with a non-null
    // item, which is what keeps the column objects alive through the layout that follows.
    Changed(false);
}

void TColumn::SetWidth(int value)
{
    // Set before the equality test on purpose: assigning the width a column already has still pins
    // it. A column measured at 64 and then given 64 causes no layout, but InternalLayout will no
    // longer widen it for a longer title.
    FWidthSet = true;
    if (FWidth == value)
        return;
    FWidth = value;
    Changed(false);
}

void TColumn::SetVisible(bool value)
{
    if (FVisible == value)
        return;
    FVisible = value;
    Changed(false);
}

void TColumn::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Changed(false);
}

void TColumn::SetColor(TColor value)
{
    FColor = value;
    Changed(false);
}

QString TColumn::GetDisplayName() const
{
    return FFieldName.isEmpty() ? TCollectionItem::GetDisplayName() : FFieldName;
}

// --- TDBGridColumns -------------------------------------------------------

const TClassInfo& TDBGridColumns::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBGridColumns>("TDBGridColumns").Parent<TCollection>());
    return info;
}

TDBGridColumns::TDBGridColumns(TDBGrid* grid) : TCollection(TColumn::ClassInfo()), FGrid(grid) {}

TDBGridColumns::~TDBGridColumns()
{
    // Clear sends change notices. With the grid pointer gone they end at the null test in Update,
    // so a grid that is being destroyed is not laid out again.
    FGrid = nullptr;
    Clear();
}

void TDBGridColumns::SetState(TDBGridColumnsState value)
{
    if (FState == value)
        return;
    FState = value;
    // Going back to default throws the present columns away and builds them from the fields.
    // Changing to another state keeps them as they are.
    if (value == TDBGridColumnsState::csDefault && FGrid)
        RebuildColumns();
}

// Replaces the columns with one for each field, whatever the state. DefineFieldMap does nothing
// outside csDefault, so that state is set for the call and the caller's state put back after it: a
// customized grid gets the field columns and stays customized. The layout lock gathers the notices
// of Clear and of each Add into one layout at EndLayout. With a closed link the list ends up
// empty.
void TDBGridColumns::RebuildColumns()
{
    if (!FGrid)
        return;
    const TDBGridColumnsState state = FState;
    FGrid->BeginLayout();
    try {
        Clear();
        FState = TDBGridColumnsState::csDefault;
        FGrid->DefineFieldMap();
        FState = state;
    } catch (...) {
        // The state is put back before EndLayout, since that can run a layout which reads it.
        FState = state;
        FGrid->EndLayout();
        throw;
    }
    FGrid->EndLayout();
}

TColumn* TDBGridColumns::Add()
{
    // A column added by a caller makes the list customized; left in csDefault, the next
    // DefineFieldMap could clear it away. The columns that DefineFieldMap adds itself come under
    // the layout lock, so they do not flip the state.
    if (FState == TDBGridColumnsState::csDefault && FGrid && !FGrid->LayoutLocked())
        FState = TDBGridColumnsState::csCustomized;
    return static_cast<TColumn*>(TCollection::Add());
}

void TDBGridColumns::Update(TCollectionItem* item)
{
    if (!FGrid)
        return;
    // A change of one column (its width, say) lays the grid out again but
    // keeps the column objects: callers often change columns in a loop.
    const bool saved = FGrid->FColumnEdit;
    // A null item means that the collection changed as a whole; the flag is then off and
    // DefineFieldMap rebuilds default columns. The former value is put back even on an exception,
    // so that nested notices do not disturb the outer one.
    FGrid->FColumnEdit = item != nullptr;
    try {
        FGrid->LayoutChanged();
    } catch (...) {
        FGrid->FColumnEdit = saved;
        throw;
    }
    FGrid->FColumnEdit = saved;
}

// --- TGridDataLink --------------------------------------------------------

const TClassInfo& TGridDataLink::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TGridDataLink"), &TDataLink::ClassInfo());
    return info;
}

TGridDataLink::TGridDataLink(TDBGrid* grid) : FGrid(grid) {}

void TGridDataLink::ActiveChanged()
{
    if (FGrid)
        FGrid->LinkActive(Active());
}

void TGridDataLink::DataSetChanged()
{
    if (FGrid)
        FGrid->DataChanged();
}

void TGridDataLink::DataSetScrolled(int distance)
{
    if (FGrid)
        FGrid->Scroll(distance);
}

void TGridDataLink::EditingChanged()
{
    if (FGrid)
        FGrid->EditingChanged();
}

void TGridDataLink::LayoutChanged()
{
    if (FGrid)
        FGrid->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField*)
{
    if (FGrid) {
        // Which field changed is ignored: the whole grid is repainted, and the editor reloads its
        // text unless it holds typed text.
        FGrid->Invalidate();
        FGrid->UpdateEdit();
    }
}

void TGridDataLink::FocusControl(TField* field)
{
    if (!FGrid || !field)
        return;
    for (int i = 0; i < FGrid->Columns()->Count(); ++i)
        if (FGrid->Columns()->Items(i)->Field() == field) {
            FGrid->SetSelectedIndex(i);
            // The focus is left alone when the cell editor has it, since that already counts as
            // being in the grid.
            if (FGrid->CanFocus() && !FGrid->Focused() && !FGrid->EditorHasFocus())
                FGrid->SetFocus();
            return;
        }
}

void TGridDataLink::UpdateData()
{
    // The data set asks for pending changes here. Text still in the cell editor goes to its field
    // now; if the field refuses it, the exception travels back and stops the operation that asked.
    if (FGrid)
        FGrid->UpdateData();
}

// --- TBookmarkList --------------------------------------------------------

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* ds = FGrid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return false;
    const TBookmark current = ds->Bookmark();
    // The data set decides whether two bookmarks mark the same record, 0 meaning that they do. The
    // list is searched from the start, so the cost grows with the number of selected rows.
    return std::any_of(FList.begin(), FList.end(),
                       [&](const TBookmark& b) { return ds->CompareBookmarks(b, current) == 0; });
}

void TBookmarkList::SetCurrentRowSelected(bool value)
{
    TDataSet* ds = FGrid->DataSet();
    if (!ds || !ds->Active() || ds->IsEmpty())
        return;
    const TBookmark current = ds->Bookmark();
    const auto it = std::find_if(FList.begin(), FList.end(),
                                 [&](const TBookmark& b) { return ds->CompareBookmarks(b, current) == 0; });
    // A record is in the list at most once through this method: selecting a selected row or
    // deselecting an unselected one leaves the list as it was.
    if (value && it == FList.end())
        FList.append(current);
    else if (!value && it != FList.end())
        FList.erase(it);
    FGrid->Invalidate();
}

// --- TDBGrid --------------------------------------------------------------

const TClassInfo& TDBGrid::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TDBGrid>("TDBGrid")
                                     .Parent<TCustomControl>()
                                     .Factory<TComponent*>()
                                     .Property("DataSource", &TDBGrid::DataSource, &TDBGrid::SetDataSource)
                                     .Property("DefaultDrawing", &TDBGrid::DefaultDrawing, &TDBGrid::SetDefaultDrawing)
                                     .Default(true)
                                     .Property("ReadOnly", &TDBGrid::ReadOnly, &TDBGrid::SetReadOnly)
                                     .Default(false)
                                     .Property("OnDrawColumnCell", &TDBGrid::OnDrawColumnCell, &TDBGrid::OnDrawColumnCell)
                                     .Property("OnDrawDataCell", &TDBGrid::OnDrawDataCell, &TDBGrid::OnDrawDataCell)
                                     .Property("OnTitleClick", &TDBGrid::OnTitleClick, &TDBGrid::OnTitleClick)
                                     .Property("OnCellClick", &TDBGrid::OnCellClick, &TDBGrid::OnCellClick)
                                     .Property("OnColEnter", &TDBGrid::OnColEnter, &TDBGrid::OnColEnter)
                                     .Property("OnColExit", &TDBGrid::OnColExit, &TDBGrid::OnColExit));
    return info;
}

TDBGrid::TDBGrid(TComponent* owner)
    : TCustomControl(owner, new TDBGridWidget), FDataLink(std::make_unique<TGridDataLink>(this)),
      FTitleFont(std::make_unique<TFont>())
{
    // The widget was made as an argument of the base constructor, before the grid's own members
    // existed, so the two are joined only here.
    static_cast<TDBGridWidget*>(Widget())->Attach(this);
    FColumns = std::make_unique<TDBGridColumns>(this);
    FSelectedRows = std::make_unique<TBookmarkList>(this);
    FOptions = {TDBGridOption::dgEditing,  TDBGridOption::dgTitles,       TDBGridOption::dgIndicator,
                TDBGridOption::dgColumnResize, TDBGridOption::dgColLines, TDBGridOption::dgRowLines,
                TDBGridOption::dgTabs,     TDBGridOption::dgConfirmDelete, TDBGridOption::dgCancelOnExit,
                TDBGridOption::dgTitleClick, TDBGridOption::dgTitleHotTrack};
    // The font is copied before OnChange is set. The other way round, the copy could start a
    // layout, and UpdateRowCount would use scroll bars that are still null.
    FTitleFont->Assign(Font());
    FTitleFont->OnChange = [this](TObject*) { LayoutChanged(); };
    SetColor(clWindow);
    SetParentColor(false);
    SetTabStop(true);
    FVertScrollBar = new QScrollBar(Qt::Vertical, Widget());
    FHorzScrollBar = new QScrollBar(Qt::Horizontal, Widget());
    FHorzScrollBar->hide();
    // actionTriggered comes from actions on the bar, not from setValue, so UpdateScrollBars can
    // move the bar without moving the data set. The horizontal bar below listens to valueChanged,
    // which setValue does emit; code that sets it therefore blocks its signals.
    QObject::connect(FVertScrollBar, &QScrollBar::actionTriggered, Widget(),
                     [this](int action) { GuardedCall([&] { ScrollBarAction(action); }); });
    QObject::connect(FHorzScrollBar, &QScrollBar::valueChanged, Widget(),
                     [this](int value) { GuardedCall([&] { SetLeftCol(value); }); });
    // Given a size only now that both bars exist, because a resize ends in UpdateRowCount, which
    // uses them without a null test.
    SetBoundsInternal(0, 0, 320, 120);
    LayoutChanged();
}

TDBGrid::~TDBGrid()
{
    // The order matters: first the widget stops sending events, then the link is cut from the
    // grid, and only then does the link let go of its source. Otherwise dropping the source could
    // lay out a grid that is half destroyed.
    DetachWidget();
    FDataLink->Detach();
    FDataLink->SetDataSource(nullptr);
    FColumns.reset();
}

void TDBGrid::DetachWidget()
{
    if (auto* w = dynamic_cast<IControlWidget*>(Widget()))
        w->DetachControl();
    // The filter has no meta-object of its own: findChildren<> would take
    // every child for one, so each child is asked by its C++ type.
    if (Widget())
        for (QObject* child : Widget()->children())
            if (auto* filter = dynamic_cast<TGridEditorFilter*>(child))
                filter->Detach();
    // The connected lambdas hold a plain pointer to the grid, while the bars belong to the widget.
    // Cutting the connections keeps a late signal from calling into a destroyed grid.
    if (FVertScrollBar)
        QObject::disconnect(FVertScrollBar, nullptr, Widget(), nullptr);
    if (FHorzScrollBar)
        QObject::disconnect(FHorzScrollBar, nullptr, Widget(), nullptr);
}

void TDBGrid::SetDataSource(TDataSource* value)
{
    if (value == DataSource())
        return;
    if (DataSource())
        DataSource()->RemoveFreeNotification(this);
    // The bookmarks belong to the old data set and mean nothing in the next one.
    FSelectedRows->Clear();
    FDataLink->SetDataSource(value);
    if (value)
        value->FreeNotification(this);
    LayoutChanged();
}

void TDBGrid::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    // The link is told directly, without the grid's setter, so that no RemoveFreeNotification call
    // goes to the source that is being removed.
    if (operation == TOperation::opRemove && FDataLink && component == FDataLink->DataSource())
        FDataLink->SetDataSource(nullptr);
}

void TDBGrid::SetOptions(const TDBGridOptions& value)
{
    if (FOptions == value)
        return;
    FOptions = value;
    if (!FOptions.Contains(TDBGridOption::dgMultiSelect))
        FSelectedRows->Clear();
    // Switched on here but not switched off when the options are taken away; the UpdateEdit call
    // below then hides the editor if CanEditShow no longer allows it.
    if (FOptions.Contains(TDBGridOption::dgAlwaysShowEditor) && FOptions.Contains(TDBGridOption::dgEditing))
        FEditorMode = true;
    LayoutChanged();
    UpdateEdit();
}

void TDBGrid::SetReadOnly(bool value)
{
    FReadOnly = value;
    FDataLink->SetReadOnly(value);
}

void TDBGrid::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    Invalidate();
}

void TDBGrid::SetSelectedIndex(int value)
{
    if (FColumns->Count() == 0) {
        FSelectedIndex = 0;
        return;
    }
    // Out-of-range values are brought to the nearest column: with 5 columns, -1 becomes 0 and 9
    // becomes 4. The arrow keys rely on this at both ends, where the clamped value equals the
    // present one and no column events are raised.
    value = std::clamp(value, 0, FColumns->Count() - 1);
    if (value == FSelectedIndex)
        return;
    MoveCol(value);
}

void TDBGrid::MoveCol(int dataCol)
{
    // The cell being left keeps its text when its field refuses it.
    UpdateData();
    // OnColExit still sees the old selected index and OnColEnter the new one. If UpdateData
    // throws, neither runs and the selection does not move.
    ColExit();
    FSelectedIndex = dataCol;
    // Keep the selected column in view.
    if (dataCol < FLeftCol)
        SetLeftCol(dataCol);
    else {
        const QRect area = CellArea();
        // Scrolls by one column until the right edge fits. In an area 200 wide, a column at 180
        // with width 60 ends at 240; dropping a left column of 80 plus its line puts it at 99,
        // ending at 159, which fits. A column wider than the area stops the loop by becoming the
        // leftmost.
        while (FLeftCol < dataCol && ColumnLeft(dataCol) + FColumns->Items(dataCol)->Width() > area.width())
            SetLeftCol(FLeftCol + 1);
    }
    ColEnter();
    Invalidate();
    UpdateEdit();
}

TField* TDBGrid::SelectedField() const
{
    if (FSelectedIndex < 0 || FSelectedIndex >= FColumns->Count())
        return nullptr;
    return FColumns->Items(FSelectedIndex)->Field();
}

int TDBGrid::Row() const
{
    // Grid rows count the title, records in the link's buffer do not: with a title row and active
    // record 2, the row is 3. A closed link gives the first row below the title.
    return TitleOffset() + (FDataLink->Active() ? FDataLink->ActiveRecord() : 0);
}

int TDBGrid::RowCount() const
{
    return TitleOffset() + FDataLink->RecordCount();
}

void TDBGrid::SetLeftCol(int value)
{
    // The inner max keeps the upper bound from falling to -1 when there are no columns, because
    // std::clamp must not be given a range whose end lies below its start.
    value = std::clamp(value, 0, std::max(0, FColumns->Count() - 1));
    if (value == FLeftCol)
        return;
    FLeftCol = value;
    {
        // The bar's valueChanged is connected to SetLeftCol, so without the blocker this setValue
        // would call straight back in.
        const QSignalBlocker block(FHorzScrollBar);
        FHorzScrollBar->setValue(value);
    }
    Invalidate();
    UpdateEdit();
}

// The part of the widget left for cells once the bars have taken theirs. isVisibleTo tells whether
// a bar would show along with the widget, so the result also holds while the grid itself is
// hidden. With width 320 and a bar of 16 on the left, the area starts at 16 and is 304 wide. A
// grid smaller than its bars gives an empty area, not a negative one.
QRect TDBGrid::CellArea() const
{
    int w = Width();
    int h = Height();
    if (FVertScrollBar && FVertScrollBar->isVisibleTo(Widget()))
        w -= FVertScrollBar->sizeHint().width();
    if (FHorzScrollBar && FHorzScrollBar->isVisibleTo(Widget()))
        h -= FHorzScrollBar->sizeHint().height();
    const int left = UseRightToLeftScrollBar() ? Width() - std::max(w, 0) : 0;
    return QRect(left, 0, std::max(w, 0), std::max(h, 0));
}

// Cells are worked out from the leading edge and placed here. In a mirrored grid with an area from
// 16 to 319, a cell at 10 with width 50 lands at 16 + 304 - 10 - 50 = 260, which leaves 10 pixels
// free at the right. FromLeadingEdge is the reverse for a single point, and the two must be
// changed together.
QRect TDBGrid::PlaceFromLeadingEdge(const QRect& rect) const
{
    const QRect area = CellArea();
    if (UseRightToLeftAlignment())
        return QRect(area.left() + area.width() - rect.left() - rect.width(), rect.top(), rect.width(), rect.height());
    return rect.translated(area.left(), 0);
}

int TDBGrid::FromLeadingEdge(int x) const
{
    const QRect area = CellArea();
    // The 1 is taken off because the last pixel of the area is left + width - 1: in an area from
    // 16 to 319, x = 319 is 0 pixels from the leading edge.
    return UseRightToLeftAlignment() ? area.left() + area.width() - 1 - x : x - area.left();
}

int TDBGrid::VisibleRowCount() const
{
    const int rowLine = LineWidth(FOptions.Contains(TDBGridOption::dgRowLines));
    int h = CellArea().height();
    if (TitleOffset())
        h -= FTitleRowHeight + rowLine;
    // Counts whole rows. With a height of 120, a title of 20, rows of 17 and lines of 1, (120 -
    // 21) / 18 gives 5. The result is at least 1, so the link has a buffer of one record and a
    // page move covers one record even in a very low grid.
    return std::max(1, h / std::max(1, FDefaultRowHeight + rowLine));
}

void TDBGrid::SetDefaultRowHeight(int value)
{
    value = std::max(value, 1);
    if (FDefaultRowHeight == value)
        return;
    FDefaultRowHeight = value;
    // The new height changes how many rows fit, so the link's buffer is resized as well. The value
    // holds until the next layout, which measures the height from the font again.
    UpdateRowCount();
}

void TDBGrid::SetTitleRowHeight(int value)
{
    value = std::max(value, 1);
    if (FTitleRowHeight == value)
        return;
    FTitleRowHeight = value;
    UpdateRowCount();
}

// Gives the distance from the leading edge, starting at the first scrolled-in column;
// PlaceFromLeadingEdge turns it into a widget position. Hidden columns take no room, not even a
// line. A column left of FLeftCol gets the starting position, so callers check for that case
// themselves.
int TDBGrid::ColumnLeft(int dataCol) const
{
    const int colLine = LineWidth(FOptions.Contains(TDBGridOption::dgColLines));
    int x = IndicatorOffset() ? IndicatorWidth() + colLine : 0;
    for (int i = FLeftCol; i < dataCol && i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->Showing())
            x += FColumns->Items(i)->Width() + colLine;
    return x;
}

// An empty rectangle means that there is nothing to draw or place: a negative index, a hidden
// column, one scrolled off to the left or one past the end. A row below the visible area still
// gets its rectangle, so PaintGrid checks against the area as well.
QRect TDBGrid::CellRect(int col, int row) const
{
    const int rowLine = LineWidth(FOptions.Contains(TDBGridOption::dgRowLines));
    int top = 0;
    int height = 0;
    if (row < 0)
        return QRect();
    if (row < TitleOffset()) {
        height = FTitleRowHeight;
    } else {
        top = TitleOffset() ? FTitleRowHeight + rowLine : 0;
        // With a title of 20, rows of 17 and lines of 1, grid row 2 starts at 21 + 1 * 18 = 39.
        top += (row - TitleOffset()) * (FDefaultRowHeight + rowLine);
        height = FDefaultRowHeight;
    }
    if (col < IndicatorOffset())
        return col < 0 ? QRect() : PlaceFromLeadingEdge(QRect(0, top, IndicatorWidth(), height));
    const int dataCol = RawToDataColumn(col);
    if (dataCol >= FColumns->Count() || dataCol < FLeftCol || !FColumns->Items(dataCol)->Showing())
        return QRect();
    return PlaceFromLeadingEdge(QRect(ColumnLeft(dataCol), top, FColumns->Items(dataCol)->Width(), height));
}

QPoint TDBGrid::MouseCoord(int x, int y) const
{
    const QRect area = CellArea();
    if (!area.contains(x, y))
        return QPoint(-1, -1);
    // One row more than fits whole, so that a click on the partly visible row at the bottom finds
    // its row.
    const int rows = TitleOffset() + VisibleRowCount() + 1;
    int row = -1;
    for (int r = 0; r < rows; ++r) {
        const QRect rc = CellRect(IndicatorOffset() ? 0 : FLeftCol, r);
        const int top = r < TitleOffset() ? 0 : CellRect(0, r).top();
        const int bottom = top + (r < TitleOffset() ? FTitleRowHeight : FDefaultRowHeight);
        Q_UNUSED(rc);
        if (y >= top && y <= bottom) {
            row = r;
            break;
        }
    }
    if (row < 0)
        return QPoint(-1, -1);
    // From here on x is a distance from the leading edge, which makes the comparisons with
    // ColumnLeft hold in a mirrored grid too.
    x = FromLeadingEdge(x);
    if (IndicatorOffset() && x < IndicatorWidth())
        return QPoint(0, row);
    const int colLine = LineWidth(FOptions.Contains(TDBGridOption::dgColLines));
    for (int c = FLeftCol; c < FColumns->Count(); ++c) {
        if (!FColumns->Items(c)->Showing())
            continue;
        const int left = ColumnLeft(c);
        // The line after a column counts as part of it, so there is no gap between neighbours. A
        // point beyond the last column belongs to no cell and gives (-1, -1).
        if (x >= left && x < left + FColumns->Items(c)->Width() + colLine)
            return QPoint(DataToRawColumn(c), row);
    }
    return QPoint(-1, -1);
}

void TDBGrid::BeginLayout()
{
    ++FLayoutLock;
}

void TDBGrid::EndLayout()
{
    // Calls may be nested, and only the outermost one runs the layout, once for however many
    // requests came in meanwhile. An EndLayout without its BeginLayout is ignored, as the count
    // does not go below zero.
    if (FLayoutLock > 0 && --FLayoutLock == 0 && FLayoutPending) {
        FLayoutPending = false;
        LayoutChanged();
    }
}

void TDBGrid::EndUpdate()
{
    // Repaints when the outermost update ends; inner calls only count down.
    if (FUpdateLock > 0 && --FUpdateLock == 0)
        Invalidate();
}

void TDBGrid::LayoutChanged()
{
    // Under a lock the request is remembered for EndLayout. During a layout the lock is held too,
    // but InternalLayout clears the pending mark when it finishes, so the changes a layout makes
    // to its own columns do not start another one.
    if (FLayoutLock > 0 || FInLayout) {
        FLayoutPending = FLayoutLock > 0;
        return;
    }
    InternalLayout();
}

void TDBGrid::InternalLayout()
{
    FInLayout = true;
    // Held while the columns are rebuilt: change notices from Clear and Add then come to nothing,
    // Add leaves the columns in their default state, and CanEditShow keeps the editor away from a
    // half-built list.
    ++FLayoutLock;
    try {
        const int rowLine = LineWidth(FOptions.Contains(TDBGridOption::dgRowLines));
        FDefaultRowHeight = QFontMetrics(Font()->ToQFont()).height() + 3 + rowLine;
        FTitleRowHeight = QFontMetrics(FTitleFont->ToQFont()).height() + 4 + rowLine;
        DefineFieldMap();
        for (int i = 0; i < FColumns->Count(); ++i) {
            TColumn* column = FColumns->Items(i);
            // A width that was assigned or dragged is kept; the others are measured anew on each
            // layout and so follow font and title. A column whose field cannot be found keeps its
            // last width.
            if (column->FWidthSet)
                continue;
            if (const TField* field = column->Field())
                column->FWidth = FieldColumnWidth(field, column->Title()->Caption().isEmpty()
                                                             ? field->DisplayLabel()
                                                             : column->Title()->Caption());
        }
        // The new list may be shorter: with 3 columns left, an index of 5 becomes 2, and with none
        // it becomes 0.
        if (FSelectedIndex >= FColumns->Count())
            FSelectedIndex = std::max(0, FColumns->Count() - 1);
        if (FLeftCol >= FColumns->Count())
            FLeftCol = std::max(0, FColumns->Count() - 1);
    } catch (...) {
        // The lock and both marks have to be undone before the exception leaves, or later
        // LayoutChanged calls would do nothing but wait.
        --FLayoutLock;
        FLayoutPending = false;
        FInLayout = false;
        throw;
    }
    --FLayoutLock;
    FLayoutPending = false;
    FInLayout = false;
    // Runs after the lock is released, because the UpdateEdit call inside it cannot show an editor
    // while a layout is locked.
    UpdateRowCount();
}

void TDBGrid::DefineFieldMap()
{
    if (FColumns->State() != TDBGridColumnsState::csDefault)
        return;
    TDataSet* ds = DataSet();
    // When a single column changed, the present columns are kept if they still match the fields by
    // count, order and name. Widths assigned by a caller survive that way, and pointers held in a
    // loop over the columns stay valid.
    if (FColumnEdit && FDataLink->Active() && ds && ds->FieldCount() == FColumns->Count()) {
        bool same = true;
        for (int i = 0; i < ds->FieldCount() && same; ++i)
            same = FColumns->Items(i)->FieldName() == ds->Fields()[i]->FieldName();
        if (same)
            return;
    }
    // A closed link ends here with an empty list, so a grid in its default state shows no columns
    // without open data.
    FColumns->Clear();
    if (!FDataLink->Active() || !ds)
        return;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TField* field = ds->Fields()[i];
        TColumn* column = FColumns->Add();
        // The members are written directly, as each setter would send a change notice. SetWidth
        // would also mark the width as fixed, and later layouts could no longer measure it.
        column->FFieldName = field->FieldName();
        column->FVisible = field->Visible();
        column->FAlignment = IsNumericFieldType(field->DataType()) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
        column->FWidth = FieldColumnWidth(field, field->DisplayLabel());
        column->Title()->SetDefaultCaption(field->DisplayLabel());
    }
}

int TDBGrid::FieldColumnWidth(const TField* field, const QString& title) const
{
    const QFontMetrics metrics(Font()->ToQFont());
    const QFontMetrics titleMetrics(FTitleFont->ToQFont());
    // The data's share is capped at 40 characters, so that one long text field does not fill the
    // grid. With a '0' 7 pixels wide, a display width of 10 and a title of 85 pixels, the column
    // gets max(70, 85) + 4 = 89; a field 200 characters wide gets 40 * 7 + 4 = 284.
    const int dataWidth = std::min(field->DisplayWidth(), 40) * metrics.horizontalAdvance(QLatin1Char('0'));
    return std::max(dataWidth, titleMetrics.horizontalAdvance(title)) + 4;
}

void TDBGrid::UpdateRowCount()
{
    // The horizontal bar takes room only when the columns overflow.
    int total = IndicatorWidth();
    for (int i = 0; i < FColumns->Count(); ++i)
        if (FColumns->Items(i)->Showing())
            total += FColumns->Items(i)->Width() + 1;
    const int barWidth = FVertScrollBar->sizeHint().width();
    const int barHeight = FHorzScrollBar->sizeHint().height();
    // The vertical bar's width is taken off first: in a grid 320 wide with a bar of 16, the
    // horizontal bar appears once the columns need more than 304. Scrolling goes by whole columns,
    // so a single column gets no bar.
    const bool horz = total > Width() - barWidth && FColumns->Count() > 1;
    FHorzScrollBar->setVisible(horz);
    const bool barAtLeft = UseRightToLeftScrollBar();
    FVertScrollBar->setGeometry(barAtLeft ? 0 : Width() - barWidth, 0, barWidth,
                                std::max(0, Height() - (horz ? barHeight : 0)));
    FHorzScrollBar->setGeometry(barAtLeft ? barWidth : 0, Height() - barHeight, std::max(0, Width() - barWidth),
                                barHeight);
    // Comes after the horizontal bar was shown or hidden, because VisibleRowCount depends on the
    // room that bar leaves. The link then buffers as many records as there are whole rows.
    if (FDataLink->Active())
        FDataLink->SetBufferCount(VisibleRowCount());
    UpdateScrollBars();
    Invalidate();
    UpdateEdit();
}

void TDBGrid::UpdateScrollBars()
{
    // The bars only reflect the grid's state here. Unblocked, a new range or value on the
    // horizontal bar would call SetLeftCol in the middle of the update.
    const QSignalBlocker blockV(FVertScrollBar);
    const QSignalBlocker blockH(FHorzScrollBar);
    FHorzScrollBar->setRange(0, std::max(0, FColumns->Count() - 1));
    FHorzScrollBar->setValue(FLeftCol);
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds || ds->IsEmpty()) {
        FVertScrollBar->setRange(0, 0);
        FVertScrollBar->setValue(0);
        return;
    }
    // Record numbers start at 1 and the bar at 0: with 100 records and record 40 current, the
    // range is 0 to 99 and the value 39.
    if (ds->IsSequenced() && ds->RecordCount() > 0 && ds->RecNo() > 0) {
        FVertScrollBar->setRange(0, ds->RecordCount() - 1);
        FVertScrollBar->setPageStep(VisibleRowCount());
        FVertScrollBar->setValue(ds->RecNo() - 1);
    } else {
        // Without usable record numbers the bar has three places: 0 at the beginning, 2 at the end
        // and 1 for everywhere between.
        FVertScrollBar->setRange(0, 2);
        FVertScrollBar->setPageStep(1);
        FVertScrollBar->setValue(ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
    }
}

void TDBGrid::ScrollBarAction(int action)
{
    TDataSet* ds = DataSet();
    if (!FDataLink->Active() || !ds)
        return;
    switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
        ds->MoveBy(1);
        break;
    case QAbstractSlider::SliderSingleStepSub:
        ds->MoveBy(-1);
        break;
    case QAbstractSlider::SliderPageStepAdd:
        ds->MoveBy(VisibleRowCount());
        break;
    case QAbstractSlider::SliderPageStepSub:
        ds->MoveBy(-VisibleRowCount());
        break;
    case QAbstractSlider::SliderToMinimum:
        ds->First();
        break;
    case QAbstractSlider::SliderToMaximum:
        ds->Last();
        break;
    case QAbstractSlider::SliderMove: {
        // While the action is being reported, the slider position already holds the dragged place
        // but the value does not. Position 39 selects record 40. Without record numbers only the
        // two ends act, and a slider dropped between them leaves the record where it is.
        const int pos = FVertScrollBar->sliderPosition();
        if (ds->IsSequenced() && ds->RecNo() > 0)
            ds->SetRecNo(pos + 1);
        else if (pos <= FVertScrollBar->minimum())
            ds->First();
        else if (pos >= FVertScrollBar->maximum())
            ds->Last();
        break;
    }
    default:
        break;
    }
    // The bar shows where the data set is, not where the slider was dragged.
    UpdateScrollBars();
    // After this signal Qt takes the slider position as the new value, so the position must be
    // corrected as well; setting the value alone would be overwritten with the dragged place.
    if (ds->IsSequenced() && ds->RecNo() > 0)
        FVertScrollBar->setSliderPosition(ds->RecNo() - 1);
    else
        FVertScrollBar->setSliderPosition(ds->Bof() ? 0 : ds->Eof() ? 2 : 1);
}

void TDBGrid::LinkActive(bool value)
{
    if (!value) {
        // Bookmarks and unwritten editor text belong to the data that has just closed. Clearing
        // them before the layout keeps them from being applied to whatever is opened next.
        FSelectedRows->Clear();
        FEditorModified = false;
    }
    LayoutChanged();
    UpdateEdit();
}

void TDBGrid::DataChanged()
{
    UpdateRowCount();
    UpdateEdit();
}

void TDBGrid::Scroll(int)
{
    // The distance is not used: bars, cells and editor are refreshed from the link's present
    // position instead of shifting what is on the screen.
    UpdateScrollBars();
    Invalidate();
    UpdateEdit();
}

void TDBGrid::EditingChanged()
{
    Invalidate();
    UpdateEdit();
}

void TDBGrid::Resize()
{
    TCustomControl::Resize();
    UpdateRowCount();
}

void TDBGrid::FontChanged()
{
    TCustomControl::FontChanged();
    LayoutChanged();
}

void TDBGrid::BiDiModeChanged()
{
    TCustomControl::BiDiModeChanged();
    // The vertical bar may change sides and the cell area starts elsewhere, so the bars and the
    // editor are placed again.
    UpdateRowCount();
}

// --- painting -------------------------------------------------------------

void TDBGrid::Paint(TCanvas* canvas)
{
    PaintGrid(canvas);
}

void TDBGrid::PaintGrid(TCanvas* canvas)
{
    // The canvas is valid only during this call. The small guard below sets the pointer back to
    // null even when a draw handler throws, and DrawCell and WriteCellText return at once when it
    // is null.
    FCanvas = canvas;
    struct TReset
    {
        TCanvas*& canvas;
        ~TReset() { canvas = nullptr; }
    } reset{FCanvas};

    const QRect area = CellArea();
    canvas->Painter()->save();
    // Keeps partly visible cells from drawing over the place of the scroll bars.
    canvas->Painter()->setClipRect(area);
    canvas->Painter()->setLayoutDirection(UseRightToLeftReading() ? Qt::RightToLeft : Qt::LeftToRight);
    const bool mirrored = UseRightToLeftAlignment();
    canvas->Brush().Style = TBrushStyle::bsSolid;
    canvas->Brush().Color = Color();
    canvas->FillRect(area);
    const bool rowLines = FOptions.Contains(TDBGridOption::dgRowLines);
    const bool colLines = FOptions.Contains(TDBGridOption::dgColLines);
    // Rows come from the records in the link's buffer, so a short data set leaves plain background
    // below its last row.
    const int rows = TitleOffset() + (FDataLink->Active() ? FDataLink->RecordCount() : 0);
    const bool focused = Focused();
    const int currentRow = Row();
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < ColCount(); ++col) {
            // Columns scrolled off are skipped, but the indicator column stays in place however
            // far the grid is scrolled.
            if (col >= IndicatorOffset() && RawToDataColumn(col) < FLeftCol)
                continue;
            const QRect rect = CellRect(col, row);
            if (rect.isEmpty() || !rect.intersects(area))
                continue;
            TGridDrawState state;
            if (row < TitleOffset() || col < IndicatorOffset()) {
                state.Include(TGridDrawStateItem::gdFixed);
            } else if (row == currentRow && FDataLink->Active()) {
                const bool rowSelect = FOptions.Contains(TDBGridOption::dgRowSelect);
                if (rowSelect)
                    state.Include(TGridDrawStateItem::gdRowSelected);
                // With dgRowSelect each cell of the current row counts as selected, otherwise only
                // the one in the selected column. gdFocused is added on top of gdSelected and does
                // not occur without it.
                if (rowSelect || col == Col()) {
                    state.Include(TGridDrawStateItem::gdSelected);
                    if (focused)
                        state.Include(TGridDrawStateItem::gdFocused);
                }
            }
            // Font and brush are set again for each cell, because DrawCell and the draw handlers
            // leave their own settings on the canvas.
            canvas->Font()->Assign(state.Contains(TGridDrawStateItem::gdFixed) && row < TitleOffset() ? FTitleFont.get()
                                                                                                     : Font());
            canvas->Brush().Style = TBrushStyle::bsSolid;
            canvas->Brush().Color = state.Contains(TGridDrawStateItem::gdFixed) ? clBtnFace : Color();
            DrawCell(col, row, rect, state);
            if (colLines || rowLines) {
                canvas->Pen().Color = state.Contains(TGridDrawStateItem::gdFixed) ? clBtnShadow : clSilver;
                canvas->Pen().Style = TPenStyle::psSolid;
                canvas->Pen().Width = 1;
                // The line after a cell: at its right, or at its left in a
                // mirrored grid.
                const int lineX = mirrored ? rect.left() - 1 : rect.right() + 1;
                if (colLines) {
                    canvas->MoveTo(lineX, rect.top());
                    canvas->LineTo(lineX, rect.bottom() + 1);
                }
                if (rowLines) {
                    canvas->MoveTo(mirrored ? rect.left() - 1 : rect.left(), rect.bottom() + 1);
                    canvas->LineTo(rect.right() + 1, rect.bottom() + 1);
                }
            }
        }
    }
    canvas->Painter()->restore();
}

void TDBGrid::WriteCellText(const QRect& rect, int dx, int dy, const QString& text, TAlignment alignment)
{
    TCanvas* canvas = FCanvas;
    if (!canvas)
        return;
    // Fills the cell with the brush the caller chose; the text then goes over it with a clear
    // brush, and the old style is put back for whatever is drawn next.
    canvas->FillRect(rect);
    if (UseRightToLeftAlignment())
        ChangeBiDiModeAlignment(alignment);
    const int width = canvas->TextWidth(text);
    int x = rect.left() + dx;
    // QRect::right() is the last pixel inside, hence the 1; the text ends 3 pixels before the
    // edge. In a cell at 100 with width 60, a text 25 wide starts at 160 - 25 - 3 = 132. The dx
    // argument counts for left-aligned text alone.
    if (alignment == TAlignment::taRightJustify)
        x = rect.right() + 1 - width - 3;
    else if (alignment == TAlignment::taCenter)
        x = rect.left() + rect.width() / 2 - width / 2;
    const TBrushStyle style = canvas->Brush().Style;
    canvas->Brush().Style = TBrushStyle::bsClear;
    canvas->TextRect(rect, x, rect.top() + dy, text);
    canvas->Brush().Style = style;
}

void TDBGrid::DrawCell(int col, int row, const QRect& rect, const TGridDrawState& state)
{
    TCanvas* canvas = FCanvas;
    if (!canvas)
        return;
    if (row < TitleOffset()) {
        canvas->FillRect(rect);
        if (col >= IndicatorOffset()) {
            TColumn* column = FColumns->Items(RawToDataColumn(col));
            canvas->Font()->Assign(column->Title()->Font());
            // A column without a title of its own shows its field's label.
            QString caption = column->Title()->Caption();
            if (caption.isEmpty())
                if (const TField* field = column->Field())
                    caption = field->DisplayLabel();
            WriteCellText(rect, 2, 2, caption, column->Title()->Alignment());
        }
        return;
    }
    if (col < IndicatorOffset()) {
        canvas->FillRect(rect);
        if (FDataLink->Active() && row - TitleOffset() == FDataLink->ActiveRecord()) {
            // The current record's marker: an arrow, "I" while editing, "*" while inserting.
            QPainter* p = canvas->Painter();
            p->save();
            p->setPen(ColorToQColor(clWindowText));
            p->setBrush(ColorToQColor(clWindowText));
            const TDataSetState st = DataSet() ? DataSet()->State() : TDataSetState::dsInactive;
            const QPoint c = rect.center();
            if (st == TDataSetState::dsEdit)
                p->drawText(rect, Qt::AlignCenter, QStringLiteral("I"));
            else if (st == TDataSetState::dsInsert)
                p->drawText(rect, Qt::AlignCenter, QStringLiteral("*"));
            else {
                // The arrow points at the record's cells: to the left in a
                // mirrored grid.
                const int s = UseRightToLeftAlignment() ? -1 : 1;
                const QPoint pts[3] = {QPoint(c.x() - 2 * s, c.y() - 4), QPoint(c.x() + 2 * s, c.y()),
                                       QPoint(c.x() - 2 * s, c.y() + 4)};
                p->drawPolygon(pts, 3);
            }
            p->restore();
        }
        return;
    }
    const int dataCol = RawToDataColumn(col);
    TColumn* column = FColumns->Items(dataCol);
    canvas->Font()->Assign(column->Font());
    canvas->Brush().Color = column->Color();
    if (!FDataLink->Active())
        return;
    // Fields answer for the link's active record, so the link is pointed at the row being drawn.
    // It has to be put back on each way out, exceptions included, or the data set would be left
    // reading another record.
    const int saved = FDataLink->ActiveRecord();
    FDataLink->SetActiveRecord(row - TitleOffset());
    try {
        // A selected cell in a grid without the focus looks like its neighbours unless
        // dgAlwaysShowSelection or dgRowSelect asks for the highlight.
        if (state.Contains(TGridDrawStateItem::gdSelected)
            && (state.Contains(TGridDrawStateItem::gdFocused) || FOptions.Contains(TDBGridOption::dgAlwaysShowSelection)
                || FOptions.Contains(TDBGridOption::dgRowSelect))) {
            canvas->Brush().Color = clHighlight;
            canvas->Font()->SetColor(clHighlightText);
        }
        // Comes after the highlight so that grey text wins in a disabled grid.
        if (!Enabled())
            canvas->Font()->SetColor(clGrayText);
        // Default drawing goes first, so a handler can paint over the result or add to it. With
        // DefaultDrawing off, the cell's content is left entirely to the handlers.
        if (FDefaultDrawing)
            DefaultDrawColumnCell(rect, dataCol, column, state);
        // This older form of the event passes a field and no column, and is raised only while the
        // columns are the default ones.
        if (FColumns->State() == TDBGridColumnsState::csDefault)
            DrawDataCell(rect, column->Field(), state);
        DrawColumnCell(rect, dataCol, column, state);
        // The dotted frame is drawn last to stay on top of what the handlers painted. The
        // rectangle is made one pixel smaller because drawRect puts its right and bottom lines one
        // pixel outside the given size.
        if (FDefaultDrawing && state.Contains(TGridDrawStateItem::gdFocused)
            && !FOptions.Contains(TDBGridOption::dgRowSelect) && !UpdateLocked()) {
            QPainter* p = canvas->Painter();
            p->save();
            QPen pen(ColorToQColor(clHighlightText));
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            p->setBrush(Qt::NoBrush);
            p->drawRect(rect.adjusted(0, 0, -1, -1));
            p->restore();
        }
    } catch (...) {
        FDataLink->SetActiveRecord(saved);
        throw;
    }
    FDataLink->SetActiveRecord(saved);
}

void TDBGrid::DrawColumnCell(const QRect& rect, int dataCol, TColumn* column, const TGridDrawState& state)
{
    if (OnDrawColumnCell)
        OnDrawColumnCell(this, rect, dataCol, column, state);
}

void TDBGrid::DrawDataCell(const QRect& rect, TField* field, const TGridDrawState& state)
{
    if (OnDrawDataCell)
        OnDrawDataCell(this, rect, field, state);
}

void TDBGrid::DefaultDrawColumnCell(const QRect& rect, int, TColumn* column, const TGridDrawState&)
{
    // Reads the record that DrawCell has made active. A draw handler may call this for its own
    // cell; outside painting it has no effect, because WriteCellText finds no canvas.
    TField* field = column->Field();
    WriteCellText(rect, 2, 2, field ? field->DisplayText() : QString(), column->Alignment());
}

void TDBGrid::DefaultDrawDataCell(const QRect& rect, TField* field, const TGridDrawState&)
{
    // No column is at hand here, so the alignment follows the field type, by the same rule
    // DefineFieldMap uses for default columns.
    const TAlignment alignment =
        field && IsNumericFieldType(field->DataType()) ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
    WriteCellText(rect, 2, 2, field ? field->DisplayText() : QString(), alignment);
}

// --- input ----------------------------------------------------------------

// --- the cell editor ------------------------------------------------------

bool TDBGrid::CanEditShow() const
{
    // FEditorMode is only the wish to edit. The editor appears when the options, the data, the
    // column and the focus allow it too, so the mode can stay on while the selection passes over
    // cells that show no editor.
    if (!FOptions.Contains(TDBGridOption::dgEditing) || FOptions.Contains(TDBGridOption::dgRowSelect) || !FEditorMode)
        return false;
    if (FLayoutLock > 0 || !FDataLink->Active() || FDataLink->RecordCount() == 0)
        return false;
    if (FSelectedIndex < 0 || FSelectedIndex >= FColumns->Count())
        return false;
    const TColumn* column = FColumns->Items(FSelectedIndex);
    if (!column->Showing() || !column->Field() || !Showing())
        return false;
    // The editor's own focus counts as well; otherwise the editor would hide itself as soon as it
    // took the focus from the grid.
    return FOptions.Contains(TDBGridOption::dgAlwaysShowEditor) || Focused() || EditorHasFocus();
}

bool TDBGrid::CanEditAcceptKey(QChar key) const
{
    const TField* field = SelectedField();
    return FDataLink->Active() && field && field->IsValidChar(key);
}

bool TDBGrid::WantsReturn() const
{
    // Enter opens and closes the cell editor in GridKeyPress, so the grid claims it under the same
    // two options that are tested there.
    return FOptions.Contains(TDBGridOption::dgEditing) && !FOptions.Contains(TDBGridOption::dgRowSelect);
}

void TDBGrid::SetEditorMode(bool value)
{
    if (value)
        ShowEditor();
    else
        HideEditor();
}

void TDBGrid::ShowEditor()
{
    // The mode is kept even if the present cell cannot show an editor; UpdateEdit brings one up
    // when the selection reaches a cell that can.
    FEditorMode = true;
    UpdateEdit();
}

void TDBGrid::HideEditor()
{
    FEditorMode = false;
    UpdateEdit();
}

QWidget* TDBGrid::InplaceEditor() const
{
    // Null while the editor is hidden. EditorLine answers for a hidden editor too, so code that
    // needs one on the screen asks here first.
    return FActiveEditor && !FActiveEditor->isHidden() ? FActiveEditor.data() : nullptr;
}

QLineEdit* TDBGrid::EditorLine() const
{
    if (!FActiveEditor)
        return nullptr;
    // A pick list is edited through the line edit inside its combo box, so reading, loading and
    // selecting text work alike for both editors.
    return FActiveEditor.data() == FPickEdit.data() ? FPickEdit->lineEdit() : FEdit.data();
}

QString TDBGrid::EditorText() const
{
    const QLineEdit* line = EditorLine();
    return line ? line->text() : QString();
}

bool TDBGrid::EditorHasFocus() const
{
    const QWidget* focus = QApplication::focusWidget();
    // The focus may sit in a child of the combo box, so descendants of the editor count as the
    // editor itself.
    return focus && FActiveEditor && (focus == FActiveEditor || FActiveEditor->isAncestorOf(focus));
}

bool TDBGrid::EditorAtStart() const
{
    const QLineEdit* line = EditorLine();
    if (!line)
        return true;
    const int length = int(line->text().size());
    const int selected = int(line->selectedText().size());
    const int start = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
    // A fully selected text counts as being at the start and, in EditorAtEnd, at the end, so an
    // arrow key leaves a freshly entered cell at once. With "abcd" wholly selected both are true;
    // with only "ab" selected the arrow stays in the editor to undo the selection.
    return start == 0 && (selected == 0 || selected == length);
}

bool TDBGrid::EditorAtEnd() const
{
    const QLineEdit* line = EditorLine();
    if (!line)
        return true;
    const int length = int(line->text().size());
    const int selected = int(line->selectedText().size());
    const int end = line->hasSelectedText() ? line->selectionStart() + selected : line->cursorPosition();
    return end == length && (selected == 0 || selected == length);
}

void TDBGrid::MakeEditors()
{
    // Both editors are made once, at the first need, and then reused for each cell. The widget is
    // their parent and deletes them.
    if (FEdit)
        return;
    auto* filter = new TGridEditorFilter(this, Widget());
    FEdit = new QLineEdit(Widget());
    FEdit->setFrame(false);
    FEdit->hide();
    FEdit->installEventFilter(filter);
    FPickEdit = new QComboBox(Widget());
    FPickEdit->setEditable(true);
    // Keeps a typed value from being added to the list when Enter is pressed.
    FPickEdit->setInsertPolicy(QComboBox::NoInsert);
    FPickEdit->setFrame(false);
    FPickEdit->hide();
    FPickEdit->installEventFilter(filter);
    // textEdited and activated report what the user does, not what setText does, so loading a
    // cell's text is not taken for a change.
    const auto edited = [this] { GuardedCall([&] { EditorTextEdited(); }); };
    QObject::connect(FEdit, &QLineEdit::textEdited, Widget(), edited);
    QObject::connect(FPickEdit->lineEdit(), &QLineEdit::textEdited, Widget(), edited);
    QObject::connect(FPickEdit, &QComboBox::activated, Widget(), edited);
}

void TDBGrid::LoadEditorText(bool selectAll)
{
    QLineEdit* line = EditorLine();
    if (!line)
        return;
    const TField* field = SelectedField();
    const QString text = field ? field->Text() : QString();
    FLoadingEditor = true;
    // An equal text is not set again, since setText would move the caret to the end and clear the
    // undo history while the user is in the cell.
    if (line->text() != text)
        line->setText(text);
    if (selectAll)
        line->selectAll();
    FLoadingEditor = false;
}

void TDBGrid::UpdateEdit()
{
    // Until a first cell is edited there is nothing to hide, and no editor widgets are made for a
    // grid that is only read.
    if (!FActiveEditor && !CanEditShow())
        return;
    if (!CanEditShow()) {
        if (FActiveEditor && !FActiveEditor->isHidden()) {
            // The grid takes the focus back before its editor goes, or Qt
            // would hand it to the next control of the window.
            if (EditorHasFocus() && Widget())
                Widget()->setFocus(Qt::OtherFocusReason);
            FActiveEditor->hide();
        }
        return;
    }
    MakeEditors();
    TColumn* column = FColumns->Items(FSelectedIndex);
    QWidget* wanted = column->PickList()->Count() > 0 ? static_cast<QWidget*>(FPickEdit.data()) : FEdit.data();
    // Noted before the editors are swapped: it decides at the end whether the new editor takes the
    // focus.
    const bool focus = Focused() || EditorHasFocus();
    // True when the editor comes up in another cell or record, or was hidden. Only then is the
    // loaded text selected; a refresh of the same cell leaves caret and selection alone.
    const bool moved = wanted != FActiveEditor.data() || FActiveEditor->isHidden() || FEditorColumn != FSelectedIndex
                 || FEditorRecord != FDataLink->ActiveRecord();
    if (wanted != FActiveEditor.data()) {
        if (FActiveEditor && !FActiveEditor->isHidden()) {
            if (EditorHasFocus() && Widget())
                Widget()->setFocus(Qt::OtherFocusReason);
            FActiveEditor->hide();
        }
        FActiveEditor = wanted;
    }
    // The list is filled again for a new cell or when its length has changed. The loading mark
    // keeps EditorTextEdited from acting on changes made here.
    if (FActiveEditor.data() == FPickEdit.data() && (moved || FPickEdit->count() != column->PickList()->Count())) {
        FLoadingEditor = true;
        FPickEdit->clear();
        for (int i = 0; i < column->PickList()->Count(); ++i)
            FPickEdit->addItem(column->PickList()->Get(i));
        FPickEdit->setMaxVisibleItems(std::max(1, column->DropDownRows()));
        FLoadingEditor = false;
    }
    FEditorColumn = FSelectedIndex;
    FEditorRecord = FDataLink->ActiveRecord();
    const QRect rect = CellRect(Col(), Row());
    // The selected column can be scrolled out of sight to the left; the editor then hides but
    // FEditorMode stays on, so it returns with the column.
    if (rect.isEmpty()) {
        if (EditorHasFocus() && Widget())
            Widget()->setFocus(Qt::OtherFocusReason);
        FActiveEditor->hide();
        return;
    }
    FActiveEditor->setFont(column->Font()->ToQFont());
    FActiveEditor->setGeometry(rect);
    // Typed text not yet written is left in place, which lets refreshes caused by the data set
    // pass without losing it.
    if (!FEditorModified)
        LoadEditorText(moved);
    if (FActiveEditor->isHidden())
        FActiveEditor->show();
    if (focus && !EditorHasFocus())
        FActiveEditor->setFocus(Qt::OtherFocusReason);
}

void TDBGrid::EditorTextEdited()
{
    // Only the first change of a cell needs edit mode; later ones return here until the text is
    // written or dropped.
    if (FLoadingEditor || FEditorModified)
        return;
    // The record goes into edit mode for the change; the editor keeps what
    // was typed meanwhile, or takes the field's text back when the cell may
    // not change.
    FEditorModified = true;
    bool canModify = false;
    try {
        // The modified mark is set before this call because entering edit mode notifies the grid,
        // and UpdateEdit would otherwise load the field's old text over the typed one.
        canModify = CanEditModify();
    } catch (...) {
        FEditorModified = false;
        LoadEditorText(true);
        throw;
    }
    if (!canModify) {
        FEditorModified = false;
        LoadEditorText(true);
    }
}

void TDBGrid::UpdateData()
{
    if (!FEditorModified)
        return;
    // The text belongs to the column the editor was opened on. If the selection is already
    // elsewhere, the text is dropped and not written into the wrong field.
    TField* field = FEditorColumn == FSelectedIndex ? SelectedField() : nullptr;
    if (!field) {
        FEditorModified = false;
        return;
    }
    // A text the field refuses raises here: the editor keeps it, still changed.
    field->SetText(EditorText());
    FEditorModified = false;
    // Shows the value as the field now gives it, which may differ from what was typed, and leaves
    // the selection alone.
    LoadEditorText(false);
}

void TDBGrid::ResetEdit()
{
    // Works in two steps: with typed text pending, the first call only puts the field's text back
    // and leaves the record in edit mode; the next one cancels the record.
    if (FEditorModified) {
        FEditorModified = false;
        LoadEditorText(true);
    } else if (TDataSet* ds = DataSet(); ds && FDataLink->Active()
                                         && (ds->State() == TDataSetState::dsEdit
                                             || ds->State() == TDataSetState::dsInsert)) {
        ds->Cancel();
    }
    if (!FOptions.Contains(TDBGridOption::dgAlwaysShowEditor))
        HideEditor();
}

void TDBGrid::DoEnter()
{
    // DoExit set this mark when the focus went between grid and editor, so the matching enter is
    // swallowed and the inherited handler sees one enter for the grid and its editor together.
    if (FFocusInside) {
        FFocusInside = false;
        return;
    }
    TCustomControl::DoEnter();
    if (FOptions.Contains(TDBGridOption::dgAlwaysShowEditor) && FOptions.Contains(TDBGridOption::dgEditing))
        FEditorMode = true;
    UpdateEdit();
    Invalidate();
}

void TDBGrid::DoExit()
{
    // Between the grid and its own editor the focus stays in the grid.
    const QWidget* next = QApplication::focusWidget();
    if (next && Widget() && (next == Widget() || (FActiveEditor && (next == FActiveEditor || FActiveEditor->isAncestorOf(next))))) {
        FFocusInside = true;
        return;
    }
    FFocusInside = false;
    if (TDataSet* ds = DataSet(); ds && FDataLink->Active()) {
        // With dgCancelOnExit, a new record that nobody filled in is dropped. Typed text counts as
        // filled in even before it reaches the field. In the other cases the text is written to
        // the field, but the record is not posted here.
        if (FOptions.Contains(TDBGridOption::dgCancelOnExit) && ds->State() == TDataSetState::dsInsert
            && !ds->Modified() && !FEditorModified)
            ds->Cancel();
        else
            UpdateData();
    }
    TCustomControl::DoExit();
    Invalidate();
}

bool TDBGrid::CanEditModify()
{
    // As the platform does: the data set goes into edit mode for the cell.
    if (FReadOnly || !FDataLink->Active() || FDataLink->ReadOnly())
        return false;
    if (FSelectedIndex < 0 || FSelectedIndex >= FColumns->Count())
        return false;
    TColumn* column = FColumns->Items(FSelectedIndex);
    TField* field = column->Field();
    if (column->ReadOnly() || !field || !field->CanModify())
        return false;
    switch (field->DataType()) {
    case TFieldType::ftBytes:
    case TFieldType::ftVarBytes:
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
    case TFieldType::ftParadoxOle:
    case TFieldType::ftDBaseOle:
    case TFieldType::ftTypedBinary:
    case TFieldType::ftCursor:
    case TFieldType::ftADT:
    case TFieldType::ftArray:
    case TFieldType::ftReference:
    case TFieldType::ftDataSet:
        // Fields of these types are editable as text only when an OnSetText handler is there to
        // turn the text into a value.
        if (!field->OnSetText)
            return false;
        break;
    default:
        break;
    }
    // This comes last because it alone changes anything: a cell refused by a test above leaves the
    // data set out of edit mode.
    return FDataLink->Edit();
}

void TDBGrid::TitleClick(TColumn* column)
{
    if (OnTitleClick && FOptions.Contains(TDBGridOption::dgTitleClick))
        OnTitleClick(column);
}

void TDBGrid::CellClick(TColumn* column)
{
    if (OnCellClick)
        OnCellClick(column);
}

void TDBGrid::ColEnter()
{
    if (OnColEnter)
        OnColEnter(this);
}

void TDBGrid::ColExit()
{
    if (OnColExit)
        OnColExit(this);
}

void TDBGrid::ColWidthsChanged()
{
    UpdateRowCount();
}

void TDBGrid::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TDBGrid::MouseMove(const TShiftState& shift, int x, int y)
{
    if (OnMouseMove)
        OnMouseMove(this, shift, x, y);
}

void TDBGrid::HandleMouseMove(const TShiftState& shift, int x, int y)
{
    if (FSizingColumn >= 0 && shift.Contains(TShiftStateFlag::ssLeft)) {
        TColumn* column = FColumns->Items(FSizingColumn);
        // A mirrored column grows to the left.
        const int moved = UseRightToLeftAlignment() ? FSizingStartX - x : x - FSizingStartX;
        // A drag from x = 200 to 230 makes a column of 64 pixels 94 wide, or 34 in a mirrored
        // grid. At least 4 pixels remain, so the column can still be caught and widened. The width
        // counts from the start of the drag, so rounding does not add up.
        column->FWidth = std::max(4, FSizingStartWidth + moved);
        column->FWidthSet = true;
        // The members were written directly, so no change notice is sent; bars, cells and editor
        // are refreshed here, and the columns are not measured again on each mouse move.
        UpdateRowCount();
        return;
    }
    MouseMove(shift, x, y);
}

void TDBGrid::HandleDblClick()
{
    DblClick();
}

void TDBGrid::HandleWheel(int steps)
{
    if (TDataSet* ds = DataSet(); ds && FDataLink->Active())
        ds->MoveBy(-steps);
}

void TDBGrid::MouseDown(TMouseButton button, const TShiftState& shift, int x, int y)
{
    if (CanFocus() && !Focused() && !EditorHasFocus())
        SetFocus();
    const QPoint cell = MouseCoord(x, y);
    // Taken before the click moves anything. A click that selects a cell therefore does not open
    // its editor as well; that takes another click on the same cell.
    const bool onCurrentCell = FDataLink->Active() && cell.x() == Col() && cell.y() == Row() && cell.x() >= IndicatorOffset()
                               && cell.y() >= TitleOffset();
    if (button == TMouseButton::mbLeft && cell.y() >= 0 && cell.y() < TitleOffset()
        && FOptions.Contains(TDBGridOption::dgColumnResize) && cell.x() >= IndicatorOffset()) {
        // A press at the trailing edge of a title (its right, or its left in
        // a mirrored grid) starts resizing that column.
        const int dataCol = RawToDataColumn(cell.x());
        const QRect rect = CellRect(cell.x(), cell.y());
        // The last three pixels of the title start the drag, and so does the line after it. The
        // start position and width are kept for HandleMouseMove, and the press selects no cell.
        if (UseRightToLeftAlignment() ? x <= rect.left() + 2 : x >= rect.right() - 2) {
            FSizingColumn = dataCol;
            FSizingStartX = x;
            FSizingStartWidth = FColumns->Items(dataCol)->Width();
            TCustomControl::MouseDown(button, shift, x, y);
            return;
        }
    }
    if (button == TMouseButton::mbLeft && FDataLink->Active() && cell.y() >= TitleOffset()
        && cell.y() < RowCount()) {
        // Rows in the buffer are consecutive records, so the difference in rows is the distance to
        // move: a click on row 6 with row 3 current moves by 3. A click in the indicator column
        // moves the record and keeps the selected column.
        if (TDataSet* ds = DataSet())
            ds->MoveBy(cell.y() - Row());
        if (cell.x() >= IndicatorOffset())
            SetSelectedIndex(RawToDataColumn(cell.x()));
        // A click on the selected cell opens its editor, where it has one
        // (a cell without one, a check box say, leaves the editor off).
        if (onCurrentCell && !FEditorMode) {
            // The mode has to be on before CanEditShow is asked, as it tests the mode itself; it
            // is taken back if the cell shows no editor.
            FEditorMode = true;
            if (CanEditShow())
                UpdateEdit();
            else
                FEditorMode = false;
        }
    }
    // The inherited handler runs last and so finds the clicked record and column already selected.
    TCustomControl::MouseDown(button, shift, x, y);
}

void TDBGrid::MouseUp(TMouseButton button, const TShiftState& shift, int x, int y)
{
    // The release that ends a resize returns early, so it does not count as a click on the title.
    if (FSizingColumn >= 0) {
        FSizingColumn = -1;
        ColWidthsChanged();
        TCustomControl::MouseUp(button, shift, x, y);
        return;
    }
    const QPoint cell = MouseCoord(x, y);
    // Outside the cells MouseCoord gives -1 for both, which fails these tests and keeps the column
    // index below in range.
    if (button == TMouseButton::mbLeft && cell.x() >= IndicatorOffset() && cell.y() >= 0) {
        TColumn* column = FColumns->Items(RawToDataColumn(cell.x()));
        if (cell.y() < TitleOffset())
            TitleClick(column);
        else if (cell.y() < RowCount())
            CellClick(column);
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

bool TDBGrid::TakeKeyRefused()
{
    // Reading clears the mark, so a failure affects the delivery of one key only.
    const bool refused = FKeyRefused;
    FKeyRefused = false;
    return refused;
}

void TDBGrid::KeyDown(TWord& key, const TShiftState& shift)
{
    FKeyRefused = false;
    try {
        GridKeyDown(key, shift);
    } catch (...) {
        // By the time the editor's filter decides whether to pass the key on, the exception has
        // been dealt with; this mark is how the filter learns of it.
        FKeyRefused = true;
        throw;
    }
}

void TDBGrid::GridKeyDown(TWord& key, const TShiftState& shift)
{
    TCustomControl::KeyDown(key, shift);
    // The inherited handler may set the key to 0 to claim it. The grid does the same at the end
    // for the keys it uses.
    if (key == 0)
        return;
    TDataSet* ds = DataSet();
    const bool active = FDataLink->Active() && ds;
    const bool ctrl = shift.Contains(TShiftStateFlag::ssCtrl);
    if (EditorHasFocus()) {
        // The keys the editor keeps: the caret keys inside its text (with
        // dgAlwaysShowEditor, not at its ends), the list keys of a pick list.
        const bool leaves = FOptions.Contains(TDBGridOption::dgAlwaysShowEditor);
        switch (key) {
        case VK_LEFT:
        case VK_HOME:
            // Without dgAlwaysShowEditor, Left and Home stay in the text. With it, Left moves the
            // caret while it stands at 2 in "abcd" and goes to the previous column once it stands
            // at 0.
            if (!(leaves && (ctrl || EditorAtStart())))
                return;
            break;
        case VK_RIGHT:
        case VK_END:
            if (!(leaves && (ctrl || EditorAtEnd())))
                return;
            break;
        case VK_UP:
        case VK_DOWN:
            if (FActiveEditor.data() == FPickEdit.data() && shift.Contains(TShiftStateFlag::ssAlt))
                return;
            break;
        case VK_DELETE:
            // Delete alters the text without a character for KeyPress to check, so edit mode is
            // asked for here, unless a change has already obtained it.
            if (!ctrl && !FEditorModified && !CanEditModify())
                key = 0;
            return;
        default:
            break;
        }
    }
    if (key == VK_ESCAPE) {
        const bool editing = active && (ds->State() == TDataSetState::dsEdit || ds->State() == TDataSetState::dsInsert);
        // Escape is claimed only when there is an editor to close or a record to cancel; otherwise
        // the key keeps its value and stays free for other uses.
        if (InplaceEditor() || editing) {
            ResetEdit();
            key = 0;
        }
        return;
    }
    switch (key) {
    case VK_UP:
        if (active)
            ds->MoveBy(-1);
        break;
    case VK_DOWN:
        if (active)
            ds->MoveBy(1);
        break;
    case VK_PRIOR:
        if (active)
            ds->MoveBy(-VisibleRowCount());
        break;
    case VK_NEXT:
        if (active)
            ds->MoveBy(VisibleRowCount());
        break;
    case VK_HOME:
        // With Ctrl, Home and End go to the first and last record; without it, to the first and
        // last column.
        if (ctrl) {
            if (active)
                ds->First();
        } else
            SetSelectedIndex(0);
        break;
    case VK_END:
        if (ctrl) {
            if (active)
                ds->Last();
        } else
            SetSelectedIndex(FColumns->Count() - 1);
        break;
    case VK_LEFT:
        // May pass -1 at the first column; SetSelectedIndex clamps it, and the key is still used
        // up, so it does not move the focus to another control.
        SetSelectedIndex(FSelectedIndex - 1);
        break;
    case VK_RIGHT:
        SetSelectedIndex(FSelectedIndex + 1);
        break;
    case VK_TAB:
        // Without dgTabs the key is left as it is, so that Tab can move on to the next control.
        if (!FOptions.Contains(TDBGridOption::dgTabs))
            return;
        SetSelectedIndex(FSelectedIndex + (shift.Contains(TShiftStateFlag::ssShift) ? -1 : 1));
        break;
    default:
        return;
    }
    key = 0;
}

void TDBGrid::KeyPress(QChar& key)
{
    FKeyRefused = false;
    try {
        GridKeyPress(key);
    } catch (...) {
        FKeyRefused = true;
        throw;
    }
}

void TDBGrid::GridKeyPress(QChar& key)
{
    TCustomControl::KeyPress(key);
    if (key.isNull() || !FOptions.Contains(TDBGridOption::dgEditing) || FOptions.Contains(TDBGridOption::dgRowSelect))
        return;
    if (key == QLatin1Char('\r')) {
        // Comes before the editor closes: if the field refuses the text, the exception leaves the
        // editor open with the text in it.
        UpdateData();
        if (!FOptions.Contains(TDBGridOption::dgAlwaysShowEditor)) {
            if (FEditorMode)
                HideEditor();
            else
                ShowEditor();
        } else if (QLineEdit* line = EditorLine()) {
            line->selectAll();
        }
        key = QChar();
        return;
    }
    const bool backspace = key == QLatin1Char('\b');
    if (!backspace && key.unicode() < 32)
        return;
    // Backspace is not a character a field could accept, so it skips this test and goes on to the
    // edit mode check.
    if (!backspace && !CanEditAcceptKey(key)) {
        key = QChar();
        return;
    }
    // Asks for edit mode with the first key only; once the cell is modified, that has been
    // granted.
    if (!FEditorModified && !CanEditModify()) {
        key = QChar();
        return;
    }
    if (EditorHasFocus())
        return; // the editor takes the key
    // A key typed on the grid opens the editor with it, in place of the text.
    ShowEditor();
    // ShowEditor may still show nothing, for a cell scrolled out of sight say; the key is then
    // dropped without marking a change.
    if (QLineEdit* line = InplaceEditor() ? EditorLine() : nullptr) {
        FLoadingEditor = true;
        // Typing 7 on a cell that holds 123 gives "7", and Backspace gives an empty text. setText
        // does not report a user edit, so the modified mark is set by hand below; CanEditModify
        // has already been asked.
        line->setText(backspace ? QString() : QString(key));
        FLoadingEditor = false;
        FEditorModified = true;
    }
    key = QChar();
}

void TDBGrid::KeyUp(TWord& key, const TShiftState& shift)
{
    TCustomControl::KeyUp(key, shift);
}

void RegisterPlatformVclGridClasses()
{
    // A name that is already registered is skipped, so calling this again adds nothing.
    for (const TClassInfo* info : {&TDBGrid::ClassInfo(), &TColumn::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
