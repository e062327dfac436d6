#include "WorkspaceTestSupport.h"

#include "DataSource.h"
#include "PzDB.h"

#include "DataSet.h"
#include "DictModel.h"
#include "Exceptions.h"
#include "Fields.h"

namespace {

class DTavorinEditTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        // The sample's own language: opening rewrites no lookup.
        SetCurrentLanguage(TAppLanguage::mlItalian);
        openSample();
    }
    QStringList membersOf(const QString& moduleId)
    {
        TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleId, false, true, dm->icDictXML));
        QStringList ids;
        if (module)
            for (int i = 0; i < module->DictClassListCount(); ++i)
                ids << module->GetDictClassList(i)->Id();
        return ids;
    }
};

TEST_F(DTavorinEditTest, AFieldPostedThroughTheExposerRewritesExactlyItsTablesFile)
{
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");
    const QStringList before = QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    ASSERT_TRUE(dm->tbFields->Locate(QStringLiteral("FldPhName"), Variant(QStringLiteral("COUNTRYNAME")), {}));
    dm->tbFields->Edit();
    dm->tbFields->FieldByName(QStringLiteral("FldColTit"))->SetAsString(QStringLiteral("Country name"));
    dm->tbFields->Post();
    EXPECT_EQ(FileBytes(file),
              FileBytes(QStringLiteral(TAVORIN_TEST_DATA "/src/Workspace/TDictTable.TCOUNTRY.edited.xml")));
    // Nothing else of the folder was written.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCUSTOMER.1.xml")),
              FileBytes(QStringLiteral(TAVORIN_SAMPLES "/Orders/XMLClasses/TDictTable.TCUSTOMER.1.xml")));
}

TEST_F(DTavorinEditTest, AModuleMoveStoresTheObjectOnceInTheNewModulesFolder)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    ASSERT_TRUE(membersOf(QStringLiteral("MCUSTOMERS")).contains(QStringLiteral("TCOUNTRY")));
    dm->ChangeModuleOfCurrentTable(QStringLiteral("MBILLING"));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Billing/XMLClasses/TDictTable.TCOUNTRY.1.xml")));
    EXPECT_FALSE(membersOf(QStringLiteral("MCUSTOMERS")).contains(QStringLiteral("TCOUNTRY")));
    EXPECT_EQ(membersOf(QStringLiteral("MBILLING")).count(QStringLiteral("TCOUNTRY")), 1);
    TPersaObjectPtr<TDictTable> moved(TDictTable::Retrieve(QStringLiteral("TCOUNTRY"), false, true, dm->icDictXML));
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->ModuleName(), QStringLiteral("MBILLING"));
    EXPECT_EQ(moved->DictFieldCount(), 4);

    // A view moves the same way, back into the root folder.
    ASSERT_TRUE(locateModule(QStringLiteral("MBilling")));
    ASSERT_TRUE(dm->tbViews->Locate(QStringLiteral("ViLgName"), Variant(QStringLiteral("V_OPEN_INVOICES")), {}));
    dm->ChangeModuleOfCurrentViste(QStringLiteral("MORDERS"));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("XMLViews/TDictView.V_OPEN_INVOICES.1.xml")));
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("Billing/XMLViews/TDictView.V_OPEN_INVOICES.1.xml")));
    EXPECT_TRUE(membersOf(QStringLiteral("MORDERS")).contains(QStringLiteral("V_OPEN_INVOICES")));
}

