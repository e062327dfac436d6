/*
 * Connects to Firebird, SQL Server, Oracle and Db2 through FireDAC-style classes and writes the
 * DDL and data-copy SQL that each dialect accepts. The driver name of a connection is turned into
 * a TSQLType, and that value then selects keywords, clauses and type names in the builders. A
 * builder that takes a connection checks the names it splices in, puts the text together, runs it
 * when execute is true, and returns the text either way, so the same call serves for preview and
 * for execution. The column-evolution functions near the end take only a dialect and return text,
 * where an empty string means the dialect has no such statement. Before a dictionary is compared
 * with a database, the alignment step rewrites the definitions of both sides so that equivalent
 * columns end up with equal types, sizes and defaults.
 */
#include "PzFireDAC.h"

#include "ClientDataSet.h"
#include "Exceptions.h"
#include "Fields.h"
#include "Format.h"
#include "IndexDefs.h"
#include "Params.h"
#include "PzCommonMessages.h"
#include "PzFDMetadata.h"
#include "PzMultiLanguage.h"
#include "PzStrUtils.h"
#include "Reflection.h"

#include <memory>

namespace PzFireDACMessages {

namespace {
QString UnitName() { return QStringLiteral("PzFireDAC"); }
} // namespace

QString ERROR_FIELDDEF_NOT_ASSIGNED()
{
    return GetMsgMultiLanguage(UnitName(), QStringLiteral("ERROR_FIELDDEF_NOT_ASSIGNED"),
                               QStringLiteral("Errore in creazione campo: FieldDef non è assegnato"),
                               QStringLiteral("Error building field definition string: FieldDef is not assigned"));
}

// The two %s are filled in by SetNotNullSQL, first the table and then the column, so a changed or
// translated text must keep both and in that order.
QString ERROR_RETRIEVING_FIELD_INFO()
{
    return GetMsgMultiLanguage(UnitName(), QStringLiteral("ERROR_RETRIEVING_FIELD_INFO"),
                               QStringLiteral("Impossibile recuperare le informazioni di definizione del campo %s.%s"),
                               QStringLiteral("Cannot retrieve definition informations for field %s.%s"));
}

} // namespace PzFireDACMessages

using namespace PzCommonMessages;

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The names a statement may hold: plain SQL names (a table may carry one
// schema part); anything else is refused before any text is built.
void checkName(const QString& name, const QString& statement, bool allowSchema = false)
{
    // One pair of enclosing double quotes is taken off before the test, so "Qty" with quotes is
    // judged as Qty. The caller's string is not altered and goes into the statement with its
    // quotes.
    QString bare = name;
    if (bare.size() >= 2 && bare.startsWith(u'"') && bare.endsWith(u'"'))
        bare = bare.mid(1, bare.size() - 2);
    if (!IsPlainSQLName(bare, allowSchema))
        throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {name, statement}));
}

// Only object names may carry a schema part, as in SALES.ORDERS. Columns, constraints, indexes and
// triggers go through checkName without it.
void checkTable(const QString& name, const QString& statement) { checkName(name, statement, true); }

// A ";"- or ","-separated list of column names, every one checked.
QStringList checkedColumns(const QString& list, const QString& statement)
{
    // Both separators are folded into a comma first. "A; B,,C" gives A, B and C: empty parts are
    // skipped and each remaining one is trimmed, then checked. An empty list gives an empty result
    // and raises nothing.
    QString l = list;
    l.replace(u';', u',');
    QStringList names;
    for (const QString& part : l.split(u',', Qt::SkipEmptyParts)) {
        const QString n = part.trimmed();
        checkName(n, statement);
        names << n;
    }
    return names;
}

// A column as it stands where the texts leave names unquoted: a name that
// holds lower-case letters is quoted so it names the column CREATE TABLE
// made; upper-case names stay as written.
QString columnRef(const QString& name)
{
    // CREATE TABLE always quotes its columns, so their case is kept. Firebird, Oracle and Db2 fold
    // unquoted names to upper case, so QTY may stand bare while Qty has to come out as "Qty" to be
    // found. A name that already starts with a quote is not quoted twice.
    if (name.startsWith(u'"') || name.toUpper() == name)
        return name;
    return u'"' + name + u'"';
}

// Checks the list, then quotes it item by item: "ID;Qty" becomes ID,"Qty". The order is kept,
// which matters for foreign keys because their two lists are paired by position.
QString columnList(const QString& list, const QString& statement)
{
    QStringList refs;
    for (const QString& n : checkedColumns(list, statement))
        refs << columnRef(n);
    return refs.join(u',');
}

QString Q(const QString& name) { return QuoteIfNeeded(name, u'"'); }

// Runs one statement and turns a failure into an EDatabaseError whose text comes from the message
// callback. The callback is only called on failure, so the long error texts are not formatted when
// all goes well.
template <class F>
void runBuilder(F&& run, const std::function<QString(const QString&)>& message)
{
    try {
        // EAbort passes through untouched. It is the silent cancel exception, and wrapping it
        // would make a cancelled operation look like a database error, so its handler has to come
        // before the general one.
        run();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        throw EDatabaseError(message(e.Message()));
    } catch (const std::exception& e) {
        // Errors from the standard library carry plain bytes in what(), so they are decoded with
        // the local 8-bit encoding before they join the message.
        throw EDatabaseError(message(QString::fromLocal8Bit(e.what())));
    }
}

QString withoutPassword(QString text, const QString& password)
{
    // The empty test is needed: replacing an empty string in a QString matches at every position
    // and would scatter asterisks through the whole message.
    if (!password.isEmpty())
        text.replace(password, QStringLiteral("***"));
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// Dialect and isolation.

TSQLType GetSQLTypeOfDriver(const QString& driverID)
{
    // The index found here is cast straight to TSQLType, so the order of these keys must stay the
    // order of the first five enumerators. Adding a dialect means extending the enum, this array
    // and the loop bound together.
    static const char* const keys[] = {"NexusDB1", "FB", "MSSQL", "Ora", "DB2"};
    for (int i = 0; i < 5; ++i)
        if (!driverID.isEmpty() && driverID.compare(QLatin1String(keys[i]), Qt::CaseInsensitive) == 0)
            return TSQLType(i);
    // An empty driver name ends here too, because the loop refuses to match it.
    throw EDatabaseError(Format(ERR_DRIVER_NOT_SUPPORTED(), {driverID}));
}

// The dialect is looked up again on each call and nothing is cached. An unsupported driver
// therefore raises from this function and from the Is... tests below, which do not simply answer
// false.
TSQLType GetSQLType(const TFDConnection* connection) { return GetSQLTypeOfDriver(connection->DriverName()); }
bool IsFirebird(const TFDConnection* c) { return GetSQLType(c) == TSQLType::TSQLFirebird; }
bool IsMSSQL(const TFDConnection* c) { return GetSQLType(c) == TSQLType::TSQLMsSQL; }
bool IsOracle(const TFDConnection* c) { return GetSQLType(c) == TSQLType::TSQLOracle; }
bool IsDb2(const TFDConnection* c) { return GetSQLType(c) == TSQLType::TSQLDb2; }

// Accepts the enumerator name with or without its two-letter prefix and in either case, so
// "xiReadCommitted" and "readcommitted" mean the same. It does not raise: unknown text gives read
// committed with known set to false, while blank text gives the same level and counts as known.
TFDTxIsolation StrToTxIsolation(const QString& value, bool* known)
{
    const QString v = value.trimmed();
    if (known)
        *known = true;
    if (v.isEmpty())
        return TFDTxIsolation::xiReadCommitted;
    for (std::size_t i = 0; i < EnumCount<TFDTxIsolation>(); ++i) {
        const QString name = QString::fromLatin1(TFDTxIsolationNames[i]);
        if (v.compare(name, Qt::CaseInsensitive) == 0 || v.compare(name.mid(2), Qt::CaseInsensitive) == 0)
            return TFDTxIsolation(i);
    }
    // The enumerator is spelled xiSerializible, so the name table cannot match the usual spelling.
    // These two forms are accepted here as well.
    if (v.compare(u"xiSerializable", Qt::CaseInsensitive) == 0 || v.compare(u"Serializable", Qt::CaseInsensitive) == 0)
        return TFDTxIsolation::xiSerializible;
    if (known)
        *known = false;
    return TFDTxIsolation::xiReadCommitted;
}

// Collects advice about a connection definition and changes nothing in it. An empty list means
// none of the three conditions was met. The password itself is not put into the warning.
QStringList ConnectionDefWarnings(const QString& alias, const TStrings& params)
{
    QStringList lines;
    if (!params.Values(QStringLiteral("Password")).isEmpty())
        lines << QStringLiteral("The connection definition \"%1\" stores a password in the clear; "
                                "remove it and give it at login").arg(alias);
    if (params.Values(QStringLiteral("ODBCAdvanced")).contains(QStringLiteral("TrustServerCertificate=yes"), Qt::CaseInsensitive))
        lines << QStringLiteral("The connection definition \"%1\" accepts the server's certificate without "
                                "checking it (TrustServerCertificate=yes)").arg(alias);
    bool known = true;
    // The level returned is not wanted here, only the known flag. A blank Isolation entry counts
    // as known and gives no warning.
    StrToTxIsolation(params.Values(QStringLiteral("Isolation")), &known);
    if (!known)
        lines << QStringLiteral("The connection definition \"%1\" names an unknown isolation level \"%2\"; "
                                "read committed is used").arg(alias, params.Values(QStringLiteral("Isolation")));
    return lines;
}

// ---------------------------------------------------------------------------
// Classes.

const TClassInfo& TPzFDConnection::ClassInfo()
{
    // The static local is built on the first call and shared afterwards, so the reference stays
    // valid for the rest of the program. The parent type and the factory taking an owner describe
    // the class to the reflection registry; the other ClassInfo methods below follow the same
    // pattern.
    static const TClassInfo info(
        TClassInfoBuilder<TPzFDConnection>("TPzFDConnection").Parent<TFDConnection>().Factory<TComponent*>());
    return info;
}

const TClassInfo& TPzFDQuery::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzFDQuery>("TPzFDQuery").Parent<TFDQuery>().Factory<TComponent*>());
    return info;
}

