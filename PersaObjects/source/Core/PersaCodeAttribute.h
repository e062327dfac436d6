#pragma once

// Attributes of the source-code model: the type processors that read the
// type part of an attribute line of a class metadata comment, and the
// translation between attribute types and the Pascal types of their values.

#include "PersaCode.h"
#include "PersaCodeTailor.h"
#include "PersaMetadata.h"
#include "PersaTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TStringList;

// ---- Type processors ------------------------------------------------------------------

// Reads what follows the type name of an attribute line, as far as it belongs
// to the type: the parenthesised argument list and, for the complex types,
// their storage options. One shared instance per registered type name; it
// keeps the reader and metadata of the last call.
class TTypeProcessor : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TTypeProcessor() = default;
    ~TTypeProcessor() override;
    TTypeProcessor(const TTypeProcessor&) = delete;
    TTypeProcessor& operator=(const TTypeProcessor&) = delete;

    // Stores both and runs Process.
    void Read(TPersaCodeReader* reader, TPersaAttributeMetadata* metadata);

    TPersaCodeReader* Reader() const { return FReader; }
    TPersaAttributeMetadata* Metadata() const { return FMetadata; }

    // One option of the line owned by this type, its keyword already read and
    // given in lower case: reads the option's value and answers true; answers
    // false, reading nothing, for a keyword it does not own. The attribute
    // line reader offers the options it does not know itself here.
    virtual bool ProcessOption(const QString& option);

protected:
    // The argument list: ProcessArgument(n, token) for each argument in
    // parentheses, ProcessArgument(0, "") when none follows.
    virtual void Process();
    // Index 0 (no argument list) is accepted; a positive index raises "Too
    // many arguments".
    virtual void ProcessArgument(int index, const QString& value);
    // The owned options that follow the arguments, until ";" or the first
    // keyword that is not owned, which stays unread for the line reader.
    void ProcessOptions();

    // The reader's error with `msg` at the reader's position.
    [[noreturn]] void Error(const QString& msg);

    TPersaCodeReader* FReader = nullptr;
    TPersaAttributeMetadata* FMetadata = nullptr;
};

// "Boolean", "Integer", "Blob", "Graphic": no arguments.
class TSimpleTypeProcessor : public TTypeProcessor
{
    TAVORIN_CLASS_INFO
};

class TFloatTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO
};

class TCurrencyTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO
};

