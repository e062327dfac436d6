/*
 * Defines the access privilege product class, which adds wildcard defaults, a trimmed resource URI
 * and a cached parse of that URI to the generated class. The cache is filled by ParsedResourceURI
 * and emptied by the setter, by a fresh read of the object and by Finalize. StartMAccessPrivilege
 * completes the class model before it registers the class.
 */
#include "MAccessPrivilege.h"

#include "PersaPersistence.h"
#include "PzStrUtils.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TCVAccessPrivilege::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCVAccessPrivilege>("TCVAccessPrivilege")
                                     .Parent<MFramework::TAccessPrivilege>()
                                     .Factory<TPersaConnector*>());
    return info;
}

TCVAccessPrivilege::TCVAccessPrivilege(TPersaConnector* connector)
    : MFramework::TAccessPrivilege(connector)
{
}

// Defined here because the header only declares TPzURI, and unique_ptr needs the complete type to
// delete it.
TCVAccessPrivilege::~TCVAccessPrivilege() = default;

void TCVAccessPrivilege::AfterCreate()
{
    MFramework::TAccessPrivilege::AfterCreate();
    // Goes through the override below, so the cached parse is dropped as well.
    SetResourceURI(QStringLiteral("*"));
    SetGrantModes(QStringLiteral("*"));
}

void TCVAccessPrivilege::AfterRetrieve()
{
    MFramework::TAccessPrivilege::AfterRetrieve();
    // A read may have brought another URI, so a parse made before it no longer counts.
    FParsedURI.reset();
}

void TCVAccessPrivilege::Finalize()
{
    MFramework::TAccessPrivilege::Finalize();
    FParsedURI.reset();
}

bool TCVAccessPrivilege::IsActionAllowed(const QString& operationName)
{
    // These two names are refused before the inherited rules are asked, so nothing there can allow
    // them.
    if (SameText(operationName, QStringLiteral("DetachDetail")) ||
        SameText(operationName, QStringLiteral("LinkDetail")))
        return false;
    return MFramework::TAccessPrivilege::IsActionAllowed(operationName);
}

void TCVAccessPrivilege::SetResourceURI(const QString& value)
{
    MFramework::TAccessPrivilege::SetResourceURI(Trim(value));
    FParsedURI.reset();
}

// The object keeps ownership of the result. A caller must not hold the pointer across a change of
// the URI, a new read or Finalize, since each of these deletes it.
TPzURI* TCVAccessPrivilege::ParsedResourceURI()
{
    if (!FParsedURI)
        FParsedURI = std::make_unique<TPzURI>(GetResourceURI());
    return FParsedURI.get();
}

TCVAccessPrivilege* TCVAccessPrivilege::Retrieve(const QString& objectId, bool createIfMissing,
                                                 bool refresh, TPersaConnector* connector,
                                                 TPersaAbstractObjectData* objectData)
{
    return As<TCVAccessPrivilege>(TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing,
                                                           refresh, connector, objectData));
}

void StartMAccessPrivilege()
{
    EnsureProductClassMetadata(QStringLiteral("TCVAccessPrivilege"),
                               QStringLiteral("TAccessPrivilege"));
    PersaRegisterClass(TCVAccessPrivilege::ClassInfo());
}