const TClassInfo& TPzFDTable::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzFDTable>("TPzFDTable").Parent<TFDTable>().Factory<TComponent*>());
    return info;
}

const TClassInfo& TPzFDSimpleDataSet::ClassInfo()
{
    static const TClassInfo info(
        TClassInfoBuilder<TPzFDSimpleDataSet>("TPzFDSimpleDataSet").Parent<TFDQuery>().Factory<TComponent*>());
    return info;
}

// Makes the classes known to the registry under their names. FindClass is asked first, so a second
// call leaves existing entries alone. A new component class has to be added to this list.
void RegisterPzFireDACClasses()
{
    for (const TClassInfo* info : {&TPzFDConnection::ClassInfo(), &TPzFDQuery::ClassInfo(), &TPzFDTable::ClassInfo(),
                                   &TPzFDSimpleDataSet::ClassInfo(), &TPzFDMetadata::ClassInfo()})
        if (!FindClass(info->Name()))
            RegisterClass(*info);
}

TPzFDConnection::TPzFDConnection(TComponent* owner) : TFDConnection(owner)
{
    // Statements run directly, without a separate prepare. Macro creation and expansion are both
    // switched off so that characters FireDAC would take for macro marks, such as an exclamation
    // mark or an ampersand in a trigger body, reach the server as written.
    ResourceOptions().DirectExecute = true;
    ResourceOptions().MacroCreate = false;
    ResourceOptions().MacroExpand = false;
}

// Refills the member list from the connection definition on each call and returns a reference to
// it. The content a caller holds therefore changes with the next call, and the list is empty when
// no definition name is set.
const TStringList& TPzFDConnection::ConnectionParams()
{
    FConnectionParams.Clear();
    if (!ConnectionDefName().isEmpty())
        FDManager().GetConnectionDefParams(ConnectionDefName(), FConnectionParams);
    return FConnectionParams;
}

void TPzFDConnection::DoConnect()
{
    // Raises ERR_DRIVER_NOT_SUPPORTED for a driver no dialect has; NexusDB
    // has a dialect but no driver on this platform.
    const QString driver = DriverName();
    if (GetSQLTypeOfDriver(driver) == TSQLType::TSQLNexusDB)
        throw EDatabaseError(Format(ERR_DRIVER_NOT_SUPPORTED(), {driver}));
    // A connection failure is raised again with the password masked, because driver messages can
    // repeat the connection string. An EAbort keeps its type.
    try {
        TFDConnection::DoConnect();
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        // The password to mask is read from the parameters GetResultParams supplies at the moment
        // of failure. If it is empty, the message passes through unchanged.
        TStringList params;
        GetResultParams(params);
        throw EDatabaseError(Format(ERRORE_CONNESSIONE(), {withoutPassword(e.Message(), params.Values(QStringLiteral("Password")))}));
    }
}

// Raises when the connection is closed, and names it by its component name or, if that is empty,
// by its definition name. The const_cast is there because Connected() is called on a non-const
// object.
void TPzFDConnection::CheckConnected() const
{
    if (!const_cast<TPzFDConnection*>(this)->Connected())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed connection")
                                 .arg(Name().isEmpty() ? ConnectionDefName() : Name()));
}

// This override and the next two test the connection first, so that a closed one gives an error
// naming it before the base class is asked to do anything.
void TPzFDConnection::StartTransaction()
{
    CheckConnected();
    TFDConnection::StartTransaction();
}

void TPzFDConnection::Commit()
{
    CheckConnected();
    TFDConnection::Commit();
}

void TPzFDConnection::Rollback()
{
    CheckConnected();
    TFDConnection::Rollback();
}

// Keeps a pointer to the connection and uses it in each later call, so the connection must stay
// alive as long as this object is used. A null pointer is refused at once.
TPzFDTransaction::TPzFDTransaction(TFDConnection* connection) : FFDConnection(connection)
{
    if (!connection)
        throw EDatabaseError(QStringLiteral("A transaction needs a connection"));
}

// Joins a transaction that is already running and does not nest another one. The object does not
// remember who began it, so a later Commit or Rollback here ends the connection's transaction
// whoever started it.
void TPzFDTransaction::Start()
{
    if (!FFDConnection->InTransaction())
        FFDConnection->StartTransaction();
}

// Without a running transaction this does nothing, so a second Commit, or a Commit after a
// Rollback, has no effect and raises no error. Rollback behaves the same way.
void TPzFDTransaction::Commit()
{
    if (FFDConnection->InTransaction())
        FFDConnection->Commit();
}

void TPzFDTransaction::Rollback()
{
    if (FFDConnection->InTransaction())
        FFDConnection->Rollback();
}

bool TPzFDTransaction::IsActive() { return FFDConnection->InTransaction(); }

TPzFDQuery::TPzFDQuery(TComponent* owner) : TFDQuery(owner) {}

// Joins the SQL lines with a line break after each one, the last included. A non-empty statement
// therefore ends in CRLF, and OrderByClause returns that ending along with the clause.
QString TPzFDQuery::SQLStatement() const
{
    QString text;
    for (int i = 0; i < SQL().Count(); ++i)
        text += SQL()[i] + CRLF;
    return text;
}

void TPzFDQuery::SetSQLStatement(const QString& value) { SQL().SetText(value); }

QString TPzFDQuery::OrderByClause() const
{
    const QString statement = SQLStatement();
    // Upper-casing is only for the search; the result is cut from the original text. The first
    // "ORDER BY " counts, with exactly one space between the words and one after them.
    const qsizetype at = statement.toUpper().indexOf(QStringLiteral("ORDER BY "));
    // The 9 is the length of "ORDER BY " with its final space. From "SELECT * FROM T ORDER BY A"
    // everything after that point is returned, here A, and a statement without the clause gives an
    // empty string.
    return at < 0 ? QString() : statement.mid(at + 9);
}

// Replaces, removes or appends the clause. With one present, value "B" turns "... ORDER BY A" into
// "... ORDER BY B", and an empty value cuts the statement off before ORDER BY. Whatever follows
// the old clause goes with it in both cases. With no clause and an empty value the method returns
// early and leaves an open query open.
void TPzFDQuery::SetOrderByClause(const QString& value)
{
    const QString statement = SQLStatement();
    const qsizetype at = statement.toUpper().indexOf(QStringLiteral("ORDER BY "));
    QString next = statement;
    if (at >= 0 && !value.isEmpty())
        next = statement.left(at + 9) + value;
    else if (at >= 0)
        next = statement.left(at);
    else if (!value.isEmpty())
        next = statement + QStringLiteral(" ORDER BY ") + value;
    else
        return;
    // The query is closed before its text is changed, and opened again only if it was open before.
    // Reopening goes back to the server and starts from a fresh result.
    const bool wasActive = Active();
    Close();
    SQL().SetText(next);
    if (wasActive)
        Open();
}

void TPzFDQuery::SetActive(bool value)
{
    // Only the step from closed to open on a query with parameters comes in here. The handler
    // supplies the values first and Prepare follows, so both are done before the base class opens
    // the query. Setting Active to true on an open query does not call the handler again.
    if (value && !Active() && Params().Count() > 0) {
        if (OnGetParamValues)
            OnGetParamValues(this);
        Prepare();
    }
    TFDQuery::SetActive(value);
}

