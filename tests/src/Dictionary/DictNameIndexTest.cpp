// The dictionary-wide name check and the lookup by physical name answer from
// the connector's index: kept current by the connector's own stores and
// deletes, and read again when another writer changed the folders.

#include "DictModelTestSupport.h"

#include "Format.h"

using namespace GryGlobal;

namespace {

class DictNameIndex : public DictStoreTest
{
protected:
    // A second program on the same dictionary folder.
    struct TOtherWriter
    {
        std::unique_ptr<TPersaXMLConnector> Connector = std::make_unique<TPersaXMLConnector>();

        explicit TOtherWriter(const QString& root)
        {
            auto* accessor = new TPzXMLFilesAccessor(Connector.get());
            accessor->SetRootFolder(root);
            TPersaConnector* c = Connector.get();
            accessor->XMLStorageInfo = [c](const QString& className, const QString& id, QString& storageName) {
                DictXMLStorageInfo(c, className, id, storageName);
            };
            Connector->SetAccessor(accessor);
        }
    };

    void expectTableNameTaken(const QString& name)
    {
        TPersaObjectPtr<TDictTable> table(TPersaObject::Create<TDictTable>(connector.get()));
        ExpectRaises<EPersaError>([&] { table->SetTabLgName(name); }, Format(ERR_NOME_TABELLA_ESISTENTE(), {name}));
    }
    void expectNameFree(const QString& name)
    {
        EXPECT_NO_THROW(CheckDictionaryNameUnique(connector.get(), name, nullptr)) << name.toStdString();
    }
};

TEST_F(DictNameIndex, TablesWrittenAndDeletedByAnotherProgramAreSeen)
{
    makeModule(QStringLiteral("MSales"));
    makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    // The index is made here, before the other program writes.
    expectNameFree(QStringLiteral("TOrder"));
    EXPECT_EQ(TDictTable::GetTableByPhName(connector.get(), QStringLiteral("ORDER")), nullptr);

    {
        TOtherWriter other(root);
        TPersaObjectPtr<TDictTable> order(TPersaObject::Create<TDictTable>(other.Connector.get()));
        order->SetTabLgName(QStringLiteral("TOrder"));
        order->SetModuleName(QStringLiteral("MSales"));
        order->Store();
    }
    expectTableNameTaken(QStringLiteral("TOrder"));
    {
        TPersaObjectPtr<TDictTable> found(TDictTable::GetTableByPhName(connector.get(), QStringLiteral("order")));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->TabLgName(), QStringLiteral("TOrder"));
    }

    {
        TOtherWriter other(root);
        TPersaObjectPtr<TDictTable> order(
            TDictTable::Retrieve(QStringLiteral("TOrder"), false, false, other.Connector.get()));
        ASSERT_TRUE(order);
        order->Dispose();
    }
    expectNameFree(QStringLiteral("TOrder"));
    EXPECT_EQ(TDictTable::GetTableByPhName(connector.get(), QStringLiteral("ORDER")), nullptr);
    expectTableNameTaken(QStringLiteral("TCustomer"));
}

