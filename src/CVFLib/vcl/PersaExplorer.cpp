/*
 * Shows an object graph as a tree, with an editor for the selected node beside or below it.
 * Initialize builds the child controls and has to run first, because rebuilding, selecting and
 * laying out return at once before it. Nodes are filled lazily: AddNode creates a node with its
 * data, PopulateNode gives it either real children or a placeholder, and expanding replaces the
 * placeholder. A selection change goes through TreeChangeReaction to UpdateDetailView, which
 * points the one shared data set at the selected container, query or object and shows the matching
 * view. Posting or deleting in that data set rebuilds the tree.
 */
#include "PersaExplorer.h"

#include "PersaPresentation.h"

#include "DBCtrls.h"
#include "DataSource.h"
#include "Fields.h"
#include "PersaContainer.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaQuery.h"
#include "PersaRtti.h"
#include "PersaStreamable.h"
#include "Reflection.h"
#include "Splitter.h"
#include "StdCtrls.h"
#include "StringList.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

// ---- Node data ---------------------------------------------------------------------------------------

const TClassInfo& TPersaExplorerNodeData::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TPersaExplorerNodeData"), &TObject::ClassInfo());
    return info;
}

// Only an ntObject node whose instance is a TPersaObject takes a reference. Container and query
// nodes keep a plain pointer, so their instance has to outlive the node.
TPersaExplorerNodeData::TPersaExplorerNodeData(TPersaExplorerNodeType nodeType, const QString& name,
                                               TObject* instance, const QString& value, int level)
    : FNodeType(nodeType), FName(name), FInstance(instance), FValue(value), FLevel(level)
{
    if (nodeType == TPersaExplorerNodeType::ntObject)
        if (auto* object = dynamic_cast<TPersaObject*>(instance)) {
            object->AddRef();
            FReferenced = object;
        }
}

// Gives back the reference the constructor took. This may be the last one, so the instance must
// not be used once its node is deleted unless something else holds it.
TPersaExplorerNodeData::~TPersaExplorerNodeData()
{
    if (FReferenced)
        FReferenced->_Release();
}

// Joins name, class, identity and value, leaving out the parts that are empty. Name "Customer"
// with a TCustomer of Id "42" and caption "Blue" gives "Customer: TCustomer('42'), 'Blue'". A
// property node without an instance, named "City" with value "Rome", gives "City = Rome".
QString TPersaExplorerNodeData::GetCaption() const
{
    QString caption = FName;
    if (FInstance) {
        if (!FName.isEmpty())
            caption += QStringLiteral(": ");
        caption += FInstance->ClassName();
        if (auto* object = dynamic_cast<TPersaObject*>(FInstance)) {
            const QString id = object->Id();
            if (!id.isEmpty())
                caption += QStringLiteral("('") + id + QStringLiteral("')");
            const QString objectCaption = object->Caption();
            // A caption equal to the Id is dropped, or the same text would appear twice.
            if (!objectCaption.isEmpty() && objectCaption != id)
                caption += QStringLiteral(", '") + objectCaption + u'\'';
        } else if (auto* container = dynamic_cast<TPersaContainer*>(FInstance)) {
            caption += u'(' + container->RequiredClassName() + u')';
        } else if (auto* query = dynamic_cast<TPersaQuery*>(FInstance)) {
            caption += u'(' + query->ObjectClassName() + u')';
        } else if (auto* streamable = dynamic_cast<TPersaNamedList*>(FInstance)) {
            if (!streamable->Name().isEmpty())
                caption += QStringLiteral("('") + streamable->Name() + QStringLiteral("')");
        }
    }
    if (!FValue.isEmpty())
        caption += QStringLiteral(" = ") + FValue;
    return caption;
}

// The ordinal of the node type is the image index, so the image list has to follow the order of
// the enumeration unless OnGetImageIndex assigns other indexes.
int TPersaExplorerNodeData::GetImageIndex() const
{
    return int(FNodeType);
}

// One static marker serves every unfilled node. It is recognised by its address, belongs to no
// node and must never be deleted.
TAVORIN_DEFINE_CLASS_INFO(TPersaExplorerPlaceholder, TObject)

TPersaExplorerPlaceholder* TPersaExplorerPlaceholder::Marker()
{
    static TPersaExplorerPlaceholder marker;
    return &marker;
}

// Puts a space before a character that equals its own upper case, unless one was just put before
// the previous character. "OrderID" becomes " Order ID": the space before "I" suppresses the one
// before "D". The result starts with a space when the first character is a capital, and digits
// count as capitals because toUpper leaves them unchanged.
QString SplitBeforeCapitals(const QString& text)
{
    QString result;
    bool insertedBeforePrevious = false;
    for (const QChar ch : text) {
        bool inserted = false;
        if (ch == ch.toUpper() && !insertedBeforePrevious) {
            result += u' ';
            inserted = true;
        }
        result += ch;
        insertedBeforePrevious = inserted;
    }
    return result;
}

// ---- Grid, combo box and content editor --------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPersaExplorerDBGrid, TDBGrid)

TPersaExplorerDBGrid::TPersaExplorerDBGrid(TComponent* owner) : TDBGrid(owner) {}

