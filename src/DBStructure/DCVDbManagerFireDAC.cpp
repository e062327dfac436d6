/*
 * Connects to a database, reads its catalog and brings tables, indexes, foreign keys and triggers
 * into line with a dictionary, executing the statements or only writing them to a script.
 * CreateOrUpdateTable has PrepareTableDefinitions load both sides, then creates, alters or
 * rebuilds the table and applies its indexes. Statements pass through RunBuilder, which fills the
 * script, while messages and counters gather in the log. The catalog snapshot is cached until a
 * table is marked stale or the connection changes. OpenDB has to come first, and a descendant must
 * supply the dictionary operations that throw here.
 */
#include "DCVDbManagerFireDAC.h"

#include <QRegularExpression>

#include "DCVDbManagerFireDACMessages.h"
#include "DDBStructureFireDAC.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Format.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "IniFiles.h"
#include "PzDBClient.h"
#include "PzWin32.h"
#include "Reflection.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

using namespace DCVDbManagerFireDACMessages;

namespace {

// Being noreturn, it lets the bool and int methods below consist of this call alone, with no dummy
// return value.
[[noreturn]] void abstractError(const char* operation)
{
    throw EAbstractError(QStringLiteral("Abstract error: ") + QString::fromLatin1(operation));
}

// Catalog rows may hold NULL in any column; here NULL reads as an empty string and, in valueInt,
// as 0, so the readers below need no test of their own.
QString valueText(const TFDValue& v) { return v.IsNull() ? QString() : v.Value.ToString(); }
int valueInt(const TFDValue& v) { return v.IsNull() ? 0 : v.Value.ToInteger(); }

// The class CreateDBManager instantiates. It stays null until SetDBManagerClass is called, and it
// is only referred to, not owned.
const TClassInfo* theDBManagerClass = nullptr;

} // namespace

const TClassInfo& TdmCVDBManagerFireDAC::ClassInfo()
{
    // Built once, on the first call. The factory signature with a single TComponent* has to match
    // the CreateWith call in CreateDBManager.
    static const TClassInfo info(TClassInfoBuilder<TdmCVDBManagerFireDAC>("TdmCVDBManagerFireDAC")
                                     .Parent<TDataModule>()
                                     .Factory<TComponent*>());
    return info;
}

// Builds the connection and the browsing data sets with this module as owner and links them
// through events. The connection handlers use data sets created further down, which works because
// the connection is not opened before the constructor has made them all.
TdmCVDBManagerFireDAC::TdmCVDBManagerFireDAC(TComponent* owner) : TDataModule(owner)
{
    SQLMetaData = new TPzFDConnection(this);
    SQLMetaData->SetName(QStringLiteral("SQLMetaData"));
    // FireDAC would otherwise treat characters such as "&" and "!" as macro marks; with both
    // options off, statement text and trigger bodies reach the server unchanged.
    SQLMetaData->ResourceOptions().MacroCreate = false;
    SQLMetaData->ResourceOptions().MacroExpand = false;
    // Statements are sent without a separate prepare step, which some servers do not accept for
    // structure changes.
    SQLMetaData->ResourceOptions().DirectExecute = true;
    SQLMetaData->SetLoginPrompt(false);
    // Runs on each connect, because the sort orders, the script separator and the snapshot all
    // belong to the database just reached.
    SQLMetaData->AfterConnect = [this](TFDConnection*) {
        tbTabelle->SetIndexFieldNames(QStringLiteral("TABLE_NAME"));
        tbCampiTabella->SetIndexFieldNames(QStringLiteral("COLUMN_POSITION"));
        tbIndiciTabella->SetIndexFieldNames(QStringLiteral("INDEX_NAME"));
        tbIndiciTabellaCampi->SetIndexFieldNames(QStringLiteral("INDEX_NAME"));
        FSQLScriptSeparator = SQLMetaData->ConnectionParams().Values(QStringLiteral("SQLScriptSeparator"));
        // Without a setting in the connection, SQL Server scripts are split by GO lines and the
        // others by semicolons. AddScript also looks at this value to decide whether a body needs
        // terminator changes.
        if (FSQLScriptSeparator.isEmpty())
            FSQLScriptSeparator = GetSQLType(SQLMetaData) == TSQLType::TSQLMsSQL ? QStringLiteral("GO") : QStringLiteral(";");
        FSchemaValid = false;
    };
    // Closing tbTabelle is enough for the three detail sets, since its BeforeClose handler closes
    // them. The snapshot is dropped so that nothing from this connection is served after the next
    // one.
    SQLMetaData->BeforeDisconnect = [this](TFDConnection*) {
        tbTabelle->Close();
        tbDati->Close();
        FSchemaValid = false;
    };
    auto metadata = [this](const char* name, TFDPhysMetaInfoKind kind) {
        auto* m = new TPzFDMetadata(this);
        m->SetName(QString::fromLatin1(name));
        m->SetConnection(SQLMetaData);
        m->SetMetaInfoKind(kind);
        return m;
    };
    PzSQLTable = new TPzFDTable(this);
    PzSQLTable->SetName(QStringLiteral("PzSQLTable"));
    PzSQLTable->SetConnection(SQLMetaData);
    PzQueryTable = new TPzFDQuery(this);
    PzQueryTable->SetName(QStringLiteral("PzQueryTable"));
    PzQueryTable->SetConnection(SQLMetaData);
    tbTabelle = metadata("tbTabelle", TFDPhysMetaInfoKind::mkTables);
    tbCampiTabella = metadata("tbCampiTabella", TFDPhysMetaInfoKind::mkTableFields);
    tbIndiciTabella = metadata("tbIndiciTabella", TFDPhysMetaInfoKind::mkIndexes);
    tbIndiciTabellaCampi = metadata("tbIndiciTabellaCampi", TFDPhysMetaInfoKind::mkIndexFields);
    tbDati = new TPzFDTable(this);
    tbDati->SetName(QStringLiteral("tbDati"));
    tbDati->SetConnection(SQLMetaData);
    // The browsing chain: the table list drives its columns, its indexes
    // and its data; the index list drives the index columns.
    auto notify = [this](TCallBackEvent event) {
        // OnCallBackEvent is looked up when the event fires, not when the handler is built, so a
        // listener may be assigned or removed at any time after construction.
        return [this, event](TDataSet*) {
            if (OnCallBackEvent)
                OnCallBackEvent(event);
        };
    };
    tbTabelle->AfterOpen = notify(TCallBackEvent::cbTabelleAfterOpen);
    tbCampiTabella->AfterOpen = notify(TCallBackEvent::cbCampiTabellaAfterOpen);
    tbIndiciTabella->AfterOpen = notify(TCallBackEvent::cbIndiciTabellaAfterOpen);
    tbIndiciTabellaCampi->AfterOpen = notify(TCallBackEvent::cbIndiciTabellaCampiAfterOpen);
    // The details describe the current table, so they must not stay open once the list is closed.
    tbTabelle->BeforeClose = [this](TDataSet*) {
        tbCampiTabella->Close();
        tbIndiciTabella->Close();
        tbIndiciTabellaCampi->Close();
    };
    // Moves the columns, the indexes and the data to the table under the cursor. Opening
    // tbIndiciTabella here scrolls it in turn, and that fills the index columns.
    tbTabelle->AfterScroll = [this](TDataSet*) {
        // Set through SetTablesScrolling, so that a walk over the whole list does not run metadata
        // queries for each row.
        if (FtbTabelleScrolling)
            return;
        const QString table = tbTabelle->FieldByName(QStringLiteral("TABLE_NAME"))->AsString();
        for (TPzFDMetadata* detail : {tbCampiTabella, tbIndiciTabella}) {
            // Closed before the name changes and reopened only for a real table; with an empty
            // list the name is empty and the details stay closed.
            detail->Close();
            if (!table.isEmpty()) {
                detail->SetObjectName(table);
                detail->Open();
            }
        }
        // The data set follows the cursor only if it was open, so that browsing the list does not
        // fetch rows nobody asked for.
        const bool wasOpen = tbDati->Active();
        tbDati->Close();
        // Field and index definitions still describe the previous table and must go before the new
        // name is used.
        tbDati->FieldDefs().Clear();
        tbDati->IndexDefs().Clear();
        tbDati->SetTableName(table);
        if (wasOpen && !table.isEmpty())
            tbDati->Open();
    };
    // Index names can repeat from one table to another, so the detail query gets both the table,
    // as base object, and the index.
    tbIndiciTabella->AfterScroll = [this](TDataSet*) {
        tbIndiciTabellaCampi->Close();
        const QString index = tbIndiciTabella->FieldByName(QStringLiteral("INDEX_NAME"))->AsString();
        if (!index.isEmpty()) {
            tbIndiciTabellaCampi->SetBaseObjectName(tbIndiciTabella->FieldByName(QStringLiteral("TABLE_NAME"))->AsString());
            tbIndiciTabellaCampi->SetObjectName(index);
            tbIndiciTabellaCampi->Open();
        }
    };
    cdsDictDefinition = new TPzClientDataSet(this);
    cdsDictDefinition->SetName(QStringLiteral("cdsDictDefinition"));
    cdsImportExport = new TPzClientDataSet(this);
    cdsImportExport->SetName(QStringLiteral("cdsImportExport"));
    ReadState(QStringLiteral("dmCVDBManagerFireDAC"));
}

