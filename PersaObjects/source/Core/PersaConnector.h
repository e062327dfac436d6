#pragma once

// The connector through which persistent objects reach a store: it owns the
// broker (the storage strategy), the object stores with their caches, the
// nesting of transactions with the objects enlisted in them, the rules for
// new Ids and the database build. Connection definitions describe how to
// make a connector.

#include "Component.h"
#include "List.h"
#include "PersaCache.h"
#include "PersaScheme.h"
#include "PersaStreamable.h"
#include "PersaTypes.h"

#include <QList>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class TPersaBroker;
class TPersaConnector;
class TPersaDBBuildCommand;
class TPersaMetadata;
class TPersaObject;
class TPersaQuery;

using TPersaSchemeEvent = std::function<void(TObject* sender, TPersaScheme* scheme)>;
using TPersaGenerateIdEvent = std::function<void(TObject* sender, TPersaObject* object, QString& id)>;

// The key texts of an object joined into one Id: "|" between the parts, and
// "\" before every "|" or "\" inside a part, so that distinct keys never
// give one Id. Empty parts keep their place.
QString PersaJoinKeyTexts(const QStringList& texts);

class TPersaConnector : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaConnector(TComponent* owner = nullptr);
    // Client stores abandon their objects; the connector stops being the default.
    ~TPersaConnector() override;

    // Connection.
    bool Connected() { return GetConnected(); }
    void SetConnected(bool value);
    void Connect() { InternalConnect(); }
    void Disconnect() { InternalDisconnect(); }
    bool IsDefault() const;
    void SetIsDefault(bool value);

    TPersaBroker* Broker();
    QString DatabaseName() { return GetDatabaseName(); }
    bool DatabaseExists() { return GetDatabaseExists(); }
    bool DDLTransactionSupported() { return GetDDLTransactionSupported(); }

    bool UseTransactions() const { return FUseTransactions; }
    void SetUseTransactions(bool value) { FUseTransactions = value; }
    TPersaStreamFormat BlobStreamFormat() const { return FBlobStreamFormat; }
    virtual void SetBlobStreamFormat(TPersaStreamFormat value);
    int IdSize() const { return FIdSize; }
    void SetIdSize(int value) { FIdSize = value; }
    bool IdByPrimaryKey() const { return FIdByPrimaryKey; }
    void SetIdByPrimaryKey(bool value) { FIdByPrimaryKey = value; }
    TPersaDataType IdDataType() const { return FIdDataType; }
    void SetIdDataType(TPersaDataType value) { FIdDataType = value; }
    bool UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(bool value) { FUseUnicode = value; }
    int DefaultStatementCacheCapacity() const { return FDefaultStatementCacheCapacity; }
    void SetDefaultStatementCacheCapacity(int value) { FDefaultStatementCacheCapacity = value; }
    const TPersaSchemeEvent& BeforeBuildDatabase() const { return FBeforeBuildDatabase; }
    void SetBeforeBuildDatabase(const TPersaSchemeEvent& value) { FBeforeBuildDatabase = value; }
    const TPersaGenerateIdEvent& OnGenerateId() const { return FOnGenerateId; }
    void SetOnGenerateId(const TPersaGenerateIdEvent& value) { FOnGenerateId = value; }

    // Objects and stores.
    TPersaObjectStores* ObjectStores();
    TPersaObjectStore* EnsureObjectStore(const TClassInfo* objectClass);
    int ObjectCount();
    // Stores in collection order, each store's objects in key order;
    // EPersaError "Indice fuori dai limiti (%d)" outside them.
    TPersaObject* Objects(int index);
    void RegisterClient(TObject* client);
    void UnregisterClient(TObject* client);
    int ClientCount() const { return FClientList.size(); }
    TObject* Clients(int index) const { return FClientList.at(index); }
    bool InUse() const { return ClientCount() > 0; }

    // EPersaError "Funzionalità non supportata" when the broker gives none.
    // The caller owns the query.
    TPersaQuery* CreateQuery();
    // The Id of a new object (empty unless IdDataType is dtString).
    QString GenerateId(TPersaObject* object);

    // Transactions. Only the outermost commit or rollback reaches the
    // database and settles the enlisted objects. A rollback at an inner
    // level marks the transaction rollback-only: the outermost commit then
    // rolls back and raises EPersaError, so work that an inner level undid
    // is never committed.
    void StartTransaction();
    void CommitTransaction();
    void RollbackTransaction();
    bool InTransaction() const { return FTransactionLevel > 0; }
    int TransactionLevel() const { return FTransactionLevel; }
    bool RollbackOnly() const { return FRollbackOnly; }
    int AddTransactedObject(TPersaObject* object);
    int RemoveTransactedObject(TPersaObject* object);

    // Database.
    void CreateDatabase();
    // Owned by the caller.
    TPersaScheme* CreateScheme(TPersaModel* model) { return InternalCreateScheme(model); }
    // The global model when nullptr.
    void BuildDatabase(TPersaModel* model);
    void BuildDatabase(std::initializer_list<const TClassInfo*> classes);

    static void RegisterClass(const TClassInfo& connectorClass);
    static void UnregisterClass(const TClassInfo& connectorClass);

