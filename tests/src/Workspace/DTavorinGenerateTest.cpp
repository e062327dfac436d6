#include "WorkspaceTestSupport.h"

#include "DictModel.h"
#include "Exceptions.h"
#include "PzPersaPersistence.h"
#include "ZoppoConfig.h"

#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>

namespace {

const QString ExpectedRoot = QStringLiteral(TAVORIN_TEST_DATA "/src/Workspace");

// Every file below `folder`, relative, sorted.
QStringList FilesBelow(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Compares the produced tree with the expected one; with
// WORKSPACE_UPDATE_EXPECTED set the expected tree is rewritten instead.
void ExpectSameTree(const QString& produced, const QString& expectedName)
{
    const QString expected = ExpectedRoot + u'/' + expectedName;
    if (qEnvironmentVariableIsSet("WORKSPACE_UPDATE_EXPECTED")) {
        QDir(expected).removeRecursively();
        ASSERT_TRUE(CopyTree(produced, expected));
    }
    const QStringList files = FilesBelow(produced);
    EXPECT_EQ(files, FilesBelow(expected));
    for (const QString& file : files)
        EXPECT_EQ(FileBytes(produced + u'/' + file), FileBytes(expected + u'/' + file)) << file.toStdString();
}

class DTavorinGenerateTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        SetCurrentLanguage(TAppLanguage::mlItalian);
        // The program's class prefix (its framework start sets it).
        savedClassPrefix = POClassPrefix;
        POClassPrefix = QStringLiteral("CV");
        openSample();
    }
    void TearDown() override
    {
        POClassPrefix = savedClassPrefix;
        TZConfig::DestroyInstance();
        TZConfig::SetAppHomePath(QString());
        WorkspaceTest::TearDown();
    }
    bool generate(const TPzProgressEvent& progress = {})
    {
        return dm->GeneraPOUnits(progress, ChildPrefix, root, DataLanguages);
    }
    TPersaObjectPtr<TDictTable> table(const QString& id)
    {
        return TPersaObjectPtr<TDictTable>(TDictTable::Retrieve(id, false, false, dm->icDictXML));
    }
    TDictField* addField(TDictTable* t, const QString& name, int type)
    {
        TPersaObjectPtr<TDictField> field(TPersaObject::Create<TDictField>(dm->icDictXML));
        t->_DictFields->Add(field.get());
        TDictField* f = field.release();
        f->SetFldLgName(name);
        if (type) {
            TPersaObjectPtr<TDictFieldType> fieldType(
                TDictFieldType::Retrieve(QString::number(type), false, false, dm->icDictXML));
            f->SetFldType(fieldType.get());
        } else {
            f->SetFldType(nullptr);
        }
        return f;
    }
    QString savedClassPrefix;
};

TEST(DTavorinUnitFileTest, OutputPathRules)
{
    struct Case
    {
        const char* sourcePath;
        const char* expected;
    };
    const Case cases[] = {
        {"", "/dict/MOrders.pas"},
        {".\\src\\", "/dict/./src/MOrders.pas"},
        {"..\\src\\", "/dict/../src/MOrders.pas"},
        {"./src", "/dict/./src/MOrders.pas"},
        {"/out/", "/out/MOrders.pas"},
        // A folder written without its closing delimiter stays a folder.
        {"/out", "/out/MOrders.pas"},
        {"C:\\out", "C:/out/MOrders.pas"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TdmTavorin::ModuleUnitFileName(QStringLiteral("/dict/"), QString::fromUtf8(c.sourcePath),
                                                 QStringLiteral("MOrders")),
                  QString::fromUtf8(c.expected))
            << c.sourcePath;
    for (const char* name : {"", "M Orders", "../MOrders", "MOrders.x", "1Orders"})
        EXPECT_THROW(TdmTavorin::ModuleUnitFileName(QStringLiteral("/dict/"), QString(), QString::fromUtf8(name)),
                     EDictionaryError)
            << name;
}

TEST_F(DTavorinGenerateTest, TheSampleModulesGiveTheExpectedUnits)
{
    QStringList steps;
    EXPECT_TRUE(generate([&](const QString& text, int) {
        steps << text;
        return true;
    }));
    EXPECT_TRUE(dm->LogMessages()->Text().isEmpty()) << dm->LogMessages()->Text().toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("TOrder")));
    // Every module of the sample writes under "..\src\" of the dictionary.
    // Within a module's units the classes follow the class list, which the
    // sample orders by help number (DEFAULTCLASSORDER=Id_Help, an integer
    // field): the <Id_help> of its class files gives TCountry 2, TAddress 3,
    // TAppUser 4, TCustomer 5; TCategory 6, TProduct 7; TOrder 8, TShipment 9,
    // TOrderLine 10. The class blocks of the expected MCustomers and MOrders
    // units (forward declarations, declarations, bodies, messages and their
    // registration) were put into that order by hand.
    ExpectSameTree(temp.path() + QStringLiteral("/src"), QStringLiteral("units"));
    EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral("/src/MFramework.pas")) &&
                 FileBytes(temp.path() + QStringLiteral("/src/MFramework.pas")).contains("TPzPersaObject = class"));
}

