/*
 * Supplies a spin edit, a list view, a rich edit, and page and tab controls whose tabs can carry
 * close glyphs. The last two share TPzTabCloseButtons, which reaches its control through the
 * callbacks in THost. It filters the events of the Qt tab bar, keeps one rectangle per tab and
 * turns a left release on a glyph into ClosePage or CloseTab. A change in the number of tabs has
 * to be followed by Rebuild, since rectangles are matched to tabs by index alone. Both controls
 * drop the helper in their destructors, because its callbacks point back into them.
 */
#include "PzXComCtrls.h"

#include "Reflection.h"

const TClassInfo& TPzXSpinEdit::ClassInfo()
{
    // The defaults declared here equal the member initialisers in the class, such as bvRaised for
    // BevelInner, so a change to one needs the same change to the other.
    static const TClassInfo info(
        TClassInfoBuilder<TPzXSpinEdit>("TPzXSpinEdit")
            .Parent<TSpinEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXSpinEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXSpinEdit& c) { return c.BoundCaption(); },
                      [](TPzXSpinEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXSpinEdit& c) { return c.BoundLabel(); })
            .Property("BevelInner", &TPzXSpinEdit::BevelInner, &TPzXSpinEdit::BevelInner)
            .Default(TBevelCut::bvRaised)
            .Property("BevelOuter", &TPzXSpinEdit::BevelOuter, &TPzXSpinEdit::BevelOuter)
            .Default(TBevelCut::bvLowered)
            .Property("BorderStyle", &TPzXSpinEdit::BorderStyle, &TPzXSpinEdit::BorderStyle)
            .Default(TBorderStyle::bsSingle)
            .Property("BevelEdges", &TPzXSpinEdit::BevelEdges, &TPzXSpinEdit::BevelEdges)
            .Property("BevelKind", &TPzXSpinEdit::BevelKind, &TPzXSpinEdit::BevelKind)
            .Default(TBevelKind::bkNone)
            .Property("OriginalColor", [](const TPzXSpinEdit& c) { return c.OriginalColor(); },
                      [](TPzXSpinEdit& c, TColor v) { c.SetOriginalColor(v); })
            .Stored(false));
    return info;
}

// Color() is read after the base part is built, so FOriginalColor starts as the colour the control
// is created with.
TPzXSpinEdit::TPzXSpinEdit(TComponent* owner) : TPzXBoundWinHost(owner), FOriginalColor(Color()) {}

// --- List view ------------------------------------------------------------------

#include "PzXTypes.h"

#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QTreeWidget>

// Keeps the tree's selection by stopping left presses that hit no item before the tree handles
// them.
class TPzXListView::TEmptySpaceFilter : public QObject
{
public:
    // The tree is the QObject parent and deletes the filter, so the list view's destructor has
    // nothing to free.
    explicit TEmptySpaceFilter(QTreeWidget* tree) : QObject(tree), FTree(tree) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            auto* me = static_cast<QMouseEvent*>(e);
            // itemAt expects viewport coordinates, and the event has them because the filter sits
            // on the viewport. Returning true ends the event here; a right press on empty space
            // still goes through.
            if (me->button() == Qt::LeftButton && !FTree->itemAt(me->position().toPoint()))
                return true;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    QTreeWidget* FTree;
};

const TClassInfo& TPzXListView::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXListView>("TPzXListView")
            .Parent<TListView>()
            .Factory<TComponent*>()
            .Property("BevelEdges", &TPzXListView::BevelEdges, &TPzXListView::SetBevelEdges)
            .Property("BevelInner", &TPzXListView::BevelInner, &TPzXListView::SetBevelInner)
            .Default(TBevelCut::bvNone)
            .Property("BevelOuter", &TPzXListView::BevelOuter, &TPzXListView::SetBevelOuter)
            .Default(TBevelCut::bvRaised)
            .Property("BorderStyle", &TPzXListView::BorderStyle, &TPzXListView::SetBorderStyle)
            .Default(TBorderStyle::bsNone));
    return info;
}

