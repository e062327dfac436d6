#pragma once

// The database manager: one connection to a SQL database, the catalog of
// that database, a result log and a SQL script. It verifies, creates and
// evolves single tables, relations and triggers; what needs the dictionary
// is left to a descendant.

#include "DataModule.h"
#include "FDCatalog.h"
#include "Format.h"
#include "PzClasses.h"
#include "PzDbLib.h"
#include "PzFDMetadata.h"
#include "PzFireDAC.h"
#include "StringList.h"

#include <QHash>
#include <QSet>
#include <QVector>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>

class TFieldDefs;
class TIndexDefs;
class TPzClientDataSet;
class TDictTable;
class TClientDataSet;
class TDataSet;

enum class TCallBackEvent { cbTabelleAfterOpen, cbCampiTabellaAfterOpen, cbIndiciTabellaAfterOpen,
                            cbIndiciTabellaCampiAfterOpen };
TAVORIN_ENUM_NAMES(TCallBackEvent, "cbTabelleAfterOpen", "cbCampiTabellaAfterOpen", "cbIndiciTabellaAfterOpen",
    "cbIndiciTabellaCampiAfterOpen");

using TNotifyCallBackEvent = std::function<void(TCallBackEvent callBackEvent)>;

class TdmCVDBManagerFireDAC : public TDataModule
{
    TAVORIN_CLASS_INFO

public:
    explicit TdmCVDBManagerFireDAC(TComponent* owner = nullptr);
    ~TdmCVDBManagerFireDAC() override;

    // Components of the module.
    TPzFDConnection* SQLMetaData = nullptr;
    TPzFDTable* PzSQLTable = nullptr;
    TPzFDQuery* PzQueryTable = nullptr;
    TPzFDMetadata* tbTabelle = nullptr;
    TPzFDMetadata* tbCampiTabella = nullptr;
    TPzFDMetadata* tbIndiciTabella = nullptr;
    TPzFDMetadata* tbIndiciTabellaCampi = nullptr;
    TPzFDTable* tbDati = nullptr;
    TPzClientDataSet* cdsDictDefinition = nullptr;
    TPzClientDataSet* cdsImportExport = nullptr;

    int Errors() const { return FErrors; }
    int Warnings() const { return FWarnings; }
    TStringList& LogResult() { return FLogResult; }
    TStringList& SQLScript() { return FSQLScript; }
    const QString& DictionaryDir() const { return FDictionaryDir; }
    const QString& ConnectionIniFileName() const { return FConnectionIniFileName; }
    const QString& SQLScriptSeparator() const { return FSQLScriptSeparator; }
    const QString& DbConnectionName() const { return FDbConnectionName; }
    TNotifyCallBackEvent OnCallBackEvent;

    // The dialect of the connection.
    TSQLType SQLType() const;

