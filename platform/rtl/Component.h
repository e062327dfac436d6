#pragma once

#include "Persistent.h"
#include "Set.h"

#include <QList>
#include <QString>
#include <cstdint>

enum class TComponentStateFlag {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
TAVORIN_ENUM_NAMES(TComponentStateFlag, "csLoading", "csReading", "csWriting", "csDestroying",
                   "csDesigning", "csAncestor", "csUpdating", "csFixups", "csFreeNotification",
                   "csInline", "csDesignInstance");
using TComponentState = TSet<TComponentStateFlag>;

enum class TComponentStyleFlag { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
TAVORIN_ENUM_NAMES(TComponentStyleFlag, "csInheritable", "csCheckPropAvail", "csSubComponent",
                   "csTransient");
using TComponentStyle = TSet<TComponentStyleFlag>;

enum class TOperation { opInsert, opRemove };
TAVORIN_ENUM_NAMES(TOperation, "opInsert", "opRemove");

// A named object with an owner. The owner frees the components it owns, in
// reverse creation order, when it is destroyed. Components that refer to
// one another without sharing an owner ask for a free notification, so that
// each learns (Notification with opRemove) when the other goes away.
//
// Notification(X, opRemove) sent while X is being destroyed comes from X's
// TComponent destructor: by then X is no more than a TComponent, so a
// handler compares it by address and never uses it further.
class TComponent : public TPersistent
{
    TAVORIN_CLASS_INFO

public:
    explicit TComponent(TComponent* owner = nullptr);
    ~TComponent() override;
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() const override { return FOwner; }

    const QString& Name() const { return FName; }
    // An empty name or an identifier (ASCII letters, digits and "_", not
    // starting with a digit), else EComponentError "'%s' is not a valid
    // component name"; unique among the owner's components ignoring case,
    // else EComponentError "A component named %s already exists".
    void SetName(const QString& newName);
    int64_t Tag() const { return FTag; }
    void SetTag(int64_t tag) { FTag = tag; }

    // Owned components, in the order they were inserted.
    int ComponentCount() const { return int(FComponents.size()); }
    TComponent* Components(int index) const;
    // Position in the owner's list (-1 without owner); setting it moves the
    // component within that list.
    int ComponentIndex() const;
    void SetComponentIndex(int index);
    // The owned component of that name, ignoring ASCII case; nullptr for an
    // empty name or none.
    TComponent* FindComponent(const QString& name) const;

    // Takes ownership of `component`, taking it from its former owner;
    // EComponentError "A component named %s already exists" (and no move)
    // when an owned component has its name.
    void InsertComponent(TComponent* component);
    // Gives up ownership of `component` (it is not destroyed).
    void RemoveComponent(TComponent* component);
    // Destroys every owned component, last first.
    void DestroyComponents();

    // Asks that `component` be told (Notification with opRemove) when this
    // component is destroyed, and this one when `component` is. Components of
    // one owner need no request: the owner tells all its components.
    void FreeNotification(TComponent* component);
    void RemoveFreeNotification(TComponent* component);

    const TComponentState& ComponentState() const { return FComponentState; }
    const TComponentStyle& ComponentStyle() const { return FComponentStyle; }
    // A component created by another as a part of it (stored with it).
    void SetSubComponent(bool isSubComponent);
    // Marks this component and, optionally, its owned ones as being designed.
    void SetDesigning(bool designing, bool setChildren = true);

    // Reading from a stored form: BeginReading marks csLoading and
    // csReading, EndReading clears csReading; Loaded, once everything is
    // read, clears csLoading.
    void BeginReading();
    void EndReading();
    virtual void Loaded();

    QString GetNamePath() const override { return FName; }

    // Sets csDestroying on this component and every owned one.
    void Destroying();

protected:
    // Tells of a component inserted into or removed from the owner chain,
    // or one that is being destroyed after a free notification request. The
    // base drops its free-notification link to a removed component and
    // passes the news on to every owned component.
    virtual void Notification(TComponent* component, TOperation operation);
    // Raises EComponentError when `newName` would clash with an owned
    // component other than `component`.
    virtual void ValidateRename(TComponent* component, const QString& curName, const QString& newName) const;

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);
    void RemoveNotification(TComponent* component);
    void RemoveFreeNotifications();

    TComponent* FOwner = nullptr;
    QString FName;
    int64_t FTag = 0;
    QList<TComponent*> FComponents;
    QList<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
    TComponentStyle FComponentStyle{TComponentStyleFlag::csInheritable};
};

// True for an identifier: an ASCII letter or "_" first, then letters, digits and "_".
bool IsValidComponentName(const QString& name);
