#pragma once

#include "Exceptions.h"
#include "QelClasses.h"
#include "QelTree.h"
#include "ZoppoTypes.h"

#include <QString>
#include <QStringList>
#include <memory>

// Raised by an operation a class leaves to its descendants.

// Keeps the current user's authentication data, checks supplied data and
// gives the user name and flags the framework reads. Macros "%Auth:name%"
// read the kept data; fields marked secret are never kept, so no macro can
// reach a supplied password.
class TZAuthenticator : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TZAuthenticator();
    ~TZAuthenticator() override;

    // Defines the authentication data; the factory calls it right after
    // making the object, and the first use of AuthData does when nobody did.
    void AfterConstruction();
    TQelNode* AuthData();
    TQelMacroExpander* MacroExpander() const { return FMacroExpander.get(); }

    void DefineAuthData(TQelNode* AAuthData);
    bool Authenticate(TQelNode* AAuthData);

    virtual bool IsAuthenticated() { return FIsAuthenticated; }
    virtual bool IsBCrypted() { return FIsBCrypted; }
    void SetIsBCrypted(bool AValue) { FIsBCrypted = AValue; }
    virtual bool IsClearPassword() { return true; }
    virtual QString UserName() { return QStringLiteral("PUBLIC"); }
    virtual QString Password() { return QString(); }
    virtual void SetPassword(const QString&) {}
    virtual QString SecretCode() { return QString(); }
    virtual bool MustChangePassword();
    virtual bool MustConfirmAccess();
    virtual bool GetMustInputPIN();
    virtual void Logout();
    virtual void ResetPassword(TQelNode* AParams);
    virtual void QRGenerate(TQelNode* AParams);
    virtual bool IsPasswordMatching(const QString& ASuppliedPasswordHash, const QString& AStoredPasswordHash);
    virtual bool CanBypassURLParam(const QString& AParamName) { return false; }

    // The fields of supplied data that are never kept: the password and the
    // secret code; a descendant may name more.
    virtual QStringList SecretFieldNames() const;

protected:
    virtual void BeforeAuthenticate(TQelNode* AAuthData) {}
    virtual void AfterAuthenticate(TQelNode* AAuthData) {}
    virtual bool InternalAuthenticate(TQelNode* AAuthData) = 0;
    virtual void InternalDefineAuthData(TQelNode* AAuthData) = 0;
    virtual void ApplyAuthDataDefaults(TQelNode* AAuthData);

private:
    void ClearAuthData();
    void KeepCopyOf(TQelNode* AAuthData);

    std::unique_ptr<TQelNode> FAuthData;
    std::unique_ptr<TQelTreeMacroExpander> FMacroExpander;
    bool FIsAuthenticated = false;
    bool FIsBCrypted = false;
    bool FDefined = false;
};

// Accepts everyone as "PUBLIC".
class TZNullAuthenticator : public TZAuthenticator
{
    TAVORIN_CLASS_INFO
public:
    bool IsAuthenticated() override { return true; }

protected:
    bool InternalAuthenticate(TQelNode*) override { return true; }
    void InternalDefineAuthData(TQelNode*) override {}
};

class TZAuthenticatorRegistry : public TQelRegistry
{
};

class TZAuthenticatorFactory : public TQelFactory
{
public:
    explicit TZAuthenticatorFactory(TQelRegistry* ARegistry) : TQelFactory(ARegistry) {}
    // The caller owns the authenticator.
    TZAuthenticator* CreateObject(const QString& AClassId);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TZAuthenticatorFactory"); }
};

TZAuthenticatorRegistry* AuthenticatorRegistry();
TZAuthenticatorFactory* AuthenticatorFactory();
void RegisterZoppoAuthenticators();
void UnregisterZoppoAuthenticators();