// Both handlers capture this and touch the data sets. The connection is owned by the module and
// goes down later, in the base destructor, when a call back into this class would reach a partly
// destroyed object.
TdmCVDBManagerFireDAC::~TdmCVDBManagerFireDAC()
{
    SQLMetaData->BeforeDisconnect = nullptr;
    SQLMetaData->AfterConnect = nullptr;
}

TSQLType TdmCVDBManagerFireDAC::SQLType() const { return GetSQLType(SQLMetaData); }

// ---------------------------------------------------------------------------
// Operations of the descendant.

void TdmCVDBManagerFireDAC::SetTablesScrolling(bool value)
{
    // While true, the AfterScroll handler of the table list returns at once. Setting it back to
    // false does not refresh the details; they follow again at the next scroll. Disabled controls
    // nest in VCL data sets, so each call with true needs one with false.
    FtbTabelleScrolling = value;
    for (TPzFDMetadata* detail : {tbCampiTabella, tbIndiciTabella, tbIndiciTabellaCampi}) {
        if (value)
            detail->DisableControls();
        else
            detail->EnableControls();
    }
    if (value)
        tbDati->Close();
}

// This and the similar bodies below throw until a descendant overrides them. CreateOrUpdateTable
// asks IsDictionaryView before anything else, so the base class alone cannot create or update a
// table.
bool TdmCVDBManagerFireDAC::IsPhysicalTable(const QString&, TDictTable*) { abstractError("IsPhysicalTable"); }

// An override fills the field, index and default containers, which PrepareTableDefinitions has
// just cleared. It must add one default entry per field, in the same order, as the default lookups
// go by field index.
void TdmCVDBManagerFireDAC::LoadTableDefinition(const QString&, const QString&, TFieldDefs&, TIndexDefs&, TStrings&,
                                                bool, bool, bool)
{
    abstractError("LoadTableDefinition");
}

bool TdmCVDBManagerFireDAC::IsDictionaryView(const QString&) { abstractError("IsDictionaryView"); }
bool TdmCVDBManagerFireDAC::IsDictionaryStoredProc(const QString&) { abstractError("IsDictionaryStoredProc"); }
// Unlike its neighbours this one has a usable answer: without an override each module counts as
// active.
bool TdmCVDBManagerFireDAC::isModuleActive(const QString&, const QString&) { return true; }
void TdmCVDBManagerFireDAC::ImportaTabella(const QString&, const QString&) { abstractError("ImportaTabella"); }
bool TdmCVDBManagerFireDAC::VerifyDB(bool, bool, bool, const QString&, const QString&, const QString&,
                                     const TPzProgressEvent&)
{
    abstractError("VerifyDB");
}
bool TdmCVDBManagerFireDAC::UpdateZeroDatesToNullDB(bool, bool, bool, const TPzProgressEvent&)
{
    abstractError("UpdateZeroDatesToNullDB");
}
bool TdmCVDBManagerFireDAC::GetReadOnlyTablesData(bool, bool, bool, const TPzProgressEvent&)
{
    abstractError("GetReadOnlyTablesData");
}
bool TdmCVDBManagerFireDAC::ComputeViews(bool, bool, bool, const QString&, const QString&, const TPzProgressEvent&)
{
    abstractError("ComputeViews");
}
bool TdmCVDBManagerFireDAC::ComputeStoredProc(bool, bool, bool, bool, const QString&, const QString&,
                                              const TPzProgressEvent&)
{
    abstractError("ComputeStoredProc");
}
bool TdmCVDBManagerFireDAC::CreateDB(TUpgradeMode, bool, bool, bool, const TCreateDBOptions&, bool, const QString&,
                                     const QString&, const QString&, const TPzProgressEvent&)
{
    abstractError("CreateDB");
}
bool TdmCVDBManagerFireDAC::ComputeRelations(bool, bool, bool, bool, const QString&, const QString&, const QString&,
                                             const TPzProgressEvent&)
{
    abstractError("ComputeRelations");
}
bool TdmCVDBManagerFireDAC::ComputeTriggers(bool, bool, bool, const QString&, const QString&, const QString&,
                                            const TPzProgressEvent&)
{
    abstractError("ComputeTriggers");
}
bool TdmCVDBManagerFireDAC::ComputePORelations(const QString&, bool, bool, bool, const QString&, const QString&,
                                               const QString&)
{
    abstractError("ComputePORelations");
}
void TdmCVDBManagerFireDAC::CreateSingleView(const QString&, bool) { abstractError("CreateSingleView"); }
void TdmCVDBManagerFireDAC::CreateSingleSP(const QString&, bool) { abstractError("CreateSingleSP"); }
int TdmCVDBManagerFireDAC::GetTablesCount() { abstractError("GetTablesCount"); }
int TdmCVDBManagerFireDAC::GetViewsCount() { abstractError("GetViewsCount"); }
int TdmCVDBManagerFireDAC::GetStoredProcCount() { abstractError("GetStoredProcCount"); }
int TdmCVDBManagerFireDAC::GetScriptsCount() { abstractError("GetScriptsCount"); }

// Points the shared FireDAC manager at a connection definition file. The manager is closed first
// and opened again at the end, because the file name must not change under open definitions.
void TdmCVDBManagerFireDAC::SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName, TObject*)
{
    FDictionaryDir = dictionaryDir;
    // A name that carries a path is taken as it is; a bare one is appended directly to
    // dictionaryDir, which must therefore end with a separator. "C:\Dict\" and "db.ini" give
    // "C:\Dict\db.ini".
    if (iniFileName.compare(QFileInfo(iniFileName).fileName(), Qt::CaseInsensitive) != 0)
        FConnectionIniFileName = iniFileName;
    else
        FConnectionIniFileName = dictionaryDir + iniFileName;
    TFDManager& manager = FDManager();
    manager.Close();
    manager.SetConnectionDefFileName(FConnectionIniFileName);
    // A missing file is not an error at this point; it shows later, when InitDBParams finds no
    // parameters for the connection name.
    if (QFileInfo::exists(FConnectionIniFileName))
        manager.LoadConnectionDefFile();
    manager.Open();
    SetDictionaryPath(dictionaryDir);
}

