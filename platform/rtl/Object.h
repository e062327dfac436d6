#pragma once

#include <QList>
#include <QString>
#include <functional>

class TObject;

// Run-time description of a class: its name, its parent and how to make one.
// Every reflected class owns exactly one instance, returned by its static
// ClassInfo(); a TClassInfo pointer therefore doubles as a class reference.
class TClassInfo
{
public:
    using Factory = std::function<TObject*()>;

    TClassInfo(QString name, const TClassInfo* parent, Factory factory = {});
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

private:
    QString FName;
    const TClassInfo* FParent;
    Factory FFactory;
};

// Declares the reflection hooks of a class derived from TObject; the matching
// ClassInfo() definition lives in the class's .cpp file.
#define TAVORIN_CLASS_INFO                                                    \
public:                                                                       \
    static const TClassInfo& ClassInfo();                                     \
    const TClassInfo& ClassType() const override { return ClassInfo(); }      \
                                                                              \
private:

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
