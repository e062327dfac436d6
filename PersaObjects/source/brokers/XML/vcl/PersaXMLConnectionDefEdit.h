#pragma once

#include "PersaXML.h"

#include "Forms.h"
#include "StdCtrls.h"

// The edit form of an XML connection definition: the data root folder
// (with a folder dialog) and the stored encoding.
class TPersaXMLConnectionDefEditForm : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TPersaXMLConnectionDefEditForm(TComponent* owner);

    void LoadFromDef(const TPersaXMLConnectionDef& def);
    void SaveToDef(TPersaXMLConnectionDef& def) const;
    // The folder dialog over the edit's folder; the chosen folder goes into the edit.
    void BrowseButtonClick(TObject* sender);

    TLabel* RootDirLabel;
    TEdit* RootDirEdit;
    TButton* BrowseButton;
    TLabel* EncodingLabel;
    TComboBox* EncodingComboBox;
    TButton* OKButton;
    TButton* CancelButton;
};

// Shows the form for `def`; the values go back only on OK. True when confirmed.
bool EditPersaXMLConnectionDef(TPersaXMLConnectionDef& def);
// Registers the form class and installs it as the definitions' editor, so
// that TPersaXMLConnectionDef::Edit shows it; the program start calls it.
void RegisterPersaXMLConnectionDefEditClasses();
