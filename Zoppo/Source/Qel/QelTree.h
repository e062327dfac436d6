#pragma once

#include "QelIntf.h"
#include "QelTypes.h"
#include "QelValue.h"

#include "FieldTypes.h"
#include "StringList.h"

#include <QList>
#include <QMutex>
#include <QStringList>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <thread>

class TQelNode;
class TQelDataType;
class TField;
class TFields;
class TParam;

// A root container of named nodes: ordered, owned children and the comment
// and blank lines (annotations) kept from a YAML file. Trees carry no
// reference count: their owner frees them.
class TQelTree : public TObject
{
    TAVORIN_CLASS_INFO
public:
    using TAssignNodeProc = std::function<void(TQelNode* ASource, TQelNode* ADestination)>;
    using TPredicate = std::function<bool(TQelNode* ANode)>;
    using TNodeProc = std::function<void(TQelNode* ANode)>;
    using TCompareFunc = std::function<int(TQelNode* ALeft, TQelNode* ARight)>;

    class TComparer
    {
    public:
        explicit TComparer(TCompareFunc ACompareFunc);
        int Compare(TQelNode* ALeft, TQelNode* ARight) const;

    private:
        TCompareFunc FCompareFunc;
    };

    TQelTree();
    ~TQelTree() override;
    TQelTree(const TQelTree&) = delete;
    TQelTree& operator=(const TQelTree&) = delete;

    // The class of a new child of that name; a descendant may choose others.
    virtual const TClassInfo& GetChildClass(const QString& AName);
    virtual void Lock();
    virtual void Unlock();
    virtual void BeforeSave();
    virtual TQelTree* GetRoot();
    virtual void Clear();
    virtual void Assign(TQelTree* ASource, const TAssignNodeProc& AProc = {});
    virtual void Merge(TQelTree* ASource);
    virtual TQelNode* FindNode(const QString& APath, bool ACreateMissingNodes = false);
    virtual QString GetPath();

    TQelTree* Root() { return GetRoot(); }

    // Children
    TQelNode* AddChild(TQelNode* ANode);
    TQelNode* AddChild(const QString& AName);
    TQelNode* AddChild(const QString& AName, const Variant& AValue);
    void RemoveChild(TQelNode* ANode);
    void ClearChildren();
    void DeleteNode(const QString& APath);
    TQelNode* GetChild(int I) const;
    TQelNode* Children(int I) const { return GetChild(I); }
    int ChildCount() const { return int(FNodes.size()); }
    const QList<TQelNode*>& NodeList() const { return FNodes; }
    void Sort(const TCompareFunc& ACompareFunc);
    void EnumChildren(const TPredicate& APredicate, const TNodeProc& AProc);

    // Finding children; names compare ignoring case, searches go depth first.
    TQelNode* FindChild(const QString& AName, bool ACreateMissingNode = false, bool ARecursively = false);
    TQelNode* FindChildByNameAndValue(const QString& AName, const Variant& AValue, bool ARecursively = false);
    TQelNode* FindChildByValue(const Variant& AValue, bool ARecursively = false);
    TQelNode* FindChildByPredicate(const TPredicate& APredicate, bool ARecursively = false);
    bool HasChild(const QString& AName, bool ARecursive = false);
    bool HasChild(TQelNode* AChild, bool ARecursively = false);
    TQelNode* ChildByName(const QString& AName);
    TQelNode* FindNode(const QStringList& APaths);
    TQelNode* GetNode(const QString& APath, bool ACreateMissingNodes = false);

    // Annotations
    int AddAnnotation(const QString& AAnnotation);
    QString GetAnnotation(int AIndex) const;
    void SetAnnotation(int AIndex, const QString& AValue);
    QString Annotations(int AIndex) const { return GetAnnotation(AIndex); }
    void SetAnnotations(int AIndex, const QString& AValue) { SetAnnotation(AIndex, AValue); }
    int AnnotationCount() const { return FAnnotations ? int(FAnnotations->size()) : 0; }
    void AssignAnnotations(const QStringList& AStrings);
    void AssignAnnotations(const TStrings* AStrings);
    QStringList AnnotationList() const { return FAnnotations ? *FAnnotations : QStringList(); }
    // The comment and blank lines of a YAML file after its last node; the
    // writer puts them back at the end.
    QStringList TrailingAnnotations() const { return FTrailingAnnotations ? *FTrailingAnnotations : QStringList(); }
    void SetTrailingAnnotations(const QStringList& AStrings);

