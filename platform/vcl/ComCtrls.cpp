/*
 * Builds controls on Qt: several wrap a Qt widget and leave much of their state in it, while the
 * tool bar lays out its buttons and the status bar paints its own text. User input arrives as Qt
 * signals, whose lambdas run the event handlers inside GuardedCall. A page control and its tab
 * sheets point at each other, so both destructors cut the link. Status panels and list columns
 * report edits through Changed, and their collections' Update repaints the bar or rebuilds the
 * header. A tool button takes its icon and caption style from its parent bar.
 */
#include "ComCtrls.h"

#include "ActnList.h"
#include "Canvas.h"
#include "ImgList.h"

#include "Reflection.h"

#include <QHeaderView>
#include <QMenu>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>

// --- TTrackBar ------------------------------------------------------------

const TClassInfo& TTrackBar::ClassInfo()
{
    // Built once, on the first call. Default and Stored come right after the property they
    // qualify, so nothing may be put between them.
    static const TClassInfo info(TClassInfoBuilder<TTrackBar>("TTrackBar")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Frequency", &TTrackBar::Frequency, &TTrackBar::SetFrequency)
                                     .Property("Max", &TTrackBar::Max, &TTrackBar::SetMax)
                                     .Property("Min", &TTrackBar::Min, &TTrackBar::SetMin)
                                     .Property("Orientation", &TTrackBar::Orientation, &TTrackBar::SetOrientation)
                                     .Property("Position", &TTrackBar::Position, &TTrackBar::SetPosition)
                                     .Property("OnChange", &TTrackBar::OnChange, &TTrackBar::OnChange));
    return info;
}

// Range, position and tick spacing live in the QSlider alone; with no copies in the control,
// getters and display cannot drift apart.
TTrackBar::TTrackBar(TComponent* owner) : TWinControl(owner, new TControlWidget<QSlider>(this, Qt::Horizontal))
{
    SetBoundsInternal(0, 0, 150, 45);
    SetTabStop(true);
    SliderWidget()->setFocusPolicy(Qt::StrongFocus);
    SliderWidget()->setRange(0, 10);
    SliderWidget()->setTickPosition(QSlider::TicksBelow);
    // The slider is also the context object, so the connection ends with it. valueChanged comes
    // for changes from code as well as from the user, and OnChange runs for both.
    QObject::connect(SliderWidget(), &QSlider::valueChanged, SliderWidget(), [this](int) {
        GuardedCall([this] {
            if (OnChange)
                OnChange(this);
        });
    });
}

QSlider* TTrackBar::SliderWidget() const
{
    // The cast holds because the constructor gave the base class a widget built on QSlider.
    return static_cast<QSlider*>(Widget());
}

int TTrackBar::Min() const { return SliderWidget()->minimum(); }
// Qt keeps the range in order: a minimum above the maximum pulls the maximum up with it.
void TTrackBar::SetMin(int value) { SliderWidget()->setMinimum(value); }
int TTrackBar::Max() const { return SliderWidget()->maximum(); }
// This can move the position and so raise OnChange: with range 0 to 10 and position 8, a maximum
// of 5 leaves position 5.
void TTrackBar::SetMax(int value) { SliderWidget()->setMaximum(value); }
int TTrackBar::Position() const { return SliderWidget()->value(); }
// QSlider clamps a value outside the range, and setting the current value again raises no
// OnChange.
void TTrackBar::SetPosition(int value) { SliderWidget()->setValue(value); }
int TTrackBar::Frequency() const { return SliderWidget()->tickInterval(); }
void TTrackBar::SetFrequency(int value) { SliderWidget()->setTickInterval(value); }

TTrackBarOrientation TTrackBar::Orientation() const
{
    return SliderWidget()->orientation() == Qt::Vertical ? TTrackBarOrientation::trVertical
                                                         : TTrackBarOrientation::trHorizontal;
}

void TTrackBar::SetOrientation(TTrackBarOrientation value)
{
    SliderWidget()->setOrientation(value == TTrackBarOrientation::trVertical ? Qt::Vertical : Qt::Horizontal);
}

// --- TTabSheet ------------------------------------------------------------

