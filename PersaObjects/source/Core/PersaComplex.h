#pragma once

// Attributes whose values are other persistent objects: the common base of
// the elements (parts and references) and the containers. It gives the
// required class, the connector, the validation of every object put in and
// the binding of objects to the owning object.

#include "PersaAttribute.h"

class TPersaConnector;

class TPersaComplex : public TPersaAttribute
{
    TAVORIN_CLASS_INFO

public:
    TPersaComplex(TPersaAbstractObject* owner, TCollectionItem* metadata);
    ~TPersaComplex() override;

    TPersaConnector* Connector() const { return GetConnector(); }
    bool AllowOwned() const { return GetAllowOwned(); }
    // The metadata's object class; TPersaObject without metadata.
    const TClassInfo& RequiredClass() const;
    // The metadata's object class name; "TPersaObject" without metadata.
    QString RequiredClassName() const;

    virtual bool GetAllowOwned() const { return false; }
    // The owner's connector, else the default connector; EPersaError
    // "Connettore non assegnato" when there is none.
    virtual TPersaConnector* GetConnector() const;
    // nullptr passes; else the class and (with an owner) the connector are
    // checked; EPersaValidationError when they do not fit.
    virtual void ValidateObject(TPersaObject* object);
    // Bind or unbind an object held by the owner; False in the base.
    virtual bool AttachObject(TPersaObject*) { return false; }
    virtual bool DetachObject(TPersaObject*) { return false; }

protected:
    // EPersaValidationError "Oggetto della classe %s non valido nell'attributo ..."
    [[noreturn]] void RaiseInvalidClass(const QString& className) const;
};

void RegisterPersaComplexClasses();