// Merges the given name=value pairs into the section named after the connection. Keys of that
// section which are not in params keep their values, and lines without a name are skipped.
void TdmCVDBManagerFireDAC::UpdateDictionaryParams(const QString& connectionName, const QString& dictionaryDir,
                                                   const QString& iniFileName, const TStrings& params)
{
    TMemIniFile ini(dictionaryDir + iniFileName);
    for (int i = 0; i < params.Count(); ++i) {
        const QString name = params.Names(i);
        if (!name.isEmpty())
            ini.WriteString(connectionName, name, params.Values(name));
    }
    // TMemIniFile works in memory; without this call nothing would reach the disk.
    ini.UpdateFile();
}

// ---------------------------------------------------------------------------
// Connection.

void TdmCVDBManagerFireDAC::InitDBParams(const QString& dbConnectionName, bool& poBlobStreamingXML,
                                         bool& useAlterTable, QString& activeCompany)
{
    activeCompany.clear();
    // Parameters set for an earlier connection would override the new definition, so they are
    // cleared before the name changes.
    SQLMetaData->Close();
    SQLMetaData->Params().Clear();
    SQLMetaData->SetConnectionDefName(dbConnectionName);
    const TStringList& params = SQLMetaData->ConnectionParams();
    // An empty list means the definition file has no such connection. The error names both the
    // connection and the file, since either may be wrong.
    if (params.Count() == 0)
        throw EInOutError(Format(ERROR_INI_PARAMS(), {dbConnectionName, FConnectionIniFileName}));
    SQLMetaData->TxOptions().Isolation = StrToTxIsolation(params.Values(QStringLiteral("Isolation")));
    QString database = params.Values(QStringLiteral("Database"));
    const QString macro = QStringLiteral("{DictionaryPath}..");
    // Puts the missing separator between the macro and the parent step, so that
    // "{DictionaryPath}..\Data" becomes "{DictionaryPath}\..\Data". The search ignores case and
    // changes the first match only.
    const int at = database.indexOf(macro, 0, Qt::CaseInsensitive);
    if (at >= 0)
        database.replace(at, macro.size(), QStringLiteral("{DictionaryPath}\\.."));
    // For the Oracle driver the Database value is a service alias or connect descriptor, not a
    // file path, so no path macros are expanded in it.
    if (params.Values(QStringLiteral("DriverID")) != u"Ora")
        SQLMetaData->Params().SetValues(QStringLiteral("Database"), ExpandPathMacros(0, database));
    FDbConnectionName = dbConnectionName;
    const QString blobFormat = params.Values(QStringLiteral("BlobStreamFormat"));
    // Defaults for absent settings: a blank BlobStreamFormat counts as sfXML, and UseAlterTable is
    // on unless it says No in whatever case.
    poBlobStreamingXML = blobFormat.isEmpty() || blobFormat.compare(u"sfXML", Qt::CaseInsensitive) == 0;
    useAlterTable = params.Values(QStringLiteral("UseAlterTable")).compare(u"No", Qt::CaseInsensitive) != 0;
    activeCompany = params.Values(QStringLiteral("ActiveCompany"));
}

// Opens the named connection, works out which schema the catalog is read from and loads the table
// list. The three settings come back through the reference parameters. On failure the reconnect
// and login options are reset and the exception goes on to the caller.
void TdmCVDBManagerFireDAC::OpenDB(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable,
                                   QString& activeCompany, const TFDConnectionLoginEvent& onLoginEvent)
{
    activeCompany.clear();
    InitDBParams(dbConnectionName, poBlobStreamingXML, useAlterTable, activeCompany);
    SQLMetaData->ResourceOptions().AutoReconnect = true;
    try {
        TStringList params;
        SQLMetaData->GetResultParams(params);
        // FireDAC calls OnLogin only when the login prompt is on, so a handler switches it on.
        // Without a handler the prompt appears only if the definition holds no password.
        if (onLoginEvent) {
            SQLMetaData->OnLogin = onLoginEvent;
            SQLMetaData->SetLoginPrompt(true);
        } else {
            SQLMetaData->SetLoginPrompt(params.Values(QStringLiteral("Password")).isEmpty());
        }
        SQLMetaData->Open();
        const QString user = params.Values(QStringLiteral("User_Name"));
        switch (SQLType()) {
        case TSQLType::TSQLMsSQL:
            FMetadataSchema = QStringLiteral("dbo");
            break;
        case TSQLType::TSQLNexusDB:
            FMetadataSchema = params.Values(QStringLiteral("Database"));
            break;
        case TSQLType::TSQLOracle: {
            const QString schema = params.Values(QStringLiteral("MetaDefSchema"));
            // Oracle stores unquoted names in upper case, so the schema is converted to match the
            // catalog: user "scott" reads schema "SCOTT". An explicit MetaDefSchema takes
            // precedence over the user name.
            FMetadataSchema = schema.isEmpty() ? user.toUpper() : schema.toUpper();
            break;
        }
        default:
            FMetadataSchema = user;
            break;
        }
        // Firebird has no schemas: its catalog is read whole.
        const QString schema = SQLType() == TSQLType::TSQLFirebird ? QString() : FMetadataSchema;
        // Must come before ReopenMetadata: opening the table list scrolls it, and that opens the
        // details with whatever schema they hold by then.
        for (TPzFDMetadata* m : {tbTabelle, tbCampiTabella, tbIndiciTabella, tbIndiciTabellaCampi})
            m->SetSchemaName(schema);
        tbDati->SetSchemaName(schema);
        ReopenMetadata();
    } catch (...) {
        SQLMetaData->ResourceOptions().AutoReconnect = false;
        SQLMetaData->SetLoginPrompt(false);
        throw;
    }
    SQLMetaData->ResourceOptions().AutoReconnect = false;
    SQLMetaData->SetLoginPrompt(false);
}

// Reconnects and reads the table list again, using the parameters already set on the connection.
// Both caches are dropped: the name sets at the start and the snapshot at the end.
void TdmCVDBManagerFireDAC::ReopenMetadata()
{
    FCatalogNames.clear();
    SQLMetaData->SetLoginPrompt(false);
    SQLMetaData->ResourceOptions().AutoReconnect = true;
    try {
        SQLMetaData->Close();
        SQLMetaData->Open();
        tbTabelle->Open();
    } catch (...) {
        // Automatic reconnection is wanted only while opening. Later it could replace the session
        // silently in the middle of a transaction, so the failure path switches it off as well.
        SQLMetaData->ResourceOptions().AutoReconnect = false;
        throw;
    }
    SQLMetaData->ResourceOptions().AutoReconnect = false;
    FSchemaValid = false;
}

// ---------------------------------------------------------------------------
// Log and script.

void TdmCVDBManagerFireDAC::ClearResults()
{
    FLogResult.Clear();
    FSQLScript.Clear();
    FErrors = 0;
    FWarnings = 0;
    // The name sets are dropped so that the next run sees what was created or dropped in between.
    // The table snapshot has its own stale marks and is left alone.
    FCatalogNames.clear();
}

void TdmCVDBManagerFireDAC::ClearSQLScript() { FSQLScript.Clear(); }
// Adds a line without touching a counter. Handlers use it for the detail text after
// AppendErrorFmt, so that one failure counts as one error.
void TdmCVDBManagerFireDAC::AppendMsg(const QString& s) { FLogResult.Add(s); }

void TdmCVDBManagerFireDAC::AppendMsgFmt(const QString& s, std::initializer_list<TVarRec> args)
{
    AppendMsg(Format(s, args));
}

// Counts the error as well as logging it, so that a run can be judged by FErrors without reading
// the log.
void TdmCVDBManagerFireDAC::AppendError(const QString& s)
{
    FLogResult.Add(ERROR_PREFIX() + QStringLiteral(": ") + s);
    ++FErrors;
}

void TdmCVDBManagerFireDAC::AppendErrorFmt(const QString& s, std::initializer_list<TVarRec> args)
{
    AppendError(Format(s, args));
}

