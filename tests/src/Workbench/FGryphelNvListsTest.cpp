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