TEST_F(DictNameIndex, OwnStoresRenamesAndDeletesKeepItCurrent)
{
    makeModule(QStringLiteral("MSales"));
    auto customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
    expectTableNameTaken(QStringLiteral("TCUSTOMER"));

    // A relation and a trigger stored with their table take their names.
    TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(connector.get()));
    relation->SetRelName(QStringLiteral("FK_CUSTOMER_AREA"));
    customer->_DictRelations->Add(relation.release());
    TPersaObjectPtr<TDictTrigger> trigger(TPersaObject::Create<TDictTrigger>(connector.get()));
    trigger->SetTrgName(QStringLiteral("CUSTOMER_BI"));
    customer->_DictTriggers->Add(trigger.release());
    customer->Store();
    customer.reset();
    TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(connector.get()));
    ExpectRaises<EPersaError>([&] { index->SetKeyLgName(QStringLiteral("fk_customer_area")); },
                              Format(ERR_NOME_RELAZIONE_ESISTENTE(), {QStringLiteral("fk_customer_area")}));
    ExpectRaises<EPersaError>([&] { index->SetKeyLgName(QStringLiteral("Customer_BI")); },
                              Format(ERR_NOME_TRIGGER_ESISTENTE(), {QStringLiteral("Customer_BI")}));
    // The connector it belongs to is freed when the store is opened again.
    index.reset();

    // A rename frees the old name and takes the new one, on the disk too.
    {
        TPersaObjectPtr<TDictTable> table(
            TDictTable::Retrieve(QStringLiteral("TCustomer"), false, false, connector.get()));
        ASSERT_TRUE(table);
        table->SetTabLgName(QStringLiteral("TClient"));
        table->Store();
    }
    expectNameFree(QStringLiteral("TCustomer"));
    expectTableNameTaken(QStringLiteral("TClient"));
    reopenStore();
    expectNameFree(QStringLiteral("TCustomer"));
    expectTableNameTaken(QStringLiteral("TClient"));

    // A view, a stored procedure and a script deleted free their names.
    TPersaObjectPtr<TDictView> view(TPersaObject::Create<TDictView>(connector.get()));
    view->SetViLgName(QStringLiteral("V_CLIENTS"));
    view->SetModuleName(QStringLiteral("MSales"));
    view->Store();
    TPersaObjectPtr<TDictStoredProc> proc(TPersaObject::Create<TDictStoredProc>(connector.get()));
    proc->SetSpLgName(QStringLiteral("SP_TOTALS"));
    proc->SetModuleName(QStringLiteral("MSales"));
    proc->Store();
    TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
    script->SetScLgName(QStringLiteral("SC_SEED"));
    script->SetModuleName(QStringLiteral("MSales"));
    script->Store();
    TPersaObjectPtr<TDictRelation> probe(TPersaObject::Create<TDictRelation>(connector.get()));
    ExpectRaises<EPersaError>([&] { probe->SetRelName(QStringLiteral("v_clients")); },
                              Format(ERR_NOME_VISTA_ESISTENTE(), {QStringLiteral("v_clients")}));
    ExpectRaises<EPersaError>([&] { probe->SetRelName(QStringLiteral("SP_TOTALS")); },
                              Format(ERR_NOME_STOREDPROC_ESISTENTE(), {QStringLiteral("SP_TOTALS")}));
    ExpectRaises<EPersaError>([&] { probe->SetRelName(QStringLiteral("SC_SEED")); },
                              Format(ERR_NOME_SCRIPT_ESISTENTE(), {QStringLiteral("SC_SEED")}));
    view->Dispose();
    proc->Dispose();
    script->Dispose();
    view.reset();
    proc.reset();
    script.reset();
    for (const char* name : {"V_CLIENTS", "SP_TOTALS", "SC_SEED"})
        expectNameFree(QString::fromUtf8(name));
    {
        TPersaObjectPtr<TDictTable> table(
            TDictTable::Retrieve(QStringLiteral("TClient"), false, false, connector.get()));
        ASSERT_TRUE(table);
        table->Dispose();
    }
    expectNameFree(QStringLiteral("TClient"));
    expectNameFree(QStringLiteral("FK_CUSTOMER_AREA"));
}

// A table held in memory is taken as it is now, changes not stored included,
// as the check that read every object saw it.
TEST_F(DictNameIndex, ObjectsHeldInMemoryCountAsTheyAreNow)
{
    auto customer = makeTable(QStringLiteral("TCustomer"));
    TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(connector.get()));
    relation->SetRelName(QStringLiteral("FK_OLD"));
    customer->_DictRelations->Add(relation.release());
    customer->Store();
    expectNameFree(QStringLiteral("FK_NEW"));
    customer->GetDictRelations(0)->SetRelName(QStringLiteral("FK_NEW"));
    TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(connector.get()));
    ExpectRaises<EPersaError>([&] { index->SetKeyLgName(QStringLiteral("FK_NEW")); },
                              Format(ERR_NOME_RELAZIONE_ESISTENTE(), {QStringLiteral("FK_NEW")}));
    EXPECT_NO_THROW(index->SetKeyLgName(QStringLiteral("FK_OLD")));
    // The relation itself may take its name back.
    EXPECT_NO_THROW(customer->GetDictRelations(0)->SetRelName(QStringLiteral("FK_OLD")));
    // Once let go, the stored state counts again.
    customer.reset();
    TPersaObjectPtr<TDictIndex> other(TPersaObject::Create<TDictIndex>(connector.get()));
    ExpectRaises<EPersaError>([&] { other->SetKeyLgName(QStringLiteral("FK_OLD")); },
                              Format(ERR_NOME_RELAZIONE_ESISTENTE(), {QStringLiteral("FK_OLD")}));
    EXPECT_NO_THROW(other->SetKeyLgName(QStringLiteral("FK_NEW")));
}

// A file edited behind the program's back in place (no rename, so the
// folder does not change) cannot be seen by the index; a clash it still
// reports is confirmed from the file, so a name freed that way is accepted.
TEST_F(DictNameIndex, AClashIsConfirmedFromTheFile)
{
    makeTable(QStringLiteral("TCustomer"));
    expectTableNameTaken(QStringLiteral("TCustomer"));
    const QString file = fileOf(QStringLiteral("XMLClasses"), QStringLiteral("TDictTable"), QStringLiteral("TCUSTOMER"));
    QByteArray text = bytesOf(file);
    ASSERT_TRUE(text.contains("<TabLgName>TCustomer</TabLgName>")) << text.constData();
    text.replace("<TabLgName>TCustomer</TabLgName>", "<TabLgName>TRenamed</TabLgName>");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadWrite));
        out.write(text);
        out.resize(text.size());
    }
    expectNameFree(QStringLiteral("TCustomer"));
}

} // namespace