// "String", "Memo": one argument, the size.
class TStringTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "DateTime", "Date", "Time": one argument, the edit mask (a quoted mask is
// taken without its quotes).
class TDateTimeTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "Enum": one argument, the enumeration type name; further ones are ignored.
class TEnumTypeProcessor : public TSimpleTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// The types that name a class: one argument, required, the class name.
class TComplexTypeProcessor : public TTypeProcessor
{
    TAVORIN_CLASS_INFO

protected:
    void ProcessArgument(int index, const QString& value) override;
};

// "Reference": options "stored", "external" and "foreignkeyfields".
class TObjectTypeProcessor : public TComplexTypeProcessor
{
    TAVORIN_CLASS_INFO

public:
    bool ProcessOption(const QString& option) override;

protected:
    void Process() override;
};

// "Part": as a reference.
class TPartTypeProcessor : public TObjectTypeProcessor
{
    TAVORIN_CLASS_INFO
};

// "Parts", "References": options "stored", "default", "external", "virtual".
// "default" followed by a quoted value is the default value and is left to
// the line reader; alone it makes the container the class's default one.
class TContainerTypeProcessor : public TComplexTypeProcessor
{
    TAVORIN_CLASS_INFO

public:
    bool ProcessOption(const QString& option) override;

protected:
    void Process() override;
};

// The registry: the type names, in their order of creation, with their
// processors as objects; looked up ignoring case. nullptr outside start-up.
extern TStringList* PersaCodeTypeProcessors;

// Builds the registry (16 names, one processor each); frees every processor
// and then the list. Run by PersaCodeStartup and PersaCodeShutdown.
void PersaCodeCreateTypeProcessors();
void PersaCodeDestroyTypeProcessors();

// Start-up and shut-down of the source-code model. A counter makes repeated
// calls do the work once: the first start-up builds, the last shut-down frees.
void PersaCodeStartup();
void PersaCodeShutdown();

// The processor registered under `name` (ignoring case); nullptr when none.
TTypeProcessor* PersaCodeFindTypeProcessor(const QString& name);

// The Pascal type of an attribute's value ("Integer", "Double", "string",
// "TDateTime"...); empty for the types whose value is an object or an
// enumeration.
QString PersaCodeAttributeTypeToPropTypeName(TPersaAttributeType attributeType);
// The attribute type whose value type is `name` (ignoring case); atUnknown
// when none. "string" gives atString.
TPersaAttributeType PersaCodePropTypeNameToAttributeType(const QString& name);

// ---- Attributes -----------------------------------------------------------------------

class TPersaCodeMetadataInfo;
class TPersaCodeModifier;


// One attribute line of a class metadata comment. Its settings live in a
// TPersaAttributeMetadata: an item of the owning metadata info's class
// metadata, or, for an attribute without owner, one of its own. The item
// leaves the class metadata with the attribute.
class TPersaCodeAttribute : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeAttribute() = default;
    ~TPersaCodeAttribute() override;

    // Created on first use, of type atString and named as the attribute.
    TPersaAttributeMetadata* Metadata();
    // The owning metadata info (nullptr without one).
    TPersaCodeMetadataInfo* Owner() const;
    // The info's class (nullptr without one).
    TPersaCodeClass* HostClass() const;

    TPersaAttributeType AttributeType() { return Metadata()->AttributeType(); }
    // Containers are public and the other attributes published, unless the
    // visibility is private or protected.
    void SetAttributeType(TPersaAttributeType value);
    QString AttributeTypeName() { return Metadata()->AttributeTypeName(); }
    void SetAttributeTypeName(const QString& value);
    const TClassInfo* AttributeClass() { return Metadata()->AttributeClass(); }
    void SetAttributeClass(const TClassInfo* value) { Metadata()->SetAttributeClass(value); }
    QString AttributeClassName() { return Metadata()->AttributeClassName(); }
    void SetAttributeClassName(const QString& value) { Metadata()->SetAttributeClassName(value); }
    QString ExternalStorageName() { return Metadata()->ExternalStorageName(); }
    void SetExternalStorageName(const QString& value) { Metadata()->SetExternalStorageName(value); }
    QString ForeignKeyFields() { return Metadata()->ForeignKeyFields(); }
    void SetForeignKeyFields(const QString& value) { Metadata()->SetForeignKeyFields(value); }
    QString IndexName() { return Metadata()->IndexName(); }
    void SetIndexName(const QString& value) { Metadata()->SetIndexName(value); }
    QString ObjectClassName() { return Metadata()->ObjectClassName(); }
    void SetObjectClassName(const QString& value) { Metadata()->SetObjectClassName(value); }
    bool IsDescription() { return Metadata()->IsDescription(); }
    void SetIsDescription(bool value) { Metadata()->SetIsDescription(value); }
    bool IsIndexed() { return Metadata()->IsIndexed(); }
    void SetIsIndexed(bool value) { Metadata()->SetIsIndexed(value); }
    bool IsLocalized() { return Metadata()->IsLocalized(); }
    void SetIsLocalized(bool value) { Metadata()->SetIsLocalized(value); }
    bool IsUnique() { return Metadata()->IsUnique(); }
    void SetIsUnique(bool value) { Metadata()->SetIsUnique(value); }
    bool IsRequired() { return Metadata()->IsRequired(); }
    void SetIsRequired(bool value) { Metadata()->SetIsRequired(value); }
    bool IsPrimaryKey() { return Metadata()->IsPrimaryKey(); }
    void SetIsPrimaryKey(bool value) { Metadata()->SetIsPrimaryKey(value); }
    bool UseNull() { return Metadata()->UseNull(); }
    void SetUseNull(bool value) { Metadata()->SetUseNull(value); }
    // Whether the attribute is its class's default container; an attribute
    // without class metadata (a copy) keeps the flag itself.
    bool IsDefault() { return GetIsDefault(); }
    virtual void SetIsDefault(bool value);
    TPersaStorageKind StorageKind() { return Metadata()->StorageKind(); }
    // A reference takes only skEmbedded or skForeignKeys: any other kind
    // raises Exception and leaves the kind as it was.
    void SetStorageKind(TPersaStorageKind value);
    // The storage name, or the attribute name when none is set.
    QString StorageName() { return Metadata()->FieldName(); }
    void SetStorageName(const QString& value) { Metadata()->SetFieldName(value); }

    // Of the value property, the count property and the container methods.
    TPersaCodeVisibility Visibility() const { return FVisibility; }
    void SetVisibility(TPersaCodeVisibility value);
    // Set explicitly, else derived from the name (Categories: Category).
    QString SingularName() { return GetSingularName(); }
    void SetSingularName(const QString& value);

    bool IsComplex();
    bool IsContainer();
    bool IsEnum();

    // "String(10)", "Reference(TCustomer)", "Enum(TColor)", "Integer"...;
    // empty for atUnknown.
    QString AttributeTypeText();
    // The Pascal type of the value property.
    QString PropTypeName();
    void SetPropTypeName(const QString& value);
    // "_" and the name.
    QString FieldName();
    QString ValuePropName();
    QString CountPropName();
    QString GetMethodName(TPersaCodeContainerMethodType methodType);

    // The project's class named ObjectClassName (nullptr when none).
    TPersaCodeClass* ObjectClass();
    // The host class's members of the derived names (nullptr when none).
    TPersaCodeField* FindField();
    TPersaCodeProperty* FindValueProp();
    TPersaCodeProperty* FindCountProp();
    TPersaCodeMethod* FindMethod(TPersaCodeContainerMethodType methodType);

    // The generator of the attribute's code, made on first use.
    TPersaCodeAttributeTailor* Tailor();
    // Kept by the tailor.
    TPersaCodeContainerMethodTypes MethodTypes() { return Tailor()->MethodTypes(); }
    void SetMethodTypes(TPersaCodeContainerMethodTypes value) { Tailor()->SetMethodTypes(value); }
    bool ReadOnly() { return Tailor()->ReadOnly(); }
    void SetReadOnly(bool value) { Tailor()->SetReadOnly(value); }
    bool IncludeAddMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtAdd); }
    void SetIncludeAddMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtAdd}, value); }
    bool IncludeClearMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtClear); }
    void SetIncludeClearMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtClear}, value); }
    bool IncludeDeleteMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtDelete); }
    void SetIncludeDeleteMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtDelete}, value); }
    bool IncludeIndexOfMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtIndexOf); }
    void SetIncludeIndexOfMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtIndexOf}, value); }
    bool IncludeInsertMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtInsert); }
    void SetIncludeInsertMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtInsert}, value); }
    bool IncludeRemoveMethod() { return MethodTypes().Contains(TPersaCodeContainerMethodType::mtRemove); }
    void SetIncludeRemoveMethod(bool value) { IncludeMethodTypes({TPersaCodeContainerMethodType::mtRemove}, value); }
    // Adds the types to MethodTypes, or takes them out.
    void IncludeMethodTypes(TPersaCodeContainerMethodTypes methodTypes, bool include);
    // MethodTypes becomes the types whose method the host class has.
    void DetectMethodTypes();
    // Generates the attribute's code (the tailor's Apply).
    void Realize();
    // The bodies of the value property's getter and setter.
    QString ValueGetterCode() { return GetValueGetterCode(); }
    QString ValueSetterCode() { return GetValueSetterCode(); }

    bool CanHaveStorageName();
    bool CanHaveExternalStorageName();
    bool CanHaveForeignKeyFields();
    bool CanBeExternal();

    // The settings and flags of another attribute, then its metadata.
    void Assign(const TPersistent* source) override;
    // A new name also renames the metadata.
    void SetName(const QString& value) override;
    // Deletes the host class's field, value property and count property.
    void Delete() override;

