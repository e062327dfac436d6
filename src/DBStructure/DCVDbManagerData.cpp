// Whole-database operations and data transfer of the database manager:
// dropping and emptying tables, the XML data pump, row copies, zero dates
// and the database version.

#include "DCVDbManagerFireDAC.h"

#include "DCVDbManagerFireDACMessages.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "FieldDefs.h"
#include "Fields.h"
#include "Format.h"
#include "GryGlobal.h"
#include "IndexDefs.h"
#include "PzDBClient.h"
#include "PzStrUtils.h"

#include <QDir>
#include <QFileInfo>

using namespace DCVDbManagerFireDACMessages;

namespace {

// Runs `body` between SetTablesScrolling(True) and (False).
template <class F>
bool withScrolling(TdmCVDBManagerFireDAC& m, F body)
{
    // Switched off again whether the body returns or throws; an early return false inside the body
    // still comes back here. The body's result is passed on unchanged.
    m.SetTablesScrolling(true);
    bool result = false;
    try {
        result = body();
    } catch (...) {
        m.SetTablesScrolling(false);
        throw;
    }
    m.SetTablesScrolling(false);
    return result;
}

void reconnect(TFDConnection* connection)
{
    connection->Close();
    connection->Open();
}

// Text ends with a line break, which trimmed removes before the statement goes into the log.
QString statementOf(const TFDQuery& query) { return query.SQL().Text().trimmed(); }

} // namespace

QString TdmCVDBManagerFireDAC::CatalogTableName(const QString& name)
{
    // Looks the name up in upper case and returns the catalog's own spelling, so orders and ORDERS
    // give the same result. Schema() comes first because the row numbers in FTableRows point into
    // its Tables. An unknown name, a missing column or a null gives an empty string, which
    // ImportFromClientDataSet takes as no such table.
    const TFDSchemaSnapshot& s = Schema();
    const int row = FTableRows.value(name.toUpper(), -1);
    const int column = FDColumnIndex(s.Tables, QStringLiteral("TABLE_NAME"));
    if (row < 0 || column < 0)
        return QString();
    const TFDValue& v = s.Tables.Rows[std::size_t(row)][std::size_t(column)];
    return v.IsNull() ? QString() : v.Value.ToString();
}

// ---------------------------------------------------------------------------
// Dropping and emptying.

bool TdmCVDBManagerFireDAC::DeleteDB(bool forPersaObjects, bool updateRelations, bool updateTriggers,
                                     bool executeImmediate, const TPzProgressEvent& progressEvent)
{
    reconnect(SQLMetaData);
    // Nothing is read from the results of these four calls, so it takes an exception to stop the
    // run here. Inside withScrolling a false result is enough.
    ComputeStoredProc(true, false, false, executeImmediate, QString(), QString(), progressEvent);
    ComputeViews(true, false, executeImmediate, QString(), QString(), progressEvent);
    ComputeStoredProc(true, false, true, executeImmediate, QString(), QString(), progressEvent);
    ComputeRelations(true, false, forPersaObjects, executeImmediate, QString(), QString(), QString(), progressEvent);
    // The calls above can have changed the database, so a snapshot read before them must not be
    // used for the table list.
    InvalidateSchema();
    const bool done = withScrolling(*this, [&] {
        if (updateRelations &&
            !ComputeRelations(true, false, forPersaObjects, executeImmediate, QString(), QString(), QString(),
                              progressEvent))
            return false;
        if (updateTriggers &&
            !ComputeTriggers(true, false, executeImmediate, QString(), QString(), QString(), progressEvent))
            return false;
        // A copy, not a reference: the loop keeps its rows even if the snapshot is replaced while
        // tables are being dropped.
        const TFDResultSet tables = Schema().Tables;
        const int column = FDColumnIndex(tables, QStringLiteral("TABLE_NAME"));
        for (const auto& row : tables.Rows) {
            const QString table = row[std::size_t(column)].Value.ToString();
            // A handler that returns false stops the run. Work done on earlier tables is not
            // undone here.
            if (progressEvent && !progressEvent(Format(ELIMINA_TABELLA(), {table}), 1))
                return false;
            // Names in the catalog that are not physical tables are passed over. RunBuilder gets
            // the builder as a lambda and supplies run itself, while executeImmediate is passed
            // beside it.
            if (IsPhysicalTable(table, nullptr))
                RunBuilder(QStringLiteral("DROP TABLE"), table,
                           [&](bool run) { return DropTableSQL(SQLMetaData, table, run); }, executeImmediate);
        }
        return true;
    });
    if (done)
        ReopenMetadata();
    return done;
}

