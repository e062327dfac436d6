/*
 * Checks dictionary views and the check-stores that build an editing layer around a table: a view,
 * its three triggers and three stored procedures with their script files. Views come first, with
 * their names, help numbers, modules and SQL made from templates. For a check-store, SetTableName
 * fills in the names of the layer's objects, and UpdateObjects then makes those objects or leaves
 * them alone if nothing differs. The working folder already holds the table ORDERS and a view and
 * a check-store both called V_ORDERS; tests that need to start without the view remove its file
 * and reopen the store.
 */
#include "ExtDictTemplatesSupport.h"

#include "BvDictModule.h"
#include "BvDictView.h"
#include "FileUtils.h"
#include "Format.h"
#include "Reflection.h"

#include <QDirIterator>
#include <QMap>

namespace {

using namespace DictGlobal;

// The Oracle text expected for V_ORDERS. Tests for another view copy it and replace V_ORDERS,
// which leaves "FROM ORDERS" alone because the search text includes the prefix.
const QString OrdersOracleView = QStringLiteral("CREATE OR REPLACE VIEW V_ORDERS AS\r\n"
                                                "SELECT\r\n"
                                                "  CDCMPANY,\r\n"
                                                "  NRORD,\r\n"
                                                "  DESCR\r\n"
                                                "FROM ORDERS\r\n");

class ExtDictView : public ExtDictWithTemplates
{
protected:
    TPersaObjectPtr<TBvDictView> newView(const QString& name)
    {
        TPersaObjectPtr<TBvDictView> view(TPersaObject::Create<TBvDictView>(connector.get()));
        view->SetViLgName(name);
        return view;
    }
    // The result is empty when no view of that name is found, so callers can test it as a
    // condition.
    TPersaObjectPtr<TBvDictView> view(const QString& name)
    {
        return TPersaObjectPtr<TBvDictView>(
            TBvDictView::Retrieve(name, false, false, connector.get()));
    }
    TPersaObjectPtr<TBvDictViewCheckStore> newCheckStore()
    {
        return TPersaObjectPtr<TBvDictViewCheckStore>(
            TPersaObject::Create<TBvDictViewCheckStore>(connector.get()));
    }
    TPersaObjectPtr<TBvDictViewCheckStore> checkStore(const QString& id)
    {
        return TPersaObjectPtr<TBvDictViewCheckStore>(
            static_cast<TBvDictViewCheckStore*>(TBvPersaObject::Retrieve(
                TBvDictViewCheckStore::ClassInfo(), id, false, false, connector.get())));
    }
    // Every file under the dictionary folder with its bytes.
    QMap<QString, QByteArray> folderBytes() const
    {
        // The map is ordered by path, so two snapshots compare equal no matter in which order the
        // folder was walked. A file added, removed or changed by one byte makes them differ.
        QMap<QString, QByteArray> result;
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString name = it.next();
            result.insert(name.mid(root.size()), bytesOf(name));
        }
        return result;
    }
    // Path of a file in the test data, against which files in the working folder are compared.
    QString fixtureFile(const QString& relative) const
    {
        return TestDataDir() + QStringLiteral("/extdict/") + relative;
    }
};