// Gives the last column the width the others leave over. With a client width of 400, other columns
// totalling 150 and a scroll bar of 16, it gets 400 - 150 - 16 - 11 = 223.
void TPersaExplorerDBGrid::StretchLastColumn()
{
    const int count = Columns()->Count();
    if (count == 0)
        return;
    int others = 0;
    for (int i = 0; i < count - 1; ++i)
        others += Columns()->Items(i)->Width();
    // The scroll bar's width is set aside whether or not the bar is showing. Without an
    // application style, 16 stands in for it.
    const int scrollBar = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    Columns()->Items(count - 1)->SetWidth(ClientWidth() - others - scrollBar - 11);
}

void TPersaExplorerDBGrid::Resize()
{
    TDBGrid::Resize();
    StretchLastColumn();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPersaExplorerDBComboBox, TDBComboBox)

TPersaExplorerDBComboBox::TPersaExplorerDBComboBox(TComponent* owner) : TDBComboBox(owner) {}

// Writes a choice to the data set at once instead of waiting for the focus to leave. If the data
// set rejects the value, the text is selected and the focus returns here, so the user can correct
// it, and the exception travels on.
void TPersaExplorerDBComboBox::UserChange()
{
    TDBComboBox::UserChange();
    try {
        DataLink()->UpdateRecord();
    } catch (...) {
        // A combo box that is not editable has no line edit, hence the second test.
        if (auto* box = qobject_cast<QComboBox*>(Widget()); box && box->lineEdit())
            box->lineEdit()->selectAll();
        if (CanFocus())
            SetFocus();
        throw;
    }
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPersaExplorerContentEditor, TPanel)

TPersaExplorerContentEditor::TPersaExplorerContentEditor(TComponent* owner) : TPanel(owner)
{
    SetBevelOuter(TBevelCut::bvNone);
    SetBevelInner(TBevelCut::bvNone);
}

// Creates the grid once; later calls change nothing. It has to run before SetDataSource, which
// drops its value while there is no grid.
void TPersaExplorerContentEditor::Initialize()
{
    if (FGrid)
        return;
    FGrid = CreateGrid();
    FGrid->SetParent(this);
    FGrid->SetAlign(TAlign::alClient);
}

TDataSource* TPersaExplorerContentEditor::GetDataSource() const
{
    return FGrid ? FGrid->DataSource() : nullptr;
}

void TPersaExplorerContentEditor::SetDataSource(TDataSource* value)
{
    if (FGrid)
        FGrid->SetDataSource(value);
}

TDBGrid* TPersaExplorerContentEditor::CreateGrid()
{
    return new TPersaExplorerDBGrid(this);
}

// Runs after the columns have been built. A grid that is not a TPersaExplorerDBGrid keeps its
// column widths.
void TPersaExplorerContentEditor::Setup()
{
    if (auto* grid = dynamic_cast<TPersaExplorerDBGrid*>(FGrid))
        grid->StretchLastColumn();
}

// ---- Explorer ----------------------------------------------------------------------------------------

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPersaExplorer, TCustomControl)

TPersaExplorer::TPersaExplorer(TComponent* owner) : TCustomControl(owner)
{
    SetBounds(Left(), Top(), 200, 200);
}

TPersaExplorer::~TPersaExplorer()
{
    // The tree's nodes hold references to objects: they go first, without
    // selection reactions.
    if (FTreeView) {
        FTreeView->OnChange = nullptr;
        FTreeView->OnExpanding = nullptr;
        FTreeView->OnGetImageIndex = nullptr;
        // OnDeletion is deliberately left set, because Clear relies on it to free the node data
        // and so release the objects.
        FTreeView->Items()->Clear();
    }
    if (FObjectExposer) {
        // Both handlers capture this and rebuild the tree, which must not happen while the
        // explorer is being destroyed.
        FObjectExposer->AfterPost = nullptr;
        FObjectExposer->AfterDelete = nullptr;
    }
}