protected:
    void AfterCreate() override;
    // The attribute line, from its name to its ";" (EPersaCodeError for
    // a missing ":", an unknown type or option).
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;

    virtual bool GetIsDefault();
    virtual QString GetSingularName();
    virtual QString GetValueGetterCode();
    virtual QString GetValueSetterCode();

    // Tells the tailor that the name or the visibility changed.
    void NotifyTailor();

private:
    // Reads the options of the line after the type; `processor` is asked
    // for the keywords that the line itself does not know.
    void ReadOptions(TPersaCodeReader& reader, TTypeProcessor* processor);
    // The tailor's IsArray and the visibility after a change of type.
    void TypeChanged(bool wasContainer);

    // True when the metadata is the attribute's own; an item of the class
    // metadata is freed with the attribute too, which takes it out of the class.
    bool FFreeMetadata = false;
    // The default-container flag of an attribute without class metadata.
    bool FIsDefault = false;
    TPersaAttributeMetadata* FMetadata = nullptr;
    QString FSingularName;
    std::unique_ptr<TPersaCodeAttributeTailor> FTailor;
    TPersaCodeVisibility FVisibility = TPersaCodeVisibility::viPublished;
};

// ---- Class metadata info --------------------------------------------------------------

// The metadata comment of a persistent class: "{POMETADATA", the class's
// persistence ("stored 'NAME';" or "embedded;") and one attribute per line,
// then "}". Its settings live in a TPersaClassMetadata of its own; its name
// is the class metadata's name.
class TPersaCodeMetadataInfo : public TPersaCodeObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaCodeMetadataInfo() = default;
    ~TPersaCodeMetadataInfo() override;

    // Created on first use.
    TPersaClassMetadata* Metadata();
    // The class the comment belongs to (nullptr without one).
    TPersaCodeClass* Owner() const;

    TPersaPersistence Persistence() { return Metadata()->Persistence(); }
    void SetPersistence(TPersaPersistence value) { Metadata()->SetPersistence(value); }
    // The table name of a stored class, else empty.
    QString StorageName();
    void SetStorageName(const QString& value) { Metadata()->SetTableName(value); }
    bool IsStored() { return Metadata()->IsStored(); }

    int AttributeCount() const { return int(FAttributes.size()); }
    TPersaCodeAttribute* Attributes(int index) const;
    const QList<TPersaCodeAttribute*>& AttributeList() const { return FAttributes; }

    // A new attribute owned by the info, at the end of its list.
    TPersaCodeAttribute* AddAttribute();
    // Keep the attribute list; the attributes call them when made and freed.
    void InsertAttribute(TPersaCodeAttribute* attribute);
    void RemoveAttribute(TPersaCodeAttribute* attribute);
    // The first of that name, ignoring case.
    TPersaCodeAttribute* FindAttribute(const QString& name) const;
    // The neighbours of `instance` among the attributes sorted by name.
    bool FindNearestAttributes(TPersaCodeAttribute* instance, TPersaCodeObject*& prior, TPersaCodeObject*& next);
    // Frees the own attributes, then makes one assigned from each of `list`.
    void AssignAttributes(const QList<TPersaCodeAttribute*>& list);
    // Copies of the attributes without owner, in order; `list` is cleared first.
    void CloneAttributes(std::vector<std::unique_ptr<TPersaCodeAttribute>>& list);
    // The other info's class metadata becomes this one's parent.
    void AttachTo(TPersaCodeMetadataInfo* metadataInfo);

    // Persistence, storage name and attributes of another info.
    void Assign(const TPersistent* source) override;
    void SetName(const QString& value) override;
    // The children, then the attribute list, by name.
    void Sort() override;