const TClassInfo& TTabSheet::ClassInfo()
{
    // PageControl and PageIndex are marked as not stored; both follow from the parent and the
    // page's place in it.
    static const TClassInfo info(TClassInfoBuilder<TTabSheet>("TTabSheet")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex)
                                     .Default(-1)
                                     .Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl)
                                     .Stored(false)
                                     .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex)
                                     .Stored(false)
                                     .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible)
                                     .Default(true));
    return info;
}

// FPageControl is not set here; TPageControl::InsertPage fills it in.
TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner) {}

TTabSheet::~TTabSheet()
{
    Destroying();
    // The page has to leave here: after this destructor a dynamic_cast to TTabSheet fails, so
    // ChildRemoved could no longer recognise it.
    if (FPageControl)
        FPageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* value)
{
    // FPageControl is not written here; InsertPage and RemovePage keep it in step with the tabs.
    SetParent(value);
}

int TTabSheet::PageIndex() const
{
    // The place in FPages, which also counts pages whose tab is hidden. The list holds non-const
    // pointers, hence the cast; nothing is changed through it.
    return FPageControl ? int(FPageControl->FPages.indexOf(const_cast<TTabSheet*>(this))) : -1;
}

// Moves the page in FPages and its tab by the same step, so that list order and tab order stay
// equal.
void TTabSheet::SetPageIndex(int value)
{
    if (!FPageControl)
        return;
    auto& pages = FPageControl->FPages;
    const int current = PageIndex();
    // With three pages, 7 becomes 2 and -1 becomes 0. The list holds at least this page, so the
    // upper bound is not negative.
    value = std::clamp(value, 0, int(pages.size()) - 1);
    if (current == value)
        return;
    pages.move(current, value);
    // Moving the tab on the bar makes QTabWidget move the page widget along with it.
    FPageControl->TabWidget()->tabBar()->moveTab(current, value);
}

void TTabSheet::SetText(const QString& value)
{
    // Stored before RefreshTab, which copies the caption to the tab.
    FCaption = value;
    if (FPageControl)
        FPageControl->RefreshTab(this);
}

// A tab widget shows one page at a time. Showing a page that is not current would lay it over the
// active one, so Visible() counts only for the current page.
void TTabSheet::ApplyVisible()
{
    if (!FPageControl || !Widget()) {
        TWinControl::ApplyVisible();
        return;
    }
    Widget()->setVisible(Visible() && FPageControl->TabWidget()->currentWidget() == Widget());
}

// Hides the tab alone; the page keeps its place in FPages and its PageIndex.
void TTabSheet::SetTabVisible(bool value)
{
    FTabVisible = value;
    if (FPageControl)
        FPageControl->RefreshTab(this);
}

// --- TPageControl ---------------------------------------------------------

const TClassInfo& TPageControl::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPageControl>("TPageControl")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
                                     .Property("ActivePageIndex", &TPageControl::ActivePageIndex,
                                               &TPageControl::SetActivePageIndex)
                                     .Stored(false)
                                     .Property("OnChange", &TPageControl::OnChange, &TPageControl::OnChange)
                                     .Property("OnChanging", &TPageControl::OnChanging, &TPageControl::OnChanging));
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new TControlWidget<QTabWidget>(this))
{
    SetBoundsInternal(0, 0, 289, 193);
    SetTabStop(true);
    // currentChanged arrives after Qt has switched, so a refusal has to switch back. FLastIndex is
    // the last accepted tab. Going from tab 0 to tab 2 calls OnChanging; if it clears allow, tab 0
    // is set again, FLastIndex stays 0 and OnChange does not run.
    QObject::connect(TabWidget(), &QTabWidget::currentChanged, TabWidget(), [this](int index) {
        // FSwitching marks switches made by this class itself. They raise no event, and the code
        // that makes them looks after FLastIndex.
        if (FSwitching)
            return;
        GuardedCall([this, index] {
            bool allow = true;
            if (OnChanging && FLastIndex >= 0 && FLastIndex != index)
                OnChanging(this, allow);
            if (!allow) {
                // Without the flag, the switch back would run this handler again and raise
                // OnChange for a change that was refused.
                FSwitching = true;
                TabWidget()->setCurrentIndex(FLastIndex);
                FSwitching = false;
                return;
            }
            FLastIndex = index;
            if (OnChange)
                OnChange(this);
        });
    });
}

