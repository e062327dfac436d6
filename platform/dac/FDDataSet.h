#pragma once

// Data sets of the data-access layer: every row of a statement is fetched
// into memory on open; edits go to the server at post, or with cached
// updates when ApplyUpdates is called.

#include "ClientDataSet.h"
#include "FDConnection.h"

#include <vector>

enum class TFDErrorAction { eaFail, eaSkip, eaRetry, eaApplied, eaDefault, eaExitSuccess, eaExitFailure };
TAVORIN_ENUM_NAMES(TFDErrorAction, "eaFail", "eaSkip", "eaRetry", "eaApplied", "eaDefault", "eaExitSuccess",
    "eaExitFailure");

using TFDErrorEvent = std::function<void(TDataSet* dataSet, EDatabaseError& e, TFDErrorAction& action)>;

struct TFDUpdateOptions
{
    QString UpdateTableName; // empty: the table after FROM
    QString KeyFields;       // ";"-separated; empty: the table's primary key, else every column
};

struct TFDFetchOptions
{
    int RowsetSize = 50;
};

class TFDRdbmsDataSet : public TClientDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDRdbmsDataSet(TComponent* owner = nullptr);
    ~TFDRdbmsDataSet() override;

    TFDConnection* Connection() const { return FConnection; }
    // The data set forgets a connection that is destroyed.
    void SetConnection(TFDConnection* connection);
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool value);
    TFDUpdateOptions& UpdateOptions() { return FUpdateOptions; }
    const TFDUpdateOptions& UpdateOptions() const { return FUpdateOptions; }
    TFDFetchOptions& FetchOptions() { return FFetchOptions; }

    // Sends the pending changes, in their order. A failed change goes to
    // OnExecuteError: eaSkip (or eaDefault) counts it and goes on, eaFail
    // raises. Stops after more than maxErrors failures (-1: never). Applied
    // changes leave the log; the result is the number of failures.
    int ApplyUpdates(int maxErrors) override;
    void CancelUpdates() override;
    void CommitUpdates();
    int PendingUpdateCount() const { return int(FPending.size()); }

    TFDErrorEvent OnExecuteError;

protected:
    // The rows the data set shows.
    virtual TFDResultSet Fetch() = 0;
    // The table that edits go to.
    virtual QString UpdateTable() const;
    virtual QStringList DefaultKeyFields() const { return {}; }
    void CheckConnection() const;
    void Notification(TComponent* component, TOperation operation) override;

    void InternalOpen() override;
    void InternalEdit() override;
    void InternalPost() override;
    void InternalDelete() override;

private:
    struct TChange
    {
        enum class Kind { Insert, Update, Delete } kind;
        QStringList names;
        std::vector<TFDValue> oldValues;
        std::vector<TFDValue> newValues;
    };
    std::vector<TFDValue> CurrentValues() const;
    QStringList DataFieldNames() const;
    void Send(const TChange& change);

    TFDConnection* FConnection = nullptr;
    bool FCachedUpdates = false;
    TFDUpdateOptions FUpdateOptions;
    TFDFetchOptions FFetchOptions;
    std::vector<TFDValue> FEditOld;
    std::vector<TChange> FPending;
};

class TFDQuery : public TFDRdbmsDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDQuery(TComponent* owner = nullptr);
    ~TFDQuery() override;

    // The statement; changing it re-creates the parameters, keeping the
    // values of those that stay.
    TStringList& SQL() { return FSQL; }
    const TStringList& SQL() const { return FSQL; }
    TFDParams& Params() { return FParams; }
    TFDParam* ParamByName(const QString& name) { return static_cast<TFDParam*>(FParams.ParamByName(name)); }
    void Prepare();
    void Unprepare() { FPrepared = false; }
    bool Prepared() const { return FPrepared; }
    // Runs a statement that gives no rows; the result is the rows affected.
    int ExecSQL();
    int RowsAffected() const { return FRowsAffected; }

protected:
    TFDResultSet Fetch() override;
    QString UpdateTable() const override;

private:
    void SQLChanged();

    TStringList FSQL;
    TFDParsedSQL FParsed;
    TFDParams FParams;
    bool FPrepared = false;
    int FRowsAffected = 0;
};

class TFDTable : public TFDRdbmsDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDTable(TComponent* owner = nullptr);
    const QString& TableName() const { return FTableName; }
    void SetTableName(const QString& name) { FTableName = name; FKeysRead = false; }
    const QString& SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString& name) { FSchemaName = name; FKeysRead = false; }

protected:
    TFDResultSet Fetch() override;
    QString UpdateTable() const override;
    QStringList DefaultKeyFields() const override;
    void InternalInitFieldDefs() override;
    void InternalOpen() override;

private:
    QString FTableName;
    QString FSchemaName;
    // The primary key, read from the catalog once per open.
    mutable QStringList FKeys;
    mutable bool FKeysRead = false;
};

// Catalog listings of the connection's database. Result columns by kind:
//   tables        RECNO, SCHEMA_NAME, TABLE_NAME, TABLE_TYPE
//   table fields  RECNO, TABLE_NAME, COLUMN_NAME, COLUMN_POSITION, COLUMN_DATATYPE
//                 (field type ordinal), COLUMN_TYPENAME, COLUMN_LENGTH,
//                 COLUMN_PRECISION, COLUMN_SCALE, IS_REQUIRED, DEFAULT_VALUE
//   indexes       RECNO, TABLE_NAME, INDEX_NAME, CONSTRAINT_NAME, INDEX_TYPE
//                 (0 non-unique, 1 unique, 2 primary)
//   index fields  RECNO, TABLE_NAME, INDEX_NAME, COLUMN_NAME, COLUMN_POSITION
//                 (from 1), SORT_ORDER ("A" or "D")
class TFDMetaInfoQuery : public TFDRdbmsDataSet
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDMetaInfoQuery(TComponent* owner = nullptr);
    TFDPhysMetaInfoKind MetaInfoKind() const { return FKind; }
    void SetMetaInfoKind(TFDPhysMetaInfoKind kind) { FKind = kind; }
    const QString& ObjectName() const { return FObjectName; }
    void SetObjectName(const QString& name) { FObjectName = name; }
    const QString& BaseObjectName() const { return FBaseObjectName; }
    void SetBaseObjectName(const QString& name) { FBaseObjectName = name; }
    const QString& SchemaName() const { return FSchemaName; }
    void SetSchemaName(const QString& name) { FSchemaName = name; }
    const QString& CatalogName() const { return FCatalogName; }
    void SetCatalogName(const QString& name) { FCatalogName = name; }

protected:
    TFDResultSet Fetch() override;

private:
    TFDPhysMetaInfoKind FKind = TFDPhysMetaInfoKind::mkTables;
    QString FObjectName, FBaseObjectName, FSchemaName, FCatalogName;
};

void RegisterPlatformDacClasses();
