/*
 * Builds the type descriptions and member tables behind published properties, fields and methods,
 * and gives typed access to them. When a TClassInfo is constructed, LinkMembers merges its own
 * members with those of its parent, and lookups by name then search the merged tables. Property
 * access runs through TPropAccess, which confirms that the instance has the property and that its
 * kind fits before an accessor is called. Setters add tests for read-only properties and for the
 * value. The overloads that take a name resolve it with FindPropInfo and pass on to the overload
 * that takes a TPropInfo.
 */
#include "Reflection.h"

#include "Strings.h"

#include <algorithm>
#include <limits>

// Gives the free routines below the accessors of a TPropInfo.
struct TPropAccess
{
    // Both overloads return the property they were given, so a check can be wrapped directly
    // around the choice of an accessor.
    static const TPropInfo& Checked(const TObject& instance, const TPropInfo& prop);
    static const TPropInfo& Checked(const TObject& instance, const TPropInfo& prop, const TTypeKinds& kinds);
    [[noreturn]] static void RaiseReadOnly(const TPropInfo& prop);

    // These return references, so callers can test an accessor for being empty and then call it
    // without copying it.
    static const auto& GetOrd(const TPropInfo& p) { return p.FGetOrd; }
    static const auto& SetOrd(const TPropInfo& p) { return p.FSetOrd; }
    static const auto& GetFloat(const TPropInfo& p) { return p.FGetFloat; }
    static const auto& SetFloat(const TPropInfo& p) { return p.FSetFloat; }
    static const auto& GetCurr(const TPropInfo& p) { return p.FGetCurr; }
    static const auto& SetCurr(const TPropInfo& p) { return p.FSetCurr; }
    static const auto& GetStr(const TPropInfo& p) { return p.FGetStr; }
    static const auto& SetStr(const TPropInfo& p) { return p.FSetStr; }
    static const auto& GetObj(const TPropInfo& p) { return p.FGetObj; }
    static const auto& SetObj(const TPropInfo& p) { return p.FSetObj; }
    static const auto& GetEvent(const TPropInfo& p) { return p.FGetEvent; }
    static const auto& SetEvent(const TPropInfo& p) { return p.FSetEvent; }
    static const auto& EventAssigned(const TPropInfo& p) { return p.FEventAssigned; }
};

namespace {

QString latin(const char* s)
{
    return QString::fromLatin1(s);
}

[[noreturn]] void raiseUnknownProperty(const QString& propName)
{
    throw EPropertyError(QStringLiteral("Property %1 does not exist").arg(propName));
}

[[noreturn]] void raiseInvalidValue()
{
    throw EPropertyConvertError(QStringLiteral("Invalid property value"));
}

[[noreturn]] void raiseInvalidElement(const QString& element)
{
    throw EPropertyConvertError(QStringLiteral("Invalid property element: %1").arg(element));
}

// Refuses ordinals that the property's type cannot represent. SetOrdProp calls it just before the
// setter, so enumeration names, set texts and plain numbers all pass through it.
void checkOrdinalRange(const TPropInfo& prop, int64_t value)
{
    const TTypeInfo& type = prop.PropType();
    switch (type.Kind()) {
    case TTypeKind::tkEnumeration:
    case TTypeKind::tkChar:
    case TTypeKind::tkWChar:
        // Both limits are included. Boolean runs from 0 to 1, so 2 and -1 raise an error.
        if (value < type.MinValue() || value > type.MaxValue())
            raiseInvalidValue();
        break;
    case TTypeKind::tkSet: {
        // A set is a bit mask with one bit for each member name, so the number of names fixes
        // which bits may be set.
        const int members = int(type.CompType()->EnumNames().size());
        // With 3 members, 7 shifted right by 3 gives 0 and passes, while 8 gives 1 and is refused.
        // The unsigned cast makes a negative value show its high bits. Shifting by 64 would be
        // undefined, so a set with 64 or more names skips the test.
        if (members < 64 && (uint64_t(value) >> members) != 0)
            raiseInvalidValue();
        break;
    }
    default:
        break;
    }
}

} // namespace

// ---- TClassInfo: published members -------------------------------------

