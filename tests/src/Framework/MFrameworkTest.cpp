// The framework's menu and function model: the regular shape of the
// generated classes, the product classes and storage through the XML store.
#include "MFramework.h"
#include "CVModel.h"
#include "MFrameworkConsts.h"

#include "Exceptions.h"
#include "PersaObjectReference.h"
#include "PersaPersistence.h"
#include "PersaXML.h"
#include "PzMultiLanguage.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using enum TAppLanguage;

// The layout values of one attribute, gathered so that a single comparison covers the four of
// them. The defaults are what PlacementOf returns for an attribute of a type it does not know.
struct Placement
{
    int Position = -1;
    int Width = -1;
    bool Visible = true;
    bool Required = false;
    bool operator==(const Placement&) const = default;
};

// Found by GoogleTest when a comparison fails. The flags print as 1 and 0, so the placement of
// RootIndex reads {3, 10, 1, 0}.
std::ostream& operator<<(std::ostream& out, const Placement& p)
{
    return out << "{" << p.Position << ", " << p.Width << ", " << p.Visible << ", " << p.Required
               << "}";
}

// Fills p if the attribute is an A and returns true; for another type, or a null attribute, p
// stays untouched and the result is false. The typed pointer is needed because the four values are
// read through the concrete attribute class.
template <class A>
bool Read(TPersaAttribute* attribute, Placement& p)
{
    auto* typed = dynamic_cast<A*>(attribute);
    if (!typed)
        return false;
    // The values are assigned by position, so their order must follow the fields of Placement.
    p = {typed->Position(), typed->DisplaySize(), typed->Visible(), typed->Required()};
    return true;
}

// Tries the attribute types one after the other; || stops at the first that fits, and the result
// of the whole expression is not needed. If none fits, p keeps {-1, -1, true, false}, which
// matches no row of the placement table, so an unknown type fails the test there. A new attribute
// type needs its own Read call here.
Placement PlacementOf(TPersaAttribute* attribute)
{
    Placement p;
    Read<TPzPersaString>(attribute, p) || Read<TPzPersaMemo>(attribute, p) ||
        Read<TPzPersaInteger>(attribute, p) || Read<TPzPersaBoolean>(attribute, p) ||
        Read<TPzPersaDateTime>(attribute, p) || Read<TPzPersaReference>(attribute, p) ||
        Read<TPzPersaReferences>(attribute, p) || Read<TPzPersaParts>(attribute, p);
    return p;
}

// Reads the folder into a map from relative path to bytes, sorted by path. Two snapshots can
// therefore be compared directly, and the list of keys has a fixed order. It sits in the unnamed
// namespace, so a function of the same name in another test file does not clash at link time.
QMap<QString, QByteArray> FilesOf(const QString& root)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(root).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Each test gets an empty Config folder, a connector on it and the language it started with
// restored afterwards.
class FrameworkModel : public ::testing::Test
{
protected:
    // The class model is loaded as at program start; the product classes
    // then take their place in it.
    static void SetUpTestSuite()
    {
        PersaPersistenceStartup();
        StartFrameworkModel();
    }
    static void TearDownTestSuite() { PersaPersistenceShutdown(); }
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        // CurrentLanguage is shared by the whole program and several tests switch it, so the value
        // is kept here for TearDown.
        FSavedLanguage = CurrentLanguage;
        FRoot = FDir.path() + QStringLiteral("/Config");
        QDir().mkpath(FRoot);
        Connect(FConnector);
    }
    void TearDown() override
    {
        // TearDown also runs after a fatal assertion in the test body, so a failing test does not
        // pass its language on to the next one.
        FConnector.ObjectStores()->Clear();
        SetCurrentLanguage(FSavedLanguage);
    }
    // Puts an XML files accessor on FRoot under the given connector. SetUp uses it for FConnector
    // and the storage test for a second connector, so that both work on the same folder.
    void Connect(TPersaXMLConnector& connector)
    {
        auto* accessor = new TXMLFilesAccessor(&connector);
        accessor->SetRootFolder(FRoot);
        connector.SetAccessor(accessor);
    }
    template <class T>
    TPersaObjectPtr<T> Make()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(&FConnector));
    }

    // Declared before the connector and so destroyed after it; the folder still exists while the
    // connector is taken down.
    QTemporaryDir FDir;
    QString FRoot;
    TPersaXMLConnector FConnector;
    // The default counts only when SetUp stops at its first assertion: TearDown runs even then and
    // sets this language.
    TAppLanguage FSavedLanguage = mlItalian;
};

} // namespace

