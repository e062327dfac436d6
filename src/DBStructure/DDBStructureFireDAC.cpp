/*
 * Brings a database into line with a data dictionary, reading its tables, views, procedures,
 * scripts, relations and triggers through one connector and turning them into statements.
 * SetDictionaryParams has to supply that connector first, because the passes open their lists
 * through OpenDictQuery, which throws without one. CreateDB is the main path: it drops dependent
 * objects, updates tables, loads data and rebuilds the objects, calling the Compute methods once
 * to drop and again to create. A pass returns false when the progress callback asks to stop.
 * FTableInHand and FDroppedTriggers carry state between methods during a pass.
 */
#include "DDBStructureFireDAC.h"

#include "DCVDbManagerFireDACMessages.h"
#include "DictModel.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "Format.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "PersaConnector.h"
#include "PersaObject.h"
#include "PersaPersistence.h"
#include "PersaQuery.h"
#include "PzDBClient.h"
#include "Reflection.h"
#include "StringList.h"
#include "UTrgUtils.h"

#include <QHash>

using namespace DCVDbManagerFireDACMessages;

namespace {

// Ignores case, so "Orders" matches "ORDERS". Two empty names also match, so callers test a filter
// for emptiness before they compare with it.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Dictionary objects are retrieved by their Ids, which are kept in upper
// case: a name as the user spells it finds the same object.

bool stopped(const TPzProgressEvent& progressEvent, const QString& text)
{
    // An unset callback never stops a run. A callback that returns false does, and the callers
    // then return false themselves, so the stop travels up to the outermost call.
    return progressEvent && !progressEvent(text, 1);
}

} // namespace

// The description is built on the first call and the same object is returned afterwards. The
// factory signature has to match the constructor, which takes the owning component.
const TClassInfo& TdmDBStructureFireDAC::ClassInfo()
{
    static const TClassInfo info(TClassInfoBuilder<TdmDBStructureFireDAC>("TdmDBStructureFireDAC")
                                     .Parent<TdmCVDBManagerFireDAC>()
                                     .Factory<TComponent*>());
    return info;
}

TdmDBStructureFireDAC::TdmDBStructureFireDAC(TComponent* owner) : TdmCVDBManagerFireDAC(owner)
{
    SetName(QStringLiteral("dmDBStructureFireDAC"));
}

// ---------------------------------------------------------------------------
// The dictionary.

void TdmDBStructureFireDAC::SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName,
                                                TObject* customObject)
{
    // The base class receives the parameters before the type check, so a wrong object throws after
    // the base has already taken them, while FDictionaryConnector keeps its earlier value. A null
    // object is accepted and clears the connector; OpenDictQuery then throws until a new one is
    // set.
    TdmCVDBManagerFireDAC::SetDictionaryParams(dictionaryDir, iniFileName, customObject);
    auto* connector = dynamic_cast<TPersaConnector*>(customObject);
    if (customObject && !connector)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    FDictionaryConnector = connector;
}

// The caller owns the query, and the objects taken from it are used as plain pointers, so the
// query has to outlive them. Sorting by Id_Help fixes the order of processing: passes that create
// walk the list forwards, and the drops of views and procedures walk it backwards. The class name
// goes straight into the command text, so pass a fixed dictionary class name as the callers here
// do.
std::unique_ptr<TPersaQuery> TdmDBStructureFireDAC::OpenDictQuery(const QString& className)
{
    if (!FDictionaryConnector)
        throw Exception(ERR_NO_DICTIONARY_CONNECTOR());
    std::unique_ptr<TPersaQuery> query(FDictionaryConnector->CreateQuery());
    query->SetCommand(QStringLiteral("SELECT * FROM ") + className + QStringLiteral(" ORDER BY Id_Help"));
    query->Open();
    return query;
}

// NexusDB shares the Firebird number, so views, procedures and triggers take the Firebird text
// there. ExecuteDictScript does not go through this mapping: it switches on SQLType itself, and
// NexusDB falls to its default branch, where no script runs.
int TdmDBStructureFireDAC::TextDialect() const
{
    const TSQLType dialect = SQLType();
    return dialect == TSQLType::TSQLNexusDB ? int(TSQLType::TSQLFirebird) : int(dialect);
}

// Missing information counts as active: an empty module name, an empty company or a module absent
// from the dictionary gives true. An empty activeCompany therefore also bypasses SkipUpdateDB.
// Otherwise a module bound to company "A" is inactive when "B" is active, and a module without a
// company depends on SkipUpdateDB alone. The company comparison is case sensitive, unlike the
// module lookup.
bool TdmDBStructureFireDAC::isModuleActive(const QString& moduleName, const QString& activeCompany)
{
    if (moduleName.isEmpty() || activeCompany.isEmpty())
        return true;
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleName.toUpper(), false, false, FDictionaryConnector));
    if (!module)
        return true;
    if (!module->Company().isEmpty() && module->Company() != activeCompany)
        return false;
    return !module->SkipUpdateDB();
}

// The default is the opposite of isModuleActive: an empty or unknown module does not use primary
// keys, which leaves the callers' key flag equal to forPersaObjects.
bool TdmDBStructureFireDAC::isModuleUsePrimaryKey(const QString& moduleName)
{
    if (moduleName.isEmpty())
        return false;
    TPersaObjectPtr<TDictModule> module(TDictModule::Retrieve(moduleName.toUpper(), false, false, FDictionaryConnector));
    return module && module->UsePrimaryKey();
}

