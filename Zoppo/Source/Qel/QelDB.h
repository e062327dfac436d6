#pragma once

#include "QelClasses.h"

#include "FormatSettings.h"
#include "List.h"
#include "Persistent.h"
#include "Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TDataSet;
class TDataSource;
class TField;
class TParams;
class TQelDataType;
class TQelDBConnection;
class TQelDBCommand;
class TQelDBQuery;
class TQelDBInfo;

// ---------------------------------------------------------------------------
// Adapters and their registry

// Creates the connections of one kind of database access.
class TQelDBAdapter : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    // The caller owns the connection.
    TQelDBConnection* CreateDBConnection() { return InternalCreateDBConnection(); }

protected:
    virtual TQelDBConnection* InternalCreateDBConnection() = 0;
};

// Adapters by id (compared case-sensitively), in registration order; the
// registry owns them. The first adapter registered while there is no
// default becomes the default.
class TQelDBAdapterRegistry
{
public:
    TQelDBAdapterRegistry() = default;
    ~TQelDBAdapterRegistry();
    TQelDBAdapterRegistry(const TQelDBAdapterRegistry&) = delete;
    TQelDBAdapterRegistry& operator=(const TQelDBAdapterRegistry&) = delete;

    // EListError when the id is taken (the adapter is then destroyed).
    void RegisterDBAdapter(const QString& AId, TQelDBAdapter* ADBAdapter);
    void UnregisterDBAdapter(const QString& AId);
    // The default for an empty id; EListError when the id is not registered.
    TQelDBAdapter* GetDBAdapter(const QString& AId) const;
    TQelDBAdapter* GetDBAdapterByIndex(int AIndex) const;
    int DBAdapterCount() const { return int(FDBAdapters.size()); }
    TQelDBAdapter* DefaultAdapter() const { return FDefaultAdapter; }

private:
    struct TEntry
    {
        QString Id;
        std::unique_ptr<TQelDBAdapter> Adapter;
    };
    std::vector<TEntry> FDBAdapters;
    TQelDBAdapter* FDefaultAdapter = nullptr;
};

TQelDBAdapterRegistry* DBAdapterRegistry();

// ---------------------------------------------------------------------------
// SQL dialect of an engine

class TQelDBEngineType : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    // Select, from and where clause with the order-by clause and, for
    // AFrom or AFor above 0, the paging phrase. Paging needs an order-by
    // clause (EQelError otherwise).
    virtual QString AddLimitClause(const QString& ASelectClause, const QString& AFromClause,
                                   const QString& AWhereClause, const QString& AOrderByClause, int AFrom, int AFor);
    virtual QString ExpandCommandText(const QString& ACommandText);
    virtual void BeforeExecute(const QString& ACommandText, TParams* AParams) {}
    virtual QString FormatDateTime(TDateTime ADateTimeValue);
};

// ---------------------------------------------------------------------------
// Connection

// A connection with nested transactions. StartTransaction inside a running
// transaction only counts; the outermost Commit or Rollback ends it. An
// inner Rollback makes the transaction rollback-only: the outermost Commit
// then rolls back and raises EQelError, so work undone inside is never
// committed by the caller outside.
class TQelDBConnection : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TQelDBConnection();
    ~TQelDBConnection() override;

    virtual void Open();
    virtual void Close();
    virtual bool IsOpen() = 0;
    virtual int ExecuteImmediate(const QString& AStatement) = 0;
    virtual void StartTransaction();
    virtual void CommitTransaction();
    virtual void RollbackTransaction();
    virtual bool IsInTransaction() = 0;
    virtual qint64 FetchSequenceGeneratorValue(const QString& ASequenceName) = 0;
    virtual qint64 GetLastAutoincValue(const QString& ATableName) = 0;
    // Owned by the caller.
    virtual TQelDBCommand* CreateDBCommand() = 0;
    virtual TQelDBQuery* CreateDBQuery() = 0;
    // The underlying connection object of the access layer.
    virtual TObject* GetConnection() = 0;

    TQelDBEngineType* DBEngineType();
    // Owned by the caller.
    TQelDBInfo* CreateDBInfo() { return InternalCreateDBInfo(); }
    Variant GetSingletonValue(const QString& ASQLStatement);
    Variant SQLLookup(const QString& ASQLStatement, const TParams* ADBParams = nullptr);

    int TransactionCount() const { return FTransactionCount; }
    bool IsRollbackOnly() const { return FRollbackOnly; }
    const TFormatSettings& StandardFormatSettings() const { return FStandardFormatSettings; }

