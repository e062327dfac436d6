/*
 * Packs the arguments into a TMessageDialogRequest and returns what ShowMessageDialogBox answers.
 * The overloads without a default button work one out with DefaultMessageButton and forward to the
 * ones that build the request.
 */
#include "PzXMsgDlg.h"

TMsgDlgBtn DefaultMessageButton(const TMsgDlgButtons& buttons)
{
    // This order decides, not the way the caller lists the buttons: Cancel and No give No, Cancel
    // and OK give OK.
    static constexpr TMsgDlgBtn order[] = {
        TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbAbort,
        TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore, TMsgDlgBtn::mbAll, TMsgDlgBtn::mbNoToAll, TMsgDlgBtn::mbYesToAll,
        TMsgDlgBtn::mbHelp, TMsgDlgBtn::mbClose};
    for (TMsgDlgBtn b : order)
        if (buttons.Contains(b))
            return b;
    return TMsgDlgBtn::mbYes;
}

QString TitledMessageText(const QString& title, const QString& text)
{
    // Title "Save" and text "Done" give SAVE, a line break and Done. Without a title the text
    // stays as it is, with no blank line above it.
    return title.isEmpty() ? text : title.toUpper() + QStringLiteral("\r\n") + text;
}

int ShowMessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons, int helpCtx, int x,
                      int y)
{
    // The button as fourth argument selects the other overload, so this call doesn't recurse.
    return ShowMessageDialog(text, dlgType, buttons, DefaultMessageButton(buttons), helpCtx, x, y);
}

int ShowMessageDialog(const QString& text, TMsgDlgType dlgType, const TMsgDlgButtons& buttons,
                      TMsgDlgBtn defaultButton, int helpCtx, int x, int y)
{
    TMessageDialogRequest request;
    request.Text = text;
    request.DlgType = dlgType;
    request.Buttons = buttons.IsEmpty() ? TMsgDlgButtons{TMsgDlgBtn::mbOK} : buttons;
    request.DefaultButton = defaultButton;
    request.HelpContext = helpCtx;
    request.X = x;
    request.Y = y;
    return ShowMessageDialogBox(request);
}

int ShowTitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                            const TMsgDlgButtons& buttons, int helpCtx, int x, int y)
{
    return ShowTitledMessageDialog(title, text, dlgType, buttons, DefaultMessageButton(buttons), helpCtx, x, y);
}

int ShowTitledMessageDialog(const QString& title, const QString& text, TMsgDlgType dlgType,
                            const TMsgDlgButtons& buttons, TMsgDlgBtn defaultButton, int helpCtx, int, int)
{
    // X and Y are left untouched here, so the request's own initial values decide the position.
    TMessageDialogRequest request;
    request.Text = TitledMessageText(title, text);
    request.DlgType = dlgType;
    request.Buttons = buttons;
    request.DefaultButton = defaultButton;
    request.HelpContext = helpCtx;
    return ShowMessageDialogBox(request);
}