TClassInfo::TClassInfo(TClassDefinition&& definition)
    : FName(std::move(definition.Name)), FParent(definition.Parent),
      FFactory(std::move(definition.Factory)), FFactories(std::move(definition.Factories)),
      FOwnProperties(std::move(definition.Properties)), FOwnFields(std::move(definition.Fields)),
      FOwnMethods(std::move(definition.Methods)), FOwnClassMethods(std::move(definition.ClassMethods))
{
    // Runs after the members have been moved in, because it writes the declaring class and the
    // name index into them.
    LinkMembers();
}

// Defined here because Object.h only forward-declares the member types, and unique_ptr needs the
// complete types to delete them.
TClassInfo::~TClassInfo() = default;

// Builds the merged member lists once, at construction. The parent's lists are copied as they
// stand, so the parent must be fully linked before a child is built. The lists hold plain
// pointers; each member stays owned by the class that declares it.
void TClassInfo::LinkMembers()
{
    if (FParent) {
        FAllProperties = FParent->FAllProperties;
        FAllFields = FParent->FAllFields;
        FAllMethods = FParent->FAllMethods;
    }
    for (const auto& prop : FOwnProperties) {
        // The instance checks compare against this class, so a property that is declared again
        // accepts only instances of the redeclaring class and its descendants.
        prop->FDeclaringClass = this;
        // A property declared again keeps the place of the one it hides.
        int index = -1;
        // If the parent lists A, B and C and this class declares B and D, the new B takes index 1
        // and D is appended at index 3. The parent's own list keeps its old B.
        for (int i = 0; i < FAllProperties.size(); ++i)
            if (SameText(FAllProperties[i]->Name(), prop->Name())) {
                index = i;
                break;
            }
        if (index < 0) {
            index = int(FAllProperties.size());
            FAllProperties.append(prop.get());
        } else {
            FAllProperties[index] = prop.get();
        }
        // Holds the position in the merged list, so a redeclared property has the same index as
        // the one it replaces.
        prop->FNameIndex = index;
    }
    // Unlike properties, fields and methods with a repeated name are appended, so the ancestor's
    // entry stays in the list beside the new one.
    for (const auto& field : FOwnFields) {
        field->FDeclaringClass = this;
        FAllFields.append(field.get());
    }
    for (const auto& method : FOwnMethods) {
        method->FDeclaringClass = this;
        FAllMethods.append(method.get());
    }
    // Class methods get no merged list; FindClassMethod walks the parents instead.
    for (const auto& method : FOwnClassMethods)
        method->FDeclaringClass = this;
    FFieldsByName.clear();
    // The list runs from ancestors to descendants and insert overwrites an equal key, so the last
    // field written for a name is the most derived one.
    for (const TFieldInfo* field : FAllFields)
        FFieldsByName.insert(UpperCase(field->Name()), field);
}

QList<const TPropInfo*> TClassInfo::OwnProperties() const
{
    // Builds a new list on each call; the pointers in it still belong to this class.
    QList<const TPropInfo*> result;
    for (const auto& prop : FOwnProperties)
        result.append(prop.get());
    return result;
}

const TPropInfo* TClassInfo::FindProperty(const QString& name) const
{
    // LinkMembers keeps one entry for each name, so the first match is also the only one.
    for (const TPropInfo* prop : FAllProperties)
        if (SameText(prop->Name(), name))
            return prop;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const QString& name) const
{
    // A descendant's member hides its ancestor's: the index keeps the most
    // derived field of each name.
    return FFieldsByName.value(UpperCase(name), nullptr);
}

