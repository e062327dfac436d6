#include "FGryphelNv.h"
#include "FDefIndiceNv.h"
#include "FElencoModelliNv.h"

#include "WorkspaceTestSupport.h"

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
#include "StdActns.h"
#include "StdCtrls.h"

#include "Format.h"

#include <QTimer>

namespace {

// The main window on a copy of the sample, in the tables context.
class MainWindowListsTest : public WorkspaceTest
{
protected:
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        TDialogTestHook::Reset();
        form.reset(NewForm<TfmGryphelNv>(nullptr));
        form->FirstTime = true;
        form->ShowSplash = false;
        TCommonDialog::SetTestHook([this](TCommonDialog& dialog) {
            static_cast<TFolderDialog&>(dialog).Directory = root;
            return true;
        });
        form->CambiaDir(false);
        TCommonDialog::SetTestHook(nullptr);
        ASSERT_TRUE(dm->Connected());
        dm->SetModuleFilterEnabled(false);
        form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click();
    }
    void TearDown() override
    {
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
        form.reset();
        WorkspaceTest::TearDown();
    }
    TCustomAction* action(const char* name) { return form->ActionByName(QString::fromLatin1(name)); }
    QString tableFile(const QString& id) const
    {
        return root + QStringLiteral("XMLClasses/TDictTable.") + id + QStringLiteral(".1.xml");
    }

    std::unique_ptr<TfmGryphelNv> form;
};

TEST_F(MainWindowListsTest, CloneIsLeftInEditAndStoredUnderItsNewName)
{
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    const QByteArray original = FileBytes(tableFile(QStringLiteral("TORDER")));
    action("actnClone")->Execute();
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_FALSE(form->dgTables->Enabled());
    // Posted under the original's name: refused by that name.
    ExpectRaisesWith<Exception>([&] { form->PzDataSetPost->ExecuteTarget(dm->dsTables); },
                                {Format(GryGlobal::ERR_NOME_TABELLA_ESISTENTE(), {QStringLiteral("TOrder")})});
    dm->tbTables->FieldByName(QStringLiteral("TabLgName"))->SetAsString(QStringLiteral("TOrderCopy"));
    dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->SetAsString(QStringLiteral("ORDERCOPY"));
    dm->tbTables->Post();
    const QByteArray copy = FileBytes(tableFile(QStringLiteral("TORDERCOPY")));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.contains("<TabPhName>ORDERCOPY</TabPhName>"));
    EXPECT_EQ(copy.count("<FldLgName>"), original.count("<FldLgName>"));
    EXPECT_EQ(FileBytes(tableFile(QStringLiteral("TORDER"))), original);
    EXPECT_TRUE(form->dgTables->Enabled());

    // A copy cancelled leaves the original current.
    const int count = dm->tbTables->RecordCount();
    action("actnClone")->Execute();
    form->PzDataSetCancel->ExecuteTarget(dm->dsTables);
    EXPECT_EQ(dm->tbTables->RecordCount(), count);
    EXPECT_EQ(dm->tbTables->FieldByName(QStringLiteral("TabPhName"))->AsString(), QStringLiteral("ORDERCOPY"));
}

} // namespace

namespace {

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
    QTimer::singleShot(0, [add, ok, shownUsed] {
        auto* dialog = dynamic_cast<TfmDefIndice*>(Screen->ActiveForm());
        ASSERT_NE(dialog, nullptr);
        if (shownUsed)
            *shownUsed = Items(dialog->lbCampiUtil);
        for (const QString& name : add) {
            const int row = Items(dialog->lbCampidis).indexOf(name);
            ASSERT_GE(row, 0) << name.toStdString();
            for (int i = 0; i < dialog->lbCampidis->Count(); ++i)
                dialog->lbCampidis->SetSelected(i, i == row);
            dialog->AddField->Execute();
        }
        (ok ? dialog->PzModalResultOK : dialog->PzModalResultCancel)->Execute();
    });
}

