/*
 * Defines the access role product class, which lets the privileges be cloned with a role and
 * describes a role by its Id. The handling of the privileges themselves stays in the generated
 * parent class.
 */
#include "MAccessRole.h"

#include "PersaPersistence.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TCVAccessRole::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TCVAccessRole>("TCVAccessRole")
                                     .Parent<MFramework::TAccessRole>()
                                     .Factory<TPersaConnector*>());
    return info;
}

void TCVAccessRole::CanCloneAttribute(TPersaAttribute* attribute, bool& canClone)
{
    MFramework::TAccessRole::CanCloneAttribute(attribute, canClone);
    // Runs after the inherited decision so that it can overrule a refusal for this one attribute;
    // for others, and for a null attribute, the inherited answer stands.
    if (attribute && SameText(attribute->Name(), QStringLiteral("AccessPrivileges")))
        canClone = true;
}

QString TCVAccessRole::GetDetailDescription()
{
    return Id();
}

TCVAccessRole* TCVAccessRole::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,
                                       TPersaConnector* connector,
                                       TPersaAbstractObjectData* objectData)
{
    return As<TCVAccessRole>(TPzPersaObject::Retrieve(ClassInfo(), objectId, createIfMissing,
                                                      refresh, connector, objectData));
}

void StartMAccessRole()
{
    // The model record comes first, then the registration; both steps are repeated when the
    // library start is run again.
    EnsureProductClassMetadata(QStringLiteral("TCVAccessRole"), QStringLiteral("TAccessRole"));
    PersaRegisterClass(TCVAccessRole::ClassInfo());
}