TEST_F(FrameworkModel, ClassLevelValuesOfEveryClass)
{
    struct Case
    {
        // Containers is the total the object reports, while DetailContainers lists attribute names
        // in the order of their detail index. For TCVFunction index 0 is FilterPages, 1 is Roles
        // and 2 is DetailPages.
        const TClassInfo* Class;
        const char* Parent;
        int HelpContext;
        int Containers;
        std::vector<const char*> DetailContainers;
        const char *Italian, *English;
    };
    const Case cases[] = {
        {&TCVMenuItem::ClassInfo(),
         "TMenuItem",
         30000,
         1,
         {"SubItems"},
         "Elementi di menu",
         "Menu items"},
        {&TCVFunction::ClassInfo(),
         "TFunction",
         10000,
         3,
         {"FilterPages", "Roles", "DetailPages"},
         "Funzioni dell'applicazione",
         "Functions of the application"},
        {&TCVFuncDetails::ClassInfo(),
         "TFuncDetails",
         170000,
         0,
         {},
         "Dettagli della funzione",
         "Details of function"},
        {&TCVFuncFilter::ClassInfo(),
         "TFuncFilter",
         110000,
         0,
         {},
         "Filtri/Pagine per funzione",
         "Filters options for function"},
        {&TCVFuncRole::ClassInfo(),
         "TFuncRole",
         120000,
         0,
         {},
         "Raggruppamento per funzione",
         "Groups for function"},
    };
    for (const Case& c : cases) {
        // Adds the class name to each failure message of this pass, since the checks below are the
        // same for the five classes.
        SCOPED_TRACE(c.Class->Name().toStdString());
        // Fatal, because the next lines dereference the parent. The chain checked is, for example,
        // TCVMenuItem, TMenuItem, TPzPersaObject.
        ASSERT_NE(c.Class->Parent(), nullptr);
        EXPECT_EQ(c.Class->Parent()->Name(), c.Parent);
        EXPECT_EQ(c.Class->Parent()->Parent(), &TPzPersaObject::ClassInfo());
        // Looking a class up by name must lead to the product class. If the generated parent were
        // registered too, its name would be found as well.
        EXPECT_EQ(PersaFindClass(c.Class->Name()), c.Class) << "registered";
        EXPECT_EQ(PersaFindClass(c.Parent), nullptr) << "the generated classes are not registered";
        // The cast to TPzPersaObject rests on the line of parents checked above.
        TPersaObjectPtr<TPzPersaObject> object(
            static_cast<TPzPersaObject*>(TPersaObject::Create(*c.Class, &FConnector)));
        // One help context serves the whole class: an empty name, existing properties and an
        // unknown one give the same number.
        for (const char* name : {"", "Id", "RootIndex", "NoSuchProperty"})
            EXPECT_EQ(object->GetPropHelpContext(name), c.HelpContext) << name;
        EXPECT_EQ(object->ContainerCount(), c.Containers);
        for (int i = 0; i < int(c.DetailContainers.size()); ++i) {
            TPersaContainer* container = object->GetDetailContainer(i);
            ASSERT_NE(container, nullptr) << i;
            // The detail container is the very object that the attribute of that name returns, not
            // a copy.
            EXPECT_EQ(container, object->GetAttribute(c.DetailContainers[std::size_t(i)]));
        }
        // One past the last index and a negative index both give null. For TCVFunction that is
        // index 3; for a class without detail containers it is already index 0.
        EXPECT_EQ(object->GetDetailContainer(int(c.DetailContainers.size())), nullptr);
        EXPECT_EQ(object->GetDetailContainer(-1), nullptr);
        EXPECT_EQ(object->GetIDSize(), 32);
        // The description follows the language at the time of the call, so the same object answers
        // in Italian first and then in English.
        SetCurrentLanguage(mlItalian);
        EXPECT_EQ(object->GetClassDescription(), QString::fromUtf8(c.Italian));
        SetCurrentLanguage(mlEnglish);
        EXPECT_EQ(object->GetClassDescription(), QString::fromUtf8(c.English));
    }
    EXPECT_EQ(POClassPrefix, "CV");
    // The prefix goes in after the leading T, not in front of the name.
    EXPECT_EQ(AddPOClassPrefix("TMenuItem"), "TCVMenuItem");
}

