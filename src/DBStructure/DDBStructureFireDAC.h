#pragma once

// The database manager of the workbench: the dictionary decides which
// tables, views, stored procedures, relations, triggers and scripts the
// database must have, and the manager brings the database there, with the
// script of every statement and the log of every failure.

#include "DCVDbManagerFireDAC.h"

#include <QSet>
#include <memory>

class TPersaConnector;
class TPersaQuery;
class TDictScript;
class TDictTable;

class TdmDBStructureFireDAC : public TdmCVDBManagerFireDAC
{
    TAVORIN_CLASS_INFO

public:
    explicit TdmDBStructureFireDAC(TComponent* owner = nullptr);

    // The connector over the dictionary repository (not owned).
    TPersaConnector* DictionaryConnector() const { return FDictionaryConnector; }

    bool IsPhysicalTable(const QString& tableName, TDictTable* dictTable) override;
    // Fills the given definitions (and defaults) with the table's expected
    // structure.
    void LoadTableDefinition(const QString& className, const QString& physicalName, TFieldDefs& fieldDefs,
                             TIndexDefs& indexDefs, TStrings& sqlDefaultValues, bool forPersaObjects,
                             bool multilanguage, bool blobStreamingXML) override;
    bool IsDictionaryView(const QString& name) override;
    bool IsDictionaryStoredProc(const QString& name) override;
    // `customObject` must be the dictionary's TPersaConnector (EInvalidCast
    // otherwise).
    void SetDictionaryParams(const QString& dictionaryDir, const QString& iniFileName, TObject* customObject) override;
    void ImportaTabella(const QString& tableName, const QString& moduleName) override;
    bool VerifyDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML, const QString& onlyTable,
                  const QString& onlyModule, const QString& activeCompany,
                  const TPzProgressEvent& progressEvent) override;
    bool UpdateZeroDatesToNullDB(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                                 const TPzProgressEvent& progressEvent) override;
    bool GetReadOnlyTablesData(bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                               const TPzProgressEvent& progressEvent) override;
    bool ComputeViews(bool dropView, bool createView, bool executeImmediate, const QString& singleModule,
                      const QString& activeCompany, const TPzProgressEvent& progressEvent) override;
    bool ComputeStoredProc(bool dropSP, bool createSP, bool onlySysSP, bool executeImmediate,
                           const QString& singleModule, const QString& activeCompany,
                           const TPzProgressEvent& progressEvent) override;
    bool CreateDB(TUpgradeMode upgradeMode, bool forPersaObjects, bool multilanguage, bool blobStreamingXML,
                  const TCreateDBOptions& options, bool executeImmediate, const QString& onlyTable,
                  const QString& onlyModule, const QString& activeCompany,
                  const TPzProgressEvent& progressEvent) override;
    bool ComputeRelations(bool dropRelation, bool createRelation, bool forPersaObjects, bool executeImmediate,
                          const QString& onlyTable, const QString& onlyModule, const QString& activeCompany,
                          const TPzProgressEvent& progressEvent) override;
    bool ComputeTriggers(bool dropTrigger, bool createTrigger, bool executeImmediate, const QString& onlyTable,
                         const QString& onlyModule, const QString& activeCompany,
                         const TPzProgressEvent& progressEvent) override;
    bool ComputePORelations(const QString& tableName, bool dropRelation, bool createRelation, bool executeImmediate,
                            const QString& onlyTable, const QString& onlyModule,
                            const QString& activeCompany) override;
    void CreateSingleView(const QString& viewName, bool executeImmediate) override;
    void CreateSingleSP(const QString& spName, bool executeImmediate) override;
    int GetTablesCount() override;
    int GetViewsCount() override;
    int GetStoredProcCount() override;
    int GetScriptsCount() override;
    bool isModuleActive(const QString& moduleName, const QString& activeCompany) override;
    bool isModuleUsePrimaryKey(const QString& moduleName);

    // The dictionary scripts of one type ("BCD", "BCT", "ACT", "ACD"); with
    // a table only those whose ScriptObject is that table. False on a stop.
    bool ExecuteScriptsOfType(const QString& scriptType, const QString& onlyModule, const QString& onlyTable,
                              const QString& activeCompany, TDictTable* table, bool executeImmediate,
                              const TPzProgressEvent& progressEvent);
    void ExecuteDictScript(TDictScript* script, bool executeImmediate);
    // Each statement of the text is executed (when asked) and scripted; the
    // first failure raises.
    void ExecuteScriptText(const QString& name, const QString& text, bool executeImmediate);

private:
    std::unique_ptr<TPersaQuery> OpenDictQuery(const QString& className);
    // The module, table and company filters of the table passes.
    bool PassesFilters(TDictTable* table, const QString& onlyTable, const QString& onlyModule,
                       const QString& activeCompany);
    // The dialect index of the dictionary's texts: NexusDB takes the
    // InterBase texts.
    int TextDialect() const;
    bool ComputeTableRelations(TDictTable* table, bool dropRelation, bool createRelation, bool executeImmediate,
                               const TPzProgressEvent& progressEvent);
    bool ComputeTablePORelations(TDictTable* table, bool dropRelation, bool createRelation, bool executeImmediate);
    bool ComputeTableTriggers(TDictTable* table, bool dropTrigger, bool createTrigger, bool executeImmediate,
                              const TPzProgressEvent& progressEvent);
    // The triggers a drop pass has dropped already (upper case): a name the
    // dictionary gives twice is dropped once, in the script as when executed.
    QSet<QString> FDroppedTriggers;
    void ApplyTableTrigger(TDictTable* table, const QString& triggerName, const QString& body, bool dropTrigger,
                           bool createTrigger, bool executeImmediate);
    // The framework's user table gets its system flags (scripted; only when
    // the table and its columns exist).
    void UpdateSystemUsers(bool executeImmediate);

    TPersaConnector* FDictionaryConnector = nullptr;
    // The table a verify is comparing, as its table query read it: its
    // expected structure is built from it instead of reading its file again.
    TDictTable* FTableInHand = nullptr;
};
