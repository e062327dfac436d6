/*
 * Wraps a QTreeWidget in a tree of node objects: a parent node, or the top list of TTreeNodes,
 * owns the nodes, and a node holds its QTreeWidgetItem. FByItem links items to nodes, so that Qt's
 * signals can be turned into events about nodes. Selection and expansion live in the Qt items and
 * are read from there. Expansion from code asks OnExpanding beforehand, while expansion by the
 * user is undone afterwards if refused; FExpandingInCode keeps one change from being handled by
 * both paths. FClearing and FDestroying hold back selection events while nodes are being destroyed
 * in bulk.
 */
#include "TreeView.h"

#include "ImgList.h"
#include "Reflection.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPalette>
#include <QTreeWidget>
#include <algorithm>

// ---- TTreeNode ---------------------------------------------------------------------------------------

TTreeNode::TTreeNode(TTreeNodes* owner, TTreeNode* parent, const QString& text, TObject* data)
    : FOwner(owner), FParent(parent), FText(text), FData(data)
{
    FItem = new QTreeWidgetItem(QStringList{text});
    FItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Recorded before the item enters the tree, so that a signal raised by the insertion can
    // already be matched to this node.
    FOwner->FByItem.insert(FItem, this);
    ++FOwner->FNodeCount;
    if (parent)
        parent->FItem->addChild(FItem);
    else if (QTreeWidget* tree = FOwner->Owner()->TreeWidget())
        tree->addTopLevelItem(FItem);
}

// Children go first, last to first, because deleting a QTreeWidgetItem also deletes the items
// below it and would leave the child nodes with dangling pointers. OnDeletion follows while this
// node's text, data and item still exist, so a handler can read them; by then its children are
// gone.
TTreeNode::~TTreeNode()
{
    while (!FChildren.empty())
        FChildren.pop_back();
    if (TCustomTreeView* view = TreeView())
        view->Delete(this);
    FOwner->FByItem.remove(FItem);
    --FOwner->FNodeCount;
    // Without its tree widget the items are gone already.
    if (FOwner->Owner()->TreeWidget())
        delete FItem;
    FItem = nullptr;
}

TCustomTreeView* TTreeNode::TreeView() const
{
    return FOwner->Owner();
}

void TTreeNode::SetText(const QString& value)
{
    FText = value;
    FItem->setText(0, value);
}

void TTreeNode::SetData(TObject* value)
{
    FData = value;
}

void TTreeNode::SetImageIndex(int value)
{
    FImageIndex = value;
    UpdateIcon();
}

// An empty icon is set when there is no image list or the index is negative, which clears an icon
// set earlier.
void TTreeNode::UpdateIcon()
{
    TCustomImageList* images = TreeView()->Images();
    FItem->setIcon(0, images && FImageIndex >= 0 ? images->GetIcon(FImageIndex) : QIcon());
}

TTreeNode* TTreeNode::GetNextSibling() const
{
    // Top nodes have no parent, and their siblings are in the owner's top list. Among three
    // siblings, index 2 gives 3 < 3, which is false, so the last one returns null.
    const auto& siblings = FParent ? FParent->FChildren : FOwner->FTop;
    const int index = Index();
    return index + 1 < int(siblings.size()) ? siblings[size_t(index + 1)].get() : nullptr;
}

// A linear search, so its cost grows with the number of siblings. The result is -1 while the node
// is in no list, as during the deletion event raised through Remove.
int TTreeNode::Index() const
{
    const auto& siblings = FParent ? FParent->FChildren : FOwner->FTop;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i].get() == this)
            return int(i);
    return -1;
}

// Counts the ancestors: a top node is at level 0, its child at 1.
int TTreeNode::Level() const
{
    int level = 0;
    for (TTreeNode* p = FParent; p; p = p->FParent)
        ++level;
    return level;
}