void TPersaExplorer::Initialize()
{
    if (FInitialized)
        return;
    // Set before the parts exist because ArrangeLayout, called at the end, does nothing while the
    // flag is false.
    FInitialized = true;
    // 1. The detail data set and its source.
    FObjectExposer = CreateObjectExposer();
    // An edit can change captions, and a delete can remove objects the tree shows, so both rebuild
    // it.
    FObjectExposer->AfterPost = [this](TDataSet*) { Refresh(); };
    FObjectExposer->AfterDelete = [this](TDataSet*) { Refresh(); };
    FObjectSource = new TDataSource(this);
    FObjectSource->SetDataSet(FObjectExposer);

    // 2. The tree.
    FTreePanel = new TPanel(this);
    FTreePanel->SetBevelOuter(TBevelCut::bvNone);
    FTreePanel->SetBevelInner(TBevelCut::bvNone);
    FTreePanel->SetCaption(QString());
    FTreePanel->SetHeight(Height() / 2);
    FTreePanel->SetParent(this);
    FTreePanel->SetAlign(TAlign::alTop);
    FTreeView = CreateTreeView(this);
    FTreeView->SetParent(FTreePanel);
    FTreeView->SetHideSelection(false);
    FTreeView->SetAlign(TAlign::alClient);
    FTreeView->SetBorderStyle(FBorderStyle);
    AttachTreeChange();
    FTreeView->OnExpanding = [this](TObject*, TTreeNode* node, bool& allow) { TreeExpanding(node, allow); };
    FTreeView->OnGetImageIndex = [this](TObject*, TTreeNode* node) { TreeGetImageIndex(node); };

    // 3. The splitter.
    FSplitter = new TSplitter(this);
    FSplitter->SetAutoSnap(false);
    FSplitter->SetMinSize(30);
    FSplitter->SetTop(FTreePanel->Height() + 1);
    FSplitter->SetParent(this);
    FSplitter->SetAlign(TAlign::alTop);

    // 4. The detail panel with its two views.
    FDetailPanel = new TPanel(this);
    FDetailPanel->SetBevelOuter(TBevelCut::bvNone);
    FDetailPanel->SetBevelInner(TBevelCut::bvNone);
    FDetailPanel->SetCaption(QString());
    FDetailPanel->SetHeight(Height() / 2);
    FDetailPanel->SetParent(this);
    FDetailPanel->SetAlign(TAlign::alClient);
    FObjectView = new TPanel(this);
    FObjectView->SetBevelOuter(TBevelCut::bvNone);
    FObjectView->SetBevelInner(TBevelCut::bvNone);
    FObjectView->SetCaption(QString());
    FObjectView->SetVisible(false);
    FObjectView->SetParent(FDetailPanel);
    FContentView = new TPanel(this);
    FContentView->SetBevelOuter(TBevelCut::bvNone);
    FContentView->SetBevelInner(TBevelCut::bvNone);
    FContentView->SetCaption(QString());
    FContentView->SetVisible(false);
    FContentView->SetParent(FDetailPanel);
    // The content editor receives its data source here, so FObjectSource has to exist by now. The
    // object editor is made later, once for each object shown.
    FContentEditorPanel = CreateContentEditor(this, FObjectSource);
    FContentEditorPanel->SetParent(FContentView);
    FContentEditorPanel->SetAlign(TAlign::alClient);

    // 5. The layout.
    ArrangeLayout();
}

// Takes the data set's default options without eoAutoApply and clears the field options.
// UpdateDetailView posts pending edits itself before it moves to another node.
TPersaExposer* TPersaExplorer::CreateObjectExposer()
{
    auto* exposer = new TPersaExposer(this);
    TPersaExposerOptions options = exposer->Options();
    options.Exclude(TPersaExposerOption::eoAutoApply);
    exposer->SetOptions(options);
    exposer->SetFieldOptions({});
    return exposer;
}

TCustomTreeView* TPersaExplorer::CreateTreeView(TComponent* owner)
{
    auto* tree = new TTreeView(owner);
    tree->SetReadOnly(true);
    tree->SetShowRoot(FShowRoot);
    // The node data goes with its node; a placeholder frees nothing.
    tree->OnDeletion = [](TObject*, TTreeNode* node) {
        TObject* data = node->Data();
        // The node is pointed at the marker before its data is deleted, so nothing that looks at
        // the node during the deletion meets a freed pointer.
        node->SetData(TPersaExplorerPlaceholder::Marker());
        if (auto* nodeData = dynamic_cast<TPersaExplorerNodeData*>(data))
            delete nodeData;
    };
    return tree;
}

TPersaExplorerContentEditor* TPersaExplorer::CreateContentEditor(TComponent* owner, TDataSource* dataSource)
{
    auto* editor = new TPersaExplorerContentEditor(owner);
    editor->Initialize();
    editor->SetDataSource(dataSource);
    return editor;
}

// Yields null for a null node and for a placeholder, whose class is not the node data class.
// Callers depend on this to pass over unfilled children.
TPersaExplorerNodeData* TPersaExplorer::NodeDataOf(const TTreeNode* node)
{
    return node ? dynamic_cast<TPersaExplorerNodeData*>(node->Data()) : nullptr;
}

// Attaching and detaching come in pairs around selections made by code. The caller then starts the
// reaction itself, so the detail view is updated once and not for intermediate states.
void TPersaExplorer::AttachTreeChange()
{
    FTreeView->OnChange = [this](TObject*, TTreeNode* node) { TreeChange(node); };
}

void TPersaExplorer::DetachTreeChange()
{
    FTreeView->OnChange = nullptr;
}

TCustomImageList* TPersaExplorer::Images() const
{
    return FTreeView ? FTreeView->Images() : nullptr;
}

void TPersaExplorer::SetImages(TCustomImageList* value)
{
    if (FTreeView)
        FTreeView->SetImages(value);
}

TBorderStyle TPersaExplorer::BorderStyle() const
{
    return FBorderStyle;
}

void TPersaExplorer::SetBorderStyle(TBorderStyle value)
{
    FBorderStyle = value;
    if (FTreeView)
        FTreeView->SetBorderStyle(value);
}

void TPersaExplorer::SetAutoAdjust(bool value)
{
    FAutoAdjust = value;
    if (value)
        AdjustTreePanel();
}

// The detail view is updated first, under the new layout. Going to loTreeOnly posts pending edits
// and drops the subject; coming back from it loads the selected node again. Only then are the
// panels arranged.
void TPersaExplorer::SetLayout(TPersaExplorerLayout value)
{
    if (value == FLayout)
        return;
    FLayout = value;
    if (FInitialized) {
        UpdateDetailView(false);
        ArrangeLayout();
        AdjustTreePanel();
    }
}

