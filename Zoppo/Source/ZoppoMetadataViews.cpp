/*
 * Keeps the catalogs of views and layouts, the menu trees that point at views, and the class
 * registries both catalogs create their objects from. A tree node is turned into a view by handing
 * itself to the views catalog, which either runs a registered builder named in the node's text or
 * falls back to the ordinary catalog lookup. The registries and the builder factory are
 * process-wide, made on first use and dropped together on unregistration. Each views catalog owns
 * one layouts catalog, which follows its path, opening and closing, and also owns the views that
 * builders made for it.
 */
#include "ZoppoMetadataViews.h"

#include "QelLocalization.h"
#include "QelStrUtils.h"
#include "ZoppoConfig.h"
#include "ZoppoMetadataModels.h"

#include "FileUtils.h"
#include "Format.h"
#include "Strings.h"

namespace {

const QString defaultViewImage = QStringLiteral("default_view");

// Returns the holder by reference, so creation on demand and the reset at unregistration act on
// the same pointer. The other three holders work the same way.
std::unique_ptr<TZViewRegistry>& viewRegistryInstance()
{
    static std::unique_ptr<TZViewRegistry> registry;
    return registry;
}

std::unique_ptr<TZLayoutRegistry>& layoutRegistryInstance()
{
    static std::unique_ptr<TZLayoutRegistry> registry;
    return registry;
}

std::unique_ptr<TZViewBuilderRegistry>& builderRegistryInstance()
{
    static std::unique_ptr<TZViewBuilderRegistry> registry;
    return registry;
}

std::unique_ptr<TZViewBuilderFactory>& builderFactoryInstance()
{
    static std::unique_ptr<TZViewBuilderFactory> factory;
    return factory;
}

[[noreturn]] void objectNotFound(const QString& AName)
{
    throw EZError(Format(TranslateText(QStringLiteral("Object %s not found.")), {AName}));
}

// A null class is rejected as well, and the message then carries an empty class name.
void checkSubclass(const QString& AId, TQelClassRef AClass, const TClassInfo& ABase)
{
    if (!AClass || !AClass->InheritsFrom(ABase))
        throw EZError(Format(TranslateText(QStringLiteral("Cannot register class %s (Id %s). Class is not a %s subclass.")),
                             {AClass ? AClass->Name() : QString(), AId, ABase.Name()}));
}

// Ignores case: "Customer_form" ends with "_Form", and so does a name that is just the suffix.
bool endsWithKind(const QString& AName, const QString& ASuffix)
{
    return AName.size() >= ASuffix.size() && AName.right(ASuffix.size()).compare(ASuffix, Qt::CaseInsensitive) == 0;
}

const TClassInfo& treeChildClass(const QString& AName, const TClassInfo& ADefault)
{
    if (SameText(AName, QStringLiteral("Folder")))
        return TZTreeViewFolder::ClassInfo();
    if (SameText(AName, QStringLiteral("View")))
        return TZTreeViewNode::ClassInfo();
    return ADefault;
}

// Counts direct children only. Folders count too, because they descend from the node class, but
// the nodes inside a folder do not; children of other classes are skipped.
int treeNodeCount(const TQelTree* ATree)
{
    int count = 0;
    for (TQelNode* child : ATree->NodeList())
        if (dynamic_cast<TZTreeViewNode*>(child))
            ++count;
    return count;
}

// The index runs over tree nodes, not over child positions. With the children plain node, folder,
// view, index 1 gives the view although it is the third child. An index below zero or past the end
// gives null.
TZTreeViewNode* treeNode(const TQelTree* ATree, int I)
{
    if (I < 0)
        return nullptr;
    int index = 0;
    for (TQelNode* child : ATree->NodeList())
        if (auto* entry = dynamic_cast<TZTreeViewNode*>(child)) {
            if (index == I)
                return entry;
            ++index;
        }
    return nullptr;
}

} // namespace

TAVORIN_DEFINE_CLASS_INFO(TZView, TZMetadata)
TAVORIN_DEFINE_CLASS_INFO(TZLayout, TZMetadata)
TAVORIN_DEFINE_CLASS_INFO(TZTreeView, TZView)
TAVORIN_DEFINE_CLASS_INFO(TZTreeViewNode, TQelNode)
TAVORIN_DEFINE_CLASS_INFO(TZTreeViewFolder, TZTreeViewNode)
TAVORIN_DEFINE_CLASS_INFO(TZViewBuilder, TZMetadata)

