/*
 * Drives the dictionary's main window through its actions and data sets, then reads the XML files
 * on disk to see what was really stored. The fixtures build on each other: the first opens the
 * tables context, one adds TOrder as the current table for the index and relation pages, another
 * adds helpers for importing class files. Dialogs are answered by code instead of a user, either
 * through a test hook or through a zero-delay timer. That answer has to be prepared before the
 * action runs, because the action does not return until its dialog is closed. Many checks compare
 * a file's bytes before and after a step, so an unwanted write shows up as well as a missing one.
 */
#include "FGryphelNv.h"
#include "FDefIndiceNv.h"
#include "FElencoModelliNv.h"

#include "MainWindowTestSupport.h"

#include "PzCommonMessages.h"
#include "PzDB.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"
#include "PzXMessage.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "Menus.h"
#include "StdActns.h"
#include "StdCtrls.h"

#include "Format.h"

#include <QApplication>
#include <QTimer>

namespace {

// The main window on a copy of the sample, in the tables context.
class MainWindowListsTest : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        MainWindowOnSampleTest::SetUp();
        // A fatal assertion in the base set-up leaves only that function, so the failure has to be
        // asked for here before the window is used.
        if (HasFatalFailure())
            return;
        showTablesContext();
    }
    // The id is the class name in upper case: TOrder is stored in
    // XMLClasses/TDictTable.TORDER.1.xml. The root is joined without a separator, so it has to end
    // in a slash. The path is built without checking that the file exists.
    QString tableFile(const QString& id) const
    {
        return root + QStringLiteral("XMLClasses/TDictTable.") + id + QStringLiteral(".1.xml");
    }

};

// Clones a table, tries to post it unchanged, renames and posts it, then cancels a second clone.
// The grid is disabled while the clone is being edited and comes back after the post.
TEST_F(MainWindowListsTest, CloneIsLeftInEditAndStoredUnderItsNewName)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    // Read before the clone, so the comparison further down shows that posting the copy wrote
    // nothing into the original's file.
    const QByteArray original = FileBytes(tableFile(QStringLiteral("TORDER")));
    action("actnClone")->Execute();
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(form->dgTables->Enabled());
    // Posted under the original's name: refused by that name.
    ExpectRaisesWith<Exception>([&] { form->PzDataSetPost->ExecuteTarget(dm->dsTables); },
                                {Format(GryGlobal::ERR_NOME_TABELLA_ESISTENTE(), {QStringLiteral("TOrder")})});
    // Both names change, but the file follows the class name: TOrderCopy is stored as TORDERCOPY,
    // while ORDERCOPY appears only inside the file as the physical name.
    dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TOrderCopy"));
    dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->SetAsString(QStringLiteral("ORDERCOPY"));
    dm->tbTables->Post();
    const QByteArray copy = FileBytes(tableFile(QStringLiteral("TORDERCOPY")));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.contains("<TabPhName>ORDERCOPY</TabPhName>"));
    // Counting the opening tags shows that all fields came along, without tying the test to their
    // content.
    EXPECT_EQ(copy.count("<FldLgName>"), original.count("<FldLgName>"));
    EXPECT_EQ(FileBytes(tableFile(QStringLiteral("TORDER"))), original);
    EXPECT_TRUE(form->dgTables->Enabled());

    // A copy cancelled leaves the original current.
    const int count = dm->tbTables->RecordCount();
    // The copy just posted is the current table, so this is a clone of the copy. That is why the
    // cancel must come back to ORDERCOPY and not to the first table.
    action("actnClone")->Execute();
    form->PzDataSetCancel->ExecuteTarget(dm->dsTables);
    EXPECT_EQ(dm->tbTables->RecordCount(), count);
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->AsString(), QStringLiteral("ORDERCOPY"));
}

} // namespace

