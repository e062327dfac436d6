#pragma once

#include "Collection.h"
#include "Component.h"
#include "PzClasses.h"
#include "PzMultiLanguage.h"
#include "Set.h"
#include "StringList.h"

#include <QString>
#include <QStringList>
#include <memory>

// Kinds of the attributes of a generated persistent class; the value names
// repeat those of the persistence framework's attribute types.
enum class TPOAttributeType {
    atUnknown,
    atInteger,
    atFloat,
    atCurrency,
    atBoolean,
    atString,
    atDateTime,
    atBlob,
    atMemo,
    atGraphic,
    atPart,
    atReference,
    atParts,
    atReferences
};
TAVORIN_ENUM_NAMES(TPOAttributeType, "atUnknown", "atInteger", "atFloat", "atCurrency", "atBoolean",
                   "atString", "atDateTime", "atBlob", "atMemo", "atGraphic", "atPart", "atReference",
                   "atParts", "atReferences");

// Multi-language role of an attribute.
enum class TAttributeTranslate { atNone, atMasterField, atTranslateField };
TAVORIN_ENUM_NAMES(TAttributeTranslate, "atNone", "atMasterField", "atTranslateField");

// Which caption a query or a generated method is about.
enum class TDescPropertyType { dpDisplayLabel, dpEditCaption, dpColumnTitle };
TAVORIN_ENUM_NAMES(TDescPropertyType, "dpDisplayLabel", "dpEditCaption", "dpColumnTitle");

// Which master-detail code block is built.
enum class TContentOperation { coAdd, coRemove, coDispose, coAssign };
TAVORIN_ENUM_NAMES(TContentOperation, "coAdd", "coRemove", "coDispose", "coAssign");

// Which accessor or container method GetMethod returns.
enum class TAttributeMethod {
    amReadMethod,
    amReadCountMethod,
    amWriteMethod,
    amAddMethod,
    amClearMethod,
    amDeleteMethod,
    amIndexOfMethod,
    amInsertMethod,
    amRemoveMethod
};
TAVORIN_ENUM_NAMES(TAttributeMethod, "amReadMethod", "amReadCountMethod", "amWriteMethod",
                   "amAddMethod", "amClearMethod", "amDeleteMethod", "amIndexOfMethod",
                   "amInsertMethod", "amRemoveMethod");

// "DisplayLabel", "EditCaption", "ColumnTitle".
QString DescPropertyName(TDescPropertyType kind);
// The kind name written in metadata and attribute class names ("String").
QString POAttributeKindName(TPOAttributeType type);

class TPzPOAttributes;
class TPzPOClass;
class TPzPOClasses;
class TPzUnitMaker;