    // Operations a descendant may give a body; the base raises the
    // abstract-method error for those it cannot answer.
    virtual void SetTablesScrolling(bool value);
    // `dictTable` may be nullptr: the name alone is looked up.
    virtual bool IsPhysicalTable(const QString& tableName, TDictTable* dictTable);
    virtual void LoadTableDefinition(const QString& className, const QString& physicalName, TFieldDefs& fieldDefs,
                                     TIndexDefs& indexDefs, TStrings& sqlDefaultValues, bool forPersaObjects,
                                     bool multilanguage, bool blobStreamingXML);
    virtual bool IsDictionaryView(const QString& name);
    virtual bool IsDictionaryStoredProc(const QString& name);
    virtual void SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName, TObject* customObject);
    virtual void UpdateDictionaryParams(const QString& connectionName, const QString& dictionaryDir,
                                        const QString& iniFileName, const TStrings& params);
    virtual bool isModuleActive(const QString& moduleName, const QString& activeCompany);
    virtual void ImportaTabella(const QString& tableName, const QString& moduleName);
    virtual bool VerifyDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML, const QString& singleTable,
                          const QString& singleModule, const QString& activeCompany,
                          const TPzProgressEvent& progressEvent);
    virtual bool UpdateZeroDatesToNullDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                         const TPzProgressEvent& progressEvent);
    virtual bool GetReadOnlyTablesData(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                       const TPzProgressEvent& progressEvent);
    virtual bool ComputeViews(bool dropView, bool createView, bool executeImmediate, const QString& singleModule,
                              const QString& activeCompany, const TPzProgressEvent& progressEvent);
    virtual bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, bool executeImmediate,
                                   const QString& singleModule, const QString& activeCompany,
                                   const TPzProgressEvent& progressEvent);
    // The flags of a run that creates or updates the database.
    struct TCreateDBOptions
    {
        bool UpdateViews = true, UpdateSP = true, UpdateRelations = true, UpdateTriggers = true,
             ExecuteScriptSQL = true, ExecuteTablesToCopy = true, ExecuteTablesToReplace = true,
             ExecuteTablesTranslated = true;
    };
    virtual bool CreateDB(TUpgradeMode upgradeMode, bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                          const TCreateDBOptions& options, bool executeImmediate, const QString& singleTable,
                          const QString& singleModule, const QString& activeCompany,
                          const TPzProgressEvent& progressEvent);
    virtual bool ComputeRelations(bool dropRelation, bool createRelation, bool forPersaObjects, bool executeImmediate,
                                  const QString& onlyTable, const QString& onlyModule, const QString& activeCompany,
                                  const TPzProgressEvent& progressEvent);
    virtual bool ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate, const QString& onlyTable,
                                 const QString& onlyModule, const QString& activeCompany,
                                 const TPzProgressEvent& progressEvent);
    virtual bool ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation,
                                    bool executeImmediate, const QString& onlyTable, const QString& onlyModule,
                                    const QString& activeCompany);
    virtual void CreateSingleView(const QString& viewName, bool executeImmediate);
    virtual void CreateSingleSP(const QString& spName, bool executeImmediate);
    virtual int GetTablesCount();
    virtual int GetViewsCount();
    virtual int GetStoredProcCount();
    virtual int GetScriptsCount();

    // Connection.
    void InitDBParams(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable,
                      QString& activeCompany);
    void OpenDB(const QString& dbConnectionName, bool& poBlobStreamingXML, bool& useAlterTable,
                QString& activeCompany, const TFDConnectionLoginEvent& onLoginEvent = {});
    void ReopenMetadata();

    // Log and script.
    void ClearResults();
    void ClearSQLScript();
    void AppendMsg(const QString& s);
    void AppendMsgFmt(const QString& s, std::initializer_list<TVarRec> args);
    void AppendError(const QString& s);
    void AppendErrorFmt(const QString& s, std::initializer_list<TVarRec> args);
    void AppendWarning(const QString& s);
    void AppendWarningFmt(const QString& s, std::initializer_list<TVarRec> args);
    void AddScript(const QString& s);

    // The kinds of object a create drops before making it again.
    enum class TCatalogKind { ckView, ckProcedure, ckTrigger, ckForeignKey };
    // Whether the database holds an object of that kind and name. The names
    // of a kind are read from the catalog once, when first asked, and again
    // after ReopenMetadata or ClearResults; a dialect whose catalog is not
    // read here answers true (the drop is written as before).
    bool CatalogHas(TCatalogKind kind, const QString& name);
    // An object dropped from the database: the names read stay true.
    void CatalogDropped(TCatalogKind kind, const QString& name);

    // The catalog: every table, column and index of the schema, read in one
    // statement per kind. Taken when first needed and again after a pass
    // that changed the database (InvalidateSchema).
    const TFDSchemaSnapshot& Schema();
    void InvalidateSchema() { FSchemaValid = false; }
    // A table changed: the next read of its definition takes the catalog
    // again; the other tables are served from the snapshot meanwhile.
    void MarkStale(const QString& tableName) { FStaleTables.insert(tableName.toUpper()); }
    const QString& MetadataSchema() const { return FMetadataSchema; }

    // The database definition of a table, served from the catalog snapshot.
    // False when the database has no such table (the definitions are cleared).
    bool GetSQLTableDef(const QString& tableName, bool& isSQLView, bool& isSQLSP, TStrings* sqlDefaultValues,
                        TFieldDefs& fieldDefs, TIndexDefs& indexDefs);
    // The dictionary's definition of a table (in dictFields, dictIndexes)
    // and the database's (in dbFields, dbIndexes), aligned to the dialect.
    void PrepareTableDefinitions(const QString& className, const QString& physicalName, TStrings& dictDefaults,
                                 TStrings& dbDefaults, bool forPersaObjects, bool multilanguage,
                                 bool blobStreamingXML, bool& isSQLView, bool& isSQLSP, TFieldDefs& dictFields,
                                 TIndexDefs& dictIndexes, TFieldDefs& dbFields, TIndexDefs& dbIndexes);
    void VerifyTableStructure(const QString& className, const QString& physicalName, bool forPersaObjects,
                              bool multilanguage, bool blobStreamingXML);
    void CreateOrUpdateTable(TUpgradeMode upgradeMode, const QString& className, const QString& physicalName,
                             const QString& tablespace, bool forPersaObjects, bool multilanguage,
                             bool blobStreamingXML, bool executeImmediate, const TPzProgressEvent& progressEvent);
    void DropCreateRelation(bool dropRelation, bool createRelation, const QString& relName, const QString& lookupTable,
                            const QString& tableName, const QString& lookupFields, const QString& tableFields,
                            const QString& updMode, const QString& delMode, bool withCheck, bool executeImmediate);
    void DropCreateTrigger(bool dropTrigger, bool createTrigger, const QString& tableName, const QString& triggerName,
                           const QString& body, bool executeImmediate);

    // Column evolution in place.
    void EvolveFieldDefinitions(const QString& tableName, TFieldDefs* dbFields, TFieldDefs* dictFields,
                                const TStrings* dictDefaults, const TStrings* dbDefaults, bool executeImmediate);
    QString SetFieldDefault(const QString& fieldName, const QString& tableName, const QString& defaultValue);
    QString DropFieldDefault(const QString& fieldName, const QString& tableName);
    void CommitAndRestartTransaction(bool restart);

    // A statement of the run: nothing is executed or scripted when the
    // builder has no text for the dialect (a warning names the kind and the
    // object); otherwise it is executed when `execute` is set (a failure
    // raises EDatabaseError) and added to the script. False when there was
    // no statement.
    bool RunStatement(const QString& kind, const QString& objectName, const QString& sql, bool execute);
    // The same for a builder that executes itself.
    bool RunBuilder(const QString& kind, const QString& objectName, const std::function<QString(bool)>& builder,
                    bool execute);

    // Whole database and data transfer.
    bool DeleteDB(bool forPersaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                  const TPzProgressEvent& progressEvent);
    bool EmptyDB(bool forPersaObjects, bool updateRelations, bool updateTriggers, bool executeImmediate,
                 const TPzProgressEvent& progressEvent);
    void EmptySQLTable(const QString& tableName);
    void DeleteSQLTable(const QString& tableName, bool executeImmediate);
    bool ExportXMLTablesFromDB(const QString& dataPumpPath, bool executeImmediate,
                               const TPzProgressEvent& progressEvent);
    bool ImportXMLTablesIntoDB(bool forPersaObjects, bool updateRelations, bool updateTriggers,
                               const QString& dataPumpPath, TPzAppendMode appendMode, bool executeImmediate,
                               const TPzProgressEvent& progressEvent, const TPzProgressEvent& detailProgressEvent);
    void ExportToClientDataSet(const QString& tableName, const QString& fileName);
    bool ImportFromClientDataSet(const QString& fileName, TPzAppendMode appendMode, TFDConnection* connection,
                                 bool raiseError, const TPzProgressEvent& progressEvent);
    void LoadTableData(TClientDataSet* target, const QString& tableName);
    bool CopyTableData(const QString& tableName, TDataSet* source, TPzAppendMode appendMode,
                       TFDConnection* connection, const TPzProgressEvent& progressEvent);
    void UpdateTableZeroDates(const QString& className, const QString& physicalName, bool forPersaObjects,
                              bool multilanguage, bool blobStreamingXML);
    // ExcludedNames: a ";"-list of whole field names, ignoring case.
    bool UpdateZeroDateFields(const QString& tableName, const TFieldDefs& dictFields, const TFieldDefs& dbFields,
                              const QString& excludedNames, bool report);
    bool UpgradeDatabaseStructure(TUpgradeMode upgradeMode, bool forPersaObjects, bool multiLanguage,
                                  bool blobStreamingXML, bool executeImmediate, const QString& singleTable,
                                  const QString& singleModule, const QString& activeCompany,
                                  const TPzProgressEvent& progressEvent);
    QString GetDbVersion(const QString& configTableName, const QString& versionFieldName);
    QString GetTablesToCopyPathDelim() const;
    QString GetTablesToReplacePathDelim() const;
    QString GetTablesTranslatedPathDelim() const;
    // The catalog's spelling of a table name (ignoring case), or empty.
    QString CatalogTableName(const QString& name);

    // A hook for tests: called with the step name of a table rebuild
    // before the step runs; it may raise to simulate a failure there.
    std::function<void(const QString& step)> OnRebuildStep;

