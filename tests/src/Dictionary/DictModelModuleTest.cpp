// Modules, member lists, the storage-folder rule and tables.

#include "DictModelTestSupport.h"

#include "Format.h"
#include "Object.h"
#include "PersaAttribute.h"
#include "PersaMetadata.h"
#include "PersaQuery.h"
#include "Reflection.h"
#include "StringList.h"

using namespace GryGlobal;

namespace {

// Starts from the seeded dictionary. The tests mostly change objects through the fixture's
// connector and then compare the files and the members lists with what the change should have
// left.
class DictModule : public DictStoreTest
{
protected:
    QString expectedFile(const QString& name) const
    {
        // The macro must be a string literal, since it is joined with the folder name at compile
        // time.
        return QStringLiteral(TAVORIN_TEST_DATA "/dict/") + name;
    }
    // Lists the Ids in the order the query returns them. The query goes through the folders the
    // store knows at that moment, so a module's own folder counts once it has been listed.
    QStringList storedIds(const QString& className)
    {
        std::unique_ptr<TPersaQuery> query(connector->CreateQuery());
        query->SetCommand(QStringLiteral("SELECT * FROM ") + className);
        query->Open();
        QStringList ids;
        for (int i = 0; i < query->ObjectCount(); ++i)
            ids << dynamic_cast<TPersaObject*>(query->Objects(i))->Id();
        return ids;
    }
};

TEST_F(DictModule, ANewModuleHasItsDefaultsAndTakesItsIdFromItsName)
{
    TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(connector.get()));
    // The default is a relative path with backslashes, "..\src\" once the escapes are read.
    EXPECT_EQ(module->SourcePath(), QStringLiteral("..\\src\\"));
    EXPECT_EQ(module->ChildUnitPrefix(), QStringLiteral("M"));
    EXPECT_TRUE(module->RepositoryPath().isEmpty());
    EXPECT_FALSE(module->SkipUpdateDB());
    EXPECT_FALSE(module->UsePrimaryKey());
    module->SetModName(QStringLiteral("MSales"));
    // The Id is the name in upper case; the caption keeps the name as typed.
    EXPECT_EQ(module->Id(), QStringLiteral("MSALES"));
    EXPECT_EQ(module->Caption(), QStringLiteral("MSales"));
}

// What counts is the name before the change: if it was empty both flags become false, otherwise
// both become true. "Other" to "" therefore gives true, although the new name is empty.
TEST_F(DictModule, AConnectionNameChangeSetsTheFlagsFromThePreviousName)
{
    struct Case {
        const char* From;
        const char* To;
        bool Flags;
    };
    for (const Case& c : {Case{"", "Other", false}, Case{"Other", "", true}, Case{"Other", "Third", true}}) {
        TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(connector.get()));
        module->SetConnectionName(QString::fromUtf8(c.From));
        // Both flags are first set to the opposite of what is expected, so that a setter which
        // left them alone would fail the check.
        module->SetSkipUpdateDB(!c.Flags);
        module->SetUsePrimaryKey(!c.Flags);
        module->SetConnectionName(QString::fromUtf8(c.To));
        EXPECT_EQ(module->SkipUpdateDB(), c.Flags) << c.From << " -> " << c.To;
        EXPECT_EQ(module->UsePrimaryKey(), c.Flags) << c.From << " -> " << c.To;
        EXPECT_EQ(module->ConnectionName(), QString::fromUtf8(c.To));
    }
    // The same name again changes nothing.
    TPersaObjectPtr<TDictModule> module(TPersaObject::Create<TDictModule>(connector.get()));
    module->SetConnectionName(QStringLiteral("Other"));
    module->SetSkipUpdateDB(false);
    // If the rule ran here, the previous name "Other" would turn the flag to true. It stays false
    // because an unchanged name is ignored.
    module->SetConnectionName(QStringLiteral("Other"));
    EXPECT_FALSE(module->SkipUpdateDB());
}