namespace {

// Collects the texts in row order, so that a whole list box can be compared at once. An index into
// the result is also the row in the list box, which the fields dialog's answer below relies on.
QStringList Items(TCustomListBox* list)
{
    QStringList result;
    for (int i = 0; i < list->Count(); ++i)
        result << list->Items()->Get(i);
    return result;
}

// Answers the fields dialog once it shows: the named fields are added to
// the used ones, then OK (or Cancel when `ok` is false).
void AnswerFieldsDialog(QStringList add, bool ok = true, QStringList* shownUsed = nullptr)
{
    // The timer fires once the dialog's own event loop runs, when this function has long returned.
    // The names and the flag are therefore captured by value, and shownUsed must point to
    // something that outlives the dialog.
    QTimer::singleShot(0, [add, ok, shownUsed] {
        TfmDefIndice* dialog = nullptr;
        for (int i = 0; i < Screen->FormCount() && !dialog; ++i)
            dialog = dynamic_cast<TfmDefIndice*>(Screen->Forms(i));
        ASSERT_NE(dialog, nullptr);
        // Copied before any field is added, so the caller sees what the dialog opened with.
        if (shownUsed)
            *shownUsed = Items(dialog->lbCampiUtil);
        for (const QString& name : add) {
            // The row is looked up again for each name, so an earlier addition that changes the
            // list cannot shift it.
            const int row = Items(dialog->lbCampidis).indexOf(name);
            ASSERT_GE(row, 0) << name.toStdString();
            // Each row is set explicitly, the others to unselected, so a selection left from
            // before is not added along with the wanted field.
            for (int i = 0; i < dialog->lbCampidis->Count(); ++i)
                dialog->lbCampidis->SetSelected(i, i == row);
            dialog->AddField->Execute();
        }
        (ok ? dialog->PzModalResultOK : dialog->PzModalResultCancel)->Execute();
    });
}

// Starts each test with TOrder as the current table, since the index and relation data sets follow
// the current table.
class MainWindowFieldListsTest : public MainWindowListsTest
{
protected:
    void SetUp() override
    {
        MainWindowListsTest::SetUp();
        ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
        form->UpdatePagesForContext();
    }
    // Runs the action's update before reading its state. Without that the answer could date from
    // an earlier state of the data sets.
    bool enabled(const char* name)
    {
        TCustomAction* a = action(name);
        a->Update();
        return a->Enabled();
    }
};

TEST_F(MainWindowFieldListsTest, IndexFieldsAreDefinedInTheDialogAndACancelShowsTheStoredOnes)
{
    form->pcMain->SetActivePage(form->tsIndex);
    // Going to the last index and back makes a real record change, so the list is checked after a
    // move even if the first index was current already.
    dm->tbIndex->Last();
    dm->tbIndex->First();
    ASSERT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyLgName"))->AsString(), QStringLiteral("IX_ORDER_NUMBER"));
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER"}));
    dm->tbIndex->Next();
    // The list shows the KeyFlds value split at its semicolons: CUSTOMER;ORDERDATE gives two rows.
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"CUSTOMER", "ORDERDATE"}));
    // A table without indexes shows an empty list.
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    ASSERT_TRUE(dm->tbIndex->IsEmpty());
    EXPECT_TRUE(Items(form->lbDefIndice).isEmpty());
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    dm->tbIndex->First();
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER"}));
    // The record is only being browsed here. The same action is enabled further down, once the
    // index is in edit.
    EXPECT_FALSE(enabled("Defindice"));
    EXPECT_EQ(form->bbDefinisci->Action(), action("Defindice"));

    // The window has to be shown and active because the test checks below which control holds the
    // focus.
    form->Show();
    QApplication::setActiveWindow(form->Widget());
    dm->tbIndex->Edit();
    ASSERT_TRUE(enabled("Defindice"));
    QStringList shown;
    AnswerFieldsDialog({QStringLiteral("ORDERDATE")}, true, &shown);
    action("Defindice")->Execute();
    EXPECT_EQ(shown, QStringList({"NUMBER"}));
    // The index's name takes the focus, its text selected.
    auto* name = dynamic_cast<TCustomEdit*>(form->EditorByName(QStringLiteral("deKeyLgName")));
    EXPECT_EQ(form->ActiveControl(), name);
    EXPECT_EQ(name->SelLength(), name->Text().size());
    // The added field goes behind the ones already there, so NUMBER plus ORDERDATE becomes
    // NUMBER;ORDERDATE in the record that is still being edited.
    EXPECT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyFlds"))->AsString(), QStringLiteral("NUMBER;ORDERDATE"));
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER", "ORDERDATE"}));
    // Read while the edit is still pending, so the comparison after the cancel shows that
    // cancelling writes nothing.
    const QByteArray before = FileBytes(tableFile(QStringLiteral("TORDER")));
    dm->tbIndex->Cancel();
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER"}));
    EXPECT_EQ(FileBytes(tableFile(QStringLiteral("TORDER"))), before);

    // A cancelled dialog changes nothing; a confirmed one is stored on post.
    dm->tbIndex->Edit();
    // DX does reach the dialog's list of used fields before Cancel is executed, so this checks
    // that the dialog's changes are dropped and not merely that none were made.
    AnswerFieldsDialog({QStringLiteral("DX")}, false);
    action("Defindice")->Execute();
    EXPECT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyFlds"))->AsString(), QStringLiteral("NUMBER"));
    AnswerFieldsDialog({QStringLiteral("DX")});
    action("Defindice")->Execute();
    dm->tbIndex->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Number and code"));
    dm->tbIndex->Post();
    const QByteArray after = FileBytes(tableFile(QStringLiteral("TORDER")));
    // The posted index has its new fields, and the table's other index, stored in the same file,
    // keeps its own.
    EXPECT_TRUE(after.contains("<KeyFlds>NUMBER;DX</KeyFlds>"));
    EXPECT_TRUE(after.contains("<KeyFlds>CUSTOMER;ORDERDATE</KeyFlds>"));
}

