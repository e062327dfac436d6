/*
 * Supplies ready-made actions for editing, file dialogs, closing a window and leaving the program.
 * For the edit actions, HandlesTarget picks the edit, UpdateTarget sets Enabled from its state and
 * ExecuteTarget runs the command on it. The dialog actions share one ExecuteTarget that shows the
 * dialog and reports the outcome through events. The edit and window actions cast their target
 * unchecked, so it must have passed HandlesTarget first.
 */
#include "StdActns.h"

#include "Forms.h"
#include "StdCtrls.h"

#include "Reflection.h"

#include <QApplication>
#include <QClipboard>

const TClassInfo& TEditAction::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TEditAction>("TEditAction")
                                     .Parent<TAction>()
                                     .Factory<TComponent*>()
                                     .Property("Control", &TEditAction::Control, &TEditAction::SetControl));
    return info;
}

TEditAction::TEditAction(TComponent* owner) : TAction(owner) {}

TEditAction::~TEditAction()
{
    // Withdraws the free notification, so the edit does not keep a reference to a destroyed
    // action.
    SetControl(nullptr);
}

void TEditAction::SetControl(TCustomEdit* value)
{
    // Unregistering from the old edit comes first; null simply leaves the action without a fixed
    // edit.
    if (FControl)
        FControl->RemoveFreeNotification(this);
    FControl = value;
    if (value)
        value->FreeNotification(this);
}

void TEditAction::Notification(TComponent* component, TOperation operation)
{
    TAction::Notification(component, operation);
    // Once the edit is gone the action falls back to whichever edit has the focus.
    if (operation == TOperation::opRemove && component == FControl)
        FControl = nullptr;
}

bool TEditAction::HandlesTarget(TObject* target)
{
    auto* edit = dynamic_cast<TCustomEdit*>(target);
    if (!edit)
        return false;
    // A set Control shuts out every other edit, focused or not. Without one, the focused edit or
    // the active control of the screen qualifies; Screen may be null, hence the test.
    return FControl ? edit == FControl : edit->Focused() || (Screen && Screen->ActiveControl() == edit);
}

TObject* TEditAction::OwnTarget() const
{
    // Null while no Control is set.
    return FControl;
}

// Writes the class info and the constructor for an edit action, which leaves just its
// ExecuteTarget and UpdateTarget to be written by hand.
#define TAVORIN_EDIT_ACTION_INFO(Name)                                        \
    TAVORIN_DEFINE_COMPONENT_CLASS_INFO(Name, TEditAction)                    \
    Name::Name(TComponent* owner) : TEditAction(owner) {}

TAVORIN_EDIT_ACTION_INFO(TEditCut)
TAVORIN_EDIT_ACTION_INFO(TEditCopy)
TAVORIN_EDIT_ACTION_INFO(TEditPaste)
TAVORIN_EDIT_ACTION_INFO(TEditSelectAll)
TAVORIN_EDIT_ACTION_INFO(TEditUndo)
TAVORIN_EDIT_ACTION_INFO(TEditDelete)

namespace {

TCustomEdit* Edit(TObject* target)
{
    // No check at run time: a target that is not a TCustomEdit is undefined behaviour.
    return static_cast<TCustomEdit*>(target);
}

} // namespace

void TEditCut::ExecuteTarget(TObject* target) { Edit(target)->CutToClipboard(); }
void TEditCut::UpdateTarget(TObject* target)
{
    // Cutting changes the text, so it needs a selection and an edit that is not read-only.
    SetEnabled(Edit(target)->SelLength() > 0 && !Edit(target)->ReadOnly());
}

void TEditCopy::ExecuteTarget(TObject* target) { Edit(target)->CopyToClipboard(); }
// Copying leaves the text alone, so a read-only edit is fine here.
void TEditCopy::UpdateTarget(TObject* target) { SetEnabled(Edit(target)->SelLength() > 0); }

void TEditPaste::ExecuteTarget(TObject* target) { Edit(target)->PasteFromClipboard(); }
void TEditPaste::UpdateTarget(TObject* target)
{
    // Looks at the clipboard's plain text, so a clipboard holding only a picture disables the
    // action.
    SetEnabled(!Edit(target)->ReadOnly() && !QGuiApplication::clipboard()->text().isEmpty());
}

