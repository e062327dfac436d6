/*
 * Keeps the signed-in user's data and runs a sign-in around the check a descendant supplies.
 * Authenticate stores the supplied fields without the secrets, calls the before, check and after
 * hooks in that order, and stores the fields again on success; a refusal or an exception ends in
 * Logout. Defining the data needs virtual calls that a constructor cannot send to a descendant, so
 * it waits for AfterConstruction, guarded by FDefined.
 */
#include "ZoppoAuth.h"

#include "Strings.h"

#include <algorithm>

const TClassInfo& TZAuthenticator::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TZAuthenticator"), &TQelComponent::ClassInfo());
    return info;
}

TAVORIN_DEFINE_CLASS_INFO(TZNullAuthenticator, TZAuthenticator)

namespace {

const QString nullId = QStringLiteral("Null");

std::unique_ptr<TZAuthenticatorRegistry>& registryInstance()
{
    static std::unique_ptr<TZAuthenticatorRegistry> registry;
    return registry;
}

std::unique_ptr<TZAuthenticatorFactory>& factoryInstance()
{
    static std::unique_ptr<TZAuthenticatorFactory> factory;
    return factory;
}

[[noreturn]] void abstractError()
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

} // namespace

// The expander is given the address of the data node, so the node is emptied and refilled in place
// but must not be replaced by another object.
TZAuthenticator::TZAuthenticator()
    : FAuthData(std::make_unique<TQelNode>()),
      FMacroExpander(std::make_unique<TQelTreeMacroExpander>(FAuthData.get(), QStringLiteral("Auth")))
{
}

TZAuthenticator::~TZAuthenticator()
{
    // The expander points at the data node and therefore goes first.
    FMacroExpander.reset();
    FAuthData.reset();
}

void TZAuthenticator::AfterConstruction()
{
    if (FDefined)
        return;
    // Set before defining, so a descendant that calls AuthData while defining its fields does not
    // start the definition again.
    FDefined = true;
    DefineAuthData(FAuthData.get());
}

TQelNode* TZAuthenticator::AuthData()
{
    AfterConstruction();
    return FAuthData.get();
}

void TZAuthenticator::DefineAuthData(TQelNode* AAuthData)
{
    Assert(AAuthData != nullptr, QStringLiteral("TZAuthenticator.DefineAuthData: Assigned(AAuthData)"));
    InternalDefineAuthData(AAuthData);
    ApplyAuthDataDefaults(AAuthData);
}

void TZAuthenticator::ApplyAuthDataDefaults(TQelNode* AAuthData)
{
    TQelTree* config = Config();
    // A field named USER_NAME is assigned from the node Defaults/USER_NAME. Only fields the
    // descendant has already defined are visited.
    for (TQelNode* field : AAuthData->NodeList())
        field->AssignValue(config->FindNode(QStringLiteral("Defaults/") + field->Name()));
}

QStringList TZAuthenticator::SecretFieldNames() const
{
    return {QStringLiteral("PASSWORD"), QStringLiteral("SECRET_CODE")};
}

void TZAuthenticator::KeepCopyOf(TQelNode* AAuthData)
{
    FAuthData->Assign(AAuthData);
    const QStringList secrets = SecretFieldNames();
    // Counting down keeps the remaining indexes valid while children are removed. Names are
    // compared without regard to case, so "password" goes too; only direct children are examined.
    for (int i = FAuthData->ChildCount() - 1; i >= 0; --i) {
        TQelNode* field = FAuthData->GetChild(i);
        if (std::any_of(secrets.begin(), secrets.end(),
                        [field](const QString& name) { return SameText(field->Name(), name); }))
            FAuthData->RemoveChild(field);
    }
}

bool TZAuthenticator::Authenticate(TQelNode* AAuthData)
{
    Assert(AAuthData != nullptr, QStringLiteral("TZAuthenticator.Authenticate: Assigned(AAuthData)"));
    AfterConstruction();
    bool result = false;
    try {
        // Kept before the check, so the hooks and macros can already read the supplied fields,
        // without the secrets.
        KeepCopyOf(AAuthData);
        BeforeAuthenticate(AAuthData);
        result = InternalAuthenticate(AAuthData);
        // Set before the after hook, which can then rely on the base IsAuthenticated.
        FIsAuthenticated = result;
        if (result) {
            AfterAuthenticate(AAuthData);
            // The hooks may have added or changed fields in the supplied node, so it is copied
            // again, and the secrets are removed again.
            KeepCopyOf(AAuthData);
        }
    } catch (...) {
        // An exception from a hook leaves nobody signed in, and the caller still receives it.
        Logout();
        throw;
    }
    if (!result)
        Logout();
    return result;
}

void TZAuthenticator::ClearAuthData()
{
    // Old fields are removed before defining, so nothing of the previous user is left among them.
    FAuthData->ClearChildren();
    DefineAuthData(FAuthData.get());
}

void TZAuthenticator::Logout()
{
    // ClearAuthData defines the data itself; with the flag set, the next AuthData call does not do
    // it a second time.
    FDefined = true;
    ClearAuthData();
    FIsAuthenticated = false;
}

bool TZAuthenticator::MustChangePassword()
{
    // A missing field reads as 0, and only 1 means yes. The next two flags follow the same rule.
    return AuthData()->GetInteger(QStringLiteral("MUST_CHANGE_PASSWORD"), 0) == 1;
}

bool TZAuthenticator::MustConfirmAccess()
{
    return AuthData()->GetInteger(QStringLiteral("MUST_CONFIRM_ACCESS"), 0) == 1;
}

bool TZAuthenticator::GetMustInputPIN()
{
    return AuthData()->GetInteger(QStringLiteral("MUST_INPUT_PIN"), 0) == 1;
}

void TZAuthenticator::ResetPassword(TQelNode*)
{
    // Not available in the base class: a descendant that offers this operation must override it.
    // The same holds for the two methods below.
    abstractError();
}

void TZAuthenticator::QRGenerate(TQelNode*)
{
    abstractError();
}

bool TZAuthenticator::IsPasswordMatching(const QString&, const QString&)
{
    abstractError();
}

TZAuthenticator* TZAuthenticatorFactory::CreateObject(const QString& AClassId)
{
    std::unique_ptr<TObject> object(TQelFactory::CreateObject(AClassId));
    auto* authenticator = dynamic_cast<TZAuthenticator*>(object.get());
    Assert(authenticator != nullptr, QStringLiteral("TZAuthenticatorFactory.CreateObject: Result is TZAuthenticator"));
    // The object is complete here, so the virtual definition methods reach the descendant. If this
    // throws, the smart pointer still frees the object.
    authenticator->AfterConstruction();
    object.release();
    return authenticator;
}

TZAuthenticatorRegistry* AuthenticatorRegistry()
{
    auto& registry = registryInstance();
    if (!registry)
        registry = std::make_unique<TZAuthenticatorRegistry>();
    return registry.get();
}

TZAuthenticatorFactory* AuthenticatorFactory()
{
    auto& factory = factoryInstance();
    if (!factory)
        factory = std::make_unique<TZAuthenticatorFactory>(AuthenticatorRegistry());
    return factory.get();
}

void RegisterZoppoAuthenticators()
{
    if (!AuthenticatorRegistry()->HasClass(nullId))
        AuthenticatorRegistry()->RegisterClass(nullId, &TZNullAuthenticator::ClassInfo());
}

void UnregisterZoppoAuthenticators()
{
    // The factory was built with a pointer to the registry, so it is dropped first.
    factoryInstance().reset();
    registryInstance().reset();
}
