#pragma once

#include "Component.h"
#include "PzFields.h"

#include <QString>
#include <functional>

class TDataSet;
class TField;
class TStringList;

// Whether a name is a class or attribute name, or a physical table or field name.
enum class TNameType { ntClassName, ntPhisicalName };
TAVORIN_ENUM_NAMES(TNameType, "ntClassName", "ntPhisicalName");

// One class of the dictionary.
struct TDictClassInfo
{
    QString TableName;
    QString ClassName;
    QString Description;
    QString Notes;
};
using TDictionaryClassEvent = std::function<void(const TDictClassInfo& dictClassInfo)>;

// The properties that travel between a field and the dictionary.
struct TAttributeAndFieldProperties
{
    QString ClassName;
    QString AttributeName;
    TExtFieldType ExtFieldType = TExtFieldType::xftNormal;
    TExtMemoFieldType ExtMemoFieldType = TExtMemoFieldType::mftText;
    TMultiValueContentType MultiValueContentType = TMultiValueContentType::mcReference;
    bool OnlyAllowed = false;
    QString TableName;
    QString FieldName;
    QString Origin;
    QString EditCaption;
    QString ColumnTitle;
    QString DisplayFormat;
    QString DisplayLabel;
    int DisplayWidth = 0;
    bool Editable = false;
    QString EditFormat;
    QString EditMask;
    QString KeyFields;
    bool Required = false;
    bool Visible = false;
    bool ForColor = false;
};

// What an application implements for its own dictionary store. C++ reaches
// a subclass's overrides only once it is constructed: a concrete resolver
// calls InitializeResolver at the end of its constructor and
// FinalizeResolver at the start of its destructor.
class TPzDictionaryResolver : public TComponent
{
public:
    using TComponent::TComponent;

    virtual bool Connect(const QString& pathName, bool cacheDictionaryClasses) = 0;
    virtual bool Disconnect() = 0;
    virtual void InitializeResolver() = 0;
    virtual void FinalizeResolver() = 0;
    virtual bool GetAttributeProperties(TAttributeAndFieldProperties& properties, const QString& className,
                                        const QString& name, TNameType nameType, TNameType fieldNameType,
                                        bool flag1, bool flag2) = 0;
    virtual bool GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout) = 0;
    virtual void SaveStandardLayout(const QString& className, const QString& codiceLayout, const QString& dictLayout,
                                    const QString& layoutObj) = 0;
    virtual int GetHelpContext(const QString& className, const QString& propertyName) = 0;
    virtual bool AdjustClassName(QString& className) = 0;
    virtual void CheckPath() = 0;
    virtual TObject* GetConnectionObject() = 0;
    virtual void ComputeDictClasses(const TDictionaryClassEvent& handler) = 0;
    virtual void GetDictClasses(TStringList* classList) = 0;
};

// The component through which data-aware code reaches a data dictionary;
// every question goes to the attached resolver.
class TPzDictionary : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzDictionary(TComponent* owner = nullptr);
    ~TPzDictionary() override;

    static TPzDictionary* GetDefaultDictionary();

    const QString& PathName() const { return FPathName; }
    // Keeps only the folder part (with its trailing delimiter).
    void SetPathName(const QString& value);
    const QString& Version() const { return FVersion; }
    void SetVersion(const QString& value) { FVersion = value; }
    bool Active() const { return FActive; }
    void SetActive(bool value);
    bool isDefault() const;
    void SetIsDefault(bool value);
    TPzDictionaryResolver* DictionaryResolver() const { return FPzDictionaryResolver; }
    void SetDictionaryResolver(TPzDictionaryResolver* resolver);

    void Connect(bool cacheDictionaryClasses);
    void Disconnect();
    bool GetStandardLayout(const QString& className, const QString& codiceLayout, QString& dictLayout);
    void SaveStandardLayout(const QString& className, const QString& codiceLayout, const QString& dictLayout,
                            const QString& layoutObj);
    static QString GetCodiceLayoutElencoStd(const QString& className);
    static QString GetCodiceLayoutMappaStd(const QString& className);
    int GetHelpContext(const QString& className, const QString& propertyName);
    bool AdjustClassName(QString& className);
    void CheckPath();
    TObject* GetConnectionObject();
    void ComputeDictClasses(const TDictionaryClassEvent& handler);
    void GetDictClasses(TStringList* classList);
    // EComponentError when the resolver does not know the attribute.
    TAttributeAndFieldProperties GetAttributeProperties(const QString& className, const QString& attributeName);
    // Applies the dictionary's properties to every field; the number of fields it knew.
    int GetFieldsProperties(TDataSet* dataSet, const QString& className, TNameType nameType,
                            TNameType fieldNameType);
    static TAttributeAndFieldProperties InitAttributeAndFieldProperties(const TField* field);
    static void UpdateFieldProperties(TField* field, const TAttributeAndFieldProperties& properties);

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    void CheckDictionaryResolver() const;

    QString FPathName;
    QString FVersion;
    bool FActive = false;
    TPzDictionaryResolver* FPzDictionaryResolver = nullptr;
};
