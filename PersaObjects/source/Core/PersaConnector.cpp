/*
 * Implements the parts of a database connector that do not depend on the database: object stores
 * per class, Id generation, nested transactions and the building of a database from a model.
 * Database work goes to virtual Internal methods and to a broker created on demand, so a concrete
 * connector overrides those and leaves the bookkeeping here. Transactions nest by a counter, and
 * enlisted objects apply or restore their state once the outermost one ends. Build commands and
 * connection definitions complete it; a definition creates a connector and copies its settings
 * into it.
 */
#include "PersaConnector.h"

#include "Format.h"
#include "Guid.h"
#include "PersaMetadata.h"
#include "PersaObject.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "Reflection.h"

QString PersaJoinKeyTexts(const QStringList& texts)
{
    QStringList escaped;
    for (QString text : texts) {
        // Backslashes are doubled before the bars are escaped; in the other order the backslash
        // added for a bar would be doubled too. The texts "a|b" and "c" give "a\|b|c", while "a",
        // "b" and "c" give "a|b|c", so the two keys stay distinct.
        text.replace(u'\\', QStringLiteral("\\\\"));
        text.replace(u'|', QStringLiteral("\\|"));
        escaped << text;
    }
    return escaped.join(u'|');
}

// ---- TPersaConnector ------------------------------------------------------------------------

const TClassInfo& TPersaConnector::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaConnector>("TPersaConnector")
                                     .Parent<TComponent>()
                                     .Property("UseTransactions", &TPersaConnector::UseTransactions,
                                               &TPersaConnector::SetUseTransactions)
                                     .Default(true)
                                     .Property("BlobStreamFormat", &TPersaConnector::BlobStreamFormat,
                                               &TPersaConnector::SetBlobStreamFormat)
                                     .Default(TPersaStreamFormat::sfBinary)
                                     .Property("IdSize", &TPersaConnector::IdSize, &TPersaConnector::SetIdSize)
                                     .Default(32)
                                     .Property("IdByPrimaryKey", &TPersaConnector::IdByPrimaryKey,
                                               &TPersaConnector::SetIdByPrimaryKey)
                                     .Default(false)
                                     .Property("IdDataType", &TPersaConnector::IdDataType,
                                               &TPersaConnector::SetIdDataType)
                                     .Default(TPersaDataType::dtString)
                                     .Property("UseUnicode", &TPersaConnector::UseUnicode,
                                               &TPersaConnector::SetUseUnicode)
                                     .Default(false)
                                     .Property("DefaultStatementCacheCapacity",
                                               &TPersaConnector::DefaultStatementCacheCapacity,
                                               &TPersaConnector::SetDefaultStatementCacheCapacity)
                                     .Default(0)
                                     .Property("IsDefault", &TPersaConnector::IsDefault, &TPersaConnector::SetIsDefault)
                                     .Default(false));
    return info;
}

TPersaConnector::TPersaConnector(TComponent* owner) : TComponent(owner)
{
}

TPersaConnector::~TPersaConnector()
{
    // Stores let go of their objects first, while the connector is still whole. The loop runs over
    // the client list itself, so AbandonObjects must not register or unregister clients.
    for (TObject* client : FClientList)
        if (auto* store = dynamic_cast<TPersaObjectStore*>(client))
            store->AbandonObjects();
    // Does nothing when another connector is the default; otherwise it keeps the global default
    // from pointing at a destroyed connector.
    SetIsDefault(false);
    FClientList.clear();
    FBroker.reset();
    FObjectStores.reset();
    FTransactedObjectList.clear();
}

void TPersaConnector::SetConnected(bool value)
{
    if (value)
        Connect();
    else
        Disconnect();
}

bool TPersaConnector::IsDefault() const
{
    return PersaGetDefaultConnector() == this;
}

void TPersaConnector::SetIsDefault(bool value)
{
    // Setting false on a connector that is not the default must not clear the one that is, so
    // equal values stop here.
    if (value == IsDefault())
        return;
    PersaSetDefaultConnector(value ? this : nullptr);
}

TPersaBroker* TPersaConnector::Broker()
{
    if (!FBroker)
        FBroker.reset(CreateBroker());
    return FBroker.get();
}

void TPersaConnector::SetBlobStreamFormat(TPersaStreamFormat value)
{
    FBlobStreamFormat = value;
}

TPersaObjectStores* TPersaConnector::ObjectStores()
{
    if (!FObjectStores)
        FObjectStores = std::make_unique<TPersaObjectStores>();
    return FObjectStores.get();
}

