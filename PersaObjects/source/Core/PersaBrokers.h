#pragma once

// The relational layer: the translation of a PQL command into one SQL SELECT
// over the tables in which the framework stores classes. Concrete stores
// (the XML-file store among them) derive their translator from
// TPersaRelationalTranslator.

#include "Component.h"
#include "PersaCommand.h"
#include "PersaConnector.h"
#include "PersaQuery.h"
#include "PersaScheme.h"
#include "PersaTypes.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;
class TParams;
class TPersaClassMetadata;
class TPersaAttributeMetadata;
class TPersaAttributeMap;
class TPersaTextWriter;
class TPersaCustomRelationalBroker;
class TPersaCustomRelationalQuery;
class TPersaRelationalConnector;

// One joined table: a dot-separated chain of table names from the class
// table to the table of an attribute, with the conditions that join it.
class TPersaTablePath
{
public:
    // `tableName` is the table joined; empty means the last part of `name`.
    explicit TPersaTablePath(const QString& name, const QString& tableName = QString())
        : FName(name), FTableName(tableName)
    {
    }

    const QString& Name() const { return FName; }
    QString TableName() const;
    const QStringList& JoinClauses() const { return FJoinClauses; }
    int Count() const { return int(FJoinClauses.size()); }
    QString GetJoinClause(int index) const { return FJoinClauses.at(index); }
    bool IsOuterJoin() const { return FIsOuterJoin; }
    void SetIsOuterJoin(bool value) { FIsOuterJoin = value; }
    // Unless the list holds the clause already (ignoring case).
    void AddJoinClause(const QString& joinClause);

private:
    QStringList FJoinClauses;
    bool FIsOuterJoin = false;
    QString FName;
    QString FTableName;
};

class TPersaTablePathList
{
public:
    int Count() const { return int(FPaths.size()); }
    TPersaTablePath* GetPath(int index) const { return FPaths.at(index).get(); }
    // Exact and case-sensitive; -1 when absent.
    int IndexOfName(const QString& tablePathName) const;
    // The existing index, or a new path at the end (joining `tableName`,
    // or the last part of the name when it is empty).
    int Add(const QString& tablePathName, const QString& tableName = QString());
    // Adds the path when needed, then the clause; the last call decides
    // whether the path is an outer join.
    void AddJoinClause(const QString& tablePathName, const QString& joinClause, bool isOuterJoin);

private:
    std::vector<std::unique_ptr<TPersaTablePath>> FPaths;
};

// What resolving an attribute path gives.
struct TPersaResolvedPath
{
    QString TablePath;
    // The table of the last step (the last part of TablePath unless the
    // path had to be told apart from another one, see ResolvePath).
    QString TableName;
    QString FieldName;
    TPersaAttributeMetadata* Metadata = nullptr;
};

// The tables, joins and implicit criteria of one statement (the command or
// an EXISTS subquery).
class TPersaTranslationContext
{
public:
    // `statement` is a TPersaPQLCommand or a TPersaPQLSubquery with a class
    // reference. Registers itself with `parentContext`, which owns it.
    TPersaTranslationContext(const TPersaPQLObject* statement, bool useStdFields, QChar quote,
                             const QString& delimiters, TPersaDataType idDataType,
                             TPersaLoadMode requestedLoadMode, TPersaTranslationContext* parentContext = nullptr);
    ~TPersaTranslationContext();
    TPersaTranslationContext(const TPersaTranslationContext&) = delete;
    TPersaTranslationContext& operator=(const TPersaTranslationContext&) = delete;

    TPersaTranslationContext* CreateChildContext(const TPersaPQLObject* statement);
    void AddChildContext(TPersaTranslationContext* child);
    TPersaTranslationContext* ChildContext(int index) const { return FChildContexts.at(index).get(); }
    TPersaTranslationContext* GetChildContext(int index) const { return ChildContext(index); }
    int ChildContextCount() const { return int(FChildContexts.size()); }
    int IndexOfChildContext(const TPersaTranslationContext* child) const;
    bool HasParentContext() const { return FParentContext != nullptr; }
    TPersaTranslationContext* ParentContext() const { return FParentContext; }
    // Depth first, in list order; nullptr when absent.
    TPersaTranslationContext* GetSubqueryContext(const TPersaPQLSubquery* subQuery) const;
    int ChildContextIndex() const;
    int ChildContextLevel() const;

