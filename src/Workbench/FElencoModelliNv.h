#pragma once

#include "fmTrxBase.h"

class TDataSource;
class TPzPersaSelector;
class TPzXButton;
class TPzXDbGrid;
class TPzXEdit;
class TPzXPanel;

// Picks a module of the dictionary by name or description.
class TfmElencoModelli : public TfmTrxBase
{
    TAVORIN_CLASS_INFO

public:
    explicit TfmElencoModelli(TComponent* owner);

    TPzXPanel* paRicerca = nullptr;
    TPzXEdit* edRicNome = nullptr;
    TPzXEdit* edRicDesc = nullptr;
    TPzXDbGrid* dgElenco = nullptr;
    TPzXButton* bbOk = nullptr;
    TPzXButton* bbAnnulla = nullptr;
    TPzPersaSelector* tbModels = nullptr;
    TDataSource* dsModels = nullptr;

    void edRicercaChange(TObject* sender);
    void FormShow(TObject* sender);
};

// The picker with `moduleName` as the name search; on OK the chosen
// module's name and true, else `moduleName` unchanged and false.
bool SelectModule(QString& moduleName);