// ---------------------------------------------------------------------------
// TZView
// ---------------------------------------------------------------------------

TZViews* TZView::Catalog() const
{
    // Null when the view's catalog is not a views catalog.
    return dynamic_cast<TZViews*>(TZMetadata::Catalog());
}

QString TZView::ControllerType()
{
    return GetExpandedString(QStringLiteral("Controller"));
}

QString TZView::GetDisplayLabel()
{
    // One of the two labels is read, depending on the configuration; an empty DisplayLabel2 does
    // not fall back to DisplayLabel.
    return GetString(TZConfig::UseAltLabels() ? QStringLiteral("DisplayLabel2") : QStringLiteral("DisplayLabel"));
}

QString TZView::GetImageName()
{
    const QString name = GetString(QStringLiteral("ImageName"));
    return name.isEmpty() ? DefaultImageName() : name;
}

QString TZView::GetDefaultImageName()
{
    return defaultViewImage;
}

// ---------------------------------------------------------------------------
// TZLayout
// ---------------------------------------------------------------------------

TZLayouts* TZLayout::Layouts() const
{
    // The link is set when a layouts catalog sets the layout up; without it the layout's general
    // catalog is tried, which may give null.
    return FLayouts ? FLayouts : dynamic_cast<TZLayouts*>(Catalog());
}

bool TZLayout::IsFormLayout() const
{
    // The kind of a layout comes from its persistent name alone, so renaming "Customer_Form" to
    // "Customer" makes it neither a form nor a grid layout.
    return endsWithKind(PersistentName(), QStringLiteral("_Form"));
}

bool TZLayout::IsGridLayout() const
{
    return endsWithKind(PersistentName(), QStringLiteral("_Grid"));
}

// ---------------------------------------------------------------------------
// Tree views
// ---------------------------------------------------------------------------

const TClassInfo& TZTreeView::GetChildClass(const QString& AName)
{
    return treeChildClass(AName, TZView::GetChildClass(AName));
}

int TZTreeView::TreeViewNodeCount()
{
    return treeNodeCount(this);
}

TZTreeViewNode* TZTreeView::TreeViewNodes(int I)
{
    return treeNode(this, I);
}

const TClassInfo& TZTreeViewNode::GetChildClass(const QString& AName)
{
    return treeChildClass(AName, TQelNode::GetChildClass(AName));
}

int TZTreeViewNode::TreeViewNodeCount()
{
    return treeNodeCount(this);
}

TZTreeViewNode* TZTreeViewNode::TreeViewNodes(int I)
{
    return treeNode(this, I);
}

// Does not return null for a plain node: a view that cannot be found raises an error. Only the
// folder override answers null.
TZView* TZTreeViewNode::FindView(TZViews* AViews)
{
    Assert(AViews != nullptr, QStringLiteral("TZTreeViewNode.FindView: Assigned(AViews)"));
    return AViews->ViewByNode(this);
}

// ACName wins over ResourceName. If the view's URI is "V" and ACName is "Orders", the result is
// "V/Orders"; with neither name set the result is empty, not the view's own URI.
QString TZTreeViewNode::GetACURI(TZView* AView)
{
    Assert(AView != nullptr, QStringLiteral("TZTreeViewNode.GetACURI: Assigned(AView)"));
    QString name = GetString(QStringLiteral("ACName"));
    if (name.isEmpty())
        name = GetString(QStringLiteral("ResourceName"));
    if (name.isEmpty())
        return QString();
    return AView->GetACURI() + u'/' + name;
}

// A folder has no view of its own, so code that walks a tree must expect null here.
TZView* TZTreeViewFolder::FindView(TZViews*)
{
    return nullptr;
}

bool TZTreeViewFolder::IsInitiallyCollapsed()
{
    return GetBoolean(QStringLiteral("IsInitiallyCollapsed"), false);
}

// ---------------------------------------------------------------------------
// TZViewBuilder
// ---------------------------------------------------------------------------

