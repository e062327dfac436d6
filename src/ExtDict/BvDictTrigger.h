#pragma once

// Triggers of the external dictionary's tables (parts stored inside their
// table's file) and the stored lookup of their types.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"

#include <QStringList>

class TBvDictTable;
class TBvDictView;

class TBvDictTriggerType : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictTriggerType(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictTriggerType* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                            TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _Descriz = nullptr;

    QString Descriz() const { return _Descriz->GetValue(); }
    void SetDescriz(const QString& value) { _Descriz->SetValue(value); }
};

class TBvDictTrigger : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    explicit TBvDictTrigger(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}
    static TBvDictTrigger* Retrieve(const QString& objectId, bool createIfMissing = false, bool refresh = false,
                            TPersaConnector* connector = nullptr, TPersaAbstractObjectData* objectData = nullptr);

    TPersaString* _TrgLgTab = nullptr;
    TPersaString* _TrgName = nullptr;
    TPersaString* _TrgDesc = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaReference* _TrgAuto = nullptr;
    TPersaString* _TrgStLgTab = nullptr;
    TPersaString* _TrgStFld = nullptr;
    TPersaMemo* _TrgMsSql = nullptr;
    TPersaMemo* _TrgOracle = nullptr;
    TPersaMemo* _TrgDb2 = nullptr;
    TPersaMemo* _TrgIb = nullptr;
    TPersaMemo* _TrgCustomSql = nullptr;
    TPersaString* _TrgUserNot = nullptr;
    TPersaString* _TrgOracleFileName = nullptr;
    TPersaString* _TrgMsSqlFileName = nullptr;
    TPersaString* _TrgIBFileName = nullptr;
    TPersaString* _TrgDB2FileName = nullptr;
    TPersaString* _TrgStCond = nullptr;

    // The owner table's name, else the owner view's (empty without owner).
    QString TrgLgTab() const;
    void SetTrgLgTab(const QString& value) { _TrgLgTab->SetValue(value); }
    QString TrgName() const { return _TrgName->GetValue(); }
    void SetTrgName(const QString& value);
    QString TrgDesc() const { return _TrgDesc->GetValue(); }
    void SetTrgDesc(const QString& value) { _TrgDesc->SetValue(value); }
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString TrgStLgTab() const { return _TrgStLgTab->GetValue(); }
    void SetTrgStLgTab(const QString& value);
    QString TrgStFld() const { return _TrgStFld->GetValue(); }
    void SetTrgStFld(const QString& value);
    QString TrgMsSql() const { return _TrgMsSql->GetValue(); }
    void SetTrgMsSql(const QString& value) { _TrgMsSql->SetValue(value); }
    QString TrgOracle() const { return _TrgOracle->GetValue(); }
    void SetTrgOracle(const QString& value) { _TrgOracle->SetValue(value); }
    QString TrgDb2() const { return _TrgDb2->GetValue(); }
    void SetTrgDb2(const QString& value) { _TrgDb2->SetValue(value); }
    QString TrgIb() const { return _TrgIb->GetValue(); }
    void SetTrgIb(const QString& value) { _TrgIb->SetValue(value); }
    QString TrgCustomSql() const { return _TrgCustomSql->GetValue(); }
    void SetTrgCustomSql(const QString& value);
    QString TrgUserNot() const { return _TrgUserNot->GetValue(); }
    void SetTrgUserNot(const QString& value) { _TrgUserNot->SetValue(value); }
    QString TrgOracleFileName() const { return _TrgOracleFileName->GetValue(); }
    void SetTrgOracleFileName(const QString& value);
    QString TrgMsSqlFileName() const { return _TrgMsSqlFileName->GetValue(); }
    void SetTrgMsSqlFileName(const QString& value);
    QString TrgIBFileName() const { return _TrgIBFileName->GetValue(); }
    void SetTrgIBFileName(const QString& value);
    QString TrgDB2FileName() const { return _TrgDB2FileName->GetValue(); }
    void SetTrgDB2FileName(const QString& value);
    QString TrgStCond() const { return _TrgStCond->GetValue(); }
    void SetTrgStCond(const QString& value) { _TrgStCond->SetValue(value); }

    TBvDictTriggerType* TrgAuto() const;
    void SetTrgAuto(TBvDictTriggerType* value);
    TBvDictTable* OwnerTable() const;
    TBvDictView* OwnerView() const;

    bool isTriggerStoricizza() const;
    bool isTriggerAudit() const;
    bool isTriggerAuto() const;
    bool isTriggerInsteadOf() const;
    QString GetAzioneAuditing() const;
    QString GetTabellaTrigger() const;
    QStringList GetTriggerStoricoFieldNames() const;

    // The fields of a history trigger must be fields of its table, and its
    // history table must exist with the same columns (no blobs) for the
    // dialect.
    void VerificaTrigger(TDBType dbType);
    // The history table check alone, for SQL Server, unless SkipDictChecks.
    void CheckTriggerStorico();

    void CalcTrgValues();
    void CalcIdHelp(int trgNum);
    void AggiornaTrigger(bool autoStore);

    // The dialect's SQL: its file's text when a file is named (EInOutError
    // FILE_NOT_FOUND with the expanded name when it is missing), else the
    // inline text.
    QString GetMsSqlContent() const;
    QString GetOracleContent() const;
    QString GetDb2Content() const;
    QString GetIbContent() const;
    void SetMsSqlContent(const QString& value) { SetTrgMsSql(value); }
    void SetOracleContent(const QString& value) { SetTrgOracle(value); }
    void SetDb2Content(const QString& value) { SetTrgDb2(value); }
    void SetIbContent(const QString& value) { SetTrgIb(value); }
    bool GetIsExternal() const;

    void ClearComments();
    // Each dialect with a file name and inline SQL: the file takes the
    // text (written in Windows-1252 when it differs, created when missing)
    // and the inline copy is emptied. Every file is checked first.
    void WriteExternalFiles();
    QString GetCaption() const override;

protected:
    void BeforeStore() override;

private:
    QString triggerTypeId() const;
    void checkHistoryTable(TDBType dbType);
};