// With true, the expand sign shows even on a node without children, so that OnExpanding can add
// them at the first expansion. With false, the sign follows the real children.
void TTreeNode::SetHasChildren(bool value)
{
    FHasChildren = value;
    FItem->setChildIndicatorPolicy(value ? QTreeWidgetItem::ShowIndicator
                                         : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

bool TTreeNode::Expanded() const
{
    return FItem->isExpanded();
}

void TTreeNode::Expand(bool recurse)
{
    SetExpanded(true);
    // The children are read after this node's expansion, so nodes added by OnExpanding are
    // included. The index and the size are checked again at each step, since a handler may add
    // more while the loop runs. A refusal for this node does not stop the descent.
    if (recurse)
        for (size_t i = 0; i < FChildren.size(); ++i)
            FChildren[i]->Expand(true);
}

void TTreeNode::Collapse(bool recurse)
{
    SetExpanded(false);
    if (recurse)
        for (const auto& child : FChildren)
            child->Collapse(true);
}

// Does nothing when the state already matches, so no event is raised twice. Expanding asks
// CanExpand first and leaves the item alone on a refusal; collapsing is not asked about.
void TTreeNode::SetExpanded(bool value)
{
    if (value == Expanded())
        return;
    TCustomTreeView* view = TreeView();
    if (value && !view->CanExpand(this))
        return;
    // Qt signals the change during setExpanded. The flag makes ItemExpanded and ItemCollapsed
    // ignore it, since the question was asked above and the event is raised below. The old value
    // is put back rather than false, because this may run inside a handler called by ItemExpanded.
    const bool saved = view->FExpandingInCode;
    view->FExpandingInCode = true;
    FItem->setExpanded(value);
    view->FExpandingInCode = saved;
    if (value && view->OnExpanded)
        view->OnExpanded(view, this);
    if (!value && view->OnCollapsed)
        view->OnCollapsed(view, this);
}

bool TTreeNode::Selected() const
{
    return TreeView()->Selected() == this;
}

// Deselecting a node that is not the selected one leaves the selection as it is.
void TTreeNode::SetSelected(bool value)
{
    if (value)
        TreeView()->SetSelected(this);
    else if (Selected())
        TreeView()->SetSelected(nullptr);
}

// Destroys this node and its subtree, so the pointer must not be used after the call.
void TTreeNode::Delete()
{
    FOwner->Delete(this);
}

void TTreeNode::DeleteChildren()
{
    while (!FChildren.empty())
        FChildren.pop_back();
}

// ---- TTreeNodes --------------------------------------------------------------------------------------

TTreeNodes::TTreeNodes(TCustomTreeView* owner) : FOwner(owner) {}

TTreeNodes::~TTreeNodes()
{
    Clear();
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text)
{
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const QString& text, TObject* data)
{
    std::unique_ptr<TTreeNode> node(new TTreeNode(this, parent, text, data));
    // The raw pointer is taken before the move, which empties the unique_ptr.
    TTreeNode* result = node.get();
    (parent ? parent->FChildren : FTop).push_back(std::move(node));
    // Asked after the node is in its list, so that an OnGetImageIndex handler sees its final
    // parent and index.
    FOwner->GetImageIndex(result);
    return result;
}

void TTreeNodes::Remove(TTreeNode* node)
{
    auto& siblings = node->FParent ? node->FParent->FChildren : FTop;
    auto it = std::find_if(siblings.begin(), siblings.end(), [node](const auto& p) { return p.get() == node; });
    if (it == siblings.end())
        return;
    // Taken out of the list first, so that the deletion event sees a
    // consistent tree.
    std::unique_ptr<TTreeNode> owned = std::move(*it);
    siblings.erase(it);
    owned.reset();
}

void TTreeNodes::Delete(TTreeNode* node)
{
    // Null and nodes of another tree are ignored.
    if (node && node->FOwner == this)
        Remove(node);
}

// Takes the top nodes from the end, each out of the list before it is destroyed, as Remove does.
void TTreeNodes::Clear()
{
    // Saved and restored rather than set to false, so that a Clear called from a deletion event
    // does not end the silence of the outer one.
    const bool saved = FClearing;
    FClearing = true;
    while (!FTop.empty()) {
        std::unique_ptr<TTreeNode> owned = std::move(FTop.back());
        FTop.pop_back();
        owned.reset();
    }
    FClearing = saved;
}

// Calls nest: of two BeginUpdate calls the first stops the painting, and the second EndUpdate
// starts it again.
void TTreeNodes::BeginUpdate()
{
    if (FUpdateCount++ == 0)
        if (QTreeWidget* tree = FOwner->TreeWidget())
            tree->setUpdatesEnabled(false);
}

void TTreeNodes::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored, so the count stays at zero or above.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        if (QTreeWidget* tree = FOwner->TreeWidget())
            tree->setUpdatesEnabled(true);
}

// ---- TCustomTreeView ---------------------------------------------------------------------------------

namespace {

// Mouse presses and double clicks land on the tree's viewport.
class TTreeViewportFilter : public QObject
{
public:
    explicit TTreeViewportFilter(TCustomTreeView* view) : FView(view) {}
    TCustomTreeView* FView;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The view sets FView to null when its destruction begins; later events then pass through.
        if (!FView)
            return false;
        if (e->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(e);
            // The item view would select on any button; the platform's
            // tree selects on a right press only when asked to.
            if (me->button() == Qt::RightButton) {
                if (FView->RightClickSelect()) {
                    QTreeWidgetItem* item = FView->TreeWidget()->itemAt(me->position().toPoint());
                    if (TTreeNode* node = FView->Items()->NodeOf(item))
                        GuardedCall([&] { FView->SetSelected(node); });
                }
                // The press is swallowed whether or not a node was selected, so the item view's
                // own selection code does not see it.
                return true;
            }
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            if (FView->OnDblClick)
                GuardedCall([&] { FView->OnDblClick(FView); });
        }
        // Double clicks and other events go on to the tree after the handler has run, so its
        // built-in behaviour stays.
        return false;
    }
};

} // namespace

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TCustomTreeView, TWinControl)