// An empty filter lets everything through, and the filters that are set must all match. The two
// name comparisons come first because isModuleActive may have to retrieve the module from the
// dictionary.
bool TdmDBStructureFireDAC::PassesFilters(TDictTable* table, const QString& onlyTable, const QString& onlyModule,
                                          const QString& activeCompany)
{
    if (!onlyModule.isEmpty() && !sameName(onlyModule, table->ModuleName()))
        return false;
    if (!onlyTable.isEmpty() && !sameName(onlyTable, table->TabPhName()))
        return false;
    return isModuleActive(table->ModuleName(), activeCompany);
}

// When dictTable is given, the tableName argument is not consulted; otherwise the table is looked
// up by physical name, and found keeps it alive until the method returns. An unknown table, or one
// marked as cached or in memory, is not physical. A name that the dictionary also holds as a view
// or a stored procedure is refused too, so the table passes do not try to build a table under that
// name.
bool TdmDBStructureFireDAC::IsPhysicalTable(const QString& tableName, TDictTable* dictTable)
{
    TPersaObjectPtr<TDictTable> found;
    TDictTable* table = dictTable;
    if (!table) {
        if (!FDictionaryConnector)
            return false;
        found.reset(TDictTable::GetTableByPhName(FDictionaryConnector, tableName));
        table = found.get();
    }
    if (!table || table->TabCache() || table->TabInMem())
        return false;
    const QString name = table->TabPhName();
    return !IsDictionaryView(name) && !IsDictionaryStoredProc(name);
}

// VerifyDB puts the table it is working on in FTableInHand, and a request for that same class is
// then built from the loaded object instead of being read through the connector. Requests for
// another class, or with no table in hand, take the GetTableStructure path. Code that sets
// FTableInHand has to clear it before the table object goes away.
void TdmDBStructureFireDAC::LoadTableDefinition(const QString& className, const QString&, TFieldDefs& fieldDefs,
                                                TIndexDefs& indexDefs, TStrings& sqlDefaultValues,
                                                bool forPersaObjects, bool multilanguage, bool blobStreamingXML)
{
    if (FTableInHand && !className.isEmpty() && sameName(FTableInHand->TabLgName(), className)) {
        fieldDefs.Clear();
        indexDefs.Clear();
        // The fields are built first because the index builder receives the field definitions as
        // input.
        BuildTableFieldDefs(FTableInHand, &fieldDefs, &sqlDefaultValues, forPersaObjects, multilanguage,
                            blobStreamingXML);
        BuildTableIndexDefs(FTableInHand, &fieldDefs, &indexDefs, forPersaObjects);
        return;
    }
    GetTableStructure(FDictionaryConnector, className, &fieldDefs, &indexDefs, &sqlDefaultValues, forPersaObjects,
                      multilanguage, blobStreamingXML);
}

// A null connector or an empty name gives false rather than an exception, so IsPhysicalTable can
// ask without checking first. IsDictionaryStoredProc follows the same rule.
bool TdmDBStructureFireDAC::IsDictionaryView(const QString& name)
{
    if (!FDictionaryConnector || name.isEmpty())
        return false;
    TPersaObjectPtr<TDictView> view(TDictView::Retrieve(name.toUpper(), false, false, FDictionaryConnector));
    return bool(view);
}

bool TdmDBStructureFireDAC::IsDictionaryStoredProc(const QString& name)
{
    if (!FDictionaryConnector || name.isEmpty())
        return false;
    TPersaObjectPtr<TDictStoredProc> procedure(TDictStoredProc::Retrieve(name.toUpper(), false, false, FDictionaryConnector));
    return bool(procedure);
}

// Importing a table is refused here whatever the arguments: the call throws, with the table name
// in the message.
void TdmDBStructureFireDAC::ImportaTabella(const QString& tableName, const QString&)
{
    throw Exception(Format(ERROR_IMPORT_TABLE(), {tableName}));
}

// These four counts take no filters, so they are not narrowed by the module, table or company a
// run is limited to.
int TdmDBStructureFireDAC::GetTablesCount() { return TDictTable::GetCount(FDictionaryConnector); }
int TdmDBStructureFireDAC::GetViewsCount() { return TDictView::GetCount(FDictionaryConnector); }
int TdmDBStructureFireDAC::GetStoredProcCount() { return TDictStoredProc::GetCount(FDictionaryConnector); }
int TdmDBStructureFireDAC::GetScriptsCount() { return TDictScript::GetCount(FDictionaryConnector); }

// ---------------------------------------------------------------------------
// Verify and create.

