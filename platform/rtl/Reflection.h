#pragma once

// Published members of reflected classes: type information, property access
// by name in the original run-time library's style, and the builder that
// declares a class's published members in its .cpp file:
//
//   const TClassInfo& TFoo::ClassInfo()
//   {
//       static const TClassInfo info(TClassInfoBuilder<TFoo>("TFoo")
//           .Parent<TPersistent>()
//           .Factory()
//           .Property("Name", &TFoo::Name, &TFoo::SetName)
//           .Property("Count", &TFoo::Count, &TFoo::SetCount).Default(0)
//           .Property<TDateType>("Born", &TFoo::Born, &TFoo::SetBorn)
//           .Property("OnChange", &TFoo::OnChange, &TFoo::OnChange)
//           .Field("_Description", &TFoo::_Description)
//           .Method("Describe", &TFoo::Describe)
//           .ClassMethod("GetKind", &TFoo::GetKind));
//       return info;
//   }
//
// A getter is a const member function, a data member or a callable taking
// `const TFoo&`; a setter a member function, a data member or a callable
// taking `TFoo&` and the value; no setter makes the property read-only.
// Default and Stored apply to the property declared just before them. An
// event is a std::function member; a class method a static function whose
// first argument is the class it is called on.

#include "Currency.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "Object.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

// A value that cannot be converted to the property's type (an unknown
// enumeration name, an object of another class). Catching EPropertyError
// catches it too.
TAVORIN_DECLARE_EXCEPTION(EPropertyConvertError, EPropertyError);

// Type kinds of the original's run-time type information, in its order.
enum class TTypeKind {
    tkUnknown,
    tkInteger,
    tkChar,
    tkEnumeration,
    tkFloat,
    tkString,
    tkSet,
    tkClass,
    tkMethod,
    tkWChar,
    tkLString,
    tkWString,
    tkVariant,
    tkArray,
    tkRecord,
    tkInterface,
    tkInt64,
    tkDynArray,
    tkUString,
    tkClassRef,
    tkPointer,
    tkProcedure,
    tkMRecord
};
TAVORIN_ENUM_NAMES(TTypeKind, "tkUnknown", "tkInteger", "tkChar", "tkEnumeration", "tkFloat",
                   "tkString", "tkSet", "tkClass", "tkMethod", "tkWChar", "tkLString", "tkWString",
                   "tkVariant", "tkArray", "tkRecord", "tkInterface", "tkInt64", "tkDynArray",
                   "tkUString", "tkClassRef", "tkPointer", "tkProcedure", "tkMRecord");
using TTypeKinds = TSet<TTypeKind>;

enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr };
TAVORIN_ENUM_NAMES(TFloatType, "ftSingle", "ftDouble", "ftExtended", "ftComp", "ftCurr");

// Kinds of the ordinal properties (GetOrdProp).
TTypeKinds OrdinalTypeKinds();
// Kinds of the text properties (GetStrProp).
TTypeKinds StringTypeKinds();

// Description of the declared type of a published property or field.
class TTypeInfo
{
public:
    using ClassInfoGetter = const TClassInfo& (*)();

    static TTypeInfo Ordinal(TTypeKind kind, QString name, int64_t minValue, int64_t maxValue);
    static TTypeInfo Enumeration(QString name, QStringList names);
    static TTypeInfo Set(QString name, const TTypeInfo& compType);
    static TTypeInfo Float(QString name, TFloatType floatType);
    static TTypeInfo String(TTypeKind kind, QString name);
    static TTypeInfo Class(ClassInfoGetter classInfo);
    static TTypeInfo Method(QString name);

    TTypeKind Kind() const { return FKind; }
    // The declared type's name: "Integer", "Boolean", "TDateTime", "string",
    // the enumeration's or the class's name.
    QString Name() const;

