/*
 * Holds the database layer that concrete drivers plug into: the registry hands out adapters, an
 * adapter creates connections, and a connection creates queries and the object that words its SQL
 * dialect. Nested transaction counting, one-row lookups and opening on demand are done here, while
 * the pure virtual methods of a descendant do the driver's part. The schema half is a tree: a
 * schema owns tables, a table owns columns and keys, and each child points back to its parent, so
 * a column or key answers questions through its table. That tree is filled on first request.
 */
#include "QelDB.h"

#include "QelLocalization.h"
#include "QelLogger.h"
#include "QelSysUtils.h"
#include "QelTypes.h"

#include "DataSet.h"
#include "DateTime.h"
#include "DateUtils.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Format.h"
#include "Params.h"
#include "Strings.h"

#include <QTime>

// Builds the class entry without a creating function, since the classes named with it have pure
// virtual methods and cannot be instantiated.
#define QEL_ABSTRACT_CLASS_INFO(Name, Parent)                                 \
    const TClassInfo& Name::ClassInfo()                                       \
    {                                                                         \
        static const TClassInfo info(QStringLiteral(#Name), &Parent::ClassInfo()); \
        return info;                                                          \
    }

QEL_ABSTRACT_CLASS_INFO(TQelDBAdapter, TQelComponent)
TAVORIN_DEFINE_CLASS_INFO(TQelDBEngineType, TQelComponent)
QEL_ABSTRACT_CLASS_INFO(TQelDBConnection, TQelComponent)
TAVORIN_DEFINE_CLASS_INFO(TQelDBComponent, TQelComponent)
QEL_ABSTRACT_CLASS_INFO(TQelDBCommand, TQelDBComponent)
QEL_ABSTRACT_CLASS_INFO(TQelDBQuery, TQelDBCommand)
TAVORIN_DEFINE_CLASS_INFO(TQelDBItemInfo, TPersistent)
TAVORIN_DEFINE_CLASS_INFO(TQelDBColumnInfo, TQelDBItemInfo)
TAVORIN_DEFINE_CLASS_INFO(TQelDBPrimaryKeyInfo, TQelDBItemInfo)
TAVORIN_DEFINE_CLASS_INFO(TQelDBForeignKeyInfo, TQelDBItemInfo)
TAVORIN_DEFINE_CLASS_INFO(TQelDBTableInfo, TQelDBItemInfo)
TAVORIN_DEFINE_CLASS_INFO(TQelDBSchemaInfo, TQelDBItemInfo)
QEL_ABSTRACT_CLASS_INFO(TQelDBInfo, TQelComponent)

// ---------------------------------------------------------------------------

TQelDBAdapterRegistry::~TQelDBAdapterRegistry() = default;

void TQelDBAdapterRegistry::RegisterDBAdapter(const QString& AId, TQelDBAdapter* ADBAdapter)
{
    // Taking ownership before the search is what frees the adapter when the throw below leaves the
    // method.
    std::unique_ptr<TQelDBAdapter> adapter(ADBAdapter);
    for (const TEntry& entry : FDBAdapters)
        if (entry.Id == AId)
            throw EListError(QStringLiteral("Duplicates not allowed"));
    FDBAdapters.push_back({AId, std::move(adapter)});
    if (!FDefaultAdapter)
        FDefaultAdapter = ADBAdapter;
}

void TQelDBAdapterRegistry::UnregisterDBAdapter(const QString& AId)
{
    // An unknown id is ignored, unlike in GetDBAdapter, which throws.
    for (auto it = FDBAdapters.begin(); it != FDBAdapters.end(); ++it)
        if (it->Id == AId) {
            // The default is a plain pointer into the list, so it is cleared before erase destroys
            // the adapter. No remaining adapter is promoted; the next one registered becomes the
            // default.
            if (FDefaultAdapter == it->Adapter.get())
                FDefaultAdapter = nullptr;
            FDBAdapters.erase(it);
            // The erase has invalidated the iterator, so the loop must not go on; ids are unique,
            // so no second match can follow.
            return;
        }
}

TQelDBAdapter* TQelDBAdapterRegistry::GetDBAdapter(const QString& AId) const
{
    // With no default set, an empty id is searched for like any other id and normally ends in the
    // exception.
    if (AId.isEmpty() && FDefaultAdapter)
        return FDefaultAdapter;
    for (const TEntry& entry : FDBAdapters)
        if (entry.Id == AId)
            return entry.Adapter.get();
    throw EListError(QStringLiteral("Item not found"));
}

TQelDBAdapter* TQelDBAdapterRegistry::GetDBAdapterByIndex(int AIndex) const
{
    if (AIndex < 0 || AIndex >= DBAdapterCount())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {AIndex}));
    return FDBAdapters[size_t(AIndex)].Adapter.get();
}