TPzXListView::TPzXListView(TComponent* owner) : TListView(owner)
{
    FFilter = new TEmptySpaceFilter(TreeWidget());
    // Mouse events of a Qt scroll area arrive at its viewport, so a filter on the tree widget
    // itself would not see these presses.
    TreeWidget()->viewport()->installEventFilter(FFilter);
    SetBorderStyle(TBorderStyle::bsNone);
    FBevelInner = TBevelCut::bvNone;
    FBevelOuter = GetNoBevels() ? TBevelCut::bvNone : TBevelCut::bvRaised;
}

TPzXListView::~TPzXListView() = default;

// While GetNoBevels is on, a running control stores bvNone whatever is asked for, and the
// requested value is not remembered. In the designer the value is kept as given.
void TPzXListView::SetBevelInner(TBevelCut value)
{
    FBevelInner = GetNoBevels() && !ComponentState().Contains(TComponentStateFlag::csDesigning) ? TBevelCut::bvNone
                                                                                                 : value;
}

void TPzXListView::SetBevelOuter(TBevelCut value)
{
    FBevelOuter = GetNoBevels() && !ComponentState().Contains(TComponentStateFlag::csDesigning) ? TBevelCut::bvNone
                                                                                                 : value;
}

void TPzXListView::SetBorderStyle(TBorderStyle value)
{
    // The field is settled first and the Qt frame follows from it, so a bsSingle suppressed by
    // GetNoBorders also gives NoFrame.
    FBorderStyle = GetNoBorders() && !ComponentState().Contains(TComponentStateFlag::csDesigning)
                       ? TBorderStyle::bsNone
                       : value;
    TreeWidget()->setFrameShape(FBorderStyle == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

// --- Page and tab controls with close buttons ----------------------------------

#include "Strings.h"

#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>

namespace {

// The room a close glyph takes after the tab's text.
const QString CloseRoom = QStringLiteral("        ");

} // namespace

// The close glyphs of one tab bar: their rectangles (in the host's client
// coordinates), the one under the mouse, a layer that draws them over the
// tabs, and the left click that closes a tab.
class TPzTabCloseButtons : public QObject
{
public:
    // What the helper asks of its control. All four must be set: they are called without a test,
    // and an empty std::function throws.
    struct THost
    {
        std::function<bool()> Shown;    // close buttons switched on
        std::function<bool()> OwnerDraw;
        std::function<void(int)> Close;
        std::function<void(int, int)> MouseUp;
    };

    TPzTabCloseButtons(QTabBar* bar, QWidget* hostWidget, THost host)
        : FBar(bar), FHostWidget(hostWidget), FHost(std::move(host)), FLayer(new TLayer(this, bar))
    {
        // Without tracking, Qt reports moves only while a button is held, and a glyph could not
        // light up on hover.
        bar->setMouseTracking(true);
        bar->installEventFilter(this);
        // The layer covers the whole bar, so it must let mouse events fall through to the bar,
        // where the filter handles them.
        FLayer->setAttribute(Qt::WA_TransparentForMouseEvents);
        FLayer->setGeometry(bar->rect());
        FLayer->show();
        FLayer->raise();
    }
    ~TPzTabCloseButtons() override
    {
        if (FBar)
            FBar->removeEventFilter(this);
    }

    // Empty rectangles, one per tab (none when off); the glyphs are placed
    // again right away when they are drawn.
    void Rebuild(int count)
    {
        // Starting from empty rectangles means that a tab whose glyph is not drawn cannot be hit,
        // as an empty QRect contains no point.
        FRects = FHost.Shown() ? QList<QRect>(count) : QList<QRect>();
        // Fewer tabs can leave the hot index past the end: index 3 with a new count of 3 goes back
        // to -1.
        if (FHotIndex >= FRects.size())
            FHotIndex = -1;
        Place();
        Repaint();
    }
    bool Drawing() const { return FHost.Shown() && (FHost.OwnerDraw() || IsCustomStyleActive()); }
    // The glyph rectangles of the tabs as they are laid out now.
    void Place()
    {
        if (!Drawing() || !FBar)
            return;
        for (int i = 0; i < FRects.size(); ++i) {
            // The host's count may exceed the bar's; a rectangle without a tab is emptied so that
            // it cannot be hit.
            if (i >= FBar->count()) {
                FRects[i] = QRect();
                continue;
            }
            const QRect tab = FBar->tabRect(i).translated(FBar->mapTo(FHostWidget, QPoint(0, 0)));
            const bool active = i == FBar->currentIndex();
            // For an active tab at x 100, y 0 and 80 wide, right is 175, left 161 and top 4,
            // giving a 14 by 14 glyph. An inactive tab's glyph sits one pixel higher, and a custom
            // style moves left to 160, making it 15 wide.
            const int right = tab.x() + tab.width() - 5;
            const int top = tab.y() + (active ? 4 : 3);
            int left = right - 14;
            if (IsCustomStyleActive())
                --left;
            FRects[i] = QRect(left, top, right - left, 14);
        }
    }
    QRect Rect(int index) const { return index >= 0 && index < FRects.size() ? FRects[index] : QRect(); }
    int Count() const { return int(FRects.size()); }
    int HotIndex() const { return FHotIndex; }
    void Repaint()
    {
        if (FLayer) {
            FLayer->setGeometry(FBar->rect());
            FLayer->raise();
            FLayer->update();
        }
    }
    int IndexAt(const QPoint& hostPoint) const
    {
        for (int i = 0; i < FRects.size(); ++i)
            if (FRects[i].contains(hostPoint))
                return i;
        return -1;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != FBar)
            return QObject::eventFilter(watched, e);
        switch (e->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            Place();
            Repaint();
            break;
        case QEvent::MouseMove:
            // Only under a custom style does Paint draw the hot glyph differently, so the platform
            // look needs no tracking.
            if (IsCustomStyleActive() && Drawing()) {
                const auto* me = static_cast<QMouseEvent*>(e);
                SetHot(IndexAt(FBar->mapTo(FHostWidget, me->position().toPoint())));
            }
            break;
        case QEvent::Enter:
            FHotIndex = -1;
            break;
        case QEvent::Leave:
            SetHot(-1);
            break;
        case QEvent::MouseButtonRelease: {
            const auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() != Qt::LeftButton)
                break;
            // The point is mapped before any callback runs, since closing a tab can change the
            // layout the mapping depends on.
            const QPoint at = FBar->mapTo(FHostWidget, me->position().toPoint());
            GuardedCall([&] {
                if (FHost.Shown()) {
                    const int index = IndexAt(at);
                    if (index >= 0)
                        FHost.Close(index);
                }
                // Follows each left release, whether or not a glyph was hit, and still carries the
                // position taken before the close.
                FHost.MouseUp(at.x(), at.y());
            });
            break;
        }
        default:
            break;
        }
        // QObject's own filter returns false, so the bar still handles the event after the helper
        // has looked at it.
        return QObject::eventFilter(watched, e);
    }

private:
    class TLayer : public QWidget
    {
    public:
        TLayer(TPzTabCloseButtons* owner, QWidget* parent) : QWidget(parent), FOwner(owner) {}

    protected:
        void paintEvent(QPaintEvent*) override { FOwner->Paint(this); }

    private:
        TPzTabCloseButtons* FOwner;
    };

    void SetHot(int index)
    {
        if (index == FHotIndex)
            return;
        FHotIndex = index;
        Repaint();
    }
    void Paint(QWidget* layer)
    {
        if (!Drawing())
            return;
        // Selecting another tab shifts the glyphs by a pixel without a resize, so the rectangles
        // are worked out afresh before drawing.
        Place();
        QPainter painter(layer);
        const QPoint offset = FBar->mapTo(FHostWidget, QPoint(0, 0));
        for (int i = 0; i < FRects.size() && i < FBar->count(); ++i) {
            QStyleOption option;
            option.initFrom(FBar);
            // The stored rectangles are in host coordinates, while the layer lies exactly over the
            // bar, so the bar's offset is taken off: with the bar at (0, 30), y 34 becomes 4.
            option.rect = FRects[i].translated(-offset);
            // initFrom copies the bar's own state; these flags are cleared so that each glyph's
            // look depends on its index. Under a custom style a tab that is neither hot nor
            // current stays without State_Enabled, and the hot test comes first, so a current tab
            // under the mouse is drawn raised.
            option.state &= ~(QStyle::State_MouseOver | QStyle::State_Raised | QStyle::State_Selected |
                              QStyle::State_Enabled | QStyle::State_Sunken);
            if (!IsCustomStyleActive()) {
                // The platform look: one flat glyph on every tab.
                option.state |= QStyle::State_Enabled | QStyle::State_Selected;
            } else if (i == FHotIndex) {
                option.state |= QStyle::State_Enabled | QStyle::State_Raised | QStyle::State_MouseOver;
            } else if (i == FBar->currentIndex()) {
                option.state |= QStyle::State_Enabled | QStyle::State_Selected;
            }
            FBar->style()->drawPrimitive(QStyle::PE_IndicatorTabClose, &option, &painter, FBar);
        }
    }

    // The bar belongs to Qt and the layer is its child, so both can die before this object;
    // QPointer then reads null.
    QPointer<QTabBar> FBar;
    QWidget* FHostWidget;
    THost FHost;
    QPointer<TLayer> FLayer;
    QList<QRect> FRects;
    int FHotIndex = -1;
};