// Names, alias, help numbers, contents per dialect and the caption.
TEST_F(ExtDictView, NamesNumbersAndContents)
{
    TPersaObjectPtr<TBvDictView> v(newView(QStringLiteral("v_customers")));
    EXPECT_EQ(v->ViLgName(), QStringLiteral("V_CUSTOMERS"));
    EXPECT_EQ(v->Id(), QStringLiteral("V_CUSTOMERS"));
    v->SetViLgAls(QStringLiteral("cust"));
    EXPECT_EQ(v->ViLgAls(), QStringLiteral("CUST"));

    // One case for each reason of refusal: an empty name, a leading digit, a hyphen, a name held
    // by a table and one held by a view. Messages show the name upper-cased, and after each
    // refusal the old name must still stand.
    struct TNameCase
    {
        const char* Name;
        QString Message;
    };
    for (const TNameCase& c :
         {TNameCase{"", CAMPO_OBBLIGATORIO()},
          {"1VIEW", Format(ERR_VIEW_NOME_NON_VALIDO(), {QStringLiteral("1VIEW")})},
          {"v-x", Format(ERR_VIEW_NOME_NON_VALIDO(), {QStringLiteral("V-X")})},
          {"orders", Format(NOME_TABELLA_ESISTENTE(), {QStringLiteral("ORDERS")})},
          {"v_orders", Format(NOME_VISTA_ESISTENTE(), {QStringLiteral("V_ORDERS")})}}) {
        ExpectRaises<EBvPersaError>([&] { v->SetViLgName(QLatin1String(c.Name)); }, c.Message);
        EXPECT_EQ(v->ViLgName(), QStringLiteral("V_CUSTOMERS")) << c.Name;
    }

    v->SetId_Help(TBvDictView::HelpLowest);
    EXPECT_EQ(v->Id_Help(), 999800000);
    // The range check is not among the checks this switch turns off: 999900000 is one past the
    // upper limit 999899999 and is refused all the same.
    SkipDictChecks = true;
    ExpectRaises<EBvPersaError>(
        [&] { v->SetId_Help(999900000); },
        Format(ID_HELP_FUORI_RANGE(),
               {999900000, QStringLiteral("V_CUSTOMERS"), 999800000, 999899999}));
    SkipDictChecks = false;
    v->SetId_Help(0);

    // Numbered after the stored view V_ORDERS (999800001).
    v->CalcIdHelp();
    EXPECT_EQ(v->Id_Help(), 999800002);
    // A view that has a number keeps it; the second call does not move on to 999800003.
    v->CalcIdHelp();
    EXPECT_EQ(v->Id_Help(), 999800002);

    v->SetViIb(QStringLiteral("ib"));
    v->SetViMsSql(QStringLiteral("ms"));
    v->SetViOracle(QStringLiteral("ora"));
    v->SetViDb2(QStringLiteral("db2"));
    EXPECT_EQ(v->GetViewContent(TDBType::TDbINTERBASE), QStringLiteral("ib"));
    EXPECT_EQ(v->GetViewContent(TDBType::TDbMSSQL), QStringLiteral("ms"));
    EXPECT_EQ(v->GetViewContent(TDBType::TDbOracle), QStringLiteral("ora"));
    EXPECT_EQ(v->GetViewContent(TDBType::TDbDB2), QStringLiteral("db2"));
    EXPECT_EQ(v->GetViewContent(TDBType::TDbUNKNOW), QString());
    v->SetViDesc(QStringLiteral("Customers"));
    EXPECT_EQ(v->GetCaption(), QStringLiteral("V_CUSTOMERS|Customers"));

    // The whole class: zeroed, then numbered again in query order.
    v->Store(TPersaConflictAction::caFail);
    // With true the numbers are only set to 0; the call with false below gives new ones. The held
    // object v shows both changes without being retrieved again.
    TBvDictView::CalcTuttiIdHelp(connector.get(), true);
    EXPECT_EQ(view(QStringLiteral("V_ORDERS"))->Id_Help(), 0);
    EXPECT_EQ(v->Id_Help(), 0);
    TBvDictView::CalcTuttiIdHelp(connector.get(), false);
    // Compared as a set because either view may come first. If both had got the same number, the
    // set would hold one element and the check would fail.
    EXPECT_EQ(QSet<int>({view(QStringLiteral("V_ORDERS"))->Id_Help(), v->Id_Help()}),
              QSet<int>({999800001, 999800002}));
}

