/*
 * Implements the concrete attribute kinds of a persistent object (texts, numbers, booleans,
 * date-times, blobs, a reference and two containers) on top of the TPersa base classes. Each kind
 * describes its published settings once in ClassInfo, lets the base copy first in Assign and then
 * copies its own settings, and reports broken rules as lines in a caller's list from CheckValid.
 * String and memo share one set of templates that carry values and flags from a master to its
 * per-language translations, using one process-wide translation routine. The container of
 * references works with its owner to decide whether its items are details that need disposal or
 * must not be shared. RegisterPzPersaAttributeClasses hands all the class descriptions to the
 * class registry.
 */
#include "PzPersaAttributes.h"

#include "DateUtils.h"
#include "PersaObject.h"
#include "PersaObjectReference.h"
#include "Format.h"
#include "PersaMetadata.h"
#include "PzPersaMessages.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"

namespace {

// The routine lives in a function-local static, so it is constructed on first use and can be set
// from another file's static initialisation. It starts out empty, which AutoTrxAttributes takes as
// "no translation available".
TPzAutoTranslateRoutine& autoTranslateRoutine()
{
    static TPzAutoTranslateRoutine routine;
    return routine;
}

// Loops over translations walk this list and use each enumerator's value as the index into the
// translation slots. anyTranslationHoldsText takes exactly six slots, so a new language needs an
// entry here and a larger array there.
constexpr TAppLanguage allLanguages[] = {TAppLanguage::mlItalian, TAppLanguage::mlEnglish, TAppLanguage::mlGerman,
                                         TAppLanguage::mlSpanish, TAppLanguage::mlFrench,  TAppLanguage::mlPortuguese};

// The caller's description wins; the attribute's own name stands in when the description is empty.
QString labelOf(const TPersaAttribute& attribute, const QString& description)
{
    return description.isEmpty() ? attribute.Name() : description;
}

// Adds at most one line, and attaches the owning object to it so that a reader of the list can get
// from the message to the object at fault. The list is touched only when a line is due.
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
    // Reached by ccNormal, and by a value outside the three enumerators: the text passes through
    // unchanged.
    return value;
}

// Naming the accessors through C matters: where a kind redeclares one, as TPzPersaString does with
// Visible and SetReadOnly, the published property uses that version and so keeps the cascade to
// translations.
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

// The class of a library attribute kind: made with (owner, metadata), the
// settings every kind publishes, then those `ownProperties` adds.
template <class C, class Parent, class Own>
TClassDefinition pzAttributeClass(const char* name, const Own& ownProperties)
{
    TClassInfoBuilder<C> builder(name);
    builder.template Parent<Parent>().template Factory<TPersaAbstractObject*, TCollectionItem*>();
    commonProperties(builder);
    ownProperties(builder);
    return TClassDefinition(builder);
}

// For kinds with nothing to publish beyond the common settings, such as blobs and containers: it
// passes a callback that adds nothing.
template <class C, class Parent>
TClassDefinition pzAttributeClass(const char* name)
{
    return pzAttributeClass<C, Parent>(name, [](TClassInfoBuilder<C>&) {});
}