TEST_F(DictModule, MembersAreFoundIgnoringCaseAndStorageNamesFollowTheRepositoryPath)
{
    auto module = makeModule(QStringLiteral("MShared"), QStringLiteral("..\\Shared\\"));
    module->AddObject(QStringLiteral("TDictTable"), QStringLiteral("TORDER"));
    // The same member in another case: it is not added twice, so the count below is 2 and not 3.
    // The entry keeps the spelling of the first call.
    module->AddObject(QStringLiteral("tdicttable"), QStringLiteral("torder"));
    module->AddObject(QStringLiteral("TDictScript"), QStringLiteral("SC1"));
    ASSERT_EQ(module->DictClassListCount(), 2);
    EXPECT_EQ(module->GetDictClassList(0)->Caption(), QStringLiteral("TDictTable TORDER"));
    EXPECT_NE(module->FindObject(QStringLiteral("TDICTTABLE"), QStringLiteral("TOrder")), nullptr);
    EXPECT_EQ(module->FindObject(QStringLiteral("TDictView"), QStringLiteral("TORDER")), nullptr);

    // A repository path goes in front of the storage name, with its backslashes turned round:
    // "..\Shared\" and "XMLClasses" give "../Shared/XMLClasses". This needs a member of the
    // module, and scripts are left in the common folder even when they are members.
    struct Case {
        const char* Class;
        const char* Id;
        bool Adjusted;
        const char* Storage;
    };
    for (const Case& c : {Case{"TDictTable", "TORDER", true, "../Shared/XMLClasses"},
                          Case{"TDictScript", "SC1", false, "XMLClasses"},
                          Case{"TDictTable", "TOTHER", false, "XMLClasses"},
                          // The class is compared with case here.
                          Case{"tdicttable", "TORDER", false, "XMLClasses"}}) {
        // Set again for each case, because AdjustStorageName() changes the string in place.
        QString storage = QStringLiteral("XMLClasses");
        EXPECT_EQ(module->AdjustStorageName(QString::fromUtf8(c.Class), QString::fromUtf8(c.Id), storage),
                  c.Adjusted)
            << c.Class << " " << c.Id;
        EXPECT_EQ(storage, QString::fromUtf8(c.Storage)) << c.Class << " " << c.Id;
    }
    // Removing ignores the case of the Id, as finding does.
    module->RemoveObject(QStringLiteral("TDictTable"), QStringLiteral("torder"));
    EXPECT_EQ(module->DictClassListCount(), 1);
    // The script member names no stored object.
    EXPECT_TRUE(module->PurgeMissingObjects());
    // The first purge returns true because it took out an entry, the second false because nothing
    // was left to take out. The result thus tells whether the list changed.
    EXPECT_EQ(module->DictClassListCount(), 0);
    EXPECT_FALSE(module->PurgeMissingObjects());
}

// The first module that has the object as a member decides its folder. Modules that do not know it
// are passed over, and without a match the storage name stays as it came in.
TEST_F(DictModule, TheStorageFolderRuleAsksTheModulesInQueryOrder)
{
    auto first = makeModule(QStringLiteral("MFirst"), QStringLiteral("..\\One\\"));
    auto second = makeModule(QStringLiteral("MSecond"), QStringLiteral("../Two/"));
    first->AddObject(QStringLiteral("TDictView"), QStringLiteral("V_BOTH"));
    // A member of both modules on purpose: "../One/" must win, because MFirst comes first in the
    // query.
    second->AddObject(QStringLiteral("TDictView"), QStringLiteral("V_BOTH"));
    second->AddObject(QStringLiteral("TDictStoredProc"), QStringLiteral("SP_TWO"));
    struct Case {
        const char* Class;
        const char* Id;
        const char* Storage;
    };
    // Each case starts from "XMLViews", the stored procedure too, because the rule just puts a
    // path in front of the name it is given. Modules keep their own folder whatever the case of
    // the class name, and "SP_TWO" is a member as a stored procedure, not as a script.
    for (const Case& c : {Case{"TDictView", "V_BOTH", "../One/XMLViews"},
                          Case{"TDictStoredProc", "SP_TWO", "../Two/XMLViews"},
                          Case{"TDictModule", "V_BOTH", "XMLViews"}, Case{"tdictmodule", "V_BOTH", "XMLViews"},
                          Case{"TDictScript", "SP_TWO", "XMLViews"}}) {
        QString storage = QStringLiteral("XMLViews");
        DictXMLStorageInfo(connector.get(), QString::fromUtf8(c.Class), QString::fromUtf8(c.Id), storage);
        EXPECT_EQ(storage, QString::fromUtf8(c.Storage)) << c.Class << " " << c.Id;
    }
    // Validating or reading a module makes the store list its folder.
    EXPECT_LT(accessor->ClassFolderList()->IndexOf(QStringLiteral("../Two/")), 0);
    second->SetDescription(QStringLiteral("Second"));
    // Creating the module with a path has not listed its folder yet, as the check before shows;
    // validation does it.
    second->ValidateObject();
    EXPECT_GE(accessor->ClassFolderList()->IndexOf(QStringLiteral("../Two/")), 0);
    // Both modules are released before reopening, so that the retrieval below reads MFIRST from
    // its file, and reading is what lists the folder.
    first.reset();
    second.reset();
    reopenStore();
    TPersaObjectPtr<TDictModule> read(TDictModule::Retrieve(QStringLiteral("MFIRST"), false, false, connector.get()));
    EXPECT_GE(accessor->ClassFolderList()->IndexOf(QStringLiteral("../One/")), 0);
    // A member of an unregistered class names no object.
    TPersaObjectPtr<TDictObjectIdentifier> stray(TPersaObject::Create<TDictObjectIdentifier>(connector.get()));
    // A member entry keeps the class name in its description and the object's Id in its own Id. An
    // unknown class gives a null object and "does not exist", not an exception.
    stray->SetDescription(QStringLiteral("TNoSuchClass"));
    stray->SetId(QStringLiteral("X"));
    EXPECT_EQ(stray->RetrieveObject(), nullptr);
    EXPECT_FALSE(stray->ObjectExists());
}