TCustomTreeView::TCustomTreeView(TComponent* owner)
    : TWinControl(owner, new TControlWidget<QTreeWidget>(this)), FItems(std::make_unique<TTreeNodes>(this))
{
    SetBoundsInternal(0, 0, 121, 97);
    SetTabStop(true);
    QTreeWidget* tree = TreeWidget();
    tree->setFocusPolicy(Qt::StrongFocus);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setRootIsDecorated(FShowRoot);
    FViewportFilter = std::make_unique<TTreeViewportFilter>(this);
    tree->viewport()->installEventFilter(FViewportFilter.get());
    QObject::connect(tree, &QTreeWidget::currentItemChanged, tree, [this](QTreeWidgetItem* current, QTreeWidgetItem*) {
        // Deleting the current item makes Qt choose another one. During a bulk deletion those
        // passing choices are not reported.
        if (FDestroying || FItems->FClearing)
            return;
        TTreeNode* node = FItems->NodeOf(current);
        GuardedCall([&] { Change(node); });
    });
    QObject::connect(tree, &QTreeWidget::itemExpanded, tree, [this](QTreeWidgetItem* item) { ItemExpanded(item); });
    QObject::connect(tree, &QTreeWidget::itemCollapsed, tree, [this](QTreeWidgetItem* item) { ItemCollapsed(item); });
}

// The filter and the signals are cut off first, then the nodes are cleared while the view and its
// widget still exist, so OnDeletion is still raised for the nodes that are left.
TCustomTreeView::~TCustomTreeView()
{
    FDestroying = true;
    if (FViewportFilter)
        static_cast<TTreeViewportFilter*>(FViewportFilter.get())->FView = nullptr;
    // The constructor's connections use the tree as both sender and context, so this call removes
    // them.
    if (QTreeWidget* tree = TreeWidget())
        QObject::disconnect(tree, nullptr, tree, nullptr);
    FItems->Clear();
}

QTreeWidget* TCustomTreeView::TreeWidget() const
{
    // The cast relies on the constructor having passed a TControlWidget<QTreeWidget> to the base.
    // Several callers test the result for null before using it.
    return static_cast<QTreeWidget*>(Widget());
}

TTreeNode* TCustomTreeView::Selected() const
{
    QTreeWidget* tree = TreeWidget();
    return tree ? FItems->NodeOf(tree->currentItem()) : nullptr;
}

void TCustomTreeView::SetSelected(TTreeNode* node)
{
    // Setting the current item raises currentItemChanged, so a selection made in code reaches
    // OnChange as a click does. Null clears the selection.
    if (QTreeWidget* tree = TreeWidget())
        tree->setCurrentItem(node ? node->WidgetItem() : nullptr);
}

TTreeNode* TCustomTreeView::GetNodeAt(int x, int y) const
{
    QTreeWidget* tree = TreeWidget();
    // itemAt expects viewport coordinates, which are offset by the frame: with a frame of one
    // pixel, (10, 10) becomes (9, 9).
    return FItems->NodeOf(tree->itemAt(tree->viewport()->mapFrom(tree, QPoint(x, y))));
}

void TCustomTreeView::FullExpand()
{
    for (int i = 0; i < FItems->TopCount(); ++i)
        FItems->TopItem(i)->Expand(true);
}

void TCustomTreeView::FullCollapse()
{
    for (int i = 0; i < FItems->TopCount(); ++i)
        FItems->TopItem(i)->Collapse(true);
}