// Builds a relation from both sides: the fields of the current table through one action, those of
// the master table through the other. Each side has its own list and its own element in the file.
TEST_F(MainWindowFieldListsTest, RelationFieldsOfBothTablesAreDefinedInTheirPanels)
{
    form->pcMain->SetActivePage(form->tsRelations);
    // The master table's editor sits in the lookup panel.
    EXPECT_EQ(form->EditorByName(QStringLiteral("deRelMasterTable"))->Parent(), static_cast<TWinControl*>(form->paRellktFlds));
    EXPECT_EQ(form->btRellgtFlds->Action(), action("DefCampiSorgenti"));
    EXPECT_EQ(form->btRellktFlds->Action(), action("DefCampiLookup"));
    EXPECT_FALSE(enabled("DefCampiSorgenti"));

    // Appending puts the relation into an editable state, which is enough for the current table's
    // fields. The lookup side also waits for a master table.
    dm->tbRelations->Append();
    dm->tbRelations->FieldByName(QStringLiteral("RelName"))->SetAsString(QStringLiteral("FK_ORDER_CUSTOMER"));
    EXPECT_TRUE(enabled("DefCampiSorgenti"));
    EXPECT_FALSE(enabled("DefCampiLookup")); // no master table yet
    AnswerFieldsDialog({QStringLiteral("CUSTOMER")});
    action("DefCampiSorgenti")->Execute();
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER"}));
    // Naming the master table turns the lookup action on, and its dialog then offers that table's
    // fields, here ID.
    dm->tbRelations->FieldByName(QStringLiteral("RelLookTab"))->SetAsString(QStringLiteral("CUSTOMER"));
    ASSERT_TRUE(enabled("DefCampiLookup"));
    AnswerFieldsDialog({QStringLiteral("ID")});
    action("DefCampiLookup")->Execute();
    EXPECT_EQ(Items(form->lbRellktFlds), QStringList({"ID"}));
    dm->tbRelations->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Customer"));
    dm->tbRelations->Post();
    const QByteArray stored = FileBytes(tableFile(QStringLiteral("TORDER")));
    EXPECT_TRUE(stored.contains("<RelLgTFlds>CUSTOMER</RelLgTFlds>"));
    EXPECT_TRUE(stored.contains("<RelLkTFlds>ID</RelLkTFlds>"));

    // A change cancelled: the lists show what is stored.
    dm->tbRelations->Edit();
    AnswerFieldsDialog({QStringLiteral("ORDERDATE")});
    action("DefCampiSorgenti")->Execute();
    // The uncommitted change is visible in the list at once, so the cancel that follows has
    // something to take back.
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER", "ORDERDATE"}));
    dm->tbRelations->Cancel();
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER"}));
    EXPECT_EQ(Items(form->lbRellktFlds), QStringList({"ID"}));
    // A table without relations shows empty lists.
    ASSERT_TRUE(locateTable(QStringLiteral("TCountry")));
    EXPECT_TRUE(Items(form->lbRellgtFlds).isEmpty());
    EXPECT_TRUE(Items(form->lbRellktFlds).isEmpty());
}

} // namespace