const TMethodInfo* TClassInfo::FindMethod(const QString& name) const
{
    // Searches backwards because ancestors come first and repeated names are kept: the most
    // derived method is met first.
    for (auto it = FAllMethods.crbegin(); it != FAllMethods.crend(); ++it)
        if (SameText((*it)->Name(), name))
            return *it;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindClassMethod(const QString& name) const
{
    // Goes through a class's own declarations before moving to its parent, so a descendant's
    // version hides the inherited one.
    for (const TClassInfo* c = this; c; c = c->FParent)
        for (const auto& method : c->FOwnClassMethods)
            if (SameText(method->Name(), name))
                return method.get();
    return nullptr;
}

// ---- Type information ---------------------------------------------------

TTypeKinds OrdinalTypeKinds()
{
    // Sets and Int64 belong here because their values also travel as an int64_t through the
    // ordinal accessors.
    return {TTypeKind::tkInteger, TTypeKind::tkChar, TTypeKind::tkEnumeration, TTypeKind::tkSet,
            TTypeKind::tkWChar, TTypeKind::tkInt64};
}

TTypeKinds StringTypeKinds()
{
    return {TTypeKind::tkString, TTypeKind::tkLString, TTypeKind::tkWString, TTypeKind::tkUString};
}

// Both limits are inclusive. checkOrdinalRange relies on them for characters and enumerations.
TTypeInfo TTypeInfo::Ordinal(TTypeKind kind, QString name, int64_t minValue, int64_t maxValue)
{
    TTypeInfo t;
    t.FKind = kind;
    t.FName = std::move(name);
    t.FMinValue = minValue;
    t.FMaxValue = maxValue;
    return t;
}

TTypeInfo TTypeInfo::Enumeration(QString name, QStringList names)
{
    // The ordinals are the positions in the list, so two names give the range 0 to 1. An empty
    // list gives 0 to -1, a range that no value fits.
    TTypeInfo t = Ordinal(TTypeKind::tkEnumeration, std::move(name), 0, int64_t(names.size()) - 1);
    t.FEnumNames = std::move(names);
    return t;
}

TTypeInfo TTypeInfo::Set(QString name, const TTypeInfo& compType)
{
    TTypeInfo t;
    t.FKind = TTypeKind::tkSet;
    t.FName = std::move(name);
    // Keeps only the address of the member type, so that description must live at least as long as
    // this one.
    t.FCompType = &compType;
    return t;
}

TTypeInfo TTypeInfo::Float(QString name, TFloatType floatType)
{
    TTypeInfo t;
    t.FKind = TTypeKind::tkFloat;
    t.FName = std::move(name);
    // The float type separates Currency from the rest: SetPropValue reads it to choose between an
    // exact amount and a double.
    t.FFloatType = floatType;
    return t;
}

TTypeInfo TTypeInfo::String(TTypeKind kind, QString name)
{
    TTypeInfo t;
    t.FKind = kind;
    t.FName = std::move(name);
    return t;
}

TTypeInfo TTypeInfo::Class(ClassInfoGetter classInfo)
{
    TTypeInfo t;
    t.FKind = TTypeKind::tkClass;
    // Stores the getter without calling it. Calling it here could re-enter a ClassInfo() whose
    // static is still being built, when a class publishes a property of its own type.
    t.FClassInfo = classInfo;
    return t;
}

TTypeInfo TTypeInfo::Method(QString name)
{
    TTypeInfo t;
    t.FKind = TTypeKind::tkMethod;
    t.FName = std::move(name);
    return t;
}

QString TTypeInfo::Name() const
{
    // A class's name is asked of its class information only when needed:
    // a class may publish a property of its own type.
    return FClassInfo ? FClassInfo().Name() : FName;
}

namespace ReflectionDetail {

const TTypeInfo& TTypeTraits<int>::Info()
{
    // A function-local static gives each type one description with a fixed address, built on first
    // use. Code may therefore compare types by address, as PropValues does for Boolean.
    static const TTypeInfo info = TTypeInfo::Ordinal(
        TTypeKind::tkInteger, latin("Integer"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    return info;
}

const TTypeInfo& TTypeTraits<int64_t>::Info()
{
    static const TTypeInfo info = TTypeInfo::Ordinal(TTypeKind::tkInt64, latin("Int64"),
                                                     std::numeric_limits<int64_t>::min(),
                                                     std::numeric_limits<int64_t>::max());
    return info;
}

const TTypeInfo& TTypeTraits<bool>::Info()
{
    // The order of the names matters: False must be 0 and True must be 1, as SetPropValue writes
    // exactly these ordinals.
    static const TTypeInfo info = TTypeInfo::Enumeration(latin("Boolean"), {latin("False"), latin("True")});
    return info;
}

const TTypeInfo& TTypeTraits<QChar>::Info()
{
    // The range covers one UTF-16 code unit, which is what a QChar holds.
    static const TTypeInfo info = TTypeInfo::Ordinal(TTypeKind::tkWChar, latin("Char"), 0, 0xFFFF);
    return info;
}

const TTypeInfo& TTypeTraits<double>::Info()
{
    static const TTypeInfo info = TTypeInfo::Float(latin("Double"), TFloatType::ftDouble);
    return info;
}

const TTypeInfo& TTypeTraits<TDateTimeType>::Info()
{
    // Dates and times are doubles with a name of their own: the kind and float type match Double,
    // and only the description tells them apart.
    static const TTypeInfo info = TTypeInfo::Float(latin("TDateTime"), TFloatType::ftDouble);
    return info;
}

const TTypeInfo& TTypeTraits<TDateType>::Info()
{
    static const TTypeInfo info = TTypeInfo::Float(latin("TDate"), TFloatType::ftDouble);
    return info;
}

const TTypeInfo& TTypeTraits<TTimeType>::Info()
{
    static const TTypeInfo info = TTypeInfo::Float(latin("TTime"), TFloatType::ftDouble);
    return info;
}

const TTypeInfo& TTypeTraits<Currency>::Info()
{
    // The only description here with ftCurr, the mark that lets a Variant be written without
    // passing through a double.
    static const TTypeInfo info = TTypeInfo::Float(latin("Currency"), TFloatType::ftCurr);
    return info;
}

const TTypeInfo& TTypeTraits<QString>::Info()
{
    static const TTypeInfo info = TTypeInfo::String(TTypeKind::tkUString, latin("string"));
    return info;
}

const TTypeInfo& TTypeTraits<TAnsiStringType>::Info()
{
    // The string types differ in kind and name, but GetStrProp and SetStrProp accept them all and
    // exchange a QString.
    static const TTypeInfo info = TTypeInfo::String(TTypeKind::tkLString, latin("AnsiString"));
    return info;
}

const TTypeInfo& TTypeTraits<TWideStringType>::Info()
{
    static const TTypeInfo info = TTypeInfo::String(TTypeKind::tkWString, latin("WideString"));
    return info;
}

const TTypeInfo& TTypeTraits<TShortStringType>::Info()
{
    static const TTypeInfo info = TTypeInfo::String(TTypeKind::tkString, latin("ShortString"));
    return info;
}

} // namespace ReflectionDetail

// ---- Members --------------------------------------------------------------

bool TPropInfo::IsWritable() const
{
    // One setter of any sort is enough; a property with none of them is read-only.
    return FSetOrd || FSetFloat || FSetCurr || FSetStr || FSetObj || FSetEvent;
}

bool TPropInfo::IsStored(const TObject& instance) const
{
    // A stored function, when there is one, takes precedence over the fixed flag.
    if (!FStoredProc)
        return FStored;
    // The function is about to be handed this object, so an object of an unrelated class must be
    // stopped first.
    if (!instance.InheritsFrom(*FDeclaringClass))
        raiseUnknownProperty(FName);
    return FStoredProc(instance);
}

void TFieldInfo::CheckInstance(const TObject& instance) const
{
    // Accepts the declaring class and its descendants, the objects that really contain this field.
    if (!instance.InheritsFrom(*FDeclaringClass))
        throw EPropertyError(QStringLiteral("Field %1 does not exist in class %2").arg(FName, instance.ClassName()));
}

TObject* TFieldInfo::GetValue(const TObject& instance) const
{
    CheckInstance(instance);
    return FGet(instance);
}

void TFieldInfo::SetValue(TObject& instance, TObject* value) const
{
    CheckInstance(instance);
    // Both tests come before the write, so a refused value leaves the field as it was. A null
    // value skips the class test and can empty the slot.
    if (value && !value->InheritsFrom(FieldClass()))
        throw EPropertyConvertError(QStringLiteral("Invalid field value for %1: %2 is not a %3")
                                        .arg(FName, value->ClassName(), FieldClass().Name()));
    FSet(instance, value);
}

void TMethodInfo::CheckInstance(const TObject& instance) const
{
    if (!instance.InheritsFrom(*FDeclaringClass))
        throw EPropertyError(QStringLiteral("Method %1 does not exist in class %2").arg(FName, instance.ClassName()));
}

// The counterpart of CheckInstance for calls made on a class reference, where there is no object
// to ask.
void TMethodInfo::CheckClass(const TClassInfo& classInfo) const
{
    if (!classInfo.InheritsFrom(*FDeclaringClass))
        throw EPropertyError(
            QStringLiteral("Method %1 does not exist in class %2").arg(FName, classInfo.Name()));
}

void TMethodInfo::RaiseSignatureMismatch() const
{
    throw EPropertyError(QStringLiteral("Method %1 of class %2 is called with the wrong signature")
                             .arg(FName, FDeclaringClass->Name()));
}

// ---- Property lookup --------------------------------------------------------

const TPropInfo* GetPropInfo(const TClassInfo& classInfo, const QString& propName)
{
    // Returns nullptr for an unknown name; FindPropInfo is the variant that raises an error
    // instead.
    return classInfo.FindProperty(propName);
}

const TPropInfo* GetPropInfo(const TObject* instance, const QString& propName)
{
    // A null instance gives the same answer as an unknown name.
    return instance ? instance->ClassType().FindProperty(propName) : nullptr;
}

const TPropInfo& FindPropInfo(const TClassInfo& classInfo, const QString& propName)
{
    if (const TPropInfo* prop = classInfo.FindProperty(propName))
        return *prop;
    // Marked noreturn, so no return statement is needed after it.
    raiseUnknownProperty(propName);
}

const TPropInfo& FindPropInfo(const TObject& instance, const QString& propName)
{
    // ClassType is virtual, so the search uses the object's actual class and also finds properties
    // its descendants add.
    return FindPropInfo(instance.ClassType(), propName);
}

QList<const TPropInfo*> GetPropList(const TClassInfo& classInfo, const TTypeKinds& kinds, bool sortList)
{
    QList<const TPropInfo*> result;
    // Follows the merged list, so inherited properties come first unless sorting is asked for.
    for (const TPropInfo* prop : classInfo.Properties())
        if (kinds.Contains(prop->Kind()))
            result.append(prop);
    if (sortList)
        std::stable_sort(result.begin(), result.end(), [](const TPropInfo* a, const TPropInfo* b) {
            return CompareText(a->Name(), b->Name()) < 0;
        });
    return result;
}

QList<const TPropInfo*> GetPropList(const TObject* instance, const TTypeKinds& kinds, bool sortList)
{
    return instance ? GetPropList(instance->ClassType(), kinds, sortList) : QList<const TPropInfo*>();
}

bool IsPublishedProp(const TClassInfo& classInfo, const QString& propName)
{
    return classInfo.FindProperty(propName) != nullptr;
}

bool IsPublishedProp(const TObject* instance, const QString& propName)
{
    return GetPropInfo(instance, propName) != nullptr;
}

TTypeKind PropType(const TObject& instance, const QString& propName)
{
    return FindPropInfo(instance, propName).Kind();
}

bool PropIsType(const TObject& instance, const QString& propName, TTypeKind kind)
{
    return PropType(instance, propName) == kind;
}

bool IsStoredProp(const TObject& instance, const TPropInfo& prop)
{
    // The check comes first because IsStored tests the instance only when it has a function to
    // call.
    return TPropAccess::Checked(instance, prop).IsStored(instance);
}

bool IsDefaultPropValue(const TObject& instance, const TPropInfo& prop)
{
    // Called only for the error it raises; the accessors below can then be used directly on this
    // instance.
    TPropAccess::Checked(instance, prop);
    // An ordinal property counts as default only if it declares a default. With default 5, a value
    // of 5 gives true; without one, even 0 gives false.
    if (OrdinalTypeKinds().Contains(prop.Kind()))
        return prop.HasDefault() && TPropAccess::GetOrd(prop)(instance) == prop.Default();
    // Other kinds have no declared default here: their default is zero, empty text, no object or
    // no handler. Currency is compared in its own type, without going through a double.
    if (prop.Kind() == TTypeKind::tkFloat)
        return TPropAccess::GetCurr(prop) ? TPropAccess::GetCurr(prop)(instance) == Currency()
                                          : TPropAccess::GetFloat(prop)(instance) == 0;
    if (StringTypeKinds().Contains(prop.Kind()))
        return TPropAccess::GetStr(prop)(instance).isEmpty();
    if (prop.Kind() == TTypeKind::tkClass)
        return TPropAccess::GetObj(prop)(instance) == nullptr;
    if (prop.Kind() == TTypeKind::tkMethod)
        return !TPropAccess::EventAssigned(prop)(instance);
    return false;
}

// ---- Typed access -------------------------------------------------------------

const TPropInfo& TPropAccess::Checked(const TObject& instance, const TPropInfo& prop)
{
    // A property of another class would be read through the wrong object.
    if (!instance.InheritsFrom(prop.DeclaringClass()))
        raiseUnknownProperty(prop.Name());
    return prop;
}

const TPropInfo& TPropAccess::Checked(const TObject& instance, const TPropInfo& prop, const TTypeKinds& kinds)
{
    // The class is tested before the kind, so a foreign property is reported as not existing even
    // when its kind is wrong as well.
    Checked(instance, prop);
    if (!kinds.Contains(prop.Kind()))
        throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(prop.PropType().Name()));
    return prop;
}

void TPropAccess::RaiseReadOnly(const TPropInfo& prop)
{
    throw EPropertyError(QStringLiteral("Property %1 is read-only").arg(prop.Name()));
}

int64_t GetOrdProp(const TObject& instance, const TPropInfo& prop)
{
    // Covers every ordinal kind, so an enumeration gives its position and a set its bit mask.
    return TPropAccess::GetOrd(TPropAccess::Checked(instance, prop, OrdinalTypeKinds()))(instance);
}

int64_t GetOrdProp(const TObject& instance, const QString& propName)
{
    return GetOrdProp(instance, FindPropInfo(instance, propName));
}

void SetOrdProp(TObject& instance, const TPropInfo& prop, int64_t value)
{
    // The order is class and kind, then setter, then range, so nothing is written unless all tests
    // pass. A read-only property is reported as such even if the value is also out of range.
    const auto& setter = TPropAccess::SetOrd(TPropAccess::Checked(instance, prop, OrdinalTypeKinds()));
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    checkOrdinalRange(prop, value);
    setter(instance, value);
}

void SetOrdProp(TObject& instance, const QString& propName, int64_t value)
{
    SetOrdProp(instance, FindPropInfo(instance, propName), value);
}

QString GetEnumProp(const TObject& instance, const TPropInfo& prop)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkEnumeration});
    // An ordinal without a name gives an empty string and raises no error.
    return GetEnumName(prop.PropType(), TPropAccess::GetOrd(prop)(instance));
}