TEST_F(DTavorinEditTest, AFailedModuleMoveKeepsTheOldFileAndMembership)
{
    const QString oldFile = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");
    const QByteArray oldBytes = FileBytes(oldFile);
    const QByteArray customers = FileBytes(root + QStringLiteral("XMLModules/TDictModule.MCUSTOMERS.1.xml"));
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));

    // A module that does not exist.
    ExpectRaisesWith<EDictionaryError>([&] { dm->ChangeModuleOfCurrentTable(QStringLiteral("MNOWHERE")); },
                                       {QStringLiteral("MNOWHERE")});
    EXPECT_EQ(FileBytes(oldFile), oldBytes);
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLModules/TDictModule.MCUSTOMERS.1.xml")), customers);

    // A module whose folder cannot be made: a file stands in its way.
    TPersaObjectPtr<TDictModule> blocked(TPersaObject::Create<TDictModule>(dm->icDictXML));
    blocked->SetModName(QStringLiteral("MBlocked"));
    blocked->SetRepositoryPath(QStringLiteral("Blocked/"));
    blocked->Store();
    QFile blocker(root + QStringLiteral("Blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_ANY_THROW(dm->ChangeModuleOfCurrentTable(QStringLiteral("MBLOCKED")));
    EXPECT_EQ(FileBytes(oldFile), oldBytes);
    EXPECT_TRUE(membersOf(QStringLiteral("MCUSTOMERS")).contains(QStringLiteral("TCOUNTRY")));
    EXPECT_FALSE(membersOf(QStringLiteral("MBLOCKED")).contains(QStringLiteral("TCOUNTRY")));
    EXPECT_EQ(dm->CurrentTable()->ModuleName(), QStringLiteral("MCUSTOMERS"));
}

TEST_F(DTavorinEditTest, RecordMovesSwapHelpNumbersAndFieldPositions)
{
    dm->SetCurrentTableIndexField(QStringLiteral("Id_Help"));
    dm->tbTables->First();
    const QString firstId = dm->CurrentTable()->Id();
    const int firstNumber = dm->CurrentTable()->Id_help();
    // The first table moved up swaps with itself.
    dm->RecordMove(true, dm->tbTables);
    EXPECT_EQ(dm->CurrentTable()->Id(), firstId);
    EXPECT_EQ(dm->CurrentTable()->Id_help(), firstNumber);

    dm->tbTables->First();
    dm->RecordMove(false, dm->tbTables);
    const QString secondId = dm->CurrentTable()->Id();
    ASSERT_NE(secondId, firstId);
    TPersaObjectPtr<TDictTable> first(TDictTable::Retrieve(firstId, false, false, dm->icDictXML));
    TPersaObjectPtr<TDictTable> second(TDictTable::Retrieve(secondId, false, false, dm->icDictXML));
    EXPECT_EQ(second->Id_help(), firstNumber);
    EXPECT_NE(first->Id_help(), firstNumber);
    EXPECT_TRUE(FileBytes(root + QStringLiteral("XMLClasses/TDictTable.") + firstId + QStringLiteral(".1.xml"))
                    .contains("<Id_help>" + QByteArray::number(first->Id_help()) + "</Id_help>"));

    // A field moves one place down within its table, and is stored so.
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    EXPECT_EQ(column(dm->tbFields, "FldPhName"), QStringLiteral("ID,DX,CODE,COUNTRYNAME"));
    dm->tbFields->First();
    dm->RecordMove(false, dm->tbFields);
    EXPECT_EQ(column(dm->tbFields, "FldPhName"), QStringLiteral("DX,ID,CODE,COUNTRYNAME"));
    const QByteArray stored = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml"));
    EXPECT_LT(stored.indexOf("<FldPhName>DX<"), stored.indexOf("<FldPhName>ID<"));
}

TEST_F(DTavorinEditTest, FiltersFollowTheModuleAndTheTableName)
{
    ASSERT_TRUE(locateModule(QStringLiteral("MCustomers")));
    dm->SetModuleFilterEnabled(true);
    EXPECT_EQ(visible(dm->tbTables), 4);
    EXPECT_EQ(visible(dm->tbViews), 0);
    ASSERT_TRUE(locateModule(QStringLiteral("MBilling")));
    QStringList billing = column(dm->tbTables, "TabLgName").split(u',');
    billing.sort();
    // The credit note, derived from the invoice, has a module of its own.
    EXPECT_EQ(billing.join(u','), QStringLiteral("TInvoice"));
    EXPECT_EQ(visible(dm->tbViews), 1);
    EXPECT_EQ(visible(dm->tbStoredProc), 1);
    // A table filter within the module; outside it, none.
    dm->SetTableFilter(QStringLiteral("invoice"));
    EXPECT_EQ(column(dm->tbTables, "TabLgName"), QStringLiteral("TInvoice"));
    dm->SetTableFilter(QStringLiteral("country"));
    EXPECT_EQ(visible(dm->tbTables), 0);
    // Without the module filter the table filter works on its own.
    dm->SetModuleFilterEnabled(false);
    EXPECT_EQ(column(dm->tbTables, "TabLgName"), QStringLiteral("TCountry"));
    EXPECT_EQ(visible(dm->tbViews), 2);
    dm->SetTableFilter(QString());
    EXPECT_EQ(visible(dm->tbTables), 12);
}

TEST_F(DTavorinEditTest, TablesAreSortedOnlyByAComparableProperty)
{
    dm->SetCurrentTableIndexField(QStringLiteral("TabPhName"));
    EXPECT_TRUE(dm->tbTables->Active());
    const QStringList names = column(dm->tbTables, "TabPhName").split(u',');
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a < b; });
    EXPECT_EQ(names, sorted);
    dm->SetCurrentTableIndexField(QStringLiteral("Id_Help"));
    EXPECT_EQ(dm->tbTables->RecordCount(), 12);
}