TPageControl::~TPageControl()
{
    Destroying();
    // Freeing the pages below moves the current tab: no handler of this
    // control may run for it.
    TabWidget()->disconnect(TabWidget());
    // A page destroyed later must not call RemovePage on a control that is gone, so its back
    // pointer is cleared.
    for (TTabSheet* page : FPages)
        page->FPageControl = nullptr;
}

QTabWidget* TPageControl::TabWidget() const
{
    return static_cast<QTabWidget*>(Widget());
}

// Tab sheets become tabs; other children are placed the way the base class does it.
void TPageControl::InsertChildWidget(TControl* child)
{
    if (auto* page = dynamic_cast<TTabSheet*>(child))
        InsertPage(page);
    else
        TWinControl::InsertChildWidget(child);
}

void TPageControl::ChildRemoved(TControl* child)
{
    if (auto* page = dynamic_cast<TTabSheet*>(child))
        RemovePage(page);
}

// Adds the page at the end of both FPages and the tab widget, which keeps the two orders equal.
void TPageControl::InsertPage(TTabSheet* page)
{
    FPages.append(page);
    page->FPageControl = this;
    // The first tab added becomes current at once, and that must not reach OnChanging or OnChange.
    FSwitching = true;
    TabWidget()->addTab(page->Widget(), page->Caption());
    FSwitching = false;
    // Gives the first page as the starting point, so that the next switch by the user has a page
    // to leave and OnChanging is asked.
    if (FLastIndex < 0)
        FLastIndex = TabWidget()->currentIndex();
    // A tab can be hidden only once it exists, so TabVisible is applied last.
    RefreshTab(page);
}

void TPageControl::RemovePage(TTabSheet* page)
{
    // A page can be reported as gone more than once, by its own destructor and by ChildRemoved; a
    // second call finds nothing and returns.
    const int index = int(FPages.indexOf(page));
    if (index < 0)
        return;
    FPages.removeAt(index);
    page->FPageControl = nullptr;
    if (TabWidget() && page->Widget()) {
        FSwitching = true;
        TabWidget()->removeTab(TabWidget()->indexOf(page->Widget()));
        FSwitching = false;
        // Removing a tab may shift the current one: with tab 2 current, removing tab 0 makes it
        // tab 1. The index becomes -1 when no tab is left.
        FLastIndex = TabWidget()->currentIndex();
    }
}

void TPageControl::RefreshTab(TTabSheet* page)
{
    // The tab is found by its widget; a page whose widget has no tab is left alone.
    const int index = TabWidget()->indexOf(page->Widget());
    if (index < 0)
        return;
    TabWidget()->setTabText(index, page->Caption());
    TabWidget()->setTabVisible(index, page->TabVisible());
}

TTabSheet* TPageControl::ActivePage() const
{
    // Qt reports the current widget, so the page is found by comparing widgets. Without pages the
    // result is null.
    QWidget* current = TabWidget()->currentWidget();
    for (TTabSheet* page : FPages)
        if (page->Widget() == current)
            return page;
    return nullptr;
}

// Switching from code raises neither OnChanging nor OnChange, unlike a click on a tab. A page that
// belongs to another control is ignored.
void TPageControl::SetActivePage(TTabSheet* page)
{
    if (page && page->FPageControl != this)
        return;
    FSwitching = true;
    TabWidget()->setCurrentWidget(page ? page->Widget() : nullptr);
    FSwitching = false;
    // Set by hand, because the signal handler returns early while FSwitching is on.
    FLastIndex = TabWidget()->currentIndex();
}

int TPageControl::ActivePageIndex() const
{
    TTabSheet* page = ActivePage();
    // Counted in FPages, the same list SetActivePageIndex reads from.
    return page ? page->PageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int value)
{
    // An index out of range becomes a null page here, so FPages is not read outside its bounds.
    SetActivePage(value >= 0 && value < FPages.size() ? FPages[value] : nullptr);
}

// --- TToolButton ----------------------------------------------------------