QString GetEnumProp(const TObject& instance, const QString& propName)
{
    return GetEnumProp(instance, FindPropInfo(instance, propName));
}

void SetEnumProp(TObject& instance, const TPropInfo& prop, const QString& value)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkEnumeration});
    const int ordinal = GetEnumValue(prop.PropType(), value);
    // GetEnumValue returns -1 for an unknown name, so the sign alone decides.
    if (ordinal < 0)
        raiseInvalidElement(value);
    // Goes through SetOrdProp, which supplies the read-only test and the write itself. An unknown
    // name on a read-only property is therefore reported as an invalid element.
    SetOrdProp(instance, prop, ordinal);
}

void SetEnumProp(TObject& instance, const QString& propName, const QString& value)
{
    SetEnumProp(instance, FindPropInfo(instance, propName), value);
}

QString GetSetProp(const TObject& instance, const TPropInfo& prop, bool brackets)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkSet});
    return SetToString(prop.PropType(), TPropAccess::GetOrd(prop)(instance), brackets);
}

QString GetSetProp(const TObject& instance, const QString& propName, bool brackets)
{
    return GetSetProp(instance, FindPropInfo(instance, propName), brackets);
}

void SetSetProp(TObject& instance, const TPropInfo& prop, const QString& value)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkSet});
    // The text replaces the whole set and is not added to it; an empty text clears the set.
    SetOrdProp(instance, prop, StringToSet(prop.PropType(), value));
}

