#pragma once

// The attribute classes of the persistence extensions: each framework
// attribute kind with the settings that data sets and edit forms read
// (required, position, display size, visibility, read-only, default, limits,
// character case) and a validation that adds readable lines to an error list.
// String attributes can be multi-language: a master owns one translation
// attribute per language.

#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"
#include "PersaContainer.h"
#include "PzClasses.h"
#include "PzMultiLanguage.h"
#include "Set.h"

#include <QString>
#include <array>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>

class TStringList;

class TPzPersaString;
class TPzPersaMemo;
// The rules the multi-language string and memo attributes share.
struct TPzMultiLanguageText;

using TAssignTranslationStringAttributes =
    std::function<void(TAppLanguage language, TPzPersaString* source, TPzPersaString* dest)>;
using TAssignTranslationMemoAttributes =
    std::function<void(TAppLanguage language, TPzPersaMemo* source, TPzPersaMemo* dest)>;
using TAssignTranslationMemoValue =
    std::function<void(const QString& value, TAppLanguage language, TPzPersaMemo* dest)>;
using TAssignTranslationStringToMemoAttributes =
    std::function<void(TAppLanguage language, TPzPersaString* source, TPzPersaMemo* dest)>;
using TAssignTranslationMemoToStringAttributes =
    std::function<void(TAppLanguage language, TPzPersaMemo* source, TPzPersaString* dest)>;
using TAssignTranslationStringValue =
    std::function<void(const QString& value, TAppLanguage language, TPzPersaString* dest)>;

// The automatic translation routine (text, from-language, to-language):
// empty unless an application installs one.
using TPzAutoTranslateRoutine = std::function<QString(const QString& text, TAppLanguage from, TAppLanguage to)>;
void SetPzAutoTranslateRoutine(const TPzAutoTranslateRoutine& routine);
const TPzAutoTranslateRoutine& PzAutoTranslateRoutine();

// The settings of an attribute that few attributes set to anything but
// their default, kept in a block of their own made when the first one is
// set to another value; while there is no block each reads as its default.
template <class S>
class TPzRareSettings
{
public:
    const S& Get() const { return FBlock ? *FBlock : Defaults(); }
    // `member` is a pointer to a member of S (or of a base of S).
    template <class M, class V>
    void Set(M member, const V& value)
    {
        if (!FBlock) {
            if (SameSetting(Defaults().*member, value))
                return;
            FBlock = std::make_unique<S>();
        }
        FBlock.get()->*member = value;
    }
    S* Find() const { return FBlock.get(); }
    S& Make()
    {
        if (!FBlock)
            FBlock = std::make_unique<S>();
        return *FBlock;
    }

private:
    static const S& Defaults()
    {
        static const S defaults{};
        return defaults;
    }
    // Equal as a setting reads back: a null text is not an empty one, nor
    // is -0.0 the number 0.
    template <class T>
    static bool SameSetting(const T& present, const T& value)
    {
        if constexpr (std::is_floating_point_v<T>)
            return std::memcmp(&present, &value, sizeof(T)) == 0;
        else if constexpr (std::is_same_v<T, QString>)
            return present == value && present.isNull() == value.isNull();
        else
            return present == value;
    }

    std::unique_ptr<S> FBlock;
};

// The settings of every attribute class of the library that are kept in
// its block: forms that lay out the attributes set them, the reading of a
// dictionary does not.
struct TPzCommonSettings
{
    int Position = 0;
    int DisplaySize = 0;
};

// The settings every attribute class of the library carries. The flags
// are kept by TAVORIN_PZ_ATTRIBUTE_FLAGS, the others in the block that the
// class's SettingsBlock() gives.
#define TAVORIN_PZ_ATTRIBUTE_SETTINGS                                                                                  \
public:                                                                                                                \
    bool Required() const { return FRequired; }                                                                        \
    void SetRequired(bool value) { FRequired = value; }                                                                \
    int Position() const { return SettingsBlock().Get().Position; }                                                    \
    void SetPosition(int value) { SettingsBlock().Set(&TPzCommonSettings::Position, value); }                          \
    int DisplaySize() const { return SettingsBlock().Get().DisplaySize; }                                              \
    void SetDisplaySize(int value) { SettingsBlock().Set(&TPzCommonSettings::DisplaySize, value); }                    \
    bool ReadOnly() const { return FReadOnly; }                                                                        \
                                                                                                                       \
