// Editing in the main window as a user does it: clicks on the grid cells,
// the side bar and the tabs, keys through the focused widget. Every test
// activates the window, since what the data-set actions act on follows the
// focus. The expected files are the sample's own files with the lines the
// edit changes replaced by hand.

#include "FGryphelNv.h"
#include "FElencoTabelleNv.h"

#include "MainWindowTestSupport.h"

#include "PzDB.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "DataSource.h"
#include "Dialogs.h"
#include "Fields.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QAbstractButton>
#include <QDirIterator>
#include <QMap>
#include <QApplication>
#include <QMessageBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class SafeEditing : public MainWindowOnSampleTest
{
protected:
    void SetUp() override
    {
        MainWindowOnSampleTest::SetUp();
        if (HasFatalFailure())
            return;
        // A message box that no answer was queued for would wait for a
        // user: it fails the test and is closed.
        watchdog.setInterval(200);
        QObject::connect(&watchdog, &QTimer::timeout, [] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ADD_FAILURE() << "unexpected dialog: " << box->text().toStdString();
                box->reject();
            }
        });
        watchdog.start();
        form->Show();
        form->SetBounds(0, 0, 1280, 900);
        QApplication::setActiveWindow(form->Widget());
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        settle();
    }
    // The window again on the same folder, after one was closed.
    void reopen()
    {
        form.reset();
        // The closed window left the folder named: it is picked afresh.
        dm->SetDictionaryDir(QString());
        form.reset(NewForm<TfmGryphelNv>(nullptr));
        form->FirstTime = true;
        form->ShowSplash = false;
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            static_cast<TFolderDialog&>(dialog).Directory = root;
            return true;
        });
        form->CambiaDir(false);
        TCommonDialog::SetTestHook(nullptr);
        dm->SetModuleFilterEnabled(false);
        form->Show();
        form->SetBounds(0, 0, 1280, 900);
        QApplication::setActiveWindow(form->Widget());
        form->Widget()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
        settle();
    }
    void TearDown() override
    {
        watchdog.stop();
        MainWindowOnSampleTest::TearDown();
    }
    // The idle work of the window: events, then the action update.
    void settle()
    {
        QCoreApplication::processEvents();
        form->UpdateActions();
        QCoreApplication::processEvents();
    }
    void clickSideBar(TTavContext context)
    {
        QTest::mouseClick(form->SideBar->Buttons(int(context))->ButtonWidget(), Qt::LeftButton);
        settle();
    }
    void clickTab(TTabSheet* page)
    {
        QTabWidget* tabs = form->pcMain->TabWidget();
        const int index = tabs->indexOf(page->Widget());
        ASSERT_GE(index, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(index).center());
        settle();
    }
    // A click on the cell of the current record (raw row `offset` rows
    // below it) in the column of `fieldName`.
    void clickRow(TPzXDbGrid* grid, int offset = 0, const char* fieldName = nullptr)
    {
        int col = grid->IndicatorOffset();
        if (fieldName)
            for (int i = 0; i < grid->Columns()->Count(); ++i)
                if (grid->Columns()->Items(i)->FieldName() == QLatin1String(fieldName))
                    col = grid->DataToRawColumn(i);
        const QRect cell = grid->CellRect(col, grid->Row() + offset);
        ASSERT_FALSE(cell.isEmpty()) << "row " << grid->Row() + offset << " not shown";
        QTest::mouseClick(grid->Widget(), Qt::LeftButton, {}, cell.center());
        settle();
    }
    // Shows the record of `dataSet` whose `fieldName` is `value` (the grid
    // scrolls to it), then clicks it.
    void clickRecord(TPzXDbGrid* grid, const char* fieldName, const QString& value)
    {
        ASSERT_TRUE(grid->DataSet()->Locate(QString::fromLatin1(fieldName), Variant(value),
                                            {TLocateOption::loCaseInsensitive}))
            << value.toStdString();
        settle();
        clickRow(grid);
    }
    void key(int keyCode, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::keyClick(target, Qt::Key(keyCode), modifiers);
        settle();
    }
    void typeInto(const char* editorName, const QString& text)
    {
        auto* editor = dynamic_cast<TWinControl*>(form->EditorByName(QString::fromLatin1(editorName)));
        ASSERT_NE(editor, nullptr) << editorName;
        QWidget* widget = editor->Widget();
        QTest::mouseClick(widget, Qt::LeftButton);
        QTest::keyClick(widget, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(widget, text);
        settle();
    }
    void openFieldsOf(const QString& table)
    {
        clickSideBar(TTavContext::cxTabelle);
        clickRecord(form->dgTables, "TabLgName", table);
        clickTab(form->tsFields);
    }
    QString text(TDataSet* dataSet, const char* field) const
    {
        return dataSet->FieldByName(QString::fromLatin1(field))->AsString();
    }
    QString tableFile(const char* id, const char* folder = "") const
    {
        return root + QString::fromLatin1(folder) + QStringLiteral("XMLClasses/TDictTable.") + QString::fromLatin1(id)
               + QStringLiteral(".1.xml");
    }

    QTimer watchdog;
};