// MinValue, MaxValue and DefaultValue; `Tag` names their declared type where
// the C++ type does not tell it.
template <class Tag = void, class C>
void limitProperties(TClassInfoBuilder<C>& builder)
{
    builder.template Property<Tag>("MinValue", &C::MinValue, &C::SetMinValue);
    builder.template Property<Tag>("MaxValue", &C::MaxValue, &C::SetMaxValue);
    builder.template Property<Tag>("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
}

// Limits of 0 and 0 are no limits.
template <class T>
bool outsideLimits(T value, T minValue, T maxValue)
{
    // Both bounds are inclusive, and both count as soon as either is non-zero. With 0 and 10, the
    // values 0 and 10 pass while -1 and 11 are outside; with -5 and 0, the value 3 is outside
    // because the 0 is then a real upper bound.
    return (minValue != 0 || maxValue != 0) && (value < minValue || value > maxValue);
}

// Has the same signature as joinLines so that assignTranslations can take either one as its
// `join`.
QString appendText(const QString& present, const QString& text)
{
    return present + text;
}

QString joinLines(const QString& present, const QString& text)
{
    // The line break is added only after existing text, so the first text gets no blank line above
    // it: "" and "b" give "b", while "a" and "b" give "a\r\nb". An empty text added to "a" still
    // leaves a trailing break.
    return present.isEmpty() ? text : present + QStringLiteral("\r\n") + text;
}

// True when an enabled translation of a multi-language attribute holds text.
template <class A>
bool anyTranslationHoldsText(const std::array<A*, 6>& translations)
{
    // Empty slots and disabled languages are passed over, so text left in a language that is now
    // disabled does not count.
    for (TAppLanguage language : allLanguages) {
        const A* translation = translations[size_t(language)];
        if (translation && IsAppLanguageEnabled(language) && !translation->GetValue().isEmpty())
            return true;
    }
    return false;
}

// How a copied text meets the one present.
enum class TMasterText { Joined, Replaced };

// Copies `source`'s text into `target` between `prefix` and `postFix` and,
// when both are multi-language, each enabled translation the same way (or
// through `onAssign` when given). With `append` a translation's text is added
// to the one present by `join`, and so is the master's unless `master` is
// Replaced (the copies across kinds).
template <class Target, class Source, class Event>
void assignTranslations(Target& target, Source& source, const Event& onAssign, const QString& prefix,
                        const QString& postFix, bool append, QString (*join)(const QString&, const QString&),
                        TMasterText master = TMasterText::Joined)
{
    // The source text is composed before the target is written. Prefix and postfix are added even
    // around an empty text: "(" and ")" around nothing give "()".
    const QString sourceText = prefix + source.GetValue() + postFix;
    // Replaced changes the master only. With `append`, a present "a" and a composed "b", the
    // master becomes "b" while a translation holding "a" becomes join("a", "b").
    const bool joinMaster = append && master == TMasterText::Joined;
    target.SetValue(joinMaster ? join(target.GetValue(), sourceText) : sourceText);
    // If either side is single-language, the copy ends with the master's text.
    if (!target.IsMultiLanguage() || !source.IsMultiLanguage())
        return;
    for (TAppLanguage language : allLanguages) {
        Source* from = source.MultiLangTrxAttributes[size_t(language)];
        Target* to = target.MultiLangTrxAttributes[size_t(language)];
        // A language needs a slot on both sides; otherwise the target's translation keeps the text
        // it had.
        if (!IsAppLanguageEnabled(language) || !from || !to)
            continue;
        // A given callback takes over the whole step: it gets the two attributes, and neither
        // prefix, postfix nor `append` is applied for it here.
        if (onAssign) {
            onAssign(language, from, to);
        } else {
            const QString text = prefix + from->GetValue() + postFix;
            to->SetValue(append ? join(to->GetValue(), text) : text);
        }
    }
}

} // namespace

// The string and the memo attribute are multi-language the same way: a
// master cascades its visibility and read-only flag to its translations, a
// translation shows while ShowTrx is on.
struct TPzMultiLanguageText
{
    template <class A>
    static bool Visible(const A& attribute)
    {
        // FVisible alone decides for a master. A translation needs both flags, so one with
        // FVisible set and FShowTrx off still reads as hidden.
        return attribute.FVisible && (!attribute.FIsTranslation || attribute.FShowTrx);
    }

    template <class A>
    static void SetVisible(A& attribute, bool value)
    {
        // The own flag is stored first, then each present translation gets the value through its
        // own setter, whatever its language. Making a master visible does not reveal a translation
        // whose FShowTrx is off, since Visible() still checks that flag.
        attribute.FVisible = value;
        if (attribute.FIsMultiLanguage)
            for (A* translation : attribute.MultiLangTrxAttributes)
                if (translation)
                    translation->SetVisible(value);
    }

    template <class A>
    static void SetReadOnly(A& attribute, bool value)
    {
        // The flag goes to all present translations, including hidden ones and those of disabled
        // languages, so they already match the master when they are shown later.
        attribute.FReadOnly = value;
        if (attribute.FIsMultiLanguage)
            for (A* translation : attribute.MultiLangTrxAttributes)
                if (translation)
                    translation->SetReadOnly(value);
    }

    template <class A>
    static void SetShowTrx(A& attribute, bool value)
    {
        if (attribute.FIsTranslation && attribute.OwnerMultiLangAttr) {
            // The first three characters of a translation's name serve as its language code, so
            // renaming a translation attribute can stop it from showing.
            attribute.FShowTrx = value && IsLanguageEnabled(attribute.Name().left(3));
            // FVisible is recomputed from what the master reads now, so set the master's
            // visibility before turning translations on. Later changes to the master arrive
            // through the cascade in SetVisible.
            attribute.FVisible = attribute.FShowTrx && attribute.OwnerMultiLangAttr->Visible();
        } else
            attribute.FShowTrx = false;
    }