TEST_F(FrameworkModel, CaptionsByPropertyNameIgnoringCase)
{
    // These two pointers own the objects; the table below holds only raw pointers and must not
    // outlive them.
    auto item = Make<TCVMenuItem>();
    auto function = Make<TCVFunction>();
    struct Case
    {
        TPzPersaObject* Object;
        TAppLanguage Language;
        const char* Property;
        // A pointer to member function picks which of the three captions a row asks for: display
        // label, edit caption or column title.
        QString (TPzPersaObject::*Caption)(const QString&) const;
        const char* Expected;
    };
    // The same property can differ by kind of caption: in English, Id is "ID" as display label and
    // "Codice" as edit caption. The lower and upper case spellings of RootIndex show that case is
    // ignored. The texts must match letter for letter.
    const Case cases[] = {
        {item.get(), mlItalian, "rootindex", &TPzPersaObject::GetDisplayLabel, "Indice radice"},
        {item.get(), mlEnglish, "ROOTINDEX", &TPzPersaObject::GetColumnTitle, "Root index"},
        {item.get(), mlEnglish, "Id", &TPzPersaObject::GetDisplayLabel, "ID"},
        {item.get(), mlEnglish, "id", &TPzPersaObject::GetEditCaption, "Codice"},
        {item.get(), mlEnglish, "Description", &TPzPersaObject::GetEditCaption, "Menu item"},
        {item.get(), mlItalian, "UpdateTimeStamp", &TPzPersaObject::GetDisplayLabel,
         "Data/ora aggiornamento"},
        {item.get(), mlEnglish, "TreeHide", &TPzPersaObject::GetColumnTitle, "Hidden in treeview"},
        {function.get(), mlEnglish, "PermanentWhereCond", &TPzPersaObject::GetEditCaption,
         "Permament filter"},
        {function.get(), mlEnglish, "PermanentWhereCond", &TPzPersaObject::GetColumnTitle,
         "Permanent filter"},
        {function.get(), mlItalian, "POClassName", &TPzPersaObject::GetEditCaption,
         "Classe PersaObjects"},
        {function.get(), mlEnglish, "Context", &TPzPersaObject::GetDisplayLabel,
         "Context of function"},
    };
    for (const Case& c : cases) {
        // Set for each row, because the rows mix the two languages.
        SetCurrentLanguage(c.Language);
        EXPECT_EQ((c.Object->*c.Caption)(c.Property), QString::fromUtf8(c.Expected)) << c.Property;
    }
    // A name the class does not have keeps the base class's answer.
    for (TAppLanguage language : {mlItalian, mlEnglish}) {
        SetCurrentLanguage(language);
        // A plain base object supplies the expected answers, so the test does not fix what they
        // are. "Hint2" begins with the name of a real property and shows that only a whole name
        // counts.
        TPersaObjectPtr<TPzPersaObject> base(TPersaObject::Create<TPzPersaObject>(&FConnector));
        for (const char* name : {"NoSuchProperty", "Hint2", ""}) {
            EXPECT_EQ(item->GetDisplayLabel(name), base->GetDisplayLabel(name)) << name;
            EXPECT_EQ(item->GetEditCaption(name), base->GetEditCaption(name)) << name;
            EXPECT_EQ(item->GetColumnTitle(name), base->GetColumnTitle(name)) << name;
        }
    }
}