#include "PzImportExcel.h"

#include <QDirIterator>

namespace {

// Picks the module `name` in the module picker once it shows.
void AnswerModulePicker(const QString& name)
{
    // Queued before the import starts. The file dialog is answered by a hook without showing, so
    // the active form the timer finds is the module picker.
    QTimer::singleShot(0, [name] {
        auto* picker = dynamic_cast<TfmElencoModelli*>(Screen->ActiveForm());
        ASSERT_NE(picker, nullptr);
        picker->edRicNome->SetText(name);
        picker->bbOk->Click();
    });
}

// Adds what the import tests share: making a class file, running the import with chosen files,
// finding a stored file and reading the last message shown.
class MainWindowImportTest : public MainWindowListsTest
{
protected:
    // A class file made from a sample table under other class and table
    // names, in the test's folder outside the dictionary.
    QString classFile(const char* from, const char* fromTable, const char* to, const char* toTable)
    {
        // The result is a valid class under new names. For TCountry to TRegion, first TCountry
        // becomes TRegion, then TCOUNTRY becomes TREGION, and last the element text COUNTRY
        // becomes REGION.
        QByteArray bytes = FileBytes(tableFile(QString::fromLatin1(from).toUpper()));
        bytes.replace(from, to).replace(QByteArray(from).toUpper(), QByteArray(to).toUpper());
        // The angle brackets limit this replacement to elements whose whole text is the table
        // name, so longer names that contain it are left alone.
        bytes.replace(QByteArray(">") + fromTable + "<", QByteArray(">") + toTable + "<");
        const QString name = temp.path() + QStringLiteral("/") + QString::fromLatin1(to) + QStringLiteral(".xml");
        QFile file(name);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The local file object closes as the function returns, so the bytes are on disk before
        // the caller reads or imports the file.
        return name;
    }
    // Runs the import with these files chosen.
    void import(const QStringList& files)
    {
        // Plays the user's part in the open dialog. It also checks how the window set that dialog
        // up, and returning true stands for the OK button.
        TCommonDialog::SetTestHook([files](TCommonDialog& dialog) {
            auto& open = static_cast<TOpenDialog&>(dialog);
            EXPECT_EQ(open.Filter, PzCommonMessages::XML_FILTER());
            EXPECT_TRUE(open.Options.Contains(TOpenOption::ofAllowMultiSelect));
            EXPECT_EQ(open.DefaultExt, QStringLiteral("xml"));
            for (const QString& f : files)
                open.Files()->Add(f);
            // With an empty list value(0) gives an empty name instead of failing on a missing
            // element.
            open.FileName = files.value(0);
            return true;
        });
        AnswerModulePicker(QStringLiteral("MCustomers"));
        action("acImportClass")->Execute();
    }
    // Searches the whole dictionary folder for a file name and gives an empty string if there is
    // none. The tests use that empty result to prove that a refused class was not stored.
    QString stored(const QString& fileName) const
    {
        QDirIterator it(root, {fileName}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext() ? it.next() : QString();
    }
    QString lastMessage() const
    {
        // The check for an empty list is needed because last() must not be called on one.
        return TDialogTestHook::Recorded().isEmpty() ? QString() : TDialogTestHook::Recorded().last().Text;
    }
};

TEST_F(MainWindowImportTest, OnlyTheFilesThatExistAreImportedAndListed)
{
    action("acImportClass")->Update();
    EXPECT_TRUE(action("acImportClass")->Enabled());
    const QString region = classFile("TCountry", "COUNTRY", "TRegion", "REGION");
    const QString missing = temp.path() + QStringLiteral("/TMissing.xml");
    const QString site = classFile("TAddress", "ADDRESS", "TSite", "SITE");
    // The import ends with a message box. Its answer has to be queued before the run.
    TDialogTestHook::QueueAnswers({mrOk});
    import({region, missing, site});
    // Each imported file is listed behind a line break, in the order chosen: region, then site,
    // with nothing for the missing one. Only the end is compared, since the message may have text
    // in front.
    EXPECT_TRUE(lastMessage().endsWith(Format(GryGlobal::IMPORTATE_CLASSI(), {u'\n' + region + u'\n' + site})))
        << lastMessage().toStdString();
    for (const char* name : {"TRegion", "TSite"}) {
        ASSERT_TRUE(locateTable(QString::fromLatin1(name))) << name;
        EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("ModuleName"))->AsString(), QStringLiteral("MCUSTOMERS"));
    }
    const QString file = stored(QStringLiteral("TDictTable.TREGION.1.xml"));
    ASSERT_FALSE(file.isEmpty());
    EXPECT_TRUE(FileBytes(file).contains("<TabPhName>REGION</TabPhName>"));
    EXPECT_TRUE(FileBytes(stored(QStringLiteral("TDictModule.MCUSTOMERS.1.xml"))).contains("TREGION"));