TQelDBAdapterRegistry* DBAdapterRegistry()
{
    // Created on the first call and destroyed at program exit together with the adapters it still
    // owns.
    static TQelDBAdapterRegistry registry;
    return &registry;
}

// ---------------------------------------------------------------------------

QString TQelDBEngineType::AddLimitClause(const QString& ASelectClause, const QString& AFromClause,
                                         const QString& AWhereClause, const QString& AOrderByClause, int AFrom,
                                         int AFor)
{
    QString result = ASelectClause + u' ' + AFromClause + u' ' + AWhereClause;
    // Zero for both means no paging; only then may the order-by clause be empty.
    if (AFrom == 0 && AFor == 0)
        return result + u' ' + AOrderByClause;
    // Without a fixed order the database may return rows in any sequence, so pages could overlap
    // or miss rows.
    if (AOrderByClause.isEmpty())
        throw EQelError(TranslateText(QStringLiteral("Cannot add limit clause without order by clause.")));
    result += u' ' + AOrderByClause + u' ';
    // without a page size only the skipped rows are given
    if (AFor <= 0)
        return result + Format(QStringLiteral(" offset %d rows"), {AFrom});
    // Row numbers start at 1 and the last one is included: AFrom 20 and AFor 10 give "rows 21 to
    // 30", which is ten rows.
    return result + Format(QStringLiteral(" rows %d to %d"), {AFrom + 1, AFrom + AFor});
}