// One attribute of a class to generate.
class TPzPOAttribute : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPOAttribute(TCollection* collection);

    void Assign(const TPersistent* source) override;

    const QString& StorageName() const { return FStorageName; }
    void SetStorageName(const QString& value) { SetNotify(FStorageName, value); }
    bool AttributeInherited() const { return FAttributeInherited; }
    void SetAttributeInherited(bool value) { SetNotify(FAttributeInherited, value); }
    const QString& AttributeName() const { return FAttributeName; }
    // A new name carries an equal storage name along.
    void SetAttributeName(const QString& value);
    const QString& AttributeDesc() const { return FAttributeDesc; }
    void SetAttributeDesc(const QString& value) { SetNotify(FAttributeDesc, value); }
    const QString& AttributeDesc2() const { return FAttributeDesc2; }
    void SetAttributeDesc2(const QString& value) { SetNotify(FAttributeDesc2, value); }
    int AttributePrecision() const { return FAttributePrecision; }
    void SetAttributePrecision(int value) { SetNotify(FAttributePrecision, value); }
    bool AttributeReadOnly() const { return FAttributeReadOnly; }
    void SetAttributeReadOnly(bool value) { SetNotify(FAttributeReadOnly, value); }
    bool AttributeRequired() const { return FAttributeRequired; }
    void SetAttributeRequired(bool value) { SetNotify(FAttributeRequired, value); }
    bool AttributeUseNull() const { return FAttributeUseNull; }
    void SetAttributeUseNull(bool value) { SetNotify(FAttributeUseNull, value); }
    int AttributeHelpContext() const { return FAttributeHelpContext; }
    void SetAttributeHelpContext(int value) { SetNotify(FAttributeHelpContext, value); }
    bool AttributeGetOnly() const { return FAttributeGetOnly; }
    void SetAttributeGetOnly(bool value) { SetNotify(FAttributeGetOnly, value); }
    bool AttributeHidden() const { return FAttributeHidden; }
    void SetAttributeHidden(bool value) { SetNotify(FAttributeHidden, value); }
    int AttributeSize() const { return FAttributeSize; }
    void SetAttributeSize(int value) { SetNotify(FAttributeSize, value); }
    TPOAttributeType AttributeType() const { return FAttributeType; }
    void SetAttributeType(TPOAttributeType value) { SetNotify(FAttributeType, value); }
    const QString& AttributeMasterAttr() const { return FAttributeMasterAttr; }
    void SetAttributeMasterAttr(const QString& value) { SetNotify(FAttributeMasterAttr, value); }
    const QString& AttributeMasterField() const { return FAttributeMasterField; }
    void SetAttributeMasterField(const QString& value) { SetNotify(FAttributeMasterField, value); }
    const QString& AttributeContainer() const { return FAttributeContainer; }
    void SetAttributeContainer(const QString& value) { SetNotify(FAttributeContainer, value); }
    const QString& AttributeEditMask() const { return FAttributeEditMask; }
    void SetAttributeEditMask(const QString& value) { SetNotify(FAttributeEditMask, value); }
    const QString& AttributeValidChars() const { return FAttributeValidChars; }
    void SetAttributeValidChars(const QString& value) { SetNotify(FAttributeValidChars, value); }
    int AttributeDisplaySize() const { return FAttributeDisplaySize; }
    void SetAttributeDisplaySize(int value) { SetNotify(FAttributeDisplaySize, value); }
    double AttributeMinValue() const { return FAttributeMinValue; }
    void SetAttributeMinValue(double value) { SetNotifyFloat(FAttributeMinValue, value); }
    double AttributeMaxValue() const { return FAttributeMaxValue; }
    void SetAttributeMaxValue(double value) { SetNotifyFloat(FAttributeMaxValue, value); }
    const QString& AttributeDefValue() const { return FAttributeDefValue; }
    void SetAttributeDefValue(const QString& value) { SetNotify(FAttributeDefValue, value); }
    // The caption readers fall back on the other caption, then on the description.
    QString AttributeEditCaption() const;
    void SetAttributeEditCaption(const QString& value) { SetNotify(FAttributeEditCaption, value); }
    QString AttributeEditCaption2() const;
    void SetAttributeEditCaption2(const QString& value) { SetNotify(FAttributeEditCaption2, value); }
    QString AttributeColumnTitle() const;
    void SetAttributeColumnTitle(const QString& value) { SetNotify(FAttributeColumnTitle, value); }
    QString AttributeColumnTitle2() const;
    void SetAttributeColumnTitle2(const QString& value) { SetNotify(FAttributeColumnTitle2, value); }
    TAttributeTranslate AttributeTranslate() const { return FAttributeTranslate; }
    void SetAttributeTranslate(TAttributeTranslate value) { FAttributeTranslate = value; }
    bool AttributeDefaultTrx() const { return FAttributeDefaultTrx; }
    void SetAttributeDefaultTrx(bool value) { FAttributeDefaultTrx = value; }
    TAppLanguage AttributeTrxLang() const { return FAttributeTrxLang; }
    void SetAttributeTrxLang(TAppLanguage value) { FAttributeTrxLang = value; }
    TPzCharCase AttributeCharCase() const { return FAttributeCharCase; }
    void SetAttributeCharCase(TPzCharCase value) { FAttributeCharCase = value; }
    bool AttributeNoSerialize() const { return FAttributeNoSerialize; }
    void SetAttributeNoSerialize(bool value) { FAttributeNoSerialize = value; }
    const QString& ReferenceClass() const { return FReferenceClass; }
    void SetReferenceClass(const QString& value) { SetNotify(FReferenceClass, value); }
    const QString& ReferenceContainer() const { return FReferenceContainer; }
    void SetReferenceContainer(const QString& value) { SetNotify(FReferenceContainer, value); }
    bool ReferenceReadOnly() const { return FReferenceReadOnly; }
    void SetReferenceReadOnly(bool value) { SetNotify(FReferenceReadOnly, value); }
    bool AttributeIsPrimaryKey() const { return FAttributeIsPrimaryKey; }
    void SetAttributeIsPrimaryKey(bool value) { SetNotify(FAttributeIsPrimaryKey, value); }
    bool AttributeIsDescription() const { return FAttributeIsDescription; }
    void SetAttributeIsDescription(bool value) { SetNotify(FAttributeIsDescription, value); }
    const QString& AttributeForeignKeys() const { return FAttributeForeignKeys; }
    void SetAttributeForeignKeys(const QString& value) { SetNotify(FAttributeForeignKeys, value); }
    const QString& AttributeJSONName() const { return FAttributeJSONName; }
    void SetAttributeJSONName(const QString& value) { SetNotify(FAttributeJSONName, value); }

    TPzPOAttributes* AttributeList() const { return FOwner; }
    // The class descriptor the attribute belongs to (nullptr outside one).
    TPzPOClass* OwnerClass() const;
    QString GetOwnerClassName() const;

    bool isContainer() const;
    bool isLookup() const;
    bool isObjectAttribute() const { return isContainer() || isLookup(); }
    // Whether the stored (not the fallback) caption of that kind is set.
    bool isDescAvailable(TDescPropertyType kind) const;

    // The Pascal type of the property: the referenced class, else the kind's type.
    QString GetPropertyType() const;
    // The attribute object's class: "TPersa" or "TPzPersa" and the kind name.
    QString GetAttributeClassName() const;

    // Declaration or body of one accessor or container method; empty when
    // the attribute has none.
    QString GetMethod(TAttributeMethod method, bool isBody) const;
    QString GetFieldDeclaration() const;
    QString GetPropertyDeclaration() const;
    QString GetIndexedPropertyDeclaration() const;
    QString GetCountPropertyDeclaration() const;
    // Serialiser attribute lines, without the conditional-compilation lines
    // around them.
    QString GetNeonFieldAttribute() const;
    QString GetNeonPropertyAttribute(const QString& condition) const;

    // Caption identifiers of the resources unit; the display label of an
    // attribute without description is its name between apostrophes.
    QString GetDisplayLabelIdentifier() const;
    QString GetEditCaptionIdentifier() const;
    QString GetColumnTitleIdentifier() const;