    // Ordinal kinds: the range of values.
    int64_t MinValue() const { return FMinValue; }
    int64_t MaxValue() const { return FMaxValue; }
    // Enumerations: the value names, lowest value first.
    const QStringList& EnumNames() const { return FEnumNames; }
    // Sets: the type of the members.
    const TTypeInfo* CompType() const { return FCompType; }
    TFloatType FloatType() const { return FFloatType; }
    // Class kind: the declared class.
    const TClassInfo* ClassType() const { return FClassInfo ? &FClassInfo() : nullptr; }

private:
    TTypeInfo() = default;

    TTypeKind FKind = TTypeKind::tkUnknown;
    QString FName;
    int64_t FMinValue = 0;
    int64_t FMaxValue = 0;
    QStringList FEnumNames;
    const TTypeInfo* FCompType = nullptr;
    TFloatType FFloatType = TFloatType::ftDouble;
    ClassInfoGetter FClassInfo = nullptr;
};

// Tags for the declared types that C++ does not tell apart: TDateTime, TDate
// and TTime are all doubles, AnsiString and WideString are held as QString.
struct TDateTimeType { using Value = TDateTime; };
struct TDateType { using Value = TDate; };
struct TTimeType { using Value = TTime; };
struct TAnsiStringType { using Value = QString; };
struct TWideStringType { using Value = QString; };
struct TShortStringType { using Value = QString; };

namespace ReflectionDetail {

// How a property's value is held while it travels through the accessors.
enum class TStorage { Ordinal, Float, Currency, String, Object, Method };

template <class V, class = void>
struct TTypeTraits; // a type that cannot be published

template <class V, TStorage S>
struct TTraitsBase
{
    using Value = V;
    static constexpr TStorage Storage = S;
};

template <>
struct TTypeTraits<int> : TTraitsBase<int, TStorage::Ordinal>
{
    static const TTypeInfo& Info();
    static int64_t ToOrd(int v) { return v; }
    static int FromOrd(int64_t v) { return int(v); }
};

template <>
struct TTypeTraits<int64_t> : TTraitsBase<int64_t, TStorage::Ordinal>
{
    static const TTypeInfo& Info();
    static int64_t ToOrd(int64_t v) { return v; }
    static int64_t FromOrd(int64_t v) { return v; }
};

template <>
struct TTypeTraits<bool> : TTraitsBase<bool, TStorage::Ordinal>
{
    static const TTypeInfo& Info();
    static int64_t ToOrd(bool v) { return v ? 1 : 0; }
    static bool FromOrd(int64_t v) { return v != 0; }
};

template <>
struct TTypeTraits<QChar> : TTraitsBase<QChar, TStorage::Ordinal>
{
    static const TTypeInfo& Info();
    static int64_t ToOrd(QChar v) { return v.unicode(); }
    static QChar FromOrd(int64_t v) { return QChar(char16_t(v)); }
};

template <NamedEnum E>
struct TTypeTraits<E> : TTraitsBase<E, TStorage::Ordinal>
{
    static const TTypeInfo& Info()
    {
        static const TTypeInfo info = [] {
            QStringList names;
            for (const char* n : EnumNames(E{}))
                names << QString::fromLatin1(n);
            return TTypeInfo::Enumeration(QString::fromLatin1(EnumTypeName(E{})), names);
        }();
        return info;
    }
    static int64_t ToOrd(E v) { return int64_t(v); }
    static E FromOrd(int64_t v) { return E(v); }
};

template <NamedEnum E>
struct TTypeTraits<TSet<E>> : TTraitsBase<TSet<E>, TStorage::Ordinal>
{
    static_assert(TSet<E>::Size <= 64, "a published set holds at most 64 members");
    static const TTypeInfo& Info()
    {
        static const TTypeInfo info =
            TTypeInfo::Set(QStringLiteral("set of ") + QString::fromLatin1(EnumTypeName(E{})),
                           TTypeTraits<E>::Info());
        return info;
    }
    static int64_t ToOrd(const TSet<E>& v) { return int64_t(v.ToBits()); }
    static TSet<E> FromOrd(int64_t v) { return TSet<E>::FromBits(uint64_t(v)); }
};

template <>
struct TTypeTraits<double> : TTraitsBase<double, TStorage::Float>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TDateTimeType> : TTraitsBase<double, TStorage::Float>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TDateType> : TTraitsBase<double, TStorage::Float>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TTimeType> : TTraitsBase<double, TStorage::Float>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<Currency> : TTraitsBase<Currency, TStorage::Currency>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<QString> : TTraitsBase<QString, TStorage::String>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TAnsiStringType> : TTraitsBase<QString, TStorage::String>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TWideStringType> : TTraitsBase<QString, TStorage::String>
{
    static const TTypeInfo& Info();
};

template <>
struct TTypeTraits<TShortStringType> : TTraitsBase<QString, TStorage::String>
{
    static const TTypeInfo& Info();
};

template <class C>
struct TTypeTraits<C*, std::enable_if_t<std::is_base_of_v<TObject, C>>>
    : TTraitsBase<C*, TStorage::Object>
{
    static const TTypeInfo& Info()
    {
        static const TTypeInfo info = TTypeInfo::Class(&C::ClassInfo);
        return info;
    }
};

// Event properties: std::function members.
template <class R, class... A>
struct TTypeTraits<std::function<R(A...)>> : TTraitsBase<std::function<R(A...)>, TStorage::Method>
{
    static const TTypeInfo& Info()
    {
        static const TTypeInfo info = TTypeInfo::Method(QStringLiteral("TMethod"));
        return info;
    }
};

// Calls a getter or setter given as a member function, a data member or a callable.
template <class T, class G>
decltype(auto) Get(const G& getter, const T& instance)
{
    return std::invoke(getter, instance);
}

template <class T, class S, class V>
void Set(const S& setter, T& instance, V&& value)
{
    if constexpr (std::is_member_object_pointer_v<S>)
        instance.*setter = std::forward<V>(value);
    else
        std::invoke(setter, instance, std::forward<V>(value));
}

} // namespace ReflectionDetail