void SetSetProp(TObject& instance, const QString& propName, const QString& value)
{
    SetSetProp(instance, FindPropInfo(instance, propName), value);
}

int64_t GetInt64Prop(const TObject& instance, const TPropInfo& prop)
{
    // Narrower than GetOrdProp: characters, enumerations and sets are refused here.
    TPropAccess::Checked(instance, prop, {TTypeKind::tkInt64, TTypeKind::tkInteger});
    return TPropAccess::GetOrd(prop)(instance);
}

int64_t GetInt64Prop(const TObject& instance, const QString& propName)
{
    return GetInt64Prop(instance, FindPropInfo(instance, propName));
}

void SetInt64Prop(TObject& instance, const TPropInfo& prop, int64_t value)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkInt64, TTypeKind::tkInteger});
    // The kind was restricted above, so SetOrdProp only has to deal with the setter and the value.
    SetOrdProp(instance, prop, value);
}

void SetInt64Prop(TObject& instance, const QString& propName, int64_t value)
{
    SetInt64Prop(instance, FindPropInfo(instance, propName), value);
}

double GetFloatProp(const TObject& instance, const TPropInfo& prop)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkFloat});
    // A Currency getter marks a property that holds an exact amount; every other float property
    // has the double getter.
    if (const auto& curr = TPropAccess::GetCurr(prop))
        return curr(instance).ToDouble();
    return TPropAccess::GetFloat(prop)(instance);
}