TPersaObjectStore* TPersaConnector::EnsureObjectStore(const TClassInfo* objectClass)
{
    // One store per class: it is added on the first request and bound to this connector and class
    // before it is returned.
    TPersaObjectStore* store = ObjectStores()->FindObjectStore(objectClass);
    if (!store) {
        store = ObjectStores()->AddObjectStore();
        store->SetConnector(this);
        store->SetObjectClass(objectClass);
    }
    return store;
}

int TPersaConnector::ObjectCount()
{
    int count = 0;
    for (int i = 0; i < ObjectStores()->Count(); ++i)
        count += ObjectStores()->Items(i)->Count();
    return count;
}

TPersaObject* TPersaConnector::Objects(int index)
{
    // The index runs through the stores as if they were one list. With stores of 3 and 2 objects,
    // index 4 leaves 1 after the first store and gives item 1 of the second; index 5 leaves 0
    // after both and raises the error, as a negative index does.
    int rest = index;
    if (rest >= 0)
        for (int i = 0; i < ObjectStores()->Count(); ++i) {
            TPersaObjectStore* store = ObjectStores()->Items(i);
            if (rest < store->Count())
                return store->Items(rest);
            rest -= store->Count();
        }
    throw EPersaError(QStringLiteral("Indice fuori dai limiti (%d)"), {index});
}

void TPersaConnector::RegisterClient(TObject* client)
{
    // Duplicates are not filtered, and UnregisterClient removes one entry at a time, so each
    // registration needs its own removal.
    if (client)
        FClientList.append(client);
}

void TPersaConnector::UnregisterClient(TObject* client)
{
    FClientList.removeOne(client);
}

TPersaQuery* TPersaConnector::CreateQuery()
{
    TPersaQuery* query = InternalCreateQuery();
    if (!query)
        throw EPersaError(QStringLiteral("Funzionalità non supportata"));
    return query;
}

QString TPersaConnector::GenerateId(TPersaObject* object)
{
    // Ids are generated here for string Ids only; for another data type the result is empty.
    if (FIdDataType != TPersaDataType::dtString)
        return QString();
    return FIdByPrimaryKey ? GenerateIdFor(object) : InternalGenerateId(object);
}

QString TPersaConnector::InternalGenerateId(TPersaObject* object)
{
    // A handler's answer is final, even when it leaves the Id empty; the GUID is used only without
    // a handler.
    if (FOnGenerateId) {
        QString id;
        FOnGenerateId(this, object, id);
        return id;
    }
    return GUIDToMemoryHex(CreateGUID());
}

QString TPersaConnector::GenerateIdFor(TPersaObject* object)
{
    QString id;
    if (FOnGenerateId) {
        FOnGenerateId(this, object, id);
        return id;
    }
    TPersaClassMetadata* metadata = object ? object->Metadata() : nullptr;
    if (!metadata)
        return id;
    QStringList texts;
    TPersaAttributeMap* map = metadata->MemberMap();
    for (int i = 0; i < map->Count(); ++i) {
        // Key texts are joined in the order of the member map, so reordering the attributes
        // changes the Id. Key values "IT" and "7" give "IT|7"; attributes for which PrimaryKeyText
        // returns false are left out.
        const TPersaAttributeMetadata* attribute = map->Items(i);
        QString text;
        if (attribute->IsPrimaryKey() && object->PrimaryKeyText(*attribute, text))
            texts << text;
    }
    return PersaJoinKeyTexts(texts);
}

void TPersaConnector::StartTransaction()
{
    if (!FUseTransactions)
        return;
    // Only the outermost call reaches the database: three nested starts raise the level to 3 with
    // one InternalStartTransaction. If that fails the level returns to 0, so the connector does
    // not believe a transaction is open.
    if (FTransactionLevel++ == 0) {
        FRollbackOnly = false;
        try {
            InternalStartTransaction();
        } catch (...) {
            FTransactionLevel = 0;
            throw;
        }
    }
}

void TPersaConnector::CommitTransaction()
{
    if (!InTransaction())
        return;
    if (FTransactionLevel > 1) {
        --FTransactionLevel;
        return;
    }
    // An inner rollback cannot be undone by an outer commit. After start, start, rollback the
    // level is 1 and the flag is set; the commit then rolls everything back and raises an error,
    // so the caller does not take the work for stored.
    if (FRollbackOnly) {
        EndTransaction(false);
        throw EPersaError(QStringLiteral("Transazione annullata: una transazione interna è stata annullata"));
    }
    EndTransaction(true);
}

void TPersaConnector::RollbackTransaction()
{
    if (!InTransaction())
        return;
    if (FTransactionLevel > 1) {
        // The database is not touched at an inner level; the flag makes the outermost commit fail
        // instead.
        --FTransactionLevel;
        FRollbackOnly = true;
        return;
    }
    EndTransaction(false);
}

