/*
 * Adapts the general object explorer by overriding its factory methods and tree hooks. Settings
 * are stored here first and forwarded when the receiving part exists; CreateObjectExposer and the
 * two editor factories hand them to parts made later. Queries registered with AddCustomNode enter
 * the tree as extra containers: GetContainerCount numbers them after the base containers,
 * GetContainer finds them by that number, and GetNodeText captions them through OnGetMasterObject.
 * The count must therefore run before a lookup for the same object.
 */
#include "PzPersaExplorer.h"

#include "PzPersaPersistence.h"
#include "PzPersaPresentation.h"
#include "PzXDbGrid.h"
#include "PzXLayoutControls.h"
#include "PzXTypes.h"

#include "DataSource.h"
#include "PersaContainer.h"
#include "PersaObject.h"
#include "PersaQuery.h"
#include "Reflection.h"
#include "Strings.h"


const TClassInfo& TPzPersaQueryInfo::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TPzPersaQueryInfo"), &TObject::ClassInfo());
    return info;
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzPersaExplorerContentEditor, TPersaExplorerContentEditor)

TPzPersaExplorerContentEditor::TPzPersaExplorerContentEditor(TComponent* owner) : TPersaExplorerContentEditor(owner)
{
}

TDBGrid* TPzPersaExplorerContentEditor::CreateGrid()
{
    return new TPzXDbGrid(this);
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPzPersaExplorer, TPersaExplorer)

TPzPersaExplorer::TPzPersaExplorer(TComponent* owner) : TPersaExplorer(owner) {}

TPzPersaExplorer::~TPzPersaExplorer()
{
    // The handlers are taken off before Close, so closing cannot call back into a half destroyed
    // explorer. Close may throw, and an exception that leaves a destructor ends the program, so it
    // is swallowed.
    if (ObjectExposer()) {
        ObjectExposer()->AfterPost = nullptr;
        ObjectExposer()->AfterDelete = nullptr;
        try {
            ObjectExposer()->Close();
        } catch (...) {
        }
    }
    FPersaQueryList.clear();
}

void TPzPersaExplorer::Initialize()
{
    if (FInitialized)
        return;
    TPersaExplorer::Initialize();
    TCustomTreeView* tree = TreeView();
    // The lambda reads OnDblClick at the moment of the click, so a handler assigned after
    // Initialize still works.
    tree->OnDblClick = [this](TObject* sender) {
        if (OnDblClick)
            OnDblClick(sender);
    };
    tree->SetRightClickSelect(true);
    tree->SetHotTrack(true);
    SetExposerFieldOptions({TPersaExposerFieldOption::foObjects, TPersaExposerFieldOption::foThorough});
    SetBorderStyle(TBorderStyle::bsSingle);
}

TPzPersaExposer* TPzPersaExplorer::PzExposer() const
{
    return dynamic_cast<TPzPersaExposer*>(ObjectExposer());
}

TCustomTreeView* TPzPersaExplorer::CreateTreeView(TComponent* owner)
{
    TCustomTreeView* tree = TPersaExplorer::CreateTreeView(owner);
    tree->SetShowLines(true);
    return tree;
}

TPersaExposer* TPzPersaExplorer::CreateObjectExposer()
{
    auto* exposer = new TPzPersaExposer(this);
    // The caller has no pointer yet when a setter throws, so the exposer is deleted here before
    // the exception goes on.
    try {
        exposer->SetReadOnly(FReadOnly);
        exposer->SetGetDictionaryAttributes(FGetDictionaryAttributes);
        exposer->SetFieldOptions(FExposerFieldOptions);
        exposer->SetLimited(FLimited);
        exposer->SetOnLimit(FOnLimit);
    } catch (...) {
        delete exposer;
        throw;
    }
    return exposer;
}

void TPzPersaExplorer::ApplyDictionaryAttributes()
{
    TPzPersaExposer* exposer = PzExposer();
    // Without an exposer or a root object, or with the switch off, nothing is loaded. The editor
    // factories can therefore call this without testing for these themselves.
    if (!exposer || !RootObject() || !FGetDictionaryAttributes ||
        ComponentState().Contains(TComponentStateFlag::csDesigning))
        return;
    exposer->LoadDictionaryAttributes();
    exposer->SetFieldSecurityAttributes();
}

