#pragma once

// The database tools' layer over the data-access platform: dialect of a
// connection, the connection, query, table and error-gathering data set
// classes, statements in a transaction, index definitions from the
// catalogs, and the text of every DDL and data statement per dialect.

#include "FDDataSet.h"
#include "PzDbLib.h"

#include <QString>
#include <QStringList>

class TClientDataSet;
class TIndexDef;
class TIndexDefs;
class TFieldDef;
class TFieldDefs;
class TFields;
class TParams;
class TPzFDMetadata;
class TStrings;

// The connection of the database tools: connect failures wrapped in one
// message (an abort passes), transaction calls guarded, the program's
// resource options.
class TPzFDConnection : public TFDConnection
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFDConnection(TComponent* owner = nullptr);
    // The parameters of the definition named by ConnectionDefName; empty
    // when there is none. The list belongs to the connection.
    const TStringList& ConnectionParams();
    void StartTransaction();
    void Commit();
    void Rollback();

protected:
    void DoConnect() override;

private:
    void CheckConnected() const;
    TStringList FConnectionParams;
};

class TPzFDTransaction : public TObject
{
public:
    explicit TPzFDTransaction(TFDConnection* connection);
    virtual void Start();
    virtual void Commit();
    virtual void Rollback();
    virtual bool IsActive();

private:
    TFDConnection* FFDConnection;
};

class TPzFDQuery : public TFDQuery
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFDQuery(TComponent* owner = nullptr);
    const QString& HiddenParams() const { return FHiddenParams; }
    void SetHiddenParams(const QString& value) { FHiddenParams = value; }
    QString SQLStatement() const;
    void SetSQLStatement(const QString& value);
    QString OrderByClause() const;
    void SetOrderByClause(const QString& value);
    void SetActive(bool value) override;

    TDataSetNotifyEvent OnGetParamValues;

private:
    QString FHiddenParams;
};

class TPzFDTable : public TFDTable
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFDTable(TComponent* owner = nullptr) : TFDTable(owner) {}
};

// A query that gathers the messages of failed updates and raises them
// together.
class TPzFDSimpleDataSet : public TFDQuery
{
    TAVORIN_CLASS_INFO

public:
    explicit TPzFDSimpleDataSet(TComponent* owner = nullptr);
    int ApplyUpdates(int maxErrors) override;
    const TStringList& ErrorList() const { return FErrorList; }

private:
    TStringList FErrorList;
};

// Dialect of a connection from its driver identifier: the whole identifier,
// ignoring case, against "NexusDB1", "FB", "MSSQL", "Ora", "DB2". Anything
// else raises EDatabaseError ERR_DRIVER_NOT_SUPPORTED.
TSQLType GetSQLType(const TFDConnection* connection);
TSQLType GetSQLTypeOfDriver(const QString& driverID);
bool IsFirebird(const TFDConnection* connection);
bool IsMSSQL(const TFDConnection* connection);
bool IsOracle(const TFDConnection* connection);
bool IsDb2(const TFDConnection* connection);

// The isolation level named by `value`: a level's name with or without
// "xi", ignoring case, "Serializable" in either spelling. Empty and unknown
// texts give read committed; `known` tells an unknown text apart.
TFDTxIsolation StrToTxIsolation(const QString& value, bool* known = nullptr);

// Warning lines for a connection definition: a stored password, a server
// certificate accepted without check. They name the alias, never a value.
QStringList ConnectionDefWarnings(const QString& alias, const TStrings& params);

// Runs `sql` in the open transaction, or in one of its own that it commits
// (rolls back and re-raises on failure). The rows affected.
int ExecSQLInTransaction(TFDConnection* connection, const QString& sql);

// A new open metadata data set, or nullptr; `reason` gets the message of
// the failure.
TPzFDMetadata* OpenMetadataDataSet(TFDConnection* connection, TFDPhysMetaInfoKind kind, const QString& objectName,
                                   const QString& baseObjectName, const QString& schemaName, QString* reason = nullptr);
// "Meta DataSet not assigned" (with the reason, when given) for nullptr.
void CheckMetadataDataSet(TDataSet* dataSet, const QString& reason = QString());
void ReadIndexDefs(TFDConnection* connection, const QString& schemaName, const QString& tableName,
                   TIndexDefs& indexDefs, bool includeAll);

