/*
 * Implements the Qel database layer over the FD access components. The adapter creates
 * connections, connections create commands and queries, and each of these wraps one FD object that
 * it owns and forwards its calls to. Commands and queries pick up the FD connection in
 * ConnectionChanged. Generator values and schema information are read with Firebird's own
 * catalogue and syntax. The schema is read in a fixed order, tables first, because columns and
 * keys are attached to the tables found by name.
 */
#include "QelFDDB.h"

#include "QelLocalization.h"
#include "QelTree.h"
#include "QelTypes.h"

#include "FDCatalog.h"
#include "FDConnection.h"
#include "FDDataSet.h"
#include "Format.h"
#include "Params.h"

TAVORIN_DEFINE_CLASS_INFO(TQelFDDBAdapter, TQelDBAdapter)
TAVORIN_DEFINE_CLASS_INFO(TQelFDDBConnection, TQelDBConnection)
TAVORIN_DEFINE_CLASS_INFO(TQelFDDBCommand, TQelDBCommand)
TAVORIN_DEFINE_CLASS_INFO(TQelFDDBQuery, TQelDBQuery)
TAVORIN_DEFINE_CLASS_INFO(TQelFDDBInfo, TQelDBInfo)

namespace {

// Gives nullptr both for a null connection and for one that belongs to another adapter, so callers
// can pass on whatever they were given.
TFDConnection* FDConnectionOf(TQelDBConnection* AConnection)
{
    auto* connection = dynamic_cast<TQelFDDBConnection*>(AConnection);
    return connection ? connection->FDConnection() : nullptr;
}

// Catalogue names can come back padded with blanks; trimming makes them match in the later
// FindTable and FindForeignKey lookups. NULL becomes an empty string.
QString TextOf(const TFDValue& AValue)
{
    return AValue.IsNull() ? QString() : AValue.Value.ToString().trimmed();
}

// NULL counts as 0, which suits catalogue columns that are filled only for some types, such as the
// precision.
int IntOf(const TFDValue& AValue)
{
    return AValue.IsNull() ? 0 : AValue.Value.ToInteger();
}

// The result is the key under which InternalFetchInfo asks the data type factory for a type.
// Integer widths collapse into one name, and a field type not listed here is treated as "String".
const char* DataTypeNameOf(TFieldType AType)
{
    switch (AType) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint:
    case TFieldType::ftWord:
    case TFieldType::ftShortint:
    case TFieldType::ftByte:
    case TFieldType::ftLongWord:
        return "Integer";
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return "Decimal";
    case TFieldType::ftCurrency:
        return "Currency";
    case TFieldType::ftFloat:
    case TFieldType::ftSingle:
    case TFieldType::ftExtended:
        return "Float";
    case TFieldType::ftDate:
        return "Date";
    case TFieldType::ftTime:
        return "Time";
    case TFieldType::ftDateTime:
    case TFieldType::ftTimeStamp:
        return "DateTime";
    case TFieldType::ftBoolean:
        return "Boolean";
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return "Memo";
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return "Blob";
    default:
        return "String";
    }
}

} // namespace