protected:
    QString GetDisplayName() const override;

private:
    template <class T>
    void SetNotify(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed(false);
    }
    void SetNotifyFloat(double& field, double value);

    TPzPOAttributes* FOwner = nullptr;
    QString FStorageName;
    bool FAttributeInherited = false;
    QString FAttributeName;
    QString FAttributeDesc;
    QString FAttributeDesc2;
    int FAttributePrecision = 0;
    bool FAttributeReadOnly = false;
    bool FAttributeRequired = false;
    bool FAttributeUseNull = false;
    int FAttributeHelpContext = 0;
    bool FAttributeGetOnly = false;
    bool FAttributeHidden = false;
    int FAttributeSize = 0;
    TPOAttributeType FAttributeType = TPOAttributeType::atUnknown;
    QString FAttributeMasterAttr;
    QString FAttributeMasterField;
    QString FAttributeContainer;
    QString FAttributeEditMask;
    QString FAttributeValidChars;
    int FAttributeDisplaySize = 0;
    double FAttributeMinValue = 0;
    double FAttributeMaxValue = 0;
    QString FAttributeDefValue;
    QString FAttributeEditCaption;
    QString FAttributeEditCaption2;
    QString FAttributeColumnTitle;
    QString FAttributeColumnTitle2;
    TAttributeTranslate FAttributeTranslate = TAttributeTranslate::atNone;
    bool FAttributeDefaultTrx = false;
    TAppLanguage FAttributeTrxLang = TAppLanguage::mlItalian;
    TPzCharCase FAttributeCharCase = TPzCharCase::ccNormal;
    bool FAttributeNoSerialize = false;
    QString FReferenceClass;
    QString FReferenceContainer;
    bool FReferenceReadOnly = false;
    bool FAttributeIsPrimaryKey = false;
    bool FAttributeIsDescription = false;
    QString FAttributeForeignKeys;
    QString FAttributeJSONName;
};

