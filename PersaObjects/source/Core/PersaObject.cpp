#include "PersaObject.h"

#include "PersaConnector.h"
#include "PersaPersistence.h"
#include "Reflection.h"

const TClassInfo& TPersaObject::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaObject>("TPersaObject")
                                     .Parent<TPersaAbstractObject>()
                                     .Factory()
                                     .Factory<TComponent*>());
    return info;
}

TPersaObject::TPersaObject(TComponent* connector) : TPersaAbstractObject(connector)
{
}

TPersaObject::~TPersaObject()
{
    // The stores hold no reference: a dying object leaves every cache and
    // transaction list that knows it. The class of a dying object is no
    // longer its own, so the stores are searched for this very instance.
    TPersaConnector* connector = Connector();
    if (!connector)
        return;
    connector->RemoveTransactedObject(this);
    if (!IsPersistent())
        return;
    TPersaObjectStores* stores = connector->ObjectStores();
    for (int i = 0; i < stores->Count(); ++i)
        if (stores->Items(i)->Find(FPersistentId) == this)
            stores->Items(i)->ObjectDestroyed(this);
}

TPersaConnector* TPersaObject::Connector() const
{
    return dynamic_cast<TPersaConnector*>(TPersaAbstractObject::Connector());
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

void TPersaObject::DoAttributeChanged(TPersaAttribute* attribute)
{
    if (ChangesDisabled())
        return;
    AttributeChanged(attribute);
    if (OnAttributeChanged)
        OnAttributeChanged(this, attribute);
    Changed();
}

void TPersaObject::Changed()
{
    ++FChangeCount;
}

void TPersaObject::AttributeChanged(TPersaAttribute*)
{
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
