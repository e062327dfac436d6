/*
 * Thin layers over the message dialogs. The Info, Confirm and Warning routines choose a type and
 * buttons and go through MessageDialog, so a change there reaches all of them; the titled routines
 * bypass it and call ShowTitledMessageDialog. The OrAbort routines build on the Boolean ones, and
 * the Raise routines throw without showing a dialog.
 */
#include "PzXMessage.h"

#include "PzXMsgDlg.h"

#include "Format.h"

namespace {

// No and Cancel both come back as false from the Boolean questions, so their callers can't tell
// the two apart.
const TMsgDlgButtons YesNoCancel{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel};

} // namespace

// Because of the change of type, ConfirmMessage and WarningMessage show the same dialog for the
// same text.
int MessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx)
{
    // A plain confirmation shows the warning icon and caption.
    if (dlgType == TMsgDlgType::mtConfirmation)
        dlgType = TMsgDlgType::mtWarning;
    return ShowMessageDialog(text, dlgType, buttons, helpCtx, -1, -1);
}

// The type is passed on as given: a titled confirmation stays a confirmation, unlike one from
// MessageDialog.
int TitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                        const TMsgDlgButtons& buttons, int helpCtx)
{
    return ShowTitledMessageDialog(title, text, dlgType, buttons, helpCtx, -1, -1);
}

// Here the caller names the default button; the other routines leave the choice to
// DefaultMessageButton.
int TitledMessageDialogDefButton(const QString& title, const QString& text, TMsgDlgType dlgType,
                                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpCtx)
{
    return ShowTitledMessageDialog(title, text, dlgType, buttons, defaultButton, helpCtx, -1, -1);
}

int TitledMessageDialogFmt(const QString& title, const QString& format, std::initializer_list<TVarRec> args,
                           TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx)
{
    return TitledMessageDialog(title, Format(format, args), dlgType, buttons, helpCtx);
}

void InfoMessage(const QString& text, int helpCtx)
{
    MessageDialog(text, TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK}, helpCtx);
}

void InfoMessageFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx)
{
    InfoMessage(Format(format, args), helpCtx);
}

bool ConfirmMessage(const QString& text, int helpCtx)
{
    return MessageDialog(text, TMsgDlgType::mtConfirmation, YesNoCancel, helpCtx) == mrYes;
}

bool ConfirmMessageFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx)
{
    return ConfirmMessage(Format(format, args), helpCtx);
}

bool WarningMessage(const QString& text, int helpCtx)
{
    return MessageDialog(text, TMsgDlgType::mtWarning, YesNoCancel, helpCtx) == mrYes;
}

// Control comes back for Yes alone, so a caller can put the confirmed action right after the call
// without a test.
void ConfirmOrAbort(const QString& text, int helpCtx)
{
    if (!ConfirmMessage(text, helpCtx))
        Abort();
}

void ConfirmOrAbortFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx)
{
    ConfirmOrAbort(Format(format, args), helpCtx);
}

void WarningOrAbort(const QString& text, int helpCtx)
{
    if (!WarningMessage(text, helpCtx))
        Abort();
}

void WarningOrAbortFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx)
{
    WarningOrAbort(Format(format, args), helpCtx);
}

// The separate exception type lets handlers for EDatabaseError catch this, which they don't do for
// the plain Exception of RaiseError.
void RaiseDatabaseError(const QString& text, int helpCtx)
{
    throw EDatabaseError(text, helpCtx);
}

void RaiseError(const QString& text, int helpCtx)
{
    throw Exception(text, helpCtx);
}

void RaiseErrorFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx)
{
    RaiseError(Format(format, args), helpCtx);
}
