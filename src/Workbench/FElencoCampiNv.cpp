/*
 * Shows the fields of one dictionary class and returns the physical name of the one picked,
 * provided its type is among those the caller accepts. SelectField retrieves the table object,
 * makes it the subject of the exposer that feeds the grid, and detaches it again when the dialog
 * ends. CurrentSelectable decides whether the current row may be taken, and the OK button follows
 * it on every scroll. The search edits only move the current row; they do not filter the list.
 * SelectFieldIntoEdit wraps the same picker for a data-aware edit.
 */
#include "FElencoCampiNv.h"

#include "DTavorin.h"
#include "DictModel.h"
#include "FElencoCommon.h"

#include "PzPersaPresentation.h"
#include "PzXButtonEdit.h"
#include "PzXCtrls.h"
#include "PzXDbGrid.h"
#include "PzXExtCtrls.h"

#include "DataSource.h"
#include "Fields.h"
#include "Format.h"
#include "PersaObject.h"
#include "Reflection.h"

#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmElencoCampi, TfmTrxBase)

TfmElencoCampi::TfmElencoCampi(TComponent* owner) : TfmTrxBase(owner)
{
    SetName(QStringLiteral("fmElencoCampi"));
    SetCaption(QStringLiteral("Elenco Campi di una tabella"));
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(1000);
    SetClientHeight(440);

    tbFields = new TPzPersaExposer(this);
    tbFields->SetName(QStringLiteral("tbFields"));
    tbFields->SetGetDictionaryAttributes(false);
    tbFields->SetMode(TPersaAccessMode::amContent);
    tbFields->SetContainerName(QStringLiteral("DictFields"));
    tbFields->SetObjectClassName(QStringLiteral("TDictField"));
    MakePersistentFields(tbFields, "FldPhName S30 Nome Fisico Campo|Description S60 Descrizione Estesa|"
                                   "FldLgName S50 Attributo|DesType S30 Tipo|"
                                   "FldLkTable S30 Tabella di riferimento|FldLkClass S32 Classe di riferimento");
    if (TField* name = tbFields->FindField(QStringLiteral("FldPhName")))
        name->SetRequired(true);
    dsFields = new TDataSource(this);
    dsFields->SetName(QStringLiteral("dsFields"));
    dsFields->SetDataSet(tbFields);
    // The button is created further down and looked up only when the handler runs, so the data set
    // must not be opened before MakePickerButtons has been called.
    tbFields->AfterScroll = [this](TDataSet*) { bbOk->SetEnabled(CurrentSelectable()); };

    paRicerca = MakePickerSearchPanel(this);
    edRicNome = MakePickerSearchEdit(this, paRicerca, "edRicNome", "Ricerca nome", 8);
    edRicDesc = MakePickerSearchEdit(this, paRicerca, "edRicDesc", "Ricerca descrizione", 196);
    MakePickerButtons(this, bbOk, bbAnnulla);
    // The description column shows the field's description.
    dgElenco = MakePickerGrid(this, {{"FldPhName", 150},
                                     {"Description", 244, "Descrizione"},
                                     {"FldLgName", 130},
                                     {"DesType", 113},
                                     {"FldLkClass", 149},
                                     {"FldLkTable", 176}},
                              true);
    dgElenco->SetCursor(crHandPoint);
    dgElenco->SetDataSource(dsFields);
    // A double click picks the field only where OK may: a field of a type
    // the caller cannot take is never returned.
    dgElenco->OnDblClick = [this](TObject*) {
        if (bbOk->Enabled())
            bbOk->Click();
    };
    edRicNome->OnChange = [this](TObject* s) { edRicercaChange(s); };
    edRicDesc->OnChange = [this](TObject* s) { edRicercaChange(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    ReadState(QStringLiteral("fmElencoCampi"));
}

// False with no open data set, no rows or a current object that is not a dictionary field.
bool TfmElencoCampi::CurrentSelectable() const
{
    if (!tbFields->Active() || tbFields->IsEmpty())
        return false;
    auto* field = dynamic_cast<TDictField*>(tbFields->CurrentObject());
    if (!field)
        return false;
    const int ordinal = field->FieldType();
    // The stored type is a plain number, so its range is checked before it is cast and looked up
    // in the set. A value such as -1 or 64 makes the field unselectable.
    return ordinal >= 0 && ordinal <= 63 && std::size_t(ordinal) < EnumCount<TFieldType>() &&
           CampiSelezionabili.Contains(TFieldType(ordinal));
}

// With both texts given, one record has to match both. With both empty, or when nothing matches,
// the current row stays where it is.
void TfmElencoCampi::edRicercaChange(TObject*)
{
    const QString name = edRicNome->Text();
    const QString description = edRicDesc->Text();
    if (!name.isEmpty() && !description.isEmpty())
        LocatePrefix(tbFields, {QStringLiteral("FldPhName"), QStringLiteral("Description")}, {name, description});
    else if (!name.isEmpty())
        LocatePrefix(tbFields, {QStringLiteral("FldPhName")}, {name});
    else if (!description.isEmpty())
        LocatePrefix(tbFields, {QStringLiteral("Description")}, {description});
}

void TfmElencoCampi::FormShow(TObject*)
{
    if (edRicNome->CanFocus())
        edRicNome->SetFocus();
    // Applies the initial search text once the form is shown. A match overrides the starting row
    // chosen by SelectField; with empty search edits that row remains current.
    edRicercaChange(this);
}

bool SelectField(TPersaConnector* connector, const QString& className, const QString& search, QString& fieldName,
                 const TElencoCampiSelezionabili& selectable)
{
    std::unique_ptr<TfmElencoCampi> form(NewForm<TfmElencoCampi>(nullptr));
    form->SourceTableName = className;
    form->SetCaption(Format(QStringLiteral("Elenco campi della tabella %s"), {className}));
    form->CampiSelezionabili = selectable;
    form->DictConnector = connector;
    // A field that names no class yet has no fields to offer: an empty
    // list, as for a class that does not exist.
    TPersaObjectPtr<TDictTable> table(
        className.trimmed().isEmpty() ? nullptr : TDictTable::Retrieve(className, false, false, connector));
    TPzPersaExposer* fields = form->tbFields;
    bool ok = false;
    try {
        // The exposer gets a bare pointer to the table. The table is declared after the form and
        // is therefore released before it, so both ways out below close the data set and clear the
        // subject first.
        if (table)
            fields->SetSubject(table.get());
        form->edRicNome->SetText(search);
        // Inactive when no table was retrieved; the dialog then opens with an empty grid.
        if (fields->Active()) {
            // Start on the first field the pick may end on.
            fields->DisableControls();
            // The controls must be enabled again even if a step throws, or the grid would stay
            // frozen.
            try {
                fields->First();
                while (!fields->Eof() && !form->CurrentSelectable())
                    fields->Next();
                // No field has an accepted type, so the cursor goes back to the top and OK stays
                // disabled.
                if (!form->CurrentSelectable())
                    fields->First();
            } catch (...) {
                fields->EnableControls();
                throw;
            }
            fields->EnableControls();
        }
        // Set explicitly because AfterScroll does not run when there is no open data set.
        form->bbOk->SetEnabled(form->CurrentSelectable());
        // OK on a closed or empty list counts as a cancel, and `fieldName` is then left as it was.
        ok = form->ShowModal() == mrOk && fields->Active() && !fields->IsEmpty();
        if (ok)
            fieldName = fields->FieldByName(QStringLiteral("FldPhName"))->AsString();
    } catch (...) {
        fields->Close();
        fields->SetSubject(nullptr);
        throw;
    }
    fields->Close();
    fields->SetSubject(nullptr);
    return ok;
}

void SelectFieldIntoEdit(TPersaConnector* connector, const QString& className, TPzXDBButtonEdit* edit,
                         const TElencoCampiSelezionabili& selectable)
{
    QString chosen;
    if (!SelectField(connector, className, edit->Text(), chosen, selectable))
        return;
    // Only a browsing data set is switched to edit state; one already editing or inserting is left
    // alone, and an edit without a data source just takes the text.
    if (TDataSet* dataSet = edit->DataSource() ? edit->DataSource()->DataSet() : nullptr;
        dataSet && dataSet->State() == TDataSetState::dsBrowse)
        dataSet->Edit();
    edit->SetText(chosen);
}
