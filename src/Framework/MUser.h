#pragma once

// The product class of a user, the current user, the password rules and
// the four password hooks of the application framework.
//
// Passwords are stored as the lower-case hexadecimal MD5 digest of the text
// (the form the framework's run time checks these files against; a weak
// digest, kept for that reason). A user whose password changed since it was
// read is stored with the digest, never the text.

#include "MFramework.h"
#include "Set.h"

#include <QString>

class TCVUser : public MFramework::TUser
{
    TAVORIN_CLASS_INFO

public:
    explicit TCVUser(TPersaConnector* connector = nullptr)
        : MFramework::TUser(connector)
    {
    }

    void UpdateAttributes() override;
    // Trimmed; also the Id, blanks turned into "_", while the Id is empty.
    void SetDescription(const QString& value) override;
    void AdjustSelectOption(TObject* option, bool& value) const override;
    void AdjustClassOption(TObject* option, bool& value) const override;
    // Decided by CurrentUser; without one, the inherited answer.
    bool IsActionAllowed(const QString& operationName) override;
    // Both rebuild the description: last name, a blank, first name, trimmed.
    void SetLastName(const QString& value) override;
    void SetFirstName(const QString& value) override;

    static TCVUser* Retrieve(const QString& objectId, bool createIfMissing = false,
                             bool refresh = false, TPersaConnector* connector = nullptr,
                             TPersaAbstractObjectData* objectData = nullptr);

protected:
    void AfterCreateAttributes() override;
    void AfterRetrieve() override;
    void AfterStore() override;
    void BeforeStore() override;

private:
    void RebuildDescription();
    // The password as it was read or last stored.
    QString FStoredPassword;
};

// The logged-in user; nothing in the workbench sets it.
extern TCVUser* CurrentUser;

enum class TPasswordRule { prLength, prLowerChar, prUpperChar, prNumber, prSpecialChar };
TAVORIN_ENUM_NAMES(TPasswordRule, "prLength", "prLowerChar", "prUpperChar", "prNumber",
                   "prSpecialChar");
using TPasswordRules = TSet<TPasswordRule>;

// The hooks (plain routines; nullptr until the start-up installs them).
using TPasswordCheckHook = bool (*)(const QString& userName, const QString& storedPassword,
                                    const QString& typedPassword);
using TTextTransformHook = void (*)(TObject* sender, QString& text);
using TPasswordRulesHook = bool (*)(TObject* sender, const QString& password, bool& valid,
                                    QString& message);
using TPasswordEncodeHook = void (*)(QString& password);

extern TPasswordCheckHook PasswordCheckHook;
extern TTextTransformHook TextTransformHook;
extern TPasswordRulesHook PasswordRulesHook;
extern TPasswordEncodeHook PasswordEncodeHook;
void SetPasswordCheckHook(TPasswordCheckHook hook);
void SetTextTransformHook(TTextTransformHook hook);
void SetPasswordRulesHook(TPasswordRulesHook hook);
void SetPasswordEncodeHook(TPasswordEncodeHook hook);

// True when the typed password is the stored one: the stored digest is
// compared, in constant time, with the encoding of the typed text, never
// with the text itself; an empty stored password never matches. An empty
// user name raises EDatabaseError NOTFOUND_USER.
bool CheckUserPassword(const QString& userName, const QString& storedPassword,
                       const QString& typedPassword);
// The characters of `text` in reverse order (a character of two code units
// stays whole). A string utility, used for no secret.
void ReverseText(TObject* sender, QString& text);
// The length rule alone; the result also goes to `valid`.
bool CheckPasswordStrength(TObject* sender, const QString& password, bool& valid, QString& message);
// `password` becomes its lower-case hexadecimal MD5 digest.
void EncodePassword(QString& password);
// The password through PasswordEncodeHook, unchanged without one.
QString ApplyPasswordEncoding(const QString& password);
// True when the password passes every rule of `rules`; otherwise `message`
// holds "Password non sicura:" and the message of every rule it fails, one
// per line (CR LF).
bool CheckPasswordRules(const QString& password, QString& message, TPasswordRules rules);

// Registers TCVUser and installs the four hooks.
void StartMUser();
