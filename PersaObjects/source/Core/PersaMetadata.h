#pragma once

// The class model: one class metadata per persistent class, one attribute
// metadata per attribute, the member and storage maps derived from them, the
// model that holds them all, and the validator base that attribute
// metadatas use to check text values.

#include "PersaStreamable.h"
#include "PersaTypes.h"

#include <QString>
#include <memory>

class TPersaAttributeMetadata;
class TPersaAttributeMetadatas;
class TPersaAttributeMap;
class TPersaAttributeMaps;
class TPersaClassMetadatas;

// A validator bound to one attribute metadata (not owned).
class TPersaValidator : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaValidator() = default;
    ~TPersaValidator() override;

    TPersaAttributeMetadata* Metadata() const { return FMetadata; }
    void SetMetadata(TPersaAttributeMetadata* metadata) { FMetadata = metadata; }

    // The virtual class method "CreateValidator": a new validator of
    // `validatorClass` bound to `metadata`, or nullptr when the class has
    // nothing to check for it. Owned by the caller.
    static TPersaValidator* CreateValidator(const TClassInfo& validatorClass, TPersaAttributeMetadata* metadata);

    virtual bool IsValid(TObject* attribute, const QString& value, QString& validationErrorText) = 0;
    // EPersaValidationError with the text of IsValid when it answers false.
    void Validate(TObject* attribute, const QString& value);

protected:
    // The base of the class method: an instance made by the class's factory.
    static TPersaValidator* DefaultCreateValidator(const TClassInfo& validatorClass, TPersaAttributeMetadata* metadata);

private:
    TPersaAttributeMetadata* FMetadata = nullptr;
};

// A named item of a metadata collection.
class TPersaMetadata : public TPersaCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaMetadata(TCollection* collection = nullptr);
    ~TPersaMetadata() override;

    bool Equals(const TPersaMetadata* other) const { return InternalEquals(other); }

protected:
    // Names compared ignoring case.
    virtual bool InternalEquals(const TPersaMetadata* other) const;
};

class TPersaMetadatas : public TPersaOwnedCollection
{
    TAVORIN_CLASS_INFO

public:
    TPersaMetadatas(TPersistent* owner, const TClassInfo& itemClass);
    ~TPersaMetadatas() override;

    TPersaMetadata* Find(const QString& name) const;
    TPersaMetadata* Items(int index) const;
    void SetItems(int index, const TPersaMetadata* value);
};

class TPersaClassMetadata : public TPersaMetadata
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaClassMetadata(TCollection* collection = nullptr);
    ~TPersaClassMetadata() override;

    TPersaClassMetadatas* Collection() const;

    void Assign(const TPersistent* source) override;

    const QString& DefaultContainerName() const { return FDefaultContainerName; }
    void SetDefaultContainerName(const QString& value) { FDefaultContainerName = value; }
    // The resolved parent's name when resolved, else the stored name.
    QString ParentName() const;
    void SetParentName(const QString& value);
    TPersaPersistence Persistence() const { return FPersistence; }
    void SetPersistence(TPersaPersistence value) { FPersistence = value; }
    const QString& StorageName() const { return FStorageName; }
    void SetStorageName(const QString& value) { FStorageName = value; }

    // Resolved on first use by ParentName in the same collection.
    TPersaClassMetadata* Parent();
    void SetParent(TPersaClassMetadata* value);

    // Created on first use.
    TPersaAttributeMetadatas* AttributeMetadatas();
    // Without creating the collection.
    int AttributeMetadataCount() const;

    bool IsStored() const { return FPersistence == TPersaPersistence::peStored; }
    bool IsEmpty() const;
    // StorageName, else the class name without the class-name prefix.
    QString TableName() const;
    void SetTableName(const QString& value);

    // Built on first use, dropped whenever an attribute collection of the
    // model changes. Only stored classes have storage maps (nullptr otherwise).
    TPersaAttributeMap* MemberMap();
    TPersaAttributeMap* StorageMap();
    TPersaAttributeMaps* StorageMaps();
    void DropCaches();

    // Properties, then the attribute collection as a nested object when there
    // is at least one attribute.
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

private:
    friend class TPersaClassMetadatas;
    friend class TPersaAttributeMetadatas;

    void BuildAttributeMap(TPersaAttributeMap& map, bool allAncestors);

    QString FDefaultContainerName;
    QString FParentName;
    TPersaPersistence FPersistence = TPersaPersistence::peEmbedded;
    QString FStorageName;
    std::unique_ptr<TPersaAttributeMetadatas> FAttributeMetadatas;
    TPersaClassMetadata* FParent = nullptr;
    std::unique_ptr<TPersaAttributeMap> FMemberMap;
    std::unique_ptr<TPersaAttributeMap> FStorageMap;
    std::unique_ptr<TPersaAttributeMaps> FStorageMaps;
    bool FDestroying = false;
};