protected:
    void StartTransaction();
    void Commit();
    void Rollback();

private:
    bool RebuildTable(const QString& physicalName, const QString& tablespace, const TFieldDefs& dbFields,
                      const TIndexDefs& dbIndexes, const TStrings& dbDefaults, const TFieldDefs& dictFields,
                      const TStrings& dictDefaults, bool executeImmediate, const TPzProgressEvent& progressEvent);
    void ApplyIndexes(const QString& physicalName, const TIndexDefs& dictIndexes, const TIndexDefs& dbIndexes,
                      bool rebuilt, bool executeImmediate);
    void CommitPoint(bool executeImmediate);
    int CountRows(const QString& tableName);

    QString FDbConnectionName;
    TStringList FLogResult;
    TStringList FSQLScript;
    QString FConnectionIniFileName;
    bool FtbTabelleScrolling = false;
    int FErrors = 0;
    int FWarnings = 0;
    QString FDictionaryDir;
    QString FSQLScriptSeparator = QStringLiteral(";");
    QString FMetadataSchema;
    TFDSchemaSnapshot FSchema;
    bool FSchemaValid = false;
    QSet<QString> FStaleTables;
    QHash<QString, int> FTableRows; // by upper-cased name; the first spelling
    QHash<QString, QVector<int>> FColumnRows, FIndexRows, FIndexColumnRows;
    QHash<int, QSet<QString>> FCatalogNames; // by kind, upper-cased, once read
    // Whether SetFieldDefault and DropFieldDefault reach the database.
    bool FExecuteDefaults = true;
};

using TdmCVDBManagerFireDACClass = const TClassInfo*;
// The manager class the workbench creates; nullptr until set.
void SetDBManagerClass(TdmCVDBManagerFireDACClass value);
TdmCVDBManagerFireDACClass DBManagerClass();
// A new manager of DBManagerClass owned by `owner`; EComponentError when
// no class is set.
TdmCVDBManagerFireDAC* CreateDBManager(TComponent* owner);

void RegisterDBStructureClasses();