protected:                                                                                                             \
    /* These settings of another attribute of the class (DisplaySize only where the class has it). */                  \
    template <class A>                                                                                                 \
    void AssignSettings(const A& other, bool withDisplaySize = true)                                                   \
    {                                                                                                                  \
        FRequired = other.FRequired;                                                                                   \
        SetPosition(other.Position());                                                                                 \
        if (withDisplaySize)                                                                                           \
            SetDisplaySize(other.DisplaySize());                                                                       \
        FVisible = other.FVisible;                                                                                     \
        FReadOnly = other.FReadOnly;                                                                                   \
    }

// The flags of TAVORIN_PZ_ATTRIBUTE_SETTINGS: bits that share one byte
// with the class's other flags (declared next to them).
#define TAVORIN_PZ_ATTRIBUTE_FLAGS                                                                                     \
    bool FRequired : 1 = false;                                                                                        \
    bool FVisible : 1 = true;                                                                                          \
    bool FReadOnly : 1 = false;

// The block of the settings of type S (TPzCommonSettings or a struct
// derived from it) with the flags: the flags first, to fill the space that
// aligning the block leaves.
#define TAVORIN_PZ_SETTINGS_BLOCK(S)                                                                                   \
    TAVORIN_PZ_ATTRIBUTE_FLAGS                                                                                         \
    TPzRareSettings<S> FSettings;                                                                                      \
    const TPzRareSettings<S>& SettingsBlock() const { return FSettings; }                                              \
    TPzRareSettings<S>& SettingsBlock() { return FSettings; }

// The settings a multi-language text attribute keeps in its block: the
// translation attributes of a master, one slot per language (not owned),
// with the other settings few attributes set.
template <class A>
struct TPzTextSettings : TPzCommonSettings
{
    std::array<A*, 6> Translations{};
};

// The translation slots of a multi-language master, read and set as an
// array of six. Most text attributes are no master: the slots live in the
// attribute's settings block (of type S, derived from TPzTextSettings<A>),
// made when the first one is set.
template <class A, class S>
class TPzTranslationSlots
{
public:
    using TSlots = std::array<A*, 6>;

    // One language's slot of a master that can be changed.
    class TSlot
    {
    public:
        operator A*() const { return FOwner.Get(FIndex); }
        A* operator->() const { return FOwner.Get(FIndex); }
        TSlot& operator=(A* value)
        {
            FOwner.Set(FIndex, value);
            return *this;
        }

    private:
        friend class TPzTranslationSlots;
        TSlot(TPzTranslationSlots& owner, std::size_t index) : FOwner(owner), FIndex(index) {}
        TPzTranslationSlots& FOwner;
        std::size_t FIndex;
    };

    A* operator[](std::size_t index) const { return Get(index); }
    TSlot operator[](std::size_t index) { return TSlot(*this, index); }
    // The six slots, nullptr where none is set.
    const TSlots& All() const { return FSettings.Get().Translations; }
    typename TSlots::const_iterator begin() const { return All().begin(); }
    typename TSlots::const_iterator end() const { return All().end(); }

private:
    friend A;
    A* Get(std::size_t index) const { return All()[index]; }
    void Set(std::size_t index, A* value)
    {
        if (!value && !FSettings.Find())
            return;
        FSettings.Make().Translations[index] = value;
    }

    TPzRareSettings<S> FSettings;
};

// The multi-language settings the string and the memo attribute carry: a
// master owns one translation attribute per language (the rules are in
// TPzMultiLanguageText). S is the class's settings block.
#define TAVORIN_PZ_MULTI_LANGUAGE(Class, S)                                                                            \
public:                                                                                                                \
    /* Stored flag and'ed, on a translation attribute, with ShowTrx. */                                                \
    bool Visible() const;                                                                                              \
    /* On a multi-language master also every translation attribute. */                                                 \
    void SetVisible(bool value);                                                                                       \
    void SetReadOnly(bool value);                                                                                      \
    TPzCharCase CharCase() const { return FCharCase; }                                                                 \
    void SetCharCase(TPzCharCase value) { FCharCase = value; }                                                         \
    bool IsMultiLanguage() const { return FIsMultiLanguage; }                                                          \
    void SetIsMultiLanguage(bool value) { FIsMultiLanguage = value; }                                                  \
    bool IsTranslation() const { return FIsTranslation; }                                                              \
    void SetIsTranslation(bool value) { FIsTranslation = value; }                                                      \
    bool ShowTrx() const { return FShowTrx; }                                                                          \
    /* True only on a translation attribute with a master whose name starts */                                         \
    /* with the code of an enabled language; Visible follows. */                                                       \
    void SetShowTrx(bool value);                                                                                       \
    /* ShowTrx on every translation attribute of an enabled language except */                                         \
    /* the one of DataLanguage; whether any was written. */                                                            \
    bool ShowTrxAttributes(bool show);                                                                                 \
    bool AutoTrxAttributes(bool forceTranslation);                                                                     \
                                                                                                                       \
    Class* OwnerMultiLangAttr = nullptr;                                                                               \
    TPzTranslationSlots<Class, S> MultiLangTrxAttributes;                                                              \
                                                                                                                       \