// The triggers of a view: found by name, named after the view, numbered
// after its help number; the module's view list and InModule.
TEST_F(ExtDictView, TriggersModulesAndMembership)
{
    TPersaObjectPtr<TBvDictView> orders(view(QStringLiteral("V_ORDERS")));
    ASSERT_TRUE(orders);
    ASSERT_EQ(orders->DictTriggerCount(), 3);
    TBvDictTrigger* update = orders->GetTriggerByName(QStringLiteral("upd_orders"));
    ASSERT_TRUE(update);
    EXPECT_EQ(orders->IndexOfDictTrigger(update), 1);
    // With a view as its owner, a trigger has no owner table, and TrgLgTab gives the view's name
    // instead.
    EXPECT_EQ(update->OwnerView(), orders.get());
    EXPECT_EQ(update->OwnerTable(), nullptr);
    EXPECT_EQ(update->TrgLgTab(), QStringLiteral("V_ORDERS"));
    EXPECT_TRUE(update->isTriggerInsteadOf());
    EXPECT_EQ(update->TrgAuto()->Id(), QStringLiteral("1"));
    // This is the number for position 2: 999800001 + 9900 + 2 = 999809903, the same rule as for a
    // table's triggers.
    EXPECT_EQ(orders->GetLastIDHelpTrigger(), 999809903);
    // The position passed in counts, not the trigger's place in the list: this one is at index 1
    // but gets the number for 2.
    update->CalcIdHelp(2);
    EXPECT_EQ(update->Id_Help(), 999800001 + 9902);
    // A trigger named like its view is refused with the view's name.
    ExpectRaises<EBvPersaError>([&] { update->SetTrgName(QStringLiteral("v_orders")); },
                                Format(ERR_TABELLA_SUBNAME_UGUALE_NOME(),
                                       {QStringLiteral("V_ORDERS"), QStringLiteral("V_ORDERS")}));
    EXPECT_EQ(orders->GetTriggerByName(QStringLiteral("nothing")), nullptr);

    EXPECT_FALSE(orders->InModule());
    TPersaObjectPtr<TBvDictModule> module(TPersaObject::Create<TBvDictModule>(connector.get()));
    module->SetName(QStringLiteral("Sales"));
    EXPECT_EQ(module->AddView(orders.get()), 0);
    TPersaObjectPtr<TBvDictView> first(newView(QStringLiteral("V_A")));
    first->Store(TPersaConflictAction::caFail);
    // The call answers 1, yet the view is then found at 0 and V_ORDERS at 1. An index returned by
    // an add call must therefore not be used later to find the view.
    EXPECT_EQ(module->AddDictionaryObject(first.get()), 1);
    EXPECT_EQ(module->GetViews(0)->Id(), QStringLiteral("V_A"));
    EXPECT_EQ(module->IndexOfView(orders.get()), 1);
    module->Store(TPersaConflictAction::caFail);
    EXPECT_TRUE(orders->InModule());
    EXPECT_EQ(module->RemoveView(orders.get()), 1);
    module->Store(TPersaConflictAction::caFail);
    EXPECT_FALSE(orders->InModule());
}

