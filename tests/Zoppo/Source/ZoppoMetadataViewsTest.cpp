/*
 * Checks views, tree views, layouts and their registries against the project opened by the
 * ZoppoViewsProject fixture, which supplies names such as Orders and Menu. The fixture here adds a
 * view builder under the id "Test", so that a node reading "Build Test" can be followed from
 * lookup through registry and builder to the finished view. Failing calls go through errorOf,
 * which turns an exception into text to compare. The last test reaches the same kind of catalogs
 * through the TZConfig singleton and renews them.
 */
#include "ZoppoViewsProject.h"

#include "ZoppoMetadataModels.h"

#include <memory>

namespace {

// Builds a data view over the model its node names.
class TZTestViewBuilder : public TZViewBuilder
{
    TAVORIN_CLASS_INFO
public:
    // Counts the views built, to tell a build from a lookup. It is static and keeps its value
    // between tests, so a test sets it to 0 before counting.
    static inline int Built = 0;
    TZView* BuildView(TZViews* AViews, const QString& APersistentName, TQelNode* ANode) override
    {
        // Has to come first: the base keeps the arguments, and Model is read from the builder
        // itself two lines down. Its null result is of no use here.
        TZViewBuilder::BuildView(AViews, APersistentName, ANode);
        auto view = std::make_unique<TZDataView>();
        view->MainTable()->SetString(QStringLiteral("Model"), GetString(QStringLiteral("Model")));
        ++Built;
        // Ownership passes to the caller. Until then the unique_ptr frees the view if setting the
        // model throws.
        return view.release();
    }
};
TAVORIN_DEFINE_CLASS_INFO(TZTestViewBuilder, TZViewBuilder)

class ZoppoMetadataViewsTest : public ZoppoViewsProject
{
protected:
    void SetUp() override
    {
        ZoppoViewsProject::SetUp();
        // The registry is reached through a global function and is not part of the fixture, so
        // TearDown takes the id out again before the base fixture is torn down.
        ViewBuilderRegistry()->RegisterClass(QStringLiteral("Test"), &TZTestViewBuilder::ClassInfo());
    }
    void TearDown() override
    {
        ViewBuilderRegistry()->UnregisterClass(QStringLiteral("Test"));
        ZoppoViewsProject::TearDown();
    }
};

class Recorder : public TQelNoRefCountObject, public IQelObserver
{
public:
    QStringList Texts;
    void UpdateObserver(IQelSubject*, const QString& AContext) override { Texts << AContext; }
};

// Returns a fixed text when nothing is thrown, so a call that wrongly succeeds fails the
// comparison. Exceptions not derived from Exception pass through to googletest.
template <class F>
QString errorOf(F&& AFunction)
{
    try {
        AFunction();
    } catch (const Exception& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

} // namespace

TEST_F(ZoppoMetadataViewsTest, FilesLoadAsTheClassOfTheirType)
{
    struct Case
    {
        const char* name;
        const TClassInfo* cls;
        const char* label;
        const char* controller;
    };
    const Case cases[] = {
        {"Orders", &TZDataView::ClassInfo(), "All orders", ""},
        {"OrdersByRef", &TZDataView::ClassInfo(), "Orders", ""},
        {"Menu", &TZTreeView::ClassInfo(), "", ""},
        // A type no class is registered under loads as a plain view.
        {"Plain", &TZView::ClassInfo(), "A report", "Report"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TZView* view = views()->ViewByName(QString::fromLatin1(c.name));
        // Compares the class itself, so a view loaded as a subclass or base of the expected class
        // fails.
        EXPECT_EQ(&view->ClassType(), c.cls);
        EXPECT_EQ(view->Catalog(), views());
        EXPECT_EQ(view->GetResourceURI(), QStringLiteral("metadata://View/") + QLatin1String(c.name));
        EXPECT_EQ(view->DisplayLabel(), QString::fromLatin1(c.label));
        EXPECT_EQ(view->ControllerType(), QString::fromLatin1(c.controller));
    }
    EXPECT_EQ(views()->ViewByName(QStringLiteral("Plain"))->ImageName(), QStringLiteral("default_view"));
    // "Nope" is skipped and "menu" matches regardless of case; the view keeps the spelling of its
    // stored name.
    EXPECT_EQ(views()->ViewByName(QStringList{QStringLiteral("Nope"), QStringLiteral("menu")})->PersistentName(),
              QStringLiteral("Menu"));
    // FindView answers an unknown name with null, while ViewByName throws.
    EXPECT_EQ(views()->FindView(QStringLiteral("Nope")), nullptr);
    EXPECT_EQ(errorOf([&] { views()->ViewByName(QStringLiteral("Nope")); }), QStringLiteral("Object Nope not found."));
}

TEST_F(ZoppoMetadataViewsTest, TreeViewEntriesFoldersAndAccessNames)
{
    auto* menu = As<TZTreeView>(views()->ViewByName(QStringLiteral("Menu")));
    // Two views and a folder; the plain "Caption" child is no entry.
    ASSERT_EQ(menu->TreeViewNodeCount(), 3);
    // Positions outside 0 to 2 give null here, whereas the catalog's GetObject throws.
    EXPECT_EQ(menu->TreeViewNodes(3), nullptr);
    EXPECT_EQ(menu->TreeViewNodes(-1), nullptr);

    TZTreeViewNode* orders = menu->TreeViewNodes(0);
    EXPECT_EQ(orders->FindView(views()), views()->ViewByName(QStringLiteral("Orders")));
    // The tree view is passed in because an entry's access name is built on it: the URI of Menu,
    // followed by the entry's own part.
    EXPECT_EQ(orders->GetACURI(menu), QStringLiteral("metadata://View/Menu/orders"));
    EXPECT_EQ(menu->TreeViewNodes(1)->GetACURI(menu), QStringLiteral("metadata://View/Menu/clients"));

    auto* folder = As<TZTreeViewFolder>(menu->TreeViewNodes(2));
    // A folder opens nothing, even though its value names a view.
    EXPECT_EQ(folder->AsString(), QStringLiteral("Customers"));
    EXPECT_EQ(folder->FindView(views()), nullptr);
    EXPECT_TRUE(folder->IsInitiallyCollapsed());
    EXPECT_EQ(folder->GetACURI(menu), QString());
    // The folder counts its own two entries; they are not among the three that the menu reports.
    ASSERT_EQ(folder->TreeViewNodeCount(), 2);
    EXPECT_EQ(folder->TreeViewNodes(0)->FindView(views())->PersistentName(), QStringLiteral("Customers"));
    auto* empty = As<TZTreeViewFolder>(folder->TreeViewNodes(1));
    EXPECT_FALSE(empty->IsInitiallyCollapsed());
    EXPECT_EQ(empty->TreeViewNodeCount(), 0);
}

TEST_F(ZoppoMetadataViewsTest, BuildInstructionsMakeViewsThroughTheirBuilder)
{
    // The value has two parts: "Build" asks for a builder and "Test" is the id it is registered
    // under. The children, here Model, are the builder's input.
    TQelNode node(QStringLiteral("View"), QStringLiteral("Build Test"));
    node.AddChild(QStringLiteral("Model"), QStringLiteral("Customer"));
    TZTestViewBuilder::Built = 0;
    auto* built = As<TZDataView>(views()->ViewByNode(&node));
    EXPECT_EQ(TZTestViewBuilder::Built, 1);
    // The catalog took the view in without indexing it.
    EXPECT_EQ(built->Catalog(), views());
    EXPECT_EQ(views()->FindView(QString()), nullptr);
    // The model name has travelled from the node through the builder into the main table. The
    // builder sets no label, so "Client" follows from the model.
    EXPECT_EQ(built->MainTable()->Model()->ModelName(), QStringLiteral("Customer"));
    EXPECT_EQ(built->MainTable()->DisplayLabel(), QStringLiteral("Client"));

    // "Build" alone is a view name like any other.
    TQelNode alone(QStringLiteral("View"), QStringLiteral("Build"));
    EXPECT_EQ(views()->FindViewByNode(&alone), nullptr);
    EXPECT_EQ(errorOf([&] { views()->ViewByNode(&alone); }), QStringLiteral("Object View:Build not found."));
    EXPECT_EQ(errorOf([&] { views()->ViewByNode(nullptr); }), QStringLiteral("Object <nil> not found."));

    TQelNode unknown(QStringLiteral("View"), QStringLiteral("Build Nope"));
    // An unknown builder id throws even from FindViewByNode, which returns null for a view name it
    // can't find.
    EXPECT_EQ(errorOf([&] { views()->FindViewByNode(&unknown); }), QStringLiteral("Class Nope not found."));
    EXPECT_EQ(TZTestViewBuilder::Built, 1);

    // The base builder keeps its arguments and builds nothing.
    TZViewBuilder base;
    EXPECT_EQ(base.BuildView(views(), QStringLiteral("X"), &node), nullptr);
}

TEST_F(ZoppoMetadataViewsTest, LayoutsLiveInTheViewsFolder)
{
    // Never opened, since just the paths matter. Both spellings, with and without the final slash,
    // must give one slash before "Layouts", and a later SetPath has to reach the layouts too.
    TZViews catalog(nullptr);
    catalog.SetPath(QStringLiteral("/p/Views/"));
    EXPECT_EQ(catalog.Layouts()->Path(), QStringLiteral("/p/Views/Layouts"));
    catalog.SetPath(QStringLiteral("/p/Views"));
    EXPECT_EQ(catalog.Layouts()->Path(), QStringLiteral("/p/Views/Layouts"));

    TZLayouts* layouts = views()->Layouts();
    EXPECT_TRUE(layouts->IsOpen());
    EXPECT_EQ(layouts->LayoutCount(), 4);
    TZLayout* form = layouts->LayoutByName(QStringLiteral("orders_form"));
    EXPECT_EQ(form->Layouts(), layouts);
    // Looked up in lower case, yet the URI carries the stored spelling.
    EXPECT_EQ(form->GetResourceURI(), QStringLiteral("metadata://Layout/Orders_Form"));
    EXPECT_EQ(errorOf([&] { layouts->LayoutByName(QStringLiteral("Nope")); }), QStringLiteral("Object Nope not found."));

    // The kind depends on the end of the name, underscore included and case ignored.
    // "Orders.OrderLine_GRID" is a grid, but "Orders.Grid" has a dot in place of the underscore
    // and is neither. "_Form" counts with nothing before it; "Form" does not.
    const std::tuple<const char*, bool, bool> kinds[] = {
        {"Orders_Form", true, false}, {"Orders_form", true, false}, {"Orders.OrderLine_GRID", false, true},
        {"Orders.Grid", false, false}, {"_Form", true, false},      {"Form", false, false},
    };
    for (const auto& [name, isForm, isGrid] : kinds) {
        TZLayout layout;
        layout.SetPersistentName(QString::fromLatin1(name));
        EXPECT_EQ(layout.IsFormLayout(), isForm) << name;
        EXPECT_EQ(layout.IsGridLayout(), isGrid) << name;
    }
}

TEST_F(ZoppoMetadataViewsTest, RegistriesTakeOnlyTheirOwnClasses)
{
    EXPECT_EQ(errorOf([] { ViewRegistry()->RegisterClass(QStringLiteral("Bad"), &TZModel::ClassInfo()); }),
              QStringLiteral("Cannot register class TZModel (Id Bad). Class is not a TZView subclass."));
    EXPECT_EQ(errorOf([] { LayoutRegistry()->RegisterClass(QStringLiteral("Bad"), &TZView::ClassInfo()); }),
              QStringLiteral("Cannot register class TZView (Id Bad). Class is not a TZLayout subclass."));
    // The refused class must leave no entry behind under its id.
    EXPECT_FALSE(ViewRegistry()->HasClass(QStringLiteral("Bad")));
    // Short type names reach the "Sys$" classes.
    EXPECT_EQ(ViewRegistry()->GetClass(QStringLiteral("Tree"), QString()), &TZTreeView::ClassInfo());
    EXPECT_EQ(ViewRegistry()->GetClass(QStringLiteral("data"), QString()), &TZDataView::ClassInfo());
}

TEST_F(ZoppoMetadataViewsTest, ConfigurationRenewsViewsBeforeModels)
{
    TZConfig* config = TZConfig::Instance();
    TZViews* first = config->Views();
    EXPECT_EQ(first->Models(), config->Models());
    EXPECT_EQ(first->Path(), TZConfig::GetMetadataPath() + QStringLiteral("Views"));
    EXPECT_EQ(first->ViewCount(), 5);
    // The configuration passes on the news of both catalogs.
    Recorder recorder;
    // Attached for the two additions alone, so exactly two texts are expected. It is detached
    // before the catalogs are renewed and before the local recorder goes out of scope.
    config->AttachObserver(&recorder);
    auto view = std::make_unique<TZView>();
    view->SetPersistentName(QStringLiteral("Extra"));
    // The catalog takes the view over, hence release; the layout below is handed over in the same
    // way.
    first->AddObject(view.release());
    auto layout = std::make_unique<TZLayout>();
    layout->SetPersistentName(QStringLiteral("Extra_Form"));
    first->Layouts()->AddObject(layout.release());
    config->DetachObserver(&recorder);
    // The texts arrive in the order of the additions, the view first and then the layout, although
    // they come from two catalogs.
    ASSERT_EQ(recorder.Texts.size(), 2);
    EXPECT_TRUE(recorder.Texts.at(0).startsWith(QStringLiteral("ObjectAdded\t")));
    EXPECT_TRUE(recorder.Texts.at(1).endsWith(QStringLiteral("Layouts/Extra_Form.yaml")));
    // Catalog pointers fetched earlier are not used past this call; views and models are asked for
    // again.
    config->InvalidateCatalogs();
    TZViews* second = config->Views();
    EXPECT_EQ(second->Models(), config->Models());
    EXPECT_TRUE(second->IsOpen());
    // The renewed view has to lead to the very model object in the current models catalog, not to
    // one from before the renewal.
    EXPECT_EQ(As<TZDataView>(second->ViewByName(QStringLiteral("Orders")))->MainTable()->Model(),
              config->Models()->ModelByName(QStringLiteral("Order")));
}
