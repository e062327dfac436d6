#pragma once

// The workspace of the workbench: the connection to the repository of the
// open dictionary folder and one object data set for every kind of
// dictionary object, which the windows bind to. Every post stores its
// object; there is no separate save step. The module also imports table
// structures, moves records and objects between modules, drives the unit
// and model generators and fills the second-language texts.

#include "DataModule.h"
#include "DataSet.h"
#include "PzClasses.h"

#include <QString>
#include <functional>
#include <memory>

class TCDSTranslator;
class TDataSource;
class TDictField;
class TDictModule;
class TDictScript;
class TDictStoredProc;
class TDictTable;
class TDictView;
class TField;
class TFieldDef;
class TFieldDefs;
class TFormTranslatorVCL;
class TIndexDef;
class TIndexDefs;
class TObjectList;
class TPersaConnector;
class TPersaCustomExposer;
class TPersaXMLConnector;
class TPzDataSource;
class TPzPersaExposer;
class TPzPersaSelector;
class TPzPOClass;
class TPzUnitMaker;
class TPzXMLFilesAccessor;
class TStringList;
class TSvgIconImageList;

// Asks the user for a module, `moduleName` preselected; true with the
// chosen name in `moduleName` after a confirmation.
using TSelectModuleEvent = std::function<bool(QString& moduleName)>;

class TdmTavorin : public TDataModule
{
    TAVORIN_CLASS_INFO

public:
    explicit TdmTavorin(TComponent* owner = nullptr);
    ~TdmTavorin() override;

    void ReadState(const QString& name) override;
    void AfterConstruction() override;

    // Components, connection first.
    TPzXMLFilesAccessor* faDictXML = nullptr;
    TPersaXMLConnector* icDictXML = nullptr;
    TPzPersaSelector* tbModels = nullptr;
    TPzPersaSelector* tbTables = nullptr;
    TPzPersaSelector* tbStoredProc = nullptr;
    TPzPersaSelector* tbViews = nullptr;
    TPzPersaSelector* tbScripts = nullptr;
    TPzPersaSelector* tbKind = nullptr;
    TPzPersaSelector* tbType = nullptr;
    TPzPersaSelector* tbTpTrigger = nullptr;
    TPzPersaSelector* tbtpScripts = nullptr;
    TPzPersaExposer* tbFields = nullptr;
    TPzPersaExposer* tbIndex = nullptr;
    TPzPersaExposer* tbRelations = nullptr;
    TPzPersaExposer* tbTriggers = nullptr;
    TPzPersaExposer* tbLayouts = nullptr;
    TPzDataSource* dsModels = nullptr;
    TPzDataSource* dsTables = nullptr;
    TPzDataSource* dsStoredProc = nullptr;
    TPzDataSource* dsViews = nullptr;
    TPzDataSource* dsScripts = nullptr;
    TPzDataSource* dsFields = nullptr;
    TPzDataSource* dsIndex = nullptr;
    TPzDataSource* dsRelations = nullptr;
    TPzDataSource* dsTriggers = nullptr;
    TPzDataSource* dsLayouts = nullptr;
    TPzDataSource* dsTbKind = nullptr;
    TPzDataSource* dsTbType = nullptr;
    TPzDataSource* dsTpTrigger = nullptr;
    TPzDataSource* dstpScripts = nullptr;
    TSvgIconImageList* SVGIconImageAction = nullptr;
    TSvgIconImageList* SVGIconImagePages = nullptr;
    TSvgIconImageList* SVGIconImageSideBar = nullptr;
    TSvgIconImageList* LanguageListCollection = nullptr;

    // ---- Repository
    // EPersaAccessError ERR_OPEN_DICTIONARY naming the folder and the cause
    // when the folder has no settings file or anything fails while opening;
    // the repository is closed then.
    // What the open passed over or found amiss, each named with its file
    // (see CheckDictionaryFolder); they are the log's messages too.
    void OpenXMLRepository(const QString& dictionaryDir);
    const QStringList& OpenWarnings() const { return FOpenWarnings; }
    void CloseXMLRepository();
    bool Connected() const;

    QString DictionaryDir() const;
    // A new folder: kept with a trailing delimiter, its settings read and
    // the table order set to its DEFAULTCLASSORDER.
    void SetDictionaryDir(const QString& value);

    TStringList* LogMessages() const { return FLogMessages.get(); }
    void ClearLogMessages();
    void AddLogError(const QString& text);
    TFormTranslatorVCL* FormTranslatorVCL();
    TObjectList* DictCacheList() const { return FDictCacheList.get(); }

