#pragma once

// The driver level under the connection: one physical connection to a
// server, statements with bound values, whole result sets.

#include "FieldTypes.h"
#include "Variant.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TStrings;

enum class TFDTxIsolation { xiUnspecified, xiDirtyRead, xiReadCommitted, xiRepeatableRead, xiSnapshot, xiSerializible };
TAVORIN_ENUM_NAMES(TFDTxIsolation, "xiUnspecified", "xiDirtyRead", "xiReadCommitted", "xiRepeatableRead",
    "xiSnapshot", "xiSerializible");

// The server family behind a driver identifier.
enum class TFDRDBMSKind { mkUnknown, mkNexus, mkFirebird, mkMSSQL, mkOracle, mkDB2 };
TAVORIN_ENUM_NAMES(TFDRDBMSKind, "mkUnknown", "mkNexus", "mkFirebird", "mkMSSQL", "mkOracle", "mkDB2");

// The kind of a catalog listing.
enum class TFDPhysMetaInfoKind { mkNone, mkTables, mkTableFields, mkIndexes, mkIndexFields };
TAVORIN_ENUM_NAMES(TFDPhysMetaInfoKind, "mkNone", "mkTables", "mkTableFields", "mkIndexes", "mkIndexFields");

// One value to bind or read. Text values are UTF-16; decimals travel as
// their exact decimal text (kind ftFMTBcd) or as Currency; blobs as bytes.
struct TFDValue
{
    TFieldType DataType = TFieldType::ftUnknown;
    Variant Value;    // Null for NULL
    QByteArray Bytes; // blob kinds
    bool IsNull() const { return Value.IsNull() || Value.IsEmpty(); }
};

struct TFDColumnDesc
{
    QString Name;
    TFieldType DataType = TFieldType::ftUnknown;
    int Size = 0;      // characters of a string, scale of a decimal
    int Precision = 0; // digits of a decimal
    bool Required = false;
};

struct TFDResultSet
{
    QList<TFDColumnDesc> Columns;
    std::vector<std::vector<TFDValue>> Rows;
    int RowsAffected = 0;
    bool HasCursor = false;
};

// A statement whose ":Name" markers became "?" (outside quotes and
// comments); Names lists the markers in order of appearance.
struct TFDParsedSQL
{
    QString Text;
    QStringList Names;
};
TFDParsedSQL FDParseSQLParams(const QString& sql);

class TFDPhysConnection
{
public:
    virtual ~TFDPhysConnection() = default;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual bool InTransaction() const = 0;
    virtual void StartTransaction(TFDTxIsolation isolation) = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    // Runs one statement; values bind to its "?" markers in order. Without
    // an open transaction the statement runs in one of its own, committed
    // at once (rolled back on failure). Raises EDatabaseError with the
    // server's message.
    virtual TFDResultSet Execute(const QString& sql, const std::vector<TFDValue>& values) = 0;
    virtual TFDRDBMSKind Kind() const = 0;
};

// Makes the physical connection for a driver identifier and its
// parameters ("FB"; "MSSQL", "Ora", "DB2"). EDatabaseError for a driver
// not available here.
std::unique_ptr<TFDPhysConnection> FDCreatePhysConnection(const QString& driverID, const TStrings& params);
TFDRDBMSKind FDKindOfDriver(const QString& driverID);

// Replaces the drivers for a while (tests with a scripted server); an empty
// function puts the real drivers back.
using TFDPhysFactory = std::function<std::unique_ptr<TFDPhysConnection>(const QString& driverID, const TStrings& params)>;
void FDSetPhysFactory(TFDPhysFactory factory);
