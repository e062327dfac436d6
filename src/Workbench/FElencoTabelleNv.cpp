/*
 * Lets the user pick a dictionary table and returns either its physical name or its class name.
 * The public functions all lead to SelectTable, which chooses the search edit to fill, optionally
 * hides one class, opens the query, runs the dialog and reads the requested field from the current
 * row. The two functions for data-aware edits go through SelectIntoEdit, which writes the result
 * back. The search edits move the current row and do not narrow the list.
 */
#include "FElencoTabelleNv.h"

#include "DTavorin.h"
#include "FElencoCommon.h"

#include "PzPersaPresentation.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"
#include "PzXExtCtrls.h"

#include "DataSource.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzPersaXML.h"
#include "Reflection.h"
#include "Strings.h"

#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmElencoTabelle, TfmTrxBase)

TfmElencoTabelle::TfmElencoTabelle(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmElencoTabelle"));
    SetCaption(QStringLiteral("Elenco Tabelle"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(760);
    SetClientHeight(440);

    tbTables = new TPzPersaSelector(this);
    tbTables->SetName(QStringLiteral("tbTables"));
    tbTables->SetGetDictionaryAttributes(false);
    tbTables->SetObjectClassName(QStringLiteral("TDictTable"));
    tbTables->SetCommand(QStringLiteral("SELECT * FROM TDictTable"));
    // Without the workspace the query gets no connector; SelectTable throws before building the
    // form in that case.
    if (dmTavorin)
        tbTables->SetConnector(dmTavorin->icDictXML);
    MakePersistentFields(tbTables, "TabPhName S30 Nome fisico tabella|TabLgName S50 Nome classe|"
                                   "Description S60 Descrizione Tabella|Id_help I ID Help");
    if (TField* name = tbTables->FindField(QStringLiteral("TabLgName")))
        name->SetRequired(true);
    dsTables = new TDataSource(this);
    dsTables->SetName(QStringLiteral("dsTables"));
    dsTables->SetDataSet(tbTables);

    paRicerca = MakePickerSearchPanel(this);
    edRicNomeClasse = MakePickerSearchEdit(this, paRicerca, "edRicNomeClasse", "Ricerca nome classe", 8);
    edRicNomeTabella = MakePickerSearchEdit(this, paRicerca, "edRicNomeTabella", "Ricerca nome tabella", 196);
    edRicDesc = MakePickerSearchEdit(this, paRicerca, "edRicDesc", "Ricerca descrizione", 384);
    MakePickerButtons(this, bbOk, bbAnnulla);
    dgElenco = MakePickerGrid(this, {{"TabLgName", 0}, {"TabPhName", 0}, {"Description", 370}, {"Id_help", 0}});
    dgElenco->SetDataSource(dsTables);
    dgElenco->OnDblClick = [this](TObject*) { bbOk->Click(); };
    for (TPzXEdit* edit : {edRicNomeClasse, edRicNomeTabella, edRicDesc})
        edit->OnChange = [this](TObject* s) { edRicercaChange(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    ReadState(QStringLiteral("fmElencoTabelle"));
}

// Searches by at most two of the three texts. Table name with description comes first, then class
// name with description, then class name, table name or description alone. With all three filled
// the class name is ignored, and with class and table name but no description the table name is.
void TfmElencoTabelle::edRicercaChange(TObject*)
{
    const QString className = edRicNomeClasse->Text();
    const QString tableName = edRicNomeTabella->Text();
    const QString description = edRicDesc->Text();
    const QString phName = QStringLiteral("TabPhName"), lgName = QStringLiteral("TabLgName"),
                  desc = QStringLiteral("Description");
    if (!tableName.isEmpty() && !description.isEmpty())
        LocatePrefix(tbTables, {phName, desc}, {tableName, description});
    else if (!className.isEmpty() && !description.isEmpty())
        LocatePrefix(tbTables, {lgName, desc}, {className, description});
    else if (!className.isEmpty())
        LocatePrefix(tbTables, {lgName}, {className});
    else if (!tableName.isEmpty())
        LocatePrefix(tbTables, {phName}, {tableName});
    else if (!description.isEmpty())
        LocatePrefix(tbTables, {desc}, {description});
}

void TfmElencoTabelle::FormShow(TObject*)
{
    // Puts the focus on the edit that SelectTable filled, or on the class name when the table name
    // is empty.
    TPzXEdit* first = edRicNomeTabella->Text().isEmpty() ? edRicNomeClasse : edRicNomeTabella;
    if (first->CanFocus())
        first->SetFocus();
    // Repeats the search now that the data set is open. The attempt made when SelectTable set the
    // text found it closed and moved nothing.
    edRicercaChange(this);
}

namespace {

// Shows the picker with its data set open; the chosen record's field on OK.
bool SelectTable(const QString& search, bool byClass, const char* resultField, QString& result,
                 const QString& excludedClass = QString())
{
    if (!dmTavorin)
        throw EInvalidOperation(QStringLiteral("SelectTable: the workspace is not open"));
    std::unique_ptr<TfmElencoTabelle> form(NewForm<TfmElencoTabelle>(nullptr));
    (byClass ? form->edRicNomeClasse : form->edRicNomeTabella)->SetText(search);
    // The filter is in place before the query opens, so the excluded class is never listed. The
    // comparison ignores case, and an empty name means no filter at all.
    if (!excludedClass.isEmpty()) {
        // The class name is captured by copy, so the handler does not depend on the caller's
        // string.
        form->tbTables->SetOnFilterRecord([excludedClass](TDataSet* dataSet, bool& accept) {
            accept = !SameText(dataSet->FieldByName(QStringLiteral("TabLgName"))->AsString(), excludedClass);
        });
        form->tbTables->SetFiltered(true);
    }
    form->tbTables->Open();
    bool ok = false;
    try {
        // OK on an empty list, for example when the filter removed the only table, counts as a
        // cancel and leaves `result` untouched.
        ok = form->ShowModal() == mrOk && !form->tbTables->IsEmpty();
        if (ok)
            result = form->tbTables->FieldByName(QString::fromLatin1(resultField))->AsString();
    } catch (...) {
        // Closes the query on failure as well, then passes the exception on to the caller.
        form->tbTables->Close();
        throw;
    }
    form->tbTables->Close();
    return ok;
}

// `byClass` selects both the edit that is searched and the field that is returned, so the text
// written back is of the same kind as the text searched for.
void SelectIntoEdit(TPzXDBButtonEdit* edit, bool byClass, const QString& excludedClass = QString())
{
    QString chosen;
    if (!SelectTable(edit->Text(), byClass, byClass ? "TabLgName" : "TabPhName", chosen, excludedClass))
        return;
    // A browsing data set is put into edit state before the text changes. One already in edit or
    // insert state is left as it is, and after a cancel neither the data set nor the edit is
    // touched.
    if (TDataSet* dataSet = edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
        dataSet && dataSet->State() == TDataSetState::dsBrowse)
        dataSet->Edit();
    edit->SetText(chosen);
}

} // namespace

bool SelectTablePhysicalName(const QString& search, QString& physicalName)
{
    return SelectTable(search, false, "TabPhName", physicalName);
}

bool SelectTableClassName(const QString& search, QString& className)
{
    return SelectTable(search, true, "TabLgName", className);
}

void SelectTableIntoEdit(TPzXDBButtonEdit* edit)
{
    SelectIntoEdit(edit, false);
}

// An empty `excludedClass` offers every class; otherwise that one class is missing from the list.
void SelectClassIntoEdit(TPzXDBButtonEdit* edit, const QString& excludedClass)
{
    SelectIntoEdit(edit, true, excludedClass);
}
