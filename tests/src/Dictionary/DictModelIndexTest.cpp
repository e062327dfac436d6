// Indexes, relations and triggers of a table.

#include "DictModelTestSupport.h"

#include "Format.h"
#include "UTrgUtils.h"

#include <QDirIterator>

using namespace GryGlobal;

namespace {

// Gives its tests two stored tables of module MSales. TOrder carries the indexes, relations and
// triggers under test, and TCustomer is what relations and history settings point at. The field
// lists are fixed here because the key, relation and trigger setters are checked against them.
class DictParts : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        makeModule(QStringLiteral("MSales"));
        // The false leaves storing to the caller, so the fields can be added first and go out with
        // the table in one Store.
        customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"), false);
        addField(customer.get(), QStringLiteral("ID"));
        addField(customer.get(), QStringLiteral("Code"));
        customer->Store();
        order = makeTable(QStringLiteral("TOrder"), QStringLiteral("MSales"), false);
        addField(order.get(), QStringLiteral("ID"));
        addField(order.get(), QStringLiteral("Code"));
        addField(order.get(), QStringLiteral("CustomerID"));
        addField(order.get(), QStringLiteral("CustomerCode"));
        order->Store();
    }
    void TearDown() override
    {
        // Fixture members are destroyed only after TearDown has run, so without these resets the
        // tables would outlive what the base class takes down.
        order.reset();
        customer.reset();
        DictStoreTest::TearDown();
    }
    template <class T>
    T* addPart(TPersaParts* container)
    {
        // The smart pointer holds the part until Add has returned, so a throwing Add does not leak
        // it. After that release() gives up the test's hold, and the raw pointer returned is good
        // only as long as the part stays with its table.
        TPersaObjectPtr<T> part(TPersaObject::Create<T>(connector.get()));
        container->Add(part.get());
        return part.release();
    }
    TPersaObjectPtr<TDictTable> customer;
    TPersaObjectPtr<TDictTable> order;
};

TEST_F(DictParts, APrimaryIndexMakesItsFieldsRequiredUniqueAndTakesThePrimaryName)
{
    TDictIndex* old = addPart<TDictIndex>(order->_DictIndexes);
    old->SetKeyFlds(QStringLiteral("CODE"));
    old->SetKeyPrimary(true);
    // The primary name is PK_ plus the class name in upper case, T included: TOrder gives
    // PK_TORDER. Automatic trigger names differ here, as they start with ORDER.
    EXPECT_EQ(old->KeyLgName(), QStringLiteral("PK_TORDER"));
    TDictIndex* index = addPart<TDictIndex>(order->_DictIndexes);
    index->SetKeyLgName(QStringLiteral("IX_ORDER"));
    index->SetKeyFlds(QStringLiteral("ID;CODE"));
    EXPECT_EQ(index->KeyFieldList(), (QStringList{"ID", "CODE"}));
    // The key fields are set before the flag because making the index primary also acts on them.
    // The one call makes the index unique, takes the flag from the old primary index, replaces the
    // name IX_ORDER and makes ID and CODE required.
    index->SetKeyPrimary(true);
    EXPECT_TRUE(index->KeyPrimary());
    EXPECT_TRUE(index->KeyUnique());
    EXPECT_FALSE(old->KeyPrimary());
    EXPECT_EQ(index->KeyLgName(), QStringLiteral("PK_TORDER"));
    EXPECT_TRUE(order->GetFieldByPhName(QStringLiteral("ID"))->FldRqd());
    // The lower-case name shows that the lookup ignores case. CODE is also the key of the earlier
    // primary index, so ID is the field that proves the effect of this one, and CUSTOMERID, in
    // neither key, must stay optional.
    EXPECT_TRUE(order->GetFieldByPhName(QStringLiteral("code"))->FldRqd());
    EXPECT_FALSE(order->GetFieldByPhName(QStringLiteral("CUSTOMERID"))->FldRqd());
    EXPECT_EQ(index->Caption(), QStringLiteral("PK_TORDER"));

    // A primary key cannot give up uniqueness: the setter raises and leaves the flag on.
    ExpectRaises<EPersaError>([&] { index->SetKeyUnique(false); }, ERR_NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY());
    EXPECT_TRUE(index->KeyUnique());
    // Naming an index after the primary key makes it primary.
    TDictIndex* named = addPart<TDictIndex>(order->_DictIndexes);
    // Neither SetKeyPrimary nor SetKeyFlds is called on this index. The name alone, matched
    // without regard to case, moves the primary flag here from the index that held it.
    named->SetKeyLgName(QStringLiteral("pk_torder"));
    EXPECT_TRUE(named->KeyPrimary());
    EXPECT_FALSE(index->KeyPrimary());
    EXPECT_EQ(named->KeyLgName(), QStringLiteral("PK_TORDER"));
}

