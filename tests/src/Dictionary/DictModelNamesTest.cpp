// Naming rules and the dictionary-wide name check.

#include "DictModelTestSupport.h"

#include "Format.h"

using namespace GryGlobal;

namespace {

// Both functions split a name at the same places, before each capital, digit and underscore, and
// differ in how they join the parts. The physical name joins them with underscores and turns them
// to upper case; the words are joined with spaces and keep their case.
TEST(DictNaming, CamelToPhysicalNameAndWords)
{
    struct Case {
        const char* Name;
        const char* Physical;
        const char* Words;
    };
    // An underscore already in the name counts as a part of its own: My_Name splits into My, _ and
    // Name, so the physical name has three underscores in a row. A run of capitals is not kept
    // together, which is why ID gives I_D.
    for (const Case& c : {Case{"CustomerOrder", "CUSTOMER_ORDER", "Customer Order"},
                          Case{"Field1", "FIELD_1", "Field 1"}, Case{"IDCode", "I_D_CODE", "I D Code"},
                          Case{"ID", "I_D", "I D"}, Case{"My_Name", "MY___NAME", "My _ Name"},
                          Case{"customer", "CUSTOMER", "customer"}, Case{"", "", ""}}) {
        EXPECT_EQ(CamelToPhysicalName(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Physical)) << c.Name;
        EXPECT_EQ(CamelToWords(QString::fromUtf8(c.Name)), QString::fromUtf8(c.Words)) << c.Name;
    }
}

TEST(DictNaming, ValidObjectNames)
{
    struct Case {
        const char* Name;
        bool Valid;
    };
    // A digit, an underscore or a dollar sign is accepted after the first letter but not in its
    // place. An accented letter is refused, and an empty name passes, so a caller that needs a
    // name must test for that itself.
    for (const Case& c : {Case{"", true}, Case{"X_1", true}, Case{"Order$Line", true}, Case{"a", true},
                          Case{"_X", false}, Case{"1X", false}, Case{"$X", false}, Case{"Città", false},
                          Case{"A B", false}, Case{"A-B", false}, Case{"A;B", false}, Case{"A'B", false}})
        EXPECT_EQ(IsValidObjectName(QString::fromUtf8(c.Name)), c.Valid) << c.Name;
}

TEST(DictNaming, ClassNamesAreCheckedInOrder)
{
    struct Case {
        const char* Name;
        QString (*Message)();
    };
    // nullptr: accepted.
    for (const Case& c : {Case{"Customer", &ERR_NOME_NON_T}, Case{"tCustomer", &ERR_NOME_NON_T},
                          Case{"TMy Table", &ERR_NOME_NON_DELPHI}, Case{"T.Dotted", &ERR_NOME_NON_DELPHI},
                          Case{"TCittà", &ERR_NOME_NON_DELPHI}, Case{"T1Customer", nullptr},
                          Case{"TCustomer_2", nullptr}, Case{"", nullptr}}) {
        const QString name = QString::fromUtf8(c.Name);
        // The null test must come before the message is fetched below, because that calls through
        // the pointer.
        if (!c.Message) {
            EXPECT_NO_THROW(CheckClassName(name)) << c.Name;
            continue;
        }
        ExpectRaises<EDictionaryError>([&] { CheckClassName(name); }, c.Message());
    }
}

TEST(DictNaming, RaiseDictionaryErrorFormats)
{
    ExpectRaises<EDictionaryError>([] { RaiseDictionaryErrorFmt(QStringLiteral("a %s b %d"), {QStringLiteral("x"), 7}); },
                                   QStringLiteral("a x b 7"));
    ExpectRaises<EDictionaryError>([] { RaiseDictionaryError(QStringLiteral("plain")); }, QStringLiteral("plain"));
}

// Stores one named object of each kind the name check looks at: a table with a relation and a
// trigger, a stored procedure, a view and a script. The tests then try these names on other
// objects, and on the owners themselves.
class DictNameUnique : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        makeModule(QStringLiteral("MSales"));
        customer = makeTable(QStringLiteral("TCustomer"), QStringLiteral("MSales"));
        TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(connector.get()));
        relation->SetRelName(QStringLiteral("FK_CUSTOMER_AREA"));
        // release() ends the smart pointer's ownership as the table's collection takes the
        // relation, so it is not freed twice.
        customer->_DictRelations->Add(relation.release());
        TPersaObjectPtr<TDictTrigger> trigger(TPersaObject::Create<TDictTrigger>(connector.get()));
        trigger->SetTrgName(QStringLiteral("CUSTOMER_BI"));
        customer->_DictTriggers->Add(trigger.release());
        // The relation and the trigger have no Store call of their own. They are added first so
        // that storing the table writes them too, and the check can find their names.
        customer->Store();
        TPersaObjectPtr<TDictStoredProc> proc(TPersaObject::Create<TDictStoredProc>(connector.get()));
        proc->SetSpLgName(QStringLiteral("SP_TOTALS"));
        proc->SetModuleName(QStringLiteral("MSales"));
        proc->Store();
        TPersaObjectPtr<TDictView> view(TPersaObject::Create<TDictView>(connector.get()));
        view->SetViLgName(QStringLiteral("V_CUSTOMERS"));
        view->SetModuleName(QStringLiteral("MSales"));
        view->Store();
        TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
        script->SetScLgName(QStringLiteral("SC_SEED"));
        script->SetModuleName(QStringLiteral("MSales"));
        script->Store();
    }
    void TearDown() override
    {
        // The table is let go before the base fixture closes down, since it was made through that
        // fixture's connector.
        customer.reset();
        DictStoreTest::TearDown();
    }
    TPersaObjectPtr<TDictTable> customer;
};