    template <class A>
    static bool IsEmpty(const A& attribute)
    {
        // For a multi-language attribute the master's own text is not consulted: a master holding
        // text with no filled translation in an enabled language counts as empty. In
        // single-language text, blanks count as content.
        return attribute.FIsMultiLanguage ? !anyTranslationHoldsText(attribute.MultiLangTrxAttributes.All())
                                          : attribute.GetValue().isEmpty();
    }

    // `assign` runs with AssigningMultiLanguage set.
    template <class A, class F>
    static void AssignMultiLanguage(A& attribute, const F& assign)
    {
        attribute.AssigningMultiLanguage = true;
        // The flag must come down on the failing path too, or the attribute would stay marked as
        // assigning after an exception. The exception itself goes on to the caller.
        try {
            assign();
        } catch (...) {
            attribute.AssigningMultiLanguage = false;
            throw;
        }
        attribute.AssigningMultiLanguage = false;
    }

    // ShowTrx on every translation of an enabled language except the one of
    // DataLanguage; whether any was written.
    template <class A>
    static bool ShowTrxAttributes(A& attribute, bool show)
    {
        bool written = false;
        for (TAppLanguage language : allLanguages) {
            A* translation = attribute.MultiLangTrxAttributes[size_t(language)];
            // Translations skipped here keep their present ShowTrx state; they are not switched
            // off.
            if (translation && IsAppLanguageEnabled(language) && language != DataLanguage) {
                translation->SetShowTrx(show);
                written = true;
            }
        }
        return written;
    }

    // Fills the translations from the master's text, which is taken to be in the default language.
    // Without a routine nothing is written and the answer is false.
    template <class A>
    static bool AutoTrxAttributes(A& attribute, bool forceTranslation)
    {
        const TPzAutoTranslateRoutine& translate = autoTranslateRoutine();
        if (!translate)
            return false;
        bool result = false;
        const TAppLanguage defaultLanguage = GetDefaultLanguage();
        for (TAppLanguage language : allLanguages) {
            A* translation = attribute.MultiLangTrxAttributes[size_t(language)];
            // The default language is the source of the translation, so its own slot is not a
            // target.
            if (language == defaultLanguage || !translation || !IsAppLanguageEnabled(language))
                continue;
            // An empty master gives nothing to translate. A translation that already holds text is
            // kept unless forceTranslation is set, so texts entered by hand survive an ordinary
            // run.
            if (attribute.GetValue().isEmpty() || (!forceTranslation && !translation->GetValue().isEmpty()))
                continue;
            const QString text = translate(attribute.GetValue(), defaultLanguage, language);
            result = !text.isEmpty();
            // An empty answer from the routine leaves the translation's present text in place.
            if (result)
                translation->SetValue(text);
        }
        return result;
    }
};

// Replaces the routine for all string and memo attributes at once; passing an empty one turns
// automatic translation off.
void SetPzAutoTranslateRoutine(const TPzAutoTranslateRoutine& routine)
{
    autoTranslateRoutine() = routine;
}

// Returns a reference to the shared routine, so a reference that is kept shows the result of a
// later SetPzAutoTranslateRoutine.
const TPzAutoTranslateRoutine& PzAutoTranslateRoutine()
{
    return autoTranslateRoutine();
}

// ---- TPzPersaString -----------------------------------------------------------------

const TClassInfo& TPzPersaString::ClassInfo()
{
    using C = TPzPersaString;
    // Built on the first call and shared from then on, so the returned reference stays valid and
    // identical between calls. The other kinds follow the same pattern.
    static const TClassInfo info(
        pzAttributeClass<C, TPersaString>("TPzPersaString", [](TClassInfoBuilder<C>& builder) {
            builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
            builder.Property("CharCase", &C::CharCase, &C::SetCharCase);
            builder.Property("IsMultiLanguage", &C::IsMultiLanguage, &C::SetIsMultiLanguage);
            builder.Property("IsTranslation", &C::IsTranslation, &C::SetIsTranslation);
            builder.Property("ShowTrx", &C::ShowTrx, &C::SetShowTrx);
        }));
    return info;
}