// The view's SQL from its template: stored for Oracle and SQL Server only,
// and only when it differs; a failure changes nothing.
TEST_F(ExtDictView, TheViewTextComesFromTheTemplate)
{
    const QString fields = QStringLiteral("CDCMPANY\r\nNRORD\r\nDESCR");
    TPersaObjectPtr<TBvDictView> v(newView(QStringLiteral("V_ORDERS2")));
    // True means that the view's SQL was changed. The same call further down produces the same
    // text and returns false.
    EXPECT_TRUE(v->ApplyTableViewTemplate(TDBType::TDbOracle, QStringLiteral("ORDERS"), fields));
    EXPECT_EQ(
        v->ViOracle(),
        QString(OrdersOracleView).replace(QStringLiteral("V_ORDERS"), QStringLiteral("V_ORDERS2")));
    EXPECT_EQ(v->ViDesc(), Format(DESC_VISTA_FOR_TABLE(), {QStringLiteral("ORDERS")}));
    EXPECT_FALSE(v->ApplyTableViewTemplate(TDBType::TDbOracle, QStringLiteral("ORDERS"), fields));
    // Placeholders in any case.
    EXPECT_TRUE(v->ApplyTableViewTemplate(TDBType::TDbMSSQL, QStringLiteral("ORDERS"),
                                          QStringLiteral("NRORD")));
    EXPECT_EQ(v->ViMsSql(),
              QStringLiteral("CREATE VIEW V_ORDERS2 AS\r\nSELECT\r\n  NRORD\r\nFROM ORDERS\r\n"));

    // DB2: described, no SQL stored.
    SaveTextToFile(templates + QStringLiteral("VIEW_TABLE_IBM-DB2.sql"),
                   QStringLiteral("CREATE VIEW <VIEWNAME>"));
    // Emptied so that the description checked below can only come from the next call.
    v->SetViDesc(QString());
    // False although the template exists and the description gets set: the result speaks of the
    // SQL alone.
    EXPECT_FALSE(v->ApplyTableViewTemplate(TDBType::TDbDB2, QStringLiteral("ORDERS"), fields));
    EXPECT_EQ(v->ViDesc(), Format(DESC_VISTA_FOR_TABLE(), {QStringLiteral("ORDERS")}));
    EXPECT_TRUE(v->ViDb2().isEmpty());

    // No template for Firebird; names that would change the SQL.
    v->SetViDesc(QStringLiteral("kept"));
    ExpectRaises<EInOutError>(
        [&] { v->ApplyTableViewTemplate(TDBType::TDbINTERBASE, QStringLiteral("ORDERS"), fields); },
        Format(FILE_NOT_FOUND(), {templates + QStringLiteral("VIEW_TABLE_Firebird.sql")}));
    // The table name becomes part of the SQL text, so a statement separator or a blank in it has
    // to be refused rather than passed on.
    for (const char* bad : {"ORDERS; DROP TABLE X", "ORD ERS"})
        EXPECT_THROW(v->ApplyTableViewTemplate(TDBType::TDbOracle, QLatin1String(bad), fields),
                     EBvPersaError)
            << bad;
    // The lines of the field list are checked one by one; the message quotes the faulty second
    // line, not the whole list.
    ExpectRaises<EBvPersaError>(
        [&] {
            v->ApplyTableViewTemplate(TDBType::TDbOracle, QStringLiteral("ORDERS"),
                                      QStringLiteral("NRORD\r\nX FROM Y --"));
        },
        QStringLiteral("Il nome \"X FROM Y --\" di V_ORDERS2 non è un nome valido per l'SQL."));
    // Both properties still hold what they had before the failed calls, so a caller can go on
    // using the view after an exception.
    EXPECT_EQ(v->ViDesc(), QStringLiteral("kept"));
    EXPECT_EQ(
        v->ViOracle(),
        QString(OrdersOracleView).replace(QStringLiteral("V_ORDERS"), QStringLiteral("V_ORDERS2")));
}