// --- TPzXPageControl

const TClassInfo& TPzXPageControl::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXPageControl>("TPzXPageControl")
            .Parent<TPageControl>()
            .Factory<TComponent*>()
            .Property("OwnerDraw", &TPzXPageControl::OwnerDraw, &TPzXPageControl::SetOwnerDraw)
            .Default(false)
            .Property("ShowCloseButton", &TPzXPageControl::ShowCloseButton, &TPzXPageControl::SetShowCloseButton)
            .Default(false)
            .Property("OnCloseButtonClick", &TPzXPageControl::OnCloseButtonClick,
                      &TPzXPageControl::OnCloseButtonClick));
    return info;
}

TPzXPageControl::TPzXPageControl(TComponent* owner) : TPageControl(owner)
{
    TPzTabCloseButtons::THost host;
    host.Shown = [this] { return FShowCloseButton; };
    host.OwnerDraw = [this] { return FOwnerDraw; };
    host.Close = [this](int index) { ClosePage(index); };
    host.MouseUp = [this](int x, int y) { MouseUp(TMouseButton::mbLeft, TShiftState(), x, y); };
    FButtons = std::make_unique<TPzTabCloseButtons>(TabWidget()->tabBar(), TabWidget(), std::move(host));
    // After every update of the active page.
    QObject::connect(TabWidget(), &QTabWidget::currentChanged, TabWidget(), [this](int) {
        // The current tab can also change while the control is being torn down, when the captions
        // are no longer to be touched.
        if (FButtons && !ComponentState().Contains(TComponentStateFlag::csDestroying))
            GuardedCall([this] { UpdateCloseButtons(); });
    });
}

