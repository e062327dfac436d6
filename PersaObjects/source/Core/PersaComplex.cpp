/*
 * Stores, checks, copies and streams the objects that an attribute points to. An object put in
 * goes through SetValueObject, which in the concrete elements validates it, stores it and marks
 * the attribute changed; reading goes through GetValue, which may create or load it. TPersaPart
 * frees the object it holds, while TPersaReference keeps a class name, an Id and perhaps a loaded
 * instance in a TPersaObjectReference made on first need. The blob code in TPersaElement serves
 * both, and its cleanup depends on whether the element already holds the object when an exception
 * arrives.
 */
#include "PersaComplex.h"

#include "CodePage1252.h"

#include "PersaConnector.h"
#include "PersaObjectReference.h"
#include "PersaReader.h"
#include "PersaWriter.h"
#include "PersaXML.h"
#include "Streams.h"
#include "Strings.h"
#include "PersaPersistence.h"
#include "Reflection.h"

const TClassInfo& TPersaComplex::ClassInfo()
{
    // A function-local static is built once, on the first call, and keeps one address. That
    // address serves as the identity of the class: TPersaPart::GetIsDefault compares class infos
    // by pointer.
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
    // Metadata that yields no class info also ends at TPersaObject, and ValidateObject then
    // accepts an object of any TPersaObject class.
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
    // The default connector is handed over as a plain TComponent. A null fallback casts to null as
    // well, so a missing default and one of another type end in the same error.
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
    // Without an owner the connectors are not compared, so a free-standing attribute can take an
    // object from any connector.
    if (Owner() && object->Connector() != Connector())
        throw EPersaValidationError(
            QStringLiteral("Connettore non valido per l'oggetto %s('%s') nell'attributo %s('%s')"),
            {object->ClassName(), object->Id(), ClassName(), Name()});
}


// ---- TPersaElement ------------------------------------------------------------------------

const TClassInfo& TPersaElement::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaElement>("TPersaElement").Parent<TPersaComplex>());
    return info;
}

TPersaElement::~TPersaElement() = default;

TPersaObject* TPersaElement::GetAsObject() const
{
    // The getter is const, but GetValue may create a part or load a reference, hence the cast.
    return const_cast<TPersaElement*>(this)->GetValue();
}

void TPersaElement::SetAsObject(TPersaObject* value)
{
    SetValueObject(value);
}

bool TPersaElement::GetIsNull() const
{
    // Asks HasValue and not GetValue, so that testing for null neither creates a part nor loads a
    // reference.
    return UseNullFlag() && !HasValue();
}

bool TPersaElement::AttachObject(TPersaObject* object)
{
    SetValueObject(object);
    // SetValueObject of this class stores nothing, so the result is read back from the element.
    // Attaching nullptr clears the element and returns false.
    return HasValue() && GetValue() == object;
}

bool TPersaElement::DetachObject(TPersaObject* object)
{
    if (!object || !HasValue() || GetValue() != object)
        return false;
    // In a part, storing null passes the old object to TPersaObject::Free, so after a true result
    // the caller must not count on its pointer unless it holds a count of its own.
    SetValueObject(nullptr);
    return true;
}

TPersaObject* TPersaElement::CreateObject()
{
    return TPersaObject::Create(RequiredClass(), Connector());
}

void TPersaElement::SetValueObject(TPersaObject* object)
{
    ValidateObject(object);
}

TPersaObject* TPersaElement::ReadObjectFromStream(TStream* stream)
{
    TPersaConnector* connector = Connector();
    // Stays null for a format without a case below; the method then returns nullptr and raises no
    // error.
    TPersistent* read = nullptr;
    switch (connector->BlobStreamFormat()) {
    case TPersaStreamFormat::sfBinary:
        read = PersaReadObjectFromStream(stream, nullptr, {}, connector);
        break;
    case TPersaStreamFormat::sfXML:
    case TPersaStreamFormat::sfJSON: {
        // Under the JSON format a blob keeps the object's XML text as well
        // (that is what the save writes), so it reads back from it.
        std::unique_ptr<TPersaStringStream> text = PersaBlobTextStream(*stream);
        read = PersaReadObjectFromText(*text, nullptr, connector);
        break;
    }
    }
    auto* object = dynamic_cast<TPersaObject*>(read);
    if (!object && read) {
        // The name is copied before the delete because the error message needs it afterwards.
        const QString className = read->ClassName();
        delete read;
        throw EPersaStreamError(QStringLiteral("Classe %s non valida. Attesa %s"), {className, RequiredClassName()});
    }
    return object;
}