TPzPersaString::TPzPersaString(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaString(owner, metadata)
{
}

TPzPersaString::~TPzPersaString() = default;

bool TPzPersaString::Visible() const
{
    return TPzMultiLanguageText::Visible(*this);
}

void TPzPersaString::SetVisible(bool value)
{
    TPzMultiLanguageText::SetVisible(*this, value);
}

void TPzPersaString::SetReadOnly(bool value)
{
    TPzMultiLanguageText::SetReadOnly(*this, value);
}

void TPzPersaString::SetShowTrx(bool value)
{
    TPzMultiLanguageText::SetShowTrx(*this, value);
}

// The case is folded on the way in, so texts coming from assignTranslations or the translation
// routine follow the target's own FCharCase: with ccUpperCase, "Abc" is stored as "ABC".
void TPzPersaString::SetValue(const QString& value)
{
    TPersaString::SetValue(applyCharCase(value, FCharCase));
}

// A source of another class gets only what the base copies; the settings below need a
// TPzPersaString.
void TPzPersaString::Assign(const TPersistent* source)
{
    TPersaString::Assign(source);
    const auto* other = dynamic_cast<const TPzPersaString*>(source);
    if (!other)
        return;
    // Visible as it reads and ReadOnly through the setters: the translations follow.
    AssignSettings(*other);
    // Visible() is the effective value, not FVisible: copying from a translation whose FShowTrx is
    // off gives a hidden target.
    SetVisible(other->Visible());
    SetReadOnly(other->FReadOnly);
    SetDefaultValue(other->DefaultValue());
    FCharCase = other->FCharCase;
}

bool TPzPersaString::GetIsEmpty() const
{
    return TPzMultiLanguageText::IsEmpty(*this);
}

// Being required is the one rule for a string. For a multi-language one it means that at least one
// enabled translation holds text, as GetIsEmpty defines it.
void TPzPersaString::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

// Copies master and translations with AssigningMultiLanguage set throughout. `source` is
// dereferenced, so it must not be null. Appended strings run on without a separator: "ab" with
// prefix "-" and source "cd" gives "ab-cd".
void TPzPersaString::AssignMultiLanguage(TPzPersaString* source, const TAssignTranslationStringAttributes& onAssign,
                                         const QString& prefix, const QString& postFix, bool append)
{
    TPzMultiLanguageText::AssignMultiLanguage(*this, [&] {
        assignTranslations(*this, *source, onAssign, prefix, postFix, append, appendText);
    });
}

// Gives one value to the enabled translations and keeps the master filled. `append` affects
// translations only: with value "B", a translation holding "A" becomes "AB" while the master
// becomes "B".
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
            // The master mirrors the default language, so it is written when the loop reaches that
            // language's translation.
            if (language == GetDefaultLanguage())
                SetValue(value);
        }
    }
    // Covers the cases in which the loop did not write the master: the default language is
    // disabled or has no slot, or a callback did the work. Text a callback has already put into
    // the master is kept.
    if (GetValue().isEmpty())
        SetValue(value);
}

bool TPzPersaString::ShowTrxAttributes(bool show)
{
    return TPzMultiLanguageText::ShowTrxAttributes(*this, show);
}

bool TPzPersaString::AutoTrxAttributes(bool forceTranslation)
{
    return TPzMultiLanguageText::AutoTrxAttributes(*this, forceTranslation);
}

// Copies across kinds, with the memo's text replacing the string's. AssigningMultiLanguage is not
// raised for this copy, unlike in AssignMultiLanguage, and `source` must not be null.
void TPzPersaString::AssignMultiLanguageMemo(TPzPersaMemo* source, const TAssignTranslationMemoToStringAttributes& onAssign,
                                             const QString& prefix, const QString& postFix, bool append)
{
    // The master is replaced, the translations are appended on a new line.
    assignTranslations(*this, *source, onAssign, prefix, postFix, append, joinLines, TMasterText::Replaced);
}

// ---- TPzPersaInteger ----------------------------------------------------------------

const TClassInfo& TPzPersaInteger::ClassInfo()
{
    using C = TPzPersaInteger;
    static const TClassInfo info(
        pzAttributeClass<C, TPersaInteger>("TPzPersaInteger", [](TClassInfoBuilder<C>& builder) {
            limitProperties(builder);
        }));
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
        AssignSettings(*other);
        SetMinValue(other->MinValue());
        SetMaxValue(other->MaxValue());
        SetDefaultValue(other->DefaultValue());
    }
}

// The two checks are independent, so one attribute can add two lines. Limits also apply when the
// attribute is not required: with limits 1 and 10, the value 0 is reported.
void TPzPersaInteger::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString label = labelOf(*this, attributeDescription);
    addRequiredLine(*this, FRequired, errorList, label);
    if (outsideLimits(GetValue(), MinValue(), MaxValue()))
        errorList->AddObject(Format(ERR_INTEGER_MIN_MAX(), {label, MinValue(), MaxValue()}), Owner());
}