TEST_F(DTavorinEditTest, InsertAndPostDefaults)
{
    const int last = dm->LastTableNumber();
    EXPECT_GT(last, 0);
    ASSERT_TRUE(locateModule(QStringLiteral("MProducts")));
    QString asked;
    dm->OnSelectModule = [&](QString& name) {
        asked = name;
        name = QStringLiteral("MPRODUCTS");
        return true;
    };
    dm->tbTables->Append();
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("Id_help"))->AsInteger(), last + 1);
    dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TWarehouse"));
    dm->tbTables->Post();
    EXPECT_EQ(asked, QStringLiteral("MProducts"));
    TPersaObjectPtr<TDictTable> added(TDictTable::Retrieve(QStringLiteral("TWAREHOUSE"), false, false, dm->icDictXML));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->ModuleName(), QStringLiteral("MPRODUCTS"));
    EXPECT_EQ(added->Id_help(), last + 1);

    // With the module filter on, the current module is taken without asking.
    asked.clear();
    dm->SetModuleFilterEnabled(true);
    dm->Inserting = true;
    dm->tbTables->Append();
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("Id_help"))->AsInteger(), 1);
    dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TShelf"));
    dm->tbTables->Post();
    dm->Inserting = false;
    EXPECT_TRUE(asked.isEmpty());
    TPersaObjectPtr<TDictTable> shelf(TDictTable::Retrieve(QStringLiteral("TSHELF"), false, false, dm->icDictXML));
    ASSERT_TRUE(shelf);
    EXPECT_EQ(shelf->ModuleName(), QStringLiteral("MPRODUCTS"));

    // A new layout is a list layout of the edit form.
    dm->tbLayouts->Append();
    EXPECT_EQ(dm->tbLayouts->FieldByName(QStringLiteral("LayStdType"))->AsString(), QStringLiteral("L"));
    EXPECT_EQ(dm->tbLayouts->FieldByName(QStringLiteral("LayObject"))->AsString(), QStringLiteral("M"));
    dm->tbLayouts->Cancel();
}

TEST_F(DTavorinEditTest, JumpToClassFindsModuleAndTableOrNamesWhatIsMissing)
{
    EXPECT_TRUE(dm->JumpToClass(QStringLiteral("TINVOICE")));
    EXPECT_EQ(dm->CurrentModule()->ModName(), QStringLiteral("MBilling"));
    EXPECT_EQ(dm->CurrentTable()->TabLgName(), QStringLiteral("TInvoice"));
    ExpectRaisesWith<EDatabaseError>([&] { dm->JumpToClass(QStringLiteral("TNOTHING")); },
                                     {QStringLiteral("TNOTHING")});
    // A table whose module is gone.
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("XMLModules/TDictModule.MFRAMEWORK.1.xml")));
    dm->tbModels->Close();
    dm->tbModels->Open();
    ASSERT_FALSE(locateModule(QStringLiteral("MFramework")));
    ExpectRaisesWith<EDatabaseError>([&] { dm->JumpToClass(QStringLiteral("TPZPERSAOBJECT")); },
                                     {QStringLiteral("MFRAMEWORK")});
}

} // namespace

