#pragma once

// The object explorer: a tree of an object graph (object-valued properties,
// containers and their items, optionally plain values) beside or above a
// detail panel that edits the selected node through an object data set:
// an object in one labelled control per property, a container or a query
// in a grid with one row per item.

#include "DBGrids.h"
#include "DBStdCtrls.h"
#include "ExtCtrls.h"
#include "TreeView.h"

#include "Set.h"

#include <functional>
#include <memory>

class TCustomImageList;
class TDataSource;
class TPersaExposer;
class TPersaObject;
class TScrollBox;
class TSplitter;
class TStrings;

enum class TPersaExplorerNodeType { ntProperty, ntObject, ntContainer };
TAVORIN_ENUM_NAMES(TPersaExplorerNodeType, "ntProperty", "ntObject", "ntContainer");
using TPersaExplorerNodeTypes = TSet<TPersaExplorerNodeType>;

enum class TPersaExplorerLayout { loTreeOnly, loDetailOnly, loVertical, loHorizontal };
TAVORIN_ENUM_NAMES(TPersaExplorerLayout, "loTreeOnly", "loDetailOnly", "loVertical", "loHorizontal");

// The data object of a tree node. An object node keeps one reference to
// its persistent object while it lives.
class TPersaExplorerNodeData : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaExplorerNodeData(TPersaExplorerNodeType nodeType, const QString& name, TObject* instance,
                           const QString& value, int level);
    ~TPersaExplorerNodeData() override;

    TPersaExplorerNodeType NodeType() const { return FNodeType; }
    const QString& Name() const { return FName; }
    TObject* Instance() const { return FInstance; }
    const QString& Value() const { return FValue; }
    int Level() const { return FLevel; }
    QString Caption() const { return GetCaption(); }
    int ImageIndex() const { return GetImageIndex(); }

protected:
    virtual QString GetCaption() const;
    virtual int GetImageIndex() const;

private:
    TPersaExplorerNodeType FNodeType;
    QString FName;
    TObject* FInstance;
    QString FValue;
    int FLevel;
    // The object this node keeps alive.
    TPersaObject* FReferenced = nullptr;
};

// The data object of the one child that gives a not yet expanded node its
// expand button. It is no node data: it has no caption, no image and is
// never freed through a node.
class TPersaExplorerPlaceholder : public TObject
{
    TAVORIN_CLASS_INFO

public:
    static TPersaExplorerPlaceholder* Marker();
};

// Inserts a blank before every character that is its own upper case,
// unless one was inserted before the character just before it
// ("DisplayLabel" gives " Display Label", "ABC" gives " AB C").
QString SplitBeforeCapitals(const QString& text);

// A grid whose last column takes the width the others leave.
class TPersaExplorerDBGrid : public TDBGrid
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExplorerDBGrid(TComponent* owner);
    void StretchLastColumn();

protected:
    void Resize() override;
};

// A drop-down list that writes a choice into its field at once; a refused
// value selects the text, takes the focus and goes on to the caller.
class TPersaExplorerDBComboBox : public TDBComboBox
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExplorerDBComboBox(TComponent* owner);

protected:
    void UserChange() override;
};

// The detail editor of containers and queries: a grid over the explorer's
// data source.
class TPersaExplorerContentEditor : public TPanel
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExplorerContentEditor(TComponent* owner);
    // Makes the grid; call once after construction.
    void Initialize();

    TDBGrid* Grid() const { return FGrid; }
    virtual TDataSource* GetDataSource() const;
    virtual void SetDataSource(TDataSource* value);
    TDataSource* DataSource() const { return GetDataSource(); }
    virtual TDBGrid* CreateGrid();
    // Stretches the last column of an explorer grid.
    void Setup();

protected:
    TDBGrid* FGrid = nullptr;
};

class TPersaExplorer;
using TPersaExplorerNodeEvent = std::function<void(TObject* sender, TTreeNode* node)>;
using TPersaExplorerCreateNodeEvent =
    std::function<void(TObject* sender, TTreeNodes* nodes, TTreeNode* parent, TPersaExplorerNodeData* nodeData,
                       TTreeNode*& node)>;
using TPersaExplorerCreateNodeDataEvent =
    std::function<void(TObject* sender, TPersaExplorerNodeType nodeType, const QString& name, TObject* object,
                       const QString& value, TPersaExplorerNodeData*& nodeData)>;
using TPersaExplorerGetAllowedValuesEvent =
    std::function<void(TObject* sender, TObject* object, const QString& propName, TStrings* allowedValues)>;
using TPersaExplorerGetFieldNamesEvent =
    std::function<void(TObject* sender, TObject* object, TStrings* fieldNames)>;
using TPersaExplorerGetNodeTextEvent =
    std::function<void(TObject* sender, TPersaExplorerNodeData* nodeData, QString& text)>;
using TPersaExplorerIncludeNodeEvent =
    std::function<void(TObject* sender, TPersaExplorerNodeData* nodeData, bool& include)>;