private:                                                                                                               \
    friend struct TPzMultiLanguageText;                                                                                \
    const TPzRareSettings<S>& SettingsBlock() const { return MultiLangTrxAttributes.FSettings; }                       \
    TPzRareSettings<S>& SettingsBlock() { return MultiLangTrxAttributes.FSettings; }                                   \
    TAVORIN_PZ_ATTRIBUTE_FLAGS                                                                                         \
    bool FIsMultiLanguage : 1 = false;                                                                                 \
    bool FIsTranslation : 1 = false;                                                                                   \
    bool FShowTrx : 1 = false;                                                                                         \
    bool AssigningMultiLanguage : 1 = false;                                                                           \
    TPzCharCase FCharCase = TPzCharCase::ccNormal;

struct TPzStringSettings : TPzTextSettings<TPzPersaString>
{
    QString DefaultValue;
};
using TPzMemoSettings = TPzTextSettings<TPzPersaMemo>;

class TPzPersaString : public TPersaString
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS
    TAVORIN_PZ_MULTI_LANGUAGE(TPzPersaString, TPzStringSettings)

public:
    TPzPersaString(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaString() override;

    QString DefaultValue() const { return SettingsBlock().Get().DefaultValue; }
    void SetDefaultValue(const QString& value) { SettingsBlock().Set(&TPzStringSettings::DefaultValue, value); }

    // Case conversion; the text is kept whole, also past the metadata's
    // size: the size bounds what a data set's field shows and takes (a
    // longer text posted there is refused), and a stored file holding a
    // longer text keeps it at the next store.
    void SetValue(const QString& value) override;
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override;

    void CheckValid(TStringList* errorList, const QString& attributeDescription);

    void AssignMultiLanguage(TPzPersaString* source, const TAssignTranslationStringAttributes& onAssign,
                             const QString& prefix, const QString& postFix, bool append);
    void AssignMultiLanguageValue(const QString& value, const TAssignTranslationStringValue& onAssign, bool append);
    // The master is always replaced; translations are appended on a new line.
    void AssignMultiLanguageMemo(TPzPersaMemo* source, const TAssignTranslationMemoToStringAttributes& onAssign,
                                 const QString& prefix, const QString& postFix, bool append);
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
    int MinValue() const { return FSettings.Get().MinValue; }
    void SetMinValue(int value) { FSettings.Set(&TSettings::MinValue, value); }
    int MaxValue() const { return FSettings.Get().MaxValue; }
    void SetMaxValue(int value) { FSettings.Set(&TSettings::MaxValue, value); }
    int DefaultValue() const { return FSettings.Get().DefaultValue; }
    void SetDefaultValue(int value) { FSettings.Set(&TSettings::DefaultValue, value); }

    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return GetValue() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    struct TSettings : TPzCommonSettings
    {
        int MinValue = 0;
        int MaxValue = 0;
        int DefaultValue = 0;
    };
    TAVORIN_PZ_SETTINGS_BLOCK(TSettings)
};

