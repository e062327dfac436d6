/*
 * Runs the login dialog against connections of different drivers and checks what it shows and what
 * it writes back. Login queues a callback and then calls FireDACLogin, which blocks in a modal
 * loop; the callback first records the state of the controls, then lets the test act on them.
 * Results are read from the parameter list passed in and from the connection's own parameters. One
 * form serves all logins of a test, so state left by an earlier login can be checked against a
 * later one.
 */
#include "FLogin.h"

#include "FDPhysODBC.h"
#include "PzCommonMessages.h"
#include "PzFireDAC.h"
#include "PzXCtrls.h"

#include "Exceptions.h"
#include "Format.h"
#include "StdCtrls.h"
#include "StringList.h"

#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the user sees when the dialog comes up.
struct TSeen
{
    QString User, Password;
    bool BoxVisible = false, BoxChecked = false, PasswordEnabled = false;
    // Points to a control owned by the form and is used just for comparing addresses, so it is
    // valid as long as Form is.
    TControl* Focus = nullptr;
};

class LoginDBTest : public ::testing::Test
{
protected:
    void SetUp() override { Form.reset(NewForm<TfmLoginDB>(nullptr)); }

    // Runs the login; `user` acts on the shown dialog and must close it.
    TSeen Login(TFDConnection* connection, TStrings& params, const std::function<void(TfmLoginDB&)>& user)
    {
        TSeen seen;
        // Must be queued before FireDACLogin, which returns after the dialog has closed. When the
        // login is cancelled, FireDACLogin throws and seen is never returned.
        QTimer::singleShot(0, [&] {
            TfmLoginDB& f = *Form;
            // Taken before the test acts, because typing changes these values and the password
            // field is empty again once the login is over.
            seen = {f.edUserName->Text(),          f.edPassword->Text(),          f.cbUseWindowsAuth->Visible(),
                    f.cbUseWindowsAuth->Checked(), f.edPassword->Enabled(),       f.ActiveControl()};
            user(f);
            // A click may already have set a result while the loop has not ended yet. Testing for
            // mrNone keeps this fallback from turning an accepted login into a cancelled one.
            if (f.IsModal() && f.ModalResult() == mrNone)
                f.SetModalResult(mrCancel); // never leave the loop running
        });
        Form->FireDACLogin(connection, params);
        return seen;
    }
    // The DriverID decides whether the dialog offers Windows authentication: the tests see the box
    // with MSSQL and not with FB.
    static std::unique_ptr<TPzFDConnection> Connection(const QString& driver)
    {
        auto c = std::make_unique<TPzFDConnection>();
        c->SetName(QStringLiteral("conLogin"));
        c->Params().SetValues(QStringLiteral("DriverID"), driver);
        return c;
    }
    static void Ok(TfmLoginDB& f) { f.btOK->Click(); }

    std::unique_ptr<TfmLoginDB> Form;
};

TEST_F(LoginDBTest, WindowsAuthenticationFromTheDefinitionSendsYesAndNoPassword)
{
    auto c = Connection(QStringLiteral("MSSQL"));
    TStringList params;
    // The value is in lower case on purpose of the check below: "yes" is understood on reading and
    // comes back as "Yes".
    params.AddStrings(QStringList{"DriverID=MSSQL", "User_Name=sa", "Password=Old;Pw}", "OSAuthent=yes"});
    const TSeen seen = Login(c.get(), params, Ok);
    EXPECT_EQ(seen.User, QStringLiteral("sa"));
    EXPECT_TRUE(seen.BoxVisible);
    EXPECT_TRUE(seen.BoxChecked);
    EXPECT_TRUE(seen.Password.isEmpty());
    EXPECT_FALSE(seen.PasswordEnabled);
    EXPECT_EQ(params.Values(QStringLiteral("OSAuthent")), QStringLiteral("Yes"));
    // An index of -1 means that the entry is gone, not that it is there with an empty value.
    EXPECT_EQ(params.IndexOfName(QStringLiteral("Password")), -1);
    EXPECT_EQ(params.Values(QStringLiteral("User_Name")), QStringLiteral("sa"));
    // An accepted login is written to the connection's own parameters as well as to the list
    // passed in.
    EXPECT_EQ(c->Params().Values(QStringLiteral("User_Name")), QStringLiteral("sa"));
    EXPECT_EQ(c->Params().IndexOfName(QStringLiteral("Password")), -1);
    // Nothing of the password stays in the dialog.
    EXPECT_TRUE(Form->edPassword->Text().isEmpty());
}