// Statement builders: each returns its text; with Execute it also runs it
// (a failure becomes EDatabaseError with the builder's catalogue message).
// Every name is checked with IsPlainSQLName first.
QString CreateTableSQL(TFDConnection* connection, const QString& tableName, const QString& tablespace,
                       const TFieldDefs& fieldDefs, bool ignoreRequired, const TStrings* defaults, bool execute);
QString CopyDataSQL(TFDConnection* connection, const QString& sourceTable, const QString& targetTable,
                    const TFieldDefs& sourceDefs, const TFieldDefs& targetDefs, const TStrings* defaults, bool execute);
QString SwitchIdentityInsertSQL(TFDConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute);
QString DropTableSQL(TFDConnection* connection, const QString& tableName, bool execute);
QString DeleteTableDataSQL(TFDConnection* connection, const QString& tableName, bool execute);
QString CreateIndexSQL(TFDConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute);
QString DropIndexSQL(TFDConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute);
QString AddForeignKeySQL(TFDConnection* connection, const QString& lookupTable, const QString& tableName,
                         const QString& lookupFields, const QString& tableFields, const QString& relName,
                         const QString& updMode, const QString& delMode, bool withCheck, bool execute);
QString DropForeignKeySQL(TFDConnection* connection, const QString& tableName, const QString& relName, bool execute);
QString CreateTriggerSQL(TFDConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute);
QString DropTriggerSQL(TFDConnection* connection, const QString& triggerName, bool execute);
QString CreateProcedureSQL(TFDConnection* connection, const QString& name, const QString& body, bool execute);
QString DropProcedureSQL(TFDConnection* connection, const QString& name, bool execute);
QString CreateViewSQL(TFDConnection* connection, const QString& viewText, bool execute);
QString DropViewSQL(TFDConnection* connection, const QString& name, bool execute);
QString ExecuteSQLStatement(TFDConnection* connection, const QString& text, bool execute);
QString DefaultConstraintName(const QString& tableName, const QString& fieldName);
QString DropDefaultSQL(TFDConnection* connection, const QString& fieldName, const QString& tableName,
                       const QString& constraintName, bool execute);
QString SetDefaultSQL(TFDConnection* connection, const QString& fieldName, const QString& tableName,
                      const QString& defaultValue, const QString& constraintName, bool execute);
int GetTableRecordCount(TFDConnection* connection, const QString& tableName);
bool IsTableEmpty(TFDConnection* connection, const QString& tableName);

// Brings the dictionary's and the database's definitions to one form per
// dialect before they are compared.
void AlignFieldDefsToDialect(TFDConnection* connection, TClientDataSet* dictDataSet, TClientDataSet* dbDataSet,
                             const QString& primaryKeyName, TStrings& dictDefaults, bool forPersaObjects);
void AlignFieldDefsToDialect(TSQLType sqlType, TFieldDefs& dictDefs, TIndexDefs& dictIndexes, TFieldDefs& dbDefs,
                             TIndexDefs& dbIndexes, const QString& primaryKeyName, TStrings& dictDefaults,
                             bool forPersaObjects);

// Each field with a parameter of the same name gives it its type and value.
void AssignParamsFromFields(const TFields& fields, TParams& params);

// Column evolution (texts only; names enclosed in double quotes).
QString ColumnDefinitionSQL(TSQLType sqlType, const TFieldDef* fieldDef, const QString& defaultText, bool ignoreNull,
                            QString& defaultClause, QString& nullness);
QString AddColumnSQL(TSQLType sqlType, const QString& tableName, const QString& columnName, const QString& typeText,
                     const QString& defaultClause, const QString& nullness);
QString RenameColumnSQL(TSQLType sqlType, const QString& tableName, const QString& oldName, const QString& newName);
QString DropColumnSQL(TSQLType sqlType, const QString& tableName, const QString& columnName);
QString UpdateColumnSQL(const QString& tableName, const QString& columnName, const QString& value);
// `dictFieldDef` is the column's dictionary definition (needed on SQL Server).
QString SetNotNullSQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                      const TFieldDef* dictFieldDef);
QString AlterNullabilitySQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                            const TFieldDef* fieldDef);
QString AlterColumnTypeSQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                           const TFieldDef* fieldDef);

namespace PzFireDACMessages {
QString ERROR_FIELDDEF_NOT_ASSIGNED();
QString ERROR_RETRIEVING_FIELD_INFO();
} // namespace PzFireDACMessages

void RegisterPzFireDACClasses();