// ---- TPzPersaFloat ------------------------------------------------------------------

const TClassInfo& TPzPersaFloat::ClassInfo()
{
    using C = TPzPersaFloat;
    static const TClassInfo info(
        pzAttributeClass<C, TPersaFloat>("TPzPersaFloat", [](TClassInfoBuilder<C>& builder) {
            builder.Property("DisplayFormat", &C::DisplayFormat, &C::SetDisplayFormat);
            limitProperties(builder);
        }));
    return info;
}

TPzPersaFloat::TPzPersaFloat(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaFloat(owner, metadata) {}

TPzPersaFloat::~TPzPersaFloat() = default;

void TPzPersaFloat::Assign(const TPersistent* source)
{
    TPersaFloat::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaFloat*>(source)) {
        AssignSettings(*other);
        SetMinValue(other->MinValue());
        SetMaxValue(other->MaxValue());
        SetDefaultValue(other->DefaultValue());
    }
}

// The comparison with the limits is exact, with no rounding tolerance: a value displayed as equal
// to the maximum can still lie just above it and be reported.
void TPzPersaFloat::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    const QString label = labelOf(*this, attributeDescription);
    addRequiredLine(*this, FRequired, errorList, label);
    if (outsideLimits(GetValue(), MinValue(), MaxValue()))
        errorList->AddObject(Format(ERR_FLOAT_MIN_MAX(), {label, MinValue(), MaxValue()}), Owner());
}

// ---- TPzPersaBoolean ----------------------------------------------------------------

const TClassInfo& TPzPersaBoolean::ClassInfo()
{
    using C = TPzPersaBoolean;
    static const TClassInfo info(
        pzAttributeClass<C, TPersaBoolean>("TPzPersaBoolean", [](TClassInfoBuilder<C>& builder) {
            builder.Property("DefaultValue", &C::DefaultValue, &C::SetDefaultValue);
        }));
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
        AssignSettings(*other);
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
    static const TClassInfo info(
        pzAttributeClass<C, TPersaDateTime>("TPzPersaDateTime", [](TClassInfoBuilder<C>& builder) {
            // Passes the tag explicitly, so the three limits are published as date-times and not
            // by the bare type their accessors use.
            limitProperties<TDateTimeType>(builder);
        }));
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
        AssignSettings(*other);
        SetMinValue(other->MinValue());
        SetMaxValue(other->MaxValue());
        SetDefaultValue(other->DefaultValue());
    }
}

// Zero normally means "no date". For a time of day, zero is midnight, which is a legitimate entry,
// so a required time holding 0 is not empty and CheckValid does not ask for it; a time that is not
// required still reads as empty at 0.
bool TPzPersaDateTime::GetIsEmpty() const
{
    const TPersaAttributeMetadata* metadata = Metadata();
    // A time of day is recognised by its edit mask alone, compared character for character
    // including the trailing space. Another time mask has to be added here, and an attribute
    // without metadata is treated as a date.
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
    // The time part takes part in the comparison, though the message shows the limits as dates
    // only. A maximum of midnight on a day puts noon of that same day outside.
    if (outsideLimits(GetValue(), MinValue(), MaxValue()))
        errorList->AddObject(Format(ERR_DATE_MIN_MAX(), {label, DateToStr(MinValue()), DateToStr(MaxValue())}),
                             Owner());
}

// ---- TPzPersaMemo -------------------------------------------------------------------

const TClassInfo& TPzPersaMemo::ClassInfo()
{
    using C = TPzPersaMemo;
    // The settings match those of the string kind except for DefaultValue, which a memo does not
    // publish.
    static const TClassInfo info(
        pzAttributeClass<C, TPersaMemo>("TPzPersaMemo", [](TClassInfoBuilder<C>& builder) {
            builder.Property("CharCase", &C::CharCase, &C::SetCharCase);
            builder.Property("IsMultiLanguage", &C::IsMultiLanguage, &C::SetIsMultiLanguage);
            builder.Property("IsTranslation", &C::IsTranslation, &C::SetIsTranslation);
            builder.Property("ShowTrx", &C::ShowTrx, &C::SetShowTrx);
        }));
    return info;
}

