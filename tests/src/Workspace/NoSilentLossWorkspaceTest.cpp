#include "WorkspaceTestSupport.h"

#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "FileSizeLimit.h"
#include "IndexDefs.h"
#include "FileUtils.h"
#include "MessageText.h"
#include "PersaXML.h"
#include "ZoppoConfig.h"

#include <QDirIterator>
#include <QMap>

#include <sys/wait.h>
#include <unistd.h>

// Moving a table between modules, stopped at every file step, and
// dictionaries left in the states such a stop leaves: every one opens and
// shows the table once. The expected states are derived by hand from the
// sample: TInvoice is a member of MBilling (repository path "Billing\"), its
// file Billing/XMLClasses/TDictTable.TINVOICE.1.xml; MOrders has no
// repository path, so its tables lie in XMLClasses.

namespace {

const QString InvoiceInBilling = QStringLiteral("Billing/XMLClasses/TDictTable.TINVOICE.1.xml");
const QString InvoiceInRoot = QStringLiteral("XMLClasses/TDictTable.TINVOICE.1.xml");

class NoSilentLossWorkspace : public WorkspaceTest
{
protected:
    // How many rows show the table.
    int rowsShowing(const QString& lgName) { return column(dm->tbTables, "TabLgName").split(u',').count(lgName); }
    void listIn(const QString& moduleFile, bool listed)
    {
        const QString fileName = root + QStringLiteral("XMLModules/") + moduleFile;
        QByteArray bytes = FileBytes(fileName);
        const QByteArray member = "    <TDictObjectIdentifier>\n      <Id>TINVOICE</Id>\n      <Description>TDictTable"
                                  "</Description>\n      <UpdateTimeStamp>18991230000000000</UpdateTimeStamp>\n    "
                                  "</TDictObjectIdentifier>\n";
        if (listed) {
            if (!bytes.contains("<Id>TINVOICE</Id>"))
                bytes.replace("  <DictClassList>\n", "  <DictClassList>\n" + member);
        } else {
            bytes.replace(member, "");
        }
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    void copyInvoiceToRoot(const char* moduleName)
    {
        QByteArray bytes = FileBytes(root + InvoiceInBilling);
        bytes.replace("<ModuleName>MBILLING</ModuleName>", QByteArray("<ModuleName>") + moduleName + "</ModuleName>");
        QFile file(root + InvoiceInRoot);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The data set at the record the cases change: the module MBilling, the
    // table TCountry, its field Id.
    TDataSet* atRecord(const std::string& name)
    {
        if (!locateModule(QStringLiteral("MBilling")) || !locateTable(QStringLiteral("TCountry")))
            return nullptr;
        if (name == "tbModels")
            return dm->tbModels;
        if (name == "tbTables")
            return dm->tbTables;
        return dm->tbFields->Locate(QStringLiteral("FldLgName"), Variant(QStringLiteral("Id")), {}) ? dm->tbFields
                                                                                                   : nullptr;
    }
};

// The states between the file steps of a move, written by hand: each must
// open with the table shown once, its second file named.
TEST_F(NoSilentLossWorkspace, EveryStateOfAnInterruptedMoveOpensShowingTheTableOnce)
{
    struct Case
    {
        const char* Name;
        bool CopyInRoot;
        bool ListedInOrders;
        bool ListedInBilling;
    };
    const Case cases[] = {
        {"copy written, nothing listed yet", true, false, true},
        {"listed in both modules", true, true, true},
        {"listed in the new module only, the old file left", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        if (c.CopyInRoot)
            copyInvoiceToRoot("MORDERS");
        listIn(QStringLiteral("TDictModule.MORDERS.1.xml"), c.ListedInOrders);
        listIn(QStringLiteral("TDictModule.MBILLING.1.xml"), c.ListedInBilling);
        ASSERT_NO_THROW(openSample());
        EXPECT_EQ(dm->tbTables->RecordCount(), 12);
        EXPECT_EQ(rowsShowing(QStringLiteral("TInvoice")), 1);
        const QString warnings = dm->OpenWarnings().join(u'\n');
        EXPECT_TRUE(warnings.contains(root + InvoiceInBilling) && warnings.contains(root + InvoiceInRoot))
            << warnings.toStdString();
        EXPECT_TRUE(dm->LogMessages()->Text().contains(root + InvoiceInRoot));
    }
}

// A child process moves TInvoice from MBilling to MOrders and stops dead
// (no unwinding) right after one file step; the parent then opens the
// folder.
TEST_F(NoSilentLossWorkspace, AMoveStoppedAfterAnyFileStepLeavesTheTableShownOnce)
{
    struct Case
    {
        const char* Step;
        bool OldFileLeft;
        const char* ShownUnder;
    };
    // Exit code 0: stopped at the step; 3: the move ran to its end.
    const Case cases[] = {{"copied", true, "MBilling"},  {"listed", true, nullptr},
                          {"unlisted", true, "MOrders"}, {"stored", true, "MOrders"},
                          {"removed", false, "MOrders"}, {"", false, "MOrders"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Step);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        const QString step = QString::fromLatin1(c.Step);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int code = 4;
            try {
                openSample();
                if (locateModule(QStringLiteral("MBilling")) && locateTable(QStringLiteral("TInvoice"))) {
                    SetModuleMoveStepHook([step](const QString& reached) {
                        if (reached == step)
                            _exit(0);
                    });
                    dm->ChangeModuleOfCurrentTable(QStringLiteral("MORDERS"));
                    code = 3;
                }
            } catch (...) {
                code = 5;
            }
            _exit(code);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), step.isEmpty() ? 3 : 0);
        EXPECT_EQ(QFile::exists(root + InvoiceInBilling), c.OldFileLeft);
        ASSERT_NO_THROW(openSample());
        EXPECT_EQ(dm->tbTables->RecordCount(), 12);
        EXPECT_EQ(rowsShowing(QStringLiteral("TInvoice")), 1);
        // The fields came through, under the module the file read names.
        TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(QStringLiteral("TINVOICE"), false, false, dm->icDictXML));
        ASSERT_NE(table.get(), nullptr) << QDir(root + "XMLClasses").entryList().join(' ').toStdString();
        EXPECT_GT(table->DictFieldCount(), 0);
        if (c.ShownUnder) {
            EXPECT_EQ(table->ModuleName(), QString::fromLatin1(c.ShownUnder).toUpper());
        }
    }
}

} // namespace