    // Values by path
    Variant GetValue(const QString& APath);
    Variant GetValue(const QString& APath, const Variant& ADefaultValue);
    QString GetString(const QString& APath, const QString& ADefaultValue = QString());
    QString GetExpandedString(const QString& APath, const QString& ADefaultValue = QString());
    bool GetBoolean(const QString& APath, bool ADefaultValue = false);
    int GetInteger(const QString& APath, int ADefaultValue = 0);
    double GetFloat(const QString& APath, double ADefaultValue = 0);
    QChar GetChar(const QString& APath, QChar ADefaultValue = QChar());
    TDateTime GetDate(const QString& APath, TDateTime ADefaultValue = 0);
    TObject* GetObject(const QString& APath, TObject* ADefaultValue = nullptr);
    QStringList GetStringArray(const QString& APath, const QStringList& ADefaultValue = {});
    TQelPairs GetPairs(const QString& APath, const TQelPairs& ADefaultValue = {});
    QString GetChildrenAsStrings(const QString& APath, const QString& ASeparator, const QString& AConnector,
                                 const QString& ADefaultValue = QString());
    QString GetChildrenAsExpandedStrings(const QString& APath, const QString& ASeparator,
                                         const QString& AConnector, const QString& ADefaultValue = QString());
    TQelPairs GetChildrenAsPairs(const QString& APath, bool AExpandMacrosInValues = false,
                                 const TQelPairs& ADefaultValue = {});
    int GetChildrenAsStrings(const QString& APath, TStrings* AStrings);

    TQelNode* SetValue(const QString& APath, const Variant& AValue);
    TQelNode* SetString(const QString& APath, const QString& AValue);
    TQelNode* SetFloat(const QString& APath, double AValue);
    void SetInteger(const QString& APath, int AValue);
    void SetBoolean(const QString& APath, bool AValue);
    void SetObject(const QString& APath, TObject* AValue);
    void SetChildrenAsStrings(const QString& APath, const TStrings* AStrings);
    // One child per field, by field name, holding the field's value.
    void AddFieldsAsChildren(TFields* AFields);

protected:
    // A new, empty instance of the class named; the node classes' factory.
    static TQelNode* NewNode(const TClassInfo& AClass);

private:
    friend class TQelNode;
    QList<TQelNode*> FNodes;
    std::unique_ptr<QStringList> FAnnotations;
    std::unique_ptr<QStringList> FTrailingAnnotations;
    std::recursive_mutex FCriticalSection;
    std::atomic<std::thread::id> FLockOwner{};
    int FLockDepth = 0;
};

// A tree that is also a named child holding a value of a data type.
class TQelNode : public TQelTree
{
    TAVORIN_CLASS_INFO
public:
    TQelNode();
    explicit TQelNode(const QString& AName);
    TQelNode(const QString& AName, const Variant& AValue);
    // A deep copy of ASource (a node or nil).
    static TQelNode* Clone(const TClassInfo& AClass, TQelTree* ASource, const TAssignNodeProc& AProc = {});

    TQelTree* GetRoot() override;
    void Clear() override;
    void Assign(TQelTree* ASource, const TAssignNodeProc& AProc = {}) override;
    TQelNode* FindNode(const QString& APath, bool ACreateMissingNodes = false) override;
    using TQelTree::FindNode;
    QString GetPath() override;

    virtual QString GetName() const { return FName; }
    virtual void SetValue(const Variant& AValue);
    using TQelTree::SetValue;
    virtual void ValueChanging(const Variant& AOldValue, Variant& ANewValue, bool& AAccept) {}
    virtual void ValueChanged(const Variant& AOldValue, const Variant& ANewValue) {}
    virtual TQelDataType* GetDataType();
    virtual bool GetEmptyAsNull();
    virtual void SetToNull(bool AForceChangeNotification = false);