bool TdmDBStructureFireDAC::VerifyDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                     const QString& onlyTable, const QString& onlyModule,
                                     const QString& activeCompany, const TPzProgressEvent& progressEvent)
{
    // Goes through the dictionary tables in Id_Help order and hands each physical table that
    // passes the filters to VerifyTableStructure. The progress callback is asked before the
    // filters, so it also hears of tables that are then skipped. The result tells whether the pass
    // reached its end, not whether the tables matched.
    ReopenMetadata();
    const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
    // A module's key rule is read once for all its tables.
    QHash<QString, bool> primaryKeyModules;
    // Clears FTableInHand however the method ends, including by an exception out of
    // VerifyTableStructure. It is declared after the query, so it is destroyed first and the
    // pointer is gone before the query that supplied the table.
    struct TInHand
    {
        TDictTable*& Slot;
        ~TInHand() { Slot = nullptr; }
    } inHand{FTableInHand};
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        if (stopped(progressEvent, Format(VERIFICA_CLASSE(), {table->TabLgName()})))
            return false;
        if (!IsPhysicalTable(table->TabPhName(), table) ||
            !PassesFilters(table, onlyTable, onlyModule, activeCompany))
            continue;
        // The table is compared with the structure that creating it builds.
        const QString module = table->ModuleName().toUpper();
        // The key is in upper case, so "Sales" and "SALES" share one entry and the module is
        // looked up once.
        auto rule = primaryKeyModules.find(module);
        if (rule == primaryKeyModules.end())
            rule = primaryKeyModules.insert(module, isModuleUsePrimaryKey(table->ModuleName()));
        // The flag is the reverse of the module's rule. With forPersaObjects set, a module that
        // uses primary keys gives false and one that does not gives true; without forPersaObjects
        // it is false in both cases. CreateDB and UpdateZeroDatesToNullDB work it out the same
        // way, and the three have to stay in step or a table would be verified against a different
        // structure from the one it was created with.
        const bool keyFlag = forPersaObjects && !rule.value();
        FTableInHand = table;
        VerifyTableStructure(table->TabLgName(), table->TabPhName(), keyFlag, multilanguage, blobStreamingXML);
        FTableInHand = nullptr;
    }
    return true;
}