// Guards names that are put into SQL text unquoted. Only ASCII letters, digits, "_" and "$" pass,
// and the first character must be a letter or "_": "GEN_ORDER$1" and "_SEQ" are accepted, while
// "1GEN", "A-B", "$A" and an empty name are not.
bool IsPlainSQLIdentifier(const QString& AName)
{
    if (AName.isEmpty())
        return false;
    const QChar first = AName.at(0);
    if (!((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z') || first == u'_'))
        return false;
    for (QChar c : AName)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' ||
              c == u'$'))
            return false;
    return true;
}

// ---------------------------------------------------------------------------

TQelDBConnection* TQelFDDBAdapter::InternalCreateDBConnection()
{
    return new TQelFDDBConnection;
}

TQelFDDBConnection::TQelFDDBConnection() : FConnection(std::make_unique<TFDConnection>()) {}

TQelFDDBConnection::~TQelFDDBConnection()
{
    // Closing happens here, while FConnection and this class's overrides still exist; in the base
    // destructor the virtual calls would no longer reach them. An exception must not leave a
    // destructor, since that would end the program.
    try {
        CloseIfOpen();
    } catch (...) {
        // the access layer closes what is left with the connection
    }
}

bool TQelFDDBConnection::IsOpen()
{
    return FConnection->Connected();
}

void TQelFDDBConnection::InternalOpen()
{
    // every child of the configured "Connection" node is a parameter of
    // the access layer, its value with macros expanded
    QString password;
    // Without a "Connection" node no parameter is set, and the FD connection opens with what it
    // already holds.
    if (TQelNode* parameters = Config()->FindNode(QStringLiteral("Connection")))
        for (TQelNode* parameter : parameters->NodeList()) {
            const QString value = parameter->AsExpandedString();
            FConnection->Params().SetValues(parameter->Name(), value);
        }
    // Read back after the copying, so this is the value with macros expanded, the form in which it
    // could turn up in an error message.
    password = FConnection->Params().Values(QStringLiteral("Password"));
    try {
        FConnection->Open();
    } catch (const EDatabaseError& e) {
        // the password never reaches an error text
        if (!password.isEmpty() && e.Message().contains(password)) {
            QString message = e.Message();
            message.replace(password, QStringLiteral("***"));
            throw EDatabaseError(message);
        }
        // Rethrows the original exception with its own type; only a masked message is thrown as a
        // new EDatabaseError.
        throw;
    }
}

void TQelFDDBConnection::InternalClose()
{
    FConnection->Close();
}

int TQelFDDBConnection::ExecuteImmediate(const QString& AStatement)
{
    // Opens the connection on demand, so callers may execute a statement without opening it first.
    if (!IsOpen())
        Open();
    return FConnection->ExecSQL(AStatement);
}

bool TQelFDDBConnection::IsInTransaction()
{
    return FConnection->InTransaction();
}

void TQelFDDBConnection::InternalStartTransaction()
{
    FConnection->StartTransaction();
}

void TQelFDDBConnection::InternalCommitTransaction()
{
    FConnection->Commit();
}

void TQelFDDBConnection::InternalRollbackTransaction()
{
    FConnection->Rollback();
}

qint64 TQelFDDBConnection::FetchSequenceGeneratorValue(const QString& ASequenceName)
{
    // The generator name is part of the statement's text and cannot be bound as a parameter, so it
    // is checked before it is formatted in.
    if (!IsPlainSQLIdentifier(ASequenceName))
        throw EQelError(Format(TranslateText(QStringLiteral("Invalid sequence name \"%s\".")), {ASequenceName}));
    // Advances the generator by 1 and returns the new value: a generator at 41 gives 42. The table
    // rdb$database has exactly one row, so the generator moves once. Generators stand outside
    // transactions, so a rollback does not give the number back.
    const Variant value =
        GetSingletonValue(Format(QStringLiteral("select gen_id(%s, 1) from rdb$database"), {ASequenceName}));
    return value.ToInt64();
}

qint64 TQelFDDBConnection::GetLastAutoincValue(const QString& ATableName)
{
    throw EQelError(Format(
        TranslateText(QStringLiteral("No last generated value is kept for table %s: use a generator or RETURNING.")),
        {ATableName}));
}

TQelDBCommand* TQelFDDBConnection::CreateDBCommand()
{
    auto* command = new TQelFDDBCommand;
    command->SetConnection(this);
    return command;
}

TQelDBQuery* TQelFDDBConnection::CreateDBQuery()
{
    auto* query = new TQelFDDBQuery;
    query->SetConnection(this);
    return query;
}

TObject* TQelFDDBConnection::GetConnection()
{
    return FConnection.get();
}

TQelDBInfo* TQelFDDBConnection::InternalCreateDBInfo()
{
    return new TQelFDDBInfo(this);
}

// ---------------------------------------------------------------------------

TQelFDDBCommand::TQelFDDBCommand() : FQuery(std::make_unique<TFDQuery>()) {}
// Defaulted here and not in the header, where TFDQuery is only declared: the unique_ptr needs the
// complete type to delete it.
TQelFDDBCommand::~TQelFDDBCommand() = default;

void TQelFDDBCommand::ConnectionChanged(TQelDBConnection* AConnection)
{
    // A null connection, or one of another adapter, detaches the FD query instead of leaving it on
    // the previous connection.
    FQuery->SetConnection(FDConnectionOf(AConnection));
}

QString TQelFDDBCommand::GetCommandText()
{
    return FQuery->SQL().Text();
}

void TQelFDDBCommand::SetCommandText(const QString& AValue)
{
    FQuery->SQL().SetText(AValue);
}

bool TQelFDDBCommand::GetPrepared()
{
    return FQuery->Prepared();
}

void TQelFDDBCommand::SetPrepared(bool AValue)
{
    if (AValue)
        FQuery->Prepare();
    else
        FQuery->Unprepare();
}

TParams* TQelFDDBCommand::GetParams()
{
    return &FQuery->Params();
}

void TQelFDDBCommand::SetParams(TParams* AValue)
{
    FQuery->Params().Assign(AValue);
}

int TQelFDDBCommand::Execute()
{
    // The inherited step runs even for a blank statement, and its result is not used; the returned
    // number comes from ExecSQL.
    TQelDBCommand::Execute();
    if (GetCommandText().trimmed().isEmpty())
        return 0;
    return FQuery->ExecSQL();
}

TQelFDDBQuery::TQelFDDBQuery() : FQuery(std::make_unique<TFDQuery>()) {}
TQelFDDBQuery::~TQelFDDBQuery() = default;

void TQelFDDBQuery::ConnectionChanged(TQelDBConnection* AConnection)
{
    FQuery->SetConnection(FDConnectionOf(AConnection));
}

QString TQelFDDBQuery::GetCommandText()
{
    return FQuery->SQL().Text();
}

void TQelFDDBQuery::SetCommandText(const QString& AValue)
{
    FQuery->SQL().SetText(AValue);
}

bool TQelFDDBQuery::GetPrepared()
{
    return FQuery->Prepared();
}

void TQelFDDBQuery::SetPrepared(bool AValue)
{
    if (AValue)
        FQuery->Prepare();
    else
        FQuery->Unprepare();
}

TParams* TQelFDDBQuery::GetParams()
{
    return &FQuery->Params();
}

void TQelFDDBQuery::SetParams(TParams* AValue)
{
    FQuery->Params().Assign(AValue);
}

int TQelFDDBQuery::Execute()
{
    // Names TQelDBCommand directly, so an Execute in TQelDBQuery would be bypassed. This path is
    // for statements run through ExecSQL; rows are read through Open and GetDataSet.
    TQelDBCommand::Execute();
    if (GetCommandText().trimmed().isEmpty())
        return 0;
    return FQuery->ExecSQL();
}

TDataSource* TQelFDDBQuery::GetMasterSource()
{
    return nullptr;
}

void TQelFDDBQuery::SetMasterSource(TDataSource* AValue)
{
    // Null is accepted, so clearing the master source works and agrees with GetMasterSource, which
    // returns null.
    if (AValue)
        throw EQelError(QStringLiteral("Master sources are not supported by this query."));
}

TDataSet* TQelFDDBQuery::GetDataSet()
{
    // The dataset remains owned by this query: callers must not delete it or keep it after the
    // query is gone.
    return FQuery.get();
}

void TQelFDDBQuery::Open()
{
    // Comes first so that a query can be opened while its connection is still closed.
    EnsureConnectionOpen();
    FQuery->Open();
}

void TQelFDDBQuery::Close()
{
    FQuery->Close();
}

bool TQelFDDBQuery::IsOpen()
{
    return FQuery->Active();
}

// ---------------------------------------------------------------------------

void TQelFDDBInfo::InternalFetchInfo(TQelDBSchemaInfo* ASchemaInfo)
{
    // The constructor allows a null connection, but fetching needs one.
    Assert(FConnection != nullptr, QStringLiteral("TQelFDDBInfo.InternalFetchInfo: Assigned(Connection)"));
    if (!FConnection->IsOpen())
        FConnection->Open();
    TFDConnection* connection = FConnection->FDConnection();
    // In the catalogue rdb$view_blr is filled only for views, so requiring null leaves just the
    // tables. A missing system flag counts as 0 in the query below, that is, as a user relation.
    const QString viewFilter = ViewsAsTables() ? QString() : QStringLiteral(" and r.rdb$view_blr is null");
    const TFDResultSet tables = connection->Execute(
        QStringLiteral("select r.rdb$relation_name from rdb$relations r where coalesce(r.rdb$system_flag, 0) = 0") +
            viewFilter + QStringLiteral(" order by r.rdb$relation_name"),
        {}, TFDStatementKind::skCatalog);
    for (const auto& row : tables.Rows) {
        auto* table = new TQelDBTableInfo;
        table->SetName(TextOf(row[0]));
        ASchemaInfo->AddTable(table);
    }
    // Covers the columns of all relations, including system tables and views left out above; the
    // lookup in the loop drops those. The length is in characters where the catalogue has it,
    // otherwise in bytes, so a VARCHAR(20) in UTF8 gives 20 and not 80. A column is required when
    // it or, failing a flag of its own, its domain says so. Sorting by position keeps the declared
    // column order.
    const TFDResultSet columns = connection->Execute(
        QStringLiteral("select rf.rdb$relation_name, rf.rdb$field_name, f.rdb$field_type, f.rdb$field_sub_type, "
                       "f.rdb$field_precision, f.rdb$field_scale, coalesce(f.rdb$character_length, f.rdb$field_length), "
                       "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
                       "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                       "order by rf.rdb$relation_name, rf.rdb$field_position"),
        {}, TFDStatementKind::skCatalog);
    for (const auto& row : columns.Rows) {
        TQelDBTableInfo* table = ASchemaInfo->FindTable(TextOf(row[0]));
        if (!table)
            continue;
        auto* column = new TQelDBColumnInfo;
        column->SetName(TextOf(row[1]));
        const int typeCode = IntOf(row[2]);
        const int precision = IntOf(row[4]);
        // Firebird stores the scale as a negative power of ten: NUMERIC(10,2) has -2 in the
        // catalogue and gets scale 2 here.
        const int scale = -IntOf(row[5]);
        const TFieldType fieldType =
            FDFieldTypeOfCatalog(TFDRDBMSKind::mkFirebird, typeCode, IntOf(row[3]), QString(), precision, scale);
        column->SetDataType(DataTypeFactory()->GetDataType(QString::fromLatin1(DataTypeNameOf(fieldType))));
        // For exact decimals the size is the number of digits, so NUMERIC(18,4) mapped to a BCD
        // type gets size 18 and scale 4. Other types take the length from the catalogue and scale
        // 0.
        const bool exact = fieldType == TFieldType::ftBCD || fieldType == TFieldType::ftFMTBcd;
        column->SetSize(exact ? precision : IntOf(row[6]));
        column->SetScale(exact ? scale : 0);
        column->SetIsRequired(IntOf(row[7]) != 0);
        table->AddColumn(column);
    }
    // Gives one row per key column in index order, so a key over (A, B) appends A and then B. The
    // key's name is simply set again on each of its rows.
    const TFDResultSet primaryKeys = connection->Execute(
        QStringLiteral("select rc.rdb$relation_name, rc.rdb$constraint_name, s.rdb$field_name "
                       "from rdb$relation_constraints rc "
                       "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                       "where rc.rdb$constraint_type = 'PRIMARY KEY' "
                       "order by rc.rdb$relation_name, s.rdb$field_position"),
        {}, TFDStatementKind::skCatalog);
    for (const auto& row : primaryKeys.Rows)
        if (TQelDBTableInfo* table = ASchemaInfo->FindTable(TextOf(row[0]))) {
            table->PrimaryKey()->SetName(TextOf(row[1]));
            table->PrimaryKey()->ColumnNames().append(TextOf(row[2]));
        }
    // The column rdb$const_name_uq names the referenced primary or unique constraint. Joining both
    // indexes on the same segment position pairs the columns: (A, B) referencing (X, Y) gives the
    // rows A-X and B-Y, where a join without the position would give all four combinations.
    const TFDResultSet foreignKeys = connection->Execute(
        QStringLiteral("select rc.rdb$relation_name, rc.rdb$constraint_name, s.rdb$field_name, "
                       "pk.rdb$relation_name, ps.rdb$field_name "
                       "from rdb$relation_constraints rc "
                       "join rdb$ref_constraints r on r.rdb$constraint_name = rc.rdb$constraint_name "
                       "join rdb$relation_constraints pk on pk.rdb$constraint_name = r.rdb$const_name_uq "
                       "join rdb$index_segments s on s.rdb$index_name = rc.rdb$index_name "
                       "join rdb$index_segments ps on ps.rdb$index_name = pk.rdb$index_name "
                       "and ps.rdb$field_position = s.rdb$field_position "
                       "where rc.rdb$constraint_type = 'FOREIGN KEY' "
                       "order by rc.rdb$relation_name, rc.rdb$constraint_name, s.rdb$field_position"),
        {}, TFDStatementKind::skCatalog);
    for (const auto& row : foreignKeys.Rows) {
        TQelDBTableInfo* table = ASchemaInfo->FindTable(TextOf(row[0]));
        if (!table)
            continue;
        // The first row of a constraint creates the key, and the later rows find it by name and
        // only add columns.
        TQelDBForeignKeyInfo* key = table->FindForeignKey(TextOf(row[1]));
        if (!key) {
            key = new TQelDBForeignKeyInfo;
            key->SetName(TextOf(row[1]));
            key->SetForeignTableName(TextOf(row[3]));
            table->AddForeignKey(key);
        }
        // Both lists grow together, so entry n of one refers to entry n of the other.
        key->ColumnNames().append(TextOf(row[2]));
        key->ForeignColumnNames().append(TextOf(row[4]));
    }
}

// ---------------------------------------------------------------------------

void RegisterZoppoSourceQelFDClasses()
{
    TQelDBAdapterRegistry* registry = DBAdapterRegistry();
    // Looks for an adapter of this class under whatever name, so calling this again registers
    // nothing twice.
    for (int i = 0; i < registry->DBAdapterCount(); ++i)
        if (dynamic_cast<TQelFDDBAdapter*>(registry->GetDBAdapterByIndex(i)))
            return;
    registry->RegisterDBAdapter(QStringLiteral("FD"), new TQelFDDBAdapter);
}

void UnregisterZoppoSourceQelFDClasses()
{
    DBAdapterRegistry()->UnregisterDBAdapter(QStringLiteral("FD"));
}
