#include "PzPersaAttributes.h"

#include "DateUtils.h"
#include "Format.h"
#include "PersaMetadata.h"
#include "PzPersaMessages.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"

namespace {

TPzAutoTranslateRoutine& autoTranslateRoutine()
{
    static TPzAutoTranslateRoutine routine;
    return routine;
}

constexpr TAppLanguage allLanguages[] = {TAppLanguage::mlItalian, TAppLanguage::mlEnglish, TAppLanguage::mlGerman,
                                         TAppLanguage::mlSpanish, TAppLanguage::mlFrench,  TAppLanguage::mlPortuguese};

QString labelOf(const TPersaAttribute& attribute, const QString& description)
{
    return description.isEmpty() ? attribute.Name() : description;
}

void addRequiredLine(TPersaAttribute& attribute, bool required, TStringList* errorList, const QString& label)
{
    if (required && attribute.IsEmpty())
        errorList->AddObject(Format(ERR_FIELD_REQUIRED(), {label}), attribute.Owner());
}

QString applyCharCase(const QString& value, TPzCharCase charCase)
{
    switch (charCase) {
    case TPzCharCase::ccUpperCase:
        return AnsiUpperCase(value);
    case TPzCharCase::ccLowerCase:
        return AnsiLowerCase(value);
    case TPzCharCase::ccNormal:
        break;
    }
    return value;
}

template <class C>
TClassInfoBuilder<C>& commonProperties(TClassInfoBuilder<C>& builder)
{
    builder.Property("Required", &C::Required, &C::SetRequired);
    builder.Property("Position", &C::Position, &C::SetPosition);
    builder.Property("DisplaySize", &C::DisplaySize, &C::SetDisplaySize);
    builder.Property("Visible", &C::Visible, &C::SetVisible);
    builder.Property("ReadOnly", &C::ReadOnly, &C::SetReadOnly);
    return builder;
}

} // namespace

void SetPzAutoTranslateRoutine(const TPzAutoTranslateRoutine& routine)
{
    autoTranslateRoutine() = routine;
}

const TPzAutoTranslateRoutine& PzAutoTranslateRoutine()
{
    return autoTranslateRoutine();
}

// ---- TPzPersaString -----------------------------------------------------------------

const TClassInfo& TPzPersaString::ClassInfo()
{
    using C = TPzPersaString;
    static const TClassInfo info([] {
        TClassInfoBuilder<C> builder("TPzPersaString");
        builder.Parent<TPersaString>().Factory<TPersaAbstractObject*, TCollectionItem*>();
        commonProperties(builder);
        builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        builder.Property("CharCase", &C::CharCase, &C::SetCharCase);
        builder.Property("IsMultiLanguage", &C::IsMultiLanguage, &C::SetIsMultiLanguage);
        builder.Property("IsTranslation", &C::IsTranslation, &C::SetIsTranslation);
        builder.Property("ShowTrx", &C::ShowTrx, &C::SetShowTrx);
        return TClassDefinition(builder);
    }());
    return info;
}