// The type information of a type that can be published.
template <class V>
const TTypeInfo& TypeInfo()
{
    return ReflectionDetail::TTypeTraits<V>::Info();
}

// One published property.
class TPropInfo
{
public:
    const QString& Name() const { return FName; }
    const TTypeInfo& PropType() const { return *FType; }
    TTypeKind Kind() const { return FType->Kind(); }
    // The class that declares the property.
    const TClassInfo& DeclaringClass() const { return *FDeclaringClass; }
    // Place of the property in its class's full property list.
    int NameIndex() const { return FNameIndex; }

    bool IsWritable() const;
    // A declared default (ordinal and set kinds only).
    bool HasDefault() const { return FHasDefault; }
    int64_t Default() const { return FDefault; }
    // The stored flag (a constant or the class's own test) for `instance`.
    bool IsStored(const TObject& instance) const;

private:
    friend class TClassInfo;
    friend struct TPropAccess;
    template <class T>
    friend class TClassInfoBuilder;
    template <class T, class Traits>
    friend class TPropertyBuilder;

    QString FName;
    const TTypeInfo* FType = nullptr;
    const TClassInfo* FDeclaringClass = nullptr;
    int FNameIndex = -1;
    bool FHasDefault = false;
    int64_t FDefault = 0;
    bool FStored = true;
    std::function<bool(const TObject&)> FStoredProc;

    // Accessors of the property's storage kind; a missing setter is read-only.
    std::function<int64_t(const TObject&)> FGetOrd;
    std::function<void(TObject&, int64_t)> FSetOrd;
    std::function<double(const TObject&)> FGetFloat;
    std::function<void(TObject&, double)> FSetFloat;
    std::function<Currency(const TObject&)> FGetCurr;
    std::function<void(TObject&, Currency)> FSetCurr;
    std::function<QString(const TObject&)> FGetStr;
    std::function<void(TObject&, const QString&)> FSetStr;
    std::function<TObject*(const TObject&)> FGetObj;
    std::function<void(TObject&, TObject*)> FSetObj;
    std::function<std::any(const TObject&)> FGetEvent;
    std::function<void(TObject&, const std::any&)> FSetEvent;
    std::function<bool(const TObject&)> FEventAssigned;
};

