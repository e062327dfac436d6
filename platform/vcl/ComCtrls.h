/*
 * Declares the Qt-backed common controls: a track bar, tabbed pages, a tool bar, a status bar and
 * a list view. Property state sits in private fields or in the wrapped Qt widget, which accessors
 * such as SliderWidget() and TreeWidget() hand out. Pages and their page control reach into each
 * other as friends, and so does the tool bar with its buttons. Status panels and list columns are
 * collection items whose collection holds a plain pointer back to the control that owns it.
 * Layout, painting and visibility plug into virtual methods of TControl and TWinControl, which
 * call them at fixed points.
 */
#pragma once

#include "Controls.h"

#include "Collection.h"
#include "StringList.h"

#include <QList>
#include <memory>

// The Qt classes appear in this header only behind pointers, so naming them is enough and users of
// the header do not pull in the widget headers.
class QSlider;
class QTabWidget;
class QToolButton;
class QTreeWidget;
class TCustomImageList;
class TPageControl;
class TToolBar;

// The name list on the next line follows the order of the enumerators; a new value has to go into
// both at the same place.
enum class TTrackBarOrientation { trHorizontal, trVertical };
TAVORIN_ENUM_NAMES(TTrackBarOrientation, "trHorizontal", "trVertical");

// Declares no fields for range, position or frequency, so there is no second copy here that could
// drift from the real values.
class TTrackBar : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TTrackBar(TComponent* owner);
    int Min() const;
    void SetMin(int value);
    int Max() const;
    void SetMax(int value);
    int Position() const;
    void SetPosition(int value);
    int Frequency() const;
    void SetFrequency(int value);
    TTrackBarOrientation Orientation() const;
    void SetOrientation(TTrackBarOrientation value);
    TNotifyEvent OnChange;
    QSlider* SliderWidget() const;
};

// One page of a page control; its caption is the tab's text.
class TTabSheet : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TTabSheet(TComponent* owner);
    ~TTabSheet() override;

    TPageControl* PageControl() const { return FPageControl; }
    void SetPageControl(TPageControl* value);
    // The sheet has no index field; the order of the pages is kept in TPageControl::FPages.
    int PageIndex() const;
    void SetPageIndex(int value);
    bool TabVisible() const { return FTabVisible; }
    void SetTabVisible(bool value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; }

protected:
public:
    // The caption lives in FCaption, not in the FText that TControl::SetText writes, so getter and
    // setter have to be overridden as a pair.
    QString GetText() const override { return FCaption; }
    void SetText(const QString& value) override;
protected:
    // TControl's version pushes the stored bounds into the widget. Doing nothing leaves the page's
    // size to the tab widget; the resulting Qt move and resize events still bring the bounds
    // fields up to date.
    void UpdateWidgetGeometry() override {}
    // The page control shows its active page alone.
    void ApplyVisible() override;

private:
    friend class TPageControl;
    TPageControl* FPageControl = nullptr;
    QString FCaption;
    bool FTabVisible = true;
    // -1 lies outside the range of list indexes and so stands for no image.
    int FImageIndex = -1;
};

using TTabChangingEvent = std::function<void(TObject* sender, bool& allowChange)>;

class TPageControl : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;

    int PageCount() const { return int(FPages.size()); }
    // QList::at does not accept an index outside 0 to PageCount() - 1, so callers check the range
    // first.
    TTabSheet* Pages(int index) const { return FPages.at(index); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int value);
    QTabWidget* TabWidget() const;

    TNotifyEvent OnChange;
    // The handler gets allowChange by reference and answers through it.
    TTabChangingEvent OnChanging;

protected:
    // TWinControl::AddChild calls this after the child has entered its lists and before the
    // child's visibility is applied.
    void InsertChildWidget(TControl* child) override;
    // Reached from TWinControl::RemoveChild. When the call comes from the child's TControl
    // destructor, the derived part of the child is already gone, so the pointer serves for
    // comparing addresses but not for casting to TTabSheet.
    void ChildRemoved(TControl* child) override;
    // Switches off the align and anchor pass of TWinControl, which would otherwise compete with
    // the tab widget over the place of the pages.
    void AlignControls(QRect) override {}

private:
    friend class TTabSheet;
    void InsertPage(TTabSheet* page);
    void RemovePage(TTabSheet* page);
    void RefreshTab(TTabSheet* page);

    QList<TTabSheet*> FPages;
    bool FSwitching = false;
    int FLastIndex = -1;
};

enum class TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider, tbsTextButton };
TAVORIN_ENUM_NAMES(TToolButtonStyle, "tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider",
                   "tbsTextButton");

// Derives from TControl rather than TWinControl, so a button has no child list and cannot be the
// parent of another control.
class TToolButton : public TControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TToolButton(TComponent* owner);

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    bool Down() const;
    void SetDown(bool value);
    bool Grouped() const { return FGrouped; }
    void SetGrouped(bool value) { FGrouped = value; }
    TToolBar* ToolBar() const;
    QToolButton* ButtonWidget() const;
    void Click() override;

    // True while the bar is too narrow for the button: it is then reached
    // through the bar's overflow menu.
    bool Overflowed() const { return FOverflowed; }

protected:
public:
    QString GetText() const override { return FCaption; }
    void SetText(const QString& value) override;
protected:
    // Runs through the action link that TControl::SetAction creates; the base version copies
    // caption, enabled and visible state and hint into the control.
    void ActionChange(TCustomAction* action) override;
    void ApplyVisible() override;

