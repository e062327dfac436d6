/*
 * Drives the pick-list dialogs for modules, tables and fields on the sample dictionary, and checks
 * which row a typed search lands on and what the caller gets back. A picker call does not return
 * until its dialog closes, so each test first queues the user's actions with whenShown and then
 * makes the call; the actions run inside the dialog's own event loop. Values seen in the dialog go
 * out through captured locals and are compared after the call. The tests on edits also follow the
 * state of the bound data set, which a choice puts into edit and a cancel leaves alone.
 */
#include "FElencoCampiNv.h"
#include "FElencoModelliNv.h"
#include "FElencoTabelleNv.h"

#include "WorkspaceTestSupport.h"

#include "PzPersaPresentation.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"

#include "DataSource.h"
#include "PzDB.h"
#include "Fields.h"
#include "Forms.h"

#include <QTimer>

namespace {

class PickersTest : public WorkspaceTest
{
protected:
    // The sample must be open before a picker has rows to show. A failed ASSERT here keeps the
    // test body from running, so no test works on a data module other than the global one.
    void SetUp() override
    {
        WorkspaceTest::SetUp();
        openSample();
        ASSERT_EQ(dmTavorin, dm);
    }
    // Acts on the picker of class T once it shows; closes it with Cancel
    // when `user` did not close it.
    template <class T>
    void whenShown(const std::function<void(T&)>& user)
    {
        // The function is copied into the timer's lambda because the argument is a temporary that
        // is gone when the timer fires. What it captures by reference must live until the picker
        // call returns.
        QTimer::singleShot(0, [user] {
            auto* form = dynamic_cast<T*>(Screen->ActiveForm());
            ASSERT_NE(form, nullptr);
            user(*form);
            // With mrNone the modal loop would go on waiting and the picker call would not return.
            // A result already set by a button is kept.
            if (form->IsModal() && form->ModalResult() == mrNone)
                form->SetModalResult(mrCancel);
        });
    }
    // Reads the row the cursor stands on, so the answer shows where the last search moved it.
    static QString current(TDataSet* dataSet, const char* field)
    {
        return dataSet->FieldByName(QString::fromLatin1(field))->AsString();
    }
};

TEST_F(PickersTest, ModulePickerSearchesByPrefixAndReturnsTheChoice)
{
    QString seen;
    whenShown<TfmElencoModelli>([&](TfmElencoModelli& f) {
        seen = current(f.tbModels, "ModName");
        // No match leaves the grid where it is.
        f.edRicNome->SetText(QStringLiteral("zz"));
        EXPECT_EQ(current(f.tbModels, "ModName"), seen);
        // The lower-case text finds MCustomers, so the search ignores case.
        f.edRicNome->SetText(QStringLiteral("mcus"));
        f.bbOk->Click();
    });
    // The variable carries the search text in and the choice out: "mprod" opens the list on
    // MProducts, the search for "mcus" moves it to MCustomers, and OK writes that name back.
    QString module = QStringLiteral("mprod");
    EXPECT_TRUE(SelectModule(module));
    EXPECT_EQ(seen, QStringLiteral("MProducts"));
    EXPECT_EQ(module, QStringLiteral("MCustomers"));

    whenShown<TfmElencoModelli>([](TfmElencoModelli& f) { f.bbAnnulla->Click(); });
    EXPECT_FALSE(SelectModule(module));
    EXPECT_EQ(module, QStringLiteral("MCustomers"));
}

TEST_F(PickersTest, TablePickerSearchOrderAndResults)
{
    whenShown<TfmElencoTabelle>([](TfmElencoTabelle& f) {
        // The picker function decides which search box has the focus: the physical name here, the
        // class name in the second call below.
        EXPECT_EQ(f.ActiveControl(), f.edRicNomeTabella);
        EXPECT_EQ(current(f.tbTables, "TabPhName"), QStringLiteral("ORDERS"));
        // A class name and a description together.
        f.edRicNomeTabella->SetText(QString());
        // "tc" alone fits both TCountry and TCustomer; the description text decides for TCustomer.
        f.edRicNomeClasse->SetText(QStringLiteral("tc"));
        f.edRicDesc->SetText(QStringLiteral("cli"));
        EXPECT_EQ(current(f.tbTables, "TabLgName"), QStringLiteral("TCustomer"));
        f.bbOk->Click();
    });
    QString name;
    EXPECT_TRUE(SelectTablePhysicalName(QStringLiteral("ord"), name));
    // The row was found by its class name, yet the caller gets its physical name, since that is
    // what it asked for.
    EXPECT_EQ(name, QStringLiteral("CUSTOMER"));

    whenShown<TfmElencoTabelle>([](TfmElencoTabelle& f) {
        EXPECT_EQ(f.ActiveControl(), f.edRicNomeClasse);
        f.dgElenco->OnDblClick(f.dgElenco); // a double click is the OK button
    });
    EXPECT_TRUE(SelectTableClassName(QStringLiteral("tcou"), name));
    EXPECT_EQ(name, QStringLiteral("TCountry"));
}

TEST_F(PickersTest, PickingIntoABrowsingEditPutsItsDataSetIntoEdit)
{
    // The form has no owner, so the pointer frees it; the edit belongs to the form and goes with
    // it.
    std::unique_ptr<TForm> host(NewForm<TForm>(nullptr));
    auto* edit = new TPzXDBButtonEdit(host.get());
    edit->SetParent(host.get());
    edit->SetDataSource(dm->dsTables);
    edit->SetDataField(QStringLiteral("ParentClassName"));
    ASSERT_TRUE(locateTable(QStringLiteral("TOrder")));
    // Browsing is the starting point: were the data set in edit already, the dsEdit check after
    // the pick would prove nothing.
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    // The edit's text is the picker's first search, so "tcust" already stands on TCustomer and OK
    // needs no more typing.
    edit->SetText(QStringLiteral("tcust"));
    whenShown<TfmElencoTabelle>([](TfmElencoTabelle& f) { f.bbOk->Click(); });
    SelectClassIntoEdit(edit);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("TCustomer"));
    // Drops the picked value and returns to browsing, which the next case needs.
    dm->tbTables->Cancel();