TEST_F(DictParts, IndexFieldsMustBeFieldsOfTheTable)
{
    TDictIndex* index = addPart<TDictIndex>(order->_DictIndexes);
    index->SetKeyLgName(QStringLiteral("IX_CODE"));
    index->SetKeyFlds(QStringLiteral("CODE"));
    // The list is taken whole or not at all. CODE is valid but MISSING is not, so the setter
    // raises and the earlier value CODE stays.
    ExpectRaises<EPersaError>([&] { index->SetKeyFlds(QStringLiteral("CODE;MISSING")); },
                              Format(ERR_CAMPO_DELL_INDICE_NON_ESISTE(),
                                     {QStringLiteral("MISSING"), QStringLiteral("IX_CODE"), QStringLiteral("TOrder")}));
    EXPECT_EQ(index->KeyFlds(), QStringLiteral("CODE"));
    // With this global switch off a name is kept as typed. While it is on, names are stored in
    // upper case, as order_bi becomes ORDER_BI in the trigger test.
    StorageUpperCase = false;
    index->SetKeyLgName(QStringLiteral("ix_lower"));
    EXPECT_EQ(index->KeyLgName(), QStringLiteral("ix_lower"));
}

TEST_F(DictParts, ARelationIsNamedAfterTheReferencedTableAndFields)
{
    TDictRelation* relation = addPart<TDictRelation>(order->_DictRelations);
    // A new relation starts with update mode B, delete mode C and inactive. The test of refused
    // values relies on the same two defaults.
    EXPECT_EQ(relation->RelUpdMode(), QStringLiteral("B"));
    EXPECT_EQ(relation->RelDelMode(), QStringLiteral("C"));
    EXPECT_FALSE(relation->RelActive());
    relation->SetRelLgTFlds(QStringLiteral("CUSTOMERID;CUSTOMERCODE"));
    // The referenced table is found by its physical name, whatever the case. The relation's name
    // stays empty after this call, because it also needs the referenced fields.
    relation->SetRelLookTab(QStringLiteral("customer"));
    EXPECT_TRUE(relation->RelName().isEmpty());
    relation->SetRelLkTFlds(QStringLiteral("ID;CODE"));
    // The name is the referenced table's physical name followed by its fields, joined by
    // underscores: CUSTOMER with ID;CODE gives CUSTOMER_ID_CODE. The relation's own fields,
    // CUSTOMERID and CUSTOMERCODE, play no part in it.
    EXPECT_EQ(relation->RelName(), QStringLiteral("CUSTOMER_ID_CODE"));
    // Being referenced makes a field required in the other table, so setting up a relation on
    // TOrder changes TCustomer too.
    EXPECT_TRUE(customer->GetFieldByPhName(QStringLiteral("ID"))->FldRqd());
    EXPECT_TRUE(customer->GetFieldByPhName(QStringLiteral("CODE"))->FldRqd());
    relation->SetRelLkTFlds(QString());
    EXPECT_TRUE(relation->RelName().isEmpty());
    EXPECT_EQ(relation->RelLgTab(), QStringLiteral("TOrder"));
}