namespace {

// Two instances of the program on one folder: the second stores first, the
// first one's post is refused and stays in edit; nothing of the second's
// store is lost.
TEST_F(NoSilentLossWorkspace, APostOverAnotherSessionsStoreIsRefusedAndStaysInEdit)
{
    openSample();
    std::unique_ptr<TdmTavorin> second(CreateDataModule<TdmTavorin>(nullptr));
    second->OpenXMLRepository(root);
    const QString country = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");

    // Both start editing the same table; the second one posts first.
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    dm->tbTables->Edit();
    dm->tbTables->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("My countries"));
    ASSERT_TRUE(second->tbTables->Locate(QStringLiteral("TabLgName"), Variant(QStringLiteral("TCountry")),
                                         {TLocateOption::loCaseInsensitive}));
    second->tbTables->Edit();
    second->tbTables->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Their countries"));
    second->tbTables->Post();
    const QByteArray theirs = FileBytes(country);
    ASSERT_TRUE(theirs.contains("Their countries"));

    ExpectRaisesWith<EPersaConflict>([&] { dm->tbTables->Post(); },
                                     {QStringLiteral("TDictTable('TCOUNTRY')"), QStringLiteral("another session")});
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_EQ(FileBytes(country), theirs);
    dm->tbTables->Cancel();

    // Its own edits, one after the other, raise nothing.
    for (const char* text : {"Mine once", "Mine twice"}) {
        second->tbTables->Edit();
        second->tbTables->FieldByName(QStringLiteral("Description"))->SetAsString(QString::fromLatin1(text));
        EXPECT_NO_THROW(second->tbTables->Post());
        EXPECT_TRUE(FileBytes(country).contains(text));
    }
    second->CloseXMLRepository();
}

} // namespace