// One published field: a member slot that holds an object (the attribute
// slots `_X` of persistent objects).
class TFieldInfo
{
public:
    const QString& Name() const { return FName; }
    const TClassInfo& FieldClass() const { return FClassInfo(); }
    const TClassInfo& DeclaringClass() const { return *FDeclaringClass; }

    // The object in the slot of `instance` (nullptr when empty). EPropertyError
    // when `instance` is not of the declaring class.
    TObject* GetValue(const TObject& instance) const;
    // Stores `value`, which must be nullptr or of the field's class
    // (EPropertyConvertError otherwise). The slot does not own it.
    void SetValue(TObject& instance, TObject* value) const;

private:
    friend class TClassInfo;
    template <class T>
    friend class TClassInfoBuilder;

    void CheckInstance(const TObject& instance) const;

    QString FName;
    TTypeInfo::ClassInfoGetter FClassInfo = nullptr;
    const TClassInfo* FDeclaringClass = nullptr;
    std::function<TObject*(const TObject&)> FGet;
    std::function<void(TObject&, TObject*)> FSet;
};

// One published method, called by name with the argument and result types it
// was declared with.
class TMethodInfo
{
public:
    const QString& Name() const { return FName; }
    const TClassInfo& DeclaringClass() const { return *FDeclaringClass; }

    bool IsClassMethod() const { return FIsClassMethod; }

    template <class R, class... A>
    bool HasSignature() const
    {
        return FIsClassMethod ? std::any_cast<std::function<R(const TClassInfo&, A...)>>(&FCall) != nullptr
                              : std::any_cast<std::function<R(TObject&, A...)>>(&FCall) != nullptr;
    }
    // Calls the method on `instance`; EPropertyError when `instance` is not of
    // the declaring class or the method has another signature.
    template <class R, class... A>
    R Invoke(TObject& instance, A... args) const
    {
        CheckInstance(instance);
        const auto* call = std::any_cast<std::function<R(TObject&, A...)>>(&FCall);
        if (!call)
            RaiseSignatureMismatch();
        return (*call)(instance, args...);
    }
    // Calls a class method on `classInfo`, the declaring class or a
    // descendant (EPropertyError otherwise, or for another signature).
    template <class R, class... A>
    R InvokeClass(const TClassInfo& classInfo, A... args) const
    {
        CheckClass(classInfo);
        const auto* call = std::any_cast<std::function<R(const TClassInfo&, A...)>>(&FCall);
        if (!call)
            RaiseSignatureMismatch();
        return (*call)(classInfo, args...);
    }

private:
    friend class TClassInfo;
    template <class T>
    friend class TClassInfoBuilder;

    void CheckInstance(const TObject& instance) const;
    void CheckClass(const TClassInfo& classInfo) const;
    [[noreturn]] void RaiseSignatureMismatch() const;

    QString FName;
    const TClassInfo* FDeclaringClass = nullptr;
    bool FIsClassMethod = false;
    std::any FCall;
};

// What a builder hands to TClassInfo's constructor.
struct TClassDefinition
{
    QString Name;
    const TClassInfo* Parent = nullptr;
    TClassInfo::Factory Factory;
    std::vector<std::any> Factories;
    std::vector<std::unique_ptr<TPropInfo>> Properties;
    std::vector<std::unique_ptr<TFieldInfo>> Fields;
    std::vector<std::unique_ptr<TMethodInfo>> Methods;
    std::vector<std::unique_ptr<TMethodInfo>> ClassMethods;
};

template <class T, class Traits>
class TPropertyBuilder;

// Declares the published members of class T; see the top of this file.
template <class T>
class TClassInfoBuilder
{
public:
    explicit TClassInfoBuilder(const QString& name) { FDefinition.Name = name; }
    explicit TClassInfoBuilder(const char* name) { FDefinition.Name = QString::fromLatin1(name); }

    template <class P>
    TClassInfoBuilder& Parent()
    {
        static_assert(std::is_base_of_v<P, T>, "the parent must be a base class");
        FDefinition.Parent = &P::ClassInfo();
        return *this;
    }