double GetFloatProp(const TObject& instance, const QString& propName)
{
    return GetFloatProp(instance, FindPropInfo(instance, propName));
}

void SetFloatProp(TObject& instance, const TPropInfo& prop, double value)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkFloat});
    // Hands over to SetCurrProp when the property is a Currency. SetCurrProp makes the opposite
    // test on the same getter, so the two cannot call each other endlessly.
    if (TPropAccess::GetCurr(prop)) {
        SetCurrProp(instance, prop, Currency::FromDouble(value));
        return;
    }
    const auto& setter = TPropAccess::SetFloat(prop);
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    setter(instance, value);
}

void SetFloatProp(TObject& instance, const QString& propName, double value)
{
    SetFloatProp(instance, FindPropInfo(instance, propName), value);
}

Currency GetCurrProp(const TObject& instance, const TPropInfo& prop)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkFloat});
    if (const auto& curr = TPropAccess::GetCurr(prop))
        return curr(instance);
    // A double property is converted on the way out, so the result has the precision of Currency
    // and not that of the stored double.
    return Currency::FromDouble(TPropAccess::GetFloat(prop)(instance));
}

void SetCurrProp(TObject& instance, const TPropInfo& prop, Currency value)
{
    TPropAccess::Checked(instance, prop, {TTypeKind::tkFloat});
    // The getter decides, not the setter, so a read-only Currency property still reaches the
    // read-only error below.
    if (!TPropAccess::GetCurr(prop)) {
        SetFloatProp(instance, prop, value.ToDouble());
        return;
    }
    const auto& setter = TPropAccess::SetCurr(prop);
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    setter(instance, value);
}

