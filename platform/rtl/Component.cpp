#include "Component.h"

#include "Exceptions.h"
#include "ObjectHandles.h"
#include "Reflection.h"
#include "Strings.h"

const TClassInfo& TComponent::ClassInfo()
{
    // Name is written by the form writer itself, hence not stored as a property.
    static const TClassInfo info(TClassInfoBuilder<TComponent>("TComponent")
                                     .Parent<TPersistent>()
                                     .Factory<TComponent*>()
                                     .Property("Name", &TComponent::Name, &TComponent::SetName)
                                     .Stored(false)
                                     .Property("Tag", &TComponent::Tag, &TComponent::SetTag)
                                     .Default(0));
    return info;
}

bool IsValidComponentName(const QString& name)
{
    if (name.isEmpty())
        return false;
    auto isAlpha = [](QChar c) {
        return (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || c == QLatin1Char('_');
    };
    if (!isAlpha(name[0]))
        return false;
    for (QChar c : name)
        if (!isAlpha(c) && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
    return true;
}

TComponent::TComponent(TComponent* owner)
{
    if (owner)
        owner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Nobody may reach this component through a handle while it is taken apart.
    ReleaseObjectHandle(this);
    Destroying();
    RemoveFreeNotifications();
    DestroyComponents();
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= FComponents.size())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FComponents[index];
}

int TComponent::ComponentIndex() const
{
    return FOwner ? int(FOwner->FComponents.indexOf(const_cast<TComponent*>(this))) : -1;
}

void TComponent::SetComponentIndex(int index)
{
    if (!FOwner)
        return;
    const int current = ComponentIndex();
    if (current < 0)
        return;
    const int last = int(FOwner->FComponents.size()) - 1;
    if (index < 0)
        index = 0;
    if (index > last)
        index = last;
    if (index != current)
        FOwner->FComponents.move(current, index);
}

TComponent* TComponent::FindComponent(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (TComponent* c : FComponents)
        if (SameText(c->FName, name))
            return c;
    return nullptr;
}

void TComponent::SetName(const QString& newName)
{
    if (FName == newName)
        return;
    if (!newName.isEmpty() && !IsValidComponentName(newName))
        throw EComponentError(QStringLiteral("'%1' is not a valid component name").arg(newName));
    if (FOwner)
        FOwner->ValidateRename(this, FName, newName);
    else
        ValidateRename(nullptr, FName, newName);
    FName = newName;
}

void TComponent::ValidateRename(TComponent* component, const QString& curName, const QString& newName) const
{
    if (component && !SameText(curName, newName) && component->FOwner == this && FindComponent(newName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(newName));
}

void TComponent::InsertComponent(TComponent* component)
{
    if (!component || component->FOwner == this)
        return;
    // Checked before the component leaves its old owner, so that a clash
    // leaves it where it was.
    if (FindComponent(component->FName))
        throw EComponentError(QStringLiteral("A component named %1 already exists").arg(component->FName));
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    ValidateRename(component, QString(), component->FName);
    Insert(component);
    if (FComponentState.Contains(TComponentStateFlag::csDesigning))
        component->SetDesigning(true);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    if (!component || component->FOwner != this)
        return;
    Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    FComponents.append(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component)
{
    FComponents.removeOne(component);
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    while (!FComponents.isEmpty()) {
        TComponent* last = FComponents.last();
        // A component others asked to hear about (an image list a menu of
        // the same owner shows) tells them it goes, so that none of them
        // keeps it after it is freed.
        if (last->FComponentState.Contains(TComponentStateFlag::csFreeNotification))
            RemoveComponent(last);
        else
            Remove(last);
        delete last;
    }
}

void TComponent::Destroying()
{
    if (FComponentState.Contains(TComponentStateFlag::csDestroying))
        return;
    FComponentState.Include(TComponentStateFlag::csDestroying);
    for (TComponent* c : FComponents)
        c->Destroying();
}

void TComponent::FreeNotification(TComponent* component)
{
    if (!component || component == this)
        return;
    if (!FOwner || component->FOwner != FOwner) {
        if (!FFreeNotifies.contains(component)) {
            FFreeNotifies.append(component);
            component->FreeNotification(this);
        }
    }
    FComponentState.Include(TComponentStateFlag::csFreeNotification);
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
    if (!component)
        return;
    RemoveNotification(component);
    component->RemoveNotification(this);
}

void TComponent::RemoveNotification(TComponent* component)
{
    // Only the last link going clears the mark: components of one owner
    // keep no links to each other, and their owner's news of some other
    // sibling leaving must not make this one forget that it is watched.
    if (FFreeNotifies.removeOne(component) && FFreeNotifies.isEmpty())
        FComponentState.Exclude(TComponentStateFlag::csFreeNotification);
}

void TComponent::RemoveFreeNotifications()
{
    // The link is dropped before the call, so a handler that does not pass
    // the news on to the base cannot keep this loop going.
    while (!FFreeNotifies.isEmpty()) {
        TComponent* other = FFreeNotifies.takeLast();
        other->RemoveNotification(this);
        other->Notification(this, TOperation::opRemove);
    }
    FComponentState.Exclude(TComponentStateFlag::csFreeNotification);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
    if (operation == TOperation::opRemove && component)
        RemoveFreeNotification(component);
    // A handler may remove components meanwhile: the index is kept in range.
    for (int i = int(FComponents.size()) - 1; i >= 0; --i) {
        if (i >= FComponents.size())
            i = int(FComponents.size()) - 1;
        if (i < 0)
            break;
        FComponents[i]->Notification(component, operation);
    }
}

void TComponent::SetSubComponent(bool isSubComponent)
{
    if (isSubComponent)
        FComponentStyle.Include(TComponentStyleFlag::csSubComponent);
    else
        FComponentStyle.Exclude(TComponentStyleFlag::csSubComponent);
}

void TComponent::SetDesigning(bool designing, bool setChildren)
{
    if (designing)
        FComponentState.Include(TComponentStateFlag::csDesigning);
    else
        FComponentState.Exclude(TComponentStateFlag::csDesigning);
    if (setChildren)
        for (TComponent* c : FComponents)
            c->SetDesigning(designing, true);
}

void TComponent::BeginReading()
{
    FComponentState.Include(TComponentStateFlag::csLoading);
    FComponentState.Include(TComponentStateFlag::csReading);
}

void TComponent::EndReading()
{
    FComponentState.Exclude(TComponentStateFlag::csReading);
}

void TComponent::Loaded()
{
    FComponentState.Exclude(TComponentStateFlag::csLoading);
}
