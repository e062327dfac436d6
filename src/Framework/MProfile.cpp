/*
 * Adds a product profile class to the framework's persistence: StartMProfile registers it,
 * Retrieve finds objects through its class info, and the access cache belongs to the single
 * object. StartMProfile has to run before code that relies on the class being registered.
 */
#include "MProfile.h"

#include "PersaPersistence.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TCVProfile::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCVProfile>("TCVProfile")
                                     .Parent<MFramework::TProfile>()
                                     .Factory<TPersaConnector*>());
    return info;
}

TCVProfile::TCVProfile(TPersaConnector* connector)
    : MFramework::TProfile(connector)
{
}

TCVProfile::~TCVProfile() = default;

void TCVProfile::CanCloneAttribute(TPersaAttribute* attribute, bool& canClone)
{
    // The inherited answer is taken first and stands for other attributes; only AccessRoles is
    // then forced to true, so reversing the order could lose it.
    MFramework::TProfile::CanCloneAttribute(attribute, canClone);
    if (attribute && SameText(attribute->Name(), QStringLiteral("AccessRoles")))
        canClone = true;
}

TAccessGrantedCache* TCVProfile::AccessGrantedCache()
{
    // Later calls return the same cache, so callers must not delete it.
    if (!FAccessGrantedCache)
        FAccessGrantedCache = std::make_unique<TAccessGrantedCache>();
    return FAccessGrantedCache.get();
}

TCVProfile* TCVProfile::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                 TPersaConnector* connector, TPersaAbstractObjectData* objectData)
{
    return As<TCVProfile>(TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing, refresh,
                                                   connector, objectData));
}

void StartMProfile()
{
    EnsureProductClassMetadata(QStringLiteral("TCVProfile"), QStringLiteral("TProfile"));
    PersaRegisterClass(TCVProfile::ClassInfo());
}
