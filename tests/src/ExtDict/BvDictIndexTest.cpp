/*
 * Checks the rules that tie the indexes and relations of a table to its fields, its name and other
 * tables. The fixture makes an ORDERS table with three fields, and its helpers attach an empty
 * index or relation before anything is set, so the setters can check against the owner. Where a
 * test needs a value those checks would refuse or alter, it writes directly to the underlying
 * attribute and then calls the method that has to cope with it.
 */
#include "ExtDictTestSupport.h"

namespace {

using namespace DictGlobal;

class ExtDictIndex : public ExtDictTest
{
protected:
    void SetUp() override
    {
        ExtDictTest::SetUp();
        orders = newTable(QStringLiteral("ORDERS"));
        for (const char* name : {"CDCMPANY", "CDORD", "YEAR"})
            addField(orders.get(), QLatin1String(name));
    }
    // The order matters: the index joins the table first so that its fields can be checked, and
    // the fields come before the name, because the name PK_ORDERS makes it primary and marks those
    // fields as required.
    TBvDictIndex* addIndex(const QString& name, const QString& fields)
    {
        TPersaObjectPtr<TBvDictIndex> index(TPersaObject::Create<TBvDictIndex>(connector.get()));
        // The plain pointer is taken before release() empties the smart one. The table owns the
        // index afterwards.
        TBvDictIndex* result = index.get();
        orders->AddDictIndex(index.release());
        result->SetKeyFlds(fields);
        result->SetKeyLgName(name);
        return result;
    }
    TBvDictRelation* addRelation()
    {
        TPersaObjectPtr<TBvDictRelation> relation(TPersaObject::Create<TBvDictRelation>(connector.get()));
        TBvDictRelation* result = relation.get();
        orders->AddDictRelation(relation.release());
        return result;
    }
    void TearDown() override
    {
        // Given back while the connector is still there.
        orders.reset();
        ExtDictTest::TearDown();
    }
    TPersaObjectPtr<TBvDictTable> orders;
};

TEST_F(ExtDictIndex, NamingAnIndexAfterTheTableMakesItTheOnlyPrimaryKey)
{
    TBvDictIndex* first = addIndex(QStringLiteral("PK_ORDERS"), QStringLiteral("CDORD"));
    EXPECT_TRUE(first->KeyPrimary());
    EXPECT_TRUE(orders->GetFieldByName(QStringLiteral("CDORD"))->FldRqd());
    TBvDictIndex* second = addIndex(QStringLiteral("IX_YEAR"), QStringLiteral("cdcmpany; year"));
    // The list is upper-cased, but the blank after the separator stays as written.
    EXPECT_EQ(second->KeyFlds(), QStringLiteral("CDCMPANY; YEAR"));
    first->SetKeyPrimary(false);
    // An index that is no longer primary cannot keep the name PK_ORDERS, so it receives the
    // table's name plus a number.
    EXPECT_EQ(first->KeyLgName(), QStringLiteral("ORDERS1"));
    // The name is recognised in lower case too, and brings the primary and unique flags with it.
    second->SetKeyLgName(QStringLiteral("pk_orders"));
    EXPECT_TRUE(second->KeyPrimary());
    EXPECT_TRUE(second->KeyUnique());
    EXPECT_FALSE(first->KeyPrimary());
    EXPECT_TRUE(orders->GetFieldByName(QStringLiteral("YEAR"))->FldRqd());
    EXPECT_EQ(orders->GetPrimaryKey(), second);
    ExpectRaises<EBvPersaError>([&] { second->SetKeyUnique(false); }, NO_TOGLIERE_UNIQUE_A_PRIMARY_KEY());
    // Clearing the flag gives the first free name of the table.
    second->SetKeyPrimary(false);
    // ORDERS1 is still held by the first index, so the next free name is ORDERS2.
    EXPECT_EQ(second->KeyLgName(), QStringLiteral("ORDERS2"));
    EXPECT_EQ(second->GetCaption(), QStringLiteral("ORDERS2"));
}

TEST_F(ExtDictIndex, AMissingKeyFieldChangesNothing)
{
    TBvDictIndex* key = addIndex(QStringLiteral("PK_ORDERS"), QStringLiteral("CDORD"));
    ASSERT_TRUE(key->KeyPrimary());
    TBvDictIndex* other = addIndex(QStringLiteral("IX_2"), QStringLiteral("YEAR"));
    // Written straight to the attribute, since SetKeyFlds would refuse NOFIELD and SetKeyPrimary
    // would never see it.
    other->_KeyFlds->SetValue(QStringLiteral("YEAR;NOFIELD"));
    ExpectRaises<EBvPersaError>([&] { other->SetKeyPrimary(true); },
                                QStringLiteral("Il campo NOFIELD dell'indice IX_2 non esiste nella tabella ORDERS"));
    // YEAR exists and comes before NOFIELD, yet it is not made required, and the old key stays
    // primary: the whole list must be checked before the first change.
    EXPECT_TRUE(key->KeyPrimary());
    EXPECT_FALSE(other->KeyPrimary());
    EXPECT_FALSE(orders->GetFieldByName(QStringLiteral("YEAR"))->FldRqd());
    ExpectRaises<EBvPersaError>([&] { other->SetKeyFlds(QStringLiteral("CDORD;XX")); },
                                QStringLiteral("Il campo XX dell'indice IX_2 non esiste nella tabella ORDERS"));
    // Without an owner any list passes.
    TPersaObjectPtr<TBvDictIndex> loose(TPersaObject::Create<TBvDictIndex>(connector.get()));
    EXPECT_NO_THROW(loose->SetKeyFlds(QStringLiteral("ANY;THING")));
}

TEST_F(ExtDictIndex, FieldNameListsHaveSeparatorsOnlyBetweenItems)
{
    TBvDictIndex* index = addIndex(QStringLiteral("IX_A"), QStringLiteral("CDORD"));
    struct Case
    {
        const char* fields;
        bool exclude, nulls;
        const char* expected;
    } cases[] = {
        {"CDCMPANY;CDORD", true, false, "p_CDORD"},
        {"CDCMPANY;CDORD", false, false, "p_CDCMPANY,p_CDORD"},
        {"CDORD;CDCMPANY", true, false, "p_CDORD"},
        {"CDORD; YEAR", false, true, "p_NULL,p_NULL"},
        {"CDCMPANY", true, false, ""},
    };
    for (const Case& c : cases) {
        index->_KeyFlds->SetValue(QLatin1String(c.fields));
        // The call takes nulls before exclude, the reverse of their order in the struct.
        EXPECT_EQ(index->BuildIndexFieldNames(QStringLiteral("p_%s"), QStringLiteral(","), c.nulls, c.exclude)
                      .toStdString(),
                  c.expected)
            << c.fields;
    }
    // The blanks around B are trimmed away. These names are not fields of ORDERS, so the list
    // again bypasses the setter.
    index->_KeyFlds->SetValue(QStringLiteral("A; B ;C"));
    EXPECT_EQ(index->GetIndexFieldNames(), (QStringList{"A", "B", "C"}));
}

TEST_F(ExtDictIndex, HelpNumbersOfIndexesAndRelations)
{
    TBvDictIndex* index = addIndex(QStringLiteral("IX_A"), QStringLiteral("CDORD"));
    TBvDictRelation* relation = addRelation();
    orders->SetId_help(0);
    // While the table's help number is 0, the index and the relation get 0 as well, whatever
    // position is passed.
    index->CalcIdHelp(3);
    relation->CalcIdHelp(3);
    EXPECT_EQ(index->Id_Help(), 0);
    EXPECT_EQ(relation->Id_Help(), 0);
    orders->_Id_help->SetValue(10000);
    index->CalcIdHelp(3);
    relation->CalcIdHelp(3);
    // With 10000 on the table and position 3, an index gets 10000 + 9000 + 3 and a relation 10000
    // + 9500 + 3, so equal positions do not collide.
    EXPECT_EQ(index->Id_Help(), 19003);
    EXPECT_EQ(relation->Id_Help(), 19503);
}

TEST_F(ExtDictIndex, RelationModesNamesAndLookups)
{
    TBvDictRelation* relation = addRelation();
    struct Case
    {
        const char* value;
        bool accepted;
    } modes[] = {{"c", true}, {"B", true}, {"x", false}, {"CB", false}};
    // A mode is a single accepted letter in either case and is stored in upper case; CB fails
    // although both of its letters are accepted alone.
    for (const Case& c : modes) {
        if (c.accepted) {
            relation->SetRelUpdMode(QLatin1String(c.value));
            relation->SetRelDelMode(QLatin1String(c.value));
            EXPECT_EQ(relation->RelUpdMode(), UpperCase(QLatin1String(c.value)));
        } else {
            ExpectRaises<EBvPersaError>([&] { relation->SetRelUpdMode(QLatin1String(c.value)); },
                                        MOD_AGGIORNAMENTO_RELAZIONE_ERRATA());
            ExpectRaises<EBvPersaError>([&] { relation->SetRelDelMode(QLatin1String(c.value)); },
                                        MOD_CANCELLAZIONE_RELAZIONE_ERRATA());
        }
    }
    // The messages expected below contain this name, so it is calculated first.
    relation->CalcName();
    EXPECT_EQ(relation->RelName(), QStringLiteral("ORDERS0010"));
    ExpectRaises<EBvPersaError>([&] { relation->SetRelLookTab(QStringLiteral("customers")); },
                                QStringLiteral("La tabella CUSTOMERS a cui la relazione ORDERS0010 fa riferimento non "
                                               "esiste nel Dizionario Dati."));
    TPersaObjectPtr<TBvDictTable> customers(newTable(QStringLiteral("CUSTOMERS")));
    addField(customers.get(), QStringLiteral("CDCUST"));
    // The lookup table has to be stored before SetRelLookTab can find it; the same call failed
    // above while CUSTOMERS did not exist.
    customers->Store(TPersaConflictAction::caFail);
    relation->SetRelLookTab(QStringLiteral("customers"));
    EXPECT_EQ(relation->RelLookTab(), QStringLiteral("CUSTOMERS"));
    relation->SetRelLgTFlds(QStringLiteral("cdord"));
    ExpectRaises<EBvPersaError>([&] { relation->SetRelLgTFlds(QStringLiteral("NONE")); },
                                QStringLiteral("Il campo NONE della relazione ORDERS0010 non esiste nella tabella ORDERS"));
    relation->SetRelActive(true);
    // The lookup field is not required in the stored table.
    relation->_RelLkTFlds->SetValue(QStringLiteral("CDCUST"));
    ExpectRaises<EBvPersaError>([&] { relation->VerificaRelazione(); },
                                QStringLiteral("Il campo CDCUST della tabella CUSTOMERS non è impostato obbligatorio."));
    // The fields are the same as in the failing call, so it is the active flag that decides
    // whether the relation is verified.
    relation->SetRelActive(false);
    EXPECT_NO_THROW(relation->VerificaRelazione());
    EXPECT_EQ(relation->GetRelationKeyFieldNames(), QStringList{QStringLiteral("CDORD")});
    // The tables still count as related although the relation is now inactive.
    EXPECT_TRUE(orders->IsRelatedWith(customers.get()));
}

} // namespace