    TQelTree* Parent() const { return FParent; }
    int Index() const;
    QString Name() const { return GetName(); }
    void SetName(const QString& AName) { FName = AName; }
    void Rename(const QString& ANewName) { FName = ANewName; }
    void Delete();
    TQelDataType* DataType() { return GetDataType(); }
    void SetDataType(TQelDataType* ADataType);
    int LockDataType();
    int UnlockDataType();
    bool IsDataTypeLocked() const { return FDataTypeLockCount > 0 && FDataType; }
    Variant Value() const { return FValue; }
    const QString& ValueAttributes() const { return FValueAttributes; }
    void SetValueAttributes(const QString& AValue) { FValueAttributes = AValue; }
    bool IsMultiLineValue();
    bool IsMultiLineWithNLValue();
    bool IsNull() const { return FValue.IsNull(); }
    void AssignValue(TQelNode* ASource);
    bool EqualsNode(TQelNode* ANode) const;
    bool EqualsValue(const Variant& AValue) const;

    QList<TQelNode*>::const_iterator begin() const { return NodeList().begin(); }
    QList<TQelNode*>::const_iterator end() const { return NodeList().end(); }
    QList<TQelNode*> ToArray() const { return NodeList(); }

    // Typed views
    QString AsString();
    void SetAsString(const QString& AValue);
    QChar AsChar();
    void SetAsChar(QChar AValue);
    QStringList AsStringArray();
    void SetAsStringArray(const QStringList& AValue);
    TQelPair AsPair();
    void SetAsPair(const TQelPair& AValue);
    TQelPair AsExpandedPair();
    TQelPairs AsPairs();
    void SetAsPairs(const TQelPairs& AValue);
    QString AsExpandedString();
    int AsInteger();
    void SetAsInteger(int AValue);
    TObject* AsObject();
    void SetAsObject(TObject* AValue);
    bool AsBoolean();
    void SetAsBoolean(bool AValue);
    TDateTime AsDate();
    void SetAsDate(TDateTime AValue);
    TDateTime AsTime();
    void SetAsTime(TDateTime AValue);
    TDateTime AsDateTime();
    void SetAsDateTime(TDateTime AValue);
    Currency AsCurrency();
    void SetAsCurrency(Currency AValue);
    double AsFloat();
    void SetAsFloat(double AValue);
    double AsDecimal();
    void SetAsDecimal(double AValue);
    QByteArray AsBytes();
    void SetAsBytes(const QByteArray& AValue);

    TQelNode* SetAsYamlValue(const QString& AValue, const TFormatSettings& AFormatSettings);
    TQelNode* SetAsJSONValue(const QString& AValue, bool AUseJSDateFormat, const TFormatSettings& AFormatSettings);

    // Children as texts and pairs
    QString GetChildStrings(const QString& ASeparator, const QString& AConnector,
                            const QString& ADefaultValue = QString());
    QString GetExpandedChildStrings(const QString& ASeparator, const QString& AConnector,
                                    const QString& ADefaultValue = QString());
    int GetChildStrings(TStrings* AStrings);
    int GetChildValues(TStrings* AStrings);
    int GetChildNames(TStrings* AStrings);
    QStringList GetChildNames();
    void SetChildStrings(const TStrings* AStrings);
    TQelPairs GetChildPairs(bool AExpandMacrosInValues = false);

    // Data-set bridges, through the node's data type.
    void AssignFieldValue(TField* AField);
    void AssignValueToField(TField* AField);
    void AssignValueToParam(TParam* AParam);
    // AssignValueToParam, then the parameter takes the node's name.
    void AssignToParam(TParam* AParam);

private:
    friend class TQelTree;
    void TypedWrite(const QString& ATypeName, const Variant& AConverted);
    TQelDataType* TypedWriteType(const QString& ATypeName);

    TQelTree* FParent = nullptr;
    Variant FValue = Variant::Null();
    QString FName;
    TQelDataType* FDataType = nullptr;
    QString FValueAttributes;
    int FDataTypeLockCount = 0;
};