// A description edited in an English session: the file differs from the
// sample's only in that description and the two captions that followed it;
// the stored Italian type and kind descriptions stay.
TEST_F(SafeEditing, OneDescriptionEditChangesOnlyThatDescriptionAndItsCaptions)
{
    const QString file = tableFile("TCUSTOMER");
    const QByteArray original = FileBytes(QStringLiteral(TAVORIN_SAMPLES "/Orders/XMLClasses/TDictTable.TCUSTOMER.1.xml"));
    ASSERT_TRUE(original.contains("<DesType>Carattere</DesType>"));
    openFieldsOf(QStringLiteral("TCustomer"));
    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Code"));
    key(Qt::Key_F5);
    ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    typeInto("edFldDescription2", QStringLiteral("Customer number"));
    key(Qt::Key_Return);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);

    QByteArray expected = original;
    for (const char* tag : {"Description2", "FldEditCap2", "FldColTit2"}) {
        const QByteArray open = QByteArray("<") + tag + ">";
        const QByteArray close = QByteArray("</") + tag + ">";
        ASSERT_EQ(expected.count(open + "Customer code" + close), 1) << tag;
        expected.replace(open + "Customer code" + close, open + "Customer number" + close);
    }
    EXPECT_EQ(FileBytes(file).toStdString(), expected.toStdString());
}

// The files that differ between two snapshots, joined with ", ".
std::string Differences(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList names;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key(), QByteArray("<gone>")) != it.value())
            names << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key()))
            names << it.key() + QStringLiteral(" (new)");
    return names.join(QStringLiteral(", ")).toStdString();
}

