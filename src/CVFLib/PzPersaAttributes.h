#pragma once

// The attribute classes of the persistence extensions: each framework
// attribute kind with the settings that data sets and edit forms read
// (required, position, display size, visibility, read-only, default, limits,
// character case) and a validation that adds readable lines to an error list.
// String attributes can be multi-language: a master owns one translation
// attribute per language.

#include "PersaAttribute.h"
#include "PzMultiLanguage.h"
#include "Set.h"

#include <QString>
#include <array>
#include <functional>

class TStringList;

enum class TPzCharCase { ccNormal, ccUpperCase, ccLowerCase };
TAVORIN_ENUM_NAMES(TPzCharCase, "ccNormal", "ccUpperCase", "ccLowerCase");

class TPzPersaString;

using TAssignTranslationStringAttributes =
    std::function<void(TAppLanguage language, TPzPersaString* source, TPzPersaString* dest)>;
using TAssignTranslationStringValue =
    std::function<void(const QString& value, TAppLanguage language, TPzPersaString* dest)>;

// The automatic translation routine (text, from-language, to-language):
// empty unless an application installs one.
using TPzAutoTranslateRoutine = std::function<QString(const QString& text, TAppLanguage from, TAppLanguage to)>;
void SetPzAutoTranslateRoutine(const TPzAutoTranslateRoutine& routine);
const TPzAutoTranslateRoutine& PzAutoTranslateRoutine();

// The settings every attribute class of the library carries.
#define TAVORIN_PZ_ATTRIBUTE_SETTINGS                                                                                  \
public:                                                                                                                \
    bool Required() const { return FRequired; }                                                                        \
    void SetRequired(bool value) { FRequired = value; }                                                                \
    int Position() const { return FPosition; }                                                                         \
    void SetPosition(int value) { FPosition = value; }                                                                 \
    int DisplaySize() const { return FDisplaySize; }                                                                   \
    void SetDisplaySize(int value) { FDisplaySize = value; }                                                           \
    bool ReadOnly() const { return FReadOnly; }                                                                        \
                                                                                                                       \
private:                                                                                                               \
    bool FRequired = false;                                                                                            \
    int FPosition = 0;                                                                                                 \
    int FDisplaySize = 0;                                                                                              \
    bool FVisible = true;                                                                                              \
    bool FReadOnly = false;

class TPzPersaString : public TPersaString
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaString(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaString() override;

    // Stored flag and'ed, on a translation attribute, with ShowTrx.
    bool Visible() const;
    // On a multi-language master also every translation attribute.
    void SetVisible(bool value);
    void SetReadOnly(bool value);
    QString DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(const QString& value) { FDefaultValue = value; }
    TPzCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TPzCharCase value) { FCharCase = value; }
    bool IsMultiLanguage() const { return FIsMultiLanguage; }
    void SetIsMultiLanguage(bool value) { FIsMultiLanguage = value; }
    bool IsTranslation() const { return FIsTranslation; }
    void SetIsTranslation(bool value) { FIsTranslation = value; }
    bool ShowTrx() const { return FShowTrx; }
    // True only on a translation attribute with a master whose name starts
    // with the code of an enabled language; Visible follows.
    void SetShowTrx(bool value);

    // Case conversion, then the metadata's size limit.
    void SetValue(const QString& value) override;
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override;

    void CheckValid(TStringList* errorList, const QString& attributeDescription);

    void AssignMultiLanguage(TPzPersaString* source, const TAssignTranslationStringAttributes& onAssign,
                             const QString& prefix, const QString& postFix, bool append);
    void AssignMultiLanguageValue(const QString& value, const TAssignTranslationStringValue& onAssign, bool append);
    // ShowTrx on every translation attribute of an enabled language except
    // the one of DataLanguage; whether any was written.
    bool ShowTrxAttributes(bool show);
    bool AutoTrxAttributes(bool forceTranslation);

    TPzPersaString* OwnerMultiLangAttr = nullptr;
    std::array<TPzPersaString*, 6> MultiLangTrxAttributes{};

private:
    QString FDefaultValue;
    TPzCharCase FCharCase = TPzCharCase::ccNormal;
    bool FIsMultiLanguage = false;
    bool FIsTranslation = false;
    bool FShowTrx = false;
    bool AssigningMultiLanguage = false;
};

class TPzPersaInteger : public TPersaInteger
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaInteger(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaInteger() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    int MinValue() const { return FMinValue; }
    void SetMinValue(int value) { FMinValue = value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int value) { FMaxValue = value; }
    int DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(int value) { FDefaultValue = value; }

    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return GetValue() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    int FMinValue = 0;
    int FMaxValue = 0;
    int FDefaultValue = 0;
};

class TPzPersaFloat : public TPersaFloat
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaFloat(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaFloat() override;

    QString DisplayFormat() const { return FDisplayFormat; }
    void SetDisplayFormat(const QString& value) { FDisplayFormat = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    double MinValue() const { return FMinValue; }
    void SetMinValue(double value) { FMinValue = value; }
    double MaxValue() const { return FMaxValue; }
    void SetMaxValue(double value) { FMaxValue = value; }
    double DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(double value) { FDefaultValue = value; }

    // DisplayFormat is not copied.
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return GetValue() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    QString FDisplayFormat;
    double FMinValue = 0;
    double FMaxValue = 0;
    double FDefaultValue = 0;
};

class TPzPersaBoolean : public TPersaBoolean
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaBoolean(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaBoolean() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    bool DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(bool value) { FDefaultValue = value; }

    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return false; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    bool FDefaultValue = false;
};

class TPzPersaDateTime : public TPersaDateTime
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaDateTime(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaDateTime() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    TDateTime MinValue() const { return FMinValue; }
    void SetMinValue(TDateTime value) { FMinValue = value; }
    TDateTime MaxValue() const { return FMaxValue; }
    void SetMaxValue(TDateTime value) { FMaxValue = value; }
    TDateTime DefaultValue() const { return FDefaultValue; }
    void SetDefaultValue(TDateTime value) { FDefaultValue = value; }

    void Assign(const TPersistent* source) override;
    // A time of day (edit mask "!99:99:99;1; " or "!99:99;1; ") that is
    // required is never empty: midnight is a valid time.
    bool GetIsEmpty() const override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    TDateTime FMinValue = 0;
    TDateTime FMaxValue = 0;
    TDateTime FDefaultValue = 0;
};

void RegisterPzPersaAttributeClasses();