// A root tree with a persistent name, from which its file name is derived.
class TQelPersistentTree : public TQelTree
{
    TAVORIN_CLASS_INFO
public:
    const QString& PersistentName() const { return FPersistentName; }
    void SetPersistentName(const QString& AValue) { FPersistentName = AValue; }
    bool IsPersistent() const { return !FPersistentName.isEmpty(); }
    QString PersistentFileName() { return GetPersistentFileName(); }
    virtual QString GetPersistentFileName() { return FPersistentName; }
    void AfterLoad() { InternalAfterLoad(); }
    void Assign(TQelTree* ASource, const TAssignNodeProc& AProc = {}) override;

protected:
    virtual void InternalAfterLoad() {}

private:
    QString FPersistentName;
};

// Fills trees from YAML files.
class TQelTreeFactory
{
public:
    static void ReloadFromFile(TQelTree* ATree, const QString& AFileName);
    template <class T>
    static T* LoadFromFile(const QString& AFileName)
    {
        auto tree = std::make_unique<T>();
        ReloadFromFile(tree.get(), AFileName);
        return tree.release();
    }
};

// The value of the wrapping "_(" ... ")" form passed through the translate
// function; any other text unchanged.
QString QelTranslatedString(const QString& AText);

// ---------------------------------------------------------------------------
// Node data types: stateless converters between a node's value and texts,
// numbers, dates and Booleans, shared by every node through the factory.
// ---------------------------------------------------------------------------

class TQelDataType : public TObject
{
    TAVORIN_CLASS_INFO
public:
    virtual void InternalNodeToParam(TQelNode* ANode, TParam* AParam);
    virtual void InternalFieldValueToNode(TField* AField, TQelNode* ANode);
    virtual void InternalNodeToField(TQelNode* ANode, TField* AField);
    virtual void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode,
                                         const TFormatSettings& AFormatSettings);
    virtual QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode,
                                            const TFormatSettings& AFormatSettings);
    virtual void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                         const TFormatSettings& AJSFormatSettings);
    virtual QString GetTypeName() const;
    virtual bool HasSize() const { return false; }
    virtual bool HasScale() const { return false; }
    virtual TFieldType GetFieldType() const { return TFieldType::ftUnknown; }
    virtual bool NeedsQuotes() const { return true; }
    virtual int GetDefaultDisplayWidth(int ASize) const { return 20; }
    virtual QString GetDefaultColumnAlignment() const { return QStringLiteral("left"); }
    virtual bool SupportsEmptyAsNull() const { return false; }
    virtual bool GetDefaultEmptyAsNull() const { return false; }
    virtual bool SupportsJSON() const { return true; }
    virtual bool SupportsXML() const { return true; }
    virtual bool IsBlob(int ASize) const { return false; }
    virtual bool IsText() const { return false; }
    virtual bool IsBoolean() const { return false; }
    virtual void JSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& AJSFormatSettings);
    virtual QString GetJSTypeName() const { return QStringLiteral("auto"); }

    virtual QString ValueToString(const Variant& AValue);
    virtual int ValueToInteger(const Variant& AValue);
    virtual TObject* ValueToObject(const Variant& AValue);
    virtual bool ValueToBoolean(const Variant& AValue);
    virtual QStringList ValueToStringArray(const Variant& AValue);
    virtual TQelPairs ValueToPairs(const Variant& AValue);
    virtual TDateTime ValueToDate(const Variant& AValue);
    virtual TDateTime ValueToTime(const Variant& AValue);
    virtual TDateTime ValueToDateTime(const Variant& AValue);
    virtual QChar ValueToChar(const Variant& AValue);
    virtual Currency ValueToCurrency(const Variant& AValue);
    virtual double ValueToFloat(const Variant& AValue);
    virtual double ValueToDecimal(const Variant& AValue);
    virtual QByteArray ValueToBytes(const Variant& AValue);

    virtual Variant StringToValue(const QString& AString);
    virtual Variant IntegerToValue(int AInteger);
    virtual Variant ObjectToValue(TObject* AObject);
    virtual Variant BooleanToValue(bool ABoolean);
    virtual Variant StringArrayToValue(const QStringList& AStringArray);
    virtual Variant PairsToValue(const TQelPairs& APairs);
    virtual Variant DateToValue(TDateTime ADate);
    virtual Variant TimeToValue(TDateTime ATime);
    virtual Variant DateTimeToValue(TDateTime ADateTime);
    virtual Variant CurrencyToValue(Currency ACurrency);
    virtual Variant FloatToValue(double AFloat);
    virtual Variant DecimalToValue(double ADecimal);
    virtual Variant BytesToValue(const QByteArray& ABytes);
    virtual Variant CharToValue(QChar AChar);

    // The node keeps its data type while the field's value is stored.
    void FieldValueToNode(TField* AField, TQelNode* ANode);
    void NodeToField(TQelNode* ANode, TField* AField);
    void NodeToParam(TQelNode* ANode, TParam* AParam);
    void YamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& AFormatSettings);
    QString NodeToJSONValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& AJSFormatSettings,
                            bool AQuote, bool AEmptyNulls);
    QString NodeToXMLValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& AFormatSettings,
                           bool AEmptyNulls);
    // Types the text of a YAML value and stores it in the node.
    static void SetNodeDataTypeAndValueFromYaml(const QString& AYamlValue, TQelNode* ANode,
                                                const TFormatSettings& AFormatSettings, bool APreferStrings);
};
using TQelDataTypeClass = const TClassInfo*;

