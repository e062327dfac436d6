/*
 * Builds ten persistent classes from attribute lists. Each list is expanded several times with
 * different macros, giving accessors, class information, attribute creation, layout, checks and
 * lookups, so that these stay in step with one another. A new object creates its attributes in
 * BeforeCreateAttributes and places them in AfterCreateAttributes, which ends with the class's own
 * SetUpClassAttributes. Hand-written code then adds translated texts, steered by the global
 * DataLanguage and MasterDataLanguage, and the two-way link between access roles and privileges.
 * The last functions set the class-name prefix and complete the class model for product classes.
 */
#include "MFramework.h"

#include "MFrameworkConsts.h"
#include "PersaMetadata.h"
#include "PersaPersistence.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

namespace MFramework {

namespace {

// Applies the layout of one list entry. Flags only switch something on or off from the default: a
// flag that is absent leaves the attribute's own setting alone, so 0 changes nothing but position
// and width.
template <class A>
void Place(A* attribute, int position, int width, unsigned flags)
{
    attribute->SetPosition(position);
    // A width of 0 means "not given" and keeps the display size the attribute already has;
    // references and containers rely on this.
    if (width > 0)
        attribute->SetDisplaySize(width);
    if (flags & afRequired)
        attribute->SetRequired(true);
    if (flags & afHidden)
        attribute->SetVisible(false);
    if (flags & afReadOnly)
        attribute->SetReadOnly(true);
}

// Creates an attribute for `owner` and leaves its ownership with the `owned` list. The plain
// pointer returned is for the class's slot and must not be deleted; it is valid as long as the
// list keeps the entry.
template <class A>
A* Own(std::vector<std::unique_ptr<TPersaAttribute>>& owned, TPersaObject* owner)
{
    auto attribute = std::make_unique<A>(owner);
    // Taken before the move, after which `attribute` is empty.
    A* result = attribute.get();
    owned.push_back(std::move(attribute));
    return result;
}

// The caption of a property of `section`, or `inherited` when the section
// has none for it.
QString PropertyCaption(const char* section, const QString& propertyName, const char* kind,
                        const QString& inherited)
{
    // Preset with the inherited text, because the result of the search is not looked at: whatever
    // `caption` holds afterwards is returned.
    QString caption = inherited;
    // The key joins property and kind: for "Description" and "EditCaption" it is
    // "Description.EditCaption", searched in the section named after the class.
    MFrameworkConsts::FindCaption(QString::fromLatin1(section), propertyName + QLatin1Char('.') + QLatin1String(kind),
                                  caption);
    return caption;
}

} // namespace

// ---- Accessors -------------------------------------------------------------------

#define MFW_DEFINE_SIMPLE(Class, Value, Param, Name)                                 \
    Value Class::Get##Name() const { return _##Name->GetValue(); }                   \
    void Class::Set##Name(Param value) { _##Name->SetValue(value); }

// The attribute holds a general persistent object; As casts it to the target class on every read,
// while the setter's parameter type already restricts what is written.
#define MFW_DEFINE_REF(Class, Name, Target)                                                   \
    Target* Class::Get##Name() const { return As<Target>(_##Name->Value()); }                \
    void Class::Set##Name(Target* value) { _##Name->SetValue(value); }

// Typed front for a container attribute. Indexes are handed on without a check, so range errors
// are the container's affair, and Add and Remove return the container's own result.
#define MFW_DEFINE_CONTAINER(Class, Name, Item, Target)                                                  \
    Target* Class::Get##Name(int index) const { return As<Target>(_##Name->Items(index)); }             \
    void Class::Set##Name(int index, Target* value) { _##Name->SetItems(index, value); }                \
    int Class::Add##Item(Target* object) { return _##Name->Add(object); }                                \
    void Class::Clear##Name() { _##Name->Clear(); }                                                       \
    void Class::Delete##Item(int index) { _##Name->Delete(index); }                                       \
    void Class::Insert##Item(int index, Target* object) { _##Name->Insert(index, object); }              \
    int Class::Remove##Item(Target* object) { return _##Name->Remove(object); }                          \
    int Class::Get##Name##Count() const { return _##Name->Count(); }

// ---- One class -------------------------------------------------------------------

#define MFW_CLASS_BODY(ClassName, ATTRIBUTES, DescriptionWidth, StampPosition, HelpContext, CaptionGetter)                      \
    ATTRIBUTES(MFW_ACC_INT, MFW_ACC_STR, MFW_ACC_MEMO, MFW_ACC_BOOL, MFW_ACC_REF, MFW_ACC_REFS, MFW_ACC_PARTS, MFW_ACC_DATE, MFW_ACC_BLOB, MFW_ACC_XSTR, MFW_ACC_XMEMO)     \
                                                                                                                 \
    const TClassInfo& ClassName::ClassInfo()                                                                     \
    {                                                                                                            \
        using C = ClassName;                                                                                     \
        static const TClassInfo info(TClassInfoBuilder<C>(#ClassName).Parent<TPzPersaObject>()                 \
                                         ATTRIBUTES(MFW_INFO_SIMPLE, MFW_INFO_SIMPLE, MFW_INFO_SIMPLE, MFW_INFO_SIMPLE, MFW_INFO_REF, MFW_INFO_CONTAINER, MFW_INFO_CONTAINER, MFW_INFO_DATE, MFW_INFO_SIMPLE, MFW_INFO_SIMPLE, MFW_INFO_SIMPLE));                                        \
        return info;                                                                                             \
    }                                                                                                            \
                                                                                                                 \
    ClassName::~ClassName() = default;                                                                           \
                                                                                                                 \
    void ClassName::BeforeCreateAttributes()                                                                     \
    {                                                                                                            \
        ATTRIBUTES(MFW_CREATE_INT, MFW_CREATE_STR, MFW_CREATE_MEMO, MFW_CREATE_BOOL, MFW_CREATE_REF, MFW_CREATE_REFS, MFW_CREATE_PARTS, MFW_CREATE_DATE, MFW_CREATE_BLOB, MFW_CREATE_XSTR, MFW_CREATE_XMEMO)                                                            \
        TPzPersaObject::BeforeCreateAttributes();                                                                \
    }                                                                                                            \
                                                                                                                 \
    void ClassName::AfterCreateAttributes()                                                                      \
    {                                                                                                            \
        TPzPersaObject::AfterCreateAttributes();                                                                 \
        Place(_Description, 1, DescriptionWidth, 0);                                                             \
        Place(_UpdateTimeStamp, StampPosition, 16, afHidden);                                                    \
        ATTRIBUTES(MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_REF, MFW_PLACE_CONTAINER, MFW_PLACE_CONTAINER, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE)                                                     \
        SetUpClassAttributes();                                                                                  \
    }                                                                                                            \
                                                                                                                 \
    void ClassName::CheckValues(TStringList* errorList)                                                          \
    {                                                                                                            \
        TPzPersaObject::CheckValues(errorList);                                                                  \
        ATTRIBUTES(MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_REF, MFW_CHECK_CONTAINER, MFW_CHECK_CONTAINER, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE)                                                     \
    }                                                                                                            \
                                                                                                                 \
    QString ClassName::GetClassDescription() const { return MFrameworkConsts::CaptionGetter(); }                 \
                                                                                                                 \
    int ClassName::GetPropHelpContext(const QString&) const { return HelpContext; }                              \
                                                                                                                 \
    QString ClassName::GetDisplayLabel(const QString& propertyName) const                                        \
    {                                                                                                            \
        return PropertyCaption(#ClassName, propertyName, "DisplayLabel",                                         \
                               TPzPersaObject::GetDisplayLabel(propertyName));                                   \
    }                                                                                                            \
                                                                                                                 \
    QString ClassName::GetEditCaption(const QString& propertyName) const                                         \
    {                                                                                                            \
        return PropertyCaption(#ClassName, propertyName, "EditCaption",                                          \
                               TPzPersaObject::GetEditCaption(propertyName));                                    \
    }                                                                                                            \
                                                                                                                 \
    QString ClassName::GetColumnTitle(const QString& propertyName) const                                         \
    {                                                                                                            \
        return PropertyCaption(#ClassName, propertyName, "ColumnTitle",                                          \
                               TPzPersaObject::GetColumnTitle(propertyName));                                    \
    }                                                                                                            \
                                                                                                                 \
    int ClassName::ContainerCount() const                                                                        \
    {                                                                                                            \
        int count = 0;                                                                                           \
        ATTRIBUTES(MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE_REF, MFW_COUNT_CONTAINER, MFW_COUNT_CONTAINER, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE)                                                                          \
        return count ? count : TPzPersaObject::ContainerCount();                                                 \
    }                                                                                                            \
                                                                                                                 \
    TPersaContainer* ClassName::GetDetailContainer(int index)                                                    \
    {                                                                                                            \
        int at = 0;                                                                                              \
        ATTRIBUTES(MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE_REF, MFW_PICK_CONTAINER, MFW_PICK_CONTAINER, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE)                                                                           \
        return at ? nullptr : TPzPersaObject::GetDetailContainer(index);                                         \
    }                                                                                                            \
                                                                                                                 \
    TPersaAttribute* ClassName::GetAttribute(const QString& propertyName)                                        \
    {                                                                                                            \
        TPersaAttribute* attribute = TPzPersaObject::GetAttribute(propertyName);                                 \
        ATTRIBUTES(MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_REF, MFW_MATCH_CONTAINER, MFW_MATCH_CONTAINER, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE)                                                     \
        return attribute;                                                                                        \
    }                                                                                                            \
                                                                                                                 \
    ClassName* ClassName::Retrieve(const QString& objectId, bool createIfMissing, bool refresh,                  \
                                   TPersaConnector* connector, TPersaAbstractObjectData* objectData)             \
    {                                                                                                            \
        return As<ClassName>(TPzPersaObject::Retrieve(ClassName::ClassInfo(), objectId, createIfMissing, refresh, \
                                                      connector, objectData));                                   \
    }

// Accessors of the current class.
#define MFW_ACC_INT(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, int, int, Name)
// Text is passed by reference but returned by value, so a caller's copy does not follow later
// changes.
#define MFW_ACC_STR(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, QString, const QString&, Name)
#define MFW_ACC_MEMO(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, QString, const QString&, Name)
#define MFW_ACC_BOOL(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, bool, bool, Name)
// References and containers take a target class where simple values take a width, which is why the
// lists need separate macros for them.
#define MFW_ACC_REF(Name, Target, Pos, Flags) MFW_DEFINE_REF(MFW_CLASS, Name, Target)
#define MFW_ACC_REFS(Name, Item, Target, Pos, Flags) MFW_DEFINE_CONTAINER(MFW_CLASS, Name, Item, Target)
// Parts and references share the same accessors; they differ in the attribute class made by
// MFW_CREATE_PARTS and MFW_CREATE_REFS.
#define MFW_ACC_PARTS(Name, Item, Target, Pos, Flags) MFW_DEFINE_CONTAINER(MFW_CLASS, Name, Item, Target)
#define MFW_ACC_DATE(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, TDateTime, TDateTime, Name)
#define MFW_ACC_BLOB(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, QString, const QString&, Name)
// Written by hand below.
#define MFW_ACC_XSTR(Name, Pos, Width, Flags)
// An X entry expands to no accessor at all, so each one added to a list needs its getter and
// setter written out, or the program will not link.
#define MFW_ACC_XMEMO(Name, Pos, Width, Flags)

// Class information: the attribute slots, and a published property for each
// simple value and reference.
#define MFW_INFO_SIMPLE(Name, Pos, Width, Flags) \
    .Field("_" #Name, &C::_##Name).Property(#Name, &C::Get##Name, &C::Set##Name)
// Property takes the public getter and setter, so access by name runs the same code as a direct
// call, including the hand-written accessors.
#define MFW_INFO_REF(Name, Target, Pos, Flags) \
    .Field("_" #Name, &C::_##Name).Property(#Name, &C::Get##Name, &C::Set##Name)
// Containers are entered as a field only: their accessors need an index and do not fit a published
// property.
#define MFW_INFO_CONTAINER(Name, Item, Target, Pos, Flags) .Field("_" #Name, &C::_##Name)
// The property type is named explicitly here, whereas the other macros leave it to be deduced from
// the accessors.
#define MFW_INFO_DATE(Name, Pos, Width, Flags) \
    .Field("_" #Name, &C::_##Name).Property<TDateTimeType>(#Name, &C::Get##Name, &C::Set##Name)

// The creation macros run in list order, before the inherited BeforeCreateAttributes. Until then
// the slots point to no attribute, so the accessors, which use them without a check, must not be
// called earlier.
#define MFW_CREATE_INT(Name, Pos, Width, Flags) _##Name = Own<TPzPersaInteger>(FOwnedAttributes, this);
#define MFW_CREATE_STR(Name, Pos, Width, Flags) _##Name = Own<TPzPersaString>(FOwnedAttributes, this);
#define MFW_CREATE_MEMO(Name, Pos, Width, Flags) _##Name = Own<TPzPersaMemo>(FOwnedAttributes, this);
#define MFW_CREATE_BOOL(Name, Pos, Width, Flags) _##Name = Own<TPzPersaBoolean>(FOwnedAttributes, this);
#define MFW_CREATE_REF(Name, Target, Pos, Flags) _##Name = Own<TPzPersaReference>(FOwnedAttributes, this);
#define MFW_CREATE_REFS(Name, Item, Target, Pos, Flags) \
    _##Name = Own<TPzPersaReferences>(FOwnedAttributes, this);
#define MFW_CREATE_PARTS(Name, Item, Target, Pos, Flags) _##Name = Own<TPzPersaParts>(FOwnedAttributes, this);
#define MFW_CREATE_DATE(Name, Pos, Width, Flags) _##Name = Own<TPzPersaDateTime>(FOwnedAttributes, this);
#define MFW_CREATE_BLOB(Name, Pos, Width, Flags) _##Name = Own<TPzPersaBlob>(FOwnedAttributes, this);
// X entries are ordinary string and memo attributes in storage, layout and checks; only their
// accessors differ.
#define MFW_CREATE_XSTR MFW_CREATE_STR
#define MFW_CREATE_XMEMO MFW_CREATE_MEMO

#define MFW_PLACE_SIMPLE(Name, Pos, Width, Flags) Place(_##Name, Pos, Width, Flags);
// The list gives no width for a reference or a container, so 0 is passed and the display size
// stays as it is.
#define MFW_PLACE_REF(Name, Target, Pos, Flags) Place(_##Name, Pos, 0, Flags);
#define MFW_PLACE_CONTAINER(Name, Item, Target, Pos, Flags) Place(_##Name, Pos, 0, Flags);

// The label goes through GetDisplayLabel, so an error names the property by its caption and not by
// its identifier. These checks follow the inherited ones and add to the same error list.
#define MFW_CHECK_SIMPLE(Name, Pos, Width, Flags) _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));
#define MFW_CHECK_REF(Name, Target, Pos, Flags) _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));
#define MFW_CHECK_CONTAINER(Name, Item, Target, Pos, Flags) \
    _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));

#define MFW_NONE(Name, Pos, Width, Flags)
#define MFW_NONE_REF(Name, Target, Pos, Flags)
// Counts the containers of the list. With none, ContainerCount falls back on the inherited number.
#define MFW_COUNT_CONTAINER(Name, Item, Target, Pos, Flags) ++count;
// `at` numbers the containers in list order and grows at each comparison. With two containers and
// index 1, the first compares 1 with 0 and the second compares 1 with 1 and is returned. Index 2
// matches neither; `at` is then 2, so the result is null. Only a class without containers, where
// `at` stays 0, asks the inherited method. The order must agree with MFW_COUNT_CONTAINER.
#define MFW_PICK_CONTAINER(Name, Item, Target, Pos, Flags) \
    if (index == at++)                                     \
        return _##Name;

// Case is ignored in the comparison. The search starts with the inherited answer, and a match here
// replaces it; without a match the inherited answer, possibly null, is returned.
#define MFW_MATCH_SIMPLE(Name, Pos, Width, Flags) \
    if (SameText(propertyName, QStringLiteral(#Name))) \
        attribute = _##Name;
// The 0 merely fills the width parameter, which the matching does not use.
#define MFW_MATCH_REF(Name, Target, Pos, Flags) MFW_MATCH_SIMPLE(Name, Pos, 0, Flags)
#define MFW_MATCH_CONTAINER(Name, Item, Target, Pos, Flags) MFW_MATCH_SIMPLE(Name, Pos, 0, Flags)

// The accessor macros receive only a list entry, so they take the class from MFW_CLASS. It must
// name the same class as the body that follows and be undefined before the next one; otherwise the
// accessors would be defined for the wrong class.
#define MFW_CLASS TMenuItem
// After the list come the width of the description, the position of the hidden update time stamp,
// the help context given for every property, and the function that returns the class caption. Here
// the description is 100 wide and the stamp stands at position 2.
MFW_CLASS_BODY(TMenuItem, MFRAMEWORK_TMENUITEM_ATTRIBUTES, 100, 2, 30000, TMenuItem_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFunction
MFW_CLASS_BODY(TFunction, MFRAMEWORK_TFUNCTION_ATTRIBUTES, 100, 2, 10000, TFunction_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncDetails
MFW_CLASS_BODY(TFuncDetails, MFRAMEWORK_TFUNCDETAILS_ATTRIBUTES, 40, 2, 170000, TFuncDetails_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncFilter
MFW_CLASS_BODY(TFuncFilter, MFRAMEWORK_TFUNCFILTER_ATTRIBUTES, 40, 2, 110000, TFuncFilter_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncRole
MFW_CLASS_BODY(TFuncRole, MFRAMEWORK_TFUNCROLE_ATTRIBUTES, 40, 2, 120000, TFuncRole_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TUser
MFW_CLASS_BODY(TUser, MFRAMEWORK_TUSER_ATTRIBUTES, 40, 2, 70000, TUser_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TProfile
MFW_CLASS_BODY(TProfile, MFRAMEWORK_TPROFILE_ATTRIBUTES, 100, 4, 40000, TProfile_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TAccessRole
MFW_CLASS_BODY(TAccessRole, MFRAMEWORK_TACCESSROLE_ATTRIBUTES, 100, 2, 140000, TAccessRole_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TAccessPrivilege
MFW_CLASS_BODY(TAccessPrivilege, MFRAMEWORK_TACCESSPRIVILEGE_ATTRIBUTES, 200, 2, 150000,
               TAccessPrivilege_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TLanguage
MFW_CLASS_BODY(TLanguage, MFRAMEWORK_TLANGUAGE_ATTRIBUTES, 20, 4, 130000, TLanguage_ClassDescription)
#undef MFW_CLASS

// ---- What the classes add to the regular shape ----------------------------------

void TMenuItem::SetUpClassAttributes() {}
// AfterCreateAttributes of each generated body calls this hook as its last step, so a class with
// nothing to add still needs the empty definition.
void TFunction::SetUpClassAttributes() {}
void TFuncDetails::SetUpClassAttributes() {}
void TFuncFilter::SetUpClassAttributes() {}
void TFuncRole::SetUpClassAttributes() {}
void TUser::SetUpClassAttributes() {}
void TAccessRole::SetUpClassAttributes() {}
void TAccessPrivilege::SetUpClassAttributes() {}

namespace {

// Registers the Italian and English translation attributes of a
// multi-language attribute.
template <class A>
void ConnectTranslations(A* master, A* italian, A* english)
{
    // Links both ways: the master finds a translation by language, and each translation finds its
    // master. All three attributes must exist already, and no ownership passes here.
    master->SetIsMultiLanguage(true);
    // The array is indexed by the numeric value of the language, so each translation must sit at
    // the place of its own language.
    master->MultiLangTrxAttributes[std::size_t(TAppLanguage::mlItalian)] = italian;
    master->MultiLangTrxAttributes[std::size_t(TAppLanguage::mlEnglish)] = english;
    for (A* translation : {italian, english}) {
        translation->SetIsTranslation(true);
        translation->OwnerMultiLangAttr = master;
    }
}

// The property holding the value of the current data language: its code
// followed by `suffix` ("ENG_Description"); empty when the class has none,
// as for a language other than Italian and English.
QString TranslationProperty(const TObject& object, const QString& suffix)
{
    // For English data and the suffix "_Description" the name is "ENG_Description".
    const QString name = AppLanguageCode(DataLanguage) + suffix;
    // The actual class of the object is searched, so a property counts only if it is published in
    // the class information.
    return GetPropInfo(object.ClassType(), name) ? name : QString();
}

// A localized value read in the current data language: the value itself in
// the default language; else its translation, or the value in square
// brackets while there is none ("[]" is empty).
QString LocalizedValue(const TObject& object, const QString& own, const QString& suffix)
{
    // In the default language the translations are not consulted, even if one differs from the
    // value itself.
    if (DataLanguage == MasterDataLanguage)
        return own;
    const QString property = TranslationProperty(object, suffix);
    // A language without a property of its own shows the plain value, with no brackets.
    if (property.isEmpty())
        return own;
    // Reads through the published getter, which returns the raw translation. It must not localize
    // in its turn, or the two would call each other without end.
    QString value = GetStrProp(object, property);
    // With "Sales" as the value and no translation the result is "[Sales]", which shows the user
    // that the text is still untranslated.
    if (value.isEmpty())
        value = QLatin1Char('[') + own + QLatin1Char(']');
    // An empty value without a translation has just become "[]"; it is turned back into an empty
    // text so that no bare brackets appear.
    return value == QLatin1String("[]") ? QString() : value;
}

// A localized value written in the current data language; `setOwn` writes
// the value itself.
template <class SetOwn>
void SetLocalizedValue(TObject& object, const QString& value, const QString& suffix, bool required,
                       bool ownEmpty, SetOwn setOwn)
{
    // Three cases follow. In the default language, or without a translation property, the value
    // itself is written. In another language a required value that is still empty gets a bracketed
    // placeholder: writing "Sales" stores "[Sales]" as the value and "Sales" as the translation.
    // Otherwise the value itself is left alone and only the translation changes.
    const QString property = TranslationProperty(object, suffix);
    if (DataLanguage == MasterDataLanguage || property.isEmpty())
        setOwn(value);
    else if (required && ownEmpty)
        setOwn(QLatin1Char('[') + value + QLatin1Char(']'));
    // Also done in the default language, so that its translation attribute holds the same text as
    // the value itself. The published setter leads to SetTranslation, which skips the master when
    // it already has that text.
    if (!property.isEmpty())
        SetStrProp(object, property, value);
}

// A translation written: the multi-language value follows when the
// translation is of the default data language.
template <class A>
void SetTranslation(A* translation, A* master, TAppLanguage language, const QString& value)
{
    // The translation is stored first, in any language; the master is touched only for the default
    // one.
    translation->SetValue(value);
    // Writes the attribute directly and not through the class's setter, which would come back here
    // by way of the translation property. The comparison avoids a write that changes nothing.
    if (language == MasterDataLanguage && master->GetValue() != value)
        master->SetValue(value);
}

} // namespace

// The getter gives the stored translation as it is, with neither brackets nor fallback;
// LocalizedValue depends on that to recognise a missing translation.
#define MFW_TRANSLATION_ACCESSORS(Class, Name, Master, Language)                                 \
    QString Class::Get##Name() const { return _##Name->GetValue(); }                            \
    void Class::Set##Name(const QString& value)                                                  \
    {                                                                                            \
        SetTranslation(_##Name, Master, TAppLanguage::Language, value);                          \
    }

// Called at the end of AfterCreateAttributes, when the masters and their translations have been
// created and placed.
void TProfile::SetUpClassAttributes()
{
    ConnectTranslations(_Description, _ITA_Description, _ENG_Description);
    ConnectTranslations(_ExtendedDescription, _ITA_ExtendedDescription, _ENG_ExtendedDescription);
}

QString TProfile::GetDescription() const
{
    // The qualified call fetches the stored value. An unqualified one would come back to this
    // override and recurse endlessly.
    return LocalizedValue(*this, TPzPersaObject::GetDescription(), QStringLiteral("_Description"));
}

// Whether the stored description is empty is determined before anything is written, since the
// placeholder rule depends on the old state. The lambda calls the inherited setter by its
// qualified name, so that writing the value does not re-enter this method.
void TProfile::SetDescription(const QString& value)
{
    // A description is kept trimmed, in every language.
    SetLocalizedValue(*this, Trim(value), QStringLiteral("_Description"), _Description->Required(),
                      _Description->GetValue().isEmpty(),
                      [this](const QString& v) { TPzPersaObject::SetDescription(v); });
}

// The third argument is the multi-language attribute that follows when the language in the fourth
// is the default one. A wrong pairing would overwrite another text.
MFW_TRANSLATION_ACCESSORS(TProfile, ITA_Description, _Description, mlItalian)
MFW_TRANSLATION_ACCESSORS(TProfile, ENG_Description, _Description, mlEnglish)
MFW_TRANSLATION_ACCESSORS(TProfile, ITA_ExtendedDescription, _ExtendedDescription, mlItalian)
MFW_TRANSLATION_ACCESSORS(TProfile, ENG_ExtendedDescription, _ExtendedDescription, mlEnglish)

QString TProfile::GetExtendedDescription() const
{
    // There is no inherited accessor for this text, so the attribute itself supplies the stored
    // value.
    return LocalizedValue(*this, _ExtendedDescription->GetValue(), QStringLiteral("_ExtendedDescription"));
}

void TProfile::SetExtendedDescription(const QString& value)
{
    // Unlike the description, this text is passed on as given, with its leading and trailing
    // blanks.
    SetLocalizedValue(*this, value, QStringLiteral("_ExtendedDescription"), _ExtendedDescription->Required(),
                      _ExtendedDescription->GetValue().isEmpty(),
                      [this](const QString& v) { _ExtendedDescription->SetValue(v); });
}

void TLanguage::SetUpClassAttributes()
{
    // A language has a single translated text, its description; the accessors below work as those
    // of a profile.
    ConnectTranslations(_Description, _ITA_Description, _ENG_Description);
}

QString TLanguage::GetDescription() const
{
    // Qualified for the same reason as in TProfile: the stored value is wanted, not the localized
    // one.
    return LocalizedValue(*this, TPzPersaObject::GetDescription(), QStringLiteral("_Description"));
}

void TLanguage::SetDescription(const QString& value)
{
    // A description is kept trimmed, in every language.
    SetLocalizedValue(*this, Trim(value), QStringLiteral("_Description"), _Description->Required(),
                      _Description->GetValue().isEmpty(),
                      [this](const QString& v) { TPzPersaObject::SetDescription(v); });
}

MFW_TRANSLATION_ACCESSORS(TLanguage, ITA_Description, _Description, mlItalian)
MFW_TRANSLATION_ACCESSORS(TLanguage, ENG_Description, _Description, mlEnglish)

// Access roles hold their privileges; each privilege names its role back.

void TAccessRole::GetDetailReference(int index, TPzPersaReferences*& references, QString& masterAttribName)
{
    // Index 0 is the privileges. The name given with them is the reference in TAccessPrivilege
    // that points back, and must match that attribute's name. Other indexes go to the inherited
    // method unchanged, not reduced by one.
    if (index == 0) {
        references = _AccessPrivileges;
        masterAttribName = QStringLiteral("AccessRole");
        return;
    }
    TPzPersaObject::GetDetailReference(index, references, masterAttribName);
}

// Undoes the back reference before the removal, while the item can still be found by its index.
void TAccessRole::BeforeContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                      TPersaObject* object)
{
    TPzPersaObject::BeforeContentChange(container, changeType, index, object);
    if (container != _AccessPrivileges || changeType != TPersaContentChangeType::ctRemove)
        return;
    // The caller may name the item by object or by index only. The object wins if given; an index
    // outside the container yields null, and the cast below then simply finds no privilege.
    TPersaObject* item = object ? object : (index >= 0 && index < _AccessPrivileges->Count()
                                                ? _AccessPrivileges->Items(index)
                                                : nullptr);
    // Only a back reference to this role is cleared. A privilege that already names another role
    // keeps it.
    if (auto* privilege = dynamic_cast<TAccessPrivilege*>(item))
        if (privilege->GetAccessRole() == this)
            privilege->SetAccessRole(nullptr);
}

// Sets the back reference once the privilege is in the container, the counterpart of the clearing
// in BeforeContentChange.
void TAccessRole::AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                                     TPersaObject* object)
{
    TPzPersaObject::AfterContentChange(container, changeType, index, object);
    if (container != _AccessPrivileges || changeType != TPersaContentChangeType::ctAdd)
        return;
    // A privilege that already has a role keeps it: one that names role A and is added to role B
    // still names A afterwards. This also stops a privilege that was given its role first from
    // being written again.
    if (auto* privilege = dynamic_cast<TAccessPrivilege*>(object))
        if (!privilege->GetAccessRole())
            privilege->SetAccessRole(this);
}

// The assignment may have brought in the privileges of the source role. They are taken out again,
// so that two roles do not list the same privilege objects.
void TAccessRole::AfterAssign()
{
    TPzPersaObject::AfterAssign();
    _AccessPrivileges->Clear();
}

void TAccessRole::BeforeDispose()
{
    TPzPersaObject::BeforeDispose();
    // Done while the role still holds its privileges; caFail is passed as the action for a
    // conflict.
    DisposeReferences(_AccessPrivileges, TPersaConflictAction::caFail);
}

// The privilege's side of the link: its reference to the role, together with the name of the
// role's container that lists it. Both must agree with TAccessRole::GetDetailReference.
void TAccessPrivilege::GetReferenceToMaster(int index, TPzPersaReference*& masterReference,
                                            QString& masterContainerName)
{
    if (index == 0) {
        masterReference = _AccessRole;
        masterContainerName = QStringLiteral("AccessPrivileges");
        return;
    }
    TPzPersaObject::GetReferenceToMaster(index, masterReference, masterContainerName);
}

void TAccessPrivilege::GetReferenceToMasterName(int index, QString& masterClassName, QString& masterAttribName)
{
    // The product class is named here, not the generated TAccessRole, because stored objects and
    // references carry product class names.
    if (index == 0) {
        masterClassName = QStringLiteral("TCVAccessRole");
        masterAttribName = QStringLiteral("AccessRole");
        return;
    }
    // Any other index gives two empty names; the inherited method is not asked, unlike in
    // GetReferenceToMaster.
    masterClassName.clear();
    masterAttribName.clear();
}

} // namespace MFramework

// StartFrameworkModel calls this after the access, profile and user units and just before
// StartCVModel.
void StartMFramework()
{
    POClassPrefix = QStringLiteral("CV");
}

// Gives a product class a record in the class model when the model brings none. A record that has
// attributes, or another parent than `parentName`, belongs to the model and is not touched. One
// made by an earlier call has no attributes and the same parent, so it passes that test and is
// brought up to date instead of being added twice.
void EnsureProductClassMetadata(const QString& className, const QString& parentName)
{
    TPersaClassMetadatas* metadatas = PersaModel()->ClassMetadatas();
    TPersaClassMetadata* record = metadatas->Find(className);
    // A record of the model itself is left as it is.
    if (record && (record->AttributeMetadataCount() > 0 || !SameText(record->ParentName(), parentName)))
        return;
    if (!record) {
        // The new record has only a name and a parent, and no attributes of its own; that is how a
        // later call recognises it.
        record = metadatas->Add();
        record->SetName(className);
        record->SetParentName(parentName);
    }
    // The parent may be loaded after a first call: the record follows it.
    if (TPersaClassMetadata* parent = metadatas->Find(parentName)) {
        // Taking over the parent's persistence and storage name places the product class in the
        // same storage as the generated class. If the parent is not found, both stay unset on a
        // new record until a later call finds it.
        record->SetPersistence(parent->Persistence());
        record->SetStorageName(parent->StorageName());
    }
}