// The check-store's names: filled from the table once, kept afterwards;
// the table name within its stored size; the view name as the Id.
TEST_F(ExtDictView, TheCheckStoreNamesItsObjectsAfterTheTable)
{
    TPersaObjectPtr<TBvDictViewCheckStore> cs(newCheckStore());
    // Set before the table name, this plays a name chosen by hand: SetTableName must not replace
    // it when it fills in the others.
    cs->SetStoredProc_Store(QStringLiteral("MY_STORE"));
    cs->SetTableName(QStringLiteral("orders"));
    EXPECT_EQ(cs->TableName(), QStringLiteral("ORDERS"));
    EXPECT_EQ(cs->ViewName(), QStringLiteral("V_ORDERS"));
    EXPECT_EQ(cs->Id(), QStringLiteral("V_ORDERS"));
    EXPECT_EQ(cs->Trigger_Insert(), QStringLiteral("INS_ORDERS"));
    EXPECT_EQ(cs->Trigger_Update(), QStringLiteral("UPD_ORDERS"));
    EXPECT_EQ(cs->Trigger_Delete(), QStringLiteral("DEL_ORDERS"));
    EXPECT_EQ(cs->StoredProc_Check(), QStringLiteral("Bv_Check_ORDERS"));
    EXPECT_EQ(cs->StoredProc_Store(), QStringLiteral("MY_STORE"));
    EXPECT_EQ(cs->StoredProc_Apply(), QStringLiteral("Bv_ApplyChangeORDERS"));
    EXPECT_EQ(cs->FieldsUsed(), QStringLiteral("CDCMPANY\r\nNRORD\r\nDESCR"));

    // The view, trigger and field names stay those of ORDERS although the table is now ORDINI; a
    // caller who wants new ones has to set them.
    cs->SetTableName(QStringLiteral("ORDINI"));
    EXPECT_EQ(cs->TableName(), QStringLiteral("ORDINI"));
    EXPECT_EQ(cs->ViewName(), QStringLiteral("V_ORDERS"));
    EXPECT_EQ(cs->Trigger_Insert(), QStringLiteral("INS_ORDERS"));
    EXPECT_EQ(cs->FieldsUsed(), QStringLiteral("CDCMPANY\r\nNRORD\r\nDESCR"));

    ExpectRaises<EBvPersaError>([&] { cs->SetTableName(QStringLiteral("nowhere")); },
                                Format(TABELLA_NON_ESISTE(), {QStringLiteral("NOWHERE")}));
    ExpectRaises<EBvPersaError>([&] { cs->SetTableName(QString()); }, CAMPO_OBBLIGATORIO());
    // 21 characters would be cut to the name of another table: refused,
    // with the table checks off too; 20 are taken.
    SkipDictChecks = true;
    EXPECT_THROW(cs->SetTableName(QStringLiteral("ORDERS_OF_THE_COMPANY")), EBvPersaError);
    // The 22-character name must appear whole in the message, not cut. If nothing were raised the
    // catch would be skipped, but the check after it, that the name still is ORDINI, would then
    // fail.
    try {
        cs->SetTableName(QStringLiteral("orders_of_the_compan_y"));
    } catch (const EBvPersaError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("ORDERS_OF_THE_COMPAN_Y")))
            << e.Message().toStdString();
    }
    EXPECT_EQ(cs->TableName(), QStringLiteral("ORDINI"));
    // Exactly 20 characters. No table of this name is needed because the table checks are off.
    cs->SetTableName(QStringLiteral("ORDERS_OF_THE_COMPAN"));
    EXPECT_EQ(cs->TableName(), QStringLiteral("ORDERS_OF_THE_COMPAN"));
    SkipDictChecks = false;

    ExpectRaises<EBvPersaError>([&] { cs->SetViewName(QStringLiteral("v orders")); },
                                Format(ERR_VIEW_NOME_NON_VALIDO(), {QStringLiteral("V ORDERS")}));
    cs->SetViewName(QStringLiteral("v_orders_edit"));
    EXPECT_EQ(cs->Id(), QStringLiteral("V_ORDERS_EDIT"));
    cs->CalcIdHelp();
    EXPECT_EQ(cs->Id_Help(), 999500002);

    // Stored, then renamed onto the stored check-store V_ORDERS: refused
    // at the store, and neither file changes.
    cs->Store(TPersaConflictAction::caFail);
    cs->SetViewName(QStringLiteral("v_orders"));
    EXPECT_THROW(cs->Store(TPersaConflictAction::caFail), EPersaError);
    EXPECT_EQ(
        bytesOf(root + QStringLiteral("DICTVIEWCHECKSTORE/TDictViewCheckStore.V_ORDERS.1.xml")),
        bytesOf(
            fixtureFile(QStringLiteral("DICTVIEWCHECKSTORE/TDictViewCheckStore.V_ORDERS.1.xml"))));
}