// After a click on a field row, New, Edit and Delete act on the fields:
// an inherited field is refused, an own field is deleted from its table's
// file after a question that names it, and no other file changes.
TEST_F(SafeEditing, NewEditDeleteActOnTheFieldRowClicked)
{
    openFieldsOf(QStringLiteral("TOrder"));
    const QString file = tableFile("TORDER");
    const QMap<QString, QByteArray> before = FolderSnapshot(root);
    const int tables = dm->tbTables->RecordCount();

    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Id"));
    key(Qt::Key_F4);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsInsert);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    key(Qt::Key_Escape);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(dm->tbTables->RecordCount(), tables);

    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Id"));
    key(Qt::Key_F5);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    key(Qt::Key_Escape);
    ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);

    // The inherited field: refused before any question.
    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Id"));
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrOk});
    key(Qt::Key_F6);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_TRUE(TDialogTestHook::Recorded()[0].Text.contains(GryGlobal::ERR_DELETE_INHERITED_FIELD()))
        << TDialogTestHook::Recorded()[0].Text.toStdString();
    EXPECT_EQ(Differences(before, FolderSnapshot(root)), "");

    // An own field: the question names it (the window's English text, as
    // written in its catalogue); No keeps it, Yes deletes it.
    clickRecord(form->dgFields, "FldLgName", QStringLiteral("DeliveryTime"));
    const QString question = GryGlobal::CONFERMA_CANC() + QStringLiteral("\nAttribute \"DeliveryTime\" (TOrder)");
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrNo});
    key(Qt::Key_F6);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text, question);
    EXPECT_EQ(Differences(before, FolderSnapshot(root)), "");

    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrYes});
    key(Qt::Key_F6);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text, question);
    EXPECT_EQ(dm->tbTables->RecordCount(), tables);
    const QByteArray after = FileBytes(file);
    EXPECT_EQ(after.count("<TDictField>"), before.value(QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml")).count("<TDictField>") - 1);
    EXPECT_FALSE(after.contains("<FldLgName>DeliveryTime</FldLgName>"));
    EXPECT_TRUE(after.contains("<FldLgName>OrderDate</FldLgName>"));
    QMap<QString, QByteArray> now = FolderSnapshot(root);
    now.remove(QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml"));
    QMap<QString, QByteArray> others = before;
    others.remove(QStringLiteral("XMLClasses/TDictTable.TORDER.1.xml"));
    EXPECT_EQ(Differences(others, now), "");
}

// A class of a module whose files lie in a folder of their own ("Billing")
// deleted from the tables page: its file and its entry in the module go
// together.
TEST_F(SafeEditing, AClassIsDeletedWithItsModuleEntry)
{
    clickSideBar(TTavContext::cxTabelle);
    const QString file = tableFile("TCREDITNOTE", "Billing/");
    const QString moduleFile = root + QStringLiteral("XMLModules/TDictModule.MCREDITS.1.xml");
    ASSERT_TRUE(QFile::exists(file));
    ASSERT_TRUE(FileBytes(moduleFile).contains("<Id>TCREDITNOTE</Id>"));
    const QMap<QString, QByteArray> before = FolderSnapshot(root);
    clickRecord(form->dgTables, "TabLgName", QStringLiteral("TCreditNote"));
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrYes});
    key(Qt::Key_F6);
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1) << TDialogTestHook::Recorded().last().Text.toStdString();
    EXPECT_EQ(TDialogTestHook::Recorded()[0].Text, GryGlobal::CONFERMA_CANC() + QStringLiteral("\nClass \"TCreditNote\""));
    EXPECT_FALSE(QFile::exists(file));
    const QByteArray module = FileBytes(moduleFile);
    EXPECT_FALSE(module.contains("<Id>TCREDITNOTE</Id>"));
    EXPECT_TRUE(module.contains("<ModName>MCredits</ModName>"));
    EXPECT_FALSE(dm->tbTables->Locate(QStringLiteral("TabLgName"), Variant(QStringLiteral("TCreditNote")), {}));
    QMap<QString, QByteArray> now = FolderSnapshot(root);
    QMap<QString, QByteArray> others = before;
    for (const QString& name : {QStringLiteral("Billing/XMLClasses/TDictTable.TCREDITNOTE.1.xml"),
                                QStringLiteral("XMLModules/TDictModule.MCREDITS.1.xml")}) {
        now.remove(name);
        others.remove(name);
    }
    EXPECT_EQ(Differences(others, now), "");
}

// Closing the window (File > Exit, or the close box / Alt+F4, which sends
// the window its close event) with an edit pending asks first: Cancel keeps
// the window and the edit, No discards it, Yes saves it.
TEST_F(SafeEditing, ClosingWithAPendingEditAsksSaveDiscardOrCancel)
{
    struct Case
    {
        const char* name;
        TModalResult answer;
        bool viaMenu;
        bool staysOpen;
        bool saved;
    };
    const Case cases[] = {
        {"cancel, close box", mrCancel, false, true, false},
        {"cancel, File > Exit", mrCancel, true, true, false},
        {"discard, close box", mrNo, false, false, false},
        {"save, File > Exit", mrYes, true, false, true},
    };
    const QString file = tableFile("TCUSTOMER");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!form->Widget()->isVisible())
            reopen();
        ASSERT_TRUE(dm->Connected());
        const QByteArray before = FileBytes(file);
        openFieldsOf(QStringLiteral("TCustomer"));
        clickRecord(form->dgFields, "FldLgName", QStringLiteral("Code"));
        key(Qt::Key_F5);
        ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
        typeInto("edFldDescription2", QStringLiteral("Changed %1").arg(int(c.answer)));
        TDialogTestHook::Reset();
        TDialogTestHook::QueueAnswers({c.answer});
        if (c.viaMenu)
            form->Esci->Execute();
        else
            form->Widget()->close();
        settle();
        ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
        const TMessageDialogRequest& asked = TDialogTestHook::Recorded()[0];
        EXPECT_TRUE(asked.Buttons.Contains(TMsgDlgBtn::mbYes) && asked.Buttons.Contains(TMsgDlgBtn::mbNo)
                    && asked.Buttons.Contains(TMsgDlgBtn::mbCancel));
        EXPECT_TRUE(asked.Text.contains(QStringLiteral("\"Code\""))) << asked.Text.toStdString();
        EXPECT_EQ(form->Widget()->isVisible(), c.staysOpen);
        if (c.staysOpen) {
            EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
            key(Qt::Key_Escape);
            EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
        }
        const QByteArray after = FileBytes(file);
        if (c.saved)
            EXPECT_TRUE(after.contains(QStringLiteral("Changed %1").arg(int(c.answer)).toUtf8()));
        else
            EXPECT_EQ(after, before);
    }
}

