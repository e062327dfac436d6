#pragma once

// Updaters of the external dictionary: for one step from a repository
// version to a database version, the objects to create, upgrade or delete
// in the database. The Id is the two versions, so that there is one
// updater per pair.

#include "BvDictTrigger.h"
#include "PersaContainer.h"

// One object of an updater, by class name and Id, with its operation.
class TBvDictUpdaterDetails : public TBvDictTriggerType
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictUpdaterDetails(TPersaConnector* connector = nullptr) : TBvDictTriggerType(connector) {}

    TPersaString* _ObjectClassName = nullptr;
    TPersaString* _ObjectId = nullptr;
    TPersaString* _Operation = nullptr;

    QString ObjectClassName() const { return _ObjectClassName->GetValue(); }
    void SetObjectClassName(const QString& value) { _ObjectClassName->SetValue(value); }
    QString ObjectId() const { return _ObjectId->GetValue(); }
    void SetObjectId(const QString& value) { _ObjectId->SetValue(value); }
    QString Operation() const { return _Operation->GetValue(); }
    void SetOperation(const QString& value) { _Operation->SetValue(value); }

    // "New", "Upgrade", "Delete".
    static QString OperationStr(TUpdateOperation operation);
    // The operation of one of those texts (ASCII case ignored); Exception
    // "Operation %s is not corrent" for any other text.
    static TUpdateOperation StrOperation(const QString& operation);
};

class TBvDictUpdater : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictUpdater(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    // A new updater of the pair on the connector; the caller owns it.
    static TBvDictUpdater* CreateUpdater(const QString& dictVersion, const QString& dbVersion,
                                         TPersaConnector* connector);
    // The two versions joined by "-".
    static QString CalcId(const QString& repositoryVersion, const QString& databaseVersion);

    TPersaString* _RepositoryVersion = nullptr;
    TPersaString* _DatabaseVersion = nullptr;
    TPersaParts* _Details = nullptr;

    // Each setter also makes the Id that of the two current versions.
    QString RepositoryVersion() const { return _RepositoryVersion->GetValue(); }
    void SetRepositoryVersion(const QString& value);
    QString DatabaseVersion() const { return _DatabaseVersion->GetValue(); }
    void SetDatabaseVersion(const QString& value);

    // Add, Insert and SetDetails take over the caller's reference.
    int AddDetail(TBvDictUpdaterDetails* item);
    void InsertDetail(int index, TBvDictUpdaterDetails* item);
    void DeleteDetail(int index);
    int RemoveDetail(TBvDictUpdaterDetails* item);
    int IndexOfDetail(TBvDictUpdaterDetails* item) const;
    void ClearDetails();
    TBvDictUpdaterDetails* GetDetails(int index) const;
    void SetDetails(int index, TBvDictUpdaterDetails* item);
    int DetailCount() const { return _Details->Count(); }

    // A new entry, filled before it joins the list: an entry that cannot be
    // filled is freed and the list stays as it was. Entries already there
    // are not looked at.
    void AddDetailObject(const QString& className, const QString& objectId, TUpdateOperation operation);
    // Some entry has that class name, Id and operation (ASCII case ignored).
    bool OperationExists(const QString& className, const QString& objectId, TUpdateOperation operation) const;

private:
    void updateId();
};