const TClassInfo& TToolButton::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TToolButton>("TToolButton")
                                     .Parent<TControl>()
                                     .Factory<TComponent*>()
                                     .Property("Caption", &TControl::Caption, &TControl::SetCaption)
                                     .Property("Down", &TToolButton::Down, &TToolButton::SetDown)
                                     .Default(false)
                                     .Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped)
                                     .Default(false)
                                     .Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex)
                                     .Default(-1)
                                     .Property("Style", &TToolButton::Style, &TToolButton::SetStyle)
                                     .Default(TToolButtonStyle::tbsButton));
    return info;
}

TToolButton::TToolButton(TComponent* owner) : TControl(owner, new TControlWidget<QToolButton>(this))
{
    SetBoundsInternal(0, 0, 23, 22);
    ButtonWidget()->setAutoRaise(true);
    // Taking no focus, a click leaves it with the control the user is working in.
    ButtonWidget()->setFocusPolicy(Qt::NoFocus);
    // Goes through Click, the method the overflow menu of the bar uses too.
    QObject::connect(ButtonWidget(), &QToolButton::clicked, ButtonWidget(), [this] {
        GuardedCall([this] { Click(); });
    });
}

QToolButton* TToolButton::ButtonWidget() const
{
    return static_cast<QToolButton*>(Widget());
}

// Null if there is no parent or it is not a tool bar; Refresh then shows the caption without an
// icon.
TToolBar* TToolButton::ToolBar() const
{
    return dynamic_cast<TToolBar*>(Parent());
}

void TToolButton::SetStyle(TToolButtonStyle value)
{
    FStyle = value;
    // Qt clears the checked state when a button stops being checkable, so leaving tbsCheck also
    // releases the button.
    ButtonWidget()->setCheckable(value == TToolButtonStyle::tbsCheck);
    // AlignControls gives separators and dividers the same width of 8.
    if (value == TToolButtonStyle::tbsSeparator || value == TToolButtonStyle::tbsDivider)
        SetWidth(8);
    Refresh();
}

void TToolButton::SetImageIndex(int value)
{
    FImageIndex = value;
    Refresh();
}

bool TToolButton::Down() const
{
    return ButtonWidget()->isChecked();
}

void TToolButton::SetDown(bool value)
{
    // Qt ignores setChecked on a button that is not checkable, so this comes first.
    ButtonWidget()->setCheckable(true);
    ButtonWidget()->setChecked(value);
}

void TToolButton::SetText(const QString& value)
{
    FCaption = value;
    Refresh();
}

// Brings the Qt button in line with style, caption, image and the settings of the bar. The setters
// here and in the bar call it after a change, so it has to cope with a button that has no bar and
// a bar that has no image list.
void TToolButton::Refresh()
{
    QToolButton* b = ButtonWidget();
    if (!b)
        return;
    const bool separator = FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider;
    b->setEnabled(!separator && Enabled());
    b->setText(separator ? QString() : FCaption);
    TToolBar* bar = ToolBar();
    // An index of -1 or past the end of the list means no icon.
    const bool hasIcon = !separator && bar && bar->Images() && FImageIndex >= 0 && FImageIndex < bar->Images()->Count();
    b->setIcon(hasIcon ? bar->Images()->GetIcon(FImageIndex) : QIcon());
    if (bar && bar->Images())
        b->setIconSize(QSize(bar->Images()->Width(), bar->Images()->Height()));
    // An icon alone when the bar hides captions; a button without an icon
    // shows its caption (the bar gives it the width of its text).
    const bool captions = bar && bar->ShowCaptions();
    b->setToolButtonStyle(!hasIcon ? Qt::ToolButtonTextOnly
                                   : captions ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    // The hint (its short part) or else the caption tells what the button does.
    QString tip = Hint().section(u'|', 0, 0);
    if (tip.isEmpty() && !separator)
        tip = QString(FCaption).remove(u'&');
    b->setToolTip(tip);
    if (separator)
        b->setAutoRaise(true);
}

// Visible() is the wish of the program and FOverflowed that of the bar. Kept apart, they let a
// button return as soon as there is room. Without a parent nothing is shown, since Qt would open
// the widget as a window of its own.
void TToolButton::ApplyVisible()
{
    if (Widget() && Parent())
        Widget()->setVisible(Visible() && !FOverflowed);
}

void TToolButton::SetOverflowed(bool value)
{
    // The bar calls this on each layout, so an unchanged state returns before touching the widget.
    if (value == FOverflowed)
        return;
    FOverflowed = value;
    ApplyVisible();
}

void TToolButton::ActionChange(TCustomAction* action)
{
    TControl::ActionChange(action);
    // Without an action the button keeps the image and checked state it has.
    if (!action)
        return;
    FImageIndex = action->ImageIndex();
    if (FStyle == TToolButtonStyle::tbsCheck || action->Checked()) {
        ButtonWidget()->setCheckable(true);
        ButtonWidget()->setChecked(action->Checked());
    }
    Refresh();
}

void TToolButton::Click()
{
    // Separators and dividers do not act as buttons, whichever way the call comes.
    if (FStyle == TToolButtonStyle::tbsSeparator || FStyle == TToolButtonStyle::tbsDivider)
        return;
    TControl::Click();
}

// --- TToolBar -------------------------------------------------------------

const TClassInfo& TToolBar::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TToolBar>("TToolBar")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight)
                                     .Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth)
                                     .Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat)
                                     .Property("Images", &TToolBar::Images, &TToolBar::SetImages)
                                     .Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions)
                                     .Default(false));
    return info;
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner)
{
    SetBoundsInternal(0, 0, 150, 29);
    SetAlign(TAlign::alTop);
}