TPzPersaString::TPzPersaString(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaString(owner, metadata)
{
}

TPzPersaString::~TPzPersaString() = default;

bool TPzPersaString::Visible() const
{
    return FVisible && (!FIsTranslation || FShowTrx);
}

void TPzPersaString::SetVisible(bool value)
{
    FVisible = value;
    if (FIsMultiLanguage)
        for (TPzPersaString* translation : MultiLangTrxAttributes)
            if (translation)
                translation->SetVisible(value);
}

void TPzPersaString::SetReadOnly(bool value)
{
    FReadOnly = value;
    if (FIsMultiLanguage)
        for (TPzPersaString* translation : MultiLangTrxAttributes)
            if (translation)
                translation->SetReadOnly(value);
}

void TPzPersaString::SetShowTrx(bool value)
{
    if (FIsTranslation && OwnerMultiLangAttr) {
        FShowTrx = value && IsLanguageEnabled(Name().left(3));
        FVisible = FShowTrx && OwnerMultiLangAttr->Visible();
    } else
        FShowTrx = false;
}

void TPzPersaString::SetValue(const QString& value)
{
    QString text = applyCharCase(value, FCharCase);
    if (TPersaAttributeMetadata* metadata = Metadata())
        if (metadata->Size() > 0 && value.size() > metadata->Size())
            text.truncate(metadata->Size());
    TPersaString::SetValue(text);
}

void TPzPersaString::Assign(const TPersistent* source)
{
    TPersaString::Assign(source);
    const auto* other = dynamic_cast<const TPzPersaString*>(source);
    if (!other)
        return;
    FRequired = other->FRequired;
    FPosition = other->FPosition;
    FDisplaySize = other->FDisplaySize;
    SetVisible(other->Visible());
    SetReadOnly(other->FReadOnly);
    FDefaultValue = other->FDefaultValue;
    FCharCase = other->FCharCase;
}

bool TPzPersaString::GetIsEmpty() const
{
    if (!FIsMultiLanguage)
        return GetValue().isEmpty();
    for (TAppLanguage language : allLanguages) {
        const TPzPersaString* translation = MultiLangTrxAttributes[size_t(language)];
        if (translation && IsAppLanguageEnabled(language) && !translation->GetValue().isEmpty())
            return false;
    }
    return true;
}

void TPzPersaString::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

void TPzPersaString::AssignMultiLanguage(TPzPersaString* source, const TAssignTranslationStringAttributes& onAssign,
                                         const QString& prefix, const QString& postFix, bool append)
{
    AssigningMultiLanguage = true;
    try {
        const QString sourceText = prefix + source->GetValue() + postFix;
        SetValue(append ? GetValue() + sourceText : sourceText);
        if (FIsMultiLanguage && source->IsMultiLanguage())
            for (TAppLanguage language : allLanguages) {
                TPzPersaString* from = source->MultiLangTrxAttributes[size_t(language)];
                TPzPersaString* to = MultiLangTrxAttributes[size_t(language)];
                if (!IsAppLanguageEnabled(language) || !from || !to)
                    continue;
                if (onAssign)
                    onAssign(language, from, to);
                else {
                    const QString text = prefix + from->GetValue() + postFix;
                    to->SetValue(append ? to->GetValue() + text : text);
                }
            }
    } catch (...) {
        AssigningMultiLanguage = false;
        throw;
    }
    AssigningMultiLanguage = false;
}

void TPzPersaString::AssignMultiLanguageValue(const QString& value, const TAssignTranslationStringValue& onAssign,
                                              bool append)
{
    if (!FIsMultiLanguage) {
        SetValue(value);
        return;
    }
    for (TAppLanguage language : allLanguages) {
        TPzPersaString* translation = MultiLangTrxAttributes[size_t(language)];
        if (!IsAppLanguageEnabled(language) || !translation)
            continue;
        if (onAssign)
            onAssign(value, language, translation);
        else {
            translation->SetValue(append ? translation->GetValue() + value : value);
            if (language == GetDefaultLanguage())
                SetValue(value);
        }
    }
    if (GetValue().isEmpty())
        SetValue(value);
}

bool TPzPersaString::ShowTrxAttributes(bool show)
{
    bool written = false;
    for (TAppLanguage language : allLanguages) {
        TPzPersaString* translation = MultiLangTrxAttributes[size_t(language)];
        if (translation && IsAppLanguageEnabled(language) && language != DataLanguage) {
            translation->SetShowTrx(show);
            written = true;
        }
    }
    return written;
}

bool TPzPersaString::AutoTrxAttributes(bool forceTranslation)
{
    const TPzAutoTranslateRoutine& translate = autoTranslateRoutine();
    if (!translate)
        return false;
    bool result = false;
    const TAppLanguage defaultLanguage = GetDefaultLanguage();
    for (TAppLanguage language : allLanguages) {
        TPzPersaString* translation = MultiLangTrxAttributes[size_t(language)];
        if (language == defaultLanguage || !translation || !IsAppLanguageEnabled(language))
            continue;
        if (GetValue().isEmpty() || (!forceTranslation && !translation->GetValue().isEmpty()))
            continue;
        const QString text = translate(GetValue(), defaultLanguage, language);
        result = !text.isEmpty();
        if (result)
            translation->SetValue(text);
    }
    return result;
}

// ---- TPzPersaInteger ----------------------------------------------------------------

const TClassInfo& TPzPersaInteger::ClassInfo()
{
    using C = TPzPersaInteger;
    static const TClassInfo info([] {
        TClassInfoBuilder<C> builder("TPzPersaInteger");
        builder.Parent<TPersaInteger>().Factory<TPersaAbstractObject*, TCollectionItem*>();
        commonProperties(builder);
        builder.Property("MinValue", &C::MinValue, &C::SetMinValue);
        builder.Property("MaxValue", &C::MaxValue, &C::SetMaxValue);
        builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        return TClassDefinition(builder);
    }());
    return info;
}

TPzPersaInteger::TPzPersaInteger(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaInteger(owner, metadata)
{
}

TPzPersaInteger::~TPzPersaInteger() = default;

void TPzPersaInteger::Assign(const TPersistent* source)
{
    TPersaInteger::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaInteger*>(source)) {
        FRequired = other->FRequired;
        FPosition = other->FPosition;
        FDisplaySize = other->FDisplaySize;
        FVisible = other->FVisible;
        FReadOnly = other->FReadOnly;
        FMinValue = other->FMinValue;
        FMaxValue = other->FMaxValue;
        FDefaultValue = other->FDefaultValue;
    }
}

void TPzPersaInteger::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString label = labelOf(*this, attributeDescription);
    addRequiredLine(*this, FRequired, errorList, label);
    if ((FMinValue != 0 || FMaxValue != 0) && (GetValue() < FMinValue || GetValue() > FMaxValue))
        errorList->AddObject(Format(ERR_INTEGER_MIN_MAX(), {label, FMinValue, FMaxValue}), Owner());
}