// On a folder without the view: the view with its three triggers (the
// fixture's bytes), the three procedures and their files. A second run
// leaves every file as it was; numbers stay put.
TEST_F(ExtDictView, UpdateObjectsCreatesTheLayerOnceAndKeepsIt)
{
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("VIEWS/TDictView.V_ORDERS.1.xml")));
    reopenStore();
    TPersaObjectPtr<TBvDictViewCheckStore> cs(checkStore(QStringLiteral("V_ORDERS")));
    ASSERT_TRUE(cs);
    // The argument can be a callback that is given the path of a script file; none is passed here.
    cs->UpdateObjects({});

    const QString viewFile = QStringLiteral("VIEWS/TDictView.V_ORDERS.1.xml");
    EXPECT_EQ(bytesOf(root + viewFile), bytesOf(fixtureFile(viewFile)));
    struct TProc
    {
        const char* Id;
        const char* File;
        const char* Expected;
        QString Description;
    };
    const QString folder = root + QStringLiteral("Scripts/Oracle/StoredProcedures/");
    for (const TProc& p :
         {TProc{"BV_CHECK_ORDERS", "Bv_Check_ORDERS.sql", "CHECK_ORACLE.sql",
                Format(DESC_SP_CHECK(), {QStringLiteral("ORDERS")})},
          {"BV_STORE_ORDERS", "Bv_Store_ORDERS.sql", "STORE_ORACLE.sql",
           Format(DESC_SP_STORE(), {QStringLiteral("ORDERS")})},
          {"BV_APPLYCHANGEORDERS", "Bv_ApplyChangeORDERS.sql", "APPLY_ORACLE.sql", QString()}}) {
        EXPECT_EQ(bytesOf(folder + QLatin1String(p.File)), expected(QLatin1String(p.Expected)))
            << p.File;
        EXPECT_TRUE(QFile::exists(
            root + QStringLiteral("STOREDPROC/TDictStoredProc.%1.1.xml").arg(QLatin1String(p.Id))))
            << p.Id;
        TPersaObjectPtr<TBvDictStoredProc> proc(
            TBvDictStoredProc::Retrieve(QLatin1String(p.Id), false, false, connector.get()));
        ASSERT_TRUE(proc) << p.Id;
        // The stored file name may hold macros, so it is expanded before it is compared with a
        // real path.
        EXPECT_EQ(ExpandFileNameMacros(proc->OracleFileName()), folder + QLatin1String(p.File));
        EXPECT_EQ(proc->SpDesc(), p.Description) << p.Id;
        // The SQL is kept in the script file alone, as it is for an external trigger once stored.
        EXPECT_TRUE(proc->SpOracle().isEmpty());
        // Procedures are numbered above the views' range, which ends at 999899999. Only a lower
        // bound is checked, so the order among the three is left open.
        EXPECT_GT(proc->Id_Help(), 999900001) << p.Id;
    }

    const QMap<QString, QByteArray> after = folderBytes();
    cs.reset();
    reopenStore();
    cs = checkStore(QStringLiteral("V_ORDERS"));
    // The first run works on a check-store just read back from its file, the second on one that
    // has already been through a run; neither may leave a changed byte behind.
    cs->UpdateObjects({});
    cs->UpdateObjects({});
    EXPECT_EQ(folderBytes(), after);

    // A procedure file that went missing is made again, the check's too.
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("Bv_Check_ORDERS.sql")));
    cs->UpdateObjects({});
    EXPECT_EQ(folderBytes(), after);
}