TPzPersaMemo::TPzPersaMemo(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaMemo(owner, metadata) {}

TPzPersaMemo::~TPzPersaMemo() = default;

bool TPzPersaMemo::Visible() const
{
    return TPzMultiLanguageText::Visible(*this);
}

void TPzPersaMemo::SetVisible(bool value)
{
    TPzMultiLanguageText::SetVisible(*this, value);
}

void TPzPersaMemo::SetReadOnly(bool value)
{
    TPzMultiLanguageText::SetReadOnly(*this, value);
}

void TPzPersaMemo::SetShowTrx(bool value)
{
    TPzMultiLanguageText::SetShowTrx(*this, value);
}

// Folds the case before storing, as the string kind does, so master and translations each apply
// their own FCharCase.
void TPzPersaMemo::SetValue(const QString& value)
{
    TPersaMemo::SetValue(applyCharCase(value, FCharCase));
}

void TPzPersaMemo::Assign(const TPersistent* source)
{
    TPersaMemo::Assign(source);
    const auto* other = dynamic_cast<const TPzPersaMemo*>(source);
    if (!other)
        return;
    // Visible as it reads and ReadOnly through the setters: the translations follow.
    AssignSettings(*other);
    SetVisible(other->Visible());
    SetReadOnly(other->FReadOnly);
    FCharCase = other->FCharCase;
    // These flags are written directly and after the setters above, whose cascade depends on
    // FIsMultiLanguage. Going through SetShowTrx instead would recompute FVisible from the
    // attached master and undo the visibility just copied.
    FIsMultiLanguage = other->FIsMultiLanguage;
    FIsTranslation = other->FIsTranslation;
    FShowTrx = other->FShowTrx;
}

bool TPzPersaMemo::GetIsEmpty() const
{
    return TPzMultiLanguageText::IsEmpty(*this);
}

void TPzPersaMemo::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

// Works like the string version, but appended texts start on a new line instead of running on.
// `source` must not be null.
void TPzPersaMemo::AssignMultiLanguage(TPzPersaMemo* source, const TAssignTranslationMemoAttributes& onAssign,
                                       const QString& prefix, const QString& postFix, bool append)
{
    TPzMultiLanguageText::AssignMultiLanguage(*this, [&] {
        assignTranslations(*this, *source, onAssign, prefix, postFix, append, joinLines);
    });
}

// Writes the enabled translations only; the text of a multi-language master stays as it is, and
// GetIsEmpty judges by the translations anyway. A single-language memo takes the value as its
// whole text.
void TPzPersaMemo::AssignMultiLanguageValue(const QString& value, const TAssignTranslationMemoValue& onAssign,
                                            bool append)
{
    if (!FIsMultiLanguage) {
        SetValue(value);
        return;
    }
    for (TAppLanguage language : allLanguages) {
        TPzPersaMemo* translation = MultiLangTrxAttributes[size_t(language)];
        if (!IsAppLanguageEnabled(language) || !translation)
            continue;
        if (onAssign)
            onAssign(value, language, translation);
        else
            translation->SetValue(append ? joinLines(translation->GetValue(), value) : value);
    }
}

// The counterpart of TPzPersaString::AssignMultiLanguageMemo. The case folding of this memo and
// its translations applies to the incoming strings, and `source` must not be null.
void TPzPersaMemo::AssignMultiLanguageString(TPzPersaString* source,
                                             const TAssignTranslationStringToMemoAttributes& onAssign,
                                             const QString& prefix, const QString& postFix, bool append)
{
    // The master is replaced, the translations are appended on a new line.
    assignTranslations(*this, *source, onAssign, prefix, postFix, append, joinLines, TMasterText::Replaced);
}

bool TPzPersaMemo::ShowTrxAttributes(bool show)
{
    return TPzMultiLanguageText::ShowTrxAttributes(*this, show);
}

bool TPzPersaMemo::AutoTrxAttributes(bool forceTranslation)
{
    return TPzMultiLanguageText::AutoTrxAttributes(*this, forceTranslation);
}

// ---- TPzPersaBlob -------------------------------------------------------------------

const TClassInfo& TPzPersaBlob::ClassInfo()
{
    static const TClassInfo info(pzAttributeClass<TPzPersaBlob, TPersaBlob>("TPzPersaBlob"));
    return info;
}

TPzPersaBlob::TPzPersaBlob(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaBlob(owner, metadata) {}

TPzPersaBlob::~TPzPersaBlob() = default;

void TPzPersaBlob::Assign(const TPersistent* source)
{
    TPersaBlob::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaBlob*>(source))
        AssignSettings(*other);
}

void TPzPersaBlob::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

// ---- TPzPersaReference --------------------------------------------------------------

const TClassInfo& TPzPersaReference::ClassInfo()
{
    static const TClassInfo info(pzAttributeClass<TPzPersaReference, TPersaReference>("TPzPersaReference"));
    return info;
}

TPzPersaReference::TPzPersaReference(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaReference(owner, metadata)
{
}

TPzPersaReference::~TPzPersaReference()
{
    // Find() may give null, and then there is no old object to let go of; the destructor creates
    // no settings just to look.
    TSettings* settings = FSettings.Find();
    if (!settings)
        return;
    TPersaObject* old = settings->OldReferencedObject;
    // The pointer is cleared before the object is freed, so code that runs during Free cannot
    // reach it through these settings.
    settings->OldReferencedObject = nullptr;
    try {
        TPersaObject::Free(old);
    } catch (...) {
    }
}

// The attribute holds one reference on the stored object, taken here and given up when it is
// replaced or in the destructor. Setting the same object again returns early, so the count stays
// balanced.
void TPzPersaReference::SetOldReferencedObject(TPersaObject* value)
{
    TPersaObject* old = OldReferencedObject();
    if (value == old)
        return;
    // The new object is referenced and stored before the old one is freed. If the old one held the
    // last other reference to the new one, freeing it first would destroy the object being stored.
    if (value)
        value->AddRef();
    FSettings.Make().OldReferencedObject = value;
    TPersaObject::Free(old);
}

void TPzPersaReference::Assign(const TPersistent* source)
{
    TPersaReference::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaReference*>(source))
        AssignSettings(*other);
}

// Empty means that no reference is set. The cast is needed because HasReference() is not callable
// on a const object.
bool TPzPersaReference::GetIsEmpty() const
{
    return !const_cast<TPzPersaReference*>(this)->HasReference();
}

void TPzPersaReference::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

// ---- TPzPersaReferences -------------------------------------------------------------

namespace {

// The reference of a detail to its master, when the detail has one.
TPersaReference* masterReferenceOf(TPersaObject* detail, const QString& masterAttribName)
{
    // Gives null both for an unknown name and for an attribute that is not a reference; refersTo
    // accepts that null.
    return dynamic_cast<TPersaReference*>(detail->FindAttribute(masterAttribName));
}

bool refersTo(TPersaReference* reference, TPersaObject* master)
{
    TPersaObjectReference* objectReference = reference ? reference->ObjectReference() : nullptr;
    // Compares object identity, not keys: a second object in memory that stands for the same
    // record does not match.
    return objectReference && objectReference->Instance() == master;
}

} // namespace

const TClassInfo& TPzPersaReferences::ClassInfo()
{
    static const TClassInfo info(pzAttributeClass<TPzPersaReferences, TPersaReferences>("TPzPersaReferences"));
    return info;
}

TPzPersaReferences::TPzPersaReferences(TPersaAbstractObject* owner, TCollectionItem* metadata)
    : TPersaReferences(owner, metadata)
{
}

TPzPersaReferences::~TPzPersaReferences() = default;

// Counts the details in the list whose master attribute points at `masterObject`. Entries without
// an object are passed over before Items(i) is called, so counting does not ask for them.
int TPzPersaReferences::CountDetailsInMemory(TPersaObject* masterObject, const QString& masterAttribName)
{
    int count = 0;
    for (int i = 0; i < Count(); ++i) {
        if (!HasItem(i))
            continue;
        TPersaObject* detail = Items(i);
        // The reference is read with changes disabled on the detail; DisableChanges and
        // EnableChanges have to stay paired for each item.
        detail->DisableChanges();
        if (refersTo(masterReferenceOf(detail, masterAttribName), masterObject))
            ++count;
        detail->EnableChanges();
    }
    return count;
}

// Clears the master reference of each detail in memory that points at `masterObject`. The details
// themselves stay in the list, and those pointing elsewhere are untouched.
void TPzPersaReferences::ReleaseDetailsInMemory(TPersaObject* masterObject, const QString& masterAttribName)
{
    for (int i = 0; i < Count(); ++i) {
        if (!HasItem(i))
            continue;
        TPersaObject* detail = Items(i);
        auto* reference = dynamic_cast<TPersaReference*>(detail->AttributeByName(masterAttribName));
        if (!refersTo(reference, masterObject))
            continue;
        // Clearing the detail's reference may drop the last one on the master. This extra
        // reference keeps the master alive until the detail has finished its update.
        masterObject->AddRef();
        detail->DisableChanges();
        try {
            reference->SetValue(nullptr);
        } catch (...) {
            detail->EnableChanges();
            masterObject->Release();
            throw;
        }
        detail->EnableChanges();
        masterObject->Release();
    }
}

// Stores in list order and, unlike the in-memory methods, asks for each item without checking
// HasItem. An exception ends the loop: items before it have been stored, later ones have not.
void TPzPersaReferences::StoreReferences(TPersaConflictAction conflictAction)
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->Store(conflictAction);
}