// The steps depend on their order. Objects that refer to tables are dropped first, then the tables
// are created or updated, then data is pumped in, and then the dropped kinds are built again. The
// option flags choose the kinds, but the table pass has no flag and runs in every case that gets
// that far. A false result from a step ends the run at that point, so nothing after it is done,
// including the rebuilding of what was already dropped.
bool TdmDBStructureFireDAC::CreateDB(TUpgradeMode upgradeMode, bool forPersaObjects, bool multilanguage,
                                     bool blobStreamingXML, const TCreateDBOptions& options, bool executeImmediate,
                                     const QString& onlyTable, const QString& onlyModule,
                                     const QString& activeCompany, const TPzProgressEvent& progressEvent)
{
    ReopenMetadata();
    // The log and the script of the run begin with its drops.
    ClearResults();
    // The dictionary's tables stay loaded for the whole run: every pass
    // below reads them again.
    const auto heldTables = OpenDictQuery(QStringLiteral("TDictTable"));
    heldTables->ObjectCount();
    const QString none;
    // BCD scripts run ahead of the drops and so still see the old views, procedures, relations and
    // triggers. Their counterparts, the ACD scripts, run once everything has been rebuilt.
    if (options.ExecuteScriptSQL &&
        !ExecuteScriptsOfType(QStringLiteral("BCD"), onlyModule, onlyTable, activeCompany, nullptr, executeImmediate,
                              progressEvent))
        return false;
    // Ordinary procedures go first, then views, then the CVF$ procedures. The creating half goes
    // the other way, with CVF$ procedures, then views, and ordinary procedures last. A view may
    // therefore use a CVF$ procedure and an ordinary procedure may use a view without the object
    // it needs being absent.
    if (options.UpdateSP &&
        !ComputeStoredProc(true, false, false, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.UpdateViews && !ComputeViews(true, false, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.UpdateSP &&
        !ComputeStoredProc(true, false, true, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.UpdateRelations &&
        !ComputeRelations(true, false, forPersaObjects, executeImmediate, onlyTable, onlyModule, activeCompany,
                          progressEvent))
        return false;
    if (options.UpdateTriggers &&
        !ComputeTriggers(true, false, executeImmediate, onlyTable, onlyModule, activeCompany, progressEvent))
        return false;

    {
        const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
            if (!table)
                continue;
            if (stopped(progressEvent, Format(CREA_TABELLA(), {table->TabPhName()})))
                return false;
            if (!IsPhysicalTable(table->TabPhName(), table) ||
                !PassesFilters(table, onlyTable, onlyModule, activeCompany))
                continue;
            // BCT and ACT scripts enclose the change to one table. Because the table is passed
            // along, scripts whose object is another table, or is left empty, are not picked up
            // here.
            if (options.ExecuteScriptSQL &&
                !ExecuteScriptsOfType(QStringLiteral("BCT"), onlyModule, onlyTable, activeCompany, table,
                                      executeImmediate, progressEvent))
                return false;
            const bool keyFlag = forPersaObjects && !isModuleUsePrimaryKey(table->ModuleName());
            CreateOrUpdateTable(upgradeMode, table->TabLgName(), table->TabPhName(), QString(), keyFlag,
                                multilanguage, blobStreamingXML, executeImmediate, progressEvent);
            if (options.ExecuteScriptSQL &&
                !ExecuteScriptsOfType(QStringLiteral("ACT"), onlyModule, onlyTable, activeCompany, table,
                                      executeImmediate, progressEvent))
                return false;
        }
    }

    // The data pump; a stop inside it ends the run.
    const struct
    {
        bool Run;
        QString Folder;
        TPzAppendMode Mode;
    } pumps[] = {
        {options.ExecuteTablesToCopy, GetTablesToCopyPathDelim(), TPzAppendMode::amAppendIfEmpty},
        {options.ExecuteTablesToReplace, GetTablesToReplacePathDelim(), TPzAppendMode::amReplace},
        {options.ExecuteTablesTranslated, GetTablesTranslatedPathDelim(), TPzAppendMode::amTranslations},
    };
    // The pumps run in the order listed, and a folder whose flag is off is skipped. When the
    // trigger and relation options are on, both kinds are still down at this point, so imported
    // rows do not fire those triggers and can arrive before the rows they refer to.
    for (const auto& pump : pumps)
        if (pump.Run && !ImportXMLTablesIntoDB(forPersaObjects, false, false, pump.Folder, pump.Mode,
                                               executeImmediate, progressEvent, {}))
            return false;

    if (options.UpdateSP &&
        !ComputeStoredProc(false, true, true, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.UpdateViews && !ComputeViews(false, true, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.UpdateTriggers &&
        !ComputeTriggers(false, true, executeImmediate, onlyTable, onlyModule, activeCompany, progressEvent))
        return false;
    // Relations come back after the data is in place, so the database sees complete tables when
    // the foreign keys are added.
    if (options.UpdateRelations &&
        !ComputeRelations(false, true, forPersaObjects, executeImmediate, onlyTable, onlyModule, activeCompany,
                          progressEvent))
        return false;
    if (options.UpdateSP &&
        !ComputeStoredProc(false, true, false, executeImmediate, onlyModule, activeCompany, progressEvent))
        return false;
    if (options.ExecuteScriptSQL &&
        !ExecuteScriptsOfType(QStringLiteral("ACD"), onlyModule, onlyTable, activeCompany, nullptr, executeImmediate,
                              progressEvent))
        return false;
    if (forPersaObjects)
        UpdateSystemUsers(executeImmediate);
    ReopenMetadata();
    return true;
}

// Fills IS_SYSTEM where it is still null: 1 for the profile SYSTEM and 0 for the rest, including
// rows with a null PROFILEID, since that comparison is not true and falls to ELSE. Rows that
// already hold a value are left alone, so running it again changes nothing further. It does
// nothing when APPUSER cannot be found, is a view, or lacks one of the two columns.
void TdmDBStructureFireDAC::UpdateSystemUsers(bool executeImmediate)
{
    const QString table = QStringLiteral("APPUSER");
    bool isView = false, isSP = false;
    TFieldDefs fields(nullptr);
    TIndexDefs indexes(nullptr);
    InvalidateSchema();
    if (!GetSQLTableDef(table, isView, isSP, nullptr, fields, indexes) || isView ||
        !FindFieldDefByName(fields, QStringLiteral("IS_SYSTEM")) ||
        !FindFieldDefByName(fields, QStringLiteral("PROFILEID")))
        return;
    RunStatement(QStringLiteral("UPDATE"), table,
                 QStringLiteral("UPDATE APPUSER SET IS_SYSTEM = CASE WHEN PROFILEID = 'SYSTEM' THEN 1 ELSE 0 END "
                                "WHERE IS_SYSTEM IS NULL"),
                 executeImmediate);
}

// ---------------------------------------------------------------------------
// Dictionary scripts.

bool TdmDBStructureFireDAC::ExecuteScriptsOfType(const QString& scriptType, const QString& onlyModule,
                                                 const QString& onlyTable, const QString& activeCompany,
                                                 TDictTable* table, bool executeImmediate,
                                                 const TPzProgressEvent& progressEvent)
{
    // A script has to match the type exactly, case included, and then pass the module, object and
    // company filters. The progress callback comes after the filters here, so it hears only of
    // scripts about to be handled.
    const auto query = OpenDictQuery(QStringLiteral("TDictScript"));
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* script = dynamic_cast<TDictScript*>(query->Objects(i));
        if (!script)
            continue;
        TDictScriptType* type = script->ScriptType();
        if (!type || type->Id() != scriptType)
            continue;
        if (!onlyModule.isEmpty() && !sameName(onlyModule, script->ModuleName()))
            continue;
        const QString object = script->ScriptObject();
        // A script with no object belongs to the whole database and passes the table filter. For
        // example, with onlyTable "ORDERS" a script without an object still runs, while one for
        // "ITEMS" does not.
        if (!object.isEmpty() && !onlyTable.isEmpty() && !sameName(object, onlyTable))
            continue;
        // When called for one table, the object must name that table, which shuts out the scripts
        // without an object that the previous test let through.
        if (table && !sameName(object, table->TabPhName()))
            continue;
        if (!isModuleActive(script->ModuleName(), activeCompany))
            continue;
        if (stopped(progressEvent, Format(EXEC_SCRIPT(), {script->Id()})))
            return false;
        ExecuteDictScript(script, executeImmediate);
    }
    return true;
}

// Picks the text written for the connected database. An unsupported database or a blank text ends
// quietly, with no statement and no warning.
void TdmDBStructureFireDAC::ExecuteDictScript(TDictScript* script, bool executeImmediate)
{
    QString text;
    switch (SQLType()) {
    case TSQLType::TSQLFirebird:
        text = script->ScIB();
        break;
    case TSQLType::TSQLMsSQL:
        text = script->ScMsSql();
        break;
    case TSQLType::TSQLOracle:
        text = script->ScOracle();
        break;
    case TSQLType::TSQLDb2:
        text = script->ScDb2();
        break;
    default:
        return;
    }
    if (text.trimmed().isEmpty())
        return;
    // A database error is logged under the script's name and the run goes on with the next script.
    // The exception leaves the statement loop, so the rest of the failing script is not executed.
    try {
        ExecuteScriptText(script->ScLgName(), text, executeImmediate);
    } catch (const EDatabaseError& e) {
        AppendErrorFmt(EXEC_SCRIPT_FALLITA_CON_MOTIVO(), {script->ScLgName(), e.Message()});
    }
    // This also happens after a failure, because statements ahead of the failing one may already
    // have changed the schema.
    if (executeImmediate)
        InvalidateSchema();
}

// The statements run in the order they have in the script, and all are reported under the script's
// name. Text is divided at the configured separator, so a script has to use it between statements.
void TdmDBStructureFireDAC::ExecuteScriptText(const QString& name, const QString& text, bool executeImmediate)
{
    TStringList statements;
    SplitSQLScript(text, SQLScriptSeparator(), statements);
    for (int i = 0; i < statements.Count(); ++i)
        RunStatement(QStringLiteral("SCRIPT"), name, statements[i], executeImmediate);
}

// ---------------------------------------------------------------------------
// Zero dates and read-only data.

bool TdmDBStructureFireDAC::UpdateZeroDatesToNullDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                                    const TPzProgressEvent& progressEvent)
{
    // Covers the physical tables of the whole dictionary, since there is no table, module or
    // company filter here.
    ReopenMetadata();
    const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        if (stopped(progressEvent, Format(AGGIORNA_CAMPI_DATA_ZERO(), {table->TabPhName()})))
            return false;
        if (!IsPhysicalTable(table->TabPhName(), table))
            continue;
        const bool keyFlag = forPersaObjects && !isModuleUsePrimaryKey(table->ModuleName());
        UpdateTableZeroDates(table->TabLgName(), table->TabPhName(), keyFlag, multilanguage, blobStreamingXML);
    }
    return true;
}

bool TdmDBStructureFireDAC::GetReadOnlyTablesData(bool, bool, bool, const TPzProgressEvent& progressEvent)
{
    // Copies the rows of read-only tables into the dictionary as text, one line for each row with
    // values joined by a bar. For example, ID 1, NAME Red and UPDATECOUNT 4 give the line "1|Red".
    // The flag arguments are ignored.
    ReopenMetadata();
    const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
    for (int i = 0; i < query->ObjectCount(); ++i) {
        auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
        if (!table)
            continue;
        if (stopped(progressEvent, Format(AGGIORNA_DATI_SE_READONLY(), {table->TabLgName()})))
            return false;
        // Tables that already have stored records are left as they are, so the method fills gaps
        // and does not refresh. To take the rows again, the stored records have to be emptied
        // first.
        if (!table->TabReadonly() || !table->TimRecords().isEmpty())
            continue;
        // The import and export dataset is a shared member, so it is closed before each load and
        // again after reading.
        cdsImportExport->Close();
        LoadTableData(cdsImportExport, table->TabPhName());
        // A value holding the separator or a line break cannot be told
        // apart when the lines are read back: the table keeps no records.
        QString records;
        bool storable = true;
        int row = 0;
        for (cdsImportExport->First(); storable && !cdsImportExport->Eof(); cdsImportExport->Next()) {
            ++row;
            QString line;
            for (TField* field : cdsImportExport->Fields()) {
                const QString name = field->FieldName();
                // These bookkeeping columns are left out of the line, so code that reads it back
                // has to skip the same three to keep values and columns aligned.
                if (sameName(name, QStringLiteral("CLASS")) || sameName(name, QStringLiteral("UPDATECOUNT")) ||
                    sameName(name, QStringLiteral("UPDTIMESTAMP")))
                    continue;
                const QString value = field->AsString();
                // One such value rejects the whole table: the error names the table, the row
                // counted from 1 and the field, and clearing storable ends the row loop as well.
                if (value.contains(u'|') || value.contains(u'\r') || value.contains(u'\n')) {
                    AppendErrorFmt(ERR_READONLY_VALUE_NOT_STORABLE(), {table->TabPhName(), row, name});
                    storable = false;
                    break;
                }
                if (!line.isEmpty())
                    line += u'|';
                line += value;
            }
            records += line + QStringLiteral("\r\n");
        }
        cdsImportExport->Close();
        // Nothing is stored, so the table still counts as having no records and a later run tries
        // it again.
        if (!storable)
            continue;
        table->SetTimRecords(records);
        table->Store(TPersaConflictAction::caFail);
    }
    return true;
}

// ---------------------------------------------------------------------------
// Views and stored procedures.

bool TdmDBStructureFireDAC::ComputeViews(bool dropView, bool createView, bool executeImmediate,
                                         const QString& singleModule, const QString& activeCompany,
                                         const TPzProgressEvent& progressEvent)
{
    // Dropping and creating are separate phases over the same list, and a call may ask for either
    // or both. Errors are caught view by view, so one failure is logged and the remaining views
    // are still handled.
    ReopenMetadata();
    const auto query = OpenDictQuery(QStringLiteral("TDictView"));
    if (dropView) {
        // Runs backwards through the list that creation follows forwards, so a view built on an
        // earlier one is dropped before the view it depends on.
        for (int i = query->ObjectCount() - 1; i >= 0; --i) {
            auto* view = dynamic_cast<TDictView*>(query->Objects(i));
            if (!view)
                continue;
            const QString name = view->ViLgName();
            if (stopped(progressEvent, Format(ELIMINA_VISTA(), {name})))
                return false;
            if (!CatalogHas(TCatalogKind::ckView, name))
                continue;
            try {
                RunBuilder(QStringLiteral("DROP VIEW"), name,
                           [&](bool run) { return DropViewSQL(SQLMetaData, name, run); }, executeImmediate);
                // The catalogue entry goes only when the statement was really run. Without
                // immediate execution the view still exists, and the catalogue has to go on saying
                // so.
                if (executeImmediate)
                    CatalogDropped(TCatalogKind::ckView, name);
            } catch (const EDatabaseError& e) {
                AppendErrorFmt(ELIMINAZIONE_VISTA_FALLITA(), {name});
                AppendMsg(e.Message());
            }
        }
    }
    if (createView) {
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* view = dynamic_cast<TDictView*>(query->Objects(i));
            if (!view)
                continue;
            const QString name = view->ViLgName();
            if (stopped(progressEvent, Format(CREA_VISTA(), {name})))
                return false;
            if (!singleModule.isEmpty() && !sameName(singleModule, view->ModuleName()))
                continue;
            if (!isModuleActive(view->ModuleName(), activeCompany))
                continue;
            try {
                CreateSingleView(name, executeImmediate);
            } catch (const EDatabaseError& e) {
                AppendErrorFmt(CREAZIONE_VISTA_FALLITA(), {name});
                AppendMsg(e.Message());
            }
        }
    }
    ReopenMetadata();
    return true;
}