    // A virtual constructor: `new T(args...)`. Without arguments it is the
    // plain factory of TClassInfo::Create.
    template <class... A>
    TClassInfoBuilder& Factory()
    {
        if constexpr (sizeof...(A) == 0)
            FDefinition.Factory = [] { return static_cast<TObject*>(new T); };
        else
            FDefinition.Factories.emplace_back(std::function<TObject*(A...)>(
                [](A... args) { return static_cast<TObject*>(new T(args...)); }));
        return *this;
    }

    // A published property. `Tag` names the declared type when the getter's
    // C++ type does not tell it (TDateType, TAnsiStringType...).
    template <class Tag = void, class G, class S = std::nullptr_t>
    auto Property(const QString& name, G getter, S setter = nullptr);
    template <class Tag = void, class G, class S = std::nullptr_t>
    auto Property(const char* name, G getter, S setter = nullptr)
    {
        return Property<Tag>(QString::fromLatin1(name), getter, setter);
    }

    // A published object slot: `F* T::*member`.
    template <class F>
    TClassInfoBuilder& Field(const QString& name, F* T::*member)
    {
        static_assert(std::is_base_of_v<TObject, F>, "a published field holds an object");
        auto info = std::make_unique<TFieldInfo>();
        info->FName = name;
        info->FClassInfo = &F::ClassInfo;
        info->FGet = [member](const TObject& o) -> TObject* {
            return static_cast<const T&>(o).*member;
        };
        info->FSet = [member](TObject& o, TObject* value) {
            static_cast<T&>(o).*member = static_cast<F*>(value);
        };
        FDefinition.Fields.push_back(std::move(info));
        return *this;
    }
    template <class F>
    TClassInfoBuilder& Field(const char* name, F* T::*member)
    {
        return Field(QString::fromLatin1(name), member);
    }

    // A published method, const or not.
    template <class R, class C, class... A>
    TClassInfoBuilder& Method(const QString& name, R (C::*method)(A...))
    {
        static_assert(std::is_base_of_v<C, T>);
        return AddMethod<R, A...>(name, [method](TObject& o, A... args) -> R {
            return (static_cast<T&>(o).*method)(args...);
        });
    }
    template <class R, class C, class... A>
    TClassInfoBuilder& Method(const QString& name, R (C::*method)(A...) const)
    {
        static_assert(std::is_base_of_v<C, T>);
        return AddMethod<R, A...>(name, [method](TObject& o, A... args) -> R {
            return (static_cast<const T&>(o).*method)(args...);
        });
    }
    template <class M>
    TClassInfoBuilder& Method(const char* name, M method)
    {
        return Method(QString::fromLatin1(name), method);
    }

    // A virtual class method: a static function that takes the class it is
    // called on first. Descendants that declare none inherit their parent's.
    template <class R, class... A>
    TClassInfoBuilder& ClassMethod(const QString& name, R (*function)(const TClassInfo&, A...))
    {
        auto info = std::make_unique<TMethodInfo>();
        info->FName = name;
        info->FIsClassMethod = true;
        info->FCall = std::function<R(const TClassInfo&, A...)>(function);
        FDefinition.ClassMethods.push_back(std::move(info));
        return *this;
    }
    template <class M>
    TClassInfoBuilder& ClassMethod(const char* name, M function)
    {
        return ClassMethod(QString::fromLatin1(name), function);
    }

    operator TClassDefinition&&() { return std::move(FDefinition); }

private:
    template <class U, class Traits>
    friend class TPropertyBuilder;

    template <class R, class... A, class F>
    TClassInfoBuilder& AddMethod(const QString& name, F call)
    {
        auto info = std::make_unique<TMethodInfo>();
        info->FName = name;
        info->FCall = std::function<R(TObject&, A...)>(std::move(call));
        FDefinition.Methods.push_back(std::move(info));
        return *this;
    }

    TClassDefinition FDefinition;
};

// The property just declared: its default and stored flag. Every other call
// goes on to the class builder.
template <class T, class Traits>
class TPropertyBuilder
{
public:
    using Value = typename Traits::Value;