// True when the owner lists this very container among its detail references, compared by address.
// An owner that is not a TPzPersaObject has no such list, so the answer is false.
bool TPzPersaReferences::OwnsDetails()
{
    auto* owner = dynamic_cast<TPzPersaObject*>(Owner());
    if (!owner)
        return false;
    for (int i = 0; i < owner->DetailReferencesCount(); ++i) {
        TPzPersaReferences* references = nullptr;
        QString masterAttribName;
        owner->GetDetailReference(i, references, masterAttribName);
        if (references == this)
            return true;
    }
    return false;
}

void TPzPersaReferences::Assign(const TPersistent* source)
{
    TPersaReferences::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaReferences*>(source)) {
        // A container has no display size.
        AssignSettings(*other, false);
    }
    // Owned details belong to one master, so the list is not left holding the ones copied from the
    // source. The base version is called on purpose: the override would queue those objects for
    // disposal with this owner.
    if (Count() > 0 && OwnsDetails())
        TPersaReferences::InternalClear();
}

void TPzPersaReferences::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

void TPzPersaReferences::InternalClear()
{
    auto* owner = dynamic_cast<TPzPersaObject*>(Owner());
    // Details are handed to the owner before the base clears the list, because Items(i) cannot
    // supply them afterwards. Going from last to first keeps the remaining indexes valid even if
    // an item leaves the list on the way: three items are visited as 2, 1, 0.
    if (owner && Count() > 0 && OwnsDetails())
        for (int i = Count() - 1; i >= 0; --i)
            if (auto* detail = dynamic_cast<TPzPersaObject*>(Items(i)))
                owner->AddDetailToDispose(detail);
    TPersaReferences::InternalClear();
}

