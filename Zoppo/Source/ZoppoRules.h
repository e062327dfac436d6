#pragma once

#include "QelTypes.h"
#include "ZoppoStore.h"
#include "ZoppoTypes.h"

#include "Variant.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>

class TZRule;
class TZRecord;
class TZField;
class TZStore;

// An error in the definition of a rule.
class EZRuleError : public EZError
{
public:
    using EZError::EZError;
    QString ClassName() const override { return QStringLiteral("EZRuleError"); }
};

// A rule that rejects the data.
class EZValidationError : public EZRuleError
{
public:
    using EZRuleError::EZRuleError;
    QString ClassName() const override { return QStringLiteral("EZValidationError"); }
};

// The business logic behind one rule node. The view layer makes one for a
// single hook call: it is created, given the rule, called and freed.
class TZRuleImpl : public TObject
{
    TAVORIN_CLASS_INFO
public:
    TZRuleImpl();
    ~TZRuleImpl() override;

    // The class name without a leading "TZ" (any case), else without "T".
    QString GetClassId() const;
    static QString ClassIdOf(const QString& AClassName);

    TZRule* Rule() const { return FRule; }
    void SetRule(TZRule* AValue) { InternalSetRule(AValue); }

    virtual QString GetDefaultErrorMessage();
    virtual void BeforeAddOrUpdate(TZRecord* ARecord) {}
    virtual void AfterAddOrUpdate(TZRecord* ARecord) {}
    virtual bool IsClientSide() { return false; }
    virtual void NewRecord(TZRecord* ARecord) {}
    virtual void EditRecord(TZRecord* ARecord) {}
    virtual void AfterShowEditWindow(TZRecord* ARecord) {}
    virtual void DuplicateRecord(TZRecord* ARecord) {}
    virtual void BeforeAdd(TZRecord* ARecord) { BeforeAddOrUpdate(ARecord); }
    virtual void BeforeUpdate(TZRecord* ARecord) { BeforeAddOrUpdate(ARecord); }
    virtual void BeforeDelete(TZRecord* ARecord) {}
    virtual void AfterAdd(TZRecord* ARecord) { AfterAddOrUpdate(ARecord); }
    virtual void AfterUpdate(TZRecord* ARecord) { AfterAddOrUpdate(ARecord); }
    virtual void AfterDelete(TZRecord* ARecord) {}
    virtual void BeforeFieldChange(TZField* AField, const Variant& AOldValue, Variant& ANewValue, bool& ADoIt) {}
    virtual void AfterFieldChange(TZField* AField, const Variant& AOldValue, const Variant& ANewValue) {}
    virtual void AfterRefreshReferenceField(TZField* AField) {}

    // EZRuleError "Missing parameter %s in rule %s" unless the rule has a
    // node at APath with a value whose text is not empty.
    void CheckRuleParam(const QString& APath);
    // The rule's "ErrorMessage" (macros expanded), else the default message.
    QString GetErrorMessage();
    // EZValidationError: AMessage (else GetErrorMessage) formatted with the
    // arguments. A message whose format does not fit the arguments raises
    // the platform's format error naming the rule.
    [[noreturn]] void RaiseError(std::initializer_list<TVarRec> AArgs, const QString& AMessage = QString());

    // The store of the referenced model's row for the record's values of
    // the reference's sub-fields, made on the first call for that name and
    // kept by the rule.
    TZStore* GetReferencedModelInstance(const QString& AReferenceName, TZRecord* ARecord);
    // Null when that store holds no row.
    Variant GetReferencedModelInstanceValue(const QString& AReferenceName, const QString& AFieldName,
                                            TZRecord* ARecord);

protected:
    virtual QString InternalGetClassId() const { return ClassIdOf(ClassName()); }
    virtual void InternalSetRule(TZRule* AValue) { FRule = AValue; }

private:
    TZRule* FRule = nullptr;
    std::map<QString, std::unique_ptr<TZStore>> FReferencedModelStores;
};
using TZRuleImplClass = const TClassInfo*;
using TZRuleApplyProc = std::function<void(TZRuleImpl* ARuleImpl)>;

// "From" <= "To" for two fields of a record, when both hold a value.
class TZEnforceRange : public TZRuleImpl
{
    TAVORIN_CLASS_INFO
public:
    QString GetDefaultErrorMessage() override;
    void BeforeAddOrUpdate(TZRecord* ARecord) override;

protected:
    void InternalSetRule(TZRule* AValue) override;
};

class TZRuleImplRegistry : public TQelRegistry
{
public:
    void RegisterClass(const QString& AId, TZRuleImplClass AClass) { TQelRegistry::RegisterClass(AId, AClass); }

protected:
    void BeforeRegisterClass(const QString& AId, TQelClassRef AClass) override;
};

class TZRuleImplFactory : public TQelFactory
{
public:
    explicit TZRuleImplFactory(TQelRegistry* ARegistry) : TQelFactory(ARegistry) {}
    // The caller owns the implementation.
    TZRuleImpl* CreateObject(const QString& AClassId);

protected:
    QString FactoryClassName() const override { return QStringLiteral("TZRuleImplFactory"); }
};

TZRuleImplRegistry* RuleImplRegistry();
TZRuleImplFactory* RuleImplFactory();
// For each rule in order: a new implementation of the rule's name, given the
// rule, passed to AApplyProc and freed before the next one.
void ApplyRuleNode(TZRule* ARule, const TZRuleApplyProc& AApplyProc);
void RegisterZoppoRules();
void UnregisterZoppoRules();