void TPersaConnector::EndTransaction(bool commit)
{
    // Level and flag are reset before the database is called, so an error there still leaves the
    // connector ready for a new transaction.
    FTransactionLevel = 0;
    FRollbackOnly = false;
    // The enlisted list is cleared in every case; the objects settle in
    // enlistment order after the database has.
    const QList<TPersaObject*> objects = FTransactedObjectList;
    // The loops below run over a copy, so an object that enlists or removes itself while it
    // settles does not disturb them.
    FTransactedObjectList.clear();
    if (commit) {
        try {
            InternalCommitTransaction();
        } catch (...) {
            // What the database did not take is not stored: the enlisted
            // objects go back to the state saved before the transaction.
            for (TPersaObject* object : objects) {
                // An error in one object must neither keep the others from being restored nor
                // replace the commit error, which is rethrown after the loop.
                try {
                    object->RestoreState();
                } catch (...) {
                }
            }
            throw;
        }
    } else {
        InternalRollbackTransaction();
    }
    for (TPersaObject* object : objects) {
        if (commit)
            object->ApplyState();
        else
            object->RestoreState();
    }
}

int TPersaConnector::AddTransactedObject(TPersaObject* object)
{
    if (!object)
        return -1;
    // The list holds bare pointers and does not look for duplicates. An object that is destroyed
    // while enlisted has to be taken out with RemoveTransactedObject first.
    FTransactedObjectList.append(object);
    return FTransactedObjectList.size() - 1;
}

int TPersaConnector::RemoveTransactedObject(TPersaObject* object)
{
    if (!object)
        return -1;
    // Removes the first entry only and returns the position it had, or -1 when the object was not
    // enlisted.
    const int index = FTransactedObjectList.indexOf(object);
    if (index >= 0)
        FTransactedObjectList.removeAt(index);
    return index;
}

void TPersaConnector::CreateDatabase()
{
    // An open connection already implies a database, so existence is checked only when not
    // connected.
    if (!Connected() && !DatabaseExists())
        InternalCreateDatabase();
}

void TPersaConnector::BuildDatabase(TPersaModel* model)
{
    CreateDatabase();
    Connect();
    struct Close {
        TPersaConnector* connector;
        // Disconnects on every way out of BuildDatabase. Destructors are noexcept by default, so
        // noexcept(false) is needed for a Disconnect error to reach the caller. While another
        // exception is unwinding, a second one would end the program, so it is swallowed and the
        // first survives.
        ~Close() noexcept(false)
        {
            if (std::uncaught_exceptions() == 0) {
                connector->Disconnect();
            } else {
                try {
                    connector->Disconnect();
                } catch (...) {
                }
            }
        }
    } close{this};
    if (!model)
        model = PersaModel();
    // Declared after the closing guard and therefore destroyed before it, so the scheme is gone by
    // the time the connection closes.
    std::unique_ptr<TPersaScheme> scheme(CreateScheme(model));
    if (FBeforeBuildDatabase)
        FBeforeBuildDatabase(this, scheme.get());
    InternalBuildDatabase(scheme.get());
}

void TPersaConnector::BuildDatabase(std::initializer_list<const TClassInfo*> classes)
{
    TPersaModel model;
    for (const TClassInfo* objectClass : classes) {
        if (!objectClass)
            continue;
        // The given classes go into a temporary model: known metadata is copied, an unknown class
        // gets just its name, and null entries are skipped. An empty list still passes a model, so
        // it does not fall back to the full PersaModel().
        TPersaClassMetadata* metadata = model.ClassMetadatas()->Add();
        if (TPersaClassMetadata* source = PersaFindClassMetadata(objectClass->Name()))
            metadata->Assign(source);
        else
            metadata->SetName(objectClass->Name());
    }
    BuildDatabase(&model);
}

void TPersaConnector::RegisterClass(const TClassInfo& connectorClass)
{
    // The address is stored, not a copy, so the class info has to live as long as the list; the
    // static returned by a ClassInfo() does.
    PersaConnectorClasses().append(&connectorClass);
}

void TPersaConnector::UnregisterClass(const TClassInfo& connectorClass)
{
    PersaConnectorClasses().removeOne(&connectorClass);
}

bool TPersaConnector::GetConnected()
{
    return false;
}

bool TPersaConnector::GetDatabaseExists()
{
    return true;
}

QString TPersaConnector::GetDatabaseName()
{
    return Broker()->DatabaseName();
}