bool TdmCVDBManagerFireDAC::EmptyDB(bool forPersaObjects, bool updateRelations, bool updateTriggers,
                                    bool executeImmediate, const TPzProgressEvent& progressEvent)
{
    reconnect(SQLMetaData);
    InvalidateSchema();
    const bool done = withScrolling(*this, [&] {
        // The loop below takes tables in catalog order, which knows nothing of references between
        // them: with foreign keys active, deleting parent rows before child rows could be refused.
        // The relations pass with true, false therefore runs before the deletes, and its
        // counterpart with false, true after them. Triggers follow the same pattern.
        if (updateRelations &&
            !ComputeRelations(true, false, forPersaObjects, executeImmediate, QString(), QString(), QString(),
                              progressEvent))
            return false;
        if (updateTriggers &&
            !ComputeTriggers(true, false, executeImmediate, QString(), QString(), QString(), progressEvent))
            return false;
        const TFDResultSet tables = Schema().Tables;
        const int column = FDColumnIndex(tables, QStringLiteral("TABLE_NAME"));
        for (const auto& row : tables.Rows) {
            const QString table = row[std::size_t(column)].Value.ToString();
            if (progressEvent && !progressEvent(Format(SVUOTA_TABELLA(), {table}), 1))
                return false;
            if (IsPhysicalTable(table, nullptr))
                RunBuilder(QStringLiteral("DELETE"), table,
                           [&](bool run) { return DeleteTableDataSQL(SQLMetaData, table, run); }, executeImmediate);
        }
        if (updateRelations &&
            !ComputeRelations(false, true, forPersaObjects, executeImmediate, QString(), QString(), QString(),
                              progressEvent))
            return false;
        if (updateTriggers &&
            !ComputeTriggers(false, true, executeImmediate, QString(), QString(), QString(), progressEvent))
            return false;
        return true;
    });
    if (done)
        ReopenMetadata();
    return done;
}

void TdmCVDBManagerFireDAC::EmptySQLTable(const QString& tableName)
{
    // Runs at once: true is passed to the builder directly, with no RunBuilder and no progress.
    // The constant true returned by the lambda merely satisfies withScrolling, which wants a
    // result.
    withScrolling(*this, [&] {
        DeleteTableDataSQL(SQLMetaData, tableName, true);
        return true;
    });
}

void TdmCVDBManagerFireDAC::DeleteSQLTable(const QString& tableName, bool executeImmediate)
{
    // tbTabelle is closed during the drop and reopened on both paths. InvalidateSchema comes
    // before Open, so what is read afterwards does not rest on a snapshot that still holds the
    // table.
    tbTabelle->Close();
    try {
        RunBuilder(QStringLiteral("DROP TABLE"), tableName,
                   [&](bool run) { return DropTableSQL(SQLMetaData, tableName, run); }, executeImmediate);
    } catch (...) {
        InvalidateSchema();
        tbTabelle->Open();
        throw;
    }
    InvalidateSchema();
    tbTabelle->Open();
}

// ---------------------------------------------------------------------------
// The data pump.

void TdmCVDBManagerFireDAC::LoadTableData(TClientDataSet* target, const QString& tableName)
{
    bool isView = false, isSP = false;
    TFieldDefs fields(nullptr);
    TIndexDefs indexes(nullptr);
    const bool found = GetSQLTableDef(tableName, isView, isSP, nullptr, fields, indexes);
    if (isView || isSP)
        throw EDatabaseError(Format(OPERAZIONE_VISTA_NON_CONSENTITA(), {tableName}));
    if (!found || !IsPlainSQLName(tableName, true))
        throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {tableName, QStringLiteral("SELECT")}));
    // PzSQLTable is shared with GetDbVersion, hence the Close before a new name is set. The name
    // comes from the catalog, not from the caller's spelling.
    PzSQLTable->Close();
    PzSQLTable->SetTableName(CatalogTableName(tableName));
    PzSQLTable->Open();
    try {
        LoadFromDataSet(target, PzSQLTable);
    } catch (...) {
        PzSQLTable->Close();
        throw;
    }
    PzSQLTable->Close();
}