QString TQelDBEngineType::ExpandCommandText(const QString& ACommandText)
{
    QString result = ACommandText;
    // The placeholders let one command text serve several engines; a descendant overrides this
    // method to put in its own dialect. Text without placeholders comes back unchanged.
    result.replace(QStringLiteral("%DB.CURRENT_DATE%"), QStringLiteral("current_date"), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%DB.FROM_DUAL%"), QStringLiteral("FROM DUAL"), Qt::CaseInsensitive);
    result.replace(QStringLiteral("%DB.CONCAT%"), QStringLiteral("||"), Qt::CaseInsensitive);
    return result;
}

QString TQelDBEngineType::FormatDateTime(TDateTime ADateTimeValue)
{
    // A value at exactly midnight is written as a date alone, while one at 14:30 ends in
    // "14:30:00.000". The separators are quoted in the pattern so that regional settings cannot
    // replace them.
    if (TimeOf(ADateTimeValue) == QTime(0, 0))
        return ::FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd"), ADateTimeValue);
    return ::FormatDateTime(QStringLiteral("yyyy'-'mm'-'dd hh':'mm':'ss'.'zzz"), ADateTimeValue);
}

// ---------------------------------------------------------------------------

TQelDBConnection::TQelDBConnection()
{
    // Starts from the user's settings, then pins the separators so that numbers and dates read the
    // same in each region.
    FStandardFormatSettings = GetUserFormatSettings();
    FStandardFormatSettings.DecimalSeparator = u'.';
    FStandardFormatSettings.DateSeparator = u'-';
    FStandardFormatSettings.TimeSeparator = u':';
}

TQelDBConnection::~TQelDBConnection() = default;

void TQelDBConnection::CloseIfOpen()
{
    if (IsOpen())
        Close();
}

TQelDBEngineType* TQelDBConnection::CreateDBEngineType()
{
    return new TQelDBEngineType;
}

void TQelDBConnection::Open()
{
    // Only the message depends on the state: InternalOpen is also called on an open connection, so
    // a descendant has to cope with that.
    if (!IsOpen() && GlobalLogger())
        GlobalLogger()->Log(QStringLiteral("Opening DB connection."), 4);
    InternalOpen();
}

void TQelDBConnection::Close()
{
    if (GlobalLogger())
        GlobalLogger()->Log(QStringLiteral("Closing DB connection."), 4);
    InternalClose();
    // The dialect object lasts for one open period. DBEngineType creates a new one on demand, so a
    // pointer to the old one must not be kept across Close.
    FDBEngineType.reset();
}

TQelDBEngineType* TQelDBConnection::DBEngineType()
{
    // Asking for the dialect opens the connection as a side effect, so CreateDBEngineType in a
    // descendant runs on an open connection.
    if (!IsOpen())
        Open();
    if (!FDBEngineType)
        FDBEngineType.reset(CreateDBEngineType());
    return FDBEngineType.get();
}

void TQelDBConnection::StartTransaction()
{
    if (!IsOpen())
        Open();
    // The descendant, not the counter, decides whether a transaction is running. A nested start
    // only raises the count, so after two starts two ends are needed.
    if (IsInTransaction()) {
        ++FTransactionCount;
        return;
    }
    InternalStartTransaction();
    // Set after the driver call, so a start that throws leaves the count and the flag as they
    // were.
    FTransactionCount = 1;
    FRollbackOnly = false;
}

void TQelDBConnection::CommitTransaction()
{
    if (FTransactionCount == 1) {
        // Reached, for example, by start, start, rollback, commit: the count goes 1, 2, 1, the
        // inner rollback sets the flag, and this last commit rolls back and throws.
        if (FRollbackOnly) {
            // The state is reset before the rollback, so the next transaction begins afresh even
            // if the driver call throws.
            FTransactionCount = 0;
            FRollbackOnly = false;
            if (IsInTransaction())
                InternalRollbackTransaction();
            throw EQelError(TranslateText(
                QStringLiteral("Transaction rolled back: an inner transaction was rolled back.")));
        }
        // The driver may have ended the transaction by itself; then there is nothing to commit and
        // only the count is reset.
        if (IsInTransaction())
            InternalCommitTransaction();
        // Reset after the commit: if that throws, the count is still 1 and the caller can still
        // call RollbackTransaction to end the transaction.
        FTransactionCount = 0;
    } else {
        --FTransactionCount;
    }
}

void TQelDBConnection::RollbackTransaction()
{
    if (FTransactionCount == 1) {
        // Unlike in a commit, the count is reset first, so a rollback that throws still leaves no
        // level open here.
        FTransactionCount = 0;
        FRollbackOnly = false;
        if (IsInTransaction())
            InternalRollbackTransaction();
    } else {
        // the work of the inner transaction cannot be undone alone: the
        // whole transaction must not commit
        if (FTransactionCount > 1)
            FRollbackOnly = true;
        --FTransactionCount;
    }
}

Variant TQelDBConnection::GetSingletonValue(const QString& ASQLStatement)
{
    Assert(!ASQLStatement.isEmpty(), QStringLiteral("TQelDBConnection.GetSingletonValue: ASQLStatement <> ''"));
    std::unique_ptr<TQelDBQuery> query(CreateDBQuery());
    query->SetCommandText(ASQLStatement);
    query->Open();
    Variant result = Variant::Null();
    try {
        TDataSet* dataSet = query->DataSet();
        // Only the first column of the first row is read. Without rows the result stays Null,
        // which a caller cannot tell from a Null stored in the field.
        if (!dataSet->Eof() && dataSet->FieldCount() > 0)
            result = dataSet->Fields()[0]->Value();
    } catch (...) {
        // The query is closed before the exception travels on, just as on the normal path.
        query->Close();
        throw;
    }
    query->Close();
    return result;
}

// Gives the first row as an array even for a single column, where GetSingletonValue gives the bare
// value. ADBParams may be null for a statement without parameters.
Variant TQelDBConnection::SQLLookup(const QString& ASQLStatement, const TParams* ADBParams)
{
    std::unique_ptr<TQelDBQuery> query(CreateDBQuery());
    query->SetCommandText(ASQLStatement);
    if (ADBParams)
        query->Params()->AssignValues(*ADBParams);
    return query->SQLLookup();
}

// ---------------------------------------------------------------------------

void TQelDBComponent::SetConnection(TQelDBConnection* AValue)
{
    // Stored before the notification, so an override of ConnectionChanged already sees the new
    // connection through Connection(). The connection is not owned.
    FConnection = AValue;
    ConnectionChanged(AValue);
}

void TQelDBComponent::EnsureConnectionOpen()
{
    Assert(FConnection != nullptr, QStringLiteral("TQelDBComponent.EnsureConnectionOpen: Assigned(Connection)"));
    if (!FConnection->IsOpen())
        FConnection->Open();
}

int TQelDBCommand::Execute()
{
    EnsureConnectionOpen();
    return 0;
}

Variant TQelDBQuery::SQLLookup()
{
    // The lookup opens and closes the query itself, so a caller that had it open finds it closed
    // afterwards.
    Open();
    Variant result = Variant::Null();
    try {
        TDataSet* dataSet = DataSet();
        if (!dataSet->Eof()) {
            // A row whose fields are all Null still gives an array, so a plain Null result means
            // that there was no row.
            QList<Variant> values;
            for (int i = 0; i < dataSet->FieldCount(); ++i)
                values.append(dataSet->Fields()[i]->Value());
            result = VarArrayOf(values);
        }
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return result;
}

QStringList TQelDBQuery::GetFieldValuesAsStrings(TField* AField)
{
    Assert(AField != nullptr, QStringLiteral("TQelDBQuery.GetFieldValuesAsStrings: Assigned(AField)"));
    TDataSet* dataSet = DataSet();
    Assert(AField->DataSet() == dataSet, QStringLiteral("TQelDBQuery.GetFieldValuesAsStrings: AField.DataSet = DataSet"));
    // The loop below moves the cursor of the shared data set, so the current row is remembered
    // first.
    const TBookmark bookmark = dataSet->Bookmark();
    QStringList result;
    // Used on both the normal and the failing path. Without a valid bookmark the cursor stays
    // where the loop left it.
    auto restore = [&] {
        if (!bookmark.isEmpty() && dataSet->BookmarkValid(bookmark))
            dataSet->GotoBookmark(bookmark);
    };
    try {
        dataSet->First();
        while (!dataSet->Eof()) {
            // AField follows the cursor, so the same object yields each row's text in turn. The
            // texts "", "a", "", "b" give "a", "", "b", so a list index need not match a row
            // number.
            const QString value = AField->AsString();
            // empty texts before the first text are left out
            if (!result.isEmpty() || !value.isEmpty())
                result.append(value);
            dataSet->Next();
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return result;
}

// ---------------------------------------------------------------------------

bool TQelDBColumnInfo::IsKey() const
{
    // The answer comes from the table's key, so the column must have been added to a table first.
    Assert(FTableInfo != nullptr, QStringLiteral("TQelDBColumnInfo.IsKey: Assigned(TableInfo)"));
    for (const QString& name : FTableInfo->PrimaryKey()->ColumnNames())
        if (SameText(name, Name()))
            return true;
    return false;
}

bool TQelDBColumnInfo::IsForeignKey() const
{
    Assert(FTableInfo != nullptr, QStringLiteral("TQelDBColumnInfo.IsForeignKey: Assigned(TableInfo)"));
    // One match in any foreign key is enough, including a key made of several columns.
    for (int i = 0; i < FTableInfo->ForeignKeyCount(); ++i)
        for (const QString& name : FTableInfo->GetForeignKeys(i)->ColumnNames())
            if (SameText(name, Name()))
                return true;
    return false;
}

bool TQelDBForeignKeyInfo::IsRequired() const
{
    Assert(FTableInfo != nullptr, QStringLiteral("TQelDBForeignKeyInfo.IsRequired: Assigned(TableInfo)"));
    // One required column makes the whole key required: with a nullable first column and a
    // required second one the answer is true. A key without columns is not required.
    for (const QString& name : FColumnNames) {
        TQelDBColumnInfo* column = FTableInfo->FindColumn(name);
        // Key columns are held by name only, so they must be in the table before this is asked.
        Assert(column != nullptr, QStringLiteral("TQelDBForeignKeyInfo.IsRequired: Assigned(Column)"));
        if (column->IsRequired())
            return true;
    }
    return false;
}

TQelDBTableInfo::TQelDBTableInfo() : FPrimaryKey(std::make_unique<TQelDBPrimaryKeyInfo>())
{
    // The key object exists from the start, so a table without a primary key has an empty column
    // list and PrimaryKey() is not null.
    FPrimaryKey->FTableInfo = this;
}

TQelDBTableInfo::~TQelDBTableInfo() = default;

int TQelDBTableInfo::AddColumn(TQelDBColumnInfo* AColumn)
{
    Assert(AColumn != nullptr, QStringLiteral("TQelDBTableInfo.AddColumn: Assigned(AColumn)"));
    // Names are not checked for duplicates; FindColumn returns the first one added. The returned
    // index is the one GetColumns takes.
    FColumns.emplace_back(AColumn);
    AColumn->FTableInfo = this;
    return int(FColumns.size()) - 1;
}

int TQelDBTableInfo::AddForeignKey(TQelDBForeignKeyInfo* AForeignKey)
{
    Assert(AForeignKey != nullptr, QStringLiteral("TQelDBTableInfo.AddForeignKey: Assigned(AForeignKey)"));
    AForeignKey->FTableInfo = this;
    FForeignKeys.emplace_back(AForeignKey);
    return int(FForeignKeys.size()) - 1;
}

TQelDBColumnInfo* TQelDBTableInfo::FindColumn(const QString& AColumnName) const
{
    for (const auto& column : FColumns)
        if (SameText(column->Name(), AColumnName))
            return column.get();
    return nullptr;
}

TQelDBForeignKeyInfo* TQelDBTableInfo::FindForeignKey(const QString& AForeignKeyName) const
{
    for (const auto& key : FForeignKeys)
        if (SameText(key->Name(), AForeignKeyName))
            return key.get();
    return nullptr;
}

TQelDBColumnInfo* TQelDBTableInfo::GetColumns(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ColumnCount())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {AIndex}));
    return FColumns[size_t(AIndex)].get();
}

TQelDBForeignKeyInfo* TQelDBTableInfo::GetForeignKeys(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ForeignKeyCount())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {AIndex}));
    return FForeignKeys[size_t(AIndex)].get();
}