void TdmCVDBManagerFireDAC::AppendWarning(const QString& s)
{
    FLogResult.Add(WARNING_PREFIX() + QStringLiteral(": ") + s);
    ++FWarnings;
}

void TdmCVDBManagerFireDAC::AppendWarningFmt(const QString& s, std::initializer_list<TVarRec> args)
{
    AppendWarning(Format(s, args));
}

namespace {

// A statement with a procedural body (its inner statements end with ";"):
// procedures, triggers, functions, packages and anonymous blocks.
bool IsProceduralStatement(const QString& statement)
{
    // The head must stand at the start of the text, and a semicolon must follow somewhere. "ALTER
    // TRIGGER T INACTIVE" matches the head but has no semicolon, so it is scripted as an ordinary
    // statement.
    static const QRegularExpression head(
        QStringLiteral("^\\s*(EXECUTE\\s+BLOCK\\b|((CREATE(\\s+OR\\s+ALTER)?|RECREATE|ALTER)\\s+"
                       "(PROCEDURE|TRIGGER|FUNCTION|PACKAGE)\\b))"),
        QRegularExpression::CaseInsensitiveOption);
    return head.match(statement).hasMatch() && statement.contains(u';');
}

} // namespace

// Appends one statement with its separator and a blank line. With any separator other than ";" the
// inner semicolons of a body cut nothing, so terminator changes are needed only in the default
// Firebird case.
void TdmCVDBManagerFireDAC::AddScript(const QString& s)
{
    // isql ends a statement at each ";": a procedural body goes between
    // terminator changes, as isql scripts write it.
    if (SQLType() == TSQLType::TSQLFirebird && FSQLScriptSeparator == QLatin1String(";") &&
        IsProceduralStatement(s)) {
        // The temporary terminator must not occur in the body. A body without "^" is written
        // between "SET TERM ^ ;" and "SET TERM ; ^"; one that contains "^" gets "!!" instead.
        const QString term = s.contains(u'^') ? QStringLiteral("!!") : QStringLiteral("^");
        FSQLScript.Add(QStringLiteral("SET TERM ") + term + QStringLiteral(" ;"));
        FSQLScript.Add(s);
        FSQLScript.Add(term);
        // The temporary terminator is still in force here, so the line that restores ";" has to
        // end with it.
        FSQLScript.Add(QStringLiteral("SET TERM ; ") + term);
        FSQLScript.Add(QString());
        return;
    }
    FSQLScript.Add(s);
    FSQLScript.Add(FSQLScriptSeparator);
    FSQLScript.Add(QString());
}