// The attributes of one class descriptor, which owns the collection.
class TPzPOAttributes : public TOwnedCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPOAttributes(TPzPOClass* poClass);

    TPzPOClass* POClass() const { return FPOClass; }
    TPzPOAttribute* Items(int index) const { return static_cast<TPzPOAttribute*>(TCollection::Items(index)); }
    void SetItems(int index, const TPzPOAttribute* value) { TCollection::SetItems(index, value); }
    TPzPOAttribute* Add() { return static_cast<TPzPOAttribute*>(TCollection::Add()); }

    int AttributeContainerCount() const;
    int ReferenceContainerCount() const;
    int AttributeDetailsCount() const;

    // Storage names are compared exactly; the first match counts.
    bool GetPOAttributePos(const QString& POPhisicalName, int& index) const;
    bool GetPOSize(const QString& POPhisicalName, int& size) const;
    bool GetPODisplaySize(const QString& POPhisicalName, int& displaySize) const;

    // Code fragments of the generated master-detail methods, in collection order.
    QString GetMasterAttributes(TContentOperation operation) const;
    QString GetReferencesToMaster() const;
    QString GetReferencesToMasterName(const QString& AChildPrefix) const;
    QString GetDetailReferences() const;
    QString GetDetailContainers() const;
    QString GetCreateStatement() const;
    QString GetCheckValidStatement() const;

private:
    TPzPOClass* FPOClass;
};

// One persistent class to generate.
class TPzPOClass : public TCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPOClass(TCollection* collection);
    ~TPzPOClass() override;

    void Assign(const TPersistent* source) override;

    const QString& POClassName() const { return FPOClassName; }
    void SetPOClassName(const QString& value) { SetNotify(FPOClassName, value); }
    // The class name when there is no description.
    QString POClassDesc() const;
    void SetPOClassDesc(const QString& value) { SetNotify(FPOClassDesc, value); }
    // The first description when there is no second one.
    QString POClassDesc2() const;
    void SetPOClassDesc2(const QString& value) { SetNotify(FPOClassDesc2, value); }
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int value) { SetNotify(FHelpContext, value); }
    const QString& BaseClass() const { return FBaseClass; }
    void SetBaseClass(const QString& value) { SetNotify(FBaseClass, value); }
    const QString& ChildUnitPrefix() const { return FChildUnitPrefix; }
    void SetChildUnitPrefix(const QString& value) { FChildUnitPrefix = value; }
    const QString& StorageName() const { return FStorageName; }
    void SetStorageName(const QString& value) { SetNotify(FStorageName, value); }
    TPzPOAttributes* AttributeList() const { return FAttributeList.get(); }
    // Takes the given list, which must have been made for this class, and
    // frees the one it replaces; nullptr gives an empty list. The collection
    // is notified when the list changed.
    void SetAttributeList(std::unique_ptr<TPzPOAttributes> value);
    // The stored name, else the child unit prefix and the class name without its "T".
    QString ChildUnitName() const;
    void SetChildUnitName(const QString& value) { FChildUnitName = value; }
    bool isSystemClass() const { return FisSystemClass; }
    void SetisSystemClass(bool value) { SetNotify(FisSystemClass, value); }
    bool HasMultiLangAttr() const { return FHasMultiLangAttr; }
    void SetHasMultiLangAttr(bool value) { SetNotify(FHasMultiLangAttr, value); }
    bool HasDescriptionLocalized() const { return FHasDescriptionLocalized; }
    void SetHasDescriptionLocalized(bool value) { SetNotify(FHasDescriptionLocalized, value); }
    QString ConstValues() const { return FConstValues->Text(); }
    void SetConstValues(const QString& value) { FConstValues->SetText(value); }
    const TStringList* ConstValueLines() const { return FConstValues.get(); }
    bool HelpContextDetailed() const { return FHelpContextDetailed; }
    void SetHelpContextDetailed(bool value) { SetNotify(FHelpContextDetailed, value); }

    TPzPOClasses* Owner() const { return FOwner; }
    // The generator the class belongs to (nullptr outside one).
    TPzUnitMaker* Maker() const;
    bool BaseIsPersaObject() const;
    // Name without its first character, upper case, "_CLASS_DESCRIPTION".
    QString GetClassDescIdentifier() const;