private:
    friend class TToolBar;
    void Refresh();
    void SetOverflowed(bool value);
    // Held apart from the Visible property: one flag records what the program asked for, the other
    // a lack of room on the bar.
    bool FOverflowed = false;

    QString FCaption;
    TToolButtonStyle FStyle = TToolButtonStyle::tbsButton;
    int FImageIndex = -1;
    bool FGrouped = false;
};

// A bar of tool buttons laid out from left to right.
class TToolBar : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TToolBar(TComponent* owner);

    int ButtonCount() const;
    TToolButton* Buttons(int index) const;
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    bool ShowCaptions() const { return FShowCaptions; }
    void SetShowCaptions(bool value);
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int value);
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int value);
    bool Flat() const { return FFlat; }
    void SetFlat(bool value) { FFlat = value; }
    // The button that lists the buttons the bar has no room for (hidden
    // while every button fits).
    QToolButton* OverflowButton() const { return FOverflow; }

protected:
    // Replaces the align and anchor pass of TWinControl, so Align and Anchors of the children have
    // no effect unless this override applies them.
    void AlignControls(QRect rect) override;
    // FImages is a plain pointer to a component with its own lifetime, so the notice of its
    // removal matters: a pointer kept beyond that would dangle.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // Returns a fresh list by value; the bar stores no list of buttons beside the child controls.
    QList<TToolButton*> OrderedButtons() const;

    void FitHeight();

    TCustomImageList* FImages = nullptr;
    QToolButton* FOverflow = nullptr;
    bool FShowCaptions = false;
    int FButtonWidth = 23;
    int FButtonHeight = 22;
    bool FFlat = true;
};

class TStatusPanel : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TStatusPanel(TCollection* collection = nullptr);
    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    QString FText;
    int FWidth = 50;
    TAlignment FAlignment = TAlignment::taLeftJustify;
};

class TStatusBar;

class TStatusPanels : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TStatusPanels(TStatusBar* statusBar = nullptr);
    // The cast is unchecked. It holds as long as the collection creates TStatusPanel items and
    // nothing else.
    TStatusPanel* Add() { return static_cast<TStatusPanel*>(TCollection::Add()); }
    TStatusPanel* Items(int index) const { return static_cast<TStatusPanel*>(TCollection::Items(index)); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    // Points back without owning; it is null when the collection is built without a status bar, as
    // the default argument allows.
    TStatusBar* FStatusBar;
};

class TStatusBar : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;

    TStatusPanels* Panels() const { return FPanels.get(); }
    // Copies the contents into the bar's own collection; the passed object is not adopted and
    // stays with the caller.
    void SetPanels(TStatusPanels* value) { FPanels->Assign(value); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    const QString& SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& value);

protected:
    void Paint(TCanvas* canvas) override;
    // HandleWidgetEvent creates a canvas and calls Paint() only for controls that answer true
    // here.
    bool HasPaint() const override { return true; }

private:
    std::unique_ptr<TStatusPanels> FPanels;
    bool FSimplePanel = false;
    QString FSimpleText;
};

class TListColumn : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TListColumn(TCollection* collection = nullptr);
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

private:
    QString FCaption;
    int FWidth = 50;
    TAlignment FAlignment = TAlignment::taLeftJustify;
};

class TListView;

class TListColumns : public TCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TListColumns(TListView* listView = nullptr);
    TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
    TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }
    TPersistent* GetOwner() const override;

protected:
    void Update(TCollectionItem* item) override;

private:
    TListView* FListView;
};

// One row of a list view: Caption in the first column, SubItems in the next.
class TListItem
{
public:
    QString Caption;
    TStringList SubItems;
    // Carried along for the caller; the row has no destructor that would free what it points to.
    void* Data = nullptr;
};

enum class TViewStyle { vsIcon, vsSmallIcon, vsList, vsReport };
TAVORIN_ENUM_NAMES(TViewStyle, "vsIcon", "vsSmallIcon", "vsList", "vsReport");

// A list of rows in columns (report view).
class TListView : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    TListColumns* Columns() const { return FColumns.get(); }
    void SetColumns(TListColumns* value) { FColumns->Assign(value); }
    TViewStyle ViewStyle() const { return FViewStyle; }
    void SetViewStyle(TViewStyle value) { FViewStyle = value; }
    bool RowSelect() const { return FRowSelect; }
    void SetRowSelect(bool value) { FRowSelect = value; }
    int ItemCount() const { return int(FItems.size()); }
    // The list view keeps ownership. An index out of range makes vector::at throw
    // std::out_of_range.
    TListItem* Items(int index) const { return FItems.at(index).get(); }
    // The row's fields are plain data without setters, so texts filled in after this call reach
    // the screen through RefreshItems().
    TListItem* AddItem();
    void ClearItems();
    // Shows the rows again after their texts changed.
    void RefreshItems();
    int ItemIndex() const;
    void SetItemIndex(int value);
    QTreeWidget* TreeWidget() const;

private:
    // Lets the column collection call the private RefreshColumns().
    friend class TListColumns;
    void RefreshColumns();

    std::unique_ptr<TListColumns> FColumns;
    // Rows are held by pointer so that a TListItem keeps its address when the vector grows.
    std::vector<std::unique_ptr<TListItem>> FItems;
    TViewStyle FViewStyle = TViewStyle::vsReport;
    bool FRowSelect = true;
};
