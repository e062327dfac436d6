/*
 * Checks the dictionary's rules for history tables and the passes that go over all stored tables.
 * The fixture stores HIST_ORDERS and builds a matching ORDERS in memory, with a trigger that names
 * HIST_ORDERS as its history table. Tests then bring the two out of line, or add indexes and
 * relations, and compare the resulting error text or stored values. ORDERS is not stored by the
 * fixture, so a test that works through the connector has to store it itself.
 */
#include "ExtDictTestSupport.h"

#include "Format.h"

namespace {

using namespace DictGlobal;

class ExtDictTablePasses : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        // Both trigger type files must be in the store before type T is retrieved further down. In
        // the pattern only %1 is replaced; the .1 after it is literal, giving
        // TDictTriggerType.T.1.xml.
        for (const char* id : {"T", "F"})
            writeFile(QStringLiteral("DICTTRIGGERTYPE/TDictTriggerType.%1.1.xml").arg(QLatin1String(id)),
                      lookupFile("TDictTriggerType", QLatin1String(id)));
        TPersaObjectPtr<TBvDictTable> history(newTable(QStringLiteral("HIST_ORDERS")));
        // Same names, lengths and order as the fields of ORDERS below; the history checks pass
        // only while the two tables agree.
        addField(history.get(), QStringLiteral("CDORD"))->SetFldLen(8);
        addField(history.get(), QStringLiteral("NOTE"))->SetFldLen(40);
        history->Store(TPersaConflictAction::caFail);
        orders = newTable(QStringLiteral("ORDERS"));
        addField(orders.get(), QStringLiteral("CDORD"))->SetFldLen(8);
        addField(orders.get(), QStringLiteral("NOTE"))->SetFldLen(40);
        TPersaObjectPtr<TBvDictTrigger> trigger(TPersaObject::Create<TBvDictTrigger>(connector.get()));
        // The raw pointer is taken before release hands the trigger to orders, and is valid only
        // as long as orders lives.
        history_trigger = trigger.get();
        orders->AddDictTrigger(trigger.release());
        TPersaObjectPtr<TBvDictTriggerType> kind(
            TBvDictTriggerType::Retrieve(QStringLiteral("T"), false, false, connector.get()));
        history_trigger->SetTrgAuto(kind.get());
        history_trigger->SetTrgStLgTab(QStringLiteral("hist_orders"));
        history_trigger->SetTrgStFld(QStringLiteral("CDORD;NOTE"));
    }
    void TearDown() override
    {
        // The table goes before the base class takes down what it was built on; its trigger goes
        // with it.
        orders.reset();
        ExtDictTest::TearDown();
    }
    TPersaObjectPtr<TBvDictTable> table(const QString& name)
    {
        // Looks the table up through the connector; the caller owns the result.
        return TPersaObjectPtr<TBvDictTable>(TBvDictTable::GetTableByName(name, connector.get()));
    }
    TPersaObjectPtr<TBvDictTable> orders;
    TBvDictTrigger* history_trigger = nullptr;
};

TEST_F(ExtDictTablePasses, AHistoryTableKnowsTheTableItCopies)
{
    orders->Store(TPersaConflictAction::caFail);
    TBvDictTable* source = nullptr;
    EXPECT_TRUE(table(QStringLiteral("HIST_ORDERS"))->IsTabellaStorica(source));
    // IsTabellaStorica hands over the source table it found, and the caller has to free it.
    TPersaObjectPtr<TBvDictTable> held(source);
    ASSERT_TRUE(held);
    EXPECT_EQ(held->TabLgName(), QStringLiteral("ORDERS"));
    EXPECT_FALSE(orders->IsTabellaStorica(source));
    // source still pointed at the held table before the second call, so this proves that a
    // negative answer clears it.
    EXPECT_EQ(source, nullptr);
}

TEST_F(ExtDictTablePasses, HistoryTriggerChecks)
{
    // ORDERS is still unstored here: both checks work from the trigger and its owner in memory.
    EXPECT_NO_THROW(history_trigger->VerificaTrigger(TDBType::TDbMSSQL));
    EXPECT_NO_THROW(history_trigger->CheckTriggerStorico());

    // Out of line: the message is formatted first, the differences appended.
    {
        TPersaObjectPtr<TBvDictTable> history(table(QStringLiteral("HIST_ORDERS")));
        // A name containing %s shows that the differences are not passed through Format, which
        // would take it for a placeholder.
        history->GeTBvDictFields(1)->_FldLgName->SetValue(QStringLiteral("NOTE%s"));
        history->GeTBvDictFields(1)->SetFldLen(30);
        history->Store(TPersaConflictAction::caFail);
    }
    // The lengths, 40 against 30, are compared although the names differ too, so one changed field
    // gives two lines. The trigger was given hist_orders in lower case, but the message shows
    // HIST_ORDERS.
    const QString message = Format(ERR_STORICO_DISALLINEATO(), {QStringLiteral("ST_ORDERS"),
                                                                 QStringLiteral("HIST_ORDERS"), QStringLiteral("ORDERS")}) +
                            QStringLiteral("\r\nNome di campi diversi: NOTE e NOTE%s\r\n"
                                           "Lunghezza campo diversa tra NOTE e NOTE%s\r\n");
    ExpectRaises<EBvPersaError>([&] { history_trigger->VerificaTrigger(TDBType::TDbMSSQL); }, message);
    ExpectRaises<EBvPersaError>([&] { history_trigger->CheckTriggerStorico(); }, message);
    // The flag silences CheckTriggerStorico only; VerificaTrigger still raises the same error. It
    // is put back at once so that it does not outlast this check.
    SkipDictChecks = true;
    EXPECT_NO_THROW(history_trigger->CheckTriggerStorico());
    ExpectRaises<EBvPersaError>([&] { history_trigger->VerificaTrigger(TDBType::TDbMSSQL); }, message);
    SkipDictChecks = false;

    history_trigger->_TrgStLgTab->SetValue(QStringLiteral("GONE"));
    ExpectRaises<EBvPersaError>([&] { history_trigger->VerificaTrigger(TDBType::TDbOracle); },
                                Format(TABELLA_TRIGGER_STORICO_NON_ESISTE(), {QStringLiteral("GONE"),
                                                                               QStringLiteral("ST_ORDERS")}));
    // The history table is still GONE, yet the missing field is reported: fields are checked
    // before the table. CDORD exists in ORDERS, so MISSING is the first to fail.
    history_trigger->_TrgStFld->SetValue(QStringLiteral("CDORD;MISSING"));
    ExpectRaises<EBvPersaError>([&] { history_trigger->VerificaTrigger(TDBType::TDbOracle); },
                                Format(CAMPO_DEL_TRIGGER_NON_ESISTE(), {QStringLiteral("MISSING"),
                                                                         QStringLiteral("ST_ORDERS"),
                                                                         QStringLiteral("ORDERS")}));
}

