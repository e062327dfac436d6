#pragma once

// The generator of the code that implements a persistent attribute in its
// class: the field holding the attribute object, the value property with its
// getter and setter, and for containers the count property and the container
// methods, each method with its implementing procedure.

// Included by PersaCodeAttribute.h: it needs no more of the code model
// than these declarations.

#include "Object.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <memory>

class TPersaCodeAttribute;
class TPersaCodeClass;
class TPersaCodeField;
class TPersaCodeMethod;
class TPersaCodeObject;
class TPersaCodeObjectLink;
class TPersaCodeProperty;
enum class TPersaCodeVisibility;

// The container methods an attribute's class may carry.
enum class TPersaCodeContainerMethodType { mtAdd, mtClear, mtDelete, mtIndexOf, mtInsert, mtRemove };
TAVORIN_ENUM_NAMES(TPersaCodeContainerMethodType, "mtAdd", "mtClear", "mtDelete", "mtIndexOf", "mtInsert", "mtRemove");
using TPersaCodeContainerMethodTypes = TSet<TPersaCodeContainerMethodType>;

// Owned by its attribute. The members it makes or adopts belong to the host
// class; the tailor only remembers them, through links that let go when a
// member is freed elsewhere, so that the next Apply never touches a freed
// member. Methods made without host class belong to nobody else: the tailor
// frees them (with their procedures) on the next Apply and when it goes.
class TPersaCodeAttributeTailor : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCodeAttributeTailor(TPersaCodeAttribute* attribute = nullptr);
    ~TPersaCodeAttributeTailor() override;
    TPersaCodeAttributeTailor(const TPersaCodeAttributeTailor&) = delete;
    TPersaCodeAttributeTailor& operator=(const TPersaCodeAttributeTailor&) = delete;

    TPersaCodeAttribute* Attribute() const { return FAttribute; }
    // What the last Apply made or adopted (nullptr once freed elsewhere).
    TPersaCodeField* Field() const;
    TPersaCodeProperty* ValueProp() const;

    // Each setter stores a different value and runs Changed.
    bool IsArray() const { return FIsArray; }
    void SetIsArray(bool value);
    // All six when created.
    TPersaCodeContainerMethodTypes MethodTypes() const { return FMethodTypes; }
    void SetMethodTypes(TPersaCodeContainerMethodTypes value);
    // No setter for the value property.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value);

    // The container methods of the last Apply that still exist, in
    // method-type order.
    int MethodCount() const;
    // EListError for an index outside the list.
    TPersaCodeMethod* Methods(int index) const;
    TPersaCodeMethod* GetMethodByType(TPersaCodeContainerMethodType methodType) const;
    void SetMethodByType(TPersaCodeContainerMethodType methodType, TPersaCodeMethod* value);

    // The attribute's.
    TPersaCodeClass* HostClass() const;
    QString FieldName() const;
    QString SingularName() const;

    // "_Name[Index]" for an array, "_Name.Value" otherwise.
    QString FieldValueName() const;
    // "Result := _Items.Count;".
    QString CountGetterCode() const;
    // "Result := _Name.Value;", "Result := TColor(_Color.Value);",
    // "Result := _Items[Index] as TItem;".
    QString ValueGetterCode() const;
    // "_Name.Value := Value;", "_Color.Value := Ord(Value);".
    QString ValueSetterCode() const;

    // Run when a setting of the tailor, or the attribute's name or
    // visibility, changes; does nothing here.
    virtual void Changed() {}

    // Removes the code of the previous Apply (the field, the properties with
    // their accessors, the container methods with their procedures), then
    // makes the attribute's code anew: in the host class and the
    // implementation section of its module, or, without host class, the
    // container methods alone, free-standing.
    void Apply();
    // One container method with its procedure; the caller keeps it.
    TPersaCodeMethod* CreateMethod(TPersaCodeContainerMethodType methodType);

protected:
    void CreateField();
    void CreateValueProp();
    void CreateCountProp();
    void CreateMethods();
    TPersaCodeMethod* CreateContainerMethod(TPersaCodeContainerMethodType methodType);
    // A method of the host class (with `visibility`) and its procedure
    // "Class.Name" in the implementation section of the class's module; a
    // free-standing pair without host class. A host class outside any
    // module raises EPersaCodeError naming the class and the method.
    TPersaCodeMethod* CreateAccessor(const QString& name, TPersaCodeVisibility visibility);

private:
    using TLink = std::unique_ptr<TPersaCodeObjectLink>;

    static TPersaCodeObject* Linked(const TLink& link);
    static void Remember(TLink& link, TPersaCodeObject* object);
    // Deletes and frees what the link still holds, then clears it.
    static void Discard(TLink& link);
    // The getter and setter of a property read from the text are found by
    // name, so that deleting the property takes them along.
    static void DiscardProperty(TLink& link);
    void DiscardMethods();

    TLink FAddMethod;
    TPersaCodeAttribute* FAttribute;
    TLink FClearMethod;
    TLink FCountProp;
    TLink FDeleteMethod;
    TLink FField;
    TLink FIndexOfMethod;
    TLink FInsertMethod;
    bool FIsArray = false;
    std::unique_ptr<QList<TPersaCodeContainerMethodType>> FMethodList;
    TPersaCodeContainerMethodTypes FMethodTypes = TPersaCodeContainerMethodTypes::All();
    bool FReadOnly = false;
    TLink FRemoveMethod;
    TLink FValueProp;
};