// ---- TPzPersaFloat ------------------------------------------------------------------

const TClassInfo& TPzPersaFloat::ClassInfo()
{
    using C = TPzPersaFloat;
    static const TClassInfo info([] {
        TClassInfoBuilder<C> builder("TPzPersaFloat");
        builder.Parent<TPersaFloat>().Factory<TPersaAbstractObject*, TCollectionItem*>();
        commonProperties(builder);
        builder.Property("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat);
        builder.Property("MinValue", &C::MinValue, &C::SetMinValue);
        builder.Property("MaxValue", &C::MaxValue, &C::SetMaxValue);
        builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        return TClassDefinition(builder);
    }());
    return info;
}

TPzPersaFloat::TPzPersaFloat(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaFloat(owner, metadata) {}

TPzPersaFloat::~TPzPersaFloat() = default;

void TPzPersaFloat::Assign(const TPersistent* source)
{
    TPersaFloat::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaFloat*>(source)) {
        FRequired = other->FRequired;
        FPosition = other->FPosition;
        FDisplaySize = other->FDisplaySize;
        FVisible = other->FVisible;
        FReadOnly = other->FReadOnly;
        FMinValue = other->FMinValue;
        FMaxValue = other->FMaxValue;
        FDefaultValue = other->FDefaultValue;
    }
}

void TPzPersaFloat::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString label = labelOf(*this, attributeDescription);
    addRequiredLine(*this, FRequired, errorList, label);
    if ((FMinValue != 0 || FMaxValue != 0) && (GetValue() < FMinValue || GetValue() > FMaxValue))
        errorList->AddObject(Format(ERR_FLOAT_MIN_MAX(), {label, FMinValue, FMaxValue}), Owner());
}