// Conferma, and Enter (its key), post the new field of the page; a field
// left empty is named by its caption. Conferma and Annulla follow the
// state at once.
TEST_F(SafeEditing, ConfermaAndEnterPostTheNewFieldAndFailuresNameTheCaption)
{
    openFieldsOf(QStringLiteral("TOrder"));
    const QString file = tableFile("TORDER");
    struct Case
    {
        const char* name;
        const char* physical;
        bool byEnter;
    };
    for (const Case& c : {Case{"Notes", "NOTES", false}, Case{"Remark", "REMARK", true}}) {
        SCOPED_TRACE(c.name);
        clickRow(form->dgFields);
        key(Qt::Key_F4);
        ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsInsert);
        EXPECT_TRUE(form->btConferma->Enabled());
        EXPECT_TRUE(form->btAnnulla->Enabled());
        typeInto("deFldLgName", QString::fromLatin1(c.name));
        typeInto("edPhysicalName", QString::fromLatin1(c.physical));
        typeInto("edLength", QStringLiteral("40"));
        if (c.byEnter) {
            key(Qt::Key_Return);
        } else {
            QTest::mouseClick(form->btConferma->Widget(), Qt::LeftButton);
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
        // No idle update in between: the buttons follow the post itself.
        EXPECT_FALSE(form->btConferma->Enabled());
        EXPECT_FALSE(form->btAnnulla->Enabled());
        EXPECT_TRUE(FileBytes(file).contains(QByteArray("<FldPhName>") + c.physical + "</FldPhName>"));
        EXPECT_TRUE(form->dgFields->Enabled());
    }

    // Nothing typed: the message names the fields by their captions.
    clickRow(form->dgFields);
    key(Qt::Key_F4);
    ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsInsert);
    const QByteArray before = FileBytes(file);
    TDialogTestHook::Reset();
    TDialogTestHook::QueueAnswers({mrOk});
    QTest::mouseClick(form->btConferma->Widget(), Qt::LeftButton);
    settle();
    ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
    const QString message = TDialogTestHook::Recorded()[0].Text;
    const QString caption = dm->tbFields->FieldByName(QStringLiteral("FldPhName"))->DisplayLabel();
    EXPECT_TRUE(message.contains(u'"' + caption + u'"')) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("\"FldPhName\""))) << message.toStdString();
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsInsert);
    key(Qt::Key_Escape);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
    EXPECT_EQ(FileBytes(file), before);
}

