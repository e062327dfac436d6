/*
 * Turns a rule node into a short-lived implementation object and lets a caller run it against a
 * record. ApplyRuleNode passes the node's name through the factory to the process-wide registry,
 * gives the new object its rule and hands it to the caller's procedure. A refused record ends in
 * RaiseError and EZValidationError, while a missing parameter ends in EZRuleError as soon as the
 * rule is set. RegisterZoppoRules has to run first, or the name of the range rule is not found.
 */
#include "ZoppoRules.h"

#include "QelLocalization.h"
#include "ZoppoMetadataDataView.h"
#include "ZoppoMetadataModels.h"

#include "Format.h"
#include "Strings.h"

#include <memory>

namespace {

// Returns the owning pointer by reference, so that UnregisterZoppoRules can empty it and a later
// RuleImplRegistry call can fill it again.
std::unique_ptr<TZRuleImplRegistry>& registryInstance()
{
    static std::unique_ptr<TZRuleImplRegistry> registry;
    return registry;
}

std::unique_ptr<TZRuleImplFactory>& factoryInstance()
{
    static std::unique_ptr<TZRuleImplFactory> factory;
    return factory;
}

} // namespace

const TClassInfo& TZRuleImpl::ClassInfo()
{
    // Abstract in use: only registered descendants are created.
    static const TClassInfo info(QStringLiteral("TZRuleImpl"), &TObject::ClassInfo(), [] { return new TZRuleImpl; });
    return info;
}

TZRuleImpl::TZRuleImpl() = default;
TZRuleImpl::~TZRuleImpl() = default;

// "TZEnforceRange" gives "EnforceRange". The longer prefix is tested first, since cutting a plain
// "T" would leave "ZEnforceRange". A name with neither prefix comes back unchanged.
QString TZRuleImpl::ClassIdOf(const QString& AClassName)
{
    if (AClassName.startsWith(QLatin1String("TZ"), Qt::CaseInsensitive))
        return AClassName.mid(2);
    if (AClassName.startsWith(u'T'))
        return AClassName.mid(1);
    return AClassName;
}

QString TZRuleImpl::GetClassId() const
{
    return InternalGetClassId();
}

// The id is already filled in here, so this message needs none of the arguments RaiseError formats
// it with.
QString TZRuleImpl::GetDefaultErrorMessage()
{
    return Format(TranslateText(QStringLiteral("Rule %s failed.")), {GetClassId()});
}

void TZRuleImpl::CheckRuleParam(const QString& APath)
{
    Assert(FRule != nullptr, QStringLiteral("TZRuleImpl.CheckRuleParam: Assigned(Rule)"));
    TQelNode* node = FRule->FindNode(APath);
    // A node that is absent, null or empty counts as missing alike, so a parameter written without
    // a value is reported too.
    if (!node || node->IsNull() || node->AsString().isEmpty())
        throw EZRuleError(
            Format(TranslateText(QStringLiteral("Missing parameter %s in rule %s")), {APath, GetClassId()}));
}

QString TZRuleImpl::GetErrorMessage()
{
    const QString message = FRule ? FRule->GetExpandedString(QStringLiteral("ErrorMessage")) : QString();
    return message.isEmpty() ? GetDefaultErrorMessage() : message;
}

void TZRuleImpl::RaiseError(std::initializer_list<TVarRec> AArgs, const QString& AMessage)
{
    const QString message = AMessage.isEmpty() ? GetErrorMessage() : AMessage;
    QString text;
    try {
        text = Format(message, AArgs);
    } catch (EConvertError& e) {
        // A hand-written message that does not fit the rule's arguments.
        e.SetMessage(e.Message() + Format(TranslateText(QStringLiteral(" (rule %s)")), {GetClassId()}));
        // Rethrows the same exception object, now carrying the rule's name, so its type is kept.
        throw;
    }
    throw EZValidationError(text);
}

TZStore* TZRuleImpl::GetReferencedModelInstance(const QString& AReferenceName, TZRecord* ARecord)
{
    auto* record = dynamic_cast<TZViewTableRecord*>(ARecord);
    Assert(record != nullptr, QStringLiteral("TZRuleImpl.GetReferencedModelInstance: ARecord is a TZViewTableRecord"));
    // The key is the reference name alone: a second call with that name returns the first store
    // whatever record it gets. An implementation object must therefore not be reused for another
    // record.
    const auto it = FReferencedModelStores.find(AReferenceName);
    if (it != FReferencedModelStores.end())
        return it->second.get();
    TZViewField* field = record->ViewTable()->FieldByName(AReferenceName);
    Assert(field->IsReference(), QStringLiteral("TZRuleImpl.GetReferencedModelInstance: the field is a reference"));
    QList<Variant> keyValues;
    // The values are collected in the order of the reference's sub-fields, so a two-column
    // reference yields a two-element array.
    for (TZModelField* sub : field->ModelField()->GetReferenceFields())
        keyValues << record->TZRecord::FieldByName(sub->FieldName())->Value();
    std::unique_ptr<TZStore> store(field->CreateReferencedModelStore(VarArrayOf(keyValues)));
    // The raw pointer is taken before the move. The map owns the store, so the result is valid as
    // long as this rule object.
    TZStore* result = store.get();
    FReferencedModelStores.emplace(AReferenceName, std::move(store));
    return result;
}