// Takes the three parts off the explorer, sets visibility, bounds and alignment, and puts them
// back in the order tree, splitter, detail. Without a parent they cannot be realigned one by one
// against half-changed neighbours.
void TPersaExplorer::ArrangeLayout()
{
    if (!FInitialized)
        return;
    TControl* parts[] = {FTreePanel, FSplitter, FDetailPanel};
    for (TControl* part : parts) {
        part->SetParent(nullptr);
        part->SetAlign(TAlign::alNone);
    }
    try {
        const bool tree = FLayout != TPersaExplorerLayout::loDetailOnly;
        const bool detail = FLayout != TPersaExplorerLayout::loTreeOnly;
        FTreePanel->SetVisible(tree);
        FDetailPanel->SetVisible(detail);
        FSplitter->SetVisible(tree && detail);
        switch (FLayout) {
        case TPersaExplorerLayout::loTreeOnly: FTreePanel->SetAlign(TAlign::alClient); break;
        case TPersaExplorerLayout::loDetailOnly: FDetailPanel->SetAlign(TAlign::alClient); break;
        case TPersaExplorerLayout::loVertical:
            FTreePanel->SetBounds(0, 0, ClientWidth(), ClientHeight() / 2);
            FTreePanel->SetAlign(TAlign::alTop);
            // The splitter starts just past the tree panel so that the top alignment stacks it
            // underneath. With a client height of 400 the panel takes 200 and the splitter starts
            // at 201.
            FSplitter->SetBounds(0, FTreePanel->Height() + 1, ClientWidth(), 3);
            FSplitter->SetAlign(TAlign::alTop);
            FDetailPanel->SetAlign(TAlign::alClient);
            break;
        case TPersaExplorerLayout::loHorizontal:
            FTreePanel->SetBounds(0, 0, ClientWidth() / 2, ClientHeight());
            FTreePanel->SetAlign(TAlign::alLeft);
            FSplitter->SetBounds(FTreePanel->Width() + 1, 0, 3, ClientHeight());
            FSplitter->SetAlign(TAlign::alLeft);
            FDetailPanel->SetAlign(TAlign::alClient);
            break;
        }
    } catch (...) {
        // The parts go back on the explorer even after a failure, otherwise they would stay
        // detached and vanish from it.
        for (TControl* part : parts)
            part->SetParent(this);
        throw;
    }
    for (TControl* part : parts)
        part->SetParent(this);
}

// TreeShare is a divisor: a client height of 600 and a share of 3 give the tree 200. Resize calls
// this too, so with FAutoAdjust set, a position the user dragged the splitter to lasts only until
// the next resize.
void TPersaExplorer::AdjustTreePanel()
{
    if (!FInitialized || !FAutoAdjust)
        return;
    if (FLayout == TPersaExplorerLayout::loVertical)
        FTreePanel->SetHeight(ClientHeight() / TreeShare());
    else if (FLayout == TPersaExplorerLayout::loHorizontal)
        FTreePanel->SetWidth(ClientWidth() / TreeShare());
}

void TPersaExplorer::Resize()
{
    TCustomControl::Resize();
    AdjustTreePanel();
}

// The object editor can be destroyed by someone other than ReleaseObjectEditor. Forgetting it here
// prevents a second delete; CreateObjectEditor asks for this notification.
void TPersaExplorer::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != TOperation::opRemove)
        return;
    if (component == FObjectEditor)
        FObjectEditor = nullptr;
}

void TPersaExplorer::SetNodeTypes(TPersaExplorerNodeTypes value)
{
    if (value == FNodeTypes)
        return;
    FNodeTypes = value;
    RebuildTree();
}

void TPersaExplorer::SetShowRoot(bool value)
{
    if (value == FShowRoot)
        return;
    FShowRoot = value;
    if (FTreeView)
        FTreeView->SetShowRoot(value);
    RebuildTree();
}

// Compares pointers only. When the same root object has changed its content, call Refresh instead.
void TPersaExplorer::SetRootObject(TObject* value)
{
    if (value == FRootObject)
        return;
    FRootObject = value;
    RebuildTree();
}

void TPersaExplorer::Refresh()
{
    RebuildTree();
}

// Discards all nodes and builds the first level again; deeper levels wait until they are expanded.
// Nodes the user had expanded are therefore collapsed afterwards.
void TPersaExplorer::RebuildTree()
{
    if (!FInitialized)
        return;
    // With the handler attached, clearing and adding nodes could start detail updates for nodes
    // that are just being deleted.
    DetachTreeChange();
    TTreeNodes* nodes = FTreeView->Items();
    nodes->BeginUpdate();
    try {
        // Taken before the nodes go. Clear may release the last reference to this object, so
        // afterwards the pointer is only compared and never dereferenced.
        TObject* noted = CurrentObject();
        nodes->Clear();
        if (FRootObject) {
            if (FShowRoot) {
                // AddNode leaves a placeholder below the root, and expanding the root at once runs
                // TreeExpanding, which swaps it for the real children.
                if (TTreeNode* root = AddNode(TPersaExplorerNodeType::ntObject, nullptr, QString(), FRootObject,
                                              QString()))
                    root->Expand(false);
            } else {
                int count = 0;
                // Without a root node the members of the root object become top-level nodes. The
                // count matters only for placeholders and is ignored here.
                AddPropertyNodes(nullptr, FRootObject, count, true);
            }
        }
        if (noted)
            for (TTreeNode* node = nodes->GetFirstNode(); node; node = nullptr) {
                std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
                    if (auto* data = NodeDataOf(n); data && data->Instance() == noted)
                        return n;
                    for (int i = 0; i < n->Count(); ++i)
                        if (TTreeNode* found = find(n->Item(i)))
                            return found;
                    return nullptr;
                };
                for (int i = 0; i < nodes->TopCount(); ++i)
                    if (TTreeNode* found = find(nodes->TopItem(i))) {
                        found->SetSelected(true);
                        break;
                    }
            }
    } catch (...) {
        // The update lock and the handler are restored on failure too, or the tree would stay
        // frozen and deaf to selections.
        nodes->EndUpdate();
        AttachTreeChange();
        throw;
    }
    nodes->EndUpdate();
    AttachTreeChange();
    // The first node ends up selected after every rebuild.
    if (TTreeNode* first = nodes->GetFirstNode()) {
        DetachTreeChange();
        first->SetSelected(true);
        AttachTreeChange();
        TreeChangeReaction(first);
    } else {
        TreeChangeReaction(nullptr);
    }
}