namespace {

// One damaged or strange entry in the folder: the open goes on with the
// rest and names the entry. The expectations follow the sample by hand:
// TInvoice and TCreditNote are members of MBilling, TCreditNote of MCredits
// too; both modules register the folder "Billing"; TCountry lies in
// XMLClasses.
TEST_F(NoSilentLossWorkspace, OneBadEntryIsNamedAndTheRestOpens)
{
    struct Case
    {
        const char* Name;
        std::function<void(const QString& root)> Damage;
        const char* Named;  // relative to the root; the open's warnings name it
        int Tables;         // rows of the tables data set
    };
    const auto write = [](const QString& fileName, const QByteArray& bytes) {
        QDir().mkpath(ExtractFileDir(fileName));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const Case cases[] = {
        {"a table file in a module's folder that no module lists",
         [&](const QString& r) {
             write(r + "Billing/XMLClasses/TDictTable.TSTRAY.1.xml",
                   FileBytes(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml")
                       .replace("<Id>TCOUNTRY</Id>", "<Id>TSTRAY</Id>"));
         },
         "Billing/XMLClasses/TDictTable.TSTRAY.1.xml", 12},
        {"a link to itself",
         [](const QString& r) {
             const QString link = r + "XMLClasses/TDictTable.TLOOP.1.xml";
             ASSERT_TRUE(QFile::link(link, link));
         },
         "XMLClasses/TDictTable.TLOOP.1.xml", 12},
        {"a folder named like an object file",
         [](const QString& r) { QDir().mkpath(r + "XMLClasses/TDictTable.TFOLDER.1.xml"); },
         "XMLClasses/TDictTable.TFOLDER.1.xml", 12},
        {"a temporary file left between link and rename",
         [&](const QString& r) {
             write(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml.Ab12Cd",
                   FileBytes(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml"));
         },
         "XMLClasses/TDictTable.TCOUNTRY.1.xml.Ab12Cd", 12},
        {"two files differing only in case",
         [&](const QString& r) {
             write(r + "XMLClasses/TDictTable.TCountry.1.xml", FileBytes(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml"));
         },
         "XMLClasses/TDictTable.TCountry.1.xml", 12},
        {"an element of a newer version",
         [&](const QString& r) {
             const QString country = r + "XMLClasses/TDictTable.TCOUNTRY.1.xml";
             write(country, FileBytes(country).replace("<TabPhName>", "<FutureThing>x</FutureThing>\n  <TabPhName>"));
         },
         "XMLClasses/TDictTable.TCOUNTRY.1.xml\" holds unknown elements (TDictTable.FutureThing)", 12},
        {"a deleted module file, another module registering the same folder",
         [](const QString& r) { ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MBILLING.1.xml")); },
         "Billing/XMLClasses/TDictTable.TINVOICE.1.xml", 11},
        {"the deleted module files of a folder",
         [](const QString& r) {
             ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MBILLING.1.xml"));
             ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MCREDITS.1.xml"));
         },
         "Billing", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        c.Damage(root);
        ASSERT_NO_THROW(openSample());
        EXPECT_EQ(dm->tbTables->RecordCount(), c.Tables) << column(dm->tbTables, "TabLgName").toStdString();
        const QString warnings = dm->OpenWarnings().join(u'\n');
        EXPECT_TRUE(warnings.contains(root + QString::fromLatin1(c.Named))) << warnings.toStdString();
    }
}

// The open's folder check takes the modules and members from the objects
// the open loaded: on each damaged folder it says what the same check says
// querying the store, word for word and in the same order. The damages are
// those of the cases above, one of each kind of warning the check gives.
TEST_F(NoSilentLossWorkspace, TheOpensFolderCheckSaysWhatTheStoreSays)
{
    struct Case
    {
        const char* Name;
        std::function<void(const QString& root)> Damage;
    };
    const auto write = [](const QString& fileName, const QByteArray& bytes) {
        QDir().mkpath(ExtractFileDir(fileName));
        QFile file(fileName);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    const Case cases[] = {
        {"nothing damaged", [](const QString&) {}},
        {"a module file removed",
         [](const QString& r) { ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MCUSTOMERS.1.xml")); }},
        {"a table file that no module lists",
         [&](const QString& r) {
             write(r + "Billing/XMLClasses/TDictTable.TSTRAY.1.xml",
                   FileBytes(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml")
                       .replace("<Id>TCOUNTRY</Id>", "<Id>TSTRAY</Id>"));
         }},
        {"two files differing only in case",
         [&](const QString& r) {
             write(r + "XMLClasses/TDictTable.TCountry.1.xml", FileBytes(r + "XMLClasses/TDictTable.TCOUNTRY.1.xml"));
         }},
        {"the module files of a folder removed",
         [](const QString& r) {
             ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MBILLING.1.xml"));
             ASSERT_TRUE(QFile::remove(r + "XMLModules/TDictModule.MCREDITS.1.xml"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        c.Damage(root);
        ASSERT_NO_THROW(openSample());
        const QStringList fromStore = CheckDictionaryFolder(dm->icDictXML);
        EXPECT_EQ(CheckDictionaryFolder(dm->icDictXML, dm->DictCacheList()), fromStore)
            << fromStore.join(u'\n').toStdString();
        for (const QString& text : fromStore)
            EXPECT_TRUE(dm->OpenWarnings().contains(text)) << text.toStdString();
    }
}

TEST_F(NoSilentLossWorkspace, ObjectsWhoseModuleIsMissingAreNamed)
{
    ASSERT_TRUE(QFile::remove(root + "XMLModules/TDictModule.MCUSTOMERS.1.xml"));
    ASSERT_NO_THROW(openSample());
    const QString warnings = dm->OpenWarnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(QStringLiteral("TDictTable('TCUSTOMER')")) && warnings.contains("MCUSTOMERS"))
        << warnings.toStdString();
}

} // namespace

namespace {

// A lookup folder that cannot be written (here a plain file stands where
// the folder would be: the folder can be neither made nor written, even by
// an administrator): the open seeds the entries in memory and names them.
TEST_F(NoSilentLossWorkspace, LookupsThatCannotBeWrittenAreSeededInMemory)
{
    ASSERT_TRUE(QDir(root + QStringLiteral("XMLScriptType")).removeRecursively());
    {
        QFile blocker(root + QStringLiteral("XMLScriptType"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    ASSERT_NO_THROW(openSample());
    TPersaObjectPtr<TDictScriptType> type(TDictScriptType::Retrieve(QStringLiteral("BCD"), false, false, dm->icDictXML));
    ASSERT_NE(type.get(), nullptr);
    EXPECT_FALSE(type->Description().isEmpty());
    const QString warnings = dm->OpenWarnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(QStringLiteral("TDictScriptType \"BCD\" is kept in memory only")))
        << warnings.toStdString();
}

} // namespace

namespace {

// Deleting a member of a module that keeps its objects in a folder of its
// own: the file in that folder goes, the module lets the member go, and
// nothing else changes. From the sample, by hand: MBilling (repository path
// "Billing\") lists TInvoice; MCredits, registering the same folder, lists
// TCreditNote; TCountry lies in XMLClasses (MCustomers, no repository path).
TEST_F(NoSilentLossWorkspace, DeletingATableOfAModuleFolderRemovesItsFileAndListing)
{
    struct Case
    {
        const char* LgName;
        const char* File;
        QStringList Modules;  // the module files that listed it
    };
    const Case cases[] = {
        {"TInvoice", "Billing/XMLClasses/TDictTable.TINVOICE.1.xml", {QStringLiteral("MBILLING")}},
        {"TCreditNote", "Billing/XMLClasses/TDictTable.TCREDITNOTE.1.xml", {QStringLiteral("MCREDITS")}},
        {"TCountry", "XMLClasses/TDictTable.TCOUNTRY.1.xml", {QStringLiteral("MCUSTOMERS")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.LgName);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        const QString file = root + QString::fromLatin1(c.File);
        const QByteArray id = QFileInfo(file).completeBaseName().section(u'.', 1, 1).toLatin1();
        for (const QString& module : c.Modules)
            ASSERT_TRUE(FileBytes(root + "XMLModules/TDictModule." + module + ".1.xml").contains("<Id>" + id + "</Id>"));
        ASSERT_TRUE(QFile::exists(file));
        openSample();
        const int tables = dm->tbTables->RecordCount();
        ASSERT_TRUE(locateTable(QString::fromLatin1(c.LgName)));
        ASSERT_NO_THROW(dm->tbTables->Delete());
        EXPECT_FALSE(QFile::exists(file));
        for (const QString& module : c.Modules)
            EXPECT_FALSE(FileBytes(root + "XMLModules/TDictModule." + module + ".1.xml").contains("<Id>" + id + "</Id>"))
                << module.toStdString();
        EXPECT_EQ(dm->tbTables->RecordCount(), tables - 1);
        // Opened again, the dictionary shows the rest and names nothing.
        ASSERT_NO_THROW(openSample());
        EXPECT_EQ(dm->tbTables->RecordCount(), tables - 1);
        EXPECT_EQ(rowsShowing(QString::fromLatin1(c.LgName)), 0);
        EXPECT_TRUE(dm->OpenWarnings().isEmpty()) << dm->OpenWarnings().join(u'\n').toStdString();
    }
}

} // namespace

namespace {

// Adds `count` entries for views not made yet (V_PLANNED_0, ...) to a module
// file's list, making the file larger without another object file.
bool listPlannedViews(const QString& moduleFile, int count)
{
    QByteArray bytes = FileBytes(moduleFile);
    QByteArray entries;
    for (int i = 0; i < count; ++i)
        entries += "    <TDictObjectIdentifier>\n      <Id>V_PLANNED_" + QByteArray::number(i) +
                   "</Id>\n      <Description>TDictView</Description>\n      <UpdateTimeStamp>"
                   "18991230000000000</UpdateTimeStamp>\n    </TDictObjectIdentifier>\n";
    bytes.replace("</DictClassList>", entries + "</DictClassList>");
    QFile file(moduleFile);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A deletion whose module list cannot be written (a full device) puts the
// table's file back; when the file cannot be written back either, the error
// says so, naming it, beside the reason the deletion stopped. From the
// sample: TCountry's file (4,074 bytes) in XMLClasses, listed by MCustomers,
// whose file is made larger than it here (60 more entries).
TEST_F(NoSilentLossWorkspace, ADeletionThatCannotFinishPutsTheFileBackOrNamesIt)
{
    const QString tableFile = root + QStringLiteral("XMLClasses/TDictTable.TCOUNTRY.1.xml");
    const QString moduleFile = root + QStringLiteral("XMLModules/TDictModule.MCUSTOMERS.1.xml");
    struct Case
    {
        const char* Name;
        bool WrittenBack;
    };
    for (const Case& c : {Case{"the file fits", true}, Case{"the file does not fit either", false}}) {
        SCOPED_TRACE(c.Name);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        ASSERT_TRUE(listPlannedViews(moduleFile, 60));
        const QByteArray module = FileBytes(moduleFile);
        const QByteArray table = FileBytes(tableFile);
        ASSERT_GT(module.size(), table.size() + 4096);
        openSample();
        ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
        const rlim_t limit = rlim_t(c.WrittenBack ? table.size() + 1024 : table.size() / 2);
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&] { dm->tbTables->Delete(); });
        ASSERT_TRUE(run.Raised) << run.Message.toStdString();
        EXPECT_TRUE(run.Message.contains(FileTooLargeReason())) << run.Message.toStdString();
        // The module's list is as it was, still naming the table.
        EXPECT_EQ(FileBytes(moduleFile), module);
        if (c.WrittenBack) {
            EXPECT_EQ(FileBytes(tableFile), table);
            EXPECT_FALSE(run.Message.contains(QStringLiteral("could not be written back"))) << run.Message.toStdString();
        } else {
            EXPECT_FALSE(QFile::exists(tableFile));
            EXPECT_TRUE(run.Message.contains(QStringLiteral("The file \"") + tableFile +
                                             QStringLiteral("\" could not be written back: ")))
                << run.Message.toStdString();
        }
    }
}

} // namespace

namespace {

// A module file (it comes from version control) listing a member whose Id
// climbs out of the dictionary. A folder "TDictTable.." in the module's
// folder would let a plain join of folder, class and Id lead to a table
// file beside the dictionary; neither that file nor any other outside is
// read or written, the member is named with the module's file, and the
// module keeps the entry when it is stored again.
TEST_F(NoSilentLossWorkspace, AMemberWhoseIdLeadsOutOfTheDictionaryIsNamedAndNeverFollowed)
{
    const QString outside = temp.path() + QStringLiteral("/X.1.xml");
    for (const char* memberId : {"../../../../X", "..\\..\\..\\..\\X", "../X"}) {
        SCOPED_TRACE(memberId);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("Billing/XMLClasses/TDictTable..")));
        QFile::remove(outside);
        const QByteArray stray = FileBytes(root + "XMLClasses/TDictTable.TCOUNTRY.1.xml")
                                     .replace("<Id>TCOUNTRY</Id>", "<Id>X</Id>")
                                     .replace("<TabLgName>TCountry</TabLgName>", "<TabLgName>TOutside</TabLgName>");
        {
            QFile file(outside);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(stray);
        }
        const QString moduleFile = root + QStringLiteral("XMLModules/TDictModule.MBILLING.1.xml");
        QByteArray module = FileBytes(moduleFile);
        module.replace("<Id>TINVOICE</Id>", QByteArray("<Id>") + memberId + "</Id>");
        {
            QFile file(moduleFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(module);
        }
        const QStringList besideBefore = QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        ASSERT_NO_THROW(openSample());
        EXPECT_EQ(rowsShowing(QStringLiteral("TOutside")), 0);
        const QString warnings = dm->OpenWarnings().join(u'\n');
        EXPECT_TRUE(warnings.contains(moduleFile) && warnings.contains(QString::fromLatin1(memberId)))
            << warnings.toStdString();

        // The module stored again keeps what it listed.
        ASSERT_TRUE(locateModule(QStringLiteral("MBilling")));
        dm->tbModels->Edit();
        dm->tbModels->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Fatture"));
        ASSERT_NO_THROW(dm->tbModels->Post());
        const QByteArray stored = FileBytes(moduleFile);
        EXPECT_TRUE(stored.contains("Fatture"));
        EXPECT_TRUE(stored.contains(QByteArray("<Id>") + memberId + "</Id>")) << stored.toStdString();

        EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), besideBefore);
        EXPECT_EQ(FileBytes(outside), stray);
    }
    QFile::remove(outside);
}

} // namespace

namespace {

// A table import on a device that fills up, in a child process whose files
// cannot grow past a limit. Each table that cannot be stored is logged with
// its name, the file and the system's reason, and the import goes on with
// the next one (the log is shown at the end of the import); every table
// the log does not name is stored and listed by its module, every one it
// names has neither a file nor an entry, and the folder opens naming
// nothing. The sizes, from the sample by hand: a table of two columns
// takes about 3 KB, one of 80 columns far more than 16 KB (about 1 KB of
// XML per column), and the module MProducts under 1 KB; 40 more entries in
// its list (150 bytes each) make its file larger than a table's.
TEST_F(NoSilentLossWorkspace, AFullDeviceDuringATableImportLosesNothingAndNamesEachTableThatFailed)
{
    struct Table
    {
        const char* ClassName;
        const char* TableName;
        int Columns;
        bool Fits;
    };
    struct Case
    {
        const char* Name;
        int ModuleEntries;      // entries added to the module's list (views not made yet)
        int Slack;              // the limit: the module file's size plus this, at least 16 KB
        std::vector<Table> Tables;
        const char* Named;      // the file the log names, relative to the root
    };
    const Case cases[] = {
        {"a table's file does not fit",
         0,
         16 * 1024,
         {{"TSmallFirst", "SMALL_FIRST", 2, true}, {"TBigOne", "BIG_ONE", 80, false},
          {"TSmallLast", "SMALL_LAST", 2, true}},
         "XMLClasses/TDictTable.TBIGONE.1.xml"},
        {"the module's list does not fit",
         40,
         40,
         {{"TSmallFirst", "SMALL_FIRST", 2, false}},
         "XMLModules/TDictModule.MPRODUCTS.1.xml"},
    };
    const QString moduleFile = root + QStringLiteral("XMLModules/TDictModule.MPRODUCTS.1.xml");
    const auto columns = [](TFieldDefs& defs, int count) {
        defs.Clear();
        TFieldDef* id = defs.AddFieldDef();
        id->SetName(QStringLiteral("ID"));
        id->SetDataType(TFieldType::ftString);
        id->SetSize(32);
        for (int i = 1; i < count; ++i) {
            TFieldDef* def = defs.AddFieldDef();
            def->SetName(QStringLiteral("COLUMN_%1").arg(i));
            def->SetDataType(TFieldType::ftString);
            def->SetSize(40);
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        dm->CloseXMLRepository();
        QDir(root).removeRecursively();
        ASSERT_TRUE(CopyTree(QStringLiteral(TAVORIN_SAMPLES "/Orders"), root));
        if (c.ModuleEntries > 0) {
            ASSERT_TRUE(listPlannedViews(moduleFile, c.ModuleEntries));
        }
        openSample();
        const rlim_t limit = rlim_t(QFileInfo(moduleFile).size() + c.Slack);
        const TLimitedRun run = RunWithFileSizeLimit(limit, [&] {
            TFieldDefs fieldDefs(nullptr);
            TIndexDefs indexDefs(nullptr);
            int last = dm->LastTableNumber();
            dm->ClearLogMessages();
            dm->BeginTableImport();
            for (const Table& t : c.Tables) {
                columns(fieldDefs, t.Columns);
                dm->AddNewTableDefinition(QString::fromLatin1(t.ClassName), QString::fromLatin1(t.TableName),
                                          QStringLiteral("MPRODUCTS"), &fieldDefs, &indexDefs, last, true,
                                          QStringLiteral("TPzPersaObject"), nullptr);
            }
            dm->EndTableImport();
            throw Exception(dm->LogMessages()->Text());
        });
        ASSERT_TRUE(run.Raised) << run.Message.toStdString();
        const QString log = run.Message;
        for (const Table& t : c.Tables) {
            SCOPED_TRACE(t.TableName);
            const QString id = QString::fromLatin1(t.ClassName).toUpper();
            const QString file = root + QStringLiteral("XMLClasses/TDictTable.") + id + QStringLiteral(".1.xml");
            EXPECT_EQ(log.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(t.TableName))), !t.Fits)
                << log.toStdString();
            EXPECT_EQ(QFile::exists(file), t.Fits);
            EXPECT_EQ(FileBytes(moduleFile).contains(("<Id>" + id + "</Id>").toUtf8()), t.Fits);
        }
        EXPECT_TRUE(log.contains(root + QString::fromLatin1(c.Named)) && log.contains(FileTooLargeReason()))
            << log.toStdString();

        ASSERT_NO_THROW(openSample());
        for (const Table& t : c.Tables)
            EXPECT_EQ(rowsShowing(QString::fromLatin1(t.ClassName)), t.Fits ? 1 : 0) << t.ClassName;
        EXPECT_TRUE(dm->OpenWarnings().isEmpty()) << dm->OpenWarnings().join(u'\n').toStdString();
    }
}

} // namespace

namespace {

void ReplaceInFile(const QString& fileName, const QByteArray& from, const QByteArray& to)
{
    QByteArray bytes = FileBytes(fileName);
    ASSERT_EQ(bytes.count(from), 1) << fileName.toStdString() << " lacks " << from.toStdString();
    bytes.replace(from, to);
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// `length` letters a, b, c, ... z, a, ...
QByteArray LetterRun(int length)
{
    QByteArray text;
    for (int i = 0; i < length; ++i)
        text += char('a' + i % 26);
    return text;
}

// The element as a stored file holds it.
QByteArray ElementText(const char* element, const QByteArray& text)
{
    return "<" + QByteArray(element) + ">" + text + "</" + QByteArray(element) + ">";
}

// Stored files (they come from version control, or from a hand's edit)
// holding texts longer than their attributes' sizes: 200 characters for a
// description, 30 for a caption (the class model), while the main window's
// fields show 100 and 30 (the workspace's field table). The file opens,
// another value of the same object is changed and posted, and the stored
// file still holds the whole text.
TEST_F(NoSilentLossWorkspace, ATextLongerThanItsAttributeIsKeptAtTheNextStore)
{
    struct Case
    {
        const char* Name;
        const char* File;     // relative to the root
        const char* Element;  // the stored element and its text in the sample
        const char* Text;
        int Length;           // of the longer text written in its place
        const char* DataSet;  // where another value is changed
        const char* Other;
    };
    const Case cases[] = {
        {"module description", "XMLModules/TDictModule.MBILLING.1.xml", "Description", "Fatturazione", 300,
         "tbModels", "Company"},
        {"table description", "XMLClasses/TDictTable.TCOUNTRY.1.xml", "Description", "Nazione", 250, "tbTables",
         "RecordType"},
        {"table second description", "XMLClasses/TDictTable.TCOUNTRY.1.xml", "Description2", "Country", 210,
         "tbTables", "RecordType"},
        {"field caption", "XMLClasses/TDictTable.TCOUNTRY.1.xml", "FldEditCap", "Codice", 40, "tbFields",
         "FldColTit"},
    };
    const auto longText = [](const Case& c) { return ElementText(c.Element, LetterRun(c.Length)); };
    for (const Case& c : cases)
        ReplaceInFile(root + QString::fromLatin1(c.File), ElementText(c.Element, c.Text), longText(c));
    ASSERT_NO_THROW(openSample());
    int changes = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataSet* dataSet = atRecord(c.DataSet);
        ASSERT_TRUE(dataSet);
        const QString changed = QStringLiteral("Changed %1").arg(++changes);
        dataSet->Edit();
        dataSet->FieldByName(QString::fromLatin1(c.Other))->SetAsString(changed);
        ASSERT_NO_THROW(dataSet->Post());
        const QByteArray stored = FileBytes(root + QString::fromLatin1(c.File));
        EXPECT_TRUE(stored.contains(">" + changed.toUtf8() + "</"));
        for (const Case& other : cases) {
            if (std::string(other.File) == c.File) {
                EXPECT_TRUE(stored.contains(longText(other))) << other.Name << "\n" << stored.toStdString();
            }
        }
    }
}

// A stored text longer than its field (within its attribute's size, as an
// import or another program writes it, or past it, by a hand's edit) is
// shown cut to the field's size. A change made in that field would store the
// cut text over the whole one: the post is refused naming the field, the
// length shown and the length stored; the record stays in edit and the file
// keeps the whole text. Emptying the field is the way to replace it. The
// sizes: descriptions 100 in the main window's fields (200 in the class
// model), captions 30 (30).
TEST_F(NoSilentLossWorkspace, AChangeOfATextShownCutIsRefusedAndTheWholeTextKept)
{
    struct Case
    {
        const char* Name;
        const char* File;     // relative to the root
        const char* Element;  // the stored element and its text in the sample
        const char* Text;
        int Length;           // of the longer text written in its place
        const char* DataSet;
        int Shown;            // the field's size
    };
    const Case cases[] = {
        {"module description within its attribute", "XMLModules/TDictModule.MBILLING.1.xml", "Description",
         "Fatturazione", 150, "tbModels", 100},
        {"table description past its attribute", "XMLClasses/TDictTable.TCOUNTRY.1.xml", "Description", "Nazione",
         250, "tbTables", 100},
        {"field caption past its attribute", "XMLClasses/TDictTable.TCOUNTRY.1.xml", "FldEditCap", "Codice", 40,
         "tbFields", 30},
    };
    const auto element = [](const Case& c, const QByteArray& text) { return ElementText(c.Element, text); };
    const auto longText = [](const Case& c) { return LetterRun(c.Length); };
    for (const Case& c : cases)
        ReplaceInFile(root + QString::fromLatin1(c.File), element(c, c.Text), element(c, longText(c)));
    ASSERT_NO_THROW(openSample());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TDataSet* dataSet = atRecord(c.DataSet);
        ASSERT_TRUE(dataSet);
        TField* field = dataSet->FieldByName(QString::fromLatin1(c.Element));
        ASSERT_EQ(field->Size(), c.Shown);
        const QString shown = field->AsString();
        EXPECT_EQ(shown, QString::fromLatin1(longText(c).left(c.Shown)));
        dataSet->Edit();
        // The same characters set again are no change.
        ASSERT_NO_THROW(field->SetAsString(shown));
        ExpectRaisesWith<EDatabaseError>(
            [&] {
                field->SetAsString(QStringLiteral("X") + shown.mid(1));
                dataSet->Post();
            },
            {QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.Element)), QStringLiteral(" %1 ").arg(c.Shown),
             QStringLiteral(" %1 ").arg(c.Length)});
        EXPECT_EQ(dataSet->State(), TDataSetState::dsEdit);
        EXPECT_EQ(field->AsString(), shown);
        ASSERT_NO_THROW(dataSet->Post());
        EXPECT_EQ(field->AsString(), shown);
        EXPECT_TRUE(FileBytes(root + QString::fromLatin1(c.File)).contains(element(c, longText(c))));
        // Emptied first, the field takes a text that replaces the whole one.
        dataSet->Edit();
        ASSERT_NO_THROW(field->SetAsString(QString()));
        ASSERT_NO_THROW(field->SetAsString(QStringLiteral("Replaced")));
        ASSERT_NO_THROW(dataSet->Post());
        EXPECT_TRUE(FileBytes(root + QString::fromLatin1(c.File)).contains(element(c, "Replaced")));
    }
}

// A text longer than the field it is posted through: the field refuses it,
// naming itself and its size (100 characters for a module's description,
// 30 for a field's caption, from the workspace's field table), where it
// would have cut it; the record stays in edit with its value unchanged and
// the stored file keeps its text.
TEST_F(NoSilentLossWorkspace, ATextLongerThanItsFieldIsRefusedNamingTheFieldAndItsSize)
{
    struct Case
    {
        const char* DataSet;
        const char* Field;
        int Size;
        const char* File;
        const char* Stored;
    };
    const Case cases[] = {
        {"tbModels", "Description", 100, "XMLModules/TDictModule.MBILLING.1.xml", "<Description>Fatturazione<"},
        {"tbTables", "Description2", 200, "XMLClasses/TDictTable.TCOUNTRY.1.xml", "<Description2>Country<"},
        {"tbFields", "FldEditCap", 30, "XMLClasses/TDictTable.TCOUNTRY.1.xml", "<FldEditCap>Codice<"},
    };
    ASSERT_NO_THROW(openSample());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Field);
        TDataSet* dataSet = atRecord(c.DataSet);
        ASSERT_TRUE(dataSet);
        TField* field = dataSet->FieldByName(QString::fromLatin1(c.Field));
        const QString before = field->AsString();
        dataSet->Edit();
        // Exactly the size passes; one character more is refused.
        ASSERT_NO_THROW(field->SetAsString(QString(c.Size, u'x')));
        ExpectRaisesWith<EDatabaseError>([&] { field->SetAsString(QString(c.Size + 1, u'y')); },
                                         {QStringLiteral("\"%1\"").arg(QString::fromLatin1(c.Field)),
                                          QStringLiteral(" %1 ").arg(c.Size),
                                          QStringLiteral(" %1").arg(c.Size + 1)});
        EXPECT_EQ(dataSet->State(), TDataSetState::dsEdit);
        EXPECT_EQ(field->AsString(), QString(c.Size, u'x'));
        dataSet->Cancel();
        EXPECT_EQ(field->AsString(), before);
        EXPECT_TRUE(FileBytes(root + QString::fromLatin1(c.File)).contains(c.Stored));
    }
}

} // namespace

namespace {

// The Zoppo models of the dictionary, written below `home` as the main
// window's command writes them; the log lines of the run.
QString GenerateModels(TdmTavorin* dm, const QString& home)
{
    TZConfig::DestroyInstance();
    TZConfig::SetAppHomePath(home);
    QDir().mkpath(TZConfig::GetMetadataPath() + QStringLiteral("Models/"));
    dm->ClearLogMessages();
    const bool done = dm->GeneraModelsZoppo([](const QString&, int) { return true; }, home);
    const QString log = dm->LogMessages()->Text();
    TZConfig::DestroyInstance();
    TZConfig::SetAppHomePath(QString());
    return done ? log : QStringLiteral("not done: ") + log;
}

// A module file (from version control) listing, before its table, members
// whose Ids name no file of the store. Model generation passes over them
// with a line naming the module's file and the Id, as the open does, and
// goes on: every model is the one that the same run writes from an
// untouched copy of the sample (the reference, made in this test).
TEST_F(NoSilentLossWorkspace, ModelGenerationPassesOverAMemberWhoseIdNamesNoFileNamingTheModuleFile)
{
    ASSERT_NO_THROW(openSample());
    const QString reference = temp.path() + QStringLiteral("/Reference/");
    ASSERT_FALSE(GenerateModels(dm, reference).startsWith(QStringLiteral("not done")));
    const QMap<QString, QByteArray> expected = FolderSnapshot(reference + QStringLiteral("Metadata"));
    ASSERT_TRUE(expected.contains(QStringLiteral("Models/Invoice.yaml"))) << expected.keys().join(u' ').toStdString();

    dm->CloseXMLRepository();
    const QString moduleFile = root + QStringLiteral("XMLModules/TDictModule.MBILLING.1.xml");
    // Ids are kept in upper case.
    const QStringList ids = {QStringLiteral("../X"), QStringLiteral("..\\..\\BILLING\\X")};
    QByteArray entries;
    for (const QString& id : ids)
        entries += "<TDictObjectIdentifier><Id>" + id.toUtf8() +
                   "</Id><Description>TDictTable</Description></TDictObjectIdentifier>";
    ReplaceInFile(moduleFile, "<DictClassList>", "<DictClassList>" + entries);
    const QByteArray module = FileBytes(moduleFile);
    ASSERT_NO_THROW(openSample());
    EXPECT_EQ(dm->OpenWarnings().size(), ids.size());
    const QString generated = temp.path() + QStringLiteral("/Generated/");
    QString log;
    ASSERT_NO_THROW(log = GenerateModels(dm, generated));
    EXPECT_FALSE(log.startsWith(QStringLiteral("not done"))) << log.toStdString();
    for (const QString& id : ids)
        EXPECT_TRUE(log.contains(QStringLiteral("\"%1\") lists the object TDictTable('%2')").arg(moduleFile, id)))
            << log.toStdString();
    const QMap<QString, QByteArray> written = FolderSnapshot(generated + QStringLiteral("Metadata"));
    EXPECT_EQ(written.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(written.value(it.key()), it.value()) << it.key().toStdString();
    // The module's file is only read.
    EXPECT_EQ(FileBytes(moduleFile), module);
}

} // namespace

namespace {

// A table whose file cannot be written (a folder stands where its file goes)
// imported in each language of the program: the import's log line carries
// the store's error in the session's language, the persistence layer's
// wrapper included (its texts: the store's message table).
TEST_F(NoSilentLossWorkspace, AStoreErrorInTheImportLogSpeaksTheSessionsLanguage)
{
    struct Case
    {
        TAppLanguage Language;
        const char* Wrapper;
        const char* Other;
    };
    const Case cases[] = {
        {TAppLanguage::mlEnglish, "Error while storing the object TDictTable('TBLOCKED')", "Errore durante"},
        {TAppLanguage::mlItalian, "Errore durante la memorizzazione dell'oggetto TDictTable('TBLOCKED')",
         "Error while storing"},
    };
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("XMLClasses/TDictTable.TBLOCKED.1.xml")));
    ASSERT_NO_THROW(openSample());
    // The libraries below the translation engine take their texts through
    // the hook that the program's start connects to it.
    struct TEngineHook
    {
        TMessageTextHook Saved = SetMessageTextHook(&GetMsgMultiLanguage);
        ~TEngineHook() { SetMessageTextHook(Saved); }
    } hook;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Wrapper);
        SetCurrentLanguage(c.Language);
        TFieldDefs fieldDefs(nullptr);
        TIndexDefs indexDefs(nullptr);
        TFieldDef* id = fieldDefs.AddFieldDef();
        id->SetName(QStringLiteral("ID"));
        id->SetDataType(TFieldType::ftString);
        id->SetSize(32);
        int last = dm->LastTableNumber();
        dm->ClearLogMessages();
        dm->BeginTableImport();
        dm->AddNewTableDefinition(QStringLiteral("TBlocked"), QStringLiteral("BLOCKED"), QStringLiteral("MPRODUCTS"),
                                  &fieldDefs, &indexDefs, last, true, QStringLiteral("TPzPersaObject"), nullptr);
        dm->EndTableImport();
        const QString log = dm->LogMessages()->Text();
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.Wrapper))) << log.toStdString();
        EXPECT_FALSE(log.contains(QString::fromUtf8(c.Other))) << log.toStdString();
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("XMLClasses/TDictTable.TBLOCKED.1.xml")).isDir());
    }
}

} // namespace
