#pragma once

// Tables of the external dictionary: one stored object per table under the
// storage name "TABLES", owning its fields, indexes, relations and
// triggers, which are stored inside the table's file.

#include "BvDictField.h"
#include "BvDictIndex.h"
#include "BvDictTrigger.h"
#include "PersaContainer.h"

#include <functional>
#include <vector>

class TClientDataSet;
class TFieldDefs;
class TIndexDef;
class TIndexDefs;
class TStrings;

// A list of column descriptions, one per field in the table's order.
using TBvDictFieldDefList = std::vector<TBvDictFieldDef>;

// The question the store of a table asks when a mirrored table is out of
// line with it (answer true for Yes). Without a hook the answer is No.
using TBvQuestionHook = std::function<bool(const QString& message)>;
void SetExtDictQuestionHook(TBvQuestionHook hook);
bool AskExtDictQuestion(const QString& message);

// The SQL text of a default value for a column of that type and dialect.
// Accepted are values the rules quote, a number, a recognised keyword, an
// SQL string literal and an "=" expression of names, numbers, blanks, dots,
// commas and brackets; any other value raises EBvPersaError naming the
// field and the value.
QString GetDefaultValueSQL(TDBType dbType, const QString& defaultValue, int dataType,
                           const QString& fieldName = QString());

// With the setting CleanComments on: quotes become blanks and, when asked,
// lines (after the first) that are only the marker go. Whether Dest differs.
bool CleanCommentText(const QString& source, QString& dest, bool dropMarkerLines, const QString& marker);

// Runs "SELECT * FROM <className>" on the connector and calls `visit` with
// each object in query order until it answers false.
void ForEachBvObject(TPersaConnector* connector, const QString& className,
                     const std::function<bool(TPersaObject*)>& visit);

