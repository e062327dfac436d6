#pragma once

// The abstract query: a PQL command text and the objects it selects. The
// concrete query of a broker implements the internal operations; the base
// selects nothing.

#include "Component.h"
#include "PersaTypes.h"

#include <QList>
#include <QString>

class TParams;
class TPersaConnector;
class TPersaObject;
class TPersaPQLObject;

class TPersaQuery : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaQuery(TPersaConnector* connector = nullptr);
    ~TPersaQuery() override;

    const QString& Command() const { return FCommand; }
    // A new text is stored and translated at once; the same text does nothing.
    void SetCommand(const QString& value);
    TPersaConnector* Connector() const { return FConnector; }
    int MaxCount() const { return FMaxCount; }
    void SetMaxCount(int value) { FMaxCount = value; }
    TPersaLoadMode RequestedLoadMode() const { return FRequestedLoadMode; }
    void SetRequestedLoadMode(TPersaLoadMode value) { FRequestedLoadMode = value; }
    TPersaLoadMode ActualLoadMode() const { return FActualLoadMode; }

    bool Active() { return GetActive(); }
    void SetActive(bool value);
    const TClassInfo& ObjectClass() { return GetObjectClass(); }
    QString ObjectClassName() { return GetObjectClassName(); }
    // Capped at MaxCount when that is not 0.
    int ObjectCount();
    // EPersaAccessError when the concrete query has no object at Index.
    TObject* Objects(int index);
    QString ObjectReferenceId(int index) { return InternalGetObjectReferenceId(index); }
    // The concrete query's parameter list (none here).
    TParams* Params() { return GetParams(); }
    void SetParams(TParams* value) { SetParamsValue(value); }
    // Adds to `params` every parameter of Command not yet there, in the order
    // of first appearance. The text argument is not read.
    void FetchParams(const QString& commandText, TParams* params);

    // Translates a command that is not empty, then opens.
    void Open();
    void Close();

    int AddObject(TObject* object) { return InternalAddObject(object); }
    void InsertObject(int index, TObject* object) { InternalInsertObject(index, object); }
    int RemoveObject(TObject* object) { return InternalRemoveObject(object); }
    int IndexOfObject(TObject* object) { return InternalIndexOfObject(object); }
    void RefreshObjects() { InternalRefreshObjects(); }
    void ReleaseObject(TObject* object) { InternalReleaseObject(object); }

    // Stores every fetched result object that is persistent.
    void ApplyChanges();
    bool HasChangedObject();
    bool HasObject(TObject* object);
    // Appends every result object; EInvalidCast for one that is no persistent object.
    void GetObjectList(QList<TPersaObject*>& list);

protected:
    virtual bool GetActive();
    // The registered class named ObjectClassName (EClassNotFound otherwise).
    virtual const TClassInfo& GetObjectClass();
    // The result class name of the parsed command.
    virtual QString GetObjectClassName();
    virtual TParams* GetParams();
    virtual int InternalAddObject(TObject* object);
    virtual void InternalClose();
    virtual void InternalFetchParams(TParams* params);
    virtual int InternalGetObjectCount();
    virtual TObject* InternalGetObjects(int index);
    virtual int InternalIndexOfObject(TObject* object);
    virtual void InternalInsertObject(int index, TObject* object);
    virtual void InternalOpen();
    virtual void InternalRefreshObjects();
    virtual void InternalReleaseObject(TObject* object);
    virtual int InternalRemoveObject(TObject* object);
    // Whether the Index-th result is already in memory; true here.
    virtual bool ObjectFetched(int index);
    virtual void SetParamsValue(TParams* value);
    virtual void TranslateCommand();
    // "Query.Object[Index]".
    virtual QString InternalGetObjectReferenceId(int index);

    TPersaLoadMode FActualLoadMode = TPersaLoadMode::lmKeysFirst;

private:
    QString FCommand;
    TPersaConnector* FConnector = nullptr;
    int FMaxCount = 0;
    TPersaLoadMode FRequestedLoadMode = TPersaLoadMode::lmKeysFirst;
};