TEST_F(DictModule, TheDictionaryIsStoredOneFilePerObjectInTheFoldersOfItsClasses)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
    TPersaObjectPtr<TDictView> view(TPersaObject::Create<TDictView>(connector.get()));
    view->SetViLgName(QStringLiteral("V_ORDERS"));
    // The module is given in lower case here and in mixed case for the others; all four objects
    // must end up in the same member list.
    view->SetModuleName(QStringLiteral("msales"));
    view->Store();
    TPersaObjectPtr<TDictStoredProc> proc(TPersaObject::Create<TDictStoredProc>(connector.get()));
    proc->SetSpLgName(QStringLiteral("SP_ORDERS"));
    proc->SetModuleName(QStringLiteral("MSales"));
    proc->Store();
    TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
    script->SetScLgName(QStringLiteral("SC_ORDERS"));
    script->SetModuleName(QStringLiteral("MSales"));
    script->Store();

    // The lookup folders come from the seeding, the others from the objects stored above. Entries
    // are sorted by name, so the comparison does not depend on the file system's order.
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    EXPECT_EQ(folders, (QStringList{"XMLClasses", "XMLFieldKind", "XMLFieldType", "XMLModules", "XMLScriptType",
                                    "XMLScripts", "XMLStoredProc", "XMLTriggerType", "XMLViews"}));
    EXPECT_EQ(filesIn(QStringLiteral("XMLViews")), QStringList{"TDictView.V_ORDERS.1.xml"});
    EXPECT_EQ(filesIn(QStringLiteral("XMLStoredProc")), QStringList{"TDictStoredProc.SP_ORDERS.1.xml"});
    EXPECT_EQ(filesIn(QStringLiteral("XMLScripts")), QStringList{"TDictScript.SC_ORDERS.1.xml"});
    // Members are listed in the order in which they were stored.
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")),
              (QStringList{"TDictTable:TORDER", "TDictView:V_ORDERS", "TDictStoredProc:SP_ORDERS",
                           "TDictScript:SC_ORDERS"}));
    // Modules, tables, views, stored procedures and scripts keep a zero stamp.
    const QByteArray zero("<UpdateTimeStamp>18991230000000000</UpdateTimeStamp>\r\n</");
    for (const QString& file : {fileOf("XMLModules", "TDictModule", "MSALES"), fileOf("XMLClasses", "TDictTable", "TORDER"),
                                fileOf("XMLViews", "TDictView", "V_ORDERS"),
                                fileOf("XMLStoredProc", "TDictStoredProc", "SP_ORDERS"),
                                fileOf("XMLScripts", "TDictScript", "SC_ORDERS")})
        EXPECT_TRUE(bytesOf(file).contains(zero)) << file.toStdString();
    // Lookup entries keep the store's time.
    EXPECT_FALSE(bytesOf(fileOf("XMLFieldType", "TDictFieldType", "1")).contains(zero));
}

// Compares whole files byte for byte with expected ones, which is possible because tables and
// modules keep a constant stamp. A change in the written format, down to indentation or line ends,
// needs new expected files.
TEST_F(DictModule, TableAndModuleFilesAreWrittenAsExpected)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
    // The ampersand and the angle brackets make the writer escape text.
    table->SetDescription(QStringLiteral("Ordini & <righe>"));
    table->SetId_help(12);
    TDictField* code = addField(table.get(), QStringLiteral("Code"));
    code->SetFldLen(20);
    code->SetFldRqd(true);
    TDictField* amount = addField(table.get(), QStringLiteral("Amount"), DictFieldTypes::Currency);
    amount->SetDescription2(QStringLiteral("Amount"));
    table->Store();
    for (const QString& name : {QStringLiteral("TDictTable.TORDER.1.xml"), QStringLiteral("TDictModule.MSALES.1.xml")}) {
        // The class at the start of the file name decides the folder.
        const QString folder = name.startsWith(QLatin1String("TDictTable")) ? QStringLiteral("XMLClasses/")
                                                                            : QStringLiteral("XMLModules/");
        EXPECT_EQ(bytesOf(root + folder + name).toStdString(), bytesOf(expectedFile(name)).toStdString())
            << name.toStdString();
    }
    // Read back from the file: the same table.
    table.reset();
    // The table is released before the store is opened again, so what follows is built from the
    // file alone.
    reopenStore();
    TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
    ASSERT_TRUE(again);
    ASSERT_EQ(again->DictFieldCount(), 2);
    EXPECT_EQ(again->GetDictFields(1)->FldLgName(), QStringLiteral("Amount"));
    EXPECT_EQ(again->GetDictFields(1)->FieldType(), DictFieldTypes::Currency);
    // The test never sets the decimals of "Amount", so the 2 is not its own input; the value has
    // to survive the way through the file.
    EXPECT_EQ(again->GetDictFields(1)->FldDec(), 2);
    // Field numbers start at 1, while the index of GetDictFields() starts at 0.
    EXPECT_EQ(again->GetDictFields(0)->FldNumFld(), 1);
    // A field that is read back must point to the new table object.
    EXPECT_EQ(again->GetDictFields(1)->OwnerTable(), again.get());
}