void TdmCVDBManagerFireDAC::ExportToClientDataSet(const QString& tableName, const QString& fileName)
{
    cdsImportExport->Close();
    LoadTableData(cdsImportExport, tableName);
    try {
        cdsImportExport->SetFileName(fileName);
        SaveToFileReformatted(cdsImportExport, SQLType() == TSQLType::TSQLNexusDB ? TDataPacketFormat::dfXML
                                                                                : TDataPacketFormat::dfXMLUTF8);
    } catch (...) {
        cdsImportExport->SetFileName(QString());
        cdsImportExport->Close();
        throw;
    }
    // The name is cleared before Close: a TClientDataSet with a file name ties opening and closing
    // to that file, and the file just written must stay as it is.
    cdsImportExport->SetFileName(QString());
    cdsImportExport->Close();
}

bool TdmCVDBManagerFireDAC::ExportXMLTablesFromDB(const QString& dataPumpPath, bool,
                                                  const TPzProgressEvent& progressEvent)
{
    reconnect(SQLMetaData);
    InvalidateSchema();
    const bool done = withScrolling(*this, [&] {
        const TFDResultSet tables = Schema().Tables;
        const int column = FDColumnIndex(tables, QStringLiteral("TABLE_NAME"));
        for (const auto& row : tables.Rows) {
            const QString table = row[std::size_t(column)].Value.ToString();
            if (progressEvent && !progressEvent(Format(ESPORTA_TABELLA_XML(), {table}), 1))
                return false;
            if (!IsPhysicalTable(table, nullptr))
                continue;
            // The file is named after the table: a name that is not a plain
            // file name would point elsewhere.
            if (!IsPlainSQLName(table)) {
                AppendErrorFmt(COPIA_TABELLA_FALLITA(),
                               {table, Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {table, QStringLiteral("XML")})});
                continue;
            }
            // The path is joined as it stands, so it must end with a separator: /dump/ and ORDERS
            // give /dump/ORDERS.xml, but /dump would give /dumpORDERS.xml.
            ExportToClientDataSet(table, dataPumpPath + table + QStringLiteral(".xml"));
        }
        return true;
    });
    if (done)
        ReopenMetadata();
    return done;
}