TEST_F(FrameworkModel, AttributesArePlacedInDeclarationOrder)
{
    auto item = Make<TCVMenuItem>();
    auto function = Make<TCVFunction>();
    auto details = Make<TCVFuncDetails>();
    auto filter = Make<TCVFuncFilter>();
    auto role = Make<TCVFuncRole>();
    struct Case
    {
        TPzPersaObject* Object;
        const char* Attribute;
        Placement Expected;
    };
    // Expected holds position, display size, visible and required, in that order. The table is a
    // selection, so positions may skip: the menu item goes from 4 to 6. References and containers
    // stand here with a display size of 0, as User and SubItems do.
    const Case cases[] = {
        {item.get(), "Description", {1, 100, true, true}},
        {item.get(), "UpdateTimeStamp", {2, 16, false, false}},
        {item.get(), "RootIndex", {3, 10, true, false}},
        {item.get(), "Hint", {4, 200, true, false}},
        {item.get(), "User", {6, 0, false, false}},
        {item.get(), "ID_Function", {7, 0, true, false}},
        {item.get(), "SubItems", {8, 0, true, false}},
        {item.get(), "Favorites", {9, 4, true, true}},
        {item.get(), "Hide", {14, 4, true, false}},
        {function.get(), "Description", {1, 100, true, true}},
        {function.get(), "ExtendedDescription", {3, 200, true, false}},
        {function.get(), "Flag_Menu", {10, 4, true, true}},
        {function.get(), "ImageIndex", {11, 10, true, true}},
        {function.get(), "ReferenceStopLevel", {24, 3, true, false}},
        {function.get(), "FilterPages", {27, 0, true, false}},
        {function.get(), "DetailPages", {31, 0, true, false}},
        {function.get(), "Context", {33, 100, true, false}},
        {details.get(), "Description", {1, 40, true, true}},
        {details.get(), "Containers", {3, 2048, true, false}},
        {details.get(), "HideGrid", {7, 4, true, false}},
        {filter.get(), "FilterDescription", {3, 40, true, false}},
        {filter.get(), "ImageName", {6, 255, true, false}},
        {role.get(), "FilterExpression", {3, 2048, true, false}},
        {role.get(), "ImageName", {5, 255, true, false}},
    };
    for (const Case& c : cases) {
        TPersaAttribute* attribute = c.Object->GetAttribute(c.Attribute);
        // Stops before a null attribute is used; PlacementOf would otherwise return its defaults
        // and blur the cause.
        ASSERT_NE(attribute, nullptr) << c.Attribute;
        // The lower case name must lead to the same attribute object, not merely to an equal one.
        EXPECT_EQ(attribute, c.Object->GetAttribute(QString::fromLatin1(c.Attribute).toLower()))
            << c.Attribute;
        EXPECT_EQ(PlacementOf(attribute), c.Expected)
            << c.Object->ClassName().toStdString() << "." << c.Attribute;
    }
    // An unknown name gives null and raises nothing.
    EXPECT_EQ(item->GetAttribute("NoSuchAttribute"), nullptr);
    // The lookup by name returns the same attribute that the object's own field points to.
    EXPECT_EQ(item->GetAttribute("Description"), item->_Description);
    EXPECT_EQ(item->GetAttribute("RootIndex"), item->_RootIndex);
}

TEST_F(FrameworkModel, PropertiesReadAndWriteThroughTheAccessors)
{
    auto item = Make<TCVMenuItem>();
    auto function = Make<TCVFunction>();
    // Values written by property name are read through the typed accessor and the other way round,
    // which shows that both reach the same attribute. The name "hint" in lower case works as well.
    SetOrdProp(*item, "RootIndex", 7);
    EXPECT_EQ(item->GetRootIndex(), 7);
    SetStrProp(*item, "hint", "Opens the orders");
    EXPECT_EQ(item->GetHint(), "Opens the orders");
    // A boolean property is written as an ordinal, 1 standing for true.
    SetOrdProp(*item, "Favorites", 1);
    EXPECT_TRUE(item->GetFavorites());
    item->SetImageName("orders.svg");
    EXPECT_EQ(GetStrProp(*item, "ImageName"), "orders.svg");
    SetStrProp(*function, "POClassName", "TCVOrder");
    EXPECT_EQ(function->GetPOClassName(), "TCVOrder");
    // The line break must come back as the two characters it was set with.
    SetStrProp(*function, "Context", "line 1\r\nline 2");
    EXPECT_EQ(function->GetContext(), "line 1\r\nline 2");
    function->SetHelpContext(1234);
    EXPECT_EQ(GetOrdProp(*function, "HelpContext"), 1234);

    // A reference not set reads as nothing; set, as the typed object.
    EXPECT_EQ(item->GetID_Function(), nullptr);
    EXPECT_EQ(item->GetUser(), nullptr);
    item->SetID_Function(function.get());
    EXPECT_EQ(item->GetID_Function(), function.get());
    // The reference reads as the same object by property name and by accessor; null written by
    // name clears it for both.
    EXPECT_EQ(GetObjectProp(*item, "ID_Function"), function.get());
    SetObjectProp(*item, "ID_Function", nullptr);
    EXPECT_EQ(item->GetID_Function(), nullptr);
    // Containers are no published properties.
    EXPECT_EQ(GetPropInfo(item->ClassType(), "SubItems"), nullptr);
    EXPECT_EQ(GetPropInfo(function->ClassType(), "FilterPages"), nullptr);
}