TEST_F(DictModule, AModuleWithARepositoryPathKeepsItsTablesViewsAndProceduresUnderThatFolder)
{
    // The repository path is relative to the root, which lies directly under the temporary folder,
    // so "..\Shared\" leads to this directory.
    QDir().mkpath(temp.path() + QStringLiteral("/Shared"));
    makeModule(QStringLiteral("MShared"), QStringLiteral("..\\Shared\\"));
    auto table = makeTable(QStringLiteral("TParty"), QStringLiteral("MShared"));
    // A table without a module stays in the common folder and shows that the path applies to
    // members alone.
    auto loose = makeTable(QStringLiteral("TLoose"));
    TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
    script->SetScLgName(QStringLiteral("SC_PARTY"));
    script->SetModuleName(QStringLiteral("MShared"));
    script->Store();

    EXPECT_TRUE(QFile::exists(temp.path() + QStringLiteral("/Shared/XMLClasses/TDictTable.TPARTY.1.xml")));
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TLOOSE.1.xml"});
    EXPECT_EQ(filesIn(QStringLiteral("XMLScripts")), QStringList{"TDictScript.SC_PARTY.1.xml"});

    // Opened again: the module's folder is listed as soon as the module is read.
    table.reset();
    loose.reset();
    script.reset();
    reopenStore();
    // Has to come before the query: reading the module lists "../Shared/", and TPARTY lies there,
    // outside the root. TLOOSE would be found in any case.
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(QStringLiteral("MSHARED"), false, false, connector.get()));
    ASSERT_TRUE(module);
    EXPECT_EQ(storedIds(QStringLiteral("TDictTable")), (QStringList{"TLOOSE", "TPARTY"}));
    TPersaObjectPtr<TDictTable> party(TDictTable::Retrieve(QStringLiteral("TPARTY"), false, false, connector.get()));
    ASSERT_TRUE(party);
    EXPECT_EQ(party->TabLgName(), QStringLiteral("TParty"));
}

// A table's Id comes from its name, so a rename changes both the file name and the member entry.
// Storing has to write the new ones and remove the old ones, in the common folder as well as in a
// module's own.
TEST_F(DictModule, RenamingAStoredTableMovesItsMemberEntry)
{
    QDir().mkpath(temp.path() + QStringLiteral("/Shared"));
    makeModule(QStringLiteral("MSales"));
    makeModule(QStringLiteral("MShared"), QStringLiteral("../Shared/"));
    for (const char* moduleName : {"MSales", "MShared"}) {
        SCOPED_TRACE(moduleName);
        // "MSales" without its first letter and in upper case gives "SALES", so the table goes
        // from "TOldSALES" to "TNewSALES", and its Id from "TOLDSALES" to "TNEWSALES".
        const QString suffix = QString::fromUtf8(moduleName).mid(1).toUpper();
        auto table = makeTable(QStringLiteral("TOld") + suffix, QString::fromUtf8(moduleName));
        table->SetTabLgName(QStringLiteral("TNew") + suffix);
        table->Store();
        EXPECT_EQ(membersOf(QString::fromUtf8(moduleName).toUpper()),
                  QStringList{QStringLiteral("TDictTable:TNEW") + suffix});
    }
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TNEWSALES.1.xml"});
    // The old file in the module's own folder goes as well.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/Shared/XMLClasses")).entryList(QDir::Files),
              QStringList{"TDictTable.TNEWSHARED.1.xml"});
}

TEST_F(DictModule, DeletingAMemberRemovesItsEntry)
{
    makeModule(QStringLiteral("MSales"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
    // A second member, so that the checks show one entry and one file going and not the whole
    // list.
    auto kept = makeTable(QStringLiteral("TKept"), QStringLiteral("MSales"));
    table->Dispose();
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")), QStringList{"TDictTable:TKEPT"});
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TKEPT.1.xml"});
}

TEST_F(DictModule, AModuleChangeLeavesTheObjectInExactlyOneModuleAndOneFile)
{
    QDir().mkpath(temp.path() + QStringLiteral("/Shared"));
    makeModule(QStringLiteral("MSales"));
    makeModule(QStringLiteral("MStock"));
    makeModule(QStringLiteral("MShared"), QStringLiteral("..\\Shared\\"));
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));

    // Neither module has a folder of its own, so just the member entry moves here. The old module
    // loses it in the same Store().
    table->SetModuleName(QStringLiteral("MStock"));
    table->Store();
    EXPECT_TRUE(membersOf(QStringLiteral("MSALES")).isEmpty());
    EXPECT_EQ(membersOf(QStringLiteral("MSTOCK")), QStringList{"TDictTable:TORDER"});

    // Into a module with its own folder: the file moves with it.
    table->SetModuleName(QStringLiteral("MShared"));
    table->Store();
    EXPECT_TRUE(membersOf(QStringLiteral("MSTOCK")).isEmpty());
    EXPECT_EQ(membersOf(QStringLiteral("MSHARED")), QStringList{"TDictTable:TORDER"});
    EXPECT_TRUE(filesIn(QStringLiteral("XMLClasses")).isEmpty());
    EXPECT_TRUE(QFile::exists(temp.path() + QStringLiteral("/Shared/XMLClasses/TDictTable.TORDER.1.xml")));

    // And back, after the dictionary was opened again.
    table.reset();
    reopenStore();
    // The module is read first, which lists its folder, so that the table's file outside the root
    // can be found. The table then has to leave a module it was not assigned to in this session.
    TPersaObjectPtr<TDictModule> shared(TDictModule::Retrieve(QStringLiteral("MSHARED"), false, false, connector.get()));
    TPersaObjectPtr<TDictTable> again(TDictTable::Retrieve(QStringLiteral("TORDER"), false, false, connector.get()));
    ASSERT_TRUE(again);
    again->SetModuleName(QStringLiteral("MSales"));
    again->Store();
    EXPECT_TRUE(membersOf(QStringLiteral("MSHARED")).isEmpty());
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")), QStringList{"TDictTable:TORDER"});
    EXPECT_EQ(filesIn(QStringLiteral("XMLClasses")), QStringList{"TDictTable.TORDER.1.xml"});
    EXPECT_TRUE(QDir(temp.path() + QStringLiteral("/Shared/XMLClasses")).entryList(QDir::Files).isEmpty());
}

