#include "MFramework.h"

#include "MFrameworkConsts.h"
#include "PzPersaPersistence.h"
#include "Reflection.h"
#include "StringList.h"
#include "Strings.h"

namespace MFramework {

namespace {

template <class A>
void Place(A* attribute, int position, int width, unsigned flags)
{
    attribute->SetPosition(position);
    if (width > 0)
        attribute->SetDisplaySize(width);
    if (flags & afRequired)
        attribute->SetRequired(true);
    if (flags & afHidden)
        attribute->SetVisible(false);
    if (flags & afReadOnly)
        attribute->SetReadOnly(true);
}

template <class A>
A* Own(std::vector<std::unique_ptr<TPersaAttribute>>& owned, TPersaObject* owner)
{
    auto attribute = std::make_unique<A>(owner);
    A* result = attribute.get();
    owned.push_back(std::move(attribute));
    return result;
}

// The caption of a property of `section`, or `inherited` when the section
// has none for it.
QString PropertyCaption(const char* section, const QString& propertyName, const char* kind,
                        const QString& inherited)
{
    QString caption = inherited;
    MFrameworkConsts::FindCaption(QString::fromLatin1(section), propertyName + QLatin1Char('.') + QLatin1String(kind),
                                  caption);
    return caption;
}

} // namespace

// ---- Accessors -------------------------------------------------------------------

#define MFW_DEFINE_SIMPLE(Class, Value, Param, Name)                                 \
    Value Class::Get##Name() const { return _##Name->GetValue(); }                   \
    void Class::Set##Name(Param value) { _##Name->SetValue(value); }

#define MFW_DEFINE_REF(Class, Name, Target)                                                   \
    Target* Class::Get##Name() const { return As<Target>(_##Name->Value()); }                \
    void Class::Set##Name(Target* value) { _##Name->SetValue(value); }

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

#define MFW_CLASS_BODY(ClassName, ATTRIBUTES, DescriptionWidth, HelpContext, CaptionGetter)                      \
    ATTRIBUTES(MFW_ACC_INT, MFW_ACC_STR, MFW_ACC_MEMO, MFW_ACC_BOOL, MFW_ACC_REF, MFW_ACC_REFS, MFW_ACC_PARTS)     \
                                                                                                                 \
    const TClassInfo& ClassName::ClassInfo()                                                                     \
    {                                                                                                            \
        using C = ClassName;                                                                                     \
        static const TClassInfo info(TClassInfoBuilder<C>(#ClassName).Parent<TPzPersaObject>()                 \
                                         ATTRIBUTES(MFW_INFO_SIMPLE, MFW_INFO_SIMPLE, MFW_INFO_SIMPLE,           \
                                                    MFW_INFO_SIMPLE, MFW_INFO_REF, MFW_INFO_CONTAINER,           \
                                                    MFW_INFO_CONTAINER));                                        \
        return info;                                                                                             \
    }                                                                                                            \
                                                                                                                 \
    ClassName::~ClassName() = default;                                                                           \
                                                                                                                 \
    void ClassName::BeforeCreateAttributes()                                                                     \
    {                                                                                                            \
        ATTRIBUTES(MFW_CREATE_INT, MFW_CREATE_STR, MFW_CREATE_MEMO, MFW_CREATE_BOOL, MFW_CREATE_REF,             \
                   MFW_CREATE_REFS, MFW_CREATE_PARTS)                                                            \
        TPzPersaObject::BeforeCreateAttributes();                                                                \
    }                                                                                                            \
                                                                                                                 \
    void ClassName::AfterCreateAttributes()                                                                      \
    {                                                                                                            \
        TPzPersaObject::AfterCreateAttributes();                                                                 \
        Place(_Description, 1, DescriptionWidth, 0);                                                             \
        Place(_UpdateTimeStamp, 2, 16, afHidden);                                                                \
        ATTRIBUTES(MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_SIMPLE, MFW_PLACE_REF,        \
                   MFW_PLACE_CONTAINER, MFW_PLACE_CONTAINER)                                                     \
    }                                                                                                            \
                                                                                                                 \
    void ClassName::CheckValues(TStringList* errorList)                                                          \
    {                                                                                                            \
        TPzPersaObject::CheckValues(errorList);                                                                  \
        ATTRIBUTES(MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_SIMPLE, MFW_CHECK_REF,        \
                   MFW_CHECK_CONTAINER, MFW_CHECK_CONTAINER)                                                     \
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
        ATTRIBUTES(MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE_REF, MFW_COUNT_CONTAINER,                    \
                   MFW_COUNT_CONTAINER)                                                                          \
        return count ? count : TPzPersaObject::ContainerCount();                                                 \
    }                                                                                                            \
                                                                                                                 \
    TPersaContainer* ClassName::GetDetailContainer(int index)                                                    \
    {                                                                                                            \
        int at = 0;                                                                                              \
        ATTRIBUTES(MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE, MFW_NONE_REF, MFW_PICK_CONTAINER,                     \
                   MFW_PICK_CONTAINER)                                                                           \
        return at ? nullptr : TPzPersaObject::GetDetailContainer(index);                                         \
    }                                                                                                            \
                                                                                                                 \
    TPersaAttribute* ClassName::GetAttribute(const QString& propertyName)                                        \
    {                                                                                                            \
        TPersaAttribute* attribute = TPzPersaObject::GetAttribute(propertyName);                                 \
        ATTRIBUTES(MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_SIMPLE, MFW_MATCH_REF,        \
                   MFW_MATCH_CONTAINER, MFW_MATCH_CONTAINER)                                                     \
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
#define MFW_ACC_STR(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, QString, const QString&, Name)
#define MFW_ACC_MEMO(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, QString, const QString&, Name)
#define MFW_ACC_BOOL(Name, Pos, Width, Flags) MFW_DEFINE_SIMPLE(MFW_CLASS, bool, bool, Name)
#define MFW_ACC_REF(Name, Target, Pos, Flags) MFW_DEFINE_REF(MFW_CLASS, Name, Target)
#define MFW_ACC_REFS(Name, Item, Target, Pos, Flags) MFW_DEFINE_CONTAINER(MFW_CLASS, Name, Item, Target)
#define MFW_ACC_PARTS(Name, Item, Target, Pos, Flags) MFW_DEFINE_CONTAINER(MFW_CLASS, Name, Item, Target)

// Class information: the attribute slots, and a published property for each
// simple value and reference.
#define MFW_INFO_SIMPLE(Name, Pos, Width, Flags) \
    .Field("_" #Name, &C::_##Name).Property(#Name, &C::Get##Name, &C::Set##Name)
#define MFW_INFO_REF(Name, Target, Pos, Flags) \
    .Field("_" #Name, &C::_##Name).Property(#Name, &C::Get##Name, &C::Set##Name)
#define MFW_INFO_CONTAINER(Name, Item, Target, Pos, Flags) .Field("_" #Name, &C::_##Name)

#define MFW_CREATE_INT(Name, Pos, Width, Flags) _##Name = Own<TPzPersaInteger>(FOwnedAttributes, this);
#define MFW_CREATE_STR(Name, Pos, Width, Flags) _##Name = Own<TPzPersaString>(FOwnedAttributes, this);
#define MFW_CREATE_MEMO(Name, Pos, Width, Flags) _##Name = Own<TPzPersaMemo>(FOwnedAttributes, this);
#define MFW_CREATE_BOOL(Name, Pos, Width, Flags) _##Name = Own<TPzPersaBoolean>(FOwnedAttributes, this);
#define MFW_CREATE_REF(Name, Target, Pos, Flags) _##Name = Own<TPzPersaReference>(FOwnedAttributes, this);
#define MFW_CREATE_REFS(Name, Item, Target, Pos, Flags) \
    _##Name = Own<TPzPersaReferences>(FOwnedAttributes, this);
#define MFW_CREATE_PARTS(Name, Item, Target, Pos, Flags) _##Name = Own<TPzPersaParts>(FOwnedAttributes, this);

#define MFW_PLACE_SIMPLE(Name, Pos, Width, Flags) Place(_##Name, Pos, Width, Flags);
#define MFW_PLACE_REF(Name, Target, Pos, Flags) Place(_##Name, Pos, 0, Flags);
#define MFW_PLACE_CONTAINER(Name, Item, Target, Pos, Flags) Place(_##Name, Pos, 0, Flags);

#define MFW_CHECK_SIMPLE(Name, Pos, Width, Flags) _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));
#define MFW_CHECK_REF(Name, Target, Pos, Flags) _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));
#define MFW_CHECK_CONTAINER(Name, Item, Target, Pos, Flags) \
    _##Name->CheckValid(errorList, GetDisplayLabel(QStringLiteral(#Name)));

#define MFW_NONE(Name, Pos, Width, Flags)
#define MFW_NONE_REF(Name, Target, Pos, Flags)
#define MFW_COUNT_CONTAINER(Name, Item, Target, Pos, Flags) ++count;
#define MFW_PICK_CONTAINER(Name, Item, Target, Pos, Flags) \
    if (index == at++)                                     \
        return _##Name;

#define MFW_MATCH_SIMPLE(Name, Pos, Width, Flags) \
    if (SameText(propertyName, QStringLiteral(#Name))) \
        attribute = _##Name;
#define MFW_MATCH_REF(Name, Target, Pos, Flags) MFW_MATCH_SIMPLE(Name, Pos, 0, Flags)
#define MFW_MATCH_CONTAINER(Name, Item, Target, Pos, Flags) MFW_MATCH_SIMPLE(Name, Pos, 0, Flags)

#define MFW_CLASS TMenuItem
MFW_CLASS_BODY(TMenuItem, MFRAMEWORK_TMENUITEM_ATTRIBUTES, 100, 30000, TMenuItem_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFunction
MFW_CLASS_BODY(TFunction, MFRAMEWORK_TFUNCTION_ATTRIBUTES, 100, 10000, TFunction_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncDetails
MFW_CLASS_BODY(TFuncDetails, MFRAMEWORK_TFUNCDETAILS_ATTRIBUTES, 40, 170000, TFuncDetails_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncFilter
MFW_CLASS_BODY(TFuncFilter, MFRAMEWORK_TFUNCFILTER_ATTRIBUTES, 40, 110000, TFuncFilter_ClassDescription)
#undef MFW_CLASS
#define MFW_CLASS TFuncRole
MFW_CLASS_BODY(TFuncRole, MFRAMEWORK_TFUNCROLE_ATTRIBUTES, 40, 120000, TFuncRole_ClassDescription)
#undef MFW_CLASS

} // namespace MFramework

void StartMFramework()
{
    POClassPrefix = QStringLiteral("CV");
}
