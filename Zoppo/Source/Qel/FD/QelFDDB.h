#pragma once

#include "QelDB.h"

#include <memory>

class TFDConnection;
class TFDQuery;

// The database layer over the access layer's connections and queries,
// registered as "FD" (the default adapter when registered first).
class TQelFDDBAdapter : public TQelDBAdapter
{
    TAVORIN_CLASS_INFO
protected:
    TQelDBConnection* InternalCreateDBConnection() override;
};

class TQelFDDBConnection : public TQelDBConnection
{
    TAVORIN_CLASS_INFO
public:
    TQelFDDBConnection();
    ~TQelFDDBConnection() override;

    bool IsOpen() override;
    int ExecuteImmediate(const QString& AStatement) override;
    bool IsInTransaction() override;
    // "select gen_id(NAME, 1) from rdb$database" with NAME checked as an
    // identifier; EQelError for anything else.
    qint64 FetchSequenceGeneratorValue(const QString& ASequenceName) override;
    // Firebird keeps no last value per table: EQelError.
    qint64 GetLastAutoincValue(const QString& ATableName) override;
    TQelDBCommand* CreateDBCommand() override;
    TQelDBQuery* CreateDBQuery() override;
    TObject* GetConnection() override;
    TFDConnection* FDConnection() const { return FConnection.get(); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    TQelDBInfo* InternalCreateDBInfo() override;
    void InternalStartTransaction() override;
    void InternalCommitTransaction() override;
    void InternalRollbackTransaction() override;

private:
    std::unique_ptr<TFDConnection> FConnection;
};

class TQelFDDBCommand : public TQelDBCommand
{
    TAVORIN_CLASS_INFO
public:
    TQelFDDBCommand();
    ~TQelFDDBCommand() override;
    QString GetCommandText() override;
    void SetCommandText(const QString& AValue) override;
    bool GetPrepared() override;
    void SetPrepared(bool AValue) override;
    TParams* GetParams() override;
    void SetParams(TParams* AValue) override;
    // An empty statement (nothing to do) answers 0 and sends nothing.
    int Execute() override;
    TFDQuery* FDQuery() const { return FQuery.get(); }

protected:
    void ConnectionChanged(TQelDBConnection* AConnection) override;

private:
    std::unique_ptr<TFDQuery> FQuery;
};

class TQelFDDBQuery : public TQelDBQuery
{
    TAVORIN_CLASS_INFO
public:
    TQelFDDBQuery();
    ~TQelFDDBQuery() override;
    QString GetCommandText() override;
    void SetCommandText(const QString& AValue) override;
    bool GetPrepared() override;
    void SetPrepared(bool AValue) override;
    TParams* GetParams() override;
    void SetParams(TParams* AValue) override;
    int Execute() override;
    TDataSource* GetMasterSource() override;
    void SetMasterSource(TDataSource* AValue) override;
    TDataSet* GetDataSet() override;
    void Open() override;
    void Close() override;
    bool IsOpen() override;
    TFDQuery* FDQuery() const { return FQuery.get(); }

protected:
    void ConnectionChanged(TQelDBConnection* AConnection) override;

private:
    std::unique_ptr<TFDQuery> FQuery;
};

// Tables (and views with ViewsAsTables) with their columns, primary and
// foreign keys, read from the Firebird catalogue.
class TQelFDDBInfo : public TQelDBInfo
{
    TAVORIN_CLASS_INFO
public:
    explicit TQelFDDBInfo(TQelFDDBConnection* AConnection = nullptr) : FConnection(AConnection) {}

protected:
    void InternalFetchInfo(TQelDBSchemaInfo* ASchemaInfo) override;

private:
    TQelFDDBConnection* FConnection;
};

// A plain identifier: a letter, then letters, digits, "_" or "$".
bool IsPlainSQLIdentifier(const QString& AName);

void RegisterZoppoSourceQelFDClasses();
void UnregisterZoppoSourceQelFDClasses();