QString GetStrProp(const TObject& instance, const TPropInfo& prop)
{
    return TPropAccess::GetStr(TPropAccess::Checked(instance, prop, StringTypeKinds()))(instance);
}

QString GetStrProp(const TObject& instance, const QString& propName)
{
    return GetStrProp(instance, FindPropInfo(instance, propName));
}

void SetStrProp(TObject& instance, const TPropInfo& prop, const QString& value)
{
    // The setter is a reference into the property description, so it stays valid for the call
    // below.
    const auto& setter = TPropAccess::SetStr(TPropAccess::Checked(instance, prop, StringTypeKinds()));
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    setter(instance, value);
}

void SetStrProp(TObject& instance, const QString& propName, const QString& value)
{
    SetStrProp(instance, FindPropInfo(instance, propName), value);
}

TObject* GetObjectProp(const TObject& instance, const TPropInfo& prop, const TClassInfo* minClass)
{
    TObject* value = TPropAccess::GetObj(TPropAccess::Checked(instance, prop, {TTypeKind::tkClass}))(instance);
    // A value of the wrong class is hidden as nullptr, so callers that pass minClass cannot tell
    // it from an empty property.
    if (value && minClass && !value->InheritsFrom(*minClass))
        return nullptr;
    return value;
}

TObject* GetObjectProp(const TObject& instance, const QString& propName, const TClassInfo* minClass)
{
    return GetObjectProp(instance, FindPropInfo(instance, propName), minClass);
}

void SetObjectProp(TObject& instance, const TPropInfo& prop, TObject* value)
{
    const auto& setter = TPropAccess::SetObj(TPropAccess::Checked(instance, prop, {TTypeKind::tkClass}));
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    // The property's declared class sets the requirement, and a descendant of it is accepted too.
    const TClassInfo& required = *prop.PropType().ClassType();
    // nullptr passes without a class test, so it can be used to clear the property.
    if (value && !value->InheritsFrom(required))
        throw EPropertyConvertError(QStringLiteral("Invalid property value for %1: %2 is not a %3")
                                        .arg(prop.Name(), value->ClassName(), required.Name()));
    setter(instance, value);
}

