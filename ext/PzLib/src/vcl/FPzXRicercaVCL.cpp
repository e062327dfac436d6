/*
 * Gathers a search over a data set (field, text and two options) and hands it to the data-set
 * search action. InstallPzSearchDialog registers a runner that creates the dialog, sets its action
 * and data set, and shows it. FormShow fills the controls from what the action holds,
 * bbRicercaClick copies the controls into the Search members, and after mrOk the runner passes
 * these on to both the action and the request. Since the action keeps them, the next dialog opened
 * for it starts with the last search.
 */
#include "FPzXRicercaVCL.h"

#include "PzCommonMessages.h"
#include "PzLibMessages.h"

#include "Fields.h"

#include "Reflection.h"

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TfmRicerca, TForm)

TfmRicerca::TfmRicerca(TComponent* owner) : TForm(owner)
{
    SetName(QStringLiteral("fmRicerca"));
    SetCaption(QStringLiteral("Search"));
    SetBounds(0, 0, 347, 233);
    SetPosition(TPosition::poScreenCenter);

    paButtons = new TPzXPanel(this);
    paButtons->SetName(QStringLiteral("paButtons"));
    paButtons->SetParent(this);
    paButtons->SetHeight(38);
    paButtons->SetAlign(TAlign::alBottom);
    paButtons->SetBevelOuter(TBevelCut::bvLowered);

    paElencoTop = new TPzXPanel(this);
    paElencoTop->SetName(QStringLiteral("paElencoTop"));
    paElencoTop->SetParent(this);
    paElencoTop->SetAlign(TAlign::alClient);
    paElencoTop->SetBorderStyle(TBorderStyle::bsSingle);
    paElencoTop->SetBevelOuter(TBevelCut::bvNone);

    const TAnchors stretch{TAnchorKind::akLeft, TAnchorKind::akTop, TAnchorKind::akRight};
    edRicercaMaster = new TPzXEdit(this);
    edRicercaMaster->SetName(QStringLiteral("edRicercaMaster"));
    edRicercaMaster->SetParent(paElencoTop);
    edRicercaMaster->SetBounds(28, 16, 277, 21);
    edRicercaMaster->SetAnchors(stretch);
    edRicercaMaster->SetText(QString());

    cbFieldsMaster = new TPzXComboBox(this);
    cbFieldsMaster->SetName(QStringLiteral("cbFieldsMaster"));
    cbFieldsMaster->SetParent(paElencoTop);
    cbFieldsMaster->SetBounds(28, 54, 277, 21);
    cbFieldsMaster->SetStyle(TComboBoxStyle::csDropDownList);
    cbFieldsMaster->SetAnchors(stretch);

    gbOpzioni = new TPzXGroupBox(this);
    gbOpzioni->SetName(QStringLiteral("gbOpzioni"));
    gbOpzioni->SetParent(paElencoTop);
    gbOpzioni->SetBounds(28, 80, 277, 59);
    gbOpzioni->SetAnchors(stretch);

    cbCaseSensitive = new TPzXCheckBox(this);
    cbCaseSensitive->SetName(QStringLiteral("cbCaseSensitive"));
    cbCaseSensitive->SetParent(gbOpzioni);
    cbCaseSensitive->SetBounds(9, 16, 97, 17);
    cbExactKey = new TPzXCheckBox(this);
    cbExactKey->SetName(QStringLiteral("cbExactKey"));
    cbExactKey->SetParent(gbOpzioni);
    cbExactKey->SetBounds(9, 37, 97, 17);

    const TAnchors topRight{TAnchorKind::akTop, TAnchorKind::akRight};
    bbChiudi = new TPzXButton(this);
    bbChiudi->SetName(QStringLiteral("bbChiudi"));
    bbChiudi->SetParent(paButtons);
    bbChiudi->SetBounds(245, 4, 81, 29);
    bbChiudi->SetAnchors(topRight);
    bbChiudi->OnClick = [this](TObject* sender) { bbChiudiClick(sender); };
    bbRicerca = new TPzXButton(this);
    bbRicerca->SetName(QStringLiteral("bbRicerca"));
    bbRicerca->SetParent(paButtons);
    bbRicerca->SetBounds(161, 4, 81, 29);
    bbRicerca->SetAnchors(topRight);
    // Enter triggers this button. Its modal result closes the dialog, and its click handler fills
    // the Search members that the runner reads once ShowModal has returned.
    bbRicerca->SetDefault(true);
    bbRicerca->SetModalResult(mrOk);
    bbRicerca->OnClick = [this](TObject* sender) { bbRicercaClick(sender); };

    edRicercaMaster->SetTabOrder(0);
    cbFieldsMaster->SetTabOrder(1);
    gbOpzioni->SetTabOrder(2);
    SetActiveControl(edRicercaMaster);
    // The texts are set in FormCreate and the data in FormShow, because the action and the data
    // set are assigned only after the form has been created.
    OnCreate = [this](TObject* sender) { FormCreate(sender); };
    OnShow = [this](TObject* sender) { FormShow(sender); };
    ReadState(QStringLiteral("TfmRicerca"));
}