void TPersaElement::LoadObjectFromStream(TStream* stream)
{
    if (!stream)
        return;
    TPersaObject* object = ReadObjectFromStream(stream);
    if (!object)
        return;
    try {
        SetValueObject(object);
    } catch (...) {
        // Once held, the object is the element's even when a later step fails.
        if (!HasValue() || GetValue() != object)
            TPersaObject::Free(object);
        throw;
    }
}

void TPersaElement::SaveObjectToStream(TStream* stream)
{
    if (!stream)
        return;
    // Read on demand: a reference that names an object not loaded yet
    // writes that object all the same.
    TPersaObject* object = GetValue();
    if (!object)
        return;
    if (Connector()->BlobStreamFormat() == TPersaStreamFormat::sfBinary) {
        PersaWriteObjectToStream(stream, object);
        return;
    }
    // The text form is derived from the binary one. The buffer must be rewound first, since
    // writing leaves its position at the end and the conversion would find nothing to read. sfXML
    // and sfJSON both take this path, which matches the shared case in ReadObjectFromStream.
    TMemoryStream binary;
    PersaWriteObjectToStream(&binary, object);
    binary.SetPosition(0);
    PersaObjectBinaryToText(binary, *stream);
}

// ---- TPersaPart ----------------------------------------------------------------------------

const TClassInfo& TPersaPart::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaPart>("TPersaPart")
                                     .Parent<TPersaElement>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaPart::TPersaPart(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaElement(owner, metadata)
{
}

TPersaPart::~TPersaPart()
{
    // An exception leaving a destructor would end the program, so errors raised while the object
    // is detached or freed stop here.
    try {
        DropValue();
    } catch (...) {
    }
}

void TPersaPart::DropValue()
{
    // The field is cleared before the object is detached and freed, so a call back into this part
    // during that time finds it empty and not a dying object.
    TPersaObject* old = FValue;
    FValue = nullptr;
    if (old) {
        old->DetachOwner();
        TPersaObject::Free(old);
    }
}

TPersaObject* TPersaPart::GetValue()
{
    // Created on the first read and bound to the owner. Changed() is not called, so reading alone
    // does not mark the part itself as modified. The field is set before AttachOwner, so if that
    // throws, the part already owns the object and its destructor frees it.
    if (!FValue) {
        FValue = CreateObject();
        FValue->AttachOwner(Owner(), this);
    }
    return FValue;
}

void TPersaPart::SetValueObject(TPersaObject* object)
{
    // Needed for more than speed: the object already held would otherwise be stored as the new
    // value and then freed as the old one.
    if (object == FValue)
        return;
    // Validation precedes every change, so a rejected object leaves the old value in place and
    // stays the caller's. Once FValue is assigned the part owns the object, even if a later step
    // throws; the catch blocks in Assign, ReadObject and LoadObjectFromStream rely on that.
    ValidateObject(object);
    TPersaObject* old = FValue;
    FValue = object;
    if (object)
        object->AttachOwner(Owner(), this);
    if (old) {
        old->DetachOwner();
        TPersaObject::Free(old);
    }
    Changed();
}

bool TPersaPart::GetIsChanged() const
{
    return TPersaElement::GetIsChanged() || (FValue && FValue->IsChanged());
}

bool TPersaPart::GetIsDefault() const
{
    // A part that was never read is default. An object of a subclass is not, even with all its
    // members at their defaults, because GetValue would recreate only the exact required class.
    return !FValue || (&FValue->ClassType() == &RequiredClass() && FValue->IsDefault());
}

bool TPersaPart::GetAllowOwned() const
{
    return Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skExternal;
}

void TPersaPart::ValidateObject(TPersaObject* object)
{
    TPersaElement::ValidateObject(object);
    if (!object)
        return;
    // An embedded part has no place for an object that is persistent in its own right. The next
    // check catches the direct owner only, not a longer cycle through other objects.
    if (Metadata() && Metadata()->StorageKind() == TPersaStorageKind::skEmbedded && object->IsPersistent())
        throw EPersaValidationError(QStringLiteral("Oggetto persistente %s('%s') non permesso."),
                                    {object->ClassName(), object->Id()});
    if (object == Owner())
        throw EPersaValidationError(QStringLiteral("Ricorsione del proprietario dell'oggetto %s('%s')"),
                                    {object->ClassName(), object->Id()});
}

void TPersaPart::Reset()
{
    // A held object that is still default is kept, so pointers to it stay valid and the part is
    // not marked changed.
    if (GetIsDefault())
        return;
    DropValue();
    Changed();
}

void TPersaPart::Unchanged()
{
    TPersaElement::Unchanged();
    // The held object has a change state of its own, which GetIsChanged also consults; clearing
    // just the attribute's would leave the part reported as changed.
    if (FValue)
        FValue->Unchanged();
}

void TPersaPart::Assign(const TPersistent* source)
{
    TPersaStreamable::Assign(source);
    const auto* other = dynamic_cast<const TPersaPart*>(source);
    if (!other || other == this)
        return;
    if (!other->FValue) {
        SetValueObject(nullptr);
        return;
    }
    // Two parts cannot own one object, so the value is cloned, in the source object's actual class
    // and in this part's connector.
    TPersaObjectPtr<TPersaObject> clone(
        TPersaObject::Clone(other->FValue->ClassType(), other->FValue, Connector()));
    try {
        SetValueObject(clone.get());
    } catch (...) {
        // If the part took the clone before the failure, the smart pointer must let go of it, or
        // it would be freed twice.
        if (FValue == clone.get())
            clone.release();
        throw;
    }
    clone.release();
}

void TPersaPart::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteIdent(QString());
    // GetValue creates the object of an empty part, so that ReadObject finds one after the name
    // and the empty ident, which it reads and discards in the same order.
    writer.WriteObject(GetValue());
}