    TDataSetNotifyEvent NotifyDataSetScroll;
    TDataSetNotifyEvent NotifyDataSetPost;
    TDataSetNotifyEvent NotifyDataSetDelete;
    // The module picker of the before-post handler; without one, nothing
    // is asked and the module stays empty.
    TSelectModuleEvent OnSelectModule;

    const QString& CurrentTableIndexField() const { return FCurrentTableIndexField; }
    void SetCurrentTableIndexField(const QString& value);
    bool ModuleFilterEnabled() const { return FModuleFilterEnabled; }
    void SetModuleFilterEnabled(bool value);
    const QString& TableFilter() const { return FTableFilter; }
    void SetTableFilter(const QString& value);
    QString ProjectName() const;
    int LastTableNumber() const;

    // Flags of bulk operations, set by the main window.
    bool Deleting = false;
    bool Modifying = false;
    bool Inserting = false;
    bool Computing = false;
    int LastFldNumFld = 0;
    QString LastLayLgName;

    // ---- Current objects
    TDictTable* CurrentTable() const;
    TDictModule* CurrentModule() const;
    TDictStoredProc* CurrentProc() const;
    TDictView* CurrentView() const;
    TDictScript* CurrentScripts() const;

    // ---- Editing and navigation
    void FullDisableControls();
    void FullEnableControls();
    void RefreshData();
    void RecordMove(bool up, TDataSet* dataSet);
    void CloneEditCurrentTable();
    // The current object moves to the module: afterwards it exists once, in
    // that module's folder and member list. A module that does not exist
    // is refused before anything changes; a store that fails leaves the old
    // file and membership as they were.
    void ChangeModuleOfCurrentTable(const QString& newModuleName);
    void ChangeModuleOfCurrentProcedure(const QString& newModuleName);
    void ChangeModuleOfCurrentViste(const QString& newModuleName);
    void ChangeModuleOfCurrentScripts(const QString& newModuleName);
    bool JumpToClass(const QString& className);
    void AssignIdHelp();
    void AggiornaIdproperty();
    bool UpdateContainersToVirtual(const TPzProgressEvent& progressEvent);

    bool isUpdatesPending() const;
    bool isTableGroupDataSet(const TDataSet* dataSet) const;
    bool isXMLRepositoryEmpty() const;
    bool isTriggerAuto() const;
    bool isLayoutObjectElenco() const;
    bool isLayoutObjectMappa() const;
    static QString DecodeTrueFalse(bool trueFalse);
    static void FLAGGetText(TField* sender, QString& text, bool displayText);
    void tbTriggersFldChange(TField* sender);
    QString GetClassName(const QString& tableName) const;
    bool GetTableDXLength(const QString& tableName, int& dxLength) const;

    // ---- Class import
    void AddNewTableDefinition(const QString& className, const QString& tableName, const QString& moduleName,
                               TFieldDefs* fieldDefs, TIndexDefs* indexDefs, int& lastTableNumber, bool replace,
                               const QString& parentClassName, TPersaConnector* externalConnector,
                               const TStrings* sqlDefaultValues = nullptr);
    // Between the two, AddNewTableDefinition leaves the tables' list as it
    // is; the end reads it again once when a table was imported. Nested
    // pairs count.
    void BeginTableImport();
    void EndTableImport();
    // `sqlDefaultValues`, when given, holds the column's default in the
    // database (as the manager reads it), empty for none.
    void AddFieldDefinition(TDictTable* dictTable, const TFieldDef* fieldDef, int& fieldPos,
                            const QString* sqlDefaultValue = nullptr);
    void AddIndexDefinition(const QString& tableName, const TIndexDef* indexDef);

    // ---- Generation
    bool GeneraPOUnits(const TPzProgressEvent& progressEvent, const QString& poChildClassPrefix,
                       const QString& dictionaryDir, const QString& dbLanguages);
    bool GeneraModelsZoppo(const TPzProgressEvent& progressEvent, const QString& zoppoDirectory);
    // The unit file of a module: the source path (a Windows path converted,
    // a missing trailing delimiter added; one starting with "." taken under
    // the dictionary folder) followed by the module name and ".pas"; the
    // dictionary folder without a source path. EDictionaryError for a
    // module name that is no identifier.
    static QString ModuleUnitFileName(const QString& dictionaryDir, const QString& sourcePath,
                                      const QString& moduleName);