    // A class already in the dictionary is not imported again.
    TDialogTestHook::QueueAnswers({mrOk});
    import({region});
    // With nothing imported the message still appears, with an empty list.
    EXPECT_TRUE(lastMessage().endsWith(Format(GryGlobal::IMPORTATE_CLASSI(), {QString()})));

    // Without a connection the import is disabled.
    form->CloseRepository();
    action("acImportClass")->Update();
    EXPECT_FALSE(action("acImportClass")->Enabled());
}

TEST_F(MainWindowImportTest, AFileThatDoesNotParseIsNamedAndTheOnesBeforeItAreListed)
{
    const QString region = classFile("TCountry", "COUNTRY", "TRegion", "REGION");
    const QString broken = temp.path() + QStringLiteral("/TBroken.xml");
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The text breaks off inside a closing tag, so parsing fails after the file has been
        // opened and read.
        file.write("<TDictTable><TabLgName>TBroken</Tab");
    }
    TDialogTestHook::QueueAnswers({mrOk});
    // The exception has to name the broken file. The summary message is recorded all the same, and
    // it lists the region imported before the failure.
    ExpectRaisesWith<Exception>([&] { import({region, broken}); }, {broken});
    EXPECT_TRUE(lastMessage().endsWith(Format(GryGlobal::IMPORTATE_CLASSI(), {u'\n' + region})));
    EXPECT_TRUE(stored(QStringLiteral("TDictTable.TBROKEN.1.xml")).isEmpty());
}

TEST_F(MainWindowImportTest, NamesThatWouldReachSqlUncheckedAreRefusedNamingTheFile)
{
    // Each case swaps one valid element for one with an unacceptable name; refused is the part of
    // the name that the exception must quote.
    struct Case
    {
        const char* from;
        const char* to;
        const char* refused;
    };
    const Case cases[] = {
        {"<TabPhName>REGION</TabPhName>", "<TabPhName>X; DROP TABLE Y</TabPhName>", "X; DROP TABLE Y"},
        {"<FldPhName>CODE</FldPhName>", "<FldPhName>C) --</FldPhName>", "C) --"},
        {"<TabLgName>TRegion</TabLgName>", "<TabLgName>TRe gion</TabLgName>", "TRe gion"},
    };
    for (const Case& c : cases) {
        // The class file is built afresh for each case, so just one name in it is bad and the
        // previous case leaves no trace.
        const QString file = classFile("TCountry", "COUNTRY", "TRegion", "REGION");
        QByteArray bytes = FileBytes(file);
        // Without this check a text that is not in the file would be replaced nowhere, and the
        // case would import a valid class.
        ASSERT_TRUE(bytes.contains(c.from)) << c.from;
        bytes.replace(c.from, c.to);
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Closed by hand because the object is still in scope during the import, which could
        // otherwise read a file whose bytes are still buffered.
        out.close();
        TDialogTestHook::QueueAnswers({mrOk});
        ExpectRaisesWith<Exception>([&] { import({file}); }, {file, QString::fromLatin1(c.refused)});
        EXPECT_TRUE(stored(QStringLiteral("TDictTable.TREGION.1.xml")).isEmpty()) << c.to;
    }
}