protected:
    QString GetName() const override;
    // "{POMETADATA" through its "}"; EPersaCodeError at severity esFatal.
    void InternalRead(TPersaCodeReader& reader) override;
    void InternalWrite(TPersaCodeWriter& writer) override;
    // "stored 'NAME';", "stored;", "embedded;" or empty.
    QString GetPersistenceText();

    // At "{POMETADATA" (no name is returned).
    static bool ClassInternalAtInstance(const TClassInfo& objectClass, TPersaCodeReader& reader, QString& name);

private:
    // The tag, the persistence text and the attributes, without the brace.
    void WriteAttributes(TPersaCodeWriter& writer);

    QList<TPersaCodeAttribute*> FAttributes;
    std::unique_ptr<TPersaClassMetadata> FMetadata;
};

// ---- Class change info ----------------------------------------------------------------

enum class TPersaCodeChangeType { ctNew, ctEdit, ctDelete };
TAVORIN_ENUM_NAMES(TPersaCodeChangeType, "ctNew", "ctEdit", "ctDelete");

// What changed in a class, for one application of the change to a unit.
// Owns nothing: the class, the lists and the modifier stay the caller's.
class TPersaCodeClassChangeInfo : public TObject
{
    TAVORIN_CLASS_INFO

public:
    // `changedAttributes` holds, for each changed attribute, its old name
    // with the current attribute as object; `newAttributes` the attributes
    // added. Either may be nullptr (none).
    TPersaCodeClassChangeInfo(TPersaCodeClass* instance, TPersaCodeChangeType changeType, const QString& oldName,
                              const TStringList* changedAttributes, const QList<TPersaCodeAttribute*>* newAttributes);
    ~TPersaCodeClassChangeInfo() override;
    TPersaCodeClassChangeInfo(const TPersaCodeClassChangeInfo&) = delete;
    TPersaCodeClassChangeInfo& operator=(const TPersaCodeClassChangeInfo&) = delete;

    TPersaCodeChangeType ChangeType() const { return FChangeType; }
    const QString& OldName() const { return FOldName; }
    TPersaCodeClass* Instance() const { return FInstance; }
    TPersaCodeModifier* Modifier() const { return FModifier; }
    void SetModifier(TPersaCodeModifier* value) { FModifier = value; }

    // True when `attribute` is a changed one; `oldName` its old name, else empty.
    bool IsChangedAttribute(const TPersaCodeAttribute* attribute, QString& oldName) const;
    bool IsNewAttribute(const TPersaCodeAttribute* attribute) const;
    // For an attribute of the class's previous version: whether it is gone.
    // An attribute of that name in the class now is gone only when it is a
    // new one; otherwise it is gone unless it was renamed.
    bool IsDeletedAttribute(const TPersaCodeAttribute* attribute) const;

private:
    const TStringList* FChangedAttributes;
    TPersaCodeChangeType FChangeType;
    TPersaCodeClass* FInstance;
    TPersaCodeModifier* FModifier = nullptr;
    const QList<TPersaCodeAttribute*>* FNewAttributes;
    QString FOldName;
};