class TPzPersaFloat : public TPersaFloat
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaFloat(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaFloat() override;

    QString DisplayFormat() const { return FSettings.Get().DisplayFormat; }
    void SetDisplayFormat(const QString& value) { FSettings.Set(&TSettings::DisplayFormat, value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    double MinValue() const { return FSettings.Get().MinValue; }
    void SetMinValue(double value) { FSettings.Set(&TSettings::MinValue, value); }
    double MaxValue() const { return FSettings.Get().MaxValue; }
    void SetMaxValue(double value) { FSettings.Set(&TSettings::MaxValue, value); }
    double DefaultValue() const { return FSettings.Get().DefaultValue; }
    void SetDefaultValue(double value) { FSettings.Set(&TSettings::DefaultValue, value); }

    // DisplayFormat is not copied.
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return GetValue() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    struct TSettings : TPzCommonSettings
    {
        QString DisplayFormat;
        double MinValue = 0;
        double MaxValue = 0;
        double DefaultValue = 0;
    };
    TAVORIN_PZ_SETTINGS_BLOCK(TSettings)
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
    // A flag beside the others.
    bool FDefaultValue : 1 = false;
    TAVORIN_PZ_SETTINGS_BLOCK(TPzCommonSettings)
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
    TDateTime MinValue() const { return FSettings.Get().MinValue; }
    void SetMinValue(TDateTime value) { FSettings.Set(&TSettings::MinValue, value); }
    TDateTime MaxValue() const { return FSettings.Get().MaxValue; }
    void SetMaxValue(TDateTime value) { FSettings.Set(&TSettings::MaxValue, value); }
    TDateTime DefaultValue() const { return FSettings.Get().DefaultValue; }
    void SetDefaultValue(TDateTime value) { FSettings.Set(&TSettings::DefaultValue, value); }

    void Assign(const TPersistent* source) override;
    // A time of day (edit mask "!99:99:99;1; " or "!99:99;1; ") that is
    // required is never empty: midnight is a valid time.
    bool GetIsEmpty() const override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    struct TSettings : TPzCommonSettings
    {
        TDateTime MinValue = 0;
        TDateTime MaxValue = 0;
        TDateTime DefaultValue = 0;
    };
    TAVORIN_PZ_SETTINGS_BLOCK(TSettings)
};

class TPzPersaMemo : public TPersaMemo
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS
    TAVORIN_PZ_MULTI_LANGUAGE(TPzPersaMemo, TPzMemoSettings)

public:
    TPzPersaMemo(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaMemo() override;

    // Case conversion only: a memo has no size limit.
    void SetValue(const QString& value) override;
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

    // Appended texts are joined with a line break after a non-empty value.
    void AssignMultiLanguage(TPzPersaMemo* source, const TAssignTranslationMemoAttributes& onAssign,
                             const QString& prefix, const QString& postFix, bool append);
    // The translations only; the master keeps its value.
    void AssignMultiLanguageValue(const QString& value, const TAssignTranslationMemoValue& onAssign, bool append);
    // The master is always replaced; translations are appended on a new line.
    void AssignMultiLanguageString(TPzPersaString* source, const TAssignTranslationStringToMemoAttributes& onAssign,
                                   const QString& prefix, const QString& postFix, bool append);
};

class TPzPersaBlob : public TPersaBlob
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaBlob(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaBlob() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    void Assign(const TPersistent* source) override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    TAVORIN_PZ_SETTINGS_BLOCK(TPzCommonSettings)
};

class TPzPersaReference : public TPersaReference
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaReference(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    // Gives back the reference held on OldReferencedObject.
    ~TPzPersaReference() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // The master this reference pointed to when the owner remembered its
    // masters; holds one reference to it.
    TPersaObject* OldReferencedObject() const { return FSettings.Get().OldReferencedObject; }
    void SetOldReferencedObject(TPersaObject* value);

    void Assign(const TPersistent* source) override;
    // Refers to no object.
    bool GetIsEmpty() const override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    struct TSettings : TPzCommonSettings
    {
        // Only while the owner remembers its masters.
        TPersaObject* OldReferencedObject = nullptr;
    };
    TAVORIN_PZ_SETTINGS_BLOCK(TSettings)
};

class TPzPersaReferences : public TPersaReferences
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaReferences(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaReferences() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    // Loaded items whose reference `masterAttribName` points to the master;
    // nothing is loaded.
    int CountDetailsInMemory(TPersaObject* masterObject, const QString& masterAttribName);
    void ReleaseDetailsInMemory(TPersaObject* masterObject, const QString& masterAttribName);
    void StoreReferences(TPersaConflictAction conflictAction);
    // One of the containers its owner reports as detail references.
    bool OwnsDetails();

    // A detail list is never copied from another master.
    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return Count() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

protected:
    // Details of a cleared detail list are disposed after the owner's next
    // store.
    void InternalClear() override;
    void InternalMove(int curIndex, int newIndex) override;

private:
    TAVORIN_PZ_SETTINGS_BLOCK(TPzCommonSettings)
};

class TPzPersaParts : public TPersaParts
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS

public:
    TPzPersaParts(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaParts() override;

    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    void SetReadOnly(bool value) { FReadOnly = value; }

    void Assign(const TPersistent* source) override;
    bool GetIsEmpty() const override { return Count() == 0; }
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

protected:
    void InternalMove(int curIndex, int newIndex) override;

private:
    TAVORIN_PZ_SETTINGS_BLOCK(TPzCommonSettings)
};

void RegisterPzPersaAttributeClasses();