// While a field is edited the page grids and the side bar take no click:
// the edit stays, unposted and in sight, until Conferma or Annulla.
TEST_F(SafeEditing, GridsAndSideBarWaitWhileAFieldIsEdited)
{
    openFieldsOf(QStringLiteral("TCustomer"));
    const QString file = tableFile("TCUSTOMER");
    const QByteArray before = FileBytes(file);
    clickRecord(form->dgFields, "FldLgName", QStringLiteral("Code"));
    const int recNo = dm->tbFields->RecNo();
    key(Qt::Key_F5);
    ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
    typeInto("edFldDescription2", QStringLiteral("Pending"));
    EXPECT_FALSE(form->dgFields->Enabled());
    EXPECT_FALSE(form->dgTables->Enabled());
    EXPECT_FALSE(form->SideBar->Enabled());

    clickRow(form->dgFields, 1);
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsEdit);
    EXPECT_EQ(dm->tbFields->RecNo(), recNo);
    QTest::mouseClick(form->SideBar->Buttons(int(TTavContext::cxModelli))->ButtonWidget(), Qt::LeftButton);
    settle();
    EXPECT_EQ(form->ActiveContext(), TTavContext::cxTabelle);
    EXPECT_EQ(form->pcMain->ActivePage(), form->tsFields);
    EXPECT_EQ(FileBytes(file), before);

    QTest::mouseClick(form->btAnnulla->Widget(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
    EXPECT_FALSE(form->btAnnulla->Enabled());
    EXPECT_TRUE(form->dgFields->Enabled());
    EXPECT_TRUE(form->SideBar->Enabled());
    EXPECT_EQ(FileBytes(file), before);
}

// An attribute name that cannot stand in the generated unit is refused in
// the editor with the generator's reason; a good name then posts.
TEST_F(SafeEditing, AnAttributeNameThatIsNoIdentifierIsRefusedWhereTyped)
{
    openFieldsOf(QStringLiteral("TOrder"));
    const QString file = tableFile("TORDER");
    const QByteArray before = FileBytes(file);
    struct Case
    {
        const char* typed;
        const char* reason;
    };
    for (const Case& c : {Case{"1bad-name!", "is not an identifier"}, Case{"begin", "is a reserved word"}}) {
        SCOPED_TRACE(c.typed);
        clickRow(form->dgFields);
        key(Qt::Key_F4);
        ASSERT_EQ(dm->tbFields->State(), TDataSetState::dsInsert);
        typeInto("deFldLgName", QString::fromLatin1(c.typed));
        TDialogTestHook::Reset();
        TDialogTestHook::QueueAnswers({mrOk});
        typeInto("edPhysicalName", QStringLiteral("BADNAME"));
        typeInto("edLength", QStringLiteral("10"));
        if (TDialogTestHook::Recorded().isEmpty())
            key(Qt::Key_Return);
        ASSERT_EQ(TDialogTestHook::Recorded().size(), 1);
        const QString message = TDialogTestHook::Recorded()[0].Text;
        EXPECT_TRUE(message.contains(QString::fromLatin1(c.reason))) << message.toStdString();
        EXPECT_TRUE(message.contains(dm->tbFields->FieldByName(QStringLiteral("FldLgName"))->DisplayLabel()))
            << message.toStdString();
        EXPECT_NE(dm->tbFields->State(), TDataSetState::dsBrowse);
        TDialogTestHook::Reset();
        QTest::mouseClick(form->btAnnulla->Widget(), Qt::LeftButton);
        settle();
        EXPECT_EQ(dm->tbFields->State(), TDataSetState::dsBrowse);
        EXPECT_EQ(FileBytes(file), before);
    }
}

// The button of the parent-class edit offers every class but the one being
// edited.
TEST_F(SafeEditing, TheParentClassPickerLeavesOutTheClassItself)
{
    clickSideBar(TTavContext::cxTabelle);
    clickRecord(form->dgTables, "TabLgName", QStringLiteral("TOrder"));
    key(Qt::Key_F5);
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    auto* edit = dynamic_cast<TPzXDBButtonEdit*>(form->EditorByName(QStringLiteral("edPARENTCLASSNAME")));
    ASSERT_NE(edit, nullptr);
    QStringList offered;
    bool shown = false;
    // The picker is modal: once it shows it is read and closed with a click
    // on its cancel button.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfmElencoTabelle* picker = nullptr;
        for (int i = 0; Screen && i < Screen->FormCount() && !picker; ++i)
            picker = dynamic_cast<TfmElencoTabelle*>(Screen->Forms(i));
        if (!picker || !picker->Widget()->isVisible() || shown)
            return;
        shown = true;
        TDataSet* tables = picker->tbTables;
        tables->First();
        while (!tables->Eof()) {
            offered << tables->FieldByName(QStringLiteral("TabLgName"))->AsString();
            tables->Next();
        }
        QTest::mouseClick(picker->bbAnnulla->Widget(), Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(edit->ButtonWidget(), Qt::LeftButton);
    poll.stop();
    settle();
    ASSERT_TRUE(shown);
    EXPECT_FALSE(offered.contains(QStringLiteral("TOrder"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("TCustomer"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("TPzPersaObject"))) << offered.join(u',').toStdString();
    // Back in the main window, Esc ends the edit.
    QApplication::setActiveWindow(form->Widget());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form->Widget()));
    QTest::keyClick(edit->Widget(), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
}

} // namespace
