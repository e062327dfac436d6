/*
 * Checks what an authenticator keeps of the login data given to Authenticate(), and what remains
 * after a refused or failed check. The tests build a node with a user, a password and a code, pass
 * it in, and look at the outcome through AuthData(), UserName() and the %Auth:...% macros. One
 * authenticator checks a password; the null one accepts everybody.
 */
#include "ZoppoAuth.h"

#include "QelMacros.h"

#include <gtest/gtest.h>

namespace {

// Defines a user and a password; accepts the password "s3cret", raises for
// "boom".
class PasswordAuthenticator : public TZAuthenticator
{
public:
    // Reads the current data on each call, so the name follows a login and returns to the default
    // after a failed one.
    QString UserName() override { return AuthData()->GetString(QStringLiteral("USER")); }

protected:
    bool InternalAuthenticate(TQelNode* AAuthData) override
    {
        const QString password = AAuthData->GetString(QStringLiteral("PASSWORD"));
        if (password == QLatin1String("boom"))
            throw EZError(QStringLiteral("check failed"));
        // Written before the result is known, so that a test can show that Authenticate()
        // overrides what a check writes here.
        AuthData()->SetString(QStringLiteral("USER"), QStringLiteral("changed by the check"));
        return password == QLatin1String("s3cret");
    }
    // Names the fields that exist while nobody is logged in. Their values come from "Defaults/" in
    // the configuration, or stay null.
    void InternalDefineAuthData(TQelNode* AAuthData) override
    {
        AAuthData->AddChild(QStringLiteral("USER"));
        AAuthData->AddChild(QStringLiteral("MUST_CHANGE_PASSWORD"));
    }
};

// The lower-case "password" is found as "PASSWORD" by the check, so child names are matched
// without regard to case. The caller owns the node.
std::unique_ptr<TQelNode> supplied(const QString& user, const QString& password)
{
    auto data = std::make_unique<TQelNode>(QStringLiteral("Login"));
    data->AddChild(QStringLiteral("USER"), Variant(user));
    data->AddChild(QStringLiteral("password"), Variant(password));
    data->AddChild(QStringLiteral("SECRET_CODE"), Variant(QStringLiteral("123456")));
    return data;
}

QString expandAuth(TZAuthenticator& auth, const QString& text)
{
    TQelMacroExpansionEngine engine;
    engine.AddExpander(auth.MacroExpander());
    // Expand() changes its argument in place, so it works on a copy.
    QString result = text;
    engine.Expand(result);
    // The expander is obtained from the authenticator, which outlives this engine, so it is taken
    // out before the engine goes.
    engine.RemoveExpander(auth.MacroExpander());
    return result;
}

} // namespace

TEST(ZoppoAuth, TheNullAuthenticatorAcceptsEveryone)
{
    std::unique_ptr<TZAuthenticator> auth(AuthenticatorFactory()->CreateObject(QStringLiteral("Null")));
    // Holds before any login; the data is still empty then.
    EXPECT_TRUE(auth->IsAuthenticated());
    EXPECT_EQ(auth->UserName(), QStringLiteral("PUBLIC"));
    EXPECT_EQ(auth->AuthData()->ChildCount(), 0);
    auto data = supplied(QStringLiteral("anna"), QStringLiteral("pw"));
    EXPECT_TRUE(auth->Authenticate(data.get()));
    EXPECT_EQ(auth->AuthData()->GetString(QStringLiteral("USER")), QStringLiteral("anna"));
    EXPECT_EQ(expandAuth(*auth, QStringLiteral("%Auth:USER%")), QStringLiteral("anna"));
    EXPECT_FALSE(auth->MustChangePassword());
    EXPECT_THROW(auth->IsPasswordMatching(QStringLiteral("a"), QStringLiteral("b")), EAbstractError);
    EXPECT_THROW(auth->ResetPassword(nullptr), EAbstractError);
    // Accepting everyone still requires a node: a null pointer breaks the precondition.
    EXPECT_THROW(auth->Authenticate(nullptr), EAssertionFailed);
}