// The tool buttons among the child controls, in the order of Controls. The list is built anew on
// each call, so an index holds only until the controls change.
QList<TToolButton*> TToolBar::OrderedButtons() const
{
    QList<TToolButton*> buttons;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)))
            buttons.append(b);
    return buttons;
}

int TToolBar::ButtonCount() const
{
    return int(OrderedButtons().size());
}

TToolButton* TToolBar::Buttons(int index) const
{
    const auto buttons = OrderedButtons();
    // With three buttons the valid indexes are 0 to 2; anything else throws EListError.
    if (index < 0 || index >= buttons.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return buttons[index];
}

// The bar does not own the image list. FreeNotification asks the list to report its end, and
// Notification then drops the pointer. The old list is released first, so it no longer reports to
// this bar.
void TToolBar::SetImages(TCustomImageList* value)
{
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (value)
        value->FreeNotification(this);
    // The icon is held by the Qt button, so a new list shows only after Refresh.
    for (TToolButton* b : OrderedButtons())
        b->Refresh();
}

void TToolBar::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Without this, FImages would point at a freed list and the next Refresh would read it.
    if (operation == TOperation::opRemove && component == FImages)
        FImages = nullptr;
}

void TToolBar::SetShowCaptions(bool value)
{
    FShowCaptions = value;
    // Refresh comes before Realign, because AlignControls measures buttons by the style and text
    // that Refresh sets.
    for (TToolButton* b : OrderedButtons())
        b->Refresh();
    Realign();
}

void TToolBar::SetButtonWidth(int value)
{
    FButtonWidth = value;
    Realign();
}

void TToolBar::SetButtonHeight(int value)
{
    FButtonHeight = value;
    // The bar gets its new height first, then the buttons are placed in it.
    FitHeight();
    Realign();
}

// With a button height of 22 the bar becomes 28 high. Other alignments leave the height alone.
void TToolBar::FitHeight()
{
    // A bar across the window is as high as its buttons.
    if (Align() == TAlign::alTop || Align() == TAlign::alBottom)
        SetHeight(FButtonHeight + 6);
}