    // The physical name, and a field of a class, the same way.
    ASSERT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    edit->SetText(QStringLiteral("countr"));
    whenShown<TfmElencoTabelle>([](TfmElencoTabelle& f) { f.bbOk->Click(); });
    SelectTableIntoEdit(edit);
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("COUNTRY"));
    dm->tbTables->Cancel();
    edit->SetText(QStringLiteral("shipm"));
    whenShown<TfmElencoCampi>([](TfmElencoCampi& f) { f.dgElenco->OnDblClick(f.dgElenco); });
    // The set names the field types that may be picked. SHIPMENTS is of an allowed type, so the
    // double click is accepted.
    SelectFieldIntoEdit(dm->icDictXML, QStringLiteral("TORDER"), edit, TElencoCampiSelezionabili{TFieldType(29)});
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsEdit);
    EXPECT_EQ(edit->Text(), QStringLiteral("SHIPMENTS"));
    dm->tbTables->Cancel();
    // Cancelled: the data set stays browsing, its value unchanged.
    const QString parent = current(dm->tbTables, "ParentClassName");
    edit->SetText(QStringLiteral("shipm"));
    whenShown<TfmElencoCampi>([](TfmElencoCampi& f) { f.bbAnnulla->Click(); });
    SelectFieldIntoEdit(dm->icDictXML, QStringLiteral("TORDER"), edit, TElencoCampiSelezionabili{TFieldType(29)});
    EXPECT_EQ(dm->tbTables->State(), TDataSetState::dsBrowse);
    // Compares the stored field and not the edit, whose text was changed to "shipm" above.
    EXPECT_EQ(current(dm->tbTables, "ParentClassName"), parent);
}

TEST_F(PickersTest, FieldPickerStartsOnASelectableFieldAndEnablesOkOnlyThere)
{
    const TElencoCampiSelezionabili containers{TFieldType(29)};
    // Each flag starts as the opposite of what is expected, so a dialog that never showed fails
    // the checks.
    bool okOnFirst = false, okOnId = true, okOnShipTo = true, closedOnShipTo = true;
    QString first, caption, shipTo;
    whenShown<TfmElencoCampi>([&](TfmElencoCampi& f) {
        caption = f.Caption();
        first = current(f.tbFields, "FldPhName");
        okOnFirst = f.bbOk->Enabled();
        // The list opened on LINES, past the first row. Moving back to the first row, whose type
        // is not allowed, must disable OK at once.
        f.tbFields->First();
        okOnId = f.bbOk->Enabled();
        // "ship" stops at SHIPTO, which is not selectable: the search does not skip such fields.
        // One more letter, "shipm", reaches SHIPMENTS.
        f.edRicNome->SetText(QStringLiteral("ship"));
        shipTo = current(f.tbFields, "FldPhName");
        okOnShipTo = f.bbOk->Enabled();
        // A double click on a field of another type picks nothing.
        f.dgElenco->OnDblClick(f.dgElenco);
        // mrNone after the double click means that the dialog is still open.
        closedOnShipTo = f.ModalResult() != mrNone;
        f.edRicNome->SetText(QStringLiteral("shipm"));
        f.bbOk->Click();
    });
    QString field;
    EXPECT_TRUE(SelectField(dm->icDictXML, QStringLiteral("TORDER"), QString(), field, containers));
    EXPECT_EQ(caption, QStringLiteral("Elenco campi della tabella TORDER"));
    EXPECT_EQ(first, QStringLiteral("LINES"));
    EXPECT_TRUE(okOnFirst);
    EXPECT_FALSE(okOnId);
    EXPECT_EQ(shipTo, QStringLiteral("SHIPTO"));
    EXPECT_FALSE(okOnShipTo);
    EXPECT_FALSE(closedOnShipTo);
    EXPECT_EQ(field, QStringLiteral("SHIPMENTS"));

    // A class that does not exist: an empty list, OK disabled.
    bool okEnabled = true;
    // The lambda only looks; whenShown then cancels the dialog, so SelectField returns false and
    // "kept" must survive.
    whenShown<TfmElencoCampi>([&](TfmElencoCampi& f) { okEnabled = f.bbOk->Enabled(); });
    field = QStringLiteral("kept");
    EXPECT_FALSE(SelectField(dm->icDictXML, QStringLiteral("TNOTHING"), QString(), field, containers));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(field, QStringLiteral("kept"));
    // Nor does a field that names no class yet.
    okEnabled = true;
    whenShown<TfmElencoCampi>([&](TfmElencoCampi& f) { okEnabled = f.bbOk->Enabled(); });
    EXPECT_FALSE(SelectField(dm->icDictXML, QString(), QString(), field, containers));
    EXPECT_FALSE(okEnabled);
    EXPECT_EQ(field, QStringLiteral("kept"));
}

} // namespace