class MainWindowFieldListsTest : public MainWindowListsTest
{
protected:
    void SetUp() override
    {
        MainWindowListsTest::SetUp();
        ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
        form->UpdatePagesForContext();
    }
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
    dm->tbIndex->Last();
    dm->tbIndex->First();
    ASSERT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyLgName"))->AsString(), QStringLiteral("IX_ORDER_NUMBER"));
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER"}));
    dm->tbIndex->Next();
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"CUSTOMER", "ORDERDATE"}));
    dm->tbIndex->First();
    EXPECT_FALSE(enabled("Defindice"));
    EXPECT_EQ(form->bbDefinisci->Action(), action("Defindice"));

    dm->tbIndex->Edit();
    ASSERT_TRUE(enabled("Defindice"));
    QStringList shown;
    AnswerFieldsDialog({QStringLiteral("ORDERDATE")}, true, &shown);
    action("Defindice")->Execute();
    EXPECT_EQ(shown, QStringList({"NUMBER"}));
    EXPECT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyFlds"))->AsString(), QStringLiteral("NUMBER;ORDERDATE"));
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER", "ORDERDATE"}));
    const QByteArray before = FileBytes(tableFile(QStringLiteral("TORDER")));
    dm->tbIndex->Cancel();
    EXPECT_EQ(Items(form->lbDefIndice), QStringList({"NUMBER"}));
    EXPECT_EQ(FileBytes(tableFile(QStringLiteral("TORDER"))), before);

    // A cancelled dialog changes nothing; a confirmed one is stored on post.
    dm->tbIndex->Edit();
    AnswerFieldsDialog({QStringLiteral("DX")}, false);
    action("Defindice")->Execute();
    EXPECT_EQ(dm->tbIndex->FieldByName(QStringLiteral("KeyFlds"))->AsString(), QStringLiteral("NUMBER"));
    AnswerFieldsDialog({QStringLiteral("DX")});
    action("Defindice")->Execute();
    dm->tbIndex->FieldByName(QStringLiteral("Description"))->SetAsString(QStringLiteral("Number and code"));
    dm->tbIndex->Post();
    const QByteArray after = FileBytes(tableFile(QStringLiteral("TORDER")));
    EXPECT_TRUE(after.contains("<KeyFlds>NUMBER;DX</KeyFlds>"));
    EXPECT_TRUE(after.contains("<KeyFlds>CUSTOMER;ORDERDATE</KeyFlds>"));
}

TEST_F(MainWindowFieldListsTest, RelationFieldsOfBothTablesAreDefinedInTheirPanels)
{
    form->pcMain->SetActivePage(form->tsRelations);
    // The master table's editor sits in the lookup panel.
    EXPECT_EQ(form->EditorByName(QStringLiteral("deRelMasterTable"))->Parent(), static_cast<TWinControl*>(form->paRellktFlds));
    EXPECT_EQ(form->btRellgtFlds->Action(), action("DefCampiSorgenti"));
    EXPECT_EQ(form->btRellktFlds->Action(), action("DefCampiLookup"));
    EXPECT_FALSE(enabled("DefCampiSorgenti"));

    dm->tbRelations->Append();
    dm->tbRelations->FieldByName(QStringLiteral("RelName"))->SetAsString(QStringLiteral("FK_ORDER_CUSTOMER"));
    EXPECT_TRUE(enabled("DefCampiSorgenti"));
    EXPECT_FALSE(enabled("DefCampiLookup")); // no master table yet
    AnswerFieldsDialog({QStringLiteral("CUSTOMER")});
    action("DefCampiSorgenti")->Execute();
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER"}));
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
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER", "ORDERDATE"}));
    dm->tbRelations->Cancel();
    EXPECT_EQ(Items(form->lbRellgtFlds), QStringList({"CUSTOMER"}));
    EXPECT_EQ(Items(form->lbRellktFlds), QStringList({"ID"}));
}

} // namespace