void TPzPersaReferences::InternalMove(int curIndex, int newIndex)
{
    // The base moves the item first, so the owner is told once the list is already in its new
    // order.
    TPersaReferences::InternalMove(curIndex, newIndex);
    if (auto* owner = dynamic_cast<TPzPersaObject*>(Owner()))
        owner->ContainerItemMoved(this, curIndex, newIndex);
}

// ---- TPzPersaParts ------------------------------------------------------------------

const TClassInfo& TPzPersaParts::ClassInfo()
{
    static const TClassInfo info(pzAttributeClass<TPzPersaParts, TPersaParts>("TPzPersaParts"));
    return info;
}

TPzPersaParts::TPzPersaParts(TPersaAbstractObject* owner, TCollectionItem* metadata) : TPersaParts(owner, metadata) {}

TPzPersaParts::~TPzPersaParts() = default;

// Copied parts stay in the list; the emptying that TPzPersaReferences does for owned details has
// no counterpart here.
void TPzPersaParts::Assign(const TPersistent* source)
{
    TPersaParts::Assign(source);
    if (const auto* other = dynamic_cast<const TPzPersaParts*>(source)) {
        // A container has no display size.
        AssignSettings(*other, false);
    }
}

void TPzPersaParts::CheckValid(TStringList* errorList, const QString& attributeDescription)
{
    addRequiredLine(*this, FRequired, errorList, labelOf(*this, attributeDescription));
}

void TPzPersaParts::InternalMove(int curIndex, int newIndex)
{
    // The same order as in TPzPersaReferences: move first, then tell the owner.
    TPersaParts::InternalMove(curIndex, newIndex);
    if (auto* owner = dynamic_cast<TPzPersaObject*>(Owner()))
        owner->ContainerItemMoved(this, curIndex, newIndex);
}

// Registration is an explicit call, not a side effect of static initialisation. Each ClassInfo()
// is built here if it was not used before, and a new attribute kind needs its own line.
void RegisterPzPersaAttributeClasses()
{
    RegisterClass(TPzPersaString::ClassInfo());
    RegisterClass(TPzPersaInteger::ClassInfo());
    RegisterClass(TPzPersaFloat::ClassInfo());
    RegisterClass(TPzPersaBoolean::ClassInfo());
    RegisterClass(TPzPersaDateTime::ClassInfo());
    RegisterClass(TPzPersaMemo::ClassInfo());
    RegisterClass(TPzPersaBlob::ClassInfo());
    RegisterClass(TPzPersaReference::ClassInfo());
    RegisterClass(TPzPersaReferences::ClassInfo());
    RegisterClass(TPzPersaParts::ClassInfo());
}