TEST_F(DictParts, RelationValuesAreChecked)
{
    TDictRelation* relation = addPart<TDictRelation>(order->_DictRelations);
    relation->SetRelName(QStringLiteral("FK_X"));
    // A mode must be one accepted upper-case letter. The loop tries the lower-case form of a valid
    // one, an empty text, two valid letters together and an unknown letter, and each must be
    // refused by both setters.
    for (const char* mode : {"c", "", "CB", "X"}) {
        ExpectRaises<EPersaError>([&] { relation->SetRelUpdMode(QString::fromUtf8(mode)); },
                                  ERR_MOD_AGGIORNAMENTO_RELAZIONE_ERRATA());
        ExpectRaises<EPersaError>([&] { relation->SetRelDelMode(QString::fromUtf8(mode)); },
                                  ERR_MOD_CANCELLAZIONE_RELAZIONE_ERRATA());
    }
    EXPECT_EQ(relation->RelUpdMode(), QStringLiteral("B"));
    EXPECT_EQ(relation->RelDelMode(), QStringLiteral("C"));
    ExpectRaises<EPersaError>([&] { relation->SetRelLookTab(QStringLiteral("NOWHERE")); },
                              Format(ERR_TABELLA_LOOKUP_REL_NON_ESISTE(), {QStringLiteral("NOWHERE"), QStringLiteral("FK_X")}));
    // The refused table name was not kept, so the relation still points nowhere.
    EXPECT_TRUE(relation->RelLookTab().isEmpty());
    // These are the relation's own fields, so they are looked up in TOrder. The fields set by
    // SetRelLkTFlds are looked up in the referenced TCustomer, as the table name in each message
    // shows.
    ExpectRaises<EPersaError>([&] { relation->SetRelLgTFlds(QStringLiteral("NOPE")); },
                              Format(ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE(),
                                     {QStringLiteral("NOPE"), QStringLiteral("FK_X"), QStringLiteral("TOrder")}));
    // The referenced table rebuilds the name: without referenced fields it is empty.
    relation->SetRelLookTab(QStringLiteral("CUSTOMER"));
    EXPECT_TRUE(relation->RelName().isEmpty());
    // The relation's name in this message is empty, no longer FK_X, because choosing the
    // referenced table has just rebuilt it. ID alone would pass, but NOPE makes the whole list
    // fail.
    ExpectRaises<EPersaError>([&] { relation->SetRelLkTFlds(QStringLiteral("ID;NOPE")); },
                              Format(ERR_CAMPO_DELLA_RELAZIONE_NON_ESISTE(),
                                     {QStringLiteral("NOPE"), QString(), QStringLiteral("TCustomer")}));
    EXPECT_TRUE(relation->RelLkTFlds().isEmpty());
}

TEST_F(DictParts, TwoRelationsWithoutANameCollide)
{
    TDictRelation* first = addPart<TDictRelation>(order->_DictRelations);
    first->SetRelName(QString());
    // The nameless relation is stored with its table before a relation of another table asks for
    // the same name. Relation names are thus unique across tables, and an empty one counts as a
    // name like any other.
    order->Store();
    TDictRelation* second = addPart<TDictRelation>(customer->_DictRelations);
    ExpectRaises<EPersaError>([&] { second->SetRelName(QString()); },
                              Format(ERR_NOME_RELAZIONE_ESISTENTE(), {QString()}));
}

TEST_F(DictParts, TriggerWritersAndTexts)
{
    TDictTrigger* trigger = addPart<TDictTrigger>(order->_DictTriggers);
    trigger->SetTrgName(QStringLiteral("order_bi"));
    EXPECT_EQ(trigger->TrgName(), QStringLiteral("ORDER_BI"));
    ExpectRaises<EPersaError>([&] { trigger->SetTrgStLgTab(QStringLiteral("TMissing")); },
                              Format(ERR_TABELLA_TRIGGER_STORICO_NON_ESISTE(),
                                     {QStringLiteral("TMissing"), QStringLiteral("ORDER_BI")}));
    trigger->SetTrgStLgTab(QStringLiteral("TCustomer"));
    // The fields are checked against the trigger's own table TOrder, not against the TCustomer
    // just set as history table. CODE exists in TOrder and NONE does not, so the list is refused.
    ExpectRaises<EPersaError>([&] { trigger->SetTrgStFld(QStringLiteral("CODE;NONE")); },
                              Format(ERR_CAMPO_DEL_TRIGGER_NON_ESISTE(),
                                     {QStringLiteral("NONE"), QStringLiteral("ORDER_BI"), QStringLiteral("TOrder")}));
    trigger->SetTrgStFld(QStringLiteral("CODE;ID"));
    // Pairs a dialect number with the getter of the attribute that should hold its text, so one
    // loop can check that SetTriggerText and GetTriggerText reach the same attribute.
    struct Case {
        int Dialect;
        QString (TDictTrigger::*Attribute)() const;
    };
    for (const Case& c : {Case{1, &TDictTrigger::TrgIb}, Case{2, &TDictTrigger::TrgMsSql},
                          Case{3, &TDictTrigger::TrgOracle}, Case{4, &TDictTrigger::TrgDb2}}) {
        // The text carries the dialect number, so a write that lands in another dialect's
        // attribute cannot pass unnoticed.
        const QString text = QStringLiteral("text %1").arg(c.Dialect);
        trigger->SetTriggerText(c.Dialect, text);
        EXPECT_EQ((trigger->*c.Attribute)(), text);
        EXPECT_EQ(trigger->GetTriggerText(c.Dialect), text);
    }
    // Numbers just outside 1 to 4 have no attribute: writing is ignored without an error and
    // reading gives an empty text.
    trigger->SetTriggerText(0, QStringLiteral("none"));
    trigger->SetTriggerText(5, QStringLiteral("none"));
    EXPECT_TRUE(trigger->GetTriggerText(0).isEmpty());
    EXPECT_TRUE(trigger->GetTriggerText(5).isEmpty());
    EXPECT_EQ(order->FindTriggerByName(QStringLiteral("Order_BI")), trigger);
    EXPECT_EQ(AutoTriggerName(order.get(), QStringLiteral("ACF")), QStringLiteral("ORDER_ACF"));
}