TPzFDSimpleDataSet::TPzFDSimpleDataSet(TComponent* owner) : TFDQuery(owner)
{
    // Each row that fails while updates are applied leaves its message in FErrorList and is
    // skipped, so the remaining rows are still tried. ApplyUpdates reports the collected messages
    // together afterwards.
    OnExecuteError = [this](TDataSet*, EDatabaseError& e, TFDErrorAction& action) {
        FErrorList.Add(e.Message());
        action = TFDErrorAction::eaSkip;
    };
}

// Clears the messages of the previous run, applies the updates and raises one EDatabaseError
// holding all collected messages, one to a line. Callers learn of failed rows by exception and not
// through the return value, since a positive count is never returned. Rows that did succeed are
// not undone here.
int TPzFDSimpleDataSet::ApplyUpdates(int maxErrors)
{
    FErrorList.Clear();
    const int errors = TFDQuery::ApplyUpdates(maxErrors);
    if (errors > 0) {
        QStringList lines = FErrorList.ToStringList();
        throw EDatabaseError(Format(ERR_UPDATE(), {lines.join(CRLF)}));
    }
    return errors;
}

// ---------------------------------------------------------------------------
// Transactions and catalogs.

int ExecSQLInTransaction(TFDConnection* connection, const QString& sql)
{
    // A transaction is begun and ended here only if none was running. Inside a caller's
    // transaction the statement just takes part, and on failure the caller decides whether to roll
    // back.
    const bool started = !connection->InTransaction();
    if (started)
        connection->StartTransaction();
    try {
        const int rows = connection->ExecSQL(sql);
        if (started)
            connection->Commit();
        return rows;
    } catch (...) {
        // InTransaction is asked again because the failure may have ended the transaction already.
        // An error from the rollback is swallowed so that the original one is what reaches the
        // caller.
        if (started && connection->InTransaction()) {
            try {
                connection->Rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

// Opens a catalog query and hands it to the caller, who must delete it. If the query fails, the
// result is null and the message goes to reason when one was given. A failure to open the
// connection itself lies outside the try and is raised directly.
TPzFDMetadata* OpenMetadataDataSet(TFDConnection* connection, TFDPhysMetaInfoKind kind, const QString& objectName,
                                   const QString& baseObjectName, const QString& schemaName, QString* reason)
{
    if (!connection->Connected())
        connection->Open();
    // The unique_ptr frees the data set when any setter or Open raises; release() gives up
    // ownership only after the query is open.
    auto meta = std::make_unique<TPzFDMetadata>();
    try {
        meta->SetConnection(connection);
        meta->SetMetaInfoKind(kind);
        meta->SetObjectName(objectName);
        meta->SetBaseObjectName(baseObjectName);
        meta->SetSchemaName(schemaName);
        meta->Open();
    } catch (const Exception& e) {
        if (reason)
            *reason = e.Message();
        return nullptr;
    }
    return meta.release();
}

// Turns the null result of OpenMetadataDataSet into an exception, with the reason appended when
// there is one.
void CheckMetadataDataSet(TDataSet* dataSet, const QString& reason)
{
    if (!dataSet)
        throw EDatabaseError(reason.isEmpty() ? QStringLiteral("Meta DataSet not assigned")
                                              : QStringLiteral("Meta DataSet not assigned: ") + reason);
}

// Fills indexDefs from the catalog: one query lists the indexes and a second one per index lists
// its columns. Primary keys are always taken, other indexes only with includeAll, and those with a
// system name are left out. An index for which no column row is returned gets no entry.
void ReadIndexDefs(TFDConnection* connection, const QString& schemaName, const QString& tableName,
                   TIndexDefs& indexDefs, bool includeAll)
{
    const TSQLType dialect = GetSQLType(connection);
    QString reason;
    std::unique_ptr<TPzFDMetadata> list(
        OpenMetadataDataSet(connection, TFDPhysMetaInfoKind::mkIndexes, tableName, QString(), schemaName, &reason));
    CheckMetadataDataSet(list.get(), reason);
    // Cleared only after the index list has been opened, so a failure up to that point leaves the
    // caller's definitions as they were. A failure later, while columns are read, leaves the list
    // partly filled.
    indexDefs.Clear();
    for (list->First(); !list->Eof(); list->Next()) {
        TIndexOptions options;
        const QString name = list->FieldByName(QStringLiteral("INDEX_NAME"))->AsString();
        if (name.isEmpty())
            continue;
        const int type = list->FieldByName(QStringLiteral("INDEX_TYPE"))->AsInteger();
        // The catalog's type 2 is the primary key, which is unique as well; type 1 is a plain
        // unique index. Other values add no option.
        if (type == 2)
            options.Include(TIndexOption::ixPrimary).Include(TIndexOption::ixUnique);
        else if (type == 1)
            options.Include(TIndexOption::ixUnique);
        std::unique_ptr<TPzFDMetadata> columns(OpenMetadataDataSet(
            connection, TFDPhysMetaInfoKind::mkIndexFields, name, tableName, schemaName, &reason));
        CheckMetadataDataSet(columns.get(), reason);
        for (columns->First(); !columns->Eof(); columns->Next()) {
            const QString column = columns->FieldByName(QStringLiteral("COLUMN_NAME"))->AsString();
            const int position = columns->FieldByName(QStringLiteral("COLUMN_POSITION"))->AsInteger();
            // Options gather over the columns of an index, so one descending column marks the
            // whole index as descending.
            if (columns->FieldByName(QStringLiteral("SORT_ORDER"))->AsString() == u"D")
                options.Include(TIndexOption::ixDescending);
            if (!options.Contains(TIndexOption::ixPrimary) && !SQLTypeHasCaseSensitiveIndexes(dialect))
                options.Include(TIndexOption::ixCaseInsensitive);
            if (IsSystemObjectName(dialect, name) || !(includeAll || options.Contains(TIndexOption::ixPrimary)))
                continue;
            TIndexDef* def = FindIndexDefByName(indexDefs, name);
            if (def) {
                // From the second column on, the definition already exists. Options are merged and
                // not replaced, since a later column can bring a new one such as ixDescending.
                def->SetOptions(def->Options() + options);
            } else {
                def = indexDefs.AddIndexDef();
                def->SetName(name);
                def->SetOptions(options);
            }
            // Each column is put in the slot its position names, so the rows may arrive in any
            // order. With positions counted from 1, A at 1 gives ";A", and B at 2 then gives
            // ";A;B". The unused slot 0 leaves the leading semicolon that the final loop removes.
            QStringList lines = def->Fields().split(u';');
            // Splitting an empty string yields one empty item, so the list is emptied to start
            // from no slots.
            if (def->Fields().isEmpty())
                lines.clear();
            while (lines.size() <= position)
                lines << QString();
            lines[position] = column;
            QString joined = lines.join(u';');
            if (joined.endsWith(u';'))
                joined.chop(1);
            def->SetFields(joined);
        }
    }
    // Drops the empty slot 0 left by positions counted from 1: ";A;B" becomes "A;B". This has to
    // wait until all columns are placed, because removing it earlier would shift the slots for the
    // columns still to come.
    for (int i = 0; i < indexDefs.Count(); ++i) {
        TIndexDef* def = indexDefs.Items(i);
        if (def->Fields().startsWith(u';'))
            def->SetFields(def->Fields().mid(1));
    }
}

// ---------------------------------------------------------------------------
// Statement builders.

QString CreateTableSQL(TFDConnection* connection, const QString& tableName, const QString& tablespace,
                       const TFieldDefs& fieldDefs, bool ignoreRequired, const TStrings* defaults, bool execute)
{
    const QString what = QStringLiteral("CREATE TABLE");
    checkTable(tableName, what);
    if (!tablespace.isEmpty())
        checkName(tablespace, what);
    const TSQLType dialect = GetSQLType(connection);
    QStringList columns;
    for (int i = 0; i < fieldDefs.Count(); ++i) {
        const TFieldDef* def = fieldDefs.Items(i);
        checkName(def->Name(), what);
        QString col = Format(QStringLiteral("\"%s\" "), {def->Name()}) +
                      GetSQLColumnType(def->DataType(), dialect, def->Size(), def->Precision());
        const bool required = def->Required() && !ignoreRequired;
        // A default that begins with "=" is an expression meant for CopyDataSQL and is no column
        // default, so it is left out of the table.
        const bool hasDefault = defaults && !ignoreRequired && i < defaults->Count() && !defaults->Strings(i).isEmpty() &&
                                !defaults->Strings(i).startsWith(u'=');
        // The default is spliced into the statement as text, so its form is checked first. SQL
        // Server is not in the test because its branch writes no default here; SetDefaultSQL adds
        // one there as a named constraint.
        if (hasDefault && (dialect == TSQLType::TSQLFirebird || dialect == TSQLType::TSQLOracle ||
                           dialect == TSQLType::TSQLDb2))
            CheckSQLDefault(defaults->Strings(i), tableName, def->Name());
        switch (dialect) {
        case TSQLType::TSQLFirebird:
        case TSQLType::TSQLOracle:
            // Firebird and Oracle want DEFAULT ahead of NOT NULL, so the order of these two tests
            // matters. A required column with default 0 comes out as the name, the type, DEFAULT 0
            // and then NOT NULL.
            if (hasDefault)
                col += Format(QStringLiteral(" DEFAULT %s "), {defaults->Strings(i)});
            if (required)
                col += QStringLiteral(" NOT NULL ");
            break;
        case TSQLType::TSQLMsSQL:
            // SQL Server gets its nullability spelled out in both directions, since the meaning of
            // a column without it depends on session and database settings. Auto-increment columns
            // become identity columns, which cannot be null.
            col += required || def->DataType() == TFieldType::ftAutoInc ? QStringLiteral(" NOT NULL ") : QStringLiteral(" NULL ");
            break;
        default:
            if (required)
                col += QStringLiteral(" NOT NULL ");
            // Db2 takes the clause as WITH DEFAULT and here after NOT NULL. NexusDB also reaches
            // this branch but gets no default.
            if (dialect == TSQLType::TSQLDb2 && hasDefault)
                col += Format(QStringLiteral(" WITH DEFAULT %s "), {defaults->Strings(i)});
            break;
        }
        columns << col;
    }
    QString sql = QStringLiteral("CREATE TABLE") + CRLF + tableName + u'(' + CRLF + columns.join(u',' + CRLF) + CRLF + u')';
    // Only Db2 and Oracle have a tablespace clause here. For the other dialects the name is
    // checked and then ignored.
    if (!tablespace.isEmpty()) {
        if (dialect == TSQLType::TSQLDb2)
            sql += QStringLiteral(" IN  ") + tablespace;
        else if (dialect == TSQLType::TSQLOracle)
            sql += QStringLiteral(" TABLESPACE ") + tablespace;
    }
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_CREATE_TABLE(), {tableName, m, sql}); });
    return sql;
}

// Meant for SQL Server; the dialect is not tested here, so the caller has to decide. CopyDataSQL
// calls it only after finding an auto-increment column on that server.
QString SwitchIdentityInsertSQL(TFDConnection* connection, const QString& switchText, const QString& tableName,
                                bool execute)
{
    checkTable(tableName, QStringLiteral("SET IDENTITY_INSERT"));
    // The trimmed, upper-cased copy serves for the test only. The statement uses switchText as
    // given, so it has to bring its own leading space, as in " ON ".
    const QString s = switchText.trimmed().toUpper();
    if (s != u"ON" && s != u"OFF")
        throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {switchText, QStringLiteral("SET IDENTITY_INSERT")}));
    const QString sql = QStringLiteral("SET IDENTITY_INSERT ") + tableName + switchText;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_SWITCH_IDENTITY(), {tableName, m, sql}); });
    return sql;
}