    TPropertyBuilder(TClassInfoBuilder<T>& owner, TPropInfo& prop) : FOwner(owner), FProp(prop) {}

    // The declared default of an ordinal or set property: a value equal to it
    // is not stored.
    TPropertyBuilder& Default(const Value& value)
    {
        static_assert(Traits::Storage == ReflectionDetail::TStorage::Ordinal,
                      "only ordinal and set properties declare a default");
        FProp.FHasDefault = true;
        FProp.FDefault = Traits::ToOrd(value);
        return *this;
    }
    TPropertyBuilder& Stored(bool stored)
    {
        FProp.FStored = stored;
        FProp.FStoredProc = nullptr;
        return *this;
    }
    // The class's own test, e.g. `&TFoo::IsNameStored`.
    template <class C>
    TPropertyBuilder& Stored(bool (C::*test)() const)
    {
        static_assert(std::is_base_of_v<C, T>);
        FProp.FStoredProc = [test](const TObject& o) { return (static_cast<const T&>(o).*test)(); };
        return *this;
    }

    template <class Tag = void, class G, class S = std::nullptr_t>
    auto Property(const QString& name, G getter, S setter = nullptr)
    {
        return FOwner.template Property<Tag>(name, getter, setter);
    }
    template <class Tag = void, class G, class S = std::nullptr_t>
    auto Property(const char* name, G getter, S setter = nullptr)
    {
        return FOwner.template Property<Tag>(QString::fromLatin1(name), getter, setter);
    }
    template <class N, class F>
    TClassInfoBuilder<T>& Field(const N& name, F member)
    {
        return FOwner.Field(name, member);
    }
    template <class N, class M>
    TClassInfoBuilder<T>& Method(const N& name, M method)
    {
        return FOwner.Method(name, method);
    }
    template <class N, class M>
    TClassInfoBuilder<T>& ClassMethod(const N& name, M function)
    {
        return FOwner.ClassMethod(name, function);
    }

    operator TClassDefinition&&() { return static_cast<TClassDefinition&&>(FOwner); }

private:
    TClassInfoBuilder<T>& FOwner;
    TPropInfo& FProp;
};

template <class T>
template <class Tag, class G, class S>
auto TClassInfoBuilder<T>::Property(const QString& name, G getter, S setter)
{
    using namespace ReflectionDetail;
    using Got = std::remove_cvref_t<std::invoke_result_t<const G&, const T&>>;
    using Traits = TTypeTraits<std::conditional_t<std::is_void_v<Tag>, Got, Tag>>;
    using V = typename Traits::Value;
    static_assert(std::is_convertible_v<Got, V>, "the getter does not give the declared type");
    constexpr bool hasSetter = !std::is_same_v<S, std::nullptr_t>;

    auto info = std::make_unique<TPropInfo>();
    TPropInfo& prop = *info;
    prop.FName = name;
    prop.FType = &Traits::Info();

    if constexpr (Traits::Storage == TStorage::Ordinal) {
        prop.FGetOrd = [getter](const TObject& o) {
            return Traits::ToOrd(V(ReflectionDetail::Get(getter, static_cast<const T&>(o))));
        };
        if constexpr (hasSetter)
            prop.FSetOrd = [setter](TObject& o, int64_t v) {
                ReflectionDetail::Set(setter, static_cast<T&>(o), Traits::FromOrd(v));
            };
    } else if constexpr (Traits::Storage == TStorage::Float) {
        prop.FGetFloat = [getter](const TObject& o) {
            return double(ReflectionDetail::Get(getter, static_cast<const T&>(o)));
        };
        if constexpr (hasSetter)
            prop.FSetFloat = [setter](TObject& o, double v) { ReflectionDetail::Set(setter, static_cast<T&>(o), v); };
    } else if constexpr (Traits::Storage == TStorage::Currency) {
        prop.FGetCurr = [getter](const TObject& o) {
            return Currency(ReflectionDetail::Get(getter, static_cast<const T&>(o)));
        };
        if constexpr (hasSetter)
            prop.FSetCurr = [setter](TObject& o, Currency v) { ReflectionDetail::Set(setter, static_cast<T&>(o), v); };
    } else if constexpr (Traits::Storage == TStorage::String) {
        prop.FGetStr = [getter](const TObject& o) {
            return QString(ReflectionDetail::Get(getter, static_cast<const T&>(o)));
        };
        if constexpr (hasSetter)
            prop.FSetStr = [setter](TObject& o, const QString& v) {
                ReflectionDetail::Set(setter, static_cast<T&>(o), v);
            };
    } else if constexpr (Traits::Storage == TStorage::Method) {
        prop.FGetEvent = [getter](const TObject& o) {
            return std::any(V(ReflectionDetail::Get(getter, static_cast<const T&>(o))));
        };
        prop.FEventAssigned = [getter](const TObject& o) {
            return static_cast<bool>(ReflectionDetail::Get(getter, static_cast<const T&>(o)));
        };
        if constexpr (hasSetter)
            prop.FSetEvent = [setter](TObject& o, const std::any& v) {
                const V* handler = std::any_cast<V>(&v);
                if (!handler)
                    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(Traits::Info().Name()));
                ReflectionDetail::Set(setter, static_cast<T&>(o), *handler);
            };
    } else {
        prop.FGetObj = [getter](const TObject& o) -> TObject* {
            return ReflectionDetail::Get(getter, static_cast<const T&>(o));
        };
        if constexpr (hasSetter)
            prop.FSetObj = [setter](TObject& o, TObject* v) {
                ReflectionDetail::Set(setter, static_cast<T&>(o), static_cast<V>(v));
            };
    }
    FDefinition.Properties.push_back(std::move(info));
    return TPropertyBuilder<T, Traits>(*this, prop);
}

