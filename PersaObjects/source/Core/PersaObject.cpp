#include "PersaObject.h"

#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "Reflection.h"

const TClassInfo& TPersaObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObject>("TPersaObject")
                                     .Parent<TPersaAbstractObject>()
                                     .Factory()
                                     .Factory<TPersaConnector*>());
    return info;
}

TPersaObject::TPersaObject(TPersaConnector* connector) : TPersaAbstractObject(connector)
{
}

TPersaObject::~TPersaObject() = default;

TPersaConnector* TPersaObject::Connector() const
{
    return static_cast<TPersaConnector*>(TPersaAbstractObject::Connector());
}

void TPersaObject::SetPersistentId(const QString& value)
{
    FPersistentId = value;
    if (value.isEmpty())
        return;
    DisableChanges();
    struct Enable {
        TPersaObject* object;
        ~Enable() { object->EnableChanges(); }
    } enable{this};
    SetId(value);
}

void TPersaObject::EnableChanges()
{
    if (FChangesDisabledCount > 0)
        --FChangesDisabledCount;
}

TPersaClassMetadata* TPersaObject::Metadata() const
{
    return PersaFindClassMetadata(ClassName());
}

QString TPersaObject::ReformatID(const TClassInfo& objectClass, const QString& id)
{
    const TMethodInfo* method = objectClass.FindClassMethod(QStringLiteral("ReformatID"));
    if (method && method->HasSignature<QString, QString>())
        return method->InvokeClass<QString, QString>(objectClass, id);
    return id;
}

bool TPersaObject::PrimaryKeyText(const TPersaAttributeMetadata&, QString&) const
{
    return false;
}

void TPersaObject::ResetAttributes()
{
}

void TPersaObject::ApplyState()
{
}

void TPersaObject::RestoreState()
{
}

void TPersaObject::Store(TPersaConflictAction)
{
}
