/*
 * Asks for database credentials in a modal dialog that is reused from one login to the next.
 * FireDACLogin loads the edits from the parameters, lets the user answer, then writes the result
 * to the parameters and to the connection. Because the controls keep their state between logins,
 * each call sets the password field and the Windows authentication box afresh before showing.
 */
#include "FLogin.h"

#include "PzFireDAC.h"
#include "PzXCtrls.h"

#include "Exceptions.h"
#include "Reflection.h"
#include "StdCtrls.h"
#include "StringList.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmLoginDB, TfmTrxBase)

TfmLoginDB* fmLoginDB = nullptr;

namespace {

// The same keys serve for reading the parameters and for writing them back, so both directions
// stay in step.
const QString UserNameParam = QStringLiteral("User_Name");
const QString PasswordParam = QStringLiteral("Password");
const QString OSAuthentParam = QStringLiteral("OSAuthent");

} // namespace

TfmLoginDB::TfmLoginDB(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmLoginDB"));
    SetCaption(QStringLiteral("Login database"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(298);
    SetClientHeight(186);

    gbDB = new TGroupBox(this);
    gbDB->SetName(QStringLiteral("gbDB"));
    gbDB->SetParent(this);
    gbDB->SetBounds(8, 8, 282, 136);
    gbDB->SetCaption(QStringLiteral("Accesso al Database"));

    edUserName = new TPzXEdit(this);
    edUserName->SetName(QStringLiteral("edUserName"));
    edUserName->SetParent(gbDB);
    edUserName->SetBounds(16, 40, 250, 23);
    edUserName->SetBoundCaption(QStringLiteral("Nome utente"));
    edUserName->SetTabOrder(0);

    edPassword = new TPzXEdit(this);
    edPassword->SetName(QStringLiteral("edPassword"));
    edPassword->SetParent(gbDB);
    edPassword->SetBounds(16, 84, 250, 23);
    edPassword->SetBoundCaption(QStringLiteral("Password"));
    edPassword->SetPasswordChar(u'*');
    edPassword->SetTabOrder(1);

    // Shown for the dialects that know Windows authentication.
    cbUseWindowsAuth = new TCheckBox(this);
    cbUseWindowsAuth->SetName(QStringLiteral("cbUseWindowsAuth"));
    cbUseWindowsAuth->SetParent(gbDB);
    cbUseWindowsAuth->SetBounds(16, 112, 250, 17);
    cbUseWindowsAuth->SetCaption(QStringLiteral("Usa authenticazione di Windows"));
    cbUseWindowsAuth->SetTabOrder(2);
    // Stays hidden until FireDACLogin finds a SQL Server connection.
    cbUseWindowsAuth->SetVisible(false);
    cbUseWindowsAuth->OnClick = [this](TObject* sender) { cbUseWindowsAuthClick(sender); };

    btOK = new TButton(this);
    btOK->SetName(QStringLiteral("btOK"));
    btOK->SetParent(this);
    btOK->SetBounds(134, 152, 75, 25);
    btOK->SetCaption(QStringLiteral("OK"));
    btOK->SetDefault(true);
    // The modal results close the dialog by themselves, so neither button needs a click handler.
    btOK->SetModalResult(mrOk);
    btOK->SetTabOrder(1);

    btCancel = new TButton(this);
    btCancel->SetName(QStringLiteral("btCancel"));
    btCancel->SetParent(this);
    btCancel->SetBounds(215, 152, 75, 25);
    btCancel->SetCaption(QStringLiteral("Annulla"));
    btCancel->SetCancel(true);
    btCancel->SetModalResult(mrCancel);
    btCancel->SetTabOrder(2);

    OnShow = [this](TObject* sender) { FormShow(sender); };
    ReadState(QStringLiteral("fmLoginDB"));
}

void TfmLoginDB::FireDACLogin(TFDConnection* connection, TStrings& params)
{
    // The cast yields null for another connection class, and the assertion stops there before the
    // pointer is used.
    auto* pzConnection = dynamic_cast<TPzFDConnection*>(connection);
    Assert(pzConnection != nullptr, QStringLiteral("FLogin: the connection is not a TPzFDConnection"));

    edUserName->SetText(params.Values(UserNameParam));
    // Loaded before the authentication rule below is applied, so a password from the parameters is
    // emptied again when the box ends up ticked. A missing parameter reads as empty text, which
    // also wipes what an earlier login left in the edit.
    edPassword->SetText(params.Values(PasswordParam));
    const bool isMSSQL = GetSQLType(pzConnection) == TSQLType::TSQLMsSQL;
    if (isMSSQL) {
        cbUseWindowsAuth->SetVisible(true);
        // "yes" and "YES" tick the box too; a missing or different value unticks it.
        cbUseWindowsAuth->SetChecked(params.Values(OSAuthentParam).compare(u"Yes", Qt::CaseInsensitive) == 0);
        // A box already in that state does not click: the rule is applied here too.
        cbUseWindowsAuthClick(cbUseWindowsAuth);
    } else {
        // The box means nothing here; a tick left by an earlier login must
        // not keep the password locked.
        cbUseWindowsAuth->SetVisible(false);
        edPassword->SetEnabled(true);
    }

    const bool confirmed = ShowModal() == mrOk;
    // Both answers are copied out first, because the edit is emptied before the result is tested,
    // on OK and on cancel alike.
    const QString user = edUserName->Text();
    const QString password = edPassword->Text();
    // The password stays in the dialog no longer than needed.
    edPassword->SetText(QString());
    // Abort raises EAbort, so the writes below are skipped and a cancelled login leaves both
    // parameter sets as they were.
    if (!confirmed)
        Abort();

    params.SetValues(UserNameParam, user);
    params.SetValues(PasswordParam, password);
    // Written for SQL Server alone, so other dialects do not receive a parameter they were not
    // asked about. With the box ticked, the password stored above is empty.
    if (isMSSQL)
        params.SetValues(OSAuthentParam, cbUseWindowsAuth->Checked() ? QStringLiteral("Yes") : QStringLiteral("No"));
    // In memory only, for the reconnections of this connection.
    pzConnection->Params().SetValues(UserNameParam, user);
    pzConnection->Params().SetValues(PasswordParam, password);
}

// Runs on a click and directly from FireDACLogin. Unticking just unlocks the edit: the emptied
// password does not come back and has to be typed again.
void TfmLoginDB::cbUseWindowsAuthClick(TObject*)
{
    if (cbUseWindowsAuth->Checked()) {
        edPassword->SetText(QString());
        edPassword->SetEnabled(false);
    } else {
        edPassword->SetEnabled(true);
    }
}

void TfmLoginDB::FormShow(TObject*)
{
    // The cursor goes to the first thing still to be typed: the user name if empty, otherwise the
    // password. With Windows authentication the password edit is disabled and cannot take the
    // focus, so the focus then stays where it is.
    if (edUserName->Text().isEmpty() && edUserName->CanFocus())
        edUserName->SetFocus();
    else if (edPassword->CanFocus())
        edPassword->SetFocus();
}