    const TPersaPQLClassRef* ClassRef() const { return FClassRef; }
    const TPersaPQLSpecifier* Specifier() const { return FSpecifier; }
    const TPersaPQLObject* Statement() const { return FStatement; }
    const QString& ObjectClassName() const { return FObjectClassName; }
    TPersaClassMetadata* ObjectClassMetadata() const { return FObjectClassMetadata; }
    QChar Quote() const { return FQuote; }
    const QString& Delimiters() const { return FDelimiters; }
    TPersaDataType IdDataType() const { return FIdDataType; }
    TPersaLoadMode RequestedBurstLoadMode() const { return FRequestedLoadMode; }
    TPersaLoadMode ActualLoadMode() const { return FActualLoadMode; }
    const QString& TableWithNoLockDirective() const { return FTableWithNoLockDirective; }
    void SetTableWithNoLockDirective(const QString& value) { FTableWithNoLockDirective = value; }
    bool UseStdFields() const { return FUseStdFields; }

    int CriteriaCount() const { return int(FCriteriaList.size()); }
    QString Criterias(int index) const { return FCriteriaList.at(index); }
    int TablePathCount() const { return FTablePathList ? FTablePathList->Count() : 0; }
    QString TablePaths(int index) const { return TablePathList().GetPath(index)->Name(); }
    QString TablePathAliases(int index) const { return GetTablePathAliases(index); }
    TPersaTablePathList& TablePathList() const;
    QString ClassTablePath() const { return TablePaths(0); }
    QString TableName() const;
    QString TableAlias() const { return GetTablePathAlias(TableName()); }

    TPersaAttributeMetadata* FindAttributeMetadata(const QString& pathText) const;
    // EPersaError "Table path %s non trovato" when the list does not hold it.
    QString GetTablePathAlias(const QString& tablePath) const;
    QString GetTablePathAliases(int index) const;
    QString Qualify(const QString& tablePath, const QString& fieldName) const;
    QString QualifyPath(const QString& pathText) const;
    TPersaResolvedPath ResolvePath(const QString& pathText) const;
    QString QuoteString(const QString& str) const;
    // The identifier enclosed in the delimiters.
    QString Delimit(const QString& identifier) const;
    bool WriteCriterias(TPersaTextWriter& writer, bool includeWhere) const;
    void WriteTables(TPersaTextWriter& writer) const;
    void Clear();

private:
    void Initialize();
    void AddCriteria(const QString& criteria);
    bool IsBurst() const;
    // The table path of `tableName` reached from `parentPath` through the
    // element `element`: the two joined with ".", unless another element
    // already reached that table from there, which gets its own path.
    QString ElementTablePath(const QString& parentPath, const TPersaAttributeMetadata& element,
                             const QString& tableName) const;

    std::vector<std::unique_ptr<TPersaTranslationContext>> FChildContexts;
    const TPersaPQLClassRef* FClassRef = nullptr;
    QStringList FCriteriaList;
    QString FDelimiters;
    QString FObjectClassName;
    TPersaClassMetadata* FObjectClassMetadata = nullptr;
    QChar FQuote;
    const TPersaPQLSpecifier* FSpecifier = nullptr;
    const TPersaPQLObject* FStatement;
    mutable std::unique_ptr<TPersaTablePathList> FTablePathList;
    // Table paths reached through an element, by parent path, element field
    // name and table.
    mutable QHash<QString, QString> FElementPaths;
    TPersaTranslationContext* FParentContext;
    TPersaDataType FIdDataType;
    TPersaLoadMode FRequestedLoadMode;
    TPersaLoadMode FActualLoadMode = TPersaLoadMode::lmKeysFirst;
    QString FTableWithNoLockDirective;
    bool FUseStdFields;
};

// A translation bound to a query.
class TPersaQueryTranslator : public TPersaPQLTranslator
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaQueryTranslator(TPersaQuery* query = nullptr);
    ~TPersaQueryTranslator() override;

    // EPersaError "Query non assegnata" without one.
    TPersaQuery* Query() const;

protected:
    QString GetResultClassName() const override;
    TPersaPQLCommand* CreateCommand() override;

private:
    TPersaQuery* FQuery;
};

