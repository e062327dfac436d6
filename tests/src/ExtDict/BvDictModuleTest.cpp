/*
 * Checks the dictionary's modules and the classes beside them: their registered attributes, ids
 * made from names, membership, sorted object lists, entries without a file, renames and the list
 * of modules. The helpers build and store small tables and modules, and idsOf shows a list's
 * entries without loading their objects. Several tests then reopen the store, so that the answers
 * come from the files and not from what the test built. Where a file has to be missing, it is
 * removed by hand after the reopening, while the module's entry for it stays.
 */
#include "ExtDictTestSupport.h"

#include "BvDictModule.h"
#include "BvDictStoredProc.h"
#include "Reflection.h"
#include "StringList.h"

namespace {

class ExtDictModules : public ExtDictTest
{
protected:
    template <class T>
    TPersaObjectPtr<T> create()
    {
        return TPersaObjectPtr<T>(TPersaObject::Create<T>(connector.get()));
    }
    TPersaObjectPtr<TBvDictTable> storedTable(const QString& name)
    {
        // The table is stored at once, so that a module's reference to it can be resolved again
        // after the store is reopened.
        auto table = newTable(name);
        table->Store(TPersaConflictAction::caFail);
        return table;
    }
    TPersaObjectPtr<TBvDictModule> storedModule(const QString& name, std::initializer_list<TPersaObject*> objects)
    {
        // An index of 0 or more means that the module took the object into the list of its class.
        // The check is an EXPECT because a fatal ASSERT cannot be used in a function that returns
        // a value.
        auto module = create<TBvDictModule>();
        module->SetName(name);
        for (TPersaObject* object : objects)
            EXPECT_GE(module->AddDictionaryObject(object), 0) << object->Id().toStdString();
        module->Store(TPersaConflictAction::caFail);
        return module;
    }
    static QStringList idsOf(TPersaReferences* list)
    {
        // The ids are read from the references themselves, so an entry whose object file is gone
        // is listed as well.
        QStringList ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << list->RefItems(i)->ObjectId();
        return ids;
    }
};

// Each class by its name, with its attributes in the model's order.
TEST_F(ExtDictModules, TheClassesAreRegisteredWithTheirAttributes)
{
    struct Case
    {
        const char* ClassName;
        QStringList Attributes;
    };
    // The whole list is compared, so a missing, an additional or a displaced attribute fails the
    // case.
    const Case cases[] = {
        {"TBvDictModule",
         {"Name", "Note", "Tables", "StoredProcs", "DictFunctions", "Scripts", "Packages", "Views", "AutoViews",
          "WithRowGuid", "Suffix1", "Suffix2"}},
        {"TBvDictGroup", {"Name", "Note"}},
        {"TBvDictAutoView",
         {"AvLgName", "AvDesc", "Id_Help", "DictTables", "AvOracleView", "AvOracleTriggerInsert",
          "AvOracleTriggerUpdate", "AvOracleTriggerDelete"}},
        {"TBvDictDbRule",
         {"Description", "IndexesTableSpace", "LobsTableSpace", "IndexesNoLogging", "Parallelism", "Partitioning",
          "DictTableSpaces"}},
        {"TBvDictTableSpace", {"Name", "GroupNames", "PartitionNames", "NoLogging"}},
        {"TBvDictPartition",
         {"PartLgName", "PartTableName", "Id_Help", "PartDesc", "PartSQL", "DictPartLines", "PartIndexName"}},
        {"TBvDictPartLine", {"PartitionId", "SQLCond"}},
        {"TBvDictUpdater", {"RepositoryVersion", "DatabaseVersion", "Details"}},
        {"TBvDictUpdaterDetails", {"ObjectClassName", "ObjectId", "Operation", "Descriz"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ClassName);
        const TClassInfo* info = FindClass(QLatin1String(c.ClassName));
        ASSERT_TRUE(info);
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(*info, connector.get()));
        ASSERT_TRUE(object);
        TStringList names;
        // Simple, element and container attributes are asked for together, since a module's Tables
        // and an updater's Details are lists, not plain values.
        TBvPersaObject::GetAttributeList(*info,
                                         TSet<TPersaAttributeCategory>{TPersaAttributeCategory::acSimple,
                                                                       TPersaAttributeCategory::acElement,
                                                                       TPersaAttributeCategory::acContainer},
                                         &names);
        QStringList listed;
        for (int i = 0; i < names.Count(); ++i)
            listed << names[i];
        EXPECT_EQ(listed, c.Attributes);
        // Being listed by the class is not enough: the created object must also have the attribute
        // bound under that name.
        for (const QString& name : c.Attributes)
            EXPECT_TRUE(object->FindAttribute(name)) << name.toStdString();
    }
}

TEST_F(ExtDictModules, NameGivesTheIdAndGroupsKeepTheirs)
{
    auto module = create<TBvDictModule>();
    module->SetName(QStringLiteral("Sales"));
    module->SetNote(QStringLiteral("Orders and invoices"));
    // The name keeps its case while the id made from it is in upper case: Sales gives SALES.
    EXPECT_EQ(module->Name(), QStringLiteral("Sales"));
    EXPECT_EQ(module->Id(), QStringLiteral("SALES"));
    EXPECT_EQ(module->Caption(), QStringLiteral("Sales|Orders and invoices"));

    auto group = create<TBvDictGroup>();
    // The id is taken before the name is set, so the comparison below shows that naming a group
    // leaves its id alone.
    const QString id = group->Id();
    group->SetName(QStringLiteral("Anag"));
    group->SetNote(QStringLiteral("Registry"));
    EXPECT_EQ(group->Name(), QStringLiteral("Anag"));
    EXPECT_EQ(group->Id(), id);
    EXPECT_EQ(group->Caption(), QStringLiteral("Anag|Registry"));
}

// Modules BASE and SALES over tables, procedures, functions, scripts and
// packages; each object asked through the classes' own InModule and
// through ObjectInModules with lists of module names.
TEST_F(ExtDictModules, MembershipComparesWholeModuleNames)
{
    auto orders = storedTable(QStringLiteral("ORDERS"));
    auto customers = storedTable(QStringLiteral("CUSTOMERS"));
    auto lonely = storedTable(QStringLiteral("LONELY"));
    auto proc = create<TBvDictStoredProc>();
    proc->SetSpLgName(QStringLiteral("SP_TOTAL"));
    proc->Store(TPersaConflictAction::caFail);
    auto function = create<TBvDictFunction>();
    function->SetFnLgName(QStringLiteral("FN_NET"));
    function->Store(TPersaConflictAction::caFail);
    auto script = create<TBvDictScript>();
    script->SetScLgName(QStringLiteral("SC_FILL"));
    script->Store(TPersaConflictAction::caFail);
    auto package = create<TBvDictPackage>();
    package->SetPaLgName(QStringLiteral("PK_SALES"));
    package->Store(TPersaConflictAction::caFail);
    auto freeProc = create<TBvDictStoredProc>();
    freeProc->SetSpLgName(QStringLiteral("SP_FREE"));
    freeProc->Store(TPersaConflictAction::caFail);

    storedModule(QStringLiteral("BASE"), {orders.get(), customers.get(), script.get()});
    storedModule(QStringLiteral("SALES"), {orders.get(), proc.get(), package.get()});
    storedModule(QStringLiteral("Stock"), {function.get()});
    // The handles storedModule returned were dropped at once. After the reopening, membership has
    // to be worked out from the stored modules.
    reopenStore();

    struct InModuleCase
    {
        const char* ClassName;
        const char* Id;
        bool InModule;
    };
    for (const InModuleCase& c : {InModuleCase{"TBvDictTable", "ORDERS", true},
                                  {"TBvDictTable", "CUSTOMERS", true},
                                  {"TBvDictTable", "LONELY", false},
                                  {"TBvDictStoredProc", "SP_TOTAL", true},
                                  {"TBvDictStoredProc", "SP_FREE", false},
                                  {"TBvDictFunction", "FN_NET", true},
                                  {"TBvDictScript", "SC_FILL", true},
                                  {"TBvDictPackage", "PK_SALES", true}}) {
        SCOPED_TRACE(c.Id);
        TPersaObjectPtr<TBvPersaObject> object(TBvPersaObject::Retrieve(*FindClass(QLatin1String(c.ClassName)),
                                                                        QLatin1String(c.Id), false, false,
                                                                        connector.get()));
        ASSERT_TRUE(object);
        // The objects are held by their base class, so InModule is read as a published property,
        // found by name. GetOrdProp gives a number, hence the comparison with 0.
        const TPropInfo* inModule = object->ClassType().FindProperty(QStringLiteral("InModule"));
        ASSERT_TRUE(inModule);
        EXPECT_EQ(GetOrdProp(*object, *inModule) != 0, c.InModule);
        // The module class must give the same answer as the object's own property.
        EXPECT_EQ(TBvDictModule::ObjectInAnyModules(object.get()), c.InModule);
    }

    struct MembershipCase
    {
        const char* Id;
        // Module names separated by semicolons.
        const char* Modules;
        // When false, the returned text stays empty and the answer is in the flags alone, as in
        // the row for SALES;BASE.
        bool GetModulesIncluded;
        const char* Result;
        // Does not depend on the names asked for: CUSTOMERS is in BASE, so this is true even when
        // the question is about SALES.
        bool InAnyModule;
        // True when at least one of the named modules holds the object.
        bool Included;
    };
    // ORDERS is in BASE and SALES. SALES;STOCK therefore returns just SALES, while SAL returns
    // nothing although SALES begins with it, and base returns nothing because of its case.
    const MembershipCase cases[] = {
        {"ORDERS", "", true, "", true, false},
        {"ORDERS", "SALES;STOCK", true, "SALES", true, true},
        {"ORDERS", "SAL", true, "", true, false},
        {"ORDERS", "BASE;SALES", true, "BASE;SALES", true, true},
        {"ORDERS", "SALES;BASE", false, "", true, true},
        {"ORDERS", "base", true, "", true, false},
        {"CUSTOMERS", "SALES", true, "", true, false},
        {"LONELY", "BASE;SALES", true, "", false, false},
    };
    for (const MembershipCase& c : cases) {
        SCOPED_TRACE(std::string(c.Id) + " in " + c.Modules);
        TPersaObjectPtr<TBvDictTable> table(TBvDictTable::Retrieve(QLatin1String(c.Id), false, false, connector.get()));
        ASSERT_TRUE(table);
        // Both flags start as the opposite of what is expected, so a flag the call does not write
        // fails the case.
        bool inAny = !c.InAnyModule;
        bool included = !c.Included;
        EXPECT_EQ(TBvDictModule::ObjectInModules(table.get(), QLatin1String(c.Modules), inAny, included,
                                                 c.GetModulesIncluded),
                  QLatin1String(c.Result));
        EXPECT_EQ(inAny, c.InAnyModule);
        EXPECT_EQ(included, c.Included);
    }
    // The module is named as written ("Stock"), compared with its case.
    TPersaObjectPtr<TBvDictFunction> fn(
        static_cast<TBvDictFunction*>(TBvPersaObject::Retrieve(TBvDictFunction::ClassInfo(), QStringLiteral("FN_NET"),
                                                               false, false, connector.get())));
    bool inAny = false;
    bool included = false;
    // The module's id is STOCK, but it is its name, Stock, that is compared. Asking for STOCK
    // below finds nothing, while inAny still says that a module holds the function.
    EXPECT_EQ(TBvDictModule::ObjectInModules(fn.get(), QStringLiteral("Stock"), inAny, included, true),
              QStringLiteral("Stock"));
    EXPECT_TRUE(included);
    EXPECT_EQ(TBvDictModule::ObjectInModules(fn.get(), QStringLiteral("STOCK"), inAny, included, true), QString());
    EXPECT_TRUE(inAny);
    EXPECT_FALSE(included);
}

TEST_F(ExtDictModules, AddDictionaryObjectSortsTheListOfTheClass)
{
    // A module whose table GONE has lost its file.
    storedModule(QStringLiteral("M"), {storedTable(QStringLiteral("GONE")).get()});
    reopenStore();
    // The module's file still names GONE, so the entry is read later without an object behind it.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("TABLES/TDictTable.GONE.1.xml")));
    auto a = storedTable(QStringLiteral("A"));
    auto b = storedTable(QStringLiteral("B"));
    auto c = storedTable(QStringLiteral("C"));
    TPersaObjectPtr<TBvDictModule> module(TBvDictModule::Retrieve(QStringLiteral("M"), false, false, connector.get()));
    ASSERT_TRUE(module);
    // Takes the GONE entry out in memory only. The module is not stored, which is why Refresh can
    // bring the entry back further down.
    module->DeleteTable(0);
    // The returned index is the place at the end of the list, before sorting: C gets 0, B gets 1
    // and A gets 2, although B and then A end up in front.
    EXPECT_EQ(module->AddDictionaryObject(c.get()), 0);
    EXPECT_EQ(module->AddDictionaryObject(b.get()), 1);
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"B", "C"}));
    EXPECT_EQ(module->AddDictionaryObject(a.get()), 2);
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"A", "B", "C"}));
    // Drops the unsaved additions and the unsaved deletion, and gives back the list as stored,
    // with GONE alone.
    module->Refresh();
    ASSERT_EQ(idsOf(module->_Tables), QStringList{"GONE"});
    // GONE holds index 0 now, so the added tables get 1, 2 and 3.
    EXPECT_EQ(module->AddDictionaryObject(c.get()), 1);
    EXPECT_EQ(module->AddDictionaryObject(b.get()), 2);
    // The entry without an object sorts before every other one.
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"GONE", "B", "C"}));
    EXPECT_EQ(module->AddDictionaryObject(a.get()), 3);
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"GONE", "A", "B", "C"}));
    // The object moves along with its entry: A was added at 3 and sorted to 1, where it must still
    // be the same instance.
    EXPECT_EQ(module->GetTables(1), a.get());

    // Objects of a class no list takes change nothing.
    auto group = create<TBvDictGroup>();
    auto trigger = create<TBvDictTrigger>();
    EXPECT_EQ(module->AddDictionaryObject(group.get()), -1);
    EXPECT_EQ(module->AddDictionaryObject(trigger.get()), -1);
    // Null is answered with -1, like an object of a class that has no list.
    EXPECT_EQ(module->AddDictionaryObject(nullptr), -1);
    EXPECT_EQ(module->RemoveDictionaryObject(group.get()), -1);
    EXPECT_EQ(module->TableCount(), 4);

    // Removal returns the place the entry had in the sorted list, here 2 in GONE, A, B, C. Once it
    // is gone, the same call gives -1.
    EXPECT_EQ(module->RemoveDictionaryObject(b.get()), 2);
    EXPECT_EQ(module->RemoveDictionaryObject(b.get()), -1);
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"GONE", "A", "C"}));
}