// Builds one INSERT ... SELECT that moves rows between two versions of a table. The target's
// definitions drive it: each target column gets one value, taken from the source column of that
// name, from its default or as NULL. Source columns missing in the target are dropped. The
// defaults are matched by index to targetDefs.
QString CopyDataSQL(TFDConnection* connection, const QString& sourceTable, const QString& targetTable,
                    const TFieldDefs& sourceDefs, const TFieldDefs& targetDefs, const TStrings* defaults, bool execute)
{
    const QString what = QStringLiteral("INSERT INTO ... SELECT");
    checkTable(sourceTable, what);
    checkTable(targetTable, what);
    const TSQLType dialect = GetSQLType(connection);
    bool identity = false;
    QStringList columns, values;
    for (int i = 0; i < targetDefs.Count(); ++i) {
        const TFieldDef* target = targetDefs.Items(i);
        const QString n = target->Name();
        checkName(n, what);
        // SQL Server rejects explicit values for an identity column unless IDENTITY_INSERT is on
        // for the table, so the copy has to be framed by the switch.
        if (dialect == TSQLType::TSQLMsSQL && target->DataType() == TFieldType::ftAutoInc)
            identity = true;
        const TFieldDef* source = FindFieldDefByName(sourceDefs, n);
        QString value;
        if (!source) {
            if (defaults && i < defaults->Count() && !defaults->Strings(i).isEmpty()) {
                const QString d = defaults->Strings(i);
                // The value lands inside the statement: only the forms
                // that cannot end it or start another one.
                if (d.startsWith(u'=')) {
                    // The "=" only marks the text as an expression and is removed before it enters
                    // the SELECT list. The test is made on the whole text, marker included.
                    if (!IsCopyExpressionDefault(d))
                        throw EDatabaseError(Format(PzDbLibMessages::ERR_DEFAULT_NON_AMMESSO(), {d, targetTable, n}));
                    value = d.mid(1);
                } else {
                    CheckSQLDefault(d, targetTable, n);
                    value = d;
                }
            } else {
                // A column new in the target and without default is filled with NULL. Large-object
                // types take a bare NULL, while the others are cast so that the SELECT column has
                // a definite type.
                switch (target->DataType()) {
                case TFieldType::ftBlob: case TFieldType::ftMemo: case TFieldType::ftGraphic: case TFieldType::ftFmtMemo:
                    value = QStringLiteral("NULL");
                    break;
                default:
                    value = QStringLiteral("CAST (NULL AS ") +
                            GetSQLColumnType(target->DataType(), dialect, target->Size(), target->Precision()) + u')';
                    break;
                }
            }
        } else {
            value = columnRef(n);
            // Text columns that got shorter are cast, so the narrowing is written out in the
            // statement. From size 50 to 20, NAME is selected as CAST(NAME AS VARCHAR(20)). Equal
            // or wider targets take the column as it is.
            if ((target->DataType() == TFieldType::ftString || target->DataType() == TFieldType::ftFixedChar) &&
                target->Size() < source->Size())
                value = QStringLiteral("CAST(") + columnRef(n) + QStringLiteral(" AS VARCHAR(") +
                        QString::number(target->Size()) + QStringLiteral("))");
        }
        // columns and values grow together, once per target field, because the INSERT list and the
        // SELECT list are paired by position.
        columns << columnRef(n);
        values << value;
    }
    const QString sql = QStringLiteral("INSERT INTO ") + targetTable + CRLF + u'(' + columns.join(u',' + CRLF) + u')' +
                        CRLF + QStringLiteral(" SELECT ") + CRLF + values.join(u',' + CRLF) + CRLF +
                        QStringLiteral(" FROM ") + sourceTable;
    if (execute) {
        if (identity)
            SwitchIdentityInsertSQL(connection, QStringLiteral(" ON "), targetTable, true);
        try {
            // The copy runs through ExecSQL directly and opens no transaction of its own, unlike
            // the DDL builders. Whether it can be undone depends on the transaction the caller has
            // around it.
            runBuilder([&] { connection->ExecSQL(sql); },
                       [&](const QString& m) { return Format(ERR_COPY_DATA(), {sourceTable, targetTable, m, sql}); });
        } catch (...) {
            if (identity) {
                // The switch must not stay on for the table after a failed copy.
                try {
                    SwitchIdentityInsertSQL(connection, QStringLiteral(" OFF "), targetTable, true);
                } catch (const Exception&) {
                }
            }
            throw;
        }
        // After a good copy an error from switching off does reach the caller. SQL Server allows
        // the setting for only one table per session, so leaving it on would block the next copy
        // with an identity column.
        if (identity)
            SwitchIdentityInsertSQL(connection, QStringLiteral(" OFF "), targetTable, true);
    }
    return sql;
}

QString DropTableSQL(TFDConnection* connection, const QString& tableName, bool execute)
{
    checkTable(tableName, QStringLiteral("DROP TABLE"));
    const QString sql = QStringLiteral("DROP TABLE ") + tableName;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DELETE_TABLE(), {tableName, m, sql}); });
    return sql;
}

// Empties the table but keeps its definition. There is no WHERE clause, so all rows go, and a
// failure is reported with the same message text as a failed DROP TABLE.
QString DeleteTableDataSQL(TFDConnection* connection, const QString& tableName, bool execute)
{
    checkTable(tableName, QStringLiteral("DELETE FROM"));
    const QString sql = QStringLiteral("DELETE FROM ") + tableName;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DELETE_TABLE(), {tableName, m, sql}); });
    return sql;
}