// Property lookup, ignoring ASCII case; nullptr when there is no such property.
const TPropInfo* GetPropInfo(const TClassInfo& classInfo, const QString& propName);
const TPropInfo* GetPropInfo(const TObject* instance, const QString& propName);
// Like GetPropInfo, but EPropertyError "Property %s does not exist" when missing.
const TPropInfo& FindPropInfo(const TClassInfo& classInfo, const QString& propName);
const TPropInfo& FindPropInfo(const TObject& instance, const QString& propName);

// The published properties of the given kinds, in declaration order,
// ancestors first (sorted by name when `sortList`).
QList<const TPropInfo*> GetPropList(const TClassInfo& classInfo, const TTypeKinds& kinds = TTypeKinds::All(),
                                    bool sortList = false);
QList<const TPropInfo*> GetPropList(const TObject* instance, const TTypeKinds& kinds = TTypeKinds::All(),
                                    bool sortList = false);

bool IsPublishedProp(const TClassInfo& classInfo, const QString& propName);
bool IsPublishedProp(const TObject* instance, const QString& propName);
// The property's kind; EPropertyError when it does not exist.
TTypeKind PropType(const TObject& instance, const QString& propName);
bool PropIsType(const TObject& instance, const QString& propName, TTypeKind kind);

// The stored flag of the property for `instance`.
bool IsStoredProp(const TObject& instance, const TPropInfo& prop);
// True when the value equals the declared default (ordinals and sets with a
// declared default), is empty (texts), zero (floats) or nil (objects).
bool IsDefaultPropValue(const TObject& instance, const TPropInfo& prop);

// Typed access. A property of another kind raises EPropertyError "Invalid
// property type: %s"; writing one without setter EPropertyError
// "Property %s is read-only". SetOrdProp refuses an ordinal outside an
// enumeration, character or set type (EPropertyConvertError "Invalid
// property value"); an Integer property keeps the low 32 bits, as the
// original does. Class-typed properties are never read as numbers: pass
// objects as handles (ObjectHandles.h).
int64_t GetOrdProp(const TObject& instance, const TPropInfo& prop);
int64_t GetOrdProp(const TObject& instance, const QString& propName);
void SetOrdProp(TObject& instance, const TPropInfo& prop, int64_t value);
void SetOrdProp(TObject& instance, const QString& propName, int64_t value);