TPzXPageControl::~TPzXPageControl()
{
    // The lambda's context is the tab widget, not this class, so the connection would outlast this
    // part of the object; it is cut before FButtons goes. The null last argument removes every
    // currentChanged connection that has the tab widget as receiver.
    QObject::disconnect(TabWidget(), &QTabWidget::currentChanged, TabWidget(), nullptr);
    FButtons.reset();
}

void TPzXPageControl::SetShowCloseButton(bool value)
{
    if (value == FShowCloseButton)
        return;
    FShowCloseButton = value;
    UpdateCloseButtons();
}

void TPzXPageControl::SetOwnerDraw(bool value)
{
    FOwnerDraw = value;
    // Comes after the store, because Rebuild asks for the new value through the OwnerDraw
    // callback.
    FButtons->Rebuild(PageCount());
}

void TPzXPageControl::UpdateCloseButtons()
{
    if (!FButtons)
        return;
    // Switching the glyphs off also drops owner drawing, and switching them on again does not
    // bring it back.
    if (!FShowCloseButton)
        FOwnerDraw = false;
    for (int i = 0; i < PageCount(); ++i) {
        // Trimming first keeps repeated calls from piling up blanks: "Page" with eight blanks
        // becomes "Page" and then gets eight again.
        const QString caption = Trim(Pages(i)->Caption());
        Pages(i)->SetCaption(FShowCloseButton ? caption + CloseRoom : caption);
    }
    FButtons->Rebuild(PageCount());
}