protected:
    virtual TQelDBEngineType* CreateDBEngineType();
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    virtual TQelDBInfo* InternalCreateDBInfo() = 0;
    virtual void InternalStartTransaction() = 0;
    virtual void InternalCommitTransaction() = 0;
    virtual void InternalRollbackTransaction() = 0;

    // A descendant's destructor calls this while its own members still
    // exist, so closing runs through its InternalClose.
    void CloseIfOpen();

private:
    int FTransactionCount = 0;
    bool FRollbackOnly = false;
    std::unique_ptr<TQelDBEngineType> FDBEngineType;
    TFormatSettings FStandardFormatSettings;
};

// ---------------------------------------------------------------------------
// Commands and queries

class TQelDBComponent : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TQelDBConnection* Connection() const { return FConnection; }
    void SetConnection(TQelDBConnection* AValue);
    void EnsureConnectionOpen();

protected:
    virtual void ConnectionChanged(TQelDBConnection* AConnection) {}

private:
    TQelDBConnection* FConnection = nullptr;
};

class TQelDBCommand : public TQelDBComponent
{
    TAVORIN_CLASS_INFO
public:
    virtual QString GetCommandText() = 0;
    virtual void SetCommandText(const QString& AValue) = 0;
    virtual bool GetPrepared() = 0;
    virtual void SetPrepared(bool AValue) = 0;
    virtual TParams* GetParams() = 0;
    virtual void SetParams(TParams* AValue) = 0;
    // Runs the statement and answers the rows it affected; here only opens
    // the connection.
    virtual int Execute();

    QString CommandText() { return GetCommandText(); }
    TParams* Params() { return GetParams(); }
};

class TQelDBQuery : public TQelDBCommand
{
    TAVORIN_CLASS_INFO
public:
    virtual TDataSource* GetMasterSource() = 0;
    virtual void SetMasterSource(TDataSource* AValue) = 0;
    virtual TDataSet* GetDataSet() = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() = 0;

    TDataSet* DataSet() { return GetDataSet(); }
    // Null without rows, else an array of the first row's values.
    Variant SQLLookup();
    // The texts of AField over all rows; leading empty texts are left out.
    // The current row is kept.
    QStringList GetFieldValuesAsStrings(TField* AField);
};

// ---------------------------------------------------------------------------
// Schema information. Names are compared ignoring case.

class TQelDBSchemaInfo;
class TQelDBTableInfo;
class TQelDBPrimaryKeyInfo;
class TQelDBForeignKeyInfo;

class TQelDBItemInfo : public TPersistent
{
    TAVORIN_CLASS_INFO
public:
    const QString& Name() const { return FName; }
    void SetName(const QString& AValue) { FName = AValue; }

private:
    QString FName;
};

class TQelDBColumnInfo : public TQelDBItemInfo
{
    TAVORIN_CLASS_INFO
public:
    TQelDBTableInfo* TableInfo() const { return FTableInfo; }
    TQelDataType* DataType() const { return FDataType; }
    void SetDataType(TQelDataType* AValue) { FDataType = AValue; }
    int Size() const { return FSize; }
    void SetSize(int AValue) { FSize = AValue; }
    int Scale() const { return FScale; }
    void SetScale(int AValue) { FScale = AValue; }
    bool IsRequired() const { return FIsRequired; }
    void SetIsRequired(bool AValue) { FIsRequired = AValue; }
    bool IsKey() const;
    bool IsForeignKey() const;

private:
    friend class TQelDBTableInfo;
    TQelDBTableInfo* FTableInfo = nullptr;
    bool FIsRequired = false;
    TQelDataType* FDataType = nullptr;
    int FSize = 0;
    int FScale = 0;
};

class TQelDBPrimaryKeyInfo : public TQelDBItemInfo
{
    TAVORIN_CLASS_INFO
public:
    TQelDBTableInfo* TableInfo() const { return FTableInfo; }
    QStringList& ColumnNames() { return FColumnNames; }
    const QStringList& ColumnNames() const { return FColumnNames; }

private:
    friend class TQelDBTableInfo;
    TQelDBTableInfo* FTableInfo = nullptr;
    QStringList FColumnNames;
};