QString GetEnumProp(const TObject& instance, const TPropInfo& prop);
QString GetEnumProp(const TObject& instance, const QString& propName);
// By value name, ignoring ASCII case; EPropertyConvertError "Invalid property
// element: %s" for a name the enumeration does not have.
void SetEnumProp(TObject& instance, const TPropInfo& prop, const QString& value);
void SetEnumProp(TObject& instance, const QString& propName, const QString& value);

// Member names in ordinal order, "[a,b]" (without the brackets when not `brackets`).
QString GetSetProp(const TObject& instance, const TPropInfo& prop, bool brackets = true);
QString GetSetProp(const TObject& instance, const QString& propName, bool brackets = true);
// Accepts "a,b", "[a, b]", "" and "[]".
void SetSetProp(TObject& instance, const TPropInfo& prop, const QString& value);
void SetSetProp(TObject& instance, const QString& propName, const QString& value);

int64_t GetInt64Prop(const TObject& instance, const TPropInfo& prop);
int64_t GetInt64Prop(const TObject& instance, const QString& propName);
void SetInt64Prop(TObject& instance, const TPropInfo& prop, int64_t value);
void SetInt64Prop(TObject& instance, const QString& propName, int64_t value);

// Float kinds, currency included (as its amount).
double GetFloatProp(const TObject& instance, const TPropInfo& prop);
double GetFloatProp(const TObject& instance, const QString& propName);
void SetFloatProp(TObject& instance, const TPropInfo& prop, double value);
void SetFloatProp(TObject& instance, const QString& propName, double value);
// Currency properties, exactly.
Currency GetCurrProp(const TObject& instance, const TPropInfo& prop);
void SetCurrProp(TObject& instance, const TPropInfo& prop, Currency value);

QString GetStrProp(const TObject& instance, const TPropInfo& prop);
QString GetStrProp(const TObject& instance, const QString& propName);
void SetStrProp(TObject& instance, const TPropInfo& prop, const QString& value);
void SetStrProp(TObject& instance, const QString& propName, const QString& value);

// The object a class-typed property holds; with `minClass`, nullptr unless
// the object is of that class.
TObject* GetObjectProp(const TObject& instance, const TPropInfo& prop, const TClassInfo* minClass = nullptr);
TObject* GetObjectProp(const TObject& instance, const QString& propName, const TClassInfo* minClass = nullptr);
// `value` must be nullptr or of the property's class, else EPropertyConvertError.
void SetObjectProp(TObject& instance, const TPropInfo& prop, TObject* value);
void SetObjectProp(TObject& instance, const QString& propName, TObject* value);
const TClassInfo* GetObjectPropClass(const TPropInfo& prop);

// Event (method) properties, read and written as the std::function type they
// were declared with (EPropertyError "Invalid property type: %s" for another).
std::any GetEventPropValue(const TObject& instance, const TPropInfo& prop);
void SetEventPropValue(TObject& instance, const TPropInfo& prop, const std::any& value);
template <class F>
F GetMethodProp(const TObject& instance, const TPropInfo& prop)
{
    const std::any value = GetEventPropValue(instance, prop);
    if (const F* f = std::any_cast<F>(&value))
        return *f;
    throw EPropertyError(QStringLiteral("Invalid property type: %1").arg(prop.PropType().Name()));
}
template <class F>
void SetMethodProp(TObject& instance, const TPropInfo& prop, const F& value)
{
    SetEventPropValue(instance, prop, std::any(value));
}

// Enumeration names. GetEnumName is empty for an ordinal outside the type;
// GetEnumValue is -1 for an unknown name (ASCII case ignored).
QString GetEnumName(const TTypeInfo& typeInfo, int64_t value);
int GetEnumValue(const TTypeInfo& typeInfo, const QString& name);
// Every value name, lowest first, each without its first `prefixLen`
// characters ("atString" with 2 gives "String").
QStringList GetEnumNames(const TTypeInfo& typeInfo, int prefixLen = 0);

// Set text of a set type (or of a set property's type).
QString SetToString(const TTypeInfo& setType, int64_t value, bool brackets = true);
int64_t StringToSet(const TTypeInfo& setType, const QString& value);