#define QEL_DATA_TYPE(Name, Parent)                                                              \
    class Name : public Parent                                                                   \
    {                                                                                            \
        TAVORIN_CLASS_INFO                                                                       \
    public:

QEL_DATA_TYPE(TQelStringDataType, TQelDataType)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftWideString; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int ASize) const override { return ASize < 80 ? ASize : 80; }
    QString GetJSTypeName() const override { return QStringLiteral("string"); }
    bool HasSize() const override { return true; }
    bool SupportsEmptyAsNull() const override { return true; }
    bool GetDefaultEmptyAsNull() const override { return true; }
    bool IsBlob(int ASize) const override { return ASize == 0; }
    bool IsText() const override { return true; }
};
QEL_DATA_TYPE(TQelMemoDataType, TQelStringDataType)
    bool HasSize() const override { return false; }
    bool IsBlob(int ASize) const override { return true; }
};
QEL_DATA_TYPE(TQelBlobDataType, TQelDataType)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    TFieldType GetFieldType() const override { return TFieldType::ftBlob; }
    bool SupportsJSON() const override { return false; }
    bool IsBlob(int ASize) const override { return true; }
};
QEL_DATA_TYPE(TQelDateTimeDataTypeBase, TQelDataType)
    bool GetDefaultEmptyAsNull() const override { return true; }
};
QEL_DATA_TYPE(TQelDateDataType, TQelDateTimeDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftDate; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 10; }
    QString GetJSTypeName() const override { return QStringLiteral("date"); }
    bool SupportsEmptyAsNull() const override { return true; }
    QString ValueToString(const Variant& AValue) override;
};
QEL_DATA_TYPE(TQelTimeDataType, TQelDateTimeDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftTime; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 6; }
    bool SupportsEmptyAsNull() const override { return true; }
    QString ValueToString(const Variant& AValue) override;
};
QEL_DATA_TYPE(TQelDateTimeDataType, TQelDateTimeDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftDateTime; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 15; }
    QString GetJSTypeName() const override { return QStringLiteral("date"); }
    bool SupportsEmptyAsNull() const override { return true; }
    QString ValueToString(const Variant& AValue) override;
};
QEL_DATA_TYPE(TQelBooleanDataType, TQelDataType)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftBoolean; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 8; }
    QString GetJSTypeName() const override { return QStringLiteral("boolean"); }
    bool NeedsQuotes() const override { return false; }
    bool IsBoolean() const override { return true; }
};
QEL_DATA_TYPE(TQelNumericDataTypeBase, TQelDataType)
    bool NeedsQuotes() const override { return false; }
};
QEL_DATA_TYPE(TQelIntegerDataType, TQelNumericDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftInteger; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 5; }
    QString GetDefaultColumnAlignment() const override { return QStringLiteral("right"); }
    QString GetJSTypeName() const override { return QStringLiteral("int"); }
};
QEL_DATA_TYPE(TQelDecimalNumericDataTypeBase, TQelNumericDataTypeBase)
    QString InternalFormatNodeValue(bool AForDisplay, TQelNode* ANode, const TFormatSettings& fs) override;
    QString GetDefaultColumnAlignment() const override { return QStringLiteral("right"); }
    QString GetJSTypeName() const override { return QStringLiteral("float"); }
    bool SupportsEmptyAsNull() const override { return true; }