// Tells whether an object exists, so that a drop is not attempted on a missing one. Where it
// cannot tell, on other dialects or without a connection, it answers true and the caller issues
// the drop.
bool TdmCVDBManagerFireDAC::CatalogHas(TCatalogKind kind, const QString& name)
{
    if (SQLType() != TSQLType::TSQLFirebird || !SQLMetaData->Connected())
        return true;
    // Names are read once per kind and kept, so a run over many objects costs one query per kind
    // instead of one per object.
    auto found = FCatalogNames.find(int(kind));
    if (found == FCatalogNames.end()) {
        QString sql;
        switch (kind) {
        case TCatalogKind::ckView:
            // Firebird lists views together with tables in RDB$RELATIONS; only views have a
            // compiled definition in RDB$VIEW_BLR. TRIM removes the padding of the fixed-length
            // name columns.
            sql = QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$VIEW_BLR IS NOT NULL");
            break;
        case TCatalogKind::ckProcedure:
            sql = QStringLiteral("SELECT TRIM(RDB$PROCEDURE_NAME) FROM RDB$PROCEDURES");
            break;
        case TCatalogKind::ckTrigger:
            // Leaves out the triggers of the system itself; COALESCE makes a NULL flag count as a
            // user trigger.
            sql = QStringLiteral("SELECT TRIM(RDB$TRIGGER_NAME) FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
            break;
        case TCatalogKind::ckForeignKey:
            sql = QStringLiteral("SELECT TRIM(RDB$CONSTRAINT_NAME) FROM RDB$RELATION_CONSTRAINTS "
                                 "WHERE RDB$CONSTRAINT_TYPE = 'FOREIGN KEY'");
            break;
        }
        QSet<QString> names;
        const TFDResultSet rows = SQLMetaData->Execute(sql, {});
        for (const auto& row : rows.Rows)
            if (!row.empty() && !row.front().IsNull())
                names.insert(row.front().Value.ToString().toUpper());
        found = FCatalogNames.insert(int(kind), names);
    }
    // Names were stored in upper case, so the lookup ignores case: "fk_Orders" is found as
    // "FK_ORDERS".
    return found->contains(name.toUpper());
}

// Keeps the cached set in step with a drop that was executed, so a second drop of the same name is
// skipped. Callers leave it out when only scripting, because the object then still exists. A kind
// not yet loaded needs no change.
void TdmCVDBManagerFireDAC::CatalogDropped(TCatalogKind kind, const QString& name)
{
    auto found = FCatalogNames.find(int(kind));
    if (found != FCatalogNames.end())
        found->remove(name.toUpper());
}

// Wraps finished SQL text as a builder, so that plain statements get the same warning, execution
// and script handling as generated ones.
bool TdmCVDBManagerFireDAC::RunStatement(const QString& kind, const QString& objectName, const QString& sql,
                                         bool execute)
{
    return RunBuilder(kind, objectName, [&](bool run) { return ExecuteSQLStatement(SQLMetaData, sql, run); }, execute);
}

// Calls the builder with false for the text and, if asked, again with true to execute. A builder
// must therefore give the same statement both times and change nothing on the first call. Returns
// false only when there is no text; database errors pass through to the caller.
bool TdmCVDBManagerFireDAC::RunBuilder(const QString& kind, const QString& objectName,
                                       const std::function<QString(bool)>& builder, bool execute)
{
    const QString text = builder(false);
    // Blank text means the dialect cannot express the operation. That is logged as a warning with
    // the kind and the object, and neither executed nor scripted.
    if (text.trimmed().isEmpty()) {
        AppendWarningFmt(WARN_NO_STATEMENT_FOR_DIALECT(), {kind, objectName});
        return false;
    }
    // Execution comes before scripting, so a statement that fails does not enter the script.
    if (execute)
        builder(true);
    AddScript(text);
    return true;
}

// ---------------------------------------------------------------------------
// Transactions.

void TdmCVDBManagerFireDAC::StartTransaction() { SQLMetaData->StartTransaction(); }
void TdmCVDBManagerFireDAC::Commit() { SQLMetaData->Commit(); }
void TdmCVDBManagerFireDAC::Rollback()
{
    // Error handlers call this without knowing whether the failing step had already ended the
    // transaction; with none open it does nothing.
    if (SQLMetaData->InTransaction())
        SQLMetaData->Rollback();
}

// Ends the current transaction and opens the next at once, so the caller's final Commit still has
// a transaction to close.
void TdmCVDBManagerFireDAC::CommitAndRestartTransaction(bool restart)
{
    if (restart && SQLMetaData->InTransaction()) {
        SQLMetaData->Commit();
        SQLMetaData->StartTransaction();
    }
}

// Firebird lets later statements use a structure change only after it is committed, which is why
// long changes are split at such points. In script-only runs it does nothing.
void TdmCVDBManagerFireDAC::CommitPoint(bool executeImmediate)
{
    CommitAndRestartTransaction(executeImmediate);
}

int TdmCVDBManagerFireDAC::CountRows(const QString& tableName) { return GetTableRecordCount(SQLMetaData, tableName); }

// ---------------------------------------------------------------------------
// The catalog.

const TFDSchemaSnapshot& TdmCVDBManagerFireDAC::Schema()
{
    // The whole catalog is read on first use and served from memory until FSchemaValid is cleared.
    // The next read replaces the contents of FSchema, so references to its rows must not be kept
    // across one.
    if (!FSchemaValid) {
        const QString schema = SQLType() == TSQLType::TSQLFirebird ? QString() : FMetadataSchema;
        FSchema = FDReadSchemaSnapshot(*SQLMetaData, schema);
        FSchemaValid = true;
        // The new snapshot covers all tables, so one read settles however many stale marks had
        // gathered.
        FStaleTables.clear();
        // Rows by table, so that each table is served without a scan.
        auto byTable = [](const TFDResultSet& r, QHash<QString, QVector<int>>& map) {
            map.clear();
            // If the result has no TABLE_NAME column the map stays empty, and lookups find no
            // rows.
            const int column = FDColumnIndex(r, QStringLiteral("TABLE_NAME"));
            if (column < 0)
                return;
            for (int i = 0; i < int(r.Rows.size()); ++i)
                map[valueText(r.Rows[std::size_t(i)][std::size_t(column)])].append(i);
        };
        FTableRows.clear();
        const int tableColumn = FDColumnIndex(FSchema.Tables, QStringLiteral("TABLE_NAME"));
        // Runs backwards so that the first row wins when names differ only by case: with rows 2
        // and 5 both keyed "ORDERS", 5 is stored first and 2 then replaces it.
        for (int i = int(FSchema.Tables.Rows.size()) - 1; tableColumn >= 0 && i >= 0; --i)
            FTableRows[valueText(FSchema.Tables.Rows[std::size_t(i)][std::size_t(tableColumn)]).toUpper()] = i;
        // These maps are keyed by the exact catalog spelling, unlike FTableRows, whose keys are in
        // upper case. A lookup has to get the real name from the table row first.
        byTable(FSchema.Columns, FColumnRows);
        byTable(FSchema.Indexes, FIndexRows);
        byTable(FSchema.IndexColumns, FIndexColumnRows);
    }
    return FSchema;
}

// Rebuilds field and index definitions of one table from the snapshot. A table that is not there
// gives false and empty definitions. isSQLSP is only ever set to false here.
bool TdmCVDBManagerFireDAC::GetSQLTableDef(const QString& tableName, bool& isSQLView, bool& isSQLSP,
                                           TStrings* sqlDefaultValues, TFieldDefs& fieldDefs, TIndexDefs& indexDefs)
{
    isSQLView = false;
    isSQLSP = false;
    fieldDefs.Clear();
    indexDefs.Clear();
    // A table changed since the last read invalidates the entire snapshot, because Schema cannot
    // refresh a single table.
    if (FStaleTables.contains(tableName.toUpper()))
        FSchemaValid = false;
    const TFDSchemaSnapshot& s = Schema();
    const int tName = FDColumnIndex(s.Tables, QStringLiteral("TABLE_NAME"));
    const int tType = FDColumnIndex(s.Tables, QStringLiteral("TABLE_TYPE"));
    QString found;
    const int tableRow = FTableRows.value(tableName.toUpper(), -1);
    if (tableRow >= 0) {
        const auto& row = s.Tables.Rows[std::size_t(tableRow)];
        // From here on the name is the catalog's own spelling, which is the key of the column and
        // index maps; the caller may have used another case.
        found = valueText(row[std::size_t(tName)]);
        const QString type = valueText(row[std::size_t(tType)]);
        // The type may come as the word "View" or as "2"; both are taken as a view.
        isSQLView = type.compare(u"View", Qt::CaseInsensitive) == 0 || type == u"2";
    }
    if (found.isEmpty())
        return false;

    // Columns in position order.
    const TSQLType dialect = SQLType();
    const auto col = [&](const char* name) { return std::size_t(FDColumnIndex(s.Columns, QString::fromLatin1(name))); };
    const std::size_t cTable = col("TABLE_NAME"), cName = col("COLUMN_NAME"), cPos = col("COLUMN_POSITION"),
                      cType = col("COLUMN_DATATYPE"), cLen = col("COLUMN_LENGTH"), cPrec = col("COLUMN_PRECISION"),
                      cScale = col("COLUMN_SCALE"), cReq = col("IS_REQUIRED"), cDef = col("DEFAULT_VALUE");
    std::vector<const std::vector<TFDValue>*> columns;
    for (int i : FColumnRows.value(found))
        columns.push_back(&s.Columns.Rows[std::size_t(i)]);
    Q_UNUSED(cTable);
    // Snapshot order is not relied on for the column order. The order matters, because renames in
    // EvolveFieldDefinitions pair columns by position.
    std::stable_sort(columns.begin(), columns.end(),
                     [&](auto* a, auto* b) { return valueInt((*a)[cPos]) < valueInt((*b)[cPos]); });
    if (sqlDefaultValues)
        sqlDefaultValues->Clear();
    for (const auto* row : columns) {
        TFieldType type = TFieldType(valueInt((*row)[cType]));
        // The catalog names a time stamp column by its SQL type; a data set
        // over the same column holds a date-time field.
        if (type == TFieldType::ftTimeStamp)
            type = TFieldType::ftDateTime;
        // The meaning of size depends on the type: length for strings, at least 1; scale for
        // decimals; 0 for the rest. A decimal column of 12 digits with 2 decimals gets size 2 here
        // and precision 12 below.
        int size = 0;
        if (IsStringFieldType(type) && !IsBlobFieldType(type))
            size = std::max(1, valueInt((*row)[cLen]));
        else if (type == TFieldType::ftFMTBcd || type == TFieldType::ftBCD)
            size = valueInt((*row)[cScale]);
        fieldDefs.Add(valueText((*row)[cName]), type, size, valueInt((*row)[cReq]) != 0);
        if (type == TFieldType::ftFMTBcd || type == TFieldType::ftBCD)
            fieldDefs.Items(fieldDefs.Count() - 1)->SetPrecision(valueInt((*row)[cPrec]));
        // One entry is added per column, empty or not, so that the index of a default equals the
        // index of its field.
        if (sqlDefaultValues)
            sqlDefaultValues->Add(PzFDCleanDefaultValue(dialect, valueText((*row)[cDef])));
    }

    // Indexes with their columns.
    const auto icol = [&](const TFDResultSet& r, const char* name) {
        return std::size_t(FDColumnIndex(r, QString::fromLatin1(name)));
    };
    const std::size_t iTable = icol(s.Indexes, "TABLE_NAME"), iName = icol(s.Indexes, "INDEX_NAME"),
                      iType = icol(s.Indexes, "INDEX_TYPE");
    const std::size_t kTable = icol(s.IndexColumns, "TABLE_NAME"), kIndex = icol(s.IndexColumns, "INDEX_NAME"),
                      kColumn = icol(s.IndexColumns, "COLUMN_NAME"), kPos = icol(s.IndexColumns, "COLUMN_POSITION"),
                      kSort = icol(s.IndexColumns, "SORT_ORDER");
    const QVector<int> indexColumnRows = FIndexColumnRows.value(found);
    Q_UNUSED(iTable);
    Q_UNUSED(kTable);
    for (int r : FIndexRows.value(found)) {
        const auto& row = s.Indexes.Rows[std::size_t(r)];
        const QString name = valueText(row[iName]);
        // Unnamed indexes and those the server made for itself are left out, as the dictionary
        // does not describe them.
        if (name.isEmpty() || IsSystemObjectName(dialect, name))
            continue;
        TIndexOptions options;
        const int type = valueInt(row[iType]);
        // A value of 2 marks the primary key, which is unique as well; 1 is a unique index, and
        // other values give a plain one.
        if (type == 2)
            options.Include(TIndexOption::ixPrimary).Include(TIndexOption::ixUnique);
        else if (type == 1)
            options.Include(TIndexOption::ixUnique);
        // Keyed by column position, so the fields come out in key order whatever the row order:
        // position 2 = B and position 1 = A give "A;B".
        std::map<int, QString> fields;
        for (int k : indexColumnRows) {
            const auto& c = s.IndexColumns.Rows[std::size_t(k)];
            if (valueText(c[kIndex]) != name)
                continue;
            fields[valueInt(c[kPos])] = valueText(c[kColumn]);
            // The options belong to the index as a whole, so a single descending column marks the
            // entire index as descending.
            if (valueText(c[kSort]) == u"D")
                options.Include(TIndexOption::ixDescending);
        }
        // An index for which no columns are listed has no field list to compare and is left out.
        if (fields.empty())
            continue;
        // On dialects without case-sensitive indexes, all but the primary key carry the
        // case-insensitive flag.
        if (!options.Contains(TIndexOption::ixPrimary) && !SQLTypeHasCaseSensitiveIndexes(dialect))
            options.Include(TIndexOption::ixCaseInsensitive);
        QStringList list;
        for (const auto& [pos, field] : fields)
            list << field;
        TIndexDef* def = indexDefs.AddIndexDef();
        def->SetName(name);
        def->SetFields(list.join(u';'));
        def->SetOptions(options);
    }
    return true;
}

// Loads the dictionary side and the database side of one table and adjusts them so that they can
// be compared. The result of GetSQLTableDef is not used: callers recognise a missing table by
// dbFields being empty.
void TdmCVDBManagerFireDAC::PrepareTableDefinitions(const QString& className, const QString& physicalName,
                                                    TStrings& dictDefaults, TStrings& dbDefaults,
                                                    bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                                    bool& isSQLView, bool& isSQLSP, TFieldDefs& dictFields,
                                                    TIndexDefs& dictIndexes, TFieldDefs& dbFields,
                                                    TIndexDefs& dbIndexes)
{
    dictFields.Clear();
    dictIndexes.Clear();
    dictDefaults.Clear();
    LoadTableDefinition(className, physicalName, dictFields, dictIndexes, dictDefaults, forPersaObjects,
                        multilanguage, blobStreamingXML);
    GetSQLTableDef(physicalName, isSQLView, isSQLSP, &dbDefaults, dbFields, dbIndexes);
    const TSQLType dialect = SQLType();
    // The key name is fitted to the dialect's identifier length. The 3 matches the length of the
    // "_ID" suffix added afterwards; ORDERS, for example, gives ORDERS_ID.
    const QString primaryKeyName = forPersaObjects
                                       ? LimitIdentifierLength(physicalName, dialect, 3) + QStringLiteral("_ID")
                                       : LimitIdentifierLength(PzDbLib::GetPrimaryKeyName(physicalName), dialect, 0);
    AlignFieldDefsToDialect(dialect, dictFields, dictIndexes, dbFields, dbIndexes, primaryKeyName, dictDefaults,
                            forPersaObjects);
    // The catalog tells no time stamp from a date-time column: a column the
    // dictionary wants as a time stamp is one when the database has it.
    for (int i = 0; i < dictFields.Count(); ++i) {
        // GetSQLTableDef turned each time stamp into a date-time field. Without turning the
        // matching ones back, a time stamp column in the dictionary would show up as a type change
        // on each run.
        const TFieldDef& dict = *dictFields.Items(i);
        if (dict.DataType() != TFieldType::ftTimeStamp)
            continue;
        for (int j = 0; j < dbFields.Count(); ++j) {
            TFieldDef& db = *dbFields.Items(j);
            if (db.DataType() == TFieldType::ftDateTime && db.Name().compare(dict.Name(), Qt::CaseInsensitive) == 0)
                db.SetDataType(TFieldType::ftTimeStamp);
        }
    }
}

// Compares one table without changing it. The results of the two checks are not read, so a
// difference counts only when it arrives as an EDatabaseError; it is then logged under the table
// name and the caller can go on to the next table.
void TdmCVDBManagerFireDAC::VerifyTableStructure(const QString& className, const QString& physicalName,
                                                 bool forPersaObjects, bool multilanguage, bool blobStreamingXML)
{
    try {
        TStringList dictDefaults, dbDefaults;
        TFieldDefs dictFields(nullptr), dbFields(nullptr);
        TIndexDefs dictIndexes(nullptr), dbIndexes(nullptr);
        bool isSQLView = false, isSQLSP = false;
        PrepareTableDefinitions(className, physicalName, dictDefaults, dbDefaults, forPersaObjects, multilanguage,
                                blobStreamingXML, isSQLView, isSQLSP, dictFields, dictIndexes, dbFields, dbIndexes);
        if (dbFields.Count() == 0)
            throw EDatabaseError(Format(GryGlobal::ERR_TABELLA_NON_ESISTE_IN_DB() + QStringLiteral("\r\n"), {physicalName}));
        CheckFieldDefsStructure(dictFields, dbFields, isSQLView, isSQLSP, dictDefaults, dbDefaults, true);
        // Index definitions are compared for real tables only.
        if (!isSQLView)
            CheckIndexDefsStructure(dictIndexes, dbIndexes, isSQLView, isSQLSP, true);
    } catch (const EDatabaseError& e) {
        AppendErrorFmt(VERIFICA_TABELLA_FALLITA(), {physicalName});
        AppendMsg(e.Message());
    }
}

// ---------------------------------------------------------------------------
// Creating and updating a table.

void TdmCVDBManagerFireDAC::CreateOrUpdateTable(TUpgradeMode upgradeMode, const QString& className,
                                                const QString& physicalName, const QString& tablespace,
                                                bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                                bool executeImmediate, const TPzProgressEvent& progressEvent)
{
    // Views of the dictionary are not tables to be built, so they leave before any definition is
    // loaded.
    if (IsDictionaryView(physicalName))
        return;
    try {
        TStringList dictDefaults, dbDefaults;
        TFieldDefs dictFields(nullptr), dbFields(nullptr);
        TIndexDefs dictIndexes(nullptr), dbIndexes(nullptr);
        bool isSQLView = false, isSQLSP = false;
        PrepareTableDefinitions(className, physicalName, dictDefaults, dbDefaults, forPersaObjects, multilanguage,
                                blobStreamingXML, isSQLView, isSQLSP, dictFields, dictIndexes, dbFields, dbIndexes);
        if (IsDictionaryStoredProc(physicalName))
            return;
        // True once the table has been created anew. ApplyIndexes then creates all dictionary
        // indexes without looking at the old ones.
        bool rebuilt = false;
        if (!CheckFieldDefsStructure(dictFields, dbFields, isSQLView, false, dictDefaults, dbDefaults, false)) {
            // No columns in the catalog means that the table does not exist yet. Otherwise the
            // upgrade mode chooses between altering it in place and rebuilding it through a copy.
            if (dbFields.Count() == 0) {
                rebuilt = true;
                if (progressEvent)
                    progressEvent(Format(CREA_STRUTTURA_TABELLA(), {physicalName}), 0);
                RunBuilder(QStringLiteral("CREATE TABLE"), physicalName, [&](bool run) {
                    return CreateTableSQL(SQLMetaData, physicalName, tablespace, dictFields, false, &dictDefaults, run);
                }, executeImmediate);
                // New SQL Server tables take their defaults as named constraints.
                if (SQLType() == TSQLType::TSQLMsSQL) {
                    const bool saved = FExecuteDefaults;
                    FExecuteDefaults = executeImmediate;
                    // Default i belongs to field i, so the loop stops at the end of the shorter
                    // list.
                    for (int i = 0; i < dictFields.Count() && i < dictDefaults.Count(); ++i)
                        // A default beginning with "=" is a value for copied rows only.
                        if (!dictDefaults.Strings(i).isEmpty() && !dictDefaults.Strings(i).startsWith(u'='))
                            AddScript(SetFieldDefault(dictFields.Items(i)->Name(), physicalName, dictDefaults.Strings(i)));
                    FExecuteDefaults = saved;
                }
                // The snapshot does not know the new table yet; the mark makes the next
                // GetSQLTableDef read it.
                if (executeImmediate)
                    MarkStale(physicalName);
            } else if (upgradeMode == TUpgradeMode::umAlterTable) {
                EvolveFieldDefinitions(physicalName, &dbFields, &dictFields, &dictDefaults, &dbDefaults,
                                       executeImmediate);
            } else {
                // When the rebuild returns false, the indexes are skipped as well: the
                // dictionary's indexes may name columns that the old definition does not have.
                rebuilt = true;
                // A failed rebuild is logged and the table restored.
                if (!RebuildTable(physicalName, tablespace, dbFields, dbIndexes, dbDefaults, dictFields, dictDefaults,
                                  executeImmediate, progressEvent))
                    return;
            }
        }
        ApplyIndexes(physicalName, dictIndexes, dbIndexes, rebuilt, executeImmediate);
    } catch (const EDatabaseError& e) {
        // Counts one error for the table and adds the database message as detail. The exception
        // stops here, so a run over many tables continues; exceptions of other types pass through.
        AppendErrorFmt(CREA_AGGIORNA_TABELLA_FALLITA(), {physicalName});
        AppendMsg(e.Message());
    }
}

// Creates missing indexes and replaces differing ones. The loop goes over the dictionary's
// indexes, so one known only to the database is not dropped.
void TdmCVDBManagerFireDAC::ApplyIndexes(const QString& physicalName, const TIndexDefs& dictIndexes,
                                         const TIndexDefs& dbIndexes, bool rebuilt, bool executeImmediate)
{
    if (!rebuilt && CheckIndexDefsStructure(dictIndexes, dbIndexes, false, false, false))
        return;
    for (int i = 0; i < dictIndexes.Count(); ++i) {
        const TIndexDef& index = *dictIndexes.Items(i);
        const TIndexDef* existing = FindIndexDefByName(dbIndexes, index.Name());
        if (!rebuilt && existing && CompareIndexDefs(index, *existing).isEmpty())
            continue;
        // The name must be free before the index is created again. After a rebuild the old indexes
        // went with the old table, so dbIndexes describes nothing that could be dropped.
        if (existing && !rebuilt)
            RunBuilder(QStringLiteral("DROP INDEX"), index.Name(), [&](bool run) {
                return DropIndexSQL(SQLMetaData, physicalName, index, run);
            }, executeImmediate);
        RunBuilder(QStringLiteral("CREATE INDEX"), index.Name(), [&](bool run) {
            return CreateIndexSQL(SQLMetaData, physicalName, index, run);
        }, executeImmediate);
    }
    if (executeImmediate)
        MarkStale(physicalName);
}

// The table is rebuilt through a copy. Every commit falls where each row
// sits in a table whose row count was checked; a failure before the drop
// leaves the table as it was, a failure after it brings the old definition
// and every row back from the copy.
bool TdmCVDBManagerFireDAC::RebuildTable(const QString& physicalName, const QString& tablespace,
                                         const TFieldDefs& dbFields, const TIndexDefs& dbIndexes,
                                         const TStrings& dbDefaults, const TFieldDefs& dictFields,
                                         const TStrings& dictDefaults, bool executeImmediate,
                                         const TPzProgressEvent& progressEvent)
{
    const TSQLType dialect = SQLType();
    // Counted in script-only runs too, because the number decides whether the script needs a copy
    // at all. It is also the reference for the later checks.
    const int rows = CountRows(physicalName);
    const bool hasRows = rows > 0;
    // ORDERS is copied to APP_ORDERS, shortened if the dialect's name limit requires it.
    const QString copyName = LimitIdentifierLength(QStringLiteral("APP_") + physicalName, dialect, 0);
    auto step = [&](const char* name) {
        // The hook is called inside the try blocks, so an Exception thrown from it takes the same
        // path as a failed statement.
        if (OnRebuildStep)
            OnRebuildStep(QString::fromLatin1(name));
    };
    auto commit = [&] {
        if (executeImmediate && SQLMetaData->InTransaction()) {
            SQLMetaData->Commit();
            SQLMetaData->StartTransaction();
        }
    };
    // Compares with the count taken at the start: with 120 rows before and 118 in the copy it
    // throws, and the source is not dropped. Script-only runs have nothing to count.
    auto checkCount = [&](const QString& table) {
        if (!executeImmediate)
            return;
        const int n = CountRows(table);
        if (n != rows)
            throw EDatabaseError(Format(ERR_COPY_COUNT_DIFFERS(), {physicalName, rows, table, n}));
    };
    const bool identity = dialect == TSQLType::TSQLMsSQL;
    auto copyRows = [&](const QString& from, const QString& to, const TFieldDefs& target, const TStrings* defaults) {
        // SQL Server rejects explicit values for an identity column unless IDENTITY_INSERT is on,
        // and a session may have it on for one table at a time. It is therefore switched off again
        // right after the copy.
        if (identity)
            RunBuilder(QStringLiteral("SET IDENTITY_INSERT"), to, [&](bool run) {
                return SwitchIdentityInsertSQL(SQLMetaData, QStringLiteral("ON"), to, run);
            }, executeImmediate);
        RunBuilder(QStringLiteral("INSERT SELECT"), to, [&](bool run) {
            return CopyDataSQL(SQLMetaData, from, to, dbFields, target, defaults, run);
        }, executeImmediate);
        if (identity)
            RunBuilder(QStringLiteral("SET IDENTITY_INSERT"), to, [&](bool run) {
                return SwitchIdentityInsertSQL(SQLMetaData, QStringLiteral("OFF"), to, run);
            }, executeImmediate);
    };

    auto dropTable = [&](const QString& table) {
        RunBuilder(QStringLiteral("DROP TABLE"), table, [&](bool run) { return DropTableSQL(SQLMetaData, table, run); },
                   executeImmediate);
    };

    if (executeImmediate)
        StartTransaction();
    // Set once the drop of the table is committed: from then on its rows
    // live only in the copy.
    bool dropped = false;
    // Set after the commit that makes the copy permanent, so the recovery code knows there is a
    // table to remove.
    bool copyMade = false;
    try {
        if (hasRows) {
            if (progressEvent)
                progressEvent(Format(CREA_STRUTTURA_TABELLA(), {physicalName}), 0);
            step("create copy");
            // The copy takes the old definition, dbFields, so each column has a matching place,
            // and it gets no defaults.
            RunBuilder(QStringLiteral("CREATE TABLE"), copyName, [&](bool run) {
                return CreateTableSQL(SQLMetaData, copyName, tablespace, dbFields, true, nullptr, run);
            }, executeImmediate);
            commit();
            copyMade = true;
            step("fill copy");
            copyRows(physicalName, copyName, dbFields, nullptr);
            commit();
            // The last check before the original goes away; throwing here still leaves the table
            // untouched.
            checkCount(copyName);
        }
        step("drop table");
        // No commit stands between this drop and the create that follows. Where the database runs
        // structure changes inside transactions, a failing create takes the drop back with it.
        dropTable(physicalName);
        step("create table");
        RunBuilder(QStringLiteral("CREATE TABLE"), physicalName, [&](bool run) {
            return CreateTableSQL(SQLMetaData, physicalName, tablespace, dictFields, false, &dictDefaults, run);
        }, executeImmediate);
        commit();
        dropped = true;
        if (hasRows) {
            step("fill table");
            // The dictionary defaults go along here, unlike in the first copy, since the target
            // may have columns the copy does not. This includes defaults beginning with "=", which
            // are meant for copied rows.
            copyRows(copyName, physicalName, dictFields, &dictDefaults);
            commit();
            // The rows must be counted in the new table before the copy, their only other place,
            // is dropped.
            checkCount(physicalName);
            step("drop copy");
            dropTable(copyName);
        }
        if (executeImmediate)
            Commit();
        MarkStale(physicalName);
        return true;
    } catch (const Exception& e) {
        MarkStale(physicalName);
        // Nothing was executed in a script-only run, so there is nothing to restore, and the
        // caller's handler reports the error.
        if (!executeImmediate)
            throw;
        const QString message = e.Message();
        // Undoes what followed the last commit. What earlier commits made permanent is dealt with
        // below, guided by dropped and copyMade.
        Rollback();
        AppendErrorFmt(CREA_AGGIORNA_TABELLA_FALLITA(), {physicalName});
        AppendMsg(message);
        try {
            // The recovery has a transaction of its own, since the rollback ended the previous
            // one.
            StartTransaction();
            if (dropped) {
                // The half-built table goes; the old definition and every
                // row of the counted copy come back.
                dropTable(physicalName);
                // Execution is passed as true outright, because script-only runs have already
                // left. The old definition comes back with its own defaults from dbDefaults.
                RunBuilder(QStringLiteral("CREATE TABLE"), physicalName, [&](bool run) {
                    return CreateTableSQL(SQLMetaData, physicalName, tablespace, dbFields, false, &dbDefaults, run);
                }, true);
                commit();
                if (hasRows) {
                    copyRows(copyName, physicalName, dbFields, nullptr);
                    commit();
                    checkCount(physicalName);
                }
                // The old indexes disappeared with the dropped table and are recreated from the
                // definitions read before the rebuild.
                for (int i = 0; i < dbIndexes.Count(); ++i) {
                    const TIndexDef& index = *dbIndexes.Items(i);
                    RunBuilder(QStringLiteral("CREATE INDEX"), index.Name(), [&](bool run) {
                        return CreateIndexSQL(SQLMetaData, physicalName, index, run);
                    }, true);
                }
            }
            // Reached only if the steps above did not throw. The rows are then back and counted,
            // or the original was never dropped, so the copy is no longer needed.
            if (copyMade)
                dropTable(copyName);
            Commit();
            if (dropped)
                AppendMsgFmt(ERR_REBUILD_RESTORED(), {physicalName});
        } catch (const Exception& restore) {
            Rollback();
            // The message names the copy as well as the table, because the copy may still hold the
            // rows and has to be found by hand.
            AppendErrorFmt(ERR_REBUILD_NOT_RESTORED(), {physicalName, copyName});
            AppendMsg(restore.Message());
        }
        MarkStale(physicalName);
        return false;
    }
}

// Drops and recreates a foreign key, each half only if asked for. The halves have separate
// handlers, so a failed drop is logged and the creation is still tried.
void TdmCVDBManagerFireDAC::DropCreateRelation(bool dropRelation, bool createRelation, const QString& relName,
                                               const QString& lookupTable, const QString& tableName,
                                               const QString& lookupFields, const QString& tableFields,
                                               const QString& updMode, const QString& delMode, bool withCheck,
                                               bool executeImmediate)
{
    // A foreign key needs a real table to refer to; these two names and the dictionary's views are
    // skipped without a message.
    if (lookupTable.compare(u"PzPO", Qt::CaseInsensitive) == 0 ||
        lookupTable.compare(u"PzSELECT", Qt::CaseInsensitive) == 0 || IsDictionaryView(lookupTable))
        return;
    if (dropRelation && CatalogHas(TCatalogKind::ckForeignKey, relName)) {
        try {
            RunBuilder(QStringLiteral("DROP FOREIGN KEY"), relName, [&](bool run) {
                return DropForeignKeySQL(SQLMetaData, tableName, relName, run);
            }, executeImmediate);
            // Only an executed drop changes the catalog, so the cached names stay as they are when
            // just the script is written.
            if (executeImmediate)
                CatalogDropped(TCatalogKind::ckForeignKey, relName);
        } catch (const EDatabaseError& e) {
            AppendErrorFmt(ELIMINAZIONE_RELAZIONE_FALLITA(), {relName});
            AppendMsg(e.Message());
        }
    }
    if (createRelation) {
        try {
            RunBuilder(QStringLiteral("ADD FOREIGN KEY"), relName, [&](bool run) {
                return AddForeignKeySQL(SQLMetaData, lookupTable, tableName, lookupFields, tableFields, relName,
                                        updMode, delMode, withCheck, run);
            }, executeImmediate);
        } catch (const EDatabaseError& e) {
            AppendErrorFmt(CREAZIONE_RELAZIONE_FALLITA(), {relName});
            AppendMsg(e.Message());
        }
    }
    // The snapshot includes indexes, and Firebird creates one for each foreign key, so the table
    // has to be read again.
    if (executeImmediate)
        MarkStale(tableName);
}

// Same pattern as DropCreateRelation. The table is not marked stale here, as the snapshot holds
// tables, columns and indexes but no triggers.
void TdmCVDBManagerFireDAC::DropCreateTrigger(bool dropTrigger, bool createTrigger, const QString& tableName,
                                              const QString& triggerName, const QString& body, bool executeImmediate)
{
    if (dropTrigger && CatalogHas(TCatalogKind::ckTrigger, triggerName)) {
        try {
            RunBuilder(QStringLiteral("DROP TRIGGER"), triggerName, [&](bool run) {
                return DropTriggerSQL(SQLMetaData, triggerName, run);
            }, executeImmediate);
            if (executeImmediate)
                CatalogDropped(TCatalogKind::ckTrigger, triggerName);
        } catch (const EDatabaseError& e) {
            AppendErrorFmt(ELIMINAZIONE_TRIGGER_FALLITA(), {triggerName});
            AppendMsg(e.Message());
        }
    }
    if (createTrigger) {
        try {
            RunBuilder(QStringLiteral("CREATE TRIGGER"), triggerName, [&](bool run) {
                return CreateTriggerSQL(SQLMetaData, triggerName, tableName, body, run);
            }, executeImmediate);
        } catch (const EDatabaseError& e) {
            AppendErrorFmt(CREAZIONE_TRIGGER_FALLITA(), {triggerName});
            AppendMsg(e.Message());
        }
    }
}

// ---------------------------------------------------------------------------
// The class the workbench creates.

void SetDBManagerClass(TdmCVDBManagerFireDACClass value) { theDBManagerClass = value; }
TdmCVDBManagerFireDACClass DBManagerClass() { return theDBManagerClass; }

// Creates the registered manager class with the given owner. Throws if no class was set or if the
// class turns out not to be a database manager.
TdmCVDBManagerFireDAC* CreateDBManager(TComponent* owner)
{
    if (!theDBManagerClass)
        throw EComponentError(QStringLiteral("No database manager class is set"));
    TObject* object = theDBManagerClass->CreateWith<TComponent*>(owner);
    auto* manager = dynamic_cast<TdmCVDBManagerFireDAC*>(object);
    if (!manager) {
        // An object of the wrong class would otherwise stay alive, with nobody holding a pointer
        // to it after the exception.
        delete object;
        throw EComponentError(Format(QStringLiteral("Class %s is not a database manager"), {theDBManagerClass->Name()}));
    }
    // Called only when the object is complete and its type is confirmed, so overrides in a
    // descendant can rely on a finished constructor.
    manager->AfterConstruction();
    return manager;
}

// Makes both classes available by name. The lookups allow repeated calls, because a name that is
// already registered is not registered again.
void RegisterDBStructureClasses()
{
    if (!FindClass(TdmCVDBManagerFireDAC::ClassInfo().Name()))
        RegisterClass(TdmCVDBManagerFireDAC::ClassInfo());
    if (!FindClass(TdmDBStructureFireDAC::ClassInfo().Name()))
        RegisterClass(TdmDBStructureFireDAC::ClassInfo());
}
