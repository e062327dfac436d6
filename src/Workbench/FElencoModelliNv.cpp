/*
 * Lets the user pick a dictionary module from a list searched by name or description. SelectModule
 * is the way in: it puts the current name into the search edit and runs the form modally. FormShow
 * then opens the query and repeats the search, since the text was set while the data set was still
 * closed. The chosen name is read from the current row after the dialog ends, so the data set is
 * closed only after that.
 */
#include "FElencoModelliNv.h"

#include "DTavorin.h"
#include "FElencoCommon.h"

#include "PzPersaPresentation.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"
#include "PzXExtCtrls.h"

#include "DataSource.h"
#include "Exceptions.h"
#include "Fields.h"
#include "PzPersaXML.h"
#include "Reflection.h"

#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmElencoModelli, TfmTrxBase)

TfmElencoModelli::TfmElencoModelli(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmElencoModelli"));
    SetCaption(QStringLiteral("Selezione Modulo per la classe"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(700);
    SetClientHeight(420);

    tbModels = new TPzPersaSelector(this);
    tbModels->SetName(QStringLiteral("tbModels"));
    tbModels->SetGetDictionaryAttributes(false);
    tbModels->SetObjectClassName(QStringLiteral("TDictModule"));
    tbModels->SetCommand(QStringLiteral("SELECT * FROM TDictModule"));
    // The form can be built without the workspace, but its query then has no connector;
    // SelectModule refuses to start in that case.
    if (dmTavorin)
        tbModels->SetConnector(dmTavorin->icDictXML);
    MakePersistentFields(tbModels, "ModName S32 Nome|Description S100 Descrizione|RepositoryPath S100 Ubicazione");
    dsModels = new TDataSource(this);
    dsModels->SetName(QStringLiteral("dsModels"));
    dsModels->SetDataSet(tbModels);

    paRicerca = MakePickerSearchPanel(this);
    edRicNome = MakePickerSearchEdit(this, paRicerca, "edRicNome", "Ricerca nome", 8);
    edRicDesc = MakePickerSearchEdit(this, paRicerca, "edRicDesc", "Ricerca descrizione", 196);
    MakePickerButtons(this, bbOk, bbAnnulla);
    // The module's location is where its XML files are.
    dgElenco = MakePickerGrid(this, {{"ModName", 0}, {"Description", 370}, {"RepositoryPath", 200}});
    dgElenco->SetDataSource(dsModels);
    // Acts as a click on OK without looking at the row; SelectModule rejects an empty list
    // afterwards.
    dgElenco->OnDblClick = [this](TObject*) { bbOk->Click(); };
    edRicNome->OnChange = [this](TObject* s) { edRicercaChange(s); };
    edRicDesc->OnChange = [this](TObject* s) { edRicercaChange(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    ReadState(QStringLiteral("fmElencoModelli"));
}

// Both texts together must match the same record. Two empty edits leave the current row alone, as
// does a search without a match.
void TfmElencoModelli::edRicercaChange(TObject*)
{
    const QString name = edRicNome->Text();
    const QString description = edRicDesc->Text();
    if (!name.isEmpty() && !description.isEmpty())
        LocatePrefix(tbModels, {QStringLiteral("ModName"), QStringLiteral("Description")}, {name, description});
    else if (!name.isEmpty())
        LocatePrefix(tbModels, {QStringLiteral("ModName")}, {name});
    else if (!description.isEmpty())
        LocatePrefix(tbModels, {QStringLiteral("Description")}, {description});
}

void TfmElencoModelli::FormShow(TObject*)
{
    // Has to come before the search below, which does nothing on a closed data set.
    tbModels->Open();
    if (edRicNome->CanFocus())
        edRicNome->SetFocus();
    edRicercaChange(this);
}

bool SelectModule(QString& moduleName)
{
    if (!dmTavorin)
        throw EInvalidOperation(QStringLiteral("SelectModule: the workspace is not open"));
    std::unique_ptr<TfmElencoModelli> form(NewForm<TfmElencoModelli>(nullptr));
    form->edRicNome->SetText(moduleName);
    // The data set is tested after OK because an empty list has no record to read; that case
    // returns false and leaves `moduleName` unchanged.
    const bool ok = form->ShowModal() == mrOk && form->tbModels->Active() && !form->tbModels->IsEmpty();
    if (ok)
        moduleName = form->tbModels->FieldByName(QStringLiteral("ModName"))->AsString();
    form->tbModels->Close();
    return ok;
}