TEST_F(LoginDBTest, UntickingWindowsAuthenticationUsesTheTypedPassword)
{
    auto c = Connection(QStringLiteral("MSSQL"));
    TStringList params;
    params.AddStrings(QStringList{"DriverID=MSSQL", "User_Name=sa", "OSAuthent=Yes"});
    bool enabledAfterUntick = false;
    // Starts as a text that is not empty, so the later check for an empty field fails if the
    // callback never ran.
    QString textAfterUntick = QStringLiteral("?");
    Login(c.get(), params, [&](TfmLoginDB& f) {
        // A real click on the widget runs the box's own handling, which must enable the password
        // field before anything can be typed there.
        QTest::mouseClick(f.cbUseWindowsAuth->Widget(), Qt::LeftButton);
        enabledAfterUntick = f.edPassword->Enabled();
        textAfterUntick = f.edPassword->Text();
        f.edPassword->SetText(QStringLiteral("Typed;Pw}"));
        // Return in the password field accepts the dialog just as the OK button does; the values
        // checked below would not be written otherwise.
        QTest::keyClick(f.edPassword->Widget(), Qt::Key_Return);
    });
    EXPECT_TRUE(enabledAfterUntick);
    EXPECT_TRUE(textAfterUntick.isEmpty());
    EXPECT_EQ(params.Values(QStringLiteral("OSAuthent")), QStringLiteral("No"));
    EXPECT_EQ(params.Values(QStringLiteral("Password")), QStringLiteral("Typed;Pw}"));
    EXPECT_EQ(c->Params().Values(QStringLiteral("Password")), QStringLiteral("Typed;Pw}"));
}

TEST_F(LoginDBTest, OtherDialectsNeitherReadNorWriteWindowsAuthentication)
{
    // An earlier SQL Server login left the box ticked.
    auto ms = Connection(QStringLiteral("MSSQL"));
    TStringList msParams;
    msParams.AddStrings(QStringList{"DriverID=MSSQL", "User_Name=sa", "OSAuthent=Yes"});
    Login(ms.get(), msParams, Ok);
    // The rest of the test proves something only if the box really stayed ticked on this form.
    ASSERT_TRUE(Form->cbUseWindowsAuth->Checked());

    auto fb = Connection(QStringLiteral("FB"));
    TStringList params;
    params.AddStrings(QStringList{"DriverID=FB", "User_Name=SYSDBA", "Password=masterkey", "OSAuthent=Yes"});
    const TSeen seen = Login(fb.get(), params, [](TfmLoginDB& f) {
        f.edPassword->SetText(QStringLiteral("nuova"));
        f.btOK->Click();
    });
    EXPECT_FALSE(seen.BoxVisible);
    EXPECT_TRUE(seen.PasswordEnabled);
    // The ticked box is hidden for this driver and must have no effect: the given password is
    // shown and can be edited.
    EXPECT_EQ(seen.Password, QStringLiteral("masterkey"));
    EXPECT_EQ(params.Values(QStringLiteral("OSAuthent")), QStringLiteral("Yes"));
    EXPECT_EQ(params.Values(QStringLiteral("Password")), QStringLiteral("nuova"));

    TStringList without;
    without.AddStrings(QStringList{"DriverID=FB", "User_Name=SYSDBA"});
    Login(fb.get(), without, Ok);
    // The first FB login leaves an existing OSAuthent entry as it was; this one shows that a
    // missing entry is not added.
    EXPECT_EQ(without.IndexOfName(QStringLiteral("OSAuthent")), -1);
}

TEST_F(LoginDBTest, ABoxAlreadyTickedStillEmptiesTheGivenPassword)
{
    auto c = Connection(QStringLiteral("MSSQL"));
    // In the first round the box goes from unticked to ticked. In the second it is ticked already,
    // so setting it changes nothing, and the password must be emptied without relying on a change
    // of state.
    for (int round = 0; round < 2; ++round) {
        TStringList params;
        params.AddStrings(QStringList{"DriverID=MSSQL", "User_Name=sa", "Password=secret", "OSAuthent=Yes"});
        const TSeen seen = Login(c.get(), params, Ok);
        EXPECT_TRUE(seen.BoxChecked) << round;
        EXPECT_TRUE(seen.Password.isEmpty()) << round;
        EXPECT_FALSE(seen.PasswordEnabled) << round;
        EXPECT_EQ(params.IndexOfName(QStringLiteral("Password")), -1) << round;
    }
}

TEST_F(LoginDBTest, FocusGoesToTheUserNameWhenEmptyElseToThePassword)
{
    struct TCase
    {
        const char* Driver;
        QStringList Params;
        bool FocusOnUser;
    };
    // The third case has no User_Name entry at all, which counts as empty just like "User_Name="
    // in the first.
    for (const TCase& tc : {TCase{"FB", {"User_Name="}, true}, TCase{"FB", {"User_Name=SYSDBA"}, false},
                            TCase{"MSSQL", {"OSAuthent=No"}, true}, TCase{"MSSQL", {"User_Name=sa"}, false}}) {
        auto c = Connection(QString::fromLatin1(tc.Driver));
        TStringList params;
        params.AddStrings(tc.Params);
        const TSeen seen = Login(c.get(), params, Ok);
        EXPECT_EQ(seen.Focus, tc.FocusOnUser ? static_cast<TControl*>(Form->edUserName)
                                             : static_cast<TControl*>(Form->edPassword))
            << tc.Driver << " " << tc.Params.join(u',').toStdString();
    }
}