// Creates the data, asks whether it is wanted, creates the node and prepares its children. Returns
// null when a handler supplies no data or no node, or when IncludeNode refuses, so callers have to
// expect that.
TTreeNode* TPersaExplorer::AddNode(TPersaExplorerNodeType nodeType, TTreeNode* parent, const QString& name,
                                   TObject* object, const QString& value)
{
    const int level = parent ? parent->Level() + 1 : 0;
    TPersaExplorerNodeData* data = CreateNodeData(nodeType, name, object, value, parent ? level : 0);
    if (!data)
        return nullptr;
    TTreeNode* node = nullptr;
    try {
        // Until a node exists the data belongs to this method, which deletes it on refusal or
        // failure. From then on the tree's OnDeletion frees it along with the node.
        if (IncludeNode(data))
            node = CreateNode(FTreeView->Items(), parent, data);
    } catch (...) {
        delete data;
        throw;
    }
    if (!node) {
        delete data;
        return nullptr;
    }
    PopulateNode(node, false);
    return node;
}

// A handler replaces the default entirely: if it leaves the data null, the object gets no node. It
// is not told the level.
TPersaExplorerNodeData* TPersaExplorer::CreateNodeData(TPersaExplorerNodeType nodeType, const QString& name,
                                                       TObject* object, const QString& value, int level)
{
    if (OnCreateNodeData) {
        TPersaExplorerNodeData* data = nullptr;
        OnCreateNodeData(this, nodeType, name, object, value, data);
        return data;
    }
    return new TPersaExplorerNodeData(nodeType, name, object, value, level);
}

// A handler has to store nodeData in the node it creates, since OnDeletion and NodeDataOf find it
// there. If it returns no node, AddNode deletes the data, so the handler must not keep it.
TTreeNode* TPersaExplorer::CreateNode(TTreeNodes* nodes, TTreeNode* parent, TPersaExplorerNodeData* nodeData)
{
    if (OnCreateNode) {
        TTreeNode* node = nullptr;
        OnCreateNode(this, nodes, parent, nodeData, node);
        return node;
    }
    return nodes->AddChildObject(parent, GetNodeText(nodeData), nodeData);
}

QString TPersaExplorer::GetNodeText(TPersaExplorerNodeData* nodeData)
{
    QString text = nodeData->Caption();
    if (OnGetNodeText)
        OnGetNodeText(this, nodeData, text);
    return text;
}

bool TPersaExplorer::IncludeNode(TPersaExplorerNodeData* nodeData)
{
    bool include = true;
    if (OnIncludeNode)
        OnIncludeNode(this, nodeData, include);
    return include;
}

// Replaces the children of a node. With addChildren false, an ordinary object only has its members
// counted and gets a placeholder if there are any. Containers and queries list their objects in
// both cases. The recursion through AddNode stops at those objects, because each is only counted
// in turn.
void TPersaExplorer::PopulateNode(TTreeNode* node, bool addChildren)
{
    TPersaExplorerNodeData* data = NodeDataOf(node);
    if (!data)
        return;
    // Also removes the placeholder, so an expanded node never shows it next to real children.
    node->DeleteChildren();
    TObject* instance = data->Instance();
    int count = 0;
    if (auto* container = dynamic_cast<TPersaContainer*>(instance)) {
        for (int i = 0; i < container->Count(); ++i)
            AddNode(TPersaExplorerNodeType::ntObject, node, QString::number(i), container->Items(i), QString());
    } else if (auto* query = dynamic_cast<TPersaQuery*>(instance)) {
        // Merely creating a node for a query opens the query, because its objects are listed
        // straight away.
        if (!query->Active())
            query->Open();
        for (int i = 0; i < query->ObjectCount(); ++i)
            AddNode(TPersaExplorerNodeType::ntObject, node, QString::number(i), query->Objects(i), QString());
    } else if (instance) {
        AddPropertyNodes(node, instance, count, addChildren);
    }
    // The count stays 0 for containers and queries, so they never get a placeholder. For an object
    // it makes the node expandable before its members are read into nodes.
    if (!addChildren && count > 0)
        FTreeView->Items()->AddChildObject(node, QString(), TPersaExplorerPlaceholder::Marker());
}

