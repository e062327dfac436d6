#pragma once

// Views of the external dictionary (one stored object per view, its
// triggers kept inside its file) and the check-store layer of a table: an
// Oracle view over the table, the view's three INSTEAD OF triggers and the
// table's check, store and apply procedures, created and refreshed from the
// SQL templates of the installation.

#include "BvDictTrigger.h"
#include "PersaContainer.h"

class TBvDictView : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    static constexpr int HelpLowest = 999800000;
    static constexpr int HelpHighest = 999899999;

    explicit TBvDictView(TPersaConnector* connector = nullptr)
        : TBvPersaObject(connector)
    {
    }
    static TBvDictView* Retrieve(const QString& objectId, bool createIfMissing = false,
                                 bool refresh = false, TPersaConnector* connector = nullptr,
                                 TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _ViLgName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _ViDesc = nullptr;
    TPersaString* _ViLgAls = nullptr;
    TPersaMemo* _ViMsSql = nullptr;
    TPersaMemo* _ViOracle = nullptr;
    TPersaMemo* _ViDb2 = nullptr;
    TPersaMemo* _ViIb = nullptr;
    TPersaParts* _DictTriggers = nullptr;

    QString ViLgName() const { return _ViLgName->GetValue(); }
    // Required; upper-cased, checked by the view-name check and the
    // dictionary-wide duplicate check, then stored and made the Id.
    void SetViLgName(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    // A value other than 0 must lie in 999800000..999899999.
    void SetId_Help(int value);
    QString ViDesc() const { return _ViDesc->GetValue(); }
    void SetViDesc(const QString& value) { _ViDesc->SetValue(value); }
    QString ViLgAls() const { return _ViLgAls->GetValue(); }
    void SetViLgAls(const QString& value);
    QString ViMsSql() const { return _ViMsSql->GetValue(); }
    void SetViMsSql(const QString& value) { _ViMsSql->SetValue(value); }
    QString ViOracle() const { return _ViOracle->GetValue(); }
    void SetViOracle(const QString& value) { _ViOracle->SetValue(value); }
    QString ViDb2() const { return _ViDb2->GetValue(); }
    void SetViDb2(const QString& value) { _ViDb2->SetValue(value); }
    QString ViIb() const { return _ViIb->GetValue(); }
    void SetViIb(const QString& value) { _ViIb->SetValue(value); }
    bool InModule() const;

    // Triggers. Add takes over the caller's reference.
    int AddDictTrigger(TBvDictTrigger* item);
    void InserTBvDictTrigger(int index, TBvDictTrigger* item);
    void DeleteDictTrigger(int index);
    int RemoveDictTrigger(TBvDictTrigger* item);
    int IndexOfDictTrigger(TBvDictTrigger* item) const;
    void ClearDictTriggers();
    TBvDictTrigger* GeTBvDictTriggers(int index) const;
    void SeTBvDictTriggers(int index, TBvDictTrigger* item);
    int DictTriggerCount() const;
    // The first trigger of that name (ASCII case ignored), nullptr when none.
    TBvDictTrigger* GetTriggerByName(const QString& triggerName) const;

    static int GetLastIDHelp(TPersaConnector* connector);
    int GetLastIDHelpTrigger() const;
    // Numbers an unnumbered view, unless SkipDictChecks.
    void CalcIdHelp();
    static void CalcTuttiIdHelp(TPersaConnector* connector, bool azzera);

    // The view's SQL by dialect; empty for TDbUNKNOW.
    QString GetViewContent(TDBType dbType) const;
    QString GetCaption() const override;
    void ClearComments();

    // The view over `tableName` from the template "VIEW_TABLE_" + dialect
    // name, with the fields of `fieldList` (one name per line). Stored for
    // SQL Server and Oracle only, and only when it differs; whether it was
    // stored. Every name is checked before anything changes.
    bool ApplyTableViewTemplate(TDBType dbType, const QString& tableName, const QString& fieldList);

protected:
    void BeforeStore() override;
};

class TBvDictViewCheckStore : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    // The stored size of TableName, below the 30 characters of a table name.
    static constexpr int TableNameSize = 20;
    static constexpr int HelpFirst = 999500001;

    explicit TBvDictViewCheckStore(TPersaConnector* connector = nullptr)
        : TBvPersaObject(connector)
    {
    }

    TPersaString* _ViewName = nullptr;
    TPersaString* _TableName = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaString* _Trigger_Insert = nullptr;
    TPersaString* _Trigger_Update = nullptr;
    TPersaString* _Trigger_Delete = nullptr;
    TPersaString* _StoredProc_Check = nullptr;
    TPersaString* _StoredProc_Store = nullptr;
    TPersaString* _StoredProc_Apply = nullptr;
    TPersaMemo* _FieldsUsed = nullptr;

    QString ViewName() const { return _ViewName->GetValue(); }
    // Required; upper-cased; a changed name passes the view-name check and
    // becomes the Id.
    void SetViewName(const QString& value);
    QString TableName() const { return _TableName->GetValue(); }
    // Required; upper-cased, at most TableNameSize characters, a table of
    // the external dictionary (unless SkipDictChecks); a changed name fills
    // the default names that are still empty and the field list.
    void SetTableName(const QString& value);
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString Trigger_Insert() const { return _Trigger_Insert->GetValue(); }
    void SetTrigger_Insert(const QString& value) { _Trigger_Insert->SetValue(value); }
    QString Trigger_Update() const { return _Trigger_Update->GetValue(); }
    void SetTrigger_Update(const QString& value) { _Trigger_Update->SetValue(value); }
    QString Trigger_Delete() const { return _Trigger_Delete->GetValue(); }
    void SetTrigger_Delete(const QString& value) { _Trigger_Delete->SetValue(value); }
    QString StoredProc_Check() const { return _StoredProc_Check->GetValue(); }
    void SetStoredProc_Check(const QString& value) { _StoredProc_Check->SetValue(value); }
    QString StoredProc_Store() const { return _StoredProc_Store->GetValue(); }
    void SetStoredProc_Store(const QString& value) { _StoredProc_Store->SetValue(value); }
    QString StoredProc_Apply() const { return _StoredProc_Apply->GetValue(); }
    void SetStoredProc_Apply(const QString& value) { _StoredProc_Apply->SetValue(value); }
    QString FieldsUsed() const { return _FieldsUsed->GetValue(); }
    void SetFieldsUsed(const QString& value) { _FieldsUsed->SetValue(value); }

    static int GetLastIDHelp(TPersaConnector* connector);
    void CalcIdHelp();

    // Creates or refreshes the view, its three triggers and the three
    // procedures (files through onGetSpFileName); every name is checked
    // before any of them changes. Running it again finds the same objects
    // by their names.
    void UpdateObjects(const TGetFileNameEvent& onGetSpFileName);

protected:
    void AfterStore() override;

private:
    void fillDefaultNames();
    // FieldsUsed, or every field of the table while it is blank.
    QString fieldListToUse() const;
    void viewStep();
    void triggerStep(const QString& typeId, const QString& triggerName);
    void procedureStep(const QString& procName, const QString& checkName, const QString& prefix,
                       const TGetFileNameEvent& onGetSpFileName, TSpType kind);
};