// Writes a PQL command as one SQL SELECT, with the settings of the query's
// broker (standard fields, quote, delimiters, wildcard) and connector (id
// data type, no-lock hint).
class TPersaRelationalTranslator : public TPersaQueryTranslator
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaRelationalTranslator(TPersaQuery* query = nullptr);
    ~TPersaRelationalTranslator() override;

    // The query as a relational query (nullptr for another kind).
    TPersaCustomRelationalQuery* RelationalQuery() const;

    TPersaTranslationContext* Context() const { return FContext.get(); }

    bool TranslateKeyword(const QString& keyword, TPersaPQLStatementWriter& writer) override;
    bool TranslateObject(const TPersaPQLObject* object, TPersaPQLStatementWriter& writer) override;
    void WriteUsingCondition(const TPersaPQLSubquery& subquery, TPersaPQLStatementWriter& writer) override;

    virtual QString GetDelimiters() const;
    virtual QChar GetQuote() const;
    virtual QString GetWildcard() const;
    virtual bool IncludeOrderFields() const;
    virtual TPersaClassMetadata* GetObjectClassMetadata() const;
    virtual bool TranslateClassRef(const TPersaPQLClassRef* classRef, TPersaPQLStatementWriter& writer);
    virtual bool TranslateClause(const TPersaPQLClause* clause, TPersaPQLStatementWriter& writer);
    virtual bool TranslateConstant(const TPersaPQLConstant* constant, TPersaPQLStatementWriter& writer);
    virtual bool TranslateFunction(const TPersaPQLFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSubqueryFunction(const TPersaPQLSubqueryFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateFunctionName(const TPersaPQLFunction* function, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSubqueryFunctionName(const TPersaPQLSubqueryFunction* function,
                                               TPersaPQLStatementWriter& writer);
    virtual bool TranslatePath(const TPersaPQLPath* path, TPersaPQLStatementWriter& writer);
    virtual bool TranslateSpecifier(const TPersaPQLSpecifier* specifier, TPersaPQLStatementWriter& writer);

protected:
    void BeforeTranslate() override;
    void Clear() override;
    // The broker of the query's connector, when it is a relational one.
    TPersaCustomRelationalBroker* Broker() const;

    // The context of the nearest enclosing subquery, else the command's.
    TPersaTranslationContext* ContextOf(const TPersaPQLObject* node) const;

private:
    std::unique_ptr<TPersaTranslationContext> FContext;
};

// Two path texts joined with "."; the text after the last "."; "Class" or
// "Id" in any case.
QString PersaJoinPath(const QString& path1, const QString& path2);
QString PersaLastPathPart(const QString& path);
bool PersaIsClassOrId(const QString& text);
// Every node of `objectClass` under `root` (root excluded), depth first in
// child order, not descending into nodes whose exact class is in `skip`.
QList<const TPersaPQLObject*> CollectObjects(const TPersaPQLObject* root, const TClassInfo& objectClass,
                                             const QList<const TClassInfo*>& skip = {});

// ---- Relational broker and resolver -----------------------------------------------------------

struct TPersaOperationInfo
{
    bool Success = false;
    bool Conflict = false;
};

class TPersaCustomResolver;

// A store that keeps an object as one record per attribute map.
class TPersaCustomRelationalBroker : public TPersaBroker
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCustomRelationalBroker(TPersaConnector* connector = nullptr);
    ~TPersaCustomRelationalBroker() override;

    bool AutoGenerateStdFields() const { return FAutoGenerateStdFields; }
    void SetAutoGenerateStdFields(bool value) { FAutoGenerateStdFields = value; }
    int StatementCacheCapacity() const { return FStatementCacheCapacity; }
    // 0 frees the cache; another value goes to the existing cache.
    void SetStatementCacheCapacity(int value);
    class TPersaStatementCache* StatementCache() const { return FStatementCache.get(); }
    TPersaRelationalConnector* Connector() const;
    QString DBMSName() const { return GetDBMSName(); }
    QString SQLDelimiters() const { return GetSQLDelimiters(); }
    QString SQLQuote() const { return GetSQLQuote(); }
    QString SQLWildcard() const { return GetSQLWildcard(); }
    TPersaAbstractObjectData* ObjectData() const { return FObjectData; }

    virtual TPersaCustomResolver* EnsureResolver(TPersaAttributeMap* map) = 0;
    virtual QString GetDBMSName() const;
    virtual QString GetSQLDelimiters() const;
    virtual QString GetSQLQuote() const;
    virtual QString GetSQLWildcard() const;
    virtual int Execute(const QString& statement, TParams* params,
                        const std::function<void(TObject* sender, TObject* param)>& onAssignParamValue);

protected:
    bool InternalDisposeObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
    bool InternalRetrieveObject(TPersaObject* object, const QString& objectId, TPersaConflictAction conflictAction,
                                TPersaAbstractObjectData* objectData) override;
    bool InternalStoreObject(TPersaObject* object, TPersaConflictAction conflictAction) override;
    // A concrete broker that prepares statements makes the cache.
    void SetStatementCache(std::unique_ptr<class TPersaStatementCache> cache);

private:
    bool PerformOperation(TPersaObject* object, const QString& objectId, TPersaOperationType operationType,
                          TPersaConflictAction conflictAction);

    bool FAutoGenerateStdFields = true;
    std::unique_ptr<class TPersaStatementCache> FStatementCache;
    int FStatementCacheCapacity = 0;
    TPersaAbstractObjectData* FObjectData = nullptr;
};

// Reads, writes and deletes the record of one attribute map.
class TPersaCustomResolver : public TPersaStreamable
{
    TAVORIN_CLASS_INFO

public:
    // EPersaError "Broker non assegnato" for nullptr.
    explicit TPersaCustomResolver(TPersaCustomRelationalBroker* broker);
    ~TPersaCustomResolver() override;

    TPersaCustomRelationalBroker* Broker() const { return FBroker; }

    void StoreMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                  TPersaOperationInfo& info);
    void RetrieveMap(TPersaObject* object, const QString& objectId, TPersaAttributeMap* map,
                     TPersaConflictAction conflictAction, TPersaOperationInfo& info,
                     TPersaAbstractObjectData* objectData);
    void DisposeMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                    TPersaOperationInfo& info);
    // Through the object store of the object's class in its own connector,
    // with caIgnore.
    void StoreObject(TPersaObject* object, bool& conflict);
    void DisposeObject(TPersaObject* object, bool& conflict);

