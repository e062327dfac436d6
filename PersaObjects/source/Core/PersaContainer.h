#pragma once

// Containers: attributes that hold a list of persistent objects. Parts own
// their objects, which live inside the owner (embedded) or in their own
// storage (external); references designate independent objects and load
// them on demand. Every list change is reported to the owning object before
// and after it; every check runs before anything changes.

#include "PersaComplex.h"

#include <QList>
#include <functional>
#include <memory>

class TPersaObjectReferenceList;

// Negative, 0 or positive; `holder` is the container's owner.
using TPersaSortCompare = std::function<int(TPersaObject* holder, TPersaObject* obj1, TPersaObject* obj2)>;

class TPersaContainer : public TPersaComplex
{
    TAVORIN_CLASS_INFO

public:
    using TPersaComplex::TPersaComplex;
    ~TPersaContainer() override;

    int Count() const { return GetCount(); }
    // Checked; loads external parts and references on demand.
    TPersaObject* Items(int index) { return GetItems(index); }
    TPersaObject* GetItems(int index);
    void SetItems(int index, TPersaObject* object);
    // The item is in memory (nothing is loaded); the index is checked.
    bool HasItem(int index)
    {
        CheckIndex(index);
        return GetInstances(index) != nullptr;
    }

    // Add, Insert and SetItems take over the caller's reference to a part;
    // a references container takes its own.
    int Add(TPersaObject* object);
    void Insert(int index, TPersaObject* object);
    int AddReference(const QString& objectClassName, const QString& objectId);
    void Delete(int index);
    int Remove(TPersaObject* object);
    void Clear();
    void Exchange(int index1, int index2);
    void Move(int curIndex, int newIndex);
    int IndexOf(TPersaObject* object) { return InternalIndexOf(object); }
    int IndexOfInstance(TPersaObject* object) { return InternalIndexOfInstance(object); }
    // Items that are changed (loading them).
    int ChangeCount();
    void Sort(const TPersaSortCompare& compare);

    bool isExmbedded() const;
    bool isExternal() const;
    bool isVirtual() const;

    void SaveObjectsToStream(TStream* stream);
    virtual void LoadObjectsFromStream(TStream* stream);

    bool GetIsDefault() const override { return Count() == 0; }
    void Reset() override { Clear(); }
    void ValidateObject(TPersaObject* object) override;
    bool AttachObject(TPersaObject* object) override { return Add(object) != -1; }
    bool DetachObject(TPersaObject* object) override { return Remove(object) != -1; }

protected:
    virtual int GetCount() const = 0;
    virtual TPersaObject* GetInstances(int index) = 0;
    virtual int InternalAdd(TPersaObject* object) = 0;
    virtual int InternalAddReference(const QString& objectClassName, const QString& objectId) = 0;
    virtual void InternalClear() = 0;
    virtual void InternalDelete(int index) = 0;
    virtual TPersaObject* InternalGetItems(int index) = 0;
    virtual int InternalIndexOf(TPersaObject* object) = 0;
    virtual int InternalIndexOfInstance(TPersaObject* object) = 0;
    virtual void InternalExchange(int index1, int index2) = 0;
    virtual void InternalInsert(int index, TPersaObject* object) = 0;
    virtual void InternalMove(int curIndex, int newIndex) = 0;
    virtual void InternalSetItems(int index, TPersaObject* object) = 0;
    // An object read from a blob stream was just added; a references
    // container gives back the reader's count.
    virtual void LoadedObjectAdded(TPersaObject*) {}
    // Add and InternalAdd take over the caller's reference (parts).
    virtual bool TakesOverItems() const { return true; }
    // Adds an object that the caller made; when the Add fails, the object
    // is freed unless the container already holds it.
    void AddCreated(TPersaObject* object);

    void CheckIndex(int index) const;
    TPersaStorageKind StorageKind() const;
    void BeforeChange(TPersaContentChangeType changeType, int index, TPersaObject* object);
    void AfterChange(TPersaContentChangeType changeType, int index, TPersaObject* object);

private:
    void QuickSort(int left, int right, const TPersaSortCompare& compare);
};

