/*
 * Declares ready-made actions: clipboard and selection work on an edit, running a file dialog,
 * closing the main form and closing a window. They share one TAction protocol, in which
 * HandlesTarget says whether an object can be acted on, OwnTarget names an object the action
 * brings itself, UpdateTarget sets the enabled state and ExecuteTarget does the work. The edit
 * actions take their target choice from TEditAction, and the dialog actions take their run from
 * TCommonDialogAction, which asks the subclass for its dialog.
 */
#pragma once

#include "ActnList.h"
#include "Dialogs.h"

class TCustomEdit;

// Edit actions: they work on the focused edit (or on Control when set).
class TEditAction : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TEditAction(TComponent* owner);
    ~TEditAction() override;
    TCustomEdit* Control() const { return FControl; }
    void SetControl(TCustomEdit* value);
    bool HandlesTarget(TObject* target) override;
    TObject* OwnTarget() const override;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomEdit* FControl = nullptr;
};

// Stamps out one edit action class. The target choice is inherited from TEditAction, so a new
// action needs one use of this macro plus definitions of its constructor, ExecuteTarget and
// UpdateTarget.
#define TAVORIN_EDIT_ACTION(Name)                                             \
    class Name : public TEditAction                                           \
    {                                                                         \
        TAVORIN_CLASS_INFO                                                    \
    public:                                                                   \
        explicit Name(TComponent* owner);                                     \
        void ExecuteTarget(TObject* target) override;                         \
        void UpdateTarget(TObject* target) override;                          \
    }

TAVORIN_EDIT_ACTION(TEditCut);
TAVORIN_EDIT_ACTION(TEditCopy);
TAVORIN_EDIT_ACTION(TEditPaste);
TAVORIN_EDIT_ACTION(TEditSelectAll);
TAVORIN_EDIT_ACTION(TEditUndo);
TAVORIN_EDIT_ACTION(TEditDelete);

#undef TAVORIN_EDIT_ACTION

// An action that runs a common dialog: BeforeExecute, the dialog, then
// OnAccept or OnCancel.
class TCommonDialogAction : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TCommonDialogAction(TComponent* owner);
    bool HandlesTarget(TObject* target) override { return true; }
    // The action is its own target, so it needs no focused control. The const_cast is there
    // because a const method has to return a mutable object.
    TObject* OwnTarget() const override { return const_cast<TCommonDialogAction*>(this); }
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override { SetEnabled(true); }
    bool ExecuteResult() const { return FExecuteResult; }

    TNotifyEvent BeforeExecute;
    TNotifyEvent OnAccept;
    TNotifyEvent OnCancel;

protected:
    // Gives the shared run code the dialog as its base type; subclasses also offer it with its
    // full type through Dialog.
    virtual TCommonDialog* GetDialog() const = 0;

private:
    // Starts as false, so ExecuteResult reads false before the first run.
    bool FExecuteResult = false;
};

class TFileOpen : public TCommonDialogAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TFileOpen(TComponent* owner);
    TOpenDialog* Dialog() const { return FDialog; }

protected:
    TCommonDialog* GetDialog() const override { return FDialog; }

private:
    TOpenDialog* FDialog;
};

class TFileSaveAs : public TCommonDialogAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TFileSaveAs(TComponent* owner);
    TSaveDialog* Dialog() const { return FDialog; }

protected:
    TCommonDialog* GetDialog() const override { return FDialog; }

private:
    TSaveDialog* FDialog;
};

// Closes the main form (ending the program).
class TFileExit : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TFileExit(TComponent* owner);
    bool HandlesTarget(TObject* target) override { return true; }
    TObject* OwnTarget() const override { return const_cast<TFileExit*>(this); }
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override { SetEnabled(true); }
};

// Closes the form the action belongs to, else the active form.
class TWindowClose : public TAction
{
    TAVORIN_CLASS_INFO

public:
    explicit TWindowClose(TComponent* owner);
    bool HandlesTarget(TObject* target) override;
    void ExecuteTarget(TObject* target) override;
    void UpdateTarget(TObject* target) override { SetEnabled(true); }
};
