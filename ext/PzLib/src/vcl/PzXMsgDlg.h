#pragma once

#include "Dialogs.h"

#include <QString>

// The dialog layer under the message routines: picks the default button and
// shows the styled message dialog.

// The first button of Yes, OK, No, Cancel, Abort, Retry, Ignore, All,
// No to all, Yes to all, Help, Close that `buttons` holds; Yes for none.
TMsgDlgBtn DefaultMessageButton(const TMsgDlgButtons& buttons);

// An empty button set shows OK. X = Y = -1: the dialog's default position.
int ShowMessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx,
                      int x = -1, int y = -1);
int ShowMessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons,
                      TMsgDlgBtn defaultButton, int helpCtx, int x, int y);

// With a title, the message is the title in upper case, CR LF and the text.
// The position is not used: a titled dialog takes its default position.
int ShowTitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                            const TMsgDlgButtons& buttons, int helpCtx, int x = -1, int y = -1);
int ShowTitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                            const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpCtx, int x, int y);

// The text a titled dialog shows.
QString TitledMessageText(const QString& title, const QString& text);