protected:
    virtual TPersaBroker* CreateBroker() = 0;
    virtual bool GetConnected();
    virtual bool GetDatabaseExists();
    virtual QString GetDatabaseName();
    virtual bool GetDDLTransactionSupported();
    virtual void InternalBuildDatabase(TPersaScheme* scheme);
    virtual void InternalConnect() = 0;
    virtual void InternalCommitTransaction();
    virtual void InternalCreateDatabase();
    virtual TPersaQuery* InternalCreateQuery();
    virtual TPersaScheme* InternalCreateScheme(TPersaModel* model) = 0;
    virtual void InternalDisconnect() = 0;
    virtual QString InternalGenerateId(TPersaObject* object);
    virtual QString GenerateIdFor(TPersaObject* object);
    virtual void InternalRollbackTransaction();
    virtual void InternalStartTransaction();

private:
    void EndTransaction(bool commit);

    std::unique_ptr<TPersaBroker> FBroker;
    QList<TObject*> FClientList;
    std::unique_ptr<TPersaObjectStores> FObjectStores;
    int FTransactionLevel = 0;
    bool FRollbackOnly = false;
    QList<TPersaObject*> FTransactedObjectList;
    bool FUseTransactions = true;
    TPersaSchemeEvent FBeforeBuildDatabase;
    TPersaStreamFormat FBlobStreamFormat = TPersaStreamFormat::sfBinary;
    TPersaGenerateIdEvent FOnGenerateId;
    int FIdSize = 32;
    bool FIdByPrimaryKey = false;
    TPersaDataType FIdDataType = TPersaDataType::dtString;
    bool FUseUnicode = false;
    int FDefaultStatementCacheCapacity = 0;
};

class TPersaBroker : public TPersaStreamable
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaBroker(TPersaConnector* connector = nullptr);
    ~TPersaBroker() override;

    // EPersaError "Connettore non assegnato" without one.
    TPersaConnector* Connector() const;
    QString DatabaseName() const { return GetDatabaseName(); }

    bool StoreObject(TPersaObject* object, TPersaConflictAction conflictAction)
    {
        return InternalStoreObject(object, conflictAction);
    }
    bool RetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction conflictAction,
                        TPersaAbstractObjectData* objectData)
    {
        return InternalRetrieveObject(object, objectId, conflictAction, objectData);
    }
    bool DisposeObject(TPersaObject* object, TPersaConflictAction conflictAction)
    {
        return InternalDisposeObject(object, conflictAction);
    }
    TPersaQuery* CreateQuery() { return InternalCreateQuery(); }
    void BuildDatabase(TPersaScheme* scheme) { InternalBuildDatabase(scheme); }

    virtual TPersaCatalog* CreateCatalog(TPersaScheme* scheme);
    virtual const TClassInfo* GetCatalogClass();
    bool IsCatalogSupported();
    virtual TPersaDBBuildCommand* CreateDBBuildCommand(TPersaDBBuildCommandType commandType);
    // A scheme read through the broker's catalog, owned by the caller;
    // Exception "Catalogo non definito per %s" when there is no catalog.
    virtual TPersaScheme* ReadDatabaseScheme(const TPersaWarningEvent& warningEventHandler);
    static void SetObjectUpdateCount(TPersaObject* object, int value);