TPersaExplorerContentEditor* TPzPersaExplorer::CreateContentEditor(TComponent* owner, TDataSource* dataSource)
{
    dataSource->SetAutoEdit(false);
    auto* editor = new TPzPersaExplorerContentEditor(owner);
    editor->Initialize();
    // The cast holds because CreateGrid of this editor class makes a TPzXDbGrid; an override
    // returning another grid would break it.
    auto* grid = static_cast<TPzXDbGrid*>(editor->Grid());
    grid->SetLayout(TPzXColumnsLayout::clCustomLayout);
    grid->SetLayoutName(FGridLayoutName);
    editor->SetDataSource(dataSource);
    if (!ComponentState().Contains(TComponentStateFlag::csLoading))
        ApplyDictionaryAttributes();
    // Comes after the layout name, the data source and the dictionary attributes, so the columns
    // are built with them in place.
    grid->CreateStandardLayout();
    FContentGrid = grid;
    return editor;
}

TControl* TPzPersaExplorer::CreateObjectEditor(TComponent* owner, TDataSource* dataSource)
{
    dataSource->SetAutoEdit(false);
    auto* panel = new TPzXDBMultiEdit(owner);
    // The panel can be destroyed from outside, and the pointer must not outlive it. The comparison
    // covers a replaced panel: if B has taken A's place, the end of A leaves the pointer to B
    // alone.
    panel->BeforeDestroy = [this, panel](TObject*) {
        if (FObjectEditorPanel == panel)
            FObjectEditorPanel = nullptr;
    };
    FObjectEditorPanel = panel;
    ObjectView()->SetParent(DetailPanel());
    panel->SetParent(ObjectView());
    panel->SetAlign(TAlign::alClient);
    panel->SetLayoutName(FFormLayoutName);
    ApplyDictionaryAttributes();
    panel->SetReadOnly(true);
    panel->SetDataSource(dataSource);
    panel->SetLayout(TPzXMultiEditLayout::meCustomLayout);
    panel->RecreateLayout();
    return panel;
}

void TPzPersaExplorer::DoChangeNode(TTreeNode* node)
{
    TPersaExplorer::DoChangeNode(node);
    if (FContentGrid)
        FContentGrid->CreateStandardLayout();
}

TTreeNode* TPzPersaExplorer::AddNode(TPersaExplorerNodeType nodeType, TTreeNode* parent, const QString& name,
                                     TObject* object, const QString&)
{
    // Nodes of this explorer never show property values.
    return TPersaExplorer::AddNode(nodeType, parent, name, object, QString());
}

TTreeNode* TPzPersaExplorer::CreateNode(TTreeNodes* nodes, TTreeNode* parent, TPersaExplorerNodeData* nodeData)
{
    TTreeNode* node = TPersaExplorer::CreateNode(nodes, parent, nodeData);
    if (node && nodeData)
        node->SetText(GetNodeText(nodeData));
    return node;
}

// The text is looked for by the kind of instance, and an empty result falls back to the base text.
// A null instance fails each cast and so ends there too.
QString TPzPersaExplorer::GetNodeText(TPersaExplorerNodeData* nodeData)
{
    QString text;
    TObject* instance = nodeData->Instance();
    if (auto* object = dynamic_cast<TPzPersaObject*>(instance)) {
        text = object->DetailDescription();
    } else if (auto* container = dynamic_cast<TPersaContainer*>(instance)) {
        if (auto* owner = dynamic_cast<TPzPersaObject*>(container->Owner()))
            text = owner->GetEditCaption(nodeData->Name());
    } else if (auto* query = dynamic_cast<TPersaQuery*>(instance)) {
        for (const auto& info : FPersaQueryList)
            if (info->PersaQuery() == query) {
                QString caption;
                int imageIndex = 0;
                // The caption counts when the event also returns an object; otherwise the base
                // text is used.
                if (GetMasterObject(query, caption, imageIndex))
                    text = caption;
                break;
            }
    }
    if (text.isEmpty())
        text = TPersaExplorer::GetNodeText(nodeData);
    return text;
}

