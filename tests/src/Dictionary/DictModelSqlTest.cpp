// Views, stored procedures, scripts and layouts.

#include "DictModelTestSupport.h"

#include "Format.h"

using namespace GryGlobal;

namespace {

// Gives each test a module, MSales, and a stored table, TOrders, for the views, procedures,
// scripts and layouts to refer to or clash with.
class DictSqlObjects : public DictStoreTest
{
protected:
    void SetUp() override
    {
        DictStoreTest::SetUp();
        makeModule(QStringLiteral("MSales"));
        orders = makeTable(QStringLiteral("TOrders"), QStringLiteral("MSales"));
    }
    void TearDown() override
    {
        orders.reset();
        DictStoreTest::TearDown();
    }
    TPersaObjectPtr<TDictScript> makeScript(const QString& name, int number = 0)
    {
        TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
        // Zero keeps the number the script was given when it was created.
        if (number)
            script->SetId_Help(number);
        script->SetScLgName(name);
        script->SetModuleName(QStringLiteral("MSales"));
        script->Store();
        return script;
    }
    // The caller owns the retrieved type and has to keep it in a variable while its raw pointer is
    // in use.
    TPersaObjectPtr<TDictScriptType> scriptType(const char* id)
    {
        return TPersaObjectPtr<TDictScriptType>(
            TDictScriptType::Retrieve(QString::fromUtf8(id), false, false, connector.get()));
    }
    TPersaObjectPtr<TDictTable> orders;
};

TEST_F(DictSqlObjects, NamesOfViewsProceduresAndScriptsAreCheckedAndBecomeTheirIds)
{
    TPersaObjectPtr<TDictStoredProc> proc(TPersaObject::Create<TDictStoredProc>(connector.get()));
    // The name is turned to upper case as it is set, and the id follows it. The end of this test
    // shows that StorageUpperCase governs the name only.
    proc->SetSpLgName(QStringLiteral("sp_totals"));
    EXPECT_EQ(proc->SpLgName(), QStringLiteral("SP_TOTALS"));
    EXPECT_EQ(proc->Id(), QStringLiteral("SP_TOTALS"));
    proc->SetModuleName(QStringLiteral("msales"));
    EXPECT_EQ(proc->ModuleName(), QStringLiteral("MSALES"));
    proc->Store();
    makeScript(QStringLiteral("SC_ONE"));

    TPersaObjectPtr<TDictView> view(TPersaObject::Create<TDictView>(connector.get()));
    struct Case {
        const char* Name;
        QString Message;
        // True when the name itself is malformed, which raises EDictionaryError; false when
        // another object has it, which raises EPersaError.
        bool Dictionary;
    };
    for (const Case& c : {Case{"V ORDERS", ERR_NOME_NON_VALIDO(), true}, Case{"1VIEW", ERR_NOME_NON_VALIDO(), true},
                          Case{"TOrders", ERR_NOME_TABELLA_ESISTENTE(), false},
                          Case{"SP_TOTALS", ERR_NOME_STOREDPROC_ESISTENTE(), false},
                          Case{"sc_one", ERR_NOME_SCRIPT_ESISTENTE(), false}}) {
        const QString name = QString::fromUtf8(c.Name);
        // The exception type is a template argument and cannot be picked at run time, hence the
        // two calls.
        if (c.Dictionary)
            ExpectRaises<EDictionaryError>([&] { view->SetViLgName(name); }, Format(c.Message, {name}));
        else
            ExpectRaises<EPersaError>([&] { view->SetViLgName(name); }, Format(c.Message, {name}));
        // A refused name leaves the view unnamed, so each case starts from the same state.
        EXPECT_TRUE(view->ViLgName().isEmpty()) << c.Name;
    }
    // With the setting off the name keeps its spelling, V_Orders, while the id is still upper
    // case, V_ORDERS.
    StorageUpperCase = false;
    view->SetViLgName(QStringLiteral("V_Orders"));
    EXPECT_EQ(view->ViLgName(), QStringLiteral("V_Orders"));
    EXPECT_EQ(view->Id(), QStringLiteral("V_ORDERS"));
    EXPECT_EQ(view->Caption(), QStringLiteral("V_Orders|"));

    // Its own name again checks nothing, even when another object has it.
    TPersaObjectPtr<TDictView> twin(TPersaObject::Create<TDictView>(connector.get()));
    // Writing to the attribute directly skips the setter and its check, so the twin can hold a
    // name that the loop above saw refused. The setter then finds the value unchanged and lets it
    // pass.
    twin->_ViLgName->SetValue(QStringLiteral("SP_TOTALS"));
    EXPECT_NO_THROW(twin->SetViLgName(QStringLiteral("SP_TOTALS")));
}

TEST_F(DictSqlObjects, TableScriptsAreNamedAfterTheirTypeAndTable)
{
    TPersaObjectPtr<TDictScript> script(TPersaObject::Create<TDictScript>(connector.get()));
    script->SetScLgName(QStringLiteral("SC_ANY"));
    auto act = scriptType("ACT");
    script->SetScriptType(act.get());
    EXPECT_TRUE(script->IsTableScript());
    // The script still has its first name here, so the message quotes SC_ANY next to the table
    // that was not found.
    ExpectRaises<EPersaError>([&] { script->SetScriptObject(QStringLiteral("NOWHERE")); },
                              Format(ERR_TABELLA_LOOKUP_REL_NON_ESISTE(), {QStringLiteral("NOWHERE"), QStringLiteral("SC_ANY")}));
    // The table is found by its physical name in any case. The script is then renamed to the type,
    // an underscore and the table, ACT_ORDERS, which replaces SC_ANY in both name and id.
    script->SetScriptObject(QStringLiteral("orders"));
    EXPECT_EQ(script->ScLgName(), QStringLiteral("ACT_ORDERS"));
    EXPECT_EQ(script->Id(), QStringLiteral("ACT_ORDERS"));
    auto bcd = scriptType("BCD");
    // Moving to a type that is not for tables clears the table but not the name derived from it.
    script->SetScriptType(bcd.get());
    EXPECT_FALSE(script->IsTableScript());
    EXPECT_TRUE(script->ScriptObject().isEmpty());
    EXPECT_EQ(script->ScLgName(), QStringLiteral("ACT_ORDERS"));
}

TEST_F(DictSqlObjects, NewScriptsAreNumberedInStepsOfTenAfterTheHighest)
{
    {
        // This script is never stored and goes away with the block, so its number 10 is not
        // counted later.
        TPersaObjectPtr<TDictScript> first(TPersaObject::Create<TDictScript>(connector.get()));
        EXPECT_EQ(first->Id_Help(), 10);
    }
    makeScript(QStringLiteral("S1"), 10);
    makeScript(QStringLiteral("S2"), 20);
    makeScript(QStringLiteral("S3"), 35);
    TPersaObjectPtr<TDictScript> next(TPersaObject::Create<TDictScript>(connector.get()));
    // Ten is added to the highest stored number, 35, without rounding to a multiple of ten.
    EXPECT_EQ(next->Id_Help(), 45);
    // Despite its name the function returns the highest number in use; the step of ten is added
    // when a script is created. The unsaved script above, numbered 45, does not affect it or the
    // count of 3.
    EXPECT_EQ(TDictScript::NextScriptNumber(connector.get()), 35);
    EXPECT_EQ(TDictScript::GetCount(connector.get()), 3);
    EXPECT_EQ(TDictTable::GetCount(connector.get()), 1);
    EXPECT_EQ(TDictView::GetCount(connector.get()), 0);
    EXPECT_EQ(TDictStoredProc::GetCount(connector.get()), 0);
    EXPECT_EQ(membersOf(QStringLiteral("MSALES")),
              (QStringList{"TDictTable:TORDERS", "TDictScript:S1", "TDictScript:S2", "TDictScript:S3"}));
}

TEST_F(DictSqlObjects, LayoutsTakeTheStandardNameOfWhatTheyArrange)
{
    TPersaObjectPtr<TDictLayout> made(TPersaObject::Create<TDictLayout>(connector.get()));
    // The layout joins its table before its object is set, because the standard name is built from
    // the table's class name: TOrders and M give TOrders_M. The table owns it from here on, and
    // the raw pointer is only borrowed.
    orders->_DictLayouts->Add(made.get());
    TDictLayout* layout = made.release();
    layout->SetLayObject(QStringLiteral("M"));
    EXPECT_EQ(layout->LayLgName(), QStringLiteral("TOrders_M"));
    EXPECT_EQ(layout->Description(), QStringLiteral("TOrders_M"));
    EXPECT_EQ(layout->LayLgTab(), QStringLiteral("TOrders"));
    // Name and description still hold the standard text, so both follow the change from M to E.
    layout->SetLayObject(QStringLiteral("E"));
    EXPECT_EQ(layout->LayLgName(), QStringLiteral("TOrders_E"));
    EXPECT_EQ(layout->Description(), QStringLiteral("TOrders_E"));
    layout->SetLayLgName(QStringLiteral("Mine"));
    layout->SetDescription(QStringLiteral("Own text"));
    // A name the user chose is no longer standard, so changing the object leaves it alone. The
    // same holds for the description when the name changes below.
    layout->SetLayObject(QStringLiteral("M"));
    EXPECT_EQ(layout->LayLgName(), QStringLiteral("Mine"));
    layout->SetLayLgName(QStringLiteral("Other"));
    EXPECT_EQ(layout->Description(), QStringLiteral("Own text"));

    // The letters are case-sensitive and an empty value is refused. The layout keeps M, the last
    // value accepted.
    for (const char* object : {"m", "", "X"}) {
        ExpectRaises<EPersaError>([&] { layout->SetLayObject(QString::fromUtf8(object)); }, ERR_LAYOUT_OBJ_MAPPA_ERRATO());
        EXPECT_EQ(layout->LayObject(), QStringLiteral("M"));
    }
    for (const char* type : {"L", "T", "C"})
        EXPECT_NO_THROW(layout->SetLayStdType(QString::fromUtf8(type)));
    ExpectRaises<EPersaError>([&] { layout->SetLayStdType(QStringLiteral("l")); }, ERR_LAYOUT_STD_ERRATO());
    // C is the last type the loop set, so the refused one changed nothing.
    EXPECT_EQ(layout->LayStdType(), QStringLiteral("C"));
    EXPECT_EQ(StandardLayoutName(orders.get(), QStringLiteral("E")), QStringLiteral("TOrders_E"));
}

} // namespace