bool TdmDBStructureFireDAC::ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, bool executeImmediate,
                                              const QString& singleModule, const QString& activeCompany,
                                              const TPzProgressEvent& progressEvent)
{
    // Works like ComputeViews, but one call handles one group: procedures with CVF$ in their name
    // when onlySysSP is set, and the others when it is not. That is why CreateDB calls it twice
    // for dropping and twice for creating.
    ReopenMetadata();
    const auto query = OpenDictQuery(QStringLiteral("TDictStoredProc"));
    // The mark may stand anywhere in the name and the test is case sensitive, so "CVF$X" counts as
    // a system procedure and "cvf$X" does not.
    auto isSystem = [](const QString& name) { return name.contains(QLatin1String("CVF$")); };
    if (dropSP) {
        for (int i = query->ObjectCount() - 1; i >= 0; --i) {
            auto* procedure = dynamic_cast<TDictStoredProc*>(query->Objects(i));
            if (!procedure)
                continue;
            const QString name = procedure->SpLgName();
            if (stopped(progressEvent, Format(ELIMINA_SP(), {name})))
                return false;
            if (isSystem(name) != onlySysSP)
                continue;
            if (!CatalogHas(TCatalogKind::ckProcedure, name))
                continue;
            try {
                RunBuilder(QStringLiteral("DROP PROCEDURE"), name,
                           [&](bool run) { return DropProcedureSQL(SQLMetaData, name, run); }, executeImmediate);
                if (executeImmediate)
                    CatalogDropped(TCatalogKind::ckProcedure, name);
            } catch (const EDatabaseError& e) {
                AppendErrorFmt(ELIMINAZIONE_SP_FALLITA(), {name});
                AppendMsg(e.Message());
            }
        }
    }
    if (createSP) {
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* procedure = dynamic_cast<TDictStoredProc*>(query->Objects(i));
            if (!procedure)
                continue;
            const QString name = procedure->SpLgName();
            if (stopped(progressEvent, Format(CREA_SP(), {name})))
                return false;
            if (!singleModule.isEmpty() && !sameName(singleModule, procedure->ModuleName()))
                continue;
            if (!isModuleActive(procedure->ModuleName(), activeCompany) || isSystem(name) != onlySysSP)
                continue;
            try {
                CreateSingleSP(name, executeImmediate);
            } catch (const EDatabaseError& e) {
                AppendErrorFmt(CREAZIONE_SP_FALLITA(), {name});
                AppendMsg(e.Message());
            }
        }
    }
    ReopenMetadata();
    return true;
}

