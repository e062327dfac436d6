/*
 * Extends the framework's user with a derived description and Id, rights that depend on
 * CurrentUser, and password handling around each store. A password is remembered when read,
 * encoded before storing if it has changed, and remembered again afterwards. Encoding and checking
 * both go through ApplyPasswordEncoding, so stored and typed passwords are comparable only while
 * the same PasswordEncodeHook is in place. StartMUser installs that hook and must therefore run
 * before users are stored or checked.
 */
#include "MUser.h"

#include "DateTime.h"
#include "Exceptions.h"
#include "Format.h"
#include "PersaPersistence.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"
#include "UFrameWorkConst.h"

#include <QRegularExpression>
#include "PzMultiLanguage.h"

namespace MUserMessages {

// Both texts end in a line break, so the first failed rule appended by CheckPasswordRules starts
// on its own line.
QString ERR_PASSWORD_NON_SICURA()
{
    return GetMsgMultiLanguage(QStringLiteral("MUser"), QStringLiteral("ERR_PASSWORD_NON_SICURA"),
                               QStringLiteral("Password non sicura:\r\n"),
                               QStringLiteral("Password not safe:\r\n"));
}

} // namespace MUserMessages


TCVUser* CurrentUser = nullptr;
TPasswordCheckHook PasswordCheckHook = nullptr;
TTextTransformHook TextTransformHook = nullptr;
TPasswordRulesHook PasswordRulesHook = nullptr;
TPasswordEncodeHook PasswordEncodeHook = nullptr;

const TClassInfo& TCVUser::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCVUser>("TCVUser")
                                     .Parent<MFramework::TUser>()
                                     .Factory<TPersaConnector*>());
    return info;
}

void TCVUser::AfterCreateAttributes()
{
    MFramework::TUser::AfterCreateAttributes();
    _LastName->SetRequired(true);
}

// The copy is taken after the inherited step and is what BeforeStore compares with to recognise a
// newly typed password.
void TCVUser::AfterRetrieve()
{
    MFramework::TUser::AfterRetrieve();
    FStoredPassword = GetPassword();
}

void TCVUser::BeforeStore()
{
    MFramework::TUser::BeforeStore();
    // Zero counts as not yet set, so later stores keep the first date.
    if (GetCreationDate() == 0)
        SetCreationDate(Now());
    // A password typed since the user was read is stored as its digest.
    const QString password = GetPassword();
    // An untouched password equals the copy and is left alone, since encoding a digest again would
    // make the user's real password fail. On a new user the copy is empty, so any non-empty
    // password is encoded.
    if (!password.isEmpty() && password != FStoredPassword)
        SetPassword(ApplyPasswordEncoding(password));
}

// The encoded value becomes the new reference; without this, storing the same object twice would
// encode its digest a second time.
void TCVUser::AfterStore()
{
    MFramework::TUser::AfterStore();
    FStoredPassword = GetPassword();
}

// Rights come in three steps: a system user may edit all five attributes, an administrator only
// password, profile and language, anyone else none of them. Without a current user the inherited
// flags stay.
void TCVUser::UpdateAttributes()
{
    MFramework::TUser::UpdateAttributes();
    if (!CurrentUser || !_Password)
        return;
    const bool system = CurrentUser->GetSystem();
    const bool manager = system || CurrentUser->GetAdministrator();
    _Password->SetReadOnly(!manager);
    _Profile->SetReadOnly(!manager);
    _Language->SetReadOnly(!manager);
    _Administrator->SetReadOnly(!system);
    _System->SetReadOnly(!system);
}

// "Rossi Mario " gives the Id "Rossi_Mario". Once the Id is filled, later changes of description
// leave it alone, so it can serve as a stable key.
void TCVUser::SetDescription(const QString& value)
{
    MFramework::TUser::SetDescription(value);
    // The Id is made from the description as stored (trimmed): blanks at the
    // ends would give it leading or trailing underscores.
    if (Id().isEmpty())
        SetId(Trim(value).replace(u' ', u'_'));
}

void TCVUser::AdjustSelectOption(TObject* option, bool& value) const
{
    // The inherited call may write to value, so the fixed answer has to come after it.
    MFramework::TUser::AdjustSelectOption(option, value);
    value = true;
}

void TCVUser::AdjustClassOption(TObject* option, bool& value) const
{
    MFramework::TUser::AdjustClassOption(option, value);
    value = false;
}

bool TCVUser::IsActionAllowed(const QString& operationName)
{
    // The workbench has no login: without a current user nothing changes.
    if (!CurrentUser)
        return MFramework::TUser::IsActionAllowed(operationName);
    // System is tested before administrator, so a user with both flags gets the wider right.
    if (CurrentUser->GetSystem())
        return true;
    if (CurrentUser->GetAdministrator())
        return SameText(operationName, QStringLiteral("Edit"));
    return false;
}

void TCVUser::SetLastName(const QString& value)
{
    MFramework::TUser::SetLastName(value);
    RebuildDescription();
}

void TCVUser::SetFirstName(const QString& value)
{
    MFramework::TUser::SetFirstName(value);
    RebuildDescription();
}

void TCVUser::RebuildDescription()
{
    SetDescription(Trim(GetLastName() + u' ' + GetFirstName()));
}

