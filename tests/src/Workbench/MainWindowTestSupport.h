#pragma once

// The main window opened on a copy of the sample dictionary through its
// folder dialog, for the window's tests.

#include "FGryphelNv.h"

#include "WorkspaceTestSupport.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"

#include <memory>

class MainWindowOnSampleTest : public WorkspaceTest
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
    }
    void TearDown() override
    {
        TCommonDialog::SetTestHook(nullptr);
        TDialogTestHook::Reset();
        form.reset();
        WorkspaceTest::TearDown();
    }
    void showTablesContext() { form->SideBar->Buttons(int(TTavContext::cxTabelle))->Click(); }
    TCustomAction* action(const char* name) { return form->ActionByName(QString::fromLatin1(name)); }

    std::unique_ptr<TfmGryphelNv> form;
};