// The store must hand out one object per Id. The pointers are compared because equal contents
// would not show a second copy, and a second copy could overwrite the changes of the first.
TEST_F(DictModule, AModuleAskedForByItsNameInAnotherCaseIsTheOneInMemory)
{
    TPersaObjectPtr<TDictModule> held = makeModule(QStringLiteral("MSales"));
    for (const char* name : {"MSales", "msales", "MSALES"}) {
        SCOPED_TRACE(name);
        TPersaObjectPtr<TDictModule> asked(TDictModule::Retrieve(QString::fromLatin1(name), false, false, connector.get()));
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked.get(), held.get());
        // A different description in each round, so that Store() has a change to write.
        asked->SetDescription(QStringLiteral("Vendite ") + QString::fromLatin1(name));
        EXPECT_NO_THROW(asked->Store());
    }
}

// Between two stores of new members, the module file is changed by someone
// else: the next store keeps that change and lists both members.
TEST_F(DictModule, AModuleFileChangedElsewhereBetweenTwoMemberStoresKeepsTheChange)
{
    // Stands for a second program working on the same files: a connector and accessor of its own
    // on the same root. It shares no objects with the fixture's connector, so its changes reach
    // the store under test through the files alone.
    struct TOtherProgram
    {
        std::unique_ptr<TPersaXMLConnector> Connector = std::make_unique<TPersaXMLConnector>();
        explicit TOtherProgram(const QString& root)
        {
            auto* files = new TPzXMLFilesAccessor(Connector.get());
            files->SetRootFolder(root);
            TPersaConnector* c = Connector.get();
            // The same folder rule, asked through this connector, so that the modules it consults
            // are the other program's. The lambda holds a plain pointer to the connector, which is
            // also the owner of the accessor the lambda is kept in.
            files->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
                DictXMLStorageInfo(c, className, id, storageName);
            };
            Connector->SetAccessor(files);
        }
    };
    const QString moduleFile = fileOf("XMLModules", "TDictModule", "MSALES");
    // Three kinds of outside change: a further member in the list, another attribute of the
    // module, and an edit that leaves the file size as it was, so that size alone cannot give it
    // away.
    enum class Change { AnotherProgramsMember, AnotherProgramsDescription, AnInPlaceEditOfTheSameSize };
    for (const Change change :
         {Change::AnotherProgramsMember, Change::AnotherProgramsDescription, Change::AnInPlaceEditOfTheSameSize}) {
        SCOPED_TRACE(int(change));
        // The module is not held after this line; its description is kept as a plain string, to be
        // compared in the cases that do not change it.
        const QString description = makeModule(QStringLiteral("MSales"))->Description();
        makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
        QStringList expected{"TDictTable:TCUSTOMER"};
        if (change == Change::AnotherProgramsMember) {
            // Lives until the end of the branch, so the other program is gone before the next
            // member is stored.
            TOtherProgram other(root);
            TPersaObjectPtr<TDictTable> invoice(TPersaObject::Create<TDictTable>(other.Connector.get()));
            invoice->SetTabLgName(QStringLiteral("TInvoice"));
            invoice->SetModuleName(QStringLiteral("MSales"));
            invoice->Store();
            expected << QStringLiteral("TDictTable:TINVOICE");
        } else if (change == Change::AnotherProgramsDescription) {
            TOtherProgram other(root);
            TPersaObjectPtr<TDictModule> module(
                TDictModule::Retrieve(QStringLiteral("MSALES"), false, false, other.Connector.get()));
            ASSERT_TRUE(module);
            module->SetDescription(QStringLiteral("Vendite"));
            module->Store();
        } else {
            // The same bytes but one, written into the same file.
            QByteArray bytes = bytesOf(moduleFile);
            ASSERT_TRUE(bytes.contains("<ChildUnitPrefix>M</ChildUnitPrefix>"));
            bytes.replace("<ChildUnitPrefix>M</ChildUnitPrefix>", "<ChildUnitPrefix>X</ChildUnitPrefix>");
            QFile file(moduleFile);
            // ReadWrite opens the file without emptying it, and the new bytes cover the old ones
            // exactly because one letter replaces another. The file stays the same one, with the
            // same length.
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_EQ(file.write(bytes), bytes.size());
            file.close();
        }
        // The store under test now has to add a member to a module file that changed after it last
        // wrote it. Writing back what it remembered would lose the outside change.
        makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"));
        expected << QStringLiteral("TDictTable:TORDER");
        reopenStore();
        // The order counts too. With another program's member it is TCUSTOMER, TINVOICE, TORDER;
        // in the other two cases TCUSTOMER, TORDER.
        EXPECT_EQ(membersOf(QStringLiteral("MSALES")), expected);
        TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(QStringLiteral("MSALES"), false, false, connector.get()));
        ASSERT_TRUE(module);
        EXPECT_EQ(module->Description(),
                  change == Change::AnotherProgramsDescription ? QStringLiteral("Vendite") : description);
        EXPECT_EQ(module->ChildUnitPrefix(),
                  change == Change::AnInPlaceEditOfTheSameSize ? QStringLiteral("X") : QStringLiteral("M"));
        module.reset();
        // The next case starts from an empty dictionary.
        closeStore();
        QDir(root).removeRecursively();
        QDir().mkpath(root);
        openStore();
        InitDictionaryLookupTables(connector.get());
    }
}

