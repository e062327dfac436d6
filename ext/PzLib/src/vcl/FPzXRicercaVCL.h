#pragma once

#include "PzXActnList.h"
#include "PzXCtrls.h"
#include "PzXExtCtrls.h"

#include "Forms.h"

#include "DataSet.h"

// The dialog of the data-set search action: the field to search in, the
// value and two options. It only gathers the search; the action locates.
class TfmRicerca : public TForm
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmRicerca(TComponent* owner);

    TPzXPanel* paElencoTop = nullptr;
    TPzXEdit* edRicercaMaster = nullptr;
    TPzXComboBox* cbFieldsMaster = nullptr;
    TPzXGroupBox* gbOpzioni = nullptr;
    TPzXCheckBox* cbCaseSensitive = nullptr;
    TPzXCheckBox* cbExactKey = nullptr;
    TPzXPanel* paButtons = nullptr;
    TPzXButton* bbChiudi = nullptr;
    TPzXButton* bbRicerca = nullptr;

    TPzDataSetSearch* PzDataSetSearch = nullptr;
    TDataSet* DataSet = nullptr;
    QString SearchField;
    QString SearchValue;
    TLocateOptions SearchOptions;

    // The display names of the data and internal-calculated fields that
    // are no blobs, each with its field; the first one selected.
    static void SetSearchFields(TDataSet* dataSet, TCustomComboBox* comboBox);
    // The chosen field, value and options become the action's.
    void Ricerca();

    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void bbRicercaClick(TObject* sender);
    void bbChiudiClick(TObject* sender);
};

// Lets the search action show this dialog.
void InstallPzSearchDialog();