TEST_F(LoginDBTest, CancelOrEscapeAbortsAndChangesNothing)
{
    auto c = Connection(QStringLiteral("MSSQL"));
    // The first round uses the Cancel button, the second the Escape key. Both must end in the same
    // EAbort.
    for (const bool escape : {false, true}) {
        TStringList params;
        params.AddStrings(QStringList{"DriverID=MSSQL", "User_Name=sa", "Password=pw", "OSAuthent=No"});
        const QStringList before = params.ToStringList();
        EXPECT_THROW(Login(c.get(), params,
                           [&](TfmLoginDB& f) {
                               // The name is changed before cancelling, so an edit that leaked
                               // into the parameters would show in the comparison with before.
                               f.edUserName->SetText(QStringLiteral("altro"));
                               if (escape)
                                   QTest::keyClick(f.edUserName->Widget(), Qt::Key_Escape);
                               else
                                   f.btCancel->Click();
                           }),
                     EAbort)
            << escape;
        EXPECT_EQ(params.ToStringList(), before);
        EXPECT_EQ(c->Params().IndexOfName(QStringLiteral("User_Name")), -1);
        // The given password "pw" must be wiped from the field on this path too, although the
        // login ends with an exception.
        EXPECT_TRUE(Form->edPassword->Text().isEmpty());
    }
}

TEST_F(LoginDBTest, OnlyTheToolsConnectionIsAccepted)
{
    // The driver is a supported one; the class of the connection is what gets refused. No callback
    // is queued here, so the check has to come before the modal loop, which nobody would close.
    TFDConnection plain;
    plain.Params().SetValues(QStringLiteral("DriverID"), QStringLiteral("FB"));
    TStringList params;
    EXPECT_THROW(Form->FireDACLogin(&plain, params), EAssertionFailed);
    EXPECT_THROW(Form->FireDACLogin(nullptr, params), EAssertionFailed);
}

// Windows authentication cannot work on this platform: it reaches the ODBC
// driver as asked, and the driver's refusal comes back to the caller of Open.
TEST_F(LoginDBTest, WindowsAuthenticationReachesTheDriverAndItsRefusalComesBack)
{
    const QString freeTds = QStringLiteral("/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so");
    if (!QFileInfo::exists(freeTds))
        GTEST_SKIP() << "FreeTDS (tdsodbc) is not installed";
    // Both ways of logging in are expected to fail to connect. What differs is the connection
    // string built from the accepted parameters.
    for (const bool windows : {true, false}) {
        auto c = Connection(QStringLiteral("MSSQL"));
        c->Params().AddStrings(QStringList{"Server=127.0.0.1", "Port=1", "Database=Orders", "User_Name=sa",
                                           QStringLiteral("OSAuthent=") + (windows ? "Yes" : "No"),
                                           "ODBCDriver=" + freeTds});
        QString connectionString;
        c->SetLoginPrompt(true);
        // Open calls this handler because the login prompt is on. The timer is queued inside it,
        // right before the modal loop that will run it.
        c->OnLogin = [&](TFDConnection* connection, TStrings& params) {
            QTimer::singleShot(0, [&] {
                // The semicolon and the closing brace have a meaning of their own in an ODBC
                // connection string, so this password tests the quoting too.
                if (!windows)
                    Form->edPassword->SetText(QStringLiteral("Pa;ss}word"));
                Form->btOK->Click();
            });
            Form->FireDACLogin(connection, params);
            // Built after the dialog has written its answers, from the same list that the handler
            // hands back to Open.
            connectionString = FDBuildODBCConnectionString(QStringLiteral("MSSQL"), params);
        };
        QString message;
        try {
            c->Open();
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        // Formatting with an empty argument leaves the fixed start of the message, so the check
        // does not depend on the driver's own words.
        EXPECT_TRUE(message.startsWith(Format(PzCommonMessages::ERRORE_CONNESSIONE(), {QString()})))
            << message.toStdString();
        EXPECT_FALSE(message.contains(QStringLiteral("Pa;ss"))) << message.toStdString();
        // A password cut at the semicolon would leave "ss}word", which the check before this one
        // does not find.
        EXPECT_FALSE(message.contains(QStringLiteral("ss}word"))) << message.toStdString();
        EXPECT_EQ(connectionString.contains(QStringLiteral("Trusted_Connection={Yes}")), windows)
            << connectionString.toStdString();
        // The two ways exclude each other: a trusted connection carries no password entry, and a
        // password login must carry one.
        EXPECT_EQ(connectionString.contains(QStringLiteral("PWD=")), !windows) << windows;
        EXPECT_FALSE(c->Connected());
    }
}

} // namespace