void TQelDBTableInfo::GetForeignKeysTo(const QString& ATableName, QList<TQelDBForeignKeyInfo*>* AList) const
{
    Assert(AList != nullptr, QStringLiteral("TQelDBTableInfo.GetForeignKeysTo: Assigned(AList)"));
    // Several keys may point to the same table, and each of them is listed.
    for (const auto& key : FForeignKeys)
        if (SameText(key->ForeignTableName(), ATableName))
            AList->append(key.get());
}

void TQelDBTableInfo::GetReferencingForeignKeys(QList<TQelDBForeignKeyInfo*>* AList) const
{
    Assert(AList != nullptr, QStringLiteral("TQelDBTableInfo.GetReferencingForeignKeys: Assigned(AList)"));
    // A table outside a schema knows only its own keys, so only references to itself can be found.
    if (!FSchemaInfo) {
        GetForeignKeysTo(Name(), AList);
        return;
    }
    // The scan includes this table, so self-references are found here too.
    for (int i = 0; i < FSchemaInfo->TableCount(); ++i)
        FSchemaInfo->GetTables(i)->GetForeignKeysTo(Name(), AList);
}

TQelDBSchemaInfo::~TQelDBSchemaInfo() = default;

int TQelDBSchemaInfo::AddTable(TQelDBTableInfo* ATable)
{
    Assert(ATable != nullptr, QStringLiteral("TQelDBSchemaInfo.AddTable: Assigned(ATable)"));
    FTables.emplace_back(ATable);
    // This link lets GetReferencingForeignKeys reach the other tables.
    ATable->FSchemaInfo = this;
    return int(FTables.size()) - 1;
}