class TPersaClassMetadatas : public TPersaMetadatas
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaClassMetadatas(TPersistent* owner = nullptr);
    ~TPersaClassMetadatas() override;

    TPersaClassMetadata* Add();
    TPersaClassMetadata* Find(const QString& name) const;
    TPersaClassMetadata* Items(int index) const;

    // Drops the maps of every class (an attribute list changed somewhere).
    void DropCaches();
    // Called by a class that leaves: no other class keeps a map or a resolved
    // parent that points into it.
    void ForgetClass(TPersaClassMetadata* leaving);

protected:
    // A class leaving the model takes its attributes with it: no other class
    // may keep a map or a resolved parent that points into it.
    void Notify(TCollectionItem* item, TCollectionNotification action) override;
};

class TPersaAttributeMetadata : public TPersaMetadata
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAttributeMetadata(TCollection* collection = nullptr);
    ~TPersaAttributeMetadata() override;

    void Assign(const TPersistent* source) override;

    TPersaAttributeType AttributeType() const { return FAttributeType; }
    void SetAttributeType(TPersaAttributeType value) { FAttributeType = value; }
    QString AttributeTypeName() const;
    // Ignored when empty; EPersaError "Tipo non supportato: %s" for a name
    // that is no attribute type.
    void SetAttributeTypeName(const QString& value);
    TPersaClassMetadata* ClassMetadata() const;
    const QString& DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString& value) { FDefaultValue = value; }
    bool UseNull() const { return FUseNull; }
    void SetUseNull(bool value);
    int DisplayWidth() const { return FDisplayWidth; }
    void SetDisplayWidth(int value) { FDisplayWidth = value; }
    const QString& DisplayLabel() const { return FDisplayLabel; }
    void SetDisplayLabel(const QString& value) { FDisplayLabel = value; }
    const QString& EditMask() const { return FEditMask; }
    void SetEditMask(const QString& value) { FEditMask = value; }
    const QString& ExternalStorageName() const { return FExternalStorageName; }
    void SetExternalStorageName(const QString& value) { FExternalStorageName = value; }
    TPersaStorageKind StorageKind() const { return FStorageKind; }
    void SetStorageKind(TPersaStorageKind value) { FStorageKind = value; }
    bool IsDescription() const { return FIsDescription; }
    void SetIsDescription(bool value) { FIsDescription = value; }
    bool IsIndexed() const { return FIsIndexed; }
    void SetIsIndexed(bool value) { FIsIndexed = value; }
    bool IsRequired() const { return FIsRequired; }
    void SetIsRequired(bool value);
    bool IsLocalized() const { return FIsLocalized; }
    void SetIsLocalized(bool value) { FIsLocalized = value; }
    bool IsUnique() const { return FIsUnique; }
    void SetIsUnique(bool value) { FIsUnique = value; }
    bool IsPrimaryKey() const { return FIsPrimaryKey; }
    void SetIsPrimaryKey(bool value);
    const QString& IndexName() const { return FIndexName; }
    void SetIndexName(const QString& value) { FIndexName = value; }
    const QString& ObjectClassName() const { return FObjectClassName; }
    void SetObjectClassName(const QString& value) { FObjectClassName = value; }
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    const QString& StorageName() const { return FStorageName; }
    void SetStorageName(const QString& value) { FStorageName = value; }
    const QString& ForeignKeyFields() const { return FForeignKeyFields; }
    void SetForeignKeyFields(const QString& value) { FForeignKeyFields = value; }
    const QString& ValidCharsString() const { return FValidCharsString; }
    // A new value drops the validator made for the old one.
    void SetValidCharsString(const QString& value);
    const QString& EnumName() const { return FEnumName; }
    void SetEnumName(const QString& value) { FEnumName = value; }

    TPersaAttributeCategory Category() const;
    // The owner's name, or "[Non assegnato]".
    QString ClassMetadataName() const;
    QString FieldName() const;
    void SetFieldName(const QString& value);
    bool HasValidChars() const { return !FValidCharsString.isEmpty(); }
    bool HasDisplayLabel() const { return !FDisplayLabel.isEmpty(); }
    bool HasIndexName() const { return !FIndexName.isEmpty(); }
    bool IsDefault() const;
    void SetIsDefault(bool value);
    // The registered persistent class named ObjectClassName (TPersaObject when
    // empty); EPersaError "Classe %s non registrata" when there is none.
    const TClassInfo* ObjectClass() const;
    TPersaClassMetadata* ObjectClassMetadata() const;
    QString TableName() const;
    // The attribute class of AttributeType (nullptr for atUnknown, or while
    // that class is not registered).
    const TClassInfo* AttributeClass() const;
    void SetAttributeClass(const TClassInfo* value);
    QString AttributeClassName() const;
    void SetAttributeClassName(const QString& value);

    // A new attribute object of AttributeClass for `object`, owned by the
    // caller; EPersaError "Tipo non supportato: %s" without attribute class.
    TPersaAbstractAttribute* CreateAttribute(TPersaAbstractObject* object);
    bool IsAttributeClass(const TClassInfo* attributeClass) const;
    void CheckAttributeClass(const TClassInfo* attributeClass) const;
    void CheckCategory(TPersaAttributeCategory category) const;
    void CheckIsIndexed() const;
    // The validator made by the validator factory on first use.
    void ValidateAttribute(TObject* attribute, const QString& value);