protected:
    virtual void InternalDisposeMap(TPersaObject* object, TPersaAttributeMap* map,
                                    TPersaConflictAction conflictAction, TPersaOperationInfo& info);
    virtual void InternalRetrieveMap(TPersaObject* object, const QString& objectId, TPersaAttributeMap* map,
                                     TPersaConflictAction conflictAction, TPersaOperationInfo& info,
                                     TPersaAbstractObjectData* objectData);
    virtual void InternalStoreMap(TPersaObject* object, TPersaAttributeMap* map, TPersaConflictAction conflictAction,
                                  TPersaOperationInfo& info);

private:
    TPersaCustomRelationalBroker* FBroker;
};

// ---- Statement cache ---------------------------------------------------------------------------

class TPersaStatement
{
public:
    // Owns the data set; the count starts at 1.
    explicit TPersaStatement(TDataSet* statementDataSet);
    ~TPersaStatement();
    TPersaStatement(const TPersaStatement&) = delete;
    TPersaStatement& operator=(const TPersaStatement&) = delete;

    TDataSet* StatementDataSet() const { return FStatementDataSet; }
    int AddDataSetRef() { return ++FDataSetRefCount; }
    int ReleaseDataSetRef() { return --FDataSetRefCount; }
    // Gives the data set up without freeing it.
    TDataSet* ReleaseDataSet();

private:
    TDataSet* FStatementDataSet;
    int FDataSetRefCount = 1;
};

// Prepared statements by their text (ignoring case). The cache never
// removes a statement by itself: Capacity is kept for descendants.
class TPersaStatementCache : public TComponent
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaStatementCache(TComponent* owner = nullptr);
    ~TPersaStatementCache() override;

    int Capacity() const { return FCapacity; }
    void SetCapacity(int value);
    int Count() const { return int(FStatements.size()); }

    // -1 for nullptr; the list's EListError for a text already held.
    int AddStatement(const QString& statementText, TDataSet* statementDataSet);
    // The count raised by 1; nullptr when absent.
    TPersaStatement* GetStatement(const QString& statementText);
    TPersaStatement* GetStatementByIndex(int index) const;
    int IndexOfStatementDataSet(const TDataSet* statementDataSet) const;
    bool RemoveStatement(const QString& statementText);

protected:
    virtual void Shrink();
    void Notification(TComponent* component, TOperation operation) override;

private:
    int IndexOfText(const QString& statementText, bool& found) const;

    // Sorted by text, ignoring case.
    std::vector<std::pair<QString, std::unique_ptr<TPersaStatement>>> FStatements;
    int FCapacity = 0;
};

// ---- Catalog, connector, query and connection definition --------------------------------------

class TPersaBrokerCatalog : public TPersaCatalog
{
public:
    TPersaBrokerCatalog(TPersaScheme* scheme, TPersaBroker* broker);
    // EPersaError "Broker non assegnato" without one.
    TPersaBroker* Broker() const;

private:
    TPersaBroker* FBroker;
};

using TPersaGetDataSetEvent = std::function<void(TObject* sender, const QString& commandText, TDataSet*& dataSet)>;
using TPersaInitDataSetEvent = std::function<void(TObject* sender, const QString& commandText, TDataSet* dataSet)>;