protected:
    QString GetDisplayName() const override;

private:
    template <class T>
    void SetNotify(T& field, const T& value)
    {
        if (field == value)
            return;
        field = value;
        Changed(false);
    }

    TPzPOClasses* FOwner = nullptr;
    QString FPOClassName;
    QString FPOClassDesc;
    QString FPOClassDesc2;
    int FHelpContext = 0;
    QString FBaseClass;
    QString FChildUnitPrefix;
    QString FStorageName;
    std::unique_ptr<TPzPOAttributes> FAttributeList;
    QString FChildUnitName;
    bool FisSystemClass = false;
    bool FHasMultiLangAttr = false;
    bool FHasDescriptionLocalized = false;
    std::unique_ptr<TStringList> FConstValues;
    bool FHelpContextDetailed = false;
};

// The class descriptors of one generator.
class TPzPOClasses : public TOwnedCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzPOClasses(TPzUnitMaker* maker);

    TPzUnitMaker* Maker() const { return FMaker; }
    TPzPOClass* Items(int index) const { return static_cast<TPzPOClass*>(TCollection::Items(index)); }
    void SetItems(int index, const TPzPOClass* value) { TCollection::SetItems(index, value); }
    TPzPOClass* Add() { return static_cast<TPzPOClass*>(TCollection::Add()); }
    // Exact comparison; the first match counts.
    bool GetPOClassPos(const QString& POClassName, int& index) const;

private:
    TPzUnitMaker* FMaker;
};

// The attribute's metadata line, "Code: String(10) stored 'CODE' required;";
// empty for an inherited or unnamed attribute.
QString GetMetadataLine(const TPzPOAttribute& attribute, const QString& childPrefix);
// The first character of `className`, the prefix, the rest.
QString InsertChildPrefix(const QString& className, const QString& childPrefix);
// Why `name` cannot stand as a class or attribute name in a generated unit
// (no identifier, or a reserved word); empty when it can.
QString UnitNameFault(const QString& name);