TEST_F(ExtDictTablePasses, PassesOverEveryStoredTable)
{
    orders->Store(TPersaConflictAction::caFail);
    EXPECT_NO_THROW(TBvDictTable::VerificaTriggers(connector.get()));
    EXPECT_NO_THROW(TBvDictTable::VerificaRelazioni(connector.get()));

    // Help numbers of the triggers are given again by the store.
    history_trigger->SetId_Help(7);
    TBvDictTable::AggiornaTriggers(connector.get());
    EXPECT_EQ(history_trigger->Id_Help(), orders->Id_help() + 9900);

    // CDCMPANY goes first in every index that holds it.
    addField(orders.get(), QStringLiteral("CODE"));
    addField(orders.get(), QStringLiteral("CDCMPANY"));
    addField(orders.get(), QStringLiteral("YEAR"));
    // Three cases: the field in the middle and in lower case, absent, and alone. Only the first
    // may change, from CODE;cdcmpany;YEAR to CDCMPANY;CODE;YEAR.
    for (const auto& [name, fields] : {std::pair{"IX_ORDERS_A", "CODE;cdcmpany;YEAR"}, std::pair{"IX_ORDERS_B", "CODE;YEAR"},
                                       std::pair{"IX_ORDERS_C", "CDCMPANY"}}) {
        TPersaObjectPtr<TBvDictIndex> index(TPersaObject::Create<TBvDictIndex>(connector.get()));
        index->SetKeyLgName(QLatin1String(name));
        index->_KeyFlds->SetValue(QLatin1String(fields));
        orders->AddDictIndex(index.release());
    }
    orders->Store(TPersaConflictAction::caFail);
    TBvDictTable::SetCDCMPANYAtFirstPos(connector.get());
    // Dropping the live objects and reopening the store makes the checks below read what was
    // really written. The trigger dies with orders, so its pointer is cleared too.
    orders.reset();
    history_trigger = nullptr;
    reopenStore();
    TPersaObjectPtr<TBvDictTable> stored(table(QStringLiteral("ORDERS")));
    EXPECT_EQ(stored->GetIndexByName(QStringLiteral("IX_ORDERS_A"))->KeyFlds(), QStringLiteral("CDCMPANY;CODE;YEAR"));
    EXPECT_EQ(stored->GetIndexByName(QStringLiteral("IX_ORDERS_B"))->KeyFlds(), QStringLiteral("CODE;YEAR"));
    EXPECT_EQ(stored->GetIndexByName(QStringLiteral("IX_ORDERS_C"))->KeyFlds(), QStringLiteral("CDCMPANY"));
    EXPECT_EQ(stored->GeTBvDictTriggers(0)->Id_Help(), stored->Id_help() + 9900);

    // A relation whose field is gone fails the pass.
    TPersaObjectPtr<TBvDictRelation> relation(TPersaObject::Create<TBvDictRelation>(connector.get()));
    relation->_RelName->SetValue(QStringLiteral("RL_ORDERS_X"));
    relation->_RelLgTFlds->SetValue(QStringLiteral("NOPE"));
    relation->_RelActive->SetValue(true);
    // The table takes over the relation and must be stored again, since the pass reads tables
    // through the connector.
    stored->AddDictRelation(relation.release());
    stored->Store(TPersaConflictAction::caFail);
    ExpectRaises<EBvPersaError>([&] { TBvDictTable::VerificaRelazioni(connector.get()); },
                                Format(CAMPO_DELLA_RELAZIONE_NON_ESISTE(), {QStringLiteral("NOPE"),
                                                                             QStringLiteral("RL_ORDERS_X"),
                                                                             QStringLiteral("ORDERS")}));
    // And a history table out of line fails the trigger pass.
    {
        TPersaObjectPtr<TBvDictTable> history(table(QStringLiteral("HIST_ORDERS")));
        // CDORD becomes 9 long here against 8 in ORDERS, enough to fail a pass that succeeded at
        // the start of the test.
        history->GeTBvDictFields(0)->SetFldLen(9);
        history->Store(TPersaConflictAction::caFail);
    }
    EXPECT_THROW(TBvDictTable::VerificaTriggers(connector.get()), EBvPersaError);
}

} // namespace
