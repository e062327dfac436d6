/*
 * Builds the edit dialog for an XML connection definition in code and moves values between the
 * definition and the controls. EditPersaXMLConnectionDef drives the sequence: create the form,
 * load the definition, show it modally, and save back only on mrOk, so a cancelled dialog leaves
 * the definition untouched. The encoding list has no mapping table: an item's index is the ordinal
 * of the enum value, and both loading and saving rely on that. Registration installs this sequence
 * as the editor callback of the definitions.
 */
#include "PersaXMLConnectionDefEdit.h"

#include "Dialogs.h"

#include "Reflection.h"

#include <memory>

TAVORIN_DEFINE_COMPONENT_CLASS_INFO(TPersaXMLConnectionDefEditForm, TForm)

TPersaXMLConnectionDefEditForm::TPersaXMLConnectionDefEditForm(TComponent* owner) : TForm(owner)
{
    SetCaption(QStringLiteral("XML Connection"));
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetPosition(TPosition::poScreenCenter);
    SetClientWidth(294);
    SetClientHeight(133);
    if (Screen)
        Font()->Assign(Screen->IconFont());

    // Each control gets the form as owner, which frees it, and as parent, which displays it; the
    // member pointers are therefore never deleted here.
    RootDirLabel = new TLabel(this);
    RootDirLabel->SetName(QStringLiteral("RootDirLabel"));
    RootDirLabel->SetParent(this);
    RootDirLabel->SetBounds(8, 8, 200, 15);
    RootDirLabel->SetCaption(QStringLiteral("&XML data root directory"));
    RootDirEdit = new TEdit(this);
    RootDirEdit->SetName(QStringLiteral("RootDirEdit"));
    RootDirEdit->SetParent(this);
    RootDirEdit->SetBounds(8, 26, 246, 23);
    // The accelerator in the label's caption moves the focus to this edit, so the link can be made
    // only once the edit exists.
    RootDirLabel->SetFocusControl(RootDirEdit);
    BrowseButton = new TButton(this);
    BrowseButton->SetName(QStringLiteral("BrowseButton"));
    BrowseButton->SetParent(this);
    BrowseButton->SetBounds(260, 25, 26, 25);
    BrowseButton->SetCaption(QStringLiteral("..."));
    BrowseButton->OnClick = [this](TObject* sender) { BrowseButtonClick(sender); };

    EncodingLabel = new TLabel(this);
    EncodingLabel->SetName(QStringLiteral("EncodingLabel"));
    EncodingLabel->SetParent(this);
    EncodingLabel->SetBounds(8, 56, 200, 15);
    EncodingLabel->SetCaption(QStringLiteral("XML &encoding"));
    EncodingComboBox = new TComboBox(this);
    EncodingComboBox->SetName(QStringLiteral("EncodingComboBox"));
    EncodingComboBox->SetParent(this);
    EncodingComboBox->SetStyle(TComboBoxStyle::csDropDownList);
    EncodingComboBox->SetBounds(8, 74, 120, 23);
    // Items go in as EnumNames yields them, so item n must stand for enum value n; sorting or
    // filtering this list would break the index casts in LoadFromDef and SaveToDef.
    for (const char* name : EnumNames(TXMLFileFormat{}))
        EncodingComboBox->Items()->Add(QString::fromLatin1(name));
    EncodingLabel->SetFocusControl(EncodingComboBox);

    OKButton = new TButton(this);
    OKButton->SetName(QStringLiteral("OKButton"));
    OKButton->SetParent(this);
    OKButton->SetBounds(130, 102, 75, 25);
    OKButton->SetCaption(QStringLiteral("OK"));
    OKButton->SetDefault(true);
    // The modal result alone closes the form and becomes the return value of ShowModal, so neither
    // OK nor Cancel needs a click handler.
    OKButton->SetModalResult(mrOk);
    OKButton->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
    CancelButton = new TButton(this);
    CancelButton->SetName(QStringLiteral("CancelButton"));
    CancelButton->SetParent(this);
    CancelButton->SetBounds(211, 102, 75, 25);
    CancelButton->SetCaption(QStringLiteral("Cancel"));
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetAnchors(TAnchors{TAnchorKind::akRight, TAnchorKind::akBottom});
    SetActiveControl(RootDirEdit);
    ReadState(QStringLiteral("PersaXMLConnectionDefEditForm"));
}

void TPersaXMLConnectionDefEditForm::LoadFromDef(const TPersaXMLConnectionDef& def)
{
    RootDirEdit->SetText(def.RootFolder());
    EncodingComboBox->SetItemIndex(int(def.XMLFileFormat()));
}

void TPersaXMLConnectionDefEditForm::SaveToDef(TPersaXMLConnectionDef& def) const
{
    def.SetRootFolder(RootDirEdit->Text());
    const int index = EncodingComboBox->ItemIndex();
    // With nothing selected the index is -1, and the definition keeps the format it had.
    if (index >= 0 && index < int(EnumCount<TXMLFileFormat>()))
        def.SetXMLFileFormat(TXMLFileFormat(index));
}

void TPersaXMLConnectionDefEditForm::BrowseButtonClick(TObject*)
{
    TFolderDialog dialog(nullptr);
    dialog.Title = RootDirLabel->Caption();
    dialog.Directory = RootDirEdit->Text();
    // Only the edit changes here; the definition sees the chosen folder when SaveToDef runs after
    // OK.
    if (dialog.Execute())
        RootDirEdit->SetText(dialog.Directory);
}

bool EditPersaXMLConnectionDef(TPersaXMLConnectionDef& def)
{
    // The form is owned by Application, but the unique_ptr destroys it on leaving this function,
    // also when loading or saving throws.
    std::unique_ptr<TPersaXMLConnectionDefEditForm> form(NewForm<TPersaXMLConnectionDefEditForm>(Application));
    form->LoadFromDef(def);
    const bool ok = form->ShowModal() == mrOk;
    if (ok)
        form->SaveToDef(def);
    return ok;
}

void RegisterPersaXMLConnectionDefEditClasses()
{
    // The definitions' Edit shows this form from now on.
    SetPersaXMLConnectionDefEditor([](TPersaXMLConnectionDef& def) { return EditPersaXMLConnectionDef(def); });
    // A repeated call just sets the editor again and skips the class registration.
    if (!FindClass(TPersaXMLConnectionDefEditForm::ClassInfo().Name()))
        RegisterClass(TPersaXMLConnectionDefEditForm::ClassInfo());
}