// Writes the persistent-class units of one dictionary module: the model
// unit and, for a master (ChildPrefix set), the resources unit and the child
// units meant for hand editing.
class TPzUnitMaker : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    // Always fails: "use TPzUnitMaker.CreateMaker constructor".
    explicit TPzUnitMaker(TComponent* owner);
    // The generator's real constructor.
    TPzUnitMaker(TComponent* owner, bool support64Bit);
    static TPzUnitMaker* CreateMaker(TComponent* owner, bool support64Bit);
    ~TPzUnitMaker() override;

    const QString& OutUnitName() const { return FOutUnitName; }
    // Keeps the text before the first ".PAS" (any case).
    void SetOutUnitName(const QString& value);
    const QString& PathName() const { return FPathName; }
    void SetPathName(const QString& value) { FPathName = value; }
    TStringList* InterfaceUses() const { return FInterfaceUses.get(); }
    void SetInterfaceUses(const TStrings* value) { FInterfaceUses->Assign(value); }
    TStringList* InterfaceConsts() const { return FInterfaceConsts.get(); }
    void SetInterfaceConsts(const TStrings* value) { FInterfaceConsts->Assign(value); }
    TStringList* ImplementationUses() const { return FImplementationUses.get(); }
    void SetImplementationUses(const TStrings* value) { FImplementationUses->Assign(value); }
    TStringList* ResourceStrings() const { return FResourceStrings.get(); }
    void SetResourceStrings(const TStrings* value) { FResourceStrings->Assign(value); }
    TPzPOClasses* Classes() const { return FClasses.get(); }
    // Takes ownership of `value` and frees the collection held before.
    void SetClasses(TPzPOClasses* value);
    const QString& ChildPrefix() const { return FChildPrefix; }
    void SetChildPrefix(const QString& value) { FChildPrefix = value; }
    const QString& AppMultiLanguageUnit() const { return FAppMultiLanguageUnit; }
    void SetAppMultiLanguageUnit(const QString& value) { FAppMultiLanguageUnit = value; }
    TAppLanguage AppDefaultLanguage() const { return FAppDefaultLanguage; }
    void SetAppDefaultLanguage(TAppLanguage value) { FAppDefaultLanguage = value; }
    bool NeonSupport() const { return FNeonSupport; }
    void SetNeonSupport(bool value) { FNeonSupport = value; }
    const QString& NeonAttributeString() const { return FNeonAttributeString; }
    void SetNeonAttributeString(const QString& value) { FNeonAttributeString = value; }
    const QString& NeonAttributeDate() const { return FNeonAttributeDate; }
    void SetNeonAttributeDate(const QString& value) { FNeonAttributeDate = value; }
    const QString& NeonAttributeNumber() const { return FNeonAttributeNumber; }
    void SetNeonAttributeNumber(const QString& value) { FNeonAttributeNumber = value; }
    const QString& MsgMultilangSuffix() const { return FMsgMultilangSuffix; }
    void SetMsgMultilangSuffix(const QString& value) { FMsgMultilangSuffix = value; }

    bool Support64Bit() const { return FSupport64Bit; }
    QString UnitConstsName() const { return FOutUnitName + QStringLiteral("Consts"); }
    bool isMasterClass() const { return !FChildPrefix.isEmpty(); }

    QString GetUnitFileName() const;
    QString GetConstsFileName() const;

    // One run. Every text is built and checked in memory first: a refused
    // descriptor raises EComponentError naming it, and then no file is
    // written. The model unit and the resources unit are replaced together;
    // child units are written only while they do not exist.
    void CreateUnit(bool OverWrite, bool StorageNameForBaseClasses);
    // The files the last CreateUnit wrote, in the order written (model
    // unit, resources unit, then the child units it made).
    const QStringList& WrittenFiles() const { return FWrittenFiles; }
    // The checks and the text of CreateUnit without writing any file: what
    // CreateUnit would refuse raises here.
    void CheckUnit();
    void ClearAll();
    void ReadUnit() {}

private:
    friend class TUnitRun;

    void CheckOutUnitName() const;

    QString FOutUnitName;
    QString FPathName;
    std::unique_ptr<TStringList> FInterfaceUses;
    std::unique_ptr<TStringList> FInterfaceConsts;
    std::unique_ptr<TStringList> FImplementationUses;
    std::unique_ptr<TStringList> FResourceStrings;
    std::unique_ptr<TPzPOClasses> FClasses;
    QString FChildPrefix;
    QString FAppMultiLanguageUnit;
    TAppLanguage FAppDefaultLanguage = TAppLanguage::mlEnglish;
    bool FNeonSupport = false;
    QString FNeonAttributeString;
    QString FNeonAttributeDate;
    QString FNeonAttributeNumber;
    QString FMsgMultilangSuffix;
    bool FSupport64Bit = false;
    QStringList FWrittenFiles;
};

void RegisterUnitgenClasses();
