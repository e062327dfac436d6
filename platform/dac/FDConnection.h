#pragma once

// Connections of the data-access layer: connection definitions by alias,
// parameters by name, transactions and direct execution.

#include "CustomConnection.h"
#include "FDPhys.h"
#include "Params.h"
#include "StringList.h"

#include <QHash>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class TFDConnection;

class TFDParam : public TParam
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDParam(TCollection* collection = nullptr) : TParam(collection) {}
};

// The parameters of a statement, found by name ignoring case.
class TFDParams : public TParams
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDParams(TPersistent* owner = nullptr) : TParams(owner) {}
    TFDParam* Add(const QString& name, TFieldType type = TFieldType::ftUnknown,
                  TParamType paramType = TParamType::ptInput);
    // The values of the named markers, in the order given.
    std::vector<TFDValue> BindValues(const QStringList& names) const;
};

// The value a parameter binds.
TFDValue FDValueOfParam(const TParam& param);

// Process-wide connection definitions: one INI file, a section per alias,
// a key per parameter.
class TFDManager
{
public:
    const QString& ConnectionDefFileName() const { return FFileName; }
    // Re-points the manager; the definitions read before stay until the
    // next load.
    void SetConnectionDefFileName(const QString& fileName) { FFileName = fileName; }
    // Reads the whole file; a file that does not parse raises EInOutError
    // naming file and line, and the definitions loaded before stay.
    void LoadConnectionDefFile();
    bool Active() const { return FActive; }
    // Opening loads the file when nothing is loaded yet.
    void Open();
    // Closes the manager and forgets its definitions.
    void Close();
    bool IsConnectionDef(const QString& name) const;
    // Adds the definition's parameters (name=value) to `params`; nothing
    // for an unknown alias.
    void GetConnectionDefParams(const QString& name, TStrings& params) const;
    QStringList ConnectionDefNames() const;
    // A definition held in memory only.
    void AddConnectionDef(const QString& name, const QStringList& params);

private:
    QString FFileName;
    bool FActive = false;
    bool FLoaded = false;
    QStringList FOrder;
    QHash<QString, QStringList> FDefs; // by upper-cased alias
};

TFDManager& FDManager();

// Reads an INI text into aliases; EInOutError naming `fileName` and the line.
QList<QPair<QString, QStringList>> FDParseConnectionDefs(const QString& text, const QString& fileName);

struct TFDTxOptions
{
    TFDTxIsolation Isolation = TFDTxIsolation::xiReadCommitted;
};

struct TFDResourceOptions
{
    bool DirectExecute = false;
    bool MacroCreate = true;
    bool MacroExpand = true;
    bool AutoReconnect = false;
};

// Kinds of statements the connection counts.
enum class TFDStatementKind { skCatalog, skOther };

using TFDConnectionLoginEvent = std::function<void(TFDConnection* connection, TStrings& params)>;
using TFDConnectionNotifyEvent = std::function<void(TFDConnection* connection)>;

class TFDConnection : public TCustomConnection
{
    TAVORIN_CLASS_INFO

public:
    explicit TFDConnection(TComponent* owner = nullptr);
    ~TFDConnection() override;

    const QString& ConnectionDefName() const { return FConnectionDefName; }
    void SetConnectionDefName(const QString& name);
    // The connection's own parameters; they override the definition's.
    TStringList& Params() { return FParams; }
    const TStringList& Params() const { return FParams; }
    // The parameters a connect uses: the definition's, then the own ones.
    void GetResultParams(TStrings& params) const;
    QString DriverName() const;
    void SetDriverName(const QString& name) { FParams.SetValues(QStringLiteral("DriverID"), name); }
    TFDRDBMSKind RDBMSKind() const { return FDKindOfDriver(DriverName()); }

    TFDTxOptions& TxOptions() { return FTxOptions; }
    TFDResourceOptions& ResourceOptions() { return FResourceOptions; }

    bool InTransaction() const { return FPhys && FPhys->InTransaction(); }
    // On a closed connection: EDatabaseError "Cannot perform this
    // operation on a closed connection" naming the connection.
    void StartTransaction();
    void Commit();
    void Rollback();

    // Runs a statement; the result is the number of rows affected.
    int ExecSQL(const QString& sql);
    int ExecSQL(const QString& sql, const TParams& params);
    // Runs a statement and gives every row (markers bound in order).
    TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>& values,
                         TFDStatementKind kind = TFDStatementKind::skOther);

    int StatementCount(TFDStatementKind kind) const { return FCounts[std::size_t(kind)]; }
    void ResetStatementCounts() { FCounts = {}; }

    TFDConnectionLoginEvent OnLogin;
    TFDConnectionNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;

protected:
    bool GetConnected() override { return FPhys != nullptr; }
    void DoConnect() override;
    void DoDisconnect() override;
    void CheckConnected(const QString& operation) const;

private:
    QString FConnectionDefName;
    TStringList FParams;
    TFDTxOptions FTxOptions;
    TFDResourceOptions FResourceOptions;
    std::unique_ptr<TFDPhysConnection> FPhys;
    std::array<int, 2> FCounts{};
    // What the login handler gave, kept in memory for reconnections.
    QString FLoginUser, FLoginPassword;
    bool FHasLogin = false;
};