TEST_F(MainWindowImportTest, TheTablesAreExportedToAnExcelSheet)
{
    EXPECT_EQ(action("acExportExcel")->Hint(), QStringLiteral("Esporta in Excel via ADO"));
    const QString target = temp.path() + QStringLiteral("/Classes.xlsx");
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    // Checks what the window proposes in the save dialog, then puts the test's own path in place
    // of the proposed name.
    TCommonDialog::SetTestHook([&](TCommonDialog& dialog) {
        auto& save = static_cast<TSaveDialog&>(dialog);
        EXPECT_EQ(save.InitialDir, root);
        EXPECT_EQ(save.FileName, QStringLiteral("TavorinClasses.xlsx"));
        EXPECT_EQ(save.Filter, QStringLiteral("Excel File (*.xlsx)|*.xlsx"));
        EXPECT_EQ(save.DefaultExt, QStringLiteral("xlsx"));
        save.FileName = target;
        return true;
    });
    // Clears the earlier messages, so that the count of one below refers to this export alone.
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrOk});
    action("acExportExcel")->Execute();
    // The run ends saying which file it wrote.
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.contains(target))
        << TDialogTestHook::Recorded()[0].Text.toStdString();
    // The current table stays current.
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->AsString(), QStringLiteral("TOrder"));
    TExcelSheetReader sheet(target, QStringLiteral("Foglio1"));
    const auto& rows = sheet.Rows();
    // One row for each table plus the heading row.
    ASSERT_EQ(rows.size(), dm->tbTables->RecordCount() + 1);
    int nameColumn = -1;
    // The name column is found by its heading, ignoring case, so the test does not depend on the
    // order of the columns.
    for (int c = 0; c < rows[0].size(); ++c)
        if (rows[0][c].text.compare(QLatin1String("TabLgName"), Qt::CaseInsensitive) == 0)
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    QStringList names;
    for (int r = 1; r < rows.size(); ++r)
        names << rows[r].value(nameColumn).text;
    // Joining the names compares their number and order with the data set in a single check.
    EXPECT_EQ(names.join(u','), column(dm->tbTables, "TabLgName"));
}

TEST_F(MainWindowImportTest, RepairDropsAMissingMemberAndStoresTheModule)
{
    form->SideBar->Buttons(int(TTavContext::cxModelli))->Click();
    ASSERT_TRUE(locateModule(QStringLiteral("MOrders")));
    const QString file = root + QStringLiteral("XMLModules/TDictModule.MORDERS.1.xml");
    const QByteArray original = FileBytes(file);
    // Adds a reference to a class that does not exist. The next check shows that the module's file
    // is written at once, without a post.
    dm->CurrentModule()->AddObject(QStringLiteral("TDictTable"), QStringLiteral("TNOTHERE"));
    ASSERT_TRUE(FileBytes(file).contains("TNOTHERE"));
    // The button's enabled state comes from the action update, which has to run before the state
    // is read and the button clicked.
    form->UpdateActions();
    EXPECT_TRUE(form->btRiparaModulo->Enabled());
    form->btRiparaModulo->Click();
    // Equal bytes mean that the repair removed just the missing member and kept the others in
    // their order.
    EXPECT_EQ(FileBytes(file), original);
}

TEST_F(MainWindowImportTest, RecordTypesFollowTheTableMap)
{
    // The map is global. The destructor empties it even when an assertion leaves the test early,
    // so later tests do not see these entries.
    struct TClearMap
    {
        ~TClearMap() { TableRecordTypes->Clear(); }
    } clear;
    // The map goes from physical table name to record type. ORDERS belongs to TOrder, while the
    // second name matches no table and must do no harm.
    TableRecordTypes->SetValues(QStringLiteral("ORDERS"), QStringLiteral("RT_ORDER"));
    TableRecordTypes->SetValues(QStringLiteral("NOSUCHTABLE"), QStringLiteral("RT_NONE"));
    // TCountry has no entry in the map, so its file has to stay byte for byte the same.
    const QByteArray country = FileBytes(tableFile(QStringLiteral("TCOUNTRY")));
    ASSERT_TRUE(locateTable(QStringLiteral("TCustomer")));
    form->miAggiornaRecordType->Click();
    EXPECT_TRUE(FileBytes(tableFile(QStringLiteral("TORDER"))).contains("<RecordType>RT_ORDER</RecordType>"));
    EXPECT_EQ(FileBytes(tableFile(QStringLiteral("TCOUNTRY"))), country);
    // After the run the data set stands on its first record, no longer in edit, and the grid is
    // usable again.
    EXPECT_EQ(dm->tbTables->RecNo(), 1);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    EXPECT_TRUE(form->dgTables->Enabled());
}

} // namespace