TEST_F(FrameworkModel, ContainerOperationsForwardToTheContainer)
{
    // The four items are held by these pointers for the whole test, so they stay valid after they
    // have been taken out of the container.
    auto root = Make<TCVMenuItem>();
    auto first = Make<TCVMenuItem>();
    auto second = Make<TCVMenuItem>();
    auto third = Make<TCVMenuItem>();
    first->SetId("FIRST");
    second->SetId("SECOND");
    third->SetId("THIRD");
    EXPECT_EQ(root->GetSubItemsCount(), 0);
    // Adding returns the index of the new entry: 0 for the first item and 1 for the third.
    // Inserting the second at 1 then moves the third up to 2.
    EXPECT_EQ(root->AddSubItem(first.get()), 0);
    EXPECT_EQ(root->AddSubItem(third.get()), 1);
    root->InsertSubItem(1, second.get());
    ASSERT_EQ(root->GetSubItemsCount(), 3);
    EXPECT_EQ(root->GetSubItems(0), first.get());
    EXPECT_EQ(root->SubItems(1), second.get());
    EXPECT_EQ(root->GetSubItems(2), third.get());
    // Removing returns the index the item had, here 1. That leaves first and third; deleting index
    // 0 drops the first, and the third moves to 0.
    EXPECT_EQ(root->RemoveSubItem(second.get()), 1);
    root->DeleteSubItem(0);
    ASSERT_EQ(root->GetSubItemsCount(), 1);
    EXPECT_EQ(root->GetSubItems(0), third.get());
    // Replaces the entry at index 0, so the count stays 1.
    root->SetSubItems(0, first.get());
    EXPECT_EQ(root->GetSubItems(0), first.get());
    // With one entry left, index 5 is out of range and raises an exception instead of returning
    // null.
    EXPECT_THROW(root->GetSubItems(5), Exception);
    root->ClearSubItems();
    EXPECT_EQ(root->GetSubItemsCount(), 0);

    // Parts: the function takes over the reference of each page it gets.
    auto function = Make<TCVFunction>();
    // Raw pointers on purpose: a TPersaObjectPtr would release the reference a second time after
    // the function has taken it over.
    auto* filter = TPersaObject::Create<TCVFuncFilter>(&FConnector);
    auto* role = TPersaObject::Create<TCVFuncRole>(&FConnector);
    auto* page = TPersaObject::Create<TCVFuncDetails>(&FConnector);
    EXPECT_EQ(function->AddFilterPage(filter), 0);
    EXPECT_EQ(function->AddRole(role), 0);
    EXPECT_EQ(function->AddDetailPage(page), 0);
    EXPECT_EQ(function->GetFilterPages(0), filter);
    EXPECT_EQ(function->GetRoles(0), role);
    EXPECT_EQ(function->GetDetailPages(0), page);
    // Adding a part also makes the function its owner.
    EXPECT_EQ(filter->Owner(), function.get());
    EXPECT_EQ(function->GetFilterPagesCount() + function->GetRolesCount() +
                  function->GetDetailPagesCount(),
              3);
    // Each container is cleared by itself: the role goes, the filter page stays. The role pointer
    // is not used after this, because the function held its reference.
    function->ClearRoles();
    EXPECT_EQ(function->GetRolesCount(), 0);
    EXPECT_EQ(function->GetFilterPagesCount(), 1);
}

TEST_F(FrameworkModel, CheckValuesNamesTheRequiredAttributesByTheirLabels)
{
    // The language is fixed first, since the expected label and the error text both depend on it.
    SetCurrentLanguage(mlEnglish);
    auto item = Make<TCVMenuItem>();
    TStringList errors;
    // The messages are collected in the list. A new item has no description yet, so its label must
    // appear among them.
    item->CheckValues(&errors);
    const QString text = errors.Text();
    EXPECT_TRUE(text.contains(item->GetDisplayLabel("Description"))) << text.toStdString();
    item->SetDescription("Orders");
    // Emptied so that the second check sees only its own messages.
    errors.Clear();
    item->CheckValues(&errors);
    // Only this one text must be gone; messages about other attributes would not fail the test.
    EXPECT_FALSE(errors.Text().contains("Menu item description")) << errors.Text().toStdString();
}