class TPersaParts : public TPersaContainer
{
    TAVORIN_CLASS_INFO

public:
    TPersaParts(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaParts() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atParts; }
    void SetAllowOwned(bool value) { FAllowOwned = value; }
    bool GetAllowOwned() const override { return FAllowOwned; }
    // Non-embedded: the loaded object is released, the entry stays.
    void DestroyObject(int index);
    bool DestroyObject(TPersaObject* object);

    bool GetIsChanged() const override;
    void Unchanged() override;
    void ValidateObject(TPersaObject* object) override;
    void Assign(const TPersistent* source) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    int GetCount() const override;
    TPersaObject* GetInstances(int index) override;
    int InternalAdd(TPersaObject* object) override;
    int InternalAddReference(const QString& objectClassName, const QString& objectId) override;
    void InternalClear() override;
    void InternalDelete(int index) override;
    TPersaObject* InternalGetItems(int index) override;
    int InternalIndexOf(TPersaObject* object) override;
    int InternalIndexOfInstance(TPersaObject* object) override;
    void InternalExchange(int index1, int index2) override;
    void InternalInsert(int index, TPersaObject* object) override;
    void InternalMove(int curIndex, int newIndex) override;
    void InternalSetItems(int index, TPersaObject* object) override;

private:
    bool Embedded() const;
    void ReleaseLoaded(TPersaObjectReference* reference);
    QList<TPersaObjectReference*>& References();

    bool FAllowOwned = false;
    std::unique_ptr<QList<TPersaObjectReference*>> FObjectReferenceList;
    QList<TPersaObject*> FObjectList;
};

class TPersaReferences : public TPersaContainer
{
    TAVORIN_CLASS_INFO

public:
    TPersaReferences(TPersaAbstractObject* owner = nullptr, TCollectionItem* metadata = nullptr);
    ~TPersaReferences() override;

    TPersaAttributeType GetAttributeType() const override { return TPersaAttributeType::atReferences; }
    void SetAllowOwned(bool value) { FAllowOwned = value; }
    bool GetAllowOwned() const override { return FAllowOwned; }
    void SetConnector(TPersaConnector* value) { FConnector = value; }
    TPersaConnector* GetConnector() const override;
    TPersaObjectReference* RefItems(int index);
    void DestroyObject(int index);
    bool DestroyObject(TPersaObject* object);
    // The references alone, without the objects, in the connector's blob
    // stream format.
    void SaveReferencesToStream(TStream* stream);
    void LoadReferencesFromStream(TStream* stream);

    void ValidateObject(TPersaObject* object) override;
    void Assign(const TPersistent* source) override;
    void ReadObject(TPersaReader& reader) override;
    void WriteObject(TPersaWriter& writer) override;

protected:
    bool ItemHasInstance(int index);
    int GetCount() const override;
    TPersaObject* GetInstances(int index) override;
    int InternalAdd(TPersaObject* object) override;
    int InternalAddReference(const QString& objectClassName, const QString& objectId) override;
    void InternalClear() override;
    void InternalDelete(int index) override;
    TPersaObject* InternalGetItems(int index) override;
    int InternalIndexOf(TPersaObject* object) override;
    int InternalIndexOfInstance(TPersaObject* object) override;
    void InternalExchange(int index1, int index2) override;
    void InternalInsert(int index, TPersaObject* object) override;
    void InternalMove(int curIndex, int newIndex) override;
    void InternalSetItems(int index, TPersaObject* object) override;
    void LoadedObjectAdded(TPersaObject* object) override { object->Release(); }
    bool TakesOverItems() const override { return false; }

private:
    TPersaObjectReferenceList& List();
    // A new entry set to the class name and Id; removed again on failure.
    void AppendReference(const QString& objectClassName, const QString& objectId);

    bool FAllowOwned = false;
    TPersaConnector* FConnector = nullptr;
    std::unique_ptr<TPersaObjectReferenceList> FObjectReferenceList;
};

void RegisterPersaContainerClasses();
