#pragma once

// Attributes whose values are other persistent objects: the common base of
// the elements (parts and references) and the containers. It gives the
// required class, the connector, the validation of every object put in and
// the binding of objects to the owning object.

#include "PersaAttribute.h"

#include <memory>

class TPersaConnector;
class TPersaObjectReference;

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

// An attribute that holds one object.
class TPersaElement : public TPersaComplex
{
    TAVORIN_CLASS_INFO

public:
    using TPersaComplex::TPersaComplex;
    ~TPersaElement() override;

    // Reading may create or load the object.
    TPersaObject* Value() { return GetValue(); }
    void SetValue(TPersaObject* object) { SetValueObject(object); }
    virtual bool HasValue() const = 0;

    TPersaObject* GetAsObject() const override;
    void SetAsObject(TPersaObject* value) override;
    bool GetIsNull() const override;
    bool AttachObject(TPersaObject* object) override;
    bool DetachObject(TPersaObject* object) override;

    // The object kept in a blob, in the connector's blob stream format.
    virtual void LoadObjectFromStream(TStream* stream);
    virtual void SaveObjectToStream(TStream* stream);

protected:
    // A new object of the required class in this attribute's connector.
    virtual TPersaObject* CreateObject();
    // One object read from a blob in the connector's blob stream format,
    // with the reader's count; nullptr when the format keeps none.
    TPersaObject* ReadObjectFromStream(TStream* stream);
    virtual TPersaObject* GetValue() = 0;
    // Validates only; the concrete elements store.
    virtual void SetValueObject(TPersaObject* object);
};

// An element that owns its object, which lives inside the owner.
class TPersaPart : public TPersaElement
{
    TAVORIN_CLASS_INFO

public:
    TPersaPart(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaPart() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atPart; }
    bool HasValue() const override { return FValue != nullptr; }
    bool GetIsChanged() const override;
    bool GetIsDefault() const override;
    bool GetAllowOwned() const override;
    void ValidateObject(TPersaObject* object) override;
    void Reset() override;
    void Unchanged() override;
    void Assign(const TPersistent* source) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    TPersaObject* GetValue() override;
    void SetValueObject(TPersaObject* object) override;

private:
    void DropValue();

    TPersaObject* FValue = nullptr;
};

// An element that designates an independent object by class name and Id
// and loads it on demand.
class TPersaReference : public TPersaElement
{
    TAVORIN_CLASS_INFO

public:
    TPersaReference(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaReference() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atReference; }
    TPersaObjectReference* ObjectReference();
    void SetAllowOwned(bool value) { FAllowOwned = value; }
    void SetConnector(TPersaConnector* value);
    bool IsBroken() const;
    const TClassInfo& ObjectClass();
    QString ObjectClassName();
    QString ObjectId();
    bool HasReference();
    bool HasValue() const override;
    void ReferenceObject(const TClassInfo* objectClass, const QString& objectId);
    void ReferenceObject(const QString& objectClassName, const QString& objectId);
    // Drops and releases the loaded instance; class name and Id stay.
    void DestroyObject();

    bool GetAllowOwned() const override { return FAllowOwned; }
    TPersaConnector* GetConnector() const override;
    bool GetIsDefault() const override;
    void ValidateObject(TPersaObject* object) override;
    void Reset() override;
    void Assign(const TPersistent* source) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;
    void LoadObjectFromStream(TStream* stream) override;

protected:
    // The object named by the metadata's default value, or nullptr.
    TPersaObject* CreateObject() override;
    TPersaObject* GetValue() override;
    void SetValueObject(TPersaObject* object) override;
    virtual TPersaObject* RetrieveObject();

private:
    bool FAllowOwned = false;
    TPersaConnector* FConnector = nullptr;
    std::unique_ptr<TPersaObjectReference> FObjectReference;
};

// The object XML text kept in a blob (UTF-8, as it is written there) from
// the stream's position to its end, as the text the XML processor reads.
std::unique_ptr<TPersaStringStream> PersaBlobTextStream(TStream& stream);

void RegisterPersaComplexClasses();
