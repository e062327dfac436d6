#pragma once

#include "Controls.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;
class TCustomImageList;
class TCustomTreeView;
class TTreeNodes;

// One node of a tree view. A node owns its children; the data object is
// the caller's (the view's deletion event is the place to free it).
class TTreeNode
{
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();

    const QString& Text() const { return FText; }
    void SetText(const QString& value);
    TObject* Data() const { return FData; }
    void SetData(TObject* value);
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int value) { FSelectedIndex = value; }

    TTreeNode* Parent() const { return FParent; }
    TTreeNodes* Owner() const { return FOwner; }
    TCustomTreeView* TreeView() const;
    int Count() const { return int(FChildren.size()); }
    TTreeNode* Item(int index) const { return FChildren.at(size_t(index)).get(); }
    TTreeNode* GetFirstChild() const { return FChildren.empty() ? nullptr : FChildren.front().get(); }
    TTreeNode* GetNextSibling() const;
    // The position among its siblings.
    int Index() const;
    // 0 for a top-level node.
    int Level() const;

    // Shows an expand button even before the node has children.
    bool HasChildren() const { return FHasChildren || !FChildren.empty(); }
    void SetHasChildren(bool value);
    bool Expanded() const;
    // Expanding asks the view's OnExpanding first, which may add children
    // or refuse.
    void Expand(bool recurse);
    void Collapse(bool recurse);
    void SetExpanded(bool value);
    bool Selected() const;
    void SetSelected(bool value);
    // Frees the node and its children (each through the deletion event).
    void Delete();
    void DeleteChildren();

    QTreeWidgetItem* WidgetItem() const { return FItem; }

private:
    friend class TTreeNodes;
    friend class TCustomTreeView;
    TTreeNode(TTreeNodes* owner, TTreeNode* parent, const QString& text, TObject* data);
    void UpdateIcon();

    TTreeNodes* FOwner;
    TTreeNode* FParent;
    QTreeWidgetItem* FItem = nullptr;
    std::vector<std::unique_ptr<TTreeNode>> FChildren;
    QString FText;
    TObject* FData = nullptr;
    int FImageIndex = -1;
    int FSelectedIndex = -1;
    bool FHasChildren = false;
};

// The nodes of one tree view.
class TTreeNodes
{
public:
    explicit TTreeNodes(TCustomTreeView* owner);
    TTreeNodes(const TTreeNodes&) = delete;
    TTreeNodes& operator=(const TTreeNodes&) = delete;
    ~TTreeNodes();

    TCustomTreeView* Owner() const { return FOwner; }
    // Every node, at every level.
    int Count() const { return FNodeCount; }
    int TopCount() const { return int(FTop.size()); }
    TTreeNode* TopItem(int index) const { return FTop.at(size_t(index)).get(); }
    TTreeNode* GetFirstNode() const { return FTop.empty() ? nullptr : FTop.front().get(); }
    // A new last child of `parent` (a top-level node without one).
    TTreeNode* AddChild(TTreeNode* parent, const QString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const QString& text, TObject* data);
    void Delete(TTreeNode* node);
    void Clear();
    // Nested; the view does not repaint until the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    bool Updating() const { return FUpdateCount > 0; }
    // The node of a widget item of this view; nullptr for none.
    TTreeNode* NodeOf(const QTreeWidgetItem* item) const { return FByItem.value(item, nullptr); }

private:
    friend class TTreeNode;
    friend class TCustomTreeView;
    void Remove(TTreeNode* node);

    TCustomTreeView* FOwner;
    std::vector<std::unique_ptr<TTreeNode>> FTop;
    QHash<const QTreeWidgetItem*, TTreeNode*> FByItem;
    int FNodeCount = 0;
    int FUpdateCount = 0;
    bool FClearing = false;
};

using TTVChangedEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TTVExpandingEvent = std::function<void(TObject* sender, TTreeNode* node, bool& allowExpansion)>;
using TTVExpandedEvent = std::function<void(TObject* sender, TTreeNode* node)>;

// A tree of captioned nodes with optional images.
class TCustomTreeView : public TWinControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TCustomTreeView(TComponent* owner);
    ~TCustomTreeView() override;

    TTreeNodes* Items() const { return FItems.get(); }
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The node at a client point of the tree; nullptr for none.
    TTreeNode* GetNodeAt(int x, int y) const;
    void FullExpand();
    void FullCollapse();

    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);
    // Lines and buttons at the top level.
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value);
    bool ShowLines() const { return FShowLines; }
    void SetShowLines(bool value) { FShowLines = value; }
    bool ShowButtons() const { return FShowButtons; }
    void SetShowButtons(bool value) { FShowButtons = value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool value);
    bool RightClickSelect() const { return FRightClickSelect; }
    void SetRightClickSelect(bool value) { FRightClickSelect = value; }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);

    TTVChangedEvent OnChange;
    TTVExpandingEvent OnExpanding;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    TTVExpandedEvent OnGetImageIndex;
    TTVExpandedEvent OnDeletion;

    QTreeWidget* TreeWidget() const;

protected:
    virtual void Change(TTreeNode* node);
    virtual bool CanExpand(TTreeNode* node);
    virtual void Delete(TTreeNode* node);
    virtual void GetImageIndex(TTreeNode* node);
    void Notification(TComponent* component, TOperation operation) override;

private:
    friend class TTreeNode;
    friend class TTreeNodes;
    void ItemExpanded(QTreeWidgetItem* item);
    void ItemCollapsed(QTreeWidgetItem* item);

    std::unique_ptr<TTreeNodes> FItems;
    TCustomImageList* FImages = nullptr;
    std::unique_ptr<QObject> FViewportFilter;
    bool FReadOnly = false;
    bool FShowRoot = true;
    bool FShowLines = true;
    bool FShowButtons = true;
    bool FHideSelection = true;
    bool FRightClickSelect = false;
    bool FHotTrack = false;
    bool FExpandingInCode = false;
    bool FDestroying = false;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
};

class TTreeView : public TCustomTreeView
{
    TAVORIN_CLASS_INFO

public:
    explicit TTreeView(TComponent* owner);
};

void RegisterPlatformVclTreeViewClasses();