// Measures the visible controls first, then places them from left to right. Take a rect at 0 that
// is 104 wide, which leaves room for 100. Four buttons of 23 need 92 and fit. Five need 115, so 16
// is kept for the overflow button and a control may end at 86 at most: three are placed, the
// fourth would end at 94, and the last two go to the menu.
void TToolBar::AlignControls(QRect rect)
{
    struct TPlaced
    {
        TControl* Control;
        int Width;
    };
    QList<TPlaced> placed;
    int total = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Tests the program's setting, not what is on screen, so an overflowed button is measured
        // again and can come back when the bar grows.
        if (!c->Visible())
            continue;
        int w = c->Width();
        if (auto* b = dynamic_cast<TToolButton*>(c)) {
            const bool separator = b->Style() == TToolButtonStyle::tbsSeparator
                                   || b->Style() == TToolButtonStyle::tbsDivider;
            const bool text = b->ButtonWidget()->toolButtonStyle() != Qt::ToolButtonIconOnly;
            // FButtonWidth is the least width; a button showing text grows to its size hint. With
            // 23 and a hint of 60 it gets 60.
            w = separator ? 8 : std::max(FButtonWidth, text ? b->ButtonWidget()->sizeHint().width() : 0);
        }
        placed.append({c, w});
        total += w;
    }
    // What does not fit goes to the overflow menu, behind a button at the end.
    const int room = rect.width() - 4;
    const bool overflow = total > room && !placed.isEmpty();
    const int overflowWidth = 16;
    int x = rect.x() + 2;
    bool full = false;
    for (const TPlaced& p : placed) {
        auto* b = dynamic_cast<TToolButton*>(p.Control);
        // Once set, full stays set, so a narrower button further on does not slip into the gap and
        // change the order.
        if (!full && overflow && x + p.Width > rect.x() + 2 + room - overflowWidth)
            full = true;
        if (b)
            b->SetOverflowed(full);
        if (full)
            continue;
        // Buttons share one height, while other controls keep their own.
        p.Control->SetBounds(x, rect.y() + 2, p.Width, b ? FButtonHeight : p.Control->Height());
        x += p.Width;
    }
    // Hidden buttons were skipped above. An old mark is cleared here, or the menu would go on
    // listing them.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* b = dynamic_cast<TToolButton*>(Controls(i)); b && !b->Visible())
            b->SetOverflowed(false);
    if (!overflow) {
        if (FOverflow)
            FOverflow->hide();
        return;
    }
    // Made when first needed, then hidden and shown again as required. The widget of the bar is
    // its Qt parent and deletes it.
    if (!FOverflow) {
        FOverflow = new QToolButton(Widget());
        FOverflow->setObjectName(QStringLiteral("ToolBarOverflow"));
        FOverflow->setAutoRaise(true);
        FOverflow->setArrowType(Qt::RightArrow);
        FOverflow->setPopupMode(QToolButton::InstantPopup);
        FOverflow->setToolTip(QStringLiteral("»"));
        auto* menu = new QMenu(FOverflow);
        FOverflow->setMenu(menu);
        // Filled each time it opens, so icons, captions and states are those of that moment.
        // Clearing the menu also deletes the old items and their connections to buttons.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [this, menu] {
            menu->clear();
            for (TToolButton* b : OrderedButtons()) {
                if (!b->Overflowed())
                    continue;
                if (b->Style() == TToolButtonStyle::tbsSeparator || b->Style() == TToolButtonStyle::tbsDivider) {
                    menu->addSeparator();
                    continue;
                }
                QToolButton* w = b->ButtonWidget();
                QAction* item = menu->addAction(w->icon(), QString(b->Caption()).remove(u'&'));
                // The state is read from the Qt button, which Refresh has already set up.
                item->setEnabled(w->isEnabled());
                item->setCheckable(w->isCheckable());
                item->setChecked(w->isChecked());
                QObject::connect(item, &QAction::triggered, menu, [b] { b->Click(); });
            }
        });
    }
    // Starts exactly at the limit tested above, so the placed controls end before it.
    FOverflow->setGeometry(rect.x() + 2 + room - overflowWidth, rect.y() + 2, overflowWidth, FButtonHeight);
    FOverflow->show();
    // Buttons created after it would otherwise lie on top of it.
    FOverflow->raise();
}

// --- Status bar -----------------------------------------------------------

const TClassInfo& TStatusPanel::ClassInfo()
{
    // A panel is created with its collection as the argument, where the controls take an owner
    // component.
    static const TClassInfo info(TClassInfoBuilder<TStatusPanel>("TStatusPanel")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment)
                                     .Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
                                     .Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth));
    return info;
}

TStatusPanel::TStatusPanel(TCollection* collection) : TCollectionItem(collection) {}

void TStatusPanel::SetText(const QString& value)
{
    // Stored before Changed, since painting reads the value back from the panel.
    FText = value;
    Changed(false);
}