TEST_F(ExtDictModules, ClearMissingObjectsCountsAndDeletesEntriesWhoseFileIsGone)
{
    auto kept = storedTable(QStringLiteral("KEPT"));
    auto first = storedTable(QStringLiteral("FIRST"));
    auto second = storedTable(QStringLiteral("SECOND"));
    auto proc = create<TBvDictStoredProc>();
    proc->SetSpLgName(QStringLiteral("SP_GONE"));
    proc->Store(TPersaConflictAction::caFail);
    storedModule(QStringLiteral("M"), {kept.get(), first.get(), second.get(), proc.get()});
    // The handles are dropped before the store is reopened, so the test keeps none of these
    // objects alive when their files disappear.
    first.reset();
    second.reset();
    proc.reset();
    kept.reset();
    reopenStore();
    for (const char* name : {"TABLES/TDictTable.FIRST.1.xml", "TABLES/TDictTable.SECOND.1.xml"})
        ASSERT_TRUE(QFile::remove(root + QLatin1String(name))) << name;
    // The procedure's folder is not spelled out: each folder of the store is searched for a file
    // with SP_GONE in its name.
    for (const QString& name : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        for (const QString& file : QDir(root + name).entryList({QStringLiteral("*SP_GONE*")}))
            ASSERT_TRUE(QFile::remove(root + name + QLatin1Char('/') + file));

    TPersaObjectPtr<TBvDictModule> module(TBvDictModule::Retrieve(QStringLiteral("M"), false, false, connector.get()));
    ASSERT_TRUE(module);
    // The entries stand in the order of their ids, not in the order KEPT, FIRST, SECOND in which
    // they were added. The missing FIRST is still listed, but gives a null object.
    EXPECT_EQ(idsOf(module->_Tables), (QStringList{"FIRST", "KEPT", "SECOND"}));
    EXPECT_EQ(module->GetTables(0), nullptr);
    EXPECT_TRUE(module->GetTables(1));
    // The count runs over the module's different lists: FIRST and SECOND among the tables and
    // SP_GONE among the procedures make 3. With false the entries stay, as the next two counts
    // show.
    EXPECT_EQ(module->ClearMissingObjects(false), 3);
    EXPECT_EQ(module->TableCount(), 3);
    EXPECT_EQ(module->StoredProcCount(), 1);
    // With true the same three entries are counted and deleted, so a further call finds 0.
    EXPECT_EQ(module->ClearMissingObjects(true), 3);
    EXPECT_EQ(idsOf(module->_Tables), QStringList{"KEPT"});
    EXPECT_EQ(module->StoredProcCount(), 0);
    EXPECT_EQ(module->ClearMissingObjects(true), 0);
}

TEST_F(ExtDictModules, ARenameOntoAnotherStoredModuleIsRefused)
{
    storedModule(QStringLiteral("BASE"), {});
    auto sales = storedModule(QStringLiteral("SALES"), {});
    const QString baseFile = root + QStringLiteral("MODULES/TDictModule.BASE.1.xml");
    const QByteArray before = bytesOf(baseFile);
    // Without this, two empty readings would compare as equal and prove nothing about the file.
    ASSERT_FALSE(before.isEmpty());
    // The id is the upper-case name, so base would lead SALES to the file of the stored module
    // BASE.
    sales->SetName(QStringLiteral("base"));
    EXPECT_THROW(sales->Store(TPersaConflictAction::caFail), EBvPersaError);
    EXPECT_EQ(bytesOf(baseFile), before);
    // The refused rename must not have taken away the file under the old id either.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("MODULES/TDictModule.SALES.1.xml")));
}

TEST_F(ExtDictModules, AssignModuleListHoldsEachModuleItNames)
{
    storedModule(QStringLiteral("Base"), {});
    storedModule(QStringLiteral("Sales"), {});
    reopenStore();
    // The list starts with an entry of its own, which the fill must replace: the count is 2
    // afterwards, not 3.
    TStringList list;
    list.Add(QStringLiteral("old"));
    TBvDictModule::AssignModuleList(connector.get(), &list);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list[0], QStringLiteral("Base"));
    EXPECT_EQ(list[1], QStringLiteral("Sales"));
    // The modules stay alive with the list, after the query has gone.
    auto* sales = dynamic_cast<TBvDictModule*>(list.Objects(1));
    // The list holds the module objects beside their names, and the cast shows that the entry
    // really is a module.
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->Id(), QStringLiteral("SALES"));
    // A second fill gives back the first one's references.
    TBvDictModule::AssignModuleList(connector.get(), &list);
    EXPECT_EQ(list.Count(), 2);
    // Gives back the references the list holds on its modules and empties it.
    ReleaseBvObjectList(&list);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