void TEditSelectAll::ExecuteTarget(TObject* target) { Edit(target)->SelectAll(); }
void TEditSelectAll::UpdateTarget(TObject* target) { SetEnabled(!Edit(target)->Text().isEmpty()); }

void TEditUndo::ExecuteTarget(TObject* target) { Edit(target)->Undo(); }
// Left to the edit's own CanUndo, with no separate read-only test.
void TEditUndo::UpdateTarget(TObject* target) { SetEnabled(Edit(target)->CanUndo()); }

void TEditDelete::ExecuteTarget(TObject* target) { Edit(target)->ClearSelection(); }
void TEditDelete::UpdateTarget(TObject* target)
{
    SetEnabled(Edit(target)->SelLength() > 0 && !Edit(target)->ReadOnly());
}

// --- Dialog actions -------------------------------------------------------

const TClassInfo& TCommonDialogAction::ClassInfo()
{
    // Registered without a factory, unlike the file actions derived from it, which bring the
    // dialog.
    static const TClassInfo info(TClassInfoBuilder<TCommonDialogAction>("TCommonDialogAction")
                                     .Parent<TAction>()
                                     .Property("BeforeExecute", &TCommonDialogAction::BeforeExecute,
                                               &TCommonDialogAction::BeforeExecute)
                                     .Property("OnAccept", &TCommonDialogAction::OnAccept,
                                               &TCommonDialogAction::OnAccept)
                                     .Property("OnCancel", &TCommonDialogAction::OnCancel,
                                               &TCommonDialogAction::OnCancel));
    return info;
}

TCommonDialogAction::TCommonDialogAction(TComponent* owner) : TAction(owner) {}

void TCommonDialogAction::ExecuteTarget(TObject*)
{
    // Runs before the dialog is shown, so a handler can still prepare it.
    if (BeforeExecute)
        BeforeExecute(this);
    // Stored before either event is raised, so OnAccept and OnCancel already see the new result.
    FExecuteResult = GetDialog()->Execute();
    if (FExecuteResult) {
        if (OnAccept)
            OnAccept(this);
    } else if (OnCancel) {
        OnCancel(this);
    }
}

const TClassInfo& TFileOpen::ClassInfo()
{
    // Dialog is registered with a getter alone: its properties can be changed, but the dialog
    // itself cannot be replaced.
    static const TClassInfo info(TClassInfoBuilder<TFileOpen>("TFileOpen")
                                     .Parent<TCommonDialogAction>()
                                     .Factory<TComponent*>()
                                     .Property("Dialog", &TFileOpen::Dialog));
    return info;
}

TFileOpen::TFileOpen(TComponent* owner) : TCommonDialogAction(owner), FDialog(new TOpenDialog(this))
{
    // The dialog is created with the action as its owner and marked as a part of it.
    FDialog->SetSubComponent(true);
    SetCaption(QStringLiteral("&Open..."));
}

const TClassInfo& TFileSaveAs::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TFileSaveAs>("TFileSaveAs")
                                     .Parent<TCommonDialogAction>()
                                     .Factory<TComponent*>()
                                     .Property("Dialog", &TFileSaveAs::Dialog));
    return info;
}

TFileSaveAs::TFileSaveAs(TComponent* owner) : TCommonDialogAction(owner), FDialog(new TSaveDialog(this))
{
    FDialog->SetSubComponent(true);
    SetCaption(QStringLiteral("Save &As..."));
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TFileExit, TAction)

TFileExit::TFileExit(TComponent* owner) : TAction(owner)
{
    SetCaption(QStringLiteral("E&xit"));
}

void TFileExit::ExecuteTarget(TObject*)
{
    // Closes the main form and does not end the program directly; without an application or a main
    // form nothing happens.
    if (Application && Application->MainForm())
        Application->MainForm()->Close();
}

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TWindowClose, TAction)

TWindowClose::TWindowClose(TComponent* owner) : TAction(owner)
{
    SetCaption(QStringLiteral("C&lose"));
}

bool TWindowClose::HandlesTarget(TObject* target)
{
    // Accepts any form, and a null target fails the cast and is refused.
    return dynamic_cast<TCustomForm*>(target) != nullptr;
}

void TWindowClose::ExecuteTarget(TObject* target)
{
    // Relies on HandlesTarget having accepted the target as a form.
    static_cast<TCustomForm*>(target)->Close();
}