class TPersaRelationalConnector : public TPersaConnector
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaRelationalConnector(TComponent* owner = nullptr);
    ~TPersaRelationalConnector() override;

    const TPersaGetDataSetEvent& OnGetDataSet() const { return FOnGetDataSet; }
    void SetOnGetDataSet(const TPersaGetDataSetEvent& value) { FOnGetDataSet = value; }
    const TPersaInitDataSetEvent& OnInitDataSet() const { return FOnInitDataSet; }
    void SetOnInitDataSet(const TPersaInitDataSetEvent& value) { FOnInitDataSet = value; }
    bool ReadObjectListWithNoLock() const { return FReadObjectListWithNoLock; }
    void SetReadObjectListWithNoLock(bool value) { FReadObjectListWithNoLock = value; }
    TPersaSQLEngine SQLEngine() const { return FSQLEngine; }
    void SetSQLEngine(TPersaSQLEngine value) { FSQLEngine = value; }
    TPersaCustomRelationalBroker* Broker();
    QString DBMSName() { return GetDBMSName(); }

protected:
    TPersaScheme* InternalCreateScheme(TPersaModel* model) override;
    virtual void DoGetDataSet(const QString& commandText, TDataSet*& dataSet);
    virtual QString GetDBMSName();
    virtual void DoInitDataSet(const QString& commandText, TDataSet* dataSet);

private:
    TPersaGetDataSetEvent FOnGetDataSet;
    TPersaInitDataSetEvent FOnInitDataSet;
    TPersaSQLEngine FSQLEngine = TPersaSQLEngine::seGenericSQL;
    bool FReadObjectListWithNoLock = false;
};

class TCustomConnection;

// A relational connector reached through a connection component, which it
// does not own.
class TPersaConnectionBasedConnector : public TPersaRelationalConnector
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaConnectionBasedConnector(TComponent* owner = nullptr);
    ~TPersaConnectionBasedConnector() override;

    // Outside design time EPersaError "Connessione non assegnata" without one.
    TCustomConnection* Connection();
    void SetConnection(TCustomConnection* value);
    bool HasConnection() const { return FConnection != nullptr; }
    bool LoginPrompt();
    void SetLoginPrompt(bool value);

protected:
    void Notification(TComponent* component, TOperation operation) override;
    bool GetConnected() override;
    void InternalConnect() override;
    void InternalDisconnect() override;
    virtual void AssignLoginPrompt();
    virtual void AfterConnectionChange();
    virtual void BeforeConnectionChange();

private:
    TCustomConnection* FConnection = nullptr;
    bool FLoginPrompt = true;
};

class TPersaObjectReferenceList;

class TPersaCustomRelationalQuery : public TPersaQuery
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaCustomRelationalQuery(TPersaConnector* connector = nullptr);
    ~TPersaCustomRelationalQuery() override;

    // nullptr when the query has none or it is not relational.
    TPersaRelationalConnector* RelationalConnector() const;
    QString Statement() const { return GetStatement(); }
    void SetStatement(const QString& value) { SetStatementValue(value); }

    // The translator class (TPersaRelationalTranslator here); its instances
    // are made for one query each.
    virtual std::unique_ptr<TPersaRelationalTranslator> CreateTranslator();

protected:
    void TranslateCommand() override;
    // Closes and opens again, then refreshes from storage every fetched
    // object that is still in memory; the others are forgotten.
    void InternalRefreshObjects() override;
    virtual QString GetStatement() const;
    // The objects fetched so far; nothing here.
    virtual void GetFetchedObjects(TPersaObjectReferenceList& list);
    virtual void SetStatementValue(const QString& value);
};

class TPersaRelationalConnectionDef : public TPersaConnectionDef
{
    TAVORIN_CLASS_INFO

public:
    using TPersaConnectionDef::TPersaConnectionDef;
    ~TPersaRelationalConnectionDef() override;
};

class TPersaConnectionBasedConnectionDef : public TPersaRelationalConnectionDef
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaConnectionBasedConnectionDef(TCollection* collection = nullptr);
    ~TPersaConnectionBasedConnectionDef() override;

    bool LoginPrompt() const { return FLoginPrompt; }
    void SetLoginPrompt(bool value) { FLoginPrompt = value; }
    bool ReadObjectListWithNoLock() const { return FReadObjectListWithNoLock; }
    void SetReadObjectListWithNoLock(bool value) { FReadObjectListWithNoLock = value; }

    // Inherited, then a new connection owned by the connector, given to it
    // with the definition's flags; the connection is freed when that fails.
    void InitConnector(TPersaConnector* connector) override;
    virtual TCustomConnection* CreateConnection(TPersaConnectionBasedConnector* owner) = 0;

private:
    bool FLoginPrompt = true;
    bool FReadObjectListWithNoLock = false;
};
