#pragma once

// Automatic views of the external dictionary: two or more tables sharing one
// primary key joined into one updatable Oracle view, with INSTEAD OF
// triggers that turn an insert, update or delete on the view into the same
// statement on each table. The SQL is generated whenever the list of tables
// or the view's name changes, and kept in four memos.

#include "BvPersaObject.h"
#include "PersaAttribute.h"
#include "PersaBlob.h"
#include "PersaContainer.h"

#include <QList>

class TBvDictTable;

class TBvDictAutoView : public TBvPersaObject
{
    TAVORIN_CLASS_INFO

public:
    static constexpr int FirstIdHelp = 999400001;

    explicit TBvDictAutoView(TPersaConnector* connector = nullptr) : TBvPersaObject(connector) {}

    TPersaString* _AvLgName = nullptr;
    TPersaString* _AvDesc = nullptr;
    TPersaInteger* _Id_Help = nullptr;
    TPersaReferences* _DictTables = nullptr;
    TPersaMemo* _AvOracleView = nullptr;
    TPersaMemo* _AvOracleTriggerInsert = nullptr;
    TPersaMemo* _AvOracleTriggerUpdate = nullptr;
    TPersaMemo* _AvOracleTriggerDelete = nullptr;

    QString AvLgName() const { return _AvLgName->GetValue(); }
    // A name that may go into SQL (EBvPersaError otherwise, nothing
    // changed); the Id becomes its upper-case form and the SQL is made
    // again with it.
    void SetAvLgName(const QString& value);
    QString AvDesc() const { return _AvDesc->GetValue(); }
    void SetAvDesc(const QString& value) { _AvDesc->SetValue(value); }
    int Id_Help() const { return _Id_Help->GetValue(); }
    void SetId_Help(int value) { _Id_Help->SetValue(value); }
    QString AvOracleView() const { return _AvOracleView->GetValue(); }
    void SetAvOracleView(const QString& value) { _AvOracleView->SetValue(value); }
    QString AvOracleTriggerInsert() const { return _AvOracleTriggerInsert->GetValue(); }
    void SetAvOracleTriggerInsert(const QString& value) { _AvOracleTriggerInsert->SetValue(value); }
    QString AvOracleTriggerUpdate() const { return _AvOracleTriggerUpdate->GetValue(); }
    void SetAvOracleTriggerUpdate(const QString& value) { _AvOracleTriggerUpdate->SetValue(value); }
    QString AvOracleTriggerDelete() const { return _AvOracleTriggerDelete->GetValue(); }
    void SetAvOracleTriggerDelete(const QString& value) { _AvOracleTriggerDelete->SetValue(value); }
    bool InModule() const;

    // The joined tables, the first one leading; references. Add and Insert
    // refuse a table that CanContainTable refuses (EBvPersaError naming
    // it); every change makes the SQL again.
    int AddDictTable(TBvDictTable* item);
    void InserTBvDictTable(int index, TBvDictTable* item);
    void DeleteDictTable(int index);
    int RemoveDictTable(TBvDictTable* item);
    int IndexOfDictTable(TBvDictTable* item) const;
    void ClearDictTables();
    TBvDictTable* GeTBvDictTables(int index) const;
    void SeTBvDictTables(int index, TBvDictTable* item);
    int DictTableCount() const { return _DictTables->Count(); }

    bool ContainsDictTable(TBvDictTable* dictTable) const;
    // The table of that name on the view's connector.
    bool ContainsDictTable(const QString& dictTableName) const;
    // The table has a primary key and, when the view has tables, the same
    // key fields as the first one and no other field named like another
    // field of the view's tables (ASCII case ignored).
    bool CanContainTable(TBvDictTable* dictTable) const;

    // Each makes one memo again; with fewer than two tables it is emptied.
    void UpdateView();
    void UpdateTriggerInsert();
    void UpdateTriggerUpdate();
    void UpdateTriggerDelete();
    // The four together: all are made before any memo changes.
    void UpdateSQL();

    static int GetLastIDHelp(TPersaConnector* connector);
    void CalcIdHelp();

    QString GetCaption() const override;

protected:
    void AfterContentChange(TPersaContainer* container, TPersaContentChangeType changeType, int index,
                            TPersaObject* object) override;

private:
    struct TTexts
    {
        QString View, Insert, Update, Delete;
    };
    // The four texts of those tables under that name (empty with fewer
    // than two tables or without a name).
    TTexts makeTexts(const QList<TBvDictTable*>& tables, const QString& name) const;
    QList<TBvDictTable*> tables() const;
    void store(const TTexts& texts);
    void admit(TBvDictTable* table) const;
};