// The module is looked up before anything is written or deleted, so a wrong name leaves the files
// untouched. The message shows the name in upper case, the form in which the table keeps it.
TEST_F(DictModule, AMissingModuleRefusesTheStoreAndTheDelete)
{
    auto table = makeTable(QStringLiteral("TOrder"), QStringLiteral("MNowhere"), false);
    ExpectRaises<EDictionaryError>([&] { table->Store(); },
                                   Format(ERR_MODULO_NON_TROVATO(), {QStringLiteral("MNOWHERE")}));
    EXPECT_FALSE(QFile::exists(fileOf("XMLClasses", "TDictTable", "TORDER")));
    // The store must not create the missing module on its own either.
    EXPECT_FALSE(QFile::exists(fileOf("XMLModules", "TDictModule", "MNOWHERE")));

    makeModule(QStringLiteral("MSales"));
    table->SetModuleName(QStringLiteral("MSales"));
    table->Store();
    // Changed in memory and not stored: the file still belongs to MSales, yet the deletion goes by
    // the name the object holds now and is refused.
    table->SetModuleName(QStringLiteral("MNowhere"));
    ExpectRaises<EDictionaryError>([&] { table->Dispose(); },
                                   Format(ERR_MODULO_NON_TROVATO(), {QStringLiteral("MNOWHERE")}));
    EXPECT_TRUE(QFile::exists(fileOf("XMLClasses", "TDictTable", "TORDER")));
}

// The leading "T" is dropped and the rest becomes the physical name. With underscores
// "CustomerOrder" is split before its inner capital and comes out as "CUSTOMER_ORDER", in upper
// case even when StorageUpperCase is off. "1Customer" starts with a digit, so that name is left
// empty.
TEST_F(DictModule, NamingATableDerivesItsPhysicalNameDescriptionAndId)
{
    struct Case {
        bool Underscores;
        bool UpperCase;
        const char* Name;
        const char* Physical;
    };
    for (const Case& c : {Case{false, true, "TCustomerOrder", "CUSTOMERORDER"},
                          Case{true, true, "TCustomerOrder", "CUSTOMER_ORDER"},
                          Case{false, false, "TCustomerOrder", "CustomerOrder"},
                          Case{true, false, "TCustomerOrder", "CUSTOMER_ORDER"},
                          // No valid physical name: left for the user.
                          Case{false, true, "T1Customer", ""}}) {
        StorageWithUnderscores = c.Underscores;
        StorageUpperCase = c.UpperCase;
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
        // The blanks in front must be trimmed before the name is checked and kept; otherwise it
        // would not begin with "T".
        table->SetTabLgName(QStringLiteral("  ") + QString::fromUtf8(c.Name));
        EXPECT_EQ(table->TabLgName(), QString::fromUtf8(c.Name));
        EXPECT_EQ(table->TabPhName(), QString::fromUtf8(c.Physical)) << c.Name;
        EXPECT_EQ(table->Description(), QString::fromUtf8(c.Name).mid(1));
        EXPECT_EQ(table->Id(), QString::fromUtf8(c.Name).toUpper());
        EXPECT_TRUE(table->ParentClassName().isEmpty());
        // A rename leaves the physical name and the description.
        table->SetTabPhName(QStringLiteral("KEPT"));
        table->SetTabLgName(QStringLiteral("TRenamed"));
        EXPECT_EQ(table->TabPhName(), QStringLiteral("KEPT"));
        EXPECT_EQ(table->Description(), QString::fromUtf8(c.Name).mid(1));
        EXPECT_EQ(table->Id(), QStringLiteral("TRENAMED"));
    }
}