class DictAutoTriggers : public DictParts
{
protected:
    void SetUp() override
    {
        DictParts::SetUp();
        const QString templates = root + QStringLiteral("Templates/");
        // The folder has to exist before the loop, since QFile::copy does not create missing
        // directories.
        QDir().mkpath(templates);
        QDirIterator it(QStringLiteral(TAVORIN_TEST_DATA "/dict/templates"), QDir::Files);
        while (it.hasNext()) {
            // next() must come before fileName(), which names the entry last returned.
            const QString source = it.next();
            // A fatal failure in SetUp keeps the test body from running, so no test goes on with
            // half the templates.
            ASSERT_TRUE(QFile::copy(source, templates + it.fileName()));
        }
    }
    TDictField* addReference(TDictTable* table, const QString& name, const QString& lkClass)
    {
        TDictField* field = addField(table, name, DictFieldTypes::Reference);
        field->SetFldLkClass(lkClass);
        return field;
    }
};

TEST_F(DictAutoTriggers, ChoosingAnAutomaticTypeNamesTheTriggerAndFillsItsTexts)
{
    addReference(order.get(), QStringLiteral("Customer"), QStringLiteral("TCustomer"));
    // An optional reference field is what calls for the class-fields trigger. The next test shows
    // that a required one does not.
    EXPECT_TRUE(order->NeedsAutoClassFieldsTrigger());
    TDictTrigger* trigger = addPart<TDictTrigger>(order->_DictTriggers);
    // Name and position are set before any type is chosen: the name shows which types replace it,
    // and the position has to turn up in the generated text.
    trigger->SetTrgName(QStringLiteral("KEEP"));
    trigger->SetPosition(3);
    TPersaObjectPtr<TDictTriggerType> generic(TDictTriggerType::Retrieve(QStringLiteral("GEN"), false, false, connector.get()));
    // The generic type sets the description only. The name KEEP survives and no text is generated.
    trigger->SetTrgAuto(generic.get());
    EXPECT_EQ(trigger->TrgName(), QStringLiteral("KEEP"));
    EXPECT_EQ(trigger->Description(), STR_TRG_GENERICO());
    EXPECT_TRUE(trigger->TrgIb().isEmpty());

    TPersaObjectPtr<TDictTriggerType> acf(TDictTriggerType::Retrieve(QStringLiteral("ACF"), false, false, connector.get()));
    // This type renames the trigger to ORDER_ACF and fills the texts of those dialects that have a
    // template, using the position 3 set earlier.
    trigger->SetTrgAuto(acf.get());
    EXPECT_EQ(trigger->TrgName(), QStringLiteral("ORDER_ACF"));
    EXPECT_EQ(trigger->TrgIb(), BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, order.get(), 3, false));
    EXPECT_TRUE(trigger->TrgIb().contains(QLatin1String("position 3")));
    EXPECT_FALSE(trigger->TrgMsSql().isEmpty());
    // No templates for these dialects: empty texts.
    EXPECT_TRUE(trigger->TrgOracle().isEmpty());
    EXPECT_TRUE(trigger->TrgDb2().isEmpty());

    // The table's own trigger of that name wins over the templates.
    QString name, text;
    trigger->SetTrgIb(QStringLiteral("hand made"));
    // Dialect 1 corresponds to TrgIb, the attribute just overwritten, so the hand-written text
    // comes back instead of a generated one.
    order->GetAutoClassFieldsTrigger(1, name, text);
    EXPECT_EQ(name, QStringLiteral("ORDER_ACF"));
    EXPECT_EQ(text, QStringLiteral("hand made"));
}