bool TPersaConnector::GetDDLTransactionSupported()
{
    return true;
}

void TPersaConnector::InternalBuildDatabase(TPersaScheme* scheme)
{
    if (scheme) {
        // Runs after the FBeforeBuildDatabase handler, so the connector's values replace whatever
        // the handler set for these three settings.
        scheme->SetBlobStreamFormat(FBlobStreamFormat);
        scheme->SetIdDataType(FIdDataType);
        scheme->SetIdSize(FIdSize);
    }
    Broker()->BuildDatabase(scheme);
}

void TPersaConnector::InternalCommitTransaction()
{
}

void TPersaConnector::InternalCreateDatabase()
{
}

TPersaQuery* TPersaConnector::InternalCreateQuery()
{
    return Broker()->CreateQuery();
}

void TPersaConnector::InternalRollbackTransaction()
{
}

void TPersaConnector::InternalStartTransaction()
{
}

// ---- TPersaBroker -----------------------------------------------------------------------------

const TClassInfo& TPersaBroker::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaBroker>("TPersaBroker").Parent<TPersaStreamable>());
    return info;
}

TPersaBroker::TPersaBroker(TPersaConnector* connector) : FConnector(connector)
{
}

TPersaBroker::~TPersaBroker() = default;

TPersaConnector* TPersaBroker::Connector() const
{
    if (!FConnector)
        throw EPersaError(QStringLiteral("Connettore non assegnato"));
    return FConnector;
}

TPersaCatalog* TPersaBroker::CreateCatalog(TPersaScheme*)
{
    return nullptr;
}

const TClassInfo* TPersaBroker::GetCatalogClass()
{
    return nullptr;
}

bool TPersaBroker::IsCatalogSupported()
{
    // Support is found out by trying: a catalog is created without a scheme and destroyed at once.
    // An override of CreateCatalog therefore has to accept nullptr.
    std::unique_ptr<TPersaCatalog> catalog(CreateCatalog(nullptr));
    return catalog != nullptr;
}

TPersaDBBuildCommand* TPersaBroker::CreateDBBuildCommand(TPersaDBBuildCommandType commandType)
{
    // By default each command type is answered with a command that fails when executed, not when
    // created, so a list of commands can still be built and described.
    return new TPersaUnsupportedDBBuildCommand(commandType, FConnector);
}

TPersaScheme* TPersaBroker::ReadDatabaseScheme(const TPersaWarningEvent& warningEventHandler)
{
    auto scheme = std::make_unique<TPersaScheme>();
    // Set before the catalog is created, so the handler is already in place if that step warns.
    // The scheme is freed on an exception and belongs to the caller on return.
    scheme->SetOnWarning(warningEventHandler);
    TPersaCatalog* catalog = CreateCatalog(scheme.get());
    if (!catalog)
        throw Exception(Format(QStringLiteral("Catalogo non definito per %s"), {ClassName()}));
    scheme->SetCatalog(catalog);
    return scheme.release();
}

void TPersaBroker::SetObjectUpdateCount(TPersaObject* object, int value)
{
    if (object)
        object->SetUpdateCount(value);
}

QString TPersaBroker::GetDatabaseName() const
{
    return QString();
}

void TPersaBroker::InternalBuildDatabase(TPersaScheme*)
{
}

TPersaQuery* TPersaBroker::InternalCreateQuery()
{
    return new TPersaQuery(FConnector);
}

// ---- Build commands ------------------------------------------------------------------------

const TClassInfo& TPersaDBBuildCommand::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaDBBuildCommand>("TPersaDBBuildCommand").Parent<TObject>());
    return info;
}

// Commands that drop a table or an index start disabled, so data is not removed unless someone
// enables them. Execute does not look at the flag; the caller has to.
TPersaDBBuildCommand::TPersaDBBuildCommand(TPersaDBBuildCommandType commandType, TPersaConnector* connector)
    : FEnabled(commandType != TPersaDBBuildCommandType::ctDropTable
               && commandType != TPersaDBBuildCommandType::ctDropIndex),
      FCommandType(commandType),
      FConnector(connector)
{
}

TPersaDBBuildCommand::~TPersaDBBuildCommand() = default;

TPersaConnector* TPersaDBBuildCommand::Connector() const
{
    return FConnector ? FConnector : dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector());
}

void TPersaDBBuildCommand::Execute()
{
    try {
        InternalExecute();
    } catch (const Exception& e) {
        // ExecuteError returns true when it has dealt with the error, and execution then counts as
        // finished. The base returns false, so the original exception goes on with its own type.
        if (!ExecuteError(e))
            throw;
    }
}