protected:
    virtual double FormattedNumber(TQelNode* ANode);
};
QEL_DATA_TYPE(TQelCurrencyDataType, TQelDecimalNumericDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftCurrency; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 12; }
    bool HasScale() const override { return true; }
protected:
    double FormattedNumber(TQelNode* ANode) override;
};
QEL_DATA_TYPE(TQelFloatDataType, TQelDecimalNumericDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftFloat; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 10; }
};
QEL_DATA_TYPE(TQelDecimalDataType, TQelDecimalNumericDataTypeBase)
    void InternalNodeToParam(TQelNode* ANode, TParam* AParam) override;
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    TFieldType GetFieldType() const override { return TFieldType::ftFMTBcd; }
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    void InternalJSONValueToNode(TQelNode* ANode, const QString& AValue, bool AUseJSDateFormat,
                                 const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 10; }
    bool HasSize() const override { return true; }
    bool HasScale() const override { return true; }
protected:
    double FormattedNumber(TQelNode* ANode) override;
};
QEL_DATA_TYPE(TQelObjectDataType, TQelDataType)
    void InternalFieldValueToNode(TField* AField, TQelNode* ANode) override;
    void InternalYamlValueToNode(const QString& AYamlValue, TQelNode* ANode, const TFormatSettings& fs) override;
    int GetDefaultDisplayWidth(int) const override { return 10; }
};
#undef QEL_DATA_TYPE

class TQelDataTypeRegistry : public TQelRegistry
{
public:
    TQelDataTypeClass GetClass(const QString& AId) const { return TQelRegistry::GetClass(AId); }
};

class TQelDataTypeFactory : public TQelFactory
{
public:
    explicit TQelDataTypeFactory(TQelDataTypeRegistry* ARegistry) : TQelFactory(ARegistry) {}
    ~TQelDataTypeFactory() override;
    // One shared instance per id text, exact case.
    TQelDataType* GetDataType(const QString& AId);
    TQelDataType* GetDataType(TQelDataTypeClass ADataTypeClass);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TQelDataTypeFactory"); }

private:
    // Nodes ask for their data type on every write, also from the threads
    // that look up paths concurrently; the cache is guarded.
    QMutex FLock;
    QHash<QString, TQelDataType*> FDataTypes;
};

TQelDataTypeRegistry* DataTypeRegistry();
TQelDataTypeFactory* DataTypeFactory();
// Start-up and shut-down of the data types.
void RegisterQelDataTypes();
void UnregisterQelDataTypes();

// The date of a JavaScript date's default text ("Mon Mar 04 2012 10:30:00 ...").
TDateTime ParseJSDateTime(const QString& AText);

#include "QelMacros.h"

// Expands "%<namespace>:<path>%" to the expanded text of the tree's node at
// that path; a path that names no node leaves the macro as it is.
class TQelTreeMacroExpander : public TQelMacroExpander
{
    TAVORIN_CLASS_INFO
public:
    TQelTreeMacroExpander() = default;
    TQelTreeMacroExpander(TQelTree* ATree, const QString& ANameSpace);
    TQelTree* Tree() const { return FTree; }

protected:
    void InternalExpand(QString& AString) override;

private:
    TQelTree* FTree = nullptr;
    QString FPrefix;
};