TCVUser* TCVUser::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                           TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return As<TCVUser>(TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh,
                                                connector, objectData));
}

void SetPasswordCheckHook(TPasswordCheckHook hook)
{
    PasswordCheckHook = hook;
}

void SetTextTransformHook(TTextTransformHook hook)
{
    TextTransformHook = hook;
}

void SetPasswordRulesHook(TPasswordRulesHook hook)
{
    PasswordRulesHook = hook;
}

void SetPasswordEncodeHook(TPasswordEncodeHook hook)
{
    PasswordEncodeHook = hook;
}

namespace {

// Equal texts, in a time that does not depend on where they differ.
bool SameSecret(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8(), y = b.toUtf8();
    // Differing lengths already set a bit here, so a text and the same text followed by a zero
    // byte do not match, although missing bytes count as zero below.
    unsigned difference = unsigned(x.size() ^ y.size());
    const qsizetype n = std::max(x.size(), y.size());
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned cx = i < x.size() ? quint8(x.at(i)) : 0u;
        const unsigned cy = i < y.size() ? quint8(y.at(i)) : 0u;
        // Differences are gathered with no early exit, so the number of rounds depends only on the
        // longer length.
        difference |= cx ^ cy;
    }
    return difference == 0;
}

} // namespace

bool CheckUserPassword(const QString& userName, const QString& storedPassword,
                       const QString& typedPassword)
{
    if (userName.isEmpty())
        throw EDatabaseError(Format(UFrameWorkConst::NOTFOUND_USER(), {userName}));
    // Must precede the comparison: without an encoding hook, an empty typed password would equal
    // an empty stored one.
    if (storedPassword.isEmpty())
        return false;
    return SameSecret(storedPassword, ApplyPasswordEncoding(typedPassword));
}

void ReverseText(TObject*, QString& text)
{
    QString reversed;
    reversed.reserve(text.size());
    for (qsizetype i = text.size(); i > 0;) {
        --i;
        // Walking backwards meets the low surrogate first, so the pair is appended high then low
        // and the index moves one further. For "a" plus a pair, i starts at 2, the pair is copied,
        // and "a" follows at index 0.
        if (i > 0 && text.at(i).isLowSurrogate() && text.at(i - 1).isHighSurrogate()) {
            reversed += text.at(i - 1);
            reversed += text.at(i);
            --i;
        } else {
            reversed += text.at(i);
        }
    }
    text = reversed;
}

bool CheckPasswordStrength(TObject*, const QString& password, bool& valid, QString& message)
{
    // Seven UTF-16 code units fail and eight pass.
    valid = CheckPasswordRules(password, message, TPasswordRules{TPasswordRule::prLength});
    return valid;
}

void EncodePassword(QString& password)
{
    password = MD5HexString(password);
}

QString ApplyPasswordEncoding(const QString& password)
{
    // The hook edits its argument in place, so it is given a copy.
    QString result = password;
    if (PasswordEncodeHook)
        PasswordEncodeHook(result);
    return result;
}

bool CheckPasswordRules(const QString& password, QString& message, TPasswordRules rules)
{
    static const QRegularExpression lower(QStringLiteral("[a-z]"));
    static const QRegularExpression upper(QStringLiteral("[A-Z]"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    static const QRegularExpression special(QStringLiteral("[!#%&*@]"));
    // Message is a function pointer, so a text is fetched only for a rule that fails.
    struct Rule
    {
        TPasswordRule Rule;
        bool Passed;
        QString (*Message)();
    };
    // The table order is the order of the messages. Every test is evaluated, and the loop then
    // drops those not asked for.
    const Rule table[] = {
        {TPasswordRule::prLength, password.size() >= 8, &UFrameWorkConst::PWD_RULE_LENGTH},
        {TPasswordRule::prLowerChar, password.contains(lower),
         &UFrameWorkConst::PWD_RULE_LOWER_CHAR},
        {TPasswordRule::prUpperChar, password.contains(upper),
         &UFrameWorkConst::PWD_RULE_UPPER_CHAR},
        {TPasswordRule::prNumber, password.contains(digit), &UFrameWorkConst::PWD_RULE_NUMBER},
        {TPasswordRule::prSpecialChar, password.contains(special),
         &UFrameWorkConst::PWD_RULE_SPECIAL_CHAR},
    };
    // Emptied first because an empty message is what signals success at the end. With the length
    // and number rules, "abc" fails both and yields the heading, the length text, a line break and
    // the number text.
    message.clear();
    for (const Rule& rule : table) {
        if (!rules.Contains(rule.Rule) || rule.Passed)
            continue;
        if (!message.isEmpty())
            message += QStringLiteral("\r\n");
        message += rule.Message();
    }
    if (!message.isEmpty())
        message = MUserMessages::ERR_PASSWORD_NON_SICURA() + message;
    return message.isEmpty();
}

void StartMUser()
{
    // The metadata is ensured before the class is registered, as in StartMProfile.
    EnsureProductClassMetadata(QStringLiteral("TCVUser"), QStringLiteral("TUser"));
    PersaRegisterClass(TCVUser::ClassInfo());
    SetPasswordCheckHook(&CheckUserPassword);
    SetTextTransformHook(&ReverseText);
    SetPasswordRulesHook(&CheckPasswordStrength);
    SetPasswordEncodeHook(&EncodePassword);
}
