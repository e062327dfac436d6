#pragma once

// The main window opened on a copy of the sample dictionary through its
// folder dialog, for the window's tests.

#include "FGryphelNv.h"
#include "FLogResult.h"

#include "WorkspaceTestSupport.h"

#include "ActnList.h"
#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "StdCtrls.h"

#include <QTimer>

#include <functional>
#include <memory>

// Runs `step` at the first turn of the event loop at which `ready` holds:
// the modal windows and the progress steps of a run turn it.
inline void WhenReady(std::function<bool()> ready, std::function<void()> step, int turns = 200000)
{
    QTimer::singleShot(0, [ready = std::move(ready), step = std::move(step), turns]() mutable {
        if (ready())
            step();
        else if (turns > 0)
            WhenReady(std::move(ready), std::move(step), turns - 1);
    });
}

// The modal window of that class the application shows, or null.
template <class T>
T* ModalForm()
{
    for (int i = 0; Screen && i < Screen->FormCount(); ++i)
        if (auto* form = dynamic_cast<T*>(Screen->Forms(i)); form && form->IsModal())
            return form;
    return nullptr;
}

// Reads and closes every log window as soon as it shows, keeping its text in
// Shown, from Start until Stop (or its end).
class TLogWindowCloser
{
public:
    QStringList Shown;

    void Start() { watch(std::weak_ptr<int>(FAlive)); }
    void Stop() { FAlive.reset(); }

private:
    void watch(const std::weak_ptr<int>& alive)
    {
        WhenReady([alive] { return alive.expired() || ModalForm<TfmLogResult>(); },
                  [this, alive] {
                      if (!alive.expired()) // else the closer is gone
                          close(alive);
                  });
    }
    void close(const std::weak_ptr<int>& alive)
    {
        if (TfmLogResult* log = ModalForm<TfmLogResult>()) {
            Shown << log->meVerifyResult->Lines()->Text();
            log->bbClose->Click();
        }
        watch(alive);
    }

    std::shared_ptr<int> FAlive = std::make_shared<int>(0);
};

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