// A primary key is created as a table constraint, any other index with CREATE INDEX. The index
// name serves as the constraint name, which DropIndexSQL relies on when it removes the key again.
QString CreateIndexSQL(TFDConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    const QString what = QStringLiteral("CREATE INDEX");
    QString fields = indexDef.Fields();
    fields.replace(u';', u',');
    // An index without columns gives an empty string, and nothing is checked or run. Callers have
    // to be ready for that result even with execute set.
    if (fields.isEmpty())
        return QString();
    checkTable(tableName, what);
    checkName(indexDef.Name(), what);
    // Called only for its checks; the returned list is not needed, because the quoting works on
    // the comma-separated text.
    checkedColumns(fields, what);
    fields = QuoteDelimitedItems(fields, u'"', u',');
    QString sql;
    const TIndexOptions o = indexDef.Options();
    if (o.Contains(TIndexOption::ixPrimary))
        sql = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" ADD CONSTRAINT ") + indexDef.Name() +
              QStringLiteral(" PRIMARY KEY (") + fields + u')';
    else
        sql = QStringLiteral("CREATE ") + (o.Contains(TIndexOption::ixUnique) ? QStringLiteral("UNIQUE ") : QString()) +
              (o.Contains(TIndexOption::ixDescending) ? QStringLiteral("DESC ") : QString()) + QStringLiteral("INDEX ") +
              indexDef.Name() + QStringLiteral(" ON ") + tableName + u'(' + fields + u')';
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_CREATE_INDEX(), {indexDef.Name(), tableName, m, sql}); });
    return sql;
}

// Must mirror CreateIndexSQL: what was made as a primary key constraint is dropped as a
// constraint, and the choice hangs on ixPrimary being set in the definition passed in.
QString DropIndexSQL(TFDConnection* connection, const QString& tableName, const TIndexDef& indexDef, bool execute)
{
    const QString what = QStringLiteral("DROP INDEX");
    checkTable(tableName, what);
    checkName(indexDef.Name(), what);
    QString sql;
    if (indexDef.Options().Contains(TIndexOption::ixPrimary))
        sql = QStringLiteral("ALTER TABLE ") + tableName + QStringLiteral(" DROP CONSTRAINT ") + indexDef.Name();
    else
        sql = QStringLiteral("DROP INDEX ") +
              (GetSQLType(connection) == TSQLType::TSQLMsSQL ? tableName + u'.' + indexDef.Name() : indexDef.Name());
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DELETE_INDEX(), {indexDef.Name(), tableName, m, sql}); });
    return sql;
}

// Ties tableFields of tableName to lookupFields of lookupTable, where both lists must have the
// same columns in the same order. Only the mode "C" asks for CASCADE; any other text, an empty one
// included, gives the dialect's no-action form.
QString AddForeignKeySQL(TFDConnection* connection, const QString& lookupTable, const QString& tableName,
                         const QString& lookupFields, const QString& tableFields, const QString& relName,
                         const QString& updMode, const QString& delMode, bool withCheck, bool execute)
{
    const QString what = QStringLiteral("FOREIGN KEY");
    checkTable(lookupTable, what);
    checkTable(tableName, what);
    checkName(relName, what);
    const TSQLType dialect = GetSQLType(connection);
    // The name is cut to what the dialect allows. DropForeignKeySQL makes the same call with the
    // same arguments, so a shortened constraint is found again; change both together.
    const QString name = LimitIdentifierLength(relName, dialect, 0);
    const QString noAction = dialect == TSQLType::TSQLNexusDB ? QStringLiteral("RESTRICT") : QStringLiteral("NO ACTION");
    // Firebird, Oracle and Db2 refuse the statement with WITH NOCHECK (they
    // always check the existing rows): there the clause is left out.
    const bool noCheck = !withCheck && (dialect == TSQLType::TSQLMsSQL || dialect == TSQLType::TSQLNexusDB);
    QString sql = QStringLiteral("ALTER TABLE ") + tableName + (noCheck ? QStringLiteral(" WITH NOCHECK") : QString()) +
                  CRLF + QStringLiteral("ADD CONSTRAINT ") + name + CRLF + QStringLiteral("FOREIGN KEY (") +
                  columnList(tableFields, what) + u')' + CRLF + QStringLiteral("REFERENCES ") + lookupTable +
                  QStringLiteral(" (") + columnList(lookupFields, what) + u')' + CRLF;
    // Oracle has no ON UPDATE clause and does not accept NO ACTION after ON DELETE, so both lines
    // are left out and updMode and delMode have no effect there.
    if (dialect != TSQLType::TSQLOracle) {
        // Db2 offers no cascading update, so "C" falls back to NO ACTION for the update while the
        // delete can still cascade.
        const QString upd = dialect != TSQLType::TSQLDb2 && updMode == u"C" ? QStringLiteral("CASCADE") : noAction;
        const QString del = delMode == u"C" ? QStringLiteral("CASCADE") : noAction;
        sql += QStringLiteral("ON UPDATE ") + upd + CRLF + QStringLiteral("ON DELETE ") + del + CRLF;
    }
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_SET_REF_INTEGRITY(), {m, relName, sql}); });
    return sql;
}

// relName is the full name as given to AddForeignKeySQL, not the shortened one. The shortening is
// repeated here for the connection's dialect.
QString DropForeignKeySQL(TFDConnection* connection, const QString& tableName, const QString& relName, bool execute)
{
    const QString what = QStringLiteral("DROP CONSTRAINT");
    checkTable(tableName, what);
    checkName(relName, what);
    const QString sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("DROP CONSTRAINT ") +
                        LimitIdentifierLength(relName, GetSQLType(connection), 0);
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DROP_SQL_REF_INTEGRITY(), {m, relName, sql}); });
    return sql;
}

// Writes the head of the trigger; the body follows as given and has to suit the dialect. An
// existing trigger of that name is replaced and causes no error.
QString CreateTriggerSQL(TFDConnection* connection, const QString& triggerName, const QString& tableName,
                         const QString& body, bool execute)
{
    const QString what = QStringLiteral("CREATE TRIGGER");
    checkName(triggerName, what);
    checkTable(tableName, what);
    QString sql;
    switch (GetSQLType(connection)) {
    case TSQLType::TSQLOracle:
        // In Oracle the timing and event come before the ON clause, so the body has to supply them
        // together with the table. tableName is checked here but does not appear in the text.
        sql = QStringLiteral("CREATE OR REPLACE TRIGGER ") + triggerName + CRLF + body;
        break;
    case TSQLType::TSQLMsSQL:
        sql = QStringLiteral("CREATE OR ALTER TRIGGER ") + triggerName + CRLF + QStringLiteral("ON ") + tableName + CRLF + body;
        break;
    default:
        sql = QStringLiteral("CREATE OR ALTER TRIGGER ") + triggerName + CRLF + QStringLiteral("FOR ") + tableName + CRLF + body;
        break;
    }
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_ADD_TRIGGER(), {m, triggerName, sql}); });
    return sql;
}

QString DropTriggerSQL(TFDConnection* connection, const QString& triggerName, bool execute)
{
    checkName(triggerName, QStringLiteral("DROP TRIGGER"));
    const QString sql = QStringLiteral("DROP TRIGGER ") + triggerName;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DROP_TRIGGER(), {m, triggerName, sql}); });
    return sql;
}

// The body starts on the line after the name and must bring the parameters and the rest of the
// statement. Unlike CreateTriggerSQL this is a plain CREATE, so an existing procedure has to be
// dropped first.
QString CreateProcedureSQL(TFDConnection* connection, const QString& name, const QString& body, bool execute)
{
    checkTable(name, QStringLiteral("CREATE PROCEDURE"));
    const QString sql = QStringLiteral("CREATE PROCEDURE ") + name + CRLF + body;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_ADD_STORED_PROC(), {m, name, sql}); });
    return sql;
}

QString DropProcedureSQL(TFDConnection* connection, const QString& name, bool execute)
{
    checkTable(name, QStringLiteral("DROP PROCEDURE"));
    const QString sql = QStringLiteral("DROP PROCEDURE ") + name;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DROP_PROCEDURE(), {m, name, sql}); });
    return sql;
}

// viewText is the complete statement and not just the SELECT. The function adds only the
// transaction and the error message, and returns the text unchanged.
QString CreateViewSQL(TFDConnection* connection, const QString& viewText, bool execute)
{
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, viewText); },
                   [&](const QString& m) { return Format(ERR_ADD_VIEW(), {m, viewText}); });
    return viewText;
}