TEST_F(DictModule, TableNameRulesLeaveTheTableAsItWas)
{
    // Stored, because the clash is looked for among the tables of the dictionary.
    makeTable(QStringLiteral("TCustomer"));
    TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
    table->SetTabLgName(QStringLiteral("TOrder"));
    struct Case {
        const char* Name;
        QString Message;
    };
    // The order of the rules shows in "tcustomer": it is refused for its small "t" before the
    // clash with TCustomer is noticed. "TCUSTOMER" passes the name rules and then clashes, as Ids
    // ignore case.
    for (const Case& c : {Case{"Order", ERR_NOME_NON_T()}, Case{"TOr der", ERR_NOME_NON_DELPHI()},
                          Case{"tcustomer", ERR_NOME_NON_T()}, Case{"TCUSTOMER", Format(ERR_NOME_TABELLA_ESISTENTE(), {QStringLiteral("TCUSTOMER")})}}) {
        try {
            table->SetTabLgName(QString::fromUtf8(c.Name));
            ADD_FAILURE() << c.Name;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.Message) << c.Name;
        }
        EXPECT_EQ(table->TabLgName(), QStringLiteral("TOrder"));
        EXPECT_EQ(table->Id(), QStringLiteral("TORDER"));
    }
    // Renaming to its own name is no clash.
    EXPECT_NO_THROW(table->SetTabLgName(QStringLiteral("TOrder")));
}

TEST_F(DictModule, TheParentClassMustBeATableOfTheDictionary)
{
    // With this switch on, naming a table also gives it TPzPersaObject as parent class, and that
    // parent must exist in the dictionary.
    PersaObjectSupport = true;
    // No TPzPersaObject table yet: the name is refused whole.
    TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
    ExpectRaises<EDictionaryError>([&] { table->SetTabLgName(QStringLiteral("TOrder")); },
                                   Format(ERR_CLASSE_NON_TROVATA(), {QStringLiteral("TPzPersaObject")}));
    // The parent is checked before anything is assigned, so the refused name leaves no half-filled
    // table behind and the same object can be named again further down.
    EXPECT_TRUE(table->TabLgName().isEmpty());
    EXPECT_TRUE(table->TabPhName().isEmpty());
    EXPECT_TRUE(table->Description().isEmpty());
    EXPECT_TRUE(table->ParentClassName().isEmpty());

    auto base = makeTable(QStringLiteral("TPzPersaObject"));
    // The base table gets no parent, since the default would make it its own.
    EXPECT_TRUE(base->ParentClassName().isEmpty());
    table->SetTabLgName(QStringLiteral("TOrder"));
    EXPECT_EQ(table->ParentClassName(), QStringLiteral("TPzPersaObject"));
    // Accepted although the test makes no table of this name. An empty name is accepted as well
    // and clears the parent, which is the state the refused "TMissing" has to leave.
    table->SetParentClassName(QStringLiteral("TPersaObject"));
    table->SetParentClassName(QString());
    ExpectRaises<EDictionaryError>([&] { table->SetParentClassName(QStringLiteral("TMissing")); },
                                   Format(ERR_CLASSE_NON_TROVATA(), {QStringLiteral("TMissing")}));
    EXPECT_TRUE(table->ParentClassName().isEmpty());
}

TEST_F(DictModule, PhysicalNamesThatAreNoValidObjectNamesAreRefused)
{
    TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
    table->SetTabPhName(QStringLiteral("orders"));
    EXPECT_EQ(table->TabPhName(), QStringLiteral("ORDERS"));
    // One reason for each name: a blank, a semicolon with further text, a digit at the start and a
    // quotation mark. The error repeats the name as it was given, and the last valid name stays.
    for (const char* name : {"ORD ERS", "ORDERS;DROP TABLE X", "1ORDERS", "ORD\"ERS"}) {
        ExpectRaises<EPersaError>([&] { table->SetTabPhName(QString::fromUtf8(name)); },
                                  Format(ERR_NOME_NON_VALIDO(), {QString::fromUtf8(name)}));
        EXPECT_EQ(table->TabPhName(), QStringLiteral("ORDERS"));
    }
    // Empty is allowed and means that no physical name is set.
    table->SetTabPhName(QString());
    EXPECT_TRUE(table->TabPhName().isEmpty());
}

// Setting one of the flags for read-only, cached and in-memory clears the one set before.
// GetTableKind() gives 1 for cached, 2 for in-memory and 0 for a read-only table.
TEST_F(DictModule, AtMostOneOfTheTableKindFlagsIsSet)
{
    TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
    table->SetTimRecords(QStringLiteral("rows"));
    table->SetTabReadonly(true);
    EXPECT_EQ(table->GetTableKind(), 0);
    table->SetTabCache(true);
    EXPECT_FALSE(table->TabReadonly());
    EXPECT_EQ(table->GetTableKind(), 1);
    table->SetTabInMem(true);
    EXPECT_FALSE(table->TabCache());
    EXPECT_EQ(table->GetTableKind(), 2);
    table->SetTabReadonly(true);
    EXPECT_FALSE(table->TabInMem());
    // The text outlasts the change to cached and in-memory and back, although read-only was
    // cleared on the way. Switching read-only off directly is what empties it.
    EXPECT_EQ(table->TimRecords(), QStringLiteral("rows"));
    table->SetTabReadonly(false);
    EXPECT_TRUE(table->TimRecords().isEmpty());
    table->SetModuleName(QStringLiteral("mSales"));
    EXPECT_EQ(table->ModuleName(), QStringLiteral("MSALES"));
}