TEST_F(DictNameUnique, EveryKindOfObjectKeepsItsNameAcrossTheDictionary)
{
    struct Case {
        const char* Name;
        QString (*Message)();
    };
    TPersaObjectPtr<TDictRelation> relation(TPersaObject::Create<TDictRelation>(connector.get()));
    // The message depends on the kind of object that already holds the name, not on the relation
    // being renamed. Case does not matter: tcustomer clashes with TCustomer.
    for (const Case& c : {Case{"tcustomer", &ERR_NOME_TABELLA_ESISTENTE},
                          Case{"fk_customer_area", &ERR_NOME_RELAZIONE_ESISTENTE},
                          Case{"Customer_BI", &ERR_NOME_TRIGGER_ESISTENTE},
                          Case{"SP_TOTALS", &ERR_NOME_STOREDPROC_ESISTENTE},
                          Case{"V_Customers", &ERR_NOME_VISTA_ESISTENTE}, Case{"SC_SEED", &ERR_NOME_SCRIPT_ESISTENTE},
                          // Tables are compared by class name, not by physical name.
                          Case{"CUSTOMER", nullptr}, Case{"FK_OTHER", nullptr}}) {
        const QString name = QString::fromUtf8(c.Name);
        if (!c.Message) {
            EXPECT_NO_THROW(relation->SetRelName(name)) << c.Name;
            continue;
        }
        const QString before = relation->RelName();
        // The message quotes the name as the caller typed it, not the spelling in the store. A
        // taken name raises EPersaError, unlike the EDictionaryError of a badly formed class name.
        ExpectRaises<EPersaError>([&] { relation->SetRelName(name); }, Format(c.Message(), {name}));
        EXPECT_EQ(relation->RelName(), before) << c.Name;
    }
}

TEST_F(DictNameUnique, AnObjectDoesNotCollideWithItself)
{
    // TCustomer is already in the store, so this passes only because the third argument tells the
    // check which object to leave out.
    EXPECT_NO_THROW(CheckDictionaryNameUnique(connector.get(), QStringLiteral("TCustomer"), customer.get()));
    TDictRelation* own = customer->GetDictRelations(0);
    EXPECT_NO_THROW(own->SetRelName(QStringLiteral("FK_CUSTOMER_AREA")));
    // Index names are checked against the others, but not among indexes.
    TPersaObjectPtr<TDictIndex> index(TPersaObject::Create<TDictIndex>(connector.get()));
    ExpectRaises<EPersaError>([&] { index->SetKeyLgName(QStringLiteral("SP_TOTALS")); },
                              Format(ERR_NOME_STOREDPROC_ESISTENTE(), {QStringLiteral("SP_TOTALS")}));
    // Kept as the workbench has it: two indexes may share a name (the
    // database reports the clash).
    index->SetKeyLgName(QStringLiteral("IX_CODE"));
    customer->_DictIndexes->Add(index.release());
    // Without this the twin below would prove nothing, because IX_CODE would not yet be in the
    // store.
    customer->Store();
    TPersaObjectPtr<TDictIndex> twin(TPersaObject::Create<TDictIndex>(connector.get()));
    EXPECT_NO_THROW(twin->SetKeyLgName(QStringLiteral("IX_CODE")));
}

} // namespace