TEST_F(DictAutoTriggers, WhichAutomaticTriggersATableNeeds)
{
    EXPECT_FALSE(order->NeedsAutoClassFieldsTrigger());
    EXPECT_FALSE(order->NeedsAutoContainersTrigger());
    TDictField* required = addReference(order.get(), QStringLiteral("Customer"), QStringLiteral("TCustomer"));
    required->SetFldRqd(true);
    EXPECT_FALSE(order->NeedsAutoClassFieldsTrigger());
    required->SetFldContainer(QStringLiteral("Orders"));
    EXPECT_TRUE(order->NeedsAutoContainersTrigger());

    struct Case {
        bool AddForAudit;
        const char* CreationStamp;
        const char* CreationUser;
        const char* UpdateStamp;
        const char* UpdateUser;
        bool Needed;
    };
    addField(order.get(), QStringLiteral("CreatedAt"));
    addField(order.get(), QStringLiteral("CreatedBy"));
    addField(order.get(), QStringLiteral("ChangedAt"));
    addField(order.get(), QStringLiteral("ChangedBy"));
    // The creation pair counts only with AddTriggersForAudit on, as rows one and two show, while
    // the update pair counts even with it off. A pair needs both its fields in the table: the last
    // row has an unknown creation user and an empty update user, so neither pair is complete.
    for (const Case& c : {Case{true, "CREATEDAT", "CREATEDBY", "", "", true},
                          Case{false, "CREATEDAT", "CREATEDBY", "", "", false},
                          Case{false, "", "", "CHANGEDAT", "CHANGEDBY", true},
                          Case{true, "CREATEDAT", "MISSING", "CHANGEDAT", "", false}}) {
        // These settings are globals, so each pass sets all five and nothing carries over from the
        // row before.
        AddTriggersForAudit = c.AddForAudit;
        AuditCreationTimeStampField = QString::fromUtf8(c.CreationStamp);
        AuditCreationUserIdField = QString::fromUtf8(c.CreationUser);
        AuditLastUpdateTimeStampField = QString::fromUtf8(c.UpdateStamp);
        AuditLastUpdateUserIdField = QString::fromUtf8(c.UpdateUser);
        EXPECT_EQ(order->NeedsServerSideAuditTrigger(), c.Needed)
            << c.AddForAudit << c.CreationStamp << c.CreationUser << c.UpdateStamp << c.UpdateUser;
    }
}

TEST_F(DictAutoTriggers, TheTableBuildsItsAutomaticTriggersFromTheTemplates)
{
    TDictField* field = addReference(order.get(), QStringLiteral("Customer"), QStringLiteral("TCustomer"));
    field->SetFldContainer(QStringLiteral("Orders"));
    // TOrder has no CHANGEDAT or CHANGEDBY field in this test. The audit text takes the names from
    // these settings, so building it does not depend on NeedsServerSideAuditTrigger being true.
    AuditLastUpdateTimeStampField = QStringLiteral("CHANGEDAT");
    AuditLastUpdateUserIdField = QStringLiteral("CHANGEDBY");
    QString name, text;
    order->GetAutoClassFieldsTrigger(1, name, text);
    EXPECT_EQ(name, QStringLiteral("ORDER_ACF"));
    // No trigger has been added to the table, so the text comes from the template with position 0.
    EXPECT_EQ(text, BuildAutoClassFieldsTrigger(TSQLType::TSQLFirebird, order.get(), 0, false));
    // Without this check the comparison above would also pass if both texts were empty.
    EXPECT_FALSE(text.isEmpty());
    order->GetServerSideAuditTrigger(1, name, text);
    EXPECT_EQ(name, QStringLiteral("ORDER_SSA"));
    EXPECT_TRUE(text.contains(QLatin1String("NEW.CHANGEDAT")));
    order->GetAutoContainersTrigger(1, name, text);
    EXPECT_EQ(name, QStringLiteral("ORDER_AMC"));
    EXPECT_TRUE(text.contains(QLatin1String("UPDATE CUSTOMER SET Orders")));
    // A missing audit or container template is an error; a missing
    // class-fields template gives no trigger.
    order->GetAutoClassFieldsTrigger(3, name, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_THROW(order->GetServerSideAuditTrigger(3, name, text), EInOutError);
    EXPECT_THROW(order->GetAutoContainersTrigger(4, name, text), EInOutError);
}

} // namespace