class TPersaExplorer : public TCustomControl
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaExplorer(TComponent* owner);
    ~TPersaExplorer() override;
    // Builds the parts; the creators are virtual, so this runs after the
    // constructor (NewExplorer does both).
    virtual void Initialize();

    bool AutoAdjust() const { return FAutoAdjust; }
    void SetAutoAdjust(bool value);
    TCustomImageList* Images() const;
    virtual void SetImages(TCustomImageList* value);
    TPersaExplorerLayout Layout() const { return FLayout; }
    void SetLayout(TPersaExplorerLayout value);
    TPersaExplorerNodeTypes NodeTypes() const { return FNodeTypes; }
    virtual void SetNodeTypes(TPersaExplorerNodeTypes value);
    bool ShowRoot() const { return FShowRoot; }
    void SetShowRoot(bool value);
    TBorderStyle BorderStyle() const;
    virtual void SetBorderStyle(TBorderStyle value);

    TPersaExplorerContentEditor* ContentEditorPanel() const { return FContentEditorPanel; }
    TPanel* ContentView() const { return FContentView; }
    TPanel* DetailPanel() const { return FDetailPanel; }
    TPanel* ObjectView() const { return FObjectView; }
    TPanel* TreePanel() const { return FTreePanel; }
    TPanel* DetailView() const { return FDetailView; }
    void SetDetailViewProperty(TPanel* value) { SetDetailView(value); }
    TPersaExposer* ObjectExposer() const { return FObjectExposer; }
    TDataSource* ObjectSource() const { return FObjectSource; }
    TSplitter* Splitter() const { return FSplitter; }
    TCustomTreeView* TreeView() const { return FTreeView; }
    TControl* ObjectEditorControl() const { return FObjectEditor; }
    TObject* CurrentObject() const;
    void SetCurrentObject(TObject* value);
    TObject* RootObject() const { return FRootObject; }
    virtual void SetRootObject(TObject* value);

    void Clear() { SetRootObject(nullptr); }
    void Refresh();
    void RefreshNode(TTreeNode* node);
    virtual void SetupContentEditor();
    // The names of the detail data set's fields shown by the editors.
    void GetFieldNames(TStrings* names);

    TPersaExplorerNodeEvent OnChangeNode;
    TPersaExplorerCreateNodeEvent OnCreateNode;
    TPersaExplorerCreateNodeDataEvent OnCreateNodeData;
    TPersaExplorerGetAllowedValuesEvent OnGetAllowedValues;
    TPersaExplorerGetFieldNamesEvent OnGetFieldNames;
    TPersaExplorerNodeEvent OnGetImageIndex;
    TPersaExplorerGetNodeTextEvent OnGetNodeText;
    TPersaExplorerIncludeNodeEvent OnIncludeNode;

protected:
    virtual TTreeNode* AddNode(TPersaExplorerNodeType nodeType, TTreeNode* parent, const QString& name,
                               TObject* object, const QString& value);
    virtual void DoChangeNode(TTreeNode* node);
    virtual TPersaExplorerContentEditor* CreateContentEditor(TComponent* owner, TDataSource* dataSource);
    virtual TPersaExposer* CreateObjectExposer();
    virtual TTreeNode* CreateNode(TTreeNodes* nodes, TTreeNode* parent, TPersaExplorerNodeData* nodeData);
    virtual TPersaExplorerNodeData* CreateNodeData(TPersaExplorerNodeType nodeType, const QString& name,
                                                   TObject* object, const QString& value, int level);
    virtual TControl* CreateObjectEditor(TComponent* owner, TDataSource* dataSource);
    virtual TCustomTreeView* CreateTreeView(TComponent* owner);
    virtual void DoGetImageIndex(TTreeNode* node);
    virtual QString GetNodeText(TPersaExplorerNodeData* nodeData);
    virtual bool IncludeNode(TPersaExplorerNodeData* nodeData);
    virtual void SetDetailView(TPanel* value);
    virtual int GetContainerCount(TPersaObject* object);
    virtual TObject* GetContainer(TPersaObject* object, int index);
    void Resize() override;
    void Notification(TComponent* component, TOperation operation) override;
    // The tree panel's share of the control when adjusting (2: a half).
    virtual int TreeShare() const { return 2; }

    // The object editor is released (the exposer's subject cleared).
    void ReleaseObjectEditor();
    void UpdateDetailView(bool skipPost);
    void ArrangeLayout();
    void AdjustTreePanel();
    static TPersaExplorerNodeData* NodeDataOf(const TTreeNode* node);

    TControl* FObjectEditor = nullptr;
    bool FInitialized = false;

private:
    void RebuildTree();
    void PopulateNode(TTreeNode* node, bool addChildren);
    void AddPropertyNodes(TTreeNode* parent, TObject* instance, int& count, bool add);
    void TreeChange(TTreeNode* node);
    void TreeExpanding(TTreeNode* node, bool& allow);
    void TreeGetImageIndex(TTreeNode* node);
    void TreeChangeReaction(TTreeNode* node);
    void AttachTreeChange();
    void DetachTreeChange();

    bool FAutoAdjust = true;
    TPersaExplorerContentEditor* FContentEditorPanel = nullptr;
    TPanel* FContentView = nullptr;
    TPanel* FDetailPanel = nullptr;
    TPanel* FDetailView = nullptr;
    TPersaExplorerLayout FLayout = TPersaExplorerLayout::loTreeOnly;
    TPersaExplorerNodeTypes FNodeTypes{TPersaExplorerNodeType::ntObject, TPersaExplorerNodeType::ntContainer};
    TPersaExposer* FObjectExposer = nullptr;
    TDataSource* FObjectSource = nullptr;
    TPanel* FObjectView = nullptr;
    TObject* FRootObject = nullptr;
    bool FShowRoot = true;
    TSplitter* FSplitter = nullptr;
    TPanel* FTreePanel = nullptr;
    TCustomTreeView* FTreeView = nullptr;
    TBorderStyle FBorderStyle = TBorderStyle::bsSingle;
};

// Makes an explorer of class T and builds its parts.
template <class T>
T* NewExplorer(TComponent* owner)
{
    T* explorer = new T(owner);
    explorer->Initialize();
    return explorer;
}

void RegisterCVFLibVclClasses();