QString DropViewSQL(TFDConnection* connection, const QString& name, bool execute)
{
    checkTable(name, QStringLiteral("DROP VIEW"));
    const QString sql = QStringLiteral("DROP VIEW ") + name;
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DROP_VIEW(), {m, name, sql}); });
    return sql;
}

// Runs the text without opening a transaction, which sets it apart from the DDL builders. A caller
// who wants it undone on failure has to start one.
QString ExecuteSQLStatement(TFDConnection* connection, const QString& text, bool execute)
{
    if (execute)
        runBuilder([&] { connection->ExecSQL(text); },
                   [&](const QString& m) { return Format(ERR_EXEC_SCRIPT(), {m, text}); });
    return text;
}

// ORDERS and QTY give DF_ORDERS_QTY. SetDefaultSQL and DropDefaultSQL both fall back to this name,
// so changing the pattern would leave defaults created earlier out of reach for the drop.
QString DefaultConstraintName(const QString& tableName, const QString& fieldName)
{
    return QStringLiteral("DF_") + tableName + u'_' + fieldName;
}

// Each dialect removes a default in its own way, and constraintName matters only for SQL Server.
// The names are checked before the dialect is looked at, so a bad constraint name is refused on
// all of them.
QString DropDefaultSQL(TFDConnection* connection, const QString& fieldName, const QString& tableName,
                       const QString& constraintName, bool execute)
{
    const QString what = QStringLiteral("DROP DEFAULT");
    checkTable(tableName, what);
    checkName(fieldName, what);
    if (!constraintName.isEmpty())
        checkName(constraintName, what);
    QString sql;
    switch (GetSQLType(connection)) {
    case TSQLType::TSQLMsSQL: {
        // A SQL Server default is a constraint and can only be dropped by name. If the default was
        // not created under the standard name, the caller has to pass the real one.
        const QString name = constraintName.isEmpty() ? DefaultConstraintName(tableName, fieldName) : constraintName;
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("DROP CONSTRAINT") + u' ' + name;
        break;
    }
    case TSQLType::TSQLOracle:
        // Oracle has no statement to drop a default, so it is set to NULL, which has the same
        // effect on later inserts.
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("MODIFY") + u' ' + columnRef(fieldName) +
              CRLF + QStringLiteral("DEFAULT NULL");
        break;
    default:
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("ALTER COLUMN") + u' ' +
              columnRef(fieldName) + CRLF + QStringLiteral("DROP DEFAULT");
        break;
    }
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_DROP_DEFAULT_VALUE(), {m, sql}); });
    return sql;
}

QString SetDefaultSQL(TFDConnection* connection, const QString& fieldName, const QString& tableName,
                      const QString& defaultValue, const QString& constraintName, bool execute)
{
    // No default means no statement: the result is empty and nothing runs. Removing a default is
    // the task of DropDefaultSQL.
    if (defaultValue.isEmpty())
        return QString();
    const QString what = QStringLiteral("SET DEFAULT");
    checkTable(tableName, what);
    checkName(fieldName, what);
    if (!constraintName.isEmpty())
        checkName(constraintName, what);
    // defaultValue goes into the statement as text, so it must already be a SQL literal or
    // keyword, with quotes around strings. AlignFieldDefsToDialect brings dictionary defaults into
    // that form.
    CheckSQLDefault(defaultValue, tableName, fieldName);
    QString sql;
    switch (GetSQLType(connection)) {
    case TSQLType::TSQLMsSQL: {
        const QString name = constraintName.isEmpty() ? DefaultConstraintName(tableName, fieldName) : constraintName;
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("ADD CONSTRAINT") + u' ' + name + CRLF +
              QStringLiteral("DEFAULT ") + defaultValue + QStringLiteral(" FOR") + u' ' + columnRef(fieldName) + CRLF;
        break;
    }
    case TSQLType::TSQLOracle:
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("MODIFY") + u' ' + columnRef(fieldName) +
              CRLF + QStringLiteral("DEFAULT ") + defaultValue + CRLF;
        break;
    default:
        sql = QStringLiteral("ALTER TABLE ") + tableName + CRLF + QStringLiteral("ALTER COLUMN") + u' ' +
              columnRef(fieldName) + CRLF + QStringLiteral("SET DEFAULT ") + defaultValue + CRLF;
        break;
    }
    if (execute)
        runBuilder([&] { ExecSQLInTransaction(connection, sql); },
                   [&](const QString& m) { return Format(ERR_SET_DEFAULT_VALUE(), {m, sql}); });
    return sql;
}

int GetTableRecordCount(TFDConnection* connection, const QString& tableName)
{
    checkTable(tableName, QStringLiteral("SELECT COUNT(*)"));
    TPzFDQuery query;
    query.SetConnection(connection);
    // The count gets an alias so that the column can be read by the same name in every dialect,
    // since servers name an unaliased COUNT(*) differently.
    query.SQL().SetText(QStringLiteral("SELECT COUNT(*) AS CONTEGGIO FROM ") + tableName);
    query.Open();
    return query.FieldByName(QStringLiteral("CONTEGGIO"))->AsInteger();
}

// Counts the whole table to find out, so the cost grows with its size.
bool IsTableEmpty(TFDConnection* connection, const QString& tableName)
{
    return GetTableRecordCount(connection, tableName) == 0;
}

// ---------------------------------------------------------------------------
// Alignment.

namespace {

// Rewrites a dictionary field to the type the dialect would give back for it, so that comparing it
// with the database shows only real differences. The field is changed in place, and each test
// reads the type as the earlier steps left it, so their order counts. po adds the date and time
// conversions.
void alignDictionaryField(TSQLType dialect, TFieldDef& d, bool po)
{
    using enum TFieldType;
    auto is = [&](std::initializer_list<TFieldType> types) {
        for (TFieldType t : types)
            if (d.DataType() == t)
                return true;
        return false;
    };
    // A graphic field is treated as a string of 100 from here on, and the later steps of the
    // alignment see it as one, the quoting of its default included.
    if (is({ftGraphic})) {
        d.SetDataType(ftString);
        d.SetSize(100);
    }
    if (is({ftLargeint}))
        d.SetDataType(ftInteger);
    if (is({ftVarBytes, ftArray, ftOraBlob, ftOraClob}))
        d.SetDataType(ftString);
    if (is({ftFmtMemo, ftWideMemo}))
        d.SetDataType(ftMemo);
    switch (dialect) {
    case TSQLType::TSQLNexusDB:
        if (is({ftSmallint}))
            d.SetDataType(ftInteger);
        if (is({ftFloat}))
            d.SetPrecision(0);
        if (po && is({ftDateTime}))
            d.SetDataType(ftTimeStamp);
        break;
    case TSQLType::TSQLFirebird:
    case TSQLType::TSQLDb2:
        // Dictionary Booleans are stored as SMALLINT in these two dialects, which is why the
        // alignment of defaults writes 1 and 0 for them.
        if (is({ftBoolean}))
            d.SetDataType(ftSmallint);
        if (is({ftFloat}))
            d.SetPrecision(0);
        // Firebird turns all three date and time types into timestamps, Db2 only ftDateTime.
        if (po && (dialect == TSQLType::TSQLFirebird ? is({ftDateTime, ftDate, ftTime}) : is({ftDateTime})))
            d.SetDataType(ftTimeStamp);
        // Currency becomes a decimal with size 4 and precision 15. alignDatabaseField reduces a
        // reported precision of 18 to 15, so the two sides meet at the same numbers.
        if (is({ftCurrency})) {
            d.SetDataType(ftFMTBcd);
            d.SetSize(4);
            d.SetPrecision(15);
        }
        break;
    case TSQLType::TSQLMsSQL:
        if (is({ftFloat}))
            d.SetPrecision(16);
        if (po && is({ftDate, ftTime, ftDateTime}))
            d.SetDataType(ftTimeStamp);
        break;
    case TSQLType::TSQLOracle:
        // A float is compared as a decimal with size 15 and precision 28 on Oracle.
        if (is({ftFloat})) {
            d.SetDataType(ftFMTBcd);
            d.SetSize(15);
            d.SetPrecision(28);
        }
        if (po && is({ftDate, ftTime}))
            d.SetDataType(ftDateTime);
        break;
    }
}

// The counterpart for fields read from the database: it maps what the driver reports to the types
// the dictionary uses. The steps before the switch hold for all dialects.
void alignDatabaseField(TSQLType dialect, TFieldDef& d)
{
    using enum TFieldType;
    const TFieldType t0 = d.DataType();
    if (t0 == ftWideString)
        d.SetDataType(ftString);
    // The size reported for large objects says nothing about the column, so it is set to 0 and
    // cannot show up as a difference.
    if (d.DataType() == ftBlob || d.DataType() == ftMemo)
        d.SetSize(0);
    if (d.DataType() == ftWideMemo) {
        d.SetDataType(ftMemo);
        d.SetSize(0);
    }
    // A lambda and not a stored value, because each step may change the type and the next test has
    // to see the new one.
    const auto t = [&] { return d.DataType(); };
    switch (dialect) {
    case TSQLType::TSQLFirebird:
        if (t() == ftGraphic)
            d.SetDataType(ftBlob);
        if (t() == ftFMTBcd && d.Precision() == 18)
            d.SetPrecision(15);
        // Blob and memo sizes are already 0 at this point, so this catches a former graphic field
        // that has just become a blob and still has size 1.
        if ((t() == ftBlob || t() == ftMemo) && d.Size() == 1)
            d.SetSize(0);
        if (t() == ftFloat && d.Precision() == 16)
            d.SetPrecision(0);
        if (t() == ftBCD && d.Precision() == 18) {
            d.SetDataType(ftFMTBcd);
            d.SetPrecision(15);
        }
        break;
    case TSQLType::TSQLDb2:
        if (t() == ftGraphic)
            d.SetDataType(ftBlob);
        if (t() == ftFMTBcd && d.Precision() == 18 && d.Size() == 4)
            d.SetPrecision(15);
        if ((t() == ftBlob || t() == ftMemo) && d.Size() == 1)
            d.SetSize(0);
        break;
    case TSQLType::TSQLMsSQL:
        // A decimal of precision 19 and size 4 is how a money column shows up here. It becomes
        // ftCurrency, and the next test, which reads the new type, then sets its precision to 0.
        if (t() == ftFMTBcd && d.Precision() == 19 && d.Size() == 4)
            d.SetDataType(ftCurrency);
        if (t() == ftCurrency)
            d.SetPrecision(0);
        break;
    case TSQLType::TSQLOracle: {
        // Oracle keeps numbers in one NUMBER type, so precision and size tell what the column was
        // meant to be: (18,4) is currency, (10,0) integer, (5,0) smallint and (1,0) Boolean. At
        // most one branch applies, and other combinations stay decimal.
        const bool bcd = t() == ftBCD || t() == ftFMTBcd;
        if (bcd && d.Precision() == 18 && d.Size() == 4)
            d.SetDataType(ftCurrency);
        else if (bcd && d.Precision() == 10 && d.Size() == 0)
            d.SetDataType(ftInteger);
        else if (bcd && d.Precision() == 5 && d.Size() == 0)
            d.SetDataType(ftSmallint);
        else if (bcd && d.Precision() == 1 && d.Size() == 0)
            d.SetDataType(ftBoolean);
        else if (t() == ftOraClob)
            d.SetDataType(ftMemo);
        else if (t() == ftOraBlob)
            d.SetDataType(ftBlob);
        else if (t() == ftFMTBcd && d.Precision() == 32 && d.Size() == 8)
            d.SetDataType(ftFloat);
        break;
    }
    default:
        break;
    }
}

} // namespace

