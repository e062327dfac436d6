#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <any>
#include <functional>
#include <memory>
#include <vector>

class TObject;
class TPropInfo;
class TFieldInfo;
class TMethodInfo;
struct TClassDefinition;

// Run-time description of a class: its name, its parent, how to make one and
// its published members (Reflection.h). Every reflected class owns exactly one
// instance, returned by its static ClassInfo(); a TClassInfo pointer therefore
// doubles as a class reference.
class TClassInfo
{
public:
    using Factory = std::function<TObject*()>;

    TClassInfo(QString name, const TClassInfo* parent, Factory factory = {});
    // A class with published members, as TClassInfoBuilder (Reflection.h) makes it.
    explicit TClassInfo(TClassDefinition&& definition);
    ~TClassInfo();
    TClassInfo(const TClassInfo&) = delete;
    TClassInfo& operator=(const TClassInfo&) = delete;

    const QString& Name() const { return FName; }
    const TClassInfo* Parent() const { return FParent; }

    // True for this class and every class that derives from `other`.
    bool InheritsFrom(const TClassInfo& other) const;
    // Same test by class name, ignoring ASCII case.
    bool InheritsFrom(const QString& className) const;

    bool CanCreate() const { return static_cast<bool>(FFactory); }
    // A new instance, owned by the caller; nullptr for an abstract class.
    TObject* Create() const;

    // The virtual constructors that take arguments (a component's owner, a
    // collection item's collection): nullptr when this class declares none
    // with exactly these argument types, so name them:
    // CreateWith<TComponent*>(owner).
    template <class... A>
    bool CanCreateWith() const
    {
        return FindFactory<A...>() != nullptr;
    }
    template <class... A>
    TObject* CreateWith(A... args) const
    {
        const auto* factory = FindFactory<A...>();
        return factory ? (*factory)(args...) : nullptr;
    }

    // Published properties: every one of this class and its ancestors, in
    // declaration order, ancestors first; a property that a descendant
    // declares again keeps its ancestor's place.
    const QList<const TPropInfo*>& Properties() const { return FAllProperties; }
    // Declared by this class itself, in declaration order.
    QList<const TPropInfo*> OwnProperties() const;
    // nullptr when neither this class nor an ancestor publishes `name` (ASCII case ignored).
    const TPropInfo* FindProperty(const QString& name) const;

    // Published fields (object slots) and methods, ancestors first.
    const QList<const TFieldInfo*>& Fields() const { return FAllFields; }
    const TFieldInfo* FindField(const QString& name) const;
    const QList<const TMethodInfo*>& Methods() const { return FAllMethods; }
    const TMethodInfo* FindMethod(const QString& name) const;
    // Virtual class methods: the most derived declaration found from this class up.
    const TMethodInfo* FindClassMethod(const QString& name) const;

private:
    template <class... A>
    const std::function<TObject*(A...)>* FindFactory() const
    {
        for (const std::any& f : FFactories)
            if (const auto* typed = std::any_cast<std::function<TObject*(A...)>>(&f))
                return typed;
        return nullptr;
    }
    void LinkMembers();

    QString FName;
    const TClassInfo* FParent;
    Factory FFactory;
    std::vector<std::any> FFactories;
    std::vector<std::unique_ptr<TPropInfo>> FOwnProperties;
    std::vector<std::unique_ptr<TFieldInfo>> FOwnFields;
    std::vector<std::unique_ptr<TMethodInfo>> FOwnMethods;
    std::vector<std::unique_ptr<TMethodInfo>> FOwnClassMethods;
    QList<const TPropInfo*> FAllProperties;
    QList<const TFieldInfo*> FAllFields;
    QList<const TMethodInfo*> FAllMethods;
    // FAllFields by upper-cased name, the most derived field of a name.
    QHash<QString, const TFieldInfo*> FFieldsByName;
};

// Declares the reflection hooks of a class derived from TObject; the matching
// ClassInfo() definition lives in the class's .cpp file.
#define TAVORIN_CLASS_INFO                                                    \
public:                                                                       \
    static const TClassInfo& ClassInfo();                                     \
    const TClassInfo& ClassType() const override { return ClassInfo(); }      \
                                                                              \
private:

// Defines ClassInfo() for a class that publishes nothing: its name, its
// parent and a factory through the default constructor.
#define TAVORIN_DEFINE_CLASS_INFO(Name, Parent)                               \
    const TClassInfo& Name::ClassInfo()                                       \
    {                                                                         \
        static const TClassInfo info(QStringLiteral(#Name), &Parent::ClassInfo(), \
                                     [] { return new Name; });                \
        return info;                                                          \
    }

// Root of every polymorphic class of the system.
class TObject
{
public:
    TObject() = default;
    virtual ~TObject();

    static const TClassInfo& ClassInfo();
    virtual const TClassInfo& ClassType() const;

    QString ClassName() const { return ClassType().Name(); }
    const TClassInfo* ClassParent() const { return ClassType().Parent(); }
    bool InheritsFrom(const TClassInfo& other) const { return ClassType().InheritsFrom(other); }
    bool InheritsFrom(const QString& className) const { return ClassType().InheritsFrom(className); }
};

// The classes registered by name, in registration order.
void RegisterClass(const TClassInfo& info);
// nullptr when no class of that name (ignoring ASCII case) is registered.
const TClassInfo* FindClass(const QString& className);
// Like FindClass, but raises EClassNotFound for an unknown name.
const TClassInfo& GetClass(const QString& className);
const QList<const TClassInfo*>& RegisteredClasses();

// Registers the classes of this library; called once at start-up.
void RegisterPlatformRtlClasses();

// Checked down-cast, as the original's `as`: nullptr stays nullptr, a wrong
// class raises EInvalidCast.
[[noreturn]] void RaiseInvalidCast(const TObject& object, const TClassInfo& target);

template <class T>
T* As(TObject* object)
{
    if (!object)
        return nullptr;
    if (!object->InheritsFrom(T::ClassInfo()))
        RaiseInvalidCast(*object, T::ClassInfo());
    return static_cast<T*>(object);
}