Variant TZRuleImpl::GetReferencedModelInstanceValue(const QString& AReferenceName, const QString& AFieldName,
                                                    TZRecord* ARecord)
{
    TZStore* store = GetReferencedModelInstance(AReferenceName, ARecord);
    if (store->RecordCount() == 0)
        return Variant::Null();
    return store->Records()->GetRecordByIndex(0)->FieldByName(AFieldName)->Value();
}

// ---------------------------------------------------------------------------
// TZEnforceRange
// ---------------------------------------------------------------------------

TAVORIN_DEFINE_CLASS_INFO(TZEnforceRange, TZRuleImpl)

void TZEnforceRange::InternalSetRule(TZRule* AValue)
{
    // The base call stores the rule that CheckRuleParam asserts on, so it has to come first.
    TZRuleImpl::InternalSetRule(AValue);
    CheckRuleParam(QStringLiteral("From"));
    CheckRuleParam(QStringLiteral("To"));
}

QString TZEnforceRange::GetDefaultErrorMessage()
{
    // The placeholders take the label of "To", then that of "From"; a rule's own ErrorMessage
    // receives them in the same order.
    return TranslateText(QStringLiteral("%s must be greater than or equal to %s."));
}

void TZEnforceRange::BeforeAddOrUpdate(TZRecord* ARecord)
{
    auto* record = dynamic_cast<TZViewTableRecord*>(ARecord);
    Assert(record != nullptr, QStringLiteral("TZEnforceRange.BeforeAddOrUpdate: ARecord is a TZViewTableRecord"));
    TZViewTableField* from = record->FieldByName(Rule()->GetString(QStringLiteral("From")));
    TZViewTableField* to = record->FieldByName(Rule()->GetString(QStringLiteral("To")));
    const Variant fromValue = from->Value();
    const Variant toValue = to->Value();
    // From 5 and To 5 pass, From 7 and To 5 raise the error.
    if (fromValue.IsNull() || toValue.IsNull() || fromValue <= toValue)
        return;
    RaiseError({to->ViewField()->DisplayLabel_Form(), from->ViewField()->DisplayLabel_Form()});
}

// ---------------------------------------------------------------------------
// Registry and factory
// ---------------------------------------------------------------------------

void TZRuleImplRegistry::BeforeRegisterClass(const QString& AId, TQelClassRef AClass)
{
    if (!AClass || !AClass->InheritsFrom(TZRuleImpl::ClassInfo()))
        throw EZError(Format(TranslateText(QStringLiteral("Cannot register class %s (Id %s). Class is not a %s subclass.")),
                             {AClass ? AClass->Name() : QString(), AId, QStringLiteral("TZRuleImpl")}));
}

TZRuleImpl* TZRuleImplFactory::CreateObject(const QString& AClassId)
{
    // Held by a smart pointer until the cast is checked, so an object of the wrong type is freed
    // when the assertion throws.
    std::unique_ptr<TObject> object(TQelFactory::CreateObject(AClassId));
    auto* rule = dynamic_cast<TZRuleImpl*>(object.get());
    Assert(rule != nullptr, QStringLiteral("TZRuleImplFactory.CreateObject: Result is TZRuleImpl"));
    object.release();
    return rule;
}

TZRuleImplRegistry* RuleImplRegistry()
{
    auto& registry = registryInstance();
    if (!registry)
        registry = std::make_unique<TZRuleImplRegistry>();
    return registry.get();
}

TZRuleImplFactory* RuleImplFactory()
{
    auto& factory = factoryInstance();
    // Building the factory asks for the registry, which creates that as well.
    if (!factory)
        factory = std::make_unique<TZRuleImplFactory>(RuleImplRegistry());
    return factory.get();
}

void ApplyRuleNode(TZRule* ARule, const TZRuleApplyProc& AApplyProc)
{
    Assert(ARule != nullptr, QStringLiteral("ApplyRuleNode: Assigned(ARule)"));
    Assert(static_cast<bool>(AApplyProc), QStringLiteral("ApplyRuleNode: Assigned(AApplyProc)"));
    // The node's name must equal a registered id, such as "EnforceRange". The object is freed on
    // return or on an exception, so AApplyProc must not keep the pointer.
    std::unique_ptr<TZRuleImpl> impl(RuleImplFactory()->CreateObject(ARule->Name()));
    impl->SetRule(ARule);
    AApplyProc(impl.get());
}

void RegisterZoppoRules()
{
    const QString id = TZRuleImpl::ClassIdOf(TZEnforceRange::ClassInfo().Name());
    // The check makes a repeated call harmless.
    if (!RuleImplRegistry()->HasClass(id))
        RuleImplRegistry()->RegisterClass(id, &TZEnforceRange::ClassInfo());
}

void UnregisterZoppoRules()
{
    // Looks at the pointer itself, as RuleImplRegistry would create a registry just to destroy it.
    // The factory goes before the registry it was built over.
    if (registryInstance())
        registryInstance()->UnregisterClass(QStringLiteral("EnforceRange"));
    factoryInstance().reset();
    registryInstance().reset();
}
