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
#include <functional>
#include <memory>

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
protected:                                                                                                             \
    /* These settings of another attribute of the class (DisplaySize only where the class has it). */                  \
    template <class A>                                                                                                 \
    void AssignSettings(const A& other, bool withDisplaySize = true)                                                   \
    {                                                                                                                  \
        FRequired = other.FRequired;                                                                                   \
        FPosition = other.FPosition;                                                                                   \
        if (withDisplaySize)                                                                                           \
            FDisplaySize = other.FDisplaySize;                                                                         \
        FVisible = other.FVisible;                                                                                     \
        FReadOnly = other.FReadOnly;                                                                                   \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    /* The numbers first: the flags then share the space that aligning leaves. */                                      \
    int FPosition = 0;                                                                                                 \
    int FDisplaySize = 0;                                                                                              \
    bool FRequired = false;                                                                                            \
    bool FVisible = true;                                                                                              \
    bool FReadOnly = false;

// The translation attributes of a multi-language master, one slot per
// language (not owned), read and set as an array of six. Most text
// attributes are no master: the six slots are a block of their own, made
// when the first one is set.
template <class A>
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
    const TSlots& All() const { return FSlots ? *FSlots : None(); }
    typename TSlots::const_iterator begin() const { return All().begin(); }
    typename TSlots::const_iterator end() const { return All().end(); }

private:
    A* Get(std::size_t index) const { return All()[index]; }
    void Set(std::size_t index, A* value)
    {
        if (!FSlots) {
            if (!value)
                return;
            FSlots = std::make_unique<TSlots>();
            FSlots->fill(nullptr);
        }
        (*FSlots)[index] = value;
    }
    static const TSlots& None()
    {
        static const TSlots none{};
        return none;
    }

    std::unique_ptr<TSlots> FSlots;
};

// The multi-language settings the string and the memo attribute carry: a
// master owns one translation attribute per language (the rules are in
// TPzMultiLanguageText).
#define TAVORIN_PZ_MULTI_LANGUAGE(Class)                                                                               \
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
    TPzTranslationSlots<Class> MultiLangTrxAttributes;                                                                 \
                                                                                                                       \
private:                                                                                                               \
    friend struct TPzMultiLanguageText;                                                                                \
    TPzCharCase FCharCase = TPzCharCase::ccNormal;                                                                     \
    bool FIsMultiLanguage = false;                                                                                     \
    bool FIsTranslation = false;                                                                                       \
    bool FShowTrx = false;                                                                                             \
    bool AssigningMultiLanguage = false;

class TPzPersaString : public TPersaString
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS
    TAVORIN_PZ_MULTI_LANGUAGE(TPzPersaString)

public:
    TPzPersaString(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPzPersaString() override;

    QString DefaultValue() const { return FDefaultValue ? *FDefaultValue : QString(); }
    void SetDefaultValue(const QString& value);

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

private:
    // Made when one is set: few attributes have a default of their own.
    std::unique_ptr<QString> FDefaultValue;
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

class TPzPersaMemo : public TPersaMemo
{
    TAVORIN_CLASS_INFO
    TAVORIN_PZ_ATTRIBUTE_SETTINGS
    TAVORIN_PZ_MULTI_LANGUAGE(TPzPersaMemo)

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
    TPersaObject* OldReferencedObject() const { return FOldReferencedObject; }
    void SetOldReferencedObject(TPersaObject* value);

    void Assign(const TPersistent* source) override;
    // Refers to no object.
    bool GetIsEmpty() const override;
    void CheckValid(TStringList* errorList, const QString& attributeDescription);

private:
    TPersaObject* FOldReferencedObject = nullptr;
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
};

void RegisterPzPersaAttributeClasses();
