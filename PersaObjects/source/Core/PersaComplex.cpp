#include "PersaComplex.h"

#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "Reflection.h"

const TClassInfo& TPersaComplex::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaComplex>("TPersaComplex").Parent<TPersaAttribute>());
    return info;
}

TPersaComplex::TPersaComplex(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaAttribute(owner, metadata)
{
}

TPersaComplex::~TPersaComplex() = default;

const TClassInfo& TPersaComplex::RequiredClass() const
{
    if (const TPersaAttributeMetadata* metadata = Metadata())
        if (const TClassInfo* objectClass = metadata->ObjectClass())
            return *objectClass;
    return TPersaObject::ClassInfo();
}

QString TPersaComplex::RequiredClassName() const
{
    if (const TPersaAttributeMetadata* metadata = Metadata())
        return metadata->ObjectClassName().isEmpty() ? QStringLiteral("TPersaObject") : metadata->ObjectClassName();
    return QStringLiteral("TPersaObject");
}

TPersaConnector* TPersaComplex::GetConnector() const
{
    if (TPersaObject* owner = Owner())
        if (TPersaConnector* connector = owner->Connector())
            return connector;
    TComponent* fallback = nullptr;
    PersaResolveConnector(fallback);
    auto* connector = dynamic_cast<TPersaConnector*>(fallback);
    if (!connector)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    return connector;
}

void TPersaComplex::RaiseInvalidClass(const QString& className) const
{
    throw EPersaValidationError(
        QStringLiteral("Oggetto della classe %s non valido nell'attributo %s('%s'). Richiesta classe %s"),
        {className, ClassName(), Name(), RequiredClassName()});
}

void TPersaComplex::ValidateObject(TPersaObject* object)
{
    if (!object)
        return;
    if (!object->InheritsFrom(RequiredClass()))
        RaiseInvalidClass(object->ClassName());
    if (Owner() && object->Connector() != Connector())
        throw EPersaValidationError(
            QStringLiteral("Connettore non valido per l'oggetto %s('%s') nell'attributo %s('%s')"),
            {object->ClassName(), object->Id(), ClassName(), Name()});
}

void RegisterPersaComplexClasses()
{
    RegisterClass(TPersaComplex::ClassInfo());
}