TQelDBTableInfo* TQelDBSchemaInfo::FindTable(const QString& ATableName) const
{
    for (const auto& table : FTables)
        if (SameText(table->Name(), ATableName))
            return table.get();
    return nullptr;
}

TQelDBForeignKeyInfo* TQelDBSchemaInfo::FindForeignKey(const QString& AForeignKeyName) const
{
    // Keys may be unnamed, and an empty search text would match the first of them.
    if (AForeignKeyName.isEmpty())
        return nullptr;
    // Tables are searched in the order they were added, so the first wins if two share a key name.
    for (const auto& table : FTables)
        if (TQelDBForeignKeyInfo* key = table->FindForeignKey(AForeignKeyName))
            return key;
    return nullptr;
}

TQelDBTableInfo* TQelDBSchemaInfo::GetTables(int AIndex) const
{
    if (AIndex < 0 || AIndex >= TableCount())
        throw EListError(Format(QStringLiteral("List index out of bounds (%d)"), {AIndex}));
    return FTables[size_t(AIndex)].get();
}

// The schema object is made once and reused by later fetches; only its tables are replaced.
TQelDBInfo::TQelDBInfo() : FSchema(std::make_unique<TQelDBSchemaInfo>()) {}

TQelDBInfo::~TQelDBInfo() = default;

TQelDBSchemaInfo* TQelDBInfo::Schema()
{
    if (!FIsInfoFetched) {
        BeforeFetchInfo();
        // Keeps a repeated fetch from adding the tables twice. Table, column and key pointers from
        // an earlier fetch end here.
        FSchema->ClearTables();
        InternalFetchInfo(FSchema.get());
        // Set last, so a fetch that throws is tried again on the next call, which first clears
        // what was partly filled.
        FIsInfoFetched = true;
    }
    return FSchema.get();
}