TEST_F(DTavorinGenerateTest, AGeneratedUnitCompilesWithFreePascal)
{
    ASSERT_TRUE(generate());
    const QString fpc = QStandardPaths::findExecutable(QStringLiteral("fpc"));
    ASSERT_FALSE(fpc.isEmpty()) << "Free Pascal (fpc) is not installed: scripts/install-deps installs fp-compiler";
    QTemporaryDir out;
    const QString stubs = QStringLiteral(TAVORIN_TEST_DATA "/unitgen/stubs");
    const QString src = temp.path() + QStringLiteral("/src");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(fpc, {QStringLiteral("-Mdelphi"), QStringLiteral("-vew"), QStringLiteral("-Fu") + stubs,
                  QStringLiteral("-Fi") + stubs, QStringLiteral("-Fu") + src, QStringLiteral("-FU") + out.path(),
                  src + QStringLiteral("/MCustomers.pas")});
    ASSERT_TRUE(p.waitForFinished(-1));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
}

TEST_F(DTavorinGenerateTest, AttributeErrorsAreLogLinesAndTheUnitIsWrittenWithoutThem)
{
    auto country = table(QStringLiteral("TCOUNTRY"));
    ASSERT_TRUE(country);
    addField(country.get(), QStringLiteral("Nothing"), 0);
    TDictField* link = addField(country.get(), QStringLiteral("Customer"), DictFieldTypes::Reference);
    link->SetFldLkClass(QStringLiteral("TCustomer"));
    link->SetFldContainer(QStringLiteral("NOSUCHCONTAINER"));
    country->Store();
    ASSERT_TRUE(generate());
    const QString log = dm->LogMessages()->Text();
    EXPECT_EQ(dm->LogMessages()->Count(), 2) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\"Nothing\"")) && log.contains(QStringLiteral("Unknown attribute type.")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("NOSUCHCONTAINER"))) << log.toStdString();
    // The two refused attributes leave no trace: the unit is the one of the
    // unchanged sample.
    EXPECT_EQ(FileBytes(temp.path() + QStringLiteral("/src/MCustomers.pas")),
              FileBytes(ExpectedRoot + QStringLiteral("/units/MCustomers.pas")));
}

TEST_F(DTavorinGenerateTest, AStopWritesNothingMore)
{
    // The first module (billing) has one table and is written whole; the
    // stop comes at the second module's first table.
    int calls = 0;
    EXPECT_FALSE(generate([&](const QString&, int) { return ++calls < 2; }));
    const QStringList written = QDir(temp.path() + QStringLiteral("/src")).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(written, (QStringList{"MBilling.pas", "MBillingConsts.pas", "MInvoice.pas"}));
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
}

