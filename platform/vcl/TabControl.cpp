/*
 * Puts a QTabBar at the top of a window control and keeps it in step with a string list. A change
 * of the list reaches TabsChanged, which updates the bar; a change of the bar's current tab
 * reaches the handler connected in the constructor, which asks OnChanging and then raises
 * OnChange. FSyncing mutes that handler while code moves the bar, and FLastIndex remembers the
 * last accepted tab so that a refused change can be taken back.
 */
#include "TabControl.h"

#include "Reflection.h"

#include <QTabBar>

const TClassInfo& TTabControl::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TTabControl>("TTabControl")
                                     .Parent<TWinControl>()
                                     .Factory<TComponent*>()
                                     .Property("OwnerDraw", &TTabControl::OwnerDraw, &TTabControl::SetOwnerDraw)
                                     .Default(false)
                                     .Property("TabIndex", &TTabControl::TabIndex, &TTabControl::SetTabIndex)
                                     .Default(-1)
                                     .Property("Tabs", &TTabControl::Tabs, &TTabControl::SetTabs)
                                     .Property("OnChange", &TTabControl::OnChange, &TTabControl::OnChange)
                                     .Property("OnChanging", &TTabControl::OnChanging, &TTabControl::OnChanging));
    return info;
}

TTabControl::TTabControl(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QWidget>(this)), FTabs(std::make_unique<TStringList>())
{
    SetBoundsInternal(0, 0, 289, 193);
    SetTabStop(true);
    FTabBar = new QTabBar(Widget());
    FTabBar->setDrawBase(true);
    FTabBar->setExpanding(false);
    FTabBar->setMouseTracking(true);
    ForwardKeysOf(FTabBar);
    FTabs->OnChange = [this](TObject*) { TabsChanged(); };
    // The bar has already moved when this runs, so a refusal moves it back. With tab 0 accepted
    // and tab 2 clicked, FLastIndex is 0 and index is 2; if OnChanging clears allow, the bar
    // returns to 0 and OnChange is not raised.
    QObject::connect(FTabBar, &QTabBar::currentChanged, FTabBar, [this](int index) {
        if (FSyncing)
            return;
        GuardedCall([this, index] {
            bool allow = true;
            if (OnChanging && FLastIndex >= 0 && FLastIndex != index)
                OnChanging(this, allow);
            if (!allow) {
                // Without the flag, moving back would enter this handler again.
                FSyncing = true;
                FTabBar->setCurrentIndex(FLastIndex);
                FSyncing = false;
                return;
            }
            FLastIndex = index;
            if (OnChange)
                OnChange(this);
        });
    });
    // The bar did not exist when the bounds were set above, so it gets its geometry here.
    Resize();
}

TTabControl::~TTabControl()
{
    // The list's handler captures this control, so it is cut off before the members are destroyed.
    FTabs->OnChange = nullptr;
}

int TTabControl::TabIndex() const
{
    return FTabBar ? FTabBar->currentIndex() : -1;
}

void TTabControl::SetTabIndex(int value)
{
    // A bar with tabs always has a current one: other indexes change nothing.
    if (value < 0 || value >= FTabs->Count())
        return;
    // A change made in code raises neither OnChanging nor OnChange.
    FSyncing = true;
    FTabBar->setCurrentIndex(value);
    FSyncing = false;
    FLastIndex = FTabBar->currentIndex();
}

void TTabControl::SetOwnerDraw(bool value)
{
    FOwnerDraw = value;
    FTabBar->update();
}

// Reuses the tabs by position, so that the selection survives an edit of the lines. If a bar of
// four tabs with tab 3 current shrinks to two lines, index 3 no longer fits and the bar's own
// choice is kept. Either way FLastIndex follows and no event is raised.
void TTabControl::TabsChanged()
{
    if (!FTabBar)
        return;
    const int current = FTabBar->currentIndex();
    FSyncing = true;
    while (FTabBar->count() > FTabs->Count())
        FTabBar->removeTab(FTabBar->count() - 1);
    for (int i = 0; i < FTabs->Count(); ++i) {
        if (i < FTabBar->count())
            FTabBar->setTabText(i, FTabs->Strings(i));
        else
            FTabBar->addTab(FTabs->Strings(i));
    }
    if (current >= 0 && current < FTabBar->count())
        FTabBar->setCurrentIndex(current);
    FSyncing = false;
    FLastIndex = FTabBar->currentIndex();
    // New captions can change the bar's preferred height.
    Resize();
}

QRect TTabControl::TabRect(int index) const
{
    if (!FTabBar || index < 0 || index >= FTabBar->count())
        return QRect();
    return FTabBar->tabRect(index).translated(FTabBar->pos());
}

int TTabControl::IndexOfTabAt(int x, int y) const
{
    if (!FTabBar)
        return -1;
    // The reverse of the shift in TabRect: the point is moved from the control's coordinates into
    // the bar's.
    return FTabBar->tabAt(QPoint(x, y) - FTabBar->pos());
}

void TTabControl::AdjustClientRect(QRect& rect) const
{
    // Uses the same height as Resize, so the children start where the bar ends.
    if (FTabBar)
        rect.setTop(rect.top() + FTabBar->sizeHint().height());
}

void TTabControl::Resize()
{
    if (FTabBar)
        FTabBar->setGeometry(0, 0, Width(), FTabBar->sizeHint().height());
    TWinControl::Resize();
}