void TStatusPanel::SetWidth(int value)
{
    FWidth = value;
    Changed(false);
}

void TStatusPanel::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Changed(false);
}

const TClassInfo& TStatusPanels::ClassInfo()
{
    // No factory here: the status bar makes this collection itself, in its constructor.
    static const TClassInfo info(TClassInfoBuilder<TStatusPanels>("TStatusPanels").Parent<TCollection>());
    return info;
}

// The base class is told which class its items have. FStatusBar is a plain back pointer; the bar
// owns this object.
TStatusPanels::TStatusPanels(TStatusBar* statusBar) : TCollection(TStatusPanel::ClassInfo()), FStatusBar(statusBar) {}

TPersistent* TStatusPanels::GetOwner() const
{
    return FStatusBar;
}

void TStatusPanels::Update(TCollectionItem*)
{
    // Whichever panel changed, the whole bar is repainted, as one width moves the panels after it.
    if (FStatusBar)
        FStatusBar->Invalidate();
}

const TClassInfo& TStatusBar::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TStatusBar>("TStatusBar")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Panels", &TStatusBar::Panels, &TStatusBar::SetPanels)
                                     .Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel)
                                     .Default(false)
                                     .Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText));
    return info;
}

// The collection gets a pointer to a bar still under construction and merely stores it.
TStatusBar::TStatusBar(TComponent* owner) : TWinControl(owner), FPanels(std::make_unique<TStatusPanels>(this))
{
    SetBoundsInternal(0, 0, 150, 19);
    SetAlign(TAlign::alBottom);
}

TStatusBar::~TStatusBar()
{
    // The panels go while the bar can still take a call from Update.
    FPanels.reset();
}

void TStatusBar::SetSimplePanel(bool value)
{
    FSimplePanel = value;
    Invalidate();
}

void TStatusBar::SetSimpleText(const QString& value)
{
    FSimpleText = value;
    Invalidate();
}

void TStatusBar::Paint(TCanvas* canvas)
{
    QPainter* p = canvas->Painter();
    p->setFont(Font()->ToQFont());
    p->setPen(ColorToQColor(Font()->Color()));
    // In simple mode one text takes the full width and the panels are not drawn.
    if (FSimplePanel) {
        p->drawText(QRect(2, 0, Width() - 4, Height()), Qt::AlignVCenter | Qt::AlignLeft, FSimpleText);
        return;
    }
    int x = 0;
    for (int i = 0; i < FPanels->Count(); ++i) {
        const TStatusPanel* panel = FPanels->Items(i);
        // The last panel is stretched to the right edge: in a bar 300 wide, after a panel of 100,
        // a last panel of 50 gets 200. If the edge is already passed, it keeps its own width.
        const int w = i == FPanels->Count() - 1 ? std::max(panel->Width(), Width() - x) : panel->Width();
        Qt::Alignment a = Qt::AlignVCenter;
        a |= panel->Alignment() == TAlignment::taRightJustify ? Qt::AlignRight
             : panel->Alignment() == TAlignment::taCenter     ? Qt::AlignHCenter
                                                              : Qt::AlignLeft;
        // The text is inset by 2 at each side, while x moves on by the full width.
        p->drawText(QRect(x + 2, 0, w - 4, Height()), int(a), panel->Text());
        x += w;
    }
    TWinControl::Paint(canvas);
}

// --- List view ------------------------------------------------------------

const TClassInfo& TListColumn::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TListColumn>("TListColumn")
                                     .Parent<TCollectionItem>()
                                     .Factory<TCollection*>()
                                     .Property("Alignment", &TListColumn::Alignment, &TListColumn::SetAlignment)
                                     .Property("Caption", &TListColumn::Caption, &TListColumn::SetCaption)
                                     .Property("Width", &TListColumn::Width, &TListColumn::SetWidth));
    return info;
}

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::SetCaption(const QString& value)
{
    // Stored before Changed, since RefreshColumns reads captions and widths back from the columns.
    FCaption = value;
    Changed(false);
}

void TListColumn::SetWidth(int value)
{
    FWidth = value;
    Changed(false);
}

void TListColumn::SetAlignment(TAlignment value)
{
    FAlignment = value;
    Changed(false);
}