// Names are checked before any object changes; an empty procedure name
// skips that procedure only; a missing table makes nothing.
TEST_F(ExtDictView, UpdateObjectsChecksNamesFirstAndSkipsWhatIsNotNamed)
{
    ASSERT_TRUE(QFile::remove(root + QStringLiteral("VIEWS/TDictView.V_ORDERS.1.xml")));
    reopenStore();
    const QMap<QString, QByteArray> before = folderBytes();
    TPersaObjectPtr<TBvDictViewCheckStore> cs(checkStore(QStringLiteral("V_ORDERS")));
    // Set points to the setter under test, so that one loop can spoil a different property each
    // time.
    struct TBad
    {
        void (TBvDictViewCheckStore::*Set)(const QString&);
        const char* Name;
    };
    // The bad values are a blank in a trigger name, path steps in a procedure name, which also
    // becomes a file name, and an expression in place of a field.
    for (const TBad& c :
         {TBad{&TBvDictViewCheckStore::SetTrigger_Insert, "INS ORDERS"},
          {&TBvDictViewCheckStore::SetStoredProc_Apply, "../../Bv_Apply"},
          {&TBvDictViewCheckStore::SetFieldsUsed, "CDCMPANY\r\nNRORD, (SELECT 1)"}}) {
        // A new object for each case, filled with valid names first, so that the one bad value set
        // afterwards is the only cause of the refusal.
        TPersaObjectPtr<TBvDictViewCheckStore> bad(newCheckStore());
        bad->SetTableName(QStringLiteral("ORDERS"));
        bad->SetFieldsUsed(QStringLiteral("CDCMPANY\r\nNRORD"));
        (bad.get()->*c.Set)(QLatin1String(c.Name));
        // section with -1 takes the last line, because the message quotes just the faulty one:
        // "NRORD, (SELECT 1)" for the field list, and the whole text for the two names, which have
        // no line break.
        ExpectRaises<EBvPersaError>(
            [&] { bad->UpdateObjects({}); },
            Format(QStringLiteral("Il nome \"%s\" di V_ORDERS non è un nome valido per l'SQL."),
                   {QString(QLatin1String(c.Name)).section(QStringLiteral("\r\n"), -1)}));
        EXPECT_EQ(folderBytes(), before) << c.Name;
    }

    // No store procedure named: the others are made.
    cs->SetStoredProc_Store(QString());
    std::vector<QString> asked;
    // The callback gets the path of each script file by reference. Recording the names shows that
    // the store procedure is skipped and that the check procedure comes before the apply
    // procedure.
    cs->UpdateObjects(
        [&](TDBType, TObject*, QString& path) { asked.push_back(ExtractFileName(path)); });
    EXPECT_EQ(asked, (std::vector<QString>{"Bv_Check_ORDERS.sql", "Bv_ApplyChangeORDERS.sql"}));
    EXPECT_TRUE(view(QStringLiteral("V_ORDERS")));
    EXPECT_FALSE(TPersaObjectPtr<TBvDictStoredProc>(TBvDictStoredProc::Retrieve(
        QStringLiteral("BV_STORE_ORDERS"), false, false, connector.get())));

    // A table that is not there: no procedures.
    SkipDictChecks = true;
    // With the checks off SetTableName accepts GONE, so it is UpdateObjects that meets the missing
    // table, and it must return without raising.
    TPersaObjectPtr<TBvDictViewCheckStore> lost(newCheckStore());
    lost->SetTableName(QStringLiteral("GONE"));
    lost->UpdateObjects({});
    EXPECT_FALSE(TPersaObjectPtr<TBvDictStoredProc>(TBvDictStoredProc::Retrieve(
        QStringLiteral("BV_CHECK_GONE"), false, false, connector.get())));
    SkipDictChecks = false;
}

// Objects of every class of the model can be made by class name, the
// view and the check-store among them.
TEST_F(ExtDictView, EveryClassOfTheModelIsRegistered)
{
    for (const char* name :
         {"TBvPersaObject",       "TBvDictAutoView",   "TBvDictField",          "TBvDictFieldKind",
          "TBvDictFieldType",     "TBvDictFunction",   "TBvDictIndex",          "TBvDictModule",
          "TBvDictGroup",         "TBvDictPackage",    "TBvDictRelation",       "TBvDictScript",
          "TBvDictScriptType",    "TBvDictStoredProc", "TBvDictTable",          "TBvDictTrigger",
          "TBvDictTriggerType",   "TBvDictView",       "TBvDictViewCheckStore", "TBvDictTableSpace",
          "TBvDictDbRule",        "TBvDictPartition",  "TBvDictPartLine",       "TBvDictUpdater",
          "TBvDictUpdaterDetails"}) {
        EXPECT_TRUE(FindClass(QLatin1String(name))) << name;
        EXPECT_TRUE(PersaFindClass(QLatin1String(name))) << name;
    }
    TPersaObjectPtr<TPersaObject> made(TPersaObject::Create(
        *PersaFindClass(QStringLiteral("TBvDictViewCheckStore")), connector.get()));
    // The dynamic cast proves the object's real class, not only that something was made.
    EXPECT_TRUE(dynamic_cast<TBvDictViewCheckStore*>(made.get()));
}

} // namespace