// Brings both sides into the same form, in place: fields first, then indexes, then the dictionary
// defaults. The defaults have to come last because they look at the aligned field types.
void AlignFieldDefsToDialect(TSQLType sqlType, TFieldDefs& dictDefs, TIndexDefs& dictIndexes, TFieldDefs& dbDefs,
                             TIndexDefs& dbIndexes, const QString& primaryKeyName, TStrings& dictDefaults,
                             bool forPersaObjects)
{
    for (int i = 0; i < dictDefs.Count(); ++i)
        alignDictionaryField(sqlType, *dictDefs.Items(i), forPersaObjects);
    for (int i = 0; i < dbDefs.Count(); ++i)
        alignDatabaseField(sqlType, *dbDefs.Items(i));

    for (int i = 0; i < dictIndexes.Count(); ++i) {
        TIndexDef* x = dictIndexes.Items(i);
        // Both sides get the same primary key name, so a key that differs only in the name the
        // server gave it does not count as a change.
        if (x->Options().Contains(TIndexOption::ixPrimary) && x->Name() != primaryKeyName)
            x->SetName(primaryKeyName);
        // Firebird definitions are compared without the case-insensitive flag.
        if (sqlType == TSQLType::TSQLFirebird)
            x->SetOptions(x->Options().Exclude(TIndexOption::ixCaseInsensitive));
    }
    // Runs backwards because Delete moves the later items down; going forwards, the item after
    // each deleted one would be skipped.
    for (int i = dbIndexes.Count() - 1; i >= 0; --i) {
        TIndexDef* x = dbIndexes.Items(i);
        if (x->Options().Contains(TIndexOption::ixPrimary) && x->Name() != primaryKeyName)
            x->SetName(primaryKeyName);
        // SQL Server gives names beginning with _WA to statistics it creates by itself. They are
        // no indexes, and leaving them in would make them look like surplus ones.
        if (sqlType == TSQLType::TSQLMsSQL && x->Name().startsWith(QStringLiteral("_WA")))
            dbIndexes.Delete(i);
    }

    // The exact text a dictionary uses for "now". Only a default equal to it, character by
    // character, is translated to the dialect's own keyword below.
    const QString now = QStringLiteral("CAST(CURRENT_TIMESTAMP AS TIMESTAMP)");
    for (int i = 0; i < dictDefaults.Count(); ++i) {
        const QString d = dictDefaults.Strings(i);
        if (d.isEmpty())
            continue;
        QString out = d;
        // Defaults belong to dictionary fields by index. An entry past the last field has no
        // field, so it can still be translated as a Boolean or timestamp text but is not quoted as
        // a string.
        const TFieldDef* dictField = i < dictDefs.Count() ? dictDefs.Items(i) : nullptr;
        const TFieldDef* dbField = dictField ? FindFieldDefByName(dbDefs, dictField->Name()) : nullptr;
        // A Boolean's literal follows the column's SQL type: 1/0 for the
        // SMALLINT a dictionary Boolean is created as, TRUE/FALSE for a
        // real Firebird BOOLEAN column (a database made elsewhere), which
        // refuses a number.
        const bool booleanColumn =
            sqlType == TSQLType::TSQLFirebird && dbField && dbField->DataType() == TFieldType::ftBoolean;
        const bool isTrue = d.compare(u"True", Qt::CaseInsensitive) == 0 || (booleanColumn && d == u"1");
        const bool isFalse = d.compare(u"False", Qt::CaseInsensitive) == 0 || (booleanColumn && d == u"0");
        if (isTrue)
            out = booleanColumn ? QStringLiteral("TRUE") : QStringLiteral("1");
        else if (isFalse)
            out = booleanColumn ? QStringLiteral("FALSE") : QStringLiteral("0");
        else if (d == now)
            out = sqlType == TSQLType::TSQLDb2 ? QStringLiteral("CURRENT TIMESTAMP")
                : sqlType == TSQLType::TSQLFirebird ? QStringLiteral("CURRENT_TIMESTAMP") : now;
        else if (!d.startsWith(u'=') && dictField && dictField->DataType() == TFieldType::ftString &&
                 !IsTextColumnDefaultKeyword(d)) {
            // A copy is needed because replace works in place and d is const.
            QString inner = d;
            out = u'\'' + inner.replace(u'\'', QStringLiteral("''")) + u'\'';
        }
        dictDefaults.SetStrings(i, out);
    }
}

void AlignFieldDefsToDialect(TFDConnection* connection, TClientDataSet* dictDataSet, TClientDataSet* dbDataSet,
                             const QString& primaryKeyName, TStrings& dictDefaults, bool forPersaObjects)
{
    AlignFieldDefsToDialect(GetSQLType(connection), dictDataSet->FieldDefs(), dictDataSet->IndexDefs(),
                            dbDataSet->FieldDefs(), dbDataSet->IndexDefs(), primaryKeyName, dictDefaults,
                            forPersaObjects);
}

// Copies the current row into the parameters whose names match its fields. Fields without a
// parameter are passed over, and parameters without a field keep the value they had.
void AssignParamsFromFields(const TFields& fields, TParams& params)
{
    for (TField* field : fields) {
        TParam* param = params.FindParam(field->FieldName());
        if (!param)
            continue;
        Variant value;
        // Null is settled before any typed read, so a missing value goes over as NULL and not as
        // an empty string or zero.
        if (field->IsNull()) {
            value = Variant::Null();
        } else if (field->DataType() == TFieldType::ftFMTBcd) {
            // The exact decimal text, whatever the decimal separator of the user.
            char buffer[64] = {};
            field->GetData(buffer);
            value = Variant(QString::fromLatin1(buffer));
        } else if (IsBlobFieldType(field->DataType()) && !IsStringFieldType(field->DataType())) {
            // Latin-1 maps each byte to the character of the same code, so binary content is
            // carried without being decoded. Text blobs are left to the next branch, which reads
            // them as strings.
            value = Variant(QString::fromLatin1(field->AsBytes()));
        } else if (IsStringFieldType(field->DataType())) {
            value = Variant(field->AsString());
        } else {
            value = field->AsVariant();
        }
        param->AssignFieldValue(field, value);
    }
}