bool TdmCVDBManagerFireDAC::ImportXMLTablesIntoDB(bool forPersaObjects, bool updateRelations, bool updateTriggers,
                                                  const QString& dataPumpPath, TPzAppendMode appendMode,
                                                  bool executeImmediate, const TPzProgressEvent& progressEvent,
                                                  const TPzProgressEvent& detailProgressEvent)
{
    reconnect(SQLMetaData);
    InvalidateSchema();
    const bool done = withScrolling(*this, [&] {
        // Loading follows file names, not references, so a child table can come before its parent.
        // The passes with true, false run first for that reason, those with false, true after the
        // last file.
        if (updateRelations &&
            !ComputeRelations(true, false, forPersaObjects, executeImmediate, QString(), QString(), QString(),
                              progressEvent))
            return false;
        if (updateTriggers &&
            !ComputeTriggers(true, false, executeImmediate, QString(), QString(), QString(), progressEvent))
            return false;
        QDir dir(dataPumpPath);
        // Sorted by name, so the order does not depend on the file system. Hidden files are taken
        // in, subfolders are not.
        const QStringList files = dir.entryList(QStringList{QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden,
                                                QDir::Name);
        for (const QString& name : files) {
            const QString file = dir.filePath(name);
            if (progressEvent && !progressEvent(Format(IMPORTAZIONE_CDS(), {file}), 1))
                return false;
            // A file can vanish between listing and loading. The result is not looked at: a table
            // that fails is in the log and the next file is still tried.
            if (QFileInfo::exists(file))
                ImportFromClientDataSet(file, appendMode, SQLMetaData, true, detailProgressEvent);
        }
        if (updateRelations &&
            !ComputeRelations(false, true, forPersaObjects, executeImmediate, QString(), QString(), QString(),
                              progressEvent))
            return false;
        if (updateTriggers &&
            !ComputeTriggers(false, true, executeImmediate, QString(), QString(), QString(), progressEvent))
            return false;
        return true;
    });
    if (done)
        ReopenMetadata();
    return done;
}

bool TdmCVDBManagerFireDAC::ImportFromClientDataSet(const QString& fileName, TPzAppendMode appendMode,
                                                    TFDConnection* connection, bool raiseError,
                                                    const TPzProgressEvent& progressEvent)
{
    // The part before the last dot names the table: ORDERS.xml gives ORDERS, A.B.xml gives A.B.
    const QString baseName = QFileInfo(fileName).completeBaseName();
    // Only a file named after a table of the database is imported.
    const QString tableName = CatalogTableName(baseName);
    if (tableName.isEmpty()) {
        AppendErrorFmt(COPIA_TABELLA_FALLITA(), {baseName, Format(GryGlobal::ERR_TABELLA_NON_ESISTE_IN_DB(), {baseName})});
        return false;
    }
    cdsImportExport->Close();
    cdsImportExport->SetFileName(QString());
    try {
        cdsImportExport->LoadFromFile(fileName);
    } catch (const Exception& e) {
        AppendMsgFmt(COPIA_TABELLA_FALLITA(), {fileName, e.Message()});
        return false;
    }
    bool result = false;
    try {
        result = CopyTableData(tableName, cdsImportExport, appendMode, connection, progressEvent);
        // This exception does not reach the caller: the handler below logs its text and sets the
        // result to false. With raiseError off, a failed copy leaves the messages CopyTableData
        // wrote and no more. A stop by the user arrives in the same handler.
        if (raiseError && !result)
            throw EDatabaseError(FLogResult.Text());
    } catch (const Exception& e) {
        AppendMsgFmt(COPIA_TABELLA_FALLITA(), {tableName, e.Message()});
        result = false;
    }
    cdsImportExport->Close();
    return result;
}

// The rows of `source` go into the table with bound statements, in one
// transaction. With amReplace the table's old rows go in the same
// transaction, which rolls back when a row fails or the user stops.
bool TdmCVDBManagerFireDAC::CopyTableData(const QString& tableName, TDataSet* source, TPzAppendMode appendMode,
                                          TFDConnection* connection, const TPzProgressEvent& progressEvent)
{
    TFDConnection* con = connection ? connection : SQLMetaData;
    // The start is announced with a negative count, -250 for 250 rows; the calls in the loop pass
    // 1. The answer to this first call is ignored.
    if (progressEvent)
        progressEvent(tableName, -source->RecordCount());
    TPzFDQuery insert, update;
    insert.SetConnection(con);
    update.SetConnection(con);
    // Points at the statement in use, so logRow can write the SQL that failed. The row number it
    // logs is 0 for an error before the first row.
    TPzFDQuery* last = &insert;
    int rowCount = 0;
    auto logRow = [&](const Exception& e) {
        AppendErrorFmt(IMPORT_FILE_XML_FALLITO(), {tableName});
        AppendErrorFmt(QStringLiteral("RecNo: %d"), {rowCount});
        AppendMsg(e.Message());
        AppendMsg(statementOf(*last));
    };
    // A transaction opened by the caller is left to the caller: rollback does nothing then, and
    // there is no Commit here.
    const bool ownTransaction = !con->InTransaction();
    if (ownTransaction)
        con->StartTransaction();
    auto rollback = [&] {
        if (ownTransaction && con->InTransaction())
            con->Rollback();
    };
    bool result = true;
    try {
        if (appendMode == TPzAppendMode::amReplace) {
            DeleteTableDataSQL(con, tableName, true);
        } else if (appendMode == TPzAppendMode::amAppendIfEmpty && GetTableRecordCount(con, tableName) != 0) {
            // Rows already present mean nothing to do, which counts as success. The rollback ends
            // the transaction started above; without it the connection would stay in one.
            rollback();
            return true;
        }
        insert.SQL().SetText(BuildInsertSQL(source->Fields(), tableName));
        bool withUpdate = appendMode == TPzAppendMode::amMerge || appendMode == TPzAppendMode::amTranslations;
        if (withUpdate) {
            const QString updateText =
                BuildUpdateSQL(source->Fields(), tableName, {QStringLiteral("CLASS"), QStringLiteral("ID")}, appendMode);
            // A table without language columns has no translation to take.
            if (updateText.isEmpty() && appendMode == TPzAppendMode::amTranslations) {
                rollback();
                return true;
            }
            // A merge without an update text turns into plain inserts.
            withUpdate = !updateText.isEmpty();
            update.SQL().SetText(updateText);
        }
        for (source->First(); !source->Eof(); source->Next()) {
            ++rowCount;
            try {
                bool done = false;
                if (withUpdate) {
                    last = &update;
                    AssignParamsFromFields(source->Fields(), update.Params());
                    // ExecSQL returns the number of rows changed. In a merge, 1 means the row
                    // existed and the insert is skipped, 0 means it is new and gets inserted. With
                    // amTranslations a 0 leaves the row out, since that mode adds no rows.
                    done = update.ExecSQL() > 0;
                }
                if (!done && appendMode != TPzAppendMode::amTranslations) {
                    last = &insert;
                    AssignParamsFromFields(source->Fields(), insert.Params());
                    insert.ExecSQL();
                }
            } catch (const EDatabaseError& e) {
                // A failed row is logged and the loop goes on, except with amReplace. If row 40 of
                // 100 fails, an append still tries 41 to 100, commits what went in and returns
                // false, while a replace in its own transaction stops at 40 and keeps the old
                // rows.
                logRow(e);
                result = false;
                if (appendMode == TPzAppendMode::amReplace)
                    break;
            }
            // The exception is not an EDatabaseError, so it passes the first handler below and
            // reaches the last one, which rolls back and throws it on.
            if (progressEvent && !progressEvent(Format(QStringLiteral("Record: %d"), {source->RecNo()}), 1))
                throw Exception(GryGlobal::ERR_OP_INTERROTTA());
        }
        if (!result && appendMode == TPzAppendMode::amReplace)
            rollback();
        else if (ownTransaction)
            con->Commit();
    } catch (const EDatabaseError& e) {
        // Reached by database errors outside the handler for single rows, such as from the delete,
        // the record count or Commit. They are logged and returned as false, not thrown on.
        rollback();
        logRow(e);
        return false;
    } catch (...) {
        rollback();
        throw;
    }
    return result;
}

// ---------------------------------------------------------------------------
// Zero dates.

void TdmCVDBManagerFireDAC::UpdateTableZeroDates(const QString& className, const QString& physicalName,
                                                 bool forPersaObjects, bool multilanguage, bool blobStreamingXML)
{
    try {
        TStringList dictDefaults, dbDefaults;
        TFieldDefs dictFields(nullptr), dbFields(nullptr);
        TIndexDefs dictIndexes(nullptr), dbIndexes(nullptr);
        bool isView = false, isSP = false;
        PrepareTableDefinitions(className, physicalName, dictDefaults, dbDefaults, forPersaObjects, multilanguage,
                                blobStreamingXML, isView, isSP, dictFields, dictIndexes, dbFields, dbIndexes);
        // With report set, UpdateZeroDateFields hands over its texts as an exception, the counts
        // of updated rows included, and the handler below turns them into log lines. UPDTIMESTAMP
        // is left out of the update.
        if (!isView && !isSP)
            UpdateZeroDateFields(physicalName, dictFields, dbFields, QStringLiteral("UPDTIMESTAMP"), true);
    } catch (const EDatabaseError& e) {
        AppendMsgFmt(AGGIORNA_CAMPI_DATA_ZERO(), {physicalName});
        AppendMsg(e.Message());
    }
}

bool TdmCVDBManagerFireDAC::UpdateZeroDateFields(const QString& tableName, const TFieldDefs& dictFields,
                                                 const TFieldDefs& dbFields, const QString& excludedNames,
                                                 bool report)
{
    // Equal counts are required first; with each dictionary field then found by name, neither side
    // can have an extra field as long as names are unique.
    if (dictFields.Count() != dbFields.Count()) {
        if (report)
            throw EDatabaseError(Format(PzDbLibMessages::ERR_NUM_CAMPI_DIVERSI(), {dictFields.Count(), dbFields.Count()}));
        return false;
    }
    QStringList excluded;
    // A list such as a; B;;c becomes A, B, C: empty parts drop out, spaces go, and upper case
    // makes the later test ignore case.
    for (const QString& name : excludedNames.split(u';', Qt::SkipEmptyParts))
        excluded << name.trimmed().toUpper();
    QStringList texts;
    for (int i = 0; i < dictFields.Count(); ++i) {
        const TFieldDef& dict = *dictFields.Items(i);
        const TFieldDef* db = FindFieldDefByName(dbFields, dict.Name());
        if (!db) {
            if (report)
                throw EDatabaseError(Format(PzDbLibMessages::ERR_CAMPO_NON_TROVATO(), {dict.Name()}));
            return false;
        }
        // The branches exclude each other: a field whose type or required state differs is noted
        // and its dates are left alone. A required field gets no update, as it could not take
        // NULL.
        if (dict.DataType() != db->DataType()) {
            texts << Format(PzDbLibMessages::ERR_TIPO_CAMPO_DIVERSO(),
                            {dict.Name(), PzDbLib::FieldTypeToStr(dict.DataType()), PzDbLib::FieldTypeToStr(db->DataType())});
        } else if (dict.Required() != db->Required()) {
            auto yesNo = [](bool v) { return v ? QStringLiteral("yes") : QStringLiteral("no"); };
            texts << Format(PzDbLibMessages::ERR_OBBL_CAMPO_DIVERSO(), {dict.Name(), yesNo(dict.Required()), yesNo(db->Required())});
        } else if (!dict.Required() &&
                   (dict.DataType() == TFieldType::ftDate || dict.DataType() == TFieldType::ftDateTime ||
                    dict.DataType() == TFieldType::ftTimeStamp) &&
                   !excluded.contains(dict.Name().toUpper())) {
            const QString field = db->Name();
            // Both names become part of the statement text, where parameters cannot stand, so they
            // are checked; the zero date itself is bound.
            if (!IsPlainSQLName(tableName, true) || !IsPlainSQLName(field))
                throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {field, QStringLiteral("UPDATE")}));
            TPzFDQuery query;
            query.SetConnection(SQLMetaData);
            query.SQL().SetText(Format(QStringLiteral("UPDATE %s SET \"%s\" = NULL WHERE \"%s\" = :DATA_ZERO"),
                                       {tableName, field, field}));
            // Zero is the start of TDateTime's count, midnight on 30 December 1899.
            query.ParamByName(QStringLiteral("DATA_ZERO"))->SetAsDateTime(TDateTime(0.0));
            const int rows = query.ExecSQL();
            if (report)
                texts << Format(PzDbLibMessages::STR_RECORD_AGGIORNATI(), {rows, tableName});
        }
    }
    if (!texts.isEmpty()) {
        if (report)
            throw EDatabaseError(texts.join(QStringLiteral("\r\n")));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Upgrade and version.

bool TdmCVDBManagerFireDAC::UpgradeDatabaseStructure(TUpgradeMode upgradeMode, bool forPersaObjects,
                                                     bool multiLanguage, bool blobStreamingXML, bool executeImmediate,
                                                     const QString& singleTable, const QString& singleModule,
                                                     const QString& activeCompany,
                                                     const TPzProgressEvent& progressEvent)
{
    // The log must start empty, because the result below is read from it: a single line, of
    // whatever kind, makes the upgrade return false.
    ClearResults();
    CreateDB(upgradeMode, forPersaObjects, multiLanguage, blobStreamingXML, TCreateDBOptions{}, executeImmediate,
             singleTable, singleModule, activeCompany, progressEvent);
    return FLogResult.Count() == 0;
}

QString TdmCVDBManagerFireDAC::GetDbVersion(const QString& configTableName, const QString& versionFieldName)
{
    if (!IsPlainSQLName(configTableName, true))
        throw EDatabaseError(Format(PzDbLibMessages::ERR_NOME_SQL_NON_VALIDO(), {configTableName, QStringLiteral("SELECT")}));
    QString result;
    PzSQLTable->Close();
    PzSQLTable->SetTableName(configTableName);
    try {
        PzSQLTable->Open();
        PzSQLTable->First();
        // No row after the first is read. An empty table, a missing field and an empty value leave
        // result empty and end in the same error below.
        if (!PzSQLTable->Eof())
            if (TField* field = PzSQLTable->FindField(versionFieldName))
                result = field->AsString();
    } catch (...) {
        PzSQLTable->Close();
        throw;
    }
    PzSQLTable->Close();
    if (result.isEmpty())
        throw EDatabaseError(DBVERSION_NOT_FOUND());
    return result;
}

// The path ends in a slash, so a file name can be appended directly. FDictionaryDir must bring its
// own separator: dict/ gives dict/TablesToCopy/.
QString TdmCVDBManagerFireDAC::GetTablesToCopyPathDelim() const { return FDictionaryDir + QStringLiteral("TablesToCopy/"); }
QString TdmCVDBManagerFireDAC::GetTablesToReplacePathDelim() const
{
    return FDictionaryDir + QStringLiteral("TablesToReplace/");
}
QString TdmCVDBManagerFireDAC::GetTablesTranslatedPathDelim() const
{
    return FDictionaryDir + QStringLiteral("TablesTranslated/");
}
