/*
 * Implements the run-time class references and the registry that finds them by name. A TClassInfo
 * points to its parent, so ancestry tests walk that chain by address or by name. The registry
 * keeps one list for order and one hash for lookup, and RegisterClass fills both together.
 * FindClass and GetClass see only what was registered before the call.
 */
#include "Object.h"

#include "Collection.h"
#include "Component.h"
#include "Exceptions.h"
#include "Graphics.h"
#include "ObjectHandles.h"
#include "Reflection.h"
#include "Strings.h"

#include <QHash>
#include <QList>

TClassInfo::TClassInfo(QString name, const TClassInfo* parent, Factory factory)
    : FName(std::move(name)), FParent(parent), FFactory(std::move(factory))
{
    // Needed even without published members of its own: this is where the parent's member lists
    // are taken over.
    LinkMembers();
}

bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    // Starts at this class itself, so a class inherits from itself; the root's null parent ends
    // the walk.
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (c == &other)
            return true;
    return false;
}

bool TClassInfo::InheritsFrom(const QString& className) const
{
    for (const TClassInfo* c = this; c; c = c->FParent)
        if (SameText(c->FName, className))
            return true;
    return false;
}

TObject* TClassInfo::Create() const
{
    return FFactory ? FFactory() : nullptr;
}

TObject::~TObject()
{
    // Drops the handle before the address can be reused, so an old handle cannot reach a new
    // object there.
    ReleaseObjectHandle(this);
}

const TClassInfo& TObject::ClassInfo()
{
    static const TClassInfo info(QStringLiteral("TObject"), nullptr, [] { return new TObject; });
    return info;
}

const TClassInfo& TObject::ClassType() const
{
    return ClassInfo();
}

namespace {

struct ClassRegistry
{
    QList<const TClassInfo*> ordered;
    QHash<QString, const TClassInfo*> byName; // key: ASCII upper-cased name
};

ClassRegistry& registry()
{
    static ClassRegistry r;
    return r;
}

} // namespace

void RegisterClass(const TClassInfo& info)
{
    ClassRegistry& r = registry();
    const QString key = UpperCase(info.Name());
    auto it = r.byName.constFind(key);
    if (it != r.byName.constEnd()) {
        // Registering the same descriptor again does nothing. A second descriptor whose name
        // differs only in ASCII case, such as TFoo and TFOO, raises the error.
        if (*it == &info)
            return;
        throw EClassRegistrationError(
            QStringLiteral("A class named %1 is already registered").arg(info.Name()));
    }
    r.byName.insert(key, &info);
    r.ordered.append(&info);
}

const TClassInfo* FindClass(const QString& className)
{
    const ClassRegistry& r = registry();
    return r.byName.value(UpperCase(className), nullptr);
}

const TClassInfo& GetClass(const QString& className)
{
    if (const TClassInfo* info = FindClass(className))
        return *info;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(className));
}

const QList<const TClassInfo*>& RegisteredClasses()
{
    return registry().ordered;
}

void RegisterPlatformRtlClasses()
{
    // The order of these calls is the order RegisteredClasses reports.
    RegisterClass(TObject::ClassInfo());
    RegisterClass(TPersistent::ClassInfo());
    RegisterClass(TComponent::ClassInfo());
    RegisterClass(TCollectionItem::ClassInfo());
    RegisterClass(TCollection::ClassInfo());
    RegisterClass(TOwnedCollection::ClassInfo());
    RegisterClass(TPicture::ClassInfo());
    RegisterClass(TGraphic::ClassInfo());
    for (const TClassInfo* graphic : {&TBitmap::ClassInfo(), &TPngImage::ClassInfo(), &TJPEGImage::ClassInfo(),
                                      &TGIFImage::ClassInfo(), &TMetafile::ClassInfo(), &TIcon::ClassInfo()})
        RegisterClass(*graphic);
}

void RaiseInvalidCast(const TObject& object, const TClassInfo& target)
{
    throw EInvalidCast(QStringLiteral("Invalid class typecast: %1 is not a %2")
                           .arg(object.ClassName(), target.Name()));
}