// Reads the view again by its upper-case name, so it can be called without the list ComputeViews
// holds. A name missing from the dictionary is ignored. A database error is not caught here but
// left to the caller.
void TdmDBStructureFireDAC::CreateSingleView(const QString& viewName, bool executeImmediate)
{
    TPersaObjectPtr<TDictView> view(TDictView::Retrieve(viewName.toUpper(), false, false, FDictionaryConnector));
    if (!view)
        return;
    QString text;
    // The case numbers are TSQLType values as TextDialect returns them, so changing that numbering
    // means changing this switch and the one in CreateSingleSP.
    switch (TextDialect()) {
    case 1:
        text = view->ViIb();
        break;
    case 2:
        text = view->ViMsSql();
        break;
    case 3:
        text = view->ViOracle();
        break;
    case 4:
        text = view->ViDb2();
        break;
    }
    RunBuilder(QStringLiteral("CREATE VIEW"), viewName,
               [&](bool run) { return CreateViewSQL(SQLMetaData, text, run); }, executeImmediate);
}

void TdmDBStructureFireDAC::CreateSingleSP(const QString& spName, bool executeImmediate)
{
    TPersaObjectPtr<TDictStoredProc> procedure(TDictStoredProc::Retrieve(spName.toUpper(), false, false, FDictionaryConnector));
    if (!procedure)
        return;
    QString text;
    switch (TextDialect()) {
    case 1:
        text = procedure->SpIB();
        break;
    case 2:
        text = procedure->SpMsSql();
        break;
    case 3:
        text = procedure->SpOracle();
        break;
    case 4:
        text = procedure->SpDb2();
        break;
    }
    const QString kind = QStringLiteral("CREATE PROCEDURE");
    // A blank text also covers a dialect outside the four cases. It is reported as a warning and
    // the procedure is left uncreated, without counting as a failure.
    if (text.trimmed().isEmpty()) {
        AppendWarningFmt(WARN_NO_STATEMENT_FOR_DIALECT(), {kind, spName});
        return;
    }
    RunBuilder(kind, spName, [&](bool run) { return CreateProcedureSQL(SQLMetaData, spName, text, run); },
               executeImmediate);
}