bool TPzPersaExplorer::IncludeNode(TPersaExplorerNodeData* nodeData)
{
    bool include = TPersaExplorer::IncludeNode(nodeData);
    // The handler is asked after the base filter, so it cannot bring back a node already rejected.
    if (include && FLimited && FOnLimit && nodeData->NodeType() == TPersaExplorerNodeType::ntObject)
        if (auto* object = dynamic_cast<TPersaObject*>(nodeData->Instance()))
            FOnLimit(this, object, include);
    return include;
}

int TPzPersaExplorer::GetContainerCount(TPersaObject* object)
{
    int count = TPersaExplorer::GetContainerCount(object);
    if (!object)
        return count;
    // With 3 base containers and two matching queries, the queries get positions 3 and 4 and the
    // result is 5. Positions are kept per query, not per object, so the next count overwrites
    // them. Class names must match in full apart from case; a derived class does not count.
    for (const auto& info : FPersaQueryList)
        if (SameText(info->ObjectClassName(), object->ClassName()))
            info->SetPosition(count++);
    return count;
}

TObject* TPzPersaExplorer::GetContainer(TPersaObject* object, int index)
{
    if (TObject* container = TPersaExplorer::GetContainer(object, index))
        return container;
    if (!object)
        return nullptr;
    // An uncounted query still has position -1 and matches no valid index.
    for (const auto& info : FPersaQueryList)
        if (SameText(info->ObjectClassName(), object->ClassName()) && info->Position() == index)
            return info->PersaQuery();
    return nullptr;
}

void TPzPersaExplorer::AddCustomNode(const QString& masterObjectClassName, TPersaQuery* persaQuery)
{
    // The raw query pointer is kept, so the query must outlive its use in the tree. The order of
    // registration is the order of the nodes.
    FPersaQueryList.push_back(std::make_unique<TPzPersaQueryInfo>(persaQuery, masterObjectClassName));
}

TPersaObject* TPzPersaExplorer::GetMasterObject(TPersaQuery* persaQuery, QString& nodeCaption, int&)
{
    // Cleared first, so an old caption does not survive when no event is set. The image index is
    // left as the caller passed it.
    nodeCaption.clear();
    if (!OnGetMasterObject)
        return nullptr;
    return OnGetMasterObject(persaQuery, nodeCaption);
}

void TPzPersaExplorer::Resize()
{
    // The platform's resize event is not fired here; the tree and detail
    // parts still follow the new size.
    Realign();
    AdjustTreePanel();
}

void TPzPersaExplorer::SetBorderStyle(TBorderStyle value)
{
    if (!ComponentState().Contains(TComponentStateFlag::csDesigning) && GetNoBorders())
        value = TBorderStyle::bsNone;
    TPersaExplorer::SetBorderStyle(value);
}

void TPzPersaExplorer::SetExposerFieldOptions(TPersaExposerFieldOptions value)
{
    FExposerFieldOptions = value;
    if (ObjectExposer())
        ObjectExposer()->SetFieldOptions(value);
}

void TPzPersaExplorer::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (ObjectExposer())
        ObjectExposer()->SetReadOnly(value);
}

void TPzPersaExplorer::SetGetDictionaryAttributes(bool value)
{
    FGetDictionaryAttributes = value;
    if (TPzPersaExposer* exposer = PzExposer())
        exposer->SetGetDictionaryAttributes(value);
}

void TPzPersaExplorer::SetFormLayoutName(const QString& value)
{
    FFormLayoutName = value;
    if (FObjectEditorPanel)
        FObjectEditorPanel->SetLayoutName(value);
}

void TPzPersaExplorer::SetGridLayoutName(const QString& value)
{
    FGridLayoutName = value;
    if (FContentGrid)
        FContentGrid->SetLayoutName(value);
}

void TPzPersaExplorer::SetLimited(bool value)
{
    FLimited = value;
    if (ObjectExposer())
        ObjectExposer()->SetLimited(value);
    Refresh();
}

void TPzPersaExplorer::SetOnLimit(TPersaLimitObjectsEvent value)
{
    FOnLimit = std::move(value);
    // The parameter has been moved from, so the exposer gets the stored member.
    if (ObjectExposer())
        ObjectExposer()->SetOnLimit(FOnLimit);
    Refresh();
}