protected:
    virtual QString GetDatabaseName() const;
    virtual void InternalBuildDatabase(TPersaScheme* scheme);
    virtual TPersaQuery* InternalCreateQuery();
    virtual bool InternalDisposeObject(TPersaObject* object, TPersaConflictAction conflictAction) = 0;
    virtual bool InternalRetrieveObject(TPersaObject* object, const QString& objectId,
                                        TPersaConflictAction conflictAction, TPersaAbstractObjectData* objectData) = 0;
    virtual bool InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction) = 0;

private:
    TPersaConnector* FConnector;
};

class TPersaDBBuildCommand : public TObject
{
    TAVORIN_CLASS_INFO

public:
    TPersaDBBuildCommand(TPersaDBBuildCommandType commandType, TPersaConnector* connector);
    ~TPersaDBBuildCommand() override;
    TPersaDBBuildCommand(const TPersaDBBuildCommand&) = delete;
    TPersaDBBuildCommand& operator=(const TPersaDBBuildCommand&) = delete;

    TPersaDBBuildCommandType CommandType() const { return FCommandType; }
    QString Description() const { return GetDescription(); }
    TPersaMetadata* OldMetadata() const { return FOldMetadata; }
    void SetOldMetadata(TPersaMetadata* value) { FOldMetadata = value; }
    TPersaMetadata* NewMetadata() const { return FNewMetadata; }
    void SetNewMetadata(TPersaMetadata* value) { FNewMetadata = value; }
    // The command's connector, else the default connector.
    TPersaConnector* Connector() const;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value) { FEnabled = value; }

    // An Exception that ExecuteError accepts is swallowed.
    void Execute();

protected:
    virtual void InternalExecute() = 0;
    virtual QString GetDescription() const;
    virtual bool ExecuteError(const Exception& e);

private:
    bool FEnabled;
    TPersaDBBuildCommandType FCommandType;
    TPersaMetadata* FOldMetadata = nullptr;
    TPersaMetadata* FNewMetadata = nullptr;
    TPersaConnector* FConnector;
};

class TPersaUnsupportedDBBuildCommand : public TPersaDBBuildCommand
{
    TAVORIN_CLASS_INFO

public:
    using TPersaDBBuildCommand::TPersaDBBuildCommand;

protected:
    // EPersaDBBuildError "Lo step "%s" di creazione del database non è supportato".
    void InternalExecute() override;
};

class TPersaConnectionDef : public TPersaCollectionItem
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaConnectionDef(TCollection* collection = nullptr);
    ~TPersaConnectionDef() override;

    bool IsBuilt() const { return FIsBuilt; }
    void SetIsBuilt(bool value) { FIsBuilt = value; }
    TPersaStreamFormat BlobStreamFormat() const { return FBlobStreamFormat; }
    void SetBlobStreamFormat(TPersaStreamFormat value) { FBlobStreamFormat = value; }
    int IdSize() const { return FIdSize; }
    void SetIdSize(int value) { FIdSize = value; }
    TPersaDataType IdDataType() const { return FIdDataType; }
    void SetIdDataType(TPersaDataType value) { FIdDataType = value; }
    bool UseUnicode() const { return FUseUnicode; }
    void SetUseUnicode(bool value) { FUseUnicode = value; }
    int DefaultStatementCacheCapacity() const { return FDefaultStatementCacheCapacity; }
    void SetDefaultStatementCacheCapacity(int value) { FDefaultStatementCacheCapacity = value; }

    QString Caption() { return GetCaption(); }
    // A connector of ConnectorClass, initialised; owned by the caller.
    TPersaConnector* CreateConnector(TComponent* owner);
    virtual void InitConnector(TPersaConnector* connector);
    void TestConnection();

    virtual QString ConnectionTypeName() const = 0;
    virtual const TClassInfo& ConnectorClass() const = 0;
    virtual bool Edit() = 0;

protected:
    // The DatabaseName of a connector made for the purpose.
    virtual QString GetCaption();

private:
    bool FIsBuilt = false;
    TPersaStreamFormat FBlobStreamFormat = TPersaStreamFormat::sfBinary;
    int FIdSize = 32;
    TPersaDataType FIdDataType = TPersaDataType::dtString;
    bool FUseUnicode = false;
    int FDefaultStatementCacheCapacity = 0;
};

class TPersaConnectionDefs : public TPersaCollection
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaConnectionDefs(const TClassInfo& itemClass);
    ~TPersaConnectionDefs() override;

    TPersaConnectionDef* Items(int index) const;
};
