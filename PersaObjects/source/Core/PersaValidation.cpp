/*
 * Checks attribute values with a list of validators and builds such lists from registered classes.
 * The factory asks each registered class for a validator and gathers the results in a
 * TPersaValidatorList, whose IsValid runs them in the order they were added. One shared factory
 * sits in a function-local pointer, and classes must be registered before CreateValidator for
 * their validators to take part.
 */
#include "PersaValidation.h"

#include "Reflection.h"

#include <memory>

namespace {

// Returns the pointer by reference so that PersaValidatorFactory can fill it and
// PersaValidationShutdown can empty it.
std::unique_ptr<TPersaValidatorFactory>& factoryInstance()
{
    static std::unique_ptr<TPersaValidatorFactory> instance;
    return instance;
}

} // namespace

const TClassInfo& TPersaValidatorList::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaValidatorList>("TPersaValidatorList").Parent<TPersaValidator>().Factory());
    return info;
}

TPersaValidatorList::TPersaValidatorList() : FValidators(true) {}

TPersaValidatorList::~TPersaValidatorList() = default;

void TPersaValidatorList::Add(TPersaValidator* validator)
{
    if (validator)
        FValidators.Add(validator);
}

bool TPersaValidatorList::IsValid(TObject* attribute, const QString& value, QString& validationErrorText)
{
    validationErrorText.clear();
    if (FConcatMode == TPersaValidatorListValidationMode::vmAll) {
        for (int i = 0; i < Count(); ++i) {
            // Cleared in each round so that the text returned with a refusal comes from the
            // refusing validator alone. An empty list accepts every value in this mode.
            validationErrorText.clear();
            if (!Items(i)->IsValid(attribute, value, validationErrorText))
                return false;
        }
        validationErrorText.clear();
        return true;
    }
    // A refused value returns the texts of all validators, one per line. An empty list refuses
    // every value here, with no text.
    for (int i = 0; i < Count(); ++i) {
        QString text;
        if (Items(i)->IsValid(attribute, value, text))
            return true;
        if (!validationErrorText.isEmpty())
            validationErrorText += QStringLiteral("\r\n");
        validationErrorText += text;
    }
    return false;
}

const TClassInfo& TPersaValidatorFactory::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaValidatorFactory>("TPersaValidatorFactory").Parent<TObject>().Factory());
    return info;
}

TPersaValidatorFactory::TPersaValidatorFactory() = default;

TPersaValidatorFactory::~TPersaValidatorFactory() = default;

void TPersaValidatorFactory::AddValidatorClass(const TClassInfo& validatorClass)
{
    // Only the address is kept, so the class info must outlive its registration; the static
    // objects returned by ClassInfo do.
    FClasses.append(&validatorClass);
}

void TPersaValidatorFactory::RemoveValidatorClass(const TClassInfo& validatorClass)
{
    FClasses.removeOne(&validatorClass);
}

TPersaValidator* TPersaValidatorFactory::CreateValidator(TPersaAttributeMetadata* metadata)
{
    // Held by unique_ptr until the end, so a class that throws does not leak the validators
    // gathered so far.
    auto list = std::make_unique<TPersaValidatorList>();
    list->SetMetadata(metadata);
    // A copy: a validator class may not change the list while it is asked.
    const QList<const TClassInfo*> classes = FClasses;
    for (const TClassInfo* validatorClass : classes)
        list->Add(TPersaValidator::CreateValidator(*validatorClass, metadata));
    return list.release();
}

TPersaValidatorFactory* PersaValidatorFactory()
{
    auto& instance = factoryInstance();
    if (!instance)
        instance = std::make_unique<TPersaValidatorFactory>();
    return instance.get();
}

void PersaValidationShutdown()
{
    // Pointers obtained earlier are invalid after this. A later PersaValidatorFactory call creates
    // a new factory with no classes registered.
    factoryInstance().reset();
}
