#pragma once

// The accessors of persistent objects, pointer lists and collections.

#include "PersaPresentation.h"

#include <QList>
#include <memory>

class TCollection;
class TList;
class TPersaContainer;
class TPersaObjectReference;

// Serves a persistent object: itself (amObject) or the objects of its
// container named ContainerName (amContent). Holds one reference on the
// subject; its view holds one object reference per object.
class TPersaObjectAccessor : public TPersaAccessor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaObjectAccessor(TObject* subject);
    ~TPersaObjectAccessor() override;
    static TPersaAccessorClass Class();
    static const TClassInfo* SubjectClass();
    TPersaObject* SubjectObject() const { return static_cast<TPersaObject*>(Subject()); }
    // EPersaError (the framework's container error) when it is missing.
    TPersaContainer* Container() const;

protected:
    TPersaConnector* GetConnector() const override;
    int InternalAddObject(TObject* object) override;
    void InternalApplyChanges() override;
    void InternalClear() override;
    bool InternalGetIsChanged() override;
    QString InternalGetObjectClassName() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfInstance(TObject* instance) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;

    void InternalAddToView(TObject* object) override;
    void InternalInsertInView(int index, TObject* object) override;
    TObject* InternalGetViewObjects(int index) override;
    int InternalRemoveFromView(TObject* object) override;
    int InternalViewIndexOfObject(TObject* object) override;
    int InternalViewIndexOfInstance(TObject* instance) override;
    int InternalViewCount() const override { return int(FReferences.size()); }
    void InternalClearView() override;

private:
    std::unique_ptr<TPersaObjectReference> MakeReference(TObject* object);

    TPersaObject* FHeldSubject = nullptr;
    QList<TPersaObjectReference*> FReferences;
};

// Serves a pointer list: its items in amContent, the list itself in amObject.
class TPersaListAccessor : public TPersaAccessor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaListAccessor(TObject* subject);
    static TPersaAccessorClass Class();
    static const TClassInfo* SubjectClass();
    TList* List() const;

protected:
    int InternalAddObject(TObject* object) override;
    void InternalClear() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
};

// Serves a collection: its items, in both modes.
class TPersaCollectionAccessor : public TPersaAccessor
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCollectionAccessor(TObject* subject);
    static TPersaAccessorClass Class();
    static const TClassInfo* SubjectClass();
    TCollection* Collection() const;

protected:
    // The items in both modes: the records are always the content.
    TPersaAccessMode GetMode() const override { return TPersaAccessMode::amContent; }
    int InternalAddObject(TObject* object) override;
    void InternalClear() override;
    TObject* InternalCreateObject() override;
    const TClassInfo* InternalGetObjectClass() override;
    int InternalGetObjectCount() override;
    TObject* InternalGetObjects(int index) override;
    int InternalIndexOfObject(TObject* object) override;
    int InternalInsertObject(int index, TObject* object) override;
    int InternalRemoveObject(TObject* object) override;
};