// With a window of many records (a grid's) on the fields, a field appended
// and posted is the new field of the file: making the new field notifies
// the table, which the fields' data set must not follow while it inserts
// (it refilled its buffers around the new record, and the values went into
// another field).
TEST_F(DTavorinEditTest, AFieldAppendedUnderAWideWindowIsStoredAsANewField)
{
    TDataLink link;
    link.SetBufferCount(20);
    link.SetDataSource(dm->dsFields);
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    const QString fields = column(dm->tbFields, "FldPhName");
    dm->tbFields->Append();
    EXPECT_EQ(link.RecordCount(), 11);
    dm->tbFields->FieldByName(QStringLiteral("FldPhName"))->SetAsString(QStringLiteral("NOTES"));
    dm->tbFields->FieldByName(QStringLiteral("FldLgName"))->SetAsString(QStringLiteral("Notes"));
    dm->tbFields->FieldByName(QStringLiteral("FldLen"))->SetAsInteger(40);
    dm->tbFields->Post();
    EXPECT_EQ(column(dm->tbFields, "FldPhName"), fields + QStringLiteral(",NOTES"));
    const QByteArray file = FileBytes(root + QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml"));
    EXPECT_TRUE(file.contains("<FldPhName>NOTES</FldPhName>"));
    EXPECT_TRUE(file.contains("<FldPhName>LINES</FldPhName>"));
    link.SetDataSource(nullptr);
}

// A field's stored type description follows the type it is given: the
// type's Id written into the record assigns the field's reference (the
// lookup object keeps its own Id), and the file names the new type once the
// field is posted.
TEST_F(DTavorinEditTest, AFieldsNewTypeIsNamedInItsStoredDescription)
{
    const QString file = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    ASSERT_TRUE(dm->tbFields->Locate(QStringLiteral("FldPhName"), Variant(QStringLiteral("COUNTRYNAME")), {}));
    // The description of the type the field has in the file.
    const auto storedDesType = [&] {
        const QByteArray xml = FileBytes(file);
        const qsizetype at = xml.indexOf("<FldPhName>COUNTRYNAME</FldPhName>");
        const qsizetype start = xml.lastIndexOf("<TDictField>", at);
        const QByteArray entry = xml.mid(start, xml.indexOf("</TDictField>", at) - start);
        const qsizetype from = entry.indexOf("<DesType>");
        return from < 0 ? QByteArray("<none>") : entry.mid(from + 9, entry.indexOf("</DesType>") - from - 9);
    };
    ASSERT_EQ(storedDesType(), QByteArray("Carattere"));
    struct Case
    {
        const char* typeId;
        const char* desType;
    };
    for (const Case& c : {Case{"3", "Intero"}, Case{"16", "Memo (note)"}, Case{"9", "Data"}}) {
        SCOPED_TRACE(c.typeId);
        dm->tbFields->Edit();
        dm->tbFields->FieldByName(QStringLiteral("FldType.Id"))->SetAsString(QString::fromLatin1(c.typeId));
        dm->tbFields->Post();
        EXPECT_EQ(storedDesType(), QByteArray(c.desType));
        EXPECT_EQ(dm->tbFields->FieldByName(QStringLiteral("DesType"))->AsString(), QString::fromUtf8(c.desType));
        EXPECT_EQ(dm->tbFields->FieldByName(QStringLiteral("FldType.Description"))->AsString(),
                  QString::fromUtf8(c.desType));
    }
    // The lookup objects keep their Ids and their files.
    EXPECT_EQ(column(dm->tbType, "Id").split(u',').count(QStringLiteral("1")), 1);
    EXPECT_EQ(column(dm->tbType, "Id").split(u',').count(QStringLiteral("9")), 1);
    TPersaObjectPtr<TDictFieldType> string(TDictFieldType::Retrieve(QStringLiteral("1"), false, false, dm->icDictXML));
    ASSERT_TRUE(string);
    EXPECT_EQ(string->Description(), QStringLiteral("Carattere"));
    EXPECT_EQ(FileBytes(root + QStringLiteral("XMLFieldType/TDictFieldType.9.1.xml")),
              FileBytes(QStringLiteral(TAVORIN_SAMPLES "/Orders/XMLFieldType/TDictFieldType.9.1.xml")));
}

// Every reference's Id field of the data sets assigns its reference: a
// script given another type names it in its file, and the type it had
// keeps its Id.
TEST_F(DTavorinEditTest, TheIdFieldsOfReferencesAssignTheirReference)
{
    struct Case
    {
        TDataSet* dataSet;
        const char* field;
        const char* className;
    };
    const Case cases[] = {{dm->tbFields, "FldType.Id", "TDictFieldType"},
                          {dm->tbFields, "FldKind.Id", "TDictFieldKind"},
                          {dm->tbTriggers, "TrgAuto.Id", "TDictTriggerType"},
                          {dm->tbScripts, "ScriptType.Id", "TDictScriptType"}};
    for (const Case& c : cases)
        EXPECT_EQ(c.dataSet->FieldByName(QString::fromLatin1(c.field))->KeyFields(), QString::fromLatin1(c.className))
            << c.field;

    ASSERT_TRUE(locateModule(QStringLiteral("MCustomers")));
    ASSERT_TRUE(dm->tbScripts->Locate(QStringLiteral("ScLgName"), Variant(QStringLiteral("SC_AFTER_DATABASE")), {}));
    dm->tbScripts->Edit();
    dm->tbScripts->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Generators"));
    dm->tbScripts->FieldByName(QStringLiteral("ScriptType.Id"))->SetAsString(QStringLiteral("BCD"));
    dm->tbScripts->Post();
    const QByteArray xml = FileBytes(root + QStringLiteral("XMLScripts/TDictScript.SC_AFTER_DATABASE.1.xml"));
    EXPECT_TRUE(xml.contains("<Id>BCD</Id>")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("<Id>ACD</Id>")) << xml.toStdString();
    EXPECT_EQ(column(dm->tbtpScripts, "Id").split(u',').count(QStringLiteral("ACD")), 1);
    EXPECT_EQ(column(dm->tbtpScripts, "Id").split(u',').count(QStringLiteral("BCD")), 1);
}

namespace {

// The order a folder's settings choose for its class list holds from the
// moment the folder opens, the first time as well as after another folder.
// The expected orders are read off the sample's class files: the help
// numbers (<Id_help>) 1 to 12 and the class names (<TabLgName>).
class DTavorinClassOrderTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
    }
    // A copy of the sample whose settings name `order`.
    QString folderOrderedBy(const QString& name, const QString& order)
    {
        const QString folder = temp.path() + u'/' + name + u'/';
        EXPECT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), folder));
        QFile file(folder + QStringLiteral("Tavorin.ini"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        const qsizetype at = text.indexOf("DEFAULTCLASSORDER=");
        EXPECT_GE(at, 0);
        const qsizetype end = text.indexOf('\n', at);
        text.replace(at, end - at, "DEFAULTCLASSORDER=" + order.toUtf8() + (text.at(end - 1) == '\r' ? "\r" : ""));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        return folder;
    }
};