void SetObjectProp(TObject& instance, const QString& propName, TObject* value)
{
    SetObjectProp(instance, FindPropInfo(instance, propName), value);
}

const TClassInfo* GetObjectPropClass(const TPropInfo& prop)
{
    // The kind is tested first; for a property that is not class-typed the answer is nullptr and
    // no error.
    return prop.Kind() == TTypeKind::tkClass ? prop.PropType().ClassType() : nullptr;
}

std::any GetEventPropValue(const TObject& instance, const TPropInfo& prop)
{
    // The handler travels inside a std::any, so one routine serves event types of every signature.
    return TPropAccess::GetEvent(TPropAccess::Checked(instance, prop, {TTypeKind::tkMethod}))(instance);
}

void SetEventPropValue(TObject& instance, const TPropInfo& prop, const std::any& value)
{
    const auto& setter = TPropAccess::SetEvent(TPropAccess::Checked(instance, prop, {TTypeKind::tkMethod}));
    if (!setter)
        TPropAccess::RaiseReadOnly(prop);
    setter(instance, value);
}

// ---- Enumeration and set names ----------------------------------------------

QString GetEnumName(const TTypeInfo& typeInfo, int64_t value)
{
    const QStringList& names = typeInfo.EnumNames();
    // The test is made on the 64-bit value before it is narrowed to int, so a large number cannot
    // wrap round to a valid index. With two names, 1 gives the second and 2 gives an empty string.
    return value >= 0 && value < names.size() ? names[int(value)] : QString();
}

int GetEnumValue(const TTypeInfo& typeInfo, const QString& name)
{
    const QStringList& names = typeInfo.EnumNames();
    // Ignores ASCII case and returns the first match, so the position found is the ordinal.
    for (int i = 0; i < names.size(); ++i)
        if (SameText(names[i], name))
            return i;
    return -1;
}

QStringList GetEnumNames(const TTypeInfo& typeInfo, int prefixLen)
{
    QStringList result;
    // Cuts a common prefix: with prefixLen 2, bsSolid becomes Solid. A negative length cuts
    // nothing, and a name no longer than the prefix becomes empty.
    for (const QString& name : typeInfo.EnumNames())
        result << name.mid(std::max(prefixLen, 0));
    return result;
}

QString SetToString(const TTypeInfo& setType, int64_t value, bool brackets)
{
    const TTypeInfo* members = setType.CompType();
    QStringList names;
    // Goes through the members in order, so the text follows declaration order. With members a, b
    // and c, the value 5 has bits 0 and 2 set and gives a,c or, with brackets, [a,c]. The limit of
    // 64 keeps the shift within the mask, and set bits without a name are left out.
    if (members)
        for (int i = 0; i < members->EnumNames().size() && i < 64; ++i)
            if ((uint64_t(value) >> i) & 1u)
                names << members->EnumNames()[i];
    const QString list = names.join(QLatin1Char(','));
    return brackets ? QLatin1Char('[') + list + QLatin1Char(']') : list;
}

int64_t StringToSet(const TTypeInfo& setType, const QString& value)
{
    const TTypeInfo* members = setType.CompType();
    uint64_t bits = 0;
    QString word;
    // Turns the word collected so far into its bit and starts a new one. An empty word is ignored,
    // so neighbouring separators, as in a comma followed by a blank, do no harm.
    auto takeWord = [&] {
        if (word.isEmpty())
            return;
        const int ordinal = members ? GetEnumValue(*members, word) : -1;
        // Refuses unknown names, and positions from 64 up, which have no bit in the mask.
        if (ordinal < 0 || ordinal >= 64)
            raiseInvalidElement(word);
        // Setting a bit twice changes nothing, so a repeated name is accepted.
        bits |= uint64_t(1) << ordinal;
        word.clear();
    };
    for (QChar c : value) {
        // Brackets count as plain separators, so they are optional and need not match. For [a, c]
        // with members a, b and c, the word a sets 1 and c sets 4, giving 5.
        if (c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char(',') || c == QLatin1Char(' '))
            takeWord();
        else
            word += c;
    }
    // Takes the last word when no separator follows it, as with c in a,c.
    takeWord();
    return int64_t(bits);
}