void TPersaPart::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    reader.ReadIdent();
    TPersistent* read = reader.ReadObject(nullptr, Connector());
    auto* object = dynamic_cast<TPersaObject*>(read);
    if (!object) {
        delete read;
        throw EPersaStreamError(QStringLiteral("Classe %s non valida. Attesa %s"),
                                {read ? read->ClassName() : QStringLiteral("nil"), RequiredClassName()});
    }
    try {
        SetValueObject(object);
    } catch (...) {
        if (FValue != object)
            TPersaObject::Free(object);
        throw;
    }
}

// ---- TPersaReference ---------------------------------------------------------------------------

const TClassInfo& TPersaReference::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaReference>("TPersaReference")
                                     .Parent<TPersaElement>()
                                     .Factory<TPersaAbstractObject*, TCollectionItem*>());
    return info;
}

TPersaReference::TPersaReference(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaElement(owner, metadata)
{
}

TPersaReference::~TPersaReference() = default;

TPersaObjectReference* TPersaReference::ObjectReference()
{
    // HasValue, IsBroken, DestroyObject and GetIsDefault test the pointer themselves, so asking
    // them does not create the reference.
    if (!FObjectReference)
        FObjectReference = std::make_unique<TPersaObjectReference>(nullptr, true, this);
    return FObjectReference.get();
}

void TPersaReference::SetConnector(TPersaConnector* value)
{
    if (value == FConnector)
        return;
    // Runs while the former connector is still in force, so a designation other than the default
    // is dropped before the switch.
    Reset();
    FConnector = value;
}

TPersaConnector* TPersaReference::GetConnector() const
{
    return FConnector ? FConnector : TPersaElement::GetConnector();
}

bool TPersaReference::IsBroken() const
{
    return FObjectReference && FObjectReference->IsBroken();
}

const TClassInfo& TPersaReference::ObjectClass()
{
    return ObjectReference()->ObjectClass();
}

QString TPersaReference::ObjectClassName()
{
    return ObjectReference()->ObjectClassName();
}

QString TPersaReference::ObjectId()
{
    return ObjectReference()->ObjectId();
}

bool TPersaReference::HasReference()
{
    return ObjectReference()->HasReference();
}

bool TPersaReference::HasValue() const
{
    return FObjectReference && FObjectReference->HasInstance();
}

TPersaObject* TPersaReference::RetrieveObject()
{
    return ObjectReference()->Dereference(Connector(), true, false);
}

TPersaObject* TPersaReference::CreateObject()
{
    const QString defaultId = DefaultValueText();
    if (defaultId.isEmpty())
        return nullptr;
    // Nothing new is made: the default value is the Id of an existing object. The count that came
    // with the lookup is released once the reference holds its own, so the returned pointer is
    // borrowed from the reference.
    TPersaObject* found = TPersaObject::Retrieve(RequiredClass(), defaultId, false, false, Connector());
    if (found) {
        ObjectReference()->SetInstance(found);
        found->Release();
    }
    return found;
}

TPersaObject* TPersaReference::GetValue()
{
    // The order is loaded instance, then named object, then metadata default. A broken reference
    // gives nullptr at once, with neither another load nor a fall back to the default.
    TPersaObjectReference* reference = ObjectReference();
    if (reference->HasInstance())
        return reference->Instance();
    if (reference->HasReference()) {
        if (!reference->IsBroken())
            return RetrieveObject();
        return nullptr;
    }
    return CreateObject();
}

void TPersaReference::SetValueObject(TPersaObject* object)
{
    if (ObjectReference()->Equals(object))
        return;
    ValidateObject(object);
    ObjectReference()->SetInstance(object);
    Changed();
}

void TPersaReference::ValidateObject(TPersaObject* object)
{
    // A reference is written as class name and Id, so the object's Id has to pass CheckId before
    // the object is taken.
    TPersaElement::ValidateObject(object);
    if (object)
        object->CheckId();
}

void TPersaReference::ReferenceObject(const TClassInfo* objectClass, const QString& objectId)
{
    TPersaObjectReference* reference = ObjectReference();
    // A null class means "no reference", so with nothing referenced there is nothing to do.
    // Otherwise just the names are stored; the object is loaded when GetValue asks for it.
    if (objectClass ? reference->Equals(objectClass->Name(), objectId) : !reference->HasReference())
        return;
    if (!objectClass) {
        Reset();
        return;
    }
    if (!objectClass->InheritsFrom(RequiredClass()))
        RaiseInvalidClass(objectClass->Name());
    reference->ReferenceObject(objectClass->Name(), objectId);
    Changed();
}

void TPersaReference::ReferenceObject(const QString& objectClassName, const QString& objectId)
{
    if (ObjectReference()->Equals(objectClassName, objectId))
        return;
    ReferenceObject(objectClassName.isEmpty() ? nullptr : &PersaGetClass(objectClassName), objectId);
}

void TPersaReference::DestroyObject()
{
    if (FObjectReference)
        FObjectReference->DestroyInstance();
}

bool TPersaReference::GetIsDefault() const
{
    const QString className = FObjectReference ? FObjectReference->ObjectClassName() : QString();
    const QString defaultId = DefaultValueText();
    if (!Metadata() || defaultId.isEmpty())
        return className.isEmpty();
    // With default Id "A1", a reference to "A1" in the required class is default and an empty one
    // is not. Without FObjectReference the class name is empty and the comparison fails first, so
    // the pointer is not followed when null.
    return SameText(className, RequiredClass().Name()) && FObjectReference->ObjectId() == defaultId;
}

void TPersaReference::Reset()
{
    if (GetIsDefault())
        return;
    // Class name, Id and instance go together. The next GetValue starts from an empty reference
    // and so looks up the metadata default again.
    FObjectReference.reset();
    Changed();
}

void TPersaReference::Assign(const TPersistent* source)
{
    TPersaStreamable::Assign(source);
    auto* other = const_cast<TPersaReference*>(dynamic_cast<const TPersaReference*>(source));
    if (!other || other == this)
        return;
    // Compares the connectors set on the two references themselves; when equal, often both null,
    // they share one object. Otherwise the value is cloned into this reference's connector, and
    // the local pointer gives up its count at the end while the reference keeps its own.
    if (FConnector == other->FConnector) {
        SetValueObject(other->GetValue());
        return;
    }
    TPersaObject* value = other->GetValue();
    if (!value) {
        SetValueObject(nullptr);
        return;
    }
    TPersaObjectPtr<TPersaObject> clone(TPersaObject::Clone(value->ClassType(), value, Connector()));
    SetValueObject(clone.get());
}

void TPersaReference::WriteObject(TPersaWriter& writer)
{
    WriteName(writer);
    writer.WriteIdent(QString());
    // Class name and Id stand in for the object, which is not loaded for writing. The two list
    // ends are matched by the two ReadListEnd calls in ReadObject.
    writer.WriteStr(ObjectClassName());
    writer.WriteStr(ObjectId());
    writer.WriteListEnd();
    writer.WriteListEnd();
}

void TPersaReference::ReadObject(TPersaReader& reader)
{
    reader.ReadStr();
    reader.ReadIdent();
    TPersaObjectReference* reference = ObjectReference();
    reference->Reset();
    const QString className = reader.ReadStr();
    const QString id = reader.ReadStr();
    reference->ReferenceObject(className, id);
    reader.ReadListEnd();
    reader.ReadListEnd();
    Changed();
}

void TPersaReference::LoadObjectFromStream(TStream* stream)
{
    if (!stream)
        return;
    TPersaObjectPtr<TPersaObject> object(ReadObjectFromStream(stream));
    // The reference takes its own count; the reader's goes with `object`.
    if (object)
        SetValueObject(object.get());
}

std::unique_ptr<TPersaStringStream> PersaBlobTextStream(TStream& stream)
{
    // A position at or past the end gives an empty text, and ReadBytes is not called with a zero
    // or negative count.
    const int64_t count = stream.Size() - stream.Position();
    const QByteArray bytes = count > 0 ? stream.ReadBytes(count) : QByteArray();
    // Written as UTF-8; bytes that are no UTF-8 come from a program that
    // wrote its ANSI code page and read as Windows-1252.
    return std::make_unique<TPersaStringStream>(DecodeText(bytes));
}

void RegisterPersaComplexClasses()
{
    RegisterClass(TPersaComplex::ClassInfo());
    RegisterClass(TPersaElement::ClassInfo());
    RegisterClass(TPersaPart::ClassInfo());
    RegisterClass(TPersaReference::ClassInfo());
}