TEST_F(FrameworkModel, AMenuWithFunctionsAndPagesStoresAndLoadsBack)
{
    {
        // The block ends the life of these pointers before the object stores are cleared, so
        // nothing here holds the objects any longer when the files are read.
        auto function = Make<TCVFunction>();
        function->SetId("ORDERS");
        function->SetDescription("Orders");
        function->SetPOClassName("TCVOrder");
        function->SetHelpContext(1200000);
        function->SetFlag_Menu(true);
        auto* filter = TPersaObject::Create<TCVFuncFilter>(&FConnector);
        // The page is filled after it was added: the raw pointer stays valid because the function
        // now holds the object.
        function->AddFilterPage(filter);
        filter->SetDescription("Open orders");
        filter->SetFilterExpression("STATUS = 'O'");
        auto* role = TPersaObject::Create<TCVFuncRole>(&FConnector);
        function->AddRole(role);
        role->SetDescription("By customer");
        auto* page = TPersaObject::Create<TCVFuncDetails>(&FConnector);
        function->AddDetailPage(page);
        page->SetDescription("Order lines");
        page->SetContainers("Lines");
        page->SetHideGrid(true);
        // Stored before the menu item that refers to it. The filter, the role and the detail page
        // are never stored by themselves; the function's Store takes them along.
        function->Store();

        auto child = Make<TCVMenuItem>();
        child->SetId("ORDERS_ITEM");
        child->SetDescription("Orders");
        child->SetID_Function(function.get());
        // From the inside out again: the child is stored before the root that lists it.
        child->Store();
        auto root = Make<TCVMenuItem>();
        root->SetId("SALES");
        root->SetDescription("Sales");
        root->SetRootIndex(1);
        root->AddSubItem(child.get());
        root->Store();
    }
    FConnector.ObjectStores()->Clear();
    const QMap<QString, QByteArray> written = FilesOf(FRoot);
    // Six objects make three files, since the three parts have none of their own. The list is in
    // sorted order because the keys of a QMap are.
    EXPECT_EQ(written.keys(), QStringList({"CVFUNCTION/TCVFunction.ORDERS.1.xml",
                                           "MENUITEM/TCVMenuItem.ORDERS_ITEM.1.xml",
                                           "MENUITEM/TCVMenuItem.SALES.1.xml"}));

    // A second connector has its own object stores, so what it returns has to come from the files
    // and not from the objects made above.
    TPersaXMLConnector reader;
    Connect(reader);
    {
        TPersaObjectPtr<TCVMenuItem> root(TCVMenuItem::Retrieve("SALES", false, true, &reader));
        ASSERT_NE(root.get(), nullptr);
        EXPECT_EQ(root->GetRootIndex(), 1);
        ASSERT_EQ(root->GetSubItemsCount(), 1);
        // The child and its function are raw pointers reached through root, so they are used only
        // while root is alive.
        auto* child = As<TCVMenuItem>(root->GetSubItems(0));
        EXPECT_EQ(child->Id(), "ORDERS_ITEM");
        auto* function = As<TCVFunction>(child->GetID_Function());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->GetPOClassName(), "TCVOrder");
        EXPECT_EQ(function->GetHelpContext(), 1200000);
        ASSERT_EQ(function->GetFilterPagesCount(), 1);
        EXPECT_EQ(function->GetFilterPages(0)->GetFilterExpression(), "STATUS = 'O'");
        ASSERT_EQ(function->GetRolesCount(), 1);
        EXPECT_EQ(function->GetRoles(0)->Description(), "By customer");
        ASSERT_EQ(function->GetDetailPagesCount(), 1);
        // The part comes back as the product class, not as the generated one.
        EXPECT_EQ(function->GetDetailPages(0)->ClassName(), "TCVFuncDetails");
        EXPECT_EQ(function->GetDetailPages(0)->GetContainers(), "Lines");
        EXPECT_TRUE(function->GetDetailPages(0)->GetHideGrid());

        // Storing what was read unchanged writes the same bytes.
        for (TPersaObject* object :
             {static_cast<TPersaObject*>(root.get()), static_cast<TPersaObject*>(child),
              static_cast<TPersaObject*>(function)})
            object->Store();
    }
    // Cleared before the folder is read for the last time, as was done with the writing connector.
    reader.ObjectStores()->Clear();
    EXPECT_EQ(FilesOf(FRoot), written);
}