// The C++ classes and the class model agree attribute for attribute.
TEST(DictModelAgreement, EveryDictionaryClassMatchesTheClassModel)
{
    // The class metadata is looked up below, so the persistence layer is started here and shut
    // down at the end; there is no fixture to do it.
    PersaPersistenceStartup();
    struct Case {
        const TClassInfo* Class;
        int Attributes;
        const char* Storage;
    };
    // The counts leave out inherited attributes, which is why the lookup classes and the member
    // entry have 0. An empty storage name marks a class without a folder of its own, such as a
    // field.
    for (const Case& c : {Case{&TDictModule::ClassInfo(), 14, "XMLModules"},
                          Case{&TDictObjectIdentifier::ClassInfo(), 0, ""}, Case{&TDictTable::ClassInfo(), 17, "XMLClasses"},
                          Case{&TDictField::ClassInfo(), 41, ""}, Case{&TDictIndex::ClassInfo(), 10, ""},
                          Case{&TDictRelation::ClassInfo(), 11, ""}, Case{&TDictTrigger::ClassInfo(), 12, ""},
                          Case{&TDictLayout::ClassInfo(), 5, ""}, Case{&TDictView::ClassInfo(), 7, "XMLViews"},
                          Case{&TDictStoredProc::ClassInfo(), 7, "XMLStoredProc"},
                          Case{&TDictScript::ClassInfo(), 9, "XMLScripts"},
                          Case{&TDictFieldType::ClassInfo(), 0, "XMLFieldType"},
                          Case{&TDictFieldKind::ClassInfo(), 0, "XMLFieldKind"},
                          Case{&TDictTriggerType::ClassInfo(), 0, "XMLTriggerType"},
                          Case{&TDictScriptType::ClassInfo(), 0, "XMLScriptType"}}) {
        const QString className = c.Class->Name();
        SCOPED_TRACE(className.toStdString());
        TPersaClassMetadata* metadata = PersaFindClassMetadata(className);
        ASSERT_NE(metadata, nullptr);
        EXPECT_EQ(metadata->ParentName(), QStringLiteral("TPzPersaObject"));
        EXPECT_EQ(metadata->StorageName(), QString::fromUtf8(c.Storage));
        // Looks at the first character: an empty storage name must go with a class that is not
        // stored by itself.
        EXPECT_EQ(metadata->IsStored(), *c.Storage != 0);
        TPersaAttributeMetadatas* attributes = metadata->AttributeMetadatas();
        // Stops here on a wrong count. When an attribute is added to a class, the number in the
        // table above has to follow.
        ASSERT_EQ(attributes->Count(), c.Attributes);
        // Every slot of the class is an attribute of the model, and back.
        QStringList fieldSlots;
        // The two slots for description and time stamp are skipped, as the model does not list
        // them with the class. The others lose their first character, the underscore, to be
        // comparable with the model's names.
        for (const TFieldInfo* field : c.Class->Fields())
            if (field->Name() != QLatin1String("_Description") && field->Name() != QLatin1String("_UpdateTimeStamp"))
                fieldSlots << field->Name().mid(1);
        QStringList modelled;
        for (int i = 0; i < attributes->Count(); ++i)
            modelled << attributes->Items(i)->Name();
        // Compares the order as well as the names, so slots have to be declared in the order of
        // the model.
        EXPECT_EQ(fieldSlots, modelled);
        // Each attribute, as the object holds it, has the model's type, and a
        // published property of its name.
        TPersaXMLConnector connector;
        // The connector has no accessor here; creating the object is enough to look at its
        // attributes, and nothing is stored.
        TPersaObjectPtr<TPersaObject> object(TPersaObject::Create(*c.Class, &connector));
        for (int i = 0; i < attributes->Count(); ++i) {
            TPersaAttributeMetadata* attribute = attributes->Items(i);
            TPersaAttribute* held = object->FindAttribute(attribute->Name());
            ASSERT_NE(held, nullptr) << attribute->Name().toStdString();
            EXPECT_EQ(held->GetAttributeType(), attribute->AttributeType()) << attribute->Name().toStdString();
            // Compares pointers: the attribute must use the very metadata entry of the class
            // model, not an equal one.
            EXPECT_EQ(held->Metadata(), attribute) << attribute->Name().toStdString();
            // Containers are indexed properties (GetDictFields...).
            if (attribute->AttributeType() != TPersaAttributeType::atParts) {
                EXPECT_NE(GetPropInfo(*c.Class, attribute->Name()), nullptr) << attribute->Name().toStdString();
            }
        }
    }
    PersaPersistenceShutdown();
}

} // namespace