// ---------------------------------------------------------------------------
// Relations.

bool TdmDBStructureFireDAC::ComputeRelations(bool dropRelation, bool createRelation, bool forPersaObjects,
                                             bool executeImmediate, const QString& onlyTable,
                                             const QString& onlyModule, const QString& activeCompany,
                                             const TPzProgressEvent& progressEvent)
{
    // Each table that passes the filters can have two sets of relations: those derived from its
    // reference fields, handled only for forPersaObjects and physical tables, and those written
    // out in the dictionary, handled in both modes.
    ReopenMetadata();
    {
        const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
            if (!table)
                continue;
            const QString text = createRelation ? CREA_RELAZIONI_CLASSE() : ELIMINA_RELAZIONI_CLASSE();
            if (stopped(progressEvent, Format(text, {table->TabLgName()})))
                return false;
            // The filters hold for the dictionary's own relations too.
            if (!PassesFilters(table, onlyTable, onlyModule, activeCompany))
                continue;
            if (forPersaObjects && IsPhysicalTable(table->TabPhName(), table))
                ComputeTablePORelations(table, dropRelation, createRelation, executeImmediate);
            if (!ComputeTableRelations(table, dropRelation, createRelation, executeImmediate, progressEvent))
                return false;
        }
    }
    ReopenMetadata();
    return true;
}

// The looked-up table and its columns are passed ahead of this table's own columns. The two column
// lists pair up by position, so they need the same length and order.
bool TdmDBStructureFireDAC::ComputeTableRelations(TDictTable* table, bool dropRelation, bool createRelation,
                                                  bool executeImmediate, const TPzProgressEvent& progressEvent)
{
    for (int i = 0; i < table->DictRelationCount(); ++i) {
        TDictRelation* relation = table->GetDictRelations(i);
        if (!relation)
            continue;
        if (stopped(progressEvent, Format(CREA_RELAZIONE(), {relation->RelName()})))
            return false;
        DropCreateRelation(dropRelation, createRelation, relation->RelName(), relation->RelLookTab(),
                           table->TabPhName(), relation->RelLkTFlds(), relation->RelLgTFlds(), relation->RelUpdMode(),
                           relation->RelDelMode(), relation->RelWithCheck(), executeImmediate);
    }
    return true;
}

// Derives a foreign key from each reference field. For example, a field Customer in ORDERS gives
// the columns CUSTOMERCLASS,CUSTOMERID, which refer to CLASS,ID in the field's lookup table.
// Inherited fields and fields that are not references are passed over.
bool TdmDBStructureFireDAC::ComputeTablePORelations(TDictTable* table, bool dropRelation, bool createRelation,
                                                    bool executeImmediate)
{
    for (int i = 0; i < table->DictFieldCount(); ++i) {
        TDictField* field = table->GetDictFields(i);
        if (!field || field->FldInherited() || field->FieldType() != DictFieldTypes::Reference ||
            field->FieldKind() == 1)
            continue;
        // A reference to an embedded or in-memory class has no key columns
        // to point at (the table is not in the database).
        TPersaObjectPtr<TDictTable> lookup(TDictTable::GetTableByPhName(FDictionaryConnector, field->FldLkTable()));
        // A lookup table that the dictionary does not know is not skipped: its relation is still
        // attempted under the name the field gives.
        if (lookup && (lookup->TabCache() || lookup->TabInMem()))
            continue;
        lookup.reset();
        const QString& pattern = field->FldContainer().isEmpty() ? ForeignKeyFormat : DetailForeignKeyFormat;
        // Dropping and creating work the name out from the same table and field, and that is how a
        // later drop finds the key an earlier run made. Changing a pattern or the length limit
        // would leave existing keys under names that are no longer looked for.
        const QString name =
            LimitIdentifierLength(Format(pattern, {table->TabPhName(), field->FldPhName()}), SQLType(), 0);
        const QString phName = field->FldPhName().toUpper();
        // The key columns spelled as the tables have them: a mixed-case
        // name would be quoted, and so name another column.
        DropCreateRelation(dropRelation, createRelation, name, field->FldLkTable(), table->TabPhName(),
                           QStringLiteral("CLASS,ID"),
                           phName + QStringLiteral("CLASS") + u',' + phName + QStringLiteral("ID"), QStringLiteral("B"),
                           QStringLiteral("B"), true, executeImmediate);
    }
    return true;
}