TEST_F(DTavorinGenerateTest, AClassDerivedFromAChildClassOfItsModuleIsRefused)
{
    // A refund derived from the invoice in the invoice's own module: with the
    // product prefix it would derive from the invoice's child class, which
    // lives in a unit that uses this one.
    ASSERT_TRUE(locateTable(QStringLiteral("TCreditNote")));
    dm->ChangeModuleOfCurrentTable(QStringLiteral("MBILLING"));
    auto creditNote = table(QStringLiteral("TCREDITNOTE"));
    ASSERT_TRUE(creditNote);
    ASSERT_EQ(creditNote->ParentClassName(), QStringLiteral("TInvoice"));
    ASSERT_EQ(creditNote->ModuleName(), QStringLiteral("MBILLING"));
    try {
        generate();
        ADD_FAILURE() << "nothing raised";
    } catch (const EDictionaryError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TCreditNote"))) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("TCVInvoice"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral("/src/MBilling.pas")));
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
}

TEST_F(DTavorinGenerateTest, AClassNamedFromAModuleOutsideTheUsesIsALogLine)
{
    // The orders module without its uses: its classes name customers,
    // addresses and products of other modules.
    ASSERT_TRUE(locateModule(QStringLiteral("MOrders")));
    dm->tbModels->Edit();
    dm->tbModels->FieldByName(QStringLiteral("InterfUses"))->SetAsString(QStringLiteral("MProducts"));
    dm->tbModels->Post();
    ASSERT_TRUE(generate());
    // One line per class named, naming the class, its module, the class
    // named and the unit that declares it (the fixture speaks Italian).
    auto lineNaming = [&](std::initializer_list<const char*> names) {
        for (int i = 0; i < dm->LogMessages()->Count(); ++i) {
            const QString line = dm->LogMessages()->Strings(i);
            bool all = true;
            for (const char* name : names)
                all = all && line.contains(u'"' + QString::fromLatin1(name) + u'"');
            if (all)
                return true;
        }
        return false;
    };
    const std::string log = dm->LogMessages()->Text().toStdString();
    // One line for TCustomer, named by two fields of the order.
    EXPECT_EQ(dm->LogMessages()->Count(), 2) << log;
    EXPECT_TRUE(lineNaming({"TOrder", "MOrders", "TCustomer", "MCustomers"})) << log;
    EXPECT_TRUE(lineNaming({"TOrder", "MOrders", "TAddress", "MCustomers"})) << log;
    EXPECT_FALSE(lineNaming({"TProduct"})) << log;
    // A parent is named through its child class, in the child unit.
    ASSERT_TRUE(locateModule(QStringLiteral("MCredits")));
    dm->tbModels->Edit();
    dm->tbModels->FieldByName(QStringLiteral("InterfUses"))->SetAsString(QStringLiteral("MBilling"));
    dm->tbModels->Post();
    ASSERT_TRUE(generate());
    EXPECT_TRUE(lineNaming({"TCreditNote", "MCredits", "TCVInvoice", "MInvoice"}))
        << dm->LogMessages()->Text().toStdString();
}

TEST_F(DTavorinGenerateTest, AChildUnitNameThatIsNoIdentifierIsRefused)
{
    ASSERT_TRUE(locateModule(QStringLiteral("MBilling")));
    dm->tbModels->Edit();
    dm->tbModels->FieldByName(QStringLiteral("ChildUnitPrefix"))->SetAsString(QStringLiteral("-"));
    dm->tbModels->Post();
    ExpectRaisesWith<EDictionaryError>([&] { generate(); }, {QStringLiteral("\"-Invoice\"")});
    EXPECT_FALSE(QFile::exists(temp.path() + QStringLiteral("/src/MBilling.pas")));
}

TEST_F(DTavorinGenerateTest, TheSampleGivesTheExpectedModels)
{
    const QString home = temp.path() + QStringLiteral("/Web/");
    TZConfig::SetAppHomePath(home);
    QDir().mkpath(TZConfig::GetMetadataPath() + QStringLiteral("Models/"));
    QStringList steps;
    EXPECT_TRUE(dm->GeneraModelsZoppo([&](const QString& text, int) {
        steps << text;
        return true;
    }, home));
    EXPECT_EQ(steps.size(), 2 * dm->tbModels->RecordCount());
    ExpectSameTree(home + QStringLiteral("Metadata"), QStringLiteral("models"));
    // A stop in the first pass ends the run.
    EXPECT_FALSE(dm->GeneraModelsZoppo([](const QString&, int) { return false; }, home));
}

} // namespace

// A name the generator refuses, in the module generated last, leaves every
// module's unit unwritten: all modules are checked before any file is.
TEST_F(DTavorinGenerateTest, ARefusedNameInOneModuleWritesNoModulesUnit)
{
    const QString units = temp.path() + QStringLiteral("/src");
    ASSERT_TRUE(generate());
    QStringList written = QDir(units).entryList(QDir::Files, QDir::Name);
    ASSERT_GE(written.size(), 2) << written.join(u',').toStdString();
    QDir(units).removeRecursively();
    // The last module in the order the generation walks them.
    dm->tbModels->Last();
    const QString lastModule = dm->tbModels->FieldByName(QStringLiteral("ModName"))->AsString();
    dm->tbModels->First();
    QString tableId;
    dm->tbTables->First();
    while (!dm->tbTables->Eof() && tableId.isEmpty()) {
        if (SameText(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString(), lastModule))
            tableId = dm->tbTables->FieldByName(QStringLiteral("Id"))->AsString();
        dm->tbTables->Next();
    }
    ASSERT_FALSE(tableId.isEmpty()) << lastModule.toStdString();
    {
        // As a structure import brings it: the name is kept as it is.
        TPersaObjectPtr<TDictTable> t = table(tableId);
        ASSERT_TRUE(t);
        TDictField* field = t->GetDictFields(t->DictFieldCount() - 1);
        field->SetFldLgName(QStringLiteral("1bad-name!"));
        t->Store();
    }
    dm->RefreshData();
    ExpectRaisesWith<Exception>([&] { generate(); }, {QStringLiteral("1bad-name!")});
    EXPECT_EQ(QDir(units).entryList(QDir::Files, QDir::Name), QStringList());
}