const TClassInfo& TListColumns::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TListColumns>("TListColumns").Parent<TCollection>());
    return info;
}

TListColumns::TListColumns(TListView* listView) : TCollection(TListColumn::ClassInfo()), FListView(listView) {}

TPersistent* TListColumns::GetOwner() const
{
    return FListView;
}

// A change in one column sets all labels and widths again.
void TListColumns::Update(TCollectionItem*)
{
    if (FListView)
        FListView->RefreshColumns();
}

const TClassInfo& TListView::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TListView>("TListView")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("Columns", &TListView::Columns, &TListView::SetColumns)
                                     .Property("RowSelect", &TListView::RowSelect, &TListView::SetRowSelect)
                                     .Property("ViewStyle", &TListView::ViewStyle, &TListView::SetViewStyle));
    return info;
}

TListView::TListView(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QTreeWidget>(this)), FColumns(std::make_unique<TListColumns>(this))
{
    SetBoundsInternal(0, 0, 250, 150);
    SetTabStop(true);
    // The tree serves as a flat list: rows are top-level items, so no space is needed for expand
    // marks.
    TreeWidget()->setRootIsDecorated(false);
    TreeWidget()->setFocusPolicy(Qt::StrongFocus);
}

TListView::~TListView()
{
    // reset empties the pointer before it destroys the columns, so an Update during that time
    // makes RefreshColumns return at once.
    FColumns.reset();
}

QTreeWidget* TListView::TreeWidget() const
{
    return static_cast<QTreeWidget*>(Widget());
}

void TListView::RefreshColumns()
{
    QTreeWidget* tree = TreeWidget();
    // FColumns is also null while the constructor is still making the collection.
    if (!tree || !FColumns)
        return;
    // A column being constructed joins the collection before it is a TListColumn.
    QStringList labels;
    QList<int> widths;
    for (int i = 0; i < FColumns->Count(); ++i) {
        // Asks the base class for the plain item, so that its type can be tested. An unfinished
        // column still takes its place, with an empty label and a width of 50.
        auto* column = dynamic_cast<TListColumn*>(FColumns->TCollection::Items(i));
        labels << (column ? column->Caption() : QString());
        widths << (column ? column->Width() : 50);
    }
    // At least one column stays, so that rows have somewhere to show. The count is set first
    // because setHeaderLabels does not remove surplus columns.
    tree->setColumnCount(std::max(1, int(labels.size())));
    tree->setHeaderLabels(labels);
    for (int i = 0; i < widths.size(); ++i)
        tree->setColumnWidth(i, widths[i]);
}

// FItems owns the item, and ClearItems makes the returned pointer invalid. The row is built before
// the caller can fill the item, so a caption set afterwards appears with the next RefreshItems.
TListItem* TListView::AddItem()
{
    FItems.push_back(std::make_unique<TListItem>());
    RefreshItems();
    return FItems.back().get();
}

void TListView::ClearItems()
{
    FItems.clear();
    RefreshItems();
}

void TListView::RefreshItems()
{
    QTreeWidget* tree = TreeWidget();
    // Read before clear, which deletes the rows and the current one with them.
    const int current = ItemIndex();
    tree->clear();
    for (const auto& item : FItems) {
        QStringList texts{item->Caption};
        for (int i = 0; i < item->SubItems.Count(); ++i)
            texts << item->SubItems.Get(i);
        // Texts go to columns in order, the caption in column 0 and the sub-items from 1 on. The
        // tree takes over the new row.
        tree->addTopLevelItem(new QTreeWidgetItem(texts));
    }
    // If that row is gone, as after ClearItems, no row is current.
    SetItemIndex(current);
}

int TListView::ItemIndex() const
{
    QTreeWidgetItem* item = TreeWidget()->currentItem();
    // Counted from 0 in the order of FItems, or -1 when no row is current.
    return item ? TreeWidget()->indexOfTopLevelItem(item) : -1;
}

void TListView::SetItemIndex(int value)
{
    // A negative value clears the current row. So does one past the end, for which topLevelItem
    // returns null.
    TreeWidget()->setCurrentItem(value >= 0 ? TreeWidget()->topLevelItem(value) : nullptr);
}