// Handles the derived relations of a single table outside a full pass. The default connector is
// preferred and the dictionary connector is the fallback. Having no connector, no table name, an
// unknown table or one the filters reject all return true, since having nothing to do is not a
// failure.
bool TdmDBStructureFireDAC::ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                               bool executeImmediate, const QString& onlyTable,
                                               const QString& onlyModule, const QString& activeCompany)
{
    auto* connector = dynamic_cast<TPersaConnector*>(PersaGetDefaultConnector());
    if (!connector)
        connector = FDictionaryConnector;
    if (!connector || tableName.isEmpty())
        return true;
    TPersaObjectPtr<TDictTable> table(TDictTable::Retrieve(tableName.toUpper(), false, false, connector));
    if (!table || !PassesFilters(table.get(), onlyTable, onlyModule, activeCompany))
        return true;
    return ComputeTablePORelations(table.get(), dropRelation, createRelation, executeImmediate);
}

// ---------------------------------------------------------------------------
// Triggers.

bool TdmDBStructureFireDAC::ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate,
                                            const QString& onlyTable, const QString& onlyModule,
                                            const QString& activeCompany, const TPzProgressEvent& progressEvent)
{
    ResetTriggerTemplates();
    ReopenMetadata();
    // The set belongs to one pass. Names left from an earlier pass would make ApplyTableTrigger
    // leave out drops that are needed now.
    FDroppedTriggers.clear();
    {
        const auto query = OpenDictQuery(QStringLiteral("TDictTable"));
        for (int i = 0; i < query->ObjectCount(); ++i) {
            auto* table = dynamic_cast<TDictTable*>(query->Objects(i));
            if (!table || !IsPhysicalTable(table->TabPhName(), table))
                continue;
            const QString text = createTrigger ? CREA_TRIGGER() : ELIMINA_TRIGGER();
            if (stopped(progressEvent, Format(text, {table->TabLgName()})))
                return false;
            if (!PassesFilters(table, onlyTable, onlyModule, activeCompany))
                continue;
            if (!ComputeTableTriggers(table, dropTrigger, createTrigger, executeImmediate, progressEvent))
                return false;
        }
    }
    ReopenMetadata();
    return true;
}

// The generated triggers come first, each needing both its global switch and the table's own need
// for it, and then the triggers written in the dictionary. The progress callback is asked only for
// the latter, so a stop takes effect there or at the next table.
bool TdmDBStructureFireDAC::ComputeTableTriggers(TDictTable* table, bool dropTrigger, bool createTrigger,
                                                 bool executeImmediate, const TPzProgressEvent& progressEvent)
{
    const int dialect = TextDialect();
    QString name, text;
    if (AutoClassFields && table->NeedsAutoClassFieldsTrigger()) {
        table->GetAutoClassFieldsTrigger(dialect, name, text);
        ApplyTableTrigger(table, name, text, dropTrigger, createTrigger, executeImmediate);
    }
    if (AddTriggersForAutoContainers && table->NeedsAutoContainersTrigger()) {
        table->GetAutoContainersTrigger(dialect, name, text);
        ApplyTableTrigger(table, name, text, dropTrigger, createTrigger, executeImmediate);
    }
    if (AddTriggersForAudit && table->NeedsServerSideAuditTrigger()) {
        table->GetServerSideAuditTrigger(dialect, name, text);
        ApplyTableTrigger(table, name, text, dropTrigger, createTrigger, executeImmediate);
    }
    for (int i = 0; i < table->DictTriggerCount(); ++i) {
        TDictTrigger* trigger = table->GetDictTriggers(i);
        if (!trigger)
            continue;
        const QString message = dropTrigger ? ELIMINA_TRIGGER() : CREA_TRIGGER();
        if (stopped(progressEvent, Format(message, {trigger->TrgName()})))
            return false;
        ApplyTableTrigger(table, trigger->TrgName(), trigger->GetTriggerText(dialect), dropTrigger, createTrigger,
                          executeImmediate);
    }
    return true;
}

// A blank body means the dialect has no such trigger, so it is neither dropped nor created. For
// this reason the text is needed even when the call is only for dropping.
void TdmDBStructureFireDAC::ApplyTableTrigger(TDictTable* table, const QString& triggerName, const QString& body,
                                              bool dropTrigger, bool createTrigger, bool executeImmediate)
{
    if (body.trimmed().isEmpty())
        return;
    if (dropTrigger) {
        const QString key = triggerName.toUpper();
        // A trigger name is dropped at most once in a pass, whatever its case. If TRG_A and trg_a
        // both turn up, the second keeps its create step but loses its drop, which would otherwise
        // remove the trigger just made; with no create step either, nothing is left to do.
        if (FDroppedTriggers.contains(key))
            dropTrigger = false;
        else
            FDroppedTriggers.insert(key);
        if (!dropTrigger && !createTrigger)
            return;
    }
    DropCreateTrigger(dropTrigger, createTrigger, table->TabPhName(), triggerName, body, executeImmediate);
}