void TfmRicerca::SetSearchFields(TDataSet* dataSet, TCustomComboBox* comboBox)
{
    // Cleared before the test for a data set, so that a null one leaves an empty box and no
    // entries of an earlier one.
    comboBox->Items()->Clear();
    if (!dataSet)
        return;
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
        TField* field = dataSet->Fields().Fields(i);
        // Fields of the other kinds, such as lookup fields, are left out, and so are blobs.
        const bool kept = field->FieldKind() == TFieldKind::fkData || field->FieldKind() == TFieldKind::fkInternalCalc;
        // The user sees the display name while the entry's object gives the field back. The box
        // only refers to the fields, so they must stay alive as long as the entries are used.
        if (kept && !field->IsBlob())
            comboBox->Items()->AddObject(field->DisplayName(), field);
    }
    if (dataSet->FieldCount() > 0 && comboBox->Items()->Count() > 0)
        comboBox->SetItemIndex(0);
}

// Expects the Search members as bbRicercaClick left them. The text is stored as a string Variant
// whatever the type of the field, and FormShow reads it back with ToString.
void TfmRicerca::Ricerca()
{
    if (!PzDataSetSearch)
        return;
    PzDataSetSearch->KeyFields = SearchField;
    PzDataSetSearch->KeyValues = Variant(SearchValue);
    PzDataSetSearch->Options = SearchOptions;
}

// Replaces the fixed caption of the constructor and labels the controls with the texts of the
// message functions.
void TfmRicerca::FormCreate(TObject*)
{
    SetCaption(PzLibMessages::STR_SEARCH_VALUE());
    edRicercaMaster->SetHint(PzLibMessages::STR_SEARCH_VALUE());
    edRicercaMaster->SetBoundCaption(PzLibMessages::STR_SEARCH_VALUE());
    cbFieldsMaster->SetHint(PzLibMessages::STR_SEARCH_KEYS());
    cbFieldsMaster->SetBoundCaption(PzLibMessages::STR_SEARCH_KEYS());
    gbOpzioni->SetCaption(PzLibMessages::STR_SEARCH_OPTIONS());
    cbCaseSensitive->SetCaption(PzLibMessages::STR_CASE_SENSITIVE());
    cbExactKey->SetCaption(PzLibMessages::STR_EXACT_MATCH());
    bbChiudi->SetCaption(PzCommonMessages::STR_CLOSE());
    bbRicerca->SetCaption(PzLibMessages::STR_SEARCH());
}

void TfmRicerca::FormShow(TObject*)
{
    // Must come first: the selection made below looks the field up among these entries.
    SetSearchFields(DataSet, cbFieldsMaster);
    if (PzDataSetSearch) {
        const Variant& values = PzDataSetSearch->KeyValues;
        // A null, empty or blank-string value leaves the edit as it is.
        if (!values.IsNull() && !values.IsEmpty() && !values.ToString().isEmpty())
            edRicercaMaster->SetText(values.ToString());
        if (!PzDataSetSearch->KeyFields.isEmpty()) {
            int index = -1;
            // The action stores a field name but the box lists display names, so the name is
            // translated through the field. A name the data set does not know, or a field that
            // SetSearchFields left out, falls back to the first entry; with an empty box the index
            // stays -1.
            if (TField* field = DataSet ? DataSet->FindField(PzDataSetSearch->KeyFields) : nullptr)
                index = cbFieldsMaster->Items()->IndexOf(field->DisplayName());
            if (index < 0 && cbFieldsMaster->Items()->Count() > 0)
                index = 0;
            cbFieldsMaster->SetItemIndex(index);
        }
        // The boxes say the opposite of the options: an empty option set ticks both, and
        // loCaseInsensitive alone leaves only the exact match ticked.
        cbCaseSensitive->SetChecked(!PzDataSetSearch->Options.Contains(TLocateOption::loCaseInsensitive));
        cbExactKey->SetChecked(!PzDataSetSearch->Options.Contains(TLocateOption::loPartialKey));
    }
    if (edRicercaMaster->CanFocus()) {
        edRicercaMaster->SetFocus();
        edRicercaMaster->SelectAll();
    }
}

void TfmRicerca::bbRicercaClick(TObject*)
{
    const int index = cbFieldsMaster->ItemIndex();
    // Without a selection the field is null and SearchField becomes empty.
    auto* field = index >= 0 ? dynamic_cast<TField*>(cbFieldsMaster->Items()->Objects(index)) : nullptr;
    SearchField = field ? field->FieldName() : QString();
    SearchValue = edRicercaMaster->Text();
    // Starts from the empty set, so nothing of an earlier click remains. With both boxes unticked
    // the result holds loCaseInsensitive and loPartialKey.
    SearchOptions = TLocateOptions();
    if (!cbCaseSensitive->Checked())
        SearchOptions.Include(TLocateOption::loCaseInsensitive);
    if (!cbExactKey->Checked())
        SearchOptions.Include(TLocateOption::loPartialKey);
}

void TfmRicerca::bbChiudiClick(TObject*)
{
    // Any result but mrOk makes the runner return false, with the action and the request
    // unchanged.
    SetModalResult(mrCancel);
}

void InstallPzSearchDialog()
{
    // The lambda captures nothing and builds a new dialog for each search; the unique_ptr frees it
    // on both ways out.
    SetPzSearchDialogRunner([](TPzDataSetSearch& action, TDataSet* dataSet, TPzSearchRequest& request) {
        std::unique_ptr<TfmRicerca> dialog(NewForm<TfmRicerca>(nullptr));
        // Both must be set before ShowModal, because FormShow reads them.
        dialog->PzDataSetSearch = &action;
        dialog->DataSet = dataSet;
        if (dialog->ShowModal() != mrOk)
            return false;
        dialog->Ricerca();
        request.SearchField = dialog->SearchField;
        request.SearchValue = dialog->SearchValue;
        request.SearchOptions = dialog->SearchOptions;
        return true;
    });
}