TEST(ZoppoAuth, SuppliedSecretsAreNeverKept)
{
    PasswordAuthenticator auth;
    auto data = supplied(QStringLiteral("anna"), QStringLiteral("s3cret"));
    ASSERT_TRUE(auth.Authenticate(data.get()));
    EXPECT_TRUE(auth.IsAuthenticated());
    // The check's own change is replaced by the supplied data again.
    EXPECT_EQ(auth.UserName(), QStringLiteral("anna"));
    EXPECT_EQ(auth.AuthData()->FindChild(QStringLiteral("PASSWORD")), nullptr);
    EXPECT_EQ(auth.AuthData()->FindChild(QStringLiteral("SECRET_CODE")), nullptr);
    // A macro for a field that was dropped is left as typed, while USER expands to "anna".
    EXPECT_EQ(expandAuth(auth, QStringLiteral("%Auth:PASSWORD%/%Auth:SECRET_CODE%/%Auth:USER%")),
              QStringLiteral("%Auth:PASSWORD%/%Auth:SECRET_CODE%/anna"));
    // The secrets are removed from the authenticator's data only; the caller's node keeps its
    // password.
    EXPECT_EQ(data->GetString(QStringLiteral("PASSWORD")), QStringLiteral("s3cret"));
}

TEST(ZoppoAuth, ARefusedOrFailedCheckLogsOutWithTheDefaults)
{
    PasswordAuthenticator auth;
    // Set before the first Authenticate(), since a refusal fills the data from these defaults.
    auth.Config()->SetString(QStringLiteral("Defaults/USER"), QStringLiteral("guest"));
    auto wrong = supplied(QStringLiteral("anna"), QStringLiteral("nope"));
    EXPECT_FALSE(auth.Authenticate(wrong.get()));
    EXPECT_FALSE(auth.IsAuthenticated());
    // Just the two defined fields are left, so nothing supplied with the refused login remains.
    ASSERT_EQ(auth.AuthData()->ChildCount(), 2);
    EXPECT_EQ(auth.UserName(), QStringLiteral("guest"));
    EXPECT_TRUE(auth.AuthData()->ChildByName(QStringLiteral("MUST_CHANGE_PASSWORD"))->IsNull());

    // Logs in successfully first, so that the raising check has a login to end.
    auto right = supplied(QStringLiteral("anna"), QStringLiteral("s3cret"));
    ASSERT_TRUE(auth.Authenticate(right.get()));
    auto failing = supplied(QStringLiteral("anna"), QStringLiteral("boom"));
    // The exception reaches the caller, yet the login is already undone.
    EXPECT_THROW(auth.Authenticate(failing.get()), EZError);
    EXPECT_FALSE(auth.IsAuthenticated());
    EXPECT_EQ(auth.UserName(), QStringLiteral("guest"));
}

TEST(ZoppoAuth, MustChangePasswordOnlyForOne)
{
    // Values 2 and -1 are here because a plain non-zero test would accept them; only exactly 1
    // counts, and null means no.
    const std::pair<Variant, bool> cases[] = {
        {Variant(1), true}, {Variant(0), false}, {Variant(2), false}, {Variant(-1), false}, {Variant::Null(), false}};
    for (const auto& [value, expected] : cases) {
        // A new authenticator for each case keeps one value from affecting the next.
        TZNullAuthenticator auth;
        TQelNode data(QStringLiteral("Login"));
        data.AddChild(QStringLiteral("MUST_CHANGE_PASSWORD"), value);
        data.AddChild(QStringLiteral("MUST_CONFIRM_ACCESS"), value);
        auth.Authenticate(&data);
        EXPECT_EQ(auth.MustChangePassword(), expected) << VarToStr(value).toStdString();
        EXPECT_EQ(auth.MustConfirmAccess(), expected);
        EXPECT_FALSE(auth.GetMustInputPIN());
    }
}