private:
    TPersaAttributeType FAttributeType = TPersaAttributeType::atUnknown;
    QString FDefaultValue;
    bool FUseNull = false;
    int FDisplayWidth = 0;
    QString FDisplayLabel;
    QString FEditMask;
    QString FExternalStorageName;
    TPersaStorageKind FStorageKind = TPersaStorageKind::skEmbedded;
    bool FIsDescription = false;
    bool FIsIndexed = false;
    bool FIsRequired = false;
    bool FIsLocalized = false;
    bool FIsUnique = false;
    bool FIsPrimaryKey = false;
    QString FIndexName;
    QString FObjectClassName;
    int FSize = 0;
    QString FStorageName;
    QString FForeignKeyFields;
    QString FValidCharsString;
    QString FEnumName;
    std::unique_ptr<TPersaValidator> FValidator;
};

class TPersaAttributeMetadatas : public TPersaMetadatas
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAttributeMetadatas(TPersistent* owner = nullptr);
    ~TPersaAttributeMetadatas() override;

    TPersaAttributeMetadata* Add();
    // From another attribute-metadata collection: one new item per source
    // item; the collection keeps its own owner.
    void Assign(const TPersistent* source) override;
    TPersaAttributeMetadata* Find(const QString& name) const;
    TPersaAttributeMetadata* Items(int index) const;
    TPersaClassMetadata* Owner() const;

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;
};

// Attribute metadatas of one class, in order (not owned).
class TPersaAttributeMap : public TPersaNamedList
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAttributeMap(TPersaClassMetadata* classMetadata = nullptr);
    ~TPersaAttributeMap() override;

    QString Name() const override { return FName; }
    void SetName(const QString& value) override { FName = value; }
    TPersaClassMetadata* ClassMetadata() const { return FClassMetadata; }

    int Add(TPersaAttributeMetadata* item) { return TList::Add(item); }
    // -1 when an item of that name is there already.
    int AddUnique(TPersaAttributeMetadata* item);
    TPersaAttributeMetadata* Find(const QString& name) const;
    int IndexOf(TPersaAttributeMetadata* item) const { return TList::IndexOf(item); }
    void Insert(int index, TPersaAttributeMetadata* item) { TList::Insert(index, item); }
    int Remove(TPersaAttributeMetadata* item) { return TList::Remove(item); }
    TPersaAttributeMetadata* Items(int index) const;
    TPersaAttributeMetadata* operator[](int index) const { return Items(index); }
    bool IsRootMap() const;

private:
    QString FName;
    TPersaClassMetadata* FClassMetadata;
};

// An owning list of maps.
class TPersaAttributeMaps : public TObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaAttributeMaps(TPersaClassMetadata* classMetadata = nullptr);
    ~TPersaAttributeMaps() override;
    TPersaAttributeMaps(const TPersaAttributeMaps&) = delete;
    TPersaAttributeMaps& operator=(const TPersaAttributeMaps&) = delete;

    TPersaClassMetadata* ClassMetadata() const { return FClassMetadata; }
    int Count() const { return FMaps.Count(); }
    TPersaAttributeMap* Items(int index) const;
    TPersaAttributeMap* operator[](int index) const { return Items(index); }

    // A new map for the list's class metadata.
    TPersaAttributeMap* Add();
    int Add(TPersaAttributeMap* map);
    TPersaAttributeMap* EnsureMap(const QString& name);
    TPersaAttributeMap* Find(const QString& name) const;
    // The first map that holds an attribute of that name.
    TPersaAttributeMap* FindMap(const QString& attributeName) const;
    int IndexOf(TPersaAttributeMap* map) const { return FMaps.IndexOf(map); }
    void Insert(int index, TPersaAttributeMap* map) { FMaps.Insert(index, map); }
    // Frees the map; its former index, -1 when absent.
    int Remove(TPersaAttributeMap* map) { return FMaps.Remove(map); }
    TPersaAttributeMap* RootMap() const;

private:
    TPersaClassMetadata* FClassMetadata;
    TObjectList FMaps;
};

// The class metadatas of a program.
class TPersaModel : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    TPersaModel();
    ~TPersaModel() override;

    // Created on first use.
    TPersaClassMetadatas* ClassMetadatas();

    void LoadFromFile(const QString& fileName, TPersaStreamFormat format);
    void SaveToFile(const QString& fileName, TPersaStreamFormat format);
    // A compiled resource file: its first entry, whatever its name.
    void LoadFromResFile(const QString& fileName);
    // A resource file with one RCDATA entry "PERSAOBJECTS.MODEL".
    void SaveToResFile(const QString& fileName);
    // Each class of the file replaces the class of the same name, or is added.
    void MergeFromResFile(const QString& fileName);

private:
    std::unique_ptr<TPersaClassMetadatas> FClassMetadatas;
};

// Registers the classes of the class model with the class registry.
void RegisterPersaMetadataClasses();