class TQelDBForeignKeyInfo : public TQelDBItemInfo
{
    TAVORIN_CLASS_INFO
public:
    TQelDBTableInfo* TableInfo() const { return FTableInfo; }
    QStringList& ColumnNames() { return FColumnNames; }
    const QStringList& ColumnNames() const { return FColumnNames; }
    QStringList& ForeignColumnNames() { return FForeignColumnNames; }
    const QStringList& ForeignColumnNames() const { return FForeignColumnNames; }
    const QString& ForeignTableName() const { return FForeignTableName; }
    void SetForeignTableName(const QString& AValue) { FForeignTableName = AValue; }
    int ColumnCount() const { return int(FColumnNames.size()); }
    bool IsRequired() const;

private:
    friend class TQelDBTableInfo;
    TQelDBTableInfo* FTableInfo = nullptr;
    QStringList FColumnNames;
    QStringList FForeignColumnNames;
    QString FForeignTableName;
};

class TQelDBTableInfo : public TQelDBItemInfo
{
    TAVORIN_CLASS_INFO
public:
    TQelDBTableInfo();
    ~TQelDBTableInfo() override;

    TQelDBSchemaInfo* SchemaInfo() const { return FSchemaInfo; }
    TQelDBPrimaryKeyInfo* PrimaryKey() const { return FPrimaryKey.get(); }

    // The table takes ownership.
    int AddColumn(TQelDBColumnInfo* AColumn);
    int AddForeignKey(TQelDBForeignKeyInfo* AForeignKey);
    TQelDBColumnInfo* FindColumn(const QString& AColumnName) const;
    TQelDBForeignKeyInfo* FindForeignKey(const QString& AForeignKeyName) const;
    int ColumnCount() const { return int(FColumns.size()); }
    TQelDBColumnInfo* GetColumns(int AIndex) const;
    int ForeignKeyCount() const { return int(FForeignKeys.size()); }
    TQelDBForeignKeyInfo* GetForeignKeys(int AIndex) const;
    // Appends; the list is not cleared. The keys stay owned by their tables.
    void GetForeignKeysTo(const QString& ATableName, QList<TQelDBForeignKeyInfo*>* AList) const;
    void GetReferencingForeignKeys(QList<TQelDBForeignKeyInfo*>* AList) const;

private:
    friend class TQelDBSchemaInfo;
    TQelDBSchemaInfo* FSchemaInfo = nullptr;
    std::vector<std::unique_ptr<TQelDBColumnInfo>> FColumns;
    std::unique_ptr<TQelDBPrimaryKeyInfo> FPrimaryKey;
    std::vector<std::unique_ptr<TQelDBForeignKeyInfo>> FForeignKeys;
};

class TQelDBSchemaInfo : public TQelDBItemInfo
{
    TAVORIN_CLASS_INFO
public:
    ~TQelDBSchemaInfo() override;
    // The schema takes ownership.
    int AddTable(TQelDBTableInfo* ATable);
    TQelDBTableInfo* FindTable(const QString& ATableName) const;
    TQelDBForeignKeyInfo* FindForeignKey(const QString& AForeignKeyName) const;
    int TableCount() const { return int(FTables.size()); }
    TQelDBTableInfo* GetTables(int AIndex) const;
    void ClearTables() { FTables.clear(); }
    void Clear() { ClearTables(); }

private:
    std::vector<std::unique_ptr<TQelDBTableInfo>> FTables;
};

// Schema of a database, filled by a descendant on first request.
class TQelDBInfo : public TQelComponent
{
    TAVORIN_CLASS_INFO
public:
    TQelDBInfo();
    ~TQelDBInfo() override;
    TQelDBSchemaInfo* Schema();
    void InvalidateInfo() { FIsInfoFetched = false; }
    bool ViewsAsTables() const { return FViewsAsTables; }
    void SetViewsAsTables(bool AValue) { FViewsAsTables = AValue; }

protected:
    virtual void BeforeFetchInfo() {}
    virtual void InternalFetchInfo(TQelDBSchemaInfo* ASchemaInfo) = 0;

private:
    std::unique_ptr<TQelDBSchemaInfo> FSchema;
    bool FIsInfoFetched = false;
    bool FViewsAsTables = false;
};