    // ---- Second-language texts
    bool UpdateTranslations(const QString& className, const TPzProgressEvent& progressEvent, bool empty);
    void LoadTrxRepository(const QString& folder);
    // The machine translation used by UpdateTranslations (text, source and
    // target code): the translation client unless replaced.
    using TTranslateFunction = std::function<QString(const QString&, const QString&, const QString&)>;
    TTranslateFunction TranslateFunction;

private:
    friend class TdmTavorinAccess;
    // Reads the open tables' list again, the details let go first.
    void RereadTables();

    void CreateComponents();
    void CreatePersistentFields();
    void ApplyTableOrder();
    void TranslateFieldLabels();
    void ConnectEvents();
    void DetachDetails();
    void AttachDetails();
    // The stored lookup objects take the interface language's descriptions
    // in memory only: opening a dictionary rewrites none of their files.
    void TranslateStoredLookups();
    void CollectOpenWarnings();
    void ReapplyFilter(TDataSet* dataSet, bool filtered);
    void ModulesAfterScroll(TDataSet* dataSet);
    void TablesAfterScroll(TDataSet* dataSet);
    // A table not stored yet (a copy) whose class name another table holds
    // is refused by that name before its store would meet the other.
    void CheckUnstoredTableName();
    // A copy cancelled before it was ever stored leaves the tables' list,
    // and the table it was copied from is current again.
    void DropUnstoredTable();
    void OtherAfterScroll(TDataSet* dataSet);
    void AfterDetailPost(TDataSet* dataSet);
    void AfterDetailDelete(TDataSet* dataSet);
    void TablesFilterRecord(TDataSet* dataSet, bool& accept);
    void ModuleObjectsFilterRecord(TDataSet* dataSet, bool& accept);
    void TablesCompare(TObject* sender, TObject* object1, TObject* object2, int& compare);
    void BeforePostModuleObject(TDataSet* dataSet);
    void ChangeModuleOfCurrent(TPzPersaSelector* selector, const QString& newModuleName);
    QString CurrentModuleName() const;

    // While set, GenerateModuleUnit checks the module's unit and writes nothing.
    bool FCheckingUnits = false;
    bool GenerateModuleUnit(const TPzProgressEvent& progressEvent, const QString& moduleName,
                            const QString& outputFile, const QString& moduleChildUnitPrefix,
                            const QString& childClassPrefix, const QString& dbLanguages);
    // Logs a line for each class named by the module's classes whose unit the
    // module's interface uses leave out (the unit written would not compile).
    void LogUnitsMissingFromUses(const QString& moduleName, const QString& interfaceUses,
                                 const QString& childClassPrefix,
                                 const QList<QPair<QString, QStringList>>& namedClasses);
    void AddAttributeDescriptor(TPzPOClass* poClass, TDictTable* table, TDictField* field,
                                const QString& physicalName, const QString& attributeName, bool isInherited,
                                bool hidden, bool required, bool getOnly, bool readOnly, int helpContext,
                                int translate, bool defaultTrx, int trxLang);
    void AllowModel(const QString& tableName, bool& allow);

    std::unique_ptr<TStringList> FLogMessages;
    QStringList FOpenWarnings;
    std::unique_ptr<TObjectList> FDictCacheList;
    TFormTranslatorVCL* FFormTranslatorVCL = nullptr;
    QString FCurrentTableIndexField;
    bool FModuleFilterEnabled = false;
    QString FTableFilter;
    TFieldType FCompareDataType = TFieldType::ftUnknown;
    bool FCompareByType = false;
    int IDHelpRel = 0;
    int FLastTableNumber = 0;
    int FTableImportDepth = 0;
    bool FTablesImported = false;
    QString FCloneSourceId;
    bool FFieldsCreated = false;
};

// The program's workspace: the first data module made, until it is freed.
extern TdmTavorin* dmTavorin;

// Persistent fields for `dataSet` from "Name Kind[Size] Caption" entries
// separated by '|' (S string, I large integer, F float, B Boolean, M memo,
// D date-time), as the workspace makes its own.
void MakePersistentFields(TPersaCustomExposer* dataSet, const char* fields);


void RegisterWorkspaceClasses();

// Messages of the workspace's own checks.
namespace DTavorinMessages {
// A module class derived from a child class of its own module.
QString ERR_BASE_CLASSE_FIGLIA();
// A module or child unit whose name is no identifier.
QString ERR_NOME_UNIT_NON_VALIDO();
} // namespace DTavorinMessages