QString TPersaDBBuildCommand::GetDescription() const
{
    // With old metadata A and new metadata B the text reads: class name, then in brackets the
    // command type, A and B. A side without metadata is left out.
    QString text = ClassName() + QStringLiteral(" [") + EnumName(FCommandType);
    if (FOldMetadata)
        text += QStringLiteral(", ") + FOldMetadata->Name();
    if (FNewMetadata)
        text += QStringLiteral(", ") + FNewMetadata->Name();
    return text + u']';
}

bool TPersaDBBuildCommand::ExecuteError(const Exception&)
{
    return false;
}

const TClassInfo& TPersaUnsupportedDBBuildCommand::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TPersaUnsupportedDBBuildCommand>("TPersaUnsupportedDBBuildCommand")
                                     .Parent<TPersaDBBuildCommand>());
    return info;
}

void TPersaUnsupportedDBBuildCommand::InternalExecute()
{
    throw EPersaDBBuildError(QStringLiteral("Lo step \"%s\" di creazione del database non è supportato"),
                             {Description()});
}

// ---- Connection definitions -----------------------------------------------------------------

const TClassInfo& TPersaConnectionDef::ClassInfo()
{
    using D = TPersaConnectionDef;
    static const TClassInfo info(
        TClassInfoBuilder<D>("TPersaConnectionDef")
            .Parent<TPersaCollectionItem>()
            .Property("IsBuilt", &D::IsBuilt, &D::SetIsBuilt)
            .Default(false)
            .Property("BlobStreamFormat", &D::BlobStreamFormat, &D::SetBlobStreamFormat)
            .Default(TPersaStreamFormat::sfBinary)
            .Property("IdSize", &D::IdSize, &D::SetIdSize)
            .Default(32)
            .Property("IdDataType", &D::IdDataType, &D::SetIdDataType)
            .Default(TPersaDataType::dtString)
            .Property("UseUnicode", &D::UseUnicode, &D::SetUseUnicode)
            .Default(false)
            .Property("DefaultStatementCacheCapacity", &D::DefaultStatementCacheCapacity,
                      &D::SetDefaultStatementCacheCapacity)
            .Default(0));
    return info;
}

TPersaConnectionDef::TPersaConnectionDef(TCollection* collection) : TPersaCollectionItem(collection)
{
}

TPersaConnectionDef::~TPersaConnectionDef() = default;

TPersaConnector* TPersaConnectionDef::CreateConnector(TComponent* owner)
{
    // The class may turn out to be no connector; the object is then deleted and nullptr returned,
    // a result the callers have to check. If InitConnector fails, the half-configured connector is
    // deleted before the error goes on.
    TObject* made = ConnectorClass().CreateWith<TComponent*>(owner);
    auto* connector = dynamic_cast<TPersaConnector*>(made);
    if (!connector) {
        delete made;
        return nullptr;
    }
    try {
        InitConnector(connector);
    } catch (...) {
        delete connector;
        throw;
    }
    return connector;
}

void TPersaConnectionDef::InitConnector(TPersaConnector* connector)
{
    // A setting added to the definition has to be copied here as well to take effect.
    // UseTransactions and IdByPrimaryKey are not part of the definition and keep the connector's
    // own values.
    connector->SetBlobStreamFormat(FBlobStreamFormat);
    connector->SetIdDataType(FIdDataType);
    connector->SetIdSize(FIdSize);
    connector->SetUseUnicode(FUseUnicode);
    connector->SetDefaultStatementCacheCapacity(FDefaultStatementCacheCapacity);
}

QString TPersaConnectionDef::GetCaption()
{
    // A temporary connector is made just to ask for the database name; it is not connected here
    // and is destroyed on return.
    std::unique_ptr<TPersaConnector> connector(CreateConnector(nullptr));
    return connector ? connector->DatabaseName() : QString();
}

void TPersaConnectionDef::TestConnection()
{
    std::unique_ptr<TPersaConnector> connector(CreateConnector(nullptr));
    if (!connector)
        return;
    // Success shows only in the absence of an exception, since no result is returned.
    connector->Connect();
    connector->Disconnect();
}

const TClassInfo& TPersaConnectionDefs::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPersaConnectionDefs>("TPersaConnectionDefs").Parent<TPersaCollection>());
    return info;
}

TPersaConnectionDefs::TPersaConnectionDefs(const TClassInfo& itemClass) : TPersaCollection(itemClass)
{
}

TPersaConnectionDefs::~TPersaConnectionDefs() = default;

TPersaConnectionDef* TPersaConnectionDefs::Items(int index) const
{
    return As<TPersaConnectionDef>(TPersaCollection::Items(index));
}