// Goes through the published properties and then the containers, counting in count those that
// FNodeTypes admits and creating nodes only when add is true. Both passes use the same filters, so
// a placeholder appears exactly when the counting finds something to show.
void TPersaExplorer::AddPropertyNodes(TTreeNode* parent, TObject* instance, int& count, bool add)
{
    TPersaProperties properties(instance);
    for (int i = 0; i < properties.Count(); ++i) {
        const TPropInfo* prop = properties.PropInfos(i);
        TObject* object = nullptr;
        TPersaExplorerNodeType type = TPersaExplorerNodeType::ntProperty;
        if (prop->Kind() == TTypeKind::tkClass) {
            type = TPersaExplorerNodeType::ntObject;
            object = GetObjectProp(*instance, *prop);
        }
        if (!FNodeTypes.Contains(type))
            continue;
        ++count;
        // An object describes itself in the caption, so the text value is passed only for plain
        // properties and for references that are null.
        if (add)
            AddNode(type, parent, prop->Name(), object, object ? QString() : properties.Texts(i));
    }
    auto* persaObject = dynamic_cast<TPersaObject*>(instance);
    if (!persaObject || !FNodeTypes.Contains(TPersaExplorerNodeType::ntContainer))
        return;
    const int containers = GetContainerCount(persaObject);
    for (int i = 0; i < containers; ++i) {
        TObject* container = GetContainer(persaObject, i);
        // Members that are not containers come back as null and are neither counted nor shown.
        if (!container)
            continue;
        ++count;
        if (!add)
            continue;
        QString name;
        if (auto* c = dynamic_cast<TPersaContainer*>(container))
            name = c->Name();
        else if (auto* query = dynamic_cast<TPersaQuery*>(container))
            name = query->ObjectClassName();
        AddNode(TPersaExplorerNodeType::ntContainer, parent, name, container, QString());
    }
}

// Counts all members in the class metadata, not just containers. It is the upper bound for the
// index of GetContainer, which returns null for the others.
int TPersaExplorer::GetContainerCount(TPersaObject* object)
{
    TPersaClassMetadata* metadata = object ? object->Metadata() : nullptr;
    return metadata ? metadata->MemberMap()->Count() : 0;
}

TObject* TPersaExplorer::GetContainer(TPersaObject* object, int index)
{
    TPersaClassMetadata* metadata = object ? object->Metadata() : nullptr;
    if (!metadata || index < 0 || index >= metadata->MemberMap()->Count())
        return nullptr;
    TPersaAttributeMetadata* member = metadata->MemberMap()->Items(index);
    if (!member || member->Category() != TPersaAttributeCategory::acContainer)
        return nullptr;
    return dynamic_cast<TPersaContainer*>(object->FindAttribute(member->Name()));
}

// Fills a node the first time it is expanded. Afterwards its first child is no longer the marker,
// so expanding again keeps the nodes; RefreshNode rebuilds them.
void TPersaExplorer::TreeExpanding(TTreeNode* node, bool& allow)
{
    allow = true;
    TTreeNode* first = node->GetFirstChild();
    if (first && first->Data() == TPersaExplorerPlaceholder::Marker())
        PopulateNode(node, true);
}

void TPersaExplorer::TreeGetImageIndex(TTreeNode* node)
{
    TPersaExplorerNodeData* data = NodeDataOf(node);
    if (!data)
        return;
    node->SetImageIndex(data->ImageIndex());
    node->SetSelectedIndex(data->ImageIndex());
    // Runs after the defaults are set, so a handler can override either index.
    DoGetImageIndex(node);
}

void TPersaExplorer::DoGetImageIndex(TTreeNode* node)
{
    if (node && OnGetImageIndex)
        OnGetImageIndex(this, node);
}

void TPersaExplorer::TreeChange(TTreeNode* node)
{
    TreeChangeReaction(node);
}

// The detail view is brought up to date before OnChangeNode fires, so a handler already finds the
// new subject and editor.
void TPersaExplorer::TreeChangeReaction(TTreeNode* node)
{
    UpdateDetailView(false);
    DoChangeNode(node);
}

void TPersaExplorer::DoChangeNode(TTreeNode* node)
{
    if (OnChangeNode)
        OnChangeNode(this, node);
}

// Null when nothing is selected, and also for a selected property node that has a text value but
// no instance.
TObject* TPersaExplorer::CurrentObject() const
{
    if (!FTreeView)
        return nullptr;
    TPersaExplorerNodeData* data = NodeDataOf(FTreeView->Selected());
    return data ? data->Instance() : nullptr;
}

// Selects the first node, searched depth first, that shows the object. Only nodes already created
// are searched: an object below an unexpanded node is not found, and the selection then stays as
// it is. Null, or an empty tree, clears the selection.
void TPersaExplorer::SetCurrentObject(TObject* value)
{
    if (!FInitialized)
        return;
    TTreeNodes* nodes = FTreeView->Items();
    if (value && nodes->Count() > 0) {
        std::function<TTreeNode*(TTreeNode*)> find = [&](TTreeNode* n) -> TTreeNode* {
            if (auto* data = NodeDataOf(n); data && data->Instance() == value)
                return n;
            for (int i = 0; i < n->Count(); ++i)
                if (TTreeNode* found = find(n->Item(i)))
                    return found;
            return nullptr;
        };
        TTreeNode* match = nullptr;
        for (int i = 0; i < nodes->TopCount() && !match; ++i)
            match = find(nodes->TopItem(i));
        if (!match)
            return;
        DetachTreeChange();
        match->SetSelected(true);
        AttachTreeChange();
    } else {
        DetachTreeChange();
        FTreeView->SetSelected(nullptr);
        AttachTreeChange();
    }
    UpdateDetailView(false);
    DoChangeNode(nullptr);
}