// ---------------------------------------------------------------------------
// Column evolution.

QString ColumnDefinitionSQL(TSQLType sqlType, const TFieldDef* fieldDef, const QString& defaultText, bool ignoreNull,
                            QString& defaultClause, QString& nullness)
{
    if (!fieldDef)
        throw Exception(PzFireDACMessages::ERROR_FIELDDEF_NOT_ASSIGNED());
    defaultClause = defaultText.isEmpty() ? QString() : QStringLiteral("default ") + defaultText;
    // Required gives " not null". Otherwise " null" is written out except for Firebird, which gets
    // nothing. With ignoreNull the string is empty in all cases, for callers that write the
    // nullability themselves.
    if (fieldDef->Required() && !ignoreNull)
        nullness = QStringLiteral(" not null");
    else if (!fieldDef->Required() && !ignoreNull && sqlType != TSQLType::TSQLFirebird)
        nullness = QStringLiteral(" null");
    else
        nullness.clear();
    return GetSQLColumnType(fieldDef->DataType(), sqlType, fieldDef->Size(), fieldDef->Precision());
}

namespace {

// Checks the table with an optional schema part and the columns without one. The functions below
// call it before they choose a dialect, so a bad name raises even where the result would be an
// empty string.
void checkColumnNames(const QString& table, std::initializer_list<QString> columns, const QString& what)
{
    checkTable(table, what);
    for (const QString& c : columns)
        checkName(c, what);
}

} // namespace

// Combines the three parts made by ColumnDefinitionSQL. NexusDB has no form here and gives an
// empty string, which the caller must not try to run.
QString AddColumnSQL(TSQLType sqlType, const QString& tableName, const QString& columnName, const QString& typeText,
                     const QString& defaultClause, const QString& nullness)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("ADD COLUMN"));
    switch (sqlType) {
    case TSQLType::TSQLFirebird:
    case TSQLType::TSQLOracle:
        return Format(QStringLiteral("ALTER TABLE %s\r\n  ADD %s %s %s %s"), {Q(tableName), Q(columnName), typeText, defaultClause, nullness});
    case TSQLType::TSQLDb2:
        return Format(QStringLiteral("ALTER TABLE %s\r\n  ADD COLUMN %s %s %s %s"), {Q(tableName), Q(columnName), typeText, defaultClause, nullness});
    case TSQLType::TSQLMsSQL:
        // SQL Server gets only the type; defaultClause and nullness are ignored. Its default and
        // NOT NULL have to follow as separate statements, for which SetDefaultSQL and
        // SetNotNullSQL exist.
        return Format(QStringLiteral("ALTER TABLE %s\r\n  ADD %s %s "), {Q(tableName), Q(columnName), typeText});
    default:
        return QString();
    }
}

// Only Firebird and Oracle have a statement here. For the other dialects the result is empty, and
// the caller needs another way to rename.
QString RenameColumnSQL(TSQLType sqlType, const QString& tableName, const QString& oldName, const QString& newName)
{
    checkColumnNames(tableName, {oldName, newName}, QStringLiteral("RENAME COLUMN"));
    switch (sqlType) {
    case TSQLType::TSQLFirebird:
        return Format(QStringLiteral("ALTER TABLE %s\r\n  ALTER COLUMN %s TO %s"), {Q(tableName), Q(oldName), Q(newName)});
    case TSQLType::TSQLOracle:
        return Format(QStringLiteral("ALTER TABLE %s\r\n  RENAME COLUMN %s to %s"), {Q(tableName), Q(oldName), Q(newName)});
    default:
        return QString();
    }
}

QString DropColumnSQL(TSQLType sqlType, const QString& tableName, const QString& columnName)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("DROP COLUMN"));
    // Firebird's syntax has no COLUMN keyword after DROP. All other dialects share the second
    // form, so this function does not return an empty string.
    if (sqlType == TSQLType::TSQLFirebird)
        return Format(QStringLiteral("ALTER TABLE %s\r\n  DROP %s"), {Q(tableName), Q(columnName)});
    return Format(QStringLiteral("ALTER TABLE %s\r\n  DROP COLUMN %s"), {Q(tableName), Q(columnName)});
}

// Sets the column in all rows, as there is no WHERE clause. value is inserted as SQL text, so a
// string needs its quotes already. It can fill a column before SetNotNullSQL, which servers refuse
// while nulls remain.
QString UpdateColumnSQL(const QString& tableName, const QString& columnName, const QString& value)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("UPDATE"));
    return Format(QStringLiteral("UPDATE %s\r\n  SET %s = %s"), {Q(tableName), Q(columnName), value});
}

// Makes an existing column required. dictFieldDef is used for SQL Server only and may be null for
// the other dialects.
QString SetNotNullSQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                      const TFieldDef* dictFieldDef)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("SET NOT NULL"));
    switch (sqlType) {
    case TSQLType::TSQLOracle:
        return Format(QStringLiteral("ALTER TABLE %s MODIFY %s not null"), {Q(tableName), Q(columnName)});
    case TSQLType::TSQLFirebird:
        // The engine takes SET NOT NULL (a bare "not null" is a syntax error).
        return Format(QStringLiteral("ALTER TABLE %s ALTER %s SET not null"), {Q(tableName), Q(columnName)});
    case TSQLType::TSQLDb2:
        return Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s NOT NULL"), {Q(tableName), Q(columnName)});
    case TSQLType::TSQLMsSQL: {
        // SQL Server's ALTER COLUMN has to repeat the full type, so without a definition there is
        // nothing to build from and the error names the table and column.
        if (!dictFieldDef)
            throw Exception(Format(PzFireDACMessages::ERROR_RETRIEVING_FIELD_INFO(), {tableName, columnName}));
        QString defaultClause, nullness;
        // ignoreNull is true because the statement below already ends in NOT NULL; the two output
        // strings are required by the call but not used.
        const QString type = ColumnDefinitionSQL(sqlType, dictFieldDef, QString(), true, defaultClause, nullness);
        return Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s %s NOT NULL"), {Q(tableName), Q(columnName), type});
    }
    default:
        return QString();
    }
}

// Sets the nullability that the field definition asks for, in either direction. fieldDef must not
// be null in any dialect, since its type is worked out before the switch. Firebird gets an empty
// string here; SetNotNullSQL covers its one direction.
QString AlterNullabilitySQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                            const TFieldDef* fieldDef)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("ALTER COLUMN"));
    QString defaultClause, nullness;
    const QString type = ColumnDefinitionSQL(sqlType, fieldDef, QString(), false, defaultClause, nullness);
    switch (sqlType) {
    case TSQLType::TSQLOracle:
        // Oracle takes the nullability alone. Repeating the type is not needed, so type goes
        // unused in this branch.
        return Format(QStringLiteral("ALTER TABLE %s MODIFY %s %s"), {Q(tableName), Q(columnName), nullness});
    case TSQLType::TSQLMsSQL:
    case TSQLType::TSQLDb2:
        return Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s %s %s"), {Q(tableName), Q(columnName), type, nullness});
    default:
        return QString();
    }
}

// Changes the type of a column to that of fieldDef, which must not be null. NexusDB gives an empty
// string.
QString AlterColumnTypeSQL(TSQLType sqlType, const QString& tableName, const QString& columnName,
                           const TFieldDef* fieldDef)
{
    checkColumnNames(tableName, {columnName}, QStringLiteral("ALTER COLUMN TYPE"));
    QString defaultClause, nullness;
    const QString type = ColumnDefinitionSQL(sqlType, fieldDef, QString(), false, defaultClause, nullness);
    switch (sqlType) {
    case TSQLType::TSQLOracle:
        // Oracle and Firebird change only the type and keep the nullability as it is, so nullness
        // is left out for them.
        return Format(QStringLiteral("ALTER TABLE %s MODIFY %s %s"), {Q(tableName), Q(columnName), type});
    case TSQLType::TSQLFirebird:
        return Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s TYPE %s"), {Q(tableName), Q(columnName), type});
    case TSQLType::TSQLMsSQL:
    case TSQLType::TSQLDb2:
        // The nullability is stated again with the type, because SQL Server does not carry NOT
        // NULL over when ALTER COLUMN leaves it out.
        return Format(QStringLiteral("ALTER TABLE %s ALTER COLUMN %s %s %s"), {Q(tableName), Q(columnName), type, nullness});
    default:
        return QString();
    }
}