TZView* TZViewBuilder::BuildView(TZViews* AViews, const QString& APersistentName, TQelNode* ANode)
{
    Assert(AViews != nullptr, QStringLiteral("TZViewBuilder.BuildView: Assigned(AViews)"));
    Assert(AViews->Models() != nullptr, QStringLiteral("TZViewBuilder.BuildView: Assigned(AViews.Models)"));
    // The base method only checks and stores its arguments. Its null result means that nothing was
    // built, so an override has to return the view itself.
    FViews = AViews;
    FPersistentName = APersistentName;
    FNode = ANode;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Registries and factory
// ---------------------------------------------------------------------------

bool TZViewRegistry::HasInstance()
{
    // Looks without creating, so that unregistration does not make a registry merely to empty it.
    return viewRegistryInstance() != nullptr;
}

void TZViewRegistry::BeforeRegisterClass(const QString& AId, TQelClassRef AClass)
{
    checkSubclass(AId, AClass, TZView::ClassInfo());
}

void TZLayoutRegistry::BeforeRegisterClass(const QString& AId, TQelClassRef AClass)
{
    checkSubclass(AId, AClass, TZLayout::ClassInfo());
}

TZViewBuilder* TZViewBuilderFactory::CreateObject(const QString& AId)
{
    // The holder frees the object if the check below raises; ownership passes to the caller only
    // at the release.
    std::unique_ptr<TObject> object(TQelFactory::CreateObject(AId));
    auto* builder = dynamic_cast<TZViewBuilder*>(object.get());
    Assert(builder != nullptr, QStringLiteral("TZViewBuilderFactory.CreateObject: Result is TZViewBuilder"));
    object.release();
    return builder;
}

// The pointer is valid until the views are unregistered. A later call makes a new registry,
// without the classes registered before.
TZViewRegistry* ViewRegistry()
{
    auto& registry = viewRegistryInstance();
    if (!registry)
        registry = std::make_unique<TZViewRegistry>();
    return registry.get();
}

TZLayoutRegistry* LayoutRegistry()
{
    auto& registry = layoutRegistryInstance();
    if (!registry)
        registry = std::make_unique<TZLayoutRegistry>();
    return registry.get();
}

TZViewBuilderRegistry* ViewBuilderRegistry()
{
    auto& registry = builderRegistryInstance();
    if (!registry)
        registry = std::make_unique<TZViewBuilderRegistry>();
    return registry.get();
}

TZViewBuilderFactory* ViewBuilderFactory()
{
    auto& factory = builderFactoryInstance();
    if (!factory)
        factory = std::make_unique<TZViewBuilderFactory>(ViewBuilderRegistry());
    return factory.get();
}

void RegisterZoppoMetadataViews()
{
    // The check lets this be called repeatedly without registering the tree class twice.
    if (!ViewRegistry()->HasClass(QStringLiteral("Sys$Tree")))
        ViewRegistry()->RegisterClass(QStringLiteral("Sys$Tree"), &TZTreeView::ClassInfo());
}

void UnregisterZoppoMetadataViews()
{
    if (TZViewRegistry::HasInstance())
        ViewRegistry()->UnregisterClass(QStringLiteral("Sys$Tree"));
    // The factory goes first because it was constructed with a pointer to the builder registry.
    builderFactoryInstance().reset();
    builderRegistryInstance().reset();
    layoutRegistryInstance().reset();
    viewRegistryInstance().reset();
}

// ---------------------------------------------------------------------------
// TZLayouts
// ---------------------------------------------------------------------------

TZLayout* TZLayouts::Layouts(int I)
{
    return As<TZLayout>(GetObject(I));
}

TZLayout* TZLayouts::FindLayout(const QString& AName)
{
    return As<TZLayout>(FindObject(AName));
}

TZLayout* TZLayouts::LayoutByName(const QString& AName)
{
    return As<TZLayout>(ObjectByName(AName));
}

TZLayout* TZLayouts::FindLayoutByNode(TQelNode* ANode)
{
    return As<TZLayout>(FindObjectByNode(ANode));
}

TZLayout* TZLayouts::LayoutByNode(TQelNode* ANode)
{
    return As<TZLayout>(ObjectByNode(ANode));
}

void TZLayouts::SetupObject(TZMetadata* AObject)
{
    TZMetadataCatalog::SetupObject(AObject);
    // Sets the back link that the layout's own Layouts method prefers over its catalog. It does
    // not own the catalog.
    if (auto* layout = dynamic_cast<TZLayout*>(AObject))
        layout->FLayouts = this;
}

TZMetadataClass TZLayouts::GetObjectClassType() const
{
    return &TZLayout::ClassInfo();
}

TZMetadataRegistry* TZLayouts::GetMetadataRegistry() const
{
    return LayoutRegistry();
}

// ---------------------------------------------------------------------------
// TZViews
// ---------------------------------------------------------------------------

TZViews::TZViews(TZModels* AModels) : FModels(AModels) {}

TZViews::~TZViews()
{
    // Layouts and built views are released while the catalog base still exists. The base Close is
    // then called directly, as nothing is left for the override to do.
    FLayouts.reset();
    FBuiltViews.clear();
    if (IsOpen())
        TZMetadataCatalog::Close();
}

// Made on demand, so setting the path and opening can both rely on it. Close tests the member
// instead, to avoid creating a catalog just to close it.
TZLayouts* TZViews::Layouts()
{
    if (!FLayouts)
        FLayouts = std::make_unique<TZLayouts>();
    return FLayouts.get();
}

void TZViews::SetPath(const QString& AValue)
{
    TZMetadataCatalog::SetPath(AValue);
    // Layouts live in a subfolder of the views folder: "app/Views" with or without a trailing
    // delimiter leads to "app/Views/Layouts".
    Layouts()->SetPath(IncludeTrailingPathDelimiter(AValue) + QStringLiteral("Layouts"));
}

void TZViews::Open()
{
    TZMetadataCatalog::Open();
    // The layouts catalog is reachable from outside and may already have been opened on its own.
    if (!Layouts()->IsOpen())
        Layouts()->Open();
}

void TZViews::Close()
{
    // Pointers to built views obtained earlier become invalid here.
    FBuiltViews.clear();
    TZMetadataCatalog::Close();
    if (FLayouts && FLayouts->IsOpen())
        FLayouts->Close();
}

TZView* TZViews::Views(int I)
{
    return As<TZView>(GetObject(I));
}

TZView* TZViews::FindView(const QString& AName)
{
    return As<TZView>(FindObject(AName));
}

TZView* TZViews::ViewByName(const QString& AName)
{
    return As<TZView>(ObjectByName(AName));
}

TZView* TZViews::ViewByName(const QStringList& ANames)
{
    return As<TZView>(ObjectByName(ANames));
}

TZView* TZViews::FindViewByNode(TQelNode* ANode)
{
    // A node that already has a nonpersistent object is not built again; it goes to the ordinary
    // lookup, as a null node does.
    if (ANode && !FindNonpersistentObject(ANode)) {
        // "Build Foo" splits into two parts and selects the builder registered as "Foo". "Build"
        // alone has one part and is looked up like any other node. Words after the second do not
        // affect the choice of builder.
        const QStringList parts = ANode->AsExpandedString().split(u' ');
        if (parts.size() >= 2 && SameText(parts.at(0), QStringLiteral("Build"))) {
            // An id that names no builder (an empty one too) raises the
            // registry's "Class %s not found.".
            std::unique_ptr<TZViewBuilder> builder(ViewBuilderFactory()->CreateObject(parts.at(1)));
            // The builder must take over the node before the build starts, so that its settings
            // are there for BuildView to read.
            builder->Assign(ANode);
            std::unique_ptr<TZView> view(builder->BuildView(this, QString(), ANode));
            if (!view)
                return nullptr;
            // The view is set up before it joins the list, so a failure here frees it and leaves
            // no half-prepared view behind.
            SetupObject(view.get());
            // The catalog owns the view from here on; the caller gets a plain pointer that lasts
            // until the catalog is closed or destroyed.
            FBuiltViews.push_back(std::move(view));
            return FBuiltViews.back().get();
        }
    }
    return As<TZView>(FindObjectByNode(ANode));
}

TZView* TZViews::ViewByNode(TQelNode* ANode)
{
    if (TZView* view = FindViewByNode(ANode))
        return view;
    // Does not return, so this method never yields null. The message names the node and its
    // expanded value, such as "View:Build Foo", or "<nil>" for a null node.
    objectNotFound(ANode ? ANode->Name() + u':' + ANode->AsExpandedString() : QStringLiteral("<nil>"));
}

TZMetadataClass TZViews::GetObjectClassType() const
{
    return &TZView::ClassInfo();
}

TZMetadataRegistry* TZViews::GetMetadataRegistry() const
{
    return ViewRegistry();
}