// Rebuilds the children of one node and keeps it open if it was open. A closed node gets its
// placeholder again and reads its members when next expanded.
void TPersaExplorer::RefreshNode(TTreeNode* node)
{
    if (!node)
        return;
    // Has to be read before PopulateNode, which deletes the children and with them the expanded
    // state.
    const bool expanded = node->Expanded();
    // For a virtual reference container the detail view is renewed as well, without posting. That
    // view follows the selected node, which need not be the one refreshed.
    if (TPersaExplorerNodeData* data = NodeDataOf(node))
        if (auto* container = dynamic_cast<TPersaReferences*>(data->Instance()); container && container->isVirtual())
            UpdateDetailView(true);
    PopulateNode(node, expanded);
    if (expanded)
        node->Expand(false);
}

// Deletes the editor before the data set loses its subject, so its data-bound controls do not
// react to the change. The field is cleared before the delete, so code running during the
// destruction finds no half-destroyed editor.
void TPersaExplorer::ReleaseObjectEditor()
{
    if (FObjectEditor) {
        TControl* editor = FObjectEditor;
        FObjectEditor = nullptr;
        delete editor;
    }
    if (FObjectExposer)
        FObjectExposer->SetSubject(nullptr);
}

// At most one of the two views is visible. Null hides the current one and leaves the detail panel
// empty.
void TPersaExplorer::SetDetailView(TPanel* value)
{
    if (FDetailView == value)
        return;
    if (FDetailView)
        FDetailView->SetVisible(false);
    FDetailView = value;
    if (FDetailView) {
        FDetailView->SetAlign(TAlign::alClient);
        FDetailView->SetVisible(true);
    }
}

// Connects the data set to the instance of the selected node and shows the grid for a container or
// query, the object editor for any other instance, or nothing. skipPost leaves pending edits
// unposted; RefreshNode uses it.
void TPersaExplorer::UpdateDetailView(bool skipPost)
{
    if (!FInitialized)
        return;
    // Edits belong to the old subject, so they are posted before it is replaced.
    if (!skipPost && FObjectExposer->Active())
        FObjectExposer->PostChanges(false);
    if (FLayout == TPersaExplorerLayout::loTreeOnly) {
        FObjectExposer->SetSubject(nullptr);
        return;
    }
    // Read only after the post: a post can run AfterPost, which rebuilds the tree and may move the
    // selection.
    TObject* instance = CurrentObject();
    if (auto* container = dynamic_cast<TPersaContainer*>(instance)) {
        ReleaseObjectEditor();
        // Closed before mode and container name change, so the data set does not briefly combine
        // the old subject with the new settings. The subject is the container's owner; the name
        // picks the container within it.
        FObjectExposer->Close();
        FObjectExposer->SetMode(TPersaAccessMode::amContent);
        FObjectExposer->SetContainerName(container->Name());
        FObjectExposer->SetSubject(container->Owner());
        if (FDetailView != FContentView) {
            SetDetailView(FContentView);
            SetupContentEditor();
        }
    } else if (auto* query = dynamic_cast<TPersaQuery*>(instance)) {
        ReleaseObjectEditor();
        FObjectExposer->SetMode(TPersaAccessMode::amContent);
        FObjectExposer->SetSubject(query);
        if (FDetailView != FContentView) {
            SetDetailView(FContentView);
            SetupContentEditor();
        }
    } else if (instance) {
        ReleaseObjectEditor();
        // The subject is dropped first for the same reason, and the container name is cleared
        // because a previous container may have left one behind.
        FObjectExposer->SetSubject(nullptr);
        FObjectExposer->SetMode(TPersaAccessMode::amObject);
        FObjectExposer->SetContainerName(QString());
        FObjectExposer->SetSubject(instance);
        // ReleaseObjectEditor has just deleted the old editor, so each object gets controls that
        // fit its class. Without a parent there is none until a later update.
        if (!FObjectEditor && Parent())
            FObjectEditor = CreateObjectEditor(this, FObjectSource);
        SetDetailView(FObjectView);
    } else {
        FObjectExposer->SetSubject(nullptr);
        SetDetailView(nullptr);
    }
    Invalidate();
}

// Supplies the names for both the object editor and the grid columns. OnGetFieldNames runs last
// and can add, remove or reorder them.
void TPersaExplorer::GetFieldNames(TStrings* names)
{
    names->Clear();
    if (FObjectExposer)
        for (int i = 0; i < FObjectExposer->FieldCount(); ++i)
            names->Add(FObjectExposer->Fields()[i]->FieldName());
    if (OnGetFieldNames)
        OnGetFieldNames(this, FObjectExposer ? FObjectExposer->CurrentObject() : nullptr, names);
}