void TCustomTreeView::SetImages(TCustomImageList* value)
{
    if (FImages == value)
        return;
    // The notification request moves from the old list to the new one, so that Notification can
    // drop the pointer when the list is destroyed.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = value;
    if (FImages)
        FImages->FreeNotification(this);
    // A std::function, because the lambda calls itself to reach the nodes below.
    std::function<void(TTreeNode*)> refresh = [&](TTreeNode* node) {
        node->UpdateIcon();
        for (int i = 0; i < node->Count(); ++i)
            refresh(node->Item(i));
    };
    for (int i = 0; i < FItems->TopCount(); ++i)
        refresh(FItems->TopItem(i));
}

void TCustomTreeView::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // Keeps UpdateIcon from using a destroyed list.
    if (operation == TOperation::opRemove && component == FImages)
        FImages = nullptr;
}

void TCustomTreeView::SetReadOnly(bool value)
{
    FReadOnly = value;
}

void TCustomTreeView::SetShowRoot(bool value)
{
    FShowRoot = value;
    if (QTreeWidget* tree = TreeWidget())
        tree->setRootIsDecorated(value);
}

// Sets the selection colours for a tree in an inactive window. With true they are the style's
// standard inactive colours; with false they are copied from the active group, so the selection
// looks the same in both states.
void TCustomTreeView::SetHideSelection(bool value)
{
    FHideSelection = value;
    QTreeWidget* tree = TreeWidget();
    if (!tree)
        return;
    QPalette palette = tree->palette();
    const QPalette standard = tree->style() ? tree->style()->standardPalette() : palette;
    if (value) {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, standard.color(QPalette::Inactive, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         standard.color(QPalette::Inactive, QPalette::HighlightedText));
    } else {
        palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
        palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                         palette.color(QPalette::Active, QPalette::HighlightedText));
    }
    tree->setPalette(palette);
}

void TCustomTreeView::SetHotTrack(bool value)
{
    FHotTrack = value;
    if (QTreeWidget* tree = TreeWidget())
        tree->setMouseTracking(value);
}

void TCustomTreeView::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    if (QTreeWidget* tree = TreeWidget())
        tree->setFrameShape(value == TBorderStyle::bsSingle ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TCustomTreeView::Change(TTreeNode* node)
{
    if (OnChange)
        OnChange(this, node);
}

bool TCustomTreeView::CanExpand(TTreeNode* node)
{
    bool allow = true;
    if (OnExpanding)
        OnExpanding(this, node, allow);
    return allow;
}

void TCustomTreeView::Delete(TTreeNode* node)
{
    if (OnDeletion)
        OnDeletion(this, node);
}

void TCustomTreeView::GetImageIndex(TTreeNode* node)
{
    if (OnGetImageIndex)
        OnGetImageIndex(this, node);
    node->UpdateIcon();
}

// Handles an expansion made by the user. The item is already open when Qt signals it, so a refusal
// closes it again. The flag is set meanwhile so that this closing raises no OnCollapsed.
void TCustomTreeView::ItemExpanded(QTreeWidgetItem* item)
{
    if (FExpandingInCode || FDestroying)
        return;
    TTreeNode* node = FItems->NodeOf(item);
    if (!node)
        return;
    GuardedCall([&] {
        bool allowed = false;
        const bool saved = FExpandingInCode;
        FExpandingInCode = true;
        try {
            // If OnExpanding throws, the item is closed as for a refusal and the flag is restored
            // before the exception goes on; a flag left set would mute later expansions by the
            // user.
            allowed = CanExpand(node);
        } catch (...) {
            item->setExpanded(false);
            FExpandingInCode = saved;
            throw;
        }
        if (!allowed)
            item->setExpanded(false);
        // Restored before OnExpanded, so a handler runs with the flag as it was on entry.
        FExpandingInCode = saved;
        if (allowed && OnExpanded)
            OnExpanded(this, node);
    });
}

void TCustomTreeView::ItemCollapsed(QTreeWidgetItem* item)
{
    // Collapses made by SetExpanded or by a refused expansion end here; the first raises
    // OnCollapsed itself.
    if (FExpandingInCode || FDestroying)
        return;
    if (TTreeNode* node = FItems->NodeOf(item); node && OnCollapsed)
        GuardedCall([&] { OnCollapsed(this, node); });
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TTreeView, TCustomTreeView)

TTreeView::TTreeView(TComponent* owner) : TCustomTreeView(owner) {}

void RegisterPlatformVclTreeViewClasses()
{
    for (const TClassInfo* info : {&TCustomTreeView::ClassInfo(), &TTreeView::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}