// ---- TPzPersaBoolean ----------------------------------------------------------------

const TClassInfo& TPzPersaBoolean::ClassInfo()
{
    using C = TPzPersaBoolean;
    static const TClassInfo info([] {
        TClassInfoBuilder<C> builder("TPzPersaBoolean");
        builder.Parent<TPersaBoolean>().Factory<TPersaAbstractObject*, TCollectionItem*>();
        commonProperties(builder);
        builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        return TClassDefinition(builder);
    }());
    return info;
}

TPzPersaBoolean::TPzPersaBoolean(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaBoolean(owner, metadata)
{
}

TPzPersaBoolean::~TPzPersaBoolean() = default;

void TPzPersaBoolean::Assign(const TPersistent* source)
{
    TPersaBoolean::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaBoolean*>(source)) {
        FRequired = other->FRequired;
        FPosition = other->FPosition;
        FDisplaySize = other->FDisplaySize;
        FVisible = other->FVisible;
        FReadOnly = other->FReadOnly;
        FDefaultValue = other->FDefaultValue;
    }
}

void TPzPersaBoolean::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

// ---- TPzPersaDateTime ---------------------------------------------------------------

const TClassInfo& TPzPersaDateTime::ClassInfo()
{
    using C = TPzPersaDateTime;
    static const TClassInfo info([] {
        TClassInfoBuilder<C> builder("TPzPersaDateTime");
        builder.Parent<TPersaDateTime>().Factory<TPersaAbstractObject*, TCollectionItem*>();
        commonProperties(builder);
        builder.Property<TDateTimeType>("MinValue", &C::MinValue, &C::SetMinValue);
        builder.Property<TDateTimeType>("MaxValue", &C::MaxValue, &C::SetMaxValue);
        builder.Property<TDateTimeType>("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        return TClassDefinition(builder);
    }());
    return info;
}

TPzPersaDateTime::TPzPersaDateTime(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaDateTime(owner, metadata)
{
}

TPzPersaDateTime::~TPzPersaDateTime() = default;

void TPzPersaDateTime::Assign(const TPersistent* source)
{
    TPersaDateTime::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaDateTime*>(source)) {
        FRequired = other->FRequired;
        FPosition = other->FPosition;
        FDisplaySize = other->FDisplaySize;
        FVisible = other->FVisible;
        FReadOnly = other->FReadOnly;
        FMinValue = other->FMinValue;
        FMaxValue = other->FMaxValue;
        FDefaultValue = other->FDefaultValue;
    }
}

bool TPzPersaDateTime::GetIsEmpty() const
{
    const TPersaAttributeMetadata* metadata = Metadata();
    const bool timeOfDay = metadata && (metadata->EditMask() == QLatin1String("!99:99:99;1; ") ||
                                        metadata->EditMask() == QLatin1String("!99:99;1; "));
    if (timeOfDay)
        return GetValue() == 0 && !FRequired;
    return GetValue() == 0;
}

void TPzPersaDateTime::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString label = labelOf(*this, attributeDescription);
    addRequiredLine(*this, FRequired, errorList, label);
    if ((FMinValue != 0 || FMaxValue != 0) && (GetValue() < FMinValue || GetValue() > FMaxValue))
        errorList->AddObject(Format(ERR_DATE_MIN_MAX(), {label, DateToStr(FMinValue), DateToStr(FMaxValue)}),
                             Owner());
}

void RegisterPzPersaAttributeClasses()
{
    RegisterClass(TPzPersaString::ClassInfo());
    RegisterClass(TPzPersaInteger::ClassInfo());
    RegisterClass(TPzPersaFloat::ClassInfo());
    RegisterClass(TPzPersaBoolean::ClassInfo());
    RegisterClass(TPzPersaDateTime::ClassInfo());
}
