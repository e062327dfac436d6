#pragma once

#include "Dialogs.h"

#include "VarRec.h"

#include <QString>
#include <initializer_list>

// The routines every question, notice and error of the program goes
// through. The Fmt variants format first (a format that does not match its
// arguments fails there, before any dialog) and then do what their plain
// twin does. The Boolean questions are true for Yes alone; the OrAbort ones
// raise the silent EAbort for any other answer.

int MessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx = 0);
int TitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                        const TMsgDlgButtons& buttons, int helpCtx = 0);
int TitledMessageDialogDefButton(const QString& title, const QString& text, TMsgDlgType dlgType,
                                 const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpCtx = 0);
int TitledMessageDialogFmt(const QString& title, const QString& format, std::initializer_list<TVarRec> args,
                           TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx = 0);
void InfoMessage(const QString& text, int helpCtx = 0);
void InfoMessageFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx = 0);
bool ConfirmMessage(const QString& text, int helpCtx = 0);
bool ConfirmMessageFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx = 0);
bool WarningMessage(const QString& text, int helpCtx = 0);
void ConfirmOrAbort(const QString& text, int helpCtx = 0);
void ConfirmOrAbortFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx = 0);
void WarningOrAbort(const QString& text, int helpCtx = 0);
void WarningOrAbortFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx = 0);
[[noreturn]] void RaiseDatabaseError(const QString& text, int helpCtx = 0);
[[noreturn]] void RaiseError(const QString& text, int helpCtx = 0);
[[noreturn]] void RaiseErrorFmt(const QString& format, std::initializer_list<TVarRec> args, int helpCtx = 0);
