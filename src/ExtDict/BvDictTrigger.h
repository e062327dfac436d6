#pragma once

// Triggers of the external dictionary's tables (parts stored inside their
// table's file) and the stored lookup of their types.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaComplex.h"

class TBvDictTable;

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

    QString TrgLgTab() const { return _TrgLgTab->GetValue(); }
    void SetTrgLgTab(const QString& value) { _TrgLgTab->SetValue(value); }
    QString TrgName() const { return _TrgName->GetValue(); }
    void SetTrgName(const QString& value) { _TrgName->SetValue(value); }
    QString TrgDesc() const { return _TrgDesc->GetValue(); }
    void SetTrgDesc(const QString& value) { _TrgDesc->SetValue(value); }
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString TrgStLgTab() const { return _TrgStLgTab->GetValue(); }
    void SetTrgStLgTab(const QString& value) { _TrgStLgTab->SetValue(value); }
    QString TrgStFld() const { return _TrgStFld->GetValue(); }
    void SetTrgStFld(const QString& value) { _TrgStFld->SetValue(value); }
    QString TrgMsSql() const { return _TrgMsSql->GetValue(); }
    void SetTrgMsSql(const QString& value) { _TrgMsSql->SetValue(value); }
    QString TrgOracle() const { return _TrgOracle->GetValue(); }
    void SetTrgOracle(const QString& value) { _TrgOracle->SetValue(value); }
    QString TrgDb2() const { return _TrgDb2->GetValue(); }
    void SetTrgDb2(const QString& value) { _TrgDb2->SetValue(value); }
    QString TrgIb() const { return _TrgIb->GetValue(); }
    void SetTrgIb(const QString& value) { _TrgIb->SetValue(value); }
    QString TrgCustomSql() const { return _TrgCustomSql->GetValue(); }
    void SetTrgCustomSql(const QString& value) { _TrgCustomSql->SetValue(value); }
    QString TrgUserNot() const { return _TrgUserNot->GetValue(); }
    void SetTrgUserNot(const QString& value) { _TrgUserNot->SetValue(value); }
    QString TrgOracleFileName() const { return _TrgOracleFileName->GetValue(); }
    void SetTrgOracleFileName(const QString& value) { _TrgOracleFileName->SetValue(value); }
    QString TrgMsSqlFileName() const { return _TrgMsSqlFileName->GetValue(); }
    void SetTrgMsSqlFileName(const QString& value) { _TrgMsSqlFileName->SetValue(value); }
    QString TrgIBFileName() const { return _TrgIBFileName->GetValue(); }
    void SetTrgIBFileName(const QString& value) { _TrgIBFileName->SetValue(value); }
    QString TrgDB2FileName() const { return _TrgDB2FileName->GetValue(); }
    void SetTrgDB2FileName(const QString& value) { _TrgDB2FileName->SetValue(value); }
    QString TrgStCond() const { return _TrgStCond->GetValue(); }
    void SetTrgStCond(const QString& value) { _TrgStCond->SetValue(value); }

    TBvDictTriggerType* TrgAuto() const;
    void SetTrgAuto(TBvDictTriggerType* value);
    TBvDictTable* OwnerTable() const;
    QString GetCaption() const override;
};