void TPzXPageControl::ClosePage(int index)
{
    if (index < 0 || index >= PageCount())
        return;
    TTabSheet* page = Pages(index);
    page->SetParent(nullptr);
    page->SetPageControl(nullptr);
    delete page;
    // The remaining tabs moved: their rectangles are built again.
    UpdateCloseButtons();
    // The handler gets the old index: after closing index 1 of three pages it names the page that
    // followed, and after closing index 2 it is past the end.
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}

QRect TPzXPageControl::CloseButtonRect(int index) const
{
    return FButtons->Rect(index);
}

int TPzXPageControl::CloseButtonCount() const
{
    return FButtons->Count();
}

int TPzXPageControl::HotIndex() const
{
    return FButtons->HotIndex();
}

// --- TPzXTabControl

const TClassInfo& TPzXTabControl::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXTabControl>("TPzXTabControl")
            .Parent<TTabControl>()
            .Factory<TComponent*>()
            .Property("ShowCloseButton", &TPzXTabControl::ShowCloseButton, &TPzXTabControl::SetShowCloseButton)
            .Default(false)
            .Property("OnCloseButtonClick", &TPzXTabControl::OnCloseButtonClick,
                      &TPzXTabControl::OnCloseButtonClick));
    return info;
}

TPzXTabControl::TPzXTabControl(TComponent* owner) : TTabControl(owner)
{
    TPzTabCloseButtons::THost host;
    host.Shown = [this] { return FShowCloseButton; };
    host.OwnerDraw = [this] { return OwnerDraw(); };
    host.Close = [this](int index) { CloseTab(index); };
    host.MouseUp = [this](int x, int y) { MouseUp(TMouseButton::mbLeft, TShiftState(), x, y); };
    FButtons = std::make_unique<TPzTabCloseButtons>(TabBarWidget(), Widget(), std::move(host));
}

TPzXTabControl::~TPzXTabControl()
{
    FButtons.reset();
}

void TPzXTabControl::SetShowCloseButton(bool value)
{
    FShowCloseButton = value;
    UpdateCloseButtons();
}

void TPzXTabControl::UpdateCloseButtons()
{
    if (!FShowCloseButton)
        SetOwnerDraw(false);
    // One update block spans all the tabs, and the catch closes it too, so a throwing SetStrings
    // cannot leave it open. Rebuild waits until the block is closed and the texts are final.
    Tabs()->BeginUpdate();
    try {
        for (int i = 0; i < Tabs()->Count(); ++i) {
            const QString text = Trim(Tabs()->Strings(i));
            Tabs()->SetStrings(i, FShowCloseButton ? text + CloseRoom : text);
        }
    } catch (...) {
        Tabs()->EndUpdate();
        throw;
    }
    Tabs()->EndUpdate();
    FButtons->Rebuild(Tabs()->Count());
}

void TPzXTabControl::CloseTab(int index)
{
    // An index out of range is ignored, and OnCloseButtonClick is not called for it.
    if (index < 0 || index >= Tabs()->Count())
        return;
    Tabs()->Delete(index);
    // The remaining tabs moved: a stale rectangle would close the wrong one.
    FButtons->Rebuild(Tabs()->Count());
    if (OnCloseButtonClick)
        OnCloseButtonClick(this, index);
}

QRect TPzXTabControl::CloseButtonRect(int index) const
{
    return FButtons->Rect(index);
}

int TPzXTabControl::CloseButtonCount() const
{
    return FButtons->Count();
}

int TPzXTabControl::HotIndex() const
{
    return FButtons->HotIndex();
}

const TClassInfo& TPzXRichEdit::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzXRichEdit>("TPzXRichEdit")
            .Parent<TRichEdit>()
            .Factory<TComponent*>()
            .Property("IsEmpty", [](const TPzXRichEdit& c) { return c.IsEmpty(); })
            .Stored(false)
            .Property("BoundCaption", [](const TPzXRichEdit& c) { return c.BoundCaption(); },
                      [](TPzXRichEdit& c, const QString& v) { c.SetBoundCaption(v); })
            .Property("BoundLabel", [](const TPzXRichEdit& c) { return c.BoundLabel(); }));
    return info;
}

TPzXRichEdit::TPzXRichEdit(TComponent* owner) : TPzXBoundWinHost(owner) {}
