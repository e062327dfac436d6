#pragma once

// The validator factory, which asks every registered validator class for a
// validator of an attribute metadata, and the list that combines them.

#include "List.h"
#include "PersaMetadata.h"

#include <QList>

enum class TPersaValidatorListValidationMode { vmAll, vmAny };
TAVORIN_ENUM_NAMES(TPersaValidatorListValidationMode, "vmAll", "vmAny");

class TPersaValidatorList : public TPersaValidator
{
    TAVORIN_CLASS_INFO

public:
    TPersaValidatorList();
    ~TPersaValidatorList() override;

    TPersaValidatorListValidationMode ConcatMode() const { return FConcatMode; }
    void SetConcatMode(TPersaValidatorListValidationMode value) { FConcatMode = value; }
    int Count() const { return FValidators.Count(); }
    TPersaValidator* Items(int index) const { return static_cast<TPersaValidator*>(FValidators.Items(index)); }

    // Takes ownership; nullptr is ignored.
    void Add(TPersaValidator* validator);

    // vmAll: the first refusal decides; vmAny: the first acceptance does.
    bool IsValid(TObject* attribute, const QString& value, QString& validationErrorText) override;

private:
    TObjectList FValidators;
    TPersaValidatorListValidationMode FConcatMode = TPersaValidatorListValidationMode::vmAll;
};

class TPersaValidatorFactory : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaValidatorFactory();
    ~TPersaValidatorFactory() override;

    // A class added twice is asked twice.
    void AddValidatorClass(const TClassInfo& validatorClass);
    // Its first occurrence.
    void RemoveValidatorClass(const TClassInfo& validatorClass);
    const QList<const TClassInfo*>& ValidatorClasses() const { return FClasses; }

    // A new list (vmAll) of what each registered class makes for `metadata`;
    // never nullptr. Owned by the caller.
    TPersaValidator* CreateValidator(TPersaAttributeMetadata* metadata);

private:
    QList<const TClassInfo*> FClasses;
};

// The process-wide factory, created on first use.
TPersaValidatorFactory* PersaValidatorFactory();
// Frees the factory (program end).
void PersaValidationShutdown();