// Builds one row of label and data-bound control for each name that is a published property of the
// current object and not an object reference. Booleans get a check box, memos a memo, properties
// with allowed values a list and the rest an edit. Properties that cannot be written are
// read-only.
TControl* TPersaExplorer::CreateObjectEditor(TComponent* owner, TDataSource* dataSource)
{
    auto* box = new TScrollBox(owner);
    box->SetBorderStyle(TBorderStyle::bsNone);
    box->SetParent(FObjectView);
    box->SetAlign(TAlign::alClient);
    TObject* current = FObjectExposer->CurrentObject();
    TStringList names;
    GetFieldNames(&names);
    int position = 4;
    for (int i = 0; i < names.Count(); ++i) {
        const QString name = names.Get(i);
        if (!current)
            break;
        const TPropInfo* prop = GetPropInfo(current, name);
        if (!prop || prop->Kind() == TTypeKind::tkClass)
            continue;
        TField* field = FObjectExposer->FindField(name);
        // Rows stack with a gap of 4. With controls 21 high, the first sits at 4 + 4 = 8, position
        // moves on to 29 and the second sits at 33.
        position += 4;
        auto* label = new TLabel(box);
        label->SetParent(box);
        label->SetAutoSize(false);
        label->SetAlignment(TAlignment::taRightJustify);
        label->SetBounds(8, position + 4, 128, label->Height());
        label->SetCaption(SplitBeforeCapitals(name) + u':');
        TWinControl* control = nullptr;
        // A name the data set has no field for is treated as text.
        const TFieldType type = field ? field->DataType() : TFieldType::ftString;
        // The control fills the space right of the labels, but is at least 24 wide: a client width
        // of 400 gives 252, while 150 would give 2 and so becomes 24. The right anchor then keeps
        // the margin when the box is resized.
        const int width = std::max(24, box->ClientWidth() - 140 - 8);
        if (type == TFieldType::ftBoolean) {
            auto* check = new TDBCheckBox(box);
            check->SetParent(box);
            check->SetBounds(140, position, 16, check->Height());
            check->SetDataSource(dataSource);
            check->SetDataField(name);
            if (!prop->IsWritable())
                check->SetReadOnly(true);
            control = check;
        } else if (type == TFieldType::ftMemo) {
            auto* memo = new TDBMemo(box);
            memo->SetParent(box);
            memo->SetBounds(140, position, width, memo->Height());
            memo->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
            memo->SetDataSource(dataSource);
            memo->SetDataField(name);
            if (!prop->IsWritable()) {
                memo->SetReadOnly(true);
                memo->SetColor(clBtnFace);
            }
            control = memo;
        } else {
            // Asked separately for each property; an empty answer means free text.
            TStringList allowed;
            if (OnGetAllowedValues)
                OnGetAllowedValues(this, current, name, &allowed);
            if (allowed.Count() > 0) {
                auto* combo = new TPersaExplorerDBComboBox(box);
                combo->SetParent(box);
                combo->SetStyle(TComboBoxStyle::csDropDownList);
                combo->Items()->Assign(&allowed);
                combo->SetBounds(140, position, width, combo->Height());
                combo->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
                combo->SetDataSource(dataSource);
                combo->SetDataField(name);
                if (!prop->IsWritable()) {
                    combo->SetReadOnly(true);
                    combo->SetColor(clBtnFace);
                }
                control = combo;
            } else {
                auto* edit = new TDBEdit(box);
                edit->SetParent(box);
                edit->SetBounds(140, position, width, edit->Height());
                edit->SetAnchors(TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight});
                edit->SetDataSource(dataSource);
                edit->SetDataField(name);
                if (!prop->IsWritable()) {
                    edit->SetReadOnly(true);
                    edit->SetColor(clBtnFace);
                }
                control = edit;
            }
        }
        label->SetFocusControl(control);
        position += control->Height();
    }
    // Makes the box report its destruction to Notification, which then clears FObjectEditor.
    box->FreeNotification(this);
    return box;
}

// Rebuilds the grid columns from GetFieldNames, including captions and pick lists. It needs the
// data set already set to its new subject, since the field types are looked up there.
void TPersaExplorer::SetupContentEditor()
{
    TDBGrid* grid = FContentEditorPanel ? FContentEditorPanel->Grid() : nullptr;
    if (!grid)
        return;
    // Columns of our own: the grid makes no default set over them.
    grid->Columns()->SetState(TDBGridColumnsState::csCustomized);
    grid->Columns()->Clear();
    TStringList names;
    GetFieldNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
        TColumn* column = grid->Columns()->Add();
        column->SetFieldName(names.Get(i));
        TField* field = FObjectExposer->FindField(names.Get(i));
        if (field)
            column->Title()->SetCaption(SplitBeforeCapitals(field->DisplayLabel()));
        // The cell editor offers a list: the two Boolean texts, or the values
        // the application allows for the property.
        column->PickList()->Clear();
        if (field && field->DataType() == TFieldType::ftBoolean) {
            column->PickList()->Add(QStringLiteral("True"));
            column->PickList()->Add(QStringLiteral("False"));
        } else if (OnGetAllowedValues) {
            OnGetAllowedValues(this, FObjectExposer->CurrentObject(), names.Get(i), column->PickList());
        }
        // The list drops down just far enough for its entries, up to 10 rows; 3 allowed values
        // give 3 rows.
        column->SetDropDownRows(std::min(column->PickList()->Count(), 10));
        // These columns are hidden rather than left out, so the column set still matches the list
        // of names.
        if (field && (field->DataType() == TFieldType::ftBlob || field->DataType() == TFieldType::ftMemo ||
                      field->DataType() == TFieldType::ftDataSet))
            column->SetVisible(false);
    }
    // Comes last because the width of the last column is worked out from all the columns before
    // it.
    FContentEditorPanel->Setup();
}