class TBvDictTable : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictTable(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictTable* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                                  TPersaConnector* connector = nullptr,
                                  TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _TabLgName = nullptr;
    TPersaInteger* _Id_help = nullptr;
    TPersaString* _TabDesc = nullptr;
    TPersaString* _TabDescITA = nullptr;
    TPersaString* _TabDescENG = nullptr;
    TPersaString* _TabDescDEU = nullptr;
    TPersaString* _TabDescESP = nullptr;
    TPersaString* _TabDescFRA = nullptr;
    TPersaString* _TabDescPTG = nullptr;
    TPersaString* _TabDescRUS = nullptr;
    TPersaString* _TabDescJPN = nullptr;
    TPersaString* _TabDescROM = nullptr;
    TPersaString* _TabDescUKR = nullptr;
    TPersaString* _TabGroup = nullptr;
    TPersaBoolean* _TabCache = nullptr;
    TPersaBoolean* _TabInMem = nullptr;
    TPersaMemo* _TimRecords = nullptr;
    TPersaMemo* _Note = nullptr;
    TPersaParts* _DictFields = nullptr;
    TPersaParts* _DictIndexes = nullptr;
    TPersaParts* _DictRelations = nullptr;
    TPersaParts* _DictTriggers = nullptr;
    TPersaBoolean* _TemporaryTable = nullptr;
    TPersaString* _TemporaryTableName = nullptr;
    TPersaString* _FreezeTableName = nullptr;
    TPersaString* _FeTableName = nullptr;

    QString TabLgName() const { return _TabLgName->GetValue(); }
    void SetTabLgName(const QString& value);
    int Id_help() const { return _Id_help->GetValue(); }
    void SetId_help(int value);
    QString TabDesc() const { return _TabDesc->GetValue(); }
    void SetTabDesc(const QString& value) { _TabDesc->SetValue(value); }
    QString TabDescITA() const { return _TabDescITA->GetValue(); }
    void SetTabDescITA(const QString& value) { _TabDescITA->SetValue(value); }
    QString TabDescENG() const { return _TabDescENG->GetValue(); }
    void SetTabDescENG(const QString& value) { _TabDescENG->SetValue(value); }
    QString TabDescDEU() const { return _TabDescDEU->GetValue(); }
    void SetTabDescDEU(const QString& value) { _TabDescDEU->SetValue(value); }
    QString TabDescESP() const { return _TabDescESP->GetValue(); }
    void SetTabDescESP(const QString& value) { _TabDescESP->SetValue(value); }
    QString TabDescFRA() const { return _TabDescFRA->GetValue(); }
    void SetTabDescFRA(const QString& value) { _TabDescFRA->SetValue(value); }
    QString TabDescPTG() const { return _TabDescPTG->GetValue(); }
    void SetTabDescPTG(const QString& value) { _TabDescPTG->SetValue(value); }
    QString TabDescRUS() const { return _TabDescRUS->GetValue(); }
    void SetTabDescRUS(const QString& value) { _TabDescRUS->SetValue(value); }
    QString TabDescJPN() const { return _TabDescJPN->GetValue(); }
    void SetTabDescJPN(const QString& value) { _TabDescJPN->SetValue(value); }
    QString TabDescROM() const { return _TabDescROM->GetValue(); }
    void SetTabDescROM(const QString& value) { _TabDescROM->SetValue(value); }
    QString TabDescUKR() const { return _TabDescUKR->GetValue(); }
    void SetTabDescUKR(const QString& value) { _TabDescUKR->SetValue(value); }
    QString TabGroup() const { return _TabGroup->GetValue(); }
    void SetTabGroup(const QString& value);
    bool TabCache() const { return _TabCache->GetValue(); }
    void SetTabCache(bool value);
    bool TabInMem() const { return _TabInMem->GetValue(); }
    void SetTabInMem(bool value);
    QString TimRecords() const { return _TimRecords->GetValue(); }
    void SetTimRecords(const QString& value) { _TimRecords->SetValue(value); }
    QString Note() const { return _Note->GetValue(); }
    void SetNote(const QString& value) { _Note->SetValue(value); }
    bool TemporaryTable() const { return _TemporaryTable->GetValue(); }
    void SetTemporaryTable(bool value) { _TemporaryTable->SetValue(value); }
    QString TemporaryTableName() const { return _TemporaryTableName->GetValue(); }
    void SetTemporaryTableName(const QString& value) { _TemporaryTableName->SetValue(value); }
    QString FreezeTableName() const { return _FreezeTableName->GetValue(); }
    void SetFreezeTableName(const QString& value) { _FreezeTableName->SetValue(value); }
    QString FeTableName() const { return _FeTableName->GetValue(); }
    void SetFeTableName(const QString& value) { _FeTableName->SetValue(value); }

    bool HasRelationships() const { return DictRelationCount() > 0; }
    // Whether some module lists the table (reads every module).
    bool InModule() const;

    // Fields. Add takes over the caller's reference.
    int AddDictField(TBvDictField* field);
    void InserTBvDictField(int index, TBvDictField* field);
    void DeleteDictField(int index);
    int RemoveDictField(TBvDictField* field);
    int IndexOfDictField(TBvDictField* field) const;
    void ClearDictFields();
    TBvDictField* GeTBvDictFields(int index) const;
    void SeTBvDictFields(int index, TBvDictField* field);
    int DictFieldCount() const;
    // Indexes.
    int AddDictIndex(TBvDictIndex* index);
    void InserTBvDictIndex(int index, TBvDictIndex* item);
    void DeleteDictIndex(int index);
    int RemoveDictIndex(TBvDictIndex* item);
    int IndexOfDictIndex(TBvDictIndex* item) const;
    void ClearDictIndexes();
    TBvDictIndex* GeTBvDictIndexes(int index) const;
    void SeTBvDictIndexes(int index, TBvDictIndex* item);
    int DictIndexesCount() const;
    // Relations.
    int AddDictRelation(TBvDictRelation* item);
    void InserTBvDictRelation(int index, TBvDictRelation* item);
    void DeleteDictRelation(int index);
    int RemoveDictRelation(TBvDictRelation* item);
    int IndexOfDictRelation(TBvDictRelation* item) const;
    void ClearDictRelations();
    TBvDictRelation* GeTBvDictRelations(int index) const;
    void SeTBvDictRelations(int index, TBvDictRelation* item);
    int DictRelationCount() const;
    // Triggers.
    int AddDictTrigger(TBvDictTrigger* item);
    void InserTBvDictTrigger(int index, TBvDictTrigger* item);
    void DeleteDictTrigger(int index);
    int RemoveDictTrigger(TBvDictTrigger* item);
    int IndexOfDictTrigger(TBvDictTrigger* item) const;
    void ClearDictTriggers();
    TBvDictTrigger* GeTBvDictTriggers(int index) const;
    void SeTBvDictTriggers(int index, TBvDictTrigger* item);
    int DictTriggerCount() const;

    // Lookups by name (ASCII case ignored), nullptr when none.
    TBvDictField* GetFieldByName(const QString& fieldName) const;
    TBvDictIndex* GetIndexByName(const QString& indexName) const;
    TBvDictRelation* GetRelationByName(const QString& relationName) const;
    TBvDictTrigger* GetTriggerByName(const QString& triggerName) const;
    TBvDictIndex* GetPrimaryKey() const;
    // The table with the upper-cased name on the connector (the default
    // one when none is given); the caller owns the reference.
    static TBvDictTable* GetTableByName(const QString& tableName, TPersaConnector* connector = nullptr);

    int GetLastFieldNumber() const;
    void SortFields();
    void RinumeraCampi(int step);

    static int GetLastIDHelp(TPersaConnector* connector);
    void CalcIdHelp();
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera);
    // EBvPersaError when another object of the dictionary bears the name.
    static void VerificaDuplicazioneNome(TPersaConnector* connector, const QString& nome, const TPersaObject* oggetto);

    bool IsCampoChiave(const QString& fieldName) const;
    static QString GetCampiChiave(const QString& tableName, TPersaConnector* connector = nullptr);
    bool IsRelatedWith(const TBvDictTable* externalTable) const;
    // Whether a history trigger of a stored table copies into this table;
    // sourceDictTable gets that trigger's table (the caller owns the
    // reference), nullptr when none.
    bool IsTabellaStorica(TBvDictTable*& sourceDictTable) const;

    // Passes over every stored table of the connector.
    static void VerificaRelazioni(TPersaConnector* connector);
    static void VerificaTriggers(TPersaConnector* connector);
    static void AggiornaTriggers(TPersaConnector* connector);
    static void SetCDCMPANYAtFirstPos(TPersaConnector* connector);

    void GetFieldsDescription(TStrings* fieldsDescription) const;
    void CheckPKFieldsAsRequired();
    void CheckBooleanFieldsAsRequired();
    void UpdatePKOrder() {}
    void ClearComments();

    // Fills the table from a document of the older product: the simple
    // attributes and the fields only, directly and unchecked. A table so
    // filled is partly loaded: its Store raises, so its indexes, relations
    // and triggers are never lost from its file.
    bool CustomLoadXMLFile(const TBvXMLNode& document, const QString& objectId);
    bool PartlyLoaded() const { return FPartlyLoaded; }

    QString GetCaption() const override;

    // ---- Structure services ----

    // The columns of the table named (upper-cased) for the dialect, blobs
    // and memos left out without getBlobs; TABELLA_NON_ESISTE when there
    // is no such table.
    static void GetCampiTabella(TDBType dbType, const QString& tableName, TBvDictFieldDefList& campiTabella,
                                bool getBlobs, TPersaConnector* connector = nullptr);
    // The same from this table's fields as they are in memory.
    void FillCampiTabella(TDBType dbType, TBvDictFieldDefList& campiTabella, bool getBlobs) const;
    static QString GetCampiTabellaStr(const TBvDictFieldDefList& campiTabella);
    static bool CheckStruttureIdentiche(const TBvDictFieldDefList& fieldDefs1, const TBvDictFieldDefList& fieldDefs2,
                                        QString& errorString, bool isTable2TemporaryTable);
    static bool CheckFieldDefIdentico(const TBvDictFieldDef& fieldDef1, const TBvDictFieldDef& fieldDef2,
                                      QString& errorString);

    bool CheckTabellaTemporaneaCongruente(QString& errorString) const;
    bool CheckTabellaFreezeCongruente(QString& errorString) const;
    bool CheckTabellaFeCongruente(QString& errorString) const;
    // Copies the source's fields into the table in the source's order; the
    // table's own fields past the source's count stay after them. Stores
    // the table.
    static void ClonaStrutturaTabella(TBvDictTable* table, const TBvDictTable* sourceTable);
    QString GetFieldNamesText() const;

    void GeTBvDictTableDefinition(TDBType dbType, TClientDataSet* cdsToStoreDefs, TStrings* defaultValues,
                                  TStrings* autoIncFields, std::vector<TIndexDef*>& clusteredIndexes,
                                  const QString& tableSuffix, bool isSingleModuleWithRowGuid) const;
    void GetFields(TDBType dbType, TFieldDefs& fieldDefs, TStrings* defaultValues, TStrings* autoIncFields,
                   bool isSingleModuleWithRowGuid) const;
    void GetIndexes(TFieldDefs& fieldDefs, TIndexDefs& indexDefs, std::vector<TIndexDef*>& clusteredIndexes,
                    const QString& tableSuffix, bool isSingleModuleWithRowGuid) const;
    static void GeTBvDictFieldDef(const TBvDictField* dictField, TDBType dbType, TFieldDef* fieldDef,
                                  const QString& name);

    // The used fields (names on lines or separated by ";" or ",") formatted
    // with their SQL types; the model is left as it is.
    QString BuildFieldListAndTypes(const QString& fieldUsed, const QString& formatStr, const QString& separator,
                                   TDBType dbType, bool formParams, bool includeSizePrecision,
                                   bool forceTableFieldType, bool excludeCdCmpany) const;
    static QString GetCampiChiaveAsString(TDBType dbType, const QString& tableName, const QString& tableAlias,
                                          const QString& operatoreConcatenazione,
                                          TPersaConnector* connector = nullptr);

    // EBvPersaError naming the name and the table unless the name may go
    // into generated SQL.
    void CheckSQLName(const QString& name) const;

protected:
    void BeforeStore() override;
    void AfterStore() override;

private:
    // The congruence step of the store: asks and collects the mirrored
    // tables to bring in line once this table is stored.
    void CheckMirroredTables();

    bool FPartlyLoaded = false;
    std::vector<TPersaObjectPtr<TBvDictTable>> FPendingMirrors;
};