TEST_F(DTavorinClassOrderTest, TheFoldersDefaultClassOrderHoldsWhenItOpens)
{
    const QString byHelpNumber = QStringLiteral("TPzPersaObject,TCountry,TAddress,TAppUser,TCustomer,TCategory,"
                                                "TProduct,TOrder,TShipment,TOrderLine,TInvoice,TCreditNote");
    const QString byClassName = QStringLiteral("TAddress,TAppUser,TCategory,TCountry,TCreditNote,TCustomer,"
                                               "TInvoice,TOrder,TOrderLine,TProduct,TPzPersaObject,TShipment");
    struct Case
    {
        const char* Folder;
        const char* Order;
        QString Expected;
    };
    // The same dictionary opened one folder after the other: the first open
    // makes the data sets' fields, the later ones find them made.
    const Case cases[] = {
        {"first", "Id_Help", byHelpNumber},
        {"second", "TabLgName", byClassName},
        {"third", "Id_Help", byHelpNumber},
    };
    for (const Case& c : cases) {
        const QString folder = folderOrderedBy(QString::fromLatin1(c.Folder), QString::fromLatin1(c.Order));
        dm->SetDictionaryDir(folder);
        dm->OpenXMLRepository(folder);
        EXPECT_EQ(dm->CurrentTableIndexField(), QString::fromLatin1(c.Order));
        EXPECT_EQ(column(dm->tbTables, "TabLgName"), c.Expected) << c.Folder << " " << c.Order;
    }
}

TEST_F(DTavorinClassOrderTest, TheFirstFolderOrderedByClassNameOpensSorted)
{
    const QString folder = folderOrderedBy(QStringLiteral("names"), QStringLiteral("TabLgName"));
    dm->SetDictionaryDir(folder);
    dm->OpenXMLRepository(folder);
    QStringList names = column(dm->tbTables, "TabLgName").split(u',');
    QStringList sorted = names;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return CompareStr(a, b) < 0; });
    EXPECT_EQ(names, sorted);
}

} // namespace
